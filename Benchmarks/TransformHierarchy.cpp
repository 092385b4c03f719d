// Recomputing the local-to-world matrices of a 97,656-transform hierarchy of
// depth 8 (branching 5) after the root changed, beside a flat loop that
// multiplies the same local matrices held in an array in parent-first order.
// The ratio of the two is the cost of the cached upward walk over the ideal.
// Then the awakes of a loaded chain at two depths.
#include <benchmark/benchmark.h>
#include "BenchmarkPair.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/LoadedObjectAwakeQueue.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Objects/Transform.h"
#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr int kDepth = 8;
constexpr int kBranching = 5;

struct Hierarchy
{
    std::vector<Transform*> transforms; // parents before children
    std::vector<int> parents;           // -1 for the root
    std::vector<Matrix4x4f> local;
    std::vector<Matrix4x4f> world;
};

Hierarchy& GetHierarchy()
{
    static Hierarchy h = [] {
        Hierarchy result;
        std::vector<int> level{-1};
        for (int depth = 0; depth < kDepth; ++depth)
        {
            std::vector<int> next;
            for (int parentIndex : level)
            {
                int children = depth == 0 ? 1 : kBranching;
                for (int c = 0; c < children; ++c)
                {
                    int index = int(result.transforms.size());
                    Transform* t = static_cast<Transform*>(Object::Produce(Transform::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
                    t->Reset();
                    float f = float(index);
                    t->SetLocalPositionRotationScale(Vector3f(std::sin(f), 0.5f, std::cos(f)),
                        EulerAnglesToQuaternion(Vector3f(0.01f * f, 0.3f, 0.0f)),
                        index % 3 == 0 ? Vector3f(1.0f, 1.0f, 1.0f) : Vector3f(1.1f, 0.9f, index % 2 == 0 ? -1.0f : 1.0f));
                    if (parentIndex >= 0)
                    {
                        Transform* parent = result.transforms[size_t(parentIndex)];
                        parent->GetChildrenInternal().push_back(ImmediatePtr<Transform>(t));
                        t->GetParentRef() = parent;
                    }
                    result.transforms.push_back(t);
                    result.parents.push_back(parentIndex);
                    Matrix4x4f m;
                    t->GetLocalMatrix(m);
                    result.local.push_back(m);
                    next.push_back(index);
                }
            }
            level.swap(next);
        }
        result.world.resize(result.local.size());
        return result;
    }();
    return h;
}

void BM_TransformHierarchyWorldMatrices(benchmark::State& state)
{
    NameBaseline(state, "BM_FlatMatrixArrayProduct", 1.3);
    Hierarchy& h = GetHierarchy();
    Transform& root = *h.transforms[0];
    for (auto _ : state)
    {
        state.PauseTiming();
        root.InvalidateCachedMatrices();
        state.ResumeTiming();
        Matrix4x4f m;
        for (Transform* t : h.transforms)
            benchmark::DoNotOptimize(t->ComputeLocalToWorldMatrix(m));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(h.transforms.size()));
}
BENCHMARK(BM_TransformHierarchyWorldMatrices)->Unit(benchmark::kMicrosecond);

void BM_FlatMatrixArrayProduct(benchmark::State& state)
{
    Hierarchy& h = GetHierarchy();
    const size_t count = h.local.size();
    for (auto _ : state)
    {
        h.world[0] = h.local[0];
        for (size_t i = 1; i < count; ++i)
            MultiplyMatrices3x4(h.world[size_t(h.parents[i])], h.local[i], h.world[i]);
        benchmark::DoNotOptimize(h.world.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(count));
}
BENCHMARK(BM_FlatMatrixArrayProduct)->Unit(benchmark::kMicrosecond);

// The awake of every transform of a loaded chain, 1,000 and 10,000 deep, each
// paired with the chain ten times shorter: every awake invalidates the
// subtree below it, and a ratio near 10 says the awakes of a whole loaded
// hierarchy cost one visit per transform, not one per transform and ancestor.
void BM_AwakeLoadedChain(benchmark::State& state)
{
    const int depth = int(state.range(0));
    if (depth > 1000)
        NameBaseline(state, ("BM_AwakeLoadedChain/" + std::to_string(depth / 10)).c_str(), 11.0);
    std::vector<Transform*> chain;
    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    for (int i = 0; i < depth; ++i)
    {
        Transform* t = static_cast<Transform*>(Object::Produce(Transform::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        t->Reset();
        t->SetLocalPosition(Vector3f(0.01f * float(i), 1.0f, 0.0f));
        if (!chain.empty())
        {
            chain.back()->GetChildrenInternal().push_back(ImmediatePtr<Transform>(t));
            t->GetParentRef() = chain.back();
        }
        chain.push_back(t);
        queue.Add(*t);
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        // As a scene that was running: caches filled, change flags read.
        for (Transform* t : chain)
        {
            t->GetLocalToWorldMatrix();
            t->SetHasChanged(false);
        }
        state.ResumeTiming();
        queue.AwakeAll(kDidLoadFromDisk);
    }
    state.SetItemsProcessed(state.iterations() * depth);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        Object::DestroyImmediate(*it);
}
BENCHMARK(BM_AwakeLoadedChain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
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
