#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Navigation/Core/NavMesh.h"

// Writes navigation tiles in the mesh's format from convex polygons: vertices
// shared by position, neighbours across shared edges, border edges on the
// tile's box, detail meshes, the bounding-volume tree and off-mesh
// connections; and tile sets of such tiles.

using NavTileBytes = std::vector<unsigned char, StlAllocatorWithLabel<unsigned char, kMemNavigation>>;

struct NavBuildPolygon
{
    // x, y, z per vertex, 3 to 6 vertices, convex; either winding.
    std::vector<float> points;
    uint32_t flags = 1;
    uint8_t area = 0;
    // Optional detail mesh: extra points (x, y, z) and triangles whose
    // indices below the vertex count name the polygon's own vertices (in the
    // order given) and the others the extra points. Empty: a fan.
    std::vector<float> detailPoints;
    std::vector<uint16_t> detailTriangles;
};

struct NavBuildOffMeshConnection
{
    float start[3] = {0, 0, 0};
    float end[3] = {0, 0, 0};
    float radius = 0.5f;
    float costOverride = -1.0f;
    bool bidirectional = true;
    uint8_t area = 0;
    uint32_t polyFlags = 1;
    uint32_t userId = 0;
};

struct NavTileBuildParams
{
    int x = 0;
    int y = 0;
    int layer = 0;
    uint32_t userId = 0;
    float bmin[3] = {0, 0, 0};
    float bmax[3] = {0, 0, 0};
    float walkableHeight = 2.0f;
    float walkableRadius = 0.5f;
    float walkableClimb = 0.5f;
    // Quantisation of the bounding-volume tree; 0 builds no tree.
    float bvQuantFactor = 10.0f;
    // The tile gets no detail meshes; heights come from the polygons.
    bool noDetail = false;
    // Link capacity beyond what the tile's own edges and connections need
    // (connections of neighbours that land in this tile).
    int extraLinks = 16;
    std::vector<NavBuildPolygon> polygons;
    std::vector<NavBuildOffMeshConnection> offMeshConnections;
};

// False for input the format cannot hold (a polygon of fewer than 3 or more
// than 6 points, an area above 31, detail indices out of range, too many
// vertices or polygons).
bool NavBuildTile(const NavTileBuildParams& params, NavTileBytes& out);

struct NavTileSetEntry
{
    unsigned int tileRef = 0;
    NavTileBytes data;
};
void NavBuildTileSet(const NavMeshParams& params, const std::vector<NavTileSetEntry>& tiles, NavTileBytes& out);

// A floor of tilesX × tilesZ square tiles of `tileSize` from `origin`
// (x, z), each cut into cells × cells quads, as a tile set (each tile's
// reference as a mesh would give it, salt 1), with room for `maxPolys`
// polygons a tile (carving makes more than the quads). `corners` gives the
// heights of a quad's corners (x0, z0), (x0, z1), (x1, z1), (x1, z0), or
// false to leave the cell out. Each tile spans the heights from `minY` to
// `maxY`. False when the tiles cannot be built.
struct NavQuadGrid
{
    float originX = 0.0f;
    float originZ = 0.0f;
    int tilesX = 1;
    int tilesZ = 1;
    float tileSize = 1.0f;
    int cells = 1;
    float minY = -1.0f;
    float maxY = 1.0f;
    float walkableClimb = 0.5f;
    int maxPolys = 8192;
};
using NavQuadCorners = bool (*)(const void* context, float x0, float z0, float x1, float z1, float heights[4]);
bool NavBuildQuadGridTileSet(const NavQuadGrid& grid, NavQuadCorners corners, const void* context, NavTileBytes& out);

// A flat floor of tilesX × tilesZ square tiles of `tileSize` from the
// origin at height y, each tile cut into cells × cells quads, as a tile set
// (each tile's reference as a mesh would give it, salt 1). False when the
// tiles cannot be built.
bool NavBuildGridTileSet(int tilesX, int tilesZ, float tileSize, int cells, float y, NavTileBytes& out);

// A copy of tile bytes in navigation memory, for dtNavMesh::addTile with
// kNavTileFreeData; null when out of memory.
unsigned char* NavCopyTileData(const NavTileBytes& bytes);
