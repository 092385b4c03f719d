/*
 * Chooses which patches of a terrain's quadtree to draw and queues them for rendering. A frame
 * goes through three steps in order: ComputeLOD marks patches split, drawn or hidden by distance
 * and height error, EnforceNeighborRestriction splits more until touching patches differ by at
 * most one level, and RenderPatches compares the result with the previous frame and queues nodes.
 * Meshes are built late, when QuadTreeNodeRenderer::Render calls PreparePatchForDraw. Vertex
 * buffers circulate through a free list, and dirty flags on the patch tell what must be refilled.
 * Linked terrains read and split each other's patches, so their LOD must be settled before one of
 * them is rendered.
 */
#include "Runtime/Terrain/TerrainRenderer.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/MemoryPool.h"
#include "Runtime/Core/StartupCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainPatchMesh.h"

namespace
{
// Shared by the nodes of all terrain renderers; null before the first use and after shutdown.
MemoryPool* s_NodePool = nullptr;

// May be called repeatedly: both the startup callback and the node's operator new come here.
void CreateNodePool()
{
    if (s_NodePool == nullptr)
        s_NodePool = TEVLO_NEW(MemoryPool, kMemTerrain)(false, "QuadTreeNodeRenderer", int(sizeof(QuadTreeNodeRenderer)), 64 * 1024, kMemPoolAlloc);
}

void DestroyNodePool()
{
    TEVLO_DELETE(s_NodePool, kMemTerrain);
    s_NodePool = nullptr;
}

int s_NodePoolCallbacks = RegisterStartupAndShutdownCallbacks(0, CreateNodePool, DestroyNodePool, 0);

constexpr float kInfinity = std::numeric_limits<float>::infinity();
} // namespace

// The scale and level count are read before InitializePatches, which sizes the patch array by the
// levels. Without terrain data the array stays empty and the other passes find no root.
TerrainRenderer::TerrainRenderer(TerrainData* terrainData, const Vector3f& position, int lightmapIndex)
    : m_Position(position), m_TerrainData(terrainData), m_LightmapIndex(lightmapIndex)
{
    m_SplatMaterialSet = TEVLO_NEW(SplatMaterials, kMemTerrain)(terrainData);
    if (terrainData != nullptr)
    {
        m_Scale = terrainData->GetHeightmap().GetScale();
        m_Levels = terrainData->GetHeightmap().GetLevels();
    }
    InitializePatches();
}

TerrainRenderer::~TerrainRenderer()
{
    if (m_SplatMaterialSet != nullptr)
    {
        m_SplatMaterialSet->Release();
        TEVLO_DELETE(m_SplatMaterialSet, kMemTerrain);
        m_SplatMaterialSet = nullptr;
    }
    // Releasing moves the buffers to the free list, so the list has to be deleted after this loop,
    // not before.
    for (TerrainPatch& patch : m_Patches)
        ReleaseVertexBuffer(patch);
    DeleteFreeVertexBuffers();
}

// Lays out the patches from level 0, the finest, up to the single root. Two levels give 16 + 4 + 1
// = 21 patches. Clearing the array drops its buffer pointers, so buffers must be released
// beforehand, and queued nodes that point into the array must not be drawn afterwards.
void TerrainRenderer::InitializePatches()
{
    m_Patches.clear();
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    const Heightmap& heightmap = data->GetHeightmap();
    m_Levels = std::clamp(m_Levels, 0, Heightmap::kMaxLevels);
    m_Patches.resize(size_t(Heightmap::GetTotalPatchCountForLevels(m_Levels)));
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int n = 1 << (m_Levels - level);
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x)
            {
                const int index = heightmap.GetPatchIndex(x, z, level);
                if (index < 0 || size_t(index) >= m_Patches.size())
                    continue;
                TerrainPatch& patch = m_Patches[size_t(index)];
                patch.x = x;
                patch.z = z;
                patch.level = level;
                patch.error = heightmap.GetMaximumHeightError(x, z, level);
                AABB bounds = heightmap.GetPatchBounds(x, z, level);
                // The terrain is placed by translation alone, so moving the centre is enough.
                bounds.m_Center = bounds.m_Center + m_Position;
                patch.worldBounds = bounds;
            }
    }
}

// The links are plain pointers that are not owned here. They have to be renewed before a linked
// renderer is destroyed, since GetPatch follows them.
void TerrainRenderer::SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom)
{
    m_Neighbors[kLeft] = left;
    m_Neighbors[kTop] = top;
    m_Neighbors[kRight] = right;
    m_Neighbors[kBottom] = bottom;
}

TerrainData* TerrainRenderer::GetTerrainData() const
{
    return m_TerrainData;
}

// Returns the distance at which a height error of one unit covers `pixelError` pixels. For a 90
// degree field of view, 1000 pixels and an error of 5 it is 1 / (2 × 5 / 1000) = 100, so a patch
// with a height error of 0.5 is split when nearer than 50.
float TerrainRenderer::ComputeLODFactor(float fieldOfView, float nearClip, float pixelHeight, float pixelError)
{
    // A pixel error of 0 or less, or none at all, would divide by zero.
    if (!(pixelError >= 0.001f))
        pixelError = 0.001f;
    // Half the field of view, from degrees to radians.
    const float f = fieldOfView * 0.5f / 360.0f * 2.0f * 3.1415927f;
    const float k = (nearClip / std::fabs(nearClip * std::tan(f))) / (2.0f * pixelError / pixelHeight);
    return std::isfinite(k) ? k : kInfinity;
}

void TerrainRenderer::ComputeLOD(const Camera& camera, int maximumLOD, float pixelError, float basemapDistance)
{
    const float height = camera.GetCameraRect(true).height;
    ComputeLOD(camera.GetPosition(), ComputeLODFactor(camera.GetFov(), camera.GetNear(), height, pixelError), maximumLOD, basemapDistance);
}

void TerrainRenderer::ComputeLOD(const Vector3f& cameraPosition, float lodFactor, int maximumLOD, float basemapDistance)
{
    // Level 0 is the finest, so this is the finest level that may be drawn: with 1, level 0 stays
    // hidden.
    m_MaximumLOD = maximumLOD < 0 ? 0 : std::min(maximumLOD, m_Levels);
    // Without a usable factor every patch is split to the finest level.
    m_LODFactor = std::isfinite(lodFactor) ? lodFactor : kInfinity;
    m_CameraPosition = cameraPosition;
    m_BasemapDistanceSquared = basemapDistance * basemapDistance;
    if (TerrainPatch* root = GetRoot())
        VisitForLOD(*root);
}

// Adds up, per axis, how far the camera lies outside the box; inside it the result is 0. A camera
// 11 from the centre on one axis, with extent 8, gives 3 × 3 = 9.
float TerrainRenderer::DistanceSquaredTo(const AABB& box) const
{
    float d2 = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float excess = std::fabs(m_CameraPosition[axis] - box.m_Center[axis]) - box.m_Extent[axis];
        if (excess > 0.0f)
            d2 += excess * excess;
    }
    return d2;
}

// `dx` and `dz` are 0 or 1 and pick the quarter. Callers loop k from 0 to 3 with k & 1 as dx and k
// >> 1 as dz.
TerrainPatch* TerrainRenderer::Child(const TerrainPatch& patch, int dx, int dz)
{
    if (patch.level <= 0)
        return nullptr;
    return GetPatch(2 * patch.x + dx, 2 * patch.z + dz, patch.level - 1);
}

// Clears states left by an earlier pass. Edge masks and the neighbour check read a hidden patch as
// one covered by a coarser patch, so a leftover drawn state would mislead them.
void TerrainRenderer::HideDescendants(const TerrainPatch& patch)
{
    if (patch.level <= 0)
        return;
    for (int k = 0; k < 4; ++k)
        if (TerrainPatch* child = Child(patch, k & 1, k >> 1))
        {
            child->state = TerrainPatch::kHidden;
            HideDescendants(*child);
        }
}

// Changes the splat bit alone; the vertex and index flags describe the buffer and must survive.
void TerrainRenderer::SetDrawnFlags(TerrainPatch& patch)
{
    patch.state = TerrainPatch::kDrawn;
    if (DistanceSquaredTo(patch.worldBounds) < m_BasemapDistanceSquared)
        patch.flags |= TerrainPatch::kFlagSplat;
    else
        patch.flags &= uint8_t(~TerrainPatch::kFlagSplat);
}

// Afterwards a path from the root down to level 0 meets split patches, then one drawn patch, then
// hidden ones.
void TerrainRenderer::VisitForLOD(TerrainPatch& patch)
{
    const float d2 = DistanceSquaredTo(patch.worldBounds);
    const float reach = patch.error * m_LODFactor;
    // An infinite reach fails the comparison, and so does the NaN from an error of 0 times an
    // infinite factor; in both cases the patch is split down to the allowed level.
    if (d2 > reach * reach || patch.level <= m_MaximumLOD)
    {
        SetDrawnFlags(patch);
        HideDescendants(patch);
        return;
    }
    patch.state = TerrainPatch::kSplit;
    for (int k = 0; k < 4; ++k)
        if (TerrainPatch* child = Child(patch, k & 1, k >> 1))
            VisitForLOD(*child);
}

TerrainPatch* TerrainRenderer::GetPatch(int x, int z, int level)
{
    TerrainRenderer* foundIn = nullptr;
    return GetPatch(x, z, level, foundIn);
}

// Finds a patch that may lie across the terrain's border. With n = 4, x = 4 becomes x = 0 in the
// right neighbour. `foundIn` names the renderer that holds the result; parent lookups must go
// through it, because the patch's coordinates belong to that terrain. It is null when nothing is
// found.
TerrainPatch* TerrainRenderer::GetPatch(int x, int z, int level, TerrainRenderer*& foundIn)
{
    foundIn = nullptr;
    TerrainRenderer* at = this;
    // Each step moves one terrain over; a bounded number of steps keeps a
    // cycle of links from looping.
    for (int steps = 0; steps < 4 && at != nullptr; ++steps)
    {
        if (level < 0 || level > at->m_Levels)
            return nullptr;
        const int n = 1 << (at->m_Levels - level);
        if (x >= 0 && x < n && z >= 0 && z < n)
        {
            // Counts back from the end of the array, where the root lies. With two levels, patch
            // (1, 1) of level 1 is at 21 − 5 + 1 × 2 + 1 = 19.
            const size_t index = size_t(at->m_Patches.size()) - size_t(Heightmap::GetTotalPatchCountForLevels(at->m_Levels - level)) +
                                 size_t(z) * size_t(n) + size_t(x);
            if (index >= at->m_Patches.size())
                return nullptr;
            foundIn = at;
            return &at->m_Patches[index];
        }
        TerrainRenderer* next = nullptr;
        if (x == -1)
        {
            next = at->m_Neighbors[kLeft];
            x = n - 1;
        }
        else if (x == n)
        {
            next = at->m_Neighbors[kRight];
            x = 0;
        }
        else if (z == n)
        {
            next = at->m_Neighbors[kTop];
            z = 0;
        }
        else if (z == -1)
        {
            next = at->m_Neighbors[kBottom];
            z = n - 1;
        }
        else
            return nullptr;
        // Terrains with another number of levels do not line up patch for
        // patch: they are not stitched to.
        if (next != nullptr && next->m_Levels != at->m_Levels)
            return nullptr;
        at = next;
    }
    return nullptr;
}

// Needed because a strip can stitch to a neighbour one level coarser but no further. Run it after
// ComputeLOD, which overwrites the states, and before RenderPatches.
void TerrainRenderer::EnforceNeighborRestriction()
{
    if (TerrainPatch* root = GetRoot())
        NeighborWalk(*root);
}

// Patches that become drawn behind the walk need no second visit, as ForceSplit checks their
// neighbours itself.
void TerrainRenderer::NeighborWalk(TerrainPatch& patch)
{
    if (patch.state == TerrainPatch::kHidden)
        return;
    if (patch.state == TerrainPatch::kSplit)
    {
        for (int k = 0; k < 4; ++k)
            if (TerrainPatch* child = Child(patch, k & 1, k >> 1))
                NeighborWalk(*child);
        return;
    }
    CheckNeighbors(patch);
}

// A hidden neighbour of equal level means something coarser is drawn there. If its parent is
// drawn, the gap is one level and is left to stitching; if the parent is hidden too, the gap is
// larger and the parent is brought into view.
void TerrainRenderer::CheckNeighbors(TerrainPatch& patch)
{
    const int offsets[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    for (const auto& offset : offsets)
    {
        TerrainRenderer* owner = nullptr;
        TerrainPatch* neighbor = GetPatch(patch.x + offset[0], patch.z + offset[1], patch.level, owner);
        if (neighbor == nullptr || neighbor->state != TerrainPatch::kHidden || neighbor->level >= owner->m_Levels)
            continue;
        TerrainPatch* parent = owner->GetPatch(neighbor->x / 2, neighbor->z / 2, neighbor->level + 1);
        if (parent != nullptr && parent->state == TerrainPatch::kHidden)
            owner->ForceSplit(*parent);
    }
}

// Makes a hidden patch visible by splitting the drawn patch above it, starting further up when
// that one is hidden as well. For a level 0 patch beside a drawn level 2 patch, the call receives
// the hidden level 1 patch and splits level 2.
void TerrainRenderer::ForceSplit(TerrainPatch& patch)
{
    if (patch.level >= m_Levels)
        return;
    TerrainPatch* parent = GetPatch(patch.x / 2, patch.z / 2, patch.level + 1);
    if (parent == nullptr)
        return;
    if (parent->state == TerrainPatch::kHidden)
        ForceSplit(*parent);
    if (parent->state != TerrainPatch::kDrawn)
        return;
    TerrainPatch* children[4] = {};
    for (int k = 0; k < 4; ++k)
        if ((children[k] = Child(*parent, k & 1, k >> 1)) != nullptr)
        {
            SetDrawnFlags(*children[k]);
            HideDescendants(*children[k]);
        }
    // The new children may in turn be too fine for their neighbours. Such a follow-up split works
    // one level higher than this one, so the recursion ends at the root.
    for (TerrainPatch* child : children)
        if (child != nullptr)
            CheckNeighbors(*child);
    parent->state = TerrainPatch::kSplit;
}

void TerrainRenderer::RenderPatches(Camera* camera, int layer, bool castShadows, Material* const* splatMaterials, int splatMaterialCount,
                                    Material* baseMapMaterial)
{
    // The arguments are kept in members for UpdatePatch and EmitPatch to read during the
    // recursion.
    m_Layer = layer;
    m_Camera = camera;
    m_CastShadows = castShadows;
    m_SplatMaterials = splatMaterials;
    m_SplatMaterialCount = splatMaterials != nullptr ? std::max(splatMaterialCount, 0) : 0;
    m_BaseMapMaterial = baseMapMaterial;
    if (TerrainPatch* root = GetRoot())
        UpdatePatch(*root);
    // The array belongs to the caller, so the pointer is dropped once the walk is done.
    m_SplatMaterials = nullptr;
    m_SplatMaterialCount = 0;
}

void TerrainRenderer::RenderPatches(Camera* camera, int layer, bool castShadows, Material* materialTemplate)
{
    if (m_SplatMaterialSet == nullptr)
        return;
    int passCount = 0;
    Material** passes = m_SplatMaterialSet->GetSplatMaterials(materialTemplate, passCount);
    Material* baseMap = m_SplatMaterialSet->GetBaseMapMaterial(materialTemplate);
    RenderPatches(camera, layer, castShadows, passes, passCount, baseMap);
}

// The sides follow the bit order of the kPatchEdge values. A side is stitched just when the
// neighbour is hidden, that is, coarser; beside a finer neighbour the other patch does the
// stitching. If only the −x neighbour is hidden, the mask is 14.
int TerrainRenderer::ComputeEdgeMask(const TerrainPatch& patch)
{
    const int offsets[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    int mask = 0;
    for (int side = 0; side < 4; ++side)
    {
        const TerrainPatch* neighbor = GetPatch(patch.x + offsets[side][0], patch.z + offsets[side][1], patch.level);
        if (neighbor == nullptr || neighbor->state != TerrainPatch::kHidden)
            mask |= 1 << side;
    }
    return mask;
}

// Acts on the change from previousState to state: a newly drawn patch is flagged for building, and
// one no longer drawn gives its buffer back.
void TerrainRenderer::UpdatePatch(TerrainPatch& patch)
{
    switch (patch.state)
    {
    case TerrainPatch::kDrawn:
    {
        const int mask = ComputeEdgeMask(patch);
        if (patch.previousState != TerrainPatch::kDrawn)
        {
            // The release clears the dirty flags, so they are set after it. The local bounds are
            // refreshed now because EmitPatch uses them before the mesh is built.
            ReleaseVertexBuffer(patch);
            if (TerrainData* data = m_TerrainData)
                patch.localBounds = data->GetHeightmap().GetPatchBounds(patch.x, patch.z, patch.level);
            patch.flags |= TerrainPatch::kFlagVertices | TerrainPatch::kFlagIndices;
            patch.edgeMask = mask;
        }
        else if (patch.error == kInfinity)
        {
            // An infinite error marks a patch whose vertices are refilled at every update, even
            // when its mask is unchanged.
            patch.flags |= TerrainPatch::kFlagVertices;
            if (mask != patch.edgeMask)
            {
                patch.flags |= TerrainPatch::kFlagVertices | TerrainPatch::kFlagIndices;
                patch.edgeMask = mask;
            }
        }
        else if (mask != patch.edgeMask)
        {
            // Only the stitching changed, so the vertices in the buffer remain valid.
            patch.flags |= TerrainPatch::kFlagIndices;
            patch.edgeMask = mask;
        }
        EmitPatch(patch);
        if (patch.previousState == TerrainPatch::kSplit)
            ReleaseChildren(patch);
        break;
    }
    case TerrainPatch::kSplit:
        if (patch.previousState == TerrainPatch::kDrawn)
            ReleaseVertexBuffer(patch);
        for (int k = 0; k < 4; ++k)
            if (TerrainPatch* child = Child(patch, k & 1, k >> 1))
                UpdatePatch(*child);
        break;
    default:
        if (patch.previousState == TerrainPatch::kDrawn)
            ReleaseVertexBuffer(patch);
        else if (patch.previousState == TerrainPatch::kSplit)
            ReleaseChildren(patch);
        break;
    }
    patch.previousState = patch.state;
}

// Parks the buffer for reuse rather than deleting it. Its contents then belong to no patch, so
// whoever takes it must refill both vertices and indices.
void TerrainRenderer::ReleaseVertexBuffer(TerrainPatch& patch)
{
    if (patch.vertexBuffer != nullptr)
        m_FreeVertexBuffers.push_back(patch.vertexBuffer);
    patch.vertexBuffer = nullptr;
    patch.flags &= uint8_t(~(TerrainPatch::kFlagVertices | TerrainPatch::kFlagIndices));
}

void TerrainRenderer::ReleaseChildren(const TerrainPatch& patch)
{
    for (int k = 0; k < 4; ++k)
        if (TerrainPatch* child = Child(patch, k & 1, k >> 1))
            ReleaseSubtree(*child);
}

// Goes by previousState, since the current states already describe the new frame and would no
// longer lead to the buffers. Setting it to hidden makes the patch count as new when it is next
// drawn.
void TerrainRenderer::ReleaseSubtree(TerrainPatch& patch)
{
    if (patch.previousState == TerrainPatch::kHidden)
        return;
    if (patch.previousState == TerrainPatch::kSplit)
        ReleaseChildren(patch);
    else
        ReleaseVertexBuffer(patch);
    patch.previousState = TerrainPatch::kHidden;
}

// Queues one node per splat pass near the camera, or a single base map node further away. The
// nodes share the patch's mesh: the first one drawn builds it and the others find the flags clear.
void TerrainRenderer::EmitPatch(TerrainPatch& patch)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(m_Position);
    auto queue = [&](Material* material) {
        auto* node = new QuadTreeNodeRenderer();
        // The class's operator new is noexcept, so a failed allocation yields null here instead of
        // throwing.
        if (node == nullptr)
            return;
        node->Initialize(matrix, nullptr, patch.localBounds, PPtr<Material>(material), m_Layer, m_CastShadows, true, 0);
        node->Setup(this, &patch);
        GetIntermediateRenderersFor(m_Camera).Add(node, m_Layer);
        node->SetLightmapIndexInt(m_LightmapIndex);
    };
    if ((patch.flags & TerrainPatch::kFlagSplat) != 0)
    {
        for (int k = 0; k < m_SplatMaterialCount; ++k)
            queue(m_SplatMaterials[k]);
    }
    else
        queue(m_BaseMapMaterial);
}

VBO* TerrainRenderer::TakeVertexBuffer()
{
    if (!m_FreeVertexBuffers.empty())
    {
        VBO* buffer = m_FreeVertexBuffers.back();
        m_FreeVertexBuffers.pop_back();
        return buffer;
    }
    return IsGfxDevice() ? GetGfxDevice().CreateVBO() : nullptr;
}

// Without a buffer or terrain data the flags stay set, and the work is tried again at the next
// draw.
void TerrainRenderer::PreparePatchForDraw(TerrainPatch& patch)
{
    if (patch.vertexBuffer == nullptr)
        patch.vertexBuffer = TakeVertexBuffer();
    TerrainData* data = m_TerrainData;
    if (patch.vertexBuffer == nullptr || data == nullptr)
        return;
    if ((patch.flags & TerrainPatch::kFlagVertices) != 0)
    {
        UpdatePatchMesh(data->GetHeightmap(), *patch.vertexBuffer, patch, patch.x, patch.z, patch.level, patch.edgeMask, this);
        patch.flags &= uint8_t(~TerrainPatch::kFlagVertices);
    }
    if ((patch.flags & TerrainPatch::kFlagIndices) != 0)
    {
        UploadPatchIndices(*patch.vertexBuffer, patch, patch.edgeMask);
        patch.flags &= uint8_t(~TerrainPatch::kFlagIndices);
    }
}

void TerrainRenderer::DeleteFreeVertexBuffers()
{
    for (VBO* buffer : m_FreeVertexBuffers)
        if (IsGfxDevice())
            GetGfxDevice().DeleteVBO(buffer);
    m_FreeVertexBuffers.clear();
}

// Changes the input of the next ComputeLOD; the current states and buffers are left alone.
void TerrainRenderer::ReloadPrecomputedErrors()
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    for (TerrainPatch& patch : m_Patches)
        patch.error = data->GetHeightmap().GetMaximumHeightError(patch.x, patch.z, patch.level);
}

void TerrainRenderer::ReloadBounds()
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    for (TerrainPatch& patch : m_Patches)
    {
        AABB bounds = data->GetHeightmap().GetPatchBounds(patch.x, patch.z, patch.level);
        bounds.m_Center = bounds.m_Center + m_Position;
        patch.worldBounds = bounds;
    }
}

// Buffers are released first because InitializePatches discards the patches holding them. Scale
// and levels are read again in between, as the heightmap may have changed size.
void TerrainRenderer::ReloadAll()
{
    for (TerrainPatch& patch : m_Patches)
    {
        ReleaseVertexBuffer(patch);
        patch.state = TerrainPatch::kHidden;
        patch.previousState = TerrainPatch::kHidden;
    }
    if (m_SplatMaterialSet != nullptr)
        m_SplatMaterialSet->Release();
    if (TerrainData* data = m_TerrainData)
    {
        m_Scale = data->GetHeightmap().GetScale();
        m_Levels = data->GetHeightmap().GetLevels();
    }
    InitializePatches();
}

void TerrainRenderer::UnloadVBOs()
{
    for (TerrainPatch& patch : m_Patches)
    {
        ReleaseVertexBuffer(patch);
        // The patch states are kept, so UpdatePatch will not see these patches as newly drawn. The
        // flags are therefore set here, after the release has cleared them, to have the meshes
        // rebuilt.
        patch.flags |= TerrainPatch::kFlagVertices | TerrainPatch::kFlagIndices;
    }
    DeleteFreeVertexBuffers();
}

// Draws nothing when no buffer is available or the strip is empty. Indices are 16-bit, hence the
// byte offset of firstIndex times 2.
void QuadTreeNodeRenderer::Render(int, const ChannelBindings& channels)
{
    if (m_TerrainRenderer == nullptr || m_Patch == nullptr)
        return;
    m_TerrainRenderer->PreparePatchForDraw(*m_Patch);
    VBO* buffer = m_Patch->vertexBuffer;
    if (buffer == nullptr || m_Patch->indexCount <= 0)
        return;
    if (const ShaderPropertyBlock* block = GetCustomProperties())
        GetGfxDevice().SetMaterialProperties(*block);
    buffer->DrawVBO(channels, UInt32(m_Patch->firstIndex) * sizeof(uint16_t), UInt32(m_Patch->indexCount), kPrimitiveTriangleStrip,
                    UInt32(m_Patch->firstVertex), UInt32(m_Patch->vertexCount));
}

void* QuadTreeNodeRenderer::operator new(size_t size) noexcept
{
    // Covers an allocation made before the startup callback has run.
    CreateNodePool();
    return s_NodePool->AllocateSize(size);
}

const MemoryPool* QuadTreeNodeRenderer::GetPool()
{
    return s_NodePool;
}

void QuadTreeNodeRenderer::operator delete(void* block)
{
    // Once the pool is gone its memory went with it, so a late delete has nothing to return.
    if (block != nullptr && s_NodePool != nullptr)
        s_NodePool->Deallocate(block);
}
