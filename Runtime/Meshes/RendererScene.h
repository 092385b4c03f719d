#pragma once
#include "Runtime/Core/AABB.h"

#include <cstdint>
#include <vector>

class Renderer;

// What the renderer writes into its scene node.
struct RendererSceneNode
{
    Renderer* renderer = nullptr;
    int layer = 0;
    int lodGroupIndex = 0;
    uint32_t lodMask = 0;
    bool willRender = false;
    bool needsBoundsRefresh = false;
};

// The set of renderers culling walks. The culling work owns the real one;
// until then the container below serves, behind this interface.
class IRendererScene
{
public:
    virtual ~IRendererScene() = default;
    // The new node's handle, or -1 while the scene is locked.
    virtual int AddRenderer(Renderer& renderer) = 0;
    virtual void RemoveRenderer(int handle) = 0;
    virtual RendererSceneNode& GetNode(int handle) = 0;
    virtual void SetNodeBounds(int handle, const AABB& bounds) = 0;
    virtual void NoteBoundsChanged(int handle) = 0;
    virtual int GetNodeCount() const = 0;
};

// Nodes in a dense array with their world boxes beside them; removing a node
// moves the last one into its slot and tells that renderer its new handle.
class RendererScene final : public IRendererScene
{
public:
    int AddRenderer(Renderer& renderer) override;
    void RemoveRenderer(int handle) override;
    RendererSceneNode& GetNode(int handle) override { return m_Nodes[size_t(handle)]; }
    void SetNodeBounds(int handle, const AABB& bounds) override { m_Bounds[size_t(handle)] = bounds; }
    void NoteBoundsChanged(int handle) override { m_ChangedNodes.push_back(handle); }
    int GetNodeCount() const override { return int(m_Nodes.size()); }

    const AABB& GetNodeBounds(int handle) const { return m_Bounds[size_t(handle)]; }
    const std::vector<int>& GetChangedNodes() const { return m_ChangedNodes; }
    void ClearChangedNodes() { m_ChangedNodes.clear(); }
    void SetLocked(bool locked) { m_Locked = locked; }

private:
    std::vector<RendererSceneNode> m_Nodes;
    std::vector<AABB> m_Bounds;
    std::vector<int> m_ChangedNodes;
    bool m_Locked = false;
};

IRendererScene& GetRendererScene();
// Null puts the built-in container back.
void SetRendererScene(IRendererScene* scene);
