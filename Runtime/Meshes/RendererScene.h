#pragma once
#include "Runtime/Core/AABB.h"

#include <cstdint>
#include <memory>
#include <vector>

class BaseRenderer;
class Renderer;
namespace OcclusionKit
{
class Data;
class Query;
}

// One drawable in the scene culling walks.
struct SceneNode
{
    // Null for the placeholder of a static object whose renderer is missing.
    BaseRenderer* renderer = nullptr;
    int layer = 0;
    // The slot a node moves to while the occlusion data reorders the scene.
    int orderMark = -1;
    int lodGroupIndex = 0;
    uint32_t lodMask = 0;
    bool willRender = false;
    // The node is in the dirty-bounds list.
    bool needsBoundsRefresh = false;
    // Removal pending: culling and the visibility messages skip it.
    bool disabled = false;
};
using RendererSceneNode = SceneNode;

// Renderers that exist for one frame, with their world boxes beside them.
class IntermediateRenderers
{
public:
    IntermediateRenderers() = default;
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;
    ~IntermediateRenderers() { Clear(0); }

    // Takes the renderer; `layer` is kept as given, so a layer outside 0..31
    // belongs to no culling mask.
    void Add(BaseRenderer* renderer, int layer);
    // Deletes the renderers from `first` on and keeps the others.
    void Clear(size_t first);
    size_t GetCount() const { return m_Nodes.size(); }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }

private:
    std::vector<SceneNode> m_Nodes;
    std::vector<AABB> m_Bounds;
};

// Where the scene finds the level's occlusion data when it rebuilds its
// static part: the data, the renderer of each object user index and the
// portal of each gate user index (instance IDs). Installed by the module that
// owns the level's scene settings.
struct RendererSceneOcclusionSource
{
    const OcclusionKit::Data* (*getData)() = nullptr;
    const std::vector<int>* (*getObjectIDs)() = nullptr;
    const std::vector<int>* (*getPortalIDs)() = nullptr;
    // The portal with this instance ID (null when it is no live portal):
    // gets its gate index, and answers whether it is open.
    bool (*assignPortal)(int instanceID, int gateIndex, bool& open) = nullptr;
};
void SetRendererSceneOcclusionSource(const RendererSceneOcclusionSource& source);

// The set of renderers culling walks: nodes in a dense array with their world
// boxes and a visibility byte beside them, addressed by the handle each
// renderer keeps. With occlusion data the first nodes are the data's objects
// in the data's order (the static nodes); the rest are dynamic.
class RendererScene
{
public:
    RendererScene();
    ~RendererScene();
    RendererScene(const RendererScene&) = delete;
    RendererScene& operator=(const RendererScene&) = delete;

    // Visibility bits.
    enum : uint8_t
    {
        kVisibleThisFrame = 1,
        kVisibleLastFrame = 2,
        kBecameVisibleSent = 4
    };

    // The new node's handle, or -1 while the scene is locked.
    int AddRenderer(BaseRenderer& renderer);
    int AddNode(BaseRenderer* renderer, int layer, const AABB& bounds);
    // The removed node's renderer, or null (with an error) for a bad handle.
    // While locked the node is only disabled; EndCameraRender removes it.
    BaseRenderer* RemoveRenderer(int handle);
    SceneNode& GetNode(int handle) { return m_Nodes[size_t(handle)]; }
    const SceneNode& GetNode(int handle) const { return m_Nodes[size_t(handle)]; }
    const AABB& GetNodeBounds(int handle) const { return m_Bounds[size_t(handle)]; }
    void SetNodeBounds(int handle, const AABB& bounds) { m_Bounds[size_t(handle)] = bounds; }
    uint8_t GetVisibility(int handle) const { return m_Visibility[size_t(handle)]; }
    // Queues the node's bounds to be read again before the next cull.
    void NoteBoundsChanged(int handle) { m_DirtyBounds.push_back(handle); }
    void UpdateDirtyBounds();
    const std::vector<int>& GetChangedNodes() const { return m_DirtyBounds; }
    void ClearChangedNodes() { m_DirtyBounds.clear(); }

    int GetNodeCount() const { return int(m_Nodes.size()); }
    int GetStaticNodeCount() const { return m_StaticCount; }
    int GetDynamicNodeCount() const { return int(m_Nodes.size()) - m_StaticCount; }
    const SceneNode* GetStaticNodes() const { return m_Nodes.data(); }
    const AABB* GetStaticBounds() const { return m_Bounds.data(); }
    const SceneNode* GetDynamicNodes() const { return m_Nodes.data() + m_StaticCount; }
    const AABB* GetDynamicBounds() const { return m_Bounds.data() + m_StaticCount; }

    // After a cull: marks the seen static (list 0) and dynamic (list 1,
    // indices from the first dynamic node) nodes and sends became-visible once
    // per frame to each newly seen one.
    void NotifyVisible(const int* staticVisible, size_t staticCount, const int* dynamicVisible, size_t dynamicCount);
    // Early in the next frame: became-invisible to the nodes seen last frame
    // and not since; then the frame's bits age.
    void NotifyInvisible();

    void BeginCameraRender();
    // Applies the removals deferred while the scene was locked, highest handle
    // first, each once.
    void EndCameraRender();
    void SetPreventAddRemove(bool prevent) { m_LockCount += prevent ? 1 : -1; }
    bool IsLocked() const { return m_LockCount != 0; }
    const std::vector<int>& GetPendingRemovals() const { return m_PendingRemovals; }

    IntermediateRenderers& GetIntermediateRenderers() { return m_Intermediate; }
    void ClearIntermediateRenderers() { m_Intermediate.Clear(0); }

    // Occlusion data: a rebuild is requested and done before the next camera.
    void InvalidateOcclusionData();
    void InitializeOcclusionData();
    void CleanupOcclusionData();
    bool HasOcclusionData() const { return m_OcclusionData != nullptr; }
    const OcclusionKit::Data* GetOcclusionData() const { return m_OcclusionData; }
    OcclusionKit::Query* GetOcclusionQuery() const { return m_Query.get(); }
    // The kit's answer, 0 without a query; a bad index logs an error.
    int SetPortalOpen(int portalIndex, bool open);
    bool IsRebuildRequested() const { return m_RebuildRequested; }

private:
    void RemoveNow(int handle);

    std::vector<SceneNode> m_Nodes;
    std::vector<AABB> m_Bounds;
    std::vector<uint8_t> m_Visibility;
    std::vector<int> m_DirtyBounds;
    std::vector<int> m_PendingRemovals;
    IntermediateRenderers m_Intermediate;
    const OcclusionKit::Data* m_OcclusionData = nullptr;
    std::unique_ptr<OcclusionKit::Query> m_Query;
    int m_StaticCount = 0;
    int m_LockCount = 0;
    bool m_RebuildRequested = false;
};

RendererScene& GetRendererScene();
// Null puts the engine's own scene back.
void SetRendererScene(RendererScene* scene);
