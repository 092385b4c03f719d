// Input queries by name, as scripts make them every frame: the axis lookup
// over the default list beside a hash map from name to value, and key-name
// lookups beside a hash map of the same names.
#include <benchmark/benchmark.h>
#include "BenchmarkPair.h"
#include <string>
#include <unordered_map>
#include <vector>
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/PlayerClasses.h"

namespace
{
// Both axis benchmarks walk this same list, so their times per item compare directly. One
// iteration is all eight names.
const char* const kQueries[] = {"Horizontal", "Vertical", "Fire1", "Jump", "Submit", "Cancel", "Mouse X", "Unknown"};
const char* const kKeyNames[] = {"space", "left ctrl", "mouse 0", "joystick 3 button 7", "f12", "a", "page down", "nope"};

// The manager is produced on the first call, which comes from inside a benchmark, so main must
// have registered the classes by then. Later calls return the same object, and nothing here
// destroys it.
InputManager& Manager()
{
    static InputManager* manager = static_cast<InputManager*>(Object::Produce(InputManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    return *manager;
}

void BM_GetAxisScan(benchmark::State& state)
{
    // The name must match the function registered as the baseline, so rename both together. 1.2 is
    // the goal: at most 1.2 times the baseline's time.
    NameBaseline(state, "BM_GetAxisHashMapBaseline", 1.2);
    InputManager& input = Manager();
    // The strings are built before the timed loop, so converting the literals is not measured.
    std::vector<std::string> queries(std::begin(kQueries), std::end(kQueries));
    for (auto _ : state)
        for (const std::string& name : queries)
            benchmark::DoNotOptimize(input.GetAxis(name));
    state.SetItemsProcessed(state.iterations() * int64_t(queries.size()));
}
BENCHMARK(BM_GetAxisScan);

void BM_GetAxisHashMapBaseline(benchmark::State& state)
{
    std::unordered_map<std::string, float> values;
    // Values are copied once, before timing. When several axes share a name, the last one in the
    // list overwrites the others.
    for (const InputAxis& axis : Manager().GetAxes())
        values[axis.m_Name] = axis.value;
    std::vector<std::string> queries(std::begin(kQueries), std::end(kQueries));
    for (auto _ : state)
        for (const std::string& name : queries)
        {
            auto found = values.find(name);
            // A name that is not in the map yields 0, so a miss still hands a float to
            // DoNotOptimize.
            benchmark::DoNotOptimize(found != values.end() ? found->second : 0.0f);
        }
    state.SetItemsProcessed(state.iterations() * int64_t(queries.size()));
}
BENCHMARK(BM_GetAxisHashMapBaseline);

void BM_StringToKeyCode(benchmark::State& state)
{
    NameBaseline(state, "BM_KeyNameHashMapBaseline");
    std::vector<std::string> names(std::begin(kKeyNames), std::end(kKeyNames));
    for (auto _ : state)
        for (const std::string& name : names)
            benchmark::DoNotOptimize(StringToKeyCode(name));
    state.SetItemsProcessed(state.iterations() * int64_t(names.size()));
}
BENCHMARK(BM_StringToKeyCode);

void BM_KeyNameHashMapBaseline(benchmark::State& state)
{
    std::unordered_map<std::string, int> codes;
    // Codes without a name are left out of the map. If two codes share a name, the higher one
    // stays.
    for (int code = 0; code < kKeyCodeCount; ++code)
        if (std::string name = KeyToString(code); !name.empty())
            codes[name] = code;
    std::vector<std::string> names(std::begin(kKeyNames), std::end(kKeyNames));
    for (auto _ : state)
        for (const std::string& name : names)
        {
            auto found = codes.find(name);
            benchmark::DoNotOptimize(found != codes.end() ? found->second : 0);
        }
    state.SetItemsProcessed(state.iterations() * int64_t(names.size()));
}
BENCHMARK(BM_KeyNameHashMapBaseline);
}

int main(int argc, char** argv)
{
    // Registration has to be finished before the benchmarks run, because Manager() produces its
    // object by class ID during the first of them.
    InitializePlayerRuntime();
    RegisterPlayerClasses();
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
    Object::InitializeAllClasses();
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken out the flags it knows. Anything left over ends the program
    // before a benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
