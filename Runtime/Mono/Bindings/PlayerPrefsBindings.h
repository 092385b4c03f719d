#pragma once
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// The internal calls of PlayerPrefsBindings.cpp, declared once: the binding file defines
// and registers them, and managed callers take their slot types from these
// declarations (see Runtime/Mono/Bindings/RegisterAllInternalCalls.h).

// ---- Internal calls (registered in PlayerPrefsBindings.cpp)
bool PlayerPrefs_CUSTOM_TrySetInt(ScriptingStringPtr key, int value);
bool PlayerPrefs_CUSTOM_TrySetFloat(ScriptingStringPtr key, float value);
bool PlayerPrefs_CUSTOM_TrySetSetString(ScriptingStringPtr key, ScriptingStringPtr value);
int PlayerPrefs_CUSTOM_GetInt(ScriptingStringPtr key, int defaultValue);
float PlayerPrefs_CUSTOM_GetFloat(ScriptingStringPtr key, float defaultValue);
ScriptingStringPtr PlayerPrefs_CUSTOM_GetString(ScriptingStringPtr key, ScriptingStringPtr defaultValue);
bool PlayerPrefs_CUSTOM_HasKey(ScriptingStringPtr key);
void PlayerPrefs_CUSTOM_DeleteKey(ScriptingStringPtr key);
void PlayerPrefs_CUSTOM_DeleteAll();
