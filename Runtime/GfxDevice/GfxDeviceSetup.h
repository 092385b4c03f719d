#pragma once
#include "Runtime/GfxDevice/GfxDevice.h"

// The renderer a rendering API of the shell selects: 2 OpenGL ES 2.0, 3 OpenGL
// ES 3.0, 4 Metal; anything else selects no back end.
GfxDeviceRenderer GetRendererFromRenderingAPI(int32_t api);

// The shell's rendering API; the host installs its query. Without one the API
// is 0, which selects no back end.
using RenderingAPIQuery = int32_t (*)();
void SetRenderingAPIQuery(RenderingAPIQuery query);
int32_t GetRenderingAPIFromShell();

// The back ends register their creators (the OpenGL ES 2.0, OpenGL ES 3.0 and
// Metal devices); a renderer without one cannot be created.
using GfxDeviceCreator = GfxDevice* (*)();
void SetGfxDeviceCreator(GfxDeviceRenderer renderer, GfxDeviceCreator creator);

// Bit 0 asks for a render thread, bit 2 for the real device without a client.
enum GfxClientFlags
{
    kGfxClientThreaded = 1,
    kGfxClientForceReal = 4,
};

// The threaded client in front of a real device: the threaded device layer
// installs its creator, and a start-up setting of our own asks for it (off
// unless set, or unless the command line has "-threaded-gfx-client"). With
// both, CreateClientGfxDevice returns a threaded client over the real device.
using GfxClientCreator = GfxDevice* (*)(GfxDeviceRenderer renderer, UInt32 flags, size_t bufferSize);
void SetGfxClientCreator(GfxClientCreator creator);
void SetUseThreadedGfxClient(bool use);
bool GetUseThreadedGfxClient();

GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer, bool forceRef = false);
GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, UInt32 flags, size_t bufferSize, void* remote);

// The renderer, vendor and version lines of the null device at start-up;
// the GL devices print theirs during capability detection.
void PrintGfxDeviceDescription(GfxDevice& device);
