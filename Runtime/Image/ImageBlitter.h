#pragma once
#include <cstdint>

enum : uint32_t
{
    kBlitFormatGrey = 0x08000000,
    kBlitFormatColor = 0x10000000,
    kBlitFormatFloat = 0x20000000,
    kBlitFormatHalf = 0x40000000,
    kBlitFormatInteger = 0x80000000
};

// Channel order of the per-channel byte arrays of BlitPixelFormat.
enum { kBlitChannelB = 0, kBlitChannelG = 1, kBlitChannelR = 2, kBlitChannelA = 3 };

// Where each channel of a pixel lives. For integer layouts the masks are bit
// fields of the pixel read as a little-endian word; for the float and half
// layouts bit n of a mask says the channel is component n.
struct BlitPixelFormat
{
    uint32_t flags = 0;
    uint32_t rMask = 0, gMask = 0, bMask = 0, aMask = 0;
    uint8_t bitCount[4] = {0, 0, 0, 0};  // B, G, R, A
    uint8_t highBit[4] = {0, 0, 0, 0};   // B, G, R, A

    int BitsPerPixel() const { return int(flags & 0xFFFF); }
    int BytesPerPixel() const { return int((flags >> 3) & 0x1FFF); }
    bool IsInteger() const { return int32_t(flags) < 0; }
    bool IsGrey() const { return (flags & kBlitFormatGrey) != 0; }
    bool IsFloat() const { return (flags & kBlitFormatFloat) != 0; }
    bool IsHalf() const { return (flags & kBlitFormatHalf) != 0; }

    bool operator==(const BlitPixelFormat& o) const
    {
        return flags == o.flags && rMask == o.rMask && gMask == o.gMask && bMask == o.bMask && aMask == o.aMask;
    }
    bool operator!=(const BlitPixelFormat& o) const { return !(*this == o); }
};

// Fills the descriptor from its word and masks, deriving bit counts and top bits.
void SetBlitPixelFormat(BlitPixelFormat& out, uint32_t flags, uint32_t r, uint32_t g, uint32_t b, uint32_t a);

// A non-owning view of pixels; row 0 at pixels.
struct BlitImage
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    BlitPixelFormat format;
    uint8_t* pixels = nullptr;

    BlitImage() = default;
    BlitImage(int32_t w, int32_t h, int32_t rb, const BlitPixelFormat& f, void* p)
        : width(w), height(h), rowBytes(rb), format(f), pixels(static_cast<uint8_t*>(p)) {}
    bool HasPixels() const { return width > 0 && height > 0 && pixels != nullptr; }
};

enum BlitMode : int32_t
{
    kBlitModeCopy = 0,
    kBlitModePointScale = 1,
    kBlitModeBilinearScale = 2
};

enum : uint32_t
{
    kBlitScale = 1,
    kBlitConvert = 2,
    kBlitBilinear = 4
};

// The arguments of one row routine call.
struct BlitSpan
{
    uint8_t* dest = nullptr;
    const uint8_t* source = nullptr;
    const uint8_t* nextSource = nullptr;  // bilinear only
    int32_t count = 0;
    uint32_t xStart = 0;  // 16.16
    int32_t xStep = 0x10000;  // 16.16
    uint32_t yFraction = 0;  // bilinear only
    // Columns in the source row, so that filtering never reads past its end.
    int32_t sourceWidth = 0;
};

struct BlitRect
{
    int32_t x, y, width, height;
};

void Blit(BlitImage& destination, const BlitImage& source, int mode);
void BlitImageAt(BlitImage& destination, int x, int y, const BlitImage& source);
// colour holds the bytes B, G, R, A. clearMode bit 0: colour (or luminance), bit 1: alpha.
void ClearBlitImage(BlitImage& image, const unsigned char colour[4], int clearMode);
void FlipBlitImageY(BlitImage& image);
int IntersectBlitRects(BlitRect& out, const BlitRect& a, const BlitRect& b);

// Luminance lanes (B, G, R); full white gives 254.
const uint8_t (*GetBlitLuminanceTable())[4];
inline uint32_t BlitLuminance(const uint8_t (*table)[4], uint32_t r, uint32_t g, uint32_t b)
{
    return uint32_t(table[r][2]) + table[g][1] + table[b][0];
}
