/*
 * Checks the pixel conversions and scaling rows of the blitter against fixed values and against
 * each other. Small helpers write a pixel as a little-endian integer, run either a full Blit or
 * one selected row routine, and read the result back the same way. The generic converter serves as
 * the reference for the dedicated ones, with the permitted alpha differences gathered in a single
 * helper. Further tests cover row alignment, requests that have no routine, unit-step copies and
 * bilinear weights.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <vector>
#include "Runtime/Image/BlitConverters.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Image/TextureFormat.h"

namespace
{
// Layouts that no texture format has, built from the known-layout list.
enum { kL8 = 1000, kARGB1555 = 1001 };

// Lets the test tables mix real texture formats with the two stand-alone layouts; their numbers
// start at 1000 to stay apart from format values.
BlitPixelFormat Layout(int format)
{
    if (format == kL8)
        return GetKnownBlitLayout(kBlitLayoutL8);
    if (format == kARGB1555)
        return GetKnownBlitLayout(kBlitLayoutARGB1555);
    BlitPixelFormat f;
    MakeBlitPixelFormat(f, format);
    return f;
}

// Byte 0 becomes the lowest eight bits, so for BGRA32 the integer reads as 0xAARRGGBB and for
// RGBA32 as 0xAABBGGRR. Holds at most four bytes.
uint32_t ReadPixel(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t(p[i]) << (8 * i);
    return v;
}

// Inverse of ReadPixel; bits above the pixel's size are dropped, which lets a 32-bit random number
// fill a 3-byte pixel.
void WritePixel(uint8_t* p, int bytes, uint32_t v)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// One source pixel through Blit, straight (1x1 into 1x1) or point sampled (2x1 into 1x1).
uint32_t Convert(int dstFormat, int srcFormat, uint32_t pixel, int mode)
{
    const BlitPixelFormat s = Layout(srcFormat), d = Layout(dstFormat);
    uint8_t src[8] = {}, dst[8] = {};
    // The pixel is written twice so that the point-sampled case gives the same answer whichever
    // column is picked. The 8-byte buffers limit this helper to formats of up to four bytes.
    WritePixel(src, s.BytesPerPixel(), pixel);
    WritePixel(src + s.BytesPerPixel(), s.BytesPerPixel(), pixel);
    // Equal sizes make a plain copy; a source two wide forces Blit to scale.
    const int srcWidth = mode == kBlitModeCopy ? 1 : 2;
    BlitImage si(srcWidth, 1, srcWidth * s.BytesPerPixel(), s, src);
    BlitImage di(1, 1, d.BytesPerPixel(), d, dst);
    Blit(di, si, mode);
    return ReadPixel(dst, d.BytesPerPixel());
}

// Pixel and expected are integers in ReadPixel's byte order, and the text is printed when the case
// fails.
struct ConvertCase
{
    int source, dest;
    uint32_t pixel, expected;
    const char* what;
};

TEST(BlitConverter, ConversionRule)
{
    // In the first case 565 white widens to red 31 << 3 = 0xF8, green 63 << 2 = 0xFC and blue
    // 0xF8, with alpha 0xFF added: 0xFFF8FCF8. Low bits are left zero here, unlike the pixel reads
    // of ImageOperations, which repeat the top bits.
    const ConvertCase cases[] = {
        {kTexFormatRGB565, kTexFormatBGRA32, 0xFFFF, 0xFFF8FCF8, "zero-filled low bits, opaque alpha"},
        {kTexFormatARGB4444, kTexFormatBGRA32, 0xA123, 0xAA102030, "dedicated: alpha nibble repeated"},
        {kTexFormatARGB4444, kTexFormatRGBA32, 0xA123, 0xA0302010, "generic: alpha widened with zeros"},
        {kTexFormatBGRA32, kTexFormatARGB4444, 0x80FF8040, 0x8F84, "top four bits of each channel"},
        {kTexFormatRGB24, kTexFormatAlpha8, 0x123456, 0xFF, "missing alpha is opaque"},
        {kTexFormatAlpha8, kTexFormatRGBA32, 0x7B, 0x7B000000, "missing colour is zero"},
        {kARGB1555, kTexFormatARGB4444, 0x8000, 0xF000, "dedicated: alpha bit to a full nibble"},
        {kARGB1555, kTexFormatBGRA32, 0x8000, 0xFF000000, "dedicated: alpha bit to a full byte"},
        {kTexFormatBGRA32, kARGB1555, 0x80000000, 0x8000, "top alpha bit"},
        {kL8, kTexFormatBGRA32, 0xFF, 0xFFFFFFFF, "grey into every colour channel"},
        {kTexFormatBGRA32, kL8, 0xFFFFFFFF, 254, "luminance of white"},
        {kTexFormatRGBA32, kL8, 0xFF0000FF, 76, "luminance of red"},
        {kTexFormatRGBA32, kTexFormatARGB32, 0x44332211, 0x33221144, "byte reorder"},
        {kTexFormatRGB565, kTexFormatRGBA4444, 0xF800, 0xF00F, "generic 16 to 16 with alpha fill"},
        {kTexFormatRGBA4444, kTexFormatRGB24, 0x1234, 0x302010, "alpha dropped"},
        {kTexFormatBGR24, kTexFormatRGB565, 0xFF8040, 0xFC08, "dedicated narrowing"},
    };
    // Both modes must agree, as scaling may change which pixel is picked but not how it is
    // converted.
    for (const ConvertCase& c : cases)
        for (int mode : {int(kBlitModeCopy), int(kBlitModePointScale)})
            EXPECT_EQ(Convert(c.dest, c.source, c.pixel, mode), c.expected) << c.what << " (mode " << mode << ")";
}

// Runs one row routine over a row of pixels; point sampling walks 0, 1, 2...
std::vector<uint8_t> RunRow(const BlitConverter& conv, const std::vector<uint8_t>& source, int count, int dstBytes, bool point)
{
    // Four spare bytes follow the row; callers compare just the first count pixels.
    std::vector<uint8_t> out(size_t(count) * dstBytes + 4, 0xCD);
    BlitSpan span;
    span.dest = out.data();
    span.source = source.data();
    span.nextSource = source.data();
    span.count = count;
    // Positions are fixed point with 16 fraction bits. Starting at 0x8000, half a pixel, with a
    // step of 0x10000 gives 0.5, 1.5, 2.5, whose whole parts are the columns 0, 1, 2.
    span.xStart = point ? 0x8000 : 0;
    span.xStep = 0x10000;
    span.sourceWidth = count;
    conv.rowFunc(conv, span);
    return out;
}

// What a dedicated routine is allowed to do differently from the generic rule.
uint32_t ExpectedDedicated(int si, int di, uint32_t pixel, uint32_t generic)
{
    // The generic rule turns the single alpha bit into 0x8 in the nibble; the dedicated routine
    // yields 0xF. Colour bits must still match.
    if (si == kBlitLayoutARGB1555 && di == kBlitLayoutARGB4444)
        return (generic & 0x0FFF) | ((pixel & 0x8000) ? 0xF000 : 0);
    if (si == kBlitLayoutARGB1555 && di == kBlitLayoutBGRA32)
        return (generic & 0x00FFFFFF) | ((pixel & 0x8000) ? 0xFF000000 : 0);
    // Repeats the alpha nibble: 0xA gives 0xA * 0x11 = 0xAA where the generic result is 0xA0.
    if (si == kBlitLayoutARGB4444 && di == kBlitLayoutBGRA32)
        return (generic & 0x00FFFFFF) | (((pixel >> 12) & 0xF) * 0x11u) << 24;
    // For the remaining layout pairs no deviation is allowed.
    return generic;
}

TEST(BlitConverter, EveryDedicatedRoutineFollowsTheGenericRule)
{
    // A fixed seed gives the same sample on each run, so a failure can be reproduced.
    std::mt19937 random(31);
    // Walks the ordered pairs of known layouts from RGB332 on, so a layout added to that range
    // also needs dedicated routines to and from the others.
    for (int si = kBlitLayoutRGB332; si < kBlitLayoutCount; ++si)
        for (int di = kBlitLayoutRGB332; di < kBlitLayoutCount; ++di)
        {
            if (si == di)
                continue;
            const BlitPixelFormat& S = GetKnownBlitLayout(si);
            const BlitPixelFormat& D = GetKnownBlitLayout(di);
            const int sb = S.BytesPerPixel(), db = D.BytesPerPixel();
            // Every value of 8- and 16-bit layouts; a random sample of the wider ones.
            const int count = sb <= 2 ? (1 << (8 * sb)) : 4096;
            std::vector<uint8_t> source(size_t(count) * sb + 4);
            // For layouts of one or two bytes the pixel at index i has the value i, which covers
            // 256 or 65536 values.
            for (int i = 0; i < count; ++i)
                WritePixel(source.data() + size_t(i) * sb, sb, sb <= 2 ? uint32_t(i) : uint32_t(random()));
            for (bool point : {false, true})
            {
                // The scale flag selects the point-sampling variant, which must match the way
                // RunRow sets up the span.
                const uint32_t work = uint32_t(kBlitConvert) | (point ? uint32_t(kBlitScale) : 0u);
                BlitConverter dedicated, generic;
                SelectBlitConverter(dedicated, D, S, work);
                SelectGenericBlitConverter(generic, D, S, work);
                ASSERT_NE(dedicated.rowFunc, nullptr);
                ASSERT_NE(generic.rowFunc, nullptr);
                // Without this check a pair lacking a dedicated routine would compare the generic
                // one with itself and pass.
                ASSERT_NE(dedicated.rowFunc, generic.rowFunc) << si << " -> " << di;
                const std::vector<uint8_t> a = RunRow(dedicated, source, count, db, point);
                const std::vector<uint8_t> b = RunRow(generic, source, count, db, point);
                for (int i = 0; i < count; ++i)
                {
                    const uint32_t pixel = ReadPixel(source.data() + size_t(i) * sb, sb);
                    // The source pixel is needed as well as the generic result because the
                    // permitted differences depend on the original alpha bits.
                    const uint32_t expected = ExpectedDedicated(si, di, pixel, ReadPixel(b.data() + size_t(i) * db, db));
                    ASSERT_EQ(ReadPixel(a.data() + size_t(i) * db, db), expected)
                        << "layout " << si << " -> " << di << (point ? " point" : "") << " pixel 0x" << std::hex << pixel;
                }
            }
        }
}

TEST(BlitConverter, PairedSixteenBitRowsMatchPixelByPixel)
{
    // Every alignment combination of source and destination rows, odd and even counts.
    const BlitPixelFormat& S = GetKnownBlitLayout(kBlitLayoutARGB1555);
    const BlitPixelFormat& D = GetKnownBlitLayout(kBlitLayoutARGB4444);
    BlitConverter conv, generic;
    SelectBlitConverter(conv, D, S, kBlitConvert);
    SelectGenericBlitConverter(generic, D, S, kBlitConvert);
    // Aligned to 4 so that an offset of 2 really starts a row in the middle of a 32-bit word. The
    // longest row ends at byte 2 + 16 = 18, well within the 40.
    alignas(4) uint8_t src[40], dst[40], ref[40];
    for (int i = 0; i < 40; ++i)
        src[i] = uint8_t(i * 37 + 11);
    for (int so : {0, 2})
        for (int dof : {0, 2})
            for (int count : {1, 2, 7, 8})
            {
                // Both outputs start with the same marker byte, which the checks after the row
                // look for.
                std::memset(dst, 0xEE, sizeof(dst));
                std::memset(ref, 0xEE, sizeof(ref));
                BlitSpan span;
                span.source = src + so;
                span.count = count;
                span.dest = dst + dof;
                conv.rowFunc(conv, span);
                // The source and count stay the same; redirecting the destination gives the
                // reference for the same pixels.
                span.dest = ref + dof;
                generic.rowFunc(generic, span);
                for (int i = 0; i < count; ++i)
                {
                    const uint32_t p = ReadPixel(src + so + 2 * i, 2);
                    EXPECT_EQ(ReadPixel(dst + dof + 2 * i, 2), ExpectedDedicated(kBlitLayoutARGB1555, kBlitLayoutARGB4444, p, ReadPixel(ref + dof + 2 * i, 2)));
                }
                // Nothing written past the row.
                EXPECT_EQ(dst[dof + 2 * count], 0xEE);
                EXPECT_EQ(dst[dof + 2 * count + 1], 0xEE);
            }
}

TEST(BlitConverter, NoRoutineForWideOrUnknownRequests)
{
    BlitConverter conv;
    BlitPixelFormat f;
    // A float destination has no row routine, which is reported by a null rowFunc, so code that
    // selects a converter has to test for it.
    MakeBlitPixelFormat(f, kTexFormatARGBFloat);
    SelectBlitConverter(conv, f, Layout(kTexFormatRGBA32), kBlitConvert);
    EXPECT_EQ(conv.rowFunc, nullptr);
    // Bilinear filtering combined with a layout conversion is refused too, although each is
    // available separately.
    SelectBlitConverter(conv, Layout(kTexFormatRGBA32), Layout(kTexFormatBGRA32), kBlitConvert | kBlitBilinear | kBlitScale);
    EXPECT_EQ(conv.rowFunc, nullptr);
    // A default-constructed layout stands for an unknown source.
    SelectBlitConverter(conv, Layout(kTexFormatRGBA32), BlitPixelFormat(), kBlitConvert);
    EXPECT_EQ(conv.rowFunc, nullptr);
}

TEST(BlitConverter, PointCopyWithUnitStepCopiesTheRow)
{
    BlitConverter conv;
    const BlitPixelFormat f = Layout(kTexFormatRGB24);
    // Same layout on both sides and no convert flag, so this selects a pure point copy. The 15
    // bytes form five 3-byte pixels with distinct values, which exposes a shifted or swapped byte.
    SelectBlitConverter(conv, f, f, kBlitScale);
    std::vector<uint8_t> row(15);
    for (int i = 0; i < 15; ++i)
        row[i] = uint8_t(i + 1);
    const std::vector<uint8_t> out = RunRow(conv, row, 5, 3, true);
    EXPECT_EQ(std::memcmp(out.data(), row.data(), 15), 0);
}

// Bilinear filtering of one pair of samples in each layout that has a dedicated form.
TEST(BlitConverter, BilinearWeightsPerLayout)
{
    struct Case
    {
        int layout;
        uint32_t left, right, expected;
    };
    // Halfway results round down: 255 / 2 gives 0x7F, and in 565 the channels 31 and 63 give 15
    // and 31. In the ARGB1555 case the left alpha bit is set and the right one clear, and the
    // result is expected to keep it set.
    const Case cases[] = {
        {kBlitLayoutBGRA32, 0x00000000, 0xFFFFFFFF, 0x7F7F7F7F},
        {kBlitLayoutBGR24, 0x000000, 0xFFFFFF, 0x7F7F7F},
        {kBlitLayoutRGB565, 0x0000, 0xFFFF, (15u << 11) | (31u << 5) | 15u},
        {kBlitLayoutARGB1555, 0x8000, 0x7FFF, 0x8000 | (15u << 10) | (15u << 5) | 15u},
        {kBlitLayoutARGB4444, 0x0000, 0xFFFF, 0x7777},
        // Equal samples come back unchanged.
        {kBlitLayoutBGRA32, 0x12345678, 0x12345678, 0x12345678},
        {kBlitLayoutRGB565, 0xA5A5, 0xA5A5, 0xA5A5},
    };
    for (const Case& c : cases)
    {
        const BlitPixelFormat& f = GetKnownBlitLayout(c.layout);
        const int n = f.BytesPerPixel();
        BlitConverter conv;
        SelectBlitConverter(conv, f, f, kBlitScale | kBlitBilinear);
        ASSERT_NE(conv.rowFunc, nullptr);
        // Holds exactly the two samples, so the routine must not read beyond sourceWidth columns.
        std::vector<uint8_t> row(size_t(2 * n));
        WritePixel(row.data(), n, c.left);
        WritePixel(row.data() + n, n, c.right);
        uint8_t out[4] = {};
        BlitSpan span;
        span.dest = out;
        span.source = row.data();
        // Both rows are the same, so a blend between rows cannot alter the result and just the
        // horizontal weight is measured.
        span.nextSource = row.data();
        span.count = 1;
        span.xStart = 0x8000;  // halfway between the two columns
        span.sourceWidth = 2;
        conv.rowFunc(conv, span);
        EXPECT_EQ(ReadPixel(out, n), c.expected) << "layout " << c.layout;
    }
}
} // namespace
