#pragma once
// ETC2 and EAC blocks covering every mode, with the pixels the format
// definition gives for them, worked out by hand from the block fields. The
// software decoder tests check against these; a device test can upload the same
// blocks and compare what the GPU samples.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "Runtime/Image/TextureFormat.h"

namespace etc2reference
{
// Sets bit fields of a 64-bit block written most significant byte first.
struct BlockBits
{
    uint64_t value = 0;
    BlockBits& Set(int highBit, int lowBit, uint64_t field)
    {
        const int width = highBit - lowBit + 1;
        const uint64_t mask = (width == 64 ? ~uint64_t(0) : ((uint64_t(1) << width) - 1)) << lowBit;
        value = (value & ~mask) | ((field << lowBit) & mask);
        return *this;
    }
    // The 2-bit colour index of pixel (x, y): its high bit at 16 + 4x + y, its low bit at 4x + y.
    BlockBits& Indices(const std::function<int(int, int)>& index)
    {
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y)
            {
                const int k = x * 4 + y;
                Set(16 + k, 16 + k, uint64_t(index(x, y)) >> 1);
                Set(k, k, uint64_t(index(x, y)) & 1);
            }
        return *this;
    }
    // The 3-bit alpha index of pixel (x, y), first pixel at bits 47..45, columns first.
    BlockBits& AlphaIndices(const std::function<int(int, int)>& index)
    {
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y)
            {
                const int k = x * 4 + y;
                Set(47 - 3 * k, 45 - 3 * k, uint64_t(index(x, y)));
            }
        return *this;
    }
    void Write(uint8_t* out) const
    {
        for (int i = 0; i < 8; ++i)
            out[i] = uint8_t(value >> (56 - 8 * i));
    }
};

struct Pixel
{
    uint8_t r, g, b, a;
};

struct ReferenceBlock
{
    std::string name;
    int format;                 // kTexFormatETC2_RGB, kTexFormatETC2_RGBA1 or kTexFormatETC2_RGBA8
    std::vector<uint8_t> data;  // 8 or 16 bytes: one 4x4 block
    Pixel expected[16];         // row-major: pixel (x, y) at y * 4 + x
};

inline ReferenceBlock Make(const std::string& name, int format, const BlockBits& bits, const std::function<Pixel(int, int)>& expected)
{
    ReferenceBlock block{name, format, std::vector<uint8_t>(8), {}};
    bits.Write(block.data.data());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            block.expected[y * 4 + x] = expected(x, y);
    return block;
}

inline std::vector<ReferenceBlock> MakeReferenceBlocks()
{
    std::vector<ReferenceBlock> blocks;

    // Individual: 4-bit colours (8,4,2) and (1,3,5) are 136,68,34 and 17,51,85;
    // tables 0 {2, 8} and 7 {47, 183}; no flip (left two columns first); index = row.
    {
        BlockBits bits;
        bits.Set(63, 60, 8).Set(59, 56, 1).Set(55, 52, 4).Set(51, 48, 3).Set(47, 44, 2).Set(43, 40, 5);
        bits.Set(39, 37, 0).Set(36, 34, 7).Set(33, 33, 0).Set(32, 32, 0).Indices([](int x, int y) { return y; });
        const Pixel left[4] = {{138, 70, 36, 255}, {144, 76, 42, 255}, {134, 66, 32, 255}, {128, 60, 26, 255}};
        const Pixel right[4] = {{64, 98, 132, 255}, {200, 234, 255, 255}, {0, 4, 38, 255}, {0, 0, 0, 255}};
        blocks.push_back(Make("individual", kTexFormatETC2_RGB, bits, [&](int x, int y) { return x < 2 ? left[y] : right[y]; }));
    }

    // Differential: 5-bit (20,10,31) plus (+3,-4,0): 165,82,255 and 189,49,255;
    // tables 1 {5, 17} and 3 {13, 42}; flipped (top two rows first); index = column.
    auto differential = [](bool diffBit) {
        BlockBits bits;
        bits.Set(63, 59, 20).Set(58, 56, 3).Set(55, 51, 10).Set(50, 48, 4 /* -4 */).Set(47, 43, 31).Set(42, 40, 0);
        bits.Set(39, 37, 1).Set(36, 34, 3).Set(33, 33, diffBit).Set(32, 32, 1).Indices([](int x, int) { return x; });
        return bits;
    };
    {
        const Pixel top[4] = {{170, 87, 255, 255}, {182, 99, 255, 255}, {160, 77, 250, 255}, {148, 65, 238, 255}};
        const Pixel bottom[4] = {{202, 62, 255, 255}, {231, 91, 255, 255}, {176, 36, 242, 255}, {147, 7, 213, 255}};
        blocks.push_back(Make("differential", kTexFormatETC2_RGB, differential(true),
                              [&](int x, int y) { return y < 2 ? top[x] : bottom[x]; }));
        // The same block with punch-through alpha and the opaque bit set decodes alike.
        blocks.push_back(Make("differential opaque", kTexFormatETC2_RGBA1, differential(true),
                              [&](int x, int y) { return y < 2 ? top[x] : bottom[x]; }));
        // Opaque bit clear: index 0 has no modifier, index 2 is transparent black.
        const Pixel topClear[4] = {{165, 82, 255, 255}, {182, 99, 255, 255}, {0, 0, 0, 0}, {148, 65, 238, 255}};
        const Pixel bottomClear[4] = {{189, 49, 255, 255}, {231, 91, 255, 255}, {0, 0, 0, 0}, {147, 7, 213, 255}};
        blocks.push_back(Make("differential punch-through", kTexFormatETC2_RGBA1, differential(false),
                              [&](int x, int y) { return y < 2 ? topClear[x] : bottomClear[x]; }));
    }

    // T: red overflows (30 + 2). Colours (10,3,12) and (5,9,1): 170,51,204 and 85,153,17;
    // distance index 5 (32). Paint: c1, c2 + 32, c2, c2 - 32. Index = (2x + y) & 3.
    auto tMode = [](bool diffBit) {
        BlockBits bits;
        bits.Set(63, 61, 7).Set(60, 59, 2).Set(58, 58, 0).Set(57, 56, 2).Set(55, 52, 3).Set(51, 48, 12);
        bits.Set(47, 44, 5).Set(43, 40, 9).Set(39, 36, 1).Set(35, 34, 2).Set(33, 33, diffBit).Set(32, 32, 1);
        bits.Indices([](int x, int y) { return (2 * x + y) & 3; });
        return bits;
    };
    {
        const Pixel paint[4] = {{170, 51, 204, 255}, {117, 185, 49, 255}, {85, 153, 17, 255}, {53, 121, 0, 255}};
        blocks.push_back(Make("T", kTexFormatETC2_RGB, tMode(true), [&](int x, int y) { return paint[(2 * x + y) & 3]; }));
        const Pixel paintClear[4] = {paint[0], paint[1], {0, 0, 0, 0}, paint[3]};
        blocks.push_back(
            Make("T punch-through", kTexFormatETC2_RGBA1, tMode(false), [&](int x, int y) { return paintClear[(2 * x + y) & 3]; }));
    }

    // H: green overflows (1 - 4). Colours (12,6,9) and (3,14,0): 204,102,153 and 51,238,0;
    // distance index (1 << 2) | (0 << 1) | (c1 >= c2) = 5 (32). Index = (x + 2y) & 3.
    {
        BlockBits bits;
        bits.Set(63, 63, 0).Set(62, 59, 12).Set(58, 56, 3).Set(55, 53, 0).Set(52, 52, 0).Set(51, 51, 1);
        bits.Set(50, 50, 1).Set(49, 47, 1).Set(46, 43, 3).Set(42, 39, 14).Set(38, 35, 0).Set(34, 34, 1);
        bits.Set(33, 33, 1).Set(32, 32, 0).Indices([](int x, int y) { return (x + 2 * y) & 3; });
        const Pixel paint[4] = {{236, 134, 185, 255}, {172, 70, 121, 255}, {83, 255, 32, 255}, {19, 206, 0, 255}};
        blocks.push_back(Make("H", kTexFormatETC2_RGB, bits, [&](int x, int y) { return paint[(x + 2 * y) & 3]; }));
    }

    // Planar: blue overflows (1 - 3). O = (32, 64, 10) -> 130, 129, 40; H = (63, 0, 20) -> 255, 0, 81;
    // V = (63, 127, 40) -> 255, 255, 162. Channel = clamp((x (H - O) + y (V - O) + 4 O + 2) >> 2).
    {
        BlockBits bits;
        bits.Set(63, 63, 0).Set(62, 57, 32).Set(56, 56, 1).Set(55, 55, 0).Set(54, 49, 0).Set(48, 48, 0);
        bits.Set(47, 45, 0).Set(44, 43, 1).Set(42, 42, 1).Set(41, 39, 2).Set(38, 34, 31).Set(33, 33, 1).Set(32, 32, 1);
        bits.Set(31, 25, 0).Set(24, 19, 20).Set(18, 13, 63).Set(12, 6, 127).Set(5, 0, 40);
        auto clamp = [](int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
        blocks.push_back(Make("planar", kTexFormatETC2_RGB, bits, [&](int x, int y) {
            return Pixel{clamp((125 * x + 125 * y + 522) >> 2), clamp((-129 * x + 126 * y + 518) >> 2),
                         clamp((41 * x + 122 * y + 162) >> 2), 255};
        }));
    }

    // EAC alpha over the individual block: base 100, multiplier 3, table 13
    // {-1, -2, -3, -10, 0, 1, 2, 9}; index = (4x + y) & 7.
    {
        BlockBits alpha;
        alpha.Set(63, 56, 100).Set(55, 52, 3).Set(51, 48, 13).AlphaIndices([](int x, int y) { return (4 * x + y) & 7; });
        const uint8_t values[8] = {97, 94, 91, 70, 100, 103, 106, 127};
        ReferenceBlock rgba = blocks[0];
        rgba.name = "EAC alpha";
        rgba.format = kTexFormatETC2_RGBA8;
        rgba.data.assign(16, 0);
        alpha.Write(rgba.data.data());
        std::copy(blocks[0].data.begin(), blocks[0].data.end(), rgba.data.begin() + 8);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                rgba.expected[y * 4 + x].a = values[(4 * x + y) & 7];
        blocks.push_back(rgba);

        // Clamping at both ends: base 250, multiplier 15, table 0 {-3, -6, -9, -15, 2, 5, 8, 14}.
        BlockBits clamped;
        clamped.Set(63, 56, 250).Set(55, 52, 15).Set(51, 48, 0).AlphaIndices([](int x, int y) { return (4 * x + y) & 7; });
        const uint8_t clampedValues[8] = {205, 160, 115, 25, 255, 255, 255, 255};
        rgba.name = "EAC alpha clamped";
        clamped.Write(rgba.data.data());
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                rgba.expected[y * 4 + x].a = clampedValues[(4 * x + y) & 7];
        blocks.push_back(rgba);
    }
    return blocks;
}
} // namespace etc2reference
