// The displays as scripts reach them: the placeholder main display, the
// shell's list, the sizes and buffers of the main display, resolution
// requests, and the notification when the list changed.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include "Classes/DeferredScriptCallbacks.h"
#include "Classes/DisplayManager.h"
#include "Classes/DisplaySurface.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Classes/Tests/ShellScriptTestEnvironment.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Player/ScreenManager.h"
#include "ScriptApi/Player/DisplayScriptClasses.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// As the player does, before the script runtime starts.
const bool g_Installed = (InstallDisplayInternalCalls(), true);
namespace TE = TevloEngine;

int g_Heard = 0;
struct DisplayWatcher : ScriptObject
{
    static void Heard() { ++g_Heard; }
    static void Other() {}
};
ScriptClass* g_Watcher = nullptr;

void RegisterDisplayTests(ScriptImage* image)
{
    g_Watcher = ScriptClassBuilder<DisplayWatcher>(image, "DisplayTests", "DisplayWatcher", ScriptGetCorlib().objectClass)
                    .Method<&DisplayWatcher::Heard>("Heard")
                    .Method<&DisplayWatcher::Other>("Other");
}

std::string Raised(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const ScriptException& e)
    {
        ScriptObject* exception = e.Get();
        return std::string(exception->klass->fullName.c_str()) + ": " + ScriptExceptionGetMessage(exception).c_str();
    }
    return "";
}

class DisplayScripts : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_Installed);
        if (g_Watcher == nullptr)
        {
            RtString error;
            ASSERT_NE(ScriptRegisterAssembly("DisplayTests.dll", &RegisterDisplayTests, &error), nullptr) << error;
        }
        // As before the shell first reports its displays.
        TE::Display::displays = nullptr;
        TE::Display::_mainDisplay = nullptr;
        TE::Display::onDisplaysUpdated = nullptr;
        g_Heard = 0;
        m_Saved = GetIPhoneScreenState();
    }
    void TearDown() override
    {
        GetIPhoneScreenState() = m_Saved;
        SetDeferredScriptInvoker(nullptr);
    }
    static TE::DisplaysUpdatedDelegate* Handler(const char* method)
    {
        return static_cast<TE::DisplaysUpdatedDelegate*>(ScriptDelegateNew(ScriptClassSlot<TE::DisplaysUpdatedDelegate>::klass, nullptr,
            ScriptClassFindMethod(g_Watcher, method, 0, 0)));
    }
    IPhoneScreenState m_Saved;
};

TEST_F(DisplayScripts, EveryDisplayCallResolves)
{
    const InternalCallGroup group = TE::GetDisplayBindings();
    ASSERT_EQ(group.slotCount, 5);
    for (int i = 0; i < group.slotCount; ++i)
    {
        SCOPED_TRACE(group.slots[i]->name);
        EXPECT_NE(ScriptResolveInternalCall(*group.slots[i]), nullptr);
    }
}

// Until the shell reports, the main display is a placeholder without a
// handle, which answers zero sizes and no buffers. The shell's list then
// names the main display; a placeholder a script kept keeps its handle.
TEST_F(DisplayScripts, ThePlaceholderGivesWayToTheShellsMainDisplay)
{
    // The player's screen manager, made here when the process has none.
    const bool ownScreen = GetScreenManagerPtr() == nullptr;
    if (ownScreen)
    {
        InstallScreenManagerIPhone();
        InitializeScreenManager();
    }
    SetScreenSurfaceSize(640, 480, 3);
    TE::Display* placeholder = TE::Display::get_main();
    ASSERT_NE(placeholder, nullptr);
    ASSERT_EQ(ScriptArrayLength(TE::Display::displays), 1u);
    EXPECT_EQ(TE::Display::displays->Data()[0], placeholder);
    EXPECT_EQ(placeholder->nativeDisplay, nullptr);
    EXPECT_EQ(placeholder->get_systemWidth(), 0);
    EXPECT_EQ(placeholder->get_renderingHeight(), 0);
    EXPECT_EQ(placeholder->get_colorBuffer().m_BufferPtr, nullptr);

    TevloUpdateDisplayList();
    TE::Display* main = TE::Display::get_main();
    ASSERT_NE(main, placeholder);
    EXPECT_EQ(main->nativeDisplay, GetMainDisplayHandle());
    ASSERT_EQ(ScriptArrayLength(TE::Display::displays), 1u);
    EXPECT_EQ(TE::Display::displays->Data()[0], main);
    EXPECT_EQ(placeholder->nativeDisplay, nullptr);
    EXPECT_EQ(TevloDisplayCount(), 1);

    // Both sizes are the system back buffer's, also after a smaller
    // rendering resolution was asked for; the request reaches the screen.
    EXPECT_EQ(main->get_systemWidth(), 640);
    EXPECT_EQ(main->get_systemHeight(), 480);
    EXPECT_EQ(main->get_renderingWidth(), 640);
    EXPECT_EQ(main->get_renderingHeight(), 480);
    {
        LogCapture log;
        main->SetRenderingResolution(320, 240);
        EXPECT_TRUE(log.Contains("Requesting Resolution: 320x240\n")) << log.AllText();
    }
    ScreenManager* screen = GetScreenManagerPtr();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetIPhoneScreenState().requestedWidth, 320);
    EXPECT_EQ(screen->GetRequestedWidth(), 320);
    EXPECT_EQ(screen->GetRequestedHeight(), 240);
    EXPECT_EQ(screen->GetRequestedFullscreen(), 1);
    EXPECT_EQ(screen->GetRequestedRefreshRate(), -1);
    EXPECT_EQ(main->get_renderingWidth(), 640);
    placeholder->SetRenderingResolution(100, 100);
    EXPECT_EQ(screen->GetRequestedWidth(), 320) << "no display: no request";
    screen->RequestResolution(0, 0, 1, -1);
    if (ownScreen)
        ReleaseScreenManager();

    // The buffers are the device's back buffer; activating changes nothing.
    const TE::RenderBuffer color = main->get_colorBuffer();
    const TE::RenderBuffer depth = main->get_depthBuffer();
    EXPECT_EQ(color.m_BufferPtr, IsGfxDevice() ? static_cast<void*>(GetGfxDevice().GetBackBufferColorSurface()) : nullptr);
    EXPECT_EQ(depth.m_BufferPtr, IsGfxDevice() ? static_cast<void*>(GetGfxDevice().GetBackBufferDepthSurface()) : nullptr);
    EXPECT_EQ(color.m_RenderTextureInstanceID, 0);
    main->Activate();
    EXPECT_EQ(TevloActivateDisplay(main->nativeDisplay), 0);
    EXPECT_EQ(GetTargetDisplaySurface(), nullptr);
    EXPECT_EQ(TE::Display::get_main(), main);
}

// Handlers are combined and removed as one event; the shell's report calls
// them in the next frame's deferred callbacks, once however often it came.
TEST_F(DisplayScripts, HandlersHearTheListChangeInTheNextFrame)
{
    TE::DisplaysUpdatedDelegate* heard = Handler("Heard");
    ASSERT_NE(heard, nullptr);
    TE::Display::FireDisplaysUpdated();
    EXPECT_EQ(g_Heard, 0) << "no handler: nothing";

    TE::Display::add_onDisplaysUpdated(heard);
    TE::Display::add_onDisplaysUpdated(Handler("Heard"));
    TE::DisplaysUpdatedDelegate* both = TE::Display::onDisplaysUpdated;
    TE::Display::remove_onDisplaysUpdated(Handler("Other"));
    EXPECT_EQ(TE::Display::onDisplaysUpdated, both) << "a handler never added leaves the event as it was";
    TE::Display::remove_onDisplaysUpdated(nullptr);
    EXPECT_EQ(TE::Display::onDisplaysUpdated, both);

    TevloUpdateDisplayList();
    TevloUpdateDisplayList();
    EXPECT_EQ(g_Heard, 0) << "not before the frame";
    InvokeDeferredScriptCallbacks();
    EXPECT_EQ(g_Heard, 2);
    InvokeDeferredScriptCallbacks();
    EXPECT_EQ(g_Heard, 2);

    TE::Display::remove_onDisplaysUpdated(heard);
    TE::Display::FireDisplaysUpdated();
    EXPECT_EQ(g_Heard, 3) << "one of the two is left";
    TE::Display::remove_onDisplaysUpdated(heard);
    EXPECT_EQ(TE::Display::onDisplaysUpdated, nullptr);
    TE::Display::FireDisplaysUpdated();
    EXPECT_EQ(g_Heard, 3);
}

// An empty list replaces the displays and then raises, as taking the first
// entry of an empty array does; no list at all is a null reference.
TEST_F(DisplayScripts, AnEmptyListIsStoredThenRaises)
{
    TE::Display* before = TE::Display::get_main();
    auto* empty = static_cast<ScriptArrayOf<void*>*>(ScriptArrayNew(ScriptGetCorlib().intPtrClass, 0));
    EXPECT_EQ(Raised([&] { TE::Display::RecreateDisplayList(empty); }),
        "System.IndexOutOfRangeException: Index was outside the bounds of the array.");
    EXPECT_EQ(ScriptArrayLength(TE::Display::displays), 0u);
    EXPECT_EQ(TE::Display::get_main(), before);
    EXPECT_EQ(Raised([] { TE::Display::RecreateDisplayList(nullptr); }).rfind("System.NullReferenceException", 0), 0u);
}
// A second screen (headless here) joins the list the scripts get; its
// surface record appears only when a script asks for its size, at the
// screen's size; a rendering resolution asked for it takes effect after its
// next present while both sizes stay the screen's; a disconnection takes it
// out of the list again and a screen connected twice is one display.
TEST_F(DisplayScripts, ASecondScreenJoinsTheListAndGetsItsSurfaceOnFirstRequest)
{
    struct Forget
    {
        ~Forget() { ResetOtherDisplays(); }
    } forget;
    SetScreenSurfaceSize(640, 480, 3);
    TevloUpdateDisplayList();
    InvokeDeferredScriptCallbacks();
    TE::Display::add_onDisplaysUpdated(Handler("Heard"));
    void* second = TevloScreenDidConnect(7, 800, 600);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, GetMainDisplayHandle());
    EXPECT_EQ(TevloDisplayCount(), 2);
    EXPECT_TRUE(TevloDisplayAvailable(second));
    ASSERT_EQ(ScriptArrayLength(TE::Display::displays), 2u);
    EXPECT_EQ(TE::Display::displays->Data()[0]->nativeDisplay, GetMainDisplayHandle());
    TE::Display* display = TE::Display::displays->Data()[1];
    ASSERT_EQ(display->nativeDisplay, second);
    InvokeDeferredScriptCallbacks();
    EXPECT_EQ(g_Heard, 1) << "the scripts hear of the new list";

    EXPECT_EQ(TevloDisplaySurfaceRecord(second), nullptr) << "nothing before a script asks";
    EXPECT_EQ(display->get_systemWidth(), 800);
    EXPECT_EQ(display->get_renderingHeight(), 600);
    const TevloDisplaySurfaceBase* record = TevloDisplaySurfaceRecord(second);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->renderWidth, 800u);
    EXPECT_EQ(record->sampleCount, 0);
    EXPECT_EQ(display->get_colorBuffer().m_BufferPtr, nullptr) << "no engine surfaces on a headless screen";
    EXPECT_EQ(TE::Display::get_main()->get_systemWidth(), 640) << "the main display keeps its own size";

    display->SetRenderingResolution(400, 300);
    EXPECT_EQ(GetIPhoneScreenState().requestedWidth, m_Saved.requestedWidth) << "not the main screen's request";
    EXPECT_EQ(record->renderWidth, 800u) << "not before the present";
    TevloPresentOtherDisplays();
    EXPECT_EQ(record->renderWidth, 400u);
    EXPECT_EQ(record->renderHeight, 300u);
    EXPECT_EQ(record->screenWidth, 800u);
    EXPECT_EQ(display->get_systemWidth(), 800) << "both sizes are the screen's";
    EXPECT_EQ(display->get_renderingWidth(), 800);

    // Connected again under its id: still one display, of the new size.
    void* again = TevloScreenDidConnect(7, 1024, 768);
    EXPECT_EQ(TevloDisplayCount(), 2);
    EXPECT_FALSE(TevloDisplayAvailable(second));
    EXPECT_EQ(TE::Display::displays->Data()[1]->nativeDisplay, again);
    EXPECT_EQ(TE::Display::displays->Data()[1]->get_systemWidth(), 1024);

    EXPECT_FALSE(TevloScreenDidDisconnect(8)) << "never connected";
    EXPECT_TRUE(TevloScreenDidDisconnect(7));
    EXPECT_EQ(TevloDisplayCount(), 1);
    EXPECT_FALSE(TevloDisplayAvailable(again));
    ASSERT_EQ(ScriptArrayLength(TE::Display::displays), 1u);
    EXPECT_EQ(TE::Display::displays->Data()[0]->nativeDisplay, GetMainDisplayHandle());
    int width = -1, height = -1;
    TevloDisplaySurfaceSize(again, &width, &height);
    EXPECT_EQ(width, 0) << "a handle of a screen gone is no display";
}
} // namespace
