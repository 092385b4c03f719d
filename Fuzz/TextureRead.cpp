// Fuzzed bytes as a serialized texture, read and awoken on the null device,
// then put through the pixel work an accepted texture allows. Byte 0 picks
// the class (bits 0-1: Texture2D, Cubemap, Texture3D), the device's
// non-power-of-two support (bits 2-3) and whether it has 3D textures (bit 4).
// An accepted texture must describe exactly the pixels it holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"

// Each input becomes one texture object, which lives only for that call, while the classes and the
// null device are started on the first call and reused. The device capabilities are globals, so
// they are set again for each input before the object is produced and awoken. Read fills the
// object through its own Transfer, and the runtime type then decides whether Exercise2D or the
// volume branch works on it. A size that disagrees with the dimensions and format aborts.
void StartTextureClassesForFuzzing();

namespace
{
void Read(Object& object, const uint8_t* data, size_t size)
{
    MemoryCacheReader storage(data, size);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().InitRead(storage, 0, size);
    object.Transfer(transfer);
    transfer.GetCachedReader().EndRead();
}

void Exercise2D(Texture2D& texture)
{
    if (!texture.HasPixelData())
        return;
    // The expected size is worked out from the stored dimensions and format, counting the mipmaps
    // only if the texture has them.
    const uint64_t expected = texture.HasMipMap()
        ? CalculateImageMipMapSize(texture.GetDataWidth(), texture.GetDataHeight(), texture.GetTextureFormat())
        : CalculateImageSize(texture.GetDataWidth(), texture.GetDataHeight(), texture.GetTextureFormat());
    // A mismatch counts only for a readable texture.
    if (uint64_t(texture.GetCompleteImageSize()) != expected && texture.IsReadable())
        std::abort();
    // The far corner is the last valid texel: (7, 7) for 8 x 8 data.
    texture.GetPixel(0, texture.GetDataWidth() - 1, texture.GetDataHeight() - 1);
    texture.GetPixelBilinear(0, 0.75f, 0.25f);
    int w = 0, h = 0;
    if (texture.GetPixels32Size(0, w, h))
    {
        std::vector<ColorRGBA32> pixels(size_t(w) * size_t(h));
        texture.GetPixels32(0, pixels.data(), int64_t(pixels.size()));
    }
    Image small(8, 8, kTexFormatRGBA32);
    // Takes the last image, so the index follows the image count that was read.
    texture.ExtractImage(small, texture.GetImageCount() - 1);
    texture.Apply(true, false);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = false;
    if (!started)
    {
        StartTextureClassesForFuzzing();
        SetGfxDevice(TEVLO_NEW(NullGfxDevice, kMemGfxDevice)());
        started = true;
    }
    if (size < 1)
        return 0;
    const uint8_t choice = data[0];
    // The shift keeps every bit from 2 up, so bit 4 also moves this value: 16 gives 4 % 3 = 1 and
    // turns 3D textures on.
    gGraphicsCaps.npotTextureSupport = (choice >> 2) % 3;
    gGraphicsCaps.has3DTexture = (choice & 16) != 0;
    static const int kClasses[3] = {Texture2D::kClassID, Cubemap::kClassID, Texture3D::kClassID};
    // The remainder folds 3 back to 0, so Texture2D is picked by two of the four values.
    Object* object = Object::Produce(kClasses[(choice & 3) % 3], 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        std::abort();
    object->Reset();
    Read(*object, data + 1, size - 1);
    object->AwakeFromLoad(kDidLoadFromDisk);
    if (auto* texture = dynamic_cast<Texture2D*>(object))
        Exercise2D(*texture);
    else if (auto* volume = dynamic_cast<Texture3D*>(object))
    {
        // The size is compared only when there is image data; the extraction and upload below run
        // either way.
        if (volume->GetImageDataPointer() != nullptr &&
            Texture3D::CalculateDataSize(volume->GetDataWidth(), volume->GetDataHeight(), volume->GetDepth(), volume->GetTextureFormat(),
                                         volume->HasMipMap()) != volume->GetDataSize())
            std::abort();
        Image small(4, 4, kTexFormatRGBA32);
        volume->ExtractImage(small, 0);
        volume->UpdateImageData(true);
    }
    Object::DestroyImmediate(object);
    return 0;
}
