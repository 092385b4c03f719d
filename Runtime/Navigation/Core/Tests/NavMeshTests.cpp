/*
 * Drives a dtNavMesh through its calls and checks what comes back, down to exact references and
 * links. The usual path is to init a mesh, build tile bytes from build parameters, add them, then
 * read the stored links or run queries, and often remove a tile and look at what stays behind. A
 * reference packs salt, tile slot and polygon index, so the tests OR a polygon index onto a tile's
 * reference to name a polygon. Adding links a tile to its neighbours and removal must undo that on
 * both sides, which is why many tests look at the other tile after a removal.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Navigation/Core/Tests/NavTestTiles.h"

namespace
{
TEST(NavMesh, ReferenceBitsFollowTheParameters)
{
    struct Case
    {
        // The bit counts come from rounding up to a power of two: 3 tiles need 2 bits and 5
        // polygons need 3, which leaves 32 - 2 - 3 = 27 for the salt. The salt is held to at most
        // 31 bits, and fewer than 10 left over is refused.
        int maxTiles, maxPolys;
        bool accepted;
        unsigned tileBits, polyBits, saltBits;
        // Buckets of the tile lookup: a quarter of the tile count, at least one, so 1024 tiles
        // give 256.
        int lutSize;
    };
    const Case cases[] = {
        {1, 1, true, 0, 0, 31, 1},         // 32 - 0 - 0 = 32, held to 31
        {0, 0, true, 0, 0, 31, 1},
        {2, 1, true, 1, 0, 31, 1},
        {3, 5, true, 2, 3, 27, 1},         // 3 / 4 = 0 tiles a bucket: still one bucket
        {1024, 1024, true, 10, 10, 12, 256},
        {4096, 1024, true, 12, 10, 10, 1024}, // exactly 10 salt bits
        {4096, 2048, false, 0, 0, 0, 0},   // 9 salt bits
        {65536, 65536, false, 0, 0, 0, 0}, // none left
        {1 << 30, 1 << 30, false, 0, 0, 0, 0},
    };
    for (const Case& test : cases)
    {
        dtNavMesh mesh;
        const NavMeshParams params = NavTestMeshParams(10.0f, test.maxTiles, test.maxPolys);
        // A refused row asks for a single slot, so that 1 << 30 tiles does not also request that
        // many slots. An accepted row asks for all of them, because the loop below reads each one.
        const NavStatus status = mesh.init(params, test.accepted ? test.maxTiles : 1);
        SCOPED_TRACE(testing::Message() << test.maxTiles << " tiles, " << test.maxPolys << " polygons");
        if (!test.accepted)
        {
            EXPECT_EQ(status, kNavFailure | kNavInvalidParam);
            EXPECT_FALSE(mesh.isInitialized());
            continue;
        }
        EXPECT_EQ(status, kNavSuccess);
        EXPECT_EQ(mesh.getTileBits(), test.tileBits);
        EXPECT_EQ(mesh.getPolyBits(), test.polyBits);
        EXPECT_EQ(mesh.getSaltBits(), test.saltBits);
        EXPECT_EQ(mesh.getTileLutSize(), test.lutSize);
        // Salts start at 1 because slot 0, polygon 0 with a salt of 0 would encode to 0, which is
        // the null reference.
        for (int i = 0; i < test.maxTiles; ++i)
            ASSERT_EQ(mesh.getTile(i)->salt, 1u);
    }
}

TEST(NavMesh, GridParametersMustDivide)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each width slips past a different careless check: NaN makes every ordered comparison false,
    // so a test for width <= 0 lets it through, and infinity is greater than zero.
    const float widths[] = {0.0f, -1.0f, nan, std::numeric_limits<float>::infinity()};
    for (float width : widths)
    {
        dtNavMesh mesh;
        NavMeshParams params = NavTestMeshParams(10.0f, 4, 16);
        params.tileWidth = width;
        EXPECT_EQ(mesh.init(params, 4), kNavFailure | kNavInvalidParam) << width;
    }
}

TEST(NavMesh, ATileSetWithoutTilesLeavesNoSlots)
{
    NavTileBytes set;
    // The parameters allow 16 tiles, but the slot count follows the records in the set, and here
    // there are none.
    NavBuildTileSet(NavTestMeshParams(10.0f, 16, 64), {}, set);
    dtNavMesh mesh;
    EXPECT_EQ(mesh.initFromTileSet(set.data(), int(set.size())), kNavSuccess);
    EXPECT_EQ(mesh.getTileCount(), 0);
    EXPECT_EQ(mesh.getMaxTiles(), 0);
    const float center[] = {0, 0, 0}, extents[] = {100, 100, 100};
    NavTestCollect collect;
    // With no slots at all the query still has to succeed: finding nothing is not an error.
    EXPECT_EQ(mesh.queryPolygons(center, extents, collect), kNavSuccess);
    EXPECT_TRUE(collect.refs_.empty());
}

TEST(NavMesh, ReAddingWithTheLastReferenceKeepsIt)
{
    dtNavMesh mesh;
    ASSERT_EQ(mesh.init(NavTestMeshParams(9.0f, 4, 64), 4), kNavSuccess);
    // Three by three quads, so polygons 0 to 8 exist. The limit of 64 polygons gives 6 index bits,
    // hence index 9 can be encoded but names nothing.
    const NavTileBytes bytes = NavTestBuild(NavTestGridTile(0, 0, 9.0f, 3));
    unsigned int first = 0;
    ASSERT_EQ(NavTestAdd(mesh, bytes, &first), kNavSuccess);
    EXPECT_EQ(mesh.decodePolyIdSalt(first), 1u);
    EXPECT_EQ(mesh.decodePolyIdTile(first), 0u);
    EXPECT_TRUE(mesh.isValidPolyRef(first | 8));
    EXPECT_FALSE(mesh.isValidPolyRef(first | 9)) << "nine polygons";

    ASSERT_EQ(mesh.removeTile(first, nullptr, nullptr), kNavSuccess);
    // The reference still decodes to slot 0. It is dead because the removal emptied the slot and
    // moved its salt on.
    EXPECT_EQ(mesh.getTileByRef(first), nullptr);
    EXPECT_FALSE(mesh.isValidPolyRef(first | 1));
    EXPECT_EQ(mesh.getTileCount(), 0);

    unsigned int again = 0;
    // The last argument asks for the slot and salt of an earlier reference. Polygon references
    // held from before the removal then become valid again.
    ASSERT_EQ(NavTestAdd(mesh, bytes, &again, first), kNavSuccess);
    EXPECT_EQ(again, first) << "the last reference restores the salt";
    EXPECT_TRUE(mesh.isValidPolyRef(first | 4));

    // A slot in use cannot be asked for again.
    NavTileBuildParams other = NavTestGridTile(1, 0, 9.0f, 1);
    // This tile belongs to cell (1, 0), which is free, so the refusal can come only from the
    // occupied slot. A cell that is already taken gives a plain failure instead, as the next check
    // shows.
    EXPECT_EQ(NavTestAdd(mesh, NavTestBuild(other), nullptr, first), kNavFailure | kNavOutOfMemory);
    // Nor a tile where one is.
    EXPECT_EQ(NavTestAdd(mesh, bytes), kNavFailure);

    ASSERT_EQ(mesh.removeTile(first, nullptr, nullptr), kNavSuccess);
    unsigned int fresh = 0;
    ASSERT_EQ(NavTestAdd(mesh, bytes, &fresh), kNavSuccess);
    // The re-add set the salt back to 1; this removal made it 2.
    EXPECT_EQ(fresh, mesh.encodePolyId(2, 0, 0)) << "the freed slot first, with the next salt";
    EXPECT_NE(fresh, first);

    // Bad references to remove.
    EXPECT_EQ(mesh.removeTile(0, nullptr, nullptr), kNavFailure | kNavInvalidParam);
    EXPECT_EQ(mesh.removeTile(first, nullptr, nullptr), kNavFailure | kNavInvalidParam) << "old salt";
    // Slot 3 has not held a tile, so its salt is still 1 and matches the reference. The refusal
    // has to come from the slot being empty.
    EXPECT_EQ(mesh.removeTile(mesh.encodePolyId(1, 3, 0), nullptr, nullptr), kNavFailure | kNavInvalidParam) << "empty slot";
    EXPECT_EQ(mesh.getTileCount(), 1);
}

TEST(NavMesh, SaltSkipsZero)
{
    // 2048 tiles and 2048 polygons leave exactly 10 salt bits: 1..1023.
    dtNavMesh mesh;
    // Both counts need 11 bits, and 32 - 22 = 10. The mesh gets one slot, so each add reuses it
    // and its salt goes up by one per round.
    ASSERT_EQ(mesh.init(NavTestMeshParams(9.0f, 2048, 2048), 1), kNavSuccess);
    ASSERT_EQ(mesh.getSaltBits(), 10u);
    const NavTileBytes bytes = NavTestBuild(NavTestGridTile(0, 0, 9.0f, 1));
    // Runs through the whole salt range once, so that the add after the loop is the one that
    // wraps.
    for (unsigned int salt = 1; salt <= 1023; ++salt)
    {
        unsigned int ref = 0;
        ASSERT_EQ(NavTestAdd(mesh, bytes, &ref), kNavSuccess);
        ASSERT_EQ(mesh.decodePolyIdSalt(ref), salt);
        ASSERT_EQ(mesh.removeTile(ref, nullptr, nullptr), kNavSuccess);
    }
    unsigned int ref = 0;
    ASSERT_EQ(NavTestAdd(mesh, bytes, &ref), kNavSuccess);
    EXPECT_EQ(mesh.decodePolyIdSalt(ref), 1u) << "1023 + 1 wraps to 0, which is skipped";
    EXPECT_NE(ref, 0u);
    // A last reference with salt 0 would hand out reference 0 for polygon 0.
    ASSERT_EQ(mesh.removeTile(ref, nullptr, nullptr), kNavSuccess);
    // The | 1 keeps the reference itself different from 0, so a check for a null reference does
    // not catch it. The zero salt has to be looked at on its own.
    EXPECT_EQ(NavTestAdd(mesh, bytes, nullptr, mesh.encodePolyId(0, 0, 0) | 1), kNavFailure | kNavInvalidParam);
}

TEST(NavMesh, RemovingATileHandsBackDataItDoesNotOwn)
{
    dtNavMesh mesh;
    ASSERT_EQ(mesh.init(NavTestMeshParams(9.0f, 2, 16), 2), kNavSuccess);
    NavTileBytes bytes = NavTestBuild(NavTestGridTile(0, 0, 9.0f, 2));
    unsigned int ref = 0;
    // Without the flag that hands over ownership the mesh works on this buffer in place, so bytes
    // must stay alive and unmoved until the tile is removed.
    ASSERT_EQ(mesh.addTile(bytes.data(), int(bytes.size()), 0, 0, &ref), kNavSuccess);
    unsigned char* data = nullptr;
    int size = 0;
    ASSERT_EQ(mesh.removeTile(ref, &data, &size), kNavSuccess);
    // The same pointer comes back, not a copy, so the caller can free or reuse its own buffer.
    EXPECT_EQ(data, bytes.data());
    EXPECT_EQ(size, int(bytes.size()));
}

TEST(NavMesh, TwoLayersOfOneCellShareABucketAndLink)
{
    dtNavMesh mesh;
    ASSERT_EQ(mesh.init(NavTestMeshParams(10.0f, 8, 16), 8), kNavSuccess);
    // Layer 0 ends at x = 5 with a +x border; layer 1 of the same cell starts
    // there with a -x border. Tiles of one cell link across any side.
    NavTileBuildParams lower;
    lower.bmin[0] = 0, lower.bmin[1] = -1, lower.bmin[2] = 0;
    lower.bmax[0] = 5, lower.bmax[1] = 1, lower.bmax[2] = 10;
    lower.polygons.push_back(NavTestQuad(0, 0, 5, 10));
    // Copies the lower layer, so cell, height range and z range agree. Only the layer, the x range
    // and the quad are then replaced.
    NavTileBuildParams upper = lower;
    upper.layer = 1;
    upper.bmin[0] = 5, upper.bmax[0] = 10;
    upper.polygons = {NavTestQuad(5, 0, 10, 10)};
    unsigned int lowerRef = 0, upperRef = 0;
    ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(lower), &lowerRef), kNavSuccess);
    ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(upper), &upperRef), kNavSuccess);

    dtMeshTile* tiles[4];
    // The cell holds two tiles, so a lookup by cell alone is ambiguous. getTileAt needs the layer
    // to choose between them.
    EXPECT_EQ(mesh.getTilesAt(0, 0, tiles, 4), 2);
    EXPECT_EQ(mesh.getTileAt(0, 0, 1), mesh.getTileByRef(upperRef));
    EXPECT_EQ(mesh.getTileAt(0, 0, 0), mesh.getTileByRef(lowerRef));
    EXPECT_EQ(mesh.getTileAt(0, 0, 2), nullptr);

    // The quads' edges: 0 -x, 1 +z, 2 +x, 3 -z.
    const auto lowerLinks = NavTestLinksOf(mesh.getTileByRef(lowerRef), 0);
    ASSERT_EQ(lowerLinks.size(), 1u);
    EXPECT_EQ(lowerLinks[0].ref, upperRef | 0);
    EXPECT_EQ(lowerLinks[0].edge, 2);
    // Side 0 is +x as the lower tile sees it. The link back carries the opposite side, four
    // further round the eight: 0 + 4 = 4.
    EXPECT_EQ(lowerLinks[0].side, 0);
    const auto upperLinks = NavTestLinksOf(mesh.getTileByRef(upperRef), 0);
    ASSERT_EQ(upperLinks.size(), 1u);
    EXPECT_EQ(upperLinks[0].ref, lowerRef | 0);
    EXPECT_EQ(upperLinks[0].side, 4);

    // The two tiles share a cell, so removal must clear links in the other layers of its own cell
    // as well as in the neighbouring cells.
    ASSERT_EQ(mesh.removeTile(upperRef, nullptr, nullptr), kNavSuccess);
    EXPECT_TRUE(NavTestLinksOf(mesh.getTileByRef(lowerRef), 0).empty());
}

TEST(NavMesh, AConnectionUpToAnotherLayerGoesWithThatLayer)
{
    // Two floors of one cell, 3 apart. A connection of the lower floor ends
    // on the upper one: both ends lie inside the cell, so its far end links
    // into the other layer, and the upper floor links back down.
    dtNavMesh mesh;
    ASSERT_EQ(mesh.init(NavTestMeshParams(10.0f, 8, 16), 8), kNavSuccess);
    NavTileBuildParams lower = NavTestGridTile(0, 0, 10.0f, 1);
    NavBuildOffMeshConnection stairs;
    // The start lies on the lower floor at height 0 and the end on the upper floor at height 3.
    // The bidirectional flag is what gives the upper floor its link back.
    stairs.start[0] = 2, stairs.start[1] = 0, stairs.start[2] = 5;
    stairs.end[0] = 8, stairs.end[1] = 3, stairs.end[2] = 5;
    stairs.bidirectional = true;
    lower.offMeshConnections = {stairs};
    NavTileBuildParams upper = NavTestGridTile(0, 0, 10.0f, 1, 3.0f);
    upper.layer = 1;
    unsigned int lowerRef = 0, upperRef = 0;
    ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(lower), &lowerRef), kNavSuccess);
    // This pointer is used again after further adds and removals. That works because the tile
    // stays in its slot while other tiles come and go.
    const dtMeshTile* lowerTile = mesh.getTileByRef(lowerRef);
    // A side of 255 says that the far end lies in the connection's own cell and not across one of
    // the eight borders.
    ASSERT_EQ(lowerTile->offMeshConnections[0].side, 255);
    // Polygon 1 is the connection: the one ground quad takes index 0 and connections are numbered
    // after the ground polygons.
    ASSERT_EQ(NavTestLinksOf(lowerTile, 1).size(), 1u) << "only the start lies on the lower floor";

    ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(upper), &upperRef), kNavSuccess);
    auto conLinks = NavTestLinksOf(lowerTile, 1);
    ASSERT_EQ(conLinks.size(), 2u);
    // New links are pushed at the head of the list, so the one to the upper floor comes before the
    // older one at the start. Edge 1 stands for the connection's end, edge 0 for its start.
    EXPECT_EQ(conLinks[0].ref, upperRef | 0);
    EXPECT_EQ(conLinks[0].edge, 1);
    EXPECT_EQ(conLinks[0].side, 255);
    auto upLinks = NavTestLinksOf(mesh.getTileByRef(upperRef), 0);
    ASSERT_EQ(upLinks.size(), 1u);
    EXPECT_EQ(upLinks[0].ref, lowerRef | 1) << "the way back down";
    EXPECT_EQ(upLinks[0].side, 255);

    // Removing the upper floor takes the link up with it, although it is
    // marked as inside; put back under its old reference (as carving does),
    // the floor is linked once, not beside a stale link.
    ASSERT_EQ(mesh.removeTile(upperRef, nullptr, nullptr), kNavSuccess);
    conLinks = NavTestLinksOf(lowerTile, 1);
    ASSERT_EQ(conLinks.size(), 1u);
    // What is left is the start's link to its own floor.
    EXPECT_EQ(conLinks[0].ref, lowerRef | 0);
    ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(upper), nullptr, upperRef), kNavSuccess);
    // A link left over from before the removal would have made this 3, and since the floor came
    // back under the same reference, nothing would have told the stale link from the new one.
    EXPECT_EQ(NavTestLinksOf(lowerTile, 1).size(), 2u);

    // Removing the lower floor takes the way down with it.
    ASSERT_EQ(mesh.removeTile(lowerRef, nullptr, nullptr), kNavSuccess);
    // The connection is stored in the lower tile, so a link kept in the upper one would point at a
    // polygon that no longer exists.
    EXPECT_TRUE(NavTestLinksOf(mesh.getTileByRef(upperRef), 0).empty());
}

TEST(NavMesh, BorderPortalsAreQuantisedAlongTheEdge)
{
    dtNavMesh mesh;
    ASSERT_EQ(mesh.init(NavTestMeshParams(10.0f, 8, 16), 8), kNavSuccess);
    NavTileBuildParams a = NavTestGridTile(0, 0, 10.0f, 1);
    NavTileBuildParams b = NavTestGridTile(1, 0, 10.0f, 1);
    // Splits the neighbour's border into two halves, so that one edge of A has to carry two links,
    // each with its own stretch.
    b.polygons = {NavTestQuad(10, 0, 20, 5), NavTestQuad(10, 5, 20, 10)};
    // A step of 5 above the first tile's +z border: more than twice the climb.
    NavTileBuildParams high = NavTestGridTile(0, 1, 10.0f, 1, 5.0f);
    unsigned int aRef = 0, bRef = 0, highRef = 0;
    // Each add links the new tile against those already present, so A gains its links to B when B
    // arrives.
    ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(a), &aRef), kNavSuccess);
    ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(b), &bRef), kNavSuccess);
    ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(high), &highRef), kNavSuccess);

    // A's +x edge runs from (10, 10) to (10, 0). B's lower quad covers z 0..5:
    // t from (0 - 10) / (0 - 10) = 1 to (5 - 10) / -10 = 0.5, so 127..255
    // (0.5 * 255 = 127.5 truncated); the upper one 0..127. Pushed at the head
    // in B's polygon order, the upper one comes first.
    const auto links = NavTestLinksOf(mesh.getTileByRef(aRef), 0);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].ref, bRef | 1);
    EXPECT_EQ(links[0].edge, 2);
    EXPECT_EQ(links[0].side, 0);
    EXPECT_EQ(links[0].bmin, 0);
    EXPECT_EQ(links[0].bmax, 127);
    EXPECT_EQ(links[1].ref, bRef | 0);
    EXPECT_EQ(links[1].bmin, 127);
    EXPECT_EQ(links[1].bmax, 255);

    // B's lower quad: its -x edge (10,0)-(10,5) lies wholly on A's edge: 0..255.
    const auto back = NavTestLinksOf(mesh.getTileByRef(bRef), 0);
    // The quad also has an inner link to the other half of its tile. The search goes by side, so
    // the test does not depend on the order of the two.
    const auto external = std::find_if(back.begin(), back.end(), [](const NavTestLink& l) { return l.side != 255; });
    ASSERT_NE(external, back.end());
    EXPECT_EQ(external->ref, aRef | 0);
    EXPECT_EQ(external->edge, 0);
    EXPECT_EQ(external->side, 4);
    // The stretch is measured along the edge of the polygon that owns the link. The same portal is
    // therefore 127..255 seen from A and 0..255 seen from B.
    EXPECT_EQ(external->bmin, 0);
    EXPECT_EQ(external->bmax, 255);
    const auto inner = std::find_if(back.begin(), back.end(), [](const NavTestLink& l) { return l.side == 255; });
    ASSERT_NE(inner, back.end());
    EXPECT_EQ(inner->ref, bRef | 1);
    // Edge 1 is the +z edge at z = 5, which the two quads of B share.
    EXPECT_EQ(inner->edge, 1);

    // The borders match fully in x and z, so it is the height alone that keeps the two tiles
    // apart.
    EXPECT_TRUE(NavTestLinksOf(mesh.getTileByRef(highRef), 0).empty()) << "a step of 5 with a climb of 0.5";

    // Removing B takes its links out of A.
    ASSERT_EQ(mesh.removeTile(bRef, nullptr, nullptr), kNavSuccess);
    EXPECT_TRUE(NavTestLinksOf(mesh.getTileByRef(aRef), 0).empty());
}

TEST(NavMesh, BoxQueriesWithAndWithoutTheTree)
{
    // A factor of 0 builds the tile without a tree and the query walks its polygons instead. Both
    // ways must return the same polygons for each box.
    for (float quant : {10.0f, 0.0f})
    {
        SCOPED_TRACE(quant == 0.0f ? "no tree" : "tree");
        dtNavMesh mesh;
        ASSERT_EQ(mesh.init(NavTestMeshParams(9.0f, 4, 64), 4), kNavSuccess);
        NavTileBuildParams params = NavTestGridTile(0, 0, 9.0f, 3);
        params.bvQuantFactor = quant;
        unsigned int base = 0;
        ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(params), &base), kNavSuccess);
        EXPECT_EQ(mesh.getTileByRef(base)->bvNodes == nullptr, quant == 0.0f);
        struct Case
        {
            float center[3], extents[3];
            std::vector<int> polys; // quads: index = row * 3 + column
        };
        // The quads are 3 wide. For example, the box at (4.5, 7.8) with extents 4 and 1 covers x
        // 0.5..8.5, which is all three columns, and z 6.8..8.8, which is row 2 alone: 2 * 3 + 0 to
        // 2 gives 6, 7 and 8.
        const Case cases[] = {
            {{1.5f, 0, 1.5f}, {0.5f, 1, 0.5f}, {0}},
            {{4.5f, 0, 4.5f}, {1, 1, 1}, {4}},
            {{7.5f, 0, 4.5f}, {1, 1, 1}, {5}},
            {{7.5f, 0, 4.5f}, {1, 1, 2}, {2, 5, 8}}, // z 2.5..6.5 reaches all three rows
            {{4.5f, 0, 7.8f}, {4, 1, 1}, {6, 7, 8}},
            {{4.5f, 0, 4.5f}, {10, 10, 10}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
            {{4.5f, 5, 4.5f}, {1, 1, 1}, {}},   // above the tile
            {{50, 0, 50}, {1, 1, 1}, {}},       // outside every tile
        };
        for (const Case& test : cases)
        {
            NavTestCollect collect;
            EXPECT_EQ(mesh.queryPolygons(test.center, test.extents, collect), kNavSuccess);
            std::vector<int> found;
            for (unsigned int ref : collect.refs_)
                found.push_back(int(mesh.decodePolyIdPoly(ref)));
            // The order of the results depends on how the tile is searched, so the comparison is
            // made on sorted indices.
            std::sort(found.begin(), found.end());
            EXPECT_EQ(found, test.polys) << test.center[0] << "," << test.center[2];
            if (test.polys.empty())
            {
                // An empty result must not reach the collector at all, not even as a batch of
                // length zero.
                EXPECT_EQ(collect.batches, 0);
            }
        }
        // Non-finite boxes find nothing.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float badCenter[] = {nan, 0, 1}, center[] = {1, 0, 1}, badExtents[] = {1, std::numeric_limits<float>::infinity(), 1};
        const float extents[] = {1, 1, 1};
        // One collector takes all three calls, so a single polygon from any of them fails the
        // check below.
        NavTestCollect none;
        mesh.queryPolygons(badCenter, extents, none);
        mesh.queryPolygons(center, badExtents, none);
        // The query on one tile can be called directly, without passing through queryPolygons, so
        // it has to reject such boxes itself.
        mesh.queryPolygonsInTile(mesh.getTileByRef(base), badCenter, extents, none);
        EXPECT_TRUE(none.refs_.empty());
    }
}

TEST(NavMesh, QueriesReportInBatchesOf32)
{
    dtNavMesh mesh;
    ASSERT_EQ(mesh.init(NavTestMeshParams(7.0f, 4, 64), 4), kNavSuccess);
    // Seven by seven quads make 49 polygons: a full batch of 32 and a second one of the remaining
    // 17.
    ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(NavTestGridTile(0, 0, 7.0f, 7))), kNavSuccess);
    const float center[] = {3.5f, 0, 3.5f}, extents[] = {10, 1, 10};
    NavTestCollect collect;
    mesh.queryPolygons(center, extents, collect);
    EXPECT_EQ(collect.refs_.size(), 49u);
    EXPECT_EQ(collect.batches, 2);
}

TEST(NavMesh, NearestPolygonAndClosestPointsInATile)
{
    dtNavMesh mesh;
    ASSERT_EQ(mesh.init(NavTestMeshParams(9.0f, 4, 64), 4), kNavSuccess);
    unsigned int base = 0;
    ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(NavTestGridTile(0, 0, 9.0f, 3)), &base), kNavSuccess);
    const dtMeshTile* tile = mesh.getTileByRef(base);
    // Quad 4 covers 3..6 in x and z, so the point lies above it. The nearest point keeps x and z
    // and drops from 0.3 to the ground at 0.
    const float center[] = {4.4f, 0.3f, 4.6f}, extents[] = {1, 1, 1};
    float nearest[3] = {};
    EXPECT_EQ(mesh.findNearestPolyInTile(tile, center, extents, nearest), base | 4);
    EXPECT_FLOAT_EQ(nearest[0], 4.4f);
    EXPECT_FLOAT_EQ(nearest[1], 0.0f);
    EXPECT_FLOAT_EQ(nearest[2], 4.6f);
    // Outside the tile, but within the box: the nearest edge point.
    const float beside[] = {-0.5f, 0, 1.0f};
    // The box spans x -1.5..0.5 and z 0..2, so it touches quad 0 alone although its centre is off
    // the mesh.
    EXPECT_EQ(mesh.findNearestPolyInTile(tile, beside, extents, nearest), base | 0);
    EXPECT_FLOAT_EQ(nearest[0], 0.0f);
    EXPECT_FLOAT_EQ(nearest[2], 1.0f);
    const float far[] = {-5, 0, 1};
    // This box ends at x = -4, short of the tile. Reference 0 is the answer for nothing found.
    EXPECT_EQ(mesh.findNearestPolyInTile(tile, far, extents, nearest), 0u);
}

TEST(NavMesh, DetailMeshAgainstThePolygonFan)
{
    // One quad 0..2 at height 0 with a detail point raised to 1 at its middle
    // and four triangles through it; with the detail mesh switched off the
    // quad's own fan answers.
    NavTileBuildParams params;
    params.bmin[0] = 0, params.bmin[1] = -1, params.bmin[2] = 0;
    params.bmax[0] = 2, params.bmax[1] = 2, params.bmax[2] = 2;
    NavBuildPolygon quad = NavTestQuad(0, 0, 2, 2);
    // The detail point is numbered after the quad's own vertices 0 to 3, so it is vertex 4, and
    // each of the four triangles joins one edge to it.
    quad.detailPoints = {1, 1, 1};
    quad.detailTriangles = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
    params.polygons = {quad};
    for (bool fan : {false, true})
    {
        // The detail data stays in the parameters on both passes. With the flag set, the raised
        // point must have no effect on the answer.
        params.noDetail = fan;
        dtNavMesh mesh;
        ASSERT_EQ(mesh.init(NavTestMeshParams(2.0f, 1, 4), 1), kNavSuccess);
        unsigned int base = 0;
        ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(params), &base), kNavSuccess);
        const dtMeshTile* tile = mesh.getTileByRef(base);
        const float above[] = {1, 5, 1};
        float closest[3];
        mesh.closestPointOnPolyInTile(tile, &tile->polys[0], above, closest);
        // Straight above the middle, the nearest point is the raised detail vertex at height 1.
        // The flat fan has height 0 there.
        EXPECT_FLOAT_EQ(closest[1], fan ? 0.0f : 1.0f);
        // Half way out to an edge on the detail slope: (0.5, ?, 1) lies on the
        // triangle (0,0,0) (0,0,2) (1,1,1) at height 0.5.
        const float slope[] = {0.5f, 5, 1};
        mesh.closestPointOnPolyInTile(tile, &tile->polys[0], slope, closest);
        if (!fan)
        {
            // The closest point of that triangle to (0.5, 5, 1) in 3D, not the
            // point straight below it: the slope's normal is (-1, 1, 0) / sqrt 2,
            // and (0.5, 5, 1) is 4.5 / sqrt 2 above the plane y = x, so the foot
            // is (0.5 + 2.25, 5 - 2.25, 1) = (2.75, 2.75, 1), clamped to the
            // triangle's vertex (1, 1, 1).
            EXPECT_NEAR(closest[0], 1.0f, 1e-5f);
            EXPECT_NEAR(closest[1], 1.0f, 1e-5f);
        }
        else
        {
            EXPECT_FLOAT_EQ(closest[1], 0.0f);
        }
    }
}

TEST(NavMesh, TileLocationsRefuseNonFinitePositions)
{
    dtNavMesh mesh;
    NavMeshParams params = NavTestMeshParams(10.0f, 4, 16);
    // Moves the grid so that a position and its cell differ by more than a division: the origin
    // must be subtracted first.
    params.origin[0] = -5.0f;
    ASSERT_EQ(mesh.init(params, 4), kNavSuccess);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float pos[3];
        bool ok;
        int tx, ty;
    };
    // Refused rows cover each axis, the height included, although the height has no part in the
    // cell. The limit 16777216 is 2^24, up to which a float holds every whole number. The clamp is
    // needed because converting a float beyond the range of int is undefined in C++.
    const Case cases[] = {
        {{25, 0, -1}, true, 3, -1},            // (25 + 5) / 10 = 3, floor(-0.1) = -1
        {{-5, 0, 0}, true, 0, 0},
        {{-5.001f, 0, 9.99f}, true, -1, 0},
        {{1e30f, 0, -1e30f}, true, 16777216, -16777216}, // clamped before flooring
        {{nan, 0, 0}, false, 0, 0},
        {{0, 0, nan}, false, 0, 0},
        {{0, nan, 0}, false, 0, 0},
        {{inf, 0, 0}, false, 0, 0},
        {{0, 0, -inf}, false, 0, 0},
    };
    for (const Case& test : cases)
    {
        // 77 is not the answer to any row, so finding it again proves that a refused position
        // leaves both outputs untouched.
        int tx = 77, ty = 77;
        EXPECT_EQ(mesh.calcTileLoc(test.pos, &tx, &ty), test.ok);
        EXPECT_EQ(tx, test.ok ? test.tx : 77);
        EXPECT_EQ(ty, test.ok ? test.ty : 77);
    }
}

TEST(NavMesh, BakedConnectionsLinkBothEndsInTheirTile)
{
    NavTileBuildParams params = NavTestGridTile(0, 0, 9.0f, 3);
    NavBuildOffMeshConnection both;
    // The start lies over quad 0 and the end over quad 8, both slightly above the ground, so that
    // the snapping checked further down has something to change.
    both.start[0] = 1.3f, both.start[1] = 0.2f, both.start[2] = 1.5f;
    both.end[0] = 7.5f, both.end[1] = 0.1f, both.end[2] = 7.7f;
    both.radius = 0.5f;
    both.bidirectional = true;
    NavBuildOffMeshConnection oneWay = both;
    oneWay.bidirectional = false;
    // This one ends in the middle of quad 4, so its links cannot be confused with those of the
    // first connection at quad 8.
    oneWay.end[0] = 4.5f, oneWay.end[2] = 4.5f;
    // The far end hangs 3 above the ground: beyond the climb of the search.
    NavBuildOffMeshConnection dangling = both;
    dangling.end[1] = 3.0f;
    params.offMeshConnections = {both, oneWay, dangling};

    dtNavMesh mesh;
    ASSERT_EQ(mesh.init(NavTestMeshParams(9.0f, 4, 64), 4), kNavSuccess);
    unsigned int base = 0;
    ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(params), &base), kNavSuccess);
    const dtMeshTile* tile = mesh.getTileByRef(base);
    // The nine quads take indices 0 to 8, which makes the three connections polygons 9, 10 and 11.
    ASSERT_EQ(tile->header->offMeshBase, 9);
    ASSERT_EQ(tile->offMeshConnections[0].side, 255);

    // Connection 0 (polygon 9): the far end first, pushed last.
    auto links = NavTestLinksOf(tile, 9);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].ref, base | 8);
    EXPECT_EQ(links[0].edge, 1);
    EXPECT_EQ(links[1].ref, base | 0);
    EXPECT_EQ(links[1].edge, 0);
    // Its ends snapped to the ground.
    const NavPoly& con = tile->polys[9];
    // The height dropped from 0.2 to 0 while x and z kept their values: the end lies over the
    // quad, so its closest ground point is straight below.
    EXPECT_FLOAT_EQ(tile->verts[con.verts[0] * 3 + 1], 0.0f);
    EXPECT_FLOAT_EQ(tile->verts[con.verts[0] * 3 + 0], 1.3f);
    EXPECT_FLOAT_EQ(tile->verts[con.verts[1] * 3 + 2], 7.7f);

    // Counts the links from a ground polygon into one connection. Such a link carries edge 255,
    // since it does not leave through an edge of the polygon.
    auto backLinks = [&](int poly, unsigned int conRef) {
        int n = 0;
        for (const NavTestLink& link : NavTestLinksOf(tile, poly))
            if (link.ref == conRef)
            {
                EXPECT_EQ(link.edge, 255);
                ++n;
            }
        return n;
    };
    EXPECT_EQ(backLinks(0, base | 9), 1);
    EXPECT_EQ(backLinks(8, base | 9), 1) << "bidirectional";
    // Even a one-way connection needs this link at its start: without it no path could enter the
    // connection.
    EXPECT_EQ(backLinks(0, base | 10), 1);
    EXPECT_EQ(backLinks(4, base | 10), 0) << "one way: no link back from the far end";
    // The one-way connection itself still links to both ends. The direction shows in the ground
    // polygon at the far end, which has no link into it.
    ASSERT_EQ(NavTestLinksOf(tile, 10).size(), 2u);
    const auto danglingLinks = NavTestLinksOf(tile, 11);
    ASSERT_EQ(danglingLinks.size(), 1u) << "the far end found no polygon";
    EXPECT_EQ(danglingLinks[0].edge, 0);
    // The first connection also ends over quad 8, so the count goes by the connection's own
    // reference.
    EXPECT_EQ(backLinks(8, base | 11), 0);

    // Queries never report connection polygons.
    const float center[] = {4.5f, 0, 4.5f}, extents[] = {10, 10, 10};
    NavTestCollect collect;
    mesh.queryPolygons(center, extents, collect);
    // The tile has 12 polygons and the box covers them all, so 9 means that the three connections
    // were left out.
    EXPECT_EQ(collect.refs_.size(), 9u);
}

TEST(NavMesh, BakedConnectionsLinkAcrossTileBorders)
{
    NavTileBuildParams a = NavTestGridTile(0, 0, 9.0f, 3);
    NavBuildOffMeshConnection con;
    con.start[0] = 4.5f, con.start[2] = 4.5f;
    // x = 13.5 lies in the second tile, which spans 9..18, in the middle of its quad 4.
    con.end[0] = 13.5f, con.end[2] = 4.5f;
    con.radius = 0.5f;
    a.offMeshConnections = {con};
    const NavTileBuildParams b = NavTestGridTile(1, 0, 9.0f, 3);
    dtNavMesh mesh;
    ASSERT_EQ(mesh.init(NavTestMeshParams(9.0f, 4, 64), 4), kNavSuccess);
    unsigned int aRef = 0, bRef = 0;
    ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(a), &aRef), kNavSuccess);
    const dtMeshTile* aTile = mesh.getTileByRef(aRef);
    // The far end leaves through the +x border, so the connection records side 0 and not 255. The
    // side tells which neighbour to search for that end.
    EXPECT_EQ(aTile->offMeshConnections[0].side, 0);
    EXPECT_EQ(NavTestLinksOf(aTile, 9).size(), 1u) << "the far end waits for its tile";

    ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(b), &bRef), kNavSuccess);
    const auto links = NavTestLinksOf(aTile, 9);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].ref, bRef | 4);
    // Edge 1 again marks the far end. The link was added to A when B arrived, so A did not have to
    // be added a second time.
    EXPECT_EQ(links[0].edge, 1);
    EXPECT_EQ(links[0].side, 0);
    int back = 0;
    // Quad 4 also links to the quads around it, so the whole list is searched for the connection's
    // reference.
    for (const NavTestLink& link : NavTestLinksOf(mesh.getTileByRef(bRef), 4))
        if (link.ref == (aRef | 9))
        {
            EXPECT_EQ(link.side, 4);
            ++back;
        }
    EXPECT_EQ(back, 1);

    ASSERT_EQ(mesh.removeTile(bRef, nullptr, nullptr), kNavSuccess);
    // The link at the start stays, so the connection can pick up its far end again if the
    // neighbour returns.
    EXPECT_EQ(NavTestLinksOf(aTile, 9).size(), 1u);
}

TEST(NavMesh, ReferencesAreCheckedBeforeUse)
{
    dtNavMesh mesh;
    ASSERT_EQ(mesh.init(NavTestMeshParams(9.0f, 4, 64), 4), kNavSuccess);
    unsigned int base = 0;
    // Two by two quads: indices 0 to 3 are valid and 4 is the first one beyond them.
    ASSERT_EQ(NavTestAdd(mesh, NavTestBuild(NavTestGridTile(0, 0, 9.0f, 2)), &base), kNavSuccess);
    const dtMeshTile* tile = nullptr;
    const NavPoly* poly = nullptr;
    // The null reference gives a plain failure, while a reference that names something wrong also
    // sets the invalid parameter bit.
    EXPECT_EQ(mesh.getTileAndPolyByRef(0, &tile, &poly), kNavFailure);
    EXPECT_EQ(mesh.getTileAndPolyByRef(base | 4, &tile, &poly), kNavFailure | kNavInvalidParam) << "four polygons";
    EXPECT_EQ(mesh.getTileAndPolyByRef(mesh.encodePolyId(2, 0, 1), &tile, &poly), kNavFailure | kNavInvalidParam) << "salt";
    // Slot 1 still has its first salt of 1, so the salt matches and the missing tile is what
    // refuses it.
    EXPECT_EQ(mesh.getTileAndPolyByRef(mesh.encodePolyId(1, 1, 1), &tile, &poly), kNavFailure | kNavInvalidParam) << "empty slot";
    EXPECT_EQ(mesh.getTileAndPolyByRef(base | 3, &tile, &poly), kNavSuccess);
    // The polygon pointer points into the tile's own array and is not a copy, so it must not be
    // used after the tile is removed.
    EXPECT_EQ(poly, &tile->polys[3]);
    // The two lookups mirror each other at the null value: no tile gives reference 0, and
    // reference 0 gives no tile.
    EXPECT_EQ(mesh.getTileRef(nullptr), 0u);
    EXPECT_EQ(mesh.getTileByRef(0), nullptr);
}
} // namespace
