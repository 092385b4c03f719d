#include "Runtime/Navigation/Core/Crowd.h"
#include "Runtime/Navigation/Core/NavMesh.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Navigation/Tests/NavigationTestSupport.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include <gtest/gtest.h>
#include <limits>

namespace
{
class OffMeshLinkTest : public NavSceneTest
{
protected:
    dtNavMesh& Mesh() { return *m_Mesh->GetNavMesh(); }
    const NavRunTimeConnection* Connection(const OffMeshLink& link) { return Mesh().getRunTimeConnection(link.GetConnection()); }
    static Transform& EndOf(OffMeshLink& link) { return *link.m_End.Get(); }
};
} // namespace

// A run-time link joins its ends on the first frame; the "Not Walkable"
// layer makes none; disabling removes the connection and the link.
TEST_F(OffMeshLinkTest, RunTimeLinkIsMadeOnTheFirstFrameExceptOnTheNotWalkableLayer)
{
    ASSERT_TRUE(LoadScene(NavGridTileSet(2, 2, 8.0f, 4)));
    OffMeshLink& link = MakeLink(Vector3f(1, 0, 1), Vector3f(5, 0, 6));
    OffMeshLink& blocked = MakeLink(Vector3f(1, 0, 1), Vector3f(5, 0, 6), OffMeshLink::kNotWalkableLayer);
    EXPECT_TRUE(link.IsDirty());
    EXPECT_EQ(GetNavMeshManager()->GetOffMeshLinks().size(), 2);
    Step(1);
    ASSERT_NE(link.GetConnection(), 0u);
    const NavRunTimeConnection* con = Connection(link);
    ASSERT_NE(con, nullptr);
    EXPECT_EQ(con->userId, link.GetInstanceID());
    EXPECT_FLOAT_EQ(con->endPos[2], 6.0f);
    EXPECT_FALSE(link.IsDirty());
    EXPECT_EQ(blocked.GetConnection(), 0u);
    Step(3);
    EXPECT_EQ(blocked.GetConnection(), 0u);

    const unsigned int ref = link.GetConnection();
    link.SetEnabled(false);
    EXPECT_EQ(link.GetConnection(), 0u);
    EXPECT_EQ(Mesh().getRunTimeConnection(ref), nullptr);
    EXPECT_EQ(link.GetManagerIndex(), -1);
}

// A link following its ends keeps its connection for moves below the
// connection's radius and re-creates it at exactly the radius.
TEST_F(OffMeshLinkTest, FollowingLinkIsRecreatedWhenAnEndMovesByTheRadius)
{
    ASSERT_TRUE(LoadScene(NavGridTileSet(2, 2, 8.0f, 4)));
    OffMeshLink& link = MakeLink(Vector3f(1, 0, 1), Vector3f(5, 0, 6), 0, true);
    Step(1);
    ASSERT_NE(Connection(link), nullptr);
    const float r = Connection(link)->radius;
    ASSERT_EQ(r, 0.5f);
    EndOf(link).SetPosition(Vector3f(5.25f, 0, 6));
    Step(1);
    EXPECT_FLOAT_EQ(Connection(link)->endPos[0], 5.0f) << "re-created below the radius";
    EndOf(link).SetPosition(Vector3f(5.5f, 0, 6));
    Step(1);
    ASSERT_NE(Connection(link), nullptr);
    EXPECT_FLOAT_EQ(Connection(link)->endPos[0], 5.5f);
}

// Carving a link's tile drops the mesh's run-time connections; every link
// makes its own again in the same frame.
TEST_F(OffMeshLinkTest, LinkIsRecreatedInTheFrameCarvingChangedItsTile)
{
    ASSERT_TRUE(LoadScene(NavGridTileSet(2, 2, 8.0f, 4)));
    OffMeshLink& link = MakeLink(Vector3f(1, 0, 1), Vector3f(1, 0, 6));
    Step(1);
    ASSERT_NE(link.GetConnection(), 0u);
    MakeObstacle(Vector3f(5, 0, 3), true, 0.5f, 1.0f);
    Step(1, 0.0f);
    ASSERT_NE(link.GetConnection(), 0u);
    const NavRunTimeConnection* con = Connection(link);
    ASSERT_NE(con, nullptr);
    EXPECT_EQ(con->userId, link.GetInstanceID());
}

// A baked link binds its connection at load; enabling and disabling
// re-apply the stored switch; following its ends makes it a run-time link.
TEST_F(OffMeshLinkTest, BakedLinkBindsItsConnectionAndFollowingReplacesIt)
{
    ASSERT_TRUE(LoadScene(NavTwoTilesWithConnection()));
    const unsigned int baked = Mesh().encodeOffMeshConnectionRef(0, 0);
    const NavOffMeshConnection* con = nullptr;
    const NavPoly* poly = nullptr;
    ASSERT_TRUE(Mesh().getOffMeshConnectionByRef(baked, &con, &poly));

    OffMeshLink& link = MakeLink(Vector3f(1, 0, 7), Vector3f(7, 0, 7));
    link.m_DtPolyRef = baked;
    link.m_CostOverride = -7.0f;
    link.AwakeFromLoad(0);
    EXPECT_EQ(link.GetManagerIndex(), -1) << "a baked link stays out of the registry";
    unsigned int owner = 0;
    ASSERT_TRUE(NavStatusSucceeded(Mesh().getOffMeshConnectionUserId(baked, &owner)));
    EXPECT_EQ(int(owner), link.GetInstanceID());
    EXPECT_EQ(con->costOverride, -1.0f);

    link.m_Activated = false;
    link.AwakeFromLoad(0);
    EXPECT_EQ(poly->flags, 0u) << "not switched off";
    link.m_Activated = true;
    link.AwakeFromLoad(0);
    EXPECT_NE(poly->flags, 0u);
    link.SetEnabled(false);
    EXPECT_NE(poly->flags, 0u) << "disabling switched the connection off";
    link.SetEnabled(true);
    EXPECT_NE(poly->flags, 0u);

    link.m_AutoUpdatePositions = true;
    EndOf(link).SetPosition(Vector3f(6, 0, 6));
    link.AwakeFromLoad(0);
    EXPECT_NE(link.GetManagerIndex(), -1);
    EXPECT_TRUE(link.IsDirty());
    Step(1);
    EXPECT_FALSE(link.IsDirty());
    EXPECT_EQ(poly->flags, 0u) << "the baked connection stayed on";
    ASSERT_NE(Connection(link), nullptr);
    EXPECT_FLOAT_EQ(Connection(link)->endPos[0], 6.0f);

    // Enabling a following link re-applies the stored switch at once; its
    // next update replaces the baked connection again.
    link.SetEnabled(false);
    link.SetEnabled(true);
    EXPECT_NE(poly->flags, 0u) << "enabling did not re-apply the stored switch";
    EXPECT_EQ(link.GetConnection(), 0u);
    EXPECT_TRUE(link.IsDirty());
    Step(1);
    EXPECT_EQ(poly->flags, 0u);
    ASSERT_NE(Connection(link), nullptr);
    EXPECT_FLOAT_EQ(Connection(link)->endPos[0], 6.0f);

    // A non-finite cost from a file is no cost.
    link.m_CostOverride = std::numeric_limits<float>::quiet_NaN();
    link.CheckConsistency();
    EXPECT_EQ(link.m_CostOverride, -1.0f);
}
