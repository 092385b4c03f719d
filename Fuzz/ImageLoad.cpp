// Fuzzed bytes loaded as an image file into a Texture2D on the null device.
// A failed load must leave the placeholder; a successful one must hold the
// file's pixels, which survive a PNG round trip unchanged and encode as JPEG.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageEncodePNG.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"

void StartTextureClassesForFuzzing();

namespace
{
// The round trip encodes and decodes twice more: kept to pictures that
// take well under the per-input time limit.
constexpr int64_t kRoundTripPixels = 1 << 20;

Texture2D* MakeTexture()
{
    Object* object = Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    auto* texture = dynamic_cast<Texture2D*>(object);
    if (texture == nullptr)
        std::abort();
    texture->Reset();
    if (!texture->InitTexture(4, 4, kTexFormatARGB32, 0, 1))
        std::abort();
    return texture;
}

void CheckRoundTrip(Texture2D& texture)
{
    const int width = texture.GetDataWidth(), height = texture.GetDataHeight();
    if (int64_t(width) * height > kRoundTripPixels)
        return;
    EncodedImageBuffer png;
    if (!texture.EncodeTo(png, 0, 0))
        std::abort();
    Texture2D* again = MakeTexture();
    if (!again->LoadImage(png.GetData(), png.GetSize(), false, false) || again->GetDataWidth() != width ||
        again->GetDataHeight() != height)
        std::abort();
    ImageRef a, b;
    if (!texture.GetImageReference(a, 0, 0) || !again->GetImageReference(b, 0, 0))
        std::abort();
    const bool rgb = a.GetFormat() == kTexFormatRGB24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* p = a.GetRowPtr(y) + x * (rgb ? 3 : 4);
            const uint8_t* q = b.GetRowPtr(y) + x * 4;
            // The reloaded file is always ARGB32.
            if (rgb ? (q[0] != 255 || std::memcmp(p, q + 1, 3) != 0) : std::memcmp(p, q, 4) != 0)
                std::abort();
        }
    Object::DestroyImmediate(again);
    EncodedImageBuffer jpeg;
    if (!texture.EncodeTo(jpeg, 1, 75))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = false;
    if (!started)
    {
        StartTextureClassesForFuzzing();
        SetLoadImageMaxSide(256);
        SetGfxDevice(TEVLO_NEW(NullGfxDevice, kMemGfxDevice)());
        started = true;
    }
    Texture2D* texture = MakeTexture();
    const bool loaded = texture->LoadImage(data, size, false, false);
    ImageRef image;
    if (!texture->GetImageReference(image, 0, 0))
        std::abort();
    if (!loaded)
    {
        if (texture->GetDataWidth() != 8 || texture->GetDataHeight() != 8 || texture->GetTextureFormat() != kTexFormatRGB24)
            std::abort();
    }
    else
        CheckRoundTrip(*texture);
    Object::DestroyImmediate(texture);
    return 0;
}
