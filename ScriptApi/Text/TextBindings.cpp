#include "ScriptApi/Text/TextBindings.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/UTF8.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/GUIElement.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/GUITexture.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Text/TextGenerator.h"
#include "Runtime/Text/TextMesh.h"

namespace
{
Font& SelfFont(ScriptingObjectPtr self) { return ScriptingObjectToObject<Font>(self); }
TextMesh& SelfTextMesh(ScriptingObjectPtr self) { return ScriptingObjectToObject<TextMesh>(self); }
TextGenerator& SelfGenerator(ScriptingObjectPtr self) { return *static_cast<TextGenerator*>(GetScriptingPointerFieldChecked(self, "GetRef")); }

std::u16string ToUtf16(ScriptingStringPtr s)
{
    const int length = ScriptStringLength(s);
    const char16_t* chars = s != nullptr ? ScriptStringChars(s) : nullptr;
    return chars != nullptr ? std::u16string(chars, size_t(length)) : std::u16string();
}

// Each channel clamped to 0..1, times 255, truncated (NaN is 0).
uint8_t TruncatedByte(float v) { return v > 0.0f ? uint8_t(std::min(v, 1.0f) * 255.0f) : uint8_t(0); }

// The window or the camera's pixel rectangle with a zero origin.
Rectf CameraOrWindowRect(ScriptingObjectPtr camera)
{
    if (Camera* c = ScriptingObjectToObjectOrNull<Camera>(camera))
        return c->GetCameraRect(true);
    const Rectf& window = GetRenderManager().GetWindowRect();
    return Rectf(0.0f, 0.0f, window.width, window.height);
}

template<class T>
ScriptingArrayPtr CopyToArray(ScriptingClassPtr elementClass, const std::vector<T>& items, int count)
{
    count = std::clamp(count, 0, int(items.size()));
    ScriptingArrayPtr array = ScriptingArrayNew(elementClass, int(sizeof(T)), count);
    for (int i = 0; i < count; ++i)
        *static_cast<T*>(ScriptingArrayGetElementAddress(array, i, int(sizeof(T)))) = items[size_t(i)];
    return array;
}

template<class T>
void FillList(ScriptingObjectPtr list, const std::vector<T>& items)
{
    FillScriptingList(
        list, int(items.size()),
        [](void* address, int index, void* user) { *static_cast<T*>(address) = (*static_cast<const std::vector<T>*>(user))[size_t(index)]; },
        const_cast<std::vector<T>*>(&items));
}

void InvokeScriptRebuildCallback(Font& font)
{
    const ScriptingMethodPtr method = GetCommonScriptingClasses().fontInvokeTextureRebuilt;
    auto* wrapper = static_cast<ScriptingObjectPtr>(font.GetManagedWrapper());
    if (method == nullptr || wrapper == nullptr)
        return;
    // An exception in the callback stays in the script.
    ScriptingObjectPtr exception = nullptr;
    ScriptingInvokeMethod(method, wrapper, static_cast<void**>(nullptr), &exception);
}
} // namespace

ScriptingObjectPtr Font_Get_Custom_PropMaterial(ScriptingObjectPtr self)
{
    Material* material = SelfFont(self).GetMaterial();
    return ObjectToScriptingObject(material);
}
bool Font_CUSTOM_HasCharacter(ScriptingObjectPtr self, char16_t c) { return SelfFont(self).HasCharacter(uint32_t(c), 0, 0); }
bool Font_Get_Custom_PropDynamic(ScriptingObjectPtr self) { return SelfFont(self).IsDynamic(); }
int32_t Font_Get_Custom_PropFontSize(ScriptingObjectPtr self) { return SelfFont(self).GetFontSize(); }

void TextMesh_Set_Custom_PropText(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    TextMesh& mesh = SelfTextMesh(self);
    mesh.SetText(ScriptingStringToCoreString(value));
}
ScriptingObjectPtr TextMesh_Get_Custom_PropFont(ScriptingObjectPtr self) { return ObjectToScriptingObject(SelfTextMesh(self).GetFont()); }
void TextMesh_Set_Custom_PropFont(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    TextMesh& mesh = SelfTextMesh(self);
    mesh.SetFont(PPtr<Font>(ScriptingObjectToObjectOrNull<Font>(value)));
}
void TextMesh_Set_Custom_PropFontSize(ScriptingObjectPtr self, int32_t value) { SelfTextMesh(self).SetFontSize(value); }
void TextMesh_Set_Custom_PropAnchor(ScriptingObjectPtr self, int32_t value) { SelfTextMesh(self).SetAnchor(value); }
void TextMesh_CUSTOM_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf* value) { *value = SelfTextMesh(self).GetColor().ToColorRGBAf(); }
void TextMesh_CUSTOM_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf* value)
{
    SelfTextMesh(self).SetColor(ColorRGBA32(*value));
}

bool GUIElement_CUSTOM_INTERNAL_CALL_HitTest(ScriptingObjectPtr self, const Vector3f* screenPosition, ScriptingObjectPtr camera)
{
    GUIElement& element = ScriptingObjectToObject<GUIElement>(self);
    return element.HitTest(Vector2f(screenPosition->x, screenPosition->y), CameraOrWindowRect(camera));
}

ScriptingObjectPtr GUIText_Get_Custom_PropMaterial(ScriptingObjectPtr self)
{
    GUIText& text = ScriptingObjectToObject<GUIText>(self);
    Material* material = text.GetMaterial();
    if (material == nullptr)
        material = dynamic_cast<Material*>(GetBuiltinResourceManager().GetResource(Material::kClassID, "Font.mat"));
    Material* own = Material::GetInstantiatedMaterial(material, text.GetInstanceID(), false);
    if (own != nullptr && own != material)
        text.SetMaterial(PPtr<Material>(own));
    return ObjectToScriptingObject(own);
}

void GUITexture_CUSTOM_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf* value)
{
    *value = ScriptingObjectToObject<GUITexture>(self).GetColor();
}
void GUITexture_CUSTOM_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf* value)
{
    ScriptingObjectToObject<GUITexture>(self).SetColor(*value);
}
ScriptingObjectPtr GUITexture_Get_Custom_PropTexture(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(ScriptingObjectToObject<GUITexture>(self).GetTexture());
}
void GUITexture_Set_Custom_PropTexture(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    GUITexture& image = ScriptingObjectToObject<GUITexture>(self);
    image.SetTexture(ScriptingObjectToObjectOrNull<Texture>(value));
}
void GUITexture_CUSTOM_INTERNAL_get_pixelInset(ScriptingObjectPtr self, Rectf* value)
{
    *value = ScriptingObjectToObject<GUITexture>(self).GetPixelInset();
}
void GUITexture_CUSTOM_INTERNAL_set_pixelInset(ScriptingObjectPtr self, const Rectf* value)
{
    ScriptingObjectToObject<GUITexture>(self).SetPixelInset(*value);
}

ScriptingObjectPtr GUILayer_CUSTOM_INTERNAL_CALL_HitTest(ScriptingObjectPtr self, const Vector3f* screenPosition)
{
    GUILayer& layer = ScriptingObjectToObject<GUILayer>(self);
    return ObjectToScriptingObject(layer.HitTest(Vector2f(screenPosition->x, screenPosition->y)));
}

void TextGenerator_CUSTOM_Init(ScriptingObjectPtr self)
{
    ScriptingNullCheck(self);
    SetScriptingPointerField(self, new TextGenerator());
}

void TextGenerator_CUSTOM_Dispose_cpp(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    auto* generator = static_cast<TextGenerator*>(GetScriptingPointerField(self));
    if (generator == nullptr)
        return;
    SetScriptingPointerField(self, nullptr);
    delete generator;
}

bool TextGenerator_CUSTOM_INTERNAL_CALL_Populate_Internal_cpp(ScriptingObjectPtr self, ScriptingStringPtr str, ScriptingObjectPtr font,
    const ColorRGBAf* color, int32_t fontSize, float scaleFactor, float lineSpacing, int32_t style, bool richText,
    bool resizeTextForBestFit, int32_t resizeTextMinSize, int32_t resizeTextMaxSize, int32_t verticalOverflow,
    int32_t horizontalOverflow, bool updateBounds, int32_t anchor, float extentsX, float extentsY, float pivotX, float pivotY,
    bool generateOutOfBounds)
{
    TextGenerator& generator = SelfGenerator(self);
    TextGenerationSettings settings;
    settings.font = ScriptingObjectToObjectOrNull<Font>(font);
    settings.color = ColorRGBA32(TruncatedByte(color->r), TruncatedByte(color->g), TruncatedByte(color->b), TruncatedByte(color->a));
    settings.fontSize = fontSize;
    settings.scaleFactor = scaleFactor;
    settings.lineSpacing = lineSpacing;
    settings.fontStyle = style;
    settings.richText = richText;
    settings.resizeTextForBestFit = resizeTextForBestFit;
    settings.resizeTextMinSize = resizeTextMinSize;
    settings.resizeTextMaxSize = resizeTextMaxSize;
    settings.verticalOverflow = verticalOverflow;
    settings.horizontalOverflow = horizontalOverflow;
    settings.updateBounds = updateBounds;
    settings.textAnchor = anchor;
    settings.generationExtents = Vector2f(extentsX, extentsY);
    settings.pivot = Vector2f(pivotX, pivotY);
    settings.generateOutOfBounds = generateOutOfBounds;
    generator.Populate(ToUtf16(str), settings);
    // The record may have gone meanwhile (a script disposed it from a
    // rebuild callback).
    return SelfGenerator(self).IsGenerated();
}

Rectf TextGenerator_Get_Custom_PropRectExtents(ScriptingObjectPtr self)
{
    const TextGenerator& generator = SelfGenerator(self);
    return Rectf(0.0f, 0.0f, generator.GetExtentsWidth(), generator.GetExtentsHeight());
}
int32_t TextGenerator_Get_Custom_PropVertexCount(ScriptingObjectPtr self) { return SelfGenerator(self).GetVertexCount(); }
int32_t TextGenerator_Get_Custom_PropCharacterCount(ScriptingObjectPtr self) { return SelfGenerator(self).GetCharacterCount(); }
int32_t TextGenerator_Get_Custom_PropLineCount(ScriptingObjectPtr self) { return SelfGenerator(self).GetLineCount(); }
int32_t TextGenerator_Get_Custom_PropFontSizeUsedForBestFit(ScriptingObjectPtr self)
{
    return SelfGenerator(self).GetFontSizeUsedForBestFit();
}

void TextGenerator_CUSTOM_GetVerticesInternal(ScriptingObjectPtr self, ScriptingObjectPtr vertices)
{
    CheckScriptingResultsList(vertices);
    FillList(vertices, SelfGenerator(self).GetVertices());
}
void TextGenerator_CUSTOM_GetCharactersInternal(ScriptingObjectPtr self, ScriptingObjectPtr characters)
{
    CheckScriptingResultsList(characters);
    FillList(characters, SelfGenerator(self).GetCharacters());
}
void TextGenerator_CUSTOM_GetLinesInternal(ScriptingObjectPtr self, ScriptingObjectPtr lines)
{
    CheckScriptingResultsList(lines);
    FillList(lines, SelfGenerator(self).GetLines());
}
ScriptingArrayPtr TextGenerator_CUSTOM_GetVerticesArray(ScriptingObjectPtr self)
{
    const TextGenerator& generator = SelfGenerator(self);
    return CopyToArray(GetCommonScriptingClasses().uiVertex, generator.GetVertices(), generator.GetVertexCount());
}
ScriptingArrayPtr TextGenerator_CUSTOM_GetCharactersArray(ScriptingObjectPtr self)
{
    const TextGenerator& generator = SelfGenerator(self);
    return CopyToArray(GetCommonScriptingClasses().uiCharInfo, generator.GetCharacters(), generator.GetCharacterCount());
}
ScriptingArrayPtr TextGenerator_CUSTOM_GetLinesArray(ScriptingObjectPtr self)
{
    const TextGenerator& generator = SelfGenerator(self);
    return CopyToArray(GetCommonScriptingClasses().uiLineInfo, generator.GetLines(), generator.GetLineCount());
}

void InstallFontRebuildCallback() { Font::SetTextureRebuiltHandler(&InvokeScriptRebuildCallback); }

namespace
{
const InternalCallEntry kEntries[] = {
    BindInternalCall("TevloEngine.Font::get_material", &Font_Get_Custom_PropMaterial),
    BindInternalCall("TevloEngine.Font::HasCharacter", &Font_CUSTOM_HasCharacter),
    BindInternalCall("TevloEngine.Font::get_dynamic", &Font_Get_Custom_PropDynamic),
    BindInternalCall("TevloEngine.Font::get_fontSize", &Font_Get_Custom_PropFontSize),
    BindInternalCall("TevloEngine.TextMesh::set_text", &TextMesh_Set_Custom_PropText),
    BindInternalCall("TevloEngine.TextMesh::get_font", &TextMesh_Get_Custom_PropFont),
    BindInternalCall("TevloEngine.TextMesh::set_font", &TextMesh_Set_Custom_PropFont),
    BindInternalCall("TevloEngine.TextMesh::set_fontSize", &TextMesh_Set_Custom_PropFontSize),
    BindInternalCall("TevloEngine.TextMesh::set_anchor", &TextMesh_Set_Custom_PropAnchor),
    BindInternalCall("TevloEngine.TextMesh::INTERNAL_get_color", &TextMesh_CUSTOM_INTERNAL_get_color),
    BindInternalCall("TevloEngine.TextMesh::INTERNAL_set_color", &TextMesh_CUSTOM_INTERNAL_set_color),
    BindInternalCall("TevloEngine.GUIElement::INTERNAL_CALL_HitTest", &GUIElement_CUSTOM_INTERNAL_CALL_HitTest),
    BindInternalCall("TevloEngine.GUIText::get_material", &GUIText_Get_Custom_PropMaterial),
    BindInternalCall("TevloEngine.GUITexture::INTERNAL_get_color", &GUITexture_CUSTOM_INTERNAL_get_color),
    BindInternalCall("TevloEngine.GUITexture::INTERNAL_set_color", &GUITexture_CUSTOM_INTERNAL_set_color),
    BindInternalCall("TevloEngine.GUITexture::get_texture", &GUITexture_Get_Custom_PropTexture),
    BindInternalCall("TevloEngine.GUITexture::set_texture", &GUITexture_Set_Custom_PropTexture),
    BindInternalCall("TevloEngine.GUITexture::INTERNAL_get_pixelInset", &GUITexture_CUSTOM_INTERNAL_get_pixelInset),
    BindInternalCall("TevloEngine.GUITexture::INTERNAL_set_pixelInset", &GUITexture_CUSTOM_INTERNAL_set_pixelInset),
    BindInternalCall("TevloEngine.GUILayer::INTERNAL_CALL_HitTest", &GUILayer_CUSTOM_INTERNAL_CALL_HitTest),
    BindInternalCall("TevloEngine.TextGenerator::Init", &TextGenerator_CUSTOM_Init),
    BindInternalCall("TevloEngine.TextGenerator::Dispose_cpp", &TextGenerator_CUSTOM_Dispose_cpp),
    BindInternalCall("TevloEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp", &TextGenerator_CUSTOM_INTERNAL_CALL_Populate_Internal_cpp),
    BindInternalCall("TevloEngine.TextGenerator::get_rectExtents", &TextGenerator_Get_Custom_PropRectExtents),
    BindInternalCall("TevloEngine.TextGenerator::get_vertexCount", &TextGenerator_Get_Custom_PropVertexCount),
    BindInternalCall("TevloEngine.TextGenerator::get_characterCount", &TextGenerator_Get_Custom_PropCharacterCount),
    BindInternalCall("TevloEngine.TextGenerator::get_lineCount", &TextGenerator_Get_Custom_PropLineCount),
    BindInternalCall("TevloEngine.TextGenerator::get_fontSizeUsedForBestFit", &TextGenerator_Get_Custom_PropFontSizeUsedForBestFit),
    BindInternalCall("TevloEngine.TextGenerator::GetVerticesInternal", &TextGenerator_CUSTOM_GetVerticesInternal),
    BindInternalCall("TevloEngine.TextGenerator::GetCharactersInternal", &TextGenerator_CUSTOM_GetCharactersInternal),
    BindInternalCall("TevloEngine.TextGenerator::GetLinesInternal", &TextGenerator_CUSTOM_GetLinesInternal),
    BindInternalCall("TevloEngine.TextGenerator::GetVerticesArray", &TextGenerator_CUSTOM_GetVerticesArray),
    BindInternalCall("TevloEngine.TextGenerator::GetCharactersArray", &TextGenerator_CUSTOM_GetCharactersArray),
    BindInternalCall("TevloEngine.TextGenerator::GetLinesArray", &TextGenerator_CUSTOM_GetLinesArray),
};
} // namespace

InternalCallGroup GetTextBindings() { return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))}; }
