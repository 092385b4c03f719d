/*
 * Checks the CPU copy of vertex data that BufferedVBO keeps, and the static layout helpers of VBO.
 * TestVBO stubs out uploads and draws so that the copying, mapping and size code runs without a
 * device. TwoStreams supplies a valid 48-byte source which the tests use as it is or spoil in one
 * field. A stream can be mapped once it is dynamic and a copy has been buffered, so the order of
 * those calls matters in the mapping test.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/GfxDevice/VBO.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// The using declaration makes the base's data pointer public, so tests can check its alignment and
// offsets into it.
class TestVBO : public BufferedVBO
{
public:
    void UpdateVertexData(const VertexBufferData&) override {}
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const ChannelBindings&, UInt32, UInt32, GfxPrimitiveType, UInt32, UInt32) override {}
    void DrawCustomIndexed(const ChannelBindings&, void*, UInt32, GfxPrimitiveType, UInt32, UInt32, UInt32) override {}
    bool IsVertexBufferLost() const override { return false; }
    using BufferedVBO::m_VertexData;
};

// Two streams of three vertices: positions (stride 12) then colours (stride 4).
struct TwoStreams
{
    // 3 * 12 bytes of positions plus 3 * 4 bytes of colours, packed without a gap.
    std::vector<UInt8> bytes = std::vector<UInt8>(48);
    VertexBufferData data;
    TwoStreams()
    {
        // Each byte holds its own index, so a copy taken from the wrong offset would compare
        // unequal.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = UInt8(i);
        data.buffer = bytes.data();
        data.bufferSize = int32_t(bytes.size());
        data.vertexCount = 3;
        data.streams[0].channelMask = 1u << kShaderChannelVertex;
        data.streams[0].offset = 0;
        data.streams[0].stride = 12;
        data.streams[1].channelMask = 1u << kShaderChannelColor;
        data.streams[1].offset = 36;
        data.streams[1].stride = 4;
        data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        data.channels[kShaderChannelColor] = ChannelInfo{1, 0, kChannelFormatColor, 1};
    }
};
}

TEST(BufferedVBO, StreamsStartOnSixteenByteBoundaries)
{
    TwoStreams s;
    TestVBO vbo;
    ASSERT_TRUE(vbo.BufferVertexData(s.data));
    EXPECT_EQ(vbo.GetBufferedStream(0).offset, 0u);
    // The first stream takes 36 bytes, rounded up to 48. In the source the colours start at 36, so
    // the copy has a different layout.
    EXPECT_EQ(vbo.GetBufferedStream(1).offset, 48u);
    // 48 + 12 = 60, rounded up to 64. The allocation then holds 16 bytes more than the data.
    EXPECT_EQ(vbo.GetBufferedDataSize(), 64u);
    EXPECT_EQ(vbo.GetAllocatedSize(), 80u);
    EXPECT_EQ(vbo.GetRuntimeMemorySize(), 80);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(vbo.m_VertexData) % 32, 0u);
    EXPECT_EQ(std::memcmp(vbo.GetVertexStreamData(1), s.bytes.data() + 36, 12), 0);

    // Starts at a value no lookup returns, so the check proves the stride was written.
    int stride = -1;
    EXPECT_EQ(vbo.GetChannelPointer(kShaderChannelColor, stride), vbo.m_VertexData + 48);
    EXPECT_EQ(stride, 4);
    // A channel absent from the data gives a null pointer and also sets the stride to 0.
    EXPECT_EQ(vbo.GetChannelPointer(kShaderChannelNormal, stride), nullptr);
    EXPECT_EQ(stride, 0);
}

TEST(BufferedVBO, DynamicCopyKeepsOnlyDynamicStreams)
{
    TwoStreams s;
    s.data.streams[1].channelMask = 0;
    TestVBO vbo;
    ASSERT_TRUE(vbo.BufferDynamicVertexData(s.data));
    // No stream has been made dynamic yet, so nothing is copied. The call still succeeds and holds
    // the 16 extra bytes.
    EXPECT_EQ(vbo.GetBufferedDataSize(), 0u);
    EXPECT_EQ(vbo.GetAllocatedSize(), 16u);

    vbo.SetVertexStreamMode(0, kStreamModeDynamic);
    ASSERT_TRUE(vbo.BufferDynamicVertexData(s.data));
    // The 36 bytes of positions, rounded up to 48.
    EXPECT_EQ(vbo.GetBufferedDataSize(), 48u);
}

TEST(BufferedVBO, MappingNeedsADynamicStreamAndACopy)
{
    TwoStreams s;
    TestVBO vbo;
    VertexStreamData out;
    vbo.SetVertexStreamMode(1, kStreamModeDynamic);
    // The stream's mode is already right here, so what stops the mapping is the absent copy.
    EXPECT_FALSE(vbo.MapVertexStream(out, 1)) << "no CPU copy yet";
    ASSERT_TRUE(vbo.BufferVertexData(s.data));
    EXPECT_FALSE(vbo.MapVertexStream(out, 0)) << "static stream";
    EXPECT_FALSE(vbo.MapVertexStream(out, 7)) << "no such stream";
    ASSERT_TRUE(vbo.MapVertexStream(out, 1));
    EXPECT_TRUE(vbo.IsVertexStreamMapped(1));
    EXPECT_EQ(out.stride, 4);
    EXPECT_EQ(out.vertexCount, 3);
    EXPECT_EQ(out.channelMask, 1u << kShaderChannelColor);
    vbo.UnmapVertexStream(1);
    EXPECT_FALSE(vbo.IsVertexStreamMapped(1));
    vbo.UnbufferVertexData();
    EXPECT_EQ(vbo.GetRuntimeMemorySize(), 0);
    // The stream is still dynamic, but with the copy released there is nothing left to point at.
    EXPECT_FALSE(vbo.MapVertexStream(out, 1));
}

TEST(BufferedVBO, StreamsThatRunPastTheirDataAreRefused)
{
    struct Case
    {
        const char* what;
        void (*change)(VertexBufferData&);
    };
    // Each change breaks one field of a valid source. With four vertices the colours would end at
    // 36 + 16 = 52, past the 48 bytes. A size of 40 falls short of the 48 needed. The huge count
    // times a stride of 12 does not fit in 32 bits, so a wrapped product could look small enough.
    const Case cases[] = {
        {"offset past the data", [](VertexBufferData& d) { d.streams[1].offset = 1000; }},
        {"stride times count past the data", [](VertexBufferData& d) { d.vertexCount = 4; }},
        {"huge vertex count", [](VertexBufferData& d) { d.vertexCount = 0x7FFFFFFF; }},
        {"no data pointer", [](VertexBufferData& d) { d.buffer = nullptr; }},
        {"data size smaller than the streams", [](VertexBufferData& d) { d.bufferSize = 40; }},
    };
    for (const Case& c : cases)
    {
        TwoStreams s;
        c.change(s.data);
        TestVBO vbo;
        LogCapture log;
        EXPECT_FALSE(vbo.BufferVertexData(s.data)) << c.what;
        // A refused buffer must leave no partial copy behind: no memory counted and no stream
        // pointer.
        EXPECT_EQ(vbo.GetRuntimeMemorySize(), 0) << c.what;
        EXPECT_EQ(vbo.GetVertexStreamData(0), nullptr) << c.what;
    }
}

TEST(VBOLayout, DefaultChannelsAndQuadConversion)
{
    const UInt32 mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    // Position 12, colour 4 and texture coordinate 8 bytes.
    EXPECT_EQ(VBO::GetDefaultVertexStride(mask), 24);
    EXPECT_EQ(VBO::GetDefaultChannelSize(kShaderChannelTangent), 16);
    EXPECT_EQ(VBO::GetDefaultChannelDimension(kShaderChannelColor), 1);
    EXPECT_EQ(VBO::GetDefaultChannelFormat(kShaderChannelColor), kChannelFormatColor);
    EXPECT_EQ(VBO::GetDefaultChannelSize(6), 0);

    const UInt16 quads[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    UInt16 out[12] = {};
    // The second argument is the room in bytes, not in indices: 12 bytes hold six 16-bit indices,
    // so one of the two quads fits.
    EXPECT_EQ(VBO::ConvertQuadsToTriangles(out, 12, quads, 2), 1u);
    // The seventh index is included to show that it is still 0. A second quad would have put 4
    // there.
    EXPECT_EQ(std::vector<UInt16>(out, out + 7), (std::vector<UInt16>{0, 1, 2, 0, 2, 3, 0}));
    EXPECT_EQ(VBO::ConvertQuadsToTriangles(out, sizeof(out), quads, 2), 2u);
    EXPECT_EQ(std::vector<UInt16>(out + 6, out + 12), (std::vector<UInt16>{4, 5, 6, 4, 6, 7}));
}
