/*
 * Decides which scene nodes a camera draws and copies their transforms into a CullResults.
 * CustomCull messages the scripts, gathers five node lists and the culling settings in
 * results.scene, and hands them to CullScene. That tries the occlusion kit first and falls back to
 * plane tests; both routes pass their indices through ProcessCullingResults, which applies layer,
 * LOD and layer distance rules. Light assignment comes last because it works on the finished
 * nodes. The lists and LOD masks in results.scene are plain pointers, some into the same
 * CullResults, so those vectors must not be resized during a cull.
 */
#include "Runtime/Camera/Culling.h"

#include <algorithm>
#include <cmath>
#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Core/Intersection.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Core/SaturatingConversion.h"
#include "Runtime/Shaders/ParserObjects.h"

CullResults::CullResults() = default;
CullResults::~CullResults() = default;

// Finds the node's position by pointer subtraction, so the argument must be an element of this
// object's nodes vector and not a copy. Node n owns the indices from lightIndexStarts[n] up to
// lightIndexStarts[n + 1]: with starts {0, 2, 2, 5}, node 2 gets three lights beginning at entry 2
// and node 1 gets none. The returned pointer refers into lightIndices and lasts only while that
// vector is unchanged.
void CullResults::GetNodeLights(const VisibleNode& node, const int*& lights, int& count) const
{
    lights = nullptr;
    count = 0;
    // The start table needs one entry more than there are nodes, since the last node's range is
    // closed by the extra entry. A table of another size belongs to a different node set, and the
    // caller then gets zero lights.
    if (activeLights == nullptr || lightIndexStarts.size() != nodes.size() + 1 || nodes.empty())
        return;
    const size_t n = size_t(&node - nodes.data());
    if (n >= nodes.size())
        return;
    const uint32_t begin = lightIndexStarts[n], end = lightIndexStarts[n + 1];
    if (begin <= end && end <= lightIndices.size())
    {
        lights = lightIndices.data() + begin;
        count = int(end - begin);
    }
}

// Emptying the vectors keeps their capacity, which is what makes a recycled object cheaper than a
// new one. The scene parameters are reset along with the vectors they point into, so no list or
// mask pointer outlives its data here.
void CullResults::Clear()
{
    for (std::vector<int>& v : visibleIndices)
        v.clear();
    nodes.clear();
    visibleRenderers.clear();
    scene = SceneCullingParameters();
    lodMasks.clear();
    replacementShader = nullptr;
    replacementTagID = 0;
    replacementTagSet = false;
    shadowCullData.reset();
    isCulled = false;
    willRenderObjects.clear();
    terrainNodes.clear();
    terrainBounds.clear();
}

namespace
{
// Holds the idle results between scopes. The list owns its entries; an object in use is owned by
// its CullResultsScope instead.
std::vector<std::unique_ptr<CullResults>>& FreeCullResults()
{
    static std::vector<std::unique_ptr<CullResults>> free;
    return free;
}
} // namespace

CullResultsScope::CullResultsScope()
{
    std::vector<std::unique_ptr<CullResults>>& free = FreeCullResults();
    if (free.empty())
        m_Results = new CullResults();
    else
    {
        // Ownership leaves the list before the entry is popped; without the release, pop_back
        // would destroy the object just taken.
        m_Results = free.back().release();
        free.pop_back();
    }
}

CullResultsScope::~CullResultsScope()
{
    // Results are cleared on return, not on reuse, so pooled objects hold no renderer or shader
    // pointers and drop their shadow data at once.
    m_Results->Clear();
    FreeCullResults().emplace_back(m_Results);
}

// Applies the tests that do not depend on how the node was found. The bit and pointer tests come
// first, the distance test last. The layer serves as a shift and as an index into the 32 layer
// distances, so it must lie in 0 to 31.
bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& parameters)
{
    if ((LayerBit(node.layer) & parameters.cullingMask) == 0)
        return false;
    if (node.renderer == nullptr || node.disabled)
        return false;
    // A mask of zero means the node belongs to no LOD choice and skips this test. Otherwise one
    // shared bit between the node's mask and its group's mask is enough: node mask 2 passes group
    // mask 6 but fails group mask 4.
    if (node.lodMask != 0)
    {
        // A group index the masks do not cover (a stale or damaged one)
        // draws nothing rather than reading past the masks.
        const size_t group = size_t(node.lodGroupIndex);
        if (node.lodGroupIndex < 0 || group >= parameters.lodMaskCount || (node.lodMask & parameters.lodMasks[group]) == 0)
            return false;
    }
    const int layer = node.layer;
    if (parameters.layerCull == CullingParameters::kLayerCullSpherical)
    {
        // In spherical mode the array holds plain distances and zero means no limit. Only the
        // centre of the box is measured, not its extent: with a limit of 50, a box centred 50
        // units away stays and one centred 51 away goes, however large it is.
        const float d = parameters.layerFarDistances[layer];
        if (d == 0.0f)
            return true;
        return SqrMagnitude(bounds.m_Center - parameters.position) <= d * d;
    }
    if (parameters.layerCull == CullingParameters::kLayerCullPlanar)
    {
        // In planar mode the array holds finished plane constants, already offset by the camera's
        // position in CalculateCullingParameters. Reusing the far plane's normal with that
        // constant gives a parallel plane at the layer's own distance.
        const Plane& far = parameters.planes[kPlaneFrustumFar];
        const Plane plane(far.normal, parameters.layerFarDistances[layer]);
        return IntersectAABBPlanes(bounds, &plane, 1);
    }
    return true;
}

namespace
{
// Filters the list in place and keeps its order. The write position never passes the read
// position, so no index is overwritten before it has been looked at.
void ProcessCullingResults(const SceneNodeList& list, std::vector<int>& visible, const SceneCullingParameters& parameters)
{
    size_t kept = 0;
    for (int index : visible)
    {
        // Indices from the kit are outside input to this list: out of range
        // is dropped.
        if (index < 0 || size_t(index) >= list.count)
            continue;
        if (IsNodeVisible(list.nodes[index], list.bounds[index], parameters))
            visible[kept++] = index;
    }
    visible.resize(kept);
}

// The occlusion kit's view of a cull: its matrix, its eye and the planes
// beyond the frustum's six.
OcclusionKit::View OcclusionViewOf(const SceneCullingParameters& parameters)
{
    OcclusionKit::View view;
    std::copy(parameters.worldToClip.GetPtr(), parameters.worldToClip.GetPtr() + 16, view.worldToClip);
    view.position[0] = parameters.position.x;
    view.position[1] = parameters.position.y;
    view.position[2] = parameters.position.z;
    // Each extra plane becomes four floats, normal then distance. Parameters built by
    // CalculateCullingParameters have exactly six planes and add nothing here.
    for (int p = 6; p < parameters.planeCount; ++p)
        for (float v : {parameters.planes[p].normal.x, parameters.planes[p].normal.y, parameters.planes[p].normal.z, parameters.planes[p].distance})
            view.extraPlanes.push_back(v);
    return view;
}

// Fills the index lists through the occlusion kit, or returns false so that the caller culls by
// planes. Static nodes are asked for in one query that answers with indices; the other lists are
// tested box by box.
bool CullSceneOcclusion(SceneCullingParameters& parameters, CullResults& results)
{
    RendererScene& scene = GetRendererScene();
    OcclusionKit::Query* query = scene.GetOcclusionQuery();
    if (query == nullptr)
        return false;
    const OcclusionKit::View view = OcclusionViewOf(parameters);
    std::vector<int>& statics = results.visibleIndices[kStaticRenderers];
    // The vector is sized to the whole static list because the kit writes straight into it, and
    // its size is the capacity passed along.
    statics.assign(parameters.lists[kStaticRenderers].count, 0);
    size_t count = 0;
    if (query->QueryVisibleObjects(view, statics.data(), statics.size(), count) == OcclusionKit::kResultNotAvailable)
    {
        // The flags live in the caller's parameters, so later steps see that occlusion is off for
        // this cull. The static list still holds filler at this point; CullSceneFrustum clears it
        // before use.
        parameters.occlusionDataPresent = false;
        parameters.useOcclusionCulling = false;
        return false;
    }
    // The reported count may be larger than the space given, so it is capped at what was really
    // written to.
    statics.resize(std::min(count, statics.size()));
    ProcessCullingResults(parameters.lists[kStaticRenderers], statics, parameters);
    for (int l = kDynamicRenderers; l < kCullingListCount; ++l)
    {
        const SceneNodeList& list = parameters.lists[l];
        std::vector<int>& visible = results.visibleIndices[l];
        visible.clear();
        for (size_t i = 0; i < list.count; ++i)
        {
            // The kit takes corners while the bounds hold centre and half size: centre 5 with
            // extent 2 becomes 3 to 7 on that axis.
            const AABB& b = list.bounds[i];
            const Vector3f lo = b.m_Center - b.m_Extent, hi = b.m_Center + b.m_Extent;
            const float minimum[3] = {lo.x, lo.y, lo.z}, maximum[3] = {hi.x, hi.y, hi.z};
            if (query->IsBoxVisible(minimum, maximum))
                visible.push_back(int(i));
        }
        ProcessCullingResults(list, visible, parameters);
    }
    return true;
}

} // namespace

// Reduces the spheres, stored as x, y, z and radius, to those the kit finds visible, in two
// passes: a box test for each, then one light query over the survivors. The output holds positions
// in the original sphere array. When no answer can be had, the lights that are left count as
// visible, so missing data costs time but hides no light.
void CullLightSpheresOcclusion(const SceneCullingParameters& parameters, const std::vector<float>& spheres, std::vector<int>& visible)
{
    const size_t count = spheres.size() / 4;
    visible.clear();
    OcclusionKit::Query* query = GetRendererScene().GetOcclusionQuery();
    std::vector<float> open;
    std::vector<int> openIndex;
    for (size_t i = 0; i < count; ++i)
    {
        const float* s = spheres.data() + i * 4;
        const float minimum[3] = {s[0] - s[3], s[1] - s[3], s[2] - s[3]};
        const float maximum[3] = {s[0] + s[3], s[1] + s[3], s[2] + s[3]};
        if (query != nullptr && !query->IsBoxVisible(minimum, maximum))
            continue;
        open.insert(open.end(), s, s + 4);
        // Remembers where each surviving sphere came from, as the light query numbers only the
        // survivors. With three spheres and the middle one hidden, openIndex is {0, 2}, and an
        // answer of 1 means sphere 2.
        openIndex.push_back(int(i));
    }
    if (query == nullptr || openIndex.empty())
    {
        visible = std::move(openIndex);
        return;
    }
    std::vector<int32_t> lit(openIndex.size());
    size_t litCount = 0;
    if (query->QueryVisibleLights(OcclusionViewOf(parameters), open.data(), openIndex.size(), lit.data(), lit.size(), litCount) ==
        OcclusionKit::kResultNotAvailable)
    {
        visible = std::move(openIndex);
        return;
    }
    for (size_t k = 0; k < std::min(litCount, lit.size()); ++k)
        if (lit[k] >= 0 && size_t(lit[k]) < openIndex.size())
            visible.push_back(openIndex[size_t(lit[k])]);
}

// Finds the shadow casters for one light direction from what the camera already sees. Returns
// false with every output list empty when there is no query, no camera result or no answer, so a
// caller can tell that from a true result with no casters.
bool CullShadowCastersOcclusion(const SceneCullingParameters& parameters, const CullResults* camera, CullResults& out)
{
    for (std::vector<int>& list : out.visibleIndices)
        list.clear();
    RendererScene& scene = GetRendererScene();
    OcclusionKit::Query* query = scene.GetOcclusionQuery();
    if (query == nullptr || camera == nullptr)
        return false;
    const OcclusionKit::View view = OcclusionViewOf(parameters);
    // Lists 1 to 4 numbered as one: list k starts after the nodes of the
    // lists before it.
    size_t starts[kCullingListCount] = {};
    size_t boxCount = 0;
    for (int l = kDynamicRenderers; l < kCullingListCount; ++l)
    {
        // With 10, 3, 0 and 5 nodes in lists 1 to 4, the starts are 0, 10, 13 and 13, and boxCount
        // is 18. The loop below must append boxes in this same order, or the numbers would name
        // the wrong nodes.
        starts[l] = boxCount;
        boxCount += parameters.lists[l].count;
    }
    std::vector<float, StlAllocatorWithLabel<float, kMemCulling>> boxes;
    boxes.reserve(boxCount * 6);
    std::vector<int32_t, StlAllocatorWithLabel<int32_t, kMemCulling>> cameraVisible;
    for (int l = kDynamicRenderers; l < kCullingListCount; ++l)
    {
        const SceneNodeList& list = parameters.lists[l];
        for (size_t i = 0; i < list.count; ++i)
        {
            const AABB& b = list.bounds[i];
            const Vector3f lo = b.m_Center - b.m_Extent, hi = b.m_Center + b.m_Extent;
            for (float v : {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z})
                boxes.push_back(v);
        }
        // The camera's indices count within their own list and are moved to the joined numbering.
        // The range test matters because the lists given here need not match those the camera was
        // culled with.
        for (int index : camera->visibleIndices[l])
            if (index >= 0 && size_t(index) < list.count)
                cameraVisible.push_back(int32_t(starts[l] + size_t(index)));
    }
    // A few hundred results fit on the stack; more take a block of their own.
    constexpr size_t kStackResults = 496;
    int32_t stackResults[kStackResults];
    std::vector<int32_t, StlAllocatorWithLabel<int32_t, kMemCulling>> heapResults;
    int32_t* boxResults = stackResults;
    if (boxCount > kStackResults)
    {
        heapResults.resize(boxCount);
        boxResults = heapResults.data();
    }
    std::vector<int>& statics = out.visibleIndices[kStaticRenderers];
    statics.assign(parameters.lists[kStaticRenderers].count, 0);
    std::vector<int32_t, StlAllocatorWithLabel<int32_t, kMemCulling>> staticResults(statics.size());
    constexpr size_t kWorkSize = 40975;
    void* work = TEVLO_MALLOC_ALIGNED(kMemCulling, kWorkSize, 16);
    const float light[3] = {parameters.lightVector.x, parameters.lightVector.y, parameters.lightVector.z};
    OcclusionKit::Query::ShadowCasterQuery casters;
    casters.lightDirection = light;
    casters.boxes = boxes.data();
    casters.boxCount = boxCount;
    casters.cameraVisible = cameraVisible.data();
    casters.cameraVisibleCount = cameraVisible.size();
    casters.staticCasters = staticResults.data();
    casters.staticCapacity = staticResults.size();
    casters.boxCasters = boxResults;
    casters.boxCapacity = boxCount;
    casters.work = work;
    casters.workSize = kWorkSize;
    // A failed allocation takes the same path as missing occlusion data. The work block is
    // released before the result is examined, so both outcomes free it.
    const int result = work != nullptr ? query->QueryShadowCasters(view, casters) : OcclusionKit::kResultNotAvailable;
    TEVLO_FREE(kMemCulling, work);
    if (result == OcclusionKit::kResultNotAvailable)
    {
        statics.clear();
        return false;
    }
    // Until now this vector only supplied the size of the result buffer; its filler goes before
    // the checked indices are added.
    statics.clear();
    for (size_t i = 0; i < std::min(casters.staticCount, staticResults.size()); ++i)
        if (staticResults[i] >= 0 && size_t(staticResults[i]) < parameters.lists[kStaticRenderers].count)
            statics.push_back(staticResults[i]);
    for (size_t i = 0; i < std::min(casters.boxCasterCount, boxCount); ++i)
    {
        // A negative result turns into a huge value in this cast, so the single comparison below
        // drops both ends of the range.
        const size_t r = size_t(boxResults[i]);
        if (r >= boxCount)
            continue;
        // Searches from the last list down for the first start not above r. With starts 0, 10, 13
        // and 13, result 11 is node 1 of list 2, and result 13 is node 0 of list 4, passing over
        // the empty list 3.
        int l = kCullingListCount - 1;
        while (l > kDynamicRenderers && starts[l] > r)
            --l;
        out.visibleIndices[l].push_back(int(r - starts[l]));
    }
    for (int l = 0; l < kCullingListCount; ++l)
        ProcessCullingResults(parameters.lists[l], out.visibleIndices[l], parameters);
    return true;
}

namespace
{
void PrefetchRenderer(const BaseRenderer* renderer)
{
    // Its transform data spans the first few cache lines.
    const char* p = reinterpret_cast<const char*>(renderer);
    for (size_t offset = 0; offset < sizeof(BaseRenderer); offset += 64)
        __builtin_prefetch(p + offset);
}

// Takes a copy of the renderer's transform as it is now; later changes to the renderer do not
// reach the node. The renderer pointer is kept without ownership.
void CopyVisibleNodeTransform(BaseRenderer& renderer, VisibleNode& node)
{
    node.worldAABB = renderer.GetWorldAABB();
    node.worldMatrix = renderer.GetWorldMatrix();
    node.localAABB = renderer.GetLocalAABB();
    node.inverseScale = renderer.GetInverseScale();
    node.transformType = renderer.GetTransformType();
    node.renderer = &renderer;
    node.lodFade = 0.0f;
}
} // namespace

// Tests each node's box against all planes, with no occlusion data needed. It clears every list
// first, so it can follow a failed occlusion attempt that left partial data.
void CullSceneFrustum(const SceneCullingParameters& parameters, CullResults& results)
{
    for (int l = 0; l < kCullingListCount; ++l)
    {
        const SceneNodeList& list = parameters.lists[l];
        std::vector<int>& visible = results.visibleIndices[l];
        visible.clear();
        visible.reserve(list.count);
        for (size_t i = 0; i < list.count; ++i)
            if (IntersectAABBPlanes(list.bounds[i], parameters.planes, parameters.planeCount))
                visible.push_back(int(i));
        ProcessCullingResults(list, visible, parameters);
    }
}

// Runs the cull, tells the scene and the scripts, and only then copies transforms, so a renderer
// moved by its handler is drawn where it ended up. The nodes come out in the order of
// visibleRenderers.
void CullScene(SceneCullingParameters& parameters, CullResults& results)
{
    if (!parameters.useOcclusionCulling || !CullSceneOcclusion(parameters, results))
        CullSceneFrustum(parameters, results);
    size_t total = 0;
    for (const std::vector<int>& v : results.visibleIndices)
        total += v.size();
    // The visible renderers first, in list order; their nodes are written
    // once, after the handlers below had their say.
    std::vector<BaseRenderer*>& visibleRenderers = results.visibleRenderers;
    visibleRenderers.clear();
    visibleRenderers.reserve(total);
    results.willRenderObjects.clear();
    for (int l = 0; l < kCullingListCount; ++l)
        for (int index : results.visibleIndices[l])
        {
            // No range or null check is needed: ProcessCullingResults has dropped bad indices, and
            // IsNodeVisible rejects nodes without a renderer.
            const SceneNode& node = parameters.lists[l].nodes[index];
            if (node.willRender)
                results.willRenderObjects.push_back(node.renderer);
            visibleRenderers.push_back(node.renderer);
        }
    RendererScene& scene = GetRendererScene();
    const std::vector<int>& s = results.visibleIndices[kStaticRenderers];
    const std::vector<int>& d = results.visibleIndices[kDynamicRenderers];
    // Only the static and dynamic lists are reported; renderers from the intermediate and terrain
    // lists are not part of this notice.
    scene.NotifyVisible(s.data(), s.size(), d.data(), d.size());
    if (!results.willRenderObjects.empty())
    {
        // Handlers may not add or remove scene nodes meanwhile: removals wait
        // for the end of the camera's render.
        scene.SetPreventAddRemove(true);
        // Only a renderer that is also a Component can pass a message to a game object; others are
        // skipped by the null result of the cast.
        for (BaseRenderer* renderer : results.willRenderObjects)
            if (auto* component = dynamic_cast<Component*>(renderer))
            {
                MessageData data;
                component->SendMessageToGameObject(kOnWillRenderObject, data);
            }
        scene.SetPreventAddRemove(false);
    }
    // The renderers lie apart in memory: each is fetched a few nodes ahead
    // of its copy, so that a large scene does not wait on every one.
    constexpr size_t kAhead = 8;
    const size_t count = visibleRenderers.size();
    results.nodes.clear();
    results.nodes.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        if (i + kAhead < count)
            PrefetchRenderer(visibleRenderers[i + kAhead]);
        CopyVisibleNodeTransform(*visibleRenderers[i], results.nodes.emplace_back());
    }
}

// Takes the side planes from the matrix but rebuilds near and far from the camera's transform and
// distances. The camera looks along -f. At z = 10 with f = (0, 0, 1), near 0.3 and far 100, the
// near plane's constant is 9.7 and the far plane's is 90, so they lie at z = 9.7 and z = -90.
void CalculateCameraFrustumPlanes(const Camera& camera, const Matrix4x4f& worldToClip, float farDistance, Plane planes[6], float& baseFarDistance)
{
    ExtractProjectionPlanes(worldToClip, planes);
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    Vector3f f(cameraToWorld.Get(0, 2), cameraToWorld.Get(1, 2), cameraToWorld.Get(2, 2));
    const float length = Magnitude(f);
    // A collapsed axis becomes a zero vector instead of being divided by a length near zero.
    f = length > 1e-5f ? f / length : Vector3f(0, 0, 0);
    const Vector3f p(cameraToWorld.Get(0, 3), cameraToWorld.Get(1, 3), cameraToWorld.Get(2, 3));
    planes[kPlaneFrustumNear] = Plane(-f, Dot(f, p) - camera.GetNear());
    planes[kPlaneFrustumFar] = Plane(f, -Dot(f, p) + farDistance);
    // The constant of a plane through the camera itself; adding a distance to it gives a parallel
    // plane that far ahead.
    baseFarDistance = -Dot(f, p);
}

void CalculateCullingParameters(const Camera& camera, CullingParameters& parameters)
{
    parameters.worldToClip = camera.GetWorldToClipMatrix();
    parameters.position = camera.GetPosition();
    float base = 0.0f;
    CalculateCameraFrustumPlanes(camera, parameters.worldToClip, camera.GetFar(), parameters.planes, base);
    parameters.planeCount = 6;
    parameters.lodPosition = parameters.position;
    parameters.fieldOfView = camera.GetFov();
    parameters.orthographicSize = camera.GetOrthographicSize();
    parameters.pixelHeight = FloatToIntSaturated(camera.GetCameraRect(true).height, 0);
    parameters.orthographic = camera.GetOrthographic();
    parameters.cullingMask = camera.GetCullingMask();
    parameters.lightVector = Vector3f(0, 0, 0);
    const float* distances = camera.GetLayerCullDistances();
    if (camera.GetLayerCullSpherical())
    {
        // Copied as they are, so zero keeps its meaning of no limit for IsNodeVisible.
        std::copy(distances, distances + 32, parameters.layerFarDistances);
        parameters.layerCull = CullingParameters::kLayerCullSpherical;
    }
    else
    {
        // Here zero falls back to the camera's far distance. With base -10, a layer distance of 20
        // is stored as 10, which puts the plane 20 units ahead of the camera at z = 10.
        for (int i = 0; i < 32; ++i)
            parameters.layerFarDistances[i] = base + (distances[i] != 0.0f ? distances[i] : camera.GetFar());
        parameters.layerCull = CullingParameters::kLayerCullPlanar;
    }
}

void Camera::Cull(CullResults& results)
{
    CameraCullingParameters parameters;
    parameters.flags = CameraCullingParameters::kCullFlagLighting | (m_OcclusionCulling ? CameraCullingParameters::kCullFlagOcclusion : 0);
    CustomCull(parameters, results);
}

namespace
{
TerrainCullingFunction g_TerrainCulling = nullptr;
} // namespace

// Replaces any function set before; with null, the terrain list stays empty.
void SetTerrainCullingFunction(TerrainCullingFunction function) { g_TerrainCulling = function; }

// Fills results.scene for one cull. The order matters: terrains run before the camera's own
// renderers are read, and the camera values and quality settings are in place before the LOD masks
// are computed from them.
void Camera::PrepareSceneCullingParameters(const CameraCullingParameters& cameraParameters, int renderingPath, CullResults& results)
{
    SceneCullingParameters& p = results.scene;
    RendererScene& scene = GetRendererScene();
    // Occlusion needs both the caller's request and data in the scene.
    const bool occlusion = (cameraParameters.flags & CameraCullingParameters::kCullFlagOcclusion) != 0 && scene.HasOcclusionData();
    p.lists[kStaticRenderers] = SceneNodeList{scene.GetStaticNodes(), scene.GetStaticBounds(), size_t(scene.GetStaticNodeCount())};
    p.lists[kDynamicRenderers] = SceneNodeList{scene.GetDynamicNodes(), scene.GetDynamicBounds(), size_t(scene.GetDynamicNodeCount())};
    IntermediateRenderers& global = scene.GetIntermediateRenderers();
    p.lists[kSceneIntermediate] = SceneNodeList{global.GetNodes(), global.GetBounds(), global.GetCount()};
    // Terrains queue their patches as this camera's own renderers and hand
    // over their mesh trees.
    results.terrainNodes.clear();
    results.terrainBounds.clear();
    if (g_TerrainCulling != nullptr)
    {
        const TimeManager* time = GetTimeManagerPtr();
        g_TerrainCulling(*this, time != nullptr ? time->GetFrameCount() : 0, results.terrainNodes, results.terrainBounds);
    }
    IntermediateRenderers& own = GetIntermediateRenderers();
    p.lists[kCameraIntermediate] = SceneNodeList{own.GetNodes(), own.GetBounds(), own.GetCount()};
    // The shorter of the two vectors sets the count, so each terrain node in the list has a bounds
    // entry.
    p.lists[kTerrainRenderers] = SceneNodeList{results.terrainNodes.data(), results.terrainBounds.data(),
                                               std::min(results.terrainNodes.size(), results.terrainBounds.size())};
    CalculateCullingParameters(*this, p);
    p.occlusionDataPresent = scene.HasOcclusionData();
    p.useOcclusionCulling = occlusion;
    p.useShadowOcclusionCulling = occlusion;
    p.computeLighting = (cameraParameters.flags & CameraCullingParameters::kCullFlagLighting) != 0;
    p.renderingPath = renderingPath;
    p.useLightmapsInForward = true;
    p.anyForwardRenderers = true;
    LODGroupManager& lods = GetLODGroupManager();
    // The current quality level sets the bias and the first level drawn.
    if (QualitySettings* quality = GetQualitySettingsPtr())
        if (const QualitySetting* level = quality->GetCurrentLevel())
        {
            lods.SetLODBias(level->lodBias);
            lods.SetMaximumLODLevel(level->maximumLODLevel);
        }
    // Masks start at zero, so a group left without a value draws nothing. The pointer stored below
    // stays valid only until this vector is resized or cleared.
    results.lodMasks.assign(size_t(lods.GetLODGroupCount()), 0);
    lods.CalculateLODMasks(p, results.lodMasks.data(), results.lodMasks.size());
    p.lodMasks = results.lodMasks.data();
    p.lodMaskCount = results.lodMasks.size();
}

// The full cull of a camera, scripts and lighting included. On an early return isCulled is left as
// it was, so the results must come in cleared for that flag to tell whether the cull took place.
void Camera::CustomCull(const CameraCullingParameters& parameters, CullResults& results)
{
    if (m_IsCulling)
    {
        ErrorStringObject("Recursive culling with the same camera is not possible.", GetInstanceID());
        return;
    }
    if (!IsValidToRender())
        return;
    // Marked before the scripts run: a handler that culls this camera again
    // gets the message instead of a second cull.
    m_IsCulling = true;
    MessageData data;
    SendMessageToGameObject(kOnPreCull, data);
    // The handler may have switched off the object or the camera, so both are checked again. The
    // mark is taken back here, or the camera would refuse every later cull.
    const GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive() || !GetEnabled())
    {
        m_IsCulling = false;
        return;
    }
    RendererScene& scene = GetRendererScene();
    // Comes after the pre-cull message so that objects moved by handlers are culled with their new
    // bounds.
    scene.UpdateDirtyBounds();
    PrepareSceneCullingParameters(parameters, CalculateRenderingPath(), results);
    // A shader given with the call wins over the one set on the camera, and each brings its own
    // tag.
    if (parameters.replacementShader != nullptr)
    {
        results.replacementShader = parameters.replacementShader;
        results.replacementTagID = Prismcode::GetTagID(parameters.replacementTag);
        results.replacementTagSet = !parameters.replacementTag.empty();
    }
    else if (Shader* replacement = GetReplacementShader())
    {
        results.replacementShader = replacement;
        results.replacementTagID = Prismcode::GetTagID(m_ReplacementTag);
        results.replacementTagSet = !m_ReplacementTag.empty();
    }
    if (results.scene.computeLighting)
    {
        // Filled before CullScene and after the replacement shader is settled, since it takes
        // those values as input. The results own this data, and its pointer back to them is a
        // plain reference.
        results.shadowCullData = std::make_unique<ShadowCullData>();
        FillShadowCullData(*this, GetPosition(), &results.scene, results.replacementShader, results.replacementTagID, results.replacementTagSet,
                           *results.shadowCullData);
        if (results.scene.occlusionDataPresent)
            results.shadowCullData->cameraCullResults = &results;
    }
    CullScene(results.scene, results);
    if (results.scene.computeLighting)
        AssignLightsToNodes(results);
    results.isCulled = true;
    m_IsCulling = false;
}

// A plain frustum cull: flags of zero turn off occlusion and lighting, and no script messages are
// sent. It writes nodes directly and leaves visibleRenderers alone. It does not refresh dirty
// bounds either, so nodes are tested with the bounds the scene holds at the time.
void CullRendererScene(Camera& camera, CullResults& results)
{
    results.isCulled = false;
    CameraCullingParameters parameters;
    parameters.flags = 0;
    camera.PrepareSceneCullingParameters(parameters, camera.CalculateRenderingPath(), results);
    CullSceneFrustum(results.scene, results);
    results.nodes.clear();
    for (int l = 0; l < kCullingListCount; ++l)
        for (int index : results.visibleIndices[l])
        {
            VisibleNode node;
            CopyVisibleNodeTransform(*results.scene.lists[l].nodes[index].renderer, node);
            results.nodes.push_back(node);
        }
    results.isCulled = true;
}
