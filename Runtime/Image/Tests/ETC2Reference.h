/*
 * DecodeImage walks the blocks row by row and hands each to DecodeColorBlock, which writes colour
 * and an alpha of 255; for RGBA8, DecodeAlphaBlock then replaces that alpha. Both load their 8
 * bytes as one big-endian word, so bit 63 is the top bit of the first byte and Bits can take
 * fields by position. No state is kept between blocks, and the caller must supply buffers large
 * enough for the whole image.
 */
#pragma once
// A straightforward ETC2 decoder, one block at a time and one pixel at a
// time, written plainly from the format's bit layout: the decoder's tests
// check it against this on random blocks, and its benchmark measures it
// against this. RGB blocks in all five modes
// (individual, differential, T, H, planar) and the RGBA8 format's alpha
// block before each colour block. Pixels come out R, G, B, A.
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace etc2ref
{
inline int Clamp255(int v) { return std::min(255, std::max(0, v)); }
// The Extend functions widen a field to 8 bits by repeating its top bits below it, so zero stays 0
// and the maximum reaches 255. A 4-bit 8 becomes 136.
inline int Extend4(int c) { return (c << 4) | c; }
// 20 becomes 160 + 5 = 165.
inline int Extend5(int c) { return (c << 3) | (c >> 2); }
// 32 becomes 128 + 2 = 130.
inline int Extend6(int c) { return (c << 2) | (c >> 4); }
// 64 becomes 128 + 1 = 129.
inline int Extend7(int c) { return (c << 1) | (c >> 6); }
// Both ends are inclusive. A field must be at most 32 bits wide, or the cast would cut off its
// top.
inline uint32_t Bits(uint64_t word, int high, int low) { return uint32_t((word >> low) & ((uint64_t(1) << (high - low + 1)) - 1)); }

inline uint64_t ReadBigEndian(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}

// The 2-bit index of pixel (x, y): pixels run down the columns.
inline int PixelIndex(uint64_t word, int x, int y)
{
    // Pixel (2, 1) has j = 9, so its low bit is bit 9 and its high bit is bit 25.
    const int j = x * 4 + y;
    return int((Bits(word, j + 16, j + 16) << 1) | Bits(word, j, j));
}

inline void DecodeColorBlock(const uint8_t* block, uint8_t* out, size_t rowBytes)
{
    static const int kModifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};
    static const int kDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};
    const uint64_t w = ReadBigEndian(block);
    // Clamping happens only here, so the modes below may pass values outside 0..255.
    auto put = [&](int x, int y, int r, int g, int b) {
        uint8_t* p = out + size_t(y) * rowBytes + size_t(x) * 4;
        p[0] = uint8_t(Clamp255(r));
        p[1] = uint8_t(Clamp255(g));
        p[2] = uint8_t(Clamp255(b));
        p[3] = 255;
    };
    const bool diff = Bits(w, 33, 33) != 0;
    int base[2][3];
    if (diff)
    {
        const int r = int(Bits(w, 63, 59)), g = int(Bits(w, 55, 51)), b = int(Bits(w, 47, 43));
        // Sign-extends a 3-bit field: flipping the top bit and subtracting 4 maps 3 to 3, 4 to -4
        // and 7 to -1.
        const int dr = int(Bits(w, 58, 56) ^ 4) - 4, dg = int(Bits(w, 50, 48) ^ 4) - 4, db = int(Bits(w, 42, 40) ^ 4) - 4;
        // A sum that does not fit 5 bits selects another mode instead of a colour, such as red 30
        // + 2 = 32 here. Red is tested before green and green before blue; the order matters, as a
        // block may overflow in several channels and the first decides.
        if (r + dr < 0 || r + dr > 31)
        {
            // T mode.
            const int c1[3] = {Extend4(int((Bits(w, 60, 59) << 2) | Bits(w, 57, 56))), Extend4(int(Bits(w, 55, 52))), Extend4(int(Bits(w, 51, 48)))};
            const int c2[3] = {Extend4(int(Bits(w, 47, 44))), Extend4(int(Bits(w, 43, 40))), Extend4(int(Bits(w, 39, 36)))};
            // Bit 33 is the differential flag, so the index skips it. Bits 35..34 = 2 and bit 32 =
            // 1 give index 5, a distance of 32.
            const int d = kDistances[(Bits(w, 35, 34) << 1) | Bits(w, 32, 32)];
            // Only the second colour is shifted by the distance; the first is used as it is.
            const int paint[4][3] = {{c1[0], c1[1], c1[2]}, {c2[0] + d, c2[1] + d, c2[2] + d}, {c2[0], c2[1], c2[2]}, {c2[0] - d, c2[1] - d, c2[2] - d}};
            for (int x = 0; x < 4; ++x)
                for (int y = 0; y < 4; ++y)
                {
                    const int* c = paint[PixelIndex(w, x, y)];
                    put(x, y, c[0], c[1], c[2]);
                }
            return;
        }
        if (g + dg < 0 || g + dg > 31)
        {
            // H mode.
            const int r1 = int(Bits(w, 62, 59)), g1 = int((Bits(w, 58, 56) << 1) | Bits(w, 52, 52)),
                      b1 = int((Bits(w, 51, 51) << 3) | Bits(w, 49, 47));
            const int r2 = int(Bits(w, 46, 43)), g2 = int(Bits(w, 42, 39)), b2 = int(Bits(w, 38, 35));
            // The lowest bit of the distance index is not stored but follows from the order of the
            // two colours, compared as 12-bit numbers before widening. (12, 6, 9) is 0xC69 and (3,
            // 14, 0) is 0x3E0, so the bit is 1; equal colours also give 1.
            const int order = ((r1 << 8) | (g1 << 4) | b1) >= ((r2 << 8) | (g2 << 4) | b2) ? 1 : 0;
            const int d = kDistances[(Bits(w, 34, 34) << 2) | (Bits(w, 32, 32) << 1) | uint32_t(order)];
            const int c1[3] = {Extend4(r1), Extend4(g1), Extend4(b1)};
            const int c2[3] = {Extend4(r2), Extend4(g2), Extend4(b2)};
            const int paint[4][3] = {{c1[0] + d, c1[1] + d, c1[2] + d}, {c1[0] - d, c1[1] - d, c1[2] - d}, {c2[0] + d, c2[1] + d, c2[2] + d},
                {c2[0] - d, c2[1] - d, c2[2] - d}};
            for (int x = 0; x < 4; ++x)
                for (int y = 0; y < 4; ++y)
                {
                    const int* c = paint[PixelIndex(w, x, y)];
                    put(x, y, c[0], c[1], c[2]);
                }
            return;
        }
        if (b + db < 0 || b + db > 31)
        {
            // Planar mode.
            const int ro = Extend6(int(Bits(w, 62, 57)));
            // The 7-bit green is split around bit 55, which takes no part in the colour.
            const int go = Extend7(int((Bits(w, 56, 56) << 6) | Bits(w, 54, 49)));
            const int bo = Extend6(int((Bits(w, 48, 48) << 5) | (Bits(w, 44, 43) << 3) | Bits(w, 41, 39)));
            const int rh = Extend6(int((Bits(w, 38, 34) << 1) | Bits(w, 32, 32)));
            const int gh = Extend7(int(Bits(w, 31, 25))), bh = Extend6(int(Bits(w, 24, 19)));
            const int rv = Extend6(int(Bits(w, 18, 13))), gv = Extend7(int(Bits(w, 12, 6))), bv = Extend6(int(Bits(w, 5, 0)));
            // The three colours belong to (0, 0), (4, 0) and (0, 4), the last two lying just
            // outside the block. Adding 2 before the shift rounds to nearest: with red 130 at the
            // origin and 255 across, pixel (1, 0) gets (125 + 520 + 2) >> 2 = 161.
            for (int x = 0; x < 4; ++x)
                for (int y = 0; y < 4; ++y)
                    put(x, y, (x * (rh - ro) + y * (rv - ro) + 4 * ro + 2) >> 2, (x * (gh - go) + y * (gv - go) + 4 * go + 2) >> 2,
                        (x * (bh - bo) + y * (bv - bo) + 4 * bo + 2) >> 2);
            return;
        }
        // All three sums are known to lie in 0..31 by now, so the second colour fits Extend5: 20 +
        // 3 = 23 becomes 189.
        base[0][0] = Extend5(r), base[0][1] = Extend5(g), base[0][2] = Extend5(b);
        base[1][0] = Extend5(r + dr), base[1][1] = Extend5(g + dg), base[1][2] = Extend5(b + db);
    }
    else
    {
        base[0][0] = Extend4(int(Bits(w, 63, 60))), base[1][0] = Extend4(int(Bits(w, 59, 56)));
        base[0][1] = Extend4(int(Bits(w, 55, 52))), base[1][1] = Extend4(int(Bits(w, 51, 48)));
        base[0][2] = Extend4(int(Bits(w, 47, 44))), base[1][2] = Extend4(int(Bits(w, 43, 40)));
    }
    const int table[2] = {int(Bits(w, 39, 37)), int(Bits(w, 36, 34))};
    const bool flip = Bits(w, 32, 32) != 0;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            // With flip set the halves are top and bottom, otherwise left and right; each has its
            // own base colour and modifier table.
            const int sub = flip ? (y >= 2 ? 1 : 0) : (x >= 2 ? 1 : 0);
            const int index = PixelIndex(w, x, y);
            // The low index bit picks the small or large modifier and the high bit its sign. Table
            // 0 with index 3 gives -8, so a base of 136 becomes 128; one modifier shifts all three
            // channels.
            const int a = kModifiers[table[sub]][index & 1];
            const int m = (index & 2) != 0 ? -a : a;
            put(x, y, base[sub][0] + m, base[sub][1] + m, base[sub][2] + m);
        }
}

// Writes only the fourth byte of each pixel and leaves the colour alone.
inline void DecodeAlphaBlock(const uint8_t* block, uint8_t* out, size_t rowBytes)
{
    static const int kAlpha[16][8] = {{-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
        {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11}, {-3, -7, -9, -11, 2, 6, 8, 10}, {-4, -7, -8, -11, 3, 6, 7, 10},
        {-3, -5, -8, -11, 2, 4, 7, 10}, {-2, -6, -8, -10, 1, 5, 7, 9}, {-2, -5, -8, -10, 1, 4, 7, 9}, {-2, -4, -8, -10, 1, 3, 7, 9},
        {-2, -5, -7, -10, 1, 4, 6, 9}, {-3, -4, -7, -10, 2, 3, 6, 9}, {-1, -2, -3, -10, 0, 1, 2, 9}, {-4, -6, -8, -9, 3, 5, 7, 8},
        {-3, -5, -7, -9, 2, 4, 6, 8}};
    const uint64_t w = ReadBigEndian(block);
    const int base = int(Bits(w, 63, 56)), multiplier = int(Bits(w, 55, 52)), table = int(Bits(w, 51, 48));
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            const int j = x * 4 + y;
            // Indices are 3 bits each and run downwards from the top: j = 0 uses bits 47..45 and j
            // = 15 uses bits 2..0.
            const int index = int(Bits(w, 47 - 3 * j, 45 - 3 * j));
            // Base 250 with multiplier 15 and table 0: index 3 gives 250 - 225 = 25, while index 7
            // gives 250 + 210 = 460, clamped to 255.
            out[size_t(y) * rowBytes + size_t(x) * 4 + 3] = uint8_t(Clamp255(base + kAlpha[table][index] * multiplier));
        }
}

// Whole images whose sides are multiples of 4.
inline void DecodeImage(bool withAlpha, int width, int height, const uint8_t* source, uint8_t* dest)
{
    const size_t rowBytes = size_t(width) * 4;
    for (int by = 0; by < height / 4; ++by)
        for (int bx = 0; bx < width / 4; ++bx)
        {
            // One block down is four rows; one block across is four pixels of 4 bytes.
            uint8_t* out = dest + size_t(by) * 4 * rowBytes + size_t(bx) * 16;
            if (withAlpha)
            {
                // The alpha half comes first in the data but is decoded second, because the colour
                // step sets alpha to 255 and would overwrite it.
                DecodeColorBlock(source + 8, out, rowBytes);
                DecodeAlphaBlock(source, out, rowBytes);
                source += 16;
            }
            else
            {
                DecodeColorBlock(source, out, rowBytes);
                source += 8;
            }
        }
}
} // namespace etc2ref
