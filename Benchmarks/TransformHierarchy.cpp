// Recomputing the local-to-world matrices of a 97,656-transform hierarchy of
// depth 8 (branching 5) after the root changed, beside a flat loop over the
// same positions, rotations and scales held in arrays in parent-first order:
// each local matrix built from them (as a transform keeps them, not as a
// matrix) and multiplied by its parent's world matrix. The ratio of the two
// is the cost of the cached upward walk over the ideal. Beside them, the same
// flat loop over records spaced as the allocator spaces the transforms: what
// the transforms' own memory costs, apart from the walk.
// Then the awakes of a loaded chain at two depths.
#include <benchmark/benchmark.h>
#include "BenchmarkPair.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/LoadedObjectAwakeQueue.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Objects/Transform.h"
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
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
    std::vector<Vector3f> positions;
    std::vector<Quaternionf> rotations;
    std::vector<Vector3f> scales;
    std::vector<uint8_t> scaled;
    std::vector<Matrix4x4f> world;
    // The most common distance between consecutive transforms in memory.
    size_t stride = 0;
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
                    result.positions.push_back(t->GetLocalPosition());
                    result.rotations.push_back(t->GetLocalRotation());
                    result.scales.push_back(t->GetLocalScale());
                    Matrix4x4f m;
                    result.scaled.push_back(t->GetLocalMatrix(m) != kNoScaleTransform ? 1 : 0);
                    next.push_back(index);
                }
            }
            level.swap(next);
        }
        result.world.resize(result.positions.size());
        std::map<ptrdiff_t, size_t> distances;
        for (size_t i = 1; i < result.transforms.size(); ++i)
            ++distances[reinterpret_cast<const char*>(result.transforms[i]) - reinterpret_cast<const char*>(result.transforms[i - 1])];
        size_t seen = 0;
        for (const auto& [distance, times] : distances)
            if (distance > 0 && times > seen)
                result.stride = size_t(distance), seen = times;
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

// parent · local written out by hand, the local matrix never built: the
// rotation from the quaternion, its columns scaled, then the product with
// the parent's upper 3x4.
inline void ParentTimesLocal(const Matrix4x4f& a, const Quaternionf& q, const Vector3f& p, const Vector3f* scale, Matrix4x4f& out)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    float b[3][4] = {{1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - w * z), 2.0f * (x * z + w * y), p.x},
        {2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - w * x), p.y},
        {2.0f * (x * z - w * y), 2.0f * (y * z + w * x), 1.0f - 2.0f * (x * x + y * y), p.z}};
    if (scale != nullptr)
        for (int r = 0; r < 3; ++r)
        {
            b[r][0] *= scale->x;
            b[r][1] *= scale->y;
            b[r][2] *= scale->z;
        }
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 3; ++r)
            out.m_Data[c * 4 + r] = a.Get(r, 0) * b[0][c] + a.Get(r, 1) * b[1][c] + a.Get(r, 2) * b[2][c] + (c == 3 ? a.Get(r, 3) : 0.0f);
        out.m_Data[c * 4 + 3] = c == 3 ? 1.0f : 0.0f;
    }
}

void BM_FlatMatrixArrayProduct(benchmark::State& state)
{
    Hierarchy& h = GetHierarchy();
    const size_t count = h.positions.size();
    for (auto _ : state)
    {
        h.world[0].SetTranslateRotateScale(h.positions[0], h.rotations[0], h.scales[0]);
        for (size_t i = 1; i < count; ++i)
            ParentTimesLocal(h.world[size_t(h.parents[i])], h.rotations[i], h.positions[i], h.scaled[i] != 0 ? &h.scales[i] : nullptr,
                h.world[i]);
        benchmark::DoNotOptimize(h.world.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(count));
}
BENCHMARK(BM_FlatMatrixArrayProduct)->Unit(benchmark::kMicrosecond);

// The flat loop over records of the same data, each at the distance the
// allocator leaves between two transforms (a transform's header, its cached
// matrix, links and the allocator's own words): against the flat arrays this
// is what streaming the transforms' memory costs; the engine's walk against
// it is what the walk itself costs.
void BM_FlatMatrixLoopAtTransformStride(benchmark::State& state)
{
    NameBaseline(state, "BM_FlatMatrixArrayProduct");
    struct Record
    {
        Quaternionf rotation;
        Vector3f position;
        Vector3f scale;
        int parent;
        int scaled;
        Matrix4x4f world;
    };
    Hierarchy& h = GetHierarchy();
    const size_t count = h.positions.size();
    const size_t stride = std::max(h.stride, (sizeof(Record) + 63) / 64 * 64);
    std::unique_ptr<std::byte[]> memory(new std::byte[count * stride + 64]);
    std::byte* base = memory.get() + (64 - reinterpret_cast<uintptr_t>(memory.get()) % 64) % 64;
    auto at = [&](size_t i) { return reinterpret_cast<Record*>(base + i * stride); };
    for (size_t i = 0; i < count; ++i)
        new (at(i)) Record{h.rotations[i], h.positions[i], h.scales[i], h.parents[i], h.scaled[i], Matrix4x4f()};
    for (auto _ : state)
    {
        Record& root = *at(0);
        root.world.SetTranslateRotateScale(root.position, root.rotation, root.scale);
        for (size_t i = 1; i < count; ++i)
        {
            Record& r = *at(i);
            ParentTimesLocal(at(size_t(r.parent))->world, r.rotation, r.position, r.scaled != 0 ? &r.scale : nullptr, r.world);
        }
        benchmark::DoNotOptimize(base);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(count));
    state.counters["stride"] = double(stride);
}
BENCHMARK(BM_FlatMatrixLoopAtTransformStride)->Unit(benchmark::kMicrosecond);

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
