// One frame of a coloured quad and a render-to-texture pass on the real
// ES 3.0 device, drawn directly and through the threaded client: the same
// pixels come back.
#include <gtest/gtest.h>
#include <vector>
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/Tests/ColorVertexLayout.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
constexpr int kSize = 16;
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

using Vertex = devicetest::ColorVertex;

using Pixels = std::vector<UInt8>;

// What one frame leaves behind: both read-backs and, for the traced first frame of a run, the GL
// calls.
struct Frame
{
    Pixels screen;
    Pixels target;
    std::vector<std::string> glCalls;
};

// Builds the same ES 3.0 device bare or behind a threaded client. Drawing goes through `device`,
// which equals `real` in the direct run, so the helpers are the same for both.
class ThreadedES3 : public ::testing::Test
{
protected:
    // A failed ASSERT here returns from Start and not from the test, so the caller has to check
    // HasFatalFailure before using the device.
    void Start(bool threaded)
    {
        GLESContext* context = GLESContext::Create(3);
        ASSERT_NE(context, nullptr);
        SetGLESMainContext(context);
        SetGLESMainDisplaySize(kSize, kSize);
        real = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES30());
        ASSERT_NE(real, nullptr);
        ResetGLProgramCache();
        if (threaded)
            device = CreateGfxDeviceClientOver(real, true);
        else
            device = real;
    }
    // Runs after the test's own Stop as well, and after an early return. The pointers are null by
    // then or the device is still to be freed, and Stop handles both.
    void TearDown() override { Stop(); }
    void Stop()
    {
        // In the threaded run the client frees the real device with itself, so there is one delete
        // in either case. The label follows whichever object is being deleted.
        if (device != nullptr)
            TEVLO_DELETE(device, device == real ? kMemGfxDevice : kMemGfxThread);
        device = nullptr;
        real = nullptr;
        // The context goes after the device, whose destruction may still need it.
        SetGLESMainContext(nullptr);
        // Puts the global caps back to their defaults, so the second run doesn't start with values
        // left by the first.
        gGraphicsCaps = GraphicsCaps();
    }

    VBO* Rect(float x0, float y0, float x1, float y1, UInt8 r, UInt8 g, UInt8 b)
    {
        const std::vector<Vertex> v = {
            {x0, y0, 0.5f, {r, g, b, 255}}, {x1, y0, 0.5f, {r, g, b, 255}}, {x1, y1, 0.5f, {r, g, b, 255}}, {x0, y1, 0.5f, {r, g, b, 255}}};
        VBO* vbo = device->CreateVBO();
        vbo->UpdateVertexData(devicetest::ColorVertexLayout(v));
        static const UInt16 indices[6] = {0, 1, 2, 0, 2, 3};
        IndexBufferData ib;
        ib.indices = const_cast<UInt16*>(indices);
        ib.count = 6;
        vbo->UpdateIndexData(ib);
        return vbo;
    }
    void Draw(VBO* vbo)
    {
        vbo->DrawVBO(devicetest::ColorVertexBindings(), 0, 6, kPrimitiveTriangles, 0, 4);
    }
    Pixels Capture()
    {
        // Filled with a value the frame doesn't draw, so pixels the read-back failed to write
        // would stand out.
        Pixels out(size_t(kSize) * kSize * 4, 0xCD);
        EXPECT_TRUE(device->CaptureScreenshot(0, 0, kSize, kSize, out.data()));
        return out;
    }

    Frame DrawFrame()
    {
        GfxDevice& d = *device;
        RasterStateDesc raster;
        // With culling off, the winding of the quads and any flip of the target can't make them
        // vanish.
        raster.cullMode = kCullOff;
        d.SetRasterState(d.CreateRasterState(raster));
        DepthStateDesc depth;
        // Without depth test and depth writes, the quads' depth of 0.5 has no say in the result.
        depth.depthFunc = kFuncDisabled;
        depth.depthWrite = false;
        d.SetDepthState(d.CreateDepthState(depth));
        d.SetBlendState(d.CreateBlendState(BlendStateDesc()), 0.0f);
        d.SetViewMatrix(kIdentity);
        d.SetProjectionMatrix(kIdentity);
        // With all three matrices identity, vertex positions are already clip coordinates: x from
        // -1 to 1 spans the 16 pixels, so x = 0 falls at pixel 8.
        d.SetWorldMatrix(kIdentity);
        d.BeginFrame();

        // The render-to-texture pass: a cleared target with a quad on its
        // right half.
        const TextureID texture = d.CreateTextureID();
        RenderSurfaceHandle color = d.CreateRenderColorSurface(texture, kSize, kSize, 1, 0, kTexDim2D, kRTFormatARGB32, 0);
        RenderSurfaceHandle depthSurface = d.CreateRenderDepthSurface(0, kSize, kSize, 1, kTexDim2D, 2, 0);
        d.SetRenderTargets(1, &color, depthSurface, 0, -1);
        const float blue[4] = {0, 0, 1, 1};
        d.Clear(kGfxClearAll, blue, 1.0f, 0);
        VBO* right = Rect(0, -1, 1, 1, 250, 120, 10);
        Draw(right);
        Frame frame;
        // The read-back takes the target bound at that moment, so it has to come before the switch
        // to the back buffer.
        frame.target = Capture();

        // The back buffer: the material colour on a quad in the middle.
        RenderSurfaceHandle back = d.GetBackBufferColorSurface();
        d.SetRenderTargets(1, &back, d.GetBackBufferDepthSurface(), 0, -1);
        const float black[4] = {0, 0, 0, 1};
        d.Clear(kGfxClearAll, black, 1.0f, 0);
        VBO* middle = Rect(-0.5f, -0.5f, 0.5f, 0.5f, 40, 200, 90);
        Draw(middle);
        frame.screen = Capture();
        d.EndFrame();
        d.PresentFrame();

        // The resources are created anew each frame and released here, so repeated frames also
        // exercise creation and deletion through the client.
        d.DeleteVBO(right);
        d.DeleteVBO(middle);
        d.DestroyRenderSurface(color);
        d.DestroyRenderSurface(depthSurface);
        d.DeleteTexture(texture);
        d.FreeTextureID(texture);
        return frame;
    }

    GfxDeviceGLES* real = nullptr;
    GfxDevice* device = nullptr;
    LogCapture log;
};

// Four bytes a pixel, rows of kSize pixels. For (12, 8) the offset is (8 * 16 + 12) * 4 = 560.
const UInt8* At(const Pixels& p, int x, int y) { return &p[size_t(y * kSize + x) * 4]; }
} // namespace

TEST_F(ThreadedES3, AFrameGivesTheSamePixelsDirectAndThreaded)
{
    std::vector<Frame> frames;
    // The direct run comes first, so frames[0] is the reference that the threaded frames[1] is
    // held against.
    for (bool threaded : {false, true})
    {
        Start(threaded);
        if (HasFatalFailure())
            return;
        // The GL calls of the first frame. The worker is idle until the
        // frame's first published command and again after the read-back
        // that ends it, so the trace switches while no GL call runs.
        ClearGLESTrace();
        StartGLESTrace();
        Frame first = DrawFrame();
        // Waits for the outstanding work before the trace stops, so calls made late in the frame,
        // such as the deletes, are still counted.
        device->FinishRendering();
        StopGLESTrace();
        first.glCalls = GetGLESTrace();
        ClearGLESTrace();
        // Several frames in a row: the present handshake and the ring are
        // used again and again.
        for (int i = 0; i < 3; ++i)
        {
            Frame again = DrawFrame();
            EXPECT_EQ(again.screen, first.screen) << threaded;
            EXPECT_EQ(again.target, first.target) << threaded;
        }
        Stop();
        frames.push_back(first);
    }
    const Frame& direct = frames[0];
    // The middle quad covers pixels 4 to 11 on both axes. So (8, 8) shows its green of 200, and
    // (1, 1) shows the black clear.
    EXPECT_EQ(At(direct.screen, 8, 8)[1], 200);
    EXPECT_EQ(At(direct.screen, 1, 1)[1], 0);
    // The target's quad starts at pixel 8: x = 12 lies in it with red 250, while x = 3 keeps the
    // blue clear.
    EXPECT_EQ(At(direct.target, 12, 8)[0], 250);
    EXPECT_EQ(At(direct.target, 3, 8)[2], 255);
    EXPECT_EQ(frames[1].screen, direct.screen);
    EXPECT_EQ(frames[1].target, direct.target);
    // Guards the comparison below, which two empty traces would also pass.
    ASSERT_GT(direct.glCalls.size(), 20u);
    // Compares the calls in order, so the client may neither add, drop nor reorder GL work, even
    // where the pixels would come out the same.
    EXPECT_EQ(frames[1].glCalls, direct.glCalls);
    // The streamed message is evaluated when the check fails, so front() isn't called on an empty
    // list.
    EXPECT_TRUE(log.Messages().empty()) << log.Messages().front();
}
