/*
 * Checks the path corridor on small meshes built in memory, then the local boundary that collects
 * nearby walls. The merge functions are tested first on plain integer lists, because moving the
 * position, moving the target and taking shortcuts all amount to splicing a visited list into a
 * path. The mesh tests share one fixture: a test builds a mesh, Set puts the corridor on a known
 * path, one operation runs, and the path is compared as polygon references. Tests write polygons
 * as small indices, and the fixture ORs in the tile's base reference, so Build must run before Set
 * or Refs.
 */
#include <gtest/gtest.h>
#include <cfloat>
#include <vector>
#include "Runtime/Navigation/Core/NavPathCorridor.h"
#include "Runtime/Navigation/Core/Tests/NavTestTiles.h"

namespace
{
// Copies the path out, so a test can compare it as a whole and a failure prints both lists.
std::vector<unsigned int> PathOf(const NavPathCorridor& corridor)
{
    return std::vector<unsigned int>(corridor.getPath(), corridor.getPath() + corridor.getPathCount());
}

// One tile, a query over it and a corridor on it. The 3 x 3 grid has quads
// 1 wide; polygon index = row * 3 + column.
class Corridors : public testing::Test
{
protected:
    // Call it once per test, before anything that uses base, query or corridor. A second call
    // would overwrite query, and TearDown destroys only the last one. The mesh's tile width is
    // taken from the bounds in x, so the tile has to start and end where its polygons do.
    void Build(const NavTileBuildParams& params, int maxNodes = 256)
    {
        ASSERT_EQ(mesh.init(NavTestMeshParams(params.bmax[0] - params.bmin[0], 4, 256), 4), kNavSuccess);
        ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(params), &base), kNavSuccess);
        query = createNavMeshQuery(&mesh, maxNodes);
        ASSERT_NE(query, nullptr);
        ASSERT_TRUE(corridor.init(&mesh, 256));
    }
    // The tile is n wide and split into n columns, which keeps the quads 1 wide for any n.
    void BuildGrid(int n = 3) { Build(NavTestGridTile(0, 0, float(n), n)); }
    // Two islands joined only by a baked connection (polygon 2) from
    // (1.5, 1.5) to (7.5, 7.5).
    void BuildIslands()
    {
        // The two ground quads get indices 0 and 1, and the connection is numbered after them,
        // which is why the tests call it 2. The gap from 3 to 6 leaves the connection as the one
        // way across.
        NavTileBuildParams params;
        params.bmin[0] = 0, params.bmin[1] = -1, params.bmin[2] = 0;
        params.bmax[0] = 9, params.bmax[1] = 1, params.bmax[2] = 9;
        params.polygons = {NavTestQuad(0, 0, 3, 3), NavTestQuad(6, 6, 9, 9)};
        NavBuildOffMeshConnection con;
        con.start[0] = 1.5f, con.start[2] = 1.5f;
        con.end[0] = 7.5f, con.end[2] = 7.5f;
        params.offMeshConnections = {con};
        Build(params);
    }
    // Puts the corridor in a known state whatever an earlier step left in it. The list must not be
    // empty, since its first entry becomes the start polygon. It is taken by value because the
    // indices are turned into references in place.
    void Set(const float* pos, const float* target, std::vector<unsigned int> polys)
    {
        for (unsigned int& p : polys)
            p |= base;
        // The reset places the position on the first polygon; setCorridor then supplies the target
        // and the whole path, and takes no position of its own.
        corridor.reset(polys[0], pos);
        corridor.setCorridor(target, polys.data(), int(polys.size()), false, query);
    }
    std::vector<unsigned int> Refs(std::vector<unsigned int> polys) const
    {
        for (unsigned int& p : polys)
            p |= base;
        return polys;
    }
    // Runs before the fixture's members are destroyed, so the query goes away while the mesh it
    // was created on still exists.
    void TearDown() override { destroyNavMeshQuery(query); }

    dtNavMesh mesh;
    dtNavMeshQuery* query = nullptr;
    unsigned int base = 0;
    dtQueryFilter filter;
    NavPathCorridor corridor;
};
} // namespace

TEST(NavCorridorMerge, MergesKeepTheSharedPolygonsAndTheirOrder)
{
    struct Case
    {
        const char* what;
        int op; // 0 start moved, 1 end moved, 2 start shortcut
        std::vector<unsigned int> path, visited, expected;
        int maxPath;
    };
    // A moved start keeps the path from the furthest shared polygon and puts the later visited
    // ones in front, newest first: {2, 3, 4} with {2, 7} gives {7, 2, 3, 4}. A moved end keeps the
    // path up to the lowest shared index and appends what was visited after it: {1, 2, 3, 4} with
    // {2, 9} gives {1, 2, 9}. A shortcut puts the visited polygons, in their own order, before the
    // rest of the path: {1, 4, 5, 2, 3} with {1, 2} gives {1, 2, 3}.
    const Case cases[] = {
        {"start moved forward: the newest visited first", 0, {1, 2, 3, 4}, {1, 2, 3}, {3, 4}, 8},
        {"start moved back off the path", 0, {2, 3, 4}, {2, 7}, {7, 2, 3, 4}, 8},
        {"start moved: nothing shared", 0, {1, 2, 3}, {8, 9}, {1, 2, 3}, 8},
        {"start moved: truncated", 0, {2, 3, 4, 5}, {2, 7, 6}, {6, 7, 2}, 3},
        {"end moved on past the end", 1, {1, 2, 3}, {3, 4, 5}, {1, 2, 3, 4, 5}, 8},
        {"end moved back along the path", 1, {1, 2, 3, 4}, {4, 3, 2}, {1, 2}, 8},
        {"end moved: the lowest shared index wins", 1, {1, 2, 3, 4}, {2, 9}, {1, 2, 9}, 8},
        {"end moved: truncated", 1, {1, 2}, {2, 5, 6, 7}, {1, 2, 5}, 3},
        {"shortcut replaces the detour", 2, {1, 4, 5, 2, 3}, {1, 2}, {1, 2, 3}, 8},
        {"shortcut through the first polygon only: unchanged", 2, {1, 2, 3}, {3, 9}, {1, 2, 3}, 8},
        {"shortcut: nothing shared", 2, {1, 2, 3}, {7, 8}, {1, 2, 3}, 8},
    };
    for (const Case& c : cases)
    {
        // The merges write into the array they read, and the result can be longer than the input.
        // Sixteen entries leave room for the largest maxPath in the table, 8.
        std::vector<unsigned int> path = c.path;
        path.resize(16);
        int n = 0;
        const int npath = int(c.path.size()), nvisited = int(c.visited.size());
        if (c.op == 0)
            n = mergeCorridorStartMoved(path.data(), npath, c.maxPath, c.visited.data(), nvisited);
        else if (c.op == 1)
            n = mergeCorridorEndMoved(path.data(), npath, c.maxPath, c.visited.data(), nvisited);
        else
            n = mergeCorridorStartShortcut(path.data(), npath, c.maxPath, c.visited.data(), nvisited);
        // Cut to the returned count, so entries left behind the new end do not take part in the
        // comparison.
        path.resize(size_t(n));
        EXPECT_EQ(path, c.expected) << c.what;
    }
}

TEST_F(Corridors, ResetSetAndTrim)
{
    BuildGrid();
    // The target is given 3 above the flat mesh, so a height of 0 later can only come from the
    // polygon.
    const float pos[] = {0.5f, 0.0f, 0.5f}, target[] = {2.5f, 3.0f, 0.5f};
    corridor.reset(base | 0, pos);
    EXPECT_EQ(PathOf(corridor), Refs({0}));
    EXPECT_TRUE(corridor.isValid());
    EXPECT_FALSE(corridor.isStale());
    // The vector from Refs lives only until the end of this statement, so the checks below rely on
    // the corridor holding its own copy of the path.
    corridor.setCorridor(target, Refs({0, 1, 2}).data(), 3, true, query);
    EXPECT_EQ(corridor.getFlags(), NavPathCorridor::kValid | NavPathCorridor::kPartial);
    // The target's height comes from its polygon.
    EXPECT_FLOAT_EQ(corridor.getTarget()[1], 0.0f);
    // Trimming also moves the position to the target, so that it lies on the one polygon left: x
    // goes from 0.5 to 2.5.
    corridor.trimToLastPolygon();
    EXPECT_EQ(PathOf(corridor), Refs({2}));
    EXPECT_FLOAT_EQ(corridor.getPos()[0], 2.5f);
    // An empty path makes the corridor invalid.
    corridor.setCorridor(target, nullptr, 0, false, query);
    EXPECT_FALSE(corridor.isValid());
    // Stale by mark, and by a change of the mesh.
    corridor.reset(base | 0, pos);
    corridor.markStale();
    EXPECT_TRUE(corridor.isStale());
    // Taking the mesh's current stamp also clears the mark. It has to happen before the connection
    // is added, or the last check could pass because of the old mark.
    corridor.refreshStamp();
    EXPECT_FALSE(corridor.isStale());
    const float a[] = {0.5f, 0, 0.5f}, b[] = {2.5f, 0, 2.5f};
    const unsigned int con = mesh.addOffMeshConnection(a, b, 0, true, 0);
    ASSERT_NE(con, 0u);
    EXPECT_TRUE(corridor.isStale());
}

TEST_F(Corridors, MovingThePositionAndTheTarget)
{
    BuildGrid();
    const float pos[] = {0.5f, 0.0f, 0.5f}, target[] = {1.5f, 0.0f, 0.5f};
    Set(pos, target, {0, 1, 2});
    // The same x and z at another height changes nothing.
    const float above[] = {0.5f, 5.0f, 0.5f};
    corridor.movePosition(above, query, &filter);
    EXPECT_EQ(PathOf(corridor), Refs({0, 1, 2}));
    EXPECT_FLOAT_EQ(corridor.getPos()[1], 0.0f);

    // The point lies in polygon 1. The walk there visits 0 and 1, and the merge drops 0 from the
    // front of the path.
    const float next[] = {1.5f, 0.0f, 0.5f};
    corridor.movePosition(next, query, &filter);
    EXPECT_EQ(PathOf(corridor), Refs({1, 2}));
    EXPECT_FLOAT_EQ(corridor.getPos()[0], 1.5f);

    // Beyond the mesh, the position stops on its edge.
    const float outside[] = {1.5f, 0.0f, -2.0f};
    corridor.movePosition(outside, query, &filter);
    EXPECT_NEAR(corridor.getPos()[2], 0.0f, 1e-5f);
    EXPECT_EQ(PathOf(corridor), Refs({1, 2}));

    Set(pos, target, {0, 1});
    // Column 2 of row 1 is polygon 5. The straight line from the old target passes exactly through
    // the corner where four quads meet, so the walk may go by way of 2 or 4; only the two ends of
    // the path are checked.
    const float further[] = {2.5f, 0.0f, 1.5f};
    corridor.moveTargetPosition(further, query, &filter);
    EXPECT_EQ(PathOf(corridor).front(), base | 0);
    EXPECT_EQ(PathOf(corridor).back(), base | 5);
    EXPECT_FLOAT_EQ(corridor.getTarget()[0], 2.5f);
    EXPECT_FLOAT_EQ(corridor.getTarget()[2], 1.5f);

    // A start polygon the filter refuses: the corridor becomes invalid.
    dtQueryFilter none;
    // With no include bits no polygon passes, not even the one the corridor stands on.
    none.includeFlags = 0;
    corridor.movePosition(next, query, &none);
    EXPECT_FALSE(corridor.isValid());
}

TEST_F(Corridors, VisibilityAndTopologyShortcuts)
{
    BuildGrid();
    const float pos[] = {0.5f, 0.0f, 0.5f}, target[] = {2.5f, 0.0f, 0.5f};
    // A detour through the second row.
    Set(pos, target, {0, 3, 4, 1, 2});
    // The line to the target stays at z = 0.5 and crosses 0, 1 and 2 without meeting a wall. The
    // last of these is also the last polygon of the path, so the merge drops 3 and 4.
    corridor.optimizePathVisibility(target, query, &filter);
    EXPECT_EQ(PathOf(corridor), Refs({0, 1, 2}));

    // The detour is set again, because the visibility shortcut has already removed it.
    Set(pos, target, {0, 3, 4, 1, 2});
    EXPECT_TRUE(corridor.optimizePathTopology(query, &filter));
    EXPECT_EQ(PathOf(corridor), Refs({0, 1, 2}));

    // Two polygons: nothing to search.
    Set(pos, target, {0, 1});
    EXPECT_FALSE(corridor.optimizePathTopology(query, &filter));
    EXPECT_EQ(PathOf(corridor), Refs({0, 1}));
}

TEST_F(Corridors, ATopologySearchLongerThanEightIterationsChangesNothing)
{
    // A strip of 12 quads in one row of a 12 x 1 tile.
    NavTileBuildParams params;
    params.bmin[0] = 0, params.bmin[1] = -1, params.bmin[2] = 0;
    params.bmax[0] = 12, params.bmax[1] = 1, params.bmax[2] = 1;
    for (int i = 0; i < 12; ++i)
        params.polygons.push_back(NavTestQuad(float(i), 0, float(i + 1), 1));
    Build(params);
    std::vector<unsigned int> polys;
    for (unsigned int i = 0; i < 12; ++i)
        polys.push_back(i);
    const float pos[] = {0.5f, 0, 0.5f}, target[] = {11.5f, 0, 0.5f};
    Set(pos, target, polys);
    // The strip has a single route, so a finished search would give the same polygons. The return
    // value is what shows that the search was given up.
    EXPECT_FALSE(corridor.optimizePathTopology(query, &filter));
    EXPECT_EQ(PathOf(corridor), Refs(polys));
}

TEST_F(Corridors, CornersNearThePositionAreDroppedUnlessAConnectionStarts)
{
    BuildIslands();
    float verts[4 * 3];
    unsigned char flags[4];
    unsigned int polys[4];
    int n = 0;
    // 0.005 from the connection's entry: the entry stays, and nothing past it.
    const float nearEntry[] = {1.505f, 0, 1.5f}, beyond[] = {8.0f, 0, 8.0f};
    // In path order: the first island, the connection, the second island. The numbers are not
    // ascending because the connection is numbered after both islands.
    Set(nearEntry, beyond, {0, 2, 1});
    EXPECT_EQ(corridor.findCorners(verts, flags, polys, &n, 4, query), kNavSuccess);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(flags[0], dtNavMeshQuery::kStraightPathOffMeshConnection);
    EXPECT_EQ(polys[0], base | 2);
    EXPECT_FLOAT_EQ(verts[0], 1.5f);

    // 0.005 from an ordinary end: dropped.
    const float start[] = {1.0f, 0, 1.0f}, close[] = {1.005f, 0, 1.0f};
    Set(start, close, {0});
    EXPECT_EQ(corridor.findCorners(verts, flags, polys, &n, 4, query), kNavSuccess);
    EXPECT_EQ(n, 0);
    // Further away it is the one corner.
    const float far[] = {2.0f, 0, 1.0f};
    Set(start, far, {0});
    corridor.findCorners(verts, flags, polys, &n, 4, query);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(flags[0], dtNavMeshQuery::kStraightPathEnd);
}

TEST_F(Corridors, MovingOverAConnection)
{
    BuildIslands();
    const float pos[] = {1.4f, 0, 1.5f}, target[] = {8.0f, 0, 8.0f};
    float start[3], end[3];
    // The connection as the corridor's last polygon: refused, unchanged.
    Set(pos, target, {0, 2});
    // After the connection there is no polygon left for the position to land on.
    EXPECT_FALSE(corridor.moveOverOffMeshConnection(base | 2, start, end, &mesh));
    EXPECT_EQ(PathOf(corridor), Refs({0, 2}));
    // A connection the corridor does not hold.
    Set(pos, target, {0, 2, 1});
    EXPECT_FALSE(corridor.moveOverOffMeshConnection(base | 7, start, end, &mesh));
    EXPECT_EQ(PathOf(corridor), Refs({0, 2, 1}));

    // Everything up to and including the connection leaves the path, and the position jumps to the
    // far end, from x = 1.4 to 7.5. The start and end points are returned for the caller.
    ASSERT_TRUE(corridor.moveOverOffMeshConnection(base | 2, start, end, &mesh));
    EXPECT_EQ(PathOf(corridor), Refs({1}));
    EXPECT_FLOAT_EQ(start[0], 1.5f);
    EXPECT_FLOAT_EQ(start[2], 1.5f);
    EXPECT_FLOAT_EQ(end[0], 7.5f);
    EXPECT_FLOAT_EQ(end[2], 7.5f);
    EXPECT_FLOAT_EQ(corridor.getPos()[0], 7.5f);
}

TEST(NavLocalBoundary, KeepsTheEightNearestInOrder)
{
    NavLocalBoundary boundary;
    // FLT_MAX as the centre marks a boundary that holds nothing yet; a reset returns to the same
    // state.
    EXPECT_EQ(boundary.getCenter()[0], FLT_MAX);
    EXPECT_EQ(boundary.getSegmentCount(), 0);
    // Out of order on purpose: 5, 1, 9, 3, 7, 2, 8, 4, 6.
    const float order[] = {5, 1, 9, 3, 7, 2, 8, 4, 6};
    // After the first eight inserts the list is 1, 2, 3, 4, 5, 7, 8, 9. The 6 then goes in before
    // 7 and pushes out 9, although 9 was one of the first to arrive.
    for (float d : order)
    {
        // The segment's x equals its distance, so a segment that did not move along with its
        // distance would show up below.
        const float seg[6] = {d, 0, 0, d, 0, 1};
        boundary.addSegment(d, seg);
    }
    ASSERT_EQ(boundary.getSegmentCount(), 8);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_FLOAT_EQ(boundary.segs[i].d, float(i + 1)) << i;
        EXPECT_FLOAT_EQ(boundary.getSegment(i)[0], float(i + 1)) << "the segment moves with its distance";
    }
    // Nearer than all the others: it goes to the front and every entry moves back by one.
    const float seg[6] = {0.5f, 0, 0, 0.5f, 0, 1};
    boundary.addSegment(0.5f, seg);
    ASSERT_EQ(boundary.getSegmentCount(), 8);
    EXPECT_FLOAT_EQ(boundary.segs[0].d, 0.5f);
    EXPECT_FLOAT_EQ(boundary.segs[7].d, 7.0f) << "8 fell off";
    // A ninth far one is ignored while full.
    const float far[6] = {20, 0, 0, 20, 0, 1};
    boundary.addSegment(20.0f, far);
    EXPECT_FLOAT_EQ(boundary.segs[7].d, 7.0f);
}

TEST_F(Corridors, TheBoundaryHoldsWallsAndRefusedPortalsInRange)
{
    NavTileBuildParams params = NavTestGridTile(0, 0, 3.0f, 3);
    // The middle quad of the bottom row may not be entered under filter 1.
    params.polygons[1].flags = 2;
    Build(params);
    // Bit 1 has nothing in common with the flags value 2 of polygon 1, so that polygon alone is
    // refused.
    dtQueryFilter walkers;
    walkers.includeFlags = 1;
    NavLocalBoundary boundary;
    const float pos[] = {0.5f, 0, 0.6f};
    // The distances are squared. Polygon 3's wall x = 0 begins at z = 1, so its nearest point is
    // (0, 1): 0.5 x 0.5 + 0.4 x 0.4 = 0.41.
    boundary.update(base | 0, pos, 1.0f, query, &walkers);
    EXPECT_FLOAT_EQ(boundary.getCenter()[0], 0.5f);
    // Polygons 0, 3 and 4 are in reach (1 is refused). Walls: x = 0 beside
    // 0 (0.25) and 3 (0.41), z = 0 (0.36); the refused portals into 1 at
    // x = 1 (0.25) and from 4 at z = 1 (0.41). Open portals are no walls.
    auto distances = [&] {
        // Reads the boundary as it is at the time of the call, in stored order, so the comparisons
        // by index also check that the nearest comes first.
        std::vector<float> d;
        for (int i = 0; i < boundary.getSegmentCount(); ++i)
            d.push_back(boundary.segs[i].d);
        return d;
    };
    const std::vector<float> refused = distances();
    ASSERT_EQ(refused.size(), 5u);
    // Equal distances stand next to each other, so the order in which the boundary stored them
    // does not matter.
    const float expected[] = {0.25f, 0.25f, 0.36f, 0.41f, 0.41f};
    for (size_t i = 0; i < refused.size(); ++i)
        EXPECT_NEAR(refused[i], expected[i], 1e-5f) << i;
    // Everything passes: polygon 1 joins, its wall z = 0 (0.61) counts and
    // its portals are open.
    boundary.update(base | 0, pos, 1.0f, query, &filter);
    const std::vector<float> open = distances();
    ASSERT_EQ(open.size(), 4u);
    const float expectedOpen[] = {0.25f, 0.36f, 0.41f, 0.61f};
    for (size_t i = 0; i < open.size(); ++i)
        EXPECT_NEAR(open[i], expectedOpen[i], 1e-5f) << i;
    // No polygon: reset.
    boundary.update(0, pos, 1.0f, query, &filter);
    EXPECT_EQ(boundary.getSegmentCount(), 0);
    EXPECT_EQ(boundary.getCenter()[0], FLT_MAX);
}
