#pragma once
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// The internal call behind TevloEngine.Application.CaptureScreenshot: queues
// a screenshot of the next presented frame (see Runtime/Player/ScreenShot.h).

// ---- Internal calls (registered in ScreenShotBindings.cpp)
void Application_CUSTOM_CaptureScreenshot(ScriptingStringPtr filename, int superSize);

InternalCallGroup GetScreenShotBindings();
