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
#include "ScriptApi/Text/TextBindings.h"

namespace TevloEngine
{
namespace
{
static_assert(sizeof(UIVertex) == 60 && sizeof(UICharInfo) == 12 && sizeof(UILineInfo) == 8, "records copied as blocks");

#define TEXT_SLOT(var, function, name) ScriptInternalCallSlotT<decltype(::function)> var{"TevloEngine." name}
TEXT_SLOT(s_FontMaterial, Font_Get_Custom_PropMaterial, "Font::get_material()");
TEXT_SLOT(s_FontHasCharacter, Font_CUSTOM_HasCharacter, "Font::HasCharacter(System.Char)");
TEXT_SLOT(s_FontDynamic, Font_Get_Custom_PropDynamic, "Font::get_dynamic()");
TEXT_SLOT(s_FontSize, Font_Get_Custom_PropFontSize, "Font::get_fontSize()");
TEXT_SLOT(s_MeshText, TextMesh_Set_Custom_PropText, "TextMesh::set_text(System.String)");
TEXT_SLOT(s_MeshGetFont, TextMesh_Get_Custom_PropFont, "TextMesh::get_font()");
TEXT_SLOT(s_MeshSetFont, TextMesh_Set_Custom_PropFont, "TextMesh::set_font(TevloEngine.Font)");
TEXT_SLOT(s_MeshFontSize, TextMesh_Set_Custom_PropFontSize, "TextMesh::set_fontSize(System.Int32)");
TEXT_SLOT(s_MeshAnchor, TextMesh_Set_Custom_PropAnchor, "TextMesh::set_anchor(TevloEngine.TextAnchor)");
TEXT_SLOT(s_MeshGetColor, TextMesh_CUSTOM_INTERNAL_get_color, "TextMesh::INTERNAL_get_color(TevloEngine.Color&)");
TEXT_SLOT(s_MeshSetColor, TextMesh_CUSTOM_INTERNAL_set_color, "TextMesh::INTERNAL_set_color(TevloEngine.Color&)");
TEXT_SLOT(s_ElementHit, GUIElement_CUSTOM_INTERNAL_CALL_HitTest,
    "GUIElement::INTERNAL_CALL_HitTest(TevloEngine.GUIElement,TevloEngine.Vector3&,TevloEngine.Camera)");
TEXT_SLOT(s_TextMaterial, GUIText_Get_Custom_PropMaterial, "GUIText::get_material()");
TEXT_SLOT(s_ImageGetColor, GUITexture_CUSTOM_INTERNAL_get_color, "GUITexture::INTERNAL_get_color(TevloEngine.Color&)");
TEXT_SLOT(s_ImageSetColor, GUITexture_CUSTOM_INTERNAL_set_color, "GUITexture::INTERNAL_set_color(TevloEngine.Color&)");
TEXT_SLOT(s_ImageGetTexture, GUITexture_Get_Custom_PropTexture, "GUITexture::get_texture()");
TEXT_SLOT(s_ImageSetTexture, GUITexture_Set_Custom_PropTexture, "GUITexture::set_texture(TevloEngine.Texture)");
TEXT_SLOT(s_ImageGetInset, GUITexture_CUSTOM_INTERNAL_get_pixelInset, "GUITexture::INTERNAL_get_pixelInset(TevloEngine.Rect&)");
TEXT_SLOT(s_ImageSetInset, GUITexture_CUSTOM_INTERNAL_set_pixelInset, "GUITexture::INTERNAL_set_pixelInset(TevloEngine.Rect&)");
TEXT_SLOT(s_LayerHit, GUILayer_CUSTOM_INTERNAL_CALL_HitTest, "GUILayer::INTERNAL_CALL_HitTest(TevloEngine.GUILayer,TevloEngine.Vector3&)");
TEXT_SLOT(s_GenInit, TextGenerator_CUSTOM_Init, "TextGenerator::Init()");
TEXT_SLOT(s_GenDispose, TextGenerator_CUSTOM_Dispose_cpp, "TextGenerator::Dispose_cpp()");
TEXT_SLOT(s_GenPopulate, TextGenerator_CUSTOM_INTERNAL_CALL_Populate_Internal_cpp,
    "TextGenerator::INTERNAL_CALL_Populate_Internal_cpp(TevloEngine.TextGenerator,System.String,TevloEngine.Font,TevloEngine.Color&,"
    "System.Int32,System.Single,System.Single,TevloEngine.FontStyle,System.Boolean,System.Boolean,System.Int32,System.Int32,"
    "System.Int32,System.Int32,System.Boolean,TevloEngine.TextAnchor,System.Single,System.Single,System.Single,System.Single,"
    "System.Boolean)");
TEXT_SLOT(s_GenExtents, TextGenerator_Get_Custom_PropRectExtents, "TextGenerator::get_rectExtents()");
TEXT_SLOT(s_GenVertexCount, TextGenerator_Get_Custom_PropVertexCount, "TextGenerator::get_vertexCount()");
TEXT_SLOT(s_GenCharacterCount, TextGenerator_Get_Custom_PropCharacterCount, "TextGenerator::get_characterCount()");
TEXT_SLOT(s_GenLineCount, TextGenerator_Get_Custom_PropLineCount, "TextGenerator::get_lineCount()");
TEXT_SLOT(s_GenBestFit, TextGenerator_Get_Custom_PropFontSizeUsedForBestFit, "TextGenerator::get_fontSizeUsedForBestFit()");
TEXT_SLOT(s_GenVerticesList, TextGenerator_CUSTOM_GetVerticesInternal, "TextGenerator::GetVerticesInternal(System.Object)");
TEXT_SLOT(s_GenCharactersList, TextGenerator_CUSTOM_GetCharactersInternal, "TextGenerator::GetCharactersInternal(System.Object)");
TEXT_SLOT(s_GenLinesList, TextGenerator_CUSTOM_GetLinesInternal, "TextGenerator::GetLinesInternal(System.Object)");
TEXT_SLOT(s_GenVertices, TextGenerator_CUSTOM_GetVerticesArray, "TextGenerator::GetVerticesArray()");
TEXT_SLOT(s_GenCharacters, TextGenerator_CUSTOM_GetCharactersArray, "TextGenerator::GetCharactersArray()");
TEXT_SLOT(s_GenLines, TextGenerator_CUSTOM_GetLinesArray, "TextGenerator::GetLinesArray()");
#undef TEXT_SLOT

ScriptInternalCallSlot* const kSlots[] = {
    &s_FontMaterial, &s_FontHasCharacter, &s_FontDynamic, &s_FontSize, &s_MeshText, &s_MeshGetFont, &s_MeshSetFont, &s_MeshFontSize,
    &s_MeshAnchor, &s_MeshGetColor, &s_MeshSetColor, &s_ElementHit, &s_TextMaterial, &s_ImageGetColor, &s_ImageSetColor, &s_ImageGetTexture,
    &s_ImageSetTexture, &s_ImageGetInset, &s_ImageSetInset, &s_LayerHit, &s_GenInit, &s_GenDispose,
    &s_GenPopulate, &s_GenExtents, &s_GenVertexCount, &s_GenCharacterCount, &s_GenLineCount, &s_GenBestFit, &s_GenVerticesList,
    &s_GenCharactersList, &s_GenLinesList, &s_GenVertices, &s_GenCharacters, &s_GenLines,
};

bool SameColor32(Color a, Color b)
{
    const Color32 x = Color32::FromColor(a), y = Color32::FromColor(b);
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
bool SameVector2(Vector2 a, Vector2 b) { return Mathf::Approximately(a.x, b.x) && Mathf::Approximately(a.y, b.y); }
bool SameString(const ScriptString* a, const ScriptString* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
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
    if (capacity < 0 || capacity > INT32_MAX)
        ScriptRaiseCorlib("System", "ArgumentOutOfRangeException", "Non-negative number required.\nParameter name: capacity");
    ScriptClass* element = ScriptClassSlot<T>::klass;
    auto* list = static_cast<ScriptListOf<T>*>(ScriptCollectionNew(ScriptGetGenericListClass(element)));
    ScriptArray* items = list != nullptr ? ScriptArrayNew(element, intptr_t(capacity)) : nullptr;
    if (items == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the list could not be made");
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
    native.style = int32_t(managed.style);
    // The managed byte may hold any value; read it as a byte, not a bool.
    uint8_t flipped = 0;
    std::memcpy(&flipped, &managed.flipped, 1);
    native.flipped = flipped != 0 ? 1 : 0;
}

void CharacterInfoFromNative(const CharacterInfoNative& native, CharacterInfo& managed)
{
    managed.index = native.index;
    managed.uv = native.uv;
    managed.vert = native.vert;
    managed.width = native.width;
    managed.size = native.size;
    managed.style = FontStyle(native.style);
    managed.flipped = native.flipped != 0;
}

void CharacterInfoReleaseNative(CharacterInfoNative&) {}

void FontTextureRebuildCallback::Invoke() { ScriptDelegateInvoke(this, nullptr); }

Material* Font::get_material() { return static_cast<Material*>(s_FontMaterial(this)); }
bool Font::HasCharacter(char16_t c) { return s_FontHasCharacter(this, c); }
bool Font::get_dynamic() { return s_FontDynamic(this); }
int32_t Font::get_fontSize() { return s_FontSize(this); }

void TextMesh::set_text(ScriptString* value) { s_MeshText(this, value); }
Font* TextMesh::get_font() { return static_cast<Font*>(s_MeshGetFont(this)); }
void TextMesh::set_font(Font* value) { s_MeshSetFont(this, value); }
void TextMesh::set_fontSize(int32_t value) { s_MeshFontSize(this, value); }
void TextMesh::set_anchor(TextAnchor value) { s_MeshAnchor(this, int32_t(value)); }
void TextMesh::INTERNAL_get_color(Color* value) { s_MeshGetColor(this, reinterpret_cast<ColorRGBAf*>(value)); }
void TextMesh::INTERNAL_set_color(Color* value) { s_MeshSetColor(this, reinterpret_cast<const ColorRGBAf*>(value)); }

bool GUIElement::INTERNAL_CALL_HitTest(GUIElement* self, Vector3* screenPosition, Camera* camera)
{
    return s_ElementHit(self, reinterpret_cast<const Vector3f*>(screenPosition), camera);
}
void GUITexture::INTERNAL_get_color(Color* value) { s_ImageGetColor(this, reinterpret_cast<ColorRGBAf*>(value)); }
void GUITexture::INTERNAL_set_color(Color* value) { s_ImageSetColor(this, reinterpret_cast<const ColorRGBAf*>(value)); }
Texture* GUITexture::get_texture() { return static_cast<Texture*>(s_ImageGetTexture(this)); }
void GUITexture::set_texture(Texture* value) { s_ImageSetTexture(this, value); }
void GUITexture::INTERNAL_get_pixelInset(Rect* value) { s_ImageGetInset(this, reinterpret_cast<Rectf*>(value)); }
void GUITexture::INTERNAL_set_pixelInset(Rect* value) { s_ImageSetInset(this, reinterpret_cast<const Rectf*>(value)); }
Material* GUIText::get_material() { return static_cast<Material*>(s_TextMaterial(this)); }
GUIElement* GUILayer::INTERNAL_CALL_HitTest(GUILayer* self, Vector3* screenPosition)
{
    return static_cast<GUIElement*>(s_LayerHit(self, reinterpret_cast<const Vector3f*>(screenPosition)));
}

bool TextGenerationSettings::Equals(TextGenerationSettings other)
{
    return SameColor32(color, other.color) && fontSize == other.fontSize && Mathf::Approximately(scaleFactor, other.scaleFactor) &&
        resizeTextMinSize == other.resizeTextMinSize && resizeTextMaxSize == other.resizeTextMaxSize &&
        Mathf::Approximately(lineSpacing, other.lineSpacing) && fontStyle == other.fontStyle && richText == other.richText &&
        textAnchor == other.textAnchor && resizeTextForBestFit == other.resizeTextForBestFit && updateBounds == other.updateBounds &&
        horizontalOverflow == other.horizontalOverflow && verticalOverflow == other.verticalOverflow &&
        SameVector2(generationExtents, other.generationExtents) && SameVector2(pivot, other.pivot) &&
        Object::CompareBaseObjects(font, other.font);
}

void TextGenerator::ConstructWithCapacity(int32_t initialCapacity)
{
    const int64_t characters = int64_t(initialCapacity) + 1;
    m_Verts = NewList<UIVertex>(characters * 4);
    m_Characters = NewList<UICharInfo>(characters);
    m_Lines = NewList<UILineInfo>(20);
    Init();
}

void TextGenerator::Init() { s_GenInit(this); }
void TextGenerator::Dispose_cpp() { s_GenDispose(this); }

bool TextGenerator::Populate(ScriptString* str, TextGenerationSettings settings)
{
    if (m_HasGenerated && SameString(str, m_LastString) && settings.Equals(m_LastSettings))
        return m_LastValid;
    return PopulateAlways(str, settings);
}

bool TextGenerator::PopulateAlways(ScriptString* str, TextGenerationSettings settings)
{
    m_LastString = str;
    m_HasGenerated = true;
    m_CachedVerts = false;
    m_CachedCharacters = false;
    m_CachedLines = false;
    m_LastSettings = settings;
    TextGenerationSettings s = ValidatedSettings(settings);
    m_LastValid = INTERNAL_CALL_Populate_Internal_cpp(this, str, s.font, &s.color, s.fontSize, s.scaleFactor, s.lineSpacing, s.fontStyle,
        s.richText, s.resizeTextForBestFit, s.resizeTextMinSize, s.resizeTextMaxSize, int32_t(s.verticalOverflow),
        int32_t(s.horizontalOverflow), s.updateBounds, s.textAnchor, s.generationExtents.x, s.generationExtents.y, s.pivot.x, s.pivot.y,
        s.generateOutOfBounds);
    return m_LastValid;
}

TextGenerationSettings TextGenerator::ValidatedSettings(TextGenerationSettings settings)
{
    if (Object::CompareBaseObjects(settings.font, nullptr) == false && settings.font->get_dynamic())
        return settings;
    if (settings.fontSize != 0 || settings.fontStyle != FontStyle::Normal)
    {
        Warn("Font size and style overrides are only supported for dynamic fonts.");
        settings.fontSize = 0;
        settings.fontStyle = FontStyle::Normal;
    }
    if (settings.resizeTextForBestFit)
    {
        Warn("BestFit is only suppoerted for dynamic fonts.");
        settings.resizeTextForBestFit = false;
    }
    return settings;
}

float TextGenerator::GetPreferredWidth(ScriptString* str, TextGenerationSettings settings)
{
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    settings.updateBounds = true;
    Populate(str, settings);
    return get_rectExtents().m_Width;
}

float TextGenerator::GetPreferredHeight(ScriptString* str, TextGenerationSettings settings)
{
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    settings.updateBounds = true;
    Populate(str, settings);
    return get_rectExtents().m_Height;
}

Rect TextGenerator::get_rectExtents()
{
    const Rectf r = s_GenExtents(this);
    Rect out{};
    out.m_XMin = r.x;
    out.m_YMin = r.y;
    out.m_Width = r.width;
    out.m_Height = r.height;
    return out;
}
int32_t TextGenerator::get_vertexCount() { return s_GenVertexCount(this); }
int32_t TextGenerator::get_characterCount() { return s_GenCharacterCount(this); }
int32_t TextGenerator::get_characterCountVisible()
{
    const int32_t length = ScriptStringLength(m_LastString);
    if (length == 0)
        return 0;
    return std::min(length, std::max(0, (get_vertexCount() - 4) / 4));
}
int32_t TextGenerator::get_lineCount() { return s_GenLineCount(this); }
int32_t TextGenerator::get_fontSizeUsedForBestFit() { return s_GenBestFit(this); }
void TextGenerator::GetVerticesInternal(ScriptObject* vertices) { s_GenVerticesList(this, vertices); }
void TextGenerator::GetCharactersInternal(ScriptObject* characters) { s_GenCharactersList(this, characters); }
void TextGenerator::GetLinesInternal(ScriptObject* lines) { s_GenLinesList(this, lines); }
ScriptArrayOf<UIVertex>* TextGenerator::GetVerticesArray() { return static_cast<ScriptArrayOf<UIVertex>*>(s_GenVertices(this)); }
ScriptArrayOf<UICharInfo>* TextGenerator::GetCharactersArray() { return static_cast<ScriptArrayOf<UICharInfo>*>(s_GenCharacters(this)); }
ScriptArrayOf<UILineInfo>* TextGenerator::GetLinesArray() { return static_cast<ScriptArrayOf<UILineInfo>*>(s_GenLines(this)); }
ScriptListOf<UIVertex>* TextGenerator::get_verts()
{
    if (!m_CachedVerts)
    {
        GetVerticesInternal(m_Verts);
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
    if (!m_CachedLines)
    {
        GetLinesInternal(m_Lines);
        m_CachedLines = true;
    }
    return m_Lines;
}
bool TextGenerator::INTERNAL_CALL_Populate_Internal_cpp(TextGenerator* self, ScriptString* str, Font* font, Color* color, int32_t fontSize,
    float scaleFactor, float lineSpacing, FontStyle style, bool richText, bool resizeTextForBestFit, int32_t resizeTextMinSize,
    int32_t resizeTextMaxSize, int32_t verticalOverFlow, int32_t horizontalOverflow, bool updateBounds, TextAnchor anchor, float extentsX,
    float extentsY, float pivotX, float pivotY, bool generateOutOfBounds)
{
    return s_GenPopulate(self, str, font, reinterpret_cast<const ColorRGBAf*>(color), fontSize, scaleFactor, lineSpacing, int32_t(style),
        richText, resizeTextForBestFit, resizeTextMinSize, resizeTextMaxSize, verticalOverFlow, horizontalOverflow, updateBounds,
        int32_t(anchor), extentsX, extentsY, pivotX, pivotY, generateOutOfBounds);
}

void RegisterTextScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* component)
{
    const char* const ns = "TevloEngine";
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    constexpr uint32_t kSealed = kScriptClassPublic | kScriptClassSealed;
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
    ScriptClassBuilder<FontTextureRebuildCallback>(image, ns, "Font/FontTextureRebuildCallback", corlib.multicastDelegateClass, kSealed)
        .Method<&FontTextureRebuildCallback::Invoke>("Invoke", kScriptMethodPublic | kScriptMethodVirtual);
    ScriptClassBuilder<Font>(image, ns, "Font", object, kSealed)
        .Field("m_FontTextureRebuildCallback", &Font::m_FontTextureRebuildCallback, kScriptFieldPrivate)
        .Method<&Font::get_material>("get_material")
        .Method<&Font::HasCharacter>("HasCharacter")
        .Method<&Font::get_dynamic>("get_dynamic")
        .Method<&Font::get_fontSize>("get_fontSize")
        .Method<&Font::get_textureRebuildCallback>("get_textureRebuildCallback")
        .Method<&Font::set_textureRebuildCallback>("set_textureRebuildCallback")
        .Method<&Font::InvokeTextureRebuilt_Internal>("InvokeTextureRebuilt_Internal", kScriptMethodPrivate);
    ScriptClassBuilder<TextMesh>(image, ns, "TextMesh", component, kSealed)
        .Method<&TextMesh::set_text>("set_text")
        .Method<&TextMesh::get_font>("get_font")
        .Method<&TextMesh::set_font>("set_font")
        .Method<&TextMesh::set_fontSize>("set_fontSize")
        .Method<&TextMesh::set_anchor>("set_anchor")
        .Method<&TextMesh::get_color>("get_color")
        .Method<&TextMesh::set_color>("set_color")
        .Method<&TextMesh::INTERNAL_get_color>("INTERNAL_get_color", kScriptMethodPrivate)
        .Method<&TextMesh::INTERNAL_set_color>("INTERNAL_set_color", kScriptMethodPrivate);
    ScriptClass* element = ScriptClassBuilder<GUIElement>(image, ns, "GUIElement", component)
        .Method<&GUIElement::HitTest>("HitTest")
        .Method<&GUIElement::HitTestScreen>("HitTest")
        .MethodRecord(ExcludeFromDocsRecord())
        .Method<&GUIElement::INTERNAL_CALL_HitTest>("INTERNAL_CALL_HitTest", kScriptMethodPrivate);
    ScriptClassBuilder<GUIText>(image, ns, "GUIText", element, kSealed).Method<&GUIText::get_material>("get_material");
    ScriptClassBuilder<GUITexture>(image, ns, "GUITexture", element, kSealed)
        .Method<&GUITexture::get_color>("get_color")
        .Method<&GUITexture::set_color>("set_color")
        .Method<&GUITexture::INTERNAL_get_color>("INTERNAL_get_color", kScriptMethodPrivate)
        .Method<&GUITexture::INTERNAL_set_color>("INTERNAL_set_color", kScriptMethodPrivate)
        .Method<&GUITexture::get_texture>("get_texture")
        .Method<&GUITexture::set_texture>("set_texture")
        .Method<&GUITexture::get_pixelInset>("get_pixelInset")
        .Method<&GUITexture::set_pixelInset>("set_pixelInset")
        .Method<&GUITexture::INTERNAL_get_pixelInset>("INTERNAL_get_pixelInset", kScriptMethodPrivate)
        .Method<&GUITexture::INTERNAL_set_pixelInset>("INTERNAL_set_pixelInset", kScriptMethodPrivate);
    ScriptClassBuilder<GUILayer>(image, ns, "GUILayer", component, kSealed)
        .Method<&GUILayer::HitTest>("HitTest")
        .Method<&GUILayer::INTERNAL_CALL_HitTest>("INTERNAL_CALL_HitTest", kScriptMethodPrivate);
    ScriptClassBuilder<UIVertex>(image, ns, "UIVertex", nullptr)
        .Field("position", &UIVertex::position)
        .Field("normal", &UIVertex::normal)
        .Field("color", &UIVertex::color)
        .Field("uv0", &UIVertex::uv0)
        .Field("uv1", &UIVertex::uv1)
        .Field("tangent", &UIVertex::tangent);
    ScriptClassBuilder<UICharInfo>(image, ns, "UICharInfo", nullptr)
        .Field("cursorPos", &UICharInfo::cursorPos)
        .Field("charWidth", &UICharInfo::charWidth);
    ScriptClassBuilder<UILineInfo>(image, ns, "UILineInfo", nullptr)
        .Field("startCharIdx", &UILineInfo::startCharIdx)
        .Field("height", &UILineInfo::height);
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
        .Method<&TextGenerationSettings::Equals>("Equals");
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
        .Method<&TextGenerator::Construct>(".ctor")
        .Method<&TextGenerator::ConstructWithCapacity>(".ctor")
        .Method<&TextGenerator::Init>("Init", kScriptMethodPrivate)
        .Method<&TextGenerator::Dispose_cpp>("Dispose_cpp", kScriptMethodPrivate)
        .Method<&TextGenerator::Dispose>("Dispose")
        .Method<&TextGenerator::Finalize>("Finalize", kScriptMethodFamily | kScriptMethodVirtual)
        .Method<&TextGenerator::Invalidate>("Invalidate")
        .Method<&TextGenerator::Populate>("Populate")
        .Method<&TextGenerator::PopulateAlways>("PopulateAlways", kScriptMethodPrivate)
        .Method<&TextGenerator::ValidatedSettings>("ValidatedSettings", kScriptMethodPrivate)
        .Method<&TextGenerator::GetPreferredWidth>("GetPreferredWidth")
        .Method<&TextGenerator::GetPreferredHeight>("GetPreferredHeight")
        .Method<&TextGenerator::get_rectExtents>("get_rectExtents")
        .Method<&TextGenerator::get_vertexCount>("get_vertexCount")
        .Method<&TextGenerator::get_characterCount>("get_characterCount")
        .Method<&TextGenerator::get_characterCountVisible>("get_characterCountVisible")
        .Method<&TextGenerator::get_lineCount>("get_lineCount")
        .Method<&TextGenerator::get_fontSizeUsedForBestFit>("get_fontSizeUsedForBestFit")
        .Method<&TextGenerator::GetVerticesInternal>("GetVerticesInternal", kScriptMethodPrivate)
        .Method<&TextGenerator::GetCharactersInternal>("GetCharactersInternal", kScriptMethodPrivate)
        .Method<&TextGenerator::GetLinesInternal>("GetLinesInternal", kScriptMethodPrivate)
        .Method<&TextGenerator::GetVerticesArray>("GetVerticesArray")
        .Method<&TextGenerator::GetCharactersArray>("GetCharactersArray")
        .Method<&TextGenerator::GetLinesArray>("GetLinesArray")
        .Method<&TextGenerator::get_verts>("get_verts")
        .Method<&TextGenerator::get_characters>("get_characters")
        .Method<&TextGenerator::get_lines>("get_lines")
        .Method<&TextGenerator::GetVertices>("GetVertices")
        .Method<&TextGenerator::GetCharacters>("GetCharacters")
        .Method<&TextGenerator::GetLines>("GetLines")
        .Method<&TextGenerator::INTERNAL_CALL_Populate_Internal_cpp>("INTERNAL_CALL_Populate_Internal_cpp", kScriptMethodPrivate);
}

ScriptInternalCallSlot* const* GetTextInternalCallSlots(size_t& count)
{
    count = sizeof(kSlots) / sizeof(kSlots[0]);
    return kSlots;
}
} // namespace TevloEngine
