/*
 * Checks the Murmur hashes against published values and the collision cache built on hashed cells.
 * A cache entry is found by the cell of a position together with one of six directions, and
 * storing to the same pair replaces the entry. The tests cover the key first, then store and
 * lookup, then a full block of cells around the origin.
 */
#include "Runtime/Core/Hash.h"
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace
{
// The published verification procedure of the hash test suite: hash keys
// {}, {0}, {0,1}, ... {0..254} with seed 256 - length, then hash the
// concatenated results with seed 0 and read the first four bytes.
template<class HashFunction>
uint32_t VerificationValue(size_t hashBytes, HashFunction hash)
{
    unsigned char key[256] = {};
    std::vector<unsigned char> hashes(hashBytes * 256);
    for (int i = 0; i < 256; ++i)
    {
        // The byte set here is hashed only from the next pass on: pass 0 hashes an empty key with
        // seed 256, and pass 2 hashes {0, 1} with seed 254.
        key[i] = (unsigned char)i;
        hash(key, size_t(i), uint32_t(256 - i), &hashes[size_t(i) * hashBytes]);
    }
    // Eight bytes leave room for the 64-bit hash, though only the first four are read.
    unsigned char final[8] = {};
    hash(hashes.data(), hashes.size(), 0u, final);
    return uint32_t(final[0]) | (uint32_t(final[1]) << 8) | (uint32_t(final[2]) << 16) | (uint32_t(final[3]) << 24);
}
} // namespace

TEST(Hash, MurmurHashesMatchPublishedVerificationValues)
{
    uint32_t v64 = VerificationValue(8, [](const void* data, size_t len, uint32_t seed, unsigned char* out) {
        // The seed goes into the first half and the second half stays zero.
        uint64_t h = MurmurHash64A(data, len, seed, 0);
        memcpy(out, &h, 8);
    });
    EXPECT_EQ(v64, 0x1F0D3804u);
    uint32_t v32 = VerificationValue(4, [](const void* data, size_t len, uint32_t seed, unsigned char* out) {
        uint32_t h = MurmurHash2A(data, len, seed);
        memcpy(out, &h, 4);
    });
    EXPECT_EQ(v32, 0x7FBD4396u);
}

TEST(Hash, MurmurHash64ASeedHalvesFormOneSeed)
{
    const char text[] = "collision";
    // Swapping the halves must change the result, so they cannot simply be added or xored
    // together.
    EXPECT_NE(MurmurHash64A(text, 9, 1, 0), MurmurHash64A(text, 9, 0, 1));
    EXPECT_EQ(MurmurHash64A("", 0, 0, 0), 0u);
    // Unaligned input gives the same result as aligned input.
    alignas(8) char buffer[32];
    // Starting one byte into an 8-aligned buffer makes the 64-bit reads misaligned.
    memcpy(buffer + 1, "0123456789abcdef", 16);
    alignas(8) char aligned[16];
    memcpy(aligned, "0123456789abcdef", 16);
    EXPECT_EQ(MurmurHash64A(buffer + 1, 16, 7, 9), MurmurHash64A(aligned, 16, 7, 9));
}

TEST(CollisionCache, DirectionIndexAndCells)
{
    // The index is twice the dominant axis plus one for a negative sign. A tie goes to the earlier
    // axis, so (1, 1, 0) gives 0, and (0.2, -0.5, 0.4) gives 3 for negative y.
    struct { float n[3]; int index; } dirs[] = {
        {{1, 0, 0}, 0}, {{-1, 0, 0}, 1}, {{0, 1, 0}, 2}, {{0, -1, 0}, 3}, {{0, 0, 1}, 4}, {{0, 0, -1}, 5},
        {{1, 1, 0}, 0}, {{0, 1, 1}, 2}, {{0.2f, -0.5f, 0.4f}, 3},
    };
    for (auto& d : dirs)
        EXPECT_EQ(CollisionCacheDirectionIndex(d.n), d.index);

    const float n[3] = {0, 1, 0};
    const float x05[3] = {0.5f, 0, 0}, x15[3] = {1.5f, 0, 0};
    EXPECT_NE(CollisionCacheKey(x05, n, 1.0f), CollisionCacheKey(x15, n, 1.0f));
    const float y05[3] = {0, 0.5f, 0}, y35[3] = {0, 3.5f, 0};
    // With the up direction, height does not enter the key, so 0.5 and 3.5 share one.
    EXPECT_EQ(CollisionCacheKey(y05, n, 1.0f), CollisionCacheKey(y35, n, 1.0f));
    const float neg[3] = {-0.5f, 0, 0};
    // Cells are rounded down, not towards zero; otherwise -0.5 and 0.5 would both fall into cell
    // 0.
    EXPECT_NE(CollisionCacheKey(neg, n, 1.0f), CollisionCacheKey(x05, n, 1.0f));
}

TEST(CollisionCache, StoreOverwritesAndLookupFindsPerDirection)
{
    CollisionCache cache;
    const float p[3] = {2.5f, 1.0f, -3.0f};
    const float up[3] = {0, 1, 0}, down[3] = {0, -1, 0};
    const float v1[4] = {1, 2, 3, 4}, v2[4] = {5, 6, 7, 8};
    float out[4];
    int a = 0, b = 0;
    EXPECT_FALSE(CollisionCacheLookup(cache, p, up, out, a, b, 1.0f));
    EXPECT_TRUE(CollisionCacheStore(cache, p, up, v1, 1, 2, 1.0f));
    EXPECT_TRUE(CollisionCacheStore(cache, p, up, v2, 3, 4, 1.0f));
    // The second store hit the same cell and direction, so it replaced the first entry.
    EXPECT_EQ(cache.Size(), 1u);
    ASSERT_TRUE(CollisionCacheLookup(cache, p, up, out, a, b, 1.0f));
    EXPECT_EQ(out[0], 5.0f);
    EXPECT_EQ(out[3], 8.0f);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 4);
    // The opposite direction at the same position is a separate entry.
    EXPECT_FALSE(CollisionCacheLookup(cache, p, down, out, a, b, 1.0f));
    cache.Clear();
    EXPECT_EQ(cache.Size(), 0u);
    EXPECT_FALSE(CollisionCacheLookup(cache, p, up, out, a, b, 1.0f));
}

TEST(CollisionCache, HitsAroundTheOriginKeepTheTableIntact)
{
    // The cell (0,0,0) with direction 0 hashes to the same value as the plain
    // hash of the origin cell; it must be an ordinary entry.
    CollisionCache cache;
    const float right[3] = {1, 0, 0};
    int count = 0;
    for (int x = -4; x < 4; ++x)
        for (int z = -4; z < 4; ++z)
            for (int d = 0; d < 6; ++d)
            {
                float n[3] = {0, 0, 0};
                // This builds the direction whose index is d: for example, 3 picks axis 1 with a
                // negative sign.
                n[d / 2] = (d & 1) ? -1.0f : 1.0f;
                const float p[3] = {x + 0.5f, 0.25f, z + 0.5f};
                const float v[4] = {float(x), float(z), float(d), 0};
                CollisionCacheStore(cache, p, n, v, x, z, 1.0f);
                ++count;
            }
    // All 8 * 8 * 6 = 384 stores must give distinct entries, so x and z count for every direction.
    EXPECT_EQ(cache.Size(), size_t(count));
    const float origin[3] = {0.1f, 0.1f, 0.1f};
    float out[4];
    // The start values differ from the expected 0, so a hit has to write them.
    int a = -1, b = -1;
    ASSERT_TRUE(CollisionCacheLookup(cache, origin, right, out, a, b, 1.0f));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(out[2], 0.0f);
    // Non-finite positions land in clamped cells instead of overflowing.
    const float bad[3] = {1e30f, -1e30f, __builtin_nanf("")};
    const float v[4] = {9, 9, 9, 9};
    EXPECT_TRUE(CollisionCacheStore(cache, bad, right, v, 9, 9, 1.0f));
    // The same position must reach the same cell both times, even with a NaN, which does not
    // compare equal to itself.
    EXPECT_TRUE(CollisionCacheLookup(cache, bad, right, out, a, b, 1.0f));
    EXPECT_EQ(a, 9);
}
