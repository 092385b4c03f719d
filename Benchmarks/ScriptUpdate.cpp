// The frame's biggest script cost: Update sent to 10,000 script components
// through the behaviour manager and the script message cache, beside a loop
// of C++ virtual calls doing the same work.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include "Benchmarks/BenchmarkPair.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "Tools/ScriptTestSupport/ScriptTestStartup.h"

namespace
{
// Compares one engine update over many script components with a plain loop of virtual calls, each
// bumping a counter. main starts the script bridge with a callback that registers the script
// class, and the script benchmark then creates its components on first use and times the behaviour
// manager. Both sides count this many items per iteration.
constexpr int kComponents = 10000;

struct Spinner : TevloEngine::MonoBehaviour
{
    int32_t ticks;
    void Update() { ++ticks; }
};

ScriptClass* g_Spinner = nullptr;

void RegisterSpinner(ScriptImage* image)
{
    // Reads the base class from its slot, so the engine's script classes must be in place when the
    // bridge runs this callback.
    g_Spinner = ScriptClassBuilder<Spinner>(image, "Bench", "Spinner", ScriptClassSlot<TevloEngine::MonoBehaviour>::klass)
                    .Field("ticks", &Spinner::ticks)
                    .Method<&Spinner::Update>("Update");
}

struct NativeUpdatable
{
    // The vector deletes its objects through this base, which needs a virtual destructor.
    virtual ~NativeUpdatable() = default;
    virtual void Update() = 0;
};
struct NativeSpinner final : NativeUpdatable
{
    int32_t ticks = 0;
    void Update() override { ++ticks; }
};

void BM_VirtualUpdate10k(benchmark::State& state)
{
    // One heap object per component, as the game objects are.
    std::vector<std::unique_ptr<NativeUpdatable>> objects;
    for (int i = 0; i < kComponents; ++i)
        objects.push_back(std::make_unique<NativeSpinner>());
    for (auto _ : state)
    {
        // The elements are known only by their base type, so the calls go through the virtual
        // interface.
        for (auto& o : objects)
            o->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kComponents);
}
BENCHMARK(BM_VirtualUpdate10k);

void BM_ScriptUpdate10k(benchmark::State& state)
{
    // The last argument is the highest ratio aimed for: three times the virtual loop.
    NameBaseline(state, "BM_VirtualUpdate10k", 3.0);
    // The library may call this function several times; without the flag each call would add
    // another 10,000 components and the update would cost more every time.
    static bool made = false;
    if (!made)
    {
        made = true;
        for (int i = 0; i < kComponents; ++i)
        {
            GameObject& go = CreateGameObjectWithComponentList("Spinner", true, 0, "Transform", nullptr);
            std::string error;
            // The leading :: names the engine's component class, not the script-side
            // TevloEngine::MonoBehaviour that Spinner derives from.
            if (AddComponentOfClassOrScript(go, ::MonoBehaviour::kClassID, g_Spinner, &error) == nullptr)
            {
                state.SkipWithError(error.c_str());
                // SkipWithError does not leave the function by itself.
                return;
            }
        }
        // The first frame runs Start.
        GetBehaviourManager().Update();
    }
    for (auto _ : state)
        GetBehaviourManager().Update();
    state.SetItemsProcessed(int64_t(state.iterations()) * kComponents);
}
BENCHMARK(BM_ScriptUpdate10k);
} // namespace

int main(int argc, char** argv)
{
    InitializePlayerRuntime();
    const TestScriptAssembly assembly{"BenchScripts.dll", &RegisterSpinner};
    std::string error;
    // A null result means the bridge did not start; the message goes to stderr and no benchmark
    // runs.
    if (StartScriptBridgeForTests(&assembly, 1, error) == nullptr)
    {
        std::fprintf(stderr, "script bridge: %s\n", error.c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
