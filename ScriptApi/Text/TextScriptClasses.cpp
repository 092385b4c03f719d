/*
 * Lays out text for scripts through a native generator, remembers the last layout, and registers
 * the text and GUI classes with the script runtime. Populate returns the remembered result when
 * text and settings match the last ones; otherwise PopulateAlways adjusts the settings to the font
 * and passes them down to an internal call. The list getters then copy the native records out on
 * their first read after a layout. ConstructWithCapacity has to run before any of this, because it
 * makes both the lists and the native generator.
 */
#include "ScriptApi/Text/TextScriptClasses.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Core/AttributeRecords.h"

namespace TevloEngine
{
namespace
{
// UIVertex adds up to 60 bytes: two Vector3 (24), a Color32 (4), two Vector2 (16) and a Vector4
// (16), with no padding. Adding or widening a field in one of the three records stops the build
// here, before a block copy can run with the wrong stride.
static_assert(sizeof(UIVertex) == 60 && sizeof(UICharInfo) == 12 && sizeof(UILineInfo) == 8, "records copied as blocks");

// Both colours are reduced to bytes first, so a float difference too small to change any of the
// four bytes does not count as a change and does not cause a new layout.
bool SameColor32(Color a, Color b)
{
    const Color32 x = Color32::FromColor(a), y = Color32::FromColor(b);
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
bool SameVector2(Vector2 a, Vector2 b) { return Mathf::Approximately(a.x, b.x) && Mathf::Approximately(a.y, b.y); }
// Compares UTF-16 units one for one, so case and accents matter. A null string equals only another
// null, not an empty string.
bool SameString(const ScriptString* a, const ScriptString* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    // The lengths are compared first because memcmp reads the same number of bytes from both
    // strings. For five characters that is 10 bytes.
    return ScriptStringLength(a) == ScriptStringLength(b) &&
        std::memcmp(ScriptStringChars(a), ScriptStringChars(b), size_t(ScriptStringLength(a)) * sizeof(char16_t)) == 0;
}
void Warn(const char* text) { Debug::LogWarning(ScriptStringNew(text)); }

// new List<T>(capacity). A capacity below 0 is refused as the list's
// constructor refuses it; so is one beyond 32 bits, which script arithmetic
// would have wrapped.
template<class T>
ScriptListOf<T>* NewList(int64_t capacity)
{
    // The capacity arrives as 64 bits so that the caller's sums can't wrap before this test.
    // 536870912 characters times 4 is 2147483648, one above INT32_MAX, and is refused here.
    if (capacity < 0 || capacity > INT32_MAX)
        ScriptRaiseCorlib("System", "ArgumentOutOfRangeException", "Non-negative number required.\nParameter name: capacity");
    ScriptClass* element = ScriptClassSlot<T>::klass;
    auto* list = static_cast<ScriptListOf<T>*>(ScriptCollectionNew(ScriptGetGenericListClass(element)));
    // The array is made only if the list was, so the one null test below covers a failure of
    // either allocation.
    ScriptArray* items = list != nullptr ? ScriptArrayNew(element, intptr_t(capacity)) : nullptr;
    if (items == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the list could not be made");
    // Attaches the backing array directly. Only the capacity is set up here; no element is added,
    // and the list's count is left as it was made.
    list->_items = items;
    return list;
}
} // namespace

void CharacterInfoToNative(const CharacterInfo& managed, CharacterInfoNative& native)
{
    native.index = managed.index;
    native.uv = managed.uv;
    native.vert = managed.vert;
    native.width = managed.width;
    native.size = managed.size;
    // The style crosses as its plain number, because the native record holds an int32_t and not
    // the enum.
    native.style = int32_t(managed.style);
    // The managed byte may hold any value; read it as a byte, not a bool.
    uint8_t flipped = 0;
    std::memcpy(&flipped, &managed.flipped, 1);
    // Folds any non-zero byte to 1, so a managed byte of 2 arrives in native code as 1.
    native.flipped = flipped != 0 ? 1 : 0;
}

void CharacterInfoFromNative(const CharacterInfoNative& native, CharacterInfo& managed)
{
    managed.index = native.index;
    managed.uv = native.uv;
    managed.vert = native.vert;
    managed.width = native.width;
    managed.size = native.size;
    // The number is cast without a range check, so a value outside the four named styles reaches
    // the script unchanged.
    managed.style = FontStyle(native.style);
    managed.flipped = native.flipped != 0;
}

void CharacterInfoReleaseNative(CharacterInfoNative&) {}

void FontTextureRebuildCallback::Invoke() { ScriptDelegateInvoke(this, nullptr); }

// Populate skips the layout when this returns true. Integers, enums and flags must match exactly,
// colours match by their bytes, floats and vectors within Mathf::Approximately, and fonts by the
// engine's own object comparison.
bool TextGenerationSettings::Equals(TextGenerationSettings other)
{
    return CompareColors(color, other.color) && fontSize == other.fontSize && Mathf::Approximately(scaleFactor, other.scaleFactor) &&
        resizeTextMinSize == other.resizeTextMinSize && resizeTextMaxSize == other.resizeTextMaxSize &&
        Mathf::Approximately(lineSpacing, other.lineSpacing) && fontStyle == other.fontStyle && richText == other.richText &&
        textAnchor == other.textAnchor && resizeTextForBestFit == other.resizeTextForBestFit && updateBounds == other.updateBounds &&
        horizontalOverflow == other.horizontalOverflow && verticalOverflow == other.verticalOverflow &&
        CompareVector2(generationExtents, other.generationExtents) && CompareVector2(pivot, other.pivot) &&
        Object::CompareBaseObjects(font, other.font);
}

bool TextGenerationSettings::CompareColors(Color left, Color right) { return SameColor32(left, right); }
bool TextGenerationSettings::CompareVector2(Vector2 left, Vector2 right) { return SameVector2(left, right); }

// The lists are made before Init, so a refused capacity raises while no native generator exists
// yet that would need freeing.
void TextGenerator::ConstructWithCapacity(int32_t initialCapacity)
{
    // The sum is done in 64 bits, where INT32_MAX + 1 does not overflow. An initialCapacity of -1
    // gives 0 and is accepted; -2 gives -1 and is refused by NewList.
    const int64_t characters = int64_t(initialCapacity) + 1;
    // A character takes a quad of four vertices. An initialCapacity of 50 gives 51 characters and
    // room for 204 vertices.
    m_Verts = NewList<UIVertex>(characters * 4);
    m_Characters = NewList<UICharInfo>(characters);
    // The room for lines is fixed at 20 whatever the requested capacity, and is a starting size,
    // not a limit.
    m_Lines = NewList<UILineInfo>(20);
    Init();
}

// Returns the remembered result without touching the native generator when nothing relevant
// changed. A layout that returned false is remembered too, so repeating the same call returns
// false again without another attempt.
bool TextGenerator::Populate(ScriptString* str, TextGenerationSettings settings)
{
    // m_HasGenerated is tested first because the last string and settings mean nothing before a
    // layout. Without it, a null text could match the null m_LastString of a new generator.
    if (m_HasGenerated && SameString(str, m_LastString) && settings.Equals(m_LastSettings))
        return m_LastValid;
    return PopulateAlways(str, settings);
}

// Lays the text out unconditionally and records the inputs that the next Populate compares
// against.
bool TextGenerator::PopulateAlways(ScriptString* str, TextGenerationSettings settings)
{
    m_LastString = str;
    m_HasGenerated = true;
    // The lists keep their old contents here. Clearing the flags makes the next read of each list
    // refill it from the new layout.
    m_CachedVerts = false;
    m_CachedCharacters = false;
    m_CachedLines = false;
    // The settings are stored as the caller passed them, before validation. With a non-dynamic
    // font and a fontSize of 14, storing the validated 0 would make the next identical call
    // differ, so it would lay out and warn every time.
    m_LastSettings = settings;
    TextGenerationSettings s = ValidatedSettings(settings);
    m_LastValid = Populate_Internal(str, s.font, s.color, s.fontSize, s.scaleFactor, s.lineSpacing, s.fontStyle, s.richText,
        s.resizeTextForBestFit, s.resizeTextMinSize, s.resizeTextMaxSize, s.verticalOverflow, s.horizontalOverflow, s.updateBounds,
        s.textAnchor, s.generationExtents, s.pivot, s.generateOutOfBounds);
    return m_LastValid;
}

bool TextGenerator::Populate_Internal(ScriptString* str, Font* font, Color color, int32_t fontSize, float scaleFactor, float lineSpacing,
    FontStyle style, bool richText, bool resizeTextForBestFit, int32_t resizeTextMinSize, int32_t resizeTextMaxSize,
    VerticalWrapMode verticalOverFlow, HorizontalWrapMode horizontalOverflow, bool updateBounds, TextAnchor anchor, Vector2 extents,
    Vector2 pivot, bool generateOutOfBounds)
{
    // From here on both wrap modes are plain integers, the vertical one first. Swapping them would
    // still compile, so this order has to match the parameters of the functions below.
    return Populate_Internal_cpp(str, font, color, fontSize, scaleFactor, lineSpacing, style, richText, resizeTextForBestFit,
        resizeTextMinSize, resizeTextMaxSize, int32_t(verticalOverFlow), int32_t(horizontalOverflow), updateBounds, anchor, extents.x,
        extents.y, pivot.x, pivot.y, generateOutOfBounds);
}

bool TextGenerator::Populate_Internal_cpp(ScriptString* str, Font* font, Color color, int32_t fontSize, float scaleFactor,
    float lineSpacing, FontStyle style, bool richText, bool resizeTextForBestFit, int32_t resizeTextMinSize, int32_t resizeTextMaxSize,
    int32_t verticalOverFlow, int32_t horizontalOverflow, bool updateBounds, TextAnchor anchor, float extentsX, float extentsY,
    float pivotX, float pivotY, bool generateOutOfBounds)
{
    // The colour goes by address, as the internal call takes it. It points at this function's own
    // parameter and is valid until the call returns; the native side reads the value during the
    // call.
    return INTERNAL_CALL_Populate_Internal_cpp(this, str, font, &color, fontSize, scaleFactor, lineSpacing, style, richText,
        resizeTextForBestFit, resizeTextMinSize, resizeTextMaxSize, verticalOverFlow, horizontalOverflow, updateBounds, anchor, extentsX,
        extentsY, pivotX, pivotY, generateOutOfBounds);
}

// Removes the overrides that need a dynamic font. It changes its own copy, so neither the caller's
// settings nor m_LastSettings are affected.
TextGenerationSettings TextGenerator::ValidatedSettings(TextGenerationSettings settings)
{
    // The null test comes first so that get_dynamic is not called on a missing font. Without a
    // font the settings are treated like those of a non-dynamic one.
    if (Object::CompareBaseObjects(settings.font, nullptr) == false && settings.font->get_dynamic())
        return settings;
    // A size of 0 with the Normal style means no override, so such settings pass without a
    // warning.
    if (settings.fontSize != 0 || settings.fontStyle != FontStyle::Normal)
    {
        Warn("Font size and style overrides are only supported for dynamic fonts.");
        settings.fontSize = 0;
        settings.fontStyle = FontStyle::Normal;
    }
    // Tested separately from the size and style, so one call can give both warnings.
    if (settings.resizeTextForBestFit)
    {
        Warn("BestFit is only suppoerted for dynamic fonts.");
        settings.resizeTextForBestFit = false;
    }
    return settings;
}

// Measures by doing a real layout with wrapping and truncation turned off. That layout replaces
// the remembered one, so the lists and counts read afterwards describe the measuring layout and
// not an earlier Populate.
float TextGenerator::GetPreferredWidth(ScriptString* str, TextGenerationSettings settings)
{
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    settings.updateBounds = true;
    Populate(str, settings);
    return get_rectExtents().m_Width;
}

// Keeps the caller's horizontal mode, so lines added by wrapping count towards the height. Called
// after GetPreferredWidth with the same input, it reuses that layout if the caller's mode was
// Overflow, and lays out again if it was Wrap.
float TextGenerator::GetPreferredHeight(ScriptString* str, TextGenerationSettings settings)
{
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    settings.updateBounds = true;
    Populate(str, settings);
    return get_rectExtents().m_Height;
}

int32_t TextGenerator::get_characterCountVisible()
{
    const int32_t length = ScriptStringLength(m_LastString);
    if (length == 0)
        return 0;
    // One quad is subtracted for the vertices beyond the text's own characters, and the result is
    // held between 0 and the text length. With 24 vertices, (24 - 4) / 4 gives 5; with none, -1 is
    // raised to 0.
    return std::min(length, std::max(0, (get_vertexCount() - 4) / 4));
}
// Returns the generator's own list, not a copy. A caller that keeps it sees the contents replaced
// when the list is read again after another layout.
ScriptListOf<UIVertex>* TextGenerator::get_verts()
{
    if (!m_CachedVerts)
    {
        GetVerticesInternal(m_Verts);
        // Set after the copy, so a copy that raises leaves the flag clear and the next read tries
        // again.
        m_CachedVerts = true;
    }
    return m_Verts;
}
ScriptListOf<UICharInfo>* TextGenerator::get_characters()
{
    if (!m_CachedCharacters)
    {
        GetCharactersInternal(m_Characters);
        m_CachedCharacters = true;
    }
    return m_Characters;
}
ScriptListOf<UILineInfo>* TextGenerator::get_lines()
{
    // Each of the three lists has its own flag, so reading the lines does not copy vertices or
    // characters.
    if (!m_CachedLines)
    {
        GetLinesInternal(m_Lines);
        m_CachedLines = true;
    }
    return m_Lines;
}
// These initialisers hold the same values that StaticConstruct assigns, so native code can read
// them before the script runtime has run it. A change has to be made in both places.
Color32 UIVertex::s_DefaultColor = {255, 255, 255, 255};
Vector4 UIVertex::s_DefaultTangent = {1.0f, 0.0f, 0.0f, -1.0f};
UIVertex UIVertex::simpleVert = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {255, 255, 255, 255}, {0.0f, 0.0f}, {0.0f, 0.0f},
    {1.0f, 0.0f, 0.0f, -1.0f}};

void UIVertex::StaticConstruct()
{
    s_DefaultColor = Color32{255, 255, 255, 255};
    s_DefaultTangent = Vector4{1.0f, 0.0f, 0.0f, -1.0f};
    // Built from the two defaults, so they must be assigned first. The values follow the field
    // order of UIVertex: position, normal, colour, both uvs, tangent.
    simpleVert = UIVertex{Vector3::get_zero(), Vector3::get_back(), s_DefaultColor, Vector2::get_zero(), Vector2::get_zero(), s_DefaultTangent};
}

// Base classes have to exist before the classes derived from them, and this fixes the order below.
// The value records pass nullptr where the classes pass a base class.
void RegisterTextScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* component)
{
    const char* const ns = "TevloEngine";
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    constexpr uint32_t kSealed = kScriptClassPublic | kScriptClassSealed;
    // Scripts see the quoted names, which are not checked against the C++ enumerators, so a
    // renamed or added value has to be changed in both places.
    ScriptRegisterEnum<TextAnchor>(image, ns, "TextAnchor",
        {{"UpperLeft", TextAnchor::UpperLeft}, {"UpperCenter", TextAnchor::UpperCenter}, {"UpperRight", TextAnchor::UpperRight},
            {"MiddleLeft", TextAnchor::MiddleLeft}, {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
            {"LowerLeft", TextAnchor::LowerLeft}, {"LowerCenter", TextAnchor::LowerCenter}, {"LowerRight", TextAnchor::LowerRight}});
    ScriptRegisterEnum<FontStyle>(image, ns, "FontStyle",
        {{"Normal", FontStyle::Normal}, {"Bold", FontStyle::Bold}, {"Italic", FontStyle::Italic}, {"BoldAndItalic", FontStyle::BoldAndItalic}});
    ScriptRegisterEnum<VerticalWrapMode>(image, ns, "VerticalWrapMode",
        {{"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow}});
    ScriptRegisterEnum<HorizontalWrapMode>(image, ns, "HorizontalWrapMode",
        {{"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}});
    ScriptClassBuilder<CharacterInfo>(image, ns, "CharacterInfo", nullptr)
        .Field("index", &CharacterInfo::index)
        .Field("uv", &CharacterInfo::uv)
        .Field("vert", &CharacterInfo::vert)
        .Field("width", &CharacterInfo::width)
        .Field("size", &CharacterInfo::size)
        .Field("style", &CharacterInfo::style)
        .Field("flipped", &CharacterInfo::flipped);
    // The script name carries a Font/ prefix, although the C++ struct stands beside Font. It is
    // registered before Font, which has a field of this type.
    ScriptClassBuilder<FontTextureRebuildCallback>(image, ns, "Font/FontTextureRebuildCallback", corlib.multicastDelegateClass, kSealed)
        .Method<&FontTextureRebuildCallback::Invoke>("Invoke", kScriptMethodPublic | kScriptMethodVirtual);
    // The member list covers methods, so the callback field is added by hand.
    ScriptClassBuilder<Font>(image, ns, "Font", object, kSealed)
        .Field("textureRebuildCallback", &Font::textureRebuildCallback, kScriptFieldPublic)
        TEVLO_FONT_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<TextMesh>(image, ns, "TextMesh", component, kSealed)
        TEVLO_TEXT_MESH_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    // The GUI elements and the layer that hit-tests them switch on and off
    // as behaviours.
    ScriptClass* behaviour = ScriptNullCheck(ScriptClassSlot<Behaviour>::klass);
    // The returned class is kept as the base for GUIText and GUITexture. GUIElement is therefore
    // left unsealed, while those two are sealed.
    ScriptClass* element = ScriptClassBuilder<GUIElement>(image, ns, "GUIElement", behaviour)
        TEVLO_GUI_ELEMENT_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<GUIText>(image, ns, "GUIText", element, kSealed) TEVLO_GUI_TEXT_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<GUITexture>(image, ns, "GUITexture", element, kSealed)
        TEVLO_GUI_TEXTURE_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<GUILayer>(image, ns, "GUILayer", behaviour, kSealed)
        TEVLO_GUI_LAYER_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    // StaticConstruct is registered as .cctor, the name under which a script runtime looks for a
    // type's static constructor.
    ScriptClassBuilder<UIVertex>(image, ns, "UIVertex", nullptr)
        .Field("position", &UIVertex::position)
        .Field("normal", &UIVertex::normal)
        .Field("color", &UIVertex::color)
        .Field("uv0", &UIVertex::uv0)
        .Field("uv1", &UIVertex::uv1)
        .Field("tangent", &UIVertex::tangent)
        .StaticField("s_DefaultColor", &UIVertex::s_DefaultColor, kScriptFieldPrivate | kScriptFieldStatic)
        .StaticField("s_DefaultTangent", &UIVertex::s_DefaultTangent, kScriptFieldPrivate | kScriptFieldStatic)
        .StaticField("simpleVert", &UIVertex::simpleVert, kScriptFieldPublic | kScriptFieldStatic)
        .Method<&UIVertex::StaticConstruct>(".cctor", kScriptMethodPrivate);
    ScriptClassBuilder<UICharInfo>(image, ns, "UICharInfo", nullptr)
        .Field("cursorPos", &UICharInfo::cursorPos)
        .Field("charWidth", &UICharInfo::charWidth);
    ScriptClassBuilder<UILineInfo>(image, ns, "UILineInfo", nullptr)
        .Field("startCharIdx", &UILineInfo::startCharIdx)
        .Field("height", &UILineInfo::height);
    // The rows follow the declaration order of the struct. The two comparison helpers are public
    // in C++ but private to scripts.
    ScriptClassBuilder<TextGenerationSettings>(image, ns, "TextGenerationSettings", nullptr)
        .Field("font", &TextGenerationSettings::font)
        .Field("color", &TextGenerationSettings::color)
        .Field("fontSize", &TextGenerationSettings::fontSize)
        .Field("lineSpacing", &TextGenerationSettings::lineSpacing)
        .Field("richText", &TextGenerationSettings::richText)
        .Field("scaleFactor", &TextGenerationSettings::scaleFactor)
        .Field("fontStyle", &TextGenerationSettings::fontStyle)
        .Field("textAnchor", &TextGenerationSettings::textAnchor)
        .Field("resizeTextForBestFit", &TextGenerationSettings::resizeTextForBestFit)
        .Field("resizeTextMinSize", &TextGenerationSettings::resizeTextMinSize)
        .Field("resizeTextMaxSize", &TextGenerationSettings::resizeTextMaxSize)
        .Field("updateBounds", &TextGenerationSettings::updateBounds)
        .Field("verticalOverflow", &TextGenerationSettings::verticalOverflow)
        .Field("horizontalOverflow", &TextGenerationSettings::horizontalOverflow)
        .Field("generationExtents", &TextGenerationSettings::generationExtents)
        .Field("pivot", &TextGenerationSettings::pivot)
        .Field("generateOutOfBounds", &TextGenerationSettings::generateOutOfBounds)
        .Method<&TextGenerationSettings::Equals>("Equals")
        .Method<&TextGenerationSettings::CompareColors>("CompareColors", kScriptMethodPrivate)
        .Method<&TextGenerationSettings::CompareVector2>("CompareVector2", kScriptMethodPrivate);
    // The state is private to scripts, which reach it through the methods. The disposable
    // interface is met by the Dispose row in the member list.
    ScriptClassBuilder<TextGenerator>(image, ns, "TextGenerator", corlib.objectClass, kSealed)
        .Field("m_Ptr", &TextGenerator::m_Ptr, kScriptFieldPrivate)
        .Field("m_LastString", &TextGenerator::m_LastString, kScriptFieldPrivate)
        .Field("m_LastSettings", &TextGenerator::m_LastSettings, kScriptFieldPrivate)
        .Field("m_HasGenerated", &TextGenerator::m_HasGenerated, kScriptFieldPrivate)
        .Field("m_LastValid", &TextGenerator::m_LastValid, kScriptFieldPrivate)
        .Field("m_Verts", &TextGenerator::m_Verts, kScriptFieldPrivate)
        .Field("m_Characters", &TextGenerator::m_Characters, kScriptFieldPrivate)
        .Field("m_Lines", &TextGenerator::m_Lines, kScriptFieldPrivate)
        .Field("m_CachedVerts", &TextGenerator::m_CachedVerts, kScriptFieldPrivate)
        .Field("m_CachedCharacters", &TextGenerator::m_CachedCharacters, kScriptFieldPrivate)
        .Field("m_CachedLines", &TextGenerator::m_CachedLines, kScriptFieldPrivate)
        .Interface(corlib.disposableInterface)
        TEVLO_TEXT_GENERATOR_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
}

} // namespace TevloEngine
