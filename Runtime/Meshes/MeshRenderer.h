#pragma once
#include "Runtime/Core/LinkedList.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Meshes/RendererBatcher.h"

struct ChannelBindings;
class Mesh;
class MeshRenderer;

// One queued draw as the renderer batcher hands it over (the renderer is a
// mesh renderer for every record given to MeshRenderer::DrawBatch).
using MeshBatchInstance = BatchInstanceData;

// Draws the mesh its filter names with the renderer's materials, one
// sub-mesh per material. A non-uniformly scaled renderer draws a private
// copy with the scale baked into the vertices.
class MeshRenderer : public Renderer
{
public:
    TEVLO_CLASS(MeshRenderer, Renderer)
    MeshRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~MeshRenderer() override;
    void AwakeFromLoad(int awakeMode) override;
    void Deactivate(int deactivateMode) override;
    void UpdateLocalAABB() override;
    void SetSubsetIndex(int materialIndex, int subset) override;
    int GetStaticBatchMeshID() const override;
    int GetMeshID() const override;

    void Render(int subsetIndex, const ChannelBindings& channels) override;
    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_SharedMesh; }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    void UpdateCachedMesh();
    Mesh* GetMeshForRendering();
    void FreeScaledMesh();
    bool HasScaledMesh() const { return m_ScaledMesh != nullptr; }

    // Draws two or more queued instances of the same channels, batching what
    // can be batched.
    static void DrawBatch(const MeshBatchInstance* instances, size_t count, const ChannelBindings& channels);
    static bool CanDynamicBatch(const Mesh& mesh, uint32_t channelMask, uint32_t vertexCount);

    void OnTransformChangedMesh(int mask);
    void OnMeshModified();
    void OnMeshBoundsModified();
    void OnMeshDeleted();
    static void InitializeClass();
    static void CleanupClass();

private:
    struct ScaledMesh
    {
        Matrix4x4f scale;
        Mesh* mesh = nullptr;
    };

    ListNode<Object> m_MeshNode;
    Mesh* m_CachedMesh = nullptr;
    PPtr<Mesh> m_SharedMesh;
    ScaledMesh* m_ScaledMesh = nullptr;
    bool m_ScaledMeshDirty = true;
    bool m_MeshModified = false;
};

// Sub-mesh i of a mesh with n sub-meshes in a batch: min(i, n - 1), unsigned;
// null for a mesh without sub-meshes.
const struct SubMesh* GetBatchSubMesh(const Mesh& mesh, int subsetIndex);
