// Malformed tiles and tile sets: each is refused before anything is added,
// and the mesh (its tiles, their links and data) stays as it was.
#include <gtest/gtest.h>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include "Runtime/Navigation/Core/Tests/NavTestTiles.h"

namespace
{
// A 2 x 2 tile with a detail point in its first quad, a tree and one
// connection: every section is present.
NavTileBuildParams FullTile(bool noDetail = false)
{
    // Quads of 4 by 4, numbered 0 to 3, followed by the connection as polygon 4. The rows below
    // rely on these indices.
    NavTileBuildParams params = NavTestGridTile(0, 0, 8.0f, 2);
    // Sits in the middle of quad 0, which spans 0..4, and raised a little. It becomes vertex 4 of
    // that quad's detail mesh, after its corners 0 to 3.
    params.polygons[0].detailPoints = {2, 0.25f, 2};
    params.polygons[0].detailTriangles = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
    // Lets a row ask for a tile without detail meshes that is otherwise the same.
    params.noDetail = noDetail;
    NavBuildOffMeshConnection con;
    con.start[0] = 1, con.start[2] = 1;
    con.end[0] = 6, con.end[2] = 6;
    params.offMeshConnections = {con};
    return params;
}

// One way to spoil a good tile and the status it must lead to. The change is made on the finished
// bytes, because most of these states cannot be expected from a builder.
struct Row
{
    const char* rule;
    // Takes the bytes by reference, so a row can shorten or replace the whole buffer as well as
    // change a field in it.
    std::function<void(NavTileBytes&)> corrupt;
    NavStatus expected;
    int maxPolys = 64; // of the mesh the tile goes into
};

const NavStatus kRefused = kNavFailure | kNavInvalidParam;

std::vector<Row> TileRows()
{
    auto view = [](NavTileBytes& b) { return NavTestTileView(b.data()); };
    return {
        {"shorter than a header", [](NavTileBytes& b) { b.resize(100); }, kRefused},
        {"wrong magic", [&](NavTileBytes& b) { view(b).header->magic ^= 1; }, kNavFailure | kNavWrongMagic},
        {"wrong version", [&](NavTileBytes& b) { view(b).header->version = 12; }, kNavFailure | kNavWrongVersion},
        {"one section record short", [](NavTileBytes& b) { b.resize(b.size() - 4); }, kRefused},
        {"sections larger than the data", [&](NavTileBytes& b) { view(b).header->vertCount += 1; }, kRefused},
        // 0x20000000 more triangles of 8 bytes are 2^32 bytes: a 32-bit sum
        // would come out equal.
        {"section sizes that wrap in 32 bits", [&](NavTileBytes& b) { view(b).header->detailTriCount += 0x20000000; }, kRefused},
        {"a negative count", [&](NavTileBytes& b) {
             NavTileHeader* h = view(b).header;
             h->maxLinkCount -= 1;
             // A negative count takes bytes away from the size sum instead of adding them, so the
             // sign has to be checked for itself and not left to the total.
             h->bvNodeCount = -h->bvNodeCount; // keeps nothing consistent but the sign
         }, kRefused},
        // References of a mesh of 8 polygons a tile cannot address a ninth:
        // eight quads and a connection.
        {"more polygons than references hold", [](NavTileBytes& b) {
             // Eight polygons fit in 3 index bits. The connection would be index 8, binary 1000,
             // whose top bit falls into the tile number, so its references would name another
             // tile.
             NavTileBuildParams big = NavTestGridTile(0, 0, 8.0f, 2);
             for (int i = 0; i < 4; ++i)
                 big.polygons.push_back(NavTestQuad(float(i), 8.5f, float(i) + 1, 9.0f));
             big.offMeshConnections = FullTile().offMeshConnections;
             b = NavTestBuild(big);
         }, kRefused, 8},
        {"a polygon of two vertices", [&](NavTileBytes& b) { view(b).polys[0].vertCount = 2; }, kRefused},
        {"a polygon of seven vertices", [&](NavTileBytes& b) { view(b).polys[1].vertCount = 7; }, kRefused},
        {"a vertex index beyond the vertices", [&](NavTileBytes& b) {
             NavTestTileView v = view(b);
             // Indices run from 0, so the count itself is the first bad value. A check with >
             // instead of >= would let it pass.
             v.polys[2].verts[3] = uint16_t(v.header->vertCount);
         }, kRefused},
        {"a connection vertex beyond the vertices", [&](NavTileBytes& b) {
             NavTestTileView v = view(b);
             // A connection's polygon holds its two ends as vertices, so its indices need the same
             // check as those of the ground polygons.
             v.polys[v.header->offMeshBase].verts[1] = uint16_t(v.header->vertCount + 100);
         }, kRefused},
        {"a neighbour beyond the polygons", [&](NavTileBytes& b) { view(b).polys[0].neis[1] = 200; }, kRefused},
        {"a neighbour that is a connection", [&](NavTileBytes& b) {
             NavTestTileView v = view(b);
             // Neighbours are stored as index plus one. This value therefore names the first
             // connection, which lies within the polygon count, so a range check against all
             // polygons is not enough.
             v.polys[0].neis[1] = uint16_t(v.header->offMeshBase + 1);
         }, kRefused},
        {"border side 8", [&](NavTileBytes& b) { view(b).polys[0].neis[0] = 0x8008; }, kRefused},
        {"a border code with stray bits", [&](NavTileBytes& b) { view(b).polys[0].neis[0] = 0x8104; }, kRefused},
        {"area 32", [&](NavTileBytes& b) { view(b).polys[3].setArea(32); }, kRefused},
        {"connection area 63", [&](NavTileBytes& b) {
             NavTestTileView v = view(b);
             // The area limit holds for connections as well: 32 is refused on a ground polygon
             // above, and 63 here.
             v.polys[v.header->offMeshBase].setArea(63);
         }, kRefused},
        {"a ground polygon typed as a connection", [&](NavTileBytes& b) { view(b).polys[1].setType(1); }, kRefused},
        {"a polygon of type 2", [&](NavTileBytes& b) { view(b).polys[1].setType(2); }, kRefused},
        {"detail vertices beyond their section", [&](NavTileBytes& b) {
             NavTestTileView v = view(b);
             // One more vertex than the whole section holds is too many whatever base the polygon
             // starts from.
             v.details[0].vertCount = uint16_t(v.header->detailVertCount + 1);
         }, kRefused},
        {"detail triangles beyond their section", [&](NavTileBytes& b) {
             NavTestTileView v = view(b);
             // Quad 3 is the last ground polygon and its triangles end the section, so a single
             // extra one already runs past it.
             v.details[3].triCount = uint16_t(v.details[3].triCount + 1);
         }, kRefused},
        {"a detail base beyond its section", [&](NavTileBytes& b) { view(b).details[2].triBase = 0xfffffff0u; }, kRefused},
        {"a detail index beyond the polygon and its points", [&](NavTileBytes& b) {
             NavTestTileView v = view(b);
             // Quad 0 has 4 corners and 1 detail point, so 0 to 4 are valid and this writes 5.
             v.detailTris[0] = uint16_t(4 + v.details[0].vertCount); // quad 0: 4 vertices, 1 point
         }, kRefused},
        {"too few detail meshes", [&](NavTileBytes& b) {
             // Builds the tile without detail meshes and then clears the flag that says so: the
             // header now promises one for each ground polygon and there are none. The view is
             // taken after the assignment, since that may move the buffer.
             b = NavTestBuild(FullTile(true));
             view(b).header->meshFlags = 0;
         }, kRefused},
        {"a tree leaf naming a connection", [&](NavTileBytes& b) {
             // Leaves hold a polygon index of 0 or more, while inner nodes hold a negative escape,
             // so the first node that is not negative is a leaf. The connection's index is within
             // the polygon count, but the tree may name ground polygons only.
             NavTestTileView v = view(b);
             for (int i = 0; i < v.header->bvNodeCount; ++i)
                 if (v.bvNodes[i].i >= 0)
                 {
                     v.bvNodes[i].i = v.header->offMeshBase;
                     break;
                 }
         }, kRefused},
        {"a tree leaf beyond the polygons", [&](NavTileBytes& b) {
             NavTestTileView v = view(b);
             // The last node has nothing after it to contain, so it is a leaf, and 1000 is far
             // beyond the five polygons.
             v.bvNodes[v.header->bvNodeCount - 1].i = 1000;
         }, kRefused},
        {"a tree escape beyond the nodes", [&](NavTileBytes& b) {
             NavTestTileView v = view(b);
             // An escape is a jump forward, stored negated. From node 0 a jump of bvNodeCount
             // lands exactly on the end of the walk, and one more lands beyond it. INT_MIN in the
             // next row has no positive counterpart in an int, so it cannot simply be negated for
             // this comparison.
             v.bvNodes[0].i = -(v.header->bvNodeCount + 1);
         }, kRefused},
        {"a tree escape of the most negative int", [&](NavTileBytes& b) { view(b).bvNodes[0].i = INT_MIN; }, kRefused},
        {"connection base and count miss the polygon count", [&](NavTileBytes& b) { view(b).header->offMeshBase -= 1; }, kRefused},
        {"a connection naming a ground polygon", [&](NavTileBytes& b) { view(b).offMeshCons[0].poly = 0; }, kRefused},
        {"a connection beyond the polygons", [&](NavTileBytes& b) {
             NavTestTileView v = view(b);
             // The polygon count is one past the last index, here 5 for polygons 0 to 4.
             v.offMeshCons[0].poly = uint16_t(v.header->polyCount);
         }, kRefused},
        {"a connection on side 9", [&](NavTileBytes& b) { view(b).offMeshCons[0].side = 9; }, kRefused},
        {"a quantisation that is not finite", [&](NavTileBytes& b) {
             view(b).header->bvQuantFactor = std::numeric_limits<float>::quiet_NaN();
         }, kRefused},
        {"a vertex that is not a number", [&](NavTileBytes& b) {
             // NaN defeats range checks, since each ordered comparison with it is false, so
             // coordinates need an explicit test for being finite.
             view(b).verts[4] = std::numeric_limits<float>::quiet_NaN();
         }, kRefused},
        {"a detail vertex that is infinite", [&](NavTileBytes& b) {
             view(b).detailVerts[0] = -std::numeric_limits<float>::infinity();
         }, kRefused},
        {"a tile box that is not finite", [&](NavTileBytes& b) {
             view(b).header->bmax[2] = std::numeric_limits<float>::infinity();
         }, kRefused},
        {"a connection end that is not a number", [&](NavTileBytes& b) {
             // The two ends are stored one after the other as x, y, z, so element 4 is the height
             // of the far end.
             view(b).offMeshCons[0].pos[4] = std::numeric_limits<float>::quiet_NaN();
         }, kRefused},
        {"a connection cost below zero", [&](NavTileBytes& b) { view(b).offMeshCons[0].costOverride = -3.0f; }, kRefused},
        {"a connection cost that is not a number", [&](NavTileBytes& b) {
             // The check for a cost below zero in the row before does not catch this value,
             // because NaN < 0 is false.
             view(b).offMeshCons[0].costOverride = std::numeric_limits<float>::quiet_NaN();
         }, kRefused},
    };
}

// The mesh's observable state: tiles, and every byte of every tile's data
// (links included).
std::vector<unsigned char> Snapshot(const dtNavMesh& mesh)
{
    std::vector<unsigned char> state;
    for (int i = 0; i < mesh.getMaxTiles(); ++i)
    {
        const dtMeshTile* tile = mesh.getTile(i);
        state.push_back(tile->header != nullptr);
        // The salt is recorded for empty slots too, so a refused add that took a slot and gave it
        // back with a new salt would show up.
        state.insert(state.end(), reinterpret_cast<const unsigned char*>(&tile->salt), reinterpret_cast<const unsigned char*>(&tile->salt) + 4);
        // An empty slot has no data to read. In a filled one the links lie inside the data block,
        // so a changed link changes these bytes.
        if (tile->header != nullptr)
            state.insert(state.end(), tile->data, tile->data + tile->dataSize);
    }
    // One byte is enough, as the meshes compared here have four slots.
    state.push_back(uint8_t(mesh.getTileCount()));
    return state;
}

TEST(NavMeshTileCheck, MalformedTilesAreRefusedAndNothingChanges)
{
    // The unspoiled tile must pass first. Otherwise the rows below could be refused for a reason
    // that has nothing to do with their change.
    ASSERT_EQ(NavCheckTileData(NavTestBuild(FullTile()).data(), int64_t(NavTestBuild(FullTile()).size()), 16), kNavSuccess);
    for (const Row& row : TileRows())
    {
        SCOPED_TRACE(row.rule);
        dtNavMesh mesh;
        ASSERT_EQ(mesh.init(NavTestMeshParams(8.0f, 4, row.maxPolys), 4), kNavSuccess);
        // Lies next to the cell the spoiled tile is meant for. If the tile were linked before it
        // was fully checked, the new links would appear in this neighbour's bytes.
        const NavTileBytes neighbour = NavTestBuild(NavTestGridTile(1, 0, 8.0f, 2));
        ASSERT_EQ(NavTestAdd(mesh, neighbour), kNavSuccess);
        // Taken after the neighbour is in place and before the bad add, so the later comparison
        // covers that add alone.
        const std::vector<unsigned char> before = Snapshot(mesh);

        NavTileBytes bytes = NavTestBuild(FullTile());
        row.corrupt(bytes);
        EXPECT_EQ(NavTestAdd(mesh, bytes), row.expected);
        EXPECT_EQ(mesh.getTileCount(), 1);
        EXPECT_EQ(mesh.getTileAt(0, 0, 0), nullptr);
        EXPECT_EQ(Snapshot(mesh), before);

        // The same tile second in a tile set: the set is refused before the
        // mesh is even initialised.
        const NavMeshParams params = NavTestMeshParams(8.0f, 2, row.maxPolys);
        // Serves to encode references: how many bits each part gets depends on the parameters, so
        // the references in the set must come from a mesh with the same ones.
        dtNavMesh probe;
        ASSERT_EQ(probe.init(params, 2), kNavSuccess);
        NavTileSetEntry first, second;
        first.tileRef = probe.encodePolyId(1, 0, 0);
        first.data = neighbour;
        second.tileRef = probe.encodePolyId(1, 1, 0);
        // The bad tile goes second, behind a good one, so a loader that adds tiles as it reads
        // them would be caught with the first already in the mesh.
        second.data = bytes;
        NavTileBytes set;
        NavBuildTileSet(params, {first, second}, set);
        dtNavMesh fromSet;
        EXPECT_EQ(fromSet.initFromTileSet(set.data(), int(set.size())), row.expected);
        // The refused mesh stays uninitialised, as if the call had not been made. A mesh left set
        // up but without tiles would fail here.
        EXPECT_FALSE(fromSet.isInitialized());
        EXPECT_EQ(fromSet.getTileCount(), 0);
    }
}

TEST(NavMeshTileCheck, MalformedTileSetsAreRefusedWhole)
{
    NavMeshParams params = NavTestMeshParams(8.0f, 2, 64);
    dtNavMesh probe;
    ASSERT_EQ(probe.init(params, 2), kNavSuccess);
    NavTileSetEntry a, b;
    a.tileRef = probe.encodePolyId(1, 0, 0);
    a.data = NavTestBuild(NavTestGridTile(0, 0, 8.0f, 2));
    b.tileRef = probe.encodePolyId(1, 1, 0);
    b.data = NavTestBuild(NavTestGridTile(1, 0, 8.0f, 2));
    NavTileBytes good;
    NavBuildTileSet(params, {a, b}, good);
    {
        dtNavMesh mesh;
        // Proves that the unspoiled set loads, so each refusal below comes from its row's change.
        ASSERT_EQ(mesh.initFromTileSet(good.data(), int(good.size())), kNavSuccess);
        EXPECT_EQ(mesh.getTileCount(), 2);
        EXPECT_NE(mesh.getTileAt(1, 0, 0), nullptr);
    }
    // The second record's size field sits after the header, the first record
    // and its bytes, and the second tile reference.
    const size_t secondSize = 40 + 8 + a.data.size() + 4;
    // Copies the value in byte by byte, which works at any offset. The offsets used below are 4
    // for the version and 8 for the tile count.
    auto setInt = [](NavTileBytes& bytes, size_t at, int32_t value) { std::memcpy(bytes.data() + at, &value, 4); };
    const float zero = 0.0f;
    struct SetRow
    {
        const char* rule;
        std::function<void(NavTileBytes&)> corrupt;
        NavStatus expected;
    };
    const SetRow rows[] = {
        {"shorter than a set header", [](NavTileBytes& s) { s.resize(39); }, kRefused},
        {"wrong magic", [&](NavTileBytes& s) { s[0] ^= 1; }, kNavFailure | kNavWrongMagic},
        {"wrong version", [&](NavTileBytes& s) { setInt(s, 4, 2); }, kNavFailure | kNavWrongVersion},
        {"a negative tile count", [&](NavTileBytes& s) { setInt(s, 8, -1); }, kRefused},
        {"more tiles than bytes", [&](NavTileBytes& s) { setInt(s, 8, 1000000); }, kRefused},
        {"one more tile than records", [&](NavTileBytes& s) { setInt(s, 8, 3); }, kRefused},
        {"a tile larger than the bytes left", [&](NavTileBytes& s) { setInt(s, secondSize, int32_t(b.data.size() + 4)); }, kRefused},
        {"a negative tile size", [&](NavTileBytes& s) { setInt(s, secondSize, -104); }, kRefused},
        {"a tile shorter than its header", [&](NavTileBytes& s) {
             // The size field and the remaining bytes are both made 50, so the record is complete
             // and nothing is cut off. The refusal has to come from 50 bytes being too few for a
             // tile header.
             setInt(s, secondSize, 50);
             s.resize(secondSize + 4 + 50);
         }, kRefused},
        {"the last record cut short", [](NavTileBytes& s) { s.resize(s.size() - 1); }, kRefused},
        {"a grid of zero width", [&](NavTileBytes& s) { std::memcpy(s.data() + 24, &zero, 4); }, kRefused},
        {"a malformed second tile", [&](NavTileBytes& s) {
             // The second tile's bytes begin right after its 4-byte size field. The set's own
             // structure stays intact, so the fault is found only by checking the tile inside it.
             NavTestTileView(s.data() + secondSize + 4).polys[0].vertCount = 9;
         }, kRefused},
    };
    for (const SetRow& row : rows)
    {
        SCOPED_TRACE(row.rule);
        // Each row starts from a fresh copy, so the changes do not add up.
        NavTileBytes set = good;
        row.corrupt(set);
        dtNavMesh mesh;
        EXPECT_EQ(mesh.initFromTileSet(set.data(), int(set.size())), row.expected);
        EXPECT_FALSE(mesh.isInitialized());
        EXPECT_EQ(mesh.getTileCount(), 0);
    }
}

TEST(NavMeshTileCheck, DataMustBeAlignedForItsRecords)
{
    dtNavMesh mesh;
    ASSERT_EQ(mesh.init(NavTestMeshParams(8.0f, 4, 64), 4), kNavSuccess);
    const NavTileBytes bytes = NavTestBuild(NavTestGridTile(0, 0, 8.0f, 2));
    // Leaves room to place the tile one byte in. Its content is unchanged, which makes the address
    // the sole reason for a refusal.
    std::vector<unsigned char> shifted(bytes.size() + 4);
    std::memcpy(shifted.data() + 1, bytes.data(), bytes.size());
    // The vector's storage is aligned for ordinary types, so one byte further is an odd address.
    // The mesh reads ints and floats straight from the caller's buffer, and in C++ that needs them
    // to be aligned.
    EXPECT_EQ(mesh.addTile(shifted.data() + 1, int(bytes.size()), 0, 0, nullptr), kRefused);
    EXPECT_EQ(mesh.getTileCount(), 0);
}
} // namespace
