#include "Runtime/Core/MemoryManagerImpl.h"
#include "Runtime/Navigation/Core/Crowd.h"
#include "Runtime/Navigation/Core/NavMesh.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/NavigationModule.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Navigation/TileBuilder/NavTileBuilder.h"
#include "Runtime/Navigation/Tests/NavigationTestSupport.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Tools/TestMain/LogCapture.h"
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace
{
// A square floor tile at height `y`, 10 × 10 from the origin, with a detail
// mesh of two triangles unless `noDetail`.
std::vector<uint8_t> FloorTileSet(float y, bool noDetail, float climb = 0.5f)
{
    NavTileBuildParams tile;
    tile.bmin[0] = 0;
    tile.bmin[1] = y - 1;
    tile.bmin[2] = 0;
    tile.bmax[0] = 10;
    tile.bmax[1] = y + 1;
    tile.bmax[2] = 10;
    tile.walkableClimb = climb;
    tile.noDetail = noDetail;
    NavBuildPolygon floor;
    floor.points = {0, y, 0, 0, y, 10, 10, y, 10, 10, y, 0};
    tile.polygons.push_back(floor);
    NavTileBytes tileBytes;
    EXPECT_TRUE(NavBuildTile(tile, tileBytes));
    NavMeshParams params{{0, 0, 0}, 10, 10, 4, 64};
    dtNavMesh probe;
    EXPECT_EQ(probe.init(params, 4), kNavSuccess);
    std::vector<NavTileSetEntry> entries(1);
    entries[0].tileRef = probe.encodePolyId(1, 0, 0);
    entries[0].data = tileBytes;
    NavTileBytes set;
    NavBuildTileSet(params, entries, set);
    return std::vector<uint8_t>(set.begin(), set.end());
}

class NavMeshAssetTest : public NavigationTest
{
protected:
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            Object::DestroyImmediate(*it);
        m_Objects.clear();
        if (NavMeshManager* manager = GetNavMeshManager())
            manager->UnloadNavMesh();
    }
    template<class T>
    T& Make(MemoryLabel label = kMemNavigation)
    {
        auto* object = static_cast<T*>(Object::Produce(T::kClassID, 0, label, kCreateObjectDefault));
        EXPECT_NE(object, nullptr);
        m_Objects.push_back(object);
        return *object;
    }
    NavMesh& MakeMesh(std::vector<uint8_t> bytes)
    {
        NavMesh& mesh = Make<NavMesh>();
        mesh.GetMeshData() = std::move(bytes);
        mesh.AwakeFromLoad(0);
        return mesh;
    }
    void Forget(Object* object)
    {
        std::erase(m_Objects, object);
    }

    std::vector<Object*> m_Objects;
};

float HeightAt(const NavMesh& mesh, float x, float y, float z, NavStatus* status = nullptr)
{
    const dtMeshTile* tile = mesh.GetNavMesh()->getTile(0);
    float h = -1000;
    const float pos[3] = {x, y, z};
    const NavStatus s = mesh.GetHeightMeshQuery()->getHeight(tile, &tile->polys[0], pos, &h);
    if (status != nullptr)
        *status = s;
    return h;
}
} // namespace

// The engine's module list holds the navigation module by its own pair.
TEST_F(NavMeshAssetTest, TheEngineListsTheNavigationModule)
{
    bool found = false;
    for (int i = 0; i < GetRegisteredModuleCount(); ++i)
        found = found || GetRegisteredModule(i).registerClasses == &RegisterModuleClasses_Navigation;
    EXPECT_TRUE(found);
}

TEST_F(NavMeshAssetTest, TheManagerExistsWithItsFrameStep)
{
    ASSERT_NE(GetNavMeshManager(), nullptr);
    EXPECT_NE(GetPlayerLoopHooks()->entries[kHookNavigation], nullptr);
}

// The manager, the run-time mesh, its height query, the crowd and the
// carving state are counted with the navigation's memory.
TEST_F(NavMeshAssetTest, RunTimeObjectsAreCountedWithTheNavigationMemory)
{
    const MemoryManager& memory = GetMemoryManager();
    const BaseAllocator* navigation = memory.GetAllocator(kMemNavigation);
    NavMeshManager* manager = GetNavMeshManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(memory.FindAllocatorContainingPtr(manager), navigation);
    NavMesh& flat = MakeMesh(FloorTileSet(0, true, 2.0f));
    ASSERT_NE(flat.GetHeightMeshQuery(), nullptr);
    EXPECT_EQ(memory.FindAllocatorContainingPtr(flat.GetNavMesh()), navigation);
    EXPECT_EQ(memory.FindAllocatorContainingPtr(flat.GetHeightMeshQuery()), navigation);
    manager->LoadNavMesh(flat.GetNavMesh(), flat.GetHeightMeshQuery());
    ASSERT_NE(manager->GetCrowd(), nullptr);
    EXPECT_EQ(memory.FindAllocatorContainingPtr(manager->GetCrowd()), navigation);
    EXPECT_EQ(memory.FindAllocatorContainingPtr(manager->GetCarving()), navigation);
    manager->UnloadNavMesh();
}

// What the stored bytes give: nothing for an empty block, an error for
// damaged ones, a height query only where the tiles or terrains need it.
TEST_F(NavMeshAssetTest, CreateBuildsTheRunTimeObjectsTheBytesCallFor)
{
    {
        LogCapture log;
        NavMesh& empty = MakeMesh({});
        EXPECT_EQ(empty.GetNavMesh(), nullptr);
        EXPECT_EQ(empty.GetNavMeshQuery(), nullptr);
        EXPECT_FALSE(log.Contains("Creating NavMesh failed"));
    }
    const std::vector<uint8_t> good = FloorTileSet(0, false);
    std::vector<uint8_t> wrongMagic = good;
    wrongMagic[0] ^= 0xff;
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(good.size() / 2));
    for (const std::vector<uint8_t>& bad : {wrongMagic, cut, std::vector<uint8_t>{1, 2, 3}})
    {
        LogCapture log;
        NavMesh& mesh = MakeMesh(bad);
        EXPECT_TRUE(log.Contains("Creating NavMesh failed")) << bad.size();
        EXPECT_EQ(mesh.GetNavMesh(), nullptr);
        EXPECT_EQ(mesh.GetNavMeshQuery(), nullptr);
        EXPECT_EQ(mesh.GetHeightMeshQuery(), nullptr);
    }

    LogCapture log;
    NavMesh& detailed = MakeMesh(good);
    ASSERT_NE(detailed.GetNavMesh(), nullptr);
    ASSERT_NE(detailed.GetNavMeshQuery(), nullptr);
    EXPECT_EQ(detailed.GetHeightMeshQuery(), nullptr);
    EXPECT_EQ(detailed.GetNavMeshQuery()->getHeightQuery(), nullptr);

    NavMesh& flat = MakeMesh(FloorTileSet(0, true, 2.0f));
    ASSERT_NE(flat.GetHeightMeshQuery(), nullptr);
    EXPECT_FLOAT_EQ(flat.GetHeightMeshQuery()->GetVerticalOffset(), 2.1f);
    EXPECT_EQ(flat.GetNavMeshQuery()->getHeightQuery(), flat.GetHeightMeshQuery());

    // Terrains alone call for the height query, too.
    NavMesh& withTerrain = Make<NavMesh>();
    withTerrain.GetMeshData() = good;
    withTerrain.GetHeightmaps().push_back({});
    withTerrain.Create();
    EXPECT_NE(withTerrain.GetHeightMeshQuery(), nullptr);
    EXPECT_FALSE(log.Contains("Creating NavMesh failed"));
}

// The detail height against a terrain's: the nearer to p.y + offset wins,
// the terrain on a tie; neither keeps p.y and fails.
TEST_F(NavMeshAssetTest, HeightQueryTakesTheNearerOfDetailAndTerrain)
{
    auto& terrain = Make<TerrainData>(kMemTerrain);
    const int side = Heightmap::GetResolutionForLevels(0);
    // A flat terrain 10 × 10 wide at height 4 (samples are 1/32766 of the
    // height scale), placed at x, z = 0.
    std::vector<int16_t> samples(size_t(side) * side, int16_t(32766 / 2));
    terrain.GetHeightmap().SetScale(Vector3f(10.0f / float(side - 1), 8.0f, 10.0f / float(side - 1)));
    ASSERT_TRUE(terrain.GetHeightmap().SetSamples(0, samples));

    // The floor at 1 with a climb of 1: the search height is p.y + 1.05.
    NavMesh& mesh = Make<NavMesh>();
    mesh.GetMeshData() = FloorTileSet(1.0f, false, 1.0f);
    mesh.GetHeightmaps().push_back({Vector3f(0, 0, 0), PPtr<Object>(&terrain)});
    mesh.Create();
    ASSERT_NE(mesh.GetHeightMeshQuery(), nullptr);

    struct Case
    {
        float x, y, z;
        float expected;
        bool success;
    };
    const Case cases[] = {
        {5, 0.5f, 5, 1.0f, true},     // s.y 1.55: the floor (0.55) beats the terrain (2.45)
        {5, 3.0f, 5, 4.0f, true},     // s.y 4.05: the terrain
        {5, 1.45f, 5, 4.0f, true},    // s.y 2.5: 1.5 from either; the terrain wins the tie
        {15, 7.0f, 15, 7.0f, false},  // off the floor and the terrain
    };
    for (const Case& c : cases)
    {
        NavStatus status = 0;
        const float h = HeightAt(mesh, c.x, c.y, c.z, &status);
        EXPECT_NEAR(h, c.expected, 1e-3f) << c.y;
        EXPECT_EQ(NavStatusSucceeded(status), c.success) << c.y;
    }

    // Terrain data that is gone gives no terrain height to a main-thread
    // query at once, before the crowd looks the terrains up again.
    Object::DestroyImmediate(&terrain);
    Forget(&terrain);
    EXPECT_NEAR(HeightAt(mesh, 5, 3.0f, 5), 1.0f, 1e-3f);
}

TEST_F(NavMeshAssetTest, SettingsLoadTheSceneMeshAndOnlyItsDestructionUnloads)
{
    NavMeshManager& manager = *GetNavMeshManager();
    NavMesh& scene = MakeMesh(FloorTileSet(0, false));
    NavMesh& other = MakeMesh(FloorTileSet(2, false));

    auto& settings = Make<NavMeshSettings>();
    settings.SetNavMesh(&scene);
    settings.AwakeFromLoad(0);
    ASSERT_NE(manager.GetNavMeshQuery(), nullptr);
    EXPECT_EQ(manager.GetNavMesh(), scene.GetNavMesh());

    // Avoidance sets 1 to 4 are set 0 with their own sampling values.
    const Crowd& crowd = *manager.GetCrowd();
    const NavAvoidanceParams& set0 = *crowd.GetObstacleAvoidanceParams(0);
    const uint8_t sampling[5][3] = {{set0.adaptiveDivs, set0.adaptiveRings, set0.adaptiveDepth}, {5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 1; i < 5; ++i)
    {
        const NavAvoidanceParams& set = *crowd.GetObstacleAvoidanceParams(i);
        EXPECT_EQ(set.adaptiveDivs, sampling[i][0]) << i;
        EXPECT_EQ(set.adaptiveRings, sampling[i][1]) << i;
        EXPECT_EQ(set.adaptiveDepth, sampling[i][2]) << i;
        EXPECT_EQ(set.velBias, set0.velBias);
        EXPECT_EQ(set.weightDesVel, set0.weightDesVel);
        EXPECT_EQ(set.weightCurVel, set0.weightCurVel);
        EXPECT_EQ(set.weightSide, set0.weightSide);
        EXPECT_EQ(set.weightToi, set0.weightToi);
        EXPECT_EQ(set.horizTime, set0.horizTime);
        EXPECT_EQ(set.gridSize, set0.gridSize);
    }

    Object::DestroyImmediate(&other);
    Forget(&other);
    EXPECT_NE(manager.GetNavMeshQuery(), nullptr) << "another mesh's destruction unloaded the scene's";

    Object::DestroyImmediate(&scene);
    Forget(&scene);
    EXPECT_EQ(manager.GetNavMeshQuery(), nullptr);
    EXPECT_EQ(manager.GetNavMesh(), nullptr);

    // Settings naming no mesh leave the manager unloaded.
    settings.SetNavMesh(nullptr);
    settings.AwakeFromLoad(0);
    EXPECT_EQ(manager.GetNavMeshQuery(), nullptr);
}

// A stored asset reads back into the same mesh, and cut-off data loads
// without a crash.
TEST_F(NavMeshAssetTest, StoredAssetRoundTripsAndTruncatedDataLoadsSafely)
{
    NavMesh& source = Make<NavMesh>();
    source.GetMeshData() = FloorTileSet(0, false);
    source.GetHeightmaps().push_back({Vector3f(1, 2, 3), PPtr<Object>()});
    ByteVector bytes;
    {
        MemoryCacheWriter storage(bytes);
        BinaryWriteTransfer write;
        write.GetCachedWriter().InitWrite(storage);
        source.Transfer(write);
        write.GetCachedWriter().CompleteWriting();
    }
    for (size_t keep : {bytes.size(), size_t(0), size_t(6), bytes.size() / 2, bytes.size() - 4})
    {
        LogCapture log;
        NavMesh& loaded = Make<NavMesh>();
        MemoryCacheReader reader(bytes);
        BinaryReadTransfer read;
        read.GetCachedReader().InitRead(reader, 0, keep);
        loaded.Transfer(read);
        read.GetCachedReader().EndRead();
        loaded.AwakeFromLoad(0);
        if (keep == bytes.size())
        {
            EXPECT_EQ(loaded.GetMeshData(), source.GetMeshData());
            ASSERT_EQ(loaded.GetHeightmaps().size(), 1u);
            EXPECT_EQ(loaded.GetHeightmaps()[0].position.y, 2.0f);
            EXPECT_NE(loaded.GetNavMesh(), nullptr);
        }
        else if (loaded.GetNavMesh() != nullptr)
        {
            EXPECT_GT(loaded.GetNavMesh()->getTileCount(), 0);
        }
    }
}

// A scene load awakes its settings before the asset they name, and the
// settings a load replaces go after the new ones awoke: neither unloads
// the new scene's mesh.
TEST_F(NavMeshAssetTest, LoadOrderOfSettingsAndAssetKeepsTheSceneMesh)
{
    NavMeshManager& manager = *GetNavMeshManager();
    NavMesh& scene = Make<NavMesh>();
    scene.GetMeshData() = FloorTileSet(0, false);
    auto& settings = Make<NavMeshSettings>();
    settings.SetNavMesh(&scene);
    settings.AwakeFromLoad(0);
    ASSERT_NE(manager.GetNavMeshQuery(), nullptr);
    scene.AwakeFromLoad(0);
    EXPECT_EQ(manager.GetNavMesh(), scene.GetNavMesh()) << "the asset's own awake unloaded the mesh the settings loaded";

    auto& replaced = Make<NavMeshSettings>();
    Object::DestroyImmediate(&replaced);
    Forget(&replaced);
    EXPECT_EQ(manager.GetNavMesh(), scene.GetNavMesh()) << "settings naming no mesh unloaded the scene's";

    // New bytes are built again at the next awake.
    scene.GetMeshData() = FloorTileSet(2, false);
    scene.AwakeFromLoad(0);
    EXPECT_EQ(manager.GetNavMeshQuery(), nullptr);
    ASSERT_NE(scene.GetNavMesh(), nullptr);
    EXPECT_FLOAT_EQ(scene.GetNavMesh()->getTile(0)->header->bmin[1], 1.0f);
}
