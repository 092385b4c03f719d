#pragma once
#include <cstdint>
#include <functional>
#include <vector>

struct GraphicsCaps;

// The sizing rules and keywords of shadow maps.

// Cascades per directional light: 1, 2 or 4 (a request of 3 takes 2, more
// than 4 takes 4, less than 1 takes 1), so the five split distances always
// hold them.
int BoundedShadowCascadeCount(int requested);
// distances[0..count] and fractions[0..count] of `count` (bounded as above)
// splits between the near and far distances: 4 splits at 1/15, 3/15, 7/15,
// 2 splits at 1/3. Answers the count used.
int ComputeSplitDistances(float nearPlane, float farPlane, int count, float distances[5], float fractions[5]);
// 3 - resolution, with the resolution (0 lowest .. 3 highest; -1 must be
// resolved by the caller) kept to 0..3 so the shift is never negative.
int ShadowResolutionShift(int resolution);

struct ShadowMapSizeQuery
{
    int lightType = 1;
    // The camera's pixel size and the light's screen rectangle (fractions).
    float cameraWidth = 0.0f;
    float cameraHeight = 0.0f;
    float screenWidth = 1.0f;
    float screenHeight = 1.0f;
    int resolutionShift = 0;
    int splitCount = 1;
    float videoMemoryMB = 0.0f;
    int maxRenderTextureSize = 4096;
    int maxCubeMapSize = 4096;
};
// The map's width and height before the memory budget: the table of base
// sizes by light type, shifted by the resolution, kept to the minimum and
// the maximum for the video memory and the device's limits; two splits
// halve the height.
void CalculateShadowMapSize(const ShadowMapSizeQuery& query, int& width, int& height);
// Halves width and height while `estimateKB` of the size is at least the
// budget (int((video memory MB x 1024 - used KB) x 0.3)); stops after a step
// from a width or height below 10. False when the result is below 5 in
// either direction (no map).
bool ApplyShadowMapMemoryBudget(int& width, int& height, float videoMemoryMB, int64_t usedKB, const std::function<int64_t(int width, int height)>& estimateKB);

// KB held now by the device's textures and render textures: the part of
// the video memory the budget leaves out.
int64_t GetShadowBudgetUsedKB();
// The map's size for `query` (CalculateShadowMapSize), then within the
// budget of what the video memory leaves after the memory in use, for a map
// of `colorFormat` (a cube map with `cube`) with a 24-bit depth surface.
// False: no map fits.
bool CalculateShadowMapSizeInBudget(const ShadowMapSizeQuery& query, int colorFormat, bool cube, int& width, int& height);

// The video memory the shadow budget works from: the device's answer, or,
// when it answers 0 (as drivers without a dedicated memory do), this
// setting. 0 leaves such devices without shadow maps.
void SetShadowVideoMemoryFallbackMB(float megabytes);
float GetShadowVideoMemoryMB(const GraphicsCaps& caps);

// Shadow keywords in the current keyword set.
void SetShadowKeywordsOff();
void SetShadowKeywordsForLight(int lightType, int shadowType, bool screenSpace, bool soft);
bool SoftShadowsAllowed();
bool DeviceSupportsShadows();

class Camera;
class Light;
struct Vector3f;
class RenderTexture;
struct ActiveLight;
class AABB;
struct ShadowCullData;
struct ShadowCaster;
struct ShadowCasterPart;
class Matrix4x4f;

// Renders the shadow map of a light for the receivers inside `receivers`
// (an empty box gives no map): a directional light's orthographic map of
// the casters that can throw a shadow into the camera's shadow range (1, 2
// or 4 splits side by side; more than one only where the device collects
// shadows on screen), a spot light's perspective depth map of the casters
// in its cone, a point light's cube map of the casters' distances within
// its range. Answers a temporary render texture (the caller releases it)
// and the world-to-shadow matrix of each split (identity for a cube map,
// zero for splits not used), or null (no receivers, no casters, no memory,
// a device without the formats, or another light type). The split state
// goes into `cull`: callers pass their own copy.
RenderTexture* RenderShadowMapForLight(ShadowCullData& cull, const ActiveLight& light, const AABB& receivers, Matrix4x4f worldToShadow[4]);
// Draws the casters whose split mask has bit `split`, sorted by pass and
// geometry so equal draws batch.
void DrawShadowCasters(int split, const std::vector<ShadowCaster>& casters, const std::vector<ShadowCasterPart>& parts, const ShadowCullData& cull);
// A point light's cube faces: near min(0.01, range / 100), far range x 1.01.
void PointShadowNearFar(float range, float& nearPlane, float& farPlane);
// The view of cube face 0..5 (+X, -X, +Y, -Y, +Z, -Z) seen from `position`.
Matrix4x4f CubeFaceView(int face, const Vector3f& position);
// The receiver side of one light's shadows: `_World2Shadow`, the map as
// `_ShadowMapTexture`, `_LightShadowData` and the fade values.
void SetShadowReceiverParams(const Camera& camera, const Light& light, RenderTexture& shadowMap, const Matrix4x4f& worldToShadow);
// Whether the scene's shadow casters cast in this camera's frame: the
// device can, the quality level has shadows and a shadow distance.
bool ShadowsEnabledForFrame();
