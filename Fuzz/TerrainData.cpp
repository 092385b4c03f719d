// Fuzzed bytes as a whole serialized terrain data asset: read, checked and
// awoken with the physics module as a load does, then put through what
// terrains and trees do with it: heights and normals at points spread over
// the terrain and off it, patch heights, errors and bounds of every patch,
// the repair of invalid patches and the validation of trees. Whatever was
// accepted must keep the layout the readers rely on. Then, on the null
// device, what drawing it builds: every patch mesh with its strip, the
// alpha textures, the base map (its splats given a texture, as their own do
// not resolve here) and every detail patch of each render mode (its
// prototypes given a grass texture). Alpha maps and the base map are kept
// at most kMaxFuzzResolution texels across, so that one input stays quick;
// their clamping is the same below that.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include <algorithm>
#include "Fuzz/FuzzRuntime.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Terrain/TerrainPatchMesh.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"

namespace
{
constexpr int kMaxFuzzResolution = 128;
Texture2D* g_SplatTexture = nullptr;
Texture2D* g_GrassTexture = nullptr;

Texture2D* MakeTexture(int side, bool mipmaps)
{
    auto* texture = static_cast<Texture2D*>(ProduceObjectOfClass<Texture2D>(kMemTerrain, kCreateObjectDefault));
    Object::AssignRunTimeInstanceID(texture);
    texture->Reset();
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->InitTexture(side, side, kTexFormatRGBA32, mipmaps ? Texture2D::kMipmapMask : 0, 1, 0);
    std::vector<ColorRGBAf> colors(size_t(side) * side);
    for (size_t i = 0; i < colors.size(); ++i)
        colors[i] = ColorRGBAf(float(i % 7) / 6.0f, float(i % 3) / 2.0f, 0.5f, float(i % 2));
    texture->SetPixels(0, 0, side, side, int64_t(colors.size()), colors.data(), 0, 0);
    texture->Apply(mipmaps, false);
    return texture;
}

void Start()
{
    StartRuntimeForFuzzing();
    InstallPhysicsModule();
    InstallTerrainModule();
    InstallPlayerEngineServices();
    RegisterPlayerClasses();
    InitializeEngineWithoutGraphics();
    SetGfxDevice(TEVLO_NEW(NullGfxDevice, kMemGfxDevice)());
    g_SplatTexture = MakeTexture(8, true);
    g_GrassTexture = MakeTexture(4, false);
}

// What drawing builds from the accepted asset.
void Build(TerrainData& data, uint32_t seed)
{
    Heightmap& heightmap = data.GetHeightmap();
    GfxDevice& device = GetGfxDevice();
    if (VBO* buffer = device.CreateVBO())
    {
        TerrainPatch patch;
        const int levels = heightmap.GetLevels();
        for (int level = 0; level <= levels; ++level)
        {
            const int count = 1 << (levels - level);
            for (int z = 0; z < count; ++z)
                for (int x = 0; x < count; ++x)
                {
                    const int mask = int((seed + uint32_t(x * 5 + z * 3 + level)) & 15u);
                    UpdatePatchMesh(heightmap, *buffer, patch, x, z, level, mask, nullptr);
                    UploadPatchIndices(*buffer, patch, mask);
                }
        }
        device.DeleteVBO(buffer);
    }

    SplatDatabase& splats = data.GetSplatDatabase();
    splats.SetAlphamapResolution(std::min(splats.GetAlphamapResolution(), kMaxFuzzResolution));
    splats.SetBaseMapResolution(std::min(splats.GetBaseMapResolution(), kMaxFuzzResolution));
    for (SplatPrototype& splat : splats.GetSplatPrototypes())
        splat.texture = PPtr<Texture2D>(g_SplatTexture);
    splats.AfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    std::vector<uint8_t> weights;
    splats.GetAlphamaps(weights);
    splats.RecalculateBaseMap(true);

    DetailDatabase& details = data.GetDetailDatabase();
    for (DetailPrototype& prototype : details.GetDetailPrototypes())
    {
        prototype.usePrototypeMesh = 0;
        prototype.prototypeTexture = PPtr<Texture2D>(g_GrassTexture);
    }
    details.MarkPrototypesChanged();
    details.RefreshPrototypesIfChanged();
    const Vector3f size = heightmap.GetSize();
    const float density = float(seed & 3u) / 3.0f;
    for (int y = 0; y < details.GetPatchCount(); ++y)
        for (int x = 0; x < details.GetPatchCount(); ++x)
            for (int mode = 0; mode < 3; ++mode)
                if (Mesh* mesh = details.CreatePatchMesh(x, y, size, mode, density))
                {
                    if (mesh->GetVertexCount() > uint32_t(DetailDatabase::kMaxPatchVertices))
                        std::abort();
                    Object::DestroyImmediate(mesh);
                }
}

// The alpha textures the splat database made for the asset.
void DestroyMadeAlphaTextures(TerrainData& data)
{
    for (PPtr<Texture2D>& alpha : data.GetSplatDatabase().GetAlphaTextures())
        if (Texture2D* texture = alpha; texture != nullptr && texture != g_SplatTexture && texture != g_GrassTexture)
            Object::DestroyImmediate(texture);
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
    Build(*terrain, data[0]);
    DestroyMadeAlphaTextures(*terrain);
    Object::DestroyImmediate(terrain);
    return 0;
}
