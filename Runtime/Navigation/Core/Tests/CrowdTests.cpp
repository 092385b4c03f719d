/*
 * Drives whole crowds over small test meshes and checks where the agents end up and what state
 * they pass through. The fixture builds an L-shaped scene, a crowd on its mesh and a separate
 * query that measures how far an agent is from the mesh. Most tests add agents, request targets,
 * step Update() at a fixed rate and look at the agents between steps. Agents are addressed by
 * handle, and a new target takes effect through Update(), not at the request. Two tests replace
 * the global job scheduler to check how many jobs an update uses.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>
#include "Runtime/Core/JobScheduler.h"
#include "Runtime/Navigation/Core/Crowd.h"
#include "Runtime/Navigation/Core/NavGeometry.h"
#include "Runtime/Navigation/Core/Tests/NavCrowdScene.h"

namespace
{
// At this step 600 updates are ten seconds of walking and 300 are five.
constexpr float kDt = 1.0f / 60.0f;

// The scene comes first, since the query and the crowd are both given its mesh. The crowd starts
// with room for 4 agents and 100 search iterations per update; tests that need a slow search call
// Init() again with 2.
class CrowdTest : public testing::Test
{
protected:
    void SetUp() override
    {
        scene.Build();
        query = createNavMeshQuery(&scene.mesh, 64);
        ASSERT_NE(query, nullptr);
        ASSERT_TRUE(crowd.Init(4, 100));
        ASSERT_TRUE(crowd.SetNavMesh(&scene.mesh, 0.5f));
    }
    void TearDown() override { destroyNavMeshQuery(query); }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
    // add the caller gets -1.
    int Add(float x, float z, const CrowdAgentParams& params = NavCrowdTestAgent(), float y = 0.0f)
    {
        const float pos[] = {x, y, z};
        int handle = -1;
        EXPECT_TRUE(crowd.AddAgent(handle, pos, params)) << x << ", " << z;
        return handle;
    }
    // The target is moved to the nearest point of the mesh before it is requested. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void MoveTo(int handle, float x, float z, float y = 0.0f)
    {
        const float pos[] = {x, y, z};
        float nearest[3];
        const unsigned int ref = NavCrowdPolyAt(scene.mesh, pos, nearest);
        ASSERT_NE(ref, 0u);
        ASSERT_TRUE(crowd.RequestMoveTarget(handle, ref, nearest));
    }
    // The distance from a point to the mesh under it.
    float OffMesh(const float* pos) const
    {
        const float extents[] = {1.0f, 1.0f, 1.0f};
        unsigned int ref = 0;
        float nearest[3];
        query->findNearestPoly(pos, extents, filter, &ref, nearest);
        // Infinity when no polygon is found, so that the less-than checks of the callers fail
        // instead of passing on a distance of 0.
        return ref == 0 ? std::numeric_limits<float>::infinity() : NavDist(pos, nearest);
    }

    // Declared before the crowd and so destroyed after it, which keeps the mesh alive as long as
    // the crowd that points to it.
    NavCrowdLScene scene;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    Crowd crowd;
};

// Height is left out, so checks on the upper floor have to compare y separately.
float Dist2D(const float* a, float x, float z)
{
    const float p[] = {x, 0, z};
    return std::sqrt(NavDistSqr2D(a, p));
}
} // namespace

TEST(CrowdJobs, JobCountsFollowAgentsAndWorkers)
{
    struct Case
    {
        int agents, workers, jobs;
    };
    // One job per full 50 agents and at least one: 99 agents give 1, and 500 give 10 on seven
    // workers. The 2000 agents would make 40 jobs, but three workers cap them at 16; one worker
    // caps 500 agents at 8, and without workers there is one job.
    const Case cases[] = {
        {49, 3, 1}, {50, 3, 1}, {100, 3, 2}, {2000, 3, 16}, {2000, 0, 1}, {500, 1, 8}, {500, 7, 10}, {0, 3, 1}, {99, 7, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Crowd::ComputeJobCount(c.agents, c.workers), c.jobs) << c.agents << " agents, " << c.workers << " workers";
}

// By way of the corner at (16, 8) the path is about 14.6 + 13.9 = 28.5 units long, to be walked in
// ten seconds.
TEST_F(CrowdTest, AnAgentWalksTheLPastItsInnerCorner)
{
    const int agent = Add(2, 4);
    MoveTo(agent, 21, 21);
    float closestToCorner = 1e9f;
    bool arrived = false;
    for (int f = 0; f < 600; ++f)
    {
        crowd.Update(kDt, nullptr);
        const CrowdAgent* a = crowd.GetAgent(agent);
        ASSERT_TRUE(NavIsFinite(a->npos) && NavIsFinite(a->vel)) << f;
        // Checked in every frame, because an agent could cut across the missing part of the L and
        // still end at its target.
        ASSERT_LT(OffMesh(a->npos), 1e-3f) << "frame " << f;
        closestToCorner = std::fmin(closestToCorner, Dist2D(a->npos, 16, 8));
        // Arrival needs a velocity of exactly zero, not just a small distance. The loop runs on
        // afterwards, so the checks below also show that the agent stays there.
        if (Dist2D(a->npos, 21, 21) < 0.01f && a->vel[0] == 0.0f && a->vel[2] == 0.0f)
            arrived = true;
    }
    EXPECT_TRUE(arrived);
    const CrowdAgent* a = crowd.GetAgent(agent);
    EXPECT_LT(Dist2D(a->npos, 21, 21), 0.01f);
    EXPECT_NEAR(crowd.GetRemainingDistance(agent), 0.0f, 0.01f);
    EXPECT_LE(closestToCorner, 2.0f * 0.4f) << "it turns at the corner of the string-pulled path";
}

TEST_F(CrowdTest, FiftyAgentsWalkTheLEachToItsOwnPlace)
{
    // Drops a scheduler left from elsewhere, so that the worker count is known to be three.
    DestroyJobScheduler();
    CreateJobScheduler(3);
    std::vector<int> agents;
    std::vector<std::pair<float, float>> targets;
    // Radius 0.3 on places 1.5 apart: an agent fits between two that have
    // arrived.
    for (int i = 0; i < 50; ++i)
    {
        // Starts fill ten columns and five rows, x from 9 to 22.5 and z from 1 to 7. Targets fill
        // five columns and ten rows, x from 17 to 23 and z from 9.5 to 23. The free gap between
        // two arrived neighbours is 1.5 - 0.6 = 0.9, wider than an agent's 0.6.
        agents.push_back(Add(9.0f + 1.5f * float(i % 10), 1.0f + 1.5f * float(i / 10), NavCrowdTestAgent(0.3f)));
        targets.push_back({17.0f + 1.5f * float(i % 5), 9.5f + 1.5f * float(i / 5)});
        MoveTo(agents.back(), targets.back().first, targets.back().second);
    }
    // Doubling from 4 goes through 8, 16 and 32, and 64 is the first size that holds 50.
    EXPECT_EQ(crowd.GetMaxAgents(), 64) << "grown from 4, handles kept";
    for (int f = 0; f < 600; ++f)
    {
        crowd.Update(kDt, nullptr);
        for (int h : agents)
        {
            const CrowdAgent* a = crowd.GetAgent(h);
            ASSERT_TRUE(NavIsFinite(a->npos)) << h;
            ASSERT_LT(OffMesh(a->npos), 1e-3f) << "agent " << h << " frame " << f;
        }
    }
    EXPECT_EQ(crowd.GetLastJobCount(), 1) << "50 agents: 50 / 50 = 1 job";
    for (size_t i = 0; i < agents.size(); ++i)
    {
        const CrowdAgent* a = crowd.GetAgent(agents[i]);
        // Looser than the 0.01 for a lone agent, since neighbours may push each other off their
        // exact places.
        EXPECT_LT(Dist2D(a->npos, targets[i].first, targets[i].second), 0.3f) << "agent " << i << " in state " << int(a->state) << " at " << a->npos[0] << ", "
                                                                                    << a->npos[2];
    }
    DestroyJobScheduler();
}

// Both goals can only be reached over an off-mesh connection: one leads across a gap, the other to
// a floor at height 4.
TEST_F(CrowdTest, AnAgentTakesAConnectionAcrossAndOneStraightUp)
{
    struct Case
    {
        const char* what;
        float tx, ty, tz;
    };
    const Case cases[] = {{"across to the island", 11, 0, 20}, {"up to the upper floor", 22, 4, 22}};
    for (const Case& c : cases)
    {
        int agent = Add(20, 12);
        MoveTo(agent, c.tx, c.tz, c.ty);
        // Proves that the connection was used. The climb may never show the off-mesh state between
        // two updates, so a height above 3 counts as well.
        bool traversed = false;
        for (int f = 0; f < 600; ++f)
        {
            crowd.Update(kDt, nullptr);
            const CrowdAgent* a = crowd.GetAgent(agent);
            ASSERT_TRUE(NavIsFinite(a->npos) && NavIsFinite(a->vel) && NavIsFinite(a->measuredVel)) << c.what << " frame " << f;
            ASSERT_TRUE(a->corridor.isValid()) << c.what << " frame " << f;
            // A connection without length is crossed within one update.
            traversed = traversed || a->state == CrowdAgent::kStateOffMesh || a->npos[1] > 3.0f;
            // On a connection the agent is between polygons, where a distance to the mesh says
            // nothing.
            if (a->state != CrowdAgent::kStateOffMesh)
            {
                ASSERT_LT(OffMesh(a->npos), 1e-3f) << c.what << " frame " << f;
            }
        }
        const CrowdAgent* a = crowd.GetAgent(agent);
        EXPECT_TRUE(traversed) << c.what;
        EXPECT_EQ(a->state, CrowdAgent::kStateWalking) << c.what;
        // The animation record must be free again, or the connection would still count as taken.
        EXPECT_EQ(crowd.GetAgentAnimation(agent)->conRef, 0u) << c.what;
        EXPECT_LT(Dist2D(a->npos, c.tx, c.tz), 0.05f) << c.what;
        EXPECT_NEAR(a->npos[1], c.ty, 0.05f) << c.what;
        // Clears the start point for the next case.
        crowd.RemoveAgent(agent);
        EXPECT_EQ(agent, -1);
    }
}

// The second agent starts 1.5 behind the first, so it reaches the entry while the first is still
// crossing.
TEST_F(CrowdTest, AnAgentWaitsWhileAnotherIsOnTheConnection)
{
    const int first = Add(18, 17);
    const int second = Add(18, 15.5f);
    MoveTo(first, 11, 20);
    MoveTo(second, 11, 19);
    bool waited = false;
    for (int f = 0; f < 600; ++f)
    {
        crowd.Update(kDt, nullptr);
        const CrowdAgent* a = crowd.GetAgent(first);
        const CrowdAgent* b = crowd.GetAgent(second);
        ASSERT_FALSE(a->state == CrowdAgent::kStateOffMesh && b->state == CrowdAgent::kStateOffMesh) << "one at a time, frame " << f;
        if (b->state == CrowdAgent::kStateWaitingForOffMesh && a->state == CrowdAgent::kStateOffMesh)
        {
            waited = true;
            EXPECT_EQ(b->desiredSpeed, 0.0f);
        }
    }
    // Without this the test would also pass if the two never met at the connection.
    EXPECT_TRUE(waited);
    // The goals are one unit apart, so both agents can stand within 0.4 of their own.
    EXPECT_LT(Dist2D(crowd.GetAgent(first)->npos, 11, 20), 0.4f);
    EXPECT_LT(Dist2D(crowd.GetAgent(second)->npos, 11, 19), 0.4f);
}

TEST_F(CrowdTest, ArrivalSnapsToTheTargetAndStops)
{
    const int agent = Add(2, 4);
    MoveTo(agent, 6, 4);
    int snapFrame = -1;
    for (int f = 0; f < 300 && snapFrame < 0; ++f)
    {
        // Measured before the update. Together with the check after it, this shows that the last
        // step ended on the target itself and the agent did not creep towards it.
        const float before = Dist2D(crowd.GetAgent(agent)->npos, 6, 4);
        crowd.Update(kDt, nullptr);
        const CrowdAgent* a = crowd.GetAgent(agent);
        // Frame 0 is left out, because a standing agent has zero velocity too.
        if (a->vel[0] == 0.0f && a->vel[2] == 0.0f && a->corridor.getPathCount() == 1 && f > 0)
        {
            snapFrame = f;
            EXPECT_GT(before, 0.0f);
            EXPECT_LT(Dist2D(a->npos, 6, 4), 1e-4f) << "snapped in the frame it arrived";
        }
    }
    EXPECT_GE(snapFrame, 0);
    EXPECT_NEAR(crowd.GetRemainingDistance(agent), 0.0f, 1e-3f);
}

TEST_F(CrowdTest, SlotsGrowKeepHandlesAndFarAddsLeaveThemFree)
{
    const float far[] = {100, 0, 100};
    // A value other than -1, to show that a failed add overwrites the handle.
    int handle = 7;
    EXPECT_FALSE(crowd.AddAgent(handle, far, NavCrowdTestAgent()));
    EXPECT_EQ(handle, -1);
    const float nan[] = {std::nanf(""), 0, 1};
    EXPECT_FALSE(crowd.AddAgent(handle, nan, NavCrowdTestAgent()));
    std::vector<int> handles;
    // The ninth agent makes the crowd grow a second time, from 4 to 8 to 16. Each agent has its
    // own x, so a slot mixed up while growing would show.
    for (int i = 0; i < 9; ++i)
        handles.push_back(Add(1.0f + float(i), 2.0f));
    EXPECT_EQ(handles[0], 0) << "the far add left slot 0 free";
    EXPECT_EQ(crowd.GetMaxAgents(), 16);
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(handles[size_t(i)], i);
        EXPECT_FLOAT_EQ(crowd.GetAgent(i)->npos[0], 1.0f + float(i)) << "kept through the growth";
        EXPECT_EQ(crowd.GetAgent(i)->corridor.getPathCount(), 1);
    }
    // A removed slot is the next one taken, without the costs and mask of
    // the agent that had it.
    const float costs[] = {5.0f, 7.0f};
    // Two costs, for areas 0 and 1. The agent that takes the slot next must find both back at 1.
    crowd.SetAgentLayerCosts(handles[3], costs, 2);
    EXPECT_FLOAT_EQ(crowd.GetAgentFilter(handles[3])->areaCost[1], 7.0f);
    int third = handles[3];
    crowd.RemoveAgent(third);
    EXPECT_EQ(third, -1);
    // With a mask of its own, the new agent also shows that the filter takes the mask from its
    // parameters.
    CrowdAgentParams masked = NavCrowdTestAgent();
    masked.walkableMask = 0x3u;
    EXPECT_EQ(Add(3, 3, masked), 3);
    EXPECT_FLOAT_EQ(crowd.GetAgentFilter(3)->areaCost[0], 1.0f);
    EXPECT_FLOAT_EQ(crowd.GetAgentFilter(3)->areaCost[1], 1.0f);
    EXPECT_EQ(crowd.GetAgentFilter(3)->includeFlags, 0x3u);
    // Obstacles grow the same way.
    std::vector<int> obstacles;
    for (int i = 0; i < 6; ++i)
    {
        int o = -1;
        EXPECT_TRUE(crowd.AddObstacle(o));
        obstacles.push_back(o);
    }
    EXPECT_EQ(obstacles, std::vector<int>({0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(crowd.GetObstacleCount(), 6);
    // Freeing one in the middle shows that the lowest free slot is used again, not one at the end.
    int o = obstacles[1];
    crowd.RemoveObstacle(o);
    EXPECT_EQ(o, -1);
    EXPECT_TRUE(crowd.AddObstacle(o));
    EXPECT_EQ(o, 1);
}

TEST_F(CrowdTest, AMaskChangeDuringASearchLeavesTheCorridorStale)
{
    // Two iterations per update keep the search running over several frames, which leaves time to
    // change the mask in between.
    ASSERT_TRUE(crowd.Init(4, 2));
    ASSERT_TRUE(crowd.SetNavMesh(&scene.mesh, 0.5f));
    const int agent = Add(2, 4);
    MoveTo(agent, 21, 21);
    crowd.Update(kDt, nullptr);
    ASSERT_EQ(crowd.GetAgent(agent)->movePending, 1) << "the search takes several frames at 2 iterations";
    CrowdAgentParams params = NavCrowdTestAgent();
    // A new mask while the search runs: the path was searched with the old filter, so its result
    // is still taken over but marked for a new search.
    params.walkableMask = 0xffu;
    crowd.UpdateAgentParameters(agent, params);
    // The frame limit keeps a search that never ends from hanging the test.
    for (int f = 0; f < 20 && crowd.GetAgent(agent)->movePending != 0; ++f)
        crowd.Update(kDt, nullptr);
    ASSERT_EQ(crowd.GetAgent(agent)->movePending, 0);
    EXPECT_GT(crowd.GetAgent(agent)->corridor.getPathCount(), 1);
    EXPECT_TRUE(crowd.GetAgent(agent)->corridor.isStale());

    // Without a change the result is current.
    const int other = Add(4, 4);
    MoveTo(other, 21, 21);
    for (int f = 0; f < 20 && crowd.GetAgent(other)->movePending != 0; ++f)
        crowd.Update(kDt, nullptr);
    EXPECT_FALSE(crowd.GetAgent(other)->corridor.isStale());
}

// Two agents at the same point have no direction between them to push along, and normalizing the
// zero offset would give NaN. Both head along x, so the push has to show in z.
TEST_F(CrowdTest, AgentsOnOneSpotArePushedApartSideways)
{
    const int a = Add(4, 4);
    const int b = Add(4, 4);
    MoveTo(a, 12, 4);
    MoveTo(b, 12, 4.5f);
    for (int f = 0; f < 3; ++f)
        crowd.Update(kDt, nullptr);
    const CrowdAgent* pa = crowd.GetAgent(a);
    const CrowdAgent* pb = crowd.GetAgent(b);
    EXPECT_GT(std::fabs(pa->npos[2] - pb->npos[2]), 0.001f) << "apart across their way (z)";
    EXPECT_TRUE(NavIsFinite(pa->npos) && NavIsFinite(pb->npos));
}

TEST_F(CrowdTest, WithoutNeighboursTheDesiredVelocityIsTaken)
{
    CrowdAgentParams alone = NavCrowdTestAgent();
    // Only braking is left on, so avoidance is off and the agent must collect neither neighbours
    // nor walls, although another agent stands half a unit away.
    alone.updateFlags = CrowdAgent::kAutoBraking;
    const int a = Add(4, 4, alone);
    Add(4.5f, 4);
    MoveTo(a, 12, 4);
    for (int f = 0; f < 10; ++f)
    {
        crowd.Update(kDt, nullptr);
        const CrowdAgent* agent = crowd.GetAgent(a);
        EXPECT_EQ(agent->neighbourCount, 0);
        EXPECT_EQ(agent->boundary.getSegmentCount(), 0);
        // Compared exactly, because the desired velocity has to be copied, not computed again.
        EXPECT_EQ(agent->nvel[0], agent->dvel[0]);
        EXPECT_EQ(agent->nvel[2], agent->dvel[2]);
    }
}

TEST_F(CrowdTest, InputThatIsNotANumberNeverReachesAnAgent)
{
    const int a = Add(4, 4);
    MoveTo(a, 12, 4);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float bad[] = {nan, 0, 4};
    // Bad values go in through each kind of call: a move, a target, agent parameters, obstacle
    // data and the time step.
    crowd.MoveAgent(a, bad);
    EXPECT_FALSE(crowd.RequestMoveTarget(a, 1, bad));
    CrowdAgentParams params = NavCrowdTestAgent();
    params.maxSpeed = nan;
    params.radius = std::numeric_limits<float>::infinity();
    crowd.UpdateAgentParameters(a, params);
    int o = -1;
    ASSERT_TRUE(crowd.AddObstacle(o));
    // On the agent's way from x 4 to 12, so the obstacle's velocity and size are really used.
    const float here[] = {6, 0, 4};
    crowd.SetObstaclePosition(o, here);
    crowd.SetObstacleVelocity(o, bad);
    crowd.SetObstacleSize(o, nan, 2);
    crowd.Update(nan, nullptr);
    // Plain updates follow, because a NaN that was stored anywhere would spread into position and
    // velocity within a few steps.
    for (int f = 0; f < 30; ++f)
        crowd.Update(kDt, nullptr);
    const CrowdAgent* agent = crowd.GetAgent(a);
    EXPECT_TRUE(NavIsFinite(agent->npos));
    EXPECT_TRUE(NavIsFinite(agent->vel));
}

TEST_F(CrowdTest, RemainingDistanceAndTheParameterSets)
{
    const int a = Add(2, 4);
    // The stored distance is -1 until it is first asked for; GetRemainingDistance() then works it
    // out.
    EXPECT_EQ(crowd.GetAgent(a)->remainingDistance, -1.0f);
    EXPECT_NEAR(crowd.GetRemainingDistance(a), 0.0f, 1e-4f) << "one polygon, the target where it stands";
    // A goal on the island: the corners end at the connection's entry, not
    // at the goal.
    MoveTo(a, 11, 20);
    crowd.Update(kDt, nullptr);
    EXPECT_EQ(crowd.GetRemainingDistance(a), std::numeric_limits<float>::infinity());
    // Without the connection the corridor is partial; it ends in reach.
    ASSERT_EQ(scene.mesh.setOffMeshConnectionActive(scene.mesh.encodeOffMeshConnectionRef(4, 0), 0), kNavSuccess);
    // The same goal as before, now out of reach: the path ends at the closest place it can get to,
    // so its length is known and finite.
    MoveTo(a, 11, 20);
    crowd.Update(kDt, nullptr);
    EXPECT_TRUE(crowd.GetAgent(a)->corridor.isPartial());
    EXPECT_TRUE(std::isfinite(crowd.GetRemainingDistance(a)));

    // Five sets, 0 to 4, all with the same defaults; index 5 is already out of range and gives
    // null.
    for (int i = 0; i < 5; ++i)
    {
        const NavAvoidanceParams* p = crowd.GetObstacleAvoidanceParams(i);
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->velBias, 0.7f);
        EXPECT_FLOAT_EQ(p->horizTime, 2.0f);
        EXPECT_EQ(p->adaptiveDivs, 7);
        EXPECT_EQ(p->adaptiveRings, 3);
        EXPECT_EQ(p->adaptiveDepth, 3);
    }
    EXPECT_EQ(crowd.GetObstacleAvoidanceParams(5), nullptr);
    NavAvoidanceParams changed;
    changed.adaptiveDivs = 12;
    crowd.SetObstacleAvoidanceParams(2, changed);
    EXPECT_EQ(crowd.GetObstacleAvoidanceParams(2)->adaptiveDivs, 12);
}

// 100 agents are two full groups of 50, below the 16 jobs that three workers allow.
TEST(CrowdJobs, OneHundredAgentsRunInTwoJobsOnThreeWorkers)
{
    NavCrowdOpenScene scene;
    scene.Build();
    DestroyJobScheduler();
    CreateJobScheduler(3);
    Crowd crowd;
    ASSERT_TRUE(crowd.Init(100, 100));
    ASSERT_TRUE(crowd.SetNavMesh(&scene.mesh, 0.5f));
    for (int i = 0; i < 100; ++i)
    {
        // A ten by ten grid with 3 units between agents, from 2 to 29 on both axes.
        const float pos[] = {2.0f + float(i % 10) * 3.0f, 0.0f, 2.0f + float(i / 10) * 3.0f};
        int h = -1;
        ASSERT_TRUE(crowd.AddAgent(h, pos, NavCrowdTestAgent()));
    }
    crowd.Update(kDt, nullptr);
    EXPECT_EQ(crowd.GetLastJobCount(), 2);
    DestroyJobScheduler();
}

namespace
{
// Notes a start as the label and a stop as its negative, so that one list shows order, pairing and
// nesting.
class RecordTimers : public dtContext
{
public:
    void startTimer(int label) override { calls.push_back(label); }
    void stopTimer(int label) override { calls.push_back(-label); }
    std::vector<int> calls;
};
} // namespace

TEST_F(CrowdTest, TheProfilerTimesRequestsAndTheGridWhenEnabled)
{
    RecordTimers timers;
    crowd.Update(kDt, &timers);
    EXPECT_TRUE(timers.calls.empty()) << "disabled";
    timers.enabled = true;
    crowd.Update(kDt, &timers);
    EXPECT_TRUE(timers.calls.empty()) << "no agent: the steps are skipped";
    Add(2, 4);
    crowd.Update(kDt, &timers);
    // Label 6 is closed before 4 opens, so the two steps are timed one after the other and not
    // nested.
    EXPECT_EQ(timers.calls, std::vector<int>({6, -6, 4, -4}));
}

TEST_F(CrowdTest, RequestsForTheOwnPolygonAndAdjustmentsGoThroughTheQueue)
{
    const int agent = Add(2, 2);
    // The goal in the polygon the agent stands on.
    MoveTo(agent, 3, 3);
    const CrowdAgent* a = crowd.GetAgent(agent);
    // Even a goal in the agent's own polygon waits for the next update instead of being set at
    // once.
    EXPECT_EQ(a->movePending, 1);
    crowd.Update(kDt, nullptr);
    EXPECT_EQ(a->movePending, 0);
    EXPECT_EQ(a->corridor.getPathCount(), 1);
    EXPECT_FLOAT_EQ(a->corridor.getTarget()[0], 3.0f);

    // A slow search (2 iterations a frame) and two adjustments while it runs:
    // both move the goal, and the path ends where the second put it.
    ASSERT_TRUE(crowd.Init(4, 2));
    ASSERT_TRUE(crowd.SetNavMesh(&scene.mesh, 0.5f));
    const int walker = Add(2, 4);
    MoveTo(walker, 21, 17);
    crowd.Update(kDt, nullptr);
    ASSERT_EQ(crowd.GetAgent(walker)->movePending, 1);
    float nearest[3];
    const float first[] = {21, 0, 19}, second[] = {21, 0, 21};
    // The search still runs to the first goal; the adjustments must be applied to its result when
    // it comes in.
    ASSERT_TRUE(crowd.AdjustMoveTarget(walker, NavCrowdPolyAt(scene.mesh, first, nearest), first));
    crowd.Update(kDt, nullptr);
    ASSERT_TRUE(crowd.AdjustMoveTarget(walker, NavCrowdPolyAt(scene.mesh, second, nearest), second));
    for (int f = 0; f < 30 && crowd.GetAgent(walker)->movePending != 0; ++f)
        crowd.Update(kDt, nullptr);
    const CrowdAgent* w = crowd.GetAgent(walker);
    ASSERT_EQ(w->movePending, 0);
    EXPECT_NEAR(w->corridor.getTarget()[0], 21.0f, 1e-4f);
    EXPECT_NEAR(w->corridor.getTarget()[2], 21.0f, 1e-4f);
    // The last polygon has to follow as well, not only the target point.
    EXPECT_EQ(w->corridor.getLastPoly(), NavCrowdPolyAt(scene.mesh, second, nearest));
    // An adjustment of an agent without a search moves its corridor's end.
    const float third[] = {21, 0, 22.5f};
    ASSERT_TRUE(crowd.AdjustMoveTarget(walker, NavCrowdPolyAt(scene.mesh, third, nearest), third));
    crowd.Update(kDt, nullptr);
    EXPECT_NEAR(w->corridor.getTarget()[2], 22.5f, 1e-4f);
}

TEST_F(CrowdTest, ObstaclesAndHigherPrioritiesAreAvoidedLowerOnesIgnored)
{
    // A standing obstacle in the way: the agent passes it without touching.
    const int agent = Add(1, 4);
    MoveTo(agent, 15, 4);
    int obstacle = -1;
    ASSERT_TRUE(crowd.AddObstacle(obstacle));
    // Right on the straight line from (1, 4) to (15, 4), so the agent has to leave it.
    const float at[] = {8, 0, 4};
    crowd.SetObstaclePosition(obstacle, at);
    crowd.SetObstacleSize(obstacle, 0.6f, 2.0f);
    float closest = 1e9f;
    for (int f = 0; f < 400; ++f)
    {
        crowd.Update(kDt, nullptr);
        closest = std::fmin(closest, Dist2D(crowd.GetAgent(agent)->npos, 8, 4));
    }
    // The two radii add up to 1.0, and 0.05 is allowed for overlap, which makes 0.95.
    EXPECT_GE(closest, 0.6f + 0.4f - 0.05f) << "kept clear of the obstacle";
    EXPECT_LT(Dist2D(crowd.GetAgent(agent)->npos, 15, 4), 0.3f);

    // Priorities: an agent does not see a neighbour of lower priority.
    CrowdAgentParams high = NavCrowdTestAgent();
    high.priority = 5;
    // The two stand 0.6 apart, so distance cannot be why the important one sees nobody.
    const int important = Add(4, 2, high);
    const int ordinary = Add(4.6f, 2);
    crowd.Update(kDt, nullptr);
    EXPECT_EQ(crowd.GetAgent(important)->neighbourCount, 0);
    // At least one, since this agent may see others besides the important one.
    ASSERT_GE(crowd.GetAgent(ordinary)->neighbourCount, 1);
}

TEST_F(CrowdTest, AnAgentIsPutBackOnTheMeshAfterItChanged)
{
    const int agent = Add(2, 4);
    MoveTo(agent, 21, 21);
    // Half a second of walking, so the agent has corners that the replacement must throw away.
    for (int f = 0; f < 30; ++f)
        crowd.Update(kDt, nullptr);
    ASSERT_GT(crowd.GetAgent(agent)->cornerCount, 0);
    EXPECT_TRUE(crowd.ReplaceAgentOnMesh(agent));
    const CrowdAgent* a = crowd.GetAgent(agent);
    // Stale and partial together ask for a new search, while the single corner marked as the end
    // gives the agent something to hold on to until then.
    EXPECT_TRUE(a->corridor.isStale());
    EXPECT_TRUE(a->corridor.isPartial());
    EXPECT_EQ(a->cornerCount, 1);
    EXPECT_EQ(a->cornerFlags[0], dtNavMeshQuery::kStraightPathEnd);
    EXPECT_LT(OffMesh(a->npos), 1e-3f);
    // Off the mesh altogether: the move is reset and the corridor invalid.
    CrowdAgent* moved = crowd.GetAgent(agent);
    // Written straight into the agent, since a regular move would keep it on the mesh. Both
    // pointers refer to the same agent, so the checks through a see the change.
    moved->npos[0] = 100.0f;
    EXPECT_FALSE(crowd.ReplaceAgentOnMesh(agent));
    EXPECT_FALSE(a->corridor.isValid());
    EXPECT_EQ(a->state, CrowdAgent::kStateIdle);
}
