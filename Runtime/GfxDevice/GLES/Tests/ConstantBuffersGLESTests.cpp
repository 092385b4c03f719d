/*
 * Checks how ConstantBuffersGLES keeps uniform data on the CPU side and moves it to GL. Most tests
 * run on a fake ES 3 driver whose recorded calls are compared exactly, order and arguments
 * included; the last one uses a real context to see that the bytes arrive. The usual path is
 * Create for an id and size, FindAndBind to get an index, Write into the CPU copy and Commit to
 * upload and bind.
 */
#include <cstring>
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/GfxDevice/GLES/ConstantBuffersGLES.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESDeviceTestSupport.h"

namespace
{
using Calls = std::vector<std::string>;

struct ConstantBuffers : FakeES3Test
{
    // Clearing issues glDeleteBuffers, so the buffers are emptied in the fixture's release hook.
    void Release() override { buffers.Clear(); }
    ConstantBuffersGLES buffers;
    LogCapture log;
};

// The same id and size give one buffer, while a change of either gives another.
TEST_F(ConstantBuffers, KeyedOnIdAndSize)
{
    buffers.Create(5, 64);
    buffers.Create(5, 64);
    EXPECT_EQ(buffers.GetBufferCount(), 1u);
    buffers.Create(5, 128);
    EXPECT_EQ(buffers.GetBufferCount(), 2u);
    // A 64 KiB block and a block of the same id whose packed key would be
    // the same word stay apart, each with its own size.
    buffers.Create(7, 65536);
    // This id is 0x10007 too, the same as on the next line, so these two differ by size alone:
    // 131072 against 65536 bytes.
    buffers.Create(7 | (1 << 16), 0x10000 * 2);
    buffers.Create(0x10007, 65536);
    EXPECT_EQ(buffers.GetBufferCount(), 5u);
    const int32_t big = buffers.FindAndBind(7, -1, 65536);
    ASSERT_GE(big, 0);
    EXPECT_EQ(buffers.GetSize(big), 65536);
    EXPECT_NE(buffers.FindAndBind(0x10007, -1, 65536), big);
    // A known id with a size nobody created, or an unknown id, finds nothing and gives -1.
    EXPECT_EQ(buffers.FindAndBind(7, -1, 0), -1);
    EXPECT_EQ(buffers.FindAndBind(8, 0, 64), -1);
    // Indices follow the order of creation: (5, 64) is 0 and (5, 128) is 1.
    EXPECT_EQ(buffers.FindAndBind(5, -1, 128), 1);
}

// Follows one buffer through its first upload, a write that changes nothing and a write that does.
TEST_F(ConstantBuffers, DirtyOnlyWhenTheBytesChange)
{
    buffers.Create(1, 16);
    const int32_t b = buffers.FindAndBind(1, 2, 16);
    ASSERT_EQ(b, 0);
    const GLuint name = buffers.GetName(b);
    // A fresh buffer is uploaded (zeros) at its first commit, and bound.
    EXPECT_EQ(Trace([&] { buffers.Commit(); }),
        (Calls{GLESCall("glBindBuffer", GL_UNIFORM_BUFFER, name), GLESCall("glBufferData", GL_UNIFORM_BUFFER, 16, buffers.GetData(b), GL_DYNAMIC_DRAW),
            GLESCall("glBindBufferBase", GL_UNIFORM_BUFFER, 2, name)}));
    const float zero = 0.0f;
    // The fresh buffer holds zeros, so writing a zero float leaves its bytes equal and needs no
    // upload.
    buffers.Write(b, 4, &zero, sizeof(zero));
    EXPECT_FALSE(buffers.IsDirty(b));
    // The binding is issued on every commit; the upload only when dirty.
    EXPECT_EQ(Trace([&] { buffers.Commit(); }), (Calls{GLESCall("glBindBufferBase", GL_UNIFORM_BUFFER, 2, name)}));
    const uint8_t one = 1;
    // Offset 15 is the last byte of the 16, so a single changed byte at the very end must be
    // noticed.
    buffers.Write(b, 15, &one, 1);
    EXPECT_TRUE(buffers.IsDirty(b));
    // With the binding gone the next commit still uploads the dirty data but issues no
    // glBindBufferBase.
    buffers.ResetBindings();
    EXPECT_EQ(buffers.GetBindingIndex(b), -1);
    EXPECT_EQ(Trace([&] { buffers.Commit(); }),
        (Calls{GLESCall("glBindBuffer", GL_UNIFORM_BUFFER, name), GLESCall("glBufferData", GL_UNIFORM_BUFFER, 16, buffers.GetData(b), GL_DYNAMIC_DRAW)}));
    EXPECT_EQ(buffers.GetData(b)[15], 1);
}

TEST_F(ConstantBuffers, WritesOutsideTheBufferAreRefused)
{
    buffers.Create(1, 16);
    buffers.Commit();
    const uint8_t bytes[32] = {9};
    struct Case
    {
        // A write is accepted when it ends within 16 bytes: 12 + 4 fits, 13 + 4 = 17 does not, and
        // an empty write may start at 16 but not at 17. SIZE_MAX + 2 would wrap round to 1, so a
        // plain sum would let it through.
        size_t offset;
        size_t length;
        bool accepted;
    } cases[] = {{0, 16, true}, {12, 4, true}, {16, 0, true}, {13, 4, false}, {0, 17, false}, {17, 0, false}, {SIZE_MAX, 2, false}};
    for (const Case& c : cases)
    {
        log.Clear();
        buffers.Write(0, c.offset, bytes, c.length);
        EXPECT_EQ(log.Contains("Constant buffer write outside the buffer"), !c.accepted) << c.offset << "+" << c.length;
    }
    // Indices below zero and past the end must be ignored without making a buffer.
    buffers.Write(-1, 0, bytes, 4);
    buffers.Write(3, 0, bytes, 4);
    EXPECT_EQ(buffers.GetBufferCount(), 1u);
}

TEST_F(ConstantBuffers, ClearDeletesTheGLBuffers)
{
    buffers.Create(1, 16);
    buffers.Create(2, 32);
    // The names are read first because Clear drops the buffers that hold them.
    const GLuint first = buffers.GetName(0);
    const GLuint second = buffers.GetName(1);
    EXPECT_EQ(Trace([&] { buffers.Clear(); }), (Calls{GLESCall("glDeleteBuffers", 1, &first), GLESCall("glDeleteBuffers", 1, &second)}));
    EXPECT_EQ(buffers.GetBufferCount(), 0u);
}

// SetConstantBufferInfo leaves an ES 2 device without buffers; on ES 3, a repeated call for the
// same id and size still gives one.
TEST(ConstantBuffersDevice, OnlyTheES3DeviceMakesBuffers)
{
    {
        FakeDevice fake(2, FakeDriver(2));
        fake.device->SetConstantBufferInfo(3, 64);
        EXPECT_EQ(fake.device->GetConstantBuffers().GetBufferCount(), 0u);
    }
    {
        FakeDevice fake(3, FakeDriver(3));
        fake.device->SetConstantBufferInfo(3, 64);
        fake.device->SetConstantBufferInfo(3, 64);
        EXPECT_EQ(fake.device->GetConstantBuffers().GetBufferCount(), 1u);
    }
}

TEST(RealGLConstantBuffers, ABlockOfTheDriversLimitUploads)
{
    GLESContext* context = GLESContext::Create(3);
    ASSERT_NE(context, nullptr);
    GLint limit = 0;
    gGL.GetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &limit);
    ASSERT_GT(limit, 0);
    {
        // The inner scope destroys the buffers while the context still exists; it is deleted after
        // the block.
        ConstantBuffersGLES buffers;
        buffers.Create(11, limit);
        const int32_t b = buffers.FindAndBind(11, 0, limit);
        ASSERT_EQ(b, 0);
        const uint32_t marker = 0xA5A5A5A5u;
        // The marker fills the last four bytes, so an upload cut short would lose it.
        buffers.Write(b, static_cast<size_t>(limit) - 4, &marker, 4);
        buffers.Commit();
        GLint size = 0;
        gGL.BindBuffer(GL_UNIFORM_BUFFER, buffers.GetName(b));
        gGL.GetBufferParameteriv(GL_UNIFORM_BUFFER, GL_BUFFER_SIZE, &size);
        // Asks the driver for the size it allocated, not the class for the size it remembers.
        EXPECT_EQ(size, limit);
        auto* mapped = static_cast<const uint8_t*>(gGL.MapBufferRange(GL_UNIFORM_BUFFER, limit - 4, 4, GL_MAP_READ_BIT));
        ASSERT_NE(mapped, nullptr);
        uint32_t read = 0;
        std::memcpy(&read, mapped, 4);
        EXPECT_EQ(read, marker);
        gGL.UnmapBuffer(GL_UNIFORM_BUFFER);
        gGL.BindBuffer(GL_UNIFORM_BUFFER, 0);
        EXPECT_EQ(gGL.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    TEVLO_DELETE(context, kMemGfxDevice);
}
} // namespace
