// What a camera does each frame: set its target, viewport and matrices, the
// built-in shader values, clear, draw, and the messages around it.
#include <algorithm>
#include <atomic>
#include <cmath>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/HiddenShaders.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/LensFlare.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ColorSpaceConversion.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Camera/ShaderReplacement.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
std::atomic<CameraSceneDrawer> g_SceneDrawer{nullptr};
CameraGUILayerHooks g_GUILayerHooks;

int VectorIndex(const char* name)
{
    int index = -1;
    FindBuiltinVectorParam(name, index);
    return index;
}

void SetVector(BuiltinShaderParamValues& values, int index, float x, float y, float z, float w)
{
    if (index >= 0 && index < kShaderVecCount)
        values.SetVectorParam(index, x, y, z, w);
}

float SRGBToLinear(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.4f);
}

void SendCameraMessage(Camera& camera, const MessageDescriptor& message)
{
    MessageData data;
    camera.SendMessageToGameObject(message, data);
}
}

void SetCameraSceneDrawer(CameraSceneDrawer drawer) { g_SceneDrawer.store(drawer, std::memory_order_release); }
void SetCameraGUILayerHooks(const CameraGUILayerHooks& hooks) { g_GUILayerHooks = hooks; }
const CameraGUILayerHooks& GetCameraGUILayerHooks() { return g_GUILayerHooks; }

uint32_t ClearBitsForClearMode(uint32_t clearMode)
{
    switch (clearMode)
    {
        case Camera::kSkybox:
        case Camera::kSolidColor: return 7;
        case Camera::kDepthOnly: return 6;
        case Camera::kDontClear: return 0;
        default: return 7;
    }
}

ColorRGBAf BackgroundForColorSpace(const ColorRGBAf& color, bool linear)
{
    if (!linear)
        return color;
    return ColorRGBAf(SRGBToLinear(color.r), SRGBToLinear(color.g), SRGBToLinear(color.b), color.a);
}

void Camera::Render(int renderFlags)
{
    CullResultsScope scope;
    CullResults& cull = scope.Get();
    Cull(cull);
    if (cull.isCulled)
        Render(cull, renderFlags);
}

void Camera::Render(CullResults& cull, int renderFlags)
{
    if (!IsValidToRender())
        return;
    if (m_IsRendering)
    {
        WarningStringObject("Attempting to render from a camera that is currently rendering. Create a copy of the camera (Camear.CopyFrom) if you wish to do this.",
                            GetInstanceID());
        return;
    }
    m_IsRendering = true;
    // Scripts run from here until the end of the render while the records,
    // the visible nodes and the device hold raw pointers: destroying objects
    // at once is refused meanwhile (Destroy still works, at the end of the
    // frame).
    const bool wasForbidden = GetImmediateDestroyForbidden();
    SetImmediateDestroyForbidden(true);
    const Vector3f position = GetPosition();
    const float inverseDelta = GetTimeManagerPtr() != nullptr ? GetTimeManager().GetInvDeltaTime() : 0.0f;
    m_Velocity = (position - m_LastPosition) * inverseDelta;
    m_LastPosition = position;
    RenderManager& manager = GetRenderManager();
    manager.SetCurrentCamera(this);
    manager.BeginCameraRenderables();
    RenderDepthTextures(cull);
    SetupRender(renderFlags | kRenderFlagPrepareImageFilters);
    DoRender(cull);
    RenderLoop& loop = GetRenderLoop();
    DoRenderImageFilters(loop, GetRenderTargetTexture(), false);
    loop.CleanupAfterRendering();
    ReleaseDepthTextures();
    // The camera's own one-frame renderers were for this render only.
    GetIntermediateRenderers().Clear(0);
    m_CurrentTargetTexture = nullptr;
    m_IsRendering = false;
    if (g_GUILayerHooks.render != nullptr && GetEnabled())
        g_GUILayerHooks.render(*this);
    SetImmediateDestroyForbidden(wasForbidden);
}

void Camera::DoRender(CullResults& cull)
{
    SendCameraMessage(*this, kOnPreRender);
    // The target is cleared once here, before whatever draws the scene. The
    // forward loop's shadow maps come after this clear: they go into textures
    // of their own and the loop binds the camera target again, whose contents
    // a re-bind keeps on the devices this runs on.
    Clear(false);
    if (CameraSceneDrawer drawer = g_SceneDrawer.load(std::memory_order_acquire))
        drawer(*this, cull);
    SendCameraMessage(*this, kOnPostRender);
    if (cull.replacementShader == nullptr)
        RenderCameraFlareLayer(*this);
    GetRenderManager().InvokeOnRenderObjectCallbacks();
}

void Camera::RenderDepthTextures(CullResults& cull)
{
    static const int kSoftParticles = ShaderKeywordMap::FindOrCreate("SOFTPARTICLES_ON");
    g_CurrentShaderKeywords.Disable(kSoftParticles);
    QualitySettings* quality = GetQualitySettingsPtr();
    const QualitySetting* level = quality != nullptr ? quality->GetCurrentLevel() : nullptr;
    const bool softParticles = level != nullptr && level->softParticles;
    const int path = CalculateRenderingPath();
    if (softParticles && path == 2)
        g_CurrentShaderKeywords.Enable(kSoftParticles);
    // The pre-pass loop makes the depth texture where the device has depth
    // textures, and the depth-normals texture always.
    int mode = m_DepthTextureMode;
    if (path == 2)
    {
        if (!gGraphicsCaps.hasNativeDepthTexture)
            mode |= kDepthTextureModeDepth;
        else
            mode &= ~kDepthTextureModeDepth;
        mode &= ~kDepthTextureModeDepthNormals;
    }
    if (mode == 0 || !IsGfxDevice() || !RenderTexture::IsEnabled() || gGraphicsCaps.shaderLevel < 20 ||
        !gGraphicsCaps.IsRenderTextureFormatSupported(kRTFormatCodeDepth))
        return;
    if ((mode & kDepthTextureModeDepth) != 0 && softParticles)
        g_CurrentShaderKeywords.Enable(kSoftParticles);
    if (!IsValidToRender())
        return;
    bool rendered = false;
    if ((mode & kDepthTextureModeDepth) != 0)
    {
        const float white[4] = {1, 1, 1, 1};
        RenderDepthTexture(cull, m_DepthTexture, kRTFormatCodeDepth, "Hidden/Camera-DepthTexture", "Camera-DepthTexture.shader", white,
                           "_CameraDepthTexture");
        rendered = rendered || m_DepthTexture != nullptr;
    }
    if ((mode & kDepthTextureModeDepthNormals) != 0)
    {
        const float cleared[4] = {0.5f, 0.5f, 1, 1};
        RenderDepthTexture(cull, m_DepthNormalsTexture, kRTFormatCodeARGB32, "Hidden/Camera-DepthNormalTexture",
                           "Camera-DepthNormalTexture.shader", cleared, "_CameraDepthNormalsTexture");
        rendered = rendered || m_DepthNormalsTexture != nullptr;
    }
    if (rendered)
        RenderTexture::SetActive(m_CurrentTargetTexture);
}

void Camera::RenderDepthTexture(CullResults& cull, RenderTexture*& slot, int colorFormat, const char* shaderName, const char* resourceName,
                                const float clearColor[4], const char* property)
{
    Shader* shader = FindHiddenShader(shaderName, resourceName);
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
        return;
    if (slot != nullptr)
    {
        ReleaseTemporaryRenderTexture(slot);
        slot = nullptr;
    }
    const Rectf& window = GetRenderManager().GetWindowRect();
    const int width = std::max(1, int(window.width)), height = std::max(1, int(window.height));
    RenderTexture* texture = GetTemporaryRenderTexture(width, height, kRTDepth16, colorFormat);
    if (texture == nullptr)
        return;
    texture->SetFilterMode(0);
    texture->ApplySettings();
    if (!texture->IsCreated() && !texture->Create())
    {
        ReleaseTemporaryRenderTexture(texture);
        return;
    }
    slot = texture;
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(texture);
    device.Clear(kGfxClearAll, clearColor, 1.0f, 0);
    SetupRender(0);
    RenderSceneShaderReplacementByTag(cull.nodes, shader, "RenderType");
    Prismcode::GetGlobalProperties()->SetTexture(FastPropertyName(property).index, texture);
}

void Camera::ReleaseDepthTextures()
{
    for (RenderTexture** slot : {&m_DepthTexture, &m_DepthNormalsTexture})
        if (*slot != nullptr)
        {
            if (GetTempRenderTexturePool() != nullptr)
                ReleaseTemporaryRenderTexture(*slot);
            *slot = nullptr;
        }
}

namespace
{
int QualityAntiAliasing()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const QualitySetting* level = quality != nullptr ? quality->GetCurrentLevel() : nullptr;
    return level != nullptr ? level->antiAliasing : 0;
}

// A device without a floating-point target answers its LDR format as the
// HDR one: that is no HDR format.
bool DeviceHasHDRFormat()
{
    if (!IsGfxDevice())
        return false;
    const int format = GetGfxDevice().GetDefaultHDRRenderTextureFormat();
    const bool floating = format == kRTFormatARGBHalf || format == kRTFormatARGBFloat || format == kRTFormatRGFloat || format == kRTFormatRGHalf ||
                          format == kRTFormatRFloat || format == kRTFormatRHalf;
    return floating && gGraphicsCaps.IsRenderTextureFormatSupported(format);
}
} // namespace

bool Camera::CalculateUsingHDR() const
{
    return m_HDR && DeviceHasHDRFormat() && (QualityAntiAliasing() == 0 || CalculateRenderingPath() == 2);
}

bool Camera::NeedsImageFilterTarget() const
{
    if (CalculateRenderingPath() == 2)
        return true;
    if (QualityAntiAliasing() > 1 && gGraphicsCaps.hasMultisample)
        return false;
    return const_cast<Camera*>(this)->GetRenderLoop().GetImageFilters().HasImageFilter();
}

int Camera::GetTargetAntiAliasing() const
{
    const RenderTexture* target = GetRenderTargetTexture();
    if (target != nullptr && gGraphicsCaps.hasMultisample && CalculateRenderingPath() != 2)
        return std::max(1, target->GetAntiAliasing());
    return 1;
}

bool Camera::MustRenderToBackBuffer() const
{
    if (NeedsImageFilterTarget() || HasTargetTexture())
        return false;
    // Target buffers of a texture, or surfaces of their own, are no back
    // buffer.
    if (!m_TargetBuffersBackBuffer && (m_TargetBuffersTexture != 0 || m_TargetColorBuffers[0] != nullptr))
        return false;
    return (QualityAntiAliasing() > 1 && gGraphicsCaps.hasMultisample) || (m_ClearFlags != kSkybox && m_ClearFlags != kSolidColor);
}

bool Camera::VerifyHDRSupport() const
{
    if (QualityAntiAliasing() > 0 && CalculateRenderingPath() == 1)
        WarningStringObject("HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This camera will render without HDR buffers. "
                            "Disable Antialiasing in the Quality settings if you want to use HDR.",
                            GetInstanceID());
    if (!DeviceHasHDRFormat())
    {
        WarningStringObject("HDR RenderTexture format is not supported on this platform. This camera will render without HDR buffers.", GetInstanceID());
        return false;
    }
    return true;
}

Material* Camera::GetSkyboxMaterial() const
{
    if (const GameObject* go = GetGameObjectPtr())
        if (auto* skybox = dynamic_cast<Skybox*>(go->QueryComponent(Skybox::kClassID)))
            if (skybox->GetEnabled() && skybox->GetMaterial() != nullptr)
                return skybox->GetMaterial();
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

void Camera::RenderSkybox()
{
    if (m_ClearFlags != kSkybox)
        return;
    Skybox::RenderSkybox(GetSkyboxMaterial(), *this);
}

void Camera::SetupRender(int renderFlags)
{
    RenderManager& manager = GetRenderManager();
    manager.SetCurrentViewport(RectfToRectInt(GetCameraRect(false)));
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    ImageFilters& filters = GetRenderLoop().GetImageFilters();
    m_UsingHDR = CalculateUsingHDR();
    if ((renderFlags & kRenderFlagPrepareImageFilters) != 0)
    {
        // On surfaces of their own the chain works at their size, so the
        // camera keeps its place in them.
        int width = -1, height = -1;
        GetOwnTargetSurfaces(nullptr, &width, &height);
        filters.Prepare(NeedsImageFilterTarget(), m_UsingHDR, GetTargetAntiAliasing(), width, height);
    }
    // With image filters the camera draws into the chain's first texture,
    // which the final filter turns into the target or the screen.
    RenderTexture* const targetTexture = GetRenderTargetTexture();
    m_CurrentTargetTexture = nullptr;
    bool intoFilter = false;
    if (!MustRenderToBackBuffer())
    {
        RenderTexture* taken = nullptr;
        if ((renderFlags & kRenderFlagImageFilterLastTarget) != 0)
            taken = filters.GetLastTarget();
        else
        {
            taken = filters.GetFirstTarget();
            // What the camera keeps of its target must be in the texture it
            // draws into.
            if (taken != nullptr && targetTexture != nullptr && (m_ClearFlags == kDepthOnly || m_ClearFlags == kDontClear))
                ImageFilters::BlitCopy(targetTexture, taken);
        }
        m_CurrentTargetTexture = taken;
        intoFilter = taken != nullptr;
    }
    if (!intoFilter)
        m_CurrentTargetTexture = targetTexture;
    if ((renderFlags & kRenderFlagSetRenderTarget) != 0)
    {
        // Target buffers (a texture's, or surfaces of their own such as a
        // display's) when the camera has no target texture; else the target
        // texture, which gets its surfaces on first use. Without either (or
        // when they cannot be made) the camera draws to the screen.
        RenderTexture* target = nullptr;
        bool ownSurfaces = false;
        if (!intoFilter && ActivateTargetBuffers())
        {
            target = GetTargetBuffersTexture();
            ownSurfaces = target == nullptr;
        }
        else
        {
            target = RenderTexture::CreateIfNeeded(m_CurrentTargetTexture);
            RenderTexture::SetActive(target, 0, -1, 1);
        }
        if (m_TargetDisplay == 0)
        {
            // A filter texture has the screen's size: the camera keeps its
            // place in it.
            const RectInt v = ownSurfaces         ? RectfToRectInt(GetRenderRectangle())
                              : target == nullptr ? FlipScreenRectIfNeeded(device, manager.GetCurrentViewport())
                              : target == targetTexture ? RectfToRectInt(GetRenderRectangle())
                                                        : manager.GetCurrentViewport();
            device.SetViewport(v.x, v.y, v.width, v.height);
        }
    }
    device.SetProjectionMatrix(GetProjectionMatrix().GetPtr());
    device.SetViewMatrix(GetWorldToCameraMatrix().GetPtr());
    SetCameraShaderProps();
}

bool Camera::ActivateTargetBuffers()
{
    if (GetTargetTexture() != nullptr || m_TargetBuffersBackBuffer)
        return false;
    RenderTexture* textures[kMaxTargetColorBuffers] = {nullptr, nullptr, nullptr, nullptr};
    if (m_TargetBuffersTexture != 0)
    {
        // The buffers' texture is gone, or cannot have surfaces: the screen.
        RenderTexture* owner = RenderTexture::CreateIfNeeded(GetTargetBuffersTexture());
        if (owner == nullptr)
            return false;
        // Buffers taken from the texture follow it: a texture released and
        // made again since (or given before there was a device) has new
        // surfaces, and the old ones no longer exist.
        if (m_TargetBuffersFollowTexture)
        {
            m_TargetColorBuffers[0] = owner->GetColorSurface();
            m_TargetDepthBuffer = owner->GetDepthSurface();
        }
        textures[0] = owner;
    }
    if (m_TargetColorBuffers[0] == nullptr)
        return false;
    RenderTexture::SetActiveBuffers(m_TargetColorBufferCount, m_TargetColorBuffers, m_TargetDepthBuffer, textures, 0, -1, 1);
    return true;
}

void Camera::StandaloneSetup()
{
    GetRenderManager().SetCurrentCamera(this);
    SetupRender(kRenderFlagSetRenderTarget);
}

void Camera::SetCameraShaderProps()
{
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const Vector3f position = GetPosition();
    values.SetVectorParam(kShaderVecWorldSpaceCameraPos, position.x, position.y, position.z, 0.0f);

    const GameObject* go = GetGameObjectPtr();
    if (const Transform* t = go != nullptr ? go->QueryTransform() : nullptr)
    {
        values.SetMatrixParam(kShaderMatWorldToCamera, t->GetWorldToLocalMatrixNoScale().GetPtr());
        const Matrix4x4f cameraToWorld = t->GetLocalToWorldMatrixNoScale();
        values.SetMatrixParam(kShaderMatCameraToWorld, cameraToWorld.GetPtr());
        // Reflection shaders look up the camera's frame mirrored upside down.
        Matrix4x4f mirror;
        mirror.SetScale(Vector3f(1, -1, 1));
        static const int32_t kReflection = FastPropertyName("_Reflection").index;
        Prismcode::GetGlobalProperties()->SetValueArray(kReflection, 16, (cameraToWorld * mirror).GetPtr());
    }
    SetCameraWorldClipPlanes(device);

    const TimeManager* time = GetTimeManagerPtr();
    const float t = time != nullptr ? float(time->GetCurTime()) : 0.0f;
    const float dt = std::clamp(time != nullptr ? time->GetDeltaTime() : 0.0f, 0.005f, 0.2f);
    const float sdt = std::clamp(time != nullptr ? time->GetSmoothDeltaTime() : 0.0f, 0.005f, 0.2f);
    static const int kTime = VectorIndex("_Time"), kSin = VectorIndex("_SinTime"), kCos = VectorIndex("_CosTime"),
                     kPi = VectorIndex("_PiTime"), kDelta = VectorIndex("tevlo_DeltaTime"),
                     kGrey = VectorIndex("tevlo_ColorSpaceGrey");
    SetVector(values, kTime, t / 20.0f, t, 2 * t, 3 * t);
    SetVector(values, kSin, std::sin(t / 8), std::sin(t / 4), std::sin(t / 2), std::sin(t));
    SetVector(values, kCos, std::cos(t / 8), std::cos(t / 4), std::cos(t / 2), std::cos(t));
    const float pi = 3.14159265f;
    SetVector(values, kPi, std::fmod(t, pi), std::fmod(2 * t, pi), std::fmod(3 * t, pi), std::fmod(4 * t, pi));
    SetVector(values, kDelta, dt, 1.0f / dt, sdt, 1.0f / sdt);

    const float zNear = GetProjectionNear();
    const float zFar = GetProjectionFar();
    const bool flipped = device.GetRenderer() == kGfxRendererMetal;
    values.SetVectorParam(kShaderVecProjectionParams, flipped ? -1.0f : 1.0f, zNear, zFar, zFar != 0.0f ? 1.0f / zFar : 0.0f);
    const Rectf r = GetCameraRect(true);
    const float w = r.width > 0 ? r.width : 1.0f, h = r.height > 0 ? r.height : 1.0f;
    values.SetVectorParam(kShaderVecScreenParams, r.width, r.height, 1.0f + 1.0f / w, 1.0f + 1.0f / h);
    SetZBufferParams(values, zNear, zFar);
    const float grey = IsActiveColorSpaceLinear() ? std::pow((0.5f + 0.055f) / 1.055f, 2.4f) : 0.5f;
    SetVector(values, kGrey, grey, grey, grey, 0.5f);
}

void SetZBufferParams(BuiltinShaderParamValues& values, float zNear, float zFar)
{
    // An orthographic camera may have a near plane of 0 or less; the ratio
    // would be infinite or negative and the shaders that linearise depth
    // would see NaN. Keep the ratio finite by using a tiny positive near.
    const float n = zNear > 1e-6f ? zNear : 1e-6f;
    const float f = std::isfinite(zFar) && zFar > n ? zFar : n + 0.01f;
    const float ratio = f / n;
    values.SetVectorParam(kShaderVecZBufferParams, 1.0f - ratio, ratio, (1.0f - ratio) / f, ratio / f);
}

void Camera::Clear(bool colorOnly)
{
    uint32_t bits = ClearBitsForClearMode(m_ClearFlags);
    if (colorOnly)
        bits &= 1u;
    if (bits == 0 || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const ColorRGBAf c = BackgroundForColorSpace(m_BackGroundColor, IsActiveColorSpaceLinear());
    RectInt rect = RectfToRectInt(GetCameraRect(false));
    if (m_CurrentTargetTexture == nullptr)
        rect = FlipScreenRectIfNeeded(device, rect);
    device.SetScissorRect(rect.x, rect.y, rect.width, rect.height);
    const float color[4] = {c.r, c.g, c.b, c.a};
    device.Clear(bits, color, 1.0f, 0);
    device.DisableScissor();
}
