// A main display rendering below the screen's size reaches the screen
// through the present path's blit on the ES 2.0 and ES 3.0 devices, directly
// and through the threaded client: the frame drawn into the small texture
// arrives scaled on the screen's back buffer, quadrant by quadrant.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>
#include "Classes/DisplayManager.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Classes/TevloEntryPoints.h"
#include "Classes/Tests/ScreenDeviceForTests.h"
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/Camera/GLESTests/ScenePixelTestEngine.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Textures/GLESTests/PixelTestData.h"
#include "Runtime/Textures/LowerResBlitTexture.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/ShaderDataBuilder.h"

namespace BlitToSystemPixels
{
constexpr int kScreenWidth = 128, kScreenHeight = 96;
constexpr int kRenderWidth = 64, kRenderHeight = 48;

struct Quadrant
{
    int x, y; // 0 or 1: left/right, bottom/top
    float color[4];
};
// Bottom left red, bottom right green, top left blue, top right white.
const Quadrant kQuadrants[] = {
    {0, 0, {1, 0, 0, 1}}, {1, 0, {0, 1, 0, 1}}, {0, 1, {0, 0, 1, 1}}, {1, 1, {1, 1, 1, 1}}};

// The window rectangle each frame's cameras leave behind.
const Rectf kFrameWindow(0, 0, float(kRenderWidth), float(kRenderHeight));

int g_FrameWidth = 0;
void RenderQuadrants()
{
    GfxDevice& device = GetGfxDevice();
    const RenderSurfaceBase* color = device.GetBackBufferColorSurface();
    g_FrameWidth = color->width;
    const int w = color->width, h = color->height;
    device.SetViewport(0, 0, w, h);
    for (const Quadrant& q : kQuadrants)
    {
        device.SetScissorRect(q.x * w / 2, q.y * h / 2, w / 2, h / 2);
        device.Clear(kGfxClearColor, q.color, 1.0f, 0);
    }
    device.DisableScissor();
    GetRenderManager().SetWindowRect(kFrameWindow);
}

// What the present's blit step did, seen on the main thread.
struct BlitSeen
{
    bool reached = false;
    Rectf windowBefore, windowAfter;
};
std::vector<BlitSeen> g_Blits;
void RecordBlit(GfxDevice& device)
{
    BlitSeen seen;
    seen.windowBefore = GetRenderManager().GetWindowRect();
    seen.reached = PreparePresentGLES(device);
    seen.windowAfter = GetRenderManager().GetWindowRect();
    g_Blits.push_back(seen);
}

// The screen surface after each present, read where the device draws.
std::vector<std::vector<uint8_t>> g_Screens;
void ReadScreen(GfxDevice&)
{
    const GLESDisplaySurface* screen = GetGLESMainScreenSurface();
    if (screen == nullptr || screen->GetWidth() != kScreenWidth || screen->GetHeight() != kScreenHeight)
        return;
    std::vector<uint8_t> pixels(size_t(kScreenWidth) * kScreenHeight * 4);
    GLint bound = 0;
    gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    gGL.BindFramebuffer(GL_FRAMEBUFFER, screen->GetFramebuffer());
    gGL.ReadPixels(0, 0, kScreenWidth, kScreenHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gGL.BindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    g_Screens.push_back(std::move(pixels));
}

// The quadrants at the screen's size; the two pixels either side of a
// seam, which linear filtering blends, are taken from `actual`.
std::vector<uint8_t> ExpectedScreen(const std::vector<uint8_t>& actual)
{
    std::vector<uint8_t> expected(actual.size());
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
        {
            const size_t i = size_t(y * kScreenWidth + x) * 4;
            const bool seam = std::abs(2 * x + 1 - kScreenWidth) <= 4 || std::abs(2 * y + 1 - kScreenHeight) <= 4;
            const Quadrant& q = kQuadrants[(y >= kScreenHeight / 2 ? 2 : 0) + (x >= kScreenWidth / 2 ? 1 : 0)];
            for (int c = 0; c < 4; ++c)
                expected[i + size_t(c)] = seam ? actual[i + size_t(c)] : uint8_t(q.color[c] * 255.0f);
        }
    return expected;
}

struct BlitParam
{
    int version;
    bool threaded;
};

class BlitToSystemGLES : public ::testing::TestWithParam<BlitParam>
{
protected:
    static void SetUpTestSuite() { EnsureScenePixelTestEngine(); }

    void SetUp() override
    {
#if defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "the software rasteriser's threads are not built for the race detector";
#endif
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        m_Saved = GetIPhoneScreenState();
        // The shell's screen manager, which turns a resolution request into
        // the rendering size; the engine started with the base one.
        if (dynamic_cast<ScreenManagerIPhone*>(GetScreenManagerPtr()) == nullptr)
        {
            ReleaseScreenManager();
            InstallScreenManagerIPhone();
            InitializeScreenManager();
        }
        GetIPhoneScreenState() = IPhoneScreenState();
        GfxDevice* device = StartScreenDeviceForTests(GetParam().version, GetParam().threaded, kScreenWidth, kScreenHeight);
        ASSERT_NE(device, nullptr);
        // The built-in copy shader the blit draws with.
        m_Data.SetUp(ImageBase(), GetParam().version);
        DataFolderBuilder builder;
        AddBuiltinShaderData(builder);
        ASSERT_TRUE(builder.WriteFolder(m_Data.folder + "/Library"));
        GetBuiltinResourceManager().InitializeResources();
        g_Blits.clear();
        g_Screens.clear();
        ResetPlayerLoopState();
        GetPlayerLoopSteps().renderCameras = &RenderQuadrants;
        SetGfxBeforePresentHook(&RecordBlit);
        SetGfxPresentHook(&ReadScreen);
    }
    void TearDown() override
    {
        SetGfxBeforePresentHook(nullptr);
        SetGfxPresentHook(nullptr);
        GetPlayerLoopSteps().renderCameras = nullptr;
        RenderTexture::SetActive(nullptr);
        m_Data.DestroyNewObjects({Material::kClassID, 0});
        GetBuiltinResourceManager() = BuiltinResourceManager();
        m_Data.TearDown();
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
        ResetMainDisplaySurfaceRecord();
        SetGLESMainContext(nullptr);
        gGraphicsCaps = GraphicsCaps();
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->RequestResolution(0, 0, 1, -1);
        GetIPhoneScreenState() = m_Saved;
    }
    static void RunFrame()
    {
        StartFrameRenderingGLES();
        ASSERT_TRUE(PlayerLoop(false, true, nullptr));
        GetGfxDevice().FinishRendering();
    }
    std::string ImageBase() const
    {
        return std::string("blit-to-system-es") + std::to_string(GetParam().version) + (GetParam().threaded ? "-threaded" : "");
    }
    IPhoneScreenState m_Saved;
    PixelTestData m_Data;
};

TEST_P(BlitToSystemGLES, ALowerResolutionFrameIsBlittedScaledOntoTheScreen)
{
    TevloRequestRenderingResolution(kRenderWidth, kRenderHeight);
    RunFrame();
    RunFrame();
    ASSERT_EQ(g_FrameWidth, kRenderWidth) << "the engine renders at the requested size";

    // Each present reached the blit, which left the window rectangle as the
    // frame had it.
    ASSERT_EQ(g_Blits.size(), 2u);
    for (const BlitSeen& seen : g_Blits)
    {
        EXPECT_TRUE(seen.reached);
        EXPECT_EQ(seen.windowAfter.width, seen.windowBefore.width);
        EXPECT_EQ(seen.windowAfter.height, seen.windowBefore.height);
    }
    EXPECT_EQ(g_Blits[1].windowBefore.width, float(kRenderWidth));

    ASSERT_EQ(g_Screens.size(), 2u);
    EXPECT_TRUE(PixelsMatchWithinTwo(g_Screens[1], ExpectedScreen(g_Screens[1]), kScreenWidth, kScreenHeight, ImageBase()));
    // TEVLO_KEEP_TEST_IMAGES names a folder that keeps the screen's image.
    if (const char* keep = std::getenv("TEVLO_KEEP_TEST_IMAGES"))
        WriteImageToPNGFile(ImageRef(kScreenWidth, kScreenHeight, kScreenWidth * 4, kTexFormatRGBA32, g_Screens[1].data()),
                            std::string(keep) + "/" + ImageBase() + "-screen.png");

    // The blit texture stood for the frame at its size.
    auto* blit = dynamic_cast<LowerResBlitTexture*>(GetScreenManager().GetLowerResBlitTexture());
    ASSERT_NE(blit, nullptr);
    EXPECT_EQ(blit->GetDataWidth(), kRenderWidth);
    EXPECT_EQ(blit->GetDataHeight(), kRenderHeight);
    EXPECT_FLOAT_EQ(blit->GetTexelSizeX(), 1.0f / kRenderWidth);
    EXPECT_FLOAT_EQ(blit->GetTexelSizeY(), 1.0f / kRenderHeight);

    // At the screen's own size there is nothing to blit.
    TevloRequestRenderingResolution(0, 0);
    RunFrame();
    ASSERT_EQ(g_Blits.size(), 3u);
    EXPECT_FALSE(g_Blits[2].reached);
    EXPECT_EQ(g_FrameWidth, kScreenWidth);
}

INSTANTIATE_TEST_SUITE_P(GLES, BlitToSystemGLES,
    ::testing::Values(BlitParam{3, false}, BlitParam{2, false}, BlitParam{3, true}, BlitParam{2, true}),
    [](const ::testing::TestParamInfo<BlitParam>& info) {
        return std::string("ES") + std::to_string(info.param.version) + (info.param.threaded ? "Threaded" : "");
    });
} // namespace BlitToSystemPixels
