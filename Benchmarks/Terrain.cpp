// The terrain's height queries beside their baselines:
// - Heightmap::GetInterpolatedHeight at 1,000,000 random points of a 513 x
//   513 terrain, beside a plain bilinear sample of the same 16-bit grid;
// - 10,000 rays straight down onto the kit's height field of a 257 x 257
//   grid, beside the same rays onto a kit mesh of the same triangles.
#include <benchmark/benchmark.h>
#include "Benchmarks/BenchmarkPair.h"
#include <cmath>
#include <cstdint>
#include <vector>
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/Tests/KitByteStream.h"
#include "Runtime/Core/PerlinNoise.h"
#include "Runtime/Terrain/Heightmap.h"

namespace
{
// Two pairs of benchmarks run on noise terrain that is generated the same way on every call. The
// first pair sums heights at the same list of points, once through Heightmap and once through a
// hand-written bilinear read. The second builds the same grid as a height field or as a triangle
// mesh, and CastDown sends identical rays at either one. Samples are stored x-major throughout, so
// a point lies at x * side + z, and heights are scaled so that 32766 stands for kHeight.
constexpr int kPoints = 1000000;
constexpr int kRays = 10000;
constexpr float kHeight = 600.0f;

// Hills of noise, x-major like the terrain's samples.
std::vector<int16_t> MakeSamples(int side)
{
    std::vector<int16_t> samples(size_t(side) * size_t(side));
    for (int x = 0; x < side; ++x)
        for (int z = 0; z < side; ++z)
        {
            const float n = 0.5f + 0.5f * PerlinNoise2D(float(x) * 0.03f + 0.5f, float(z) * 0.03f + 0.5f);
            // The noise is moved from around -1..1 to 0..1 and clamped in case it overshoots, so
            // the result fits 16 bits. Noise of 0 gives n = 0.5 and a sample of 16383, which
            // kHeight / 32766 turns back into 300.
            samples[size_t(x) * size_t(side) + size_t(z)] = int16_t(std::lround(std::fmin(std::fmax(n, 0.0f), 1.0f) * 32766.0f));
        }
    return samples;
}

// Deterministic points in 0..1.
std::vector<float> MakeCoordinates(int count)
{
    // Two values per point, read later as the pair at 2 * i and 2 * i + 1.
    std::vector<float> values(size_t(count) * 2);
    uint32_t state = 12345u;
    for (float& v : values)
    {
        // The fixed seed and the wrapping 32-bit arithmetic give the same sequence on every call,
        // so a benchmark and its baseline see the same points.
        state = state * 1664525u + 1013904223u;
        // Keeps the upper 24 bits, which a float holds exactly. The largest result is just under
        // 1, so 1 itself is never produced.
        v = float(state >> 8) / float(1u << 24);
    }
    return values;
}

void BM_TerrainInterpolatedHeight(benchmark::State& state)
{
    NameBaseline(state, "BM_PlainBilinearSample");
    constexpr int kLevels = 5;
    const int side = Heightmap::GetResolutionForLevels(kLevels);
    Heightmap heightmap(nullptr);
    heightmap.SetScale(Vector3f(1.0f, kHeight, 1.0f));
    // SetSamples can refuse the grid, and the return then keeps the timing loop from running on a
    // heightmap without samples.
    if (!heightmap.SetSamples(kLevels, MakeSamples(side)))
    {
        state.SkipWithError("the heightmap refused its samples");
        return;
    }
    const std::vector<float> uv = MakeCoordinates(kPoints);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kPoints; ++i)
            sum += heightmap.GetInterpolatedHeight(uv[size_t(i) * 2], uv[size_t(i) * 2 + 1]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_TerrainInterpolatedHeight)->Unit(benchmark::kMillisecond);

// The same grid read with four clamped samples and two lerps, no checks and
// no triangles.
void BM_PlainBilinearSample(benchmark::State& state)
{
    const int side = Heightmap::GetResolutionForLevels(5);
    const std::vector<int16_t> samples = MakeSamples(side);
    const std::vector<float> uv = MakeCoordinates(kPoints);
    const float scale = kHeight / 32766.0f;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kPoints; ++i)
        {
            const float fx = uv[size_t(i) * 2] * float(side - 1);
            const float fz = uv[size_t(i) * 2 + 1] * float(side - 1);
            // On a side of 513 the cell index stops at 511, so row[side + 1] stays inside the
            // grid. A coordinate of exactly 512 would give cell 511 with a fraction of 1.
            const int x = std::min(int(fx), side - 2);
            const int z = std::min(int(fz), side - 2);
            const float dx = fx - float(x), dz = fz - float(z);
            const int16_t* row = samples.data() + size_t(x) * size_t(side) + size_t(z);
            // row[1] is the next z and row[side] the next x, so a and b are blended along z and
            // then joined along x.
            const float a = float(row[0]) + (float(row[1]) - float(row[0])) * dz;
            const float b = float(row[side]) + (float(row[side + 1]) - float(row[side])) * dz;
            sum += (a + (b - a) * dx) * scale;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PlainBilinearSample)->Unit(benchmark::kMillisecond);

// 257 samples a side make 256 cells a side: 66,049 points and, at two triangles a cell, 131,072
// triangles.
constexpr int kRaySide = 257;
constexpr float kHeightScale = kHeight / 32766.0f;

// The grid as a mesh: the cells split along (x, z)-(x + 1, z + 1), as the
// height field splits them.
KitTriangleMesh* MakeGridMesh(const std::vector<int16_t>& samples)
{
    std::vector<float> points;
    // Points go in x-major order, so the vertex of (x, z) has index x * 257 + z, which the
    // triangles below rely on.
    for (int x = 0; x < kRaySide; ++x)
        for (int z = 0; z < kRaySide; ++z)
            points.insert(points.end(), {float(x), float(samples[size_t(x) * kRaySide + size_t(z)]) * kHeightScale, float(z)});
    std::vector<uint32_t> triangles;
    for (int x = 0; x + 1 < kRaySide; ++x)
        for (int z = 0; z + 1 < kRaySide; ++z)
        {
            // For the first cell a = 0, b = 257, c = 258 and d = 1, giving triangles (0, 1, 258)
            // and (0, 258, 257), which share the diagonal from a to c.
            const uint32_t a = uint32_t(x * kRaySide + z), b = a + uint32_t(kRaySide), c = b + 1, d = a + 1;
            triangles.insert(triangles.end(), {a, d, c, a, c, b});
        }
    KitTriangleMeshDesc desc;
    desc.numVertices = uint32_t(points.size() / 3);
    desc.numTriangles = uint32_t(triangles.size() / 3);
    desc.points = points.data();
    desc.triangles = triangles.data();
    // Three 32-bit indices per triangle.
    desc.triangleStrideBytes = 12;
    kittest::ByteStream stream;
    if (!KitCookTriangleMesh(desc, stream))
        return nullptr;
    return KitTriangleMesh::Create(stream);
}

// Rays start at y = 610 and are 1,200 long, so they reach y = -590 and pass through the whole
// height range of 0..600.
void CastDown(benchmark::State& state, KitScene& scene)
{
    const std::vector<float> uv = MakeCoordinates(kRays);
    for (auto _ : state)
    {
        int hits = 0;
        for (int i = 0; i < kRays; ++i)
        {
            KitRaycastHit hit;
            const Vector3f from(uv[size_t(i) * 2] * float(kRaySide - 1), kHeight + 10.0f, uv[size_t(i) * 2 + 1] * float(kRaySide - 1));
            hits += scene.RaycastClosest(from, Vector3f(0, -1, 0), kHeight * 2.0f, ~0u, kKitQueryAll, hit) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
        // Every ray starts above the ground and falls inside it.
        if (hits != kRays)
        {
            state.SkipWithError("a ray missed the ground");
            // SkipWithError does not end the loop by itself.
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRays);
}

void BM_HeightFieldRaycast(benchmark::State& state)
{
    NameBaseline(state, "BM_MeshColliderRaycast");
    const std::vector<int16_t> samples = MakeSamples(kRaySide);
    KitScene* scene = KitScene::Create(KitSceneDesc());
    KitHeightField* field = KitHeightField::Create(kRaySide, kRaySide, samples.data());
    KitShapeDesc d;
    d.kind = kKitShapeHeightField;
    d.heightField = field;
    // Unit spacing and the shared height scale put the field's points where MakeGridMesh puts its
    // vertices.
    d.rowScale = 1.0f;
    d.columnScale = 1.0f;
    d.heightScale = kHeightScale;
    KitActor* ground = scene->CreateStaticActor(d);
    if (ground == nullptr)
        state.SkipWithError("no height-field actor");
    else
        CastDown(state, *scene);
    // The failed case comes through here as well, so the actor is checked while the field and the
    // scene are released either way. The field goes after the actor that uses it.
    if (ground != nullptr)
        scene->ReleaseActor(ground);
    KitHeightField::Release(field);
    KitScene::Release(scene);
}
BENCHMARK(BM_HeightFieldRaycast)->Unit(benchmark::kMillisecond);

void BM_MeshColliderRaycast(benchmark::State& state)
{
    const std::vector<int16_t> samples = MakeSamples(kRaySide);
    KitScene* scene = KitScene::Create(KitSceneDesc());
    KitTriangleMesh* mesh = MakeGridMesh(samples);
    KitActor* ground = nullptr;
    if (mesh != nullptr)
    {
        KitShapeDesc d;
        d.kind = kKitShapeMesh;
        d.triangleMesh = mesh;
        ground = scene->CreateStaticActor(d);
        // Released before any ray is cast, so the rays depend on the actor keeping the mesh for
        // itself.
        KitTriangleMesh::Release(mesh);
    }
    // A mesh that failed to cook and an actor that was not created both end here, because ground
    // stays null in either case.
    if (ground == nullptr)
        state.SkipWithError("no mesh actor");
    else
        CastDown(state, *scene);
    if (ground != nullptr)
        scene->ReleaseActor(ground);
    KitScene::Release(scene);
}
BENCHMARK(BM_MeshColliderRaycast)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
