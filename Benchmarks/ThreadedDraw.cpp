// 10,000 small mesh draws per frame on the ES 3.0 device (Mesa) through the
// threaded client, beside the same draws on the device directly: the whole
// frame (the client's side plus the render thread finishing it), and the
// client's side alone per call (the main thread's cost once rendering is
// threaded).
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>
#include "Benchmarks/BenchmarkPair.h"
#include "Benchmarks/GLESBenchScene.h"
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/VBO.h"

namespace
{
constexpr int kDraws = 10000;

void SetUpState(GfxDevice& device)
{
    benchscene::SetPlainState(device);
    benchscene::LookThroughIdentity(device);
}

struct Scene
{
    Scene()
    {
        InitializePlayerRuntime();
        GfxThreadableDevice* real = benchscene::CreateDeviceGLES30(false);
        client = CreateGfxDeviceClientOver(real, true);
        SetUpState(*client);
        proxy = benchscene::CreateColorQuadVBO(*client);
        // The direct side draws on the real device from this thread, while
        // the client holds the render thread off.
        client->AcquireThreadOwnership();
        SetUpState(*client->GetRealDevice());
        direct = benchscene::CreateColorQuadVBO(*client->GetRealDevice());
        client->ReleaseThreadOwnership();
        bindings = devicetest::ColorVertexBindings();
        worlds = benchscene::GridWorldMatrices(kDraws);
    }

    ~Scene()
    {
        client->AcquireThreadOwnership();
        client->GetRealDevice()->DeleteVBO(direct);
        client->ReleaseThreadOwnership();
        client->DeleteVBO(proxy);
        TEVLO_DELETE(client, kMemGfxThread);
        SetGLESMainContext(nullptr);
    }

    void Draws(GfxDevice& device, VBO& vbo)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            device.SetWorldMatrix(worlds[size_t(i)].data());
            vbo.DrawVBO(bindings, 0, 6, kPrimitiveTriangles, 0, 4);
        }
    }

    GfxDeviceClient* client = nullptr;
    VBO* proxy = nullptr;
    VBO* direct = nullptr;
    ChannelBindings bindings;
    std::vector<std::vector<float>> worlds;
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

void DirectDeviceFrame(benchmark::State& state)
{
    Scene& scene = GetScene();
    scene.client->AcquireThreadOwnership();
    GfxDevice& real = *scene.client->GetRealDevice();
    for (auto _ : state)
    {
        scene.Draws(real, *scene.direct);
        real.FinishRendering();
    }
    scene.client->ReleaseThreadOwnership();
    state.SetItemsProcessed(state.iterations() * kDraws);
}

void ThreadedClientFrame(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        scene.Draws(*scene.client, *scene.proxy);
        scene.client->FinishRendering();
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
    NameBaseline(state, "DirectDeviceFrame");
}

// Only the main thread's side: the render thread's finish is not timed.
// Every frame here is timed on the wall clock: the render thread's work and
// the driver's own threads are not the main thread's processor time.
void ThreadedClientCallCost(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        scene.Draws(*scene.client, *scene.proxy);
        state.PauseTiming();
        scene.client->FinishRendering();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
    NameBaseline(state, "DirectDeviceFrame");
}
} // namespace

BENCHMARK(DirectDeviceFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ThreadedClientFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ThreadedClientCallCost)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
