#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Vector3.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Terrain/TerrainData.h"

class GameObject;
class Material;
class TerrainRenderer;
class TreeRenderer;
class DetailRenderer;

// What a terrain draws: 1 heightmap, 2 trees, 4 details.
enum TerrainRenderFlags : int
{
    kTerrainDrawHeightmap = 1,
    kTerrainDrawTrees = 2,
    kTerrainDrawDetails = 4,
    kTerrainDrawAll = 7,
};

// The native side of a terrain component: its settings as the renderers read
// them, its renderers per camera, and what the component forwards to it.
class TerrainInstance
{
public:
    // Records unused for longer than this many frames are dropped.
    static constexpr int kUnusedFramesBeforeCollect = 100;

    // The renderers of one camera. The camera is held by its instance ID, so
    // a destroyed camera's record is dropped at the next cull. The record
    // owns its renderers.
    struct RendererRecord
    {
        int cameraInstanceID = 0;
        TerrainRenderer* terrainRenderer = nullptr;
        TreeRenderer* treeRenderer = nullptr;
        DetailRenderer* detailRenderer = nullptr;
        int lastUsedFrame = 0;
    };

    explicit TerrainInstance(GameObject* gameObject);
    ~TerrainInstance();
    TerrainInstance(const TerrainInstance&) = delete;
    TerrainInstance& operator=(const TerrainInstance&) = delete;

    PPtr<TerrainData> GetTerrainData() const { return m_TerrainData; }
    void SetTerrainData(PPtr<TerrainData> data) { m_TerrainData = data; }
    GameObject* GetGameObject() const { return m_GameObject; }

    void OnEnable();
    void OnDisable();
    Vector3f GetPosition() const;
    void SetNeighbors(TerrainInstance* left, TerrainInstance* top, TerrainInstance* right, TerrainInstance* bottom);
    TerrainInstance* GetLeftNeighbor() const { return m_Left; }
    TerrainInstance* GetRightNeighbor() const { return m_Right; }
    TerrainInstance* GetTopNeighbor() const { return m_Top; }
    TerrainInstance* GetBottomNeighbor() const { return m_Bottom; }

    void SetLightmapIndex(int index);
    int GetLightmapIndex() const { return m_LightmapIndex; }
    int GetLightmapSize() const { return m_LightmapSize; }
    // The size is fixed: setting it does nothing.
    void SetLightmapSize(int) {}
    void SetDetailObjectDensity(float density);
    float GetDetailObjectDensity() const { return m_DetailObjectDensity; }

    // Height above the terrain's own position below `position`; 0 without
    // terrain data.
    float SampleHeight(const Vector3f& position) const;
    // Repairs the patches whose errors are marked invalid; trees then stand
    // on the repaired surface.
    void ApplyDelayedHeightmapModification();
    // 1 when the tree was added, 0 when refused or without terrain data.
    int AddTreeInstance(const TreeInstance& tree);
    // The number of trees removed; 0 without terrain data.
    int RemoveTrees(const Vector2f& position, float radius, int prototypeIndex);

    void OnTerrainChanged(int flags);
    int GetPendingChanges() const { return m_PendingChanges; }
    void ApplyPendingChanges();
    // Drops every camera's renderers.
    void Flush();
    // The record of the camera, made when missing; null when the camera's
    // culling mask leaves the terrain out or there is no terrain data.
    RendererRecord* GetRenderers(int cameraInstanceID, uint32_t cullingMask, int frame);
    // Drops the records of cameras that are gone or unused for more than
    // kUnusedFramesBeforeCollect frames.
    void CollectUnusedRenderers(int frame);
    // The terrain renderer of the render manager's current camera; null
    // without one, before that camera culled the terrain, or when its
    // culling mask leaves the terrain out.
    TerrainRenderer* GetTerrainRendererForCurrentCamera() const;
    const std::vector<RendererRecord>& GetRecords() const { return m_Records; }
    // The position seen at the last cull; a change flushes the renderers.
    Vector3f& GetLastPosition() { return m_LastPosition; }

    float heightmapPixelError = 5.0f;
    int32_t heightmapMaximumLOD = 0;
    float basemapDistance = 1000.0f;
    float treeDistance = 5000.0f;
    float treeBillboardDistance = 50.0f;
    float treeCrossFadeLength = 5.0f;
    int32_t treeMaximumFullLODCount = 50;
    float detailObjectDistance = 80.0f;
    bool castShadows = true;
    bool drawTreesAndFoliage = true;
    bool collectDetailPatches = true;
    PPtr<Material> materialTemplate;
    int32_t editorRenderFlags = kTerrainDrawAll;

private:
    PPtr<TerrainData> m_TerrainData;
    Vector3f m_LastPosition = Vector3f(0.0f, 0.0f, 0.0f);
    GameObject* m_GameObject;
    int32_t m_LightmapIndex = -1;
    int32_t m_LightmapSize = 1024;
    float m_DetailObjectDensity = 1.0f;
    TerrainInstance* m_Left = nullptr;
    TerrainInstance* m_Right = nullptr;
    TerrainInstance* m_Bottom = nullptr;
    TerrainInstance* m_Top = nullptr;
    int32_t m_PendingChanges = 0;
    std::vector<RendererRecord> m_Records;
};
