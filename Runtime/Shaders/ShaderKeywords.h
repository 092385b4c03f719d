#pragma once
#include <cstdint>
#include <string>

enum { kMaxShaderKeywords = 64 };

// A set of shader keywords: bit i is keyword index i. Kept as two 32-bit
// words, low word first, wherever it is stored.
class ShaderKeywordSet
{
public:
    ShaderKeywordSet() = default;
    ShaderKeywordSet(uint32_t low, uint32_t high) : m_Bits(uint64_t(low) | (uint64_t(high) << 32)) {}
    static ShaderKeywordSet FromBits(uint64_t bits)
    {
        ShaderKeywordSet s;
        s.m_Bits = bits;
        return s;
    }

    // Indices of 64 and more (the answer for keywords past the cap) are ignored.
    void Enable(int index)
    {
        if (index >= 0 && index < kMaxShaderKeywords)
            m_Bits |= uint64_t(1) << index;
    }
    void Disable(int index)
    {
        if (index >= 0 && index < kMaxShaderKeywords)
            m_Bits &= ~(uint64_t(1) << index);
    }
    bool IsEnabled(int index) const { return index >= 0 && index < kMaxShaderKeywords && ((m_Bits >> index) & 1) != 0; }
    void Union(const ShaderKeywordSet& other) { m_Bits |= other.m_Bits; }
    void Reset() { m_Bits = 0; }

    uint64_t GetBits() const { return m_Bits; }
    uint32_t GetLowWord() const { return uint32_t(m_Bits); }
    uint32_t GetHighWord() const { return uint32_t(m_Bits >> 32); }
    bool operator==(const ShaderKeywordSet& o) const { return m_Bits == o.m_Bits; }
    bool operator!=(const ShaderKeywordSet& o) const { return m_Bits != o.m_Bits; }

private:
    uint64_t m_Bits = 0;
};

// The process-wide keyword names. The built-in keywords take the first 19
// indices; at most 64 names are ever stored and every later new name answers
// 64, which no set holds.
namespace ShaderKeywordMap
{
int FindOrCreate(const std::string& name);
// The number of names stored (creating the map with its built-ins first).
int GetCount();
void Cleanup();
}

// The keywords enabled now; render loops change it, materials add theirs for
// the duration of one pass.
extern ShaderKeywordSet g_CurrentShaderKeywords;
