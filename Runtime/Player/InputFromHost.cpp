/*
 * Feeds the host's touches and controllers into the input manager once per call of
 * UpdateInputFromHost. Touches come first: they set the emulated mouse buttons, pointer and delta,
 * and QueueMouseEvents then builds events from that fresh state. Controllers are polled afterwards
 * and write axis positions and key states. The emulation object remembers the previous frame's
 * buttons and pointer, so presses, releases and movement are found by comparing two frames.
 */
#include "Runtime/Player/InputFromHost.h"
#include <algorithm>
#include <cfloat>
#include <cstdio>
#include "Runtime/Player/HostInput.h"
#include "Runtime/Player/InputEvent.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/ScreenManager.h"

namespace
{
constexpr int kEmulatedButtons = 3;
constexpr float kMinimumMovementSquared = 0.000001f;

TouchMouseEmulation g_Emulation;

bool IsActivePhase(int phase)
{
    return phase != kTouchEnded && phase != kTouchCanceled;
}

InputEvent MakeMouseEvent(const InputManager& input, int type, int button, int screenHeight, int clickCount)
{
    InputEvent event;
    event.type = type;
    const Vector2f& position = input.GetMousePosition();
    // Flips y from a bottom-left to a top-left origin: at a screen height of 600, y = 150 becomes
    // 450.
    event.mousePosition = Vector2f(position.x, float(screenHeight) - position.y);
    event.delta = input.GetMouseDelta();
    event.button = button;
    event.pressure = 1.0f;
    event.clickCount = clickCount;
    return event;
}
}

// Forgets held buttons without queueing a release or touching the manager's key states.
void TouchMouseEmulation::Reset()
{
    *this = TouchMouseEmulation();
}

void TouchMouseEmulation::Update(InputManager& input, const HostInput& host, InputEventQueue* queue, int screenHeight)
{
    int reported = std::max(host.GetTouchCount(), 0);
    int active = 0;
    Vector2f sum;
    int summed = 0;
    for (int i = 0; i < reported; ++i)
    {
        HostTouch touch;
        if (!host.GetTouch(i, touch))
            continue;
        // Lifted and cancelled touches no longer hold a button, but their position still counts
        // towards the mean, so the release is reported where the finger left.
        if (IsActivePhase(touch.phase))
            ++active;
        sum += touch.position;
        ++summed;
    }
    // Only the first touches up to the held count lend their taps: the lift
    // that ends a double tap is a single click, as its press was a double.
    int clickCount = 1;
    for (int i = 0; i < std::min(active, reported); ++i)
    {
        HostTouch touch;
        if (host.GetTouch(i, touch))
            clickCount = std::max(clickCount, int(touch.tapCount));
    }

    for (int n = 0; n < kEmulatedButtons; ++n)
    {
        // Saved before the new state overwrites it; QueueMouseEvents compares the two. With two
        // active touches, buttons 0 and 1 are down and button 2 is up.
        m_PreviousButtonDown[n] = m_ButtonDown[n];
        m_ButtonDown[n] = active > n;
        // Written while a button is down and once more on its release, then left alone, so an idle
        // emulation does not overwrite mouse keys set from elsewhere.
        if (input.GetSimulateMouseWithTouches() && (m_ButtonDown[n] || m_PreviousButtonDown[n]))
            input.SetKeyState(kMouseButtonKeyCode + n, m_ButtonDown[n]);
    }

    // Without a touch the pointer stays where it was. The last mean also survives the gap, so a
    // touch at (300, 100) after one that ended at (100, 100) starts with a delta of (200, 0).
    if (summed > 0)
    {
        Vector2f mean(sum.x / float(summed), sum.y / float(summed));
        input.SetMousePosition(mean);
        input.SetMouseDelta(mean - m_LastMeanPosition);
        input.SetMouseScrollDelta(Vector2f::zero);
        m_LastMeanPosition = mean;
    }

    // Must follow the pointer update, since the events take position and delta from the manager.
    // They follow m_ButtonDown rather than the key states, so they are queued even when the
    // manager does not simulate the mouse.
    if (queue != nullptr)
        QueueMouseEvents(input, *queue, screenHeight, clickCount);
}

void TouchMouseEmulation::QueueMouseEvents(const InputManager& input, InputEventQueue& queue, int screenHeight, int clickCount)
{
    const Vector2f& delta = input.GetMouseDelta();
    const Vector2f& scroll = input.GetMouseScrollDelta();
    float moved = delta.x * delta.x + delta.y * delta.y + scroll.x * scroll.x + scroll.y * scroll.y;
    if (moved > kMinimumMovementSquared)
    {
        // A drag needs the button down in both frames. On the first frame of a touch the movement
        // is therefore queued as a move, ahead of the press below.
        bool dragging = m_ButtonDown[0] && m_PreviousButtonDown[0];
        int button = dragging && m_ButtonDown[1] && m_PreviousButtonDown[1] ? 1 : 0;
        queue.Add(MakeMouseEvent(input, dragging ? InputEvent::kMouseDrag : InputEvent::kMouseMove, button, screenHeight, clickCount));
    }
    // The third emulated button only has a key state; no press or release event is queued for it.
    for (int button = 0; button < 2; ++button)
    {
        if (m_ButtonDown[button] == m_PreviousButtonDown[button])
            continue;
        if (m_ButtonDown[button])
        {
            queue.Add(MakeMouseEvent(input, InputEvent::kMouseDown, button, screenHeight, clickCount));
            continue;
        }
        queue.Add(MakeMouseEvent(input, InputEvent::kMouseUp, button, screenHeight, clickCount));
        // The pointer leaves with the lifted finger: a second release far
        // outside everything ends any hover.
        InputEvent away;
        away.type = InputEvent::kMouseUp;
        away.mousePosition = Vector2f(FLT_MAX, FLT_MAX);
        queue.Add(away);
    }
}

void SetGameControllerButton(InputManager& input, int controller, int button, bool pressed)
{
    char name[64];
    std::snprintf(name, sizeof(name), "joystick %d button %d", controller, button);
    // A controller or button beyond the key table has no key to press.
    if (int code = StringToKeyCode(name))
        input.SetKeyState(code, pressed);
    // Here the any-controller key simply follows the last call, whichever controller that was for;
    // PollGameControllers combines all controllers instead.
    std::snprintf(name, sizeof(name), "joystick button %d", button);
    if (int code = StringToKeyCode(name))
        input.SetKeyState(code, pressed);
}

void PollGameControllers(InputManager& input, const HostInput& host)
{
    // The any-controller key is down while any controller holds the button;
    // set per controller, a second idle controller would release it again in
    // the same frame.
    bool anyPressed[kJoystickButtonCount] = {};
    int count = host.GetControllerCount();
    for (int controller = 1; controller <= count; ++controller)
    {
        int axes = host.GetControllerAxisCount(controller);
        for (int axis = 0; axis < axes; ++axis)
            input.SetJoystickPosition(controller, axis, host.GetControllerAxis(controller, axis));
        // Clamped so that a controller with more buttons than the key table cannot index past
        // anyPressed.
        int buttons = std::min(host.GetControllerButtonCount(controller), kJoystickButtonCount);
        for (int button = 0; button < buttons; ++button)
        {
            bool pressed = host.GetControllerButton(controller, button);
            char name[64];
            std::snprintf(name, sizeof(name), "joystick %d button %d", controller, button);
            // Repeating an unchanged state every frame is harmless, because SetKeyState marks a
            // press or release only when the state changes.
            if (int code = StringToKeyCode(name))
                input.SetKeyState(code, pressed);
            anyPressed[button] = anyPressed[button] || pressed;
        }
    }
    // Also with no controller left, so that a button held while its
    // controller went away is released.
    for (int button = 0; button < kJoystickButtonCount; ++button)
        input.SetKeyState(kJoystickButtonKeyCode + button, anyPressed[button]);
}

TouchMouseEmulation& GetTouchMouseEmulation()
{
    return g_Emulation;
}

void UpdateInputFromHost()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    const HostInput& host = GetHostInput();
    ScreenManager* screen = GetScreenManagerPtr();
    // A null queue still updates the mouse state and only skips the events. Without a screen
    // manager the height is 0, so event y becomes the negated pointer y.
    g_Emulation.Update(*input, host, GetInputEventQueue(), screen != nullptr ? screen->GetHeight() : 0);
    PollGameControllers(*input, host);
}
