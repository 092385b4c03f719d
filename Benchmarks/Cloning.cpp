// Instantiating a hierarchy of 1,000 game objects (each a Transform, a
// MeshFilter and a MeshRenderer; branching 10 below the root) beside building
// the same hierarchy by hand in code: created, equipped, re-parented and
// positioned one object at a time. The ratio is what the generic
// write-read-remap copy costs over direct construction.
#include <benchmark/benchmark.h>
#include "BenchmarkPair.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Objects/Transform.h"

namespace
{
constexpr int kObjectCount = 1000;
constexpr int kBranching = 10;

GameObject& MakeObject(int index, GameObject* parent)
{
    GameObject& go = CreateGameObjectWithComponentList("Node", true, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    Transform* transform = go.QueryTransform();
    if (parent != nullptr)
        transform->SetParent(parent->QueryTransform(), kLocalPositionStays);
    transform->SetLocalPosition(Vector3f(float(index), 1.0f, 0.0f));
    return go;
}

// Parent of object i is object (i - 1) / kBranching, so parents come first.
GameObject& BuildByHand()
{
    static std::vector<GameObject*> objects;
    objects.clear();
    objects.reserve(kObjectCount);
    for (int i = 0; i < kObjectCount; ++i)
        objects.push_back(&MakeObject(i, i == 0 ? nullptr : objects[size_t((i - 1) / kBranching)]));
    return *objects[0];
}

void BM_InstantiateHierarchy(benchmark::State& state)
{
    NameBaseline(state, "BM_BuildHierarchyByHand", 1.5);
    GameObject& source = BuildByHand();
    for (auto _ : state)
    {
        Object* clone = InstantiateObject(source);
        benchmark::DoNotOptimize(clone);
        state.PauseTiming();
        DestroyGameObjectHierarchy(*static_cast<GameObject*>(clone));
        state.ResumeTiming();
    }
    DestroyGameObjectHierarchy(source);
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_InstantiateHierarchy)->Unit(benchmark::kMicrosecond);

void BM_BuildHierarchyByHand(benchmark::State& state)
{
    for (auto _ : state)
    {
        GameObject& root = BuildByHand();
        benchmark::DoNotOptimize(&root);
        state.PauseTiming();
        DestroyGameObjectHierarchy(root);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_BuildHierarchyByHand)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    InitializePlayerRuntime();
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
    MessageDispatcher::StaticInitialize();
    Object::InitializeAllClasses();
    Object::PostInitializeAllClasses();
    GetMessageDispatcher().Initialize();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
