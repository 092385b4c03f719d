// A tap scripted on the headless driver reaches a script's GUI button the
// way the shell delivers it: the driver's pointer events, the application
// delegate's frames, the shell's input step (the touch table, then the mouse
// made from the touches into the input event queue), and the player loop's
// GUI step, which runs the script's OnGUI with the events.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Classes/KeyboardDelegate.h"
#include "Classes/TevloAppController.h"
#include "Classes/TevloEntryPoints.h"
#include "Classes/Tests/ShellScriptTestEnvironment.h"
#include "Classes/TouchInput.h"
#include "Platform/Host/HeadlessHostDriver.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/GfxDevice/GLES/Tests/GLESPixelTestSupport.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/HostInput.h"
#include "Runtime/Player/InputEvent.h"
#include "Runtime/Player/InputFromHost.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Text/FontEngine.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/FontDataBuilder.h"
#include "Tools/DataBuilder/GUIDataBuilder.h"

namespace
{
// The shell's engine side for the GUI: the shell's own input step, and a
// frame that is the player loop's GUI step and its end-of-frame clear-up.
class GUIShellEngine : public ShellEngine
{
public:
    void InitApplicationNoGraphics() override {}
    int SelectRenderingAPI() override { return 3; }
    void InitApplicationGraphics() override
    {
        GetTouchInput().Initialize();
        SetHostInput(&GetTouchInput());
    }
    void UpdateDisplayList() override {}
    void DrawLaunchScreen() override {}
    void LoadApplication() override {}
    void InputProcess() override { TevloInputProcess(); }
    bool RunFrame(bool) override
    {
        PlayerLoopSteps& steps = GetPlayerLoopSteps();
        if (steps.processQueuedGUIEvents != nullptr)
            steps.processQueuedGUIEvents();
        if (InputManager* input = GetInputManagerPtr())
            input->InputEndFrame();
        GetInputEventQueue()->Clear();
        return ++frames < frameLimit;
    }
    void Pause(bool pause) override { paused = pause; }
    bool IsPaused() const override { return paused; }
    void SetPlayerFocus(bool) override {}
    int GetTargetFrameRate() const override { return -1; }
    void Cleanup() override { SetHostInput(nullptr); }

    int frames = 0;
    int frameLimit = 8;
    bool paused = false;
};

class ShellGUIClick : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The GUI modules are the test environment's, as the player's.
        InitializeFontEngine();
        // A screen made here goes with the case: a later case installs the
        // shell's own screen and reads its sizes.
        m_OwnScreen = GetScreenManagerPtr() == nullptr;
        if (m_OwnScreen)
            InitializeScreenManager();
        GetScreenManagerPtr()->SetSize(320, 480);
        m_Folder = PixelTestOutputFolder() + "/shell-gui-click-" + std::to_string(::getpid());
        DeleteFileOrDirectory(m_Folder);
        ASSERT_TRUE(CreateDirectoryRecursive(m_Folder));
        SetBaseDirectoryForRelativePaths(m_Folder);
        m_Manager = CreatePersistentManager();
        {
            DataFolderBuilder builder;
            ASSERT_NE(AddBuiltinFontData(builder), nullptr);
            AddGUIShaderData(builder);
            ASSERT_NE(AddDefaultSkinData(builder), nullptr);
            ASSERT_TRUE(builder.WriteFolder(m_Folder + "/Library"));
        }
        GetBuiltinResourceManager().InitializeResources();
        m_Input = static_cast<InputManager*>(Object::Produce(InputManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(m_Input, nullptr);
        GetManagerTable().SetManager(kInputManagerSlot, m_Input);
        GetInputEventQueue()->Clear();
        GetTouchMouseEmulation().Reset();
    }

    void TearDown() override
    {
        if (Object* go = Object::FindObjectByInstanceID(m_Button))
            DestroyObjectChecked(go, true);
        if (m_Input != nullptr)
            Object::DestroyImmediate(m_Input);
        for (const BuiltinResourceManager::Resource& r : GetBuiltinResourceManager().GetResources())
            if (Object* o = Object::FindObjectByInstanceID(r.instanceID))
                Object::DestroyImmediate(o);
        GetBuiltinResourceManager() = BuiltinResourceManager();
        if (m_Manager != nullptr)
            DestroyPersistentManager();
        ResetBaseDirectoryForRelativePaths();
        DeleteFileOrDirectory(m_Folder);
        GetInputEventQueue()->Clear();
        GetTouchMouseEmulation().Reset();
        GetTouchInput().Initialize();
        GetGUIGlobalState().hotControl = 0;
        KeyboardDelegate::DestroyInstance();
        RemoveShellNotificationObservers();
        TakeReceivedCalls();
        if (m_OwnScreen)
            ReleaseScreenManager();
    }

    std::string m_Folder;
    bool m_OwnScreen = false;
    PersistentManager* m_Manager = nullptr;
    InputManager* m_Input = nullptr;
    int m_Button = 0;
};

// Taps and presses on the 320 x 480 view, whose points are the GUI's: the
// button spans (100, 100)-(180, 140). Its branch runs once for a tap on
// it, never for a tap beside it or a press on it that is released after
// moving off it.
TEST_F(ShellGUIClick, ATapOnTheDriverClicksAScriptsButtonOnce)
{
    struct Pointer
    {
        double time;
        int phase;
        float x, y;
    };
    struct Case
    {
        const char* name;
        std::vector<Pointer> pointers;
        int clicks;
    };
    const Case cases[] = {
        {"a tap on the button", {{0.04, kTouchBegan, 120, 110}, {0.1, kTouchEnded, 120, 110}}, 1},
        {"a tap beside the button", {{0.04, kTouchBegan, 60, 110}, {0.1, kTouchEnded, 60, 110}}, 0},
        {"a press moved off the button", {{0.04, kTouchBegan, 120, 110}, {0.1, kTouchMoved, 250, 300}, {0.17, kTouchEnded, 250, 300}}, 0},
    };
    GameObject& go = NewShellTestObject("button");
    m_Button = go.GetInstanceID();
    AddReceiver(go, ReceiverKind::Button);
    // Only what this case's taps make counts.
    TakeReceivedCalls();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HeadlessHostDriver driver(320, 480);
        GUIShellEngine engine;
        TevloAppController app(driver, engine);
        for (const Pointer& p : c.pointers)
            driver.QueuePointer(p.time, 0, p.phase, p.x, p.y, 1);
        app.Run(-1);
        EXPECT_EQ(engine.frames, engine.frameLimit);
        const std::vector<std::string> calls = TakeReceivedCalls();
        EXPECT_EQ(calls, std::vector<std::string>(size_t(c.clicks), "button.Click:"));
        EXPECT_EQ(GetGUIGlobalState().hotControl, 0) << "the release let the button go";
        GetTouchMouseEmulation().Reset();
        GetTouchInput().Initialize();
        KeyboardDelegate::DestroyInstance();
    }
}
} // namespace
