#include "Runtime/Meshes/RendererBatcher.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <algorithm>

namespace
{
constexpr int kKindCount = 256;
RendererBatchDrawer s_Drawers[kKindCount] = {};

// Kinds whose geometry can be merged: meshes and sprites. Particle systems
// join once their renderer exists.
bool KindBatches(RendererType kind) { return kind == kRendererMesh || kind == kRendererSprite; }
} // namespace

void SetRendererBatchDrawer(RendererType kind, RendererBatchDrawer drawer) { s_Drawers[kind] = drawer; }

RendererBatchDrawer GetRendererBatchDrawer(RendererType kind) { return s_Drawers[kind]; }


RendererBatcher::RendererBatcher() { m_Instances.reserve(128); }

void RendererBatcher::Add(BaseRenderer& renderer, int subsetIndex, const ChannelBindings* channels, const Matrix4x4f& matrix, int transformType)
{
    const RendererType kind = renderer.GetRendererType();
    // Pointers differ for equal bindings of different passes; equal values
    // draw alike, so they stay in one run.
    const bool sameChannels = m_Channels == channels || (m_Channels != nullptr && channels != nullptr && *m_Channels == *channels);
    if (!sameChannels || kind != m_Kind)
        Flush();
    m_Channels = channels;
    m_Kind = kind;
    GfxDevice& device = GetGfxDevice();
    const bool batchable = m_BatchingEnabled && channels != nullptr && (channels->GetSourceMask() & (1u << kShaderChannelVertex)) != 0 &&
                           !device.IsPositionRequiredForTexGenAny() && !device.IsNormalRequiredForTexGenAny() && KindBatches(kind) &&
                           s_Drawers[kind] != nullptr;
    if (batchable)
    {
        BatchInstanceData& instance = m_Instances.emplace_back();
        instance.xform = matrix;
        instance.renderer = &renderer;
        instance.subsetIndex = subsetIndex;
        instance.transformType = transformType;
        return;
    }
    if (channels == nullptr)
        return;
    SetupObjectMatrix(matrix, transformType);
    renderer.Render(subsetIndex, *channels);
}

void RendererBatcher::Flush()
{
    const size_t count = m_Instances.size();
    if (count == 1)
    {
        const BatchInstanceData& only = m_Instances.front();
        SetupObjectMatrix(only.xform, only.transformType);
        only.renderer->Render(only.subsetIndex, *m_Channels);
    }
    else if (count > 1)
    {
        if (RendererBatchDrawer drawer = s_Drawers[m_Kind])
            drawer(m_Instances.data(), count, *m_Channels);
    }
    m_Instances.clear();
    m_Channels = nullptr;
    m_Kind = kRendererUnknown;
}

void DrawRenderersInSortingOrder(Renderer* const* renderers, size_t count, RendererBatcher& batcher)
{
    std::vector<Renderer*, StlAllocatorWithLabel<Renderer*, kMemTempAlloc>> order;
    order.reserve(count);
    for (size_t i = 0; i < count; ++i)
        if (renderers[i] != nullptr && renderers[i]->GetEnabled() && renderers[i]->GetVisible())
            order.push_back(renderers[i]);
    std::stable_sort(order.begin(), order.end(), [](const Renderer* a, const Renderer* b) {
        if (a->GetSortingLayerIndex() != b->GetSortingLayerIndex())
            return a->GetSortingLayerIndex() < b->GetSortingLayerIndex();
        return a->GetSortingOrder() < b->GetSortingOrder();
    });
    const Material* lastMaterial = nullptr;
    uint32_t lastProperties = 0;
    const ChannelBindings* channels = nullptr;
    for (Renderer* renderer : order)
    {
        renderer->GetWorldAABB(); // refreshes the world matrix
        for (int m = 0; m < renderer->GetMaterialCount(); ++m)
        {
            Material* material = renderer->GetMaterial(m);
            if (material == nullptr)
                continue;
            // The pass and the property block apply to a whole batch: a new
            // one ends the batch before it is set.
            if (material != lastMaterial || renderer->GetCustomPropertiesHash() != lastProperties || channels == nullptr)
            {
                batcher.Flush();
                channels = material->SetPass(0);
                lastMaterial = material;
                lastProperties = renderer->GetCustomPropertiesHash();
            }
            if (channels == nullptr)
                continue;
            batcher.Add(*renderer, renderer->GetSubsetIndex(m), channels, renderer->GetWorldMatrix(), renderer->GetTransformType());
        }
    }
    batcher.Flush();
}
