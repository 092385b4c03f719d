#pragma once
// Tiles for the mesh's tests, built with the tile builder.
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Navigation/Core/NavMemory.h"
#include "Runtime/Navigation/Core/NavMesh.h"
#include "Runtime/Navigation/TileBuilder/NavTileBuilder.h"

// A quad in the ground plane at height y.
inline NavBuildPolygon NavTestQuad(float x0, float z0, float x1, float z1, float y = 0.0f)
{
    NavBuildPolygon poly;
    poly.points = {x0, y, z0, x0, y, z1, x1, y, z1, x1, y, z0};
    return poly;
}

// Tile (tx, ty) of a grid of square tiles of `size` from the origin, with
// n x n quads.
inline NavTileBuildParams NavTestGridTile(int tx, int ty, float size, int n, float y = 0.0f)
{
    NavTileBuildParams params;
    params.x = tx;
    params.y = ty;
    params.bmin[0] = float(tx) * size;
    params.bmin[1] = y - 1.0f;
    params.bmin[2] = float(ty) * size;
    params.bmax[0] = float(tx + 1) * size;
    params.bmax[1] = y + 1.0f;
    params.bmax[2] = float(ty + 1) * size;
    const float cell = size / float(n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            params.polygons.push_back(NavTestQuad(params.bmin[0] + cell * float(i), params.bmin[2] + cell * float(j),
                params.bmin[0] + cell * float(i + 1), params.bmin[2] + cell * float(j + 1), y));
    return params;
}

inline NavTileBytes NavTestBuild(const NavTileBuildParams& params)
{
    NavTileBytes bytes;
    EXPECT_TRUE(NavBuildTile(params, bytes));
    return bytes;
}

inline NavMeshParams NavTestMeshParams(float size, int maxTiles, int maxPolys)
{
    NavMeshParams params = {};
    params.tileWidth = size;
    params.tileHeight = size;
    params.maxTiles = maxTiles;
    params.maxPolys = maxPolys;
    return params;
}

// Adds built bytes as a tile the mesh owns; the status, the reference in *ref.
inline NavStatus NavTestAdd(dtNavMesh& mesh, const NavTileBytes& bytes, unsigned int* ref = nullptr, unsigned int lastRef = 0)
{
    unsigned char* data = NavCopyTileData(bytes);
    const NavStatus status = mesh.addTile(data, int(bytes.size()), kNavTileFreeData, lastRef, ref);
    if (NavStatusFailed(status))
        NavFree(data);
    return status;
}

// The sections of a tile's bytes, for tests that read or corrupt them.
struct NavTestTileView
{
    explicit NavTestTileView(unsigned char* data)
    {
        header = reinterpret_cast<NavTileHeader*>(data);
        unsigned char* at = data + sizeof(NavTileHeader);
        verts = reinterpret_cast<float*>(at);
        at += size_t(header->vertCount) * 12;
        polys = reinterpret_cast<NavPoly*>(at);
        at += size_t(header->polyCount) * sizeof(NavPoly);
        links = reinterpret_cast<NavLink*>(at);
        at += size_t(header->maxLinkCount) * sizeof(NavLink);
        details = reinterpret_cast<NavPolyDetail*>(at);
        at += size_t(header->detailMeshCount) * sizeof(NavPolyDetail);
        detailVerts = reinterpret_cast<float*>(at);
        at += size_t(header->detailVertCount) * 12;
        detailTris = reinterpret_cast<uint16_t*>(at);
        at += size_t(header->detailTriCount) * 8;
        bvNodes = reinterpret_cast<NavBVNode*>(at);
        at += size_t(header->bvNodeCount) * sizeof(NavBVNode);
        offMeshCons = reinterpret_cast<NavOffMeshConnection*>(at);
    }
    NavTileHeader* header;
    float* verts;
    NavPoly* polys;
    NavLink* links;
    NavPolyDetail* details;
    float* detailVerts;
    uint16_t* detailTris;
    NavBVNode* bvNodes;
    NavOffMeshConnection* offMeshCons;
};

// The links of a polygon as (ref, edge, side, bmin, bmax) in list order.
struct NavTestLink
{
    unsigned int ref;
    int edge, side, bmin, bmax;
};
inline std::vector<NavTestLink> NavTestLinksOf(const dtMeshTile* tile, int poly)
{
    std::vector<NavTestLink> links;
    for (unsigned int i = tile->polys[poly].firstLink; i != kNavNullLink && links.size() < 1000; i = tile->links[i].next)
        links.push_back({tile->links[i].ref, tile->links[i].edge, tile->links[i].side, tile->links[i].bmin, tile->links[i].bmax});
    return links;
}

// Collects what a box query reports.
class NavTestCollect : public dtQueryCallback
{
public:
    void report(const dtMeshTile*, const unsigned int* refs, const NavPoly* const*, int count) override
    {
        EXPECT_LE(count, 32);
        refs_.insert(refs_.end(), refs, refs + count);
        ++batches;
    }
    std::vector<unsigned int> refs_;
    int batches = 0;
};
