#pragma once
#include <string>

#include "Runtime/Core/Color.h"
#include "Runtime/Core/Vector2.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Text/GUIElement.h"
#include "Runtime/Transfer/SerializeTraits.h"

class Font;
class Material;
class TextMeshGenerator;

// A screen-space text: its transform's position (viewport units) places a
// laid-out text, pixel-correct at a rounded camera pixel, or scaled with the
// transform and the font's pixel scale.
class GUIText : public GUIElement
{
public:
    TEVLO_CLASS(GUIText, GUIElement)
    GUIText(MemoryLabel label, ObjectCreationMode mode);
    void Reset() override;
    TEVLO_DECLARE_TRANSFERS();

    void RenderGUIElement(const Rectf& cameraRect) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    // The font and material to draw with (the built-in font and its
    // material by default); false, after a message, without them.
    bool GetFontAndMaterial(Font*& font, Material*& material);
    // The text's own material; null when it draws with its font's.
    Material* GetMaterial();
    void SetMaterial(PPtr<Material> material) { m_Material = material; }

    const std::string& GetText() const { return m_Text; }
    void SetText(const std::string& text) { m_Text = text; }
    PPtr<Font> GetFontReference() const { return m_Font; }
    void SetFont(PPtr<Font> font) { m_Font = font; }
    int GetAnchor() const { return m_Anchor; }
    void SetAnchor(int anchor) { m_Anchor = int16_t(anchor); }
    int GetAlignment() const { return m_Alignment; }
    void SetAlignment(int alignment) { m_Alignment = int16_t(alignment); }
    Vector2f GetPixelOffset() const { return m_PixelOffset; }
    void SetPixelOffset(const Vector2f& offset) { m_PixelOffset = offset; }
    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    float GetTabSize() const { return m_TabSize; }
    void SetTabSize(float size) { m_TabSize = size; }
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size; }
    int GetFontStyle() const { return m_FontStyle; }
    void SetFontStyle(int style) { m_FontStyle = style; }
    ColorRGBA32 GetColor() const { return m_Color; }
    void SetColor(ColorRGBA32 color) { m_Color = color; }
    bool GetPixelCorrect() const { return m_PixelCorrect; }
    void SetPixelCorrect(bool on) { m_PixelCorrect = on; }
    bool GetRichText() const { return m_RichText; }
    void SetRichText(bool on) { m_RichText = on; }

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    TextMeshGenerator* Layout(Font& font, float& ox, float& oy);

    std::string m_Text;
    int16_t m_Anchor = 0;
    int16_t m_Alignment = 0;
    Vector2f m_PixelOffset{0.0f, 0.0f};
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    PPtr<Font> m_Font;
    PPtr<Material> m_Material;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    ColorRGBA32 m_Color{255, 255, 255, 255};
    bool m_PixelCorrect = true;
    bool m_RichText = true;
};
