/*
 * Builds the run-time navigation objects from an asset's stored bytes and answers height queries
 * from detail triangles and terrains. Reading new bytes clears a flag, and the awake that follows
 * runs Create, which tears down the old objects before it makes the mesh, then the query over it,
 * then the height query if one is needed. The height query points into the asset's own heightmap
 * list and is in turn pointed to by the query, so teardown runs in the opposite direction to the
 * build.
 */
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Navigation/Core/NavGeometry.h"
#include "Runtime/Navigation/Core/NavMesh.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

#include <cmath>
#include <new>
#include <type_traits>

template<class T>
void HeightmapData::Transfer(T& transfer)
{
    transfer.Transfer(position, "position");
    transfer.Transfer(terrainData, "terrainData");
}

// ---- The height query

void HeightMeshQuery::ResolveTerrains()
{
    // Cleared before the null check, so that a query without a list also ends up with no terrains.
    m_Resolved.clear();
    if (m_Heightmaps == nullptr)
        return;
    for (const HeightmapData& entry : *m_Heightmaps)
    {
        // Entries without live data are skipped, so indices here need not match those of the
        // heightmap list.
        if (Object* data = entry.terrainData.Get())
            m_Resolved.push_back({data, entry.position});
    }
}

NavStatus HeightMeshQuery::getHeight(const dtMeshTile* tile, const NavPoly* poly, const float* pos, float* height) const
{
    // "Nearest" is measured from a point raised by the offset, so a surface slightly above pos can
    // win. With pos y 2 and offset 0.42 the reference is 2.42, and a surface at 2.3 beats one at
    // 1.9.
    const float s[3] = {pos[0], pos[1] + m_VerticalOffset, pos[2]};

    // The polygon's height-mesh triangles: the one under s whose height is
    // nearest s.y.
    bool haveDetail = false;
    float detailHeight = 0.0f;
    if (tile != nullptr && tile->header != nullptr && poly != nullptr && tile->detailMeshes != nullptr && tile->polys != nullptr)
    {
        const ptrdiff_t polyIndex = poly - tile->polys;
        // Detail meshes are indexed like the polygons. Polygons from offMeshBase on are left out,
        // as is a pointer from outside this tile's array.
        if (polyIndex >= 0 && polyIndex < tile->header->detailMeshCount && polyIndex < tile->header->offMeshBase)
        {
            const NavPolyDetail& detail = tile->detailMeshes[polyIndex];
            for (int t = 0; t < detail.triCount; ++t)
            {
                // Triangles are stored as four 16-bit values, of which the first three are the
                // corners.
                const uint16_t* tri = &tile->detailTris[(detail.triBase + uint32_t(t)) * 4];
                const float* v[3];
                for (int k = 0; k < 3; ++k)
                {
                    // A corner below vertCount is one of the polygon's own vertices; the rest
                    // count on into the detail vertices. With vertCount 4 and vertBase 10, corner
                    // 5 is detail vertex 11, whose floats start at 33.
                    if (tri[k] < poly->vertCount)
                        v[k] = &tile->verts[poly->verts[tri[k]] * 3];
                    else
                        v[k] = &tile->detailVerts[(detail.vertBase + uint32_t(tri[k] - poly->vertCount)) * 3];
                }
                float h = 0.0f;
                if (closestHeightPointTriangle(s, v[0], v[1], v[2], h))
                {
                    if (!haveDetail || std::fabs(h - s[1]) < std::fabs(detailHeight - s[1]))
                        detailHeight = h;
                    haveDetail = true;
                }
            }
        }
    }

    // The terrains under s: the height nearest s.y.
    bool haveTerrain = false;
    float terrainHeight = 0.0f;
    if (ITerrainManager* terrains = GetTerrainManagerInterface())
    {
        const Vector3f at(s[0], s[1], s[2]);
        auto consider = [&](const Object* terrainData, const Vector3f& position) {
            float h = 0.0f;
            if (terrains->GetInterpolatedHeight(terrainData, position, at, h))
            {
                if (!haveTerrain || std::fabs(h - s[1]) < std::fabs(terrainHeight - s[1]))
                    terrainHeight = h;
                haveTerrain = true;
            }
        };
        // The main thread looks each terrain data up at the call: one
        // destroyed since the crowd's last update is never touched. Jobs read
        // what the main thread resolved before the update they run in.
        if (CurrentThreadIsMainThread())
        {
            if (m_Heightmaps != nullptr)
                for (const HeightmapData& entry : *m_Heightmaps)
                    if (const Object* data = entry.terrainData.Get())
                        consider(data, entry.position);
        }
        else
            for (const ResolvedTerrain& entry : m_Resolved)
                consider(entry.terrainData, entry.position);
    }

    // On an exact tie the terrain wins, because the comparison is strict.
    if (haveDetail && haveTerrain)
        *height = std::fabs(detailHeight - s[1]) < std::fabs(terrainHeight - s[1]) ? detailHeight : terrainHeight;
    else if (haveDetail)
        *height = detailHeight;
    else if (haveTerrain)
        *height = terrainHeight;
    else
    {
        *height = pos[1];
        // Even on failure the output is written, with the caller's own height and without the
        // offset.
        return kNavFailure;
    }
    return kNavSuccess;
}

// ---- The asset

NavMesh::NavMesh(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

NavMesh::~NavMesh()
{
    Destroy();
}

void NavMesh::AwakeFromLoad(int awakeMode)
{
    NamedObject::AwakeFromLoad(awakeMode);
    // The scene's settings may have awoken first and built (and loaded)
    // the mesh from these very bytes; building again would unload it.
    if (!m_BuiltFromStoredBytes)
        Create();
}

template<class TransferFunction>
void NavMesh::TransferFields(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    // Freshly read bytes no longer match the built objects, so the next awake has to build again.
    if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
        m_BuiltFromStoredBytes = false;
    // The remap pass concerns references only, and the terrain data pointers are the only ones
    // this class adds.
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        for (HeightmapData& entry : m_Heightmaps)
            transfer.Transfer(entry.terrainData, "terrainData");
    }
    else
    {
        transfer.Transfer(m_MeshData, "m_MeshData");
        // The byte array can have any length, so the stream is realigned before the heightmaps.
        transfer.Align();
        transfer.Transfer(m_Heightmaps, "m_Heightmaps");
    }
}

TEVLO_IMPLEMENT_TRANSFERS(NavMesh);

void NavMesh::Destroy()
{
    // The manager lets go first, while the mesh and the query still exist.
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->UnloadIfCurrent(m_Mesh);
    // Detached before deletion, so the query does not hold a pointer to a deleted height query.
    // The pointers are nulled as they go, which lets Create, its failure paths and the destructor
    // all call this.
    if (m_Query != nullptr)
        m_Query->setHeightQuery(nullptr);
    destroyNavMeshQuery(m_Query);
    m_Query = nullptr;
    TEVLO_DELETE(m_HeightQuery, kMemNavigation);
    m_HeightQuery = nullptr;
    TEVLO_DELETE(m_Mesh, kMemNavigation);
    m_Mesh = nullptr;
}

void NavMesh::Create()
{
    Destroy();
    // Set before the outcome is known: empty or broken bytes are not tried again at awake until
    // they are read or handed out anew.
    m_BuiltFromStoredBytes = true;
    if (m_MeshData.empty())
        return;

    bool failed = false;
    m_Mesh = TEVLO_NEW(dtNavMesh, kMemNavigation)();
    // The size limit comes before the call because the byte count is passed as an int.
    if (m_Mesh == nullptr || m_MeshData.size() > size_t(INT32_MAX) ||
        NavStatusFailed(m_Mesh->initFromTileSet(m_MeshData.data(), int(m_MeshData.size()))))
        failed = true;
    else if (m_Mesh->getTileCount() == 0)
    {
        // A tile set without tiles counts as empty, not as an error, so nothing is logged.
        Destroy();
        return;
    }
    else if ((m_Query = createNavMeshQuery(m_Mesh, kQueryNodes)) == nullptr)
        failed = true;

    if (failed)
    {
        LogMessage("Creating NavMesh failed", 0, "", __LINE__, kLogModeError, GetInstanceID(), 0);
        Destroy();
        return;
    }

    // The first tile's flags and climb stand for the whole mesh.
    const dtMeshTile* tile = m_Mesh->getTile(0);
    if (tile == nullptr || tile->header == nullptr)
        return;
    // With detail meshes in the tiles and no terrains to add, the query works without a height
    // query.
    if ((tile->header->meshFlags & kNavTileNoDetail) == 0 && m_Heightmaps.empty())
    {
        TEVLO_DELETE(m_HeightQuery, kMemNavigation);
        m_HeightQuery = nullptr;
        m_Query->setHeightQuery(nullptr);
        return;
    }
    // A climb of 0.4 gives an offset of 0.42; a non-finite one would spoil every height
    // comparison, so it becomes 0.
    float climb = tile->header->walkableClimb;
    if (!std::isfinite(climb))
        climb = 0.0f;
    if (m_HeightQuery == nullptr)
        m_HeightQuery = TEVLO_NEW(HeightMeshQuery, kMemNavigation)(&m_Heightmaps, 1.05f * climb);
    if (m_HeightQuery == nullptr)
    {
        LogMessage("Creating NavMesh failed", 0, "", __LINE__, kLogModeError, GetInstanceID(), 0);
        Destroy();
        return;
    }
    // Resolved before the query gets it, so that worker threads find the terrains from their first
    // call.
    m_HeightQuery->ResolveTerrains();
    m_Query->setHeightQuery(m_HeightQuery);
}
