#pragma once
#include "Runtime/Core/Vector3.h"
#include "Runtime/Navigation/Core/NavMeshQuery.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"

#include <cstdint>
#include <vector>

class dtNavMesh;

// A terrain whose heightmap refines the heights on the navigation mesh.
struct HeightmapData
{
    Vector3f position = Vector3f(0, 0, 0);
    PPtr<Object> terrainData;

    static const char* GetTypeString() { return "HeightmapData"; }
    template<class T> void Transfer(T& transfer);
};

// Heights on the navigation mesh from the tile's height-mesh triangles and
// from terrains. The crowd's worker jobs call it during the crowd update, so
// it reads only what the main thread resolved before (ResolveTerrains).
class HeightMeshQuery : public dtHeightQuery
{
public:
    struct ResolvedTerrain
    {
        const Object* terrainData;
        Vector3f position;
    };

    HeightMeshQuery(const std::vector<HeightmapData>* heightmaps, float verticalOffset)
        : m_Heightmaps(heightmaps), m_VerticalOffset(verticalOffset)
    {
    }

    NavStatus getHeight(const dtMeshTile* tile, const NavPoly* poly, const float* pos, float* height) const override;

    // Main thread: looks the heightmap list's terrain data up again. Entries
    // whose data is gone give no terrain height.
    void ResolveTerrains();
    float GetVerticalOffset() const { return m_VerticalOffset; }
    const std::vector<ResolvedTerrain>& GetResolvedTerrains() const { return m_Resolved; }

private:
    const std::vector<HeightmapData>* m_Heightmaps;
    float m_VerticalOffset;
    std::vector<ResolvedTerrain> m_Resolved;
};

// The asset carrying a scene's baked navigation mesh: the tile set as bytes
// and the terrains that refine its heights, turned at load into the mesh,
// a query over it and the height query.
class NavMesh : public NamedObject
{
public:
    TEVLO_CLASS(NavMesh, NamedObject)
    static constexpr int kQueryNodes = 2048;

    NavMesh(MemoryLabel label, ObjectCreationMode mode);
    ~NavMesh() override;
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    void AwakeFromLoad(int awakeMode) override;
    TEVLO_DECLARE_TRANSFERS();

    // (Re)builds the run-time objects from the stored bytes.
    void Create();
    // Releases them; the manager unloads first when it simulates this mesh.
    void Destroy();

    dtNavMesh* GetNavMesh() const { return m_Mesh; }
    dtNavMeshQuery* GetNavMeshQuery() const { return m_Query; }
    HeightMeshQuery* GetHeightMeshQuery() const { return m_HeightQuery; }

    // Changing the bytes asks for a new build at the next awake.
    std::vector<uint8_t>& GetMeshData()
    {
        m_BuiltFromStoredBytes = false;
        return m_MeshData;
    }
    const std::vector<uint8_t>& GetMeshData() const { return m_MeshData; }
    std::vector<HeightmapData>& GetHeightmaps() { return m_Heightmaps; }

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);

    std::vector<uint8_t> m_MeshData;
    std::vector<HeightmapData> m_Heightmaps;
    dtNavMesh* m_Mesh = nullptr;
    dtNavMeshQuery* m_Query = nullptr;
    HeightMeshQuery* m_HeightQuery = nullptr;
    // The run-time objects were built from the bytes as they stand.
    bool m_BuiltFromStoredBytes = false;
};
