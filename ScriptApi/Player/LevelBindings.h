#pragma once
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// The internal calls of LevelBindings.cpp, declared once: the binding file defines
// and registers them, and managed callers take their slot types from these
// declarations (see Runtime/Mono/Bindings/RegisterAllInternalCalls.h).

// ---- Internal calls (registered in LevelBindings.cpp)
void Object_CUSTOM_DontDestroyOnLoad(ScriptingObjectPtr target);
