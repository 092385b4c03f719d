/*
 * Copies, converts, scales, clips, clears and flips pixels in the layouts that BlitPixelFormat
 * describes. Blit reduces a request to work flags: none means plain row copies, a non-integer
 * layout goes to BlitFloatImage, and the rest picks one row routine and feeds it a BlitSpan per
 * destination row. BlitImageAt clips to the overlap and reuses Blit on two views of equal size.
 * The luminance table is the only shared state; it is built once on first use and only read after
 * that.
 */
#include "Runtime/Image/ImageBlitter.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Image/BlitConverters.h"
#include "Runtime/Image/BlitFloat.h"

namespace
{
// The builtin is undefined for zero, hence the -1. For the mask 0xF800 this gives 15 and LowestBit
// gives 11.
int HighestBit(uint32_t v)
{
    return v == 0 ? -1 : 31 - __builtin_clz(v);
}
int LowestBit(uint32_t v)
{
    return v == 0 ? -1 : __builtin_ctz(v);
}

uint8_t g_Luminance[256][4];
std::once_flag g_LuminanceOnce;

// Each product is truncated, so the lanes for 255 are 29, 149 and 76. Their sum of 254 is the
// largest possible, and a luminance therefore fits a byte without clamping.
void BuildLuminanceTable()
{
    for (int i = 0; i < 256; ++i)
    {
        const float f = float(i);
        g_Luminance[i][0] = uint8_t(int(f * 0.114f));
        g_Luminance[i][1] = uint8_t(int(f * 0.587f));
        g_Luminance[i][2] = uint8_t(int(f * 0.299f));
        g_Luminance[i][3] = 0;
    }
}

// 8-bit field whose top bit lands on the top bit of mask, kept inside the mask.
uint32_t PlaceByte(uint32_t value, uint32_t mask)
{
    if (mask == 0)
        return 0;
    // The shift lines up bit 7 of the value with the top of the mask. For 0xF800, k is 8 and 0xFF
    // becomes 0xF800 after masking; for 0x001F, k is -3 and 0xFF becomes 0x1F.
    const int k = HighestBit(mask) - 7;
    const uint32_t field = k >= 0 ? (value & 0xFF) << k : (value & 0xFF) >> -k;
    const uint32_t fieldMask = k >= 0 ? 0xFFu << k : 0xFFu >> -k;
    return field & mask & fieldMask;
}

// N is the pixel size in bytes. Pixels are put together byte by byte, lowest first, to match the
// little-endian masks, which also works for three-byte pixels. The value must have no bits outside
// writeMask, because it is ORed over the bits that are kept.
template<int N>
void FillRows(BlitImage& image, uint32_t value, uint32_t writeMask)
{
    for (int32_t y = 0; y < image.height; ++y)
    {
        uint8_t* p = image.pixels + int64_t(y) * image.rowBytes;
        for (int32_t x = 0; x < image.width; ++x, p += N)
        {
            uint32_t px = 0;
            for (int b = 0; b < N; ++b)
                px |= uint32_t(p[b]) << (8 * b);
            px = value | (px & ~writeMask);
            for (int b = 0; b < N; ++b)
                p[b] = uint8_t(px >> (8 * b));
        }
    }
}

// 16.16 start and step of one axis. False when the sizes do not fit the fixed point.
bool AxisSteps(int32_t s, int32_t d, bool bilinear, uint32_t& start, int32_t& step)
{
    // A size of 32768 shifted left by 16 would overflow the signed 32-bit value.
    if (s >= 32768 || d >= 32768)
        return false;
    if (!bilinear)
    {
        // Starting half a step in samples near the middle of each destination pixel's footprint: 4
        // to 2 gives a step of 2.0 and a start of 1.0, so columns 1 and 3 are taken.
        step = (s << 16) / d;
        start = uint32_t(step >> 1);
    }
    else if (d < s)
    {
        step = (s << 16) / d;
        // The extra half pixel taken off centres the blend between two neighbours: 4 to 2 starts
        // at 0.5 and goes on at 2.5, mixing columns 0 and 1, then 2 and 3.
        start = uint32_t((step >> 1) - 0x8000);
    }
    else
    {
        // Enlarging pins the first and last pixels to those of the source: 2 to 3 gives a step of
        // 0.5 and positions 0, 0.5 and 1. A single destination pixel would otherwise divide by
        // zero.
        step = ((s << 16) - 0x10000) / (d == 1 ? 1 : d - 1);
        start = 0;
    }
    return true;
}
} // namespace

void SetBlitPixelFormat(BlitPixelFormat& out, uint32_t flags, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    out.flags = flags;
    out.rMask = r;
    out.gMask = g;
    out.bMask = b;
    out.aMask = a;
    const uint32_t masks[4] = {b, g, r, a};
    for (int i = 0; i < 4; ++i)
    {
        const uint32_t m = masks[i];
        // The count spans the lowest to the highest set bit, so a mask is expected to be one
        // unbroken run: 0x07E0 has bits 5 to 10 and gives 6. An absent channel gets a count of 0
        // and a top bit of 255.
        out.bitCount[i] = m == 0 ? 0 : uint8_t(HighestBit(m) - LowestBit(m) + 1);
        out.highBit[i] = m == 0 ? 255 : uint8_t(HighestBit(m));
    }
}

const uint8_t (*GetBlitLuminanceTable())[4]
{
    // Threads that arrive during the first call wait here until the table is complete.
    std::call_once(g_LuminanceOnce, BuildLuminanceTable);
    return g_Luminance;
}

void Blit(BlitImage& D, const BlitImage& S, int mode)
{
    GetBlitLuminanceTable();
    if (!D.HasPixels() || !S.HasPixels())
        return;
    const bool sizesDiffer = D.width != S.width || D.height != S.height;
    const bool sameFormat = D.format == S.format;
    // Scaling flags are set only when the sizes differ, so a scale mode on equal sizes costs no
    // more than a copy. In copy mode differing sizes are not scaled: just the common corner at row
    // 0, column 0 is written.
    uint32_t work = sameFormat ? 0u : uint32_t(kBlitConvert);
    if (mode == kBlitModeBilinearScale && sizesDiffer)
        work |= kBlitScale | kBlitBilinear;
    else if (mode == kBlitModePointScale && sizesDiffer)
        work |= kBlitScale;

    const int32_t rows = std::min(D.height, S.height);
    const int32_t cols = std::min(D.width, S.width);
    if (work == 0)
    {
        // Only the pixel bytes move, never the row padding. memmove allows a source row to overlap
        // its destination row.
        const size_t bytes = size_t(cols) * size_t(S.format.BytesPerPixel());
        for (int32_t r = 0; r < rows; ++r)
            std::memmove(D.pixels + int64_t(r) * D.rowBytes, S.pixels + int64_t(r) * S.rowBytes, bytes);
        return;
    }
    if (!D.format.IsInteger() || !S.format.IsInteger())
    {
        BlitFloatImage(D, S, mode);
        return;
    }
    // Filtering is dropped when the layouts differ, so a bilinear request between two integer
    // formats samples the nearest pixel.
    if (work & kBlitConvert)
        work &= ~kBlitBilinear;

    BlitConverter converter;
    SelectBlitConverter(converter, D.format, S.format, work);
    if (converter.rowFunc == nullptr)
        return;

    BlitSpan span;
    span.sourceWidth = S.width;
    if (!(work & kBlitScale))
    {
        span.count = cols;
        for (int32_t r = 0; r < rows; ++r)
        {
            span.dest = D.pixels + int64_t(r) * D.rowBytes;
            span.source = S.pixels + int64_t(r) * S.rowBytes;
            span.nextSource = span.source;
            converter.rowFunc(converter, span);
        }
        return;
    }

    const bool bilinear = (work & kBlitBilinear) != 0;
    uint32_t xStart, yStart;
    int32_t xStep, yStep;
    if (!AxisSteps(S.width, D.width, bilinear, xStart, xStep) || !AxisSteps(S.height, D.height, bilinear, yStart, yStep))
    {
        ErrorString("Scaled blits need widths and heights below 32768");
        return;
    }
    span.count = D.width;
    span.xStart = xStart;
    span.xStep = xStep;
    const uint8_t* lastRow = S.pixels + int64_t(S.height - 1) * S.rowBytes;
    uint32_t y = yStart;
    for (int32_t r = 0; r < D.height; ++r, y += uint32_t(yStep))
    {
        // The whole part of y picks the source row, capped at the last one, and the low 16 bits
        // become the blend weight towards the next row.
        const int32_t row = std::min<int32_t>(int32_t(y >> 16), S.height - 1);
        span.source = S.pixels + int64_t(row) * S.rowBytes;
        // The last row has no successor and is blended with itself.
        span.nextSource = span.source < lastRow ? span.source + S.rowBytes : span.source;
        span.yFraction = y & 0xFFFF;
        span.dest = D.pixels + int64_t(r) * D.rowBytes;
        converter.rowFunc(converter, span);
    }
}

// Works with inclusive edges and leaves out untouched when it returns 0. Columns 0 to 9 against x
// = 7, width 5 give 7 to 9, a width of 3.
int IntersectBlitRects(BlitRect& out, const BlitRect& a, const BlitRect& b)
{
    // 64-bit edges: offsets near the int limits must not wrap into a false overlap.
    const int64_t ax1 = int64_t(a.x) + a.width - 1, ay1 = int64_t(a.y) + a.height - 1;
    const int64_t bx1 = int64_t(b.x) + b.width - 1, by1 = int64_t(b.y) + b.height - 1;
    if (b.x > ax1 || b.y > ay1 || bx1 < a.x || by1 < a.y)
        return 0;
    const int64_t x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    const int64_t right = std::min(ax1, bx1), bottom = std::min(ay1, by1);
    // An empty rectangle inside the other one passes the test above; its right edge lies one
    // before its left and is caught here.
    if (right < x || bottom < y)
        return 0;
    out.x = int32_t(x);
    out.y = int32_t(y);
    out.width = int32_t(right - x + 1);
    out.height = int32_t(bottom - y + 1);
    return 1;
}

void BlitImageAt(BlitImage& D, int x, int y, const BlitImage& S)
{
    if (!D.HasPixels() || !S.HasPixels())
        return;
    BlitRect r;
    if (!IntersectBlitRects(r, BlitRect{0, 0, D.width, D.height}, BlitRect{x, y, S.width, S.height}))
        return;
    BlitImage dv(r.width, r.height, D.rowBytes, D.format,
                 D.pixels + int64_t(r.x) * D.format.BytesPerPixel() + int64_t(r.y) * D.rowBytes);
    // The source offset is the part cut off by the destination's edge: at x = -3 the overlap
    // starts at column 0, so copying starts at source column 3.
    const BlitImage sv(r.width, r.height, S.rowBytes, S.format,
                       S.pixels + (int64_t(r.x) - x) * S.format.BytesPerPixel() + (int64_t(r.y) - y) * S.rowBytes);
    Blit(dv, sv, kBlitModeCopy);
}

void ClearBlitImage(BlitImage& image, const unsigned char colour[4], int clearMode)
{
    const BlitPixelFormat& f = image.format;
    if (!f.IsInteger())
    {
        ErrorString("Clearing float images not supported in player");
        return;
    }
    if (!image.HasPixels())
        return;
    const uint32_t b = colour[0], g = colour[1], r = colour[2], a = colour[3];
    uint32_t writeMask, value;
    if (f.IsGrey())
    {
        // Grey layouts keep their luminance under bMask, so the colour bit of clearMode selects
        // that mask alone.
        writeMask = ((clearMode & 1) ? f.bMask : 0) | ((clearMode & 2) ? f.aMask : 0);
        value = PlaceByte(BlitLuminance(GetBlitLuminanceTable(), r, g, b), f.bMask) | PlaceByte(a, f.aMask);
    }
    else
    {
        writeMask = ((clearMode & 1) ? (f.rMask | f.gMask | f.bMask) : 0) | ((clearMode & 2) ? f.aMask : 0);
        value = PlaceByte(r, f.rMask) | PlaceByte(g, f.gMask) | PlaceByte(b, f.bMask) | PlaceByte(a, f.aMask);
    }
    // FillRows needs this: when only colour is cleared, new alpha bits would otherwise be ORed
    // into the alpha that stays.
    value &= writeMask;
    switch (f.BytesPerPixel())
    {
    case 1: FillRows<1>(image, value, writeMask); break;
    case 2: FillRows<2>(image, value, writeMask); break;
    case 3: FillRows<3>(image, value, writeMask); break;
    case 4: FillRows<4>(image, value, writeMask); break;
    default: break;
    }
}

void FlipBlitImageY(BlitImage& image)
{
    if (!image.HasPixels())
        return;
    const BlitPixelFormat& f = image.format;
    const int bpp = f.BytesPerPixel();
    if (!f.IsHalf() && !f.IsFloat() && !(f.IsInteger() && bpp >= 1 && bpp <= 4))
        return;
    // Swapping rows element by element leaves the same bytes as swapping them whole.
    const size_t rowLength = size_t(image.width) * size_t(bpp);
    uint8_t* top = image.pixels;
    uint8_t* bottom = image.pixels + int64_t(image.height - 1) * image.rowBytes;
    uint8_t scratch[256];
    // The pointers close in from both ends and stop when they meet, so the middle row of an odd
    // height stays where it is and a single row is not touched.
    while (top < bottom)
    {
        // Swapping in pieces needs no allocation for long rows: 1200 bytes go as four pieces of
        // 256 and one of 176.
        for (size_t done = 0; done < rowLength; done += sizeof(scratch))
        {
            const size_t n = std::min(sizeof(scratch), rowLength - done);
            std::memcpy(scratch, top + done, n);
            std::memcpy(top + done, bottom + done, n);
            std::memcpy(bottom + done, scratch, n);
        }
        top += image.rowBytes;
        bottom -= image.rowBytes;
    }
}
