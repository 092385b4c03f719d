// Transforming 1M points by one matrix: the kernel, the naive scalar loop it
// replaces, and a plain copy of the same bytes (the memory-bound floor).
#include <benchmark/benchmark.h>
#include "Benchmarks/BenchmarkPair.h"
#include <cstring>
#include <vector>
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Quaternion.h"

namespace
{
const int kPointCount = 1000000;

// One input, output and matrix serve all three benchmarks, which write only to out.
struct Fixture
{
    std::vector<Vector3f> in;
    std::vector<Vector3f> out;
    Matrix4x4f m;

    Fixture() : in(kPointCount), out(kPointCount)
    {
        // The three remainders repeat together only after 101 * 37 * 13 = 48581 points. Point 150
        // is (4.9, -16, 3.5).
        for (int i = 0; i < kPointCount; ++i)
            in[i] = Vector3f(float(i % 101) * 0.1f, float(i % 37) - 18.0f, float(i % 13) * 0.5f);
        // The quaternion's squared length is 0.01 + 0.49 + 0.04 + 0.36 = 0.9, so it is normalized
        // before use.
        m.SetTranslateRotateScale(Vector3f(1, 2, 3), Normalize(Quaternionf(0.1f, 0.7f, -0.2f, 0.6f)), Vector3f(2, 1, 0.5f));
    }
};

Fixture& GetFixture()
{
    static Fixture f;
    return f;
}

// Staying out of line keeps the loop a real call, compiled without knowledge of the fixture's
// data.
__attribute__((noinline)) void NaiveTransform(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    for (int i = 0; i < count; ++i)
    {
        // This is a reference, not a copy, so in and out must not be the same array: writing x
        // would change the input for y and z.
        const Vector3f& p = in[i];
        // The last term is the translation. The bottom row is not read and nothing is divided by
        // w, so the matrix must be affine.
        out[i].x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3);
        out[i].y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3);
        out[i].z = m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3);
    }
}

void BM_TransformPoints3x4(benchmark::State& state)
{
    Fixture& f = GetFixture();
    for (auto _ : state)
    {
        TransformPoints3x4(f.m, f.in.data(), f.out.data(), kPointCount);
        benchmark::ClobberMemory();
    }
    // Counts the input bytes only, by the same formula in all three benchmarks, so their rates
    // compare directly. The 64-bit cast comes first because the product soon outgrows an int.
    state.SetBytesProcessed(int64_t(state.iterations()) * kPointCount * int64_t(sizeof(Vector3f)));
    NameBaseline(state, "BM_NaiveScalarTransform");
}

void BM_NaiveScalarTransform(benchmark::State& state)
{
    Fixture& f = GetFixture();
    for (auto _ : state)
    {
        NaiveTransform(f.m, f.in.data(), f.out.data(), kPointCount);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPointCount * int64_t(sizeof(Vector3f)));
}

void BM_CopySameBytes(benchmark::State& state)
{
    Fixture& f = GetFixture();
    for (auto _ : state)
    {
        // Reads and writes the same arrays as the transforms, so the memory traffic matches and
        // only the arithmetic is missing.
        std::memcpy(f.out.data(), f.in.data(), kPointCount * sizeof(Vector3f));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPointCount * int64_t(sizeof(Vector3f)));
}
}

BENCHMARK(BM_TransformPoints3x4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NaiveScalarTransform)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopySameBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
