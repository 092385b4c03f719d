#pragma once
#include <cstdint>
#include "Runtime/Image/ImageBlitter.h"

struct BlitConverter;
using BlitRowFunc = void (*)(const BlitConverter&, const BlitSpan&);

struct BlitChannelShift
{
    int32_t left = 0;
    int32_t right = 0;
    uint32_t mask = 0;
};

// The row routine chosen for one blit and the parameters the generic routines read.
struct BlitConverter
{
    BlitChannelShift r, g, b, a;
    BlitChannelShift luminance;
    uint32_t alphaFill = 0;
    BlitPixelFormat destFormat;
    BlitPixelFormat sourceFormat;
    uint32_t work = 0;
    BlitRowFunc rowFunc = nullptr;
};

// Picks the row routine for the work flags (kBlitScale, kBlitConvert,
// kBlitBilinear) between two integer layouts; rowFunc stays null when none applies.
void SelectBlitConverter(BlitConverter& out, const BlitPixelFormat& destination, const BlitPixelFormat& source, uint32_t work);

// As SelectBlitConverter, but never takes a dedicated routine: the reference
// that every dedicated routine is held against.
void SelectGenericBlitConverter(BlitConverter& out, const BlitPixelFormat& destination, const BlitPixelFormat& source, uint32_t work);

// Index of a layout in the known-layout list (L8, RGB332, RGB565, BGR24,
// ARGB1555, ARGB4444, BGRA32), or -1.
int FindKnownBlitLayout(const BlitPixelFormat& format);
const BlitPixelFormat& GetKnownBlitLayout(int index);
enum
{
    kBlitLayoutL8 = 0,
    kBlitLayoutRGB332,
    kBlitLayoutRGB565,
    kBlitLayoutBGR24,
    kBlitLayoutARGB1555,
    kBlitLayoutARGB4444,
    kBlitLayoutBGRA32,
    kBlitLayoutCount
};
