#pragma once
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Plane.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Core/Vector4.h"

class Camera;
class Shader;
struct SceneCullingParameters;

// What a camera's cull knows of its shadows: the range they reach, as a
// plane (close fit) or a sphere (stable fit), and the view it was made for.
struct ShadowCullData
{
    const Camera* camera = nullptr;
    Matrix4x4f clipToWorld;
    Matrix4x4f shadowWorldToClip;
    Matrix4x4f cameraWorldToClip;
    Vector3f position;
    Vector3f viewDirection;
    float viewWidth = 0.0f;
    float viewHeight = 0.0f;
    float layerCullDistances[32] = {};
    bool layerCullSpherical = false;
    float baseFarDistance = 0.0f;
    float farPlaneDistance = 0.0f;
    Plane shadowCullPlanes[6];
    Plane cameraCullPlanes[6];
    Vector3f shadowSphereCenter;
    float shadowSphereRadius = 0.0f;
    float shadowSphereRadiusSquared = 0.0f;
    bool useSphereCulling = false;
    float shadowDistance = 0.0f;
    float projectionNear = 0.0f;
    float projectionFar = 0.0f;
    float farPlaneFraction = 0.0f;
    // No shadows are cast when the range could not be built (a singular
    // projection).
    bool valid = false;
    const SceneCullingParameters* sceneCullParameters = nullptr;
    Shader* replacementShader = nullptr;
    int32_t replacementTagID = 0;
    bool replacementTagSet = false;
};

// The shadow distance of the current quality level, at most the camera's far
// clip.
float GetCameraShadowDistance(const Camera& camera);
float ComputeShadowSphereOffset(const Camera& camera);
// False (nothing written) for the close-fit projection.
bool ComputeShadowSphere(const Camera& camera, Vector3f& centre, float& distance);
void ComputeShadowFadeParams(const Camera& camera, float shadowStrength, Vector4f& fade, Vector4f& fadeCentre);
void FillShadowCullData(const Camera& camera, const Vector3f& position, const SceneCullingParameters* parameters, Shader* replacement,
                        int32_t replacementTagID, bool replacementTagSet, ShadowCullData& out);
bool IsInShadowRange(const ShadowCullData& data, const AABB& bounds);
