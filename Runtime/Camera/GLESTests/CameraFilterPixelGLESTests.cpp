// Cameras written by the data builder, loaded back and drawn by the player's
// camera step on the real ES 2.0 and ES 3.0 devices (and through the
// threaded client): an HDR camera's image filters, filters drawing against
// the camera's depth, the camera clip planes and reflection frame that
// shaders read, and the shadow maps' memory budget.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/ForwardRenderLoop.h"
#include "Runtime/Camera/GLESTests/ScenePixelTestEngine.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ShadowMaps.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESPixelTestSupport.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESTestDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageEncodePNG.h"
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/MeshDataBuilder.h"
#include "Tools/TestMain/LogCapture.h"

// Named, not anonymous: the suites of this folder build as one unit.
namespace camerafiltertest
{
constexpr int kSize = 64;
constexpr const char* kScene = "level0";

// A pass of GLSL for both devices: `vertexExtra` runs after the position,
// with `wpos` (world position) and `uv` at hand; the fragment colour is
// `color`.
std::string GlslShader(const std::string& name, const std::string& properties, const std::string& state, const std::string& uniforms,
                       const std::string& color)
{
    auto program = [&](bool es3) {
        const std::string in = es3 ? "in" : "attribute", varyingOut = es3 ? "out" : "varying", varyingIn = es3 ? "in" : "varying";
        std::string text = es3 ? "!!GLES3#version 300 es\n" : "!!GLES\n";
        text += "#ifdef VERTEX\n" + in + " vec4 _glesVertex;\n" + in +
                " vec4 _glesMultiTexCoord0;\n"
                "uniform highp mat4 glstate_matrix_mvp;\n"
                "uniform highp mat4 _Object2World;\n" +
                varyingOut + " highp vec3 wpos;\n" + varyingOut +
                " highp vec2 uv;\n"
                "void main() { uv = _glesMultiTexCoord0.xy; wpos = (_Object2World * _glesVertex).xyz; gl_Position = glstate_matrix_mvp * "
                "_glesVertex; }\n"
                "#endif\n"
                "#ifdef FRAGMENT\n" +
                uniforms + varyingIn + " highp vec3 wpos;\n" + varyingIn + " highp vec2 uv;\n";
        if (es3)
            text += "out mediump vec4 _glesFragColor;\n#define texture2D texture\nvoid main() { _glesFragColor = " + color + "; }\n";
        else
            text += "void main() { gl_FragColor = " + color + "; }\n";
        return text + "#endif\n";
    };
    return "Shader \"" + name + "\" {\n  Properties {\n" + properties + "  }\n  SubShader {\n    Pass {\n      " + state +
           "\n      Program \"vp\" {\nSubProgram \"gles \" { \"" + program(false) + "\" }\nSubProgram \"gles3 \" { \"" + program(true) +
           "\" }\n      }\n    }\n  }\n}\n";
}

// A quad of `shader` at distance `z` in front of the camera, the whole
// view wide or its left half.
struct SceneQuad
{
    const char* name;
    std::string shader;
    float z;
    bool leftHalf = false;
    float y = 0.0f;
};

class CameraFilterPixels : public ::testing::TestWithParam<int>
{
protected:
    static void SetUpTestSuite() { EnsureScenePixelTestEngine(); }

    void SetUp() override
    {
        m_Scope = std::make_unique<GLESPixelDeviceScope>(GetParam(), kSize, true);
        ASSERT_NE(m_Scope->device, nullptr);
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
        InstallForwardRenderLoop();
        BuiltinTextures::Create();
        m_Folder = PixelTestOutputFolder() + "/camera-filter-" + std::to_string(::getpid()) + "-es" + std::to_string(GetParam()) +
                   (IsGLESTestDeviceWrapped() ? "-threaded" : "");
        DeleteFileOrDirectory(m_Folder);
        ASSERT_TRUE(CreateDirectoryRecursive(m_Folder));
        SetBaseDirectoryForRelativePaths(m_Folder);
        m_Manager = CreatePersistentManager();
    }

    void TearDown() override
    {
        for (auto it = m_Loaded.rbegin(); it != m_Loaded.rend(); ++it)
            if (auto* go = dynamic_cast<GameObject*>(Object::FindObjectByInstanceID(*it)))
                DestroyObjectChecked(go, true);
        for (int id : m_Assets)
            if (Object* o = Object::FindObjectByInstanceID(id))
                Object::DestroyImmediate(o);
        Renderer::UpdateAllQueuedRenderers();
        if (m_Manager != nullptr)
            DestroyPersistentManager();
        ResetBaseDirectoryForRelativePaths();
        DeleteFileOrDirectory(m_Folder);
        BuiltinTextures::Destroy();
        GetManagerTable().SetManager(kRenderSettingsSlot, nullptr);
        if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
            pool->ReleaseAll();
        m_Scope.reset();
    }

    // A camera at `cameraPosition` looking along +z over black (HDR when
    // asked) and the quads, written, loaded back and woken as a level load
    // does.
    void BuildAndLoad(const std::vector<SceneQuad>& quads, bool hdr, const Vector3f& cameraPosition = Vector3f(0, 0, 0))
    {
        std::vector<int32_t> locals;
        {
            DataFolderBuilder builder;
            Camera* camera = AddMainCamera(builder, kScene);
            ASSERT_NE(camera, nullptr);
            camera->GetGameObject().QueryTransform()->SetLocalPosition(cameraPosition);
            camera->SetClearFlags(Camera::kSolidColor);
            camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
            camera->SetRenderingPath(1);
            camera->SetHDR(hdr);
            Mesh* quad = AddGridMesh(builder, kScene, "Quad", 1, 1, false);
            ASSERT_NE(quad, nullptr);
            for (const SceneQuad& q : quads)
            {
                Shader* shader = builder.Create<Shader>(kScene);
                ASSERT_NE(shader, nullptr);
                ASSERT_TRUE(shader->SetScriptText(q.shader)) << q.shader;
                Material* material = AddFlatColorMaterial(builder, kScene, *shader, q.name, ColorRGBAf(1, 1, 1, 1));
                ASSERT_NE(material, nullptr);
                const float side = 4.0f * std::fabs(q.z);
                MeshRenderer* renderer = AddMeshRendererObject(builder, kScene, q.name, *quad,
                                                               Vector3f(-side / 2, q.y - side / 2, q.z),
                                                               Vector3f(q.leftHalf ? side / 2 : side, side, 1), {material});
                ASSERT_NE(renderer, nullptr);
            }
            std::vector<int> ids;
            Object::FindAllDerivedObjectIDs(0, &ids, false);
            for (int id : ids)
            {
                std::string file;
                int32_t local = 0;
                if (builder.GetLocation(id, file, local) && file == kScene)
                    locals.push_back(local);
            }
            ASSERT_TRUE(builder.WriteFolder(m_Folder));
        }
        std::sort(locals.begin(), locals.end());
        std::vector<GameObject*> roots;
        for (int32_t local : locals)
        {
            Object* object = InstanceIDToObject(m_Manager->GetInstanceIDFromPathAndFileID(kScene, local));
            ASSERT_NE(object, nullptr) << local;
            if (auto* go = dynamic_cast<GameObject*>(object))
                roots.push_back(go);
            else if (dynamic_cast<Transform*>(object) == nullptr && dynamic_cast<Component*>(object) == nullptr)
                m_Assets.push_back(object->GetInstanceID());
        }
        for (int32_t local : locals)
            m_Manager->MakeObjectUnpersistent(m_Manager->GetInstanceIDFromPathAndFileID(kScene, local), 0);
        for (GameObject* go : roots)
        {
            m_Loaded.push_back(go->GetInstanceID());
            go->ActivateHierarchy(0);
        }
    }

    Camera& OnlyCamera()
    {
        const std::vector<Camera*> cameras = GetRenderManager().GetAllCameras();
        EXPECT_EQ(cameras.size(), 1u);
        return *cameras.at(0);
    }

    void RenderFrame()
    {
        PlayerLoopSteps& steps = GetPlayerLoopSteps();
        ASSERT_NE(steps.updateAllRenderers, nullptr);
        steps.updateAllRenderers();
        m_Scope->device->BeginFrame();
        steps.renderOffscreenCameras();
        steps.renderCameras();
        m_Scope->device->EndFrame();
    }

    std::vector<uint8_t> ReadScreen() { return ReadGLESTestScreen(*m_Scope->device, kSize); }

    // Every pixel within 2 per channel of `expected(x, y)`, skipping the
    // pixels `skip(x, y)` names (edges that may go either way); else both
    // images beside the log.
    template<class Expected, class Skip>
    ::testing::AssertionResult PixelsAre(const std::vector<uint8_t>& actual, Expected expected, Skip skip, const char* name)
    {
        std::vector<uint8_t> wanted(actual.size());
        int worst = 0, at = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                const size_t i = size_t((y * kSize + x) * 4);
                const std::array<int, 3> e = expected(x, y);
                for (size_t c = 0; c < 3; ++c)
                {
                    wanted[i + c] = skip(x, y) ? actual[i + c] : uint8_t(e[c]);
                    const int d = std::abs(int(actual[i + c]) - int(wanted[i + c]));
                    if (d > worst)
                        worst = d, at = int(i + c);
                }
                wanted[i + 3] = actual[i + 3];
            }
        const std::string base = PixelTestOutputFolder() + "/camera-filter-" + name + "-ES" + std::to_string(GetParam()) +
                                 (IsGLESTestDeviceWrapped() ? "-threaded" : "");
        if (worst <= 2)
            return ::testing::AssertionSuccess();
        WriteImageToPNGFile(ImageRef(kSize, kSize, kSize * 4, kTexFormatRGBA32, const_cast<uint8_t*>(actual.data())), base + "-actual.png");
        WriteImageToPNGFile(ImageRef(kSize, kSize, kSize * 4, kTexFormatRGBA32, wanted.data()), base + "-expected.png");
        return ::testing::AssertionFailure() << "channel off by " << worst << " (" << int(actual[size_t(at)]) << " for " << int(wanted[size_t(at)])
                                             << " at byte " << at << "); images in " << base << "-actual.png and -expected.png";
    }

    Material* MakeMaterial(const std::string& text)
    {
        auto* shader = dynamic_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_NE(shader, nullptr);
        if (shader == nullptr)
            return nullptr;
        m_Assets.push_back(shader->GetInstanceID());
        EXPECT_TRUE(shader->SetScriptText(text)) << text;
        EXPECT_TRUE(shader->IsSupported()) << text;
        Material* material = Material::CreateMaterial(shader, 0);
        if (material != nullptr)
            m_Assets.push_back(material->GetInstanceID());
        return material;
    }

    std::unique_ptr<GLESPixelDeviceScope> m_Scope;
    std::string m_Folder;
    PersistentManager* m_Manager = nullptr;
    std::vector<int> m_Loaded;
    std::vector<int> m_Assets;
};

using RGB = std::array<int, 3>;

const char* const kScaleProperties = "    _MainTex (\"Texture\", 2D) = \"white\" {}\n    _Scale (\"Scale\", Float) = 1\n";
const char* const kScaleUniforms = "uniform sampler2D _MainTex;\nuniform highp float _Scale;\n";
const char* const kFilterState = "Cull Off ZTest Always ZWrite Off Blend Off Fog { Mode Off }";

// What each filter of the HDR chain saw, and the material it scales with.
struct ChainStep
{
    Material* material = nullptr;
    int sourceFormat = -1;
    int destinationFormat = -1;
    bool destinationIsScreen = false;
    int calls = 0;
};
ChainStep g_Steps[3];

template<int N>
void ScaleFilter(Object*, Object* source, Object* destination)
{
    ChainStep& step = g_Steps[N];
    ++step.calls;
    auto* from = dynamic_cast<RenderTexture*>(source);
    auto* to = dynamic_cast<RenderTexture*>(destination);
    step.sourceFormat = from != nullptr ? from->GetColorFormat() : -1;
    step.destinationFormat = to != nullptr ? to->GetColorFormat() : -1;
    step.destinationIsScreen = to == nullptr;
    ImageFilters::Blit(from, to, step.material, -1, true);
}

// An HDR camera draws a colour of (4, 2, 0.5) into a half-float texture;
// the first filter halves it in HDR, the second (which transforms to LDR)
// halves it again into an LDR texture, the third copies it to the screen:
// (255, 128, 32) where the quad is. Without HDR buffers the colour is cut
// to (1, 1, 0.5) before the first filter and the screen gets (64, 64, 32).
TEST_P(CameraFilterPixels, AnHDRCamerasBrightPixelSurvivesItsFiltersToTheLDRStep)
{
    const std::string bright = GlslShader("Test/Bright", "", "Cull Off ZWrite On", "", "vec4(4.0, 2.0, 0.5, 1.0)");
    BuildAndLoad({{"Bright", bright, 5, true}}, true);
    Camera& camera = OnlyCamera();
    ASSERT_TRUE(camera.GetHDR());
    const bool deviceHDR = gGraphicsCaps.IsRenderTextureFormatSupported(m_Scope->device->GetDefaultHDRRenderTextureFormat());
    const std::string scale = GlslShader("Test/Scale", kScaleProperties, kFilterState, kScaleUniforms, "texture2D(_MainTex, uv) * _Scale");
    static const int32_t kScale = FastPropertyName("_Scale").index;
    const float factors[3] = {0.5f, 0.5f, 1.0f};
    for (int i = 0; i < 3; ++i)
    {
        g_Steps[i] = ChainStep();
        g_Steps[i].material = MakeMaterial(scale);
        ASSERT_NE(g_Steps[i].material, nullptr);
        g_Steps[i].material->SetFloat(kScale, factors[i]);
    }
    // Components 0, 1 and 2 of the camera's game object in turn: the same
    // component each time, so they run in the order added.
    ImageFilters& filters = camera.GetRenderLoop().GetImageFilters();
    const ImageFilter chain[3] = {{&camera, &ScaleFilter<0>, false, false}, {&camera, &ScaleFilter<1>, true, false}, {&camera, &ScaleFilter<2>, false, false}};
    for (const ImageFilter& f : chain)
        filters.AddImageFilter(f);
    RenderFrame();
    for (const ImageFilter& f : chain)
        filters.RemoveImageFilter(f);
    for (const ChainStep& step : g_Steps)
        EXPECT_EQ(step.calls, 1);
    const RGB quad = deviceHDR ? RGB{255, 128, 32} : RGB{64, 64, 32};
    EXPECT_TRUE(PixelsAre(ReadScreen(), [&](int x, int) { return x < kSize / 2 ? quad : RGB{0, 0, 0}; },
                          [](int x, int) { return std::abs(x - kSize / 2) <= 1; }, "hdr-chain"));
    if (deviceHDR)
    {
        EXPECT_TRUE(camera.IsUsingHDR());
        EXPECT_EQ(g_Steps[0].sourceFormat, m_Scope->device->GetDefaultHDRRenderTextureFormat());
        EXPECT_EQ(g_Steps[0].destinationFormat, m_Scope->device->GetDefaultHDRRenderTextureFormat());
        // The threaded client on ES 2.0 answers the bound target's format
        // as the default one (the real device answers the back buffer's),
        // so there the LDR step's texture takes the HDR format; the pixels
        // above are the same.
        if (!(IsGLESTestDeviceWrapped() && GetParam() == 2))
        {
            EXPECT_EQ(g_Steps[1].destinationFormat, kRTFormatCodeARGB32);
            EXPECT_EQ(g_Steps[2].sourceFormat, kRTFormatCodeARGB32);
        }
    }
    EXPECT_TRUE(g_Steps[2].destinationIsScreen);
    // Every texture of the chain went back to the pool.
    if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
    {
        EXPECT_EQ(pool->GetInUseCount(), 0u);
    }
}

// An HDR camera on the forward path with multisampling: the warning, and
// no HDR buffers; on a device without the HDR format, the other warning.
TEST_P(CameraFilterPixels, AnHDRCameraWithMultisamplingOnTheForwardPathWarns)
{
    QualitySettings* quality = GetQualitySettingsPtr();
    QualitySettings* own = nullptr;
    if (quality == nullptr)
    {
        own = dynamic_cast<QualitySettings*>(Object::Produce(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(own, nullptr);
        own->Reset();
        GetManagerTable().SetManager(kQualitySettingsSlot, own);
        quality = own;
    }
    ASSERT_FALSE(quality->GetLevels().empty());
    QualitySetting& level = quality->GetLevels().at(size_t(quality->GetCurrentIndex()));
    const QualitySetting saved = level;
    level.antiAliasing = 4;
    {
        LogCapture log;
        BuildAndLoad({}, true);
        EXPECT_TRUE(log.Contains("HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported."));
    }
    EXPECT_FALSE(OnlyCamera().CalculateUsingHDR());
    level.antiAliasing = 0;
    // A device without the HDR render-texture format: the second warning,
    // and no HDR buffers whatever the quality level.
    const bool halfSupported = gGraphicsCaps.renderTextureFormatSupported[kRTFormatARGBHalf];
    gGraphicsCaps.renderTextureFormatSupported[kRTFormatARGBHalf] = false;
    {
        LogCapture log;
        OnlyCamera().AwakeFromLoad(0);
        EXPECT_TRUE(log.Contains("HDR RenderTexture format is not supported on this platform. This camera will render without HDR buffers."));
        EXPECT_FALSE(log.Contains("MultisampleAntiAliasing"));
    }
    EXPECT_FALSE(OnlyCamera().VerifyHDRSupport());
    EXPECT_FALSE(OnlyCamera().CalculateUsingHDR());
    gGraphicsCaps.renderTextureFormatSupported[kRTFormatARGBHalf] = halfSupported;
    EXPECT_TRUE(OnlyCamera().CalculateUsingHDR());
    level = saved;
    if (own != nullptr)
    {
        GetManagerTable().SetManager(kQualitySettingsSlot, nullptr);
        Object::DestroyImmediate(own);
    }
}

int g_SRGBSource = -1, g_SRGBTarget = -1;
void RecordSRGB(Object*, Object* source, Object* destination)
{
    if (auto* from = dynamic_cast<RenderTexture*>(source))
        g_SRGBSource = from->GetSRGBReadWrite() ? 1 : 0;
    if (auto* to = dynamic_cast<RenderTexture*>(destination))
        g_SRGBTarget = to->GetSRGBReadWrite() ? 1 : 0;
}
void PassOn(Object*, Object* source, Object* destination)
{
    ImageFilters::BlitCopy(dynamic_cast<Texture*>(source), dynamic_cast<RenderTexture*>(destination));
}
int AnswerLinear() { return 1; }
int AnswerGamma() { return 0; }

// The filters' textures in linear colour space hold sRGB unless the image
// is HDR; in gamma space they are plain: the first texture and a working
// texture alike.
TEST_P(CameraFilterPixels, FilterTexturesAreSRGBInLinearSpaceUnlessHDR)
{
    BuildAndLoad({}, false);
    Camera& camera = OnlyCamera();
    struct Case
    {
        bool linear, hdr;
        int srgb;
    };
    ImageFilters& filters = camera.GetRenderLoop().GetImageFilters();
    const ImageFilter chain[2] = {{&camera, &RecordSRGB, false, false}, {&camera, &PassOn, false, false}};
    for (const ImageFilter& f : chain)
        filters.AddImageFilter(f);
    for (const Case c : {Case{false, false, 0}, Case{true, false, 1}, Case{true, true, 0}, Case{false, true, 0}})
    {
        SetActiveColorSpaceFunction(c.linear ? &AnswerLinear : &AnswerGamma);
        camera.SetHDR(c.hdr);
        g_SRGBSource = g_SRGBTarget = -1;
        RenderFrame();
        EXPECT_EQ(g_SRGBSource, c.srgb) << "linear " << c.linear << " hdr " << c.hdr;
        EXPECT_EQ(g_SRGBTarget, c.srgb) << "linear " << c.linear << " hdr " << c.hdr;
    }
    SetActiveColorSpaceFunction(nullptr);
    for (const ImageFilter& f : chain)
        filters.RemoveImageFilter(f);
}

Material* g_CopyMaterial = nullptr;
Material* g_BehindMaterial = nullptr;
Camera* g_FilterCamera = nullptr;

// Copies the image, then draws a green wall at distance 7 across the view
// with the camera's matrices, tested against the depth in the target.
int g_BehindCalls = 0;
void CopyThenDrawBehind(Object*, Object* source, Object* destination)
{
    ++g_BehindCalls;
    ImageFilters::Blit(dynamic_cast<Texture*>(source), dynamic_cast<RenderTexture*>(destination), g_CopyMaterial, -1, true);
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(g_FilterCamera->GetProjectionMatrix().GetPtr());
    device.SetViewMatrix(g_FilterCamera->GetWorldToCameraMatrix().GetPtr());
    device.SetWorldMatrix(Matrix4x4f::identity().GetPtr());
    if (g_BehindMaterial->SetPass(0) == nullptr)
        return;
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateVertex(-20, -20, 7);
    device.ImmediateVertex(-20, 20, 7);
    device.ImmediateVertex(20, 20, 7);
    device.ImmediateVertex(20, -20, 7);
    device.ImmediateEnd();
}

// A camera into a target texture with one filter: the filter's drawing
// into the target tests against the depth the camera drew (the red quad at
// distance 5 on the left hides the wall behind it), not the target's own.
TEST_P(CameraFilterPixels, AFiltersDrawingIntoTheTargetSharesTheCamerasDepth)
{
    const std::string red = GlslShader("Test/Red", "", "Cull Off ZWrite On ZTest LEqual", "", "vec4(1.0, 0.0, 0.0, 1.0)");
    BuildAndLoad({{"Red", red, 5, true}}, false);
    Camera& camera = OnlyCamera();
    g_FilterCamera = &camera;
    g_CopyMaterial = MakeMaterial(GlslShader("Test/Copy", kScaleProperties, kFilterState, kScaleUniforms, "texture2D(_MainTex, uv)"));
    g_BehindMaterial = MakeMaterial(GlslShader("Test/Behind", "", "Cull Off ZWrite Off ZTest LEqual", "", "vec4(0.0, 1.0, 0.0, 1.0)"));
    ASSERT_NE(g_CopyMaterial, nullptr);
    ASSERT_NE(g_BehindMaterial, nullptr);
    auto* target = dynamic_cast<RenderTexture*>(Object::Produce(RenderTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(target, nullptr);
    m_Assets.push_back(target->GetInstanceID());
    target->SetWidth(kSize);
    target->SetHeight(kSize);
    target->SetDepthFormat(2);
    ASSERT_TRUE(target->Create());
    // The target's own depth says "nearest" everywhere: a wall tested
    // against it would never show.
    RenderTexture::SetActive(target);
    const float black[4] = {0, 0, 0, 1};
    m_Scope->device->Clear(kGfxClearAll, black, 0.0f, 0);
    RenderTexture::SetActive(nullptr);
    camera.SetTargetTexture(target);
    ImageFilters& filters = camera.GetRenderLoop().GetImageFilters();
    const ImageFilter filter{&camera, &CopyThenDrawBehind, false, false};
    filters.AddImageFilter(filter);
    g_BehindCalls = 0;
    RenderFrame();
    filters.RemoveImageFilter(filter);
    EXPECT_EQ(g_BehindCalls, 1);
    camera.SetTargetTexture(nullptr);
    // The target's pixels, read from it bound.
    RenderTexture::SetActive(target);
    std::vector<uint8_t> pixels(size_t(kSize * kSize * 4));
    {
        GLESTestDirectScope direct(*m_Scope->device);
        gGL.ReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    RenderTexture::SetActive(nullptr);
    EXPECT_TRUE(PixelsAre(pixels, [](int x, int) { return x < kSize / 2 ? RGB{255, 0, 0} : RGB{0, 255, 0}; },
                          [](int x, int) { return std::abs(x - kSize / 2) <= 1; }, "shared-depth"));
}

// A texture uploaded padded into a power-of-two one (3 x 2 texels into
// 4 x 2 on a device without non-power-of-two textures): a blit of it shows
// the image across the whole screen, red, green and blue thirds, not the
// padding in a fourth quarter.
TEST_P(CameraFilterPixels, ABlitOfAPaddedTextureShowsOnlyTheImage)
{
    g_CopyMaterial = MakeMaterial(GlslShader("Test/Copy", kScaleProperties, kFilterState, kScaleUniforms, "texture2D(_MainTex, uv)"));
    ASSERT_NE(g_CopyMaterial, nullptr);
    const int savedNPOT = gGraphicsCaps.npotTextureSupport;
    gGraphicsCaps.npotTextureSupport = 0;
    auto* texture = dynamic_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(texture, nullptr);
    m_Assets.push_back(texture->GetInstanceID());
    ASSERT_TRUE(texture->InitTexture(3, 2, kTexFormatRGBA32, 0));
    texture->SetUsageMode(Texture::kUsageModePaddedOnly);
    texture->SetFilterMode(kTexFilterNearest);
    const ColorRGBAf r(1, 0, 0, 1), g(0, 1, 0, 1), b(0, 0, 1, 1);
    const ColorRGBAf texels[6] = {r, g, b, r, g, b};
    texture->SetPixels(0, 0, 3, 2, 6, texels, 0, 0);
    texture->Apply(false, false);
    EXPECT_EQ(texture->GetGLWidth(), 4);
    ClearForScreenQuad(*m_Scope->device);
    ImageFilters::Blit(texture, nullptr, g_CopyMaterial, -1, true);
    gGraphicsCaps.npotTextureSupport = savedNPOT;
    EXPECT_TRUE(PixelsAre(ReadScreen(), [](int x, int) { return x * 3 < kSize ? RGB{255, 0, 0} : x * 3 < 2 * kSize ? RGB{0, 255, 0} : RGB{0, 0, 255}; },
                          [](int x, int) { return std::abs(x * 3 - kSize) <= 3 || std::abs(x * 3 - 2 * kSize) <= 3; }, "padded-blit"));
}

// A blit that leaves the target as it is, while a multisampled texture is
// bound, still draws into its destination (the multisampled one resolved
// on the way out), not back into the bound texture it reads.
TEST_P(CameraFilterPixels, ABlitFromABoundMultisampledTextureGoesToItsDestination)
{
    if (!gGraphicsCaps.hasMultisample)
        GTEST_SKIP() << "the device has no multisampled render textures";
    g_CopyMaterial = MakeMaterial(GlslShader("Test/Copy", kScaleProperties, kFilterState, kScaleUniforms, "texture2D(_MainTex, uv)"));
    ASSERT_NE(g_CopyMaterial, nullptr);
    auto make = [&](int samples) {
        auto* texture = dynamic_cast<RenderTexture*>(Object::Produce(RenderTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_NE(texture, nullptr);
        m_Assets.push_back(texture->GetInstanceID());
        texture->SetWidth(kSize);
        texture->SetHeight(kSize);
        texture->SetAntiAliasing(samples);
        EXPECT_TRUE(texture->Create());
        return texture;
    };
    RenderTexture* multisampled = make(4);
    RenderTexture* destination = make(1);
    RenderTexture::SetActive(multisampled);
    ImageFilters::Blit(multisampled, destination, g_CopyMaterial, -1, false);
    EXPECT_EQ(RenderTexture::GetActive(), destination);
    RenderTexture::SetActive(nullptr);
}

// A reflection camera one unit above a water plane at y = 0, whose
// projection's near plane is made that plane (an oblique projection):
// what lies below the water is clipped, and the shader sees the plane as
// the camera's near clip plane (green a unit in its distance above 0.5)
// and the camera frame mirrored (red from _Reflection's up flipped).
TEST_P(CameraFilterPixels, AnObliqueClipPlaneInAReflection)
{
    const std::string reflected = GlslShader(
        "Test/Reflected", "", "Cull Off ZWrite On", "uniform highp vec4 tevlo_CameraWorldClipPlanes4;\nuniform highp mat4 _Reflection;\n",
        "vec4(clamp(-(_Reflection * vec4(0.0, 1.0, 0.0, 0.0)).y, 0.0, 1.0), dot(tevlo_CameraWorldClipPlanes4.xyz, wpos) + "
        "tevlo_CameraWorldClipPlanes4.w > 0.5 ? 1.0 : 0.0, 0.0, 1.0)");
    BuildAndLoad({{"Wall", reflected, 5, false, 1.0f}}, false, Vector3f(0, 1, 0));
    Camera& camera = OnlyCamera();
    camera.SetFov(60.0f);
    camera.SetNear(0.3f);
    camera.SetFar(100.0f);
    // The water plane in camera space: y_camera + 1 = 0, seen from above.
    Matrix4x4f projection = camera.GetProjectionMatrix();
    const float plane[4] = {0, 1, 0, 1};
    Matrix4x4f inverse;
    ASSERT_TRUE(InvertMatrix4x4Full(projection, inverse));
    const float corner[4] = {plane[0] > 0 ? 1.0f : plane[0] < 0 ? -1.0f : 0.0f, plane[1] > 0 ? 1.0f : plane[1] < 0 ? -1.0f : 0.0f, 1.0f, 1.0f};
    float q[4] = {};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            q[r] += inverse.Get(r, c) * corner[c];
    const float dotPQ = plane[0] * q[0] + plane[1] * q[1] + plane[2] * q[2] + plane[3] * q[3];
    for (int c = 0; c < 4; ++c)
        projection.Get(2, c) = plane[c] * (2.0f / dotPQ) - projection.Get(3, c);
    camera.SetProjectionMatrix(projection);
    RenderFrame();
    // Row centre r sees world height 1 + (2 (r + 0.5) / 64 - 1) tan 30 x 5.
    auto height = [](int y) { return 1.0f + (2.0f * (float(y) + 0.5f) / kSize - 1.0f) * std::tan(30.0f * 3.14159265f / 180.0f) * 5.0f; };
    EXPECT_TRUE(PixelsAre(ReadScreen(),
                          [&](int, int y) {
                              const float h = height(y);
                              return h < 0 ? RGB{0, 0, 0} : h < 0.5f ? RGB{255, 0, 0} : RGB{255, 255, 0};
                          },
                          // An oblique projection tilts its far plane too:
                          // the top of the wall lies beyond it.
                          [&](int, int y) { return std::fabs(height(y)) < 0.2f || std::fabs(height(y) - 0.5f) < 0.2f || height(y) > 2.5f; },
                          "oblique-reflection"));
    camera.ResetProjectionMatrix();
}

// The shadow maps' budget counts what textures and render textures hold:
// a 256 x 256 render texture and a 256 x 256 texture in use take their KB
// off the free memory, and a map that fitted before is halved, then halved
// again.
TEST_P(CameraFilterPixels, TheShadowBudgetCountsTexturesAndRenderTexturesInUse)
{
    GfxDevice& device = *m_Scope->device;
    ShadowMapSizeQuery query;
    query.lightType = Light::kDirectional;
    query.cameraWidth = kSize;
    query.cameraHeight = kSize;
    query.maxRenderTextureSize = 4096;
    const int format = kRTFormatCodeDepth;
    int w = 0, h = 0;
    CalculateShadowMapSize(query, w, h);
    ASSERT_EQ(w, 256);
    const int64_t mapKB = RenderTexture::EstimateMemorySize(256, 256, 1, format, 2, kTexDim2D, false) / 1024;
    // Video memory that leaves room for the map with 100 KB to spare.
    (void)ReadScreen();
    const int64_t used0 = GetShadowBudgetUsedKB();
    query.videoMemoryMB = float(double(used0) + double(mapKB) / 0.3 + 100.0) / 1024.0f;
    struct Case
    {
        const char* what;
        int renderTextureSize;
        int textureSize;
    };
    const Case cases[] = {{"nothing more in use", 0, 0}, {"a render texture", 256, 0}, {"a render texture and a texture", 256, 256}};
    RenderTexture* held = nullptr;
    TextureID texture = 0;
    for (const Case& c : cases)
    {
        if (c.renderTextureSize > 0 && held == nullptr)
        {
            held = dynamic_cast<RenderTexture*>(Object::Produce(RenderTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            ASSERT_NE(held, nullptr);
            m_Assets.push_back(held->GetInstanceID());
            held->SetWidth(c.renderTextureSize);
            held->SetHeight(c.renderTextureSize);
            held->SetDepthFormat(2);
            ASSERT_TRUE(held->Create());
        }
        if (c.textureSize > 0 && texture == 0)
        {
            std::vector<uint8_t> pixels(size_t(c.textureSize) * size_t(c.textureSize) * 4, 128);
            texture = device.CreateTextureID();
            device.UploadTexture2D(texture, kTexDim2D, pixels.data(), int32_t(pixels.size()), c.textureSize, c.textureSize, kTexFormatRGBA32, 1, 0, 0,
                                   0, 0);
        }
        // A read-back waits for a render thread's uploads.
        (void)ReadScreen();
        const int64_t expectedKB = used0 + (held != nullptr ? held->GetRegisteredMemory() / 1024 : 0) +
                                   (texture != 0 ? int64_t(c.textureSize) * c.textureSize * 4 / 1024 : 0);
        EXPECT_NEAR(double(GetShadowBudgetUsedKB()), double(expectedKB), 1.0) << c.what;
        int expectedW = 0, expectedH = 0;
        CalculateShadowMapSize(query, expectedW, expectedH);
        ASSERT_TRUE(ApplyShadowMapMemoryBudget(expectedW, expectedH, query.videoMemoryMB, expectedKB, [&](int mw, int mh) {
            return RenderTexture::EstimateMemorySize(mw, mh, 1, format, 2, kTexDim2D, false) / 1024;
        }));
        int width = 0, height = 0;
        ASSERT_TRUE(CalculateShadowMapSizeInBudget(query, format, false, width, height)) << c.what;
        EXPECT_EQ(width, expectedW) << c.what;
        EXPECT_EQ(height, expectedH) << c.what;
        if (c.renderTextureSize == 0)
            EXPECT_EQ(width, 256) << c.what;
        else
            EXPECT_LT(width, 256) << c.what;
    }
    device.DeleteTexture(texture);
    (void)ReadScreen();
    held->Release();
    EXPECT_NEAR(double(GetShadowBudgetUsedKB()), double(used0), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Devices, CameraFilterPixels, ::testing::Values(2, 3), [](const auto& info) { return "ES" + std::to_string(info.param) + "0"; });
} // namespace camerafiltertest
