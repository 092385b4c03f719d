/*
 * Collects the compiled variants of one program, then picks the closest match for a keyword set
 * and remembers the answer in a hash table. Variants are added first, FinishVariants sums up the
 * accepted ones, and SelectVariant scores them when the cache has no answer. Adding a variant does
 * not clear cached choices, so the adding must be over before the first selection.
 */
#include "Runtime/Shaders/ShaderProgram.h"
#include <bit>
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
const uint64_t kEmptyKey = ~uint64_t(0);
const size_t kMinBuckets = 32;
}

namespace Prismcode
{
Program::Program(int expectedVariants, int32_t programKind) : m_Kind(programKind)
{
    m_Variants.reserve(size_t(expectedVariants > 0 ? expectedVariants : 0));
    m_VariantKeywords.reserve(size_t(expectedVariants > 0 ? expectedVariants : 0));
    CacheResize(kMinBuckets);
}

Program::~Program()
{
    for (GpuProgramSet* variant : m_Variants)
    {
        if (IsGfxDevice())
            GetGfxDevice().DestroySubProgram(variant);
        // Devices that keep nothing of a variant leave its deletion to us.
        TEVLO_DELETE(variant, kMemShader);
    }
}

void Program::AddVariant(GpuProgramSet* variant, uint32_t keywordsLow, uint32_t keywordsHigh)
{
    m_Offered = 1;
    if (variant == nullptr)
    {
        // This flag is never reset, so one null or dropped variant keeps IsUsable false even if
        // others were accepted.
        m_HadUnsupportedVariant = 1;
        return;
    }
    const bool supported = variant->program != nullptr && variant->program->IsSupported();
    // With the none renderer an unsupported variant is kept, so its program pointer may be null.
    const bool keepAll = IsGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererNone;
    if (!supported && !keepAll)
    {
        m_HadUnsupportedVariant = 1;
        TEVLO_DELETE(variant, kMemShader);
        return;
    }
    m_Variants.push_back(variant);
    m_VariantKeywords.push_back(ShaderKeywordSet(keywordsLow, keywordsHigh));
}

uint32_t Program::FinishVariants()
{
    static const int kShadowKeywords[3] = {ShaderKeywordMap::FindOrCreate("SHADOWS_DEPTH"),
        ShaderKeywordMap::FindOrCreate("SHADOWS_CUBE"), ShaderKeywordMap::FindOrCreate("SHADOWS_SCREEN")};
    m_HasShadowVariants = 0;
    uint32_t mask = 0;
    for (size_t i = 0; i < m_Variants.size(); ++i)
    {
        for (int k : kShadowKeywords)
            if (m_VariantKeywords[i].IsEnabled(k))
                m_HasShadowVariants = 1;
        mask |= m_Variants[i]->channels.GetSourceMask();
    }
    return mask;
}

GpuProgramSet* Program::ScoreVariants(uint64_t k) const
{
    GpuProgramSet* best = nullptr;
    int bestScore = 0;
    for (size_t i = 0; i < m_Variants.size(); ++i)
    {
        const uint64_t v = m_VariantKeywords[i].GetBits();
        // A shared keyword gains 1, one the request lacks costs 16: for request 0b011, variant
        // 0b001 scores 1 and 0b111 scores 2 - 16 = -14.
        const int score = std::popcount(k & v) - 16 * std::popcount(v & ~k);
        // The null test lets the first variant in even with a negative score; on a tie the earlier
        // variant stays.
        if (best == nullptr || score > bestScore)
        {
            best = m_Variants[i];
            bestScore = score;
        }
    }
    return best;
}

GpuProgramSet* Program::SelectVariant(ShaderKeywordSet keywords)
{
    if (m_GpuProgramID == -1 && m_Variants.empty())
        return nullptr;
    const uint64_t key = keywords.GetBits();
    GpuProgramSet* result = nullptr;
    // Null is a valid cached choice (a program ID but no variants), so a hit is reported apart
    // from the pointer.
    if (CacheFind(key, result))
        return result;
    result = ScoreVariants(key);
    if (key != kEmptyKey)
        CacheInsert(key, result);
    return result;
}

uint32_t Program::CacheBucket(uint64_t k, size_t bucketCount)
{
    const uint64_t x = k * 4097u + 0x7ED55D16u;
    uint32_t h = uint32_t(x ^ (x >> 19));
    h ^= 0xC761C23Cu;
    h = h * 33u + 0x165667B1u;
    // The mask replaces a modulo, so bucketCount must be a power of two.
    return h & uint32_t(bucketCount - 1);
}

bool Program::CacheFind(uint64_t key, GpuProgramSet*& out) const
{
    if (key == kEmptyKey)
        return false;
    const size_t mask = m_CacheKeys.size() - 1;
    size_t b = CacheBucket(key, m_CacheKeys.size());
    // The step grows by one each time (bucket 5, then 6, 8, 11), which visits each bucket of a
    // power-of-two table once.
    for (size_t j = 1; j <= m_CacheKeys.size(); ++j)
    {
        if (m_CacheKeys[b] == key)
        {
            out = m_CacheValues[b];
            return true;
        }
        if (m_CacheKeys[b] == kEmptyKey)
            return false;
        b = (b + j) & mask;
    }
    return false;
}

void Program::CacheResize(size_t buckets)
{
    std::vector<uint64_t, StlAllocatorWithLabel<uint64_t, kMemSTL>> oldKeys(buckets, kEmptyKey);
    std::vector<GpuProgramSet*, StlAllocatorWithLabel<GpuProgramSet*, kMemSTL>> oldValues(buckets, nullptr);
    oldKeys.swap(m_CacheKeys);
    oldValues.swap(m_CacheValues);
    // The swaps left the former contents in the old vectors; CacheInsert counts the entries again
    // from zero.
    m_CacheCount = 0;
    for (size_t i = 0; i < oldKeys.size(); ++i)
        if (oldKeys[i] != kEmptyKey)
            CacheInsert(oldKeys[i], oldValues[i]);
}

void Program::CacheInsert(uint64_t key, GpuProgramSet* value)
{
    // Grow before the count would reach half the buckets.
    if ((m_CacheCount + 1) * 2 >= m_CacheKeys.size())
        CacheResize(m_CacheKeys.size() * 2);
    // Taken after the possible resize, which changes the bucket count.
    const size_t mask = m_CacheKeys.size() - 1;
    size_t b = CacheBucket(key, m_CacheKeys.size());
    // Needs no bound, because the growth above leaves more than half of the buckets empty.
    for (size_t j = 1; m_CacheKeys[b] != kEmptyKey && m_CacheKeys[b] != key; ++j)
        b = (b + j) & mask;
    if (m_CacheKeys[b] == kEmptyKey)
        ++m_CacheCount;
    m_CacheKeys[b] = key;
    m_CacheValues[b] = value;
}
}
