// Linked into the second run of the GL pixel suites: every device they make
// is put behind a threaded client, so that each draw is encoded, replayed on
// the render thread and read back through the client.
#include "Runtime/GfxDevice/GLES/Tests/GLESTestDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"

namespace
{
GfxDevice* WrapInThreadedClient(GfxDevice* real)
{
    GfxThreadableDevice* threadable = dynamic_cast<GfxThreadableDevice*>(real);
    if (threadable == nullptr)
        return real;
    return CreateGfxDeviceClientOver(threadable, true);
}

// The client frees the real device with itself.
void DestroyThreadedClient(GfxDevice* device)
{
    if (dynamic_cast<GfxDeviceClient*>(device) != nullptr)
        TEVLO_DELETE(device, kMemGfxThread);
    else
        TEVLO_DELETE(device, kMemGfxDevice);
}

GfxDevice* RealDeviceOf(GfxDevice* device)
{
    auto* client = dynamic_cast<GfxDeviceClient*>(device);
    return client != nullptr ? client->GetRealDevice() : device;
}

const bool g_Installed = [] {
    GLESTestDeviceHook& hook = GetGLESTestDeviceHook();
    hook.wrap = &WrapInThreadedClient;
    hook.destroy = &DestroyThreadedClient;
    hook.real = &RealDeviceOf;
    return true;
}();
} // namespace
