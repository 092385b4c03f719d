// Instance-ID lookups of one million live objects: the engine's map (the path
// every object reference takes on the main thread) beside a standard
// unordered map holding the same keys, visited in the same shuffled order.
#include <benchmark/benchmark.h>
#include "BenchmarkPair.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

namespace
{
constexpr int kObjectCount = 1000000;

// Both benchmarks use this one set of objects. The baseline and lookupOrder take their IDs from
// the same objects, so every ID looked up is a key of the baseline.
struct Population
{
    std::vector<Object*> objects;
    std::vector<int> lookupOrder;
    std::unordered_map<int, Object*> baseline;
};

// Built on the first call, ahead of the caller's timed loop, so the cost of a million creations is
// not measured. It needs the classes registered in main.
Population& GetPopulation()
{
    static Population population = [] {
        Population p;
        p.objects.reserve(kObjectCount);
        for (int i = 0; i < kObjectCount; ++i)
            p.objects.push_back(Object::Produce(EditorExtension::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // Reserving for the full count avoids rehashing while the map fills.
        p.baseline.reserve(kObjectCount);
        for (Object* o : p.objects)
        {
            p.baseline.emplace(o->GetInstanceID(), o);
            p.lookupOrder.push_back(o->GetInstanceID());
        }
        // Shuffling keeps lookups from following creation order, which would favour the caches.
        // The fixed seed repeats the same order on every run.
        std::shuffle(p.lookupOrder.begin(), p.lookupOrder.end(), std::mt19937(1234));
        return p;
    }();
    return population;
}

void BM_EngineInstanceIDMap(benchmark::State& state)
{
    // A goal of 1.0 means the engine's map should take no longer than the standard one.
    NameBaseline(state, "BM_StdUnorderedMap", 1.0);
    Population& p = GetPopulation();
    size_t i = 0;
    for (auto _ : state)
    {
        Object* o = Object::FindObjectByInstanceID(p.lookupOrder[i]);
        benchmark::DoNotOptimize(o);
        // The position carries over between iterations, each doing one lookup. After index 999999
        // it returns to 0; comparing avoids a division inside the timed loop.
        if (++i == p.lookupOrder.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EngineInstanceIDMap);

void BM_StdUnorderedMap(benchmark::State& state)
{
    Population& p = GetPopulation();
    size_t i = 0;
    for (auto _ : state)
    {
        auto it = p.baseline.find(p.lookupOrder[i]);
        Object* o = it == p.baseline.end() ? nullptr : it->second;
        benchmark::DoNotOptimize(o);
        if (++i == p.lookupOrder.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StdUnorderedMap);
}

int main(int argc, char** argv)
{
    InitializePlayerRuntime();
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
