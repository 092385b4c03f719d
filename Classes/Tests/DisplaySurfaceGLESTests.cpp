// The main display's surfaces follow the screen on the ES 3.0 and ES 2.0
// devices, directly and through the threaded client: a screen of a new size
// rebuilds the back buffer at that size before the next frame draws, and a
// lower rendering resolution a script asks for renders into a smaller back
// buffer that each present copies up to the screen's, filtered linearly.
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>
#include "Classes/DisplayManager.h"
#include "Classes/DisplaySurface.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Classes/TevloEntryPoints.h"
#include "Classes/Tests/ScreenDeviceForTests.h"
#include "Classes/Tests/ShellScriptTestEnvironment.h"
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Platform/GLES/GLESProgram.h"
#include "Platform/GLES/GLESTextureCache.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/ShellSurfacesGLES.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Textures/GLESTests/PixelTestData.h"
#include "ScriptApi/Player/DisplayScriptClasses.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
namespace TE = TevloEngine;

constexpr int kScreen = 16;

struct Frame
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // RGBA, bottom row first
};
std::vector<Frame> g_Frames;
// What the screen surface held after each present (headless, only while the
// engine renders at another size), read on the thread that presents.
std::vector<Frame> g_Screens;
// What the texture cache's pixel buffer held after each present (BGRA, rows
// top first), while the display's target comes from the cache.
std::vector<Frame> g_PixelBuffers;

const uint8_t kRed[4] = {255, 0, 0, 255};
const uint8_t kBlue[4] = {0, 0, 255, 255};

// The frame: the back buffer's left half red and its right half blue,
// cleared through the device at the back buffer's current size, then read
// back whole.
bool g_DrawEdge = false;
void RenderEdgeFrame();
void RenderFrame()
{
    if (g_DrawEdge)
    {
        RenderEdgeFrame();
        return;
    }
    GfxDevice& device = GetGfxDevice();
    const RenderSurfaceBase* color = device.GetBackBufferColorSurface();
    Frame frame;
    frame.width = color->width;
    frame.height = color->height;
    device.SetViewport(0, 0, frame.width, frame.height);
    const float red[4] = {1, 0, 0, 1};
    const float blue[4] = {0, 0, 1, 1};
    device.SetScissorRect(0, 0, frame.width / 2, frame.height);
    device.Clear(kGfxClearColor, red, 1.0f, 0);
    device.SetScissorRect(frame.width / 2, 0, frame.width - frame.width / 2, frame.height);
    device.Clear(kGfxClearColor, blue, 1.0f, 0);
    device.DisableScissor();
    frame.pixels.resize(size_t(frame.width) * frame.height * 4);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, frame.width, frame.height, frame.pixels.data()));
    g_Frames.push_back(frame);
}

// The edge frame: a white triangle on black whose long side crosses the
// back buffer diagonally, drawn where the device draws (a render event), so
// that its pixels along that side are partly covered.
constexpr int32_t kEdgeEvent = 0x45440001;
// Instead of the triangle, white over the left of the back buffer up to
// its middle column's centre: with four samples that column is half
// covered.
std::atomic<bool> g_HalfWhite{false};
// The back buffer's width the frame is drawn at.
std::atomic<int> g_EdgeWidth{1};

void DrawEdgeOnRenderThread(int32_t eventID)
{
    if (eventID != kEdgeEvent)
        return;
    // Made for each frame: every case has a context of its own.
    const char* vs = "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }";
    const char* fs = "precision mediump float; void main() { gl_FragColor = vec4(1.0); }";
    const GLuint program = LinkGLESProgram(vs, fs, {"p"});
    gGL.Disable(GL_DEPTH_TEST);
    gGL.Disable(GL_CULL_FACE);
    gGL.Disable(GL_BLEND);
    gGL.Disable(GL_SCISSOR_TEST);
    if (gGL.BindVertexArray != nullptr)
        gGL.BindVertexArray(0);
    gGL.UseProgram(program);
    static const float kTriangle[6] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 0.7f};
    const int width = std::max(g_EdgeWidth.load(), 1);
    const float middle = (float(width / 2) + 0.5f) / float(width) * 2.0f - 1.0f;
    const float half[12] = {-1.0f, -1.0f, middle, -1.0f, middle, 1.0f, -1.0f, -1.0f, middle, 1.0f, -1.0f, 1.0f};
    const bool halfWhite = g_HalfWhite.load();
    gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
    gGL.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, halfWhite ? half : kTriangle);
    gGL.EnableVertexAttribArray(0);
    gGL.DrawArrays(GL_TRIANGLES, 0, halfWhite ? 6 : 3);
    gGL.DisableVertexAttribArray(0);
    gGL.UseProgram(0);
    gGL.DeleteProgram(program);
}

void RenderEdgeFrame()
{
    GfxDevice& device = GetGfxDevice();
    const RenderSurfaceBase* color = device.GetBackBufferColorSurface();
    Frame frame;
    frame.width = color->width;
    frame.height = color->height;
    device.SetViewport(0, 0, frame.width, frame.height);
    device.DisableScissor();
    const float black[4] = {0, 0, 0, 1};
    device.Clear(kGfxClearAll, black, 1.0f, 0);
    g_EdgeWidth = frame.width;
    device.IssueRenderEvent(kEdgeEvent);
    // The device forgets what the event changed behind it.
    device.InvalidateState();
    frame.pixels.resize(size_t(frame.width) * frame.height * 4);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, frame.width, frame.height, frame.pixels.data()));
    g_Frames.push_back(frame);
}

// What the main display's engine surfaces were at each present, seen where
// the device draws: whether the pair the engine draws into wraps the display
// surface's framebuffer and depth renderbuffer, at which size, and whether
// the screen's pair wraps the screen surface.
struct EngineSurfaces
{
    bool onDisplay = false;
    int width = 0;
    int height = 0;
    bool hasScreenPair = false;
    bool screenPairOnScreen = false;
};
std::vector<EngineSurfaces> g_Engine;

void ReadEngineSurfaces()
{
    const MainDisplayEngineBuffers buffers = GetMainDisplayEngineBuffersGLES();
    const auto* color = dynamic_cast<const ShellRenderSurfaceGLES*>(static_cast<RenderSurfaceBase*>(buffers.color));
    const auto* depth = dynamic_cast<const ShellRenderSurfaceGLES*>(static_cast<RenderSurfaceBase*>(buffers.depth));
    const auto* systemColor = dynamic_cast<const ShellRenderSurfaceGLES*>(static_cast<RenderSurfaceBase*>(buffers.systemColor));
    const GLESDisplaySurface* display = GetGLESMainDisplaySurface();
    const GLESDisplaySurface* screen = GetGLESMainScreenSurface();
    EngineSurfaces seen;
    if (color != nullptr && depth != nullptr && display != nullptr)
    {
        seen.onDisplay = color->framebuffer == display->GetFramebuffer() && depth->framebuffer == display->GetFramebuffer() &&
                         depth->renderbuffer == display->GetDepthRenderbuffer() && color->width == display->GetWidth();
        seen.width = color->width;
        seen.height = color->height;
    }
    seen.hasScreenPair = systemColor != nullptr && buffers.systemDepth != nullptr;
    seen.screenPairOnScreen = seen.hasScreenPair && screen != nullptr && systemColor->framebuffer == screen->GetFramebuffer() &&
                              systemColor->renderbuffer == screen->GetColorRenderbuffer() && systemColor->width == screen->GetWidth();
    g_Engine.push_back(seen);
}

void ReadScreenSurface(GfxDevice&)
{
    ReadEngineSurfaces();
    if (const GLESPixelBuffer* buffer = GetMainDisplayPixelBuffer())
    {
        Frame frame;
        frame.width = GLESPixelBufferGetWidth(buffer);
        frame.height = GLESPixelBufferGetHeight(buffer);
        const uint8_t* base = GLESPixelBufferGetBaseAddress(buffer);
        for (int y = 0; y < frame.height; ++y)
            frame.pixels.insert(frame.pixels.end(), base + size_t(y) * GLESPixelBufferGetBytesPerRow(buffer),
                                base + size_t(y) * GLESPixelBufferGetBytesPerRow(buffer) + size_t(frame.width) * 4);
        g_PixelBuffers.push_back(frame);
    }
    const GLESDisplaySurface* screen = GetGLESMainScreenSurface();
    if (screen == nullptr)
        return;
    Frame frame;
    frame.width = screen->GetWidth();
    frame.height = screen->GetHeight();
    frame.pixels.resize(size_t(frame.width) * frame.height * 4);
    GLint bound = 0;
    gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    gGL.BindFramebuffer(GL_FRAMEBUFFER, screen->GetFramebuffer());
    gGL.ReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, frame.pixels.data());
    gGL.BindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    g_Screens.push_back(frame);
}

const uint8_t* At(const Frame& frame, int x, int y) { return &frame.pixels[(size_t(y) * frame.width + x) * 4]; }

bool Near(const uint8_t* p, const uint8_t* e)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(p[i]) - int(e[i])) > 2)
            return false;
    return true;
}

struct SurfaceParam
{
    int version;
    bool threaded;
};

class DisplaySurfaceGLES : public ::testing::TestWithParam<SurfaceParam>
{
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "the software rasteriser's threads are not built for the race detector";
#endif
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        m_Saved = GetIPhoneScreenState();
        ownScreen = GetScreenManagerPtr() == nullptr;
        if (ownScreen)
        {
            InstallScreenManagerIPhone();
            InitializeScreenManager();
        }
        GetIPhoneScreenState() = IPhoneScreenState();
        GfxDevice* device = StartScreenDeviceForTests(GetParam().version, GetParam().threaded, kScreen, kScreen);
        ASSERT_NE(device, nullptr);
        g_Frames.clear();
        g_Screens.clear();
        g_PixelBuffers.clear();
        g_Engine.clear();
        ResetPlayerLoopState();
        GetPlayerLoopSteps().renderCameras = &RenderFrame;
        SetGfxPresentHook(&ReadScreenSurface);
    }
    void TearDown() override
    {
        SetGfxPresentHook(nullptr);
        GetPlayerLoopSteps().renderCameras = nullptr;
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
        ResetMainDisplaySurfaceRecord();
        SetGLESMainContext(nullptr);
        gGraphicsCaps = GraphicsCaps();
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->RequestResolution(0, 0, 1, -1);
        GetIPhoneScreenState() = m_Saved;
        if (ownScreen)
            ReleaseScreenManager();
    }
    // One frame as the shell's frame driver runs it.
    static void RunFrame()
    {
        StartFrameRenderingGLES();
        ASSERT_TRUE(PlayerLoop(false, true, nullptr));
        GetGfxDevice().FinishRendering();
    }
    IPhoneScreenState m_Saved;
    bool ownScreen = false;
};

TEST_P(DisplaySurfaceGLES, AResizedScreenRebuildsTheBackBufferAtItsSizeBeforeTheNextFrame)
{
    RunFrame();
    ASSERT_EQ(g_Frames.size(), 1u);
    EXPECT_EQ(g_Frames[0].width, kScreen);
    EXPECT_EQ(g_Frames[0].height, kScreen);
    EXPECT_EQ(GetMainDisplaySurfaceRecord().screenWidth, uint32_t(kScreen)) << "the first frame rebuilds nothing";
    // The display the device started with is wrapped in engine surfaces,
    // which are the back buffer the frame drew into.
    ASSERT_EQ(g_Engine.size(), 1u);
    EXPECT_TRUE(g_Engine[0].onDisplay);
    EXPECT_EQ(g_Engine[0].width, kScreen);
    EXPECT_FALSE(g_Engine[0].hasScreenPair) << "the engine draws straight into the screen's size";
    EXPECT_EQ(GetMainDisplaySurfaceRecord().tevloColorBuffer, static_cast<void*>(GetGfxDevice().GetBackBufferColorSurface()));

    // The view's surface grew, as a resized window reports it.
    SetScreenSurfaceSize(24, 20, 3);
    RunFrame();
    ASSERT_EQ(g_Frames.size(), 2u);
    const Frame& resized = g_Frames[1];
    ASSERT_EQ(resized.width, 24);
    ASSERT_EQ(resized.height, 20);
    EXPECT_TRUE(Near(At(resized, 0, 0), kRed));
    EXPECT_TRUE(Near(At(resized, 11, 19), kRed));
    EXPECT_TRUE(Near(At(resized, 12, 0), kBlue));
    EXPECT_TRUE(Near(At(resized, 23, 19), kBlue)) << "the far corner is drawn: the back buffer is the new size";
    EXPECT_EQ(GetScreenManager().GetWidth(), 24);
    EXPECT_EQ(GetScreenManager().GetHeight(), 20);
    const TevloDisplaySurfaceBase& record = GetMainDisplaySurfaceRecord();
    EXPECT_EQ(record.screenWidth, 24u);
    EXPECT_EQ(record.renderHeight, 20u);
    EXPECT_TRUE(g_Screens.empty()) << "the engine draws at the screen's size: no copy";
    ASSERT_EQ(g_Engine.size(), 2u);
    EXPECT_TRUE(g_Engine[1].onDisplay) << "the rebuilt display's buffers are wrapped anew";
    EXPECT_EQ(g_Engine[1].width, 24);
    EXPECT_EQ(g_Engine[1].height, 20);
    if (!GetParam().threaded)
    {
        ASSERT_NE(GetGLESMainDisplaySurface(), nullptr);
        EXPECT_EQ(GetGLESMainDisplaySurface()->GetWidth(), 24);
    }

    // And smaller again.
    SetScreenSurfaceSize(10, 12, 1);
    RunFrame();
    ASSERT_EQ(g_Frames.size(), 3u);
    EXPECT_EQ(g_Frames[2].width, 10);
    EXPECT_EQ(g_Frames[2].height, 12);
    EXPECT_TRUE(Near(At(g_Frames[2], 9, 11), kBlue));
}

TEST_P(DisplaySurfaceGLES, ALowerRenderingResolutionIsCopiedUpToTheScreenFilteredLinearly)
{
    TevloUpdateDisplayList();
    TE::Display* main = TE::Display::get_main();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->nativeDisplay, GetMainDisplayHandle());
    main->SetRenderingResolution(kScreen / 2, kScreen / 2);
    RunFrame();
    ASSERT_EQ(g_Frames.size(), 1u);
    const Frame& small = g_Frames[0];
    ASSERT_EQ(small.width, kScreen / 2);
    ASSERT_EQ(small.height, kScreen / 2);
    EXPECT_TRUE(Near(At(small, 3, 7), kRed));
    EXPECT_TRUE(Near(At(small, 4, 0), kBlue));
    EXPECT_EQ(GetScreenManager().GetWidth(), kScreen / 2) << "the engine renders at the requested size";
    // Both sizes a script reads are the screen's back buffer's.
    EXPECT_EQ(main->get_systemWidth(), kScreen);
    EXPECT_EQ(main->get_renderingHeight(), kScreen);

    // The screen's back buffer holds the small frame scaled up: whole
    // halves, and a blend of the two where they meet.
    ASSERT_EQ(g_Screens.size(), 1u);
    const Frame& screen = g_Screens[0];
    ASSERT_EQ(screen.width, kScreen);
    ASSERT_EQ(screen.height, kScreen);
    for (int y : {0, kScreen / 2, kScreen - 1})
    {
        SCOPED_TRACE(y);
        EXPECT_TRUE(Near(At(screen, 0, y), kRed));
        EXPECT_TRUE(Near(At(screen, 6, y), kRed));
        EXPECT_TRUE(Near(At(screen, 9, y), kBlue));
        EXPECT_TRUE(Near(At(screen, kScreen - 1, y), kBlue));
        const uint8_t* left = At(screen, 7, y);
        const uint8_t* right = At(screen, 8, y);
        EXPECT_GT(left[0], right[0]) << "linear filtering blends the seam";
        EXPECT_GT(left[2], 20) << int(left[2]);
        EXPECT_GT(right[0], 20) << int(right[0]);
        EXPECT_LT(left[2], 235) << int(left[2]);
    }
    // The engine's pair wraps the small target; the screen has a pair of
    // its own at its size.
    ASSERT_EQ(g_Engine.size(), 1u);
    EXPECT_TRUE(g_Engine[0].onDisplay);
    EXPECT_EQ(g_Engine[0].width, kScreen / 2);
    EXPECT_TRUE(g_Engine[0].screenPairOnScreen);

    // Back to the screen's size: the copy ends, and the screen's pair with it.
    main->SetRenderingResolution(0, 0);
    RunFrame();
    ASSERT_EQ(g_Frames.size(), 2u);
    EXPECT_EQ(g_Frames[1].width, kScreen);
    EXPECT_EQ(g_Screens.size(), 1u);
    ASSERT_EQ(g_Engine.size(), 2u);
    EXPECT_EQ(g_Engine[1].width, kScreen);
    EXPECT_FALSE(g_Engine[1].hasScreenPair);
}

// The back-buffer entry points over GL objects the caller made: the pair
// becomes what the device draws into and reads back, and what the device
// cannot take is refused with a message, leaving the back buffer as it was.
// Called where the device draws, so not behind the threaded client.
TEST_P(DisplaySurfaceGLES, TheBackBufferEntryPointsTakeAShellPairAndRefuseOthers)
{
    if (GetParam().threaded)
        GTEST_SKIP() << "the entry points run on the render thread; the other cases reach them there";
    RunFrame();
    const int api = GetParam().version == 3 ? 3 : 2;
    const int other = api == 3 ? 2 : 3;
    const MainDisplayEngineBuffers main = GetMainDisplayEngineBuffersGLES();
    ASSERT_NE(main.color, nullptr);

    GLESDisplaySurface* own = GLESDisplaySurface::Create(6, 4);
    ASSERT_NE(own, nullptr);
    const bool color32 = own->GetColorFormat() == GL_RGBA8_OES;
    const bool depth24 = own->GetDepthFormat() != GL_DEPTH_COMPONENT16;
    void* color = TevloCreateColorSurfaceGLES(api, nullptr, 0, own->GetColorRenderbuffer(), 6, 4, color32, 1, 1);
    void* depth = TevloCreateDepthSurfaceGLES(api, nullptr, 0, own->GetDepthRenderbuffer(), 6, 4, depth24, 1, 1);
    TevloCreateRenderTargetGLES(api, color, depth, own->GetFramebuffer());
    GfxDevice& device = GetGfxDevice();
    ASSERT_TRUE(TevloSetBackBufferGLES(api, color, depth));
    EXPECT_EQ(device.GetBackBufferColorSurface()->width, 6);
    EXPECT_EQ(device.GetBackBufferColorSurface()->height, 4);
    const float green[4] = {0, 1, 0, 1};
    device.Clear(kGfxClearAll, green, 1.0f, 0);
    uint8_t read[4] = {};
    ASSERT_TRUE(device.CaptureScreenshot(5, 3, 1, 1, read));
    const uint8_t kGreen[4] = {0, 255, 0, 255};
    EXPECT_TRUE(Near(read, kGreen)) << int(read[0]) << "," << int(read[1]) << "," << int(read[2]);
    gGL.BindFramebuffer(GL_FRAMEBUFFER, own->GetFramebuffer());
    uint8_t direct[4] = {};
    gGL.ReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, direct);
    EXPECT_TRUE(Near(direct, kGreen)) << "the clear reached the caller's own framebuffer";

    RenderSurfaceHandle texture =
        device.CreateRenderColorSurface(device.CreateTextureID(), 4, 4, 1, 1, kTexDim2D, kRTFormatARGB32, 0);
    ASSERT_NE(texture, nullptr);
    struct Refused
    {
        const char* name;
        int api;
        void* color;
        void* depth;
        const char* message;
    } const refused[] = {
        {"the other version's functions", other, color, depth, other == 3 ? "OpenGL ES 3.0 device" : "OpenGL ES 2.0 device"},
        {"a render texture's surface", api, texture, depth, "surface of the shell's display"},
        {"colour and depth swapped", api, depth, color, "surface of the shell's display"},
        {"no depth", api, color, nullptr, "surface of the shell's display"},
    };
    for (const Refused& row : refused)
    {
        SCOPED_TRACE(row.name);
        LogCapture log;
        EXPECT_FALSE(TevloSetBackBufferGLES(row.api, row.color, row.depth));
        EXPECT_TRUE(log.Contains(row.message)) << log.AllText();
        EXPECT_EQ(device.GetBackBufferColorSurface()->width, 6) << "the back buffer is as it was";
    }
    {
        LogCapture log;
        EXPECT_EQ(TevloCreateColorSurfaceGLES(api, texture, 0, 1, 2, 2, true, 1, 1), nullptr)
            << "only a display surface is made again in place";
        EXPECT_TRUE(log.Contains("made again over a display surface")) << log.AllText();
    }
    device.DestroyRenderSurface(texture);

    // The main display's pair is the back buffer again, and the next frame
    // draws into it.
    ASSERT_TRUE(TevloSetBackBufferGLES(api, main.color, main.depth));
    TevloDestroyColorSurfaceGLES(api, color);
    TevloDestroyDepthSurfaceGLES(api, depth);
    TEVLO_DELETE(own, kMemGfxDevice);
    RunFrame();
    ASSERT_EQ(g_Frames.size(), 2u);
    EXPECT_EQ(g_Frames[1].width, kScreen);
    EXPECT_TRUE(Near(At(g_Frames[1], kScreen - 1, kScreen - 1), kBlue));
}

// A rendering resolution beyond the device's limit is refused with one
// message, not tried: the frames draw at the screen's size until the request
// is withdrawn, and the display follows the screen as before.
TEST_P(DisplaySurfaceGLES, ARenderingResolutionBeyondTheDevicesLimitIsRefused)
{
    TevloUpdateDisplayList();
    TE::Display* main = TE::Display::get_main();
    ASSERT_NE(main, nullptr);
    const int beyond = gGraphicsCaps.renderbufferSizeLimit + 1;
    {
        LogCapture log;
        main->SetRenderingResolution(beyond, 4);
        RunFrame();
        RunFrame();
        const std::string text = log.AllText();
        const std::string message = "The rendering resolution " + std::to_string(beyond) + "x4 is beyond the device's limit";
        ASSERT_NE(text.find(message), std::string::npos) << text;
        EXPECT_EQ(text.find(message, text.find(message) + 1), std::string::npos) << "once per request";
    }
    ASSERT_EQ(g_Frames.size(), 2u);
    for (const Frame& frame : g_Frames)
    {
        EXPECT_EQ(frame.width, kScreen);
        EXPECT_EQ(frame.height, kScreen);
        EXPECT_TRUE(Near(At(frame, kScreen - 1, kScreen - 1), kBlue));
    }
    EXPECT_TRUE(g_Screens.empty());
    EXPECT_EQ(GetMainDisplaySurfaceRecord().renderWidth, uint32_t(kScreen));

    main->SetRenderingResolution(0, 0);
    SetScreenSurfaceSize(20, 18, 3);
    RunFrame();
    ASSERT_EQ(g_Frames.size(), 3u);
    EXPECT_EQ(g_Frames[2].width, 20);
    EXPECT_EQ(g_Frames[2].height, 18);
    EXPECT_EQ(GetScreenManager().GetWidth(), 20);
}

// A render delegate hears a rebuild of the main display's surfaces before
// and after it, and what it asks for in between is what is built: here a
// smaller rendering size, which the engine then renders at.
class RebuildDelegate : public RenderPluginDelegate
{
public:
    RebuildDelegate()
        : RenderPluginDelegate(RenderHookBit(RenderHook::kBeforeMainDisplaySurfaceRecreate) | RenderHookBit(RenderHook::kAfterMainDisplaySurfaceRecreate))
    {
    }
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override
    {
        ++before;
        params->renderWidth = 12;
        params->renderHeight = 10;
    }
    void OnAfterMainDisplaySurfaceRecreate() override { ++after; }
    int before = 0;
    int after = 0;
};

TEST_P(DisplaySurfaceGLES, ARenderDelegateHearsARebuildAndMayChangeIt)
{
    RunFrame();
    RebuildDelegate delegate;
    SetRenderDelegate(&delegate);
    RunFrame();
    EXPECT_EQ(delegate.before, 0) << "no rebuild, no call";
    SetScreenSurfaceSize(24, 20, 3);
    RunFrame();
    SetRenderDelegate(nullptr);
    EXPECT_EQ(delegate.before, 1);
    EXPECT_EQ(delegate.after, 1);
    const TevloDisplaySurfaceBase& record = GetMainDisplaySurfaceRecord();
    EXPECT_EQ(record.screenWidth, 24u);
    EXPECT_EQ(record.renderWidth, 12u);
    EXPECT_EQ(record.renderHeight, 10u);
    ASSERT_EQ(g_Frames.size(), 3u);
    EXPECT_EQ(g_Frames[2].width, 12);
    EXPECT_EQ(g_Frames[2].height, 10);
}

class TextureCacheDelegate : public RenderPluginDelegate
{
public:
    TextureCacheDelegate() : RenderPluginDelegate(RenderHookBit(RenderHook::kBeforeMainDisplaySurfaceRecreate)) {}
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override
    {
        ++before;
        params->useTextureCache = true;
    }
    int before = 0;
};

// A render delegate asks for the rendering target from the texture cache:
// the engine draws into the cache's texture at the screen's size, each
// present copies it to the screen surface and reads it into the texture's
// pixel buffer (BGRA, top row first), and the record says so. Frames go on
// without a rebuild while nothing changes; the next rebuild without the
// delegate's word goes back to the display's own target.
TEST_P(DisplaySurfaceGLES, ARenderDelegateMayTakeTheTargetFromTheTextureCache)
{
    RunFrame();
    TextureCacheDelegate delegate;
    SetRenderDelegate(&delegate);
    SetScreenSurfaceSize(20, 12, 3);
    RunFrame();
    RunFrame();
    SetRenderDelegate(nullptr);
    EXPECT_EQ(delegate.before, 1) << "one rebuild";
    const TevloDisplaySurfaceBase& record = GetMainDisplaySurfaceRecord();
    EXPECT_EQ(record.useTextureCache, 1);
    EXPECT_EQ(record.renderWidth, 20u);
    ASSERT_EQ(g_Frames.size(), 3u);
    EXPECT_EQ(g_Frames[2].width, 20);
    EXPECT_EQ(g_Frames[2].height, 12);
    ASSERT_EQ(g_PixelBuffers.size(), 2u) << "each present after the rebuild";
    ASSERT_EQ(g_Screens.size(), 2u) << "the cache's target is copied to the screen";
    const uint8_t kRedBGRA[4] = {0, 0, 255, 255}, kBlueBGRA[4] = {255, 0, 0, 255};
    for (const Frame* frame : {&g_PixelBuffers[1], &g_Screens[1]})
    {
        ASSERT_EQ(frame->width, 20);
        ASSERT_EQ(frame->height, 12);
        const bool bgra = frame == &g_PixelBuffers[1];
        for (int y : {0, 11})
        {
            SCOPED_TRACE(std::string(bgra ? "pixel buffer" : "screen") + " row " + std::to_string(y));
            EXPECT_TRUE(Near(At(*frame, 0, y), bgra ? kRedBGRA : kRed));
            EXPECT_TRUE(Near(At(*frame, 9, y), bgra ? kRedBGRA : kRed));
            EXPECT_TRUE(Near(At(*frame, 10, y), bgra ? kBlueBGRA : kBlue));
            EXPECT_TRUE(Near(At(*frame, 19, y), bgra ? kBlueBGRA : kBlue));
        }
    }

    SetScreenSurfaceSize(kScreen, kScreen, 3);
    RunFrame();
    EXPECT_EQ(GetMainDisplaySurfaceRecord().useTextureCache, 0);
    EXPECT_EQ(GetMainDisplayPixelBuffer(), nullptr);
    EXPECT_EQ(g_PixelBuffers.size(), 2u);
    ASSERT_EQ(g_Frames.size(), 4u);
    EXPECT_TRUE(Near(At(g_Frames[3], 0, 0), kRed));
    EXPECT_TRUE(Near(At(g_Frames[3], kScreen - 1, 0), kBlue));
}

// Pixels neither black nor white: partly covered by the triangle.
int PartlyCovered(const Frame& frame)
{
    int count = 0;
    for (size_t i = 0; i + 3 < frame.pixels.size(); i += 4)
        if (frame.pixels[i] > 24 && frame.pixels[i] < 231)
            ++count;
    return count;
}

// The current quality level's anti-aliasing decides the display's samples:
// with 4 the triangle's diagonal side is antialiased in the frame read back
// (the device resolves the samples), without them every pixel is black or
// white. A change of the samples alone rebuilds the target but not the
// screen's size. A context without multisampling keeps 0 samples.
// The current quality level (made when the test has none) with the edge
// frame drawn, put back as it was at the end.
struct EdgeQualityScope
{
    EdgeQualityScope()
    {
        quality = GetQualitySettingsPtr();
        if (quality == nullptr)
        {
            made = quality =
                dynamic_cast<QualitySettings*>(Object::Produce(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            quality->Reset();
            GetManagerTable().SetManager(kQualitySettingsSlot, quality);
        }
        level = &quality->GetLevels().at(size_t(quality->GetCurrentIndex()));
        saved = *level;
        RegisterGfxRenderEventCallback(&DrawEdgeOnRenderThread);
        g_DrawEdge = true;
    }
    ~EdgeQualityScope()
    {
        g_DrawEdge = false;
        g_HalfWhite = false;
        UnregisterGfxRenderEventCallback(&DrawEdgeOnRenderThread);
        *level = saved;
        if (made != nullptr)
        {
            GetManagerTable().SetManager(kQualitySettingsSlot, nullptr);
            Object::DestroyImmediate(made);
        }
    }
    EdgeQualityScope(const EdgeQualityScope&) = delete;
    EdgeQualityScope& operator=(const EdgeQualityScope&) = delete;
    QualitySettings* quality = nullptr;
    QualitySettings* made = nullptr;
    QualitySetting* level = nullptr;
    QualitySetting saved;
};

TEST_P(DisplaySurfaceGLES, TheQualityLevelsAntiAliasingMultisamplesTheDisplay)
{
    EdgeQualityScope scope;
    QualitySetting& level = *scope.level;

    level.antiAliasing = 0;
    RunFrame();
    ASSERT_EQ(g_Frames.size(), 1u);
    EXPECT_EQ(PartlyCovered(g_Frames[0]), 0) << "one sample: every pixel is in or out";
    EXPECT_EQ(At(g_Frames[0], kScreen - 1, 0)[0], 255) << "the triangle is drawn";
    EXPECT_EQ(At(g_Frames[0], 0, kScreen - 1)[0], 0);

    level.antiAliasing = 4;
    RunFrame();
    ASSERT_EQ(g_Frames.size(), 2u);
    const TevloDisplaySurfaceBase& record = GetMainDisplaySurfaceRecord();
    EXPECT_EQ(record.screenWidth, uint32_t(kScreen));
    EXPECT_EQ(g_Frames[1].width, kScreen);
    if (GetParam().version == 2 && !gSupportsMSAA)
    {
        // Mesa's ES 2.0 has no multisample extension.
        EXPECT_EQ(record.sampleCount, 0);
        EXPECT_EQ(PartlyCovered(g_Frames[1]), 0);
        return;
    }
    ASSERT_TRUE(gSupportsMSAA);
    EXPECT_EQ(record.sampleCount, 4);
    if (!GetParam().threaded)
    {
        ASSERT_NE(GetGLESMainDisplaySurface(), nullptr);
        EXPECT_EQ(GetGLESMainDisplaySurface()->GetSampleCount(), 4);
    }
    EXPECT_GE(PartlyCovered(g_Frames[1]), kScreen / 2) << "the diagonal side is antialiased";
    EXPECT_EQ(At(g_Frames[1], kScreen - 1, 0)[0], 255);
    EXPECT_EQ(At(g_Frames[1], 0, kScreen - 1)[0], 0);

    // The resolved frame is what a lower screen gets too: the target at half
    // the size, multisampled, copied up.
    TevloUpdateDisplayList();
    TE::Display* main = TE::Display::get_main();
    ASSERT_NE(main, nullptr);
    main->SetRenderingResolution(kScreen / 2, kScreen / 2);
    RunFrame();
    ASSERT_EQ(g_Frames.size(), 3u);
    EXPECT_EQ(g_Frames[2].width, kScreen / 2);
    EXPECT_GE(PartlyCovered(g_Frames[2]), kScreen / 4);
    ASSERT_FALSE(g_Screens.empty());
    EXPECT_EQ(g_Screens.back().width, kScreen);
    EXPECT_EQ(At(g_Screens.back(), kScreen - 1, 0)[0], 255) << "the screen holds the resolved frame";
    main->SetRenderingResolution(0, 0);

    level.antiAliasing = 0;
    RunFrame();
    EXPECT_EQ(GetMainDisplaySurfaceRecord().sampleCount, 0);
    EXPECT_EQ(PartlyCovered(g_Frames.back()), 0) << "back to one sample";
}

// With the quality level's four samples and the target from the texture
// cache, the engine draws into multisampled buffers that each present
// resolves into the cache's texture: the column the white half's edge
// halves is grey in the frame read back, in the texture's pixel buffer and
// on the screen it is copied to. Mesa's ES 2.0 cannot multisample: the
// record keeps 0 samples and every pixel is black or white.
TEST_P(DisplaySurfaceGLES, AMultisampledTargetFromTheTextureCacheIsResolvedIntoTheTexture)
{
    EdgeQualityScope scope;
    scope.level->antiAliasing = 4;
    g_HalfWhite = true;
    TextureCacheDelegate delegate;
    SetRenderDelegate(&delegate);
    SetScreenSurfaceSize(kScreen, kScreen + 1, 3);
    RunFrame();
    RunFrame();
    SetRenderDelegate(nullptr);
    const TevloDisplaySurfaceBase& record = GetMainDisplaySurfaceRecord();
    EXPECT_EQ(record.useTextureCache, 1);
    ASSERT_EQ(g_Frames.size(), 2u);
    ASSERT_EQ(g_PixelBuffers.size(), 2u);
    ASSERT_EQ(g_Screens.size(), 2u);
    const Frame& frame = g_Frames[1];
    ASSERT_EQ(frame.width, kScreen);
    ASSERT_EQ(frame.height, kScreen + 1);
    if (GetParam().version == 2 && !gSupportsMSAA)
    {
        EXPECT_EQ(record.sampleCount, 0);
        for (const Frame* f : {&frame, static_cast<const Frame*>(&g_PixelBuffers[1]), static_cast<const Frame*>(&g_Screens[1])})
            EXPECT_EQ(PartlyCovered(*f), 0);
        EXPECT_EQ(At(frame, 0, 0)[0], 255) << "the white half is drawn";
        return;
    }
    EXPECT_EQ(record.sampleCount, 4);
    if (!GetParam().threaded)
    {
        ASSERT_NE(GetGLESMainDisplaySurface(), nullptr);
        EXPECT_EQ(GetGLESMainDisplaySurface()->GetSampleCount(), 4);
    }
    // White up to the middle column, which is half covered, black after it;
    // the same upside down and in either channel order.
    std::vector<uint8_t> expected(size_t(frame.width) * size_t(frame.height) * 4);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
        {
            const uint8_t v = x < kScreen / 2 ? 255 : x == kScreen / 2 ? 128 : 0;
            uint8_t* p = &expected[(size_t(y) * size_t(frame.width) + size_t(x)) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    const std::string base = PixelTestOutputFolder() + "/display-cache-msaa-ES" + std::to_string(GetParam().version) +
                             (GetParam().threaded ? "-threaded-" : "-") + std::to_string(::getpid());
    EXPECT_TRUE(PixelsMatchWithinTwo(frame.pixels, expected, frame.width, frame.height, base + "-frame"));
    EXPECT_TRUE(PixelsMatchWithinTwo(g_PixelBuffers[1].pixels, expected, frame.width, frame.height, base + "-pixelbuffer"));
    EXPECT_TRUE(PixelsMatchWithinTwo(g_Screens[1].pixels, expected, frame.width, frame.height, base + "-screen"));
}

// Another screen's display gets surfaces of its own at its first request:
// what is drawn into them is there to read back, the main display's back
// buffer is untouched, a lower rendering resolution rebuilds them at its
// size after the next present, and a disconnect lets them go.
TEST_P(DisplaySurfaceGLES, AnotherScreensDisplayRendersIntoSurfacesOfItsOwn)
{
    struct Forget
    {
        ~Forget() { ResetOtherDisplays(); }
    } forget;
    RunFrame();
    void* second = TevloScreenDidConnect(7, 12, 10);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(ScriptArrayLength(TE::Display::displays), 2u);
    TE::Display* display = TE::Display::displays->Data()[1];
    ASSERT_EQ(display->nativeDisplay, second);
    RenderSurfaceHandle color = static_cast<RenderSurfaceHandle>(display->get_colorBuffer().m_BufferPtr);
    RenderSurfaceHandle depth = static_cast<RenderSurfaceHandle>(display->get_depthBuffer().m_BufferPtr);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    EXPECT_NE(static_cast<void*>(color), static_cast<void*>(GetGfxDevice().GetBackBufferColorSurface()));
    EXPECT_EQ(display->get_colorBuffer().m_BufferPtr, static_cast<void*>(color)) << "made once";

    // Drawn as a plugin or a camera draws into a display: green on the
    // left, red on the right, read back from the display's surface.
    auto drawAndRead = [&](RenderSurfaceHandle target, RenderSurfaceHandle targetDepth, int width, int height) {
        GfxDevice& device = GetGfxDevice();
        RenderSurfaceBase* savedColor = device.GetBackBufferColorSurface();
        RenderSurfaceBase* savedDepth = device.GetBackBufferDepthSurface();
        device.SetRenderTargets(1, &target, targetDepth, 0, 0);
        device.SetViewport(0, 0, width, height);
        const float green[4] = {0, 1, 0, 1};
        const float red[4] = {1, 0, 0, 1};
        device.SetScissorRect(0, 0, width / 2, height);
        device.Clear(kGfxClearAll, green, 1.0f, 0);
        device.SetScissorRect(width / 2, 0, width - width / 2, height);
        device.Clear(kGfxClearAll, red, 1.0f, 0);
        device.DisableScissor();
        Frame frame;
        frame.width = width;
        frame.height = height;
        frame.pixels.resize(size_t(width) * height * 4);
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, width, height, frame.pixels.data()));
        RenderSurfaceHandle back = savedColor;
        device.SetRenderTargets(1, &back, savedDepth, 0, 0);
        device.FinishRendering();
        return frame;
    };
    const uint8_t green[4] = {0, 255, 0, 255};
    const Frame drawn = drawAndRead(color, depth, 12, 10);
    for (auto [x, y, expected] : {std::tuple<int, int, const uint8_t*>{0, 0, green}, {5, 9, green}, {6, 0, kRed}, {11, 9, kRed}})
    {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_TRUE(Near(At(drawn, x, y), expected)) << int(At(drawn, x, y)[0]) << " " << int(At(drawn, x, y)[1]);
    }
    // The main display draws on as before.
    RunFrame();
    ASSERT_FALSE(g_Frames.empty());
    EXPECT_EQ(g_Frames.back().width, kScreen);
    EXPECT_TRUE(Near(At(g_Frames.back(), 0, 0), kRed));
    EXPECT_TRUE(Near(At(g_Frames.back(), kScreen - 1, 0), kBlue));

    // A lower resolution for the second display: surfaces of that size
    // after its next present; the sizes scripts read stay the screen's.
    display->SetRenderingResolution(6, 4);
    EXPECT_EQ(display->get_colorBuffer().m_BufferPtr, static_cast<void*>(color)) << "not before the present";
    TevloPresentOtherDisplays();
    RenderSurfaceHandle smallColor = static_cast<RenderSurfaceHandle>(display->get_colorBuffer().m_BufferPtr);
    RenderSurfaceHandle smallDepth = static_cast<RenderSurfaceHandle>(display->get_depthBuffer().m_BufferPtr);
    ASSERT_NE(smallColor, nullptr);
    EXPECT_EQ(smallColor->width, 6);
    EXPECT_EQ(smallColor->height, 4);
    EXPECT_EQ(display->get_systemWidth(), 12);
    const Frame small = drawAndRead(smallColor, smallDepth, 6, 4);
    EXPECT_TRUE(Near(At(small, 2, 3), green));
    EXPECT_TRUE(Near(At(small, 3, 0), kRed));

    EXPECT_TRUE(TevloScreenDidDisconnect(7));
    EXPECT_EQ(TevloDisplaySurfaceRecord(second), nullptr);
    RunFrame();
    EXPECT_TRUE(Near(At(g_Frames.back(), 0, 0), kRed));
}

INSTANTIATE_TEST_SUITE_P(GLES, DisplaySurfaceGLES,
    ::testing::Values(SurfaceParam{3, false}, SurfaceParam{2, false}, SurfaceParam{3, true}, SurfaceParam{2, true}),
    [](const ::testing::TestParamInfo<SurfaceParam>& info) {
        return std::string(info.param.version == 3 ? "ES3" : "ES2") + (info.param.threaded ? "ThreadedClient" : "");
    });
} // namespace
