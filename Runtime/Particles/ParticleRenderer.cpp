/*
 * Draws the particles of the emitter on the same game object as camera-dependent quads.
 * UpdateRenderer shows or hides the renderer by whether particles exist, and UpdateTransformInfo
 * derives its bounds from them. Render then gathers the camera's values in FillDrawParams, sorts
 * if the mode asks for it, and has GenerateVertices write view-space corners straight into the
 * dynamic vertex buffer. Texture animation uses a frame table that GenerateUVFrames builds from
 * the tile counts, so the table must be rebuilt when those change.
 */
#include "Runtime/Particles/ParticleRenderer.h"
#include <algorithm>
#include <cmath>
#include <numeric>
#include <type_traits>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

ParticleRenderer::ParticleRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(kRendererParticle, label, mode)
{
    // Stays hidden until UpdateRenderer finds particles.
    SetVisible(false);
}

void ParticleRenderer::Reset()
{
    Renderer::Reset();
    m_CameraVelocityScale = 0.0f;
    m_StretchParticles = kLegacyBillboard;
    m_LengthScale = 2.0f;
    m_VelocityScale = 0.0f;
    m_MaxParticleSize = 0.25f;
    m_UVAnimation = UVAnimation();
    SetVisible(false);
}

// One template lists the fields for each kind of transfer, so reading and writing go through them
// in the same order.
template<class TransferFunction>
void ParticleRenderer::TransferFields(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
        transfer.SetVersion(2);
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_StretchParticles, "m_StretchParticles");
    transfer.Transfer(m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_UVAnimation, "UV Animation");
}
TEVLO_IMPLEMENT_TRANSFERS(ParticleRenderer);

void ParticleRenderer::CheckConsistency()
{
    Renderer::CheckConsistency();
    // Written as "x > 0 ? x : 0" so that NaN, which fails the comparison, also becomes 0; the
    // cycles below rely on the same form.
    m_MaxParticleSize = m_MaxParticleSize > 0.0f ? m_MaxParticleSize : 0.0f;
    m_UVAnimation.xTile = m_UVAnimation.xTile < 2 ? 1 : m_UVAnimation.xTile;
    m_UVAnimation.yTile = m_UVAnimation.yTile < 2 ? 1 : m_UVAnimation.yTile;
    m_UVAnimation.cycles = m_UVAnimation.cycles > 0.0f ? m_UVAnimation.cycles : 0.0f;
}

void ParticleRenderer::AwakeFromLoad(int awakeMode)
{
    Renderer::AwakeFromLoad(awakeMode);
    GenerateUVFrames();
}

// Builds one uv rectangle per tile, row by row from the top, stored as left, bottom, width and
// height. With 4 x 2 tiles, frame 0 is (0, 0.5, 0.25, 0.5) and frame 5, second in the lower row,
// is (0.25, 0, 0.25, 0.5).
void ParticleRenderer::GenerateUVFrames()
{
    // Repeated here because this method can be called without CheckConsistency, and a zero tile
    // count would divide by zero below.
    if (m_UVAnimation.xTile <= 0)
        m_UVAnimation.xTile = 1;
    if (m_UVAnimation.yTile <= 0)
        m_UVAnimation.yTile = 1;
    m_Frames.clear();
    // In 64 bits, and no larger a table than the cap allows.
    const int64_t count = std::min<int64_t>(int64_t(m_UVAnimation.xTile) * int64_t(m_UVAnimation.yTile), kMaxFrames);
    // A single tile needs no table: with it empty, GenerateVertices uses the whole texture.
    if (count <= 1)
        return;
    const int x = m_UVAnimation.xTile, y = m_UVAnimation.yTile;
    const float w = 1.0f / float(x), h = 1.0f / float(y);
    m_Frames.resize(size_t(count));
    for (int64_t i = 0; i < count; ++i)
    {
        Frame& f = m_Frames[size_t(i)];
        f.rect[0] = float(i % x) * w;
        f.rect[1] = (1.0f - h) - float(i / x) * h;
        f.rect[2] = w;
        f.rect[3] = h;
    }
}

ParticleEmitter* ParticleRenderer::GetEmitter() const
{
    GameObject* go = GetGameObjectPtr();
    return go != nullptr ? go->QueryComponentOfType<ParticleEmitter>() : nullptr;
}

void ParticleRenderer::UpdateRenderer()
{
    if (ParticleEmitter* emitter = GetEmitter())
    {
        const bool any = !emitter->GetParticles().empty();
        SetVisible(any);
        // Particles move without the transform changing, so the bounds have to be marked as
        // outdated here.
        if (any)
            BoundsChanged();
    }
    else
        SetQueuedForUpdate(false);
    Renderer::UpdateRenderer();
}

void ParticleRenderer::UpdateTransformInfo()
{
    Transform& t = GetRenderingTransform();
    if (m_TransformDirty)
    {
        m_InverseScale = 1.0f;
        m_TransformType = t.ComputeLocalToWorldMatrix(m_WorldMatrix);
    }
    if (!m_BoundsDirty)
        return;
    ParticleEmitter* emitter = GetEmitter();
    if (emitter == nullptr || emitter->GetParticles().empty())
    {
        m_LocalAABB = m_WorldAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        return;
    }
    const ParticleEmitterInfo& info = emitter->GetInfo();
    MinMaxAABB box;
    box.m_Min = info.boundsMin;
    box.m_Max = info.boundsMax;
    // Both stretched modes reach past the particle along its velocity.
    if (m_StretchParticles == kLegacyStretch || m_StretchParticles == kLegacyScreenStretch)
        for (const Particle& p : emitter->GetParticles())
        {
            // The negated test also skips a NaN velocity, and the threshold keeps the division
            // below away from zero.
            const float sq = SqrMagnitude(p.m_Velocity);
            if (!(sq > 0.00001f))
                continue;
            // Times the velocity, this gives a length of speed x m_VelocityScale + size x
            // m_LengthScale. At speed 4, size 1 and scales 0 and 2, k is 0.5 and the stretch is 2
            // units long.
            const float k = m_VelocityScale + m_LengthScale * p.m_Size / std::sqrt(sq);
            box.Encapsulate(m_StretchParticles == kLegacyStretch ? p.m_Position - p.m_Velocity * k : p.m_Position + p.m_Velocity * k);
        }
    // Half the diagonal of a unit square: a quad of size 2 reaches 1.41 from its centre at any
    // rotation.
    const float pad = info.maxParticleSize * 0.70710677f;
    box.m_Min -= Vector3f(pad, pad, pad);
    box.m_Max += Vector3f(pad, pad, pad);
    const AABB bounds((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
    // One infinite or NaN component makes the whole sum non-finite, so a single test covers all
    // six.
    const bool finite = std::isfinite(bounds.m_Center.x + bounds.m_Center.y + bounds.m_Center.z + bounds.m_Extent.x + bounds.m_Extent.y +
                                      bounds.m_Extent.z);
    if (!finite)
    {
        m_LocalAABB = m_WorldAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        return;
    }
    Vector3f position;
    Quaternionf rotation;
    t.GetPositionAndRotation(position, rotation);
    // The emitter's box is in the space its particles live in; the other box is derived from
    // position and rotation alone, matching the matrix without scale used for drawing.
    if (info.useWorldSpace)
    {
        m_WorldAABB = bounds;
        InverseTransformAABB(bounds, position, rotation, m_LocalAABB);
    }
    else
    {
        m_LocalAABB = bounds;
        TransformAABBByPositionRotation(bounds, position, rotation, m_WorldAABB);
    }
}

// Reorders the emitter's own array. View space looks down negative z, so ascending z is far to
// near: -10 is drawn before -3.
void ParticleRenderer::SortByDepth(LegacyParticleArray& particles, const Matrix4x4f& m)
{
    const size_t n = particles.size();
    if (n < 2)
        return;
    // The order of a sort that never swaps equal neighbours, in n log n.
    std::vector<float> depth(n);
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3f& p = particles[i].m_Position;
        // The view-space z without the translation, which would add the same amount to each
        // particle and not change the order.
        const float d = m.m_Data[2] * p.x + m.m_Data[6] * p.y + m.m_Data[10] * p.z;
        // NaN would break the strict ordering that stable_sort requires of its comparison.
        depth[i] = std::isnan(d) ? 0.0f : d;
    }
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&depth](uint32_t a, uint32_t b) { return depth[a] < depth[b]; });
    LegacyParticleArray sorted(n);
    for (size_t i = 0; i < n; ++i)
        sorted[i] = particles[order[i]];
    particles.swap(sorted);
}

// Brings the camera's values into the space of the particles: `matrix` takes a particle position
// to view space, and the camera velocity is expressed so that it can be subtracted from a
// particle's velocity.
void ParticleRenderer::FillDrawParams(LegacyParticleDrawParams& params, const Camera& camera, const Matrix4x4f& view, bool worldSpace,
    const Transform& t) const
{
    if (worldSpace)
    {
        params.matrix = view;
        params.cameraVelocity = camera.GetVelocity();
    }
    else
    {
        params.matrix = view * t.GetLocalToWorldMatrixNoScale();
        params.cameraVelocity = t.InverseTransformDirection(camera.GetVelocity());
    }
    params.orthographic = camera.GetOrthographic();
    params.sizeLimit = camera.CalculateFarPlaneWorldSpaceLength() * m_MaxParticleSize;
    params.farClip = camera.GetFar();
    if (m_StretchParticles == kLegacyVerticalBillboard)
    {
        Transform* ct = camera.GetGameObjectPtr() != nullptr ? camera.GetGameObject().QueryTransform() : nullptr;
        const Vector3f f = ct != nullptr ? RotateVectorByQuat(ct->GetRotation(), Vector3f(0.0f, 0.0f, 1.0f)) : Vector3f(0.0f, 0.0f, 1.0f);
        // The horizontal axis at right angles to the camera's forward direction: forward (0, 0, 1)
        // gives right (1, 0, 0). A camera looking straight up or down has no such axis, and the
        // zero vector collapses the quads.
        const float l = std::sqrt(f.x * f.x + f.z * f.z);
        params.right = l > 0.00001f ? Vector3f(f.z, 0.0f, -f.x) / l : Vector3f(0.0f, 0.0f, 0.0f);
        params.up = Vector3f(0.0f, 1.0f, 0.0f);
    }
    else
    {
        params.right = Vector3f(1.0f, 0.0f, 0.0f);
        params.up = Vector3f(0.0f, 0.0f, 1.0f);
    }
    params.frames = 0.0f;
    if (!m_Frames.empty())
    {
        // Whole frames over a life: 8 frames at 1.5 cycles give 12. The product can overflow or be
        // NaN when cycles is not finite, hence the check and the cap.
        const double f = std::floor(double(m_Frames.size()) * double(m_UVAnimation.cycles));
        params.frames = std::isfinite(f) ? float(std::min(f, 2147483647.0)) : 0.0f;
    }
}

// Writes four vertices per particle, so `out` must have room for 4 x count. Each mode only decides
// the corners c[0..3]; uv, colour and normal are filled in the same way for all of them.
void ParticleRenderer::GenerateVertices(const LegacyParticleDrawParams& params, const Particle* particles, size_t count, LegacyParticleVertex* out) const
{
    const Matrix4x4f& M = params.matrix;
    // In perspective the largest size grows with distance, so it covers a constant share of the
    // screen. With a size limit of 250 and a far clip of 500, a particle at z = -10 may be 5 units
    // wide.
    const auto limit = [&params](float z) { return params.orthographic ? params.sizeLimit : -z * params.sizeLimit / params.farClip; };
    const uint32_t frameCount = uint32_t(m_Frames.size());
    // Corners run top left, top right, bottom right, bottom left; the uv tables below must keep
    // this order.
    const float offsets[4][2] = {{-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}};
    // Sorting has already happened in Render, so the sorted mode draws as a plain billboard.
    int mode = m_StretchParticles == kLegacySortedBillboard ? kLegacyBillboard : m_StretchParticles;
    for (size_t i = 0; i < count; ++i)
    {
        const Particle& p = particles[i];
        Vector3f c[4];
        // Turns a corner clockwise for positive angles in radians: at a quarter turn, (0, 1)
        // becomes (1, 0).
        const auto rotated = [&p](float dx, float dy, float& ox, float& oy) {
            if (p.m_Rotation != 0.0f)
            {
                const float co = std::cos(p.m_Rotation), si = std::sin(p.m_Rotation);
                ox = dx * co + dy * si;
                oy = -dx * si + dy * co;
            }
            else
                ox = dx, oy = dy;
        };
        switch (mode)
        {
        case kLegacyBillboard:
        {
            // The offsets are added after the transform, in view space, which keeps the quad
            // parallel to the screen.
            const Vector3f C = M.MultiplyPoint3(p.m_Position);
            const float h = std::min(p.m_Size, limit(C.z)) * 0.5f;
            for (int k = 0; k < 4; ++k)
            {
                float ox, oy;
                rotated(offsets[k][0] * h, offsets[k][1] * h, ox, oy);
                c[k] = C + Vector3f(ox, oy, 0.0f);
            }
            break;
        }
        case kLegacyScreenStretch:
        case kLegacyStretch:
        {
            const Vector3f v = p.m_Velocity - params.cameraVelocity * m_CameraVelocityScale;
            const float sq = SqrMagnitude(v);
            // A particle too slow to have a direction gets 0, so both ends coincide and the quad
            // has no area.
            const float k = sq > 0.00001f ? m_VelocityScale + m_LengthScale * p.m_Size / std::sqrt(sq) : 0.0f;
            const Vector3f A = M.MultiplyPoint3(p.m_Position);
            if (mode == kLegacyScreenStretch)
            {
                // This mode extends ahead of the particle along its velocity, while kLegacyStretch
                // below trails behind it.
                const Vector3f B = M.MultiplyPoint3(p.m_Position + v * k);
                float dx = B.x - A.x, dy = B.y - A.y;
                // Motion straight along the view has no direction on screen; the x axis stands in,
                // which also avoids dividing by a zero length.
                if (dx * dx + dy * dy < 0.00001f)
                    dx = 1.0f, dy = 0.0f;
                const float h = std::min(p.m_Size, limit(B.z)) * 0.5f;
                const float l = std::sqrt(dx * dx + dy * dy);
                // The screen direction turned by 90 degrees and scaled to h: for direction (2, 0)
                // and h = 0.5, w is (0, 0.5).
                const Vector3f w(-dy * h / l, dx * h / l, 0.0f);
                c[0] = A + w, c[1] = B + w, c[2] = B - w, c[3] = A - w;
            }
            else
            {
                const Vector3f B = M.MultiplyPoint3(p.m_Position - v * k);
                // The eye is the origin of view space, so A is also the line of sight. The cross
                // product is at right angles to it and to the stretch, which turns the ribbon's
                // width towards the camera.
                const Vector3f cr = Cross(A, A - B);
                const float h = std::min(p.m_Size, limit(B.z)) * 0.5f;
                const float l2 = cr.x * cr.x + cr.y * cr.y;
                const Vector3f w = l2 > 0.0f ? Vector3f(cr.x, cr.y, 0.0f) * (h / std::sqrt(l2)) : Vector3f(0.0f, 0.0f, 0.0f);
                c[0] = A + w, c[1] = B + w, c[2] = B - w, c[3] = A - w;
            }
            break;
        }
        case kLegacyHorizontalBillboard:
        case kLegacyVerticalBillboard:
        {
            const float h = std::min(p.m_Size, limit(M.MultiplyPoint3(p.m_Position).z)) * 0.5f;
            for (int k = 0; k < 4; ++k)
            {
                float ox, oy;
                rotated(offsets[k][0] * h, offsets[k][1] * h, ox, oy);
                // Here the offsets are added before the transform, so the quad keeps its
                // orientation in particle space instead of facing the screen.
                c[k] = M.MultiplyPoint3(p.m_Position + params.right * ox + params.up * oy);
            }
            break;
        }
        default:
            // An unknown mode: a degenerate quad at the view-space origin.
            c[0] = c[1] = c[2] = c[3] = Vector3f(0.0f, 0.0f, 0.0f);
            break;
        }
        float uv[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
        if (frameCount > 0)
        {
            // A start energy of 0 divides to ±infinity, clamped like any
            // other value; 0 / 0 counts as the end of the life.
            float t = p.m_Energy / p.m_StartEnergy;
            t = t > 0.0f ? std::min(t, 1.0f) : 0.0f;
            // Goes from 0 at full energy to params.frames at the end. With 8 frames played once, a
            // quarter of the energy left gives 0.75 x 8 = 6, so frame 6.
            const float f = (1.0f - t) * params.frames;
            // Converting a float beyond the range of uint32_t is undefined, so large values are
            // clamped first. The modulo repeats the table for further cycles; at zero energy 8 of
            // 8 wraps to frame 0.
            const uint32_t frame = (f > 0.0f ? (f >= 4294967040.0f ? 0xFFFFFF00u : uint32_t(f)) : 0u) % frameCount;
            const float* r = m_Frames[frame].rect;
            const float set[4][2] = {{r[0], r[1] + r[3]}, {r[0] + r[2], r[1] + r[3]}, {r[0] + r[2], r[1]}, {r[0], r[1]}};
            std::copy(&set[0][0], &set[0][0] + 8, &uv[0][0]);
        }
        for (int k = 0; k < 4; ++k)
        {
            LegacyParticleVertex& v = out[4 * i + size_t(k)];
            v.position = c[k];
            v.normal = Vector3f(0.0f, 0.0f, 1.0f);
            v.color = p.m_Color;
            v.uv[0] = uv[k][0];
            v.uv[1] = uv[k][1];
        }
    }
}

void ParticleRenderer::Render(int, const ChannelBindings& channels)
{
    ParticleEmitter* emitter = GetEmitter();
    if (emitter == nullptr || emitter->GetParticles().empty())
        return;
    RenderManager* manager = GetRenderManagerPtr();
    const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // Copied before the device's view matrix is replaced, since the copy is needed to restore it
    // after the draw.
    const Matrix4x4f view(device.GetViewMatrix());
    LegacyParticleDrawParams params;
    FillDrawParams(params, *camera, view, emitter->GetInfo().useWorldSpace, GetRenderingTransform());
    LegacyParticleArray& particles = emitter->GetParticles();
    // Has to precede GenerateVertices, which writes the quads in array order.
    if (m_StretchParticles == kLegacySortedBillboard)
        SortByDepth(particles, params.matrix);
    const size_t count = particles.size();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    // Without a chunk there is nothing to draw; the view matrix has not been changed yet, so
    // returning needs no restore.
    if (!vbo.GetChunk(kLegacyParticleChannels, uint32_t(4 * count), 0, kDrawQuads, &vertices, nullptr))
        return;
    GenerateVertices(params, particles.data(), count, static_cast<LegacyParticleVertex*>(vertices));
    vbo.ReleaseChunk(uint32_t(4 * count), 0);
    Matrix4x4f identity;
    identity.SetIdentity();
    // The vertices are already in view space; leaving the camera's matrix set would apply it
    // twice.
    device.SetViewMatrix(identity.GetPtr());
    if (const ShaderPropertyBlock* block = GetCustomProperties())
        device.SetMaterialProperties(*block);
    vbo.DrawChunk(channels);
    // Whatever is drawn next expects the camera's view matrix again.
    device.SetViewMatrix(view.GetPtr());
}
