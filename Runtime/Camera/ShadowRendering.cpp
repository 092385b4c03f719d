/*
 * Renders the shadow map of one light and gives the receivers' shaders what they need to read it.
 * RenderShadowMapForLight picks a directional, spot or point renderer, which gathers the casters,
 * takes a temporary texture, sets matrices and bias, and calls DrawShadowCasters. Gathering comes
 * before the texture, so a light without casters takes none. ShadowCullData is shared state that
 * is also written: the directional path leaves the split distances, fractions and spheres in it.
 * Once a map exists, SetShadowReceiverParams publishes it with its matrix, fade values and
 * sampling offsets.
 */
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
#include "Runtime/Camera/RenderUtilities.h"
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
// The index starts at -1, so a name for which the lookup stores nothing comes back negative.
// Callers test for that before writing the parameter, and keep the result in a function static so
// that the name is looked up once.
int VectorSlot(const char* name)
{
    int index = -1;
    FindBuiltinVectorParam(name, index);
    return index;
}

// The comparisons are negated so that a NaN extent also counts as empty. A zero extent does not: a
// flat ground with extents (50, 0, 50) is still a usable receiver box.
bool IsEmptyBox(const AABB& box) { return !(box.m_Extent.x >= 0.0f) || !(box.m_Extent.y >= 0.0f) || !(box.m_Extent.z >= 0.0f); }

constexpr float kInf = std::numeric_limits<float>::infinity();

// One light's casters: the caster cull, the casters and their parts, and
// the box of the casters inside the camera's shadow range.
struct CasterSet
{
    CullResults culled;
    std::vector<ShadowCaster> casters;
    // The parts of all casters in one array; a caster refers to its own through the half-open
    // range firstPart to endPart.
    std::vector<ShadowCasterPart> parts;
    // The box starts inside out, so the first caster merged by min and max replaces both corners.
    // If none is merged, min stays above max, which RenderDirectionalShadowMap tests for.
    Vector3f casterMin{kInf, kInf, kInf};
    Vector3f casterMax{-kInf, -kInf, -kInf};
};

// Culls and collects the light's casters, and marks them seen this frame.
// False when nothing casts.
bool GatherCasters(const ShadowCullData& cull, const Light& light, CasterSet& set)
{
    set.casters.reserve(64);
    set.parts.reserve(64);
    CullShadowCastersForLight(light, cull, false, set.culled);
    const std::vector<int>& s = set.culled.visibleIndices[kStaticRenderers];
    const std::vector<int>& d = set.culled.visibleIndices[kDynamicRenderers];
    GetRendererScene().NotifyVisible(s.data(), s.size(), d.data(), d.size());
    CollectShadowCasterParts(light, cull, set.culled, set.casterMin, set.casterMax, set.casters, set.parts);
    return !set.casters.empty();
}

// The 14-bit depth part of a caster's sort key; NaN sorts first.
uint32_t CasterDepthKey(float depth)
{
    // Written as a negation so that NaN, which fails the comparison, leaves here; converting NaN
    // to an integer would be undefined.
    if (!(depth > 0.0f))
        return 0;
    if (depth > 1.0f)
        return 16383;
    // Scales 0..1 to 0..16383, the largest value 14 bits hold, so depth cannot spill into the
    // transform type bits above it: 0.5 gives 8191.
    return uint32_t(depth * 16383.0f);
}

// One part waiting to be drawn, with indices back to its caster and part. SortKey puts the pass in
// the high 32 bits, so parts are grouped by pass first and by the fields of `key` within it.
struct ShadowCasterSortItem
{
    uint32_t key;
    uint32_t pass;
    int caster;
    int part;
    uint64_t SortKey() const { return (uint64_t(pass) << 32) | key; }
};
} // namespace

// Draws the parts of those casters whose splitMask has this split's bit. It collects them as sort
// items, sorts them so that equal state sits together, then walks the order, changing the pass
// where the state differs and batching the rest. The caller must already have set the target,
// viewport, view and projection, and the masks.
void DrawShadowCasters(int split, const std::vector<ShadowCaster>& casters, const std::vector<ShadowCasterPart>& parts, const ShadowCullData& cull)
{
    GfxDevice& device = GetGfxDevice();
    DeviceMVPMatricesState saved(device);
    device.SetObjectInverseScale(1.0f);
    // Clamped because shifting a 32-bit value by a negative count, or by 32 or more, is undefined.
    const uint32_t bit = 1u << uint32_t(std::clamp(split, 0, 31));
    // Room for every part of the light; small lights sort on the stack.
    constexpr size_t kStackItems = 124;
    ShadowCasterSortItem stackItems[kStackItems];
    std::vector<ShadowCasterSortItem> heapItems;
    ShadowCasterSortItem* items = stackItems;
    // The buffer has room for each part once, which is enough as long as the casters' part ranges
    // do not overlap. 124 items of 16 bytes keep the stack array just under 2 KB.
    if (parts.size() > kStackItems)
    {
        heapItems.resize(parts.size());
        items = heapItems.data();
    }
    size_t count = 0;
    for (size_t c = 0; c < casters.size(); ++c)
    {
        const ShadowCaster& caster = casters[c];
        if ((caster.splitMask & bit) == 0 || caster.node == nullptr || caster.node->renderer == nullptr)
            continue;
        BaseRenderer& renderer = *caster.node->renderer;
        renderer.GetWorldAABB();
        const Vector3f centre = caster.worldAABB->m_Center;
        const Matrix4x4f& m = cull.shadowWorldToClip;
        // Just the z and w rows of the transform are worked out, since sorting needs nothing but
        // the depth of the box centre.
        const float z = m.Get(2, 0) * centre.x + m.Get(2, 1) * centre.y + m.Get(2, 2) * centre.z + m.Get(2, 3);
        const float w = m.Get(3, 0) * centre.x + m.Get(3, 1) * centre.y + m.Get(3, 2) * centre.z + m.Get(3, 3);
        // From the top, the key holds 16 bits of mesh ID, 2 bits of transform type and 14 bits of
        // depth. Mesh 5, type 1 and depth 0.5 give 0x00055FFF. A zero w is passed on as NaN, which
        // CasterDepthKey turns into 0.
        const uint32_t key = CasterDepthKey(w != 0.0f ? z / w : std::numeric_limits<float>::quiet_NaN()) |
                             ((uint32_t(renderer.GetTransformType()) & 3u) << 14) | ((uint32_t(renderer.GetMeshID()) & 0xFFFFu) << 16);
        for (int p = caster.firstPart; p < caster.endPart && size_t(p) < parts.size(); ++p)
        {
            const ShadowCasterPart& part = parts[size_t(p)];
            // The pass a part applies: its material's caster pass of its
            // shader's subshader.
            const uint32_t pass = uint32_t(part.material->GetInstanceID()) * 2654435761u ^ uint32_t(part.shader->GetInstanceID()) * 40503u ^
                                  uint32_t(part.subShaderIndex);
            items[count++] = ShadowCasterSortItem{key, pass, int(c), p};
        }
    }
    // Depth sits in the lowest bits, so it orders just those parts that share pass, mesh and
    // transform type, smaller depth first. Equal keys may come out in either order, as std::sort
    // is not stable.
    std::sort(items, items + count, [](const ShadowCasterSortItem& a, const ShadowCasterSortItem& b) { return a.SortKey() < b.SortKey(); });
    RendererBatcher batcher;
    const ChannelBindings* channels = nullptr;
    bool first = true;
    uint32_t lastPass = 0, lastKey = 0, lastHash = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const ShadowCasterSortItem& item = items[i];
        const ShadowCasterPart& part = parts[size_t(item.part)];
        BaseRenderer& renderer = *casters[size_t(item.caster)].node->renderer;
        const uint32_t hash = renderer.GetCustomPropertiesHash();
        // The state is set anew when the pass, the mesh or transform type bits, or the renderer's
        // custom properties change. The mask drops the 14 depth bits, so keys 0x00055FFF and
        // 0x00054001 count as equal and can share a batch.
        if (first || item.pass != lastPass || (item.key & ~0x3FFFu) != (lastKey & ~0x3FFFu) || hash != lastHash)
        {
            // Parts already queued belong to the previous pass and must be drawn before it is
            // replaced.
            batcher.Flush();
            CustomPropertiesOverride lent;
            // The properties go onto the material before its pass is set, and `lent` stays in
            // scope across both calls.
            renderer.ApplyCustomProperties(*part.material, part.shader, part.subShaderIndex, lent);
            channels = part.material->SetShadowCasterPassWithShader(part.shader, part.subShaderIndex);
            first = false;
        }
        lastPass = item.pass;
        lastKey = item.key;
        lastHash = hash;
        // When setting the pass gave null, the parts are skipped until the state changes again.
        // The last values are updated regardless, so a failed pass is not retried for each part of
        // its group.
        if (channels != nullptr)
            batcher.Add(renderer, part.subMeshIndex, channels, renderer.GetWorldMatrix(), renderer.GetTransformType());
    }
    batcher.Flush();
}

// The near plane is 1% of the range but at most 0.01, and the far plane lies 1% beyond the range
// so that casters right at its edge are not clipped. Range 10 gives 0.01 and 10.1; range 0.5 gives
// 0.005 and 0.505.
void PointShadowNearFar(float range, float& nearPlane, float& farPlane)
{
    nearPlane = std::min(0.01f, range * 0.01f);
    farPlane = range * 1.01f;
}

// Builds the view of one cube face from a table of axes, in the order +X, -X, +Y, -Y, +Z, -Z. The
// view looks down its negative z, so the third row is the face direction negated. For face 0 and a
// light at (1, 2, 3), the point (5, 2, 3) lands at (0, 0, -4). Face numbers outside 0..5 are
// clamped to the nearest valid one.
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
        // Moves the light to the view's origin: the translation is the light position measured
        // along this row, negated.
        view.Get(r, 3) = -Dot(row, position);
    }
    return view;
}

// Shadows need a device that supports them and a quality level with shadows on and a positive
// distance. The tests run left to right, so the device is asked about support after it is known to
// exist, and a missing level gives false.
bool ShadowsEnabledForFrame()
{
    QualitySettings* quality = GetQualitySettingsPtr();
    const QualitySetting* level = quality != nullptr ? quality->GetCurrentLevel() : nullptr;
    return IsGfxDevice() && DeviceSupportsShadows() && level != nullptr && level->shadows > 0 && level->shadowDistance > 0.0f;
}

namespace
{
// Maps clip coordinates from -1..1 to the 0..1 used for texture lookup and stored depth: -1
// becomes 0, 0 becomes 0.5 and 1 stays 1. The offset sits in the w column, so it also works before
// the perspective divide.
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

// Publishes the planes of the projection in use, near in y and far in z. They must match the
// matrix set on the device, so each map renderer calls this together with its own projection.
void SetShadowProjectionParams(float nearPlane, float farPlane)
{
    static const int32_t kShadowProjectionParams = FastPropertyName("_ShadowProjectionParams").index;
    Prismcode::GetGlobalProperties()->SetVectorXYZW(kShadowProjectionParams, 0.0f, nearPlane, farPlane, 0.0f);
}

// A temporary shadow map of the light's size and format within the video
// memory budget, created, or null.
RenderTexture* MakeShadowMapTexture(const ShadowCullData& cull, const ActiveLight& active, int format, bool cube, bool bilinear, int splitCount)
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
    query.splitCount = splitCount;
    query.videoMemoryMB = GetShadowVideoMemoryMB(caps);
    query.maxRenderTextureSize = caps.renderbufferSizeLimit;
    query.maxCubeMapSize = caps.cubeMapSizeLimit;
    int width = 0, height = 0;
    // A cube is always costed as ARGB32, whatever format was passed in. When no size fits the
    // budget the light simply gets no map.
    if (!CalculateShadowMapSizeInBudget(query, cube ? kRTFormatCodeARGB32 : format, cube, width, height))
        return nullptr;
    // Depth format 2: a 24-bit depth surface.
    constexpr int kDepth24 = 2;
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    RenderTexture* map = pool != nullptr ? pool->GetTempBuffer(width, height, kDepth24, format, cube ? kTempBufferCube : 0u, 0, 1) : nullptr;
    if (map == nullptr)
        return nullptr;
    // Bilinear filtering is applied just to the native shadow map format; with other formats the
    // texels hold plain depth or distance values, and blending those would give a depth that no
    // caster has.
    map->SetFilterMode(format == kRTFormatCodeShadowMap && bilinear ? 1 : 0);
    map->ApplySettings();
    // A pooled texture may already exist on the device, so it is created just when needed. On
    // failure it goes back to the pool here; on success nothing in these functions releases it, so
    // that falls to whoever receives the map.
    if (!map->IsCreated() && !map->Create())
    {
        ReleaseTemporaryRenderTexture(map);
        return nullptr;
    }
    return map;
}

// Clears the map (white, depth 1) with sRGB writes off; the state comes
// back with the scope.
class ShadowTargetScope
{
public:
    ShadowTargetScope()
        : m_Device(GetGfxDevice())
        , m_SRGB(m_Device.GetSRGBWrite())
    {
        // The map stores depth or distance, not colour, so the values must reach it without sRGB
        // encoding.
        m_Device.SetSRGBWrite(false);
    }
    ~ShadowTargetScope() { m_Device.SetSRGBWrite(m_SRGB); }
    // Copying is ruled out because the destructor of a copy would restore the sRGB state while the
    // first scope was still drawing.
    ShadowTargetScope(const ShadowTargetScope&) = delete;
    ShadowTargetScope& operator=(const ShadowTargetScope&) = delete;
    // Acts on the active render target, so call it after RenderTexture::SetActive.
    void Clear()
    {
        const float white[4] = {1, 1, 1, 1};
        m_Device.Clear(kGfxClearAll, white, 1.0f, 0);
    }

private:
    GfxDevice& m_Device;
    bool m_SRGB;
};

void SetLightShadowBias(float x, float y)
{
    static const int kShadowBias = VectorSlot("tevlo_LightShadowBias");
    if (kShadowBias >= 0)
        GetGfxDevice().GetBuiltinParamValues().SetVectorParam(kShadowBias, x, y, 0.0f, 0.0f);
}

// A spot light's perspective map: depth seen from the light out to its
// range.
RenderTexture* RenderSpotShadowMap(ShadowCullData& cull, const ActiveLight& active, Matrix4x4f out[4])
{
    const Light& light = *active.light;
    CasterSet set;
    if (!GatherCasters(cull, light, set))
        return nullptr;
    const GraphicsCaps& caps = gGraphicsCaps;
    // Without native shadow maps, depth goes into a depth-format texture instead.
    const int format = caps.hasNativeShadowMap ? kRTFormatCodeShadowMap : kRTFormatCodeDepth;
    RenderTexture* map = MakeShadowMapTexture(cull, active, format, false, light.GetShadows() == 2, 1);
    if (map == nullptr)
        return nullptr;
    const float range = light.GetRange();
    // The light looks along its local +z while the projection looks along -z, so z is negated
    // after the move into light space.
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1, 1, -1));
    const Matrix4x4f view = flip * light.GetWorldToLocalMatrix();
    // The near plane scales with the range, which keeps the far to near ratio at 25 for each spot
    // light: range 10 gives 0.4.
    const float nearPlane = range * 0.04f;
    Matrix4x4f projection;
    projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), nearPlane, range);
    // Read from right to left: world to light view, to clip, to 0..1. Just the first of the four
    // matrices is filled, as a spot light has one view.
    out[0] = ShadowBiasMatrix() * projection * view;
    GfxDevice& device = GetGfxDevice();
    ShadowTargetScope target;
    RenderTexture::SetActive(map);
    target.Clear();
    device.SetProjectionMatrix(projection.GetPtr());
    device.SetViewMatrix(view.GetPtr());
    SetCameraWorldClipPlanes(device);
    device.SetViewport(0, 0, map->GetWidth(), map->GetHeight());
    SetLightShadowBias(light.GetShadowBias(), 0.0f);
    SetShadowProjectionParams(nearPlane, range);
    DrawShadowCasters(0, set.casters, set.parts, cull);
    return map;
}

// A point light's cube map: each face holds the casters' distance to the
// light over its range, as the casters' shader writes it.
RenderTexture* RenderPointShadowMap(ShadowCullData& cull, const ActiveLight& active, Matrix4x4f out[4])
{
    const Light& light = *active.light;
    const GraphicsCaps& caps = gGraphicsCaps;
    // Tested first, before any culling work is spent on a light whose map cannot be drawn.
    if (!caps.hasRenderToCubemap)
        return nullptr;
    CasterSet set;
    if (!GatherCasters(cull, light, set))
        return nullptr;
    RenderTexture* map = MakeShadowMapTexture(cull, active, kRTFormatCodeARGB32, true, false, 1);
    if (map == nullptr)
        return nullptr;
    const float range = light.GetRange();
    const Vector3f position = light.GetWorldPosition();
    // No matrix is needed to read a cube map: SetShadowReceiverParams passes the light's position
    // and inverse range instead.
    out[0].SetIdentity();
    GfxDevice& device = GetGfxDevice();
    ShadowTargetScope target;
    // Position in xyz and the inverse range in w, so that distance times w runs from 0 at the
    // light to 1 at its range: with range 10, a caster 5 away gives 0.5. A range of zero gives w =
    // 0 instead of a division by zero.
    device.GetBuiltinParamValues().SetVectorParam(kShaderVecLightPositionRange, position.x, position.y, position.z, range > 0.0f ? 1.0f / range : 0.0f);
    float nearPlane = 0.0f, farPlane = 0.0f;
    PointShadowNearFar(range, nearPlane, farPlane);
    Matrix4x4f projection;
    // A 90 degree square view covers exactly one cube face, so the six together cover all
    // directions without gaps or overlap.
    projection.SetPerspective(90.0f, 1.0f, nearPlane, farPlane);
    SetShadowProjectionParams(nearPlane, farPlane);
    for (int face = 0; face < 6; ++face)
    {
        RenderTexture::SetActive(map, 0, face);
        target.Clear();
        const Matrix4x4f view = CubeFaceView(face, position);
        device.SetProjectionMatrix(projection.GetPtr());
        device.SetViewMatrix(view.GetPtr());
        SetCameraWorldClipPlanes(device);
        device.SetViewport(0, 0, map->GetWidth(), map->GetHeight());
        // Only the casters inside the face's four side planes.
        Plane planes[6];
        ExtractProjectionPlanes(projection * view, planes);
        // The mask is rewritten for each face just before drawing, and bit 0 stands for the
        // current face, which is why the draw below passes split 0. A caster that straddles an
        // edge between faces is drawn into both.
        for (ShadowCaster& c : set.casters)
            c.splitMask = IntersectAABBPlanes(*c.worldAABB, planes, 4) ? 1u : 0u;
        DrawShadowCasters(0, set.casters, set.parts, cull);
    }
    return map;
}

void GrowBox(Vector3f& mn, Vector3f& mx, const Vector3f& a, const Vector3f& b)
{
    mn = Vector3f(std::min(mn.x, a.x), std::min(mn.y, a.y), std::min(mn.z, a.z));
    mx = Vector3f(std::max(mx.x, b.x), std::max(mx.y, b.y), std::max(mx.z, b.z));
}

void BoxCorners(const Vector3f& mn, const Vector3f& mx, Vector3f out[8])
{
    // The bits of the index choose the side per axis, bit 0 for x, bit 1 for y and bit 2 for z:
    // corner 5 is max x, min y, max z.
    for (int i = 0; i < 8; ++i)
        out[i] = Vector3f((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z);
}

// The sphere holding a frustum slice's eight corners: the one on a corner
// diagonal when it holds the other diagonal's ends, else the one through
// the four ends.
void SliceSphere(const Vector3f corners[8], Vector3f& centre, float& radius)
{
    const Vector3f& a = corners[0];
    const Vector3f& b = corners[6];
    const Vector3f& c = corners[2];
    const Vector3f& d = corners[4];
    centre = (a + b) * 0.5f;
    radius = Magnitude(a - centre);
    // The small tolerance accepts corners that lie on the sphere but miss it through rounding.
    if (Magnitude(c - centre) <= radius * 1.0001f && Magnitude(d - centre) <= radius * 1.0001f)
        return;
    const Vector3f points[4] = {a, b, c, d};
    CalculateSphereFrom4Points(points, centre, radius);
}

// The light's axes as world-space directions, z pointing the way the light shines. The code treats
// them as perpendicular unit vectors.
struct LightFrame
{
    Vector3f x, y, z;
};

// The light-space rectangle of points relative to `origin`.
void LightRect(const LightFrame& f, const Vector3f& origin, const Vector3f* points, int count, float rect[4])
{
    // The rectangle is stored as min x, max x, min y, max y. It starts inside out, so the first
    // point sets all four sides.
    rect[0] = rect[2] = kInf;
    rect[1] = rect[3] = -kInf;
    for (int i = 0; i < count; ++i)
    {
        const Vector3f v = points[i] - origin;
        const float px = Dot(v, f.x), py = Dot(v, f.y);
        rect[0] = std::min(rect[0], px);
        rect[1] = std::max(rect[1], px);
        rect[2] = std::min(rect[2], py);
        rect[3] = std::max(rect[3], py);
    }
}

// One split's view, projection and world-to-shadow matrix. `sliceFrom` and
// `sliceTo` are the split's part of the camera frustum (fractions of it).
void ComputeSplit(ShadowCullData& cull, int index, bool stableFit, float sliceFrom, float sliceTo, const LightFrame& f, const Vector3f& origin,
                  float zMid, float zHalf, const Vector3f& receiverMin, const Vector3f& receiverMax, int cellWidth, int cellHeight,
                  ShadowSplit& split)
{
    // The fractions run over the projection's depth range: with planes at 1 and 101, a slice from
    // 0.1 to 0.25 spans distances 11 to 26.
    const float nearPlane = cull.projectionNear, farPlane = cull.projectionFar;
    split.nearDistance = nearPlane + (farPlane - nearPlane) * sliceFrom;
    split.farDistance = nearPlane + (farPlane - nearPlane) * sliceTo;
    Vector3f frustum[8], slice[8];
    CalculateFrustumCorners(cull.clipToWorld, frustum);
    CalculateFrustumSliceCorners(frustum, sliceFrom, sliceTo, slice);
    float rect[4];
    // A stable fit uses the sphere around the slice. Its radius does not change when the camera
    // turns or moves, so the rectangle and the size of a texel stay constant, at the cost of
    // covering more than the slice.
    if (stableFit)
    {
        Vector3f centre;
        float radius = 0.0f;
        SliceSphere(slice, centre, radius);
        const float depth = std::fabs(Dot(centre - cull.position, cull.viewDirection));
        // The sphere bulges past the slice's far plane, so the split reaches as far as the sphere
        // does, but not beyond the shadow distance.
        split.farDistance = std::min(depth + radius, cull.shadowDistance);
        split.sphereCentre = centre;
        split.sphereRadius = radius;
        // The radius is stored squared. Unused entries hold -infinity there, and no squared
        // distance can be below that.
        cull.splitSpheres[index] = Vector4f(centre.x, centre.y, centre.z, radius * radius);
        const Vector3f v = centre - origin;
        rect[0] = Dot(v, f.x) - radius;
        rect[1] = Dot(v, f.x) + radius;
        rect[2] = Dot(v, f.y) - radius;
        rect[3] = Dot(v, f.y) + radius;
    }
    else
    {
        // The slice clipped by the receivers' box swept along the light:
        // their light-space rectangles overlapped.
        float sliceRect[4], receiverRect[4];
        LightRect(f, origin, slice, 8, sliceRect);
        Vector3f box[8];
        BoxCorners(receiverMin, receiverMax, box);
        LightRect(f, origin, box, 8, receiverRect);
        // The overlap takes the larger minimum and the smaller maximum: a slice over -10..30 and
        // receivers over -5..12 leave -5..12, so the texels are spent where something can receive
        // a shadow.
        rect[0] = std::max(sliceRect[0], receiverRect[0]);
        rect[1] = std::min(sliceRect[1], receiverRect[1]);
        rect[2] = std::max(sliceRect[2], receiverRect[2]);
        rect[3] = std::min(sliceRect[3], receiverRect[3]);
        // No overlap means this split has no receivers. The negated tests also catch NaN. Harmless
        // matrices are filled in and the split is marked inactive, so the drawing loop passes over
        // it.
        if (!(rect[1] > rect[0]) || !(rect[3] > rect[2]))
        {
            split.active = false;
            split.view.SetIdentity();
            split.projection.SetOrtho(-1, 1, -1, 1, 0.1f, 10.0f);
            split.worldToShadow.SetIdentity();
            return;
        }
    }
    const float sizeX = rect[1] - rect[0], sizeY = rect[3] - rect[2];
    // Back to world space: the middle of the rectangle, at the middle of the depth range. Both
    // branches measured the rectangle from `origin`, so it is added here.
    const Vector3f cw = origin + f.x * ((rect[0] + rect[1]) * 0.5f) + f.y * ((rect[2] + rect[3]) * 0.5f) + f.z * zMid;
    // Snapped to whole texels, so the map does not crawl as the view moves.
    double rx = 0.0, ry = 0.0;
    // The remainder after whole texels, taken off below. With size 20 over 1024 texels, a texel is
    // 0.01953125; a centre at 3.0 has remainder 0.01171875 and moves to 2.98828125, which is texel
    // 153. The guard avoids a division by zero.
    if (sizeX > 0.0f && cellWidth > 0)
        rx = std::fmod(double(Dot(cw, f.x)), double(sizeX) / double(cellWidth));
    if (sizeY > 0.0f && cellHeight > 0)
        ry = std::fmod(double(Dot(cw, f.y)), double(sizeY) / double(cellHeight));
    // The eye sits 1.1 half depths before the middle, so the scene begins 0.1 half depths in front
    // of it, just at the near plane. With a half depth of 50, the scene spans 5 to 105 and the
    // planes are 5 and 110.
    const Vector3f p = cw - f.x * float(rx) - f.y * float(ry) - f.z * (1.1f * zHalf);
    split.orthoNear = 0.1f * zHalf;
    split.orthoFar = 2.2f * zHalf;
    split.projection.SetOrtho(-sizeX / 2, sizeX / 2, -sizeY / 2, sizeY / 2, split.orthoNear, split.orthoFar);
    // The view looks down its negative z, so its third axis points back towards the light.
    const Vector3f back = -f.z;
    split.view.SetIdentity();
    const Vector3f rows[3] = {f.x, f.y, back};
    for (int r = 0; r < 3; ++r)
    {
        split.view.Get(r, 0) = rows[r].x;
        split.view.Get(r, 1) = rows[r].y;
        split.view.Get(r, 2) = rows[r].z;
        split.view.Get(r, 3) = -Dot(rows[r], p);
    }
    split.worldToShadow = ShadowBiasMatrix() * split.projection * split.view;
    split.active = true;
}

// A directional light's orthographic map: 1, 2 or 4 splits of the camera's
// shadow range side by side in one texture.
RenderTexture* RenderDirectionalShadowMap(ShadowCullData& cull, const ActiveLight& active, const AABB& receivers, Matrix4x4f out[4])
{
    const Light& light = *active.light;
    const Camera& camera = *cull.camera;
    const GraphicsCaps& caps = gGraphicsCaps;
    QualitySettings* quality = GetQualitySettingsPtr();
    const QualitySetting* level = quality != nullptr ? quality->GetCurrentLevel() : nullptr;
    const bool stableFit = level != nullptr && level->shadowProjection == 1;

    // Splits only where the receivers read the map through a screen-space
    // collection, which picks the split per pixel.
    int splitCount = 1;
    if (!camera.GetOrthographic() && caps.shadowCollectorFlag && cull.readThroughScreen && level != nullptr)
        splitCount = BoundedShadowCascadeCount(level->shadowCascades);
    // ComputeSplitDistances may settle on another count than the one asked for, so its result
    // replaces the count used from here on.
    if (splitCount > 1)
        splitCount = ComputeSplitDistances(camera.GetNear(), cull.shadowDistance, splitCount, cull.splitDistances, cull.splitFractions);
    else
    {
        cull.splitDistances[0] = camera.GetNear();
        cull.splitDistances[1] = cull.shadowDistance;
        cull.splitFractions[0] = 0.0f;
        cull.splitFractions[1] = 1.0f;
        // The entries past the single split keep growing, so they lie beyond the shadow distance:
        // with 100 they become 110, 121 and 133.1.
        for (int i = 2; i < 5; ++i)
        {
            cull.splitDistances[i] = cull.splitDistances[i - 1] * 1.1f;
            cull.splitFractions[i] = cull.splitFractions[i - 1] * 1.1f;
        }
    }
    cull.splitCount = splitCount;
    // Cleared for each light, because the cull data is reused and could still hold spheres of an
    // earlier one.
    for (Vector4f& sphere : cull.splitSpheres)
        sphere = Vector4f(0, 0, 0, -kInf);
    // Matrices of unused splits are zero, not the identity set by the caller. All of this is
    // written before the early returns below.
    for (int i = splitCount; i < 4; ++i)
        std::memset(out[i].GetPtr(), 0, sizeof(float) * 16);

    CasterSet set;
    if (!GatherCasters(cull, light, set))
        return nullptr;
    const int format = caps.hasNativeShadowMap ? kRTFormatCodeShadowMap : kRTFormatCodeDepth;
    RenderTexture* map = MakeShadowMapTexture(cull, active, format, false, caps.shadowCollectorFlag || light.GetShadows() == 2, splitCount);
    if (map == nullptr)
        return nullptr;
    // Casters all outside the view: their box is the receivers'.
    Vector3f casterMin = set.casterMin, casterMax = set.casterMax;
    const Vector3f receiverMin = receivers.GetMin(), receiverMax = receivers.GetMax();
    if (!(casterMin.x <= casterMax.x))
    {
        casterMin = receiverMin;
        casterMax = receiverMax;
    }
    // The rows of the world-to-local rotation are the light's axes expressed in world space.
    const Matrix4x4f& w = light.GetWorldToLocalMatrix();
    LightFrame f;
    f.x = Vector3f(w.Get(0, 0), w.Get(0, 1), w.Get(0, 2));
    f.y = Vector3f(w.Get(1, 0), w.Get(1, 1), w.Get(1, 2));
    f.z = Vector3f(w.Get(2, 0), w.Get(2, 1), w.Get(2, 2));
    const Vector3f casterCentre = (casterMin + casterMax) * 0.5f;
    // Steps back from the casters' centre, against the light, by 1.2 times half the box diagonal.
    // With a half diagonal of 10 the casters lie 2 to 22 in front of this point.
    const Vector3f origin = casterCentre - f.z * (1.2f * Magnitude((casterMax - casterMin) * 0.5f));
    // The depth range spans casters and receivers together: a caster near the light must still be
    // drawn although it is far from what it shades.
    Vector3f unionMin = casterMin, unionMax = casterMax;
    GrowBox(unionMin, unionMax, receiverMin, receiverMax);
    Vector3f corners[8];
    BoxCorners(unionMin, unionMax, corners);
    float zMin = kInf, zMax = -kInf;
    for (const Vector3f& c : corners)
    {
        const float z = Dot(c - origin, f.z);
        zMin = std::min(zMin, z);
        zMax = std::max(zMax, z);
    }
    // A flat scene still gets a depth range to draw into.
    const float zHalf = std::max((zMax - zMin) * 0.5f, 0.001f);
    const float zMid = (zMin + zMax) * 0.5f;

    // The share of the camera's depth range the shadows cover.
    float coverage = 1.0f;
    if (stableFit)
    {
        Matrix4x4f projection = camera.CalculateProjectionWithNearFar(camera.GetNear(), camera.GetFar());
        Matrix4x4f inverse;
        if (InvertMatrix4x4Full(projection, inverse))
        {
            Vector3f corner;
            inverse.PerspectiveMultiplyPoint3(Vector3f(1, 1, 1), corner);
            // For a perspective camera, t is the squared length of the ray to the far corner, in
            // units of the far distance. In the same units a sphere sits at depth k on the view
            // axis with radius 1 - k, touching depth 1. The root below is the depth at which the
            // corner ray leaves that sphere. With k = 0 and t = 2 it is about 0.707. If the matrix
            // has no inverse, coverage stays 1.
            const float t = SqrMagnitude(corner) / (camera.GetFar() * camera.GetFar());
            const float k = ComputeShadowSphereOffset(camera);
            if (t > 0.0f)
                coverage = (k + std::sqrt(k * k + t * ((1 - k) * (1 - k) - k * k))) / t;
        }
    }
    const float depthRange = cull.projectionFar - cull.projectionNear;
    // The fraction of the projection's depth at which shadows end: planes at 1 and 101 with
    // shadows to 51 give 0.5. Split fractions run over the shadow range, so they are multiplied by
    // this to become fractions of the frustum.
    const float g = depthRange != 0.0f ? (cull.shadowDistance * coverage - cull.projectionNear) / depthRange : 0.0f;

    // One split fills the texture, two sit side by side, and four form a 2 by 2 grid.
    const int columns = splitCount == 1 ? 1 : 2, rows = splitCount == 4 ? 2 : 1;
    const int width = map->GetWidth(), height = map->GetHeight();
    const int cellWidth = width / columns, cellHeight = height / rows;
    ShadowSplit splits[4];
    for (int i = 0; i < splitCount; ++i)
    {
        // Shadows that end at or before the near plane leave nothing to fit, so each split stays
        // inactive and the map keeps its cleared depth.
        if (!(g > 0.00001f))
        {
            splits[i].active = false;
            continue;
        }
        ComputeSplit(cull, i, stableFit, g * cull.splitFractions[i], g * cull.splitFractions[i + 1], f, origin, zMid, zHalf, receiverMin, receiverMax,
                     cellWidth, cellHeight, splits[i]);
    }
    // Must follow ComputeSplit, whose results it uses, and precede the drawing loop, which picks
    // casters by these masks.
    AssignCasterSplitMasks(set.casters, splits, splitCount, cull, f.z, stableFit);

    GfxDevice& device = GetGfxDevice();
    ShadowTargetScope target;
    RenderTexture::SetActive(map);
    // The viewport covers the whole texture for the clear, so that all cells start at depth 1
    // before it narrows to one split.
    device.SetViewport(0, 0, width, height);
    target.Clear();
    for (int i = 0; i < splitCount; ++i)
    {
        const ShadowSplit& split = splits[i];
        if (!split.active)
        {
            out[i].SetIdentity();
            continue;
        }
        const int column = i % columns, row = i / columns;
        device.SetProjectionMatrix(split.projection.GetPtr());
        device.SetViewMatrix(split.view.GetPtr());
        SetCameraWorldClipPlanes(device);
        // The bias is scaled by the projection's depth factor, turning a world distance into clip
        // depth; otherwise its effect would vary with the depth range. The second value is 1 here
        // and 0 for spot lights.
        SetLightShadowBias(-light.GetShadowBias() * split.projection.Get(2, 2), 1.0f);
        SetShadowProjectionParams(split.orthoNear, split.orthoFar);
        // Moves the split's 0..1 square into its own cell. Split 3 of four is column 1, row 1, so
        // x and y run from 0.5 to 1. It multiplies from the left because it applies after the 0..1
        // mapping.
        Matrix4x4f atlas;
        atlas.SetIdentity();
        atlas.Get(0, 0) = 1.0f / float(columns);
        atlas.Get(1, 1) = 1.0f / float(rows);
        atlas.Get(0, 3) = float(column) / float(columns);
        atlas.Get(1, 3) = float(row) / float(rows);
        out[i] = atlas * split.worldToShadow;
        // A single split leaves a one-texel border, which keeps its cleared
        // depth: receivers outside the map are lit.
        if (splitCount == 1)
            device.SetViewport(1, 1, width - 2, height - 2);
        else
            device.SetViewport(column * cellWidth, row * cellHeight, cellWidth, cellHeight);
        DrawShadowCasters(i, set.casters, set.parts, cull);
    }
    return map;
}
} // namespace

// Returns a temporary map, or null when the light has no shadows to draw or a step failed. The
// matrices are set to identity first, so they hold defined values on each way out.
RenderTexture* RenderShadowMapForLight(ShadowCullData& cull, const ActiveLight& active, const AABB& receivers, Matrix4x4f worldToShadow[4])
{
    for (int i = 0; i < 4; ++i)
        worldToShadow[i].SetIdentity();
    const Light& light = *active.light;
    // Receivers come first: if nothing in view can show a shadow, no casters are culled and no
    // texture is taken.
    if (!IsGfxDevice() || IsEmptyBox(receivers) || cull.camera == nullptr || !cull.valid)
        return nullptr;
    // Set before the renderers run, because the cull data is passed on to caster culling and
    // collection.
    cull.resolutionShift = ShadowResolutionShift(light.GetShadowResolution());
    switch (light.GetType())
    {
        case Light::kDirectional: return RenderDirectionalShadowMap(cull, active, receivers, worldToShadow);
        case Light::kSpot: return RenderSpotShadowMap(cull, active, worldToShadow);
        case Light::kPoint: return RenderPointShadowMap(cull, active, worldToShadow);
        default: return nullptr;
    }
}

// Run this after the map is drawn and before its receivers are. It uploads the first matrix alone;
// SetShadowSplitParams adds the other three for split maps.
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
        // Set again with the same formula as in RenderPointShadowMap, so a receiver's scaled
        // distance can be compared directly with the one stored in the cube.
        values.SetVectorParam(kShaderVecLightPositionRange, p.x, p.y, p.z, light.GetRange() > 0.0f ? 1.0f / light.GetRange() : 0.0f);
    }
    Vector4f fade, fadeCentre;
    ComputeShadowFadeParams(camera, light.GetShadowStrength(), fade, fadeCentre);
    static const int kLightShadowData = VectorSlot("_LightShadowData");
    static const int kFadeCentre = VectorSlot("tevlo_ShadowFadeCenterAndType");
    // The same fade values go to two parameters; the second is written just when the device knows
    // its name.
    values.SetVectorParam(kShaderVecLightmapFade, fade.x, fade.y, fade.z, fade.w);
    if (kLightShadowData >= 0)
        values.SetVectorParam(kLightShadowData, fade.x, fade.y, fade.z, fade.w);
    if (kFadeCentre >= 0)
        values.SetVectorParam(kFadeCentre, fadeCentre.x, fadeCentre.y, fadeCentre.z, fadeCentre.w);
    // Half a texel in texture coordinates, so the four offsets form a square one texel wide around
    // the sample point: a width of 1024 gives 0.00048828125. The lower bound of 1 avoids a
    // division by zero.
    const float u = 0.5f / float(std::max(shadowMap.GetWidth(), 1)), v = 0.5f / float(std::max(shadowMap.GetHeight(), 1));
    const float offsets[4][2] = {{-u, -v}, {u, -v}, {-u, v}, {u, v}};
    for (int i = 0; i < 4; ++i)
    {
        static const int kOffsets0 = VectorSlot("_ShadowOffsets0");
        // The four offsets are written to consecutive slots counted from the first name.
        if (kOffsets0 >= 0)
            values.SetVectorParam(kOffsets0 + i, offsets[i][0], offsets[i][1], 0.0f, 0.0f);
    }
}
