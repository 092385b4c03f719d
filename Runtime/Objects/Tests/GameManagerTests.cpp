/*
 * Covers the ways in which the manager table gets filled and emptied: from a file's listing, from
 * code, from live objects, from a queue of loaded objects, and at level change or shutdown. Every
 * test starts with the old managers destroyed and the table set up anew. A test that needs file
 * contents puts class ID and instance ID pairs into g_FileManagers, which the installed hook hands
 * out in place of a real file. Console output is diverted into g_Console, while errors come back
 * through a string argument or are caught by LogCapture.
 */
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/LoadedObjectAwakeQueue.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Tests/ObjectModelFixture.h"
#include <gtest/gtest.h>
#include <cstdarg>
#include <cstdio>

namespace
{
std::vector<std::string> g_Console;

// Text beyond 511 characters is cut off; vsnprintf still terminates it.
int CaptureConsole(int, const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof(text), format, args);
    g_Console.push_back(text);
    return 0;
}

ManagerFileList g_FileManagers;

// The file name is ignored, so the "mainData" of the tests need not exist.
void ListFileManagers(const char*, ManagerFileList& output)
{
    output = g_FileManagers;
}

// The pointers are gathered before the first one is destroyed, so the search is over by the time
// objects start to disappear.
void DeleteAllManagers()
{
    std::vector<Object*> managers;
    Object::FindObjectsOfType(GameManager::kClassID, &managers, false);
    for (Object* m : managers)
        Object::DestroyImmediate(m);
}

// Makes a manager that is ready for use: defaults are set by Reset before the object is awakened.
// The caller need not destroy it, since TearDown removes the managers that are left.
Object* ProduceManager(int classID)
{
    Object* o = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    o->Reset();
    o->AwakeFromLoad(kDefaultAwakeFromLoad);
    return o;
}

class GameManagerTest : public ::testing::Test
{
protected:
    // Old managers go before the table is initialized, so the new table starts without them. The
    // console intercept comes last, which keeps output of the earlier steps out of g_Console.
    void SetUp() override
    {
        EnsureObjectModelInitialized();
        DeleteAllManagers();
        InitializeManagerTable();
        g_Console.clear();
        g_FileManagers.clear();
        SetGameManagerFileHooks(GameManagerFileHooks{&ListFileManagers, nullptr});
        SetConsolePrintIntercept(&CaptureConsole);
    }
    void TearDown() override
    {
        SetConsolePrintIntercept(nullptr);
        SetGameManagerFileHooks(GameManagerFileHooks{});
        DeleteAllManagers();
    }
};
}

TEST_F(GameManagerTest, TableHasTwentyTwoSlotsByClassName)
{
    ManagerTable& table = GetManagerTable();
    // Measures the array itself rather than trusting kManagerCount.
    EXPECT_EQ(int(sizeof(table.managers) / sizeof(table.managers[0])), 22);
    EXPECT_EQ(table.classIDs[kTimeManagerSlot], 5);
    EXPECT_EQ(table.classIDs[kTagManagerSlot], 78);
    EXPECT_EQ(table.classIDs[kDelayedCallManagerSlot], 98);
    EXPECT_EQ(table.classIDs[kPlayerSettingsSlot], 129);
    EXPECT_EQ(table.classIDs[kNavMeshSettingsSlot], 196);
    for (int slot = 0; slot < kManagerCount; ++slot)
        EXPECT_FALSE(table.HasManager(slot));
}

TEST_F(GameManagerTest, MissingGlobalManagersAreCreatedFromCode)
{
    // The file holds every global manager but the time manager.
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
        if (slot != kTimeManagerSlot)
        {
            Object* m = ProduceManager(GetManagerTable().classIDs[slot]);
            g_FileManagers.emplace_back(m->GetCachedClassID(), m->GetInstanceID());
        }
    std::string error;
    LoadOrCreateGlobalManagers(error, "mainData");
    EXPECT_EQ(error, "");
    // The whole list is compared, so this is the only console line: the time manager, class 5, was
    // made from code and the others came from the listing.
    EXPECT_EQ(g_Console, std::vector<std::string>{"Loading manager failed, creating from code 5\n"});
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
        ASSERT_TRUE(GetManagerTable().HasManager(slot)) << slot;
    EXPECT_STREQ(GetManagerTable().GetManager(kTimeManagerSlot).GetName(), "TimeManager");
    EXPECT_NE(GetDelayedCallManagerPtr(), nullptr);
    EXPECT_NE(GetTagManagerPtr(), nullptr);
    // Slots from kGlobalManagerCount on belong to level managers, which this call leaves empty.
    for (int slot = kGlobalManagerCount; slot < kManagerCount; ++slot)
        EXPECT_FALSE(GetManagerTable().HasManager(slot));

    // A destroyed manager leaves its slot empty.
    Object::DestroyImmediate(&GetManagerTable().GetManager(kTimeManagerSlot));
    EXPECT_FALSE(GetManagerTable().HasManager(kTimeManagerSlot));
}

TEST_F(GameManagerTest, PreloadStopsAtTheFirstMissingManager)
{
    // Player settings, class 129, sit in slot 0. With nothing else listed, the walk fails at slot
    // 1, and the manager already placed stays in the table.
    Object* player = ProduceManager(129);
    g_FileManagers.emplace_back(129, player->GetInstanceID());
    std::string error;
    PreloadGlobalManagers(error, "mainData");
    EXPECT_EQ(error, "Could..... not preload global game manager #1   i=1");
    EXPECT_EQ(GetManagerTable().GetManagerPtr(kPlayerSettingsSlot), player);
}

TEST_F(GameManagerTest, CollectingReportsMissingAndDuplicateGlobalManagers)
{
    // Two instances of one class are reported and neither is chosen, so the slot stays empty.
    // RenderSettings is absent too, but it is a level manager and is not reported here.
    ProduceManager(78);
    ProduceManager(78);
    std::string error;
    CollectGlobalManagers(error);
    EXPECT_NE(error.find(" Too many instances of TagManager"), std::string::npos);
    EXPECT_NE(error.find(" Missing TimeManager"), std::string::npos);
    EXPECT_EQ(error.find("RenderSettings"), std::string::npos);
    EXPECT_FALSE(GetManagerTable().HasManager(kTagManagerSlot));
}

TEST_F(GameManagerTest, InstallingLoadedManagersFillsEverySlot)
{
    ProduceManager(104);
    ProduceManager(104);
    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    // Neither reset nor awakened here: the queue holds it as a freshly loaded object, and
    // installing is what wakes it.
    Object* loadedTags = Object::Produce(78, 0, kMemBaseObject, kCreateObjectDefault);
    queue.Add(*loadedTags);
    ASSERT_EQ(queue.GetBucketSize(0), 1);
    LogCapture log;
    InstallLoadedManagers(queue);
    // The managers are awake; a later awake of the whole queue does not reach them again.
    EXPECT_EQ(queue.GetBucketSize(0), 0);
    EXPECT_EQ(GetManagerTable().GetManagerPtr(kTagManagerSlot), loadedTags);
    EXPECT_TRUE(log.Contains("Multiple managers are loaded of type: RenderSettings"));
    // Unlike the collecting above, a duplicate does not leave a gap, and classes without a loaded
    // object get a manager as well.
    for (int slot = 0; slot < kManagerCount; ++slot)
        EXPECT_TRUE(GetManagerTable().HasManager(slot)) << slot;

    // Kept to show that the same tag manager survives the level change, not a replacement.
    Object* tags = GetManagerTable().GetManagerPtr(kTagManagerSlot);
    DestroyLevelManagers();
    for (int slot = kGlobalManagerCount; slot < kManagerCount; ++slot)
        EXPECT_FALSE(GetManagerTable().HasManager(slot)) << slot;
    EXPECT_EQ(GetManagerTable().GetManagerPtr(kTagManagerSlot), tags);

    // Shutdown takes slots 21 down to 1 and leaves the player settings.
    ReleaseManagersForShutdown();
    for (int slot = 1; slot < kManagerCount; ++slot)
        EXPECT_FALSE(GetManagerTable().HasManager(slot)) << slot;
    EXPECT_TRUE(GetManagerTable().HasManager(kPlayerSettingsSlot));
}
