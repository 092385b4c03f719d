// Allocation and release through the labelled allocators beside the C
// library's malloc/free on the same pattern, so each pair reads as a ratio.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <random>
#include <vector>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "BenchmarkPair.h"

namespace
{
// Times fixed allocate-and-release patterns, with the allocator as a template parameter, so two
// results in a group differ by the Source alone. A Source supplies static Allocate and Free plus
// kGoal, and a block must go back through the Free of the Source that made it. Sources with a goal
// of zero or more name their malloc counterpart by string, which has to equal the name registered
// with BENCHMARK. The player runtime is started in main before the benchmarks run and shut down
// after them.
constexpr int kBatch = 64;

// kGoal: the ratio to malloc the source should stay within (0: paired, no goal;
// below 0: the baseline itself).
struct MallocSource
{
    static constexpr double kGoal = -1.0;
    static void* Allocate(size_t size) { return malloc(size); }
    static void Free(void* ptr) { free(ptr); }
};

template<MemoryLabel Label>
struct LabelSource
{
    // Of the labels, kMemDefault alone carries a goal; the others get 0.0, which still passes the
    // >= 0.0 tests below and so keeps them paired.
    static constexpr double kGoal = Label == kMemDefault ? 1.5 : 0.0;
    static void* Allocate(size_t size) { return TEVLO_MALLOC(Label, size); }
    static void Free(void* ptr) { TEVLO_FREE(Label, ptr); }
};

struct NewSource
{
    static constexpr double kGoal = 1.5;
    static void* Allocate(size_t size) { return ::operator new(size); }
    static void Free(void* ptr) { ::operator delete(ptr); }
};

// Small blocks: a batch of 32-byte allocations released in order.
template<class Source>
void PairWithMalloc(benchmark::State& state, const char* baseline)
{
    // MallocSource has -1.0 and is skipped here, since a baseline must not be compared with
    // itself.
    if (Source::kGoal >= 0.0)
        NameBaseline(state, baseline, Source::kGoal);
}

template<class Source>
void SmallBlocks(benchmark::State& state)
{
    PairWithMalloc<Source>(state, "Small/malloc");
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = Source::Allocate(32);
        // Makes the pointers visible to the optimiser, which could otherwise remove matching
        // malloc and free calls whose blocks go unused.
        benchmark::DoNotOptimize(blocks);
        for (int i = 0; i < kBatch; ++i)
            Source::Free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// The same on four threads at once: each thread has its own cache, and every
// release takes the allocator's short lock for the exact ownership check.
template<class Source>
void SmallBlocksThreaded(benchmark::State& state)
{
    // Here kGoal just tells the baseline from the rest: its value is not passed on, so the 1.5 of
    // LabelSource<kMemDefault> does not apply to the threaded runs.
    if (Source::kGoal >= 0.0)
        NameBaseline(state, "SmallThreaded/malloc");
    // The function runs once on each thread, so this array is private to a thread and a block is
    // released by the thread that allocated it.
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = Source::Allocate(32);
        benchmark::DoNotOptimize(blocks);
        for (int i = 0; i < kBatch; ++i)
            Source::Free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// Mixed sizes from 16 bytes to 16 KB, released in a shuffled order.
struct MixedPattern
{
    std::vector<size_t> sizes;
    std::vector<int> order;
    MixedPattern()
    {
        std::mt19937 rng(42);
        for (int i = 0; i < kBatch; ++i)
        {
            // The shift runs from 4 to 14 and picks a power of two; the second draw adds less than
            // that power again. Shift 4 gives 16 to 31 bytes, shift 14 gives 16384 to 32767, so
            // small and large classes are equally likely.
            const int shift = 4 + int(rng() % 11);
            sizes.push_back((size_t(1) << shift) + rng() % (size_t(1) << shift));
            order.push_back(i);
        }
        std::shuffle(order.begin(), order.end(), rng);
    }
};

template<class Source>
void MixedBlocks(benchmark::State& state)
{
    PairWithMalloc<Source>(state, "Mixed/malloc");
    // Every Source instantiation has its own copy, but the fixed seed makes them equal. It is
    // built before the timed loop starts.
    static const MixedPattern pattern;
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = Source::Allocate(pattern.sizes[i]);
        benchmark::DoNotOptimize(blocks);
        for (int i : pattern.order)
            Source::Free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// The temporary-memory pattern: nested scratch buffers released last-in first-out.
template<class Source>
void NestedScratch(benchmark::State& state)
{
    PairWithMalloc<Source>(state, "TempStack/malloc");
    // All eight are held at once, 16320 bytes in total, before the reverse loop releases the
    // newest first.
    static const size_t sizes[8] = {256, 1024, 64, 4096, 128, 2048, 512, 8192};
    void* blocks[8];
    for (auto _ : state)
    {
        for (int i = 0; i < 8; ++i)
            blocks[i] = Source::Allocate(sizes[i]);
        benchmark::DoNotOptimize(blocks);
        for (int i = 7; i >= 0; --i)
            Source::Free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * 8);
}
}

BENCHMARK(SmallBlocks<MallocSource>)->Name("Small/malloc");
BENCHMARK(SmallBlocks<LabelSource<kMemDefault>>)->Name("Small/label_Default");
BENCHMARK(SmallBlocks<NewSource>)->Name("Small/operator_new");
BENCHMARK(SmallBlocks<LabelSource<kMemTempAlloc>>)->Name("Small/label_TempAlloc");
BENCHMARK(SmallBlocks<LabelSource<kMemStaticString>>)->Name("Small/label_StaticString_fallback_heap");

// Wall-clock time is used because four threads share the work and contend with one another.
BENCHMARK(SmallBlocksThreaded<MallocSource>)->Name("SmallThreaded/malloc")->Threads(4)->UseRealTime();
BENCHMARK(SmallBlocksThreaded<LabelSource<kMemDefault>>)->Name("SmallThreaded/label_Default")->Threads(4)->UseRealTime();
BENCHMARK(SmallBlocksThreaded<NewSource>)->Name("SmallThreaded/operator_new")->Threads(4)->UseRealTime();

BENCHMARK(MixedBlocks<MallocSource>)->Name("Mixed/malloc");
BENCHMARK(MixedBlocks<LabelSource<kMemDefault>>)->Name("Mixed/label_Default");
BENCHMARK(MixedBlocks<NewSource>)->Name("Mixed/operator_new");
BENCHMARK(MixedBlocks<LabelSource<kMemStaticString>>)->Name("Mixed/label_StaticString_fallback_heap");

BENCHMARK(NestedScratch<MallocSource>)->Name("TempStack/malloc");
BENCHMARK(NestedScratch<LabelSource<kMemTempAlloc>>)->Name("TempStack/label_TempAlloc");
BENCHMARK(NestedScratch<LabelSource<kMemDefault>>)->Name("TempStack/label_Default");

int main(int argc, char** argv)
{
    InitializePlayerRuntime();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ShutdownPlayerRuntime();
    return 0;
}
