/*
 * Runs navigation for a frame: it owns the crowd and the carving state, and keeps registries of
 * agents, obstacles and off-mesh links. Loading a mesh creates or reuses the crowd, then tells the
 * registered members to join; unloading detaches them before the crowd is deleted. A player loop
 * hook drives the step, which carves first, then repairs links and crossing agents, and only then
 * simulates and writes agents back. Members can register with no mesh loaded, since registration
 * touches only the lists.
 */
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Navigation/Core/Crowd.h"
#include "Runtime/Navigation/Core/NavMesh.h"
#include "Runtime/Navigation/Core/NavMeshQuery.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshCarving.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/TimeManager.h"

#include <new>

namespace
{
NavMeshManager* g_NavMeshManager = nullptr;

void NavigationHook()
{
    // The hook is a plain function without context, so it reaches the manager through the global
    // and does nothing when there is none.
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
    // A second call keeps the existing manager and its registries. The hook is installed only once
    // allocation has succeeded.
    if (g_NavMeshManager != nullptr)
        return;
    g_NavMeshManager = TEVLO_NEW(NavMeshManager, kMemNavigation)();
    if (g_NavMeshManager != nullptr)
        GetPlayerLoopHooks()->entries[kHookNavigation] = &NavigationHook;
}

void DestroyNavMeshManager()
{
    PlayerLoopHooks* hooks = GetPlayerLoopHooks();
    // The entry is cleared only if it still holds this hook, so a function installed by someone
    // else stays in place.
    if (hooks->entries[kHookNavigation] == &NavigationHook)
        hooks->entries[kHookNavigation] = nullptr;
    TEVLO_DELETE(g_NavMeshManager, kMemNavigation);
    g_NavMeshManager = nullptr;
}

NavMeshManager::NavMeshManager() : m_Profiler(TEVLO_NEW(CrowdProfiler, kMemNavigation)())
{
}

NavMeshManager::~NavMeshManager()
{
    // Unloading comes first because it walks the registries and detaches members from a crowd that
    // must still exist.
    UnloadNavMesh();
    TEVLO_DELETE(m_Profiler, kMemNavigation);
    m_Profiler = nullptr;
    TEVLO_DELETE(m_Carving, kMemNavigation);
    m_Carving = nullptr;
    // Members that outlive the manager find no registry to leave.
    for (NavMeshAgent* agent : m_Agents)
        agent->ManagerIndex() = -1;
    // Carve handles refer to records in the carving object deleted above, so they are reset
    // together with the registry index.
    for (NavMeshObstacle* obstacle : m_Obstacles)
    {
        obstacle->ManagerIndex() = -1;
        obstacle->CarveHandle() = -1;
    }
    for (OffMeshLink* link : m_OffMeshLinks)
        link->ManagerIndex() = -1;
}

void NavMeshManager::RegisterAgent(NavMeshAgent& agent)
{
    m_Agents.Add(agent);
}

void NavMeshManager::UnregisterAgent(NavMeshAgent& agent)
{
    m_Agents.Remove(agent);
}

void NavMeshManager::RegisterObstacle(NavMeshObstacle& obstacle)
{
    m_Obstacles.Add(obstacle);
}

void NavMeshManager::UnregisterObstacle(NavMeshObstacle& obstacle)
{
    m_Obstacles.Remove(obstacle);
}

void NavMeshManager::RegisterOffMeshLink(OffMeshLink& link)
{
    m_OffMeshLinks.Add(link);
}

void NavMeshManager::UnregisterOffMeshLink(OffMeshLink& link)
{
    m_OffMeshLinks.Remove(link);
}

NavAvoidanceParams NavMeshManager::AvoidanceParamsForSet(const NavAvoidanceParams& base, int index)
{
    NavAvoidanceParams params = base;
    // Index 0 or an out-of-range index returns the base unchanged. Index 3 reads row 2 and gives 7
    // divisions, 2 rings and depth 3. The table has four rows, so kAvoidanceSetCount must not
    // exceed 5 without more rows.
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
    // The carving object outlives mesh changes, so its records are kept and only the areas waiting
    // to be restored are dropped. This happens even when the load below ends in an unload.
    if (m_Carving == nullptr)
        m_Carving = TEVLO_NEW(NavMeshCarving, kMemNavigation)();
    else
        m_Carving->ForgetDirtyBounds();
    // Tile slot 0 must be filled because its header supplies the walkable radius used below. A
    // mesh without it is treated as no mesh, and whatever was loaded before is unloaded.
    if (navMesh == nullptr || navMesh->getTileCount() == 0 || navMesh->getTile(0) == nullptr || navMesh->getTile(0)->header == nullptr)
    {
        UnloadNavMesh();
        return;
    }
    // An existing crowd is reused when one mesh replaces another; it is set up only once.
    if (m_Crowd == nullptr)
    {
        m_Crowd = TEVLO_NEW(Crowd, kMemNavigation)();
        if (m_Crowd == nullptr || !m_Crowd->Init(kInitialAgentSlots, kPathIterationsPerFrame))
        {
            UnloadNavMesh();
            return;
        }
    }
    // The first tile's radius stands for the whole mesh: a radius of 0.5 passes 5.0 to the crowd.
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
        // Copied by value because the pointer comes from the crowd, whose parameter sets the loop
        // then writes. Sets 1 to 4 differ from set 0 only in their sampling numbers.
        const NavAvoidanceParams set0 = *base;
        for (int i = 1; i < kAvoidanceSetCount; ++i)
            m_Crowd->SetObstacleAvoidanceParams(i, AvoidanceParamsForSet(set0, i));
    }

    // Everything registered while unloaded joins the new mesh. An agent may
    // leave the registry while it is told (a failed re-placement does not,
    // but a script reacting to a warning might), so walk by index.
    for (int i = 0; i < m_Agents.size(); ++i)
        m_Agents[i].OnNavMeshChanged();
    for (int i = 0; i < m_Obstacles.size(); ++i)
    {
        NavMeshObstacle& obstacle = m_Obstacles[i];
        // Carving obstacles stay out of the crowd, as they act by cutting the mesh. The refresh
        // below applies to both kinds.
        if (!obstacle.InCrowd() && !obstacle.m_Carve)
            obstacle.AddToCrowd();
        obstacle.ForceRefresh();
    }
    for (int i = 0; i < m_OffMeshLinks.size(); ++i)
        m_OffMeshLinks[i].ForgetConnectionAndMarkDirty();
}

void NavMeshManager::UnloadNavMesh()
{
    // Members let go of their crowd entries and connections while the crowd still exists. They
    // stay registered, which lets a later load pick them up again. The carving object is kept too.
    for (NavMeshAgent* agent : m_Agents)
        agent->RemoveFromCrowd();
    for (NavMeshObstacle* obstacle : m_Obstacles)
        obstacle->RemoveFromCrowd();
    for (OffMeshLink* link : m_OffMeshLinks)
        link->ForgetConnection();
    m_HeightQuery = nullptr;
    if (m_Crowd != nullptr)
    {
        TEVLO_DELETE(m_Crowd, kMemNavigation);
        m_Crowd = nullptr;
    }
}

void NavMeshManager::UnloadIfCurrent(const dtNavMesh* navMesh)
{
    // A mesh that is not the one in use is ignored, so letting go of an unrelated mesh leaves the
    // running crowd alone.
    if (navMesh != nullptr && GetNavMesh() == navMesh)
        UnloadNavMesh();
}

const dtNavMeshQuery* NavMeshManager::GetNavMeshQuery() const
{
    if (m_Crowd == nullptr)
        return nullptr;
    const dtNavMeshQuery* query = m_Crowd->GetNavMeshQuery();
    // A query with no mesh attached is reported as null, so callers need only one check before
    // using its mesh.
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
    // Without a time manager the step gets zero time, which still carves and updates links but
    // moves no agent.
    Step(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void NavMeshManager::RecreateLinksAndReplaceAgents()
{
    // Connections are cleared through the settings' mesh, since the crowd hands out only a const
    // one. This goes before the links are marked dirty, so that they build new connections on a
    // mesh without the old ones.
    if (NavMeshSettings* settings = GetNavMeshSettingsIfExists())
        if (dtNavMesh* mesh = settings->GetNavMesh())
            mesh->clearRunTimeConnections();
    for (int i = 0; i < m_OffMeshLinks.size(); ++i)
        m_OffMeshLinks[i].ForgetConnectionAndMarkDirty();
    // Agents are told last, after the links have dropped their old connections.
    for (int i = 0; i < m_Agents.size(); ++i)
        m_Agents[i].OnNavMeshChanged();
}

void NavMeshManager::Step(float deltaTime)
{
    // Past this point both the crowd and its attached mesh exist, so the code below uses them
    // unchecked.
    if (m_Crowd == nullptr || GetNavMeshQuery() == nullptr)
        return;
    const dtNavMesh* mesh = GetNavMesh();

    // Agents on off-mesh connections: the connection they cross, by a key
    // that survives the tile's rebuild.
    struct OffMeshRecord
    {
        int agent;
        int tile;
        // An index of -1 means the connection is found through its owner; otherwise owner is 0 and
        // the tile and index identify it.
        int index;
        unsigned int owner;
    };
    // Gathered before carving, while the old references can still be decoded against the tiles
    // they belong to.
    std::vector<OffMeshRecord> crossing;
    for (int i = 0; i < m_Agents.size(); ++i)
    {
        const NavMeshAgent& agent = m_Agents[i];
        const CrowdAgentAnimation* animation = agent.InCrowd() ? m_Crowd->GetAgentAnimation(agent.GetCrowdHandle()) : nullptr;
        if (animation == nullptr || animation->conRef == 0)
            continue;
        const unsigned int ref = animation->conRef;
        const unsigned int tile = mesh->decodePolyIdTile(ref);
        const int index = mesh->getOffMeshConnectionIndex(ref);
        // A connection with an index in its tile is recorded by tile and index. For example, tile
        // 4 and index 2 are encoded into a fresh reference after carving. One without an index is
        // recorded by its owner's id.
        if (index >= 0)
            crossing.push_back({i, int(tile), index, 0});
        else
        {
            unsigned int owner = 0;
            if (NavStatusSucceeded(mesh->getOffMeshConnectionUserId(ref, &owner)) && owner != 0)
                crossing.push_back({i, int(tile), -1, owner});
        }
    }

    // Links and agents are redone only if a tile was reloaded or carved, so a frame without
    // carving changes skips that cost.
    if (m_Carving != nullptr && m_Carving->Update())
        RecreateLinksAndReplaceAgents();

    // Runs after carving and before the crossing agents are repaired, because the repair asks each
    // link for its current connection.
    for (int i = 0; i < m_OffMeshLinks.size(); ++i)
        m_OffMeshLinks[i].UpdatePositions();

    for (const OffMeshRecord& record : crossing)
    {
        // Telling agents about the mesh change may have shrunk the registry or taken an agent out
        // of the crowd, so both are checked again.
        if (record.agent >= m_Agents.size() || !m_Agents[record.agent].InCrowd())
            continue;
        unsigned int ref = 0;
        if (record.owner != 0)
        {
            // The link that made the connection hands out its new one; a
            // link that is gone leaves the agent's reference as it is.
            Object* owner = Object::FindObjectByInstanceID(int(record.owner));
            // The id may by now belong to no object or to one of another class, so the class is
            // checked before the cast.
            if (owner != nullptr && owner->IsDerivedFromClassID(OffMeshLink::kClassID))
                ref = static_cast<OffMeshLink*>(owner)->GetConnection();
        }
        else if (record.index >= 0)
            ref = mesh->encodeOffMeshConnectionRef(record.tile, record.index);
        // Zero means no new reference was found, and the agent keeps the one it had.
        if (ref != 0)
            m_Crowd->SetAgentOffMeshConnection(m_Agents[record.agent].GetCrowdHandle(), ref);
    }

    // With no time passing, carving, links and references have been brought up to date, but
    // nothing is simulated or moved.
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
    // A separate loop, so each agent's state is settled before the first transform is written.
    for (int i = 0; i < m_Agents.size(); ++i)
        m_Agents[i].UpdateTransform(deltaTime);
}
