// Invoking a script method through the runtime beside calling the same C++
// function directly: by name (lookup every time), by a method found once,
// and the plain call as the baseline.
#include <benchmark/benchmark.h>
#include "Benchmarks/BenchmarkPair.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
// Pairs calls made through the script runtime with direct calls to the same member functions. main
// starts the runtime and registers this class, then each benchmark makes its own instance and
// calls Add or Tick on it in a loop. The runtime versions name the direct call with the same
// signature as their baseline, so the ratio shows what invoking adds.
struct Counter : ScriptObject
{
    int32_t total;
    int32_t Add(int32_t a, int32_t b)
    {
        // The result depends on earlier calls: with total at 4, Add(1, 2) leaves 5 and returns 7.
        total += a;
        return total + b;
    }
    // What the engine's messages look like: no arguments, nothing returned.
    void Tick() { ++total; }
};

// Set by Register, which must run before any benchmark.
ScriptClass* g_Counter;

void Register()
{
    ScriptImage* image = ScriptImageCreate("Benchmarks.dll");
    g_Counter = ScriptClassBuilder<Counter>(image, "Bench", "Counter", nullptr)
                    .Field("total", &Counter::total)
                    .Method<&Counter::Add>("Add")
                    .Method<&Counter::Tick>("Tick");
    ScriptImageFinish(image, nullptr);
}

void BM_DirectCall(benchmark::State& state)
{
    auto* c = static_cast<Counter*>(ScriptObjectNew(g_Counter));
    // Being volatile, the pointer is loaded for each call, which keeps the compiler from inlining
    // the function.
    int32_t (Counter::*volatile add)(int32_t, int32_t) = &Counter::Add;
    int32_t a = 1, b = 2;
    for (auto _ : state)
        benchmark::DoNotOptimize((c->*add)(a, b));
}
BENCHMARK(BM_DirectCall);

void BM_DirectVoidCall(benchmark::State& state)
{
    auto* c = static_cast<Counter*>(ScriptObjectNew(g_Counter));
    void (Counter::*volatile tick)() = &Counter::Tick;
    for (auto _ : state)
        (c->*tick)();
    // Uses the final count, so the increments cannot be discarded.
    benchmark::DoNotOptimize(c->total);
}
BENCHMARK(BM_DirectVoidCall);

void BM_InvokeFoundVoidMethod(benchmark::State& state)
{
    NameBaseline(state, "BM_DirectVoidCall");
    ScriptObject* c = ScriptObjectNew(g_Counter);
    // Found by name and argument count, once, outside the timing.
    ScriptMethod* m = ScriptClassFindMethod(g_Counter, "Tick", 0, 0);
    ScriptObject* exception = nullptr;
    for (auto _ : state)
        benchmark::DoNotOptimize(ScriptRuntimeInvoke(m, c, nullptr, &exception));
}
BENCHMARK(BM_InvokeFoundVoidMethod);

void BM_InvokeFoundMethod(benchmark::State& state)
{
    NameBaseline(state, "BM_DirectCall");
    ScriptObject* c = ScriptObjectNew(g_Counter);
    ScriptMethod* m = ScriptClassFindMethod(g_Counter, "Add", 2, 0);
    int32_t a = 1, b = 2;
    // Arguments are passed as pointers to their values, in parameter order.
    void* args[] = {&a, &b};
    ScriptObject* exception = nullptr;
    for (auto _ : state)
        benchmark::DoNotOptimize(ScriptRuntimeInvoke(m, c, args, &exception));
}
BENCHMARK(BM_InvokeFoundMethod);

void BM_InvokeByName(benchmark::State& state)
{
    NameBaseline(state, "BM_DirectCall");
    ScriptObject* c = ScriptObjectNew(g_Counter);
    int32_t a = 1, b = 2;
    void* args[] = {&a, &b};
    ScriptObject* exception = nullptr;
    for (auto _ : state)
    {
        // The lookup is inside the loop here, so the gap to BM_InvokeFoundMethod is roughly its
        // cost.
        ScriptMethod* m = ScriptClassFindMethod(c->klass, "Add", 2, 0);
        benchmark::DoNotOptimize(ScriptRuntimeInvoke(m, c, args, &exception));
    }
}
BENCHMARK(BM_InvokeByName);
} // namespace

int main(int argc, char** argv)
{
    ScriptRuntimeInitialize();
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
