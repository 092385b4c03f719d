#pragma once
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"
#include "ScriptApi/Rendering/MaterialScriptClasses.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Rendering/TextureScriptClasses.h"

struct ScriptClass;
struct ScriptImage;
struct ScriptInternalCallSlot;

// Text a script reaches in "TevloEngine.dll": the font with its rebuild
// callback, glyph records, the 3D text mesh, the screen-space GUI elements
// and their layer, and the UI's text generator with its settings and
// result records.
namespace TevloEngine
{
enum class TextAnchor : int32_t
{
    UpperLeft = 0, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight,
};
enum class FontStyle : int32_t
{
    Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3,
};
enum class VerticalWrapMode : int32_t
{
    Truncate = 0, Overflow = 1,
};
enum class HorizontalWrapMode : int32_t
{
    Wrap = 0, Overflow = 1,
};

struct CharacterInfo
{
    int32_t index;
    Rect uv;
    Rect vert;
    float width;
    int32_t size;
    FontStyle style;
    bool flipped;
};

// CharacterInfo as it crosses to native code by value: the same fields with
// `flipped` widened to 32 bits.
struct CharacterInfoNative
{
    int32_t index;
    Rect uv;
    Rect vert;
    float width;
    int32_t size;
    int32_t style;
    int32_t flipped;
};
// The three adapters of the native form: to native `flipped` is 0 or 1, back
// from native any non-zero value is true, and the release has nothing to
// free.
void CharacterInfoToNative(const CharacterInfo& managed, CharacterInfoNative& native);
void CharacterInfoFromNative(const CharacterInfoNative& native, CharacterInfo& managed);
void CharacterInfoReleaseNative(CharacterInfoNative& native);

struct FontTextureRebuildCallback : ScriptMulticastDelegate
{
    void Invoke();
};

struct Font : Object
{
    FontTextureRebuildCallback* m_FontTextureRebuildCallback;

    Material* get_material();
    bool HasCharacter(char16_t c);
    bool get_dynamic();
    int32_t get_fontSize();
    FontTextureRebuildCallback* get_textureRebuildCallback() { return m_FontTextureRebuildCallback; }
    void set_textureRebuildCallback(FontTextureRebuildCallback* value) { m_FontTextureRebuildCallback = value; }
    void InvokeTextureRebuilt_Internal()
    {
        if (m_FontTextureRebuildCallback != nullptr)
            m_FontTextureRebuildCallback->Invoke();
    }
};

struct TextMesh : Component
{
    void set_text(ScriptString* value);
    Font* get_font();
    void set_font(Font* value);
    void set_fontSize(int32_t value);
    void set_anchor(TextAnchor value);
    Color get_color()
    {
        Color value{};
        INTERNAL_get_color(&value);
        return value;
    }
    void set_color(Color value) { INTERNAL_set_color(&value); }
    void INTERNAL_get_color(Color* value);
    void INTERNAL_set_color(Color* value);
};

struct GUIElement : Component
{
    bool HitTest(Vector3 screenPosition, Camera* camera) { return INTERNAL_CALL_HitTest(this, &screenPosition, camera); }
    bool HitTestScreen(Vector3 screenPosition) { return INTERNAL_CALL_HitTest(this, &screenPosition, nullptr); }
    static bool INTERNAL_CALL_HitTest(GUIElement* self, Vector3* screenPosition, Camera* camera);
};

struct GUIText : GUIElement
{
    Material* get_material();
};

struct GUITexture : GUIElement
{
    Color get_color()
    {
        Color value{};
        INTERNAL_get_color(&value);
        return value;
    }
    void set_color(Color value) { INTERNAL_set_color(&value); }
    void INTERNAL_get_color(Color* value);
    void INTERNAL_set_color(Color* value);
    Texture* get_texture();
    void set_texture(Texture* value);
    Rect get_pixelInset()
    {
        Rect value{};
        INTERNAL_get_pixelInset(&value);
        return value;
    }
    void set_pixelInset(Rect value) { INTERNAL_set_pixelInset(&value); }
    void INTERNAL_get_pixelInset(Rect* value);
    void INTERNAL_set_pixelInset(Rect* value);
};

struct GUILayer : Component
{
    GUIElement* HitTest(Vector3 screenPosition) { return INTERNAL_CALL_HitTest(this, &screenPosition); }
    static GUIElement* INTERNAL_CALL_HitTest(GUILayer* self, Vector3* screenPosition);
};

struct UIVertex
{
    Vector3 position;
    Vector3 normal;
    Color32 color;
    Vector2 uv0;
    Vector2 uv1;
    Vector4 tangent;
};
struct UICharInfo
{
    Vector2 cursorPos;
    float charWidth;
};
struct UILineInfo
{
    int32_t startCharIdx;
    int32_t height;
};

struct TextGenerationSettings
{
    Font* font;
    Color color;
    int32_t fontSize;
    float lineSpacing;
    bool richText;
    float scaleFactor;
    FontStyle fontStyle;
    TextAnchor textAnchor;
    bool resizeTextForBestFit;
    int32_t resizeTextMinSize;
    int32_t resizeTextMaxSize;
    bool updateBounds;
    VerticalWrapMode verticalOverflow;
    HorizontalWrapMode horizontalOverflow;
    Vector2 generationExtents;
    Vector2 pivot;
    bool generateOutOfBounds;

    bool Equals(TextGenerationSettings other);
};

struct TextGenerator : ScriptObject
{
    void* m_Ptr;
    ScriptString* m_LastString;
    TextGenerationSettings m_LastSettings;
    bool m_HasGenerated;
    bool m_LastValid;
    // Copies of the last layout's records, refilled on their first read
    // after a layout; the flags say which ones hold the current layout.
    ScriptListOf<UIVertex>* m_Verts;
    ScriptListOf<UICharInfo>* m_Characters;
    ScriptListOf<UILineInfo>* m_Lines;
    bool m_CachedVerts;
    bool m_CachedCharacters;
    bool m_CachedLines;

    void Construct() { ConstructWithCapacity(50); }
    // Room for `initialCapacity` characters (and the cursor's) before the
    // lists grow.
    void ConstructWithCapacity(int32_t initialCapacity);
    void Init();
    void Dispose_cpp();
    void Dispose() { Dispose_cpp(); }
    void Finalize() { Dispose(); }
    void Invalidate() { m_HasGenerated = false; }
    bool Populate(ScriptString* str, TextGenerationSettings settings);
    bool PopulateAlways(ScriptString* str, TextGenerationSettings settings);
    TextGenerationSettings ValidatedSettings(TextGenerationSettings settings);
    float GetPreferredWidth(ScriptString* str, TextGenerationSettings settings);
    float GetPreferredHeight(ScriptString* str, TextGenerationSettings settings);
    Rect get_rectExtents();
    int32_t get_vertexCount();
    int32_t get_characterCount();
    int32_t get_characterCountVisible();
    int32_t get_lineCount();
    int32_t get_fontSizeUsedForBestFit();
    void GetVerticesInternal(ScriptObject* vertices);
    void GetCharactersInternal(ScriptObject* characters);
    void GetLinesInternal(ScriptObject* lines);
    ScriptArrayOf<UIVertex>* GetVerticesArray();
    ScriptArrayOf<UICharInfo>* GetCharactersArray();
    ScriptArrayOf<UILineInfo>* GetLinesArray();
    ScriptListOf<UIVertex>* get_verts();
    ScriptListOf<UICharInfo>* get_characters();
    ScriptListOf<UILineInfo>* get_lines();
    void GetVertices(ScriptListOf<UIVertex>* vertices) { GetVerticesInternal(vertices); }
    void GetCharacters(ScriptListOf<UICharInfo>* characters) { GetCharactersInternal(characters); }
    void GetLines(ScriptListOf<UILineInfo>* lines) { GetLinesInternal(lines); }
    static bool INTERNAL_CALL_Populate_Internal_cpp(TextGenerator* self, ScriptString* str, Font* font, Color* color, int32_t fontSize,
        float scaleFactor, float lineSpacing, FontStyle style, bool richText, bool resizeTextForBestFit, int32_t resizeTextMinSize,
        int32_t resizeTextMaxSize, int32_t verticalOverFlow, int32_t horizontalOverflow, bool updateBounds, TextAnchor anchor,
        float extentsX, float extentsY, float pivotX, float pivotY, bool generateOutOfBounds);
};

// Registers the classes above.
void RegisterTextScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* component);
// The internal-call slots of these classes (tests check that each resolves).
ScriptInternalCallSlot* const* GetTextInternalCallSlots(size_t& count);
} // namespace TevloEngine
