/*
 * Builds small navigation meshes in memory and checks the polygon corridors a query finds over
 * them and the corner points pulled out of those corridors. FindPath runs a whole sliced search in
 * its required order of start, update and finish; StraightPath turns a corridor into points, flags
 * and references. The fixture's tests share one mesh and one query, and name a polygon by the
 * tile's base reference or-ed with its index. The last tests set up meshes of their own, to feed
 * in coordinates whose arithmetic overflows and to fold many results into one hash.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include "Runtime/Navigation/Core/NavMeshQuery.h"
#include "Runtime/Navigation/Core/Tests/NavTestTiles.h"

namespace
{
// One search's outcome. Each phase keeps its own status, so a test can tell a search that was over
// at its start from one that ended in the update. The corridor is in walking order.
struct FoundPath
{
    NavStatus initStatus = 0;
    NavStatus updateStatus = 0;
    NavStatus status = 0;
    std::vector<unsigned int> polys;
};

// Runs the three phases back to back. The budget of 100000 iterations is far more than these small
// meshes need, so one update ends the search. Nothing is checked here: after a failed start the
// later calls still run, and the caller judges the statuses.
FoundPath FindPath(dtNavMeshQuery& query, unsigned int startRef, unsigned int endRef, const float* start, const float* end,
    const dtQueryFilter& filter, int maxPath = 64)
{
    FoundPath found;
    found.initStatus = query.initSlicedFindPath(startRef, endRef, start, end, &filter);
    int done = 0;
    found.updateStatus = query.updateSlicedFindPath(100000, &done);
    found.polys.resize(size_t(maxPath));
    int count = 0;
    found.status = query.finalizeSlicedFindPath(found.polys.data(), &count, maxPath);
    found.polys.resize(size_t(count));
    return found;
}

struct Straight
{
    NavStatus status = 0;
    std::vector<float> points;
    std::vector<unsigned char> flags;
    std::vector<unsigned int> refs;
    int count() const { return int(flags.size()); }
};

Straight StraightPath(const dtNavMeshQuery& query, const float* start, const float* end, const std::vector<unsigned int>& path, int max = 16)
{
    Straight result;
    result.points.resize(size_t(max) * 3);
    result.flags.resize(size_t(max));
    result.refs.resize(size_t(max));
    int count = 0;
    result.status = query.findStraightPath(start, end, path.data(), int(path.size()), result.points.data(), result.flags.data(),
        result.refs.data(), &count, max);
    result.points.resize(size_t(count) * 3);
    result.flags.resize(size_t(count));
    result.refs.resize(size_t(count));
    return result;
}

// Compares x and z; the height is not looked at. The fatal check on the index returns from this
// helper alone and the calling test goes on, so tests assert the count before they index flags or
// refs themselves.
void ExpectPoint(const Straight& straight, int i, float x, float z, const char* what)
{
    ASSERT_LT(i, straight.count()) << what;
    EXPECT_NEAR(straight.points[size_t(i) * 3 + 0], x, 1e-4f) << what;
    EXPECT_NEAR(straight.points[size_t(i) * 3 + 2], z, 1e-4f) << what;
}

// Owns the mesh and the query of one test. TearDown releases the query before the members are
// destroyed, so the query does not outlive the mesh it works on.
class PathQueries : public testing::Test
{
protected:
    // Sets up a mesh for one tile, as wide as the tile's own x extent. The mesh needs its
    // parameters before a tile can be added, and base is set by the add. A fatal check here ends
    // Build, not the calling test.
    void Build(NavTileBuildParams params, int maxNodes = 256)
    {
        ASSERT_EQ(mesh.init(NavTestMeshParams(params.bmax[0] - params.bmin[0], 4, 256), 4), kNavSuccess);
        ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(params), &base), kNavSuccess);
        query = createNavMeshQuery(&mesh, maxNodes);
        ASSERT_NE(query, nullptr);
    }
    void TearDown() override { destroyNavMeshQuery(query); }
    // Every step of a corridor is a link of the mesh.
    void ExpectConnected(const std::vector<unsigned int>& polys)
    {
        for (size_t i = 0; i + 1 < polys.size(); ++i)
        {
            float left[3], right[3];
            unsigned char a, b;
            EXPECT_EQ(query->getPortalPoints(polys[i], polys[i + 1], left, right, &a, &b), kNavSuccess) << i;
        }
    }
    dtNavMesh mesh;
    dtNavMeshQuery* query = nullptr;
    unsigned int base = 0;
    dtQueryFilter filter;
};

TEST_F(PathQueries, AcrossAQuadGrid)
{
    Build(NavTestGridTile(0, 0, 9.0f, 3));
    const float start[] = {1.5f, 0, 1.5f}, end[] = {7.5f, 0, 7.0f};
    const FoundPath path = FindPath(*query, base | 0, base | 8, start, end, filter);
    EXPECT_EQ(path.initStatus, kNavInProgress);
    EXPECT_EQ(path.updateStatus, kNavSuccess);
    EXPECT_EQ(path.status, kNavSuccess);
    ASSERT_EQ(path.polys.size(), 5u) << "four steps across the grid";
    EXPECT_EQ(path.polys.front(), base | 0);
    EXPECT_EQ(path.polys.back(), base | 8);
    ExpectConnected(path.polys);
    // The grid is convex: the straight path is the two ends.
    const Straight straight = StraightPath(*query, start, end, path.polys);
    EXPECT_EQ(straight.status, kNavSuccess);
    // Two points also pin down the corridor. The line from (1.5, 1.5) to (7.5, 7.0) crosses x = 3
    // at z = 2.875, z = 3 at x = 3.14, x = 6 at z = 5.625 and z = 6 at x = 6.41, which is quads 0,
    // 1, 4, 5, 8. Any other five would force a turn at a grid vertex.
    ASSERT_EQ(straight.count(), 2);
    ExpectPoint(straight, 0, 1.5f, 1.5f, "start");
    ExpectPoint(straight, 1, 7.5f, 7.0f, "end");
    EXPECT_EQ(straight.flags[0], dtNavMeshQuery::kStraightPathStart);
    EXPECT_EQ(straight.flags[1], dtNavMeshQuery::kStraightPathEnd);
    EXPECT_EQ(straight.refs[0], base | 0);
    // A point's reference names the polygon entered there; nothing is entered at the end, so it is
    // 0.
    EXPECT_EQ(straight.refs[1], 0u);
}

TEST_F(PathQueries, AnLCorridorTurnsAtItsInnerVertex)
{
    // A (x 0..3, z 0..6), the corner C (x 0..3, z 6..9) and B (x 3..9, z 6..9).
    NavTileBuildParams params;
    params.bmin[0] = 0, params.bmin[1] = -1, params.bmin[2] = 0;
    params.bmax[0] = 9, params.bmax[1] = 1, params.bmax[2] = 9;
    // The order here fixes the indices: A is 0, the corner C is 1 and B is 2. A and B touch only
    // in the point (3, 6), so a corridor has to pass through C.
    params.polygons = {NavTestQuad(0, 0, 3, 6), NavTestQuad(0, 6, 3, 9), NavTestQuad(3, 6, 9, 9)};
    Build(params);
    const float start[] = {1.5f, 0, 1.0f}, end[] = {8.0f, 0, 7.5f};
    const FoundPath path = FindPath(*query, base | 0, base | 2, start, end, filter);
    EXPECT_EQ(path.status, kNavSuccess);
    ASSERT_EQ(path.polys, std::vector<unsigned int>({base | 0, base | 1, base | 2}));
    const Straight straight = StraightPath(*query, start, end, path.polys);
    EXPECT_EQ(straight.status, kNavSuccess);
    ASSERT_EQ(straight.count(), 3);
    // The direct line has slope 1 and would leave A at (3, 2.5), far below its opening at z = 6,
    // so the path is pulled tight round (3, 6).
    ExpectPoint(straight, 1, 3.0f, 6.0f, "the inner corner");
    EXPECT_EQ(straight.flags[1], 0);
    EXPECT_EQ(straight.flags[2], dtNavMeshQuery::kStraightPathEnd);

    // The same corridor walked the other way turns at the same vertex.
    const FoundPath back = FindPath(*query, base | 2, base | 0, end, start, filter);
    const Straight backStraight = StraightPath(*query, end, start, back.polys);
    ASSERT_EQ(backStraight.count(), 3);
    ExpectPoint(backStraight, 1, 3.0f, 6.0f, "the inner corner, backwards");

    // Too small a buffer: the corner is the last point that fits.
    const Straight short2 = StraightPath(*query, start, end, path.polys, 2);
    EXPECT_EQ(short2.status, kNavSuccess | kNavBufferTooSmall);
    ASSERT_EQ(short2.count(), 2);
    ExpectPoint(short2, 1, 3.0f, 6.0f, "the corner");
    const Straight short1 = StraightPath(*query, start, end, path.polys, 1);
    EXPECT_EQ(short1.status, kNavSuccess | kNavBufferTooSmall);
    EXPECT_EQ(short1.count(), 1);

    // A corridor that breaks off ends at the last polygon's nearest point.
    const Straight broken = StraightPath(*query, start, end, {base | 0, base | 2});
    // A and B share no link, so the path cannot get past A. The end (8, 7.5) clamped to A's x 0..3
    // and z 0..6 gives (3, 6).
    EXPECT_EQ(broken.status, kNavSuccess | kNavPartialResult);
    ASSERT_EQ(broken.count(), 2);
    ExpectPoint(broken, 1, 3.0f, 6.0f, "A's corner nearest the end");
    // The last point lacks the end flag because the requested end was not reached; a caller can
    // tell from this as well as from the partial bit.
    EXPECT_EQ(broken.flags[1], 0);
}

TEST_F(PathQueries, OnePolygonIsStartAndEnd)
{
    Build(NavTestGridTile(0, 0, 9.0f, 3));
    const float start[] = {0.5f, 0, 0.5f}, end[] = {2.5f, 0, 2.0f};
    const FoundPath path = FindPath(*query, base | 0, base | 0, start, end, filter);
    // With the same polygon at both ends there is nothing to search, so the start already reports
    // success. The finish still has to be called to get the corridor, which is that single
    // polygon.
    EXPECT_EQ(path.initStatus, kNavSuccess);
    EXPECT_EQ(path.status, kNavSuccess);
    ASSERT_EQ(path.polys, std::vector<unsigned int>({base | 0}));
    const Straight straight = StraightPath(*query, start, end, path.polys);
    ASSERT_EQ(straight.count(), 2);
    ExpectPoint(straight, 0, 0.5f, 0.5f, "start");
    ExpectPoint(straight, 1, 2.5f, 2.0f, "end");
    // An end on the start: one point, the end's.
    const Straight same = StraightPath(*query, start, start, path.polys);
    ASSERT_EQ(same.count(), 1);
    EXPECT_EQ(same.flags[0], dtNavMeshQuery::kStraightPathEnd);
    EXPECT_EQ(same.refs[0], 0u);

    const unsigned int none = 0;
    int count = 0;
    float points[6];
    EXPECT_EQ(query->findStraightPath(start, end, &none, 1, points, nullptr, nullptr, &count, 2), kNavFailure | kNavInvalidParam);
}

TEST_F(PathQueries, ARequestThatCannotStart)
{
    Build(NavTestGridTile(0, 0, 9.0f, 3));
    const float start[] = {1.5f, 0, 1.5f}, end[] = {7.5f, 0, 7.5f};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float bad[] = {nan, 0, 1};
    dtQueryFilter none;
    // Without include bits no polygon can pass. That gives a bare failure, while the malformed
    // arguments below add the invalid-parameter bit, so a caller can tell the two apart.
    none.includeFlags = 0;
    EXPECT_EQ(query->initSlicedFindPath(base | 0, base | 8, start, end, &none), kNavFailure) << "the start fails the filter";
    EXPECT_EQ(query->initSlicedFindPath(0, base | 8, start, end, &filter), kNavFailure | kNavInvalidParam);
    EXPECT_EQ(query->initSlicedFindPath(base | 0, base | 20, start, end, &filter), kNavFailure | kNavInvalidParam);
    EXPECT_EQ(query->initSlicedFindPath(base | 0, base | 8, bad, end, &filter), kNavFailure | kNavInvalidParam);
    EXPECT_EQ(query->initSlicedFindPath(base | 0, base | 8, start, bad, &filter), kNavFailure | kNavInvalidParam);
    // The outputs begin at non-zero values, 5 here and 3 for count below, so the zeros expected
    // afterwards prove that the failing calls write them.
    int done = 5;
    EXPECT_EQ(query->updateSlicedFindPath(10, &done), kNavFailure | kNavInvalidParam);
    EXPECT_EQ(done, 0);
    unsigned int path[4];
    int count = 3;
    EXPECT_EQ(query->finalizeSlicedFindPath(path, &count, 4), kNavFailure);
    EXPECT_EQ(count, 0);
    // A query without a node pool searches no paths.
    dtNavMeshQuery* jobQuery = createNavMeshQuery(&mesh, 0);
    EXPECT_EQ(jobQuery->initSlicedFindPath(base | 0, base | 8, start, end, &filter), kNavFailure | kNavInvalidParam);
    destroyNavMeshQuery(jobQuery);
}

TEST_F(PathQueries, SlicesAndAPoolTooSmall)
{
    // A strip of 20 quads along x.
    NavTileBuildParams params;
    params.bmin[0] = 0, params.bmin[1] = -1, params.bmin[2] = 0;
    params.bmax[0] = 40, params.bmax[1] = 1, params.bmax[2] = 40;
    // Quad i covers x from 2i to 2i + 2, so quad 19 holds the end at x = 39. Quads touch only
    // their neighbours in the strip, which leaves one possible corridor, in index order.
    for (int i = 0; i < 20; ++i)
        params.polygons.push_back(NavTestQuad(float(i) * 2, 0, float(i + 1) * 2, 2));
    Build(params);
    const float start[] = {1, 0, 1}, end[] = {39, 0, 1};

    // One node a slice: in progress until the end is popped.
    ASSERT_EQ(query->initSlicedFindPath(base | 0, base | 19, start, end, &filter), kNavInProgress);
    int slices = 0, total = 0, done = 0;
    NavStatus status = kNavInProgress;
    // The limit of 100 slices lets the checks below fail, instead of the test hanging, if the
    // search never leaves the in-progress state.
    while (NavStatusInProgress(status) && slices < 100)
    {
        status = query->updateSlicedFindPath(1, &done);
        total += done;
        ++slices;
    }
    EXPECT_EQ(status, kNavSuccess);
    // done counts the nodes of one call, so the loop adds it up. Each slice handles one node and
    // the last takes out the end: 20 quads, 20 nodes, 20 slices.
    EXPECT_EQ(total, 20);
    EXPECT_EQ(slices, 20);
    unsigned int path[32];
    int count = 0;
    EXPECT_EQ(query->finalizeSlicedFindPath(path, &count, 5), kNavSuccess | kNavBufferTooSmall);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(path[0], base | 0) << "written from the start";
    EXPECT_EQ(path[4], base | 4);
    // A path that fills its buffer exactly is reported as too small too;
    // one entry more of room and it is whole.
    struct Fit
    {
        int maxPath;
        NavStatus status;
    };
    // Limits just below, at and just above the length of 20. A full buffer is flagged even if
    // nothing was dropped, so a caller that wants a plain success has to leave a spare entry.
    const Fit fits[] = {{19, kNavSuccess | kNavBufferTooSmall}, {20, kNavSuccess | kNavBufferTooSmall}, {21, kNavSuccess}};
    for (const Fit& fit : fits)
    {
        const FoundPath whole = FindPath(*query, base | 0, base | 19, start, end, filter, fit.maxPath);
        EXPECT_EQ(whole.status, fit.status) << fit.maxPath;
        const size_t written = size_t(fit.maxPath < 20 ? fit.maxPath : 20);
        ASSERT_EQ(whole.polys.size(), written) << fit.maxPath;
        EXPECT_EQ(whole.polys.front(), base | 0) << fit.maxPath;
        EXPECT_EQ(whole.polys.back(), base | unsigned(written - 1)) << fit.maxPath;
    }

    // Eight nodes for a search of twenty: out of nodes, and the best partial
    // path, ending at the polygon nearest the end that was reached.
    dtNavMeshQuery* small = createNavMeshQuery(&mesh, 8);
    const FoundPath partial = FindPath(*small, base | 0, base | 19, start, end, filter);
    // Quads 0 to 7 take all 8 nodes, so quad 8 gets none and the search ends early. That is
    // reported beside success, and the finish adds the partial bit because the end was not
    // reached.
    EXPECT_EQ(partial.updateStatus, kNavSuccess | kNavOutOfNodes);
    EXPECT_EQ(partial.status, kNavSuccess | kNavOutOfNodes | kNavPartialResult);
    ASSERT_EQ(partial.polys.size(), 8u);
    for (size_t i = 0; i < partial.polys.size(); ++i)
        EXPECT_EQ(partial.polys[i], base | unsigned(i));

    // Finishing from the end of an existing corridor: its last polygon that
    // the search reached.
    ASSERT_EQ(small->initSlicedFindPath(base | 0, base | 19, start, end, &filter), kNavInProgress);
    small->updateSlicedFindPath(100, &done);
    // The list is tried from its end: 15 was never reached with 8 nodes, 2 was, so the result is
    // the chain from the start to quad 2, three polygons.
    const unsigned int existing[] = {base | 0, base | 1, base | 2, base | 15};
    EXPECT_EQ(small->finalizeSlicedFindPathPartial(existing, 4, path, &count, 32), kNavSuccess | kNavOutOfNodes | kNavPartialResult);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(path[2], base | 2);
    // The same chain into a buffer of exactly its length.
    ASSERT_EQ(small->initSlicedFindPath(base | 0, base | 19, start, end, &filter), kNavInProgress);
    small->updateSlicedFindPath(100, &done);
    EXPECT_EQ(small->finalizeSlicedFindPathPartial(existing, 4, path, &count, 3),
        kNavSuccess | kNavOutOfNodes | kNavPartialResult | kNavBufferTooSmall);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(small->finalizeSlicedFindPathPartial(existing, 0, path, &count, 32), kNavFailure);
    destroyNavMeshQuery(small);
}

TEST_F(PathQueries, ThroughABakedConnection)
{
    // Two islands joined only by a connection.
    NavTileBuildParams params;
    params.bmin[0] = 0, params.bmin[1] = -1, params.bmin[2] = 0;
    params.bmax[0] = 9, params.bmax[1] = 1, params.bmax[2] = 9;
    // The ground quads lie 3 apart in x and z and share no edge. The connection is numbered after
    // the ground polygons, so with quads 0 and 1 its index is 2.
    params.polygons = {NavTestQuad(0, 0, 3, 3), NavTestQuad(6, 6, 9, 9)};
    NavBuildOffMeshConnection con;
    con.start[0] = 1.5f, con.start[2] = 1.5f;
    con.end[0] = 7.5f, con.end[2] = 7.5f;
    params.offMeshConnections = {con};
    Build(params);
    const float start[] = {1, 0, 1}, end[] = {8, 0, 8};
    const FoundPath path = FindPath(*query, base | 0, base | 1, start, end, filter);
    EXPECT_EQ(path.status, kNavSuccess);
    ASSERT_EQ(path.polys, std::vector<unsigned int>({base | 0, base | 2, base | 1}));
    const Straight straight = StraightPath(*query, start, end, path.polys);
    // Start, entry, exit and end all lie on one diagonal, so none of them is a turn: the middle
    // two appear because the path has to name both ends of the connection.
    ASSERT_EQ(straight.count(), 4);
    ExpectPoint(straight, 1, 1.5f, 1.5f, "the connection's entry");
    EXPECT_EQ(straight.flags[1], dtNavMeshQuery::kStraightPathOffMeshConnection);
    EXPECT_EQ(straight.refs[1], base | 2);
    ExpectPoint(straight, 2, 7.5f, 7.5f, "its exit");
    ExpectPoint(straight, 3, 8.0f, 8.0f, "end");

    // Switched off, the islands are apart: the best partial path.
    ASSERT_EQ(mesh.setOffMeshConnectionActive(base | 2, 0), kNavSuccess);
    // The same query sees the switched mesh with its next search. Failing to arrive is a partial
    // result and not a failure, and the corridor shrinks to the start polygon.
    const FoundPath apart = FindPath(*query, base | 0, base | 1, start, end, filter);
    EXPECT_EQ(apart.status, kNavSuccess | kNavPartialResult);
    EXPECT_EQ(apart.polys, std::vector<unsigned int>({base | 0}));
}

TEST_F(PathQueries, ThroughARunTimeConnection)
{
    NavTileBuildParams params;
    params.bmin[0] = 0, params.bmin[1] = -1, params.bmin[2] = 0;
    params.bmax[0] = 9, params.bmax[1] = 1, params.bmax[2] = 9;
    params.polygons = {NavTestQuad(0, 0, 3, 3), NavTestQuad(6, 6, 9, 9)};
    // Ground flags 2; the connection's area 0 passes on bit 0.
    for (NavBuildPolygon& poly : params.polygons)
        poly.flags = 2;
    Build(params);
    const float a[] = {2, 0, 2}, b[] = {7, 0, 7};
    // Point a lies in quad 0 and b in quad 1, both already in the mesh. The call returns a full
    // reference, used as it is and not or-ed with base.
    const unsigned int con = mesh.addOffMeshConnection(a, b, 0, true, 0);
    ASSERT_NE(con, 0u);
    const float start[] = {1, 0, 1}, end[] = {8, 0, 8};
    const FoundPath path = FindPath(*query, base | 0, base | 1, start, end, filter);
    EXPECT_EQ(path.status, kNavSuccess);
    ASSERT_EQ(path.polys, std::vector<unsigned int>({base | 0, con, base | 1}));
    const Straight straight = StraightPath(*query, start, end, path.polys);
    ASSERT_EQ(straight.count(), 4);
    ExpectPoint(straight, 1, 2.0f, 2.0f, "the connection's start");
    EXPECT_EQ(straight.flags[1], dtNavMeshQuery::kStraightPathOffMeshConnection);
    EXPECT_EQ(straight.refs[1], con);
    ExpectPoint(straight, 2, 7.0f, 7.0f, "its end");

    // Back the other way: it is bidirectional.
    const FoundPath back = FindPath(*query, base | 1, base | 0, end, start, filter);
    EXPECT_EQ(back.polys, std::vector<unsigned int>({base | 1, con, base | 0}));
    // A filter without the connection's area finds no way across.
    dtQueryFilter groundOnly;
    // Bit 1 lets the ground through (2 & 2), while the connection passes on bit 0 and 1 & 2 is 0.
    // The quads stay walkable and the link between them does not.
    groundOnly.includeFlags = 2;
    const FoundPath blocked = FindPath(*query, base | 0, base | 1, start, end, groundOnly);
    EXPECT_EQ(blocked.status, kNavSuccess | kNavPartialResult);
    EXPECT_EQ(blocked.polys, std::vector<unsigned int>({base | 0}));
    // Removal comes after the blocked search, which shows the filter at work only while the
    // connection still exists. Now the filter that found the way before has to come back partial.
    mesh.removeOffMeshConnection(con);
    const FoundPath gone = FindPath(*query, base | 0, base | 1, start, end, filter);
    EXPECT_EQ(gone.status, kNavSuccess | kNavPartialResult);
}

TEST_F(PathQueries, BorderPortalsAreNarrowedToTheirOverlap)
{
    ASSERT_EQ(mesh.init(NavTestMeshParams(10.0f, 4, 16), 4), kNavSuccess);
    NavTileBuildParams left = NavTestGridTile(0, 0, 10.0f, 1);
    NavTileBuildParams right = NavTestGridTile(1, 0, 10.0f, 1);
    right.polygons = {NavTestQuad(10, 0, 20, 5), NavTestQuad(10, 5, 20, 10)};
    unsigned int leftRef = 0, rightRef = 0;
    ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(left), &leftRef), kNavSuccess);
    ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(right), &rightRef), kNavSuccess);
    query = createNavMeshQuery(&mesh, 64);
    float l[3], r[3];
    unsigned char fromType = 9, toType = 9;
    // The left quad's +x edge runs from (10, 10) to (10, 0); the upper right
    // quad covers 0..127 of it: z from 10 down to 10 - 10 * 127 / 255 = 5.0196.
    ASSERT_EQ(query->getPortalPoints(leftRef | 0, rightRef | 1, l, r, &fromType, &toType), kNavSuccess);
    EXPECT_EQ(fromType, 0);
    EXPECT_EQ(toType, 0);
    EXPECT_FLOAT_EQ(l[0], 10.0f);
    EXPECT_FLOAT_EQ(l[2], 10.0f);
    EXPECT_NEAR(r[2], 5.0196f, 1e-4f);
    // The whole edge of the right quad: not narrowed.
    ASSERT_EQ(query->getPortalPoints(rightRef | 0, leftRef | 0, l, r, &fromType, &toType), kNavSuccess);
    // Left and right follow the direction of travel: towards -x, left is the z = 0 end, while
    // towards +x above it was z = 10.
    EXPECT_FLOAT_EQ(l[2], 0.0f);
    EXPECT_FLOAT_EQ(r[2], 5.0f);
    EXPECT_EQ(query->getPortalPoints(leftRef | 0, rightRef | 5, l, r, &fromType, &toType), kNavFailure | kNavInvalidParam);

    // A path across the border and its straight line.
    const float start[] = {2, 0, 8}, end[] = {18, 0, 2};
    const FoundPath path = FindPath(*query, leftRef | 0, rightRef | 0, start, end, filter);
    EXPECT_EQ(path.status, kNavSuccess);
    ASSERT_EQ(path.polys.size(), 2u);
    const Straight straight = StraightPath(*query, start, end, path.polys);
    // The line falls 6 over 16 in x, so at the border x = 10 it is at z = 8 - 6 * 8 / 16 = 5. Seen
    // from the left quad the portal reaches up to z = 5.0196, so no corner is needed.
    EXPECT_EQ(straight.count(), 2) << "the straight line passes through the portal (10, 0..5)";
}
} // namespace

namespace
{
TEST(NavStraightPath, OverflowingArithmeticStillEnds)
{
    // An L corridor spanning nearly the whole float range: differences of
    // its coordinates overflow to infinity, and the turn tests compare
    // values that are not numbers.
    const float m = 3e38f, k = 1e38f;
    NavTileBuildParams params;
    // A float ends near 3.4e38, so m itself fits, but m - (-m) = 6e38 becomes infinity, and
    // infinity minus infinity is not a number.
    params.bmin[0] = -m, params.bmin[1] = -1, params.bmin[2] = -m;
    params.bmax[0] = m, params.bmax[1] = 1, params.bmax[2] = m;
    params.bvQuantFactor = 0.0f;
    params.polygons = {NavTestQuad(-m, -m, 0, k), NavTestQuad(-m, k, 0, m), NavTestQuad(0, k, m, m)};
    dtNavMesh mesh;
    ASSERT_EQ(mesh.init(NavTestMeshParams(m, 1, 16), 1), kNavSuccess);
    unsigned int base = 0;
    ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(params), &base), kNavSuccess);
    dtNavMeshQuery* query = createNavMeshQuery(&mesh, 0);
    // The corridor runs through the L, back to its first quad and through again, so the inner
    // vertex is met with turns in both directions. Positions are not compared below, just the
    // status and the bounds of count.
    const unsigned int path[] = {base | 0, base | 1, base | 2, base | 1, base | 0, base | 1, base | 2};
    for (const float* start : {params.bmin, params.polygons[0].points.data(), params.bmax})
    {
        const float* end = params.bmax;
        float points[16 * 3];
        unsigned char flags[16];
        int count = 0;
        const NavStatus status = query->findStraightPath(start, end, path, 7, points, flags, nullptr, &count, 16);
        EXPECT_FALSE(NavStatusFailed(status));
        EXPECT_GE(count, 1);
        EXPECT_LE(count, 16);
    }
    destroyNavMeshQuery(query);
}

TEST(NavFindPath, OverflowingCostsKeepTheChainFromTheStart)
{
    // A floor of 2 x 2 tiles of 4 x 4 quads whose first tile has its second
    // vertex lifted to 6.3e29: distances through it overflow, the costs of
    // the nodes beside it are not numbers, and the search must still hand
    // back a chain from the start without loops.
    NavTileBytes set;
    ASSERT_TRUE(NavBuildGridTileSet(2, 2, 8.0f, 4, 0.0f, set));
    // Past the three headers come the vertices, three 4-byte floats each. Vertex 1 begins at byte
    // 12 and its y is 4 further on, which is the 16.
    const size_t vertexY = kNavTileSetHeaderSize + kNavTileSetRecordHeaderSize + sizeof(NavTileHeader) + 16;
    const float lifted = 6.3e29f;
    // The patch has to come before the mesh is loaded from these bytes. Squaring 6.3e29 gives
    // about 4e59, beyond what a float holds; memcpy needs no alignment of the offset.
    std::memcpy(&set[vertexY], &lifted, 4);
    dtNavMesh mesh;
    ASSERT_EQ(mesh.initFromTileSet(set.data(), int(set.size())), kNavSuccess);
    dtNavMeshQuery* query = createNavMeshQuery(&mesh, 2048);
    dtQueryFilter filter;
    const dtMeshTile* first = mesh.getTile(0);
    const unsigned int startRef = mesh.getPolyRefBase(first);
    const float start[] = {1, 0, 1};
    const float extents[] = {2, 4, 2};
    // The floor is 16 by 16, so the goals lie in the other three tiles: diagonally across, along x
    // and along z.
    const float goals[3][3] = {{15, 0, 15}, {15, 0, 1}, {1, 0, 15}};
    for (const auto& goal : goals)
    {
        unsigned int endRef = 0;
        float end[3];
        query->findNearestPoly(goal, extents, filter, &endRef, end);
        ASSERT_NE(endRef, 0u);
        ASSERT_FALSE(NavStatusFailed(query->initSlicedFindPath(startRef, endRef, start, end, &filter)));
        int done = 0;
        query->updateSlicedFindPath(2048, &done);
        unsigned int path[256];
        int count = 0;
        ASSERT_FALSE(NavStatusFailed(query->finalizeSlicedFindPath(path, &count, 256)));
        ASSERT_GE(count, 1);
        EXPECT_EQ(path[0], startRef) << goal[0] << ", " << goal[2];
        // A loop in the chain would show as a repeated reference, so each pair is compared once.
        for (int a = 0; a < count; ++a)
            for (int b = a + 1; b < count; ++b)
                EXPECT_NE(path[a], path[b]) << goal[0] << ", " << goal[2] << ": " << a << " " << b;
    }
    destroyNavMeshQuery(query);
}
} // namespace

// Corridors and straight paths of many queries over a mesh of four tiles
// with hills, walls and costly ground, folded into one number: a change to
// the search that should only make it faster must leave every corridor,
// corner and status exactly as it was.
TEST(NavFindPath, ManyQueriesKeepTheirPathsBitForBit)
{
    constexpr int kTilesPerSide = 2, kQuads = 8;
    constexpr float kSize = 16.0f;
    dtNavMesh mesh;
    ASSERT_EQ(mesh.init(NavTestMeshParams(kSize, kTilesPerSide * kTilesPerSide, kQuads * kQuads), kTilesPerSide * kTilesPerSide),
        kNavSuccess);
    std::vector<unsigned int> refs;
    for (int ty = 0; ty < kTilesPerSide; ++ty)
        for (int tx = 0; tx < kTilesPerSide; ++tx)
        {
            NavTileBuildParams tile = NavTestGridTile(tx, ty, kSize, kQuads);
            tile.bmin[1] = -4.0f;
            tile.bmax[1] = 4.0f;
            for (size_t p = 0; p < tile.polygons.size(); ++p)
            {
                // Heights depend only on a vertex's x and z, so quads that share a vertex lift it
                // to the same height and their edges still meet.
                NavBuildPolygon& poly = tile.polygons[p];
                // A gentle hill, so that heights and 3D distances matter.
                for (size_t v = 0; v < poly.points.size(); v += 3)
                    poly.points[v + 1] = 0.125f * std::sin(poly.points[v] * 0.4f) * std::cos(poly.points[v + 2] * 0.3f);
                const int i = int(p) % kQuads, j = int(p) / kQuads;
                // i is the column and j the row: column 3 is closed in seven of its eight rows,
                // and row 5 is the gap.
                if (i == 3 && j != 5)
                    poly.flags = 2; // a wall with one gap, left out by the filter
                if ((i + j) % 5 == 0)
                    poly.area = 1; // costly ground
            }
            // refs is filled tile by tile in index order, 4 * 64 = 256 entries. The queries draw
            // from it by position, so this order feeds the expected number.
            unsigned int ref = 0;
            ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(tile), &ref), kNavSuccess);
            for (int p = 0; p < kQuads * kQuads; ++p)
                refs.push_back(ref | unsigned(p));
        }
    dtNavMeshQuery* query = createNavMeshQuery(&mesh, 2048);
    ASSERT_NE(query, nullptr);
    dtQueryFilter filter;
    filter.setIncludeFlags(1);
    filter.setAreaCost(1, 3.5f);

    uint64_t hash = 1469598103934665603ull;
    // Each byte is XORed in before the multiplication, so the result depends on the order of the
    // bytes as well as on their values. The multiplication relies on unsigned overflow wrapping
    // round.
    const auto mix = [&](const void* data, size_t size) {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    // A fixed sequence of pairs and points inside their quads.
    uint32_t state = 12345u;
    const auto next = [&] { return state = state * 1664525u + 1013904223u; };
    int found = 0;
    for (int q = 0; q < 200; ++q)
    {
        const unsigned int from = refs[next() % refs.size()], to = refs[next() % refs.size()];
        float start[3], end[3];
        // A braced list is evaluated from left to right, unlike function arguments, so the draws
        // land in fixed places. Each query makes its six draws before the continue below, so a
        // skipped query does not shift the later ones.
        const float offset[] = {float(next() % 1000) / 1000.0f, float(next() % 1000) / 1000.0f, float(next() % 1000) / 1000.0f,
            float(next() % 1000) / 1000.0f};
        const auto placeIn = [&](unsigned int ref, float u, float w, float* at) {
            const dtMeshTile* tile;
            const NavPoly* poly;
            ASSERT_EQ(mesh.getTileAndPolyByRef(ref, &tile, &poly), kNavSuccess);
            // Vertices 0 and 2 are opposite corners of the quad, so u and w, from 0 to 0.999, pick
            // a point between them. The height is a flat 0 and does not follow the hill.
            const float* a = &tile->verts[poly->verts[0] * 3];
            const float* c = &tile->verts[poly->verts[2] * 3];
            at[0] = a[0] + (c[0] - a[0]) * u;
            at[1] = 0.0f;
            at[2] = a[2] + (c[2] - a[2]) * w;
        };
        placeIn(from, offset[0], offset[1], start);
        placeIn(to, offset[2], offset[3], end);
        const FoundPath path = FindPath(*query, from, to, start, end, filter, 256);
        // The statuses go in before the empty check, so a refused query, such as one that starts
        // on the wall, is part of the number too.
        mix(&path.initStatus, sizeof(path.initStatus));
        mix(&path.updateStatus, sizeof(path.updateStatus));
        mix(&path.status, sizeof(path.status));
        mix(path.polys.data(), path.polys.size() * sizeof(unsigned int));
        if (path.polys.empty())
            continue;
        float target[3];
        std::memcpy(target, end, sizeof(target));
        // A partial corridor stops short of the end, so the target moves to the closest point on
        // its last polygon; otherwise the straight path would aim outside its corridor.
        if (path.polys.back() != to)
        {
            ASSERT_EQ(query->closestPointOnPoly(path.polys.back(), end, target), kNavSuccess);
        }
        const Straight straight = StraightPath(*query, start, target, path.polys, 64);
        mix(&straight.status, sizeof(straight.status));
        mix(straight.points.data(), straight.points.size() * sizeof(float));
        mix(straight.flags.data(), straight.flags.size());
        mix(straight.refs.data(), straight.refs.size() * sizeof(unsigned int));
        found += path.polys.back() == to ? 1 : 0;
    }
    destroyNavMeshQuery(query);
    // The wall's gap and the costly ground leave some ends out of reach.
    EXPECT_GT(found, 100) << found;
    // The bounds keep the mix varied: more than half of the 200 queries arrive and at least one
    // does not.
    EXPECT_LT(found, 200) << found;
    // The bytes of the floats go in, so a rounding difference in one corner changes the number as
    // much as another corridor does. The tiles, the draws and the order of the mix calls feed it
    // as well.
    EXPECT_EQ(hash, 13196977371547636266ull);
}
