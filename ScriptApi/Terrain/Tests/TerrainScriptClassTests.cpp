// Scripts reach terrains through TevloEngine.Terrain, a script component of
// the engine's own whose serialized settings drive a native terrain
// instance, and ask terrain data for its users.
#include <gtest/gtest.h>
#include <algorithm>
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "ScriptApi/Core/Tests/ScriptComponentFixture.h"
#include "ScriptApi/Terrain/TerrainScriptClasses.h"

namespace
{
// The comma expression runs both installs during static initialization, physics before terrain, so
// the script classes and the terrain manager are there before a test body starts.
const bool g_Installed = (InstallPhysicsModule(), InstallTerrainModule(), true);
namespace TE = TevloEngine;

// Owns the terrain data made by Slope. The data has to outlive the components that use it, so it
// is kept by instance ID and destroyed after the base fixture has finished its own teardown.
class TerrainScriptClassTest : public ScriptComponentFixture
{
protected:
    void SetUp() override
    {
        ScriptComponentFixture::SetUp();
        ASSERT_TRUE(g_Installed);
        ASSERT_NE(GetTerrainManagerInterface(), nullptr);
    }
    void TearDown() override
    {
        ScriptComponentFixture::TearDown();
        // Looking objects up by ID rather than keeping pointers means data that is already gone is
        // skipped instead of being destroyed twice.
        for (int id : m_Data)
            if (Object* object = Object::FindObjectByInstanceID(id))
                DestroyObjectChecked(object, true);
        // With the base teardown done, a terrain still listed here was not unregistered when it
        // was disabled or destroyed, and would leak into the next test.
        EXPECT_TRUE(GetTerrainManagerInterface()->GetActiveTerrains().empty());
    }
    // The component's managed side on a game object of its own.
    TE::Terrain* AddTerrain(GameObject& go)
    {
        // A failed add is reported with the engine's error text and returns null, so callers
        // assert on the result before using it.
        std::string error;
        Component* c = AddComponentOfClassOrScript(go, ::MonoBehaviour::kClassID, GetTestClass("TevloEngine", "Terrain"), &error);
        EXPECT_NE(c, nullptr) << error;
        // The downcast is valid because the component was added under MonoBehaviour's class ID.
        // What comes back is the script instance, not the native component.
        return c != nullptr ? static_cast<TE::Terrain*>(static_cast<::MonoBehaviour*>(c)->GetInstance()) : nullptr;
    }
    // A 16 x 16 terrain 32766 high rising one unit per sample along x.
    ::TerrainData& Slope(int treePrototypes = 0)
    {
        auto* data = static_cast<::TerrainData*>(Object::Produce(::TerrainData::kClassID, 0, kMemTerrain, kCreateObjectDefault));
        data->Reset();
        data->SetName("Slope");
        // The ID is recorded before the samples are filled in, so teardown finds the data even if
        // a later expectation fails.
        m_Data.push_back(data->GetInstanceID());
        const int side = Heightmap::GetResolutionForLevels(0);
        std::vector<int16_t> samples(size_t(side) * side);
        for (int x = 0; x < side; ++x)
            for (int z = 0; z < side; ++z)
                samples[size_t(x) * side + z] = int16_t(x);
        // A vertical scale of 32766 makes one raw step one world unit, so the sample at x = 4
        // reads as height 4 and, as a fraction of the full height, 4 / 32766.
        data->GetHeightmap().SetScale(Vector3f(1, 32766, 1));
        EXPECT_TRUE(data->GetHeightmap().SetSamples(0, samples));
        // The prototypes are default ones; just their number matters, since it bounds the tree
        // indices that are accepted. Two prototypes allow 0 and 1.
        data->GetTreeDatabase().GetTreePrototypes().resize(size_t(treePrototypes));
        return *data;
    }
    // Tests compare these wrappers by address, which relies on repeated conversions of the same
    // native object giving the same wrapper.
    static TE::TerrainData* Managed(::TerrainData& data) { return static_cast<TE::TerrainData*>(ObjectToScriptingObject(&data)); }
    // Not a plain read: get_InstanceObject makes the native instance when there is none yet and
    // pushes the serialized fields into it. Call it after setting the fields a test wants applied
    // at creation.
    static ::TerrainInstance& Native(TE::Terrain* terrain) { return *static_cast<::TerrainInstance*>(terrain->get_InstanceObject()); }

    std::vector<int> m_Data;
};
} // namespace

TEST_F(TerrainScriptClassTest, TheClassKeepsItsSerializedFieldsInOrder)
{
    ScriptingClassPtr terrain = GetTestClass("TevloEngine", "Terrain");
    ASSERT_NE(terrain, nullptr);
    EXPECT_TRUE(ScriptClassIsSubclassOf(terrain, GetTestClass("TevloEngine", "MonoBehaviour")));
    // The comparison below is on the whole sequence, so a field that is added, dropped, renamed or
    // moved fails the test.
    const char* const names[] = {"m_TerrainData", "m_TreeDistance", "m_TreeBillboardDistance", "m_TreeCrossFadeLength",
        "m_TreeMaximumFullLODCount", "m_DetailObjectDistance", "m_DetailObjectDensity", "m_HeightmapPixelError", "m_SplatMapDistance",
        "m_HeightmapMaximumLOD", "m_CastShadows", "m_LightmapIndex", "m_LightmapSize", "m_DrawTreesAndFoliage", "m_CollectDetailPatches",
        "m_MaterialTemplate", "m_TerrainInstance"};
    std::vector<std::string> fields;
    for (const ScriptField* field : terrain->fields)
        fields.push_back(field->name.c_str());
    EXPECT_EQ(fields, std::vector<std::string>(std::begin(names), std::end(names)));
    for (const char* value : {"TreeInstance", "TerrainData", "TerrainChangedFlags", "TerrainRenderFlags"})
        EXPECT_NE(GetTestClass("TevloEngine", value), nullptr) << value;
}

TEST_F(TerrainScriptClassTest, ANewTerrainReadsItsDefaultsAndMakesItsInstanceOnce)
{
    // The object starts inactive, so enabling cannot make the native instance before the null
    // check below.
    GameObject& go = Make("Terrain", false);
    TE::Terrain* terrain = AddTerrain(go);
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->m_TerrainInstance, nullptr);
    // This first property read is what creates the instance. The pointer saved next is compared
    // after a second read to show that the instance is reused, not made again.
    EXPECT_EQ(terrain->get_treeDistance(), 5000.0f);
    void* instance = terrain->m_TerrainInstance;
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(terrain->get_treeBillboardDistance(), 50.0f);
    EXPECT_EQ(terrain->m_TerrainInstance, instance);
    EXPECT_EQ(terrain->get_treeCrossFadeLength(), 5.0f);
    EXPECT_EQ(terrain->get_treeMaximumFullLODCount(), 50);
    EXPECT_EQ(terrain->get_detailObjectDistance(), 80.0f);
    EXPECT_EQ(terrain->get_detailObjectDensity(), 1.0f);
    EXPECT_EQ(terrain->get_heightmapPixelError(), 5.0f);
    EXPECT_EQ(terrain->get_basemapDistance(), 1000.0f);
    EXPECT_EQ(terrain->get_heightmapMaximumLOD(), 0);
    EXPECT_TRUE(terrain->get_castShadows());
    EXPECT_EQ(terrain->get_lightmapIndex(), -1);
    EXPECT_EQ(terrain->get_lightmapSize(), 1024);
    EXPECT_TRUE(terrain->get_drawTreesAndFoliage());
    EXPECT_TRUE(terrain->get_collectDetailPatches());
    EXPECT_EQ(int(terrain->get_editorRenderFlags()), 7);
    EXPECT_EQ(terrain->get_terrainData(), nullptr);
    // The native instance belongs to the component's game object.
    EXPECT_EQ(Native(terrain).GetGameObject(), &go);
}

TEST_F(TerrainScriptClassTest, TheSerializedFieldIsTheAuthority)
{
    GameObject& go = Make("Terrain", false);
    TE::Terrain* terrain = AddTerrain(go);
    ASSERT_NE(terrain, nullptr);
    // Fields set before the instance exists are pushed when it is made.
    terrain->m_TreeDistance = 123.0f;
    // Assigned directly, not through the setter, so no instance is created here. The Native call
    // that follows makes it, and both values must already be in it.
    terrain->m_CastShadows = false;
    ::TerrainInstance& native = Native(terrain);
    EXPECT_EQ(native.treeDistance, 123.0f);
    EXPECT_FALSE(native.castShadows);
    // A value changed behind the component's back goes at the next read.
    native.treeBillboardDistance = 7.0f;
    // The getter writes the field's 50 over the instance's 7 before it answers. The next check
    // reads the instance itself, to show that it was corrected and not merely bypassed.
    EXPECT_EQ(terrain->get_treeBillboardDistance(), 50.0f);
    EXPECT_EQ(native.treeBillboardDistance, 50.0f);

    const struct
    {
        // Value given to the setter; the component's field keeps it unclamped.
        float set;
        // Value the native instance ends up with after clamping to the range 0 to 1, so -1 becomes
        // 0 and 2 becomes 1.
        float stored;
    } densities[] = {{-1.0f, 0.0f}, {2.0f, 1.0f}, {0.25f, 0.25f}};
    for (const auto& c : densities)
    {
        terrain->set_detailObjectDensity(c.set);
        // The static call reads the instance through its handle, which exposes the clamped value
        // next to the raw one still held in the field.
        EXPECT_EQ(TE::Terrain::Internal_GetDetailObjectDensity(terrain->m_TerrainInstance), c.stored) << c.set;
        EXPECT_EQ(terrain->m_DetailObjectDensity, c.set);
    }
    // The lightmap size cannot be changed on the instance.
    TE::Terrain::Internal_SetLightmapSize(terrain->m_TerrainInstance, 512);
    EXPECT_EQ(TE::Terrain::Internal_GetLightmapSize(terrain->m_TerrainInstance), 1024);
    terrain->set_lightmapIndex(3);
    // The shift is added to the current index, 3 + 2 = 5, and has to show both in the component
    // and in the native instance.
    terrain->ShiftLightmapIndex(2);
    EXPECT_EQ(terrain->get_lightmapIndex(), 5);
    EXPECT_EQ(native.GetLightmapIndex(), 5);
    // splatmapDistance and basemapDistance are two names for one setting: what is written through
    // the first is read back through the second.
    terrain->set_splatmapDistance(250.0f);
    EXPECT_EQ(terrain->get_basemapDistance(), 250.0f);
    EXPECT_EQ(native.basemapDistance, 250.0f);
    terrain->set_editorRenderFlags(TE::TerrainRenderFlags::trees);
    EXPECT_EQ(native.editorRenderFlags, 2);

    ::TerrainData& data = Slope();
    terrain->set_terrainData(Managed(data));
    EXPECT_EQ(native.GetTerrainData().Get(), &data);
    EXPECT_EQ(terrain->get_terrainData(), Managed(data));
    // The static setter changes the instance and leaves m_TerrainData alone, so the null lasts
    // just until a component getter synchronizes the two again.
    TE::Terrain::Internal_SetTerrainData(terrain->m_TerrainInstance, nullptr);
    EXPECT_EQ(TE::Terrain::Internal_GetTerrainData(terrain->m_TerrainInstance), nullptr);
    // ... and the component's field puts it back.
    EXPECT_EQ(terrain->get_terrainData(), Managed(data));
    EXPECT_EQ(native.GetTerrainData().Get(), &data);
}

TEST_F(TerrainScriptClassTest, EnablingMakesTheTerrainActiveAndAUserOfItsData)
{
    ::TerrainData& data = Slope();
    GameObject& a = Make("A", false);
    GameObject& b = Make("B", false);
    TE::Terrain* first = AddTerrain(a);
    TE::Terrain* second = AddTerrain(b);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    // Setting the fields while both objects are inactive registers nothing; each terrain becomes a
    // user of the data when its object is activated.
    first->m_TerrainData = Managed(data);
    second->m_TerrainData = Managed(data);
    EXPECT_EQ(TE::Terrain::get_activeTerrain(), nullptr);
    a.Activate();
    b.Activate();
    // The terrain enabled last becomes the active one, while the array below keeps the order of
    // enabling: first, then second.
    EXPECT_EQ(TE::Terrain::get_activeTerrain(), second);
    ScriptArrayOf<TE::Terrain*>* active = TE::Terrain::get_activeTerrains();
    ASSERT_EQ(active->length, 2u);
    EXPECT_EQ(active->Data()[0], first);
    EXPECT_EQ(active->Data()[1], second);
    // The data counts game objects as its users, not terrain components, which is why a and b are
    // passed here.
    EXPECT_TRUE(data.HasUser(&a) && data.HasUser(&b));
    EXPECT_TRUE(Managed(data)->HasUser(static_cast<TE::GameObject*>(ObjectToScriptingObject(&a))));

    // Disabling the active terrain leaves none active.
    b.Deactivate(0);
    // The role does not fall back to the remaining terrain: first is still enabled and listed, yet
    // there is no active terrain until one is enabled again.
    EXPECT_EQ(TE::Terrain::get_activeTerrain(), nullptr);
    EXPECT_EQ(TE::Terrain::get_activeTerrains()->length, 1u);
    EXPECT_FALSE(data.HasUser(&b));
    // Data that lost its user gets it back, by a disable and an enable.
    data.RemoveUser(&a);
    TE::Terrain::ReconnectTerrainData();
    EXPECT_TRUE(data.HasUser(&a));
    EXPECT_EQ(TE::Terrain::get_activeTerrain(), first);
    // A terrain without data is only disabled.
    first->m_TerrainData = nullptr;
    TE::Terrain::ReconnectTerrainData();
    EXPECT_EQ(TE::Terrain::get_activeTerrains()->length, 0u);

    // Neighbours: null ones pass no instance.
    first->SetNeighbors(nullptr, second, nullptr, nullptr);
    EXPECT_EQ(Native(first).GetTopNeighbor(), &Native(second));
    EXPECT_EQ(Native(first).GetLeftNeighbor(), nullptr);
    first->SetNeighbors(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(Native(first).GetTopNeighbor(), nullptr);
}

TEST_F(TerrainScriptClassTest, HeightsTreesAndChangesThroughTheComponent)
{
    ::TerrainData& data = Slope(2);
    GameObject& go = Make("Terrain", false);
    // The offset lets the height check tell world from local coordinates: world x of -6 is 4 units
    // into the terrain, where the slope is 4 high. The terrain's own y of 3 is not added.
    go.QueryTransform()->SetPosition(Vector3f(-10, 3, 0));
    TE::Terrain* terrain = AddTerrain(go);
    ASSERT_NE(terrain, nullptr);
    terrain->m_TerrainData = Managed(data);
    go.Activate();
    // Heights above the terrain's own position; y is not asked.
    EXPECT_NEAR(terrain->SampleHeight(TE::Vector3{-6, 100, 5}), 4.0f, 1e-3f);
    const TE::Vector3 at = terrain->GetPosition();
    EXPECT_EQ(at.x, -10.0f);

    TE::TreeInstance tree{};
    // Tree positions are fractions of the terrain's size. The y of 0.9 is replaced by the ground
    // height: x = 0.5 of 16 units is 8, stored as 8 / 32766.
    tree.m_Position = TE::Vector3{0.5f, 0.9f, 0.5f};
    tree.m_WidthScale = 1;
    tree.m_HeightScale = 1;
    tree.m_Index = 1;
    terrain->AddTreeInstance(tree);
    ASSERT_EQ(data.GetTreeDatabase().GetInstances().size(), 1u);
    EXPECT_NEAR(data.GetTreeDatabase().GetInstances()[0].position.y, 8.0f / 32766.0f, 1e-7f);
    // With two prototypes, index 2 is one past the end, so the tree is dropped without being added
    // and the count stays at 1.
    tree.m_Index = 2;
    terrain->AddTreeInstance(tree);
    EXPECT_EQ(data.GetTreeDatabase().GetInstances().size(), 1u);
    TE::Vector2 centre{0.5f, 0.5f};
    // The last argument selects a prototype. The tree uses prototype 1, so asking for 0 removes
    // nothing although it stands exactly at the centre; -1 in the next call matches whatever the
    // prototype.
    EXPECT_EQ(TE::Terrain::INTERNAL_CALL_Internal_RemoveTrees(terrain, terrain->m_TerrainInstance, &centre, 0.1f, 0), 0);
    EXPECT_EQ(TE::Terrain::INTERNAL_CALL_Internal_RemoveTrees(terrain, terrain->m_TerrainInstance, &centre, 0.1f, -1), 1);

    // "OnTerrainChanged" from the data reaches the instance through the
    // component: the trees' changes wait for the next cull.
    EXPECT_EQ(Native(terrain).GetPendingChanges(), kTerrainTreeInstances);
    // Clears the tree flag first, so that the following check can expect the heightmap flag alone.
    Native(terrain).ApplyPendingChanges();
    data.NotifyUsers(kTerrainHeightmap);
    EXPECT_EQ(Native(terrain).GetPendingChanges(), kTerrainHeightmap);
}

TEST_F(TerrainScriptClassTest, DestroyingAnUnusedTerrainMakesAndReleasesItsInstance)
{
    GameObject& go = Make("Terrain", false);
    TE::Terrain* terrain = AddTerrain(go);
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->m_TerrainInstance, nullptr);
    // The handler is called directly on a component whose properties were not read. It may create
    // an instance on the way, but must leave the handle null and no terrain registered.
    terrain->OnDestroy();
    EXPECT_EQ(terrain->m_TerrainInstance, nullptr);
    EXPECT_TRUE(GetTerrainManagerInterface()->GetActiveTerrains().empty());
    // A zero handle is let go of quietly.
    TE::Terrain::Cleanup(nullptr);
    // Construct on a destroyed component raises.
    DestroyObjectChecked(&go, true);
    // The script object outlives its native component, so the call itself is still possible; it is
    // the lookup of the native side that raises.
    EXPECT_EQ(RaisedBy([&] { terrain->Construct(); }), "System.NullReferenceException: ");
}

TEST_F(TerrainScriptClassTest, CreateTerrainGameObjectMakesAnEnabledTerrainWithItsCollider)
{
    ::TerrainData& data = Slope();
    TE::GameObject* made = TE::Terrain::CreateTerrainGameObject(Managed(data));
    ASSERT_NE(made, nullptr);
    auto* go = ScriptingObjectToObjectOrNull<::GameObject>(made);
    ASSERT_NE(go, nullptr);
    // This object did not come from Make, so it is entered in the fixture's list by hand, with its
    // ID, before a later assertion can leave the test early.
    m_Objects.emplace_back(go, go->GetInstanceID());
    EXPECT_STREQ(go->GetName(), "Terrain");
    auto* collider = static_cast<::TerrainCollider*>(go->QueryComponentExactType(::TerrainCollider::kClassID));
    ASSERT_NE(collider, nullptr);
    // Terrain and collider must share the same data, or the visible ground and the one used for
    // collisions would differ.
    EXPECT_EQ(collider->GetTerrainData().Get(), &data);
    TE::Terrain* terrain = made->GetComponent<TE::Terrain>();
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->get_terrainData(), Managed(data));
    // No Activate call is needed here: the factory returns an object whose terrain is already
    // enabled and registered as a user of the data.
    EXPECT_EQ(TE::Terrain::get_activeTerrain(), terrain);
    EXPECT_TRUE(data.HasUser(go));
    DestroyObjectChecked(go, true);
    EXPECT_TRUE(GetTerrainManagerInterface()->GetActiveTerrains().empty());

    // Without data the object still has both components.
    TE::GameObject* bare = TE::Terrain::CreateTerrainGameObject(nullptr);
    auto* bareObject = ScriptingObjectToObjectOrNull<::GameObject>(bare);
    ASSERT_NE(bareObject, nullptr);
    m_Objects.emplace_back(bareObject, bareObject->GetInstanceID());
    EXPECT_NE(bareObject->QueryComponentExactType(::TerrainCollider::kClassID), nullptr);
    EXPECT_NE(bare->GetComponent<TE::Terrain>(), nullptr);
    DestroyObjectChecked(bareObject, true);
}

// The data's change messages reach the camera's patch renderer through the
// component: a delayed heightmap update reloads the patches' errors, a
// heightmap change rebuilds the patches (errors included) at the next cull.
TEST_F(TerrainScriptClassTest, HeightmapChangesReachThePatchRenderersAtTheNextCull)
{
    ::TerrainData& data = Slope();
    GameObject& go = Make("Terrain", false);
    TE::Terrain* terrain = AddTerrain(go);
    ASSERT_NE(terrain, nullptr);
    terrain->m_TerrainData = Managed(data);
    go.Activate();
    ITerrainManager* manager = GetTerrainManagerInterface();
    const int camera = Make("Camera", true).GetInstanceID();
    // The first cull creates the record for this camera. The notifications below need an existing
    // patch renderer to act on.
    manager->CullAllTerrains(camera, ~0u, 1);
    ASSERT_EQ(Native(terrain).GetRecords().size(), 1u);
    // Looks the renderer up afresh on each call, because a heightmap change may replace the
    // patches. A missing renderer or root gives -1, which matches none of the stored values.
    auto root = [&] {
        TerrainRenderer* renderer = Native(terrain).GetRecords()[0].terrainRenderer;
        return renderer != nullptr && renderer->GetRoot() != nullptr ? renderer->GetRoot()->error : -1.0f;
    };
    std::vector<float>& errors = data.GetHeightmap().GetWritablePrecomputedErrors();
    ASSERT_FALSE(errors.empty());
    struct Step
    {
        int flags;
        float stored, expected;
    } steps[] = {
        {kTerrainDelayedHeightmapUpdate, 123.0f, 123.0f},
        {kTerrainHeightmap, 456.0f, 456.0f},
        // Trees alone leave the patches as they are.
        {kTerrainTreeInstances, 789.0f, 456.0f},
    };
    int frame = 2;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.flags);
        // Writing the errors directly notifies nobody, so the patches keep their old value until
        // the flags are sent and a cull applies them. In the last step 789 is stored, but the root
        // stays at 456.
        std::fill(errors.begin(), errors.end(), step.stored);
        data.NotifyUsers(step.flags);
        EXPECT_NE(root(), step.stored) << "nothing before the cull";
        // The first cull used frame 1, so counting from 2 gives each step a frame number of its
        // own.
        manager->CullAllTerrains(camera, ~0u, frame++);
        ASSERT_EQ(Native(terrain).GetRecords().size(), 1u);
        EXPECT_EQ(root(), step.expected);
        EXPECT_EQ(Native(terrain).GetPendingChanges(), 0);
    }
}
