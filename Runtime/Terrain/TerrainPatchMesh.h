#pragma once
#include <cstdint>
#include <vector>

// The index strips of terrain patches. A patch is a 17 × 17 vertex grid,
// vertex (i, j) at index i × 17 + j, i along x and j along z. The edge mask
// has one bit per side: bit 0 the −x side (i = 0), bit 1 the +x side
// (i = 16), bit 2 the +z side (j = 16), bit 3 the −z side (j = 0). A set bit
// draws that side at full resolution; a clear bit stitches it to a neighbour
// one level coarser, leaving the odd vertices of its outer row unused.
enum
{
    kPatchEdgeMinusX = 1 << 0,
    kPatchEdgePlusX = 1 << 1,
    kPatchEdgePlusZ = 1 << 2,
    kPatchEdgeMinusZ = 1 << 3,
    kPatchEdgeAll = 15,
    kPatchVertexSide = 17,
    kPatchVertexCount = kPatchVertexSide * kPatchVertexSide,
};

// The triangles of one mask as a list of vertex indices, all with the
// winding of (i, j) → (i, j+1) → (i+1, j+1); the 16 × 16 quads are covered
// once. `count` receives the number of indices.
std::vector<int32_t> BuildPatchTriangleList(int edgeMask, int& count);

// The strip of the mask's low 4 bits, built on first request and shared by
// every patch until shutdown; null (count 0) when it cannot be built.
const uint16_t* GetPatchIndexStrip(int edgeMask, int& count);

class Heightmap;
class TerrainRenderer;
class VBO;
struct TerrainPatch;
struct Vector2f;
struct Vector3f;

// The 289 vertices of patch (x, z) of `level`: vertex (i, j) stands on
// sample (2^level (16x + i), 2^level (16z + j)). Positions are local to the
// terrain; normals read across the renderer's neighbours (null: this
// heightmap only). Each stream advances by its stride in bytes; a null
// stream is skipped.
void FillPatchVertices(const Heightmap& heightmap, Vector3f* positions, int positionStride, Vector3f* normals, int normalStride,
                       Vector2f* uvs, int uvStride, int x, int z, int level, const TerrainRenderer* renderer);

// Fills the patch's vertices into the buffer (position, normal and both
// texture coordinates reading the same two floats) and sets the patch's
// local bounds and vertex count.
void UpdatePatchMesh(const Heightmap& heightmap, VBO& buffer, TerrainPatch& patch, int x, int z, int level, int edgeMask,
                     const TerrainRenderer* renderer);
// Gives the buffer the shared strip of the mask and sets the patch's draw
// range to it.
void UploadPatchIndices(VBO& buffer, TerrainPatch& patch, int edgeMask);
