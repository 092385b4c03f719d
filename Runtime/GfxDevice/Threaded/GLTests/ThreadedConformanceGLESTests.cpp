// The behaviour every device shares, through the threaded client over the
// machine's ES 3.0: every call is encoded and replayed on the render thread.
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/GfxDeviceConformanceTests.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"

namespace
{
GfxDevice* CreateClientOverES3()
{
    GLESContext* context = GLESContext::Create(3);
    if (context == nullptr)
        return nullptr;
    SetGLESMainContext(context);
    SetGLESMainDisplaySize(16, 16);
    ResetGLProgramCache();
    GfxDevice* real = CreateGfxDeviceGLES30();
    if (real == nullptr)
        return nullptr;
    return CreateGfxDeviceClientOver(static_cast<GfxThreadableDevice*>(real), true);
}

// The client frees the real device with itself.
void DestroyClient(GfxDevice* device)
{
    TEVLO_DELETE(device, kMemGfxThread);
    SetGLESMainContext(nullptr);
    gGraphicsCaps = GraphicsCaps();
}
} // namespace

INSTANTIATE_TEST_SUITE_P(ThreadedES3, GfxDeviceConformance,
    ::testing::Values(GfxDeviceFactory{"ThreadedClientOverGLES30", CreateClientOverES3, DestroyClient, false, false}), GfxDeviceFactoryName);
