// 10,000 small mesh draws per frame on the ES 3.0 device (Mesa) through the
// threaded client, beside the same draws on the device directly: the whole
// frame (the client's side plus the render thread finishing it), and the
// client's side alone per call (the main thread's cost once rendering is
// threaded).
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>
#include "Benchmarks/BenchmarkPair.h"
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/VBO.h"

namespace
{
constexpr int kDraws = 10000;
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct Vertex
{
    float x, y, z;
    UInt8 color[4];
};

VBO* MakeQuad(GfxDevice& device)
{
    static const Vertex vertices[4] = {{-0.02f, -0.02f, 0.5f, {255, 0, 0, 255}}, {0.02f, -0.02f, 0.5f, {0, 255, 0, 255}},
        {0.02f, 0.02f, 0.5f, {0, 0, 255, 255}}, {-0.02f, 0.02f, 0.5f, {255, 255, 255, 255}}};
    static const UInt16 indices[6] = {0, 1, 2, 0, 2, 3};
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 4};
    data.streams[0].channelMask = 1u | 4u;
    data.streams[0].stride = sizeof(Vertex);
    data.buffer = reinterpret_cast<UInt8*>(const_cast<Vertex*>(vertices));
    data.bufferSize = int32_t(sizeof(vertices));
    data.vertexCount = 4;
    VBO* vbo = device.CreateVBO();
    vbo->UpdateVertexData(data);
    IndexBufferData ib;
    ib.indices = const_cast<UInt16*>(indices);
    ib.count = 6;
    vbo->UpdateIndexData(ib);
    return vbo;
}

void SetUpState(GfxDevice& device)
{
    RasterStateDesc raster;
    raster.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(raster));
    DepthStateDesc depth;
    depth.depthFunc = kFuncDisabled;
    device.SetDepthState(device.CreateDepthState(depth));
    device.SetBlendState(device.CreateBlendState(BlendStateDesc()), 0.0f);
    device.SetViewMatrix(kIdentity);
    device.SetProjectionMatrix(kIdentity);
}

struct Scene
{
    Scene()
    {
        InitializePlayerRuntime();
        SetGLESMainContext(GLESContext::Create(3));
        SetGLESMainDisplaySize(64, 64);
        GfxThreadableDevice* real = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES30());
        client = CreateGfxDeviceClientOver(real, true);
        SetUpState(*client);
        proxy = MakeQuad(*client);
        // The direct side draws on the real device from this thread, while
        // the client holds the render thread off.
        client->AcquireThreadOwnership();
        SetUpState(*client->GetRealDevice());
        direct = MakeQuad(*client->GetRealDevice());
        client->ReleaseThreadOwnership();
        bindings.Bind(kShaderChannelVertex, kVertexCompVertex);
        bindings.Bind(kShaderChannelColor, kVertexCompColor);
        for (int i = 0; i < kDraws; ++i)
        {
            float m[16];
            std::memcpy(m, kIdentity, sizeof(m));
            m[12] = -0.95f + 1.9f * float(i % 100) / 100.0f;
            m[13] = -0.95f + 1.9f * float(i / 100) / 100.0f;
            worlds.push_back(std::vector<float>(m, m + 16));
        }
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

BENCHMARK(DirectDeviceFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(ThreadedClientFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(ThreadedClientCallCost)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
