#pragma once
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// The preference store as TevloEngine.PlayerPrefs's internal calls reach it
// (their declarations are the script class's member list,
// ScriptApi/Player/InputTimePrefsApi.h).
bool NativePlayerPrefsTrySetInt(ScriptingStringPtr key, int value);
bool NativePlayerPrefsTrySetFloat(ScriptingStringPtr key, float value);
bool NativePlayerPrefsTrySetSetString(ScriptingStringPtr key, ScriptingStringPtr value);
int NativePlayerPrefsGetInt(ScriptingStringPtr key, int defaultValue);
float NativePlayerPrefsGetFloat(ScriptingStringPtr key, float defaultValue);
ScriptingStringPtr NativePlayerPrefsGetString(ScriptingStringPtr key, ScriptingStringPtr defaultValue);
bool NativePlayerPrefsHasKey(ScriptingStringPtr key);
void NativePlayerPrefsDeleteKey(ScriptingStringPtr key);
void NativePlayerPrefsDeleteAll();
