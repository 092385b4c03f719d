#pragma once
#include "Runtime/Core/Color.h"
#include "Runtime/Meshes/Renderer.h"

class Material;
class ShaderPropertyBlock;
class Sprite;
class Texture2D;
struct BatchInstanceData;
struct SpriteVertex;

// Draws one sprite in the plane of its game object with a tint colour.
class SpriteRenderer : public Renderer
{
public:
    TEVLO_CLASS(SpriteRenderer, Renderer)
    SpriteRenderer(MemoryLabel label, ObjectCreationMode mode);
    void AwakeFromLoad(int awakeMode) override;
    void Reset() override;
    TEVLO_DECLARE_TRANSFERS();

    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;
    // One sprite through the dynamic buffer in local space; the caller has
    // set the object matrix.
    void Render(int subsetIndex, const ChannelBindings& channels) override;
    // After the component is added: one material slot holding the default
    // sprite material.
    void ResetFromContext() override;

    PPtr<Sprite> GetSprite() const { return m_Sprite; }
    void SetSprite(PPtr<Sprite> sprite);
    const ColorRGBAf& GetColor() const { return m_Color; }
    // Starts loading the sprite reference and the colour, for loops over
    // many renderers.
    void PrefetchSpriteFields() const
    {
        __builtin_prefetch(&m_Sprite);
        __builtin_prefetch(reinterpret_cast<const char*>(&m_Color + 1) - 1);
    }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    // The tint in the active colour space, as vertices carry it.
    ColorRGBA32 GetActiveColor() const;
    // Both 0 without a sprite or with an empty one.
    void GetGeometrySizes(uint32_t& indexCount, uint32_t& vertexCount) const;
    // Both null without a sprite or without indices.
    void GetGeometryData(const SpriteVertex*& vertices, const uint16_t*& indices) const;
    // The sprite's texture and texel size into the renderer's property block.
    void UpdatePropertyBlock();
    static void SetTextureProperties(ShaderPropertyBlock& block, Texture2D* texture);

    // Two or more queued sprite renderers with one set of channels: runs of
    // at most 2048 indices, each one dynamic batch.
    static void DrawBatch(const BatchInstanceData* instances, size_t count, const ChannelBindings& channels);
    static void DrawSpriteBatch(const BatchInstanceData* instances, size_t count, uint32_t indexCount, uint32_t vertexCount,
                                const ChannelBindings& channels);

    // The built-in "Sprites-Default.mat", looked up once graphics are up.
    static Material* GetDefaultSpriteMaterial();
    static void LoadDefaultSpriteMaterial();
    static void InitializeClass();
    static void CleanupClass();

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);

    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
};

// sRGB to linear for one channel.
float SpriteGammaToLinear(float c);

// One sprite's geometry through the dynamic buffer in local space, with the
// vertex colour given and the renderer's properties (or none); the caller
// has set the object matrix. Nothing for a sprite without geometry.
void DrawSpriteInLocalSpace(const Sprite& sprite, ColorRGBA32 color, const ShaderPropertyBlock* properties, const ChannelBindings& channels);
