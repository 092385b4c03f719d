/*
 * Keeps the agents and moving obstacles of a crowd in slot arrays and declares the per-frame step
 * that moves them over a navigation mesh. Update gathers the used slots into active lists, splits
 * the agents into ranges and runs job groups over them, with the steps that touch several agents
 * at once done on the calling thread in between. JobState carries what the jobs share, and
 * AgentSnapshot lets them read other agents' values from before a group. Neighbour ids and
 * snapshot entries count along the active list, while handles, filters and animations go by slot,
 * so the two must not be mixed.
 */
#pragma once
#include <cstdint>
#include "Runtime/Navigation/Core/NavContext.h"
#include "Runtime/Navigation/Core/NavMeshQuery.h"
#include "Runtime/Navigation/Core/NavObstacleAvoidance.h"
#include "Runtime/Navigation/Core/NavPathCorridor.h"
#include "Runtime/Navigation/Core/NavPathQueue.h"
#include "Runtime/Navigation/Core/NavProximityGrid.h"

struct CrowdAgentParams
{
    float radius = 0.5f;
    float height = 2.0f;
    float maxAcceleration = 8.0f;
    float maxSpeed = 3.5f;
    // The neighbour search ignores agents with a smaller number than the searching agent's.
    // Towards a larger number an agent does all of the yielding, and with equal numbers both do
    // half.
    int32_t priority = 0;
    uint8_t updateFlags = 0;
    // Indexes avoidanceParams directly in the avoidance job, so it has to stay below
    // kAvoidanceParamSets.
    uint8_t avoidanceType = 0;
    uint32_t walkableMask = 0xffffffffu;
};

struct CrowdNeighbour
{
    // Position in this update's active lists, not a slot. From activeAgentCount upwards it means
    // an obstacle: with 10 active agents, id 12 is entry 2 of activeObstacles. The lists are
    // rebuilt on every update, so an id must not be kept beyond it.
    int32_t id;
    // Seconds until the two discs touch: 0 if they already do, at most 2. The list is sorted by
    // it.
    float timeToCollision;
};

struct CrowdAgent
{
    static constexpr int kMaxNeighbours = 8;
    static constexpr int kMaxCorners = 4;

    enum State : uint8_t
    {
        kStateIdle = 0,
        kStateWalking = 1,
        kStateOffMesh = 2,
        kStateWaitingForOffMesh = 3,
    };
    // updateFlags
    static constexpr uint8_t kUseNeighbours = 1;
    static constexpr uint8_t kAutoTraverseOffMesh = 2;
    static constexpr uint8_t kAutoBraking = 4;

    NavPathCorridor corridor;
    NavLocalBoundary boundary;
    float radius = 0, height = 0, maxAcceleration = 0, maxSpeed = 0;
    int32_t priority = 0;
    uint8_t updateFlags = 0;
    uint8_t avoidanceType = 0;
    uint32_t walkableMask = 0;
    CrowdNeighbour neighbours[kMaxNeighbours] = {};
    int32_t neighbourCount = 0;
    unsigned int cornerPolys[kMaxCorners] = {};
    // Three floats per corner, so corner i starts at index 3 * i.
    float cornerVerts[kMaxCorners * 3] = {};
    uint8_t cornerFlags[kMaxCorners] = {};
    int32_t cornerCount = 0;
    // The velocities are stages of one frame: dvel is what steering wants, nvel what avoidance
    // makes of it, and vel approaches nvel within the acceleration limit. Between the integration
    // and finalize jobs measuredVel holds the position before the move, and only afterwards a
    // velocity.
    float npos[3] = {}, disp[3] = {}, dvel[3] = {}, vel[3] = {}, nvel[3] = {}, measuredVel[3] = {};
    float remainingDistance = -1.0f;
    float topologyOptTime = 0.0f;
    float desiredSpeed = 0.0f;
    // The steering job sets braking anew each frame; the integration job then follows dvel instead
    // of the avoidance result.
    uint8_t state = 0, active = 0, stopped = 0, braking = 0, movePending = 0;
};

struct CrowdAgentAnimation
{
    float initPos[3] = {}, startPos[3] = {}, endPos[3] = {};
    unsigned int conRef = 0;
    // A distance, not a time: it grows by twice maxSpeed times dt, and is compared with tmax, the
    // horizontal length of the connection.
    float t = 0.0f;
    float tmax = 0.0f;
};

struct CrowdObstacle
{
    float position[3];
    float velocity[3];
    float radius;
    float height;
};

struct CrowdMoveRequest
{
    static constexpr int kMaxTemp = 32;
    enum : uint8_t
    {
        kNone = 0,
        kDone = 1,
        kRequesting = 2,
        kWaitingForPath = 3,
        kAdjusting = 4,
    };
    uint8_t requestState;
    int32_t agentIndex;
    unsigned int ref;
    float pos[3];
    int32_t pathqRef;
    unsigned int aref;
    float apos[3];
    unsigned int temp[kMaxTemp];
    int32_t ntemp;
};

// Every navigation agent and moving obstacle of a scene, moved over one
// mesh once per frame. Handles are slot indices; a removed handle is -1.
class Crowd
{
public:
    // Sizes the range, query and argument arrays, so ComputeJobCount must not return more.
    static constexpr int kMaxJobs = 16;
    static constexpr int kAvoidanceParamSets = 5;
    static constexpr int kMaxPathResult = 256;
    static constexpr int kAgentsPerJob = 50;

    Crowd();
    ~Crowd();
    // A copy would share the raw arrays with the original, and jobState.crowd in it would still
    // point at the original.
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    bool Init(int maxAgents, int maxPathIterations);
    bool SetNavMesh(const dtNavMesh* navMesh, float maxAgentRadius);
    void SetHeightQuery(const dtHeightQuery* heightQuery);
    void SetObstacleAvoidanceParams(int i, const NavAvoidanceParams& params);
    const NavAvoidanceParams* GetObstacleAvoidanceParams(int i) const;

    bool AddAgent(int& handle, const float* pos, const CrowdAgentParams& params);
    void RemoveAgent(int& handle);
    void UpdateAgentParameters(int handle, const CrowdAgentParams& params);
    void SetAgentLayerCosts(int handle, const float* costs, int n);
    bool RequestMoveTarget(int handle, unsigned int ref, const float* pos);
    bool AdjustMoveTarget(int handle, unsigned int ref, const float* pos);
    void MoveAgent(int handle, const float* pos);
    void ResetAgentMove(int handle);
    bool ReplaceAgentOnMesh(int handle);
    void StopAgent(int handle);
    void ResumeAgent(int handle);
    float GetRemainingDistance(int handle);
    void Update(float dt, dtContext* profiler);

    bool AddObstacle(int& handle);
    void RemoveObstacle(int& handle);
    void SetObstaclePosition(int handle, const float* pos);
    void SetObstacleVelocity(int handle, const float* vel);
    void SetObstacleSize(int handle, float radius, float height);
    // The obstacle's record, or null for a handle not in use.
    const CrowdObstacle* GetObstacle(int handle) const;

    const CrowdAgent* GetAgent(int handle) const;
    CrowdAgent* GetAgent(int handle);
    const CrowdAgentAnimation* GetAgentAnimation(int handle) const;
    void SetAgentOffMeshConnection(int handle, unsigned int conRef);
    const dtQueryFilter* GetAgentFilter(int handle) const;
    void CompleteOffMeshConnection(int slot);

    int GetMaxAgents() const { return maxAgents; }
    int GetMaxObstacles() const { return maxObstacles; }
    int GetActiveAgentCount() const { return activeAgentCount; }
    int GetObstacleCount() const { return obstacleCount; }
    const float* GetQueryExtents() const { return queryExtents; }
    const dtNavMeshQuery* GetNavMeshQuery() const { return navquery; }
    NavPathQueue& GetPathQueue() { return pathQueue; }
    const NavPathSnapshotHolder* GetAgentSnapshot(int handle) const;
    void SetDebugPaths(bool on) { debugPaths = on ? 1 : 0; }
    bool IsConnectionOccupied(unsigned int conRef) const;
    // The jobs this update splits its agents into: one below 50 agents or
    // without workers, else at most 16 of at least 50 agents each.
    static int ComputeJobCount(int activeAgentCount, int workerCount);
    int GetLastJobCount() const { return lastJobCount; }

    // The state every job of one update shares; job k works on range k.
    struct JobRange
    {
        int first = 0;
        int count = 0;
    };
    // The values of other agents that a job group reads, as they were
    // before the group began, so no job sees another's writes.
    struct AgentSnapshot
    {
        float npos[3];
        float vel[3];
        float dvel[3];
    };
    struct JobState
    {
        Crowd* crowd = nullptr;
        float dt = 0.0f;
        int jobCount = 0;
        JobRange ranges[kMaxJobs];
        // One query for each job, so that two jobs running at the same time do not work through
        // the same query object.
        dtNavMeshQuery* queries[kMaxJobs] = {};
        // Entry i belongs to activeAgents[i], so a neighbour id below activeAgentCount indexes it
        // as it is.
        const AgentSnapshot* snapshot = nullptr;
    };
    // Job k's argument: the shared state and its index.
    struct JobArg
    {
        JobState* state;
        int k;
    };

private:
    friend struct CrowdJobs;
    struct OccupiedSet
    {
        unsigned int* items = nullptr;
        int capacity = 0;
        int count = 0;
    };

    void Purge();
    // Frees the per-agent arrays (sized by maxAgents) and leaves them null.
    void ReleaseAgentArrays();
    // A new or adjusted target sets the agent walking (unless it is on a link) and due for a path.
    static void MarkMovePending(CrowdAgent& agent);
    bool GrowAgents(int n);
    bool GrowObstacles(int n);
    bool RebuildGrid();
    void InvalidateAgent(int slot);
    CrowdMoveRequest* FindOrAddMoveRequest(int slot, bool* added);
    void EndOffMeshTraversal(int slot);
    void UpdateMoveRequests();
    void UpdateTopologyOptimization(float dt);
    void RebuildOccupied();
    bool OccupiedInsert(unsigned int ref);
    void OccupiedRemove(unsigned int ref);
    void RebuildProximityGrid();
    void TakeSnapshot();
    void RunJobGroup(void* (*job)(void*));
    void OffMeshTriggers();
    void ResolveCollisions();
    void AnimateOffMesh(float dt);
    // The range test comes first and ends the chain, so the array is not read for a removed handle
    // of -1 or while maxAgents is 0.
    bool IsValidAgent(int handle) const { return handle >= 0 && handle < maxAgents && agents[handle].active != 0; }

    int maxAgents = 0;
    int freeAgentHead = 0;
    int maxPathIterations = 0;
    CrowdAgent* agents = nullptr;
    CrowdAgentAnimation* agentAnimations = nullptr;
    dtQueryFilter* filters = nullptr;
    NavPathQueue pathQueue;
    NavAvoidanceParams avoidanceParams[kAvoidanceParamSets];
    NavAvoidanceQuery* avoidanceQuery = nullptr;
    NavProximityGrid* grid = nullptr;
    unsigned int* pathResult = nullptr;
    // Connections with an agent on them; OffMeshTriggers looks here before it lets another agent
    // enter.
    OccupiedSet occupiedConnections;
    // Needs room for maxAgents entries, since every slot may be active; activeObstacles likewise
    // needs maxObstacles.
    int* activeAgents = nullptr;
    int* activeObstacles = nullptr;
    int activeAgentCount = 0;
    int activeObstacleCount = 0;
    int maxObstacles = 0;
    int obstacleCount = 0;
    uint8_t* obstacleInUse = nullptr;
    CrowdObstacle* obstacles = nullptr;
    uint8_t debugPaths = 0;
    NavPathSnapshotHolder* snapshots = nullptr; // one per agent slot
    float queryExtents[3] = {0, 0, 0};
    CrowdMoveRequest* moveRequests = nullptr;
    int moveRequestCount = 0;
    dtNavMeshQuery* navquery = nullptr;
    const dtNavMesh* navMesh = nullptr;
    const dtHeightQuery* heightQuery = nullptr;
    AgentSnapshot* agentSnapshot = nullptr; // per active-list entry
    JobState jobState;
    int lastJobCount = 0;
    // Jobs receive pointers into this array, so it must stay in place until their group has been
    // waited for.
    JobArg jobArgs[kMaxJobs];
};
