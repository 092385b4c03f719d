#pragma once
// The main display on a fresh context at a given screen size, and the main
// device of an OpenGL ES version over it (behind a threaded client when
// asked), as the shell starts them.
#include "Classes/DisplayManager.h"
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"

// Null when the context, the display or the device cannot be made.
inline GfxDevice* StartScreenDeviceForTests(int version, bool threaded, int width, int height)
{
    SetScreenSurfaceSize(width, height, 3);
    ResetMainDisplaySurfaceRecord();
    GLESContext* context = GLESContext::Create(version);
    if (context == nullptr)
        return nullptr;
    SetGLESMainContext(context);
    SetGLESMainDisplaySize(width, height);
    if (!InitializeGLESMainDisplay(kGfxRendererOpenGLES20))
        return nullptr;
    GfxDevice* device = version == 3 ? CreateGfxDeviceGLES30() : CreateGfxDeviceGLES20();
    if (device == nullptr)
        return nullptr;
    if (threaded)
    {
        // As the device set-up does: the render thread's events reach the
        // real device.
        SetRealGfxDevice(device);
        device = CreateGfxDeviceClientOver(static_cast<GfxThreadableDevice*>(device), true);
    }
    SetGfxDevice(device);
    return device;
}
