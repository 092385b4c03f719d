/*
 * Works out how far a camera's shadows reach and which objects cast them. FillShadowCullData takes
 * a snapshot of the camera, and the other steps read that instead of the camera's matrices. For
 * each light the view volume is extended towards the light into a set of planes, the scene is
 * culled with them, and the survivors are filtered by layer, distance and light shape. The casters
 * left are broken into drawable parts, and for a light with several splits each caster gets a mask
 * of the splits it can matter to.
 */
#include "Runtime/Camera/ShadowCulling.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/ShaderReplacement.h"
#include "Runtime/Core/Intersection.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"

namespace
{
// Null without quality settings or a current level. The two helpers below then answer 0, which
// means a shadow distance of 0 and no shadow sphere.
const QualitySetting* CurrentQuality()
{
    QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrentLevel() : nullptr;
}

float QualityShadowDistance()
{
    const QualitySetting* level = CurrentQuality();
    return level != nullptr ? level->shadowDistance : 0.0f;
}

int QualityShadowProjection()
{
    const QualitySetting* level = CurrentQuality();
    return level != nullptr ? level->shadowProjection : 0;
}
} // namespace

// The far plane caps the quality setting: 150 with a far plane at 100 gives 100.
float GetCameraShadowDistance(const Camera& camera) { return std::min(QualityShadowDistance(), camera.GetFar()); }

// A narrower view pushes the sphere further ahead: 60 degrees gives 0.4 * (1 - 60/180), about
// 0.267, and 180 degrees gives 0.
float ComputeShadowSphereOffset(const Camera& camera) { return 0.4f * std::clamp(1.0f - camera.GetFov() / 180.0f, 0.0f, 1.0f); }

// The sphere's centre lies k * d ahead of the camera and its radius is d * (1 - k), so it reaches
// exactly d straight ahead. For d 100 and 60 degrees the centre is about 26.7 ahead and the radius
// about 73.3. When the result is false both outputs keep the caller's values, and the callers here
// rely on that.
bool ComputeShadowSphere(const Camera& camera, Vector3f& centre, float& distance)
{
    if (QualityShadowProjection() == 0)
        return false;
    const float d = GetCameraShadowDistance(camera);
    const float k = ComputeShadowSphereOffset(camera);
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    // The camera looks along its negative z axis, hence the negated third column.
    Vector3f forward(-cameraToWorld.Get(0, 2), -cameraToWorld.Get(1, 2), -cameraToWorld.Get(2, 2));
    const float length = Magnitude(forward);
    // A degenerate matrix gives a zero direction instead of a division by zero.
    forward = length > 0.00001f ? forward / length : Vector3f(0, 0, 0);
    centre = camera.GetPosition() + forward * (k * d);
    distance = d * (1.0f - k);
    return true;
}

void ComputeShadowFadeParams(const Camera& camera, float shadowStrength, Vector4f& fade, Vector4f& fadeCentre)
{
    const float c = GetCameraShadowDistance(camera);
    Vector3f centre = camera.GetPosition();
    // Used as it is without a sphere; otherwise the call below replaces it with the sphere's
    // radius.
    float r = c;
    const bool sphere = ComputeShadowSphere(camera, centre, r);
    fade.x = 1.0f - shadowStrength;
    if (r > 0.0f && c > 0.0f)
    {
        // A distance times z plus w runs from 0 to 1 over the last fifth of the shadow distance.
        // With c and r both 100, z is 0.05 and w is -4, which gives 0 at 80 and 1 at 100. With a
        // sphere radius of 73.3 the same ramp ends at 73.3.
        fade.y = camera.GetFar() / c;
        fade.z = 1.0f / (0.2f * c);
        fade.w = -(r - 0.2f * c) / (0.2f * c);
    }
    else
    {
        // With no shadow distance the ramp is flat: z 0 and w 1 give 1, the fully faded end, at
        // any distance.
        fade.y = std::numeric_limits<float>::infinity();
        fade.z = 0.0f;
        fade.w = 1.0f;
    }
    // The last component tells whether the centre is that of a sphere, 1, or just the camera's
    // position, 0.
    fadeCentre = Vector4f(centre.x, centre.y, centre.z, sphere ? 1.0f : 0.0f);
}

// Starts from a fresh ShadowCullData, so nothing of an earlier camera remains. The camera, scene
// parameters and replacement shader are kept as pointers and must outlive the result.
void FillShadowCullData(const Camera& camera, const Vector3f& position, const SceneCullingParameters* parameters, Shader* replacement,
                        int32_t replacementTagID, bool replacementTagSet, ShadowCullData& out)
{
    out = ShadowCullData();
    const Rectf rect = camera.GetCameraRect(true);
    out.camera = &camera;
    out.viewWidth = rect.width;
    out.viewHeight = rect.height;
    out.position = position;
    out.shadowDistance = GetCameraShadowDistance(camera);
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    Vector3f view(-cameraToWorld.Get(0, 2), -cameraToWorld.Get(1, 2), -cameraToWorld.Get(2, 2));
    const float viewLength = Magnitude(view);
    out.viewDirection = viewLength > 0.00001f ? view / viewLength : Vector3f(0, 0, 0);
    out.projectionNear = camera.GetProjectionNear();
    out.projectionFar = camera.GetProjectionFar();
    // This later scales the far corners of the view down to the shadow distance: 50 of 1000 gives
    // 0.05.
    out.farPlaneFraction = out.projectionFar != 0.0f ? out.shadowDistance / out.projectionFar : 0.0f;
    out.cameraWorldToClip = camera.GetWorldToClipMatrix();
    out.shadowWorldToClip = out.cameraWorldToClip;
    // A singular projection has no range to cast into: no shadows then.
    out.valid = InvertMatrix4x4Full(out.cameraWorldToClip, out.clipToWorld);
    // A near plane at or behind the camera has no ratio to test with, nor a
    // perspective to rebuild.
    if (out.valid && out.projectionNear > 0.0f)
    {
        // A projection that is not a plain perspective one (an oblique or
        // custom matrix, or an orthographic camera's box) is replaced by the
        // one its field of view gives.
        Vector3f corners[8];
        CalculateFrustumCorners(out.clipToWorld, corners);
        bool plain = true;
        for (int i = 0; i < 4 && plain; ++i)
        {
            const Vector3f& n = corners[i];
            const Vector3f& f = corners[i + 4];
            // In a plain perspective the camera and the matching near and far corners lie on one
            // line, so a near corner moved out by far / near lands on its far corner. With near 1
            // and far 100 a box-shaped volume would put a corner 5 off the axis at 500, not 5. The
            // tolerance is a tenth of the edge's length, squared to 0.01.
            const Vector3f p = position + (n - position) * (out.projectionFar / out.projectionNear);
            if (SqrMagnitude(p - f) > 0.01f * SqrMagnitude(f - n))
                plain = false;
        }
        if (!plain)
        {
            Matrix4x4f projection;
            projection.SetPerspective(camera.GetFov(), camera.GetAspect(), camera.GetNear(), camera.GetFar());
            out.shadowWorldToClip = projection * camera.GetWorldToCameraMatrix();
            // The inverse has to match the rebuilt matrix, since corners are later taken back to
            // the world with it. cameraWorldToClip keeps the camera's real matrix.
            out.valid = InvertMatrix4x4Full(out.shadowWorldToClip, out.clipToWorld);
        }
    }
    ExtractProjectionPlanes(out.shadowWorldToClip, out.shadowCullPlanes);
    out.baseFarDistance = -Dot(out.viewDirection, position);
    out.farPlaneDistance = camera.GetFar() + out.baseFarDistance;
    // The far plane lies at the shadow distance; nearer is inside.
    out.shadowCullPlanes[kPlaneFrustumFar] = Plane(-out.viewDirection, Dot(out.viewDirection, position) + out.shadowDistance);
    // Copied only after the far plane was moved, so both sets end at the shadow distance.
    std::copy(std::begin(out.shadowCullPlanes), std::end(out.shadowCullPlanes), out.cameraCullPlanes);
    out.shadowSphereCenter = Vector3f(0, 0, 0);
    // Stays in place when there is no sphere; its square, 1e30, still fits a float.
    float distance = 1e15f;
    out.useSphereCulling = ComputeShadowSphere(camera, out.shadowSphereCenter, distance);
    out.shadowSphereRadius = distance;
    out.shadowSphereRadiusSquared = distance * distance;
    const float* layers = camera.GetLayerCullDistances();
    std::copy(layers, layers + 32, out.layerCullDistances);
    out.layerCullSpherical = camera.GetLayerCullSpherical();
    out.sceneCullParameters = parameters;
    out.replacementShader = replacement;
    out.replacementTagID = replacementTagID;
    out.replacementTagSet = replacementTagSet;
}

// The sphere case accepts a box at once when its centre is inside, and otherwise tests the whole
// box. Without a sphere only the far plane counts, so a box beside or behind the view is in range
// too.
bool IsInShadowRange(const ShadowCullData& data, const AABB& bounds)
{
    if (!data.valid)
        return false;
    if (data.useSphereCulling)
    {
        if (SqrMagnitude(bounds.m_Center - data.shadowSphereCenter) < data.shadowSphereRadiusSquared)
            return true;
        return IntersectAABBSphere(bounds, Sphere(data.shadowSphereCenter, data.shadowSphereRadius));
    }
    return IntersectAABBPlanes(bounds, &data.shadowCullPlanes[kPlaneFrustumFar], 1);
}

namespace
{
// Clip-space normals of the frustum planes, and the cyclic order in which
// the side planes meet.
const Vector3f kClipNormals[6] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 1, 0), Vector3f(0, 0, -1), Vector3f(0, 0, 1)};
// Neighbours in this cycle, the last and first included, share an edge of the frustum; planes 0
// and 1, like 2 and 3, are opposite and share none.
const int kSideCycle[4] = {0, 2, 1, 3};

// A plane beyond the limit is dropped. That only widens the volume: extra casters may pass, but
// none is lost.
void AddPlane(ShadowCasterCullPlanes& out, const Plane& plane)
{
    if (out.count < ShadowCasterCullPlanes::kMaxPlanes)
        out.planes[out.count++] = plane;
}

// The input shared by the silhouette edges of one volume. lightVector is a direction for a
// directional light and a world position otherwise. The limits scale the near and far corners
// along their rays from the camera.
struct SilhouetteInput
{
    const Plane* frustum;
    const Matrix4x4f* clipToWorld;
    Vector3f cameraPosition;
    float nearLimit;
    float farLimit;
    bool directional;
    Vector3f lightVector;
};

// The plane through the edge shared by frustum planes p and q (its ends
// where plane r and its opposite cut it) that holds the light.
void AddSilhouettePlane(const SilhouetteInput& in, int p, int q, int r, ShadowCasterCullPlanes& out)
{
    // Adding the normals gives corners of the clip cube: with p 0, q 2 and the far plane as r, the
    // ends are (-1, -1, -1) and (-1, -1, 1).
    const Vector3f clip[2] = {kClipNormals[p] + kClipNormals[q] - kClipNormals[r], kClipNormals[p] + kClipNormals[q] + kClipNormals[r]};
    Vector3f ends[2];
    for (int i = 0; i < 2; ++i)
    {
        const Matrix4x4f& m = *in.clipToWorld;
        const Vector3f& c = clip[i];
        const float w = m.Get(3, 0) * c.x + m.Get(3, 1) * c.y + m.Get(3, 2) * c.z + m.Get(3, 3);
        Vector3f world(0, 0, 0);
        if (w > 0.0000001f)
            world = m.MultiplyPoint3(c) / w;
        // Moving a corner along its ray shortens the volume without a new projection: a far corner
        // at depth 1000 with a limit of 0.05 ends up at depth 50. This needs corners that lie on
        // rays from the camera.
        const float t = c.z < 0.0f ? in.nearLimit : in.farLimit;
        ends[i] = in.cameraPosition + (world - in.cameraPosition) * t;
    }
    const Vector3f edge = ends[1] - ends[0];
    Vector3f normal;
    if (in.directional)
    {
        const float length = Magnitude(edge);
        if (!(length > 0.0f))
            return;
        // With the edge at unit length, the threshold below measures the angle between edge and
        // light, not the size of the edge.
        normal = Cross(edge / length, in.lightVector);
    }
    else
        normal = Cross(edge, in.lightVector - ends[0]);
    const float length = Magnitude(normal);
    // An edge that points along the light spans no plane with it. Written as a negated test, so
    // that a NaN length is dropped as well.
    if (!(length >= 0.001f))
        return;
    normal = normal / length;
    // The frustum normals point inwards, so their sum tells which side of the new plane is to be
    // kept.
    if (Dot(normal, in.frustum[p].normal + in.frustum[q].normal) < 0.0f)
        normal = -normal;
    AddPlane(out, Plane(normal, -Dot(normal, ends[0])));
}

Vector3f LightForward(const Light& light) { return light.GetWorldDirection(); }

} // namespace

// Keeps the frustum planes on the side away from the light and drops those facing it, which opens
// the volume towards the light. Wherever a kept and a dropped plane meet, the edge between them
// gets a silhouette plane, so the result is the volume swept towards the light. Planes marked in
// exclude are not added themselves.
void BuildShadowCasterCullPlanes(const Plane frustum[6], const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition, float nearLimit, float farLimit,
                                 bool directional, const Vector3f& lightVector, ShadowCasterCullPlanes& out, const bool exclude[6])
{
    out.count = 0;
    bool facing[6], valid[6];
    for (int i = 0; i < 6; ++i)
    {
        const Plane& plane = frustum[i];
        if (directional)
        {
            valid[i] = true;
            // For light falling straight down, (0, -1, 0), a floor plane with normal (0, 1, 0)
            // gives -1 and stays, while a ceiling plane gives 1 and is dropped.
            facing[i] = Dot(plane.normal, lightVector) < 0.0f;
        }
        else
        {
            // A plane with the light on its inside bounds the hull of the
            // light and the volume as it stands (moved through the light it
            // would cut the volume itself away).
            const float s = Dot(plane.normal, lightVector) + plane.distance;
            facing[i] = s > -0.01f;
            // A light within 0.01 of a plane lies practically in it, so no silhouette plane is
            // built from that plane's edges.
            valid[i] = !(s > -0.01f && s < 0.01f);
        }
        if (facing[i] && !exclude[i])
            AddPlane(out, plane);
    }
    const SilhouetteInput in{frustum, &clipToWorld, cameraPosition, nearLimit, farLimit, directional, lightVector};
    for (int k = 0; k < 4; ++k)
    {
        // These are the four edges that run from near to far between neighbouring side planes; the
        // far plane and its opposite cut their ends.
        const int a = kSideCycle[k], b = kSideCycle[(k + 1) % 4];
        if (!exclude[a] && facing[a] != facing[b] && valid[a] && valid[b])
            AddSilhouettePlane(in, a, b, kPlaneFrustumFar, out);
    }
    for (int e : {int(kPlaneFrustumNear), int(kPlaneFrustumFar)})
    {
        if (exclude[e])
            continue;
        for (int k = 0; k < 4; ++k)
        {
            // The edge between the near or far plane and side a ends at the two sides next to a,
            // which is why the following side in the cycle serves as the cutting plane.
            const int a = kSideCycle[k], next = kSideCycle[(k + 1) % 4];
            if (facing[a] != facing[e] && valid[a] && valid[e])
                AddSilhouettePlane(in, e, a, next, out);
        }
    }
}

void BuildShadowCasterCullPlanesForLight(const ShadowCullData& cull, const Light& light, ShadowCasterCullPlanes& out)
{
    const bool directional = light.GetType() == Light::kDirectional;
    const bool exclude[6] = {};
    // The near corners stay where they are, and the far ones are pulled in to the shadow distance,
    // in step with the far plane that FillShadowCullData moved.
    BuildShadowCasterCullPlanes(cull.shadowCullPlanes, cull.clipToWorld, cull.position, 1.0f, cull.farPlaneFraction, directional,
                                directional ? LightForward(light) : light.GetWorldPosition(), out, exclude);
}

// Decides whether a node may cast at all, whatever the light's shape. The layer distances are
// measured from the camera, not from the light, and a distance of 0 means the layer has no limit.
bool PassesShadowCasterFilter(const ShadowCasterFilter& filter, const SceneNode& node, const AABB& bounds)
{
    const BaseRenderer* renderer = node.renderer;
    if (renderer == nullptr || node.disabled || !renderer->m_CastShadows)
        return false;
    if (filter.excludeLightmapped && renderer->m_LightmapIndex != kNoLightmap)
        return false;
    if ((LayerBit(node.layer) & filter.layerMask) == 0)
        return false;
    const ShadowCullData& cull = *filter.cull;
    const float distance = cull.layerCullDistances[node.layer & 31];
    if (distance == 0.0f)
        return true;
    if (cull.layerCullSpherical)
        return SqrMagnitude(bounds.m_Center - cull.position) <= distance * distance;
    // The flat version limits depth along the view only, and a box passes if any part of it is
    // near enough; the spherical version above goes by the box's centre.
    const Plane plane(-cull.viewDirection, Dot(cull.viewDirection, cull.position) + distance);
    return IntersectAABBPlanes(bounds, &plane, 1);
}

// Culls in two stages: the planes give a broad list of indices for each scene list, then every
// index is checked against the filter and the spot or point light's own shape. The indices refer
// to the lists in sceneCullParameters, so they hold only while those lists are unchanged.
void CullShadowCastersForLight(const Light& light, const ShadowCullData& cull, bool excludeLightmapped, CullResults& out)
{
    // Emptied before the early return, so that the casters of a previous light never remain.
    for (std::vector<int>& list : out.visibleIndices)
        list.clear();
    if (cull.sceneCullParameters == nullptr)
        return;
    ShadowCasterCullPlanes planes;
    BuildShadowCasterCullPlanesForLight(cull, light, planes);
    // A copy, because the planes and layer mode set below are for this light alone.
    SceneCullingParameters parameters = *cull.sceneCullParameters;
    std::copy(planes.planes, planes.planes + planes.count, parameters.planes);
    parameters.planeCount = planes.count;
    // The caster filter below applies the layer distances against the view;
    // the planes here are the casters' own.
    parameters.layerCull = CullingParameters::kLayerCullNone;
    const int type = light.GetType();
    bool culled = false;
    if (type == Light::kDirectional)
    {
        // Points towards the light, against the direction in which it shines.
        parameters.lightVector = -LightForward(light);
        // With occlusion data the kit keeps only the casters whose shadows
        // can fall on what the camera saw.
        if (parameters.occlusionDataPresent && parameters.useShadowOcclusionCulling)
            culled = CullShadowCastersOcclusion(parameters, cull.cameraCullResults, out);
    }
    // Taken by spot and point lights, and by a directional light whenever the occlusion route is
    // not open or returns false.
    if (!culled)
        CullSceneFrustum(parameters, out);

    ShadowCasterFilter filter;
    filter.cull = &cull;
    filter.excludeLightmapped = excludeLightmapped;
    // A layer must be in both masks: 0110 for the light and 0011 for the camera leave 0010.
    // Without a camera the light's mask decides alone.
    filter.layerMask = light.GetCullingMask() & (cull.camera != nullptr ? cull.camera->GetCullingMask() : ~0u);
    Plane spotPlanes[6];
    Matrix4x4f spotClip;
    if (type == Light::kSpot)
    {
        Matrix4x4f flip;
        // The projection looks down negative z while the light shines along its positive z, so z
        // is mirrored between the two.
        flip.SetScale(Vector3f(1, 1, -1));
        Matrix4x4f projection;
        projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), 0.0001f, light.GetRange());
        spotClip = projection * flip * light.GetWorldToLocalMatrix();
        ExtractProjectionPlanes(spotClip, spotPlanes);
    }
    const Sphere sphere(light.GetWorldPosition(), light.GetRange());
    for (int l = 0; l < kCullingListCount; ++l)
    {
        const SceneNodeList& list = cull.sceneCullParameters->lists[l];
        std::vector<int>& visible = out.visibleIndices[l];
        // The list is compacted in place: the write position never passes the read position, so no
        // unread index is overwritten, and the final resize only cuts the tail.
        size_t kept = 0;
        for (int index : visible)
        {
            if (index < 0 || size_t(index) >= list.count)
                continue;
            const SceneNode& node = list.nodes[index];
            const AABB& bounds = list.bounds[index];
            if (!PassesShadowCasterFilter(filter, node, bounds))
                continue;
            if (type == Light::kSpot)
            {
                if (!IntersectAABBFrustum(bounds, spotPlanes))
                    continue;
                // The renderer's own box in its local space is tighter
                // than its world box.
                node.renderer->GetWorldAABB();
                Plane local[6];
                // With the renderer's world matrix multiplied in, the planes come out in its local
                // space and can be tested against the local box.
                ExtractProjectionPlanes(spotClip * node.renderer->GetWorldMatrix(), local);
                if (!IntersectAABBFrustum(node.renderer->GetLocalAABB(), local))
                    continue;
            }
            else if (type == Light::kPoint && !IntersectAABBSphere(bounds, sphere))
                continue;
            visible[kept++] = index;
        }
        visible.resize(kept);
    }
}

// Appends to both lists and only ever widens casterMin and casterMax, so the caller must set their
// starting values. A caster owns the parts from its first index up to, but not including, its end
// index: two parts added to a list of five are 5 to 7.
void CollectShadowCasterParts(const Light& light, const ShadowCullData& cull, const CullResults& culled, Vector3f& casterMin, Vector3f& casterMax,
                              std::vector<ShadowCaster>& casters, std::vector<ShadowCasterPart>& parts)
{
    if (cull.sceneCullParameters == nullptr)
        return;
    const bool directional = light.GetType() == Light::kDirectional;
    for (int l = 0; l < kCullingListCount; ++l)
    {
        const SceneNodeList& list = cull.sceneCullParameters->lists[l];
        for (int index : culled.visibleIndices[l])
        {
            if (index < 0 || size_t(index) >= list.count || list.nodes[index].renderer == nullptr)
                continue;
            const SceneNode& node = list.nodes[index];
            const AABB& bounds = list.bounds[index];
            // Only casters that touch the view within the shadow distance widen the bounds. The
            // others, such as one between the light and the view, are still listed.
            const bool inRange = directional && IntersectAABBFrustum(bounds, cull.shadowCullPlanes);
            BaseRenderer& renderer = *node.renderer;
            const int first = int(parts.size());
            for (int i = 0; i < renderer.GetMaterialCount(); ++i)
            {
                Material* material = renderer.GetMaterialAt(i);
                // An empty slot casts nothing here; no default material steps in.
                if (material == nullptr)
                    continue;
                Shader* shader = material->GetShader();
                int sub = -1;
                if (cull.replacementShader == nullptr)
                {
                    if (shader == nullptr)
                        continue;
                    shader->ParseIfNeeded();
                    sub = shader->GetActiveSubShaderIndex();
                }
                else
                {
                    // The replacement shader decides both the subshader and the caster pass; the
                    // material's own shader serves only to look up the tag.
                    sub = FindReplacementSubShader(*material, *cull.replacementShader, cull.replacementTagSet, cull.replacementTagID);
                    shader = cull.replacementShader;
                    shader->ParseIfNeeded();
                }
                if (sub < 0 || shader->GetShadowCasterPass(sub) == nullptr)
                    continue;
                parts.push_back(ShadowCasterPart{renderer.GetSubsetIndex(i), sub, shader, material});
            }
            // Without a part that has a caster pass the renderer is no caster at all.
            if (int(parts.size()) == first)
                continue;
            // The node and box pointers lead into the scene lists, while the parts are named by
            // index, which stays right when that vector grows. The mask starts with split 0 alone.
            casters.push_back(ShadowCaster{&node, &bounds, first, int(parts.size()), 1u});
            if (inRange)
            {
                const Vector3f a = bounds.GetMin(), b = bounds.GetMax();
                casterMin = Vector3f(std::min(casterMin.x, a.x), std::min(casterMin.y, a.y), std::min(casterMin.z, a.z));
                casterMax = Vector3f(std::max(casterMax.x, b.x), std::max(casterMax.y, b.y), std::max(casterMax.z, b.z));
            }
        }
    }
}

// Every caster starts with the bits of all splits, and the two tests below only clear bits: three
// splits start at 111 in binary. A caster may end with 0, meaning that no split needs it.
void AssignCasterSplitMasks(std::vector<ShadowCaster>& casters, const ShadowSplit splits[4], int splitCount, const ShadowCullData& cull,
                            const Vector3f& lightDirection, bool stableFit)
{
    splitCount = std::clamp(splitCount, 1, 4);
    const uint32_t all = (1u << uint32_t(splitCount)) - 1u;
    for (ShadowCaster& caster : casters)
        caster.splitMask = all;
    if (splitCount == 1 && !stableFit)
        return;
    if (stableFit)
        for (ShadowCaster& caster : casters)
            for (int i = 0; i < splitCount; ++i)
            {
                if (!splits[i].active)
                    continue;
                Vector3f v = caster.worldAABB->m_Center - splits[i].sphereCentre;
                // Taking out the part along the light leaves the sideways distance, since moving a
                // caster along the light does not change where its shadow falls. This needs a
                // lightDirection of length 1. For a sphere radius of 10 and a box extent of length
                // 3, a caster 14 to the side loses the bit.
                v -= lightDirection * Dot(v, lightDirection);
                if (Magnitude(v) > splits[i].sphereRadius + Magnitude(caster.worldAABB->m_Extent))
                    caster.splitMask &= ~(1u << uint32_t(i));
            }
    if (splitCount < 2)
        return;
    for (int i = 0; i < splitCount; ++i)
    {
        // The split's slice of the view, swept towards the light.
        Plane frustum[6];
        std::copy(cull.shadowCullPlanes, cull.shadowCullPlanes + 6, frustum);
        const float base = Dot(cull.viewDirection, cull.position);
        // Both planes are placed by distance along the view from the camera: the inside begins at
        // nearDistance and ends at farDistance.
        frustum[kPlaneFrustumNear] = Plane(cull.viewDirection, -(base + splits[i].nearDistance));
        frustum[kPlaneFrustumFar] = Plane(-cull.viewDirection, base + splits[i].farDistance);
        // The side planes are not added themselves, but they still pair with the near and far
        // planes to form silhouette edges. The first split gets no near plane and the last no far
        // plane, so of three splits only the middle one is bounded at both ends.
        const bool exclude[6] = {true, true, true, true, i == 0, i == splitCount - 1};
        // The limits stretch the corners of the full frustum to the slice: a near plane at 0.5 and
        // a split starting at 10 give 20, and a far plane at 1000 with a split ending at 50 gives
        // 0.05.
        const float nearLimit = cull.projectionNear > 0.0f ? splits[i].nearDistance / cull.projectionNear : 1.0f;
        const float farLimit = cull.projectionFar > 0.0f ? splits[i].farDistance / cull.projectionFar : 1.0f;
        ShadowCasterCullPlanes planes;
        BuildShadowCasterCullPlanes(frustum, cull.clipToWorld, cull.position, nearLimit, farLimit, true, lightDirection, planes, exclude);
        const uint32_t bit = 1u << uint32_t(i);
        // A caster that the sphere test already took out of this split is not tested again.
        for (ShadowCaster& caster : casters)
            if ((caster.splitMask & bit) != 0 && !IntersectAABBPlanes(*caster.worldAABB, planes.planes, planes.count))
                caster.splitMask &= ~bit;
    }
}
