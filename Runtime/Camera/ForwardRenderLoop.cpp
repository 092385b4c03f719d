#include "Runtime/Camera/ForwardRenderLoop.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Meshes/RendererBatcher.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <algorithm>
#include <cmath>
#include <limits>

float SortKeyDistance(float distance)
{
    return std::isnan(distance) ? std::numeric_limits<float>::infinity() : distance;
}

bool OpaqueRecordLess(const RenderQueueRecord& a, const RenderQueueRecord& b)
{
    if (a.queue != b.queue)
        return a.queue < b.queue;
    const float da = SortKeyDistance(a.distance), db = SortKeyDistance(b.distance);
    if (da != db)
        return da < db;
    return a.order < b.order;
}

bool TransparentRecordLess(const RenderQueueRecord& a, const RenderQueueRecord& b)
{
    if (a.queue != b.queue)
        return a.queue < b.queue;
    if (a.sortingLayer != b.sortingLayer)
        return a.sortingLayer < b.sortingLayer;
    if (a.sortingOrder != b.sortingOrder)
        return a.sortingOrder < b.sortingOrder;
    const float da = SortKeyDistance(a.distance), db = SortKeyDistance(b.distance);
    if (da != db)
        return da > db;
    return a.order < b.order;
}

void BuildRenderQueues(const Camera& camera, Renderer* const* renderers, size_t count, std::vector<RenderQueueRecord>& opaque,
                       std::vector<RenderQueueRecord>& transparent)
{
    opaque.clear();
    transparent.clear();
    const Matrix4x4f worldToCamera = camera.GetWorldToCameraMatrix();
    uint32_t order = 0;
    for (size_t i = 0; i < count; ++i)
    {
        Renderer* renderer = renderers[i];
        if (renderer == nullptr)
            continue;
        // Camera space looks down -z: the distance in front is -z.
        const Vector3f centre = renderer->GetWorldAABB().m_Center;
        const float distance = -worldToCamera.MultiplyPoint3(centre).z;
        for (int m = 0; m < renderer->GetMaterialCount(); ++m)
        {
            Material* material = renderer->GetMaterial(m);
            if (material == nullptr)
                continue;
            RenderQueueRecord record;
            record.renderer = renderer;
            record.material = material;
            record.queue = material->GetActualRenderQueue();
            record.materialIndex = m;
            record.sortingLayer = renderer->GetSortingLayerIndex();
            record.sortingOrder = renderer->GetSortingOrder();
            record.distance = distance;
            record.order = order++;
            (record.queue >= kTransparentQueueStart ? transparent : opaque).push_back(record);
        }
    }
    std::sort(opaque.begin(), opaque.end(), &OpaqueRecordLess);
    std::sort(transparent.begin(), transparent.end(), &TransparentRecordLess);
}

void DrawRenderQueue(const std::vector<RenderQueueRecord>& records, RendererBatcher& batcher)
{
    const Material* lastMaterial = nullptr;
    uint32_t lastProperties = 0;
    const ChannelBindings* channels = nullptr;
    for (const RenderQueueRecord& record : records)
    {
        Renderer& renderer = *record.renderer;
        // The pass and the property block apply to a whole batch: a new one
        // ends the batch before it is set.
        if (record.material != lastMaterial || renderer.GetCustomPropertiesHash() != lastProperties || channels == nullptr)
        {
            batcher.Flush();
            channels = record.material->SetPass(0);
            lastMaterial = record.material;
            lastProperties = renderer.GetCustomPropertiesHash();
        }
        if (channels == nullptr)
            continue;
        batcher.Add(renderer, renderer.GetSubsetIndex(record.materialIndex), channels, renderer.GetWorldMatrix(), renderer.GetTransformType());
    }
    batcher.Flush();
}

void RenderForwardScene(Camera& camera)
{
    if (!IsGfxDevice())
        return;
    CullResults cull;
    CullRendererScene(camera, cull);
    std::vector<RenderQueueRecord> opaque, transparent;
    BuildRenderQueues(camera, cull.visible.data(), cull.GetCount(), opaque, transparent);
    RendererBatcher batcher;
    DrawRenderQueue(opaque, batcher);
    DrawRenderQueue(transparent, batcher);
}

void InstallForwardRenderLoop() { SetCameraSceneDrawer(&RenderForwardScene); }
