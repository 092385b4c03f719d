#pragma once
#include <cstdint>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Shaders/PropertySheet.h"

class ImageRef;

// The sampler settings every texture kind stores (as "m_TextureSettings"):
// four 32-bit fields in this order.
struct GLTextureSettings
{
    int32_t m_FilterMode = kTexFilterBilinear;
    int32_t m_Aniso = 1;
    float m_MipBias = 0.0f;
    int32_t m_WrapMode = kTexWrapRepeat;

    static const char* GetTypeString() { return "GLTextureSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }
};

// Global anisotropic filtering: off, on, or forced on (limits 9 to 16).
enum AnisotropicFilteringMode : int32_t
{
    kAnisotropicDisable = 0,
    kAnisotropicEnable = 1,
    kAnisotropicForceEnable = 2,
};

// The abstract base of every texture kind. It owns the device texture id,
// the sampler settings and how they reach the device, the texel size and UV
// scale that materials read, and the material texture slots that show it;
// it is what the shader runtime knows of a texture (ShaderTexture).
class Texture : public NamedObject, public ShaderTexture
{
public:
    TEVLO_CLASS(Texture, NamedObject)
    // The usage mode (m_LightmapFormat) under which a Texture2D is uploaded
    // only as its padded copy.
    static constexpr int kUsageModePaddedOnly = 6;

    Texture(MemoryLabel label, ObjectCreationMode mode);
    ~Texture() override;
    bool ReleaseMainThreadResources() override;
    void CheckConsistency() override;
    void Reset() override;
    // Textures hold no references the unused-asset collection follows.
    bool IsCollectorLeaf() const override { return true; }

    // What the shader runtime reads.
    TextureID GetTextureID() const override { return m_TexID; }
    TextureDimension GetDimension() const override = 0;
    int32_t GetDataWidth() const override = 0;
    int32_t GetDataHeight() const override = 0;
    float GetTexelSizeX() const override { return m_TexelSizeX; }
    float GetTexelSizeY() const override { return m_TexelSizeY; }
    float GetUVScaleX() const override { return m_UVScaleX; }
    float GetUVScaleY() const override { return m_UVScaleY; }
    float GetMipBias() const override { return m_TextureSettings.m_MipBias; }

    // Copies the pixels of one image into dest, scaling and converting.
    virtual bool ExtractImage(ImageRef& dest, int imageIndex) = 0;
    // The id of a copy that shows the pixels unscaled (padded instead).
    virtual TextureID GetUnscaledTextureID() const { return m_TexID; }
    virtual bool HasNPOTSupportForThisTexture() const { return false; }
    virtual int GetGLWidth() const { return GetDataWidth(); }
    virtual int GetGLHeight() const { return GetDataHeight(); }
    virtual bool HasMipMap() const = 0;
    virtual int CountMipmaps() const = 0;
    virtual void ApplySettings();
    virtual void UnloadFromGfxDevice(bool forceUnloadAll) = 0;
    virtual void UploadToGfxDevice() = 0;

    // Sampler settings: a new value is stored and applied, an equal one
    // reaches nothing.
    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    // Changes that the caller applies afterwards (ApplySettings or an upload).
    GLTextureSettings& GetSettingsNoApply() { return m_TextureSettings; }
    int GetFilterMode() const { return m_TextureSettings.m_FilterMode; }
    int GetAnisoLevel() const { return m_TextureSettings.m_Aniso; }
    int GetWrapMode() const { return m_TextureSettings.m_WrapMode; }
    float GetMipMapBias() const { return m_TextureSettings.m_MipBias; }
    void SetFilterMode(int mode);
    void SetAnisoLevel(int level);
    void SetWrapMode(int mode);
    void SetMipMapBias(float bias);
    int GetUsageMode() const { return m_LightmapFormat; }
    void SetUsageMode(int mode);
    int GetStoredColorSpace() const { return m_ColorSpace; }
    void SetStoredColorSpace(int colorSpace);
    void SetStoredColorSpaceNoApply(int colorSpace) { m_ColorSpace = colorSpace; }

    void SetUVScale(float x, float y);
    void SetTexelSize(float x, float y);

    // The slots that show this texture hear of a new id or UV scale.
    void NotifyTexEnvUsersOfID() { NotifyTextureIDChanged(); }
    void NotifyTexEnvUsersOfUVScale() { NotifyUVScaleChanged(); }
    void ClearTexEnvUsers() { DetachAllTexEnvUsers(); }

    // The effective anisotropy of these settings under the global limits.
    static int GetEffectiveAniso(const GLTextureSettings& settings);
    // What the device is told about sRGB decoding: the stored colour space
    // while the project renders in linear space, else 0.
    int GetDeviceColorSpace() const;
    // Steps 1 and 2 of ApplySettings for one device copy.
    static void ApplySettingsToDevice(const GLTextureSettings& settings, TextureID id, TextureDimension dimension, bool hasMipMap,
                                      int colorSpace);

    // Global state.
    static int GetGlobalMipSkip();
    static void SetGlobalMipSkip(int count, bool reupload);
    static int GetAnisotropicFilteringMode();
    static void SetAnisotropicFilteringMode(int mode, bool force);
    static void SetAnisoLimits(int minAniso, int maxAniso);
    static void GetAnisoLimits(int& minAniso, int& maxAniso);
    // After the device lost its resources: every live texture but the
    // procedural ones is unloaded (its material slots detached) and/or
    // uploaded again.
    static void ReuploadAllTextures(bool unload, bool upload, bool forceUnloadAll);
    // Binds the texture to a property of the global sheet with the identity
    // texture matrix, tiling (1, 1) and offset (0, 0).
    static void SetAsGlobalProperty(Texture* texture, int32_t nameID);
    // Whether the device samples non-power-of-two textures (full support, or
    // restricted support for a texture without mip maps).
    static bool HasNPOTSupport(bool mipmapped);

    template<class TransferFunction>
    void TransferSettings(TransferFunction& transfer) { transfer.Transfer(m_TextureSettings, "m_TextureSettings"); }

protected:
    // The device id, made when the object was made without a device.
    TextureID EnsureTextureID();

    GLTextureSettings m_TextureSettings;
    TextureID m_TexID = 0;
    int32_t m_LightmapFormat = 0;
    int32_t m_ColorSpace = 0;
    float m_UVScaleX = 1.0f, m_UVScaleY = 1.0f;
    float m_TexelSizeX = 1.0f, m_TexelSizeY = 1.0f;

private:
    void ReleaseTextureID();
};

// What reuploads and the global mip skip ask of subsystems that are not
// built yet (procedural materials, sprites); missing functions do nothing.
struct TextureReloadHooks
{
    void (*reloadProceduralMaterials)(bool unload, bool load) = nullptr;
    void (*markAllSpritesDirty)() = nullptr;
};
void SetTextureReloadHooks(const TextureReloadHooks& hooks);
const TextureReloadHooks& GetTextureReloadHooks();

// The class ID of procedural textures, which reuploads leave to their own
// system.
constexpr int kProceduralTextureClassID = ClassTableIDOfName("ProceduralTexture");
