/*
 * Entry points through which managed GUI code reaches the native side. Script objects and strings
 * go in as scripting pointers, small structs such as rectangles and colours as addresses, and
 * results come back by value or through out pointers. Calls on styles come in two shapes: those
 * with a ScriptingObjectPtr self start from the managed object, while those with a void pointer
 * start from an address the caller already holds. Styles, style states and offsets each have an
 * Init and a Cleanup call, and GetIMGUIBindings returns the whole set as one group.
 */
#pragma once
#include <cstdint>
#include "Runtime/Core/Color.h"
#include "Runtime/Core/Rect.h"
#include "Runtime/Core/Vector2.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"

// The internal calls of the immediate-mode GUI's script classes (GUI,
// Graphics.DrawTexture, GUIUtility, GUILayoutUtility, GUIStyle,
// GUIStyleState, RectOffset), declared once (see RegisterAllInternalCalls.h).

void GUI_CUSTOM_INTERNAL_get_color(ColorRGBAf* value);
// The colour crosses as an address rather than by value, so the pointer has to stay valid for the
// length of the call.
void GUI_CUSTOM_INTERNAL_set_color(const ColorRGBAf* value);
void GUI_CUSTOM_INTERNAL_set_backgroundColor(const ColorRGBAf* value);
void GUI_Set_Custom_PropChanged(bool value);
void GUI_Set_Custom_PropEnabled(bool value);
void GUI_Set_Custom_PropDepth(int32_t value);
// The two object arguments differ in kind: content is a managed object, but style is a raw
// address, so passing a managed style here would compile and be read as something else.
void GUI_CUSTOM_INTERNAL_CALL_DoLabel(const Rectf* position, ScriptingObjectPtr content, void* style);
bool GUI_CUSTOM_INTERNAL_CALL_DoButton(const Rectf* position, ScriptingObjectPtr content, void* style);
// Unlike DoButton, this call takes a control ID from its caller, and the toggle's present value
// goes in as a separate argument from the returned one.
bool GUI_CUSTOM_INTERNAL_CALL_DoToggle(const Rectf* position, int32_t id, bool value, ScriptingObjectPtr content, void* style);
// Here style and skin are managed objects, not raw addresses as in DoLabel, and the window's
// rectangle is returned by value while clientRect goes in by address.
Rectf GUI_CUSTOM_INTERNAL_CALL_DoWindow(int32_t id, const Rectf* clientRect, ScriptingObjectPtr func, ScriptingObjectPtr title,
    ScriptingObjectPtr style, ScriptingObjectPtr skin, bool forceRectOnLayout);
ScriptingObjectPtr GUI_Get_Custom_PropBlendMaterial();
ScriptingObjectPtr GUI_Get_Custom_PropBlitMaterial();

// The managed InternalDrawTextureArguments record.
void Graphics_CUSTOM_DrawTexture(void* arguments);

int32_t GUIUtility_CUSTOM_GetControlID(int32_t hint, int32_t focus);
// Same hint and focus arguments as GetControlID, with a rectangle added by address.
int32_t GUIUtility_CUSTOM_INTERNAL_CALL_Internal_GetNextControlID2(int32_t hint, int32_t focus, const Rectf* rect);
ScriptingStringPtr GUIUtility_Get_Custom_PropSystemCopyBuffer();
void GUIUtility_Set_Custom_PropSystemCopyBuffer(ScriptingStringPtr value);
ScriptingObjectPtr GUIUtility_CUSTOM_Internal_GetDefaultSkin(int32_t skinMode);
void GUIUtility_CUSTOM_Internal_ExitGUI();
int32_t GUIUtility_CUSTOM_Internal_GetGUIDepth();

// Read and write halves of a window's rectangle, both keyed by window ID.
Rectf GUILayoutUtility_CUSTOM_Internal_GetWindowRect(int32_t windowID);
void GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_MoveWindow(int32_t windowID, const Rectf* rect);

void GUIStyle_CUSTOM_Init(ScriptingObjectPtr self);
void GUIStyle_CUSTOM_Cleanup(ScriptingObjectPtr self);
ScriptingStringPtr GUIStyle_Get_Custom_PropName(ScriptingObjectPtr self);
void GUIStyle_Set_Custom_PropName(ScriptingObjectPtr self, ScriptingStringPtr value);
// The index picks which address is returned. The result is untyped, so the caller has to know what
// kind of object the index stands for.
void* GUIStyle_CUSTOM_GetStyleStatePtr(ScriptingObjectPtr self, int32_t index);
void* GUIStyle_CUSTOM_GetRectOffsetPtr(ScriptingObjectPtr self, int32_t index);
int32_t GUIStyle_Get_Custom_PropImagePosition(ScriptingObjectPtr self);
void GUIStyle_Set_Custom_PropAlignment(ScriptingObjectPtr self, int32_t value);
bool GUIStyle_Get_Custom_PropWordWrap(ScriptingObjectPtr self);
void GUIStyle_Set_Custom_PropWordWrap(ScriptingObjectPtr self, bool value);
void GUIStyle_CUSTOM_INTERNAL_set_contentOffset(ScriptingObjectPtr self, const Vector2f* value);
float GUIStyle_Get_Custom_PropFixedWidth(ScriptingObjectPtr self);
float GUIStyle_Get_Custom_PropFixedHeight(ScriptingObjectPtr self);
bool GUIStyle_Get_Custom_PropStretchWidth(ScriptingObjectPtr self);
void GUIStyle_Set_Custom_PropStretchWidth(ScriptingObjectPtr self, bool value);
bool GUIStyle_Get_Custom_PropStretchHeight(ScriptingObjectPtr self);
void GUIStyle_Set_Custom_PropStretchHeight(ScriptingObjectPtr self, bool value);
void GUIStyle_Set_Custom_PropFontSize(ScriptingObjectPtr self, int32_t value);
void GUIStyle_Set_Custom_PropFontStyle(ScriptingObjectPtr self, int32_t value);
ScriptingObjectPtr GUIStyle_CUSTOM_GetFontInternal(ScriptingObjectPtr self);
// This one takes a raw address instead of the managed self used by the properties above; the two
// are not interchangeable even though ScriptingObjectPtr may convert silently to void pointer.
float GUIStyle_CUSTOM_Internal_GetLineHeight(void* target);
void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_Draw2(void* style, const Rectf* position, ScriptingObjectPtr content, int32_t controlID, bool on);
void GUIStyle_CUSTOM_SetDefaultFont(ScriptingObjectPtr font);
void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorPixelPosition(void* target, const Rectf* position, ScriptingObjectPtr content,
    int32_t cursorStringIndex, Vector2f* out);
void GUIStyle_CUSTOM_Internal_CalcSize(void* target, ScriptingObjectPtr content, Vector2f* out);
float GUIStyle_CUSTOM_Internal_CalcHeight(void* target, ScriptingObjectPtr content, float width);
// Two results come from one measurement, so both leave through pointers instead of a return value.
void GUIStyle_CUSTOM_Internal_CalcMinMaxWidth(void* target, ScriptingObjectPtr content, float* minWidth, float* maxWidth);

void GUIStyleState_CUSTOM_Init(ScriptingObjectPtr self);
void GUIStyleState_CUSTOM_Cleanup(ScriptingObjectPtr self);
void GUIStyleState_CUSTOM_SetBackgroundInternal(ScriptingObjectPtr self, ScriptingObjectPtr value);
ScriptingObjectPtr GUIStyleState_CUSTOM_GetBackgroundInternal(ScriptingObjectPtr self);
void GUIStyleState_CUSTOM_INTERNAL_set_textColor(ScriptingObjectPtr self, const ColorRGBAf* value);

void RectOffset_CUSTOM_Init(ScriptingObjectPtr self);
void RectOffset_CUSTOM_Cleanup(ScriptingObjectPtr self);
int32_t RectOffset_Get_Custom_PropLeft(ScriptingObjectPtr self);
void RectOffset_Set_Custom_PropLeft(ScriptingObjectPtr self, int32_t value);
int32_t RectOffset_Get_Custom_PropRight(ScriptingObjectPtr self);
void RectOffset_Set_Custom_PropRight(ScriptingObjectPtr self, int32_t value);
int32_t RectOffset_Get_Custom_PropTop(ScriptingObjectPtr self);
void RectOffset_Set_Custom_PropTop(ScriptingObjectPtr self, int32_t value);
int32_t RectOffset_Get_Custom_PropBottom(ScriptingObjectPtr self);
void RectOffset_Set_Custom_PropBottom(ScriptingObjectPtr self, int32_t value);
// Horizontal and vertical have getters but no setters here; they change through the four edges.
int32_t RectOffset_Get_Custom_PropHorizontal(ScriptingObjectPtr self);
int32_t RectOffset_Get_Custom_PropVertical(ScriptingObjectPtr self);
Rectf RectOffset_CUSTOM_INTERNAL_CALL_Remove(ScriptingObjectPtr self, const Rectf* rect);

InternalCallGroup GetIMGUIBindings();
