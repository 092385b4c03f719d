#pragma once
#include "Runtime/Mono/Backend/ScriptingTypes.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"

// The internal calls of TimeBindings.cpp, declared once: the binding file defines
// and registers them, and managed callers take their slot types from these
// declarations (see Runtime/Mono/Bindings/RegisterAllInternalCalls.h).

// ---- Internal calls (registered in TimeBindings.cpp)
float Time_Get_Custom_PropTime();
float Time_Get_Custom_PropDeltaTime();
float Time_Get_Custom_PropUnscaledTime();
float Time_Get_Custom_PropUnscaledDeltaTime();
float Time_Get_Custom_PropFixedDeltaTime();
void Time_Set_Custom_PropTimeScale(float value);
int Time_Get_Custom_PropFrameCount();
float Time_Get_Custom_PropRealtimeSinceStartup();

InternalCallGroup GetTimeBindings();
