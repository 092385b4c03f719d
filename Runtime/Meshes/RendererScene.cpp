/*
 * Stores the renderers that culling walks in three parallel arrays, where a node's handle is its
 * index. Dynamic nodes are removed by moving the last node into the gap, so handles change and are
 * written back to the renderers. Occlusion data claims the front of the arrays in its own order,
 * and those slots stay put until the data is dropped. While the scene is locked, RemoveRenderer
 * only disables a node, and EndCameraRender carries the removal out. NotifyVisible and
 * NotifyInvisible turn cull results into messages through per-node bits.
 */
#include "Runtime/Meshes/RendererScene.h"

#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Objects/BaseObject.h"

#include <algorithm>

namespace
{
RendererScene* g_Scene = nullptr;
RendererSceneOcclusionSource g_OcclusionSource;
}

// Stores the callbacks only; they are first used at the next InitializeOcclusionData.
void SetRendererSceneOcclusionSource(const RendererSceneOcclusionSource& source) { g_OcclusionSource = source; }

// ---- one-frame renderers

void IntermediateRenderers::Add(BaseRenderer* renderer, int layer)
{
    if (renderer == nullptr)
        return;
    SceneNode node;
    node.renderer = renderer;
    node.layer = layer;
    m_Nodes.push_back(node);
    // The box is read once, here, so a renderer that moves afterwards keeps its old bounds in this
    // list.
    m_Bounds.push_back(renderer->GetWorldAABB());
}

void IntermediateRenderers::Clear(size_t first)
{
    for (size_t i = first; i < m_Nodes.size(); ++i)
        delete m_Nodes[i].renderer;
    // Without this test a `first` past the end would make resize grow both arrays with empty
    // nodes.
    if (first < m_Nodes.size())
    {
        m_Nodes.resize(first);
        m_Bounds.resize(first);
    }
}

// ---- the scene

RendererScene::RendererScene() = default;
// Defined here because destroying the query needs its full type, which the header only declares.
// Renderers in the scene's own nodes are not deleted, unlike the one-frame ones.
RendererScene::~RendererScene() = default;

int RendererScene::AddRenderer(BaseRenderer& renderer)
{
    // Adding could reallocate the arrays and leave pointers from GetStaticNodes or
    // GetDynamicBounds dangling.
    if (IsLocked())
        return -1;
    return AddNode(&renderer, renderer.GetLayer(), renderer.GetWorldAABB());
}

int RendererScene::AddNode(BaseRenderer* renderer, int layer, const AABB& bounds)
{
    SceneNode node;
    node.renderer = renderer;
    node.layer = layer;
    m_Nodes.push_back(node);
    m_Bounds.push_back(bounds);
    m_Visibility.push_back(0);
    return int(m_Nodes.size()) - 1;
}

BaseRenderer* RendererScene::RemoveRenderer(int handle)
{
    if (handle < 0 || size_t(handle) >= m_Nodes.size())
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    SceneNode& node = m_Nodes[size_t(handle)];
    // Read before the removal, which may overwrite this slot with another node.
    BaseRenderer* renderer = node.renderer;
    if (IsLocked())
    {
        // A node removed twice while locked is listed once: removing its
        // handle a second time would take the node moved into that slot.
        if (!node.disabled)
            m_PendingRemovals.push_back(handle);
        node.disabled = true;
        return renderer;
    }
    RemoveNow(handle);
    return renderer;
}

void RendererScene::RemoveNow(int handle)
{
    const size_t h = size_t(handle);
    if (h >= m_Nodes.size())
        return;
    if (handle < m_StaticCount)
    {
        // Static slots keep their place: the occlusion data numbers them.
        m_Nodes[h].renderer = nullptr;
        m_Nodes[h].needsBoundsRefresh = false;
        m_Nodes[h].disabled = false;
        m_Visibility[h] = 0;
        return;
    }
    // This must come before the renaming below. Removing 3 of 10 nodes renames entry 9 to 3;
    // erasing 3 after that would lose the moved node's pending refresh.
    std::erase(m_DirtyBounds, handle);
    const size_t last = m_Nodes.size() - 1;
    if (h != last)
    {
        m_Nodes[h] = m_Nodes[last];
        m_Bounds[h] = m_Bounds[last];
        m_Visibility[h] = m_Visibility[last] != 0 ? 1 : 0;
        for (int& dirty : m_DirtyBounds)
            if (dirty == int(last))
                dirty = handle;
        for (int& pending : m_PendingRemovals)
            if (pending == int(last))
                pending = handle;
        if (m_Nodes[h].renderer != nullptr)
            m_Nodes[h].renderer->SetSceneHandle(handle);
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    m_Visibility.pop_back();
}

void RendererScene::UpdateDirtyBounds()
{
    for (int handle : m_DirtyBounds)
    {
        if (handle < 0 || size_t(handle) >= m_Nodes.size())
            continue;
        SceneNode& node = m_Nodes[size_t(handle)];
        // NoteBoundsChanged only lists the handle, so a node without its flag set is dropped
        // unread. The flag also makes a handle listed twice refresh once.
        if (!node.needsBoundsRefresh || node.renderer == nullptr || node.disabled)
            continue;
        m_Bounds[size_t(handle)] = node.renderer->GetWorldAABB();
        node.needsBoundsRefresh = false;
    }
    m_DirtyBounds.clear();
}

void RendererScene::NotifyVisible(const int* staticVisible, size_t staticCount, const int* dynamicVisible, size_t dynamicCount)
{
    const size_t nodes = m_Nodes.size();
    // A negative index becomes huge as size_t and fails the range test.
    for (size_t i = 0; i < staticCount; ++i)
        if (size_t(staticVisible[i]) < nodes)
            m_Visibility[size_t(staticVisible[i])] |= kVisibleThisFrame;
    for (size_t i = 0; i < dynamicCount; ++i)
    {
        const size_t h = size_t(dynamicVisible[i]) + size_t(m_StaticCount);
        // The sign needs its own test here: with 10 static nodes, -1 would land on static slot 9.
        if (dynamicVisible[i] >= 0 && h < nodes)
            m_Visibility[h] |= kVisibleThisFrame;
    }
    // The lock keeps indices stable if a renderer removes itself or another during its message.
    SetPreventAddRemove(true);
    for (size_t h = 0; h < m_Nodes.size(); ++h)
    {
        // Only a value of exactly 1 gets the message. A first sighting goes from 1 to 5 once sent
        // and ages to 2; seen again it becomes 3 and stays silent, while unseen it gets
        // became-invisible.
        if (m_Visibility[h] != kVisibleThisFrame || m_Nodes[h].disabled || m_Nodes[h].renderer == nullptr)
            continue;
        m_Visibility[h] |= kBecameVisibleSent;
        m_Nodes[h].renderer->RendererBecameVisible();
    }
    SetPreventAddRemove(false);
}

void RendererScene::NotifyInvisible()
{
    for (size_t h = 0; h < m_Nodes.size(); ++h)
    {
        // Disabled nodes and placeholders have no renderer to tell (a
        // disabled one's may be gone already).
        if (m_Visibility[h] == kVisibleLastFrame && !m_Nodes[h].disabled && m_Nodes[h].renderer != nullptr)
            m_Nodes[h].renderer->RendererBecameInvisible();
        // The size is tested again because nothing is locked here, and a message that removes a
        // renderer shrinks the arrays.
        if (h < m_Visibility.size())
            m_Visibility[h] = uint8_t((m_Visibility[h] & kVisibleThisFrame) << 1);
    }
}

void RendererScene::BeginCameraRender()
{
    if (m_RebuildRequested)
    {
        // Several invalidations before a camera cost one rebuild.
        m_RebuildRequested = false;
        InitializeOcclusionData();
    }
}

void RendererScene::EndCameraRender()
{
    if (m_PendingRemovals.empty())
        return;
    std::vector<int> pending;
    pending.swap(m_PendingRemovals);
    std::sort(pending.begin(), pending.end());
    pending.erase(std::unique(pending.begin(), pending.end()), pending.end());
    // Going down means the node moved into a gap is never itself pending. With 10 nodes and 3 and
    // 9 pending, going up would move node 9 into slot 3 and then find no handle 9.
    for (auto it = pending.rbegin(); it != pending.rend(); ++it)
        RemoveNow(*it);
}

// ---- occlusion data

void RendererScene::InvalidateOcclusionData()
{
    // The old data is let go at once, so nothing uses it while the rebuild waits for
    // BeginCameraRender.
    CleanupOcclusionData();
    m_RebuildRequested = true;
}

void RendererScene::CleanupOcclusionData()
{
    m_OcclusionData = nullptr;
    m_Query.reset();
    // Must be zero before the loop below: RemoveNow only blanks static slots, so the loop would
    // never get past a placeholder.
    m_StaticCount = 0;
    for (SceneNode& node : m_Nodes)
        node.orderMark = -1;
    // After a removal the slot holds the former last node, which must be examined too, so the
    // index stays.
    for (size_t h = 0; h < m_Nodes.size();)
    {
        if (m_Nodes[h].renderer == nullptr)
            RemoveNow(int(h));
        else
            ++h;
    }
}

void RendererScene::InitializeOcclusionData()
{
    UpdateDirtyBounds();
    CleanupOcclusionData();
    const OcclusionKit::Data* data = g_OcclusionSource.getData != nullptr ? g_OcclusionSource.getData() : nullptr;
    if (data == nullptr)
        return;
    const std::vector<int>* objectIDs = g_OcclusionSource.getObjectIDs != nullptr ? g_OcclusionSource.getObjectIDs() : nullptr;
    const size_t objectArray = objectIDs != nullptr ? objectIDs->size() : 0;
    const int objects = data->GetObjectCount();
    for (int i = 0; i < objects; ++i)
    {
        const int user = data->GetObjectUserIndex(i);
        Renderer* renderer = nullptr;
        if (user >= 0 && size_t(user) < objectArray)
            renderer = dynamic_cast<Renderer*>(Object::FindObjectByInstanceID((*objectIDs)[size_t(user)]));
        int handle = renderer != nullptr ? renderer->GetSceneHandle() : -1;
        // A renderer named twice keeps its first order mark; the duplicate
        // gets a placeholder, so the static part never outgrows the scene.
        if (handle < 0 || size_t(handle) >= m_Nodes.size() || m_Nodes[size_t(handle)].renderer != renderer ||
            m_Nodes[size_t(handle)].orderMark != -1)
            handle = AddNode(nullptr, 0, AABB::zero);
        // Each object marks a different node, so there are at least as many nodes as marks and
        // every mark is a valid slot.
        m_Nodes[size_t(handle)].orderMark = i;
    }
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        // Each swap puts one node in its final slot. Marks 2, 0, 1 become 1, 0, 2 and then 0, 1,
        // 2.
        while (m_Nodes[i].orderMark != -1 && size_t(m_Nodes[i].orderMark) != i)
        {
            const size_t p = size_t(m_Nodes[i].orderMark);
            std::swap(m_Nodes[i], m_Nodes[p]);
            std::swap(m_Bounds[i], m_Bounds[p]);
            std::swap(m_Visibility[i], m_Visibility[p]);
            if (m_Nodes[i].renderer != nullptr)
                m_Nodes[i].renderer->SetSceneHandle(int(i));
            if (m_Nodes[p].renderer != nullptr)
                m_Nodes[p].renderer->SetSceneHandle(int(p));
        }
    }
    // The swaps changed the handles, but the flags moved with their nodes, so the list is rebuilt
    // from them.
    m_DirtyBounds.clear();
    for (size_t h = 0; h < m_Nodes.size(); ++h)
        if (m_Nodes[h].needsBoundsRefresh)
            m_DirtyBounds.push_back(int(h));
    m_StaticCount = objects;
    m_OcclusionData = data;
    m_Query = OcclusionKit::GetKit().CreateQuery(*data);
    const std::vector<int>* portalIDs = g_OcclusionSource.getPortalIDs != nullptr ? g_OcclusionSource.getPortalIDs() : nullptr;
    if (portalIDs == nullptr || portalIDs->empty() || g_OcclusionSource.assignPortal == nullptr)
        return;
    // Gate states start zeroed (closed): a gate whose portal is missing keeps
    // hiding what stands behind it.
    for (int g = 0; g < data->GetGateCount(); ++g)
        m_Query->SetGateOpen(g, false);
    for (int g = 0; g < data->GetGateCount(); ++g)
    {
        // Portal numbers follow the object numbers: with 100 object IDs, gate user index 102 means
        // portal 2. Signed arithmetic keeps smaller indices negative instead of wrapping.
        const long long u = (long long)data->GetGateUserIndex(g) - (long long)objectArray;
        if (u < 0 || size_t(u) >= portalIDs->size())
            continue;
        bool open = true;
        if (g_OcclusionSource.assignPortal((*portalIDs)[size_t(u)], g, open))
            m_Query->SetGateOpen(g, open);
    }
}

int RendererScene::SetPortalOpen(int portalIndex, bool open)
{
    if (m_Query == nullptr || m_OcclusionData == nullptr)
        return 0;
    // The index is the gate number handed out through assignPortal, not a position in the portal
    // ID list.
    if (portalIndex < 0 || portalIndex >= m_OcclusionData->GetGateCount())
    {
        ErrorString("Invalid portal index");
        return 0;
    }
    m_Query->SetGateOpen(portalIndex, open);
    return 1;
}

RendererScene& GetRendererScene()
{
    static RendererScene s_Default;
    // An installed scene is not owned here, so it must outlive its use or be replaced first.
    return g_Scene != nullptr ? *g_Scene : s_Default;
}

void SetRendererScene(RendererScene* scene) { g_Scene = scene; }
