// Terrain drawing on the ES 3.0 device (Mesa).
// - One frame of a 513 x 513 terrain through the patch renderer: level
//   selection, the neighbour restriction, the queued node renderers and
//   their draws (buffers already built), beside raw GL drawing the same
//   patches' vertices with the same strips, one draw per patch.
// - One detail patch of 8,192 grass vertices built by the detail database
//   (placement, heights, normals, colours), beside filling a mesh of the
//   same vertex and index count from ready arrays.
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "Benchmarks/BenchmarkPair.h"
#include "Benchmarks/GLESBenchScene.h"
#include "Benchmarks/RendererBench.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Terrain/TerrainPatchMesh.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureModule.h"

namespace
{
// One scene, built on first use, serves all four benchmarks. Its constructor starts the device,
// makes the terrain and draws a frame, then copies the selected patches into plain GL buffers and
// sets up a detail patch with matching arrays. The patch benchmark repeats the engine's select,
// queue and draw steps, and its baseline replays the copied buffers with the program that the
// engine left bound. The detail benchmark builds and destroys a mesh through the database, while
// its baseline fills and destroys one from the arrays. Timings in each pair compare only while the
// copies match what the engine draws or builds.
constexpr int kLevels = 5; // 513 x 513 samples
constexpr int kDetailCount = 32; // per cell: 64 cells x 32 quads x 4 vertices

// With culling and depth off, neither winding nor draw order changes which pixels are filled. The
// single colour means the raw GL side needs to feed only positions.
const char* const kFlatShaderText = R"shader(
Shader "Bench/Terrain Flat" {
  Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
  SubShader { Pass { Cull Off ZTest Always ZWrite Off Color [_Color] } }
}
)shader";

// The steps of the constructor depend on their order: BuildBaseline needs a frame already drawn,
// and BuildDetails needs the terrain's size and its detail database.
struct TerrainScene
{
    TerrainScene()
    {
        // The callback adds the physics and terrain modules to the start-up, ahead of the terrain
        // objects produced below.
        device = benchscene::StartRendererBenchmark(&scene, [] {
            InstallPhysicsModule();
            InstallTerrainModule();
        });
        Shader* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
        shader->SetScriptText(kFlatShaderText);
        material = Material::CreateMaterial(shader, 0);

        // Rolling hills with some roughness, so that the levels vary.
        data = static_cast<TerrainData*>(Object::Produce(TerrainData::kClassID, 0, kMemTerrain, kCreateObjectDefault));
        // Produced objects are reset and then awakened before they are used; the grass texture and
        // the filled mesh follow the same sequence.
        data->Reset();
        data->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        const int side = Heightmap::GetResolutionForLevels(kLevels);
        // The waves span 4,000 to 20,000 and the roughness adds 0 to 499, so the values stay
        // within 16 bits. At x = 0, z = 1 the sine is 0 and 104729 % 500 is 229, giving 12229.
        std::vector<int16_t> samples(size_t(side) * side);
        for (int x = 0; x < side; ++x)
            for (int z = 0; z < side; ++z)
                samples[size_t(x) * side + z] =
                    int16_t(12000 + 8000 * std::sin(x * 0.037) * std::cos(z * 0.029) + ((x * 7919 + z * 104729) % 500));
        data->GetHeightmap().SetScale(Vector3f(1, 120, 1));
        data->GetHeightmap().SetSamples(kLevels, samples);
        renderer = new TerrainRenderer(data, Vector3f(0, 0, 0), -1);

        // One frame builds every drawn patch's buffer; the frames measured
        // select and draw the same patches again.
        DrawFrame();
        BuildBaseline();
        BuildDetails();
        // Waits for the uploads made above, so that they do not run into the first measured frame.
        gGL.Finish();
    }

    // Fills the renderer queue for one frame. Levels are chosen from the camera first, then
    // adjusted against the neighbours, and only then queued, so the queued nodes carry the final
    // levels and edge masks.
    void SelectAndQueue()
    {
        // Without this the nodes of the previous frame would still be queued and would be drawn
        // again.
        GetRendererScene().GetIntermediateRenderers().Clear(0);
        renderer->ComputeLOD(kCamera, kFactor, 0, 0.0f);
        renderer->EnforceNeighborRestriction();
        Material* const splats[1] = {material};
        renderer->RenderPatches(nullptr, 0, false, splats, 1, material);
    }

    // Draws each queued node in turn, setting its matrix and applying the pass anew every time, so
    // the cost per patch includes both.
    void DrawFrame()
    {
        device->BeginFrame();
        SelectAndQueue();
        IntermediateRenderers& queued = GetRendererScene().GetIntermediateRenderers();
        for (size_t k = 0; k < queued.GetCount(); ++k)
        {
            BaseRenderer* node = queued.GetNodes()[k].renderer;
            SetupObjectMatrix(node->GetWorldMatrix(), node->GetTransformType());
            const ChannelBindings* channels = material->SetPass(0, 0);
            node->Render(0, *channels);
        }
        device->EndFrame();
        // Waits until GL has completed the work, so a timed frame covers the drawing and not just
        // the issuing of commands. The baseline ends its iterations the same way.
        gGL.Finish();
    }

    // The drawn patches' vertices and strips in GL buffers of the test's own,
    // and the program and uniform block one device draw leaves bound.
    void BuildBaseline()
    {
        // The camera is the same as in DrawFrame, so this queues the same patches that were just
        // drawn.
        SelectAndQueue();
        IntermediateRenderers& queued = GetRendererScene().GetIntermediateRenderers();
        GLint current = 0;
        // Reads the program that the last device draw left current, which is why a frame has to
        // come first.
        gGL.GetIntegerv(GL_CURRENT_PROGRAM, &current);
        program = GLuint(current);
        GLint blocks = 0, blockSize = 0;
        gGL.GetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
        if (blocks > 0)
            gGL.GetActiveUniformBlockiv(program, 0, GL_UNIFORM_BLOCK_DATA_SIZE, &blockSize);
        // Sized to the program's first uniform block. Without one it falls back to 64 bytes, the
        // size of one 4 x 4 float matrix, which the baseline copies in for each patch.
        blockData.assign(size_t(blockSize > 0 ? blockSize : 64), 0);
        gGL.GenBuffers(1, &uniformBuffer);
        const Heightmap& heightmap = data->GetHeightmap();
        for (size_t k = 0; k < queued.GetCount(); ++k)
        {
            auto* node = static_cast<QuadTreeNodeRenderer*>(queued.GetNodes()[k].renderer);
            const TerrainPatch* patch = node->GetPatch();
            // Position, normal and uv take 12 + 12 + 8 = 32 bytes. BM_RawGLTerrainPatches has that
            // stride written as a number, so the two must change together.
            struct Vertex
            {
                Vector3f position, normal;
                Vector2f uv;
            };
            std::vector<Vertex> vertices(kPatchVertexCount);
            // The three streams are interleaved: each pointer starts in the first vertex and steps
            // by a whole Vertex.
            FillPatchVertices(heightmap, &vertices[0].position, sizeof(Vertex), &vertices[0].normal, sizeof(Vertex), &vertices[0].uv, sizeof(Vertex),
                              patch->x, patch->z, patch->level, renderer);
            int count = 0;
            // The strip is picked by the patch's edge mask, so the index count is kept per patch.
            const uint16_t* strip = GetPatchIndexStrip(patch->edgeMask, count);
            BaselinePatch drawn;
            drawn.indexCount = count;
            gGL.GenBuffers(1, &drawn.vertexBuffer);
            gGL.BindBuffer(GL_ARRAY_BUFFER, drawn.vertexBuffer);
            gGL.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STATIC_DRAW);
            gGL.GenBuffers(1, &drawn.indexBuffer);
            gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, drawn.indexBuffer);
            gGL.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(count * sizeof(uint16_t)), strip, GL_STATIC_DRAW);
            gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            // Copied out by value, because the queue that holds the node is cleared at the end.
            std::memcpy(drawn.matrix, node->GetWorldMatrix().GetPtr(), sizeof(drawn.matrix));
            baseline.push_back(drawn);
        }
        GetRendererScene().GetIntermediateRenderers().Clear(0);
    }

    void BuildDetails()
    {
        auto* grass = static_cast<Texture2D*>(ProduceObjectOfClass<Texture2D>(kMemTerrain, kCreateObjectDefault));
        Object::AssignRunTimeInstanceID(grass);
        grass->Reset();
        grass->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        grass->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 0);
        DetailDatabase& details = data->GetDetailDatabase();
        details.ResetGrid(16, 8);
        DetailPrototype prototype;
        prototype.prototypeTexture = PPtr<Texture2D>(grass);
        prototype.renderMode = 2;
        details.GetDetailPrototypes().push_back(prototype);
        DetailPatch& patch = details.GetPatches()[0];
        // Index 0 refers to the one prototype added just above.
        patch.layerIndices = {0};
        // One count for each of the 64 cells: 64 x 32 gives 2,048 quads, or 8,192 vertices.
        patch.numberOfObjects.assign(64, uint8_t(kDetailCount));
        // The prototypes are marked and refreshed before the first CreatePatchMesh, so that the
        // mesh is built with the new grass entry.
        details.MarkPrototypesChanged();
        details.RefreshPrototypesIfChanged();

        // The baseline's arrays: as many vertices and indices as the patch.
        Mesh* sample = details.CreatePatchMesh(0, 0, data->GetHeightmap().GetSize(), 2, 1.0f);
        // If no mesh comes back, the count is 0 and the arrays below stay empty.
        fillVertices = sample != nullptr ? sample->GetVertexCount() : 0;
        fillPositions.assign(fillVertices, Vector3f(1, 2, 3));
        fillNormals.assign(fillVertices, Vector3f(0, 1, 0));
        fillColors.assign(fillVertices, ColorRGBA32(200, 220, 90, 255));
        fillUvs.assign(fillVertices, Vector2f(0.5f, 0.5f));
        // Four vertices and six indices per quad: 8,192 vertices make 2,048 quads and 12,288
        // indices.
        fillIndices.resize(size_t(fillVertices / 4) * 6);
        for (uint32_t q = 0, at = 0; q < fillVertices / 4; ++q, at += 6)
        {
            // The second quad has v = 4 and the indices 4, 5, 6, 6, 7, 4. With 8,192 vertices the
            // highest index is 8,191, well within 16 bits.
            const uint16_t v = uint16_t(q * 4);
            const uint16_t quad[6] = {v, uint16_t(v + 1), uint16_t(v + 2), uint16_t(v + 2), uint16_t(v + 3), v};
            std::memcpy(&fillIndices[at], quad, sizeof(quad));
        }
        if (sample != nullptr)
            Object::DestroyImmediate(sample);
    }

    // Holds GL names and not the buffers themselves, so copying it into the vector leaves both
    // copies naming the same buffers.
    struct BaselinePatch
    {
        GLuint vertexBuffer = 0, indexBuffer = 0;
        int indexCount = 0;
        float matrix[16];
    };

    static constexpr float kFactor = 400.0f;
    // Fixed, so that level selection gives the same patches in every frame and the copied baseline
    // stays comparable.
    inline static const Vector3f kCamera = Vector3f(256.0f, 180.0f, 128.0f);

    RendererScene scene;
    GfxDeviceGLES* device = nullptr;
    Material* material = nullptr;
    TerrainData* data = nullptr;
    TerrainRenderer* renderer = nullptr;
    // One entry per patch queued in BuildBaseline; its size is also the item count of both patch
    // benchmarks.
    std::vector<BaselinePatch> baseline;
    GLuint program = 0, uniformBuffer = 0;
    std::vector<UInt8> blockData;
    uint32_t fillVertices = 0;
    std::vector<Vector3f> fillPositions, fillNormals;
    std::vector<ColorRGBA32> fillColors;
    std::vector<Vector2f> fillUvs;
    std::vector<uint16_t> fillIndices;
};

// Made once and kept for the process: the benchmarks share one context.
TerrainScene& GetTerrainScene()
{
    // The library may call a benchmark function several times while it settles the iteration
    // count, and the static keeps those calls from rebuilding the scene. Held by pointer, it has
    // no destructor run at exit.
    static TerrainScene* scene = new TerrainScene();
    return *scene;
}

void BM_TerrainPatchFrame(benchmark::State& state)
{
    TerrainScene& s = GetTerrainScene();
    for (auto _ : state)
        s.DrawFrame();
    NameBaseline(state, "BM_RawGLTerrainPatches");
    // Counts patches and not frames, so the rate reads as patches per second on both sides.
    state.SetItemsProcessed(state.iterations() * int64_t(s.baseline.size()));
    state.counters["patches"] = double(s.baseline.size());
}

// One patch in GL once the pass is on the device: its matrix into the
// uniform block, its positions, its strip and the draw.
void BM_RawGLTerrainPatches(benchmark::State& state)
{
    TerrainScene& s = GetTerrainScene();
    // Set here and not assumed, since other benchmarks use the same context. The program and the
    // attribute stay the same for all patches, so they are set once outside the loop.
    gGL.UseProgram(s.program);
    gGL.EnableVertexAttribArray(0);
    for (auto _ : state)
    {
        for (const TerrainScene::BaselinePatch& patch : s.baseline)
        {
            // Only the first 64 bytes change from patch to patch; the rest of the block stays
            // zero.
            std::memcpy(s.blockData.data(), patch.matrix, sizeof(patch.matrix));
            gGL.BindBuffer(GL_UNIFORM_BUFFER, s.uniformBuffer);
            // Specifying the whole buffer again lets the driver hand out new storage instead of
            // waiting for the previous draw to finish with the old.
            gGL.BufferData(GL_UNIFORM_BUFFER, GLsizeiptr(s.blockData.size()), s.blockData.data(), GL_DYNAMIC_DRAW);
            gGL.BindBufferBase(GL_UNIFORM_BUFFER, 0, s.uniformBuffer);
            gGL.BindBuffer(GL_ARRAY_BUFFER, patch.vertexBuffer);
            // Position is the first member of the vertex, hence the null offset. The normals and
            // uvs lie in the buffer but are not read.
            gGL.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, nullptr);
            gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, patch.indexBuffer);
            gGL.DrawElements(GL_TRIANGLE_STRIP, patch.indexCount, GL_UNSIGNED_SHORT, nullptr);
            gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        }
        gGL.Finish();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(s.baseline.size()));
}

void BM_DetailPatchBuild(benchmark::State& state)
{
    TerrainScene& s = GetTerrainScene();
    DetailDatabase& details = s.data->GetDetailDatabase();
    const Vector3f size = s.data->GetHeightmap().GetSize();
    for (auto _ : state)
    {
        // The arguments match those of the sample in BuildDetails, so the fill baseline works with
        // the vertex count of this mesh.
        Mesh* mesh = details.CreatePatchMesh(0, 0, size, 2, 1.0f);
        benchmark::DoNotOptimize(mesh);
        // Destroyed inside the loop, so meshes do not pile up; the baseline pays for the same
        // step.
        Object::DestroyImmediate(mesh);
    }
    NameBaseline(state, "BM_FillMeshOfDetailSize");
    state.SetItemsProcessed(state.iterations() * int64_t(s.fillVertices));
}

// A run-time mesh of the same vertex and index count filled from ready
// arrays with the same channels: what building the patch costs beyond
// placing its objects.
void BM_FillMeshOfDetailSize(benchmark::State& state)
{
    TerrainScene& s = GetTerrainScene();
    const uint32_t n = s.fillVertices;
    // Names the channels that the setters below fill. A channel added to one should be added to
    // the other, or the two meshes stop being alike.
    const uint32_t channels = ChannelBit(kChannelVertex) | ChannelBit(kChannelNormal) | ChannelBit(kChannelColor) |
                              ChannelBit(kChannelTexCoord0) | ChannelBit(kChannelTexCoord1);
    for (auto _ : state)
    {
        Mesh* mesh = static_cast<Mesh*>(ProduceObjectOfClass<Mesh>(kMemTerrain, kCreateObjectDefault));
        Object::AssignRunTimeInstanceID(mesh);
        mesh->Reset();
        mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        // Makes room for n vertices with these channels before the arrays are copied in.
        mesh->ResizeVertices(n, channels);
        mesh->SetVertices(s.fillPositions.data(), n);
        mesh->SetNormals(s.fillNormals.data(), n);
        mesh->SetColors32(s.fillColors.data(), n);
        mesh->SetUv(0, s.fillUvs.data(), n);
        // Both uv sets come from the same array; here the amount of data matters and not its
        // values.
        mesh->SetUv(1, s.fillUvs.data(), n);
        mesh->SetIndicesWithFlags(s.fillIndices.data(), uint32_t(s.fillIndices.size()), 0, kTopologyTriangles, kMeshIndices16Bit);
        mesh->RecalculateBounds();
        benchmark::DoNotOptimize(mesh);
        Object::DestroyImmediate(mesh);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n));
}
} // namespace

// The scene is built by whichever benchmark runs first, before its loop starts. Frames are shown
// in milliseconds and the shorter mesh builds in microseconds, with each pair sharing a unit.
BENCHMARK(BM_TerrainPatchFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawGLTerrainPatches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailPatchBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillMeshOfDetailSize)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
