// Scenes written by the data builder, loaded back and drawn by the player's
// camera step through the forward loop on the real ES 2.0 and ES 3.0
// devices: transparent queues back to front, sorting order over distance,
// and layers the camera does not see left out.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Camera/GLESTests/ScenePixelTestEngine.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/ForwardRenderLoop.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Tools/TestMain/LogCapture.h"
#include "Runtime/Camera/RenderUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESPixelTestSupport.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESTestDevice.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageEncodePNG.h"
#include "Runtime/Meshes/IntermediateRenderer.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/TextureModule.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/MeshDataBuilder.h"
#include "Tools/DataBuilder/RenderSceneBuilder.h"

namespace
{
constexpr int kSize = 64;
constexpr const char* kScene = "level0";
constexpr int kHiddenLayer = 8;

const char* const kTransparentColorShader = R"shader(
Shader "Test/Transparent Color" {
  Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
  SubShader {
    Pass {
      Cull Off ZTest Always ZWrite Off Blend SrcAlpha OneMinusSrcAlpha
      Color [_Color]
    }
  }
}
)shader";

// Opaque: writes depth, so the skybox stays behind it.
const char* const kOpaqueColorShader = R"shader(
Shader "Test/Opaque Color" {
  Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
  SubShader {
    Tags { "RenderType" = "Opaque" }
    Pass { Cull Off ZTest LEqual ZWrite On Color [_Color] }
  }
}
)shader";

// The same without a "RenderType" tag.
const char* const kUntaggedColorShader = R"shader(
Shader "Test/Untagged Color" {
  Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
  SubShader { Pass { Cull Off ZTest Always ZWrite Off Color [_Color] } }
}
)shader";

// Draws what it replaces by "RenderType": opaque ones green, transparent
// ones blue.
const char* const kReplacementShader = R"shader(
Shader "Test/Replacement" {
  SubShader { Tags { "RenderType" = "Transparent" } Pass { Cull Off ZTest Always Color (0, 0, 1, 1) } }
  SubShader { Tags { "RenderType" = "Opaque" } Pass { Cull Off ZTest Always Color (0, 1, 0, 1) } }
}
)shader";

// A six-sided skybox: pass f draws face f in its own colour, on the far
// plane behind everything that wrote depth.
const char* const kSixSidedSkyShader = R"shader(
Shader "Test/Six Sided Sky" {
  SubShader {
    Cull Off ZWrite Off Fog { Mode Off }
    Pass { Color (1, 0, 0, 1) }
    Pass { Color (0, 1, 0, 1) }
    Pass { Color (0, 0, 1, 1) }
    Pass { Color (1, 1, 0, 1) }
    Pass { Color (0, 1, 1, 1) }
    Pass { Color (1, 0, 1, 1) }
  }
}
)shader";

// Opaque and taking the scene's fog.
const char* const kFoggedColorShader = R"shader(
Shader "Test/Fogged Color" {
  Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
  SubShader { Pass { Cull Off ZWrite On Color [_Color] } }
}
)shader";

enum QuadShader
{
    kTransparentShader = 0,
    kOpaqueShader,
    kUntaggedShader,
    kFoggedShader,
    kShaderCount
};

// A quad at `distance` in front of a camera at the origin, filling the view
// or one half of it (-1 left, 1 right).
struct SceneQuad
{
    const char* name;
    ColorRGBAf color;
    float distance;
    int16_t sortingOrder = 0;
    int layer = 0;
    int shader = kTransparentShader;
    int queue = 3000;
    int half = 0;
};

// What a test adds to the scene besides the quads.
struct Extras
{
    bool skybox = false;
    bool fog = false;
    // A one-pass sky in the render settings; the camera's own six-pass one
    // (with `skybox`) is disabled.
    bool settingsSky = false;
    // Writes the whole scene in place of the camera and quads.
    std::function<void(DataFolderBuilder&)> custom;
};

class ForwardLoopPixels : public ::testing::TestWithParam<int>
{
protected:
    static void SetUpTestSuite()
    {
        EnsureScenePixelTestEngine();
    }

    void SetUp() override
    {
        // With the creators comes the GLSL program factory the shell
        // registers: without it every shader with programs (the sprite
        // shader among them) is unsupported.
        m_Scope = std::make_unique<GLESPixelDeviceScope>(GetParam(), kSize, true);
        ASSERT_NE(m_Scope->device, nullptr);
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
        // Other suites put their own drawer in; the module's is the loop.
        InstallForwardRenderLoop();
        BuiltinTextures::Create();
        m_Folder = PixelTestOutputFolder() + "/forward-loop-" + std::to_string(::getpid()) + "-es" + std::to_string(GetParam()) +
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
        // Pooled textures hold surfaces of this test's device.
        if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
            pool->ReleaseAll();
        m_Scope.reset();
    }

    // Writes a camera at the origin looking along +z over black and a quad
    // per entry, then loads the scene back and wakes it as a level load does.
    void BuildAndLoad(const std::vector<SceneQuad>& quads, uint32_t cullingMask, const Extras& extras = Extras())
    {
        std::vector<int32_t> locals;
        {
            DataFolderBuilder builder;
            if (extras.custom)
                extras.custom(builder);
            else
            {
            Camera* camera = AddMainCamera(builder, kScene);
            ASSERT_NE(camera, nullptr);
            camera->GetGameObject().QueryTransform()->SetLocalPosition(Vector3f(0, 0, 0));
            camera->SetClearFlags(Camera::kSolidColor);
            camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
            camera->SetCullingMask(cullingMask);
            // Parsed here, as the flat-colour shader is, so the materials
            // keep their colours.
            Shader* shaders[kShaderCount] = {};
            const char* const texts[kShaderCount] = {kTransparentColorShader, kOpaqueColorShader, kUntaggedColorShader, kFoggedColorShader};
            for (int i = 0; i < kShaderCount; ++i)
            {
                shaders[i] = builder.Create<Shader>(kScene);
                ASSERT_NE(shaders[i], nullptr);
                ASSERT_TRUE(shaders[i]->SetScriptText(texts[i]));
            }
            Shader* replacement = builder.Create<Shader>(kScene);
            ASSERT_TRUE(replacement->SetScriptText(kReplacementShader));
            m_ReplacementShaderLocal = replacement;
            if (extras.skybox)
            {
                Shader* sky = builder.Create<Shader>(kScene);
                ASSERT_TRUE(sky->SetScriptText(kSixSidedSkyShader));
                Material* skyMaterial = AddFlatColorMaterial(builder, kScene, *sky, "Sky", ColorRGBAf(1, 1, 1, 1));
                auto* skybox = dynamic_cast<Skybox*>(builder.CreateObject(kScene, Skybox::kClassID));
                ASSERT_NE(skybox, nullptr);
                skybox->SetMaterial(skyMaterial);
                camera->GetGameObject().AppendComponentNoNotify(*skybox);
                camera->SetClearFlags(Camera::kSkybox);
            }
            if (extras.settingsSky)
            {
                Shader* sky = builder.Create<Shader>(kScene);
                ASSERT_TRUE(sky->SetScriptText(
                    "Shader \"Test/One Pass Sky\" { SubShader { Pass { Cull Off ZWrite Off Color (0.25, 0.5, 0.75, 1) } } }"));
                Material* skyMaterial = AddFlatColorMaterial(builder, kScene, *sky, "Settings Sky", ColorRGBAf(1, 1, 1, 1));
                auto* settings = builder.Create<RenderSettings>(kScene);
                ASSERT_NE(settings, nullptr);
                settings->Reset();
                settings->SetSkyboxMaterial(skyMaterial);
                camera->SetClearFlags(Camera::kSkybox);
                if (Skybox* own = dynamic_cast<Skybox*>(camera->GetGameObject().QueryComponent(Skybox::kClassID)))
                    own->SetEnabled(false);
            }
            if (extras.fog)
            {
                auto* settings = builder.Create<RenderSettings>(kScene);
                ASSERT_NE(settings, nullptr);
                settings->Reset();
                settings->SetUseFog(true);
                settings->SetFogMode(RenderSettings::kFogLinear);
                settings->SetLinearFogRange(0.0f, 20.0f);
                settings->SetFogColor(ColorRGBAf(0, 0, 1, 1));
            }
            Mesh* quad = AddGridMesh(builder, kScene, "Quad", 1, 1, false);
            ASSERT_NE(quad, nullptr);
            for (const SceneQuad& q : quads)
            {
                Material* material = AddFlatColorMaterial(builder, kScene, *shaders[q.shader], q.name, q.color);
                ASSERT_NE(material, nullptr);
                // The material's own queue, as data sets it.
                material->SetCustomRenderQueue(q.queue);
                // Far wider than the view at either distance, or the half of
                // it on one side of the centre.
                const float side = 4.0f * std::fabs(q.distance);
                const float x = q.half == 0 ? -side / 2 : (q.half < 0 ? -side : 0.0f);
                const float width = q.half == 0 ? side : side;
                MeshRenderer* renderer = AddMeshRendererObject(builder, kScene, q.name, *quad, Vector3f(x, -side / 2, q.distance),
                                                               Vector3f(width, side, 1), {material});
                ASSERT_NE(renderer, nullptr);
                renderer->SetSortingOrder(q.sortingOrder);
                renderer->GetGameObject().SetLayer(q.layer);
            }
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
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(RenderSettings::kClassID, &ids, false);
        for (int id : ids)
            if (auto* settings = dynamic_cast<RenderSettings*>(Object::FindObjectByInstanceID(id)))
            {
                // The level's settings, as a level load installs them.
                GetManagerTable().SetManager(kRenderSettingsSlot, settings);
                settings->ApplyFog();
            }
        m_Replacement = nullptr;
        Object::FindAllDerivedObjectIDs(Shader::kClassID, &ids, false);
        for (int id : ids)
            if (auto* shader = dynamic_cast<Shader*>(Object::FindObjectByInstanceID(id)))
                if (shader->GetShaderName() == "Test/Replacement")
                    m_Replacement = shader;
    }

    Camera& OnlyCamera()
    {
        const std::vector<Camera*> cameras = GetRenderManager().GetAllCameras();
        EXPECT_EQ(cameras.size(), 1u);
        return *cameras.at(0);
    }

    std::vector<uint8_t> Expected(const uint8_t left[3], const uint8_t right[3]) const
    {
        std::vector<uint8_t> out(size_t(kSize * kSize * 4));
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                for (int c = 0; c < 3; ++c)
                    out[size_t((y * kSize + x) * 4 + c)] = x < kSize / 2 ? left[c] : right[c];
        return out;
    }

    // The player's steps: the queued renderers join the scene, then the
    // cameras render.
    void RenderFrame()
    {
        PlayerLoopSteps& steps = GetPlayerLoopSteps();
        ASSERT_NE(steps.updateAllRenderers, nullptr);
        ASSERT_NE(steps.renderCameras, nullptr);
        steps.updateAllRenderers();
        m_Scope->device->BeginFrame();
        steps.renderOffscreenCameras();
        steps.renderCameras();
        m_Scope->device->EndFrame();
    }

    // The showcase as the camera sees it, 64 x 64 from the bottom row up,
    // with the scene's sprite when `sprite`, and a second green sprite over
    // `extra` when given. A pixel's centre decides.
    static std::vector<uint8_t> ShowcaseImage(const float* extra = nullptr, bool sprite = true)
    {
        using L = RenderShowcaseLayout;
        std::vector<uint8_t> expected(size_t(kSize * kSize * 4));
        auto inside = [](const float r[4], int x, int y) {
            const float wx = (float(x) + 0.5f) / kSize * 2 - 1, wy = (float(y) + 0.5f) / kSize * 2 - 1;
            return wx >= r[0] && wx < r[2] && wy >= r[1] && wy < r[3];
        };
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                float c[3] = {L::kSkyFaces[0][0] / 255.0f, L::kSkyFaces[0][1] / 255.0f, L::kSkyFaces[0][2] / 255.0f};
                if (inside(L::kRedQuad, x, y))
                    c[0] = 1, c[1] = 0, c[2] = 0;
                if ((sprite && inside(L::kGreenSprite, x, y)) || (extra != nullptr && inside(extra, x, y)))
                    c[0] = 0, c[1] = 1, c[2] = 0;
                if (inside(L::kBlueStrip, x, y))
                    c[0] *= 0.5f, c[1] *= 0.5f, c[2] = c[2] * 0.5f + 0.5f;
                for (int k = 0; k < 3; ++k)
                    expected[size_t((y * kSize + x) * 4 + k)] = uint8_t(c[k] * 255.0f + 0.5f);
            }
        return expected;
    }

    std::vector<uint8_t> ReadScreen() { return ReadGLESTestScreen(*m_Scope->device, kSize); }

    // Every pixel's colour within 2 of `rgb` (alpha is the blend's business),
    // or both images written beside the log.
    ::testing::AssertionResult AllPixelsAre(const std::vector<uint8_t>& actual, const uint8_t rgb[3], const char* name)
    {
        std::vector<uint8_t> expected(actual.size());
        int worst = 0, at = 0;
        for (size_t i = 0; i < actual.size(); i += 4)
            for (size_t c = 0; c < 4; ++c)
            {
                expected[i + c] = c < 3 ? rgb[c] : actual[i + c];
                const int d = std::abs(int(actual[i + c]) - int(expected[i + c]));
                if (d > worst)
                    worst = d, at = int(i + c);
            }
        if (worst <= 2)
            return ::testing::AssertionSuccess();
        const std::string base = PixelTestOutputFolder() + "/forward-" + name + "-ES" + std::to_string(GetParam()) +
                                 (IsGLESTestDeviceWrapped() ? "-threaded" : "");
        WriteImageToPNGFile(ImageRef(kSize, kSize, kSize * 4, kTexFormatRGBA32, const_cast<uint8_t*>(actual.data())), base + "-actual.png");
        WriteImageToPNGFile(ImageRef(kSize, kSize, kSize * 4, kTexFormatRGBA32, expected.data()), base + "-expected.png");
        const size_t centre = size_t((kSize / 2 * kSize + kSize / 2) * 4);
        return ::testing::AssertionFailure() << "centre (" << int(actual[centre]) << ", " << int(actual[centre + 1]) << ", "
                                             << int(actual[centre + 2]) << "); channel off by " << worst << " (" << int(actual[size_t(at)]) << " for "
                                             << int(expected[size_t(at)]) << " at byte " << at << "); images in " << base
                                             << "-actual.png and -expected.png";
    }

    // Every pixel within 2 of the expected image (alpha not compared), or
    // both images written beside the log.
    ::testing::AssertionResult PixelsAre(const std::vector<uint8_t>& actual, std::vector<uint8_t> expected, const char* name, int skipColumn = -1)
    {
        int worst = 0, at = 0;
        for (size_t i = 0; i < actual.size(); i += 4)
        {
            const int x = int((i / 4) % size_t(kSize));
            expected[i + 3] = actual[i + 3];
            // The column on a half's edge may go either way.
            if (skipColumn >= 0 && std::abs(x - skipColumn) <= 1)
            {
                for (size_t c = 0; c < 3; ++c)
                    expected[i + c] = actual[i + c];
                continue;
            }
            for (size_t c = 0; c < 3; ++c)
            {
                const int d = std::abs(int(actual[i + c]) - int(expected[i + c]));
                if (d > worst)
                    worst = d, at = int(i + c);
            }
        }
        if (worst <= 2)
            return ::testing::AssertionSuccess();
        const std::string base = PixelTestOutputFolder() + "/forward-" + name + "-ES" + std::to_string(GetParam()) +
                                 (IsGLESTestDeviceWrapped() ? "-threaded" : "");
        WriteImageToPNGFile(ImageRef(kSize, kSize, kSize * 4, kTexFormatRGBA32, const_cast<uint8_t*>(actual.data())), base + "-actual.png");
        WriteImageToPNGFile(ImageRef(kSize, kSize, kSize * 4, kTexFormatRGBA32, expected.data()), base + "-expected.png");
        const size_t l = size_t((32 * kSize + 8) * 4), r = size_t((32 * kSize + 56) * 4);
        return ::testing::AssertionFailure() << "left (" << int(actual[l]) << ", " << int(actual[l + 1]) << ", " << int(actual[l + 2]) << "), right ("
                                             << int(actual[r]) << ", " << int(actual[r + 1]) << ", " << int(actual[r + 2]) << "); channel off by " << worst << " (" << int(actual[size_t(at)]) << " for " << int(expected[size_t(at)])
                                             << " at byte " << at << "); images in " << base << "-actual.png and -expected.png";
    }

    std::unique_ptr<GLESPixelDeviceScope> m_Scope;
    Shader* m_Replacement = nullptr;
    Shader* m_ReplacementShaderLocal = nullptr;
    PersistentManager* m_Manager = nullptr;
    std::string m_Folder;
    std::vector<int> m_Loaded;
    std::vector<int> m_Assets;
};

// Half-transparent green at 5 over red at 10: red must be drawn first. The
// other order would give (128, 64, 0). A blue quad nearer still sits on a
// layer the camera leaves out, and one behind the camera is outside its
// frustum: the cull keeps neither.
TEST_P(ForwardLoopPixels, TransparentQueuesDrawBackToFront)
{
    const uint32_t mask = ~LayerBit(kHiddenLayer);
    // Listed near to far, so file order alone would be wrong.
    BuildAndLoad({{"Blue, hidden layer", ColorRGBAf(0, 0, 1, 1), 3, 0, kHiddenLayer},
                  {"Green", ColorRGBAf(0, 1, 0, 0.5f), 5},
                  {"Red", ColorRGBAf(1, 0, 0, 0.5f), 10},
                  {"Blue, behind", ColorRGBAf(0, 0, 1, 1), -5}},
                 mask);
    RenderFrame();
    const std::vector<Camera*> cameras = GetRenderManager().GetAllCameras();
    ASSERT_EQ(cameras.size(), 1u);
    CullResults cull;
    CullRendererScene(*cameras[0], cull);
    std::vector<std::string> kept;
    for (size_t i = 0; i < cull.GetCount(); ++i)
        kept.push_back(dynamic_cast<Renderer*>(cull.nodes[i].renderer)->GetGameObject().GetName());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"Green", "Red"}));
    const uint8_t expected[3] = {64, 128, 0};
    EXPECT_TRUE(AllPixelsAre(ReadScreen(), expected, "back-to-front"));
}

// One frame's GL calls are the same from frame to frame: the cull and the
// sorts decide alone, not addresses or hash orders. Of the four quads only
// the two the camera sees are drawn.
TEST_P(ForwardLoopPixels, AFramesDeviceCallsAreStable)
{
    // Behind the threaded client the calls are made on the worker, later and
    // outside any window the main thread could trace.
    if (IsGLESTestDeviceWrapped())
        GTEST_SKIP() << "the worker's calls are not traced from the main thread";
    BuildAndLoad({{"Blue, hidden layer", ColorRGBAf(0, 0, 1, 1), 3, 0, kHiddenLayer},
                  {"Green", ColorRGBAf(0, 1, 0, 0.5f), 5},
                  {"Red", ColorRGBAf(1, 0, 0, 0.5f), 10},
                  {"Blue, behind", ColorRGBAf(0, 0, 1, 1), -5}},
                 ~LayerBit(kHiddenLayer));
    // The first frame compiles and uploads.
    RenderFrame();
    std::vector<std::vector<std::string>> traces;
    for (int frame = 0; frame < 2; ++frame)
    {
        ClearGLESTrace();
        StartGLESTrace();
        RenderFrame();
        StopGLESTrace();
        traces.push_back(GetGLESTrace());
    }
    ClearGLESTrace();
    ASSERT_FALSE(traces[0].empty());
    EXPECT_EQ(traces[0], traces[1]);
    const auto draws = std::count_if(traces[0].begin(), traces[0].end(), [](const std::string& line) { return line.rfind("glDraw", 0) == 0; });
    EXPECT_EQ(draws, 2) << "one draw per visible quad";
}

// Sorting order beats distance, and is signed: order 0 lies over order -1
// although it is farther away.
TEST_P(ForwardLoopPixels, SortingOrderZeroLiesOverMinusOne)
{
    BuildAndLoad({{"Green, order -1", ColorRGBAf(0, 1, 0, 1), 5, -1}, {"Red, order 0", ColorRGBAf(1, 0, 0, 1), 10, 0}}, ~0u);
    RenderFrame();
    const uint8_t expected[3] = {255, 0, 0};
    EXPECT_TRUE(AllPixelsAre(ReadScreen(), expected, "sorting-order"));
}

// Queue 2500 is opaque and 2501 transparent, with the skybox between: blue
// at 2500 on the left writes depth, the sky fills the rest, green at half
// alpha on 2501 goes over both. Were 2501 drawn with the opaque list, the sky
// would cover the green on the right.
TEST_P(ForwardLoopPixels, QueuesSplitAt2500AroundTheSkybox)
{
    Extras extras;
    extras.skybox = true;
    BuildAndLoad({{"Blue 2500", ColorRGBAf(0, 0, 1, 1), 5, 0, 0, kOpaqueShader, 2500, -1},
                  {"Green 2501", ColorRGBAf(0, 1, 0, 0.5f), 10, 0, 0, kTransparentShader, 2501, 0}},
                 ~0u, extras);
    RenderFrame();
    // Looking along +z the sky shows its first face, red, on the right.
    const uint8_t left[3] = {0, 128, 128}, right[3] = {128, 128, 0};
    EXPECT_TRUE(PixelsAre(ReadScreen(), Expected(left, right), "queues", kSize / 2));
}

// Each face of a six-pass skybox is drawn with its own pass: turning the
// camera to each face shows that face's colour in the middle of the view.
TEST_P(ForwardLoopPixels, TheSkyboxDrawsSixFacesWithTheirPasses)
{
    Extras extras;
    extras.skybox = true;
    BuildAndLoad({}, ~0u, extras);
    struct Face
    {
        Vector3f euler;
        uint8_t rgb[3];
    };
    // +Z, -Z, +X, -X, +Y, -Y with passes 0..5.
    const Face faces[] = {{Vector3f(0, 0, 0), {255, 0, 0}},    {Vector3f(0, 180, 0), {0, 255, 0}}, {Vector3f(0, 90, 0), {0, 0, 255}},
                          {Vector3f(0, -90, 0), {255, 255, 0}}, {Vector3f(-90, 0, 0), {0, 255, 255}}, {Vector3f(90, 0, 0), {255, 0, 255}}};
    Camera& camera = OnlyCamera();
    camera.SetFov(60.0f);
    for (const Face& f : faces)
    {
        camera.GetGameObject().QueryTransform()->SetLocalEulerAngles(f.euler);
        RenderFrame();
        const std::vector<uint8_t> pixels = ReadScreen();
        const size_t centre = size_t((kSize / 2 * kSize + kSize / 2) * 4);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(int(pixels[centre + size_t(c)]), int(f.rgb[c]), 2) << "face at euler " << f.euler.x << ", " << f.euler.y << " channel " << c;
    }
}

// A disabled Skybox component falls back to the render settings' sky, here
// a one-pass material drawn over the whole cube; a camera clearing to a
// solid colour draws no sky at all.
TEST_P(ForwardLoopPixels, TheRenderSettingsSkyAndSolidClears)
{
    Extras extras;
    extras.skybox = true;
    extras.settingsSky = true;
    BuildAndLoad({}, ~0u, extras);
    RenderFrame();
    const uint8_t sky[3] = {64, 128, 191};
    EXPECT_TRUE(PixelsAre(ReadScreen(), Expected(sky, sky), "settings-sky"));
    OnlyCamera().SetClearFlags(Camera::kSolidColor);
    RenderFrame();
    const uint8_t black[3] = {0, 0, 0};
    EXPECT_TRUE(PixelsAre(ReadScreen(), Expected(black, black), "solid-no-sky"));
}

// Linear fog from the level's render settings, 0 to 20 in blue, over a
// white quad at 10. The device's fog coordinate is the clip-space depth:
// 10 in front of a camera with planes 0.3 and 1000 is 9.406, so the quad
// keeps 53% of its colour.
TEST_P(ForwardLoopPixels, FogComesFromTheRenderSettings)
{
    Extras extras;
    extras.fog = true;
    BuildAndLoad({{"White", ColorRGBAf(1, 1, 1, 1), 10, 0, 0, kFoggedShader, 2000, 0}}, ~0u, extras);
    RenderFrame();
    const float n = 0.3f, f = 1000.0f, z = 10.0f;
    const float clipZ = (f + n) / (f - n) * z - 2.0f * f * n / (f - n);
    const uint8_t kept = uint8_t((20.0f - clipZ) / 20.0f * 255.0f + 0.5f);
    const uint8_t fogged[3] = {kept, kept, 255};
    EXPECT_TRUE(PixelsAre(ReadScreen(), Expected(fogged, fogged), "fog"));
}

// With a replacement shader and the tag "RenderType", the left quad (tagged
// "Opaque") is drawn with the replacement's "Opaque" subshader in green and
// the untagged right one not at all.
TEST_P(ForwardLoopPixels, AReplacementShaderDrawsByTag)
{
    BuildAndLoad({{"Tagged red", ColorRGBAf(1, 0, 0, 1), 5, 0, 0, kOpaqueShader, 2000, -1},
                  {"Untagged red", ColorRGBAf(1, 0, 0, 1), 5, 0, 0, kUntaggedShader, 2000, 1}},
                 ~0u);
    ASSERT_NE(m_Replacement, nullptr);
    OnlyCamera().SetReplacementShader(m_Replacement, "RenderType");
    RenderFrame();
    const uint8_t green[3] = {0, 255, 0}, black[3] = {0, 0, 0};
    EXPECT_TRUE(PixelsAre(ReadScreen(), Expected(green, black), "replacement", kSize / 2));
    OnlyCamera().ResetReplacementShader();
}

// A pass asking for soft vegetation is allowed only while the quality level
// has it on; a pass asking for nothing always; a pass past the count never.
TEST_P(ForwardLoopPixels, PassesAllowedByTheirRequiredOptions)
{
    QualitySettings* quality = GetQualitySettingsPtr();
    const bool made = quality == nullptr;
    if (quality == nullptr)
    {
        quality = dynamic_cast<QualitySettings*>(Object::Produce(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(quality, nullptr);
        m_Assets.push_back(quality->GetInstanceID());
        quality->Reset();
        GetManagerTable().SetManager(kQualitySettingsSlot, quality);
    }
    ASSERT_FALSE(quality->GetLevels().empty());
    QualitySetting& level = quality->GetLevels().at(size_t(quality->GetCurrentIndex()));
    const bool saved = level.softVegetation;
    auto* shader = dynamic_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(shader, nullptr);
    m_Assets.push_back(shader->GetInstanceID());
    ASSERT_TRUE(shader->SetScriptText("Shader \"Test/Vegetation\" { SubShader {\n"
                                      "  Pass { Tags { \"REQUIREOPTIONS\" = \"SoftVegetation\" } Color (1, 1, 1, 1) }\n"
                                      "  Pass { Color (1, 1, 1, 1) } } }"));
    Material* material = Material::CreateMaterial(shader, 0);
    ASSERT_NE(material, nullptr);
    m_Assets.push_back(material->GetInstanceID());
    struct Case
    {
        bool soft;
        int pass;
        bool allowed;
    };
    const Case cases[] = {{true, 0, true}, {false, 0, false}, {true, 1, true}, {false, 1, true}, {true, 2, false}, {true, -1, false}};
    for (const Case& c : cases)
    {
        level.softVegetation = c.soft;
        EXPECT_EQ(IsPassAllowedByRequireOptions(c.pass, *material), c.allowed) << c.soft << " " << c.pass;
    }
    level.softVegetation = saved;
    if (made)
        GetManagerTable().SetManager(kQualitySettingsSlot, nullptr);
}

// A renderer's property block reaches its material's fixed-function pass
// ("Color [_Color]"), which the device's per-draw block cannot: the left
// quad's block turns the shared red material green for its own draws only;
// the right quad, drawn with the same material after it and without a
// block, stays red, and the material keeps its own colour.
TEST_P(ForwardLoopPixels, APropertyBlockColoursItsRendererOnly)
{
    BuildAndLoad({{"Left", ColorRGBAf(1, 0, 0, 1), 5, 0, 0, kOpaqueShader, 2000, -1}, {"Right", ColorRGBAf(0, 0, 1, 1), 5, 0, 0, kOpaqueShader, 2000, 1}},
                 ~0u);
    MeshRenderer* left = nullptr;
    MeshRenderer* right = nullptr;
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(MeshRenderer::kClassID, &ids, false);
    for (int id : ids)
        if (auto* r = dynamic_cast<MeshRenderer*>(Object::FindObjectByInstanceID(id)))
            (std::string(r->GetGameObject().GetName()) == "Left" ? left : right) = r;
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    Material* shared = left->GetMaterial(0);
    ASSERT_NE(shared, nullptr);
    right->SetMaterial(shared, 0);
    const int color = FastPropertyName("_Color").index;
    left->GetOrCreatePropertyBlock().AddPropertyColor(color, ColorRGBAf(0, 1, 0, 1));
    left->ComputeCustomPropertiesHash();
    const uint8_t green[3] = {0, 255, 0}, red[3] = {255, 0, 0};
    for (int frame = 0; frame < 2; ++frame)
    {
        RenderFrame();
        EXPECT_TRUE(PixelsAre(ReadScreen(), Expected(green, red), "property-block", kSize / 2)) << "frame " << frame;
    }
    const ColorRGBAf own = shared->GetColor(color);
    EXPECT_FLOAT_EQ(own.r, 1.0f);
    EXPECT_FLOAT_EQ(own.g, 0.0f);
}

// A renderable registered at 2450 draws between the opaque red at 2000 and
// the transparent green at 3000, once per camera.
class FullScreenRenderable final : public CameraRenderable
{
public:
    void RenderRenderable(Camera&, int32_t queue) override
    {
        ++calls;
        lastQueue = queue;
        if (material == nullptr || material->SetPass(0) == nullptr)
            return;
        GfxDevice& device = GetGfxDevice();
        DeviceMVPMatricesState saved(device);
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, device);
        device.SetWorldMatrix(Matrix4x4f::identity().GetPtr());
        device.ImmediateBegin(kPrimitiveQuads);
        device.ImmediateVertex(0, 0, 0.1f);
        device.ImmediateVertex(0, 1, 0.1f);
        device.ImmediateVertex(1, 1, 0.1f);
        device.ImmediateVertex(1, 0, 0.1f);
        device.ImmediateEnd();
    }
    Material* material = nullptr;
    int calls = 0;
    int lastQueue = 0;
};

TEST_P(ForwardLoopPixels, ARenderableAt2450DrawsOnceBetweenTheQueues)
{
    BuildAndLoad({{"Red", ColorRGBAf(1, 0, 0, 1), 5, 0, 0, kUntaggedShader, 2000, 0},
                  {"Green", ColorRGBAf(0, 1, 0, 0.5f), 10, 0, 0, kTransparentShader, 3000, 0},
                  {"Blue", ColorRGBAf(0, 0, 1, 1), 7, 0, 0, kUntaggedShader, 2000, 0}},
                 ~0u);
    // The blue material draws the renderable; its own quad is moved out of
    // sight.
    FullScreenRenderable renderable;
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(Material::kClassID, &ids, false);
    for (int id : ids)
        if (auto* m = dynamic_cast<Material*>(Object::FindObjectByInstanceID(id)))
            if (std::string(m->GetName()) == "Blue")
                renderable.material = m;
    ASSERT_NE(renderable.material, nullptr);
    Object::FindAllDerivedObjectIDs(GameObject::kClassID, &ids, false);
    for (int id : ids)
        if (auto* go = dynamic_cast<GameObject*>(Object::FindObjectByInstanceID(id)))
            if (std::string(go->GetName()) == "Blue")
                go->QueryTransform()->SetPosition(Vector3f(0, 0, -100));
    GetRenderManager().AddCameraRenderable(&renderable, 2450);
    RenderFrame();
    GetRenderManager().RemoveCameraRenderable(&renderable);
    EXPECT_EQ(renderable.calls, 1);
    EXPECT_EQ(renderable.lastQueue, 2450);
    const uint8_t expected[3] = {0, 128, 128};
    EXPECT_TRUE(PixelsAre(ReadScreen(), Expected(expected, expected), "renderable"));
}

const char* const kInvertShader = R"shader(
Shader "Test/Invert" {
  Properties { _MainTex ("Texture", 2D) = "white" {} }
  SubShader {
    Pass {
      Cull Off ZTest Always ZWrite Off Blend Off Fog { Mode Off }
      SetTexture [_MainTex] { combine one - texture }
    }
  }
}
)shader";

Material* g_InvertMaterial = nullptr;
int g_FilterCalls = 0;

void InvertFilter(Object*, Object* source, Object* destination)
{
    ++g_FilterCalls;

    ImageFilters::Blit(dynamic_cast<Texture*>(source), dynamic_cast<RenderTexture*>(destination), g_InvertMaterial, -1, true);
}

// An image filter on the camera receives the rendered frame from the
// temporary pool and blits it inverted to the screen: red becomes cyan,
// the black around the half-width quad white.
TEST_P(ForwardLoopPixels, AnImageFilterInvertsTheFrame)
{
    BuildAndLoad({{"Red", ColorRGBAf(1, 0, 0, 1), 5, 0, 0, kUntaggedShader, 2000, -1}}, ~0u);
    Shader* invert = Shader::Find("Test/Invert");
    std::unique_ptr<Shader, void (*)(Shader*)> owned(nullptr, [](Shader* s) { Object::DestroyImmediate(s); });
    if (invert == nullptr)
    {
        invert = dynamic_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_TRUE(invert->SetScriptText(kInvertShader));
        owned.reset(invert);
    }
    g_InvertMaterial = Material::CreateMaterial(invert, 0);
    ASSERT_NE(g_InvertMaterial, nullptr);
    EXPECT_TRUE(invert->IsSupported());
    Camera& camera = OnlyCamera();
    ImageFilters& filters = camera.GetRenderLoop().GetImageFilters();
    filters.AddImageFilter(ImageFilter{&camera, &InvertFilter, false, false});
    g_FilterCalls = 0;
    RenderFrame();
    filters.RemoveImageFilter(ImageFilter{&camera, &InvertFilter, false, false});
    EXPECT_EQ(g_FilterCalls, 1);
    const uint8_t cyan[3] = {0, 255, 255}, white[3] = {255, 255, 255};
    EXPECT_TRUE(PixelsAre(ReadScreen(), Expected(cyan, white), "image-filter", kSize / 2));
    // The chain's textures went back to the pool.
    if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
    {
        EXPECT_EQ(pool->GetInUseCount(), 0u);
    }
    // A blit with a pass the material lacks draws nothing.
    {
        LogCapture log;
        ImageFilters::Blit(nullptr, nullptr, g_InvertMaterial, 3, true);
        EXPECT_TRUE(log.Contains("Invalid pass number for Graphics.Blit"));
    }
    EXPECT_TRUE(PixelsAre(ReadScreen(), Expected(cyan, white), "image-filter-after-bad-blit", kSize / 2));
    Object::DestroyImmediate(g_InvertMaterial);
    g_InvertMaterial = nullptr;
}

// The data builder's showcase scene through the player's frame steps: the
// sky's +Z face behind everything, the opaque red quad, the green sprite
// (drawn by the engine's sprite shader, its copy loaded from the scene file)
// and the half-transparent blue strip over both, each where the orthographic
// camera puts it.
TEST_P(ForwardLoopPixels, TheDataBuildersSceneOfSpritesMeshesAndSkybox)
{
    Extras extras;
    extras.custom = [](DataFolderBuilder& builder) { ASSERT_NE(AddRenderShowcaseScene(builder, kScene), nullptr); };
    LogCapture log;
    BuildAndLoad({}, ~0u, extras);
    bool sawSprite = false;
    std::vector<Object*> renderers;
    Object::FindObjectsOfType(Renderer::kClassID, &renderers, false);
    for (Object* object : renderers)
        if (auto* renderer = dynamic_cast<Renderer*>(object); renderer != nullptr && renderer->GetGameObjectPtr() != nullptr &&
            std::string(renderer->GetGameObjectPtr()->GetName()) == "Showcase Sprite")
        {
            Material* material = renderer->GetMaterial(0);
            ASSERT_NE(material, nullptr);
            ASSERT_NE(material->GetShader(), nullptr);
            material->GetShader()->ParseIfNeeded();
            EXPECT_EQ(material->GetShader()->GetShaderName(), "Tevlo/Sprite");
            EXPECT_TRUE(material->GetShader()->IsSupported());
            sawSprite = true;
        }
    EXPECT_TRUE(sawSprite);
    RenderFrame();
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages().front() : "");
    EXPECT_TRUE(PixelsAre(ReadScreen(), ShowcaseImage(), "showcase"));
}

// A one-frame sprite queued for the showcase's camera draws where its matrix
// puts it with the sprite material, once: the camera's list is empty after
// its render, and the next frame is the plain scene. One whose sprite is
// destroyed while it waits draws nothing.
TEST_P(ForwardLoopPixels, AOneFrameSpriteDrawsForOneRenderOfItsCamera)
{
    Extras extras;
    extras.custom = [](DataFolderBuilder& builder) { ASSERT_NE(AddRenderShowcaseScene(builder, kScene), nullptr); };
    BuildAndLoad({}, ~0u, extras);
    Sprite* sprite = nullptr;
    Material* material = nullptr;
    std::vector<Object*> renderers;
    Object::FindObjectsOfType(SpriteRenderer::kClassID, &renderers, false);
    ASSERT_EQ(renderers.size(), 1u);
    auto* scene = static_cast<SpriteRenderer*>(renderers[0]);
    sprite = scene->GetSprite();
    material = scene->GetMaterial(0);
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(material, nullptr);
    Camera& camera = OnlyCamera();
    // Half a unit wide, centred over the sky above the red quad.
    const float queued[4] = {-0.75f, 0.5f, -0.25f, 1.0f};
    Matrix4x4f at;
    at.SetTranslate(Vector3f(-0.5f, 0.75f, 0.0f));
    ASSERT_NE(AddSpriteIntermediateRenderer(at, sprite, PPtr<Material>(material), 0, ColorRGBA32(255, 255, 255, 255), &camera), nullptr);
    RenderFrame();
    EXPECT_TRUE(PixelsAre(ReadScreen(), ShowcaseImage(queued), "one-frame-sprite"));
    EXPECT_EQ(camera.GetIntermediateRenderers().GetCount(), 0u);
    RenderFrame();
    EXPECT_TRUE(PixelsAre(ReadScreen(), ShowcaseImage(), "one-frame-sprite-gone"));

    // Queued, then its sprite goes: the scene's sprite renderer and the
    // queued one both draw nothing.
    ASSERT_NE(AddSpriteIntermediateRenderer(at, sprite, PPtr<Material>(material), 0, ColorRGBA32(255, 255, 255, 255), &camera), nullptr);
    Object::DestroyImmediate(sprite);
    RenderFrame();
    EXPECT_TRUE(PixelsAre(ReadScreen(), ShowcaseImage(nullptr, false), "one-frame-sprite-destroyed"));
}

INSTANTIATE_TEST_SUITE_P(Devices, ForwardLoopPixels, ::testing::Values(2, 3), [](const auto& info) { return "ES" + std::to_string(info.param) + "0"; });
} // namespace
