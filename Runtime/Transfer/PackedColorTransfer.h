#pragma once
// A colour of four bytes as stored: r, g, b, a read as one
// little-endian unsigned int, described as a "ColorRGBA" with one "rgba"
// child, so that readers of the type tree see a colour and not a number.
#include <cstdint>
#include "Runtime/Core/Color.h"

struct PackedColorTransfer
{
    ColorRGBA32& color;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        uint32_t rgba = uint32_t(color.r) | uint32_t(color.g) << 8 | uint32_t(color.b) << 16 | uint32_t(color.a) << 24;
        transfer.Transfer(rgba, "rgba");
        color = ColorRGBA32(uint8_t(rgba), uint8_t(rgba >> 8), uint8_t(rgba >> 16), uint8_t(rgba >> 24));
    }
};
