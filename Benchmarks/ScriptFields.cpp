// Reading and writing the script fields of a class with every field kind
// through its cached command list, beside a plain copy of the same bytes.
#include <benchmark/benchmark.h>
#include "Benchmarks/BenchmarkPair.h"
#include <cstring>
#include <vector>
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/FieldSerialization/Tests/ScriptFieldTestHost.h"

namespace
{
// Measures script field transfer in both directions against a memcpy of the same stream.
// MakeStream prepares an instance and its bytes for each benchmark, and the reads and writes go
// through this one cache slot, which starts out null. All three rates are based on the length of
// that stream.
ScriptSerializationCommandCacheSlot g_Cache{nullptr};

// A stream of the class's defaults, with every array present and empty.
ByteVector MakeStream(ScriptObject*& instance)
{
    // Initialize is also called from main and the benchmarks, so repeated calls have to give the
    // same classes.
    const ScriptFieldTestHost::Classes& classes = ScriptFieldTestHost::Initialize();
    instance = ScriptFieldTestHost::NewObject(classes.allKinds);
    ByteVector data = ScriptFieldTestHost::WriteFields(instance, classes.allKinds, &g_Cache);
    // Reading the stream back puts the instance in the state that later reads leave it in, and
    // takes both directions through the cache slot once before any timing.
    ScriptFieldTestHost::ReadFields(data, instance, classes.allKinds, &g_Cache);
    return data;
}

void BM_ReadScriptFields(benchmark::State& state)
{
    ScriptObject* instance = nullptr;
    ByteVector data = MakeStream(instance);
    ScriptClass* klass = ScriptFieldTestHost::Initialize().allKinds;
    for (auto _ : state)
    {
        // The same instance is overwritten each time, so creating it is not counted.
        ScriptFieldTestHost::ReadFields(data, instance, klass, &g_Cache);
        benchmark::DoNotOptimize(instance);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    NameBaseline(state, "BM_CopySameBytes");
}
BENCHMARK(BM_ReadScriptFields);

void BM_WriteScriptFields(benchmark::State& state)
{
    ScriptObject* instance = nullptr;
    ByteVector data = MakeStream(instance);
    ScriptClass* klass = ScriptFieldTestHost::Initialize().allKinds;
    for (auto _ : state)
    {
        // A new buffer for each iteration, so its allocation and release are part of the write
        // time.
        ByteVector out = ScriptFieldTestHost::WriteFields(instance, klass, &g_Cache);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    NameBaseline(state, "BM_CopySameBytes");
}
BENCHMARK(BM_WriteScriptFields);

void BM_CopySameBytes(benchmark::State& state)
{
    ScriptObject* instance = nullptr;
    ByteVector data = MakeStream(instance);
    // Allocated before the loop, so the baseline is the bare copy.
    std::vector<uint8_t> target(data.size());
    for (auto _ : state)
    {
        std::memcpy(target.data(), data.data(), data.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_CopySameBytes);
} // namespace

int main(int argc, char** argv)
{
    InitializePlayerRuntime();
    ScriptFieldTestHost::Initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
