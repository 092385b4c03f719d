#include "Runtime/Meshes/RendererBatcher.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <algorithm>

namespace
{
constexpr int kKindCount = 256;
RendererBatchDrawer s_Drawers[kKindCount] = {};

// Kinds whose geometry can be merged: meshes, sprites and particle systems.
// A mesh-mode particle system is queued too: drawn at once it would come
// before the particle systems queued ahead of it; the particle drawer draws
// it on its own, in its place.
bool KindBatches(RendererType kind) { return kind == kRendererMesh || kind == kRendererSprite || kind == kRendererParticleSystem; }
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
    // One pass reads what sorting needs into compact keys: sorting layer,
    // then sorting order (both signed, biased to sort as unsigned), then the
    // given position, which keeps ties in order.
    struct Entry
    {
        uint64_t key;
        Renderer* renderer;
    };
    std::vector<Entry, StlAllocatorWithLabel<Entry, kMemTempAlloc>> order;
    order.reserve(count);
    // The renderers lie apart in memory: each is fetched a few ahead.
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < count; ++i)
    {
        if (i + kAhead < count && renderers[i + kAhead] != nullptr)
            renderers[i + kAhead]->PrefetchDrawFields(true);
        Renderer* r = renderers[i];
        if (r == nullptr || !r->GetEnabled() || !r->GetVisible())
            continue;
        const uint64_t layer = uint16_t(r->GetSortingLayerIndex()) ^ 0x8000u;
        const uint64_t sortingOrder = uint16_t(r->GetSortingOrder()) ^ 0x8000u;
        order.push_back(Entry{layer << 48 | sortingOrder << 32 | uint32_t(i), r});
    }
    auto byKey = [](const Entry& a, const Entry& b) { return a.key < b.key; };
    if (!std::is_sorted(order.begin(), order.end(), byKey))
        std::sort(order.begin(), order.end(), byKey);
    const Material* lastMaterial = nullptr;
    int32_t lastMaterialID = 0;
    uint32_t lastProperties = 0;
    const ChannelBindings* channels = nullptr;
    const size_t drawn = order.size();
    for (size_t i = 0; i < drawn; ++i)
    {
        // The fields of a renderer further ahead, then the materials of a
        // nearer one, whose vector those fields hold.
        if (i + 2 * kAhead < drawn)
            order[i + 2 * kAhead].renderer->PrefetchDrawFields(false);
        if (i + kAhead < drawn)
            order[i + kAhead].renderer->PrefetchMaterials();
        const Entry& entry = order[i];
        Renderer* renderer = entry.renderer;
        renderer->GetWorldAABB(); // refreshes the world matrix
        for (int m = 0; m < renderer->GetMaterialCount(); ++m)
        {
            // Runs share their material: the reference is resolved only
            // when it names another one.
            const PPtr<Material> reference = renderer->GetMaterial(m);
            const int32_t materialID = reference.GetInstanceID();
            Material* material = materialID != 0 && materialID == lastMaterialID ? const_cast<Material*>(lastMaterial)
                                                                                  : static_cast<Material*>(reference);
            if (material == nullptr)
                continue;
            // The pass and the property block apply to a whole batch: a new
            // one ends the batch before it is set.
            if (material != lastMaterial || renderer->GetCustomPropertiesHash() != lastProperties || channels == nullptr)
            {
                batcher.Flush();
                channels = material->SetPass(0);
                lastMaterial = material;
                lastMaterialID = materialID;
                lastProperties = renderer->GetCustomPropertiesHash();
            }
            if (channels == nullptr)
                continue;
            batcher.Add(*renderer, renderer->GetSubsetIndex(m), channels, renderer->GetWorldMatrix(), renderer->GetTransformType());
        }
    }
    batcher.Flush();
}
