#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Plane.h"
#include "Runtime/Core/Vector3.h"

class BaseRenderer;
class Camera;
class Shader;
struct SceneNode;
struct ShadowCullData;
struct ActiveLights;

// Terrains queue their patches as a camera's own renderers while its culling
// input is prepared, and append their mesh trees, which they keep from frame
// to frame, to the two lists of the camera's terrain renderers; the terrain
// module sets the function, none without it.
using TerrainCullingFunction = void (*)(Camera& camera, int frame, std::vector<SceneNode>& treeNodes, std::vector<AABB>& treeBounds);
void SetTerrainCullingFunction(TerrainCullingFunction function);

// The bit of a layer in a culling mask; layers outside 0..31 belong to no
// mask (shifting by them would be undefined).
constexpr uint32_t LayerBit(int layer) { return layer >= 0 && layer < 32 ? (1u << uint32_t(layer)) : 0u; }

// The five node lists a cull walks.
enum CullingListIndex
{
    kStaticRenderers = 0,
    kDynamicRenderers = 1,
    kSceneIntermediate = 2,
    kCameraIntermediate = 3,
    kTerrainRenderers = 4,
    kCullingListCount = 5
};

// A node list as culling sees it: nodes, their bounds and how many there were
// when the cull began (lists may grow later in the frame; what the cull took
// stays valid through the counts and the copies below).
struct SceneNodeList
{
    const SceneNode* nodes = nullptr;
    const AABB* bounds = nullptr;
    size_t count = 0;
};

// The camera's own part of a cull.
struct CullingParameters
{
    Vector3f lodPosition;
    float fieldOfView = 60.0f;
    float orthographicSize = 5.0f;
    int pixelHeight = 0;
    Plane planes[10];
    int planeCount = 6;
    uint32_t cullingMask = ~0u;
    float layerFarDistances[32] = {};
    enum LayerCullMode
    {
        kLayerCullNone = 0,
        kLayerCullPlanar = 1,
        kLayerCullSpherical = 2
    };
    int layerCull = kLayerCullNone;
    bool orthographic = false;
    Vector3f lightVector;
    Matrix4x4f worldToClip;
    Vector3f position;
};

struct SceneCullingParameters : CullingParameters
{
    SceneNodeList lists[kCullingListCount];
    const uint8_t* lodMasks = nullptr;
    size_t lodMaskCount = 0;
    bool occlusionDataPresent = false;
    bool useOcclusionCulling = false;
    bool useShadowOcclusionCulling = false;
    bool useLightmapsInForward = true;
    bool anyForwardRenderers = true;
    bool computeLighting = false;
    int renderingPath = 1;
};

// A visible renderer with a copy of its transform at cull time.
struct VisibleNode
{
    Matrix4x4f worldMatrix;
    AABB worldAABB;
    AABB localAABB;
    float inverseScale = 1.0f;
    int transformType = 0;
    BaseRenderer* renderer = nullptr;
    // Set to 0 by the cull; the loops read it.
    float lodFade = 0.0f;
};

// What to cull with: an optional replacement shader and tag, and flags.
struct CameraCullingParameters
{
    enum : int
    {
        kCullFlagOcclusion = 2,
        kCullFlagLighting = 4
    };
    Shader* replacementShader = nullptr;
    std::string replacementTag;
    int flags = kCullFlagLighting;
};

// Everything one camera's render needs from its cull.
struct CullResults
{
    CullResults();
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    // Indices into the five node lists, as list + count.
    std::vector<int> visibleIndices[kCullingListCount];
    std::vector<VisibleNode> nodes;
    SceneCullingParameters scene;
    std::vector<uint8_t> lodMasks;
    Shader* replacementShader = nullptr;
    int32_t replacementTagID = 0;
    bool replacementTagSet = false;
    std::unique_ptr<ShadowCullData> shadowCullData;
    // The camera's active lights, and per visible node its slice of
    // active-light indices: lightIndices[lightIndexStarts[i]] on, up to
    // lightIndexStarts[i + 1]. Empty when the cull did not compute lighting.
    std::unique_ptr<ActiveLights> activeLights;
    std::vector<int> lightIndices;
    std::vector<uint32_t> lightIndexStarts;
    bool isCulled = false;
    // Renderers whose game objects asked for OnWillRenderObject.
    std::vector<BaseRenderer*> willRenderObjects;
    // The visible renderers in node order, kept for the next cull's use.
    std::vector<BaseRenderer*> visibleRenderers;
    // The terrains' renderers of this cull (kTerrainRenderers).
    std::vector<SceneNode> terrainNodes;
    std::vector<AABB> terrainBounds;

    size_t GetCount() const { return nodes.size(); }
    // The active-light indices of one of the visible nodes: none when the cull
    // computed no lighting or the node is not one of this cull's.
    void GetNodeLights(const VisibleNode& node, const int*& lights, int& count) const;
    // Back to the state of a new one, the lists keeping their capacity.
    void Clear();
};

// Cull results for one camera's render whose lists keep their capacity from
// frame to frame: the scope takes a cleared one from a pool (a render nested
// in another takes its own) and gives it back at its end, so a frame does not
// allocate and fault in its node lists again. Main thread only.
class CullResultsScope
{
public:
    CullResultsScope();
    ~CullResultsScope();
    CullResultsScope(const CullResultsScope&) = delete;
    CullResultsScope& operator=(const CullResultsScope&) = delete;
    CullResults& Get() { return *m_Results; }

private:
    CullResults* m_Results;
};

// The frustum test with the visibility rules of one node.
bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& parameters);
// Culls the five lists into `results`: the occlusion kit for the static
// nodes when the parameters ask for it (and the frustum when it cannot
// answer), the frustum otherwise; then the visible nodes, the messages and
// the transform copies.
void CullScene(SceneCullingParameters& parameters, CullResults& results);
void CullSceneFrustum(const SceneCullingParameters& parameters, CullResults& results);
// A directional light's shadow casters through the occlusion kit, into the
// five visible lists of `out`: the static objects and the boxes of lists 1
// to 4 whose shadows can fall on what `camera` (the camera's cull) saw, for
// the light vector of `parameters`; then the visibility rules of each node.
// False when the kit cannot answer (the caller culls by the planes).
bool CullShadowCastersOcclusion(const SceneCullingParameters& parameters, const CullResults* camera, CullResults& out);
// Of the light spheres (centre xyz and radius, four floats each) of a cull
// that uses occlusion culling, the indices, in order, of those the camera's
// occluders leave: a sphere whose box is hidden is dropped, then the kit's
// light query filters the rest. Every index when the kit cannot answer.
void CullLightSpheresOcclusion(const SceneCullingParameters& parameters, const std::vector<float>& spheres, std::vector<int>& visible);

// The frustum planes of a camera and the distance of a plane through it
// perpendicular to its view (the far base), so a layer distance d is the plane
// at base + d.
void CalculateCameraFrustumPlanes(const Camera& camera, const Matrix4x4f& worldToClip, float farDistance, Plane planes[6], float& baseFarDistance);
void CalculateCullingParameters(const Camera& camera, CullingParameters& parameters);

// Culls the renderer scene for `camera` (as its own cull does, without the
// messages) and keeps the renderers seen: a convenience for tests and tools.
void CullRendererScene(Camera& camera, CullResults& results);
