#include "Runtime/Camera/ShadowCulling.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Intersection.h"
#include "Runtime/Player/QualitySettings.h"

namespace
{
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

float GetCameraShadowDistance(const Camera& camera) { return std::min(QualityShadowDistance(), camera.GetFar()); }

float ComputeShadowSphereOffset(const Camera& camera) { return 0.4f * std::clamp(1.0f - camera.GetFov() / 180.0f, 0.0f, 1.0f); }

bool ComputeShadowSphere(const Camera& camera, Vector3f& centre, float& distance)
{
    if (QualityShadowProjection() == 0)
        return false;
    const float d = GetCameraShadowDistance(camera);
    const float k = ComputeShadowSphereOffset(camera);
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    Vector3f forward(-cameraToWorld.Get(0, 2), -cameraToWorld.Get(1, 2), -cameraToWorld.Get(2, 2));
    const float length = Magnitude(forward);
    forward = length > 0.00001f ? forward / length : Vector3f(0, 0, 0);
    centre = camera.GetPosition() + forward * (k * d);
    distance = d * (1.0f - k);
    return true;
}

void ComputeShadowFadeParams(const Camera& camera, float shadowStrength, Vector4f& fade, Vector4f& fadeCentre)
{
    const float c = GetCameraShadowDistance(camera);
    Vector3f centre = camera.GetPosition();
    float r = c;
    const bool sphere = ComputeShadowSphere(camera, centre, r);
    fade.x = 1.0f - shadowStrength;
    if (r > 0.0f && c > 0.0f)
    {
        fade.y = camera.GetFar() / c;
        fade.z = 1.0f / (0.2f * c);
        fade.w = -(r - 0.2f * c) / (0.2f * c);
    }
    else
    {
        fade.y = std::numeric_limits<float>::infinity();
        fade.z = 0.0f;
        fade.w = 1.0f;
    }
    fadeCentre = Vector4f(centre.x, centre.y, centre.z, sphere ? 1.0f : 0.0f);
}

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
    out.farPlaneFraction = out.projectionFar != 0.0f ? out.shadowDistance / out.projectionFar : 0.0f;
    out.cameraWorldToClip = camera.GetWorldToClipMatrix();
    out.shadowWorldToClip = out.cameraWorldToClip;
    // A singular projection has no range to cast into: no shadows then.
    out.valid = InvertMatrix4x4Full(out.cameraWorldToClip, out.clipToWorld);
    if (out.valid && !camera.GetOrthographic() && out.projectionNear > 0.0f)
    {
        // A projection that is not a plain perspective one (an oblique or
        // custom matrix) is replaced by the one its field of view gives.
        Vector3f corners[8];
        CalculateFrustumCorners(out.clipToWorld, corners);
        bool plain = true;
        for (int i = 0; i < 4 && plain; ++i)
        {
            const Vector3f& n = corners[i];
            const Vector3f& f = corners[i + 4];
            const Vector3f p = position + (n - position) * (out.projectionFar / out.projectionNear);
            if (SqrMagnitude(p - f) > 0.01f * SqrMagnitude(f - n))
                plain = false;
        }
        if (!plain)
        {
            Matrix4x4f projection;
            projection.SetPerspective(camera.GetFov(), camera.GetAspect(), camera.GetNear(), camera.GetFar());
            out.shadowWorldToClip = projection * camera.GetWorldToCameraMatrix();
            out.valid = InvertMatrix4x4Full(out.shadowWorldToClip, out.clipToWorld);
        }
    }
    ExtractProjectionPlanes(out.shadowWorldToClip, out.shadowCullPlanes);
    out.baseFarDistance = -Dot(out.viewDirection, position);
    out.farPlaneDistance = camera.GetFar() + out.baseFarDistance;
    // The far plane lies at the shadow distance; nearer is inside.
    out.shadowCullPlanes[kPlaneFrustumFar] = Plane(-out.viewDirection, Dot(out.viewDirection, position) + out.shadowDistance);
    std::copy(std::begin(out.shadowCullPlanes), std::end(out.shadowCullPlanes), out.cameraCullPlanes);
    out.shadowSphereCenter = Vector3f(0, 0, 0);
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
