/*
 * Checks what becomes of game objects, level managers and lightmap indices when a level is
 * unloaded, loaded alone, added to the current one, or read as main data. The fixture plays the
 * loading thread: it produces objects with file IDs and puts them into an awake queue, which the
 * integrate functions then bring into the running engine. Replaced services write to g_Events and
 * to maps keyed by object, and the tests compare these afterwards. TearDown restores the services
 * and unloads what a test has left, so a test must first clear flags that would keep its objects.
 */
#include "Runtime/Misc/EngineServices.h"
#include "Runtime/Misc/LevelIntegration.h"
#include "Runtime/Misc/Tests/EngineFixture.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GlobalCallbacks.h"
#include "Runtime/Objects/LoadedObjectAwakeQueue.h"
#include "Runtime/Objects/Transform.h"
#include "Tools/TestMain/LogCapture.h"
#include <gtest/gtest.h>
#include <map>

namespace
{
constexpr int kLightmapSettingsClassID = 157;
constexpr int kMeshRendererClassID = 23;

std::vector<std::string> g_Events;
// These maps hold the lightmap data of settings and renderer objects for the replaced services.
// They are keyed by address, and a new object can get the address of a destroyed one, so SetUp
// clears them before each test.
std::map<Object*, int> g_LightmapCounts;
std::map<Object*, int> g_LightmapModes;
std::map<Object*, int> g_LightmapIndices;

class LevelIntegrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureEngineStarted();
        // Saved after the engine start, so TearDown returns to the services as start-up left them.
        m_SavedServices = GetEngineServices();
        EngineServices& s = GetEngineServices();
        s.resetPlatformInputAxes = [] { g_Events.push_back("resetInputAxes"); };
        s.applyQualitySettings = [](int level, int expensive) {
            g_Events.push_back("applyQuality:" + std::to_string(level) + "," + std::to_string(expensive));
        };
        g_Events.clear();
        g_LightmapCounts.clear();
        g_LightmapModes.clear();
        g_LightmapIndices.clear();
        m_NextID = NextFileID();
    }
    void TearDown() override
    {
        GetEngineServices() = m_SavedServices;
        LogCapture quiet;
        // Takes the plain scene objects and level managers left by the test. An object that is
        // still DontSave or persistent would live on into the next test.
        UnloadLevelObjects();
    }
    // Gives each test its own block of IDs: the first gets 41000, the next 42000. Loaded steps by
    // 2, so a test can produce 500 objects before it runs into the next block.
    static int NextFileID()
    {
        static int s_Next = 40000;
        s_Next += 1000;
        return s_Next;
    }
    // Objects as the loading thread leaves them: produced with their file
    // IDs, not yet in the instance-ID map.
    Object* Loaded(int classID)
    {
        Object* object = Object::Produce(classID, m_NextID, kMemBaseObject, kCreateObjectFromNonMainThread);
        m_NextID += 2;
        return object;
    }
    // Puts the object together by hand: active flag, reset transform, and components appended
    // without notification, because nothing is awake yet. Game object, transform and probe are
    // queued one by one; the awake calls come later, when the queue is integrated.
    GameObject& LoadedGameObject(LoadedObjectAwakeQueue& queue, const char* name)
    {
        auto* go = static_cast<GameObject*>(Loaded(GameObject::kClassID));
        go->SetName(name);
        go->SetSelfActiveFlag(true);
        auto* transform = static_cast<Transform*>(Loaded(Transform::kClassID));
        transform->Reset();
        auto* probe = static_cast<DeletionProbe*>(Loaded(kDeletionProbeClassID));
        probe->label = name;
        go->AppendComponentNoNotify(*transform);
        go->AppendComponentNoNotify(*probe);
        queue.Add(*go);
        queue.Add(*transform);
        queue.Add(*probe);
        return *go;
    }

    EngineServices m_SavedServices;
    int m_NextID = 0;
};
}

// Two small trees cover the two ways an object goes. The child goes with its root; the kid goes
// although its parent carries kDontSave and stays, so `kept` must end with no children.
TEST_F(LevelIntegrationTest, UnloadingKeepsDontSaveRootsAndGlobalManagers)
{
    LogCapture quietSetup;
    GameObject& root = MakeLabelledObject("root");
    GameObject& child = MakeLabelledObject("child");
    child.QueryTransform()->SetParent(root.QueryTransform());
    GameObject& kept = MakeLabelledObject("kept", kDontSave);
    GameObject& kid = MakeLabelledObject("kid");
    kid.QueryTransform()->SetParent(kept.QueryTransform());
    // The IDs are read now because the references to root, child and kid dangle after the unload;
    // a lookup by ID can still show that they are gone.
    const int keptID = kept.GetInstanceID();
    const int kidID = kid.GetInstanceID();
    const int rootID = root.GetInstanceID();
    const int childID = child.GetInstanceID();

    ManagerTable& table = GetManagerTable();
    // A level manager has to be destroyed and its slot emptied, while the time manager, a global
    // one, must remain the very same object.
    Object* levelManager = Object::Produce(kLightmapSettingsClassID, 0, kMemBaseObject, kCreateObjectDefault);
    table.SetManager(kLightmapSettingsSlot, levelManager);
    Object* timeManager = table.GetManagerIfExists(kTimeManagerSlot);
    ASSERT_NE(timeManager, nullptr);
    // Static because a lambda without captures can reach it, and set to 0 separately because the
    // initialiser runs just once even if the test is repeated in one process.
    static int s_Unloaded = 0;
    s_Unloaded = 0;
    // Kept in a variable because Unregister needs the same function as Register; a second lambda
    // with the same text would be a different one.
    auto hook = [] { ++s_Unloaded; };
    GetGlobalCallbackList(kDidUnloadLevelObjectsCallbacks).Register(hook);

    LogCapture console;
    UnloadLevelObjects();
    EXPECT_EQ(Object::FindObjectByInstanceID(rootID), nullptr);
    EXPECT_EQ(Object::FindObjectByInstanceID(childID), nullptr);
    EXPECT_EQ(Object::FindObjectByInstanceID(kidID), nullptr);
    EXPECT_EQ(Object::FindObjectByInstanceID(keptID), &kept);
    EXPECT_EQ(kept.QueryTransform()->GetChildrenCount(), 0);
    EXPECT_EQ(table.GetManagerIfExists(kLightmapSettingsSlot), nullptr);
    EXPECT_EQ(table.GetManagerIfExists(kTimeManagerSlot), timeManager);
    EXPECT_EQ(s_Unloaded, 1);
    std::string text = console.AllText();
    // With position 0, rfind tests only the start of the text, so a result of 0 means that the
    // output begins with this prefix.
    EXPECT_EQ(text.rfind("UnloadTime: ", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 4), " ms\n");

    // With nothing left to unload the line is printed all the same.
    console.Clear();
    kept.SetHideFlags(0);
    DestroyObjectChecked(&kept, false);
    UnloadLevelObjects();
    EXPECT_NE(console.AllText().find("UnloadTime: "), std::string::npos);
    GetGlobalCallbackList(kDidUnloadLevelObjectsCallbacks).Unregister(hook);
}

TEST_F(LevelIntegrationTest, SingleLoadReplacesTheLevelAndKeepsMarkedObjects)
{
    LogCapture console;
    GameObject& previous = MakeLabelledObject("previous");
    GameObject& survivor = MakeLabelledObject("survivor");
    const int previousID = previous.GetInstanceID();

    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    GameObject& loaded = LoadedGameObject(queue, "loaded");
    Object* settings = Loaded(kLightmapSettingsClassID);
    queue.Add(*settings);
    // Nothing refers to this texture, so it has to be integrated with the level and then dropped
    // by the unloading of unused assets. Its ID is noted while the pointer is still valid.
    Object* unusedAsset = Loaded(kTestTextureClassID);
    queue.Add(*unusedAsset);
    const int unusedID = unusedAsset->GetInstanceID();
    static int s_LevelCalls = 0;
    s_LevelCalls = 0;
    // The call is bound to the survivor and waits for the end of a load, so a count of 1 shows
    // both that the survivor kept its delayed calls and that the load fired them once.
    GetDelayedCallManager().Schedule([](Object*, void*) { ++s_LevelCalls; }, survivor.GetInstanceID(), 0.0f, nullptr, 0.0f, nullptr,
        kAfterLoadingCompleted);

    // What the player does for a single load.
    AwakeEvents().clear();
    // DontSave covers just the unload. It is lifted before the integration, so the survivor is an
    // ordinary scene object of the new level and the unload in TearDown can take it.
    survivor.SetHideFlags(kDontSave);
    UnloadLevelObjects();
    survivor.SetHideFlags(0);
    IntegrateLoadedLevel("level1", queue);

    EXPECT_EQ(Object::FindObjectByInstanceID(previousID), nullptr);
    EXPECT_EQ(Object::FindObjectByInstanceID(survivor.GetInstanceID()), &survivor);
    EXPECT_EQ(Object::FindObjectByInstanceID(loaded.GetInstanceID()), &loaded);
    EXPECT_TRUE(loaded.IsActive());
    // Exactly one entry: the new object awakes once, with mode 3, and the survivor is not awoken a
    // second time.
    EXPECT_EQ(AwakeEvents(), std::vector<std::string>{"loaded:Awake3"});
    EXPECT_EQ(GetManagerTable().GetManagerIfExists(kLightmapSettingsSlot), settings);
    EXPECT_EQ(Object::FindObjectByInstanceID(unusedID), nullptr); // unloaded as unused
    EXPECT_EQ(s_LevelCalls, 1);
    // Each service is called once per load, the input axes before the quality settings.
    EXPECT_EQ(g_Events, (std::vector<std::string>{"resetInputAxes", "applyQuality:-1,0"}));
    EXPECT_TRUE(console.Contains("Unloading "));
    queue.Clear();
}

TEST_F(LevelIntegrationTest, MainDataInstallsManagersAndKeepsItsStream)
{
    LogCapture console;
    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    Object* settings = Loaded(kLightmapSettingsClassID);
    queue.Add(*settings);
    LoadGlobalManagersFromMainData(queue);
    EXPECT_EQ(GetManagerTable().GetManagerIfExists(kLightmapSettingsSlot), settings);
    // Main data triggers the same two service calls, in the same order, as a single load.
    EXPECT_EQ(g_Events, (std::vector<std::string>{"resetInputAxes", "applyQuality:-1,0"}));
    queue.Clear();
}

// Both levels bring a settings object, but there is one slot. The loaded one has no lightmaps to
// merge, so it is destroyed and the current one keeps the slot; the game objects of both levels
// stay.
TEST_F(LevelIntegrationTest, AdditiveLoadWithoutLightmapsDropsItsSettingsOnly)
{
    LogCapture console;
    GameObject& current = MakeLabelledObject("current");
    ManagerTable& table = GetManagerTable();
    Object* currentSettings = Object::Produce(kLightmapSettingsClassID, 0, kMemBaseObject, kCreateObjectDefault);
    table.SetManager(kLightmapSettingsSlot, currentSettings);

    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    GameObject& added = LoadedGameObject(queue, "added");
    Object* loadedSettings = Loaded(kLightmapSettingsClassID);
    queue.Add(*loadedSettings);
    const int loadedSettingsID = loadedSettings->GetInstanceID();
    IntegrateAdditiveLevel("level2", queue);

    EXPECT_EQ(Object::FindObjectByInstanceID(current.GetInstanceID()), &current);
    EXPECT_EQ(Object::FindObjectByInstanceID(added.GetInstanceID()), &added);
    EXPECT_EQ(Object::FindObjectByInstanceID(loadedSettingsID), nullptr);
    EXPECT_EQ(table.GetManagerIfExists(kLightmapSettingsSlot), currentSettings);
    // Neither the input axes nor the quality settings are touched here, unlike in a single load.
    EXPECT_TRUE(g_Events.empty());
    EXPECT_FALSE(console.Contains("Unloading ")); // additive loads unload nothing
    queue.Clear();
}

TEST_F(LevelIntegrationTest, AdditiveLightmapsShiftLoadedRendererIndices)
{
    EngineServices& s = GetEngineServices();
    // Indexing the map gives 0 for an object without an entry, so settings that were not set up
    // count as having no lightmaps.
    s.getLightmapCount = [](Object& o) { return g_LightmapCounts[&o]; };
    s.getLightmapsMode = [](Object& o) { return g_LightmapModes[&o]; };
    // Only the counts are joined, which is enough to tell whether the merge ran: 3 + 2 = 5.
    s.appendLightmaps = [](Object& current, Object& loaded) {
        g_LightmapCounts[&current] += g_LightmapCounts[&loaded];
        g_Events.push_back("append");
    };
    s.getRendererLightmapIndex = [](Object& o) { return g_LightmapIndices[&o]; };
    s.setRendererLightmapIndex = [](Object& o, int index) { g_LightmapIndices[&o] = index; };

    ManagerTable& table = GetManagerTable();
    Object* currentSettings = Object::Produce(kLightmapSettingsClassID, 0, kMemBaseObject, kCreateObjectDefault);
    table.SetManager(kLightmapSettingsSlot, currentSettings);
    g_LightmapCounts[currentSettings] = 3;
    g_LightmapModes[currentSettings] = 1;

    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    Object* loadedSettings = Loaded(kLightmapSettingsClassID);
    queue.Add(*loadedSettings);
    g_LightmapCounts[loadedSettings] = 2;
    // The modes differ on purpose, 1 against 2, to bring out the message checked at the end, which
    // names the current level's mode as the one that stays.
    g_LightmapModes[loadedSettings] = 2;
    Object* renderers[3];
    // One ordinary index and the two values 254 and 255, which the shift has to leave as they are.
    const int indices[3] = {1, 254, 255};
    for (int i = 0; i < 3; ++i)
    {
        renderers[i] = Loaded(kMeshRendererClassID);
        g_LightmapIndices[renderers[i]] = indices[i];
        // On a game object of their own: a loaded component without one
        // does not survive the load.
        LoadedGameObject(queue, "Lit").AppendComponentNoNotify(*static_cast<Component*>(renderers[i]));
        queue.Add(*renderers[i]);
    }
    // Has index 1 like the first renderer but is a probe, so it shows that the shift picks objects
    // by class and not everything in the queue.
    Object* unrelated = Loaded(kDeletionProbeClassID);
    g_LightmapIndices[unrelated] = 1;
    LoadedGameObject(queue, "Unlit").AppendComponentNoNotify(*static_cast<Component*>(unrelated));
    queue.Add(*unrelated);

    LogCapture log;
    IntegrateAdditiveLevel("level3", queue);
    // The index moves by the three lightmaps already present, 1 + 3 = 4. The offset has to be read
    // before the lists are joined; taken afterwards it would be 5 and give 6.
    EXPECT_EQ(g_LightmapIndices[renderers[0]], 4);
    EXPECT_EQ(g_LightmapIndices[renderers[1]], 254);
    EXPECT_EQ(g_LightmapIndices[renderers[2]], 255);
    EXPECT_EQ(g_LightmapIndices[unrelated], 1);
    EXPECT_EQ(g_LightmapCounts[currentSettings], 5);
    EXPECT_TRUE(log.Contains("The loaded level has a different lightmaps mode than the current one. Current: Dual Lightmaps. "
                             "Loaded: Directional Lightmaps. Will use: Dual Lightmaps."));
    // The unload at the end takes the game objects with their components.
    queue.Clear();
}

// Each of the four objects differs in one state: plain, DontSave, persistent, or temporarily
// marked. Only the plain one may be listed.
TEST_F(LevelIntegrationTest, UnloadableGameObjectsAreSceneObjectsOnly)
{
    LogCapture quiet;
    GameObject& scene = MakeLabelledObject("scene");
    GameObject& kept = MakeLabelledObject("kept", kDontSave);
    GameObject& asset = MakeLabelledObject("asset");
    asset.SetIsPersistent(true);
    GameObject& marked = MakeLabelledObject("marked");
    marked.SetTemporaryMark(true);
    std::vector<int> ids;
    CollectUnloadableGameObjectIDs(ids);
    // Looks for single IDs and does not compare the whole list, so other scene objects that happen
    // to exist do not disturb the test.
    EXPECT_NE(std::find(ids.begin(), ids.end(), scene.GetInstanceID()), ids.end());
    EXPECT_EQ(std::find(ids.begin(), ids.end(), kept.GetInstanceID()), ids.end());
    EXPECT_EQ(std::find(ids.begin(), ids.end(), asset.GetInstanceID()), ids.end());
    EXPECT_EQ(std::find(ids.begin(), ids.end(), marked.GetInstanceID()), ids.end()) << "kept across a load";
    // All three states are taken back, since the unload in TearDown would otherwise pass these
    // objects over.
    kept.SetHideFlags(0);
    asset.SetIsPersistent(false);
    marked.SetTemporaryMark(false);
}
