/*
 * Culls the scene's lights for a view, decides which of them reach each visible object, and turns
 * that choice into shader constants and device light state. AssignLightsToNodes drives the first
 * half: CullLights fills one ordered ActiveLights array, then FindLightsForRenderer appends
 * indices into it, node by node. FindForwardLightsForObject ranks an object's indices and splits
 * them into a main light, per-pixel add lights, vertex lights and spherical harmonics, packed as a
 * block that SetupForwardBaseLights reads. Later steps rely on the array's order: the main light
 * at index 0, off-screen lights last. Blocks hold raw pointers into the array, so it must stay
 * unchanged while they are in use.
 */
#include "Runtime/Camera/LightManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RenderUtilities.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Core/Intersection.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/Sphere.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ColorSpaceConversion.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// The weights add up to 1, so a grey of 0.5 yields 0.5.
float Luminance(const ColorRGBAf& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

int DeviceLightLimit() { return std::clamp(int(gGraphicsCaps.lightLimit), 0, int(kMaxSupportedVertexLights)); }

// Gives 2 for a baking-only light, 0 for a light that is not actually lightmapped whatever its
// mode says, and the light's own mode otherwise. Later tests compare the result with the plain
// numbers 0, 1 and 2.
int LightmappingForRender(const Light& light)
{
    if (light.GetType() == Light::kBakingOnly)
        return 2;
    return light.GetActuallyLightmapped() ? light.GetLightmappingMode() : 0;
}

// The distance of a point outside a set of planes: the smallest violation
// among the planes it lies behind, 0 when inside all.
float DistanceOutsidePlanes(const Vector3f& p, const Plane* planes, int count)
{
    // Here 0 doubles as "no violation yet", so the first plane with the point behind it sets the
    // value and later ones can only lower it. Distances of -3, 2 and -1 give 1. The result never
    // exceeds the true distance to the enclosed region, so culling by it errs towards keeping a
    // light.
    float outside = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float d = planes[i].GetDistanceToPoint(p);
        if (d < 0.0f)
            outside = outside == 0.0f ? -d : std::min(outside, -d);
    }
    return outside;
}

// The far corners of a spot light's pyramid (apex at the light).
void CalculateLightPyramid(const Light& light, Vector3f corners[4])
{
    // The rows of the rotation part of a world-to-local matrix are the light's own axes in world
    // space, which saves an inversion. This holds as long as the matrix carries no scale.
    const Matrix4x4f& w = light.GetWorldToLocalMatrix();
    const Vector3f right(w.Get(0, 0), w.Get(0, 1), w.Get(0, 2));
    const Vector3f up(w.Get(1, 0), w.Get(1, 1), w.Get(1, 2));
    const Vector3f forward(w.Get(2, 0), w.Get(2, 1), w.Get(2, 2));
    const float range = light.GetRange();
    // Dividing by the cotangent multiplies by the tangent of the half angle: at 45 degrees and
    // range 10 the base square reaches 10 to each side of its centre.
    const float side = range / light.GetCotanHalfSpotAngle();
    const Vector3f centre = light.GetWorldPosition() + forward * range;
    corners[0] = centre - right * side - up * side;
    corners[1] = centre + right * side - up * side;
    corners[2] = centre + right * side + up * side;
    corners[3] = centre - right * side + up * side;
}

// Starts inside out, with the minimum at plus infinity and the maximum at minus infinity, so the
// first point sets all four edges. If no point arrives, x0 < x1 stays false, which
// CalculateLightScreenRect reads as nothing visible.
struct ScreenRectResult
{
    float x0 = std::numeric_limits<float>::infinity();
    float y0 = std::numeric_limits<float>::infinity();
    float x1 = -std::numeric_limits<float>::infinity();
    float y1 = -std::numeric_limits<float>::infinity();
};

// Clips one convex face against the near plane and widens the rectangle by
// its projected points.
void AddClippedFace(const Vector3f* points, int count, const Plane& near, const Matrix4x4f& worldToClip, ScreenRectResult& r)
{
    // One edge adds at most two points, and the loop stops once 14 are stored, so the index cannot
    // pass 15.
    Vector3f clipped[16];
    int n = 0;
    for (int i = 0; i < count && n < 14; ++i)
    {
        const Vector3f& a = points[i];
        const Vector3f& b = points[(i + 1) % count];
        const float da = near.GetDistanceToPoint(a);
        const float db = near.GetDistanceToPoint(b);
        if (da >= 0.0f)
            clipped[n++] = a;
        // The edge crosses the plane, so the crossing point is added too. The signs differ, so da
        // - db cannot be 0. With da = 3 and db = -1, t is 0.75, three quarters of the way to b.
        if ((da >= 0.0f) != (db >= 0.0f))
        {
            const float t = da / (da - db);
            clipped[n++] = a + (b - a) * t;
        }
    }
    for (int i = 0; i < n; ++i)
    {
        Vector3f p;
        // A point that cannot be projected is left out, so it does not stretch the rectangle.
        if (!worldToClip.PerspectiveMultiplyPoint3(clipped[i], p))
            continue;
        r.x0 = std::min(r.x0, p.x);
        r.y0 = std::min(r.y0, p.y);
        r.x1 = std::max(r.x1, p.x);
        r.y1 = std::max(r.y1, p.y);
    }
}

// The light's volume on screen: false when no part of it is in front of the
// near plane.
bool CalculateLightScreenRect(const Light& light, const ShadowCullData& data, const Matrix4x4f& worldToClip, float nearClip, Rectf& out)
{
    const Vector3f forward = data.viewDirection;
    const Vector3f onPlane = data.position + forward * nearClip;
    Plane near;
    near.SetNormalAndPosition(forward, onPlane);
    near.distance -= 0.0001f * (light.GetRange() - std::fabs(near.distance));
    ScreenRectResult r;
    const Vector3f c = light.GetWorldPosition();
    if (light.GetType() == Light::kPoint)
    {
        const float e = light.GetRange();
        // The sphere is replaced by the cube around it. The bits of the index choose the signs:
        // bit 0 for x, bit 1 for y, bit 2 for z, so corner 5 is (+, -, +).
        Vector3f v[8];
        for (int i = 0; i < 8; ++i)
            v[i] = c + Vector3f((i & 1) ? e : -e, (i & 2) ? e : -e, (i & 4) ? e : -e);
        // Each row walks around one face, with neighbours differing in a single bit. A row out of
        // that order would make AddClippedFace clip along diagonals instead of edges.
        static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (const auto& f : kFaces)
        {
            const Vector3f quad[4] = {v[f[0]], v[f[1]], v[f[2]], v[f[3]]};
            AddClippedFace(quad, 4, near, worldToClip, r);
        }
    }
    else
    {
        Vector3f corners[4];
        CalculateLightPyramid(light, corners);
        // The base goes in as one quad, and the four sides follow as triangles from the apex.
        // Together they close the pyramid, so the clipped faces bound the whole part in front of
        // the plane.
        AddClippedFace(corners, 4, near, worldToClip, r);
        for (int i = 0; i < 4; ++i)
        {
            const Vector3f tri[3] = {c, corners[i], corners[(i + 1) % 4]};
            AddClippedFace(tri, 3, near, worldToClip, r);
        }
    }
    // Tested before the clamp, while an empty rectangle still holds its infinities. A light wholly
    // to one side of the screen passes here, then clamps to zero width or height, and
    // AddLocalLights drops it.
    if (!(r.x0 < r.x1 || r.y0 < r.y1))
        return false;
    r.x0 = std::clamp(r.x0, -1.0f, 1.0f);
    r.x1 = std::clamp(r.x1, -1.0f, 1.0f);
    r.y0 = std::clamp(r.y0, -1.0f, 1.0f);
    r.y1 = std::clamp(r.y1, -1.0f, 1.0f);
    // Maps -1..1 to 0..1. Edges at x0 = -0.5 and x1 = 0.5 give x = 0.25 and width 0.5.
    out = Rectf((r.x0 + 1.0f) * 0.5f, (r.y0 + 1.0f) * 0.5f, (r.x1 - r.x0) * 0.5f, (r.y1 - r.y0) * 0.5f);
    return true;
}

// A spot or point light that survived the plane test in CullLights, with the sphere used for it
// there. fade is 1 for lights in view and falls towards 0 for those beside it. The light is not
// owned.
struct LocalLight
{
    Light* light;
    Sphere sphere;
    float fade;
    bool offScreen;
};

// Fills the view-dependent fields of a spot or point light. MakeActiveLight must have run on the
// entry first, because the last step here reads lightmappingForRender.
void FillLocalLight(const LocalLight& local, const ShadowCullData& data, float nearClip, float farClip, const Rectf& rect, ActiveLight& a)
{
    const Light& light = *local.light;
    const Vector3f position = light.GetWorldPosition();
    const Vector3f forward = data.viewDirection;
    const float centreDepth = Dot(position - data.position, forward);
    float nearest, farthest, shadowNearest;
    if (light.GetType() == Light::kPoint)
    {
        const float range = light.GetRange();
        a.bounds = AABB(position, Vector3f(range, range, range));
        // The near and far tests use a range widened by 1.27, the shadow test the plain range. At
        // depth 10 and range 2, nearest is 7.46, farthest 12.54 and shadowNearest 8.
        nearest = centreDepth - 1.27f * range;
        farthest = centreDepth + 1.27f * range;
        shadowNearest = centreDepth - range;
    }
    else
    {
        Vector3f corners[4];
        CalculateLightPyramid(light, corners);
        // Starting from the apex makes the box cover the light's position as well as the four far
        // corners.
        Vector3f mn = position, mx = position;
        nearest = farthest = centreDepth;
        for (const Vector3f& p : corners)
        {
            mn = Vector3f(std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z));
            mx = Vector3f(std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z));
            const float d = Dot(p - data.position, forward);
            nearest = std::min(nearest, d);
            farthest = std::max(farthest, d);
        }
        a.bounds = AABB((mn + mx) * 0.5f, (mx - mn) * 0.5f);
        // The pyramid and the sphere both contain the cone, so each gives a lower limit for its
        // depth, and the larger one is the tighter.
        shadowNearest = std::max(nearest, centreDepth - local.sphere.m_Radius);
    }
    // The 0.1% slack counts a light that just touches a clip plane as crossing it: with a near
    // distance of 0.3, anything up to 0.3003 does.
    a.intersectsNear = nearest <= nearClip * 1.001f;
    a.intersectsFar = farthest >= farClip * 0.999f;
    // The checks that follow can only switch this flag off. The second condition rules out shadows
    // altogether when the shadow distance ends at or before the near plane.
    a.insideShadowRange = shadowNearest < data.shadowDistance && data.shadowDistance > nearClip;
    if (a.insideShadowRange && data.useSphereCulling)
    {
        // Compares squared lengths, which avoids a root. Spheres that just touch still count as in
        // range.
        const Vector3f d = local.sphere.m_Center - data.shadowSphereCenter;
        const float reach = data.shadowSphereRadius + local.sphere.m_Radius;
        if (Dot(d, d) > reach * reach)
            a.insideShadowRange = false;
    }
    if (a.insideShadowRange && !IsInShadowRange(data, a.bounds))
        a.insideShadowRange = false;
    a.screenRect = rect;
    a.offScreen = local.offScreen;
    a.onScreen = !local.offScreen;
    a.visibilityFade = local.fade;
    // A light in lightmapping mode 1 beyond the shadow range gets an empty rectangle and loses
    // onScreen. offScreen keeps its value, so the light stays in its group and
    // FindForwardLightsForObject still considers it.
    if (a.lightmappingForRender == 1 && !a.insideShadowRange)
    {
        a.onScreen = false;
        a.screenRect = Rectf(0, 0, 0, 0);
    }
}

// Copies the light's settings that later steps test, so they need not ask the light again. The
// caller fills in bounds, rectangle and flags, and the light must outlive the entry.
ActiveLight MakeActiveLight(Light& light)
{
    ActiveLight a;
    a.light = &light;
    a.lightmappingForRender = LightmappingForRender(light);
    a.cullingMask = light.GetCullingMask();
    a.hasCookie = light.HasCookie();
    a.renderMode = light.GetRenderMode();
    a.lightType = light.GetType();
    return a;
}

// Local lights on screen: the spot group or the point group, one after the
// other.
void AddLocalLights(const std::vector<LocalLight>& locals, int type, const ShadowCullData& data, const Matrix4x4f& worldToClip,
                    float nearClip, float farClip, ActiveLights& out, std::vector<LocalLight>& offScreen, int& count)
{
    for (const LocalLight& local : locals)
    {
        if (local.light->GetType() != type)
            continue;
        // Off-screen lights are set aside rather than appended, so that CullLights can place them
        // after both on-screen groups. count covers just the lights appended here.
        if (local.offScreen)
        {
            offScreen.push_back(local);
            continue;
        }
        Rectf rect;
        if (!CalculateLightScreenRect(*local.light, data, worldToClip, nearClip, rect))
        {
            // The sphere touched the view volume, but nothing of the light lies in front of the
            // near plane. It joins the off-screen lights at full fade, since it is not in the fade
            // band.
            LocalLight moved = local;
            moved.offScreen = true;
            moved.fade = 1.0f;
            offScreen.push_back(moved);
            continue;
        }
        // A rectangle without area drops the light from both groups. Written as a negated "greater
        // than", the test also catches NaN.
        if (!(rect.width > 0.00001f) || !(rect.height > 0.00001f))
            continue;
        ActiveLight a = MakeActiveLight(*local.light);
        FillLocalLight(local, data, nearClip, farClip, rect, a);
        out.lights.push_back(a);
        ++count;
    }
}

// Ranks a light for one object: brightness, times 16 for a directional light with shadows, or
// times the attenuation at the object's centre for a local one. The shift of 1000 up or down sets
// important lights ahead of automatic ones and unimportant ones behind while brightness stays well
// below it. The blending in FindForwardLightsForObject relies on that gap.
float SortImportance(const ActiveLight& a, const Vector3f& centre)
{
    const Light& light = *a.light;
    float importance = light.GetIntensity() * Luminance(light.GetColor());
    if (a.lightType == Light::kDirectional)
    {
        if (light.GetShadows() != 0)
            importance *= 16.0f;
    }
    else
    {
        const Vector3f d = light.GetWorldPosition() - centre;
        importance *= LightAttenuateDistanceSquared(light, Dot(d, d));
    }
    if (a.renderMode == Light::kRenderImportant)
        importance += 1000.0f;
    else if (a.renderMode == Light::kRenderNotImportant)
        importance -= 1000.0f;
    return importance;
}

float UniformScaleOf(const LightRendererRecord& r) { return r.inverseScale != 0.0f ? 1.0f / r.inverseScale : 1.0f; }

// The light pointers lie directly behind the block in the same bytes. The returned address goes
// stale as soon as the buffer reallocates.
const ActiveLight** LightSlots(std::vector<uint8_t>& buffer, size_t offset)
{
    return reinterpret_cast<const ActiveLight**>(buffer.data() + offset + sizeof(ForwardLightsBlock));
}

// The device's slot of a built-in vector; the names are in its table.
int VectorIndex(const char* name)
{
    // Callers test for a negative index to learn that the device has no such vector.
    int index = -1;
    FindBuiltinVectorParam(name, index);
    return index;
}
} // namespace

void LightManager::AddLight(Light& light) { m_Lights.push_back(light); }

// The light is itself the list element, so it unlinks without a search, and the manager owns
// nothing.
void LightManager::RemoveLight(Light& light) { light.ListElement::RemoveFromList(); }

std::vector<Light*> LightManager::GetLightsOfTypeForLayer(int type, int layer) const
{
    std::vector<Light*> out;
    for (Light& light : m_Lights)
        if (light.GetType() == type && (light.GetCullingMask() & LayerBit(layer)) != 0)
            out.push_back(&light);
    return out;
}

LightManager& GetLightManager()
{
    static LightManager manager;
    return manager;
}

// Compares the counts first, so the pointer loop reads equally many slots on both sides. The
// harmonics must match bit for bit, while the blends may differ by 0.000001. Lights compare by
// address, so blocks built from different ActiveLights arrays do not match unless they hold no add
// or vertex lights.
bool ForwardLightsBlock::Equals(const ForwardLightsBlock& o) const
{
    if (mainLight != o.mainLight || addLightCount != o.addLightCount || vertexLightCount != o.vertexLightCount)
        return false;
    if (std::memcmp(sh, o.sh, sizeof(sh)) != 0)
        return false;
    if (std::fabs(lastAddLightBlend - o.lastAddLightBlend) > 0.000001f || std::fabs(lastVertexLightBlend - o.lastVertexLightBlend) > 0.000001f)
        return false;
    const ActiveLight* const* a = GetLights();
    const ActiveLight* const* b = o.GetLights();
    for (int i = 0; i < addLightCount + vertexLightCount; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// The record keeps a pointer to the node's matrix, not a copy, so the node must outlive it. A node
// without a renderer gets type 1 and the mask bit of layer 0.
LightRendererRecord MakeLightRendererRecord(const VisibleNode& node)
{
    LightRendererRecord r;
    r.worldAABB = node.worldAABB;
    r.localAABB = node.localAABB;
    r.worldMatrix = node.worldMatrix.GetPtr();
    r.inverseScale = node.inverseScale;
    r.rendererType = node.renderer != nullptr ? int(node.renderer->GetRendererType()) : 1;
    r.layerMask = node.renderer != nullptr ? LayerBit(node.renderer->GetLayer()) : 1u;
    constexpr int kIntermediateRenderer = 9;
    // A cast of a null pointer yields null, so nodes without a renderer skip this. probeRenderer
    // is set just for renderers that use light probes and are not of the intermediate type.
    if (auto* renderer = dynamic_cast<Renderer*>(node.renderer))
        if (renderer->m_UseLightProbes && r.rendererType != kIntermediateRenderer)
            r.probeRenderer = renderer;
    return r;
}

// Rebuilds the active lights from the registered ones. The final order is main light, other
// directional lights, on-screen spots, on-screen points, off-screen spots, off-screen points.
// FindLightsForRenderer keeps this order in its indices.
void CullLights(const CullResults& cull, const ShadowCullData& shadowCull, ActiveLights& out)
{
    out = ActiveLights();
    const SceneCullingParameters& scene = cull.scene;
    const Camera* camera = shadowCull.camera;
    const float nearClip = camera != nullptr ? camera->GetNear() : 0.3f;
    const float farClip = camera != nullptr ? camera->GetFar() : 1000.0f;
    std::vector<Light*> directional;
    std::vector<LocalLight> locals;
    for (Light& light : GetLightManager().GetAllLights())
    {
        if (light.GetType() == Light::kBakingOnly)
            continue;
        if (light.GetActuallyLightmapped() && light.GetLightmappingMode() == Light::kLightmappingBakedOnly)
            continue;
        if ((scene.cullingMask & light.GetCullingMask()) == 0 || light.GetIntensity() < 0.01f || !light.IsValidToRender())
            continue;
        switch (light.GetType())
        {
            case Light::kDirectional: directional.push_back(&light); break;
            case Light::kSpot:
            case Light::kPoint:
            {
                // The sphere is centred on the light, and the rim of a spot's cone lies farther
                // away than its range: at a half angle of 60 degrees and range 10 the radius
                // becomes 20.
                float radius = light.GetRange();
                if (light.GetType() == Light::kSpot)
                    radius *= light.GetInvCosHalfSpotAngle();
                const Sphere sphere(light.GetWorldPosition(), radius);
                // Below one radius the light reaches the view. Between one and two radii it is
                // kept as off-screen with a falling fade: radius 10 and distance 15 give 0.5. From
                // two radii on it is dropped.
                const float distance = DistanceOutsidePlanes(sphere.m_Center, scene.planes, scene.planeCount);
                if (distance < radius)
                    locals.push_back(LocalLight{&light, sphere, 1.0f, false});
                else if (distance < 2.0f * radius)
                    locals.push_back(LocalLight{&light, sphere, 1.0f - (distance - radius) / radius, true});
                break;
            }
            default: ErrorStringObject("Unsupported light type", light.GetInstanceID()); break;
        }
    }
    if (scene.useOcclusionCulling)
    {
        // Lights whose reach the camera's occluders hide light nothing it
        // sees; lights beside the view keep their fade band.
        std::vector<float> spheres;
        // Maps a position in the sphere list back to its index in locals, since off-screen lights
        // are not sent to the occlusion test.
        std::vector<size_t> at;
        for (size_t i = 0; i < locals.size(); ++i)
            if (!locals[i].offScreen)
            {
                const Sphere& s = locals[i].sphere;
                spheres.insert(spheres.end(), {s.m_Center.x, s.m_Center.y, s.m_Center.z, s.m_Radius});
                at.push_back(i);
            }
        std::vector<int> visible;
        CullLightSpheresOcclusion(scene, spheres, visible);
        // Everything starts as kept. The tested lights are then cleared, and those reported
        // visible are set again, so the untested off-screen ones survive.
        std::vector<uint8_t> keep(locals.size(), 1);
        for (size_t i : at)
            keep[i] = 0;
        for (int v : visible)
            keep[at[size_t(v)]] = 1;
        // Compacts in place and keeps the order, which the tie rule and the grouping below build
        // on.
        size_t kept = 0;
        for (size_t i = 0; i < locals.size(); ++i)
            if (keep[i] != 0)
                locals[kept++] = locals[i];
        locals.resize(kept);
    }
    out.lights.reserve(directional.size() + locals.size());
    // The main light: the greatest weight, the earliest on ties, never a
    // weight of 0.
    int main = -1;
    float best = 0.0f;
    for (size_t i = 0; i < directional.size(); ++i)
    {
        const Light& l = *directional[i];
        float w = l.GetIntensity() * Luminance(l.GetColor());
        if (l.GetShadows() != 0)
            w *= 16.0f;
        // A weight of 0 cannot beat the starting best of 0, so these lights are never chosen. If
        // no light qualifies, main stays -1 and hasMainLight is not set.
        if (l.GetRenderMode() == Light::kRenderNotImportant || LightmappingForRender(l) == 2)
            w = 0.0f;
        if (w > best)
        {
            best = w;
            main = int(i);
        }
    }
    // A directional light reaches everywhere, so it gets infinite bounds, the full screen
    // rectangle and no fade.
    auto addDirectional = [&](Light& l) {
        ActiveLight a = MakeActiveLight(l);
        a.insideShadowRange = true;
        a.onScreen = true;
        const float inf = std::numeric_limits<float>::infinity();
        a.bounds = AABB(Vector3f(0, 0, 0), Vector3f(inf, inf, inf));
        a.screenRect = Rectf(0, 0, 1, 1);
        a.offScreen = false;
        a.visibilityFade = 1.0f;
        out.lights.push_back(a);
        ++out.directionalCount;
    };
    // The main light must be appended first: FindForwardLightsForObject takes index 0 as the main
    // light whenever hasMainLight is set.
    if (main >= 0)
    {
        addDirectional(*directional[size_t(main)]);
        out.hasMainLight = true;
    }
    for (size_t i = 0; i < directional.size(); ++i)
        if (int(i) != main)
            addDirectional(*directional[i]);
    std::vector<LocalLight> offSpots, offPoints;
    AddLocalLights(locals, Light::kSpot, shadowCull, scene.worldToClip, nearClip, farClip, out, offSpots, out.spotCount);
    AddLocalLights(locals, Light::kPoint, shadowCull, scene.worldToClip, nearClip, farClip, out, offPoints, out.pointCount);
    // Appended last, because the candidate scan in FindForwardLightsForObject stops at the first
    // off-screen light. Any on-screen light placed after one would be missed.
    for (const LocalLight& l : offSpots)
    {
        ActiveLight a = MakeActiveLight(*l.light);
        FillLocalLight(l, shadowCull, nearClip, farClip, Rectf(0, 0, 0, 0), a);
        out.lights.push_back(a);
        ++out.offScreenSpotCount;
    }
    for (const LocalLight& l : offPoints)
    {
        ActiveLight a = MakeActiveLight(*l.light);
        FillLocalLight(l, shadowCull, nearClip, farClip, Rectf(0, 0, 0, 0), a);
        out.lights.push_back(a);
        ++out.offScreenPointCount;
    }
}

// Appends the indices of the lights that reach one renderer, without clearing outIndices, so
// AssignLightsToNodes can gather all nodes in one list. Cheap mask and world box tests come before
// the exact shape tests.
void FindLightsForRenderer(const ActiveLights& lights, const LightRendererRecord& renderer, bool lightmapped, bool dualLightmaps,
                           std::vector<int>& outIndices)
{
    Matrix4x4f world;
    if (renderer.worldMatrix != nullptr)
        std::memcpy(world.GetPtr(), renderer.worldMatrix, sizeof(float) * 16);
    else
        world.SetIdentity();
    for (size_t i = 0; i < lights.lights.size(); ++i)
    {
        const ActiveLight& a = lights.lights[i];
        if ((a.cullingMask & renderer.layerMask) == 0)
            continue;
        // On a lightmapped object without dual lightmaps, a light in mode 1 is left out.
        if (lightmapped && a.lightmappingForRender == 1 && !dualLightmaps)
            continue;
        const Light& light = *a.light;
        if (a.lightType == Light::kDirectional)
        {
            outIndices.push_back(int(i));
            continue;
        }
        if (!IntersectAABBAABB(a.bounds, renderer.worldAABB))
            continue;
        if (a.lightType == Light::kSpot)
        {
            const float range = light.GetRange();
            Matrix4x4f projection;
            // The near distance grows with the range but stays above zero: range 5 uses 0.0001,
            // range 100 uses 0.001.
            projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), std::max(0.0001f, range * 0.00001f), range);
            Matrix4x4f flip;
            flip.SetScale(Vector3f(1, 1, -1));
            // Read from the right, this goes from renderer space to world, to light space, then to
            // clip space. Planes taken from the combined matrix are therefore in renderer space
            // and fit localAABB. The flip is needed because the light shines along +z while the
            // projection looks along -z.
            const Matrix4x4f m = projection * flip * light.GetWorldToLocalMatrix() * world;
            Plane planes[6];
            ExtractProjectionPlanes(m, planes);
            if (IntersectAABBPlanes(renderer.localAABB, planes, 6))
                outIndices.push_back(int(i));
            continue;
        }
        // For this renderer type the world box test above is enough, and the sphere test is
        // skipped.
        if (renderer.rendererType == 4)
        {
            outIndices.push_back(int(i));
            continue;
        }
        Matrix4x4f inverse;
        // A matrix without an inverse, such as one with a zero scale axis, leaves no local space
        // to test in, so the point light is skipped.
        if (!InvertMatrix4x4Full(world, inverse))
            continue;
        Vector3f local = inverse.MultiplyPoint3(light.GetWorldPosition());
        // The node's matrix carries no scale when the inverse scale is not 1;
        // the sphere takes the scale into local space.
        local *= renderer.inverseScale;
        // With an inverse scale of 0.5, a range of 10 becomes 5 local units, and the centre has
        // been halved in the same way.
        const Sphere sphere(local, light.GetRange() * renderer.inverseScale);
        if (IntersectAABBSphere(renderer.localAABB, sphere))
            outIndices.push_back(int(i));
    }
}

// Returns the lights in descending order of importance for an object at centre. Indices out of
// range are skipped, so the result can be shorter than count. The sort is not stable, so lights of
// equal importance may come out in either order.
std::vector<LightImportance> SortLightsByImportance(const int* indices, int count, const ActiveLights& lights, const Vector3f& centre)
{
    std::vector<LightImportance> out;
    out.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
    {
        const int index = indices[i];
        if (index < 0 || size_t(index) >= lights.lights.size())
            continue;
        out.push_back(LightImportance{index, SortImportance(lights.lights[size_t(index)], centre)});
    }
    std::sort(out.begin(), out.end(), [](const LightImportance& a, const LightImportance& b) { return a.importance > b.importance; });
    return out;
}

// Adds one light to nine coefficients per colour channel. It accumulates, so the caller must start
// from zeroed or already meaningful values.
void AddLightToSH(const LightRendererRecord& renderer, const Light& light, float sh[9][3], float weight)
{
    const Vector3f centre = renderer.worldAABB.m_Center;
    Vector3f dir;
    float intensity = light.GetIntensity();
    if (light.GetType() == Light::kDirectional)
        dir = -light.GetWorldDirection();
    else
    {
        const Vector3f d = light.GetWorldPosition() - centre;
        const float length = Magnitude(d);
        // A light right at the object's centre has no direction. The zero vector avoids a division
        // by 0 and makes the linear terms vanish.
        dir = length < 0.00001f ? Vector3f(0, 0, 0) : d / length;
        const float range2 = light.GetRange() * light.GetRange();
        // Scales the local half size to world units, which makes r2 the squared radius of the
        // sphere around the box.
        const Vector3f e = renderer.localAABB.m_Extent * UniformScaleOf(renderer);
        const float r2 = Dot(e, e);
        const float d2 = Dot(d, d);
        // An object larger than the light's range is lit only in part, so the light is dimmed: a
        // radius of 20 against a range of 10 leaves a quarter.
        if (r2 > range2)
            intensity *= range2 / r2;
        // Taking the larger of distance and object radius keeps a light inside the object from
        // growing too strong. At a distance equal to the range, with a smaller object, the factor
        // is 1 / 26.
        intensity *= 1.0f / (1.0f + std::max(d2, r2) * 25.0f / range2);
    }
    const ColorRGBAf c = GammaToActiveColorSpace(light.GetColor());
    const float k = intensity * 2.0f * weight * 2.9567931f;
    const float x = dir.x, y = dir.y, z = dir.z;
    // The order is constant, y, z, x, xy, yz, z squared, xz, x squared minus y squared. Entries 1,
    // 3, 5 and 7 carry a minus sign that SetSHShaderConstants takes back, so the two must change
    // together.
    const float basis[9] = {0.2820948f, -0.4886025f * y, 0.4886025f * z, -0.4886025f * x, 1.0925484f * x * y, -1.0925484f * y * z,
                            0.9461747f * (z * z - 1.0f / 3.0f), -1.0925484f * x * z, 0.5462742f * (x * x - y * y)};
    for (int i = 0; i < 9; ++i)
    {
        sh[i][0] += basis[i] * c.r * k;
        sh[i][1] += basis[i] * c.g * k;
        sh[i][2] += basis[i] * c.b * k;
    }
}

// Appends one block with its light pointers to the buffer and returns its offset. An offset stays
// valid when later calls make the buffer reallocate, where a pointer would not.
size_t FindForwardLightsForObject(std::vector<uint8_t>& buffer, const int* indices, int count, const ActiveLights& lights,
                                  const LightRendererRecord& renderer, bool lightmapped, bool dualLightmaps, bool vertexPassOnly,
                                  int pixelLightCount, bool noAddPass, const ColorRGBAf& ambient)
{
    // Candidates: all lights for vertex passes; else the on-screen ones,
    // which lead the renderer's list.
    int candidates = count;
    if (!vertexPassOnly)
        for (int i = 0; i < count; ++i)
        {
            const int index = indices[i];
            if (index < 0 || size_t(index) >= lights.lights.size() || lights.lights[size_t(index)].offScreen)
            {
                candidates = i;
                break;
            }
        }
    // Sorting covers just the candidates, so n may be smaller than count, and all positions used
    // below refer to this sorted list.
    const std::vector<LightImportance> sorted = SortLightsByImportance(indices, candidates, lights, renderer.worldAABB.m_Center);
    const int n = int(sorted.size());
    const size_t offset = buffer.size();
    // Room for every candidate, plus one for the light moved to the vertex
    // level.
    buffer.resize(offset + sizeof(ForwardLightsBlock) + sizeof(const ActiveLight*) * size_t(n + 1));
    ForwardLightsBlock block{};
    block.mainLight = nullptr;
    block.addLightCount = 0;
    block.vertexLightCount = 0;
    block.lastAddLightBlend = 1.0f;
    block.lastVertexLightBlend = 1.0f;
    std::vector<const ActiveLight*> addLights, vertexLights;
    // Sets the counts before asking for the byte size, writes add lights first and vertex lights
    // behind them, then trims the spare room. The buffer must not grow between taking slots and
    // filling them.
    auto finish = [&]() {
        block.addLightCount = int32_t(addLights.size());
        block.vertexLightCount = int32_t(vertexLights.size());
        std::memcpy(buffer.data() + offset, &block, sizeof(block));
        const ActiveLight** slots = LightSlots(buffer, offset);
        for (size_t i = 0; i < addLights.size(); ++i)
            slots[i] = addLights[i];
        for (size_t i = 0; i < vertexLights.size(); ++i)
            slots[addLights.size() + i] = vertexLights[i];
        buffer.resize(offset + block.GetByteSize());
        return offset;
    };
    // A vertex pass takes the most important lights up to the device limit, at most 8. The main
    // light stays null and the harmonics stay zero.
    if (vertexPassOnly)
    {
        const int m = std::min({DeviceLightLimit(), 8, n});
        for (int i = 0; i < m; ++i)
            vertexLights.push_back(&lights.lights[size_t(sorted[size_t(i)].index)]);
        return finish();
    }
    const LightProbes* probes = renderer.probeRenderer != nullptr ? GetLightProbes() : nullptr;
    const bool useProbes = probes != nullptr && probes->GetUsableTetrahedronCount() > 0;
    const ActiveLight* first = lights.lights.empty() ? nullptr : &lights.lights[0];
    // Index 0 serves as main light if its mask covers the object and it has no cookie. With probes
    // in use and no dual lightmaps, one in mode 1 is not taken here, though the loop below may
    // still pick a directional light.
    if (lights.hasMainLight && first != nullptr && (first->cullingMask & renderer.layerMask) != 0 && !first->hasCookie &&
        !(useProbes && !dualLightmaps && first->lightmappingForRender == 1))
        block.mainLight = first;
    // The factor cancels the scale SetSHShaderConstants gives the constant term: an ambient of 0.2
    // is stored as 0.709 and, times 0.2820948, comes out as 0.2 again.
    for (int k = 0; k < 3; ++k)
        block.sh[0][k] = (k == 0 ? ambient.r : k == 1 ? ambient.g : ambient.b) * 3.5449078f;
    int cutoff = -1;
    bool dropped = false;
    for (int s = 0; s < n; ++s)
    {
        const ActiveLight& a = lights.lights[size_t(sorted[size_t(s)].index)];
        // A light in mode 0 on a lightmapped object does not count as handled by the main light
        // slot. It goes on through the loop and may become an add light.
        const bool realtimeOnLightmapped = lightmapped && a.lightmappingForRender == 0;
        if (&a == first && block.mainLight != nullptr && !realtimeOnLightmapped)
            continue;
        if (block.mainLight == nullptr && a.lightType == Light::kDirectional && a.renderMode != Light::kRenderNotImportant && !a.hasCookie &&
            !realtimeOnLightmapped)
        {
            block.mainLight = &a;
            continue;
        }
        // Important lights take an add pass beyond the budget, yet count towards it. Being sorted
        // first, two of them use up a budget of 2 and leave nothing for automatic lights.
        // Unimportant lights never get one.
        bool perPixel = false;
        if (a.renderMode == Light::kRenderImportant)
            perPixel = !noAddPass;
        else if (a.renderMode == Light::kRenderAuto)
            perPixel = int(addLights.size()) < pixelLightCount && !noAddPass;
        if (perPixel)
        {
            addLights.push_back(&a);
            // Remembers the automatic light that just filled the budget. It is the one to be faded
            // against the next in line.
            if (int(addLights.size()) == pixelLightCount && a.renderMode != Light::kRenderImportant)
                cutoff = s;
            continue;
        }
        if (lightmapped)
            continue;
        // Directional lights, and local ones after the fourth, go into the harmonics, since
        // SetupForwardBaseLights has four vertex slots.
        if (a.lightType == Light::kDirectional || vertexLights.size() >= 4)
            AddLightToSH(renderer, *a.light, block.sh, 1.0f);
        else
            vertexLights.push_back(&a);
    }
    auto importance = [&](int k) { return sorted[size_t(k)].importance; };
    // Fades the last add light by where it lies between its neighbours, so that it reaches zero
    // just as the next light draws level and the two can swap without a jump. Importances 5, 3 and
    // 2 give about 0.33. A gap of 1000 or more means that the neighbours differ in render mode,
    // and no fade applies.
    if (cutoff >= 1 && cutoff + 1 < n && importance(cutoff - 1) - importance(cutoff + 1) < 1000.0f)
    {
        const float blend =
            std::clamp((importance(cutoff) - importance(cutoff + 1)) / (importance(cutoff - 1) - importance(cutoff + 1) + 0.001f), 0.0f, 1.0f);
        block.lastAddLightBlend = blend;
        if (!lightmapped)
        {
            const ActiveLight& a = lights.lights[size_t(sorted[size_t(cutoff)].index)];
            if (a.lightType == Light::kDirectional)
                AddLightToSH(renderer, *a.light, block.sh, 1.0f - blend);
            else
            {
                // The share the add pass loses returns as vertex light. It must go in front,
                // because SetupForwardBaseLights gives slot 0 the weight 1 - lastAddLightBlend.
                // The light is now in both lists, hence the spare slot reserved above.
                vertexLights.insert(vertexLights.begin(), &a);
                if (vertexLights.size() > 4)
                {
                    vertexLights.pop_back();
                    dropped = true;
                }
            }
        }
    }
    if (!vertexLights.empty())
    {
        const int j = int(addLights.size() + vertexLights.size()) - 1 - (dropped ? 1 : 0);
        if (j >= 1 && j + 1 < n && importance(j - 1) - importance(j + 1) < 1000.0f)
            block.lastVertexLightBlend =
                std::clamp((importance(j) - importance(j + 1)) / (importance(j - 1) - importance(j + 1) + 0.001f), 0.0f, 1.0f);
    }
    if (useProbes)
    {
        float coefficients[27];
        float weights[4];
        int index = -1;
        // The renderer picks the sampling position, with its box centre passed in. The probe
        // result is added on top of the ambient and light terms already in the coefficients.
        const Vector3f at = renderer.probeRenderer->GetLightProbeInterpolationPosition(renderer.worldAABB.m_Center);
        probes->GetInterpolatedLightProbe(at, renderer.probeRenderer, coefficients, index, weights);
        for (int k = 0; k < 9; ++k)
            for (int c = 0; c < 3; ++c)
                block.sh[k][c] += coefficients[k * 3 + c];
    }
    return finish();
}

// Stores all nodes' lights in one flat list. Node i owns the indices from lightIndexStarts[i] up
// to, but not including, lightIndexStarts[i + 1]. Nodes with 2, 0 and 3 lights give starts of 0,
// 2, 2 and 5.
void AssignLightsToNodes(CullResults& cull)
{
    cull.lightIndices.clear();
    cull.lightIndexStarts.assign(1, 0);
    // Without shadow data no lights are culled. The starts are still filled with zeros, one more
    // than there are nodes, so every node reads an empty range.
    if (cull.shadowCullData == nullptr)
    {
        cull.activeLights.reset();
        cull.lightIndexStarts.assign(cull.nodes.size() + 1, 0);
        return;
    }
    if (cull.activeLights == nullptr)
        cull.activeLights = std::make_unique<ActiveLights>();
    // Reuses the ActiveLights object but replaces its contents, so pointers into the previous
    // array are no longer valid after this call.
    CullLights(cull, *cull.shadowCullData, *cull.activeLights);
    cull.lightIndexStarts.reserve(cull.nodes.size() + 1);
    for (const VisibleNode& node : cull.nodes)
    {
        // Indices 0 to 253 count as a lightmap. Negative ones and those from 254 up mean the
        // object is treated as not lightmapped.
        const bool lightmapped = node.renderer != nullptr && node.renderer->GetLightmapIndexInt() >= 0 && node.renderer->GetLightmapIndexInt() < 254;
        FindLightsForRenderer(*cull.activeLights, MakeLightRendererRecord(node), lightmapped, false, cull.lightIndices);
        cull.lightIndexStarts.push_back(uint32_t(cull.lightIndices.size()));
    }
}

// Folds the nine coefficients per channel into seven shader vectors: three for the constant and
// linear terms, three for most of the quadratic ones, one for the last.
void SetSHShaderConstants(const float sh[9][3])
{
    if (!IsGfxDevice())
        return;
    // Looked up once, on the first call that finds a device, and kept from then on. The red, green
    // and blue vectors must sit in consecutive slots, as kAr + ch and kBr + ch assume.
    static const int kAr = VectorIndex("tevlo_SHAr");
    static const int kBr = VectorIndex("tevlo_SHBr");
    static const int kC = VectorIndex("tevlo_SHC");
    if (kAr < 0 || kBr < 0 || kC < 0)
        return;
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    const float s = 1.7724539f;
    // These are the basis constants of AddLightToSH scaled per band by 1, 2/3 and 1/4. For
    // example, 0.4886025 * 2/3 = 0.325735, which is c1, and 1.0925484 / 4 = 0.273137, which is c4.
    const float c0 = 1.0f / (2.0f * s);
    const float c1 = std::sqrt(3.0f) / (3.0f * s);
    const float c3 = std::sqrt(5.0f) / (16.0f * s);
    const float c4 = std::sqrt(15.0f) / (8.0f * s);
    for (int ch = 0; ch < 3; ++ch)
    {
        // The last component also takes the constant part of the z squared term: its -1/3 becomes
        // -c3 here, while the z squared part goes into the next vector as 3 * c3.
        values.SetVectorParam(kAr + ch, -c1 * sh[3][ch], -c1 * sh[1][ch], c1 * sh[2][ch], c0 * sh[0][ch] - c3 * sh[6][ch]);
        values.SetVectorParam(kBr + ch, c4 * sh[4][ch], -c4 * sh[5][ch], 3.0f * c3 * sh[6][ch], -c4 * sh[7][ch]);
    }
    values.SetVectorParam(kC, c4 * 0.5f * sh[8][0], c4 * 0.5f * sh[8][1], c4 * 0.5f * sh[8][2], 1.0f);
}

namespace
{
// Loads one light into the shader slots shared by the base and add passes. The fourth component
// tells the kinds apart: 0 marks a direction towards the light, 1 a position. Callers check for a
// device first.
void SetMainLightValues(const Light& light, float fade, bool directional)
{
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    if (directional)
    {
        const Vector3f d = -light.GetWorldDirection();
        values.SetVectorParam(kShaderVecWorldSpaceLightPos0, d.x, d.y, d.z, 0.0f);
    }
    else
    {
        const Vector3f p = light.GetWorldPosition();
        values.SetVectorParam(kShaderVecWorldSpaceLightPos0, p.x, p.y, p.z, 1.0f);
    }
    // Starts from the matrix now in the slot, so any elements GetLightMatrix leaves alone keep
    // their values.
    Matrix4x4f m;
    std::memcpy(m.GetPtr(), values.GetMatrixParam(kShaderMatLight), sizeof(float) * 16);
    light.GetLightMatrix(m);
    values.SetMatrixParam(kShaderMatLight, m.GetPtr());
    light.SetLightKeyword();
    light.SetShaderColorAndTexture(fade);
}
} // namespace

void SetupForwardBaseLights(const ForwardLightsBlock& block)
{
    if (!IsGfxDevice())
        return;
    SetSHShaderConstants(block.sh);
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    static const int kPosX = VectorIndex("tevlo_4LightPosX0");
    static const int kPosY = VectorIndex("tevlo_4LightPosY0");
    static const int kPosZ = VectorIndex("tevlo_4LightPosZ0");
    static const int kAtten = VectorIndex("tevlo_4LightAtten0");
    static const int kVertexLightOn = ShaderKeywordMap::FindOrCreate("VERTEXLIGHT_ON");
    const bool haveVectors = kPosX >= 0 && kPosY >= 0 && kPosZ >= 0 && kAtten >= 0;
    // The shader side has four slots, while a vertex-pass block may hold up to 8 lights, so the
    // rest are ignored here.
    const int vertexCount = std::min(int(block.vertexLightCount), 4);
    if (vertexCount > 0 && haveVectors)
    {
        // Unused slots keep attenuation 1 and get a black colour below, so they add no light and
        // leave nothing over from the previous object.
        float x[4] = {}, y[4] = {}, z[4] = {}, atten[4] = {1, 1, 1, 1};
        // Vertex lights are stored behind the add lights, so their pointers start after
        // addLightCount entries.
        const ActiveLight* const* lights = block.GetLights() + block.addLightCount;
        for (int i = 0; i < 4; ++i)
        {
            float color[4] = {0, 0, 0, 0};
            if (i < vertexCount)
            {
                const Light& light = *lights[i]->light;
                const Vector3f p = light.GetWorldPosition();
                x[i] = p.x;
                y[i] = p.y;
                z[i] = p.z;
                atten[i] = LightQuadAttenuation(light.GetRange());
                float weight = 1.0f;
                // A spot or point light that is also the faded last add light sits in slot 0 and
                // takes the remaining share: a blend of 0.25 gives 0.75 here. If slot 0 is also
                // the last slot, this weight wins over lastVertexLightBlend.
                if (i == 0 && block.lastAddLightBlend != 1.0f)
                    weight = 1.0f - block.lastAddLightBlend;
                else if (i == vertexCount - 1)
                    weight = block.lastVertexLightBlend;
                const ColorRGBAf c = GammaToActiveColorSpace(light.GetColor());
                const float k = 2.0f * light.GetIntensity() * weight;
                color[0] = c.r * k;
                color[1] = c.g * k;
                color[2] = c.b * k;
                color[3] = c.a * k;
            }
            values.SetVectorParam(kShaderVecLightColor0 + i, color[0], color[1], color[2], color[3]);
        }
        values.SetVectorParam(kPosX, x[0], x[1], x[2], x[3]);
        values.SetVectorParam(kPosY, y[0], y[1], y[2], y[3]);
        values.SetVectorParam(kPosZ, z[0], z[1], z[2], z[3]);
        values.SetVectorParam(kAtten, atten[0], atten[1], atten[2], atten[3]);
        // The keyword set is global and outlives this call, so the other branch has to switch it
        // off again for objects without vertex lights.
        g_CurrentShaderKeywords.Enable(kVertexLightOn);
    }
    else
        g_CurrentShaderKeywords.Disable(kVertexLightOn);
    // A black colour switches the main light off for this pass. Position and matrix keep their old
    // values.
    if (block.mainLight == nullptr)
    {
        values.SetVectorParam(kShaderVecLightColor0Pass, 0, 0, 0, 0);
        return;
    }
    // The main light can be passed as directional without a test, because both places that choose
    // one accept just directional lights.
    SetMainLightValues(*block.mainLight->light, 1.0f, true);
}

void SetupForwardAddLight(const Light& light, float fade)
{
    if (!IsGfxDevice())
        return;
    SetMainLightValues(light, fade, light.GetType() == Light::kDirectional);
}

void SetupVertexLights(int count, const ActiveLight* const* lights)
{
    if (!IsGfxDevice())
        return;
    // Lights past the device limit are ignored, so callers should pass the most important ones
    // first, as a vertex-pass block stores them.
    const int n = std::min(count, DeviceLightLimit());
    for (int i = 0; i < n; ++i)
        lights[i]->light->SetupVertexLight(i, lights[i]->visibilityFade);
    // Turns off the slots this object does not use, so lights of the previous object do not
    // remain. A negative count is treated as 0.
    GetGfxDevice().DisableLights(std::max(n, 0));
}

void SetLightScissorRect(const Rectf& rect, const Rectf& viewport, bool relativeToTarget)
{
    if (!IsGfxDevice())
        return;
    // The rectangle is a fraction of the viewport. With a viewport at (100, 50) of 800 by 600,
    // (0.25, 0.5, 0.5, 0.25) becomes (200, 300, 400, 150), and adding the viewport's origin moves
    // it to (300, 350).
    Rectf r(rect.x * viewport.width, rect.y * viewport.height, rect.width * viewport.width, rect.height * viewport.height);
    if (!relativeToTarget)
    {
        r.x += viewport.x;
        r.y += viewport.y;
    }
    // The flip comes last, since it works on whole pixels of the final position.
    const RectInt pixels = FlipScreenRectIfNeeded(GetGfxDevice(), RectfToRectInt(r));
    GetGfxDevice().SetScissorRect(pixels.x, pixels.y, pixels.width, pixels.height);
}

// Any mode other than 1 turns the scissor off. rect is read in mode 1 alone, as x, y, width and
// height.
void SetLightScissorEnabled(int mode, const int rect[4])
{
    if (!IsGfxDevice())
        return;
    if (mode == 1)
        GetGfxDevice().SetScissorRect(rect[0], rect[1], rect[2], rect[3]);
    else
        GetGfxDevice().DisableScissor();
}
