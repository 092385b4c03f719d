/*
 * Keeps a camera's settings and turns them into view and projection matrices, pixel rectangles and
 * point conversions. Setters store a value and mark the projection dirty or recompute the aspect,
 * and the projection is rebuilt only when GetProjectionMatrix next needs it, while the view matrix
 * is derived from the transform on request. World and screen conversions combine both matrices
 * with GetCameraRect, which in turn depends on the current target and normalized viewport. Render
 * textures and the replacement shader are held as instance IDs and looked up on use. Depth and
 * target changes remove and re-add a registered camera, because the render manager files cameras
 * by these values.
 */
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/PrePassRenderLoop.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/FieldNameConversion.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// Shared by the constructor and Reset, so a new camera and a reset one get the same colour.
const ColorRGBAf kDefaultBackground(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);

// The target texture is stored as a reference to a render texture; this tag
// gives the reference its class for the type tree.
struct RenderTextureReference
{
    static constexpr int kClassID = RenderTexture::kClassID;
};

// The camera's layer mask is a bit field of its own in the file.
struct CameraBitField
{
    // Points at the camera's own mask, so a read lands in m_CullingMask with nothing to copy back.
    uint32_t* bits;
};
}

// Makes the mask a nested "BitField" value with a single "m_Bits" member, where a plain uint32_t
// would be transferred without that extra level.
template<>
struct SerializeTraits<CameraBitField>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "BitField"; }
    template<class TransferFunction>
    static void Transfer(CameraBitField& data, TransferFunction& transfer)
    {
        transfer.Transfer(*data.bits, "m_Bits");
    }
};

// Without a graphics device the surfaces stay null. SetTargetBuffersImpl also takes a null colour
// surface without a texture as the back buffer, so both starts mean the same target.
Camera::Camera(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_BackGroundColor(kDefaultBackground), m_NormalizedViewPortRect(0, 0, 1, 1)
{
    m_ProjectionMatrix.SetIdentity();
    if (IsGfxDevice())
    {
        m_TargetColorBuffers[0] = GetGfxDevice().GetBackBufferColorSurface();
        m_TargetDepthBuffer = GetGfxDevice().GetBackBufferDepthSurface();
    }
}

Camera::~Camera()
{
    // The depth textures are given back first, while the rest of the camera is still whole. The
    // two helper objects below are made on demand, so either may be null here.
    ReleaseDepthTextures();
    if (m_IntermediateRenderers != nullptr)
        TEVLO_DELETE(m_IntermediateRenderers, kMemRenderer);
    if (m_RenderLoop != nullptr)
        TEVLO_DELETE(m_RenderLoop, kMemRenderer);
}

IntermediateRenderers& Camera::GetIntermediateRenderers()
{
    if (m_IntermediateRenderers == nullptr)
        m_IntermediateRenderers = TEVLO_NEW(IntermediateRenderers, kMemRenderer)();
    return *m_IntermediateRenderers;
}

// Made on first use and kept until the destructor. The loop is constructed with a reference to
// this camera, so it must not outlive it.
RenderLoop& Camera::GetRenderLoop()
{
    if (m_RenderLoop == nullptr)
        m_RenderLoop = TEVLO_NEW(RenderLoop, kMemRenderer)(*this);
    return *m_RenderLoop;
}

void Camera::SetLayerCullDistances(const float distances[32])
{
    // Zero means no distance of its own for the layer, so negative, infinite and NaN input is
    // stored as 0: {50, -5, NaN} becomes {50, 0, 0}. The caller must pass 32 readable values.
    for (int i = 0; i < 32; ++i)
        m_LayerCullDistances[i] = std::isfinite(distances[i]) && distances[i] > 0.0f ? distances[i] : 0.0f;
}

// Stores the shader's instance ID and not its pointer, so a shader destroyed later is looked up as
// null by GetReplacementShader and does not dangle. A null shader clears the ID but still stores
// the tag.
void Camera::SetReplacementShader(Shader* shader, const std::string& tag)
{
    m_ReplacementShader = shader != nullptr ? shader->GetInstanceID() : 0;
    m_ReplacementTag = tag;
}

void Camera::ResetReplacementShader()
{
    m_ReplacementShader = 0;
    m_ReplacementTag.clear();
}

Shader* Camera::GetReplacementShader() const { return dynamic_cast<Shader*>(Object::FindObjectByInstanceID(m_ReplacementShader)); }

// These values repeat the member initialisers in the header, so a changed default has to be
// changed in both places. The dirty flag comes with them because clip planes, field of view and
// aspect all feed the projection.
void Camera::Reset()
{
    Behaviour::Reset();
    m_ClearFlags = kSkybox;
    m_BackGroundColor = kDefaultBackground;
    m_NormalizedViewPortRect = Rectf(0, 0, 1, 1);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_FieldOfView = 60.0f;
    m_Orthographic = false;
    m_OrthographicSize = 5.0f;
    m_Depth = 0.0f;
    m_RenderingPath = -1;
    m_TargetDisplay = 0;
    m_HDR = false;
    m_Aspect = 1.0f;
    m_ProjectionDirty = true;
}

// One function serves reading, writing, type trees and reference remapping, so the order, names
// and Align calls here define the stored layout. Moving a line changes the format.
template<class T>
void Camera::TransferFields(T& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags", 0x800);
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", 0x800);
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", 0x800);
    transfer.Transfer(m_Orthographic, "orthographic");
    // The bool before this takes less than four bytes; aligning puts the following float back on
    // its boundary. The pair of bools further down is closed the same way.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    CameraBitField mask{&m_CullingMask};
    transfer.Transfer(mask, "m_CullingMask", 0x400001);
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    // The member is a bare instance ID, so it goes through a temporary reference. Copying the ID
    // back afterwards is what makes reading and remapping take effect; when writing, it puts back
    // the same value.
    PPtr<RenderTextureReference> target;
    target.SetInstanceID(m_TargetTexture);
    transfer.Transfer(target, "m_TargetTexture");
    m_TargetTexture = target.GetInstanceID();
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
    // Only a read can bring in values out of range, so only a read pays for the check.
    if (transfer.IsReading())
        CheckConsistency();
}

TEVLO_IMPLEMENT_TRANSFERS(Camera);

// Older scenes name the projection flag "is ortho graphic".
void Camera::InitializeClass() { RegisterFieldNameConversion("Camera", "is ortho graphic", "orthographic"); }

// Repairs values that came from a file. The setters do not call it, so a script can still store
// clip planes that this would change; IsValidToRender is the check for those.
void Camera::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // -1 defers to the player settings, and 0 to 2 are the paths CalculateRenderingPath can
    // return. A stored 7 becomes 2.
    m_RenderingPath = std::clamp(m_RenderingPath, -1, 2);
    // NaN clip planes from a file become the defaults; the comparisons below
    // would let them through.
    if (!std::isfinite(m_NearClip))
        m_NearClip = 0.3f;
    if (!std::isfinite(m_FarClip))
        m_FarClip = 1000.0f;
    // A perspective projection needs a near plane in front of the camera, while an orthographic
    // one may keep 0 or a negative value.
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    // Runs after the near plane is settled, because the far plane is measured from it: near 0.3
    // with far 0 gives far 0.31. This keeps zFar - zNear from being zero in the projection.
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
    m_ProjectionDirty = true;
}

void Camera::AwakeFromLoad(int awakeMode)
{
    Behaviour::AwakeFromLoad(awakeMode);
    // The loaded depth or target may differ from the one the camera was registered with, so it is
    // taken out and added again to find its place. This is skipped when bit 0 of awakeMode is set.
    if (IsAddedToManager() && (awakeMode & 1) == 0)
    {
        GetRenderManager().RemoveCamera(*this);
        GetRenderManager().AddCamera(*this);
    }
    m_ProjectionDirty = true;
    // An aspect set by hand through SetAspect survives the load; only an automatic one is worked
    // out again from the target.
    if (m_ImplicitAspect)
        ResetAspect();
    if (m_HDR)
        VerifyHDRSupport();
}

void Camera::AddToManager()
{
    GetRenderManager().AddCamera(*this);
    if (m_ImplicitAspect)
        ResetAspect();
    // Motion starts again from the present position, so nothing from before the camera was last
    // removed carries over into the velocity.
    m_Velocity = Vector3f(0, 0, 0);
    m_LastPosition = GetPosition();
    // One display here: a camera for another display has nothing to draw on.
    if (m_TargetDisplay >= 1u)
        SetEnabled(false);
}

void Camera::RemoveFromManager() { GetRenderManager().RemoveCamera(*this); }

// ---------------------------------------------------------------------------
// Matrices

Vector3f Camera::GetPosition() const
{
    const GameObject* go = GetGameObjectPtr();
    const Transform* t = go != nullptr ? go->QueryTransform() : nullptr;
    return t != nullptr ? t->GetPosition() : Vector3f(0, 0, 0);
}

// The object's scale is left out, so scaling the game object does not distort the view. The flip
// makes the camera look down negative Z: a point 5 units ahead of the transform gets view z -5.
// Without a transform the result is the flip alone, a camera at the origin.
Matrix4x4f Camera::GetWorldToCameraMatrix() const
{
    // Derived on every call from the transform, so a moved transform never
    // leaves a stale view behind.
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1, 1, -1));
    const GameObject* go = GetGameObjectPtr();
    const Transform* t = go != nullptr ? go->QueryTransform() : nullptr;
    if (t == nullptr)
        return flip;
    return flip * t->GetWorldToLocalMatrixNoScale();
}

// Because of the flip in the view matrix, the third column of this matrix points backwards. The
// conversion code below negates that column to get the viewing direction.
Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    Matrix4x4f inverse;
    InvertMatrix4x4Full(GetWorldToCameraMatrix(), inverse);
    return inverse;
}

// The cached matrix is rebuilt here when a setting has changed, hence the mutable members. A
// matrix given to SetProjectionMatrix is returned as it is, even if a setter marks the projection
// dirty later. The reference is to the member, so its contents can change after a later call.
const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    if (m_ProjectionDirty && m_ImplicitProjection)
    {
        m_ProjectionMatrix = const_cast<Camera*>(this)->CalculateProjectionWithNearFar(m_NearClip, m_FarClip);
        m_ProjectionDirty = false;
    }
    return m_ProjectionMatrix;
}

// Uses the camera's field of view or size but takes the clip planes from the caller and leaves the
// cached matrix alone. zNear and zFar must differ, since the depth terms divide by their
// difference.
Matrix4x4f Camera::CalculateProjectionWithNearFar(float zNear, float zFar) const
{
    Matrix4x4f m;
    if (m_Orthographic)
    {
        m.SetZero();
        // The size is half the visible height. Size 5 with aspect 2 gives x scale 0.1 and y scale
        // 0.2, so the view spans -10 to 10 across and -5 to 5 up.
        const float s = m_OrthographicSize;
        m.Get(0, 0) = 1.0f / (s * m_Aspect);
        m.Get(1, 1) = 1.0f / s;
        // These two terms map view z -zNear to -1 and -zFar to 1. With planes 0 and 10 they are
        // -0.2 and -1, so z -10 gives 2 - 1 = 1.
        m.Get(2, 2) = -2.0f / (zFar - zNear);
        m.Get(2, 3) = -(zFar + zNear) / (zFar - zNear);
        m.Get(3, 3) = 1.0f;
    }
    else
        m.SetPerspective(m_FieldOfView, m_Aspect, zNear, zFar);
    return m;
}

Matrix4x4f Camera::GetWorldToClipMatrix() const { return GetProjectionMatrix() * GetWorldToCameraMatrix(); }

// The matrix stays in force until ResetProjectionMatrix. The clip plane and field of view members
// are not updated from it, so GetNear and GetFar may disagree with it; GetProjectionNear and
// GetProjectionFar read the matrix itself where they can.
void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ImplicitProjection = false;
    m_ProjectionDirty = false;
}

void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjection = true;
    m_ProjectionDirty = true;
}

namespace
{
// True when the upper 3x3 part has nothing off its diagonal. An off-centre or oblique projection
// fails this, and its near and far are then taken from the camera's settings.
bool IsUpperBlockDiagonal(const Matrix4x4f& p)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (r != c && p.Get(r, c) != 0.0f)
                return false;
    return true;
}
}

// For a custom matrix the near plane is the sum of the third and fourth rows, and its offset
// divided by the normal's length is the distance. A perspective matrix for planes 1 and 3 has -2
// and -3 in the third row and -1 in the fourth: the normal is -3, its length 3, and 3 / 3 gives 1.
float Camera::GetProjectionNear() const
{
    const Matrix4x4f& p = GetProjectionMatrix();
    if (m_ImplicitProjection || !IsUpperBlockDiagonal(p))
        return m_NearClip;
    const Vector3f v(p.Get(2, 0) + p.Get(3, 0), p.Get(2, 1) + p.Get(3, 1), p.Get(2, 2) + p.Get(3, 2));
    const float len = Magnitude(v);
    return len > 0.0f ? -(p.Get(2, 3) + p.Get(3, 3)) / len : m_NearClip;
}

// Same method with the far plane, the fourth row minus the third. For the matrix with planes 1 and
// 3 the normal is -1 + 2 = 1 and the offset 0 + 3, which gives 3. A zero normal falls back to the
// setting.
float Camera::GetProjectionFar() const
{
    const Matrix4x4f& p = GetProjectionMatrix();
    if (m_ImplicitProjection || !IsUpperBlockDiagonal(p))
        return m_FarClip;
    const Vector3f v(p.Get(3, 0) - p.Get(2, 0), p.Get(3, 1) - p.Get(2, 1), p.Get(3, 2) - p.Get(2, 2));
    const float len = Magnitude(v);
    return len > 0.0f ? (p.Get(3, 3) - p.Get(2, 3)) / len : m_FarClip;
}

// ---------------------------------------------------------------------------
// Settings

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    if (m_ImplicitAspect)
        ResetAspect();
}

// The setters store the value unchecked and leave the matrix to the next GetProjectionMatrix call,
// so several changes in a row cost one rebuild.
void Camera::SetNear(float value) { m_NearClip = value; MarkProjectionDirty(); }
void Camera::SetFar(float value) { m_FarClip = value; MarkProjectionDirty(); }
void Camera::SetFov(float value) { m_FieldOfView = value; MarkProjectionDirty(); }
void Camera::SetOrthographic(bool value) { m_Orthographic = value; MarkProjectionDirty(); }
void Camera::SetOrthographicSize(float value) { m_OrthographicSize = value; MarkProjectionDirty(); }

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    // The render order follows the depth: re-sort a registered camera.
    if (IsAddedToManager())
    {
        // Removing and adding again is how the manager gets to see the new depth, so m_Depth must
        // be assigned first.
        GetRenderManager().RemoveCamera(*this);
        GetRenderManager().AddCamera(*this);
    }
}

void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    m_ImplicitAspect = false;
    MarkProjectionDirty();
}

// Follows the clamped pixel rectangle, so the viewport counts as well as the target: the left half
// of a 1920 by 1080 window gives 960 / 1080, about 0.89. It also returns the camera to automatic
// aspect after SetAspect.
void Camera::ResetAspect()
{
    const Rectf r = GetCameraRect(true);
    // A zero-sized rectangle (or one that is not a number) gives aspect 1,
    // never 0 or NaN, which the projection would divide by.
    m_Aspect = (r.height > 0.0f && r.width > 0.0f) ? r.width / r.height : 1.0f;
    m_ImplicitAspect = true;
    MarkProjectionDirty();
}

void Camera::WindowSizeChanged()
{
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::SetTargetTextureInstanceID(int instanceID)
{
    if (instanceID == m_TargetTexture)
        return;
    // The ID is stored before the aspect is reset, because GetCameraRect looks the texture up
    // through this member to find its size.
    m_TargetTexture = instanceID;
    if (m_ImplicitAspect)
        ResetAspect();
    if (IsAddedToManager())
    {
        GetRenderManager().RemoveCamera(*this);
        GetRenderManager().AddCamera(*this);
    }
}

void Camera::SetTargetTexture(RenderTexture* texture) { SetTargetTextureInstanceID(texture != nullptr ? texture->GetInstanceID() : 0); }

RenderTexture* Camera::GetTargetTexture() const
{
    return m_TargetTexture != 0 ? dynamic_cast<RenderTexture*>(Object::FindObjectByInstanceID(m_TargetTexture)) : nullptr;
}

RenderTexture* Camera::GetTargetBuffersTexture() const
{
    return m_TargetBuffersTexture != 0 ? dynamic_cast<RenderTexture*>(Object::FindObjectByInstanceID(m_TargetBuffersTexture)) : nullptr;
}

// The target texture wins over the texture behind the target buffers. An ID whose texture no
// longer exists looks up as null, so the next choice is used.
RenderTexture* Camera::GetRenderTargetTexture() const
{
    if (RenderTexture* texture = GetTargetTexture())
        return texture;
    return GetTargetBuffersTexture();
}

bool Camera::GetOwnTargetSurfaces(ImageFilterSurfaces* surfaces, int* width, int* height) const
{
    // The IDs are tested, not the looked-up textures, so a camera whose texture has been destroyed
    // still does not count as having surfaces of its own.
    if (m_TargetTexture != 0 || m_TargetBuffersTexture != 0 || m_TargetBuffersBackBuffer || m_TargetColorBuffers[0] == nullptr)
        return false;
    if (surfaces != nullptr)
    {
        surfaces->count = m_TargetColorBufferCount;
        // Slots past the count are set to null, so the caller's struct keeps no stale handles.
        for (int i = 0; i < kMaxTargetColorBuffers; ++i)
            surfaces->colors[i] = i < m_TargetColorBufferCount ? m_TargetColorBuffers[i] : nullptr;
        surfaces->depth = m_TargetDepthBuffer;
    }
    if (width != nullptr)
        *width = m_TargetColorBuffers[0]->width;
    if (height != nullptr)
        *height = m_TargetColorBuffers[0]->height;
    return true;
}

void Camera::SetTargetBuffers(RenderTexture* texture)
{
    RenderSurfaceHandle color = nullptr, depth = nullptr;
    if (texture != nullptr)
    {
        // The texture gets its surfaces now when it can; without a device
        // they are taken when the camera first renders.
        RenderTexture::CreateIfNeeded(texture);
        color = texture->GetColorSurface();
        depth = texture->GetDepthSurface();
    }
    else if (IsGfxDevice())
    {
        color = GetGfxDevice().GetBackBufferColorSurface();
        depth = GetGfxDevice().GetBackBufferDepthSurface();
    }
    SetTargetBuffersImpl(1, &color, depth, texture);
}

void Camera::SetTargetBuffersImpl(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth, RenderTexture* texture)
{
    // A bad count or null array is reported and leaves the current target untouched.
    if (count < 1 || count > kMaxTargetColorBuffers || colors == nullptr)
    {
        ErrorString(FormatString("A camera draws into 1 to %d colour buffers, not %d", int(kMaxTargetColorBuffers), count));
        return;
    }
    const int32_t textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    // Setting the same target again stops here, which spares the aspect reset and the re-sorting
    // in the manager.
    bool unchanged = textureID == m_TargetBuffersTexture && count == m_TargetColorBufferCount && depth == m_TargetDepthBuffer;
    for (int i = 0; i < count && unchanged; ++i)
        unchanged = colors[i] == m_TargetColorBuffers[i];
    if (unchanged)
        return;

    RenderManager* manager = GetRenderManagerPtr();
    // Both answers describe the old target, so they must be taken before the members below are
    // overwritten.
    const bool wasCurrent = manager != nullptr && manager->GetCurrentCamera() == this;
    const bool renderedIntoTexture = HasTargetTexture();
    for (int i = 0; i < kMaxTargetColorBuffers; ++i)
        m_TargetColorBuffers[i] = i < count ? colors[i] : nullptr;
    m_TargetColorBufferCount = count;
    m_TargetDepthBuffer = depth;
    m_TargetBuffersTexture = textureID;
    // A null first surface without a texture counts as the back buffer too, which covers a call
    // made before there is a device.
    m_TargetBuffersBackBuffer = textureID == 0 && (colors[0] == nullptr || colors[0]->backBuffer);
    // Holds only for the texture's own colour and depth pair. A caller that picks several surfaces
    // or a different depth surface gets exactly those, and they are not replaced later.
    m_TargetBuffersFollowTexture =
        texture != nullptr && count == 1 && colors[0] == texture->GetColorSurface() && depth == texture->GetDepthSurface();
    if (m_ImplicitAspect)
        ResetAspect();
    if (IsAddedToManager() && manager != nullptr)
    {
        // Re-sorted, and moved between the screen and texture lists when
        // the kind of target changed.
        manager->RemoveCamera(*this);
        manager->AddCamera(*this);
        // The removal made another camera current; a camera that goes on
        // drawing into a texture stays current.
        if (wasCurrent && renderedIntoTexture && HasTargetTexture())
            manager->SetCurrentCamera(this);
    }
}

// ---------------------------------------------------------------------------
// Rectangles

Rectf Camera::GetCameraRect(bool zeroOrigin) const
{
    // Without a render manager a 128 by 128 target stands in, so the aspect and conversions still
    // have a size to work with.
    Rectf target = GetRenderManagerPtr() != nullptr ? GetRenderManager().GetWindowRect() : Rectf(0, 0, 128, 128);
    if (const RenderTexture* texture = GetRenderTargetTexture())
        target = Rectf(0, 0, float(texture->GetWidth()), float(texture->GetHeight()));
    else if (m_TargetTexture == 0 && m_TargetBuffersTexture == 0 && !m_TargetBuffersBackBuffer && m_TargetColorBuffers[0] != nullptr)
        target = Rectf(0, 0, float(m_TargetColorBuffers[0]->width), float(m_TargetColorBuffers[0]->height));
    else if (zeroOrigin)
        target.x = target.y = 0.0f;
    // Example for an 800 by 600 target at the origin and viewport (-0.5, 0, 1, 1): the raw
    // rectangle starts at -400 and is 800 wide, its right edge is 400, x is clamped to 0 and the
    // width becomes 400. The right and top edges must be taken before x and y are clamped, or the
    // part cut off would be added back on the far side.
    const Rectf& v = m_NormalizedViewPortRect;
    Rectf r(target.x + v.x * target.width, target.y + v.y * target.height, v.width * target.width, v.height * target.height);
    // Clamp to the target; NaN from a script becomes an empty rectangle.
    const float right = std::min(r.x + r.width, target.x + target.width);
    const float top = std::min(r.y + r.height, target.y + target.height);
    r.x = std::max(r.x, target.x);
    r.y = std::max(r.y, target.y);
    // The test is written so that a negative or NaN size falls to 0.
    r.width = right - r.x > 0.0f ? right - r.x : 0.0f;
    r.height = top - r.y > 0.0f ? top - r.y : 0.0f;
    if (!std::isfinite(r.x) || !std::isfinite(r.y))
        r = Rectf(target.x, target.y, 0, 0);
    return r;
}

// The comparisons are negated on purpose: a NaN makes every comparison false, so it is rejected
// here, where the direct opposite test would let it pass.
bool Camera::IsValidToRender() const
{
    const Rectf& v = m_NormalizedViewPortRect;
    if (!(v.width > 1e-5f) || !(v.height > 1e-5f))
        return false;
    // The viewport must overlap the unit square. One starting at x -0.5 with width 1 passes, one
    // starting at x 1 has nothing on the target.
    if (!(v.x < 1.0f) || !(v.x + v.width > 0.0f) || !(v.y < 1.0f) || !(v.y + v.height > 0.0f))
        return false;
    if (!(m_NearClip < m_FarClip))
        return false;
    if (!m_Orthographic && !(m_NearClip > 0.0f))
        return false;
    // Only the value the current projection uses is checked, and by magnitude, so a negative size
    // or angle is allowed but one near zero, which would collapse the projection, is not.
    if (!(std::fabs(m_Orthographic ? m_OrthographicSize : m_FieldOfView) >= 1e-6f))
        return false;
    return true;
}

int Camera::CalculateRenderingPath() const
{
    int path = m_RenderingPath;
    if (path == -1)
        path = GetPlayerSettingsPtr() != nullptr ? GetPlayerSettings().GetMobileRenderingPath() : 1;
    // Deferred lighting where the device has its buffers and the lighting
    // shader is present; forward otherwise.
    if (path == 2 && !PrePassSupportedByDevice())
        path = 1;
    // Must follow the deferred check, so that a request can drop two steps: path 2 without
    // pre-pass support becomes 1, and then 0 if the shader level is below 20.
    if (path == 1 && gGraphicsCaps.shaderLevel < 20)
        path = 0;
    return path;
}

// ---------------------------------------------------------------------------
// Conversions

namespace
{
// Gives pixels in x and y and, in z, the distance along the viewing direction, not the clip depth.
// A point behind a perspective camera still succeeds, with a negative z, so callers that care must
// test the sign.
bool CameraProject(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip, const RectInt& rect,
                   Vector3f& out)
{
    const Vector4f clip = worldToClip.MultiplyVector4(Vector4f(p.x, p.y, p.z, 1.0f));
    const Vector3f camPos = cameraToWorld.GetPosition();
    const Vector3f dir(-cameraToWorld.Get(0, 2), -cameraToWorld.Get(1, 2), -cameraToWorld.Get(2, 2));
    // With a perspective matrix w is zero in the plane through the camera, where the division has
    // no answer.
    if (std::fabs(clip.w) <= 1e-7f)
    {
        out = Vector3f(0, 0, 0);
        return false;
    }
    // Maps -1..1 to the rectangle: in one 800 wide and starting at 0, clip.x / clip.w of 0.5 lands
    // on 1.5 * 800 * 0.5 = 600.
    out.x = float(rect.x) + float(rect.width) * (clip.x / clip.w + 1.0f) * 0.5f;
    out.y = float(rect.y) + float(rect.height) * (clip.y / clip.w + 1.0f) * 0.5f;
    out.z = Dot(p - camPos, dir);
    return true;
}

// The inverse of CameraProject, with p.z as the distance along the viewing direction. It first
// finds some point under the pixel, then moves it to the wanted distance, so p.z never has to be
// turned into a clip depth.
bool CameraUnProject(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld, const RectInt& rect,
                     Vector3f& out)
{
    out = Vector3f(0, 0, 0);
    // A zero-sized rectangle has no pixels to unproject through.
    if (rect.width <= 0 || rect.height <= 0)
        return false;
    const float nx = 2.0f * (p.x - float(rect.x)) / float(rect.width) - 1.0f;
    const float ny = 2.0f * (p.y - float(rect.y)) / float(rect.height) - 1.0f;
    // The depth 0.95 only picks a point on the pixel's line; the steps below correct its distance.
    const Vector4f h = clipToWorld.MultiplyVector4(Vector4f(nx, ny, 0.95f, 1.0f));
    if (std::fabs(h.w) <= 1e-7f)
        return false;
    const Vector3f point(h.x / h.w, h.y / h.w, h.z / h.w);
    const Vector3f camPos = cameraToWorld.GetPosition();
    const Vector3f dir(-cameraToWorld.Get(0, 2), -cameraToWorld.Get(1, 2), -cameraToWorld.Get(2, 2));
    const float d = Dot(point - camPos, dir);
    if (std::fabs(d) < 1e-6f)
        return false;
    // A last row of 0 0 0 1 means that w does not vary with position, so the lines through the
    // pixels are parallel.
    const bool ortho = clipToWorld.Get(3, 0) == 0.0f && clipToWorld.Get(3, 1) == 0.0f && clipToWorld.Get(3, 2) == 0.0f &&
                       clipToWorld.Get(3, 3) == 1.0f;
    // Parallel lines are followed along the viewing direction by the missing distance. Perspective
    // lines meet at the camera, so the offset from it is scaled: a point found at distance 4 with
    // p.z 2 is moved halfway back to the camera.
    if (ortho)
        out = point + dir * (p.z - d);
    else
        out = camPos + (point - camPos) * (p.z / d);
    return true;
}
}

// Works in pixels of the target with the window's own offset left out, as do the other conversions
// here. When ok is null, a failure can only be seen as a zero vector.
Vector3f Camera::WorldToScreenPoint(const Vector3f& p, bool* ok) const
{
    Vector3f out;
    const bool done = CameraProject(p, GetCameraToWorldMatrix(), GetWorldToClipMatrix(), RectfToRectInt(GetCameraRect(true)), out);
    if (ok != nullptr)
        *ok = done;
    return out;
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& p) const
{
    const Vector3f s = WorldToScreenPoint(p);
    return ScreenToViewportPoint(s);
}

// p.z is the distance ahead of the camera. With a perspective projection, 0 gives the camera's
// position for every pixel.
Vector3f Camera::ScreenToWorldPoint(const Vector3f& p, bool* ok) const
{
    Matrix4x4f clipToWorld;
    InvertMatrix4x4Full(GetWorldToClipMatrix(), clipToWorld);
    Vector3f out;
    const bool done = CameraUnProject(p, GetCameraToWorldMatrix(), clipToWorld, RectfToRectInt(GetCameraRect(true)), out);
    if (ok != nullptr)
        *ok = done;
    return out;
}

Vector3f Camera::ViewportToScreenPoint(const Vector3f& p) const
{
    const Rectf r = GetCameraRect(true);
    return Vector3f(r.x + p.x * r.width, r.y + p.y * r.height, p.z);
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& p) const { return ScreenToWorldPoint(ViewportToScreenPoint(p)); }

Vector3f Camera::ScreenToViewportPoint(const Vector3f& p) const
{
    const Rectf r = GetCameraRect(true);
    // A zero-sized rectangle maps every point to its corner.
    const float x = r.width > 0.0f ? (p.x - r.x) / r.width : 0.0f;
    const float y = r.height > 0.0f ? (p.y - r.y) / r.height : 0.0f;
    return Vector3f(x, y, p.z);
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& p) const
{
    Matrix4x4f inverse;
    InvertMatrix4x4Full(GetProjectionMatrix(), inverse);
    const Vector4f v = inverse.MultiplyVector4(Vector4f(2 * p.x - 1, 2 * p.y - 1, 2 * (p.z - m_NearClip) / m_FarClip - 1, 1));
    if (std::fabs(v.w) <= 1e-7f)
        return Vector3f(0, 0, p.z);
    return Vector3f(v.x / v.w, v.y / v.w, p.z);
}

// The ray starts on the near plane, not at the camera. If the pixel cannot be unprojected, for
// example in an empty rectangle, the result is a ray from the camera's position along world +Z.
Ray Camera::ScreenPointToRay(const Vector3f& p) const
{
    const Vector3f position = GetPosition();
    const Ray fallback(position, Vector3f(0, 0, 1));
    Matrix4x4f clipToWorld;
    InvertMatrix4x4Full(GetWorldToClipMatrix(), clipToWorld);
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const RectInt rect = RectfToRectInt(GetCameraRect(true));
    Vector3f onNear;
    if (!CameraUnProject(Vector3f(p.x, p.y, m_NearClip), cameraToWorld, clipToWorld, rect, onNear))
        return fallback;
    // Orthographic rays share one direction and differ only in origin, so a second point is not
    // needed.
    if (m_Orthographic)
    {
        const Vector3f dir(-cameraToWorld.Get(0, 2), -cameraToWorld.Get(1, 2), -cameraToWorld.Get(2, 2));
        return Ray(onNear, Normalize(dir));
    }
    // A second point on the same pixel's line, 1000 units further on, gives the direction; its
    // distance does not limit the ray.
    Vector3f far;
    if (!CameraUnProject(Vector3f(p.x, p.y, m_NearClip + 1000.0f), cameraToWorld, clipToWorld, rect, far))
        return fallback;
    return Ray(onNear, Normalize(far - onNear));
}

Ray Camera::ViewportPointToRay(const Vector3f& p) const { return ScreenPointToRay(ViewportToScreenPoint(p)); }

// Measures the lower edge of the view at the far distance. With a 90 degree field of view, aspect
// 1 and far 1000 that is 2000 units. If neither corner can be unprojected, both are zero vectors
// and the length is 0.
float Camera::CalculateFarPlaneWorldSpaceLength() const
{
    const Rectf r = GetCameraRect(true);
    const Vector3f a = ScreenToWorldPoint(Vector3f(r.x, r.y, m_FarClip));
    const Vector3f b = ScreenToWorldPoint(Vector3f(r.x + r.width, r.y, m_FarClip));
    return Magnitude(a - b);
}

// ---------------------------------------------------------------------------
