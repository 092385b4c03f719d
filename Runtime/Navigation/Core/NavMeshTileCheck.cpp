// Tiles arrive from asset files and from carving: every count, index and
// range the mesh follows is checked here before the tile is added, so that
// nothing is read or written outside the tile's bytes.
#include <climits>
#include <cmath>
#include <cstring>
#include "Runtime/Navigation/Core/NavMesh.h"

namespace
{
constexpr NavStatus kRefused = kNavFailure | kNavInvalidParam;

bool Finite3(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

bool CheckHeader(const NavTileHeader& h, int64_t dataSize, unsigned int polyBits)
{
    if (h.polyCount < 0 || h.vertCount < 0 || h.maxLinkCount < 0 || h.detailMeshCount < 0 || h.detailVertCount < 0 ||
        h.detailTriCount < 0 || h.bvNodeCount < 0 || h.offMeshConCount < 0 || h.offMeshBase < 0)
        return false;
    // Vertex indices are 16-bit, and so are the polygon numbers of
    // connections and neighbour codes; references hold polyBits of them.
    if (h.vertCount > 65536 || h.polyCount > 0xffff)
        return false;
    if (polyBits < 32 && uint64_t(h.polyCount) > (uint64_t(1) << polyBits))
        return false;
    const int64_t size = int64_t(sizeof(NavTileHeader)) + int64_t(h.vertCount) * 12 + int64_t(h.polyCount) * int64_t(sizeof(NavPoly)) +
        int64_t(h.maxLinkCount) * int64_t(sizeof(NavLink)) + int64_t(h.detailMeshCount) * int64_t(sizeof(NavPolyDetail)) +
        int64_t(h.detailVertCount) * 12 + int64_t(h.detailTriCount) * int64_t(kNavDetailTriSize) +
        int64_t(h.bvNodeCount) * int64_t(sizeof(NavBVNode)) + int64_t(h.offMeshConCount) * int64_t(sizeof(NavOffMeshConnection));
    if (size != dataSize)
        return false;
    if (int64_t(h.offMeshBase) + int64_t(h.offMeshConCount) != int64_t(h.polyCount))
        return false;
    // The box and the quantisation feed every spatial query.
    if (!Finite3(h.bmin) || !Finite3(h.bmax) || !std::isfinite(h.bvQuantFactor) || h.bvQuantFactor < 0.0f)
        return false;
    if (!std::isfinite(h.walkableHeight) || !std::isfinite(h.walkableRadius) || !std::isfinite(h.walkableClimb))
        return false;
    return true;
}

// Positions feed every query's arithmetic; one that is not a number makes
// comparisons fail in ways no walk along the mesh recovers from.
bool CheckFinite(const float* values, int64_t count)
{
    for (int64_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

bool CheckPolys(const NavTileHeader& h, const NavPoly* polys)
{
    for (int i = 0; i < h.polyCount; ++i)
    {
        const NavPoly& poly = polys[i];
        const bool ground = i < h.offMeshBase;
        if (poly.getType() != (ground ? kNavPolyTypeGround : kNavPolyTypeOffMeshConnection))
            return false;
        if (poly.getArea() >= kNavMaxAreas)
            return false;
        // A connection is a polygon of its two end points.
        if (ground ? (poly.vertCount < 3 || poly.vertCount > kNavMaxVertsPerPoly) : poly.vertCount != 2)
            return false;
        for (int j = 0; j < poly.vertCount; ++j)
        {
            if (poly.verts[j] >= h.vertCount)
                return false;
            if (!ground)
                continue;
            const uint16_t nei = poly.neis[j];
            if (nei & kNavExternalLink)
            {
                if ((nei & ~kNavExternalLink) > 7)
                    return false;
            }
            else if (nei != 0 && nei > h.offMeshBase)
            {
                // An inner neighbour is another ground polygon of this tile.
                return false;
            }
        }
    }
    return true;
}

bool CheckDetail(const NavTileHeader& h, const NavPoly* polys, const NavPolyDetail* details, const uint16_t* tris)
{
    if ((h.meshFlags & kNavTileNoDetail) == 0 && h.detailMeshCount < h.offMeshBase)
        return false;
    for (int i = 0; i < h.detailMeshCount; ++i)
    {
        const NavPolyDetail& detail = details[i];
        if (uint64_t(detail.vertBase) + detail.vertCount > uint64_t(h.detailVertCount))
            return false;
        if (uint64_t(detail.triBase) + detail.triCount > uint64_t(h.detailTriCount))
            return false;
        if (i >= h.offMeshBase)
            continue;
        const int limit = polys[i].vertCount + detail.vertCount;
        for (int t = 0; t < detail.triCount; ++t)
        {
            const uint16_t* tri = &tris[(size_t(detail.triBase) + t) * 4];
            if (tri[0] >= limit || tri[1] >= limit || tri[2] >= limit)
                return false;
        }
    }
    return true;
}

bool CheckBVTree(const NavTileHeader& h, const NavBVNode* nodes)
{
    for (int n = 0; n < h.bvNodeCount; ++n)
    {
        const int32_t i = nodes[n].i;
        if (i >= 0)
        {
            // Leaves name ground polygons; connections have no area to query.
            if (i >= h.offMeshBase)
                return false;
        }
        else if (i == INT_MIN || int64_t(n) - int64_t(i) > int64_t(h.bvNodeCount))
        {
            return false;
        }
    }
    return true;
}

bool CheckOffMeshConnections(const NavTileHeader& h, const NavOffMeshConnection* cons)
{
    for (int i = 0; i < h.offMeshConCount; ++i)
    {
        const NavOffMeshConnection& con = cons[i];
        if (con.poly < h.offMeshBase || con.poly >= h.polyCount)
            return false;
        if (con.side > 7 && con.side != kNavInsideTile)
            return false;
        // The end points are positions like any vertex. The cost is -1 for
        // none, otherwise a cost that keeps the search's sums growing: a
        // negative one would let the search re-parent nodes round a loop.
        if (!Finite3(con.pos) || !Finite3(con.pos + 3))
            return false;
        if (con.costOverride != -1.0f && !(con.costOverride >= 0.0f))
            return false;
    }
    return true;
}
} // namespace

NavStatus NavCheckTileData(const unsigned char* data, int64_t dataSize, unsigned int polyBits)
{
    if (data == nullptr || dataSize < int64_t(sizeof(NavTileHeader)) || (reinterpret_cast<uintptr_t>(data) & 3) != 0)
        return kRefused;
    const NavTileHeader& h = *reinterpret_cast<const NavTileHeader*>(data);
    if (h.magic != kNavTileMagic)
        return kNavFailure | kNavWrongMagic;
    if (h.version != kNavTileVersion)
        return kNavFailure | kNavWrongVersion;
    if (!CheckHeader(h, dataSize, polyBits))
        return kRefused;

    const unsigned char* at = data + sizeof(NavTileHeader);
    const float* verts = reinterpret_cast<const float*>(at);
    at += size_t(h.vertCount) * 12;
    const NavPoly* polys = reinterpret_cast<const NavPoly*>(at);
    at += size_t(h.polyCount) * sizeof(NavPoly);
    at += size_t(h.maxLinkCount) * sizeof(NavLink);
    const NavPolyDetail* details = reinterpret_cast<const NavPolyDetail*>(at);
    at += size_t(h.detailMeshCount) * sizeof(NavPolyDetail);
    const float* detailVerts = reinterpret_cast<const float*>(at);
    at += size_t(h.detailVertCount) * 12;
    const uint16_t* tris = reinterpret_cast<const uint16_t*>(at);
    at += size_t(h.detailTriCount) * kNavDetailTriSize;
    const NavBVNode* nodes = reinterpret_cast<const NavBVNode*>(at);
    at += size_t(h.bvNodeCount) * sizeof(NavBVNode);
    const NavOffMeshConnection* cons = reinterpret_cast<const NavOffMeshConnection*>(at);

    if (!CheckFinite(verts, int64_t(h.vertCount) * 3) || !CheckFinite(detailVerts, int64_t(h.detailVertCount) * 3))
        return kRefused;
    if (!CheckPolys(h, polys) || !CheckDetail(h, polys, details, tris) || !CheckBVTree(h, nodes) || !CheckOffMeshConnections(h, cons))
        return kRefused;
    return kNavSuccess;
}
