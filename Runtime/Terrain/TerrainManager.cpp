#include "Runtime/Terrain/TerrainManager.h"
#include <algorithm>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"

KitHeightField* TerrainManager::GetHeightField(Heightmap& heightmap) { return heightmap.GetPhysicsHeightField(); }

int TerrainManager::GetDefaultMaterialIndex(const Heightmap& heightmap) { return heightmap.GetDefaultMaterialIndex(); }

Vector3f TerrainManager::GetTerrainSize(const Heightmap& heightmap) { return heightmap.GetSize(); }

bool TerrainManager::GetInterpolatedHeight(const Object* object, const Vector3f& terrainPosition, const Vector3f& position, float& height)
{
    const TerrainData* data = dynamic_cast<const TerrainData*>(object);
    if (data == nullptr)
        return false;
    const Heightmap& heightmap = data->GetHeightmap();
    const Vector3f size = heightmap.GetSize();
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

void TerrainManager::CullAllTerrains(int cameraInstanceID, uint32_t cullingMask, int frame)
{
    m_VisibleTerrains.clear();
    for (TerrainInstance* terrain : m_ActiveTerrains)
    {
        const GameObject* go = terrain->GetGameObject();
        const int layer = go != nullptr ? int(go->GetLayer() & 31) : 0;
        if ((cullingMask & (1u << layer)) == 0)
            continue;
        m_VisibleTerrains.push_back(terrain);
        const Vector3f position = terrain->GetPosition();
        Vector3f& last = terrain->GetLastPosition();
        if (position.x != last.x || position.y != last.y || position.z != last.z)
        {
            last = position;
            terrain->Flush();
        }
        terrain->CollectUnusedRenderers(frame);
        terrain->ApplyPendingChanges();
        terrain->GetRenderers(cameraInstanceID, cullingMask, frame);
    }
}

void TerrainManager::AddTerrainAndSetActive(TerrainInstance& terrain)
{
    if (std::find(m_ActiveTerrains.begin(), m_ActiveTerrains.end(), &terrain) == m_ActiveTerrains.end())
        m_ActiveTerrains.push_back(&terrain);
    m_ActiveTerrain = &terrain;
}

void TerrainManager::RemoveTerrain(TerrainInstance& terrain)
{
    m_ActiveTerrains.erase(std::remove(m_ActiveTerrains.begin(), m_ActiveTerrains.end(), &terrain), m_ActiveTerrains.end());
    if (m_ActiveTerrain == &terrain)
        m_ActiveTerrain = nullptr;
}

void TerrainManager::InitializeClass()
{
    if (GetTerrainManagerInterface() == nullptr)
        SetTerrainManagerInterface(TEVLO_NEW(TerrainManager, kMemTerrain)());
}

void TerrainManager::CleanupClass()
{
    ITerrainManager* manager = GetTerrainManagerInterface();
    SetTerrainManagerInterface(nullptr);
    if (manager != nullptr)
        TEVLO_DELETE(manager, kMemTerrain);
}
