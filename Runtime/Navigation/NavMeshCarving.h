#pragma once
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Vector3.h"

#include <vector>

class NavMesh;
class NavMeshObstacle;
class dtNavMesh;

// What the carving step knows of one carving obstacle: its pose and box as
// last carved.
struct NavMeshCarveRecord
{
    Matrix4x4f matrix;
    Vector3f extents = Vector3f(0, 0, 0);
    MinMaxAABB bounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    NavMeshObstacle* obstacle = nullptr;
};

// Cuts the boxes of carving obstacles out of the loaded navigation mesh,
// tile by tile, each touched tile first reloaded from the asset's baked
// bytes.
class NavMeshCarving
{
public:
    static constexpr int kMaxPolygons = 4096;
    // Vertex indices are 16-bit and 0xFFFF ends a weld chain.
    static constexpr int kMaxVertices = 65534;

    void AddObstacle(NavMeshObstacle& obstacle, int& handle);
    // The record's area is restored at the next update.
    void RemoveObstacle(int& handle);
    // A freshly loaded mesh is as baked: areas of the mesh before need no
    // restoring.
    void ForgetDirtyBounds() { m_DirtyBounds.clear(); }
    // True when any tile was reloaded or carved.
    bool Update();
    // The same over a given asset (tests and benchmarks).
    bool Update(NavMesh& asset);

    int GetRecordCount() const { return int(m_Records.size()); }
    const NavMeshCarveRecord& GetRecord(int i) const { return m_Records[size_t(i)]; }
    int GetDirtyBoundsCount() const { return int(m_DirtyBounds.size()); }

private:
    std::vector<NavMeshCarveRecord> m_Records;
    std::vector<MinMaxAABB> m_DirtyBounds;
};

// Reloads tile slot `tileIndex` of `mesh` from the tile set `bytes` and, with
// records, carves them out of it. False when the tile could not be put back.
bool NavMeshReloadTile(dtNavMesh& mesh, const std::vector<unsigned char>& bytes, int tileIndex);
// Carves the records (already in their stable order) out of tile slot
// `tileIndex`; false when the tile was left as it was.
bool NavMeshCarveTile(dtNavMesh& mesh, int tileIndex, const std::vector<const NavMeshCarveRecord*>& records);
