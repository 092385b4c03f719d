/*
 * Computes two MurmurHash variants and keeps a cache of collision results keyed by the 64-bit one.
 * Store and lookup both build their key in CollisionCacheKey from the cell and the normal's
 * direction, so they meet only when given the same voxel size. The cell itself is not kept or
 * compared, so cells with equal hashes share an entry. The one key the map reserves as its empty
 * marker lives in a side entry that storing, lookup, Size and Clear all handle.
 */
#include "Runtime/Core/Hash.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <sparsehash/dense_hash_map>
#include "Runtime/Core/MemoryManager.h"

uint64_t MurmurHash64A(const void* data, size_t length, uint32_t seedLow, uint32_t seedHigh)
{
    const uint64_t m = 0xC6A4A7935BD1E995ull;
    const int r = 47;
    const uint64_t seed = (uint64_t(seedHigh) << 32) | seedLow;
    uint64_t h = seed ^ (uint64_t(length) * m);

    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    const size_t blocks = length / 8;
    for (size_t i = 0; i < blocks; ++i)
    {
        uint64_t k;
        // Copying the block allows unaligned input; its bytes are read in the machine's own order.
        memcpy(&k, bytes + i * 8, 8);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }

    const unsigned char* tail = bytes + blocks * 8;
    // The cases fall through to gather the leftover bytes: a length of 11 leaves three and enters
    // at case 3. The multiplication runs only when there is a tail.
    switch (length & 7)
    {
        case 7: h ^= uint64_t(tail[6]) << 48; [[fallthrough]];
        case 6: h ^= uint64_t(tail[5]) << 40; [[fallthrough]];
        case 5: h ^= uint64_t(tail[4]) << 32; [[fallthrough]];
        case 4: h ^= uint64_t(tail[3]) << 24; [[fallthrough]];
        case 3: h ^= uint64_t(tail[2]) << 16; [[fallthrough]];
        case 2: h ^= uint64_t(tail[1]) << 8; [[fallthrough]];
        case 1:
            h ^= uint64_t(tail[0]);
            h *= m;
            break;
        default: break;
    }

    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}

namespace
{
inline void MurmurMix(uint32_t& h, uint32_t k)
{
    const uint32_t m = 0x5BD1E995;
    k *= m;
    k ^= k >> 24;
    k *= m;
    h *= m;
    h ^= k;
}
} // namespace

uint32_t MurmurHash2A(const void* data, size_t length, uint32_t seed)
{
    const uint32_t m = 0x5BD1E995;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    uint32_t h = seed;
    size_t remaining = length;
    while (remaining >= 4)
    {
        uint32_t k;
        memcpy(&k, bytes, 4);
        MurmurMix(h, k);
        bytes += 4;
        remaining -= 4;
    }
    uint32_t t = 0;
    switch (remaining)
    {
        case 3: t ^= uint32_t(bytes[2]) << 16; [[fallthrough]];
        case 2: t ^= uint32_t(bytes[1]) << 8; [[fallthrough]];
        case 1: t ^= uint32_t(bytes[0]); break;
        default: break;
    }
    MurmurMix(h, t);
    // The length separates inputs whose tails look alike: one zero byte and two zero bytes both
    // give t = 0.
    MurmurMix(h, uint32_t(length));
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}

namespace
{
// Buckets are chosen by the key's high half (the cell hash); the low half
// also carries the direction.
struct CollisionKeyHash
{
    // The direction changes only the low half, so the six keys of one cell hash alike and are told
    // apart by the full key comparison.
    size_t operator()(uint64_t key) const { return size_t(key >> 32); }
};

struct CollisionCacheValue
{
    float vector[4];
    int a;
    int b;
};

// The table's empty marker. Every 64-bit value can be a real key, so the one
// real key equal to the marker is held beside the table instead of in it; no
// deleted marker is needed since entries are never erased one by one.
constexpr uint64_t kEmptyCollisionKey = ~uint64_t(0);

using CollisionMap = google::dense_hash_map<uint64_t, CollisionCacheValue, CollisionKeyHash, std::equal_to<uint64_t>,
    StlAllocatorWithLabel<std::pair<const uint64_t, CollisionCacheValue>, kMemSTL>>;

int32_t CellCoordinate(float value)
{
    // Out-of-range and NaN cells clamp rather than overflow the conversion.
    float f = std::floor(value);
    // The negated test also catches NaN, which ends up in the lowest cell.
    if (!(f > -2147483648.0f))
        return std::numeric_limits<int32_t>::min();
    // The limit is 2^31 because the largest int32_t has no exact float value.
    if (f >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    return int32_t(f);
}
} // namespace

struct CollisionCache::Impl
{
    // dense_hash_map needs its empty key set before the first insertion, and that key may never be
    // inserted.
    Impl() { map.set_empty_key(kEmptyCollisionKey); }
    CollisionMap map;
    bool hasReservedKeyEntry = false;
    // Meaningful only while hasReservedKeyEntry is set; Clear resets the flag and leaves the old
    // value here.
    CollisionCacheValue reservedKeyEntry = {};
};

CollisionCache::CollisionCache() : m_Impl(TEVLO_NEW(Impl, kMemSTL)()) {}

CollisionCache::~CollisionCache()
{
    TEVLO_DELETE(m_Impl, kMemSTL);
}

void CollisionCache::Clear()
{
    m_Impl->map.clear();
    m_Impl->hasReservedKeyEntry = false;
}

size_t CollisionCache::Size() const
{
    return m_Impl->map.size() + (m_Impl->hasReservedKeyEntry ? 1 : 0);
}

// Ties go to x first, then y, so (1, 1, 0) gives 0. A component that is not positive takes the
// negative side, so a zero normal gives 1.
int CollisionCacheDirectionIndex(const float n[3])
{
    const float ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    if (ax >= ay && ax >= az)
        return n[0] > 0.0f ? 0 : 1;
    if (ay >= az)
        return n[1] > 0.0f ? 2 : 3;
    return n[2] > 0.0f ? 4 : 5;
}

uint64_t CollisionCacheKey(const float p[3], const float n[3], float s)
{
    // Rounding down keeps cells on both sides of zero apart. With s = 0.5, the position (1.2, 3,
    // -0.1) scales to (2.4, 1.5, -0.2) and falls in cell (2, 1, -1).
    int32_t cell[3] = {CellCoordinate(p[0] / s), CellCoordinate(p[1] / (4.0f * s)), CellCoordinate(p[2] / s)};
    uint64_t hash = MurmurHash64A(cell, sizeof(cell), kCollisionCacheSeedLow, kCollisionCacheSeedHigh);
    // An index of 0 to 5 alters at most the three lowest bits, so the directions of one cell get
    // different keys.
    return hash ^ uint64_t(uint32_t(CollisionCacheDirectionIndex(n)));
}

bool CollisionCacheStore(CollisionCache& cache, const float position[3], const float normal[3], const float vector[4],
    int a, int b, float voxelSize)
{
    CollisionCacheValue value;
    memcpy(value.vector, vector, sizeof(value.vector));
    value.a = a;
    value.b = b;
    const uint64_t key = CollisionCacheKey(position, normal, voxelSize);
    if (key == kEmptyCollisionKey)
    {
        cache.m_Impl->reservedKeyEntry = value;
        cache.m_Impl->hasReservedKeyEntry = true;
        return true;
    }
    cache.m_Impl->map[key] = value;
    return true;
}

// Returns false on a miss and leaves the outputs untouched.
bool CollisionCacheLookup(const CollisionCache& cache, const float position[3], const float normal[3], float outVector[4],
    int& outA, int& outB, float voxelSize)
{
    const uint64_t key = CollisionCacheKey(position, normal, voxelSize);
    const CollisionCacheValue* value = nullptr;
    if (key == kEmptyCollisionKey)
    {
        if (cache.m_Impl->hasReservedKeyEntry)
            value = &cache.m_Impl->reservedKeyEntry;
    }
    else
    {
        // find does not insert on a miss, unlike the map's operator[], so a lookup never grows the
        // cache.
        CollisionMap::const_iterator it = cache.m_Impl->map.find(key);
        if (it != cache.m_Impl->map.end())
            value = &it->second;
    }
    if (value == nullptr)
        return false;
    memcpy(outVector, value->vector, sizeof(value->vector));
    outA = value->a;
    outB = value->b;
    return true;
}
