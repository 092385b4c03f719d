/*
 * Draws sprites either singly through the dynamic buffer or as dynamic batches, with the tint
 * baked into the vertices and the texture supplied through the property block. InitializeClass
 * registers DrawBatch as the batch drawer; it resolves sprites and colours once, plans runs with
 * PlanSpriteBatches and draws each run. A change of sprite refreshes the bounds and the property
 * block, and both have to follow m_Sprite. The default material is shared by all renderers and is
 * filled in by a callback once graphics are initialised.
 */
#include "Runtime/Meshes/SpriteRenderer.h"

#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/GfxDevice/BatchVertexTransform.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Meshes/RendererBatcher.h"
#include "Runtime/Meshes/SpriteBatching.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Objects/GlobalCallbacks.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

#include <cmath>
#include <type_traits>
#include <vector>

namespace
{
// Empty until LoadDefaultSpriteMaterial has run, and cleared again by CleanupClass.
PPtr<Material> s_DefaultSpriteMaterial;
// For single sprites, whose vertices stay in local space because the object matrix is already set
// on the device.
const float kIdentityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The name is looked up on the first call only; later calls return the stored index.
int32_t MainTexID()
{
    static const int32_t id = FastPropertyName("_MainTex").index;
    return id;
}

int32_t MainTexTexelSizeID()
{
    static const int32_t id = FastPropertyName("_MainTex_TexelSize").index;
    return id;
}

// A sprite that resolves and has geometry, else null.
const Sprite* DrawableSprite(const SpriteRenderer& renderer)
{
    const Sprite* sprite = renderer.GetSprite();
    return sprite != nullptr && !sprite->GetRenderData().indices.empty() ? sprite : nullptr;
}
} // namespace

// The sRGB curve: a straight segment near black, then a power curve, so 0.5 becomes about 0.214.
// Negative input takes the straight segment and never reaches pow. From 1 upwards a plain power is
// used, which still maps 1 to 1 and lets brighter values through unclamped.
float SpriteGammaToLinear(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.4f);
}

SpriteRenderer::SpriteRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(kRendererSprite, label, mode)
{
    m_CastShadows = false;
    m_ReceiveShadows = false;
}

// Reference remapping visits only m_Sprite, as the colour holds no reference. For the other
// transfers, the order of the fields and the Align are part of the serialized layout.
template<class TransferFunction>
void SpriteRenderer::TransferFields(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        transfer.Transfer(m_Color, "m_Color");
        transfer.Align();
    }
}

TEVLO_IMPLEMENT_TRANSFERS(SpriteRenderer);

void SpriteRenderer::Reset()
{
    Renderer::Reset();
    m_CastShadows = false;
    m_ReceiveShadows = false;
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
}

// The bounds and the property block are derived from m_Sprite, so they are rebuilt after loading
// has filled it in.
void SpriteRenderer::AwakeFromLoad(int awakeMode)
{
    Renderer::AwakeFromLoad(awakeMode);
    BoundsChanged();
    UpdatePropertyBlock();
}

// The slot has to exist before a material can be put in it.
void SpriteRenderer::ResetFromContext()
{
    Renderer::ResetFromContext();
    SetMaterialCount(1);
    SetMaterial(s_DefaultSpriteMaterial, 0);
}

void SpriteRenderer::SetSprite(PPtr<Sprite> sprite)
{
    if (sprite == m_Sprite)
        return;
    m_Sprite = sprite;
    BoundsChanged();
    UpdatePropertyBlock();
}

// Without a sprite the block is left as it is. Otherwise the hash is recomputed last, so that it
// matches the block's new contents.
void SpriteRenderer::UpdatePropertyBlock()
{
    const Sprite* sprite = m_Sprite;
    if (sprite == nullptr)
        return;
    SetTextureProperties(GetOrCreatePropertyBlock(), sprite->GetTexture());
    ComputeCustomPropertiesHash();
}

// A null texture still writes both properties, with id 0 and a zero vector, so values from an
// earlier texture do not linger. The vector holds the texel size in x and y and the data size in
// pixels in z and w.
void SpriteRenderer::SetTextureProperties(ShaderPropertyBlock& block, Texture2D* texture)
{
    TextureID id = 0;
    float texel[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (texture != nullptr)
    {
        id = texture->GetUnscaledTextureID();
        texel[0] = texture->GetTexelSizeX();
        texel[1] = texture->GetTexelSizeY();
        texel[2] = float(texture->GetDataWidth());
        texel[3] = float(texture->GetDataHeight());
    }
    block.ReplaceOrAddTexture(MainTexID(), kTexDim2D, id);
    block.ReplaceOrAddVector(MainTexTexelSizeID(), texel);
}

// The pointers go straight into the sprite's render data, so they hold only while that data is
// unchanged.
void SpriteRenderer::GetGeometryData(const SpriteVertex*& vertices, const uint16_t*& indices) const
{
    vertices = nullptr;
    indices = nullptr;
    if (const Sprite* sprite = DrawableSprite(*this))
    {
        vertices = sprite->GetRenderData().vertices.data();
        indices = sprite->GetRenderData().indices.data();
    }
}

// The subset index is ignored, as a sprite is drawn whole.
void SpriteRenderer::Render(int, const ChannelBindings& channels)
{
    if (const Sprite* sprite = DrawableSprite(*this))
        DrawSpriteInLocalSpace(*sprite, GetActiveColor(), m_CustomProperties, channels);
}

void DrawSpriteInLocalSpace(const Sprite& sprite, ColorRGBA32 color, const ShaderPropertyBlock* properties, const ChannelBindings& channels)
{
    const SpriteRenderData& rd = sprite.GetRenderData();
    const uint32_t indexCount = uint32_t(rd.indices.size()), vertexCount = uint32_t(rd.vertices.size());
    if (indexCount == 0 || vertexCount == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    const uint32_t mask = Sprite::GetVertexChannels(channels.GetSourceMask());
    void* vertices = nullptr;
    void* indices = nullptr;
    // The chunk is sized for the exact counts. If no memory comes back with it, it is still
    // released, with zero counts, before giving up.
    if (!vbo.GetChunk(mask, vertexCount, indexCount, kDrawIndexedTriangles, &vertices, &indices))
        return;
    if (vertices == nullptr || indices == nullptr)
    {
        vbo.ReleaseChunk(0, 0);
        return;
    }
    WriteSpriteGeometry(vertices, static_cast<uint16_t*>(indices), kIdentityMatrix, rd.vertices.data(), vertexCount, rd.indices.data(),
                        indexCount, color.GetPacked(), 0, mask);
    // The chunk is released with the counts written before it is drawn. The properties are set in
    // between so that they apply to this draw.
    vbo.ReleaseChunk(vertexCount, indexCount);
    if (properties != nullptr)
        device.SetMaterialProperties(*properties);
    vbo.DrawChunk(channels);
}

namespace
{
template<class T>
using TempVector = std::vector<T, StlAllocatorWithLabel<T, kMemTempAlloc>>;

// Each renderer's sprite (null: nothing to draw) and the colour it draws in,
// read in one pass over the renderers: the two fields lie side by side in a
// renderer, which the drawing then need not load again.
struct ResolvedSprites
{
    // Both arrays run parallel to the instances. Where the sprite is null, the colour is left at
    // its default and is not read.
    TempVector<Sprite*> sprites;
    TempVector<ColorRGBA32> colors;
};

// One dynamic batch of sprites resolved by the caller.
void DrawResolvedSprites(const BatchInstanceData* instances, Sprite* const* sprites, const ColorRGBA32* colors, size_t count,
                         uint32_t indexCount, uint32_t vertexCount, const ChannelBindings& channels)
{
    GfxDevice& device = GetGfxDevice();
    // The whole batch draws with the first instance's property block, so the caller must group
    // only renderers whose properties agree.
    if (count != 0)
        if (const ShaderPropertyBlock* block = instances[0].renderer->GetCustomProperties())
            device.SetMaterialProperties(*block);
    // Obtained before the loop so that each sprite can be marked with it, and inserted after the
    // batch ends. The mark tells when the device has finished reading the sprite's geometry.
    const uint32_t fence = device.GetNextCPUFence();
    const uint32_t mask = Sprite::GetVertexChannels(channels.GetSourceMask());
    // The counts reserve room for the whole batch, so they must cover the sum over all sprites
    // drawn below.
    device.BeginDynamicBatching(channels, mask, vertexCount, indexCount, kPrimitiveTriangles);
    for (size_t i = 0; i < count; ++i)
    {
        Sprite* sprite = sprites[i];
        if (sprite == nullptr)
            continue;
        sprite->SetRenderFence(fence);
        const SpriteRenderData& rd = sprite->GetRenderData();
        device.DynamicBatchSprite(instances[i].xform.GetPtr(), rd.vertices.data(), uint32_t(rd.vertices.size()), rd.indices.data(),
                                  uint32_t(rd.indices.size()), colors[i]);
    }
    device.SetObjectInverseScale(1.0f);
    device.EndDynamicBatching(0);
    device.InsertCPUFence();
}

// The instances must all belong to SpriteRenderers, since the casts are unchecked.
ResolvedSprites ResolveSprites(const BatchInstanceData* instances, size_t count)
{
    ResolvedSprites resolved;
    resolved.sprites.resize(count);
    resolved.colors.resize(count);
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < count; ++i)
    {
        // Requests the fields of the renderer eight places ahead, so they can arrive before the
        // loop gets there. The test skips this for the last eight instances, where it would read
        // past the array.
        if (i + kAhead < count)
            static_cast<const SpriteRenderer*>(instances[i + kAhead].renderer)->PrefetchSpriteFields();
        const auto& renderer = *static_cast<const SpriteRenderer*>(instances[i].renderer);
        // The const is cast away because drawing later marks the sprite with a render fence.
        Sprite* sprite = const_cast<Sprite*>(DrawableSprite(renderer));
        resolved.sprites[i] = sprite;
        if (sprite != nullptr)
            resolved.colors[i] = renderer.GetActiveColor();
    }
    return resolved;
}
} // namespace

// Resolves all instances first, then draws the planned runs in order, so sprites keep their queue
// order across batches.
void SpriteRenderer::DrawBatch(const BatchInstanceData* instances, size_t count, const ChannelBindings& channels)
{
    // Each renderer's sprite is resolved once for the sizes and the drawing.
    const ResolvedSprites resolved = ResolveSprites(instances, count);
    // Entries start as 0 and 0, which is what the planner expects for an instance without a
    // drawable sprite.
    TempVector<SpriteGeometrySize> sizes(count);
    for (size_t i = 0; i < count; ++i)
        if (const Sprite* sprite = resolved.sprites[i])
            sizes[i] = SpriteGeometrySize{uint32_t(sprite->GetRenderData().indices.size()), uint32_t(sprite->GetRenderData().vertices.size())};
    std::vector<SpriteBatchRange> ranges;
    PlanSpriteBatches(sizes.data(), count, ranges);
    // A range indexes the instances, sprites and colours alike, so all three are shifted by the
    // same first.
    for (const SpriteBatchRange& range : ranges)
        DrawResolvedSprites(instances + range.first, resolved.sprites.data() + range.first, resolved.colors.data() + range.first,
                            range.count, range.indexCount, range.vertexCount, channels);
}

// Draws everything as one batch without splitting it. The caller supplies the totals and keeps
// them within the batch limits.
void SpriteRenderer::DrawSpriteBatch(const BatchInstanceData* instances, size_t count, uint32_t indexCount, uint32_t vertexCount,
                                     const ChannelBindings& channels)
{
    const ResolvedSprites resolved = ResolveSprites(instances, count);
    DrawResolvedSprites(instances, resolved.sprites.data(), resolved.colors.data(), count, indexCount, vertexCount, channels);
}

Material* SpriteRenderer::GetDefaultSpriteMaterial() { return s_DefaultSpriteMaterial; }

void SpriteRenderer::LoadDefaultSpriteMaterial()
{
    // The cast leaves the pointer empty if the resource is not found or is not a Material.
    s_DefaultSpriteMaterial = dynamic_cast<Material*>(GetBuiltinResourceManager().GetResource(Material::kClassID, "Sprites-Default.mat"));
}

void SpriteRenderer::InitializeClass()
{
    CallbackList& graphics = GetGlobalCallbackList(kDidInitializeGraphicsCallbacks);
    // Unregistering first keeps a single registration if the class is initialised more than once.
    graphics.Unregister(&SpriteRenderer::LoadDefaultSpriteMaterial);
    graphics.Register(&SpriteRenderer::LoadDefaultSpriteMaterial);
    SetRendererBatchDrawer(kRendererSprite, &SpriteRenderer::DrawBatch);
}

// Undoes InitializeClass, so neither the callback list nor the batch drawer table still points at
// this class.
void SpriteRenderer::CleanupClass()
{
    GetGlobalCallbackList(kDidInitializeGraphicsCallbacks).Unregister(&SpriteRenderer::LoadDefaultSpriteMaterial);
    SetRendererBatchDrawer(kRendererSprite, nullptr);
    s_DefaultSpriteMaterial = PPtr<Material>();
}

// Only red, green and blue are converted; alpha is coverage, not light, and stays as it is. The
// conversion happens in floats, before the colour is packed to 8 bits per channel.
ColorRGBA32 SpriteRenderer::GetActiveColor() const
{
    ColorRGBAf c = m_Color;
    if (GetActiveColorSpace() == 1)
    {
        c.r = SpriteGammaToLinear(c.r);
        c.g = SpriteGammaToLinear(c.g);
        c.b = SpriteGammaToLinear(c.b);
    }
    return ColorRGBA32(c);
}

void SpriteRenderer::GetGeometrySizes(uint32_t& indexCount, uint32_t& vertexCount) const
{
    indexCount = 0;
    vertexCount = 0;
    const Sprite* sprite = m_Sprite;
    if (sprite == nullptr || sprite->GetRenderData().indices.empty())
        return;
    indexCount = uint32_t(sprite->GetRenderData().indices.size());
    vertexCount = uint32_t(sprite->GetRenderData().vertices.size());
}

void SpriteRenderer::UpdateLocalAABB()
{
    const Sprite* sprite = m_Sprite;
    m_LocalAABB = sprite != nullptr ? sprite->GetBounds() : AABB::zero;
}

// The local-to-world matrix is recomputed only when the transform is dirty, but the world bounds
// on each call.
void SpriteRenderer::UpdateTransformInfo()
{
    Transform& t = GetRenderingTransform();
    if (m_TransformDirty)
    {
        const int type = t.ComputeLocalToWorldMatrix(m_WorldMatrix);
        // The scale is already in the matrix, so no separate correction is left to apply.
        m_InverseScale = 1.0f;
        // Sprites keep their scale in the matrix and are always drawn as if
        // non-uniformly scaled, so the device renormalises their normals.
        m_TransformType = (type & ~int(kNormalizationModeMask)) | kNonUniformScaleTransform;
    }
    // The local box has to be fresh before it is transformed into the world box below.
    if (m_BoundsDirty)
        UpdateLocalAABB();
    TransformAABBByCorners(m_LocalAABB, m_WorldMatrix, m_WorldAABB);
}
