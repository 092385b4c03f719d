/*
 * Reads game controllers through SDL, and offers a second sensor source whose readings are set by
 * its owner instead of a device. On the SDL side, GetControllerCount rebuilds the controller table
 * through Refresh, and ReadController then reads a slot of that table by index. On the scripted
 * side, the Start methods decide whether pushed samples and motion are let through, and StopAll
 * shuts both off.
 */
#include "Platform/Host/HostSensors.h"
#include <SDL.h>
#include <algorithm>

namespace
{
float NormalizedAxis(SDL_GameController* controller, SDL_GameControllerAxis axis)
{
    // SDL's axis runs from -32768 to 32767, so the lowest value divides to slightly below -1 and
    // needs the clamp.
    return std::clamp(float(SDL_GameControllerGetAxis(controller, axis)) / 32767.0f, -1.0f, 1.0f);
}

bool Pressed(SDL_GameController* controller, SDL_GameControllerButton button)
{
    return SDL_GameControllerGetButton(controller, button) != 0;
}

// A trigger counts as pressed past half of its travel.
bool TriggerPressed(SDL_GameController* controller, SDL_GameControllerAxis axis)
{
    return SDL_GameControllerGetAxis(controller, axis) > 16384;
}
} // namespace

// If the subsystem does not start, Refresh returns at once and no controller is opened.
SdlHostSensors::SdlHostSensors() { m_Initialized = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0; }

SdlHostSensors::~SdlHostSensors()
{
    // The handles belong to this object and are closed while the subsystem is still up.
    for (int i = 0; i < m_Count; ++i)
        SDL_GameControllerClose(static_cast<SDL_GameController*>(m_Controllers[i]));
    m_Count = 0;
    if (m_Initialized)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Builds the new table beside the old one, moving over the handles of controllers still attached.
// With A in slot 0 and B in slot 1, unplugging A moves B to slot 0 with its handle and Start
// state, and A is closed.
void SdlHostSensors::Refresh()
{
    if (!m_Initialized)
        return;
    SDL_GameControllerUpdate();
    void* controllers[kMaxControllers] = {};
    int32_t ids[kMaxControllers] = {};
    bool startDown[kMaxControllers] = {};
    int count = 0;
    const int joysticks = SDL_NumJoysticks();
    for (int device = 0; device < joysticks && count < kMaxControllers; ++device)
    {
        if (!SDL_IsGameController(device))
            continue;
        // Device indexes shift as controllers come and go; the instance ID stays with one
        // connection, so it is what matches old slots to new.
        const int32_t id = SDL_JoystickGetDeviceInstanceID(device);
        int known = -1;
        for (int i = 0; i < m_Count; ++i)
            if (m_InstanceIDs[i] == id && m_Controllers[i] != nullptr)
                known = i;
        void* controller = nullptr;
        if (known >= 0)
        {
            controller = m_Controllers[known];
            startDown[count] = m_StartWasDown[known];
            // Clearing the old slot marks the handle as moved; otherwise the closing loop below
            // would close a controller still in use.
            m_Controllers[known] = nullptr;
        }
        else
            controller = SDL_GameControllerOpen(device);
        // A controller that cannot be opened takes no slot, so the table has no gaps below the
        // count.
        if (controller == nullptr)
            continue;
        controllers[count] = controller;
        ids[count] = id;
        ++count;
    }
    // Controllers that went away.
    for (int i = 0; i < m_Count; ++i)
        if (m_Controllers[i] != nullptr)
            SDL_GameControllerClose(static_cast<SDL_GameController*>(m_Controllers[i]));
    // Whole arrays are copied, so slots past the new count become null and forget their Start
    // state.
    std::copy(controllers, controllers + kMaxControllers, m_Controllers);
    std::copy(ids, ids + kMaxControllers, m_InstanceIDs);
    std::copy(startDown, startDown + kMaxControllers, m_StartWasDown);
    m_Count = count;
}

int SdlHostSensors::GetControllerCount()
{
    Refresh();
    return m_Count;
}

// Does not look for devices itself: an index keeps its meaning only until the next Refresh.
bool SdlHostSensors::ReadController(int index, HostGamepad& gamepad)
{
    if (index < 0 || index >= m_Count)
        return false;
    SDL_GameController* controller = static_cast<SDL_GameController*>(m_Controllers[index]);
    gamepad = HostGamepad();
    gamepad.extended = true;
    gamepad.leftX = NormalizedAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    // SDL's sticks point down; the device's point up.
    gamepad.leftY = -NormalizedAxis(controller, SDL_CONTROLLER_AXIS_LEFTY);
    gamepad.rightX = NormalizedAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX);
    gamepad.rightY = -NormalizedAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY);
    gamepad.dpadUp = Pressed(controller, SDL_CONTROLLER_BUTTON_DPAD_UP);
    gamepad.dpadRight = Pressed(controller, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    gamepad.dpadDown = Pressed(controller, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    gamepad.dpadLeft = Pressed(controller, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    gamepad.buttonA = Pressed(controller, SDL_CONTROLLER_BUTTON_A);
    gamepad.buttonB = Pressed(controller, SDL_CONTROLLER_BUTTON_B);
    gamepad.buttonX = Pressed(controller, SDL_CONTROLLER_BUTTON_X);
    gamepad.buttonY = Pressed(controller, SDL_CONTROLLER_BUTTON_Y);
    gamepad.leftShoulder = Pressed(controller, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    gamepad.rightShoulder = Pressed(controller, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    gamepad.leftTrigger = TriggerPressed(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    gamepad.rightTrigger = TriggerPressed(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    // The pause button of the device is Start; a press counts once.
    const bool start = Pressed(controller, SDL_CONTROLLER_BUTTON_START);
    // Only the change from up to down counts: with Start held over three reads, the results are 1,
    // 0, 0. The state is kept per slot and moves with the controller in Refresh.
    gamepad.pausePresses = start && !m_StartWasDown[index] ? 1 : 0;
    m_StartWasDown[index] = start;
    return true;
}

void ScriptedHostSensors::PushAcceleration(float x, float y, float z, double timestamp)
{
    if (!accelerometerRunning)
        return;
    // When the buffer is full the oldest sample is dropped, so the newest ones are kept in order.
    if (m_SampleCount == kMaxSamples)
    {
        std::copy(m_Samples + 1, m_Samples + kMaxSamples, m_Samples);
        --m_SampleCount;
    }
    m_Samples[m_SampleCount++] = HostAcceleration{{x, y, z}, timestamp};
}

void ScriptedHostSensors::StartAccelerometer(double interval)
{
    accelerometerInterval = interval;
    // Starting without an accelerometer records the interval but leaves it stopped, and pushed
    // samples are then ignored.
    accelerometerRunning = accelerometerAvailable;
}

void ScriptedHostSensors::StartMotion(double interval)
{
    motionInterval = interval;
    // Either source is enough to run; ReadMotion hides the part that is not available.
    motionRunning = gyroAvailable || deviceMotionAvailable;
}

void ScriptedHostSensors::StopAll()
{
    accelerometerRunning = false;
    motionRunning = false;
    // Samples not yet taken are dropped, so a later start does not deliver old ones.
    m_SampleCount = 0;
}

bool ScriptedHostSensors::TakeAcceleration(HostAcceleration& sample)
{
    if (m_SampleCount == 0)
        return false;
    sample = m_Samples[0];
    // Samples come out oldest first; the rest move down one place, which std::copy allows because
    // the target starts before the source.
    std::copy(m_Samples + 1, m_Samples + m_SampleCount, m_Samples);
    --m_SampleCount;
    return true;
}

void ScriptedHostSensors::ReadMotion(HostMotion& out)
{
    // While stopped, the caller gets a default HostMotion rather than the last scripted one.
    out = motionRunning ? motion : HostMotion();
    if (motionRunning && !gyroAvailable)
        out.hasGyroData = false;
    if (motionRunning && !deviceMotionAvailable)
        out.hasDeviceMotion = false;
}

bool ScriptedHostSensors::ReadController(int index, HostGamepad& gamepad)
{
    if (index < 0 || index >= controllerCount || index >= kMaxScriptedControllers)
        return false;
    gamepad = controllers[index];
    // A press is reported once.
    controllers[index].pausePresses = 0;
    return true;
}

bool ScriptedHostSensors::ReadLocation(HostLocation& out)
{
    // Needs both a status of 2 and a scripted location; otherwise the caller's value is left
    // untouched. ReadHeading follows the same rule with its own status.
    if (m_LocationStatus != 2 || !hasLocation)
        return false;
    out = location;
    return true;
}

bool ScriptedHostSensors::ReadHeading(HostHeading& out)
{
    if (m_HeadingStatus != 2 || !hasHeading)
        return false;
    out = heading;
    return true;
}
