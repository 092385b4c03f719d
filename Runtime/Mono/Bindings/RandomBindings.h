#pragma once
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// The internal calls of RandomBindings.cpp, declared once: the binding file defines
// and registers them, and managed callers take their slot types from these
// declarations (see Runtime/Mono/Bindings/RegisterAllInternalCalls.h).

// ---- Internal calls (registered in RandomBindings.cpp)
float Random_CUSTOM_Range(float min, float max);
int Random_CUSTOM_RandomRangeInt(int min, int max);
