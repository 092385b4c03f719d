// Lit scenes written by the data builder, loaded back and drawn by the
// player's camera step through the forward loop on the real ES 2.0 and
// ES 3.0 devices: the light manager picks the main directional light and
// the per-pixel lights, and the image matches the lighting computed here.
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Camera/GLESTests/ScenePixelTestEngine.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/ForwardRenderLoop.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/PrePassRenderLoop.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Tools/DataBuilder/PrePassDataBuilder.h"
#include "Tools/DataBuilder/ShaderDataBuilder.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESPixelTestSupport.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESTestDevice.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageEncodePNG.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/Camera/ShadowMaps.h"
#include "Runtime/Camera/ShadowScreenBlur.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/LightmapSettings.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Textures/TextureModule.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/FlareDataBuilder.h"
#include "Tools/DataBuilder/LightSceneBuilder.h"
#include "Tools/DataBuilder/MeshDataBuilder.h"
#include "Tools/DataBuilder/TextureDataBuilder.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Camera/LensFlare.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Player/TimeManager.h"

namespace
{
// Goes with a test's device: at the end of the test it destroys the
// materials made of built-in shaders whose names start with one of
// `shaderPrefixes`, then the built-in resources, and forgets them.
class BuiltinResourcesReset
{
public:
    explicit BuiltinResourcesReset(std::vector<std::string> shaderPrefixes = {})
        : m_ShaderPrefixes(std::move(shaderPrefixes))
    {
    }
    BuiltinResourcesReset(const BuiltinResourcesReset&) = delete;
    BuiltinResourcesReset& operator=(const BuiltinResourcesReset&) = delete;
    ~BuiltinResourcesReset()
    {
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(Material::kClassID, &ids, false);
        for (int id : ids)
            if (auto* m = dynamic_cast<Material*>(Object::FindObjectByInstanceID(id)))
                if (m->GetShader() != nullptr && MadeOfNamedShader(m->GetShader()->GetShaderName()))
                    Object::DestroyImmediate(m);
        for (const BuiltinResourceManager::Resource& r : GetBuiltinResourceManager().GetResources())
            if (Object* o = Object::FindObjectByInstanceID(r.instanceID))
                Object::DestroyImmediate(o);
        GetBuiltinResourceManager() = BuiltinResourceManager();
    }

private:
    bool MadeOfNamedShader(const std::string& name) const
    {
        for (const std::string& prefix : m_ShaderPrefixes)
            if (name.rfind(prefix, 0) == 0)
                return true;
        return false;
    }

    std::vector<std::string> m_ShaderPrefixes;
};

constexpr int kSize = 64;
constexpr const char* kScene = "level0";

class LightPixels : public ::testing::TestWithParam<int>
{
protected:
    static void SetUpTestSuite()
    {
        EnsureScenePixelTestEngine();
    }

    void SetUp() override
    {
        m_Scope = std::make_unique<GLESPixelDeviceScope>(GetParam(), kSize, true);
        ASSERT_NE(m_Scope->device, nullptr);
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
        InstallForwardRenderLoop();
        BuiltinTextures::Create();
        m_Folder = PixelTestOutputFolder() + "/lights-" + std::to_string(::getpid()) + "-es" + std::to_string(GetParam()) +
                   (IsGLESTestDeviceWrapped() ? "-threaded" : "");
        DeleteFileOrDirectory(m_Folder);
        ASSERT_TRUE(CreateDirectoryRecursive(m_Folder));
        SetBaseDirectoryForRelativePaths(m_Folder);
        m_Manager = CreatePersistentManager();
    }

    // Destroys what the case loaded, so that another scene may follow.
    void UnloadScene()
    {
        for (auto it = m_Loaded.rbegin(); it != m_Loaded.rend(); ++it)
            if (auto* go = dynamic_cast<GameObject*>(Object::FindObjectByInstanceID(*it)))
                DestroyObjectChecked(go, true);
        for (int id : m_Assets)
            if (Object* o = Object::FindObjectByInstanceID(id))
                Object::DestroyImmediate(o);
        m_Loaded.clear();
        m_Assets.clear();
        Renderer::UpdateAllQueuedRenderers();
    }

    // The built-in shaders, the light volumes and the pre-pass shaders (and
    // the camera depth shaders where asked) as the case's built-in data.
    bool WritePrePassLibrary(bool withCameraDepth, bool withSoftCookie = false)
    {
        DataFolderBuilder builder;
        AddBuiltinShaderData(builder);
        AddLightVolumeMeshes(builder);
        AddPrePassShaderData(builder);
        if (withCameraDepth)
            AddCameraDepthShaderData(builder);
        if (withSoftCookie && AddSoftSpotCookie(builder) == nullptr)
            return false;
        if (!builder.WriteFolder(m_Folder + "/Library"))
            return false;
        GetBuiltinResourceManager().InitializeResources();
        return true;
    }

    void TearDown() override
    {
        UnloadScene();
        if (m_Manager != nullptr)
            DestroyPersistentManager();
        ResetBaseDirectoryForRelativePaths();
        DeleteFileOrDirectory(m_Folder);
        BuiltinTextures::Destroy();
        GetManagerTable().SetManager(kRenderSettingsSlot, nullptr);
        GetManagerTable().SetManager(kLightmapSettingsSlot, nullptr);
        if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
            pool->ReleaseAll();
        m_Scope.reset();
    }

    // Writes the lit quad scene and the lights, loads it back and wakes it
    // as a level load does.
    void BuildAndLoad(const ColorRGBAf& albedo, const std::vector<LightSceneObject>& lights, const std::function<void(DataFolderBuilder&)>& more = {},
                      bool vertexLit = false, bool prePass = false)
    {
        std::vector<int32_t> locals;
        {
            DataFolderBuilder builder;
            if (prePass)
                ASSERT_NE(AddPrePassQuadScene(builder, kScene, albedo), nullptr);
            else
                ASSERT_NE(AddLitQuadScene(builder, kScene, albedo, vertexLit), nullptr);
            for (const LightSceneObject& l : lights)
                ASSERT_NE(AddLightObject(builder, kScene, l), nullptr);
            if (more)
                more(builder);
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
        // The level's managers are in place before its objects wake, as in a
        // level load: lights read the render settings when they register.
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(RenderSettings::kClassID, &ids, false);
        for (int id : ids)
            if (auto* settings = dynamic_cast<RenderSettings*>(Object::FindObjectByInstanceID(id)))
                GetManagerTable().SetManager(kRenderSettingsSlot, settings);
        Object::FindAllDerivedObjectIDs(LightmapSettings::kClassID, &ids, false);
        for (int id : ids)
            if (auto* settings = dynamic_cast<LightmapSettings*>(Object::FindObjectByInstanceID(id)))
                GetManagerTable().SetManager(kLightmapSettingsSlot, settings);
        for (GameObject* go : roots)
        {
            m_Loaded.push_back(go->GetInstanceID());
            go->ActivateHierarchy(0);
        }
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

    // Every colour channel within 2 of the expected image, or both images
    // written beside the log.
    ::testing::AssertionResult PixelsAre(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected, const char* name)
    {
        int worst = 0, at = 0;
        for (size_t i = 0; i < actual.size(); i += 4)
            for (size_t c = 0; c < 3; ++c)
            {
                const int d = std::abs(int(actual[i + c]) - int(expected[i + c]));
                if (d > worst)
                    worst = d, at = int(i + c);
            }
        if (worst <= 2)
            return ::testing::AssertionSuccess();
        const std::string base = PixelTestOutputFolder() + "/lights-" + name + "-ES" + std::to_string(GetParam()) +
                                 (IsGLESTestDeviceWrapped() ? "-threaded" : "");
        WriteImageToPNGFile(ImageRef(kSize, kSize, kSize * 4, kTexFormatRGBA32, const_cast<uint8_t*>(actual.data())), base + "-actual.png");
        std::vector<uint8_t> e = expected;
        WriteImageToPNGFile(ImageRef(kSize, kSize, kSize * 4, kTexFormatRGBA32, e.data()), base + "-expected.png");
        return ::testing::AssertionFailure() << "channel off by " << worst << " (" << int(actual[size_t(at)]) << " for " << int(expected[size_t(at)])
                                             << " at pixel " << (at / 4) % kSize << ", " << (at / 4) / kSize << "); images in " << base
                                             << "-actual.png and -expected.png";
    }

    // The pre-pass lighting step's shadows of a spot or point light; a
    // spot light falls off by "Soft.psd" when the data have it.
    void PrePassShadowCase(int type, bool softCookie = false);
    // A pre-pass spot light's cookie: its own, the default one, or none
    // at all when the data have no default one.
    enum class SpotCookie
    {
        kOwn,
        kDefault,
        kNone
    };
    void PrePassSpotCookieCase(SpotCookie kind);

    static int OnlyCameraPath()
    {
        std::vector<Camera*> cameras = GetRenderManager().GetAllCameras();
        return cameras.size() == 1 ? cameras[0]->CalculateRenderingPath() : -1;
    }

    static Light* FindLight(const char* name)
    {
        for (Light& light : GetLightManager().GetAllLights())
            if (std::string(light.GetGameObject().GetName()) == name)
                return &light;
        return nullptr;
    }

    std::unique_ptr<GLESPixelDeviceScope> m_Scope;
    PersistentManager* m_Manager = nullptr;
    std::string m_Folder;
    std::vector<int> m_Loaded;
    std::vector<int> m_Assets;
};

// The stencil calls the device makes, as (function, reference, read mask,
// write mask) in call order; the write mask is the one in force at the
// stencil function's call.
struct StencilCall
{
    GLenum func;
    GLint ref;
    GLuint readMask;
    GLuint writeMask;
    bool maskSet = false;
    bool operator==(const StencilCall& o) const { return func == o.func && ref == o.ref && readMask == o.readMask && writeMask == o.writeMask; }
};
std::mutex g_StencilLogLock;
std::vector<StencilCall> g_StencilLog;
PFNGLSTENCILFUNCPROC g_RealStencilFunc = nullptr;
PFNGLSTENCILFUNCSEPARATEPROC g_RealStencilFuncSeparate = nullptr;
PFNGLSTENCILMASKPROC g_RealStencilMask = nullptr;
void GL_APIENTRY LogStencilFunc(GLenum func, GLint ref, GLuint mask)
{
    {
        std::lock_guard<std::mutex> lock(g_StencilLogLock);
        g_StencilLog.push_back({func, ref, mask, 0, false});
    }
    g_RealStencilFunc(func, ref, mask);
}
void GL_APIENTRY LogStencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask)
{
    if (face != GL_BACK)
    {
        std::lock_guard<std::mutex> lock(g_StencilLogLock);
        g_StencilLog.push_back({func, ref, mask, 0, false});
    }
    g_RealStencilFuncSeparate(face, func, ref, mask);
}
void GL_APIENTRY LogStencilMask(GLuint mask)
{
    {
        std::lock_guard<std::mutex> lock(g_StencilLogLock);
        // The device sets the write mask right after the function: it
        // belongs to the last call (later masks, of clears, do not).
        if (!g_StencilLog.empty() && !g_StencilLog.back().maskSet)
        {
            g_StencilLog.back().writeMask = mask;
            g_StencilLog.back().maskSet = true;
        }
    }
    g_RealStencilMask(mask);
}
struct StencilLogScope
{
    StencilLogScope()
    {
        g_StencilLog.clear();
        g_RealStencilFunc = gGL.StencilFunc;
        g_RealStencilFuncSeparate = gGL.StencilFuncSeparate;
        g_RealStencilMask = gGL.StencilMask;
        gGL.StencilFunc = &LogStencilFunc;
        gGL.StencilFuncSeparate = &LogStencilFuncSeparate;
        gGL.StencilMask = &LogStencilMask;
    }
    ~StencilLogScope()
    {
        gGL.StencilFunc = g_RealStencilFunc;
        gGL.StencilFuncSeparate = g_RealStencilFuncSeparate;
        gGL.StencilMask = g_RealStencilMask;
    }
    std::vector<StencilCall> Calls()
    {
        std::lock_guard<std::mutex> lock(g_StencilLogLock);
        return g_StencilLog;
    }
};

// What the lit shader draws at world point p of the quad (normal -z), for
// the lights as loaded: ambient plus each light's diffuse term, attenuated
// for point lights by the normalised squared distance.
Vector3f LightAt(const Light& light, const Vector3f& p)
{
    const Vector3f n(0, 0, -1);
    Vector3f l;
    float atten = 1.0f;
    if (light.GetType() == Light::kDirectional)
        l = -light.GetWorldDirection();
    else
    {
        l = light.GetWorldPosition() - p;
        const float range = light.GetRange();
        atten = LightAttenuateNormalized(Dot(l, l) / (range * range));
        l = l / Magnitude(l);
    }
    const float k = std::max(Dot(n, l), 0.0f) * atten;
    const ColorRGBAf& c = light.GetConvertedFinalColor();
    return Vector3f(c.r * k, c.g * k, c.b * k);
}

std::vector<uint8_t> ExpectedImage(const ColorRGBAf& albedo, const std::vector<const Light*>& lights)
{
    std::vector<uint8_t> out(size_t(kSize * kSize * 4), 255);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const Vector3f p((float(x) + 0.5f) / kSize * 2 - 1, (float(y) + 0.5f) / kSize * 2 - 1, LitSceneLayout::kQuadZ);
            const float a = LitSceneLayout::kAmbient;
            Vector3f sum(a, a, a);
            for (const Light* light : lights)
                sum += LightAt(*light, p);
            const float rgb[3] = {albedo.r * sum.x, albedo.g * sum.y, albedo.b * sum.z};
            for (int c = 0; c < 3; ++c)
                out[size_t((y * kSize + x) * 4 + c)] = uint8_t(std::clamp(rgb[c], 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    return out;
}

// A directional light tilted away from the view and a point light over the
// quad's upper right: the directional one is the main light of the base
// pass, the important point light gets the additional pass, drawn inside
// its screen rectangle only.
TEST_P(LightPixels, DirectionalAndPointLightOnALitQuad)
{
    const ColorRGBAf albedo(0.8f, 0.7f, 0.9f, 1);
    LightSceneObject sun;
    sun.name = "Sun";
    sun.type = Light::kDirectional;
    sun.eulerAngles = Vector3f(40, 20, 0);
    sun.color = ColorRGBAf(0.5f, 0.4f, 0.2f, 1);
    LightSceneObject lamp;
    lamp.name = "Lamp";
    lamp.type = Light::kPoint;
    lamp.position = Vector3f(0.4f, 0.3f, -0.5f);
    lamp.range = 1.2f;
    lamp.color = ColorRGBAf(0.1f, 0.6f, 0.8f, 1);
    lamp.intensity = 1.5f;
    lamp.renderMode = Light::kRenderImportant;
    BuildAndLoad(albedo, {sun, lamp});
    const Light* s = FindLight("Sun");
    const Light* l = FindLight("Lamp");
    ASSERT_NE(s, nullptr);
    ASSERT_NE(l, nullptr);
    RenderFrame();
    EXPECT_TRUE(PixelsAre(ReadScreen(), ExpectedImage(albedo, {s, l}), "directional-and-point"));
}

// Without lights the base pass draws the ambient term alone.
TEST_P(LightPixels, AmbientOnlyWithoutLights)
{
    const ColorRGBAf albedo(1, 0.5f, 0.25f, 1);
    BuildAndLoad(albedo, {});
    RenderFrame();
    EXPECT_TRUE(PixelsAre(ReadScreen(), ExpectedImage(albedo, {}), "ambient"));
}

// A point light of automatic render mode with no pixel lights allowed by the
// quality level is not drawn per pixel; one whose culling mask leaves out
// the quad's layer does not light it at all.
TEST_P(LightPixels, LightsOutsideTheMaskOrBelowThePixelCountAreNotDrawnPerPixel)
{
    const ColorRGBAf albedo(0.6f, 0.6f, 0.6f, 1);
    LightSceneObject lamp;
    lamp.name = "Auto Lamp";
    lamp.type = Light::kPoint;
    lamp.position = Vector3f(0, 0, -0.5f);
    lamp.range = 2.0f;
    LightSceneObject sun;
    sun.name = "Masked Sun";
    sun.type = Light::kDirectional;
    BuildAndLoad(albedo, {lamp, sun});
    Light* masked = FindLight("Masked Sun");
    ASSERT_NE(masked, nullptr);
    masked->SetCullingMask(~1u);
    RenderFrame();
    EXPECT_TRUE(PixelsAre(ReadScreen(), ExpectedImage(albedo, {}), "not-per-pixel"));
}

// The current quality level with shadows of the highest resolution within
// 20 units (hard only, or with `shadows` 2 soft ones too) in `cascades`
// splits, put back afterwards.
class QualityShadowsScope
{
public:
    explicit QualityShadowsScope(int shadows = 1, int cascades = 1)
    {
        QualitySettings* quality = GetQualitySettingsPtr();
        if (quality == nullptr)
        {
            quality = dynamic_cast<QualitySettings*>(Object::Produce(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            quality->Reset();
            GetManagerTable().SetManager(kQualitySettingsSlot, quality);
            m_Made = quality;
        }
        m_Level = &quality->GetLevels().at(size_t(quality->GetCurrentIndex()));
        m_Saved = *m_Level;
        m_Level->shadows = shadows;
        m_Level->shadowResolution = 3;
        m_Level->shadowDistance = 20.0f;
        m_Level->shadowProjection = 0;
        m_Level->shadowCascades = cascades;
    }
    ~QualityShadowsScope()
    {
        *m_Level = m_Saved;
        if (m_Made != nullptr)
        {
            GetManagerTable().SetManager(kQualitySettingsSlot, nullptr);
            Object::DestroyImmediate(m_Made);
        }
    }

private:
    QualitySetting* m_Level = nullptr;
    QualitySetting m_Saved;
    QualitySettings* m_Made = nullptr;
};

// Whether the ray from p towards the light (against `direction`) passes
// through the box.
bool RayHitsBox(const Vector3f& p, const Vector3f& direction, const Vector3f& mn, const Vector3f& mx)
{
    const Vector3f d = -direction;
    float t0 = 0.0f, t1 = 1e9f;
    for (int k = 0; k < 3; ++k)
    {
        const float o = (&p.x)[k], v = (&d.x)[k], lo = (&mn.x)[k], hi = (&mx.x)[k];
        if (std::fabs(v) < 1e-8f)
        {
            if (o < lo || o > hi)
                return false;
            continue;
        }
        float a = (lo - o) / v, b = (hi - o) / v;
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    return t0 <= t1;
}

// A shadow-casting cube between the camera and the quad, lit by a tilted
// directional light with hard shadows: the quad is dark where the light's
// ray to it passes the cube. llvmpipe samples the shadow map texel by
// texel, so pixels on the shadow's and the cube's edges may go either way:
// at most 1 % of the pixels may be off by more than 2, the rest match
// within 2, and the shadow's centre and a lit point must match.
TEST_P(LightPixels, ShadowedQuadUnderACube)
{
    if (!DeviceSupportsShadows())
        GTEST_SKIP() << "the device has no shadow maps";
    QualityShadowsScope quality;
    const ColorRGBAf albedo(0.8f, 0.8f, 0.8f, 1);
    const ColorRGBAf cubeAlbedo(0.9f, 0.3f, 0.2f, 1);
    const Vector3f cubeCentre(-0.3f, 0.25f, -0.6f);
    const float cubeSize = 0.4f;
    LightSceneObject sun;
    sun.name = "Sun";
    sun.type = Light::kDirectional;
    sun.eulerAngles = Vector3f(-30, -35, 0);
    sun.color = ColorRGBAf(0.7f, 0.7f, 0.6f, 1);
    sun.shadows = 1;
    BuildAndLoad(albedo, {sun}, [&](DataFolderBuilder& builder) { ASSERT_NE(AddLitCube(builder, kScene, cubeCentre, cubeSize, cubeAlbedo), nullptr); });
    const Light* light = FindLight("Sun");
    ASSERT_NE(light, nullptr);
    RenderFrame();
    const std::vector<uint8_t> actual = ReadScreen();

    const Vector3f half(cubeSize / 2, cubeSize / 2, cubeSize / 2);
    const Vector3f mn = cubeCentre - half, mx = cubeCentre + half;
    const Vector3f dir = light->GetWorldDirection();
    const ColorRGBAf& c = light->GetConvertedFinalColor();
    const float ndl = std::max(Dot(Vector3f(0, 0, -1), -dir), 0.0f);
    std::vector<uint8_t> expected(actual.size(), 255);
    int shadowX = -1, shadowY = -1, shadowCount = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const Vector3f p((float(x) + 0.5f) / kSize * 2 - 1, (float(y) + 0.5f) / kSize * 2 - 1, LitSceneLayout::kQuadZ);
            const bool onCube = p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y;
            const ColorRGBAf& a = onCube ? cubeAlbedo : albedo;
            const bool shadowed = !onCube && RayHitsBox(p, dir, mn, mx);
            if (shadowed)
            {
                shadowX += x, shadowY += y, ++shadowCount;
            }
            const float k = shadowed ? 0.0f : ndl;
            const float amb = LitSceneLayout::kAmbient;
            const float rgb[3] = {a.r * (amb + c.r * k), a.g * (amb + c.g * k), a.b * (amb + c.b * k)};
            for (int ch = 0; ch < 3; ++ch)
                expected[size_t((y * kSize + x) * 4 + ch)] = uint8_t(std::clamp(rgb[ch], 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    ASSERT_GT(shadowCount, 40) << "the scene must throw a visible shadow";
    int off = 0;
    for (size_t i = 0; i < actual.size(); i += 4)
        for (size_t ch = 0; ch < 3; ++ch)
            if (std::abs(int(actual[i + ch]) - int(expected[i + ch])) > 2)
            {
                ++off;
                break;
            }
    const size_t centre = size_t((((shadowY + 1) / shadowCount) * kSize + (shadowX + 1) / shadowCount) * 4);
    const size_t lit = size_t((4 * kSize + kSize - 4) * 4);
    bool points = true;
    for (size_t ch = 0; ch < 3; ++ch)
        points = points && std::abs(int(actual[centre + ch]) - int(expected[centre + ch])) <= 2 &&
                 std::abs(int(actual[lit + ch]) - int(expected[lit + ch])) <= 2;
    if (off > kSize * kSize / 100 || !points)
    {
        EXPECT_TRUE(PixelsAre(actual, expected, "shadow")) << off << " pixels off";
    }
}

// A spot and a point light over the quad, each an important additional
// light with hard shadows and the cube between it and the quad: the
// additional pass adds the light only where the light's ray to the quad
// passes the cube's shadow map (the spot's perspective depth map, the point
// light's cube map of distances). Edges are llvmpipe's as above: at most 1 %
// of the pixels may differ by more than 2, and the shadow's centre and a lit
// point must match.
TEST_P(LightPixels, ShadowsOfSpotAndPointLights)
{
    if (!DeviceSupportsShadows())
        GTEST_SKIP() << "the device has no shadow maps";
    const ColorRGBAf albedo(0.8f, 0.8f, 0.8f, 1);
    const ColorRGBAf cubeAlbedo(0.9f, 0.3f, 0.2f, 1);
    const Vector3f cubeCentre(-0.3f, 0.25f, -0.6f);
    const float cubeSize = 0.4f;
    for (int type : {int(Light::kSpot), int(Light::kPoint)})
    {
        SCOPED_TRACE(type == Light::kSpot ? "spot" : "point");
        QualityShadowsScope quality;
        LightSceneObject lamp;
        lamp.name = "Lamp";
        lamp.type = type;
        lamp.position = Vector3f(0.1f, -0.1f, -2.0f);
        lamp.range = 6.0f;
        lamp.spotAngle = 100.0f;
        lamp.intensity = 2.0f;
        lamp.color = ColorRGBAf(0.8f, 0.8f, 0.7f, 1);
        lamp.renderMode = Light::kRenderImportant;
        lamp.shadows = 1;
        lamp.shadowBias = 0.002f;
        BuildAndLoad(albedo, {lamp}, [&](DataFolderBuilder& builder) { ASSERT_NE(AddLitCube(builder, kScene, cubeCentre, cubeSize, cubeAlbedo), nullptr); });
        const Light* light = FindLight("Lamp");
        ASSERT_NE(light, nullptr);
        RenderFrame();
        const std::vector<uint8_t> actual = ReadScreen();
        const Vector3f half(cubeSize / 2, cubeSize / 2, cubeSize / 2);
        const Vector3f mn = cubeCentre - half, mx = cubeCentre + half;
        std::vector<uint8_t> expected(actual.size(), 255);
        int shadowX = 0, shadowY = 0, shadowCount = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                Vector3f p((float(x) + 0.5f) / kSize * 2 - 1, (float(y) + 0.5f) / kSize * 2 - 1, LitSceneLayout::kQuadZ);
                const bool onCube = p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y;
                if (onCube)
                    p.z = mn.z;
                const ColorRGBAf& a = onCube ? cubeAlbedo : albedo;
                const Vector3f toPoint = p - light->GetWorldPosition();
                const bool shadowed = !onCube && RayHitsBox(p, toPoint / Magnitude(toPoint), mn, mx);
                if (shadowed)
                    shadowX += x, shadowY += y, ++shadowCount;
                const Vector3f lit = shadowed ? Vector3f(0, 0, 0) : LightAt(*light, p);
                const float amb = LitSceneLayout::kAmbient;
                const float rgb[3] = {a.r * (amb + lit.x), a.g * (amb + lit.y), a.b * (amb + lit.z)};
                for (int ch = 0; ch < 3; ++ch)
                    expected[size_t((y * kSize + x) * 4 + ch)] = uint8_t(std::clamp(rgb[ch], 0.0f, 1.0f) * 255.0f + 0.5f);
            }
        ASSERT_GT(shadowCount, 40) << "the scene must throw a visible shadow";
        int off = 0;
        for (size_t i = 0; i < actual.size(); i += 4)
            for (size_t ch = 0; ch < 3; ++ch)
                if (std::abs(int(actual[i + ch]) - int(expected[i + ch])) > 2)
                {
                    ++off;
                    break;
                }
        const size_t centre = size_t(((shadowY / shadowCount) * kSize + shadowX / shadowCount) * 4);
        const size_t litPoint = size_t((4 * kSize + kSize - 4) * 4);
        bool points = true;
        for (size_t ch = 0; ch < 3; ++ch)
            points = points && std::abs(int(actual[centre + ch]) - int(expected[centre + ch])) <= 2 &&
                     std::abs(int(actual[litPoint + ch]) - int(expected[litPoint + ch])) <= 2;
        if (off > kSize * kSize / 100 || !points)
        {
            EXPECT_TRUE(PixelsAre(actual, expected, type == Light::kSpot ? "spot-shadow" : "point-shadow")) << off << " pixels off";
        }
        // Without shadows the light reaches the whole quad.
        Light* lamp2 = FindLight("Lamp");
        lamp2->SetShadows(0);
        RenderFrame();
        std::vector<uint8_t> unshadowed = ReadScreen();
        EXPECT_NE(unshadowed[centre], actual[centre]) << "the shadow comes from the light's map";
        TearDown();
        SetUp();
    }
}

// A camera on the vertex-lit path draws the quad's VERTEX pass with the
// directional light as its first vertex light.
TEST_P(LightPixels, VertexLitPathLightsThroughTheVertexLights)
{
    const ColorRGBAf albedo(0.9f, 0.6f, 0.3f, 1);
    LightSceneObject sun;
    sun.name = "Sun";
    sun.type = Light::kDirectional;
    sun.eulerAngles = Vector3f(30, 20, 0);
    sun.color = ColorRGBAf(0.6f, 0.8f, 0.5f, 1);
    BuildAndLoad(albedo, {sun}, {}, true);
    const Light* s = FindLight("Sun");
    ASSERT_NE(s, nullptr);
    RenderFrame();
    const float ndl = std::max(Dot(Vector3f(0, 0, -1), -s->GetWorldDirection()), 0.0f);
    const ColorRGBAf& c = s->GetConvertedFinalColor();
    const uint8_t rgb[3] = {uint8_t(std::min(albedo.r * (0.1f + c.r * ndl), 1.0f) * 255 + 0.5f),
                            uint8_t(std::min(albedo.g * (0.1f + c.g * ndl), 1.0f) * 255 + 0.5f),
                            uint8_t(std::min(albedo.b * (0.1f + c.b * ndl), 1.0f) * 255 + 0.5f)};
    std::vector<uint8_t> expected(size_t(kSize * kSize * 4), 255);
    for (size_t i = 0; i < expected.size(); i += 4)
        for (int ch = 0; ch < 3; ++ch)
            expected[i + size_t(ch)] = rgb[ch];
    EXPECT_TRUE(PixelsAre(ReadScreen(), expected, "vertex-lit"));
}

// Light probes written by the data builder add their light to the
// harmonics of a renderer that asks for them: the quad's ambient term is the
// scene's plus the probes'.
TEST_P(LightPixels, LightProbesAddToTheAmbientTerm)
{
    const ColorRGBAf albedo(0.8f, 0.9f, 0.7f, 1);
    const ColorRGBAf probeLight(0.3f, 0.2f, 0.1f, 1);
    BuildAndLoad(albedo, {}, [&](DataFolderBuilder& builder) {
        ASSERT_NE(AddUniformLightProbes(builder, kScene, probeLight), nullptr);
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(MeshRenderer::kClassID, &ids, false);
        for (int id : ids)
            if (auto* renderer = dynamic_cast<MeshRenderer*>(Object::FindObjectByInstanceID(id)))
                renderer->m_UseLightProbes = true;
    });
    RenderFrame();
    const float a = LitSceneLayout::kAmbient;
    const float rgb[3] = {albedo.r * (a + probeLight.r), albedo.g * (a + probeLight.g), albedo.b * (a + probeLight.b)};
    std::vector<uint8_t> expected(size_t(kSize * kSize * 4), 255);
    for (size_t i = 0; i < expected.size(); i += 4)
        for (int ch = 0; ch < 3; ++ch)
            expected[i + size_t(ch)] = uint8_t(rgb[ch] * 255.0f + 0.5f);
    EXPECT_TRUE(PixelsAre(ReadScreen(), expected, "light-probes"));
}

// "Lit/Lightmapped": the colour times the lightmap at the first texture
// coordinates under the lightmap's scale and offset, in the forward base
// pass, the vertex-lit lightmapped pass and the pre-pass final pass;
// magenta where a pass draws without a lightmap.
std::string LightmappedShaderText()
{
    std::string s = "Shader \"Lit/Lightmapped\" {\n  Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n  SubShader {\n"
                    "    Tags { \"RenderType\" = \"Opaque\" }\n";
    for (const char* mode : {"FORWARDBASE", "VERTEXLM", "PREPASSBASE", "PREPASSFINAL"})
    {
        const bool normals = std::string(mode) == "PREPASSBASE";
        s += std::string("    Pass {\n      Tags { \"LIGHTMODE\" = \"") + mode + "\" }\n      Cull Off ZWrite On ZTest LEqual\n      Program \"vp\" {\n";
        for (int es3 = 0; es3 < 2; ++es3)
            for (int on = 0; on < (normals ? 1 : 2); ++on)
            {
                const std::string attr = es3 ? "in" : "attribute", out = es3 ? "out" : "varying", in = es3 ? "in" : "varying";
                s += std::string("        SubProgram \"") + (es3 ? "gles3 " : "gles ") + "\" { " + (on ? "Keywords { \"LIGHTMAP_ON\" } " : "") +
                     (es3 ? "\"!!GLES3#version 300 es\n" : "\"!!GLES\n");
                s += "#ifdef VERTEX\n" + attr + " vec4 _glesVertex;\n" + attr + " vec4 _glesMultiTexCoord0;\n" +
                     "uniform highp mat4 glstate_matrix_mvp;\nuniform highp vec4 tevlo_LightmapST;\n" + out + " highp vec2 uv;\n" +
                     "void main() { uv = _glesMultiTexCoord0.xy * tevlo_LightmapST.xy + tevlo_LightmapST.zw; gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                     "#endif\n#ifdef FRAGMENT\nuniform highp vec4 _Color;\nuniform sampler2D tevlo_Lightmap;\n" + in + " highp vec2 uv;\n";
                s += es3 ? "out mediump vec4 _glesFragColor;\n#define OUTPUT _glesFragColor\n#define TEX texture\n" : "#define OUTPUT gl_FragColor\n#define TEX texture2D\n";
                if (normals)
                    s += "void main() { OUTPUT = vec4(0.5, 0.5, 0.0, 1.0); }\n";
                else if (on)
                    s += "void main() { OUTPUT = vec4(_Color.rgb * TEX(tevlo_Lightmap, uv).rgb, 1.0); }\n";
                else
                    s += "void main() { OUTPUT = vec4(1.0, 0.0, 1.0, 1.0); }\n";
                s += "#endif\n\" }\n";
            }
        s += "      }\n    }\n";
    }
    s += "  }\n  Fallback Off\n}\n";
    return s;
}

// A quad written with lightmap index 0, a lightmap scale and offset and a
// 2 x 2 lightmap in the scene's lightmap settings shows the lightmap's
// texels on every rendering path: the forward base pass, the vertex-lit
// path's lightmapped pass and the pre-pass final pass each get the
// lightmap keyword, the texture and the scale and offset. The quad spans
// texture coordinates 0..1 over -1.5..1.5, the view -1..1; with the offset
// 0.25 in u the texel columns meet at x = -0.75, the rows at y = 0.
TEST_P(LightPixels, LightmappedQuadShowsItsLightmapOnEveryPath)
{
    const ColorRGBAf texels[4] = {ColorRGBAf(1, 0.2f, 0.2f, 1), ColorRGBAf(0.2f, 1, 0.2f, 1), ColorRGBAf(0.2f, 0.2f, 1, 1), ColorRGBAf(1, 1, 0.4f, 1)};
    const ColorRGBAf albedo(0.9f, 0.8f, 0.7f, 1);
    const Vector4f st(1.0f, 1.0f, 0.25f, 0.0f);
    struct Case
    {
        const char* name;
        int path;
    };
    const Case cases[] = {{"lightmap-forward", 1}, {"lightmap-vertex-lit", 0}, {"lightmap-prepass", 2}};
    // The pre-pass case's lighting material goes with this test's device.
    const BuiltinResourcesReset reset({"Hidden/Internal-PrePassLighting"});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.path == 2)
        {
            ASSERT_TRUE(WritePrePassLibrary(false));
            if (!PrePassSupportedByDevice())
                continue;
        }
        BuildAndLoad(albedo, {}, [&](DataFolderBuilder& builder) {
            Shader* shader = builder.Create<Shader>(kScene);
            ASSERT_NE(shader, nullptr);
            ASSERT_TRUE(shader->SetScriptText(LightmappedShaderText()));
            Texture2D* lightmap = AddProjectorCookie(builder, kScene, texels);
            ASSERT_NE(lightmap, nullptr);
            ASSERT_NE(AddLightmapSettings(builder, kScene, {lightmap}, 0), nullptr);
            std::vector<int> ids;
            Object::FindAllDerivedObjectIDs(Material::kClassID, &ids, false);
            for (int id : ids)
                if (auto* material = dynamic_cast<Material*>(Object::FindObjectByInstanceID(id)))
                    if (std::string(material->GetName()) == "Lit Material")
                        material->SetShader(shader);
            Object::FindAllDerivedObjectIDs(MeshRenderer::kClassID, &ids, false);
            for (int id : ids)
                if (auto* renderer = dynamic_cast<MeshRenderer*>(Object::FindObjectByInstanceID(id)))
                {
                    renderer->SetLightmapIndexInt(0);
                    renderer->m_LightmapTilingOffset = st;
                }
            for (Camera* camera : GetRenderManager().GetAllCameras())
                camera->SetRenderingPath(c.path);
            std::vector<int> cameras;
            Object::FindAllDerivedObjectIDs(Camera::kClassID, &cameras, false);
            for (int id : cameras)
                if (auto* camera = dynamic_cast<Camera*>(Object::FindObjectByInstanceID(id)))
                {
                    camera->SetRenderingPath(c.path);
                    camera->SetNear(1.0f);
                    camera->SetFar(20.0f);
                }
        });
        ASSERT_EQ(OnlyCameraPath(), c.path);
        RenderFrame();
        std::vector<uint8_t> expected(size_t(kSize * kSize * 4), 255);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                const float wx = (float(x) + 0.5f) / kSize * 2 - 1, wy = (float(y) + 0.5f) / kSize * 2 - 1;
                const float u = (wx + 1.5f) / 3.0f * st.x + st.z, v = (wy + 1.5f) / 3.0f * st.y + st.w;
                const ColorRGBAf& t = texels[(v < 0.5f ? 0 : 2) + (u < 0.5f ? 0 : 1)];
                const float rgb[3] = {albedo.r * t.r, albedo.g * t.g, albedo.b * t.b};
                for (int ch = 0; ch < 3; ++ch)
                    expected[size_t((y * kSize + x) * 4 + ch)] = uint8_t(std::clamp(rgb[ch], 0.0f, 1.0f) * 255.0f + 0.5f);
            }
        EXPECT_TRUE(PixelsAre(ReadScreen(), expected, c.name));
        UnloadScene();
        GetManagerTable().SetManager(kRenderSettingsSlot, nullptr);
        GetManagerTable().SetManager(kLightmapSettingsSlot, nullptr);
    }
}

// Bilinear lookup of an alpha texture of n x n texels with clamped edges,
// as the device samples it.
float SampleAlphaClamped(const std::vector<float>& alpha, int n, float u, float v)
{
    const float s = u * float(n) - 0.5f, t = v * float(n) - 0.5f;
    const int x0 = int(std::floor(s)), y0 = int(std::floor(t));
    const float fx = s - float(x0), fy = t - float(y0);
    auto at = [&](int x, int y) { return alpha[size_t(std::clamp(y, 0, n - 1) * n + std::clamp(x, 0, n - 1))]; };
    return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) + (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

// The alpha of "Soft.psd" as the data builder writes it.
std::vector<float> SoftCookieAlpha()
{
    const int n = kSoftCookieSize;
    std::vector<float> alpha(size_t(n * n));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const float dx = (float(x) + 0.5f) / float(n) * 2.0f - 1.0f, dy = (float(y) + 0.5f) / float(n) * 2.0f - 1.0f;
            const float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            const bool border = x == 0 || y == 0 || x == n - 1 || y == n - 1;
            alpha[size_t(y * n + x)] = border ? 0.0f : float(uint8_t(a * 255.0f + 0.5f)) / 255.0f;
        }
    return alpha;
}

// A spot light of the pre-pass path 2 in front of the quad, pointing at it:
// its lighting pass reads the light's cookie through the light's matrix
// (the cone's edge at the cookie's border) and its attenuation from the
// built-in lookup. Without a cookie of its own the light falls off by the
// built-in "Soft.psd"; with one, its 2 x 2 point-filtered texels light the
// quarters of the cone.
// "Lit/Spot Cookie": nothing in the base pass; the additional pass of a
// spot light adds the light's colour times its cookie's alpha where the
// light's matrix projects the point (in front of the light only).
std::string SpotCookieShaderText()
{
    std::string s = "Shader \"Lit/Spot Cookie\" {\n  SubShader {\n    Tags { \"RenderType\" = \"Opaque\" }\n";
    for (int add = 0; add < 2; ++add)
    {
        s += std::string("    Pass {\n      Tags { \"LIGHTMODE\" = \"") + (add ? "FORWARDADD" : "FORWARDBASE") + "\" }\n      Cull Off ZWrite " +
             (add ? "Off ZTest LEqual Blend One One" : "On ZTest LEqual") + "\n      Program \"vp\" {\n";
        for (int es3 = 0; es3 < 2; ++es3)
        {
            const std::string attr = es3 ? "in" : "attribute", out = es3 ? "out" : "varying", in = es3 ? "in" : "varying";
            s += std::string("        SubProgram \"") + (es3 ? "gles3 " : "gles ") + "\" { " + (add ? "Keywords { \"SPOT\" } " : "") +
                 (es3 ? "\"!!GLES3#version 300 es\n" : "\"!!GLES\n");
            s += "#ifdef VERTEX\n" + attr + " vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\nuniform highp mat4 _Object2World;\n" + out +
                 " highp vec3 wpos;\nvoid main() { wpos = (_Object2World * _glesVertex).xyz; gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                 "#endif\n#ifdef FRAGMENT\nuniform highp mat4 _LightMatrix0;\nuniform highp vec4 _LightColor0;\nuniform sampler2D _LightTexture0;\n" +
                 in + " highp vec3 wpos;\n";
            s += es3 ? "out mediump vec4 _glesFragColor;\n#define OUTPUT _glesFragColor\n#define TEX texture\n" : "#define OUTPUT gl_FragColor\n#define TEX texture2D\n";
            if (add)
                s += "void main() { highp vec4 lc = _LightMatrix0 * vec4(wpos, 1.0);\n"
                     "  highp float a = lc.w > 0.0 ? TEX(_LightTexture0, lc.xy / lc.w + 0.5).a : 0.0;\n"
                     "  OUTPUT = vec4(_LightColor0.rgb * a, 1.0); }\n";
            else
                s += "void main() { OUTPUT = vec4(0.0, 0.0, 0.0, 1.0); }\n";
            s += "#endif\n\" }\n";
        }
        s += "      }\n    }\n";
    }
    s += "  }\n  Fallback Off\n}\n";
    return s;
}

// A spot light without a cookie of its own, drawn per pixel by the forward
// loop's additional pass: the light's attenuation texture is the built-in
// "Soft.psd", bound as "_LightTexture0" with the light's spot projection,
// so the light falls off across its cone by that texture.
TEST_P(LightPixels, ForwardSpotLightFallsOffByTheDefaultCookie)
{
    {
        DataFolderBuilder builder;
        AddBuiltinShaderData(builder);
        ASSERT_NE(AddSoftSpotCookie(builder), nullptr);
        ASSERT_TRUE(builder.WriteFolder(m_Folder + "/Library"));
        GetBuiltinResourceManager().InitializeResources();
    }
    const BuiltinResourcesReset reset;
    LightSceneObject spot;
    spot.name = "Spot";
    spot.type = Light::kSpot;
    spot.position = Vector3f(-0.2f, 0.1f, -2.0f);
    spot.spotAngle = 50.0f;
    spot.range = 4.0f;
    spot.color = ColorRGBAf(0.9f, 0.7f, 0.5f, 1);
    spot.renderMode = Light::kRenderImportant;
    BuildAndLoad(ColorRGBAf(1, 1, 1, 1), {spot}, [&](DataFolderBuilder& builder) {
        Shader* shader = builder.Create<Shader>(kScene);
        ASSERT_NE(shader, nullptr);
        ASSERT_TRUE(shader->SetScriptText(SpotCookieShaderText()));
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(Material::kClassID, &ids, false);
        for (int id : ids)
            if (auto* material = dynamic_cast<Material*>(Object::FindObjectByInstanceID(id)))
                if (std::string(material->GetName()) == "Lit Material")
                    material->SetShader(shader);
    });
    const Light* light = FindLight("Spot");
    ASSERT_NE(light, nullptr);
    ASSERT_NE(light->GetAttenuationTexture(), nullptr) << "a spot light without a cookie falls off by the default one";
    EXPECT_STREQ(light->GetAttenuationTexture()->GetName(), "Soft.psd");
    RenderFrame();
    Matrix4x4f m;
    light->GetLightMatrix(m);
    const std::vector<float> soft = SoftCookieAlpha();
    const ColorRGBAf& c = light->GetConvertedFinalColor();
    std::vector<uint8_t> expected(size_t(kSize * kSize * 4), 255);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const Vector4f lc = m.MultiplyVector4(Vector4f((float(x) + 0.5f) / kSize * 2 - 1, (float(y) + 0.5f) / kSize * 2 - 1, LitSceneLayout::kQuadZ, 1));
            const float a = lc.w > 0.0f ? SampleAlphaClamped(soft, kSoftCookieSize, lc.x / lc.w + 0.5f, lc.y / lc.w + 0.5f) : 0.0f;
            const float rgb[3] = {c.r * a, c.g * a, c.b * a};
            for (int ch = 0; ch < 3; ++ch)
                expected[size_t((y * kSize + x) * 4 + ch)] = uint8_t(std::clamp(rgb[ch], 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    EXPECT_TRUE(PixelsAre(ReadScreen(), expected, "forward-spot-soft-cookie"));
}

// What a spot light's cookie gives point p: the light looks along +z, so its
// space is the world's moved, and the cone's cotangent takes p onto the
// cookie's square.
float SpotCookieAt(const Light& light, const Vector3f& p, const std::vector<float>* soft, const float* own)
{
    const Vector3f q = p - light.GetWorldPosition();
    const float cot = light.GetCotanHalfSpotAngle();
    const float u = cot * q.x / (2.0f * q.z) + 0.5f, v = cot * q.y / (2.0f * q.z) + 0.5f;
    if (own != nullptr)
        return own[size_t((std::clamp(v, 0.0f, 1.0f) < 0.5f ? 0 : 2) + (std::clamp(u, 0.0f, 1.0f) < 0.5f ? 0 : 1))];
    return soft != nullptr ? SampleAlphaClamped(*soft, kSoftCookieSize, u, v) : 1.0f;
}

void LightPixels::PrePassSpotCookieCase(SpotCookie kind)
{
    {
        DataFolderBuilder builder;
        AddBuiltinShaderData(builder);
        AddLightVolumeMeshes(builder);
        AddPrePassShaderData(builder);
        if (kind != SpotCookie::kNone)
        {
            ASSERT_NE(AddSoftSpotCookie(builder), nullptr);
        }
        ASSERT_TRUE(builder.WriteFolder(m_Folder + "/Library"));
        GetBuiltinResourceManager().InitializeResources();
    }
    const BuiltinResourcesReset reset({"Hidden/Internal-PrePassLighting"});
    if (!PrePassSupportedByDevice())
        GTEST_SKIP() << "the device has no depth textures with packed depth and stencil";
    const ColorRGBAf texels[4] = {ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 1, 1, 0.25f), ColorRGBAf(1, 1, 1, 0.5f), ColorRGBAf(1, 1, 1, 0.75f)};
    const std::vector<float> soft = SoftCookieAlpha();
    const float own[4] = {1.0f, 0.25f, 0.5f, 0.75f};
    LightSceneObject spot;
    spot.name = "Spot";
    spot.type = Light::kSpot;
    spot.position = Vector3f(0.1f, -0.1f, -2.0f);
    spot.spotAngle = 60.0f;
    spot.range = 3.5f;
    spot.color = ColorRGBAf(0.7f, 0.6f, 0.9f, 1);
    spot.renderMode = Light::kRenderImportant;
    // Without any cookie a second spot light with its own one shares the
    // frames: the first must not read it.
    LightSceneObject patterned = spot;
    patterned.name = "Patterned";
    patterned.position = Vector3f(-0.1f, 0.1f, -2.0f);
    patterned.color = ColorRGBAf(0.3f, 0.5f, 0.2f, 1);
    BuildAndLoad(ColorRGBAf(1, 1, 1, 1), {}, [&](DataFolderBuilder& builder) {
        Texture2D* cookie = AddProjectorCookie(builder, kScene, texels);
        spot.cookie = kind == SpotCookie::kOwn ? cookie : nullptr;
        patterned.cookie = cookie;
        ASSERT_NE(AddLightObject(builder, kScene, spot), nullptr);
        if (kind == SpotCookie::kNone)
        {
            ASSERT_NE(AddLightObject(builder, kScene, patterned), nullptr);
        }
    }, false, true);
    const Light* light = FindLight("Spot");
    ASSERT_NE(light, nullptr);
    const Light* second = kind == SpotCookie::kNone ? FindLight("Patterned") : nullptr;
    if (kind == SpotCookie::kNone)
    {
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(light->GetAttenuationTexture(), nullptr) << "without \"Soft.psd\" the spot light has no cookie";
    }
    else
    {
        ASSERT_NE(light->GetAttenuationTexture(), nullptr) << "a spot light has its own cookie or the default one";
    }
    ASSERT_EQ(OnlyCameraPath(), 2);
    // Two frames: the material keeps the last light's cookie between them.
    RenderFrame();
    RenderFrame();
    std::vector<uint8_t> expected(size_t(kSize * kSize * 4), 255);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const Vector3f p((float(x) + 0.5f) / kSize * 2 - 1, (float(y) + 0.5f) / kSize * 2 - 1, LitSceneLayout::kQuadZ);
            float sum[3] = {0, 0, 0};
            for (const Light* l : {light, second})
            {
                if (l == nullptr)
                    continue;
                Vector3f d = l->GetWorldPosition() - p;
                const float atten = LightAttenuateNormalized(Dot(d, d) / (l->GetRange() * l->GetRange()));
                const bool ownCookie = l == second || kind == SpotCookie::kOwn;
                const float cookie = ownCookie ? SpotCookieAt(*l, p, nullptr, own) : SpotCookieAt(*l, p, kind == SpotCookie::kDefault ? &soft : nullptr, nullptr);
                d = d / Magnitude(d);
                const float k = std::max(Dot(Vector3f(0, 0, -1), d), 0.0f) * atten * cookie * l->GetIntensity();
                const float c[3] = {l->GetColor().r, l->GetColor().g, l->GetColor().b};
                for (int ch = 0; ch < 3; ++ch)
                    sum[ch] += c[ch] * k;
            }
            for (int ch = 0; ch < 3; ++ch)
                expected[size_t((y * kSize + x) * 4 + ch)] = uint8_t(std::exp2(-sum[ch]) * 255.0f + 0.5f);
        }
    const char* names[] = {"prepass-spot-own-cookie", "prepass-spot-soft-cookie", "prepass-spot-no-cookie"};
    EXPECT_TRUE(PixelsAre(ReadScreen(), expected, names[int(kind)]));
}

TEST_P(LightPixels, PrePassSpotLightFallsOffByTheDefaultCookie) { PrePassSpotCookieCase(SpotCookie::kDefault); }
TEST_P(LightPixels, PrePassSpotLightCookie) { PrePassSpotCookieCase(SpotCookie::kOwn); }
// A spot light without a cookie where the data have no "Soft.psd" lights
// unshaped by any cookie: neither the grey of an unbound texture nor the
// cookie of another light drawn in the same frames.
TEST_P(LightPixels, PrePassSpotLightWithoutAnyCookie) { PrePassSpotCookieCase(SpotCookie::kNone); }

// A light with its halo on, in front of a black quad: the level's halo
// manager draws its disc with "Hidden/Internal-Halo", which reads the
// render settings' "_HaloFalloff" (the built-in 64 x 64 falloff without a
// halo texture of the scene): the light's colour times its alpha, halo
// strength and intensity, times the falloff across the square of the
// disc's size (halo strength x range). A change of the halo strength
// reaches the disc once the settings wake at run time.
TEST_P(LightPixels, ALightsHaloThroughTheFalloffTexture)
{
    {
        DataFolderBuilder builder;
        AddBuiltinShaderData(builder);
        ASSERT_NE(AddHaloShaderData(builder), nullptr);
        ASSERT_TRUE(builder.WriteFolder(m_Folder + "/Library"));
        GetBuiltinResourceManager().InitializeResources();
    }
    const BuiltinResourcesReset reset({"Hidden/Internal-Halo"});
    LightSceneObject lamp;
    lamp.name = "Lamp";
    lamp.type = Light::kPoint;
    lamp.position = Vector3f(0.2f, -0.1f, -1.0f);
    lamp.range = 1.6f;
    lamp.color = ColorRGBAf(0.9f, 0.6f, 0.3f, 1);
    // Outside the quad's layer: the quad stays black and the halo alone
    // shows.
    lamp.cullingMask = ~1u;
    lamp.drawHalo = true;
    BuildAndLoad(ColorRGBAf(0, 0, 0, 1), {lamp}, [&](DataFolderBuilder& builder) {
        auto* halos = dynamic_cast<HaloManager*>(builder.CreateObject(kScene, HaloManager::kClassID));
        ASSERT_NE(halos, nullptr);
    });
    Light* light = FindLight("Lamp");
    ASSERT_NE(light, nullptr);
    ASSERT_NE(light->GetHaloHandle(), 0);
    RenderSettings* settings = GetRenderSettingsPtr();
    ASSERT_NE(settings, nullptr);
    Texture2D* falloff = BuiltinTextures::GetRadialFalloffTexture();
    ASSERT_NE(falloff, nullptr);
    std::vector<float> alpha(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const float dx = float(x - 32) / 32.0f, dy = float(y - 32) / 32.0f;
            const float e = dx * dx + dy * dy;
            alpha[size_t(y * 64 + x)] = e > 1.0f ? 0.0f : float(uint8_t(std::clamp(1.0f - e, 0.0f, 1.0f) * 255.0f + 0.5f)) / 255.0f;
        }
    for (float strength : {0.5f, 0.3f})
    {
        SCOPED_TRACE(strength);
        if (strength != settings->GetHaloStrength())
        {
            settings->SetHaloStrength(strength);
            settings->AwakeFromLoad(0);
        }
        RenderFrame();
        const float size = strength * light->GetRange();
        const Vector3f centre = light->GetWorldPosition();
        auto byte = [](float v) { return v <= 0.0f ? 0.0f : v > 1.0f ? 1.0f : float(int(v * 255.0f + 0.5f)) / 255.0f; };
        const float k = light->GetColor().a * strength * light->GetIntensity();
        const float tint[3] = {byte(light->GetColor().r * k), byte(light->GetColor().g * k), byte(light->GetColor().b * k)};
        std::vector<uint8_t> expected(size_t(kSize * kSize * 4), 255);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                const float wx = (float(x) + 0.5f) / kSize * 2 - 1, wy = (float(y) + 0.5f) / kSize * 2 - 1;
                const float u = (wx - centre.x + size) / (2.0f * size), v = (wy - centre.y + size) / (2.0f * size);
                const bool inside = u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f;
                const float a = inside ? SampleAlphaClamped(alpha, 64, u, v) : 0.0f;
                for (int ch = 0; ch < 3; ++ch)
                    expected[size_t((y * kSize + x) * 4 + ch)] = uint8_t(std::clamp(tint[ch] * a, 0.0f, 1.0f) * 255.0f + 0.5f);
            }
        EXPECT_TRUE(PixelsAre(ReadScreen(), expected, strength == 0.5f ? "halo" : "halo-weaker"));
    }
}

// A projector written by the data builder adds its cookie onto the quad
// inside its orthographic frustum (x and y in -0.5..0.5, each quarter one
// texel of the 2 x 2 cookie), after the quad's own pass; a projector whose
// ignored layers hold the quad's layer draws nothing, and one without a
// material sorts after the opaque geometry.
TEST_P(LightPixels, AProjectorsCookieOnAPlane)
{
    const ColorRGBAf albedo(0.5f, 0.5f, 0.5f, 1);
    const ColorRGBAf texels[4] = {ColorRGBAf(0.8f, 0, 0, 1), ColorRGBAf(0, 0.6f, 0, 1), ColorRGBAf(0, 0, 0.7f, 1), ColorRGBAf(0.4f, 0.4f, 0.4f, 1)};
    BuildAndLoad(albedo, {}, [&](DataFolderBuilder& builder) {
        Texture2D* cookie = AddProjectorCookie(builder, kScene, texels);
        ASSERT_NE(cookie, nullptr);
        ProjectorSceneObject object;
        object.position = Vector3f(0, 0, -5);
        ASSERT_NE(AddProjectorObject(builder, kScene, object, cookie), nullptr);
    });
    Projector* projector = nullptr;
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(Projector::kClassID, &ids, false);
    ASSERT_EQ(ids.size(), 1u);
    projector = dynamic_cast<Projector*>(Object::FindObjectByInstanceID(ids[0]));
    ASSERT_NE(projector, nullptr);
    ASSERT_NE(projector->GetMaterial(), nullptr);
    // The cookie material is in the geometry queue: the projector draws
    // after the opaque geometry.
    bool registered = false;
    for (const auto& [queue, renderable] : GetRenderManager().GetCameraRenderables())
        if (renderable == projector)
            registered = queue == 2501;
    EXPECT_TRUE(registered);
    // A material in a later queue keeps it.
    Material* cookieMaterial = projector->GetMaterial();
    cookieMaterial->SetCustomRenderQueue(3000);
    projector->SetMaterial(cookieMaterial);
    registered = false;
    for (const auto& [queue, renderable] : GetRenderManager().GetCameraRenderables())
        if (renderable == projector)
            registered = queue == 3000;
    EXPECT_TRUE(registered);
    cookieMaterial->SetCustomRenderQueue(-1);
    projector->SetMaterial(cookieMaterial);
    RenderFrame();
    const float a = LitSceneLayout::kAmbient;
    auto expectedImage = [&](bool withCookie) {
        std::vector<uint8_t> expected(size_t(kSize * kSize * 4), 255);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                const float wx = (float(x) + 0.5f) / kSize * 2 - 1, wy = (float(y) + 0.5f) / kSize * 2 - 1;
                float rgb[3] = {albedo.r * a, albedo.g * a, albedo.b * a};
                if (withCookie && std::fabs(wx) < 0.5f && std::fabs(wy) < 0.5f)
                {
                    const ColorRGBAf& t = texels[(wy > 0 ? 2 : 0) + (wx > 0 ? 1 : 0)];
                    rgb[0] += t.r, rgb[1] += t.g, rgb[2] += t.b;
                }
                for (int ch = 0; ch < 3; ++ch)
                    expected[size_t((y * kSize + x) * 4 + ch)] = uint8_t(std::clamp(rgb[ch], 0.0f, 1.0f) * 255.0f + 0.5f);
            }
        return expected;
    };
    EXPECT_TRUE(PixelsAre(ReadScreen(), expectedImage(true), "projector"));
    // The quad is on layer 0: ignoring it leaves the quad as it is.
    projector->SetIgnoreLayers(1u);
    RenderFrame();
    EXPECT_TRUE(PixelsAre(ReadScreen(), expectedImage(false), "projector-ignored"));
    projector->SetIgnoreLayers(0);
    // Moved so its frustum misses the quad's depth, the projector draws
    // nothing either.
    projector->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, -20));
    RenderFrame();
    EXPECT_TRUE(PixelsAre(ReadScreen(), expectedImage(false), "projector-beyond-far"));
}

// A deferred-lighting camera draws the quad's base pass into the normals
// buffer, one point light into the light buffer through its volume and
// the stencil of the base pass, and the quad's final pass shows the light
// buffer: 2^-light per channel, light the diffuse term of the point light
// at the quad's point (the lighting shader and the light volumes are the
// data builder's default resources).
TEST_P(LightPixels, PrePassLightBufferOfOnePointLight)
{
    ASSERT_TRUE(WritePrePassLibrary(false));
    const BuiltinResourcesReset reset({"Hidden/Internal-PrePassLighting"});
    if (!PrePassSupportedByDevice())
        GTEST_SKIP() << "the device has no depth textures with packed depth and stencil";
    LightSceneObject point;
    point.name = "Point";
    point.type = Light::kPoint;
    point.position = Vector3f(0.3f, 0.2f, -1.0f);
    point.color = ColorRGBAf(0.6f, 0.5f, 0.3f, 1);
    point.range = 3.0f;
    // Light probes in the scene, which the quad does not use at first.
    BuildAndLoad(ColorRGBAf(1, 1, 1, 1), {point}, [&](DataFolderBuilder& builder) { ASSERT_NE(AddUniformLightProbes(builder, kScene, ColorRGBAf(0.2f, 0.2f, 0.2f, 1)), nullptr); },
                 false, true);
    const Light* light = FindLight("Point");
    ASSERT_NE(light, nullptr);
    ASSERT_EQ(OnlyCameraPath(), 2);
    std::vector<StencilCall> calls;
    {
        StencilLogScope log;
        RenderFrame();
        ReadScreen();
        calls = log.Calls();
    }
    std::vector<uint8_t> expected(size_t(kSize * kSize * 4), 255);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const Vector3f p((float(x) + 0.5f) / kSize * 2 - 1, (float(y) + 0.5f) / kSize * 2 - 1, LitSceneLayout::kQuadZ);
            Vector3f l = light->GetWorldPosition() - p;
            const float atten = LightAttenuateNormalized(Dot(l, l) / (light->GetRange() * light->GetRange()));
            l = l / Magnitude(l);
            const float k = std::max(Dot(Vector3f(0, 0, -1), l), 0.0f) * atten * light->GetIntensity();
            const float c[3] = {light->GetColor().r, light->GetColor().g, light->GetColor().b};
            for (int ch = 0; ch < 3; ++ch)
                expected[size_t((y * kSize + x) * 4 + ch)] = uint8_t(std::exp2(-c[ch] * k) * 255.0f + 0.5f);
        }
    EXPECT_TRUE(PixelsAre(ReadScreen(), expected, "prepass-point"));
    if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
    {
        EXPECT_EQ(pool->GetInUseCount(), 0u);
    }
    // The device saw the base pass write the drawn and not-lightmapped bits
    // (with bit 5 when the quad lies beyond the shadow distance) under write
    // mask 0xEF, the volume marked (reference 0xC0, write mask 0x10) and
    // the light drawn where the mark and the drawn bit are set (reference
    // and read mask 0x90, the mark cleared).
    auto has = [&](const StencilCall& c) { return std::find(calls.begin(), calls.end(), c) != calls.end(); };
    EXPECT_TRUE(has({GL_ALWAYS, 0xC0, 0xFF, 0xEF}) || has({GL_ALWAYS, 0xE0, 0xFF, 0xEF})) << calls.size() << " stencil calls";
    EXPECT_TRUE(has({GL_ALWAYS, 0xC0, 0xFF, 0x10}));
    EXPECT_TRUE(has({GL_EQUAL, 0x90, 0x90, 0x10}));
    // A light that leaves out the quad's layer (0): the layer gets stencil
    // bit 3 in the base pass, the volume is marked only off that bit and
    // the light's pass requires it clear, so the buffer stays white.
    FindLight("Point")->SetCullingMask(~1u);
    std::vector<uint8_t> excludedImage;
    {
        StencilLogScope log;
        RenderFrame();
        // Reading the screen waits for a threaded device's worker.
        excludedImage = ReadScreen();
        calls = log.Calls();
    }
    EXPECT_TRUE(has({GL_ALWAYS, 0xC8, 0xFF, 0xEF}) || has({GL_ALWAYS, 0xE8, 0xFF, 0xEF})) << calls.size() << " stencil calls";
    EXPECT_TRUE(has({GL_NOTEQUAL, 0xC8, 0xFF, 0x10}));
    EXPECT_TRUE(has({GL_EQUAL, 0x90, 0x98, 0x10}));
    EXPECT_TRUE(PixelsAre(excludedImage, std::vector<uint8_t>(size_t(kSize * kSize * 4), 255), "prepass-excluded-layer"));
    // A quad lit by the light probes clears bit 6 as a lightmapped one does;
    // the realtime light still lights it. Under dual lightmaps probes leave
    // the bit set.
    FindLight("Point")->SetCullingMask(~0u);
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(MeshRenderer::kClassID, &ids, false);
    ASSERT_EQ(ids.size(), 1u);
    auto* quad = dynamic_cast<MeshRenderer*>(Object::FindObjectByInstanceID(ids[0]));
    ASSERT_NE(quad, nullptr);
    quad->m_UseLightProbes = true;
    LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    ASSERT_NE(lightmaps, nullptr);
    ASSERT_NE(GetLightProbes(), nullptr);
    const int savedMode = lightmaps->GetLightmapsMode();
    lightmaps->SetLightmapsMode(0);
    std::vector<uint8_t> probeImage;
    {
        StencilLogScope log;
        RenderFrame();
        probeImage = ReadScreen();
        calls = log.Calls();
    }
    EXPECT_TRUE(has({GL_ALWAYS, 0x80, 0xFF, 0xEF}) || has({GL_ALWAYS, 0xA0, 0xFF, 0xEF})) << calls.size() << " stencil calls";
    EXPECT_FALSE(has({GL_ALWAYS, 0xC0, 0xFF, 0xEF}));
    EXPECT_TRUE(PixelsAre(probeImage, expected, "prepass-probes"));
    lightmaps->SetLightmapsMode(1);
    {
        StencilLogScope log;
        RenderFrame();
        ReadScreen();
        calls = log.Calls();
    }
    EXPECT_TRUE(has({GL_ALWAYS, 0xC0, 0xFF, 0xEF}) || has({GL_ALWAYS, 0xE0, 0xFF, 0xEF})) << calls.size() << " stencil calls";
    // A baked light of the automatic mode under dual lightmaps lights in
    // two passes: the realtime pixels, then the lightmapped ones within the
    // shadow distance (which it must lie within to be drawn); its volume is
    // not marked.
    Light* baked = FindLight("Point");
    baked->SetActuallyLightmapped(true);
    {
        QualityShadowsScope quality;
        StencilLogScope log;
        RenderFrame();
        ReadScreen();
        calls = log.Calls();
    }
    EXPECT_TRUE(has({GL_EQUAL, 0xC0, 0xC0, 0}));
    EXPECT_TRUE(has({GL_EQUAL, 0x80, 0xE0, 0}));
    EXPECT_FALSE(has({GL_ALWAYS, 0xC0, 0xFF, 0x10}));
    baked->SetActuallyLightmapped(false);
    lightmaps->SetLightmapsMode(savedMode);
}

// The pre-pass lighting step renders a shadowed spot or point light's map
// and its lighting passes read it: the light buffer (shown as it is by the
// quad's final pass) stays white where the cube hides the light, and the
// cube itself, drawn forward, is lit. Edges as in the forward shadow tests:
// at most 1 % of the pixels off by more than 2, the shadow's centre and a
// lit point exact. Without "Soft.psd" in the data a spot light has no
// cookie and lights its whole volume unshaped; with it the shadowed spot
// light falls off by it on the quad (the cube's forward shader reads no
// cookie).
void LightPixels::PrePassShadowCase(int type, bool softCookie)
{
    ASSERT_TRUE(WritePrePassLibrary(false, softCookie));
    const BuiltinResourcesReset reset({"Hidden/Internal-PrePassLighting", "Hidden/Internal-PrePassCollectShadows"});
    if (!PrePassSupportedByDevice() || !DeviceSupportsShadows())
        GTEST_SKIP() << "the device has no pre-pass or no shadow maps";
    // Whether the frame collected a directional light's shadows on screen
    // (the collect shader's hidden material exists only then).
    auto collectMaterialExists = [] {
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(Material::kClassID, &ids, false);
        for (int id : ids)
            if (auto* m = dynamic_cast<Material*>(Object::FindObjectByInstanceID(id)))
                if (m->GetShader() != nullptr && m->GetShader()->GetShaderName() == "Hidden/Internal-PrePassCollectShadows")
                    return true;
        return false;
    };
    ASSERT_FALSE(collectMaterialExists());
    const ColorRGBAf cubeAlbedo(0.9f, 0.3f, 0.2f, 1);
    const Vector3f cubeCentre(-0.3f, 0.25f, -0.6f);
    const float cubeSize = 0.4f;
    {
        QualityShadowsScope quality;
        LightSceneObject lamp;
        lamp.name = "Lamp";
        lamp.type = type;
        lamp.position = Vector3f(0.1f, -0.1f, -2.0f);
        if (type == Light::kDirectional)
            lamp.eulerAngles = Vector3f(-30, -35, 0);
        lamp.range = 6.0f;
        lamp.spotAngle = 100.0f;
        lamp.intensity = 1.5f;
        lamp.color = ColorRGBAf(0.6f, 0.5f, 0.3f, 1);
        lamp.renderMode = Light::kRenderImportant;
        lamp.shadows = 1;
        lamp.shadowBias = 0.002f;
        BuildAndLoad(ColorRGBAf(1, 1, 1, 1), {lamp}, [&](DataFolderBuilder& builder) { ASSERT_NE(AddLitCube(builder, kScene, cubeCentre, cubeSize, cubeAlbedo), nullptr); },
                     false, true);
        const Light* light = FindLight("Lamp");
        ASSERT_NE(light, nullptr);
        ASSERT_EQ(OnlyCameraPath(), 2);
        ASSERT_EQ(light->GetAttenuationTexture() != nullptr, type == Light::kPoint || softCookie);
        const std::vector<float> soft = SoftCookieAlpha();
        RenderFrame();
        const std::vector<uint8_t> actual = ReadScreen();
        EXPECT_EQ(collectMaterialExists(), type == Light::kDirectional);
        const Vector3f half(cubeSize / 2, cubeSize / 2, cubeSize / 2);
        const Vector3f mn = cubeCentre - half, mx = cubeCentre + half;
        std::vector<uint8_t> expected(actual.size(), 255);
        int shadowX = 0, shadowY = 0, shadowCount = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                Vector3f p((float(x) + 0.5f) / kSize * 2 - 1, (float(y) + 0.5f) / kSize * 2 - 1, LitSceneLayout::kQuadZ);
                const bool onCube = p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y;
                uint8_t* out = &expected[size_t((y * kSize + x) * 4)];
                if (onCube)
                {
                    p.z = mn.z;
                    const Vector3f lit = LightAt(*light, p);
                    const float amb = LitSceneLayout::kAmbient;
                    const float rgb[3] = {cubeAlbedo.r * (amb + lit.x), cubeAlbedo.g * (amb + lit.y), cubeAlbedo.b * (amb + lit.z)};
                    for (int ch = 0; ch < 3; ++ch)
                        out[ch] = uint8_t(std::clamp(rgb[ch], 0.0f, 1.0f) * 255.0f + 0.5f);
                    continue;
                }
                const Vector3f toPoint = type == Light::kDirectional ? light->GetWorldDirection() : p - light->GetWorldPosition();
                if (RayHitsBox(p, toPoint / Magnitude(toPoint), mn, mx))
                {
                    shadowX += x, shadowY += y, ++shadowCount;
                    continue;
                }
                const Vector3f lit = LightAt(*light, p) * (softCookie ? SpotCookieAt(*light, p, &soft, nullptr) : 1.0f);
                const float k[3] = {lit.x, lit.y, lit.z};
                for (int ch = 0; ch < 3; ++ch)
                    out[ch] = uint8_t(std::exp2(-k[ch]) * 255.0f + 0.5f);
            }
        ASSERT_GT(shadowCount, 40) << "the scene must throw a visible shadow";
        int off = 0;
        for (size_t i = 0; i < actual.size(); i += 4)
            for (size_t ch = 0; ch < 3; ++ch)
                if (std::abs(int(actual[i + ch]) - int(expected[i + ch])) > 2)
                {
                    ++off;
                    break;
                }
        const size_t centre = size_t(((shadowY / shadowCount) * kSize + shadowX / shadowCount) * 4);
        const size_t litPoint = size_t((4 * kSize + kSize - 4) * 4);
        bool points = true;
        for (size_t ch = 0; ch < 3; ++ch)
            points = points && std::abs(int(actual[centre + ch]) - int(expected[centre + ch])) <= 2 &&
                     std::abs(int(actual[litPoint + ch]) - int(expected[litPoint + ch])) <= 2;
        if (off > kSize * kSize / 100 || !points)
        {
            EXPECT_TRUE(PixelsAre(actual, expected, type == Light::kSpot ? (softCookie ? "prepass-spot-soft-shadow" : "prepass-spot-shadow") : type == Light::kPoint ? "prepass-point-shadow" : "prepass-directional-shadow")) << off << " pixels off";
        }
        if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
        {
            EXPECT_EQ(pool->GetInUseCount(), 0u);
        }
    }
}

// A high-dynamic-range deferred-lighting camera sums the light linearly
// in a light buffer of the device's HDR format (its lighting material's
// second pass), so the quad's final pass shows the light itself.
TEST_P(LightPixels, PrePassLightBufferOfAnHDRCamera)
{
    ASSERT_TRUE(WritePrePassLibrary(false));
    const BuiltinResourcesReset reset({"Hidden/Internal-PrePassLighting"});
    if (!PrePassSupportedByDevice())
        GTEST_SKIP() << "the device has no depth textures with packed depth and stencil";
    LightSceneObject point;
    point.name = "Point";
    point.type = Light::kPoint;
    point.position = Vector3f(0.3f, 0.2f, -1.0f);
    point.color = ColorRGBAf(0.6f, 0.5f, 0.3f, 1);
    point.range = 3.0f;
    point.intensity = 2.0f;
    BuildAndLoad(ColorRGBAf(1, 1, 1, 1), {point}, [&](DataFolderBuilder&) {
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(Camera::kClassID, &ids, false);
        ASSERT_EQ(ids.size(), 1u);
        dynamic_cast<Camera*>(Object::FindObjectByInstanceID(ids[0]))->SetHDR(true);
    }, false, true);
    std::vector<Camera*> cameras = GetRenderManager().GetAllCameras();
    ASSERT_EQ(cameras.size(), 1u);
    ASSERT_TRUE(cameras[0]->GetHDR());
    if (!PrePassUsesHDR(*cameras[0]))
        GTEST_SKIP() << "the device renders into no HDR format";
    const Light* light = FindLight("Point");
    ASSERT_NE(light, nullptr);
    RenderFrame();
    std::vector<uint8_t> expected(size_t(kSize * kSize * 4), 255);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const Vector3f p((float(x) + 0.5f) / kSize * 2 - 1, (float(y) + 0.5f) / kSize * 2 - 1, LitSceneLayout::kQuadZ);
            const Vector3f lit = LightAt(*light, p);
            const float k[3] = {lit.x, lit.y, lit.z};
            for (int ch = 0; ch < 3; ++ch)
                expected[size_t((y * kSize + x) * 4 + ch)] = uint8_t(std::clamp(k[ch], 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    EXPECT_TRUE(PixelsAre(ReadScreen(), expected, "prepass-hdr"));
    if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
    {
        EXPECT_EQ(pool->GetInUseCount(), 0u);
    }
}

// The draw calls the device makes (glDrawArrays and glDrawElements), on
// whichever thread makes them.
std::atomic<int> g_DrawCalls{0};
PFNGLDRAWARRAYSPROC g_RealDrawArrays = nullptr;
PFNGLDRAWELEMENTSPROC g_RealDrawElements = nullptr;
void GL_APIENTRY CountDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    ++g_DrawCalls;
    g_RealDrawArrays(mode, first, count);
}
void GL_APIENTRY CountDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    ++g_DrawCalls;
    g_RealDrawElements(mode, count, type, indices);
}
struct DrawCallCountScope
{
    DrawCallCountScope()
    {
        g_DrawCalls = 0;
        g_RealDrawArrays = gGL.DrawArrays;
        g_RealDrawElements = gGL.DrawElements;
        gGL.DrawArrays = &CountDrawArrays;
        gGL.DrawElements = &CountDrawElements;
    }
    ~DrawCallCountScope()
    {
        gGL.DrawArrays = g_RealDrawArrays;
        gGL.DrawElements = g_RealDrawElements;
    }
};

// Two statically batched renderers of one combined mesh (the two halves of
// a grid over 0..1, drawn in world space) lie on the pre-pass quad, in its
// material: the base and the final pass each draw them as one batch. A
// property block on one of them (with a property no pass reads) parts
// them, which costs exactly one draw call more in each of the two passes;
// the image is the light buffer of the point light in both frames.
TEST_P(LightPixels, PrePassBatchesStaticallyBatchedObjects)
{
    ASSERT_TRUE(WritePrePassLibrary(false));
    const BuiltinResourcesReset reset({"Hidden/Internal-PrePassLighting"});
    if (!PrePassSupportedByDevice())
        GTEST_SKIP() << "the device has no depth textures with packed depth and stencil";
    // The hidden transform static batches are drawn in lives across tests.
    Renderer::GetStaticBatchFallbackTransform();
    LightSceneObject point;
    point.name = "Point";
    point.type = Light::kPoint;
    point.position = Vector3f(0.3f, 0.2f, -1.0f);
    point.color = ColorRGBAf(0.6f, 0.5f, 0.3f, 1);
    point.range = 3.0f;
    BuildAndLoad(ColorRGBAf(1, 1, 1, 1), {point}, [&](DataFolderBuilder& builder) {
        Material* material = nullptr;
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(Material::kClassID, &ids, false);
        for (int id : ids)
            if (auto* m = dynamic_cast<Material*>(Object::FindObjectByInstanceID(id)))
                if (std::string(m->GetName()) == "Lit Material")
                    material = m;
        ASSERT_NE(material, nullptr);
        Mesh* halves = AddGridMesh(builder, kScene, "Batched Halves", 4, 4, true);
        ASSERT_NE(halves, nullptr);
        for (int s = 0; s < 2; ++s)
        {
            MeshRenderer* r = AddMeshRendererObject(builder, kScene, "Batched Half", *halves, Vector3f(0, 0, 0), Vector3f(1, 1, 1), {material});
            ASSERT_NE(r, nullptr);
            r->SetSubsetIndex(0, s);
        }
    }, false, true);
    const Light* light = FindLight("Point");
    ASSERT_NE(light, nullptr);
    ASSERT_EQ(OnlyCameraPath(), 2);
    std::vector<MeshRenderer*> halves;
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(MeshRenderer::kClassID, &ids, false);
    for (int id : ids)
        if (auto* r = dynamic_cast<MeshRenderer*>(Object::FindObjectByInstanceID(id)))
            if (std::string(r->GetGameObject().GetName()) == "Batched Half")
                halves.push_back(r);
    ASSERT_EQ(halves.size(), 2u);
    ASSERT_NE(halves[0]->GetStaticBatchMeshID(), 0);
    ASSERT_EQ(halves[0]->GetStaticBatchMeshID(), halves[1]->GetStaticBatchMeshID());
    std::vector<uint8_t> expected(size_t(kSize * kSize * 4), 255);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const Vector3f p((float(x) + 0.5f) / kSize * 2 - 1, (float(y) + 0.5f) / kSize * 2 - 1, LitSceneLayout::kQuadZ);
            Vector3f l = light->GetWorldPosition() - p;
            const float atten = LightAttenuateNormalized(Dot(l, l) / (light->GetRange() * light->GetRange()));
            l = l / Magnitude(l);
            const float k = std::max(Dot(Vector3f(0, 0, -1), l), 0.0f) * atten * light->GetIntensity();
            const float c[3] = {light->GetColor().r, light->GetColor().g, light->GetColor().b};
            for (int ch = 0; ch < 3; ++ch)
                expected[size_t((y * kSize + x) * 4 + ch)] = uint8_t(std::exp2(-c[ch] * k) * 255.0f + 0.5f);
        }
    RenderFrame();
    ReadScreen();
    int batched = 0;
    std::vector<uint8_t> batchedImage;
    {
        DrawCallCountScope count;
        RenderFrame();
        // Reading the screen waits for a threaded device's worker.
        batchedImage = ReadScreen();
        batched = g_DrawCalls.load();
    }
    EXPECT_TRUE(PixelsAre(batchedImage, expected, "prepass-batched"));
    static const int kUnread = FastPropertyName("_NotReadByAnyPass").index;
    halves[1]->GetOrCreatePropertyBlock().AddPropertyFloat(kUnread, 1.0f);
    halves[1]->ComputeCustomPropertiesHash();
    ASSERT_NE(halves[0]->GetCustomPropertiesHash(), halves[1]->GetCustomPropertiesHash());
    int parted = 0;
    std::vector<uint8_t> partedImage;
    {
        DrawCallCountScope count;
        RenderFrame();
        partedImage = ReadScreen();
        parted = g_DrawCalls.load();
    }
    EXPECT_TRUE(PixelsAre(partedImage, expected, "prepass-parted"));
    EXPECT_GT(batched, 0);
    EXPECT_EQ(parted - batched, 2) << batched << " draw calls batched, " << parted << " parted";
    if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
    {
        EXPECT_EQ(pool->GetInUseCount(), 0u);
    }
}

// A transparent shader showing a camera texture at its pixel (the channels
// `swizzle` picks as red, green and blue), as a user's shader reads it.
std::string ShowCameraTextureShaderText(const char* name, const char* texture, const char* swizzle)
{
    std::string s = std::string("Shader \"") + name + "\" {\n  SubShader {\n    Tags { \"Queue\" = \"Transparent\" }\n"
                    "    Pass {\n      Cull Off ZWrite Off ZTest Always\n      Program \"vp\" {\n";
    for (int es3 = 0; es3 < 2; ++es3)
    {
        const std::string out = es3 ? "out" : "varying", in = es3 ? "in" : "varying";
        s += std::string("        SubProgram \"") + (es3 ? "gles3 " : "gles ") + "\" { " + (es3 ? "\"!!GLES3#version 300 es\n" : "\"!!GLES\n");
        s += "#ifdef VERTEX\n";
        s += es3 ? "in vec4 _glesVertex;\n" : "attribute vec4 _glesVertex;\n";
        s += "uniform highp mat4 glstate_matrix_mvp;\n" + out + " highp vec4 screen;\n"
             "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; screen = gl_Position; }\n#endif\n#ifdef FRAGMENT\n";
        s += std::string("uniform highp sampler2D ") + texture + ";\n" + in + " highp vec4 screen;\n";
        s += es3 ? "out mediump vec4 _glesFragColor;\n#define OUTPUT _glesFragColor\n#define TEX texture\n"
                 : "#define OUTPUT gl_FragColor\n#define TEX texture2D\n";
        s += std::string("void main() { highp vec2 uv = screen.xy / screen.w * 0.5 + 0.5; highp vec4 c = TEX(") + texture + ", uv);" +
             " OUTPUT = vec4(c." + swizzle + ", 1.0); }\n";
        s += "#endif\n\" }\n";
    }
    s += "      }\n    }\n  }\n  Fallback Off\n}\n";
    return s;
}

// A deferred-lighting camera that asks for the depth-and-normals texture
// gets it from the depth texture and the normals buffer: where the quad
// (moved to cover the right half of the view, at 10 of the camera's far
// 20) lies, the camera-space normal (0, 0) and the depth 0.5; elsewhere
// the cleared (0.5, 0.5, 1, 1). A transparent quad drawn after the
// pre-pass shows the texture: red its alpha, green its green, blue its
// blue. Without the request no texture is made.
TEST_P(LightPixels, PrePassDepthNormalsTexture)
{
    ASSERT_TRUE(WritePrePassLibrary(false));
    const BuiltinResourcesReset reset({"Hidden/Internal-"});
    if (!PrePassSupportedByDevice())
        GTEST_SKIP() << "the device has no depth textures with packed depth and stencil";
    BuildAndLoad(ColorRGBAf(1, 1, 1, 1), {}, [&](DataFolderBuilder& builder) {
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(MeshRenderer::kClassID, &ids, false);
        ASSERT_EQ(ids.size(), 1u);
        dynamic_cast<MeshRenderer*>(Object::FindObjectByInstanceID(ids[0]))->GetGameObject().QueryTransform()->SetLocalPosition(Vector3f(0, -1.5f, 0));
        Shader* show = builder.Create<Shader>(kScene);
        ASSERT_NE(show, nullptr);
        ASSERT_TRUE(show->SetScriptText(ShowCameraTextureShaderText("Test/Show Depth Normals", "_CameraDepthNormalsTexture", "agb")));
        Material* material = AddFlatColorMaterial(builder, kScene, *show, "Show Depth Normals", ColorRGBAf(1, 1, 1, 1));
        ASSERT_NE(material, nullptr);
        Mesh* quad = AddGridMesh(builder, kScene, "Show Quad", 1, 1, false);
        ASSERT_NE(quad, nullptr);
        ASSERT_NE(AddMeshRendererObject(builder, kScene, "Show Quad", *quad, Vector3f(-1.5f, -1.5f, -1.0f), Vector3f(3, 3, 1), {material}), nullptr);
    }, false, true);
    std::vector<Camera*> cameras = GetRenderManager().GetAllCameras();
    ASSERT_EQ(cameras.size(), 1u);
    ASSERT_EQ(OnlyCameraPath(), 2);
    static const int kDepthNormals = FastPropertyName("_CameraDepthNormalsTexture").index;
    Prismcode::GetGlobalProperties()->SetTexture(kDepthNormals, nullptr);
    cameras[0]->SetDepthTextureMode(Camera::kDepthTextureModeDepthNormals);
    RenderFrame();
    // Depth 0.5 packs as (127, 128): the high byte 127/255, the low the
    // remaining half.
    std::vector<uint8_t> expected(size_t(kSize * kSize * 4), 255);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            uint8_t* p = &expected[size_t((y * kSize + x) * 4)];
            const bool quad = x >= kSize / 2;
            p[0] = quad ? 128 : 255;
            p[1] = 128;
            p[2] = quad ? 127 : 255;
        }
    EXPECT_TRUE(PixelsAre(ReadScreen(), expected, "prepass-depth-normals"));
    if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
    {
        EXPECT_EQ(pool->GetInUseCount(), 0u);
    }
    // Not asked for: not made, and the global texture is left as it was.
    Prismcode::GetGlobalProperties()->SetTexture(kDepthNormals, nullptr);
    cameras[0]->SetDepthTextureMode(Camera::kDepthTextureModeDepth);
    EXPECT_EQ(cameras[0]->GetDepthTextureMode(), Camera::kDepthTextureModeDepth);
    RenderFrame();
    ReadScreen();
    const Prismcode::TexEnv* env = Prismcode::GetGlobalProperties()->GetTexEnv(kDepthNormals);
    EXPECT_TRUE(env == nullptr || env->GetAssignedTextureID() == TextureID());
}

// A forward camera that asks for depth and normals draws its opaque
// objects with the data builder's depth-normals shader before the scene:
// the quad facing the camera (normal x and y 0 as 128) at half the far
// distance on the right half, the cleared value elsewhere; the texture
// goes back to the pool when the camera is done.
TEST_P(LightPixels, ForwardCameraDepthNormalsTexture)
{
    {
        DataFolderBuilder builder;
        AddBuiltinShaderData(builder);
        AddCameraDepthShaderData(builder);
        ASSERT_TRUE(builder.WriteFolder(m_Folder + "/Library"));
    }
    GetBuiltinResourceManager().InitializeResources();
    const BuiltinResourcesReset reset;
    if (!gGraphicsCaps.IsRenderTextureFormatSupported(kRTFormatCodeDepth))
        GTEST_SKIP() << "the device has no depth textures";
    BuildAndLoad(ColorRGBAf(1, 1, 1, 1), {}, [&](DataFolderBuilder& builder) {
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(Camera::kClassID, &ids, false);
        ASSERT_EQ(ids.size(), 1u);
        auto* camera = dynamic_cast<Camera*>(Object::FindObjectByInstanceID(ids[0]));
        camera->SetNear(1.0f);
        camera->SetFar(20.0f);
        ids.clear();
        Object::FindAllDerivedObjectIDs(MeshRenderer::kClassID, &ids, false);
        ASSERT_EQ(ids.size(), 1u);
        dynamic_cast<MeshRenderer*>(Object::FindObjectByInstanceID(ids[0]))->GetGameObject().QueryTransform()->SetLocalPosition(Vector3f(0, -1.5f, 0));
        Shader* show = builder.Create<Shader>(kScene);
        ASSERT_NE(show, nullptr);
        ASSERT_TRUE(show->SetScriptText(ShowCameraTextureShaderText("Test/Show Depth Normals", "_CameraDepthNormalsTexture", "agb")));
        Material* material = AddFlatColorMaterial(builder, kScene, *show, "Show Depth Normals", ColorRGBAf(1, 1, 1, 1));
        ASSERT_NE(material, nullptr);
        Mesh* quad = AddGridMesh(builder, kScene, "Show Quad", 1, 1, false);
        ASSERT_NE(quad, nullptr);
        ASSERT_NE(AddMeshRendererObject(builder, kScene, "Show Quad", *quad, Vector3f(-1.5f, -1.5f, -1.0f), Vector3f(3, 3, 1), {material}), nullptr);
    });
    std::vector<Camera*> cameras = GetRenderManager().GetAllCameras();
    ASSERT_EQ(cameras.size(), 1u);
    ASSERT_EQ(OnlyCameraPath(), 1);
    cameras[0]->SetDepthTextureMode(Camera::kDepthTextureModeDepthNormals);
    RenderFrame();
    // Half the far distance packs as (127, 128): the high byte 127/255,
    // the low the remaining half.
    std::vector<uint8_t> expected(size_t(kSize * kSize * 4), 255);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            uint8_t* p = &expected[size_t((y * kSize + x) * 4)];
            const bool quad = x >= kSize / 2;
            p[0] = quad ? 128 : 255;
            p[1] = 128;
            p[2] = quad ? 127 : 255;
        }
    EXPECT_TRUE(PixelsAre(ReadScreen(), expected, "forward-depth-normals"));
    if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
    {
        EXPECT_EQ(pool->GetInUseCount(), 0u);
    }
}

// A forward camera that asks for a depth texture draws its opaque objects
// with the depth shader into one before the scene: the quad (on the right
// half of the view, 10 in front of the orthographic camera with near 1 and
// far 20) at depth 9/19, the rest cleared to 1, shown by a transparent
// quad reading `_CameraDepthTexture`. The texture goes back to the pool
// when the camera is done.
TEST_P(LightPixels, ForwardCameraDepthTexture)
{
    {
        DataFolderBuilder builder;
        AddBuiltinShaderData(builder);
        AddCameraDepthShaderData(builder);
        ASSERT_TRUE(builder.WriteFolder(m_Folder + "/Library"));
    }
    GetBuiltinResourceManager().InitializeResources();
    const BuiltinResourcesReset reset;
    if (!gGraphicsCaps.hasNativeDepthTexture || !gGraphicsCaps.IsRenderTextureFormatSupported(kRTFormatCodeDepth))
        GTEST_SKIP() << "the device has no depth textures";
    BuildAndLoad(ColorRGBAf(1, 1, 1, 1), {}, [&](DataFolderBuilder& builder) {
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(Camera::kClassID, &ids, false);
        ASSERT_EQ(ids.size(), 1u);
        auto* camera = dynamic_cast<Camera*>(Object::FindObjectByInstanceID(ids[0]));
        camera->SetNear(1.0f);
        camera->SetFar(20.0f);
        ids.clear();
        Object::FindAllDerivedObjectIDs(MeshRenderer::kClassID, &ids, false);
        ASSERT_EQ(ids.size(), 1u);
        dynamic_cast<MeshRenderer*>(Object::FindObjectByInstanceID(ids[0]))->GetGameObject().QueryTransform()->SetLocalPosition(Vector3f(0, -1.5f, 0));
        Shader* show = builder.Create<Shader>(kScene);
        ASSERT_NE(show, nullptr);
        ASSERT_TRUE(show->SetScriptText(ShowCameraTextureShaderText("Test/Show Depth", "_CameraDepthTexture", "rrr")));
        Material* material = AddFlatColorMaterial(builder, kScene, *show, "Show Depth", ColorRGBAf(1, 1, 1, 1));
        ASSERT_NE(material, nullptr);
        Mesh* quad = AddGridMesh(builder, kScene, "Show Quad", 1, 1, false);
        ASSERT_NE(quad, nullptr);
        ASSERT_NE(AddMeshRendererObject(builder, kScene, "Show Quad", *quad, Vector3f(-1.5f, -1.5f, -1.0f), Vector3f(3, 3, 1), {material}), nullptr);
    });
    std::vector<Camera*> cameras = GetRenderManager().GetAllCameras();
    ASSERT_EQ(cameras.size(), 1u);
    ASSERT_EQ(OnlyCameraPath(), 1);
    cameras[0]->SetDepthTextureMode(Camera::kDepthTextureModeDepth);
    RenderFrame();
    std::vector<uint8_t> expected(size_t(kSize * kSize * 4), 255);
    const uint8_t quadDepth = uint8_t(9.0f / 19.0f * 255.0f + 0.5f);
    for (int y = 0; y < kSize; ++y)
        for (int x = kSize / 2; x < kSize; ++x)
            for (int c = 0; c < 3; ++c)
                expected[size_t((y * kSize + x) * 4 + c)] = quadDepth;
    EXPECT_TRUE(PixelsAre(ReadScreen(), expected, "forward-depth"));
    EXPECT_EQ(cameras[0]->GetDepthTexture(), nullptr);
    if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
    {
        EXPECT_EQ(pool->GetInUseCount(), 0u);
    }
}

// A deferred-lighting camera's depth texture holds its pre-pass objects
// (the quad on the right half, at depth 9/19) and, when the camera asks for
// a depth texture, the objects it draws forward too, through the depth
// shader: a forward-only cube whose front face lies 9.75 in front of the
// camera. Without the request the cube is not in it.
TEST_P(LightPixels, PrePassDepthTextureWithForwardObjects)
{
    ASSERT_TRUE(WritePrePassLibrary(true));
    const BuiltinResourcesReset reset({"Hidden/"});
    if (!PrePassSupportedByDevice())
        GTEST_SKIP() << "the device has no depth textures with packed depth and stencil";
    BuildAndLoad(ColorRGBAf(1, 1, 1, 1), {}, [&](DataFolderBuilder& builder) {
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(MeshRenderer::kClassID, &ids, false);
        ASSERT_EQ(ids.size(), 1u);
        dynamic_cast<MeshRenderer*>(Object::FindObjectByInstanceID(ids[0]))->GetGameObject().QueryTransform()->SetLocalPosition(Vector3f(0, -1.5f, 0));
        ASSERT_NE(AddLitCube(builder, kScene, Vector3f(-0.5f, 0, 0), 0.5f, ColorRGBAf(1, 1, 1, 1)), nullptr);
        Shader* show = builder.Create<Shader>(kScene);
        ASSERT_NE(show, nullptr);
        ASSERT_TRUE(show->SetScriptText(ShowCameraTextureShaderText("Test/Show Depth", "_CameraDepthTexture", "rrr")));
        Material* material = AddFlatColorMaterial(builder, kScene, *show, "Show Depth", ColorRGBAf(1, 1, 1, 1));
        ASSERT_NE(material, nullptr);
        Mesh* quad = AddGridMesh(builder, kScene, "Show Quad", 1, 1, false);
        ASSERT_NE(quad, nullptr);
        ASSERT_NE(AddMeshRendererObject(builder, kScene, "Show Quad", *quad, Vector3f(-1.5f, -1.5f, -1.0f), Vector3f(3, 3, 1), {material}), nullptr);
    }, false, true);
    std::vector<Camera*> cameras = GetRenderManager().GetAllCameras();
    ASSERT_EQ(cameras.size(), 1u);
    ASSERT_EQ(OnlyCameraPath(), 2);
    auto expectedImage = [&](bool withCube) {
        std::vector<uint8_t> image(size_t(kSize * kSize * 4), 255);
        const uint8_t quadDepth = uint8_t(9.0f / 19.0f * 255.0f + 0.5f), cubeDepth = uint8_t(8.75f / 19.0f * 255.0f + 0.5f);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                uint8_t v = x >= kSize / 2 ? quadDepth : 255;
                if (withCube && x >= 8 && x < 24 && y >= 24 && y < 40)
                    v = cubeDepth;
                for (int c = 0; c < 3; ++c)
                    image[size_t((y * kSize + x) * 4 + c)] = v;
            }
        return image;
    };
    cameras[0]->SetDepthTextureMode(Camera::kDepthTextureModeDepth);
    RenderFrame();
    EXPECT_TRUE(PixelsAre(ReadScreen(), expectedImage(true), "prepass-depth-forward"));
    cameras[0]->SetDepthTextureMode(0);
    RenderFrame();
    EXPECT_TRUE(PixelsAre(ReadScreen(), expectedImage(false), "prepass-depth-no-request"));
    if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
    {
        EXPECT_EQ(pool->GetInUseCount(), 0u);
    }
}

// A deferred-lighting camera's depth-normals texture gets the objects it
// draws forward after they are drawn: the forward-only cube facing the
// camera (normal x and y 0 as 128) at 9.75 of the far 20 in front of the
// quad at half the far distance.
TEST_P(LightPixels, PrePassDepthNormalsWithForwardObjects)
{
    ASSERT_TRUE(WritePrePassLibrary(true));
    const BuiltinResourcesReset reset({"Hidden/"});
    if (!PrePassSupportedByDevice())
        GTEST_SKIP() << "the device has no depth textures with packed depth and stencil";
    BuildAndLoad(ColorRGBAf(1, 1, 1, 1), {}, [&](DataFolderBuilder& builder) {
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(MeshRenderer::kClassID, &ids, false);
        ASSERT_EQ(ids.size(), 1u);
        dynamic_cast<MeshRenderer*>(Object::FindObjectByInstanceID(ids[0]))->GetGameObject().QueryTransform()->SetLocalPosition(Vector3f(0, -1.5f, 0));
        ASSERT_NE(AddLitCube(builder, kScene, Vector3f(-0.5f, 0, 0), 0.5f, ColorRGBAf(1, 1, 1, 1)), nullptr);
        Shader* show = builder.Create<Shader>(kScene);
        ASSERT_NE(show, nullptr);
        ASSERT_TRUE(show->SetScriptText(ShowCameraTextureShaderText("Test/Show Depth Normals", "_CameraDepthNormalsTexture", "agb")));
        Material* material = AddFlatColorMaterial(builder, kScene, *show, "Show Depth Normals", ColorRGBAf(1, 1, 1, 1));
        ASSERT_NE(material, nullptr);
        // Drawn with the transparent objects, after the forward ones joined
        // the texture.
        material->SetCustomRenderQueue(3000);
        Mesh* quad = AddGridMesh(builder, kScene, "Show Quad", 1, 1, false);
        ASSERT_NE(quad, nullptr);
        ASSERT_NE(AddMeshRendererObject(builder, kScene, "Show Quad", *quad, Vector3f(-1.5f, -1.5f, -1.0f), Vector3f(3, 3, 1), {material}), nullptr);
    }, false, true);
    std::vector<Camera*> cameras = GetRenderManager().GetAllCameras();
    ASSERT_EQ(cameras.size(), 1u);
    ASSERT_EQ(OnlyCameraPath(), 2);
    cameras[0]->SetDepthTextureMode(Camera::kDepthTextureModeDepthNormals);
    RenderFrame();
    std::vector<uint8_t> expected(size_t(kSize * kSize * 4), 255);
    const float cube = 9.75f / 20.0f * 255.0f;
    const uint8_t cubeHigh = uint8_t(std::floor(cube)), cubeLow = uint8_t((cube - std::floor(cube)) * 255.0f + 0.5f);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            uint8_t* p = &expected[size_t((y * kSize + x) * 4)];
            const bool quad = x >= kSize / 2, onCube = x >= 8 && x < 24 && y >= 24 && y < 40;
            p[0] = onCube ? cubeLow : quad ? 128 : 255;
            p[1] = 128;
            p[2] = onCube ? cubeHigh : quad ? 127 : 255;
        }
    EXPECT_TRUE(PixelsAre(ReadScreen(), expected, "prepass-depth-normals-forward"));
    if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
    {
        EXPECT_EQ(pool->GetInUseCount(), 0u);
    }
}

// An image filter at the end of the camera that shows the camera's depth
// texture on the screen with `g_ShowDepthMaterial`: it runs after the
// transparent objects and before the camera lets its textures go.
Material* g_ShowDepthMaterial = nullptr;
void ShowDepthFilter(Object*, Object* source, Object* destination)
{
    ImageFilters::Blit(dynamic_cast<Texture*>(source), dynamic_cast<RenderTexture*>(destination), g_ShowDepthMaterial, -1, true);
}

// A deferred-lighting camera that asks for a depth texture gets its
// transparent objects into it after they are drawn, through the depth
// shader's opaque subshader: a cube whose material draws it in the
// transparent queue, its front face 9.75 in front of the camera (depth
// 8.75/19), over the pre-pass quad on the right half (9/19). A filter at
// the end of the camera shows the texture. Without the request the
// pre-pass texture holds the quad only.
TEST_P(LightPixels, PrePassDepthTextureWithTransparentObjects)
{
    ASSERT_TRUE(WritePrePassLibrary(true));
    const BuiltinResourcesReset reset({"Hidden/"});
    if (!PrePassSupportedByDevice())
        GTEST_SKIP() << "the device has no depth textures with packed depth and stencil";
    int showID = 0;
    BuildAndLoad(ColorRGBAf(1, 1, 1, 1), {}, [&](DataFolderBuilder& builder) {
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(MeshRenderer::kClassID, &ids, false);
        ASSERT_EQ(ids.size(), 1u);
        dynamic_cast<MeshRenderer*>(Object::FindObjectByInstanceID(ids[0]))->GetGameObject().QueryTransform()->SetLocalPosition(Vector3f(0, -1.5f, 0));
        MeshRenderer* cube = AddLitCube(builder, kScene, Vector3f(-0.5f, 0, 0), 0.5f, ColorRGBAf(1, 1, 1, 1));
        ASSERT_NE(cube, nullptr);
        Material* cubeMaterial = cube->GetMaterial(0);
        ASSERT_NE(cubeMaterial, nullptr);
        cubeMaterial->SetCustomRenderQueue(3000);
        Shader* show = builder.Create<Shader>(kScene);
        ASSERT_NE(show, nullptr);
        ASSERT_TRUE(show->SetScriptText(ShowCameraTextureShaderText("Test/Show Depth", "_CameraDepthTexture", "rrr")));
        Material* material = AddFlatColorMaterial(builder, kScene, *show, "Show Depth", ColorRGBAf(1, 1, 1, 1));
        ASSERT_NE(material, nullptr);
        showID = material->GetInstanceID();
    }, false, true);
    std::vector<Camera*> cameras = GetRenderManager().GetAllCameras();
    ASSERT_EQ(cameras.size(), 1u);
    ASSERT_EQ(OnlyCameraPath(), 2);
    std::vector<int> transparent;
    g_ShowDepthMaterial = nullptr;
    for (int id : m_Assets)
        if (auto* m = dynamic_cast<Material*>(Object::FindObjectByInstanceID(id)))
        {
            if (std::string(m->GetName()) == "Show Depth")
                g_ShowDepthMaterial = m;
            else if (m->GetCustomRenderQueue() == 3000)
                transparent.push_back(id);
        }
    ASSERT_NE(g_ShowDepthMaterial, nullptr) << showID;
    ASSERT_EQ(transparent.size(), 1u) << "the cube's material keeps its queue through the data";
    ImageFilters& filters = cameras[0]->GetRenderLoop().GetImageFilters();
    const ImageFilter filter{cameras[0], &ShowDepthFilter, false, false};
    filters.AddImageFilter(filter);
    struct Case
    {
        const char* name;
        int mode;
        bool cube;
    };
    for (const Case& c : {Case{"prepass-depth-transparent", Camera::kDepthTextureModeDepth, true}, Case{"prepass-depth-transparent-no-request", 0, false}})
    {
        SCOPED_TRACE(c.name);
        cameras[0]->SetDepthTextureMode(c.mode);
        RenderFrame();
        std::vector<uint8_t> expected(size_t(kSize * kSize * 4), 255);
        const uint8_t quadDepth = uint8_t(9.0f / 19.0f * 255.0f + 0.5f), cubeDepth = uint8_t(8.75f / 19.0f * 255.0f + 0.5f);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                uint8_t v = x >= kSize / 2 ? quadDepth : 255;
                if (c.cube && x >= 8 && x < 24 && y >= 24 && y < 40)
                    v = cubeDepth;
                for (int ch = 0; ch < 3; ++ch)
                    expected[size_t((y * kSize + x) * 4 + ch)] = v;
            }
        EXPECT_TRUE(PixelsAre(ReadScreen(), expected, c.name));
        if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
        {
            EXPECT_EQ(pool->GetInUseCount(), 0u);
        }
    }
    filters.RemoveImageFilter(filter);
    g_ShowDepthMaterial = nullptr;
}

// With no light in view the final pass reads the small light buffer the
// lighting step cleared: white for an LDR camera (the quad shows its
// colour), black for an HDR one.
TEST_P(LightPixels, PrePassEmptyLightBufferIsWhiteOrBlackForHDR)
{
    ASSERT_TRUE(WritePrePassLibrary(false));
    const BuiltinResourcesReset reset({"Hidden/"});
    if (!PrePassSupportedByDevice())
        GTEST_SKIP() << "the device has no depth textures with packed depth and stencil";
    const ColorRGBAf albedo(0.4f, 0.6f, 0.8f, 1);
    BuildAndLoad(albedo, {}, {}, false, true);
    std::vector<Camera*> cameras = GetRenderManager().GetAllCameras();
    ASSERT_EQ(cameras.size(), 1u);
    ASSERT_EQ(OnlyCameraPath(), 2);
    RenderFrame();
    std::vector<uint8_t> expected(size_t(kSize * kSize * 4), 255);
    for (size_t i = 0; i < expected.size(); i += 4)
    {
        expected[i] = 102;
        expected[i + 1] = 153;
        expected[i + 2] = 204;
    }
    EXPECT_TRUE(PixelsAre(ReadScreen(), expected, "prepass-empty-ldr"));
    cameras[0]->SetHDR(true);
    if (PrePassUsesHDR(*cameras[0]))
    {
        RenderFrame();
        EXPECT_TRUE(PixelsAre(ReadScreen(), std::vector<uint8_t>(size_t(kSize * kSize * 4), 0), "prepass-empty-hdr"));
    }
    cameras[0]->SetHDR(false);
    if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
    {
        EXPECT_EQ(pool->GetInUseCount(), 0u);
    }
}

TEST_P(LightPixels, PrePassShadowsOfASpotLight) { PrePassShadowCase(Light::kSpot); }
TEST_P(LightPixels, PrePassShadowsOfASpotLightFallingOffByTheDefaultCookie) { PrePassShadowCase(Light::kSpot, true); }
TEST_P(LightPixels, PrePassShadowsOfAPointLight) { PrePassShadowCase(Light::kPoint); }
TEST_P(LightPixels, PrePassShadowsOfADirectionalLight) { PrePassShadowCase(Light::kDirectional); }

// A perspective deferred-lighting camera whose quality level asks for 2 or
// 4 cascades, on a device that collects shadows on screen (no device here
// does: the test says it does): the directional light's map holds the
// splits side by side, and the collection picks each pixel's split by its
// depth. The quad and the caster (seen only by the light) lie in the
// second split, just in front of the quad: the first split's caster planes
// leave the caster out of its part of the map, so the shadow is there only
// where the quad's pixels read the second split. Pixels next to
// the shadow's edge may go either way (llvmpipe samples texel by texel);
// every other pixel matches the image built from the geometry within 2.
TEST_P(LightPixels, PrePassShadowSplitsOfADirectionalLight)
{
    ASSERT_TRUE(WritePrePassLibrary(false));
    const BuiltinResourcesReset reset({"Hidden/Internal-PrePassLighting", "Hidden/Internal-PrePassCollectShadows"});
    if (!PrePassSupportedByDevice() || !DeviceSupportsShadows())
        GTEST_SKIP() << "the device has no pre-pass or no shadow maps";
    struct Case
    {
        const char* name;
        int cascades;
        float cameraDistance;
    };
    // Split distances over 1..20: 2 splits at 7.33, 4 at 2.27, 4.8, 9.87.
    const Case cases[] = {{"two-splits", 2, 10.0f}, {"four-splits", 4, 3.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float distances[5], fractions[5];
        ComputeSplitDistances(1.0f, 20.0f, c.cascades, distances, fractions);
        ASSERT_TRUE(c.cameraDistance > distances[1] && c.cameraDistance < distances[2]) << "the quad must lie in the second split";
        ASSERT_GT(0.775f * c.cameraDistance, distances[1]) << "the caster must lie beyond the first split";
        QualityShadowsScope quality(1, c.cascades);
        const bool savedCollector = gGraphicsCaps.shadowCollectorFlag;
        gGraphicsCaps.shadowCollectorFlag = true;
        struct CollectorReset
        {
            bool saved;
            ~CollectorReset() { gGraphicsCaps.shadowCollectorFlag = saved; }
        } collectorReset{savedCollector};

        LightSceneObject sun;
        sun.name = "Sun";
        sun.type = Light::kDirectional;
        sun.eulerAngles = Vector3f(10, 30, 0);
        sun.color = ColorRGBAf(0.6f, 0.5f, 0.3f, 1);
        sun.intensity = 1.5f;
        sun.shadows = 1;
        sun.shadowBias = 0.002f;
        // The caster sits at 0.85 of the quad's depth, beyond the first
        // split, where the light's ray through it meets the quad a little
        // right of the view's centre.
        ShadowCasterSceneLayout layout;
        layout.cameraDistance = c.cameraDistance;
        layout.cubeSize = 0.15f * c.cameraDistance;
        BuildAndLoad(ColorRGBAf(1, 1, 1, 1), {sun}, [&](DataFolderBuilder& builder) {
            // Where the sun shines, as its rotation gives it.
            const Vector3f dir = RotateVectorByQuat(EulerAnglesToQuaternion(sun.eulerAngles * (3.14159265f / 180.0f)), Vector3f(0, 0, 1));
            const float depth = 0.85f * c.cameraDistance;
            const Vector3f target(0.1f * c.cameraDistance, 0.05f * c.cameraDistance, LitSceneLayout::kQuadZ);
            layout.cubeCentre = target - dir * ((LitSceneLayout::kQuadZ - (LitSceneLayout::kQuadZ - c.cameraDistance + depth)) / dir.z);
            std::vector<int> cameras;
            Object::FindAllDerivedObjectIDs(Camera::kClassID, &cameras, false);
            ASSERT_EQ(cameras.size(), 1u);
            ASSERT_TRUE(MakePerspectiveShadowScene(builder, kScene, *dynamic_cast<Camera*>(Object::FindObjectByInstanceID(cameras[0])), layout));
        }, false, true);
        const Light* light = FindLight("Sun");
        ASSERT_NE(light, nullptr);
        ASSERT_EQ(OnlyCameraPath(), 2);
        RenderFrame();
        const std::vector<uint8_t> actual = ReadScreen();
        int splitFarIndex = -1;
        ASSERT_TRUE(FindBuiltinVectorParam("_LightSplitsFar", splitFarIndex));
        const float* splitFar = GetGfxDevice().GetBuiltinParamValues().GetVectorParam(splitFarIndex);
        EXPECT_NEAR(splitFar[0], distances[1], 0.001f) << "the collection used the cascades' split distances";

        const Vector3f half(layout.cubeSize / 2, layout.cubeSize / 2, layout.cubeSize / 2);
        const Vector3f mn = layout.cubeCentre - half, mx = layout.cubeCentre + half;
        const Vector3f dir = light->GetWorldDirection();
        std::vector<uint8_t> expected(actual.size(), 255);
        std::vector<uint8_t> shadowed(size_t(kSize * kSize), 0);
        const float tanHalf = std::tan(30.0f * 3.14159265f / 180.0f);
        int shadowCount = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                const Vector3f ray(((float(x) + 0.5f) / kSize * 2 - 1) * tanHalf, ((float(y) + 0.5f) / kSize * 2 - 1) * tanHalf, 1.0f);
                const Vector3f p = Vector3f(0, 0, LitSceneLayout::kQuadZ - c.cameraDistance) + ray * c.cameraDistance;
                uint8_t* out = &expected[size_t((y * kSize + x) * 4)];
                if (RayHitsBox(p, dir, mn, mx))
                {
                    shadowed[size_t(y * kSize + x)] = 1;
                    ++shadowCount;
                    continue;
                }
                const Vector3f lit = LightAt(*light, p);
                const float k[3] = {lit.x, lit.y, lit.z};
                for (int ch = 0; ch < 3; ++ch)
                    out[ch] = uint8_t(std::exp2(-k[ch]) * 255.0f + 0.5f);
            }
        ASSERT_GT(shadowCount, 40) << "the scene must throw a visible shadow";
        int off = 0, edges = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                bool edge = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                    {
                        const int nx = std::clamp(x + dx, 0, kSize - 1), ny = std::clamp(y + dy, 0, kSize - 1);
                        edge = edge || shadowed[size_t(ny * kSize + nx)] != shadowed[size_t(y * kSize + x)];
                    }
                if (edge)
                {
                    ++edges;
                    continue;
                }
                const size_t i = size_t((y * kSize + x) * 4);
                for (size_t ch = 0; ch < 3; ++ch)
                    if (std::abs(int(actual[i + ch]) - int(expected[i + ch])) > 2)
                    {
                        ++off;
                        break;
                    }
            }
        ASSERT_GT(edges, 0);
        if (off > 0)
        {
            EXPECT_TRUE(PixelsAre(actual, expected, c.name)) << off << " pixels off the shadow's edge differ";
        }
        if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
        {
            EXPECT_EQ(pool->GetInUseCount(), 0u);
        }
        // The next case loads its own scene.
        UnloadScene();
    }
}

// A directional light with soft shadows on a deferred-lighting camera: the
// shadows collected on screen are blurred by the data builder's blur shader
// (the pixel and the eight offsets of a softness of 4 texels, averaged)
// before the lighting pass reads them. Where the cube's hard shadow lies
// the light buffer takes the light's term scaled by the blurred shadow:
// the shadow's inner part and the lit area are as with hard shadows, its
// edge a ramp. The cube, drawn forward, is checked with hard shadows.
TEST_P(LightPixels, PrePassSoftShadowsOfADirectionalLightAreBlurredOnScreen)
{
    ASSERT_TRUE(WritePrePassLibrary(false));
    const BuiltinResourcesReset reset({"Hidden/"});
    if (!PrePassSupportedByDevice() || !DeviceSupportsShadows())
        GTEST_SKIP() << "the device has no pre-pass or no shadow maps";
    QualityShadowsScope quality(2);
    const ColorRGBAf cubeAlbedo(0.9f, 0.3f, 0.2f, 1);
    const Vector3f cubeCentre(-0.3f, 0.25f, -0.6f);
    const float cubeSize = 0.4f;
    LightSceneObject sun;
    sun.name = "Sun";
    sun.type = Light::kDirectional;
    sun.eulerAngles = Vector3f(-30, -35, 0);
    sun.intensity = 1.5f;
    sun.color = ColorRGBAf(0.6f, 0.5f, 0.3f, 1);
    sun.renderMode = Light::kRenderImportant;
    sun.shadows = 2;
    BuildAndLoad(ColorRGBAf(1, 1, 1, 1), {sun}, [&](DataFolderBuilder& builder) { ASSERT_NE(AddLitCube(builder, kScene, cubeCentre, cubeSize, cubeAlbedo), nullptr); },
                 false, true);
    Light* light = FindLight("Sun");
    ASSERT_NE(light, nullptr);
    ASSERT_EQ(OnlyCameraPath(), 2);
    RenderFrame();
    const std::vector<uint8_t> soft = ReadScreen();
    if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
    {
        EXPECT_EQ(pool->GetInUseCount(), 0u);
    }
    light->SetShadows(1);
    RenderFrame();
    const std::vector<uint8_t> hard = ReadScreen();

    // The shadow term at each texel of the collected texture: the one the
    // hard frame shows where it shows the quad (its edges are the shadow
    // map's, filtered by the device's comparison sampler where it has one,
    // as the hard shadow tests check), else whether the light's ray meets
    // the cube. The blurred term at each pixel and the light buffer it gives.
    const Vector3f half(cubeSize / 2, cubeSize / 2, cubeSize / 2);
    const Vector3f mn = cubeCentre - half, mx = cubeCentre + half;
    const Vector3f dir = light->GetWorldDirection();
    const Vector3f term = LightAt(*light, Vector3f(0, 0, LitSceneLayout::kQuadZ));
    const float k[3] = {term.x, term.y, term.z};
    const int litRed = int(std::exp2(-k[0]) * 255.0f + 0.5f);
    std::vector<float> lit(size_t(kSize * kSize));
    std::vector<bool> onCube(size_t(kSize * kSize), false);
    std::vector<uint8_t> expectedHard(soft.size(), 255);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const size_t i = size_t(y * kSize + x);
            Vector3f p((float(x) + 0.5f) / kSize * 2 - 1, (float(y) + 0.5f) / kSize * 2 - 1, LitSceneLayout::kQuadZ);
            onCube[i] = p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y;
            const bool shadowed = RayHitsBox(p, dir, mn, mx);
            lit[i] = onCube[i] ? (shadowed ? 0.0f : 1.0f) : std::clamp(-std::log2(float(std::max<int>(hard[i * 4], 1)) / 255.0f) / k[0], 0.0f, 1.0f);
            uint8_t* out = &expectedHard[i * 4];
            if (onCube[i])
            {
                p.z = mn.z;
                const Vector3f l = LightAt(*light, p);
                const float amb = LitSceneLayout::kAmbient;
                const float rgb[3] = {cubeAlbedo.r * (amb + l.x), cubeAlbedo.g * (amb + l.y), cubeAlbedo.b * (amb + l.z)};
                for (int ch = 0; ch < 3; ++ch)
                    out[ch] = uint8_t(std::clamp(rgb[ch], 0.0f, 1.0f) * 255.0f + 0.5f);
            }
            else
                for (int ch = 0; ch < 3; ++ch)
                    out[ch] = uint8_t(std::exp2(-k[ch] * (shadowed ? 0.0f : 1.0f)) * 255.0f + 0.5f);
        }
    Vector4f offsets[8];
    ShadowBlurOffsets(light->GetShadowSoftness(), 1.0f, 1.0f / kSize, 1.0f / kSize, offsets);
    auto litAt = [&](float u, float v) {
        const int tx = std::clamp(int(std::floor(u * kSize)), 0, kSize - 1), ty = std::clamp(int(std::floor(v * kSize)), 0, kSize - 1);
        return lit[size_t(ty * kSize + tx)];
    };
    std::vector<uint8_t> expected = expectedHard;
    int ramp = 0, hardRamp = 0, shadowX = 0, shadowY = 0, shadowCount = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const size_t i = size_t(y * kSize + x);
            if (onCube[i])
                continue;
            const float u = (float(x) + 0.5f) / kSize, v = (float(y) + 0.5f) / kSize;
            float s = litAt(u, v);
            for (const Vector4f& o : offsets)
                s += litAt(u + o.x, v + o.y);
            s /= 9.0f;
            if (s == 0.0f)
                shadowX += x, shadowY += y, ++shadowCount;
            for (int ch = 0; ch < 3; ++ch)
                expected[i * 4 + size_t(ch)] = uint8_t(std::exp2(-k[ch] * s) * 255.0f + 0.5f);
            // Red between the lit and the shadowed value: the edge's ramp.
            ramp += soft[i * 4] > litRed + 3 && soft[i * 4] < 252;
            hardRamp += hard[i * 4] > litRed + 3 && hard[i * 4] < 252;
        }
    ASSERT_GT(shadowCount, 20) << "the scene must throw a shadow with an inner part";
    // The soft frame has a ramp where the hard one steps.
    EXPECT_GT(ramp, 3 * hardRamp + 20) << ramp << " ramp pixels, " << hardRamp << " with hard shadows";
    auto offCount = [&](const std::vector<uint8_t>& actual, const std::vector<uint8_t>& wanted) {
        int off = 0;
        for (size_t i = 0; i < actual.size(); i += 4)
            for (size_t ch = 0; ch < 3; ++ch)
                if (std::abs(int(actual[i + ch]) - int(wanted[i + ch])) > 2)
                {
                    ++off;
                    break;
                }
        return off;
    };
    const size_t centre = size_t(((shadowY / shadowCount) * kSize + shadowX / shadowCount) * 4);
    const size_t litPoint = size_t((4 * kSize + kSize - 4) * 4);
    for (size_t ch = 0; ch < 3; ++ch)
    {
        EXPECT_NEAR(int(soft[centre + ch]), int(expectedHard[centre + ch]), 2) << "inside the shadow";
        EXPECT_NEAR(int(soft[litPoint + ch]), int(expectedHard[litPoint + ch]), 2) << "in the light";
    }
    const int hardOff = offCount(hard, expectedHard);
    if (hardOff > kSize * kSize / 100)
    {
        EXPECT_TRUE(PixelsAre(hard, expectedHard, "prepass-hard-shadow")) << hardOff << " pixels off";
    }
    // On the quad: a soft light's map is filtered, so where the device
    // compares in its sampler the collected edge blends the map's edge
    // texels and lies up to a map texel from the hard map's. At most 4 % of
    // the quad's pixels may differ by more than 2, none by more than 24.
    int off = 0, worst = 0;
    for (size_t i = 0; i < onCube.size(); ++i)
        if (!onCube[i])
        {
            int d = 0;
            for (size_t ch = 0; ch < 3; ++ch)
                d = std::max(d, std::abs(int(soft[i * 4 + ch]) - int(expected[i * 4 + ch])));
            off += d > 2;
            worst = std::max(worst, d);
        }
    if (off > kSize * kSize * 4 / 100 || worst > 24)
    {
        std::vector<uint8_t> shown = soft;
        for (size_t i = 0; i < onCube.size(); ++i)
            if (onCube[i])
                std::copy_n(&expected[i * 4], 3, &shown[i * 4]);
        EXPECT_TRUE(PixelsAre(shown, expected, "prepass-soft-shadow")) << off << " pixels off, the worst by " << worst;
    }
    if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
    {
        EXPECT_EQ(pool->GetInUseCount(), 0u);
    }
    // A blur shader this device cannot run leaves the collected shadows as
    // they are: the shadow stays, its edge unblurred.
    auto* blur = dynamic_cast<Shader*>(GetBuiltinResourceManager().GetResource(Shader::kClassID, "Shadow-ScreenBlur.shader"));
    ASSERT_NE(blur, nullptr);
    blur->SetScriptText("Shader \"Hidden/Shadow-ScreenBlur\" {\n  SubShader {\n    Pass {\n      Program \"vp\" {\n"
                        "        SubProgram \"d3d9 \" { \"!!D3D9\" }\n      }\n    }\n  }\n  Fallback Off\n}\n");
    ASSERT_FALSE(blur->IsSupported());
    light->SetShadows(2);
    RenderFrame();
    const std::vector<uint8_t> unblurred = ReadScreen();
    int unblurredRamp = 0;
    for (size_t i = 0; i < onCube.size(); ++i)
        unblurredRamp += !onCube[i] && unblurred[i * 4] > litRed + 3 && unblurred[i * 4] < 252;
    for (size_t ch = 0; ch < 3; ++ch)
    {
        EXPECT_NEAR(int(unblurred[centre + ch]), int(expectedHard[centre + ch]), 2) << "inside the shadow";
        EXPECT_NEAR(int(unblurred[litPoint + ch]), int(expectedHard[litPoint + ch]), 2) << "in the light";
    }
    EXPECT_LT(unblurredRamp, ramp / 2);
    if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
    {
        EXPECT_EQ(pool->GetInUseCount(), 0u);
    }
}

// The data builder's light volumes: the two spheres hold the unit sphere
// (every face at least 1 from the centre, the nearest exactly 1), the
// pyramid spans the cone to z = 1, and every face winds counter-clockwise
// seen from outside.
TEST_P(LightPixels, LightVolumeMeshesHoldWhatTheyLight)
{
    struct Case
    {
        const char* name;
        uint32_t vertices, triangles;
    };
    DataFolderBuilder builder;
    for (const Case& c : {Case{"icosahedron.fbx", 12, 20}, Case{"icosphere.fbx", 42, 80}, Case{"pyramid.fbx", 5, 6}})
    {
        Mesh* mesh = AddLightVolumeMesh(builder, kScene, c.name);
        ASSERT_NE(mesh, nullptr) << c.name;
        ASSERT_EQ(mesh->GetVertexCount(), c.vertices) << c.name;
        std::vector<Vector3f> p(mesh->GetVertexCount());
        mesh->GetVertices(p.data());
        std::vector<int32_t> t;
        mesh->GetTriangles(t);
        ASSERT_EQ(t.size(), size_t(c.triangles) * 3) << c.name;
        Vector3f centre(0, 0, 0);
        for (const Vector3f& v : p)
            centre += v;
        centre = centre / float(p.size());
        float nearest = 1e9f;
        for (size_t i = 0; i < t.size(); i += 3)
        {
            const Vector3f a = p[size_t(t[i])], b = p[size_t(t[i + 1])], d = p[size_t(t[i + 2])];
            const Vector3f n = Normalize(Cross(b - a, d - a));
            EXPECT_GT(Dot(n, (a + b + d) / 3.0f - centre), 0.0f) << c.name << " face " << i / 3;
            nearest = std::min(nearest, Dot(n, a));
        }
        if (std::string(c.name) != "pyramid.fbx")
            EXPECT_NEAR(nearest, 1.0f, 1e-4f) << c.name;
        else
            for (const Vector3f& v : p)
                EXPECT_TRUE(v.z == 0.0f || (std::fabs(v.x) == 1.0f && std::fabs(v.y) == 1.0f && v.z == 1.0f));
    }
    EXPECT_EQ(AddLightVolumeMesh(builder, kScene, "cube.fbx"), nullptr);
}

// The split values land in the device's built-in values; without a blur
// shader the collected shadows come back unchanged.
TEST_P(LightPixels, ShadowSplitParamsAndBlurWithoutShader)
{
    Matrix4x4f m[4];
    for (int i = 0; i < 4; ++i)
    {
        m[i].SetIdentity();
        m[i].Get(0, 3) = float(i);
    }
    const float distances[5] = {0.3f, 5, 10, 20, 40};
    const Vector4f spheres[4] = {Vector4f(1, 2, 3, 4), Vector4f(5, 6, 7, 8), Vector4f(9, 10, 11, 12), Vector4f(13, 14, 15, 16)};
    SetShadowSplitParams(m, distances, spheres);
    const BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    EXPECT_EQ(values.GetMatrixParam(kShaderMatWorldToShadow + 2)[12], 2.0f);
    int nearIndex = -1, farIndex = -1, spheresIndex = -1, radiiIndex = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("_LightSplitsNear", nearIndex));
    ASSERT_TRUE(FindBuiltinVectorParam("_LightSplitsFar", farIndex));
    ASSERT_TRUE(FindBuiltinVectorParam("tevlo_ShadowSplitSpheres0", spheresIndex));
    ASSERT_TRUE(FindBuiltinVectorParam("tevlo_ShadowSplitSqRadii", radiiIndex));
    EXPECT_EQ(values.GetVectorParam(nearIndex)[0], 0.3f);
    EXPECT_EQ(values.GetVectorParam(nearIndex)[3], 20.0f);
    EXPECT_EQ(values.GetVectorParam(farIndex)[0], 5.0f);
    EXPECT_EQ(values.GetVectorParam(farIndex)[3], 40.0f);
    EXPECT_EQ(values.GetVectorParam(spheresIndex + 3)[2], 15.0f);
    EXPECT_EQ(values.GetVectorParam(radiiIndex)[1], 8.0f);
    RenderTexture* collected = GetTemporaryRenderTexture(16, 16, 0, kRTFormatCodeARGB32);
    ASSERT_NE(collected, nullptr);
    EXPECT_EQ(BlurScreenSpaceShadows(collected, 2, 100.0f, 4.0f, 1.0f), collected);
    ReleaseTemporaryRenderTexture(collected);
}

// Lens flares written by the data builder: a lens flare source with two
// sprites (one at the source, one mirrored through the view centre) and a
// point light with a flare of its own colour, each a square drawn where its
// source projects. A collider on a layer the source ignores does not hide it;
// once no layer is ignored the collider hides it, and a source behind the
// camera draws nothing.
TEST_P(LightPixels, LensFlaresWhereTheirSourcesProject)
{
    const ColorRGBAf albedo(0.5f, 0.5f, 0.5f, 1);
    const ColorRGBAf spriteA(0.6f, 0.2f, 0, 1), spriteB(0, 0.3f, 0.5f, 1), lightColor(0.4f, 0.4f, 0.4f, 1);
    {
        DataFolderBuilder builder;
        AddBuiltinShaderData(builder);
        ASSERT_NE(AddFlareShaderData(builder), nullptr);
        ASSERT_TRUE(builder.WriteFolder(m_Folder + "/Library"));
    }
    GetBuiltinResourceManager().InitializeResources();
    // The resources loaded here (and the flare material made of them) go
    // with this test's device.
    const BuiltinResourcesReset reset({"Hidden/Internal-Flare"});
    // The project's physics settings, which the ray casts through the
    // colliders need.
    struct PhysicsScope
    {
        PhysicsManager* manager = dynamic_cast<PhysicsManager*>(Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        PhysicsScope()
        {
            if (manager == nullptr)
                return;
            manager->Reset();
            GetManagerTable().SetManager(kPhysicsManagerSlot, manager);
            manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        }
        ~PhysicsScope()
        {
            GetManagerTable().SetManager(kPhysicsManagerSlot, nullptr);
            if (manager != nullptr)
                Object::DestroyImmediate(manager);
            PhysicsManager::RecreateSceneIfEmpty();
        }
    } physics;
    ASSERT_NE(physics.manager, nullptr);
    ASSERT_NE(GetRaycastInterface(), nullptr);
    BuildAndLoad(albedo, {}, [&](DataFolderBuilder& builder) {
        Texture2D* white = AddFlareTexture(builder, kScene, ColorRGBAf(1, 1, 1, 1));
        ASSERT_NE(white, nullptr);
        // Camera-space depth -10: a size of 2.5 is a half edge of 0.25, 8
        // pixels.
        FlareElement a;
        a.m_Size = 2.5f;
        a.m_Color = spriteA;
        a.m_UseLightColor = false;
        a.m_Zoom = false;
        FlareElement b = a;
        b.m_Position = 2.0f;
        b.m_Color = spriteB;
        Flare* flare = AddFlareAsset(builder, kScene, "Two Sprites", white, 0, {a, b});
        ASSERT_NE(flare, nullptr);
        LensFlareSceneObject source;
        source.position = Vector3f(0.25f, 0.25f, 0);
        source.fadeSpeed = 1000.0f;
        ASSERT_NE(AddLensFlareObject(builder, kScene, source, flare), nullptr);
        FlareElement c;
        c.m_Size = 1.25f;
        c.m_Color = ColorRGBAf(1, 1, 1, 1);
        c.m_Zoom = false;
        Flare* lightFlare = AddFlareAsset(builder, kScene, "Light Sprite", white, 0, {c});
        ASSERT_NE(lightFlare, nullptr);
        // The light lights nothing (culling mask 0); only its flare shows.
        LightSceneObject light;
        light.name = "Flare Light";
        light.position = Vector3f(-0.5f, 0.5f, 0);
        light.color = lightColor;
        light.cullingMask = 0;
        light.flare = lightFlare;
        ASSERT_NE(AddLightObject(builder, kScene, light), nullptr);
        ASSERT_NE(AddBoxOccluder(builder, kScene, "Occluder", Vector3f(0.125f, 0.125f, -5), 0.2f, 1), nullptr);
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(Camera::kClassID, &ids, false);
        ASSERT_EQ(ids.size(), 1u);
        ASSERT_NE(AddFlareLayer(builder, kScene, *dynamic_cast<Camera*>(Object::FindObjectByInstanceID(ids[0]))), nullptr);
        Object::FindAllDerivedObjectIDs(RenderSettings::kClassID, &ids, false);
        int written = 0;
        for (int id : ids)
        {
            std::string file;
            int32_t local = 0;
            auto* settings = dynamic_cast<RenderSettings*>(Object::FindObjectByInstanceID(id));
            if (settings != nullptr && builder.GetLocation(id, file, local) && file == kScene)
                settings->SetFlareFadeSpeed(1000.0f), ++written;
        }
        ASSERT_EQ(written, 1);
    });
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(LensFlare::kClassID, &ids, false);
    ASSERT_EQ(ids.size(), 1u);
    auto* lensFlare = dynamic_cast<LensFlare*>(Object::FindObjectByInstanceID(ids[0]));
    ASSERT_NE(lensFlare, nullptr);
    ASSERT_NE(lensFlare->GetHandle(), -1);
    Light* light = FindLight("Flare Light");
    ASSERT_NE(light, nullptr);
    ASSERT_NE(light->GetFlareHandle(), -1);
    // A time manager right after its reset: one frame of 0.02 s at a fade
    // speed of 1000 fades fully in or out.
    struct TimeManagerScope
    {
        Object* time = Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        TimeManagerScope()
        {
            if (time != nullptr)
                GetManagerTable().SetManager(kTimeManagerSlot, time);
        }
        ~TimeManagerScope()
        {
            GetManagerTable().SetManager(kTimeManagerSlot, nullptr);
            if (time != nullptr)
                Object::DestroyImmediate(time);
        }
    } timeScope;
    ASSERT_NE(GetTimeManagerPtr(), nullptr);
    GetTimeManager().ResetTime();
    ASSERT_FLOAT_EQ(GetTimeManager().GetDeltaTime(), 0.02f);
    auto expectedImage = [&](bool source) {
        const float ambient = albedo.r * LitSceneLayout::kAmbient;
        std::vector<uint8_t> expected(size_t(kSize * kSize * 4), 255);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                float rgb[3] = {ambient, ambient, ambient};
                auto add = [&](int x0, int y0, int half, const ColorRGBAf& c) {
                    if (x >= x0 - half && x < x0 + half && y >= y0 - half && y < y0 + half)
                        rgb[0] += c.r, rgb[1] += c.g, rgb[2] += c.b;
                };
                if (source)
                {
                    add(40, 40, 8, spriteA);
                    add(24, 24, 8, spriteB);
                }
                add(16, 48, 4, lightColor);
                for (int ch = 0; ch < 3; ++ch)
                    expected[size_t((y * kSize + x) * 4 + ch)] = uint8_t(std::clamp(rgb[ch], 0.0f, 1.0f) * 255.0f + 0.5f);
            }
        return expected;
    };
    RenderFrame();
    EXPECT_TRUE(PixelsAre(ReadScreen(), expectedImage(true), "flares"));
    lensFlare->SetIgnoreLayers(0);
    RenderFrame();
    EXPECT_TRUE(PixelsAre(ReadScreen(), expectedImage(false), "flare-occluded"));
    lensFlare->SetIgnoreLayers(6);
    RenderFrame();
    EXPECT_TRUE(PixelsAre(ReadScreen(), expectedImage(true), "flares-again"));
    lensFlare->GetGameObject().QueryTransform()->SetPosition(Vector3f(0.25f, 0.25f, -20));
    RenderFrame();
    EXPECT_TRUE(PixelsAre(ReadScreen(), expectedImage(false), "flare-behind"));
    // Without the flare layer the camera shows no flares at all.
    auto* layer = dynamic_cast<Behaviour*>(GetRenderManager().GetAllCameras()[0]->GetGameObject().QueryComponent(FlareLayer::kClassID));
    ASSERT_NE(layer, nullptr);
    layer->SetEnabled(false);
    RenderFrame();
    std::vector<uint8_t> plain = expectedImage(false);
    for (size_t i = 0; i < plain.size(); i += 4)
        plain[i] = plain[i + 1] = plain[i + 2] = uint8_t(albedo.r * LitSceneLayout::kAmbient * 255.0f + 0.5f);
    EXPECT_TRUE(PixelsAre(ReadScreen(), plain, "flare-layer-off"));
}

INSTANTIATE_TEST_SUITE_P(Devices, LightPixels, ::testing::Values(2, 3), [](const auto& info) { return "ES" + std::to_string(info.param) + "0"; });
} // namespace
