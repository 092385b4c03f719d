#pragma once
#include <cstdint>
#include "Libraries/Glyphwell/GlyphwellFont.h"
#include "Libraries/Glyphwell/RichTextTags.h"
#include "Libraries/Glyphwell/TextRecords.h"
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Rendering/MeshScriptClasses.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

// Glyx.Glyphwell: the script component through which every text is drawn.
// Setters only mark the component dirty; the mesh of glyph quads is rebuilt
// in OnWillRenderObject, when a camera is about to draw the object.
namespace Glyx
{
enum AlignmentTypes : int32_t
{
    kAlignLeft = 0,
    kAlignCenter = 1,
    kAlignRight = 2,
    kAlignJustified = 3
};
enum AnchorPositions : int32_t
{
    kAnchorTopLeft = 0,
    kAnchorTop,
    kAnchorTopRight,
    kAnchorLeft,
    kAnchorCenter,
    kAnchorRight,
    kAnchorBottomLeft,
    kAnchorBottom,
    kAnchorBottomRight,
    kAnchorBaseLine
};
enum TextureMappingOptions : int32_t
{
    kMappingCharacter = 0,
    kMappingLine = 1,
    kMappingParagraph = 2,
    kMappingMatchAspect = 3
};
// Scripts see it nested in the component, as Glyphwell/TextInputSources.
enum TextInputSources : int32_t
{
    kInputText = 0,
    kInputSetText = 1,
    kInputSetCharArray = 2
};
// Declared for scripts; no field of the component uses them.
enum MaskingTypes : int32_t
{
    kMaskOff = 0,
    kMaskHard = 1,
    kMaskSoft = 2
};
enum MaskingOffsetMode : int32_t
{
    kMaskOffsetPercentage = 0,
    kMaskOffsetPixel = 1
};

struct Glyx_AdvancedLayout;

struct Glyphwell : TevloEngine::MonoBehaviour
{
    // Stored (serialized) settings and flags.
    ScriptString* m_text;
    GlyphwellFont* m_fontAsset;
    TevloEngine::Material* m_fontMaterial;
    TevloEngine::Material* m_sharedMaterial;
    bool m_isOverlay;
    TevloEngine::Color32 m_fontColor;
    TevloEngine::Color32 m_faceColor;
    TevloEngine::Color32 m_outlineColor;
    float m_outlineWidth;
    float m_fontSize;
    float m_currentFontSize;
    float m_characterSpacing;
    float m_lineLength;
    TevloEngine::Vector4 m_textRectangle;
    float m_lineSpacing;
    AnchorPositions m_anchor;
    AlignmentTypes m_lineJustification;
    bool m_enableKerning;
    bool m_anchorDampening;
    bool m_overrideHtmlColors;
    bool m_enableExtraPadding;
    bool checkPaddingRequired;
    bool m_enableWordWrapping;
    float m_wordWrappingRatios;
    TextureMappingOptions m_horizontalMapping;
    TextureMappingOptions m_verticalMapping;
    bool isAffectingWordWrapping;
    bool isInputParsingRequired;
    bool havePropertiesChanged;
    bool hasFontAssetChanged;
    bool m_isRichText;
    TextInputSources m_inputSource;

    // Working state.
    ScriptString* old_text;
    float old_arg0, old_arg1, old_arg2;
    int32_t m_fontIndex;
    float m_fontScale;
    TevloEngine::Vector3 m_lossyScale;
    ScriptArrayOf<int32_t>* m_text_buffer;
    float max_LineWrapLength;
    TevloEngine::Vector3 m_anchorOffset;
    TextInfo* m_textInfo;
    // The last tag read, as the parser copied it, 0 after it.
    ScriptArrayOf<char16_t>* m_htmlTag;
    TevloEngine::Renderer* m_renderer;
    TevloEngine::MeshFilter* m_meshFilter;
    TevloEngine::Mesh* m_mesh;
    TevloEngine::Transform* m_transform;
    ScriptArrayOf<TevloEngine::Vector2>* m_spacePositions;
    float m_padding;
    TevloEngine::Vector4 m_alignmentPadding;
    bool m_isUsingBold;
    bool m_isFirstAllocation;
    int32_t m_max_characters;
    int32_t m_max_numberOfLines;
    ScriptArrayOf<int32_t>* m_char_buffer;
    ScriptArrayOf<char16_t>* m_input_CharArray;
    int32_t m_charArray_Length;
    GlyphInfo* m_cached_GlyphInfo;
    GlyphInfo* m_cached_Underline_GlyphInfo;
    WordWrapState m_SaveWordWrapState;
    ScriptArrayOf<TevloEngine::Vector3>* m_vertices;
    ScriptArrayOf<TevloEngine::Vector3>* m_normals;
    ScriptArrayOf<TevloEngine::Vector4>* m_tangents;
    ScriptArrayOf<TevloEngine::Vector2>* m_uvs;
    ScriptArrayOf<TevloEngine::Vector2>* m_uv2s;
    ScriptArrayOf<TevloEngine::Color32>* m_vertColors;
    ScriptArrayOf<int32_t>* m_triangles;
    TevloEngine::Bounds m_default_bounds;
    bool m_ignoreCulling;
    bool m_isOrthographic;
    int32_t m_sortingLayerID;
    int32_t m_sortingOrder;
    int32_t m_maxVisibleCharacters;
    int32_t m_maxVisibleLines;
    ScriptArrayOf<GlyphwellFont*>* m_fontAssetArray;
    ScriptListOf<TevloEngine::Material*>* m_sharedMaterials;
    int32_t m_selectedFontAsset;
    Glyx_AdvancedLayout* m_advancedLayoutComponent;
    bool m_isAdvanceLayoutComponentPresent;
    Glyx_MeshInfo m_meshInfo;
    // The tag parser's view of the text state: current style, colour, size,
    // pen and the last position and space values (not stored).
    RichTextState m_tagState;
    // Start value of extent minima.
    TevloEngine::Vector2 k_InfinityVector;
    // The number formatting's rounding offsets, 0.5 x 10^-i for i = 0..9.
    ScriptArrayOf<float>* k_Power;

    void Construct();

    // Properties.
    ScriptString* get_text() { return m_text; }
    void set_text(ScriptString* value);
    GlyphwellFont* get_font() { return m_fontAsset; }
    void set_font(GlyphwellFont* value);
    TevloEngine::Color32 get_color() { return m_fontColor; }
    void set_color(TevloEngine::Color32 value);
    TevloEngine::Color32 get_faceColor() { return m_faceColor; }
    void set_faceColor(TevloEngine::Color32 value);
    TevloEngine::Color32 get_outlineColor() { return m_outlineColor; }
    void set_outlineColor(TevloEngine::Color32 value);
    float get_outlineWidth() { return m_outlineWidth; }
    void set_outlineWidth(float value);
    float get_fontSize() { return m_fontSize; }
    void set_fontSize(float value);
    float get_characterSpacing() { return m_characterSpacing; }
    void set_characterSpacing(float value);
    float get_lineLength() { return m_lineLength; }
    void set_lineLength(float value);
    float get_lineSpacing() { return m_lineSpacing; }
    void set_lineSpacing(float value);
    AnchorPositions get_anchor() { return m_anchor; }
    void set_anchor(AnchorPositions value);
    AlignmentTypes get_alignment() { return m_lineJustification; }
    void set_alignment(AlignmentTypes value);
    bool get_enableKerning() { return m_enableKerning; }
    void set_enableKerning(bool value);
    bool get_richText() { return m_isRichText; }
    void set_richText(bool value);
    bool get_overrideColorTags() { return m_overrideHtmlColors; }
    void set_overrideColorTags(bool value);
    bool get_extraPadding() { return m_enableExtraPadding; }
    void set_extraPadding(bool value);
    bool get_enableWordWrapping() { return m_enableWordWrapping; }
    void set_enableWordWrapping(bool value);
    bool get_isOrthographic() { return m_isOrthographic; }
    void set_isOrthographic(bool value);
    int32_t get_maxVisibleCharacters() { return m_maxVisibleCharacters; }
    void set_maxVisibleCharacters(int32_t value);
    int32_t get_maxVisibleLines() { return m_maxVisibleLines; }
    void set_maxVisibleLines(int32_t value);
    bool get_isOverlay() { return m_isOverlay; }
    void set_isOverlay(bool value);
    int32_t get_sortingOrder() { return m_sortingOrder; }
    void set_sortingOrder(int32_t value);
    void set_isAdvancedLayoutComponentPresent(bool value);
    bool get_anchorDampening() { return m_anchorDampening; }
    void set_anchorDampening(bool value);
    TextureMappingOptions get_horizontalMapping() { return m_horizontalMapping; }
    void set_horizontalMapping(TextureMappingOptions value);
    TextureMappingOptions get_verticalMapping() { return m_verticalMapping; }
    void set_verticalMapping(TextureMappingOptions value);
    bool get_ignoreVisibility() { return m_ignoreCulling; }
    void set_ignoreVisibility(bool value);
    TevloEngine::Vector4 get_textRectangle() { return m_textRectangle; }
    void set_textRectangle(TevloEngine::Vector4 value);
    int32_t get_sortingLayerID() { return m_sortingLayerID; }
    void set_sortingLayerID(int32_t value);
    TevloEngine::Material* get_fontMaterial() { return ScriptNullCheck(m_renderer)->get_material(); }
    void set_fontMaterial(TevloEngine::Material* value);
    TevloEngine::Material* get_fontSharedMaterial() { return ScriptNullCheck(m_renderer)->get_sharedMaterial(); }
    void set_fontSharedMaterial(TevloEngine::Material* value);
    void SetFontMaterial(TevloEngine::Material* mat);
    void SetSharedFontMaterial(TevloEngine::Material* mat);
    ScriptArrayOf<Glyx_CharacterInfo>* get_characterInfo() { return ScriptNullCheck(m_textInfo)->characterInfo; }
    Glyx_MeshInfo get_meshInfo() { return m_meshInfo; }
    TevloEngine::Bounds get_bounds() { return m_mesh != nullptr ? m_mesh->get_bounds() : TevloEngine::Bounds{}; }
    ScriptArrayOf<TevloEngine::Vector2>* get_spacePositions() { return m_spacePositions; }
    TextInfo* get_textInfo() { return m_textInfo; }
    TevloEngine::Mesh* get_mesh() { return m_mesh; }

    // Messages.
    void Awake();
    void OnEnable() {}
    void OnDisable() {}
    void OnDestroy() {}
    void Reset();
    void OnWillRenderObject();

    // The number-formatting input: "{0}" to "{2}" with optional decimals; a
    // call with the same format and arguments changes nothing.
    void SetText(ScriptString* text, float arg0, float arg1, float arg2);
    void SetText1(ScriptString* text, float arg0) { SetText(text, arg0, 255.0f, 255.0f); }
    void SetText2(ScriptString* text, float arg0, float arg1) { SetText(text, arg0, arg1, 255.0f); }
    // A caller's characters straight into the layout's buffer.
    void SetCharArray(ScriptArrayOf<char16_t>* charArray);

    void ForceMeshUpdate();
    void ScheduleUpdate() {}
    void UpdateMask() {}
    void LoadFontAsset();
    void UpdateFontAsset() { LoadFontAsset(); }
    void UpdateMeshPadding();
    void SetOutlineThickness(float thickness);
    void SetFaceColor(TevloEngine::Color32 color);
    void SetOutlineColor(TevloEngine::Color32 color);
    void SetShaderType();
    // "_PerspectiveFilter": none for an orthographic camera.
    void SetPerspectiveCorrection();

    // The conversions of the inputs into the layout's buffer, as scripts
    // call them (the buffer passed by reference, replaced when too small).
    void StringToCharArrayRef(ScriptString* text, ScriptArrayOf<int32_t>** chars);
    void SetTextArrayToCharArrayRef(ScriptArrayOf<char16_t>* charArray, ScriptArrayOf<int32_t>** charBuffer);
    void AddFloatToCharArrayRef(float number, int32_t* index, int32_t precision);
    void AddIntToCharArrayRef(int32_t number, int32_t* index, int32_t precision);
    // The tag parser over a whole buffer, from just after a '<'.
    bool ValidateHtmlTagRef(ScriptArrayOf<int32_t>* chars, int32_t startIndex, int32_t* endIndex);
    // The tag parser's number readers over a script's character array; an
    // index outside the array is the runtime's index-out-of-range error.
    int32_t HexToIntRef(char16_t hex);
    TevloEngine::Color32 HexCharsToColorRef(ScriptArrayOf<char16_t>* hexChars);
    float ConvertToFloatRef(ScriptArrayOf<char16_t>* chars, int32_t startIndex, int32_t endIndex, int32_t decimalPointIndex);
    TevloEngine::Vector2 PackUVRef(float x, float y, float scale);
    // One underline at vertex `index`, which advances by 12; when the
    // arrays had to grow first, the text is laid out again.
    void DrawUnderlineMeshRef(TevloEngine::Vector3 start, TevloEngine::Vector3 end, int32_t* index);

    // The buffers Awake makes; a component made without a game object (the
    // tests' layout tables) calls it directly.
    void AllocateBuffers();
    // The input converted into m_char_buffer by its source.
    void ConvertInput();

    // The measuring pass: the layout's character loop over `text`, giving
    // character and line records only (null for an empty text, a missing
    // font and a line that cannot be wrapped).
    TextInfo* GetTextInfo(ScriptString* text);
    // Stores records and vertex arrays made elsewhere as the text's own.
    void UpdateMeshData(ScriptArrayOf<Glyx_CharacterInfo>* characterInfo, int32_t characterCount, TevloEngine::Mesh* mesh,
        ScriptArrayOf<TevloEngine::Vector3>* vertices, ScriptArrayOf<TevloEngine::Vector2>* uv0s,
        ScriptArrayOf<TevloEngine::Vector2>* uv2s, ScriptArrayOf<TevloEngine::Color32>* vertexColors,
        ScriptArrayOf<TevloEngine::Vector3>* normals, ScriptArrayOf<TevloEngine::Vector4>* tangents);

    // Layout (first pass), alignment and mesh output (second pass).
    void GenerateTextMesh();
    void SetArraySizes(ScriptArrayOf<int32_t>* chars);
    int32_t GetArraySizes(ScriptArrayOf<int32_t>* chars);
    void ResizeLineExtents(int32_t size);
    void SetMeshArrays(int32_t size);
    // False when the arrays had to grow (the layout then runs again).
    bool DrawUnderlineMesh(TevloEngine::Vector3 start, TevloEngine::Vector3 end, int32_t& index);

private:
    void GenerateTextMeshOnce(int32_t depth);
    void MeasurePadding();
    // The glyph a code is laid out with: its own, else 'X' (code becomes 88,
    // missing set), else none.
    GlyphInfo* LookUpGlyph(int32_t& code, bool& missing);
    // LookUpGlyph, warning when the font lacks the character.
    GlyphInfo* LookUpGlyphWarning(int32_t& code, bool& missing);
    // The advance after an accepted tag: a tab stop or spacing the tag set,
    // in widths of the underline glyph; else `xAdvance` unchanged.
    float AdvanceAfterTag(float xAdvance) const;
    bool AcceptTag(const int32_t* chars, int32_t length, int32_t start, int32_t& end);
    float LossyScaleZ();
    void ClearMeshVertices();
};

void RegisterTextComponentClass(ScriptImage* image);
} // namespace Glyx
