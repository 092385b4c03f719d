/*
 * Turns convex polygons and off-mesh connections into the byte image of a navigation tile, and
 * packs such tiles into a tile set. NavBuildTile does the main work in memory first: it welds
 * corners into shared vertices, finds neighbours by comparing vertex indices, sizes the link pool,
 * then builds detail meshes and a bounding-volume tree. Only after the last check does it append
 * the sections to the output, so a refused tile leaves that output empty. NavBuildTileSet puts a
 * set header and one record per tile around finished tiles. The grid builders sample heights cell
 * by cell and feed the resulting quads through both.
 */
#include "Runtime/Navigation/TileBuilder/NavTileBuilder.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Navigation/Core/NavGeometry.h"
#include "Runtime/Navigation/Core/NavMemory.h"

namespace
{
// Tolerance per axis, not a true distance. Weld uses it to merge corners and Near to decide
// whether an edge lies on the tile box, so changing it shifts both neighbour matching and border
// detection.
constexpr float kWeldDistance = 1e-4f;

// A polygon on its way to becoming a NavPoly. An entry of neis is 0 for a wall, the neighbour's
// index plus one for an inner edge, or kNavExternalLink combined with a side number for an edge on
// the tile box. Entry j describes the edge from vertex j to the next one, wrapping at nv.
struct BuildPoly
{
    int nv = 0;
    uint16_t verts[kNavMaxVertsPerPoly] = {};
    uint16_t neis[kNavMaxVertsPerPoly] = {};
    int order[kNavMaxVertsPerPoly] = {}; // input point index of each vertex
};

// Returns the index of the first stored vertex within tolerance of p on all three axes, or appends
// p. A merged corner takes the position stored first. The search is linear, so the cost of a tile
// grows with corners times distinct vertices. Height counts too: corners at the same x and z but
// different y stay apart, and their polygons do not become neighbours.
int Weld(std::vector<float>& verts, const float* p)
{
    const int n = int(verts.size() / 3);
    for (int i = 0; i < n; ++i)
        if (std::fabs(verts[i * 3] - p[0]) <= kWeldDistance && std::fabs(verts[i * 3 + 1] - p[1]) <= kWeldDistance &&
            std::fabs(verts[i * 3 + 2] - p[2]) <= kWeldDistance)
            return i;
    verts.insert(verts.end(), p, p + 3);
    return n;
}

bool Near(float a, float b) { return std::fabs(a - b) <= kWeldDistance; }

// The border side of an edge lying on the tile box, or -1.
int BorderSide(const float* va, const float* vb, const float* bmin, const float* bmax)
{
    // Both ends must lie on the same side; touching the box with one vertex is not enough. Only x
    // and z are compared, so an edge at any height counts.
    if (Near(va[0], bmax[0]) && Near(vb[0], bmax[0]))
        return 0;
    if (Near(va[2], bmax[2]) && Near(vb[2], bmax[2]))
        return 2;
    if (Near(va[0], bmin[0]) && Near(vb[0], bmin[0]))
        return 4;
    if (Near(va[2], bmin[2]) && Near(vb[2], bmin[2]))
        return 6;
    return -1;
}

// One ground polygon as input to the tree: its quantised box relative to the tile's lower corner,
// and its index, which ends up in the leaf.
struct BVItem
{
    uint16_t bmin[3];
    uint16_t bmax[3];
    int poly;
};

// Rounds down for lower bounds and up for upper ones, so quantising cannot shrink a box within the
// 16-bit range: 12.3 becomes 12 or 13. The negated comparison sends NaN to 0 along with negative
// values, before the cast could meet them.
uint16_t Quantise(float v, bool up)
{
    const float q = up ? std::ceil(v) : std::floor(v);
    if (!(q > 0.0f))
        return 0;
    return q >= 65535.0f ? 65535 : uint16_t(q);
}

// Writes the subtree for items [begin, end) in depth-first order, parent before children. The
// range must not be empty, since items[begin] is read at once. A leaf stores its polygon index,
// which is 0 or more; an inner node stores a negative node count, so the sign tells them apart.
// Three items give five nodes: the root holds -5, then comes a leaf, then an inner node holding -3
// with its two leaves.
void Subdivide(std::vector<BVItem>& items, int begin, int end, std::vector<NavBVNode>& nodes)
{
    const int index = int(nodes.size());
    // Reserves the parent's place before the children are added. The node itself is filled in as a
    // local and stored by index, because the recursive calls may reallocate the vector and would
    // invalidate a reference into it.
    nodes.push_back({});
    NavBVNode node;
    for (int k = 0; k < 3; ++k)
    {
        node.bmin[k] = items[begin].bmin[k];
        node.bmax[k] = items[begin].bmax[k];
    }
    for (int i = begin + 1; i < end; ++i)
        for (int k = 0; k < 3; ++k)
        {
            node.bmin[k] = std::min(node.bmin[k], items[i].bmin[k]);
            node.bmax[k] = std::max(node.bmax[k], items[i].bmax[k]);
        }
    if (end - begin == 1)
    {
        node.i = items[begin].poly;
        nodes[index] = node;
        return;
    }
    int axis = 0;
    int extent = node.bmax[0] - node.bmin[0];
    for (int k = 1; k < 3; ++k)
        if (node.bmax[k] - node.bmin[k] > extent)
        {
            extent = node.bmax[k] - node.bmin[k];
            axis = k;
        }
    // Orders by the lower bound along the longest axis. The tie-break on polygon index makes the
    // order fully determined, so equal input gives equal bytes.
    std::sort(items.begin() + begin, items.begin() + end, [axis](const BVItem& a, const BVItem& b) {
        return a.bmin[axis] != b.bmin[axis] ? a.bmin[axis] < b.bmin[axis] : a.poly < b.poly;
    });
    // Halving by count leaves at least one item on each side whenever there are two or more, so
    // the recursion ends.
    const int split = begin + (end - begin) / 2;
    Subdivide(items, begin, split, nodes);
    Subdivide(items, split, end, nodes);
    // Minus the number of nodes of this subtree: where the walk goes on when
    // the box misses.
    node.i = -(int(nodes.size()) - index);
    nodes[index] = node;
}

// Copies the object's raw bytes, so T must be trivially copyable and the stream has this
// platform's byte order and struct layout. memcpy is used because the write position need not be
// aligned for T.
template<class T>
void Append(NavTileBytes& out, const T& value)
{
    const size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &value, sizeof(T));
}
} // namespace

bool NavBuildTile(const NavTileBuildParams& params, NavTileBytes& out)
{
    out.clear();
    std::vector<float> verts;
    std::vector<BuildPoly> polys;
    for (const NavBuildPolygon& input : params.polygons)
    {
        const int nv = int(input.points.size() / 3);
        // The division drops leftover floats, hence the remainder test: 10 floats would otherwise
        // pass as three vertices.
        if (nv < 3 || nv > kNavMaxVertsPerPoly || input.points.size() % 3 != 0 || input.area >= kNavMaxAreas)
            return false;
        // The mesh's winding: the inside on the non-negative side of each edge.
        float area = 0.0f;
        // Sums the signed areas of a fan from vertex 0; only the sign of the total is used.
        for (int i = 1; i + 1 < nv; ++i)
            area += NavTriArea2D(&input.points[0], &input.points[i * 3], &input.points[(i + 1) * 3]);
        BuildPoly poly;
        poly.nv = nv;
        for (int i = 0; i < nv; ++i)
        {
            // Reversal keeps vertex 0 in place and walks backwards: a triangle is read as 0, 2, 1.
            // The neighbour search depends on this common winding, because two polygons then run
            // along a shared edge in opposite directions.
            const int from = area >= 0.0f ? i : (nv - i) % nv;
            poly.order[i] = from;
            // The cast can wrap when there are too many vertices. A wrapped index is still below
            // the vertex count, so the lookups before the count check stay in range, and that
            // check then refuses the tile.
            poly.verts[i] = uint16_t(Weld(verts, &input.points[from * 3]));
        }
        polys.push_back(poly);
    }
    const int groundCount = int(polys.size());

    // Neighbours across shared edges, then border edges on the tile box.
    for (int p = 0; p < groundCount; ++p)
        for (int j = 0; j < polys[p].nv; ++j)
        {
            const uint16_t a = polys[p].verts[j];
            const uint16_t b = polys[p].verts[(j + 1) % polys[p].nv];
            // Looks for a polygon that holds the same edge as b to a. Both end vertices must be
            // shared, so edges that overlap only in part do not match. The first match wins and
            // ends the loop.
            for (int q = 0; q < groundCount && polys[p].neis[j] == 0; ++q)
            {
                if (q == p)
                    continue;
                for (int k = 0; k < polys[q].nv; ++k)
                    if (polys[q].verts[k] == b && polys[q].verts[(k + 1) % polys[q].nv] == a)
                    {
                        polys[p].neis[j] = uint16_t(q + 1);
                        break;
                    }
            }
            // An inner neighbour takes precedence; the box is tested only for edges without one.
            // What is on neither stays 0.
            if (polys[p].neis[j] == 0)
            {
                const int side = BorderSide(&verts[a * 3], &verts[b * 3], params.bmin, params.bmax);
                if (side >= 0)
                    polys[p].neis[j] = uint16_t(kNavExternalLink | side);
            }
        }

    // Connections are polygons of two vertices of their own: the mesh moves
    // them onto the polygons they land on.
    std::vector<int> conVerts;
    for (const NavBuildOffMeshConnection& con : params.offMeshConnections)
    {
        if (con.area >= kNavMaxAreas)
            return false;
        // Remembers the index of the start vertex; the end follows directly after it. These two
        // are not welded, because moving a vertex shared with a ground polygon would move that
        // polygon's corner as well.
        conVerts.push_back(int(verts.size() / 3));
        verts.insert(verts.end(), con.start, con.start + 3);
        verts.insert(verts.end(), con.end, con.end + 3);
    }
    // Vertex indices must fit 16 bits, and a polygon index plus one must stay clear of the
    // kNavExternalLink bit in neis.
    if (verts.size() / 3 > 65535 || groundCount + params.offMeshConnections.size() > 0x7ffe)
        return false;

    // One link for an inner edge, four for a border edge and four for a connection, on top of the
    // extra ones; a negative extra counts as 0. Four inner edge entries, four border edges, one
    // connection and 16 extra give 4 + 16 + 4 + 16 = 40.
    int linkCount = params.extraLinks < 0 ? 0 : params.extraLinks;
    for (const BuildPoly& poly : polys)
        for (int j = 0; j < poly.nv; ++j)
            if (poly.neis[j] & kNavExternalLink)
                linkCount += 4;
            else if (poly.neis[j] != 0)
                linkCount += 1;
    linkCount += int(params.offMeshConnections.size()) * 4;

    // Detail meshes.
    std::vector<NavPolyDetail> details;
    std::vector<float> detailVerts;
    std::vector<uint16_t> detailTris;
    if (!params.noDetail)
        for (int p = 0; p < groundCount; ++p)
        {
            const NavBuildPolygon& input = params.polygons[p];
            const BuildPoly& poly = polys[p];
            NavPolyDetail detail;
            // The bases are where this polygon's share of the common arrays begins. Triangles take
            // four entries each, three indices and one written as 0, hence the division by 4.
            detail.vertBase = uint32_t(detailVerts.size() / 3);
            detail.triBase = uint32_t(detailTris.size() / 4);
            detail.vertCount = uint16_t(input.detailPoints.size() / 3);
            detailVerts.insert(detailVerts.end(), input.detailPoints.begin(), input.detailPoints.end());
            if (input.detailTriangles.empty())
            {
                for (int i = 1; i + 1 < poly.nv; ++i)
                    detailTris.insert(detailTris.end(), {0, uint16_t(i), uint16_t(i + 1), 0});
                detail.triCount = uint16_t(poly.nv - 2);
            }
            else
            {
                if (input.detailTriangles.size() % 3 != 0)
                    return false;
                // Input indices name the points as given; the polygon may
                // have been turned round.
                int toLocal[kNavMaxVertsPerPoly];
                // Inverts order. In a reversed quad, order is 0, 3, 2, 1, so input vertex 1
                // becomes local vertex 3.
                for (int i = 0; i < poly.nv; ++i)
                    toLocal[poly.order[i]] = i;
                for (size_t t = 0; t < input.detailTriangles.size(); t += 3)
                {
                    for (int k = 0; k < 3; ++k)
                    {
                        const uint16_t index = input.detailTriangles[t + k];
                        if (index >= poly.nv + detail.vertCount)
                            return false;
                        // Indices from nv upwards name extra points, which are stored in the order
                        // given, so they need no mapping.
                        detailTris.push_back(index < poly.nv ? uint16_t(toLocal[index]) : index);
                    }
                    detailTris.push_back(0);
                }
                detail.triCount = uint16_t(input.detailTriangles.size() / 3);
            }
            details.push_back(detail);
        }

    // The bounding-volume tree over the ground polygons.
    std::vector<NavBVNode> nodes;
    // Without ground polygons there is no root to build, and Subdivide must not be called.
    // Connection polygons are not put into the tree.
    if (params.bvQuantFactor > 0.0f && groundCount > 0)
    {
        std::vector<BVItem> items;
        for (int p = 0; p < groundCount; ++p)
        {
            float lo[3], hi[3];
            NavCopy(lo, &verts[polys[p].verts[0] * 3]);
            NavCopy(hi, lo);
            for (int j = 1; j < polys[p].nv; ++j)
                for (int k = 0; k < 3; ++k)
                {
                    lo[k] = std::min(lo[k], verts[polys[p].verts[j] * 3 + k]);
                    hi[k] = std::max(hi[k], verts[polys[p].verts[j] * 3 + k]);
                }
            BVItem item;
            for (int k = 0; k < 3; ++k)
            {
                item.bmin[k] = Quantise((lo[k] - params.bmin[k]) * params.bvQuantFactor, false);
                item.bmax[k] = Quantise((hi[k] - params.bmin[k]) * params.bvQuantFactor, true);
            }
            item.poly = p;
            items.push_back(item);
        }
        Subdivide(items, 0, int(items.size()), nodes);
    }

    NavTileHeader header = {};
    header.magic = kNavTileMagic;
    header.version = kNavTileVersion;
    header.x = params.x;
    header.y = params.y;
    header.layer = params.layer;
    header.userId = params.userId;
    // The counts come from the containers written below. Ground polygons precede connection
    // polygons, so offMeshBase is both the number of the former and the index of the first of the
    // latter.
    header.polyCount = groundCount + int(params.offMeshConnections.size());
    header.vertCount = int(verts.size() / 3);
    header.maxLinkCount = linkCount;
    header.detailMeshCount = int(details.size());
    header.detailVertCount = int(detailVerts.size() / 3);
    header.detailTriCount = int(detailTris.size() / 4);
    header.bvNodeCount = int(nodes.size());
    header.offMeshConCount = int(params.offMeshConnections.size());
    header.offMeshBase = groundCount;
    header.meshFlags = params.noDetail ? kNavTileNoDetail : 0;
    header.walkableHeight = params.walkableHeight;
    header.walkableRadius = params.walkableRadius;
    header.walkableClimb = params.walkableClimb;
    NavCopy(header.bmin, params.bmin);
    NavCopy(header.bmax, params.bmax);
    header.bvQuantFactor = params.bvQuantFactor;

    // From here on nothing fails. The order of the sections is the format: header, vertices,
    // polygons, links, detail meshes, detail vertices, detail triangles, tree nodes, connections.
    Append(out, header);
    for (float v : verts)
        Append(out, v);
    for (int p = 0; p < groundCount; ++p)
    {
        const NavBuildPolygon& input = params.polygons[p];
        NavPoly poly = {};
        poly.firstLink = kNavNullLink;
        std::memcpy(poly.verts, polys[p].verts, sizeof(poly.verts));
        std::memcpy(poly.neis, polys[p].neis, sizeof(poly.neis));
        poly.flags = input.flags;
        poly.vertCount = uint8_t(polys[p].nv);
        poly.setArea(input.area);
        poly.setType(kNavPolyTypeGround);
        Append(out, poly);
    }
    for (size_t c = 0; c < params.offMeshConnections.size(); ++c)
    {
        const NavBuildOffMeshConnection& con = params.offMeshConnections[c];
        NavPoly poly = {};
        poly.firstLink = kNavNullLink;
        poly.verts[0] = uint16_t(conVerts[c]);
        poly.verts[1] = uint16_t(conVerts[c] + 1);
        poly.flags = con.polyFlags;
        poly.vertCount = 2;
        poly.setArea(con.area);
        poly.setType(kNavPolyTypeOffMeshConnection);
        Append(out, poly);
    }
    // Reserves the link pool as unlinked records, exactly as many as maxLinkCount announces.
    for (int i = 0; i < linkCount; ++i)
    {
        NavLink link = {};
        link.ref = 0;
        link.next = kNavNullLink;
        Append(out, link);
    }
    for (const NavPolyDetail& detail : details)
        Append(out, detail);
    for (float v : detailVerts)
        Append(out, v);
    for (uint16_t index : detailTris)
        Append(out, index);
    for (const NavBVNode& node : nodes)
        Append(out, node);
    for (size_t c = 0; c < params.offMeshConnections.size(); ++c)
    {
        const NavBuildOffMeshConnection& input = params.offMeshConnections[c];
        NavOffMeshConnection con = {};
        NavCopy(&con.pos[0], input.start);
        NavCopy(&con.pos[3], input.end);
        con.radius = input.radius;
        con.costOverride = input.costOverride;
        // Matches the order in which the connection polygons were written: connection c is polygon
        // groundCount + c.
        con.poly = uint16_t(groundCount + int(c));
        con.flags = input.bidirectional ? kNavOffMeshBidirectional : 0;
        con.side = classifyOffMeshPoint(input.end, params.bmin, params.bmax);
        con.userId = input.userId;
        Append(out, con);
    }
    return true;
}

// Each record is a reference, a byte count and the tile's bytes, with no padding between records.
// An entry without data is still written, with size 0, so the records after it keep their index.
void NavBuildTileSet(const NavMeshParams& params, const std::vector<NavTileSetEntry>& tiles, NavTileBytes& out)
{
    out.clear();
    Append(out, kNavTileSetMagic);
    Append(out, kNavTileSetVersion);
    Append(out, int32_t(tiles.size()));
    for (int k = 0; k < 3; ++k)
        Append(out, params.origin[k]);
    Append(out, params.tileWidth);
    Append(out, params.tileHeight);
    Append(out, int32_t(params.maxTiles));
    Append(out, int32_t(params.maxPolys));
    for (const NavTileSetEntry& tile : tiles)
    {
        Append(out, uint32_t(tile.tileRef));
        Append(out, int32_t(tile.data.size()));
        out.insert(out.end(), tile.data.begin(), tile.data.end());
    }
}

unsigned char* NavCopyTileData(const NavTileBytes& bytes)
{
    // The memory comes from NavAlloc and belongs to the caller until it is handed on. Empty input
    // skips the copy, since data() of an empty vector may be null.
    unsigned char* copy = static_cast<unsigned char*>(NavAlloc(bytes.size()));
    if (copy != nullptr && !bytes.empty())
        std::memcpy(copy, bytes.data(), bytes.size());
    return copy;
}

// Works row by row along z, then x, so tile (tx, tz) becomes record tz * tilesX + tx. A tile whose
// cells are all left out is still written, without polygons, which keeps that numbering. The
// negated size test also refuses NaN.
bool NavBuildQuadGridTileSet(const NavQuadGrid& grid, NavQuadCorners corners, const void* context, NavTileBytes& out)
{
    out.clear();
    if (grid.tilesX < 1 || grid.tilesZ < 1 || grid.cells < 1 || !(grid.tileSize > 0.0f) || corners == nullptr)
        return false;
    const NavMeshParams params{{grid.originX, 0, grid.originZ}, grid.tileSize, grid.tileSize, grid.tilesX * grid.tilesZ,
        std::max(grid.cells * grid.cells, grid.maxPolys)};
    // This mesh holds no tiles. It is initialised with the same parameters as the set, so that
    // encodePolyId packs references the way a mesh with those parameters does.
    dtNavMesh probe;
    if (NavStatusFailed(probe.init(params, 4)))
        return false;
    const float cell = grid.tileSize / float(grid.cells);
    std::vector<NavTileSetEntry> entries;
    for (int tz = 0; tz < grid.tilesZ; ++tz)
        for (int tx = 0; tx < grid.tilesX; ++tx)
        {
            NavTileBuildParams tile;
            tile.x = tx;
            tile.y = tz;
            tile.walkableClimb = grid.walkableClimb;
            tile.bmin[0] = grid.originX + float(tx) * grid.tileSize;
            tile.bmin[1] = grid.minY;
            tile.bmin[2] = grid.originZ + float(tz) * grid.tileSize;
            tile.bmax[0] = tile.bmin[0] + grid.tileSize;
            tile.bmax[1] = grid.maxY;
            tile.bmax[2] = tile.bmin[2] + grid.tileSize;
            for (int j = 0; j < grid.cells; ++j)
                for (int i = 0; i < grid.cells; ++i)
                {
                    // Neighbouring cells compute their common corner separately and may differ in
                    // the last bits, as may the last cell and the tile box; kWeldDistance absorbs
                    // such differences. The heights must agree as well, or the cells are not
                    // joined.
                    const float x0 = tile.bmin[0] + cell * float(i), z0 = tile.bmin[2] + cell * float(j);
                    const float x1 = x0 + cell, z1 = z0 + cell;
                    float h[4];
                    if (!corners(context, x0, z0, x1, z1, h))
                        continue;
                    NavBuildPolygon quad;
                    quad.points = {x0, h[0], z0, x0, h[1], z1, x1, h[2], z1, x1, h[3], z0};
                    tile.polygons.push_back(quad);
                }
            NavTileSetEntry entry;
            entry.tileRef = probe.encodePolyId(1, unsigned(entries.size()), 0);
            if (!NavBuildTile(tile, entry.data))
                return false;
            entries.push_back(std::move(entry));
        }
    NavBuildTileSet(params, entries, out);
    return true;
}

bool NavBuildGridTileSet(int tilesX, int tilesZ, float tileSize, int cells, float y, NavTileBytes& out)
{
    NavQuadGrid grid;
    grid.tilesX = tilesX;
    grid.tilesZ = tilesZ;
    grid.tileSize = tileSize;
    grid.cells = cells;
    grid.minY = y - 1.0f;
    grid.maxY = y + 1.0f;
    // Room for the polygons carving may make of a tile.
    grid.maxPolys = 8192;
    // The lambda captures nothing, so it converts to the plain function pointer; the height
    // travels through the context instead. Pointing at the parameter y is fine because the
    // callback runs only during this call.
    return NavBuildQuadGridTileSet(
        grid,
        [](const void* context, float, float, float, float, float h[4]) {
            const float level = *static_cast<const float*>(context);
            h[0] = h[1] = h[2] = h[3] = level;
            return true;
        },
        &y, out);
}
