#include <gtest/gtest.h>
#include "Runtime/Core/PathUtilities.h"
#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <vector>
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/Misc/EngineServices.h"
#include "Runtime/Misc/LevelIntegration.h"
#include "Runtime/Objects/CursorManager.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObjectQueries.h"
#include "Runtime/Objects/ResourceManager.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/PreloadData.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/ScreenShot.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Player/Tests/PlayerTestFixture.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Tests/TestFiles.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
class PlayerStartupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsurePlayerTestClasses();
        // Managers that earlier tests of this process left alive would make a
        // start find two of a kind.
        std::vector<Object*> leftovers;
        Object::FindObjectsOfType(GlobalGameManager::kClassID, &leftovers, false);
        for (Object* manager : leftovers)
            Object::DestroyImmediate(manager);
        folder = TestTempFolder() + "/" + testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    void TearDown() override
    {
        PlayerCleanup(false, true);
        SetPlayerPause(kPlayerRunning);
        // A later start in this process hands out the same instance IDs
        // again: nothing of this one may stay alive.
        UnloadLevelObjects();
        // Shared assets are persistent game objects the unload keeps.
        std::vector<Object*> gameObjects;
        Object::FindObjectsOfType(GameObject::kClassID, &gameObjects, false);
        std::vector<int> ids;
        for (Object* object : gameObjects)
            ids.push_back(object->GetInstanceID());
        for (int id : ids)
            DestroyObjectChecked(Object::FindObjectByInstanceID(id), true);
        std::vector<Object*> preloads;
        Object::FindObjectsOfType(PreloadData::kClassID, &preloads, false);
        for (Object* preload : preloads)
            Object::DestroyImmediate(preload);
        DestroyPersistentManager();
        ResetBaseDirectoryForRelativePaths();
        // The managers go, so that the next start finds one of each.
        std::vector<Object*> managers;
        for (int slot = 0; slot < kManagerCount; ++slot)
        {
            Object* manager = GetManagerTable().GetManagerPtr(slot);
            if (manager != nullptr && std::find(managers.begin(), managers.end(), manager) == managers.end())
                managers.push_back(manager);
            GetManagerTable().SetManager(slot, nullptr);
        }
        for (Object* manager : managers)
            Object::DestroyImmediate(manager);
        GetPlayerLevelState().Reset(-1);
    }

    std::string folder;
};

TEST_F(PlayerStartupTest, WithoutMainDataNothingStarts)
{
    ASSERT_TRUE(CreateDirectoryRecursive(folder + "/Data"));
    LogCapture log;
    EXPECT_FALSE(PlayerInitEngineNoGraphics(folder + "/Data", folder));
    EXPECT_EQ(log.AllText(), "No mainData file was found, quitting player!\n");
    EXPECT_EQ(GetPersistentManager(), nullptr);
}

// Every global manager the engine has is read from the default data; only
// those whose subsystem has not landed (stand-ins) are made from code.
TEST_F(PlayerStartupTest, TheDefaultDataHoldsEveryRealGlobalManager)
{
    ASSERT_TRUE(BuildDefaultDataFolder(folder + "/Data"));
    LogCapture log;
    ASSERT_TRUE(PlayerInitEngineNoGraphics(folder + "/Data", folder)) << log.AllText();
    ASSERT_TRUE(PlayerInitEngineGraphics()) << log.AllText();
    for (int classID : {DelayedCallManager::kClassID, ResourceManager::kClassID})
        EXPECT_FALSE(log.Contains("Loading manager failed, creating from code " + std::to_string(classID) + "\n")) << log.AllText();
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        Object* manager = GetManagerTable().GetManagerPtr(slot);
        if (manager == nullptr || dynamic_cast<StandInGlobalGameManager*>(manager) != nullptr)
            continue;
        EXPECT_TRUE(manager->IsPersistent()) << GetManagerSlotClassName(slot) << " was made from code";
    }
    ASSERT_NE(GetResourceManagerPtr(), nullptr);
    EXPECT_TRUE(GetResourceManagerPtr()->GetContainer().empty()) << "the default data has no resources folder";
}

// The frame timers of the graphics statistics run on the player's clock.
TEST_F(PlayerStartupTest, FrameStatisticsStartAtThePlayersTimeSinceStartup)
{
    ASSERT_TRUE(BuildDefaultDataFolder(folder + "/Data"));
    ScopedTestClock clock;
    LogCapture log;
    ASSERT_TRUE(PlayerInitEngineNoGraphics(folder + "/Data", folder)) << log.AllText();
    const double start = GetTimeSinceStartup();
    clock.Advance(2.5);
    GfxDeviceStats stats;
    stats.BeginFrameStats();
    EXPECT_DOUBLE_EQ(stats.GetFrameStartTime(), start + 2.5);
    EXPECT_EQ(stats.GetFrameStartTime(), GetTimeSinceStartup());
    clock.Advance(0.25);
    stats.EndFrameStats();
    EXPECT_FLOAT_EQ(stats.GetClientStats().clientFrameTime, 0.25f);
}

TEST_F(PlayerStartupTest, MissingBuildSettingsFailTheFirstStage)
{
    DataFolderBuilder builder;
    builder.CreateObject("mainData", PlayerSettings::kClassID);
    builder.CreateObject("mainData", InputManager::kClassID);
    builder.CreateObject("mainData", 30);
    builder.CreateObject("mainData", QualitySettings::kClassID);
    ASSERT_TRUE(builder.WriteFolder(folder + "/Data"));
    LogCapture log;
    EXPECT_FALSE(PlayerInitEngineNoGraphics(folder + "/Data", folder));
    EXPECT_TRUE(log.Contains("PlayerInitEngineNoGraphics settings: Could..... not preload global game manager #10   i=2\n"))
        << log.AllText();
}

TEST_F(PlayerStartupTest, TruncatedMainDataFailsTheFirstStage)
{
    ASSERT_TRUE(BuildDefaultDataFolder(folder + "/Data"));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(bytes, folder + "/Data/mainData"));
    for (size_t keep : {size_t(0), size_t(19), bytes.size() / 2, bytes.size() - 1})
    {
        ASSERT_TRUE(WriteWholeFile(bytes.data(), keep, folder + "/Data/mainData"));
        LogCapture log;
        EXPECT_FALSE(PlayerInitEngineNoGraphics(folder + "/Data", folder)) << keep;
        EXPECT_TRUE(log.Contains("PlayerInitEngineNoGraphics settings: Could..... not preload global game manager")) << keep;
        DestroyPersistentManager();
    }
}

TEST_F(PlayerStartupTest, DefaultDataStartsLoadsSceneZeroTicksAndQuits)
{
    ASSERT_TRUE(BuildDefaultDataFolder(folder + "/Data"));
    LogCapture log;
    ASSERT_TRUE(PlayerInitEngineNoGraphics(folder + "/Data", folder)) << log.AllText();
    for (int slot : {kPlayerSettingsSlot, kInputManagerSlot, kBuildSettingsSlot, kGraphicsSettingsSlot, kQualitySettingsSlot})
        EXPECT_NE(GetManagerTable().GetManagerPtr(slot), nullptr) << slot;
    EXPECT_EQ(GetManagerTable().GetManagerPtr(kTimeManagerSlot), nullptr) << "loaded by the graphics stage";
    ASSERT_TRUE(PlayerInitEngineGraphics()) << log.AllText();
    EXPECT_NE(GetManagerTable().GetManagerPtr(kTimeManagerSlot), nullptr);

    PlayerStartFirstScene();
    ASSERT_NE(GetPreloadManagerPtr(), nullptr);
    EXPECT_TRUE(GetPreloadManagerPtr()->IsThreadRunning()) << "scene 0 came through the loading thread";
    EXPECT_FALSE(GetPreloadManagerPtr()->IsLoadingOrQueued());
    Transform* child = FindGameObjectByPath("/Main/Child");
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->GetGameObject().IsActive());
    EXPECT_EQ(GetPlayerLevelState().loadedLevelIndex, 0);

    log.Clear();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(PlayerLoop(true, true, nullptr));
    EXPECT_TRUE(log.Contains("FrameHeartbeat: update 1 of 'Main'")) << log.AllText();

    // A level the build does not list is refused, by index and by name.
    std::string levelPath, assetPath;
    int index = 0;
    log.Clear();
    EXPECT_FALSE(GetLevelPathAndIndex("", 7, levelPath, assetPath, index));
    EXPECT_FALSE(GetLevelPathAndIndex("Dungeon", -1, levelPath, assetPath, index));
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(levelPath.empty());
    ASSERT_EQ(log.Messages().size(), 2u);
    EXPECT_EQ(log.Messages()[0],
        "Level '' (7) couldn't be loaded because it has not been added to the build settings.\nTo add a level to the build settings use the menu File->Build Settings...");
    EXPECT_EQ(log.Messages()[1].rfind("Level 'Dungeon' (-1) couldn't be loaded", 0), 0u);
    // Scene 0 is known by index.
    EXPECT_TRUE(GetLevelPathAndIndex("", 0, levelPath, assetPath, index));
    EXPECT_EQ(levelPath, "mainData");
    EXPECT_EQ(assetPath, "sharedassets0.assets");

    // Pausing: a background pause is not weakened, and the mode returns on resume.
    EXPECT_EQ(SetPlayerPause(kPlayerPausedInBackground), 0);
    EXPECT_EQ(SetPlayerPause(kPlayerPaused), 0);
    EXPECT_EQ(GetPlayerPause(), kPlayerPausedInBackground);
    SetPlayerPause(kPlayerRunning);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);

    // A forced quit stops the loading thread and takes the preload and
    // persistent managers down.
    // The engine itself stays up: it starts once per process, and the other
    // tests of this binary run in the same one.
    EXPECT_TRUE(PlayerCleanup(false, true));
    EXPECT_EQ(GetPreloadManagerPtr(), nullptr);
    EXPECT_EQ(GetPersistentManager(), nullptr);
    EXPECT_EQ(GetPlayerPause(), kPlayerPausedInBackground);
}

// The default data objects, with build settings that list two scenes.
void AddTwoSceneDefaultData(DataFolderBuilder& builder)
{
    AddDefaultDataObjects(builder);
    std::vector<Object*> builds;
    Object::FindObjectsOfType(BuildSettings::kClassID, &builds, true);
    for (Object* object : builds)
    {
        std::string file;
        int32_t local = 0;
        if (builder.GetLocation(object->GetInstanceID(), file, local))
            static_cast<BuildSettings*>(object)->levels = {"Assets/First.scene", "Assets/Second.scene"};
    }
}

// The default data with a second scene "Second" in "level0", which also
// holds a time manager that a scene load must not bring in.
bool BuildTwoSceneFolder(const std::string& folder)
{
    DataFolderBuilder builder;
    AddTwoSceneDefaultData(builder);
    AddSceneGameObject(builder, "level0", "Second", nullptr);
    builder.CreateObject("level0", TimeManager::kClassID);
    // The scene's shared assets start with its preload list, which names the
    // game object placed after it.
    auto* preload = builder.Create<PreloadData>("sharedassets1.assets");
    Transform* asset = AddSceneGameObject(builder, "sharedassets1.assets", "Preloaded", nullptr);
    if (preload == nullptr || asset == nullptr)
        return false;
    preload->m_Assets.push_back(PPtr<Object>(asset->GetGameObjectPtr()));
    return builder.WriteFolder(folder);
}

TEST_F(PlayerStartupTest, SceneLoadsReplaceAndAddThroughTheLoadingThread)
{
    ASSERT_TRUE(BuildTwoSceneFolder(folder + "/Data"));
    LogCapture log;
    ASSERT_TRUE(PlayerInitEngineNoGraphics(folder + "/Data", folder)) << log.AllText();
    ASSERT_TRUE(PlayerInitEngineGraphics()) << log.AllText();
    PlayerStartFirstScene();
    TimeManager* time = GetTimeManagerPtr();
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(GetLoadedLevelName(), "First");

    std::string levelPath, assetPath;
    int index = -1;
    ASSERT_TRUE(GetLevelPathAndIndex("second", -1, levelPath, assetPath, index)) << log.AllText();
    EXPECT_EQ(levelPath, "level0");
    EXPECT_EQ(assetPath, "sharedassets1.assets");
    EXPECT_EQ(index, 1);

    PreloadLevelOperation* load = LoadLevelAsync(levelPath, assetPath, index, kLoadSceneReplace, false);
    // However slow the loading thread, the frames go on until it is done.
    while (!load->IsDone())
    {
        PlayerLoop(true, true, nullptr);
        Thread::Sleep(0.002);
    }
    ASSERT_TRUE(load->IsDone());
    EXPECT_FLOAT_EQ(load->GetProgress(), 1.0f);
    load->Release();
    EXPECT_NE(FindGameObjectByPath("/Second"), nullptr);
    EXPECT_EQ(GetPlayerLevelState().loadedLevelIndex, 1);
    EXPECT_EQ(GetLoadedLevelName(), "Second");
    EXPECT_EQ(GetTimeManagerPtr(), time) << "the scene's global manager was not read";
    // The preload list of the shared assets names the object after it.
    PersistentManager& persistent = *GetPersistentManager();
    auto* preload = dynamic_cast<PreloadData*>(InstanceIDToObject(persistent.GetInstanceIDFromPathAndFileID("sharedassets1.assets", 1)));
    ASSERT_NE(preload, nullptr);
    EXPECT_TRUE(preload->IsCollectorLeaf());
    ASSERT_EQ(preload->m_Assets.size(), 1u);
    EXPECT_EQ(preload->m_Assets[0].GetInstanceID(), persistent.GetInstanceIDFromPathAndFileID("sharedassets1.assets", 2));
    std::vector<Object*> times;
    Object::FindObjectsOfType(TimeManager::kClassID, &times, false);
    EXPECT_EQ(times.size(), 1u);

    // An additive load that must complete next frame is done after one frame
    // and leaves the loaded level as it was.
    PreloadLevelOperation* added = LoadLevelAsync("level0", "sharedassets1.assets", 1, kLoadSceneAdditive, true);
    PlayerLoop(true, true, nullptr);
    EXPECT_TRUE(added->IsDone());
    added->Release();
    EXPECT_EQ(GetPlayerLevelState().loadedLevelIndex, 1);
}

namespace
{
std::atomic<PreloadLevelOperation*> g_ObservedLoad{nullptr};
std::atomic<float> g_ProgressAfterReading{-1.0f};
void (*g_EarlierBatchWait)() = nullptr;

// Runs on the loading thread once the scene's files are read, before the
// operation sets its own share.
void RecordProgressAfterReading()
{
    // The main thread hands the operation over as soon as the load call
    // returns it.
    g_ObservedLoad.wait(nullptr);
    PreloadLevelOperation* load = g_ObservedLoad.load();
    g_ProgressAfterReading.store(load->GetProgress());
    if (g_EarlierBatchWait != nullptr)
        g_EarlierBatchWait();
}
} // namespace

TEST_F(PlayerStartupTest, SceneLoadProgressRisesWithTheObjectsRead)
{
    ASSERT_TRUE(BuildTwoSceneFolder(folder + "/Data"));
    LogCapture log;
    ASSERT_TRUE(PlayerInitEngineNoGraphics(folder + "/Data", folder)) << log.AllText();
    ASSERT_TRUE(PlayerInitEngineGraphics()) << log.AllText();
    PlayerStartFirstScene();

    EngineServices& services = GetEngineServices();
    g_EarlierBatchWait = services.waitForProceduralLoadBatch;
    g_ObservedLoad.store(nullptr);
    g_ProgressAfterReading.store(-1.0f);
    services.waitForProceduralLoadBatch = &RecordProgressAfterReading;
    // One preloaded asset and the scene's two objects make the count; the
    // shared-asset file alone already reads as many, so the operation shows
    // the whole loading share before it sets that share itself.
    PreloadLevelOperation* load = LoadLevelAsync("level0", "sharedassets1.assets", 1, kLoadSceneReplace, false);
    g_ObservedLoad.store(load);
    g_ObservedLoad.notify_all();
    while (!load->IsDone())
        PlayerLoop(true, true, nullptr);
    services.waitForProceduralLoadBatch = g_EarlierBatchWait;
    EXPECT_FLOAT_EQ(g_ProgressAfterReading.load(), 0.9f);
    EXPECT_FLOAT_EQ(load->GetProgress(), 1.0f);
    load->Release();
}

// The build lists two scenes; scene 0 ("mainData") gets its assets from
// "sharedassets0.assets", whose preload list names "Shared"; scene 1
// ("level0", "Second") has "Preloaded" in "sharedassets1.assets", and its
// preload list names that and the asset of scene 0 as well.
bool BuildSharedAssetFolder(const std::string& folder)
{
    DataFolderBuilder builder;
    AddTwoSceneDefaultData(builder);
    auto* preload0 = builder.Create<PreloadData>("sharedassets0.assets");
    Transform* shared = AddSceneGameObject(builder, "sharedassets0.assets", "Shared", nullptr);
    AddSceneGameObject(builder, "level0", "Second", nullptr);
    auto* preload1 = builder.Create<PreloadData>("sharedassets1.assets");
    Transform* own = AddSceneGameObject(builder, "sharedassets1.assets", "Preloaded", nullptr);
    if (preload0 == nullptr || shared == nullptr || preload1 == nullptr || own == nullptr)
        return false;
    preload0->m_Assets.push_back(PPtr<Object>(shared->GetGameObjectPtr()));
    preload1->m_Assets.push_back(PPtr<Object>(own->GetGameObjectPtr()));
    preload1->m_Assets.push_back(PPtr<Object>(shared->GetGameObjectPtr()));
    return builder.WriteFolder(folder);
}

struct NameCount
{
    int count = 0;
    int persistent = 0;
    bool operator==(const NameCount& other) const { return count == other.count && persistent == other.persistent; }
};

std::map<std::string, NameCount> CountGameObjectsByName()
{
    std::map<std::string, NameCount> counts;
    std::vector<Object*> gameObjects;
    Object::FindObjectsOfType(GameObject::kClassID, &gameObjects, false);
    for (Object* object : gameObjects)
    {
        NameCount& entry = counts[object->GetName()];
        ++entry.count;
        entry.persistent += object->IsPersistent() ? 1 : 0;
    }
    return counts;
}

std::ostream& operator<<(std::ostream& out, const NameCount& c) { return out << c.count << " (" << c.persistent << " persistent)"; }

// Shared assets are read once, keep their file identity, and are not copied
// by a later load that reads the same files again.
TEST_F(PlayerStartupTest, SharedAssetsAreReadOnceAcrossSceneZeroAndAdditiveLoads)
{
    ASSERT_TRUE(BuildSharedAssetFolder(folder + "/Data"));
    LogCapture log;
    ASSERT_TRUE(PlayerInitEngineNoGraphics(folder + "/Data", folder)) << log.AllText();
    ASSERT_TRUE(PlayerInitEngineGraphics()) << log.AllText();
    PlayerStartFirstScene();

    using Counts = std::map<std::string, NameCount>;
    Counts counts = CountGameObjectsByName();
    EXPECT_EQ(counts["Main"], (NameCount{1, 0}));
    EXPECT_EQ(counts["Child"], (NameCount{1, 0}));
    EXPECT_EQ(counts["Shared"], (NameCount{1, 1}));
    // A scene's file is released once its objects are in: they wake with the
    // stream closed, and an object read later reopens it.
    EXPECT_FALSE(GetPersistentManager()->IsStreamOpen("mainData"));

    for (int load = 1; load <= 2; ++load)
    {
        PreloadLevelOperation* added = LoadLevelAsync("level0", "sharedassets1.assets", 1, kLoadSceneAdditive, true);
        PlayerLoop(true, true, nullptr);
        ASSERT_TRUE(added->IsDone()) << load;
        added->Release();
        counts = CountGameObjectsByName();
        EXPECT_EQ(counts["Second"], (NameCount{load, 0})) << "a scene's objects come once per load";
        EXPECT_EQ(counts["Preloaded"], (NameCount{1, 1})) << load;
        EXPECT_EQ(counts["Shared"], (NameCount{1, 1})) << load;
        EXPECT_EQ(counts["Main"], (NameCount{1, 0})) << load;
        EXPECT_FALSE(GetPersistentManager()->IsStreamOpen("level0")) << load;
    }
}

// The player installs the engine services it holds: the screen manager is
// made by the engine start and released at clean-up (the cursor manager
// too), and without a host it has the player settings' default size.
TEST_F(PlayerStartupTest, EngineServicesOfThePlayerAreInstalledAndTheHeadlessScreenHasTheDefaultSize)
{
    {
        DataFolderBuilder builder;
        AddDefaultDataObjects(builder);
        std::vector<Object*> settings;
        Object::FindObjectsOfType(PlayerSettings::kClassID, &settings, true);
        for (Object* object : settings)
        {
            std::string file;
            int32_t local = 0;
            if (builder.GetLocation(object->GetInstanceID(), file, local))
            {
                static_cast<PlayerSettings*>(object)->defaultScreenWidth = 800;
                static_cast<PlayerSettings*>(object)->defaultScreenHeight = 600;
            }
        }
        ASSERT_TRUE(builder.WriteFolder(folder + "/Data"));
    }
    LogCapture log;
    ASSERT_TRUE(PlayerInitEngineNoGraphics(folder + "/Data", folder)) << log.AllText();
    const EngineServices& services = GetEngineServices();
    EXPECT_EQ(services.initializeScreenManager, &InitializeScreenManager);
    EXPECT_EQ(services.releaseScreenManager, &ReleaseScreenManager);
    EXPECT_EQ(services.releaseCursorManager, &ReleaseCursorManager);
    EXPECT_NE(services.applyQualitySettings, nullptr);
    EXPECT_NE(services.scriptingGarbageCollect, nullptr);
    EXPECT_EQ(services.waitForScreenShotWriter, &ScreenShot::WaitForWriterThread);
    ScreenManager* screen = GetScreenManagerPtr();
    ASSERT_NE(screen, nullptr) << "the engine start made no screen manager";
    EXPECT_EQ(screen->GetWidth(), 800);
    EXPECT_EQ(screen->GetHeight(), 600);
}

// The default data holds the tag manager, so the player knows the built-in
// tags and layers and the project's own, and a script's look-up by tag name
// finds the tagged object of the scene.
TEST_F(PlayerStartupTest, TagsOfTheDataAreKnownAndATaggedObjectIsFound)
{
    {
        // The builder's objects go before the player reads the files.
        DataFolderBuilder builder;
        AddDefaultDataObjects(builder);
        RegisterDefaultTag(TagManager::kFirstUserTag, "Enemy");
        RegisterDefaultLayerMask(8, "Ground");
        Transform* tagged = AddSceneGameObject(builder, "mainData", "Tagged", nullptr);
        ASSERT_NE(tagged, nullptr);
        tagged->GetGameObject().SetTag(TagManager::kFirstUserTag);
        ASSERT_TRUE(builder.WriteFolder(folder + "/Data"));
    }
    // The player's process starts with empty tables.
    DestroyTagManagerMaps();
    CreateTagManagerMaps();

    LogCapture log;
    ASSERT_TRUE(PlayerInitEngineNoGraphics(folder + "/Data", folder)) << log.AllText();
    ASSERT_TRUE(PlayerInitEngineGraphics()) << log.AllText();
    PlayerStartFirstScene();
    EXPECT_FALSE(log.Contains("creating from code 78")) << log.AllText();
    ASSERT_NE(GetTagManagerPtr(), nullptr);
    EXPECT_TRUE(GetTagManagerPtr()->IsPersistent()) << "read from mainData";

    EXPECT_EQ(StringToTag("Untagged"), 0);
    EXPECT_EQ(StringToTag("MainCamera"), 5);
    EXPECT_EQ(StringToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(LayerToString(8), "Ground");
    std::string error;
    const int tag = ScriptingStringToTag("Enemy", &error);
    EXPECT_EQ(tag, TagManager::kFirstUserTag) << error;
    GameObject* found = FindGameObjectWithTag(tag);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->GetName(), "Tagged");
    EXPECT_EQ(FindGameObjectWithTag(ScriptingStringToTag("Player", &error)), nullptr) << "a built-in tag nobody carries";
    EXPECT_EQ(ScriptingStringToTag("Nobody", &error), -1);
    EXPECT_EQ(error, "Tag: Nobody is not defined!");
}

TEST(PlayerPause, IgnoredBeforeTheBuildSettingsExist)
{
    EnsurePlayerTestClasses();
    GetManagerTable().SetManager(kBuildSettingsSlot, nullptr);
    const int before = GetPlayerPause();
    EXPECT_EQ(SetPlayerPause(before == kPlayerRunning ? kPlayerPausedInBackground : kPlayerRunning), 0);
    EXPECT_EQ(GetPlayerPause(), before);
    PlayerSetFocus(false);
}

TEST(PlayerQuit, NothingLoadedMeansNobodyToAsk)
{
    EnsurePlayerTestClasses();
    GetManagerTable().SetManager(kPlayerSettingsSlot, nullptr);
    EXPECT_TRUE(PlayerNotifyQuit(false));
}

TEST(TargetFrameRate, StoredAsGiven)
{
    EXPECT_EQ(GetTargetFrameRate(), -1);
    for (int rate : {0, -5, 144, 30})
    {
        SetTargetFrameRate(rate);
        EXPECT_EQ(GetTargetFrameRate(), rate);
    }
}
}
