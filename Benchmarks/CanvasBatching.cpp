// A canvas of 1,000 quad elements in four materials: four panels of 250
// images each, every panel of one material (the elements in hierarchy
// order, a panel's quads on a grid of their own), so the batcher gathers
// four runs. The rebuild (sort, groups, fill into a fresh mesh) stands beside
// building the same mesh by hand: a fresh mesh, the vertices transformed and
// copied with their colours multiplied, the quad indices written, one
// sub-mesh per material. The re-batch after one element's colour change
// stands beside the same hand-built fill.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "Benchmarks/BenchmarkPair.h"
#include "Benchmarks/EngineBench.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/UI/CanvasBatching.h"

namespace
{
// A static Canvas supplies the same vertices and elements to four benchmarks, two that write the
// mesh directly through BuildByHand and two that go through RebuildCanvasBatches. The
// colour-change pair edits one element before each build and leaves the edit in the shared canvas.
// The hand-built path depends on elements being stored panel by panel, since it cuts its index
// list into equal consecutive ranges, one per material.
constexpr int kPanels = 4;
constexpr int kPerPanel = 250;
constexpr int kElements = kPanels * kPerPanel;
constexpr uint32_t kAllChannels = 0x3f;

// Elements point into the vertices vector. Both vectors get their final size before the loop fills
// them, so these pointers stay valid; resizing vertices later, or copying a Canvas, would leave
// elements pointing at the wrong storage.
struct Canvas
{
    Canvas()
    {
        vertices.resize(size_t(kElements) * 4);
        elements.resize(size_t(kElements));
        for (int i = 0; i < kElements; ++i)
        {
            // Panels form a 2 by 2 arrangement, each with 25 columns and 10 rows at a pitch of 16.
            // Element 260 is panel 1, k = 10, at x = 400 + 160 = 560, y = 0. Quads are 12 wide, so
            // neighbours never overlap.
            const int panel = i / kPerPanel, k = i % kPerPanel;
            const float x = float(panel % 2) * 400.0f + float(k % 25) * 16.0f;
            const float y = float(panel / 2) * 400.0f + float(k / 25) * 16.0f;
            const float xs[4] = {x, x, x + 12, x + 12};
            const float ys[4] = {y, y + 12, y + 12, y};
            for (int c = 0; c < 4; ++c)
            {
                UI::UIVertex& v = vertices[size_t(i * 4 + c)];
                v.position = Vector3f(xs[c], ys[c], 0);
                v.normal = Vector3f(0, 0, -1);
                v.color = ColorRGBA32(255, 255, 255, 255);
                v.uv0 = Vector2f(float(c / 2), float(c % 2));
                v.uv1 = Vector2f(0, 0);
                v.tangent = Vector4f(1, 0, 0, -1);
            }
            UI::CanvasElement& e = elements[size_t(i)];
            e.material = 1 + panel;
            e.orderAnchor = i;
            e.matrix = Matrix4x4f::identity();
            // Row 0, column 3 is the x translation. The element's rect includes this shift of 10,
            // while its bounds stay in untransformed coordinates.
            e.matrix.Get(0, 3) = 10.0f;
            e.boundsMin = Vector3f(x, y, 0);
            e.boundsMax = Vector3f(x + 12, y + 12, 0);
            e.rect = Rectf(x + 10.0f, y, 12, 12);
            // A tint other than white makes the colour multiplication change the vertex colours.
            e.color = ColorRGBAf(0.9f, 0.8f, 0.7f, 1.0f);
            e.vertices = &vertices[size_t(i * 4)];
            e.vertexCount = 4;
        }
    }
    std::vector<UI::UIVertex> vertices;
    std::vector<UI::CanvasElement> elements;
};

Canvas& GetCanvas()
{
    static Canvas canvas;
    return canvas;
}

// Multiplies a colour byte by a factor, clamping before the conversion so that it cannot overflow
// a byte. The result is truncated: 255 with 0.9 gives 229.5 and returns 229.
inline uint8_t Scale(uint8_t c, float f)
{
    const float v = float(c) / 255.0f * f;
    return v <= 0.0f ? 0 : (v > 1.0f ? 255 : uint8_t(v * 255.0f));
}

// The mesh a canvas of these elements needs, written directly: nothing to
// sort or group, the elements already in material order.
Mesh* BuildByHand(const Canvas& canvas, Mesh* previous)
{
    // The old mesh is destroyed before its successor is made, so callers must replace their
    // pointer with the returned one. Null is accepted for the first build.
    if (previous != nullptr)
        Object::DestroyImmediate(previous);
    Mesh* mesh = static_cast<Mesh*>(ProduceObjectOfClass<Mesh>(kMemBatchedGeometry, kCreateObjectDefault));
    Object::AssignRunTimeInstanceID(mesh);
    mesh->SetHideFlags(kHideAndDontSave);
    mesh->SetName("BatchedMesh");
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    const uint32_t n = uint32_t(kElements) * 4;
    mesh->ResizeVertices(n, kAllChannels, kStreamsLayoutDefault, kChannelsLayoutFloat);
    // Writing through this cast requires the mesh's vertex layout to match UIVertex field for
    // field, including its stride. A change to the channels, the layout arguments or UIVertex has
    // to keep the three in step.
    auto* out = reinterpret_cast<UI::UIVertex*>(mesh->GetVertexData().GetDataPtr());
    MinMaxAABB bounds;
    for (int i = 0; i < kElements; ++i)
    {
        const UI::CanvasElement& e = canvas.elements[size_t(i)];
        const float* m = e.matrix.m_Data;
        for (int c = 0; c < 4; ++c)
        {
            const UI::UIVertex& v = e.vertices[c];
            UI::UIVertex& o = out[i * 4 + c];
            // The matrix is column-major, with the translation in m[12] to m[14]. The bottom row
            // is ignored, so the transform has to be affine.
            o.position = Vector3f(m[0] * v.position.x + m[4] * v.position.y + m[8] * v.position.z + m[12],
                                  m[1] * v.position.x + m[5] * v.position.y + m[9] * v.position.z + m[13],
                                  m[2] * v.position.x + m[6] * v.position.y + m[10] * v.position.z + m[14]);
            o.normal = v.normal;
            o.color = ColorRGBA32(Scale(v.color.r, e.color.r), Scale(v.color.g, e.color.g), Scale(v.color.b, e.color.b),
                                  Scale(v.color.a, e.color.a));
            o.uv0 = v.uv0;
            o.uv1 = v.uv1;
            o.tangent = v.tangent;
            bounds.Encapsulate(o.position);
        }
    }
    // 4000 vertices need 6000 indices. The largest index, 3999, fits 16 bits; beyond 16384 quads
    // it would not.
    std::vector<UInt16> indices(size_t(n / 4) * 6);
    for (uint32_t v = 0, at = 0; v < n; v += 4, at += 6)
    {
        // Two triangles share the diagonal between corners 0 and 2: the quad starting at vertex 4
        // yields 4, 5, 6 and 6, 7, 4.
        indices[at + 0] = UInt16(v);
        indices[at + 1] = UInt16(v + 1);
        indices[at + 2] = UInt16(v + 2);
        indices[at + 3] = UInt16(v + 2);
        indices[at + 4] = UInt16(v + 3);
        indices[at + 5] = UInt16(v);
    }
    mesh->SetSubMeshCount(0);
    mesh->SetSubMeshCount(kPanels, false);
    // Panel p owns 1500 indices starting at p * 1500, so panel 2 begins at 3000. The indices count
    // from the start of the whole vertex buffer, not from the panel.
    for (int p = 0; p < kPanels; ++p)
        mesh->SetIndicesWithFlags(indices.data() + size_t(p) * kPerPanel * 6, kPerPanel * 6, p, kTopologyTriangles, kMeshIndices16Bit);
    mesh->SetBounds(bounds.ToAABB());
    mesh->SetChannelsDirty(kAllChannels, true);
    return mesh;
}

void BM_CanvasHandBuiltMesh(benchmark::State& state)
{
    Canvas& canvas = GetCanvas();
    Mesh* mesh = nullptr;
    for (auto _ : state)
    {
        // From the second iteration on, the time includes destroying the previous mesh.
        mesh = BuildByHand(canvas, mesh);
        benchmark::DoNotOptimize(mesh);
    }
    Object::DestroyImmediate(mesh);
    state.SetItemsProcessed(state.iterations() * kElements);
}

void BM_CanvasRebuild(benchmark::State& state)
{
    NameBaseline(state, "BM_CanvasHandBuiltMesh", 1.5);
    Canvas& canvas = GetCanvas();
    // The map outlives the loop, so iterations after the first rebuild into a map that already
    // holds batches.
    UI::CanvasBatchMap batches;
    for (auto _ : state)
    {
        UI::RebuildCanvasBatches(canvas.elements.data(), kElements, 1.0f, batches);
        benchmark::DoNotOptimize(batches.at(0).mesh);
    }
    // Without one sub-mesh per material the result would not be comparable with the hand-built
    // mesh. The check reads the mesh, so it comes before the batches are cleared.
    if (batches.at(0).mesh->GetSubMeshCount() != kPanels)
        state.SkipWithError("the canvas did not batch into one sub-mesh per material");
    UI::ClearCanvasBatches(batches);
    state.SetItemsProcessed(state.iterations() * kElements);
}

void BM_CanvasHandBuiltFillAfterColourChange(benchmark::State& state)
{
    Canvas& canvas = GetCanvas();
    Mesh* mesh = nullptr;
    int turn = 0;
    for (auto _ : state)
    {
        const int at = turn++;
        // The index wraps at 1000 elements. Because turn has already advanced, element 0 gets
        // green 1 and element 1 gets green 0.
        canvas.elements[size_t(at % kElements)].color.g = float(turn % 2);
        mesh = BuildByHand(canvas, mesh);
        benchmark::DoNotOptimize(mesh);
    }
    Object::DestroyImmediate(mesh);
    state.SetItemsProcessed(state.iterations() * kElements);
}

void BM_CanvasRebatchAfterColourChange(benchmark::State& state)
{
    NameBaseline(state, "BM_CanvasHandBuiltFillAfterColourChange", 1.5);
    Canvas& canvas = GetCanvas();
    UI::CanvasBatchMap batches;
    // The first build happens outside the loop, so the timed calls start from existing batches.
    UI::RebuildCanvasBatches(canvas.elements.data(), kElements, 1.0f, batches);
    int turn = 0;
    for (auto _ : state)
    {
        const int at = turn++;
        canvas.elements[size_t(at % kElements)].color.g = float(turn % 2);
        UI::RebuildCanvasBatches(canvas.elements.data(), kElements, 1.0f, batches);
        benchmark::DoNotOptimize(batches.at(0).mesh);
    }
    UI::ClearCanvasBatches(batches);
    state.SetItemsProcessed(state.iterations() * kElements);
}

BENCHMARK(BM_CanvasHandBuiltMesh);
BENCHMARK(BM_CanvasRebuild);
BENCHMARK(BM_CanvasHandBuiltFillAfterColourChange);
BENCHMARK(BM_CanvasRebatchAfterColourChange);
} // namespace

int main(int argc, char** argv)
{
    return RunEngineBenchmarks(argc, argv, [] { InstallRendererModule(); });
}
