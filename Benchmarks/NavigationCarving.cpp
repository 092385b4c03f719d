// Carving and the navigation frame step on a floor of 4 x 4 baked tiles of
// 16 x 16 m, each of 8 x 8 quads:
// - one tile reloaded from the asset's bytes and carved under 4 obstacle
//   boxes, beside reloading the same tile uncarved;
// - the whole navigation step (carving, links, the crowd update and the
//   write-back to the transforms) for 200 agents, beside the crowd update
//   alone over the same agents.
#include <benchmark/benchmark.h>
#include "BenchmarkPair.h"
#include <string>
#include <vector>
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Navigation/Core/Crowd.h"
#include "Runtime/Navigation/Core/NavMesh.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshCarving.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/NavigationModule.h"
#include "Runtime/Navigation/TileBuilder/NavTileBuilder.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Terrain/TerrainModule.h"

namespace
{
// The floor spans 4 x 16 = 64 m on x and z, and each quad is 16 / 8 = 2 m wide. The carve scene's
// tile (1, 1) and its box centres are literals chosen for these sizes, so a change here means
// working them out again.
constexpr int kTiles = 4;
constexpr float kTileSize = 16.0f;
constexpr int kCells = 8;
constexpr int kAgents = 200;
// Frames after which the agents are sent back the other way, so that every
// measured frame has them walking.
constexpr int kFramesPerLeg = 120;

std::vector<uint8_t> FloorBytes()
{
    NavTileBytes set;
    NavBuildGridTileSet(kTiles, kTiles, kTileSize, kCells, 0.0f, set);
    return std::vector<uint8_t>(set.begin(), set.end());
}

// ---- Carving one tile

struct CarveScene
{
    // Kept for the scene's whole life, since every reload reads the uncarved tile from these bytes
    // again.
    std::vector<uint8_t> bytes = FloorBytes();
    dtNavMesh mesh;
    // Stays -1 when no loaded tile has the grid position (1, 1).
    int tileIndex = -1;
    std::vector<NavMeshCarveRecord> records;
    std::vector<const NavMeshCarveRecord*> order;

    CarveScene()
    {
        mesh.initFromTileSet(bytes.data(), int(bytes.size()));
        // The tile at (1, 1): 16 .. 32 on x and z.
        for (int i = 0; i < mesh.getMaxTiles(); ++i)
            if (const dtMeshTile* tile = mesh.getTile(i); tile->header != nullptr && tile->header->x == 1 && tile->header->y == 1)
                tileIndex = i;
        // Four boxes of 2 x 2 x 2 m inside it, one across its border.
        const Vector3f centres[] = {{19, 0, 19}, {27, 0, 20}, {21, 0, 28}, {31.5f, 0, 26}};
        // Sized once, before any pointer into it is taken: growing the vector later would leave
        // the entries of order dangling.
        records.resize(4);
        for (int i = 0; i < 4; ++i)
        {
            records[size_t(i)].matrix.SetTranslate(centres[i]);
            records[size_t(i)].extents = Vector3f(1, 1, 1);
            // The extents are half sizes, so the bounds reach 1 m each way: the first box covers
            // 18 .. 20 on x and z. The fourth covers 30.5 .. 32.5 on x and so crosses the tile's
            // border at 32.
            records[size_t(i)].bounds = MinMaxAABB(centres[i] - Vector3f(1, 1, 1), centres[i] + Vector3f(1, 1, 1));
        }
        for (const NavMeshCarveRecord& record : records)
            order.push_back(&record);
    }
};

// Built on first use and shared by both carving benchmarks, so either may find the tile as the
// other left it. Each iteration therefore starts with a reload.
CarveScene& GetCarveScene()
{
    static CarveScene* scene = new CarveScene();
    return *scene;
}

void BM_CarveTileUnder4Obstacles(benchmark::State& state)
{
    NameBaseline(state, "BM_ReloadTileUncarved");
    CarveScene& scene = GetCarveScene();
    for (auto _ : state)
    {
        // The reload comes first because the mesh still holds the carved tile of the previous
        // iteration. A failed reload skips the carving, and the time above the baseline's is the
        // cost of the carving.
        bool carved = NavMeshReloadTile(scene.mesh, scene.bytes, scene.tileIndex) &&
            NavMeshCarveTile(scene.mesh, scene.tileIndex, scene.order);
        benchmark::DoNotOptimize(carved);
        if (!carved)
        {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError("the tile was not carved");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CarveTileUnder4Obstacles);

void BM_ReloadTileUncarved(benchmark::State& state)
{
    CarveScene& scene = GetCarveScene();
    for (auto _ : state)
    {
        bool reloaded = NavMeshReloadTile(scene.mesh, scene.bytes, scene.tileIndex);
        benchmark::DoNotOptimize(reloaded);
        if (!reloaded)
        {
            state.SkipWithError("the tile was not reloaded");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReloadTileUncarved);

// ---- The navigation step

struct StepScene
{
    NavMesh* mesh = nullptr;
    NavMeshSettings* settings = nullptr;
    std::vector<NavMeshAgent*> agents;
    // homes and goals run parallel to agents: index i is the same walker in all three.
    std::vector<Vector3f> homes;
    std::vector<Vector3f> goals;
    // Counts on across both step benchmarks and their repeated runs; it is never reset.
    int frame = 0;
    bool outward = true;

    StepScene()
    {
        mesh = static_cast<NavMesh*>(Object::Produce(NavMesh::kClassID, 0, kMemNavigation, kCreateObjectDefault));
        // The mesh has its bytes before it awakes, and the settings have the mesh and their
        // manager slot before they awake. The agents are added only after both.
        mesh->GetMeshData() = FloorBytes();
        mesh->AwakeFromLoad(0);
        settings = static_cast<NavMeshSettings*>(Object::Produce(NavMeshSettings::kClassID, 0, kMemNavigation, kCreateObjectDefault));
        settings->SetNavMesh(mesh);
        GetManagerTable().SetManager(kNavMeshSettingsSlot, settings);
        settings->AwakeFromLoad(0);
        // Agents in rows along the low x edge walking to the high x edge,
        // crossing each other's lanes on the way.
        const float extent = float(kTiles) * kTileSize;
        for (int i = 0; i < kAgents; ++i)
        {
            // Four rows of 50: z runs from 1 to 63 and x is 1, 3, 5 or 7. Agent 75 is in row 1 at
            // place 25, so x = 3 and z = 1 + 25 * 62 / 49, about 32.6.
            const float z = 1.0f + float(i % 50) * (extent - 2.0f) / 49.0f;
            const float x = 1.0f + float(i / 50) * 2.0f;
            GameObject& go = CreateGameObject("Walker", "Transform", nullptr);
            go.QueryTransform()->SetPosition(Vector3f(x, 0, z));
            std::string error;
            // A null result is stored too, which keeps the indices aligned; Ready() reports it
            // later.
            agents.push_back(static_cast<NavMeshAgent*>(AddComponentFromName(go, "NavMeshAgent", &error)));
            homes.push_back(Vector3f(x, 0, z));
            // The start mirrored through the floor's centre on both axes: (3, 32.6) walks to (61,
            // 31.4).
            goals.push_back(Vector3f(extent - x, 0, extent - z));
        }
        SendAgents();
    }

    // Both step benchmarks check this before they dereference the manager or the crowd.
    bool Ready() const
    {
        if (GetNavMeshManager() == nullptr || GetNavMeshManager()->GetCrowd() == nullptr)
            return false;
        for (NavMeshAgent* agent : agents)
            if (agent == nullptr || !agent->InCrowd())
                return false;
        return true;
    }

    // Flips the direction after use, so the constructor's call sends the agents to their goals and
    // the next one sends them home. Nulls are skipped because that first call runs before Ready()
    // can be asked.
    void SendAgents()
    {
        for (size_t i = 0; i < agents.size(); ++i)
            if (agents[i] != nullptr)
                agents[i]->SetDestination(outward ? goals[i] : homes[i]);
        outward = !outward;
    }

    // Between legs, outside the measured time.
    void NextFrame(benchmark::State& state)
    {
        // True on frames 120, 240 and so on, which is every 4 simulated seconds at 1/30 s a step.
        if (++frame % kFramesPerLeg != 0)
            return;
        state.PauseTiming();
        SendAgents();
        state.ResumeTiming();
    }
};

// One scene serves both step benchmarks, so the second starts with the agents wherever the first
// left them.
StepScene& GetStepScene()
{
    static StepScene* scene = new StepScene();
    return *scene;
}

void BM_NavigationStep200Agents(benchmark::State& state)
{
    NameBaseline(state, "BM_CrowdUpdate200Agents");
    StepScene& scene = GetStepScene();
    if (!scene.Ready())
    {
        state.SkipWithError("the agents did not join the crowd");
        return;
    }
    NavMeshManager& manager = *GetNavMeshManager();
    for (auto _ : state)
    {
        // A fixed time step, the same as in the baseline, so both advance the simulation equally
        // per iteration however long it takes to run.
        manager.Step(1.0f / 30.0f);
        scene.NextFrame(state);
    }
    // Items are agent updates, 200 per iteration, so the rates of the pair compare per agent.
    state.SetItemsProcessed(state.iterations() * kAgents);
}
// Wall-clock time sets the iteration count and the rate, so time spent waiting on other threads
// would count too.
BENCHMARK(BM_NavigationStep200Agents)->UseRealTime();

void BM_CrowdUpdate200Agents(benchmark::State& state)
{
    StepScene& scene = GetStepScene();
    if (!scene.Ready())
    {
        state.SkipWithError("the agents did not join the crowd");
        return;
    }
    Crowd& crowd = *GetNavMeshManager()->GetCrowd();
    for (auto _ : state)
    {
        // Goes straight to the crowd that the manager's step also drives, leaving out the
        // manager's own work around it.
        crowd.Update(1.0f / 30.0f, nullptr);
        scene.NextFrame(state);
    }
    state.SetItemsProcessed(state.iterations() * kAgents);
}
BENCHMARK(BM_CrowdUpdate200Agents)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    // The modules and classes are in place before the engine initializes. The scenes create
    // objects only when a benchmark first asks for them, so all of this must be done before the
    // benchmarks run.
    InitializePlayerRuntime();
    InstallPhysicsModule();
    InstallTerrainModule();
    InstallNavigationModule();
    InstallPlayerEngineServices();
    RegisterPlayerClasses();
    InitializeEngineWithoutGraphics();
    if (!GetMessageDispatcher().IsInitialized())
        GetMessageDispatcher().Initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
