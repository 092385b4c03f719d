// Keys queued on the headless driver reach the input the way a window's
// keyboard does: the driver's key events, the application delegate's run
// loop, the input manager's key sets, and from there the script calls and
// the axes in the frames the engine runs.
#include <gtest/gtest.h>
#include <vector>
#include "Classes/KeyboardDelegate.h"
#include "Classes/TevloAppController.h"
#include "Platform/Host/HeadlessHostDriver.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/InputManager.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"

namespace
{
// The key code the test queues on the driver and every sample asks about; the Horizontal axis is
// expected to answer to it.
constexpr int kRight = 275;

// What the input told the frame.
struct KeyFrame
{
    bool held = false, down = false, up = false, scriptHeld = false, scriptDown = false;
    float horizontal = 0;
};

// An engine cut down to the input part of a frame. The launch and drawing steps are empty, so what
// a sample holds comes from the driver's events and the input manager alone.
class KeyShellEngine : public ShellEngine
{
public:
    void InitApplicationNoGraphics() override {}
    int SelectRenderingAPI() override { return 3; }
    void InitApplicationGraphics() override {}
    void UpdateDisplayList() override {}
    void DrawLaunchScreen() override {}
    void LoadApplication() override {}
    void InputProcess() override {}
    // The sample is taken between ProcessInput and InputEndFrame, where a script's own reads would
    // fall in a frame. The return value keeps the run going: with a limit of 12 the first eleven
    // calls return true and the twelfth returns false, which leaves twelve samples.
    bool RunFrame(bool) override
    {
        InputManager* input = GetInputManagerPtr();
        input->ProcessInput(1.0f / 60.0f);
        seen.push_back({input->GetKey(kRight), input->GetKeyDown(kRight), input->GetKeyUp(kRight), TevloEngine::Input_CUSTOM_GetKeyInt(kRight),
            TevloEngine::Input_CUSTOM_GetKeyDownInt(kRight), input->GetAxisRaw("Horizontal")});
        input->InputEndFrame();
        return int(seen.size()) < frameLimit;
    }
    void Pause(bool pause) override { paused = pause; }
    bool IsPaused() const override { return paused; }
    void SetPlayerFocus(bool) override {}
    int GetTargetFrameRate() const override { return -1; }
    void Cleanup() override {}

    std::vector<KeyFrame> seen;
    int frameLimit = 12;
    bool paused = false;
};

TEST(ShellKeys, AKeyHeldOnTheDriverIsHeldPressedAndReleasedOnceAndMovesTheAxis)
{
    // RunFrame fetches the manager through its slot, so the slot must be filled before the
    // application runs.
    auto* input = static_cast<InputManager*>(Object::Produce(InputManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(input, nullptr);
    GetManagerTable().SetManager(kInputManagerSlot, input);
    {
        HeadlessHostDriver driver(320, 480);
        KeyShellEngine engine;
        TevloAppController app(driver, engine);
        // The press at 0.04 falls between the frames at 1/30 and 2/30. The release is queued right
        // by the tick at 3/30, so the held count below is a lower bound and not an exact number.
        driver.QueueKey(0.04, kRight, true);
        driver.QueueKey(0.1, kRight, false);
        app.Run(-1);
        ASSERT_EQ(int(engine.seen.size()), engine.frameLimit);
        int downs = 0, ups = 0, held = 0, firstHeld = -1, lastHeld = -1, release = -1;
        for (int i = 0; i < int(engine.seen.size()); ++i)
        {
            const KeyFrame& f = engine.seen[size_t(i)];
            SCOPED_TRACE(i);
            EXPECT_EQ(f.held, f.scriptHeld) << "the script's GetKey reads the same key state";
            EXPECT_EQ(f.down, f.scriptDown) << "the script's GetKeyDown reads the same key state";
            EXPECT_EQ(f.horizontal, f.held ? 1.0f : 0.0f) << "the Horizontal axis follows the right arrow";
            downs += f.down ? 1 : 0;
            ups += f.up ? 1 : 0;
            held += f.held ? 1 : 0;
            if (f.held)
                lastHeld = i, firstHeld = firstHeld < 0 ? i : firstHeld;
            if (f.up)
                release = i;
        }
        EXPECT_EQ(downs, 1);
        EXPECT_EQ(ups, 1);
        EXPECT_GE(held, 2) << "held from the press until the release, over several frames";
        EXPECT_TRUE(engine.seen[size_t(firstHeld)].down) << "pressed in the first frame it is held";
        // An up is reported in a frame where the key no longer counts as held, hence the plus one.
        EXPECT_EQ(release, lastHeld + 1) << "released in the frame after the last it was held";
        KeyboardDelegate::DestroyInstance();
    }
    // The slot is emptied before the object goes, so the manager table never points at a destroyed
    // manager. The driver, engine and application have already left their scope.
    GetManagerTable().SetManager(kInputManagerSlot, nullptr);
    Object::DestroyImmediate(input);
}
} // namespace
