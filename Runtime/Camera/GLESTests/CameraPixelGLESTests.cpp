// Cameras made as scripts make them (a game object with a transform and a
// camera component), rendered by the render manager on the real ES 2.0 and
// ES 3.0 devices, and read back: the background colour, a camera's
// viewport, and two cameras in depth order.
#include <gtest/gtest.h>
#include "Runtime/Camera/GLESTests/ScenePixelTestEngine.h"
#include "Runtime/Physics/PhysicsModule.h"
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESPixelTestSupport.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESTestDevice.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageEncodePNG.h"
#include "Runtime/Image/Tests/PNGTestDecode.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/ScreenShot.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Textures/TextureModule.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

namespace
{
constexpr int kSize = 32;

struct Pixel
{
    UInt8 r, g, b, a;
};

Pixel ToPixel(const ColorRGBAf& c)
{
    const auto q = [](float v) { return UInt8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return Pixel{q(c.r), q(c.g), q(c.b), q(c.a)};
}

class CameraPixels : public ::testing::TestWithParam<int>
{
protected:
    // The engine as the binary's other suites start it: a start that left
    // out the shader runtime's seams here left the later suites' texture
    // stages unable to sample.
    static void SetUpTestSuite() { EnsureScenePixelTestEngine(); }

    void SetUp() override
    {
        m_Scope = std::make_unique<GLESPixelDeviceScope>(GetParam(), kSize, false);
        ASSERT_NE(m_Scope->device, nullptr);
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
        // Whatever was on the screen before: a colour no camera clears to.
        GfxDevice& device = *m_Scope->device;
        device.BeginFrame();
        const float magenta[4] = {1, 0, 1, 1};
        device.Clear(kGfxClearAll, magenta, 1.0f, 0);
    }

    void TearDown() override
    {
        TearDownObjects();
        m_Scope.reset();
    }

    void TearDownObjects()
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::FindObjectByInstanceID(*it))
                DestroyObjectChecked(object, true);
        m_Objects.clear();
    }

    Camera& Make(const char* name, float depth)
    {
        GameObject& go = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(go.GetInstanceID());
        go.QueryTransform()->SetPosition(Vector3f(0, 0, -10));
        std::string error;
        auto* camera = dynamic_cast<Camera*>(AddComponentFromName(go, "Camera", &error));
        EXPECT_NE(camera, nullptr) << error;
        camera->SetDepth(depth);
        camera->SetClearFlags(Camera::kSolidColor);
        return *camera;
    }

    // The player's render step, as the frame runs it.
    void RenderFrame()
    {
        PlayerLoopSteps& steps = GetPlayerLoopSteps();
        ASSERT_NE(steps.renderCameras, nullptr);
        steps.renderOffscreenCameras();
        steps.renderCameras();
        m_Scope->device->EndFrame();
    }

    std::vector<Pixel> ReadScreen()
    {
        std::vector<Pixel> pixels(size_t(kSize * kSize));
        GLESTestDirectScope direct(*m_Scope->device);
        gGL.ReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(gGL.GetError(), GLenum(GL_NO_ERROR));
        return pixels;
    }

    // Equal within `tolerance`, or both images written beside the log.
    ::testing::AssertionResult Matches(const std::vector<Pixel>& actual, const std::vector<Pixel>& expected, const char* name,
                                       int tolerance = 2)
    {
        int worst = 0, wx = 0, wy = 0;
        for (int i = 0; i < kSize * kSize; ++i)
        {
            const UInt8* a = &actual[size_t(i)].r;
            const UInt8* e = &expected[size_t(i)].r;
            for (int c = 0; c < 4; ++c)
                if (std::abs(int(a[c]) - int(e[c])) > worst)
                    worst = std::abs(int(a[c]) - int(e[c])), wx = i % kSize, wy = i / kSize;
        }
        if (worst <= tolerance)
            return ::testing::AssertionSuccess();
        const std::string base = PixelTestOutputFolder() + "/camera-" + name + "-ES" + std::to_string(GetParam()) +
                                 (IsGLESTestDeviceWrapped() ? "-threaded" : "");
        WriteImageToPNGFile(ImageRef(kSize, kSize, kSize * 4, kTexFormatRGBA32, const_cast<Pixel*>(actual.data())), base + "-actual.png");
        WriteImageToPNGFile(ImageRef(kSize, kSize, kSize * 4, kTexFormatRGBA32, const_cast<Pixel*>(expected.data())),
                            base + "-expected.png");
        return ::testing::AssertionFailure() << "channel off by " << worst << " at (" << wx << ", " << wy << "); images in " << base
                                             << "-actual.png and -expected.png";
    }

    std::unique_ptr<GLESPixelDeviceScope> m_Scope;
    std::vector<int> m_Objects;
};

TEST_P(CameraPixels, TheBackgroundColourIsClearedExactly)
{
    Camera& camera = Make("Main Camera", 0);
    // The default background, alpha included.
    const Pixel expected = ToPixel(camera.GetBackgroundColor());
    EXPECT_EQ(expected.r, 49);
    EXPECT_EQ(expected.a, 5);
    RenderFrame();
    const std::vector<Pixel> pixels = ReadScreen();
    EXPECT_TRUE(Matches(pixels, std::vector<Pixel>(pixels.size(), expected), "background", 0));
}

TEST_P(CameraPixels, AViewportClearsOnlyItsPart)
{
    Camera& camera = Make("right", 0);
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
    camera.SetBackgroundColor(ColorRGBAf(0, 1, 0, 1));
    RenderFrame();
    std::vector<Pixel> expected(size_t(kSize * kSize));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            expected[size_t(y * kSize + x)] = x < kSize / 2 ? Pixel{255, 0, 255, 255} : Pixel{0, 255, 0, 255};
    EXPECT_TRUE(Matches(ReadScreen(), expected, "viewport"));
}

TEST_P(CameraPixels, TwoCamerasCompositeInDepthOrder)
{
    // Made in the opposite order: depth decides, not creation.
    Camera& top = Make("top", 0);
    top.SetNormalizedViewportRect(Rectf(0.25f, 0.25f, 0.5f, 0.5f));
    top.SetBackgroundColor(ColorRGBAf(1, 0, 0, 1));
    Camera& bottom = Make("bottom", -1);
    bottom.SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
    RenderFrame();
    std::vector<Pixel> expected(size_t(kSize * kSize));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const bool inner = x >= kSize / 4 && x < 3 * kSize / 4 && y >= kSize / 4 && y < 3 * kSize / 4;
            expected[size_t(y * kSize + x)] = inner ? Pixel{255, 0, 0, 255} : Pixel{0, 0, 255, 255};
        }
    EXPECT_TRUE(Matches(ReadScreen(), expected, "two-cameras"));
}

TEST_P(CameraPixels, ClearModesDepthOnlyAndNothingKeepTheColour)
{
    Camera& under = Make("under", -1);
    under.SetBackgroundColor(ColorRGBAf(0, 1, 1, 1));
    Camera& depthOnly = Make("depth only", 0);
    depthOnly.SetClearFlags(Camera::kDepthOnly);
    depthOnly.SetBackgroundColor(ColorRGBAf(1, 0, 0, 1));
    Camera& nothing = Make("nothing", 1);
    nothing.SetClearFlags(Camera::kDontClear);
    nothing.SetBackgroundColor(ColorRGBAf(1, 1, 0, 1));
    RenderFrame();
    const std::vector<Pixel> pixels = ReadScreen();
    EXPECT_TRUE(Matches(pixels, std::vector<Pixel>(pixels.size(), Pixel{0, 255, 255, 255}), "clear-modes"));
}

// The data builder's main camera, written into a scene file and read back
// through the persistent manager, clears the screen when its game object is
// activated: the default background, exactly.
TEST_P(CameraPixels, TheDataBuildersMainCameraClearsTheScreen)
{
    const std::string folder = PixelTestOutputFolder() + "/camera-data-" + std::to_string(::getpid()) + "-es" +
                               std::to_string(GetParam()) + (IsGLESTestDeviceWrapped() ? "-threaded" : "");
    DeleteFileOrDirectory(folder);
    ASSERT_TRUE(CreateDirectoryRecursive(folder));
    int32_t local = 0;
    {
        DataFolderBuilder builder;
        Camera* written = AddMainCamera(builder, "level0");
        ASSERT_NE(written, nullptr);
        std::string file;
        ASSERT_TRUE(builder.GetLocation(written->GetInstanceID(), file, local));
        ASSERT_TRUE(builder.WriteFolder(folder));
    }
    SetBaseDirectoryForRelativePaths(folder);
    PersistentManager* manager = CreatePersistentManager();
    Camera* camera = InstanceIDToObjectOfClass<Camera>(manager->GetInstanceIDFromPathAndFileID("level0", local));
    ASSERT_NE(camera, nullptr);
    GameObject& go = camera->GetGameObject();
    m_Objects.push_back(go.GetInstanceID());
    EXPECT_STREQ(go.GetName(), "Main Camera");
    // As a level load finishes: the scene's objects leave their file, and
    // the active hierarchy is awoken.
    for (int id : {go.GetInstanceID(), camera->GetInstanceID(), go.QueryTransform()->GetInstanceID()})
        manager->MakeObjectUnpersistent(id, 0);
    go.ActivateHierarchy(0);
    EXPECT_TRUE(camera->IsAddedToManager());
    EXPECT_EQ(camera->GetPosition(), Vector3f(0, 1, -10));
    RenderFrame();
    const std::vector<Pixel> pixels = ReadScreen();
    EXPECT_TRUE(Matches(pixels, std::vector<Pixel>(pixels.size(), Pixel{49, 77, 121, 5}), "main-camera", 0));
    TearDownObjects();
    DestroyPersistentManager();
    ResetBaseDirectoryForRelativePaths();
    DeleteFileOrDirectory(folder);
}

const char* const kTexturedShader = R"shader(
Shader "Test/Textured Quad" {
  Properties { _MainTex ("Base (RGB)", 2D) = "white" {} }
  SubShader {
    Pass {
      Cull Off ZTest Always ZWrite Off Blend Off
      SetTexture [_MainTex] { combine texture }
    }
  }
}
)shader";

// What the on-screen camera draws after its clear: the material over the
// whole of its viewport.
Material* g_QuadMaterial = nullptr;
void DrawMaterialQuad(Camera&)
{
    GfxDevice& device = GetGfxDevice();
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    device.SetViewMatrix(identity);
    device.SetProjectionMatrix(identity);
    device.SetWorldMatrix(identity);
    const ChannelBindings* channels = g_QuadMaterial->SetPass(0, 0);
    ASSERT_NE(channels, nullptr);
    DrawTexturedQuad(device, *channels);
}

// Two cameras draw into a render texture (the second only into its right
// half), before the screen camera whose material samples that texture: the
// off-screen cameras render first, and the screen shows their composite.
TEST_P(CameraPixels, ARenderTextureCamerasOutputIsSampledByAMaterial)
{
    Prismcode::InitPrismcode();
    InstallShaderAssetSeams();
    BuiltinTextures::Create();
    auto* target = static_cast<RenderTexture*>(Object::Produce(RenderTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
    m_Objects.push_back(target->GetInstanceID());
    target->Reset();
    target->SetWidth(kSize);
    target->SetHeight(kSize);
    target->SetFilterMode(kTexFilterNearest);
    auto* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
    m_Objects.push_back(shader->GetInstanceID());
    ASSERT_TRUE(shader->SetScriptText(kTexturedShader));
    auto* material = static_cast<Material*>(Object::Produce(Material::kClassID, 0, kMemShader, kCreateObjectDefault));
    m_Objects.push_back(material->GetInstanceID());
    material->Reset();
    material->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    material->SetShader(shader);
    material->SetTexture(FastPropertyName("_MainTex").index, target);

    // Made first and with the highest depth: still rendered after both
    // texture cameras.
    Camera& screen = Make("screen", 5);
    screen.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    Camera& left = Make("into texture", 0);
    left.SetTargetTexture(target);
    left.SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
    Camera& right = Make("into texture, right", 1);
    right.SetTargetTexture(target);
    right.SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
    right.SetBackgroundColor(ColorRGBAf(1, 1, 0, 1));
    EXPECT_EQ(GetRenderManager().GetOffscreenCameras().size(), 2u);
    EXPECT_EQ(left.GetCameraRect(true), Rectf(0, 0, kSize, kSize));

    g_QuadMaterial = material;
    SetCameraSceneDrawer([](Camera& camera, CullResults&) {
        if (!camera.HasTargetTexture())
            DrawMaterialQuad(camera);
    });
    RenderFrame();
    SetCameraSceneDrawer(nullptr);
    g_QuadMaterial = nullptr;
    std::vector<Pixel> expected(size_t(kSize * kSize));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            expected[size_t(y * kSize + x)] = x < kSize / 2 ? Pixel{0, 0, 255, 255} : Pixel{255, 255, 0, 255};
    EXPECT_TRUE(Matches(ReadScreen(), expected, "render-texture"));
    RenderTexture::SetActive(nullptr);
    TearDownObjects();
    RenderTexture::ClearActiveRecord();
    BuiltinTextures::Destroy();
}

// Copies the screen behind it and shows it with red and blue exchanged.
std::string GrabSwapShaderText()
{
    const std::string es2 = "!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\n"
                            "uniform mat4 glstate_matrix_mvp;\nvarying vec2 uv;\n"
                            "void main() { uv = _glesMultiTexCoord0.xy; gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                            "#ifdef FRAGMENT\nuniform sampler2D _GrabTexture;\nvarying vec2 uv;\n"
                            "void main() { gl_FragColor = texture2D(_GrabTexture, uv).bgra; }\n#endif\n";
    const std::string es3 = "!!GLES3#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nin vec4 _glesMultiTexCoord0;\n"
                            "uniform mat4 glstate_matrix_mvp;\nout vec2 uv;\n"
                            "void main() { uv = _glesMultiTexCoord0.xy; gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                            "#ifdef FRAGMENT\nuniform sampler2D _GrabTexture;\nin vec2 uv;\nout mediump vec4 _glesFragColor;\n"
                            "void main() { _glesFragColor = texture(_GrabTexture, uv).bgra; }\n#endif\n";
    return "Shader \"Test/Grab Swap\" {\n  SubShader {\n    GrabPass { }\n    Pass {\n"
           "      Cull Off ZTest Always ZWrite Off Blend Off\n      Program \"vp\" {\n"
           "SubProgram \"gles \" { \"" + es2 + "\" }\nSubProgram \"gles3 \" { \"" + es3 + "\" }\n      }\n    }\n  }\n}\n";
}

// Two cameras clear the screen red and its right half yellow; a third,
// clearing depth only, draws a grab-pass material over it: the grab copies
// the screen of the camera being rendered, so the picture comes back with red
// and blue exchanged, half blue and half cyan.
TEST_P(CameraPixels, AGrabPassCopiesWhatTheCameraBeingRenderedSees)
{
    Prismcode::InitPrismcode();
    InstallShaderAssetSeams();
    BuiltinTextures::Create();
    // The GLSL program factory, as the shell registers it before a device.
    RegisterGLESDeviceCreators();
    const bool ownPool = GetTempRenderTexturePool() == nullptr;
    if (ownPool)
        CreateTempRenderTexturePool();
    auto* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
    m_Objects.push_back(shader->GetInstanceID());
    ASSERT_TRUE(shader->SetScriptText(GrabSwapShaderText()));
    auto* material = static_cast<Material*>(Object::Produce(Material::kClassID, 0, kMemShader, kCreateObjectDefault));
    m_Objects.push_back(material->GetInstanceID());
    material->Reset();
    material->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    material->SetShader(shader);
    ASSERT_EQ(material->GetPassCount(), 2);

    Camera& background = Make("red", 0);
    background.SetBackgroundColor(ColorRGBAf(1, 0, 0, 1));
    Camera& right = Make("yellow, right half", 1);
    right.SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
    right.SetBackgroundColor(ColorRGBAf(1, 1, 0, 1));
    Camera& grabber = Make("grabber", 2);
    grabber.SetClearFlags(Camera::kDepthOnly);

    static Camera* s_Grabber = nullptr;
    static Material* s_Material = nullptr;
    static bool s_Drawn = false;
    s_Grabber = &grabber;
    s_Material = material;
    s_Drawn = false;
    SetCameraSceneDrawer([](Camera& camera, CullResults&) {
        if (&camera != s_Grabber)
            return;
        GfxDevice& device = GetGfxDevice();
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        device.SetViewMatrix(identity);
        device.SetProjectionMatrix(identity);
        device.SetWorldMatrix(identity);
        // The grab pass draws nothing itself.
        EXPECT_EQ(s_Material->SetPass(0, 0), nullptr);
        const ChannelBindings* channels = s_Material->SetPass(1, 0);
        ASSERT_NE(channels, nullptr);
        DrawTexturedQuad(device, *channels);
        s_Drawn = true;
    });
    RenderFrame();
    SetCameraSceneDrawer(nullptr);
    EXPECT_TRUE(s_Drawn);
    std::vector<Pixel> expected(size_t(kSize * kSize));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            expected[size_t(y * kSize + x)] = x < kSize / 2 ? Pixel{0, 0, 255, 255} : Pixel{0, 255, 255, 255};
    EXPECT_TRUE(Matches(ReadScreen(), expected, "grab-pass"));
    // The grab texture goes back to the pool once the camera is done.
    ASSERT_NE(GetTempRenderTexturePool(), nullptr);
    EXPECT_EQ(GetTempRenderTexturePool()->GetInUseCount(), 0u);
    TearDownObjects();
    // The pooled grab texture belongs to this test's device.
    GetTempRenderTexturePool()->ReleaseAll();
    if (ownPool)
        DestroyTempRenderTexturePool();
    RenderTexture::SetActive(nullptr);
    RenderTexture::ClearActiveRecord();
    BuiltinTextures::Destroy();
}

// A super-size 2 screenshot renders the frame through the cameras four times
// and interleaves the tiles: twice as wide and high, each pixel of the frame
// a 2 x 2 block.
TEST_P(CameraPixels, ASuperSizedScreenshotIsTheFrameScaledUp)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the software rasteriser's threads are not built for the race detector";
#endif
    Camera& under = Make("under", -1);
    under.SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
    Camera& corner = Make("corner", 0);
    corner.SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 0.25f));
    corner.SetBackgroundColor(ColorRGBAf(1, 0.5f, 0, 1));
    RenderFrame();
    const std::vector<Pixel> frame = ReadScreen();
    const std::string path = PixelTestOutputFolder() + "/camera-supersize-ES" + std::to_string(GetParam()) +
                             (IsGLESTestDeviceWrapped() ? "-threaded-" : "-") + std::to_string(::getpid()) + ".png";
    std::remove(path.c_str());
    m_Scope->device->BeginFrame();
    RequestScreenShot(path, 2);
    CaptureScreenShot();
    ScreenShot::WaitForWriterThread();
    m_Scope->device->EndFrame();
    const DecodedPNG png = DecodePNGFileForTest(path);
    ASSERT_EQ(png.width, 2 * kSize);
    ASSERT_EQ(png.height, 2 * kSize);
    int worst = 0;
    for (int row = 0; row < 2 * kSize; ++row)
        for (int x = 0; x < 2 * kSize; ++x)
        {
            // The file's rows run top down, the read-back's bottom up.
            const uint8_t* p = &png.rgba[size_t(row * 2 * kSize + x) * 4];
            const Pixel& e = frame[size_t((kSize - 1 - row / 2) * kSize + x / 2)];
            const uint8_t* ep = &e.r;
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(int(p[c]) - int(ep[c])));
        }
    EXPECT_LE(worst, 2) << path;
    // The cameras got their own projections back.
    EXPECT_EQ(corner.GetNormalizedViewportRect(), Rectf(0.5f, 0, 0.5f, 0.25f));
    std::remove(path.c_str());
}

namespace
{
// What each tile's GUI repaint saw: the two textures' biases and the
// anisotropic limits.
struct TileSeen
{
    float mipped, unmipped;
    int minAniso, maxAniso;
};
std::vector<TileSeen> g_TilesSeen;
int g_MippedID = 0, g_UnmippedID = 0;
void RecordTile()
{
    TileSeen seen{};
    seen.mipped = static_cast<Texture*>(Object::FindObjectByInstanceID(g_MippedID))->GetMipMapBias();
    seen.unmipped = static_cast<Texture*>(Object::FindObjectByInstanceID(g_UnmippedID))->GetMipMapBias();
    Texture::GetAnisoLimits(seen.minAniso, seen.maxAniso);
    g_TilesSeen.push_back(seen);
}
} // namespace

// Inside every tile of a super-size 2 capture a texture with mip maps
// samples two levels sharper (bias lowered by 1 + log2 2), one without
// keeps its bias, filtering runs at 16/16, and the GUI is repainted; all
// of it is as before once the capture is done.
TEST_P(CameraPixels, SuperSizedTilesSharpenMippedTexturesAndRepaintTheGUI)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the software rasteriser's threads are not built for the race detector";
#endif
    Make("only", 0).SetBackgroundColor(ColorRGBAf(0, 1, 0, 1));
    auto* mipped = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    auto* unmipped = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Objects.push_back(mipped->GetInstanceID());
    m_Objects.push_back(unmipped->GetInstanceID());
    ASSERT_TRUE(mipped->InitTexture(8, 8, kTexFormatRGBA32, Texture2D::kMipmapMask));
    ASSERT_TRUE(unmipped->InitTexture(8, 8, kTexFormatRGBA32, 0));
    ASSERT_TRUE(mipped->HasMipMap());
    ASSERT_FALSE(unmipped->HasMipMap());
    mipped->SetMipMapBias(0.25f);
    unmipped->SetMipMapBias(0.25f);
    g_MippedID = mipped->GetInstanceID();
    g_UnmippedID = unmipped->GetInstanceID();
    int minAniso = 0, maxAniso = 0;
    Texture::SetAnisoLimits(2, 8);
    g_TilesSeen.clear();
    PlayerLoopSteps& steps = GetPlayerLoopSteps();
    void (*previousRepaint)() = steps.repaintGUI;
    steps.repaintGUI = &RecordTile;
    const std::string path = PixelTestOutputFolder() + "/camera-supersize-bias-ES" + std::to_string(GetParam()) +
                             (IsGLESTestDeviceWrapped() ? "-threaded-" : "-") + std::to_string(::getpid()) + ".png";
    m_Scope->device->BeginFrame();
    RequestScreenShot(path, 2);
    CaptureScreenShot();
    ScreenShot::WaitForWriterThread();
    m_Scope->device->EndFrame();
    steps.repaintGUI = previousRepaint;
    ASSERT_EQ(g_TilesSeen.size(), 4u);
    for (const TileSeen& seen : g_TilesSeen)
    {
        EXPECT_FLOAT_EQ(seen.mipped, 0.25f - 2.0f);
        EXPECT_FLOAT_EQ(seen.unmipped, 0.25f);
        EXPECT_EQ(seen.minAniso, 16);
        EXPECT_EQ(seen.maxAniso, 16);
    }
    EXPECT_FLOAT_EQ(mipped->GetMipMapBias(), 0.25f);
    EXPECT_FLOAT_EQ(unmipped->GetMipMapBias(), 0.25f);
    Texture::GetAnisoLimits(minAniso, maxAniso);
    EXPECT_EQ(minAniso, 2);
    EXPECT_EQ(maxAniso, 8);
    Texture::SetAnisoLimits(1, 16);
    const DecodedPNG png = DecodePNGFileForTest(path);
    EXPECT_EQ(png.width, 2 * kSize);
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Devices, CameraPixels, ::testing::Values(2, 3), [](const auto& info) { return "ES" + std::to_string(info.param) + "0"; });
}
