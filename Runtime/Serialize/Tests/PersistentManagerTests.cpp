/*
 * Exercises the persistent manager from outside: tests write data files with a builder, ask for
 * the instance ID of a path and local identifier, and dereference that ID to make the manager open
 * the file and load the object. They follow an ID through its life, from being handed out, through
 * loading, stream unloading and reloading, to being forgotten. Others cover remapped paths, files
 * held in memory, references through a file's external table and damaged files. The fixture gives
 * each test a new manager, so exact instance IDs can be expected.
 */
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Tools/TestMain/LogCapture.h"
#include "Runtime/Serialize/Tests/PersistentManagerFixture.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

namespace
{
// mainData: 1 "first" (refers to 2 in the same file and strongly to the
// shared asset), 2 "second"; sharedassets0.assets: 1 "shared" (refers back).
void BuildTwoFiles(DataFolderBuilder& builder)
{
    auto* first = builder.Create<SerializeTestAsset>("mainData");
    auto* second = builder.Create<SerializeTestAsset>("mainData");
    // Local identifiers count per file, so this object is 1 again, in its own file.
    auto* shared = builder.Create<SerializeTestAsset>("sharedassets0.assets");
    first->m_Text = "first";
    first->m_Values = {1, 2, 3};
    // These are the builder's instance IDs. A loaded copy holds the manager's IDs for the same
    // targets instead, which the tests look up by path and local identifier.
    first->m_Other.instanceID = second->GetInstanceID();
    first->m_Strong.instanceID = shared->GetInstanceID();
    second->m_Text = "second";
    shared->m_Text = "shared";
    shared->m_Other.instanceID = first->GetInstanceID();
}

SerializeTestAsset* LoadAsset(int instanceID)
{
    return InstanceIDToObjectOfClass<SerializeTestAsset>(instanceID);
}
}

TEST_F(PersistentManagerTest, InstanceIDsPerFileAndLocalIdentifier)
{
    // New pairs get even IDs in the order they are asked for, whatever the local identifier: 1
    // gets 2, then 7 gets 4. Asking for the first pair again returns 2 and uses up no ID.
    EXPECT_EQ(m_Manager->GetInstanceIDFromPathAndFileID("mainData", 1), 2);
    EXPECT_EQ(m_Manager->GetInstanceIDFromPathAndFileID("mainData", 7), 4);
    EXPECT_EQ(m_Manager->GetInstanceIDFromPathAndFileID("mainData", 1), 2);
    // Letter case does not make another file; the first spelling is kept.
    EXPECT_EQ(m_Manager->GetInstanceIDFromPathAndFileID("MAINDATA", 7), 4);
    EXPECT_EQ(m_Manager->InsertPathName("MainData", false), m_Manager->InsertPathName("mainData", false));
    EXPECT_EQ(m_Manager->PathIDToPathName(m_Manager->InsertPathName("MAINdata", false)), "mainData");
    // With false as the second argument an unknown path is not added: the answer is -1. The
    // lookups above succeed because mainData was entered by the first ID request.
    EXPECT_EQ(m_Manager->InsertPathName("level1", false), -1);

    // Lifts the next ID past 10000, so the next new pair gets 10002. The second call finds the
    // counter already high enough and changes nothing, so 10004 follows. IDs handed out earlier
    // stay valid, as the last check shows.
    m_Manager->EnsureMinimumInstanceID();
    EXPECT_EQ(m_Manager->GetInstanceIDFromPathAndFileID("level1", 1), 10002);
    m_Manager->EnsureMinimumInstanceID();
    EXPECT_EQ(m_Manager->GetInstanceIDFromPathAndFileID("level1", 2), 10004);
    EXPECT_EQ(m_Manager->GetInstanceIDFromPathAndFileID("mainData", 1), 2);

    // The run-time counter moved below the file objects' mirror range.
    Object* runtime = Object::Produce(SerializeTestAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    EXPECT_LT(runtime->GetInstanceID(), -10000);
    Object::DestroyImmediate(runtime);
}

TEST_F(PersistentManagerTest, LoadsOnFirstDereferenceAndResolvesAcrossFiles)
{
    WriteData(BuildTwoFiles);
    LogCapture log;
    const int mainID = m_Manager->GetInstanceIDFromPathAndFileID("mainData", 1);
    // Asking for an ID only reserves it: no object exists yet and the file is not even opened. The
    // dereference in LoadAsset does both.
    EXPECT_EQ(Object::FindObjectByInstanceID(mainID), nullptr);
    EXPECT_FALSE(m_Manager->IsStreamOpen("mainData"));

    SerializeTestAsset* first = LoadAsset(mainID);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_Text, "first");
    EXPECT_EQ(first->m_Values, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_TRUE(first->IsPersistent());
    EXPECT_EQ(first->m_LastAwakeMode, kDidLoadFromDiskOnMainThreadAwakeMode);
    EXPECT_EQ(Object::FindObjectByInstanceID(mainID), first);

    EXPECT_EQ(first->m_Other.instanceID, m_Manager->GetInstanceIDFromPathAndFileID("mainData", 2));
    const int sharedID = m_Manager->GetInstanceIDFromPathAndFileID("sharedassets0.assets", 1);
    EXPECT_EQ(first->m_Strong.instanceID, sharedID);
    // The external file has an index now but opens only when needed.
    EXPECT_FALSE(m_Manager->IsStreamOpen("sharedassets0.assets"));

    SerializeTestAsset* shared = LoadAsset(sharedID);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->m_Text, "shared");
    EXPECT_EQ(shared->m_Other.instanceID, mainID);
    EXPECT_TRUE(m_Manager->IsStreamOpen("sharedassets0.assets"));
    // The reference within mainData is followed last: its ID was assigned when the first object
    // was read, but its object loads only here.
    EXPECT_EQ(LoadAsset(first->m_Other.instanceID)->m_Text, "second");

    // Unknown IDs and objects that are not in their file give null quietly.
    EXPECT_EQ(m_Manager->ReadObject(99998), nullptr);
    EXPECT_EQ(LoadAsset(m_Manager->GetInstanceIDFromPathAndFileID("mainData", 40)), nullptr);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(PersistentManagerTest, UnloadedStreamsReopenUnderTheSameInstanceIDs)
{
    WriteData(BuildTwoFiles);
    const int mainID = m_Manager->GetInstanceIDFromPathAndFileID("mainData", 1);
    SerializeTestAsset* first = LoadAsset(mainID);
    ASSERT_NE(first, nullptr);
    // Kept as plain numbers: the rest of the test shows that they still name the same objects
    // after the streams are closed.
    const int sharedID = first->m_Strong.instanceID;
    const int secondID = first->m_Other.instanceID;

    {
        LogCapture log;
        m_Manager->UnloadUnusedStreams();
        // Only one file is unloaded, because sharedassets0.assets has an index but was never
        // opened.
        EXPECT_EQ(log.AllText(), "Unloading 1 Unused Serialized files (Serialized files now loaded: 0 / Dirty serialized files: 0)\n");
    }
    EXPECT_FALSE(m_Manager->IsStreamOpen("mainData"));

    // Loads from the second file while mainData is closed. Its reference back must still give the
    // old mainID, so the path and ID tables have to outlive the streams. Loading the second object
    // then reopens mainData on demand.
    SerializeTestAsset* shared = LoadAsset(sharedID);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->GetInstanceID(), sharedID);
    EXPECT_EQ(shared->m_Other.instanceID, mainID);
    SerializeTestAsset* second = LoadAsset(secondID);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_Text, "second");
    EXPECT_TRUE(m_Manager->IsStreamOpen("mainData"));
}

TEST_F(PersistentManagerTest, MemoryBlockStreamsStayUntilUnloadedByName)
{
    // Declared outside the block, so the bytes outlive the builder, whose own objects are gone
    // before the file is loaded.
    ByteVector bytes;
    {
        DataFolderBuilder builder;
        builder.Create<SerializeTestAsset>("BuildPlayer-level")->m_Text = "in memory";
        ASSERT_TRUE(builder.BuildFile("BuildPlayer-level", bytes));
    }
    uint8_t* blocks[1] = {bytes.data()};
    ASSERT_TRUE(m_Manager->LoadMemoryBlockStream("BuildPlayer-level", blocks, 0, bytes.size()));
    EXPECT_TRUE(m_Manager->IsFileLoaded("BuildPlayer-level"));
    // A name that is already loaded is refused, and the existing stream stays usable, as the load
    // below shows.
    EXPECT_FALSE(m_Manager->LoadMemoryBlockStream("BuildPlayer-level", blocks, 0, bytes.size()));

    SerializeTestAsset* asset = LoadAsset(m_Manager->GetInstanceIDFromPathAndFileID("BuildPlayer-level", 1));
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->m_Text, "in memory");

    {
        LogCapture log;
        m_Manager->UnloadUnusedStreams();
        // The stream counts as loaded but not as unused, unlike a file opened from disk, which the
        // same call closes in the test above.
        EXPECT_EQ(log.AllText(), "Unloading 0 Unused Serialized files (Serialized files now loaded: 1 / Dirty serialized files: 0)\n");
    }

    m_Manager->UnloadStream("BuildPlayer-level");
    EXPECT_FALSE(m_Manager->IsFileLoaded("BuildPlayer-level"));
    EXPECT_FALSE(m_Manager->IsStreamOpen("BuildPlayer-level"));

    // A block stream that is not a serialized file is refused and not kept.
    ByteVector garbage(64, 0x5A);
    uint8_t* garbageBlocks[1] = {garbage.data()};
    EXPECT_FALSE(m_Manager->LoadMemoryBlockStream("garbage", garbageBlocks, 0, garbage.size()));
    EXPECT_FALSE(m_Manager->IsStreamOpen("garbage"));
    EXPECT_FALSE(m_Manager->IsFileLoaded("garbage"));
}

TEST_F(PersistentManagerTest, ReloadAvailabilityAndUnpersistentObjects)
{
    WriteData(BuildTwoFiles);
    const int mainID = m_Manager->GetInstanceIDFromPathAndFileID("mainData", 1);
    const int secondID = m_Manager->GetInstanceIDFromPathAndFileID("mainData", 2);
    EXPECT_TRUE(m_Manager->IsObjectAvailable(mainID));
    // An ID alone does not make an object available. The entry must exist in its file, and 123456
    // below belongs to no file at all.
    EXPECT_FALSE(m_Manager->IsObjectAvailable(m_Manager->GetInstanceIDFromPathAndFileID("mainData", 40)));
    EXPECT_FALSE(m_Manager->IsObjectAvailable(123456));

    SerializeTestAsset* first = LoadAsset(mainID);
    ASSERT_NE(first, nullptr);
    first->m_Text = "changed";
    // A value that no load leaves behind, so the check after the reload proves that the object was
    // awoken again. The reload fills the existing object, so the pointer stays valid.
    first->m_LastAwakeMode = -1;
    EXPECT_TRUE(m_Manager->ReloadFromDisk(first));
    EXPECT_EQ(first->m_Text, "first");
    EXPECT_EQ(first->m_LastAwakeMode, kDidLoadFromDiskOnMainThreadAwakeMode);

    {
        LogCapture log;
        // Two ways to fail, each with its own message: this object has a run-time ID that belongs
        // to no file, and the next one has a file ID whose file does not exist.
        Object* runtime = Object::Produce(SerializeTestAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        EXPECT_FALSE(m_Manager->ReloadFromDisk(runtime));
        EXPECT_TRUE(log.Contains("Trying to reload asset from disk that is not stored on disk"));
        Object::DestroyImmediate(runtime);

        // Not destroyed here. Its ID is not among those noted in SetUp, so TearDown destroys it.
        Object* missing = Object::Produce(SerializeTestAsset::kClassID, m_Manager->GetInstanceIDFromPathAndFileID("missing.assets", 1),
            kMemBaseObject, kCreateObjectDefault);
        EXPECT_FALSE(m_Manager->ReloadFromDisk(missing));
        EXPECT_TRUE(log.Contains("Trying to reload asset but can't find object on disk"));
    }

    // Mode 1 also forgets the object in its file: a fresh ID for the same
    // entry finds nothing there.
    m_Manager->MakeObjectUnpersistent(secondID, 1);
    EXPECT_FALSE(m_Manager->IsObjectAvailable(secondID));
    const int againID = m_Manager->GetInstanceIDFromPathAndFileID("mainData", 2);
    EXPECT_NE(againID, secondID);
    EXPECT_EQ(LoadAsset(againID), nullptr);

    // Mode 0 keeps the entry but the loaded object leaves its file.
    m_Manager->MakeObjectUnpersistent(mainID, 0);
    EXPECT_FALSE(first->IsPersistent());
    // The entry is still in the file, but the pair no longer leads to the old ID, which the loaded
    // object keeps. A request therefore gets a new one.
    EXPECT_NE(m_Manager->GetInstanceIDFromPathAndFileID("mainData", 1), mainID);
}

TEST_F(PersistentManagerTest, PathRemapsAndFailedOpeningsAreRetried)
{
    WriteData([](DataFolderBuilder& builder) { builder.Create<SerializeTestAsset>("resources-real")->m_Text = "builtin"; });
    const std::string builtin = "library/tevlo default resources";
    m_Manager->SetPathRemap(builtin, DataPath("resources-real"));
    // Asked in another letter case than it was set with: remaps ignore case as path names do.
    EXPECT_EQ(m_Manager->RemapToAbsolutePath("LIBRARY/Tevlo Default Resources"), DataPath("resources-real"));

    SerializeTestAsset* asset = LoadAsset(m_Manager->GetInstanceIDFromPathAndFileID("Library/Tevlo Default Resources", 1));
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->m_Text, "builtin");
    // Objects of built-in resource files are hidden and kept.
    EXPECT_EQ(asset->GetHideFlags(), int(Object::kHideFlagsMask >> Object::kHideFlagsShift));

    m_Manager->SetPathRemap(builtin, "");
    EXPECT_EQ(m_Manager->RemapToAbsolutePath(builtin), ToAbsolutePath(builtin));

    const int lateID = m_Manager->GetInstanceIDFromPathAndFileID("late.assets", 1);
    // The file does not exist yet, so the load gives null. The failure must not be remembered,
    // because the same ID has to load once the file is written.
    EXPECT_EQ(LoadAsset(lateID), nullptr);
    WriteData([](DataFolderBuilder& builder) { builder.Create<SerializeTestAsset>("late.assets")->m_Text = "late"; });
    SerializeTestAsset* late = LoadAsset(lateID);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->m_Text, "late");
}

TEST_F(PersistentManagerTest, ReferencesThroughTheExternalTable)
{
    ByteVector bytes;
    SerializedFileIdentifier shared;
    shared.pathName = "sharedassets0.assets";
    // A file without objects whose external table names the same file twice. File ID 0 means the
    // file itself and the table counts from 1, so 1 and 2 both lead to sharedassets0.assets.
    BuildSerializedFileBytes({}, {shared, shared}, SerializedFileWriterLayout(), bytes);
    ASSERT_TRUE(WriteBytesToFile(DataPath("twice"), bytes));

    m_Manager->Lock();
    // The call opens the file and so reads its external table, which the translations below depend
    // on. It is made between Lock and Unlock.
    ASSERT_NE(m_Manager->GetSerializedFile("twice"), nullptr);
    m_Manager->Unlock();
    const int file = m_Manager->InsertPathName("twice", false);
    const int target = m_Manager->GetInstanceIDFromPathAndFileID("sharedassets0.assets", 7);
    EXPECT_EQ(m_Manager->FileIDToInstanceID(file, 1, 7), target);
    EXPECT_EQ(m_Manager->FileIDToInstanceID(file, 2, 7), target);
    EXPECT_EQ(m_Manager->FileIDToInstanceID(file, 0, 7), m_Manager->GetInstanceIDFromPathAndFileID("twice", 7));
    // Path ID 0 is null whatever the file ID; file IDs outside the table too.
    EXPECT_EQ(m_Manager->FileIDToInstanceID(file, 1, 0), 0);
    EXPECT_EQ(m_Manager->FileIDToInstanceID(file, 3, 7), 0);
    EXPECT_EQ(m_Manager->FileIDToInstanceID(file, -1, 7), 0);

    // The write side: a reference from the active file into another one
    // gets that file's external number, added on first use.
    m_Manager->PushActiveFile(file);
    // Start values that no answer below uses, so outputs left unwritten would fail the checks.
    int32_t fileID = -1;
    int32_t pathID = -1;
    m_Manager->InstanceIDToFileIDInActiveFile(target, fileID, pathID);
    EXPECT_EQ(pathID, 7);
    // Either of the two equal table entries is a correct answer.
    EXPECT_TRUE(fileID == 1 || fileID == 2);
    const int level = m_Manager->GetInstanceIDFromPathAndFileID("level1", 3);
    m_Manager->InstanceIDToFileIDInActiveFile(level, fileID, pathID);
    // level1 is not among the two externals, so it is appended as number 3. The path ID is 3 only
    // because local identifier 3 was asked for.
    EXPECT_EQ(fileID, 3);
    EXPECT_EQ(pathID, 3);
    EXPECT_EQ(m_Manager->FileIDToInstanceIDInActiveFile(3, 3), level);
    // An ID that belongs to no file is written as the null reference (0, 0).
    m_Manager->InstanceIDToFileIDInActiveFile(555555, fileID, pathID);
    EXPECT_EQ(fileID, 0);
    EXPECT_EQ(pathID, 0);
    m_Manager->PopActiveFile();
}

TEST_F(PersistentManagerTest, CorruptFilesStayClosed)
{
    ByteVector valid;
    {
        DataFolderBuilder builder;
        builder.Create<SerializeTestAsset>("f")->m_Text = "x";
        ASSERT_TRUE(builder.BuildFile("f", valid));
    }
    struct Case
    {
        const char* name;
        // How many leading bytes of the valid file stay; SIZE_MAX keeps them all. In the same way
        // a patchAt of SIZE_MAX lies past any end and patches nothing.
        size_t keep;
        size_t patchAt;
        uint8_t patch;
    };
    const Case cases[] = {
        {"empty", 0, SIZE_MAX, 0},
        {"cut header", 10, SIZE_MAX, 0},
        {"cut metadata", 40, SIZE_MAX, 0},
        {"future version", SIZE_MAX, 11, 200},
        {"huge metadata size", SIZE_MAX, 0, 0x7F},
    };
    LogCapture log;
    for (const Case& c : cases)
    {
        ByteVector bytes(valid.begin(), valid.begin() + std::min(c.keep, valid.size()));
        if (c.patchAt < bytes.size())
            bytes[c.patchAt] = c.patch;
        // A file name of its own for each case, so no case meets the path entry or instance ID of
        // an earlier one.
        const std::string name = std::string("bad-") + c.name;
        ASSERT_TRUE(WriteBytesToFile(DataPath(name), bytes));
        const int id = m_Manager->GetInstanceIDFromPathAndFileID(name, 1);
        // A damaged file gives null like a missing one, and the failed attempt must leave no open
        // stream behind.
        EXPECT_EQ(m_Manager->ReadObject(id), nullptr) << c.name;
        EXPECT_FALSE(m_Manager->IsStreamOpen(name)) << c.name;
        EXPECT_FALSE(m_Manager->IsObjectAvailable(id)) << c.name;
    }
}

// Node pools are counted under the pool label, like every pool of the engine.
TEST_F(PersistentManagerTest, NodePoolsAreCountedUnderThePoolLabel)
{
    Remapper remapper;
    // The first pool belongs to a Remapper made on its own, the other two to the fixture's
    // manager.
    const MemoryPool* pools[] = {&remapper.GetNodePool(), &m_Manager->GetThreadLoadedEntryPool(), &m_Manager->GetThreadLoadedMapPool()};
    for (const MemoryPool* pool : pools)
        EXPECT_EQ(pool->GetLabel(), kMemPoolAlloc);
}
