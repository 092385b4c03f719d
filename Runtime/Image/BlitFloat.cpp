/*
 * Converts images between integer pixels and half or 32-bit float pixels, and scales four-channel
 * float images with bilinear filtering. BlitFloatImage looks at both formats and sizes and decides
 * whether to convert, scale, or do both through a temporary image. Conversions handle one channel
 * at a time as a float; integer layouts outside a short list of byte layouts go through a
 * temporary BGRA32 image and Blit. Half values use lookup tables that are built once, at start-up
 * or on first use.
 */
#include "Runtime/Image/BlitFloat.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Image/TextureFormat.h"

namespace
{
const char* const kOnlyRGBAFloat = "Bilinear floating-point blitter is only supported for RGBA float formats";
const char* const kDifferentFormats = "Bilinear floating-point blitter is not supported for different pixel formats";

// A temporary image that owns its pixels (one spare pixel at the end).
struct BlitImageBuffer : BlitImage
{
    BlitImageBuffer(int32_t w, int32_t h, const BlitPixelFormat& f)
    {
        format = f;
        const uint64_t rb = uint64_t(std::max(w, 0)) * uint64_t(f.BytesPerPixel());
        const uint64_t total = uint64_t(f.BytesPerPixel()) + rb * uint64_t(std::max(h, 0));
        // A row too long for the int32_t rowBytes, an oversized total or a failed allocation ends
        // the constructor early; callers detect this with HasPixels.
        if (rb > uint64_t(INT32_MAX) || total > (uint64_t(1) << 40))
            return;
        void* p = TEVLO_MALLOC_NULL(kMemTempAlloc, size_t(total));
        if (p == nullptr)
            return;
        std::memset(p, 0, size_t(total));
        width = w;
        height = h;
        rowBytes = int32_t(rb);
        pixels = static_cast<uint8_t*>(p);
    }
    ~BlitImageBuffer()
    {
        if (pixels)
            TEVLO_FREE(kMemTempAlloc, pixels);
    }
    BlitImageBuffer(const BlitImageBuffer&) = delete;
    BlitImageBuffer& operator=(const BlitImageBuffer&) = delete;
};

BlitPixelFormat FormatOf(int textureFormat)
{
    BlitPixelFormat f;
    MakeBlitPixelFormat(f, textureFormat);
    return f;
}

bool IsDirectByteLayout(const BlitPixelFormat& f)
{
    // ReadChannel and WriteChannel address integer channels as whole bytes, so just layouts made
    // of such channels may be listed.
    static const BlitPixelFormat kDirect[4] = {FormatOf(kTexFormatBGRA32), FormatOf(kTexFormatARGB32), FormatOf(kTexFormatBGR24),
                                               FormatOf(kTexFormatRGB24)};
    for (const BlitPixelFormat& d : kDirect)
        if (f == d)
            return true;
    return false;
}

uint32_t MaskOf(const BlitPixelFormat& f, int channel)
{
    switch (channel)
    {
    case kBlitChannelB: return f.bMask;
    case kBlitChannelG: return f.gMask;
    case kBlitChannelR: return f.rMask;
    default: return f.aMask;
    }
}

// Reads and writes one channel of a pixel as a float 0..1 whatever the layout.
float ReadChannel(const BlitPixelFormat& f, const uint8_t* px, int channel)
{
    // A channel the source does not have reads as 1, so BGR24 comes out opaque.
    if (MaskOf(f, channel) == 0)
        return 1.0f;
    // highBit is used in two ways: for float and half formats as the index of the element, for
    // byte formats as a bit position, where 23 / 8 selects byte 2.
    const int index = f.highBit[channel];
    if (f.IsFloat())
    {
        float v;
        std::memcpy(&v, px + index * 4, 4);
        return v;
    }
    if (f.IsHalf())
    {
        uint16_t h;
        std::memcpy(&h, px + index * 2, 2);
        return HalfToFloat(h);
    }
    return float(px[index / 8]) * 0.003921569f;
}

uint8_t ToByte(float v)
{
    // NaN falls to 0 rather than into an undefined conversion.
    if (!(v >= 0.0f))
        return 0;
    if (v > 1.0f)
        return 255;
    return uint8_t(int(v * 255.0f + 0.5f));
}

// Does not test the mask, so the caller must skip channels the destination lacks, as ConvertDirect
// does. Float and half values are stored without clamping, so values above 1 are kept.
void WriteChannel(const BlitPixelFormat& f, uint8_t* px, int channel, float v)
{
    const int index = f.highBit[channel];
    if (f.IsFloat())
        std::memcpy(px + index * 4, &v, 4);
    else if (f.IsHalf())
    {
        const uint16_t h = FloatToHalf(v);
        std::memcpy(px + index * 2, &h, 2);
    }
    else
        px[index / 8] = ToByte(v);
}

// The shared walk of every direct conversion: the rows and columns both images have.
void ConvertDirect(BlitImage& D, const BlitImage& S)
{
    if (!D.HasPixels() || !S.HasPixels())
        return;
    const int32_t rows = std::min(D.height, S.height), cols = std::min(D.width, S.width);
    const int dBpp = D.format.BytesPerPixel(), sBpp = S.format.BytesPerPixel();
    for (int32_t y = 0; y < rows; ++y)
    {
        uint8_t* d = D.pixels + int64_t(y) * D.rowBytes;
        const uint8_t* s = S.pixels + int64_t(y) * S.rowBytes;
        for (int32_t x = 0; x < cols; ++x, d += dBpp, s += sBpp)
        {
            for (int ch = 0; ch < 4; ++ch)
            {
                if (MaskOf(D.format, ch) == 0)
                    continue;
                WriteChannel(D.format, d, ch, ReadChannel(S.format, s, ch));
            }
        }
    }
}

bool AxisSteps(int32_t s, int32_t d, uint32_t& start, int32_t& step)
{
    if (s >= 32768 || d >= 32768)
        return false;
    if (d < s)
    {
        // Shrinking samples the centre of each span: 4 to 2 gives step 0x20000 and start 0x8000,
        // so positions 0.5 and 2.5, midway between columns 0 and 1 and between 2 and 3.
        step = (s << 16) / d;
        start = uint32_t((step >> 1) - 0x8000);
    }
    else
    {
        // Enlarging puts the first and last samples on the end pixels: 2 to 3 gives step 0x8000
        // and positions 0, 0.5 and 1. The test for 1 prevents a division by zero.
        step = ((s << 16) - 0x10000) / (d == 1 ? 1 : d - 1);
        start = 0;
    }
    return true;
}
} // namespace

// All eight share one walk; the formats stored in the images decide how pixels are read and
// written, not the function name.
void ConvertBytesToFloat(BlitImage& D, const BlitImage& S) { ConvertDirect(D, S); }
void ConvertBytesToHalf(BlitImage& D, const BlitImage& S) { ConvertDirect(D, S); }
void ConvertFloatToBytes(BlitImage& D, const BlitImage& S) { ConvertDirect(D, S); }
void ConvertHalfToBytes(BlitImage& D, const BlitImage& S) { ConvertDirect(D, S); }
void ConvertHalfToHalf(BlitImage& D, const BlitImage& S) { ConvertDirect(D, S); }
void ConvertHalfToFloat(BlitImage& D, const BlitImage& S) { ConvertDirect(D, S); }
void ConvertFloatToHalf(BlitImage& D, const BlitImage& S) { ConvertDirect(D, S); }
void ConvertFloatToFloat(BlitImage& D, const BlitImage& S) { ConvertDirect(D, S); }

void ConvertImageToFloat(BlitImage& D, const BlitImage& S)
{
    if (IsDirectByteLayout(S.format))
    {
        D.format.IsHalf() ? ConvertBytesToHalf(D, S) : ConvertBytesToFloat(D, S);
        return;
    }
    // The detour through BGRA32 limits each channel to 8 bits. If the temporary cannot be
    // allocated, D is left unchanged.
    BlitImageBuffer temp(S.width, S.height, FormatOf(kTexFormatBGRA32));
    if (!temp.HasPixels())
        return;
    Blit(temp, S, kBlitModeCopy);
    D.format.IsHalf() ? ConvertBytesToHalf(D, temp) : ConvertBytesToFloat(D, temp);
}

void ConvertImageFromFloat(BlitImage& D, const BlitImage& S)
{
    if (IsDirectByteLayout(D.format))
    {
        S.format.IsHalf() ? ConvertHalfToBytes(D, S) : ConvertFloatToBytes(D, S);
        return;
    }
    BlitImageBuffer temp(D.width, D.height, FormatOf(kTexFormatBGRA32));
    if (!temp.HasPixels())
        return;
    S.format.IsHalf() ? ConvertHalfToBytes(temp, S) : ConvertFloatToBytes(temp, S);
    Blit(D, temp, kBlitModeCopy);
}

void ScaleHalfImageBilinear(BlitImage& D, const BlitImage& S)
{
    // No half scaling is performed: D keeps its pixels and the call just reports one of two
    // messages.
    ErrorString(D.format == S.format ? kOnlyRGBAFloat : kDifferentFormats);
}

void ScaleFloatImageBilinear(BlitImage& D, const BlitImage& S)
{
    if (D.format != S.format)
    {
        ErrorString(kDifferentFormats);
        return;
    }
    // Equal 128-bit formats let the loop below blend four floats in memory order without looking
    // at channel positions.
    if (D.format.BitsPerPixel() != 128)
    {
        ErrorString(kOnlyRGBAFloat);
        return;
    }
    if (!D.HasPixels() || !S.HasPixels())
        return;
    uint32_t xStart, yStart;
    int32_t xStep, yStep;
    if (!AxisSteps(S.width, D.width, xStart, xStep) || !AxisSteps(S.height, D.height, yStart, yStep))
    {
        ErrorString("Scaled blits need widths and heights below 32768");
        return;
    }
    const float inv = 1.0f / 65536.0f;
    uint32_t y = yStart;
    for (int32_t r = 0; r < D.height; ++r, y += uint32_t(yStep))
    {
        // Rows past the end use the last one; there next equals row, so fy has no effect.
        const int32_t row = std::min<int32_t>(int32_t(y >> 16), S.height - 1);
        const int32_t next = std::min(row + 1, S.height - 1);
        const float* s0 = reinterpret_cast<const float*>(S.pixels + int64_t(row) * S.rowBytes);
        const float* s1 = reinterpret_cast<const float*>(S.pixels + int64_t(next) * S.rowBytes);
        const float fy = float(y & 0xFFFF) * inv;
        float* d = reinterpret_cast<float*>(D.pixels + int64_t(r) * D.rowBytes);
        uint32_t x = xStart;
        for (int32_t i = 0; i < D.width; ++i, x += uint32_t(xStep), d += 4)
        {
            const int32_t c = std::min<int32_t>(int32_t(x >> 16), S.width - 1);
            const int32_t c1 = std::min(c + 1, S.width - 1);
            const float fx = float(x & 0xFFFF) * inv;
            for (int k = 0; k < 4; ++k)
            {
                const float top = s0[c * 4 + k] * (1.0f - fx) + s0[c1 * 4 + k] * fx;
                const float bottom = s1[c * 4 + k] * (1.0f - fx) + s1[c1 * 4 + k] * fx;
                d[k] = top * (1.0f - fy) + bottom * fy;
            }
        }
    }
}

void BlitFloatImage(BlitImage& D, const BlitImage& S, int mode)
{
    if (!D.HasPixels() || !S.HasPixels())
        return;
    // Sizes that differ without a scaling mode just convert the area both images share. Both
    // scaling modes lead to the bilinear scaler.
    const bool scale = (D.width != S.width || D.height != S.height) && (mode == kBlitModePointScale || mode == kBlitModeBilinearScale);
    if (S.format.IsInteger())
    {
        if (!scale)
        {
            ConvertImageToFloat(D, S);
            return;
        }
        // The temporary has the source's size and D's format, because the scaler accepts equal
        // formats only.
        BlitImageBuffer temp(S.width, S.height, D.format);
        if (!temp.HasPixels())
            return;
        ConvertImageToFloat(temp, S);
        D.format.IsFloat() ? ScaleFloatImageBilinear(D, temp) : ScaleHalfImageBilinear(D, temp);
        return;
    }
    if (D.format.IsInteger())
    {
        if (!scale)
        {
            ConvertImageFromFloat(D, S);
            return;
        }
        if (S.format.IsHalf())
        {
            ErrorString(kOnlyRGBAFloat);
            return;
        }
        // Scaling comes first, in float, so values are rounded to the integer format after
        // filtering and not before it.
        BlitImageBuffer temp(D.width, D.height, S.format);
        if (!temp.HasPixels())
            return;
        ScaleFloatImageBilinear(temp, S);
        ConvertImageFromFloat(D, temp);
        return;
    }
    if (scale)
    {
        if (S.format.IsHalf() && D.format.IsHalf())
            ScaleHalfImageBilinear(D, S);
        else if (S.format.IsHalf() != D.format.IsHalf())
            ErrorString(kDifferentFormats);
        else
            ScaleFloatImageBilinear(D, S);
        return;
    }
    if (S.format.IsHalf())
        D.format.IsHalf() ? ConvertHalfToHalf(D, S) : ConvertHalfToFloat(D, S);
    else
        D.format.IsHalf() ? ConvertFloatToHalf(D, S) : ConvertFloatToFloat(D, S);
}

uint16_t FloatToHalfSlow(uint32_t bits)
{
    const uint32_t s = (bits >> 16) & 0x8000;
    const int32_t E = int32_t((bits >> 23) & 0xFF);
    uint32_t m = bits & 0x7FFFFF;
    int32_t h = E - 112;
    if (h <= 0)
    {
        // Half of the smallest subnormal, 2^-25, has h = -10 and still rounds up to 1; anything
        // smaller returns plus zero.
        if (h < -10)
            return 0;
        // Puts back the implicit bit and shifts it to the subnormal scale: 2^-24 has h = -9, so
        // 0x800000 >> 10 = 0x2000, which ends as 1.
        m = (m | 0x800000) >> (1 - h);
        if (m & 0x1000)
            m += 0x2000;
        return uint16_t(s | (m >> 13));
    }
    if (E == 255)
        return uint16_t(s | 0x7C00 | (m >> 13));
    if (m & 0x1000)
    {
        m += 0x2000;
        // Rounding carried out of the mantissa, so the exponent goes up by one: 0x7FFFFF becomes
        // 0x801FFF.
        if (m & 0x800000)
        {
            m = 0;
            h += 1;
        }
    }
    // Tested after rounding so that a carry also counts: 65520 has h = 30, carries to 31 and
    // becomes infinity.
    if (h >= 31)
        return uint16_t(s | 0x7C00);
    return uint16_t(s | uint32_t(h) << 10 | (m >> 13));
}

namespace
{
float HalfToFloatExact(uint16_t h)
{
    const uint32_t s = uint32_t(h & 0x8000) << 16;
    uint32_t e = (h >> 10) & 0x1F;
    uint32_t m = h & 0x3FF;
    uint32_t bits;
    if (e == 31)
        bits = s | 0x7F800000 | (m << 13);
    else if (e != 0)
        bits = s | ((e + 112) << 23) | (m << 13);
    else if (m == 0)
        bits = s;
    else
    {
        // Subnormal: normalise until the implicit bit appears.
        e = 113;
        // For h = 1 ten shifts reach 0x400 and e falls from 113 to 103, which is 2^-24.
        while ((m & 0x400) == 0)
        {
            m <<= 1;
            --e;
        }
        bits = s | (e << 23) | ((m & 0x3FF) << 13);
    }
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// A quarter of a megabyte of static storage, filled once.
HalfTables g_HalfTables;

const HalfTables& BuildHalfTables()
{
    for (uint32_t h = 0; h < 65536; ++h)
        g_HalfTables.halfToFloat[h] = HalfToFloatExact(uint16_t(h));
    for (uint32_t i = 0; i < 512; ++i)
    {
        const uint32_t E = i & 0xFF;
        // A 0 entry tells FloatToHalf to take the slow path. Up to 141 a rounding carry still ends
        // at a finite exponent, at most 30, and from 113 the result is never subnormal. The entry
        // for 1.0 is 0x3C00.
        g_HalfTables.exponent[i] = E >= 113 && E <= 141 ? uint16_t(((E - 112) << 10) | ((i & 0x100) != 0 ? 0x8000 : 0)) : 0;
    }
    return g_HalfTables;
}

// Built before main, so blits never pay for it; a conversion run by another
// start-up initialiser still finds the tables built.
[[maybe_unused]] const HalfTables& g_HalfTablesAtStartup = GetHalfTables();
} // namespace

const HalfTables& GetHalfTables()
{
    // The function-level static is initialised once even with several threads, and other
    // initialisers can call this in any start-up order.
    static const HalfTables& tables = BuildHalfTables();
    return tables;
}

uint16_t FloatToHalf(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, 4);
    if ((bits & 0x7FFFFFFF) == 0)
        return 0;
    const uint16_t e = GetHalfTables().exponent[bits >> 23];
    // Addition, not OR, lets a rounding carry move into the exponent: bits 0x3FFFFFFF give 0x3C00
    // + 0x400 = 0x4000, which is 2.0.
    if (e != 0)
        return uint16_t(e + (((bits & 0x7FFFFF) + 0x1000) >> 13));
    return FloatToHalfSlow(bits);
}

float HalfToFloat(uint16_t h) { return GetHalfTables().halfToFloat[h]; }

void InitHalfTables() { GetHalfTables(); }
