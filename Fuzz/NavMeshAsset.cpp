// Fuzzed bytes as a whole serialized navigation mesh asset: read as a load
// does, awoken (which builds the mesh, its query and the height query), then
// a path searched from the first polygon of the first tile to the far corner
// of the mesh, with its straight path and the heights along it. A damaged
// asset must be refused with an error or loaded, never crash or read outside
// its bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include "Fuzz/FuzzRuntime.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Navigation/Core/NavMesh.h"
#include "Runtime/Navigation/Core/NavMeshQuery.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavigationModule.h"
#include "Runtime/Navigation/TileBuilder/NavTileBuilder.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"

namespace
{
void Start()
{
    StartRuntimeForFuzzing();
    InstallPhysicsModule();
    InstallTerrainModule();
    InstallNavigationModule();
    InstallPlayerEngineServices();
    RegisterPlayerClasses();
    InitializeEngineWithoutGraphics();
}

NavMesh* MakeAsset()
{
    auto* mesh = static_cast<NavMesh*>(Object::Produce(NavMesh::kClassID, 0, kMemNavigation, kCreateObjectDefault));
    if (mesh == nullptr)
        std::abort();
    mesh->Reset();
    return mesh;
}

// A stored asset as the data builder writes it: a floor of 2 x 2 baked tiles
// of 4 x 4 quads with their detail meshes, and one heightmap entry, so that
// overwritten bytes reach the tile set, its tiles and the list behind them.
std::vector<uint8_t> SeedAsset()
{
    NavTileBytes set;
    if (!NavBuildGridTileSet(2, 2, 8.0f, 4, 0.0f, set))
        std::abort();
    NavMesh* source = MakeAsset();
    source->GetMeshData().assign(set.begin(), set.end());
    source->GetHeightmaps().push_back({Vector3f(1, 2, 3), PPtr<Object>()});
    ByteVector bytes;
    {
        MemoryCacheWriter storage(bytes);
        BinaryWriteTransfer write;
        write.GetCachedWriter().InitWrite(storage);
        source->Transfer(write);
        write.GetCachedWriter().CompleteWriting();
    }
    Object::DestroyImmediate(source);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Even first byte: the input itself; odd: the seed with (position low,
// position high, value) triples written over it.
std::vector<uint8_t> Shape(const uint8_t* data, size_t size, const std::vector<uint8_t>& seed)
{
    if ((data[0] & 1) == 0)
        return std::vector<uint8_t>(data + 1, data + size);
    std::vector<uint8_t> bytes = seed;
    for (size_t i = 1; i + 2 < size; i += 3)
        bytes[(size_t(data[i]) | size_t(data[i + 1]) << 8) % bytes.size()] = data[i + 2];
    return bytes;
}

// The search a destination asks for: from the middle of the first polygon
// of the first tile to the polygon nearest the far corner of the mesh.
void RequestPath(const NavMesh& asset)
{
    const dtNavMesh* mesh = asset.GetNavMesh();
    dtNavMeshQuery* query = asset.GetNavMeshQuery();
    if (mesh == nullptr)
        return;
    if (query == nullptr || mesh->getTileCount() == 0)
        std::abort();
    const dtMeshTile* first = nullptr;
    const dtMeshTile* last = nullptr;
    for (int i = 0; i < mesh->getMaxTiles(); ++i)
    {
        const dtMeshTile* tile = mesh->getTile(i);
        if (tile == nullptr || tile->header == nullptr)
            continue;
        if (first == nullptr)
            first = tile;
        last = tile;
    }
    if (first == nullptr || first->header->polyCount == 0)
        return;
    const unsigned int startRef = mesh->getPolyRefBase(first);
    if (!mesh->isValidPolyRef(startRef))
        std::abort();
    const NavTileHeader& h = *first->header;
    const float middle[] = {(h.bmin[0] + h.bmax[0]) * 0.5f, (h.bmin[1] + h.bmax[1]) * 0.5f, (h.bmin[2] + h.bmax[2]) * 0.5f};
    float startPos[3], height = 0.0f;
    if (NavStatusFailed(query->closestPointOnPoly(startRef, middle, startPos)))
        return;
    query->getPolyHeight(startRef, startPos, &height);

    const NavTileHeader& lh = *last->header;
    const float corner[] = {lh.bmax[0] - 0.5f, lh.bmin[1], lh.bmax[2] - 0.5f};
    const float extents[] = {2.0f, 4.0f, 2.0f};
    dtQueryFilter filter;
    unsigned int endRef = 0;
    float endPos[3];
    query->findNearestPoly(corner, extents, filter, &endRef, endPos);
    if (endRef == 0)
        endRef = startRef, endPos[0] = startPos[0], endPos[1] = startPos[1], endPos[2] = startPos[2];
    if (NavStatusFailed(query->initSlicedFindPath(startRef, endRef, startPos, endPos, &filter)))
        return;
    int done = 0;
    query->updateSlicedFindPath(NavMesh::kQueryNodes, &done);
    unsigned int path[256];
    int count = 0;
    if (NavStatusFailed(query->finalizeSlicedFindPath(path, &count, 256)) || count == 0)
        return;
    if (count > 256 || path[0] != startRef)
        std::abort();
    float straight[32 * 3];
    unsigned char flags[32];
    unsigned int refs[32];
    int straightCount = 0;
    query->findStraightPath(startPos, endPos, path, count, straight, flags, refs, &straightCount, 32);
    if (straightCount > 32)
        std::abort();
    for (int i = 0; i < straightCount; ++i)
        if (refs[i] != 0)
            query->getPolyHeight(refs[i], &straight[i * 3], &height);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const std::vector<uint8_t> seed = SeedAsset();
    const std::vector<uint8_t> bytes = Shape(data, size, seed);
    NavMesh* asset = MakeAsset();
    MemoryCacheReader storage(bytes.data(), bytes.size());
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().InitRead(storage, 0, bytes.size());
    asset->Transfer(transfer);
    transfer.GetCachedReader().EndRead();
    asset->AwakeFromLoad(kDidLoadFromDisk);
    RequestPath(*asset);
    // Built again from the same bytes, as a second awake does.
    asset->Create();
    RequestPath(*asset);
    Object::DestroyImmediate(asset);
    return 0;
}
