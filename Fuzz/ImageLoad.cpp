// Fuzzed bytes loaded as an image file into a Texture2D on the null device.
// The first byte picks the texture's size, format and mip maps before the
// load, and the compress flag; the rest is the file. A failed load must leave
// the placeholder; a successful one must hold the file's pixels, which read
// back whole, survive a PNG round trip unchanged and encode as JPEG.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageEncodePNG.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Core/Color.h"
#include "Runtime/Textures/Texture2D.h"

void StartTextureClassesForFuzzing();

namespace
{
// The round trip encodes and decodes twice more: kept to pictures that
// take well under the per-input time limit.
constexpr int64_t kRoundTripPixels = 1 << 20;

// Start sizes: the small ones the seed files have, so the same-size path
// (the texture keeps its settings) is reached as well as the resizing one.
constexpr int kStartSides[4][2] = {{4, 4}, {1, 1}, {16, 8}, {64, 3}};

Texture2D* MakeTexture(uint8_t setup = 0)
{
    Object* object = Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    auto* texture = dynamic_cast<Texture2D*>(object);
    if (texture == nullptr)
        std::abort();
    texture->Reset();
    const int* side = kStartSides[setup & 3];
    const int format = (setup & 4) != 0 ? kTexFormatRGB24 : kTexFormatARGB32;
    const int flags = (setup & 8) != 0 ? Texture2D::kMipmapMask : 0;
    if (!texture->InitTexture(side[0], side[1], format, flags, 1))
        std::abort();
    return texture;
}

// Every pixel of the loaded image reads back into a buffer of its size.
void CheckReadBack(Texture2D& texture)
{
    const int64_t pixels = int64_t(texture.GetDataWidth()) * texture.GetDataHeight();
    ImageRef image;
    if (!texture.GetImageReference(image, 0, 0) || image.GetWidth() != texture.GetDataWidth() ||
        image.GetHeight() != texture.GetDataHeight() ||
        int64_t(image.GetRowBytes()) < int64_t(image.GetWidth()) * GetBytesFromTextureFormat(image.GetFormat()))
        std::abort();
    if (pixels > kRoundTripPixels)
        return;
    std::vector<ColorRGBA32> colors(static_cast<size_t>(pixels));
    if (!texture.GetPixels32(0, colors.data(), pixels))
        std::abort();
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
    const uint8_t setup = size > 0 ? data[0] : 0;
    if (size > 0)
    {
        ++data;
        --size;
    }
    Texture2D* texture = MakeTexture(setup);
    const bool loaded = texture->LoadImage(size > 0 ? data : nullptr, size, (setup & 16) != 0, false);
    CheckReadBack(*texture);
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
