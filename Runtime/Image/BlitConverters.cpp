/*
 * Picks and implements the row routines that copy, convert or bilinearly filter integer pixels of
 * one to four bytes. Selection rejects unsupported formats, then takes a function pointer from
 * tables built at compile time. Dedicated routines carry their layouts as template arguments and
 * do not read the converter, while the generic ones depend on shifts and masks that selection
 * fills in just for them. Source positions are 16.16 fixed point. The list of known layouts is
 * shared state built once, so code that reads it must first pass the once-flag.
 */
#include "Runtime/Image/BlitConverters.h"
#include <array>
#include <cstring>
#include <mutex>
#include <utility>

namespace
{
// ---- pixel access -------------------------------------------------------

template<int N>
inline uint32_t Load(const uint8_t* p)
{
    // The bytes are joined in little-endian order whatever the host, and one at a time, so p needs
    // no alignment.
    if constexpr (N == 1)
        return p[0];
    else if constexpr (N == 2)
        return uint32_t(p[0]) | uint32_t(p[1]) << 8;
    else if constexpr (N == 3)
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    else
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

template<int N>
inline void Store(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    if constexpr (N >= 2)
        p[1] = uint8_t(v >> 8);
    if constexpr (N >= 3)
        p[2] = uint8_t(v >> 16);
    if constexpr (N >= 4)
        p[3] = uint8_t(v >> 24);
}

// Shifts of 32 or more give 0 instead of undefined behaviour.
inline uint32_t Shl(uint32_t v, int32_t n) { return (n < 0 || n >= 32) ? 0 : v << n; }
inline uint32_t Shr(uint32_t v, int32_t n) { return (n < 0 || n >= 32) ? 0 : v >> n; }

// Masking comes after both shifts, so c.mask is in destination positions. For RGB565 red to
// BGRA32, left is 8 and mask is 0xF80000: pixel 0xF800 gives 0xF80000.
inline uint32_t Channel(const BlitChannelShift& c, uint32_t p)
{
    return c.mask & Shl(Shr(p, c.right), c.left);
}

int HighestBit(uint32_t v)
{
    return v == 0 ? -1 : 31 - __builtin_clz(v);
}

// Shifts that move a field whose top bit is `from` onto top bit `to`.
void ShiftsFor(int to, int from, int32_t& left, int32_t& right)
{
    // At most one of the two shifts is non-zero. Moving top bit 15 to 7 gives k = -8, so left is 0
    // and right is 8.
    const int k = to - from;
    left = k > 0 ? k : 0;
    right = k > 0 ? 0 : -k;
}

// ---- known layouts ------------------------------------------------------

struct LayoutDef
{
    int bytes;
    uint32_t r, g, b, a;
};

// The kBlitLayout constants index this table, so the rows must stay in the order of that enum. L8
// keeps its one field in b, where FillConvertShifts looks for the luminance of a grey format.
constexpr LayoutDef kLayoutDefs[kBlitLayoutCount] = {
    {1, 0, 0, 0xFF, 0},
    {1, 0xE0, 0x1C, 0x03, 0},
    {2, 0xF800, 0x07E0, 0x001F, 0},
    {3, 0xFF0000, 0xFF00, 0xFF, 0},
    {2, 0x7C00, 0x03E0, 0x001F, 0x8000},
    {2, 0x0F00, 0x00F0, 0x000F, 0xF000},
    {4, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
};

BlitPixelFormat g_KnownLayouts[kBlitLayoutCount];
std::once_flag g_KnownLayoutsOnce;

void BuildKnownLayouts()
{
    for (int i = 0; i < kBlitLayoutCount; ++i)
    {
        const LayoutDef& d = kLayoutDefs[i];
        const uint32_t kind = i == kBlitLayoutL8 ? kBlitFormatGrey : kBlitFormatColor;
        SetBlitPixelFormat(g_KnownLayouts[i], kBlitFormatInteger | kind | uint32_t(d.bytes * 8), d.r, d.g, d.b, d.a);
    }
}

// ---- point copy ---------------------------------------------------------

template<int N>
void PointCopyRow(const BlitConverter&, const BlitSpan& s)
{
    // The high 16 bits of x are the column. From 0x8000 with step 0x18000 the columns are 0, 2, 3
    // and 5.
    uint32_t x = s.xStart;
    uint8_t* d = s.dest;
    for (int32_t i = 0; i < s.count; ++i, x += uint32_t(s.xStep), d += N)
        std::memcpy(d, s.source + size_t(x >> 16) * N, N);
}

// ---- generic routines ---------------------------------------------------

template<int SB, int DB, bool Grey, bool Point>
void GenericConvertRow(const BlitConverter& c, const BlitSpan& s)
{
    const uint8_t (*lum)[4] = GetBlitLuminanceTable();
    // Local copies: byte stores into the row could alias the converter otherwise.
    const BlitChannelShift r = c.r, g = c.g, b = c.b, a = c.a, luminance = c.luminance;
    const uint32_t alphaFill = c.alphaFill;
    const uint8_t* source = s.source;
    const uint32_t step = uint32_t(s.xStep);
    uint32_t x = s.xStart;
    uint8_t* d = s.dest;
    for (int32_t i = 0, count = s.count; i < count; ++i, d += DB)
    {
        const uint8_t* sp = Point ? source + size_t(x >> 16) * SB : source + size_t(i) * SB;
        x += step;
        const uint32_t p = Load<SB>(sp);
        uint32_t out;
        if constexpr (Grey)
        {
            // For a grey destination r, g and b bring each colour to an 8-bit scale, and luminance
            // then moves the result from top bit 7 into the destination field.
            const uint32_t L = BlitLuminance(lum, Channel(r, p), Channel(g, p), Channel(b, p));
            out = Channel(luminance, L) | Channel(a, p) | alphaFill;
        }
        else
        {
            // alphaFill and the a channel never both contribute: FillConvertShifts sets alphaFill
            // only when the source has no alpha mask, and then a.mask is 0.
            out = alphaFill | Channel(r, p) | Channel(g, p) | Channel(b, p) | Channel(a, p);
        }
        Store<DB>(d, out);
    }
}

// Filtered samples of one channel whose top bit has been moved to bit 7.
inline uint32_t Lerp16(uint32_t a, uint32_t b, uint32_t f)
{
    // The weights sum to 0x10000, so equal inputs come back unchanged, and with inputs up to 255
    // the sum fits in 32 bits. The result is truncated: 0 and 255 at f = 0x8000 give 127.
    return (a * (0x10000 - f) + b * f) >> 16;
}

template<int N>
void GenericBilinearRow(const BlitConverter& c, const BlitSpan& s)
{
    const BlitChannelShift* channels[4] = {&c.r, &c.g, &c.b, &c.a};
    const int32_t last = s.sourceWidth - 1;
    const uint32_t fy = s.yFraction & 0xFFFF;
    uint32_t x = s.xStart;
    uint8_t* d = s.dest;
    for (int32_t i = 0; i < s.count; ++i, x += uint32_t(s.xStep), d += N)
    {
        int32_t col = int32_t(x >> 16);
        // Positions past the end are held at the last column. There the second sample is the same
        // pixel with weight 0, so nothing beyond the row is read.
        if (col > last)
            col = last;
        const int32_t col1 = col < last ? col + 1 : col;
        const uint32_t fx = col < last ? (x & 0xFFFF) : 0;
        const uint32_t p00 = Load<N>(s.source + size_t(col) * N), p01 = Load<N>(s.source + size_t(col1) * N);
        const uint32_t p10 = Load<N>(s.nextSource + size_t(col) * N), p11 = Load<N>(s.nextSource + size_t(col1) * N);
        uint32_t out = 0;
        for (const BlitChannelShift* ch : channels)
        {
            if (ch->mask == 0)
                continue;
            auto v = [ch](uint32_t q) { return Shl(Shr(q, ch->right), ch->left) & 0xFF; };
            const uint32_t top = Lerp16(v(p00), v(p01), fx);
            const uint32_t bottom = Lerp16(v(p10), v(p11), fx);
            const uint32_t value = Lerp16(top, bottom, fy);
            // The shifts are used in reverse here, left to go down and right to go up, which is
            // why ch->mask is in pixel positions and not in 8-bit ones.
            out |= ch->mask & Shl(Shr(value, ch->left), ch->right);
        }
        Store<N>(d, out);
    }
}

// ---- dedicated routines -------------------------------------------------

constexpr int HighBitC(uint32_t v)
{
    int h = -1;
    for (int i = 0; i < 32; ++i)
        if (v & (1u << i))
            h = i;
    return h;
}

// The compile-time counterpart of Channel. From RGB565 green to ARGB1555 green k is -1: 0x07E0
// becomes 0x03F0, and & N drops the sixth bit to leave 0x03E0.
template<uint32_t M, uint32_t N>
constexpr uint32_t Move(uint32_t p)
{
    if constexpr (M == 0 || N == 0)
        return 0;
    else
    {
        constexpr int k = HighBitC(N) - HighBitC(M);
        if constexpr (k >= 0)
            return ((p & M) << k) & N;
        else
            return ((p & M) >> -k) & N;
    }
}

template<int S, int D>
inline uint32_t DedicatedPixel(uint32_t p)
{
    constexpr LayoutDef s = kLayoutDefs[S];
    constexpr LayoutDef d = kLayoutDefs[D];
    uint32_t out = Move<s.r, d.r>(p) | Move<s.g, d.g>(p) | Move<s.b, d.b>(p);
    // A source without alpha becomes opaque. Alpha from ARGB1555 and ARGB4444 widens to the full
    // range: a set bit gives 0xF or 0xFF, and nibble 0xA times 0x11 gives 0xAA. Colours widen by a
    // plain shift, so RGB565 red 31 becomes 0xF8 in BGRA32.
    if constexpr (s.a == 0)
        out |= d.a;
    else if constexpr (S == kBlitLayoutARGB1555 && D == kBlitLayoutARGB4444)
        out |= (p & 0x8000) ? 0xF000u : 0u;
    else if constexpr (S == kBlitLayoutARGB1555 && D == kBlitLayoutBGRA32)
        out |= (p & 0x8000) ? 0xFF000000u : 0u;
    else if constexpr (S == kBlitLayoutARGB4444 && D == kBlitLayoutBGRA32)
        out |= (((p >> 12) & 0xF) * 0x11u) << 24;
    else
        out |= Move<s.a, d.a>(p);
    return out;
}

constexpr bool Is16BitLayout(int i)
{
    return i == kBlitLayoutRGB565 || i == kBlitLayoutARGB1555 || i == kBlitLayoutARGB4444;
}

template<int S, int D, bool Point>
void DedicatedConvertRow(const BlitConverter&, const BlitSpan& s)
{
    constexpr int SB = kLayoutDefs[S].bytes;
    constexpr int DB = kLayoutDefs[D].bytes;
    const uint8_t* src = s.source;
    uint8_t* dst = s.dest;
    int32_t count = s.count;
    if constexpr (!Point && Is16BitLayout(S) && Is16BitLayout(D))
    {
        // Two pixels per 32-bit word when both rows share their alignment.
        if (((uintptr_t(src) ^ uintptr_t(dst)) & 3) == 0 && count > 0)
        {
            // When both addresses are 2 past a multiple of 4, one single pixel brings them to a
            // word boundary together. The count test above keeps this from writing into an empty
            // row.
            if (uintptr_t(src) & 2)
            {
                Store<2>(dst, DedicatedPixel<S, D>(Load<2>(src)));
                src += 2, dst += 2, --count;
            }
            for (; count >= 2; count -= 2, src += 4, dst += 4)
            {
                uint32_t pair;
                std::memcpy(&pair, src, 4);
                // On a little-endian machine the low half is the first pixel.
                const uint32_t lo = DedicatedPixel<S, D>(pair & 0xFFFF);
                const uint32_t hi = DedicatedPixel<S, D>(pair >> 16);
                pair = (lo & 0xFFFF) | (hi << 16);
                std::memcpy(dst, &pair, 4);
            }
        }
    }
    // Finishes what the pair loop left, at most one pixel; when that loop did not run, it handles
    // the whole row. src, dst and count have already been advanced, so i starts again from 0.
    uint32_t x = s.xStart;
    for (int32_t i = 0; i < count; ++i, dst += DB)
    {
        const uint8_t* sp = Point ? src + size_t(x >> 16) * SB : src + size_t(i) * SB;
        x += uint32_t(s.xStep);
        Store<DB>(dst, DedicatedPixel<S, D>(Load<SB>(sp)));
    }
}

// Dedicated bilinear filtering with weights of the channel precision.
template<int L>
void DedicatedBilinearRow(const BlitConverter&, const BlitSpan& s)
{
    constexpr LayoutDef def = kLayoutDefs[L];
    constexpr int N = def.bytes;
    // Weights are cut to about the precision of the channels: with 5 bits, a yFraction of 0x8000
    // becomes 16 of 32.
    constexpr int fracBits = (L == kBlitLayoutBGR24 || L == kBlitLayoutBGRA32) ? 8 : (L == kBlitLayoutARGB4444 ? 4 : 5);
    constexpr uint32_t one = 1u << fracBits;
    constexpr uint32_t masks[4] = {def.r, def.g, def.b, L == kBlitLayoutARGB1555 ? 0u : def.a};
    const int32_t last = s.sourceWidth - 1;
    const uint32_t fy = (s.yFraction & 0xFFFF) >> (16 - fracBits);
    uint32_t x = s.xStart;
    uint8_t* d = s.dest;
    for (int32_t i = 0; i < s.count; ++i, x += uint32_t(s.xStep), d += N)
    {
        int32_t col = int32_t(x >> 16);
        if (col > last)
            col = last;
        const int32_t col1 = col < last ? col + 1 : col;
        const uint32_t fx = col < last ? ((x >> (16 - fracBits)) & (one - 1)) : 0;
        const uint32_t p00 = Load<N>(s.source + size_t(col) * N), p01 = Load<N>(s.source + size_t(col1) * N);
        const uint32_t p10 = Load<N>(s.nextSource + size_t(col) * N), p11 = Load<N>(s.nextSource + size_t(col1) * N);
        uint32_t out = 0;
        for (uint32_t m : masks)
        {
            if (m == 0)
                continue;
            const int shift = __builtin_ctz(m);
            auto v = [m, shift](uint32_t q) { return (q & m) >> shift; };
            // Each of the three blends truncates. RGB565 red 0 and 31 at fx = 16 give 496 >> 5 =
            // 15.
            const uint32_t top = (v(p00) * (one - fx) + v(p01) * fx) >> fracBits;
            const uint32_t bottom = (v(p10) * (one - fx) + v(p11) * fx) >> fracBits;
            const uint32_t value = (top * (one - fy) + bottom * fy) >> fracBits;
            out |= (value << shift) & m;
        }
        // One bit cannot hold a blended value, so alpha is taken from the upper left sample
        // whatever the fractions are.
        if constexpr (L == kBlitLayoutARGB1555)
            out |= p00 & 0x8000;
        Store<N>(d, out);
    }
}

// ---- tables -------------------------------------------------------------

using Row = BlitRowFunc;

const Row kPointCopy[4] = {PointCopyRow<1>, PointCopyRow<2>, PointCopyRow<3>, PointCopyRow<4>};

// The + 1 skips L8, which has no dedicated conversion, so both table indices are the layout number
// minus 1.
template<bool Point, int S, int... D>
constexpr std::array<Row, sizeof...(D)> DedicatedRowOf(std::integer_sequence<int, D...>)
{
    return {(S == D + 1 ? nullptr : DedicatedConvertRow<S, D + 1, Point>)...};
}

// The 6 is kBlitLayoutCount without L8. A layout added to the enum needs every 6 in these tables
// raised with it.
template<bool Point, int... S>
constexpr std::array<std::array<Row, 6>, 6> DedicatedTable(std::integer_sequence<int, S...>)
{
    return {DedicatedRowOf<Point, S + 1>(std::make_integer_sequence<int, 6>())...};
}

const auto kDedicated = DedicatedTable<false>(std::make_integer_sequence<int, 6>());
const auto kDedicatedPoint = DedicatedTable<true>(std::make_integer_sequence<int, 6>());

template<int SB, bool Grey, bool Point>
constexpr std::array<Row, 4> GenericRow()
{
    return {GenericConvertRow<SB, 1, Grey, Point>, GenericConvertRow<SB, 2, Grey, Point>,
            GenericConvertRow<SB, 3, Grey, Point>, GenericConvertRow<SB, 4, Grey, Point>};
}

template<bool Grey, bool Point>
constexpr std::array<std::array<Row, 4>, 4> GenericTable()
{
    return {GenericRow<1, Grey, Point>(), GenericRow<2, Grey, Point>(), GenericRow<3, Grey, Point>(), GenericRow<4, Grey, Point>()};
}

// [grey][source bytes - 1][destination bytes - 1]
const std::array<std::array<Row, 4>, 4> kGeneric[2] = {GenericTable<false, false>(), GenericTable<true, false>()};
const std::array<std::array<Row, 4>, 4> kGenericPoint[2] = {GenericTable<false, true>(), GenericTable<true, true>()};
// Grey and colour layouts filter the same way: every non-zero mask is a channel.
const Row kGenericBilinear[4] = {GenericBilinearRow<1>, GenericBilinearRow<2>, GenericBilinearRow<3>, GenericBilinearRow<4>};

Row DedicatedBilinearFor(int layout)
{
    switch (layout)
    {
    case kBlitLayoutRGB565: return DedicatedBilinearRow<kBlitLayoutRGB565>;
    case kBlitLayoutBGR24: return DedicatedBilinearRow<kBlitLayoutBGR24>;
    case kBlitLayoutARGB1555: return DedicatedBilinearRow<kBlitLayoutARGB1555>;
    case kBlitLayoutARGB4444: return DedicatedBilinearRow<kBlitLayoutARGB4444>;
    case kBlitLayoutBGRA32: return DedicatedBilinearRow<kBlitLayoutBGRA32>;
    default: return nullptr;
    }
}

void FillConvertShifts(BlitConverter& out, const BlitPixelFormat& D, const BlitPixelFormat& S)
{
    // A grey source's luminance stands for all three colour channels.
    const uint32_t sr = S.IsGrey() ? S.bMask : S.rMask;
    const uint32_t sg = S.IsGrey() ? S.bMask : S.gMask;
    const uint32_t sb = S.bMask;
    auto move = [](BlitChannelShift& c, uint32_t m, uint32_t n) {
        // Clears first, so a channel missing on either side has mask 0 and Channel yields 0, even
        // when the converter was used before.
        c = BlitChannelShift();
        if (m == 0 || n == 0)
            return;
        ShiftsFor(HighestBit(n), HighestBit(m), c.left, c.right);
        c.mask = n & Shl(Shr(m, c.right), c.left);
    };
    if (D.IsGrey())
    {
        // 0xFF puts the top bit of each colour at bit 7, the scale that GenericConvertRow passes
        // to BlitLuminance. Narrow fields keep zeros below: RGB332 blue 3 becomes 0xC0.
        move(out.r, sr, 0xFF);
        move(out.g, sg, 0xFF);
        move(out.b, sb, 0xFF);
        out.luminance = BlitChannelShift();
        if (D.bMask != 0)
        {
            ShiftsFor(HighestBit(D.bMask), 7, out.luminance.left, out.luminance.right);
            out.luminance.mask = D.bMask & Shl(Shr(0xFF, out.luminance.right), out.luminance.left);
        }
    }
    else
    {
        move(out.r, sr, D.rMask);
        move(out.g, sg, D.gMask);
        move(out.b, sb, D.bMask);
        out.luminance = BlitChannelShift();
    }
    move(out.a, S.aMask, D.aMask);
    out.alphaFill = S.aMask == 0 ? D.aMask : 0;
}

void FillBilinearShifts(BlitConverter& out, const BlitPixelFormat& L)
{
    auto fill = [](BlitChannelShift& c, uint32_t mask) {
        c = BlitChannelShift();
        if (mask == 0)
        {
            c.right = 32;
            return;
        }
        ShiftsFor(7, HighestBit(mask), c.left, c.right);
        // A field wider than 8 bits loses its low bits from the mask: 0x3FF gets right = 2 and
        // mask 0x3FC.
        c.mask = mask & Shl(Shr(0xFF, c.left), c.right);
    };
    fill(out.r, L.rMask);
    fill(out.g, L.gMask);
    fill(out.b, L.bMask);
    fill(out.a, L.aMask);
}

void SelectConverter(BlitConverter& out, const BlitPixelFormat& D, const BlitPixelFormat& S, uint32_t work, bool allowDedicated)
{
    std::call_once(g_KnownLayoutsOnce, BuildKnownLayouts);
    // Results are cleared before the checks, so a refused request leaves rowFunc null and both
    // formats blank. work and the channel shifts keep whatever the caller's converter held.
    out.rowFunc = nullptr;
    out.destFormat = BlitPixelFormat();
    out.sourceFormat = BlitPixelFormat();
    const int sBytes = S.BytesPerPixel(), dBytes = D.BytesPerPixel();
    if (S.BitsPerPixel() > 32 || D.BitsPerPixel() > 32 || !S.IsInteger() || !D.IsInteger() || sBytes < 1 || sBytes > 4 ||
        dBytes < 1 || dBytes > 4)
        return;
    out.work = work;
    out.destFormat = D;
    out.sourceFormat = S;
    const int si = allowDedicated ? FindKnownBlitLayout(S) : -1;
    const int di = allowDedicated ? FindKnownBlitLayout(D) : -1;
    switch (work)
    {
    // Scaling alone copies raw pixels, so it relies on both formats being the same and looks just
    // at the source size.
    case kBlitScale:
        out.rowFunc = kPointCopy[sBytes - 1];
        return;
    case kBlitConvert:
    case kBlitConvert | kBlitScale:
        // L8 is index 0 and takes the generic path, where luminance is handled. The test si != di
        // avoids the null entries on the table's diagonal.
        if (si >= 1 && di >= 1 && si != di)
        {
            out.rowFunc = (work & kBlitScale) ? kDedicatedPoint[si - 1][di - 1] : kDedicated[si - 1][di - 1];
            return;
        }
        FillConvertShifts(out, D, S);
        out.rowFunc = (work & kBlitScale) ? kGenericPoint[D.IsGrey()][sBytes - 1][dBytes - 1] : kGeneric[D.IsGrey()][sBytes - 1][dBytes - 1];
        return;
    case kBlitScale | kBlitBilinear:
        if (Row r = si >= 0 ? DedicatedBilinearFor(si) : nullptr)
        {
            out.rowFunc = r;
            return;
        }
        FillBilinearShifts(out, S);
        out.rowFunc = kGenericBilinear[sBytes - 1];
        return;
    // Other flag sets, such as bilinear together with convert, end with a null rowFunc.
    default:
        return;
    }
}
} // namespace

int FindKnownBlitLayout(const BlitPixelFormat& format)
{
    std::call_once(g_KnownLayoutsOnce, BuildKnownLayouts);
    for (int i = 0; i < kBlitLayoutCount; ++i)
        if (g_KnownLayouts[i] == format)
            return i;
    return -1;
}

// index must lie from 0 to kBlitLayoutCount - 1. The reference stays valid for the life of the
// program.
const BlitPixelFormat& GetKnownBlitLayout(int index)
{
    std::call_once(g_KnownLayoutsOnce, BuildKnownLayouts);
    return g_KnownLayouts[index];
}

void SelectBlitConverter(BlitConverter& out, const BlitPixelFormat& destination, const BlitPixelFormat& source, uint32_t work)
{
    SelectConverter(out, destination, source, work, true);
}

void SelectGenericBlitConverter(BlitConverter& out, const BlitPixelFormat& destination, const BlitPixelFormat& source, uint32_t work)
{
    SelectConverter(out, destination, source, work, false);
}
