/*
 * Builds small object graphs, runs UnloadUnusedAssetsImmediate on them and looks objects up by
 * instance ID to see which ones the sweep kept. Assets are linked through their single reference
 * field, and scene objects hold a target through a probe component, so each test decides exactly
 * what is reachable. Hooks, reference lists and manager slots are shared by the whole process, so
 * whatever a test installs has to be put back. IDs of objects expected to go are copied before the
 * sweep, because the C++ references dangle afterwards.
 */
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/GarbageCollectSharedAssets.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/ResourceManager.h"
#include "Runtime/Objects/ScriptingObjectHooks.h"
#include "Runtime/Objects/Tests/ConsoleCapture.h"
#include "Runtime/Objects/Tests/ObjectModelFixture.h"
#include "Runtime/Objects/Tests/ReferenceProbes.h"
#include "Runtime/Objects/Transform.h"
#include <gtest/gtest.h>

namespace
{
class UnloadUnusedAssetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureObjectModelInitialized();
        // Start from an empty registry, so that the printed counts are this test's.
        ConsoleCapture quiet;
        UnloadUnusedAssetsImmediate(true);
    }
    void TearDown() override
    {
        // An empty hook set and a null mark function undo what a test installed, even when a
        // failed ASSERT left its body early. Manager slots and scripting object hooks are not
        // reset here; the tests that change those restore them.
        SetUnloadUnusedAssetsHooks(UnloadUnusedAssetsHooks());
        RegisterUnloadReferences(kReferenceAssetClassID, nullptr);
    }

    // The returned C++ reference does not count as a use. Unless something live refers to the
    // asset, the next sweep destroys it.
    static ReferenceAsset& Asset(Object* reference = nullptr)
    {
        auto* asset = static_cast<ReferenceAsset*>(Object::Produce(kReferenceAssetClassID, 0, kMemBaseObject, kCreateObjectDefault));
        asset->reference = reference;
        return *asset;
    }
    // A non-persistent scene object survives the sweep and keeps its target alive, so the test
    // must destroy it. The trailing nullptr ends the component name list, and a null target gives
    // a probe that holds nothing.
    static GameObject& SceneObject(Object* target)
    {
        GameObject& go = CreateGameObjectWithComponentList("Scene", true, 0, "Transform", "ReferenceProbe", nullptr);
        static_cast<ReferenceProbe*>(go.QueryComponent(kReferenceProbeClassID))->target = target;
        return go;
    }
    // Looking up by ID stays valid after the object is destroyed, since no old pointer is touched.
    static bool Alive(int id) { return Object::FindObjectByInstanceID(id) != nullptr; }
};
}

TEST_F(UnloadUnusedAssetsTest, UnreferencedChainsGoReferencedOnesStay)
{
    // Two chains of the same shape, material to texture. Only the second is reachable, through the
    // scene object's probe.
    ReferenceAsset& texture = Asset();
    ReferenceAsset& material = Asset(&texture);
    ReferenceAsset& usedTexture = Asset();
    ReferenceAsset& usedMaterial = Asset(&usedTexture);
    GameObject& scene = SceneObject(&usedMaterial);
    const int ids[] = {texture.GetInstanceID(), material.GetInstanceID(), usedTexture.GetInstanceID(), usedMaterial.GetInstanceID()};
    // Counted after the last object is created, so the sweep alone changes it: with 10 objects
    // before, the report must say 8.
    const size_t before = Object::GetLoadedObjectCount();

    ConsoleCapture console;
    UnloadUnusedAssetsImmediate(true);
    EXPECT_FALSE(Alive(ids[0]));
    EXPECT_FALSE(Alive(ids[1]));
    EXPECT_TRUE(Alive(ids[2]));
    EXPECT_TRUE(Alive(ids[3]));
    EXPECT_TRUE(Alive(scene.GetInstanceID()));
    char expected[128];
    std::snprintf(expected, sizeof(expected), "\nUnloading 2 unused Assets to reduce memory usage. Loaded Objects now: %d.\n", int(before) - 2);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // report begins with the expected text.
    EXPECT_EQ(console.Text().rfind(expected, 0), 0u) << console.Text();
    // Timings differ from run to run, so only their labels are checked.
    EXPECT_NE(console.Text().find("Total: "), std::string::npos);
    EXPECT_NE(console.Text().find(" ms (FindLiveObjects: "), std::string::npos);
    EXPECT_NE(console.Text().find(" ms  DeleteObjects: "), std::string::npos);
    DestroyGameObjectHierarchy(scene);
}

TEST_F(UnloadUnusedAssetsTest, NothingToUnloadStillPrints)
{
    GameObject& scene = SceneObject(nullptr);
    ConsoleCapture console;
    UnloadUnusedAssetsImmediate(true);
    EXPECT_NE(console.Text().find("Unloading 0 unused Assets"), std::string::npos) << console.Text();
    DestroyGameObjectHierarchy(scene);
}

TEST_F(UnloadUnusedAssetsTest, DontSaveAndManagersAreRootsResourceManagerIsALeaf)
{
    ReferenceAsset& kept = Asset();
    ReferenceAsset& dontSave = Asset(&kept);
    // The flag makes this asset a root; kept has no flag and survives only through the reference
    // from it.
    dontSave.SetHideFlags(kDontSave);
    ReferenceAsset& onlyInResources = Asset();

    ManagerTable& table = GetManagerTable();
    Object* savedResources = table.GetManagerIfExists(kResourceManagerSlot);
    Object* savedInput = table.GetManagerIfExists(kInputManagerSlot);
    auto* resources = static_cast<ResourceManager*>(Object::Produce(ResourceManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // Being listed in the resource manager does not keep an asset alive, although the manager
    // itself stays.
    resources->AddAsset("hero", &onlyInResources);
    table.SetManager(kResourceManagerSlot, resources);
    Object* input = Object::Produce(Object::StringToClassID("InputManager"), 0, kMemBaseObject, kCreateObjectDefault);
    table.SetManager(kInputManagerSlot, input);
    // Same class as the manager in the input slot, so the table entry is the only difference
    // between the two.
    Object* looseManager = Object::Produce(Object::StringToClassID("InputManager"), 0, kMemBaseObject, kCreateObjectDefault);
    const int looseID = looseManager->GetInstanceID();
    const int resourceID = onlyInResources.GetInstanceID();

    ConsoleCapture console;
    UnloadUnusedAssetsImmediate(true);
    EXPECT_TRUE(Alive(dontSave.GetInstanceID()));
    EXPECT_TRUE(Alive(kept.GetInstanceID()));
    EXPECT_FALSE(Alive(resourceID));
    EXPECT_TRUE(Alive(resources->GetInstanceID()));
    EXPECT_TRUE(Alive(input->GetInstanceID()));
    EXPECT_FALSE(Alive(looseID)); // a manager outside the table is an ordinary object

    // The slots are restored before the managers are destroyed, so the table does not point at
    // freed objects.
    table.SetManager(kResourceManagerSlot, savedResources);
    table.SetManager(kInputManagerSlot, savedInput);
    Object::DestroyImmediate(resources);
    Object::DestroyImmediate(input);
    Object::DestroyImmediate(&dontSave);
    Object::DestroyImmediate(&kept);
}

namespace
{
int s_ListHolderID = 0;
int s_ListedID = 0;
// The mark function is registered for a whole class and listed belongs to that class too, so the
// ID check limits the marking to the holder. The IDs are file-level variables because the
// signature has no room for test data.
void MarkListed(Object& object, UnloadMarkFunction mark, void* collector)
{
    if (object.GetInstanceID() == s_ListHolderID)
        mark(collector, s_ListedID);
}
}

// Renderers, filters and colliders name the references they keep; their
// other reference fields keep nothing alive.
TEST_F(UnloadUnusedAssetsTest, AClassWithItsOwnReferenceListKeepsOnlyWhatTheListNames)
{
    ReferenceAsset& onlyInAField = Asset();
    ReferenceAsset& listed = Asset();
    ReferenceAsset& holder = Asset(&onlyInAField);
    holder.SetHideFlags(kDontSave);
    s_ListHolderID = holder.GetInstanceID();
    s_ListedID = listed.GetInstanceID();
    const int fieldID = onlyInAField.GetInstanceID();
    // From here the registered function replaces the reference field for this class, so the holder
    // no longer keeps onlyInAField.
    RegisterUnloadReferences(kReferenceAssetClassID, &MarkListed);
    ASSERT_EQ(GetUnloadReferences(kReferenceAssetClassID), &MarkListed);

    ConsoleCapture console;
    UnloadUnusedAssetsImmediate(true);
    EXPECT_TRUE(Alive(holder.GetInstanceID()));
    EXPECT_TRUE(Alive(listed.GetInstanceID()));
    EXPECT_FALSE(Alive(fieldID));

    RegisterUnloadReferences(kReferenceAssetClassID, nullptr);
    EXPECT_EQ(GetUnloadReferences(kReferenceAssetClassID), nullptr);
    Object::DestroyImmediate(&holder);
    Object::DestroyImmediate(&listed);
}

TEST_F(UnloadUnusedAssetsTest, UnusedPrefabGoesWithWhatOnlyItUses)
{
    ReferenceAsset& prefabMaterial = Asset();
    GameObject& prefab = SceneObject(&prefabMaterial);
    GameObject& prefabChild = SceneObject(nullptr);
    prefabChild.QueryTransform()->SetParent(prefab.QueryTransform());
    // Covers the root, its child, a transform, a probe and the material, to show that the whole
    // hierarchy goes and not just its root.
    int ids[] = {prefab.GetInstanceID(), prefabChild.GetInstanceID(), prefab.QueryTransform()->GetInstanceID(),
        prefabChild.QueryComponent(kReferenceProbeClassID)->GetInstanceID(), prefabMaterial.GetInstanceID()};
    // Loaded from a file: every object of the prefab is persistent.
    for (GameObject* go : {&prefab, &prefabChild})
    {
        // The flag is set on the GameObject and on each component separately. Without it these
        // would count as scene objects and stay.
        go->SetIsPersistent(true);
        for (int i = 0; i < go->GetComponentCount(); ++i)
            go->GetComponentPtrAtIndex(i)->SetIsPersistent(true);
    }
    // A second prefab stays: a scene component refers to its transform.
    GameObject& usedPrefab = SceneObject(nullptr);
    usedPrefab.SetIsPersistent(true);
    for (int i = 0; i < usedPrefab.GetComponentCount(); ++i)
        usedPrefab.GetComponentPtrAtIndex(i)->SetIsPersistent(true);
    // The only reference is to the transform, yet the GameObject and its probe must survive too,
    // so marking one component has to reach the rest of its object.
    GameObject& scene = SceneObject(usedPrefab.QueryTransform());

    ConsoleCapture console;
    UnloadUnusedAssetsImmediate(true);
    for (int id : ids)
        EXPECT_FALSE(Alive(id)) << id;
    EXPECT_TRUE(Alive(usedPrefab.GetInstanceID()));
    EXPECT_TRUE(Alive(usedPrefab.QueryComponent(kReferenceProbeClassID)->GetInstanceID()));
    DestroyGameObjectHierarchy(scene);
    DestroyGameObjectHierarchy(usedPrefab);
}

namespace
{
// One managed wrapper standing for an engine object: the instance ID itself.
struct FakeWrapper
{
    int instanceID;
};
FakeWrapper g_StaticField{0};
std::vector<std::string> g_LivenessCalls;
struct LivenessState
{
    UnloadUnusedAssetsHooks::FoundObjectsCallback found;
    void* userData;
};
LivenessState g_LivenessState;

// Keeps the callback and its user data for the statics step, which receives the returned pointer
// as its state. Only whether the expected count is positive is logged: 7 gives "begin:1" and 0
// gives "begin:0".
void* LivenessBegin(int expected, UnloadUnusedAssetsHooks::FoundObjectsCallback found, void* userData)
{
    g_LivenessCalls.push_back("begin:" + std::to_string(expected > 0));
    g_LivenessState = LivenessState{found, userData};
    return &g_LivenessState;
}
// Reports one wrapper as found, as if a static script field held it. The sweep gets from the
// wrapper to the engine object through WrapperInstanceID.
void LivenessFromStatics(void* state)
{
    g_LivenessCalls.push_back("statics");
    auto* s = static_cast<LivenessState*>(state);
    void* wrappers[] = {&g_StaticField};
    s->found(wrappers, 1, s->userData);
}
void LivenessEnd(void*) { g_LivenessCalls.push_back("end"); }
int WrapperInstanceID(void* wrapper) { return static_cast<FakeWrapper*>(wrapper)->instanceID; }
}

TEST_F(UnloadUnusedAssetsTest, ManagedReferencesKeepAssetsWhenIncluded)
{
    const ScriptingObjectHooks saved = GetScriptingObjectHooks();
    // Starting from a copy leaves the other scripting hooks as they were.
    ScriptingObjectHooks scripting = saved;
    scripting.getInstanceID = &WrapperInstanceID;
    SetScriptingObjectHooks(scripting);
    UnloadUnusedAssetsHooks hooks;
    hooks.livenessBegin = &LivenessBegin;
    hooks.livenessFromStatics = &LivenessFromStatics;
    hooks.livenessEnd = &LivenessEnd;
    // Static storage lets the lambda count without a capture.
    static int s_Streams = 0;
    hooks.unloadUnusedStreams = [] { ++s_Streams; };
    SetUnloadUnusedAssetsHooks(hooks);

    ReferenceAsset& texture = Asset();
    ReferenceAsset& heldByScript = Asset(&texture);
    // Only heldByScript is reported by the wrapper; texture has to be reached through its
    // reference field.
    g_StaticField.instanceID = heldByScript.GetInstanceID();
    g_LivenessCalls.clear();
    s_Streams = 0;
    ConsoleCapture console;
    UnloadUnusedAssetsImmediate(true);
    EXPECT_EQ(g_LivenessCalls, (std::vector<std::string>{"begin:1", "statics", "end"}));
    EXPECT_TRUE(Alive(heldByScript.GetInstanceID()));
    EXPECT_TRUE(Alive(texture.GetInstanceID()));
    EXPECT_EQ(s_Streams, 1);

    // Without managed references the script's hold does not count.
    const int ids[] = {heldByScript.GetInstanceID(), texture.GetInstanceID()};
    // Cleared so that an empty log proves the second sweep called none of the liveness hooks.
    g_LivenessCalls.clear();
    UnloadUnusedAssetsImmediate(false);
    EXPECT_TRUE(g_LivenessCalls.empty());
    EXPECT_FALSE(Alive(ids[0]));
    EXPECT_FALSE(Alive(ids[1]));
    SetScriptingObjectHooks(saved);
}
