#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Rect.h"
#include "Runtime/Core/XorshiftRandom.h"
#include "Runtime/Terrain/TerrainRecords.h"
#include "Runtime/Terrain/TreeDatabase.h"

class Mesh;
class TerrainData;

// The placement generator of the details: the 128-bit xorshift generator,
// seeded afresh for each patch and layer it builds.
using DetailRandom = XorshiftRandom;

// The grass and small objects of the terrain: a square grid of patches, each
// with layers of object counts per prototype. It also stores the tree
// database's records.
class DetailDatabase
{
public:
    // Patches per side and density cells per patch side are at most this.
    static constexpr int kMaxPatchCount = 4096;
    static constexpr int kMaxPatchSamples = 4096;
    // No patch mesh holds more vertices, so its 16-bit indices stay valid.
    static constexpr int kMaxPatchVertices = 50000;
    static constexpr int kMaxAtlasSize = 2048;

    DetailDatabase(TerrainData* owner, TreeDatabase* trees) : m_Owner(owner), m_TreeDatabase(trees) {}
    ~DetailDatabase();
    DetailDatabase(const DetailDatabase&) = delete;
    DetailDatabase& operator=(const DetailDatabase&) = delete;
    static const char* GetTypeString() { return "DetailDatabase"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Patches, "m_Patches");
        transfer.Transfer(m_DetailPrototypes, "m_DetailPrototypes");
        transfer.Transfer(m_PatchCount, "m_PatchCount");
        transfer.Transfer(m_PatchSamples, "m_PatchSamples");
        transfer.Transfer(m_RandomRotations, "m_RandomRotations");
        transfer.Transfer(m_WavingGrassTint, "WavingGrassTint");
        transfer.Transfer(m_WavingGrassStrength, "m_WavingGrassStrength");
        transfer.Transfer(m_WavingGrassAmount, "m_WavingGrassAmount");
        transfer.Transfer(m_WavingGrassSpeed, "m_WavingGrassSpeed");
        transfer.Transfer(m_TreeDatabase->GetInstances(), "m_TreeInstances");
        transfer.Transfer(m_TreeDatabase->GetTreePrototypes(), "m_TreePrototypes");
        transfer.Transfer(m_PreloadTextureAtlasData, "m_PreloadTextureAtlasData");
    }
    // Empty when the patches agree with the grid and the prototypes, else
    // what is wrong.
    std::string Validate() const;
    void Clear();

    std::vector<DetailPatch>& GetPatches() { return m_Patches; }
    const std::vector<DetailPatch>& GetPatches() const { return m_Patches; }
    std::vector<DetailPrototype>& GetDetailPrototypes() { return m_DetailPrototypes; }
    int GetPatchCount() const { return m_PatchCount; }
    int GetPatchSamples() const { return m_PatchSamples; }
    // Sets an empty grid of `count` × `count` patches.
    void ResetGrid(int count, int samples);
    std::vector<Vector3f>& GetRandomRotations() { return m_RandomRotations; }
    const ColorRGBAf& GetWavingGrassTint() const { return m_WavingGrassTint; }
    void SetWavingGrassTint(const ColorRGBAf& tint) { m_WavingGrassTint = tint; }
    float GetWavingGrassStrength() const { return m_WavingGrassStrength; }
    float GetWavingGrassAmount() const { return m_WavingGrassAmount; }
    float GetWavingGrassSpeed() const { return m_WavingGrassSpeed; }
    void SetWavingGrassStrength(float strength) { m_WavingGrassStrength = strength; }
    void SetWavingGrassAmount(float amount) { m_WavingGrassAmount = amount; }
    void SetWavingGrassSpeed(float speed) { m_WavingGrassSpeed = speed; }
    std::vector<PPtr<Texture2D>>& GetPreloadTextureAtlasData() { return m_PreloadTextureAtlasData; }
    TerrainData* GetOwner() const { return m_Owner; }

    // The ordered dither of density cell (k, j) of a patch: column k, row j.
    static float Dither(int k, int j);

    void MarkPrototypesChanged() { m_PrototypesChanged = true; }
    bool ArePrototypesChanged() const { return m_PrototypesChanged; }
    void RefreshPrototypesIfChanged();
    // Every prototype's geometry from its prefab or texture, then the atlas
    // (packed, or finished when the loading thread packed it).
    void RebuildPrototypes();
    // Packs the atlas from the preload list without uploading it; any thread.
    // Holds the listed textures' pixels (Texture2D::HoldPixels), appending
    // the instance ID of each texture held; the holds are the caller's to
    // release on the main thread.
    void BuildAtlasFromPreloadList(HeldTextureIDs& held);
    Texture2D* GetAtlasTexture() const { return m_AtlasTexture; }
    const std::vector<Rectf>& GetAtlasRects() const { return m_AtlasRects; }

    bool IsPatchEmpty(int x, int y) const;
    bool IsPatchChanged(int x, int y) const;
    // A new mesh of every object of patch (x, y) whose prototype draws in
    // `renderMode`, or null when there is none; the caller owns it.
    Mesh* CreatePatchMesh(int x, int y, const Vector3f& terrainSize, int renderMode, float density);
    DetailRandom& GetRandom() { return m_Random; }

private:
    const DetailPatch* FindPatch(int x, int y) const;
    void RebuildPrototypeGeometry(DetailPrototype& prototype, Texture2D*& texture);
    void DestroyAtlas();

    TerrainData* m_Owner;
    TreeDatabase* m_TreeDatabase;
    std::vector<DetailPatch> m_Patches;
    std::vector<DetailPrototype> m_DetailPrototypes;
    int32_t m_PatchCount = 0;
    int32_t m_PatchSamples = 8;
    std::vector<Vector3f> m_RandomRotations;
    ColorRGBAf m_WavingGrassTint = ColorRGBAf(0.7f, 0.6f, 0.5f, 0.0f);
    float m_WavingGrassStrength = 0.5f;
    float m_WavingGrassAmount = 0.5f;
    float m_WavingGrassSpeed = 0.5f;
    std::vector<PPtr<Texture2D>> m_PreloadTextureAtlasData;
    bool m_PrototypesChanged = true;
    Texture2D* m_AtlasTexture = nullptr;
    std::vector<Rectf> m_AtlasRects;
    DetailRandom m_Random;
};
