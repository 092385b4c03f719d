// 10,000 small meshes per frame on the ES 3.0 device (Mesa): dynamically
// batched, 64 meshes to a batch (their vertices transformed on the CPU into
// the dynamic buffer, one draw per batch), beside the same meshes drawn one by
// one with their world matrices.
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>
#include "Benchmarks/BenchmarkPair.h"
#include "Benchmarks/GLESBenchScene.h"
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/VBO.h"

namespace
{
// Two benchmarks send one grid of coloured quads through the device. They share a Scene, built by
// whichever calls GetScene first, that holds the quad both as a VBO and as CPU-side vertex and
// index data, with a world matrix per mesh. One path sets a matrix and draws the VBO; the other
// hands the matrix and CPU data to the device between BeginDynamicBatching and EndDynamicBatching.
// An iteration is a whole frame closed by a GL finish, so work still queued in GL is timed too.
constexpr int kMeshes = 10000;
constexpr int kMeshesPerBatch = 64;

struct Scene
{
    Scene()
    {
        InitializePlayerRuntime();
        device = benchscene::CreateDeviceGLES30(true);

        data = devicetest::ColorVertexLayout(benchscene::kColorQuad);
        ib = benchscene::QuadIndexData();
        vbo = benchscene::CreateColorQuadVBO(*device);
        bindings = devicetest::ColorVertexBindings();
        worlds = benchscene::GridWorldMatrices(kMeshes);
        gGL.Finish();
    }
    ~Scene()
    {
        // The VBO is deleted through the device, so it goes before the device; the context goes
        // last because deleting GL objects needs a current one.
        device->DeleteVBO(vbo);
        TEVLO_DELETE(device, kMemGfxDevice);
        SetGLESMainContext(nullptr);
    }

    GfxDeviceGLES* device = nullptr;
    VBO* vbo = nullptr;
    VertexBufferData data;
    IndexBufferData ib;
    ChannelBindings bindings;
    std::vector<std::vector<float>> worlds;
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

void BM_MeshesOneByOne(benchmark::State& state)
{
    Scene& s = GetScene();
    for (auto _ : state)
    {
        s.device->BeginFrame();
        for (int i = 0; i < kMeshes; ++i)
        {
            s.device->SetWorldMatrix(s.worlds[size_t(i)].data());
            s.vbo->DrawVBO(s.bindings, 0, 6, kPrimitiveTriangles, 0, 4);
        }
        s.device->EndFrame();
        gGL.Finish();
    }
    state.SetItemsProcessed(state.iterations() * kMeshes);
}

void BM_MeshesDynamicallyBatched(benchmark::State& state)
{
    Scene& s = GetScene();
    NameBaseline(state, "BM_MeshesOneByOne");
    for (auto _ : state)
    {
        s.device->BeginFrame();
        for (int first = 0; first < kMeshes; first += kMeshesPerBatch)
        {
            // 10,000 is not a multiple of 64: the 157th batch starts at 9984, where 10,048 is cut
            // to 10,000, leaving 16 meshes.
            const int last = first + kMeshesPerBatch < kMeshes ? first + kMeshesPerBatch : kMeshes;
            // The sizes are those of a full batch, 256 vertices and 384 indices; the last batch
            // fills just 64 and 96.
            s.device->BeginDynamicBatching(s.bindings, 1u | 4u, UInt32(4 * kMeshesPerBatch), UInt32(6 * kMeshesPerBatch), kPrimitiveTriangles);
            for (int i = first; i < last; ++i)
                s.device->DynamicBatchMesh(s.worlds[size_t(i)].data(), s.data, 0, 4, s.ib, 0, 6);
            s.device->EndDynamicBatching(0);
        }
        s.device->EndFrame();
        gGL.Finish();
    }
    state.SetItemsProcessed(state.iterations() * kMeshes);
}
} // namespace

BENCHMARK(BM_MeshesOneByOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshesDynamicallyBatched)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
