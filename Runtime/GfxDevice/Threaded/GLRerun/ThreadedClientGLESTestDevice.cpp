// Linked into the GL pixel suites that run a second time through the threaded
// client: with --threaded-client-rerun on the command line every device they
// make is put behind a threaded client, so that each draw is encoded,
// replayed on the render thread and read back through the client. Without
// it the suites run on the device itself.
#include <fstream>
#include <iterator>
#include <string>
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

// The flag is read from the process's own command line: the hook must be in
// place before the first test, while the test main's arguments are its own.
bool RerunThroughTheClient()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string flag = "--threaded-client-rerun";
    for (size_t at = 0; at < line.size();)
    {
        const size_t end = line.find('\0', at);
        const size_t length = (end == std::string::npos ? line.size() : end) - at;
        if (line.compare(at, length, flag) == 0)
            return true;
        at += length + 1;
    }
    return false;
}

const bool g_Installed = [] {
    if (!RerunThroughTheClient())
        return false;
    GLESTestDeviceHook& hook = GetGLESTestDeviceHook();
    hook.wrap = &WrapInThreadedClient;
    hook.destroy = &DestroyThreadedClient;
    hook.real = &RealDeviceOf;
    return true;
}();
} // namespace
