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
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/VBO.h"

namespace
{
constexpr int kMeshes = 10000;
constexpr int kMeshesPerBatch = 64;
using benchscene::kIdentity;

struct Vertex
{
    float x, y, z;
    UInt8 color[4];
};

struct Scene
{
    Scene()
    {
        InitializePlayerRuntime();
        device = benchscene::CreateDeviceGLES30(true);

        vertices = {{-0.02f, -0.02f, 0.5f, {255, 0, 0, 255}}, {0.02f, -0.02f, 0.5f, {0, 255, 0, 255}},
            {0.02f, 0.02f, 0.5f, {0, 0, 255, 255}}, {-0.02f, 0.02f, 0.5f, {255, 255, 255, 255}}};
        indices = {0, 1, 2, 0, 2, 3};
        data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        data.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 4};
        data.streams[0].channelMask = 1u | 4u;
        data.streams[0].stride = sizeof(Vertex);
        data.buffer = reinterpret_cast<UInt8*>(vertices.data());
        data.bufferSize = int32_t(sizeof(Vertex) * vertices.size());
        data.vertexCount = 4;
        vbo = device->CreateVBO();
        vbo->UpdateVertexData(data);
        ib.indices = indices.data();
        ib.count = 6;
        vbo->UpdateIndexData(ib);
        bindings.Bind(kShaderChannelVertex, kVertexCompVertex);
        bindings.Bind(kShaderChannelColor, kVertexCompColor);
        worlds = benchscene::GridWorldMatrices(kMeshes);
        gGL.Finish();
    }
    ~Scene()
    {
        device->DeleteVBO(vbo);
        TEVLO_DELETE(device, kMemGfxDevice);
        SetGLESMainContext(nullptr);
    }

    GfxDeviceGLES* device = nullptr;
    VBO* vbo = nullptr;
    std::vector<Vertex> vertices;
    std::vector<UInt16> indices;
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
            const int last = first + kMeshesPerBatch < kMeshes ? first + kMeshesPerBatch : kMeshes;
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
