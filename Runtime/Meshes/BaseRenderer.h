#pragma once
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Vector4.h"

#include <cstdint>
#include <vector>
#include "Runtime/Core/MemoryManager.h"

class Material;
class Shader;
class ShaderPropertyBlock;
struct ChannelBindings;

// The values a renderer's property block lends a material for one pass
// set-up. The material takes its own back when this ends, so the other
// renderers that share it never draw with them.
class CustomPropertiesOverride
{
public:
    CustomPropertiesOverride() = default;
    ~CustomPropertiesOverride();
    CustomPropertiesOverride(const CustomPropertiesOverride&) = delete;
    CustomPropertiesOverride& operator=(const CustomPropertiesOverride&) = delete;
    // Gives the material its values back now.
    void Restore();

private:
    friend class BaseRenderer;
    struct Lent
    {
        int32_t name;
        int count;
        float values[16];
    };
    Material* m_Material = nullptr;
    std::vector<Lent, StlAllocatorWithLabel<Lent, kMemRenderer>> m_Lent;
};

// The kind of a drawable; the batcher groups queued draws by it.
enum RendererType : uint8_t
{
    kRendererUnknown = 0,
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererCloth = 3,
    kRendererSprite = 4,
    kRendererParticle = 5,
    kRendererTrail = 6,
    kRendererLine = 7,
    kRendererParticleSystem = 8,
    kRendererIntermediate = 9,
};

constexpr uint8_t kNoLightmap = 255;

// What the render loops see of every drawable, component or not. Loops read
// the fields directly.
class BaseRenderer
{
public:
    explicit BaseRenderer(RendererType type) : m_RendererType(type) {}
    virtual ~BaseRenderer() = default;

    // Draws one subset with the channels the applied pass reads; the caller
    // has set the object matrix.
    virtual void Render(int subsetIndex, const ChannelBindings& channels) = 0;
    virtual void UpdateTransformInfo() = 0;
    virtual void RendererBecameVisible() { m_IsVisibleInScene = true; }
    virtual void RendererBecameInvisible() { m_IsVisibleInScene = false; }
    virtual int GetLayer() const = 0;
    virtual float GetSortingFudge() const { return 0.0f; }
    virtual int GetMaterialCount() const = 0;
    // The material at a slot; null for an empty slot or one out of range.
    virtual Material* GetMaterialAt(int index) const = 0;
    virtual int GetSubsetIndex(int materialIndex) const = 0;
    virtual int GetStaticBatchMeshID() const { return 0; }
    virtual int GetMeshID() const { return 0; }
    virtual int GetDistanceSortingOrder() const { return 0; }
    // The renderer scene moved the renderer's node to `handle`.
    virtual void SetSceneHandle(int) {}

    // Refreshes the transform information when either dirty flag is set.
    const AABB& GetWorldAABB();
    // -1 maps to "none"; 256 and more are refused with a message.
    void SetLightmapIndexInt(int index);
    int GetLightmapIndexInt() const { return m_LightmapIndex == kNoLightmap ? -1 : int(m_LightmapIndex); }
    // (order << 16) | (layer index & 0xFFFF); the order keeps its sign.
    static int32_t MakeSortingKey(int16_t order, int16_t layerIndex)
    {
        return int32_t((uint32_t(uint16_t(order)) << 16) | (uint32_t(uint16_t(layerIndex))));
    }

    RendererType GetRendererType() const { return RendererType(m_RendererType); }
    bool IsVisibleInSceneFlag() const { return m_IsVisibleInScene; }
    const Matrix4x4f& GetWorldMatrix() const { return m_WorldMatrix; }
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    float GetInverseScale() const { return m_InverseScale; }
    int GetTransformType() const { return m_TransformType; }
    int32_t GetSortingKey() const { return m_SortingKey; }
    const ShaderPropertyBlock* GetCustomProperties() const { return m_CustomProperties; }
    // A hash of the property block's bytes (0 without one), so draws with
    // equal blocks can be told apart from others cheaply.
    void ComputeCustomPropertiesHash();
    uint32_t GetCustomPropertiesHash() const { return m_CustomPropertiesHash; }
    // The block's values whose names the subshader of `shader` (the one the
    // caller draws with; the material's own without one) reads go into the
    // material for the pass set-up that follows: 4 x 4 as matrices, 1 x 4
    // as vectors, 1 x 1 as floats; other shapes and textures are left to
    // the draw's own block. `lent` gives them back when it ends.
    void ApplyCustomProperties(Material& material, Shader* shader, int subShaderIndex, CustomPropertiesOverride& lent) const;

    // What a draw reads of every renderer comes first and together (the
    // flags, the transform type, the property block and the world matrix),
    // so a frame over many scattered renderers loads few cache lines of
    // each; the bounds and the lightmap offset follow.
    uint8_t m_RendererType;
    uint8_t m_LightmapIndex = kNoLightmap;
    bool m_CastShadows = true;
    bool m_ReceiveShadows = true;

protected:
    bool m_IsVisibleInScene = false;
    bool m_TransformDirty = true;
    bool m_BoundsDirty = true;
    int m_TransformType = 0;
    uint32_t m_CustomPropertiesHash = 0;
    int32_t m_SortingKey = 0;
    float m_InverseScale = 1.0f;
    ShaderPropertyBlock* m_CustomProperties = nullptr;
    Matrix4x4f m_WorldMatrix = Matrix4x4f::identity();
    AABB m_WorldAABB;
    AABB m_LocalAABB;

public:
    Vector4f m_LightmapTilingOffset{1.0f, 1.0f, 0.0f, 0.0f};
};
