#pragma once
#include "Runtime/Core/Vector2.h"

class HostInput;
class InputEventQueue;
class InputManager;

// Turns the host's touches into the input manager's mouse state and queued
// mouse events, frame by frame: mouse button n is down while more than n
// touches are active, the pointer is the mean of the frame's touches.
class TouchMouseEmulation
{
public:
    // One frame: mouse buttons (only while the manager simulates the mouse
    // with touches), pointer and deltas, then the mouse events. `screenHeight`
    // flips y for the events, whose origin is the top left.
    void Update(InputManager& input, const HostInput& host, InputEventQueue* queue, int screenHeight);
    void Reset();

private:
    void QueueMouseEvents(const InputManager& input, InputEventQueue& queue, int screenHeight, int clickCount);

    bool m_ButtonDown[3] = {};
    bool m_PreviousButtonDown[3] = {};
    Vector2f m_LastMeanPosition;
};

// Controller buttons press both the controller's own key and the
// any-controller key; controller axes go to the controller's row.
void SetGameControllerButton(InputManager& input, int controller, int button, bool pressed);
void PollGameControllers(InputManager& input, const HostInput& host);

// What the host feeds in before each frame, from the installed host input
// into the installed input manager, queue and screen height.
void UpdateInputFromHost();
TouchMouseEmulation& GetTouchMouseEmulation();
