#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/Core/MemoryManagerImpl.h"
#include "Runtime/Core/Vector2.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/TerrainPatchMesh.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

namespace
{
using Triangle = std::array<int, 3>;

// Rotated so that the smallest index leads, which keeps the winding.
Triangle Canonical(int a, int b, int c)
{
    if (b < a && b < c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}

// Twice the signed area in the (i, j) plane.
double SignedArea2(const Triangle& t)
{
    const double i0 = t[0] / 17, j0 = t[0] % 17, i1 = t[1] / 17, j1 = t[1] % 17, i2 = t[2] / 17, j2 = t[2] % 17;
    return (i1 - i0) * (j2 - j0) - (j1 - j0) * (i2 - i0);
}

bool Contains(const Triangle& t, double pi, double pj)
{
    auto edge = [&](int a, int b) {
        const double ia = a / 17, ja = a % 17, ib = b / 17, jb = b % 17;
        return (ib - ia) * (pj - ja) - (jb - ja) * (pi - ia);
    };
    const double e0 = edge(t[0], t[1]), e1 = edge(t[1], t[2]), e2 = edge(t[2], t[0]);
    return (e0 < 0 && e1 < 0 && e2 < 0) || (e0 > 0 && e1 > 0 && e2 > 0);
}

int StitchedSides(int mask)
{
    int sides = 0;
    for (int bit = 0; bit < 4; ++bit)
        sides += (mask & (1 << bit)) == 0;
    return sides;
}

// The strip's triangles decoded here, not by the mesh code: triangle k is
// (s[k], s[k+1], s[k+2]) with the first two swapped on odd k; a repeated
// index joins strips.
std::vector<Triangle> DecodeStrip(const uint16_t* strip, int count)
{
    std::vector<Triangle> out;
    for (int k = 0; k + 2 < count; ++k)
    {
        int a = strip[k], b = strip[k + 1];
        const int c = strip[k + 2];
        if (a == b || b == c || a == c)
            continue;
        if (k & 1)
            std::swap(a, b);
        out.push_back(Canonical(a, b, c));
    }
    return out;
}

// Records what the patch code hands a buffer.
class RecordingVBO : public BufferedVBO
{
public:
    void UpdateVertexData(const VertexBufferData& buffer) override
    {
        layout = buffer;
        layout.buffer = nullptr;
        BufferVertexData(buffer);
    }
    void UpdateIndexData(const IndexBufferData& buffer) override
    {
        const auto* first = static_cast<const uint16_t*>(buffer.indices);
        indices.assign(first, first + buffer.count);
        topologies = buffer.hasTopologies;
    }
    void DrawVBO(const ChannelBindings&, UInt32, UInt32, GfxPrimitiveType, UInt32, UInt32) override {}
    void DrawCustomIndexed(const ChannelBindings&, void*, UInt32, GfxPrimitiveType, UInt32, UInt32, UInt32) override {}
    bool IsVertexBufferLost() const override { return false; }

    VertexBufferData layout;
    std::vector<uint16_t> indices;
    UInt32 topologies = 0;
};

// The Sobel normal of a height function over a grid of `width` × `height`
// samples, reads clamped onto it.
template<class Height>
Vector3f ReferenceNormal(Height h, int x, int z, int width, int height, const Vector3f& scale)
{
    auto at = [&](int sx, int sz) { return h(std::clamp(sx, 0, width - 1), std::clamp(sz, 0, height - 1)); };
    const float sx = (at(x + 1, z - 1) + 2 * at(x + 1, z) + at(x + 1, z + 1) - at(x - 1, z - 1) - 2 * at(x - 1, z) - at(x - 1, z + 1)) / scale.x;
    const float sz = (at(x - 1, z + 1) + 2 * at(x, z + 1) + at(x + 1, z + 1) - at(x - 1, z - 1) - 2 * at(x, z - 1) - at(x + 1, z - 1)) / scale.z;
    const float length = std::sqrt(sx * sx + 64 + sz * sz);
    return Vector3f(-sx / length, 8 / length, -sz / length);
}

class TerrainPatchMeshTest : public TerrainTest
{
};
} // namespace

// Every mask's list and its cached strip, checked against a rasteriser of
// the test's own: each of 48 × 48 points per patch (none on any edge the
// tables can make) lies in exactly one triangle, all triangles share the
// winding of (i, j) → (i, j+1) → (i+1, j+1), their areas add up to the 256
// quads, and the strip holds exactly the list's triangles with the same
// winding.
TEST(TerrainPatchMesh, EveryMaskTilesThePatchOnceWithOneWinding)
{
    const Triangle reference = Canonical(0, 1, 18);
    ASSERT_LT(SignedArea2(reference), 0.0);
    for (int mask = 0; mask < 16; ++mask)
    {
        SCOPED_TRACE(mask);
        int count = -1;
        const std::vector<int32_t> list = BuildPatchTriangleList(mask, count);
        ASSERT_EQ(count, int(list.size()));
        ASSERT_EQ(count, (512 - 8 * StitchedSides(mask)) * 3);

        std::vector<Triangle> triangles;
        double area2 = 0;
        for (int k = 0; k < count; k += 3)
        {
            for (int n = 0; n < 3; ++n)
                ASSERT_TRUE(list[k + n] >= 0 && list[k + n] < 289);
            const Triangle t = Canonical(list[k], list[k + 1], list[k + 2]);
            ASSERT_LT(SignedArea2(t), 0.0) << "triangle " << k / 3 << " is reversed or degenerate";
            area2 += -SignedArea2(t);
            triangles.push_back(t);
        }
        EXPECT_EQ(area2, 512.0);

        int badPoints = 0;
        for (int a = 0; a < 48; ++a)
            for (int b = 0; b < 48; ++b)
            {
                const double pi = (a + 0.31) / 3.0, pj = (b + 0.53) / 3.0;
                int covering = 0;
                for (const Triangle& t : triangles)
                    covering += Contains(t, pi, pj);
                badPoints += covering != 1;
            }
        EXPECT_EQ(badPoints, 0);

        // A stitched side leaves the odd vertices of its outer row unused.
        std::vector<bool> used(289, false);
        for (int index : list)
            used[index] = true;
        for (int k = 1; k < 16; k += 2)
        {
            EXPECT_EQ(used[0 * 17 + k], (mask & kPatchEdgeMinusX) != 0);
            EXPECT_EQ(used[16 * 17 + k], (mask & kPatchEdgePlusX) != 0);
            EXPECT_EQ(used[k * 17 + 16], (mask & kPatchEdgePlusZ) != 0);
            EXPECT_EQ(used[k * 17 + 0], (mask & kPatchEdgeMinusZ) != 0);
        }

        int stripCount = 0;
        const uint16_t* strip = GetPatchIndexStrip(mask, stripCount);
        ASSERT_NE(strip, nullptr);
        // Counted with the terrain's memory.
        EXPECT_EQ(GetMemoryManager().FindAllocatorContainingPtr(strip), GetMemoryManager().GetAllocator(kMemTerrain));
        std::vector<Triangle> fromStrip = DecodeStrip(strip, stripCount);
        std::sort(fromStrip.begin(), fromStrip.end());
        std::sort(triangles.begin(), triangles.end());
        EXPECT_EQ(fromStrip, triangles);

        // The same strip is handed out again, also for masks above 15.
        int again = 0;
        EXPECT_EQ(GetPatchIndexStrip(mask + 16 * (mask + 1), again), strip);
        EXPECT_EQ(again, stripCount);
    }
}

// A level-2 patch of a 513-sample grid steps four samples per vertex and its
// last row reads sample 64 × (x + 1); positions, texture coordinates and
// normals follow the sample each vertex stands on.
TEST_F(TerrainPatchMeshTest, VerticesStandOnEveryTthSample)
{
    const Vector3f scale(2.0f, 300.0f, 3.0f);
    auto sample = [](int x, int z) { return (x * 37 + z * 11) % 20000; };
    TerrainData& data = MakeTerrain("patch", 5, scale, sample);
    const Heightmap& heightmap = data.GetHeightmap();
    ASSERT_EQ(heightmap.GetWidth(), 513);

    const int px = 1, pz = 2, level = 2, t = 4;
    std::vector<Vector3f> positions(289), normals(289);
    std::vector<Vector2f> uvs(289);
    FillPatchVertices(heightmap, positions.data(), sizeof(Vector3f), normals.data(), sizeof(Vector3f), uvs.data(), sizeof(Vector2f), px,
                      pz, level, nullptr);
    for (int i = 0; i < 17; ++i)
        for (int j = 0; j < 17; ++j)
        {
            const int X = t * (16 * px + i), Z = t * (16 * pz + j);
            const Vector3f& p = positions[i * 17 + j];
            EXPECT_FLOAT_EQ(p.x, 2.0f * X);
            EXPECT_FLOAT_EQ(p.z, 3.0f * Z);
            EXPECT_FLOAT_EQ(p.y, 300.0f / 32766.0f * float(sample(X, Z))) << i << "," << j;
            EXPECT_NEAR(uvs[i * 17 + j].x, X / 512.0f, 1e-6f);
            EXPECT_NEAR(uvs[i * 17 + j].y, Z / 512.0f, 1e-6f);
            const Vector3f n = heightmap.GetNormalAtSample(X, Z);
            EXPECT_EQ(normals[i * 17 + j].x, n.x);
            EXPECT_EQ(normals[i * 17 + j].z, n.z);
        }
    // The last row stands on sample x = 64 × (px + 1).
    EXPECT_FLOAT_EQ(positions[16 * 17].x, 2.0f * 64 * (px + 1));
    EXPECT_FLOAT_EQ(positions[16 * 17].y, 300.0f / 32766.0f * float(sample(128, 128)));
}

// The buffer gets 289 vertices of position, normal and a texture coordinate
// that both sets read; the patch gets its bounds, counts and the strip.
TEST_F(TerrainPatchMeshTest, UploadDescribesTheBufferAndTheDrawRange)
{
    TerrainData& data = MakeTerrain("upload", 1, Vector3f(1, 50, 1), [](int x, int z) { return x * 100 + z * 7; });
    const Heightmap& heightmap = data.GetHeightmap();
    RecordingVBO buffer;
    TerrainPatch patch;
    UpdatePatchMesh(heightmap, buffer, patch, 1, 0, 0, 5, nullptr);
    EXPECT_EQ(patch.vertexCount, 289);
    EXPECT_EQ(buffer.layout.vertexCount, 289);
    EXPECT_EQ(buffer.GetBufferedVertexCount(), 289);
    const AABB bounds = heightmap.GetPatchBounds(1, 0, 0);
    EXPECT_EQ(patch.localBounds.m_Center.y, bounds.m_Center.y);
    EXPECT_EQ(patch.localBounds.m_Extent.x, bounds.m_Extent.x);
    const ChannelInfo& uv0 = buffer.layout.channels[kChannelTexCoord0];
    const ChannelInfo& uv1 = buffer.layout.channels[kChannelTexCoord1];
    EXPECT_TRUE(uv0.IsValid());
    EXPECT_EQ(uv1.offset, uv0.offset);
    EXPECT_EQ(uv1.dimension, uv0.dimension);
    EXPECT_TRUE(buffer.layout.channels[kChannelNormal].IsValid());
    EXPECT_FALSE(buffer.layout.channels[kChannelColor].IsValid());

    // The buffered copy holds the vertex at (i, j) = (3, 4): sample (19, 4).
    int stride = 0;
    const UInt8* position = buffer.GetChannelPointer(kChannelVertex, stride);
    ASSERT_NE(position, nullptr);
    Vector3f p;
    std::memcpy(&p, position + size_t(3 * 17 + 4) * stride, sizeof p);
    EXPECT_FLOAT_EQ(p.x, 19.0f);
    EXPECT_FLOAT_EQ(p.y, 50.0f / 32766.0f * (19 * 100 + 4 * 7));
    EXPECT_FLOAT_EQ(p.z, 4.0f);

    UploadPatchIndices(buffer, patch, 5);
    int count = 0;
    const uint16_t* strip = GetPatchIndexStrip(5, count);
    EXPECT_EQ(patch.indexCount, count);
    EXPECT_EQ(patch.primitiveType, int(kPrimitiveTriangleStrip));
    EXPECT_EQ(buffer.topologies, 1u << kPrimitiveTriangleStrip);
    EXPECT_EQ(buffer.indices, std::vector<uint16_t>(strip, strip + count));
}

// Four terrains in a 2 × 2 grid sharing their edge samples: normals along
// the borders, and at the corner read through two links, equal those of
// the joined grid; without neighbours the reads are clamped.
TEST_F(TerrainPatchMeshTest, NormalsReadAcrossNeighbouringTerrains)
{
    const Vector3f scale(2, 40, 2);
    auto global = [](int x, int z) { return 3 * x * x + 5 * z * z + 2 * x * z; };
    auto part = [&](int ox, int oz) { return [=](int x, int z) { return global(x + ox, z + oz); }; };
    TerrainData& a = MakeTerrain("a", 0, scale, part(0, 0));
    TerrainData& b = MakeTerrain("b", 0, scale, part(16, 0));
    TerrainData& c = MakeTerrain("c", 0, scale, part(0, 16));
    TerrainData& d = MakeTerrain("d", 0, scale, part(16, 16));
    TerrainRenderer ra(&a, Vector3f(0, 0, 0), -1), rb(&b, Vector3f(32, 0, 0), -1), rc(&c, Vector3f(0, 0, 32), -1),
        rd(&d, Vector3f(32, 0, 32), -1);
    ra.SetNeighbors(nullptr, &rc, &rb, nullptr);
    rb.SetNeighbors(&ra, &rd, nullptr, nullptr);
    rc.SetNeighbors(nullptr, nullptr, &rd, &ra);
    rd.SetNeighbors(&rc, nullptr, nullptr, &rb);

    auto height = [&](int x, int z) { return 40.0f / 32766.0f * float(int16_t(global(x, z))); };
    const Heightmap& ha = a.GetHeightmap();
    const int points[][2] = {{16, 5}, {7, 16}, {16, 16}, {0, 16}, {16, 0}};
    for (const auto& pt : points)
    {
        SCOPED_TRACE(testing::Message() << pt[0] << "," << pt[1]);
        const Vector3f expected = ReferenceNormal(height, pt[0], pt[1], 33, 33, scale);
        const Vector3f n = ha.GetNormalAcrossNeighbors(pt[0], pt[1], &ra);
        EXPECT_NEAR(n.x, expected.x, 1e-5f);
        EXPECT_NEAR(n.y, expected.y, 1e-5f);
        EXPECT_NEAR(n.z, expected.z, 1e-5f);
    }
    // From d's side the same corner reads back through its left and lower links.
    const Vector3f fromA = ha.GetNormalAcrossNeighbors(16, 16, &ra);
    const Vector3f fromD = d.GetHeightmap().GetNormalAcrossNeighbors(0, 0, &rd);
    EXPECT_NEAR(fromA.x, fromD.x, 1e-5f);
    EXPECT_NEAR(fromA.z, fromD.z, 1e-5f);

    // Alone, the border reads are clamped as GetNormalAtSample's.
    TerrainRenderer alone(&a, Vector3f(0, 0, 0), -1);
    const Vector3f clamped = ha.GetNormalAcrossNeighbors(16, 5, &alone);
    const Vector3f atSample = ha.GetNormalAtSample(16, 5);
    EXPECT_EQ(clamped.x, atSample.x);
    EXPECT_EQ(clamped.z, atSample.z);
}
