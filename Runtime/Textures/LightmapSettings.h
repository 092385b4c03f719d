#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Textures/Texture2D.h"

// A reference to the scene's light-probe asset, whose class is not part of
// the textures; stored as any object reference is.
struct LightProbesReference
{
    static constexpr int kClassID = ClassTableIDOfName("LightProbes");
    int32_t instanceID = 0;
    static const char* GetTypeString() { return "PPtr<LightProbes>"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// One baked lightmap: the direct and indirect textures (both stored) and a
// third, memory-only texture whose id fills the third column.
struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;
    PPtr<Texture2D> m_ThirdLightmap;
    static const char* GetTypeString() { return "LightmapData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The level manager that lists the scene's baked lightmaps, its light-probe
// asset and the lightmapping mode. Render loops read the texture ids through
// GetLightmapTextureID, which answers 0 for any index the list does not have:
// renderers' lightmap indices come from files.
class LightmapSettings : public LevelGameManager
{
public:
    TEVLO_CLASS(LightmapSettings, LevelGameManager)
    static constexpr int kMaxLightmaps = 254;
    static constexpr int kColumns = 3;

    LightmapSettings(MemoryLabel label, ObjectCreationMode mode);
    ~LightmapSettings() override;
    void AwakeFromLoad(int awakeMode) override;
    TEVLO_DECLARE_TRANSFERS();

    const std::vector<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    void SetLightmaps(const std::vector<LightmapData>& lightmaps);
    void AppendLightmaps(const std::vector<LightmapData>& extra);
    void RebuildLightmapTextureIDs();
    int GetLightmapCount() const { return m_LightmapCount; }
    // The device id of a lightmap's texture (column 0 direct, 1 indirect,
    // 2 the third); 0 outside the list.
    TextureID GetLightmapTextureID(int index, int column) const;

    int GetLightmapsMode() const { return m_LightmapsMode; }
    void SetLightmapsMode(int mode) { m_LightmapsMode = mode; }
    int GetBakedColorSpace() const { return m_BakedColorSpace; }
    void SetBakedColorSpace(int colorSpace) { m_BakedColorSpace = colorSpace; }
    bool GetUseDualLightmapsInForwardFlag() const { return m_UseDualLightmapsInForward; }
    void SetUseDualLightmapsInForward(bool on) { m_UseDualLightmapsInForward = on; }
    // Dual lightmaps in forward rendering need the dual mode as well.
    bool UseDualLightmapsInForward() const { return m_LightmapsMode == 1 && m_UseDualLightmapsInForward; }

    // The light-probe asset; null until that class is part of the build or
    // when nothing is referenced.
    Object* GetLightProbes() const;
    int32_t GetLightProbesInstanceID() const { return m_LightProbes.instanceID; }
    void SetLightProbesInstanceID(int32_t id) { m_LightProbes.instanceID = id; }

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    void FreeTextureIDs();

    TextureID* m_LightmapTextureIDs = nullptr;
    int32_t m_LightmapCount = 0;
    LightProbesReference m_LightProbes;
    std::vector<LightmapData> m_Lightmaps;
    int32_t m_LightmapsMode = 1;
    int32_t m_BakedColorSpace = 0;
    bool m_UseDualLightmapsInForward = false;
};

// The live settings of the loaded scene (manager slot 20), or null.
LightmapSettings* GetLightmapSettingsPtr();
