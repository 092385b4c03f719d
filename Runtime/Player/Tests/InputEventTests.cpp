/*
 * Checks the input event queue and the path from host touches and controllers to the InputManager
 * and that queue. In the touch tests the fixture's host holds the touches, Frame passes them
 * through TouchMouseEmulation, and the test compares the manager's pointer and buttons with the
 * events taken from the queue. Emulation and manager live for a whole test, so a frame's result
 * depends on the frames before it. EndFrame belongs between frames, since it ends the down and up
 * states of the frame just checked.
 */
#include <gtest/gtest.h>
#include <cfloat>
#include <cstring>
#include "Runtime/Player/InputEvent.h"
#include "Runtime/Player/InputFromHost.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/Tests/PlayerTestFixture.h"

namespace
{
// Fields other than type and button keep the values of a default event.
InputEvent MakeEvent(int type, int button = 0)
{
    InputEvent event;
    event.type = type;
    event.button = button;
    return event;
}

class TouchInputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsurePlayerTestClasses();
        input = static_cast<InputManager*>(Object::Produce(InputManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(input, nullptr);
    }
    void TearDown() override
    {
        // input is null here after HostFeedReachesTheInstalledManagers, which destroys the manager
        // itself, or when SetUp could not produce one.
        if (input != nullptr)
            Object::DestroyImmediate(input);
    }

    // One host frame: touches in, then the end of the frame's clear-up
    // afterwards, as the player loop does.
    std::vector<InputEvent> Frame()
    {
        // The last argument is the height used to turn y round for events: a touch at y 100 gives
        // an event at 480 - 100 = 380, while the manager keeps 100.
        emulation.Update(*input, host, &queue, 480);
        std::vector<InputEvent> events;
        InputEvent event;
        // Draining the queue makes the returned list hold this frame's events alone.
        while (queue.Pop(event))
            events.push_back(event);
        return events;
    }
    void EndFrame() { input->InputEndFrame(); }

    InputManager* input = nullptr;
    TestHostInput host;
    TouchMouseEmulation emulation;
    InputEventQueue queue;
};
}

TEST(InputEventQueue, FirstInFirstOutWithoutIgnoredEvents)
{
    InputEventQueue queue;
    // A default event has type kIgnore, and Add drops it.
    queue.Add(InputEvent());
    EXPECT_EQ(queue.GetCount(), 0);
    for (int type : {InputEvent::kMouseDown, InputEvent::kMouseMove, InputEvent::kMouseUp, InputEvent::kRepaint})
        queue.Add(MakeEvent(type));
    ASSERT_EQ(queue.GetCount(), 4);
    // Takes out the move, the second of four. The indices 7 and -1 lie outside the queue and
    // change nothing.
    queue.Remove(1);
    queue.Remove(7);
    queue.Remove(-1);
    ASSERT_EQ(queue.GetCount(), 3);
    EXPECT_EQ(queue.GetEvent(1)->type, InputEvent::kMouseUp);
    EXPECT_EQ(queue.GetEvent(3), nullptr);

    InputEvent out;
    for (int type : {InputEvent::kMouseDown, InputEvent::kMouseUp, InputEvent::kRepaint})
    {
        ASSERT_TRUE(queue.Pop(out));
        EXPECT_EQ(out.type, type);
    }
    // A mark to show that Pop on an empty queue leaves its argument untouched: type stays kRepaint
    // from the last successful Pop, and button stays 2.
    out.button = 2;
    EXPECT_FALSE(queue.Pop(out));
    EXPECT_EQ(out.type, InputEvent::kRepaint);
    EXPECT_EQ(out.button, 2);

    queue.Add(MakeEvent(InputEvent::kMouseDrag));
    queue.Clear();
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_NE(GetInputEventQueue(), nullptr);  // made by the start-up callbacks
}

TEST(InputEventQueue, EmptyEventAndOwnedCommandNames)
{
    InputEvent empty;
    EXPECT_EQ(empty.type, InputEvent::kIgnore);
    EXPECT_EQ(empty.commandName, nullptr);
    EXPECT_EQ(empty.pressure, 0.0f);

    InputEvent* named = new InputEvent(MakeEvent(InputEvent::kUsed));
    named->SetCommandName("Copy");
    InputEvent copy(*named);
    InputEvent assigned;
    assigned.SetCommandName("Paste");
    // The target already owns a name, so this assignment has to replace one string with a copy of
    // another.
    assigned = *named;
    // Each event needs its own copy of the name. A shared pointer would dangle in the other two
    // once named is deleted.
    ASSERT_NE(copy.commandName, named->commandName);
    delete named;
    EXPECT_STREQ(copy.commandName, "Copy");
    EXPECT_STREQ(assigned.commandName, "Copy");
    const auto& sameEvent = assigned; // through a reference: self-assignment on purpose
    // Freeing the old name before copying it would lose the text here, because source and target
    // are the same object.
    assigned = sameEvent;
    EXPECT_STREQ(assigned.commandName, "Copy");
    assigned = empty;
    EXPECT_EQ(assigned.commandName, nullptr);

    InputEventQueue queue;
    queue.Add(copy);
    InputEvent popped;
    ASSERT_TRUE(queue.Pop(popped));
    EXPECT_STREQ(popped.commandName, "Copy");
}

// The second tap of a double tap: its press carries two clicks, its lift
// one, since only held touches lend their tap count; a finger still held
// beside a lifted one keeps its own count.
TEST_F(TouchInputTest, ADoubleTapPressesWithTwoClicksAndLiftsWithOne)
{
    host.AddTouch(100, 100, kTouchBegan, 2);
    std::vector<InputEvent> events = Frame();
    ASSERT_FALSE(events.empty());
    // A move to the new position is queued ahead of the press, so the press is the last event and
    // not the first.
    EXPECT_EQ(events.back().type, InputEvent::kMouseDown);
    EXPECT_EQ(events.back().clickCount, 2);
    EndFrame();

    host.touches[0].phase = kTouchEnded;
    events = Frame();
    // One lifted finger gives two release events. TwoTouchesPressTwoButtonsAtTheirMean checks how
    // the two differ.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, InputEvent::kMouseUp);
    EXPECT_EQ(events[0].clickCount, 1);
    EndFrame();

    // Two fingers, the first tapped twice and held, the second lifting
    // after one tap: the lift's event counts the held first finger's taps.
    host.touches.clear();
    host.AddTouch(100, 100, kTouchStationary, 2);
    host.AddTouch(200, 100, kTouchBegan, 1);
    Frame();
    EndFrame();
    // The number of fingers down falls from two to one, so the release is for the higher button,
    // 1.
    host.touches[1].phase = kTouchEnded;
    events = Frame();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].type, InputEvent::kMouseUp);
    EXPECT_EQ(events[0].button, 1);
    EXPECT_EQ(events[0].clickCount, 2);
}

TEST_F(TouchInputTest, TwoTouchesPressTwoButtonsAtTheirMean)
{
    host.AddTouch(100, 100);
    host.AddTouch(300, 100);
    std::vector<InputEvent> events = Frame();
    // The pointer sits at the mean of the touches, (100 + 300) / 2 = 200, and the number of
    // touches sets how many buttons are down.
    EXPECT_EQ(input->GetMousePosition(), Vector2f(200, 100));
    EXPECT_TRUE(input->GetMouseButton(0));
    EXPECT_TRUE(input->GetMouseButton(1));
    EXPECT_FALSE(input->GetMouseButton(2));
    EXPECT_TRUE(input->GetMouseButtonDown(0));

    ASSERT_EQ(events.size(), 3u);
    const int types[] = {InputEvent::kMouseMove, InputEvent::kMouseDown, InputEvent::kMouseDown};
    const int buttons[] = {0, 0, 1};
    for (size_t i = 0; i < events.size(); ++i)
    {
        EXPECT_EQ(events[i].type, types[i]);
        EXPECT_EQ(events[i].button, buttons[i]);
        // Only the position is turned round, 480 - 100 = 380. The delta on the next line keeps the
        // touch's own direction, so its y stays 100.
        EXPECT_EQ(events[i].mousePosition, Vector2f(200, 380));
        EXPECT_EQ(events[i].delta, Vector2f(200, 100));  // from the origin before the first touch
        EXPECT_EQ(events[i].pressure, 1.0f);
        EXPECT_EQ(events[i].clickCount, 1);
    }
    EndFrame();

    // Both fingers move and stay down: a drag with button 1.
    for (HostTouch& touch : host.touches)
    {
        touch.position.x += 10;
        touch.phase = kTouchMoved;
        touch.tapCount = 2;
    }
    events = Frame();
    // The mean goes from 200 to 210, so both fingers together give a single drag with a delta of
    // 10.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, InputEvent::kMouseDrag);
    EXPECT_EQ(events[0].button, 1);
    EXPECT_EQ(events[0].delta, Vector2f(10, 0));
    EXPECT_EQ(events[0].clickCount, 2);
    EXPECT_FALSE(input->GetMouseButtonDown(0));
    EndFrame();

    // Both lift: reported once as ended, then gone.
    for (HostTouch& touch : host.touches)
        touch.phase = kTouchEnded;
    events = Frame();
    EXPECT_FALSE(input->GetMouseButton(0));
    EXPECT_TRUE(input->GetMouseButtonUp(0));
    EXPECT_TRUE(input->GetMouseButtonUp(1));
    ASSERT_EQ(events.size(), 4u);
    // The events come in pairs, one pair for each button, starting at 0 and 2. The first of a pair
    // is a release at the last position, and the second a release at FLT_MAX without pressure or
    // clicks.
    for (size_t i : {0u, 2u})
    {
        EXPECT_EQ(events[i].type, InputEvent::kMouseUp);
        EXPECT_EQ(events[i].mousePosition, Vector2f(210, 380));
        EXPECT_EQ(events[i + 1].type, InputEvent::kMouseUp);
        EXPECT_EQ(events[i + 1].mousePosition, Vector2f(FLT_MAX, FLT_MAX));
        EXPECT_EQ(events[i + 1].pressure, 0.0f);
        EXPECT_EQ(events[i + 1].clickCount, 0);
    }
    EXPECT_EQ(events[0].button, 0);
    EXPECT_EQ(events[2].button, 1);
    EndFrame();

    host.touches.clear();
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(input->GetMousePosition(), Vector2f(210, 100));  // kept
}

TEST_F(TouchInputTest, WithoutMouseSimulationTouchesOnlyMoveThePointer)
{
    input->SetSimulateMouseWithTouches(false);
    host.AddTouch(50, 60);
    std::vector<InputEvent> events = Frame();
    EXPECT_EQ(input->GetMousePosition(), Vector2f(50, 60));
    // The setting holds back the manager's button state but not the events: the queue still gets a
    // move and a press, at y 480 - 60 = 420.
    EXPECT_FALSE(input->GetMouseButton(0));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, InputEvent::kMouseMove);
    EXPECT_EQ(events[1].type, InputEvent::kMouseDown);
    EXPECT_EQ(events[1].mousePosition, Vector2f(50, 420));
}

TEST_F(TouchInputTest, StillTouchQueuesNoMove)
{
    host.AddTouch(20, 20);
    Frame();
    EndFrame();
    // The first frame queued the move and the press. A stationary touch adds nothing to them, yet
    // button 0 has to stay held.
    host.touches[0].phase = kTouchStationary;
    EXPECT_TRUE(Frame().empty());
    EXPECT_TRUE(input->GetMouseButton(0));
}

TEST_F(TouchInputTest, ControllerButtonsPressTheirOwnAndTheSharedKey)
{
    host.controllers.resize(2);
    // Entry 0 of the host's list is joystick 1 in key names and in GetJoystickPosition.
    host.controllers[0].axes = {0.5f, -0.25f};
    host.controllers[0].buttons.assign(20, false);
    host.controllers[1].buttons.assign(20, false);
    host.controllers[0].buttons[0] = true;

    for (int frame = 0; frame < 3; ++frame)
    {
        // The held button is reported again in each frame, but only the first report counts as a
        // press, so Fire1 goes down in frame 0 alone. Polling has to come before ProcessInput and
        // the queries, and InputEndFrame after them.
        PollGameControllers(*input, host);
        input->ProcessInput(0.02f);
        EXPECT_TRUE(input->GetKey(StringToKeyCode("joystick 1 button 0")));
        // The idle second controller does not release the shared key.
        EXPECT_TRUE(input->GetKey(StringToKeyCode("joystick button 0"))) << frame;
        EXPECT_EQ(input->GetButtonDown("Fire1"), frame == 0) << frame;
        EXPECT_TRUE(input->GetButton("Fire1"));
        EXPECT_FALSE(input->GetKey(StringToKeyCode("joystick 2 button 0")));
        input->InputEndFrame();
    }
    EXPECT_EQ(input->GetJoystickPosition(1, 0), 0.5f);
    EXPECT_EQ(input->GetJoystickPosition(1, 1), -0.25f);

    host.controllers[0].buttons[0] = false;
    PollGameControllers(*input, host);
    EXPECT_TRUE(input->GetKeyUp(StringToKeyCode("joystick button 0")));

    // A controller that goes away with a button held releases the shared key.
    host.controllers[1].buttons[3] = true;
    PollGameControllers(*input, host);
    // Puts the press and the release in different frames. A key pressed and released within one
    // frame still reads held until the frame ends, which would make the check below fail.
    input->InputEndFrame();
    host.controllers.clear();
    PollGameControllers(*input, host);
    EXPECT_FALSE(input->GetKey(StringToKeyCode("joystick button 3")));

    // One button event by itself presses both keys.
    SetGameControllerButton(*input, 3, 4, true);
    EXPECT_TRUE(input->GetKey(StringToKeyCode("joystick 3 button 4")));
    EXPECT_TRUE(input->GetKey(StringToKeyCode("joystick button 4")));
    SetGameControllerButton(*input, 12, 5, true);  // beyond the table: only the shared key
    EXPECT_TRUE(input->GetKey(StringToKeyCode("joystick button 5")));
    // Names without a key, such as those of joystick 12, translate to code 0, so that code must
    // not read as pressed.
    EXPECT_FALSE(input->GetKey(0));
}

TEST_F(TouchInputTest, HostFeedReachesTheInstalledManagers)
{
    // UpdateInputFromHost takes no arguments, so this test sets up what it finds globally: the
    // manager in its slot, the screen height, and the host. Its events go to the global queue and
    // not to the fixture's.
    GetManagerTable().SetManager(kInputManagerSlot, input);
    ScopedScreenManager screen;
    GetScreenManager().SetSize(320, 480);
    host.AddTouch(10, 30);
    SetHostInput(&host);
    // The global queue and touch emulation outlive this test. The queue is emptied before and
    // after, and the emulation is reset at the end, so that no event or finger is carried into
    // another test.
    GetInputEventQueue()->Clear();
    UpdateInputFromHost();
    // host belongs to the fixture, so the global pointer has to be dropped before the fixture goes
    // away.
    SetHostInput(nullptr);
    EXPECT_TRUE(input->GetMouseButton(0));
    ASSERT_EQ(GetInputEventQueue()->GetCount(), 2);
    // The height set above is the one used: 480 - 30 = 450.
    EXPECT_EQ(GetInputEventQueue()->GetEvent(1)->mousePosition, Vector2f(10, 450));
    GetInputEventQueue()->Clear();
    GetTouchMouseEmulation().Reset();
    // Destroying the manager empties its slot.
    Object::DestroyImmediate(input);
    // Keeps TearDown from destroying the manager a second time.
    input = nullptr;
    EXPECT_EQ(GetInputManagerPtr(), nullptr);
    // With neither a host nor a manager set, the update has nothing to work on and must still
    // return normally.
    UpdateInputFromHost();
}
