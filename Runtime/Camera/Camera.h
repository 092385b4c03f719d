#pragma once
#include <cstdint>
#include <string>
#include "Runtime/Camera/RenderUtilities.h"
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Ray.h"
#include "Runtime/Core/Rect.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/Behaviour.h"

// The view of the scene from its game object's transform: clear mode and
// background, viewport, clip planes, projection, depth order, culling mask
// and target, with the conversions between world, viewport and screen.
class RenderTexture;
class IntermediateRenderers;
class Material;
class Shader;
class RenderLoop;
struct CameraCullingParameters;
struct CullResults;
struct ImageFilterSurfaces;

class Camera : public Behaviour
{
public:
    TEVLO_CLASS(Camera, Behaviour)
    // Run once at class registration: the old field names it reads.
    static void InitializeClass();
    enum ClearMode : uint32_t
    {
        kSkybox = 1,
        kSolidColor = 2,
        kDepthOnly = 3,
        kDontClear = 4
    };
    enum RenderFlag : int
    {
        kRenderFlagSetRenderTarget = 2,
        kRenderFlagPrepareImageFilters = 4,
        kRenderFlagImageFilterLastTarget = 16
    };

    Camera(MemoryLabel label, ObjectCreationMode mode);
    ~Camera() override;

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(int awakeMode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    TEVLO_DECLARE_TRANSFERS();
    template<class T> void TransferFields(T& transfer);

    // Matrices.
    Matrix4x4f GetWorldToCameraMatrix() const;
    Matrix4x4f GetCameraToWorldMatrix() const;
    const Matrix4x4f& GetProjectionMatrix() const;
    Matrix4x4f GetWorldToClipMatrix() const;
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    float GetProjectionNear() const;
    float GetProjectionFar() const;
    Matrix4x4f CalculateProjectionWithNearFar(float zNear, float zFar) const;
    Vector3f GetPosition() const;

    // Settings.
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    float GetNear() const { return m_NearClip; }
    float GetFar() const { return m_FarClip; }
    void SetNear(float value);
    void SetFar(float value);
    float GetFov() const { return m_FieldOfView; }
    void SetFov(float value);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value);
    float GetDepth() const { return m_Depth; }
    void SetDepth(float depth);
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    int GetRenderingPath() const { return m_RenderingPath; }
    // Whether the camera asks for high-dynamic-range buffers.
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    void SetRenderingPath(int path) { m_RenderingPath = path; }
    // Which camera textures the scene asks for: bit 0 the depth texture,
    // bit 1 the depth-and-normals texture (run-time only).
    enum
    {
        kDepthTextureModeDepth = 1,
        kDepthTextureModeDepthNormals = 2
    };
    int GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(int mode) { m_DepthTextureMode = mode & (kDepthTextureModeDepth | kDepthTextureModeDepthNormals); }
    uint32_t GetTargetDisplay() const { return m_TargetDisplay; }
    float GetAspect() const { return m_Aspect; }
    void SetAspect(float aspect);
    void ResetAspect();
    void WindowSizeChanged();

    // The render texture this camera draws into: its instance ID, and
    // whether it names a live render texture.
    int GetTargetTextureInstanceID() const { return m_TargetTexture; }
    void SetTargetTextureInstanceID(int instanceID);
    void SetTargetTexture(RenderTexture* texture);
    RenderTexture* GetTargetTexture() const;
    // Whether the camera renders into a texture: its target texture, else
    // the render texture its target buffers belong to.
    bool HasTargetTexture() const { return GetRenderTargetTexture() != nullptr; }
    RenderTexture* GetRenderTargetTexture() const;

    // The surfaces the camera draws into when it has no target texture:
    // 1 to 4 colour surfaces and a depth surface, with the render texture
    // they belong to (none for the back buffer or a display's own
    // surfaces). Without a texture the camera goes back to the device's
    // back buffer.
    enum { kMaxTargetColorBuffers = 4 };
    void SetTargetBuffers(RenderTexture* texture);
    void SetTargetBuffersImpl(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth, RenderTexture* texture);
    int GetTargetColorBufferCount() const { return m_TargetColorBufferCount; }
    RenderSurfaceHandle GetTargetColorBuffer(int index) const
    {
        return index >= 0 && index < kMaxTargetColorBuffers ? m_TargetColorBuffers[index] : nullptr;
    }
    RenderSurfaceHandle GetTargetDepthBuffer() const { return m_TargetDepthBuffer; }
    RenderTexture* GetTargetBuffersTexture() const;
    bool TargetBuffersAreBackBuffer() const { return m_TargetBuffersBackBuffer; }
    // Whether the camera draws into surfaces of their own (a display's: no
    // target texture, no buffers' texture, not the back buffer); the
    // surfaces and their size into the out parameters that are not null.
    bool GetOwnTargetSurfaces(ImageFilterSurfaces* surfaces, int* width = nullptr, int* height = nullptr) const;

    // Rectangles in pixels.
    Rectf GetCameraRect(bool zeroOrigin) const;
    Rectf GetRenderRectangle() const { return GetCameraRect(true); }
    bool IsValidToRender() const;
    int CalculateRenderingPath() const;

    // Conversions; the failure forms are zero vectors and the ray along +Z.
    Vector3f WorldToScreenPoint(const Vector3f& p, bool* ok = nullptr) const;
    Vector3f WorldToViewportPoint(const Vector3f& p) const;
    Vector3f ScreenToWorldPoint(const Vector3f& p, bool* ok = nullptr) const;
    Vector3f ViewportToWorldPoint(const Vector3f& p) const;
    Vector3f ScreenToViewportPoint(const Vector3f& p) const;
    Vector3f ViewportToScreenPoint(const Vector3f& p) const;
    Vector3f ViewportToCameraPoint(const Vector3f& p) const;
    Ray ScreenPointToRay(const Vector3f& p) const;
    Ray ViewportPointToRay(const Vector3f& p) const;
    float CalculateFarPlaneWorldSpaceLength() const;

    // Culling (Culling.cpp).
    void Cull(CullResults& results);
    void CustomCull(const CameraCullingParameters& parameters, CullResults& results);
    void PrepareSceneCullingParameters(const CameraCullingParameters& parameters, int renderingPath, CullResults& results);
    bool IsCulling() const { return m_IsCulling; }
    // Per-layer cull distances (0: the far plane), planar unless spherical.
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float distances[32]);
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }
    bool GetUseOcclusionCulling() const { return m_OcclusionCulling; }
    void SetUseOcclusionCulling(bool use) { m_OcclusionCulling = use; }

    // Drawing everything with one shader, chosen per material by a tag.
    void SetReplacementShader(Shader* shader, const std::string& tag);
    void ResetReplacementShader();
    Shader* GetReplacementShader() const;
    const std::string& GetReplacementTag() const { return m_ReplacementTag; }

    // The camera's one-frame renderers and its render loop.
    IntermediateRenderers& GetIntermediateRenderers();
    RenderLoop& GetRenderLoop();
    // The skybox material: the camera's enabled Skybox component's, else the
    // render settings'.
    Material* GetSkyboxMaterial() const;
    void RenderSkybox();
    // The texture this render draws into (an image filter's or the target),
    // null for the screen.
    RenderTexture* GetCurrentTargetTexture() const { return m_CurrentTargetTexture; }
    void SetCurrentTargetTexture(RenderTexture* texture) { m_CurrentTargetTexture = texture; }
    // Whether the camera draws straight into the back buffer this render:
    // no filter target wanted, no target texture, the back buffer bound,
    // and either multisampling or a clear mode that keeps what is there.
    bool MustRenderToBackBuffer() const;
    // Whether the render draws into the image filters' first texture: always
    // on the pre-pass path; not where multisampling would be lost; else when
    // there are filters.
    bool NeedsImageFilterTarget() const;
    // The anti-aliasing of the filters' textures: the target texture's when
    // the device multisamples render textures (not on the pre-pass path).
    int GetTargetAntiAliasing() const;
    // HDR buffers for this render: asked for, a device with the HDR
    // render-texture format, and no multisampling outside the pre-pass path.
    bool CalculateUsingHDR() const;
    // What the last SetupRender decided.
    bool IsUsingHDR() const { return m_UsingHDR; }
    // The warnings of an HDR camera that cannot have its buffers; false
    // when the device lacks the HDR format.
    bool VerifyHDRSupport() const;
    void Clear(bool colorOnly);

    // Rendering (the render manager culls, then calls Render once per frame).
    void Render(CullResults& cull, int renderFlags);
    // Culls and renders at once.
    void Render(int renderFlags);
    void SetupRender(int renderFlags);
    void StandaloneSetup();
    void Clear() { Clear(false); }
    bool IsRendering() const { return m_IsRendering; }
    const Vector3f& GetVelocity() const { return m_Velocity; }

    // The camera textures of the frame in progress (null when not made):
    // drawn before the scene, given back when the render ends.
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }

private:
    void DoRender(CullResults& cull);
    void RenderDepthTextures(CullResults& cull);
    void RenderDepthTexture(CullResults& cull, RenderTexture*& slot, int colorFormat, const char* shaderName, const char* resourceName,
                            const float clearColor[4], const char* property);
    void ReleaseDepthTextures();
    void SetCameraShaderProps();
    void MarkProjectionDirty() { m_ProjectionDirty = true; }
    // Makes the target buffers the device's targets; false when the camera
    // draws to the back buffer.
    bool ActivateTargetBuffers();

    uint32_t m_ClearFlags = kSkybox;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    float m_FieldOfView = 60.0f;
    bool m_Orthographic = false;
    float m_OrthographicSize = 5.0f;
    float m_Depth = 0.0f;
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    int m_RenderingPath = -1;
    int32_t m_TargetTexture = 0;
    uint32_t m_TargetDisplay = 0;
    bool m_HDR = false;
    bool m_OcclusionCulling = true;
    float m_StereoConvergence = 10.0f;
    float m_StereoSeparation = 0.022f;
    int m_DepthTextureMode = 0;

    mutable Matrix4x4f m_ProjectionMatrix;
    mutable bool m_ProjectionDirty = true;
    bool m_ImplicitProjection = true;
    float m_Aspect = 1.0f;
    bool m_ImplicitAspect = true;
    uint32_t m_EventMask = 0xFFFFFFFFu;
    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    bool m_IsRendering = false;
    bool m_UsingHDR = false;
    bool m_IsCulling = false;
    float m_LayerCullDistances[32] = {};
    bool m_LayerCullSpherical = false;
    int m_ReplacementShader = 0;
    std::string m_ReplacementTag;
    RenderLoop* m_RenderLoop = nullptr;
    IntermediateRenderers* m_IntermediateRenderers = nullptr;
    RenderTexture* m_CurrentTargetTexture = nullptr;
    RenderSurfaceHandle m_TargetColorBuffers[kMaxTargetColorBuffers] = {nullptr, nullptr, nullptr, nullptr};
    RenderSurfaceHandle m_TargetDepthBuffer = nullptr;
    int m_TargetColorBufferCount = 1;
    // The render texture the target buffers belong to (instance ID, 0: none).
    int32_t m_TargetBuffersTexture = 0;
    // The buffers are the device's back buffer: drawn through whatever
    // back buffer the device has when the camera renders.
    bool m_TargetBuffersBackBuffer = true;
    // The buffers are their texture's colour and depth surfaces, and follow
    // it when it makes new ones.
    bool m_TargetBuffersFollowTexture = false;
    RenderTexture* m_DepthTexture = nullptr;
    RenderTexture* m_DepthNormalsTexture = nullptr;
};

// _ZBufferParams from the projection's near and far, finite also for the
// near planes of 0 or less that orthographic cameras may have.
struct BuiltinShaderParamValues;
void SetZBufferParams(BuiltinShaderParamValues& values, float zNear, float zFar);

// Clear bits (1 colour, 2 depth, 4 stencil) of a clear mode.
uint32_t ClearBitsForClearMode(uint32_t clearMode);

// The background colour as the clear writes it: converted from sRGB in
// linear colour space.
ColorRGBAf BackgroundForColorSpace(const ColorRGBAf& color, bool linear);

// What the render loop draws for a camera once its target is cleared. The
// forward loop with culling fills it; until then nothing is drawn past the
// clear.
using CameraSceneDrawer = void (*)(Camera& camera, CullResults& cull);
void SetCameraSceneDrawer(CameraSceneDrawer drawer);

// The camera's GUI layer, which the text module fills: `render` draws the
// GUI layer of the camera's game object after the camera's view;
// `hitTest` answers whether the camera has an enabled GUI layer and sets
// the game object of the GUI element under a screen point (null: none).
struct CameraGUILayerHooks
{
    void (*render)(Camera& camera) = nullptr;
    bool (*hitTest)(Camera& camera, const Vector3f& screenPoint, Object*& element) = nullptr;
};
void SetCameraGUILayerHooks(const CameraGUILayerHooks& hooks);
const CameraGUILayerHooks& GetCameraGUILayerHooks();

// Whether InstallCameraModule ran: the class factory then makes cameras.
bool IsCameraClassImplemented();
