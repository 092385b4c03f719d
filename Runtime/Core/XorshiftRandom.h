#pragma once
#include <cstdint>

// A 128-bit xorshift generator over four words, seeded from one word (each
// further word = the previous × 1812433253 + 1). The particle system and the
// terrain's details draw from it.
struct XorshiftRandom
{
    uint32_t x = 0, y = 1, z = 1812433254u, w = 1900727103u;

    XorshiftRandom() = default;
    explicit XorshiftRandom(uint32_t seed) { Seed(seed); }

    void Seed(uint32_t s)
    {
        x = s;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }
    uint32_t NextU32()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
    // 0..1, both ends included.
    float NextFloat01() { return ToFloat01(NextU32()); }
    static float ToFloat01(uint32_t v) { return float(v & 0x7FFFFFu) * (1.0f / 8388607.0f); }
};
