// Terrain trees beside their baselines (apart from TerrainDraw.cpp: the
// engine runs here without graphics):
// - the tree renderer's rebuild of one near-billboard mesh of 16,383 trees
//   (four 32-byte vertices and six 16-bit indices each, with bounds), beside
//   a plain fill of the same vertices and indices into arrays.
#include <benchmark/benchmark.h>
#include "Benchmarks/BenchmarkPair.h"
#include <cstdint>
#include <vector>
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Terrain/TreeRenderer.h"

namespace
{
// Times the engine's rebuild of one billboard mesh against a hand-written fill of equally sized
// arrays. Forest builds the terrain data, the tree list, the renderer and the target mesh before
// the timed loop, so only the rebuild is measured. The plain fill needs no engine object and
// derives its positions from the same grid. Both report trees as items, which makes their rates
// comparable. main has to bring the engine up first, because Forest produces engine objects.
constexpr int kTrees = TreeRenderer::kMaxTreesPerBillboardMesh;

// A terrain 1000 units square with one kind of tree and kTrees trees on a
// grid, with a tree renderer over it.
struct Forest
{
    Forest()
    {
        data = static_cast<TerrainData*>(Object::Produce(TerrainData::kClassID, 0, kMemTerrain, kCreateObjectDefault));
        data->Reset();
        data->MakeEmpty();
        data->GetHeightmap().SetScale(Vector3f(62.5f, 100.0f, 62.5f));
        mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->SetBounds(AABB(Vector3f(0, 3, 0), Vector3f(1, 3, 1)));
        material = Material::CreateMaterial(nullptr, kHideAndDontSave);
        TreeDatabase& trees = data->GetTreeDatabase();
        trees.GetTreePrototypes().resize(1);
        trees.GetPrototypes().resize(1);
        // This reference is taken after the resize, since growing the list later could move its
        // elements and leave it dangling.
        TreeDatabase::Prototype& prototype = trees.GetPrototypes()[0];
        prototype.mesh = PPtr<Mesh>(mesh);
        prototype.materials = {material};
        prototype.materialColors = {ColorRGBAf(1, 1, 1, 1)};
        prototype.inverseAlphaCutoff = {1.0f};
        prototype.bounds = mesh->GetBounds();
        prototype.treeHeight = 6.0f;
        prototype.treeVisibleHeight = 6.0f;
        prototype.treeWidth = 1.9f;
        prototype.treeAspectRatio = 1.9f / 6.0f;
        for (int i = 0; i < kTrees; ++i)
        {
            TreeInstance tree;
            // Positions are fractions of the terrain's side, 128 trees to a row. Tree 300 is
            // column 44 of row 2, so x is 0.34375 and z is 0.015625. The last tree, 16382, lands
            // at column 126 of row 127, so both stay below 1.
            tree.position = Vector3f(float(i % 128) / 128.0f, 0.0f, float(i / 128) / 128.0f);
            tree.color = ColorRGBA32(200, 220, 180, 255);
            trees.GetInstances().push_back(tree);
            list.push_back(i);
        }
        // The renderer works on the tree database inside data, so the destructor deletes it before
        // data, with the same memory label as here.
        renderer = TEVLO_NEW(TreeRenderer, kMemTerrain)(trees, Vector3f(0, 0, 0), -1);
        billboards = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        billboards->Reset();
        billboards->MarkDynamic();
    }
    ~Forest()
    {
        TEVLO_DELETE(renderer, kMemTerrain);
        for (Object* object : {static_cast<Object*>(billboards), static_cast<Object*>(material), static_cast<Object*>(mesh),
                               static_cast<Object*>(data)})
            DestroyObjectChecked(object, true);
    }

    TerrainData* data = nullptr;
    Mesh* mesh = nullptr;
    Material* material = nullptr;
    Mesh* billboards = nullptr;
    TreeRenderer* renderer = nullptr;
    std::vector<int32_t> list;
};

void BM_TreeBillboardMeshRebuild(benchmark::State& state)
{
    // The baseline is found by its name as text, so renaming the other benchmark means changing
    // this string too.
    NameBaseline(state, "BM_PlainBillboardVertexFill");
    Forest forest;
    for (auto _ : state)
    {
        forest.renderer->GenerateBillboardMesh(*forest.billboards, forest.list.data(), forest.list.size(), true);
        benchmark::DoNotOptimize(forest.billboards->GetVertexData().GetDataPtr());
    }
    // Checked after the loop so that it costs no measured time: 16,383 trees must give 65,532
    // vertices, or the timing is reported as an error.
    if (forest.billboards->GetVertexCount() != 4u * kTrees)
        state.SkipWithError("the billboard mesh has the wrong size");
    state.SetItemsProcessed(state.iterations() * kTrees);
}
BENCHMARK(BM_TreeBillboardMeshRebuild)->Unit(benchmark::kMicrosecond);

// The same 32-byte vertices and 16-bit indices written into plain arrays:
// the tree's position four times, a colour and two texture coordinates.
void BM_PlainBillboardVertexFill(benchmark::State& state)
{
    struct Vertex
    {
        float position[3];
        uint32_t color;
        float uv0[2];
        float uv1[2];
    };
    static_assert(sizeof(Vertex) == 32);
    std::vector<Vertex> vertices(size_t(4) * kTrees);
    std::vector<uint16_t> indices(size_t(6) * kTrees);
    std::vector<float> positions(size_t(3) * kTrees);
    for (int i = 0; i < kTrees; ++i)
    {
        // Scaled by the 1000-unit side, tree 300 stands at x 343.75 and z 15.625. The height is
        // never written and keeps the vector's initial zero.
        positions[size_t(i) * 3] = float(i % 128) / 128.0f * 1000.0f;
        positions[size_t(i) * 3 + 2] = float(i / 128) / 128.0f * 1000.0f;
    }
    for (auto _ : state)
    {
        for (int i = 0; i < kTrees; ++i)
        {
            const float* p = &positions[size_t(i) * 3];
            // All four corners share the tree's position and differ only in their texture
            // coordinates: bit 0 of v picks the side, bit 1 the lower or upper edge. Corner 2 gets
            // uv0 (0.1, 3) and uv1 (-0.95, 6).
            for (int v = 0; v < 4; ++v)
            {
                Vertex& out = vertices[size_t(i) * 4 + size_t(v)];
                out.position[0] = p[0];
                out.position[1] = p[1];
                out.position[2] = p[2];
                // Red is in the lowest byte: c8, dc, b4 and ff are 200, 220, 180 and 255, the
                // colour Forest gives its trees.
                out.color = 0xffb4dcc8u;
                out.uv0[0] = (v & 1) != 0 ? 0.9f : 0.1f;
                out.uv0[1] = (v & 2) != 0 ? 3.0f : -3.0f;
                out.uv1[0] = (v & 1) != 0 ? 0.95f : -0.95f;
                out.uv1[1] = (v & 2) != 0 ? 6.0f : 0.0f;
            }
            // The last tree starts at 65,528 and its highest index is 65,531, so 16 bits suffice.
            // Tree 2 gives 8, 9, 10 and 10, 9, 11, two triangles sharing an edge.
            const uint16_t b = uint16_t(4 * i);
            uint16_t* q = &indices[size_t(i) * 6];
            q[0] = b;
            q[1] = uint16_t(b + 1);
            q[2] = uint16_t(b + 2);
            q[3] = uint16_t(b + 2);
            q[4] = uint16_t(b + 1);
            q[5] = uint16_t(b + 3);
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
        // Makes the compiler treat the arrays as read here; otherwise it could drop stores that
        // the next pass overwrites.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTrees);
}
BENCHMARK(BM_PlainBillboardVertexFill)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    InitializePlayerRuntime();
    InstallPhysicsModule();
    InstallTerrainModule();
    InstallShaderAssetModule();
    InstallMaterialModule();
    InstallRendererModule();
    InstallPlayerEngineServices();
    RegisterPlayerClasses();
    InitializeEngineWithoutGraphics();
    // Initializes the dispatcher only if the startup above has not already done so.
    if (!GetMessageDispatcher().IsInitialized())
        GetMessageDispatcher().Initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
