#pragma once
#include <vector>
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Textures/Texture2D.h"

// A Texture2D whose six images are the faces of a cube, each square and of a
// power-of-two size; one cube texture on the device, always clamped.
class Cubemap : public Texture2D
{
public:
    TEVLO_CLASS(Cubemap, Texture2D)
    static constexpr int kFaceCount = 6;

    Cubemap(MemoryLabel label, ObjectCreationMode mode);
    ~Cubemap() override;
    TEVLO_DECLARE_TRANSFERS();

    TextureDimension GetDimension() const override { return kTexDimCUBE; }
    // The image count given is ignored: a cube map has six.
    bool InitTexture(int width, int height, int format, int flags = 0, int imageCount = kFaceCount, intptr_t nativeTexture = 0) override;
    void UploadTexture(bool dontUseSubImage) override;
    void RebuildMipMap() override;

    // The faces' source textures; kept and stored only.
    std::vector<PPtr<Texture2D>>& GetSourceTextures() { return m_SourceTextures; }

protected:
    bool ValidateReadDescription(int64_t dataBytes) const override;
    int GetStoredImageCount() const override { return kFaceCount; }

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    std::vector<PPtr<Texture2D>> m_SourceTextures;
};
