// What the builder writes is what the mesh reads: tiles and tile sets go
// through dtNavMesh and are read back section by section.
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Navigation/Core/NavGeometry.h"
#include "Runtime/Navigation/Core/NavMemory.h"
#include "Runtime/Navigation/TileBuilder/NavTileBuilder.h"

namespace
{
NavBuildPolygon Polygon(std::vector<float> points, uint32_t flags, uint8_t area)
{
    NavBuildPolygon poly;
    poly.points = std::move(points);
    poly.flags = flags;
    poly.area = area;
    return poly;
}

// Tile (2, 3) of 10 x 10: two quads side by side, a triangle on top of the
// second given the other way round, a raised detail point in the first quad,
// and a one-way connection from the first quad to the triangle.
NavTileBuildParams SampleTile()
{
    // Nearly every field gets a value of its own, so a field written to the wrong place shows up
    // in the read-back. The box follows from the tile's position and size: x = 2 * 10 = 20 and z =
    // 3 * 10 = 30; the tile's y counts along the world's z.
    NavTileBuildParams params;
    params.x = 2;
    params.y = 3;
    params.layer = 1;
    params.userId = 77;
    params.bmin[0] = 20, params.bmin[1] = -1, params.bmin[2] = 30;
    params.bmax[0] = 30, params.bmax[1] = 3, params.bmax[2] = 40;
    params.walkableHeight = 1.5f;
    params.walkableRadius = 0.25f;
    params.walkableClimb = 0.4f;
    params.bvQuantFactor = 4.0f;
    params.polygons.push_back(Polygon({20, 0, 30, 20, 0, 35, 25, 0, 35, 25, 0, 30}, 1, 3));
    params.polygons.back().detailPoints = {22.5f, 0.5f, 32.5f};
    // The quad has vertices 0 to 3, so index 4 is the first extra point. The four triangles
    // surround it, one for each edge of the quad.
    params.polygons.back().detailTriangles = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
    params.polygons.push_back(Polygon({25, 0, 30, 25, 0, 35, 30, 0, 35, 30, 0, 30}, 2, 5));
    // Counter-clockwise in the mesh's sense: the builder turns it round.
    params.polygons.push_back(Polygon({25, 0, 35, 30, 0, 35, 27.5f, 1, 40}, 4, 31));
    NavBuildOffMeshConnection con;
    con.start[0] = 21, con.start[1] = 0, con.start[2] = 31;
    con.end[0] = 27.5f, con.end[1] = 0.5f, con.end[2] = 36;
    con.radius = 0.5f;
    con.costOverride = 3.0f;
    con.bidirectional = false;
    con.area = 7;
    con.polyFlags = 8;
    con.userId = 4242;
    params.offMeshConnections = {con};
    return params;
}

// Whether polygon `poly` of the tile has the given points as its vertices,
// as the same cycle (either direction).
bool SameCycle(const dtMeshTile* tile, const NavPoly& poly, const std::vector<float>& points)
{
    // The comparison is exact, without tolerance: the sample's corners are numbers that floats
    // hold exactly, and the builder copies them unchanged. Both directions are tried because the
    // builder may have reversed the input.
    const int n = int(points.size() / 3);
    if (poly.vertCount != n)
        return false;
    for (int dir : {1, -1})
        for (int start = 0; start < n; ++start)
        {
            bool same = true;
            for (int i = 0; i < n && same; ++i)
            {
                const float* v = &tile->verts[poly.verts[i] * 3];
                // Adding n * 2 keeps the left side of the remainder positive when walking
                // backwards. With n = 3, start 0 and i = 2 it is (0 - 2 + 6) % 3 = 1.
                const float* p = &points[((start + dir * i + n * 2) % n) * 3];
                same = v[0] == p[0] && v[1] == p[1] && v[2] == p[2];
            }
            if (same)
                return true;
        }
    return false;
}

// Builds the sample tile, adds it to a mesh and checks the sections through the pointers the mesh
// sets up. A disagreement between writer and reader about order or size would therefore show as
// wrong values here.
TEST(NavTileBuilder, ATileReadsBackThroughTheMesh)
{
    const NavTileBuildParams params = SampleTile();
    NavTileBytes bytes;
    ASSERT_TRUE(NavBuildTile(params, bytes));
    dtNavMesh mesh;
    NavMeshParams meshParams = {};
    meshParams.tileWidth = meshParams.tileHeight = 10.0f;
    meshParams.maxTiles = 16;
    meshParams.maxPolys = 16;
    ASSERT_EQ(mesh.init(meshParams, 16), kNavSuccess);
    unsigned int base = 0;
    unsigned char* data = NavCopyTileData(bytes);
    // With kNavTileFreeData the mesh takes over the copy, so the test does not free it.
    ASSERT_EQ(mesh.addTile(data, int(bytes.size()), kNavTileFreeData, 0, &base), kNavSuccess);
    const dtMeshTile* tile = mesh.getTileByRef(base);
    ASSERT_NE(tile, nullptr);
    const NavTileHeader& h = *tile->header;

    EXPECT_EQ(h.x, 2);
    EXPECT_EQ(h.y, 3);
    EXPECT_EQ(h.layer, 1);
    EXPECT_EQ(h.userId, 77u);
    EXPECT_EQ(h.polyCount, 4);
    EXPECT_EQ(h.offMeshBase, 3);
    EXPECT_EQ(h.offMeshConCount, 1);
    // Four corners from the first quad, two new ones from the second and the tip of the triangle
    // make 7. The connection's ends are added without welding.
    EXPECT_EQ(h.vertCount, 7 + 2) << "shared corners once, the connection's two ends apart";
    EXPECT_EQ(h.detailMeshCount, 3);
    EXPECT_EQ(h.detailVertCount, 1);
    // Four triangles as given, then a fan of two for the second quad and one for the triangle.
    EXPECT_EQ(h.detailTriCount, 4 + 2 + 1);
    EXPECT_EQ(h.meshFlags, 0u);
    EXPECT_FLOAT_EQ(h.walkableHeight, 1.5f);
    EXPECT_FLOAT_EQ(h.walkableRadius, 0.25f);
    EXPECT_FLOAT_EQ(h.walkableClimb, 0.4f);
    EXPECT_FLOAT_EQ(h.bvQuantFactor, 4.0f);
    EXPECT_EQ(mesh.getTileAt(2, 3, 1), tile);

    // Polygons: the same vertices, flags and areas; the triangle wound the
    // mesh's way round.
    for (int p = 0; p < 3; ++p)
    {
        SCOPED_TRACE(p);
        const NavPoly& poly = tile->polys[p];
        EXPECT_TRUE(SameCycle(tile, poly, params.polygons[p].points));
        EXPECT_EQ(poly.flags, params.polygons[p].flags);
        EXPECT_EQ(poly.getArea(), params.polygons[p].area);
        EXPECT_EQ(poly.getType(), kNavPolyTypeGround);
        float verts[kNavMaxVertsPerPoly * 3];
        for (int i = 0; i < poly.vertCount; ++i)
            NavCopy(&verts[i * 3], &tile->verts[poly.verts[i] * 3]);
        // The mean of the corners lies inside a convex polygon whichever way it is wound, so the
        // test below can fail only because of the winding.
        float inside[3] = {0, 0, 0};
        for (int i = 0; i < poly.vertCount; ++i)
            NavMad(inside, inside, &verts[i * 3], 1.0f / float(poly.vertCount));
        EXPECT_TRUE(pointInConvexPolygon(inside, verts, poly.vertCount)) << "wound with the inside on the non-negative side";
    }
    // Neighbours: quad 0 edge 2 (x = 25) meets quad 1, quad 1 edge 1 (z = 35)
    // meets the triangle; borders on the tile box carry their side.
    auto neiOf = [&](int p, const float* a, const float* b) -> int {
        // Finds the edge running from a to b in that direction and returns its raw neighbour
        // value. The direction matters, since a shared edge runs the opposite way in the other
        // polygon. -1 means no such edge and stays distinct from 0, which is a wall.
        const NavPoly& poly = tile->polys[p];
        for (int j = 0; j < poly.vertCount; ++j)
        {
            const float* va = &tile->verts[poly.verts[j] * 3];
            const float* vb = &tile->verts[poly.verts[(j + 1) % poly.vertCount] * 3];
            if (NavDistSqr(va, a) == 0 && NavDistSqr(vb, b) == 0)
                return poly.neis[j];
        }
        return -1;
    };
    const float c2030[] = {20, 0, 30}, c2035[] = {20, 0, 35}, c2535[] = {25, 0, 35}, c2530[] = {25, 0, 30};
    const float c3035[] = {30, 0, 35}, c3030[] = {30, 0, 30};
    // Inner neighbours are stored as index plus one, so quad 1 reads as 2 and the triangle,
    // polygon 2, as 3.
    EXPECT_EQ(neiOf(0, c2535, c2530), 2) << "quad 0 to quad 1";
    EXPECT_EQ(neiOf(1, c2530, c2535), 1) << "quad 1 to quad 0";
    EXPECT_EQ(neiOf(1, c2535, c3035), 3) << "quad 1 to the triangle";
    EXPECT_EQ(neiOf(0, c2030, c2035), 0x8000 | 4) << "x = 20: -x";
    EXPECT_EQ(neiOf(1, c3035, c3030), 0x8000 | 0) << "x = 30: +x";
    EXPECT_EQ(neiOf(0, c2530, c2030), 0x8000 | 6) << "z = 30: -z";
    EXPECT_EQ(neiOf(0, c2035, c2535), 0) << "z = 35 inside the tile, no polygon: wall";

    // Detail: the raised point gives height 0.5 at the quad's middle; the
    // other polygons are fans of their own vertices.
    const float middle[] = {22.5f, 5, 32.5f};
    float closest[3];
    // The quad's own corners all lie at height 0, so 0.5 can only come from the detail mesh.
    mesh.closestPointOnPolyInTile(tile, &tile->polys[0], middle, closest);
    EXPECT_FLOAT_EQ(closest[1], 0.5f);
    EXPECT_EQ(tile->detailMeshes[1].vertCount, 0);
    EXPECT_EQ(tile->detailMeshes[1].triCount, 2);
    EXPECT_EQ(tile->detailMeshes[2].triCount, 1);

    // The tree: every ground polygon once as a leaf, inside each box on its
    // way down, and the root's escape spans the whole tree.
    ASSERT_GT(h.bvNodeCount, 0);
    // Three leaves need two inner nodes, five in all. Along x the first quad has the lowest bound
    // and becomes the leaf at node 1; node 2 holds -3 and covers the leaves of the second quad and
    // the triangle.
    EXPECT_EQ(tile->bvNodes[0].i, -h.bvNodeCount);
    std::vector<int> leaves(3, 0);
    for (int n = 0; n < h.bvNodeCount; ++n)
    {
        const NavBVNode& node = tile->bvNodes[n];
        if (node.i < 0)
        {
            // A negative i gives the size of the subtree, so its descendants are nodes n + 1 up
            // to, but not including, n - i. For node 2 with -3 these are nodes 3 and 4.
            for (int m = n + 1; m < n - node.i; ++m)
                for (int k = 0; k < 3; ++k)
                {
                    EXPECT_LE(node.bmin[k], tile->bvNodes[m].bmin[k]);
                    EXPECT_GE(node.bmax[k], tile->bvNodes[m].bmax[k]);
                }
            continue;
        }
        // Polygon 3 is the connection, which has no place in the tree.
        ASSERT_LT(node.i, 3);
        ++leaves[node.i];
        const NavPoly& poly = tile->polys[node.i];
        for (int j = 0; j < poly.vertCount; ++j)
            for (int k = 0; k < 3; ++k)
            {
                // Repeats the builder's scaling without rounding. The stored bounds were rounded
                // outwards, so this value must lie between them: x = 22.5 would give (22.5 - 20) *
                // 4 = 10.
                const float q = (tile->verts[poly.verts[j] * 3 + k] - h.bmin[k]) * h.bvQuantFactor;
                EXPECT_LE(float(node.bmin[k]), q);
                EXPECT_GE(float(node.bmax[k]), q);
            }
    }
    EXPECT_EQ(leaves, std::vector<int>({1, 1, 1}));

    // The connection: its record, its polygon of two vertices, its links.
    const NavOffMeshConnection& con = tile->offMeshConnections[0];
    EXPECT_EQ(con.poly, 3);
    EXPECT_FLOAT_EQ(con.pos[0], 21.0f);
    EXPECT_FLOAT_EQ(con.pos[5], 36.0f);
    EXPECT_FLOAT_EQ(con.radius, 0.5f);
    EXPECT_FLOAT_EQ(con.costOverride, 3.0f);
    EXPECT_EQ(con.flags, 0);
    // The end at x = 27.5 and z = 36 is inside the tile box, so it belongs to none of the sides.
    EXPECT_EQ(con.side, 255);
    EXPECT_EQ(con.userId, 4242u);
    const NavPoly& conPoly = tile->polys[3];
    EXPECT_EQ(conPoly.getType(), kNavPolyTypeOffMeshConnection);
    EXPECT_EQ(conPoly.vertCount, 2);
    EXPECT_EQ(conPoly.getArea(), 7);
    EXPECT_EQ(conPoly.flags, 8u);
    int conLinks = 0;
    // Follows the list from the polygon's first link to the null marker. The connection is
    // one-way, yet its polygon holds a link for each of its two ends.
    for (unsigned int l = conPoly.firstLink; l != kNavNullLink; l = tile->links[l].next)
        ++conLinks;
    EXPECT_EQ(conLinks, 2) << "both ends found their polygons";
    const NavOffMeshConnection* found = nullptr;
    // The polygon index sits in the lowest bits of a reference, and the tile's own reference has 0
    // there, so combining it with 3 names the connection's polygon.
    EXPECT_TRUE(mesh.getOffMeshConnectionByRef(base | 3, &found, nullptr));
    EXPECT_EQ(found, &con);
}

// Writes a set with a gap in the middle, restores a mesh from it and compares the tiles with the
// builder's bytes. It then checks the links across the common border and the reloading of single
// slots.
TEST(NavTileBuilder, ATileSetReadsBackTileForTile)
{
    NavMeshParams meshParams = {};
    meshParams.origin[1] = -3.0f;
    meshParams.tileWidth = meshParams.tileHeight = 10.0f;
    meshParams.maxTiles = 8;
    meshParams.maxPolys = 16;
    dtNavMesh probe;
    ASSERT_EQ(probe.init(meshParams, 8), kNavSuccess);

    std::vector<NavTileSetEntry> entries(3);
    // The same tile once more, one column to the right.
    NavTileBuildParams second = SampleTile();
    second.x = 3;
    second.bmin[0] += 10.0f;
    second.bmax[0] += 10.0f;
    for (NavBuildPolygon& poly : second.polygons)
    {
        // Steps of three touch only the x coordinates. Corners, detail points, connection ends and
        // the box must all move together, or the edges would no longer lie on the second tile's
        // border.
        for (size_t i = 0; i < poly.points.size(); i += 3)
            poly.points[i] += 10.0f;
        for (size_t i = 0; i < poly.detailPoints.size(); i += 3)
            poly.detailPoints[i] += 10.0f;
    }
    for (NavBuildOffMeshConnection& con : second.offMeshConnections)
        con.start[0] += 10.0f, con.end[0] += 10.0f;
    // Record i restores slot i; the salts are the ones the slots had.
    ASSERT_TRUE(NavBuildTile(SampleTile(), entries[0].data));
    // The arguments are salt, slot and polygon. The slot must equal the record's index, which is
    // why the third entry uses 2 although only two tiles exist.
    entries[0].tileRef = probe.encodePolyId(5, 0, 0);
    entries[1].tileRef = 0; // an empty slot
    ASSERT_TRUE(NavBuildTile(second, entries[2].data));
    entries[2].tileRef = probe.encodePolyId(1, 2, 0);
    NavTileBytes set;
    NavBuildTileSet(meshParams, entries, set);

    dtNavMesh mesh;
    ASSERT_EQ(mesh.initFromTileSet(set.data(), int(set.size())), kNavSuccess);
    // The mesh gets three slots although the parameters allow 8. The width of the slot number
    // still follows the 8, three bits as checked below, so references made by the probe keep their
    // meaning.
    EXPECT_EQ(mesh.getMaxTiles(), 3) << "one slot a record";
    EXPECT_EQ(mesh.getTileCount(), 2);
    EXPECT_FLOAT_EQ(mesh.getOrigin()[1], -3.0f);
    EXPECT_FLOAT_EQ(mesh.getTileWidth(), 10.0f);
    EXPECT_EQ(mesh.getPolyBits(), 4u);
    EXPECT_EQ(mesh.getTileBits(), 3u);
    for (int e : {0, 2})
    {
        const dtMeshTile* tile = mesh.getTileByRef(entries[e].tileRef);
        ASSERT_NE(tile, nullptr) << e;
        EXPECT_EQ(mesh.getTileRef(tile), entries[e].tileRef);
        // Everything but the links, which the mesh writes, and the
        // connection's ends, which it snaps, is the builder's bytes.
        NavTileBytes expected = entries[e].data;
        // The header must be untouched by loading, which is why all its bytes can be compared at
        // once.
        EXPECT_EQ(std::memcmp(tile->data, expected.data(), sizeof(NavTileHeader)), 0);
        for (int p = 0; p < tile->header->polyCount; ++p)
        {
            // The polygons follow the header and the vertices, and a vertex is three floats of 4
            // bytes, hence the 12. The fields are compared one by one because firstLink changes
            // when the mesh links the tile.
            const NavPoly* original = reinterpret_cast<const NavPoly*>(expected.data() + sizeof(NavTileHeader) + tile->header->vertCount * 12) + p;
            EXPECT_EQ(std::memcmp(tile->polys[p].verts, original->verts, sizeof(original->verts)), 0);
            EXPECT_EQ(std::memcmp(tile->polys[p].neis, original->neis, sizeof(original->neis)), 0);
            EXPECT_EQ(tile->polys[p].flags, original->flags);
            EXPECT_EQ(tile->polys[p].areaAndType, original->areaAndType);
        }
        // Everything from the detail meshes to the end is compared as one block, including the
        // tree and the connection records. The vertices are left out, since the ends of a
        // connection are moved there and not in its record.
        const size_t tail = size_t(reinterpret_cast<const unsigned char*>(tile->detailMeshes) - tile->data);
        EXPECT_EQ(std::memcmp(tile->data + tail, expected.data() + tail, expected.size() - tail), 0);
    }
    // The two tiles lie side by side: linked across x = 30.
    const dtMeshTile* left = mesh.getTileAt(2, 3, 1);
    const dtMeshTile* right = mesh.getTileAt(3, 3, 1);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    bool linked = false;
    // The left tile's second quad ends at x = 30, where the right tile's first quad begins. That
    // quad is polygon 0, so its reference equals the tile's own.
    for (unsigned int l = left->polys[1].firstLink; l != kNavNullLink; l = left->links[l].next)
        linked = linked || left->links[l].ref == (mesh.getTileRef(right) | 0);
    EXPECT_TRUE(linked);

    // A slot restored from the set comes back the same.
    ASSERT_EQ(mesh.reloadTileFromSet(set.data(), int(set.size()), 0), kNavSuccess);
    ASSERT_NE(mesh.getTileAt(2, 3, 1), nullptr);
    EXPECT_EQ(mesh.getTileAt(2, 3, 1), mesh.getTile(0)) << "back in its slot, with the next salt";
    EXPECT_EQ(mesh.getTile(0)->salt, 6u);
    EXPECT_EQ(mesh.getTileCount(), 2);
    EXPECT_EQ(mesh.reloadTileFromSet(set.data(), int(set.size()), 1), kNavFailure) << "an empty record";
    // The set has records 0 to 2, so 7 lies past its end.
    EXPECT_EQ(mesh.reloadTileFromSet(set.data(), int(set.size()), 7), kNavFailure);
    const int tilesBefore = mesh.getTileCount();
    EXPECT_EQ(mesh.reloadTileFromSet(set.data(), int(set.size()), -1), kNavFailure) << "an index below the set";
    EXPECT_EQ(mesh.getTileCount(), tilesBefore) << "no slot to empty";
}

// Each case breaks one rule and leaves the rest of the tile valid, so a refusal points to that
// rule. The text of the case names it when the check fails.
TEST(NavTileBuilder, InputTheFormatCannotHoldIsRefused)
{
    struct Case
    {
        const char* what;
        NavBuildPolygon poly;
    };
    // A triangle without extra points allows indices 0 to 2, so 3 is the first one out of range.
    NavBuildPolygon badDetail = Polygon({0, 0, 0, 0, 0, 1, 1, 0, 1}, 1, 0);
    badDetail.detailTriangles = {0, 1, 3};
    // The case that is a coordinate short has 8 floats, which count as two vertices, so the
    // minimum of three already refuses it. Area 32 is one above the highest value allowed.
    const Case cases[] = {
        {"two points", Polygon({0, 0, 0, 1, 0, 1}, 1, 0)},
        {"seven points", Polygon({0, 0, 0, 0, 0, 1, 1, 0, 2, 2, 0, 2, 3, 0, 1, 3, 0, 0, 1, 0, -1}, 1, 0)},
        {"a coordinate short", Polygon({0, 0, 0, 0, 0, 1, 1, 0}, 1, 0)},
        {"area 32", Polygon({0, 0, 0, 0, 0, 1, 1, 0, 1}, 1, 32)},
        {"a detail index past the points", badDetail},
    };
    for (const Case& test : cases)
    {
        NavTileBuildParams params;
        params.bmax[0] = params.bmax[2] = 4;
        params.polygons = {test.poly};
        NavTileBytes bytes;
        EXPECT_FALSE(NavBuildTile(params, bytes)) << test.what;
    }
}
} // namespace
