#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>
#include "Runtime/UI/CanvasElement.h"

class Mesh;
class ShaderPropertyBlock;

namespace UI
{

// One mesh of a canvas with one sub-mesh per run of elements that share
// material and texture. Move-only: it owns its mesh and property blocks.
struct CanvasBatch
{
    CanvasBatch();
    ~CanvasBatch();
    CanvasBatch(CanvasBatch&& other) noexcept;
    CanvasBatch& operator=(CanvasBatch&& other) noexcept;
    CanvasBatch(const CanvasBatch&) = delete;
    CanvasBatch& operator=(const CanvasBatch&) = delete;

    // Material instance ID per sub-mesh (0 for a nested-canvas marker).
    std::vector<int32_t> materials;
    // Per sub-mesh; null when the sub-mesh has no texture.
    std::vector<std::unique_ptr<ShaderPropertyBlock>> propertyBlocks;
    // Made from code, hidden, named "BatchedMesh"; null after a clear.
    Mesh* mesh = nullptr;
    // Per sub-mesh: 1 when the sub-mesh stands for a nested canvas.
    std::vector<uint8_t> nestedMarkers;
};

// Batch number (0, 1, 2 ...) to batch. Entries are made on first use and
// stay while the canvas lives.
using CanvasBatchMap = std::map<uint32_t, CanvasBatch>;

// A run of sorted elements that share one sub-mesh.
struct ElementGroup
{
    // Whole quads only: each element counts floor(vertex count / 4) x 4.
    int32_t vertexCount = 0;
    const CanvasElement* firstElement = nullptr;
    int32_t elementCount = 0;
    // False only for a nested-canvas placeholder, which is a group of its own.
    bool batchable = true;
};

// Working record of the depth sort: elements drawn after one another that
// the sort treats as one footprint.
struct DepthLayer
{
    std::vector<int32_t> members;
    int32_t anchor = 0;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool mixed = false;
};

// Vertices above this make a batch that is not filled.
constexpr int32_t kMaxCanvasBatchVertices = 65535;

// The whole rebuild of a canvas's meshes from its element array. The caller
// passes a count of 0 when the canvas's inherited alpha is 0 or less.
void RebuildCanvasBatches(const CanvasElement* elements, int32_t count, float canvasAlpha, CanvasBatchMap& batches);
// Destroys every batch's mesh at once and frees its materials and property
// blocks; nested markers are rewritten by the next fill.
void ClearCanvasBatches(CanvasBatchMap& batches);
// Writes the drawn elements in draw order into `out` (room for `count`) and
// answers how many.
int32_t SortCanvasElements(const CanvasElement* elements, int32_t count, CanvasElement* out);
// The depth of element j against the layers built so far; -1 when it draws
// nothing.
int32_t ComputeElementDepth(const CanvasElement* elements, int32_t j, const std::vector<DepthLayer>& layers);
// The anchor of `layer` when element j must draw after it, else -1.
int32_t LayerOverlapDepth(const DepthLayer& layer, const CanvasElement* elements, int32_t j);
// Appends the groups of the sorted elements.
void BuildElementGroups(const CanvasElement* sorted, int32_t count, std::vector<ElementGroup>& groups);
// Fills one batch from its groups.
void BuildBatchedMesh(const ElementGroup* groups, int32_t groupCount, CanvasBatch& batch, float canvasAlpha);

} // namespace UI
