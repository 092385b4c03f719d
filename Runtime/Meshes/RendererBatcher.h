#pragma once
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/ChannelBindings.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Meshes/MeshDrawing.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One queued draw: where the renderer is drawn, which of its subsets, and how
// its transform is scaled.
struct BatchInstanceData
{
    Matrix4x4f xform;
    BaseRenderer* renderer = nullptr;
    int32_t subsetIndex = 0;
    int32_t transformType = 0;
};

// Draws two or more queued instances of one renderer kind with one set of
// channel bindings.
using RendererBatchDrawer = void (*)(const BatchInstanceData* instances, size_t count, const ChannelBindings& channels);

// The drawer of a kind; null (the default) draws a kind's instances one by
// one. Sprite renderers register theirs with the renderer module; mesh and
// particle renderers with theirs.
void SetRendererBatchDrawer(RendererType kind, RendererBatchDrawer drawer);
RendererBatchDrawer GetRendererBatchDrawer(RendererType kind);

// Collects consecutive draws of one renderer kind with the same channel
// bindings during a render-queue walk and hands each run to its kind's batch
// drawer; a draw that cannot be batched is drawn at once.
class RendererBatcher
{
public:
    RendererBatcher();
    RendererBatcher(const RendererBatcher&) = delete;
    RendererBatcher& operator=(const RendererBatcher&) = delete;

    // `channels` must stay valid until the next Add or Flush.
    void Add(BaseRenderer& renderer, int subsetIndex, const ChannelBindings* channels, const Matrix4x4f& matrix, int transformType);
    void Flush();

    size_t GetQueuedCount() const { return m_Instances.size(); }
    RendererType GetQueuedKind() const { return m_Kind; }
    // Off draws every instance alone, as if no kind had a batch drawer.
    void SetBatchingEnabled(bool enabled) { m_BatchingEnabled = enabled; }

private:
    std::vector<BatchInstanceData, StlAllocatorWithLabel<BatchInstanceData, kMemRenderer>> m_Instances;
    const ChannelBindings* m_Channels = nullptr;
    RendererType m_Kind = kRendererUnknown;
    bool m_BatchingEnabled = true;
};

class Renderer;

// Until cameras own the render loop: draws each enabled, visible renderer's
// materials (first pass) in the order of sorting layer, then sorting order
// (ties keep the given order), through the batcher; a change of material or
// of property block ends the batch being collected. The caller has set the
// view and projection.
void DrawRenderersInSortingOrder(Renderer* const* renderers, size_t count, RendererBatcher& batcher);
