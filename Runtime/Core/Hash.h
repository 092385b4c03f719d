#pragma once

#include <cstddef>
#include <cstdint>

// The 64-bit MurmurHash2 variant "64A"; the seed is given as its two halves.
uint64_t MurmurHash64A(const void* data, size_t length, uint32_t seedLow, uint32_t seedHigh);
// The incremental 32-bit MurmurHash2 variant "2A".
uint32_t MurmurHash2A(const void* data, size_t length, uint32_t seed);

// Robert Jenkins' 32-bit integer mix: the hash of the engine's int-keyed
// tables (instance IDs), as a functor for hash containers.
struct IntegerHash
{
    size_t operator()(int key) const
    {
        uint32_t a = uint32_t(key);
        a = (a + 0x7ED55D16u) + (a << 12);
        a = (a ^ 0xC761C23Cu) ^ (a >> 19);
        a = (a + 0x165667B1u) + (a << 5);
        a = (a + 0xD3A2646Cu) ^ (a << 9);
        a = (a + 0xFD7046C5u) + (a << 3);
        a = (a ^ 0xB55A4F09u) ^ (a >> 16);
        return size_t(a);
    }
};

// Seeds the engine's hashes use.
constexpr uint32_t kPropertySheetHashSeed = 0x9747B28C;
constexpr uint32_t kScriptMethodNameHashSeed = 0xD00DD00D;
constexpr uint32_t kCollisionCacheSeedLow = 0x186726FE;
constexpr uint32_t kCollisionCacheSeedHigh = 0xDEADBEEF;

// Collision results of a particle system cached per voxel of space and per
// main direction of the surface normal. Voxels are four times taller than wide.
class CollisionCache
{
public:
    CollisionCache();
    ~CollisionCache();
    CollisionCache(const CollisionCache&) = delete;
    CollisionCache& operator=(const CollisionCache&) = delete;

    void Clear();
    size_t Size() const;

private:
    friend bool CollisionCacheStore(CollisionCache&, const float*, const float*, const float*, int, int, float);
    friend bool CollisionCacheLookup(const CollisionCache&, const float*, const float*, float*, int&, int&, float);
    struct Impl;
    Impl* m_Impl;
};

// The key of a position and normal: the cell's MurmurHash64A with the
// direction index (0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z) in its low bits.
uint64_t CollisionCacheKey(const float position[3], const float normal[3], float voxelSize);
int CollisionCacheDirectionIndex(const float normal[3]);

// Inserts or overwrites the entry of the cell and direction; answers true.
bool CollisionCacheStore(CollisionCache& cache, const float position[3], const float normal[3], const float vector[4],
    int a, int b, float voxelSize);
bool CollisionCacheLookup(const CollisionCache& cache, const float position[3], const float normal[3], float outVector[4],
    int& outA, int& outB, float voxelSize);
