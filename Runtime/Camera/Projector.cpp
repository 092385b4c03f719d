/*
 * Redraws the visible renderers inside a projection volume with the projector's material, giving
 * its shader matrices that turn object positions into texture, distance and clip coordinates.
 * Loading and the setters pass through CheckConsistency, which keeps the values fit for the
 * divisions in ComputeMatrices. Registration puts the object in the render manager under one
 * queue; the manager's callback then leads through RenderRenderable to Render. Render works from
 * the camera's cull results, so a renderer that the camera culled gets no projection either.
 */
#include "Runtime/Camera/Projector.h"

#include <cmath>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderUtilities.h"
#include "Runtime/Core/Intersection.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/FieldNameConversion.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
constexpr int kGeometryQueue = 2000;
constexpr int kAfterOpaqueQueue = 2501;

// Points at the layer mask instead of holding a copy, so a read through the transfer lands
// directly in the projector's field. The mask must outlive it.
struct ProjectorBitField
{
    uint32_t* bits;
};

// |v| below 1e-8 becomes 1e-8 with v's sign (0 counts as positive).
float AwayFromZero(float v)
{
    constexpr float kMin = 1e-8f;
    if (std::fabs(v) >= kMin)
        return v;
    return v < 0.0f ? -kMin : kMin;
}

Matrix4x4f Scale(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}

Matrix4x4f Translate(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

// Takes the input z to the output x.
Matrix4x4f ZToX()
{
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 0) = 0.0f;
    m.Get(0, 2) = 1.0f;
    return m;
}
} // namespace

// Stores the mask as a nested "BitField" with one m_Bits member rather than as a bare integer; the
// type string and the member name are part of the serialized form.
template<>
struct SerializeTraits<ProjectorBitField>
{
    static constexpr bool kIsBasicType = false;
    static const char* GetTypeString() { return "BitField"; }
    template<class TransferFunction>
    static void Transfer(ProjectorBitField& data, TransferFunction& transfer)
    {
        transfer.Transfer(*data.bits, "m_Bits");
    }
};

Projector::Projector(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

// The manager was handed a raw pointer to this object, so a registered projector has to take
// itself out before its memory goes. The manager may already be gone by then.
Projector::~Projector()
{
    if (m_Registered)
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->RemoveCameraRenderable(this);
}

// The material and the registration state keep their values.
void Projector::Reset()
{
    Behaviour::Reset();
    m_NearClipPlane = 0.1f;
    m_FarClipPlane = 100.0f;
    m_FieldOfView = 60.0f;
    m_AspectRatio = 1.0f;
    m_Orthographic = false;
    m_OrthographicSize = 10.0f;
    m_IgnoreLayers = 0;
}

void Projector::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // NaN from a file would pass every comparison below: it takes the
    // reset value instead.
    auto finiteOr = [](float& v, float d) {
        if (!std::isfinite(v))
            v = d;
    };
    finiteOr(m_NearClipPlane, 0.1f);
    finiteOr(m_FarClipPlane, 100.0f);
    finiteOr(m_FieldOfView, 60.0f);
    finiteOr(m_AspectRatio, 1.0f);
    finiteOr(m_OrthographicSize, 10.0f);
    if (m_Orthographic)
    {
        // Far stays on the side of near where it already was, as an orthographic range may run
        // backwards: near 5 and far 4.995 give far 4.99, while equal planes put far 0.01 above
        // near.
        if (std::fabs(m_FarClipPlane - m_NearClipPlane) < 0.01f)
            m_FarClipPlane = m_FarClipPlane < m_NearClipPlane ? m_NearClipPlane - 0.01f : m_NearClipPlane + 0.01f;
    }
    else
    {
        // Near is clamped first because the limit for far is built on it: near -1 and far 0 become
        // 0.01 and 0.02.
        if (m_NearClipPlane < 0.01f)
            m_NearClipPlane = 0.01f;
        if (m_FarClipPlane < m_NearClipPlane + 0.01f)
            m_FarClipPlane = m_NearClipPlane + 0.01f;
    }
    // Zero would collapse the projection, but negative values are kept, so a mirrored aspect ratio
    // or size survives.
    m_FieldOfView = AwayFromZero(m_FieldOfView);
    m_AspectRatio = AwayFromZero(m_AspectRatio);
    m_OrthographicSize = AwayFromZero(m_OrthographicSize);
}

// The sequence of calls is the layout of the binary data, so reordering them breaks existing
// files. Align pads after the one-byte bool. Only a read ends with CheckConsistency, since loaded
// values bypass the setters.
template<class T>
void Projector::TransferFields(T& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_NearClipPlane, "m_NearClipPlane");
    transfer.Transfer(m_FarClipPlane, "m_FarClipPlane");
    transfer.Transfer(m_FieldOfView, "m_FieldOfView");
    transfer.Transfer(m_AspectRatio, "m_AspectRatio");
    transfer.Transfer(m_Orthographic, "m_Orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "m_OrthographicSize");
    transfer.Transfer(m_Material, "m_Material");
    ProjectorBitField ignore{&m_IgnoreLayers};
    transfer.Transfer(ignore, "m_IgnoreLayers");
    if (transfer.IsReading())
        CheckConsistency();
}

TEVLO_IMPLEMENT_TRANSFERS(Projector);

Material* Projector::GetMaterial() const { return m_Material; }

void Projector::SetMaterial(Material* material)
{
    m_Material = material;
    if (m_Registered)
        AddToManager();
}

// Only exactly 2000 is moved; a material at 2001 or 3000 keeps its own queue.
int Projector::GetRenderQueue() const
{
    Material* material = GetMaterial();
    if (material == nullptr)
        return kAfterOpaqueQueue;
    const int queue = material->GetActualRenderQueue();
    return queue == kGeometryQueue ? kAfterOpaqueQueue : queue;
}

void Projector::AddToManager()
{
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr)
        return;
    // Removing first keeps a repeated call, such as the one from SetMaterial, from leaving an
    // entry under the former queue. The queue is read at this moment, so a later change of the
    // material's queue needs another registration.
    manager->RemoveCameraRenderable(this);
    manager->AddCameraRenderable(this, GetRenderQueue());
    m_Registered = true;
}

void Projector::RemoveFromManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCameraRenderable(this);
    m_Registered = false;
}

void Projector::ComputeMatrices(Matrices& out) const
{
    const float n = m_NearClipPlane, f = m_FarClipPlane;
    Matrix4x4f projection;
    if (m_Orthographic)
    {
        const float size = m_OrthographicSize;
        projection.SetOrtho(-size * m_AspectRatio, size * m_AspectRatio, -size, size, n, f);
    }
    else
        projection.SetPerspective(m_FieldOfView, m_AspectRatio, n, f);
    // Without a game object or transform the projector sits at the world origin, looking along +z.
    Matrix4x4f worldToLocal;
    worldToLocal.SetIdentity();
    if (const GameObject* go = GetGameObjectPtr())
        if (const Transform* transform = go->QueryTransform())
            worldToLocal = transform->GetWorldToLocalMatrixNoScale();
    // The projector faces local +z while the projection expects to look down -z, so z is negated
    // first.
    const Matrix4x4f flip = Scale(1, 1, -1);
    const Matrix4x4f projectedView = projection * flip;
    // Halving x and y and then adding 0.5 maps the frustum's -1..1 to texture coordinates 0..1
    // after the divide by w. A point on the left edge gives -0.5 + 0.5 = 0, one on the axis 0.5.
    out.projector = Translate(0.5f, 0.5f, 0) * projectedView * Scale(0.5f, 0.5f, 1) * worldToLocal;
    // The far plane is at least 0.01 beyond the near one for a perspective
    // projector; an orthographic one keeps |far - near| >= 0.01 but far may
    // be 0 or negative: a zero far gives a zero distance scale instead of a
    // division by zero.
    const float invFar = f != 0.0f ? 1.0f / f : 0.0f;
    // Output x is local depth divided by far: with far 100, a point 25 units ahead gets 0.25.
    out.distance = ZToX() * Scale(invFar, invFar, invFar) * worldToLocal;
    const float invDepth = 1.0f / (f - n);
    // Output x is (z - near) / (far - near), so 0 at the near plane and 1 at the far plane. The
    // division relies on the gap that CheckConsistency keeps between the planes.
    out.clip = ZToX() * Scale(invDepth, invDepth, invDepth) * Translate(-n, -n, -n) * worldToLocal;
    out.worldToClip = projectedView * worldToLocal;
    out.material = GetMaterial();
    out.shader = out.material != nullptr ? out.material->GetShader() : nullptr;
    out.subShaderIndex = 0;
    out.passCount = out.shader != nullptr ? out.shader->GetPassCount(0) : 0;
}

// The queue argument is unused because the projector is registered under a single queue. Without
// cull results nothing is drawn.
void Projector::RenderRenderable(Camera& camera, int32_t)
{
    if (CullResults* cull = camera.GetRenderLoop().GetCullResults())
        Render(*cull);
}

void Projector::Render(CullResults& cull)
{
    Material* material = GetMaterial();
    if (material == nullptr || cull.replacementShader != nullptr || !IsGfxDevice())
        return;
    // The projector's own layer must be in the current camera's culling mask; with no current
    // camera or no game object this test is skipped.
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (camera != nullptr && GetGameObjectPtr() != nullptr && (LayerBit(int(GetGameObject().GetLayer())) & camera->GetCullingMask()) == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    DeviceMVPMatricesState saved(device);
    Matrices m;
    ComputeMatrices(m);
    if (m.shader == nullptr)
        return;
    // The planes come from the world-to-clip matrix and are therefore in world space, matching the
    // nodes' bounds.
    Plane planes[6];
    ExtractProjectionPlanes(m.worldToClip, planes);
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    for (VisibleNode& node : cull.nodes)
    {
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr || !IntersectAABBFrustum(node.worldAABB, planes))
            continue;
        // A set bit excludes the layer here, the reverse of the camera's culling mask above.
        if ((LayerBit(renderer->GetLayer()) & m_IgnoreLayers) != 0)
            continue;
        // Refreshes the renderer's transform data when it is marked dirty.
        renderer->GetWorldAABB();
        // The base matrices take world positions, so each is combined with the node's world matrix
        // to accept object positions. They differ per node and are set before its passes.
        const Matrix4x4f projector = m.projector * node.worldMatrix;
        const Matrix4x4f distance = m.distance * node.worldMatrix;
        const Matrix4x4f clip = m.clip * node.worldMatrix;
        values.SetMatrixParam(kShaderMatProjector, projector.GetPtr());
        values.SetMatrixParam(kShaderMatProjectorDistance, distance.GetPtr());
        values.SetMatrixParam(kShaderMatProjectorClip, clip.GetPtr());
        SetupObjectMatrix(node.worldMatrix, node.transformType);
        for (int pass = 0; pass < m.passCount; ++pass)
        {
            const ChannelBindings* channels = material->SetPassWithShader(pass, m.shader, m.subShaderIndex);
            if (channels == nullptr)
                continue;
            for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
            {
                // The slot's own material only decides whether the subset opts out through its
                // shader's ignore-projector flag; drawing uses the projector's pass. A slot
                // without a material or shader is still drawn.
                Material* own = renderer->GetMaterialAt(slot);
                Shader* ownShader = own != nullptr ? own->GetShader() : nullptr;
                if (ownShader != nullptr && ownShader->GetRuntimeShader() != nullptr && ownShader->GetRuntimeShader()->GetIgnoreProjector())
                    continue;
                renderer->Render(renderer->GetSubsetIndex(slot), *channels);
            }
        }
    }
}

// The second name of each pair must match the string used in TransferFields, so that data stored
// under the first spelling reaches the field.
void Projector::InitializeClass()
{
    RegisterFieldNameConversion("Projector", "m_IsOrthoGraphic", "m_Orthographic");
    RegisterFieldNameConversion("Projector", "m_OrthoGraphicSize", "m_OrthographicSize");
}
