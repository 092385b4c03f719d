/*
 * Sends the same work down three routes, straight to a recording device, through a forwarding
 * client and through a client with a worker thread, and compares the resulting logs as text.
 * DeviceRun builds one route and its Finish tears it down before handing out the log, which with a
 * worker belongs to another thread until then. Frame, DrawQuad and MakeQuad supply the work; a
 * buffer has to be made and deleted on the device it is drawn with. Further tests cover answers
 * the client gives itself, fences, ownership, display lists, buffers, statistics, skinning and
 * start-up. Several touch process-wide state such as gGraphicsCaps and the global property sheet,
 * and the changed capabilities are put back before the test ends.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "Runtime/GfxDevice/Tests/ColorVertexLayout.h"
#include "Runtime/GfxDevice/Tests/OneBoneSkin.h"
#include "Runtime/Core/JobScheduler.h"
#include "Runtime/GfxDevice/GfxDeviceOperationTable.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramSet.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/GfxDevice/ShaderState.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/Threaded/ThreadedVBO.h"
#include "Runtime/GfxDevice/Threaded/Tests/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Tools/TestMain/LogCapture.h"

using namespace threadedtest;

namespace
{
enum class Way
{
    Direct,   // the recording device itself
    Client,   // a client that forwards on the calling thread
    Threaded, // a client whose worker thread replays the queue
};

const char* WayName(Way w) { return w == Way::Direct ? "direct" : w == Way::Client ? "client" : "threaded"; }

// One device of a way over a recording device. The log is complete once the
// run is finished (the worker has left and destroyed the real device).
struct DeviceRun
{
    // bufferSize goes to the client alone; a direct run ignores it.
    explicit DeviceRun(Way w, size_t bufferSize = 0)
        : way(w)
    {
        // The device keeps a reference to log, so log must outlive it. It does, because members
        // are destroyed after the destructor body has run Finish.
        real = TEVLO_NEW(RecordingGfxDevice, kMemGfxDevice)(log);
        // In a direct run device and real are the same object. Otherwise the client stands in
        // front and real is gone once the client has been deleted, so Finish deletes device and
        // nothing else.
        if (w == Way::Direct)
            device = real;
        else
            device = client = CreateGfxDeviceClientOver(real, w == Way::Threaded, bufferSize);
    }
    // Finish may have run already; a second call finds no device and just copies the log again.
    ~DeviceRun() { Finish(); }
    // The calls the real device saw, thread hand-overs left out.
    std::vector<std::string> Finish()
    {
        // The memory label has to match the allocation: the recording device was made under
        // kMemGfxDevice, the client under kMemGfxThread. The log is read after this point because
        // a running worker could still be appending to it.
        if (device != nullptr)
            TEVLO_DELETE(device, device == real ? kMemGfxDevice : kMemGfxThread);
        // Cleared so that a later call, from the destructor or from a test that wants the log
        // twice, does not delete the device again.
        device = nullptr;
        client = nullptr;
        std::vector<std::string> out;
        // Hand-overs occur only where threads are involved and would make equal work look
        // different. A test that is about them reads the log member itself.
        for (const std::string& c : log)
            if (c != "AcquireThreadOwnership" && c != "ReleaseThreadOwnership")
                out.push_back(c);
        return out;
    }

    Way way;
    std::vector<std::string> log;
    // Not to be used after Finish, in any of the routes.
    RecordingGfxDevice* real = nullptr;
    GfxDevice* device = nullptr;
    // Stays null in a direct run, which a test can use to see whether display lists are available.
    GfxDeviceClient* client = nullptr;
};

using Vertex = devicetest::ColorVertex;
inline VertexBufferData Layout(const std::vector<Vertex>& vertices) { return devicetest::ColorVertexLayout(vertices); }
inline ChannelBindings Bindings() { return devicetest::ColorVertexBindings(); }

std::vector<Vertex> Quad(float s, UInt8 r)
{
    // Corners run round the square from (-s, -s), at depth 0.5. The colours differ from corner to
    // corner and r is chosen by the caller, so vertices that are swapped or come from another quad
    // change the checksum.
    return {{-s, -s, 0.5f, {r, 10, 20, 255}}, {s, -s, 0.5f, {r, 30, 40, 255}}, {s, s, 0.5f, {r, 50, 60, 255}}, {-s, s, 0.5f, {r, 70, 80, 255}}};
}
// Two triangles that share the diagonal from corner 0 to corner 2.
const std::vector<UInt16> kQuadIndices = {0, 1, 2, 0, 2, 3};

// The state, transforms and draws of one material on a quad.
void DrawQuad(GfxDevice& d, VBO& vbo, int frame)
{
    // The descriptions are built anew for each draw, so the same state is asked for again and
    // again. The log must still show a single CreateBlendState line for it.
    BlendStateDesc blend;
    blend.srcBlend = kBlendSrcAlpha;
    blend.dstBlend = kBlendOneMinusSrcAlpha;
    d.SetBlendState(d.CreateBlendState(blend), 0.25f);
    DepthStateDesc depth;
    depth.depthFunc = kFuncLess;
    d.SetDepthState(d.CreateDepthState(depth));
    RasterStateDesc raster;
    raster.cullMode = kCullOff;
    d.SetRasterState(d.CreateRasterState(raster));
    d.SetStencilState(d.CreateStencilState(StencilStateDesc()), 3);
    // Element 12 is the x translation, so frame 3 moves the quad by 0.03. Together with the colour
    // below, this makes draws of neighbouring frames print differently, and one replayed out of
    // order is noticed.
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, float(frame) * 0.01f, 0, 0, 1};
    d.SetWorldMatrix(world);
    // The blue part cycles through seven steps: frame 8 gives 1/7, the same as frame 1.
    const float color[4] = {0.5f, 0.25f, float(frame % 7) / 7.0f, 1};
    d.SetColor(color);
    const float white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
    d.SetMaterial(white, color, black, black, 8.0f);
    d.SetFFLighting(true, false, 1);
    vbo.DrawVBO(Bindings(), 0, 6, kPrimitiveTriangles, 0, 4);
}

// A frame: a render-to-texture pass, then the quad on the back buffer,
// a dynamic chunk and immediate geometry.
void Frame(GfxDevice& d, int frame, VBO& vbo)
{
    d.BeginFrame();
    d.SetViewport(0, 0, 64, 32);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    d.SetViewMatrix(identity);
    d.SetProjectionMatrix(identity);

    // The surfaces are created and destroyed inside the frame, so a threaded client has to hand
    // out handles that can be used before the worker has got to the creation. They show in the log
    // as rt7 and rt8.
    RenderSurfaceHandle rt = d.CreateRenderColorSurface(7, 32, 32, 1, 0, kTexDim2D, 0, 0);
    RenderSurfaceHandle rtDepth = d.CreateRenderDepthSurface(8, 32, 32, 1, kTexDim2D, 2, 0);
    d.SetRenderTargets(1, &rt, rtDepth, 0, 0);
    const float clearColor[4] = {0.1f, 0.2f, 0.3f, 1};
    d.Clear(kGfxClearAll, clearColor, 1.0f, 0);
    DrawQuad(d, vbo, frame);
    RenderSurfaceHandle back = d.GetBackBufferColorSurface();
    // The off-screen target is left before texture 7 is bound for reading and before its surfaces
    // are destroyed at the end of the frame.
    d.SetRenderTargets(1, &back, d.GetBackBufferDepthSurface(), 0, 0);
    d.SetTexture(kShaderFragment, 0, 0, 7, kTexDim2D, 0.0f);
    d.Clear(kGfxClearColor, clearColor, 1.0f, 0);
    // The following frame number gives this quad another position than the off-screen one, so the
    // two draws cannot be confused in the log.
    DrawQuad(d, vbo, frame + 1);

    DynamicVBO& dynamic = d.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    // These channels must describe the same bytes as Vertex, which is copied into the chunk
    // unchanged.
    const UInt32 mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    if (dynamic.GetChunk(mask, 4, 6, kDrawIndexedTriangles, &vertices, &indices))
    {
        // The red byte is the frame number cut to eight bits, so it returns to 0 at frame 256.
        std::vector<Vertex> q = Quad(0.25f, UInt8(frame));
        memcpy(vertices, q.data(), q.size() * sizeof(Vertex));
        memcpy(indices, kQuadIndices.data(), kQuadIndices.size() * sizeof(UInt16));
        // Releasing states how much was written and comes before the draw; the chunk's memory must
        // not be written afterwards.
        dynamic.ReleaseChunk(4, 6);
        dynamic.DrawChunk(Bindings());
    }
    // A sprite batched from caller memory that is rewritten at once: the
    // worker must see the values of the call.
    {
        float sprite[4][5] = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {1, 1, 0, 1, 1}, {0, 1, 0, 0, 1}};
        // One coordinate follows the frame number, so a sprite read from stale memory prints the
        // wrong value.
        sprite[2][2] = float(frame);
        UInt16 spriteIndices[6] = {0, 1, 2, 0, 2, UInt16(3 + frame % 2)};
        const float spriteMatrix[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, float(frame), 0, 1};
        d.DynamicBatchSprite(spriteMatrix, reinterpret_cast<const SpriteVertex*>(sprite), 4, spriteIndices, 6, ColorRGBA32(1, 2, 3, UInt8(frame)));
        memset(sprite, 0, sizeof(sprite));
        memset(spriteIndices, 0, sizeof(spriteIndices));
    }
    d.ImmediateBegin(kPrimitiveTriangles);
    d.ImmediateVertex(0, 0, float(frame));
    d.ImmediateEnd();
    d.SetScissorRect(1, 2, 3, 4);
    d.DisableScissor();
    d.DestroyRenderSurface(rt);
    d.DestroyRenderSurface(rtDepth);
    d.EndFrame();
    d.PresentFrame();
}

VBO* MakeQuad(GfxDevice& d, const std::vector<Vertex>& vertices)
{
    // The caller owns the result and has to return it through DeleteVBO of the same device.
    VBO* vbo = d.CreateVBO();
    vbo->SetVertexStreamMode(0, kStreamModeDynamic);
    vbo->UpdateVertexData(Layout(vertices));
    IndexBufferData ib;
    // The cast only satisfies the type of the field. The array is const, so nothing may write
    // through this pointer.
    ib.indices = const_cast<UInt16*>(kQuadIndices.data());
    ib.count = int32_t(kQuadIndices.size());
    vbo->UpdateIndexData(ib);
    return vbo;
}

std::vector<std::string> RunFrames(Way way, int frames, size_t bufferSize = 0)
{
    DeviceRun run(way, bufferSize);
    std::vector<Vertex> quad = Quad(0.5f, 200);
    VBO* vbo = MakeQuad(*run.device, quad);
    for (int f = 0; f < frames; ++f)
        Frame(*run.device, f, *vbo);
    // A stream rewritten through a mapping travels at unmap.
    VertexStreamData mapped;
    if (vbo->MapVertexStream(mapped, 0))
    {
        // The byte is changed from its present value and not simply overwritten, so the checksum
        // at unmap is right only if the mapping showed the data uploaded earlier. Xor with a
        // non-zero value changes the byte whatever it held.
        mapped.buffer[0] ^= 0x5a;
        vbo->UnmapVertexStream(0);
    }
    // The buffer must go while its device still exists, hence before Finish.
    run.device->DeleteVBO(vbo);
    return run.Finish();
}
} // namespace

TEST(GfxDeviceClient, EveryEncodedOperationHasAReplayAndReservedIdsHaveNone)
{
    size_t count = 0;
    const GfxOperationInfo* ops = GetGfxOperationTable(count);
    for (size_t i = 0; i < count; ++i)
    {
        // Table entries with command 0 stand for operations that are not encoded, so there is no
        // replay to look for.
        if (ops[i].command == 0)
            continue;
        EXPECT_NE(GetGfxReplayFunction(UInt32(ops[i].command)), nullptr) << ops[i].name;
    }
    // The list mixes gaps between commands with ids outside them: 0, 10000 and 10164 surround the
    // range 10001 to 10163 that other tests name. The lookup has to answer null for both sorts.
    for (UInt32 id : {10002u, 10007u, 10096u, 10098u, 10106u, 10109u, 10112u, 10120u, 10125u, 10128u, 10136u, 10156u, 10161u, 10000u, 10164u, 0u})
        EXPECT_EQ(GetGfxReplayFunction(id), nullptr) << id;
    // The buffer, list, hand-over and capabilities commands beside the list.
    for (UInt32 id : {10155u, 10099u, 10100u, 10101u, 10102u, 10103u, 10104u, 10105u, 10107u, 10108u, 10113u, 10114u, 10115u, 10116u, 10117u, 10118u,
             10119u, 10126u, 10127u})
        EXPECT_NE(GetGfxReplayFunction(id), nullptr) << id;
}

TEST(GfxDeviceClient, TheSameFramesGiveTheSameCallsDirectThroughTheClientAndThreaded)
{
    const std::vector<std::string> direct = RunFrames(Way::Direct, 3);
    // Two empty logs would compare equal as well, so this first makes sure that the frames left a
    // substantial log.
    ASSERT_GT(direct.size(), 60u);
    // The first frame's sprite, with the values of the call.
    const auto sprite = std::find_if(direct.begin(), direct.end(), [](const std::string& c) { return c.rfind("DynamicBatchSprite", 0) == 0; });
    ASSERT_NE(sprite, direct.end());
    // One line is spelled out in full, because comparing the routes with each other cannot reveal
    // a mistake they share. In frame 0 the moving coordinate, the matrix translation and the alpha
    // byte are all 0, which gives the colour 01020300.
    EXPECT_EQ(*sprite, "DynamicBatchSprite 2,0,0,0,0,2,0,0,0,0,1,0,0,0,0,1 v4 0,0,0,0,0,1,0,0,1,0,1,1,0,1,1,0,1,0,0,1 i6 0 1 2 0 2 3 c01020300");
    EXPECT_EQ(RunFrames(Way::Client, 3), direct);
    EXPECT_EQ(RunFrames(Way::Threaded, 3), direct);
    // Rings far smaller than the frames: they wrap many times, and in the
    // smallest a command can be longer than the space left before the end.
    for (size_t ring : {size_t(1024), size_t(256)})
        EXPECT_EQ(RunFrames(Way::Threaded, 3, ring), direct) << ring;
}

TEST(GfxDeviceClient, AThousandThreadedFramesMatchTheDirectOnes)
{
    // A ring of 65536 bytes leaves about 65 bytes for each of the thousand frames, hardly more
    // than one matrix, so its space has to be reused many times over.
    const std::vector<std::string> direct = RunFrames(Way::Direct, 1000);
    EXPECT_EQ(RunFrames(Way::Threaded, 1000, 64 * 1024), direct);
}

TEST(GfxDeviceClient, BulkDataLargerThanTheRingStreamsThroughIt)
{
    std::vector<UInt8> pixels(64 * 1024);
    // The term i * 7 alone repeats every 256 bytes. Adding i >> 8 shifts each block, so byte 0 is
    // 0 and byte 256 is 1, and a chunk that is lost, doubled or swapped changes the checksum.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = UInt8(i * 7 + (i >> 8));
    std::vector<std::vector<std::string>> logs;
    for (Way way : {Way::Direct, Way::Threaded})
    {
        // The largest upload, 65536 bytes, is four times the length of this ring, so the writer
        // can finish it only while the worker is reading.
        DeviceRun run(way, 16384);
        // Exactly half the ring goes in one piece, one byte more in chunks.
        for (int32_t size : {2048, 2049, int32_t(pixels.size())})
            run.device->UploadTexture2D(5, kTexDim2D, pixels.data(), size, 128, 128, 4, 1, 0, 0, 0, 0);
        // A name of length zero has to travel like any other and still produce its line.
        run.device->SetTextureName(5, "");
        run.device->SetTextureName(5, "a name");
        logs.push_back(run.Finish());
    }
    // Three uploads and two names.
    ASSERT_EQ(logs[0].size(), 5u);
    EXPECT_EQ(logs[1], logs[0]);
}

TEST(GfxDeviceClient, TheBulkFormDependsOnSizeAndRecording)
{
    StreamBuffer ring;
    ring.Create(StreamBuffer::kModeThreaded, 8192);
    StreamBuffer recording;
    // A growable buffer has no ring to wrap, so recorded data can stay in one piece.
    recording.Create(StreamBuffer::kModeGrowable, 0);
    struct Case
    {
        size_t size;
        bool recording;
        bool chunked;
    };
    // Half of the 8192-byte ring is the limit, and it is inclusive: 4096 bytes go whole and 4097
    // in chunks. While recording, even a megabyte stays whole.
    const Case cases[] = {{0, false, false}, {4096, false, false}, {4097, false, true}, {1u << 20, true, false}};
    for (const Case& c : cases)
        EXPECT_EQ(gfxstream::ChooseChunked(c.size, c.recording ? recording : ring, c.recording), c.chunked) << c.size;
}

TEST(GfxDeviceClient, StateObjectsAreMadeOncePerDescription)
{
    DeviceRun run(Way::Threaded);
    BlendStateDesc blend;
    const DeviceBlendState* a = run.device->CreateBlendState(blend);
    // Compares the pointers: the second request must return the very object of the first.
    EXPECT_EQ(run.device->CreateBlendState(blend), a);
    RasterStateDesc r1, r2;
    r2.slopeScaledDepthBias = 1.0f;
    EXPECT_NE(run.device->CreateRasterState(r1), run.device->CreateRasterState(r2));
    const std::vector<std::string> calls = run.Finish();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "CreateBlendState 1 0"), 1);
    // Counted by prefix, since the two raster states differ only in a depth bias that the line
    // does not print.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("CreateRasterState", 0) == 0; }), 2);
}

TEST(GfxDeviceClient, ClientSideStateIsAnsweredLocally)
{
    DeviceRun run(Way::Threaded);
    GfxDevice& d = *run.device;
    EXPECT_FALSE(d.IsScissorEnabled());
    d.SetScissorRect(1, 2, 3, 4);
    EXPECT_TRUE(d.IsScissorEnabled());
    d.DisableScissor();
    EXPECT_FALSE(d.IsScissorEnabled());

    const float view[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};
    float wv[16];
    d.SetViewMatrix(view);
    // No world matrix has been set yet, so the product must equal the view matrix, which means the
    // world matrix starts out as identity.
    d.GetWorldViewMatrix(wv);
    EXPECT_EQ(Floats(wv, 16), Floats(view, 16));
    d.SetWorldMatrix(world);
    d.GetWorldViewMatrix(wv);
    // The view scales by 2, so the world translation of 3, 4, 5 becomes 6, 8, 10.
    EXPECT_FLOAT_EQ(wv[12], 6.0f);
    EXPECT_FLOAT_EQ(wv[14], 10.0f);

    d.SetTextureTransform(3, kTexDim2D, 2, true, view);
    EXPECT_TRUE(d.IsPositionRequiredForTexGen(3));
    EXPECT_FALSE(d.IsNormalRequiredForTexGen(3));
    // Unit 3 alone was given a transform; its neighbour must not be affected.
    EXPECT_FALSE(d.IsPositionRequiredForTexGen(2));

    d.FinishRendering();
    // The log may be read from this thread here, because FinishRendering has returned and the
    // worker has nothing left to do.
    const size_t before = run.log.size();
    d.SetInvertProjectionMatrix(false); // unchanged: nothing is sent
    d.FinishRendering();
    EXPECT_EQ(run.log.size(), before + 1); // only FinishRendering
}

TEST(GfxDeviceClient, SurfacesReportTheirSamplesAndLosingAnActiveOneFallsBackToTheBackBuffer)
{
    // Puts the process-wide limit back. It is declared ahead of the devices in this test, so it is
    // destroyed after them and they run to their end under the limits set here.
    struct SavedLimit
    {
        int32_t limit = gGraphicsCaps.sampleLimit;
        ~SavedLimit() { gGraphicsCaps.sampleLimit = limit; }
    } saved;
    for (Way way : {Way::Client, Way::Threaded})
    {
        // High enough that the requests for 4 and 2 samples below come through uncut.
        gGraphicsCaps.sampleLimit = 8;
        DeviceRun run(way);
        GfxDevice& d = *run.device;
        RenderSurfaceHandle color = d.CreateRenderColorSurface(7, 16, 16, 4, 0, kTexDim2D, 0, 0);
        RenderSurfaceHandle depth = d.CreateRenderDepthSurface(8, 16, 16, 4, kTexDim2D, 2, 0);
        EXPECT_EQ(color->samples, 4) << WayName(way);
        EXPECT_EQ(depth->samples, 4) << WayName(way);
        RenderSurfaceHandle other = d.CreateRenderColorSurface(9, 16, 16, 2, 0, kTexDim2D, 0, 0);
        EXPECT_EQ(other->samples, 2) << WayName(way);

        // The back-buffer surfaces are the client's for its whole life.
        RenderSurfaceHandle back = d.GetBackBufferColorSurface();
        // Other handles are set to null by this call. The back buffer's must keep its value, and
        // the request must stop in the client.
        d.DestroyRenderSurface(back);
        EXPECT_EQ(back, d.GetBackBufferColorSurface()) << WayName(way);

        // Losing the depth surface of the active target makes the whole
        // target the back buffer's.
        RenderSurfaceHandle both[2] = {color, other};
        d.SetRenderTargets(2, both, depth, 0, 0);
        d.DestroyRenderSurface(depth);
        EXPECT_EQ(depth, nullptr);
        EXPECT_EQ(d.GetActiveRenderColorSurface(0), d.GetBackBufferColorSurface()) << WayName(way);
        EXPECT_EQ(d.GetActiveRenderColorSurface(1), nullptr) << WayName(way);
        EXPECT_EQ(d.GetActiveRenderDepthSurface(), d.GetBackBufferDepthSurface()) << WayName(way);
        // One that is not active leaves the targets alone.
        d.SetRenderTargets(1, &color, nullptr, 0, 0);
        // This surface stopped being a target when the line above set the colour surface alone.
        d.DestroyRenderSurface(other);
        EXPECT_EQ(d.GetActiveRenderColorSurface(0), color) << WayName(way);
        d.DestroyRenderSurface(color);
        EXPECT_EQ(d.GetActiveRenderColorSurface(0), d.GetBackBufferColorSurface()) << WayName(way);

        // The device is asked to destroy each surface while it is still
        // active there, so it can fall back (and say so) itself. (rt0 is
        // its back-buffer depth.)
        std::vector<std::string> calls;
        // Keeps just the two kinds of call whose relative order is being checked.
        for (const std::string& c : run.Finish())
            if (c.rfind("DestroyRenderSurface", 0) == 0 || c.rfind("SetRenderTargets", 0) == 0)
                calls.push_back(c);
        // There is no line for destroying the back buffer, and none for the client's own fall-back
        // to it. The real device sees the destruction alone and has to draw its own conclusion.
        const std::vector<std::string> expected = {"SetRenderTargets 2 rt7 rt9 depth=rt8 0 0", "DestroyRenderSurface rt8",
            "SetRenderTargets 1 rt7 depth=rt0 0 0", "DestroyRenderSurface rt9", "DestroyRenderSurface rt7"};
        EXPECT_EQ(calls, expected) << WayName(way);
    }
    // Threaded, the count is known before the surface is made: the device's
    // limit cuts it.
    gGraphicsCaps.sampleLimit = 2;
    DeviceRun run(Way::Threaded);
    RenderSurfaceHandle color = run.device->CreateRenderColorSurface(7, 16, 16, 4, 0, kTexDim2D, 0, 0);
    EXPECT_EQ(color->samples, 2);
    run.device->DestroyRenderSurface(color);
}

TEST(GfxDeviceClient, SynchronousAnswersComeBackFromTheWorker)
{
    DeviceRun run(Way::Threaded);
    // Two by two pixels of four bytes make 16, all zero at first. The last byte can be 15 below
    // only if the worker wrote to the caller's memory before the call returned.
    std::vector<UInt8> pixels(2 * 2 * 4, 0);
    EXPECT_TRUE(run.device->CaptureScreenshot(0, 0, 2, 2, pixels.data()));
    EXPECT_EQ(pixels[15], 15);
    // The recording device answers with 1 + 2 and 3 + 4, so the pair also shows that the arguments
    // kept their order.
    const GfxIntPair sizes = run.device->GetTexturePresentationSizes(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(sizes.first, 3);
    EXPECT_EQ(sizes.second, 7);
}

TEST(GfxDeviceClient, FencesAreNumberedAndAWaitReturnsOnceTheWorkerPassedThem)
{
    LogCapture log;
    {
        DeviceRun run(Way::Threaded);
        // Numbers start at 1 and rise by one with each fence.
        EXPECT_EQ(run.device->InsertCPUFence(), 1u);
        EXPECT_EQ(run.device->InsertCPUFence(), 2u);
        EXPECT_EQ(run.device->InsertCPUFence(), 3u);
        run.device->WaitOnCPUFence(3);
        // Fence 1 lies before the one already waited for, so this returns without a wait and
        // without a message.
        run.device->WaitOnCPUFence(1);
        EXPECT_TRUE(log.Messages().empty());
        // This number has not been inserted yet, so no worker could ever pass it. The client
        // reports that and returns instead of blocking.
        run.device->WaitOnCPUFence(run.device->GetNextCPUFence());
        EXPECT_TRUE(log.Contains("CPU fence is invalid or very old!"));
    }
    // A forwarding client performs each call before returning, so it has nothing to number and its
    // wait returns whatever it is given.
    DeviceRun direct(Way::Client);
    EXPECT_EQ(direct.device->InsertCPUFence(), 0u);
    EXPECT_EQ(direct.device->GetNextCPUFence(), 0u);
    direct.device->WaitOnCPUFence(5);
}

TEST(GfxDeviceClient, NestedThreadOwnershipHandsTheDeviceOverOnce)
{
    DeviceRun run(Way::Threaded);
    run.device->FinishRendering();
    // Clearing from this thread is possible because the worker has just answered and is idle. It
    // removes the hand-overs of the start-up, so that those of this test stand alone.
    run.log.clear();
    run.device->AcquireThreadOwnership();
    // The second acquisition only nests. The device may change hands at the first acquire and at
    // the last release, and at no point between.
    run.device->AcquireThreadOwnership();
    // Owned, the main thread calls the real device itself.
    run.device->SetViewport(1, 1, 2, 2);
    run.device->ReleaseThreadOwnership();
    run.device->ReleaseThreadOwnership();
    run.device->FinishRendering();
    // Each hand-over is a pair: one thread releases before the other acquires. The worker lets go
    // and the main thread takes over, then the same in reverse before FinishRendering.
    const std::vector<std::string> expected = {"ReleaseThreadOwnership", "AcquireThreadOwnership", "SetViewport 1 1 2 2", "ReleaseThreadOwnership",
        "AcquireThreadOwnership", "FinishRendering"};
    // Uses the raw log, because Finish would remove the very lines that are expected.
    EXPECT_EQ(run.log, expected);
}

TEST(GfxDeviceClient, SynchronousCommandsAreRefusedWhenNoWorkerCouldAnswer)
{
    LogCapture log;
    std::vector<std::string> calls;
    RecordingGfxDevice* real = TEVLO_NEW(RecordingGfxDevice, kMemGfxDevice)(calls);
    GfxDeviceClient* client = TEVLO_NEW(GfxDeviceClient, kMemGfxThread)(true, 0);
    // The client was made as a threaded one, but passing false here leaves it without a worker
    // that could take commands from its queue.
    client->AdoptRealDevice(real, false);
    // Must return although nobody will perform it; a plain wait for the answer would never end.
    client->FinishRendering();
    std::vector<UInt8> pixels(4);
    EXPECT_FALSE(client->CaptureScreenshot(0, 0, 1, 1, pixels.data()));
    EXPECT_TRUE(log.Contains("there is none; it was refused"));
    TEVLO_DELETE(client, kMemGfxThread);

    // While a recording is open the answer could only come after the list
    // is played: refused, and the list fails.
    log.Clear();
    DeviceRun run(Way::Threaded);
    ASSERT_TRUE(run.client->BeginRecording());
    run.device->FinishRendering();
    EXPECT_TRUE(log.Contains("cannot be recorded"));
    GfxDisplayList* list = nullptr;
    // A refused command spoils the whole recording: the result is false and no list is handed out.
    EXPECT_FALSE(run.client->EndRecording(&list));
    EXPECT_EQ(list, nullptr);
}

TEST(GfxDeviceClient, AnUnknownCommandStopsTheWorkerWithAnError)
{
    // One id before the range of commands, one after it and one gap inside it.
    for (UInt32 id : {10000u, 10164u, 10002u})
    {
        LogCapture log;
        DeviceRun run(Way::Threaded);
        run.device->SetViewport(0, 0, 1, 1);
        StreamBuffer& queue = run.client->GetQueue();
        // Written straight into the queue, since the client has no call that would produce such an
        // id.
        gfxstream::WriteCommand(queue, id);
        // A payload for the unknown command. The worker cannot know its length, so it has no way
        // to find the start of the next command and has to stop.
        gfxstream::Write<UInt32>(queue, 12345);
        // Until they are published, the bytes are not visible to the worker.
        queue.PublishWrites();
        // Nothing waits for ever: the failed worker lets the writer go, and
        // later commands are dropped.
        run.device->FinishRendering();
        run.device->SetViewport(1, 1, 1, 1);
        run.device->FinishRendering();
        const std::vector<std::string> calls = run.Finish();
        // 10025 is the SetViewport above, the last command that was replayed.
        EXPECT_TRUE(log.Contains(FormatString("Gfx command not handled: %u (Last command: 10025)", id))) << id;
        // The second viewport is missing, because the worker had already stopped when it was sent.
        const std::vector<std::string> expected = {"SetViewport 0 0 1 1"};
        EXPECT_EQ(calls, expected) << id;
    }
}

namespace
{
// The pass-dependent part of a draw, in the record forms that refer to
// material and global properties.
void RecordedState(GfxDevice& d, VBO& vbo, int32_t tintID)
{
    // Values not on the material come from the global sheet.
    static Prismcode::PropertySheet material;
    BlendStateDesc blend;
    blend.srcBlend = kBlendOne;
    // A plain number is fixed in the recording, in contrast to the tint below, which names a
    // property.
    Prismcode::StateValue alphaRef(0.5f);
    d.RecordSetBlendState(d.CreateBlendState(blend), alphaRef, &material);
    Prismcode::StateColor tint;
    // Only the id is given, so the value has to be looked up. The material sheet holds nothing,
    // and the global sheet decides at recording and once more at a play.
    tint.id = tintID;
    d.RecordSetColor(tint, &material);
    Prismcode::StateColor white(1, 1, 1, 1);
    Prismcode::StateValue shininess(4);
    d.RecordSetMaterial(white, tint, white, white, shininess, &material);
    d.DisableFog();
    vbo.DrawVBO(Bindings(), 0, 6, kPrimitiveTriangles, 0, 4);
}

std::vector<std::string> PlayRecorded(Way way, bool asList, int32_t tintID, GfxDeviceClient** outClient = nullptr)
{
    // Performs the same state and draw twice with the tint changed in between, either as two plain
    // runs or as one recording and one play. Both forms must give the same log.
    DeviceRun run(way);
    std::vector<Vertex> quad = Quad(0.5f, 9);
    VBO* vbo = MakeQuad(*run.device, quad);
    GfxDisplayList* list = nullptr;
    Prismcode::PropertySheet& global = *Prismcode::GetGlobalProperties();
    global.SetVectorXYZW(tintID, 0.25f, 0.5f, 0.75f, 1.0f);
    // Ending a recording already performs its calls once, so the list form needs a single Play to
    // match the two plain runs.
    if (asList)
    {
        EXPECT_TRUE(run.client->BeginRecording());
        RecordedState(*run.device, *vbo, tintID);
        EXPECT_TRUE(run.client->EndRecording(&list));
        EXPECT_NE(list, nullptr);
        if (list == nullptr)
            return {};
        // The list saw fog disabled: the client's copy says so.
        EXPECT_EQ(run.device->GetFogParams().fogMode, kFogDisabled);
    }
    else
        RecordedState(*run.device, *vbo, tintID);
    // Changed after the recording was closed. A play that used the stored colour would show
    // 0.25,0.5,0.75,1 a second time.
    global.SetVectorXYZW(tintID, 1.0f, 0.0f, 0.0f, 0.5f);
    if (asList)
        list->Play();
    else
        RecordedState(*run.device, *vbo, tintID);
    // The list refers to the buffer it draws, so it is released before the buffer is deleted.
    if (list != nullptr)
        list->Release(kMemGfxThread);
    run.device->DeleteVBO(vbo);
    return run.Finish();
}
} // namespace

TEST(ThreadedDisplayList, APlayRefreshesGlobalValuesAndGivesTheDirectCalls)
{
    const int32_t tint = FastPropertyName("_ThreadedTestTint").index;
    // The record forms on a client that forwards resolve the values at once.
    const std::vector<std::string> direct = PlayRecorded(Way::Client, false, tint);
    ASSERT_FALSE(direct.empty());
    // Both tints have to be in the reference log. Without this, the comparisons below could
    // succeed although no value was ever refreshed.
    EXPECT_NE(std::find(direct.begin(), direct.end(), "SetColor 0.25,0.5,0.75,1"), direct.end());
    EXPECT_NE(std::find(direct.begin(), direct.end(), "SetColor 1,0,0,0.5"), direct.end());
    EXPECT_EQ(PlayRecorded(Way::Client, true, tint), direct);
    EXPECT_EQ(PlayRecorded(Way::Threaded, true, tint), direct);
}

TEST(ThreadedDisplayList, OnlyTheLastFogParametersAreKeptWithTheirPatches)
{
    DeviceRun run(Way::Client);
    const int32_t start = FastPropertyName("_ThreadedTestFogStart").index;
    Prismcode::GetGlobalProperties()->SetFloat(start, 3.0f);
    ASSERT_TRUE(run.client->BeginRecording());
    GfxFogParams first;
    first.fogMode = kFogLinear;
    first.end = 50;
    // These parameters are replaced before anything is drawn, so the recording need not keep them.
    run.device->EnableFog(first);
    // Start names a property, which holds 3 at this moment; end, density and colour are plain
    // values.
    run.device->RecordEnableFog(kFogExp, Prismcode::StateValue(0, start), Prismcode::StateValue(9), Prismcode::StateValue(0.5f),
        Prismcode::StateColor(0, 0, 1, 1), nullptr);
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(run.client->EndRecording(&list));
    ThreadedDisplayList& threaded = *static_cast<ThreadedDisplayList*>(list);
    // The position is still at the beginning, so the replaced fog call left nothing ahead of this
    // one.
    EXPECT_EQ(threaded.GetFogPosition(), 0);
    ASSERT_EQ(threaded.GetFogBlock().bytes.size(), sizeof(GfxFogParams));
    // One patch, because only start refers to a property. Its offset says which bytes of the
    // stored parameters a play overwrites.
    ASSERT_EQ(threaded.GetFogBlock().patches.floatPatches.size(), 1u);
    EXPECT_EQ(threaded.GetFogBlock().patches.floatPatches[0].offset, int32_t(offsetof(GfxFogParams, start)));

    // Turns fog off in the client's copy, so the checks after the play can succeed only through
    // the play itself.
    run.device->DisableFog();
    Prismcode::GetGlobalProperties()->SetFloat(start, 7.0f);
    list->Play();
    // The client's copy of the fog follows the list, refreshed.
    EXPECT_EQ(run.device->GetFogParams().fogMode, kFogExp);
    EXPECT_FLOAT_EQ(run.device->GetFogParams().start, 7.0f);
    list->Release(kMemGfxThread);
    const std::vector<std::string> calls = run.Finish();
    ASSERT_GE(calls.size(), 2u);
    // The start of 7 is the refreshed value; the 9 and the 0.5 are as recorded.
    EXPECT_EQ(calls.back(), "EnableFog 2 0,0,1,1 7 9 0.5");
}

TEST(ThreadedDisplayList, AnUploadFailsTheRecordingAfterOnePlay)
{
    for (Way way : {Way::Client, Way::Threaded})
    {
        DeviceRun run(way);
        const UInt8 pixel[4] = {1, 2, 3, 4};
        ASSERT_TRUE(run.client->BeginRecording());
        run.device->UploadTexture2D(3, kTexDim2D, pixel, 4, 1, 1, 4, 1, 0, 0, 0, 0);
        // Starts as a non-null value on purpose, so that finding null afterwards proves
        // EndRecording wrote to it. The pointer is not dereferenced.
        GfxDisplayList* list = reinterpret_cast<GfxDisplayList*>(1);
        EXPECT_FALSE(run.client->EndRecording(&list)) << WayName(way);
        EXPECT_EQ(list, nullptr);
        const std::vector<std::string> calls = run.Finish();
        // Exactly one upload: a failed recording gives no list, yet the calls made during it still
        // take effect once.
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("UploadTexture2D 3 4", 0) == 0; }), 1)
            << WayName(way);
    }
}

TEST(ThreadedVBO, CommandsAreSentOnlyForChanges)
{
    for (Way way : {Way::Client, Way::Threaded})
    {
        DeviceRun run(way);
        VBO* untouched = run.device->CreateVBO();
        run.device->DeleteVBO(untouched);

        VBO* vbo = run.device->CreateVBO();
        vbo->SetVertexStreamMode(0, kStreamModeNoAccess); // the mode it has
        vbo->SetIndicesDynamic(false);
        // This mode differs from the current one, so it is the one mode change that reaches the
        // real buffer.
        vbo->SetVertexStreamMode(1, kStreamModeDynamic);
        IndexBufferData noIndices;
        noIndices.count = 12; // without a pointer no count travels
        vbo->UpdateIndexData(noIndices);
        EXPECT_FALSE(vbo->IsVertexBufferLost());
        // Marking the buffers lost is the client's own bookkeeping; the expected calls below have
        // no line for it.
        vbo->MarkBuffersLost();
        if (way == Way::Threaded)
        {
            EXPECT_TRUE(vbo->IsVertexBufferLost());
        }
        run.device->DeleteVBO(vbo);

        if (way == Way::Threaded)
        {
            // Both chunks have nothing to draw, the first because it has no vertices and the
            // second because its mode needs indices. Neither a release nor a draw may reach the
            // real buffer.
            DynamicVBO& dynamic = run.device->GetDynamicVBO();
            void* v = nullptr;
            void* i = nullptr;
            ASSERT_TRUE(dynamic.GetChunk(1u << kShaderChannelVertex, 4, 6, kDrawIndexedTriangles, &v, &i));
            dynamic.ReleaseChunk(0, 0);
            dynamic.DrawChunk(Bindings());
            ASSERT_TRUE(dynamic.GetChunk(1u << kShaderChannelVertex, 4, 6, kDrawIndexedTriangles, &v, &i));
            dynamic.ReleaseChunk(4, 0); // indices asked for, none given
            dynamic.DrawChunk(Bindings());
        }
        const std::vector<std::string> calls = run.Finish();
        const std::vector<std::string> expected = {
            "CreateVBO 1", "DeleteVBO", "CreateVBO 2", "vbo2 SetVertexStreamMode 1 1", "vbo2 UpdateIndexData 0 sum=00000000", "DeleteVBO"};
        EXPECT_EQ(calls, expected) << WayName(way);
    }
}

TEST(ThreadedDynamicVBO, ReleasedCountsAreCutToTheChunkAndIndicesCountOnlyWhereTheModeDrawsThem)
{
    // A chunk as it is requested, the counts then released, and what the real buffer should see of
    // it.
    struct Case
    {
        const char* name;
        DynamicVBORenderMode mode;
        UInt32 maxVertices, maxIndices;
        bool askForIndices;
        UInt32 vertices, indices;
        std::vector<std::string> expected; // the real buffer's calls
    };
    // In the table 600 indices are cut to 6 and 40 vertices to 4, a strip's 6 indices become 0,
    // and quads draw with vertices alone. An indexed mode that never asked for an index pointer
    // has none to draw with, so nothing is sent.
    const std::vector<Case> cases = {
        {"quads given an index pointer", kDrawQuads, 9, 0, true, 9, 0, {"dynamic ReleaseChunk 9 0", "dynamic DrawChunk"}},
        {"a strip drops its indices", kDrawTriangleStrip, 4, 6, true, 4, 6, {"dynamic ReleaseChunk 4 0", "dynamic DrawChunk"}},
        {"indices above the chunk", kDrawIndexedTriangles, 4, 6, true, 4, 600, {"dynamic ReleaseChunk 4 6", "dynamic DrawChunk"}},
        {"vertices above the chunk", kDrawIndexedLines, 4, 6, true, 40, 6, {"dynamic ReleaseChunk 4 6", "dynamic DrawChunk"}},
        {"indexed without an index pointer", kDrawIndexedTriangles, 4, 6, false, 4, 6, {}},
    };
    for (const Case& c : cases)
    {
        DeviceRun run(Way::Threaded);
        DynamicVBO& dynamic = run.device->GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        const UInt32 mask = 1u << kShaderChannelVertex;
        ASSERT_TRUE(dynamic.GetChunk(mask, c.maxVertices, c.maxIndices, c.mode, &vertices, c.askForIndices ? &indices : nullptr)) << c.name;
        // A position is three floats, so nine vertices take 108 bytes.
        memset(vertices, 0x11, size_t(c.maxVertices) * 12);
        if (indices != nullptr)
            memset(indices, 0, size_t(c.maxIndices) * sizeof(UInt16));
        dynamic.ReleaseChunk(c.vertices, c.indices);
        dynamic.DrawChunk(Bindings());
        std::vector<std::string> calls;
        // Cuts each line at the first " m", which removes the mode and checksum of a release and
        // the mask of a draw: "dynamic ReleaseChunk 4 6 mode=..." becomes "dynamic ReleaseChunk 4
        // 6".
        for (const std::string& call : run.Finish())
            if (call.rfind("dynamic ", 0) == 0)
                calls.push_back(call.substr(0, call.find(" m")));
        EXPECT_EQ(calls, c.expected) << c.name;
    }
}

TEST(GfxDeviceClient, TheStartUpSettingPutsTheThreadedClientInFrontOfTheRealDevice)
{
    // The creator below is a lambda without captures, which can name a static variable but not a
    // local one. A static keeps its contents between runs of the test, so it is cleared first.
    static std::vector<std::string> calls;
    calls.clear();
    // The process-wide settings this test changes go back as they were, also
    // when it stops early.
    struct Restore
    {
        bool useThreaded = GetUseThreadedGfxClient();
        GfxThreadingMode mode = GetGfxThreadingMode();
        ~Restore()
        {
            SetUseThreadedGfxClient(useThreaded);
            SetGfxClientCreator(nullptr);
            SetGfxDeviceCreator(kGfxRendererOpenGLES30, nullptr);
            SetGfxThreadingMode(mode);
        }
    } restore;
    // The test makes and destroys the main device itself and would interfere with one that already
    // existed.
    ASSERT_EQ(GetGfxDevicePtr(), nullptr) << "no main device is left from before";
    SetGfxDeviceCreator(kGfxRendererOpenGLES30, []() -> GfxDevice* { return TEVLO_NEW(RecordingGfxDevice, kMemGfxDevice)(calls); });
    RegisterThreadedGfxClient();
    LogCapture log;
    // Off by default: the real device itself.
    GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGLES30, kGfxClientForceReal, 0, nullptr);
    // The dynamic type shows whether a client was put in front.
    EXPECT_NE(dynamic_cast<RecordingGfxDevice*>(device), nullptr);
    // Made without a client, this device did not become the main one, so the test deletes it
    // directly.
    TEVLO_DELETE(device, kMemGfxDevice);

    SetUseThreadedGfxClient(true);
    device = CreateClientGfxDevice(kGfxRendererOpenGLES30, kGfxClientForceReal, 0, nullptr);
    GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(device);
    // An ES 3.0 client is the main device from its creation: it goes through
    // the main device's own destruction, which leaves none behind.
    struct DestroyMain
    {
        // Declared after restore and therefore destroyed before it: the device is gone by the time
        // the creators and the threading mode are reset. On the normal path the main device has
        // already been destroyed below, and this call finds none.
        ~DestroyMain() { DestroyGfxDevice(); }
    } destroyMain;
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(GetGfxDevicePtr(), device);
    EXPECT_TRUE(client->IsThreaded());
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeThreaded);
    EXPECT_TRUE(log.Contains("GfxDevice: creating device client; threaded=1"));
    client->SetViewport(0, 0, 8, 8);
    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevice());
    // This log does not pass through DeviceRun::Finish, so the hand-overs are removed here.
    calls.erase(std::remove_if(calls.begin(), calls.end(), [](const std::string& c) { return c.find("ThreadOwnership") != std::string::npos; }),
        calls.end());
    EXPECT_EQ(calls, std::vector<std::string>({"SetViewport 0 0 8 8"}));
}

namespace
{
// Applying does nothing, because the values are observed on their way into the device and not in
// the program.
class TestProgram : public GpuProgram
{
public:
    explicit TestProgram(int32_t type) { SetProgramType(type); }
    void ApplyGpuProgram(const GpuProgramParameters&, const UInt8*) override {}
};
} // namespace

TEST(ThreadedDisplayList, ProgramValuesReachTheDeviceAndAPlayRefreshesThem)
{
    const int32_t colorID = FastPropertyName("_ThreadedTestProgramColor").index;
    GpuProgramParameters params;
    params.AddVectorParam(0, 0, 4, "_ThreadedTestProgramColor", colorID, -1, nullptr);
    params.MakeReady();
    GpuProgramSet vertexSet(TEVLO_NEW(TestProgram, kMemShader)(kShaderVertex), &params, nullptr);
    // The other stages stay null, so only the vertex stage counts as active and appears in the
    // log.
    GpuProgramSet* programs[kShaderTypeCount] = {};
    programs[kShaderVertex] = &vertexSet;
    Prismcode::PropertySheet material; // the value comes from the global sheet
    Prismcode::PropertySheet& global = *Prismcode::GetGlobalProperties();
    for (Way way : {Way::Client, Way::Threaded})
    {
        DeviceRun run(way);
        global.SetVectorXYZW(colorID, 1, 2, 3, 4);
        run.device->SetShadersMainThread(programs, &material);
        EXPECT_TRUE(run.device->IsShaderActive(kShaderVertex));
        EXPECT_FALSE(run.device->IsShaderActive(kShaderFragment));
        ASSERT_TRUE(run.client->BeginRecording());
        run.device->SetShadersMainThread(programs, &material);
        GfxDisplayList* list = nullptr;
        ASSERT_TRUE(run.client->EndRecording(&list));
        global.SetVectorXYZW(colorID, 5, 6, 7, 8);
        list->Play();
        list->Release(kMemGfxThread);
        // The first line is the call outside a recording, the second the recording performed as it
        // ends, the third the play after the global value changed. The 1 before the colon is the
        // vertex stage.
        const std::vector<std::string> expected = {
            "SetShadersThreadable 1:1,2,3,4", "SetShadersThreadable 1:1,2,3,4", "SetShadersThreadable 1:5,6,7,8"};
        EXPECT_EQ(run.Finish(), expected) << WayName(way);
    }
}

TEST(ThreadedDisplayList, AListPlayedIntoAnotherRecordingPlaysOnceAndFailsTheOuterOne)
{
    for (Way way : {Way::Client, Way::Threaded})
    {
        DeviceRun run(way);
        ASSERT_TRUE(run.client->BeginRecording());
        run.device->SetViewport(1, 2, 3, 4);
        GfxDisplayList* inner = nullptr;
        ASSERT_TRUE(run.client->EndRecording(&inner));
        ASSERT_TRUE(run.client->BeginRecording());
        // Played while another recording is open. The calls have to be performed, but they cannot
        // become part of the outer list.
        inner->Play();
        run.device->SetViewport(5, 6, 7, 8);
        GfxDisplayList* outer = nullptr;
        EXPECT_FALSE(run.client->EndRecording(&outer)) << WayName(way);
        EXPECT_EQ(outer, nullptr);
        inner->Release(kMemGfxThread);
        // The first line comes from ending the inner recording and the second from its play inside
        // the outer one. The last is the outer recording's own call, which is carried out although
        // no list results.
        const std::vector<std::string> expected = {"SetViewport 1 2 3 4", "SetViewport 1 2 3 4", "SetViewport 5 6 7 8"};
        EXPECT_EQ(run.Finish(), expected) << WayName(way);
    }
}

namespace
{
// A block with a property of every shape, freed as soon as the device has
// been handed it.
void SetBlock(GfxDevice& d, int variant)
{
    // The four properties hold 1, 4, 16 and 1 values, together the 22 that the log later reports
    // as kept.
    ShaderPropertyBlock block;
    block.AddPropertyFloat(FastPropertyName("_ThreadedTestBlockFloat").index, 0.5f + float(variant));
    const float vector[4] = {1, 2, 3, float(variant)};
    block.AddPropertyVector(FastPropertyName("_ThreadedTestBlockVector").index, vector);
    float matrix[16];
    // Steps of a quarter are exact in a float and short in print, so no rounding can blur a
    // comparison.
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i) * 0.25f + float(variant);
    block.AddPropertyMatrix(FastPropertyName("_ThreadedTestBlockMatrix").index, matrix);
    block.AddPropertyTexture(FastPropertyName("_ThreadedTestBlockTexture").index, kTexDim2D, TextureID(7 + variant));
    d.SetMaterialProperties(block);
}
} // namespace

TEST(GfxDeviceClient, MaterialPropertiesReachTheDeviceAsABlockOfItsOwn)
{
    auto sequence = [](Way way, size_t ring) {
        DeviceRun run(way, ring);
        SetBlock(*run.device, 0);
        // An empty block replaces the previous one, so the call after it must find nothing kept.
        run.device->SetMaterialProperties(ShaderPropertyBlock());
        SetBlock(*run.device, 1);
        if (run.client != nullptr)
        {
            // A recorded block is played from the list's own bytes, each
            // time; the caller's block is long gone.
            EXPECT_TRUE(run.client->BeginRecording());
            SetBlock(*run.device, 2);
            GfxDisplayList* list = nullptr;
            EXPECT_TRUE(run.client->EndRecording(&list)) << WayName(way);
            if (list != nullptr)
            {
                list->Play();
                list->Release(kMemGfxThread);
            }
        }
        else
        {
            // Without a client there are no lists. Two plain calls stand for the recording and its
            // one play.
            SetBlock(*run.device, 2);
            SetBlock(*run.device, 2);
        }
        return run.Finish();
    };
    std::vector<std::vector<std::string>> logs;
    // Small rings: the blocks wrap them, and in the smallest a block command
    // (about 170 bytes, read in place) is longer than half the ring.
    for (Way way : {Way::Direct, Way::Client, Way::Threaded})
        logs.push_back(sequence(way, 1024));
    logs.push_back(sequence(Way::Threaded, 256));
    // Two filled blocks, the empty one between them, and the last block twice.
    ASSERT_EQ(logs[0].size(), 5u);
    // Four entries and 22 values; the device kept the previous block.
    EXPECT_EQ(logs[0][0].rfind("SetMaterialProperties (kept 0,0) n", 0), 0u) << logs[0][0];
    // Each of the four entries prints four colons, and the values after them contain none.
    EXPECT_EQ(std::count(logs[0][0].begin(), logs[0][0].end(), ':'), 4 * 4);
    // The kept numbers describe the block before: four entries of 16 bytes and its 22 values. The
    // block being set is empty, so nothing follows the equals sign.
    EXPECT_EQ(logs[0][1], "SetMaterialProperties (kept 64,22) = ");
    EXPECT_EQ(logs[0][2].rfind("SetMaterialProperties (kept 0,0) n", 0), 0u) << logs[0][2];
    EXPECT_EQ(logs[1], logs[0]);
    EXPECT_EQ(logs[2], logs[0]);
    EXPECT_EQ(logs[3], logs[0]);
}

namespace
{
// Compares counter by counter, so a failure names the one that is off. Times are left out, as they
// differ from run to run.
void ExpectSameDrawCounts(const GfxDeviceStats& a, const GfxDeviceStats& b, const char* way)
{
    const GfxDeviceStats::DrawStats& x = a.GetDrawStats();
    const GfxDeviceStats::DrawStats& y = b.GetDrawStats();
    EXPECT_EQ(x.drawCalls, y.drawCalls) << way;
    EXPECT_EQ(x.triangles, y.triangles) << way;
    EXPECT_EQ(x.primitives, y.primitives) << way;
    EXPECT_EQ(x.vertices, y.vertices) << way;
    EXPECT_EQ(x.renderTargetChanges, y.renderTargetChanges) << way;
    EXPECT_EQ(x.batches, y.batches) << way;
    EXPECT_EQ(x.batchedDrawCalls, y.batchedDrawCalls) << way;
    EXPECT_EQ(x.batchedTriangles, y.batchedTriangles) << way;
    EXPECT_EQ(x.batchedVertices, y.batchedVertices) << way;
}

// Frames of draws between a reset and the frame clock; the device's own
// statistics afterwards, synchronised as a renderer does once per frame.
GfxDeviceStats DrawnStats(DeviceRun& run, int frames)
{
    GfxDevice& d = *run.device;
    std::vector<Vertex> quad = Quad(0.5f, 1);
    VBO* vbo = MakeQuad(d, quad);
    // The buffer was made before the reset, so the counts cover the frames alone.
    d.ResetFrameStats();
    d.BeginFrameStats();
    for (int f = 0; f < frames; ++f)
    {
        Frame(d, f, *vbo);
        d.AddBatchingStats(6, 4, 2);
    }
    d.EndFrameStats();
    d.SynchronizeStats();
    // Remembered between the two synchronisations, because the second one brings in the worker's
    // numbers and must leave this time as it is.
    const float clientTime = d.GetFrameStats().GetClientStats().clientFrameTime;
    // The worker has now copied its statistics: the next synchronisation
    // brings them over.
    d.FinishRendering();
    d.SynchronizeStats();
    // The main thread's own frame time is not the render thread's.
    EXPECT_EQ(d.GetFrameStats().GetClientStats().clientFrameTime, clientTime) << WayName(run.way);
    d.DeleteVBO(vbo);
    return d.GetFrameStats();
}
} // namespace

TEST(GfxDeviceClient, FrameStatisticsThroughTheClientAreTheDevicesOwn)
{
    DeviceRun direct(Way::Direct);
    const GfxDeviceStats expected = DrawnStats(direct, 3);
    // A frame makes two DrawVBO calls and adds one batch, so three frames give 6 and 3. The
    // dynamic chunk and the sprite add nothing to the recording device's counts.
    ASSERT_EQ(expected.GetDrawStats().drawCalls, 6);
    ASSERT_EQ(expected.GetDrawStats().batches, 3);
    for (Way way : {Way::Client, Way::Threaded})
    {
        DeviceRun run(way);
        const GfxDeviceStats stats = DrawnStats(run, 3);
        ExpectSameDrawCounts(stats, expected, WayName(way));
        // Finish can be called again for the direct run in each round, since it returns the same
        // log every time.
        EXPECT_EQ(run.Finish(), direct.Finish()) << WayName(way);
    }
}

TEST(GfxDeviceClient, APresentTargetTravelsWholeAndEachPresentIsWaitedForOnce)
{
    GfxPresentTarget target;
    // The first word is 1111111111111191 in hexadecimal and the second 22222222222222a2. All five
    // differ and use their upper halves, so a word that is swapped, dropped or cut to 32 bits
    // shows in the log.
    for (int i = 0; i < 5; ++i)
        target.words[i] = 0x1111111111111111ull * uint64_t(i + 1) + 0x80u;
    std::vector<std::vector<std::string>> logs;
    for (Way way : {Way::Direct, Way::Client, Way::Threaded})
    {
        DeviceRun run(way, 256);
        GfxDevice& d = *run.device;
        d.BeginFrame();
        d.EndFrame();
        d.PresentToTarget(&target);
        // The next frame starts once that present was performed.
        d.BeginFrame();
        d.EndFrame();
        // A null target has to appear as a plain PresentFrame.
        d.PresentToTarget(nullptr);
        // A second present without a frame between them. Both must be performed, in this order,
        // before the next frame begins.
        d.PresentToTarget(&target);
        d.BeginFrame();
        d.SetViewport(0, 0, 4, 4);
        d.EndFrame();
        d.PresentFrame();
        logs.push_back(run.Finish());
    }
    std::string presented = "PresentToTarget";
    for (uint64_t w : target.words)
        presented += FormatString(" %llx", static_cast<unsigned long long>(w));
    const std::vector<std::string> expected = {"BeginFrame", "EndFrame", presented, "BeginFrame", "EndFrame", "PresentFrame", presented, "BeginFrame",
        "SetViewport 0 0 4 4", "EndFrame", "PresentFrame"};
    EXPECT_EQ(logs[0], expected);
    EXPECT_EQ(logs[1], expected);
    EXPECT_EQ(logs[2], expected);
}

namespace
{
VBO* MakeSkinTarget(GfxDevice& d, int count)
{
    // This memory lives only until the function returns, so the buffer must have taken the data by
    // then.
    std::vector<float> zeros(size_t(count) * 3, 0.0f);
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    data.streams[0].channelMask = 1u << kShaderChannelVertex;
    // Positions are packed without gaps at three floats each, so 32 vertices take 384 bytes.
    data.streams[0].stride = 12;
    data.buffer = reinterpret_cast<UInt8*>(zeros.data());
    data.bufferSize = int32_t(zeros.size() * sizeof(float));
    data.vertexCount = count;
    VBO* vbo = d.CreateVBO();
    vbo->SetVertexStreamMode(0, kStreamModeDynamic);
    vbo->UpdateVertexData(data);
    return vbo;
}
} // namespace

TEST(GfxDeviceClient, ThreadedSkinningWritesTheRealBuffersLikeTheDirectDevice)
{
    for (bool scheduler : {false, true})
    {
        // With workers the jobs run on their threads; without, inline.
        if (scheduler)
            CreateJobScheduler();
        std::vector<std::vector<std::string>> logs;
        std::vector<float> expected;
        for (Way way : {Way::Direct, Way::Client, Way::Threaded})
        {
            // The small ring makes the threaded run reuse its space within the two batches.
            DeviceRun run(way, way == Way::Threaded ? 1024 : 0);
            VBO* a = MakeSkinTarget(*run.device, 32);
            VBO* b = MakeSkinTarget(*run.device, 32);
            // The records hand their blocks over; their sources must live
            // until the render thread has ended the batch.
            devicetest::SkinSource ra(32, 1.0f), rb(32, 2.0f), rc(32, 3.0f);
            // The third source is the last one to write to the first buffer, so its result is what
            // that buffer must hold at the end.
            expected = rc.Skinned();
            // One reserved, three skinned: the others run where they are queued.
            run.device->BeginSkinning(1);
            EXPECT_TRUE(run.device->SkinMesh(ra.info, a));
            EXPECT_TRUE(run.device->SkinMesh(rb.info, b));
            run.device->EndSkinning();
            // The second batch writes to a buffer that the first batch wrote too; the order of the
            // batches decides what remains in it.
            run.device->BeginSkinning(1);
            EXPECT_TRUE(run.device->SkinMesh(rc.info, a));
            run.device->EndSkinning();
            run.device->DeleteVBO(a);
            run.device->DeleteVBO(b);
            logs.push_back(run.Finish());
        }
        // The first buffer is vbo1 because it was created first. The line must occur exactly once,
        // as the earlier skin of this buffer comes from another source.
        const std::string last = FormatString("vbo1 UnmapVertexStream 0 sum=%08x", Checksum(expected.data(), expected.size() * sizeof(float)));
        ASSERT_EQ(std::count(logs[0].begin(), logs[0].end(), last), 1) << "the last skin of the first buffer";
        // Three skins mean three mappings. The search is case-sensitive, so "UnmapVertexStream 0"
        // does not match it.
        EXPECT_EQ(std::count_if(logs[0].begin(), logs[0].end(), [](const std::string& c) { return c.find("MapVertexStream 0") != std::string::npos; }), 3);
        EXPECT_EQ(logs[1], logs[0]) << "client";
        EXPECT_EQ(logs[2], logs[0]) << "threaded";
        if (scheduler)
            DestroyJobScheduler();
    }
}

namespace
{
class StageTexture : public ShaderTexture
{
public:
    explicit StageTexture(TextureDimension dimension) : m_Dimension(dimension) {}
    // Environments that still use the texture are detached while it exists, so that none is left
    // pointing at freed memory.
    ~StageTexture() override { DetachAllTexEnvUsers(); }
    TextureID GetTextureID() const override { return 77; }
    TextureDimension GetDimension() const override { return m_Dimension; }
    int32_t GetDataWidth() const override { return 4; }
    int32_t GetDataHeight() const override { return 4; }
    // One over the data width of 4.
    float GetTexelSizeX() const override { return 0.25f; }
    float GetTexelSizeY() const override { return 0.25f; }
    float GetUVScaleX() const override { return 1.0f; }
    float GetUVScaleY() const override { return 1.0f; }
    float GetMipBias() const override { return 0.0f; }

private:
    TextureDimension m_Dimension;
};

// A texture stage of the given texture property over a material sheet
// holding a texture of the dimension.
struct StageSheet
{
    // A matrixID of -1 stands for a stage that names no matrix property.
    StageSheet(const char* textureName, TextureDimension dimension, int32_t matrixID = -1) : texture(dimension)
    {
        InstallShaderAssetSeams();
        stage.textureName = FastPropertyName(textureName).index;
        stage.matrixName = matrixID;
        // The sheet is given the address of a member, so a StageSheet must stay where it was
        // built.
        sheet.SetTexture(stage.textureName, &texture);
    }
    // Declared before the sheet, so the sheet is destroyed first and does not outlive the texture
    // it was given.
    StageTexture texture;
    Prismcode::PropertySheet sheet;
    TextureCombinerDesc stage;
};
} // namespace

// The client refuses a stage the device cannot sample before it makes a
// handle, as the direct device's pass set-up does: a 3D texture without
// 3D textures gives no combiners; with them, and for a 2D texture, it does.
TEST(GfxDeviceClient, TextureStagesTheDeviceCannotSampleGiveNoCombiners)
{
    // The whole structure is saved and written back at the end, since the loop changes a
    // capability that the process shares.
    const GraphicsCaps saved = gGraphicsCaps;
    struct Case
    {
        TextureDimension dimension;
        bool has3D;
        bool made;
    };
    const Case cases[] = {{kTexDim3D, false, false}, {kTexDim3D, true, true}, {kTexDim2D, false, true}};
    for (Way way : {Way::Client, Way::Threaded})
        for (const Case& c : cases)
        {
            gGraphicsCaps.has3DTexture = c.has3D;
            // Declared before the run, so the texture and the sheet are still there while the
            // device is being taken down.
            StageSheet s("_ThreadedTestStageTexture", c.dimension);
            DeviceRun run(way);
            TextureCombinersHandle handle = run.device->CreateTextureCombiners(1, &s.stage, &s.sheet, false, false);
            EXPECT_EQ(handle != nullptr, c.made) << WayName(way) << " dimension " << c.dimension << " 3D " << c.has3D;
            // Also reached with the null handle of a refused stage, which has to be accepted.
            run.device->DeleteTextureCombiners(handle);
            run.Finish();
        }
    gGraphicsCaps = saved;
}

// A recorded stage keeps the matrix property the stage names, so a play
// refreshes the matrix from the global sheet; a stage naming none takes
// its environment's.
TEST(ThreadedDisplayList, ARecordedTextureStageKeepsItsOwnMatrixProperty)
{
    const int32_t matrixID = FastPropertyName("_ThreadedTestStageMatrix").index;
    const float matrix[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
    Prismcode::GetGlobalProperties()->SetValueArray(matrixID, 16, matrix);
    struct Case
    {
        int32_t stageMatrix;
        size_t patches;
    };
    // A stage that names a matrix property leaves one patch for a play to refresh; with -1 there
    // is nothing to look up and none is recorded.
    const Case cases[] = {{matrixID, 1}, {-1, 0}};
    for (const Case& c : cases)
    {
        StageSheet s("_ThreadedTestStageTexture", kTexDim2D, c.stageMatrix);
        DeviceRun run(Way::Client);
        TextureCombinersHandle handle = run.device->CreateTextureCombiners(1, &s.stage, &s.sheet, false, false);
        ASSERT_NE(handle, nullptr);
        ASSERT_TRUE(run.client->BeginRecording());
        run.device->SetTextureCombiners(handle, &s.sheet);
        GfxDisplayList* list = nullptr;
        ASSERT_TRUE(run.client->EndRecording(&list));
        ASSERT_NE(list, nullptr);
        const auto& patches = static_cast<ThreadedDisplayList*>(list)->GetRecorded().patches.texEnvPatches;
        ASSERT_EQ(patches.size(), c.patches) << c.stageMatrix;
        if (!patches.empty())
        {
            EXPECT_EQ(patches[0].matrixID, matrixID);
            EXPECT_EQ(patches[0].textureID, s.stage.textureName);
            EXPECT_NE(patches[0].flags & 2, 0);
        }
        // The recorded commands refer to the combiners, so the list goes first and the handle
        // after it.
        list->Release(kMemGfxThread);
        run.device->DeleteTextureCombiners(handle);
        run.Finish();
    }
}

// The commands after which the writer publishes at once (the worker starts
// on them without waiting for a later command), a clear among them, and
// some that ride along with the next.
TEST(GfxDeviceClient, ClearsAndTheOtherPublishingCommandsAreSeenAtOnce)
{
    // The ids are plain numbers, so the test also notices when a command is renumbered together
    // with its table.
    const UInt32 published[] = {10004, 10008, 10009, 10010, 10011, 10030, 10032, 10047, 10051, 10053, 10054, 10055, 10061, 10062,
        10071, 10075, 10077, 10078, 10079, 10084, 10085, 10086, 10087, 10088, 10089, 10099, 10102, 10113, 10116, 10117, 10126, 10127,
        10139, 10157, 10158, 10159, 10160, 10163};
    for (UInt32 id : published)
        EXPECT_TRUE(IsGfxCommandPublishedAtOnce(id)) << id;
    for (UInt32 id : {10001u, 10017u, 10018u, 10019u, 10024u, 10031u, 10050u, 10056u, 10080u})
        EXPECT_FALSE(IsGfxCommandPublishedAtOnce(id)) << id;
}

// The worker gives read space back only after the commands that free it;
// plain state commands keep it until one of those (or a wait) comes.
TEST(GfxDeviceWorker, ReadSpaceIsFreedOnlyAfterTheListedCommands)
{
    const UInt32 freeing[] = {10004, 10008, 10009, 10010, 10011, 10032, 10036, 10047, 10050, 10051, 10053, 10054, 10055, 10056, 10057,
        10058, 10059, 10060, 10061, 10062, 10063, 10064, 10065, 10066, 10067, 10068, 10069, 10070, 10071, 10072, 10075, 10078, 10079,
        10080, 10081, 10082, 10083, 10085, 10086, 10088, 10100, 10101, 10102, 10105, 10116, 10117, 10139, 10146, 10147, 10150, 10151};
    for (UInt32 id : freeing)
        EXPECT_TRUE(DoesGfxCommandFreeReadSpace(id)) << id;
    // Freeing space and publishing are separate properties. In the test above 10030, 10084 and
    // 10087 publish at once and yet free nothing, while 10050, 10056 and 10080 free space without
    // being published at once.
    for (UInt32 id : {10001u, 10012u, 10017u, 10018u, 10019u, 10022u, 10024u, 10030u, 10031u, 10035u, 10052u, 10073u, 10074u, 10084u,
             10087u, 10118u, 10119u})
        EXPECT_FALSE(DoesGfxCommandFreeReadSpace(id)) << id;
}
