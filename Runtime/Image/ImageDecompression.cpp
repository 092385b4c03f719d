/*
 * Decodes PVRTC and ETC2/EAC data on the CPU into 32-bit RGBA pixels. The image-level entry points
 * check format, sizes and source length first; the decoders beneath them do no such checks and
 * depend on that order. ETC2 blocks stand alone, so each one is decoded into a 16-pixel scratch
 * array and its visible part copied out. A PVRTC pixel blends the colours of four neighbouring
 * blocks and may average the modulation of nearby pixels, so PvrtcDecoder works pixel by pixel,
 * wraps at the edges and caches unpacked colours.
 */
#include "Runtime/Image/ImageDecompression.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"

namespace
{
// Subtracting 1 flips the lowest set bit and those below it: 8 & 7 is 0 and passes, 12 & 11 is 8
// and fails.
inline bool IsPowerOfTwo(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

inline int Clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// ETC2 and EAC fields are counted from the top bit of the first byte, so the value is assembled
// bytewise, whatever the host's byte order.
uint64_t ReadBigEndian64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = v << 8 | p[i];
    return v;
}

// The casts come before the shifts so that a last byte of 128 or more is not shifted into the sign
// bit of an int.
uint32_t ReadLittleEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// ---- ETC2 ---------------------------------------------------------------

const int kEtcModifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};
const int kEtcDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};

// The row is the block's 4-bit table number, the column a pixel's 3-bit index. Columns 0 to 3
// lower the alpha; 4 to 7 raise it or, in one row, leave it.
const int kEacModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11}, {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10}, {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},  {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},  {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8},
};

// Widening repeats the top bits in the freed low bits, so 0 stays 0 and the maximum becomes 255:
// Extend4(10) is 170, Extend5(16) is 128 | 4 = 132.
inline int Extend4(uint32_t v) { return int(v << 4 | v); }
inline int Extend5(uint32_t v) { return int(v << 3 | v >> 2); }
inline int Extend6(uint32_t v) { return int(v << 2 | v >> 4); }
inline int Extend7(uint32_t v) { return int(v << 1 | v >> 6); }
// Three-bit two's complement: 3 stays 3, 4 becomes -4 and 7 becomes -1.
inline int Signed3(uint32_t v) { return v >= 4 ? int(v) - 8 : int(v); }

struct Rgb
{
    int r, g, b;
};

// Colours may arrive out of range and are clamped here; alpha is only truncated, so callers must
// pass 0 to 255.
inline void Put(uint8_t* px, int r, int g, int b, int a)
{
    px[0] = uint8_t(Clamp255(r));
    px[1] = uint8_t(Clamp255(g));
    px[2] = uint8_t(Clamp255(b));
    px[3] = uint8_t(a);
}

// The pixel index of column x, row y: columns run first in the index bits.
inline int PixelIndex(uint32_t lo, int x, int y)
{
    // A pixel's high index bit lies 16 places above its low bit: x = 1, y = 2 gives k = 6, so bits
    // 22 and 6 form the index.
    const int k = x * 4 + y;
    return int(((lo >> (k + 16)) & 1) << 1 | ((lo >> k) & 1));
}

// Individual and differential modes: two sub-blocks with a base colour and a modifier table each.
void DecodeSubBlocks(uint32_t hi, uint32_t lo, const Rgb base[2], bool punchThrough, bool opaque, uint8_t out[16][4])
{
    const int tables[2] = {int((hi >> 5) & 7), int((hi >> 2) & 7)};
    const bool flip = (hi & 1) != 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // A flipped block is split into top and bottom halves, any other into left and right
            // halves.
            const int sub = flip ? (y >= 2) : (x >= 2);
            const int index = PixelIndex(lo, x, y);
            uint8_t* px = out[y * 4 + x];
            if (punchThrough && !opaque && index == 2)
            {
                Put(px, 0, 0, 0, 0);
                continue;
            }
            // Bit 0 of the index picks the small or large step and bit 1 the sign: in table 0,
            // indices 0 to 3 give 2, 8, -2 and -8.
            int modifier = kEtcModifiers[tables[sub]][index & 1];
            if (index & 2)
                modifier = -modifier;
            // Index 2 already means transparent in such a block, and index 0 gives the plain base
            // colour, which leaves only the large step, up or down.
            if (punchThrough && !opaque && index == 0)
                modifier = 0;
            const Rgb& c = base[sub];
            Put(px, c.r + modifier, c.g + modifier, c.b + modifier, 255);
        }
}

// Last step shared by the T and H modes: the index picks one of four finished colours, with no
// modifier added.
void DecodePaintColours(uint32_t lo, const Rgb paint[4], bool punchThrough, bool opaque, uint8_t out[16][4])
{
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const int index = PixelIndex(lo, x, y);
            uint8_t* px = out[y * 4 + x];
            if (punchThrough && !opaque && index == 2)
                Put(px, 0, 0, 0, 0);
            else
                Put(px, paint[index].r, paint[index].g, paint[index].b, 255);
        }
}

Rgb Offset(const Rgb& c, int d)
{
    return Rgb{Clamp255(c.r + d), Clamp255(c.g + d), Clamp255(c.b + d)};
}

void DecodeTMode(uint32_t hi, uint32_t lo, bool punchThrough, bool opaque, uint8_t out[16][4])
{
    // Red is split around bit 26. That bit and the top three are left out because they serve to
    // push the differential red sum out of range, which is what selects this mode.
    const Rgb c1{Extend4(((hi >> 27) & 3) << 2 | ((hi >> 24) & 3)), Extend4((hi >> 20) & 15), Extend4((hi >> 16) & 15)};
    const Rgb c2{Extend4((hi >> 12) & 15), Extend4((hi >> 8) & 15), Extend4((hi >> 4) & 15)};
    // Bit 1 is skipped because it is the differential or opaque flag. Bits 3 and 2 holding 2 with
    // bit 0 set give index 5, a distance of 32.
    const int d = kEtcDistances[((hi >> 2) & 3) << 1 | (hi & 1)];
    const Rgb paint[4] = {c1, Offset(c2, d), c2, Offset(c2, -d)};
    DecodePaintColours(lo, paint, punchThrough, opaque, out);
}

void DecodeHMode(uint32_t hi, uint32_t lo, bool punchThrough, bool opaque, uint8_t out[16][4])
{
    const uint32_t r1 = (hi >> 27) & 15, g1 = ((hi >> 24) & 7) << 1 | ((hi >> 20) & 1);
    const uint32_t b1 = ((hi >> 19) & 1) << 3 | ((hi >> 15) & 7);
    const uint32_t r2 = (hi >> 11) & 15, g2 = (hi >> 7) & 15, b2 = (hi >> 3) & 15;
    // The lowest bit of the distance index is not stored but follows from the order of the two
    // colours, with equal colours counting as 1. Swapping them would therefore change the distance
    // as well.
    const uint32_t order = (r1 << 8 | g1 << 4 | b1) >= (r2 << 8 | g2 << 4 | b2) ? 1 : 0;
    const int d = kEtcDistances[((hi >> 2) & 1) << 2 | (hi & 1) << 1 | order];
    const Rgb c1{Extend4(r1), Extend4(g1), Extend4(b1)};
    const Rgb c2{Extend4(r2), Extend4(g2), Extend4(b2)};
    const Rgb paint[4] = {Offset(c1, d), Offset(c1, -d), Offset(c2, d), Offset(c2, -d)};
    DecodePaintColours(lo, paint, punchThrough, opaque, out);
}

// Builds a gradient from three colours: one at pixel (0, 0), one at x = 4 and one at y = 4, the
// last two just outside the block. All of lo goes to colour bits, so there are no pixel indices,
// and alpha is 255 whatever the opaque flag says.
void DecodePlanar(uint32_t hi, uint32_t lo, uint8_t out[16][4])
{
    const int ro = Extend6((hi >> 25) & 63);
    const int go = Extend7(((hi >> 24) & 1) << 6 | ((hi >> 17) & 63));
    const int bo = Extend6(((hi >> 16) & 1) << 5 | ((hi >> 11) & 3) << 3 | ((hi >> 7) & 7));
    const int rh = Extend6(((hi >> 2) & 31) << 1 | (hi & 1));
    const int gh = Extend7((lo >> 25) & 127);
    const int bh = Extend6((lo >> 19) & 63);
    const int rv = Extend6((lo >> 13) & 63);
    const int gv = Extend7((lo >> 6) & 127);
    const int bv = Extend6(lo & 63);
    // Adding 2 rounds to nearest, and Put clamps sums that leave the range. With red 0 at the
    // origin and 255 at x = 4, pixel (3, 0) gets (765 + 2) >> 2 = 191.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            Put(out[y * 4 + x], (x * (rh - ro) + y * (rv - ro) + 4 * ro + 2) >> 2, (x * (gh - go) + y * (gv - go) + 4 * go + 2) >> 2,
                (x * (bh - bo) + y * (bv - bo) + 4 * bo + 2) >> 2, 255);
}

// ---- PVRTC --------------------------------------------------------------

struct PvrColour
{
    int r, g, b, a;  // 5, 5, 5 and 4 bits
};

// Bit 15 set means opaque with 5, 5 and 4 colour bits; clear means 3 alpha bits and 4, 4 and 3
// colour bits. Blue has one bit less than in colour B because bit 0 of the word is the block's
// mode flag. A 4-bit blue of 9 widens to 18 | 1 = 19.
PvrColour UnpackColourA(uint32_t w)
{
    if (w & 0x8000)
    {
        const uint32_t b4 = (w >> 1) & 15;
        return PvrColour{int((w >> 10) & 31), int((w >> 5) & 31), int(b4 << 1 | b4 >> 3), 15};
    }
    const uint32_t r4 = (w >> 8) & 15, g4 = (w >> 4) & 15, b3 = (w >> 1) & 7;
    // Translucent alpha gains a zero low bit, as the format's decoder does.
    return PvrColour{int(r4 << 1 | r4 >> 3), int(g4 << 1 | g4 >> 3), int(b3 << 2 | b3 >> 1), int(((w >> 12) & 7) << 1)};
}

PvrColour UnpackColourB(uint32_t w)
{
    if (w & 0x8000)
        return PvrColour{int((w >> 10) & 31), int((w >> 5) & 31), int(w & 31), 15};
    // Three alpha bits shifted up by one reach 14 at most, so a translucent colour never equals
    // the opaque 15.
    const uint32_t r4 = (w >> 8) & 15, g4 = (w >> 4) & 15, b4 = w & 15;
    return PvrColour{int(r4 << 1 | r4 >> 3), int(g4 << 1 | g4 >> 3), int(b4 << 1 | b4 >> 3), int(((w >> 12) & 7) << 1)};
}

// Keeps a pointer to the source without owning it, so the data must outlive the decoder. Both
// block counts must be powers of two because wrapping is done with masks. DecodePixel updates the
// colour cache, so one instance must not be used by several threads at once.
class PvrtcDecoder
{
public:
    PvrtcDecoder(const uint8_t* data, int xBlocks, int yBlocks, bool twoBpp)
        : m_Data(data), m_XBlocks(xBlocks), m_YBlocks(yBlocks), m_TwoBpp(twoBpp), m_BlockWidth(twoBpp ? 8 : 4)
    {
        m_GridWidth = xBlocks * m_BlockWidth;
        m_GridHeight = yBlocks * 4;
    }

    void DecodePixel(int x, int y, uint8_t* out)
    {
        const int bw = m_BlockWidth, bh = 4;
        // Block colours apply at block centres, hence the shift by half a block. At 4 bits per
        // pixel, x = 1 gives u = -1, which is block -1 with i = 3; the mask then wraps that block
        // to the last column.
        const int u = x - bw / 2, v = y - bh / 2;
        // Plain division would turn -1 / 4 into 0, so negative positions are mapped to block -1 by
        // hand. They never go below minus half a block.
        const int bx = (u < 0 ? -1 : u / bw), by = (v < 0 ? -1 : v / bh);
        const int i = u - bx * bw, j = v - by * bh;
        const int x0 = bx & (m_XBlocks - 1), x1 = (bx + 1) & (m_XBlocks - 1);
        const int y0 = by & (m_YBlocks - 1), y1 = (by + 1) & (m_YBlocks - 1);
        // x1 and y1 follow from x0 and y0, so comparing those two is enough. The cache starts at
        // -1, which a masked coordinate cannot be, so the first call loads it.
        if (x0 != m_CachedX || y0 != m_CachedY)
        {
            // Neighbouring pixels mostly share their four blocks.
            const uint32_t words[4] = {ColourWord(x0, y0), ColourWord(x1, y0), ColourWord(x0, y1), ColourWord(x1, y1)};
            for (int k = 0; k < 4; ++k)
            {
                m_A[k] = UnpackColourA(words[k] & 0xFFFF);
                m_B[k] = UnpackColourB(words[k] >> 16);
            }
            m_CachedX = x0;
            m_CachedY = y0;
        }
        // The four weights add up to total, 16 or 32 depending on the block width, and Interpolate
        // divides that out again.
        const int weights[4] = {(bw - i) * (bh - j), i * (bh - j), (bw - i) * j, i * j};
        const int total = bw * bh;
        int a[4], b[4];
        Interpolate(m_A, weights, total, a);
        Interpolate(m_B, weights, total, b);
        bool punch = false;
        // The weight runs from 0, all colour A, to 8, all colour B.
        const int w = Modulation(x, y, punch);
        for (int c = 0; c < 4; ++c)
            out[c] = uint8_t((a[c] * (8 - w) + b[c] * w) / 8);
        if (punch)
            out[3] = 0;
    }

private:
    // With 8 × 2 blocks, block (5, 1) interleaves its lowest bits to 3, and the remaining 5 >> 1 =
    // 2 goes above them: 3 | 2 << 2 = 11, which is byte offset 88.
    const uint8_t* Block(int bx, int by) const
    {
        // Morton order: bits of the smaller dimension interleave (y lowest),
        // the larger dimension's remaining bits follow.
        const int minDim = std::min(m_XBlocks, m_YBlocks);
        uint32_t index = 0;
        int shift = 0;
        for (int bit = 1; bit < minDim; bit <<= 1, ++shift)
        {
            if (by & bit)
                index |= 1u << (2 * shift);
            if (bx & bit)
                index |= 1u << (2 * shift + 1);
        }
        // In a square grid the loop has used up both coordinates and the rest is 0.
        const uint32_t rest = uint32_t(m_XBlocks > m_YBlocks ? bx : by) >> shift;
        index |= rest << (2 * shift);
        return m_Data + size_t(index) * 8;
    }
    uint32_t ModulationWord(int bx, int by) const { return ReadLittleEndian32(Block(bx, by)); }
    uint32_t ColourWord(int bx, int by) const { return ReadLittleEndian32(Block(bx, by) + 4); }

    static void Interpolate(const PvrColour c[4], const int weights[4], int total, int out[4])
    {
        int r = 0, g = 0, b = 0, a = 0;
        for (int k = 0; k < 4; ++k)
        {
            r += c[k].r * weights[k];
            g += c[k].g * weights[k];
            b += c[k].b * weights[k];
            a += c[k].a * weights[k];
        }
        // Scale to 8 bits (5-bit colour × 8, 4-bit alpha × 16), then fill the low bits.
        auto colour = [total](int s) { const int v = s * 8 / total; return v + (v >> 5); };
        // Full input reaches 255: a colour of 31 gives 248 + 7 and an alpha of 15 gives 240 + 15.
        // The translucent maximum of 14 ends at 224 + 14 = 238.
        const int alpha = a * 16 / total;
        out[0] = colour(r);
        out[1] = colour(g);
        out[2] = colour(b);
        out[3] = alpha + (alpha >> 4);
    }

    // 2 bpp weight of a pixel whose value is stored (in its own block).
    int StoredWeight2(int x, int y) const
    {
        static const int kWeights[4] = {0, 3, 5, 8};
        // Callers pass neighbours that may lie outside the grid, so x = -1 becomes the last
        // column. The grid is measured in whole blocks and can be larger than a small image.
        x &= m_GridWidth - 1;
        y &= m_GridHeight - 1;
        const int bx = x / 8, by = y / 4, lx = x % 8, ly = y % 4;
        // The neighbour may belong to another block with its own mode, so that block's flag is
        // read here; a one-bit block yields 0 or 8.
        const uint32_t mod = ModulationWord(bx, by);
        if ((ColourWord(bx, by) & 1) == 0)
            return ((mod >> (ly * 8 + lx)) & 1) ? 8 : 0;
        return kWeights[StoredValue2(mod, lx, ly)];
    }

    // A stored 2-bit value of an interpolated 2 bpp block; the two values that
    // double as mode flags lose their low bit to a copy of their high bit.
    static int StoredValue2(uint32_t mod, int lx, int ly)
    {
        // Stored pixels form a checkerboard, so eight columns share four 2-bit slots. Slot 0
        // contains the flag in bit 0 and slot 10 the one in bit 20, which counts as a flag only
        // while bit 0 is set. There a value of 1 reads as 0 and 2 reads as 3.
        const int slot = ly * 4 + lx / 2;
        int value = int((mod >> (slot * 2)) & 3);
        if (slot == 0 || (slot == 10 && (mod & 1)))
            value = (value & 2) | (value >> 1);
        return value;
    }

    int Modulation(int x, int y, bool& punch) const
    {
        const int bw = m_BlockWidth;
        const int bx = x / bw, by = y / 4, lx = x % bw, ly = y % 4;
        const uint32_t mod = ModulationWord(bx, by);
        const bool modeFlag = (ColourWord(bx, by) & 1) != 0;
        if (!m_TwoBpp)
        {
            const int value = int((mod >> (2 * (ly * 4 + lx))) & 3);
            if (!modeFlag)
            {
                static const int kStandard[4] = {0, 3, 5, 8};
                return kStandard[value];
            }
            static const int kPunch[4] = {0, 4, 4, 8};
            // Value 2 blends both colours equally, and DecodePixel then clears the alpha.
            punch = value == 2;
            return kPunch[value];
        }
        if (!modeFlag)
            return ((mod >> (ly * 8 + lx)) & 1) ? 8 : 0;
        // Pixels whose lx and ly have the same parity carry their own value. The direct neighbours
        // of the others are all stored pixels, even across a block edge, because block sides are
        // even.
        if (((lx ^ ly) & 1) == 0)
            return StoredWeight2(x, y);
        // Bit 0 clear averages all four neighbours; otherwise bit 20 picks the vertical pair when
        // set and the horizontal pair when clear. Weights 8, 8, 5 and 3 give (24 + 2) / 4 = 6.
        if ((mod & 1) == 0)
            return (StoredWeight2(x, y - 1) + StoredWeight2(x, y + 1) + StoredWeight2(x - 1, y) + StoredWeight2(x + 1, y) + 2) / 4;
        if (mod & (1u << 20))
            return (StoredWeight2(x, y - 1) + StoredWeight2(x, y + 1) + 1) / 2;
        return (StoredWeight2(x - 1, y) + StoredWeight2(x + 1, y) + 1) / 2;
    }

    const uint8_t* m_Data;
    int m_XBlocks, m_YBlocks;
    bool m_TwoBpp;
    int m_BlockWidth;
    int m_GridWidth = 0, m_GridHeight = 0;
    int m_CachedX = -1, m_CachedY = -1;
    PvrColour m_A[4], m_B[4];
};

void DecodePVRTC(bool twoBpp, int width, int height, const uint8_t* source, int destWidth, int destHeight, uint8_t* dest)
{
    // There are at least two blocks each way: a 4 × 4 image at 4 bits per pixel still takes 2 × 2
    // blocks, 32 bytes. GetDecompressionSourceSize uses the same minimum, and the two must change
    // together.
    const int xBlocks = std::max(width / (twoBpp ? 8 : 4), 2);
    const int yBlocks = std::max(height / 4, 2);
    PvrtcDecoder decoder(source, xBlocks, yBlocks, twoBpp);
    const int rows = std::min(height, destHeight), cols = std::min(width, destWidth);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            decoder.DecodePixel(x, y, dest + (size_t(y) * size_t(destWidth) + size_t(x)) * 4);
}

void DecodeETC2Image(int format, int width, int height, const uint8_t* source, int destWidth, int destHeight, uint8_t* dest)
{
    const int blockBytes = format == kTexFormatETC2_RGBA8 ? 16 : 8;
    // A partial block counts as a whole one, so width 5 makes two. The 64-bit sums keep width + 3
    // from overflowing near the int limit.
    const int64_t xBlocks = (int64_t(width) + 3) / 4, yBlocks = (int64_t(height) + 3) / 4;
    uint8_t pixels[16][4];
    uint8_t alpha[16][4];
    // Block rows and columns wholly outside the destination write nothing.
    const int64_t rowsOfBlocks = std::min(yBlocks, (int64_t(destHeight) + 3) / 4);
    const int64_t columnsOfBlocks = std::min(xBlocks, (int64_t(destWidth) + 3) / 4);
    for (int64_t by = 0; by < rowsOfBlocks; ++by)
        for (int64_t bx = 0; bx < columnsOfBlocks; ++bx)
        {
            // The stride is the source's full block count, not the clipped one; otherwise a
            // narrower destination would misplace every block row after the first.
            const uint8_t* block = source + (size_t(by) * size_t(xBlocks) + size_t(bx)) * size_t(blockBytes);
            if (format == kTexFormatETC2_RGBA8)
            {
                // The alpha half comes first in the 16 bytes. DecodeETC2Block fills in its own
                // alpha, so the EAC values have to be copied over it afterwards.
                DecodeEACAlphaBlock(block, alpha);
                DecodeETC2Block(block + 8, false, pixels);
                for (int k = 0; k < 16; ++k)
                    pixels[k][3] = alpha[k][3];
            }
            else
                DecodeETC2Block(block, format == kTexFormatETC2_RGBA1, pixels);
            for (int y = 0; y < 4; ++y)
            {
                const int64_t row = int64_t(by) * 4 + y;
                if (row >= destHeight)
                    break;
                for (int x = 0; x < 4; ++x)
                {
                    const int64_t col = int64_t(bx) * 4 + x;
                    if (col >= destWidth)
                        break;
                    std::memcpy(dest + (size_t(row) * size_t(destWidth) + size_t(col)) * 4, pixels[y * 4 + x], 4);
                }
            }
        }
}

// Relies on every format value between these two being a PVRTC format.
bool IsPVRTC(int format)
{
    return format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
}
bool IsTwoBpp(int format)
{
    return format == kTexFormatPVRTC_RGB2 || format == kTexFormatPVRTC_RGBA2;
}
} // namespace

void DecodeETC2Block(const uint8_t block[8], bool punchThrough, uint8_t out[16][4])
{
    const uint64_t bits = ReadBigEndian64(block);
    const uint32_t hi = uint32_t(bits >> 32), lo = uint32_t(bits);
    const bool diffBit = (hi & 2) != 0;
    // With punch-through alpha the differential bit is the opaque flag and the
    // individual mode does not exist.
    const bool opaque = punchThrough ? diffBit : true;
    if (!punchThrough && !diffBit)
    {
        const Rgb base[2] = {{Extend4((hi >> 28) & 15), Extend4((hi >> 20) & 15), Extend4((hi >> 12) & 15)},
                             {Extend4((hi >> 24) & 15), Extend4((hi >> 16) & 15), Extend4((hi >> 8) & 15)}};
        DecodeSubBlocks(hi, lo, base, false, true, out);
        return;
    }
    const int r = int((hi >> 27) & 31), g = int((hi >> 19) & 31), b = int((hi >> 11) & 31);
    // The second colour is a signed offset from the first. A sum out of range selects another
    // mode, tested in the order red, green, blue: r = 30 with offset 3 gives 33 and means T mode,
    // whatever green and blue hold.
    const int r2 = r + Signed3((hi >> 24) & 7), g2 = g + Signed3((hi >> 16) & 7), b2 = b + Signed3((hi >> 8) & 7);
    if (r2 < 0 || r2 > 31)
        DecodeTMode(hi, lo, punchThrough, opaque, out);
    else if (g2 < 0 || g2 > 31)
        DecodeHMode(hi, lo, punchThrough, opaque, out);
    else if (b2 < 0 || b2 > 31)
        DecodePlanar(hi, lo, out);
    else
    {
        const Rgb base[2] = {{Extend5(uint32_t(r)), Extend5(uint32_t(g)), Extend5(uint32_t(b))},
                             {Extend5(uint32_t(r2)), Extend5(uint32_t(g2)), Extend5(uint32_t(b2))}};
        DecodeSubBlocks(hi, lo, base, punchThrough, opaque, out);
    }
}

void DecodeEACAlphaBlock(const uint8_t block[8], uint8_t out[16][4])
{
    const uint64_t bits = ReadBigEndian64(block);
    const int base = int(bits >> 56);
    // A multiplier of 0 gives all 16 pixels the base alpha.
    const int multiplier = int((bits >> 52) & 15);
    const int* table = kEacModifiers[(bits >> 48) & 15];
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            const int k = x * 4 + y;
            // Indices run column by column from bit 47 down: x = 1, y = 0 is k = 4, a shift of 33.
            const int index = int((bits >> (45 - 3 * k)) & 7);
            uint8_t* px = out[y * 4 + x];
            px[0] = px[1] = px[2] = 0;
            // A base of 250 with multiplier 2 and step 14 makes 278, which is clamped to 255.
            px[3] = uint8_t(Clamp255(base + table[index] * multiplier));
        }
}

// Cannot overflow: the largest int sides give about 2^29 blocks each, and at 16 bytes a block that
// is about 2^62.
uint64_t GetDecompressionSourceSize(int format, int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    if (IsPVRTC(format))
    {
        const uint64_t xBlocks = uint64_t(std::max(width / (IsTwoBpp(format) ? 8 : 4), 2));
        const uint64_t yBlocks = uint64_t(std::max(height / 4, 2));
        return xBlocks * yBlocks * 8;
    }
    if (format >= kTexFormatETC2_RGB && format <= kTexFormatETC2_RGBA8)
    {
        const uint64_t blocks = uint64_t((int64_t(width) + 3) / 4) * uint64_t((int64_t(height) + 3) / 4);
        return blocks * (format == kTexFormatETC2_RGBA8 ? 16 : 8);
    }
    return 0;
}

bool DecompressPVRTCAndETC2Image(int format, int width, int height, const uint8_t* source, size_t sourceSize, int destWidth,
                                 int destHeight, uint8_t* dest)
{
    if (!IsSoftwareDecompressedTextureFormat(format))
        return false;
    // Empty sizes succeed before the pointers are looked at, so null buffers are accepted in that
    // case.
    if (width <= 0 || height <= 0 || destWidth <= 0 || destHeight <= 0)
        return true;
    // PvrtcDecoder wraps coordinates with masks, which pick wrong blocks for any other size.
    if (IsPVRTC(format) && (!IsPowerOfTwo(width) || !IsPowerOfTwo(height)))
    {
        ErrorString("PVRTC texture sizes must be powers of two");
        return false;
    }
    // This is the only check of the source length; the decoders index blocks without testing
    // again.
    if (source == nullptr || dest == nullptr || sourceSize < GetDecompressionSourceSize(format, width, height))
    {
        ErrorString("Compressed texture data is too short for its size");
        return false;
    }
    if (IsPVRTC(format))
        DecodePVRTC(IsTwoBpp(format), width, height, source, destWidth, destHeight, dest);
    else
        DecodeETC2Image(format, width, height, source, destWidth, destHeight, dest);
    return true;
}

bool DecompressTextureImageToRGBA(int format, int width, int height, int mipLevel, const uint8_t* source, size_t sourceSize,
                                  int destWidth, int destHeight, uint8_t* dest)
{
    (void)mipLevel;
    return DecompressPVRTCAndETC2Image(format, width, height, source, sourceSize, destWidth, destHeight, dest);
}

bool DecompressTextureImage(Image& dest, int format, int width, int height, const uint8_t* source, size_t sourceSize)
{
    // Tested before SetImage so that an unsupported format leaves dest as it was.
    if (!IsSoftwareDecompressedTextureFormat(format))
        return false;
    if (width <= 0 || height <= 0)
    {
        dest.SetImage(0, 0, kTexFormatRGBA32, true);
        return true;
    }
    if (!dest.SetImage(width, height, kTexFormatRGBA32, false))
        return false;
    return DecompressPVRTCAndETC2Image(format, width, height, source, sourceSize, dest.GetWidth(), dest.GetHeight(), dest.GetImageData());
}
