#include "Runtime/Navigation/Core/Crowd.h"
#include "Runtime/Navigation/Core/NavMesh.h"
#include "Runtime/Navigation/Core/NavMeshQuery.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/Tests/NavigationTestSupport.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Tools/TestMain/LogCapture.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr float kPi = 3.14159265358979323846f;
const float kInf = std::numeric_limits<float>::infinity();

// Two by two tiles of 8, each of 4 × 4 quads: polygons of 2 × 2.
class NavMeshAgentTest : public NavSceneTest
{
protected:
    void SetUp() override
    {
        NavSceneTest::SetUp();
        ASSERT_TRUE(LoadScene(NavGridTileSet(2, 2, 8.0f, 4)));
    }
    Crowd& TheCrowd() { return *GetNavMeshManager()->GetCrowd(); }
    const CrowdAgent& CrowdAgentOf(const NavMeshAgent& agent) { return *TheCrowd().GetAgent(agent.GetCrowdHandle()); }
    static Transform& TransformOf(NavMeshAgent& agent) { return *agent.GetGameObject().QueryTransform(); }
};

float WrapAngle(float a)
{
    a = std::fmod(a, 2.0f * kPi);
    if (a > kPi)
        a -= 2.0f * kPi;
    if (a <= -kPi)
        a += 2.0f * kPi;
    return a;
}
} // namespace

// Members keep their place: removing the first moves the last into it.
TEST_F(NavMeshAgentTest, RegistryMovesTheLastAgentIntoTheRemovedPlace)
{
    NavMeshAgent& a = MakeAgent(Vector3f(1, 0, 1));
    NavMeshAgent& b = MakeAgent(Vector3f(3, 0, 1));
    NavMeshAgent& c = MakeAgent(Vector3f(5, 0, 1));
    EXPECT_EQ(a.GetManagerIndex(), 0);
    EXPECT_EQ(b.GetManagerIndex(), 1);
    EXPECT_EQ(c.GetManagerIndex(), 2);
    a.SetEnabled(false);
    EXPECT_EQ(a.GetManagerIndex(), -1);
    EXPECT_FALSE(a.InCrowd());
    EXPECT_EQ(c.GetManagerIndex(), 0);
    EXPECT_EQ(&GetNavMeshManager()->GetAgents()[0], &c);
    EXPECT_EQ(GetNavMeshManager()->GetAgents().size(), 2);
    a.SetEnabled(true);
    EXPECT_EQ(a.GetManagerIndex(), 2);
    EXPECT_TRUE(a.InCrowd());
}

// A fresh agent stands where it was placed, with no destination; the
// crowd sizes it from the transform's scale.
TEST_F(NavMeshAgentTest, AddedAgentIsPlacedAndScaledFromItsTransform)
{
    GameObject& go = MakeObject(Vector3f(3.3f, 0.4f, 5.1f));
    go.QueryTransform()->SetLocalScale(Vector3f(2, 1, -3));
    std::string error;
    auto* agent = static_cast<NavMeshAgent*>(AddComponentFromName(go, "NavMeshAgent", &error));
    ASSERT_NE(agent, nullptr) << error;
    ASSERT_TRUE(agent->InCrowd());
    const CrowdAgent& crowdAgent = CrowdAgentOf(*agent);
    EXPECT_FLOAT_EQ(crowdAgent.radius, 3.0f * agent->m_Radius);
    EXPECT_FLOAT_EQ(crowdAgent.height, agent->m_Height);
    EXPECT_EQ(crowdAgent.priority, 99 - 50);
    EXPECT_EQ(crowdAgent.updateFlags, CrowdAgent::kUseNeighbours | CrowdAgent::kAutoTraverseOffMesh | CrowdAgent::kAutoBraking);
    EXPECT_NEAR(agent->GetSteeringDestination().x, 3.3f, 1e-4f);
    EXPECT_NEAR(agent->GetSteeringDestination().y, 0.0f, 1e-4f);
    EXPECT_EQ(agent->GetSteeringDestination(), agent->GetRequestedDestination());
    EXPECT_EQ(agent->GetStateFlags() & NavMeshAgent::kHasDestination, 0);
    EXPECT_NE(agent->GetTargetPolygon(), 0u);
    EXPECT_EQ(agent->GetTargetPolygon(), crowdAgent.corridor.getFirstPoly());
    EXPECT_TRUE(std::isinf(agent->GetHeading()));
}

// What loaded settings become when the agent awakes: the clamps, and the
// defaults for values no clamp can hold.
TEST_F(NavMeshAgentTest, AwakeClampsLoadedSettingsAndNonFiniteOnesTakeDefaults)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float NavMeshAgent::*field;
        float loaded;
        float expected;
    };
    const Case cases[] = {
        {&NavMeshAgent::m_Speed, -2.0f, 0.0f},
        {&NavMeshAgent::m_Speed, 1e20f, 1e15f},
        {&NavMeshAgent::m_Speed, nan, 3.5f},
        {&NavMeshAgent::m_Speed, kInf, 3.5f},
        {&NavMeshAgent::m_Radius, 0.0f, 1e-5f},
        {&NavMeshAgent::m_Radius, nan, 0.5f},
        {&NavMeshAgent::m_Height, -1.0f, 1e-5f},
        {&NavMeshAgent::m_Height, -kInf, 2.0f},
        {&NavMeshAgent::m_Acceleration, -1.0f, 0.0f},
        {&NavMeshAgent::m_Acceleration, nan, 8.0f},
        {&NavMeshAgent::m_AngularSpeed, nan, 120.0f},
        {&NavMeshAgent::m_StoppingDistance, -3.0f, 0.0f},
        {&NavMeshAgent::m_StoppingDistance, nan, 0.0f},
        {&NavMeshAgent::m_BaseOffset, nan, 0.0f},
    };
    for (const Case& c : cases)
    {
        NavMeshAgent& agent = MakeAgent(Vector3f(1, 0, 1));
        agent.*c.field = c.loaded;
        agent.AwakeFromLoad(0);
        EXPECT_EQ(agent.*c.field, c.expected) << c.loaded;
        EXPECT_TRUE(agent.InCrowd());
        EXPECT_TRUE(std::isfinite(CrowdAgentOf(agent).maxSpeed));
        EXPECT_TRUE(std::isfinite(CrowdAgentOf(agent).radius));
    }
    for (int loaded : {150, -4, 99})
    {
        NavMeshAgent& agent = MakeAgent(Vector3f(1, 0, 1));
        agent.m_AvoidancePriority = loaded;
        agent.AwakeFromLoad(0);
        EXPECT_EQ(agent.m_AvoidancePriority, loaded < 0 ? 0 : 99);
        EXPECT_EQ(CrowdAgentOf(agent).priority, 99 - agent.m_AvoidancePriority);
    }
}

// The fields in the stored order, aligned after the three flags.
TEST_F(NavMeshAgentTest, StoredSettingsReadBackInTheirOrder)
{
    NavMeshAgent& source = MakeAgent(Vector3f(1, 0, 1));
    source.m_Radius = 0.7f;
    source.m_Speed = 5;
    source.m_Acceleration = 9;
    source.m_AvoidancePriority = 12;
    source.m_AngularSpeed = 200;
    source.m_StoppingDistance = 0.25f;
    source.m_AutoBraking = false;
    source.m_Height = 1.5f;
    source.m_BaseOffset = 0.1f;
    source.m_WalkableMask = 0x5;
    source.m_ObstacleAvoidanceType = 2;
    ByteVector bytes;
    {
        MemoryCacheWriter storage(bytes);
        BinaryWriteTransfer write;
        write.GetCachedWriter().InitWrite(storage);
        source.Transfer(write);
        write.GetCachedWriter().CompleteWriting();
    }
    // Base (enabled flag padded to 4), then 6 × 4 bytes, 3 flags padded to
    // 4, then 4 × 4 bytes.
    ASSERT_GE(bytes.size(), 44u);
    float radius;
    std::memcpy(&radius, bytes.data() + bytes.size() - 44, 4);
    EXPECT_EQ(radius, 0.7f);
    int32_t avoidance;
    std::memcpy(&avoidance, bytes.data() + bytes.size() - 4, 4);
    EXPECT_EQ(avoidance, 2);

    NavMeshAgent& loaded = MakeAgent(Vector3f(3, 0, 3));
    MemoryCacheReader reader(bytes);
    BinaryReadTransfer read;
    read.GetCachedReader().InitRead(reader, 0, bytes.size());
    loaded.Transfer(read);
    read.GetCachedReader().EndRead();
    EXPECT_EQ(loaded.m_Height, 1.5f);
    EXPECT_EQ(loaded.m_AngularSpeed, 200.0f);
    EXPECT_EQ(loaded.m_WalkableMask, 0x5u);
    EXPECT_FALSE(loaded.m_AutoBraking);
    EXPECT_TRUE(loaded.m_AutoRepath);
}

// Walking straight along +z, then along +x: the heading turns towards 0
// and π/2, never faster than the angular speed allows, and the agent stops
// within its stopping distance.
TEST_F(NavMeshAgentTest, AgentWalksTurnsWithinItsAngularSpeedAndStops)
{
    NavMeshAgent& agent = MakeAgent(Vector3f(1, 0, 1));
    agent.m_StoppingDistance = 0.3f;
    const float dt = 1.0f / 30.0f;
    struct Leg
    {
        Vector3f destination;
        float heading;
    };
    const Leg legs[] = {{Vector3f(1, 0, 14), 0.0f}, {Vector3f(14, 0, 14), kPi / 2}};
    for (const Leg& leg : legs)
    {
        ASSERT_TRUE(agent.SetDestination(leg.destination));
        EXPECT_NE(agent.GetStateFlags() & NavMeshAgent::kHasDestination, 0);
        float previous = agent.GetHeading();
        bool headed = false;
        bool stopped = false;
        for (int frame = 0; frame < 300; ++frame)
        {
            Step(1, dt);
            const float heading = agent.GetHeading();
            ASSERT_TRUE(std::isfinite(heading));
            if (std::isfinite(previous))
            {
                EXPECT_LE(std::fabs(WrapAngle(heading - previous)), 2.0f * kPi / 3.0f * dt + 1e-5f) << frame;
            }
            previous = heading;
            if (std::fabs(WrapAngle(heading - leg.heading)) < 0.02f)
                headed = true;
            if ((agent.GetStateFlags() & NavMeshAgent::kWithinStoppingDistance) != 0)
                stopped = true;
            // The transform follows the crowd agent, rotation about y only.
            const Vector3f p = TransformOf(agent).GetPosition();
            const CrowdAgent& crowdAgent = CrowdAgentOf(agent);
            EXPECT_NEAR(p.x, crowdAgent.npos[0], 1e-4f);
            EXPECT_NEAR(p.z, crowdAgent.npos[2], 1e-4f);
        }
        EXPECT_TRUE(headed) << leg.heading;
        const Vector3f p = TransformOf(agent).GetPosition();
        EXPECT_LT(Magnitude(p - leg.destination), agent.m_StoppingDistance + 0.05f);
        EXPECT_TRUE(stopped);
        EXPECT_LT(agent.GetRemainingDistance(), agent.m_StoppingDistance);
        const Quaternionf q = TransformOf(agent).GetRotation();
        EXPECT_NEAR(q.x, 0.0f, 1e-5f);
        EXPECT_NEAR(q.z, 0.0f, 1e-5f);
    }
}

// A second destination on the same polygon moves the target without a new
// search; after the mesh changed the path is stale and searched again.
TEST_F(NavMeshAgentTest, SamePolygonDestinationAdjustsUnlessThePathIsStale)
{
    NavMeshAgent& agent = MakeAgent(Vector3f(1, 0, 1));
    ASSERT_TRUE(agent.SetDestination(Vector3f(13.2f, 0, 13.2f)));
    Step(2);
    const unsigned int polygon = agent.GetTargetPolygon();
    const int searches = TheCrowd().GetPathQueue().getNextHandle();
    ASSERT_TRUE(agent.SetDestination(Vector3f(13.8f, 0, 13.6f)));
    EXPECT_EQ(agent.GetTargetPolygon(), polygon);
    EXPECT_NEAR(agent.GetSteeringDestination().x, 13.8f, 1e-4f);
    Step(2);
    EXPECT_EQ(TheCrowd().GetPathQueue().getNextHandle(), searches) << "a same-polygon move searched again";

    // Another polygon searches.
    ASSERT_TRUE(agent.SetDestination(Vector3f(10.5f, 0, 13.5f)));
    Step(2);
    EXPECT_GT(TheCrowd().GetPathQueue().getNextHandle(), searches);
}

// The failure table: no mesh, too far from it, calls while off the mesh,
// points no polygon is near, non-finite points.
TEST_F(NavMeshAgentTest, FailuresReportTheirMessagesAndLeaveStateAlone)
{
    {
        LogCapture log;
        NavMeshAgent& far = MakeAgent(Vector3f(4, 30, 4));
        EXPECT_TRUE(log.Contains("Failed to create agent because it is not close enough to the NavMesh"));
        EXPECT_FALSE(far.InCrowd());
        EXPECT_EQ(far.GetManagerIndex(), 0);
        EXPECT_FALSE(far.SetDestination(Vector3f(1, 0, 1)));
        EXPECT_TRUE(log.Contains("\"SetDestination\" can only be called on an active agent that has been placed on a NavMesh."));
        EXPECT_EQ(far.GetRemainingDistance(), kInf);
        EXPECT_TRUE(log.Contains("\"GetRemainingDistance\" can only be called on an active agent that has been placed on a NavMesh."));
    }
    NavMeshAgent& agent = MakeAgent(Vector3f(1, 0, 1));
    const Vector3f before = agent.GetRequestedDestination();
    for (const Vector3f& bad : {Vector3f(kInf, 0, 1), Vector3f(1, std::numeric_limits<float>::quiet_NaN(), 1)})
    {
        EXPECT_FALSE(agent.SetDestination(bad));
        EXPECT_EQ(agent.GetRequestedDestination(), before);
        EXPECT_EQ(agent.GetStateFlags() & NavMeshAgent::kHasDestination, 0);
    }
    // No polygon in reach: false, but the destination is kept for re-planning.
    EXPECT_FALSE(agent.SetDestination(Vector3f(60, 0, 60)));
    EXPECT_EQ(agent.GetRequestedDestination(), Vector3f(60, 0, 60));
    EXPECT_NE(agent.GetStateFlags() & NavMeshAgent::kHasDestination, 0);

    // Without a mesh every agent leaves the crowd and stays registered; one
    // enabled then warns.
    GetNavMeshManager()->UnloadNavMesh();
    EXPECT_FALSE(agent.InCrowd());
    EXPECT_EQ(agent.GetTargetPolygon(), ~0u);
    LogCapture log;
    NavMeshAgent& late = MakeAgent(Vector3f(1, 0, 3));
    EXPECT_TRUE(log.Contains("Failed to create agent because there is no valid NavMesh"));
    EXPECT_EQ(late.GetManagerIndex(), 2);
    // Loading the mesh again adds both.
    m_Settings->AwakeFromLoad(0);
    EXPECT_TRUE(agent.InCrowd());
    EXPECT_TRUE(late.InCrowd());
}

// Moving the game object from outside moves the crowd agent; the agent's
// own write-back does not count as such a move.
TEST_F(NavMeshAgentTest, TeleportMovesTheCrowdAgentButOwnWritesDoNot)
{
    NavMeshAgent& agent = MakeAgent(Vector3f(1, 0, 1));
    TransformOf(agent).SetPosition(Vector3f(9, 0, 11));
    EXPECT_NEAR(CrowdAgentOf(agent).npos[0], 9.0f, 1e-4f);
    EXPECT_NEAR(CrowdAgentOf(agent).npos[2], 11.0f, 1e-4f);
    TransformOf(agent).SetRotation(EulerAnglesToQuaternion(Vector3f(0, 1.0f, 0)));
    EXPECT_TRUE(std::isinf(agent.GetHeading()));

    ASSERT_TRUE(agent.SetDestination(Vector3f(9, 0, 15)));
    Step(10);
    EXPECT_TRUE(std::isfinite(agent.GetHeading())) << "the own rotation write reset the heading";
    // The heading started from the transform's yaw of 1 radian.
    EXPECT_LT(std::fabs(WrapAngle(agent.GetHeading() - 1.0f)), 1.0f);
    const Vector3f p = TransformOf(agent).GetPosition();
    EXPECT_GT(p.z, 11.1f);

    // A scale change resizes the crowd agent.
    TransformOf(agent).SetLocalScale(Vector3f(1, 2, 1));
    EXPECT_FLOAT_EQ(CrowdAgentOf(agent).height, 2.0f * agent.m_Height);
}

// With time standing still the agents keep their transforms.
TEST_F(NavMeshAgentTest, ZeroDeltaMovesNothing)
{
    NavMeshAgent& agent = MakeAgent(Vector3f(1, 0, 1));
    ASSERT_TRUE(agent.SetDestination(Vector3f(12, 0, 12)));
    Step(5, 0.0f);
    EXPECT_EQ(TransformOf(agent).GetPosition(), Vector3f(1, 0, 1));
    Step(5);
    EXPECT_NE(TransformOf(agent).GetPosition(), Vector3f(1, 0, 1));
}
