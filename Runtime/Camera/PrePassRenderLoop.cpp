/*
 * Draws opaque objects with their lighting worked out in screen space. RenderPrePass sorts the
 * records, draws their base passes into a normals buffer, gathers the lights in a light buffer,
 * then draws the objects again with that buffer bound. The stages talk through the stencil of the
 * normals buffer: the base pass writes what kind of pixel it drew and the light passes test for
 * it, so the stencil helpers have to agree on the bits. Records without a pre-pass subshader, or
 * all of them when the buffers cannot be had, end up in the leftovers.
 */
#include "Runtime/Camera/PrePassRenderLoop.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/ForwardRenderLoop.h"
#include "Runtime/Camera/HiddenShaders.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/ShaderReplacement.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RenderUtilities.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/ShadowMaps.h"
#include "Runtime/Camera/ShadowScreenBlur.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ColorSpaceConversion.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Meshes/RendererBatcher.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/LightmapSettings.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/LightmapSettings.h"
#include "Runtime/Textures/RenderTexturePool.h"

namespace
{
// The index starts at -1, and callers skip their value when it is still -1.
int BuiltinVectorSlot(const char* name)
{
    int index = -1;
    FindBuiltinVectorParam(name, index);
    return index;
}

// Stencil layout shared by the base pass, the volume mark and the light passes. The high four bits
// are flags and the low four name layers that some light leaves out. A pixel of value 0 was not
// drawn by the base pass, and no light pass matches it.
constexpr uint32_t kStencilDrawn = 0x80;
constexpr uint32_t kStencilNotLightmapped = 0x40;
constexpr uint32_t kStencilBeyondShadows = 0x20;
// Set and cleared within the drawing of one light; the base pass's write mask 0xEF leaves it
// alone.
constexpr uint32_t kStencilVolumeMark = 0x10;

// Where the lighting pass reads a light's cookie and attenuation: the
// light's own space for a point light; for a directional light its cookie
// tiles across the light's x and y; a spot light projects its cone onto
// the cookie's 0..1 square, w negative in front of the light.
Matrix4x4f PrePassLightMatrix(const Light& light)
{
    const Matrix4x4f& worldToLight = light.GetWorldToLocalMatrix();
    Matrix4x4f half;
    half.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
    if (light.GetType() == Light::kDirectional)
    {
        const float size = light.GetCookieSize();
        // A size of 10 maps x = -5..5 to 0..1 once half is added. A size that is zero, negative or
        // not finite gives a scale of 0, so every pixel reads the middle of the cookie and nothing
        // is divided by zero.
        const float inv = size > 0.0f && std::isfinite(size) ? 1.0f / size : 0.0f;
        Matrix4x4f scale;
        scale.SetScale(Vector3f(inv, inv, 0.0f));
        return half * scale * worldToLight;
    }
    if (light.GetType() == Light::kSpot)
    {
        Matrix4x4f projection, flip;
        // In front of the light w is negative, so the negative scale in flip cancels that sign
        // after the divide. The factor 0.5 brings the cone from -1..1 to -0.5..0.5, and half moves
        // it to 0..1.
        projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), 0.0f, light.GetRange());
        flip.SetScale(Vector3f(-0.5f, -0.5f, 1.0f));
        return half * projection * flip * worldToLight;
    }
    return worldToLight;
}

// Indices 0 to 253 name a lightmap; negative values and 254 upwards count as not lightmapped.
bool LightmappedRecord(const RenderObjectData& r) { return r.lightmapIndex >= 0 && r.lightmapIndex < 254; }

// What consecutive statically batched objects must share to stay in one
// batch of the base or the final pass.
struct PrePassBatchState
{
    int32_t staticBatchKey = 0;
    int transformType = 0;
    const Material* material = nullptr;
    const Shader* shader = nullptr;
    int subShader = -1;
    float inverseScale = 1.0f;
    float lodFade = 0.0f;
    uint32_t propertiesHash = 0;
    int lightmapIndex = 255;
    Vector4f lightmapTilingOffset{1, 1, 0, 0};
    // Lit by the light probes: each such object has harmonics of its own.
    bool usesProbes = false;
};

PrePassBatchState MakePrePassBatchState(const RenderObjectData& record, int subShader, bool usesProbes)
{
    const VisibleNode& node = *record.visibleNode;
    PrePassBatchState s;
    s.staticBatchKey = record.staticBatchKey;
    s.transformType = node.transformType;
    s.material = record.material;
    s.shader = record.shader;
    s.subShader = subShader;
    s.inverseScale = node.inverseScale;
    s.lodFade = node.lodFade;
    s.propertiesHash = node.renderer->GetCustomPropertiesHash();
    s.lightmapIndex = record.lightmapIndex;
    s.lightmapTilingOffset = node.renderer->m_LightmapTilingOffset;
    s.usesProbes = usesProbes;
    return s;
}

// The base pass keeps a batch across statically batched objects of equal
// transform type, material, shader, subshader, inverse scale, LOD fade
// (within a sixteenth) and property block.
bool BaseBatchContinues(const PrePassBatchState& a, const PrePassBatchState& b)
{
    // Fades of 0.50 and 0.55 stay together here and part in the final pass. The scale and fade set
    // for the batch are those of its first object, which is why they have to be close. The two
    // keys need not be equal, merely non-zero.
    return a.staticBatchKey != 0 && b.staticBatchKey != 0 && a.transformType == b.transformType && a.material == b.material &&
           a.shader == b.shader && a.subShader == b.subShader && std::fabs(a.inverseScale - b.inverseScale) <= 0.000001f &&
           std::fabs(a.lodFade - b.lodFade) <= 0.0625f && a.propertiesHash == b.propertiesHash;
}

// The final pass also needs equal lightmaps, and LOD fades within a
// millionth; objects lit by the probes never share a batch, since the
// harmonics are set once per batch.
bool FinalBatchContinues(const PrePassBatchState& a, const PrePassBatchState& b)
{
    return a.staticBatchKey != 0 && b.staticBatchKey != 0 && !a.usesProbes && !b.usesProbes && a.transformType == b.transformType &&
           a.material == b.material && a.shader == b.shader &&
           a.subShader == b.subShader && a.lightmapIndex == b.lightmapIndex && a.lightmapTilingOffset == b.lightmapTilingOffset &&
           a.propertiesHash == b.propertiesHash && std::fabs(a.inverseScale - b.inverseScale) <= 0.000001f &&
           std::fabs(a.lodFade - b.lodFade) <= 0.000001f;
}

// Pre-pass order: sorting layer, sorting order, queue, lightmap, static
// batch key (higher first), material, distance (higher first), distance
// sorting order (higher first).
bool PrePassLess(const RenderObjectData& a, const RenderObjectData& b)
{
    if (a.GetSortingLayer() != b.GetSortingLayer())
        return a.GetSortingLayer() < b.GetSortingLayer();
    if (a.GetSortingOrder() != b.GetSortingOrder())
        return a.GetSortingOrder() < b.GetSortingOrder();
    if (a.queue != b.queue)
        return a.queue < b.queue;
    // As an unsigned 16-bit value -1 becomes 65535, so records with a negative index sort behind
    // those with a lightmap.
    if (uint16_t(a.lightmapIndex) != uint16_t(b.lightmapIndex))
        return uint16_t(a.lightmapIndex) < uint16_t(b.lightmapIndex);
    // Larger first puts positive keys ahead of the 0 of unbatched objects, which keeps batchable
    // objects next to each other.
    if (a.staticBatchKey != b.staticBatchKey)
        return a.staticBatchKey > b.staticBatchKey;
    // Instance IDs, not addresses, decide, so the order does not depend on where materials lie in
    // memory. No material counts as 0.
    const int ma = a.material != nullptr ? a.material->GetInstanceID() : 0, mb = b.material != nullptr ? b.material->GetInstanceID() : 0;
    if (ma != mb)
        return ma < mb;
    if (SortKeyDistance(a.distance) != SortKeyDistance(b.distance))
        return SortKeyDistance(a.distance) > SortKeyDistance(b.distance);
    return uint16_t(a.distanceSortOrder) > uint16_t(b.distanceSortOrder);
}

Shader* PrePassLightingShader()
{
    if (Shader* shader = Shader::Find("Hidden/Internal-PrePassLighting"))
        return shader;
    return dynamic_cast<Shader*>(GetBuiltinResourceManager().GetResource(Shader::kClassID, "Internal-PrePassLighting.shader"));
}

// The lighting material, made once per lighting shader and hidden.
Material* PrePassLightingMaterial()
{
    static int s_Material = 0;
    Shader* shader = PrePassLightingShader();
    if (shader != nullptr)
        shader->ParseIfNeeded();
    return HiddenMaterialFor(shader, s_Material);
}

// The material combining the depth texture and the normals buffer into the
// depth-normals texture, made once per shader and hidden; null without the
// shader.
Material* CombineDepthNormalsMaterial()
{
    static int s_Material = 0;
    return HiddenMaterialFor(FindHiddenShader("Hidden/Internal-CombineDepthNormals", "Internal-CombineDepthNormals.shader"), s_Material);
}

// The shader that draws objects into the camera's depth texture; null when
// there is none.
Shader* CameraDepthTextureShader()
{
    Shader* shader = FindHiddenShader("Hidden/Camera-DepthTexture", "Camera-DepthTexture.shader");
    // A shader asset without a runtime shader has nothing to draw with, so it counts as missing.
    return shader != nullptr && shader->GetRuntimeShader() != nullptr ? shader : nullptr;
}

Mesh* LightVolumeMesh(const char* name) { return dynamic_cast<Mesh*>(GetBuiltinResourceManager().GetResource(Mesh::kClassID, name)); }

// An index set on the record wins over the subshader the runtime shader names for the pre-pass
// path. Every failure, an index out of range included, becomes -1, which RenderPrePass takes as a
// record for the forward loop. The later passes index the runtime shader with this value
// unchecked, so the range test has to stay.
int PrePassSubShader(const RenderObjectData& record)
{
    if (record.shader == nullptr)
        return -1;
    record.shader->ParseIfNeeded();
    const Prismcode::RuntimeShader* runtime = record.shader->GetRuntimeShader();
    if (runtime == nullptr)
        return -1;
    const int sub = record.subShaderIndex >= 0 ? record.subShaderIndex : runtime->GetPathSubShader(Prismcode::kRenderPathPrePass);
    return sub >= 0 && sub < runtime->GetSubShaderCount() ? sub : -1;
}

// The material collecting a directional light's shadows on screen, made
// once per shader and hidden; null without the shader.
Material* CollectShadowsMaterial()
{
    static int s_Material = 0;
    return HiddenMaterialFor(FindHiddenShader("Hidden/Internal-PrePassCollectShadows", "Internal-PrePassCollectShadows.shader"), s_Material);
}

// Collects the shadow term of a directional light's map for every pixel of
// the camera into a camera-sized texture (the caller owns it); null when the
// texture or the collect shader cannot be had. The split values are set
// first.
RenderTexture* CollectDirectionalShadows(GfxDevice& device, Camera& camera, RenderTexture& shadowMap, const Matrix4x4f matrices[4],
                                         const ShadowCullData& splits, int width, int height)
{
    Material* material = CollectShadowsMaterial();
    if (material == nullptr)
        return nullptr;
    // The collect shader picks each pixel's split by its depth.
    SetShadowSplitParams(matrices, splits.splitDistances, splits.splitSpheres);
    const float farPlane = camera.GetFar();
    RenderTexture* collected = GetTemporaryRenderTexture(width, height, kRTDepthNone, kRTFormatCodeARGB32);
    if (collected == nullptr)
        return nullptr;
    collected->SetFilterMode(0);
    collected->ApplySettings();
    // The caller has not been given the texture yet, so one that cannot be created has to go back
    // to the pool here.
    if (!collected->IsCreated() && !collected->Create())
    {
        ReleaseTemporaryRenderTexture(collected);
        return nullptr;
    }
    RenderTexture::SetActive(collected);
    device.SetViewport(0, 0, width, height);
    const float white[4] = {1, 1, 1, 1};
    device.Clear(kGfxClearColor, white, 1.0f, 0);
    static const int kShadowMapTexture = FastPropertyName("_ShadowMapTexture").index;
    material->SetTexture(kShadowMapTexture, &shadowMap);
    if (material->SetPass(0) != nullptr)
    {
        DeviceMVPMatricesState saved(device);
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, device);
        // The far-plane corners in the camera's unscaled space ride along as
        // texture coordinates.
        const GameObject* go = camera.GetGameObjectPtr();
        const Transform* transform = go != nullptr ? go->QueryTransform() : nullptr;
        // A camera without a game object or transform counts as sitting at the origin. Scale is
        // left out so that a scaled camera does not stretch the corners.
        const Matrix4x4f toCamera = transform != nullptr ? transform->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity();
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        device.ImmediateBegin(kPrimitiveQuads);
        for (const auto& c : corners)
        {
            // Interpolation over the quad turns the four corners into the far-plane point behind
            // each pixel, in camera space.
            const Vector3f corner = toCamera.MultiplyPoint3(camera.ViewportToWorldPoint(Vector3f(c[0], c[1], farPlane)));
            device.ImmediateTexCoordAll(corner.x, corner.y, corner.z);
            device.ImmediateVertex(c[0], c[1], 0.1f);
        }
        device.ImmediateEnd();
    }
    return collected;
}

// The lighting pass reads the collected shadows: the texture and its
// half-texel offsets.
void SetCollectedShadowParams(RenderTexture& collected)
{
    static const int kShadowMapTexture = FastPropertyName("_ShadowMapTexture").index;
    Prismcode::GetGlobalProperties()->SetTexture(kShadowMapTexture, &collected);
    static const int kOffsets0 = BuiltinVectorSlot("_ShadowOffsets0");
    if (kOffsets0 < 0)
        return;
    // Half a texel in 0..1 units: 0.5 / 1000 = 0.0005 for a width of 1000. The maximum with 1
    // avoids a division by zero.
    const float u = 0.5f / float(std::max(collected.GetWidth(), 1)), v = 0.5f / float(std::max(collected.GetHeight(), 1));
    const float offsets[4][2] = {{-u, -v}, {u, -v}, {-u, v}, {u, v}};
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    // The four offsets fill consecutive slots counted from the first, so the parameter table has
    // to keep them together.
    for (int i = 0; i < 4; ++i)
        values.SetVectorParam(kOffsets0 + i, offsets[i][0], offsets[i][1], 0.0f, 0.0f);
}

// Success means the loop owns the texture and gives it back when the camera is done, so callers
// must not release it. Null covers three cases: the pool had none, creation failed, or the loop
// had no room.
RenderTexture* TakeTemporary(RenderLoop& loop, int width, int height, int depthFormat, int colorFormat)
{
    RenderTexture* texture = GetTemporaryRenderTexture(width, height, depthFormat, colorFormat);
    if (texture == nullptr)
        return nullptr;
    texture->SetFilterMode(0);
    texture->ApplySettings();
    if (!texture->IsCreated() && !texture->Create())
    {
        ReleaseTemporaryRenderTexture(texture);
        return nullptr;
    }
    // Kept until the camera is done (released at once when the loop has no
    // slot left, and then not used).
    return loop.AddTempBuffer(texture) ? texture : nullptr;
}

const DeviceStencilState* StencilState(GfxDevice& device, uint32_t readMask, uint32_t writeMask, int func, int passOp, int zFailOp)
{
    StencilStateDesc d;
    d.stencilEnable = true;
    d.readMask = uint8_t(readMask);
    d.writeMask = uint8_t(writeMask);
    d.stencilFuncFront = d.stencilFuncBack = func;
    d.stencilPassOpFront = d.stencilPassOpBack = passOp;
    d.stencilFailOpFront = d.stencilFailOpBack = kStencilOpKeep;
    d.stencilZFailOpFront = d.stencilZFailOpBack = zFailOp;
    return device.CreateStencilState(d);
}

struct ScreenShape
{
    float halfWidth = 1.0f, halfHeight = 1.0f, orthographic = 0.0f;
};

void DrawQuadInFrontOfCamera(GfxDevice& device, const Camera& camera)
{
    // A quad just beyond the near plane across the whole view, in camera
    // space (looking down -z).
    const float z = camera.GetProjectionNear() * 1.001f;
    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    Matrix4x4f inverse;
    InvertMatrix4x4Full(projection, inverse);
    Matrix4x4f identity;
    identity.SetIdentity();
    DeviceMVPMatricesState saved(device);
    device.SetViewMatrix(identity.GetPtr());
    device.SetWorldMatrix(identity.GetPtr());
    device.ImmediateBegin(kPrimitiveQuads);
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const auto& c : corners)
    {
        Vector3f p;
        inverse.PerspectiveMultiplyPoint3(Vector3f(c[0], c[1], -1.0f), p);
        // Scale the near-plane point to the quad's distance.
        const float s = p.z != 0.0f ? -z / p.z : 1.0f;
        // The near-plane corner is pushed out along its ray. With a near distance of 0.3, p.z is
        // -0.3, z is 0.3003 and s is 1.001. An orthographic view has the same width at each depth,
        // so x and y stay as they are.
        device.ImmediateVertex(p.x * (camera.GetOrthographic() ? 1.0f : s), p.y * (camera.GetOrthographic() ? 1.0f : s), -z);
    }
    device.ImmediateEnd();
}

void DrawLightVolume(GfxDevice& device, const Camera& camera, const ActiveLight& active, const ChannelBindings& channels, bool asQuad)
{
    const Light& light = *active.light;
    if (!asQuad && active.lightType == Light::kPoint)
    {
        // The mesh is picked by how tall the light is on screen, and the light's range scales it
        // in all directions. A missing mesh means nothing is drawn for the light.
        Mesh* mesh = LightVolumeMesh(PointLightVolumeMeshName(active.screenRect.height));
        if (mesh == nullptr)
            return;
        const float r = light.GetRange();
        Matrix4x4f m;
        m.SetTranslateRotateScale(light.GetWorldPosition(), Quaternionf::identity(), Vector3f(r, r, r));
        DrawMeshNow(channels, *mesh, m, 0);
        return;
    }
    if (!asQuad && active.lightType == Light::kSpot)
    {
        Mesh* mesh = LightVolumeMesh("pyramid.fbx");
        if (mesh == nullptr)
            return;
        // The pyramid widens by the tangent of the half angle, 1 / c: range 10 and a half angle of
        // 45 degrees give c = 1 and a scale of 10, 10, 10; at 30 degrees c is 1.732 and the sides
        // shrink to 5.77. The lower bound on c keeps a very wide cone finite.
        const float c = std::max(light.GetCotanHalfSpotAngle(), 1e-6f), r = light.GetRange();
        Matrix4x4f lightToWorld;
        // Inverting the matrix that PrePassLightMatrix uses keeps the drawn cone and the cookie in
        // the same space.
        InvertMatrix4x4Full(light.GetWorldToLocalMatrix(), lightToWorld);
        Matrix4x4f scale;
        scale.SetScale(Vector3f(r / c, r / c, r));
        DrawMeshNow(channels, *mesh, lightToWorld * scale, 0);
        return;
    }
    DrawQuadInFrontOfCamera(device, camera);
}
} // namespace

// Finds the layers that at least one light leaves out and gives the first four a stencil bit, from
// 3 down to 0. Masks 0xFFFFFFFF and 0xFFFFFEFF differ in layer 8: all ends as 0xFFFFFEFF, the mask
// is 0x100 and layer 8 gets bit 3. A further layer would get bit 2. Layers past the fourth stay in
// the mask but get no bit.
LightLayerData BuildLightLayerData(const uint32_t* cullingMasks, int count)
{
    LightLayerData data;
    uint32_t all = ~0u;
    bool any = false;
    // An empty mask is passed over; it would otherwise mark all 32 layers as left out and use up
    // the four bits.
    for (int i = 0; i < count; ++i)
        if (cullingMasks[i] != 0)
        {
            all &= cullingMasks[i];
            any = true;
        }
    data.mask = any ? ~all : 0u;
    int next = 3;
    for (int layer = 0; layer < 32; ++layer)
        if ((data.mask & (1u << layer)) != 0 && next >= 0)
        {
            data.stencilBit[layer] = int8_t(next--);
            ++data.count;
        }
    return data;
}

LightLayerData BuildLightLayerData(const ActiveLights& lights)
{
    std::vector<uint32_t> masks;
    masks.reserve(lights.lights.size());
    for (const ActiveLight& l : lights.lights)
        masks.push_back(l.light != nullptr ? l.light->GetCullingMask() : 0u);
    return BuildLightLayerData(masks.data(), int(masks.size()));
}

// Gives the bits a pixel must not carry to be lit. If layer 8 holds stencil bit 3 and the light's
// mask lacks layer 8, the result is 8. Left-out layers without a bit add nothing.
uint32_t ExcludedLayerStencilBits(const LightLayerData& layers, uint32_t cullingMask)
{
    uint32_t bits = 0;
    for (int layer = 0; layer < 32; ++layer)
        if ((cullingMask & (1u << layer)) == 0 && layers.stencilBit[layer] >= 0)
            bits |= 1u << uint32_t(layers.stencilBit[layer]);
    return bits;
}

// An object without a lightmap, near the camera, on the layer with bit 3 gives 0x80 + 0x40 + 0x08
// = 0xC8. A lightmapped one beyond the shadow distance with no layer bit gives 0xA0. The layer bit
// is bounded to 0..3 so that it cannot run into the flag bits.
uint32_t PrePassBaseStencilReference(bool lightmapped, bool beyondShadowDistance, int layerStencilBit)
{
    uint32_t ref = kStencilDrawn | (lightmapped ? 0u : kStencilNotLightmapped);
    if (beyondShadowDistance)
        ref |= kStencilBeyondShadows;
    if (layerStencilBit >= 0 && layerStencilBit < 4)
        ref |= 1u << uint32_t(layerStencilBit);
    return ref;
}

// True takes the not-lightmapped bit off the pixel, so light passes that test for 0xC0 pass it by.
// Probe-lit objects are treated like lightmapped ones, except with lightmap mode 1.
bool PrePassClearsRealtimeBit(bool lightmapped, bool probesExist, int lightmapsMode, bool rendererUsesProbes)
{
    return lightmapped || (probesExist && lightmapsMode != 1 && rendererUsesProbes);
}

// Chooses which pixels a light may touch. Mode 0 lights each pixel the base pass drew. Mode 1
// without dual lightmaps lights those with bit 0x40. The remaining cases take two passes: first
// the 0x40 pixels, then drawn pixels without it that are inside the shadow distance.
int GetLightPassStencils(int lightmapMode, bool dualLightmaps, uint32_t excludedBits, bool volumeMarked, LightPassStencil out[2])
{
    int count = 1;
    if (lightmapMode == 0)
        out[0].reference = 0x80, out[0].readMask = 0x80;
    else if (lightmapMode == 1 && !dualLightmaps)
        out[0].reference = 0xC0, out[0].readMask = 0xC0;
    else
    {
        out[0].reference = 0xC0, out[0].readMask = 0xC0;
        // The read mask is 0xE0, so 0x80, 0x40 and 0x20 all count: a lightmapped pixel of 0x80
        // passes, and 0xA0, beyond the shadow distance, fails.
        out[1].reference = 0x80, out[1].readMask = 0xC0 | 0x20;
        count = 2;
    }
    for (int i = 0; i < count; ++i)
    {
        // Put in the read mask but not in the reference, so those bits have to be 0. With excluded
        // bits 8, a pixel of 0xC8 fails against the reference 0xC0.
        out[i].readMask |= excludedBits;
        out[i].writeMask = 0;
        out[i].zeroOnPass = false;
        // A marked light needs the mark as well, and may write that one bit to clear it for the
        // next light.
        if (volumeMarked)
        {
            out[i].reference |= kStencilVolumeMark;
            out[i].readMask |= kStencilVolumeMark;
            out[i].writeMask = kStencilVolumeMark;
            out[i].zeroOnPass = true;
        }
    }
    return count;
}

// The full read mask compares the entire stencil value, and the write mask limits the inversion to
// the mark bit, so the flags from the base pass survive.
LightPassStencil GetLightVolumeMarkStencil(uint32_t excludedBits)
{
    LightPassStencil s;
    s.reference = excludedBits | 0xC0;
    s.readMask = 0xFF;
    s.writeMask = kStencilVolumeMark;
    return s;
}

// A height of exactly 0.25, a quarter of the viewport, still takes the simpler icosahedron.
const char* PointLightVolumeMeshName(float screenRectHeight) { return screenRectHeight <= 0.25f ? "icosahedron.fbx" : "icosphere.fbx"; }

// Decides four things in RenderPrePass: the light buffer's format, its clear colour, the lighting
// material's pass and the shader keyword. They have to follow one answer, since a buffer filled
// one way cannot be read the other way.
bool PrePassUsesHDR(const Camera& camera)
{
    if (!camera.GetHDR() || !IsGfxDevice())
        return false;
    return gGraphicsCaps.IsRenderTextureFormatSupported(GetGfxDevice().GetDefaultHDRRenderTextureFormat());
}

bool PrePassSupportedByDevice()
{
    // Packed depth and stencil carry the pixel flags, and native depth textures let the light
    // passes read depth as a texture.
    return IsGfxDevice() && gGraphicsCaps.hasRenderTexture && gGraphicsCaps.hasPackedDepthStencil && gGraphicsCaps.hasNativeDepthTexture &&
           PrePassLightingShader() != nullptr;
}

// Adds to leftovers rather than replacing it, except when the buffers fail. The fields of textures
// are written once their texture exists, so they keep the caller's values otherwise. Without a
// device neither is touched.
void RenderPrePass(RenderLoop& loop, const RenderObjectDataList& opaque, RenderObjectDataList& leftovers, PrePassDepthTextures& textures)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    Camera& camera = loop.GetCamera();
    CullResults* cull = loop.GetCullResults();
    static const ActiveLights kNoLights;
    const ActiveLights& lights = cull != nullptr && cull->activeLights != nullptr ? *cull->activeLights : kNoLights;

    // 1. Order and subshaders; records without a pre-pass subshader go to
    // the forward loop.
    std::vector<int> order(opaque.size());
    std::iota(order.begin(), order.end(), 0);
    // Indices are sorted, not the records, so opaque stays as the caller gave it, and subShaders
    // is indexed by the record's own place and not by draw order.
    std::sort(order.begin(), order.end(), [&](int a, int b) { return PrePassLess(opaque[size_t(a)], opaque[size_t(b)]); });
    std::vector<int> subShaders(opaque.size(), -1);
    std::vector<int> drawn;
    drawn.reserve(order.size());
    for (int i : order)
    {
        subShaders[size_t(i)] = PrePassSubShader(opaque[size_t(i)]);
        if (subShaders[size_t(i)] < 0)
            leftovers.push_back(opaque[size_t(i)]);
        else
            drawn.push_back(i);
    }

    // 2. Ambient.
    const RenderSettings* settings = GetRenderSettingsPtr();
    const ColorRGBAf ambient = settings != nullptr ? GammaToActiveColorSpace(settings->GetAmbientLight()) : ColorRGBAf(0, 0, 0, 0);
    Prismcode::PropertySheet* globals = Prismcode::GetGlobalProperties();
    static const int kAmbient = FastPropertyName("tevlo_Ambient").index;
    globals->SetVectorXYZW(kAmbient, ambient.r, ambient.g, ambient.b, ambient.a);

    // The shadow fade of the camera at full strength.
    Vector4f fade(0, 0, 0, 0), fadeCentre(0, 0, 0, 0);
    ComputeShadowFadeParams(camera, 1.0f, fade, fadeCentre);
    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    static const int kFadeCentre = BuiltinVectorSlot("tevlo_ShadowFadeCenterAndType");
    builtins.SetVectorParam(kShaderVecLightmapFade, fade.x, fade.y, fade.z, fade.w);
    if (kFadeCentre >= 0)
        builtins.SetVectorParam(kFadeCentre, fadeCentre.x, fadeCentre.y, fadeCentre.z, fadeCentre.w);
    // Light probes and the lightmap mode (1: dual lightmaps) of the scene.
    const LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();
    const int lightmapsMode = lightmapSettings != nullptr ? lightmapSettings->GetLightmapsMode() : 0;
    const LightProbes* probes = GetLightProbes();
    // Broken probe data reports no cells, so it counts as no probes here.
    const bool probesExist = probes != nullptr && probes->GetUsableTetrahedronCount() > 0;
    // The renderer lit by the probes, or null.
    auto probeRenderer = [&](const RenderObjectData& record) -> Renderer* {
        return MakeLightRendererRecord(*record.visibleNode).probeRenderer;
    };
    auto usesProbes = [&](const RenderObjectData& record) { return probeRenderer(record) != nullptr; };

    // 4. Which layers some light leaves out.
    const LightLayerData layers = BuildLightLayerData(lights);

    // 5. Base pass into the normals buffer, which carries the depth and
    // stencil of the whole pre-pass (the back buffer's own depth cannot be
    // paired with a texture).
    const Rectf rect = loop.GetCamera().GetRenderRectangle();
    const int width = std::max(1, int(rect.width)), height = std::max(1, int(rect.height));
    RenderTexture* normals = TakeTemporary(loop, width, height, kRTDepth24Stencil, kRTFormatCodeARGB32);
    RenderTexture* depth = normals != nullptr ? TakeTemporary(loop, width, height, kRTDepth24Stencil, kRTFormatCodeDepth) : nullptr;
    if (normals == nullptr || depth == nullptr)
    {
        // Without its buffers every record draws forward.
        leftovers.clear();
        // The list was emptied first, because the records without a subshader are in it already
        // and would be drawn twice.
        for (int i : order)
            leftovers.push_back(opaque[size_t(i)]);
        return;
    }
    textures.depth = depth;
    RenderTexture* cameraTarget = camera.GetCurrentTargetTexture();
    const Matrix4x4f& view = loop.GetWorldToCamera();
    const float clearBlack[4] = {0, 0, 0, 0};
    const bool clearNothing = camera.GetClearFlags() == 4;
    // Without shadow data the distance is 0, so each box wholly in front of the camera counts as
    // beyond it.
    const float shadowDistance = cull != nullptr && cull->shadowCullData != nullptr ? cull->shadowCullData->shadowDistance : 0.0f;
    // Each base pass pixel that passes the depth test has its value replaced, so the nearest
    // surface decides the flags. Mask 0xEF spares the volume mark.
    const DeviceStencilState* baseStencil = StencilState(device, 0xFF, 0xEF, kFuncAlways, kStencilOpReplace, kStencilOpKeep);
    // The boxes of the objects that receive shadows inside the shadow range.
    const ShadowCullData* shadowCull = cull != nullptr && cull->shadowCullData != nullptr && cull->shadowCullData->valid ? cull->shadowCullData.get() : nullptr;
    // An inside-out box takes on the first receiver's bounds whole. If it is still inside out
    // later, no receiver was found and the shadow maps are skipped.
    const float inf = std::numeric_limits<float>::infinity();
    Vector3f receiverMin(inf, inf, inf), receiverMax(-inf, -inf, -inf);
    // The base pass into the normals buffer goes through the batcher; the
    // base passes into the depth texture draw one by one.
    RendererBatcher batcher;
    // Runs twice over the same objects. The first run writes normals and stencil, gathers the box
    // of shadow receivers and batches; the second fills the depth texture and does none of these.
    auto drawBase = [&](bool withStencil) {
        device.SetViewMatrix(view.GetPtr());
        PrePassBatchState previous;
        bool havePrevious = false;
        int lastPass = -1;
        uint32_t lastRef = 0;
        const ChannelBindings* batchChannels = nullptr;
        for (int i : drawn)
        {
            const RenderObjectData& record = opaque[size_t(i)];
            const VisibleNode& node = *record.visibleNode;
            const Prismcode::SubShader& sub = record.shader->GetRuntimeShader()->GetSubShader(subShaders[size_t(i)]);
            // The view depth of the box's nearest point still beyond the
            // shadow distance.
            const Vector3f& e = node.worldAABB.m_Extent;
            // Half the box's length along the view direction. Extents of 1, 1, 1 seen straight
            // along an axis give 1; a view depth of 42 with a shadow distance of 40 then gives 41
            // > 40, which is beyond.
            const float reach = std::fabs(view.Get(2, 0)) * e.x + std::fabs(view.Get(2, 1)) * e.y + std::fabs(view.Get(2, 2)) * e.z;
            const bool beyond = record.viewDepth - reach > shadowDistance;
            if (withStencil && node.renderer->m_ReceiveShadows && shadowCull != nullptr && IsInShadowRange(*shadowCull, node.worldAABB))
            {
                const Vector3f a = node.worldAABB.GetMin(), b = node.worldAABB.GetMax();
                receiverMin = Vector3f(std::min(receiverMin.x, a.x), std::min(receiverMin.y, a.y), std::min(receiverMin.z, a.z));
                receiverMax = Vector3f(std::max(receiverMax.x, b.x), std::max(receiverMax.y, b.y), std::max(receiverMax.z, b.z));
            }
            const int layer = node.renderer->GetLayer();
            const bool clearsBit6 = PrePassClearsRealtimeBit(LightmappedRecord(record), probesExist, lightmapsMode, usesProbes(record));
            const uint32_t ref = PrePassBaseStencilReference(clearsBit6, beyond, layer >= 0 && layer < 32 ? layers.stencilBit[layer] : -1);
            if (!withStencil)
            {
                SetObjectScaleAndLODFade(device, node.lodFade, node.inverseScale);
                for (int p = 0; p < sub.GetPassCount(); ++p)
                {
                    if (sub.GetPass(p)->GetLightMode() != Prismcode::kLightModePrePassBase)
                        continue;
                    CustomPropertiesOverride lent;
                    node.renderer->ApplyCustomProperties(*record.material, record.shader, subShaders[size_t(i)], lent);
                    const ChannelBindings* channels = record.material->SetPassWithShader(p, record.shader, subShaders[size_t(i)]);
                    if (channels == nullptr)
                        continue;
                    SetupObjectMatrix(node.worldMatrix, node.transformType);
                    node.renderer->Render(record.subsetIndex, *channels);
                }
                continue;
            }
            const PrePassBatchState state = MakePrePassBatchState(record, subShaders[size_t(i)], false);
            const bool sameBatch = havePrevious && BaseBatchContinues(previous, state);
            if (!sameBatch)
            {
                // Objects still waiting in the batcher were added under the old scale and fade, so
                // they have to be drawn before new values are set. Resetting lastPass forces a
                // fresh pass setup.
                batcher.Flush();
                SetObjectScaleAndLODFade(device, node.lodFade, node.inverseScale);
                lastPass = -1;
            }
            previous = state;
            havePrevious = true;
            for (int p = 0; p < sub.GetPassCount(); ++p)
            {
                if (sub.GetPass(p)->GetLightMode() != Prismcode::kLightModePrePassBase)
                    continue;
                // The stencil reference is not part of the batch comparison, so it is checked
                // here: two otherwise equal objects with 0xC0 and 0x80 are drawn apart. Missing
                // channels from the last setup lead to another try.
                if (p != lastPass || ref != lastRef || batchChannels == nullptr)
                {
                    batcher.Flush();
                    // The pass sets its own depth and stencil state: the
                    // base pass's stencil goes on top.
                    CustomPropertiesOverride lent;
                    node.renderer->ApplyCustomProperties(*record.material, record.shader, subShaders[size_t(i)], lent);
                    batchChannels = record.material->SetPassWithShader(p, record.shader, subShaders[size_t(i)]);
                    device.SetStencilState(baseStencil, int32_t(ref));
                    lastPass = p;
                    lastRef = ref;
                }
                if (batchChannels == nullptr)
                    continue;
                batcher.Add(*node.renderer, record.subsetIndex, batchChannels, node.worldMatrix, node.transformType);
            }
        }
        batcher.Flush();
    };
    RenderTexture::SetActive(normals);
    device.Clear(clearNothing ? kGfxClearColor : kGfxClearAll, clearBlack, 1.0f, 0);
    drawBase(true);

    // 6. The camera depth texture: the base passes once more into a depth
    // texture of their own.
    RenderTexture::SetActive(depth);
    device.Clear(kGfxClearAll, clearBlack, 1.0f, 0);
    drawBase(false);
    // The forward objects join the depth texture through the depth shader:
    // all of them when the camera asks for a depth texture, else (for the
    // main directional light's shadows) those that receive shadows and draw
    // forward.
    {
        const bool wantsDepth = (camera.GetDepthTextureMode() & Camera::kDepthTextureModeDepth) != 0;
        const ActiveLight* main = lights.hasMainLight && !lights.lights.empty() ? &lights.lights[0] : nullptr;
        const bool mainShadows = main != nullptr && main->light != nullptr && main->lightType == Light::kDirectional && main->light->GetShadows() != 0;
        if (!leftovers.empty() && (wantsDepth || mainShadows))
            if (Shader* depthShader = CameraDepthTextureShader())
            {
                RenderObjectDataList joining;
                for (const RenderObjectData& record : leftovers)
                {
                    if (!wantsDepth)
                    {
                        const Prismcode::RuntimeShader* runtime = record.shader != nullptr ? record.shader->GetRuntimeShader() : nullptr;
                        if (!record.visibleNode->renderer->m_ReceiveShadows || runtime == nullptr ||
                            runtime->GetPathSubShader(Prismcode::kRenderPathForward) < 0)
                            continue;
                    }
                    joining.push_back(record);
                }
                if (!joining.empty())
                    RenderShaderReplacementObjects(joining, depthShader, "RenderType");
            }
    }

    // 7. Lighting into the light buffer, which shares the normals buffer's
    // depth and stencil.
    RenderTexture* lightBuffer = nullptr;
    // Null without the lighting shader: no light is drawn, and the final pass reads the small
    // cleared buffer.
    Material* lighting = PrePassLightingMaterial();
    static const int kDepthTexture = FastPropertyName("_CameraDepthTexture").index;
    static const int kNormalsTexture = FastPropertyName("_CameraNormalsTexture").index;
    static const int kLightPos = FastPropertyName("_LightPos").index;
    static const int kLightDir = FastPropertyName("_LightDir").index;
    static const int kLightColor = FastPropertyName("_LightColor").index;
    static const int kLightAsQuad = FastPropertyName("_LightAsQuad").index;
    static const int kLightTexture0 = FastPropertyName("_LightTexture0").index;
    static const int kLightTextureB0 = FastPropertyName("_LightTextureB0").index;
    static const int kLightBuffer = FastPropertyName("_LightBuffer").index;
    static const int kScreenShape = FastPropertyName("tevlo_PrePassScreen").index;
    static const int kDepthRange = FastPropertyName("tevlo_PrePassDepthRange").index;
    globals->SetTexture(kDepthTexture, depth);
    globals->SetTexture(kNormalsTexture, normals);
    {
        const float n = camera.GetProjectionNear(), f = camera.GetProjectionFar();
        // Half the view's height at depth 1 in perspective: a field of view of 60 degrees gives
        // tan(30) = 0.577. An orthographic view uses its size, the same at each depth.
        const float hh = camera.GetOrthographic() ? camera.GetOrthographicSize() : std::tan(camera.GetFov() * 0.5f * 3.14159265f / 180.0f);
        globals->SetVectorXYZW(kScreenShape, hh * camera.GetAspect(), hh, camera.GetOrthographic() ? 1.0f : 0.0f, 0.0f);
        globals->SetVectorXYZW(kDepthRange, n, f, 0.0f, 0.0f);
    }
    // High dynamic range: the light buffer in the device's HDR format,
    // summing the lights linearly.
    const bool hdr = PrePassUsesHDR(camera);
    const float clearWhite[4] = {1, 1, 1, 1};
    const DeviceDepthState* volumeDepth = nullptr;
    const DeviceDepthState* insideDepth = nullptr;
    const DeviceRasterState* cullBack = nullptr;
    const DeviceRasterState* cullFront = nullptr;
    const DeviceRasterState* cullOff = nullptr;
    {
        // Both states leave depth unwritten, since light volumes share the scene's depth. LEqual
        // keeps volume faces in front of the scene, Greater those behind it.
        DepthStateDesc d;
        d.depthWrite = false;
        d.depthFunc = kFuncLEqual;
        volumeDepth = device.CreateDepthState(d);
        d.depthFunc = kFuncGreater;
        insideDepth = device.CreateDepthState(d);
        RasterStateDesc r;
        r.cullMode = kCullBack;
        cullBack = device.CreateRasterState(r);
        r.cullMode = kCullFront;
        cullFront = device.CreateRasterState(r);
        r.cullMode = kCullOff;
        cullOff = device.CreateRasterState(r);
    }
    BlendStateDesc noColour;
    noColour.renderTargetWriteMask = 0;
    const DeviceBlendState* noColourState = device.CreateBlendState(noColour);
    static const int kLightShadowData = BuiltinVectorSlot("_LightShadowData");
    // Shadows of the lights, as the quality level allows.
    QualitySettings* quality = GetQualitySettingsPtr();
    const QualitySetting* level = quality != nullptr ? quality->GetCurrentLevel() : nullptr;
    const int qualityShadows = level != nullptr ? level->shadows : 0;
    const bool shadowsOn = shadowCull != nullptr && ShadowsEnabledForFrame();
    const bool soft = SoftShadowsAllowed();
    const DeviceStencilState* neutralStencil = StencilState(device, 0xFF, 0xFF, kFuncAlways, kStencilOpKeep, kStencilOpKeep);
    // A copy, because drawing a shadow map replaces the device's projection and the camera's has
    // to come back afterwards.
    float cameraProjection[16];
    std::copy(device.GetProjectionMatrix(), device.GetProjectionMatrix() + 16, cameraProjection);
    SetShadowKeywordsOff();
    auto drawLight = [&](const ActiveLight& active, bool isMain) {
        const Light& light = *active.light;
        // Made by the first light that draws, so a camera without lights pays for no full-size
        // buffer. It borrows the depth surface of the normals buffer, whose stencil holds the
        // flags written by the base pass.
        if (lightBuffer == nullptr)
        {
            lightBuffer = TakeTemporary(loop, width, height, kRTDepthNone, hdr ? kRTFormatCodeDefaultHDR : kRTFormatCodeARGB32);
            if (lightBuffer == nullptr)
                return;
            RenderSurfaceHandle colour = lightBuffer->GetColorSurface();
            RenderTexture* textures[1] = {lightBuffer};
            RenderTexture::SetActiveBuffers(1, &colour, normals->GetDepthSurface(), textures, 0, -1, 0);
            device.Clear(kGfxClearColor, hdr ? clearBlack : clearWhite, 1.0f, 0);
        }
        light.SetLightKeyword();
        const ColorRGBAf& c = light.GetColor();
        // An intensity of 0.5 leaves the colour as it is. The colour changes colour space before
        // this factor is applied, so the intensity itself is not converted.
        const float k = light.GetIntensity() * 2.0f;
        const ColorRGBAf colour = GammaToActiveColorSpace(ColorRGBAf(c.r, c.g, c.b, c.a));
        // A volume that crosses both the near and the far plane would have its front faces cut by
        // one and its back faces by the other, so neither side alone covers the light. A
        // directional light has no volume.
        const bool asQuad = (active.intersectsNear && active.intersectsFar) || active.lightType == Light::kDirectional;
        const Vector3f p = light.GetWorldPosition();
        const float range = light.GetRange();
        const Vector3f dir = light.GetWorldDirection();
        globals->SetFloat(kLightAsQuad, asQuad ? 1.0f : 0.0f);
        // With w = 1 / range^2 the squared distance times w runs from 0 at the light to 1 at its
        // range: range 10 gives 0.01. Zero goes in for directional lights and an empty range.
        globals->SetVectorXYZW(kLightPos, p.x, p.y, p.z, active.lightType == Light::kDirectional ? 0.0f : (range > 0.0f ? 1.0f / (range * range) : 0.0f));
        globals->SetVectorXYZW(kLightDir, dir.x, dir.y, dir.z, 0.0f);
        globals->SetVectorXYZW(kLightColor, colour.r * k, colour.g * k, colour.b * k, colour.a * k);
        // The light's texture space, its cookie (a spot light's default
        // one without) and the attenuation lookup.
        if (active.lightType != Light::kBakingOnly)
            builtins.SetMatrixParam(kShaderMatLight, PrePassLightMatrix(light).GetPtr());
        Texture* cookie = light.GetCookie();
        if (cookie == nullptr && active.lightType == Light::kSpot)
        {
            const RenderSettings* settings = GetRenderSettingsPtr();
            cookie = settings != nullptr ? settings->GetDefaultSpotCookie() : RenderSettings::GetBuiltinSpotCookie();
        }
        // Without one the material's property goes back to its default, so
        // no light reads the cookie of the light drawn before it.
        lighting->SetTexture(kLightTexture0, cookie);
        if (Texture* attenuation = BuiltinTextures::GetAttenuationTexture())
            globals->SetTexture(kLightTextureB0, attenuation);
        // Uses the culling masks the layer bits were built from, so the base pass and the light
        // passes mean the same layers by the same bits.
        const uint32_t excluded = ExcludedLayerStencilBits(layers, light.GetCullingMask());
        const int lightmapMode = active.lightmappingForRender;
        const bool spotOrPoint = active.lightType == Light::kSpot || active.lightType == Light::kPoint;
        // Marking counts front and back faces, so neither may be cut by the near or far plane. A
        // marked light pass zeroes the mark, so it serves a single pass, which is what mode 0 has.
        const bool mark = !active.intersectsNear && !active.intersectsFar && lightmapMode == 0 && spotOrPoint;
        device.SetWorldMatrix(Matrix4x4f::identity().GetPtr());
        device.SetViewMatrix(view.GetPtr());
        if (mark)
        {
            Material* defaultMaterial = Material::GetDefaultMaterial();
            const ChannelBindings* channels = defaultMaterial != nullptr ? defaultMaterial->SetPass(0) : nullptr;
            if (channels != nullptr)
            {
                // A face hidden behind the scene inverts the mark. For a surface inside the volume
                // the back face alone is hidden, which sets the bit. For one in front of the
                // volume both faces are hidden and the bit flips back; for one behind it neither
                // is, and the bit stays 0. Culling is off so that both faces count.
                const LightPassStencil s = GetLightVolumeMarkStencil(excluded);
                device.SetBlendState(noColourState, 0.0f);
                device.SetRasterState(cullOff);
                device.SetDepthState(volumeDepth);
                device.SetStencilState(StencilState(device, s.readMask, s.writeMask, excluded != 0 ? kFuncNotEqual : kFuncAlways, kStencilOpKeep,
                                                    kStencilOpInvert),
                                       int32_t(s.reference));
                DrawLightVolume(device, camera, active, *channels, asQuad);
            }
        }
        // The light's shadow map, read by the lighting passes.
        RenderTexture* shadowMap = nullptr;
        // The receiver box is still inside out when nothing inside the shadow range receives
        // shadows; a map would then serve no pixel.
        if (light.GetShadows() != 0 && shadowsOn && receiverMin.x <= receiverMax.x)
        {
            const int shadowType = qualityShadows == 1 ? 1 : light.GetShadows();
            SetShadowKeywordsForLight(active.lightType, shadowType, false, soft);
            device.SetViewMatrix(view.GetPtr());
            device.SetStencilState(neutralStencil, 0);
            const Vector3f pad(0.01f, 0.01f, 0.01f);
            // The pad gives flat receivers some thickness: 0..2 along an axis becomes -0.01..2.01,
            // with centre 1 and extent 1.01.
            const AABB receivers(((receiverMin - pad) + (receiverMax + pad)) * 0.5f, ((receiverMax + pad) - (receiverMin - pad)) * 0.5f);
            Matrix4x4f worldToShadow[4];
            ShadowCullData splits = *shadowCull;
            shadowMap = RenderShadowMapForLight(splits, active, receivers, worldToShadow);
            if (shadowMap != nullptr)
            {
                SetShadowReceiverParams(camera, light, *shadowMap, worldToShadow[0]);
                if (kLightShadowData >= 0)
                    builtins.SetVectorParam(kLightShadowData, 1.0f - light.GetShadowStrength(), 0.0f, 0.0f, 0.0f);
                // The directional light's shadows are collected on screen
                // and the lighting pass reads the collected texture.
                if (active.lightType == Light::kDirectional)
                {
                    // The collected texture takes the map's place, so the map can go back to the
                    // pool at once. Without a collected texture the light is drawn unshadowed.
                    RenderTexture* collected = CollectDirectionalShadows(device, camera, *shadowMap, worldToShadow, splits, width, height);
                    ReleaseTemporaryRenderTexture(shadowMap);
                    shadowMap = nullptr;
                    // Blurring needs shadow type 2 and soft shadows allowed. From here on the
                    // returned texture is the one used and released.
                    if (collected != nullptr && shadowType == 2 && soft)
                        collected = BlurScreenSpaceShadows(collected, 2, camera.GetFar(), light.GetShadowSoftness(), light.GetShadowSoftnessFade());
                    if (collected != nullptr)
                    {
                        SetCollectedShadowParams(*collected);
                        // The keywords are chosen again, because the light pass now reads a screen
                        // texture instead of a shadow map.
                        SetShadowKeywordsForLight(active.lightType, shadowType, true, soft);
                        // The main light's collected shadows stay until the
                        // camera is done; another light's go back after it.
                        if (isMain)
                            loop.AddTempBuffer(collected);
                        else
                            shadowMap = collected;
                    }
                    else
                        SetShadowKeywordsOff();
                }
                // Back to the light buffer and the camera's matrices.
                RenderSurfaceHandle colour = lightBuffer->GetColorSurface();
                RenderTexture* textures[1] = {lightBuffer};
                RenderTexture::SetActiveBuffers(1, &colour, normals->GetDepthSurface(), textures, 0, -1, 0);
                device.SetViewport(0, 0, width, height);
                device.SetProjectionMatrix(cameraProjection);
                device.SetViewMatrix(view.GetPtr());
                device.SetWorldMatrix(Matrix4x4f::identity().GetPtr());
            }
            else
                SetShadowKeywordsOff();
        }
        LightPassStencil passes[2];
        const int count = GetLightPassStencils(lightmapMode, lightmapsMode == 1, excluded, mark, passes);
        // The near plane cuts away front faces when it crosses the volume, so the back faces are
        // drawn instead. Testing them with Greater lights the surfaces that lie in front of the
        // volume's far side.
        const bool inside = active.intersectsNear && !active.intersectsFar && spotOrPoint;
        const int materialPass = hdr && lighting->GetPassCount() >= 2 ? 1 : 0;
        for (int i = 0; i < count; ++i)
        {
            const ChannelBindings* channels = lighting->SetPass(materialPass);
            if (channels == nullptr)
                continue;
            const LightPassStencil& s = passes[i];
            // Zeroed on pass and on both kinds of failure, so the mark is gone wherever the volume
            // covers, lit or not, and the next light finds the bit clear. The write mask confines
            // this to the mark.
            const int op = s.zeroOnPass ? kStencilOpZero : kStencilOpKeep;
            StencilStateDesc d;
            d.stencilEnable = true;
            d.readMask = uint8_t(s.readMask);
            d.writeMask = uint8_t(s.writeMask);
            d.stencilFuncFront = d.stencilFuncBack = kFuncEqual;
            d.stencilPassOpFront = d.stencilPassOpBack = op;
            d.stencilFailOpFront = d.stencilFailOpBack = op;
            d.stencilZFailOpFront = d.stencilZFailOpBack = op;
            // Set after SetPass, which brings the pass's own stencil state.
            device.SetStencilState(device.CreateStencilState(d), int32_t(s.reference));
            // The first pass lights what the realtime lights alone light,
            // the second the dual-lightmapped pixels that fade in.
            const float strength = 1.0f - light.GetShadowStrength();
            if (i == 0)
            {
                // fade.z and fade.w go into one of two vectors: the shadow data in the first pass,
                // the lightmap fade in the second. The other vector gets zeros in their place.
                builtins.SetVectorParam(kShaderVecLightmapFade, fade.x, fade.y, 0.0f, 0.0f);
                if (kLightShadowData >= 0)
                    builtins.SetVectorParam(kLightShadowData, strength, fade.y, fade.z, fade.w);
            }
            else
            {
                builtins.SetVectorParam(kShaderVecLightmapFade, fade.x, fade.y, fade.z, fade.w);
                if (kLightShadowData >= 0)
                    builtins.SetVectorParam(kLightShadowData, strength, fade.y, 0.0f, 0.0f);
            }
            device.SetDepthState(inside ? insideDepth : volumeDepth);
            device.SetRasterState(inside ? cullFront : cullBack);
            DrawLightVolume(device, camera, active, *channels, asQuad);
        }
        // Either a spot or point light's map, or the collected shadows of a directional light that
        // is not the main one.
        if (shadowMap != nullptr)
            ReleaseTemporaryRenderTexture(shadowMap);
        SetShadowKeywordsOff();
    };
    if (lighting != nullptr)
    {
        DeviceMVPMatricesState saved(device);
        // The main light at index 0 is skipped and drawn last, so the shadow texture it binds
        // globally is not replaced by another light's.
        const size_t first = lights.hasMainLight ? 1 : 0;
        for (size_t i = first; i < lights.lights.size(); ++i)
            if (lights.lights[i].light != nullptr && lights.lights[i].onScreen)
                drawLight(lights.lights[i], false);
        if (lights.hasMainLight && !lights.lights.empty() && lights.lights[0].light != nullptr)
            drawLight(lights.lights[0], true);
        device.SetStencilState(StencilState(device, 0xFF, 0xFF, kFuncAlways, kStencilOpKeep, kStencilOpKeep), 0);
    }
    // Dual lightmaps need the real distance fade; in the other modes constants of 1 stand in its
    // place.
    if (lightmapsMode == 1)
        builtins.SetVectorParam(kShaderVecLightmapFade, fade.x, fade.y, fade.z, fade.w);
    else
        builtins.SetVectorParam(kShaderVecLightmapFade, fade.x, fade.y, 1.0f, 1.0f);
    if (lightBuffer == nullptr)
    {
        // No light drew: a small cleared buffer stands in.
        lightBuffer = TakeTemporary(loop, 16, 16, kRTDepthNone, hdr ? kRTFormatCodeDefaultHDR : kRTFormatCodeARGB32);
        if (lightBuffer != nullptr)
        {
            RenderTexture::SetActive(lightBuffer);
            device.Clear(kGfxClearColor, hdr ? clearBlack : clearWhite, 1.0f, 0);
        }
    }

    // 8. Final pass into the camera's target.
    RenderTexture::SetActive(cameraTarget);
    // The base pass wrote its depth to the normals buffer and not to this target, so the final
    // pass cannot count on depth left by it.
    camera.Clear(true);
    globals->SetTexture(kLightBuffer, lightBuffer);
    static const int kHDRKeyword = ShaderKeywordMap::FindOrCreate("HDR_LIGHT_PREPASS_ON");
    // The keyword tells the final pass which way the light buffer was filled, so it has to match
    // the format, clear colour and lighting pass chosen above.
    if (hdr)
        g_CurrentShaderKeywords.Enable(kHDRKeyword);
    else
        g_CurrentShaderKeywords.Disable(kHDRKeyword);
    device.SetViewMatrix(view.GetPtr());
    float sh[9][3] = {};
    // Ambient is the same from all directions, so it goes into the first harmonic and the other
    // eight stay 0. An ambient of 0.2 becomes 0.709.
    sh[0][0] = ambient.r * 3.5449078f;
    sh[0][1] = ambient.g * 3.5449078f;
    sh[0][2] = ambient.b * 3.5449078f;
    // Statically batched objects of equal state share a batch; a pass
    // repeated within a batch is not set up again.
    PrePassBatchState previous;
    bool havePrevious = false;
    int lastPass = -1;
    const ChannelBindings* batchChannels = nullptr;
    for (int i : drawn)
    {
        const RenderObjectData& record = opaque[size_t(i)];
        const VisibleNode& node = *record.visibleNode;
        const Prismcode::SubShader& sub = record.shader->GetRuntimeShader()->GetSubShader(subShaders[size_t(i)]);
        const bool probeLit = probesExist && usesProbes(record);
        const PrePassBatchState state = MakePrePassBatchState(record, subShaders[size_t(i)], probeLit);
        const bool sameBatch = havePrevious && FinalBatchContinues(previous, state);
        if (!sameBatch)
        {
            batcher.Flush();
            SetObjectScaleAndLODFade(device, node.lodFade, node.inverseScale);
            lastPass = -1;
        }
        previous = state;
        havePrevious = true;
        for (int p = 0; p < sub.GetPassCount(); ++p)
        {
            if (sub.GetPass(p)->GetLightMode() != Prismcode::kLightModePrePassFinal)
                continue;
            // With one final pass, later objects of a batch skip the setup. With two, say 1 and 2,
            // the next object finds lastPass at 2, so pass 1 is set up again and the batch is cut.
            if (p == lastPass && batchChannels != nullptr)
            {
                batcher.Add(*node.renderer, record.subsetIndex, batchChannels, node.worldMatrix, node.transformType);
                continue;
            }
            batcher.Flush();
            float objectSH[9][3];
            // Each setup starts from the ambient copy, so one object's probe light does not reach
            // the next.
            std::copy(&sh[0][0], &sh[0][0] + 27, &objectSH[0][0]);
            if (probeLit)
            {
                float coefficients[27];
                float weights[4];
                // An index of -1 makes the probe search start at the cell this renderer was last
                // found in.
                int index = -1;
                Renderer* renderer = probeRenderer(record);
                probes->GetInterpolatedLightProbe(renderer->GetLightProbeInterpolationPosition(node.worldAABB.m_Center), renderer, coefficients, index,
                                                  weights);
                // Probe light is added to the ambient. A search that finds no usable cell gives
                // zeros, and the object keeps the ambient alone. The index k * 3 + c is the layout
                // of Coefficients.
                for (int k = 0; k < 9; ++k)
                    for (int c = 0; c < 3; ++c)
                        objectSH[k][c] += coefficients[k * 3 + c];
            }
            SetupLightmaps(lightmapSettings, record.lightmapIndex,
                           record.staticBatchKey != 0 ? Vector4f(1.0f, 1.0f, 0.0f, 0.0f) : node.renderer->m_LightmapTilingOffset, false);
            SetSHShaderConstants(objectSH);
            CustomPropertiesOverride lent;
            node.renderer->ApplyCustomProperties(*record.material, record.shader, subShaders[size_t(i)], lent);
            batchChannels = record.material->SetPassWithShader(p, record.shader, subShaders[size_t(i)]);
            lastPass = p;
            if (batchChannels == nullptr)
                continue;
            batcher.Add(*node.renderer, record.subsetIndex, batchChannels, node.worldMatrix, node.transformType);
        }
    }
    // Waiting objects are drawn before the keyword they were set up with goes off.
    batcher.Flush();
    // Turned off so that passes drawn later, such as the leftovers, do not inherit it.
    g_CurrentShaderKeywords.Disable(kHDRKeyword);

    // 9. The depth-normals texture when the camera asks for it, combined
    // from the depth texture and the normals buffer.
    if ((camera.GetDepthTextureMode() & Camera::kDepthTextureModeDepthNormals) != 0)
        if (Material* combine = CombineDepthNormalsMaterial())
            if (RenderTexture* depthNormals = TakeTemporary(loop, width, height, kRTDepthNone, kRTFormatCodeARGB32))
            {
                static const int kDepthNormalsTexture = FastPropertyName("_CameraDepthNormalsTexture").index;
                const float clearDepthNormals[4] = {0.5f, 0.5f, 1.0f, 1.0f};
                RenderTexture::SetActive(depthNormals);
                device.Clear(kGfxClearColor, clearDepthNormals, 1.0f, 0);
                ImageFilters::Blit(nullptr, depthNormals, combine, -1, false);
                globals->SetTexture(kDepthNormalsTexture, depthNormals);
                textures.depthNormals = depthNormals;
                // The depth-normals texture was made the active target above, so the camera's own
                // has to be put back for the draws that follow.
                RenderTexture::SetActive(cameraTarget);
            }
    device.SetViewMatrix(view.GetPtr());
}
