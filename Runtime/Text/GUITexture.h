#pragma once
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Rect.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Text/GUIElement.h"
#include "Runtime/Transfer/SerializeTraits.h"

class Material;
class Shader;
class Texture;
namespace Prismcode
{
class PropertySheet;
}

// A screen-space image: the transform's position and scale (viewport units)
// and a pixel inset give a rectangle in camera pixels, filled with the
// texture, tinted and nine-sliced by pixel borders.
class GUITexture : public GUIElement
{
public:
    TEVLO_CLASS(GUITexture, GUIElement)
    GUITexture(MemoryLabel label, ObjectCreationMode mode);
    ~GUITexture() override;
    void Reset() override;
    void AwakeFromLoad(int awakeMode) override;
    TEVLO_DECLARE_TRANSFERS();

    void RenderGUIElement(const Rectf& cameraRect) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    const Rectf& GetPixelInset() const { return m_PixelInset; }
    void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }
    void SetBorders(int left, int right, int top, int bottom)
    {
        m_LeftBorder = left;
        m_RightBorder = right;
        m_TopBorder = top;
        m_BottomBorder = bottom;
    }
    const Prismcode::PropertySheet* GetPropertySheet() const { return m_Sheet; }

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    void UpdatePropertySheet();
    void CacheTextureSize();

    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color{0.5f, 0.5f, 0.5f, 0.5f};
    Rectf m_PixelInset;
    int32_t m_LeftBorder = 0;
    int32_t m_RightBorder = 0;
    int32_t m_TopBorder = 0;
    int32_t m_BottomBorder = 0;
    Prismcode::PropertySheet* m_Sheet = nullptr;
    int m_CachedWidth = 0;
    int m_CachedHeight = 0;
    int m_CachedMipSkip = 0;
};

// The GUI texture shader ("Internal-GUITexture.shader"), looked up once.
Shader* GetGUITextureShader();
