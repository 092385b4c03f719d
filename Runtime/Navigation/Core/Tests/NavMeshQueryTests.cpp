/*
 * Exercises the navigation query layer from its storage upwards: the node pool and priority queue
 * first, then polygon lookup, closest points, filtering and heights on small hand-built meshes.
 * The mesh tests share one path, in which tile parameters are built into data, the data is added
 * to a dtNavMesh, and a query is created over that mesh. Adding a tile yields a base reference,
 * and a polygon is named by OR-ing its index into it, with baked connections numbered after the
 * ground polygons. Queries, pools and queues come from create functions and must be handed back to
 * the matching destroy function.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include "Runtime/Navigation/Core/NavGeometry.h"
#include "Runtime/Navigation/Core/NavMeshQuery.h"
#include "Runtime/Navigation/Core/NavNodePool.h"
#include "Runtime/Navigation/Core/Tests/NavTestTiles.h"

namespace
{
// A pool of 5 nodes with 2 hash buckets makes several references share a bucket, so lookups have
// to follow the chains. A full pool refuses only new references; those it already holds are still
// returned.
TEST(NavNodePool, NodesAreFoundByReferenceUntilThePoolIsFull)
{
    NavNodePool* pool = NavNodePool::create(5, 2);
    ASSERT_NE(pool, nullptr);
    NavNode* a = pool->getNode(100);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->id, 100u);
    EXPECT_EQ(a->flags, 0u);
    // The cost and flags are set to non-zero values here so that the checks after clear() can tell
    // a reset node from a reused one.
    a->cost = 3.0f;
    a->flags = NavNode::kOpen | 7;
    EXPECT_EQ(pool->getNode(100), a) << "the same reference, the same node";
    EXPECT_EQ(pool->findNode(100), a);
    EXPECT_EQ(pool->findNode(101), nullptr);
    // Four more references, 101 to 104, bring the pool to its limit of five nodes together with
    // 100.
    for (unsigned int id = 101; id < 105; ++id)
        ASSERT_NE(pool->getNode(id), nullptr);
    EXPECT_EQ(pool->getNodeCount(), 5);
    EXPECT_EQ(pool->getNode(105), nullptr) << "full";
    EXPECT_EQ(pool->getNode(102), pool->findNode(102)) << "known nodes are still handed out";
    EXPECT_EQ(pool->getNodeAtIdx(pool->getNodeIdx(a)), a);
    // Index 0 means no node, so a stored index of 0 can serve as an empty link.
    EXPECT_EQ(pool->getNodeAtIdx(0), nullptr);
    pool->clear();
    EXPECT_EQ(pool->findNode(100), nullptr);
    NavNode* again = pool->getNode(100);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->cost, 0.0f) << "a fresh node is cleared";
    EXPECT_EQ(again->flags, 0u);
    NavNodePool::destroy(pool);
    // 70000 is more than 16 bits can count. The limit is 65535, which the next test accepts as a
    // query's node count while it refuses 65536.
    EXPECT_EQ(NavNodePool::create(70000, 16), nullptr) << "16-bit chains";
    EXPECT_EQ(NavNodePool::create(8, 3), nullptr) << "not a power of two";
}

// The mesh needs no tiles here, because only the sizes chosen when a query is created are checked.
TEST(NavNodePool, QueryPoolsAlwaysHaveABucket)
{
    dtNavMesh mesh;
    ASSERT_EQ(mesh.init(NavTestMeshParams(9.0f, 1, 16), 1), kNavSuccess);
    struct Case
    {
        int maxNodes, hashSize;
    };
    // The next power of two of maxNodes / 4, and at least 1.
    const Case cases[] = {{1, 1}, {3, 1}, {4, 1}, {8, 2}, {9, 2}, {12, 4}, {2048, 512}, {2049, 512}, {65535, 16384}};
    // The division drops the remainder before rounding up: 9 / 4 gives 2 and stays 2, 12 / 4 gives
    // 3 and becomes 4, 2049 / 4 gives 512 and stays there. For 3 the quotient is 0, which the
    // minimum lifts to 1.
    for (const Case& test : cases)
    {
        dtNavMeshQuery* query = createNavMeshQuery(&mesh, test.maxNodes);
        ASSERT_NE(query, nullptr) << test.maxNodes;
        EXPECT_EQ(query->getNodePool()->getHashSize(), test.hashSize) << test.maxNodes;
        EXPECT_EQ(query->getNodePool()->getMaxNodes(), test.maxNodes);
        // The tiny pool keeps its 64 nodes and 32 buckets whatever maxNodes is, and does not
        // follow the rule of a quarter.
        EXPECT_EQ(query->getTinyNodePool()->getMaxNodes(), 64);
        EXPECT_EQ(query->getTinyNodePool()->getHashSize(), 32);
        destroyNavMeshQuery(query);
    }
    // Zero nodes is a valid request: the query then has no main pool and no open list, only the
    // tiny pool. Code that needs either of them must check for null on such a query.
    dtNavMeshQuery* jobQuery = createNavMeshQuery(&mesh, 0);
    ASSERT_NE(jobQuery, nullptr);
    EXPECT_EQ(jobQuery->getNodePool(), nullptr);
    EXPECT_EQ(jobQuery->getOpenList(), nullptr);
    EXPECT_NE(jobQuery->getTinyNodePool(), nullptr);
    destroyNavMeshQuery(jobQuery);
    EXPECT_EQ(createNavMeshQuery(&mesh, -1), nullptr);
    EXPECT_EQ(createNavMeshQuery(&mesh, 65536), nullptr);
    EXPECT_EQ(createNavMeshQuery(nullptr, 16), nullptr);
}

TEST(NavNodeQueue, PopsInOrderOfTotal)
{
    std::vector<NavNode> nodes(200);
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(7);
    NavNodeQueue* queue = NavNodeQueue::create(int(nodes.size()));
    ASSERT_NE(queue, nullptr);
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        nodes[i].total = float(random() % 1000);
        nodes[i].id = unsigned(i);
        // The queue works with the address of the node, not a copy, so the vector is given its
        // full size beforehand and must not grow while nodes are queued.
        ASSERT_TRUE(queue->push(&nodes[i]));
    }
    // A few totals go down, as a shorter way to a node is found.
    for (size_t i = 0; i < nodes.size(); i += 17)
    {
        // The total must be changed before modify() is called, since the queue learns of the
        // change only through that call. Totals start between 0 and 999, so some can become
        // negative here.
        nodes[i].total -= 500.0f;
        queue->modify(&nodes[i]);
    }
    std::vector<float> totals;
    while (!queue->empty())
        totals.push_back(queue->pop()->total);
    ASSERT_EQ(totals.size(), nodes.size());
    // Equal totals may occur among the 200 draws; is_sorted accepts them in either order.
    EXPECT_TRUE(std::is_sorted(totals.begin(), totals.end()));
    EXPECT_EQ(queue->pop(), nullptr);

    // One slot more than a pool has nodes; no more.
    NavNodeQueue* small = NavNodeQueue::create(2);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(small->push(&nodes[i]));
    EXPECT_FALSE(small->push(&nodes[3]));
    NavNodeQueue::destroy(small);
    NavNodeQueue::destroy(queue);
}

// A 3 x 3 grid of quads, 3 wide each, at height 0 (quad index = row * 3 + column).
class NearestQueries : public testing::Test
{
protected:
    // The tile holds polygons 0 to 8 for the quads and polygon 9 for the connection, which runs
    // from the middle of quad 0 to the middle of quad 8.
    void SetUp() override
    {
        ASSERT_EQ(mesh.init(NavTestMeshParams(9.0f, 4, 64), 4), kNavSuccess);
        NavTileBuildParams params = NavTestGridTile(0, 0, 9.0f, 3);
        // Each quad gets a flag bit of its own, so a filter can leave out exactly one of them; bit
        // 4 is the centre quad.
        for (int i = 0; i < 9; ++i)
            params.polygons[i].flags = 1u << i;
        NavBuildOffMeshConnection con;
        con.start[0] = 1.5f, con.start[2] = 1.5f;
        con.end[0] = 7.5f, con.end[1] = 0.0f, con.end[2] = 7.5f;
        params.offMeshConnections = {con};
        ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(params), &base), kNavSuccess);
        query = createNavMeshQuery(&mesh, 128);
        ASSERT_NE(query, nullptr);
    }
    // Runs while the mesh member still exists, so the query is gone before the mesh it was created
    // on.
    void TearDown() override { destroyNavMeshQuery(query); }
    dtNavMesh mesh;
    dtNavMeshQuery* query = nullptr;
    unsigned int base = 0;
};

// The search covers a box of center plus and minus extents, and the result is the nearest point on
// a polygon the filter lets through.
TEST_F(NearestQueries, TheNearestPolygonOfTheGrid)
{
    dtQueryFilter all;
    dtQueryFilter noCentre;
    noCentre.includeFlags = ~(1u << 4);
    struct Case
    {
        const char* what;
        float center[3], extents[3];
        const dtQueryFilter* filter;
        int poly; // -1: none
        float nearest[3];
    };
    // In the filtered case quads 3 and 7 are equally near: 4.4 - 3 and 6 - 4.6 are both 1.4. The
    // test expects quad 3, so a change to the order in which polygons are visited, or to how ties
    // are settled, can break it.
    const Case cases[] = {
        {"inside a quad, snapped down", {4.4f, 0.5f, 4.6f}, {1, 1, 1}, &all, 4, {4.4f, 0, 4.6f}},
        {"a corner quad", {0.5f, -0.3f, 8.5f}, {1, 1, 1}, &all, 6, {0.5f, 0, 8.5f}},
        {"beside the tile: the nearest edge point", {-0.5f, 0, 7.0f}, {1, 1, 1}, &all, 6, {0, 0, 7.0f}},
        {"the centre filtered out: the nearest of its neighbours' edges", {4.4f, 0, 4.6f}, {2, 1, 2}, &noCentre, 3, {3.0f, 0, 4.6f}},
        {"too high above the tile", {4.5f, 3, 4.5f}, {1, 1, 1}, &all, -1, {0, 0, 0}},
        {"outside every tile", {40, 0, 40}, {1, 1, 1}, &all, -1, {0, 0, 0}},
    };
    for (const Case& test : cases)
    {
        // Starting from a value that is no expected result shows that a search without a hit
        // really writes 0.
        unsigned int ref = 12345;
        float nearest[3] = {-1, -1, -1};
        EXPECT_EQ(query->findNearestPoly(test.center, test.extents, *test.filter, &ref, nearest), kNavSuccess) << test.what;
        // Finding nothing still returns kNavSuccess, so a caller has to test the reference and not
        // the status.
        if (test.poly < 0)
        {
            EXPECT_EQ(ref, 0u) << test.what;
            continue;
        }
        EXPECT_EQ(ref, base | unsigned(test.poly)) << test.what;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(nearest[k], test.nearest[k], 1e-5f) << test.what << " axis " << k;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float badCenter[] = {nan, 0, 1}, extents[] = {1, 1, 1};
    unsigned int ref = 7;
    // The nearest point is optional; null is passed when only the reference matters.
    EXPECT_EQ(query->findNearestPoly(badCenter, extents, all, &ref, nullptr), kNavSuccess);
    EXPECT_EQ(ref, 0u) << "a position that is not a number finds nothing";
}

TEST_F(NearestQueries, ClosestPointsOnPolygonsAndConnections)
{
    float closest[3];
    const float inside[] = {4.2f, 2.0f, 3.5f};
    // Quad 4 covers 3 to 6 on both axes. A point above it keeps its x and z and takes the height
    // of the surface, here 0 instead of 2.
    ASSERT_EQ(query->closestPointOnPoly(base | 4, inside, closest), kNavSuccess);
    EXPECT_FLOAT_EQ(closest[0], 4.2f);
    EXPECT_FLOAT_EQ(closest[1], 0.0f) << "the detail height";
    EXPECT_FLOAT_EQ(closest[2], 3.5f);
    const float outside[] = {7.0f, 1.0f, 10.0f};
    ASSERT_EQ(query->closestPointOnPoly(base | 4, outside, closest), kNavSuccess);
    EXPECT_FLOAT_EQ(closest[0], 6.0f) << "the corner (6, 6)";
    EXPECT_FLOAT_EQ(closest[2], 6.0f);

    ASSERT_EQ(query->closestPointOnPolyBoundary(base | 4, inside, closest), kNavSuccess);
    EXPECT_FLOAT_EQ(closest[1], 2.0f) << "inside: the point itself, no height";
    ASSERT_EQ(query->closestPointOnPolyBoundary(base | 4, outside, closest), kNavSuccess);
    EXPECT_FLOAT_EQ(closest[0], 6.0f);
    EXPECT_FLOAT_EQ(closest[1], 0.0f);

    // The connection (polygon 9): the nearer end, the far one on a tie.
    const float nearStart[] = {2, 0, 2}, middle[] = {4.5f, 0, 4.5f};
    // The start is about 0.71 away from (2, 2) and the end about 7.78, so the start is chosen.
    ASSERT_EQ(query->closestPointOnPoly(base | 9, nearStart, closest), kNavSuccess);
    EXPECT_FLOAT_EQ(closest[0], 1.5f);
    // Both ends are 4.24 away from (4.5, 4.5), so this result depends on how the comparison treats
    // equality.
    ASSERT_EQ(query->closestPointOnPoly(base | 9, middle, closest), kNavSuccess);
    EXPECT_FLOAT_EQ(closest[0], 7.5f);

    // The tile has ten polygons, 0 to 9, so index 20 names none of them, and reference 0 names no
    // tile polygon at all.
    EXPECT_EQ(query->closestPointOnPoly(base | 20, inside, closest), kNavFailure | kNavInvalidParam);
    EXPECT_EQ(query->closestPointOnPoly(0, inside, closest), kNavFailure | kNavInvalidParam);
    EXPECT_EQ(query->closestPointOnPolyBoundary(base | 20, inside, closest), kNavFailure | kNavInvalidParam);
}

// A reference passes when its flags share a bit with includeFlags. Quads carry the bits given in
// SetUp, while a run-time connection gets the bit of its area number: area 3 matches bit 3 of this
// filter, area 5 does not.
TEST_F(NearestQueries, PassFilterOnPolygonsAndRunTimeConnections)
{
    dtQueryFilter filter;
    filter.includeFlags = (1u << 2) | (1u << 3);
    EXPECT_TRUE(query->passFilter(base | 2, filter));
    EXPECT_FALSE(query->passFilter(base | 4, filter));
    EXPECT_FALSE(query->passFilter(base | 30, filter)) << "no polygon";
    const float p0[] = {1.5f, 0, 4.5f}, p1[] = {7.5f, 0, 4.5f};
    const unsigned int area3 = mesh.addOffMeshConnection(p0, p1, 0, true, 3);
    const unsigned int area5 = mesh.addOffMeshConnection(p0, p1, 0, true, 5);
    const unsigned int area40 = mesh.addOffMeshConnection(p0, p1, 0, true, 40);
    ASSERT_NE(area3, 0u);
    ASSERT_NE(area5, 0u);
    ASSERT_NE(area40, 0u);
    EXPECT_TRUE(query->passFilter(area3, filter));
    EXPECT_FALSE(query->passFilter(area5, filter));
    // Even with all 32 bits set, area 40 is refused, because that connection's flags are 0.
    filter.includeFlags = 0xffffffffu;
    EXPECT_FALSE(query->passFilter(area40, filter)) << "an area the filter has no bit for";
    mesh.removeOffMeshConnection(area3);
    EXPECT_FALSE(query->passFilter(area3, filter));
}

// Heights under a point: the detail mesh, the polygon fan, or an installed
// height query.
class RaisedMiddle : public dtHeightQuery
{
public:
    // The result depends on x and lies far above the test mesh, whose heights run from 0 to 1, so
    // it cannot be mistaken for a mesh height. The method is const, which is why the call counter
    // is mutable.
    NavStatus getHeight(const dtMeshTile*, const NavPoly*, const float* pos, float* height) const override
    {
        *height = 10.0f + pos[0];
        ++calls;
        return kNavSuccess;
    }
    mutable int calls = 0;
};

TEST(NavMeshQueryHeights, DetailMeshFanAndHeightQuery)
{
    NavTileBuildParams params;
    params.bmin[0] = 0, params.bmin[1] = -1, params.bmin[2] = 0;
    params.bmax[0] = 2, params.bmax[1] = 2, params.bmax[2] = 2;
    NavBuildPolygon quad = NavTestQuad(0, 0, 2, 2);
    // The extra point is numbered after the quad's four corners, so index 4 in the triangles is
    // the raised middle (1, 1, 1), and each triangle joins one side of the quad to it.
    quad.detailPoints = {1, 1, 1};
    quad.detailTriangles = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
    params.polygons = {quad};
    NavBuildOffMeshConnection ramp;
    ramp.start[0] = 0.5f, ramp.start[1] = 0.0f, ramp.start[2] = 0.5f;
    ramp.end[0] = 0.5f, ramp.end[1] = 0.0f, ramp.end[2] = 0.5f; // both ends one point
    params.offMeshConnections = {ramp};
    for (bool fan : {false, true})
    {
        SCOPED_TRACE(fan ? "fan" : "detail");
        params.noDetail = fan;
        dtNavMesh mesh;
        ASSERT_EQ(mesh.init(NavTestMeshParams(2.0f, 1, 4), 1), kNavSuccess);
        unsigned int base = 0;
        ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(params), &base), kNavSuccess);
        dtNavMeshQuery* query = createNavMeshQuery(&mesh, 0);
        // (0.5, 1): on the detail triangle (0,0,0) (0,0,2) (1,1,1), height 0.5.
        const float pos[] = {0.5f, 3, 1};
        float height = -1;
        float closest[3];
        if (!fan)
        {
            ASSERT_EQ(query->getPolyHeight(base | 0, pos, &height), kNavSuccess);
            EXPECT_NEAR(height, 0.5f, 1e-6f);
        }
        else
        {
            // getPolyHeight reports failure here, while closestPointOnPoly below falls back to the
            // flat polygon and still succeeds.
            EXPECT_EQ(query->getPolyHeight(base | 0, pos, &height), kNavFailure) << "no detail mesh, no height query";
        }
        ASSERT_EQ(query->closestPointOnPoly(base | 0, pos, closest), kNavSuccess);
        EXPECT_NEAR(closest[1], fan ? 0.0f : 0.5f, 1e-6f) << "the fan's height when the detail has none";

        RaisedMiddle heights;
        // An installed height query wins over the detail mesh as well: without it the detail run
        // would give 0.5 and not 10.5.
        query->setHeightQuery(&heights);
        ASSERT_EQ(query->getPolyHeight(base | 0, pos, &height), kNavSuccess);
        EXPECT_FLOAT_EQ(height, 10.5f);
        ASSERT_EQ(query->closestPointOnPoly(base | 0, pos, closest), kNavSuccess);
        EXPECT_FLOAT_EQ(closest[1], 10.5f);
        // One call came from getPolyHeight and one from closestPointOnPoly.
        EXPECT_EQ(heights.calls, 2);
        // The query was given a pointer to a local object, so it is detached before that object
        // goes out of scope.
        query->setHeightQuery(nullptr);

        // A connection whose ends meet at pos: its start's height, not 0 / 0.
        // (The mesh snapped both ends onto the quad.)
        const dtMeshTile* tile = mesh.getTileByRef(base);
        const float* at = &tile->verts[tile->polys[1].verts[0] * 3];
        // This confirms the setup: with both ends at one point, the two distances that weigh the
        // height are both 0.
        ASSERT_EQ(NavDistSqr(at, &tile->verts[tile->polys[1].verts[1] * 3]), 0.0f);
        ASSERT_EQ(query->getPolyHeight(base | 1, at, &height), kNavSuccess);
        EXPECT_TRUE(std::isfinite(height));
        EXPECT_FLOAT_EQ(height, at[1]);
        EXPECT_EQ(query->getPolyHeight(base | 2, at, &height), kNavFailure | kNavInvalidParam);
        destroyNavMeshQuery(query);
    }
}

TEST(NavMeshQueryHeights, AConnectionsHeightGoesAlongIt)
{
    // A ramp from (1, 0, 1) up to (7, 3, 1): at a third of the way (3D
    // distances 2.236 and 4.472 from (3, 1, 1)) the height is 3 * 1/3 = 1.
    NavTileBuildParams params = NavTestGridTile(0, 0, 8.0f, 1);
    params.bmax[1] = 5;
    // This second quad lies at height 3 under the far end of the ramp, so both ends have ground to
    // attach to. With two quads in the tile, the connection becomes polygon 2.
    params.polygons.push_back(NavTestQuad(6, 0, 8, 2, 3));
    NavBuildOffMeshConnection ramp;
    ramp.start[0] = 1, ramp.start[2] = 1;
    ramp.end[0] = 7, ramp.end[1] = 3, ramp.end[2] = 1;
    params.offMeshConnections = {ramp};
    // The first quad is narrowed to end at x = 6, where the raised one begins, so the two do not
    // overlap.
    params.polygons[0] = NavTestQuad(0, 0, 6, 8);
    dtNavMesh mesh;
    ASSERT_EQ(mesh.init(NavTestMeshParams(8.0f, 1, 4), 1), kNavSuccess);
    unsigned int base = 0;
    ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(params), &base), kNavSuccess);
    dtNavMeshQuery* query = createNavMeshQuery(&mesh, 0);
    const float pos[] = {3, 1, 1};
    float height = 0;
    ASSERT_EQ(query->getPolyHeight(base | 2, pos, &height), kNavSuccess);
    // d0 = sqrt(4 + 1) = 2.2360680, d1 = sqrt(16 + 4) = 4.4721360: 3 * d0 / (d0 + d1) = 1.
    EXPECT_NEAR(height, 1.0f, 1e-5f);
    destroyNavMeshQuery(query);
}
} // namespace
