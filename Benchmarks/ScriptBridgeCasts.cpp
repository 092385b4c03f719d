// The self cast of internal calls beside reading the wrapper's cached pointer
// unchecked: the class check on the fast path should cost next to nothing,
// and the instance-ID lookup of a wrapper without a cached pointer is shown
// for scale.
#include <benchmark/benchmark.h>
#include "Benchmarks/BenchmarkPair.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Objects/Transform.h"

namespace
{
// Compares three ways from a script wrapper to its Transform: taking the cached pointer as it is,
// the checked cast with that pointer present, and the same cast with only an instance ID. main
// registers the wrapper class and creates the one Transform before any benchmark runs, and
// NewWrapper builds each test object from those two globals.
struct Wrapper : ScriptEngineObject
{
};
// Both globals are null until main sets them, so no wrapper can be made earlier.
ScriptClass* g_WrapperClass;
Transform* g_Transform;

// Both kinds carry the instance ID; without the cached pointer, the ID is all that leads to the
// Transform.
ScriptObject* NewWrapper(bool cached)
{
    ScriptObject* w = ScriptObjectNew(g_WrapperClass);
    SetInstanceIDOnScriptingObject(w, g_Transform->GetInstanceID());
    SetCachedPtrOnScriptingObject(w, cached ? g_Transform : nullptr);
    return w;
}

void BM_CachedPointerUnchecked(benchmark::State& state)
{
    ScriptObject* w = NewWrapper(true);
    for (auto _ : state)
    {
        // Makes the compiler treat w as changed, so the pointer is read again in each iteration
        // rather than once before the loop.
        benchmark::DoNotOptimize(w);
        benchmark::DoNotOptimize(static_cast<Transform*>(GetCachedPtrFromScriptingObject(w)));
    }
}
BENCHMARK(BM_CachedPointerUnchecked);

void BM_SelfCastCached(benchmark::State& state)
{
    ScriptObject* w = NewWrapper(true);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(w);
        benchmark::DoNotOptimize(&ScriptingObjectToObject<Transform>(w));
    }
    NameBaseline(state, "BM_CachedPointerUnchecked");
}
BENCHMARK(BM_SelfCastCached);

void BM_SelfCastByInstanceID(benchmark::State& state)
{
    // Times the lookup only as long as the cast leaves the cached pointer null; if it stored one,
    // later iterations would take the fast path.
    ScriptObject* w = NewWrapper(false);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(w);
        benchmark::DoNotOptimize(&ScriptingObjectToObject<Transform>(w));
    }
    NameBaseline(state, "BM_CachedPointerUnchecked");
}
BENCHMARK(BM_SelfCastByInstanceID);
} // namespace

int main(int argc, char** argv)
{
    InitializePlayerRuntime();
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
    Object::InitializeAllClasses();
    InitializeScriptingRuntime();
    ScriptImage* image = ScriptImageCreate("Benchmarks.dll");
    ScriptClassBuilder<ScriptReferenceData>(image, "Bench", "ReferenceData", nullptr)
        .Field("instanceID", &ScriptReferenceData::instanceID)
        .Field("cachedPtr", &ScriptReferenceData::cachedPtr);
    g_WrapperClass = ScriptClassBuilder<Wrapper>(image, "Bench", "Wrapper", nullptr)
                         .Field("m_TevloRuntimeReferenceData", &ScriptEngineObject::m_TevloRuntimeReferenceData);
    ScriptImageFinish(image, nullptr);
    // Needs the object classes registered above.
    g_Transform = CreateGameObject("Bench", "Transform", nullptr).QueryTransform();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
