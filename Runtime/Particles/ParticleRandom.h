#pragma once
#include <cstdint>

// The particle system's 128-bit xorshift generator. A particle's random value
// for one use comes from a generator seeded with the particle's seed plus a
// fixed offset for that use, so particles need no stored generator state.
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

// The first value of a generator seeded with seed + offset (wrapping).
inline float ParticleRandomFloat(uint32_t seed, uint32_t offset) { return XorshiftRandom(seed + offset).NextFloat01(); }
// Bits 15..22 of the first raw value.
inline uint32_t ParticleRandomByte(uint32_t seed, uint32_t offset) { return (XorshiftRandom(seed + offset).NextU32() >> 15) & 0xFFu; }

// Offsets of the per-particle random values.
constexpr uint32_t kParticleRandomStartSpeed = 0x96AA4DE3u;
constexpr uint32_t kParticleRandomColor = 0x591BC05Cu;
constexpr uint32_t kParticleRandomColorBySpeed = 0x40EB95E4u;
