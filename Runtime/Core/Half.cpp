/*
 * Fills a table indexed by a float's exponent bits and converts float arrays to halves with it.
 * InitializeTable has to run before Convert reads the table, which GetFloatToHalfConverter ensures
 * by filling its static copy once.
 */
#include "Runtime/Core/Half.h"

void FloatToHalfConverter::InitializeTable()
{
    for (int i = 0; i < 256; ++i)
    {
        int e = i - 127;
        if (e < -24)
        {
            // Too small for a half: zero.
            m_Base[i] = 0;
            m_Shift[i] = 24;
        }
        else if (e < -14)
        {
            // Denormal halves.
            m_Base[i] = uint16_t(0x0400 >> (-e - 14));
            // At e = -15 the base is 0x0200 and the shift 14: the float's implicit leading one
            // becomes an explicit mantissa bit.
            m_Shift[i] = uint8_t(-e - 1);
        }
        else if (e <= 15)
        {
            // For 1.5, e = 0 gives base 0x3C00, and the mantissa 0x400000 >> 13 adds 0x200, making
            // 0x3E00.
            m_Base[i] = uint16_t((e + 15) << 10);
            m_Shift[i] = 13;
        }
        else if (e < 128)
        {
            // Overflow to infinity.
            m_Base[i] = 0x7C00;
            m_Shift[i] = 24;
        }
        else
        {
            // Infinity and NaN keep the top mantissa bits.
            m_Base[i] = 0x7C00;
            m_Shift[i] = 13;
        }
    }
    m_Initialized = 1;
}

const FloatToHalfConverter& GetFloatToHalfConverter()
{
    static const FloatToHalfConverter table = [] {
        FloatToHalfConverter t;
        t.InitializeTable();
        return t;
    }();
    return table;
}

void ConvertFloatsToHalves(const float* src, uint16_t* dst, size_t count)
{
    const FloatToHalfConverter& table = GetFloatToHalfConverter();
    for (size_t i = 0; i < count; ++i)
        dst[i] = table.Convert(src[i]);
}
