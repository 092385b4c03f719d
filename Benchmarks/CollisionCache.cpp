// The particle collision cache against a standard unordered map holding the
// same keys and values, and MurmurHash64A against the standard string hash.
#include <benchmark/benchmark.h>
#include "BenchmarkPair.h"
#include <cstring>
#include <string>
#include <unordered_map>
#include "Runtime/Core/Hash.h"

namespace
{
// Both lookup benchmarks store the points of MakePoint and then query them in the same cyclic
// order. The map is keyed with CollisionCacheKey, so it pays for the cache's own key computation
// and the difference lies in the containers. The two hash benchmarks are separate and run over
// equal strings of 12 and 1024 characters.
constexpr int kPoints = 4096;

// Spreads i over a 64 by 8 by 8 grid, so the 4096 positions are distinct. For i = 577 the cell is
// (1, 1, 1), the position (0.7, 1.3, 0.9) and, as i is odd, the normal (1, 0, 0).
void MakePoint(int i, float p[3], float n[3])
{
    p[0] = float(i % 64) * 0.7f;
    p[1] = float((i / 64) % 8) * 1.3f;
    p[2] = float(i / 512) * 0.9f;
    n[0] = (i & 1) ? 1.0f : 0.0f;
    n[1] = (i & 1) ? 0.0f : -1.0f;
    n[2] = 0.0f;
}

struct Value
{
    float vector[4];
    int a, b;
};

void BM_CollisionCacheLookup(benchmark::State& state)
{
    NameBaseline(state, "BM_UnorderedMapLookup");
    CollisionCache cache;
    const float v[4] = {1, 2, 3, 4};
    float p[3], n[3];
    for (int i = 0; i < kPoints; ++i)
    {
        MakePoint(i, p, n);
        CollisionCacheStore(cache, p, n, v, i, i, 1.0f);
    }
    float out[4];
    int a, b, i = 0;
    for (auto _ : state)
    {
        // The mask wraps the counter and works because kPoints is a power of two. Building the
        // point is part of the timing here and in the map benchmark.
        MakePoint(i++ & (kPoints - 1), p, n);
        benchmark::DoNotOptimize(CollisionCacheLookup(cache, p, n, out, a, b, 1.0f));
    }
}
BENCHMARK(BM_CollisionCacheLookup);

void BM_UnorderedMapLookup(benchmark::State& state)
{
    std::unordered_map<uint64_t, Value> map;
    float p[3], n[3];
    for (int i = 0; i < kPoints; ++i)
    {
        MakePoint(i, p, n);
        map[CollisionCacheKey(p, n, 1.0f)] = Value{{1, 2, 3, 4}, i, i};
    }
    int i = 0;
    for (auto _ : state)
    {
        MakePoint(i++ & (kPoints - 1), p, n);
        auto it = map.find(CollisionCacheKey(p, n, 1.0f));
        benchmark::DoNotOptimize(it);
    }
}
BENCHMARK(BM_UnorderedMapLookup);

void BM_MurmurHash64A(benchmark::State& state)
{
    // The table pairs each length with the same length of the baseline.
    NameBaseline(state, "BM_StdHash");
    std::string text(size_t(state.range(0)), 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(MurmurHash64A(text.data(), text.size(), kCollisionCacheSeedLow, kCollisionCacheSeedHigh));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_MurmurHash64A)->Arg(12)->Arg(1024);

void BM_StdHash(benchmark::State& state)
{
    std::string text(size_t(state.range(0)), 'x');
    std::hash<std::string> hash;
    for (auto _ : state)
        benchmark::DoNotOptimize(hash(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_StdHash)->Arg(12)->Arg(1024);
} // namespace

BENCHMARK_MAIN();
