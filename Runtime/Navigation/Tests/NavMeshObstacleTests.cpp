#include "Runtime/Core/Quaternion.h"
#include "Runtime/Navigation/Core/Crowd.h"
#include "Runtime/Navigation/Core/NavMesh.h"
#include "Runtime/Navigation/Core/NavMeshQuery.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshCarving.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/Tests/NavigationTestSupport.h"
#include "Runtime/Navigation/TileBuilder/NavTileBuilder.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"
#include "Tools/TestMain/LogCapture.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>

constexpr float kObstaclePi = 3.14159265358979323846f;
namespace
{


class NavMeshObstacleTest : public NavSceneTest
{
protected:
    void Load(int tilesX = 2, int tilesZ = 2, float size = 8.0f, int cells = 4) { ASSERT_TRUE(LoadScene(NavGridTileSet(tilesX, tilesZ, size, cells))); }
    Crowd& TheCrowd() { return *GetNavMeshManager()->GetCrowd(); }
    dtNavMesh& Mesh() { return *m_Mesh->GetNavMesh(); }
    static Transform& TransformOf(Component& c) { return *c.GetGameObject().QueryTransform(); }
    // The tile slot holding a world point.
    int TileAt(float x, float z)
    {
        for (int t = 0; t < Mesh().getMaxTiles(); ++t)
        {
            const dtMeshTile* tile = Mesh().getTile(t);
            if (tile != nullptr && tile->header != nullptr && x >= tile->header->bmin[0] && x < tile->header->bmax[0] &&
                z >= tile->header->bmin[2] && z < tile->header->bmax[2])
                return t;
        }
        return -1;
    }
    int PolyCount(int t) { return Mesh().getTile(t)->header->polyCount; }
    // The tile's bytes without what the mesh writes when it links the tile
    // in (links carry the salt of every reload).
    std::vector<unsigned char> TileBytes(int t)
    {
        const dtMeshTile* tile = Mesh().getTile(t);
        std::vector<unsigned char> bytes(tile->data, tile->data + tile->dataSize);
        const size_t links = size_t(reinterpret_cast<const unsigned char*>(tile->links) - tile->data);
        std::fill(bytes.begin() + long(links), bytes.begin() + long(links + size_t(tile->header->maxLinkCount) * sizeof(NavLink)), 0);
        for (int i = 0; i < tile->header->polyCount; ++i)
        {
            const size_t at = size_t(reinterpret_cast<const unsigned char*>(&tile->polys[i].firstLink) - tile->data);
            std::fill(bytes.begin() + long(at), bytes.begin() + long(at + 4), 0);
        }
        return bytes;
    }
};

// Every ground polygon of a tile: convex in one winding, its area summed,
// and none with its centre inside the box (min, max) in x-z.
struct TileSurvey
{
    float area = 0;
    bool convex = true;
    bool centreInside = false;
    bool finite = true;
};

TileSurvey Survey(const dtMeshTile& tile, const Vector3f& boxMin, const Vector3f& boxMax)
{
    TileSurvey s;
    float sign = 0;
    for (int i = 0; i < tile.header->polyCount; ++i)
    {
        const NavPoly& p = tile.polys[i];
        if (p.getType() != kNavPolyTypeGround)
            continue;
        float area = 0, cx = 0, cz = 0;
        for (int k = 0; k < p.vertCount; ++k)
        {
            const float* a = tile.verts + p.verts[k] * 3;
            const float* b = tile.verts + p.verts[(k + 1) % p.vertCount] * 3;
            const float* c = tile.verts + p.verts[(k + 2) % p.vertCount] * 3;
            s.finite = s.finite && std::isfinite(a[0]) && std::isfinite(a[1]) && std::isfinite(a[2]);
            area += a[0] * b[2] - b[0] * a[2];
            const float turn = (b[0] - a[0]) * (c[2] - a[2]) - (c[0] - a[0]) * (b[2] - a[2]);
            if (sign == 0)
                sign = turn > 0 ? 1.0f : -1.0f;
            if (turn * sign <= 0)
                s.convex = false;
            cx += a[0];
            cz += a[2];
        }
        cx /= float(p.vertCount);
        cz /= float(p.vertCount);
        s.area += std::fabs(area) * 0.5f;
        if (cx > boxMin.x && cx < boxMax.x && cz > boxMin.z && cz < boxMax.z)
            s.centreInside = true;
    }
    return s;
}
} // namespace

// A plain obstacle is a crowd cylinder sized by the transform's scale and
// moved by it; velocity messages reach the record.
TEST_F(NavMeshObstacleTest, CrowdObstacleFollowsItsScaledTransformAndVelocity)
{
    Load();
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(4, 0, 4), false, 0.5f, 2.0f);
    TransformOf(obstacle).SetLocalScale(Vector3f(2, 3, 0.5f));
    ASSERT_TRUE(obstacle.InCrowd());
    const CrowdObstacle* record = TheCrowd().GetObstacle(obstacle.GetCrowdHandle());
    ASSERT_NE(record, nullptr);
    EXPECT_FLOAT_EQ(record->radius, 1.0f);
    EXPECT_FLOAT_EQ(record->height, 6.0f);
    TransformOf(obstacle).SetPosition(Vector3f(6, 0, 5));
    EXPECT_FLOAT_EQ(record->position[0], 6.0f);
    EXPECT_FLOAT_EQ(record->position[2], 5.0f);
    Vector3f velocity(1, 0, 2);
    MessageData data(kMessageParameterPhysicsInternal, reinterpret_cast<intptr_t>(&velocity));
    obstacle.GetGameObject().SendMessageToComponents(kOnDidVelocityChange, data);
    EXPECT_FLOAT_EQ(record->velocity[2], 2.0f);
    EXPECT_EQ(obstacle.GetSupportedMessages(), 32);

    obstacle.SetEnabled(false);
    EXPECT_FALSE(obstacle.InCrowd());
    EXPECT_EQ(obstacle.GetManagerIndex(), -1);
    EXPECT_EQ(TheCrowd().GetObstacleCount(), 0);
}

// Moves and turns against the threshold, measured from the last carve.
TEST_F(NavMeshObstacleTest, CarveThresholdsCountFromTheLastSnapshot)
{
    Load();
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(4, 0, 4), true, 1.0f, 1.0f);
    obstacle.m_MoveThreshold = 0.5f;
    NavMeshCarveRecord record;
    EXPECT_TRUE(obstacle.NeedsCarveUpdate()) << "a new carving obstacle is carved";
    obstacle.TakeCarveSnapshot(record);
    EXPECT_EQ(record.extents, Vector3f(1, 1, 1));
    EXPECT_FALSE(obstacle.NeedsCarveUpdate());
    TransformOf(obstacle).SetPosition(Vector3f(4.3f, 0, 4));
    EXPECT_FALSE(obstacle.NeedsCarveUpdate());
    TransformOf(obstacle).SetPosition(Vector3f(4.6f, 0, 4));
    EXPECT_TRUE(obstacle.NeedsCarveUpdate());
    obstacle.TakeCarveSnapshot(record);

    // A quarter turn with extents (1, 1, 1): (π/2)² · 3 · 3 against t².
    struct Case
    {
        float threshold;
        bool carves;
    };
    for (const Case c : {Case{3 * kObstaclePi / 2 - 0.01f, true}, Case{3 * kObstaclePi / 2 + 0.01f, false}})
    {
        TransformOf(obstacle).SetRotation(Quaternionf(0, 0, 0, 1));
        obstacle.m_MoveThreshold = 0;
        obstacle.TakeCarveSnapshot(record);
        obstacle.m_MoveThreshold = c.threshold;
        TransformOf(obstacle).SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), kObstaclePi / 2));
        EXPECT_EQ(obstacle.NeedsCarveUpdate(), c.carves) << c.threshold;
    }
}

// Settings no test can compare take their defaults before any "moved by
// more than" test sees them.
TEST_F(NavMeshObstacleTest, NonFiniteSettingsTakeTheirDefaults)
{
    Load();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(4, 0, 4), true);
    obstacle.SetRadius(nan);
    obstacle.SetHeight(std::numeric_limits<float>::infinity());
    obstacle.m_MoveThreshold = nan;
    obstacle.AwakeFromLoad(0);
    EXPECT_EQ(obstacle.GetRadius(), 0.5f);
    EXPECT_EQ(obstacle.GetHeight(), 2.0f);
    EXPECT_EQ(obstacle.m_MoveThreshold, 0.0f);
    Step(1);
    EXPECT_FALSE(obstacle.NeedsCarveUpdate()) << "carved every frame";
    obstacle.m_MoveThreshold = -1.0f;
    obstacle.CheckConsistency();
    EXPECT_EQ(obstacle.m_MoveThreshold, 0.0f);
}

// A carving obstacle cuts its grown box out of its tile: the rest stays
// convex and covers the tile minus the hole; agents are not placed inside.
TEST_F(NavMeshObstacleTest, CarvingCutsTheGrownBoxOutOfTheTile)
{
    Load();
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(4, 0, 4), true, 1.0f, 1.0f);
    ASSERT_FALSE(obstacle.InCrowd()) << "a carving obstacle is no crowd obstacle";
    const int t = TileAt(4, 4);
    ASSERT_EQ(PolyCount(t), 16);
    Step(1);
    const dtMeshTile& tile = *Mesh().getTile(t);
    // The box 2 × 2 grown by the agent radius 0.5: 3 × 3 out of 8 × 8.
    const TileSurvey s = Survey(tile, Vector3f(2.5f, 0, 2.5f), Vector3f(5.5f, 0, 5.5f));

    EXPECT_TRUE(s.finite);
    EXPECT_TRUE(s.convex);
    EXPECT_FALSE(s.centreInside);
    EXPECT_NEAR(s.area, 64.0f - 9.0f, 0.05f);
    EXPECT_NE(PolyCount(t), 16);

    // The nearest point to the hole's centre lies on its rim.
    const float centre[3] = {4, 0, 4};
    const float extents[3] = {4, 2, 4};
    unsigned int ref = 0;
    float nearest[3];
    dtQueryFilter filter;
    ASSERT_TRUE(NavStatusSucceeded(m_Mesh->GetNavMeshQuery()->findNearestPoly(centre, extents, filter, &ref, nearest)));
    EXPECT_GE(std::max(std::fabs(nearest[0] - 4), std::fabs(nearest[2] - 4)), 1.5f - 1e-3f);

    // Disabled, the obstacle's area is restored at the next step.
    obstacle.SetEnabled(false);
    Step(1);
    EXPECT_EQ(PolyCount(t), 16);
}

// The same tile whatever order two overlapping obstacles were added in.
TEST_F(NavMeshObstacleTest, TwoAddOrdersGiveTheSameTileBytes)
{
    Load();
    const int t = TileAt(4, 4);
    std::vector<unsigned char> first;
    for (int order = 0; order < 2; ++order)
    {
        const Vector3f a(3, 0, 3.5f), b(5, 0, 4.5f);
        NavMeshObstacle& x = MakeObstacle(order == 0 ? a : b, true, 0.8f, 1.0f);
        NavMeshObstacle& y = MakeObstacle(order == 0 ? b : a, true, 0.8f, 1.0f);
        Step(1);
        const std::vector<unsigned char> bytes = TileBytes(t);
        if (order == 0)
            first = bytes;
        else
            EXPECT_EQ(bytes, first);
        x.SetEnabled(false);
        y.SetEnabled(false);
        Step(1);
        EXPECT_EQ(PolyCount(t), 16);
    }
}

// Moving an obstacle from tile A to tile B reloads A and carves B; a box
// with a zero axis carves nothing; time standing still still carves, and
// agents re-plan in the frame the mesh changed.
TEST_F(NavMeshObstacleTest, MovesReloadTheOldTileAndCarveTheNewOneEvenWithTimeStill)
{
    Load();
    NavMeshAgent& agent = MakeAgent(Vector3f(1, 0, 12));
    ASSERT_TRUE(agent.SetDestination(Vector3f(15, 0, 12)));
    Step(2);
    const int a = TileAt(4, 4), b = TileAt(12, 4);
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(4, 0, 4), true, 1.0f, 1.0f);
    Step(1, 0.0f);
    EXPECT_NE(PolyCount(a), 16);
    EXPECT_EQ(PolyCount(b), 16);

    const int searches = TheCrowd().GetPathQueue().getNextHandle();
    TheCrowd().GetAgent(agent.GetCrowdHandle())->movePending = 0;
    TransformOf(obstacle).SetPosition(Vector3f(12, 0, 4));
    Step(1, 0.0f);
    EXPECT_EQ(PolyCount(a), 16);
    EXPECT_NE(PolyCount(b), 16);
    EXPECT_TRUE(agent.InCrowd());
    EXPECT_NE(agent.GetTargetPolygon(), ~0u);
    EXPECT_EQ(TheCrowd().GetAgent(agent.GetCrowdHandle())->movePending, 1) << "the agent did not re-plan in the carving frame";
    Step(1);
    EXPECT_GT(TheCrowd().GetPathQueue().getNextHandle(), searches);

    TransformOf(obstacle).SetLocalScale(Vector3f(1, 0, 1));
    Step(1);
    EXPECT_EQ(PolyCount(b), 16) << "a flat box carved";
}

// Carving leaves edges on the tile's sides open, so a path still crosses
// into the neighbour; a carved tile keeps its baked off-mesh connection.
TEST_F(NavMeshObstacleTest, CarvedTileKeepsItsBorderLinksAndOffMeshConnections)
{
    ASSERT_TRUE(LoadScene(NavTwoTilesWithConnection()));
    MakeObstacle(Vector3f(6.5f, 0, 3), true, 0.6f, 1.0f);
    Step(1);
    const int t = TileAt(1, 1);
    const dtMeshTile& carved = *Mesh().getTile(t);
    ASSERT_NE(carved.header->polyCount, 17);
    EXPECT_EQ(carved.header->offMeshConCount, 1);
    const NavOffMeshConnection& con = carved.offMeshConnections[0];
    EXPECT_EQ(carved.polys[con.poly].getType(), kNavPolyTypeOffMeshConnection);
    EXPECT_FLOAT_EQ(carved.verts[carved.polys[con.poly].verts[1] * 3], 7.0f);

    // A path from the carved tile into the other.
    NavMeshAgent& agent = MakeAgent(Vector3f(1, 0, 1));
    ASSERT_TRUE(agent.SetDestination(Vector3f(14, 0, 3)));
    Step(200);
    const Vector3f p = agent.GetGameObject().QueryTransform()->GetPosition();
    EXPECT_NEAR(p.x, 14.0f, 0.1f);
    EXPECT_NEAR(p.z, 3.0f, 0.1f);
}

// Tiles wider than the grid's steps still carve to finite vertices.
TEST_F(NavMeshObstacleTest, WideTileCarvesOnAWholeStepGrid)
{
    Load(1, 1, 20000.0f, 2);
    MakeObstacle(Vector3f(5000, 0, 5000), true, 40.0f, 1.0f);
    Step(1);
    const dtMeshTile& tile = *Mesh().getTile(0);
    EXPECT_NE(tile.header->polyCount, 4);
    const TileSurvey s = Survey(tile, Vector3f(4970, 0, 4970), Vector3f(5030, 0, 5030));
    EXPECT_TRUE(s.finite);
    EXPECT_FALSE(s.centreInside);
}

// More polygons than a carved tile may hold: the error with both numbers,
// and the tile stays as baked.
TEST_F(NavMeshObstacleTest, TooManyPolygonsLeaveTheTileUncarved)
{
    Load(1, 1, 256.0f, 64);
    ASSERT_EQ(PolyCount(0), 4096);
    LogCapture log;
    MakeObstacle(Vector3f(130, 0, 130), true, 0.5f, 1.0f);
    Step(1);
    EXPECT_TRUE(log.Contains("NavMesh carving failed. Too many polygons created (")) << log.AllText();
    EXPECT_TRUE(log.Contains(" where maximum is 4096)"));
    EXPECT_EQ(PolyCount(0), 4096);
}

// A box carved from the middle of the centre quad of a 3 × 3 tile: the
// pieces left around the hole are made from that quad's own corners, so
// every piece is linked, the quads on all four sides still link into the
// carved quad's pieces, and agents walk round the hole on every side.
TEST_F(NavMeshObstacleTest, CarvingInsideOneQuadKeepsEveryLinkIntoIt)
{
    Load(1, 1, 9.0f, 3);
    const int t = TileAt(4.5f, 4.5f);
    ASSERT_EQ(PolyCount(t), 9);
    MakeObstacle(Vector3f(4.5f, 0, 4.5f), true); // 1 × 2 × 1, grown by 0.5: a 2 × 2 hole
    Step(1);
    const dtMeshTile& tile = *Mesh().getTile(t);
    ASSERT_NE(PolyCount(t), 9);
    const TileSurvey s = Survey(tile, Vector3f(3.5f, 0, 3.5f), Vector3f(5.5f, 0, 5.5f));
    EXPECT_TRUE(s.convex);
    EXPECT_FALSE(s.centreInside);
    EXPECT_NEAR(s.area, 81.0f - 4.0f, 0.05f);

    auto centreOf = [&](int i, float& x, float& z) {
        const NavPoly& p = tile.polys[i];
        x = z = 0;
        for (int k = 0; k < p.vertCount; ++k)
        {
            x += tile.verts[p.verts[k] * 3] / float(p.vertCount);
            z += tile.verts[p.verts[k] * 3 + 2] / float(p.vertCount);
        }
    };
    auto inCentreQuad = [&](int i) {
        float x, z;
        centreOf(i, x, z);
        return x > 3 && x < 6 && z > 3 && z < 6;
    };
    int intoCentre[4] = {0, 0, 0, 0}; // from the south, west, east and north quads
    for (int i = 0; i < tile.header->polyCount; ++i)
    {
        if (tile.polys[i].getType() != kNavPolyTypeGround)
            continue;
        int links = 0;
        for (unsigned int k = tile.polys[i].firstLink; k != kNavNullLink; k = tile.links[k].next)
        {
            ++links;
            const unsigned int target = tile.links[k].ref;
            const int other = int(Mesh().decodePolyIdPoly(target));
            if (inCentreQuad(i) || !inCentreQuad(other))
                continue;
            float x, z;
            centreOf(i, x, z);
            ++intoCentre[z < 3 ? 0 : (x < 3 ? 1 : (x > 6 ? 2 : 3))];
        }
        EXPECT_GT(links, 0) << "polygon " << i << " is linked to nothing";
    }
    for (int side = 0; side < 4; ++side)
        EXPECT_GT(intoCentre[side], 0) << "side " << side << " lost its link into the carved quad";

    // Round the hole from each side to the opposite one.
    const Vector3f ends[4][2] = {
        {Vector3f(4.5f, 0, 1.5f), Vector3f(4.5f, 0, 7.5f)},
        {Vector3f(4.5f, 0, 7.5f), Vector3f(4.5f, 0, 1.5f)},
        {Vector3f(1.5f, 0, 4.5f), Vector3f(7.5f, 0, 4.5f)},
        {Vector3f(7.5f, 0, 4.5f), Vector3f(1.5f, 0, 4.5f)},
    };
    std::vector<NavMeshAgent*> agents;
    for (const auto& e : ends)
    {
        agents.push_back(&MakeAgent(e[0]));
        ASSERT_TRUE(agents.back()->SetDestination(e[1]));
    }
    Step(400);
    for (size_t i = 0; i < agents.size(); ++i)
    {
        const Vector3f p = agents[i]->GetGameObject().QueryTransform()->GetPosition();
        EXPECT_NEAR(p.x, ends[i][1].x, 0.2f) << "agent " << i;
        EXPECT_NEAR(p.z, ends[i][1].z, 0.2f) << "agent " << i;
    }
}
