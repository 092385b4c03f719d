// The internal calls of the font, text mesh, GUI element and text generator
// classes over the text module, expanded from the classes' member lists.
#include "ScriptApi/Text/TextScriptClasses.h"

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
GUITexture& SelfImage(ScriptingObjectPtr self) { return ScriptingObjectToObject<GUITexture>(self); }
TextGenerator& SelfGenerator(ScriptingObjectPtr self) { return *static_cast<TextGenerator*>(GetScriptingPointerFieldChecked(self, "GetRef")); }

// Each channel clamped to 0..1, times 255, truncated (NaN is 0).
uint8_t TruncatedByte(float v) { return v > 0.0f ? uint8_t(std::min(v, 1.0f) * 255.0f) : uint8_t(0); }
ColorRGBA32 TruncatedColor(const ColorRGBAf& c)
{
    return ColorRGBA32(TruncatedByte(c.r), TruncatedByte(c.g), TruncatedByte(c.b), TruncatedByte(c.a));
}

// The window or the camera's pixel rectangle with a zero origin.
Rectf CameraOrWindowRect(ScriptingObjectPtr camera)
{
    if (Camera* c = ScriptingObjectToObjectOrNull<Camera>(camera))
        return c->GetCameraRect(true);
    const Rectf& window = GetRenderManager().GetWindowRect();
    return Rectf(0.0f, 0.0f, window.width, window.height);
}

template<class T, class A>
ScriptingArrayPtr CopyToArray(ScriptingClassPtr elementClass, const std::vector<T, A>& items, int count)
{
    count = std::clamp(count, 0, int(items.size()));
    ScriptingArrayPtr array = ScriptingArrayNew(elementClass, int(sizeof(T)), count);
    for (int i = 0; i < count; ++i)
        *static_cast<T*>(ScriptingArrayGetElementAddress(array, i, int(sizeof(T)))) = items[size_t(i)];
    return array;
}

template<class T, class A>
void FillList(ScriptingObjectPtr list, const std::vector<T, A>& items)
{
    FillScriptingList(
        list, int(items.size()),
        [](void* address, int index, void* user) { *static_cast<T*>(address) = (*static_cast<const std::vector<T, A>*>(user))[size_t(index)]; },
        const_cast<std::vector<T, A>*>(&items));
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
bool ElementHitTest(ScriptingObjectPtr self, const Vector3f& screenPosition, ScriptingObjectPtr camera)
{
    GUIElement& element = ScriptingObjectToObject<GUIElement>(self);
    return element.HitTest(Vector2f(screenPosition.x, screenPosition.y), CameraOrWindowRect(camera));
}

// The text's own instance of its material (the built-in font material when
// it has none), which it keeps from then on.
ScriptingObjectPtr OwnTextMaterial(ScriptingObjectPtr self)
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

ScriptingObjectPtr LayerHitTest(ScriptingObjectPtr self, const Vector3f& screenPosition)
{
    GUILayer& layer = ScriptingObjectToObject<GUILayer>(self);
    return ObjectToScriptingObject(layer.HitTest(Vector2f(screenPosition.x, screenPosition.y)));
}

void NewNativeGenerator(ScriptingObjectPtr self)
{
    ScriptingNullCheck(self);
    SetScriptingPointerField(self, new TextGenerator());
}

void DeleteNativeGenerator(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    auto* generator = static_cast<TextGenerator*>(GetScriptingPointerField(self));
    if (generator == nullptr)
        return;
    SetScriptingPointerField(self, nullptr);
    delete generator;
}

bool PopulateNativeGenerator(ScriptingObjectPtr self, ScriptingStringPtr str, ScriptingObjectPtr font, const ColorRGBAf& color,
    int32_t fontSize, float scaleFactor, float lineSpacing, int32_t style, bool richText, bool resizeTextForBestFit,
    int32_t resizeTextMinSize, int32_t resizeTextMaxSize, int32_t verticalOverflow, int32_t horizontalOverflow, bool updateBounds,
    int32_t anchor, float extentsX, float extentsY, float pivotX, float pivotY, bool generateOutOfBounds)
{
    TextGenerator& generator = SelfGenerator(self);
    TextGenerationSettings settings;
    settings.font = ScriptingObjectToObjectOrNull<Font>(font);
    settings.color = TruncatedColor(color);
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
    generator.Populate(ScriptStringToUtf16(str), settings);
    // The record may have gone meanwhile (a script disposed it from a
    // rebuild callback).
    return SelfGenerator(self).IsGenerated();
}

// The extents of the last layout, from a zero origin.
TevloEngine::Rect GeneratorExtents(ScriptingObjectPtr self)
{
    const TextGenerator& generator = SelfGenerator(self);
    TevloEngine::Rect extents{};
    extents.m_Width = generator.GetExtentsWidth();
    extents.m_Height = generator.GetExtentsHeight();
    return extents;
}

ScriptingArrayPtr VertexArray(ScriptingObjectPtr self)
{
    const TextGenerator& generator = SelfGenerator(self);
    return CopyToArray(GetCommonScriptingClasses().uiVertex, generator.GetVertices(), generator.GetVertexCount());
}
ScriptingArrayPtr CharacterArray(ScriptingObjectPtr self)
{
    const TextGenerator& generator = SelfGenerator(self);
    return CopyToArray(GetCommonScriptingClasses().uiCharInfo, generator.GetCharacters(), generator.GetCharacterCount());
}
ScriptingArrayPtr LineArray(ScriptingObjectPtr self)
{
    const TextGenerator& generator = SelfGenerator(self);
    return CopyToArray(GetCommonScriptingClasses().uiLineInfo, generator.GetLines(), generator.GetLineCount());
}
} // namespace

void InstallFontRebuildCallback() { Font::SetTextureRebuiltHandler(&InvokeScriptRebuildCallback); }

namespace TevloEngine
{
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_FONT_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_TEXT_MESH_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_GUI_ELEMENT_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_GUI_TEXT_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_GUI_TEXTURE_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_GUI_LAYER_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_TEXT_GENERATOR_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetTextBindings, TEVLO_FONT_MEMBERS, TEVLO_TEXT_MESH_MEMBERS, TEVLO_GUI_ELEMENT_MEMBERS, TEVLO_GUI_TEXT_MEMBERS,
    TEVLO_GUI_TEXTURE_MEMBERS, TEVLO_GUI_LAYER_MEMBERS, TEVLO_TEXT_GENERATOR_MEMBERS)
} // namespace TevloEngine
