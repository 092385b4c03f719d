// Scenes written by the data builder, loaded back and drawn by the player's
// camera step through the forward loop on the real ES 2.0 and ES 3.0
// devices: transparent queues back to front, sorting order over distance,
// and layers the camera does not see left out.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESPixelTestSupport.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESTestDevice.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageEncodePNG.h"
#include "Runtime/Meshes/MeshRenderer.h"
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
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/TextureModule.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/MeshDataBuilder.h"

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

// A quad filling the view at `distance` in front of a camera at the origin.
struct SceneQuad
{
    const char* name;
    ColorRGBAf color;
    float distance;
    int16_t sortingOrder = 0;
    int layer = 0;
};

class ForwardLoopPixels : public ::testing::TestWithParam<int>
{
protected:
    static void SetUpTestSuite()
    {
        // The camera suite of this binary may have set the engine up already.
        if (IsCameraClassImplemented())
            return;
        InstallShaderAssetModule();
        InstallMaterialModule();
        InstallRendererModule();
        InstallTextureModule();
        InstallCameraModule();
        InstallPlayerEngineServices();
        RegisterPlayerClasses();
        InitializeEngineWithoutGraphics();
        if (!GetMessageDispatcher().IsInitialized())
            GetMessageDispatcher().Initialize();
    }

    void SetUp() override
    {
        m_Scope = std::make_unique<GLESPixelDeviceScope>(GetParam(), kSize, false);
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
        m_Scope.reset();
    }

    // Writes a camera at the origin looking along +z over black and a quad
    // per entry, then loads the scene back and wakes it as a level load does.
    void BuildAndLoad(const std::vector<SceneQuad>& quads, uint32_t cullingMask)
    {
        std::vector<int32_t> locals;
        {
            DataFolderBuilder builder;
            Camera* camera = AddMainCamera(builder, kScene);
            ASSERT_NE(camera, nullptr);
            camera->GetGameObject().QueryTransform()->SetLocalPosition(Vector3f(0, 0, 0));
            camera->SetClearFlags(Camera::kSolidColor);
            camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
            camera->SetCullingMask(cullingMask);
            // Parsed here, as the flat-colour shader is, so the materials
            // keep their colours.
            Shader* shader = builder.Create<Shader>(kScene);
            ASSERT_NE(shader, nullptr);
            ASSERT_TRUE(shader->SetScriptText(kTransparentColorShader));
            Mesh* quad = AddGridMesh(builder, kScene, "Quad", 1, 1, false);
            ASSERT_NE(quad, nullptr);
            for (const SceneQuad& q : quads)
            {
                Material* material = AddFlatColorMaterial(builder, kScene, *shader, q.name, q.color);
                ASSERT_NE(material, nullptr);
                // The material's own queue, as data sets it, puts the quads
                // among the transparent ones.
                material->SetCustomRenderQueue(3000);
                // Far wider than the view at either distance.
                const float side = 4.0f * std::fabs(q.distance);
                MeshRenderer* renderer = AddMeshRendererObject(builder, kScene, q.name, *quad, Vector3f(-side / 2, -side / 2, q.distance),
                                                               Vector3f(side, side, 1), {material});
                ASSERT_NE(renderer, nullptr);
                renderer->SetSortingOrder(q.sortingOrder);
                renderer->GetGameObject().SetLayer(q.layer);
            }
            std::vector<int> ids;
            Object::FindAllDerivedObjectIDs(0, &ids, false);
            for (int id : ids)
            {
                std::string file;
                int32_t local = 0;
                if (builder.GetLocation(id, file, local))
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

    std::vector<uint8_t> ReadScreen()
    {
        std::vector<uint8_t> pixels(size_t(kSize * kSize * 4));
        GLESTestDirectScope direct(*m_Scope->device);
        gGL.ReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(gGL.GetError(), GLenum(GL_NO_ERROR));
        return pixels;
    }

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

    std::unique_ptr<GLESPixelDeviceScope> m_Scope;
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

// Sorting order beats distance, and is signed: order 0 lies over order -1
// although it is farther away.
TEST_P(ForwardLoopPixels, SortingOrderZeroLiesOverMinusOne)
{
    BuildAndLoad({{"Green, order -1", ColorRGBAf(0, 1, 0, 1), 5, -1}, {"Red, order 0", ColorRGBAf(1, 0, 0, 1), 10, 0}}, ~0u);
    RenderFrame();
    const uint8_t expected[3] = {255, 0, 0};
    EXPECT_TRUE(AllPixelsAre(ReadScreen(), expected, "sorting-order"));
}

INSTANTIATE_TEST_SUITE_P(Devices, ForwardLoopPixels, ::testing::Values(2, 3), [](const auto& info) { return "ES" + std::to_string(info.param) + "0"; });
} // namespace
