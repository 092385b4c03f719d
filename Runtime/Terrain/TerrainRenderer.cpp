#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TerrainData.h"

TerrainRenderer::TerrainRenderer(TerrainData* terrainData, const Vector3f& position, int lightmapIndex)
    : m_Position(position), m_TerrainData(terrainData), m_LightmapIndex(lightmapIndex)
{
    if (terrainData != nullptr)
    {
        m_Scale = terrainData->GetHeightmap().GetScale();
        m_Levels = terrainData->GetHeightmap().GetLevels();
    }
}

TerrainRenderer::~TerrainRenderer() = default;

void TerrainRenderer::SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom)
{
    m_Neighbors[kLeft] = left;
    m_Neighbors[kTop] = top;
    m_Neighbors[kRight] = right;
    m_Neighbors[kBottom] = bottom;
}

TerrainData* TerrainRenderer::GetTerrainData() const
{
    return m_TerrainData;
}
