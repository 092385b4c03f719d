#pragma once
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>
#include "Runtime/Terrain/TerrainRecords.h"

class TerrainData;
class Texture2D;

// The terrain's texture layers and the alpha maps that blend them.
class SplatDatabase
{
public:
    // Resolutions of alpha textures and of the base map are kept within
    // this range wherever they size something.
    static constexpr int kMinResolution = 16;
    static constexpr int kMaxResolution = 2048;

    // A tile size of zero, below zero or not a number becomes the default,
    // for the base map and the splat materials alike.
    static float SaneTileSize(float size) { return std::isfinite(size) && size > 0.0f ? size : 15.0f; }

    explicit SplatDatabase(TerrainData* owner) : m_Owner(owner) {}
    ~SplatDatabase();
    SplatDatabase(const SplatDatabase&) = delete;
    SplatDatabase& operator=(const SplatDatabase&) = delete;
    static const char* GetTypeString() { return "SplatDatabase"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Splats, "m_Splats");
        transfer.Transfer(m_AlphaTextures, "m_AlphaTextures");
        transfer.Transfer(m_AlphamapResolution, "m_AlphamapResolution");
        transfer.Transfer(m_BaseMapResolution, "m_BaseMapResolution");
    }
    void Clear()
    {
        m_Splats.clear();
        m_AlphaTextures.clear();
    }

    std::vector<SplatPrototype>& GetSplatPrototypes() { return m_Splats; }
    std::vector<PPtr<Texture2D>>& GetAlphaTextures() { return m_AlphaTextures; }
    int GetAlphamapResolution() const { return m_AlphamapResolution; }
    void SetAlphamapResolution(int resolution) { m_AlphamapResolution = resolution; }
    int GetBaseMapResolution() const { return m_BaseMapResolution; }
    void SetBaseMapResolution(int resolution) { m_BaseMapResolution = resolution; }
    TerrainData* GetOwner() const { return m_Owner; }

    // Unless the load mode has bit 2 (read from disk), creates the alpha
    // textures the splats need and lacks and marks the base map stale.
    void AfterLoad(int loadMode);
    // Recomputes and uploads a stale base map; whether it did.
    bool RecalculateBaseMapIfStale();
    // The blended surface for distant patches, on the CPU; the upload (main
    // thread only) when `upload` is set.
    void RecalculateBaseMap(bool upload);
    void UploadBaseMap();
    // Holds the pixels of every splat and alpha texture (Texture2D::
    // HoldPixels), so that the base map may be computed off the main thread
    // while the main thread uploads them, appending the instance ID of each
    // texture held; false when some texture's pixels are gone already. The
    // holds taken are the caller's to release on the main thread either way.
    bool HoldSourcePixels(HeldTextureIDs& held) const;
    void SetBaseMapDirty() { m_BaseMapStale = true; }
    bool IsBaseMapStale() const { return m_BaseMapStale; }
    // Every splat's weight at every alpha texel: n bytes per texel, texels
    // row by row over r × r.
    void GetAlphamaps(std::vector<uint8_t>& weights);
    Texture2D* GetAlphaTexture(int index) const;
    Texture2D* GetBaseMap() const { return m_BaseMap; }

private:
    TerrainData* m_Owner;
    std::vector<SplatPrototype> m_Splats;
    std::vector<PPtr<Texture2D>> m_AlphaTextures;
    int32_t m_AlphamapResolution = 512;
    int32_t m_BaseMapResolution = 512;
    Texture2D* m_BaseMap = nullptr;
    std::atomic<bool> m_BaseMapStale{true};
};
