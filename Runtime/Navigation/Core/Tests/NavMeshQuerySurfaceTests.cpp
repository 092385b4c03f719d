/*
 * Checks the queries that work on the mesh surface without a path search: moving along it,
 * raycasts with and without area costs, neighbourhoods and wall segments. The fixture builds the
 * same 3 by 3 grid anew for each of its tests, so expected results can be worked out by hand and a
 * test may edit the mesh in place. The other tests build their own tiles, for area costs and for
 * an edge shared between tiles. Beside the results they pin the status bits and the outputs for
 * short buffers and polygons that do not exist.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cfloat>
#include <limits>
#include "Runtime/Navigation/Core/NavMeshQuery.h"
#include "Runtime/Navigation/Core/Tests/NavTestTiles.h"

namespace
{
// A 3 x 3 grid of quads 3 wide (quad index = row * 3 + column), with a query
// that has no main pool, as the crowd's jobs have.
class SurfaceQueries : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(mesh.init(NavTestMeshParams(9.0f, 4, 64), 4), kNavSuccess);
        ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(NavTestGridTile(0, 0, 9.0f, 3)), &base), kNavSuccess);
        // Pool size 0: every call the fixture's tests make has to work without search nodes.
        query = createNavMeshQuery(&mesh, 0);
        ASSERT_NE(query, nullptr);
    }
    void TearDown() override { destroyNavMeshQuery(query); }
    dtNavMesh mesh;
    dtNavMeshQuery* query = nullptr;
    unsigned int base = 0;
    dtQueryFilter filter;
};

TEST_F(SurfaceQueries, MoveAlongSurface)
{
    struct Case
    {
        const char* what;
        int startPoly;
        float start[3], end[3];
        float result[3];
        std::vector<int> visited;
    };
    // Quad 4 spans 3 to 6 both ways. The third case leaves through quad 3's outer edge and is held
    // at x = 0; the fourth walks from quad 4 through quad 1 and is held at z = 0, so both are
    // visited.
    const Case cases[] = {
        {"inside the start polygon", 4, {4.5f, 0, 4.5f}, {5.5f, 0, 3.5f}, {5.5f, 0, 3.5f}, {4}},
        {"into the next polygon", 4, {4.5f, 0, 4.5f}, {7.5f, 0, 4.0f}, {7.5f, 0, 4.0f}, {4, 5}},
        {"off the mesh: the nearest edge point", 3, {1.5f, 0, 4.5f}, {-2.0f, 0, 4.5f}, {0, 0, 4.5f}, {3}},
        {"off the mesh past a corner", 4, {4.5f, 0, 4.5f}, {4.5f, 0, -3.0f}, {4.5f, 0, 0}, {4, 1}},
    };
    for (const Case& test : cases)
    {
        float result[3] = {-1, -1, -1};
        unsigned int visited[16];
        int count = 0;
        EXPECT_EQ(query->moveAlongSurface(base | unsigned(test.startPoly), test.start, test.end, filter, result, visited, &count, 16),
            kNavSuccess)
            << test.what;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(result[k], test.result[k], 1e-5f) << test.what << " axis " << k;
        std::vector<int> polys;
        for (int i = 0; i < count; ++i)
            polys.push_back(int(mesh.decodePolyIdPoly(visited[i])));
        // Order counts here: the list begins with the start polygon and ends with the one that
        // holds the result.
        EXPECT_EQ(polys, test.visited) << test.what;
    }
    float result[3];
    unsigned int visited[1];
    int count = 0;
    const float start[] = {4.5f, 0, 4.5f}, end[] = {7.5f, 0, 4.0f};
    EXPECT_EQ(query->moveAlongSurface(base | 4, start, end, filter, result, visited, &count, 1), kNavSuccess | kNavBufferTooSmall);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(visited[0], base | 4) << "cut from the end: the start stays";
    dtQueryFilter none;
    none.includeFlags = 0;
    // A start polygon that fails the filter gives a bare failure; an index past the 9 quads or an
    // end that is not a number adds the invalid-parameter bit.
    EXPECT_EQ(query->moveAlongSurface(base | 4, start, end, none, result, visited, &count, 1), kNavFailure);
    EXPECT_EQ(query->moveAlongSurface(base | 40, start, end, filter, result, visited, &count, 1), kNavFailure | kNavInvalidParam);
    const float nan[] = {std::numeric_limits<float>::quiet_NaN(), 0, 0};
    EXPECT_EQ(query->moveAlongSurface(base | 4, start, nan, filter, result, visited, &count, 1), kNavFailure | kNavInvalidParam);
}

TEST_F(SurfaceQueries, RaycastEndingInsideOrAtAWall)
{
    float t = -1;
    float hit[3] = {-7, -7, -7}, normal[3] = {9, 9, 9};
    unsigned int path[8];
    int count = 0;
    const float start[] = {1.5f, 0, 1.5f}, inside[] = {7.5f, 0, 7.0f};
    ASSERT_EQ(query->raycast(base | 0, start, inside, filter, &t, hit, normal, path, &count, 8), kNavSuccess);
    // FLT_MAX means the ray reached its end without a hit. The hit position then keeps its old
    // value, so a caller has to test t before reading it, while the normal is cleared to zero.
    EXPECT_EQ(t, FLT_MAX);
    EXPECT_EQ(t, 3.4028235e38f);
    EXPECT_EQ(hit[0], -7.0f) << "no hit, no hit position";
    EXPECT_EQ(normal[0], 0.0f);
    // The ray crosses quads 0, 1, 4, 5 and 8, as it meets x = 3 at z = 2.875 and x = 6 at z =
    // 5.625. The checks fix both ends and a least length.
    ASSERT_GE(count, 3);
    EXPECT_EQ(path[0], base | 0);
    EXPECT_EQ(path[count - 1], base | 8);

    // Out through x = 9, 7.5 of the ray's 10.5: t = 5/7; the wall edge of
    // quad 5 runs from (9, 6) to (9, 3), so its normal (dz, 0, -dx) is (-1, 0, 0).
    const float across[] = {1.5f, 0, 4.5f}, beyond[] = {12.0f, 0, 4.5f};
    ASSERT_EQ(query->raycast(base | 3, across, beyond, filter, &t, hit, normal, path, &count, 8), kNavSuccess);
    EXPECT_NEAR(t, 5.0f / 7.0f, 1e-6f);
    EXPECT_NEAR(hit[0], 9.0f, 1e-5f);
    EXPECT_NEAR(hit[2], 4.5f, 1e-5f);
    EXPECT_FLOAT_EQ(hit[1], 0.0f);
    EXPECT_FLOAT_EQ(normal[0], -1.0f);
    EXPECT_FLOAT_EQ(normal[2], 0.0f);
    // Quads 3, 4 and 5, the whole middle row up to the wall.
    EXPECT_EQ(count, 3);
    // Too short a path buffer.
    EXPECT_EQ(query->raycast(base | 3, across, beyond, filter, &t, hit, normal, path, &count, 2), kNavSuccess | kNavBufferTooSmall);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(query->raycast(base | 40, across, beyond, filter, &t, hit, normal, path, &count, 8), kNavFailure | kNavInvalidParam);
}

// A ray that leaves a polygon through a linked edge and then misses the
// polygon the link leads to stops at that edge, as at a wall: the edge's
// normal, and the height of the edge under the hit point, not the ray's.
TEST_F(SurfaceQueries, RaycastThatMissesThePolygonBeyondAnExitEdgeHitsThatEdge)
{
    // Quad 3's link through its east edge (x = 3) is sent to quad 8, which
    // lies nowhere near the ray.
    const dtMeshTile* tile = mesh.getTileByRef(base);
    int redirected = 0;
    // A polygon's links form a chain through the tile's link array, ended by kNavNullLink. The
    // count checked below makes sure that exactly one link was redirected, or the ray would test
    // nothing new.
    for (unsigned int k = tile->polys[3].firstLink; k != kNavNullLink; k = tile->links[k].next)
        if (tile->links[k].ref == (base | 4))
        {
            // This writes into the live mesh, which belongs to this test alone.
            const_cast<NavLink&>(tile->links[k]).ref = base | 8;
            ++redirected;
        }
    ASSERT_EQ(redirected, 1);
    float t = -1;
    float hit[3] = {-7, -7, -7}, normal[3] = {9, 9, 9};
    unsigned int path[8];
    int count = 0;
    const float start[] = {1.5f, 5.0f, 4.5f}, end[] = {12.0f, 5.0f, 4.5f};
    ASSERT_EQ(query->raycast(base | 3, start, end, filter, &t, hit, normal, path, &count, 8), kNavSuccess);
    // The edge x = 3 is 1.5 along a ray of 10.5, which is 1/7.
    EXPECT_NEAR(t, 1.0f / 7.0f, 1e-6f);
    EXPECT_NEAR(hit[0], 3.0f, 1e-5f);
    EXPECT_NEAR(hit[2], 4.5f, 1e-5f);
    EXPECT_FLOAT_EQ(hit[1], 0.0f) << "the edge's height";
    EXPECT_FLOAT_EQ(normal[0], -1.0f);
    EXPECT_FLOAT_EQ(normal[1], 0.0f);
    EXPECT_FLOAT_EQ(normal[2], 0.0f);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(path[0], base | 3);
}

TEST(NavRaycastWithCost, AreaCostsAlongTheRay)
{
    // Quads of area 0 (x 0..1) and area 1 (x 1..2), flags 1 and 2.
    NavTileBuildParams params;
    params.bmin[0] = 0, params.bmin[1] = -1, params.bmin[2] = 0;
    params.bmax[0] = 2, params.bmax[1] = 1, params.bmax[2] = 1;
    params.polygons = {NavTestQuad(0, 0, 1, 1), NavTestQuad(1, 0, 2, 1)};
    params.polygons[1].area = 1;
    params.polygons[1].flags = 2;
    dtNavMesh mesh;
    ASSERT_EQ(mesh.init(NavTestMeshParams(2.0f, 1, 4), 1), kNavSuccess);
    unsigned int base = 0;
    ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(params), &base), kNavSuccess);
    dtNavMeshQuery* query = createNavMeshQuery(&mesh, 0);
    dtQueryFilter filter;
    filter.setAreaCost(1, 3.0f);

    struct Case
    {
        const char* what;
        float start[3], end[3];
        const dtQueryFilter* filter;
        // t is a fraction of the ray and is 1 when the end is reached, where raycast reports
        // FLT_MAX. The cost is length times area cost, or FLT_MAX when the filter stops the ray.
        float t, cost;
        // Flags of the polygon the ray ended in or was refused by: 1 for the first quad, 2 for the
        // second, and 0 when it met a wall.
        uint32_t stopFlags;
        float normalX;
    };
    dtQueryFilter onlyFirst;
    onlyFirst.includeFlags = 1;
    // In the filter case the edge x = 1 is 0.5 along a ray of 2.5, so t = 0.2. The second quad's
    // flags, 2, say what stopped it, and the normal stays zero because that edge is no wall.
    const Case cases[] = {
        // Half of a ray of 2 in each: 1 * 1 + 1 * 3.
        {"across both to the end", {0, 0, 0.5f}, {2, 0, 0.5f}, &filter, 1.0f, 4.0f, 2, 0},
        // 2.5 long: 0.2 of it in the first (0.5), 0.4 in the second (3).
        {"into the wall at x = 2", {0.5f, 0, 0.5f}, {3, 0, 0.5f}, &filter, 0.6f, 3.5f, 0, -1.0f},
        {"stopped by the filter", {0.5f, 0, 0.5f}, {3, 0, 0.5f}, &onlyFirst, 0.2f, FLT_MAX, 2, 0},
        {"ending in the first", {0.1f, 0, 0.5f}, {0.9f, 0, 0.5f}, &filter, 1.0f, 0.8f, 1, 0},
    };
    for (const Case& test : cases)
    {
        float t = -1, cost = -1, height = -1;
        float normal[3] = {5, 5, 5};
        uint32_t stopFlags = 77;
        ASSERT_EQ(query->raycastWithCost(base | 0, test.start, test.end, *test.filter, &t, normal, &stopFlags, &cost, &height), kNavSuccess)
            << test.what;
        EXPECT_NEAR(t, test.t, 1e-5f) << test.what;
        if (test.cost == FLT_MAX)
        {
            EXPECT_EQ(cost, FLT_MAX) << test.what;
        }
        else
        {
            EXPECT_NEAR(cost, test.cost, 1e-5f) << test.what;
        }
        EXPECT_EQ(stopFlags, test.stopFlags) << test.what;
        EXPECT_FLOAT_EQ(normal[0], test.normalX) << test.what;
        EXPECT_FLOAT_EQ(height, 0.0f) << test.what;
    }
    float t;
    uint32_t stopFlags;
    const float a[] = {0.5f, 0, 0.5f}, b[] = {1.5f, 0, 0.5f};
    EXPECT_EQ(query->raycastWithCost(base | 0, a, b, filter, &t, nullptr, &stopFlags, nullptr, nullptr), kNavSuccess) << "outputs may be null";
    EXPECT_EQ(query->raycastWithCost(base | 3, a, b, filter, &t, nullptr, &stopFlags, nullptr, nullptr), kNavFailure | kNavInvalidParam);
    destroyNavMeshQuery(query);
}
} // namespace

namespace
{
TEST_F(SurfaceQueries, TheLocalNeighbourhood)
{
    const float center[] = {4.5f, 0, 4.5f};
    unsigned int refs[16], parents[16];
    int count = 0;
    // Radius 2: the four quads across the centre's edges (portals 1.5 away);
    // the corners' portals are 2.12 away.
    ASSERT_EQ(query->findLocalNeighbourhood(base | 4, center, 2.0f, filter, refs, parents, &count, 16), kNavSuccess);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(refs[0], base | 4);
    EXPECT_EQ(parents[0], 0u);
    std::vector<int> found;
    for (int i = 1; i < count; ++i)
    {
        found.push_back(int(mesh.decodePolyIdPoly(refs[i])));
        EXPECT_EQ(parents[i], base | 4);
    }
    // The order of the neighbours is left open, so they are sorted before the comparison. Only the
    // start has a fixed place, first and with parent 0.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, std::vector<int>({1, 3, 5, 7}));
    // The centre quad's corners are sqrt(1.5 * 1.5 + 1.5 * 1.5) = 2.12 away, so a radius of 2.2
    // takes in the four diagonal quads as well: 9 in all.
    ASSERT_EQ(query->findLocalNeighbourhood(base | 4, center, 2.2f, filter, refs, nullptr, &count, 16), kNavSuccess);
    EXPECT_EQ(count, 9);
    EXPECT_EQ(query->findLocalNeighbourhood(base | 4, center, 2.2f, filter, refs, nullptr, &count, 3), kNavSuccess | kNavBufferTooSmall);
    EXPECT_EQ(count, 3);
    // With room for nothing even the start is dropped, and that counts as a short buffer, not as a
    // bad parameter.
    EXPECT_EQ(query->findLocalNeighbourhood(base | 4, center, 2.0f, filter, refs, parents, &count, 0), kNavSuccess | kNavBufferTooSmall);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(query->findLocalNeighbourhood(base | 30, center, 2.0f, filter, refs, parents, &count, 16), kNavFailure | kNavInvalidParam);
}

TEST_F(SurfaceQueries, WallsAndPortalsOfInnerEdges)
{
    // Six floats a segment, x, y and z of both end points, so offsets 0 and 3 are the two x
    // values.
    float segments[16 * 6];
    unsigned int refs[16];
    int count = 0;
    // The refs argument picks the mode. Null asks for walls alone; with an array the call also
    // lists the edges that lead to a neighbour, each with the neighbour's reference, while a wall
    // has 0.
    ASSERT_EQ(query->getPolyWallSegments(base | 4, filter, segments, nullptr, &count, 16), kNavSuccess);
    EXPECT_EQ(count, 0) << "the centre quad has no walls";
    ASSERT_EQ(query->getPolyWallSegments(base | 4, filter, segments, refs, &count, 16), kNavSuccess);
    ASSERT_EQ(count, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(refs[i], 0u);
    // A filter that leaves out quad 5 makes its edge a wall.
    dtQueryFilter noFive;
    noFive.includeFlags = 1;
    const dtMeshTile* tile = mesh.getTileByRef(base);
    // Quad 5 now carries flag 2, which fails the include mask of 1; the other quads still pass.
    const_cast<NavPoly&>(tile->polys[5]).flags = 2;
    ASSERT_EQ(query->getPolyWallSegments(base | 4, noFive, segments, nullptr, &count, 16), kNavSuccess);
    ASSERT_EQ(count, 1);
    EXPECT_FLOAT_EQ(segments[0], 6.0f) << "the edge x = 6";
    EXPECT_FLOAT_EQ(segments[3], 6.0f);
    // With the references asked for, that edge still names quad 5: the
    // caller judges the neighbour.
    ASSERT_EQ(query->getPolyWallSegments(base | 4, noFive, segments, refs, &count, 16), kNavSuccess);
    ASSERT_EQ(count, 4);
    int toFive = 0;
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NE(refs[i], 0u) << i;
        if (refs[i] == (base | 5))
        {
            ++toFive;
            EXPECT_FLOAT_EQ(segments[i * 6], 6.0f);
            EXPECT_FLOAT_EQ(segments[i * 6 + 3], 6.0f);
        }
    }
    EXPECT_EQ(toFive, 1);
    // A corner quad: two walls on the tile's border, two open edges.
    ASSERT_EQ(query->getPolyWallSegments(base | 0, filter, segments, nullptr, &count, 1), kNavSuccess | kNavBufferTooSmall);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(query->getPolyWallSegments(base | 40, filter, segments, nullptr, &count, 16), kNavFailure | kNavInvalidParam);
}

TEST(NavPolyWallSegments, ABorderEdgeHalfCoveredByAPortal)
{
    dtNavMesh mesh;
    ASSERT_EQ(mesh.init(NavTestMeshParams(10.0f, 4, 16), 4), kNavSuccess);
    NavTileBuildParams right = NavTestGridTile(1, 0, 10.0f, 1);
    // The right tile covers z 0 to 5 alone, so the upper half of the left quad's edge faces
    // nothing and has to come out as a wall.
    right.polygons = {NavTestQuad(10, 0, 20, 5)};
    unsigned int leftRef = 0, rightRef = 0;
    ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(NavTestGridTile(0, 0, 10.0f, 1)), &leftRef), kNavSuccess);
    ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(right), &rightRef), kNavSuccess);
    dtNavMeshQuery* query = createNavMeshQuery(&mesh, 0);
    dtQueryFilter filter;
    float segments[16 * 6];
    unsigned int refs[16];
    int count = 0;
    // The left quad's +x edge runs from (10, 10) to (10, 0); the right quad
    // covers 127..255 of it (z 5.02 down to 0). With references: its three
    // other border edges as walls, then on that edge the portal and the wall
    // above it.
    ASSERT_EQ(query->getPolyWallSegments(leftRef | 0, filter, segments, refs, &count, 16), kNavSuccess);
    ASSERT_EQ(count, 5);
    int portals = 0;
    for (int i = 0; i < count; ++i)
    {
        const float* s = &segments[i * 6];
        if (refs[i] != 0)
        {
            ++portals;
            EXPECT_EQ(refs[i], rightRef | 0);
            // The overlap is held in steps of 1/255 of the edge, so the middle falls on step 127
            // and z is 5.02 instead of 5.
            EXPECT_NEAR(s[2], 10.0f - 10.0f * 127.0f / 255.0f, 1e-4f);
            EXPECT_NEAR(s[5], 0.0f, 1e-5f);
        }
        else if (s[0] == 10.0f && s[3] == 10.0f)
        {
            // Both ends at x = 10 single this piece out from the left quad's three other walls.
            EXPECT_NEAR(s[2], 10.0f, 1e-5f) << "the wall above the portal";
            EXPECT_NEAR(s[5], 10.0f - 10.0f * 127.0f / 255.0f, 1e-4f);
        }
    }
    EXPECT_EQ(portals, 1);
    // Without references: walls only, that edge's upper part among them.
    ASSERT_EQ(query->getPolyWallSegments(leftRef | 0, filter, segments, nullptr, &count, 16), kNavSuccess);
    // The portal drops out of the five, leaving three full edges and the wall from z = 10 down to
    // 5.02.
    EXPECT_EQ(count, 4);
    destroyNavMeshQuery(query);
}
} // namespace
