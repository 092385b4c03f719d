/*
 * Keeps the list of active terrains, draws them for a camera and answers height queries.
 * InitializeClass installs the manager and two callbacks: the culling one runs CullAllTerrains and
 * then CollectTreeRenderers, the device reload one releases and remakes the patch buffers.
 * CullAllTerrains first brings each terrain's records and levels of detail up to date, then links
 * neighbours, restricts levels and draws in separate passes. Terrains are held as raw pointers, so
 * each has to leave through RemoveTerrain before it is destroyed.
 */
#include "Runtime/Terrain/TerrainManager.h"
#include <algorithm>
#include <limits>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TreeRenderer.h"

KitHeightField* TerrainManager::GetHeightField(Heightmap& heightmap) { return heightmap.GetPhysicsHeightField(); }

int TerrainManager::GetDefaultMaterialIndex(const Heightmap& heightmap) { return heightmap.GetDefaultMaterialIndex(); }

Vector3f TerrainManager::GetTerrainSize(const Heightmap& heightmap) { return heightmap.GetSize(); }

// Writes `height` only when it returns true, and gives a world height, the terrain's own y
// included. An object that is not terrain data, null included, is refused.
bool TerrainManager::GetInterpolatedHeight(const Object* object, const Vector3f& terrainPosition, const Vector3f& position, float& height)
{
    const TerrainData* data = dynamic_cast<const TerrainData*>(object);
    if (data == nullptr)
        return false;
    const Heightmap& heightmap = data->GetHeightmap();
    const Vector3f size = heightmap.GetSize();
    // With size.x 500 and the terrain at x 100, a position at x 350 gives u = 0.5. Both borders, 0
    // and 1, count as on the terrain. A size of zero yields an infinity or NaN, which the test
    // below turns away.
    const float u = (1.0f / size.x) * (position.x - terrainPosition.x);
    const float v = (1.0f / size.z) * (position.z - terrainPosition.z);
    // Written so that what is not a number is off the terrain too.
    if (!(u >= 0.0f && u <= 1.0f) || !(v >= 0.0f && v <= 1.0f))
        return false;
    height = terrainPosition.y + heightmap.GetInterpolatedHeight(u, v);
    return true;
}

void TerrainManager::SetLightmapIndexOnAllTerrains(int index)
{
    for (TerrainInstance* terrain : m_ActiveTerrains)
        terrain->SetLightmapIndex(index);
}

namespace
{
// Builds nothing, unlike GetRenderers, so a neighbour that has no record for this camera simply
// counts as no neighbour.
TerrainRenderer* PatchRendererOf(TerrainInstance* terrain, int cameraInstanceID)
{
    if (terrain == nullptr)
        return nullptr;
    for (const TerrainInstance::RendererRecord& record : terrain->GetRecords())
        if (record.cameraInstanceID == cameraInstanceID)
            return record.terrainRenderer;
    return nullptr;
}

// Has to agree with the layer rule in TerrainInstance::GetRenderers; otherwise a terrain that
// passes the mask test in the cull could be denied its record.
int LayerOf(const TerrainInstance& terrain)
{
    const GameObject* go = terrain.GetGameObject();
    return go != nullptr ? int(go->GetLayer() & 31) : 0;
}
} // namespace

void TerrainManager::CullAllTerrains(int cameraInstanceID, uint32_t cullingMask, int frame)
{
    m_VisibleTerrains.clear();
    Camera* camera = dynamic_cast<Camera*>(Object::FindObjectByInstanceID(cameraInstanceID));
    for (TerrainInstance* terrain : m_ActiveTerrains)
    {
        const int layer = LayerOf(*terrain);
        if ((cullingMask & (1u << layer)) == 0)
            continue;
        // Entered before its record is known, so a terrain without data is listed too; that is why
        // the later passes test for a null renderer.
        m_VisibleTerrains.push_back(terrain);
        const Vector3f position = terrain->GetPosition();
        Vector3f& last = terrain->GetLastPosition();
        // Renderers are given the position when they are built, so a moved terrain starts over
        // with new ones. The last position begins at the origin, so a terrain placed elsewhere
        // also flushes at its first cull.
        if (position.x != last.x || position.y != last.y || position.z != last.z)
        {
            last = position;
            terrain->Flush();
        }
        // The order counts: outdated records go first, pending changes then reach just the records
        // that remain, and GetRenderers returns one that is current. Collecting after GetRenderers
        // could move the records and leave `record` pointing at the wrong one.
        terrain->CollectUnusedRenderers(frame);
        terrain->ApplyPendingChanges();
        TerrainInstance::RendererRecord* record = terrain->GetRenderers(cameraInstanceID, cullingMask, frame);
        if (record == nullptr)
            continue;
        if (TerrainData* data = terrain->GetTerrainData().Get())
            data->GetSplatDatabase().RecalculateBaseMapIfStale();
        const int flags = terrain->editorRenderFlags;
        if ((flags & kTerrainDrawHeightmap) != 0 && record->terrainRenderer != nullptr && camera != nullptr)
        {
            // When the heightmap is the only thing drawn (flags equal to 1), no finite distance
            // exceeds the limit; with flags 7 the terrain's own setting applies, 1000 by default.
            const float basemapDistance = flags == kTerrainDrawHeightmap ? std::numeric_limits<float>::max() : terrain->basemapDistance;
            record->terrainRenderer->ComputeLOD(*camera, terrain->heightmapMaximumLOD, terrain->heightmapPixelError, basemapDistance);
        }
    }
    // Without a camera object the records are still made and refreshed above, but linking and
    // drawing are left out.
    if (camera == nullptr)
        return;
    // Every terrain has its levels before any is linked and restricted, so
    // the restriction sees each neighbour's final selection.
    for (TerrainInstance* terrain : m_VisibleTerrains)
        if (TerrainRenderer* renderer = PatchRendererOf(terrain, cameraInstanceID); renderer != nullptr && (terrain->editorRenderFlags & kTerrainDrawHeightmap) != 0)
            renderer->SetNeighbors(PatchRendererOf(terrain->GetLeftNeighbor(), cameraInstanceID), PatchRendererOf(terrain->GetTopNeighbor(), cameraInstanceID),
                                   PatchRendererOf(terrain->GetRightNeighbor(), cameraInstanceID),
                                   PatchRendererOf(terrain->GetBottomNeighbor(), cameraInstanceID));
    // The restriction is handed no neighbours, so the links have to be set on every renderer by
    // the pass before.
    for (TerrainInstance* terrain : m_VisibleTerrains)
        if (TerrainRenderer* renderer = PatchRendererOf(terrain, cameraInstanceID); renderer != nullptr && (terrain->editorRenderFlags & kTerrainDrawHeightmap) != 0)
            renderer->EnforceNeighborRestriction();
    // Drawing waits until the levels of all visible terrains are settled, since a restriction that
    // came later would not show in patches already submitted.
    for (TerrainInstance* terrain : m_VisibleTerrains)
    {
        TerrainRenderer* renderer = PatchRendererOf(terrain, cameraInstanceID);
        if (renderer != nullptr && (terrain->editorRenderFlags & kTerrainDrawHeightmap) != 0)
            renderer->RenderPatches(camera, LayerOf(*terrain), terrain->castShadows, terrain->materialTemplate.Get());
        // Finds the record the first pass made. Details do not depend on the heightmap flag: with
        // editorRenderFlags 4 they are drawn without the ground, provided foliage is on and the
        // distance exceeds 0.001.
        TerrainInstance::RendererRecord* record = terrain->GetRenderers(cameraInstanceID, cullingMask, frame);
        if (record != nullptr && record->detailRenderer != nullptr && (terrain->editorRenderFlags & kTerrainDrawDetails) != 0 &&
            terrain->drawTreesAndFoliage && terrain->detailObjectDistance > 0.001f)
            record->detailRenderer->Render(*camera, terrain->detailObjectDistance, LayerOf(*terrain), terrain->GetDetailObjectDensity(),
                                           terrain->collectDetailPatches);
        RenderTrees(*terrain, *camera, cameraInstanceID, cullingMask, frame);
    }
}

void TerrainManager::RenderTrees(TerrainInstance& terrain, Camera& camera, int cameraInstanceID, uint32_t cullingMask, int frame)
{
    // The negated comparison also turns away a distance that is not a number, which `treeDistance
    // <= 0.001f` would let through. CollectTreeRenderers uses the same three conditions, so keep
    // the two in step.
    if ((terrain.editorRenderFlags & kTerrainDrawTrees) == 0 || !terrain.drawTreesAndFoliage || !(terrain.treeDistance > 0.001f))
        return;
    TerrainInstance::RendererRecord* record = terrain.GetRenderers(cameraInstanceID, cullingMask, frame);
    if (record == nullptr || record->treeRenderer == nullptr)
        return;
    const int layer = LayerOf(terrain);
    const std::vector<Light*> lights = GetLightManager().GetLightsOfTypeForLayer(Light::kDirectional, layer);
    record->treeRenderer->Render(camera, lights, terrain.treeBillboardDistance, terrain.treeDistance, terrain.treeCrossFadeLength,
                                 terrain.treeMaximumFullLODCount, layer);
}

// Walks the active terrains rather than the visible list and leaves the mask test to GetRenderers,
// which returns null for a terrain the camera leaves out. It may build a record if no cull has
// made one yet.
void TerrainManager::CollectTreeRenderers(int cameraInstanceID, uint32_t cullingMask, int frame, std::vector<SceneNode>& nodes,
                                          std::vector<AABB>& bounds)
{
    for (TerrainInstance* terrain : m_ActiveTerrains)
    {
        if ((terrain->editorRenderFlags & kTerrainDrawTrees) == 0 || !terrain->drawTreesAndFoliage || !(terrain->treeDistance > 0.001f))
            continue;
        if (TerrainInstance::RendererRecord* record = terrain->GetRenderers(cameraInstanceID, cullingMask, frame))
            if (record->treeRenderer != nullptr)
                record->treeRenderer->CollectTreeRenderers(nodes, bounds);
    }
}

void TerrainManager::AddTerrainAndSetActive(TerrainInstance& terrain)
{
    // Adding a terrain again does not list it twice, which would cull and draw it twice, but it
    // does make it the active one.
    if (std::find(m_ActiveTerrains.begin(), m_ActiveTerrains.end(), &terrain) == m_ActiveTerrains.end())
        m_ActiveTerrains.push_back(&terrain);
    m_ActiveTerrain = &terrain;
}

void TerrainManager::RemoveTerrain(TerrainInstance& terrain)
{
    m_ActiveTerrains.erase(std::remove(m_ActiveTerrains.begin(), m_ActiveTerrains.end(), &terrain), m_ActiveTerrains.end());
    // No successor is chosen: once the active terrain is removed there is none until the next
    // AddTerrainAndSetActive.
    if (m_ActiveTerrain == &terrain)
        m_ActiveTerrain = nullptr;
}

namespace
{
void CullTerrainsForCamera(Camera& camera, int frame, std::vector<SceneNode>& treeNodes, std::vector<AABB>& treeBounds)
{
    if (ITerrainManager* manager = GetTerrainManagerInterface())
    {
        // Culling goes first because it flushes moved terrains and applies pending changes; tree
        // renderers collected before that could be destroyed by it.
        manager->CullAllTerrains(camera.GetInstanceID(), camera.GetCullingMask(), frame);
        manager->CollectTreeRenderers(camera.GetInstanceID(), camera.GetCullingMask(), frame, treeNodes, treeBounds);
    }
}
} // namespace

void TerrainManager::UnloadTerrainsFromGfxDevice()
{
    for (TerrainInstance* terrain : m_ActiveTerrains)
    {
        // A copy: the records are not to change under the walk.
        const std::vector<TerrainInstance::RendererRecord> records = terrain->GetRecords();
        // The copied records share their renderer pointers with the originals, so this unloads the
        // live renderers. The records themselves stay, ready for ReloadTerrainsToGfxDevice.
        for (const TerrainInstance::RendererRecord& record : records)
            if (record.terrainRenderer != nullptr)
                record.terrainRenderer->UnloadVBOs();
    }
}

void TerrainManager::ReloadTerrainsToGfxDevice()
{
    for (TerrainInstance* terrain : m_ActiveTerrains)
        for (const TerrainInstance::RendererRecord& record : terrain->GetRecords())
            if (record.terrainRenderer != nullptr)
                record.terrainRenderer->ReloadVBOs();
}

namespace
{
// The device's resource reload after a lost context: the patch buffers of
// the old context are gone with it.
void ReloadTerrainsAfterLostContext()
{
    if (ITerrainManager* manager = GetTerrainManagerInterface())
    {
        // Two full walks: every terrain lets go of its buffers before any terrain makes new ones.
        manager->UnloadTerrainsFromGfxDevice();
        manager->ReloadTerrainsToGfxDevice();
    }
}
} // namespace

// A repeated call keeps the installed manager, and with it the active terrains, and merely sets
// the same callbacks again.
void TerrainManager::InitializeClass()
{
    if (GetTerrainManagerInterface() == nullptr)
        SetTerrainManagerInterface(TEVLO_NEW(TerrainManager, kMemTerrain)());
    SetTerrainCullingFunction(&CullTerrainsForCamera);
    SetGfxReloadFunction(kGfxReloadDeviceBuffers, &ReloadTerrainsAfterLostContext);
}

// Takes things down in reverse: the callbacks are unhooked first, then the interface is cleared,
// and only then is the manager deleted, so neither callback can reach it while it is being
// destroyed. With no manager installed, nothing is deleted.
void TerrainManager::CleanupClass()
{
    SetGfxReloadFunction(kGfxReloadDeviceBuffers, nullptr);
    SetTerrainCullingFunction(nullptr);
    ITerrainManager* manager = GetTerrainManagerInterface();
    SetTerrainManagerInterface(nullptr);
    if (manager != nullptr)
        TEVLO_DELETE(manager, kMemTerrain);
}
