// One frame of the crowd: the steps on the calling thread and the four job
// groups between them.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include "Runtime/Core/JobScheduler.h"
#include "Runtime/Navigation/Core/Crowd.h"
#include "Runtime/Navigation/Core/NavGeometry.h"

float CrowdRemainingDistance(const CrowdAgent& agent);

namespace
{
constexpr int kTimerMoveRequests = 6;
constexpr int kTimerGrid = 4;
// Upper limit on the ids one agent gets from the grid. In a denser spot the remaining items are
// not considered at all, even if they would collide sooner.
constexpr int kMaxGridQuery = 64;
constexpr int kCollisionIterations = 4;

float Length2D(const float* v) { return std::sqrt(v[0] * v[0] + v[2] * v[2]); }

// The box from a position to where its velocity takes it in two seconds,
// grown by the radius, in x and z.
void SweptBox(const float* p, const float* v, float r, float* box)
{
    // The box is stored as min x, min z, max x, max z. With p[0] = 1, v[0] = -3 and r = 0.5 the
    // end lies at -5, so the x range is -5.5 to 1.5. RebuildProximityGrid and FindNeighbours both
    // use this box, so stored and searched areas cover the same two seconds.
    const float ex = p[0] + 2.0f * v[0], ez = p[2] + 2.0f * v[2];
    box[0] = (p[0] < ex ? p[0] : ex) - r;
    box[1] = (p[2] < ez ? p[2] : ez) - r;
    box[2] = (p[0] > ex ? p[0] : ex) + r;
    box[3] = (p[2] > ez ? p[2] : ez) + r;
}

// Moves vel towards target by at most maxDelta (2D and height alike).
void Approach(float* vel, const float* target, float maxDelta)
{
    float dv[3];
    NavSub(dv, target, vel);
    const float len = std::sqrt(NavDot(dv, dv));
    // With an acceleration of 8 and dt 0.02, maxDelta is 0.16: a difference of length 0.4 is
    // scaled by 0.4 and the rest is left for later frames. A smaller difference is taken whole, so
    // the velocity lands on the target and does not swing around it.
    if (len > maxDelta && len > 0.0f)
        NavMad(vel, vel, dv, maxDelta / len);
    else
        NavCopy(vel, target);
}
} // namespace

// The job functions; each takes its JobArg and returns null (0).
struct CrowdJobs
{
    static void* NeighboursAndCornersJob(void* data);
    static void* SteeringJob(void* data);
    static void* AvoidanceAndIntegrationJob(void* data);
    static void* FinalizeJob(void* data);

    static void FindNeighbours(Crowd& crowd, int index, const dtNavMeshQuery* query);
};

namespace
{
// The cast is unchecked: data must be one of the JobArg entries that RunJobGroup hands out.
const Crowd::JobArg& ViewOf(void* data) { return *static_cast<const Crowd::JobArg*>(data); }
} // namespace

// Fills the agent's neighbour list from the grid: items that overlap it in height and touch it
// within two seconds, soonest first. It writes only to this agent, and reads the others' positions
// and velocities directly, which works because nothing in its job group changes those.
void CrowdJobs::FindNeighbours(Crowd& crowd, int index, const dtNavMeshQuery*)
{
    const int slot = crowd.activeAgents[index];
    CrowdAgent& agent = crowd.agents[slot];
    // Cleared before the early return, so that an agent that skips the search does not carry last
    // frame's ids into steering and collisions, where they would point at the wrong entries.
    agent.neighbourCount = 0;
    if (agent.state == CrowdAgent::kStateOffMesh || (agent.updateFlags & CrowdAgent::kUseNeighbours) == 0)
        return;
    float box[4];
    SweptBox(agent.npos, agent.vel, agent.radius, box);
    uint16_t ids[kMaxGridQuery];
    // Bit 0 is set for movement towards negative x, bit 1 for negative z: a velocity of (-1, 0, 2)
    // gives 1, and (-1, 0, -2) gives 3.
    const int order = (agent.vel[0] < 0.0f ? 1 : 0) | (agent.vel[2] < 0.0f ? 2 : 0);
    const int nids = crowd.grid->queryItems(box[0], box[1], box[2], box[3], ids, kMaxGridQuery, order);
    for (int i = 0; i < nids; ++i)
    {
        const int id = ids[i];
        const float* otherPos;
        const float* otherVel;
        float otherRadius, otherHeight;
        // Undoes the numbering of RebuildProximityGrid, where agents come first and obstacles
        // follow. The agent finds its own entry too, as its box is in the grid, and has to skip
        // it.
        if (id < crowd.activeAgentCount)
        {
            if (id == index)
                continue;
            const CrowdAgent& other = crowd.agents[crowd.activeAgents[id]];
            // An agent does not see those of smaller priority, so it neither steers around them
            // nor is pushed by them; they see it and do the yielding.
            if (other.priority < agent.priority)
                continue;
            otherPos = other.npos;
            otherVel = other.vel;
            otherRadius = other.radius;
            otherHeight = other.height;
        }
        else
        {
            const int j = id - crowd.activeAgentCount;
            if (j >= crowd.activeObstacleCount)
                continue;
            const CrowdObstacle& obstacle = crowd.obstacles[crowd.activeObstacles[j]];
            otherPos = obstacle.position;
            otherVel = obstacle.velocity;
            otherRadius = obstacle.radius;
            otherHeight = obstacle.height;
        }
        // Vertical spans that only touch still overlap.
        if (agent.npos[1] > otherPos[1] + otherHeight || otherPos[1] > agent.npos[1] + agent.height)
            continue;
        float diff[3], dv[3];
        NavSub(diff, otherPos, agent.npos);
        NavSub(dv, agent.vel, otherVel);
        const float dist = Length2D(diff);
        const float gap = dist - agent.radius - otherRadius;
        float ttc = 0.0f;
        if (gap > 0.00001f)
        {
            // The closing speed along the line between the centres is dot(diff, dv) / dist, so
            // this is the gap divided by that speed. With radii of 0.5, a distance of 3 and a
            // closing speed of 2, the gap is 2 and the result 3 * 2 / 6 = 1 second. Discs that
            // already overlap keep the 0 from above.
            ttc = dist * gap / NavDot2D(diff, dv);
            // A negative time means the two move apart, and a zero dot product gives an infinite
            // one. Written as a negated range test, the condition also drops a NaN, which would
            // pass a plain comparison and spoil the sorting.
            if (!(ttc >= 0.0f && ttc <= 2.0f))
                continue;
        }
        // Keep the eight soonest, in ascending order.
        int n = agent.neighbourCount;
        if (n == CrowdAgent::kMaxNeighbours && ttc >= agent.neighbours[n - 1].timeToCollision)
            continue;
        // While there is room the new entry starts behind the last one; in a full list it starts
        // on the last place and so pushes out the latest collision. Entries with a larger time
        // then move up by one. Equal times do not move, so the one found first stays in front.
        int at = n < CrowdAgent::kMaxNeighbours ? n : CrowdAgent::kMaxNeighbours - 1;
        while (at > 0 && agent.neighbours[at - 1].timeToCollision > ttc)
        {
            if (at < CrowdAgent::kMaxNeighbours)
                agent.neighbours[at] = agent.neighbours[at - 1];
            --at;
        }
        agent.neighbours[at] = {id, ttc};
        if (agent.neighbourCount < CrowdAgent::kMaxNeighbours)
            ++agent.neighbourCount;
    }
}

// Makes four passes over its range: neighbours, nearby walls, path corners, and validity of the
// path. The wall pass runs before the corner pass and therefore still sees the corners stored
// earlier, while the validity pass uses the fresh ones. Each job changes only agents of its own
// range.
void* CrowdJobs::NeighboursAndCornersJob(void* data)
{
    const Crowd::JobArg& view = ViewOf(data);
    Crowd& crowd = *view.state->crowd;
    const Crowd::JobRange range = view.state->ranges[view.k];
    dtNavMeshQuery* query = view.state->queries[view.k];
    const int end = range.first + range.count;

    for (int i = range.first; i < end; ++i)
        FindNeighbours(crowd, i, query);

    for (int i = range.first; i < end; ++i)
    {
        const int slot = crowd.activeAgents[i];
        CrowdAgent& agent = crowd.agents[slot];
        if (agent.state == CrowdAgent::kStateOffMesh || (agent.updateFlags & CrowdAgent::kUseNeighbours) == 0)
            continue;
        const NavPathCorridor& corridor = agent.corridor;
        const bool atEnd = agent.cornerCount > 0 &&
            (agent.cornerFlags[0] & (dtNavMeshQuery::kStraightPathEnd | dtNavMeshQuery::kStraightPathOffMeshConnection)) != 0;
        // Without a path, inside the last polygon, or with the end or a connection as the very
        // next corner, the walls are dropped. Avoidance then has no segments that could keep the
        // agent from reaching the point.
        if (corridor.getPathCount() == 0 || corridor.getFirstPoly() == corridor.getLastPoly() || atEnd)
        {
            agent.boundary.reset();
            continue;
        }
        // The walls are gathered within the radius plus two seconds of travel, and again only
        // after the agent has moved a quarter of that. With radius 0.5 and speed 3 the range is
        // 6.5, so the walls are refreshed after 1.625 units instead of on every frame.
        const float range2 = agent.radius + 2.0f * std::sqrt(NavDot(agent.vel, agent.vel));
        const float quarter = 0.25f * range2;
        if (NavDistSqr2D(agent.npos, agent.boundary.getCenter()) >= quarter * quarter)
            agent.boundary.update(corridor.getFirstPoly(), agent.npos, range2, query, &crowd.filters[slot]);
    }

    for (int i = range.first; i < end; ++i)
    {
        const int slot = crowd.activeAgents[i];
        CrowdAgent& agent = crowd.agents[slot];
        if (agent.state != CrowdAgent::kStateWalking)
            continue;
        NavPathCorridor& corridor = agent.corridor;
        const dtQueryFilter& filter = crowd.filters[slot];
        int count = 0;
        const NavStatus status =
            corridor.findCorners(agent.cornerVerts, agent.cornerFlags, agent.cornerPolys, &count, 3, query);
        agent.cornerCount = count;
        if (count == 1)
        {
            // A single corner from a partial result is not treated as a way ahead; the corridor is
            // marked invalid instead of being shortened towards it.
            if ((status & kNavPartialResult) != 0)
                corridor.setValid(false);
            else if (NavDistSqr2D(&agent.cornerVerts[0], corridor.getPos()) >= 0.0001f)
                corridor.optimizePathVisibility(&agent.cornerVerts[0], query, &filter);
        }
        else if (count >= 2 && NavDistSqr2D(&agent.cornerVerts[3], corridor.getPos()) >= 0.0001f)
        {
            // The second corner may be visible directly, yet the straight line can cross costlier
            // ground than the way round the first corner. The costs of both ways are compared
            // before the corridor is changed.
            float t = 0.0f, normal[3], direct = 0.0f;
            uint32_t stopFlags = 0;
            query->raycastWithCost(corridor.getFirstPoly(), corridor.getPos(), &agent.cornerVerts[3], filter, &t, normal, &stopFlags,
                &direct, nullptr);
            // Only a ray that gets all the way to the second corner makes the comparison
            // meaningful; otherwise the path keeps its first corner.
            if (t == 1.0f)
            {
                float t0 = 0.0f, t1 = 0.0f, cost0 = 0.0f, cost1 = 0.0f;
                query->raycastWithCost(corridor.getFirstPoly(), corridor.getPos(), &agent.cornerVerts[0], filter, &t0, normal,
                    &stopFlags, &cost0, nullptr);
                query->raycastWithCost(agent.cornerPolys[0], &agent.cornerVerts[0], &agent.cornerVerts[3], filter, &t1, normal,
                    &stopFlags, &cost1, nullptr);
                // If the direct line costs 6 and the two legs cost 2 and 3, the corridor stays as
                // it is, since 6 is not below 5. A tie also leaves it alone.
                if (direct < cost0 + cost1)
                    corridor.optimizePathVisibility(&agent.cornerVerts[3], query, &filter);
            }
        }
    }

    for (int i = range.first; i < end; ++i)
    {
        const int slot = crowd.activeAgents[i];
        CrowdAgent& agent = crowd.agents[slot];
        NavPathCorridor& corridor = agent.corridor;
        if (!corridor.isValid())
            continue;
        // The polygon the agent heads for: that of the first corner, or else the second in the
        // path, or else the one it stands on. The check below goes only as far as this one, so
        // polygons further along are not tested in this frame.
        unsigned int next = 0;
        if (agent.cornerCount > 0 && agent.cornerPolys[0] != 0)
            next = agent.cornerPolys[0];
        else if (corridor.getPathCount() > 1)
            next = corridor.getPath()[1];
        else
            next = corridor.getFirstPoly();
        if (next == 0)
            continue;
        const unsigned int* path = corridor.getPath();
        bool valid = true;
        for (int p = 0; p < corridor.getPathCount(); ++p)
        {
            if (!query->passFilter(path[p], crowd.filters[slot]))
            {
                valid = false;
                break;
            }
            if (path[p] == next)
            {
                // At index 0 there is no polygon before it and so no link to ask about; the filter
                // test alone decides.
                if (p >= 1)
                    valid = crowd.navMesh->isLinkedToRunTimeConnection(path[p - 1], next);
                break;
            }
        }
        // Written only for corridors that were still valid, so this pass can withdraw validity but
        // does not give it back.
        corridor.setValid(valid);
    }
    return nullptr;
}

// Works out dvel in three steps: full speed towards the first corner, slowing near the end of the
// path, and separation from neighbouring agents. Agents that are stopping get a new position and
// velocity here, which is why the others are read from the snapshot.
void* CrowdJobs::SteeringJob(void* data)
{
    const Crowd::JobArg& view = ViewOf(data);
    Crowd& crowd = *view.state->crowd;
    const Crowd::JobRange range = view.state->ranges[view.k];
    const float dt = view.state->dt;
    const Crowd::AgentSnapshot* snapshot = view.state->snapshot;
    for (int i = range.first; i < range.first + range.count; ++i)
    {
        CrowdAgent& agent = crowd.agents[crowd.activeAgents[i]];
        agent.braking = 0;
        if (agent.state == CrowdAgent::kStateIdle || agent.state == CrowdAgent::kStateOffMesh)
        {
            agent.desiredSpeed = 0.0f;
            agent.dvel[0] = agent.dvel[1] = agent.dvel[2] = 0.0f;
            continue;
        }
        float dir[3] = {0.0f, 0.0f, 0.0f};
        if (agent.state == CrowdAgent::kStateWalking)
        {
            const float* towards = nullptr;
            // Without corners the agent heads for the corridor's target. The direction is left
            // flat, so height plays no part in the wanted velocity.
            if (agent.cornerCount > 0)
                towards = &agent.cornerVerts[0];
            else if (agent.corridor.getPathCount() > 0)
                towards = agent.corridor.getTarget();
            if (towards != nullptr)
            {
                dir[0] = towards[0] - agent.npos[0];
                dir[2] = towards[2] - agent.npos[2];
                const float len = Length2D(dir);
                if (len > 0.0f)
                {
                    dir[0] /= len;
                    dir[2] /= len;
                }
            }
        }
        // A stopped or waiting agent keeps its state but wants no speed. The zero also acts as the
        // limit for separation further down, so neighbours do not set it moving through dvel.
        agent.desiredSpeed = (agent.stopped != 0 || agent.state == CrowdAgent::kStateWaitingForOffMesh) ? 0.0f : agent.maxSpeed;

        if ((agent.updateFlags & CrowdAgent::kAutoBraking) != 0)
        {
            const float slowRange = 2.0f * agent.radius;
            const float speedNow = std::sqrt(NavDot(agent.vel, agent.vel));
            const float step = speedNow * dt;
            // Starting from the full slowing range means no braking as long as the corners do not
            // reach the end of the path and one step is not longer than that range. Only a known
            // distance to the goal replaces it.
            float goal = slowRange;
            if (agent.cornerCount == 0)
                goal = std::sqrt(NavDistSqr2D(agent.npos, agent.corridor.getTarget()));
            else if ((agent.cornerFlags[agent.cornerCount - 1] & dtNavMeshQuery::kStraightPathEnd) != 0)
                goal = std::sqrt(NavDistSqr2D(agent.npos, &agent.cornerVerts[(agent.cornerCount - 1) * 3]));
            const float d = goal < slowRange ? goal : slowRange;
            const float dStep = goal < step ? goal : step;
            // The agent stops once this frame's step would reach the goal. At speed 3 and dt 0.02
            // a step is 0.06, so anything closer than 0.0601 counts as arrived. The second half
            // handles steps longer than the whole slowing range, which could jump across it.
            if ((d < step + 0.0001f && d < slowRange) || (slowRange < step && dStep < step))
            {
                agent.desiredSpeed = 0.0f;
                agent.corridor.trimToLastPolygon();
                NavCopy(agent.npos, agent.corridor.getPos());
                agent.vel[0] = agent.vel[1] = agent.vel[2] = 0.0f;
                agent.boundary.reset();
                agent.braking = 1;
            }
            else if (d < slowRange && d * agent.maxSpeed < slowRange * speedNow)
            {
                // Takes off the constant deceleration that brings the speed to zero over the
                // distance d, which is speed squared / (2d). At speed 3, d 0.5 and dt 0.02 that is
                // 9 * 0.02 / 1 = 0.18, leaving 2.82.
                agent.desiredSpeed = speedNow - speedNow * speedNow * dt / (2.0f * d);
                agent.boundary.reset();
                agent.braking = 1;
            }
        }
        for (int k = 0; k < 3; ++k)
            agent.dvel[k] = dir[k] * agent.desiredSpeed;

        // Separation from the agents among the neighbours, as they stood
        // before this group.
        const float* own = agent.npos;
        const float sepDist = 2.5f * agent.radius;
        float disp[3] = {0.0f, 0.0f, 0.0f};
        float count = 0.0f;
        for (int n = 0; n < agent.neighbourCount; ++n)
        {
            const int id = agent.neighbours[n].id;
            // Obstacles take no part in separation; the avoidance job and ResolveCollisions deal
            // with them.
            if (id >= crowd.activeAgentCount)
                continue;
            const CrowdAgent& other = crowd.agents[crowd.activeAgents[id]];
            float diff[3];
            NavSub(diff, own, snapshot[id].npos);
            diff[1] = 0.0f;
            const float distSqr = NavDot2D(diff, diff);
            // Near-identical positions give no usable direction, and dividing by their distance
            // would blow the push up. ResolveCollisions moves such pairs apart.
            if (distSqr < 0.00001f || distSqr > sepDist * sepDist)
                continue;
            const float pw = agent.priority == other.priority ? 1.0f : (agent.priority < other.priority ? 2.0f : 0.0f);
            const float dist = std::sqrt(distSqr);
            const float ratio = dist / sepDist;
            // The push falls from 0.7 at close range to 0 at sepDist. With radius 0.5 sepDist is
            // 1.25; a neighbour of equal priority at 0.625 has ratio 0.5 and weight 0.75 * 0.7 =
            // 0.525, and one of higher priority twice that.
            const float w = (1.0f - ratio * ratio) * 0.7f * pw;
            NavMad(disp, disp, diff, w / dist);
            count += 1.0f;
        }
        if (count > 0.0001f)
        {
            // The mean of the pushes is added, not their sum, so that a crowded agent is not
            // thrown aside by the mere number of its neighbours.
            NavMad(agent.dvel, agent.dvel, disp, 1.0f / count);
            const float speedSqr = NavDot(agent.dvel, agent.dvel);
            const float desiredSqr = agent.desiredSpeed * agent.desiredSpeed;
            if (speedSqr > desiredSqr && speedSqr > 0.0f)
                for (float& v : agent.dvel)
                    v *= desiredSqr / speedSqr;
        }
    }
    return nullptr;
}

// Turns dvel into nvel for the whole range first and only then moves the agents. Jobs of other
// ranges may already be moving theirs meanwhile, so neighbour positions and velocities come from
// the snapshot.
void* CrowdJobs::AvoidanceAndIntegrationJob(void* data)
{
    const Crowd::JobArg& view = ViewOf(data);
    Crowd& crowd = *view.state->crowd;
    const Crowd::JobRange range = view.state->ranges[view.k];
    const float dt = view.state->dt;
    const Crowd::AgentSnapshot* snapshot = view.state->snapshot;
    // Local to the job, and reset for each agent, so circles and segments of one agent do not leak
    // into the next.
    NavAvoidanceQuery avoidance;
    const int end = range.first + range.count;
    for (int i = range.first; i < end; ++i)
    {
        CrowdAgent& agent = crowd.agents[crowd.activeAgents[i]];
        if (agent.state == CrowdAgent::kStateOffMesh)
            continue;
        if ((agent.updateFlags & CrowdAgent::kUseNeighbours) == 0)
        {
            NavCopy(agent.nvel, agent.dvel);
            continue;
        }
        avoidance.reset();
        for (int n = 0; n < agent.neighbourCount; ++n)
        {
            const int id = agent.neighbours[n].id;
            if (id >= crowd.activeAgentCount)
            {
                const CrowdObstacle& obstacle = crowd.obstacles[crowd.activeObstacles[id - crowd.activeAgentCount]];
                // A full weight of 1, because an obstacle does not give way and the agent has to
                // do all of the avoiding. Between agents of equal priority each takes 0.5.
                avoidance.addCircle(obstacle.position, obstacle.radius, 1.0f, obstacle.velocity, obstacle.velocity);
                continue;
            }
            const CrowdAgent& other = crowd.agents[crowd.activeAgents[id]];
            const float weight = agent.priority == other.priority ? 0.5f : (agent.priority < other.priority ? 1.0f : 0.0f);
            avoidance.addCircle(snapshot[id].npos, other.radius, weight, snapshot[id].vel, snapshot[id].dvel);
        }
        for (int s = 0; s < agent.boundary.getSegmentCount(); ++s)
        {
            const float* seg = agent.boundary.getSegment(s);
            // Segments are one-sided: a wall counts only when the agent is on the side where the
            // signed area is not negative.
            if (NavTriArea2D(agent.npos, seg, seg + 3) >= 0.0f)
                avoidance.addSegment(seg, seg + 3);
        }
        avoidance.sampleVelocityAdaptive(agent.npos, agent.radius, agent.desiredSpeed, agent.vel, agent.dvel, agent.nvel,
            crowd.avoidanceParams[agent.avoidanceType]);
    }
    for (int i = range.first; i < end; ++i)
    {
        CrowdAgent& agent = crowd.agents[crowd.activeAgents[i]];
        // Keeps the old position for FinalizeJob. It comes before the state check because agents
        // on a connection are moved later by AnimateOffMesh and need a starting point as well.
        NavCopy(agent.measuredVel, agent.npos);
        if (agent.state == CrowdAgent::kStateOffMesh)
            continue;
        // The move uses the velocity from the frame before; the new one set below takes effect in
        // the next frame.
        NavMad(agent.npos, agent.npos, agent.vel, dt);
        const float maxDelta = agent.maxAcceleration * dt;
        if (agent.braking != 0 && NavDot(agent.dvel, agent.dvel) > NavDot(agent.vel, agent.vel))
        {
            Approach(agent.vel, agent.dvel, maxDelta);
            NavCopy(agent.dvel, agent.vel);
            NavCopy(agent.nvel, agent.vel);
        }
        else if (agent.braking != 0)
        {
            // Slowing down skips the limit of maxAcceleration, since the braking speed was worked
            // out to end at the goal and a delayed one would carry the agent past it.
            NavCopy(agent.vel, agent.dvel);
            NavCopy(agent.nvel, agent.dvel);
        }
        else
        {
            Approach(agent.vel, agent.nvel, maxDelta);
        }
    }
    return nullptr;
}

// Turns each move into a measured velocity, then puts the agent back on the mesh and refreshes its
// corners. Those corners are what the wall pass of the next update starts from.
void* CrowdJobs::FinalizeJob(void* data)
{
    const Crowd::JobArg& view = ViewOf(data);
    Crowd& crowd = *view.state->crowd;
    const Crowd::JobRange range = view.state->ranges[view.k];
    dtNavMeshQuery* query = view.state->queries[view.k];
    const float dt = view.state->dt;
    const int end = range.first + range.count;
    for (int i = range.first; i < end; ++i)
    {
        CrowdAgent& agent = crowd.agents[crowd.activeAgents[i]];
        float moved[3];
        // Here measuredVel is still the position from before the move. The difference includes
        // collision pushes and travel on a connection, but not the correction by movePosition in
        // the second loop.
        NavSub(moved, agent.npos, agent.measuredVel);
        // A paused frame (dt 0) moves nobody; dividing would give NaN.
        for (int k = 0; k < 3; ++k)
            agent.measuredVel[k] = dt > 0.0f ? moved[k] / dt : 0.0f;
    }
    for (int i = range.first; i < end; ++i)
    {
        const int slot = crowd.activeAgents[i];
        CrowdAgent& agent = crowd.agents[slot];
        if (agent.state == CrowdAgent::kStateOffMesh)
        {
            // The corners were dropped on entering the connection, so there is no length to give
            // until the agent is back on the mesh.
            agent.remainingDistance = std::numeric_limits<float>::infinity();
            continue;
        }
        agent.corridor.movePosition(agent.npos, query, &crowd.filters[slot]);
        // The corridor may stop the move at the edge of the mesh, so its position replaces the one
        // that steering and collisions arrived at.
        NavCopy(agent.npos, agent.corridor.getPos());
        int count = 0;
        agent.corridor.findCorners(agent.cornerVerts, agent.cornerFlags, agent.cornerPolys, &count, CrowdAgent::kMaxCorners, query);
        agent.cornerCount = count;
        agent.remainingDistance = CrowdRemainingDistance(agent);
    }
    return nullptr;
}

// With 120 agents and 2 workers, 12 jobs would be allowed but the agents fill only 2 of at least
// 50, so the result is 2. With 1000 agents and 3 workers it is 16. The result is never 0, which
// Update relies on when it divides by it.
int Crowd::ComputeJobCount(int activeCount, int workerCount)
{
    if (workerCount <= 0 || activeCount < kAgentsPerJob)
        return 1;
    int jobs = 4 * workerCount + 4;
    if (jobs > kMaxJobs)
        jobs = kMaxJobs;
    const int byAgents = activeCount / kAgentsPerJob;
    return jobs < byAgents ? jobs : byAgents;
}

void Crowd::TakeSnapshot()
{
    for (int i = 0; i < activeAgentCount; ++i)
    {
        const CrowdAgent& agent = agents[activeAgents[i]];
        NavCopy(agentSnapshot[i].npos, agent.npos);
        NavCopy(agentSnapshot[i].vel, agent.vel);
        NavCopy(agentSnapshot[i].dvel, agent.dvel);
    }
}

// Runs the job once per range and comes back when all ranges are done. The jobs may run in any
// order or at the same time, so a job must not depend on what another one of its group writes.
void Crowd::RunJobGroup(void* (*job)(void*))
{
    const int jobs = jobState.jobCount;
    JobScheduler* scheduler = GetJobScheduler();
    int group = -1;
    if (jobs > 1 && scheduler != nullptr)
        group = scheduler->BeginGroup(jobs);
    if (group < 0)
    {
        // One job, or no group to be had: the jobs run here, in order.
        for (int k = 0; k < jobs; ++k)
            job(&jobArgs[k]);
        return;
    }
    // A job the scheduler does not take is run here at once, so that no range is left out of the
    // step.
    for (int k = 0; k < jobs; ++k)
        if (!scheduler->SubmitJob(group, job, &jobArgs[k], nullptr))
            job(&jobArgs[k]);
    scheduler->WaitForGroup(group);
}

// Enters the active agents and obstacles under the ids that FindNeighbours decodes. It has to run
// after the active lists are built and before the first job group, and the jobs then only read the
// grid.
void Crowd::RebuildProximityGrid()
{
    // Agents have first call on the room, and obstacles share what is left. If agents alone fill
    // the grid no obstacle is entered, so an obstacle's id still starts at activeAgentCount.
    const int n = activeAgentCount < NavProximityGrid::kMaxItems ? activeAgentCount : NavProximityGrid::kMaxItems;
    const int roomLeft = NavProximityGrid::kMaxItems - n;
    const int m = activeObstacleCount < roomLeft ? activeObstacleCount : roomLeft;
    float cellX = 0.0f, cellZ = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const CrowdAgent& agent = agents[activeAgents[i]];
        // The width of this agent's swept box: radius 0.5 and a velocity of 3 along x give 1 + 6 =
        // 7. The cells take the largest width on each axis, so that no box is wider than a cell.
        const float sx = 2.0f * agent.radius + 2.0f * std::fabs(agent.vel[0]);
        const float sz = 2.0f * agent.radius + 2.0f * std::fabs(agent.vel[2]);
        cellX = sx > cellX ? sx : cellX;
        cellZ = sz > cellZ ? sz : cellZ;
    }
    for (int j = 0; j < m; ++j)
    {
        const CrowdObstacle& obstacle = obstacles[activeObstacles[j]];
        const float sx = 2.0f * obstacle.radius + 2.0f * std::fabs(obstacle.velocity[0]);
        const float sz = 2.0f * obstacle.radius + 2.0f * std::fabs(obstacle.velocity[2]);
        cellX = sx > cellX ? sx : cellX;
        cellZ = sz > cellZ ? sz : cellZ;
    }
    // Every agent of no size standing still: any cell size will do.
    grid->clear(cellX > 0.0f ? cellX : 1.0f, cellZ > 0.0f ? cellZ : 1.0f);
    float box[4];
    for (int i = 0; i < n; ++i)
    {
        const CrowdAgent& agent = agents[activeAgents[i]];
        SweptBox(agent.npos, agent.vel, agent.radius, box);
        grid->addItem(uint16_t(i), box[0], box[1], box[2], box[3]);
    }
    for (int j = 0; j < m; ++j)
    {
        const CrowdObstacle& obstacle = obstacles[activeObstacles[j]];
        SweptBox(obstacle.position, obstacle.velocity, obstacle.radius, box);
        grid->addItem(uint16_t(n + j), box[0], box[1], box[2], box[3]);
    }
}

// Lets agents enter the connection their corners end at. It runs on the calling thread, where one
// agent's claim is visible to the next, so two agents cannot take the same connection in one
// frame.
void Crowd::OffMeshTriggers()
{
    for (int i = 0; i < activeAgentCount; ++i)
    {
        const int slot = activeAgents[i];
        CrowdAgent& agent = agents[slot];
        if (agent.state == CrowdAgent::kStateOffMesh)
            continue;
        const int last = agent.cornerCount - 1;
        const bool trigger = agent.cornerCount > 0 &&
            (agent.cornerFlags[last] & dtNavMeshQuery::kStraightPathOffMeshConnection) != 0 &&
            NavDistSqr2D(agent.npos, &agent.cornerVerts[last * 3]) < (2.25f * agent.radius) * (2.25f * agent.radius);
        if (!trigger)
        {
            // The connection is no longer the last corner or no longer near, for instance after a
            // new path, so the agent stops waiting and walks on.
            if (agent.state == CrowdAgent::kStateWaitingForOffMesh)
                agent.state = CrowdAgent::kStateWalking;
            continue;
        }
        // Set before the occupancy test, so an agent that finds the connection taken stands still
        // in this state and tries again on the next update.
        agent.state = CrowdAgent::kStateWaitingForOffMesh;
        const unsigned int conRef = agent.cornerPolys[last];
        if (IsConnectionOccupied(conRef))
            continue;
        CrowdAgentAnimation& anim = agentAnimations[slot];
        if (agent.corridor.moveOverOffMeshConnection(conRef, anim.startPos, anim.endPos, navMesh))
        {
            OccupiedInsert(conRef);
            NavCopy(anim.initPos, agent.npos);
            anim.conRef = conRef;
            anim.t = 0.0f;
            // The length is horizontal only, so a connection straight up or down has a tmax of 0.
            anim.tmax = std::sqrt(NavDistSqr2D(anim.startPos, anim.endPos));
            agent.state = CrowdAgent::kStateOffMesh;
            // Corners and neighbours belong to the ground being left; with both lists empty, the
            // later steps of this frame find nothing to act on.
            agent.cornerCount = 0;
            agent.neighbourCount = 0;
        }
        else
        {
            agent.corridor.setValid(false);
        }
    }
}

// Pushes overlapping discs apart over a few rounds. Each round first works out every displacement
// from unchanged positions and then applies them together, so the result does not depend on the
// order of the agents. The neighbour lists are not renewed between rounds.
void Crowd::ResolveCollisions()
{
    for (int iter = 0; iter < kCollisionIterations; ++iter)
    {
        for (int i = 0; i < activeAgentCount; ++i)
        {
            const int slot = activeAgents[i];
            CrowdAgent& agent = agents[slot];
            // Zeroed before the state check because the second loop adds disp for every agent,
            // including those on a connection.
            agent.disp[0] = agent.disp[1] = agent.disp[2] = 0.0f;
            if (agent.state == CrowdAgent::kStateOffMesh)
                continue;
            float count = 0.0f;
            for (int n = 0; n < agent.neighbourCount; ++n)
            {
                const int id = agent.neighbours[n].id;
                const float* otherPos;
                float otherRadius;
                int otherPriority, otherIndex;
                if (id < activeAgentCount)
                {
                    const int otherSlot = activeAgents[id];
                    const CrowdAgent& other = agents[otherSlot];
                    otherPos = other.npos;
                    otherRadius = other.radius;
                    otherPriority = other.priority;
                    otherIndex = otherSlot;
                }
                else
                {
                    const CrowdObstacle& obstacle = obstacles[activeObstacles[id - activeAgentCount]];
                    otherPos = obstacle.position;
                    otherRadius = obstacle.radius;
                    otherPriority = 255;
                    otherIndex = activeAgentCount;
                }
                float diff[3];
                NavSub(diff, agent.npos, otherPos);
                diff[1] = 0.0f;
                const float distSqr = NavDot2D(diff, diff);
                const float reach = agent.radius + otherRadius;
                if (distSqr > reach * reach)
                    continue;
                const float dist = std::sqrt(distSqr);
                float pen;
                if (dist < 0.0001f)
                {
                    // On top of each other: apart sideways, in opposite
                    // directions for the two.
                    if (otherIndex < slot)
                    {
                        diff[0] = -agent.dvel[2];
                        diff[2] = agent.dvel[0];
                    }
                    else
                    {
                        diff[0] = agent.dvel[2];
                        diff[2] = -agent.dvel[0];
                    }
                    pen = 0.01f;
                }
                else
                {
                    const float pw = agent.priority == otherPriority ? 0.5f : (agent.priority < otherPriority ? 1.0f : 0.0f);
                    // With radii of 0.5 and a distance of 0.8 the overlap is 0.2. At equal
                    // priority the factor is 0.2 * 0.5 * 0.7 / 0.8 = 0.0875, and diff has length
                    // 0.8, so each agent moves 0.07 and 0.06 of overlap remains for the next
                    // round. Taking less than the full overlap keeps crowded agents from bouncing.
                    pen = (reach - dist) * pw * 0.7f / dist;
                }
                NavMad(agent.disp, agent.disp, diff, pen);
                count += 1.0f;
            }
            if (count > 0.0001f)
                for (float& v : agent.disp)
                    v /= count;
        }
        for (int i = 0; i < activeAgentCount; ++i)
        {
            CrowdAgent& agent = agents[activeAgents[i]];
            NavAdd(agent.npos, agent.npos, agent.disp);
        }
    }
}

void Crowd::AnimateOffMesh(float dt)
{
    for (int i = 0; i < activeAgentCount; ++i)
    {
        const int slot = activeAgents[i];
        CrowdAgent& agent = agents[slot];
        CrowdAgentAnimation& anim = agentAnimations[slot];
        // A conRef of 0 means no connection is being crossed. Without the automatic flag the agent
        // is left where it is, on the connection.
        if (agent.stopped != 0 || anim.conRef == 0 || (agent.updateFlags & CrowdAgent::kAutoTraverseOffMesh) == 0)
            continue;
        anim.t += dt * 2.0f * agent.maxSpeed;
        if (anim.t > anim.tmax)
            CompleteOffMeshConnection(slot);
        // Splits the crossing into a short approach from where the agent stood to the connection's
        // start, and the crossing proper. With radius 0.5 and tmax 4 the approach lasts until t =
        // 0.6, the smaller of 1.125 and 0.6, and leaves a span of 3.4.
        const float ta = 2.25f * agent.radius < 0.15f * anim.tmax ? 2.25f * agent.radius : 0.15f * anim.tmax;
        float leg[3];
        if (anim.t < ta)
        {
            NavSub(leg, anim.startPos, anim.initPos);
            NavLerp(agent.npos, anim.initPos, anim.startPos, anim.t / ta);
        }
        else
        {
            NavSub(leg, anim.endPos, anim.startPos);
            const float span = anim.tmax - ta;
            // A connection without horizontal length (straight up or down)
            // has no span to divide by: the agent is at its end.
            if (span <= 1e-6f)
                NavCopy(agent.npos, anim.endPos);
            else
                NavLerp(agent.npos, anim.startPos, anim.endPos, (anim.t - ta) / span);
        }
        const float len = Length2D(leg);
        // A leg without horizontal length is not normalised, which would divide by zero; its x and
        // z are already 0.
        agent.vel[0] = len > 0.0f ? leg[0] / len : leg[0];
        agent.vel[1] = 0.0f;
        agent.vel[2] = len > 0.0f ? leg[2] / len : leg[2];
        agent.vel[0] *= agent.maxSpeed;
        agent.vel[2] *= agent.maxSpeed;
    }
}

// Runs one frame on the calling thread and returns when all of its jobs are done. It does nothing
// until the agents, the query and the grid exist. A dt of 0 passes the checks and leaves walking
// agents without a step of their own.
void Crowd::Update(float dt, dtContext* profiler)
{
    if (agents == nullptr || navquery == nullptr || grid == nullptr)
        return;
    // A step that is not a number would reach every agent.
    if (!std::isfinite(dt))
        return;
    // Listed in slot order and afresh each time, so agents added or removed since the last frame
    // are taken in here. All ids of this frame refer to these lists.
    activeAgentCount = 0;
    for (int i = 0; i < maxAgents; ++i)
        if (agents[i].active != 0)
            activeAgents[activeAgentCount++] = i;
    activeObstacleCount = 0;
    for (int i = 0; i < maxObstacles; ++i)
        if (obstacleInUse[i] != 0)
            activeObstacles[activeObstacleCount++] = i;

    if (activeAgentCount > 0)
    {
        // Comes before OffMeshTriggers, which relies on the set to tell which connections are
        // taken.
        RebuildOccupied();
        const bool timed = profiler != nullptr && profiler->enabled;
        if (timed)
            profiler->startTimer(kTimerMoveRequests);
        UpdateMoveRequests();
        UpdateTopologyOptimization(dt);
        if (timed)
        {
            profiler->stopTimer(kTimerMoveRequests);
            profiler->startTimer(kTimerGrid);
        }
        RebuildProximityGrid();
        if (timed)
            profiler->stopTimer(kTimerGrid);
    }

    JobScheduler* scheduler = GetJobScheduler();
    const int workers = scheduler != nullptr ? scheduler->GetWorkerCount() : 0;
    const int jobs = ComputeJobCount(activeAgentCount, workers);
    lastJobCount = jobs;
    jobState.crowd = this;
    jobState.dt = dt;
    jobState.jobCount = jobs;
    jobState.snapshot = agentSnapshot;
    int assigned = 0;
    for (int k = 0; k < jobs; ++k)
    {
        // Dividing what is left by the jobs left spreads the remainder and covers every agent: 160
        // agents in 3 jobs give 53, 53 and 54. With no active agent there is one job with an empty
        // range.
        const int count = (activeAgentCount - assigned) / (jobs - k);
        jobState.ranges[k] = {assigned, count};
        assigned += count;
    }

    RunJobGroup(&CrowdJobs::NeighboursAndCornersJob);
    OffMeshTriggers();
    // Has to follow OffMeshTriggers and precede steering, whose jobs read neighbours' positions
    // from it.
    TakeSnapshot();
    RunJobGroup(&CrowdJobs::SteeringJob);
    // Taken again because steering has set new dvel values, and new positions and velocities for
    // agents that stopped. Without it avoidance would work with the wishes of the frame before.
    TakeSnapshot();
    RunJobGroup(&CrowdJobs::AvoidanceAndIntegrationJob);
    // Collisions come after all agents have moved, and connections after that, so that nothing
    // pushes an agent off its line of travel. FinalizeJob is last because it measures the whole
    // move and fits the final position to the mesh.
    ResolveCollisions();
    AnimateOffMesh(dt);
    RunJobGroup(&CrowdJobs::FinalizeJob);
}
