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

// The creation flags of CreateClientGfxDevice.
enum GfxClientFlags
{
    kGfxClientThreaded = 1,    // a render thread replays the commands
    kGfxClientPassThrough = 2, // handed on to the real device's creation
    kGfxClientForceReal = 4,   // the real device alone, no client
    kGfxClientRemote = 8,      // the queue lies in caller memory, read outside this process
    kGfxClientNoOwnThread = 16, // with kGfxClientThreaded: the worker starts no thread
};

// The threaded client in front of a real device: the threaded device layer
// installs its creator, which decides by the flags between the real device
// and a client (external memory: the queue of a remote client). A start-up
// setting of our own (off unless set, or unless the command line has
// "-threaded-gfx-client") turns a request for the real device alone into
// one for a threaded client.
using GfxClientCreator = GfxDevice* (*)(GfxDeviceRenderer renderer, UInt32 flags, size_t bufferSize, void* externalMemory);
void SetGfxClientCreator(GfxClientCreator creator);
void SetUseThreadedGfxClient(bool use);
bool GetUseThreadedGfxClient();

GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer, bool forceRef = false);
// Without a registered client creator every request gets the real device.
GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, UInt32 flags, size_t bufferSize, void* externalMemory);

// The renderer, vendor and version lines of the null device at start-up;
// the GL devices print theirs during capability detection.
void PrintGfxDeviceDescription(GfxDevice& device);
