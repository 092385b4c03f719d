// A terrain drawn by a camera through the player's render step on the real
// ES 2.0 and ES 3.0 devices (and, in the second run, through the threaded
// client), then the device's resources made again as a lost context makes
// them: the terrain gives back its patch buffers, and the next frame builds
// them again and draws the same pixels.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ForwardRenderLoop.h"
#include "Runtime/Camera/GLESTests/ScenePixelTestEngine.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESPixelTestSupport.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESTestDevice.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageEncodePNG.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Particles/ParticleModule.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
constexpr int kSize = 32;
constexpr int kLevels = 2; // 65 x 65 samples
constexpr float kSpacing = 0.5f; // 32 units square

const char* const kFlatShader = R"shader(
Shader "Test/Terrain Flat" {
  Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
  SubShader { Pass { Cull Off ZTest Always ZWrite Off Color [_Color] } }
}
)shader";

struct Pixel
{
    UInt8 r, g, b, a;
};

class TerrainReloadPixels : public ::testing::TestWithParam<int>
{
protected:
    static void SetUpTestSuite()
    {
        InstallTerrainModule();
        // Tree renderers feel the wind zones.
        InstallParticleModule();
        EnsureScenePixelTestEngine();
    }

    void SetUp() override
    {
        m_Scope = std::make_unique<GLESPixelDeviceScope>(GetParam(), kSize, true);
        ASSERT_NE(m_Scope->device, nullptr);
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
        InstallForwardRenderLoop();
        BuiltinTextures::Create();
    }

    void TearDown() override
    {
        if (m_Terrain != nullptr)
        {
            if (ITerrainManager* manager = GetTerrainManagerInterface())
                manager->RemoveTerrain(*m_Terrain);
            m_Terrain->OnDisable();
            m_Terrain->Flush();
            m_Terrain.reset();
        }
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::FindObjectByInstanceID(*it))
                DestroyObjectChecked(object, true);
        Renderer::UpdateAllQueuedRenderers();
        BuiltinTextures::Destroy();
        m_Scope.reset();
    }

    GameObject& MakeGameObject(const char* name)
    {
        GameObject& go = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(go.GetInstanceID());
        return go;
    }

    // Rolling ground of 32 x 32 units at the origin, drawn in one colour,
    // enabled as its script component enables it.
    void MakeTerrain(const ColorRGBAf& color)
    {
        auto* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
        ASSERT_NE(shader, nullptr);
        m_Objects.push_back(shader->GetInstanceID());
        ASSERT_TRUE(shader->SetScriptText(kFlatShader));
        Material* material = Material::CreateMaterial(shader, 0);
        ASSERT_NE(material, nullptr);
        m_Objects.push_back(material->GetInstanceID());
        material->SetColor(FastPropertyName("_Color").index, color);

        auto* data = static_cast<TerrainData*>(Object::Produce(TerrainData::kClassID, 0, kMemTerrain, kCreateObjectDefault));
        ASSERT_NE(data, nullptr);
        m_Objects.push_back(data->GetInstanceID());
        data->Reset();
        data->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        const int side = Heightmap::GetResolutionForLevels(kLevels);
        std::vector<int16_t> samples(size_t(side) * side);
        for (int x = 0; x < side; ++x)
            for (int z = 0; z < side; ++z)
                samples[size_t(x) * side + z] = int16_t(8000 + 6000 * std::sin(x * 0.3) * std::cos(z * 0.2));
        data->GetHeightmap().SetScale(Vector3f(kSpacing, 4, kSpacing));
        ASSERT_TRUE(data->GetHeightmap().SetSamples(kLevels, samples));

        GameObject& go = MakeGameObject("Terrain");
        m_Terrain = std::make_unique<TerrainInstance>(&go);
        m_Terrain->SetTerrainData(PPtr<TerrainData>(data));
        m_Terrain->materialTemplate = PPtr<Material>(material);
        // The heightmap alone: no trees or grass here.
        m_Terrain->editorRenderFlags = kTerrainDrawHeightmap;
        m_Terrain->castShadows = false;
        m_Terrain->OnEnable();
        ITerrainManager* manager = GetTerrainManagerInterface();
        ASSERT_NE(manager, nullptr);
        manager->AddTerrainAndSetActive(*m_Terrain);
    }

    // An orthographic camera looking straight down over the terrain's right
    // edge: the left half of the screen sees the terrain, the right half the
    // background.
    void MakeCamera(const ColorRGBAf& background)
    {
        GameObject& go = MakeGameObject("Camera");
        go.QueryTransform()->SetPosition(Vector3f(32, 50, 16));
        go.QueryTransform()->SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), float(M_PI / 2)));
        std::string error;
        auto* camera = dynamic_cast<Camera*>(AddComponentFromName(go, "Camera", &error));
        ASSERT_NE(camera, nullptr) << error;
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(16);
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(background);
        m_CameraID = camera->GetInstanceID();
    }

    // The player's render step, as the frame runs it.
    void RenderFrame()
    {
        PlayerLoopSteps& steps = GetPlayerLoopSteps();
        ASSERT_NE(steps.renderCameras, nullptr);
        steps.updateAllRenderers();
        m_Scope->device->BeginFrame();
        steps.renderOffscreenCameras();
        steps.renderCameras();
        m_Scope->device->EndFrame();
    }

    // What the device does when it finds its context was reset: every
    // resource made again, and each subsystem's reload run. Behind the
    // threaded client that is the real device's work, on this thread, with
    // the context lent to it, as the client's own recovery does it.
    void ReloadAfterLostContext()
    {
        GfxDevice& device = *m_Scope->device;
        if (!IsGLESTestDeviceWrapped())
        {
            device.ReloadResources();
            return;
        }
        GLESTestDirectScope direct(device);
        GetGLESTestRealDevice(device).ReloadResources();
    }

    // The patches of the camera's terrain renderer that hold a vertex
    // buffer.
    int PatchesWithBuffers()
    {
        const TerrainInstance::RendererRecord* record = nullptr;
        for (const TerrainInstance::RendererRecord& r : m_Terrain->GetRecords())
            if (r.cameraInstanceID == m_CameraID)
                record = &r;
        EXPECT_NE(record, nullptr);
        if (record == nullptr || record->terrainRenderer == nullptr)
            return 0;
        TerrainRenderer& renderer = *record->terrainRenderer;
        int count = 0;
        for (int level = 0; level <= renderer.GetLevels(); ++level)
        {
            const int n = 1 << (renderer.GetLevels() - level);
            for (int z = 0; z < n; ++z)
                for (int x = 0; x < n; ++x)
                    if (TerrainPatch* patch = renderer.GetPatch(x, z, level); patch != nullptr && patch->vertexBuffer != nullptr)
                        ++count;
        }
        return count;
    }

    std::vector<Pixel> ReadScreen()
    {
        const std::vector<UInt8> bytes = ReadGLESTestScreen(*m_Scope->device, kSize);
        std::vector<Pixel> pixels(size_t(kSize) * kSize);
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<UInt8*>(pixels.data()));
        return pixels;
    }

    std::string ImagePath(const char* name) const
    {
        return PixelTestOutputFolder() + "/terrain-reload-" + name + "-ES" + std::to_string(GetParam()) +
               (IsGLESTestDeviceWrapped() ? "-threaded-" : "-") + std::to_string(::getpid());
    }

    static void WritePNG(const std::vector<Pixel>& pixels, const std::string& path)
    {
        WriteImageToPNGFile(ImageRef(kSize, kSize, kSize * 4, kTexFormatRGBA32, const_cast<Pixel*>(pixels.data())), path);
    }

    // Equal within 2 in colour, or both images written beside the log.
    ::testing::AssertionResult Matches(const std::vector<Pixel>& actual, const std::vector<Pixel>& expected, const char* name)
    {
        int worst = 0, wx = 0, wy = 0;
        for (int i = 0; i < kSize * kSize; ++i)
            for (int c = 0; c < 3; ++c)
            {
                const int d = std::abs(int((&actual[size_t(i)].r)[c]) - int((&expected[size_t(i)].r)[c]));
                if (d > worst)
                    worst = d, wx = i % kSize, wy = i / kSize;
            }
        if (worst <= 2)
            return ::testing::AssertionSuccess();
        const std::string base = ImagePath(name);
        WritePNG(actual, base + "-actual.png");
        WritePNG(expected, base + "-expected.png");
        return ::testing::AssertionFailure() << name << ": off by " << worst << " at (" << wx << ", " << wy << "); see " << base
                                             << "-actual.png and -expected.png";
    }

    std::unique_ptr<GLESPixelDeviceScope> m_Scope;
    std::unique_ptr<TerrainInstance> m_Terrain;
    std::vector<int> m_Objects;
    int m_CameraID = 0;
};

TEST_P(TerrainReloadPixels, TheTerrainDrawsTheSamePixelsAfterALostContext)
{
    // The tree and detail renderers of the camera's record find no terrain
    // shaders here.
    LogCapture log;
    MakeTerrain(ColorRGBAf(0, 1, 0, 1));
    MakeCamera(ColorRGBAf(0, 0, 1, 1));
    std::vector<Pixel> expected(size_t(kSize) * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            expected[size_t(y * kSize + x)] = x < kSize / 2 ? Pixel{0, 255, 0, 255} : Pixel{0, 0, 255, 255};

    RenderFrame();
    EXPECT_TRUE(Matches(ReadScreen(), expected, "before"));
    const int buffers = PatchesWithBuffers();
    ASSERT_GT(buffers, 0);
    GfxDevice& device = *m_Scope->device;
    const int vbos = device.GetVBOCount();

    ReloadAfterLostContext();
    EXPECT_EQ(PatchesWithBuffers(), 0) << "the patch buffers of the lost context are given back";
    EXPECT_EQ(device.GetVBOCount(), vbos - buffers);

    RenderFrame();
    const std::vector<Pixel> after = ReadScreen();
    EXPECT_TRUE(Matches(after, expected, "after"));
    EXPECT_EQ(PatchesWithBuffers(), buffers);
    EXPECT_EQ(device.GetVBOCount(), vbos);
    const std::string path = ImagePath("after") + ".png";
    WritePNG(after, path);
    std::printf("the frame after the reload: %s\n", path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Devices, TerrainReloadPixels, ::testing::Values(2, 3), [](const auto& info) { return "ES" + std::to_string(info.param) + "0"; });
} // namespace
