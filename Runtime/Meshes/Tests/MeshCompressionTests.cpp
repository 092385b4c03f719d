// Compressed meshes: quantised round trips through the stored form, the
// skin weight walk, and damaged compressed blocks refused before anything is
// written into the mesh.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include "Runtime/Meshes/CompressedMesh.h"
#include "Runtime/Meshes/MeshSerialization.h"
#include "Runtime/Meshes/Tests/MeshTestSupport.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Transfer/TransferFlags.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Reference data for one mesh. The per-vertex arrays run in parallel, entry i of each belonging to
// vertex i, and triangles is a flat list with three indices per triangle. Tests compare decoded
// values with this, not with the mesh built from it.
struct Source
{
    std::vector<Vector3f> positions, normals;
    std::vector<Vector4f> tangents;
    std::vector<Vector2f> uv0, uv1;
    std::vector<ColorRGBA32> colors;
    std::vector<BoneInfluence> skin;
    std::vector<int32_t> triangles;
};

// Needs n of at least 1, since the vertex indices are drawn from 0 to n - 1. The standard does not
// fix the output of the distributions, so values can differ between libraries even for one seed;
// tests therefore compare with the returned Source.
Source RandomSource(std::mt19937& random, uint32_t n)
{
    // These ranges set the tolerances used later: coordinates span at most 40, texture coordinates
    // at most 4.
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), coordinate(-20.0f, 20.0f), uv(-0.5f, 3.5f);
    // Bones 0 to 2 match the three bind poses that FromSource sets.
    std::uniform_int_distribution<int> byte(0, 255), vertex(0, int(n) - 1), bone(0, 2);
    Source s;
    for (uint32_t i = 0; i < n; ++i)
    {
        s.positions.emplace_back(coordinate(random), coordinate(random), coordinate(random));
        Vector3f d(unit(random), unit(random), unit(random));
        // The small addition avoids a division by zero and leaves each normal slightly shorter
        // than 1, so x² + y² stays below 1 and a real z can be recovered from them.
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) + 1e-3f;
        d = Vector3f(d.x / length, d.y / length, d.z / length);
        s.normals.push_back(d);
        // The normal's components in another order have the same length. The alternating w
        // exercises both signs.
        s.tangents.emplace_back(d.y, d.z, d.x, i % 2 == 0 ? 1.0f : -1.0f);
        s.uv0.emplace_back(uv(random), uv(random));
        // A tenth of the range, -0.05 to 0.35, lies inside that of the first set, so the second
        // set does not widen a range shared by both.
        s.uv1.emplace_back(uv(random) * 0.1f, uv(random) * 0.1f);
        s.colors.emplace_back(uint8_t(byte(random)), uint8_t(byte(random)), uint8_t(byte(random)), uint8_t(byte(random)));
        BoneInfluence b;
        // The last two weights are tiny or zero, which exercises bones that vanish in quantising.
        float w[4] = {float(byte(random)), float(byte(random)), float(byte(random) % 3), float(byte(random) % 2)};
        // The added 1 avoids dividing by zero and keeps the sum just under 1: 100, 50, 2 and 1
        // give 153 / 154, about 0.994. Decoding has to bring that back to a full sum.
        const float total = w[0] + w[1] + w[2] + w[3] + 1.0f;
        for (int k = 0; k < 4; ++k)
        {
            b.weight[k] = w[k] / total;
            b.boneIndex[k] = bone(random);
        }
        s.skin.push_back(b);
    }
    // As many triangles as vertices. A triangle may repeat a vertex, which does not matter for
    // storing indices.
    for (uint32_t t = 0; t < n; ++t)
        s.triangles.insert(s.triangles.end(), {vertex(random), vertex(random), vertex(random)});
    return s;
}

// Writes the compressed block by itself, without the mesh around it, so that its exact size can be
// checked. Writing must be completed before the bytes are used.
ByteVector WriteBlock(CompressedMesh& block)
{
    ByteVector bytes;
    MemoryCacheWriter storage(bytes);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(storage);
    block.Transfer(transfer);
    EXPECT_TRUE(transfer.GetCachedWriter().CompleteWriting());
    return bytes;
}

// Gap between neighbouring codes when a range is spread over all values of the given width: 40
// over 10 bits is 40 / 1023, about 0.039. The width must stay below 32, or the shift is undefined.
float Step(float range, int bits) { return range / float((1u << bits) - 1u); }
} // namespace

class MeshCompressionTest : public MeshTest
{
protected:
    // The positions fix the vertex count, and the other arrays are passed with that same count, so
    // the vectors in s must be equally long.
    Mesh& FromSource(const Source& s, bool all = true)
    {
        Mesh& m = NewMesh();
        const uint32_t n = uint32_t(s.positions.size());
        m.SetVertices(s.positions.data(), n);
        m.SetNormals(s.normals.data(), n);
        m.SetUv(0, s.uv0.data(), n);
        if (all)
        {
            m.SetTangents(s.tangents.data(), n);
            m.SetUv(1, s.uv1.data(), n);
            m.SetColors32(s.colors.data(), n);
            const std::vector<Matrix4x4f> poses(3, Matrix4x4f::identity());
            m.SetBindposes(poses.data(), 3);
            m.SetBoneWeights(s.skin.data(), n);
        }
        m.SetTriangles(s.triangles.data(), uint32_t(s.triangles.size()), 0);
        return m;
    }
    // Writes a whole mesh to bytes and reads them into a new one. Both directions need the same
    // flags, because the flags take part in choosing between the compressed and the exact form.
    // The copy is awoken by hand, as a load from disk would do.
    Mesh& RoundTrip(Mesh& source, uint32_t flags = 0)
    {
        ByteVector buffer;
        WriteObjectToBuffer(source, buffer, flags);
        Mesh& copy = NewMesh();
        ReadObjectFromBuffer(copy, buffer, flags);
        copy.AwakeFromLoad(kDidLoadFromDisk);
        return copy;
    }
};

TEST_F(MeshCompressionTest, RandomMeshesComeBackWithinTheLevelsPrecision)
{
    // What a compression level promises. The tolerance for normals applies to the dot product with
    // the source, not to single components.
    struct Level
    {
        int level, positionBits, normalBits;
        float normalTolerance;
    };
    // Levels 1 and 2 differ here in position width alone. The tolerance for normals is generous
    // because z is rebuilt from x and y, and a small error in those grows large where z is near 0.
    const Level levels[] = {{1, 20, 8, 0.03f}, {2, 16, 8, 0.03f}, {3, 10, 6, 0.12f}};
    std::mt19937 random(11);
    for (const Level& l : levels)
        for (int trial = 0; trial < 5; ++trial)
        {
            // The trials use 10, 47, 84, 121 and 158 vertices.
            const Source s = RandomSource(random, 10 + uint32_t(trial) * 37);
            const uint32_t n = uint32_t(s.positions.size());
            Mesh& source = FromSource(s);
            source.SetMeshCompression(uint8_t(l.level));
            source.SetMeshUsageFlags(5);
            LogCapture log;
            Mesh& copy = RoundTrip(source);
            ASSERT_EQ(copy.GetVertexCount(), n) << l.level << log.AllText();
            EXPECT_EQ(copy.GetIndexBuffer(), source.GetIndexBuffer());
            EXPECT_EQ(copy.GetSubMeshCount(), source.GetSubMeshCount());
            EXPECT_EQ(copy.GetMeshUsageFlags(), 5);
            // The bounds must be identical to the bit, so they cannot be recomputed from the
            // rounded positions.
            EXPECT_EQ(std::memcmp(&copy.GetBounds(), &source.GetBounds(), sizeof(AABB)), 0);
            EXPECT_EQ(copy.GetAvailableChannels(), source.GetAvailableChannels());

            std::vector<Vector3f> p(n), nn(n);
            std::vector<Vector4f> t(n);
            std::vector<Vector2f> u0(n), u1(n);
            std::vector<ColorRGBA32> c(n);
            copy.GetVertices(p.data());
            copy.GetNormals(nn.data());
            copy.GetTangents(t.data());
            copy.GetUv(0, u0.data());
            copy.GetUv(1, u1.data());
            copy.GetColors32(c.data());
            // 40 is the widest spread that coordinates from -20 to 20 can have. A whole step is
            // allowed where rounding needs half, and the extra terms cover float error in
            // decoding.
            const float positionStep = Step(40.0f, l.positionBits) * 1.01f + 1e-5f;
            for (uint32_t i = 0; i < n; ++i)
            {
                ASSERT_NEAR(p[i].x, s.positions[i].x, positionStep);
                ASSERT_NEAR(p[i].z, s.positions[i].z, positionStep);
                const float dot = nn[i].x * s.normals[i].x + nn[i].y * s.normals[i].y + nn[i].z * s.normals[i].z;
                ASSERT_GT(dot, 1.0f - l.normalTolerance) << i;
                // w carries just a sign, so it has to come back exactly.
                ASSERT_EQ(t[i].w, s.tangents[i].w);
                // Texture coordinates span about 4 (both sets together),
                // so their width grows by 2 bits.
                ASSERT_NEAR(u0[i].x, s.uv0[i].x, 4.0f / 255.0f);
                // The second set spans only about 0.4 itself but shares the range of the first, so
                // it gets the same tolerance.
                ASSERT_NEAR(u1[i].y, s.uv1[i].y, 4.0f / 255.0f);
                ASSERT_EQ(std::memcmp(&c[i], &s.colors[i], 4), 0);
                const BoneInfluence& b = copy.GetSkin()[i];
                float total = 0.0f;
                for (int k = 0; k < 4; ++k)
                {
                    total += b.weight[k];
                    // The bone index of a zero weight has no effect and need not survive, so it is
                    // not compared.
                    if (b.weight[k] > 0.0f)
                    {
                        ASSERT_EQ(b.boneIndex[k], s.skin[i].boneIndex[k]);
                    }
                }
                // The sources sum to a little under 1, but the stored thirty-firsts are made to
                // total 31, so the decoded sum is full.
                ASSERT_NEAR(total, 1.0f, 1e-5f);
                // Filling up to the full sum and rounding to thirty-firsts can both move a weight,
                // hence two steps.
                ASSERT_NEAR(b.weight[0], s.skin[i].weight[0], 2.0f / 31.0f);
            }
        }
}

TEST_F(MeshCompressionTest, UncompressedAndObjectCopiesAreBitExact)
{
    std::mt19937 random(3);
    const Source s = RandomSource(random, 40);
    // Two ways to an exact copy: compression off with no flags, and compression 2 with a flag that
    // makes the transfer ignore it.
    for (uint32_t flags : {0u, uint32_t(kPerformUnloadDependencyTracking)})
    {
        Mesh& source = FromSource(s);
        source.SetMeshCompression(flags == 0 ? 0 : 2);
        Mesh& copy = RoundTrip(source, flags);
        ASSERT_EQ(copy.GetVertexCount(), 40u);
        std::vector<Vector3f> a(40), b(40);
        copy.GetNormals(a.data());
        source.GetNormals(b.data());
        EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(Vector3f)), 0) << flags;
        ASSERT_EQ(copy.GetSkin().size(), 40u);
        EXPECT_EQ(std::memcmp(copy.GetSkin().data(), source.GetSkin().data(), 40 * sizeof(BoneInfluence)), 0);
    }
}

TEST_F(MeshCompressionTest, AnUncompressedMeshWritesAnEmptyBlock)
{
    CompressedMesh empty;
    // An empty float vector takes 20 bytes: count, range, start and data length at four each, then
    // the bit size padded to four. An integer vector has no range or start and takes 12. Together
    // that is 100 + 72 = 172.
    EXPECT_EQ(WriteBlock(empty).size(), 5u * 20u + 6u * 12u);
    // A compressed one keeps only the compressed block: it is far smaller.
    std::mt19937 random(5);
    // Both meshes share one source, so the compression level alone accounts for the difference in
    // size.
    const Source s = RandomSource(random, 200);
    Mesh& plain = FromSource(s);
    Mesh& packed = FromSource(s);
    packed.SetMeshCompression(3);
    ByteVector a, b;
    WriteObjectToBuffer(plain, a, 0);
    WriteObjectToBuffer(packed, b, 0);
    EXPECT_LT(b.size() * 2, a.size());
}

TEST_F(MeshCompressionTest, SkinWeightsAreStoredInThirtyFirsts)
{
    // stored lists the packed weights and bones counts the packed bone indices. These can differ,
    // since a fourth weight is implied by the other three.
    struct Case
    {
        BoneInfluence in;
        std::vector<uint32_t> stored;
        size_t bones;
        float decoded[4];
    };
    // A vertex ends as soon as its weights reach 31. 15 + 16 does so after two bones. 12 + 9 + 6
    // is 27, so the fourth weight is the remaining 4: its bone is stored but its weight is not. A
    // vertex with no weight at all gives the full 31 to its first bone.
    const Case cases[] = {
        {{{0.5f, 0.5f, 0, 0}, {1, 2, 0, 0}}, {15, 16}, 2, {15 / 31.0f, 16 / 31.0f, 0, 0}},
        {{{0.4f, 0.3f, 0.2f, 0.1f}, {1, 2, 3, 4}}, {12, 9, 6}, 4, {12 / 31.0f, 9 / 31.0f, 6 / 31.0f, 4 / 31.0f}},
        {{{0, 0, 0, 0}, {7, 0, 0, 0}}, {31}, 1, {1, 0, 0, 0}},
        {{{1, 0, 0, 0}, {3, 0, 0, 0}}, {31}, 1, {1, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        Mesh& m = NewMesh();
        const Vector3f p(1, 2, 3);
        m.SetVertices(&p, 1);
        // Eight poses make index 7, the highest in the cases, valid.
        const std::vector<Matrix4x4f> poses(8, Matrix4x4f::identity());
        m.SetBindposes(poses.data(), 8);
        ASSERT_TRUE(m.SetBoneWeights(&c.in, 1));
        CompressedMesh block;
        CompressedMesh::Compress(block, m, 2);
        // Unpacking writes through a raw pointer, so the vector gets one slot per stored item
        // beforehand.
        std::vector<uint32_t> stored(block.m_Weights.m_NumItems);
        ASSERT_TRUE(block.m_Weights.UnpackInts(stored.data()));
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(block.m_BoneIndices.m_NumItems, c.bones);
        Mesh& back = NewMesh();
        std::string reason;
        ASSERT_TRUE(CompressedMesh::Decompress(block, back, reason)) << reason;
        ASSERT_EQ(back.GetSkin().size(), 1u);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(back.GetSkin()[0].weight[k], c.decoded[k], 1e-6f) << k;
        EXPECT_EQ(back.GetSkin()[0].boneIndex[0], c.in.boneIndex[0]);
    }
}

TEST_F(MeshCompressionTest, NormalsKeepTheirSignAndLongOnesAreRenormalised)
{
    Mesh& m = NewMesh();
    const Vector3f p[2] = {Vector3f(0, 0, 0), Vector3f(1, 1, 1)};
    // Both are unit vectors, as 0.81 + 0.19 = 1. They differ in the sign of z, which is stored
    // apart from x and y as 0 for negative and 1 for positive.
    const Vector3f n[2] = {Vector3f(0.9f, 0.0f, -std::sqrt(0.19f)), Vector3f(0.0f, 0.9f, std::sqrt(0.19f))};
    m.SetVertices(p, 2);
    m.SetNormals(n, 2);
    CompressedMesh block;
    CompressedMesh::Compress(block, m, 1);
    EXPECT_EQ(block.m_NormalSigns.Get(0), 0u);
    EXPECT_EQ(block.m_NormalSigns.Get(1), 1u);
    // x and y both at their largest code: 0.9 and 0.9, squares above 1.
    block.m_Normals.m_Data.assign(block.m_Normals.m_Data.size(), 0xFF);
    Mesh& back = NewMesh();
    std::string reason;
    ASSERT_TRUE(CompressedMesh::Decompress(block, back, reason));
    Vector3f out[2];
    back.GetNormals(out);
    EXPECT_NEAR(out[0].x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(out[0].y, std::sqrt(0.5f), 1e-5f);
    EXPECT_EQ(out[0].z, 0.0f);

    // Compressing again replaces the overwritten codes, and decoding into the same mesh replaces
    // its earlier normals.
    CompressedMesh::Compress(block, m, 1);
    ASSERT_TRUE(CompressedMesh::Decompress(block, back, reason));
    back.GetNormals(out);
    EXPECT_NEAR(out[0].z, -std::sqrt(0.19f), 0.02f);
    EXPECT_NEAR(out[1].z, std::sqrt(0.19f), 0.02f);
}

TEST_F(MeshCompressionTest, SecondUvsWithoutFirstAreDroppedWithAnError)
{
    Mesh& m = NewMesh();
    const Vector3f p[2] = {Vector3f(0, 0, 0), Vector3f(1, 1, 1)};
    const Vector2f uv[2] = {Vector2f(0, 0), Vector2f(1, 1)};
    m.SetVertices(p, 2);
    // Only the second set is given. The block must then hold no texture coordinates at all, rather
    // than pass the second set off as the first.
    m.SetUv(1, uv, 2);
    LogCapture log;
    CompressedMesh block;
    CompressedMesh::Compress(block, m, 2);
    EXPECT_TRUE(log.Contains("UVs will be dropped"));
    EXPECT_EQ(block.m_UV.m_NumItems, 0u);
}

// One damaged vector per case; a refused block must leave the mesh alone.
TEST_F(MeshCompressionTest, DamagedCompressedBlocksAreRefused)
{
    std::mt19937 random(9);
    // With 12 vertices a full block holds 36 position values, 24 normal and 24 tangent values, 12
    // normal signs, 24 tangent signs, 48 texture values for two sets and 12 colours. The counts in
    // the cases below are chosen against these numbers.
    const Source s = RandomSource(random, 12);
    Mesh& source = FromSource(s);
    CompressedMesh good;
    CompressedMesh::Compress(good, source, 2);
    struct Case
    {
        const char* name;
        std::function<void(CompressedMesh&)> damage;
    };
    const Case cases[] = {
        {"vertex items not a multiple of 3", [](CompressedMesh& c) { c.m_Vertices.m_NumItems -= 1; }},
        {"vertex bits above 32", [](CompressedMesh& c) { c.m_Vertices.m_BitSize = 40; }},
        {"vertex data short", [](CompressedMesh& c) { c.m_Vertices.m_Data.pop_back(); }},
        {"vertex count past the limit", [](CompressedMesh& c) { c.m_Vertices.m_NumItems = 3 * 70000; }},
        {"vertex items x bits past 32 bits", [](CompressedMesh& c) {
             // 0x30000000 is a multiple of 3, so it passes the test for whole vertices. Times 32
             // bits it is 0x600000000, whose lower 32 bits are 0, so a 32-bit product would ask
             // for no data at all.
             c.m_Vertices.m_NumItems = 0x30000000;
             c.m_Vertices.m_BitSize = 32;
         }},
        {"uvs short", [](CompressedMesh& c) { c.m_UV.m_NumItems = 22; }},
        {"uvs between one and two sets", [](CompressedMesh& c) { c.m_UV.m_NumItems = 30; }},
        {"uv data short", [](CompressedMesh& c) { c.m_UV.m_Data.resize(3); }},
        {"normals longer than the vertices", [](CompressedMesh& c) { c.m_Normals.m_NumItems = 26; }},
        {"normal signs short", [](CompressedMesh& c) { c.m_NormalSigns.m_NumItems = 11; }},
        {"normal sign data short", [](CompressedMesh& c) { c.m_NormalSigns.m_Data.pop_back(); }},
        {"tangents short", [](CompressedMesh& c) { c.m_Tangents.m_NumItems = 20; }},
        {"tangent signs short", [](CompressedMesh& c) { c.m_TangentSigns.m_NumItems = 12; }},
        {"colours longer than the vertices", [](CompressedMesh& c) {
             // A well-formed vector of 13 entries: nothing but the count disagrees with the 12
             // vertices.
             std::vector<uint32_t> colors(13, 7);
             c.m_Colors.PackInts(colors.data(), colors.size());
         }},
        {"colour bits above 32", [](CompressedMesh& c) { c.m_Colors.m_BitSize = 33; }},
        {"weights past the last vertex", [](CompressedMesh& c) {
             // A weight of 31 completes a vertex by itself, so 13 of them describe one vertex too
             // many, with a bone index for each.
             std::vector<uint32_t> w(13, 31), b(13, 0);
             c.m_Weights.PackInts(w.data(), w.size());
             c.m_BoneIndices.PackInts(b.data(), b.size());
         }},
        {"bone list runs out", [](CompressedMesh& c) { c.m_BoneIndices.m_NumItems -= 1; }},
        {"weight above 31", [](CompressedMesh& c) {
             // 31 is a full weight, so 40 would leave a negative remainder for the other bones.
             const uint32_t w[1] = {40}, b[1] = {0};
             c.m_Weights.PackInts(w, 1);
             c.m_BoneIndices.PackInts(b, 1);
         }},
        {"index above 16 bits", [](CompressedMesh& c) {
             // 70000 cut to 16 bits would become 4464, so the value has to be checked before it is
             // narrowed.
             const uint32_t t[3] = {0, 1, 70000};
             c.m_Triangles.PackInts(t, 3);
         }},
        {"index data short", [](CompressedMesh& c) { c.m_Triangles.m_Data.pop_back(); }},
        {"a billion zero-bit indices", [](CompressedMesh& c) {
             // Items of zero bits need no data, so the length check passes with an empty array.
             // The count itself must be limited before memory is sized from it.
             c.m_Triangles.m_NumItems = 0x40000000;
             c.m_Triangles.m_BitSize = 0;
             c.m_Triangles.m_Data.clear();
         }},
        {"a billion zero-bit bind-pose values", [](CompressedMesh& c) {
             // This count divides evenly by the 16 values of a matrix, so the test for whole poses
             // does not catch it.
             c.m_BindPoses.m_NumItems = 0x40000000;
             c.m_BindPoses.m_BitSize = 0;
             c.m_BindPoses.m_Data.clear();
         }},
        {"a billion zero-bit skin weights", [](CompressedMesh& c) {
             c.m_Weights.m_NumItems = 0x3b000000;
             c.m_Weights.m_BitSize = 0;
             c.m_Weights.m_Data.clear();
         }},
        {"a billion zero-bit bone indices", [](CompressedMesh& c) {
             c.m_BoneIndices.m_NumItems = 0x3b000000;
             c.m_BoneIndices.m_BitSize = 0;
             c.m_BoneIndices.m_Data.clear();
         }},
        {"bind poses not whole", [](CompressedMesh& c) {
             // A bind pose takes 16 values; three are not a whole one.
             const float f[3] = {1, 2, 3};
             c.m_BindPoses.PackFloats(f, 1, sizeof(float), 3, 8, false);
         }},
    };
    for (const Case& c : cases)
    {
        // Each case damages its own copy, so faults do not add up and good stays usable for the
        // last check.
        CompressedMesh block = good;
        c.damage(block);
        // The target starts with 4 vertices and 6 indices, so even a partial write by a refused
        // block would show in the counts.
        Mesh& target = GridMesh(1, 1);
        std::string reason;
        EXPECT_FALSE(CompressedMesh::Decompress(block, target, reason)) << c.name;
        EXPECT_FALSE(reason.empty()) << c.name;
        EXPECT_EQ(target.GetVertexCount(), 4u) << c.name;
        EXPECT_EQ(target.GetTotalIndexCount(), 6u) << c.name;
    }
    Mesh& target = NewMesh();
    std::string reason;
    // The undamaged block must be accepted, otherwise the refusals above would prove nothing about
    // the damage.
    EXPECT_TRUE(CompressedMesh::Decompress(good, target, reason)) << reason;
    EXPECT_EQ(target.GetVertexCount(), 12u);
}
