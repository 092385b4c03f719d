#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/ShadowMaps.h"
#include "Runtime/Core/Intersection.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Meshes/RendererBatcher.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"

namespace
{
int VectorSlot(const char* name)
{
    int index = -1;
    FindBuiltinVectorParam(name, index);
    return index;
}

bool IsEmptyBox(const AABB& box) { return !(box.m_Extent.x >= 0.0f) || !(box.m_Extent.y >= 0.0f) || !(box.m_Extent.z >= 0.0f); }

void Grow(Vector3f& mn, Vector3f& mx, const AABB& box)
{
    const Vector3f a = box.GetMin(), b = box.GetMax();
    mn = Vector3f(std::min(mn.x, a.x), std::min(mn.y, a.y), std::min(mn.z, a.z));
    mx = Vector3f(std::max(mx.x, b.x), std::max(mx.y, b.y), std::max(mx.z, b.z));
}

// One renderer's material slots that have a shadow-caster pass.
struct Caster
{
    BaseRenderer* renderer;
    AABB bounds;
};

// The shadow-casting nodes of the light's layers whose bounds, swept along
// the light, reach the camera's shadow range: the range's planes that face
// away from the light are dropped, since a caster behind them still throws
// its shadow in.
void CullDirectionalCasters(const ShadowCullData& cull, const Light& light, std::vector<Caster>& out)
{
    const Vector3f towardsLight = -light.GetWorldDirection();
    Plane planes[6];
    int count = 0;
    for (const Plane& p : cull.shadowCullPlanes)
        if (Dot(p.normal, towardsLight) <= 0.0f)
            planes[count++] = p;
    RendererScene& scene = GetRendererScene();
    const SceneNode* lists[2] = {scene.GetStaticNodes(), scene.GetDynamicNodes()};
    const AABB* bounds[2] = {scene.GetStaticBounds(), scene.GetDynamicBounds()};
    const int counts[2] = {scene.GetStaticNodeCount(), scene.GetDynamicNodeCount()};
    for (int l = 0; l < 2; ++l)
        for (int i = 0; i < counts[l]; ++i)
        {
            const SceneNode& node = lists[l][i];
            if (node.renderer == nullptr || node.disabled || !node.renderer->m_CastShadows)
                continue;
            if ((LayerBit(node.layer) & light.GetCullingMask()) == 0)
                continue;
            if (!IntersectAABBPlanes(bounds[l][i], planes, count))
                continue;
            out.push_back(Caster{node.renderer, bounds[l][i]});
        }
}

void DrawShadowCasters(const std::vector<Caster>& casters)
{
    GfxDevice& device = GetGfxDevice();
    device.SetObjectInverseScale(1.0f);
    RendererBatcher batcher;
    for (const Caster& caster : casters)
    {
        BaseRenderer& renderer = *caster.renderer;
        renderer.GetWorldAABB();
        for (int m = 0; m < renderer.GetMaterialCount(); ++m)
        {
            Material* material = renderer.GetMaterialAt(m);
            Shader* shader = material != nullptr ? material->GetShader() : nullptr;
            if (shader == nullptr)
                continue;
            shader->ParseIfNeeded();
            const int sub = shader->GetActiveSubShaderIndex();
            if (sub < 0 || shader->GetShadowCasterPass(sub) == nullptr)
                continue;
            batcher.Flush();
            const VertexChannelMap* channels = material->SetShadowCasterPassWithShader(shader, sub);
            if (channels == nullptr)
                continue;
            batcher.Add(renderer, renderer.GetSubsetIndex(m), channels, renderer.GetWorldMatrix(), renderer.GetTransformType());
        }
    }
    batcher.Flush();
}
} // namespace

void PointShadowNearFar(float range, float& nearPlane, float& farPlane)
{
    nearPlane = std::min(0.01f, range * 0.01f);
    farPlane = range * 1.01f;
}

Matrix4x4f CubeFaceView(int face, const Vector3f& position)
{
    static const float kRows[6][3][3] = {
        {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},  {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    };
    face = std::clamp(face, 0, 5);
    Matrix4x4f view;
    view.SetIdentity();
    for (int r = 0; r < 3; ++r)
    {
        const Vector3f row(kRows[face][r][0], kRows[face][r][1], kRows[face][r][2]);
        view.Get(r, 0) = row.x;
        view.Get(r, 1) = row.y;
        view.Get(r, 2) = row.z;
        view.Get(r, 3) = -Dot(row, position);
    }
    return view;
}

bool ShadowsEnabledForFrame()
{
    QualitySettings* quality = GetQualitySettingsPtr();
    const QualitySetting* level = quality != nullptr ? quality->GetCurrentLevel() : nullptr;
    return IsGfxDevice() && DeviceSupportsShadows() && level != nullptr && level->shadows > 0 && level->shadowDistance > 0.0f;
}

namespace
{
// The shadow-casting nodes of the light's layers (and the camera's) whose
// bounds pass `inside`.
template<class Inside>
void CullLocalCasters(const ShadowCullData& cull, const Light& light, const Inside& inside, std::vector<Caster>& out)
{
    const uint32_t mask = light.GetCullingMask() & (cull.camera != nullptr ? cull.camera->GetCullingMask() : ~0u);
    RendererScene& scene = GetRendererScene();
    const SceneNode* lists[2] = {scene.GetStaticNodes(), scene.GetDynamicNodes()};
    const AABB* bounds[2] = {scene.GetStaticBounds(), scene.GetDynamicBounds()};
    const int counts[2] = {scene.GetStaticNodeCount(), scene.GetDynamicNodeCount()};
    for (int l = 0; l < 2; ++l)
        for (int i = 0; i < counts[l]; ++i)
        {
            const SceneNode& node = lists[l][i];
            if (node.renderer == nullptr || node.disabled || !node.renderer->m_CastShadows || (LayerBit(node.layer) & mask) == 0)
                continue;
            if (inside(bounds[l][i]))
                out.push_back(Caster{node.renderer, bounds[l][i]});
        }
}

Matrix4x4f ShadowBiasMatrix()
{
    Matrix4x4f bias;
    bias.SetIdentity();
    for (int i = 0; i < 3; ++i)
    {
        bias.Get(i, i) = 0.5f;
        bias.Get(i, 3) = 0.5f;
    }
    return bias;
}

void SetShadowProjectionParams(float nearPlane, float farPlane)
{
    static const int32_t kShadowProjectionParams = FastPropertyName("_ShadowProjectionParams").index;
    Prismcode::GetGlobalProperties()->SetVectorXYZW(kShadowProjectionParams, 0.0f, nearPlane, farPlane, 0.0f);
}

// A temporary shadow map of the light's size and format within the video
// memory budget, created, or null.
RenderTexture* MakeShadowMapTexture(const ShadowCullData& cull, const ActiveLight& active, int format, bool cube, bool bilinear)
{
    const Light& light = *active.light;
    const GraphicsCaps& caps = gGraphicsCaps;
    ShadowMapSizeQuery query;
    query.lightType = light.GetType();
    query.cameraWidth = cull.viewWidth;
    query.cameraHeight = cull.viewHeight;
    query.screenWidth = active.screenRect.width;
    query.screenHeight = active.screenRect.height;
    query.resolutionShift = ShadowResolutionShift(light.GetShadowResolution());
    query.splitCount = 1;
    query.videoMemoryMB = GetShadowVideoMemoryMB(caps);
    query.maxRenderTextureSize = caps.renderbufferSizeLimit;
    query.maxCubeMapSize = caps.cubeMapSizeLimit;
    int width = 0, height = 0;
    CalculateShadowMapSize(query, width, height);
    // Depth format 2: a 24-bit depth surface.
    constexpr int kDepth24 = 2;
    int64_t (*estimate)(int, int) = nullptr;
    if (cube)
        estimate = [](int w, int h) { return RenderTexture::EstimateMemorySize(w, h, 1, kRTFormatCodeARGB32, kDepth24, kTexDimCUBE, false) / 1024; };
    else if (format == kRTFormatCodeShadowMap)
        estimate = [](int w, int h) { return RenderTexture::EstimateMemorySize(w, h, 1, kRTFormatCodeShadowMap, kDepth24, kTexDim2D, false) / 1024; };
    else
        estimate = [](int w, int h) { return RenderTexture::EstimateMemorySize(w, h, 1, kRTFormatCodeDepth, kDepth24, kTexDim2D, false) / 1024; };
    if (!ApplyShadowMapMemoryBudget(width, height, query.videoMemoryMB, 0, estimate))
        return nullptr;
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    RenderTexture* map = pool != nullptr ? pool->GetTempBuffer(width, height, kDepth24, format, cube ? kTempBufferCube : 0u, 0, 1) : nullptr;
    if (map == nullptr)
        return nullptr;
    map->SetFilterMode(format == kRTFormatCodeShadowMap && bilinear ? 1 : 0);
    map->ApplySettings();
    if (!map->IsCreated() && !map->Create())
    {
        ReleaseTemporaryRenderTexture(map);
        return nullptr;
    }
    return map;
}

// A spot light's perspective map: depth seen from the light out to its
// range.
RenderTexture* RenderSpotShadowMap(const ShadowCullData& cull, const ActiveLight& active, Matrix4x4f& worldToShadow)
{
    const Light& light = *active.light;
    const float range = light.GetRange();
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1, 1, -1));
    const Matrix4x4f view = flip * light.GetWorldToLocalMatrix();
    Matrix4x4f cullProjection;
    cullProjection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), 0.0001f, range);
    Plane planes[6];
    ExtractProjectionPlanes(cullProjection * view, planes);
    std::vector<Caster> casters;
    casters.reserve(64);
    CullLocalCasters(cull, light, [&](const AABB& b) { return IntersectAABBFrustum(b, planes); }, casters);
    if (casters.empty())
        return nullptr;
    const GraphicsCaps& caps = gGraphicsCaps;
    const int format = caps.hasNativeShadowMap ? kRTFormatCodeShadowMap : kRTFormatCodeDepth;
    RenderTexture* map = MakeShadowMapTexture(cull, active, format, false, light.GetShadows() == 2);
    if (map == nullptr)
        return nullptr;
    const float nearPlane = range * 0.04f;
    Matrix4x4f projection;
    projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), nearPlane, range);
    worldToShadow = ShadowBiasMatrix() * projection * view;
    GfxDevice& device = GetGfxDevice();
    const bool srgb = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    RenderTexture::SetActive(map);
    const float white[4] = {1, 1, 1, 1};
    device.Clear(kGfxClearAll, white, 1.0f, 0);
    device.SetProjectionMatrix(projection.GetPtr());
    device.SetViewMatrix(view.GetPtr());
    device.SetViewport(0, 0, map->GetWidth(), map->GetHeight());
    static const int kShadowBias = VectorSlot("tevlo_LightShadowBias");
    if (kShadowBias >= 0)
        device.GetBuiltinParamValues().SetVectorParam(kShadowBias, light.GetShadowBias(), 0.0f, 0.0f, 0.0f);
    SetShadowProjectionParams(nearPlane, range);
    DrawShadowCasters(casters);
    device.SetSRGBWrite(srgb);
    return map;
}

// A point light's cube map: each face holds the casters' distance to the
// light over its range, as the casters' shader writes it.
RenderTexture* RenderPointShadowMap(const ShadowCullData& cull, const ActiveLight& active, Matrix4x4f& worldToShadow)
{
    const Light& light = *active.light;
    const GraphicsCaps& caps = gGraphicsCaps;
    if (!caps.hasRenderToCubemap)
        return nullptr;
    const float range = light.GetRange();
    const Vector3f position = light.GetWorldPosition();
    std::vector<Caster> casters;
    casters.reserve(64);
    const Sphere sphere(position, range);
    CullLocalCasters(cull, light, [&](const AABB& b) { return IntersectAABBSphere(b, sphere); }, casters);
    if (casters.empty())
        return nullptr;
    RenderTexture* map = MakeShadowMapTexture(cull, active, kRTFormatCodeARGB32, true, false);
    if (map == nullptr)
        return nullptr;
    worldToShadow.SetIdentity();
    GfxDevice& device = GetGfxDevice();
    const bool srgb = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    device.GetBuiltinParamValues().SetVectorParam(kShaderVecLightPositionRange, position.x, position.y, position.z, range > 0.0f ? 1.0f / range : 0.0f);
    float nearPlane = 0.0f, farPlane = 0.0f;
    PointShadowNearFar(range, nearPlane, farPlane);
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, nearPlane, farPlane);
    SetShadowProjectionParams(nearPlane, farPlane);
    std::vector<Caster> faceCasters;
    faceCasters.reserve(casters.size());
    for (int face = 0; face < 6; ++face)
    {
        RenderTexture::SetActive(map, 0, face);
        const float white[4] = {1, 1, 1, 1};
        device.Clear(kGfxClearAll, white, 1.0f, 0);
        const Matrix4x4f view = CubeFaceView(face, position);
        device.SetProjectionMatrix(projection.GetPtr());
        device.SetViewMatrix(view.GetPtr());
        device.SetViewport(0, 0, map->GetWidth(), map->GetHeight());
        // Only the casters inside the face's four side planes.
        Plane planes[6];
        ExtractProjectionPlanes(projection * view, planes);
        faceCasters.clear();
        for (const Caster& c : casters)
            if (IntersectAABBPlanes(c.bounds, planes, 4))
                faceCasters.push_back(c);
        DrawShadowCasters(faceCasters);
    }
    device.SetSRGBWrite(srgb);
    return map;
}

RenderTexture* RenderDirectionalShadowMap(const ShadowCullData& cull, const ActiveLight& active, const AABB& receivers, Matrix4x4f& worldToShadow);
} // namespace

RenderTexture* RenderShadowMapForLight(const ShadowCullData& cull, const ActiveLight& active, const AABB& receivers, Matrix4x4f& worldToShadow)
{
    const Light& light = *active.light;
    if (!IsGfxDevice() || IsEmptyBox(receivers) || cull.camera == nullptr || !cull.valid)
        return nullptr;
    switch (light.GetType())
    {
        case Light::kDirectional: return RenderDirectionalShadowMap(cull, active, receivers, worldToShadow);
        case Light::kSpot: return RenderSpotShadowMap(cull, active, worldToShadow);
        case Light::kPoint: return RenderPointShadowMap(cull, active, worldToShadow);
        default: return nullptr;
    }
}

namespace
{
RenderTexture* RenderDirectionalShadowMap(const ShadowCullData& cull, const ActiveLight& active, const AABB& receivers, Matrix4x4f& worldToShadow)
{
    const Light& light = *active.light;
    std::vector<Caster> casters;
    casters.reserve(64);
    CullDirectionalCasters(cull, light, casters);
    if (casters.empty())
        return nullptr;
    const GraphicsCaps& caps = gGraphicsCaps;
    const int format = caps.hasNativeShadowMap ? kRTFormatCodeShadowMap : kRTFormatCodeDepth;
    RenderTexture* map = MakeShadowMapTexture(cull, active, format, false, light.GetShadows() == 2);
    if (map == nullptr)
        return nullptr;
    const int width = map->GetWidth(), height = map->GetHeight();

    // The light's frame around the casters and the receivers.
    Vector3f mn(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
    Vector3f mx = -mn;
    Grow(mn, mx, receivers);
    for (const Caster& c : casters)
        Grow(mn, mx, c.bounds);
    const Matrix4x4f& w = light.GetWorldToLocalMatrix();
    const Vector3f axisX(w.Get(0, 0), w.Get(0, 1), w.Get(0, 2));
    const Vector3f axisY(w.Get(1, 0), w.Get(1, 1), w.Get(1, 2));
    const Vector3f axisZ(w.Get(2, 0), w.Get(2, 1), w.Get(2, 2));
    float lo[3] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    float hi[3] = {-lo[0], -lo[1], -lo[2]};
    for (int i = 0; i < 8; ++i)
    {
        const Vector3f p((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z);
        const float v[3] = {Dot(p, axisX), Dot(p, axisY), Dot(p, axisZ)};
        for (int k = 0; k < 3; ++k)
        {
            lo[k] = std::min(lo[k], v[k]);
            hi[k] = std::max(hi[k], v[k]);
        }
    }
    if (!(hi[0] > lo[0]) || !(hi[1] > lo[1]))
    {
        ReleaseTemporaryRenderTexture(map);
        return nullptr;
    }
    const float margin = std::max(0.01f, (hi[2] - lo[2]) * 0.05f);
    // View: the light's axes with the eye on the side the light comes from,
    // looking along its direction (view space looks down -z).
    Matrix4x4f view;
    view.SetIdentity();
    for (int c = 0; c < 3; ++c)
    {
        view.Get(0, c) = (&axisX.x)[c];
        view.Get(1, c) = (&axisY.x)[c];
        view.Get(2, c) = -(&axisZ.x)[c];
    }
    const float zEye = lo[2] - margin;
    view.Get(0, 3) = 0.0f;
    view.Get(1, 3) = 0.0f;
    view.Get(2, 3) = zEye;
    Matrix4x4f projection;
    projection.SetOrtho(lo[0], hi[0], lo[1], hi[1], 0.0f, hi[2] - lo[2] + 2.0f * margin);
    worldToShadow = ShadowBiasMatrix() * projection * view;

    GfxDevice& device = GetGfxDevice();
    const bool srgb = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    RenderTexture::SetActive(map);
    const float white[4] = {1, 1, 1, 1};
    device.Clear(kGfxClearAll, white, 1.0f, 0);
    device.SetProjectionMatrix(projection.GetPtr());
    device.SetViewMatrix(view.GetPtr());
    // A single split leaves a one-texel border, which keeps its cleared
    // depth: receivers outside the map are lit.
    device.SetViewport(1, 1, width - 2, height - 2);
    static const int kShadowBias = VectorSlot("tevlo_LightShadowBias");
    if (kShadowBias >= 0)
        device.GetBuiltinParamValues().SetVectorParam(kShadowBias, -light.GetShadowBias() * projection.Get(2, 2), 1.0f, 0.0f, 0.0f);
    SetShadowProjectionParams(0.0f, hi[2] - lo[2] + 2.0f * margin);
    DrawShadowCasters(casters);
    device.SetSRGBWrite(srgb);
    return map;
}
} // namespace

void SetShadowReceiverParams(const Camera& camera, const Light& light, RenderTexture& shadowMap, const Matrix4x4f& worldToShadow)
{
    if (!IsGfxDevice())
        return;
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    values.SetMatrixParam(kShaderMatWorldToShadow, worldToShadow.GetPtr());
    static const int kShadowMapTexture = FastPropertyName("_ShadowMapTexture").index;
    Prismcode::GetGlobalProperties()->SetTexture(kShadowMapTexture, &shadowMap);
    if (light.GetType() == Light::kPoint)
    {
        const Vector3f p = light.GetWorldPosition();
        values.SetVectorParam(kShaderVecLightPositionRange, p.x, p.y, p.z, light.GetRange() > 0.0f ? 1.0f / light.GetRange() : 0.0f);
    }
    Vector4f fade, fadeCentre;
    ComputeShadowFadeParams(camera, light.GetShadowStrength(), fade, fadeCentre);
    static const int kLightShadowData = VectorSlot("_LightShadowData");
    static const int kFadeCentre = VectorSlot("tevlo_ShadowFadeCenterAndType");
    values.SetVectorParam(kShaderVecLightmapFade, fade.x, fade.y, fade.z, fade.w);
    if (kLightShadowData >= 0)
        values.SetVectorParam(kLightShadowData, fade.x, fade.y, fade.z, fade.w);
    if (kFadeCentre >= 0)
        values.SetVectorParam(kFadeCentre, fadeCentre.x, fadeCentre.y, fadeCentre.z, fadeCentre.w);
    const float u = 0.5f / float(std::max(shadowMap.GetWidth(), 1)), v = 0.5f / float(std::max(shadowMap.GetHeight(), 1));
    const float offsets[4][2] = {{-u, -v}, {u, -v}, {-u, v}, {u, v}};
    for (int i = 0; i < 4; ++i)
    {
        static const int kOffsets0 = VectorSlot("_ShadowOffsets0");
        if (kOffsets0 >= 0)
            values.SetVectorParam(kOffsets0 + i, offsets[i][0], offsets[i][1], 0.0f, 0.0f);
    }
}
