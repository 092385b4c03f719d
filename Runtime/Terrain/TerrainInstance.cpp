/*
 * Keeps one record of terrain, tree and detail renderers per camera and holds them in step with
 * the shared terrain data. GetRenderers builds a record on a camera's first request;
 * CollectUnusedRenderers or Flush destroys it. Change flags arrive in OnTerrainChanged, which acts
 * on the immediate ones and gathers the rest in m_PendingChanges until ApplyPendingChanges uses
 * them up. Direct edits, such as AddTreeInstance, change the data first and then go through the
 * records. A record pointer holds only until m_Records next grows or shrinks.
 */
#include "Runtime/Terrain/TerrainInstance.h"
#include <algorithm>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TreeRenderer.h"

namespace
{
// Nulls each pointer once it is deleted, so a second call on the same record frees nothing.
// Records copy as raw pointers, so destroying one leaves its copies dangling.
void DestroyRenderers(TerrainInstance::RendererRecord& record)
{
    if (record.treeRenderer != nullptr)
        TEVLO_DELETE(record.treeRenderer, kMemTerrain);
    record.treeRenderer = nullptr;
    if (record.terrainRenderer != nullptr)
        TEVLO_DELETE(record.terrainRenderer, kMemTerrain);
    record.terrainRenderer = nullptr;
    if (record.detailRenderer != nullptr)
        TEVLO_DELETE(record.detailRenderer, kMemTerrain);
    record.detailRenderer = nullptr;
}
} // namespace

TerrainInstance::TerrainInstance(GameObject* gameObject) : m_GameObject(gameObject)
{
}

TerrainInstance::~TerrainInstance()
{
    Flush();
}

// Being in the data's user set is what lets NotifyUsers reach this terrain. SetTerrainData does
// not move the entry from the old data to the new; that is left to the caller.
void TerrainInstance::OnEnable()
{
    if (TerrainData* data = m_TerrainData.Get())
        data->AddUser(m_GameObject);
}

void TerrainInstance::OnDisable()
{
    if (TerrainData* data = m_TerrainData.Get())
        data->RemoveUser(m_GameObject);
}

Vector3f TerrainInstance::GetPosition() const
{
    const Transform* transform = m_GameObject != nullptr ? m_GameObject->QueryTransform() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

// Sets this terrain's side of the links alone; the neighbours' own pointers stay as they are. The
// pointers are borrowed, not owned.
void TerrainInstance::SetNeighbors(TerrainInstance* left, TerrainInstance* top, TerrainInstance* right, TerrainInstance* bottom)
{
    m_Left = left;
    m_Top = top;
    m_Right = right;
    m_Bottom = bottom;
}

void TerrainInstance::SetLightmapIndex(int index)
{
    m_LightmapIndex = index;
    for (RendererRecord& record : m_Records)
    {
        if (record.terrainRenderer != nullptr)
            record.terrainRenderer->SetLightmapIndex(index);
        if (record.treeRenderer != nullptr)
            record.treeRenderer->lightmapIndex = index;
    }
}

void TerrainInstance::SetDetailObjectDensity(float density)
{
    // Not a number keeps the density as it is.
    if (!(density == density))
        return;
    const float clamped = std::clamp(density, 0.0f, 1.0f);
    // Comparing after the clamp spares a rebuild: with the density at 1, a request for 1.5 clamps
    // to 1 and no patch is reset.
    if (clamped == m_DetailObjectDensity)
        return;
    m_DetailObjectDensity = clamped;
    // Patches already built keep the density they were built with.
    for (RendererRecord& record : m_Records)
        if (record.detailRenderer != nullptr)
            record.detailRenderer->ResetAllPatches();
}

// Maps the world position to a fraction of the terrain: with origin.x 100 and size.x 200,
// position.x 150 gives 0.25. Positions off the terrain are passed on unclamped, and origin.y is
// not added, unlike in TerrainManager::GetInterpolatedHeight.
float TerrainInstance::SampleHeight(const Vector3f& position) const
{
    const TerrainData* data = m_TerrainData.Get();
    if (data == nullptr)
        return 0.0f;
    const Heightmap& heightmap = data->GetHeightmap();
    const Vector3f origin = GetPosition();
    const Vector3f size = heightmap.GetSize();
    return heightmap.GetInterpolatedHeight((position.x - origin.x) / size.x, (position.z - origin.z) / size.z);
}

void TerrainInstance::ApplyDelayedHeightmapModification()
{
    TerrainData* data = m_TerrainData.Get();
    if (data == nullptr)
        return;
    // Serves here only to tell whether anything was repaired; the reloads below are not given the
    // list.
    std::vector<int> recomputed;
    data->GetHeightmap().RecomputeInvalidPatches(recomputed);
    if (recomputed.empty())
        return;
    // Comes after the repair, since the trees take their heights from the repaired surface.
    data->GetTreeDatabase().RecalculateTreePositions();
    for (RendererRecord& record : m_Records)
    {
        if (record.terrainRenderer != nullptr)
        {
            record.terrainRenderer->ReloadPrecomputedErrors();
            record.terrainRenderer->ReloadBounds();
        }
        // Detail patches stand on the old heights.
        if (record.detailRenderer != nullptr)
            record.detailRenderer->ResetAllPatches();
    }
}

int TerrainInstance::AddTreeInstance(const TreeInstance& tree)
{
    TerrainData* data = m_TerrainData.Get();
    if (data == nullptr)
        return 0;
    TreeDatabase& trees = data->GetTreeDatabase();
    // Has to be read before AddTree, after which the list would no longer show whether this is the
    // first tree. With earlier trees present, an existing renderer takes the new one by injection;
    // for the first tree, each record gets a freshly built renderer.
    const bool hadTrees = !trees.GetInstances().empty();
    if (!trees.AddTree(tree))
        return 0;
    for (RendererRecord& record : m_Records)
    {
        if (hadTrees && record.treeRenderer != nullptr)
        {
            record.treeRenderer->InjectTree();
            continue;
        }
        if (record.treeRenderer != nullptr)
            TEVLO_DELETE(record.treeRenderer, kMemTerrain);
        record.treeRenderer = TEVLO_NEW(TreeRenderer, kMemTerrain)(trees, GetPosition(), m_LightmapIndex);
    }
    return 1;
}

int TerrainInstance::RemoveTrees(const Vector2f& position, float radius, int prototypeIndex)
{
    TerrainData* data = m_TerrainData.Get();
    const int removed = data != nullptr ? data->GetTreeDatabase().RemoveTrees(position, radius, prototypeIndex) : 0;
    // The renderers are told only when a tree really went, and after the database has changed,
    // because their RemoveTrees is not told which trees to drop.
    if (removed > 0)
        for (RendererRecord& record : m_Records)
            if (record.treeRenderer != nullptr)
                record.treeRenderer->RemoveTrees();
    return removed;
}

void TerrainInstance::OnTerrainChanged(int flags)
{
    // Painted details go now, not at the next cull, so that a paint stroke
    // shows in the frame it was made.
    if ((flags & kTerrainRemoveDirtyDetailsImmediately) != 0)
        for (RendererRecord& record : m_Records)
            if (record.detailRenderer != nullptr)
                record.detailRenderer->RemoveChangedPatches();
    // With every renderer gone, the other flags of this call have nothing to update, so they are
    // not recorded; GetRenderers will build from the current data. Flags gathered by earlier calls
    // stay pending.
    if ((flags & kTerrainFlushEverythingImmediately) != 0)
    {
        Flush();
        return;
    }
    // Bits merge, so repeated changes before a cull cost one update: 1 followed by 3 leaves 3, and
    // the heightmap is reloaded once.
    m_PendingChanges |= flags;
}

void TerrainInstance::ApplyPendingChanges()
{
    const int changes = m_PendingChanges;
    if ((changes & kTerrainDelayedHeightmapUpdate) != 0)
        for (RendererRecord& record : m_Records)
            if (record.terrainRenderer != nullptr)
                record.terrainRenderer->ReloadPrecomputedErrors();
    // Trees stand on the heights, so a heightmap change reloads them just as a change of the trees
    // does.
    if ((changes & (kTerrainHeightmap | kTerrainTreeInstances)) != 0)
        for (RendererRecord& record : m_Records)
            if (record.treeRenderer != nullptr)
                record.treeRenderer->ReloadTrees(TreeRenderer::kLeafSize);
    if ((changes & kTerrainHeightmap) != 0)
    {
        for (RendererRecord& record : m_Records)
            if (record.detailRenderer != nullptr)
                record.detailRenderer->ResetAllPatches();
        for (RendererRecord& record : m_Records)
            if (record.terrainRenderer != nullptr)
                record.terrainRenderer->ReloadAll();
    }
    // Cleared even when there are no records: renderers made later start from the current data and
    // have nothing to catch up on.
    m_PendingChanges = 0;
}

// Clearing the vector would not delete the renderers behind its raw pointers, so they are
// destroyed first. Any record pointer handed out earlier is dead afterwards.
void TerrainInstance::Flush()
{
    for (RendererRecord& record : m_Records)
        DestroyRenderers(record);
    m_Records.clear();
    m_Records.shrink_to_fit();
}

TerrainInstance::RendererRecord* TerrainInstance::GetRenderers(int cameraInstanceID, uint32_t cullingMask, int frame)
{
    // The mask keeps the layer within 0 to 31, the valid shifts of a 32-bit value. Layer 8, for
    // example, tests bit 256 of the culling mask. Without a game object the terrain counts as
    // layer 0.
    const int layer = m_GameObject != nullptr ? int(m_GameObject->GetLayer() & 31) : 0;
    if ((cullingMask & (1u << layer)) == 0)
        return nullptr;
    for (RendererRecord& record : m_Records)
        if (record.cameraInstanceID == cameraInstanceID)
        {
            if (m_TerrainData.Get() != nullptr)
            {
                record.lastUsedFrame = frame;
                return &record;
            }
            // The data went away after the record was built, so the records of all cameras go, not
            // just this one. The break is required: Flush has emptied the vector this loop walks.
            Flush();
            break;
        }
    if (m_TerrainData.Get() == nullptr)
        return nullptr;
    RendererRecord record;
    record.cameraInstanceID = cameraInstanceID;
    record.lastUsedFrame = frame;
    record.terrainRenderer = TEVLO_NEW(TerrainRenderer, kMemTerrain)(m_TerrainData.Get(), GetPosition(), m_LightmapIndex);
    record.treeRenderer = TEVLO_NEW(TreeRenderer, kMemTerrain)(m_TerrainData.Get()->GetTreeDatabase(), GetPosition(), m_LightmapIndex);
    record.detailRenderer = TEVLO_NEW(DetailRenderer, kMemTerrain)(m_TerrainData, GetPosition(), m_LightmapIndex);
    // The copy takes over the raw pointers; the local record has no destructor to free them.
    // Growth may move the storage, which invalidates record pointers returned for other cameras.
    m_Records.push_back(record);
    return &m_Records.back();
}

// A lookup alone: unlike GetRenderers it neither builds a record nor refreshes lastUsedFrame, so
// asking does not keep a record alive.
TerrainRenderer* TerrainInstance::GetTerrainRendererForCurrentCamera() const
{
    const Camera* camera = GetRenderManager().GetCurrentCamera();
    if (camera == nullptr)
        return nullptr;
    const int layer = m_GameObject != nullptr ? int(m_GameObject->GetLayer() & 31) : 0;
    if ((camera->GetCullingMask() & (1u << layer)) == 0)
        return nullptr;
    for (const RendererRecord& record : m_Records)
        if (record.cameraInstanceID == camera->GetInstanceID())
            return record.terrainRenderer;
    return nullptr;
}

void TerrainInstance::CollectUnusedRenderers(int frame)
{
    m_Records.erase(std::remove_if(m_Records.begin(), m_Records.end(),
                                   [frame](RendererRecord& record) {
                                       // A gap of exactly 100 frames is still kept: a record last
                                       // used in frame 20 survives frame 120 and goes in frame
                                       // 121.
                                       const bool unused = Object::FindObjectByInstanceID(record.cameraInstanceID) == nullptr ||
                                           frame - record.lastUsedFrame > kUnusedFramesBeforeCollect;
                                       // The renderers must be freed inside the predicate. Once
                                       // remove_if has shifted the kept records forward, the tail
                                       // no longer reliably holds the dropped ones.
                                       if (unused)
                                           DestroyRenderers(record);
                                       return unused;
                                   }),
                    m_Records.end());
}
