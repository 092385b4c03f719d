/*
 * Gives line widths and colours the form they take in serialized data, with each colour packed
 * into one 32-bit value.
 */
#pragma once
// The packed colours and ribbon parameters of line and trail renderer files.
#include <cstdint>
#include <type_traits>
#include "Runtime/Core/Color.h"

class TypeTreeTransfer;

// Red goes into the lowest byte and alpha into the highest: (255, 128, 0, 255) becomes 0xFF0080FF.
// UnpackColor has to use the same byte order.
inline uint32_t PackColor(const ColorRGBA32& c)
{
    return uint32_t(c.r) | (uint32_t(c.g) << 8) | (uint32_t(c.b) << 16) | (uint32_t(c.a) << 24);
}
inline ColorRGBA32 UnpackColor(uint32_t v) { return ColorRGBA32(uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)); }

struct SerializedColor32
{
    uint32_t rgba = 0;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class T>
    void Transfer(T& transfer)
    {
        if constexpr (std::is_same_v<T, TypeTreeTransfer>)
            transfer.SetVersion(2);
        transfer.Transfer(rgba, "rgba");
    }
};

struct SerializedLineParameters
{
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    SerializedColor32 startColor;
    SerializedColor32 endColor;
    static const char* GetTypeString() { return "LineParameters"; }
    template<class T>
    void Transfer(T& transfer)
    {
        // Loading and saving share this order of calls, which keeps the two matched.
        transfer.Transfer(startWidth, "startWidth", 0x800);
        transfer.Transfer(endWidth, "endWidth", 0x800);
        transfer.Transfer(startColor, "m_StartColor", 0x800);
        transfer.Transfer(endColor, "m_EndColor", 0x800);
    }
};
