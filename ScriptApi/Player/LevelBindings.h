#pragma once
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// The engine side of TevloEngine.Object's internal call that reaches level
// loading (declared in its member list, ScriptApi/Core/TevloEngineObjects.h).

// Keeps the object through the next level load.
void NativeObjectDontDestroyOnLoad(ScriptingObjectPtr target);
