#pragma once
#include "Runtime/Core/Color.h"
#include "Runtime/Meshes/Renderer.h"

class Sprite;

// Draws one sprite in the plane of its game object with a tint colour.
class SpriteRenderer : public Renderer
{
public:
    static constexpr int kClassID = 212;
    SpriteRenderer(MemoryLabel label, ObjectCreationMode mode);
    int GetClassID() const override { return kClassID; }
    void AwakeFromLoad(int awakeMode) override;
    void Reset() override;
    TEVLO_DECLARE_TRANSFERS();

    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;

    PPtr<Sprite> GetSprite() const { return m_Sprite; }
    void SetSprite(PPtr<Sprite> sprite);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    // The tint in the active colour space, as vertices carry it.
    ColorRGBA32 GetActiveColor() const;
    // Both 0 without a sprite or with an empty one.
    void GetGeometrySizes(uint32_t& indexCount, uint32_t& vertexCount) const;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);

    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
};

// sRGB to linear for one channel.
float SpriteGammaToLinear(float c);
