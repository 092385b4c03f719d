#pragma once
#include <cstdint>
#include <cstring>

// Exponent-indexed table for bulk float-to-half conversion: one lookup of a
// base value and a mantissa shift per float. Conversion truncates.
struct FloatToHalfConverter
{
    uint16_t m_Base[256];
    uint8_t m_Shift[256];
    uint8_t m_Initialized = 0;

    void InitializeTable();

    uint16_t Convert(float f) const
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        uint32_t e = (bits >> 23) & 0xFF;
        return uint16_t(((bits >> 16) & 0x8000) | m_Base[e] | ((bits & 0x7FFFFF) >> m_Shift[e]));
    }
};

// The process-wide table, built on first use (safe from any thread).
const FloatToHalfConverter& GetFloatToHalfConverter();
void ConvertFloatsToHalves(const float* src, uint16_t* dst, size_t count);
