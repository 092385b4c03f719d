#pragma once
#include <cstdint>
#include "Runtime/Core/XorshiftRandom.h"

// The particle system's random values come from the 128-bit xorshift
// generator. A particle's value for one use comes from a generator seeded
// with the particle's seed plus a fixed offset for that use, so particles
// need no stored generator state.

// The first value of a generator seeded with seed + offset (wrapping).
inline float ParticleRandomFloat(uint32_t seed, uint32_t offset) { return XorshiftRandom(seed + offset).NextFloat01(); }
// Bits 15..22 of the first raw value.
inline uint32_t ParticleRandomByte(uint32_t seed, uint32_t offset) { return (XorshiftRandom(seed + offset).NextU32() >> 15) & 0xFFu; }

// Offsets of the per-particle random values.
constexpr uint32_t kParticleRandomStartSpeed = 0x96AA4DE3u;
constexpr uint32_t kParticleRandomColor = 0x591BC05Cu;
constexpr uint32_t kParticleRandomColorBySpeed = 0x40EB95E4u;
