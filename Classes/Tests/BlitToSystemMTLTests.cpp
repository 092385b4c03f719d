// A main display rendering below the screen's size under Metal reaches the
// drawable through the present's blit: the player loop's frame, drawn into
// the rendering target, is drawn by the device with the built-in copy onto
// the drawable, scaled, and shows upright (the drawable's first row is the
// top of the screen). The frame runs in the shell's order: the display
// manager's prepare step, the player loop (whose present reaches the Metal
// surface's prepare-present and present), then its teardown.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>
#include "Classes/DisplayManager.h"
#include "Classes/MetalSurface.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Classes/TevloAppControllerRendering.h"
#include "Classes/Tests/SelectMetalForTests.h"
#include "Classes/TevloEntryPoints.h"
#include "Platform/Metal/MetalDrawableLayer.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/MetalContext.h"
#include "Runtime/GfxDevice/Metal/MetalTextures.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/GLESTests/PixelTestData.h"
#include "Runtime/Textures/LowerResBlitTexture.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/ShaderDataBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace BlitToSystemMetalPixels
{
constexpr int kScreenWidth = 128, kScreenHeight = 96;
constexpr int kRenderWidth = 64, kRenderHeight = 48;

// The frame's image as the user should see it: bottom left red, bottom
// right green, top left blue, top right white (RGBA).
const uint8_t kBottomLeft[4] = {255, 0, 0, 255}, kBottomRight[4] = {0, 255, 0, 255};
const uint8_t kTopLeft[4] = {0, 0, 255, 255}, kTopRight[4] = {255, 255, 255, 255};

const Rectf kFrameWindow(0, 0, float(kRenderWidth), float(kRenderHeight));

TevloDisplaySurfaceMTL* g_Surface = nullptr;
Texture2D* g_Image = nullptr;
int g_FrameWidth = 0;
MTLRef<MTLTexture> g_Drawable;

// The frame the cameras would leave: the image over the whole back buffer.
void RenderImage()
{
    const RenderSurfaceBase* color = GetGfxDevice().GetBackBufferColorSurface();
    g_FrameWidth = color != nullptr ? color->width : 0;
    g_Drawable = g_Surface != nullptr ? g_Surface->screenColorTexture : nullptr;
    ImageFilters::BlitCopy(g_Image, nullptr);
    GetRenderManager().SetWindowRect(kFrameWindow);
}

// What the device had done by the time the render delegate heard that the
// frame was resolved, which under Metal is after the blit.
struct Resolved
{
    int passState = -1;
    Rectf window;
};
class ResolvedRecorder : public RenderPluginDelegate
{
public:
    ResolvedRecorder() : RenderPluginDelegate(RenderHookBit(RenderHook::kFrameResolved)) {}
    void OnFrameResolved() override
    {
        Resolved r;
        r.passState = GetMetalContext().passState;
        r.window = GetRenderManager().GetWindowRect();
        seen.push_back(r);
    }
    std::vector<Resolved> seen;
};

// The RGBA image a BGRA texture shows, whose first row is the top: bottom
// row first, as the engine's images (and the PNGs written of them) are.
std::vector<uint8_t> ReadImage(const MTLRef<MTLTexture>& texture)
{
    const uint64_t w = texture->width(), h = texture->height();
    std::vector<uint8_t> bgra(size_t(w * h * 4)), rgba(bgra.size());
    texture->getBytes(bgra.data(), w * 4, MTLRegionMake2D(0, 0, w, h), 0);
    for (uint64_t y = 0; y < h; ++y)
        for (uint64_t x = 0; x < w; ++x)
        {
            const uint8_t* from = &bgra[size_t(((h - 1 - y) * w + x) * 4)];
            uint8_t* to = &rgba[size_t((y * w + x) * 4)];
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = from[3];
        }
    return rgba;
}

// The frame's image at a size, bottom row first, upright.
std::vector<uint8_t> Upright(int width, int height)
{
    std::vector<uint8_t> out(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const bool top = y >= height / 2, left = x < width / 2;
            const uint8_t* c = top ? (left ? kTopLeft : kTopRight) : (left ? kBottomLeft : kBottomRight);
            std::copy(c, c + 4, out.begin() + (ptrdiff_t(y) * width + x) * 4);
        }
    return out;
}

class BlitToSystemMTL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Saved = GetIPhoneScreenState();
        // The shell's screen manager, which turns a resolution request into
        // the rendering size.
        if (dynamic_cast<ScreenManagerIPhone*>(GetScreenManagerPtr()) == nullptr)
        {
            m_OwnScreen = GetScreenManagerPtr() == nullptr;
            ReleaseScreenManager();
            InstallScreenManagerIPhone();
            InitializeScreenManager();
        }
        GetIPhoneScreenState() = IPhoneScreenState();
        SetScreenSurfaceSize(kScreenWidth, kScreenHeight, 3);
        ASSERT_EQ(SelectMetalForTests(), apiMetal);

        // The main display's surface over its layer, and the Metal device
        // over the shell.
        m_Surface.device = MTLMake<MTLDevice>("Tevlo Metal Stand-in");
        m_Surface.commandQueue = m_Surface.device->newCommandQueue();
        m_Surface.layer = &m_Layer;
        m_Surface.api = apiMetal;
        m_Surface.screenshotEnabled = 1;
        m_Surface.screenWidth = kScreenWidth;
        m_Surface.screenHeight = kScreenHeight;
        m_Layer.setDrawableSize(kScreenWidth, kScreenHeight);
        gFrameCounter.store(0);
        InitRenderingMTL();
        Recreate();
        InstallMetalShellSurface(&m_Surface);
        m_Device = CreateGfxDeviceMetal();
        ASSERT_NE(m_Device, nullptr);
        SetGfxDevice(m_Device);
        g_Surface = &m_Surface;
        SetRenderDelegate(&m_Recorder);

        // The built-in copy shader the blit draws with, its texture stages
        // read by the shader system as the player's graphics start-up has
        // them.
        InstallShaderAssetSeams();
        m_Data.SetUp("blit-to-system-metal", 0);
        DataFolderBuilder builder;
        AddBuiltinShaderData(builder);
        ASSERT_TRUE(builder.WriteFolder(m_Data.folder + "/Library"));
        GetBuiltinResourceManager().InitializeResources();

        // The frame's image, bottom row first as textures hold it, sampled
        // by nearest texel.
        g_Image = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        g_Image->Reset();
        ASSERT_TRUE(g_Image->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, 0));
        uint8_t* texels = g_Image->GetRawImageData();
        for (const auto& [at, c] : {std::pair<int, const uint8_t*>(0, kBottomLeft), {1, kBottomRight}, {2, kTopLeft}, {3, kTopRight}})
            std::copy(c, c + 4, texels + 4 * at);
        g_Image->GetSettingsNoApply().m_FilterMode = kTexFilterNearest;
        g_Image->GetSettingsNoApply().m_WrapMode = kTexWrapClamp;
        g_Image->UpdateImageData();

        ResetPlayerLoopState();
        GetPlayerLoopSteps().renderCameras = &RenderImage;
    }
    void TearDown() override
    {
        GetPlayerLoopSteps().renderCameras = nullptr;
        RenderTexture::SetActive(nullptr);
        g_Drawable.reset();
        g_Image = nullptr;
        m_Data.DestroyNewObjects({Material::kClassID, 0});
        GetBuiltinResourceManager() = BuiltinResourceManager();
        m_Data.TearDown();
        SetRenderDelegate(nullptr);
        // The main device goes with it.
        SetGfxDevice(nullptr);
        m_Device = nullptr;
        DestroySurfaceMTL(&m_Surface);
        InstallMetalShellSurface(nullptr);
        g_Surface = nullptr;
        GetMetalContext().device.reset();
        GetMetalContext().commandQueue.reset();
        GetMetalContext().completedFrame.store(0);
        GetMetalContext().currentFrame = 0;
        gSupportsMSAA.store(false);
        gGraphicsCaps = GraphicsCaps();
        ResetRenderingAPISelection();
        SetRenderingAPIBackends(DefaultRenderingAPIBackends());
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->RequestResolution(0, 0, 1, -1);
        if (m_OwnScreen)
            ReleaseScreenManager();
        GetIPhoneScreenState() = m_Saved;
    }
    // The view's recreation: the requested rendering size (the screen's
    // when none is asked for), then the engine's pair as the back buffer.
    void Recreate()
    {
        unsigned width = 0, height = 0;
        TevloGetRenderingSize(width, height);
        RenderingSurfaceParams params;
        const bool requested = GetIPhoneScreenState().requestedWidth > 0;
        params.renderWidth = requested ? int32_t(width) : -1;
        params.renderHeight = requested ? int32_t(height) : -1;
        RecreateSurfaceMTL(&m_Surface, params);
        TevloSetMainBackBuffer(m_Surface.tevloColorBuffer, m_Surface.tevloDepthBuffer);
    }
    // One frame in the shell's order.
    void RunFrame()
    {
        PrepareFrameRenderingMTL(&m_Surface);
        ASSERT_TRUE(PlayerLoop(false, true, nullptr));
        EndFrameRenderingMTL(&m_Surface);
        ASSERT_TRUE(TeardownFrameRenderingMTL());
        m_Surface.device->completeCommittedBuffers();
    }
    size_t Count(MTLCommandKind kind) const
    {
        size_t n = 0;
        for (const MTLCommand& c : m_Surface.device->commandLog())
            n += c.kind == kind ? 1 : 0;
        return n;
    }

    IPhoneScreenState m_Saved;
    bool m_OwnScreen = false;
    CAMetalLayer m_Layer;
    TevloDisplaySurfaceMTL m_Surface;
    GfxDeviceMetal* m_Device = nullptr;
    ResolvedRecorder m_Recorder;
    PixelTestData m_Data;
};

TEST_F(BlitToSystemMTL, ALowerResolutionFrameIsBlittedScaledAndUprightOntoTheDrawable)
{
    LogCapture log;
    TevloRequestRenderingResolution(kRenderWidth, kRenderHeight);
    Recreate();
    ASSERT_TRUE(m_Surface.renderColorTexture);
    ASSERT_EQ(m_Surface.renderColorTexture->width(), uint64_t(kRenderWidth));
    RunFrame();
    RunFrame();

    ASSERT_EQ(g_FrameWidth, kRenderWidth) << "the engine renders at the requested size";
    ASSERT_TRUE(g_Drawable);
    EXPECT_EQ(Count(kMTLCmdPresentDrawable), 2u);

    // The frame in the target is the Metal way up (its first row the top),
    // and the drawable, whose first row is the top of the screen, shows it
    // at the screen's size the same way up.
    EXPECT_TRUE(PixelsMatchWithinTwo(ReadImage(m_Surface.renderColorTexture), Upright(kRenderWidth, kRenderHeight), kRenderWidth,
        kRenderHeight, PixelTestOutputFolder() + "/blit-to-system-metal-target"));
    std::vector<uint8_t> screen = ReadImage(g_Drawable);
    EXPECT_TRUE(PixelsMatchWithinTwo(screen, Upright(kScreenWidth, kScreenHeight), kScreenWidth, kScreenHeight,
        PixelTestOutputFolder() + "/blit-to-system-metal-screen"));
    // TEVLO_KEEP_TEST_IMAGES names a folder that keeps the screen's image.
    if (const char* keep = std::getenv("TEVLO_KEEP_TEST_IMAGES"))
        WriteImageToPNGFile(ImageRef(kScreenWidth, kScreenHeight, kScreenWidth * 4, kTexFormatRGBA32, screen.data()),
                            std::string(keep) + "/blit-to-system-metal-screen.png");

    // Each present blitted, ended the pass after it and left the window
    // rectangle as the frame had it.
    ASSERT_EQ(m_Recorder.seen.size(), 2u);
    for (const Resolved& r : m_Recorder.seen)
    {
        EXPECT_EQ(r.passState, kMetalPassEnded);
        EXPECT_EQ(r.window.width, kFrameWindow.width);
        EXPECT_EQ(r.window.height, kFrameWindow.height);
    }

    // The blit texture stood for the frame's target, at its size, sampled
    // upside down.
    auto* blit = dynamic_cast<LowerResBlitTexture*>(GetScreenManager().GetLowerResBlitTexture());
    ASSERT_NE(blit, nullptr);
    EXPECT_EQ(blit->GetDataWidth(), kRenderWidth);
    EXPECT_EQ(blit->GetDataHeight(), kRenderHeight);
    EXPECT_FLOAT_EQ(blit->GetTexelSizeX(), 1.0f / kRenderWidth);
    EXPECT_FLOAT_EQ(blit->GetTexelSizeY(), -1.0f / kRenderHeight);
    const auto entry = GetTextureIDMap().find(blit->GetTextureID());
    ASSERT_NE(entry, GetTextureIDMap().end());
    EXPECT_EQ(static_cast<MetalTextureRecord*>(entry->second)->texture, m_Surface.renderColorTexture);
    EXPECT_TRUE(m_Surface.device->validationErrors().empty()) << m_Surface.device->validationErrors().front();
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");

    // At the screen's own size the engine draws into the drawable and
    // nothing is blitted.
    TevloRequestRenderingResolution(0, 0);
    Recreate();
    EXPECT_FALSE(m_Surface.renderColorTexture);
    m_Surface.device->clearCommandLog();
    RunFrame();
    EXPECT_EQ(g_FrameWidth, kScreenWidth);
    // One pass, the frame's, into the drawable.
    EXPECT_EQ(Count(kMTLCmdBeginRenderPass), 1u);
    EXPECT_TRUE(PixelsMatchWithinTwo(ReadImage(g_Drawable), Upright(kScreenWidth, kScreenHeight), kScreenWidth, kScreenHeight,
        PixelTestOutputFolder() + "/blit-to-system-metal-own-size"));
    EXPECT_EQ(m_Recorder.seen.size(), 3u);
}
} // namespace BlitToSystemMetalPixels
