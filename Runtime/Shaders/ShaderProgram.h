#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GpuProgramSet.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace Prismcode
{
// The compiled variants of one program kind, each tagged with the keywords it
// was compiled for. The choice for a keyword set is cached.
class Program : public ThreadSharedObject
{
public:
    Program(int expectedVariants, int32_t programKind);
    ~Program() override;

    // Takes ownership of the variant (a dropped one is destroyed at once).
    void AddVariant(GpuProgramSet* variant, uint32_t keywordsLow, uint32_t keywordsHigh);
    uint32_t FinishVariants();
    bool IsUsable() const { return (m_Offered || m_GpuProgramID != -1) && !m_HadUnsupportedVariant; }
    GpuProgramSet* SelectVariant(ShaderKeywordSet keywords);

    int GetVariantCount() const { return int(m_Variants.size()); }
    GpuProgramSet* GetVariant(int i) const { return m_Variants[size_t(i)]; }
    ShaderKeywordSet GetVariantKeywords(int i) const { return m_VariantKeywords[size_t(i)]; }
    int32_t GetProgramKind() const { return m_Kind; }
    void SetGpuProgramID(int32_t id) { m_GpuProgramID = id; }
    int32_t GetGpuProgramID() const { return m_GpuProgramID; }
    bool HasShadowVariants() const { return m_HasShadowVariants != 0; }
    // The cache's bucket count and number of cached keyword sets.
    size_t GetCacheBucketCount() const { return m_CacheKeys.size(); }
    size_t GetCacheSize() const { return m_CacheCount; }
    // The bucket of a keyword set in a table of the given size.
    static uint32_t CacheBucket(uint64_t keywords, size_t bucketCount);

private:
    GpuProgramSet* ScoreVariants(uint64_t keywords) const;
    bool CacheFind(uint64_t key, GpuProgramSet*& out) const;
    void CacheInsert(uint64_t key, GpuProgramSet* value);
    void CacheResize(size_t buckets);

    std::vector<GpuProgramSet*, StlAllocatorWithLabel<GpuProgramSet*, kMemDynamicArray>> m_Variants;
    std::vector<ShaderKeywordSet, StlAllocatorWithLabel<ShaderKeywordSet, kMemDynamicArray>> m_VariantKeywords;
    // Open addressing; the all-ones set is the empty key, so it is never cached.
    std::vector<uint64_t, StlAllocatorWithLabel<uint64_t, kMemSTL>> m_CacheKeys;
    std::vector<GpuProgramSet*, StlAllocatorWithLabel<GpuProgramSet*, kMemSTL>> m_CacheValues;
    size_t m_CacheCount = 0;
    int32_t m_GpuProgramID = -1;
    int32_t m_Kind;
    uint8_t m_Offered = 0;
    uint8_t m_HadUnsupportedVariant = 0;
    uint8_t m_HasShadowVariants = 0;
};
}
