// Cameras given a render texture's buffers draw into it on the real ES 2.0
// and ES 3.0 devices (and through the threaded client), and a disconnected
// screen's surfaces send exactly the cameras drawing into them back to the
// back buffer, which they then draw on: both read back.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "Classes/DisplayManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/GLESTests/ScenePixelTestEngine.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESPixelTestSupport.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESTestDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Textures/GLESTests/PixelTestData.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"

// Named: the suites of this folder are built together.
namespace CameraTargetBuffersPixels
{
constexpr int kSize = 16;

struct Pixel
{
    UInt8 r, g, b, a;
    bool operator==(const Pixel&) const = default;
};
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kGreen{0, 255, 0, 255};
constexpr Pixel kMagenta{255, 0, 255, 255};

// kSize × kSize: `left` where x < kSize / 2, `right` elsewhere.
std::vector<Pixel> Halves(Pixel left, Pixel right)
{
    std::vector<Pixel> pixels(size_t(kSize * kSize));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            pixels[size_t(y * kSize + x)] = x < kSize / 2 ? left : right;
    return pixels;
}

class CameraTargetBuffers : public ::testing::TestWithParam<int>
{
protected:
    static void SetUpTestSuite() { EnsureScenePixelTestEngine(); }

    void SetUp() override
    {
#if defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "the software rasteriser's threads are not built for the race detector";
#endif
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        m_Scope = std::make_unique<GLESPixelDeviceScope>(GetParam(), kSize, false);
        ASSERT_NE(m_Scope->device, nullptr);
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
    }

    void TearDown() override
    {
        if (m_Scope == nullptr)
            return;
        RenderTexture::SetActive(nullptr);
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::FindObjectByInstanceID(*it))
                DestroyObjectChecked(object, true);
        m_Objects.clear();
        // Pooled textures (an image filter's) hold surfaces of this test's
        // device.
        if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
            pool->ReleaseAll();
        RenderTexture::ClearActiveRecord();
        m_Scope.reset();
    }

    Camera& Make(const char* name, float depth, const ColorRGBAf& background)
    {
        GameObject& go = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(go.GetInstanceID());
        go.QueryTransform()->SetPosition(Vector3f(0, 0, -10));
        std::string error;
        auto* camera = dynamic_cast<Camera*>(AddComponentFromName(go, "Camera", &error));
        EXPECT_NE(camera, nullptr) << error;
        camera->SetDepth(depth);
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(background);
        return *camera;
    }

    RenderTexture& MakeTexture()
    {
        auto* texture = static_cast<RenderTexture*>(Object::Produce(RenderTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
        m_Objects.push_back(texture->GetInstanceID());
        texture->Reset();
        texture->SetWidth(kSize);
        texture->SetHeight(kSize);
        return *texture;
    }

    // The player's render step, as the frame runs it.
    void RenderFrame()
    {
        PlayerLoopSteps& steps = GetPlayerLoopSteps();
        ASSERT_NE(steps.renderOffscreenCameras, nullptr);
        ASSERT_NE(steps.renderCameras, nullptr);
        m_Scope->device->BeginFrame();
        steps.renderOffscreenCameras();
        steps.renderCameras();
        m_Scope->device->EndFrame();
    }

    // Clears the texture (null: the screen) to `color`.
    void Fill(RenderTexture* texture, Pixel color)
    {
        RenderTexture::SetActive(texture);
        const float c[4] = {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f};
        m_Scope->device->Clear(kGfxClearAll, c, 1.0f, 0);
        RenderTexture::SetActive(nullptr);
    }

    // What the texture (null: the screen) holds, bottom row first.
    std::vector<Pixel> Read(RenderTexture* texture)
    {
        std::vector<Pixel> pixels(size_t(kSize * kSize));
        RenderTexture::SetActive(texture);
        EXPECT_TRUE(m_Scope->device->CaptureScreenshot(0, 0, kSize, kSize, &pixels[0].r));
        RenderTexture::SetActive(nullptr);
        return pixels;
    }

    // Equal within 2 per channel, or both images written beside the log.
    ::testing::AssertionResult Matches(const std::vector<Pixel>& actual, const std::vector<Pixel>& expected, const char* name)
    {
        const auto bytes = [](const std::vector<Pixel>& pixels) {
            return std::vector<uint8_t>(&pixels[0].r, &pixels[0].r + pixels.size() * sizeof(Pixel));
        };
        const std::string base = PixelTestOutputFolder() + "/target-buffers-" + name + "-ES" + std::to_string(GetParam()) +
                                 (IsGLESTestDeviceWrapped() ? "-threaded" : "");
        return PixelsMatchWithinTwo(bytes(actual), bytes(expected), kSize, base);
    }

    std::unique_ptr<GLESPixelDeviceScope> m_Scope;
    std::vector<int> m_Objects;
};

// A camera drawing the right half of its view into a render texture's
// buffers leaves the screen to the red screen camera; once the texture's
// surfaces are invalidated it draws that half on the screen and no longer
// touches the texture.
TEST_P(CameraTargetBuffers, ATexturesCameraDrawsIntoItThenOnTheScreenAfterTheInvalidation)
{
    RenderManager& manager = GetRenderManager();
    Make("screen", -1, ColorRGBAf(1, 0, 0, 1));
    Camera& camera = Make("into texture", 0, ColorRGBAf(0, 1, 0, 1));
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
    RenderTexture& texture = MakeTexture();
    camera.SetTargetBuffers(&texture);
    ASSERT_TRUE(texture.IsCreated());
    ASSERT_NE(texture.GetColorSurface(), nullptr);
    EXPECT_EQ(camera.GetTargetColorBuffer(0), texture.GetColorSurface());
    EXPECT_EQ(camera.GetTargetDepthBuffer(), texture.GetDepthSurface());
    EXPECT_EQ(manager.GetOffscreenCameras().size(), 1u);
    Fill(&texture, kMagenta);
    Fill(nullptr, kMagenta);

    RenderFrame();
    EXPECT_TRUE(Matches(Read(&texture), Halves(kMagenta, kGreen), "texture"));
    EXPECT_TRUE(Matches(Read(nullptr), Halves(kRed, kRed), "screen"));

    TevloInvalidateDisplaySurfaces(texture.GetColorSurface(), texture.GetDepthSurface());
    EXPECT_TRUE(camera.TargetBuffersAreBackBuffer());
    EXPECT_EQ(camera.GetTargetColorBuffer(0), m_Scope->device->GetBackBufferColorSurface());
    EXPECT_TRUE(manager.GetOffscreenCameras().empty());
    EXPECT_EQ(manager.GetOnscreenCameras().size(), 2u);
    Fill(&texture, kMagenta);

    RenderFrame();
    EXPECT_TRUE(Matches(Read(nullptr), Halves(kRed, kGreen), "screen-after"));
    EXPECT_TRUE(Matches(Read(&texture), Halves(kMagenta, kMagenta), "texture-after"));
}

// A display's own surfaces (made as another screen's are, smaller than the
// main screen and of no texture): the camera stays a screen camera, draws
// its right half at the surfaces' size, and draws on the main screen once
// the screen has gone.
TEST_P(CameraTargetBuffers, ADisplaysSurfacesAreDrawnAtTheirSizeThenTheScreenAfterTheInvalidation)
{
    constexpr int kWidth = 12, kHeight = 10;
    GfxDevice& device = *m_Scope->device;
    RenderSurfaceHandle color = device.CreateRenderColorSurface(device.CreateTextureID(), kWidth, kHeight, 1, 1, kTexDim2D, kRTFormatARGB32, 0);
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(0, kWidth, kHeight, 1, kTexDim2D, kRTDepth24Stencil, 0);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    auto readSurface = [&]() {
        std::vector<Pixel> pixels(size_t(kWidth * kHeight));
        RenderSurfaceHandle target = color;
        device.SetRenderTargets(1, &target, depth, 0, 0);
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kWidth, kHeight, &pixels[0].r));
        RenderTexture::SetActive(nullptr);
        return pixels;
    };
    Make("screen", -1, ColorRGBAf(1, 0, 0, 1));
    Camera& camera = Make("on the display", 0, ColorRGBAf(0, 1, 0, 1));
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
    camera.SetTargetBuffersImpl(1, &color, depth, nullptr);
    EXPECT_EQ(GetRenderManager().GetOnscreenCameras().size(), 2u);
    EXPECT_FLOAT_EQ(camera.GetAspect(), 0.6f);
    {
        RenderSurfaceHandle target = color;
        device.SetRenderTargets(1, &target, depth, 0, 0);
        device.SetViewport(0, 0, kWidth, kHeight);
        const float magenta[4] = {1, 0, 1, 1};
        device.Clear(kGfxClearAll, magenta, 1.0f, 0);
        RenderTexture::SetActive(nullptr);
    }
    Fill(nullptr, kMagenta);

    RenderFrame();
    const std::vector<Pixel> drawn = readSurface();
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            wrong += drawn[size_t(y * kWidth + x)] == (x < kWidth / 2 ? kMagenta : kGreen) ? 0 : 1;
    EXPECT_EQ(wrong, 0) << "the display's surface: magenta left of x = 6, green from there";
    EXPECT_TRUE(Matches(Read(nullptr), Halves(kRed, kRed), "display-screen"));

    TevloInvalidateDisplaySurfaces(color, depth);
    EXPECT_TRUE(camera.TargetBuffersAreBackBuffer());
    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depth);
    EXPECT_FLOAT_EQ(camera.GetAspect(), 0.5f) << "the right half of the main screen";
    RenderFrame();
    EXPECT_TRUE(Matches(Read(nullptr), Halves(kRed, kGreen), "display-screen-after"));
}

const char* const kInvertShader = R"shader(
Shader "Test/Target Buffers Invert" {
  Properties { _MainTex ("Texture", 2D) = "white" {} }
  SubShader {
    Pass {
      Cull Off ZTest Always ZWrite Off Blend Off Fog { Mode Off }
      SetTexture [_MainTex] { combine one - texture }
    }
  }
}
)shader";

Material* g_Invert = nullptr;
std::vector<bool> g_DestinationWasScreen;

// A script's OnRenderImage: the frame inverted into the destination it is
// given.
void InvertInto(Object*, Object* source, Object* destination)
{
    g_DestinationWasScreen.push_back(destination == nullptr);
    ImageFilters::Blit(dynamic_cast<Texture*>(source), dynamic_cast<RenderTexture*>(destination), g_Invert, -1, true);
}

// Colour only: the inverting pass writes the frame's alpha inverted too.
std::vector<Pixel> Opaque(std::vector<Pixel> pixels)
{
    for (Pixel& p : pixels)
        p.a = 255;
    return pixels;
}

// A camera with an image filter on a display's own surfaces (smaller than
// the main screen): the chain works at the surfaces' size and its last
// filter's destination is those surfaces, so the inverted frame fills them
// and the screen keeps the screen camera's red. Once the display has gone
// the same camera's filtered frame lands on the screen.
TEST_P(CameraTargetBuffers, ADisplaysSurfacesGetTheFilteredImage)
{
    constexpr int kWidth = 12, kHeight = 10;
    GfxDevice& device = *m_Scope->device;
    RenderSurfaceHandle color = device.CreateRenderColorSurface(device.CreateTextureID(), kWidth, kHeight, 1, 1, kTexDim2D, kRTFormatARGB32, 0);
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(0, kWidth, kHeight, 1, kTexDim2D, kRTDepth24Stencil, 0);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    auto* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
    m_Objects.push_back(shader->GetInstanceID());
    ASSERT_TRUE(shader->SetScriptText(kInvertShader));
    g_Invert = Material::CreateMaterial(shader, 0);
    ASSERT_NE(g_Invert, nullptr);
    m_Objects.push_back(g_Invert->GetInstanceID());
    g_DestinationWasScreen.clear();

    Make("screen", -1, ColorRGBAf(1, 0, 0, 1));
    Camera& camera = Make("filtered on the display", 0, ColorRGBAf(0, 0, 1, 1));
    camera.SetTargetBuffersImpl(1, &color, depth, nullptr);
    ImageFilterSurfaces own;
    int w = 0, h = 0;
    ASSERT_TRUE(camera.GetOwnTargetSurfaces(&own, &w, &h));
    EXPECT_EQ(own.colors[0], color);
    EXPECT_EQ(own.depth, depth);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    ImageFilters& filters = camera.GetRenderLoop().GetImageFilters();
    filters.AddImageFilter(ImageFilter{&camera, &InvertInto, false, false});
    {
        RenderSurfaceHandle target = color;
        device.SetRenderTargets(1, &target, depth, 0, 0);
        device.SetViewport(0, 0, kWidth, kHeight);
        const float magenta[4] = {1, 0, 1, 1};
        device.Clear(kGfxClearAll, magenta, 1.0f, 0);
        RenderTexture::SetActive(nullptr);
    }
    Fill(nullptr, kMagenta);

    RenderFrame();
    EXPECT_EQ(g_DestinationWasScreen, (std::vector<bool>{true})) << "the last filter is given the chain's screen";
    std::vector<Pixel> drawn(size_t(kWidth * kHeight));
    {
        RenderSurfaceHandle target = color;
        device.SetRenderTargets(1, &target, depth, 0, 0);
        EXPECT_TRUE(device.CaptureScreenshot(0, 0, kWidth, kHeight, &drawn[0].r));
        RenderTexture::SetActive(nullptr);
    }
    constexpr Pixel kYellow{255, 255, 0, 255};
    const auto bytes = [](const std::vector<Pixel>& pixels) { return std::vector<uint8_t>(&pixels[0].r, &pixels[0].r + pixels.size() * sizeof(Pixel)); };
    const std::string base = PixelTestOutputFolder() + "/target-buffers-filtered-display-ES" + std::to_string(GetParam()) +
                             (IsGLESTestDeviceWrapped() ? "-threaded" : "");
    EXPECT_TRUE(PixelsMatchWithinTwo(bytes(Opaque(drawn)), bytes(std::vector<Pixel>(drawn.size(), kYellow)), kWidth, kHeight, base))
        << "the display's surfaces hold the inverted blue";
    EXPECT_TRUE(Matches(Opaque(Read(nullptr)), Halves(kRed, kRed), "filtered-display-screen"));
    if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
    {
        EXPECT_EQ(pool->GetInUseCount(), 0u) << "the chain's textures went back to the pool";
    }

    TevloInvalidateDisplaySurfaces(color, depth);
    EXPECT_FALSE(camera.GetOwnTargetSurfaces(nullptr));
    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depth);
    RenderFrame();
    EXPECT_TRUE(Matches(Opaque(Read(nullptr)), Halves(kYellow, kYellow), "filtered-display-screen-after"));
    filters.RemoveImageFilter(ImageFilter{&camera, &InvertInto, false, false});
    g_Invert = nullptr;
}

// A texture released after it was given (its surfaces freed) is drawn into
// through the surfaces it gets again, never through the freed ones.
TEST_P(CameraTargetBuffers, AReleasedTextureIsDrawnThroughItsNewSurfaces)
{
    Camera& camera = Make("into texture", 0, ColorRGBAf(0, 1, 0, 1));
    RenderTexture& texture = MakeTexture();
    camera.SetTargetBuffers(&texture);
    texture.Release();
    // Another texture made in between may get the freed surfaces' places.
    RenderTexture& other = MakeTexture();
    ASSERT_TRUE(other.Create());
    Fill(&other, kMagenta);
    RenderFrame();
    ASSERT_TRUE(texture.IsCreated());
    EXPECT_EQ(camera.GetTargetColorBuffer(0), texture.GetColorSurface());
    EXPECT_TRUE(Matches(Read(&texture), Halves(kGreen, kGreen), "recreated"));
    EXPECT_TRUE(Matches(Read(&other), Halves(kMagenta, kMagenta), "other"));
}

// Which cameras an invalidation sends back: those with either surface among
// their buffers, any colour slot; cameras on other surfaces or the back
// buffer keep theirs, and null surfaces name no camera.
TEST_P(CameraTargetBuffers, TheInvalidationResetsExactlyTheCamerasOnTheSurfaces)
{
    RenderManager& manager = GetRenderManager();
    RenderSurfaceBase gone, goneDepth, other, otherDepth;
    for (RenderSurfaceBase* s : {&gone, &goneDepth, &other, &otherDepth})
        s->width = s->height = 8;
    goneDepth.colorSurface = otherDepth.colorSurface = false;
    RenderTexture& texture = MakeTexture();
    struct Case
    {
        const char* name;
        int count;
        RenderSurfaceHandle colors[2];
        RenderSurfaceHandle depth;
        bool withTexture;
        bool reset;
    };
    const Case cases[] = {
        {"both", 1, {&gone, nullptr}, &goneDepth, false, true},
        {"colour", 1, {&gone, nullptr}, &otherDepth, false, true},
        {"depth", 1, {&other, nullptr}, &goneDepth, false, true},
        {"second colour", 2, {&other, &gone}, &otherDepth, false, true},
        {"a texture's", 1, {&gone, nullptr}, &goneDepth, true, true},
        {"other", 1, {&other, nullptr}, &otherDepth, false, false},
        {"no depth", 1, {&other, nullptr}, nullptr, false, false},
    };
    std::vector<Camera*> cameras;
    for (const Case& c : cases)
    {
        Camera& camera = Make(c.name, 0, ColorRGBAf(0, 0, 0, 1));
        camera.SetTargetBuffersImpl(c.count, c.colors, c.depth, c.withTexture ? &texture : nullptr);
        cameras.push_back(&camera);
    }
    Camera& back = Make("back buffer", 0, ColorRGBAf(0, 0, 0, 1));
    EXPECT_EQ(manager.GetOffscreenCameras().size(), 1u);

    TevloInvalidateDisplaySurfaces(nullptr, nullptr);
    for (Camera* camera : cameras)
        EXPECT_FALSE(camera->TargetBuffersAreBackBuffer()) << camera->GetGameObject().GetName();

    TevloInvalidateDisplaySurfaces(&gone, &goneDepth);
    for (size_t i = 0; i < cameras.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        Camera& camera = *cameras[i];
        EXPECT_EQ(camera.TargetBuffersAreBackBuffer(), cases[i].reset);
        if (cases[i].reset)
        {
            EXPECT_EQ(camera.GetTargetColorBufferCount(), 1);
            EXPECT_EQ(camera.GetTargetColorBuffer(0), m_Scope->device->GetBackBufferColorSurface());
            EXPECT_EQ(camera.GetTargetColorBuffer(1), nullptr);
            EXPECT_EQ(camera.GetTargetDepthBuffer(), m_Scope->device->GetBackBufferDepthSurface());
            EXPECT_EQ(camera.GetTargetBuffersTexture(), nullptr);
        }
        else
            EXPECT_EQ(camera.GetTargetColorBuffer(0), cases[i].colors[0]);
    }
    EXPECT_TRUE(back.TargetBuffersAreBackBuffer());
    EXPECT_TRUE(manager.GetOffscreenCameras().empty()) << "the texture's camera is a screen camera again";
    // The cameras left on surfaces of their own must not draw through them.
    for (Camera* camera : cameras)
        camera->SetTargetBuffers(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Devices, CameraTargetBuffers, ::testing::Values(2, 3),
    [](const auto& info) { return "ES" + std::to_string(info.param) + "0"; });
} // namespace CameraTargetBuffersPixels
