/*
 * Runs the shared device conformance suite against Metal, making a fresh shell harness for each
 * device and failing if the layer recorded validation errors by the time the device is destroyed.
 */
#include "Runtime/GfxDevice/Metal/MetalShellHarness.h"
#include "Runtime/GfxDevice/Tests/GfxDeviceConformanceTests.h"

namespace
{
// Holds the harness between the create and destroy callbacks, so only one device can exist at a
// time.
MetalShellHarness* g_ConformanceShell = nullptr;

GfxDevice* CreateMetalForTest()
{
    g_ConformanceShell = TEVLO_NEW(MetalShellHarness, kMemGfxDevice)();
    GfxDeviceMetal* device = g_ConformanceShell->CreateDevice();
    g_ConformanceShell->StartFrame();
    return device;
}

void DestroyMetalForTest(GfxDevice*)
{
    // Every call the device made must have passed the layer's checks.
    const std::vector<std::string>& errors = g_ConformanceShell->GetMTLDevice().validationErrors();
    EXPECT_TRUE(errors.empty()) << errors.front();
    TEVLO_DELETE(g_ConformanceShell, kMemGfxDevice);
    g_ConformanceShell = nullptr;
}
}

INSTANTIATE_TEST_SUITE_P(Metal, GfxDeviceConformance,
    ::testing::Values(GfxDeviceFactory{"Metal", CreateMetalForTest, DestroyMetalForTest, true, true, false}), GfxDeviceFactoryName);
