/*
 * Gives the script input calls plain functions that take script strings and raw numbers and return
 * engine vectors and touch records, which the caller converts to script types. Invalid key codes,
 * unknown key names and touch indices out of range raise a script exception. Without an input
 * manager, reads give false, zero or empty text and setters do nothing; touches and acceleration
 * do not depend on it.
 */
#pragma once
#include "Runtime/Core/Vector2.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"
#include "Runtime/Player/HostInput.h"

// The input manager and the host's touches as TevloEngine.Input's internal
// calls reach them (their declarations are the script class's member list,
// ScriptApi/Player/InputTimePrefsApi.h).
bool NativeInputGetKeyInt(int key);
bool NativeInputGetKeyDownInt(int key);
bool NativeInputGetKeyDownString(ScriptingStringPtr name);
float NativeInputGetAxis(ScriptingStringPtr axisName);
float NativeInputGetAxisRaw(ScriptingStringPtr axisName);
bool NativeInputGetButton(ScriptingStringPtr buttonName);
bool NativeInputGetButtonDown(ScriptingStringPtr buttonName);
bool NativeInputGetMouseButton(int button);
bool NativeInputGetMouseButtonDown(int button);
bool NativeInputGetMouseButtonUp(int button);
int NativeInputGetTouchCount();
HostTouch NativeInputGetTouch(int index);
Vector3f NativeInputGetAcceleration();
Vector3f NativeInputGetMousePosition();
Vector3f NativeInputGetMouseScrollDelta();
void NativeInputSetSimulateMouseWithTouches(bool value);
void NativeInputResetInputAxes();
void NativeInputSetImeCompositionMode(int value);
ScriptingStringPtr NativeInputGetCompositionString();
void NativeInputSetCompositionCursorPos(const Vector2f* value);
