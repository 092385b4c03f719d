#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/Vector3.h"

class Camera;
class Object;
struct SceneNode;
class Heightmap;
class KitHeightField;
class TerrainInstance;

// The manager's terrain lists, counted with the renderers' memory.
using TerrainInstanceList = std::vector<TerrainInstance*, StlAllocatorWithLabel<TerrainInstance*, kMemRenderer>>;

// How other subsystems reach the terrains (GetTerrainManagerInterface); the
// slot is null while the terrain module is absent.
class ITerrainManager
{
public:
    virtual ~ITerrainManager() = default;
    // The heightmap's physics height field, made on first request; null
    // without a physics module.
    virtual KitHeightField* GetHeightField(Heightmap& heightmap) = 0;
    virtual int GetDefaultMaterialIndex(const Heightmap& heightmap) = 0;
    virtual Vector3f GetTerrainSize(const Heightmap& heightmap) = 0;
    // The world height below `position` of a terrain data placed at
    // `terrainPosition`; false when the object is no terrain data or the
    // position is off the terrain.
    virtual bool GetInterpolatedHeight(const Object* terrainData, const Vector3f& terrainPosition, const Vector3f& position, float& height) = 0;
    virtual void SetLightmapIndexOnAllTerrains(int index) = 0;
    // Readies the active terrains that a camera (by instance ID, with its
    // culling mask) sees at frame `frame`: a terrain that moved drops its
    // renderers, unused records are collected, pending changes applied and
    // the camera's record made. The terrains culled are listed in order.
    virtual void CullAllTerrains(int cameraInstanceID, uint32_t cullingMask, int frame) = 0;
    virtual const TerrainInstanceList& GetVisibleTerrains() = 0;
    // Appends the mesh trees that the camera's last cull of the terrains
    // drew to the camera's node and bounds lists.
    virtual void CollectTreeRenderers(int cameraInstanceID, uint32_t cullingMask, int frame, std::vector<SceneNode>& nodes,
                                      std::vector<AABB>& bounds) = 0;
    // Enabled terrains in the order they were enabled; the one enabled last
    // is the active terrain until it is disabled.
    virtual void AddTerrainAndSetActive(TerrainInstance& terrain) = 0;
    virtual void RemoveTerrain(TerrainInstance& terrain) = 0;
    virtual TerrainInstance* GetActiveTerrain() = 0;
    virtual const TerrainInstanceList& GetActiveTerrains() = 0;
    // After the device lost its context: every renderer of every active
    // terrain gives its patch buffers back, and builds them at its next draw.
    virtual void UnloadTerrainsFromGfxDevice() = 0;
    virtual void ReloadTerrainsToGfxDevice() = 0;
};

class TerrainManager final : public ITerrainManager
{
public:
    KitHeightField* GetHeightField(Heightmap& heightmap) override;
    int GetDefaultMaterialIndex(const Heightmap& heightmap) override;
    Vector3f GetTerrainSize(const Heightmap& heightmap) override;
    bool GetInterpolatedHeight(const Object* terrainData, const Vector3f& terrainPosition, const Vector3f& position, float& height) override;
    void SetLightmapIndexOnAllTerrains(int index) override;
    void CullAllTerrains(int cameraInstanceID, uint32_t cullingMask, int frame) override;
    const TerrainInstanceList& GetVisibleTerrains() override { return m_VisibleTerrains; }
    void CollectTreeRenderers(int cameraInstanceID, uint32_t cullingMask, int frame, std::vector<SceneNode>& nodes,
                              std::vector<AABB>& bounds) override;
    void AddTerrainAndSetActive(TerrainInstance& terrain) override;
    void RemoveTerrain(TerrainInstance& terrain) override;
    TerrainInstance* GetActiveTerrain() override { return m_ActiveTerrain; }
    const TerrainInstanceList& GetActiveTerrains() override { return m_ActiveTerrains; }
    void UnloadTerrainsFromGfxDevice() override;
    void ReloadTerrainsToGfxDevice() override;

    // The manager's life: from the terrain classes' start to their end.
    static void InitializeClass();
    static void CleanupClass();

private:
    void RenderTrees(TerrainInstance& terrain, Camera& camera, int cameraInstanceID, uint32_t cullingMask, int frame);

    TerrainInstanceList m_VisibleTerrains;
    TerrainInstanceList m_ActiveTerrains;
    TerrainInstance* m_ActiveTerrain = nullptr;
};
