#pragma once
// Input shaping shared by the fuzzers that start from a valid seed: the first
// byte chooses between the raw input (even) and the seed with the input's
// (position low, position high, value) triples written over it (odd), so
// mutations reach deep fields without libFuzzer having to find the whole
// layout first.
#include <cstdint>
#include <cstring>
#include "Runtime/Transfer/ByteVector.h"

inline ByteVector FuzzBytesOverSeed(const uint8_t* data, size_t size, const ByteVector& seed)
{
    ByteVector bytes;
    if (size == 0)
        return bytes;
    if ((data[0] & 1) == 0 || seed.empty())
    {
        bytes.assign(data + 1, data + size);
        return bytes;
    }
    bytes = seed;
    for (size_t i = 1; i + 2 < size; i += 3)
        bytes[(size_t(data[i]) | size_t(data[i + 1]) << 8) % bytes.size()] = data[i + 2];
    return bytes;
}

// Four input bytes at a position wrapped into the input, as a float (0 for
// inputs shorter than four bytes).
inline float FuzzFloatAt(const uint8_t* data, size_t size, size_t at)
{
    float value = 0.0f;
    if (size >= 4)
        std::memcpy(&value, data + (at % (size - 3)), 4);
    return value;
}
