#pragma once
#include <cstdint>
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Textures/Texture.h"

// A volume of pixels (uncompressed formats 1 to 9, power-of-two sizes up to
// 1024) with its own data and upload. Devices without 3D textures (OpenGL
// ES 2.0) never get it.
class Texture3D : public Texture
{
public:
    TEVLO_CLASS(Texture3D, Texture)
    static constexpr int kMaxSize = 1024;

    Texture3D(MemoryLabel label, ObjectCreationMode mode);
    ~Texture3D() override;
    bool ReleaseMainThreadResources() override;
    void Reset() override;
    void AwakeFromLoad(int awakeMode) override;
    int GetMemoryUsage() const override { return int(m_DataSize); }
    TEVLO_DECLARE_TRANSFERS();

    TextureDimension GetDimension() const override { return kTexDim3D; }
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int GetDepth() const { return m_Depth; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    // The first slice of level 0, scaled bilinearly into dest.
    bool ExtractImage(ImageRef& dest, int imageIndex) override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override { UploadTexture(true); }

    bool InitTexture(int width, int height, int depth, int format, bool mipmap);
    // False on a device without 3D textures.
    bool UploadTexture(bool dontUseSubImage);
    void UpdateImageData(bool rebuildMipMaps);
    void RebuildMipMap();

    int GetTextureFormat() const { return int(m_Format); }
    uint32_t GetDataSize() const { return m_DataSize; }
    uint8_t* GetImageDataPointer() { return m_Data; }
    bool IsUploaded() const { return m_TextureUploaded; }

    // Bytes of all levels of a volume; kImageSizeOverflow when they do not
    // fit 32 bits.
    static uint64_t CalculateDataSize(int width, int height, int depth, int format, bool mipmap);

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    bool ValidateRead(int32_t dataBytes) const;
    void FreeData();
    void DeleteGPUTexture();
    void MakeEmpty();

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    uint32_t m_Format = kTexFormatARGB32;
    uint8_t* m_Data = nullptr;
    uint32_t m_DataSize = 0;
    bool m_MipMap = false;
    bool m_TextureUploaded = false;
};
