// Compressed texture data comes from files: any bytes, claimed size and
// destination size must decode without reading past the data or writing past
// the destination.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include "Fuzz/FuzzRuntime.h"
#include "Runtime/Image/ImageDecompression.h"
#include "Runtime/Image/TextureFormat.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartRuntimeForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    static const int kFormats[] = {kTexFormatPVRTC_RGB2, kTexFormatPVRTC_RGBA2, kTexFormatPVRTC_RGB4, kTexFormatPVRTC_RGBA4,
                                   kTexFormatETC2_RGB,   kTexFormatETC2_RGBA1,  kTexFormatETC2_RGBA8, kTexFormatETC_RGB4,
                                   kTexFormatDXT5};
    const int format = kFormats[data[0] % (sizeof(kFormats) / sizeof(kFormats[0]))];
    // Sizes up to 128 (powers of two and not), destinations smaller, equal or larger.
    const int width = data[1] % 129;
    const int height = data[2] % 129;
    const int destWidth = (data[3] & 0x80) ? width : data[3] % 133;
    const int destHeight = (data[4] & 0x80) ? height : data[4] % 133;
    data += 5;
    size -= 5;

    // Exactly the bytes given, so that any read past them is caught.
    std::vector<uint8_t> source(data, data + size);
    std::vector<uint8_t> dest(size_t(destWidth) * size_t(destHeight) * 4);
    const bool ok = DecompressPVRTCAndETC2Image(format, width, height, source.data(), source.size(), destWidth, destHeight,
                                                dest.empty() ? nullptr : dest.data());
    if (ok && !IsSoftwareDecompressedTextureFormat(format))
        std::abort();
    // Punch-through alpha is all or nothing (pixels not written stay 0).
    if (format == kTexFormatETC2_RGBA1)
        for (size_t i = 3; i < dest.size(); i += 4)
            if (dest[i] != 0 && dest[i] != 255)
                std::abort();
    return 0;
}
