/*
 * Builds short-lived renderers for meshes and sprites and queues them for culling and drawing. An
 * Add function allocates a renderer from the pool of its class, initializes it with a fixed
 * matrix, material and bounds, and hands it to the list of the given camera or of the scene. Mesh
 * renderers also link themselves into their mesh's user list, through which
 * NotifyAllIntermediateRenderers reaches them when the mesh changes or goes away. The three pools
 * and the camera list function are shared file-level state, and the renderers must be deleted
 * before their pools.
 */
#include "Runtime/Meshes/IntermediateRenderer.h"
#include "Runtime/Core/StartupCallbacks.h"

#include "Runtime/Core/MemoryPool.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <cmath>
#include <limits>

namespace
{
constexpr int kPoolChunkSize = 65536;
MemoryPool* g_MeshPool = nullptr;
MemoryPool* g_SortedMeshPool = nullptr;
MemoryPool* g_SpritePool = nullptr;
CameraIntermediateRenderersFunction g_CameraList = nullptr;

// Makes the pool on first use and stores it through the reference, so an allocation works even
// before InitializeIntermediateRendererPools has run. The size is that of one renderer of the
// class, which is why each class has its own pool.
MemoryPool*& PoolFor(MemoryPool*& pool, const char* name, size_t size)
{
    if (pool == nullptr)
        pool = TEVLO_NEW(MemoryPool, kMemRenderer)(false, name, int(size), kPoolChunkSize, kMemPoolAlloc);
    return pool;
}

// Transform kind of a fixed matrix: 0 unscaled, 1 uniform, 2 non-uniform,
// with bit 2 for an odd number of mirrored axes.
int TransformTypeOf(const Matrix4x4f& m, float& inverseScale)
{
    const Vector3f x(m.Get(0, 0), m.Get(1, 0), m.Get(2, 0));
    const Vector3f y(m.Get(0, 1), m.Get(1, 1), m.Get(2, 1));
    const Vector3f z(m.Get(0, 2), m.Get(1, 2), m.Get(2, 2));
    const float sx = Magnitude(x), sy = Magnitude(y), sz = Magnitude(z);
    // The triple product of the axes is negative for an odd number of mirrors: scale (-1, 1, 1)
    // gives type 4, while two mirrored axes cancel out and give 0.
    const float det = Dot(Cross(x, y), z);
    int type = det < 0.0f ? 4 : 0;
    inverseScale = 1.0f;
    constexpr float kEpsilon = 0.00001f;
    // Scale (1, 2, 1) ends here as type 2. The inverse scale stays 1, since no single factor
    // undoes a non-uniform scale.
    if (std::fabs(sx - sy) > kEpsilon || std::fabs(sy - sz) > kEpsilon)
        return type | 2;
    if (std::fabs(sx - 1.0f) > kEpsilon)
    {
        // Scale (2, 2, 2) gives type 1 and an inverse of 0.5. Axes of zero length also count as
        // uniform and give infinity rather than a division by zero.
        inverseScale = sx != 0.0f ? 1.0f / sx : std::numeric_limits<float>::infinity();
        return type | 1;
    }
    return type;
}
} // namespace

IntermediateRenderer::IntermediateRenderer() : BaseRenderer(kRendererIntermediate), m_UserNode(this) {}

// Unlinks the node so that the asset's user list keeps no pointer to a deleted renderer. This also
// runs for renderers that were never linked or were already unlinked by a mode 0 notification.
IntermediateRenderer::~IntermediateRenderer() { m_UserNode.RemoveFromList(); }

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Material> material, int layer, bool castShadows,
                                      bool receiveShadows)
{
    m_Material = material;
    // Layers are limited to 0 to 31 here, so both -1 and 32 become 0. The list receives the
    // unchanged value separately.
    m_Layer = layer >= 0 && layer < 32 ? layer : 0;
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows;
    m_WorldMatrix = matrix;
    m_TransformType = TransformTypeOf(matrix, m_InverseScale);
    m_LocalAABB = localBounds;
    TransformAABB(localBounds, matrix, m_WorldAABB);
    RendererBecameVisible();
    // The matrix, transform type and world box were all filled in above, and UpdateTransformInfo
    // is empty, so nothing is left to recompute later.
    m_TransformDirty = false;
    m_BoundsDirty = false;
}

Material* IntermediateRenderer::GetMaterial(int) const { return m_Material; }

void NotifyAllIntermediateRenderers(IntermediateRendererList& list, int mode)
{
    if (mode != 0 && mode != 1)
        return;
    // Mode 0 unlinks the current node in the middle of the walk, so the loop depends on the walker
    // going on correctly after that removal.
    ListWalker<ListNode<IntermediateRenderer>> walker(list);
    while (ListNode<IntermediateRenderer>* node = walker.Next())
    {
        IntermediateRenderer* renderer = node->GetData();
        if (mode == 0)
        {
            // Told once: the renderer leaves the destroyed asset's list.
            node->RemoveFromList();
            renderer->OnAssetDeleted();
        }
        else
            renderer->OnAssetBoundsChanged();
    }
}

MeshIntermediateRenderer::MeshIntermediateRenderer() = default;
MeshIntermediateRenderer::~MeshIntermediateRenderer()
{
    // This may point at the same block as m_OwnedProperties. Clearing it first leaves the base
    // destructors, which run next, no pointer to a deleted block.
    m_CustomProperties = nullptr;
    TEVLO_DELETE(m_OwnedProperties, kMemRenderer);
}

void MeshIntermediateRenderer::SetCustomProperties(const ShaderPropertyBlock& block)
{
    if (m_OwnedProperties == nullptr)
        m_OwnedProperties = TEVLO_NEW(ShaderPropertyBlock, kMemRenderer)();
    *m_OwnedProperties = block;
    m_CustomProperties = m_OwnedProperties;
    // Must follow the copy. A second call reuses the same block, so the pointer stays equal while
    // the contents, and with them the hash, change.
    ComputeCustomPropertiesHash();
}

void MeshIntermediateRenderer::Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, PPtr<Material> material, int layer,
                                          bool castShadows, bool receiveShadows, int subMeshIndex)
{
    m_Mesh = mesh;
    // The mesh is held by raw pointer, so this link is what lets OnAssetDeleted reset it to null
    // when the mesh is destroyed while the renderer is still queued.
    if (mesh != nullptr)
        mesh->AddIntermediateUser(m_UserNode);
    // With three sub-meshes, indices 0 to 2 are kept and 3 or -1 becomes 0. Without a mesh the
    // index is 0 as well.
    m_SubMeshIndex = mesh != nullptr && subMeshIndex >= 0 && subMeshIndex < mesh->GetSubMeshCount() ? subMeshIndex : 0;
    IntermediateRenderer::Initialize(matrix, localBounds, material, layer, castShadows, receiveShadows);
}

// The subset argument is ignored because the renderer draws just the one sub-mesh chosen in
// Initialize. A renderer whose mesh was null or has been destroyed stays queued but draws nothing.
void MeshIntermediateRenderer::Render(int, const ChannelBindings& channels)
{
    if (m_Mesh == nullptr)
        return;
    if (const ShaderPropertyBlock* block = GetCustomProperties())
        GetGfxDevice().SetMaterialProperties(*block);
    DrawMeshSubset(channels, *m_Mesh, m_SubMeshIndex);
}

// Being noexcept, a null result makes the new expression yield null without running the
// constructor. Queue relies on this for its null check.
void* MeshIntermediateRenderer::operator new(size_t size) noexcept
{
    return PoolFor(g_MeshPool, "MeshIntermediateRenderer", sizeof(MeshIntermediateRenderer))->AllocateSize(size);
}

// The destructor is virtual, so deleting through a base pointer still selects the operator delete
// of the actual class, and the block returns to the pool it came from.
void MeshIntermediateRenderer::operator delete(void* block)
{
    if (block != nullptr && g_MeshPool != nullptr)
        g_MeshPool->Deallocate(block);
}

// Replaces the inherited operators, which would take the block from the pool sized for the base
// class.
void* MeshIntermediateRendererWithDistanceSortingOrder::operator new(size_t size) noexcept
{
    return PoolFor(g_SortedMeshPool, "MeshIntermediateRendererWithDistanceSortingOrder",
                          sizeof(MeshIntermediateRendererWithDistanceSortingOrder))
                      ->AllocateSize(size);
}

void MeshIntermediateRendererWithDistanceSortingOrder::operator delete(void* block)
{
    if (block != nullptr && g_SortedMeshPool != nullptr)
        g_SortedMeshPool->Deallocate(block);
}

SpriteIntermediateRenderer::SpriteIntermediateRenderer() = default;

SpriteIntermediateRenderer::~SpriteIntermediateRenderer()
{
    m_CustomProperties = nullptr;
    TEVLO_DELETE(m_Properties, kMemRenderer);
}

// Meant to run once, right after construction, as it allocates the property block without looking
// for an earlier one. A null sprite gets no block and a zero box, and Render then skips it.
void SpriteIntermediateRenderer::Initialize(const Matrix4x4f& matrix, Sprite* sprite, PPtr<Material> material, int layer, ColorRGBA32 color)
{
    m_Sprite = PPtr<Sprite>(sprite);
    m_Color = color;
    if (sprite != nullptr)
    {
        m_Properties = TEVLO_NEW(ShaderPropertyBlock, kMemRenderer)();
        // The texture goes into the renderer's own block, so the material, which other renderers
        // may share, is not modified.
        SpriteRenderer::SetTextureProperties(*m_Properties, sprite->GetTexture());
        m_CustomProperties = m_Properties;
        ComputeCustomPropertiesHash();
    }
    IntermediateRenderer::Initialize(matrix, sprite != nullptr ? sprite->GetBounds() : AABB::zero, material, layer, false, false);
}

void SpriteIntermediateRenderer::Render(int, const ChannelBindings& channels)
{
    // The reference is resolved at draw time, not when the sprite was queued.
    if (const Sprite* sprite = m_Sprite)
        DrawSpriteInLocalSpace(*sprite, m_Color, m_CustomProperties, channels);
}

void* SpriteIntermediateRenderer::operator new(size_t size) noexcept
{
    return PoolFor(g_SpritePool, "SpriteIntermediateRenderer", sizeof(SpriteIntermediateRenderer))->AllocateSize(size);
}

void SpriteIntermediateRenderer::operator delete(void* block)
{
    if (block != nullptr && g_SpritePool != nullptr)
        g_SpritePool->Deallocate(block);
}

void SetCameraIntermediateRenderersFunction(CameraIntermediateRenderersFunction function) { g_CameraList = function; }

namespace
{
IntermediateRenderers& ListFor(Camera* camera)
{
    // The scene's list is the fallback in three cases: no camera, no installed function, or a
    // function that returns null for this camera.
    if (camera != nullptr && g_CameraList != nullptr)
        if (IntermediateRenderers* own = g_CameraList(*camera))
            return *own;
    return GetRendererScene().GetIntermediateRenderers();
}

// Takes the base mesh type so that plain and distance-sorted renderers share one path. Returns
// null if the pool gave no block; otherwise the list owns the renderer, and the returned pointer
// is valid only until that list is cleared.
IntermediateRenderer* Queue(MeshIntermediateRenderer* renderer, const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, PPtr<Material> material,
                            int layer, bool castShadows, bool receiveShadows, int subMeshIndex, Camera* camera)
{
    if (renderer == nullptr)
        return nullptr;
    // Initialized before it is added, so the list receives a renderer whose bounds and material
    // are already set.
    renderer->Initialize(matrix, mesh, localBounds, material, layer, castShadows, receiveShadows, subMeshIndex);
    ListFor(camera).Add(renderer, layer);
    return renderer;
}
} // namespace

IntermediateRenderers& GetIntermediateRenderersFor(Camera* camera) { return ListFor(camera); }

IntermediateRenderer* AddSpriteIntermediateRenderer(const Matrix4x4f& matrix, Sprite* sprite, PPtr<Material> material, int layer,
                                                    ColorRGBA32 color, Camera* camera)
{
    auto* renderer = new SpriteIntermediateRenderer();
    if (renderer == nullptr)
        return nullptr;
    renderer->Initialize(matrix, sprite, material, layer, color);
    ListFor(camera).Add(renderer, layer);
    return renderer;
}

IntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Material> material, int layer, bool castShadows,
                                                  bool receiveShadows, int subMeshIndex, Camera* camera)
{
    // The bounds are read now, at queue time. A null mesh is still queued, with a zero box.
    const AABB bounds = mesh != nullptr ? mesh->GetBounds() : AABB::zero;
    return AddMeshIntermediateRendererWithBounds(matrix, mesh, bounds, material, layer, castShadows, receiveShadows, subMeshIndex, camera);
}

IntermediateRenderer* AddMeshIntermediateRendererWithBounds(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, PPtr<Material> material,
                                                            int layer, bool castShadows, bool receiveShadows, int subMeshIndex, Camera* camera)
{
    return Queue(new MeshIntermediateRenderer(), matrix, mesh, localBounds, material, layer, castShadows, receiveShadows, subMeshIndex, camera);
}

IntermediateRenderer* AddMeshIntermediateRendererWithSortingOrder(const Matrix4x4f& matrix, Mesh* mesh, int sortingValue, const AABB& localBounds,
                                                                  PPtr<Material> material, int layer, bool castShadows, bool receiveShadows,
                                                                  int subMeshIndex, Camera* camera)
{
    // The sorting value is fixed by the constructor and read back through GetDistanceSortingOrder.
    return Queue(new MeshIntermediateRendererWithDistanceSortingOrder(sortingValue), matrix, mesh, localBounds, material, layer, castShadows,
                 receiveShadows, subMeshIndex, camera);
}

// The pools live from the player's start-up to its shutdown.
static int s_IntermediatePoolsRegistered =
    RegisterStartupAndShutdownCallbacks(0, &InitializeIntermediateRendererPools, &CleanupIntermediateRendererPools, 0);

// Can be called again without harm, as PoolFor leaves an existing pool alone.
void InitializeIntermediateRendererPools()
{
    PoolFor(g_MeshPool, "MeshIntermediateRenderer", sizeof(MeshIntermediateRenderer));
    PoolFor(g_SortedMeshPool, "MeshIntermediateRendererWithDistanceSortingOrder", sizeof(MeshIntermediateRendererWithDistanceSortingOrder));
    PoolFor(g_SpritePool, "SpriteIntermediateRenderer", sizeof(SpriteIntermediateRenderer));
}

const MemoryPool* GetIntermediateRendererPool(int index)
{
    switch (index)
    {
    case 0: return g_MeshPool;
    case 1: return g_SortedMeshPool;
    case 2: return g_SpritePool;
    default: return nullptr;
    }
}

bool IntermediateRendererPoolsExist() { return g_MeshPool != nullptr && g_SortedMeshPool != nullptr && g_SpritePool != nullptr; }

void CleanupIntermediateRendererPools()
{
    // Must come first: the queued renderers live in pool blocks, and deleting them hands those
    // blocks back. Only the scene's list is emptied here, so renderers in camera lists have to be
    // gone already.
    GetRendererScene().ClearIntermediateRenderers();
    TEVLO_DELETE(g_MeshPool, kMemRenderer);
    TEVLO_DELETE(g_SortedMeshPool, kMemRenderer);
    TEVLO_DELETE(g_SpritePool, kMemRenderer);
    // Null marks the pools as gone for operator delete and IntermediateRendererPoolsExist, and
    // lets PoolFor make new ones.
    g_MeshPool = nullptr;
    g_SortedMeshPool = nullptr;
    g_SpritePool = nullptr;
}
