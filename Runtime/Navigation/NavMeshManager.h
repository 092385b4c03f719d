#pragma once
#include "Runtime/Navigation/Core/NavContext.h"
#include "Runtime/Navigation/Core/NavObstacleAvoidance.h"
#include "Runtime/Navigation/NavMeshRegistry.h"

class Crowd;
class dtHeightQuery;
class dtNavMesh;
class dtNavMeshQuery;
class HeightMeshQuery;
class NavMeshAgent;
class NavMeshCarving;
class NavMeshObstacle;
class OffMeshLink;

// The context every crowd update gets; it records nothing.
class CrowdProfiler : public dtContext
{
public:
    CrowdProfiler() { enabled = true; }
    void startTimer(int) override {}
    void stopTimer(int) override {}
};

// The process's one navigation manager: the crowd simulating the scene's
// navigation mesh, and the frame's navigation step.
class NavMeshManager
{
public:
    // Crowd size at creation and path-search iterations per frame.
    static constexpr int kInitialAgentSlots = 4;
    static constexpr int kPathIterationsPerFrame = 100;
    static constexpr int kAvoidanceSetCount = 5;

    NavMeshManager();
    virtual ~NavMeshManager();
    NavMeshManager(const NavMeshManager&) = delete;
    NavMeshManager& operator=(const NavMeshManager&) = delete;

    // Makes `navMesh` the simulated mesh, with heights from `heightQuery`
    // (which may be null). A null mesh, a mesh without tiles or a failed
    // attachment leaves the manager unloaded.
    void LoadNavMesh(const dtNavMesh* navMesh, HeightMeshQuery* heightQuery);
    void UnloadNavMesh();
    // Unloads only when `navMesh` is the mesh the crowd simulates.
    void UnloadIfCurrent(const dtNavMesh* navMesh);

    // The crowd's query, or null without a crowd or a mesh.
    const dtNavMeshQuery* GetNavMeshQuery() const;
    const dtNavMesh* GetNavMesh() const;
    Crowd* GetCrowd() const { return m_Crowd; }

    // The frame's navigation step, with the frame's delta time.
    virtual void Update();
    // The same step with a given delta time (tests drive it directly).
    void Step(float deltaTime);

    // The registries of active members; each member keeps its index.
    void RegisterAgent(NavMeshAgent& agent);
    void UnregisterAgent(NavMeshAgent& agent);
    void RegisterObstacle(NavMeshObstacle& obstacle);
    void UnregisterObstacle(NavMeshObstacle& obstacle);
    void RegisterOffMeshLink(OffMeshLink& link);
    void UnregisterOffMeshLink(OffMeshLink& link);
    const NavMeshRegistry<NavMeshAgent>& GetAgents() const { return m_Agents; }
    const NavMeshRegistry<NavMeshObstacle>& GetObstacles() const { return m_Obstacles; }
    const NavMeshRegistry<OffMeshLink>& GetOffMeshLinks() const { return m_OffMeshLinks; }
    // The carving state, from the first mesh load on.
    NavMeshCarving* GetCarving() const { return m_Carving; }

    // The avoidance parameters set `index` (0 to 4) of the sampling table.
    static NavAvoidanceParams AvoidanceParamsForSet(const NavAvoidanceParams& base, int index);

private:
    // Off-mesh links and agents after the mesh changed under them.
    void RecreateLinksAndReplaceAgents();

    NavMeshRegistry<NavMeshAgent> m_Agents;
    NavMeshRegistry<NavMeshObstacle> m_Obstacles;
    NavMeshRegistry<OffMeshLink> m_OffMeshLinks;
    NavMeshCarving* m_Carving = nullptr;
    Crowd* m_Crowd = nullptr;
    HeightMeshQuery* m_HeightQuery = nullptr;
    CrowdProfiler* m_Profiler = nullptr;
};

// The manager, from the navigation settings class's initialisation to its
// cleanup; null outside.
NavMeshManager* GetNavMeshManager();
void CreateNavMeshManager();
void DestroyNavMeshManager();
