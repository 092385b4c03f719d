#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"

namespace
{
GfxDevice* g_Device = nullptr;
GfxPresentHook g_PresentHook = nullptr;
}

GfxDevice::~GfxDevice() = default;

void GfxDevice::PresentFrame()
{
    ++m_PresentedFrames;
    if (g_PresentHook != nullptr)
        g_PresentHook(*this);
}

void SetGfxPresentHook(GfxPresentHook hook) { g_PresentHook = hook; }

bool IsGfxDevice() { return g_Device != nullptr; }
GfxDevice& GetGfxDevice() { return *g_Device; }
GfxDevice& GetRealGfxDevice() { return *g_Device; }

void SetGfxDevice(GfxDevice* device)
{
    if (g_Device == device)
        return;
    if (g_Device != nullptr)
        TEVLO_DELETE(g_Device, kMemGfxDevice);
    g_Device = device;
}

bool InitializeGfxDevice()
{
    if (g_Device == nullptr)
        g_Device = TEVLO_NEW(NullGfxDevice, kMemGfxDevice)();
    if (g_Device == nullptr)
        return false;
    ConsolePrintf("Renderer: %s\n", g_Device->GetRendererName());
    ConsolePrintf("Vendor:   %s\n", g_Device->GetVendorName());
    ConsolePrintf("Version:  %s\n", g_Device->GetVersionName());
    return true;
}

void DestroyGfxDevice() { SetGfxDevice(nullptr); }
