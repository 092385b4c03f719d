/*
 * Covers off-mesh connections that are added to and removed from a live mesh, along with the
 * switches and costs of baked ones and the change stamp that records such edits. Adding a
 * connection snaps both ends to the ground, stores a record in the start tile and links it with
 * the polygons at its ends; removing it or its start tile must undo all of that. The tests
 * therefore compare three views of the same state: the record, the links seen from each side, and
 * the stamp. References combine a tile's base with an index after its baked polygons.
 */
#include <gtest/gtest.h>
#include <cfloat>
#include <climits>
#include <limits>
#include <set>
#include "Runtime/Navigation/Core/NavQueryFilter.h"
#include "Runtime/Navigation/Core/Tests/NavTestTiles.h"

namespace
{
// Tiles of 9 x 9 with 3 x 3 quads (quad index = row * 3 + column).
class RunTimeConnections : public testing::Test
{
protected:
    // The mesh starts without tiles; each test adds the ones it needs through Add().
    void SetUp() override { ASSERT_EQ(mesh.init(NavTestMeshParams(9.0f, 8, 64), 8), kNavSuccess); }
    unsigned int Add(int tx, int ty, std::vector<NavBuildOffMeshConnection> cons = {})
    {
        NavTileBuildParams params = NavTestGridTile(tx, ty, 9.0f, 3);
        params.offMeshConnections = std::move(cons);
        unsigned int ref = 0;
        // A fatal assertion can't be used in a function that returns a value, so a failed build is
        // reported here and the caller goes on with the reference as it stands.
        EXPECT_EQ(NavTestAdd(mesh, NavTestBuild(params), &ref), kNavSuccess);
        return ref;
    }
    // The run-time links of a polygon or connection as (ref, edge, side).
    std::vector<NavTestLink> LinksOf(unsigned int ref)
    {
        // The links are returned in list order, newest first, and the tests rely on that order.
        std::vector<NavTestLink> links;
        const dtMeshTile* tile = mesh.getTileByRef(ref);
        // The limit of 100 ends the walk if a damaged list loops back on itself, so such an error
        // shows up as a wrong count and not as a hang.
        for (const NavRunTimeLink* link = mesh.firstRunTimeLink(tile, ref); link != nullptr && links.size() < 100;
             link = mesh.nextRunTimeLink(tile, link))
            links.push_back({link->ref, link->edge, link->side, link->bmin, link->bmax});
        return links;
    }
    dtNavMesh mesh;
};

// Follows one connection through its whole life, from quad 0 to quad 8 of the same tile.
TEST_F(RunTimeConnections, AConnectionInsideOneTile)
{
    const unsigned int base = Add(0, 0);
    // The neighbour takes no part in the connection; it is there to be removed later.
    const unsigned int neighbour = Add(1, 0);
    // Both ends lie slightly off the ground, at 0.3 and -0.2, so the snapped heights can be told
    // from the given ones.
    const float start[] = {1.3f, 0.3f, 1.5f}, end[] = {7.5f, -0.2f, 7.7f};
    const int stamp = mesh.getChangeStamp();
    const unsigned int con = mesh.addOffMeshConnection(start, end, 9, true, 3);
    ASSERT_NE(con, 0u);
    EXPECT_EQ(mesh.getChangeStamp(), stamp + 1);
    EXPECT_EQ(mesh.getTileByRef(con), mesh.getTileByRef(base));
    EXPECT_EQ(mesh.decodePolyIdPoly(con), 9u) << "after the tile's nine polygons";
    // The reference has the form of a polygon reference but names no baked polygon, so this check
    // refuses it. Whether it is alive is asked through getRunTimeConnection.
    EXPECT_FALSE(mesh.isValidPolyRef(con));

    const NavRunTimeConnection* record = mesh.getRunTimeConnection(con);
    ASSERT_NE(record, nullptr);
    // 255 marks a connection whose two ends lie in the same tile; one that leaves the tile stores
    // the direction of the other tile.
    EXPECT_EQ(record->side, 255);
    EXPECT_EQ(record->bidirectional, 1);
    EXPECT_EQ(record->userId, 9);
    EXPECT_EQ(record->area, 3);
    // The flags come from the area number, 1 << 3 = 8, so the ordinary include mask of a filter
    // applies to the connection too.
    EXPECT_EQ(record->flags, 1u << 3);
    EXPECT_FLOAT_EQ(record->radius, 0.5f);
    // -1 means no override, so the cost of the area applies.
    EXPECT_FLOAT_EQ(record->costOverride, -1.0f);
    // The record keeps the position as given, with height 0.3, next to the snapped one at height
    // 0.
    EXPECT_FLOAT_EQ(record->startPos[1], 0.3f);
    EXPECT_FLOAT_EQ(record->snappedStart[0], 1.3f);
    EXPECT_FLOAT_EQ(record->snappedStart[1], 0.0f);
    EXPECT_FLOAT_EQ(record->snappedEnd[2], 7.7f);

    // The connection's own links: the far end pushed last, so first.
    const auto own = LinksOf(con);
    // Edge 0 marks the start and edge 1 the end, on the connection's links and on those of the
    // ground polygons alike.
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0].ref, base | 8);
    EXPECT_EQ(own[0].edge, 1);
    EXPECT_EQ(own[1].ref, base | 0);
    EXPECT_EQ(own[1].edge, 0);
    const auto fromStart = LinksOf(base | 0);
    ASSERT_EQ(fromStart.size(), 1u);
    EXPECT_EQ(fromStart[0].ref, con);
    EXPECT_EQ(fromStart[0].edge, 0);
    EXPECT_EQ(fromStart[0].side, 255);
    // The end polygon has a link back only because the connection is bidirectional; a one-way
    // connection leaves none there.
    const auto fromEnd = LinksOf(base | 8);
    ASSERT_EQ(fromEnd.size(), 1u);
    EXPECT_EQ(fromEnd[0].edge, 1);
    EXPECT_EQ(fromEnd[0].side, 255);

    EXPECT_TRUE(mesh.isLinkedToRunTimeConnection(base | 0, con));
    // Quad 4 lies beneath the straight line between the ends, but only the polygons at the ends
    // are linked.
    EXPECT_FALSE(mesh.isLinkedToRunTimeConnection(base | 4, con));
    EXPECT_TRUE(mesh.isLinkedToRunTimeConnection(con, con));
    EXPECT_TRUE(mesh.isLinkedToRunTimeConnection(base | 4, base | 5)) << "not a connection";

    // Entered from the end polygon, the snapped end is where it starts.
    float a[3], b[3];
    ASSERT_EQ(mesh.getOffMeshConnectionPolyEndPoints(base | 8, con, a, b), kNavSuccess);
    EXPECT_FLOAT_EQ(a[0], record->snappedEnd[0]);
    EXPECT_FLOAT_EQ(b[0], record->snappedStart[0]);
    ASSERT_EQ(mesh.getOffMeshConnectionPolyEndPoints(base | 0, con, a, b), kNavSuccess);
    EXPECT_FLOAT_EQ(a[2], record->snappedStart[2]);
    // The direction is found from the polygon one comes from, so a polygon without a link to the
    // connection gives a failure and not a default order.
    EXPECT_EQ(mesh.getOffMeshConnectionPolyEndPoints(base | 4, con, a, b), kNavFailure);

    unsigned int id = 0;
    EXPECT_EQ(mesh.getOffMeshConnectionUserId(con, &id), kNavSuccess);
    EXPECT_EQ(id, 9u);
    EXPECT_EQ(mesh.setOffMeshConnectionUserId(con, 5), kNavFailure) << "baked connections only";

    // Both ends in the start tile: removing a neighbour leaves it alone.
    ASSERT_EQ(mesh.removeTile(neighbour, nullptr, nullptr), kNavSuccess);
    EXPECT_EQ(LinksOf(con).size(), 2u);
    EXPECT_EQ(LinksOf(base | 8).size(), 1u);

    mesh.removeOffMeshConnection(con);
    EXPECT_EQ(mesh.getRunTimeConnection(con), nullptr);
    EXPECT_TRUE(LinksOf(base | 0).empty());
    EXPECT_TRUE(LinksOf(base | 8).empty());
    // One step for adding and one for removing. Neither the refused change of the user id nor the
    // removal of the neighbour tile moved the stamp.
    EXPECT_EQ(mesh.getChangeStamp(), stamp + 2);
}

TEST_F(RunTimeConnections, AFarEndBeyondADiagonalUsesThatTile)
{
    const unsigned int origin = Add(0, 0);
    Add(1, 0);
    const unsigned int diagonal = Add(1, 1);
    // The start is in quad 8 of tile (0, 0). The end is past x = 9 and z = 9 at once, so it
    // belongs to tile (1, 1), not to the tile beside the start.
    const float start[] = {8.5f, 0, 8.5f}, end[] = {9.6f, 0, 9.4f};
    const unsigned int con = mesh.addOffMeshConnection(start, end, 0, true, 0);
    ASSERT_NE(con, 0u);
    const NavRunTimeConnection* record = mesh.getRunTimeConnection(con);
    EXPECT_EQ(record->side, 1) << "+x +z";
    const auto own = LinksOf(con);
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0].ref, diagonal | 0);
    const auto back = LinksOf(diagonal | 0);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].ref, con);
    // Sides are numbered around the tile in eight steps, and the opposite one is four further: 1 +
    // 4 = 5.
    EXPECT_EQ(back[0].side, 5) << "the opposite side";

    // Removing the start tile takes the far end's link with it.
    ASSERT_EQ(mesh.removeTile(origin, nullptr, nullptr), kNavSuccess);
    EXPECT_TRUE(LinksOf(diagonal | 0).empty());
    EXPECT_EQ(mesh.getRunTimeConnection(con), nullptr);
    const int stamp = mesh.getChangeStamp();
    // The reference is now stale, and removing through it must do nothing.
    mesh.removeOffMeshConnection(con);
    EXPECT_EQ(mesh.getChangeStamp(), stamp) << "nothing left to remove";
}

// Each case breaks one condition, and a refusal is reported as reference 0.
TEST_F(RunTimeConnections, AddingFailsWithoutGroundAtBothEnds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        float start[3], end[3];
    };
    const Case cases[] = {
        {"no tile at the start", {-4, 0, 4}, {4, 0, 4}},
        {"no tile on the far end's side", {8, 0, 4}, {13, 0, 4}},
        {"far end above the climb", {4, 0, 4}, {6, 2, 4}},
        // Within the search box of the tile's corner, but 0.64 from it in the
        // plane: beyond the radius of 0.5.
        {"start beside the ground beyond the radius", {-0.45f, 0, -0.45f}, {6, 0, 4}},
        {"a start that is not a number", {nan, 0, 4}, {6, 0, 4}},
        {"an end that is not a number", {4, 0, 4}, {6, nan, 4}},
    };
    dtNavMesh empty;
    ASSERT_EQ(empty.init(NavTestMeshParams(9.0f, 4, 64), 4), kNavSuccess);
    // Both ends are the point (4, 0, 4), which would be on the ground if the mesh had a tile
    // there.
    EXPECT_EQ(empty.addOffMeshConnection(cases[0].end, cases[0].end, 0, true, 0), 0u) << "no tiles";
    Add(0, 0);
    const int stamp = mesh.getChangeStamp();
    for (const Case& test : cases)
        EXPECT_EQ(mesh.addOffMeshConnection(test.start, test.end, 0, true, 0), 0u) << test.what;
    // A refused connection leaves the stamp alone, so a stamp that moved means the mesh did
    // change.
    EXPECT_EQ(mesh.getChangeStamp(), stamp);
}

// Removed records go onto a free list for reuse, so a second removal must notice that the record
// is already free.
TEST_F(RunTimeConnections, RemovingTwiceIsRefused)
{
    const unsigned int base = Add(0, 0);
    const float p0[] = {1.5f, 0, 1.5f}, p1[] = {4.5f, 0, 4.5f}, p2[] = {7.5f, 0, 1.5f};
    const unsigned int a = mesh.addOffMeshConnection(p0, p1, 1, false, 0);
    const unsigned int b = mesh.addOffMeshConnection(p1, p2, 2, false, 0);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    mesh.removeOffMeshConnection(a);
    const int stamp = mesh.getChangeStamp();
    mesh.removeOffMeshConnection(a);
    EXPECT_EQ(mesh.getChangeStamp(), stamp) << "a free record is not removed again";
    // Were it pushed twice, the next two connections would share a record.
    const unsigned int c = mesh.addOffMeshConnection(p2, p0, 3, false, 0);
    const unsigned int d = mesh.addOffMeshConnection(p0, p2, 4, false, 0);
    ASSERT_NE(c, 0u);
    ASSERT_NE(d, 0u);
    // A reused record brings back the same reference, so an old copy of a would now name c.
    // Whoever stores a reference has to drop it when the connection is removed.
    EXPECT_EQ(c, a) << "the freed record first";
    const std::set<unsigned int> refs = {b, c, d};
    EXPECT_EQ(refs.size(), 3u);
    unsigned int id = 0;
    // Distinct user ids show that the three connections each have a record of their own and none
    // has overwritten another.
    EXPECT_EQ(mesh.getOffMeshConnectionUserId(b, &id), kNavSuccess);
    EXPECT_EQ(id, 2u);
    EXPECT_EQ(mesh.getOffMeshConnectionUserId(c, &id), kNavSuccess);
    EXPECT_EQ(id, 3u);
    EXPECT_EQ(mesh.getOffMeshConnectionUserId(d, &id), kNavSuccess);
    EXPECT_EQ(id, 4u);
    EXPECT_EQ(LinksOf(base | 0).size(), 1u) << "d starts here; c, one way, leaves no link at its end";
}

TEST_F(RunTimeConnections, PoolsGrowAndReferencesStayInTheirBits)
{
    // 16 polygons a tile: nine quads leave room for seven connections.
    dtNavMesh small;
    ASSERT_EQ(small.init(NavTestMeshParams(9.0f, 4, 16), 4), kNavSuccess);
    unsigned int base = 0;
    ASSERT_EQ(NavTestAdd(small, NavTestBuild(NavTestGridTile(0, 0, 9.0f, 3)), &base), kNavSuccess);
    std::set<unsigned int> refs;
    const float p0[] = {1.5f, 0, 1.5f}, p1[] = {7.5f, 0, 7.5f};
    // The quads use numbers 0 to 8 and these seven connections 9 to 15, the last that 4 bits can
    // hold.
    for (int i = 0; i < 7; ++i)
    {
        const unsigned int ref = small.addOffMeshConnection(p0, p1, i, true, 0);
        ASSERT_NE(ref, 0u) << i;
        EXPECT_EQ(small.getTileByRef(ref), small.getTileByRef(base));
        refs.insert(ref);
    }
    EXPECT_EQ(refs.size(), 7u);
    EXPECT_EQ(small.addOffMeshConnection(p0, p1, 8, true, 0), 0u) << "polygon number 16 does not fit 4 bits";
    // The pool has room for 8 records while seven are in use, so the limit met above is that of
    // the reference's bits and not of the pool.
    EXPECT_EQ(small.getTileExtras(0)->connections.capacity, 8);
    for (unsigned int ref : refs)
        EXPECT_NE(small.getRunTimeConnection(ref), nullptr);

    // Clearing drops every connection and link at once, without a stamp.
    const int stamp = small.getChangeStamp();
    small.clearRunTimeConnections();
    EXPECT_EQ(small.getChangeStamp(), stamp);
    // The old references must stop resolving even though the tile itself stays in place.
    for (unsigned int ref : refs)
        EXPECT_EQ(small.getRunTimeConnection(ref), nullptr);
    const dtMeshTile* tile = small.getTileByRef(base);
    EXPECT_EQ(small.firstRunTimeLink(tile, base | 0), nullptr);
    // Numbering starts again right after the quads, so the first new connection gets the first
    // number, 9, and equals a reference handed out before the clearing.
    EXPECT_EQ(small.addOffMeshConnection(p0, p1, 0, true, 0), base | 9);
}

// Takes a baked connection through switching, costs and user ids, then repeats the cost checks on
// run-time ones, since both kinds go through the same functions.
TEST_F(RunTimeConnections, BakedConnectionSwitchesAndCosts)
{
    NavBuildOffMeshConnection baked;
    baked.start[0] = 1.5f, baked.start[2] = 1.5f;
    baked.end[0] = 7.5f, baked.end[2] = 7.5f;
    baked.area = 4;
    baked.polyFlags = 1u << 4;
    baked.userId = 11;
    const unsigned int base = Add(0, 0, {baked});
    // The arguments are the tile's index and the connection's index within it. The second call
    // asks for a connection the tile doesn't have and gets 0.
    const unsigned int ref = mesh.encodeOffMeshConnectionRef(0, 0);
    EXPECT_EQ(ref, base | 9);
    EXPECT_EQ(mesh.encodeOffMeshConnectionRef(0, 1), 0u);
    EXPECT_EQ(mesh.getOffMeshConnectionIndex(ref), 0);
    EXPECT_EQ(mesh.getOffMeshConnectionIndex(base | 3), -1);
    const dtMeshTile* tile = mesh.getTileByRef(base);

    int stamp = mesh.getChangeStamp();
    // Switching off clears the polygon's flags and switching on restores them, so searches need no
    // check of their own: a polygon without flags fails the filter.
    EXPECT_EQ(mesh.setOffMeshConnectionActive(ref, 0), kNavSuccess);
    EXPECT_EQ(tile->polys[9].flags, 0u) << "no filter lets it through";
    EXPECT_EQ(mesh.setOffMeshConnectionActive(ref, 1), kNavSuccess);
    EXPECT_EQ(tile->polys[9].flags, 1u << 4);
    EXPECT_EQ(mesh.setOffMeshConnectionActive(base | 2, 1), kNavFailure);
    // Two successful switches count; the refused one on a ground polygon does not.
    EXPECT_EQ(mesh.getChangeStamp(), stamp + 2);

    dtQueryFilter filter;
    // The two areas get different costs, so each result below shows which area was looked up.
    filter.setAreaCost(4, 6.0f);
    filter.setAreaCost(0, 2.0f);
    EXPECT_FLOAT_EQ(mesh.getCostFactor(filter, ref), 6.0f) << "the area's cost";
    EXPECT_EQ(mesh.setOffMeshConnectionCostOverride(ref, 2.5f), kNavSuccess);
    EXPECT_FLOAT_EQ(mesh.getCostFactor(filter, ref), 2.5f);
    // A negative override is stored as -1, whatever its size, and brings back the area's cost of
    // 6.
    EXPECT_EQ(mesh.setOffMeshConnectionCostOverride(ref, -5.0f), kNavSuccess);
    EXPECT_FLOAT_EQ(tile->offMeshConnections[0].costOverride, -1.0f) << "-5 stands for the area cost";
    EXPECT_FLOAT_EQ(mesh.getCostFactor(filter, ref), 6.0f);
    EXPECT_FLOAT_EQ(mesh.getCostFactor(filter, base | 3), 2.0f) << "a ground polygon of area 0";
    // A reference that names nothing costs the maximum and not 0, so an invalid step never looks
    // cheap.
    EXPECT_EQ(mesh.getCostFactor(filter, base | 40), FLT_MAX) << "names nothing";
    EXPECT_EQ(mesh.getCostFactor(filter, 0), FLT_MAX);

    unsigned int id = 0;
    EXPECT_EQ(mesh.getOffMeshConnectionUserId(ref, &id), kNavSuccess);
    EXPECT_EQ(id, 11u);
    EXPECT_EQ(mesh.setOffMeshConnectionUserId(ref, 12), kNavSuccess);
    EXPECT_EQ(mesh.getOffMeshConnectionUserId(ref, &id), kNavSuccess);
    EXPECT_EQ(id, 12u);
    EXPECT_EQ(mesh.getOffMeshConnectionUserId(base | 1, &id), kNavFailure);

    // A run-time connection: its own cost, then the area's; areas past the
    // filter's 32 cost the most there is.
    const float p0[] = {4.5f, 0, 1.5f}, p1[] = {4.5f, 0, 7.5f};
    const unsigned int runTime = mesh.addOffMeshConnection(p0, p1, 0, true, 4);
    const unsigned int farArea = mesh.addOffMeshConnection(p0, p1, 0, true, 40);
    ASSERT_NE(runTime, 0u);
    ASSERT_NE(farArea, 0u);
    // Bit 40 doesn't fit in 32-bit flags, so they stay 0 and no filter lets this connection
    // through.
    EXPECT_EQ(mesh.getRunTimeConnection(farArea)->flags, 0u);
    EXPECT_FLOAT_EQ(mesh.getCostFactor(filter, runTime), 6.0f);
    EXPECT_EQ(mesh.getCostFactor(filter, farArea), FLT_MAX);
    // The stamp is read again because the two connections added above have moved it.
    stamp = mesh.getChangeStamp();
    EXPECT_EQ(mesh.setOffMeshConnectionCostOverride(runTime, 0.5f), kNavSuccess);
    EXPECT_FLOAT_EQ(mesh.getCostFactor(filter, runTime), 0.5f);
    EXPECT_EQ(mesh.setOffMeshConnectionCostOverride(runTime, -5.0f), kNavSuccess);
    EXPECT_FLOAT_EQ(mesh.getRunTimeConnection(runTime)->costOverride, -1.0f);
    // Setting the override and taking it back each count as a change.
    EXPECT_EQ(mesh.getChangeStamp(), stamp + 2);
    EXPECT_EQ(mesh.setOffMeshConnectionCostOverride(base | 1, 1.0f), kNavFailure);

    // The baked one's ends as entered from its start polygon, then from elsewhere.
    float a[3], b[3];
    // From quad 0 the ends come in stored order, 1.5 then 7.5; from quad 8 they are swapped, so
    // the first point is where the traveller gets on.
    ASSERT_EQ(mesh.getOffMeshConnectionPolyEndPoints(base | 0, ref, a, b), kNavSuccess);
    EXPECT_FLOAT_EQ(a[0], 1.5f);
    EXPECT_FLOAT_EQ(b[0], 7.5f);
    ASSERT_EQ(mesh.getOffMeshConnectionPolyEndPoints(base | 8, ref, a, b), kNavSuccess);
    EXPECT_FLOAT_EQ(a[0], 7.5f);
    EXPECT_FLOAT_EQ(b[0], 1.5f);
    EXPECT_EQ(mesh.getOffMeshConnectionPolyEndPoints(base | 0, base | 4, a, b), kNavFailure) << "a ground polygon";
}

// The stamp goes up by one and steps over 0: -1 leads to 1.
TEST(NavMeshChangeStamp, SkipsZero)
{
    struct Case
    {
        int stamp, next;
    };
    // INT_MAX goes on to INT_MIN. Signed overflow is undefined in C++, so this step can't be a
    // plain increment of an int.
    const Case cases[] = {{1, 2}, {-2, -1}, {-1, 1}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MIN + 1}};
    for (const Case& test : cases)
        EXPECT_EQ(NavNextChangeStamp(test.stamp), test.next) << test.stamp;
    // Feeding the result back in shows that counting goes on normally after the skip: -1, 1, 2.
    EXPECT_EQ(NavNextChangeStamp(NavNextChangeStamp(-1)), 2);
}
} // namespace
