/*
 * Tests the vertex buffer: where channels and streams are placed, what Resize keeps or converts,
 * and how normals are computed. Resize does both jobs here, growing the buffer and changing
 * formats, so most tests write values, resize and read them back. Offsets, pointers and stride
 * iterators describe the current layout and are fetched anew after a Resize.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include "Runtime/Image/BlitFloat.h"
#include "Runtime/Meshes/VertexData.h"

TEST(VertexData, SkinnedLayoutPlacesStreamsOnSixteenByteBoundaries)
{
    VertexData vd;
    // All six channels. Stream 0 takes position, normal and tangent (12 + 12 + 16 = 40 bytes),
    // stream 1 colour and two texture coordinates (4 + 8 + 8 = 20).
    vd.UpdateStreams(0x3f, 100, kStreamsLayoutSkinned, kChannelsLayoutFloat);
    EXPECT_EQ(vd.GetStream(0).offset, 0u);
    EXPECT_EQ(vd.GetStream(0).stride, 40);
    EXPECT_EQ(vd.GetStream(1).offset, 4000u);
    EXPECT_EQ(vd.GetStream(1).stride, 20);
    EXPECT_EQ(vd.GetDataSize(), 6000u);
    EXPECT_EQ(vd.GetVertexSize(), 60u);
    EXPECT_EQ(vd.GetChannel(kChannelTangent).offset, 24);
    EXPECT_EQ(vd.GetChannel(kChannelTexCoord1).offset, 12);
    // Three vertices fill 3 x 40 = 120 bytes, so the second stream moves up to 128; the 4000 above
    // was already a multiple of 16.
    vd.UpdateStreams(0x3f, 3, kStreamsLayoutSkinned, kChannelsLayoutFloat);
    EXPECT_EQ(vd.GetStream(1).offset, 128u);

    vd.UpdateStreams(0x3f, 1, kStreamsLayoutDefault, kChannelsLayoutFloat);
    const int offsets[6] = {0, 12, 24, 28, 36, 44};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(vd.GetChannel(c).offset, offsets[c]) << c;
    EXPECT_EQ(vd.GetStream(0).stride, 60);

    ASSERT_TRUE(vd.Resize(0, 0, kStreamsLayoutDefault, kChannelsLayoutFloat));
    EXPECT_EQ(vd.GetDataSize(), 0u);
    // Even an empty buffer hands out a pointer that is not null.
    EXPECT_NE(vd.GetDataPtr(), nullptr);
}

TEST(VertexData, ResizeKeepsCommonVerticesInBothStreams)
{
    VertexData vd;
    ASSERT_TRUE(vd.Resize(10, 0x1b, kStreamsLayoutSkinned, kChannelsLayoutFloat));
    auto pos = vd.MakeStrideIteratorVector3f(kChannelVertex);
    auto uv = vd.MakeStrideIteratorVector2f(kChannelTexCoord0);
    for (int v = 0; v < 10; ++v)
    {
        pos[v] = Vector3f(float(v), 1.0f, 2.0f);
        uv[v] = Vector2f(float(v) * 0.5f, 3.0f);
    }
    const uint32_t oldStream1 = vd.GetStream(1).offset;
    ASSERT_TRUE(vd.Resize(20, 0x1b, kStreamsLayoutSkinned, kChannelsLayoutFloat));
    // Stream 0 has 24 bytes a vertex, so stream 1 moves from 240 to 480. Copying the old buffer as
    // one block would therefore put the texture coordinates in the wrong place.
    EXPECT_NE(vd.GetStream(1).offset, oldStream1);
    pos = vd.MakeStrideIteratorVector3f(kChannelVertex);
    uv = vd.MakeStrideIteratorVector2f(kChannelTexCoord0);
    for (int v = 0; v < 10; ++v)
    {
        EXPECT_EQ(pos[v].x, float(v));
        EXPECT_EQ(uv[v].x, float(v) * 0.5f);
    }
}

TEST(VertexData, NarrowFormatsWidenToFloats)
{
    struct HalfCase
    {
        uint16_t half;
        float expected;
    };
    for (const HalfCase& c : {HalfCase{0x3C00, 1.0f}, HalfCase{0x0001, std::ldexp(1.0f, -24)}})
        EXPECT_EQ(HalfToFloat(c.half), c.expected) << c.half;
    // Checked apart from the value, because -0.0f == 0.0f holds and the next line alone would miss
    // a lost sign.
    EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)));
    EXPECT_EQ(HalfToFloat(0x8000), 0.0f);
    EXPECT_TRUE(std::isinf(HalfToFloat(0x7C00)) && HalfToFloat(0x7C00) > 0);
    EXPECT_TRUE(std::isnan(HalfToFloat(0x7E00)));

    // Byte normals (dimension 4) into float normals (dimension 3).
    VertexData vd;
    ASSERT_TRUE(vd.Resize(1, 0x03, kStreamsLayoutDefault, kChannelsLayoutByte));
    uint8_t* n = vd.GetDataPtr() + vd.GetChannel(kChannelNormal).offset;
    // The range 0 to 255 maps to -1 to 1, so 128 gives 128 / 255 x 2 - 1, about 0.0039. The fourth
    // byte has no place in the three floats and is dropped.
    n[0] = 0, n[1] = 255, n[2] = 128, n[3] = 7;
    ASSERT_TRUE(vd.Resize(1, 0x03, kStreamsLayoutDefault, kChannelsLayoutFloat));
    const Vector3f w = vd.MakeStrideIteratorVector3f(kChannelNormal)[0];
    EXPECT_EQ(w.x, -1.0f);
    EXPECT_EQ(w.y, 1.0f);
    EXPECT_NEAR(w.z, 0.0039f, 1e-4f);

    // Half texture coordinates widen with their two components.
    ASSERT_TRUE(vd.Resize(1, 0x09, kStreamsLayoutDefault, kChannelsLayoutHalf));
    // 1 and -1 as half floats, differing only in the sign bit.
    uint16_t halves[2] = {0x3C00, 0xBC00};
    std::memcpy(vd.GetDataPtr() + vd.GetChannel(kChannelTexCoord0).offset, halves, 4);
    ASSERT_TRUE(vd.Resize(1, 0x09, kStreamsLayoutDefault, kChannelsLayoutFloat));
    const Vector2f uv = vd.MakeStrideIteratorVector2f(kChannelTexCoord0)[0];
    EXPECT_EQ(uv.x, 1.0f);
    EXPECT_EQ(uv.y, -1.0f);
}

TEST(VertexData, FaceNormalsWeighByArea)
{
    VertexData vd;
    ASSERT_TRUE(vd.Resize(5, 0x03, kStreamsLayoutDefault, kChannelsLayoutFloat));
    auto p = vd.MakeStrideIteratorVector3f(kChannelVertex);
    p[0] = Vector3f(0, 0, 0), p[1] = Vector3f(1, 0, 0), p[2] = Vector3f(1, 1, 0), p[3] = Vector3f(0, 1, 0), p[4] = Vector3f(5, 5, 5);
    // Both triangles run counter-clockwise in the plane z = 0, so their normals point along +z.
    // Corners 0 and 2 get a share from each and must still come out with length 1.
    const uint32_t tris[6] = {0, 1, 2, 0, 2, 3};
    CalculateNormals(p, tris, 5, 2, vd.MakeStrideIteratorVector3f(kChannelNormal));
    auto n = vd.MakeStrideIteratorVector3f(kChannelNormal);
    for (int v = 0; v < 4; ++v)
        EXPECT_NEAR(n[v].z, 1.0f, 1e-6f) << v;
    // Vertex 4 belongs to no triangle and must get a zero normal, not the result of a division by
    // zero length.
    EXPECT_EQ(n[4].x, 0.0f);
    EXPECT_EQ(n[4].z, 0.0f);
}
