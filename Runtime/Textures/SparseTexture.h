/*
 * Declares a 2D texture that answers size, mip and format queries from its stored description
 * alone. Uploading does nothing and image extraction always reports failure, so callers must not
 * expect pixels from it.
 */
#pragma once
#include <cstdint>
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Textures/Texture.h"

// A texture description (size, mip count, format) whose device storage this
// system never fills: it is loaded and stored, and nothing creates it on
// the device.
class SparseTexture : public Texture
{
public:
    TEVLO_CLASS(SparseTexture, Texture)

    SparseTexture(MemoryLabel label, ObjectCreationMode mode);
    ~SparseTexture() override;
    void Reset() override;
    TEVLO_DECLARE_TRANSFERS();

    TextureDimension GetDimension() const override { return kTexDim2D; }
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    // A count of 1 is the base level alone, so mips start at 2.
    bool HasMipMap() const override { return m_MipCount > 1; }
    int CountMipmaps() const override { return m_MipCount; }
    bool ExtractImage(ImageRef&, int) override { return false; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override {}

    int GetTileWidth() const { return m_TileWidth; }
    int GetTileHeight() const { return m_TileHeight; }
    int GetTextureFormat() const { return int(m_Format); }
    // Stores the values as given, without range checks; the format is kept unsigned and cast back
    // by GetTextureFormat.
    void SetDescription(int width, int height, int mipCount, int format);

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_MipCount = 1;
    int32_t m_TileWidth = 1;
    int32_t m_TileHeight = 1;
    uint32_t m_Format = kTexFormatARGB32;
    // Guards the device deletion in UnloadFromGfxDevice: while false, m_TexID is not handed to the
    // device.
    bool m_TextureUploaded = false;
};
