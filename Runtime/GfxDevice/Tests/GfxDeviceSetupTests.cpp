/*
 * Exercises the path from a rendering API number to a renderer, then to a registered creator and
 * the device it makes, and the globals that hold the current device. Creators, the API query, the
 * command line and the device are shared by the whole process. Each test that changes them
 * therefore puts them back, and the tests rely on finding no device or creator left over.
 */
#include <gtest/gtest.h>
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Core/MemoryManager.h"
#include "Tools/TestMain/LogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"

namespace
{
// A null device that reports the renderer it was built with, so a test can tell which creator was
// called.
class MarkedDevice : public NullGfxDevice
{
public:
    explicit MarkedDevice(GfxDeviceRenderer renderer) { m_Renderer = renderer; }
};
// The renderer is a template argument because a creator is registered as a plain function and has
// nowhere else to carry it. The caller must delete the device under kMemGfxDevice, the label it
// was allocated with.
template<GfxDeviceRenderer R>
GfxDevice* CreateMarked()
{
    return TEVLO_NEW(MarkedDevice, kMemGfxDevice)(R);
}
}

TEST(GfxDeviceSetup, RenderingAPISelectsTheRenderer)
{
    const struct
    {
        int32_t api;
        GfxDeviceRenderer renderer;
    } cases[] = {{2, kGfxRendererOpenGLES20}, {3, kGfxRendererOpenGLES30}, {4, kGfxRendererMetal}, {0, kGfxRendererNone},
        {1, kGfxRendererNone}, {5, kGfxRendererNone}, {7, kGfxRendererNone}, {-1, kGfxRendererNone}};
    for (const auto& c : cases)
        EXPECT_EQ(GetRendererFromRenderingAPI(c.api), c.renderer) << c.api;
}

TEST(GfxDeviceSetup, CreatesTheRegisteredBackEndOrNothing)
{
    // Has to come before the registrations below, since it checks the answer for an empty slot.
    EXPECT_EQ(CreateRealGfxDevice(kGfxRendererOpenGLES30), nullptr) << "no creator registered";
    SetGfxDeviceCreator(kGfxRendererOpenGLES20, CreateMarked<kGfxRendererOpenGLES20>);
    SetGfxDeviceCreator(kGfxRendererOpenGLES30, CreateMarked<kGfxRendererOpenGLES30>);
    SetGfxDeviceCreator(kGfxRendererMetal, CreateMarked<kGfxRendererMetal>);
    for (int32_t api : {2, 3, 4, 7})
    {
        // API 3 goes to kGfxRendererOpenGLES30 and so to that creator, while 7 maps to
        // kGfxRendererNone, which yields no device.
        GfxDevice* device = CreateClientGfxDevice(GetRendererFromRenderingAPI(api), kGfxClientForceReal, 0, nullptr);
        if (api == 7)
        {
            EXPECT_EQ(device, nullptr);
            continue;
        }
        ASSERT_NE(device, nullptr) << api;
        EXPECT_EQ(device->GetRenderer(), GetRendererFromRenderingAPI(api));
        EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeDirect);
        TEVLO_DELETE(device, kMemGfxDevice);
    }
    SetGfxDeviceCreator(kGfxRendererOpenGLES20, nullptr);
    SetGfxDeviceCreator(kGfxRendererOpenGLES30, nullptr);
    SetGfxDeviceCreator(kGfxRendererMetal, nullptr);
}

TEST(GfxDeviceSetup, MainAndRealDevices)
{
    ASSERT_FALSE(IsGfxDevice());
    NullGfxDevice* main = TEVLO_NEW(NullGfxDevice, kMemGfxDevice)();
    SetGfxDevice(main);
    EXPECT_TRUE(IsGfxDevice());
    EXPECT_EQ(&GetGfxDevice(), main);
    EXPECT_EQ(&GetMainGfxDevice(), main);
    EXPECT_EQ(&GetRealGfxDevice(), main) << "no real device: the main one";

    NullGfxDevice* real = TEVLO_NEW(NullGfxDevice, kMemGfxDevice)();
    SetRealGfxDevice(real);
    EXPECT_EQ(&GetRealGfxDevice(), real);
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    // The test deletes neither main nor real itself; after this call no current device may remain.
    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_EQ(GetGfxDevicePtr(), nullptr);
}

TEST(GfxDeviceSetup, InitializeUsesTheNullDeviceHeadlessAndTheShellsAPIOtherwise)
{
    static const char* batch[] = {"player", "-batchmode"};
    static const char* interactive[] = {"player"};
    {
        // With -batchmode no API query or creator is needed, so this part runs before either is
        // set.
        SetupCommandLine(2, batch);
        LogCapture log;
        ASSERT_TRUE(InitializeGfxDevice());
        EXPECT_NE(dynamic_cast<NullGfxDevice*>(&GetGfxDevice()), nullptr);
        EXPECT_TRUE(log.Contains("Renderer: Null Device"));
        EXPECT_TRUE(log.Contains("Version:  NullGfxDevice 1.0"));
        DestroyGfxDevice();
    }
    SetupCommandLine(1, interactive);
    SetRenderingAPIQuery([] { return 7; });
    // 7 maps to kGfxRendererNone, so initialization fails and must leave no half-set device
    // behind.
    EXPECT_FALSE(InitializeGfxDevice()) << "an unknown API gives no device";
    EXPECT_FALSE(IsGfxDevice());

    SetRenderingAPIQuery([] { return 3; });
    SetGfxDeviceCreator(kGfxRendererOpenGLES30, CreateMarked<kGfxRendererOpenGLES30>);
    {
        LogCapture log;
        ASSERT_TRUE(InitializeGfxDevice());
        EXPECT_EQ(GetGfxDevice().GetRenderer(), kGfxRendererOpenGLES30);
        DestroyGfxDevice();
    }
    SetGfxDeviceCreator(kGfxRendererOpenGLES30, nullptr);
    SetRenderingAPIQuery(nullptr);
    // Leaves an empty command line, so that later tests do not run with these arguments.
    SetupCommandLine(0, static_cast<const char**>(nullptr));
}
