/*
 * Owns the agents and obstacles of a navigation crowd in growable slot arrays, and turns move
 * requests into agent corridors through a path queue. Init purges everything, so SetNavMesh has to
 * follow it before agents can be added. RequestMoveTarget and AdjustMoveTarget only record a
 * request; UpdateMoveRequests later queues the search, advances the queue and splices the result
 * into the corridor. Handles are slot indices, so they survive growth, while pointers into the
 * arrays do not.
 */
#include "Runtime/Navigation/Core/Crowd.h"
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include "Runtime/Navigation/Core/NavGeometry.h"
#include "Runtime/Navigation/Core/NavMemory.h"

namespace
{
constexpr int kNavQueryNodes = 512;
constexpr int kPathQueueMaxPath = 256;
constexpr int kPathQueueNodes = 4096;
constexpr int kCorridorMaxPath = 256;
constexpr int kMoveRequestVisited = 16;
constexpr int kReplaceRaycastPolys = 32;

// Allocates room for at least one item, so null means the allocation failed and never that n was
// 0. With n of 0 nothing is constructed, and DeleteArray must be given the same n to run the
// matching destructors.
template<class T>
T* NewArray(int n)
{
    void* memory = NavAlloc(sizeof(T) * size_t(n > 0 ? n : 1));
    if (memory == nullptr)
        return nullptr;
    T* items = static_cast<T*>(memory);
    for (int i = 0; i < n; ++i)
        new (&items[i]) T();
    return items;
}

template<class T>
void DeleteArray(T* items, int n)
{
    if (items == nullptr)
        return;
    for (int i = 0; i < n; ++i)
        items[i].~T();
    NavFree(items);
}

// Only the include mask is set; the area costs stay as the dtQueryFilter constructor leaves them.
dtQueryFilter DefaultFilter(uint32_t includeFlags)
{
    dtQueryFilter filter;
    filter.includeFlags = includeFlags;
    return filter;
}

// A parameter that is not a number takes its default.
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
} // namespace

// The remaining distance along the corners; shared with the update.
float CrowdRemainingDistance(const CrowdAgent& agent)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The sum is exact only if the last known corner is the end of the path; otherwise the rest is
    // unknown and infinity is returned. For an agent at x = 0 with corners at x = 3 and x = 7, the
    // result is 3 + 4 = 7.
    if (agent.cornerCount > 0)
    {
        if ((agent.cornerFlags[agent.cornerCount - 1] & dtNavMeshQuery::kStraightPathEnd) == 0)
            return inf;
        float d = NavDist(agent.npos, &agent.cornerVerts[0]);
        for (int i = 1; i < agent.cornerCount; ++i)
            d += NavDist(&agent.cornerVerts[(i - 1) * 3], &agent.cornerVerts[i * 3]);
        return d;
    }
    // With no corners but a single polygon, the target lies in the agent's own polygon. Polygons
    // are convex, so the straight line is the path.
    if (agent.corridor.getPathCount() == 1)
        return NavDist(agent.npos, agent.corridor.getTarget());
    return inf;
}

Crowd::Crowd()
{
    // Each job gets its own index and a pointer to the one shared jobState. The pointer leads into
    // this object, so it holds only while the Crowd stays where it was constructed.
    for (int k = 0; k < kMaxJobs; ++k)
        jobArgs[k] = {&jobState, k};
}

Crowd::~Crowd() { Purge(); }

// Used by the destructor and at the start of Init. The avoidance parameters and the heightQuery
// pointer are left alone, so a height query set earlier is applied again by the next SetNavMesh.
void Crowd::Purge()
{
    // The snapshots go first, because ReleaseAgentArrays frees only the array that holds them.
    // maxAgents must keep its old value until both are done, as it gives the number of items to
    // release and destroy.
    for (int i = 0; i < maxAgents; ++i)
        NavReleaseSnapshot(snapshots[i]);
    ReleaseAgentArrays();
    maxAgents = 0;
    freeAgentHead = 0;
    moveRequestCount = 0;
    activeAgentCount = 0;

    NavFree(obstacleInUse);
    NavFree(obstacles);
    NavFree(activeObstacles);
    obstacleInUse = nullptr;
    obstacles = nullptr;
    activeObstacles = nullptr;
    maxObstacles = 0;
    obstacleCount = 0;
    activeObstacleCount = 0;

    destroyObstacleAvoidanceQuery(avoidanceQuery);
    avoidanceQuery = nullptr;
    if (grid != nullptr)
    {
        // The grid was built by placement new in NavAlloc memory, so its destructor is called by
        // hand before the block is freed.
        grid->~NavProximityGrid();
        NavFree(grid);
        grid = nullptr;
    }
    NavFree(pathResult);
    pathResult = nullptr;
    NavFree(occupiedConnections.items);
    occupiedConnections = OccupiedSet();
    destroyNavMeshQuery(navquery);
    navquery = nullptr;
    for (dtNavMeshQuery*& query : jobState.queries)
    {
        destroyNavMeshQuery(query);
        query = nullptr;
    }
    pathQueue.init(0, 0, nullptr);
    navMesh = nullptr;
}

// Does not release the snapshots themselves: GrowAgents calls this after copying the holders to
// the new array, which then owns them. Releasing them here would leave the new array with dead
// holders.
void Crowd::ReleaseAgentArrays()
{
    DeleteArray(agents, maxAgents);
    DeleteArray(agentAnimations, maxAgents);
    DeleteArray(filters, maxAgents);
    DeleteArray(moveRequests, maxAgents);
    NavFree(snapshots);
    NavFree(activeAgents);
    NavFree(agentSnapshot);
    agents = nullptr;
    agentAnimations = nullptr;
    filters = nullptr;
    moveRequests = nullptr;
    snapshots = nullptr;
    activeAgents = nullptr;
    agentSnapshot = nullptr;
}

// On false the crowd may be partly set up; the next Init or the destructor purges what was
// allocated. A negative agentCount counts as 0, and the arrays then grow on the first add.
bool Crowd::Init(int agentCount, int pathIterations)
{
    Purge();
    maxPathIterations = pathIterations;
    avoidanceQuery = createObstacleAvoidanceQuery();
    if (avoidanceQuery == nullptr)
        return false;
    for (NavAvoidanceParams& params : avoidanceParams)
        params = NavAvoidanceParams();
    pathResult = static_cast<unsigned int*>(NavAlloc(sizeof(unsigned int) * kMaxPathResult));
    if (pathResult == nullptr)
        return false;
    const int n = agentCount > 0 ? agentCount : 0;
    return GrowAgents(n) && GrowObstacles(n);
}

// Sizes the grid at four items for each agent and obstacle slot, so 100 agents and 50 obstacles
// give 600. The sum is done in 64 bits and clamped before the cast, so large counts cannot
// overflow int. The new grid is complete before the old one is destroyed, so a failure keeps the
// old one.
bool Crowd::RebuildGrid()
{
    void* memory = NavAlloc(sizeof(NavProximityGrid));
    if (memory == nullptr)
        return false;
    NavProximityGrid* fresh = new (memory) NavProximityGrid();
    const int64_t items = 4 * (int64_t(maxAgents) + int64_t(maxObstacles));
    if (!fresh->init(int(items > NavProximityGrid::kMaxItems ? NavProximityGrid::kMaxItems : items)))
    {
        fresh->~NavProximityGrid();
        NavFree(fresh);
        return false;
    }
    if (grid != nullptr)
    {
        grid->~NavProximityGrid();
        NavFree(grid);
    }
    grid = fresh;
    return true;
}

// Moves the agents to arrays of n slots. Every array is allocated before anything is moved, so a
// failed allocation returns false with the crowd unchanged. CrowdAgent pointers and references
// obtained earlier dangle after success; slot indices stay right.
bool Crowd::GrowAgents(int n)
{
    if (n < maxAgents)
        return false;
    CrowdAgent* newAgents = NewArray<CrowdAgent>(n);
    CrowdAgentAnimation* newAnimations = NewArray<CrowdAgentAnimation>(n);
    dtQueryFilter* newFilters = NewArray<dtQueryFilter>(n);
    CrowdMoveRequest* newRequests = NewArray<CrowdMoveRequest>(n);
    NavPathSnapshotHolder* newSnapshots = static_cast<NavPathSnapshotHolder*>(NavAlloc(sizeof(NavPathSnapshotHolder) * size_t(n > 0 ? n : 1)));
    int* newActive = static_cast<int*>(NavAlloc(sizeof(int) * size_t(n > 0 ? n : 1)));
    AgentSnapshot* newAgentSnapshot = static_cast<AgentSnapshot*>(NavAlloc(sizeof(AgentSnapshot) * size_t(n > 0 ? n : 1)));
    if (newAgents == nullptr || newAnimations == nullptr || newFilters == nullptr || newRequests == nullptr || newSnapshots == nullptr ||
        newActive == nullptr || newAgentSnapshot == nullptr)
    {
        DeleteArray(newAgents, n);
        DeleteArray(newAnimations, n);
        DeleteArray(newFilters, n);
        DeleteArray(newRequests, n);
        NavFree(newSnapshots);
        NavFree(newActive);
        NavFree(newAgentSnapshot);
        return false;
    }
    // Agents are moved rather than copied, and snapshot holders change arrays without being
    // released. agentSnapshot is not carried over, so its contents do not survive growth.
    for (int i = 0; i < maxAgents; ++i)
    {
        newAgents[i] = static_cast<CrowdAgent&&>(agents[i]);
        newAnimations[i] = agentAnimations[i];
        newFilters[i] = filters[i];
        newSnapshots[i] = snapshots[i];
        newActive[i] = activeAgents[i];
    }
    for (int i = 0; i < moveRequestCount; ++i)
        newRequests[i] = moveRequests[i];
    // Links the new slots into a chain that ends at n. Growing from 4 to 8 makes slots 4 to 7
    // point to 5, 6, 7 and 8, and 8 equals the new maxAgents, which AddAgent reads as the end of
    // the list.
    for (int i = maxAgents; i < n; ++i)
    {
        newFilters[i] = DefaultFilter(0xffffffffu);
        newAgents[i].boundary.reset();
        newAgents[i].active = 0;
        // A free slot's neighbour count links to the next free slot.
        newAgents[i].neighbourCount = i + 1;
        newAnimations[i].conRef = 0;
        newSnapshots[i] = nullptr;
        newActive[i] = 0;
    }
    // Must run while maxAgents is still the old count, since it destroys that many items in the
    // old arrays.
    ReleaseAgentArrays();
    agents = newAgents;
    agentAnimations = newAnimations;
    filters = newFilters;
    moveRequests = newRequests;
    snapshots = newSnapshots;
    activeAgents = newActive;
    agentSnapshot = newAgentSnapshot;
    // The new slots follow whatever was free before (none: the old count).
    freeAgentHead = maxAgents;
    maxAgents = n;
    RebuildGrid();
    return true;
}

// Same scheme as GrowAgents, but obstacles are plain data: zeroing marks the new slots unused and
// memcpy carries the old ones over. Pointers from GetObstacle do not survive it.
bool Crowd::GrowObstacles(int n)
{
    if (n < maxObstacles)
        return false;
    uint8_t* newInUse = static_cast<uint8_t*>(NavAlloc(size_t(n > 0 ? n : 1)));
    CrowdObstacle* newObstacles = static_cast<CrowdObstacle*>(NavAlloc(sizeof(CrowdObstacle) * size_t(n > 0 ? n : 1)));
    int* newActive = static_cast<int*>(NavAlloc(sizeof(int) * size_t(n > 0 ? n : 1)));
    if (newInUse == nullptr || newObstacles == nullptr || newActive == nullptr)
    {
        NavFree(newInUse);
        NavFree(newObstacles);
        NavFree(newActive);
        return false;
    }
    std::memset(newInUse, 0, size_t(n > 0 ? n : 1));
    std::memset(newObstacles, 0, sizeof(CrowdObstacle) * size_t(n > 0 ? n : 1));
    std::memset(newActive, 0, sizeof(int) * size_t(n > 0 ? n : 1));
    if (maxObstacles > 0)
    {
        std::memcpy(newInUse, obstacleInUse, size_t(maxObstacles));
        std::memcpy(newObstacles, obstacles, sizeof(CrowdObstacle) * size_t(maxObstacles));
        std::memcpy(newActive, activeObstacles, sizeof(int) * size_t(maxObstacles));
    }
    NavFree(obstacleInUse);
    NavFree(obstacles);
    NavFree(activeObstacles);
    obstacleInUse = newInUse;
    obstacles = newObstacles;
    activeObstacles = newActive;
    maxObstacles = n;
    RebuildGrid();
    return true;
}

// Recreates the queries for the new mesh. On a false return some queries may already have been
// replaced.
bool Crowd::SetNavMesh(const dtNavMesh* mesh, float maxAgentRadius)
{
    navMesh = mesh;
    if (!pathQueue.init(kPathQueueMaxPath, kPathQueueNodes, mesh))
        return false;
    destroyNavMeshQuery(navquery);
    navquery = createNavMeshQuery(mesh, kNavQueryNodes);
    if (navquery == nullptr)
        return false;
    for (dtNavMeshQuery*& query : jobState.queries)
    {
        destroyNavMeshQuery(query);
        query = createNavMeshQuery(mesh, 0);
        if (query == nullptr)
            return false;
    }
    // Half-sizes of the box in which AddAgent and ReplaceAgentOnMesh look for a polygon. A radius
    // of 0.5 gives 1.0 sideways and 0.75 up and down.
    queryExtents[0] = 2.0f * maxAgentRadius;
    queryExtents[1] = 1.5f * maxAgentRadius;
    queryExtents[2] = 2.0f * maxAgentRadius;
    // The queries above are new and know nothing of the height query set earlier, so it is handed
    // out again once they exist.
    SetHeightQuery(heightQuery);
    return true;
}

// Keeps the pointer without owning it, so the object must outlive its use here. It goes to the
// main query, to each job query that exists and to the path queue's query.
void Crowd::SetHeightQuery(const dtHeightQuery* query)
{
    heightQuery = query;
    if (navquery != nullptr)
        navquery->setHeightQuery(query);
    for (dtNavMeshQuery* job : jobState.queries)
        if (job != nullptr)
            job->setHeightQuery(query);
    if (pathQueue.getNavQuery() != nullptr)
        pathQueue.getNavQuery()->setHeightQuery(query);
}

// An index out of range is ignored here and gives null in GetObstacleAvoidanceParams.
void Crowd::SetObstacleAvoidanceParams(int i, const NavAvoidanceParams& params)
{
    if (i >= 0 && i < kAvoidanceParamSets)
        avoidanceParams[i] = params;
}

const NavAvoidanceParams* Crowd::GetObstacleAvoidanceParams(int i) const
{
    return i >= 0 && i < kAvoidanceParamSets ? &avoidanceParams[i] : nullptr;
}

// Takes a slot from the free list and puts the agent on the nearest polygon. The steps that can
// fail come before the slot is taken, so a failure leaves the free list as it was and the handle
// at -1.
bool Crowd::AddAgent(int& handle, const float* pos, const CrowdAgentParams& params)
{
    handle = -1;
    if (navquery == nullptr || pos == nullptr || !NavIsFinite(pos))
        return false;
    // A head equal to maxAgents means no slot is free. Capacity doubles from 1, so it runs 1, 2,
    // 4, 8. This has to come before the agent reference is taken, because growth replaces the
    // array.
    if (freeAgentHead == maxAgents && !GrowAgents(maxAgents > 0 ? maxAgents * 2 : 1))
        return false;
    const int slot = freeAgentHead;
    CrowdAgent& agent = agents[slot];
    const dtQueryFilter filter = DefaultFilter(params.walkableMask);
    unsigned int ref = 0;
    float nearest[3];
    // A lookup can succeed and still find no polygon within queryExtents; ref is then 0 and the
    // position counts as off the mesh.
    if (NavStatusFailed(navquery->findNearestPoly(pos, queryExtents, filter, &ref, nearest)) || ref == 0)
        return false;
    if (!agent.corridor.init(navMesh, kCorridorMaxPath))
        return false;
    // Reads the link to the next free slot out of neighbourCount. It must happen before the field
    // is zeroed below for its use as a real count.
    freeAgentHead = agent.neighbourCount;
    handle = slot;
    // A slot used before keeps no area costs of the agent that had it.
    filters[slot] = filter;
    agent.corridor.reset(ref, nearest);
    agent.boundary.reset();
    agent.active = 1;
    // The filter already holds the same mask, so this call sees no change and does not invalidate
    // the new corridor.
    UpdateAgentParameters(slot, params);
    agent.neighbourCount = 0;
    agent.cornerCount = 0;
    for (int k = 0; k < 3; ++k)
        agent.disp[k] = agent.dvel[k] = agent.vel[k] = agent.nvel[k] = agent.measuredVel[k] = 0.0f;
    NavCopy(agent.npos, nearest);
    // A negative distance means unknown, which makes GetRemainingDistance work it out from the
    // corners.
    agent.remainingDistance = -1.0f;
    agent.topologyOptTime = 0.0f;
    agent.desiredSpeed = 0.0f;
    agent.state = CrowdAgent::kStateIdle;
    agent.stopped = 0;
    agent.braking = 0;
    agent.movePending = 0;
    agentAnimations[slot] = CrowdAgentAnimation();
    return true;
}

// Abandons a connection crossing where it stands: the connection is freed for others and the agent
// walks again, but its position is not changed. CompleteOffMeshConnection is the variant that puts
// it at the end point.
void Crowd::EndOffMeshTraversal(int slot)
{
    CrowdAgentAnimation& anim = agentAnimations[slot];
    if (anim.conRef != 0)
    {
        OccupiedRemove(anim.conRef);
        anim.conRef = 0;
    }
    if (agents[slot].state == CrowdAgent::kStateOffMesh)
        agents[slot].state = CrowdAgent::kStateWalking;
}

// Sets the caller's handle to -1 in every case, including for a handle that was not valid.
void Crowd::RemoveAgent(int& handle)
{
    if (!IsValidAgent(handle))
    {
        handle = -1;
        return;
    }
    const int slot = handle;
    EndOffMeshTraversal(slot);
    CrowdAgent& agent = agents[slot];
    agent.active = 0;
    agent.movePending = 0;
    agent.corridor.destroy();
    NavReleaseSnapshot(snapshots[slot]);
    // Its move request goes with it.
    int w = 0;
    // Closes the gap while keeping the order of the other requests. A request left behind would
    // give its target to the next agent that takes this slot.
    for (int i = 0; i < moveRequestCount; ++i)
        if (moveRequests[i].agentIndex != slot)
            moveRequests[w++] = moveRequests[i];
    moveRequestCount = w;
    // Pushes the slot on the front of the free list, so the next AddAgent reuses it first. With
    // head 5, removing slot 2 stores 5 in its neighbourCount and makes 2 the head.
    agent.neighbourCount = freeAgentHead;
    freeAgentHead = slot;
    handle = -1;
}

// Called when the agent's filter mask changes, as its route was found under the old mask. An agent
// with no corners and a complete corridor of one polygon has no route to replan and is left alone.
// A search already queued is marked stale too, since it was started with the old filter.
void Crowd::InvalidateAgent(int slot)
{
    CrowdAgent& agent = agents[slot];
    if (agent.cornerCount > 0 || agent.corridor.getPathCount() > 1 || agent.corridor.isPartial())
        agent.corridor.markStale();
    if (agent.movePending != 0)
        for (int i = 0; i < moveRequestCount; ++i)
            if (moveRequests[i].agentIndex == slot && moveRequests[i].pathqRef != 0)
                pathQueue.markStale(moveRequests[i].pathqRef);
}

void Crowd::UpdateAgentParameters(int handle, const CrowdAgentParams& params)
{
    if (!IsValidAgent(handle))
        return;
    CrowdAgent& agent = agents[handle];
    agent.radius = Finite(params.radius, 0.0f);
    agent.height = Finite(params.height, 0.0f);
    agent.maxAcceleration = Finite(params.maxAcceleration, 0.0f);
    agent.maxSpeed = Finite(params.maxSpeed, 0.0f);
    agent.priority = params.priority;
    agent.updateFlags = params.updateFlags;
    // An avoidance type beyond the parameter sets falls back to set 0, so it can later index
    // avoidanceParams.
    agent.avoidanceType = params.avoidanceType < kAvoidanceParamSets ? params.avoidanceType : 0;
    agent.walkableMask = params.walkableMask;
    if (filters[handle].includeFlags != params.walkableMask)
    {
        filters[handle].includeFlags = params.walkableMask;
        InvalidateAgent(handle);
    }
}

// Sets the first n area costs and leaves the others; an n above kNavMaxAreas is cut to it. Unlike
// a mask change, this does not mark the corridor stale.
void Crowd::SetAgentLayerCosts(int handle, const float* costs, int n)
{
    if (!IsValidAgent(handle) || costs == nullptr || n < 1)
        return;
    const int count = n < kNavMaxAreas ? n : kNavMaxAreas;
    for (int i = 0; i < count; ++i)
        filters[handle].areaCost[i] = costs[i];
}

// Keeps at most one request per slot, so a table of maxAgents entries is enough. A new entry is
// zeroed, which means no pending adjustment and no queued path. Use the pointer at once:
// GrowAgents replaces the table and RemoveAgent shifts its entries.
CrowdMoveRequest* Crowd::FindOrAddMoveRequest(int slot, bool* added)
{
    *added = false;
    for (int i = 0; i < moveRequestCount; ++i)
        if (moveRequests[i].agentIndex == slot)
            return &moveRequests[i];
    if (moveRequestCount >= maxAgents)
        return nullptr;
    CrowdMoveRequest* request = &moveRequests[moveRequestCount++];
    std::memset(request, 0, sizeof(CrowdMoveRequest));
    request->agentIndex = slot;
    *added = true;
    return request;
}

void Crowd::MarkMovePending(CrowdAgent& agent)
{
    // An agent crossing an off-mesh connection keeps that state, so a new target does not cut the
    // crossing short.
    if (agent.state != CrowdAgent::kStateOffMesh)
        agent.state = CrowdAgent::kStateWalking;
    agent.movePending = 1;
}

// Records a full search to ref; nothing is searched until UpdateMoveRequests runs. A request
// already waiting for a path is restarted, and clearing pathqRef drops its link to the earlier
// search.
bool Crowd::RequestMoveTarget(int handle, unsigned int ref, const float* pos)
{
    if (!IsValidAgent(handle) || ref == 0 || pos == nullptr || !NavIsFinite(pos))
        return false;
    bool added;
    CrowdMoveRequest* request = FindOrAddMoveRequest(handle, &added);
    if (request == nullptr)
        return false;
    request->requestState = CrowdMoveRequest::kRequesting;
    request->ref = ref;
    NavCopy(request->pos, pos);
    request->pathqRef = 0;
    // temp is the trail of polygons from the requested target to wherever adjustments have moved
    // it, so it starts as the target polygon alone.
    request->temp[0] = ref;
    request->ntemp = 1;
    MarkMovePending(agents[handle]);
    return true;
}

// Moves the target without a new search. With no request open, the corridor's own end is moved;
// with one open, the adjustment is folded into that request at the next update. Several calls
// before an update leave only the last position.
bool Crowd::AdjustMoveTarget(int handle, unsigned int ref, const float* pos)
{
    if (!IsValidAgent(handle) || ref == 0 || pos == nullptr || !NavIsFinite(pos))
        return false;
    bool added;
    CrowdMoveRequest* request = FindOrAddMoveRequest(handle, &added);
    if (request == nullptr)
        return false;
    if (added)
        request->requestState = CrowdMoveRequest::kAdjusting;
    request->aref = ref;
    NavCopy(request->apos, pos);
    MarkMovePending(agents[handle]);
    return true;
}

// Outside the idle state only npos changes here, and the corridor is left as it is. An idle agent
// has its corridor moved as well, then cut to the one polygon it stands on, and npos is read back
// from the corridor.
void Crowd::MoveAgent(int handle, const float* pos)
{
    if (!IsValidAgent(handle) || pos == nullptr || !NavIsFinite(pos))
        return;
    CrowdAgent& agent = agents[handle];
    NavCopy(agent.npos, pos);
    agent.remainingDistance = -1.0f;
    if (agent.state == CrowdAgent::kStateIdle)
    {
        agent.corridor.movePosition(pos, navquery, &filters[handle]);
        agent.corridor.reset(agent.corridor.getFirstPoly(), agent.corridor.getPos());
        NavCopy(agent.npos, agent.corridor.getPos());
        agent.cornerCount = 0;
    }
}

// Drops the route but keeps the agent on its current polygon. Its open request is not removed
// here: with movePending at 0, the next UpdateMoveRequests discards it.
void Crowd::ResetAgentMove(int handle)
{
    if (!IsValidAgent(handle))
        return;
    EndOffMeshTraversal(handle);
    CrowdAgent& agent = agents[handle];
    agent.cornerCount = 0;
    agent.movePending = 0;
    agent.corridor.reset(agent.corridor.getFirstPoly(), agent.npos);
    agent.state = CrowdAgent::kStateIdle;
    agent.remainingDistance = -1.0f;
    agent.dvel[0] = agent.dvel[1] = agent.dvel[2] = 0.0f;
}

// Puts the agent back on the nearest polygon, for instance after the mesh under it has changed. If
// there is none, the move is reset, the corridor is marked invalid and false is returned.
// Otherwise the corridor restarts as one polygon, marked stale and partial, and the first known
// corner is used to give the agent a short way ahead.
bool Crowd::ReplaceAgentOnMesh(int handle)
{
    if (!IsValidAgent(handle))
        return false;
    CrowdAgent& agent = agents[handle];
    unsigned int ref = 0;
    float nearest[3];
    if (NavStatusFailed(navquery->findNearestPoly(agent.npos, queryExtents, filters[handle], &ref, nearest)) || ref == 0)
    {
        ResetAgentMove(handle);
        agent.corridor.setValid(false);
        agent.cornerCount = 0;
        return false;
    }
    NavCopy(agent.npos, nearest);
    agent.corridor.reset(ref, nearest);
    agent.corridor.markStale();
    agent.corridor.setPartial(true);
    if (agent.cornerCount == 0)
        return true;
    // Only the first corner is kept, as the later ones belonged to the route that was just
    // dropped.
    agent.cornerCount = 1;
    float t = 0.0f, hitPos[3], normal[3];
    unsigned int polys[kReplaceRaycastPolys];
    int npolys = 0;
    navquery->raycast(ref, nearest, &agent.cornerVerts[0], filters[handle], &t, hitPos, normal, polys, &npolys, kReplaceRaycastPolys);
    // The ray crossed no polygons, so the agent's own position becomes the end of its path.
    if (npolys == 0)
    {
        NavCopy(&agent.cornerVerts[0], agent.npos);
        agent.cornerFlags[0] = dtNavMeshQuery::kStraightPathEnd;
        agent.cornerPolys[0] = ref;
        return true;
    }
    float target[3];
    // t is the fraction of the way to the corner at which the ray hit a wall, and can exceed 1
    // when nothing was hit. With the corner 8 units away, t = 0.25 puts the target 2 units ahead;
    // a t above 1 is clamped and gives the corner itself.
    NavLerp(target, agent.npos, &agent.cornerVerts[0], t < 1.0f ? t : 1.0f);
    agent.corridor.setCorridor(target, polys, npolys, true, navquery);
    agent.corridor.markStale();
    NavCopy(&agent.cornerVerts[0], target);
    agent.cornerFlags[0] = dtNavMeshQuery::kStraightPathEnd;
    agent.cornerPolys[0] = polys[npolys - 1];
    return true;
}

// Sets a flag only, so the corridor and any open request stay in place for ResumeAgent.
void Crowd::StopAgent(int handle)
{
    if (IsValidAgent(handle))
        agents[handle].stopped = 1;
}

void Crowd::ResumeAgent(int handle)
{
    if (IsValidAgent(handle))
        agents[handle].stopped = 0;
}

// Returns the stored distance when it is known, and infinity for an invalid handle or during an
// off-mesh crossing. Otherwise it refreshes the agent's corners from the corridor, which is why it
// is not const, and does not store the result.
float Crowd::GetRemainingDistance(int handle)
{
    const float inf = std::numeric_limits<float>::infinity();
    if (!IsValidAgent(handle))
        return inf;
    CrowdAgent& agent = agents[handle];
    if (agent.remainingDistance >= 0.0f)
        return agent.remainingDistance;
    if (agent.state == CrowdAgent::kStateOffMesh)
        return inf;
    if (navquery == nullptr)
        return inf;
    int count = 0;
    agent.corridor.findCorners(agent.cornerVerts, agent.cornerFlags, agent.cornerPolys, &count, CrowdAgent::kMaxCorners, navquery);
    agent.cornerCount = count;
    return CrowdRemainingDistance(agent);
}

// Reuses the lowest unused slot, and grows the arrays only when all are taken. The scan is skipped
// when the count already shows there is none.
bool Crowd::AddObstacle(int& handle)
{
    handle = -1;
    int slot = -1;
    if (obstacleCount < maxObstacles)
    {
        for (int i = 0; i < maxObstacles; ++i)
            if (obstacleInUse[i] == 0)
            {
                slot = i;
                break;
            }
    }
    if (slot < 0)
    {
        // The first new slot has the index of the old capacity. With 4 obstacles in 4 slots, the
        // arrays grow to 8 and the new obstacle gets slot 4.
        const int first = maxObstacles;
        if (!GrowObstacles(obstacleCount > 0 ? obstacleCount * 2 : 1))
            return false;
        slot = first;
    }
    if (slot >= maxObstacles)
        return false;
    // Clears what a previous obstacle left in the slot, so position, velocity and size start at
    // zero.
    std::memset(&obstacles[slot], 0, sizeof(CrowdObstacle));
    obstacleInUse[slot] = 1;
    ++obstacleCount;
    handle = slot;
    return true;
}

void Crowd::RemoveObstacle(int& handle)
{
    if (handle >= 0 && handle < maxObstacles && obstacleInUse[handle] != 0)
    {
        obstacleInUse[handle] = 0;
        --obstacleCount;
    }
    handle = -1;
}

// An unused handle or a position that is not finite is ignored, so the last good value stays.
// SetObstacleVelocity does the same.
void Crowd::SetObstaclePosition(int handle, const float* pos)
{
    if (handle >= 0 && handle < maxObstacles && obstacleInUse[handle] != 0 && NavIsFinite(pos))
        NavCopy(obstacles[handle].position, pos);
}

void Crowd::SetObstacleVelocity(int handle, const float* vel)
{
    if (handle >= 0 && handle < maxObstacles && obstacleInUse[handle] != 0 && NavIsFinite(vel))
        NavCopy(obstacles[handle].velocity, vel);
}

const CrowdObstacle* Crowd::GetObstacle(int handle) const
{
    return handle >= 0 && handle < maxObstacles && obstacleInUse[handle] != 0 ? &obstacles[handle] : nullptr;
}

// Both values must be finite, or neither is stored.
void Crowd::SetObstacleSize(int handle, float radius, float height)
{
    if (handle >= 0 && handle < maxObstacles && obstacleInUse[handle] != 0 && std::isfinite(radius) && std::isfinite(height))
    {
        obstacles[handle].radius = radius;
        obstacles[handle].height = height;
    }
}

// Checks the range only, so the slot of a removed agent is returned too; look at its active field
// before using it. The getters for the animation, filter and snapshot work the same way.
const CrowdAgent* Crowd::GetAgent(int handle) const { return handle >= 0 && handle < maxAgents ? &agents[handle] : nullptr; }
CrowdAgent* Crowd::GetAgent(int handle) { return handle >= 0 && handle < maxAgents ? &agents[handle] : nullptr; }
const CrowdAgentAnimation* Crowd::GetAgentAnimation(int handle) const
{
    return handle >= 0 && handle < maxAgents ? &agentAnimations[handle] : nullptr;
}
const dtQueryFilter* Crowd::GetAgentFilter(int handle) const { return handle >= 0 && handle < maxAgents ? &filters[handle] : nullptr; }
const NavPathSnapshotHolder* Crowd::GetAgentSnapshot(int handle) const
{
    return handle >= 0 && handle < maxAgents ? &snapshots[handle] : nullptr;
}

// Changes only the agent's own record; the occupied set takes it up when RebuildOccupied next
// runs.
void Crowd::SetAgentOffMeshConnection(int handle, unsigned int conRef)
{
    if (handle >= 0 && handle < maxAgents)
        agentAnimations[handle].conRef = conRef;
}

// Does nothing for an agent that holds no connection. Otherwise the connection is freed, and the
// agent goes on walking from the end point.
void Crowd::CompleteOffMeshConnection(int slot)
{
    if (slot < 0 || slot >= maxAgents)
        return;
    CrowdAgentAnimation& anim = agentAnimations[slot];
    if (anim.conRef == 0)
        return;
    OccupiedRemove(anim.conRef);
    anim.conRef = 0;
    agents[slot].state = CrowdAgent::kStateWalking;
    NavCopy(agents[slot].npos, anim.endPos);
}

bool Crowd::IsConnectionOccupied(unsigned int conRef) const
{
    for (int i = 0; i < occupiedConnections.count; ++i)
        if (occupiedConnections.items[i] == conRef)
            return true;
    return false;
}

// Returns false both for a connection already in the set and for a full set. It never allocates;
// RebuildOccupied makes the room.
bool Crowd::OccupiedInsert(unsigned int ref)
{
    if (IsConnectionOccupied(ref) || occupiedConnections.count >= occupiedConnections.capacity)
        return false;
    occupiedConnections.items[occupiedConnections.count++] = ref;
    return true;
}

void Crowd::OccupiedRemove(unsigned int ref)
{
    for (int i = 0; i < occupiedConnections.count; ++i)
        if (occupiedConnections.items[i] == ref)
        {
            // The last item fills the gap, so order is not kept: removing 5 from 5, 8, 9 leaves 9,
            // 8.
            occupiedConnections.items[i] = occupiedConnections.items[--occupiedConnections.count];
            return;
        }
}

// Builds the set again from the connections the active agents hold. One entry per active agent is
// enough, and the old items need no copying because the count restarts at 0. If the allocation
// fails, the smaller array stays in use and OccupiedInsert refuses what does not fit.
void Crowd::RebuildOccupied()
{
    if (occupiedConnections.capacity < activeAgentCount)
    {
        unsigned int* items = static_cast<unsigned int*>(NavAlloc(sizeof(unsigned int) * size_t(activeAgentCount)));
        if (items != nullptr)
        {
            NavFree(occupiedConnections.items);
            occupiedConnections.items = items;
            occupiedConnections.capacity = activeAgentCount;
        }
    }
    occupiedConnections.count = 0;
    for (int i = 0; i < activeAgentCount; ++i)
    {
        const unsigned int conRef = agentAnimations[activeAgents[i]].conRef;
        if (conRef != 0)
            OccupiedInsert(conRef);
    }
}

// Works in three passes: apply adjustments and queue searches, collect finished paths after the
// queue has run, then remove closed requests. A request can be queued and answered in the same
// call if the queue finishes it in time.
void Crowd::UpdateMoveRequests()
{
    for (int i = 0; i < moveRequestCount; ++i)
    {
        CrowdMoveRequest& request = moveRequests[i];
        const int slot = request.agentIndex;
        CrowdAgent& agent = agents[slot];
        // ResetAgentMove clears movePending to cancel a move; the request is closed here and
        // removed in the last pass.
        if (agent.active == 0 || agent.movePending == 0)
        {
            request.requestState = CrowdMoveRequest::kNone;
            continue;
        }
        if (request.aref != 0)
        {
            if (request.requestState == CrowdMoveRequest::kAdjusting)
            {
                agent.corridor.moveTargetPosition(request.apos, navquery, &filters[slot]);
                request.requestState = CrowdMoveRequest::kDone;
            }
            else if (request.ntemp > 0)
            {
                float result[3];
                unsigned int visited[kMoveRequestVisited];
                int nvisited = 0;
                // A full request is open, so the target slides along the surface from its last
                // position, and the polygons it crosses are added to temp. If the slide fails, the
                // old target stays.
                const NavStatus status = navquery->moveAlongSurface(request.temp[request.ntemp - 1], request.pos, request.apos,
                    filters[slot], result, visited, &nvisited, kMoveRequestVisited);
                if (!NavStatusFailed(status))
                {
                    request.ntemp = mergeCorridorEndMoved(request.temp, request.ntemp, CrowdMoveRequest::kMaxTemp, visited, nvisited);
                    NavCopy(request.pos, result);
                }
            }
            request.aref = 0;
            request.apos[0] = request.apos[1] = request.apos[2] = 0.0f;
        }
        if (request.requestState == CrowdMoveRequest::kRequesting)
        {
            const unsigned int startRef = agent.corridor.getFirstPoly();
            const int handle = startRef == 0 ? 0
                                             : pathQueue.request(startRef, request.ref, agent.corridor.getPos(), request.pos, filters[slot],
                                                   debugPaths != 0);
            // A handle of 0 means nothing was queued; the request stays in kRequesting and is
            // tried again at the next update.
            if (handle != 0)
            {
                request.pathqRef = handle;
                // The corridor is cut to the polygon where the search starts, so the result can be
                // joined on later. The position is copied out first, so that setCorridor is not
                // given a pointer obtained from the corridor it rewrites.
                const float here[3] = {agent.corridor.getPos()[0], agent.corridor.getPos()[1], agent.corridor.getPos()[2]};
                agent.corridor.setCorridor(here, &startRef, 1, false, navquery);
                request.requestState = CrowdMoveRequest::kWaitingForPath;
            }
        }
    }

    pathQueue.update(maxPathIterations);

    for (int i = 0; i < moveRequestCount; ++i)
    {
        CrowdMoveRequest& request = moveRequests[i];
        if (request.requestState != CrowdMoveRequest::kWaitingForPath)
            continue;
        const int slot = request.agentIndex;
        CrowdAgent& agent = agents[slot];
        const NavStatus status = pathQueue.getRequestStatus(request.pathqRef);
        if (NavStatusFailed(status))
        {
            request.pathqRef = 0;
            request.requestState = CrowdMoveRequest::kNone;
            agent.corridor.setValid(false);
            continue;
        }
        // Neither failed nor succeeded means the search is still running, so the request waits for
        // a later update.
        if (!NavStatusSucceeded(status))
            continue;
        int npath = 0, stamp = 0;
        NavPathSnapshotHolder snapshot = nullptr;
        // A snapshot is asked for only while debugPaths is on. The slot then takes ownership of
        // it, after releasing the one it held.
        const NavStatus read =
            pathQueue.getPathResult(request.pathqRef, pathResult, &npath, &stamp, debugPaths != 0 ? &snapshot : nullptr, kMaxPathResult);
        // The result has been read, so the reference is cleared and InvalidateAgent no longer
        // tries to mark it stale.
        request.pathqRef = 0;
        agent.corridor.setStamp(stamp);
        if (debugPaths != 0 && snapshot != nullptr)
        {
            NavReleaseSnapshot(snapshots[slot]);
            snapshots[slot] = snapshot;
            NavSetSnapshotAgentIndex(snapshots[slot], slot);
        }
        else
        {
            NavReleaseSnapshot(snapshot);
        }
        // The target moved while the search ran. temp leads from the requested polygon to the
        // present one, so it is merged onto the end of the path.
        if (request.ntemp > 1)
            npath = mergeCorridorEndMoved(pathResult, npath, kMaxPathResult, request.temp, request.ntemp);
        const int ncorridor = agent.corridor.getPathCount();
        // The path is usable only if it starts at the corridor's last polygon; otherwise the two
        // cannot be joined and the request is closed with the corridor unchanged.
        if (npath > 0 && ncorridor > 0 && pathResult[0] == agent.corridor.getLastPoly() && NavStatusSucceeded(read))
        {
            // The corridor's polygons before its last lead to where the
            // search started.
            const int prefix = ncorridor - 1;
            // The agent may have moved on while the search ran. A corridor of 7, 4 and a path of
            // 4, 9, 12 give a prefix of 1 and the joined path 7, 4, 9, 12.
            if (prefix > 0)
            {
                // When both do not fit, the far end of the path is cut and never the prefix the
                // agent stands on. The cut comes before the shift so that memmove stays inside
                // pathResult.
                if (npath + prefix > kMaxPathResult)
                    npath = kMaxPathResult - prefix;
                std::memmove(pathResult + prefix, pathResult, sizeof(unsigned int) * size_t(npath));
                std::memcpy(pathResult, agent.corridor.getPath(), sizeof(unsigned int) * size_t(prefix));
                npath += prefix;
            }
            float goal[3];
            NavCopy(goal, request.pos);
            bool ok = true;
            // The path ends on another polygon than the one asked for, as with a partial result,
            // so the goal is pulled to the closest point on the last polygon reached.
            if (pathResult[npath - 1] != request.ref)
                ok = !NavStatusFailed(navquery->closestPointOnPoly(pathResult[npath - 1], request.pos, goal));
            if (ok)
            {
                agent.corridor.setCorridor(goal, pathResult, npath, (status & kNavPartialResult) != 0, navquery);
                agent.corridor.setStamp(stamp);
                request.requestState = CrowdMoveRequest::kDone;
            }
            else
            {
                request.requestState = CrowdMoveRequest::kNone;
            }
        }
        else
        {
            request.requestState = CrowdMoveRequest::kNone;
        }
    }

    int w = 0;
    for (int i = 0; i < moveRequestCount; ++i)
    {
        CrowdMoveRequest& request = moveRequests[i];
        // Closed requests are dropped and their agents are no longer pending. Those still
        // requesting or waiting move down in order.
        if (request.requestState == CrowdMoveRequest::kNone || request.requestState == CrowdMoveRequest::kDone)
        {
            agents[request.agentIndex].movePending = 0;
            continue;
        }
        moveRequests[w++] = request;
    }
    moveRequestCount = w;
}

// Improves the corridor of at most one agent per call, which limits the cost of an update. Only
// walking agents with more than two polygons gather time, and the one that has waited longest
// beyond 0.5 wins: with waits of 0.6 and 0.8 the second is chosen, and the first keeps its time
// for the next call.
void Crowd::UpdateTopologyOptimization(float dt)
{
    int best = -1;
    float bestTime = 0.5f;
    for (int i = 0; i < activeAgentCount; ++i)
    {
        const int slot = activeAgents[i];
        CrowdAgent& agent = agents[slot];
        if (agent.state != CrowdAgent::kStateWalking || agent.corridor.getPathCount() <= 2)
            continue;
        agent.topologyOptTime += dt;
        if (agent.topologyOptTime > bestTime)
        {
            bestTime = agent.topologyOptTime;
            best = slot;
        }
    }
    if (best < 0)
        return;
    CrowdAgent& agent = agents[best];
    agent.corridor.optimizePathTopology(navquery, &filters[best]);
    agent.topologyOptTime = 0.0f;
    if (debugPaths != 0)
    {
        NavCaptureSnapshot(snapshots[best], agent.corridor.getFirstPoly(), agent.corridor.getLastPoly(), agent.corridor.getPos(),
            agent.corridor.getTarget(), navquery);
        NavSetSnapshotAgentIndex(snapshots[best], best);
    }
}
