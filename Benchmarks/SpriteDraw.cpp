// 10,000 sprites per frame on the ES 3.0 device (Mesa): sprite renderers with
// one sprite and the sprite material, drawn in sorting order through the
// renderer batcher, which hands them to sprite batching (runs of 341 quads
// through the dynamic buffer: a batch holds at most 2,048 indices). Beside
// it, the same quads written by hand: each frame every quad's corners by its
// matrix, with colour and uvs, then runs of the same size, each uploaded and
// drawn with one call through the same program. The goal is a ratio of at
// most 2.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "Benchmarks/BenchmarkPair.h"
#include "Benchmarks/GLESBenchScene.h"
#include "Benchmarks/RendererBench.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/RendererBatcher.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Meshes/SpriteBatching.h"
#include "Runtime/Meshes/SpriteRenderer.h"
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
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureModule.h"
#include "Tools/DataBuilder/SpriteDataBuilder.h"

void RegisterAllClasses();

namespace
{
constexpr int kSprites = 10000;

struct QuadVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(QuadVertex) == 24);

struct Scene
{
    Scene()
    {
        device = benchscene::StartRendererBenchmark(nullptr, nullptr, &errorShader);
        shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
        shader->SetScriptText(GetSpritesDefaultShaderText());
        material = Material::CreateMaterial(shader, 0);

        texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        texture->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 0);
        std::memset(texture->GetRawImageData(), 200, 8 * 8 * 4);
        texture->UpdateImageDataDontTouchMipmap();
        sprite = static_cast<Sprite*>(Object::Produce(Sprite::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // 8 pixels at 400 per unit: 0.02 across.
        sprite->CreateSprite(texture, Rectf(0, 0, 8, 8), Vector2f(0.5f, 0.5f), 400.0f, 1, kSpriteMeshFullRect, Vector4f(0, 0, 0, 0));

        for (int i = 0; i < kSprites; ++i)
        {
            GameObject& go = CreateGameObject("Sprite", "Transform", nullptr);
            auto* r = dynamic_cast<SpriteRenderer*>(AddComponentFromName(go, "SpriteRenderer", nullptr));
            r->SetMaterial(material, 0);
            r->SetSprite(sprite);
            r->SetColor(ColorRGBAf(1.0f, float(i % 7) / 7.0f, 0.5f, 1.0f));
            go.QueryTransform()->SetPosition(Vector3f(-0.95f + 1.9f * float(i % 100) / 100.0f, -0.95f + 1.9f * float(i / 100) / 100.0f, 0.5f));
            renderers.push_back(r);
        }
        Renderer::UpdateAllQueuedRenderers();
        // One frame of each kind first, so neither side pays for the
        // driver's first-use work; the engine's leaves the program bound.
        DrawEngineFrame();
        GLint current = 0;
        gGL.GetIntegerv(GL_CURRENT_PROGRAM, &current);
        program = GLuint(current);
        GLint boundTexture = 0;
        gGL.GetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
        glTexture = GLuint(boundTexture);
        for (Renderer* r : renderers)
            worlds.push_back(r->GetWorldMatrix());
        for (Renderer* r : renderers)
            colors.push_back(static_cast<SpriteRenderer*>(r)->GetActiveColor().GetPacked());
        std::vector<UInt16> indices;
        for (int q = 0; q < kSprites; ++q)
            for (UInt16 i : {0, 1, 2, 2, 1, 3})
                indices.push_back(UInt16(q * 4 + i));
        gGL.GenBuffers(1, &vertexBuffer);
        gGL.GenBuffers(1, &indexBuffer);
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        gGL.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(UInt16)), indices.data(), GL_STATIC_DRAW);
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        quads.resize(size_t(kSprites) * 4);
        gGL.Finish();
    }

    void DrawEngineFrame()
    {
        device->BeginFrame();
        benchscene::LookThroughIdentity(*device);
        RendererBatcher batcher;
        DrawRenderersInSortingOrder(renderers.data(), renderers.size(), batcher);
        device->EndFrame();
        gGL.Finish();
    }

    GfxDeviceGLES* device = nullptr;
    Shader* errorShader = nullptr;
    Shader* shader = nullptr;
    Material* material = nullptr;
    Texture2D* texture = nullptr;
    Sprite* sprite = nullptr;
    std::vector<Renderer*> renderers;
    std::vector<Matrix4x4f> worlds;
    std::vector<uint32_t> colors;
    std::vector<QuadVertex> quads;
    GLuint program = 0, glTexture = 0, vertexBuffer = 0, indexBuffer = 0;
};

Scene& GetScene()
{
    static Scene* scene = new Scene();
    return *scene;
}

void BM_SpriteRenderersThroughTheBatcher(benchmark::State& state)
{
    Scene& s = GetScene();
    for (auto _ : state)
        s.DrawEngineFrame();
    NameBaseline(state, "BM_HandWrittenSpriteQuads", 2.0);
    state.SetItemsProcessed(state.iterations() * kSprites);
}

// The same quads by hand: the sprite's four corners through each matrix,
// colour and uvs beside them, then an upload and a draw per run.
void BM_HandWrittenSpriteQuads(benchmark::State& state)
{
    Scene& s = GetScene();
    const std::vector<SpriteVertex>& corners = s.sprite->GetRenderData().vertices;
    for (auto _ : state)
    {
        QuadVertex* out = s.quads.data();
        for (int q = 0; q < kSprites; ++q)
        {
            const float* m = s.worlds[size_t(q)].GetPtr();
            for (const SpriteVertex& c : corners)
            {
                const Vector3f& p = c.position;
                out->x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
                out->y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
                out->z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
                out->color = s.colors[size_t(q)];
                out->u = c.uv.x;
                out->v = c.uv.y;
                ++out;
            }
        }
        gGL.UseProgram(s.program);
        gGL.ActiveTexture(GL_TEXTURE0);
        gGL.BindTexture(GL_TEXTURE_2D, s.glTexture);
        gGL.EnableVertexAttribArray(0);
        gGL.EnableVertexAttribArray(1);
        gGL.EnableVertexAttribArray(3);
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.indexBuffer);
        // As many quads per draw as a sprite batch may hold.
        constexpr int kRun = int(kSpriteBatchMaxIndices / 6);
        for (int first = 0; first < kSprites; first += kRun)
        {
            const int quads = std::min(kRun, kSprites - first);
            gGL.BindBuffer(GL_ARRAY_BUFFER, s.vertexBuffer);
            gGL.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(quads) * 4 * sizeof(QuadVertex)), s.quads.data() + size_t(first) * 4,
                GL_STREAM_DRAW);
            gGL.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), nullptr);
            gGL.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(QuadVertex), reinterpret_cast<const void*>(12));
            gGL.VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<const void*>(16));
            gGL.DrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, nullptr);
        }
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        gGL.Finish();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}
} // namespace

BENCHMARK(BM_SpriteRenderersThroughTheBatcher)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandWrittenSpriteQuads)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
