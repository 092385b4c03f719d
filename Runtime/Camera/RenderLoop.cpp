/*
 * Draws one camera's frame from its cull results. DoRenderLoop snapshots the camera into the
 * RenderLoop, turns the visible nodes into one record per drawable material slot and splits the
 * records by queue into an opaque and a transparent list. The opaque list goes to the vertex-lit,
 * pre-pass or forward loop; then come the skybox, the after-opaque image filters and the
 * transparent list. Records point back into the cull results, so those must stay alive and unmoved
 * until the frame is drawn. Textures accepted by AddTempBuffer stay with the loop until
 * CleanupAfterRendering returns them to the pool.
 */
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/HiddenShaders.h"
#include "Runtime/Camera/PrePassRenderLoop.h"
#include "Runtime/Camera/VertexLitRenderLoop.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling.h"
#include "Runtime/Camera/ForwardRenderLoop.h"
#include "Runtime/Camera/ShaderReplacement.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/GfxDevice/ColorSpaceConversion.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Meshes/IntermediateRenderer.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"

namespace
{
Material* MaterialAt(BaseRenderer& renderer, int index) { return renderer.GetMaterialAt(index); }

bool IsFinite(float v) { return std::isfinite(v); }
// A camera depth shader by name (else from the built-in resources), when
// the device supports it.
Shader* FindDepthShader(const char* name, const char* resourceName)
{
    Shader* shader = FindHiddenShader(name, resourceName);
    if (shader == nullptr)
        return nullptr;
    // The runtime shader is checked first, so IsSupported is asked only of a shader that has one.
    // Callers take null as a sign to leave that depth texture alone.
    return shader->GetRuntimeShader() != nullptr && shader->IsSupported() ? shader : nullptr;
}
} // namespace

RenderLoop::RenderLoop(Camera& camera) : m_Camera(camera) {}

RenderLoop::~RenderLoop() { CleanupAfterRendering(); }

void RenderLoop::SetupFromCamera()
{
    m_WorldToCamera = m_Camera.GetWorldToCameraMatrix();
    m_CameraPosition = m_Camera.GetPosition();
    m_RenderRect = m_Camera.GetRenderRectangle();
    m_SortByViewDepth = m_Camera.GetOrthographic();
    m_Opaque.clear();
    m_Transparent.clear();
    // This forgets the slots without releasing them, so the textures of an earlier render must
    // already have gone through CleanupAfterRendering.
    m_TempBufferCount = 0;
}

// True means the loop now holds the texture and will release it. After false the caller must not
// go on using it, since a refused texture may already be back in the pool.
bool RenderLoop::AddTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return false;
    if (m_TempBufferCount >= 8)
    {
        // No slot to keep it until the camera is done: it goes back now
        // rather than leak.
        if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
            pool->Release(texture);
        return false;
    }
    m_TempBuffers[m_TempBufferCount++] = texture;
    return true;
}

void RenderLoop::CleanupAfterRendering()
{
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    for (int i = 0; i < m_TempBufferCount; ++i)
        if (pool != nullptr)
            pool->Release(m_TempBuffers[i]);
    // With the count at zero, a second call, such as the destructor's after an explicit cleanup,
    // releases no texture twice.
    m_TempBufferCount = 0;
    Prismcode::ReleaseGrabPassTextures();
}

void BuildRenderObjectData(RenderLoop& loop, CullResults& cull, RenderObjectDataList& opaque, RenderObjectDataList& transparent)
{
    const Matrix4x4f& worldToCamera = loop.GetWorldToCamera();
    const Vector3f& position = loop.GetCameraPosition();
    Shader* replacement = cull.replacementShader;
    struct
    {
        Material* material = nullptr;
        Shader* shader = nullptr;
        int customQueue = -1;
        int queue = 2000;
    } last;
    // The renderers lie apart in memory: each is fetched a few nodes ahead.
    constexpr size_t kAhead = 8;
    const size_t nodeCount = cull.nodes.size();
    for (size_t n = 0; n < nodeCount; ++n)
    {
        if (n + kAhead < nodeCount)
        {
            // The check above keeps this inside the array: with 10 nodes, only nodes 0 and 1 fetch
            // ahead, for nodes 8 and 9.
            const char* ahead = reinterpret_cast<const char*>(cull.nodes[n + kAhead].renderer);
            for (size_t offset = 0; offset < sizeof(BaseRenderer); offset += 64)
                __builtin_prefetch(ahead + offset);
        }
        VisibleNode& node = cull.nodes[n];
        // An object scaled to zero (or to NaN) has no finite inverse scale
        // and is not drawn.
        if (!IsFinite(node.inverseScale))
            continue;
        BaseRenderer& renderer = *node.renderer;
        const Vector3f centre = node.worldAABB.m_Center;
        // Only the third matrix row is needed for the view-space z. The camera looks down negative
        // z, so a centre 10 units ahead gives -10, and viewDepth below stores it as 10.
        const float viewZ = worldToCamera.Get(2, 0) * centre.x + worldToCamera.Get(2, 1) * centre.y + worldToCamera.Get(2, 2) * centre.z +
                            worldToCamera.Get(2, 3);
        // Both forms rise towards zero as an object comes nearer: 5 and 10 units straight ahead
        // give -25 and -100 by squared distance, or -5 and -10 by view depth. Subtracting a
        // positive fudge therefore makes an object count as farther away.
        const float distance = (loop.SortsByViewDepth() ? viewZ : -SqrMagnitude(centre - position)) - renderer.GetSortingFudge();
        for (int slot = 0; slot < renderer.GetMaterialCount(); ++slot)
        {
            Material* material = MaterialAt(renderer, slot);
            if (material == nullptr)
                material = Material::GetDefaultMaterial();
            if (material == nullptr)
                continue;
            // Runs of one material (the common case) look its shader and
            // queue up once.
            if (material != last.material)
            {
                // The cached material starts null and the slot's material cannot be null here, so
                // the first slot always fills the cache. It is kept across nodes, not just across
                // the slots of one renderer.
                last.material = material;
                last.shader = material->GetShader();
                // A shader loaded from data parses on first use; its queue
                // comes from the parse.
                if (last.shader != nullptr)
                    last.shader->ParseIfNeeded();
                last.customQueue = material->GetCustomRenderQueue();
                // A negative custom queue means the material sets none, and GetActualRenderQueue
                // decides.
                last.queue = last.customQueue >= 0 ? last.customQueue : material->GetActualRenderQueue();
            }
            RenderObjectData record;
            record.material = material;
            record.subShaderIndex = -1;
            if (replacement != nullptr)
            {
                // Under a replacement shader, a slot without a matching subshader gets no record
                // and is not drawn in this render.
                const int sub = FindReplacementSubShader(*material, *replacement, cull.replacementTagSet, cull.replacementTagID);
                if (sub < 0)
                    continue;
                record.subShaderIndex = int16_t(sub);
            }
            // A material's custom queue wins even under a replacement. Otherwise the chosen
            // replacement subshader's queue counts, then the replacement shader's own, then 2000.
            // A subshader reporting -1 in a shader of queue 3000 gives 3000, which lands in the
            // transparent list.
            if (last.customQueue >= 0 || replacement == nullptr)
                record.queue = last.queue;
            else
            {
                const Prismcode::RuntimeShader* runtime = replacement->GetRuntimeShader();
                const int32_t subQueue = runtime != nullptr ? runtime->GetSubShaderRenderQueue(record.subShaderIndex) : -1;
                record.queue = subQueue >= 0 ? subQueue : (runtime != nullptr ? runtime->GetRenderQueue() : 2000);
            }
            record.subsetIndex = int16_t(renderer.GetSubsetIndex(slot));
            record.materialIndex = uint16_t(slot);
            record.lightmapIndex = int16_t(renderer.m_LightmapIndex);
            record.distanceSortOrder = int16_t(renderer.GetDistanceSortingOrder());
            record.staticBatchKey = renderer.GetStaticBatchMeshID();
            record.distance = distance;
            record.viewDepth = -viewZ;
            // This is an address inside cull.nodes, so that array must not be resized while
            // records are in use.
            record.visibleNode = &node;
            record.shader = replacement != nullptr ? replacement : last.shader;
            // The low 16 bits hold the sorting layer and the high 16 the order: 0x00030001 is
            // layer 1, order 3. The queue test that follows puts 2500 in the opaque list and 2501
            // in the transparent one.
            record.sortingKey = uint32_t(renderer.GetSortingKey());
            (record.queue > 2500 ? transparent : opaque).push_back(record);
        }
    }
}

void UpdateCameraDepthTexturesFromList(Camera& camera, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture, const RenderObjectDataList& records,
                                       bool depthIsOwnTarget, bool skipDepth, bool keepTarget)
{
    if (depthTexture == nullptr || records.empty() || !IsGfxDevice())
        return;
    const int flags = keepTarget ? Camera::kRenderFlagSetRenderTarget : Camera::kRenderFlagSetRenderTarget | Camera::kRenderFlagImageFilterLastTarget;
    const int mode = camera.GetDepthTextureMode();
    if (!skipDepth && gGraphicsCaps.IsRenderTextureFormatSupported(kRTFormatCodeDepth) && (mode & Camera::kDepthTextureModeDepth) != 0)
        if (Shader* shader = FindDepthShader("Hidden/Camera-DepthTexture", "Camera-DepthTexture.shader"))
        {
            RenderTexture* current = camera.GetCurrentTargetTexture();
            // With depthIsOwnTarget the texture is activated whole, with its own depth. Otherwise
            // its colour is paired with the depth surface of the camera's current target, so the
            // records meet the depth already drawn there.
            if (depthIsOwnTarget || current == nullptr)
                RenderTexture::SetActive(depthTexture);
            else
            {
                RenderSurfaceHandle colour = depthTexture->GetColorSurface();
                RenderTexture* textures[1] = {depthTexture};
                RenderTexture::SetActiveBuffers(1, &colour, current->GetDepthSurface(), textures, 0, -1, 0);
            }
            RenderShaderReplacementObjects(records, shader, "RenderType");
            camera.SetupRender(flags);
        }
    // skipDepth does not hold this one back, but a null depthTexture has already ended the call
    // above.
    if (depthNormalsTexture != nullptr && (mode & Camera::kDepthTextureModeDepthNormals) != 0)
        if (Shader* shader = FindDepthShader("Hidden/Camera-DepthNormalTexture", "Camera-DepthNormalTexture.shader"))
        {
            // The camera's depth when it draws into a texture; on the back
            // buffer (whose depth no texture can share) the depth texture's.
            RenderTexture* current = camera.GetCurrentTargetTexture();
            RenderSurfaceHandle colour = depthNormalsTexture->GetColorSurface();
            RenderTexture* textures[1] = {depthNormalsTexture};
            RenderTexture::SetActiveBuffers(1, &colour, current != nullptr ? current->GetDepthSurface() : depthTexture->GetDepthSurface(), textures, 0, -1,
                                            0);
            RenderShaderReplacementObjects(records, shader, "RenderType");
            camera.SetupRender(flags);
        }
}

void DoRenderImageFilters(RenderLoop& loop, RenderTexture* target, bool afterOpaque)
{
    ImageFilters& filters = loop.GetImageFilters();
    Camera& camera = loop.GetCamera();
    const bool needsTarget = camera.NeedsImageFilterTarget();
    if (afterOpaque && !filters.HasAfterOpaqueFilters())
        return;
    // A camera that drew into the filters' texture without filters still
    // gets its image copied out.
    if (!afterOpaque && !filters.HasImageFilter() && !(needsTarget && filters.GetFirstTarget() != nullptr))
        return;
    const bool toBackBuffer = camera.MustRenderToBackBuffer();
    // A camera that drew straight into the back buffer hands the filters
    // what it drew there.
    if (toBackBuffer && filters.HasImageFilter() && filters.GetFirstTarget() != nullptr)
    {
        RenderTexture* first = filters.GetFirstTarget();
        const Rectf r = camera.GetCameraRect(false);
        // The smaller of texture and camera rectangle, so the copy fits both: a 1024-wide texture
        // and an 800-wide rectangle copy 800 pixels. An empty size skips the copy.
        const int width = std::min(first->GetWidth(), int(r.width)), height = std::min(first->GetHeight(), int(r.height));
        if (RenderTexture::CreateIfNeeded(first) != nullptr && width > 0 && height > 0)
            first->GrabPixels(int(r.x), int(r.y), width, height);
    }
    // A camera on surfaces of its own (a display's) has them as the chain's
    // screen: its filtered image lands there, not on the back buffer.
    ImageFilterSurfaces own;
    // The camera's own surfaces are asked for only without a target texture, so an explicit target
    // wins.
    const bool ownSurfaces = target == nullptr && camera.GetOwnTargetSurfaces(&own);
    filters.DoRender(target, needsTarget, afterOpaque, toBackBuffer, camera.IsUsingHDR(), ownSurfaces ? &own : nullptr);
    // The transparent loop runs next and has to draw over the filtered image, so the camera's
    // current target moves to where the filter chain ended.
    if (afterOpaque && !toBackBuffer)
        camera.SetCurrentTargetTexture(filters.GetLastTarget());
}

void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& cull)
{
    // Both pointers are lent for this call only and are reset at the end, because the caller owns
    // the cull results.
    loop.m_CullResults = &cull;
    loop.m_ShadowCullData = cull.shadowCullData.get();
    GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    // Read now and put back last, so a wireframe change made during the frame does not outlast it.
    const bool wireframe = device != nullptr && device->GetWireframe();
    // This must come before BuildRenderObjectData, which reads the matrix, position and sort mode
    // stored here and appends to the lists emptied here.
    loop.SetupFromCamera();
    BuildRenderObjectData(loop, cull, loop.m_Opaque, loop.m_Transparent);
    // The vertex-lit path (0) and the light pre-pass path (2) have loops of
    // their own; the pre-pass hands the records it cannot draw to the
    // forward loop.
    const bool vertexLit = renderingPath == 0;
    PrePassDepthTextures depthTextures;
    loop.SetQueueRange(0, kTransparentQueueStart);
    if (vertexLit)
        RenderVertexLit(loop, loop.m_Opaque, true, false);
    else if (renderingPath == 2 && device != nullptr)
    {
        RenderObjectDataList leftovers;
        RenderPrePass(loop, loop.m_Opaque, leftovers, depthTextures);
        if (!leftovers.empty())
        {
            RenderForward(loop, leftovers, true, false);
            // skipDepth is true, so the leftovers go only into the depth-normals texture, and
            // keepTarget spares the switch to the filters' last target.
            UpdateCameraDepthTexturesFromList(loop.GetCamera(), depthTextures.depth, depthTextures.depthNormals, leftovers, true, true, true);
        }
    }
    else
        RenderForward(loop, loop.m_Opaque, true, false);
    // sRGB writing is on for the skybox alone, and only in linear colour space. It is switched off
    // again before the filters and the transparent loop run.
    if (device != nullptr)
        device->SetSRGBWrite(IsActiveColorSpaceLinear());
    loop.GetCamera().RenderSkybox();
    if (device != nullptr)
        device->SetSRGBWrite(false);
    // Between the skybox and the transparent loop, so these filters see opaque geometry and sky
    // but no transparent objects.
    DoRenderImageFilters(loop, loop.GetCamera().GetRenderTargetTexture(), true);
    loop.SetQueueRange(kTransparentQueueStart, kQueueRangeEnd);
    if (vertexLit)
        RenderVertexLit(loop, loop.m_Transparent, false, false);
    else
        RenderForward(loop, loop.m_Transparent, false, false);
    // The transparent records go into the depth texture too, as skipDepth is false here.
    // RenderPrePass is the only call in this function that is given depthTextures to fill.
    UpdateCameraDepthTexturesFromList(loop.GetCamera(), depthTextures.depth, depthTextures.depthNormals, loop.m_Transparent, true, false, false);
    loop.m_CullResults = nullptr;
    loop.m_ShadowCullData = nullptr;
    if (device != nullptr)
        device->SetWireframe(wireframe);
}
