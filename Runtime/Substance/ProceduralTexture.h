#pragma once
#include <atomic>
#include <cstdint>
#include <vector>
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Substance/SubstanceTypes.h"
#include "Runtime/Textures/Texture.h"

class ProceduralMaterial;

// The format number of "no format yet" in upload descriptions.
constexpr int32_t kProceduralNoTextureFormat = 60;

// The description of baked pixels (m_BakedParameters).
struct TextureParameters
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipLevels = 0;
    int32_t textureFormat = kProceduralNoTextureFormat;

    static const char* GetTypeString() { return "TextureParameters"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
        transfer.Transfer(mipLevels, "mipLevels");
        transfer.Transfer(textureFormat, "textureFormat");
    }
};

// One output of a procedural material: shows the pixels baked into the
// asset, or a one-texel placeholder, until the material's generated pixels
// arrive. It holds no readable image of its own.
class ProceduralTexture : public Texture
{
public:
    TEVLO_CLASS(ProceduralTexture, Texture)
    enum UploadState : int32_t
    {
        kUploadNothing = 0,
        kUploadPlaceholder = 1,
        kUploadBaked = 3,
        kUploadGenerated = 4,
    };
    enum : uint32_t
    {
        kFlagDeviceTexture = 0x2,
        kFlagRebindMaterial = 0x4,
    };

    ProceduralTexture(MemoryLabel label, ObjectCreationMode mode);
    ~ProceduralTexture() override;
    void AwakeFromLoad(int awakeMode) override;
    void AwakeOnLoadingThread() override { ComputeTextureFormat(); }
    // Its references go to its material, which the collector follows.
    bool IsCollectorLeaf() const override { return false; }
    TEVLO_DECLARE_TRANSFERS();

    TextureDimension GetDimension() const override { return kTexDim2D; }
    int32_t GetDataWidth() const override { return m_UploadedWidth.load(std::memory_order_relaxed); }
    int32_t GetDataHeight() const override { return m_UploadedHeight.load(std::memory_order_relaxed); }
    bool ExtractImage(ImageRef&, int) override { return false; }
    TextureID GetUnscaledTextureID() const override { return m_TexID; }
    bool HasNPOTSupportForThisTexture() const override { return false; }
    bool HasMipMap() const override { return m_UploadedMipCount != 1; }
    int CountMipmaps() const override { return m_UploadedMipCount; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    // Main thread, from the system's integration.
    void UploadGeneratedData(SubstanceOutputData& data);
    void UploadBakedData();
    void UploadPlaceholder();
    void ResetUploadDescription();
    ProceduralTexture* Clone(ProceduralMaterial* material);
    void RebindMaterialTextures();
    void ComputeTextureFormat();

    ProceduralMaterial* GetSubstanceMaterial() const { return m_Material; }
    void SetSubstanceMaterial(ProceduralMaterial* material);
    void ForgetSubstanceMaterial() { m_Material = nullptr; }
    PPtr<ProceduralMaterial> GetSubstanceMaterialPPtr() const { return m_SubstanceMaterial; }
    void SetSubstanceMaterialPPtr(PPtr<ProceduralMaterial> material) { m_SubstanceMaterial = material; }
    // Low half: the UID in the linked graph; high half: the UID in the
    // package.
    uint32_t GetSubstanceTextureUID() const { return uint32_t(m_SubstanceTextureUID); }
    uint32_t GetSubstanceBaseTextureUID() const { return uint32_t(m_SubstanceTextureUID >> 32); }
    void SetSubstanceTextureUID(uint32_t uid) { m_SubstanceTextureUID = (m_SubstanceTextureUID & ~uint64_t(0xFFFFFFFFu)) | uid; }
    void SetSubstancePackageUID(uint32_t uid) { m_SubstanceTextureUID = (uint64_t(uid) << 32) | uint32_t(m_SubstanceTextureUID); }
    uint32_t GetPreLinkUID() const { return m_PreLinkUID; }
    void SetPreLinkUID(uint32_t uid) { m_PreLinkUID = uid; }
    uint32_t GetAlphaSourceUID() const { return uint32_t(m_AlphaSourceUID); }
    uint32_t GetAlphaSourceBaseUID() const { return uint32_t(m_AlphaSourceUID >> 32); }
    void SetAlphaSourceUID(uint32_t uid) { m_AlphaSourceUID = (m_AlphaSourceUID & ~uint64_t(0xFFFFFFFFu)) | uid; }
    void SetAlphaSourceBaseUID(uint32_t uid) { m_AlphaSourceUID = (uint64_t(uid) << 32) | uint32_t(m_AlphaSourceUID); }
    int32_t GetType() const { return m_Type; }
    void SetType(int32_t type) { m_Type = type; }
    int32_t GetAlphaSource() const { return m_AlphaSource; }
    void SetAlphaSource(int32_t source) { m_AlphaSource = source; }
    bool GetAlphaSourceIsGrayscale() const { return m_AlphaSourceIsGrayscale; }
    void SetAlphaSourceIsGrayscale(bool grey) { m_AlphaSourceIsGrayscale = grey; }
    int32_t GetMipmaps() const { return m_Mipmaps; }
    void SetMipmaps(int32_t mipmaps) { m_Mipmaps = mipmaps; }
    int32_t GetFormat() const { return m_Format; }
    void SetFormat(int32_t format) { m_Format = format; }
    int GetTextureFormat() const { return m_TextureFormat.load(std::memory_order_relaxed); }
    int GetUploadState() const { return m_UploadState; }
    bool HasGeneratedPixels() const { return m_UploadState == kUploadBaked || m_UploadState == kUploadGenerated; }
    uint32_t GetTextureFlags() const { return m_TextureFlags; }
    TextureID GetSourceTextureID() const { return m_SourceTextureID; }
    int GetUploadedFormat() const { return m_UploadedFormat; }
    std::vector<uint8_t>& GetBakedData() { return m_BakedData; }
    TextureParameters& GetBakedParameters() { return m_BakedParameters; }

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    void UploadPixels(const uint8_t* pixels, uint64_t size, int width, int height, int format, int mipCount, uint32_t options,
                      int skip, int colorSpace);

    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    ProceduralMaterial* m_Material = nullptr;
    uint64_t m_SubstanceTextureUID = 0;
    uint32_t m_PreLinkUID = 0;
    int32_t m_Type = 0;
    int32_t m_AlphaSource = 0;
    uint64_t m_AlphaSourceUID = 0;
    bool m_AlphaSourceIsGrayscale = true;
    int32_t m_Mipmaps = 0;
    uint32_t m_TextureFlags = 0;
    int32_t m_UploadState = kUploadNothing;
    int32_t m_Format = 0;
    // Linking on the generation thread reads the format that a load's
    // awakening on the main thread computes again.
    std::atomic<int> m_TextureFormat{kTexFormatPVRTC_RGBA4};
    // The generation thread asks whether an output was ever uploaded (width 0)
    // while the main thread integrates new pixels, so the uploaded size is
    // shared between the two threads.
    std::atomic<int32_t> m_UploadedWidth{0}, m_UploadedHeight{0};
    int32_t m_UploadedMipCount = 0;
    int32_t m_UploadedFormat = kProceduralNoTextureFormat;
    std::vector<uint8_t> m_BakedData;
    TextureParameters m_BakedParameters;
    TextureID m_SourceTextureID = 0;
};

// The platform format of an output's format setting.
int GetProceduralTextureFormat(int format);
