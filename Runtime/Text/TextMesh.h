#pragma once
#include <string>

#include "Runtime/Core/Color.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Transfer/SerializeTraits.h"

class Font;
class Mesh;

// A text shown in the scene: the component fills its own mesh from the text
// generator and hands it to the game object's mesh renderer.
class TextMesh : public Component
{
public:
    TEVLO_CLASS(TextMesh, Component)
    TextMesh(MemoryLabel label, ObjectCreationMode mode);
    ~TextMesh() override;
    void Reset() override;
    void AwakeFromLoad(int awakeMode) override;
    TEVLO_DECLARE_TRANSFERS();

    static void InitializeClass();
    static void CleanupClass() {}

    void ApplyToMesh();
    Mesh* GetMesh();
    // The font, or the built-in "Arial.ttf" when none is set.
    Font* GetFont() const;
    void SetupMeshRenderer();

    // The script setters: each does nothing when the value is unchanged.
    const std::string& GetText() const { return m_Text; }
    void SetText(const std::string& text);
    void SetFont(PPtr<Font> font);
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int size);
    int GetFontStyle() const { return m_FontStyle; }
    void SetFontStyle(int style);
    int GetAnchor() const { return m_Anchor; }
    void SetAnchor(int anchor);
    int GetAlignment() const { return m_Alignment; }
    void SetAlignment(int alignment);
    ColorRGBA32 GetColor() const { return m_Color; }
    void SetColor(ColorRGBA32 color);
    float GetCharacterSize() const { return m_CharacterSize; }
    void SetCharacterSize(float size);
    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing);
    float GetOffsetZ() const { return m_OffsetZ; }
    void SetOffsetZ(float offset);
    float GetTabSize() const { return m_TabSize; }
    void SetTabSize(float size);
    bool GetRichText() const { return m_RichText; }
    void SetRichText(bool rich);
    // How many times the mesh was regenerated (for tests).
    int GetApplyCount() const { return m_ApplyCount; }

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);

    std::string m_Text;
    float m_OffsetZ = 0.0f;
    float m_CharacterSize = 1.0f;
    float m_LineSpacing = 1.0f;
    int16_t m_Anchor = 0;
    int16_t m_Alignment = 0;
    float m_TabSize = 4.0f;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    bool m_RichText = true;
    PPtr<Font> m_Font;
    ColorRGBA32 m_Color{255, 255, 255, 255};
    Mesh* m_Mesh = nullptr;
    int m_ApplyCount = 0;
};
