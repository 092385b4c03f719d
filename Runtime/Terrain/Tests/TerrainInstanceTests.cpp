/*
 * Tests how terrain instances register with the manager, answer height queries, store settings and
 * keep renderer records for each camera. The manager lists the enabled terrains and culls them for
 * a camera, which creates or refreshes that camera's record on each visible terrain. Frame numbers
 * are passed in by hand, so the ageing of records can be tested exactly. The instances are locals,
 * so tests that add them to the manager also remove them before they end.
 */
#include <cmath>
#include <limits>
#include "Runtime/Core/MemoryManagerImpl.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

namespace
{
class TerrainInstanceTest : public TerrainTest
{
protected:
    // The height scale equals the largest sample value, so a sample of x is a height of x and
    // expected heights can be read off the x position.
    TerrainData& Slope()
    {
        // Height rises 1 unit per sample along x: 16 × 16 units, 32766 high.
        return MakeTerrain("Slope", 0, Vector3f(1, 32766, 1), [](int x, int) { return x; });
    }
};
} // namespace

TEST_F(TerrainInstanceTest, TheManagerKeepsEnabledTerrainsAndTheLastOneActive)
{
    auto* manager = static_cast<TerrainManager*>(GetTerrainManagerInterface());
    ASSERT_NE(manager, nullptr);
    GameObject& goA = MakeGameObject("A");
    GameObject& goB = MakeGameObject("B");
    TerrainInstance a(&goA), b(&goB);
    // Each step: enable (+) or disable (-) a terrain; then the active one and the list.
    struct Step
    {
        TerrainInstance* terrain;
        bool enable;
        TerrainInstance* active;
        std::vector<TerrainInstance*> list;
    } steps[] = {
        {&a, true, &a, {&a}},
        {&b, true, &b, {&a, &b}},
        {&b, false, nullptr, {&a}},
        {&a, true, &a, {&a}},
        {&b, true, &b, {&a, &b}},
        {&a, false, &b, {&b}},
        {&b, false, nullptr, {}},
    };
    // The steps share one manager, so each starts from the list the step before left. Removing the
    // active terrain leaves none active, even with another still listed (third step); adding a
    // listed terrain activates it without a second entry (fourth); removing an inactive one leaves
    // the active one alone (sixth).
    for (const Step& s : steps)
    {
        if (s.enable)
            manager->AddTerrainAndSetActive(*s.terrain);
        else
            manager->RemoveTerrain(*s.terrain);
        EXPECT_EQ(manager->GetActiveTerrain(), s.active);
        EXPECT_EQ(std::vector<TerrainInstance*>(manager->GetActiveTerrains().begin(), manager->GetActiveTerrains().end()), s.list);
    }
}

TEST_F(TerrainInstanceTest, HeightsForOtherSubsystems)
{
    ITerrainManager* manager = GetTerrainManagerInterface();
    TerrainData& data = Slope();
    GameObject& other = MakeGameObject("Not terrain data");
    // The terrain's own position. A query at x = 104.5 is 4.5 along the slope, and adding the
    // terrain's y of 5 gives 9.5.
    const Vector3f at(100, 5, -20);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const Object* object;
        Vector3f position;
        bool found;
        // World height, with the query's own y ignored. Both edges count as on the terrain: 116 -
        // 100 = 16 is found, 116.01 is not. A NaN coordinate, an object of another type and null
        // all report not found.
        float height;
    } cases[] = {
        {&data, Vector3f(104.5f, 0, -12), true, 5 + 4.5f},
        {&data, Vector3f(116, 99, -4), true, 5 + 16},
        {&data, Vector3f(100, 0, -20), true, 5},
        {&data, Vector3f(116.01f, 0, -12), false, 0},
        {&data, Vector3f(99.99f, 0, -12), false, 0},
        {&data, Vector3f(nan, 0, -12), false, 0},
        {&data, Vector3f(104, 0, nan), false, 0},
        {&other, Vector3f(104, 0, -12), false, 0},
        {nullptr, Vector3f(104, 0, -12), false, 0},
    };
    for (const Case& c : cases)
    {
        float h = -1;
        EXPECT_EQ(manager->GetInterpolatedHeight(c.object, at, c.position, h), c.found) << c.position.x << ", " << c.position.z;
        if (c.found)
        {
            EXPECT_NEAR(h, c.height, 1e-3f);
        }
    }
    // 17 samples span 16 intervals of one unit.
    EXPECT_EQ(manager->GetTerrainSize(data.GetHeightmap()).x, 16.0f);
    EXPECT_EQ(manager->GetDefaultMaterialIndex(data.GetHeightmap()), 0);
}

TEST_F(TerrainInstanceTest, SettingsAsTheRenderersReadThem)
{
    GameObject& go = MakeGameObject("Terrain");
    TerrainInstance terrain(&go);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        // Values are clamped to 0..1, while NaN leaves the stored value alone. The NaN row must
        // therefore follow the 0.25 row, whose value it expects to find.
        float set, stored;
    } densities[] = {{-3, 0}, {2, 1}, {0.25f, 0.25f}, {nan, 0.25f}};
    for (const Case& c : densities)
    {
        terrain.SetDetailObjectDensity(c.set);
        EXPECT_EQ(terrain.GetDetailObjectDensity(), c.stored);
    }
    // The size read back is 1024, not the 16 passed in.
    terrain.SetLightmapSize(16);
    EXPECT_EQ(terrain.GetLightmapSize(), 1024);
    terrain.SetLightmapIndex(3);
    EXPECT_EQ(terrain.GetLightmapIndex(), 3);
    EXPECT_EQ(terrain.editorRenderFlags, 7);
    // Without terrain data nothing is sampled.
    EXPECT_EQ(terrain.SampleHeight(Vector3f(1, 2, 3)), 0.0f);
    // Also called before any terrain data is set, so it has to cope with having none.
    terrain.ApplyDelayedHeightmapModification();

    TerrainData& data = Slope();
    go.QueryTransform()->SetPosition(Vector3f(-8, 100, 0));
    terrain.SetTerrainData(PPtr<TerrainData>(&data));
    // x = -5 is 3 units from the terrain's origin at -8. The result is relative to the terrain:
    // its y of 100 is not added, unlike in the manager's GetInterpolatedHeight.
    EXPECT_NEAR(terrain.SampleHeight(Vector3f(-5, 999, 7)), 3.0f, 1e-3f);
    // Off the terrain the edge is read.
    EXPECT_NEAR(terrain.SampleHeight(Vector3f(50, 0, 7)), 16.0f, 1e-3f);
    // Enabling registers the game object, not the instance, as a user of the data; disabling takes
    // it off again.
    terrain.OnEnable();
    EXPECT_TRUE(data.HasUser(&go));
    terrain.OnDisable();
    EXPECT_FALSE(data.HasUser(&go));
}

// Change flags wait for the next cull unless they flush at once; records are
// kept per camera and dropped once unused for more than 100 frames or once
// their camera is gone.
TEST_F(TerrainInstanceTest, ChangesAndRendererRecords)
{
    GameObject& go = MakeGameObject("Terrain");
    go.SetLayer(4);
    TerrainInstance terrain(&go);
    GameObject& cameraA = MakeGameObject("Camera A");
    GameObject& cameraB = MakeGameObject("Camera B");
    const int a = cameraA.GetInstanceID(), b = cameraB.GetInstanceID();
    // Without terrain data there is nothing to render, so the result is null.
    EXPECT_EQ(terrain.GetRenderers(a, ~0u, 1), nullptr);
    TerrainData& data = Slope();
    terrain.SetTerrainData(PPtr<TerrainData>(&data));
    // The mask lacks the object's layer 4. Such a call adds no record, as the count of two below
    // confirms.
    EXPECT_EQ(terrain.GetRenderers(a, ~(1u << 4), 1), nullptr);
    ASSERT_NE(terrain.GetRenderers(a, ~0u, 1), nullptr);
    ASSERT_NE(terrain.GetRenderers(b, 1u << 4, 1), nullptr);
    EXPECT_EQ(terrain.GetRecords().size(), 2u);
    // A repeated call finds the camera's record and moves its last used frame on instead of adding
    // another.
    EXPECT_EQ(terrain.GetRenderers(a, ~0u, 50)->lastUsedFrame, 50);
    EXPECT_EQ(terrain.GetRecords().size(), 2u);

    terrain.OnTerrainChanged(kTerrainHeightmap);
    EXPECT_EQ(terrain.GetPendingChanges(), kTerrainHeightmap);
    EXPECT_EQ(terrain.GetRecords().size(), 2u);
    // The immediate flag drops the records at once. The tree change sent with it does not become
    // pending, and the earlier heightmap change stays so until it is applied.
    terrain.OnTerrainChanged(kTerrainFlushEverythingImmediately | kTerrainTreeInstances);
    EXPECT_EQ(terrain.GetPendingChanges(), kTerrainHeightmap);
    EXPECT_TRUE(terrain.GetRecords().empty());
    terrain.ApplyPendingChanges();
    EXPECT_EQ(terrain.GetPendingChanges(), 0);

    // The flush emptied the list, so both calls make new records, last used one frame apart to
    // test the limit on either side.
    terrain.GetRenderers(a, ~0u, 200);
    terrain.GetRenderers(b, ~0u, 201);
    // Camera A was last used 100 frames before 300: kept; at 301: dropped.
    terrain.CollectUnusedRenderers(300);
    EXPECT_EQ(terrain.GetRecords().size(), 2u);
    terrain.CollectUnusedRenderers(301);
    ASSERT_EQ(terrain.GetRecords().size(), 1u);
    EXPECT_EQ(terrain.GetRecords()[0].cameraInstanceID, b);
    // A destroyed camera's record goes at the next collection.
    DestroyObjectChecked(&cameraB, true);
    // At frame 202 this record is only one frame old, so its age cannot be what removes it.
    terrain.CollectUnusedRenderers(202);
    EXPECT_TRUE(terrain.GetRecords().empty());
}

TEST_F(TerrainInstanceTest, CullingDropsTheRenderersOfATerrainThatMoved)
{
    ITerrainManager* manager = GetTerrainManagerInterface();
    ASSERT_NE(manager, nullptr);
    GameObject& go = MakeGameObject("Terrain");
    go.SetLayer(2);
    TerrainInstance terrain(&go);
    terrain.SetTerrainData(PPtr<TerrainData>(&Slope()));
    GameObject& hidden = MakeGameObject("Hidden");
    hidden.SetLayer(3);
    TerrainInstance other(&hidden);
    // Both terrains share the same data, so the layer alone decides which one the mask lets
    // through.
    other.SetTerrainData(terrain.GetTerrainData());
    manager->AddTerrainAndSetActive(terrain);
    manager->AddTerrainAndSetActive(other);
    const int camera = MakeGameObject("Camera").GetInstanceID();
    const uint32_t mask = 1u << 2;

    manager->CullAllTerrains(camera, mask, 1);
    EXPECT_EQ(manager->GetVisibleTerrains(), TerrainInstanceList{&terrain});
    // Counted with the renderers' memory.
    EXPECT_EQ(GetMemoryManager().FindAllocatorContainingPtr(manager->GetVisibleTerrains().data()),
              GetMemoryManager().GetAllocator(kMemRenderer));
    ASSERT_EQ(terrain.GetRecords().size(), 1u);
    EXPECT_TRUE(other.GetRecords().empty());
    // Standing still keeps the record; its use moves on.
    manager->CullAllTerrains(camera, mask, 2);
    ASSERT_EQ(terrain.GetRecords().size(), 1u);
    EXPECT_EQ(terrain.GetRecords()[0].lastUsedFrame, 2);

    // A move: the old record goes and the camera gets a new one, made at
    // this frame; the pending changes are applied on the way.
    go.QueryTransform()->SetPosition(Vector3f(0, 0.5f, 0));
    terrain.OnTerrainChanged(kTerrainHeightmap);
    // A second camera's record, one frame old at the next cull. Its removal shows that a move
    // drops the records of other cameras too, not just the culling one's.
    terrain.GetRenderers(MakeGameObject("Second camera").GetInstanceID(), ~0u, 3);
    ASSERT_EQ(terrain.GetRecords().size(), 2u);
    manager->CullAllTerrains(camera, mask, 4);
    ASSERT_EQ(terrain.GetRecords().size(), 1u);
    EXPECT_EQ(terrain.GetRecords()[0].cameraInstanceID, camera);
    EXPECT_EQ(terrain.GetPendingChanges(), 0);
    // The cull stores the new position.
    EXPECT_EQ(terrain.GetLastPosition().y, 0.5f);

    // The manager's lists hold plain pointers to these locals, so both must come out before the
    // test returns.
    manager->RemoveTerrain(terrain);
    manager->RemoveTerrain(other);
    manager->CullAllTerrains(camera, mask, 5);
    EXPECT_TRUE(manager->GetVisibleTerrains().empty());
}
