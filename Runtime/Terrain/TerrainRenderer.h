#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Meshes/IntermediateRenderer.h"
#include "Runtime/Objects/PPtr.h"

class Camera;
class Material;
class TerrainData;
class VBO;

// One drawable patch of a terrain's quadtree for one camera.
struct TerrainPatch
{
    enum State
    {
        kHidden = 0,
        kSplit = 1,
        kDrawn = 2,
    };
    enum Flags
    {
        kFlagSplat = 1 << 0,       // within the basemap distance
        kFlagVertices = 1 << 1,    // vertices must be rebuilt
        kFlagIndices = 1 << 2,     // indices must be rebuilt
    };

    VBO* vertexBuffer = nullptr;
    int32_t firstIndex = 0;
    int32_t indexCount = 0;
    int32_t primitiveType = kPrimitiveTriangleStrip;
    int32_t firstVertex = 0;
    int32_t vertexCount = 0;
    AABB localBounds;
    int32_t edgeMask = -1;
    float error = 1.0f;
    int32_t state = kHidden;
    int32_t previousState = kHidden;
    int32_t x = 0;
    int32_t z = 0;
    int32_t level = 0;
    AABB worldBounds;
    uint8_t flags = 0;
};

// Draws one terrain for one camera as a quadtree of patches whose level of
// detail follows the camera. Neighbouring terrains of the same camera are
// linked so that patches along shared borders stay within one level and
// stitch their finer side.
class TerrainRenderer
{
public:
    enum Side
    {
        kTop = 0,    // +z
        kRight = 1,  // +x
        kBottom = 2, // −z
        kLeft = 3,   // −x
    };

    TerrainRenderer(TerrainData* terrainData, const Vector3f& position, int lightmapIndex);
    ~TerrainRenderer();
    TerrainRenderer(const TerrainRenderer&) = delete;
    TerrainRenderer& operator=(const TerrainRenderer&) = delete;

    void SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom);
    TerrainRenderer* GetNeighbor(Side side) const { return m_Neighbors[side]; }

    // The terrain data drawn, or null once it is gone.
    TerrainData* GetTerrainData() const;
    int GetLevels() const { return m_Levels; }
    const Vector3f& GetPosition() const { return m_Position; }

private:
    TerrainRenderer* m_Neighbors[4] = {};
    Vector3f m_Scale;
    std::vector<TerrainPatch> m_Patches;
    int32_t m_Levels = 0;
    Vector3f m_Position;
    PPtr<TerrainData> m_TerrainData;
    int32_t m_LightmapIndex = -1;
};
