#include "Classes/DisplayManager.h"
#include <cstdint>
#include "Classes/DeferredScriptCallbacks.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Player/ScreenManager.h"
#include "ScriptApi/DisplayBindings.h"

namespace
{
// The main screen's connection; its address is the display's handle.
struct DisplayConnection
{
    bool mainScreen = true;
};
DisplayConnection g_MainDisplay;

DisplayConnection* ConnectionOf(void* display)
{
    return display == static_cast<void*>(&g_MainDisplay) ? &g_MainDisplay : nullptr;
}
} // namespace

void* GetMainDisplayHandle() { return &g_MainDisplay; }
int TevloDisplayCount() { return 1; }
bool TevloDisplayAvailable(void* display) { return ConnectionOf(display) != nullptr; }

void TevloDisplaySurfaceSize(void* display, int* width, int* height)
{
    int w = 0, h = 0;
    if (ConnectionOf(display) != nullptr)
    {
        const IPhoneScreenState& screen = GetIPhoneScreenState();
        if (screen.surfaceWidth > 0 && screen.surfaceHeight > 0)
        {
            w = screen.surfaceWidth;
            h = screen.surfaceHeight;
        }
        else if (const GLESDisplaySurface* surface = GetGLESMainDisplaySurface())
        {
            w = surface->GetWidth();
            h = surface->GetHeight();
        }
    }
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
}

void TevloDisplayRenderingBuffers(void* display, void** color, void** depth)
{
    const bool known = ConnectionOf(display) != nullptr && IsGfxDevice();
    if (color != nullptr)
        *color = known ? static_cast<void*>(GetGfxDevice().GetBackBufferColorSurface()) : nullptr;
    if (depth != nullptr)
        *depth = known ? static_cast<void*>(GetGfxDevice().GetBackBufferDepthSurface()) : nullptr;
}

void TevloRequestRenderingResolution(unsigned width, unsigned height)
{
    ConsolePrintf("Requesting Resolution: %ux%u\n", width, height);
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RequestResolution(int(width), int(height), 1, -1);
}

void TevloDisplaySetRenderingResolution(void* display, int width, int height)
{
    const DisplayConnection* connection = ConnectionOf(display);
    if (connection != nullptr && connection->mainScreen)
        TevloRequestRenderingResolution(unsigned(width), unsigned(height));
}

void TevloUpdateDisplayList()
{
    RequestDisplaysUpdatedCallback();
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    if (classes.recreateDisplayList == nullptr || classes.systemIntPtr == nullptr)
        return;
    const int count = TevloDisplayCount();
    ScriptingArrayPtr handles = ScriptingArrayNew(classes.systemIntPtr, int(sizeof(void*)), count);
    if (handles == nullptr)
        return;
    *static_cast<void**>(ScriptingArrayGetElementAddress(handles, 0, int(sizeof(void*)))) = GetMainDisplayHandle();
    void* arguments[] = {handles};
    ScriptingObjectPtr exception = nullptr;
    ScriptingInvokeMethod(classes.recreateDisplayList, nullptr, arguments, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, 0, "");
}

void TevloInvalidateDisplaySurfaces(void*, void*)
{
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
}

int TevloActivateDisplay(void*) { return 0; }
void* GetTargetDisplaySurface() { return nullptr; }

// ---- The Display internal calls

void Display_CUSTOM_GetSystemExtImpl(void* nativeDisplay, int32_t* width, int32_t* height)
{
    TevloDisplaySurfaceSize(nativeDisplay, width, height);
}

// The rendering size reported is the surface's too.
void Display_CUSTOM_GetRenderingExtImpl(void* nativeDisplay, int32_t* width, int32_t* height)
{
    TevloDisplaySurfaceSize(nativeDisplay, width, height);
}

void Display_CUSTOM_GetRenderingBuffersImpl(void* nativeDisplay, DisplayRenderBuffer* color, DisplayRenderBuffer* depth)
{
    TevloDisplayRenderingBuffers(nativeDisplay, color != nullptr ? &color->bufferPtr : nullptr, depth != nullptr ? &depth->bufferPtr : nullptr);
}

void Display_CUSTOM_SetRenderingResolutionImpl(void* nativeDisplay, int32_t width, int32_t height)
{
    TevloDisplaySetRenderingResolution(nativeDisplay, width, height);
}

void Display_CUSTOM_ActivateDisplayImpl(void* nativeDisplay) { TevloActivateDisplay(nativeDisplay); }

namespace
{
const InternalCallEntry kEntries[] = {
    BindInternalCall("TevloEngine.Display::GetSystemExtImpl", &Display_CUSTOM_GetSystemExtImpl),
    BindInternalCall("TevloEngine.Display::GetRenderingExtImpl", &Display_CUSTOM_GetRenderingExtImpl),
    BindInternalCall("TevloEngine.Display::GetRenderingBuffersImpl", &Display_CUSTOM_GetRenderingBuffersImpl),
    BindInternalCall("TevloEngine.Display::SetRenderingResolutionImpl", &Display_CUSTOM_SetRenderingResolutionImpl),
    BindInternalCall("TevloEngine.Display::ActivateDisplayImpl", &Display_CUSTOM_ActivateDisplayImpl),
};

InternalCallGroup GetDisplayBindings() { return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))}; }
} // namespace

void InstallDisplayInternalCalls() { AddInternalCallGroup(&GetDisplayBindings); }
