/*
 * Holds one process-wide sensor state and moves it from the host's sensor source to the engine.
 * CoreMotionStart opens the gate that UpdateMotionSensors checks; each update then clears the
 * motion record, turns the source's values by one orientation and sends motion values out through
 * the Tevlo entry points, while location and heading are kept here for their getters.
 * PollGameControllers fills a separate table whose getters check every index. There is no locking,
 * so all calls belong on the main thread.
 */
#include "Classes/Sensors.h"
#include "Classes/TevloEntryPoints.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include "Classes/TouchInput.h"
#include "Runtime/Player/ScreenManager.h"

namespace
{
struct PolledController
{
    float axes[kPolledControllerAxes] = {};
    bool buttons[kPolledControllerButtons] = {};
};

// ResetSensors replaces this whole struct, so a field added here returns to its initialiser there,
// unless it is saved first as the source pointer is.
struct SensorState
{
    HostSensors* sensors = nullptr;
    int orientationOverride = 0;
    bool compensation = true;
    bool gyroscopeEnabled = false;
    float gyroUpdateInterval = 0;
    bool motionStarted = false;
    uint8_t pauseFlags[4] = {};
    int controllerCount = 0;
    PolledController controllers[kMaxPolledControllers];
    MotionRecord motion;
    HostLocation location;
    HostHeading heading;
};

SensorState g_State;
// Takes the place of a null source, so callers of GetHostSensors never test for null.
UnavailableHostSensors g_Unavailable;

// Quaternions that turn the attitude into the shown orientation.
const float kCorrections[5][4] = {
    {0, 0, 0, 1},
    {0, 0, 0, 1},
    {0, 0, 1, 0},
    {0, 0, 0.70710677f, -0.70710677f},
    {0, 0, -0.70710677f, -0.70710677f},
};

// Works on its own copy and leaves z as it is: the turn is about the axis out of the screen.
HostVector3 Compensated(int orientation, HostVector3 value)
{
    CompensateForOrientation(orientation, value.x, value.y);
    return value;
}
} // namespace

// Only the pointer changes and motionStarted stays as it was, so swap sources before
// CoreMotionStart or after CoreMotionStop; otherwise the stop goes to the new source.
void SetHostSensors(HostSensors* sensors) { g_State.sensors = sensors; }
HostSensors& GetHostSensors() { return g_State.sensors != nullptr ? *g_State.sensors : g_Unavailable; }

void SetSensorOrientationOverride(int orientation) { g_State.orientationOverride = orientation; }

// An override is returned unchecked; a value outside 2 to 4 turns nothing. Without an override or
// a screen manager the answer is 1, portrait.
int GetSensorOrientation()
{
    if (g_State.orientationOverride != 0)
        return g_State.orientationOverride;
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetScreenOrientation() : 1;
}

void SetSensorCompensationEnabled(bool enabled) { g_State.compensation = enabled; }
bool IsSensorCompensationEnabled() { return g_State.compensation; }
void SetGyroscopeEnabled(bool enabled) { g_State.gyroscopeEnabled = enabled; }
bool IsGyroscopeEnabled() { return g_State.gyroscopeEnabled; }
// Only stored here. The source receives the interval at the next CoreMotionStart, and the
// gyroscope switch is read there too.
void SetGyroUpdateInterval(float seconds) { g_State.gyroUpdateInterval = seconds; }
float GetGyroUpdateInterval() { return g_State.gyroUpdateInterval; }

void CompensateForOrientation(int orientation, float& x, float& y)
{
    if (!g_State.compensation)
        return;
    // Both inputs are copied first because the quarter turns write x before they compute y from
    // its old value. For example (1, 0) becomes (0, 1) in orientation 3 and (0, -1) in orientation
    // 4.
    const float ox = x;
    const float oy = y;
    switch (orientation)
    {
    case 2: x = -ox; y = -oy; break;
    case 3: x = -oy; y = ox; break;
    case 4: x = oy; y = -ox; break;
    default: break;
    }
}

float CompensateHeading(int orientation, float heading)
{
    if (!g_State.compensation)
        return heading;
    float offset = 0;
    switch (orientation)
    {
    case 2: offset = -180; break;
    case 3: offset = -270; break;
    case 4: offset = -90; break;
    default: break;
    }
    // fmod keeps the sign of its dividend, so 360 is added first to keep the sum positive: heading
    // 0 in orientation 3 gives 0 + 360 - 270 = 90. Heading 300 in orientation 1 gives 660, which
    // wraps back to 300.
    return std::fmod(heading + 360.0f + offset, 360.0f);
}

// May be called again while running: motion is then started again with the current interval, but
// the accelerometer is started only by the first call after a stop.
void CoreMotionStart(int accelerometerFrequency)
{
    HostSensors& sensors = GetHostSensors();
    const bool existed = g_State.motionStarted;
    g_State.motionStarted = true;
    if (g_State.gyroscopeEnabled && (sensors.IsGyroAvailable() || sensors.IsDeviceMotionAvailable()))
        sensors.StartMotion(g_State.gyroUpdateInterval);
    // The test for at least 1 also keeps the division from meeting zero. The source takes a period
    // in seconds, so 60 becomes 1/60.
    if (!existed && sensors.IsAccelerometerAvailable() && accelerometerFrequency >= 1)
        sensors.StartAccelerometer(1.0 / accelerometerFrequency);
}

void CoreMotionStop()
{
    if (!g_State.motionStarted)
        return;
    GetHostSensors().StopAll();
    g_State.motionStarted = false;
}

void UpdateMotionSensors()
{
    MotionRecord& record = g_State.motion;
    // Cleared even when the sensors are stopped, so a value the source does not deliver this frame
    // reads as zero, or as the identity attitude, and not as last frame's.
    record = MotionRecord();
    if (!g_State.motionStarted)
        return;
    HostSensors& sensors = GetHostSensors();
    // Read once, so that all values of a frame are turned alike.
    const int orientation = GetSensorOrientation();

    HostAcceleration sample;
    // Several samples may have gathered since the last frame; each is passed on with its own
    // timestamp until the source has none left.
    while (sensors.TakeAcceleration(sample))
    {
        CompensateForOrientation(orientation, sample.value.x, sample.value.y);
        TevloDidAccelerate(sample.value.x, sample.value.y, sample.value.z, sample.timestamp);
    }

    HostMotion motion;
    sensors.ReadMotion(motion);
    if (motion.hasGyroData)
    {
        const HostVector3 r = Compensated(orientation, motion.rotationRate);
        TevloSetGyroRotationRate(r.x, r.y, r.z);
    }
    if (motion.hasDeviceMotion)
    {
        const HostVector3 r = Compensated(orientation, motion.deviceRotationRate);
        TevloSetDeviceMotionRotationRate(r.x, r.y, r.z);
        const HostVector3 a = Compensated(orientation, motion.userAcceleration);
        TevloSetUserAcceleration(a.x, a.y, a.z);
        const HostVector3 g = Compensated(orientation, motion.gravity);
        TevloSetGravity(g.x, g.y, g.z);
        const float* q = motion.attitude;
        // The range check keeps the index inside kCorrections and skips the product where the
        // correction would be the identity.
        if (g_State.compensation && orientation >= 2 && orientation <= 4)
        {
            const float* c = kCorrections[orientation];
            const float qx = q[0], qy = q[1], qz = q[2], qw = q[3];
            const float cx = c[0], cy = c[1], cz = c[2], cw = c[3];
            // The quaternion product attitude * correction, with the correction on the right. An
            // identity attitude in orientation 2 therefore yields (0, 0, 1, 0), a half turn about
            // z.
            TevloSetAttitude(qw * cx + qx * cw + qy * cz - qz * cy, qw * cy - qx * cz + qy * cw + qz * cx,
                qw * cz + qx * cy - qy * cx + qz * cw, qw * cw - qx * cx - qy * cy - qz * cz);
        }
        else
            TevloSetAttitude(q[0], q[1], q[2], q[3]);
    }

    // Read into a local, so a failed read leaves the last stored location in place; the heading
    // below works the same way.
    HostLocation location;
    if (sensors.ReadLocation(location))
        g_State.location = location;
    HostHeading heading;
    if (sensors.ReadHeading(heading))
    {
        CompensateForOrientation(orientation, heading.raw.x, heading.raw.y);
        heading.magneticHeading = CompensateHeading(orientation, heading.magneticHeading);
        heading.trueHeading = CompensateHeading(orientation, heading.trueHeading);
        g_State.heading = heading;
    }
}

const MotionRecord& GetMotionRecord() { return g_State.motion; }

void ToggleControllerPause(int index)
{
    // Flips rather than sets: two presses before the same poll cancel out, three count as one.
    if (index >= 0 && index < 4)
        g_State.pauseFlags[index] ^= 1;
}

void PollGameControllers()
{
    HostSensors& sensors = GetHostSensors();
    const int count = std::min(sensors.GetControllerCount(), kMaxPolledControllers);
    g_State.controllerCount = 0;
    for (int i = 0; i < count; ++i)
    {
        // Slots are filled by the running count and not by i, so a controller that cannot be read
        // leaves no gap and the next one takes its slot.
        PolledController& polled = g_State.controllers[g_State.controllerCount];
        polled = PolledController();
        HostGamepad pad;
        if (!sensors.ReadController(i, pad))
            continue;
        ++g_State.controllerCount;
        for (int press = 0; press < pad.pausePresses; ++press)
            ToggleControllerPause(i);
        if (pad.extended)
        {
            polled.axes[0] = pad.leftX;
            // The pad's y points up and the table's points down: a stick at 1 is stored as -1.
            polled.axes[1] = -pad.leftY;
            polled.axes[2] = pad.rightX;
            polled.axes[3] = -pad.rightY;
        }
        else
        {
            // Without sticks the d-pad drives the first two axes; right wins over left and up over
            // down if both are held.
            polled.axes[0] = pad.dpadRight ? 1.0f : pad.dpadLeft ? -1.0f : 0.0f;
            polled.axes[1] = pad.dpadUp ? -1.0f : pad.dpadDown ? 1.0f : 0.0f;
        }
        polled.buttons[4] = pad.dpadUp;
        polled.buttons[5] = pad.dpadRight;
        polled.buttons[6] = pad.dpadDown;
        polled.buttons[7] = pad.dpadLeft;
        polled.buttons[14] = pad.buttonA;
        polled.buttons[13] = pad.buttonB;
        polled.buttons[12] = pad.buttonY;
        polled.buttons[15] = pad.buttonX;
        polled.buttons[8] = pad.leftShoulder;
        polled.buttons[9] = pad.rightShoulder;
        polled.buttons[10] = pad.extended && pad.leftTrigger;
        polled.buttons[11] = pad.extended && pad.rightTrigger;
        // Controllers beyond the fourth have no pause flag.
        if (i < 4)
        {
            polled.buttons[0] = g_State.pauseFlags[i] != 0;
            // Cleared once it is copied, so the next poll shows the button released unless there
            // was a new press.
            g_State.pauseFlags[i] = 0;
        }
    }
}

int GetPolledControllerCount() { return g_State.controllerCount; }

float GetPolledControllerAxis(int joystick, int axis)
{
    // Joysticks count from 1. Checking against the current count also hides slots left over from a
    // poll that found more controllers.
    if (joystick < 1 || joystick > g_State.controllerCount || axis < 0 || axis >= kPolledControllerAxes)
        return 0;
    return g_State.controllers[joystick - 1].axes[axis];
}

bool GetPolledControllerButton(int joystick, int button)
{
    if (joystick < 1 || joystick > g_State.controllerCount || button < 0 || button >= kPolledControllerButtons)
        return false;
    return g_State.controllers[joystick - 1].buttons[button];
}

// The service calls go straight to the source, while the results reach GetLastLocation and
// GetLastHeading only through UpdateMotionSensors.
void StartLocationService(float desiredAccuracy, float distanceFilter) { GetHostSensors().StartLocation(desiredAccuracy, distanceFilter); }
void StopLocationService() { GetHostSensors().StopLocation(); }
int GetLocationServiceStatus() { return GetHostSensors().GetLocationStatus(); }
const HostLocation& GetLastLocation() { return g_State.location; }
void StartHeadingService() { GetHostSensors().StartHeading(); }
void StopHeadingService() { GetHostSensors().StopHeading(); }
int GetHeadingServiceStatus() { return GetHostSensors().GetHeadingStatus(); }
const HostHeading& GetLastHeading() { return g_State.heading; }

void ResetSensors()
{
    HostSensors* sensors = g_State.sensors;
    // Must come before the state is replaced, since the stop is needed only while motionStarted is
    // still set. The source pointer outlives the reset.
    if (g_State.motionStarted)
        GetHostSensors().StopAll();
    g_State = SensorState();
    g_State.sensors = sensors;
}

// These setters store values as given, without turning them; the next UpdateMotionSensors clears
// them.
void SetGyroDataRotationRate(float x, float y, float z) { g_State.motion.rotationRate = HostVector3{x, y, z}; }
void SetDeviceMotionRotationRate(float x, float y, float z) { g_State.motion.deviceRotationRate = HostVector3{x, y, z}; }
void SetGravity(float x, float y, float z) { g_State.motion.gravity = HostVector3{x, y, z}; }
void SetUserAcceleration(float x, float y, float z) { g_State.motion.userAcceleration = HostVector3{x, y, z}; }
void SetAttitude(float x, float y, float z, float w)
{
    float* q = g_State.motion.attitude;
    q[0] = x;
    q[1] = y;
    q[2] = z;
    q[3] = w;
}
