// The navigation step with the crowd's jobs on worker threads, also run under
// ThreadSanitizer: agents walking a mesh whose heights come from a terrain,
// while the main thread reloads the terrain's heightmap between frames. The
// jobs read only the terrain list the main thread resolved, so nothing races.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>
#include "Runtime/Core/JobScheduler.h"
#include "Runtime/Navigation/Core/NavMesh.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/Tests/NavigationTestSupport.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
constexpr float kFloorSize = 32.0f; // 4 x 4 tiles of 8

// A hill over the floor, its top at `peak` of the terrain's height scale
// (samples are 1/32766 of it).
std::vector<int16_t> HillSamples(int side, float peak)
{
    std::vector<int16_t> samples(size_t(side) * size_t(side));
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x)
        {
            const float u = float(x) / float(side - 1) - 0.5f, v = float(z) / float(side - 1) - 0.5f;
            const float h = peak * std::exp(-8.0f * (u * u + v * v));
            samples[size_t(z) * size_t(side) + size_t(x)] = int16_t(32766.0f * h);
        }
    return samples;
}

class NavigationThreadTest : public NavSceneTest
{
protected:
    void TearDown() override
    {
        NavSceneTest::TearDown();
        if (m_Terrain != nullptr)
            Object::DestroyImmediate(m_Terrain);
        DestroyJobScheduler();
        CreateJobScheduler();
    }
    TerrainData* m_Terrain = nullptr;
};
} // namespace

TEST_F(NavigationThreadTest, AgentsOverATerrainWithWorkersWhileItsHeightmapReloads)
{
    DestroyJobScheduler();
    CreateJobScheduler(3);

    m_Terrain = static_cast<TerrainData*>(Object::Produce(TerrainData::kClassID, 0, kMemTerrain, kCreateObjectDefault));
    ASSERT_NE(m_Terrain, nullptr);
    m_Terrain->Reset();
    const int levels = 2;
    const int side = Heightmap::GetResolutionForLevels(levels);
    m_Terrain->GetHeightmap().SetScale(Vector3f(kFloorSize / float(side - 1), 2.0f, kFloorSize / float(side - 1)));
    ASSERT_TRUE(m_Terrain->GetHeightmap().SetSamples(levels, HillSamples(side, 0.25f)));

    // The scene's mesh: the floor, its heights refined by the terrain.
    m_Mesh = static_cast<NavMesh*>(Object::Produce(NavMesh::kClassID, 0, kMemNavigation, kCreateObjectDefault));
    m_Mesh->GetMeshData() = NavGridTileSet(4, 4, 8.0f, 4);
    m_Mesh->GetHeightmaps().push_back({Vector3f(0, 0, 0), PPtr<Object>(m_Terrain)});
    m_Mesh->AwakeFromLoad(0);
    ASSERT_NE(m_Mesh->GetHeightMeshQuery(), nullptr);
    m_Settings = static_cast<NavMeshSettings*>(Object::Produce(NavMeshSettings::kClassID, 0, kMemNavigation, kCreateObjectDefault));
    m_Settings->SetNavMesh(m_Mesh);
    GetManagerTable().SetManager(kNavMeshSettingsSlot, m_Settings);
    m_Settings->AwakeFromLoad(0);
    ASSERT_NE(GetNavMeshManager(), nullptr);
    ASSERT_NE(GetNavMeshManager()->GetNavMeshQuery(), nullptr);

    // 100 agents on a 10 x 10 grid, each sent to the grid point mirrored
    // through the middle, so that they cross the hill and each other.
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 100; ++i)
    {
        const float x = 2.0f + 3.0f * float(i % 10), z = 2.0f + 3.0f * float(i / 10);
        NavMeshAgent& agent = MakeAgent(Vector3f(x, 0, z));
        ASSERT_TRUE(agent.InCrowd()) << i;
        EXPECT_TRUE(agent.SetDestination(Vector3f(kFloorSize - x, 0, kFloorSize - z))) << i;
        agents.push_back(&agent);
    }

    float highest = 0.0f;
    for (int frame = 0; frame < 300; ++frame)
    {
        if (frame % 50 == 49)
        {
            // The heightmap reloaded with another hill, between frames.
            ASSERT_TRUE(m_Terrain->GetHeightmap().SetSamples(levels, HillSamples(side, (frame / 50) % 2 == 0 ? 0.5f : 0.25f)));
            m_Terrain->GetHeightmap().AwakeFromLoad();
        }
        Step(1);
        for (NavMeshAgent* agent : agents)
            highest = std::max(highest, agent->GetGameObject().QueryTransform()->GetPosition().y);
    }
    // The agents climbed the hill: their heights came from the terrain.
    EXPECT_GT(highest, 0.2f);

    // Every agent ends on the floor, within the hill's heights, and moved.
    int moved = 0;
    for (int i = 0; i < 100; ++i)
    {
        const Vector3f p = agents[size_t(i)]->GetGameObject().QueryTransform()->GetPosition();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
        EXPECT_GE(p.x, 0.0f) << i;
        EXPECT_LE(p.x, kFloorSize) << i;
        EXPECT_GE(p.z, 0.0f) << i;
        EXPECT_LE(p.z, kFloorSize) << i;
        EXPECT_GE(p.y, -0.01f) << i;
        EXPECT_LE(p.y, 1.01f) << i;
        const float x = 2.0f + 3.0f * float(i % 10), z = 2.0f + 3.0f * float(i / 10);
        if (std::fabs(p.x - x) + std::fabs(p.z - z) > 1.0f)
            ++moved;
    }
    EXPECT_GT(moved, 50);
}
