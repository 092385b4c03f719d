/*
 * Checks how the ES 3.0 buffer manager hands out, holds back, pools, evicts and forgets GL
 * buffers, and which GL calls a buffer makes on upload. A buffer goes through AcquireBuffer, an
 * optional RecordUse and Release; the manager's frame counter then decides whether it waits in
 * flight, enters the pool of its binding or is evicted. The fixture tests use Trace to get the GL
 * calls as text, so their order and arguments can be compared. The last two tests do without the
 * fixture: one reads bytes back from a real context, the other resets a fake device and counts
 * live and returned buffers.
 */
#include <cstring>
#include "Platform/GLES/GLESContext.h"
#include "Runtime/GfxDevice/GLES/DataBufferGLES30.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESDeviceTestSupport.h"

namespace
{
using Calls = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so the frame counter, the pools and the captured
// log start over and no test sees buffers left in another's manager.
struct FakeES3 : FakeES3Test
{
    void Release() override { manager.DeleteAll(); }
    // Moves forward only: at or past the requested frame the loop does nothing, so a caller
    // needing a further step must pass GetFrame() plus that step.
    void AdvanceTo(uint32_t frame)
    {
        while (manager.GetFrame() < frame)
            manager.AdvanceFrame();
    }
    BufferManagerGLES30 manager;
    LogCapture log;
};

TEST_F(FakeES3, AcquireReusesBuffersUpToTwiceTheRequest)
{
    // A pooled buffer serves when its size is at least the request and strictly below twice the
    // request: for 1000, sizes 1000 to 1999 fit, while 999 and 2000 do not.
    struct Case
    {
        size_t pooled;
        size_t request;
        bool reused;
    } cases[] = {{1500, 1000, true}, {2000, 1000, false}, {1999, 1000, true}, {1000, 1000, true}, {999, 1000, false}};
    for (const Case& c : cases)
    {
        DataBufferGLES30* pooled = manager.AcquireBuffer(c.pooled, kDataBufferDynamicVertex);
        AdvanceTo(manager.GetFrame() + 2); // never used: pooled at once
        pooled->Release();
        ASSERT_TRUE(manager.IsPooled(pooled));
        DataBufferGLES30* got = manager.AcquireBuffer(c.request, kDataBufferDynamicVertex);
        EXPECT_EQ(got == pooled, c.reused) << c.pooled << " for " << c.request;
        // Another binding never shares the pool.
        DataBufferGLES30* index = manager.AcquireBuffer(c.request, kDataBufferDynamicIndex);
        EXPECT_NE(index, pooled);
        got->Release();
        index->Release();
        // Without this, leftovers would upset later cases: the 2000-byte buffer the second case
        // leaves in the pool would be handed out for the third case's 1999, and the size under
        // test would not be the one in its table row.
        manager.DeleteAll();
    }
}

TEST_F(FakeES3, BuffersInFlightWaitTwoFrames)
{
    AdvanceTo(5);
    DataBufferGLES30* buffer = manager.AcquireBuffer(256, kDataBufferDynamicIndex);
    // The use is recorded at frame 5, so the wait ends at 5 + 2 = 7. Release at frame 5 therefore
    // parks the buffer in flight instead of pooling it.
    buffer->RecordUse();
    EXPECT_TRUE(buffer->IsInUse());
    buffer->Release();
    EXPECT_TRUE(manager.IsInFlight(buffer));
    manager.AdvanceFrame(); // 6
    EXPECT_TRUE(manager.IsInFlight(buffer));
    EXPECT_FALSE(manager.IsPooled(buffer));
    manager.AdvanceFrame(); // 7
    EXPECT_FALSE(manager.IsInFlight(buffer));
    EXPECT_TRUE(manager.IsPooled(buffer));
    EXPECT_FALSE(buffer->IsInUse());
}

TEST_F(FakeES3, IdleBuffersAreEvictedSoonerTheLargerTheyAre)
{
    // Eviction is bracketed, not pinned, for the small sizes: still held at frame 50, gone by 60.
    // For 600000 bytes the two checks are one frame apart, 9 and 10.
    struct Case
    {
        size_t size;
        uint32_t keptAt;
        uint32_t evictedAt;
    } cases[] = {{6000, 50, 60}, {600000, 9, 10}, {100, 50, 60}, {300000, 0, 10}};
    for (const Case& c : cases)
    {
        // A manager per case restarts the frame counter, which the absolute frame numbers in the
        // table depend on.
        BufferManagerGLES30 pool;
        pool.AdvanceFrame(); // 1
        DataBufferGLES30* buffer = pool.AcquireBuffer(c.size, kDataBufferStaticVertex);
        buffer->RecordUse();
        buffer->Release();
        while (pool.GetFrame() < c.keptAt)
            pool.AdvanceFrame();
        // Both places are counted because a buffer used at frame 1 is still in flight at first.
        // With keptAt 0 the loop above does not run, so the 300000-byte case is checked right
        // there, at frame 1.
        EXPECT_EQ(pool.GetPooledCount(kDataBufferStaticVertex) + pool.GetInFlightCount(), 1u) << c.size;
        while (pool.GetFrame() < c.evictedAt)
            pool.AdvanceFrame();
        EXPECT_EQ(pool.GetPooledCount(kDataBufferStaticVertex), 0u) << c.size << " at " << c.evictedAt;
    }
}

TEST_F(FakeES3, UpdateDefinesStorageOnce)
{
    DataBufferGLES30* buffer = manager.AcquireBuffer(64, kDataBufferStaticVertex);
    const GLuint name = buffer->GetName();
    std::vector<uint8_t> data(64, 7);
    // An update covering the whole buffer needs one glBufferData, which defines the storage and
    // fills it from the caller's pointer. The target is unbound again afterwards.
    EXPECT_EQ(Trace([&] { buffer->Update(0, 64, data.data()); }),
        (Calls{GLESCall("glBindBuffer", GL_ARRAY_BUFFER, name), GLESCall("glBufferData", GL_ARRAY_BUFFER, 64, data.data(), GL_STATIC_DRAW),
            GLESCall("glBindBuffer", GL_ARRAY_BUFFER, 0)}));
    EXPECT_TRUE(buffer->IsAllocated());

    DataBufferGLES30* fresh = manager.AcquireBuffer(64, kDataBufferDynamicUniform);
    const GLuint freshName = fresh->GetName();
    // A partial first update cannot define the storage with its own data, so the full 64 bytes are
    // defined with a null pointer first, and then bytes 16 to 47 are written with glBufferSubData.
    EXPECT_EQ(Trace([&] { fresh->Update(16, 32, data.data()); }),
        (Calls{GLESCall("glBindBuffer", GL_UNIFORM_BUFFER, freshName),
            GLESCall("glBufferData", GL_UNIFORM_BUFFER, 64, nullptr, GL_DYNAMIC_DRAW), GLESCall("glBindBuffer", GL_UNIFORM_BUFFER, 0),
            GLESCall("glBindBuffer", GL_UNIFORM_BUFFER, freshName), GLESCall("glBufferSubData", GL_UNIFORM_BUFFER, 16, 32, data.data()),
            GLESCall("glBindBuffer", GL_UNIFORM_BUFFER, 0)}));
    // A range past the storage is refused, not handed to GL.
    EXPECT_EQ(Trace([&] { fresh->Update(48, 32, data.data()); }), Calls{});
    // Offset 48 plus 32 bytes ends at 80, beyond the 64 of this buffer, so the update leaves a log
    // message and no GL call.
    EXPECT_TRUE(log.Contains("range outside the buffer"));
    buffer->Release();
    fresh->Release();
}

TEST_F(FakeES3, AnInvalidBindingStillWorksAndIsDeletedOnRelease)
{
    DataBufferGLES30* buffer = manager.AcquireBuffer(32, 9);
    EXPECT_TRUE(log.Contains("ERROR: Invalid DataBufferGLES30 binding: 9"));
    EXPECT_TRUE(log.Contains("ERROR: Invalid DataBufferGLES30 usage: 9"));
    EXPECT_EQ(buffer->GetTarget(), static_cast<GLenum>(GL_COPY_WRITE_BUFFER));
    EXPECT_EQ(buffer->GetUsage(), static_cast<GLenum>(GL_DYNAMIC_DRAW));
    // The name is copied before Release, which deletes the GL buffer at once: no binding's pool
    // could take a buffer with an invalid binding.
    const GLuint name = buffer->GetName();
    const Calls calls = Trace([&] { buffer->Release(); });
    EXPECT_EQ(calls, (Calls{GLESCall("glDeleteBuffers", 1, &name)}));
    EXPECT_EQ(manager.GetInFlightCount(), 0u);
    for (int binding = 0; binding < kDataBufferBindingCount; ++binding)
        EXPECT_EQ(manager.GetPooledCount(binding), 0u);
    // A negative binding compares as unsigned: invalid too.
    DataBufferGLES30* negative = manager.AcquireBuffer(32, -1);
    EXPECT_EQ(negative->GetTarget(), static_cast<GLenum>(GL_COPY_WRITE_BUFFER));
    negative->Release();
}

TEST_F(FakeES3, ClearForgetsWithoutGLCalls)
{
    DataBufferGLES30* a = manager.AcquireBuffer(32, kDataBufferStaticIndex);
    a->Upload(32, nullptr);
    a->RecordUse();
    a->Release();
    DataBufferGLES30* b = manager.AcquireBuffer(32, kDataBufferStaticVertex);
    AdvanceTo(3);
    b->Release();
    // Clear drops the manager's records without glDeleteBuffers, unlike a release with an invalid
    // binding, which does delete its name.
    EXPECT_EQ(Trace([&] { manager.Clear(); }), Calls{});
    EXPECT_EQ(manager.GetInFlightCount() + manager.GetPooledCount(kDataBufferStaticVertex), 0u);
}

// A context reset clears the pool; a buffer someone still held carries a
// name of the lost context and must not be handed out again.
TEST_F(FakeES3, BuffersHeldAcrossAClearAreDroppedWhenReleased)
{
    DataBufferGLES30* held = manager.AcquireBuffer(64, kDataBufferDynamicVertex);
    // Three frames on, an unused buffer would normally be pooled as soon as it is released, so the
    // empty pool checked below is the effect of Clear and not of the in-flight wait.
    AdvanceTo(3);
    const size_t live = DataBufferGLES30::GetLiveCount();
    manager.Clear();
    EXPECT_EQ(Trace([&] { held->Release(); }), Calls{}) << "a dead name is never deleted";
    // The pool was empty when Clear ran, so the drop by one is the held object itself, destroyed
    // by its own Release.
    EXPECT_EQ(DataBufferGLES30::GetLiveCount(), live - 1);
    EXPECT_EQ(manager.GetInFlightCount() + manager.GetPooledCount(kDataBufferDynamicVertex), 0u);
    DataBufferGLES30* fresh = manager.AcquireBuffer(64, kDataBufferDynamicVertex);
    EXPECT_NE(fresh->GetName(), 0u);
    fresh->Release();
}

TEST_F(FakeES3, SizesAboveFourGigabytesStayExact)
{
    // Sizes are 64-bit: a pooled buffer of 5 GiB is not "twice" a 3 GiB
    // request after wrapping, and a request near the top does not wrap.
    const size_t fiveGiB = size_t(5) << 30;
    // Acquiring defines no storage, as that waits for the first upload, so these sizes cost no
    // memory. The shift needs a 64-bit size_t.
    DataBufferGLES30* big = manager.AcquireBuffer(fiveGiB, kDataBufferStaticVertex);
    EXPECT_EQ(big->GetSize(), fiveGiB);
    AdvanceTo(2);
    big->Release();
    DataBufferGLES30* got = manager.AcquireBuffer(size_t(3) << 30, kDataBufferStaticVertex);
    // 5 GiB lies between 3 GiB and twice that, 6 GiB, so it is reused. Cut to 32 bits it would
    // read as 1 GiB and look too small.
    EXPECT_EQ(got, big);
    got->Release();
    DataBufferGLES30* huge = manager.AcquireBuffer(SIZE_MAX - 1, kDataBufferStaticVertex);
    EXPECT_NE(huge, big);
    // Deleted directly instead of released, so this buffer does not go back through the manager.
    TEVLO_DELETE(huge, kMemGfxDevice);
}

// ---- on the machine's ES 3.0

TEST(RealGLBuffers, UploadedBytesReadBack)
{
    GLESContext* context = GLESContext::Create(3);
    ASSERT_NE(context, nullptr);
    {
        // The inner scope ends the manager's life before the context is deleted below, since
        // deleting GL buffers needs a live context.
        BufferManagerGLES30 pool;
        DataBufferGLES30* buffer = pool.AcquireBuffer(16, kDataBufferDynamicVertex);
        const uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        buffer->Update(0, 16, bytes);
        const uint8_t patch[4] = {40, 41, 42, 43};
        buffer->Update(4, 4, patch);
        auto* mapped = static_cast<const uint8_t*>(buffer->Map(0, 16, GL_MAP_READ_BIT));
        ASSERT_NE(mapped, nullptr);
        const uint8_t expected[16] = {1, 2, 3, 4, 40, 41, 42, 43, 9, 10, 11, 12, 13, 14, 15, 16};
        // The mapped pointer is valid only until Unmap, so the comparison has to come first. The
        // patch at offset 4 replaces bytes 4 to 7 and must leave the rest of the first upload
        // alone.
        EXPECT_EQ(std::memcmp(mapped, expected, 16), 0);
        buffer->Unmap();
        EXPECT_EQ(gGL.GetError(), static_cast<GLenum>(GL_NO_ERROR));
        buffer->Release();
        pool.DeleteAll();
    }
    TEVLO_DELETE(context, kMemGfxDevice);
}
} // namespace

// A context reset on the ES 3.0 device: every vertex buffer is made anew,
// and what it held before is freed, not kept or pooled.
TEST(FakeES3Device, AContextResetRemakesVertexBuffersWithoutLeakingTheOldOnes)
{
    FakeDevice fake(3, FakeDriver(3));
    GfxDeviceGLES& d = *fake.device;
    const float vertices[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    data.streams[0].channelMask = 1u << kShaderChannelVertex;
    // One position of three 4-byte floats gives the stride of 12, and three vertices make the 36
    // bytes passed as bufferSize.
    data.streams[0].stride = 12;
    data.buffer = reinterpret_cast<UInt8*>(const_cast<float*>(&vertices[0][0]));
    data.bufferSize = int32_t(sizeof(vertices));
    data.vertexCount = 3;
    UInt16 indices[3] = {0, 1, 2};
    IndexBufferData ib;
    ib.indices = indices;
    ib.count = 3;
    VBO* vbo = d.CreateVBO();
    vbo->UpdateVertexData(data);
    vbo->UpdateIndexData(ib);
    const size_t live = DataBufferGLES30::GetLiveCount();
    // Repeating the reset makes a leak grow: if a round kept its old buffers, the live count would
    // exceed the starting value from the first reset on.
    for (int reset = 0; reset < 3; ++reset)
    {
        d.ReloadResources();
        EXPECT_EQ(DataBufferGLES30::GetLiveCount(), live) << "reset " << reset;
    }
    BufferManagerGLES30& pool = GetBufferManagerGLES30();
    d.DeleteVBO(vbo);
    // Only the buffers made after the last reset come back to the pool.
    size_t returned = pool.GetInFlightCount();
    for (int binding = 0; binding < kDataBufferBindingCount; ++binding)
        returned += pool.GetPooledCount(binding);
    // One vertex and one index buffer. Had the earlier ones been pooled on each reset, up to four
    // pairs, or 8 buffers, could be counted here.
    EXPECT_EQ(returned, 2u);
}
