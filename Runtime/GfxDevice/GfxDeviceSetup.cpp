#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include <thread>
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"

namespace
{
RenderingAPIQuery g_RenderingAPIQuery = nullptr;
GfxDeviceCreator g_CreatorGLES20 = nullptr;
GfxDeviceCreator g_CreatorGLES30 = nullptr;
GfxDeviceCreator g_CreatorMetal = nullptr;
int32_t g_ForcedThreading = 0;
GfxClientCreator g_ClientCreator = nullptr;
bool g_UseThreadedClient = false;
}

void SetGfxClientCreator(GfxClientCreator creator) { g_ClientCreator = creator; }
void SetUseThreadedGfxClient(bool use) { g_UseThreadedClient = use; }
bool GetUseThreadedGfxClient() { return g_UseThreadedClient; }

GfxDeviceRenderer GetRendererFromRenderingAPI(int32_t api)
{
    switch (api)
    {
    case 2: return kGfxRendererOpenGLES20;
    case 3: return kGfxRendererOpenGLES30;
    case 4: return kGfxRendererMetal;
    default: return kGfxRendererNone;
    }
}

void SetRenderingAPIQuery(RenderingAPIQuery query) { g_RenderingAPIQuery = query; }
int32_t GetRenderingAPIFromShell() { return g_RenderingAPIQuery != nullptr ? g_RenderingAPIQuery() : 0; }

void SetGfxDeviceCreator(GfxDeviceRenderer renderer, GfxDeviceCreator creator)
{
    switch (renderer)
    {
    case kGfxRendererOpenGLES20: g_CreatorGLES20 = creator; break;
    case kGfxRendererOpenGLES30: g_CreatorGLES30 = creator; break;
    case kGfxRendererMetal: g_CreatorMetal = creator; break;
    default: break;
    }
}

GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer, bool)
{
    GfxDeviceCreator creator = nullptr;
    switch (renderer)
    {
    case kGfxRendererOpenGLES20: creator = g_CreatorGLES20; break;
    case kGfxRendererOpenGLES30: creator = g_CreatorGLES30; break;
    case kGfxRendererMetal: creator = g_CreatorMetal; break;
    default: break;
    }
    return creator != nullptr ? creator() : nullptr;
}

GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, UInt32 flags, size_t bufferSize, void* externalMemory)
{
    if (g_UseThreadedClient && (flags & kGfxClientForceReal))
        flags = (flags & ~UInt32(kGfxClientForceReal)) | kGfxClientThreaded;
    if (g_ClientCreator != nullptr)
        return g_ClientCreator(renderer, flags, bufferSize, externalMemory);
    // Without the threaded layer a request for a client gets the real device.
    SetGfxThreadingMode(kGfxThreadingModeDirect);
    return CreateRealGfxDevice(renderer, (flags & kGfxClientPassThrough) != 0);
}

void PrintGfxDeviceDescription(GfxDevice& device)
{
    if (NullGfxDevice* null = dynamic_cast<NullGfxDevice*>(&device))
    {
        ConsolePrintf("Renderer: %s\n", null->GetRendererName());
        ConsolePrintf("Vendor:   %s\n", null->GetVendorName());
        ConsolePrintf("Version:  %s\n", null->GetVersionName());
    }
    // The other devices print these lines themselves while they detect their
    // capabilities, with the driver's extension list after them.
}

bool InitializeGfxDevice()
{
    if (IsGfxDevice())
        return true;
    g_ForcedThreading = 0;
    if (HasCommandLineArgument("threaded-gfx-client"))
        g_UseThreadedClient = true;
    const unsigned cores = std::thread::hardware_concurrency();
    const bool interactive = IsInteractiveSession();
    const UInt32 flags = kGfxClientForceReal | (g_ForcedThreading == 1 ? kGfxClientThreaded : 0) |
        (cores > 1 && interactive && g_ForcedThreading != 2 ? kGfxClientThreaded : 0);

    GfxDevice* device = nullptr;
    // Headless runs, and a shell that offers no rendering API, draw on the
    // null device.
    if (IsBatchmode() || g_RenderingAPIQuery == nullptr)
        device = TEVLO_NEW(NullGfxDevice, kMemGfxDevice)();
    else
        device = CreateClientGfxDevice(GetRendererFromRenderingAPI(GetRenderingAPIFromShell()), flags, 0, nullptr);
    if (device == nullptr)
        return false;
    SetGfxDevice(device);
    gGraphicsCaps.UpdateDerivedFlags();
    PrintGfxDeviceDescription(device[0]);
    return true;
}

void DestroyGfxDevice()
{
    // A client in front of the real device destroys it with its worker
    // (after the render thread has let go of it); otherwise the real device
    // goes first, unless it is the main device itself.
    const bool clientInFront = IsGfxDevice() && &GetRealGfxDevice() != &GetGfxDevice();
    if (!clientInFront)
        DestroyRealGfxDevice();
    SetGfxDevice(nullptr);
    DestroyRealGfxDevice();
}
