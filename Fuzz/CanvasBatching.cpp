// The canvas batcher over element lists generated from the input: counts
// that are no multiple of four (and negative ones), overlapping rects of a
// few materials and textures, masks and unmasks, nested-canvas placeholders,
// NaN colours and alphas, degenerate matrices, and runs of one material that
// reach 65,536 vertices. Every vertex buffer is exactly as long as its count,
// so the sanitizer catches any read past it; afterwards every mesh must hold
// the whole quads of what it drew, every index must lie below its vertex
// count and every sub-mesh inside the index buffer.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "Fuzz/FuzzInput.h"
#include "Fuzz/FuzzRuntime.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Textures/TextureModule.h"
#include "Runtime/UI/CanvasBatching.h"

namespace
{
bool g_Linear = false;
int AnswerColorSpace() { return g_Linear ? 1 : 0; }

void Start()
{
    StartRuntimeForFuzzing();
    InstallRendererModule();
    InstallTextureModule();
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
    Object::InitializeAllClasses();
    SetGfxDevice(TEVLO_NEW(NullGfxDevice, kMemGfxDevice)());
    SetActiveColorSpaceFunction(&AnswerColorSpace);
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "canvas batching: %s\n", what);
    std::abort();
}

struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint32_t Byte() { return at < size ? data[at++] : 0u; }
    float Float()
    {
        const uint32_t kind = Byte() % 8;
        switch (kind)
        {
            case 0: return std::nanf("");
            case 1: return INFINITY;
            case 2: return -1.0f;
            case 3: return float(Byte()) / 128.0f;
            default: return float(Byte()) / 255.0f;
        }
    }
};

// A vertex count: mostly small (often no multiple of four), sometimes
// negative, sometimes large enough that a few of them fill a mesh.
int32_t VertexCount(Reader& in)
{
    const uint32_t kind = in.Byte() % 8;
    if (kind == 0)
        return -int32_t(in.Byte());
    if (kind == 1)
        return int32_t(in.Byte() | (in.Byte() << 8)) + 16384 * int32_t(in.Byte() % 4);
    return int32_t(in.Byte() % 13);
}

int64_t WholeQuads(const UI::CanvasElement& e)
{
    return e.vertices == nullptr || e.vertexCount <= 0 ? 0 : (e.vertexCount & ~3);
}

void CheckBatch(const UI::CanvasBatch& batch, int64_t& drawn)
{
    const size_t m = batch.materials.size();
    if (batch.propertyBlocks.size() != m || batch.nestedMarkers.size() != m)
        Fail("per-sub-mesh arrays of different lengths");
    const Mesh* mesh = batch.mesh;
    if (mesh == nullptr)
    {
        if (m != 0)
            Fail("materials without a mesh");
        return;
    }
    const uint32_t n = mesh->GetVertexCount();
    if (n > uint32_t(UI::kMaxCanvasBatchVertices))
        Fail("a mesh of 65,536 vertices or more");
    if (n % 4 != 0)
        Fail("a mesh of broken quads");
    if (size_t(mesh->GetSubMeshCount()) != m && !(n == 0 && mesh->GetSubMeshCount() == 0))
        Fail("sub-meshes and materials disagree");
    const size_t indexBytes = mesh->GetIndexBuffer().size();
    uint64_t indexTotal = 0;
    for (const SubMesh& s : mesh->GetSubMeshes())
    {
        if (uint64_t(s.firstByte) + 2ull * s.indexCount > indexBytes)
            Fail("a sub-mesh outside the index buffer");
        indexTotal += s.indexCount;
    }
    if (indexTotal != uint64_t(n / 4) * 6)
        Fail("the index run does not cover the quads");
    const auto* indices = reinterpret_cast<const uint16_t*>(mesh->GetIndexBuffer().data());
    for (size_t i = 0; i < indexBytes / 2; ++i)
        if (indices[i] >= n)
            Fail("an index at or past the vertex count");
    std::string reason;
    if (!mesh->ValidateMeshData(reason))
        Fail(reason.c_str());
    drawn += n;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = (Start(), true);
    (void)started;
    if (size < 2)
        return 0;
    Reader in{data, size};
    const uint32_t flags = in.Byte();
    g_Linear = (flags & 1) != 0;
    const float canvasAlpha = (flags & 2) != 0 ? in.Float() : 1.0f;
    const size_t count = in.Byte() % 48;

    std::vector<std::vector<UI::UIVertex>> buffers(count);
    std::vector<UI::CanvasElement> elements(count);
    for (size_t i = 0; i < count; ++i)
    {
        UI::CanvasElement& e = elements[i];
        const uint32_t kind = in.Byte();
        e.orderAnchor = int32_t(i);
        if ((kind & 7) == 0)
        {
            e.nestedCanvas = true;
            e.orderAnchor = 0;
        }
        else
        {
            e.material = int32_t(in.Byte() % 4);
            e.texture = int32_t(in.Byte() % 3);
            e.maskKind = int32_t((kind >> 3) % 3);
            if (e.maskKind == UI::kElementUnmask)
                e.orderAnchor = int32_t(in.Byte() % (i + 1)) - ((kind & 0x40) != 0 ? 1 : 0);
            const int32_t vertexCount = VertexCount(in);
            e.vertexCount = vertexCount;
            if (vertexCount > 0)
            {
                buffers[i].resize(size_t(vertexCount));
                for (UI::UIVertex& v : buffers[i])
                {
                    v.position = Vector3f(float(in.Byte()), float(in.Byte()), 0);
                    v.color = ColorRGBA32(uint8_t(in.Byte()), 255, 128, uint8_t(in.Byte()));
                }
                e.vertices = buffers[i].data();
            }
            e.color = ColorRGBAf(in.Float(), in.Float(), in.Float(), in.Float());
            e.groupAlpha = in.Float();
            if ((kind & 0x80) != 0)
                e.matrix.SetScale(Vector3f(in.Float(), in.Float(), 1.0f));
        }
        // Rects on a small grid, so that many overlap or touch.
        e.rect = Rectf(float(in.Byte() % 16) * 8.0f, float(in.Byte() % 16) * 8.0f, float(in.Byte() % 8) * 8.0f,
                       (kind & 0x20) != 0 ? std::nanf("") : float(in.Byte() % 8) * 8.0f);
    }

    // The sort on its own: a subset of the elements, each at most once.
    std::vector<UI::CanvasElement> sorted(count);
    const int32_t sortedCount = UI::SortCanvasElements(elements.data(), int32_t(count), sorted.data());
    if (sortedCount < 0 || size_t(sortedCount) > count)
        Fail("the sort wrote more elements than it was given");
    int64_t expected = 0;
    for (int32_t i = 0; i < sortedCount; ++i)
        expected += sorted[size_t(i)].nestedCanvas ? 0 : WholeQuads(sorted[size_t(i)]);

    UI::CanvasBatchMap batches;
    UI::RebuildCanvasBatches(elements.data(), int32_t(count), canvasAlpha, batches);
    int64_t drawn = 0;
    for (const auto& entry : batches)
        CheckBatch(entry.second, drawn);
    // Runs of one material of 65,536 vertices or more are refused, so only
    // without them must every whole quad have been drawn.
    std::vector<UI::ElementGroup> groups;
    UI::BuildElementGroups(sorted.data(), sortedCount, groups);
    bool refused = false;
    for (const UI::ElementGroup& g : groups)
        refused = refused || g.vertexCount > UI::kMaxCanvasBatchVertices;
    if (!refused && drawn != expected)
        Fail("drawn vertices differ from the whole quads of the drawn elements");
    // A second rebuild over the same batches starts from a clean slate.
    UI::RebuildCanvasBatches(elements.data(), int32_t(count) / 2, canvasAlpha, batches);
    UI::ClearCanvasBatches(batches);
    return 0;
}
