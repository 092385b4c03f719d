#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Meshes/IntermediateRenderer.h"
#include "Runtime/Objects/PPtr.h"

class Camera;
class Material;
class SplatMaterials;
class TerrainData;
class VBO;

// One drawable patch of a terrain's quadtree for one camera.
struct TerrainPatch
{
    enum State
    {
        kHidden = 0,
        kSplit = 1,
        kDrawn = 2,
    };
    enum Flags
    {
        kFlagSplat = 1 << 0,       // within the basemap distance
        kFlagVertices = 1 << 1,    // vertices must be rebuilt
        kFlagIndices = 1 << 2,     // indices must be rebuilt
    };

    VBO* vertexBuffer = nullptr;
    int32_t firstIndex = 0;
    int32_t indexCount = 0;
    int32_t primitiveType = kPrimitiveTriangleStrip;
    int32_t firstVertex = 0;
    int32_t vertexCount = 0;
    AABB localBounds;
    int32_t edgeMask = -1;
    float error = 1.0f;
    int32_t state = kHidden;
    int32_t previousState = kHidden;
    int32_t x = 0;
    int32_t z = 0;
    int32_t level = 0;
    AABB worldBounds;
    uint8_t flags = 0;
};

// Draws one terrain for one camera as a quadtree of patches whose level of
// detail follows the camera. Neighbouring terrains of the same camera are
// linked so that patches along shared borders stay within one level and
// stitch their finer side.
class TerrainRenderer
{
public:
    enum Side
    {
        kTop = 0,    // +z
        kRight = 1,  // +x
        kBottom = 2, // −z
        kLeft = 3,   // −x
    };

    TerrainRenderer(TerrainData* terrainData, const Vector3f& position, int lightmapIndex);
    ~TerrainRenderer();
    TerrainRenderer(const TerrainRenderer&) = delete;
    TerrainRenderer& operator=(const TerrainRenderer&) = delete;

    void SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom);
    TerrainRenderer* GetNeighbor(Side side) const { return m_Neighbors[side]; }

    // Level selection: a patch is drawn when its error, projected for the
    // camera, stays within `pixelError` pixels or it has reached the finest
    // level allowed; patches nearer than `basemapDistance` use the splat
    // materials.
    void ComputeLOD(const Camera& camera, int maximumLOD, float pixelError, float basemapDistance);
    // The same from the camera's position and the factor that turns an
    // error into the distance at which it stays within the pixel error.
    void ComputeLOD(const Vector3f& cameraPosition, float lodFactor, int maximumLOD, float basemapDistance);
    // The factor for a camera: h / (2 × pixel error × tan(fov / 2)), the
    // pixel error at least 0.001, +infinity when it cannot be computed.
    static float ComputeLODFactor(float fieldOfView, float nearClip, float pixelHeight, float pixelError);
    // Splits patches so that drawn neighbours, across linked terrains too,
    // differ by at most one level. Run after every terrain of the camera has
    // selected its levels and been linked.
    void EnforceNeighborRestriction();
    // Queues one node renderer per material pass for every drawn patch (the
    // splat passes within the basemap distance, else the base map) and
    // releases the buffers of patches no longer drawn.
    void RenderPatches(Camera* camera, int layer, bool castShadows, Material* const* splatMaterials, int splatMaterialCount,
                       Material* baseMapMaterial);
    // The same with this renderer's own splat and base-map materials, made
    // for the terrain's material template (which may be none).
    void RenderPatches(Camera* camera, int layer, bool castShadows, Material* materialTemplate);
    SplatMaterials* GetSplatMaterials() const { return m_SplatMaterialSet; }

    void ReloadPrecomputedErrors();
    void ReloadBounds();
    void ReloadAll();
    // Drops every vertex buffer; the next draw rebuilds what it needs.
    void UnloadVBOs();
    // Nothing to do: each patch builds its buffer again at its next draw.
    void ReloadVBOs() {}

    // The patch record, out-of-range coordinates continuing in the
    // neighbour on that side; null when there is none.
    TerrainPatch* GetPatch(int x, int z, int level);
    TerrainPatch* GetPatch(int x, int z, int level, TerrainRenderer*& foundIn);
    // The root patch.
    TerrainPatch* GetRoot() { return m_Patches.empty() ? nullptr : &m_Patches.back(); }

    // The terrain data drawn, or null once it is gone.
    TerrainData* GetTerrainData() const;
    int GetLevels() const { return m_Levels; }
    const Vector3f& GetPosition() const { return m_Position; }
    int GetLightmapIndex() const { return m_LightmapIndex; }
    void SetLightmapIndex(int index) { m_LightmapIndex = index; }
    int GetMaximumLOD() const { return m_MaximumLOD; }
    float GetLODFactor() const { return m_LODFactor; }
    size_t GetFreeVertexBufferCount() const { return m_FreeVertexBuffers.size(); }

    // For the node renderers: a vertex buffer from the free list, or a new one.
    VBO* TakeVertexBuffer();
    // Rebuilds what the patch's flags ask for.
    void PreparePatchForDraw(TerrainPatch& patch);

private:
    void InitializePatches();
    void VisitForLOD(TerrainPatch& patch);
    void HideDescendants(const TerrainPatch& patch);
    void SetDrawnFlags(TerrainPatch& patch);
    float DistanceSquaredTo(const AABB& box) const;
    void NeighborWalk(TerrainPatch& patch);
    void CheckNeighbors(TerrainPatch& patch);
    void ForceSplit(TerrainPatch& patch);
    void UpdatePatch(TerrainPatch& patch);
    void ReleaseVertexBuffer(TerrainPatch& patch);
    void ReleaseSubtree(TerrainPatch& patch);
    void ReleaseChildren(const TerrainPatch& patch);
    int ComputeEdgeMask(const TerrainPatch& patch);
    void EmitPatch(TerrainPatch& patch);
    void DeleteFreeVertexBuffers();
    TerrainPatch* Child(const TerrainPatch& patch, int dx, int dz);

    TerrainRenderer* m_Neighbors[4] = {};
    Vector3f m_Scale;
    std::vector<TerrainPatch> m_Patches;
    int32_t m_Levels = 0;
    Vector3f m_Position;
    bool m_CastShadows = false;
    Vector3f m_CameraPosition;
    int32_t m_MaximumLOD = 0;
    float m_LODFactor = 0.0f;
    float m_BasemapDistanceSquared = 0.0f;
    int32_t m_Layer = 0;
    Camera* m_Camera = nullptr;
    Material* m_BaseMapMaterial = nullptr;
    int32_t m_SplatMaterialCount = 0;
    Material* const* m_SplatMaterials = nullptr;
    PPtr<TerrainData> m_TerrainData;
    int32_t m_LightmapIndex = -1;
    std::vector<VBO*> m_FreeVertexBuffers;
    SplatMaterials* m_SplatMaterialSet = nullptr;
};

// One material pass of one drawn patch for one frame.
class QuadTreeNodeRenderer final : public MeshIntermediateRenderer
{
public:
    QuadTreeNodeRenderer() = default;
    ~QuadTreeNodeRenderer() override = default;
    void Setup(TerrainRenderer* renderer, TerrainPatch* patch)
    {
        m_TerrainRenderer = renderer;
        m_Patch = patch;
    }
    void Render(int subsetIndex, const ChannelBindings& channels) override;
    TerrainPatch* GetPatch() const { return m_Patch; }

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);
    // The pool the nodes come from; null before the first node or start-up.
    static const MemoryPool* GetPool();

private:
    TerrainRenderer* m_TerrainRenderer = nullptr;
    TerrainPatch* m_Patch = nullptr;
};
