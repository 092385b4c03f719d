#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/Core/Crowd.h"
#include "Runtime/Navigation/Core/NavMesh.h"
#include "Runtime/Navigation/Core/NavMeshQuery.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/TimeManager.h"

#include <new>

namespace
{
NavMeshManager* g_NavMeshManager = nullptr;

void NavigationHook()
{
    if (g_NavMeshManager != nullptr)
        g_NavMeshManager->Update();
}

struct AvoidanceSampling
{
    uint8_t divisions;
    uint8_t rings;
    uint8_t depth;
};
// Sets 1 to 4; set 0 keeps the crowd's defaults.
constexpr AvoidanceSampling kAvoidanceSampling[] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
} // namespace

NavMeshManager* GetNavMeshManager()
{
    return g_NavMeshManager;
}

void CreateNavMeshManager()
{
    if (g_NavMeshManager != nullptr)
        return;
    g_NavMeshManager = new (std::nothrow) NavMeshManager();
    if (g_NavMeshManager != nullptr)
        GetPlayerLoopHooks()->entries[kHookNavigation] = &NavigationHook;
}

void DestroyNavMeshManager()
{
    PlayerLoopHooks* hooks = GetPlayerLoopHooks();
    if (hooks->entries[kHookNavigation] == &NavigationHook)
        hooks->entries[kHookNavigation] = nullptr;
    delete g_NavMeshManager;
    g_NavMeshManager = nullptr;
}

NavMeshManager::NavMeshManager() : m_Profiler(new (std::nothrow) CrowdProfiler())
{
}

NavMeshManager::~NavMeshManager()
{
    UnloadNavMesh();
    delete m_Profiler;
    m_Profiler = nullptr;
}

void NavMeshManager::RegisterAgent(NavMeshAgent& agent)
{
    m_Agents.Add(agent);
}

void NavMeshManager::UnregisterAgent(NavMeshAgent& agent)
{
    m_Agents.Remove(agent);
}

NavAvoidanceParams NavMeshManager::AvoidanceParamsForSet(const NavAvoidanceParams& base, int index)
{
    NavAvoidanceParams params = base;
    if (index >= 1 && index < kAvoidanceSetCount)
    {
        const AvoidanceSampling& sampling = kAvoidanceSampling[index - 1];
        params.adaptiveDivs = sampling.divisions;
        params.adaptiveRings = sampling.rings;
        params.adaptiveDepth = sampling.depth;
    }
    return params;
}

void NavMeshManager::LoadNavMesh(const dtNavMesh* navMesh, HeightMeshQuery* heightQuery)
{
    if (navMesh == nullptr || navMesh->getTileCount() == 0 || navMesh->getTile(0) == nullptr || navMesh->getTile(0)->header == nullptr)
    {
        UnloadNavMesh();
        return;
    }
    if (m_Crowd == nullptr)
    {
        m_Crowd = new (std::nothrow) Crowd();
        if (m_Crowd == nullptr || !m_Crowd->Init(kInitialAgentSlots, kPathIterationsPerFrame))
        {
            UnloadNavMesh();
            return;
        }
    }
    const float radius = navMesh->getTile(0)->header->walkableRadius;
    if (!m_Crowd->SetNavMesh(navMesh, 10.0f * radius))
    {
        UnloadNavMesh();
        return;
    }
    m_HeightQuery = heightQuery;
    m_Crowd->SetHeightQuery(heightQuery);

    const NavAvoidanceParams* base = m_Crowd->GetObstacleAvoidanceParams(0);
    if (base != nullptr)
    {
        const NavAvoidanceParams set0 = *base;
        for (int i = 1; i < kAvoidanceSetCount; ++i)
            m_Crowd->SetObstacleAvoidanceParams(i, AvoidanceParamsForSet(set0, i));
    }

    // Everything registered while unloaded joins the new mesh. An agent may
    // leave the registry while it is told (a failed re-placement does not,
    // but a script reacting to a warning might), so walk by index.
    for (int i = 0; i < m_Agents.size(); ++i)
        m_Agents[i].OnNavMeshChanged();
}

void NavMeshManager::UnloadNavMesh()
{
    for (NavMeshAgent* agent : m_Agents)
        agent->RemoveFromCrowd();
    m_HeightQuery = nullptr;
    if (m_Crowd != nullptr)
    {
        delete m_Crowd;
        m_Crowd = nullptr;
    }
}

void NavMeshManager::UnloadIfCurrent(const dtNavMesh* navMesh)
{
    if (navMesh != nullptr && GetNavMesh() == navMesh)
        UnloadNavMesh();
}

const dtNavMeshQuery* NavMeshManager::GetNavMeshQuery() const
{
    if (m_Crowd == nullptr)
        return nullptr;
    const dtNavMeshQuery* query = m_Crowd->GetNavMeshQuery();
    return query != nullptr && query->getAttachedNavMesh() != nullptr ? query : nullptr;
}

const dtNavMesh* NavMeshManager::GetNavMesh() const
{
    const dtNavMeshQuery* query = GetNavMeshQuery();
    return query != nullptr ? query->getAttachedNavMesh() : nullptr;
}

void NavMeshManager::Update()
{
    const TimeManager* time = GetTimeManagerPtr();
    Step(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void NavMeshManager::Step(float deltaTime)
{
    if (m_Crowd == nullptr || GetNavMeshQuery() == nullptr)
        return;
    if (deltaTime == 0.0f)
        return;
    // The crowd's jobs read the height query's terrains; they are looked up
    // here, on the main thread, never from a job.
    if (m_HeightQuery != nullptr)
        m_HeightQuery->ResolveTerrains();
    m_Crowd->Update(deltaTime, m_Profiler);

    // Stopping and re-planning for every agent first, then the write-back:
    // a re-plan never sees a transform already moved this frame.
    for (int i = 0; i < m_Agents.size(); ++i)
        m_Agents[i].UpdateState();
    for (int i = 0; i < m_Agents.size(); ++i)
        m_Agents[i].UpdateTransform(deltaTime);
}
