#include "Runtime/Meshes/RendererScene.h"

#include "Runtime/Meshes/Renderer.h"

namespace
{
IRendererScene* g_Scene = nullptr;
}

int RendererScene::AddRenderer(Renderer& renderer)
{
    if (m_Locked)
        return -1;
    RendererSceneNode node;
    node.renderer = &renderer;
    m_Nodes.push_back(node);
    m_Bounds.push_back(AABB::zero);
    return int(m_Nodes.size()) - 1;
}

void RendererScene::RemoveRenderer(int handle)
{
    if (handle < 0 || size_t(handle) >= m_Nodes.size())
        return;
    const size_t last = m_Nodes.size() - 1;
    // The removed node's pending bounds refresh goes with it; the moved
    // node's follows it to its new handle.
    std::erase(m_ChangedNodes, handle);
    if (size_t(handle) != last)
    {
        m_Nodes[size_t(handle)] = m_Nodes[last];
        m_Bounds[size_t(handle)] = m_Bounds[last];
        m_Nodes[size_t(handle)].renderer->SetSceneHandle(handle);
        for (int& changed : m_ChangedNodes)
            if (changed == int(last))
                changed = handle;
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
}

IRendererScene& GetRendererScene()
{
    static RendererScene s_Default;
    return g_Scene != nullptr ? *g_Scene : s_Default;
}

void SetRendererScene(IRendererScene* scene)
{
    g_Scene = scene;
}
