/*
 * Draws a particle system as camera-facing, stretched, horizontal or vertical quads, or as copies
 * of up to four meshes. The particle system reaches this code through hooks that snapshot the
 * renderer's settings and set its bounds, and the batcher reaches it through RenderBatch. A draw
 * waits for the particle jobs, counts the particles of the system and of its renderer-less
 * descendants, gathers them in world space when there is more than one source, sorts them, applies
 * colours and sizes, and writes vertices into dynamic chunks. Counting, collecting, bounds and
 * axis setup walk the same tree with the same stop rule and must stay in step.
 */
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/SaturatingConversion.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/RendererBatcher.h"
#include "Runtime/Meshes/TriangleStrips.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
Vector3f Rotate(const Matrix4x4f& m, const Vector3f& v) { return m.MultiplyVector3(v); }

// The threshold keeps a nearly zero vector from being divided by its tiny length; callers get a
// zero vector and not a direction made of rounding noise.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

// A sort key of a float, saturated into 32 bits (NaN sorts as 0).
int32_t SortKey(float v)
{
    // The scale keeps about 1/40000 of a unit: 1.5 becomes 60000, while values closer together
    // than 0.000025 can share a key. The product is taken in double so that large floats reach the
    // range checks below without overflowing.
    const double key = 40000.0 * double(v);
    if (!(key == key))
        return 0;
    // Converting an out-of-range double to int32_t is undefined in C++, so both ends are cut off
    // first. With the scale above that happens from about 53687 units on.
    if (key >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (key <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return int32_t(key);
}

// Looks on the system's own game object and gives null when there is no object or no renderer. The
// tree walks use that null to decide that a child is drawn by an ancestor.
ParticleSystemRenderer* RendererOf(const ParticleSystem& system)
{
    GameObject* go = system.GetGameObjectPtr();
    return go != nullptr ? go->QueryComponentOfType<ParticleSystemRenderer>() : nullptr;
}

// The systems on the children of `system`'s transform, in child order.
template<class F>
void ForEachChildSystem(const ParticleSystem& system, F&& f)
{
    GameObject* go = system.GetGameObjectPtr();
    Transform* t = go != nullptr ? go->QueryTransform() : nullptr;
    if (t == nullptr)
        return;
    for (int i = 0; i < t->GetChildrenCount(); ++i)
    {
        GameObject* child = t->GetChild(i).GetGameObjectPtr();
        if (ParticleSystem* ps = child != nullptr ? child->QueryComponentOfType<ParticleSystem>() : nullptr)
            f(*ps);
    }
}

// Tells whether a frame array is needed for a draw. One enabled module anywhere among the systems
// drawn together is enough, because they share one set of arrays. A child with its own renderer
// ends the walk, its descendants included.
bool AnyUVModule(const ParticleSystem& system, bool root)
{
    if (!root && RendererOf(system) != nullptr)
        return false;
    bool any = system.uvModule.enabled;
    ForEachChildSystem(system, [&any](const ParticleSystem& child) { any = any || AnyUVModule(child, false); });
    return any;
}

// Copies the particles of `system` and its renderer-less descendants into
// `combined` from `offset` on, in world space, with their own modules'
// colours, sizes and frames; with `axes`, their rotation axes too.
void CollectRenderedParticles(size_t& offset, ParticleBuffer& combined, ParticleRenderData& data, const ParticleSystem& system, bool root,
    bool axes)
{
    // The root is exempt from the test because it is the system being drawn and normally has a
    // renderer itself. Below it, a renderer means that the child and its subtree are left out
    // here.
    if (!root && RendererOf(system) != nullptr)
        return;
    const ParticleBuffer& source = system.GetParticles();
    const size_t count = source.GetCount();
    // The caller sizes `combined` with CountRenderedParticles; this check keeps the copy inside
    // the buffer if a source holds more than the room left. A source that does not fit is skipped
    // and leaves `offset` where it was.
    if (count > 0 && offset + count <= combined.GetCount())
    {
        combined.CopyFrom(source, offset, axes, false);
        // With this flag the particles are stored relative to their system's transform, so they
        // are brought to world space here; otherwise they are copied as they are. Velocities turn
        // with the positions because the stretched mode derives its tail from them.
        if (system.GetSettings().moveWithTransform)
        {
            const Matrix4x4f m = system.GetGameObject().QueryTransform()->GetLocalToWorldMatrixNoScale();
            const bool turnAxes = combined.UsesRotationAxes();
            for (size_t i = offset; i < offset + count; ++i)
            {
                combined.position[i] = m.MultiplyPoint3(combined.position[i]);
                combined.velocity[i] = m.MultiplyVector3(combined.velocity[i]);
                combined.animatedVelocity[i] = m.MultiplyVector3(combined.animatedVelocity[i]);
                if (turnAxes)
                    combined.axisOfRotation[i] = m.MultiplyVector3(combined.axisOfRotation[i]);
            }
        }
        // Runs per source system, on just the range copied from it, so that each system's
        // particles get that system's own modules although they now share one buffer.
        system.ApplyRenderModules(combined, data, offset, offset + count);
        // `offset` is a reference shared by the whole recursion: three systems with 10, 5 and 20
        // particles fill 0..9, 10..14 and 15..34.
        offset += count;
    }
    ForEachChildSystem(system, [&](const ParticleSystem& child) { CollectRenderedParticles(offset, combined, data, child, false, axes); });
}

// Hook that copies the renderer settings into the playback state, so that a running update reads
// the copy and not the renderer. Without a renderer the state keeps the values it had.
void SnapshotRenderer(ParticleSystem& system, ParticleSystemPlaybackState& state)
{
    if (ParticleSystemRenderer* r = RendererOf(system))
    {
        state.renderMode = r->m_RenderMode;
        state.velocityScale = r->m_VelocityScale;
        state.lengthScale = r->m_LengthScale;
    }
}

// Hook for new bounds. The two box arguments are ignored: the box is built again from the playback
// states of the system and its renderer-less descendants, since this renderer draws those too.
void SetRendererBounds(ParticleSystem& system, const Vector3f&, const Vector3f&)
{
    ParticleSystemRenderer* r = RendererOf(system);
    if (r == nullptr)
        return;
    MinMaxAABB box;
    ParticleSystemRenderer::CalculateRenderedBounds(system, box, true, *r);
    // The box changes from minimum and maximum to centre and half size: -1..3 on an axis gives
    // centre 1 and extent 2.
    r->SetLocalAABB(AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f));
}

// Scratch memory for one draw, freed at scope end so that the early returns of the draw code do
// not leak it. A size of 0 allocates nothing and leaves `data` null, which the draw code uses to
// mark an absent frame array. Copying is deleted because two owners would free the block twice.
struct TempArray
{
    void* data = nullptr;
    explicit TempArray(size_t bytes)
    {
        if (bytes > 0)
            data = AllocateWithLabel(bytes, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
    }
    ~TempArray()
    {
        if (data != nullptr)
            TEVLO_FREE(kMemTempAlloc, data);
    }
    TempArray(const TempArray&) = delete;
    TempArray& operator=(const TempArray&) = delete;
};
} // namespace

ParticleSystemRenderer::ParticleSystemRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Renderer(kRendererParticleSystem, label, mode)
    , m_Bounds(AABB::zero)
{
    // The nodes carry this object as their data, so a mesh that lists one of them as a user can
    // lead back to this renderer.
    for (ListNode<Object>& node : m_MeshNodes)
        node.SetData(this);
    // Stays invisible until UpdateRenderer finds a particle system on the same game object.
    SetVisible(false);
}

ParticleSystemRenderer::~ParticleSystemRenderer()
{
    // A job may still read this renderer's snapshot owner.
    ParticleSystem::SyncJobs();
    // Unlinks from the meshes, whose user lists would otherwise keep nodes that lie inside a
    // destroyed object.
    for (ListNode<Object>& node : m_MeshNodes)
        node.RemoveFromList();
}

namespace
{
// The message carries the mesh address as a plain integer. It is turned back into a pointer just
// to be compared with the cached ones, and is not dereferenced.
void HandleRendererMeshDeleted(Object* receiver, int, MessageData& data)
{
    static_cast<ParticleSystemRenderer*>(receiver)->OnMeshDeleted(reinterpret_cast<const Mesh*>(data.data));
}
// A changed mesh may have fewer vertices than its cached indices reach.
void HandleRendererMeshModified(Object* receiver, int, MessageData&) { static_cast<ParticleSystemRenderer*>(receiver)->UpdateCachedMeshes(); }
} // namespace

// Registers the two mesh callbacks while the dispatcher is still being set up; with no dispatcher,
// or one already initialized, nothing is registered.
void ParticleSystemRenderer::InitializeClass()
{
    if (MessageDispatcher* dispatcher = GetMessageDispatcherPtr())
        if (!dispatcher->IsInitialized())
        {
            dispatcher->RegisterMessageCallback(kClassID, kOnDidModifyMeshDelete, &HandleRendererMeshDeleted, 0);
            dispatcher->RegisterMessageCallback(kClassID, kOnDidModifyMesh, &HandleRendererMeshModified, 0);
        }
}

// Rebuilds the mesh cache from the serialized references. Usable meshes are packed to the front:
// with slots 0 and 2 set and the others empty, the cache holds them at 0 and 1. The packing
// matters because BuildMeshRecords stops at the first empty entry.
void ParticleSystemRenderer::UpdateCachedMeshes()
{
    int i = 0;
    for (int j = 0; j < 4; ++j)
    {
        // All old links go first, in a loop of their own, because the packing below may put a mesh
        // at another index than before.
        m_CachedMeshes[j] = nullptr;
        m_MeshNodes[j].RemoveFromList();
    }
    for (int j = 0; j < 4; ++j)
    {
        Mesh* mesh = m_Meshes[j].Get();
        if (mesh == nullptr)
            continue;
        // Just meshes with a single sub-mesh are used. A skipped slot does not advance `i`, so the
        // next usable mesh takes its place.
        if (mesh->GetSubMeshCount() != 1)
        {
            m_CachedIndices[j].clear();
            continue;
        }
        m_CachedMeshes[i] = mesh;
        std::vector<uint16_t>& list = m_CachedIndices[i];
        list.clear();
        const SubMesh& sub = mesh->GetSubMesh(0);
        const uint16_t* indices = mesh->GetSubMeshBuffer16(0);
        // The sub-mesh's range stays inside the index buffer.
        const size_t available = mesh->GetTotalIndexCount();
        // Turns a byte offset into a count of 16-bit indices. With 12 indices in total and
        // firstByte 12, `first` is 6, so at most 6 indices are taken whatever the sub-mesh claims.
        // A start past the end, or no index buffer, gives 0.
        const size_t first = sub.firstByte / 2;
        const uint32_t count = indices != nullptr && first <= available ? uint32_t(std::min<size_t>(sub.indexCount, available - first)) : 0u;
        if (sub.topology == kTopologyTriangles)
            list.assign(indices, indices + count);
        else if (sub.topology == kTopologyTriangleStrip)
        {
            // Strips are unrolled into plain triangles, three indices each, so that the draw code
            // can append any mesh to one indexed triangle list. Other topologies leave the list
            // empty, which ends the records in BuildMeshRecords.
            list.resize(size_t(CountTrianglesInStrip(indices, count)) * 3);
            if (!list.empty())
                ConvertStripToTriangles(indices, count, list.data());
        }
        // The same mesh may be set in several slots. It is registered once, by the first slot that
        // holds it, so that one change brings one message through this renderer's nodes.
        bool linked = false;
        for (int k = 0; k < i; ++k)
            linked = linked || m_CachedMeshes[k] == mesh;
        if (!linked)
            mesh->AddObjectUser(m_MeshNodes[i]);
        ++i;
    }
}

// Drops the cached pointers to a mesh that is going away. It compares every entry, since the same
// mesh can be cached more than once. The index lists stay; a null mesh pointer is enough to keep
// BuildMeshRecords from using them.
void ParticleSystemRenderer::OnMeshDeleted(const Mesh* mesh)
{
    for (int j = 0; j < 4; ++j)
        if (m_CachedMeshes[j] != nullptr && m_CachedMeshes[j] == mesh)
        {
            m_CachedMeshes[j] = nullptr;
            m_MeshNodes[j].RemoveFromList();
        }
}

// Copies the vertex data of the cached meshes into `records`, which must have room for four, and
// returns how many leading records are filled. It breaks at the first unusable entry and does not
// skip it, so ChooseMesh can pick any index below the result.
int ParticleSystemRenderer::BuildMeshRecords(ParticleMeshRecord* records) const
{
    int k = 0;
    for (; k < 4; ++k)
    {
        const Mesh* mesh = m_CachedMeshes[k];
        const std::vector<uint16_t>& indices = m_CachedIndices[k];
        if (mesh == nullptr || indices.empty() || mesh->GetVertexCount() == 0)
            break;
        const uint32_t n = mesh->GetVertexCount();
        // Indices past the vertices end the list like an unusable mesh.
        if (*std::max_element(indices.begin(), indices.end()) >= n)
            break;
        ParticleMeshRecord& r = records[k];
        const uint32_t channels = mesh->GetAvailableChannels();
        r.vertexCount = n;
        // Points into this renderer's cache and does not copy it, so the records are valid only
        // until UpdateCachedMeshes changes that list.
        r.indices = &indices;
        r.positions.resize(n);
        mesh->GetVertices(r.positions.data());
        // Each optional channel is filled with a default before it is read, so the vertex writer
        // needs no check for missing data. Normals, tangents and texture coordinates fall back to
        // zero, colours to opaque white, which leaves the particle colour unchanged.
        r.normals.assign(n, Vector3f(0.0f, 0.0f, 0.0f));
        if (channels & (1u << kShaderChannelNormal))
            mesh->GetNormals(r.normals.data());
        r.tangents.assign(n, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        if (channels & (1u << kShaderChannelTangent))
            mesh->GetTangents(r.tangents.data());
        r.uvs.assign(n, Vector2f(0.0f, 0.0f));
        if (channels & (1u << kShaderChannelTexCoord0))
            mesh->GetUv(0, r.uvs.data());
        r.colors.assign(n, ColorRGBA32(255, 255, 255, 255));
        if (channels & (1u << kShaderChannelColor))
            mesh->GetColors32(r.colors.data());
    }
    return k;
}

// Picks a mesh from the particle's seed alone, so a particle keeps its mesh from frame to frame
// and after sorting. The random value is compared with equal parts of 0..1: with 4 records each
// part is 0.25 wide, and 0.6 falls into 0.5..0.75, which is index 2. A value on a border goes to
// the lower index.
int ParticleSystemRenderer::ChooseMesh(uint32_t randomSeed, int recordCount)
{
    if (recordCount <= 1)
        return 0;
    XorshiftRandom random(randomSeed + 0xBC524E5Fu);
    const float r = random.NextFloat01();
    const float step = 1.0f / float(recordCount);
    for (int j = 0; j < recordCount; ++j)
        if (float(j) * step <= r && r <= float(j + 1) * step)
            return j;
    // Reached when rounding of the step leaves a value near 1 outside every interval.
    return recordCount - 1;
}

// Picks the smallest layout that covers what the shader bindings read. Tangent is tested first
// because that layout contains the normal as well.
ParticleMeshFormat ParticleSystemRenderer::ChooseMeshFormat(const ChannelBindings& channels)
{
    const uint32_t mask = channels.GetSourceMask();
    if (mask & (1u << kShaderChannelTangent))
        return kParticleMeshWithTangent;
    if (mask & (1u << kShaderChannelNormal))
        return kParticleMeshWithNormal;
    return kParticleMeshPositionColorUV;
}

// These sizes must match what WriteMeshVertices emits: position 12, colour 4 and texture
// coordinates 8 make 24 bytes; a normal adds 12 for 36, and a tangent 16 more for 52.
uint32_t ParticleSystemRenderer::GetMeshFormatStride(ParticleMeshFormat format)
{
    return format == kParticleMeshWithTangent ? 52u : format == kParticleMeshWithNormal ? 36u : 24u;
}

uint32_t ParticleSystemRenderer::GetMeshFormatChannels(ParticleMeshFormat format)
{
    const uint32_t base = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    if (format == kParticleMeshWithTangent)
        return base | (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);
    if (format == kParticleMeshWithNormal)
        return base | (1u << kShaderChannelNormal);
    return base;
}

namespace
{
// Copies the raw bytes and returns the position after them, so calls can be chained. memcpy avoids
// any alignment demand on the target pointer.
template<class T>
uint8_t* Put(uint8_t* p, const T& v)
{
    std::memcpy(p, &v, sizeof(T));
    return p + sizeof(T);
}

ColorRGBA32 MultiplyColor(ColorRGBA32 mesh, ColorRGBA32 particle)
{
    // Adding 1 to the first factor lets a shift stand in for a division by 255 and keeps both ends
    // exact: 255 with b gives b, 0 gives 0, and 128 with 128 gives 129 * 128 >> 8 = 64.
    const auto mul = [](uint32_t a, uint32_t b) { return uint8_t(((a + 1u) * b) >> 8); };
    return ColorRGBA32(mul(mesh.r, particle.r), mul(mesh.g, particle.g), mul(mesh.b, particle.b), mul(mesh.a, particle.a));
}
} // namespace

// Writes one particle's copy of a mesh and returns the end of the written data. `m` includes the
// particle size and moves the positions; `r` is the same matrix without the size, so normals and
// tangents keep their length. The order of the writes is the vertex layout: position, normal,
// colour, texture coordinates, tangent.
uint8_t* ParticleSystemRenderer::WriteMeshVertices(ParticleMeshFormat format, const ParticleMeshRecord& mesh, ColorRGBA32 color,
    const Matrix4x4f& m, const Matrix4x4f& r, uint8_t* target)
{
    for (uint32_t v = 0; v < mesh.vertexCount; ++v)
    {
        target = Put(target, m.MultiplyPoint3(mesh.positions[v]));
        if (format != kParticleMeshPositionColorUV)
            target = Put(target, r.MultiplyVector3(mesh.normals[v]));
        target = Put(target, MultiplyColor(mesh.colors[v], color));
        target = Put(target, mesh.uvs[v]);
        if (format == kParticleMeshWithTangent)
        {
            const Vector4f& t = mesh.tangents[v];
            const Vector3f d = r.MultiplyVector3(Vector3f(t.x, t.y, t.z));
            // The fourth tangent component is not part of the direction, so it passes through
            // unrotated.
            target = Put(target, Vector4f(d.x, d.y, d.z, t.w));
        }
    }
    return target;
}

// Builds a rotation by `rotation` radians about `axis` as a half-angle quaternion, followed by the
// move to `position`. The axis is normalized first because the quaternion needs unit length; an
// axis that is nearly zero is replaced by the y axis.
Matrix4x4f ParticleSystemRenderer::MeshParticleMatrix(const Vector3f& position, const Vector3f& axis, float rotation)
{
    const float length = Magnitude(axis);
    const Vector3f a = length > 1e-5f ? axis / length : Vector3f(0.0f, 1.0f, 0.0f);
    const float s = std::sin(rotation * 0.5f);
    Matrix4x4f m;
    m.SetTranslateRotate(position, Quaternionf(a.x * s, a.y * s, a.z * s, std::cos(rotation * 0.5f)));
    return m;
}

// Draws the particles as meshes in as many chunks as the limits demand. Each chunk takes two
// passes: the first adds up vertices and indices to size it, the second writes them. Both call
// ChooseMesh with the same seeds, so the second pass writes exactly what the first one counted.
void ParticleSystemRenderer::DrawMeshParticles(ParticleSystem&, const ParticleBuffer& ps, const ParticleRenderData& data,
    const Matrix4x4f& view, const Matrix4x4f& local, const ChannelBindings& channels)
{
    ParticleMeshRecord records[4];
    const int k = BuildMeshRecords(records);
    if (k == 0)
        return;
    const ParticleMeshFormat format = ChooseMeshFormat(channels);
    const size_t total = ps.GetCount();
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    const bool axes = ps.UsesRotationAxes();
    for (size_t first = 0; first < total;)
    {
        uint32_t vertices = 0, indices = 0;
        size_t end = first;
        for (; end < total; ++end)
        {
            const ParticleMeshRecord& mesh = records[ChooseMesh(ps.randomSeed[end], k)];
            const uint32_t nv = vertices + mesh.vertexCount;
            const uint32_t ni = indices + uint32_t(mesh.indices->size());
            // The first particle of a chunk is accepted whatever its size. Otherwise a mesh larger
            // than the limits would leave `end` equal to `first`, and the outer loop would not
            // advance.
            if (end > first && (nv > kMaxMeshChunkVertices || ni > kMaxMeshChunkIndices))
                break;
            vertices = nv;
            indices = ni;
        }
        void* vertexData = nullptr;
        void* indexData = nullptr;
        if (!vbo.GetChunk(GetMeshFormatChannels(format), vertices, indices, kDrawIndexedTriangles, &vertexData, &indexData))
            return;
        uint8_t* target = static_cast<uint8_t*>(vertexData);
        uint16_t* out = static_cast<uint16_t*>(indexData);
        uint32_t base = 0;
        for (size_t p = first; p < end; ++p)
        {
            const ParticleMeshRecord& mesh = records[ChooseMesh(ps.randomSeed[p], k)];
            // Without stored axes the particles turn about z, the axis they would turn about as
            // flat sprites.
            const Vector3f axis = axes ? ps.axisOfRotation[p] : Vector3f(0.0f, 0.0f, 1.0f);
            const Matrix4x4f r = MeshParticleMatrix(ps.position[p], axis, ps.rotation[p]);
            // The size scales just the upper 3x3 part, so the particle grows around its own
            // position and the translation stays as it is.
            Matrix4x4f m = r;
            const float size = data.sizes[p];
            for (int c = 0; c < 3; ++c)
                for (int row = 0; row < 3; ++row)
                    m.Get(row, c) *= size;
            target = WriteMeshVertices(format, mesh, data.colors[p], m, r, target);
            // Mesh indices start at 0 for each copy, so they are shifted by the vertices already
            // in this chunk: for a second copy of a 24-vertex mesh, index 5 becomes 29.
            for (uint16_t index : *mesh.indices)
                *out++ = uint16_t(index + base);
            base += mesh.vertexCount;
        }
        vbo.ReleaseChunk(vertices, indices);
        // Mesh vertices are written in the space of the particle buffer, so the device needs both
        // the view matrix and `local`. The quad path differs: its vertices are already in view
        // space.
        device.SetViewMatrix(view.GetPtr());
        device.SetWorldMatrix(local.GetPtr());
        if (const ShaderPropertyBlock* block = GetCustomProperties())
            device.SetMaterialProperties(*block);
        vbo.DrawChunk(channels);
        ++m_LastChunks;
        first = end;
    }
}

// One field list serves reading, writing, reference remapping and type trees. The binary forms
// depend on the order of these calls, and the base class data comes first.
template<class TransferFunction>
void ParticleSystemRenderer::TransferFields(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_SortingFudge, "m_SortingFudge");
    transfer.Transfer(m_NormalDirection, "m_NormalDirection");
    transfer.Transfer(m_SortMode, "m_SortMode");
    static const char* const kMeshes[4] = {"m_Mesh", "m_Mesh1", "m_Mesh2", "m_Mesh3"};
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(m_Meshes[i], kMeshes[i]);
    // Data being read can hold any value, so it is clamped right after loading. The other
    // transfers leave the fields untouched.
    if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
        ClampFields();
}
TEVLO_IMPLEMENT_TRANSFERS(ParticleSystemRenderer);

void ParticleSystemRenderer::Reset()
{
    Renderer::Reset();
    m_RenderMode = kParticleRenderBillboard;
    m_MaxParticleSize = 0.5f;
    m_CameraVelocityScale = 0.0f;
    m_VelocityScale = 0.0f;
    m_LengthScale = 2.0f;
    m_SortingFudge = 0.0f;
    m_NormalDirection = 1.0f;
    m_SortMode = kParticleSortNone;
    for (PPtr<Mesh>& mesh : m_Meshes)
        mesh = PPtr<Mesh>();
    m_Bounds = AABB::zero;
    SetVisible(false);
}

void ParticleSystemRenderer::CheckConsistency()
{
    Renderer::CheckConsistency();
    ClampFields();
}

// The comparisons are written so that NaN fails them and lands on 0, which a plain min or max
// would not ensure. Scales that are not finite go back to the values that Reset uses, 0 or 2 for
// the length.
void ParticleSystemRenderer::ClampFields()
{
    m_MaxParticleSize = m_MaxParticleSize > 0.0f ? m_MaxParticleSize : 0.0f;
    m_NormalDirection = m_NormalDirection >= 0.0f ? std::min(1.0f, m_NormalDirection) : 0.0f;
    for (float* v : {&m_CameraVelocityScale, &m_VelocityScale, &m_SortingFudge})
        *v = std::isfinite(*v) ? *v : 0.0f;
    m_LengthScale = std::isfinite(m_LengthScale) ? m_LengthScale : 2.0f;
}

void ParticleSystemRenderer::AwakeFromLoad(int awakeMode)
{
    Renderer::AwakeFromLoad(awakeMode);
    UpdateCachedMeshes();
}

void ParticleSystemRenderer::Deactivate(int deactivateMode)
{
    // Waits for running particle jobs before the base class takes the renderer out of use.
    ParticleSystem::SyncJobs();
    Renderer::Deactivate(deactivateMode);
}

// Shows the renderer as long as a particle system sits on the same game object. Without one it
// leaves the update queue, and SetLocalAABB puts it back once a system reports bounds again.
void ParticleSystemRenderer::UpdateRenderer()
{
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->QueryComponentOfType<ParticleSystem>() != nullptr)
    {
        SetVisible(true);
        BoundsChanged();
    }
    else
        SetQueuedForUpdate(false);
    Renderer::UpdateRenderer();
}

void ParticleSystemRenderer::RendererBecameVisible()
{
    Renderer::RendererBecameVisible();
    if (ParticleSystem* system = GetSystem())
        system->BecameVisible();
}

void ParticleSystemRenderer::RendererBecameInvisible()
{
    Renderer::RendererBecameInvisible();
    if (ParticleSystem* system = GetSystem())
        system->BecameInvisible();
}

void ParticleSystemRenderer::SetLocalAABB(const AABB& box)
{
    m_Bounds = box;
    BoundsChanged();
    // A renderer that saw no system on its game object took itself off the
    // queue; the system's update is what brings it back into the scene.
    SetQueuedForUpdate(true);
}

void ParticleSystemRenderer::UpdateLocalAABB() { m_LocalAABB = m_Bounds; }

// Recomputes just what is marked dirty. The world box uses position and rotation without scale, in
// line with the particle matrices, which come from GetLocalToWorldMatrixNoScale.
void ParticleSystemRenderer::UpdateTransformInfo()
{
    Transform& t = GetRenderingTransform();
    if (m_TransformDirty)
    {
        m_InverseScale = 1.0f;
        m_TransformType = t.ComputeLocalToWorldMatrix(m_WorldMatrix);
    }
    if (!m_BoundsDirty)
        return;
    m_LocalAABB = m_Bounds;
    Vector3f position;
    Quaternionf rotation;
    t.GetPositionAndRotation(position, rotation);
    TransformAABBByPositionRotation(m_Bounds, position, rotation, m_WorldAABB);
}

// Reorders the particles in place by the chosen key. `m` must lead from the particles' space to
// view space. `data` is passed when colours, sizes and frames have already been computed, so that
// they move along with their particles; modes outside the three known ones do nothing.
void ParticleSystemRenderer::SortParticles(const Matrix4x4f& m, ParticleBuffer& ps, int mode, ParticleRenderData* data)
{
    const size_t n = ps.GetCount();
    if (n < 2 || mode < kParticleSortByDistance || mode > kParticleSortOldestFirst)
        return;
    // The part of the matrix that yields view depth. Its translation is left out because it would
    // shift every key by the same amount. Visible points have negative depth, so ascending order
    // draws the farthest first.
    const Vector3f d(m.m_Data[2], m.m_Data[6], m.m_Data[10]);
    std::vector<std::pair<int32_t, uint32_t>, StlAllocatorWithLabel<std::pair<int32_t, uint32_t>, kMemTempAlloc>> keys(n);
    for (size_t i = 0; i < n; ++i)
    {
        const float age = ps.startLifetime[i] - ps.lifetime[i];
        const float value = mode == kParticleSortByDistance ? Dot(d, ps.position[i]) : (mode == kParticleSortYoungestFirst ? age : -age);
        keys[i] = {SortKey(value), uint32_t(i)};
    }
    // The pairs carry the old index as second key, so particles with equal keys keep their
    // relative order and do not flicker between frames.
    std::sort(keys.begin(), keys.end());
    std::vector<uint32_t, StlAllocatorWithLabel<uint32_t, kMemTempAlloc>> dest(n);
    // Inverts the sorted list: dest[old index] is the new index. Keys 30, 10, 20 give dest = {2,
    // 0, 1}.
    for (size_t i = 0; i < n; ++i)
        dest[keys[i].second] = uint32_t(i);
    // Follows the cycles of the permutation, and each swap puts at least one particle in its final
    // place. For {2, 0, 1}, swapping 0 with 2 leaves {1, 0, 2} and swapping 0 with 1 leaves {0, 1,
    // 2}, so the keys end as 10, 20, 30.
    for (size_t i = 0; i < n; ++i)
        while (dest[i] != i)
        {
            const uint32_t j = dest[i];
            ps.SwapParticles(i, j);
            if (data != nullptr)
            {
                std::swap(data->colors[i], data->colors[j]);
                std::swap(data->sizes[i], data->sizes[j]);
                if (data->frames != nullptr)
                    std::swap(data->frames[i], data->frames[j]);
            }
            std::swap(dest[i], dest[j]);
        }
}

void ParticleSystemRenderer::PrepareRotationAxes(ParticleSystem& system, bool root)
{
    if (!root && RendererOf(system) != nullptr)
        return;
    // A renderer-less child never sees a mesh mode in its own update, so its
    // axes are switched on here, where it is drawn as meshes.
    system.EnableRotationAxes();
    ForEachChildSystem(system, [](ParticleSystem& child) { PrepareRotationAxes(child, false); });
}

// The draw code sizes its buffers with this number, so the walk must visit the same systems as
// CollectRenderedParticles.
size_t ParticleSystemRenderer::CountRenderedParticles(const ParticleSystem& system, bool root)
{
    if (!root && RendererOf(system) != nullptr)
        return 0;
    size_t count = system.GetParticles().GetCount();
    ForEachChildSystem(system, [&count](const ParticleSystem& child) { count += CountRenderedParticles(child, false); });
    return count;
}

// Builds the box, in the space of `into`, around the root system and the renderer-less systems
// below it. The root call assigns `box` and the recursive calls grow it, so the caller need not
// initialize it.
void ParticleSystemRenderer::CalculateRenderedBounds(const ParticleSystem& system, MinMaxAABB& box, bool root, const ParticleSystemRenderer& into)
{
    if (!root && RendererOf(system) != nullptr)
        return;
    const ParticleSystemPlaybackState& state = system.GetState();
    AABB own((state.minBounds + state.maxBounds) * 0.5f, (state.maxBounds - state.minBounds) * 0.5f);
    Vector3f position;
    Quaternionf rotation;
    into.GetRenderingTransform().GetPositionAndRotation(position, rotation);
    // Without the flag the system's bounds are in world space, so they are taken into the
    // renderer's space. A root with the flag needs no step at all, since its bounds are already
    // local to that transform.
    if (!system.GetSettings().moveWithTransform)
    {
        AABB local;
        InverseTransformAABB(own, position, rotation, local);
        own = local;
    }
    else if (!root)
    {
        // A child's local box, through the world, into the root's space.
        Vector3f childPosition;
        Quaternionf childRotation;
        system.GetGameObject().QueryTransform()->GetPositionAndRotation(childPosition, childRotation);
        AABB world, local;
        TransformAABBByPositionRotation(own, childPosition, childRotation, world);
        InverseTransformAABB(world, position, rotation, local);
        own = local;
    }
    if (root)
        box = MinMaxAABB(own.GetMin(), own.GetMax());
    else
    {
        box.Encapsulate(own.GetMin());
        box.Encapsulate(own.GetMax());
    }
    ForEachChildSystem(system, [&](const ParticleSystem& child) { CalculateRenderedBounds(child, box, false, into); });
}

// Computes what is the same for all quads of a draw, so that GenerateQuadVertices does no camera
// or trigonometry setup per particle.
void ParticleSystemRenderer::FillRenderParams(ParticleRenderParams& p, const ParticleSystem& system, const Camera* camera,
    const Matrix4x4f& view, const ParticleRenderData& data) const
{
    p.view = view;
    if (camera != nullptr)
    {
        p.cameraVelocity = Rotate(view, camera->GetVelocity());
        const float W = camera->CalculateFarPlaneWorldSpaceLength();
        // The screen size limit is a linear function of view depth. An orthographic camera has a
        // constant limit. In perspective it grows with distance, and the minus sign offsets the
        // negative depth of visible points: W = 100, maximum 0.5 and far 100 give -0.5 per unit,
        // so a particle at depth -10 may be 5 units large.
        if (camera->GetOrthographic())
            p.sizeLimitConstant = W * m_MaxParticleSize, p.sizeLimitPerDepth = 0.0f;
        else
            p.sizeLimitPerDepth = -(W * m_MaxParticleSize) / camera->GetFar(), p.sizeLimitConstant = 0.0f;
    }
    system.GetTextureSheetTiles(p.tilesX, p.tilesY);
    p.tileCount = float(p.tilesX) * float(p.tilesY);
    p.tileWidth = 1.0f / float(p.tilesX);
    p.tileHeight = 1.0f / float(p.tilesY);
    p.usesFrames = data.frames != nullptr;
    // A normal direction of 0..1 becomes an angle of 0..90 degrees. At 1 the cosine is about 0 and
    // the normals follow `normalBase`; at 0 the sine is 0 and they point outwards to the corners.
    const float theta = m_NormalDirection * 90.0f * 0.017453292f;
    // The factor is 1 over the square root of 2. It cancels the length of the billboard corner
    // directions, which are that root long.
    p.normalBend = 0.70710677f * std::cos(theta);
    if (m_RenderMode == kParticleRenderVertical)
    {
        const Vector3f b = Rotate(view, Vector3f(0.0f, 0.0f, 1.0f));
        const Vector3f w = NormalizeOrZero(Cross(Vector3f(0.0f, 1.0f, 0.0f), b));
        p.xSpan = Rotate(view, w);
        p.ySpan = Rotate(view, Vector3f(0.0f, 1.0f, 0.0f));
    }
    else
    {
        p.xSpan = Rotate(view, Vector3f(-1.0f, 0.0f, 0.0f));
        p.ySpan = Rotate(view, Vector3f(0.0f, 0.0f, 1.0f));
    }
    Vector3f n(0.0f, 0.0f, 1.0f);
    if (m_RenderMode == kParticleRenderHorizontal || m_RenderMode == kParticleRenderVertical)
        n = Rotate(view, NormalizeOrZero(Cross(p.xSpan, p.ySpan)));
    Matrix4x4f iv;
    InvertAffineMatrix4x4(view, iv);
    p.normalBase = Rotate(iv, n * std::sin(theta));
}

// Writes four vertices for each of `count` particles from `first` on; `out` is the start of the
// target and not indexed by `first`. Positions come out in view space, so the caller must draw
// them with an identity view matrix, while normals are turned back to world space by `iv`. Returns
// false and writes nothing when the mode is not a quad mode.
bool ParticleSystemRenderer::GenerateQuadVertices(const ParticleRenderParams& p, const Matrix4x4f& mv, const Matrix4x4f& iv,
    const ParticleBuffer& ps, const ParticleRenderData& data, ParticleQuadVertex* out, size_t first, size_t count) const
{
    const int mode = m_RenderMode;
    if (mode < kParticleRenderBillboard || mode > kParticleRenderVertical)
        return false;
    const float sheetMax = std::max(0.0f, p.tileCount - 1.0f);
    for (size_t i = first; i < first + count; ++i, out += 4)
    {
        const Vector3f c = mv.MultiplyPoint3(ps.position[i]);
        const float unlimited = data.sizes[i];
        const float limit = p.sizeLimitConstant + p.sizeLimitPerDepth * c.z;
        const float size = std::min(unlimited, limit);
        const float h = size * 0.5f;
        Vector3f corner[4], dir[4];
        if (mode == kParticleRenderBillboard)
        {
            // The directions are the corners of a square of side 2, turned by the rotation. At
            // rotation 0 they are (-1, 1), (1, 1), (1, -1) and (-1, -1), in the same order as the
            // texture corners below; times half the size they give a quad of side `size`.
            const float s = std::sin(ps.rotation[i]), k = std::cos(ps.rotation[i]);
            dir[0] = Vector3f(s - k, s + k, 0.0f);
            dir[1] = Vector3f(s + k, k - s, 0.0f);
            dir[2] = dir[0] * -1.0f;
            dir[3] = dir[1] * -1.0f;
            for (int j = 0; j < 4; ++j)
                corner[j] = c + dir[j] * h;
        }
        else if (mode == kParticleRenderStretch)
        {
            // Velocity relative to the camera, in view space; the scale sets how much the camera's
            // own motion adds to the stretch.
            const Vector3f v = Rotate(mv, ps.velocity[i] + ps.animatedVelocity[i]) - p.cameraVelocity * m_CameraVelocityScale;
            Vector3f tail = c;
            Vector3f side(1.0f, 0.0f, 0.0f);
            const float sq = SqrMagnitude(v);
            // A particle almost at rest has no direction to stretch along. Its tail stays at the
            // centre, so the quad has no area, and the division below is avoided.
            if (sq > 1e-5f)
            {
                // The tail is as long as speed times the velocity scale plus size times the length
                // scale. Speed 4, scales 0.1 and 2 and size 1 give a factor of 0.1 + 2 / 4 = 0.6
                // and a tail of 2.4. The length uses the unlimited size; the screen limit acts on
                // the width alone.
                const float factor = m_VelocityScale + m_LengthScale * unlimited / std::sqrt(sq);
                tail = c - v * factor;
                // The eye is the origin of view space, so this product is perpendicular to the
                // plane through the eye and the streak. Its x and y parts give the width direction
                // across the streak as seen on screen.
                const Vector3f cross = Cross(tail, c);
                const float len = std::sqrt(cross.x * cross.x + cross.y * cross.y);
                side = len > 0.0f ? Vector3f(cross.x / len, cross.y / len, 0.0f) : Vector3f(0.0f, 0.0f, 0.0f);
            }
            corner[0] = c + side * h;
            corner[1] = tail + side * h;
            corner[2] = tail - side * h;
            corner[3] = c - side * h;
            dir[0] = dir[1] = side;
            dir[2] = dir[3] = side * -1.0f;
        }
        else
        {
            // An eighth of a turn is added so that an unrotated quad has its corners on the
            // diagonals of the two spans. The second direction is the first one turned by a
            // quarter.
            const float a = ps.rotation[i] + 0.78539819f;
            const Vector3f d1 = p.xSpan * std::cos(a) + p.ySpan * std::sin(a);
            const Vector3f d2 = p.ySpan * std::cos(a) - p.xSpan * std::sin(a);
            corner[0] = c + d1 * h;
            corner[1] = c + d2 * h;
            corner[2] = c - d1 * h;
            corner[3] = c - d2 * h;
            dir[0] = d1, dir[1] = d2, dir[2] = d1 * -1.0f, dir[3] = d2 * -1.0f;
        }
        float uv[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
        float next[4][2];
        float blend = 0.0f;
        std::copy(&uv[0][0], &uv[0][0] + 8, &next[0][0]);
        if (p.usesFrames)
        {
            // Sheet positions outside 0..1 or NaN stay on the sheet.
            float f = p.tileCount * data.frames[i];
            f = f >= 0.0f ? std::min(f, p.tileCount) : 0.0f;
            // Tile and blend weight come from the whole and fractional parts: on a 4 by 4 sheet
            // the position 0.35 gives 5.6, so tile 5 with weight 0.6 towards tile 6. The minimum
            // keeps position 1 on the last tile, where the weight is then 1.
            const uint32_t tile = std::min(uint32_t(f), uint32_t(sheetMax));
            blend = std::min(1.0f, f - float(tile));
            const auto place = [&p](uint32_t t, float (*q)[2]) {
                const uint32_t row = t / uint32_t(p.tilesX);
                const uint32_t column = t - row * uint32_t(p.tilesX);
                const float u = p.tileWidth * float(column);
                // Rows count from the top while v grows upwards. On a 4 by 4 sheet tile 5 is row
                // 1, column 1, and covers u 0.25..0.5 and v 0.5..0.75.
                const float bottom = (1.0f - p.tileHeight) - p.tileHeight * float(row);
                const float top = p.tileHeight + bottom;
                q[0][0] = u, q[0][1] = top;
                q[1][0] = u + p.tileWidth, q[1][1] = top;
                q[2][0] = u + p.tileWidth, q[2][1] = bottom;
                q[3][0] = u, q[3][1] = bottom;
            };
            place(tile, uv);
            place(tile + 1, next);
        }
        const ColorRGBA32 color = data.colors[i];
        for (int j = 0; j < 4; ++j)
        {
            ParticleQuadVertex& v = out[j];
            v.position = corner[j];
            v.normal = p.normalBase + Rotate(iv, dir[j]) * p.normalBend;
            v.color = color;
            v.uv[0] = uv[j][0];
            v.uv[1] = uv[j][1];
            // The tangent slot carries no tangent here: it holds the texture coordinates of the
            // next tile and the blend weight, for shaders that fade between frames. Without a
            // frame array it repeats the same coordinates with weight 0.
            v.tangent[0] = next[j][0];
            v.tangent[1] = next[j][1];
            v.tangent[2] = blend;
            v.tangent[3] = 0.0f;
        }
    }
    return true;
}

// Draws this renderer by itself. The jobs must be finished before the first count, because they
// may still change the particle buffers.
void ParticleSystemRenderer::Render(int, const ChannelBindings& channels)
{
    m_LastChunks = 0;
    ParticleSystem::SyncJobs();
    ParticleSystem* system = GetSystem();
    if (system == nullptr || CountRenderedParticles(*system, true) == 0)
        return;
    DrawParticles(*system, channels, nullptr);
}

ParticleSystem* ParticleSystemRenderer::GetSystem() const
{
    GameObject* go = GetGameObjectPtr();
    return go != nullptr ? go->QueryComponentOfType<ParticleSystem>() : nullptr;
}

// Relies on the four quad modes being numbered without a gap, with the mesh mode after them.
bool ParticleSystemRenderer::DrawsQuads() const { return m_RenderMode >= kParticleRenderBillboard && m_RenderMode <= kParticleRenderVertical; }

// Does the work behind both single and batched draws. With a null `target` it fetches and draws
// its own chunks; otherwise it just writes the quads there, and the caller must provide room for
// four vertices for each particle that CountRenderedParticles reports.
void ParticleSystemRenderer::DrawParticles(ParticleSystem& system, const ChannelBindings& channels, ParticleQuadVertex* target)
{
    // An unknown mode has no vertex writer: it takes no chunk.
    const bool meshes = m_RenderMode == kParticleRenderMesh;
    if (!DrawsQuads() && !meshes)
        return;
    // Mesh particles are drawn by their own chunks, never into a shared one.
    if (meshes && target != nullptr)
        return;
    RenderManager* manager = GetRenderManagerPtr();
    const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // A copy and not a reference, because the loops below change the device's view matrix and
    // restore it from here.
    const Matrix4x4f view(device.GetViewMatrix());
    const size_t total = CountRenderedParticles(system, true);
    if (total == 0)
        return;
    // Renderer-less systems below this one are drawn with it, gathered in
    // world space into one buffer.
    if (meshes)
        PrepareRotationAxes(system, true);
    // A larger total means that some descendant contributes particles. If they contribute none,
    // the system's own buffer is used directly and nothing is copied.
    const bool combined = total > system.GetParticles().GetCount();
    ParticleBuffer gathered;
    TempArray gatheredBlock(combined ? total * ParticleBuffer::GetMaxBytesPerParticle() : 0);
    if (combined)
    {
        if (meshes)
            gathered.EnableRotationAxes();
        gathered.SetupView(gatheredBlock.data, total);
    }
    ParticleBuffer& ps = combined ? gathered : system.GetParticles();
    Matrix4x4f local = ParticleIdentityMatrix();
    // Gathered particles are already in world space, so `local` stays the identity for them; just
    // a single system with local particles needs its transform.
    if (!combined && system.GetSettings().moveWithTransform)
        local = system.GetGameObject().QueryTransform()->GetLocalToWorldMatrixNoScale();
    const Matrix4x4f mv = view * local;
    Matrix4x4f iv;
    InvertAffineMatrix4x4(view, iv);

    TempArray colors(total * sizeof(ColorRGBA32)), sizes(total * sizeof(float));
    // The array exists only if some drawn system has the module enabled. Its null pointer later
    // tells the vertex writer to use the whole texture.
    TempArray frames(AnyUVModule(system, true) ? total * sizeof(float) : 0);
    ParticleRenderData data;
    data.colors = static_cast<ColorRGBA32*>(colors.data);
    data.sizes = static_cast<float*>(sizes.data);
    data.frames = static_cast<float*>(frames.data);
    data.capacity = total;
    if (combined)
    {
        size_t offset = 0;
        CollectRenderedParticles(offset, gathered, data, system, true, meshes);
        // Here the modules ran while collecting, each on its own range, so the sort must carry
        // their results along.
        if (m_SortMode != kParticleSortNone)
            SortParticles(view, gathered, m_SortMode, &data);
    }
    else
    {
        // The other way round: the system's own buffer is sorted first and the modules then fill
        // the arrays in the new order, so no arrays are passed to the sort.
        if (m_SortMode != kParticleSortNone)
            SortParticles(mv, ps, m_SortMode);
        system.ApplyRenderModules(ps, data, 0, total);
    }
    if (meshes)
    {
        DrawMeshParticles(system, ps, data, view, local, channels);
        return;
    }
    ParticleRenderParams params;
    FillRenderParams(params, system, camera, view, data);
    if (target != nullptr)
    {
        GenerateQuadVertices(params, mv, iv, ps, data, target, 0, total);
        return;
    }

    Matrix4x4f identity = ParticleIdentityMatrix();
    DynamicVBO& vbo = device.GetDynamicVBO();
    for (size_t first = 0; first < total;)
    {
        const size_t k = std::min(total - first, size_t(kMaxParticlesPerChunk));
        void* vertices = nullptr;
        if (!vbo.GetChunk(kParticleQuadChannels, uint32_t(4 * k), 0, kDrawQuads, &vertices, nullptr))
            return;
        GenerateQuadVertices(params, mv, iv, ps, data, static_cast<ParticleQuadVertex*>(vertices), first, k);
        vbo.ReleaseChunk(uint32_t(4 * k), 0);
        // The vertices are already in view space, so the view matrix is the identity for this draw
        // and is put back right after it.
        device.SetViewMatrix(identity.GetPtr());
        if (const ShaderPropertyBlock* block = GetCustomProperties())
            device.SetMaterialProperties(*block);
        vbo.DrawChunk(channels);
        device.SetViewMatrix(view.GetPtr());
        ++m_LastChunks;
        first += k;
    }
}

namespace
{
// Counts the shared draws of the latest RenderBatch call, which resets it; renderers drawn on
// their own are not included.
int g_LastBatchRuns = 0;

size_t CountFor(const BatchInstanceData& record)
{
    auto* r = static_cast<ParticleSystemRenderer*>(record.renderer);
    ParticleSystem* system = r->GetSystem();
    return system != nullptr ? ParticleSystemRenderer::CountRenderedParticles(*system, true) : 0;
}

// One chunk, one draw for the records' quads together.
void DrawBatchRun(const BatchInstanceData* records, size_t n, size_t total, const ChannelBindings& channels)
{
    if (n == 0 || total == 0)
        return;
    auto* first = static_cast<ParticleSystemRenderer*>(records[0].renderer);
    GfxDevice& device = GetGfxDevice();
    if (const ShaderPropertyBlock* block = first->GetCustomProperties())
        device.SetMaterialProperties(*block);
    const Matrix4x4f view(device.GetViewMatrix());
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    if (!vbo.GetChunk(kParticleQuadChannels, uint32_t(4 * total), 0, kDrawQuads, &vertices, nullptr))
        return;
    auto* out = static_cast<ParticleQuadVertex*>(vertices);
    size_t written = 0;
    for (size_t i = 0; i < n; ++i)
    {
        auto* r = static_cast<ParticleSystemRenderer*>(records[i].renderer);
        ParticleSystem* system = r->GetSystem();
        const size_t c = system != nullptr ? ParticleSystemRenderer::CountRenderedParticles(*system, true) : 0;
        // Empty records are passed over, and a record that would go beyond the chunk is left out.
        if (c == 0 || written + c > total)
            continue;
        r->DrawParticles(*system, channels, out + 4 * written);
        written += c;
    }
    vbo.ReleaseChunk(uint32_t(4 * written), 0);
    const Matrix4x4f identity = ParticleIdentityMatrix();
    // The identity may be set only now: DrawParticles reads the device's view matrix for each
    // record, and an earlier change would put the particles in the wrong place.
    device.SetViewMatrix(identity.GetPtr());
    vbo.DrawChunk(channels);
    // A quad counts as two triangles and four vertices. A run of one record saves no draw, so it
    // is not reported.
    if (n >= 2)
        device.AddBatchingStats(int32_t(2 * written), int32_t(4 * written), int32_t(n));
    device.SetViewMatrix(view.GetPtr());
    ++g_LastBatchRuns;
}
} // namespace

int ParticleSystemRenderer::GetLastBatchRunCount() { return g_LastBatchRuns; }

// Joins neighbouring records into runs that fit one chunk. `start` is the first record of the open
// run and `sum` its particle count. Records are drawn in the order given, so a run is closed
// before anything is drawn on its own.
void ParticleSystemRenderer::RenderBatch(const BatchInstanceData* records, size_t count, const ChannelBindings& channels)
{
    ParticleSystem::SyncJobs();
    g_LastBatchRuns = 0;
    size_t start = 0, sum = 0;
    for (size_t i = 0; i < count;)
    {
        auto* r = static_cast<ParticleSystemRenderer*>(records[i].renderer);
        // Only quads share a chunk: any other mode is drawn on its own.
        if (!r->DrawsQuads())
        {
            DrawBatchRun(records + start, i - start, sum, channels);
            r->Render(records[i].subsetIndex, channels);
            start = ++i;
            sum = 0;
            continue;
        }
        const size_t c = CountFor(records[i]);
        if (sum + c <= size_t(kMaxParticlesPerChunk))
        {
            sum += c;
            ++i;
            continue;
        }
        // The record does not fit the open run, so that run is drawn and a new one starts at this
        // record. `i` stays, and the record is looked at again with an empty sum. If the limit
        // were 100, counts of 60, 30 and 50 would make a run of 90 and then one of 50.
        if (sum > 0)
        {
            DrawBatchRun(records + start, i - start, sum, channels);
            start = i;
            sum = 0;
            continue;
        }
        // Alone above a chunk: through its own chunks.
        r->Render(records[i].subsetIndex, channels);
        start = ++i;
    }
    // Draws the run still open at the end; with no records or no particles left this does nothing.
    DrawBatchRun(records + start, count - start, sum, channels);
}

// Connects the renderer to the particle system and to the batcher. Until it is called, neither of
// them has been given these functions.
void InstallParticleSystemRenderer()
{
    ParticleSystemRendererHooks hooks;
    hooks.snapshot = &SnapshotRenderer;
    hooks.setBounds = &SetRendererBounds;
    SetParticleSystemRendererHooks(hooks);
    SetRendererBatchDrawer(kRendererParticleSystem, &ParticleSystemRenderer::RenderBatch);
}
