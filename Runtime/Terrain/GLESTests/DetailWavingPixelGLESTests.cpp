// Grass drawn with the data builder's detail shaders through the player's
// render step on the real ES 2.0 and ES 3.0 devices (and, in the second run,
// through the threaded client), at two settings of the waving clock: one
// blade of billboard grass and one of waving mesh grass, seen from the side
// by an orthographic camera. With a waving amount the blade's top swings to
// the side the wave gives and back, while its foot stays where the terrain
// placed it; with no amount both clocks draw the same pixels; the waving
// tint colours the blade.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ForwardRenderLoop.h"
#include "Runtime/Camera/GLESTests/ScenePixelTestEngine.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESPixelTestSupport.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESTestDevice.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageEncodePNG.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Particles/ParticleModule.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Shaders/Assets/ScriptMapper.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/DataBuilder/TerrainShaderText.h"

namespace
{
constexpr int kScreen = 128;
// The camera sees 8 units across: 16 pixels to the unit, its centre 2
// units above the ground, straight in front of the blade.
constexpr float kOrthoSize = 4.0f;
constexpr float kPixelsPerUnit = kScreen / (2.0f * kOrthoSize);
constexpr float kCameraHeight = 2.0f;
constexpr float kBladeWidth = 2.0f;
constexpr float kBladeHeight = 4.0f;
constexpr float kStrength = 1.0f;
constexpr double kPi = 3.14159265358979323846;

struct GrassPixel
{
    UInt8 r, g, b, a;
};
using GrassScreen = std::vector<GrassPixel>;

// The blade's horizontal centre (in pixels from the left edge) in screen row
// `row` (from the bottom), or NaN when the row holds no grass; grass is what
// is not the blue background.
double BladeCentre(const GrassScreen& screen, int row, int* width = nullptr)
{
    double sum = 0.0;
    int n = 0;
    for (int x = 0; x < kScreen; ++x)
        if (screen[size_t(row * kScreen + x)].g > 20)
            sum += x + 0.5, ++n;
    if (width != nullptr)
        *width = n;
    return n > 0 ? sum / n : NAN;
}

// The screen row whose centre lies at fraction s of the blade's height.
int RowAt(double s)
{
    const double y = s * kBladeHeight - (kCameraHeight - kOrthoSize);
    return int(std::floor(y * kPixelsPerUnit));
}

double RowFraction(int row)
{
    return ((row + 0.5) / kPixelsPerUnit + (kCameraHeight - kOrthoSize)) / kBladeHeight;
}

class DetailWavingPixels : public ::testing::TestWithParam<int>
{
protected:
    static void SetUpTestSuite()
    {
        InstallTerrainModule();
        InstallParticleModule();
        EnsureScenePixelTestEngine();
    }

    void SetUp() override
    {
        m_Scope = std::make_unique<GLESPixelDeviceScope>(GetParam(), kScreen, true);
        ASSERT_NE(m_Scope->device, nullptr);
        GetRenderManager().SetWindowRect(Rectf(0, 0, kScreen, kScreen));
        InstallForwardRenderLoop();
        BuiltinTextures::Create();
        m_Time = GetTimeManagerPtr();
        if (m_Time == nullptr)
        {
            m_Time = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            GetManagerTable().SetManager(kTimeManagerSlot, m_Time);
            m_OwnTime = true;
        }
        m_PreviousMapper = GetManagerTable().GetManagerIfExists(kScriptMapperSlot);
        auto* mapper = static_cast<ScriptMapper*>(Object::Produce(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(mapper, nullptr);
        m_Objects.push_back(mapper->GetInstanceID());
        GetManagerTable().SetManager(kScriptMapperSlot, mapper);
        const char* names[3] = {kDetailBillboardShaderName, kDetailVertexLitShaderName, kDetailWavingShaderName};
        for (int mode = 0; mode < 3; ++mode)
        {
            auto* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
            ASSERT_NE(shader, nullptr);
            m_Objects.push_back(shader->GetInstanceID());
            ASSERT_TRUE(shader->SetScriptText(GetDetailShaderText(mode))) << names[mode];
            ASSERT_TRUE(shader->IsSupported()) << names[mode];
            mapper->AddShader(shader->GetInstanceID(), names[mode]);
        }
    }

    void TearDown() override
    {
        DropScene();
        GetManagerTable().SetManager(kScriptMapperSlot, m_PreviousMapper);
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::FindObjectByInstanceID(*it))
                DestroyObjectChecked(object, true);
        if (m_OwnTime)
        {
            GetManagerTable().SetManager(kTimeManagerSlot, nullptr);
            Object::DestroyImmediate(m_Time);
        }
        Renderer::UpdateAllQueuedRenderers();
        BuiltinTextures::Destroy();
        m_Scope.reset();
    }

    void DropScene()
    {
        if (m_Terrain != nullptr)
        {
            if (ITerrainManager* manager = GetTerrainManagerInterface())
                manager->RemoveTerrain(*m_Terrain);
            m_Terrain->OnDisable();
            m_Terrain->Flush();
            m_Terrain.reset();
        }
        for (auto it = m_SceneObjects.rbegin(); it != m_SceneObjects.rend(); ++it)
            if (Object* object = Object::FindObjectByInstanceID(*it))
                DestroyObjectChecked(object, true);
        m_SceneObjects.clear();
        Renderer::UpdateAllQueuedRenderers();
    }

    GameObject& MakeGameObject(const char* name)
    {
        GameObject& go = CreateGameObject(name, "Transform", nullptr);
        m_SceneObjects.push_back(go.GetInstanceID());
        return go;
    }

    // A flat terrain 16 units square with one blade of grass of `mode`
    // (white, of a white texture) in the first of its cells where it stands
    // broadside enough to the camera, the waving settings given, and the
    // camera in front of it. Answers the place of the blade's foot and the
    // phase its place adds to the wave.
    void MakeScene(int mode, float amount, float speed, const ColorRGBAf& tint)
    {
        DropScene();
        auto* texture = static_cast<Texture2D*>(ProduceObjectOfClass<Texture2D>(kMemTerrain, kCreateObjectDefault));
        ASSERT_NE(texture, nullptr);
        Object::AssignRunTimeInstanceID(texture);
        texture->Reset();
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_SceneObjects.push_back(texture->GetInstanceID());
        ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
        std::vector<ColorRGBAf> white(16, ColorRGBAf(1, 1, 1, 1));
        texture->SetPixels(0, 0, 4, 4, 16, white.data(), 0, 0);
        texture->Apply(false, false);

        auto* data = static_cast<TerrainData*>(Object::Produce(TerrainData::kClassID, 0, kMemTerrain, kCreateObjectDefault));
        ASSERT_NE(data, nullptr);
        m_SceneObjects.push_back(data->GetInstanceID());
        data->Reset();
        data->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        const int side = Heightmap::GetResolutionForLevels(1);
        ASSERT_TRUE(data->GetHeightmap().SetSamples(1, std::vector<int16_t>(size_t(side) * side, 0)));
        data->GetHeightmap().SetScale(Vector3f(16.0f / float(side - 1), 1, 16.0f / float(side - 1)));

        DetailDatabase& db = data->GetDetailDatabase();
        db.ResetGrid(1, 8);
        db.SetWavingGrassTint(tint);
        db.SetWavingGrassStrength(kStrength);
        db.SetWavingGrassAmount(amount);
        db.SetWavingGrassSpeed(speed);
        DetailPrototype blade;
        blade.prototypeTexture = PPtr<Texture2D>(texture);
        blade.renderMode = mode;
        blade.minWidth = blade.maxWidth = kBladeWidth;
        blade.minHeight = blade.maxHeight = kBladeHeight;
        blade.healthyColor = blade.dryColor = ColorRGBAf(1, 1, 1, 1);
        db.GetDetailPrototypes().push_back(blade);
        db.RefreshPrototypesIfChanged();
        DetailPatch& patch = db.GetPatches()[0];
        patch.layerIndices = {0};
        bool found = false;
        for (int cell = 18; cell < 64 && !found; ++cell)
        {
            patch.numberOfObjects.assign(64, 0);
            patch.numberOfObjects[size_t(cell)] = 1;
            Mesh* mesh = db.CreatePatchMesh(0, 0, data->GetHeightmap().GetSize(), mode, 1.0f);
            ASSERT_NE(mesh, nullptr);
            ASSERT_EQ(mesh->GetVertexCount(), 4);
            Vector3f v[4];
            Vector2f place[4];
            mesh->GetVertices(v);
            mesh->GetUv(1, place);
            DestroyObjectChecked(mesh, true);
            // The foot's corners: the same point for a billboard, its yawed
            // ends for a mesh blade.
            m_Foot = Vector3f((v[0].x + v[3].x) * 0.5f, v[0].y, (v[0].z + v[3].z) * 0.5f);
            m_PlacePhase = std::stod(kDetailWaveSpread) * place[0].x + std::stod(std::strchr(kDetailWaveSpread, ',') + 1) * place[0].y;
            found = mode == 0 || std::fabs(v[3].x - v[0].x) > 0.6f * kBladeWidth;
        }
        ASSERT_TRUE(found);

        GameObject& go = MakeGameObject("Terrain");
        m_Terrain = std::make_unique<TerrainInstance>(&go);
        m_Terrain->SetTerrainData(PPtr<TerrainData>(data));
        m_Terrain->editorRenderFlags = kTerrainDrawDetails;
        m_Terrain->castShadows = false;
        m_Terrain->OnEnable();
        ITerrainManager* manager = GetTerrainManagerInterface();
        ASSERT_NE(manager, nullptr);
        manager->AddTerrainAndSetActive(*m_Terrain);

        GameObject& eye = MakeGameObject("Camera");
        eye.QueryTransform()->SetPosition(Vector3f(m_Foot.x, kCameraHeight, m_Foot.z - 10.0f));
        std::string error;
        auto* camera = dynamic_cast<Camera*>(AddComponentFromName(eye, "Camera", &error));
        ASSERT_NE(camera, nullptr) << error;
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(kOrthoSize);
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
        m_Clock = 0.0;
        m_Time->SetTime(0.0);
    }

    // One frame of the player's render step after `seconds` of frame time:
    // the detail renderer's clock advances by them times the strength
    // times 0.05.
    GrassScreen RenderAfter(double seconds)
    {
        m_Time->SetTime(m_Time->GetCurTime() + seconds);
        m_Clock += double(float(seconds)) * kStrength * 0.05;
        PlayerLoopSteps& steps = GetPlayerLoopSteps();
        EXPECT_NE(steps.renderCameras, nullptr);
        steps.updateAllRenderers();
        m_Scope->device->BeginFrame();
        steps.renderOffscreenCameras();
        steps.renderCameras();
        m_Scope->device->EndFrame();
        const std::vector<UInt8> bytes = ReadGLESTestScreen(*m_Scope->device, kScreen);
        GrassScreen pixels(size_t(kScreen) * kScreen);
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<UInt8*>(pixels.data()));
        return pixels;
    }

    // The frame time after which the wave's phase at the blade reaches
    // `phase` (mod 2 pi) with the given speed term, going forward.
    double SecondsToPhase(double phase, float speed) const
    {
        const double rate = std::stod(kDetailWaveClockRate) * (1.0 + speed * 0.4);
        const double now = m_Clock * rate + m_PlacePhase;
        double ahead = std::fmod(phase - now, 2.0 * kPi);
        if (ahead <= 0.1)
            ahead += 2.0 * kPi;
        return ahead / rate / (kStrength * 0.05);
    }

    // The sideways swing of the blade's top, in pixels, at unit sine.
    static double TopSwing(float amount)
    {
        return amount * 6.0 * std::stod(kDetailWaveReach) * std::stod(kDetailWaveDirection) * kPixelsPerUnit;
    }

    double FootColumn() const { return kScreen * 0.5; }

    std::string ImagePath(const std::string& name) const
    {
        return PixelTestOutputFolder() + "/detail-waving-" + name + "-ES" + std::to_string(GetParam()) +
               (IsGLESTestDeviceWrapped() ? "-threaded-" : "-") + std::to_string(::getpid()) + ".png";
    }

    std::string Write(const GrassScreen& pixels, const std::string& name) const
    {
        const std::string path = ImagePath(name);
        WriteImageToPNGFile(ImageRef(kScreen, kScreen, kScreen * 4, kTexFormatRGBA32, const_cast<GrassPixel*>(pixels.data())), path);
        return path;
    }

    std::unique_ptr<GLESPixelDeviceScope> m_Scope;
    std::unique_ptr<TerrainInstance> m_Terrain;
    std::vector<int> m_Objects;
    std::vector<int> m_SceneObjects;
    Object* m_PreviousMapper = nullptr;
    TimeManager* m_Time = nullptr;
    bool m_OwnTime = false;
    Vector3f m_Foot;
    double m_PlacePhase = 0.0;
    double m_Clock = 0.0;
};

const struct
{
    int mode;
    const char* name;
} kWavingModes[] = {{0, "billboard"}, {2, "mesh"}};

// At the crest and the trough of the wave the blade leans by the whole
// swing to either side, in proportion to the height along it: its top moves
// by twice the swing, while the line through its centres meets the ground
// where the foot stands at both clocks.
TEST_P(DetailWavingPixels, TheTopSwingsAndTheFootStays)
{
    ASSERT_NE(m_Time, nullptr);
    constexpr float kAmount = 2.0f;
    constexpr float kSpeed = 0.5f;
    for (const auto& c : kWavingModes)
    {
        SCOPED_TRACE(c.name);
        MakeScene(c.mode, kAmount, kSpeed, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.0f));
        const GrassScreen crest = RenderAfter(SecondsToPhase(kPi / 2, kSpeed));
        const GrassScreen trough = RenderAfter(SecondsToPhase(3 * kPi / 2, kSpeed));
        const std::string crestPath = Write(crest, std::string(c.name) + "-crest");
        const std::string troughPath = Write(trough, std::string(c.name) + "-trough");
        std::printf("%s grass at the crest and the trough: %s, %s\n", c.name, crestPath.c_str(), troughPath.c_str());

        const int low = RowAt(0.45), high = RowAt(0.95);
        for (const auto& [screen, sign, label] : {std::tuple{&crest, 1.0, "crest"}, std::tuple{&trough, -1.0, "trough"}})
        {
            int lowWidth = 0, highWidth = 0;
            const double lowCentre = BladeCentre(*screen, low, &lowWidth), highCentre = BladeCentre(*screen, high, &highWidth);
            ASSERT_GT(lowWidth, 8) << label << ": no blade at " << low << "; see " << crestPath;
            ASSERT_GT(highWidth, 8) << label << ": no blade at " << high << "; see " << crestPath;
            const double sLow = RowFraction(low), sHigh = RowFraction(high);
            EXPECT_NEAR(highCentre, FootColumn() + sign * TopSwing(kAmount) * sHigh, 1.0) << label;
            EXPECT_NEAR(lowCentre, FootColumn() + sign * TopSwing(kAmount) * sLow, 1.0) << label;
            const double foot = lowCentre - (highCentre - lowCentre) * sLow / (sHigh - sLow);
            EXPECT_NEAR(foot, FootColumn(), 1.0) << label << ": the foot moved";
        }
        EXPECT_GT(BladeCentre(crest, high) - BladeCentre(trough, high), 1.5 * TopSwing(kAmount));
    }
}

// With no waving amount the blade stands upright at every clock: the two
// frames are the same pixels.
TEST_P(DetailWavingPixels, NoAmountHoldsTheGrassStill)
{
    ASSERT_NE(m_Time, nullptr);
    for (const auto& c : kWavingModes)
    {
        SCOPED_TRACE(c.name);
        MakeScene(c.mode, 0.0f, 0.5f, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.0f));
        const GrassScreen first = RenderAfter(SecondsToPhase(kPi / 2, 0.5f));
        const GrassScreen second = RenderAfter(SecondsToPhase(3 * kPi / 2, 0.5f));
        int differing = 0;
        for (size_t i = 0; i < first.size(); ++i)
            differing += std::abs(first[i].r - second[i].r) > 1 || std::abs(first[i].g - second[i].g) > 1 || std::abs(first[i].b - second[i].b) > 1;
        EXPECT_EQ(differing, 0) << "see " << Write(first, std::string(c.name) + "-still-first") << " and "
                                << Write(second, std::string(c.name) + "-still-second");
        int width = 0;
        EXPECT_NEAR(BladeCentre(first, RowAt(0.95), &width), FootColumn(), 1.0);
        EXPECT_GT(width, 8);
    }
}

// The tint doubled multiplies the blade's colour: a tint of half the red of
// its green and blue draws a white blade with red at half its green, blue
// equal to it.
TEST_P(DetailWavingPixels, TheWavingTintColoursTheBlade)
{
    ASSERT_NE(m_Time, nullptr);
    for (const auto& c : kWavingModes)
    {
        SCOPED_TRACE(c.name);
        MakeScene(c.mode, 0.0f, 0.5f, ColorRGBAf(0.25f, 0.5f, 0.5f, 0.0f));
        const GrassScreen screen = RenderAfter(0.5);
        int blade = 0, off = 0;
        for (const GrassPixel& p : screen)
        {
            if (p.g <= 20)
                continue;
            ++blade;
            off += std::abs(2 * int(p.r) - int(p.g)) > 3 || std::abs(int(p.b) - int(p.g)) > 2;
        }
        EXPECT_GT(blade, 200);
        EXPECT_EQ(off, 0) << "see " << Write(screen, std::string(c.name) + "-tinted");
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, DetailWavingPixels, ::testing::Values(2, 3), [](const auto& info) { return "ES" + std::to_string(info.param) + "0"; });
} // namespace
