#pragma once
#include "Runtime/Textures/Texture.h"

// A texture without pixels of its own: its texture ID stands for a native
// surface the platform's presenter binds to it (the lower-resolution frame
// it draws onto the screen). The presenter sets its size and texel size.
// It has no row in the class table: it is never saved or loaded, and the
// object model knows it as a texture.
class LowerResBlitTexture final : public Texture
{
public:
    LowerResBlitTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode) {}

    TextureDimension GetDimension() const override { return kTexDim2D; }
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    bool ExtractImage(ImageRef&, int) override { return false; }
    // The surface behind the ID belongs to the platform: nothing to upload,
    // unload or sample differently.
    void ApplySettings() override {}
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    void SetSize(int32_t width, int32_t height)
    {
        m_Width = width;
        m_Height = height;
    }

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};

// The screen manager's maker of its blit texture: made under `label`,
// reset and awoken with `awakeMode`.
Object* CreateLowerResBlitTexture(int awakeMode, MemoryLabel label);
