// 10,000 mesh renderers of a small quad per frame on the ES 3.0 device
// (Mesa), each drawn as a render loop draws it: the object matrix, the
// material's pass and MeshRenderer::Render through the mesh's shared buffer.
// Beside it, the GL calls one such draw amounts to, written by hand with
// everything prepared beforehand: the pass's program and render state set
// again for every draw, as a render loop applies each renderer's material,
// then the draw (goal: at most 1.5 times that), and the same
// renderers handed to the batcher in one run (dynamically batched) against
// drawing them one by one.
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>
#include "Benchmarks/BenchmarkPair.h"
#include "Benchmarks/GLESBenchScene.h"
#include "Benchmarks/RendererBench.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Textures/TextureModule.h"

namespace
{
constexpr int kRenderers = 10000;

const char* const kShaderText = R"shader(
Shader "Bench/Flat" {
  Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
  SubShader { Pass { Cull Off ZTest Always ZWrite Off Color [_Color] } }
}
)shader";

struct Scene
{
    Scene()
    {
        device = benchscene::StartRendererBenchmark(&scene, nullptr);
        Shader* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
        shader->SetScriptText(kShaderText);
        material = Material::CreateMaterial(shader, 0);
        material->SetColor(FastPropertyName("_Color").index, ColorRGBAf(0.5f, 1.0f, 0.25f, 1.0f));

        mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        const Vector3f positions[4] = {{-0.02f, -0.02f, 0.5f}, {0.02f, -0.02f, 0.5f}, {0.02f, 0.02f, 0.5f}, {-0.02f, 0.02f, 0.5f}};
        const int32_t indices[6] = {0, 1, 2, 0, 2, 3};
        mesh->SetVertices(positions, 4);
        mesh->SetTriangles(indices, 6, 0);

        const std::vector<std::vector<float>> worlds = benchscene::GridWorldMatrices(kRenderers);
        for (int i = 0; i < kRenderers; ++i)
        {
            GameObject& go = CreateGameObject("Quad", "Transform", "MeshRenderer", "MeshFilter", nullptr);
            go.QueryComponentOfType<Transform>()->SetLocalPosition(Vector3f(worlds[size_t(i)][12], worlds[size_t(i)][13], 0));
            auto* renderer = static_cast<MeshRenderer*>(go.QueryComponentExactType(MeshRenderer::kClassID));
            static_cast<MeshFilter*>(go.QueryComponentExactType(MeshFilter::kClassID))->SetSharedMesh(PPtr<Mesh>(mesh));
            renderer->SetMaterial(PPtr<Material>(material), 0);
            renderer->GetWorldAABB();
            MeshBatchInstance instance;
            instance.xform = renderer->GetWorldMatrix();
            instance.renderer = renderer;
            instance.transformType = renderer->GetTransformType();
            instances.push_back(instance);
        }

        // The baseline's GL objects, taken from what one device draw leaves
        // bound: the program and its uniform block.
        DrawOneByOne();
        GLint current = 0;
        gGL.GetIntegerv(GL_CURRENT_PROGRAM, &current);
        program = GLuint(current);
        for (PassToggle& t : toggles)
            t.on = gGL.IsEnabled(t.capability) == GL_TRUE;
        gGL.GetIntegerv(GL_DEPTH_FUNC, &depthFunc);
        gGL.GetIntegerv(GL_DEPTH_WRITEMASK, &depthWrite);
        gGL.GenBuffers(1, &vertexBuffer);
        gGL.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        gGL.BufferData(GL_ARRAY_BUFFER, sizeof(positions), positions, GL_STATIC_DRAW);
        const UInt16 shortIndices[6] = {0, 1, 2, 0, 2, 3};
        gGL.GenBuffers(1, &indexBuffer);
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        gGL.BufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(shortIndices), shortIndices, GL_STATIC_DRAW);
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        gGL.GenBuffers(1, &uniformBuffer);
        GLint blocks = 0, blockSize = 0;
        gGL.GetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
        if (blocks > 0)
            gGL.GetActiveUniformBlockiv(program, 0, GL_UNIFORM_BLOCK_DATA_SIZE, &blockSize);
        blockData.assign(size_t(blockSize > 0 ? blockSize : 64), 0);
        DrawBatched();
        gGL.Finish();
    }

    // As a render loop draws a renderer: its matrix, the pass, the draw.
    void DrawOneByOne()
    {
        device->BeginFrame();
        for (const MeshBatchInstance& i : instances)
        {
            SetupObjectMatrix(i.xform, i.transformType);
            const ChannelBindings* channels = material->SetPass(0, 0);
            static_cast<MeshRenderer*>(i.renderer)->Render(0, *channels);
        }
        device->EndFrame();
        gGL.Finish();
    }

    void DrawBatched()
    {
        device->BeginFrame();
        const ChannelBindings* channels = material->SetPass(0, 0);
        MeshRenderer::DrawBatch(instances.data(), instances.size(), *channels);
        device->EndFrame();
        gGL.Finish();
    }

    RendererScene scene;
    GfxDeviceGLES* device = nullptr;
    Material* material = nullptr;
    Mesh* mesh = nullptr;
    std::vector<MeshBatchInstance> instances;
    GLuint program = 0, vertexBuffer = 0, indexBuffer = 0, uniformBuffer = 0;
    std::vector<UInt8> blockData;
    // The render state the engine's pass leaves on: what the hand-written
    // draws set for each draw.
    struct PassToggle
    {
        GLenum capability;
        bool on;
    };
    PassToggle toggles[4] = {{GL_BLEND, false}, {GL_CULL_FACE, false}, {GL_DEPTH_TEST, false}, {GL_STENCIL_TEST, false}};
    GLint depthFunc = GL_ALWAYS, depthWrite = 0;
};

// Made once and kept for the process: the benchmarks share one context.
Scene& GetScene()
{
    static Scene* scene = new Scene();
    return *scene;
}

void BM_MeshRenderersOneByOne(benchmark::State& state)
{
    Scene& s = GetScene();
    for (auto _ : state)
        s.DrawOneByOne();
    NameBaseline(state, "BM_HandWrittenGLMeshDraws", 1.5);
    state.SetItemsProcessed(state.iterations() * kRenderers);
}

// One draw in GL: the pass (its program and render state), the matrix into
// the uniform block, the position array, the index buffer and the draw.
void BM_HandWrittenGLMeshDraws(benchmark::State& state)
{
    Scene& s = GetScene();
    gGL.EnableVertexAttribArray(0);
    for (auto _ : state)
    {
        for (const MeshBatchInstance& i : s.instances)
        {
            gGL.UseProgram(s.program);
            for (const Scene::PassToggle& t : s.toggles)
                (t.on ? gGL.Enable : gGL.Disable)(t.capability);
            gGL.DepthFunc(GLenum(s.depthFunc));
            gGL.DepthMask(s.depthWrite != 0 ? GL_TRUE : GL_FALSE);
            std::memcpy(s.blockData.data(), i.xform.GetPtr(), sizeof(float) * 16);
            gGL.BindBuffer(GL_UNIFORM_BUFFER, s.uniformBuffer);
            gGL.BufferData(GL_UNIFORM_BUFFER, GLsizeiptr(s.blockData.size()), s.blockData.data(), GL_DYNAMIC_DRAW);
            gGL.BindBufferBase(GL_UNIFORM_BUFFER, 0, s.uniformBuffer);
            gGL.BindBuffer(GL_ARRAY_BUFFER, s.vertexBuffer);
            gGL.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
            gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.indexBuffer);
            gGL.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
            gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        }
        gGL.Finish();
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}

void BM_MeshRenderersBatched(benchmark::State& state)
{
    Scene& s = GetScene();
    for (auto _ : state)
        s.DrawBatched();
    NameBaseline(state, "BM_MeshRenderersOneByOne");
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
} // namespace

BENCHMARK(BM_MeshRenderersOneByOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandWrittenGLMeshDraws)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshRenderersBatched)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
