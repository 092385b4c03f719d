// The behaviour every device shares, on the machine's ES 2.0 and ES 3.0.
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESMainDisplay.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/GfxDeviceConformanceTests.h"

namespace
{
// The version is a template argument, so each instantiation is a plain function that
// GfxDeviceFactory can hold without extra state.
template<int Version>
GfxDevice* CreateForConformance()
{
    // Without a context the function returns null before it touches the main context, the display
    // size or the program cache.
    GLESContext* context = GLESContext::Create(Version);
    if (context == nullptr)
        return nullptr;
    SetGLESMainContext(context);
    SetGLESMainDisplaySize(16, 16);
    ResetGLProgramCache();
    return Version == 3 ? CreateGfxDeviceGLES30() : CreateGfxDeviceGLES20();
}

void DestroyForConformance(GfxDevice* device)
{
    // The device is deleted while its context is still the main one. The capabilities are then
    // reset, so nothing detected here reaches the next device.
    TEVLO_DELETE(device, kMemGfxDevice);
    SetGLESMainContext(nullptr);
    gGraphicsCaps = GraphicsCaps();
}
} // namespace

INSTANTIATE_TEST_SUITE_P(GLES, GfxDeviceConformance,
    ::testing::Values(GfxDeviceFactory{"GLES20", CreateForConformance<2>, DestroyForConformance, false},
        GfxDeviceFactory{"GLES30", CreateForConformance<3>, DestroyForConformance, false}),
    GfxDeviceFactoryName);
