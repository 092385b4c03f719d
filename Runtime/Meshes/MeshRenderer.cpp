/*
 * Draws meshes for game objects, one sub-mesh at a time or in runs of compatible neighbours.
 * SetSharedMesh and loading lead to UpdateCachedMesh, which keeps a raw pointer to the current
 * mesh and enters the renderer in that mesh's user list; message handlers then mark the bounds or
 * the scaled copy stale. Drawing code gets its mesh through GetMeshForRendering, which rebuilds
 * the scaled copy when the dirty flag asks for it. DrawBatch walks the queue once and sends each
 * run down the static, dynamic or one-by-one path.
 */
#include "Runtime/Meshes/MeshRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Objects/GarbageCollectSharedAssets.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/BuildSettings.h"

namespace
{
void HandleTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<MeshRenderer*>(receiver)->OnTransformChangedMesh(int(data.data));
}
void HandleMeshBounds(Object* receiver, int, MessageData&) { static_cast<MeshRenderer*>(receiver)->OnMeshBoundsModified(); }
void HandleMeshDelete(Object* receiver, int, MessageData&) { static_cast<MeshRenderer*>(receiver)->OnMeshDeleted(); }
void HandleMeshModified(Object* receiver, int, MessageData&) { static_cast<MeshRenderer*>(receiver)->OnMeshModified(); }
} // namespace

MeshRenderer::MeshRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(kRendererMesh, label, mode), m_MeshNode(this) {}

MeshRenderer::~MeshRenderer()
{
    // The node is a member of this object, so it has to leave the mesh's list before its memory
    // goes away.
    m_MeshNode.RemoveFromList();
    FreeScaledMesh();
}

namespace
{
// What an unused-asset collection keeps alive for a mesh renderer: its game
// object, its materials and its light-probe anchor.
void MarkMeshRendererReferences(Object& object, UnloadMarkFunction mark, void* collector)
{
    // The mesh itself is not reported here; MeshFilter reports the one it names.
    MeshRenderer& renderer = static_cast<MeshRenderer&>(object);
    mark(collector, renderer.GetGameObjectInstanceID());
    for (const PPtr<Material>& material : renderer.GetMaterials())
        mark(collector, material.GetInstanceID());
    mark(collector, renderer.m_LightProbeAnchor.GetInstanceID());
}
}

void MeshRenderer::InitializeClass()
{
    RegisterUnloadReferences(kClassID, &MarkMeshRendererReferences);
    if (MessageDispatcher* dispatcher = GetMessageDispatcherPtr())
        if (!dispatcher->IsInitialized())
        {
            // Registered with an int parameter because its handler reads the change mask from the
            // message data; the other three ignore theirs.
            dispatcher->RegisterMessageCallback(kClassID, kOnTransformChanged, &HandleTransformChanged, kMessageParameterInt);
            dispatcher->RegisterMessageCallback(kClassID, kOnDidModifyMeshBounds, &HandleMeshBounds, 0);
            dispatcher->RegisterMessageCallback(kClassID, kOnDidModifyMeshDelete, &HandleMeshDelete, 0);
            dispatcher->RegisterMessageCallback(kClassID, kOnDidModifyMesh, &HandleMeshModified, 0);
        }
    SetRendererBatchDrawer(kRendererMesh, &MeshRenderer::DrawBatch);
}

void MeshRenderer::CleanupClass()
{
    SetRendererBatchDrawer(kRendererMesh, nullptr);
}

void MeshRenderer::AwakeFromLoad(int awakeMode)
{
    Renderer::AwakeFromLoad(awakeMode);
    UpdateCachedMesh();
}

void MeshRenderer::Deactivate(int deactivateMode)
{
    Renderer::Deactivate(deactivateMode);
    FreeScaledMesh();
}

void MeshRenderer::SetSubsetIndex(int materialIndex, int subset)
{
    Renderer::SetSubsetIndex(materialIndex, subset);
    // A renderer with subset indices draws the shared mesh unscaled by baking, so a copy made
    // earlier must go: GetMeshForRendering would otherwise keep returning it.
    FreeScaledMesh();
}

int MeshRenderer::GetStaticBatchMeshID() const
{
    // Non-zero only for a renderer with subset indices. DrawBatch takes zero to mean "not
    // statically batched" and tries the dynamic path instead.
    return m_CachedMesh != nullptr && !GetSubsetIndices().empty() ? m_CachedMesh->GetInstanceID() : 0;
}

int MeshRenderer::GetMeshID() const { return m_CachedMesh != nullptr ? m_CachedMesh->GetInternalMeshID() : 0; }

void MeshRenderer::OnTransformChangedMesh(int mask)
{
    // Only a change carrying this bit makes the next draw check the baked scale again; other moves
    // keep the copy as it is.
    if ((mask & 8) != 0)
        m_ScaledMeshDirty = true;
    OnTransformChanged();
}

void MeshRenderer::OnMeshModified()
{
    // Set beside the dirty flag because the scale may not have changed: without it
    // GetMeshForRendering would find equal matrices and keep a copy of the old vertices.
    m_MeshModified = true;
    m_ScaledMeshDirty = true;
    m_TransformDirty = true;
    BoundsChanged();
}

void MeshRenderer::OnMeshBoundsModified()
{
    // Vertices are unchanged here, so the scaled copy stays valid and only the bounds are
    // refreshed.
    m_TransformDirty = true;
    BoundsChanged();
}

void MeshRenderer::OnMeshDeleted()
{
    // The raw pointer would dangle after the mesh is gone. With it null, GetMeshForRendering
    // returns null at once, even if a scaled copy still exists.
    m_CachedMesh = nullptr;
    m_MeshNode.RemoveFromList();
}

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_SharedMesh = mesh;
    UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh()
{
    Mesh* m = m_SharedMesh;
    if (m == m_CachedMesh)
        return;
    // Subset indices address sub-meshes of the mesh being replaced, so they are dropped with it.
    // When no mesh was cached, as on a first load, they are kept, since they may have come from
    // the file.
    if (m_CachedMesh != nullptr)
        ClearSubsetIndices();
    m_ScaledMeshDirty = true;
    m_MeshModified = true;
    m_CachedMesh = m;
    m_TransformDirty = true;
    BoundsChanged();
    // The node sits in one user list at a time: it leaves the old mesh's list before joining the
    // new one. A null mesh leaves it in none.
    m_MeshNode.RemoveFromList();
    if (m != nullptr)
        m->AddObjectUser(m_MeshNode);
}

void MeshRenderer::FreeScaledMesh()
{
    if (m_ScaledMesh != nullptr)
    {
        // The renderer owns the copy, so the mesh object is destroyed before the record that
        // points to it.
        if (m_ScaledMesh->mesh != nullptr)
            Object::DestroyImmediate(m_ScaledMesh->mesh);
        TEVLO_DELETE(m_ScaledMesh, kMemRenderer);
        m_ScaledMesh = nullptr;
    }
    m_ScaledMeshDirty = false;
}

Mesh* MeshRenderer::GetMeshForRendering()
{
    if (m_CachedMesh == nullptr)
        return nullptr;
    // With subset indices the scale is never looked at. Otherwise a clear dirty flag means the
    // last answer still holds: the scaled copy if there is one, else the shared mesh.
    if (!m_ScaledMeshDirty || !GetSubsetIndices().empty())
        return m_ScaledMesh != nullptr ? m_ScaledMesh->mesh : m_CachedMesh;
    m_ScaledMeshDirty = false;
    Matrix4x4f unscaled, scale;
    float uniform = 1.0f;
    const int type = GetRenderingTransform().GetWorldMatrixSplitScale(unscaled, scale, uniform);
    // A uniform scale can stay in the matrix, and a mesh without a vertex block has nothing to
    // bake from. Either way the shared mesh is drawn and an earlier copy is freed.
    if ((type & kNonUniformScaleTransform) == 0 || !m_CachedMesh->HasVertexBlock())
    {
        FreeScaledMesh();
        m_MeshModified = false;
        return m_CachedMesh;
    }
    if (m_ScaledMesh != nullptr)
    {
        // An existing copy is reused if the mesh was not modified and each matrix element is
        // within 1e-5 of the baked one. A scale going from 2.0 to 2.000005 keeps the copy; 2.001
        // bakes it again.
        bool same = !m_MeshModified;
        for (int i = 0; same && i < 16; ++i)
            same = std::fabs(scale.GetPtr()[i] - m_ScaledMesh->scale.GetPtr()[i]) < 1e-5f;
        if (same)
            return m_ScaledMesh->mesh;
    }
    else
    {
        m_ScaledMesh = TEVLO_NEW(ScaledMesh, kMemRenderer)();
        Mesh* copy = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        copy->Reset();
        copy->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        copy->SetHideFlags(13);
        m_ScaledMesh->mesh = copy;
    }
    m_MeshModified = false;
    // The scale is recorded with the vertices it was baked into, as the next dirty check compares
    // against it.
    m_ScaledMesh->scale = scale;
    m_ScaledMesh->mesh->CopyTransformed(*m_CachedMesh, scale);
    return m_ScaledMesh->mesh;
}

void MeshRenderer::UpdateLocalAABB()
{
    if (m_CachedMesh == nullptr)
    {
        m_LocalAABB = AABB::zero;
        return;
    }
    const int subMeshes = m_CachedMesh->GetSubMeshCount();
    // Without subset indices the mesh's own bounds are used. Past this point there is at least one
    // sub-mesh, so subMeshes - 1 in boxOf cannot wrap around.
    if (GetSubsetIndices().empty() || subMeshes == 0)
    {
        m_LocalAABB = m_CachedMesh->GetBounds();
        return;
    }
    // Subset indices come from files too: clamped to the sub-meshes there are.
    auto boxOf = [&](int material) {
        const uint32_t i = std::min<uint32_t>(uint32_t(GetSubsetIndex(material)), uint32_t(subMeshes - 1));
        return m_CachedMesh->GetSubMesh(int(i)).localAABB;
    };
    const int materials = GetMaterialCount();
    if (materials <= 1)
    {
        m_LocalAABB = boxOf(0);
        return;
    }
    // The union of the boxes of the sub-meshes that the materials select, which can be much
    // smaller than the bounds of a large combined mesh.
    MinMaxAABB box;
    for (int i = 0; i < materials; ++i)
    {
        const AABB b = boxOf(i);
        box.Encapsulate(b.GetMin());
        box.Encapsulate(b.GetMax());
    }
    m_LocalAABB = box.ToAABB();
}

void MeshRenderer::Render(int subsetIndex, const ChannelBindings& channels)
{
    Mesh* m = GetMeshForRendering();
    if (m == nullptr)
        return;
    if (const ShaderPropertyBlock* block = GetCustomProperties())
        GetGfxDevice().SetMaterialProperties(*block);
    DrawMeshSubset(channels, *m, subsetIndex);
}

// ---- batching

const SubMesh* GetBatchSubMesh(const Mesh& mesh, int subsetIndex)
{
    const uint32_t n = uint32_t(mesh.GetSubMeshCount());
    if (n == 0)
        return nullptr;
    // The unsigned cast sends negative indices to the end as well: with 3 sub-meshes, index 5
    // gives sub-mesh 2, and -1 becomes 4294967295 and gives 2 too.
    return &mesh.GetSubMesh(int(std::min(uint32_t(subsetIndex), n - 1)));
}

// Copying vertices per draw pays off only for small meshes, so both the vertex count and vertices
// times channels are capped. With 3 channels 300 vertices pass (900), with 4 channels the limit is
// 225, with 5 it is 180.
bool MeshRenderer::CanDynamicBatch(const Mesh& mesh, uint32_t channelMask, uint32_t vertexCount)
{
    return mesh.GetStreamCompression() == 0 && !mesh.GetIndexBuffer().empty() && vertexCount <= 300 &&
           vertexCount * uint32_t(std::popcount(channelMask)) <= 900;
}

namespace
{
constexpr uint32_t kDynamicBatchMaxIndices = 32000;
constexpr uint32_t kDynamicBatchMaxVertices = 65536;

struct Resolved
{
    Mesh* mesh = nullptr;
    VBO* vbo = nullptr;
    const SubMesh* sub = nullptr;
    uint32_t available = 0;
};

MeshRenderer* AsMesh(const MeshBatchInstance& instance) { return static_cast<MeshRenderer*>(instance.renderer); }

// Gathers what the batching tests compare. For a null mesh the other members stay null; sub is
// also null for a mesh without sub-meshes. The available channels are those that the mesh has and
// the shader asks for.
Resolved Resolve(const MeshBatchInstance& instance, uint32_t mask)
{
    Resolved r;
    r.mesh = AsMesh(instance)->GetMeshForRendering();
    if (r.mesh == nullptr)
        return r;
    r.sub = GetBatchSubMesh(*r.mesh, instance.subsetIndex);
    r.vbo = r.mesh->GetSharedVBO(mask);
    r.available = r.mesh->GetAvailableChannels() & mask;
    return r;
}

void DrawOneByOne(const MeshBatchInstance* instances, size_t count, const ChannelBindings& channels, float inverseScale)
{
    GfxDevice& device = GetGfxDevice();
    // The first instance's property block is applied to every draw, so instances passed together
    // have to share their custom properties.
    const ShaderPropertyBlock* block = count > 0 ? instances[0].renderer->GetCustomProperties() : nullptr;
    for (size_t i = 0; i < count; ++i)
    {
        Resolved r = Resolve(instances[i], channels.GetSourceMask());
        if (r.mesh == nullptr || r.vbo == nullptr)
            continue;
        if (block != nullptr)
            device.SetMaterialProperties(*block);
        device.SetObjectInverseScale(inverseScale);
        SetupObjectMatrix(instances[i].xform, instances[i].transformType);
        DrawVBOSubset(*r.vbo, *r.mesh, channels, instances[i].subsetIndex);
    }
}

// Index allowance for joining triangle strips: 1 for the first strip, 3 for each later one. Two
// strips of 10 indices count as 11 + 13 = 24; other topologies add nothing.
uint32_t StripExtra(int topology, bool first) { return topology == kTopologyTriangleStrip ? (first ? 1u : 3u) : 0u; }
} // namespace

// Grows a run from the current instance until a neighbour does not fit, draws it, and starts again
// at that neighbour. Instances are never reordered, so compatible ones with another between them
// land in separate runs. Each pass moves start forward by at least one, which ends the loop.
void MeshRenderer::DrawBatch(const MeshBatchInstance* instances, size_t count, const ChannelBindings& channels)
{
    GfxDevice& device = GetGfxDevice();
    // Read before any drawing, because a dynamic batch sets the device's value to 1 and later
    // single draws need the original back.
    const float inverseScale = device.GetObjectInverseScale();
    if (count > 0)
        if (const ShaderPropertyBlock* block = instances[0].renderer->GetCustomProperties())
            device.SetMaterialProperties(*block);
    const uint32_t mask = channels.GetSourceMask();
    const BuildSettings* settings = GetBuildSettingsPtr();
    const bool dynamicAllowed = settings == nullptr || settings->enableDynamicBatching;

    size_t start = 0;
    while (start < count)
    {
        const MeshBatchInstance& first = instances[start];
        Resolved r0 = Resolve(first, mask);
        if (r0.mesh == nullptr || r0.vbo == nullptr || r0.sub == nullptr)
        {
            ++start;
            continue;
        }
        const int sid = first.renderer->GetStaticBatchMeshID();
        const int topology = r0.sub->topology;
        const int transformType = first.transformType;
        size_t end = start + 1;
        if (sid != 0)
        {
            const uint32_t limit = GfxDevice::GetStaticBatchMaxIndices();
            uint32_t indices = r0.sub->indexCount + StripExtra(topology, true);
            for (; end < count; ++end)
            {
                const MeshBatchInstance& next = instances[end];
                if (next.transformType != transformType || next.renderer->GetStaticBatchMeshID() != sid)
                    break;
                Resolved r = Resolve(next, mask);
                // One static batch draws from one vertex buffer with one topology, so a different
                // buffer, topology or channel set ends the run.
                if (r.mesh == nullptr || r.sub == nullptr || r.sub->topology != topology || r.vbo != r0.vbo || r.available != r0.available)
                    break;
                const uint32_t add = r.sub->indexCount + StripExtra(topology, false);
                if (indices + add > limit)
                    break;
                indices += add;
            }
            IndexBufferData ib;
            r0.mesh->FillIndexDataView(ib);
            // A run of one gains nothing from batching, and without index data in memory there is
            // nothing to merge; both are drawn singly.
            if (end - start >= 2 && ib.indices != nullptr)
            {
                device.BeginStaticBatching(channels, GfxPrimitiveType(topology));
                for (size_t i = start; i < end; ++i)
                {
                    const SubMesh* s = GetBatchSubMesh(*r0.mesh, instances[i].subsetIndex);
                    device.StaticBatchMesh(s->firstVertex, s->vertexCount, ib, int32_t(s->firstByte), int32_t(s->indexCount));
                }
                // The whole run is drawn with the first instance's matrix. The loop above does not
                // compare matrices, so members of a static batch must share one.
                device.EndStaticBatching(*r0.vbo, first.xform.GetPtr(), transformType, int32_t(r0.mesh->GetAvailableChannels()));
                r0.mesh->SetPendingFence(device.InsertCPUFence());
            }
            else
                DrawOneByOne(instances + start, end - start, channels, inverseScale);
            start = end;
            continue;
        }

        uint32_t indices = r0.sub->indexCount + StripExtra(topology, true);
        // Instances that cannot start a dynamic batch are drawn alone. Line strips are among them,
        // since joining two would draw a segment between them.
        if (!dynamicAllowed || !CanDynamicBatch(*r0.mesh, mask, r0.sub->vertexCount) || indices >= kDynamicBatchMaxIndices ||
            topology == kTopologyLineStrip)
        {
            DrawOneByOne(instances + start, 1, channels, inverseScale);
            ++start;
            continue;
        }
        uint32_t vertices = r0.sub->vertexCount;
        for (; end < count; ++end)
        {
            const MeshBatchInstance& next = instances[end];
            if (next.transformType != transformType || next.renderer->GetStaticBatchMeshID() != 0)
                break;
            Resolved r = Resolve(next, mask);
            if (r.mesh == nullptr || r.sub == nullptr || r.sub->topology != topology || !CanDynamicBatch(*r.mesh, mask, r.sub->vertexCount))
                break;
            const uint32_t addIndices = r.sub->indexCount + StripExtra(topology, false);
            // The vertex total stays below 65536, while the index total may reach exactly 32000:
            // 31900 plus 100 still fits, one more index ends the run.
            if (vertices + r.sub->vertexCount >= kDynamicBatchMaxVertices || indices + addIndices > kDynamicBatchMaxIndices)
                break;
            if (r.vbo == nullptr || r.available != r0.available)
                break;
            vertices += r.sub->vertexCount;
            indices += addIndices;
        }
        if (vertices == 0 || indices == 0)
        {
            start = end;
            continue;
        }
        if (end - start < 2)
        {
            DrawOneByOne(instances + start, end - start, channels, inverseScale);
            start = end;
            continue;
        }
        // The fence number is fetched ahead so each source mesh can be marked with it inside the
        // loop; the matching fence is inserted after the batch ends.
        const uint32_t fence = device.GetNextCPUFence();
        device.BeginDynamicBatching(channels, r0.available, vertices, indices, GfxPrimitiveType(topology));
        int lastType = -1;
        for (size_t i = start; i < end; ++i)
        {
            // Resolve has already brought the scaled copy up to date, so this returns the mesh
            // that was counted into the totals given to BeginDynamicBatching.
            Mesh* m = AsMesh(instances[i])->GetMeshForRendering();
            if (m == nullptr)
                continue;
            const SubMesh* s = GetBatchSubMesh(*m, instances[i].subsetIndex);
            VertexBufferData vb;
            m->FillVertexDataView(r0.available, vb);
            IndexBufferData ib;
            m->FillIndexDataView(ib);
            m->SetPendingFence(fence);
            device.DynamicBatchMesh(instances[i].xform.GetPtr(), vb, s->firstVertex, s->vertexCount, ib, s->firstByte, s->indexCount);
            lastType = instances[i].transformType;
        }
        // The vertices are scaled already: a uniform scale becomes a
        // non-uniform one so the device renormalises the normals.
        if (lastType != -1 && (lastType & kUniformScaleTransform) != 0)
            lastType = (lastType & ~int(kNormalizationModeMask)) | kNonUniformScaleTransform;
        device.SetObjectInverseScale(1.0f);
        device.EndDynamicBatching(lastType);
        device.InsertCPUFence();
        start = end;
    }
}
