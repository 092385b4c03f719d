// Internal calls of TevloEngine.GUI, Graphics.DrawTexture, GUIUtility,
// GUILayoutUtility, GUIStyle, GUIStyleState and RectOffset over the native
// immediate-mode GUI, and TevloEngine.Event's over the player's input events
// (expanded from its member list).
#include "ScriptApi/IMGUI/IMGUIBindings.h"

#include <cstring>
#include <string>
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleDrawing.h"
#include "Runtime/IMGUI/GUITextureDrawing.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Player/InputEvent.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptApi/IMGUI/IMGUIScriptClasses.h"

namespace
{
GUIStyle& StyleOf(ScriptingObjectPtr self) { return *static_cast<GUIStyle*>(GetScriptingPointerFieldChecked(self, "GetRef")); }
GUIStyleState& StateOf(ScriptingObjectPtr self)
{
    return *static_cast<GUIStyleState*>(GetScriptingPointerFieldChecked(self, "GetRef"));
}
RectOffset& OffsetOf(ScriptingObjectPtr self) { return *static_cast<RectOffset*>(GetScriptingPointerFieldChecked(self, "GetRef")); }

std::u16string ToUtf16(const ScriptString* s)
{
    return s != nullptr ? std::u16string(ScriptStringChars(s), size_t(ScriptStringLength(s))) : std::u16string();
}

// The shared temporary content, filled from the managed one for each call.
GUIContent& TempContent(ScriptingObjectPtr managed)
{
    static GUIContent s_Content;
    s_Content = GUIContent();
    auto* content = reinterpret_cast<TevloEngine::GUIContent*>(managed);
    if (content == nullptr)
    {
        WarningString("GUIContent is null. Use GUIContent.none.");
        return s_Content;
    }
    s_Content.text = ToUtf16(content->m_Text);
    s_Content.tooltip = ToUtf16(content->m_Tooltip);
    Object* image = content->m_Image != nullptr ? ScriptingObjectToObjectOrNull<Texture>(reinterpret_cast<ScriptingObjectPtr>(content->m_Image))
                                                : nullptr;
    s_Content.image = image != nullptr ? image->GetInstanceID() : 0;
    return s_Content;
}

std::u16string& CopyBuffer()
{
    static std::u16string s_Buffer;
    return s_Buffer;
}

int g_DefaultSkinID = 0;

// ---- Event

InputEvent& EventOf(ScriptingObjectPtr self)
{
    return *static_cast<InputEvent*>(GetScriptingPointerFieldChecked(self, "GetRef"));
}

void NewNativeEvent(ScriptingObjectPtr self)
{
    ScriptingNullCheck(self);
    // A second Init replaces the event without leaking the first.
    if (auto* old = static_cast<InputEvent*>(GetScriptingPointerField(self)))
        TEVLO_DELETE(old, kMemInput);
    SetScriptingPointerField(self, TEVLO_NEW(InputEvent, kMemInput)());
}

void DeleteNativeEvent(ScriptingObjectPtr self)
{
    auto* event = static_cast<InputEvent*>(GetScriptingPointerField(self));
    if (event == nullptr)
        return;
    SetScriptingPointerField(self, nullptr);
    TEVLO_DELETE(event, kMemInput);
}

static_assert(sizeof(TevloEngine::Vector2) == sizeof(Vector2f), "a managed vector is two floats");
void WriteMousePosition(ScriptingObjectPtr self, TevloEngine::Vector2* value)
{
    *ScriptingNullCheck(reinterpret_cast<Vector2f*>(value)) = EventOf(self).mousePosition;
}

ScriptingStringPtr EventCommandName(ScriptingObjectPtr self)
{
    const char* name = EventOf(self).commandName;
    return ScriptingStringNewWithLength(name != nullptr ? name : "", name != nullptr ? int(std::strlen(name)) : 0);
}

bool PopQueuedEvent(ScriptingObjectPtr outEvent)
{
    InputEvent& event = EventOf(outEvent);
    InputEventQueue* queue = GetInputEventQueue();
    return queue != nullptr && queue->Pop(event);
}
} // namespace

// ---- GUI

void GUI_CUSTOM_INTERNAL_get_color(ColorRGBAf* value) { *ScriptingNullCheck(value) = GetGUIState().m_Color; }
void GUI_CUSTOM_INTERNAL_set_color(const ColorRGBAf* value) { GetGUIState().m_Color = *ScriptingNullCheck(value); }
void GUI_CUSTOM_INTERNAL_set_backgroundColor(const ColorRGBAf* value) { GetGUIState().m_BackgroundColor = *ScriptingNullCheck(value); }
void GUI_Set_Custom_PropChanged(bool value) { GetGUIState().m_Changed = value ? 1 : 0; }
void GUI_Set_Custom_PropEnabled(bool value) { GetGUIState().m_Enabled = value ? 1 : 0; }
void GUI_Set_Custom_PropDepth(int32_t value) { GetGUIState().m_Depth = value; }

void GUI_CUSTOM_INTERNAL_CALL_DoLabel(const Rectf* position, ScriptingObjectPtr content, void* style)
{
    DoLabel(GetGUIState(), *ScriptingNullCheck(position), TempContent(content), *static_cast<GUIStyle*>(ScriptingNullCheck(style)));
}

bool GUI_CUSTOM_INTERNAL_CALL_DoButton(const Rectf* position, ScriptingObjectPtr content, void* style)
{
    return DoButton(GetGUIState(), *ScriptingNullCheck(position), TempContent(content), *static_cast<GUIStyle*>(ScriptingNullCheck(style)));
}

bool GUI_CUSTOM_INTERNAL_CALL_DoToggle(const Rectf* position, int32_t id, bool value, ScriptingObjectPtr content, void* style)
{
    return DoToggle(GetGUIState(), *ScriptingNullCheck(position), id, value, TempContent(content),
        *static_cast<GUIStyle*>(ScriptingNullCheck(style)));
}

Rectf GUI_CUSTOM_INTERNAL_CALL_DoWindow(int32_t id, const Rectf* clientRect, ScriptingObjectPtr func, ScriptingObjectPtr title,
    ScriptingObjectPtr style, ScriptingObjectPtr skin, bool forceRectOnLayout)
{
    return DoWindow(GetGUIState(), id, *ScriptingNullCheck(clientRect), func, TempContent(title), style, skin, forceRectOnLayout, false);
}

ScriptingObjectPtr GUI_Get_Custom_PropBlendMaterial() { return ObjectToScriptingObject(GetGUIClipMaterial()); }
ScriptingObjectPtr GUI_Get_Custom_PropBlitMaterial() { return ObjectToScriptingObject(GetGUIBlitMaterial()); }

void Graphics_CUSTOM_DrawTexture(void* arguments)
{
    auto& a = *static_cast<TevloEngine::InternalDrawTextureArguments*>(ScriptingNullCheck(arguments));
    Texture* texture =
        a.texture != nullptr ? ScriptingObjectToObjectOrNull<Texture>(reinterpret_cast<ScriptingObjectPtr>(a.texture)) : nullptr;
    Material* material =
        a.mat != nullptr ? ScriptingObjectToObjectOrNull<Material>(reinterpret_cast<ScriptingObjectPtr>(a.mat)) : nullptr;
    const Rectf screen(a.screenRect.m_XMin, a.screenRect.m_YMin, a.screenRect.m_Width, a.screenRect.m_Height);
    const Rectf source(a.sourceRect.m_XMin, a.sourceRect.m_YMin, a.sourceRect.m_Width, a.sourceRect.m_Height);
    DrawGUITexture(screen, texture, source, a.leftBorder, a.rightBorder, a.topBorder, a.bottomBorder,
        ColorRGBA32(a.color.r, a.color.g, a.color.b, a.color.a), material);
}

// ---- GUIUtility

int32_t GUIUtility_CUSTOM_GetControlID(int32_t hint, int32_t focus) { return GetControlID(GetGUIState(), hint, focus); }
int32_t GUIUtility_CUSTOM_INTERNAL_CALL_Internal_GetNextControlID2(int32_t hint, int32_t focus, const Rectf* rect)
{
    return GetControlID(GetGUIState(), hint, focus, *ScriptingNullCheck(rect));
}

ScriptingStringPtr GUIUtility_Get_Custom_PropSystemCopyBuffer()
{
    const std::u16string& buffer = CopyBuffer();
    return ScriptStringNewUtf16(buffer.data(), buffer.size());
}
void GUIUtility_Set_Custom_PropSystemCopyBuffer(ScriptingStringPtr value) { CopyBuffer() = ToUtf16(value); }

ScriptingObjectPtr GUIUtility_CUSTOM_Internal_GetDefaultSkin(int32_t)
{
    if (g_DefaultSkinID != 0)
        if (Object* skin = Object::FindObjectByInstanceID(g_DefaultSkinID))
            return ObjectToScriptingObject(skin);
    Object* skin = GetBuiltinResourceManager().GetResource(MonoBehaviour::kClassID, "GameSkin/GameSkin.guiskin");
    g_DefaultSkinID = skin != nullptr ? skin->GetInstanceID() : 0;
    return ObjectToScriptingObject(skin);
}

void GUIUtility_CUSTOM_Internal_ExitGUI() {}
int32_t GUIUtility_CUSTOM_Internal_GetGUIDepth() { return GetGUIState().m_OnGUIDepth; }

// ---- GUILayoutUtility

Rectf GUILayoutUtility_CUSTOM_Internal_GetWindowRect(int32_t windowID) { return GetWindowRect(GetGUIState(), windowID); }
void GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_MoveWindow(int32_t windowID, const Rectf* rect)
{
    MoveWindow(GetGUIState(), windowID, *ScriptingNullCheck(rect));
}

// ---- GUIStyle

void GUIStyle_CUSTOM_Init(ScriptingObjectPtr self)
{
    ScriptingNullCheck(self);
    if (auto* old = static_cast<GUIStyle*>(GetScriptingPointerField(self)))
        TEVLO_DELETE(old, kMemManager);
    SetScriptingPointerField(self, TEVLO_NEW(GUIStyle, kMemManager)(MakeDefaultGUIStyle()));
}

void GUIStyle_CUSTOM_Cleanup(ScriptingObjectPtr self)
{
    auto* style = self != nullptr ? static_cast<GUIStyle*>(GetScriptingPointerField(self)) : nullptr;
    if (style == nullptr)
        return;
    SetScriptingPointerField(self, nullptr);
    TEVLO_DELETE(style, kMemManager);
}

ScriptingStringPtr GUIStyle_Get_Custom_PropName(ScriptingObjectPtr self) { return ScriptingStringNew(StyleOf(self).m_Name.c_str()); }
void GUIStyle_Set_Custom_PropName(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    GUIStyle& style = StyleOf(self);
    style.m_Name = ScriptingStringArgToCpp(value);
}

void* GUIStyle_CUSTOM_GetStyleStatePtr(ScriptingObjectPtr self, int32_t index)
{
    GUIStyle& style = StyleOf(self);
    GUIStyleState* states[8] = {&style.m_Normal, &style.m_Hover, &style.m_Active, &style.m_Focused, &style.m_OnNormal, &style.m_OnHover,
        &style.m_OnActive, &style.m_OnFocused};
    if (index < 0 || index > 7)
        RaiseArgumentException("The style state index %d is outside 0 to 7", index);
    return states[index];
}

void* GUIStyle_CUSTOM_GetRectOffsetPtr(ScriptingObjectPtr self, int32_t index)
{
    GUIStyle& style = StyleOf(self);
    RectOffset* offsets[4] = {&style.m_Border, &style.m_Margin, &style.m_Padding, &style.m_Overflow};
    if (index < 0 || index > 3)
        RaiseArgumentException("The rectangle offset index %d is outside 0 to 3", index);
    return offsets[index];
}

int32_t GUIStyle_Get_Custom_PropImagePosition(ScriptingObjectPtr self) { return StyleOf(self).m_ImagePosition; }
void GUIStyle_Set_Custom_PropAlignment(ScriptingObjectPtr self, int32_t value) { StyleOf(self).m_Alignment = value; }
bool GUIStyle_Get_Custom_PropWordWrap(ScriptingObjectPtr self) { return StyleOf(self).m_WordWrap; }
void GUIStyle_Set_Custom_PropWordWrap(ScriptingObjectPtr self, bool value) { StyleOf(self).m_WordWrap = value; }
void GUIStyle_CUSTOM_INTERNAL_set_contentOffset(ScriptingObjectPtr self, const Vector2f* value)
{
    StyleOf(self).m_ContentOffset = *ScriptingNullCheck(value);
}
float GUIStyle_Get_Custom_PropFixedWidth(ScriptingObjectPtr self) { return StyleOf(self).m_FixedWidth; }
float GUIStyle_Get_Custom_PropFixedHeight(ScriptingObjectPtr self) { return StyleOf(self).m_FixedHeight; }
bool GUIStyle_Get_Custom_PropStretchWidth(ScriptingObjectPtr self) { return StyleOf(self).m_StretchWidth; }
void GUIStyle_Set_Custom_PropStretchWidth(ScriptingObjectPtr self, bool value) { StyleOf(self).m_StretchWidth = value; }
bool GUIStyle_Get_Custom_PropStretchHeight(ScriptingObjectPtr self) { return StyleOf(self).m_StretchHeight; }
void GUIStyle_Set_Custom_PropStretchHeight(ScriptingObjectPtr self, bool value) { StyleOf(self).m_StretchHeight = value; }
void GUIStyle_Set_Custom_PropFontSize(ScriptingObjectPtr self, int32_t value) { StyleOf(self).m_FontSize = value; }
void GUIStyle_Set_Custom_PropFontStyle(ScriptingObjectPtr self, int32_t value) { StyleOf(self).m_FontStyle = value; }
ScriptingObjectPtr GUIStyle_CUSTOM_GetFontInternal(ScriptingObjectPtr self)
{
    const int32_t id = StyleOf(self).m_Font;
    return id != 0 ? ObjectToScriptingObject(dynamic_cast<Font*>(Object::FindObjectByInstanceID(id))) : nullptr;
}

float GUIStyle_CUSTOM_Internal_GetLineHeight(void* target) { return GUIStyleGetLineHeight(*static_cast<GUIStyle*>(target)); }

void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_Draw2(void* style, const Rectf* position, ScriptingObjectPtr content, int32_t controlID, bool on)
{
    GUIStyleDraw(*static_cast<GUIStyle*>(ScriptingNullCheck(style)), GetGUIState(), *ScriptingNullCheck(position), TempContent(content),
        controlID, on);
}

void GUIStyle_CUSTOM_SetDefaultFont(ScriptingObjectPtr font)
{
    GUIStyleSetDefaultFont(font != nullptr ? ScriptingObjectToObjectOrNull<Font>(font) : nullptr);
}

void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorPixelPosition(void* target, const Rectf* position, ScriptingObjectPtr content,
    int32_t cursorStringIndex, Vector2f* out)
{
    *ScriptingNullCheck(out) = GUIStyleGetCursorPixelPosition(*static_cast<GUIStyle*>(ScriptingNullCheck(target)), GetGUIState(),
        *ScriptingNullCheck(position), TempContent(content), cursorStringIndex);
}

void GUIStyle_CUSTOM_Internal_CalcSize(void* target, ScriptingObjectPtr content, Vector2f* out)
{
    *ScriptingNullCheck(out) = GUIStyleCalcSize(*static_cast<GUIStyle*>(ScriptingNullCheck(target)), GetGUIState(), TempContent(content));
}

float GUIStyle_CUSTOM_Internal_CalcHeight(void* target, ScriptingObjectPtr content, float width)
{
    return GUIStyleCalcHeight(*static_cast<GUIStyle*>(ScriptingNullCheck(target)), GetGUIState(), TempContent(content), width);
}

void GUIStyle_CUSTOM_Internal_CalcMinMaxWidth(void* target, ScriptingObjectPtr content, float* minWidth, float* maxWidth)
{
    GUIStyleCalcMinMaxWidth(*static_cast<GUIStyle*>(ScriptingNullCheck(target)), GetGUIState(), TempContent(content),
        *ScriptingNullCheck(minWidth), *ScriptingNullCheck(maxWidth));
}

// ---- GUIStyleState

void GUIStyleState_CUSTOM_Init(ScriptingObjectPtr self)
{
    ScriptingNullCheck(self);
    if (auto* old = static_cast<GUIStyleState*>(GetScriptingPointerField(self)))
        TEVLO_DELETE(old, kMemManager);
    auto* state = TEVLO_NEW(GUIStyleState, kMemManager)();
    state->m_TextColor = ColorRGBAf(0, 0, 0, 1);
    SetScriptingPointerField(self, state);
}

void GUIStyleState_CUSTOM_Cleanup(ScriptingObjectPtr self)
{
    auto* state = self != nullptr ? static_cast<GUIStyleState*>(GetScriptingPointerField(self)) : nullptr;
    if (state == nullptr)
        return;
    SetScriptingPointerField(self, nullptr);
    TEVLO_DELETE(state, kMemManager);
}

void GUIStyleState_CUSTOM_SetBackgroundInternal(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    GUIStyleState& state = StateOf(self);
    Texture2D* texture = value != nullptr ? ScriptingObjectToObjectOrNull<Texture2D>(value) : nullptr;
    state.m_Background = texture != nullptr ? texture->GetInstanceID() : 0;
}

ScriptingObjectPtr GUIStyleState_CUSTOM_GetBackgroundInternal(ScriptingObjectPtr self)
{
    const int32_t id = StateOf(self).m_Background;
    return id != 0 ? ObjectToScriptingObject(dynamic_cast<Texture2D*>(Object::FindObjectByInstanceID(id))) : nullptr;
}

void GUIStyleState_CUSTOM_INTERNAL_set_textColor(ScriptingObjectPtr self, const ColorRGBAf* value)
{
    StateOf(self).m_TextColor = *ScriptingNullCheck(value);
}

// ---- RectOffset

void RectOffset_CUSTOM_Init(ScriptingObjectPtr self)
{
    ScriptingNullCheck(self);
    if (auto* old = static_cast<RectOffset*>(GetScriptingPointerField(self)))
        TEVLO_DELETE(old, kMemManager);
    SetScriptingPointerField(self, TEVLO_NEW(RectOffset, kMemManager)());
}

void RectOffset_CUSTOM_Cleanup(ScriptingObjectPtr self)
{
    auto* offset = self != nullptr ? static_cast<RectOffset*>(GetScriptingPointerField(self)) : nullptr;
    if (offset == nullptr)
        return;
    SetScriptingPointerField(self, nullptr);
    TEVLO_DELETE(offset, kMemManager);
}

int32_t RectOffset_Get_Custom_PropLeft(ScriptingObjectPtr self) { return OffsetOf(self).m_Left; }
void RectOffset_Set_Custom_PropLeft(ScriptingObjectPtr self, int32_t value) { OffsetOf(self).m_Left = value; }
int32_t RectOffset_Get_Custom_PropRight(ScriptingObjectPtr self) { return OffsetOf(self).m_Right; }
void RectOffset_Set_Custom_PropRight(ScriptingObjectPtr self, int32_t value) { OffsetOf(self).m_Right = value; }
int32_t RectOffset_Get_Custom_PropTop(ScriptingObjectPtr self) { return OffsetOf(self).m_Top; }
void RectOffset_Set_Custom_PropTop(ScriptingObjectPtr self, int32_t value) { OffsetOf(self).m_Top = value; }
int32_t RectOffset_Get_Custom_PropBottom(ScriptingObjectPtr self) { return OffsetOf(self).m_Bottom; }
void RectOffset_Set_Custom_PropBottom(ScriptingObjectPtr self, int32_t value) { OffsetOf(self).m_Bottom = value; }
int32_t RectOffset_Get_Custom_PropHorizontal(ScriptingObjectPtr self)
{
    const RectOffset& o = OffsetOf(self);
    return o.m_Left + o.m_Right;
}
int32_t RectOffset_Get_Custom_PropVertical(ScriptingObjectPtr self)
{
    const RectOffset& o = OffsetOf(self);
    return o.m_Top + o.m_Bottom;
}
Rectf RectOffset_CUSTOM_INTERNAL_CALL_Remove(ScriptingObjectPtr self, const Rectf* rect)
{
    const RectOffset& o = OffsetOf(self);
    const Rectf& r = *ScriptingNullCheck(rect);
    return Rectf(r.x + float(o.m_Left), r.y + float(o.m_Top), r.width - float(o.m_Left) - float(o.m_Right),
        r.height - float(o.m_Top) - float(o.m_Bottom));
}

static const InternalCallEntry kEntries[] = {
    BindInternalCall("TevloEngine.GUI::INTERNAL_get_color", &GUI_CUSTOM_INTERNAL_get_color),
    BindInternalCall("TevloEngine.GUI::INTERNAL_set_color", &GUI_CUSTOM_INTERNAL_set_color),
    BindInternalCall("TevloEngine.GUI::INTERNAL_set_backgroundColor", &GUI_CUSTOM_INTERNAL_set_backgroundColor),
    BindInternalCall("TevloEngine.GUI::set_changed", &GUI_Set_Custom_PropChanged),
    BindInternalCall("TevloEngine.GUI::set_enabled", &GUI_Set_Custom_PropEnabled),
    BindInternalCall("TevloEngine.GUI::set_depth", &GUI_Set_Custom_PropDepth),
    BindInternalCall("TevloEngine.GUI::INTERNAL_CALL_DoLabel", &GUI_CUSTOM_INTERNAL_CALL_DoLabel),
    BindInternalCall("TevloEngine.GUI::INTERNAL_CALL_DoButton", &GUI_CUSTOM_INTERNAL_CALL_DoButton),
    BindInternalCall("TevloEngine.GUI::INTERNAL_CALL_DoToggle", &GUI_CUSTOM_INTERNAL_CALL_DoToggle),
    BindInternalCall("TevloEngine.GUI::INTERNAL_CALL_DoWindow", &GUI_CUSTOM_INTERNAL_CALL_DoWindow),
    BindInternalCall("TevloEngine.GUI::get_blendMaterial", &GUI_Get_Custom_PropBlendMaterial),
    BindInternalCall("TevloEngine.GUI::get_blitMaterial", &GUI_Get_Custom_PropBlitMaterial),
    BindInternalCall("TevloEngine.Graphics::DrawTexture", &Graphics_CUSTOM_DrawTexture),
    BindInternalCall("TevloEngine.GUIUtility::GetControlID", &GUIUtility_CUSTOM_GetControlID),
    BindInternalCall("TevloEngine.GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2", &GUIUtility_CUSTOM_INTERNAL_CALL_Internal_GetNextControlID2),
    BindInternalCall("TevloEngine.GUIUtility::get_systemCopyBuffer", &GUIUtility_Get_Custom_PropSystemCopyBuffer),
    BindInternalCall("TevloEngine.GUIUtility::set_systemCopyBuffer", &GUIUtility_Set_Custom_PropSystemCopyBuffer),
    BindInternalCall("TevloEngine.GUIUtility::Internal_GetDefaultSkin", &GUIUtility_CUSTOM_Internal_GetDefaultSkin),
    BindInternalCall("TevloEngine.GUIUtility::Internal_ExitGUI", &GUIUtility_CUSTOM_Internal_ExitGUI),
    BindInternalCall("TevloEngine.GUIUtility::Internal_GetGUIDepth", &GUIUtility_CUSTOM_Internal_GetGUIDepth),
    BindInternalCall("TevloEngine.GUILayoutUtility::Internal_GetWindowRect", &GUILayoutUtility_CUSTOM_Internal_GetWindowRect),
    BindInternalCall("TevloEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow", &GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_MoveWindow),
    BindInternalCall("TevloEngine.GUIStyle::Init", &GUIStyle_CUSTOM_Init),
    BindInternalCall("TevloEngine.GUIStyle::Cleanup", &GUIStyle_CUSTOM_Cleanup),
    BindInternalCall("TevloEngine.GUIStyle::get_name", &GUIStyle_Get_Custom_PropName),
    BindInternalCall("TevloEngine.GUIStyle::set_name", &GUIStyle_Set_Custom_PropName),
    BindInternalCall("TevloEngine.GUIStyle::GetStyleStatePtr", &GUIStyle_CUSTOM_GetStyleStatePtr),
    BindInternalCall("TevloEngine.GUIStyle::GetRectOffsetPtr", &GUIStyle_CUSTOM_GetRectOffsetPtr),
    BindInternalCall("TevloEngine.GUIStyle::get_imagePosition", &GUIStyle_Get_Custom_PropImagePosition),
    BindInternalCall("TevloEngine.GUIStyle::set_alignment", &GUIStyle_Set_Custom_PropAlignment),
    BindInternalCall("TevloEngine.GUIStyle::get_wordWrap", &GUIStyle_Get_Custom_PropWordWrap),
    BindInternalCall("TevloEngine.GUIStyle::set_wordWrap", &GUIStyle_Set_Custom_PropWordWrap),
    BindInternalCall("TevloEngine.GUIStyle::INTERNAL_set_contentOffset", &GUIStyle_CUSTOM_INTERNAL_set_contentOffset),
    BindInternalCall("TevloEngine.GUIStyle::get_fixedWidth", &GUIStyle_Get_Custom_PropFixedWidth),
    BindInternalCall("TevloEngine.GUIStyle::get_fixedHeight", &GUIStyle_Get_Custom_PropFixedHeight),
    BindInternalCall("TevloEngine.GUIStyle::get_stretchWidth", &GUIStyle_Get_Custom_PropStretchWidth),
    BindInternalCall("TevloEngine.GUIStyle::set_stretchWidth", &GUIStyle_Set_Custom_PropStretchWidth),
    BindInternalCall("TevloEngine.GUIStyle::get_stretchHeight", &GUIStyle_Get_Custom_PropStretchHeight),
    BindInternalCall("TevloEngine.GUIStyle::set_stretchHeight", &GUIStyle_Set_Custom_PropStretchHeight),
    BindInternalCall("TevloEngine.GUIStyle::set_fontSize", &GUIStyle_Set_Custom_PropFontSize),
    BindInternalCall("TevloEngine.GUIStyle::set_fontStyle", &GUIStyle_Set_Custom_PropFontStyle),
    BindInternalCall("TevloEngine.GUIStyle::GetFontInternal", &GUIStyle_CUSTOM_GetFontInternal),
    BindInternalCall("TevloEngine.GUIStyle::Internal_GetLineHeight", &GUIStyle_CUSTOM_Internal_GetLineHeight),
    BindInternalCall("TevloEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2", &GUIStyle_CUSTOM_INTERNAL_CALL_Internal_Draw2),
    BindInternalCall("TevloEngine.GUIStyle::SetDefaultFont", &GUIStyle_CUSTOM_SetDefaultFont),
    BindInternalCall("TevloEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition",
        &GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorPixelPosition),
    BindInternalCall("TevloEngine.GUIStyle::Internal_CalcSize", &GUIStyle_CUSTOM_Internal_CalcSize),
    BindInternalCall("TevloEngine.GUIStyle::Internal_CalcHeight", &GUIStyle_CUSTOM_Internal_CalcHeight),
    BindInternalCall("TevloEngine.GUIStyle::Internal_CalcMinMaxWidth", &GUIStyle_CUSTOM_Internal_CalcMinMaxWidth),
    BindInternalCall("TevloEngine.GUIStyleState::Init", &GUIStyleState_CUSTOM_Init),
    BindInternalCall("TevloEngine.GUIStyleState::Cleanup", &GUIStyleState_CUSTOM_Cleanup),
    BindInternalCall("TevloEngine.GUIStyleState::SetBackgroundInternal", &GUIStyleState_CUSTOM_SetBackgroundInternal),
    BindInternalCall("TevloEngine.GUIStyleState::GetBackgroundInternal", &GUIStyleState_CUSTOM_GetBackgroundInternal),
    BindInternalCall("TevloEngine.GUIStyleState::INTERNAL_set_textColor", &GUIStyleState_CUSTOM_INTERNAL_set_textColor),
    BindInternalCall("TevloEngine.RectOffset::Init", &RectOffset_CUSTOM_Init),
    BindInternalCall("TevloEngine.RectOffset::Cleanup", &RectOffset_CUSTOM_Cleanup),
    BindInternalCall("TevloEngine.RectOffset::get_left", &RectOffset_Get_Custom_PropLeft),
    BindInternalCall("TevloEngine.RectOffset::set_left", &RectOffset_Set_Custom_PropLeft),
    BindInternalCall("TevloEngine.RectOffset::get_right", &RectOffset_Get_Custom_PropRight),
    BindInternalCall("TevloEngine.RectOffset::set_right", &RectOffset_Set_Custom_PropRight),
    BindInternalCall("TevloEngine.RectOffset::get_top", &RectOffset_Get_Custom_PropTop),
    BindInternalCall("TevloEngine.RectOffset::set_top", &RectOffset_Set_Custom_PropTop),
    BindInternalCall("TevloEngine.RectOffset::get_bottom", &RectOffset_Get_Custom_PropBottom),
    BindInternalCall("TevloEngine.RectOffset::set_bottom", &RectOffset_Set_Custom_PropBottom),
    BindInternalCall("TevloEngine.RectOffset::get_horizontal", &RectOffset_Get_Custom_PropHorizontal),
    BindInternalCall("TevloEngine.RectOffset::get_vertical", &RectOffset_Get_Custom_PropVertical),
    BindInternalCall("TevloEngine.RectOffset::INTERNAL_CALL_Remove", &RectOffset_CUSTOM_INTERNAL_CALL_Remove),
};

InternalCallGroup GetIMGUIBindings() { return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))}; }

namespace TevloEngine
{
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_EVENT_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetEventBindings, TEVLO_EVENT_MEMBERS)
} // namespace TevloEngine
