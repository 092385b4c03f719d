/*
 * Checks the deformation functions against values worked out by hand. Small builders make bones,
 * byte streams and records, and BlendFixture bundles a complete blend-shape setup around one
 * channel. The skinning tests cross each bone count with packed and interleaved layouts, so both
 * the vector kernels and the scalar loop are held to the same numbers. The others cover frame
 * interpolation, out-of-range mesh data, the order of blending and skinning, refused records and
 * the owned block. The records point into local buffers, which must outlive each call.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <vector>
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/VectorKernels.h"
#include "Runtime/GfxDevice/Skinning/BlendShapeData.h"
#include "Runtime/GfxDevice/Skinning/SkinMeshInfo.h"

namespace
{
// Bones: 0 translates by (10, 0, 0), 1 scales by 2, 2 turns 90 degrees about
// z ((x, y, z) -> (-y, x, z)), 3 translates by (0, 0, -4).
std::vector<Matrix4x4f> MakeBones()
{
    std::vector<Matrix4x4f> bones(4);
    for (Matrix4x4f& m : bones)
        m.SetIdentity();
    bones[0].SetPosition(Vector3f(10, 0, 0));
    // Get takes row, then column. Only the three diagonal scale elements change, so the bone still
    // has no translation.
    bones[1].Get(0, 0) = bones[1].Get(1, 1) = bones[1].Get(2, 2) = 2.0f;
    bones[2].Get(0, 0) = 0.0f;
    // Row 0 becomes (0, -1, 0) and row 1 becomes (1, 0, 0), so the test position (1, 2, 3) lands
    // on (-2, 1, 3).
    bones[2].Get(0, 1) = -1.0f;
    bones[2].Get(1, 0) = 1.0f;
    bones[2].Get(1, 1) = 0.0f;
    bones[3].SetPosition(Vector3f(0, 0, -4));
    return bones;
}

// One vertex: position (1, 2, 3), normal (1, 0, 0), tangent (0, 1, 0, -1).
const float kPosition[3] = {1, 2, 3};
const float kNormal[3] = {1, 0, 0};
// The w of -1 differs from the other components, so a kernel that overwrote or transformed it
// would show.
const float kTangent[4] = {0, 1, 0, -1};

// Sizes and offsets are in bytes. MakeInfo turns an offset of -1 into a cleared flag and an offset
// of 0.
struct Layout
{
    const char* name;
    int stride;
    int normalOffset; // -1: none
    int tangentOffset;
};

// Packed layouts take the vector kernels, the others the plain loop.
const Layout kLayouts[] = {
    {"position", 12, -1, -1},
    {"position+normal", 24, 12, -1},
    {"position+normal+tangent", 40, 12, 24},
    {"interleaved with a colour and uv", 52, 16, 32},
};

// Each vertex gets the same values; bytes that belong to no channel keep the filler. In the
// 52-byte layout these are bytes 12 to 15, 28 to 31 and 48 to 51.
std::vector<uint8_t> MakeStream(const Layout& layout, int vertexCount, uint8_t filler)
{
    std::vector<uint8_t> stream(size_t(layout.stride) * vertexCount, filler);
    for (int v = 0; v < vertexCount; ++v)
    {
        uint8_t* vertex = stream.data() + size_t(v) * layout.stride;
        std::memcpy(vertex, kPosition, sizeof(kPosition));
        if (layout.normalOffset >= 0)
            std::memcpy(vertex + layout.normalOffset, kNormal, sizeof(kNormal));
        if (layout.tangentOffset >= 0)
            std::memcpy(vertex + layout.tangentOffset, kTangent, sizeof(kTangent));
    }
    return stream;
}

// The record keeps raw pointers into both vectors, so they must not be resized or destroyed while
// it is in use. Bone and blend-shape counts stay 0, which makes the result a plain copy until a
// test adds more.
SkinMeshInfo MakeInfo(const Layout& layout, const std::vector<uint8_t>& source, std::vector<uint8_t>& destination, int vertexCount)
{
    SkinMeshInfo info;
    info.sourceVertices = source.data();
    info.destinationVertices = destination.data();
    info.sourceStride = info.destinationStride = layout.stride;
    info.skinNormals = layout.normalOffset >= 0;
    info.skinTangents = layout.tangentOffset >= 0;
    info.normalOffset = layout.normalOffset >= 0 ? layout.normalOffset : 0;
    info.tangentOffset = layout.tangentOffset >= 0 ? layout.tangentOffset : 0;
    info.vertexCount = vertexCount;
    return info;
}

// Values are copied out of the byte buffer before comparing, so the data needs no float alignment.
// The tolerance leaves room for rounding in the kernels.
void ExpectFloats(const uint8_t* data, const std::vector<float>& expected, const char* what)
{
    for (size_t i = 0; i < expected.size(); ++i)
    {
        float value;
        std::memcpy(&value, data + i * sizeof(float), sizeof(float));
        EXPECT_NEAR(value, expected[i], 1e-5f) << what << " component " << i;
    }
}

// Only the influence that matches bonesPerVertex is used; the others are left empty. The expected
// tangent has no w because the test expects -1 there in every case.
struct BoneCase
{
    const char* name;
    int bonesPerVertex;
    int32_t one;
    BoneInfluence2 two;
    BoneInfluence four;
    float position[3];
    float normal[3];
    float tangent[3];
};

// Expected directions are not unit length, since skinning does not renormalize. Half of bone 0 and
// half of bone 1 give a normal x of 0.5 x 1 + 0.5 x 2 = 1.5.
const BoneCase kBoneCases[] = {
    {"one bone (turn)", 1, 2, {}, {}, {-2, 1, 3}, {0, 1, 0}, {-1, 0, 0}},
    // Halfway between (11, 2, 3) of bone 0 and (2, 4, 6) of bone 1.
    {"two bones, half each", 2, 0, {{0.5f, 0.5f}, {0, 1}}, {}, {6.5f, 3, 4.5f}, {1.5f, 0, 0}, {0, 1.5f, 0}},
    // 0.25 x (T0 + S + R + T3): 3x3 = (4I + R) / 4, translation (2.5, 0, -1).
    {"four bones, a quarter each", 4, 0, {}, {{0.25f, 0.25f, 0.25f, 0.25f}, {0, 1, 2, 3}}, {3, 2.25f, 2.75f}, {1, 0.25f, 0},
        {-0.25f, 1, 0}},
};
}

// Three equal vertices also prove that source, influences and destination advance together: a
// wrong step would spoil the second or third one.
TEST(SkinVertices, BonesTimesLayoutsAgainstHandComputedValues)
{
    const std::vector<Matrix4x4f> bones = MakeBones();
    const int kVertices = 3;
    for (const BoneCase& c : kBoneCases)
        for (const Layout& layout : kLayouts)
        {
            SCOPED_TRACE(std::string(c.name) + ", " + layout.name);
            const std::vector<uint8_t> source = MakeStream(layout, kVertices, 0x5A);
            // The destination starts with a different byte from the source filler, so a copied gap
            // (0x5A) can be told from an untouched one (0xEE).
            std::vector<uint8_t> destination(source.size(), 0xEE);
            SkinMeshInfo info = MakeInfo(layout, source, destination, kVertices);
            std::vector<int32_t> one(kVertices, c.one);
            std::vector<BoneInfluence2> two(kVertices, c.two);
            std::vector<BoneInfluence> four(kVertices, c.four);
            info.bonesPerVertex = c.bonesPerVertex;
            // The pointer must have the element type that bonesPerVertex implies, because the
            // record carries it as a plain void pointer.
            info.influences = c.bonesPerVertex == 1 ? static_cast<const void*>(one.data())
                              : c.bonesPerVertex == 2 ? static_cast<const void*>(two.data())
                                                      : static_cast<const void*>(four.data());
            info.boneCount = int32_t(bones.size());
            // The record's field is not const, but skinning only reads the matrices.
            info.skinMatrices = const_cast<Matrix4x4f*>(bones.data());
            DeformSkinnedMesh(info);
            for (int v = 0; v < kVertices; ++v)
            {
                const uint8_t* vertex = destination.data() + size_t(v) * layout.stride;
                ExpectFloats(vertex, {c.position[0], c.position[1], c.position[2]}, "position");
                if (layout.normalOffset >= 0)
                    ExpectFloats(vertex + layout.normalOffset, {c.normal[0], c.normal[1], c.normal[2]}, "normal");
                if (layout.tangentOffset >= 0)
                    ExpectFloats(vertex + layout.tangentOffset, {c.tangent[0], c.tangent[1], c.tangent[2], -1.0f}, "tangent");
                // Bytes outside the three channels are never written.
                for (int b = 0; b < layout.stride; ++b)
                {
                    // A position and a normal take 12 bytes each and a tangent 16. The packed
                    // layouts have no byte left over, so the check below bites only for the
                    // 52-byte one.
                    const bool inPosition = b < 12;
                    const bool inNormal = layout.normalOffset >= 0 && b >= layout.normalOffset && b < layout.normalOffset + 12;
                    const bool inTangent = layout.tangentOffset >= 0 && b >= layout.tangentOffset && b < layout.tangentOffset + 16;
                    if (!inPosition && !inNormal && !inTangent)
                    {
                        EXPECT_EQ(vertex[b], 0xEE) << "byte " << b;
                    }
                }
            }
        }
}

// A 28-byte stride fits none of the packed kernels, so this goes through the scalar loop, where
// tangents depend on normals.
TEST(SkinVertices, TangentsWithoutNormalsMoveOnlyPositions)
{
    // Position then tangent: the tangent is neither read nor written.
    const Layout layout = {"position+tangent", 28, -1, 12};
    const std::vector<uint8_t> source = MakeStream(layout, 1, 0);
    std::vector<uint8_t> destination(source.size(), 0xEE);
    SkinMeshInfo info = MakeInfo(layout, source, destination, 1);
    info.skinTangents = true;
    const std::vector<Matrix4x4f> bones = MakeBones();
    const int32_t influence = 2;
    info.bonesPerVertex = 1;
    info.influences = &influence;
    info.boneCount = 4;
    info.skinMatrices = const_cast<Matrix4x4f*>(bones.data());
    DeformSkinnedMesh(info);
    ExpectFloats(destination.data(), {-2, 1, 3}, "position");
    // The tangent's 16 bytes keep the initial fill: they are not even copied from the source.
    for (int b = 12; b < 28; ++b)
        EXPECT_EQ(destination[b], 0xEE);
}

namespace
{
// Vertex 0 of a position+normal+tangent stream; channel 0 has the given
// frames, each moving position by (frame + 1) along its own axis and the
// normal and tangent by the same delta.
struct BlendFixture
{
    // The members below are initialized in order and build on one another: source needs layout,
    // and destination needs the size of source.
    const Layout layout = kLayouts[2];
    std::vector<uint8_t> source = MakeStream(layout, 2, 0);
    std::vector<uint8_t> destination = std::vector<uint8_t>(source.size(), 0);
    BlendShapeData data;
    float weights[2] = {0, 0};
    SkinMeshInfo info;

    // The record points at this object's own buffers, weights and data, so a copied or moved
    // fixture would still refer to the old one. Build each fixture where it is used.
    explicit BlendFixture(const std::vector<float>& fullWeights)
    {
        MeshBlendShapeChannel channel;
        channel.name = "smile";
        channel.frameIndex = 0;
        channel.frameCount = int32_t(fullWeights.size());
        data.channels.push_back(channel);
        for (size_t f = 0; f < fullWeights.size(); ++f)
        {
            BlendShapeVertex delta;
            // Frame f moves by exactly 1 along axis f, so the movement on an axis reads directly
            // as that frame's share. This allows at most three frames.
            delta.vertex[int(f)] = 1.0f;
            delta.normal[int(f)] = 1.0f;
            delta.tangent[int(f)] = 1.0f;
            delta.index = 0;
            data.vertices.push_back(delta);
            MeshBlendShape shape;
            shape.firstVertex = uint32_t(f);
            shape.vertexCount = 1;
            shape.hasNormals = shape.hasTangents = true;
            data.shapes.push_back(shape);
            data.fullWeights.push_back(fullWeights[f]);
        }
        // Two vertices, but the deltas only name vertex 0, so vertex 1 shows whether anything else
        // is touched.
        info = MakeInfo(layout, source, destination, 2);
        info.blendShapeCount = 1;
        // The array has room for a second weight, which lets a test raise blendShapeCount to 2
        // without reading past it.
        info.blendShapeWeights = weights;
        info.blendShapes = &data;
    }
    // Each run starts again from the unchanged source, so results do not pile up over several
    // calls.
    void Run(float weight)
    {
        weights[0] = weight;
        DeformSkinnedMesh(info);
    }
    // The movement of vertex 0 along x and y.
    float Moved(int axis, int offset = 0) const
    {
        float value;
        std::memcpy(&value, destination.data() + offset + axis * sizeof(float), sizeof(float));
        // The offset must be 0, 12 or 24, the three channel starts of this layout; it picks the
        // base values to subtract.
        const float* base = offset == 0 ? kPosition : offset == 12 ? kNormal : kTangent;
        return value - base[axis];
    }
};

struct BlendCase
{
    std::vector<float> fullWeights;
    float weight;
    float movedX; // frame 0's share
    float movedY; // frame 1's share
};
}

TEST(ApplyBlendShapes, WeightsBetweenAndBeyondFrames)
{
    // The shares follow from the full weights. For 50 and 100 at weight 75, t is (75 - 50) / 50 =
    // 0.5, half of each frame; at 25 the first frame alone gets 25 / 50 = 0.5. Weight 0.0001
    // equals the cutoff and still counts as nothing.
    const BlendCase cases[] = {
        {{100}, 50, 0.5f, 0},
        {{100}, 150, 1, 0}, // clamped to one whole frame
        {{50, 100}, 75, 0.5f, 0.5f},
        {{50, 100}, 25, 0.5f, 0},
        {{50, 100}, 120, 0, 1}, // the last frame at full strength
        {{100}, -20, 0, 0},
        {{100}, 0.0001f, 0, 0},
        {{20, 60, 100}, 80, 0, 0}, // checked below: frames 1 and 2 half each
    };
    for (const BlendCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fullWeights.size() << " frames, weight " << c.weight);
        BlendFixture f(c.fullWeights);
        f.Run(c.weight);
        // Weight 80 lies between 60 and 100, so frame 0 must have no share at all. The table's two
        // columns cannot hold the third axis, hence the separate checks.
        if (c.fullWeights.size() == 3)
        {
            EXPECT_NEAR(f.Moved(0), 0, 1e-6f);
            EXPECT_NEAR(f.Moved(1), 0.5f, 1e-6f);
            EXPECT_NEAR(f.Moved(2), 0.5f, 1e-6f);
            continue;
        }
        EXPECT_NEAR(f.Moved(0), c.movedX, 1e-6f);
        EXPECT_NEAR(f.Moved(1), c.movedY, 1e-6f);
        // Normals and tangents move with the same share; tangent w stays.
        EXPECT_NEAR(f.Moved(0, 12), c.movedX, 1e-6f);
        // Offset 24 is the tangent, and axis 1 there starts at 1, which Moved subtracts.
        EXPECT_NEAR(f.Moved(1, 24), c.movedY, 1e-6f);
        float w;
        // Byte 36 is the tangent's fourth float, 24 + 3 x 4. It is compared exactly because no
        // arithmetic may touch it.
        std::memcpy(&w, f.destination.data() + 36, sizeof(float));
        EXPECT_EQ(w, -1.0f);
        // Vertex 1 has no deltas.
        EXPECT_EQ(0, std::memcmp(f.destination.data() + 40, f.source.data() + 40, 40));
    }
}

TEST(ApplyBlendShapes, StreamWithoutNormalsOrFramesWithoutThemKeepTheirDirections)
{
    BlendFixture f({100});
    // The shape still has normals, so this separates the shape's own tangent flag from the
    // stream's flags.
    f.data.shapes[0].hasTangents = false;
    f.Run(100);
    EXPECT_NEAR(f.Moved(0, 12), 1, 1e-6f);
    EXPECT_NEAR(f.Moved(0, 24), 0, 1e-6f);

    BlendFixture g({100});
    // The offsets and stride stay valid, so the directions are still copied from the source; only
    // their deltas are dropped.
    g.info.skinNormals = false; // tangents follow normals
    g.Run(100);
    EXPECT_NEAR(g.Moved(0), 1, 1e-6f);
    EXPECT_NEAR(g.Moved(0, 12), 0, 1e-6f);
    EXPECT_NEAR(g.Moved(0, 24), 0, 1e-6f);
}

TEST(ApplyBlendShapes, RangesOutsideTheDataAreSkipped)
{
    // Mesh files are outside input: every range is bounded before use.
    struct Corruption
    {
        const char* name;
        void (*apply)(BlendShapeData&);
    };
    // Each entry breaks one link in the chain from channel to shape to delta to vertex. The stream
    // has 2 vertices, so target 2 is the first one out of range; the data has 1 shape and 1 delta,
    // so 9 frames or a first delta of 7 also fall outside.
    const Corruption corruptions[] = {
        {"target vertex past the stream", [](BlendShapeData& d) { d.vertices[0].index = 2; }},
        {"shape past the deltas", [](BlendShapeData& d) { d.shapes[0].vertexCount = 0xFFFFFFFFu; }},
        {"first delta past the deltas", [](BlendShapeData& d) { d.shapes[0].firstVertex = 7; }},
        {"frames past the shapes", [](BlendShapeData& d) { d.channels[0].frameCount = 9; }},
        {"negative first frame", [](BlendShapeData& d) { d.channels[0].frameIndex = -1; }},
        {"full weights missing", [](BlendShapeData& d) { d.fullWeights.clear(); }},
    };
    for (const Corruption& c : corruptions)
    {
        SCOPED_TRACE(c.name);
        BlendFixture f({100});
        c.apply(f.data);
        // At weight 100 the intact data would move vertex 0 by 1, so equality with the source
        // proves that the broken part was skipped and the copy still made.
        f.Run(100);
        EXPECT_EQ(f.destination, f.source);
    }
    // More weights than the mesh has channels: the extra ones are ignored.
    BlendFixture f({100});
    // The count now exceeds the single channel; the smaller of the two bounds the loop, so the
    // second weight is not applied.
    f.info.blendShapeCount = 2;
    f.weights[1] = 100;
    f.Run(100);
    EXPECT_NEAR(f.Moved(0), 1, 1e-6f);
}

TEST(DeformSkinnedMesh, BlendShapesComeBeforeBones)
{
    // Having both a channel and bones takes the path through the scratch stream.
    BlendFixture f({100});
    const std::vector<Matrix4x4f> bones = MakeBones();
    // One index per vertex is needed, including vertex 1, which has no deltas.
    const int32_t influences[2] = {1, 1}; // scale by 2
    f.info.bonesPerVertex = 1;
    f.info.influences = influences;
    f.info.boneCount = 4;
    f.info.skinMatrices = const_cast<Matrix4x4f*>(bones.data());
    f.Run(100);
    // (1, 2, 3) + (1, 0, 0), then doubled; the other order would give (3, 4, 6).
    ExpectFloats(f.destination.data(), {4, 4, 6}, "position");
    ExpectFloats(f.destination.data() + 40, {2, 4, 6}, "untouched vertex");
    // The source is read, never written.
    EXPECT_EQ(f.source, MakeStream(f.layout, 2, 0));
}

TEST(DeformSkinnedMesh, NeitherBonesNorBlendShapesCopiesAndInvalidRecordsWriteNothing)
{
    const Layout& layout = kLayouts[3];
    const std::vector<uint8_t> source = MakeStream(layout, 2, 0x33);
    std::vector<uint8_t> destination(source.size(), 0);
    SkinMeshInfo info = MakeInfo(layout, source, destination, 2);
    // Goes through the job entry, so the cast from user data is covered as well. The whole 52-byte
    // vertices must arrive, filler included.
    SkinMeshJob(&info);
    EXPECT_EQ(destination, source);

    const std::vector<Matrix4x4f> bones = MakeBones();
    struct Bad
    {
        const char* name;
        void (*apply)(SkinMeshInfo&);
    };
    // Each entry spoils one field of a record that is otherwise valid. With stride 52, a normal at
    // 44 ends at 56, and so does a tangent at 40.
    const Bad bad[] = {
        {"strides differ", [](SkinMeshInfo& i) { i.destinationStride = 40; }},
        {"normal past the vertex", [](SkinMeshInfo& i) { i.normalOffset = 44; }},
        {"tangent past the vertex", [](SkinMeshInfo& i) { i.tangentOffset = 40; }},
        {"three bones per vertex", [](SkinMeshInfo& i) { i.bonesPerVertex = 3; }},
        {"bones without influences", [](SkinMeshInfo& i) { i.influences = nullptr; }},
        {"weights without blend-shape data", [](SkinMeshInfo& i) { i.blendShapeCount = 1; }},
        {"no destination", [](SkinMeshInfo& i) { i.destinationVertices = nullptr; }},
        {"negative vertex count", [](SkinMeshInfo& i) { i.vertexCount = -1; }},
    };
    const int32_t influences[2] = {0, 0};
    for (const Bad& b : bad)
    {
        SCOPED_TRACE(b.name);
        // A fresh zeroed buffer for each case, so one case cannot hide a write made by another.
        std::vector<uint8_t> untouched(source.size(), 0);
        SkinMeshInfo skinned = MakeInfo(layout, source, untouched, 2);
        skinned.bonesPerVertex = 1;
        skinned.influences = influences;
        skinned.boneCount = 4;
        skinned.skinMatrices = const_cast<Matrix4x4f*>(bones.data());
        b.apply(skinned);
        EXPECT_FALSE(skinned.IsValid());
        // This case has no buffer attached to the record, so the IsValid check above is all it
        // needs.
        if (skinned.destinationVertices == nullptr)
            continue;
        DeformSkinnedMesh(skinned);
        EXPECT_EQ(untouched, std::vector<uint8_t>(source.size(), 0));
    }
}

TEST(SkinMeshInfo, AllocateAndRelease)
{
    SkinMeshInfo info;
    info.boneCount = 3;
    // Unequal counts, so swapping the two sizes would put the weights at the wrong place.
    info.blendShapeCount = 5;
    ASSERT_TRUE(info.Allocate());
    ASSERT_NE(info.ownedBlock, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(info.ownedBlock) % 64, 0u);
    EXPECT_EQ(static_cast<void*>(info.skinMatrices), info.ownedBlock);
    // The weights begin right after the third matrix, with no padding between.
    EXPECT_EQ(reinterpret_cast<char*>(info.blendShapeWeights), reinterpret_cast<char*>(info.ownedBlock) + 3 * sizeof(Matrix4x4f));
    info.blendShapeWeights[4] = 1.0f; // the whole block is usable
    info.Release();
    EXPECT_EQ(info.ownedBlock, nullptr);
    EXPECT_EQ(info.skinMatrices, nullptr);
    EXPECT_EQ(info.blendShapeWeights, nullptr);
    // The first call cleared the pointer, so the second has nothing to free.
    info.Release();

    SkinMeshInfo empty;
    // With both counts 0, success comes with no block, so a null ownedBlock alone does not mean
    // failure.
    EXPECT_TRUE(empty.Allocate());
    EXPECT_EQ(empty.ownedBlock, nullptr);

    SkinMeshInfo negative;
    // A negative count must be refused before it is converted to size_t, where -1 would become a
    // huge size.
    negative.boneCount = -1;
    EXPECT_FALSE(negative.Allocate());
    EXPECT_EQ(negative.ownedBlock, nullptr);
}
