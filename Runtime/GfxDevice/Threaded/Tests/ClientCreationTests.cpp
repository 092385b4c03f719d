/*
 * Creates graphics devices through CreateClientGfxDevice and the start-up path, and checks what
 * comes back: a real device, a client with or without a render thread, or a remote client fed by a
 * reader over shared memory. Creators registered by a fixture build recording devices that write
 * their calls into a log, and the tests compare that log with the expected order. The fixture, the
 * capability record and several settings are process-wide, so each is put back before the next
 * case. Where a render thread is involved, the log is read only once FinishRendering has returned
 * or the client has been destroyed, since both threads write to it.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>
#include "Runtime/Core/CommandLine.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Threaded/Tests/RecordingGfxDevice.h"
#include "Tools/TestMain/LogCapture.h"

using namespace threadedtest;

namespace
{
// Linux keeps at most 15 characters of a thread name plus the terminator, so 32 bytes are ample,
// and the zeroed buffer keeps the result terminated.
std::string CurrentThreadName()
{
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}

// What the registered creator saw and made.
struct CreatorState
{
    // The log the created device writes to. It belongs to the fixture, so it can still be read
    // after the device has been destroyed.
    std::vector<std::string> calls;
    // Makes the creators return null, as a renderer without a device would.
    bool fail = false;
    // Whether the main device was a client at the moment the real device was being created.
    bool clientWasMain = false;
    int destroyed = 0;
};
// Creators are plain functions and cannot carry state, so they reach the current fixture's state
// through this pointer. It must stay set as long as a CountedDevice lives, because the destructor
// counts through it.
CreatorState* g_Creator = nullptr;

class CountedDevice : public RecordingGfxDevice
{
public:
    CountedDevice(std::vector<std::string>& log, GfxDeviceRenderer renderer)
        : RecordingGfxDevice(log)
    {
        m_Renderer = renderer;
        logCreation = true;
    }
    ~CountedDevice() override { ++g_Creator->destroyed; }
};

// The creator receives no renderer argument, so the renderer is a template parameter and each one
// gets a function of its own to register.
template<GfxDeviceRenderer R>
GfxDevice* CreateCounted()
{
    // Recorded before the failure check, so it is known for a failed creation too. With no main
    // device the cast of a null pointer gives null, hence false.
    g_Creator->clientWasMain = dynamic_cast<GfxDeviceClient*>(GetGfxDevicePtr()) != nullptr;
    if (g_Creator->fail)
        return nullptr;
    return TEVLO_NEW(CountedDevice, kMemGfxDevice)(g_Creator->calls, R);
}

// The creators of both ES renderers and the client's, for one test.
struct CreationFixture
{
    CreationFixture()
    {
        // Set before the creators are registered, since they dereference it without a check.
        g_Creator = &state;
        SetGfxDeviceCreator(kGfxRendererOpenGLES20, &CreateCounted<kGfxRendererOpenGLES20>);
        SetGfxDeviceCreator(kGfxRendererOpenGLES30, &CreateCounted<kGfxRendererOpenGLES30>);
        RegisterThreadedGfxClient();
    }
    // Undoes the registrations and returns to direct mode, so that the next case starts from the
    // same state. Devices made under the fixture must be gone by now, as their destructor uses
    // g_Creator.
    ~CreationFixture()
    {
        SetGfxClientCreator(nullptr);
        SetGfxDeviceCreator(kGfxRendererOpenGLES20, nullptr);
        SetGfxDeviceCreator(kGfxRendererOpenGLES30, nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        g_Creator = nullptr;
    }
    // The device calls without the thread hand-overs.
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> out;
        // The substring matches both AcquireThreadOwnership and ReleaseThreadOwnership, whose
        // number depends on the threading and would otherwise clutter the comparison.
        for (const std::string& c : state.calls)
            if (c.find("ThreadOwnership") == std::string::npos)
                out.push_back(c);
        return out;
    }
    CreatorState state;
};
} // namespace

// Runs one creation per flag combination and compares the kind of device, the threading mode, the
// log message and the calls that reached the real device.
TEST(CreateClientGfxDevice, TheFlagsChooseTheDeviceTheThreadAndWhoIsToldOfIt)
{
    const std::string mainName = CurrentThreadName();
    // The worker's name has 20 characters and the system keeps 15, so the render thread reports
    // itself as "TevloGfxDeviceW". The digit before it is 1 when the device is told on the render
    // thread and 0 on the main one.
    const std::string onRenderThread = std::string("OnDeviceCreated 1 on ") + std::string("TevloGfxDeviceWorker").substr(0, 15);
    const std::string onMain = "OnDeviceCreated 0 on " + mainName;
    struct Case
    {
        UInt32 flags;
        bool client;
        bool threaded;
        bool renderThread;
        GfxThreadingMode mode;
        std::vector<std::string> calls;
    };
    // ForceReal wins over the other flags, as the second row shows. With a render thread the
    // device is told there first and on the main thread second; without one only the main thread
    // tells it.
    const Case cases[] = {
        {kGfxClientForceReal, false, false, false, kGfxThreadingModeDirect, {}},
        {kGfxClientForceReal | kGfxClientThreaded | kGfxClientPassThrough, false, false, false, kGfxThreadingModeDirect, {}},
        {0, true, false, false, kGfxThreadingModeNonThreadedClient, {onMain}},
        {kGfxClientThreaded, true, true, true, kGfxThreadingModeThreaded, {onRenderThread, onMain}},
        {kGfxClientThreaded | kGfxClientNoOwnThread, true, true, false, kGfxThreadingModeThreaded, {onMain}},
    };
    for (const Case& c : cases)
    {
        CreationFixture fixture;
        LogCapture log;
        GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGLES20, c.flags, 0, nullptr);
        ASSERT_NE(device, nullptr) << c.flags;
        // A forced real device is no client, so the cast gives null there and the pointer is used
        // only under c.client.
        GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(device);
        EXPECT_EQ(client != nullptr, c.client) << c.flags;
        EXPECT_EQ(GetGfxThreadingMode(), c.mode) << c.flags;
        EXPECT_EQ(log.Contains("GfxDevice: creating device client; threaded="), c.client) << c.flags;
        if (c.client)
        {
            EXPECT_TRUE(log.Contains(FormatString("GfxDevice: creating device client; threaded=%d", c.threaded ? 1 : 0))) << c.flags;
            EXPECT_EQ(client->IsThreaded(), c.threaded) << c.flags;
            EXPECT_EQ(client->GetWorker().HasThread(), c.renderThread) << c.flags;
            EXPECT_EQ(client->GetRenderer(), kGfxRendererOpenGLES20);
            EXPECT_EQ(&GetRealGfxDevice(), client->GetRealDevice()) << "the process's real device";
            if (c.threaded)
            {
                // 8388608 is 8 * 1024 * 1024, so 8 MiB.
                EXPECT_EQ(client->GetQueue().GetBufferSize(), 8388608u) << "size 0 is the default queue";
            }
            // A frame's worth of calls reaches the device the same way.
            device->SetViewport(0, 0, 8, 8);
            device->FinishRendering();
        }
        // Destroying the client also ends its render thread, so the log below is complete and has
        // no other writer.
        TEVLO_DELETE(device, kMemGfxDevice);
        EXPECT_EQ(fixture.state.destroyed, 1) << c.flags;
        std::vector<std::string> expected = c.calls;
        // A threaded client without its own thread has nobody reading its queue here, so the two
        // calls never reach the device and only the creation entry is expected. The forced real
        // device was sent no calls at all.
        if (c.client && !(c.threaded && !c.renderThread))
            expected.insert(expected.end(), {"SetViewport 0 0 8 8", "FinishRendering"});
        EXPECT_EQ(fixture.Calls(), expected) << c.flags;
    }
}

// The creator itself looks at the main device while it runs. For ES 3.0 it must already find the
// client there, for ES 2.0 it must not.
TEST(CreateClientGfxDevice, TheES3ClientIsTheMainDeviceBeforeItsRealDeviceExists)
{
    for (GfxDeviceRenderer renderer : {kGfxRendererOpenGLES20, kGfxRendererOpenGLES30})
    {
        CreationFixture fixture;
        GfxDevice* device = CreateClientGfxDevice(renderer, kGfxClientThreaded, 16384, nullptr);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(fixture.state.clientWasMain, renderer == kGfxRendererOpenGLES30) << renderer;
        // The threaded flag without ForceReal yields a client, which makes the static cast valid.
        // An explicit size is taken as it is, unlike 0.
        EXPECT_EQ(static_cast<GfxDeviceClient*>(device)->GetQueue().GetBufferSize(), 16384u);
        // The caller makes it the main device; destroying that stops the
        // render thread before the real device goes.
        SetGfxDevice(device);
        device->SetViewport(1, 2, 3, 4);
        DestroyGfxDevice();
        EXPECT_FALSE(IsGfxDevice());
        EXPECT_EQ(fixture.state.destroyed, 1);
        // Stopping the render thread adds ownership hand-overs after the viewport call; Calls
        // leaves them out, so the viewport is the last entry.
        EXPECT_EQ(fixture.Calls().back(), "SetViewport 1 2 3 4");
    }
}

// The passes ask a device whether it can run behind a client without a
// cast: the client in front is not one, the real device behind it is.
TEST(CreateClientGfxDevice, OnlyTheRealDeviceBehindAClientIsThreadable)
{
    CreationFixture fixture;
    GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGLES20, kGfxClientThreaded, 16384, nullptr);
    ASSERT_NE(device, nullptr);
    SetGfxDevice(device);
    GfxDevice& real = GetRealGfxDevice();
    ASSERT_NE(&real, device);
    EXPECT_EQ(device->AsThreadable(), nullptr);
    EXPECT_EQ(real.AsThreadable(), dynamic_cast<GfxThreadableDevice*>(&real));
    // Needed beside the comparison above, which would also hold if both sides were null.
    EXPECT_NE(real.AsThreadable(), nullptr);
    DestroyGfxDevice();
}

// For ES 3.0 the client is made the main device before the creator runs, so a failing creator
// means that step has to be undone. ES 2.0 runs the same checks without that step.
TEST(CreateClientGfxDevice, WithoutARealDeviceThereIsNoClientAndNoMainDeviceLeft)
{
    for (GfxDeviceRenderer renderer : {kGfxRendererOpenGLES20, kGfxRendererOpenGLES30})
    {
        CreationFixture fixture;
        fixture.state.fail = true;
        LogCapture log;
        EXPECT_EQ(CreateClientGfxDevice(renderer, kGfxClientThreaded, 0, nullptr), nullptr);
        EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeDirect);
        EXPECT_EQ(GetGfxDevicePtr(), nullptr) << renderer;
    }
}

// Takes the player's own route: the command line switch alone, with no flags passed, must put a
// client with a render thread in front of the device.
TEST(CreateClientGfxDevice, TheStartUpSettingRunsThePlayersDeviceThroughTheRenderThread)
{
    CreationFixture fixture;
    // Static, so the pointers stay valid however long the command line keeps them.
    static const char* args[] = {"player", "-threaded-gfx-client"};
    SetupCommandLine(2, args);
    SetRenderingAPIQuery([] { return 3; });
    ASSERT_TRUE(InitializeGfxDevice());
    GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(&GetGfxDevice());
    ASSERT_NE(client, nullptr);
    EXPECT_TRUE(client->GetWorker().HasThread());
    GetGfxDevice().SetViewport(0, 0, 4, 4);
    DestroyGfxDevice();
    EXPECT_EQ(fixture.state.destroyed, 1);
    EXPECT_EQ(fixture.Calls().back(), "SetViewport 0 0 4 4");
    // The switch, the query and the command line are process-wide and would otherwise carry over
    // into later tests.
    SetUseThreadedGfxClient(false);
    SetRenderingAPIQuery(nullptr);
    SetupCommandLine(0, static_cast<const char**>(nullptr));
}

// ---------------------------------------------------------------------------
// The remote client and its reader

namespace
{
// Capabilities no default or device would give.
GraphicsCapsValues KnownCapabilities()
{
    GraphicsCapsValues caps;
    // Wider than 32 bits on purpose: a copy cut to 32 bits would arrive as 0x23456789 and fail the
    // comparison.
    caps.driverVersionNumber = 0x123456789ll;
    caps.shaderLevel = 42;
    caps.videoMemoryMB = 3.5f;
    caps.textureSizeLimit = 777;
    caps.renderTextureFormatSupported[kRTFormatARGBHalf] = true;
    caps.textureFormatSupported[40] = true;
    caps.hasMapBufferRange = true;
    caps.supportsDeferredLighting = true;
    return caps;
}

// The process's capabilities, put back after the test.
struct SavedCapabilities
{
    // The member's initialiser runs before this body, so the old values are already in saved when
    // the global is reset to defaults.
    SavedCapabilities() { gGraphicsCaps = GraphicsCaps(); }
    ~SavedCapabilities() { gGraphicsCaps = saved; }
    GraphicsCaps saved = gGraphicsCaps;
};

// Memory for a remote queue: the stream's cursors, then the ring.
struct RemoteMemory
{
    // Eight-byte words give the cursors and the ring their alignment; a size that is not a
    // multiple of 8 is rounded down. The zero fill matters: the reader polls for a word of
    // 0xFFFFFFFF, which must not be there before the client writes it.
    explicit RemoteMemory(size_t size) : words(size / sizeof(uint64_t), 0) {}
    UInt8* Bytes() { return reinterpret_cast<UInt8*>(words.data()); }
    size_t Size() const { return words.size() * sizeof(uint64_t); }
    UInt8* Ring() { return Bytes() + StreamBuffer::kCallerMemoryHeaderSize; }
    std::vector<uint64_t> words;
};

// Plays the reader of another process inside this one: waits for the
// client's reserved answer (the id, the chunk size, then the -1 word),
// reads the queue through a stream over the same memory and answers.
std::thread StartReader(RemoteMemory& memory, const void* answer, size_t answerSize, bool throughTheWorker, const GraphicsCapsValues* caps)
{
    // The thread holds references to the caller's memory, answer and capabilities, so the caller
    // must join it before any of them goes away.
    return std::thread([&memory, answer, answerSize, throughTheWorker, caps] {
        UInt8* ring = memory.Ring();
        // The id takes bytes 0 to 3 of the ring, the chunk size 4 to 7, so the word to watch
        // starts at byte 8. The atomic view is needed because the client's thread writes that word
        // while this one polls it.
        std::atomic_ref<UInt32> reserved(*reinterpret_cast<UInt32*>(ring + 2 * sizeof(UInt32)));
        while (reserved.load(std::memory_order_acquire) != 0xFFFFFFFFu)
            std::this_thread::yield();
        StreamBuffer view;
        // Covers the ring without the cursor header, so reading starts at the query's id.
        view.CreateReadOnly(ring, uint32_t(memory.Size() - StreamBuffer::kCallerMemoryHeaderSize));
        if (throughTheWorker)
        {
            // No queue and no thread: the worker replays the single command on this thread, from
            // the stream it is handed, and owns the null device.
            GfxDeviceWorker worker(nullptr);
            worker.Start(TEVLO_NEW(NullGfxDevice, kMemGfxDevice)(), false);
            // Without this the worker would answer from gGraphicsCaps, the very record the client
            // is about to fill, and the test could not tell the two apart.
            worker.SetCapabilities(caps);
            worker.RunCommand(view);
            return;
        }
        // Reading the id leaves the stream at the capacity word, which is where
        // WriteReplyIntoStream begins.
        if (gfxstream::Read<UInt32>(view) == kGfxCmdCapabilitiesQuery)
            GfxDeviceWorker::WriteReplyIntoStream(view, answer, answerSize);
    });
}
} // namespace

// Covers the worker's own answer and a hand-made one that is 64 bytes too long; in both cases the
// process's record must end up equal to the known one.
TEST(RemoteGfxDeviceClient, TakesItsCapabilitiesFromTheReaderOfItsQueue)
{
    const GraphicsCapsValues known = KnownCapabilities();
    // A reader built with a longer record: only this side's part is taken.
    std::vector<UInt8> longer(sizeof(known) + 64, 0xAB);
    // The known record comes first and the 0xAB bytes follow, so anything taken beyond this side's
    // size would be filler.
    memcpy(longer.data(), &known, sizeof(known));
    struct Case
    {
        const char* name;
        bool throughTheWorker;
        const void* answer;
        size_t size;
    };
    const Case cases[] = {{"the worker's answer", true, nullptr, 0}, {"a longer record", false, longer.data(), longer.size()}};
    CreationFixture fixture;
    // However slowly the reader thread is scheduled, it answers.
    SetGfxRemoteReplyPollLimit(UINT32_MAX);
    for (const Case& c : cases)
    {
        SavedCapabilities saved;
        gGraphicsCaps.rendererName = "kept";
        RemoteMemory memory(64 * 1024);
        // Started before the client, because creation waits on this thread for the answer.
        std::thread reader = StartReader(memory, c.answer, c.size, c.throughTheWorker, &known);
        LogCapture log;
        GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGLES20, kGfxClientThreaded | kGfxClientRemote, memory.Size(), memory.Bytes());
        // Joined before the assertion: a failed ASSERT returns from the test, and destroying a
        // thread that is still joinable ends the process.
        reader.join();
        ASSERT_NE(device, nullptr) << c.name;
        GfxDeviceClient* client = static_cast<GfxDeviceClient*>(device);
        EXPECT_TRUE(client->IsRemote());
        // The remote client has neither worker nor real device on this side, so it must answer the
        // queries below by itself.
        EXPECT_FALSE(client->HasWorker());
        EXPECT_EQ(client->GetRealDevice(), nullptr);
        EXPECT_EQ(int(client->GetRenderer()), 0);
        EXPECT_TRUE(client->UsesOpenGLTextureCoords());
        EXPECT_EQ(client->GetMaxBufferedFrames(), 1);
        EXPECT_FALSE(log.Contains("did not answer")) << c.name;
        // Bound to the plain values only, so the byte comparison leaves out the texts such as
        // rendererName, which are checked separately.
        const GraphicsCapsValues& got = gGraphicsCaps;
        EXPECT_EQ(memcmp(&got, &known, sizeof(known)), 0) << c.name;
        EXPECT_EQ(gGraphicsCaps.shaderLevel, 42);
        EXPECT_EQ(gGraphicsCaps.rendererName, "kept") << "the texts do not travel";
        // The queue goes on with the client's commands.
        device->SetViewport(0, 0, 2, 2);
        TEVLO_DELETE(device, kMemGfxThread);
    }
    // The limit is process-wide, so the unlimited wait must not stay in force for later tests.
    SetGfxRemoteReplyPollLimit(5000);
}

// No reader is started and the client polls just once, so the wait ends quickly. An unanswered
// query is logged but still yields a client.
TEST(RemoteGfxDeviceClient, AReaderThatNeverAnswersLeavesTheCapabilitiesAsTheyWere)
{
    CreationFixture fixture;
    SavedCapabilities saved;
    RemoteMemory memory(64 * 1024);
    SetGfxRemoteReplyPollLimit(1);
    LogCapture log;
    GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGLES20, kGfxClientThreaded | kGfxClientRemote, memory.Size(), memory.Bytes());
    // Put back before the assertion, so that a failure cannot leave the limit at 1.
    SetGfxRemoteReplyPollLimit(5000);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(log.Contains("did not answer the capabilities query"));
    // SavedCapabilities reset the record to its defaults, so a fresh GraphicsCaps tells what
    // untouched means.
    EXPECT_EQ(gGraphicsCaps.shaderLevel, GraphicsCaps().shaderLevel);
    TEVLO_DELETE(device, kMemGfxThread);

    // Nor is there a client without the memory of its queue.
    EXPECT_EQ(CreateClientGfxDevice(kGfxRendererOpenGLES20, kGfxClientThreaded | kGfxClientRemote, 0, nullptr), nullptr);
}

// Builds the reserved space by hand and answers it with 16 bytes: the stored length is the smaller
// of the capacity and 16, and nothing beyond it may change.
TEST(GfxDeviceWorker, AReplyIsCutToTheSpaceTheWriterReserved)
{
    const UInt8 data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    struct Case
    {
        UInt32 capacity;
        UInt32 length;
    };
    for (const Case& c : {Case{0, 0}, Case{6, 6}, Case{16, 16}, Case{64, 16}})
    {
        StreamBuffer writer;
        writer.Create(StreamBuffer::kModeGrowable, 0);
        gfxstream::Write<UInt32>(writer, c.capacity);
        // The length word plus the capacity, rounded up to a multiple of 4. A capacity of 6 gives
        // 13 & ~3 = 12 bytes, and 0 still leaves the 4 bytes of the length word.
        const size_t span = (c.capacity + 4 + 3) & ~3u;
        UInt8* block = static_cast<UInt8*>(writer.GetWriteDataPointer(uint32_t(span), 4));
        // A marker that does not occur in the data, so bytes the reply touched by mistake show up
        // below.
        memset(block, 0xEE, span);
        const size_t offset = size_t(block - writer.GetBuffer());
        StreamBuffer reader;
        // The reader covers the writer's own bytes, so the reply written through it can be
        // inspected in the writer's buffer.
        reader.CreateReadOnly(writer.GetBuffer(), writer.GetCurrentSize());
        ASSERT_TRUE(GfxDeviceWorker::WriteReplyIntoStream(reader, data, sizeof(data))) << c.capacity;
        const UInt8* answer = writer.GetBuffer() + offset;
        UInt32 length;
        memcpy(&length, answer, 4);
        EXPECT_EQ(length, c.length) << c.capacity;
        EXPECT_EQ(memcmp(answer + 4, data, c.length), 0) << c.capacity;
        // With capacity 6 this checks bytes 10 and 11, the padding; with 64 it checks bytes 20 to
        // 67, the unused capacity. For 0 and 16 nothing is left over.
        for (size_t i = 4 + c.length; i < span; ++i)
            EXPECT_EQ(answer[i], 0xEE) << c.capacity << " byte " << i;
    }
    // A capacity the stream cannot hold is refused, not read past.
    StreamBuffer writer;
    writer.Create(StreamBuffer::kModeGrowable, 0);
    // Only the capacity word is written, with no reserved block behind it.
    gfxstream::Write<UInt32>(writer, 1000);
    StreamBuffer reader;
    reader.CreateReadOnly(writer.GetBuffer(), writer.GetCurrentSize());
    LogCapture log;
    EXPECT_FALSE(GfxDeviceWorker::WriteReplyIntoStream(reader, data, sizeof(data)));
}

// ---------------------------------------------------------------------------
// Answers that depend on the real renderer, and a lost device

namespace
{
// A device of a given renderer whose back buffer has a format of its own.
class RendererDevice : public RecordingGfxDevice
{
public:
    RendererDevice(std::vector<std::string>& log, GfxDeviceRenderer renderer)
        : RecordingGfxDevice(log)
    {
        m_Renderer = renderer;
        // Differs from the ARGB32 fallback, so a test can tell which of the two a client answered
        // with.
        GetBackBufferColorSurface()->format = kRTFormatRGB565;
    }
};
} // namespace

// As the ES 2.0 device answers: its back buffer's format when render
// textures can take it, whatever target is active, else ARGB32.
TEST(GfxDeviceClient, DefaultRenderTextureFormatsFollowTheES2BackBufferAndHalfFloatSupport)
{
    struct Case
    {
        GfxDeviceRenderer renderer;
        bool halfSupported;
        bool onTexture;
        bool backSupported;
        int32_t format;
        int32_t hdr;
    };
    // The ES 3.0 rows answer ARGB32 and ARGBHalf even with half float unsupported. On ES 2.0 the
    // HDR format is ARGBHalf when supported and otherwise equals the default format, which in the
    // last row has itself fallen back to ARGB32.
    const Case cases[] = {
        {kGfxRendererOpenGLES30, false, false, true, kRTFormatARGB32, kRTFormatARGBHalf},
        {kGfxRendererOpenGLES30, false, true, true, kRTFormatARGB32, kRTFormatARGBHalf},
        {kGfxRendererOpenGLES20, true, false, true, kRTFormatRGB565, kRTFormatARGBHalf},
        {kGfxRendererOpenGLES20, false, false, true, kRTFormatRGB565, kRTFormatRGB565},
        {kGfxRendererOpenGLES20, false, true, true, kRTFormatRGB565, kRTFormatRGB565},
        {kGfxRendererOpenGLES20, false, true, false, kRTFormatARGB32, kRTFormatARGB32},
    };
    for (bool threaded : {false, true})
        for (const Case& c : cases)
        {
            SavedCapabilities saved;
            gGraphicsCaps.renderTextureFormatSupported[kRTFormatARGBHalf] = c.halfSupported;
            gGraphicsCaps.renderTextureFormatSupported[kRTFormatRGB565] = c.backSupported;
            std::vector<std::string> log;
            GfxDeviceClient* client = CreateGfxDeviceClientOver(TEVLO_NEW(RendererDevice, kMemGfxDevice)(log, c.renderer), threaded);
            // A third format, neither the back buffer's nor the fallback, so an answer that
            // followed the active target would be noticed.
            RenderSurfaceHandle rt = client->CreateRenderColorSurface(3, 16, 16, 1, 0, kTexDim2D, kRTFormatARGB4444, 0);
            if (c.onTexture)
                client->SetRenderTargets(1, &rt, nullptr, 0, 0);
            EXPECT_EQ(client->GetDefaultRenderTextureFormat(), c.format) << c.renderer << " " << c.onTexture << " " << threaded;
            EXPECT_EQ(client->GetDefaultHDRRenderTextureFormat(), c.hdr) << c.renderer << " " << c.halfSupported << " " << threaded;
            client->DestroyRenderSurface(rt);
            TEVLO_DELETE(client, kMemGfxThread);
        }
}

// External code draws on the real device; the client in front of it keeps
// its caches and tells its device nothing.
TEST(GfxDeviceClient, ExternalRenderingCallsOnTheClientDoNothing)
{
    for (bool threaded : {false, true})
    {
        std::vector<std::string> log;
        RendererDevice* real = TEVLO_NEW(RendererDevice, kMemGfxDevice)(log, kGfxRendererOpenGLES20);
        GfxDeviceClient* client = CreateGfxDeviceClientOver(real, threaded);
        // The translation puts 1 at index 12, where an identity matrix has 0, so a reset of the
        // client's cached matrix would be seen.
        const float world[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
        client->SetWorldMatrix(world);
        client->FinishRendering();
        // FinishRendering has drained the queue, so the size is stable. It is kept as an index
        // because the log may reallocate as it grows.
        const size_t before = log.size();
        client->BeginExternalRendering();
        client->EndExternalRendering();
        // Makes sure that anything the two calls had queued would have reached the device before
        // the log is searched.
        client->FinishRendering();
        EXPECT_EQ(std::count(log.begin() + before, log.end(), "InvalidateState"), 0) << threaded;
        EXPECT_EQ(client->GetWorldMatrix()[12], 1.0f) << threaded;
        TEVLO_DELETE(client, kMemGfxThread);
    }
}

namespace
{
// The reload function is a lambda without captures, so it finds the current log through this
// pointer.
std::vector<std::string>* g_ResetLog = nullptr;
}

// The release must be logged ahead of HandleInvalidState, and the open frame is ended before the
// restoration and begun again after it, with or without a render thread.
TEST(GfxDeviceClient, ALostDeviceReleasesRenderTexturesBeforeTheDeviceIsRestored)
{
    SetGfxReloadFunction(kGfxReloadRenderTextures, [] { g_ResetLog->push_back("ReleaseAllRenderTextures"); });
    for (bool threaded : {false, true})
    {
        std::vector<std::string> log;
        g_ResetLog = &log;
        RendererDevice* real = TEVLO_NEW(RendererDevice, kMemGfxDevice)(log, kGfxRendererOpenGLES20);
        GfxDeviceClient* client = CreateGfxDeviceClientOver(real, threaded);
        client->BeginFrame();
        // The render thread is idle from here on: the log has one writer at a time.
        client->FinishRendering();
        // Set from the test's thread, which is sound only because the render thread is idle after
        // FinishRendering.
        real->valid = false;
        EXPECT_TRUE(client->HandleInvalidState());
        client->FinishRendering();
        TEVLO_DELETE(client, kMemGfxThread);
        std::vector<std::string> expected = {"BeginFrame", "FinishRendering", "ReleaseAllRenderTextures"};
        if (threaded)
            // The main thread borrows the device for the real device's answer.
            expected.insert(expected.end(), {"EndFrame", "ReleaseThreadOwnership", "AcquireThreadOwnership", "HandleInvalidState",
                                                "ReleaseThreadOwnership", "AcquireThreadOwnership", "BeginFrame", "FinishRendering"});
        else
            expected.insert(expected.end(), {"EndFrame", "HandleInvalidState", "BeginFrame", "FinishRendering"});
        // Thread hand-overs at start and end are not part of the reset.
        std::vector<std::string> middle(std::find(log.begin(), log.end(), "BeginFrame"), log.end());
        // Only trailing hand-overs are dropped, and those before the first BeginFrame are already
        // cut off. The ones inside the reset stay in the comparison.
        while (!middle.empty() && middle.back().find("ThreadOwnership") != std::string::npos)
            middle.pop_back();
        EXPECT_EQ(middle, expected) << threaded;
        // The log is about to go out of scope, so the pointer must not outlive it.
        g_ResetLog = nullptr;
    }
    SetGfxReloadFunction(kGfxReloadRenderTextures, nullptr);
}
