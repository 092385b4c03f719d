// What one camera spends per frame on a scene of N renderers, in three
// parts: the cull (frustum, layers and the visibility messages), building
// the render-queue records with their sort, and drawing the sorted passes on
// the ES 3.0 device (Mesa). Half the renderers lie outside the view, and
// every fifth is transparent. Each part runs at 1,000, 10,000 and 100,000
// renderers and is paired with the size ten times smaller: a ratio of 10 is
// linear growth (goal: at most 13, 1.3 times linear per decade).
#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>
#include <vector>
#include "Benchmarks/BenchmarkPair.h"
#include "Benchmarks/GLESBenchScene.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/Meshes/IntermediateRenderer.h"
#include "Runtime/Meshes/Mesh.h"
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
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Textures/TextureModule.h"

namespace
{
// Times three stages of one camera's frame against a single Engine that is built on first use and
// shared by the benchmarks. Each benchmark takes the engine, has Fill bring the scene to its size,
// then loops over its own stage; work belonging to an earlier stage runs once before the loop and
// stays out of the figure. After the loop, Label names the run to compare with. The scene stays as
// the last Fill left it, so state carries over from one run to the next.
const char* const kOpaqueShader = R"shader(
Shader "Bench/Opaque" {
  Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
  SubShader { Pass { Cull Off ZWrite On Color [_Color] } }
}
)shader";
// The queue tag sends these quads to the second half of the draw loop, from kTransparentQueueStart
// on. With depth writes off they blend over what is already drawn.
const char* const kTransparentShader = R"shader(
Shader "Bench/Transparent" {
  Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
  SubShader { Tags { "QUEUE" = "Transparent" } Pass { Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha Color [_Color] } }
}
)shader";

struct Engine
{
    Engine()
    {
        InitializePlayerRuntime();
        InstallShaderAssetModule();
        InstallMaterialModule();
        InstallTextureModule();
        InstallRendererModule();
        InstallCameraModule();
        InstallPlayerEngineServices();
        RegisterPlayerClasses();
        InitializeEngineWithoutGraphics();
        if (!GetMessageDispatcher().IsInitialized())
            GetMessageDispatcher().Initialize();
        Prismcode::InitPrismcode();
        InstallShaderAssetSeams();
        device = benchscene::CreateDeviceGLES30(false);
        SetGfxDevice(device);
        Shader* error = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
        error->SetScriptText("Shader \"Hidden/Bench Error\" { SubShader { Pass { Color (1, 0, 1, 1) } } }");
        Shader::SetErrorShader(error);
        // Index 0 is the opaque material and 1 the transparent one; Fill picks by the same
        // indices.
        for (int i = 0; i < 2; ++i)
        {
            Shader* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
            shader->SetScriptText(i == 0 ? kOpaqueShader : kTransparentShader);
            materials[i] = Material::CreateMaterial(shader, 0);
            // The alpha of 0.5 shows only in the transparent pass, since the opaque one does not
            // blend: red there becomes 0.5 * 0.5 + 0.5 * the old value.
            materials[i]->SetColor(FastPropertyName("_Color").index, ColorRGBAf(0.5f, 1.0f, 0.25f, 0.5f));
        }
        mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        // A unit square around the origin, split into two triangles along the diagonal from corner
        // 0 to corner 2. Both shaders use Cull Off, so the winding does not matter.
        const Vector3f positions[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
        const int32_t indices[6] = {0, 1, 2, 0, 2, 3};
        mesh->SetVertices(positions, 4);
        mesh->SetTriangles(indices, 6, 0);
        GameObject& go = CreateGameObject("Bench Camera", "Transform", "Camera", nullptr);
        camera = static_cast<Camera*>(go.QueryComponentExactType(Camera::kClassID));
        // From z = -10 the front quads, at z 5 to 11, are 15 to 21 units ahead, well inside the
        // far plane of 1000.
        go.QueryComponentOfType<Transform>()->SetLocalPosition(Vector3f(0, 0, -10));
        camera->SetFar(1000.0f);
        // A 64 by 64 window leaves few pixels to fill, so the draw time leans towards the cost per
        // renderer.
        GetRenderManager().SetWindowRect(Rectf(0, 0, 64, 64));
        SetRendererScene(&scene);
    }

    // A scene of `count` quads on a grid: half in front of the camera, half
    // behind it; every fifth transparent.
    void Fill(int count)
    {
        // The benchmark library may call a function several times while it settles the iteration
        // count; a scene of the right size is kept.
        if (filled == count)
            return;
        // The scene was given references to objects this vector owns, so they are taken out before
        // clear() destroys them. The handle is read again for each removal, so one changed through
        // SetSceneHandle is still right.
        for (auto& r : renderers)
            if (r->GetSceneHandle() >= 0)
                scene.RemoveRenderer(r->GetSceneHandle());
        renderers.clear();
        while (scene.GetNodeCount() > 0)
            scene.RemoveRenderer(scene.GetNodeCount() - 1);
        // For 1,000 renderers, 500 per half, this is int(22.36) = 22. The max keeps the divisions
        // below from dividing by zero when count is under 2.
        const int side = std::max(1, int(std::sqrt(float(count) / 2.0f)));
        for (int i = 0; i < count; ++i)
        {
            const bool behind = (i & 1) != 0;
            const int k = i / 2;
            Matrix4x4f m;
            // Renderers 2k and 2k + 1 share x and y and differ in z. For i = 46, k is 23, so x and
            // y are both 1 / 22 * 10 - 5 = -4.55 and z is 5 + 2 = 7. Rows wrap at side: k = 484
            // lands on the cell of k = 0, one unit deeper.
            m.SetTranslate(Vector3f(float(k % side) / float(side) * 10.0f - 5.0f, float(k / side % side) / float(side) * 10.0f - 5.0f,
                                    behind ? -20.0f - float(k % 7) : 5.0f + float(k % 7)));
            auto renderer = std::make_unique<BenchRenderer>();
            // Multiples of five alternate between even and odd, so the transparent quads are split
            // evenly too: of 1,000 renderers, 100 transparent ones lie in front and 100 behind.
            renderer->Initialize(m, mesh, mesh->GetBounds(), PPtr<Material>(materials[i % 5 == 0 ? 1 : 0]), 0, true, true, 0);
            renderer->handle = scene.AddRenderer(*renderer);
            // Held by pointer, so a renderer keeps its address when the vector grows.
            renderers.push_back(std::move(renderer));
        }
        filled = count;
    }

    // Remembers its place in the scene, which Fill needs to remove it again.
    class BenchRenderer final : public MeshIntermediateRenderer
    {
    public:
        void SetSceneHandle(int h) override { handle = h; }
        int GetSceneHandle() const { return handle; }
        // Negative while the renderer is in no scene; Fill skips such entries.
        int handle = -1;
        // Hides any allocation operators of the base classes, so make_unique and unique_ptr use
        // the global heap. The two must stay a pair.
        static void* operator new(size_t size) { return ::operator new(size); }
        static void operator delete(void* block) { ::operator delete(block); }
    };

    RendererScene scene;
    GfxDeviceGLES* device = nullptr;
    Material* materials[2] = {};
    Mesh* mesh = nullptr;
    Camera* camera = nullptr;
    std::vector<std::unique_ptr<BenchRenderer>> renderers;
    int filled = 0;
};

Engine& GetEngine()
{
    // Never deleted, so no engine teardown runs at exit. The first caller pays for the start-up
    // before its timed loop.
    static Engine* engine = new Engine();
    return *engine;
}

const char* Smaller(const char* base, int64_t n)
{
    // The text lasts until the next call on the same thread. For "BM_SceneDraw" and 10000 it is
    // "BM_SceneDraw/1000", the name the library gives that run.
    static thread_local char text[64];
    std::snprintf(text, sizeof(text), "%s/%lld", base, (long long)(n / 10));
    return text;
}

void Label(benchmark::State& state, const char* base)
{
    // The smallest size has nothing to be compared with and gets no baseline.
    const int64_t n = state.range(0);
    if (n > 1000)
        NameBaseline(state, Smaller(base, n), 13.0);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_SceneCull(benchmark::State& state)
{
    Engine& e = GetEngine();
    e.Fill(int(state.range(0)));
    for (auto _ : state)
    {
        // As a camera's render culls: into pooled results.
        CullResultsScope scope;
        CullResults& cull = scope.Get();
        e.camera->Cull(cull);
        benchmark::DoNotOptimize(cull.nodes.data());
        e.scene.NotifyInvisible();
    }
    Label(state, "BM_SceneCull");
}

void BM_SceneRecordsAndSort(benchmark::State& state)
{
    Engine& e = GetEngine();
    e.Fill(int(state.range(0)));
    // Culled once, outside the timing; each iteration reads the same result.
    CullResults cull;
    e.camera->Cull(cull);
    RenderLoop& loop = e.camera->GetRenderLoop();
    RenderObjectDataList opaque, transparent;
    std::vector<RenderPassData> passes;
    for (auto _ : state)
    {
        loop.SetupFromCamera();
        opaque.clear();
        transparent.clear();
        BuildRenderObjectData(loop, cull, opaque, transparent);
        for (const RenderObjectDataList* list : {&opaque, &transparent})
        {
            passes.clear();
            // One entry per object, holding its index in the list and the first pass, as the bench
            // shaders have a single pass.
            for (size_t i = 0; i < list->size(); ++i)
                passes.push_back(RenderPassData{int32_t(i), kPassFirstBit});
            // The flag is true for the opaque list and false for the transparent one.
            SortRenderPasses(*list, passes, list == &opaque);
        }
        benchmark::DoNotOptimize(passes.data());
    }
    Label(state, "BM_SceneRecordsAndSort");
}

void BM_SceneDraw(benchmark::State& state)
{
    Engine& e = GetEngine();
    e.Fill(int(state.range(0)));
    CullResults cull;
    e.camera->Cull(cull);
    RenderLoop& loop = e.camera->GetRenderLoop();
    RenderObjectDataList opaque, transparent;
    loop.SetupFromCamera();
    BuildRenderObjectData(loop, cull, opaque, transparent);
    for (auto _ : state)
    {
        e.device->BeginFrame();
        e.camera->StandaloneSetup();
        loop.SetQueueRange(0, kTransparentQueueStart);
        RenderForward(loop, opaque, true, true);
        loop.SetQueueRange(kTransparentQueueStart, kQueueRangeEnd);
        RenderForward(loop, transparent, false, false);
        e.device->EndFrame();
        // Waits until GL has completed the frame; without it the loop could time little more than
        // handing over the commands.
        gGL.Finish();
    }
    Label(state, "BM_SceneDraw");
}
} // namespace

// Sizes must go up in tens from 1000, because Smaller divides by ten and the result has to name a
// registered run: 50000 would ask for a missing 5000.
BENCHMARK(BM_SceneCull)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneRecordsAndSort)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneDraw)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
