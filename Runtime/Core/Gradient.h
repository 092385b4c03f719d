#pragma once
#include <cstdint>
#include "Runtime/Core/Color.h"

// Fixed-point table built from a gradient for the particle system.
struct OptimizedGradient
{
    uint32_t colors[16];       // r | g << 8 | b << 16 | a << 24
    uint32_t times[16];        // 0..65535
    uint32_t reciprocals[16];  // 2^24 / (times[k] - times[k - 1]) + 1; entry 0 unused
    int32_t keyCount;
};

// Colour ramp of up to eight colour keys (r, g, b of key i) and eight alpha
// keys (a of key i) at 16-bit times (0 = start, 65535 = end). Keys of each
// kind are expected in ascending time order.
class Gradient
{
public:
    static constexpr int kMaxKeys = 8;

    ColorRGBA32 m_Keys[kMaxKeys];
    uint16_t m_ColorTimes[kMaxKeys];
    uint16_t m_AlphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;

    // Two opaque white colour keys and two alpha keys at 0 and 65535.
    Gradient();

    // `time` from 0 to 1, clamped.
    ColorRGBA32 Evaluate(float time) const;
    // `time` from 0 to 65535, clamped to the keys.
    ColorRGBA32 Evaluate16(uint32_t time) const;
    void BuildOptimized(OptimizedGradient& out) const;
    // The fix-up after reading stored data: fewer than two keys of a kind
    // become two keys of the first key's value spanning the whole range.
    // Counts beyond eight are limited to eight.
    void ValidateKeyCounts();
};
