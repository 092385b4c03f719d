#pragma once
#include <cstdint>
#include "Libraries/UI/Masking.h"
#include "ScriptApi/Text/TextScriptClasses.h"

struct ScriptImage;

// TevloEngine.UI.Text: a string in a font, laid out by the engine's text
// generator from the FontData record, the colour and the rect; and the
// tracker that tells every text of a dynamic font when that font's glyph
// texture was rebuilt, so that their texture coordinates follow.
namespace TevloEngine::UI
{
constexpr int32_t kMaxFontSize = 300;

struct FontData
{
    Font* m_Font;
    int32_t m_FontSize;
    FontStyle m_FontStyle;
    bool m_BestFit;
    int32_t m_MinSize;
    int32_t m_MaxSize;
    TextAnchor m_Alignment;
    bool m_RichText;
    HorizontalWrapMode m_HorizontalOverflow;
    VerticalWrapMode m_VerticalOverflow;
    float m_LineSpacing;

    static FontData get_defaultFontData();
    // Plain accessors: a record on its own has nothing to mark dirty.
    Font* get_font() { return m_Font; }
    void set_font(Font* v) { m_Font = v; }
    int32_t get_fontSize() { return m_FontSize; }
    void set_fontSize(int32_t v) { m_FontSize = v; }
    FontStyle get_fontStyle() { return m_FontStyle; }
    void set_fontStyle(FontStyle v) { m_FontStyle = v; }
    bool get_bestFit() { return m_BestFit; }
    void set_bestFit(bool v) { m_BestFit = v; }
    int32_t get_minSize() { return m_MinSize; }
    void set_minSize(int32_t v) { m_MinSize = v; }
    int32_t get_maxSize() { return m_MaxSize; }
    void set_maxSize(int32_t v) { m_MaxSize = v; }
    TextAnchor get_alignment() { return m_Alignment; }
    void set_alignment(TextAnchor v) { m_Alignment = v; }
    bool get_richText() { return m_RichText; }
    void set_richText(bool v) { m_RichText = v; }
    HorizontalWrapMode get_horizontalOverflow() { return m_HorizontalOverflow; }
    void set_horizontalOverflow(HorizontalWrapMode v) { m_HorizontalOverflow = v; }
    VerticalWrapMode get_verticalOverflow() { return m_VerticalOverflow; }
    void set_verticalOverflow(VerticalWrapMode v) { m_VerticalOverflow = v; }
    float get_lineSpacing() { return m_LineSpacing; }
    void set_lineSpacing(float v) { m_LineSpacing = v; }
    void OnBeforeSerialize() {}
    // The three sizes clamp to 0..300; a line spacing that is not a number
    // becomes 1.
    void OnAfterDeserialize();
};

struct Text : MaskableGraphic
{
    static Material* s_DefaultText;

    FontData m_FontData;
    ScriptString* m_Text;
    TextGenerator* m_TextCache;
    TextGenerator* m_TextCacheForLayout;
    bool m_DisableFontTextureChangedCallback;

    void Construct();
    TextGenerator* get_cachedTextGenerator();
    TextGenerator* get_cachedTextGeneratorForLayout();
    Material* get_defaultMaterial();
    Texture* get_mainTexture();
    void FontTextureChanged();
    Font* get_font() { return m_FontData.m_Font; }
    void set_font(Font* value);
    ScriptString* get_text() { return m_Text; }
    void set_text(ScriptString* value);
    int32_t get_fontSize() { return m_FontData.m_FontSize; }
    void set_fontSize(int32_t value);
    TextAnchor get_alignment() { return m_FontData.m_Alignment; }
    void set_alignment(TextAnchor value);
    bool get_supportRichText() { return m_FontData.m_RichText; }
    void set_supportRichText(bool value);
    float get_lineSpacing() { return m_FontData.m_LineSpacing; }
    void set_lineSpacing(float value);
    HorizontalWrapMode get_horizontalOverflow() { return m_FontData.m_HorizontalOverflow; }
    void set_horizontalOverflow(HorizontalWrapMode value);
    VerticalWrapMode get_verticalOverflow() { return m_FontData.m_VerticalOverflow; }
    void set_verticalOverflow(VerticalWrapMode value);
    FontStyle get_fontStyle() { return m_FontData.m_FontStyle; }
    void set_fontStyle(FontStyle value);
    bool get_resizeTextForBestFit() { return m_FontData.m_BestFit; }
    void set_resizeTextForBestFit(bool value);
    int32_t get_resizeTextMinSize() { return m_FontData.m_MinSize; }
    void set_resizeTextMinSize(int32_t value);
    int32_t get_resizeTextMaxSize() { return m_FontData.m_MaxSize; }
    void set_resizeTextMaxSize(int32_t value);
    float get_pixelsPerUnit();
    TextGenerationSettings GetGenerationSettings(Vector2 extents);
    static Vector2 GetTextAnchorPivot(TextAnchor anchor);
    void UpdateGeometry();
    void OnFillVBO(UIVertexList* vbo);
    void OnEnable();
    void OnDisable();

    void CalculateLayoutInputHorizontal() {}
    void CalculateLayoutInputVertical() {}
    float get_minWidth() { return 0.0f; }
    float get_preferredWidth();
    float get_flexibleWidth() { return -1.0f; }
    float get_minHeight() { return 0.0f; }
    float get_preferredHeight();
    float get_flexibleHeight() { return -1.0f; }
    int32_t get_layoutPriority() { return 0; }

    void MarkChanged();
};

// Per font, the texts that use it.
struct FontUpdateTracker : ScriptObject
{
    static ScriptDictionaryOf<Font*, ScriptListOf<Text*>*>* m_Tracked;

    static void TrackText(Text* t);
    static void UntrackText(Text* t);
    // The font's texture-rebuild callback: every tracked text of the font
    // is told, over a snapshot of the list taken when the walk starts. A
    // rebuild of the same font during the walk (a text regenerating inside
    // it) is told in one more walk after this one, and at most one.
    static FontTextureRebuildCallback* RebuildForFont(Font* f);
    static void RebuildTextsOf(Font* f);
};

// The callback's target: the font it was made for.
struct FontRebuildListener : ScriptObject
{
    Font* font;
    void Rebuilt() { FontUpdateTracker::RebuildTextsOf(font); }
};

void RegisterTextClasses(ScriptImage* image);
} // namespace TevloEngine::UI
