#pragma once
#include "Runtime/Core/Color.h"
#include "Runtime/Core/LinkedList.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Objects/PPtr.h"

class Camera;
class Material;
class Mesh;
class ShaderPropertyBlock;
class Sprite;

// A renderer that exists for one frame: queued without a game object
// (script mesh drawing, sprites, the UI), culled by the cameras like any
// scene node and deleted when its list is cleared.
class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer();
    ~IntermediateRenderer() override;

    // The transform is fixed at creation; bounds come from `localBounds`.
    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Material> material, int layer, bool castShadows,
                    bool receiveShadows);

    void UpdateTransformInfo() override {}
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 1; }
    int GetSubsetIndex(int materialIndex) const override { return materialIndex; }
    Material* GetMaterial(int) const;
    Material* GetMaterialAt(int index) const override { return index == 0 ? GetMaterial(0) : nullptr; }

    // The asset it draws is being destroyed (forget it) or changed.
    virtual void OnAssetDeleted() = 0;
    virtual void OnAssetBoundsChanged() {}

    ListNode<IntermediateRenderer>& GetUserNode() { return m_UserNode; }

protected:
    ListNode<IntermediateRenderer> m_UserNode;
    PPtr<Material> m_Material;
    int m_Layer = 0;
};

// The intermediate users of an asset: mode 1 tells them its geometry or
// bounds changed, mode 0 that it is being destroyed; other modes do nothing.
using IntermediateRendererList = List<ListNode<IntermediateRenderer>>;
void NotifyAllIntermediateRenderers(IntermediateRendererList& list, int mode);

class MeshIntermediateRenderer : public IntermediateRenderer
{
public:
    MeshIntermediateRenderer();
    ~MeshIntermediateRenderer() override;
    // A sub-mesh index outside the mesh's sub-meshes becomes 0.
    void Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, PPtr<Material> material, int layer, bool castShadows,
                    bool receiveShadows, int subMeshIndex);

    void Render(int subsetIndex, const ChannelBindings& channels) override;
    int GetSubsetIndex(int) const override { return m_SubMeshIndex; }
    void OnAssetDeleted() override { m_Mesh = nullptr; }
    Mesh* GetMesh() const { return m_Mesh; }
    // A copy of `block` as the renderer's own custom properties, with their hash.
    void SetCustomProperties(const ShaderPropertyBlock& block);
    // The (order << 16) | layer key the render queue sorts by (MakeSortingKey).
    void SetSortingKey(int32_t key) { m_SortingKey = key; }

    // Renderers come from a fixed-block pool, as many are made and deleted
    // every frame.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

private:
    Mesh* m_Mesh = nullptr;
    int m_SubMeshIndex = 0;
    ShaderPropertyBlock* m_OwnedProperties = nullptr;
};

class MeshIntermediateRendererWithDistanceSortingOrder final : public MeshIntermediateRenderer
{
public:
    explicit MeshIntermediateRendererWithDistanceSortingOrder(int sortingValue) : m_SortingValue(sortingValue) {}
    int GetDistanceSortingOrder() const override { return m_SortingValue; }
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

private:
    int m_SortingValue = 0;
};

// A sprite for one frame: its geometry through the dynamic buffer with a
// vertex colour, its texture in the renderer's own property block. The
// sprite is held by reference, so one destroyed while queued draws nothing.
class SpriteIntermediateRenderer final : public IntermediateRenderer
{
public:
    SpriteIntermediateRenderer();
    ~SpriteIntermediateRenderer() override;
    void Initialize(const Matrix4x4f& matrix, Sprite* sprite, PPtr<Material> material, int layer, ColorRGBA32 color);

    void Render(int subsetIndex, const ChannelBindings& channels) override;
    void OnAssetDeleted() override { m_Sprite = PPtr<Sprite>(); }
    PPtr<Sprite> GetSprite() const { return m_Sprite; }

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

private:
    PPtr<Sprite> m_Sprite;
    ColorRGBA32 m_Color;
    ShaderPropertyBlock* m_Properties = nullptr;
};

// Queues a sprite for this frame, into the camera's list or the scene's,
// bounded by the sprite's bounds under `matrix`; layers as for meshes.
IntermediateRenderer* AddSpriteIntermediateRenderer(const Matrix4x4f& matrix, Sprite* sprite, PPtr<Material> material, int layer,
                                                    ColorRGBA32 color, Camera* camera);

// Queues a mesh for this frame: into the camera's own list, or without a
// camera into the scene's list that every camera culls. A layer of 32 or
// more reads 0 on the renderer while its node keeps the given layer, which no
// culling mask has.
IntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Material> material, int layer, bool castShadows,
                                                  bool receiveShadows, int subMeshIndex, Camera* camera);
IntermediateRenderer* AddMeshIntermediateRendererWithBounds(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, PPtr<Material> material,
                                                            int layer, bool castShadows, bool receiveShadows, int subMeshIndex, Camera* camera);
IntermediateRenderer* AddMeshIntermediateRendererWithSortingOrder(const Matrix4x4f& matrix, Mesh* mesh, int sortingValue, const AABB& localBounds,
                                                                  PPtr<Material> material, int layer, bool castShadows, bool receiveShadows,
                                                                  int subMeshIndex, Camera* camera);

class IntermediateRenderers;
// The camera's own list, which the camera module provides (null: the
// scene's list is used).
using CameraIntermediateRenderersFunction = IntermediateRenderers* (*)(Camera& camera);
void SetCameraIntermediateRenderersFunction(CameraIntermediateRenderersFunction function);
// The list a renderer queued for `camera` goes to: the camera's own, else
// the scene's.
IntermediateRenderers& GetIntermediateRenderersFor(Camera* camera);

// The pools, made at start-up and dropped at shutdown.
void InitializeIntermediateRendererPools();
void CleanupIntermediateRendererPools();
// Whether the pools are made: between start-up and shutdown.
bool IntermediateRendererPoolsExist();
class MemoryPool;
// The mesh, distance-sorted mesh and sprite pools (index 0, 1, 2); null
// outside start-up and shutdown or for another index.
const MemoryPool* GetIntermediateRendererPool(int index);
