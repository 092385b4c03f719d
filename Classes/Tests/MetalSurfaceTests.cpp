// The shell's Metal surfaces over the Metal layer's stand-in: the layer's
// drawables, the engine's surfaces around them, frames through the Metal
// device, and what reaches the drawable.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include "Classes/MetalSurface.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Classes/TevloAppControllerRendering.h"
#include "Classes/Tests/SelectMetalForTests.h"
#include "Classes/TevloEntryPoints.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/MetalContext.h"
#include "Runtime/Image/Tests/PNGTestDecode.h"
#include "Runtime/Player/ScreenShot.h"
#include "Runtime/Textures/GLESTests/PixelTestData.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// The fixture's device as the player's until the end of the scope, where
// it goes (setting no device frees it).
struct PlayerDeviceScope
{
    explicit PlayerDeviceScope(GfxDeviceMetal*& d) : device(d) { SetGfxDevice(d); }
    ~PlayerDeviceScope()
    {
        SetGfxDevice(nullptr);
        device = nullptr;
    }
    GfxDeviceMetal*& device;
};

class ResolvedCounter : public RenderPluginDelegate
{
public:
    ResolvedCounter() : RenderPluginDelegate(RenderHookBit(RenderHook::kFrameResolved)) {}
    void OnFrameResolved() override { ++resolved; }
    int resolved = 0;
};

class MetalSurfaces : public testing::Test
{
protected:
    void SetUp() override
    {
        surface.device = MTLMake<MTLDevice>("Tevlo Metal Stand-in");
        surface.commandQueue = surface.device->newCommandQueue();
        surface.layer = &layer;
        surface.api = 4;
        gFrameCounter.store(0);
        InitRenderingMTL();
        SetRenderDelegate(&counter);
    }
    void TearDown() override
    {
        if (device != nullptr)
            TEVLO_DELETE(device, kMemGfxDevice);
        DestroySurfaceMTL(&surface);
        InstallMetalShellSurface(nullptr);
        SetRenderDelegate(nullptr);
        GetMetalContext().device.reset();
        GetMetalContext().commandQueue.reset();
        GetMetalContext().completedFrame.store(0);
        GetMetalContext().currentFrame = 0;
        gSupportsMSAA.store(false);
    }
    // The surface at its sizes, then the Metal device over the shell.
    void Make(uint32_t screenW, uint32_t screenH, int32_t renderW, int32_t renderH, int32_t samples)
    {
        layer.setDrawableSize(screenW, screenH);
        surface.screenWidth = screenW;
        surface.screenHeight = screenH;
        RenderingSurfaceParams params;
        params.renderWidth = renderW;
        params.renderHeight = renderH;
        params.sampleCount = samples;
        RecreateSurfaceMTL(&surface, params);
        InstallMetalShellSurface(&surface);
        device = CreateGfxDeviceMetal();
        ASSERT_NE(device, nullptr);
    }
    // One frame in the shell's order; the body draws.
    template<class Body>
    bool Frame(Body body)
    {
        device->BeginFrame();
        PrepareFrameRenderingMTL(&surface);
        body();
        device->EndFrame();
        device->PresentFrame();
        EndFrameRenderingMTL(&surface);
        return TeardownFrameRenderingMTL();
    }
    void Clear(float r, float g, float b)
    {
        const float color[4] = {r, g, b, 1};
        device->Clear(kGfxClearAll, color, 1, 0);
    }
    size_t Count(MTLCommandKind kind) const
    {
        size_t n = 0;
        for (const MTLCommand& c : surface.device->commandLog())
            n += c.kind == kind ? 1 : 0;
        return n;
    }
    // BGRA texel of a texture.
    static std::vector<uint8_t> Texel(const MTLRef<MTLTexture>& texture, uint64_t x, uint64_t y)
    {
        const uint64_t row = texture->levelRowBytes(0);
        const uint8_t* p = texture->storage(0, 0).data() + y * row + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    CAMetalLayer layer;
    TevloDisplaySurfaceMTL surface;
    GfxDeviceMetal* device = nullptr;
    ResolvedCounter counter;
};

const std::vector<uint8_t> kMetalRed = {0, 0, 255, 255};

TEST_F(MetalSurfaces, AtTheScreensSizeTheEngineDrawsIntoEachFramesDrawable)
{
    Make(8, 6, -1, -1, 0);
    // The layer is set up for the engine: opaque black, BGRA, readable.
    EXPECT_EQ(layer.pixelFormat(), MTLPixelFormatBGRA8Unorm);
    EXPECT_FALSE(layer.framebufferOnly());
    EXPECT_TRUE(layer.drawsAsynchronously());
    EXPECT_EQ(layer.backgroundColor()[3], 1.0f);
    EXPECT_FALSE(surface.renderColorTexture);
    EXPECT_EQ(surface.systemColorBuffer, nullptr);
    // The engine's colour is a placeholder until a frame gives it a drawable.
    auto* color = static_cast<RenderSurfaceMetal*>(surface.tevloColorBuffer);
    ASSERT_NE(color, nullptr);
    EXPECT_FALSE(color->texture);
    MTLRef<MTLTexture> drawn;
    ASSERT_TRUE(Frame([&] {
        drawn = surface.screenColorTexture;
        Clear(1, 0, 0);
    }));
    ASSERT_TRUE(drawn);
    EXPECT_EQ(color->texture, drawn);
    EXPECT_EQ(Texel(drawn, 7, 5), kMetalRed);
    EXPECT_EQ(Count(kMTLCmdPresentDrawable), 1u);
    EXPECT_EQ(Count(kMTLCmdCommit), 1u);
    EXPECT_FALSE(surface.drawable);
    EXPECT_EQ(counter.resolved, 1);
    // The completion reports the frame's number.
    EXPECT_EQ(surface.device->completeCommittedBuffers(), 1);
    EXPECT_EQ(GetMetalContext().completedFrame.load(), 1);
    EXPECT_TRUE(surface.device->validationErrors().empty());
}

TEST_F(MetalSurfaces, WithFourSamplesTheEngineResolvesIntoTheDrawable)
{
    Make(8, 8, -1, -1, 4);
    ASSERT_TRUE(surface.msaaColorTexture);
    EXPECT_EQ(surface.msaaColorTexture->label(), "targetAAColorRT");
    EXPECT_EQ(surface.msaaColorTexture->sampleCount(), 4u);
    EXPECT_EQ(surface.depthTexture->sampleCount(), 4u);
    EXPECT_EQ(surface.depthTexture->pixelFormat(), MTLPixelFormatDepth32Float);
    EXPECT_EQ(surface.stencilTexture->pixelFormat(), MTLPixelFormatStencil8);
    MTLRef<MTLTexture> drawn;
    ASSERT_TRUE(Frame([&] {
        drawn = surface.screenColorTexture;
        auto* color = static_cast<RenderSurfaceMetal*>(surface.tevloColorBuffer);
        EXPECT_EQ(color->texture, surface.msaaColorTexture);
        EXPECT_EQ(color->secondTexture, drawn);
        Clear(1, 0, 0);
    }));
    EXPECT_EQ(Texel(drawn, 3, 3), kMetalRed);
    EXPECT_TRUE(surface.device->validationErrors().empty());
}

// A smaller render size draws into a target of its own, which the present
// draws onto the drawable with the built-in copy (BlitToSystemMTLTests shows
// the pixels). Without that shader the frame cannot reach the drawable: that
// is reported, and the drawable is still presented and the frame resolved.
TEST_F(MetalSurfaces, ASmallerRenderSizeDrawsOffScreenAndAMissingCopyShaderIsReported)
{
    Make(8, 8, 4, 4, 0);
    ASSERT_TRUE(surface.renderColorTexture);
    EXPECT_EQ(surface.renderColorTexture->label(), "targetColorRT");
    EXPECT_EQ(surface.renderColorTexture->width(), 4u);
    ASSERT_NE(surface.systemColorBuffer, nullptr);
    ASSERT_NE(surface.systemDepthBuffer, nullptr);
    // The player's device, which the blit draws through; it goes with the
    // test.
    const PlayerDeviceScope deviceScope(device);
    LogCapture log;
    MTLRef<MTLTexture> drawn;
    ASSERT_TRUE(Frame([&] {
        drawn = surface.screenColorTexture;
        EXPECT_EQ(static_cast<RenderSurfaceMetal*>(surface.tevloColorBuffer)->texture, surface.renderColorTexture);
        Clear(0, 0, 1);
    }));
    ASSERT_TRUE(drawn);
    EXPECT_EQ(Texel(surface.renderColorTexture, 3, 3), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_TRUE(log.Contains("The lower-resolution frame cannot reach the screen: the built-in copy shader is missing"));
    EXPECT_NE(Texel(drawn, 0, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(Count(kMTLCmdPresentDrawable), 1u);
    EXPECT_EQ(counter.resolved, 1);
}

TEST_F(MetalSurfaces, AFrameWithoutADrawablePresentsNothingAndStillCommits)
{
    Make(4, 4, -1, -1, 0);
    ASSERT_TRUE(Frame([&] { Clear(1, 0, 0); }));
    void* before = surface.tevloColorBuffer;
    layer.failNextDrawables(1);
    ASSERT_TRUE(Frame([&] {
        EXPECT_FALSE(surface.drawable);
        Clear(0, 1, 0);
    }));
    EXPECT_EQ(surface.tevloColorBuffer, before);
    EXPECT_EQ(Count(kMTLCmdPresentDrawable), 1u);
    EXPECT_EQ(Count(kMTLCmdCommit), 2u);
    // Drawables come back to the layer once their frames completed.
    surface.device->completeCommittedBuffers();
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_TRUE(Frame([&] { Clear(0, 0, 1); }));
        surface.device->completeCommittedBuffers();
    }
    EXPECT_EQ(Count(kMTLCmdPresentDrawable), 6u);
    EXPECT_EQ(GetMetalContext().completedFrame.load(), 7);
}

// Each committed frame reports, when its command buffer completes on a thread
// of the GPU's, the number it was begun with, not the number of the frame
// being begun by then.
TEST_F(MetalSurfaces, AFramesCompletionReportsItsOwnNumber)
{
    Make(4, 4, -1, -1, 0);
    gFrameCounter.store(40);
    ASSERT_TRUE(Frame([&] { Clear(1, 0, 0); }));
    ASSERT_TRUE(Frame([&] { Clear(0, 1, 0); }));
    EXPECT_EQ(GetMetalContext().completedFrame.load(), 0) << "nothing has completed yet";
    EXPECT_EQ(GetMetalContext().currentFrame, 42);
    std::thread gpu([&] { surface.device->completeCommittedBuffers(1); });
    gpu.join();
    EXPECT_EQ(GetMetalContext().completedFrame.load(), 41);
    EXPECT_TRUE(MetalFrameMayBeInFlight(42, GetMetalContext().completedFrame.load()));
    surface.device->completeCommittedBuffers();
    EXPECT_EQ(GetMetalContext().completedFrame.load(), 42);
    EXPECT_FALSE(MetalFrameMayBeInFlight(42, GetMetalContext().completedFrame.load()));
}

// Under Metal the main display's pair becomes the device's back buffer and
// the screen renders at the colour surface's size.
TEST_F(MetalSurfaces, TheMainBackBufferIsTheMetalPairAtItsSize)
{
    Make(8, 6, 4, 3, 0);
    ASSERT_EQ(SelectMetalForTests(), apiMetal);
    const IPhoneScreenState saved = GetIPhoneScreenState();
    TevloSetMainBackBuffer(surface.tevloColorBuffer, surface.tevloDepthBuffer);
    const MetalContext& c = GetMetalContext();
    EXPECT_EQ(c.backBufferColor.texture, surface.renderColorTexture);
    EXPECT_EQ(c.backBufferColor.width, 4);
    EXPECT_EQ(c.backBufferDepth.texture, surface.depthTexture);
    int width = 0, height = 0;
    GetScreenRenderingSize(width, height);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 3);
    GetIPhoneScreenState() = saved;
    ResetRenderingAPISelection();
    SetRenderingAPIBackends(DefaultRenderingAPIBackends());
}

// A surface made over a texture gives it a texture ID of the engine's (kept
// when the surface is made again over another texture); destroying the
// surface gives the ID up, so the texture is not held by the device's map.
TEST_F(MetalSurfaces, ASurfaceOverATextureHoldsItUnderAnIDUntilDestroyed)
{
    Make(4, 4, 2, 2, 0);
    MTLTextureDescriptor desc = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatBGRA8Unorm, 2, 2, false);
    MTLRef<MTLTexture> first = surface.device->newTextureWithDescriptor(desc);
    MTLRef<MTLTexture> second = surface.device->newTextureWithDescriptor(desc);
    MetalSurfaceSize size;
    size.width = size.height = 2;
    void* made = TevloCreateColorSurfaceMTL(nullptr, first, nullptr, size);
    auto* record = static_cast<RenderSurfaceMetal*>(made);
    const TextureID id = record->textureID;
    ASSERT_NE(id, 0);
    EXPECT_EQ(record->texture, first);
    EXPECT_TRUE(record->shellOwned);
    EXPECT_EQ(GetTextureIDMap().count(id), 1u);
    EXPECT_EQ(TevloCreateColorSurfaceMTL(made, second, first, size), made) << "made again in place";
    EXPECT_EQ(record->textureID, id);
    EXPECT_EQ(record->texture, second);
    EXPECT_EQ(record->secondTexture, first) << "the resolve texture";
    TevloDestroySurfaceMTL(made);
    EXPECT_EQ(GetTextureIDMap().count(id), 0u);
}

// A screenshot asked for is taken by the present from the frame the engine
// drew (at the rendering size, before the blit to the screen) and written as
// PNG; the player loop leaves it to the present. A surface that does not
// allow screenshots leaves the request pending until one that does presents.
TEST_F(MetalSurfaces, ARequestedScreenshotIsWrittenByThePresent)
{
    struct Case
    {
        int32_t renderSize; // -1: the screen's
        uint32_t shotWidth, shotHeight;
    } cases[] = {{-1, 8, 6}, {4, 4, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.renderSize);
        if (surface.renderWidth != 0)
        {
            // A fresh surface for the next case.
            DestroySurfaceMTL(&surface);
            surface = TevloDisplaySurfaceMTL();
            surface.device = MTLMake<MTLDevice>("Tevlo Metal Stand-in");
            surface.commandQueue = surface.device->newCommandQueue();
            surface.layer = &layer;
            surface.api = 4;
        }
        Make(8, 6, c.renderSize, c.renderSize, 0);
        // The player's device, which the capture reads back through; it
        // goes with the case.
        const PlayerDeviceScope deviceScope(device);
        EXPECT_TRUE(AreScreenShotsTakenByPresent());
        const std::string base = PixelTestOutputFolder() + "/metal-shot-" + std::to_string(c.renderSize) + "-" + std::to_string(::getpid());
        const std::string path = base + ".png";
        std::remove(path.c_str());
        surface.screenshotEnabled = 0;
        RequestScreenShot(path, 0);
        ASSERT_TRUE(Frame([&] { Clear(1, 0, 0); }));
        EXPECT_TRUE(IsScreenShotRequested()) << "this surface takes none";
        surface.screenshotEnabled = 1;
        ASSERT_TRUE(Frame([&] { Clear(0, 1, 0); }));
        EXPECT_FALSE(IsScreenShotRequested());
        ScreenShot::WaitForWriterThread();
        const DecodedPNG png = DecodePNGFileForTest(path);
        ASSERT_EQ(png.width, int(c.shotWidth));
        ASSERT_EQ(png.height, int(c.shotHeight));
        std::vector<uint8_t> green(size_t(png.width) * size_t(png.height) * 4);
        for (size_t i = 0; i < green.size(); i += 4)
            green[i + 1] = green[i + 3] = 255;
        EXPECT_TRUE(PixelsMatchWithinTwo(png.rgba, green, png.width, png.height, base));
        std::remove(path.c_str());
        EXPECT_TRUE(surface.device->validationErrors().empty());
    }
    InstallMetalShellSurface(nullptr);
    EXPECT_FALSE(AreScreenShotsTakenByPresent());
}

TEST_F(MetalSurfaces, ANewSampleCountRebuildsTheTargetsAndAMissingSystemPairIsReported)
{
    Make(8, 8, -1, -1, 0);
    EXPECT_FALSE(surface.msaaColorTexture);
    RenderingSurfaceParams params;
    params.renderWidth = params.renderHeight = -1;
    params.sampleCount = 2;
    RecreateSurfaceMTL(&surface, params);
    ASSERT_TRUE(surface.msaaColorTexture);
    EXPECT_EQ(surface.msaaColorTexture->sampleCount(), 2u);
    // A target without the system pair it blits through.
    params.renderWidth = params.renderHeight = 4;
    RecreateSurfaceMTL(&surface, params);
    ASSERT_TRUE(surface.renderColorTexture);
    DestroyRenderSurfaceMetal(static_cast<RenderSurfaceMetal*>(surface.systemDepthBuffer));
    surface.systemDepthBuffer = nullptr;
    LogCapture log;
    PreparePresentMTL(&surface);
    EXPECT_TRUE(log.Contains("surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0"));
}
} // namespace
