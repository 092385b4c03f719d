/*
 * Binds the script call for screenshots to a request: the file name is null-checked before it is
 * converted, and superSize is passed on unchanged.
 */
#include "ScriptApi/Player/ScreenShotBindings.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Player/ScreenShot.h"

void Application_CUSTOM_CaptureScreenshot(ScriptingStringPtr filename, int superSize)
{
    RequestScreenShot(ScriptingStringArgToCpp(ScriptingNullCheck(filename)), superSize);
}

namespace
{
const InternalCallEntry kEntries[] = {
    BindInternalCall("TevloEngine.Application::CaptureScreenshot", &Application_CUSTOM_CaptureScreenshot),
};
} // namespace

// The count is taken from the array, so a new row needs no change here.
InternalCallGroup GetScreenShotBindings() { return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))}; }
