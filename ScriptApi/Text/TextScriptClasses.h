/*
 * Declares the script-side text and GUI types, with a macro per class that lists its methods once
 * for several uses. Inside a struct the list declares the internal calls, after the struct it
 * declares their entry points, and at registration it becomes the method rows. Hand-written
 * members wrap those internal calls, passing colours, vectors and rectangles by address.
 * TextGenerator also keeps its last input and lazily filled result lists, so its constructor must
 * run before a layout, and a layout before the results mean anything.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"
#include "ScriptApi/Rendering/MaterialScriptClasses.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Rendering/TextureScriptClasses.h"

// Declared outside the namespace on purpose: inside it, these names would introduce two different
// types from the runtime's own.
struct ScriptClass;
struct ScriptImage;

// Text a script reaches in "TevloEngine.dll": the font with its rebuild
// callback, glyph records, the 3D text mesh, the screen-space GUI elements
// and their layer, and the UI's text generator with its settings and
// result records.
namespace TevloEngine
{
// Numbered row by row, three columns to a row, so a value is row * 3 + column: MiddleRight is 1 *
// 3 + 2 = 5. Native code receives these values as integers, so the order can't change alone.
enum class TextAnchor : int32_t
{
    UpperLeft = 0, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight,
};
// Bold and Italic are separate bits, and BoldAndItalic is both together: 1 | 2 = 3.
enum class FontStyle : int32_t
{
    Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3,
};
// Zero is the restricting mode here and in HorizontalWrapMode, so settings filled with zeros
// truncate and wrap.
enum class VerticalWrapMode : int32_t
{
    Truncate = 0, Overflow = 1,
};
enum class HorizontalWrapMode : int32_t
{
    Wrap = 0, Overflow = 1,
};

// The form scripts hold, with a one-byte bool at the end. Native code gets the separate record
// below, so a field added here also needs adding there, in both copy functions and in the
// registration.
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
    // Kept as a plain integer, so that the native record does not depend on the script enum.
    int32_t style;
    int32_t flipped;
};
// The three adapters of the native form: to native `flipped` is 0 or 1, back
// from native any non-zero value is true, and the release has nothing to
// free.
void CharacterInfoToNative(const CharacterInfo& managed, CharacterInfoNative& native);
void CharacterInfoFromNative(const CharacterInfoNative& native, CharacterInfo& managed);
void CharacterInfoReleaseNative(CharacterInfoNative& native);

// A multicast delegate can hold several targets, which lets scripts combine handlers in one field.
struct FontTextureRebuildCallback : ScriptMulticastDelegate
{
    // Works on the delegate object itself, so the caller has to test for null first, as Font does.
    void Invoke();
};

// The classes' members in the order of their method rows; the bodies of
// their internal calls are expanded in TextBindings.cpp over the text module.
#define TEVLO_FONT_MEMBERS(X) \
    X(Font, Call, Public, Material*, get_material, (), (), { return static_cast<Material*>(ObjectToScriptingObject(SelfFont(self).GetMaterial())); }) \
    X(Font, Call, Public, bool, HasCharacter, (char16_t c), (c), { return SelfFont(self).HasCharacter(uint32_t(c), 0, 0); }) \
    X(Font, Call, Public, bool, get_dynamic, (), (), { return SelfFont(self).IsDynamic(); }) \
    X(Font, Call, Public, int32_t, get_fontSize, (), (), { return SelfFont(self).GetFontSize(); }) \
    X(Font, Row, Private, void, InvokeTextureRebuilt_Internal, (), ())

// In this namespace Font means the script object. The member lists write ::Font for the engine's
// own class and convert between the two, and the same goes for Texture.
struct Font : Object
{
    // Run after the font's texture was rebuilt; scripts assign and combine
    // it as a plain field.
    FontTextureRebuildCallback* textureRebuildCallback;

    // Declares the rows marked Call. Rows marked Row need a body written by hand in the struct;
    // writing a Call member by hand as well would declare it twice and fail to compile.
    TEVLO_FONT_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    void InvokeTextureRebuilt_Internal()
    {
        // A font that no script listens to has a null callback, and its rebuild then passes
        // without a call.
        if (textureRebuildCallback != nullptr)
            textureRebuildCallback->Invoke();
    }
};
// The second use of the list, at namespace scope after the struct, because the entry points belong
// to the class but are not members of it.
TEVLO_FONT_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

#define TEVLO_TEXT_MESH_MEMBERS(X) \
    X(TextMesh, Call, Public, void, set_text, (ScriptString * value), (value), { SelfTextMesh(self).SetText(ScriptingStringToCoreString(value)); }) \
    X(TextMesh, Call, Public, Font*, get_font, (), (), { return static_cast<Font*>(ObjectToScriptingObject(SelfTextMesh(self).GetFont())); }) \
    X(TextMesh, Call, Public, void, set_font, (Font * value), (value), \
        { SelfTextMesh(self).SetFont(PPtr<::Font>(ScriptingObjectToObjectOrNull<::Font>(value))); }) \
    X(TextMesh, Call, Public, void, set_fontSize, (int32_t value), (value), { SelfTextMesh(self).SetFontSize(value); }) \
    X(TextMesh, Call, Public, void, set_anchor, (TextAnchor value), (value), { SelfTextMesh(self).SetAnchor(int32_t(value)); }) \
    X(TextMesh, Row, Public, Color, get_color, (), ()) \
    X(TextMesh, Row, Public, void, set_color, (Color value), (value)) \
    X(TextMesh, Call, Private, void, INTERNAL_get_color, (Color * value), (value), \
        { ScriptValueAs<ColorRGBAf>(value) = SelfTextMesh(self).GetColor().ToColorRGBAf(); }) \
    X(TextMesh, Call, Private, void, INTERNAL_set_color, (Color * value), (value), \
        { SelfTextMesh(self).SetColor(TruncatedColor(ScriptValueAs<ColorRGBAf>(value))); })

struct TextMesh : Component
{
    // The internal call writes its result through a pointer. ScriptOutValue provides the storage
    // and returns the filled value.
    Color get_color() { return ScriptOutValue(this, &TextMesh::INTERNAL_get_color); }
    // The address is that of the by-value parameter, so it is valid only during the call. The
    // colour is reduced by TruncatedColor on the way in and turned back into floats by the getter,
    // so it may read back slightly different.
    void set_color(Color value) { INTERNAL_set_color(&value); }
    TEVLO_TEXT_MESH_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_TEXT_MESH_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// HitTest without a camera tests against the whole window.
#define TEVLO_GUI_ELEMENT_MEMBERS(X) \
    X(GUIElement, Row, Public, bool, HitTest, (Vector3 screenPosition, Camera * camera), (screenPosition, camera)) \
    X(GUIElement, NamedRow, Public, bool, HitTestScreen, (Vector3 screenPosition), (screenPosition), HitTest) \
    X(GUIElement, Record, , , , , , ExcludeFromDocsRecord()) \
    X(GUIElement, StaticCall, Private, bool, INTERNAL_CALL_HitTest, (GUIElement * self, Vector3 * screenPosition, Camera * camera), \
        (self, screenPosition, camera), { return ElementHitTest(self, ScriptValueAs<Vector3f>(screenPosition), camera); })

struct GUIElement : Behaviour
{
    // The position goes by address because the internal call takes a pointer; the call reads it as
    // a native vector before returning.
    bool HitTest(Vector3 screenPosition, Camera* camera) { return INTERNAL_CALL_HitTest(this, &screenPosition, camera); }
    // Scripts see this as a second overload of HitTest, the name given at the end of its NamedRow.
    // The C++ name differs so that registration can point to one method without ambiguity.
    bool HitTestScreen(Vector3 screenPosition) { return INTERNAL_CALL_HitTest(this, &screenPosition, nullptr); }
    TEVLO_GUI_ELEMENT_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_GUI_ELEMENT_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

#define TEVLO_GUI_TEXT_MEMBERS(X) \
    X(GUIText, Call, Public, Material*, get_material, (), (), { return static_cast<Material*>(OwnTextMaterial(self)); })

struct GUIText : GUIElement
{
    // The single member is an internal call, so the struct needs no hand-written body. Hit testing
    // is inherited from GUIElement.
    TEVLO_GUI_TEXT_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_GUI_TEXT_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

#define TEVLO_GUI_TEXTURE_MEMBERS(X) \
    X(GUITexture, Row, Public, Color, get_color, (), ()) \
    X(GUITexture, Row, Public, void, set_color, (Color value), (value)) \
    X(GUITexture, Call, Private, void, INTERNAL_get_color, (Color * value), (value), { ScriptValueAs<ColorRGBAf>(value) = SelfImage(self).GetColor(); }) \
    X(GUITexture, Call, Private, void, INTERNAL_set_color, (Color * value), (value), { SelfImage(self).SetColor(ScriptValueAs<ColorRGBAf>(value)); }) \
    X(GUITexture, Call, Public, Texture*, get_texture, (), (), { return static_cast<Texture*>(ObjectToScriptingObject(SelfImage(self).GetTexture())); }) \
    X(GUITexture, Call, Public, void, set_texture, (Texture * value), (value), \
        { SelfImage(self).SetTexture(ScriptingObjectToObjectOrNull<::Texture>(value)); }) \
    X(GUITexture, Row, Public, Rect, get_pixelInset, (), ()) \
    X(GUITexture, Row, Public, void, set_pixelInset, (Rect value), (value)) \
    X(GUITexture, Call, Private, void, INTERNAL_get_pixelInset, (Rect * value), (value), \
        { ScriptValueAs<Rectf>(value) = SelfImage(self).GetPixelInset(); }) \
    X(GUITexture, Call, Private, void, INTERNAL_set_pixelInset, (Rect * value), (value), \
        { SelfImage(self).SetPixelInset(ScriptValueAs<Rectf>(value)); })

struct GUITexture : GUIElement
{
    Color get_color() { return ScriptOutValue(this, &GUITexture::INTERNAL_get_color); }
    // Unlike the colour of TextMesh, this one is passed on as floats, without a reduction to a
    // smaller form.
    void set_color(Color value) { INTERNAL_set_color(&value); }
    // Uses the same pointer pattern as the colour: the internal call fills a Rect that is returned
    // by value.
    Rect get_pixelInset() { return ScriptOutValue(this, &GUITexture::INTERNAL_get_pixelInset); }
    void set_pixelInset(Rect value) { INTERNAL_set_pixelInset(&value); }
    TEVLO_GUI_TEXTURE_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_GUI_TEXTURE_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

#define TEVLO_GUI_LAYER_MEMBERS(X) \
    X(GUILayer, Row, Public, GUIElement*, HitTest, (Vector3 screenPosition), (screenPosition)) \
    X(GUILayer, StaticCall, Private, GUIElement*, INTERNAL_CALL_HitTest, (GUILayer * self, Vector3 * screenPosition), (self, screenPosition), \
        { return static_cast<GUIElement*>(LayerHitTest(self, ScriptValueAs<Vector3f>(screenPosition))); })

struct GUILayer : Behaviour
{
    // Returns an element, where the HitTest of GUIElement answers yes or no for one element. It
    // takes no camera, since the layer itself is passed to the internal call.
    GUIElement* HitTest(Vector3 screenPosition) { return INTERNAL_CALL_HitTest(this, &screenPosition); }
    TEVLO_GUI_LAYER_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_GUI_LAYER_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

struct UIVertex
{
    // The field order is part of the block copy. The offsets are 0 for position, 12 for normal, 24
    // for color, 28 for uv0, 36 for uv1 and 44 for tangent, which ends at 60. Swapping two fields
    // of equal size would pass the size check and still mix up the data.
    Vector3 position;
    Vector3 normal;
    Color32 color;
    Vector2 uv0;
    Vector2 uv1;
    Vector4 tangent;

    // White, the tangent (1, 0, 0, -1), and the vertex graphics start from:
    // at the origin, facing back (0, 0, -1), with both.
    static Color32 s_DefaultColor;
    static Vector4 s_DefaultTangent;
    static UIVertex simpleVert;
    // An ordinary function, because C++ has no static constructor to point to. It can run more
    // than once with the same outcome.
    static void StaticConstruct();
};
struct UICharInfo
{
    // Two floats and one more make 12 bytes, the size the block copy expects for a character
    // record.
    Vector2 cursorPos;
    float charWidth;
};
struct UILineInfo
{
    // Two 32-bit integers, 8 bytes for a line. The height is a whole number, unlike the float
    // charWidth of a character.
    int32_t startCharIdx;
    int32_t height;
};

struct TextGenerationSettings
{
    // May be null. ValidatedSettings then handles the settings as it does for a font that is not
    // dynamic.
    Font* font;
    Color color;
    // For a font that is not dynamic, any value but 0 is an override that gets a warning and is
    // set back to 0 before the layout.
    int32_t fontSize;
    float lineSpacing;
    bool richText;
    float scaleFactor;
    FontStyle fontStyle;
    TextAnchor textAnchor;
    // Takes effect with a dynamic font; for other fonts ValidatedSettings turns it off with a
    // warning.
    bool resizeTextForBestFit;
    int32_t resizeTextMinSize;
    int32_t resizeTextMaxSize;
    // The two preferred-size methods force this on before they read the extents.
    bool updateBounds;
    // The vertical mode stands before the horizontal one, and the populate calls pass them in the
    // same order.
    VerticalWrapMode verticalOverflow;
    HorizontalWrapMode horizontalOverflow;
    Vector2 generationExtents;
    Vector2 pivot;
    bool generateOutOfBounds;

    // Takes the other settings by value, the way scripts pass a struct, so the comparison can't
    // alter the caller's copy.
    bool Equals(TextGenerationSettings other);
    // Equal as 8-bit colours; within Mathf.Approximately on x and on y.
    bool CompareColors(Color left, Color right);
    bool CompareVector2(Vector2 left, Vector2 right);
};

// The native generator lives in the record's m_Ptr, made by Init and freed
// by Dispose_cpp; the layout's results are copied out by the calls below.
#define TEVLO_TEXT_GENERATOR_MEMBERS(X) \
    X(TextGenerator, NamedRow, Public, void, Construct, (), (), .ctor) \
    X(TextGenerator, NamedRow, Public, void, ConstructWithCapacity, (int32_t initialCapacity), (initialCapacity), .ctor) \
    X(TextGenerator, Call, Private, void, Init, (), (), { NewNativeGenerator(self); }) \
    X(TextGenerator, Call, Private, void, Dispose_cpp, (), (), { DeleteNativeGenerator(self); }) \
    X(TextGenerator, Row, Public, void, Dispose, (), ()) \
    X(TextGenerator, Row, FamilyVirtual, void, Finalize, (), ()) \
    X(TextGenerator, Row, Public, void, Invalidate, (), ()) \
    X(TextGenerator, Row, Public, bool, Populate, (ScriptString * str, TextGenerationSettings settings), (str, settings)) \
    X(TextGenerator, Row, Private, bool, PopulateAlways, (ScriptString * str, TextGenerationSettings settings), (str, settings)) \
    X(TextGenerator, Row, Private, TextGenerationSettings, ValidatedSettings, (TextGenerationSettings settings), (settings)) \
    X(TextGenerator, Row, Public, float, GetPreferredWidth, (ScriptString * str, TextGenerationSettings settings), (str, settings)) \
    X(TextGenerator, Row, Public, float, GetPreferredHeight, (ScriptString * str, TextGenerationSettings settings), (str, settings)) \
    X(TextGenerator, Call, Public, Rect, get_rectExtents, (), (), { return GeneratorExtents(self); }) \
    X(TextGenerator, Call, Public, int32_t, get_vertexCount, (), (), { return SelfGenerator(self).GetVertexCount(); }) \
    X(TextGenerator, Call, Public, int32_t, get_characterCount, (), (), { return SelfGenerator(self).GetCharacterCount(); }) \
    X(TextGenerator, Row, Public, int32_t, get_characterCountVisible, (), ()) \
    X(TextGenerator, Call, Public, int32_t, get_lineCount, (), (), { return SelfGenerator(self).GetLineCount(); }) \
    X(TextGenerator, Call, Public, int32_t, get_fontSizeUsedForBestFit, (), (), { return SelfGenerator(self).GetFontSizeUsedForBestFit(); }) \
    X(TextGenerator, Call, Private, void, GetVerticesInternal, (ScriptObject * vertices), (vertices), \
        { CheckScriptingResultsList(vertices); FillList(vertices, SelfGenerator(self).GetVertices()); }) \
    X(TextGenerator, Call, Private, void, GetCharactersInternal, (ScriptObject * characters), (characters), \
        { CheckScriptingResultsList(characters); FillList(characters, SelfGenerator(self).GetCharacters()); }) \
    X(TextGenerator, Call, Private, void, GetLinesInternal, (ScriptObject * lines), (lines), \
        { CheckScriptingResultsList(lines); FillList(lines, SelfGenerator(self).GetLines()); }) \
    X(TextGenerator, Call, Public, ScriptArrayOf<UIVertex>*, GetVerticesArray, (), (), \
        { return static_cast<ScriptArrayOf<UIVertex>*>(VertexArray(self)); }) \
    X(TextGenerator, Call, Public, ScriptArrayOf<UICharInfo>*, GetCharactersArray, (), (), \
        { return static_cast<ScriptArrayOf<UICharInfo>*>(CharacterArray(self)); }) \
    X(TextGenerator, Call, Public, ScriptArrayOf<UILineInfo>*, GetLinesArray, (), (), \
        { return static_cast<ScriptArrayOf<UILineInfo>*>(LineArray(self)); }) \
    X(TextGenerator, Row, Public, ScriptListOf<UIVertex>*, get_verts, (), ()) \
    X(TextGenerator, Row, Public, ScriptListOf<UICharInfo>*, get_characters, (), ()) \
    X(TextGenerator, Row, Public, ScriptListOf<UILineInfo>*, get_lines, (), ()) \
    X(TextGenerator, Row, Public, void, GetVertices, (ScriptListOf<UIVertex> * vertices), (vertices)) \
    X(TextGenerator, Row, Public, void, GetCharacters, (ScriptListOf<UICharInfo> * characters), (characters)) \
    X(TextGenerator, Row, Public, void, GetLines, (ScriptListOf<UILineInfo> * lines), (lines)) \
    X(TextGenerator, Row, Private, bool, Populate_Internal, \
        (ScriptString * str, Font * font, Color color, int32_t fontSize, float scaleFactor, float lineSpacing, FontStyle style, \
            bool richText, bool resizeTextForBestFit, int32_t resizeTextMinSize, int32_t resizeTextMaxSize, \
            VerticalWrapMode verticalOverFlow, HorizontalWrapMode horizontalOverflow, bool updateBounds, TextAnchor anchor, \
            Vector2 extents, Vector2 pivot, bool generateOutOfBounds), \
        (str, font, color, fontSize, scaleFactor, lineSpacing, style, richText, resizeTextForBestFit, resizeTextMinSize, \
            resizeTextMaxSize, verticalOverFlow, horizontalOverflow, updateBounds, anchor, extents, pivot, generateOutOfBounds)) \
    X(TextGenerator, Row, Private, bool, Populate_Internal_cpp, \
        (ScriptString * str, Font * font, Color color, int32_t fontSize, float scaleFactor, float lineSpacing, FontStyle style, \
            bool richText, bool resizeTextForBestFit, int32_t resizeTextMinSize, int32_t resizeTextMaxSize, \
            int32_t verticalOverFlow, int32_t horizontalOverflow, bool updateBounds, TextAnchor anchor, float extentsX, \
            float extentsY, float pivotX, float pivotY, bool generateOutOfBounds), \
        (str, font, color, fontSize, scaleFactor, lineSpacing, style, richText, resizeTextForBestFit, resizeTextMinSize, \
            resizeTextMaxSize, verticalOverFlow, horizontalOverflow, updateBounds, anchor, extentsX, extentsY, pivotX, pivotY, \
            generateOutOfBounds)) \
    X(TextGenerator, StaticCall, Private, bool, INTERNAL_CALL_Populate_Internal_cpp, \
        (TextGenerator * self, ScriptString * str, Font * font, Color * color, int32_t fontSize, float scaleFactor, float lineSpacing, \
            FontStyle style, bool richText, bool resizeTextForBestFit, int32_t resizeTextMinSize, int32_t resizeTextMaxSize, \
            int32_t verticalOverFlow, int32_t horizontalOverflow, bool updateBounds, TextAnchor anchor, float extentsX, float extentsY, \
            float pivotX, float pivotY, bool generateOutOfBounds), \
        (self, str, font, color, fontSize, scaleFactor, lineSpacing, style, richText, resizeTextForBestFit, resizeTextMinSize, \
            resizeTextMaxSize, verticalOverFlow, horizontalOverflow, updateBounds, anchor, extentsX, extentsY, pivotX, pivotY, \
            generateOutOfBounds), \
        { return PopulateNativeGenerator(self, str, font, ScriptValueAs<ColorRGBAf>(color), fontSize, scaleFactor, lineSpacing, \
            int32_t(style), richText, resizeTextForBestFit, resizeTextMinSize, resizeTextMaxSize, verticalOverFlow, horizontalOverflow, \
            updateBounds, int32_t(anchor), extentsX, extentsY, pivotX, pivotY, generateOutOfBounds); })

struct TextGenerator : ScriptObject
{
    void* m_Ptr;
    // The reference that was passed in, not a copy of the text. It is compared by content, so an
    // equal string in another object still matches.
    ScriptString* m_LastString;
    // Holds the settings as requested, before any correction for the font, so that they compare
    // equal to the next identical request.
    TextGenerationSettings m_LastSettings;
    // False until the first layout and again after Invalidate. While it is false, Populate can't
    // return the remembered result.
    bool m_HasGenerated;
    // The result of the last layout, which Populate returns again when the input matches.
    bool m_LastValid;
    // Copies of the last layout's records, refilled on their first read
    // after a layout; the flags say which ones hold the current layout.
    ScriptListOf<UIVertex>* m_Verts;
    ScriptListOf<UICharInfo>* m_Characters;
    ScriptListOf<UILineInfo>* m_Lines;
    // Set by the getter of the matching list and cleared by PopulateAlways, together with the
    // other two.
    bool m_CachedVerts;
    bool m_CachedCharacters;
    bool m_CachedLines;

    // Leads to room for 51 characters, 204 vertices and 20 lines. The constructors are ordinary
    // methods registered as .ctor, because C++ can't take the address of a real constructor.
    void Construct() { ConstructWithCapacity(50); }
    // Room for `initialCapacity` characters (and the cursor's) before the
    // lists grow.
    void ConstructWithCapacity(int32_t initialCapacity);
    void Dispose() { Dispose_cpp(); }
    // Runs the same release as an explicit Dispose. Nothing here suppresses the finalizer, so
    // after a Dispose the native release is entered once more when the object is finalized.
    void Finalize() { Dispose(); }
    // Makes the next Populate lay out again even with equal input, for changes that the text and
    // settings don't show. The cached lists stay valid, as they still describe the last layout.
    void Invalidate() { m_HasGenerated = false; }
    bool Populate(ScriptString* str, TextGenerationSettings settings);
    // Private to scripts, whose way to force a layout is Invalidate followed by Populate.
    bool PopulateAlways(ScriptString* str, TextGenerationSettings settings);
    TextGenerationSettings ValidatedSettings(TextGenerationSettings settings);
    float GetPreferredWidth(ScriptString* str, TextGenerationSettings settings);
    float GetPreferredHeight(ScriptString* str, TextGenerationSettings settings);
    int32_t get_characterCountVisible();
    ScriptListOf<UIVertex>* get_verts();
    ScriptListOf<UICharInfo>* get_characters();
    ScriptListOf<UILineInfo>* get_lines();
    // Fills the caller's own list, copying on every call. The cached list and its flag are neither
    // used nor changed, and the same holds for the two methods below.
    void GetVertices(ScriptListOf<UIVertex>* vertices) { GetVerticesInternal(vertices); }
    void GetCharacters(ScriptListOf<UICharInfo>* characters) { GetCharactersInternal(characters); }
    void GetLines(ScriptListOf<UILineInfo>* lines) { GetLinesInternal(lines); }
    // The layout of `str` into the native generator: the extents and pivot
    // split into their coordinates, then the internal call.
    bool Populate_Internal(ScriptString* str, Font* font, Color color, int32_t fontSize, float scaleFactor, float lineSpacing,
        FontStyle style, bool richText, bool resizeTextForBestFit, int32_t resizeTextMinSize, int32_t resizeTextMaxSize,
        VerticalWrapMode verticalOverFlow, HorizontalWrapMode horizontalOverflow, bool updateBounds, TextAnchor anchor, Vector2 extents,
        Vector2 pivot, bool generateOutOfBounds);
    bool Populate_Internal_cpp(ScriptString* str, Font* font, Color color, int32_t fontSize, float scaleFactor, float lineSpacing,
        FontStyle style, bool richText, bool resizeTextForBestFit, int32_t resizeTextMinSize, int32_t resizeTextMaxSize,
        int32_t verticalOverFlow, int32_t horizontalOverflow, bool updateBounds, TextAnchor anchor, float extentsX, float extentsY,
        float pivotX, float pivotY, bool generateOutOfBounds);
    // Declares the internal calls that the methods above rely on, among them Init, Dispose_cpp,
    // get_rectExtents, get_vertexCount and the three that fill lists.
    TEVLO_TEXT_GENERATOR_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_TEXT_GENERATOR_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// The internal calls of the classes above, derived from their member lists.
InternalCallGroup GetTextBindings();

// Registers the classes above.
void RegisterTextScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* component);
} // namespace TevloEngine

// Runs a font's script callback after its texture was rebuilt.
void InstallFontRebuildCallback();
