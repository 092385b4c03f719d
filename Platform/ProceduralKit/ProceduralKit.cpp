/*
 * Holds the pointer to the installed kit and implements the fallback that stands in when none is
 * installed. GetKit picks between the two on each call, so a caller that keeps the returned
 * reference goes on using the old kit after SetKit. The fallback creates and frees a real context,
 * while its operations with a result code fail and clear the pointers they would have filled.
 */
#include "Platform/ProceduralKit/ProceduralKit.h"

namespace ProceduralKit
{
namespace
{
// Not owned: whoever calls SetKit keeps the kit alive until another, or null, replaces it.
Kit* g_Kit = nullptr;
} // namespace

struct Context
{
    void* userData = nullptr;
};

Kit& GetKit()
{
    // Built on the first call whether or not a kit is installed, then reused by later calls.
    static DefaultKit s_Default;
    return g_Kit != nullptr ? *g_Kit : s_Default;
}

void SetKit(Kit* kit) { g_Kit = kit; }

Context* DefaultKit::CreateContext(void* userData) { return new Context{userData}; }
void DefaultKit::ReleaseContext(Context* context) { delete context; }
void DefaultKit::SetCallbacks(Context*, const Callbacks&) {}
int DefaultKit::CreateHandle(Handle** handle, Context*, const void*, size_t)
{
    // The out pointer is cleared before failing, so a caller that ignores the code finds null
    // instead of an uninitialised pointer.
    if (handle != nullptr)
        *handle = nullptr;
    return kNotAvailable;
}
void DefaultKit::ReleaseHandle(Handle*) {}
int DefaultKit::GetInputDescription(Handle*, uint32_t, Description*) { return kNotAvailable; }
int DefaultKit::GetOutputDescription(Handle*, uint32_t, Description*) { return kNotAvailable; }
int DefaultKit::SwitchHardware(Handle*, const HardwareResources&) { return kNotAvailable; }
int DefaultKit::PushInput(Handle*, uint32_t, uint32_t, int, const void*) { return kNotAvailable; }
int DefaultKit::PushOutputs(Handle*, uint32_t, const uint32_t*, uint32_t) { return kNotAvailable; }
int DefaultKit::Start(Handle*) { return kNotAvailable; }
int DefaultKit::End(Handle*, int) { return kNotAvailable; }
int DefaultKit::GrabOutput(Handle*, uint32_t, OutputData*) { return kNotAvailable; }
int DefaultKit::CreateLinkerContext(LinkerContext** context)
{
    if (context != nullptr)
        *context = nullptr;
    return kNotAvailable;
}
int DefaultKit::SetLinkerCallback(LinkerContext*, LinkerCallback, void*) { return kNotAvailable; }
int DefaultKit::CreateLinkerHandle(LinkerHandle** handle, LinkerContext*)
{
    if (handle != nullptr)
        *handle = nullptr;
    return kNotAvailable;
}
int DefaultKit::PushPackage(LinkerHandle*, const void*, size_t) { return kNotAvailable; }
int DefaultKit::ShuffleOutput(LinkerHandle*, uint32_t*, int, int, const ChannelRecord&) { return kNotAvailable; }
int DefaultKit::FixInput(LinkerHandle*, uint32_t, const int32_t*) { return kNotAvailable; }
int DefaultKit::StartSelection(LinkerHandle*) { return kNotAvailable; }
int DefaultKit::SelectOutput(LinkerHandle*, uint32_t) { return kNotAvailable; }
int DefaultKit::Link(LinkerHandle*, const uint8_t** data, size_t* size)
{
    if (data != nullptr)
        *data = nullptr;
    if (size != nullptr)
        *size = 0;
    return kNotAvailable;
}
void DefaultKit::DestroyLinkerHandle(LinkerHandle*) {}
void DefaultKit::DestroyLinkerContext(LinkerContext*) {}
} // namespace ProceduralKit
