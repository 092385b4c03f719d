// Handing out instance IDs for 100,000 new (file, local identifier) pairs and
// looking them all up again, through the remapper (two ordered maps whose
// nodes come from a chunked pool), beside the same two ordered maps on the
// default allocator: the ratio is what the pool saves.
#include <benchmark/benchmark.h>
#include "Benchmarks/BenchmarkPair.h"
#include <map>
#include <utility>
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Serialize/Remapper.h"

namespace
{
constexpr int kPairs = 100000;

void EnsureRuntime()
{
    static bool s_Started = false;
    if (!s_Started)
    {
        InitializePlayerRuntime();
        s_Started = true;
    }
}

void BM_RemapperPooledMaps(benchmark::State& state)
{
    EnsureRuntime();
    for (auto _ : state)
    {
        Remapper remapper;
        int64_t sum = 0;
        for (int i = 0; i < kPairs; ++i)
            sum += remapper.FileIdentifierToInstanceID(i & 7, i);
        for (int i = 0; i < kPairs; ++i)
            sum += remapper.FileIdentifierToInstanceID(i & 7, i);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPairs * 2);
    NameBaseline(state, "BM_DefaultAllocatorMaps");
}
BENCHMARK(BM_RemapperPooledMaps);

void BM_DefaultAllocatorMaps(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::map<std::pair<int, int>, int> fileToID;
        std::map<int, std::pair<int, int>> idToFile;
        int next = 0;
        int64_t sum = 0;
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < kPairs; ++i)
            {
                std::pair<int, int> key(i & 7, i);
                auto found = fileToID.find(key);
                if (found == fileToID.end())
                {
                    next += 2;
                    fileToID.emplace(key, next);
                    idToFile.emplace(next, key);
                    sum += next;
                }
                else
                    sum += found->second;
            }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPairs * 2);
}
BENCHMARK(BM_DefaultAllocatorMaps);
}

BENCHMARK_MAIN();
