/*
 * Merges vertices whose coordinates are exactly equal, using a temporary hash table with chained
 * buckets. Each position is looked up among the unique ones kept so far, then either mapped to its
 * match or appended to the compacted front of the same array. Indices are rewritten last, once the
 * remap is complete. For positions A, B, A, C the remap is 0, 1, 0, 2 and three vertices remain.
 */
#include "Runtime/Core/VertexWeld.h"

#include <cstring>
#include "Runtime/Core/MemoryManager.h"

namespace
{
uint32_t FloatBits(float f)
{
    // +0.0 and -0.0 compare equal, so they must land in the same bucket.
    if (f == 0.0f)
        f = 0.0f;
    uint32_t bits;
    memcpy(&bits, &f, sizeof(bits));
    return bits;
}

// Round floats have mostly zero low bits, so the shifts fold high bits down before masking;
// otherwise 1.0 and 2.0 on x would share bucket 0. The mask must be a power of two minus one.
uint32_t PositionHash(const float* p, uint32_t mask)
{
    uint32_t h = (FloatBits(p[0]) + 11u * FloatBits(p[1]) - 17u * FloatBits(p[2])) & 0x7FFFFFFFu;
    h = h ^ (h >> 12) ^ (h >> 22);
    return h & mask;
}

size_t NextPowerOfTwo(size_t n)
{
    size_t s = 1;
    while (s < n)
        s <<= 1;
    return s;
}
} // namespace

bool WeldVertices(float* positions, size_t& vertexCount, uint16_t* indices, size_t indexCount, uint16_t* remap)
{
    const size_t count = vertexCount;
    // The remap holds 16-bit indices; beyond that range merged indices would
    // wrap and point at the wrong vertices, so such meshes stay as they are.
    if (count == 0 || count > 65536)
        return false;

    const size_t buckets = NextPowerOfTwo(count);
    int32_t* table = static_cast<int32_t*>(TEVLO_MALLOC(kMemTempAlloc, (buckets + count) * sizeof(int32_t)));
    int32_t* heads = table;
    int32_t* next = table + buckets;
    for (size_t i = 0; i < buckets; ++i)
        heads[i] = -1;

    const uint32_t mask = uint32_t(buckets - 1);
    size_t unique = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const float* p = positions + i * 3;
        const uint32_t h = PositionHash(p, mask);
        int32_t found = -1;
        for (int32_t k = heads[h]; k != -1; k = next[k])
        {
            const float* q = positions + size_t(k) * 3;
            if (q[0] == p[0] && q[1] == p[1] && q[2] == p[2])
            {
                found = k;
                break;
            }
        }
        if (found >= 0)
        {
            remap[i] = uint16_t(found);
            continue;
        }
        remap[i] = uint16_t(unique);
        // unique never exceeds i, so this overwrites only slots already processed.
        if (unique != i)
            memmove(positions + unique * 3, p, 3 * sizeof(float));
        next[unique] = heads[h];
        heads[h] = int32_t(unique);
        ++unique;
    }
    TEVLO_FREE(kMemTempAlloc, table);

    if (unique == count)
        return false;
    vertexCount = unique;
    for (size_t i = 0; i < indexCount; ++i)
        if (indices[i] < count)
            indices[i] = remap[indices[i]];
    return true;
}
