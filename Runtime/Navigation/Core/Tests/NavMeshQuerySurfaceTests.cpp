#include <gtest/gtest.h>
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
    EXPECT_EQ(t, FLT_MAX);
    EXPECT_EQ(t, 3.4028235e38f);
    EXPECT_EQ(hit[0], -7.0f) << "no hit, no hit position";
    EXPECT_EQ(normal[0], 0.0f);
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
    EXPECT_EQ(count, 3);
    // Too short a path buffer.
    EXPECT_EQ(query->raycast(base | 3, across, beyond, filter, &t, hit, normal, path, &count, 2), kNavSuccess | kNavBufferTooSmall);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(query->raycast(base | 40, across, beyond, filter, &t, hit, normal, path, &count, 8), kNavFailure | kNavInvalidParam);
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
        float t, cost;
        uint32_t stopFlags;
        float normalX;
    };
    dtQueryFilter onlyFirst;
    onlyFirst.includeFlags = 1;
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
