// The native side of the internal calls of TevloEngine.GUI, Graphics.DrawTexture,
// GUIUtility, GUILayoutUtility, GUIStyle, GUIStyleState and RectOffset over
// the native immediate-mode GUI, and of TevloEngine.Event over the player's
// input events, which are declared in the script classes' member lists and
// expanded here.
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
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Player/InputEvent.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptApi/IMGUI/IMGUILayoutScriptClasses.h"
#include "ScriptApi/IMGUI/IMGUIScriptClasses.h"

namespace
{
// The three accessors read the native pointer held in a managed wrapper and cast it without a type
// test, so self has to be a wrapper of the matching class. They use the checked getter because
// callers dereference the result at once. The create and delete functions use the plain getter
// instead, since an empty field is a normal case for them.
GUIStyle& StyleOf(ScriptingObjectPtr self) { return *static_cast<GUIStyle*>(GetScriptingPointerFieldChecked(self, "GetRef")); }
GUIStyleState& StateOf(ScriptingObjectPtr self)
{
    return *static_cast<GUIStyleState*>(GetScriptingPointerFieldChecked(self, "GetRef"));
}
RectOffset& OffsetOf(ScriptingObjectPtr self) { return *static_cast<RectOffset*>(GetScriptingPointerFieldChecked(self, "GetRef")); }

// The shared temporary content, filled from the managed one for each call.
GUIContent& TempContent(ScriptingObjectPtr managed)
{
    // One static object serves every call, so a returned reference holds its values only until the
    // next call. A native call can therefore take just one content converted this way; two in the
    // same argument list would both show the later one.
    static GUIContent s_Content;
    // Clearing first keeps the previous call's text, tooltip and image from showing through when
    // the managed content is null and the function returns early.
    s_Content = GUIContent();
    auto* content = reinterpret_cast<TevloEngine::GUIContent*>(managed);
    if (content == nullptr)
    {
        WarningString("GUIContent is null. Use GUIContent.none.");
        return s_Content;
    }
    s_Content.text = ScriptStringToUtf16(content->m_Text);
    s_Content.tooltip = ScriptStringToUtf16(content->m_Tooltip);
    Object* image = content->m_Image != nullptr ? ScriptingObjectToObjectOrNull<Texture>(reinterpret_cast<ScriptingObjectPtr>(content->m_Image))
                                                : nullptr;
    // The image is kept as an instance ID rather than a pointer, and 0 stands for no image.
    s_Content.image = image != nullptr ? image->GetInstanceID() : 0;
    return s_Content;
}

// The buffer is a function-local static handed out by reference, so readers and writers share the
// same string and it is constructed on first use.
std::u16string& CopyBuffer()
{
    static std::u16string s_Buffer;
    return s_Buffer;
}

// Instance ID of the skin found by DefaultSkin, or 0 while none has been found. Holding an ID
// instead of a pointer lets each use look the object up again, so a skin that no longer exists is
// noticed.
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
    // The managed event owns this allocation through its pointer field until DeleteNativeEvent
    // frees it, under the same memory label.
    SetScriptingPointerField(self, TEVLO_NEW(InputEvent, kMemInput)());
}

void DeleteNativeEvent(ScriptingObjectPtr self)
{
    auto* event = static_cast<InputEvent*>(GetScriptingPointerField(self));
    if (event == nullptr)
        return;
    // The field is emptied before the memory is freed, so a second call finds null and returns
    // without freeing twice.
    SetScriptingPointerField(self, nullptr);
    TEVLO_DELETE(event, kMemInput);
}

// WriteMousePosition writes a native vector straight over the managed one, so a difference in size
// has to stop the build.
static_assert(sizeof(TevloEngine::Vector2) == sizeof(Vector2f), "a managed vector is two floats");
void WriteMousePosition(ScriptingObjectPtr self, TevloEngine::Vector2* value)
{
    *ScriptingNullCheck(reinterpret_cast<Vector2f*>(value)) = EventOf(self).mousePosition;
}

ScriptingStringPtr EventCommandName(ScriptingObjectPtr self)
{
    // A null command name is reported as an empty string of length 0, and strlen is never reached
    // with a null pointer.
    const char* name = EventOf(self).commandName;
    return ScriptingStringNewWithLength(name != nullptr ? name : "", name != nullptr ? int(std::strlen(name)) : 0);
}

bool PopQueuedEvent(ScriptingObjectPtr outEvent)
{
    // The native event already owned by outEvent is handed to Pop, so no managed object is created
    // for each event. The pointer is checked even if there is no queue, in which case the result
    // is false.
    InputEvent& event = EventOf(outEvent);
    InputEventQueue* queue = GetInputEventQueue();
    return queue != nullptr && queue->Pop(event);
}
// ---- GUI, Graphics, GUIUtility and GUILayoutUtility

TevloEngine::Rect ScriptRectOf(const Rectf& r) { return TevloEngine::Rect{r.x, r.y, r.width, r.height}; }

// The native record behind a style's m_Ptr, as the style's calls pass it.
GUIStyle& NativeStyle(void* style) { return *static_cast<GUIStyle*>(ScriptingNullCheck(style)); }

void DoLabelControl(TevloEngine::Rect* position, TevloEngine::GUIContent* content, void* style)
{
    // The style arrives here as a bare native pointer, not as a managed object, which is why it
    // goes through NativeStyle and not StyleOf. A null position or style fails its null check,
    // while a null content only logs a warning and is treated as empty.
    DoLabel(GetGUIState(), ScriptValueAs<Rectf>(ScriptingNullCheck(position)), TempContent(content), NativeStyle(style));
}

bool DoButtonControl(TevloEngine::Rect* position, TevloEngine::GUIContent* content, void* style)
{
    return DoButton(GetGUIState(), ScriptValueAs<Rectf>(ScriptingNullCheck(position)), TempContent(content), NativeStyle(style));
}

bool DoToggleControl(TevloEngine::Rect* position, int32_t id, bool value, TevloEngine::GUIContent* content, void* style)
{
    return DoToggle(GetGUIState(), ScriptValueAs<Rectf>(ScriptingNullCheck(position)), id, value, TempContent(content),
        NativeStyle(style));
}

TevloEngine::Rect DoWindowControl(int32_t id, TevloEngine::Rect* clientRect, TevloEngine::WindowFunction* func, TevloEngine::GUIContent* title,
    TevloEngine::GUIStyle* style, TevloEngine::GUISkin* skin, bool forceRectOnLayout)
{
    // Unlike the other controls, the window function, style and skin are passed on as managed
    // objects, with no native record taken from them here.
    return ScriptRectOf(DoWindow(GetGUIState(), id, ScriptValueAs<Rectf>(ScriptingNullCheck(clientRect)), func, TempContent(title),
        style, skin, forceRectOnLayout, false));
}

void DrawTextureFromArguments(const TevloEngine::InternalDrawTextureArguments& a)
{
    Texture* texture =
        a.texture != nullptr ? ScriptingObjectToObjectOrNull<Texture>(reinterpret_cast<ScriptingObjectPtr>(a.texture)) : nullptr;
    Material* material =
        a.mat != nullptr ? ScriptingObjectToObjectOrNull<Material>(reinterpret_cast<ScriptingObjectPtr>(a.mat)) : nullptr;
    // The managed fields are a corner and a size, not two corners, and are copied in the order x,
    // y, width, height.
    const Rectf screen(a.screenRect.m_XMin, a.screenRect.m_YMin, a.screenRect.m_Width, a.screenRect.m_Height);
    const Rectf source(a.sourceRect.m_XMin, a.sourceRect.m_YMin, a.sourceRect.m_Width, a.sourceRect.m_Height);
    // The borders go in the order left, right, top, bottom. All four share a type, so a swapped
    // pair would still compile.
    DrawGUITexture(screen, texture, source, a.leftBorder, a.rightBorder, a.topBorder, a.bottomBorder,
        ColorRGBA32(a.color.r, a.color.g, a.color.b, a.color.a), material);
}

ScriptingStringPtr CopyBufferString()
{
    // The text is copied into a new script string with its length given explicitly, so later
    // changes to the buffer do not affect strings already returned.
    const std::u16string& buffer = CopyBuffer();
    return ScriptStringNewUtf16(buffer.data(), buffer.size());
}

TevloEngine::GUISkin* DefaultSkin()
{
    // If the remembered ID no longer finds an object, control falls through to the resource lookup
    // below and the ID is refreshed.
    if (g_DefaultSkinID != 0)
        if (Object* skin = Object::FindObjectByInstanceID(g_DefaultSkinID))
            return static_cast<TevloEngine::GUISkin*>(ObjectToScriptingObject(skin));
    Object* skin = GetBuiltinResourceManager().GetResource(MonoBehaviour::kClassID, "GameSkin/GameSkin.guiskin");
    // A failed lookup stores 0, so the next call tries the resource again instead of remembering
    // the failure.
    g_DefaultSkinID = skin != nullptr ? skin->GetInstanceID() : 0;
    return static_cast<TevloEngine::GUISkin*>(ObjectToScriptingObject(skin));
}

// ---- GUIStyle

void NewNativeStyle(ScriptingObjectPtr self)
{
    ScriptingNullCheck(self);
    if (auto* old = static_cast<GUIStyle*>(GetScriptingPointerField(self)))
        TEVLO_DELETE(old, kMemManager);
    // A new style starts as a copy of the default style. The managed object owns it through the
    // pointer field until DeleteNativeStyle runs.
    SetScriptingPointerField(self, TEVLO_NEW(GUIStyle, kMemManager)(MakeDefaultGUIStyle()));
}

void DeleteNativeStyle(ScriptingObjectPtr self)
{
    // A null self is accepted here, unlike in NewNativeStyle, and counts as nothing to free.
    auto* style = self != nullptr ? static_cast<GUIStyle*>(GetScriptingPointerField(self)) : nullptr;
    if (style == nullptr)
        return;
    SetScriptingPointerField(self, nullptr);
    TEVLO_DELETE(style, kMemManager);
}

void SetStyleName(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    GUIStyle& style = StyleOf(self);
    style.m_Name = ScriptingStringArgToCpp(value);
}

void* StyleStatePtr(ScriptingObjectPtr self, int32_t index)
{
    GUIStyle& style = StyleOf(self);
    // The order of this table is the meaning of the index: 0 to 3 are the plain states and 4 to 7
    // their "on" counterparts, so a state's counterpart is 4 further on. Index 1 gives m_Hover and
    // index 5 gives m_OnHover. Reordering entries would silently change which state scripts
    // receive.
    GUIStyleState* states[8] = {&style.m_Normal, &style.m_Hover, &style.m_Active, &style.m_Focused, &style.m_OnNormal, &style.m_OnHover,
        &style.m_OnActive, &style.m_OnFocused};
    // The range is tested before the table is read, and the code relies on the raise not
    // returning.
    if (index < 0 || index > 7)
        RaiseArgumentException("The style state index %d is outside 0 to 7", index);
    // The pointer leads into the style record itself, so writes through it change the style, and
    // it is valid only while that record exists.
    return states[index];
}

void* StyleOffsetPtr(ScriptingObjectPtr self, int32_t index)
{
    GUIStyle& style = StyleOf(self);
    // As with the states, position decides meaning: 0 is border, 1 margin, 2 padding and 3
    // overflow. The result again points inside the style.
    RectOffset* offsets[4] = {&style.m_Border, &style.m_Margin, &style.m_Padding, &style.m_Overflow};
    if (index < 0 || index > 3)
        RaiseArgumentException("The rectangle offset index %d is outside 0 to 3", index);
    return offsets[index];
}

TevloEngine::Font* StyleFont(ScriptingObjectPtr self)
{
    const int32_t id = StyleOf(self).m_Font;
    // The font is stored as an instance ID, with 0 for none. The dynamic cast turns an ID that
    // belongs to another kind of object into null instead of a wrongly typed font.
    return static_cast<TevloEngine::Font*>(id != 0 ? ObjectToScriptingObject(dynamic_cast<Font*>(Object::FindObjectByInstanceID(id))) : nullptr);
}

float StyleLineHeight(void* target) { return GUIStyleGetLineHeight(*static_cast<GUIStyle*>(target)); }

void DrawStyle(void* style, TevloEngine::Rect* position, TevloEngine::GUIContent* content, int32_t controlID, bool on)
{
    GUIStyleDraw(NativeStyle(style), GetGUIState(), ScriptValueAs<Rectf>(ScriptingNullCheck(position)), TempContent(content),
        controlID, on);
}

void SetDefaultStyleFont(TevloEngine::Font* font)
{
    GUIStyleSetDefaultFont(font != nullptr ? ScriptingObjectToObjectOrNull<Font>(font) : nullptr);
}

void WriteCursorPixelPosition(void* target, TevloEngine::Rect* position, TevloEngine::GUIContent* content, int32_t cursorStringIndex,
    TevloEngine::Vector2* out)
{
    // The result is assigned through ScriptValueAs, which has to refer to the script's own memory;
    // with a copy the position would be lost.
    ScriptValueAs<Vector2f>(ScriptingNullCheck(out)) = GUIStyleGetCursorPixelPosition(NativeStyle(target), GetGUIState(),
        ScriptValueAs<Rectf>(ScriptingNullCheck(position)), TempContent(content), cursorStringIndex);
}

void WriteStyleSize(void* target, TevloEngine::GUIContent* content, TevloEngine::Vector2* out)
{
    ScriptValueAs<Vector2f>(ScriptingNullCheck(out)) = GUIStyleCalcSize(NativeStyle(target), GetGUIState(), TempContent(content));
}

float StyleHeight(void* target, TevloEngine::GUIContent* content, float width)
{
    return GUIStyleCalcHeight(NativeStyle(target), GetGUIState(), TempContent(content), width);
}

void WriteStyleMinMaxWidth(void* target, TevloEngine::GUIContent* content, float* minWidth, float* maxWidth)
{
    // Both outputs are checked and then passed as references, so the native calculation writes
    // directly into the script's variables.
    GUIStyleCalcMinMaxWidth(NativeStyle(target), GetGUIState(), TempContent(content), *ScriptingNullCheck(minWidth), *ScriptingNullCheck(maxWidth));
}

// ---- GUIStyleState

void NewNativeStyleState(ScriptingObjectPtr self)
{
    ScriptingNullCheck(self);
    if (auto* old = static_cast<GUIStyleState*>(GetScriptingPointerField(self)))
        TEVLO_DELETE(old, kMemManager);
    auto* state = TEVLO_NEW(GUIStyleState, kMemManager)();
    // Text starts as opaque black. The colour is set before the state is stored in the managed
    // object.
    state->m_TextColor = ColorRGBAf(0, 0, 0, 1);
    SetScriptingPointerField(self, state);
}

void DeleteNativeStyleState(ScriptingObjectPtr self)
{
    auto* state = self != nullptr ? static_cast<GUIStyleState*>(GetScriptingPointerField(self)) : nullptr;
    if (state == nullptr)
        return;
    SetScriptingPointerField(self, nullptr);
    TEVLO_DELETE(state, kMemManager);
}

void SetStateBackground(ScriptingObjectPtr self, TevloEngine::Texture2D* value)
{
    GUIStyleState& state = StateOf(self);
    Texture2D* texture = value != nullptr ? ScriptingObjectToObjectOrNull<Texture2D>(value) : nullptr;
    // Only the ID is kept, so the state holds no pointer to the texture. Assigning null stores 0,
    // which clears the background.
    state.m_Background = texture != nullptr ? texture->GetInstanceID() : 0;
}

TevloEngine::Texture2D* StateBackground(ScriptingObjectPtr self)
{
    // A background of a file not read yet is loaded as it is asked for.
    PPtr<Texture2D> background;
    background.SetInstanceID(StateOf(self).m_Background);
    // The reference is tested before the conversion below, which is the step that resolves it to a
    // texture.
    if (background.IsNull())
        return nullptr;
    return static_cast<TevloEngine::Texture2D*>(ObjectToScriptingObject(static_cast<Texture2D*>(background)));
}

// ---- RectOffset

void NewNativeOffset(ScriptingObjectPtr self)
{
    ScriptingNullCheck(self);
    if (auto* old = static_cast<RectOffset*>(GetScriptingPointerField(self)))
        TEVLO_DELETE(old, kMemManager);
    SetScriptingPointerField(self, TEVLO_NEW(RectOffset, kMemManager)());
}

void DeleteNativeOffset(ScriptingObjectPtr self)
{
    auto* offset = self != nullptr ? static_cast<RectOffset*>(GetScriptingPointerField(self)) : nullptr;
    if (offset == nullptr)
        return;
    // Clearing the field comes before freeing, so the managed object never holds a pointer to
    // released memory.
    SetScriptingPointerField(self, nullptr);
    TEVLO_DELETE(offset, kMemManager);
}

// Script integers wrap on overflow; loaded offsets may hold any value.
int32_t WrappingSum(int32_t a, int32_t b)
{
    // Signed overflow is undefined in C++, so the sum is made in unsigned arithmetic and converted
    // back. For example, 2147483647 plus 1 gives -2147483648.
    return int32_t(uint32_t(a) + uint32_t(b));
}

int32_t OffsetHorizontal(ScriptingObjectPtr self)
{
    const RectOffset& o = OffsetOf(self);
    return WrappingSum(o.m_Left, o.m_Right);
}

int32_t OffsetVertical(ScriptingObjectPtr self)
{
    const RectOffset& o = OffsetOf(self);
    return WrappingSum(o.m_Top, o.m_Bottom);
}

TevloEngine::Rect RemoveOffset(ScriptingObjectPtr self, TevloEngine::Rect* rect)
{
    const RectOffset& o = OffsetOf(self);
    const Rectf& r = ScriptValueAs<Rectf>(ScriptingNullCheck(rect));
    // The corner moves inward by left and top, and the size shrinks by both sides. A rectangle at
    // 10, 20 sized 100 by 50, with left 3, right 5, top 2 and bottom 4, becomes 13, 22 sized 92 by
    // 44. Each offset is converted to float before subtracting, so no integer sum can overflow.
    // The size is not clamped and turns negative when the offsets exceed it.
    return ScriptRectOf(Rectf(r.x + float(o.m_Left), r.y + float(o.m_Top), r.width - float(o.m_Left) - float(o.m_Right),
        r.height - float(o.m_Top) - float(o.m_Bottom)));
}
} // namespace

namespace TevloEngine
{
// Each member list is used twice, once to define its calls and once to enter them in a group, so a
// further list needs both. The expansions come after the helpers above, which are visible only
// within this source file. Event has its own group, while the other classes share
// GetIMGUIBindings.
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_EVENT_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetEventBindings, TEVLO_EVENT_MEMBERS)

TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_GUI_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_GRAPHICS_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_GUI_UTILITY_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_GUI_LAYOUT_UTILITY_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_GUI_STYLE_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_GUI_STYLE_STATE_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_RECT_OFFSET_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetIMGUIBindings, TEVLO_GUI_MEMBERS, TEVLO_GRAPHICS_MEMBERS, TEVLO_GUI_UTILITY_MEMBERS, TEVLO_GUI_LAYOUT_UTILITY_MEMBERS,
    TEVLO_GUI_STYLE_MEMBERS, TEVLO_GUI_STYLE_STATE_MEMBERS, TEVLO_RECT_OFFSET_MEMBERS)
} // namespace TevloEngine
