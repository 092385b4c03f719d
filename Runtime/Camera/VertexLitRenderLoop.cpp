#include "Runtime/Camera/VertexLitRenderLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Meshes/RendererBatcher.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Textures/LightmapSettings.h"

namespace
{
int InstanceIDOf(const Object* o) { return o != nullptr ? o->GetInstanceID() : 0; }

struct VertexSortItem
{
    int16_t layer, order;
    int32_t queue;
    uint8_t firstPass;
    uint16_t lightmap;
    int32_t staticBatchKey;
    uint16_t materialIndex;
    int32_t materialID;
    uint8_t pass;
    float distance;
    uint16_t distanceSortOrder;
    RenderPassData entry;
};

bool OpaqueLess(const VertexSortItem& a, const VertexSortItem& b)
{
    if (a.layer != b.layer)
        return a.layer < b.layer;
    if (a.order != b.order)
        return a.order < b.order;
    if (a.queue != b.queue)
        return a.queue < b.queue;
    if (a.firstPass != b.firstPass)
        return a.firstPass > b.firstPass;
    if (a.lightmap != b.lightmap)
        return a.lightmap < b.lightmap;
    if (a.staticBatchKey != b.staticBatchKey)
        return a.staticBatchKey < b.staticBatchKey;
    if (a.staticBatchKey == 0 && a.materialIndex != b.materialIndex)
        return a.materialIndex < b.materialIndex;
    if (a.materialID != b.materialID)
        return a.materialID < b.materialID;
    if (a.pass != b.pass)
        return a.pass < b.pass;
    if (a.distance != b.distance)
        return a.distance > b.distance;
    if (a.distanceSortOrder != b.distanceSortOrder)
        return a.distanceSortOrder > b.distanceSortOrder;
    return a.entry.recordIndex < b.entry.recordIndex;
}

bool TransparentLess(const VertexSortItem& a, const VertexSortItem& b)
{
    if (a.layer != b.layer)
        return a.layer < b.layer;
    if (a.order != b.order)
        return a.order < b.order;
    if (a.queue != b.queue)
        return a.queue < b.queue;
    if (a.distance != b.distance)
        return a.distance < b.distance;
    if (a.distanceSortOrder != b.distanceSortOrder)
        return a.distanceSortOrder < b.distanceSortOrder;
    if (a.firstPass != b.firstPass)
        return a.firstPass > b.firstPass;
    if (a.lightmap != b.lightmap)
        return a.lightmap < b.lightmap;
    if (a.staticBatchKey != b.staticBatchKey)
        return a.staticBatchKey < b.staticBatchKey;
    if (a.staticBatchKey == 0 && a.materialIndex != b.materialIndex)
        return a.materialIndex < b.materialIndex;
    if (a.materialID != b.materialID)
        return a.materialID < b.materialID;
    if (a.pass != b.pass)
        return a.pass < b.pass;
    return a.entry.recordIndex < b.entry.recordIndex;
}

// The object's lightmap names an entry of the lightmap settings that has a
// texture.
bool HasLightmapTexture(int lightmapIndex)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr || lightmapIndex < 0 || lightmapIndex >= 254)
        return false;
    const std::vector<LightmapData>& maps = settings->GetLightmaps();
    return size_t(lightmapIndex) < maps.size() && maps[size_t(lightmapIndex)].m_Lightmap.GetInstanceID() != 0;
}

struct VertexBatchState
{
    int rendererType = -1;
    int transformType = 0;
    float inverseScale = 1.0f;
    float lodFade = 0.0f;
    const Material* material = nullptr;
    const Shader* shader = nullptr;
    int subShader = -1;
    int pass = -1;
    const ForwardLightsBlock* lights = nullptr;
    int lightmapIndex = 255;
    Vector4f lightmapST{1.0f, 1.0f, 0.0f, 0.0f};
    uint32_t propertiesHash = 0;

    bool Matches(const VertexBatchState& o) const
    {
        if ((lights == nullptr) != (o.lights == nullptr))
            return false;
        if (lights != nullptr)
        {
            if (lights->vertexLightCount != o.lights->vertexLightCount)
                return false;
            for (int i = 0; i < lights->vertexLightCount; ++i)
                if (lights->GetLights()[i] != o.lights->GetLights()[i])
                    return false;
        }
        return rendererType == o.rendererType && transformType == o.transformType && material == o.material && shader == o.shader &&
               subShader == o.subShader && pass == o.pass && std::fabs(inverseScale - o.inverseScale) <= 0.000001f &&
               std::fabs(lodFade - o.lodFade) <= 0.0625f && lightmapIndex == o.lightmapIndex && lightmapST.x == o.lightmapST.x &&
               lightmapST.y == o.lightmapST.y && lightmapST.z == o.lightmapST.z && lightmapST.w == o.lightmapST.w && propertiesHash == o.propertiesHash;
    }
};
} // namespace

void SortVertexLitPasses(const RenderObjectDataList& records, std::vector<RenderPassData>& passes, bool opaque)
{
    std::vector<VertexSortItem> items;
    items.reserve(passes.size());
    for (const RenderPassData& p : passes)
    {
        const RenderObjectData& r = records[size_t(p.recordIndex)];
        items.push_back(VertexSortItem{r.GetSortingLayer(), r.GetSortingOrder(), r.queue, uint8_t((p.data & kVertexPassFirstBit) != 0 ? 1 : 0),
                                       uint16_t(r.lightmapIndex), r.staticBatchKey, r.materialIndex, InstanceIDOf(r.material),
                                       uint8_t(p.data & 0xFF), SortKeyDistance(r.distance), uint16_t(r.distanceSortOrder), p});
    }
    std::sort(items.begin(), items.end(), opaque ? &OpaqueLess : &TransparentLess);
    for (size_t i = 0; i < items.size(); ++i)
        passes[i] = items[i].entry;
}

void RenderVertexLit(RenderLoop& loop, const RenderObjectDataList& records, bool opaque, bool clearTarget)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    Camera& camera = loop.GetCamera();
    QualitySettings* quality = GetQualitySettingsPtr();
    const QualitySetting* level = quality != nullptr ? quality->GetCurrentLevel() : nullptr;
    const uint32_t allowed = level != nullptr && level->softVegetation ? 1u : 0u;
    const CullResults* cull = loop.GetCullResults();
    const ActiveLights* activeLights = cull != nullptr ? cull->activeLights.get() : nullptr;
    static const ActiveLights kNoLights;
    const ActiveLights& lights = activeLights != nullptr ? *activeLights : kNoLights;

    std::vector<int> subShaders(records.size(), -1);
    std::vector<size_t> blockOffsets(records.size(), 0);
    std::vector<uint8_t> lightBlocks;
    lightBlocks.reserve(records.size() * (sizeof(ForwardLightsBlock) + 3 * sizeof(void*)));
    std::vector<RenderPassData> passes;
    passes.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i)
    {
        const RenderObjectData& record = records[i];
        Shader* shader = record.shader;
        if (shader != nullptr)
            shader->ParseIfNeeded();
        const Prismcode::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        if (runtime == nullptr || record.visibleNode == nullptr)
            continue;
        const bool lightmapped = HasLightmapTexture(record.lightmapIndex);
        int sub = record.subShaderIndex;
        if (sub < 0)
        {
            sub = runtime->GetPathSubShader(lightmapped ? Prismcode::kRenderPathVertexLightmaps : Prismcode::kRenderPathVertex);
            // As in the forward loop: a shader made only of unlit passes
            // names no path, and its active subshader draws them.
            if (sub < 0 && runtime->GetPathSubShader(Prismcode::kRenderPathForward) < 0)
                sub = runtime->GetActiveSubShaderIndex();
        }
        if (sub < 0 || sub >= runtime->GetSubShaderCount())
            continue;
        subShaders[i] = sub;
        const VisibleNode& node = *record.visibleNode;
        const int* nodeLights = nullptr;
        int nodeLightCount = 0;
        if (cull != nullptr)
            cull->GetNodeLights(node, nodeLights, nodeLightCount);
        // Vertex lights only: the block's add-light list stays empty.
        blockOffsets[i] = FindForwardLightsForObject(lightBlocks, nodeLights, nodeLightCount, lights, MakeLightRendererRecord(node), lightmapped,
                                                     false, true, 0, true, ColorRGBAf(0, 0, 0, 0));
        const Prismcode::SubShader& subShader = runtime->GetSubShader(sub);
        int count = 0;
        for (int p = 0; p < subShader.GetPassCount(); ++p)
        {
            const Prismcode::Pass& pass = *subShader.GetPass(p);
            if (IsPassUsedByForwardLoop(allowed, pass.GetFlags() & 0xFFFF, pass.GetLightMode(), lightmapped, false, true, false))
                ++count;
        }
        bool first = true;
        for (int p = 0; p < subShader.GetPassCount(); ++p)
        {
            const Prismcode::Pass& pass = *subShader.GetPass(p);
            if (!IsPassUsedByForwardLoop(allowed, pass.GetFlags() & 0xFFFF, pass.GetLightMode(), lightmapped, false, true, false))
                continue;
            RenderPassData entry;
            entry.recordIndex = int32_t(i);
            entry.data = uint32_t(p & 0xFF) | (first ? kVertexPassFirstBit : 0u) | (count >= 2 ? kVertexPassMultipleBit : 0u);
            passes.push_back(entry);
            first = false;
        }
    }
    SortVertexLitPasses(records, passes, opaque);

    device.SetViewMatrix(loop.GetWorldToCamera().GetPtr());
    if (clearTarget)
        camera.Clear(false);
    const RenderSettings* settings = GetRenderSettingsPtr();
    RendererBatcher batcher;
    VertexBatchState previous;
    const ChannelBindings* channels = nullptr;
    bool havePrevious = false;
    int lastQueue = loop.GetQueueStart();
    bool renderablesBefore = true;
    RenderManager& manager = GetRenderManager();
    for (const RenderPassData& entry : passes)
    {
        const RenderObjectData& record = records[size_t(entry.recordIndex)];
        if ((record.queue > lastQueue || renderablesBefore) && !manager.GetCameraRenderables().empty())
        {
            batcher.Flush();
            manager.DrawCameraRenderables(camera, loop.GetQueueStart(), record.queue, true);
        }
        if (record.queue > lastQueue)
            lastQueue = record.queue;
        renderablesBefore = false;
        BaseRenderer& renderer = *record.visibleNode->renderer;
        VertexBatchState state;
        state.rendererType = renderer.GetRendererType();
        state.transformType = record.visibleNode->transformType;
        state.inverseScale = record.visibleNode->inverseScale;
        state.lodFade = record.visibleNode->lodFade;
        state.material = record.material;
        state.shader = record.shader;
        state.subShader = subShaders[size_t(entry.recordIndex)];
        state.pass = int(entry.data & 0xFF);
        state.lights = reinterpret_cast<const ForwardLightsBlock*>(lightBlocks.data() + blockOffsets[size_t(entry.recordIndex)]);
        state.lightmapIndex = record.lightmapIndex;
        // A statically batched renderer's lightmap coordinates are in the
        // batch's vertices.
        state.lightmapST = renderer.GetStaticBatchMeshID() != 0 ? Vector4f(1.0f, 1.0f, 0.0f, 0.0f) : renderer.m_LightmapTilingOffset;
        state.propertiesHash = renderer.GetCustomPropertiesHash();
        const bool multiple = renderer.GetStaticBatchMeshID() == 0 && (entry.data & kVertexPassMultipleBit) != 0;
        if (!havePrevious || multiple || !state.Matches(previous) || channels == nullptr)
        {
            batcher.Flush();
            previous = state;
            havePrevious = true;
            if (settings != nullptr)
                settings->SetupAmbient();
            SetObjectScaleAndLODFade(device, state.lodFade, state.inverseScale);
            device.SetWorldMatrix(Matrix4x4f::identity().GetPtr());
            SetupLightmaps(GetLightmapSettingsPtr(), state.lightmapIndex, state.lightmapST, true);
            SetupVertexLights(state.lights->vertexLightCount, state.lights->GetLights() + state.lights->addLightCount);
            CustomPropertiesOverride lent;
            renderer.ApplyCustomProperties(*record.material, record.shader, state.subShader, lent);
            channels = record.material->SetPassWithShader(state.pass, record.shader, state.subShader);
        }
        if (channels == nullptr)
            continue;
        batcher.Add(renderer, record.subsetIndex, channels, record.visibleNode->worldMatrix, record.visibleNode->transformType);
    }
    batcher.Flush();
    device.SetViewMatrix(loop.GetWorldToCamera().GetPtr());
    if (!manager.GetCameraRenderables().empty())
        manager.DrawCameraRenderables(camera, loop.GetQueueStart(), loop.GetQueueEnd(), false);
}
