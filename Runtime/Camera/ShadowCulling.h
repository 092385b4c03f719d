#pragma once
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Plane.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Core/Vector4.h"
#include <cstdint>
#include <vector>

class BaseRenderer;
class Camera;
class Light;
class Material;
class Shader;
struct CullResults;
struct SceneCullingParameters;
struct SceneNode;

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
    // The camera's cull, when it had occlusion data: what the camera saw
    // decides which directional casters the occlusion kit keeps.
    const CullResults* cameraCullResults = nullptr;
    Shader* replacementShader = nullptr;
    int32_t replacementTagID = 0;
    bool replacementTagSet = false;
    // What the last directional shadow map made of the range: its splits'
    // distances along the view and fractions of the range (count + 1 used,
    // the rest continuing by x 1.1), and, with the stable fit, their spheres
    // (centre, squared radius; -infinity when unused).
    int splitCount = 1;
    float splitDistances[5] = {};
    float splitFractions[5] = {};
    Vector4f splitSpheres[4];
    int resolutionShift = 0;
    // Whether the loop reading the map collects it on screen (which picks
    // the split per pixel); a loop that reads it directly gets one split.
    bool readThroughScreen = true;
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

// The planes bounding the region from which a caster can throw a shadow into
// a view volume.
struct ShadowCasterCullPlanes
{
    static constexpr int kMaxPlanes = 10;
    Plane planes[kMaxPlanes];
    int count = 0;
};

// From a view volume's six planes (left, right, bottom, top, near, far) and
// its clip-to-world matrix: the planes that face the light (a directional
// light's direction, or moved through a positional light), and the
// silhouette planes along the edges between a plane that faces the light and
// one that does not. `exclude[i]` leaves plane i and its edges out; the near
// and far limits place the edges' ends along the rays from the camera.
void BuildShadowCasterCullPlanes(const Plane frustum[6], const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition, float nearLimit, float farLimit,
                                 bool directional, const Vector3f& lightVector, ShadowCasterCullPlanes& out, const bool exclude[6]);
void BuildShadowCasterCullPlanesForLight(const ShadowCullData& cull, const Light& light, ShadowCasterCullPlanes& out);

struct ShadowCasterFilter
{
    const ShadowCullData* cull = nullptr;
    bool excludeLightmapped = false;
    uint32_t layerMask = ~0u;
};
bool PassesShadowCasterFilter(const ShadowCasterFilter& filter, const SceneNode& node, const AABB& bounds);

// Fills `out`'s five visible lists with the light's casters: the scene
// culled against the caster planes, then filtered by the light's kind (a
// spot's cone, a point light's sphere).
void CullShadowCastersForLight(const Light& light, const ShadowCullData& cull, bool excludeLightmapped, CullResults& out);

// One culled node that casts into a light's map: its parts are
// parts[firstPart .. endPart), and splitMask has bit i set when it is drawn
// into split i.
struct ShadowCaster
{
    const SceneNode* node = nullptr;
    const AABB* worldAABB = nullptr;
    int firstPart = 0;
    int endPart = 0;
    uint32_t splitMask = 1;
};
// One material of a caster that has a shadow-caster pass.
struct ShadowCasterPart
{
    int subMeshIndex = 0;
    int subShaderIndex = 0;
    Shader* shader = nullptr;
    Material* material = nullptr;
};
// The casters and their parts from a caster cull; the casters inside the
// shadow range (a directional light's) grow `casterMin`/`casterMax`.
void CollectShadowCasterParts(const Light& light, const ShadowCullData& cull, const CullResults& culled, Vector3f& casterMin, Vector3f& casterMax,
                              std::vector<ShadowCaster>& casters, std::vector<ShadowCasterPart>& parts);

// One split of a directional light's map.
struct ShadowSplit
{
    bool active = false;
    Matrix4x4f view;
    Matrix4x4f projection;
    Matrix4x4f worldToShadow;
    Vector3f sphereCentre;
    float sphereRadius = 0.0f;
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    float orthoNear = 0.0f;
    float orthoFar = 0.0f;
};
// Clears each caster's bit of the splits it cannot reach: by the split
// spheres (stable fit) and, with more than one split, by each split's own
// caster planes. `lightDirection` is where the light shines.
void AssignCasterSplitMasks(std::vector<ShadowCaster>& casters, const ShadowSplit splits[4], int splitCount, const ShadowCullData& cull,
                            const Vector3f& lightDirection, bool stableFit);
