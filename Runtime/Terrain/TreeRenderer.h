#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/Color.h"
#include "Runtime/Core/LinearBlockAllocator.h"
#include "Runtime/Core/Plane.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/Meshes/IntermediateRenderer.h"
#include "Runtime/Meshes/RendererScene.h"

class Camera;
class Light;
class Material;
class Mesh;
class TreeBinaryTree;
class TreeDatabase;
class TreeImposterAtlas;
struct TreeInstance;

// The mesh of one tree kind's sub-mesh for one tree, made once and kept by
// its tree renderer, whose block allocator holds it: deleting it runs the
// destructor and frees nothing.
class TreeMeshIntermediateRenderer final : public MeshIntermediateRenderer
{
public:
    TreeMeshIntermediateRenderer() = default;
    ~TreeMeshIntermediateRenderer() override = default;
    void SetLayer(int layer) { m_Layer = layer >= 0 && layer < 32 ? layer : 0; }

    static void* operator new(size_t, void* place) noexcept { return place; }
    static void operator delete(void*) {}
    static void operator delete(void*, void*) {}
};

// The distances of one pass: where billboards start, the cross-fade band
// beyond it, and the squared distances compared against.
struct TreeDistances
{
    float billboardStart = 0.0f;
    float crossFade = 0.0f;
    float squaredTreeDistance = 0.0f;
    float squaredFadeEnd = 0.0f;
};
// Without render textures there are no billboards: trees are meshes up to
// the billboard distance and nothing beyond it.
TreeDistances ComputeTreeDistances(bool renderTextures, float billboardDistance, float treeDistance, float crossFadeLength);
// How much of the mesh a tree at squared horizontal distance `d2` keeps: 1
// up to the billboard start, falling smoothly to 0 at `fadeEnd`.
float ComputeTreeFade(float crossFade, float fadeEnd, float d2);
// The 8-bit colour of a mesh tree: its colour scaled by its lightmap colour.
ColorRGBA32 ComputeMeshTreeColor(ColorRGBA32 color, ColorRGBA32 lightmapColor);
// The view sector (0..8) of a camera at `q` around a box: columns by x,
// rows by z, 4 when the camera stands above it.
int ComputeViewSector(const AABB& bounds, const Vector3f& q);

// Draws one terrain's trees for one camera: near trees as their own meshes,
// far ones as billboards from the imposter atlas, with the mesh flattened
// towards the billboard across the cross-fade band. Whole leaves of far
// trees are drawn as one kept billboard mesh each; far trees of the leaves
// that also reach the near range share one mesh rebuilt every pass.
class TreeRenderer
{
public:
    // A billboard mesh holds this many trees at most: four vertices each
    // under 16-bit indices.
    static constexpr int kMaxTreesPerBillboardMesh = 16383;
    static constexpr int kLeafSize = 500;
    static constexpr size_t kRendererBlockSize = 8192;

    TreeRenderer(TreeDatabase& database, const Vector3f& position, int lightmapIndex);
    ~TreeRenderer();
    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;

    // The pass for `camera`: `lights` are the directional lights that reach
    // the terrain's layer; the full-LOD count plays no part.
    void Render(Camera& camera, const std::vector<Light*>& lights, float billboardDistance, float treeDistance, float crossFadeLength,
                int maximumFullLODCount, int layer);
    // The database's last tree was just added.
    void InjectTree();
    void RemoveTrees();
    void ReloadTrees(int leafSize);
    // Appends the mesh trees of the last pass to the camera's lists.
    void CollectTreeRenderers(std::vector<SceneNode>& nodes, std::vector<AABB>& bounds) const;

    // Builds the billboards of the listed trees into `mesh`, with their
    // indices when `buildIndices` (at most kMaxTreesPerBillboardMesh trees).
    void GenerateBillboardMesh(Mesh& mesh, const int32_t* indices, size_t count, bool buildIndices);

    bool IsInert() const { return m_Database == nullptr; }
    const TreeDistances& GetDistances() const { return m_Distances; }
    TreeImposterAtlas* GetImposterAtlas() const { return m_ImposterAtlas.get(); }
    TreeBinaryTree* GetRoot() const { return m_Root.get(); }
    Material* GetBillboardMaterial() const;
    const std::vector<int32_t>& GetMeshTreeList() const { return m_MeshTreeList; }
    const std::vector<TreeBinaryTree*>& GetVisibleLeaves() const { return m_VisibleLeaves; }
    // The near billboard meshes of the last pass, each of at most
    // kMaxTreesPerBillboardMesh trees.
    const std::vector<Mesh*>& GetNearBillboardMeshes() const { return m_NearBillboardMeshes; }
    const std::vector<SceneNode>& GetSceneNodes() const { return m_SceneNodes; }
    const std::vector<std::pair<int32_t, int32_t>>& GetInstanceRenderers() const { return m_InstanceRenderers; }
    const ShaderPropertyBlock& GetBillboardProperties() const { return m_BillboardProperties; }
    const LinearBlockAllocator& GetRendererAllocator() const { return m_RendererAllocator; }

    int lightmapIndex = -1;

private:
    void RenderRecurse(TreeBinaryTree& node);
    void AddVisibleLeaf(TreeBinaryTree& leaf);
    void SortLeaf(TreeBinaryTree& leaf, int sector);
    void CleanupBillboardMeshes();
    void DestroyLeafMeshes(TreeBinaryTree& leaf);
    void UpdateShaderProps(const Camera& camera);
    void RenderBillboardMesh(Mesh& mesh, int layer, Camera& camera);
    void CreateTreeRenderers(int instanceIndex);
    void DeleteTreeRenderers();
    void SetupMeshTrees(int layer);
    void SetBillboardTexture();
    Mesh* NewBillboardMesh(const char* name);

    TreeDatabase* m_Database = nullptr;
    int32_t m_BillboardMaterialID = 0;
    ShaderPropertyBlock m_BillboardProperties;
    Vector3f m_TerrainSize = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_TerrainPosition = Vector3f(0.0f, 0.0f, 0.0f);
    std::unique_ptr<TreeBinaryTree> m_Root;
    TreeDistances m_Distances;
    std::vector<Mesh*> m_NearBillboardMeshes;
    std::vector<int32_t> m_MeshTreeList;
    std::vector<TreeBinaryTree*> m_VisibleLeaves;
    std::vector<int32_t> m_NearBillboardList;
    std::unique_ptr<TreeImposterAtlas> m_ImposterAtlas;
    int32_t m_ColorSpace = 0;
    LinearBlockAllocator m_RendererAllocator;
    std::vector<SceneNode> m_SceneNodes;
    std::vector<AABB> m_RendererBounds;
    std::vector<std::pair<int32_t, int32_t>> m_InstanceRenderers;
    // The camera values of the pass.
    Vector3f m_CameraPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_CameraForward = Vector3f(0.0f, 0.0f, 1.0f);
    Plane m_Planes[6];
    // Index storage reused by every billboard build.
    std::vector<UInt16> m_IndexScratch;
};
