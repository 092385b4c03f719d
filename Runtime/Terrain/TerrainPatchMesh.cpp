/*
 * Builds the geometry of a terrain patch: vertices from heightmap samples, and triangle strips
 * that close the seam to coarser neighbours. BuildPatchTriangleList lays out the triangles of one
 * edge mask, GetPatchIndexStrip turns them into a strip kept in a shared table, and
 * UploadPatchIndices hands that strip to a buffer. UpdatePatchMesh has FillPatchVertices write a
 * temporary block and gives it to the buffer. Vertices do not depend on the edge mask, so a patch
 * whose neighbour changes level can keep them and take new indices. Both halves rely on the same
 * vertex order, i × 17 + j.
 */
#include "Runtime/Terrain/TerrainPatchMesh.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StartupCallbacks.h"
#include "Runtime/Core/Vector2.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Meshes/TriangleStrips.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/TerrainRenderer.h"

namespace
{
// One cached strip, owned by its slot. Null `indices` means that no strip has been built, or that
// the last attempt failed and the next request tries again.
struct StripSlot
{
    int count = 0;
    uint16_t* indices = nullptr;
};

StripSlot s_Strips[16];

// Resets the slots as well as freeing them: GetPatchIndexStrip takes a non-null pointer for a
// finished strip and would otherwise hand out freed memory.
void FreePatchStrips()
{
    for (StripSlot& slot : s_Strips)
    {
        TEVLO_FREE(kMemTerrain, slot.indices);
        slot = StripSlot();
    }
}

void ClearPatchStrips()
{
    FreePatchStrips();
}

// The variable exists for its initializer, which registers the two callbacks during static
// initialisation.
int s_PatchStripCallbacks = RegisterStartupAndShutdownCallbacks(0, ClearPatchStrips, FreePatchStrips, 0);

struct Vertex
{
    int i, j;
};

// Flattens grid vertices to indices, so (1, 15) becomes 1 × 17 + 15 = 32. It appends to the
// caller's vector, which must outlive it.
class TriangleList
{
public:
    explicit TriangleList(std::vector<int32_t>& out) : m_Out(out) {}
    void Add(Vertex a, Vertex b, Vertex c)
    {
        m_Out.push_back(a.i * kPatchVertexSide + a.j);
        m_Out.push_back(b.i * kPatchVertexSide + b.j);
        m_Out.push_back(c.i * kPatchVertexSide + c.j);
    }

private:
    std::vector<int32_t>& m_Out;
};

// A corner needs three triangles when one of its sides is stitched and four when both are; `count`
// says how many rows of the array are filled.
struct CornerCase
{
    int count;
    Vertex triangles[4][3];
};

// Per corner: only the first side stitched, only the second, both.
// Corners in the order (−x, +z), (+x, +z), (−x, −z), (+x, −z); their sides
// are (+z, −x), (+z, +x), (−z, −x), (−z, +x).
const CornerCase kCorners[4][3] = {
    {
        {3, {{{0, 16}, {1, 15}, {0, 15}}, {{1, 15}, {2, 16}, {2, 15}}, {{2, 16}, {1, 15}, {0, 16}}}},
        {3, {{{1, 15}, {1, 14}, {0, 14}}, {{0, 16}, {1, 15}, {0, 14}}, {{1, 15}, {0, 16}, {1, 16}}}},
        {4, {{{0, 14}, {1, 15}, {1, 14}}, {{1, 15}, {2, 16}, {2, 15}}, {{0, 16}, {1, 15}, {0, 14}}, {{2, 16}, {1, 15}, {0, 16}}}},
    },
    {
        {3, {{{15, 15}, {16, 16}, {16, 15}}, {{14, 16}, {15, 15}, {14, 15}}, {{15, 15}, {14, 16}, {16, 16}}}},
        {3, {{{15, 14}, {15, 15}, {16, 14}}, {{15, 15}, {16, 16}, {16, 14}}, {{16, 16}, {15, 15}, {15, 16}}}},
        {4, {{{15, 15}, {16, 14}, {15, 14}}, {{14, 16}, {15, 15}, {14, 15}}, {{15, 15}, {16, 16}, {16, 14}}, {{15, 15}, {14, 16}, {16, 16}}}},
    },
    {
        {3, {{{1, 1}, {0, 0}, {0, 1}}, {{2, 0}, {1, 1}, {2, 1}}, {{1, 1}, {2, 0}, {0, 0}}}},
        {3, {{{1, 2}, {1, 1}, {0, 2}}, {{1, 1}, {0, 0}, {0, 2}}, {{0, 0}, {1, 1}, {1, 0}}}},
        {4, {{{1, 1}, {0, 2}, {1, 2}}, {{2, 0}, {1, 1}, {2, 1}}, {{1, 1}, {0, 0}, {0, 2}}, {{1, 1}, {2, 0}, {0, 0}}}},
    },
    {
        {3, {{{16, 0}, {15, 1}, {16, 1}}, {{15, 1}, {14, 0}, {14, 1}}, {{14, 0}, {15, 1}, {16, 0}}}},
        {3, {{{15, 1}, {15, 2}, {16, 2}}, {{16, 0}, {15, 1}, {16, 2}}, {{15, 1}, {16, 0}, {15, 0}}}},
        {4, {{{16, 2}, {15, 1}, {15, 2}}, {{15, 1}, {14, 0}, {14, 1}}, {{16, 0}, {15, 1}, {16, 2}}, {{14, 0}, {15, 1}, {16, 0}}}},
    },
};
} // namespace

// Divides the patch into stitched sides, corners and a plain interior. A side of 16 steps is 8
// coarse segments: the side loops lay the middle 6, from 2 to 14, and leave the first and last to
// the corner tables, because two stitched sides may meet there.
std::vector<int32_t> BuildPatchTriangleList(int edgeMask, int& count)
{
    // True means stitched, the reverse of the mask bit.
    const bool minusX = (edgeMask & kPatchEdgeMinusX) == 0;
    const bool plusX = (edgeMask & kPatchEdgePlusX) == 0;
    const bool plusZ = (edgeMask & kPatchEdgePlusZ) == 0;
    const bool minusZ = (edgeMask & kPatchEdgeMinusZ) == 0;

    std::vector<int32_t> indices;
    // Full resolution is the largest case, with 16 × 16 quads of 2 triangles = 512. A stitched
    // side saves 8 triangles, so mask 0 ends at 480.
    indices.reserve(512 * 3);
    TriangleList list(indices);

    // Stitched sides: one coarse segment from a to a + 2 per group.
    for (int k = 1; k <= 6 && minusX; ++k)
    {
        const int a = 2 * k;
        // For a = 2 the coarse edge runs from (0, 2) to (0, 4) and its triangle meets (1, 3).
        // Vertex (0, 3) is skipped: the coarser neighbour has no vertex there, and using it could
        // open a crack.
        list.Add({1, a}, {0, a}, {1, a + 1});
        list.Add({0, a}, {0, a + 2}, {1, a + 1});
        list.Add({0, a + 2}, {1, a + 2}, {1, a + 1});
    }
    for (int k = 1; k <= 6 && plusX; ++k)
    {
        const int a = 2 * k;
        list.Add({15, a}, {15, a + 1}, {16, a});
        list.Add({16, a}, {15, a + 1}, {16, a + 2});
        list.Add({16, a + 2}, {15, a + 1}, {15, a + 2});
    }
    for (int k = 1; k <= 6 && plusZ; ++k)
    {
        const int a = 2 * k;
        list.Add({a, 16}, {a + 1, 15}, {a, 15});
        list.Add({a + 1, 15}, {a, 16}, {a + 2, 16});
        list.Add({a + 2, 16}, {a + 2, 15}, {a + 1, 15});
    }
    for (int k = 1; k <= 6 && minusZ; ++k)
    {
        const int a = 2 * k;
        list.Add({a, 0}, {a, 1}, {a + 1, 1});
        list.Add({a + 1, 1}, {a + 2, 0}, {a, 0});
        list.Add({a + 2, 0}, {a + 1, 1}, {a + 2, 1});
    }

    // The order of the corners and of the two sides in a row must match kCorners, which is looked
    // up by position.
    const bool cornerSides[4][2] = {{plusZ, minusX}, {plusZ, plusX}, {minusZ, minusX}, {minusZ, plusX}};
    for (int corner = 0; corner < 4; ++corner)
    {
        const bool first = cornerSides[corner][0];
        const bool second = cornerSides[corner][1];
        // A corner with no stitched side is covered by the interior loops below.
        if (!first && !second)
            continue;
        const CornerCase& c = kCorners[corner][first && second ? 2 : (first ? 0 : 1)];
        for (int t = 0; t < c.count; ++t)
            list.Add(c.triangles[t][0], c.triangles[t][1], c.triangles[t][2]);
    }

    // A stitched side takes its outer row of quads away from the interior. With −x and +z
    // stitched, i runs from 1 to 15 and j from 0 to 14.
    const int jBegin = minusZ ? 1 : 0;
    const int jEnd = plusZ ? 14 : 15;
    const int iBegin = minusX ? 1 : 0;
    const int iEnd = plusX ? 14 : 15;
    for (int j = jBegin; j <= jEnd; ++j)
        for (int i = iBegin; i <= iEnd; ++i)
        {
            list.Add({i, j}, {i, j + 1}, {i + 1, j + 1});
            list.Add({i, j}, {i + 1, j + 1}, {i + 1, j});
        }

    count = int(indices.size());
    return indices;
}

const uint16_t* GetPatchIndexStrip(int edgeMask, int& count)
{
    // Dropping the higher bits keeps the index within the 16 slots.
    StripSlot& slot = s_Strips[edgeMask & kPatchEdgeAll];
    if (slot.indices == nullptr)
    {
        int listCount = 0;
        const std::vector<int32_t> list = BuildPatchTriangleList(edgeMask & kPatchEdgeAll, listCount);
        std::vector<int32_t> strip;
        if (!Stripify(list.data(), uint32_t(listCount), strip) || strip.empty())
        {
            ErrorString("Terrain patch strip could not be built");
            count = 0;
            return nullptr;
        }
        uint16_t* indices = static_cast<uint16_t*>(TEVLO_MALLOC_NULL(kMemTerrain, strip.size() * sizeof(uint16_t)));
        if (indices == nullptr)
        {
            count = 0;
            return nullptr;
        }
        // Narrowing loses nothing, as the highest vertex index is 16 × 17 + 16 = 288.
        for (size_t k = 0; k < strip.size(); ++k)
            indices[k] = uint16_t(strip[k]);
        // The slot is set last, so a failure on the way leaves it empty.
        slot.indices = indices;
        slot.count = int(strip.size());
    }
    count = slot.count;
    return slot.indices;
}

// Runs i outside and j inside, which yields the vertex order the strips count on. At level 1, t is
// 2, so vertex i = 3 of patch x = 1 reads sample column 2 × (16 + 3) = 38.
void FillPatchVertices(const Heightmap& heightmap, Vector3f* positions, int positionStride, Vector3f* normals, int normalStride,
                       Vector2f* uvs, int uvStride, int x, int z, int level, const TerrainRenderer* renderer)
{
    const int width = heightmap.GetWidth();
    const int height = heightmap.GetLength();
    const std::vector<int16_t>& samples = heightmap.GetSamples();
    // With too few samples for the stated size the heights become 0 rather than being read past
    // the end.
    const bool complete = width > 0 && height > 0 && samples.size() >= size_t(width) * size_t(height);
    const Vector3f& scale = heightmap.GetScale();
    const int t = 1 << std::clamp(level, 0, 30);
    const float ft = float(t);
    const float heightScale = scale.y / Heightmap::kMaxSample;
    const float du = 1.0f / float(width - 1);
    const float dv = 1.0f / float(height - 1);
    // Texture coordinates span 0 to 1 over the whole terrain, not the patch. On a heightmap 33
    // samples wide, patch x = 1 of level 0 starts at 16 / 32 = 0.5 and ends at 1.
    const float u0 = float(Heightmap::kPatchSteps * x * t) / float(width - 1);
    const float v0 = float(Heightmap::kPatchSteps * z * t) / float(height - 1);

    // Strides are in bytes, so the pointer is stepped as char; this lets the three streams share
    // one interleaved block.
    auto advance = [](auto*& p, int stride) { p = reinterpret_cast<std::remove_reference_t<decltype(p)>>(reinterpret_cast<char*>(p) + stride); };
    for (int i = 0; i < kPatchVertexSide; ++i)
        for (int j = 0; j < kPatchVertexSide; ++j)
        {
            // 64-bit, since a large patch coordinate times 2^level can exceed 32 bits.
            const int64_t X = int64_t(t) * (Heightmap::kPatchSteps * int64_t(x) + i);
            const int64_t Z = int64_t(t) * (Heightmap::kPatchSteps * int64_t(z) + j);
            float sample = 0.0f;
            if (complete)
            {
                // A patch outside the grid reads the nearest sample.
                const int64_t cx = std::clamp<int64_t>(X, 0, width - 1);
                const int64_t cz = std::clamp<int64_t>(Z, 0, height - 1);
                // Samples are stored with z running fastest: column x starts at x × height.
                sample = float(samples[size_t(cx) * size_t(height) + size_t(cz)]);
            }
            if (positions != nullptr)
            {
                *positions = Vector3f(ft * scale.x * float(Heightmap::kPatchSteps * x + i), heightScale * sample,
                                      ft * scale.z * float(Heightmap::kPatchSteps * z + j));
                advance(positions, positionStride);
            }
            // The coordinates are limited to the range of int but not to the grid, because a
            // normal at the border may need the neighbouring terrain.
            if (normals != nullptr)
            {
                *normals = heightmap.GetNormalAcrossNeighbors(int(std::clamp<int64_t>(X, INT32_MIN, INT32_MAX)),
                                                              int(std::clamp<int64_t>(Z, INT32_MIN, INT32_MAX)), renderer);
                advance(normals, normalStride);
            }
            if (uvs != nullptr)
            {
                *uvs = Vector2f(u0 + ft * du * float(i), v0 + ft * dv * float(j));
                advance(uvs, uvStride);
            }
        }
}

// Rewrites all 289 vertices whatever the mask, as stitching is done by the indices alone. If the
// temporary block cannot be allocated, the buffer and the patch stay as they were.
void UpdatePatchMesh(const Heightmap& heightmap, VBO& buffer, TerrainPatch& patch, int x, int z, int level, int edgeMask,
                     const TerrainRenderer* renderer)
{
    (void)edgeMask;
    VertexBufferData layout;
    uint32_t stride = 0;
    const int channels[3] = {kChannelVertex, kChannelNormal, kChannelTexCoord0};
    // Packs the three channels one after another in stream 0. The default formats must agree with
    // the Vector3f and Vector2f that FillPatchVertices writes at these offsets.
    for (int channel : channels)
    {
        ChannelInfo& info = layout.channels[channel];
        info.stream = 0;
        info.offset = UInt8(stride);
        info.format = UInt8(VBO::GetDefaultChannelFormat(channel));
        info.dimension = UInt8(VBO::GetDefaultChannelDimension(channel));
        stride += uint32_t(VBO::GetDefaultChannelSize(channel));
    }
    // Shaders reading the second set of texture coordinates read the first.
    layout.channels[kChannelTexCoord1] = layout.channels[kChannelTexCoord0];
    layout.streams[0].channelMask =
        ChannelBit(kChannelVertex) | ChannelBit(kChannelNormal) | ChannelBit(kChannelTexCoord0) | ChannelBit(kChannelTexCoord1);
    layout.streams[0].stride = UInt8(stride);
    layout.vertexCount = kPatchVertexCount;

    // Rounds the allocation up to a multiple of 16 bytes; the size given to the buffer further
    // down is the exact one.
    const size_t bytes = (size_t(kPatchVertexCount) * stride + 15) & ~size_t(15);
    UInt8* vertices = static_cast<UInt8*>(TEVLO_MALLOC_ALIGNED(kMemTerrain, bytes, 32));
    if (vertices == nullptr)
        return;
    const uint32_t positionOffset = layout.channels[kChannelVertex].offset;
    const uint32_t normalOffset = layout.channels[kChannelNormal].offset;
    const uint32_t uvOffset = layout.channels[kChannelTexCoord0].offset;
    FillPatchVertices(heightmap, reinterpret_cast<Vector3f*>(vertices + positionOffset), int(stride),
                      reinterpret_cast<Vector3f*>(vertices + normalOffset), int(stride), reinterpret_cast<Vector2f*>(vertices + uvOffset),
                      int(stride), x, z, level, renderer);
    layout.buffer = vertices;
    layout.bufferSize = int32_t(size_t(kPatchVertexCount) * stride);
    buffer.UpdateVertexData(layout);
    TEVLO_FREE(kMemTerrain, vertices);

    patch.localBounds = heightmap.GetPatchBounds(x, z, level);
    patch.vertexCount = kPatchVertexCount;
}

// A strip that could not be built leaves an index count of 0, which QuadTreeNodeRenderer::Render
// takes as nothing to draw.
void UploadPatchIndices(VBO& buffer, TerrainPatch& patch, int edgeMask)
{
    int count = 0;
    const uint16_t* strip = GetPatchIndexStrip(edgeMask, count);
    IndexBufferData indices;
    // The cast is there for the type of the field: the strip is shared by the patches with this
    // mask and must not be written through it.
    indices.indices = const_cast<uint16_t*>(strip);
    indices.count = strip != nullptr ? count : 0;
    indices.hasTopologies = 1u << unsigned(kPrimitiveTriangleStrip);
    buffer.UpdateIndexData(indices);
    patch.indexCount = indices.count;
    patch.primitiveType = kPrimitiveTriangleStrip;
    patch.firstIndex = 0;
    patch.firstVertex = 0;
}
