#pragma once
#include <cstdint>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Textures/Texture.h"

// Render-texture contents (m_ColorFormat). 7 and 9 stand for the device's
// defaults and are replaced when set or requested.
enum RenderTextureFormat : int32_t
{
    kRTFormatCodeARGB32 = 0,
    kRTFormatCodeDepth = 1,
    kRTFormatCodeARGBHalf = 2,
    kRTFormatCodeShadowMap = 3,
    kRTFormatCodeDefault = 7,
    kRTFormatCodeDefaultHDR = 9,
    kRTFormatCodeBGRA32 = 20,
    kRTFormatCodeCount = 21,
};

// Depth buffers (m_DepthFormat): none, 16-bit, 24-bit with stencil.
enum RenderTextureDepthFormat : int32_t
{
    kRTDepthNone = 0,
    kRTDepth16 = 1,
    kRTDepth24Stencil = 2,
};

bool IsDepthRenderTextureFormat(int format);
bool IsHalfOrDepthRenderTextureFormat(int format);
// Bytes per pixel of a colour format in memory estimates; 0 for codes
// outside the table.
int GetRenderTextureFormatBytes(int format);

// A texture the engine renders into. Its description (size, formats,
// anti-aliasing, dimension, mip and sRGB flags) is fixed while its device
// surfaces exist; they are made on first use (or by Create) and destroyed by
// Release, a device reset or destruction. The class also owns which render
// texture is the current target: SetActive, GetActive.
class RenderTexture : public Texture
{
public:
    TEVLO_CLASS(RenderTexture, Texture)

    RenderTexture(MemoryLabel label, ObjectCreationMode mode);
    ~RenderTexture() override;
    void Reset() override;
    void AwakeFromLoad(int awakeMode) override;
    int GetMemoryUsage() const override;
    TEVLO_DECLARE_TRANSFERS();

    TextureDimension GetDimension() const override { return TextureDimension(m_Dimension); }
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    bool ExtractImage(ImageRef&, int) override { return false; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override { return 1; }
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    // Rendering into textures needs a device that can.
    static bool IsEnabled();

    // Each refused (with an error) while the surfaces exist.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetDepthFormat(int depthFormat);
    void SetColorFormat(int format);
    void SetMipMap(bool on);
    void SetGenerateMips(bool on) { m_GenerateMips = on; }
    void SetSRGBReadWrite(bool on);
    void SetDimension(int dimension);
    void SetAntiAliasing(int samples);
    void SetVolumeDepth(int depth) { m_VolumeDepth = depth; }
    // The pool's flag for the depth surface (its request bit 2).
    void SetDepthFlag(bool on) { m_DepthFlag = on; }
    void SetFlipOnRender(bool on) { m_FlipOnRender = on; }

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetDepthFormat() const { return m_DepthFormat; }
    int GetColorFormat() const { return m_ColorFormat; }
    int GetAntiAliasing() const { return m_AntiAliasing; }
    int GetVolumeDepth() const { return m_VolumeDepth; }
    bool GetMipMap() const { return m_MipMap; }
    bool GetGenerateMips() const { return m_GenerateMips; }
    bool GetSRGBReadWrite() const { return m_SRGB; }
    bool GetDepthFlag() const { return m_DepthFlag; }
    bool GetFlipOnRender() const { return m_FlipOnRender; }

    bool Create();
    bool IsCreated() const { return m_ColorHandle != nullptr || m_DepthHandle != nullptr; }
    void Release();
    // The texture with surfaces (made on first use), or null.
    static RenderTexture* CreateIfNeeded(RenderTexture* texture);
    void DiscardContents();
    void DiscardContents(bool color, bool depth);

    // Makes the texture (null: the back buffer) the current target. False
    // when it already was, and the viewport is then left as it is. Flags
    // bit 0 keeps the viewport; bit 1 resolves the old targets even when
    // they stay.
    static bool SetActive(RenderTexture* texture, int mipLevel = 0, int face = -1, UInt32 flags = 0);
    static bool SetActiveBuffers(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, RenderTexture** textures,
                                 int mipLevel, int face, UInt32 flags);
    static RenderTexture* GetActive();
    static void ApplySRGBWrite(RenderTexture* texture);
    // Makes the back buffer current and releases every render texture.
    static void ReleaseAllTextures();
    // Forgets the active targets without touching the device (a device that
    // goes away took them with it).
    static void ClearActiveRecord();

    // Copies a rectangle of the current target into this texture.
    void GrabPixels(int x, int y, int width, int height);
    void CorrectVerticalTexelSize(bool shouldBePositive);
    void ResolveAntiAliasedSurface();

    // Bytes of the surfaces of one sample, in 64 bits: large textures pass
    // 4 GiB.
    static int64_t EstimateMemorySize(int width, int height, int volumeDepth, int colorFormat, int depthFormat, int dimension,
                                      bool mipMap);
    int64_t GetRuntimeMemorySize() const;
    int64_t GetRegisteredMemory() const { return m_RegisteredMemory; }

    RenderSurfaceHandle GetColorSurface() const { return m_ColorHandle; }
    RenderSurfaceHandle GetResolveSurface() const { return m_ResolveHandle; }
    RenderSurfaceHandle GetDepthSurface() const { return m_DepthHandle; }
    TextureID GetSecondaryTextureID() const { return m_SecondaryTexID; }
    bool HasSeparateDepth() const { return m_SeparateDepth; }

    // The window rectangle the back buffer's viewport takes and screen reads
    // are offset by. Until the render manager installs its own, the back
    // buffer's size at (0, 0).
    using WindowRectFunction = void (*)(int& x, int& y, int& width, int& height);
    static void SetWindowRectFunction(WindowRectFunction function);
    static void GetWindowRect(int& x, int& y, int& width, int& height);

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    bool IsSetterRefused(const char* message) const;
    void DestroySurfaces();
    void UpdateTexelSize();

    int32_t m_Width = 256;
    int32_t m_Height = 256;
    int32_t m_AntiAliasing = 1;
    int32_t m_VolumeDepth = 1;
    int32_t m_ColorFormat = kRTFormatCodeARGB32;
    int32_t m_DepthFormat = kRTDepth24Stencil;
    int32_t m_Dimension = kTexDim2D;
    bool m_MipMap = false;
    bool m_GenerateMips = true;
    bool m_SRGB = false;
    bool m_DepthFlag = false;
    bool m_FlipOnRender = true;
    bool m_SeparateDepth = false;
    bool m_Linked = false;
    TextureID m_SecondaryTexID = 0;
    RenderSurfaceHandle m_ColorHandle = nullptr;
    RenderSurfaceHandle m_ResolveHandle = nullptr;
    RenderSurfaceHandle m_DepthHandle = nullptr;
    int64_t m_RegisteredMemory = 0;
};
