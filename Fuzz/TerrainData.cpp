// Fuzzed bytes as a whole serialized terrain data asset: read, checked and
// awoken with the physics module as a load does, then put through what
// terrains and trees do with it: heights and normals at points spread over
// the terrain and off it, patch heights, errors and bounds of every patch,
// the repair of invalid patches and the validation of trees. Whatever was
// accepted must keep the layout the readers rely on.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include "Fuzz/FuzzRuntime.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"

namespace
{
void Start()
{
    StartRuntimeForFuzzing();
    InstallPhysicsModule();
    InstallTerrainModule();
    InstallPlayerEngineServices();
    RegisterPlayerClasses();
    InitializeEngineWithoutGraphics();
}

void Check(TerrainData& data, uint32_t seed)
{
    Heightmap& heightmap = data.GetHeightmap();
    if (!heightmap.Validate().empty() || !data.GetDetailDatabase().Validate().empty())
        std::abort();
    const int levels = heightmap.GetLevels();
    float patch[17 * 17];
    // The full quadtree of a large heightmap is too slow per input: its
    // finest levels are sampled.
    for (int level = 0; level <= levels; ++level)
    {
        const int count = 1 << (levels - level);
        for (int z = 0; z < count; z += count > 4 ? count / 4 + 1 : 1)
            for (int x = 0; x < count; x += count > 4 ? count / 4 + 1 : 1)
            {
                heightmap.GetPatchHeights(x, z, level, patch);
                heightmap.GetMaximumHeightError(x, z, level);
                heightmap.GetPatchBounds(x, z, level);
            }
    }
    for (int i = 0; i < 64; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const float u = float(int32_t(seed >> 8) % 3000) / 1000.0f - 1.0f;
        seed = seed * 1664525u + 1013904223u;
        const float v = i == 7 ? NAN : float(int32_t(seed >> 8) % 3000) / 1000.0f - 1.0f;
        heightmap.GetInterpolatedHeight(u, v);
        heightmap.GetInterpolatedNormal(u, v);
    }
    if (levels <= 3)
    {
        std::vector<int> recomputed;
        heightmap.RecomputeInvalidPatches(recomputed);
    }
    TreeDatabase& trees = data.GetTreeDatabase();
    trees.ValidateTrees();
    for (const TreeInstance& tree : trees.GetInstances())
    {
        if (tree.index < 0 || size_t(tree.index) >= trees.GetTreePrototypes().size())
            std::abort();
        if (!(tree.position.x >= 0.0f && tree.position.x <= 1.0f && tree.position.z >= 0.0f && tree.position.z <= 1.0f))
            std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = (Start(), true);
    (void)started;
    if (size < 1)
        return 0;
    auto* terrain = static_cast<TerrainData*>(Object::Produce(TerrainData::kClassID, 0, kMemTerrain, kCreateObjectDefault));
    if (terrain == nullptr)
        std::abort();
    terrain->Reset();
    MemoryCacheReader storage(data + 1, size - 1);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().InitRead(storage, 0, size - 1);
    terrain->Transfer(transfer);
    transfer.GetCachedReader().EndRead();
    terrain->CheckConsistency();
    terrain->AwakeFromLoad((data[0] & 1) != 0 ? kDidLoadFromDisk : kInstantiateOrCreateFromCodeAwakeFromLoad);
    Check(*terrain, data[0]);
    Object::DestroyImmediate(terrain);
    return 0;
}
