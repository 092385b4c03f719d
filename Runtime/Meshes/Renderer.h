#pragma once
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/PPtr.h"

#include <cstdint>
#include <string>
#include <vector>

class Material;
class Transform;

class GameObject;

// The bounds of a game object from its renderer (when active and visible),
// else from its mesh filter's mesh or its sprite: false, with an empty box,
// when it has nothing to measure.
bool CalculateWorldAABB(GameObject& go, AABB& out);
// The same in the space of the game object's own transform, from its
// renderer or its mesh filter's mesh (colliders size themselves by it).
bool CalculateLocalAABB(GameObject& go, AABB& out);

// Base of every drawable component: the material list and the sub-mesh each
// draws, shadow and lightmap settings, sorting, and membership of the
// renderer scene. Scene work is deferred: changes only link the renderer into
// the update queue, which one pass per frame drains.
class Renderer : public Component, public BaseRenderer
{
public:
    TEVLO_CLASS(Renderer, Component)
    Renderer(RendererType type, MemoryLabel label, ObjectCreationMode mode);
    ~Renderer() override;

    void AwakeFromLoad(int awakeMode) override;
    void CheckConsistency() override;
    void ResetFromContext() override;
    void SupportedMessagesDidChange(int newMask) override;
    void Deactivate(int deactivateMode) override;
    TEVLO_DECLARE_TRANSFERS();

    // BaseRenderer
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    int GetLayer() const override;
    void UpdateTransformInfo() override;
    int GetMaterialCount() const override { return int(m_Materials.size()); }
    Material* GetMaterialAt(int index) const override;
    int GetSubsetIndex(int materialIndex) const override;

    // Writes the local bounding box; each concrete renderer knows its own.
    virtual void UpdateLocalAABB() {}
    virtual void SetSubsetIndex(int materialIndex, int subset);
    // The queued scene update; derived renderers extend it.
    virtual void UpdateRenderer();

    PPtr<Material> GetMaterial(int index) const { return m_Materials[size_t(index)]; }
    void SetMaterial(PPtr<Material> material, int index) { m_Materials[size_t(index)] = material; }
    void SetMaterialCount(int count);
    const std::vector<PPtr<Material>>& GetMaterials() const { return m_Materials; }
    const std::vector<uint32_t>& GetSubsetIndices() const { return m_SubsetIndices; }
    void ClearSubsetIndices();

    // Starts loading the fields a draw reads (the base's flags and matrix,
    // then the materials and the sorting fields), for loops that walk many
    // renderers lying apart in memory; `sortingOnly` loads just the line of
    // the enabled, visible and sorting fields.
    void PrefetchDrawFields(bool sortingOnly) const
    {
        const char* end = reinterpret_cast<const char*>(&m_SortingLayerIndex + 1);
        const char* at = sortingOnly ? reinterpret_cast<const char*>(&m_Enabled)
                                     : reinterpret_cast<const char*>(static_cast<const BaseRenderer*>(this));
        for (; at < end; at += 64)
            __builtin_prefetch(at);
        __builtin_prefetch(end - 1);
    }
    // Starts loading the first material reference (its own allocation).
    void PrefetchMaterials() const
    {
        if (!m_Materials.empty())
            __builtin_prefetch(m_Materials.data());
    }

    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    bool GetVisible() const { return m_Visible; }
    void SetVisible(bool visible);
    bool IsVisibleInScene() const { return m_IsVisibleInScene; }
    bool IsInScene() const { return m_SceneHandle != -1; }
    int GetSceneHandle() const { return m_SceneHandle; }
    void SetSceneHandle(int handle) override { m_SceneHandle = handle; }
    void RemoveFromScene();

    // The renderer's own copy of material `index` (made on first use and put
    // in the list, which grows when needed); null without a material there.
    Material* GetInstantiatedMaterial(int index);

    void SetSortingLayerUniqueID(uint32_t id);
    // The layer as scripts see it: its user ID and its name (0 and empty for
    // the default layer); an unknown ID or name selects the default layer.
    uint32_t GetSortingLayerUserID() const;
    void SetSortingLayerUserID(uint32_t userID);
    std::string GetSortingLayerName() const;
    void SetSortingLayerName(const std::string& name);
    uint32_t GetSortingLayerUniqueID() const { return m_SortingLayerID; }
    void SetSortingOrder(int16_t order);
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    int16_t GetSortingLayerIndex() const { return m_SortingLayerIndex; }
    void SetLightmapIndex(int index) { SetLightmapIndexInt(index); }
    // Where light probes are sampled: the anchor's position when it
    // resolves, else the given one.
    Vector3f GetLightProbeInterpolationPosition(const Vector3f& defaultPosition) const;

    ShaderPropertyBlock& GetOrCreatePropertyBlock();
    Transform& GetRenderingTransform() const;
    void BoundsChanged();

    void SetQueuedForUpdate(bool queued);
    bool IsQueuedForUpdate() const { return m_QueuePrevious != nullptr || s_QueueHead == this; }
    // Drains the update queue, newest first.
    static void UpdateAllQueuedRenderers();

    void OnTransformChanged();
    void OnLayersChanged();
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();
    static Transform& GetStaticBatchFallbackTransform();
    // The fallback's transform when it exists (made once graphics start).
    static Transform* PeekStaticBatchFallbackTransform();

    // The LOD group that lists this renderer (instance ID, 0 for none); its
    // node's LOD fields come from the group when the renderer enters the
    // scene.
    int GetLODGroup() const { return m_LODGroup; }
    void SetLODGroup(int instanceID) { m_LODGroup = instanceID; }

private:
    // Read for every renderer a frame draws: right after the base's fields
    // a draw reads, so they share its cache lines.
    std::vector<PPtr<Material>> m_Materials;
    std::vector<uint32_t> m_SubsetIndices;
    bool m_Enabled = true;
    bool m_Visible = true;
    int16_t m_SortingOrder = 0;
    int16_t m_SortingLayerIndex = 0;

public:
    PPtr<Transform> m_StaticBatchRoot;
    bool m_UseLightProbes = false;
    PPtr<Transform> m_LightProbeAnchor;
    int m_LastLightProbeTetIndex = -1;

protected:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    bool ShouldBeInScene() const;
    void KeepSubsetIndicesInStep();
    void UpdateSortingKey() { m_SortingKey = MakeSortingKey(m_SortingOrder, m_SortingLayerIndex); }

private:
    void Unlink();

    int m_SceneHandle = -1;
    int m_LODGroup = 0;
    Renderer* m_QueuePrevious = nullptr;
    Renderer* m_QueueNext = nullptr;
    static Renderer* s_QueueHead;
    static PPtr<Transform> s_StaticBatchFallback;

    ShaderPropertyBlock* m_OwnedProperties = nullptr;
    uint32_t m_SortingLayerID = 0;
};
// The LOD module's answer for a renderer entering the scene: its group's
// index and the mask of the LODs that list it.
using RendererLODFieldsFunction = void (*)(const Renderer& renderer, int& groupIndex, uint32_t& mask);
void SetRendererLODFieldsFunction(RendererLODFieldsFunction function);
// The LOD module's removal of a renderer that goes away from its group's
// list (the renderer's LOD group is not 0 when it is called).
using RendererLODRemoveFunction = void (*)(Renderer& renderer);
void SetRendererLODRemoveFunction(RendererLODRemoveFunction function);
