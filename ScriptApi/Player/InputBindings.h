#pragma once
#include "Runtime/Core/Vector2.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"
#include "Runtime/Player/HostInput.h"

// The internal calls of InputBindings.cpp, declared once: the binding file defines
// and registers them, and managed callers take their slot types from these
// declarations (see Runtime/Mono/Bindings/RegisterAllInternalCalls.h).

// ---- Internal calls (registered in InputBindings.cpp)
bool Input_CUSTOM_GetKeyInt(int key);
bool Input_CUSTOM_GetKeyDownInt(int key);
bool Input_CUSTOM_GetKeyDownString(ScriptingStringPtr name);
float Input_CUSTOM_GetAxis(ScriptingStringPtr axisName);
float Input_CUSTOM_GetAxisRaw(ScriptingStringPtr axisName);
bool Input_CUSTOM_GetButton(ScriptingStringPtr buttonName);
bool Input_CUSTOM_GetButtonDown(ScriptingStringPtr buttonName);
bool Input_CUSTOM_GetMouseButton(int button);
bool Input_CUSTOM_GetMouseButtonDown(int button);
bool Input_CUSTOM_GetMouseButtonUp(int button);
int Input_Get_Custom_PropTouchCount();
HostTouch Input_CUSTOM_GetTouch(int index);
Vector3f Input_Get_Custom_PropAcceleration();
Vector3f Input_Get_Custom_PropMousePosition();
Vector3f Input_Get_Custom_PropMouseScrollDelta();
void Input_Set_Custom_PropSimulateMouseWithTouches(bool value);
void Input_CUSTOM_ResetInputAxes();
void Input_Set_Custom_PropImeCompositionMode(int value);
ScriptingStringPtr Input_Get_Custom_PropCompositionString();
void Input_CUSTOM_INTERNAL_set_compositionCursorPos(const Vector2f* value);
