#pragma once
#include <cstdint>
#include "Platform/Host/HostSensors.h"

// The device's motion sensors, game controllers and location as the engine
// sees them: polled once per frame on the main thread and turned to match
// the orientation the game is shown in while compensation is on. Every
// read happens on the main thread, the accelerometer's included: its
// samples wait in the sensor source until the frame takes them, so the
// orientation they are turned by is never read from another thread.

// The motion record of the last frame.
struct MotionRecord
{
    HostVector3 rotationRate;
    HostVector3 gravity;
    HostVector3 deviceRotationRate;
    HostVector3 userAcceleration;
    float attitude[4] = {0, 0, 0, 1};
};

// Where the values come from; null restores the stand-in of a device
// without sensors. Not owned.
void SetHostSensors(HostSensors* sensors);
HostSensors& GetHostSensors();

// The orientation the values are turned by (1 portrait, 2 upside down,
// 3 landscape left, 4 landscape right); by default the screen manager's.
// 0 restores the default.
void SetSensorOrientationOverride(int orientation);
int GetSensorOrientation();

void SetSensorCompensationEnabled(bool enabled);
bool IsSensorCompensationEnabled();
void SetGyroscopeEnabled(bool enabled);
bool IsGyroscopeEnabled();
void SetGyroUpdateInterval(float seconds);
float GetGyroUpdateInterval();

// (x, y) turned for an orientation.
void CompensateForOrientation(int orientation, float& x, float& y);
// A heading in degrees turned for an orientation.
float CompensateHeading(int orientation, float heading);

// Starts the sensors at graphics start; the accelerometer at the player
// settings' frequency (none below 1).
void CoreMotionStart(int accelerometerFrequency);
void CoreMotionStop();
// Once per frame before the touches: the accelerometer's waiting samples
// into the acceleration queue, the gyroscope and device motion into the
// record, the location and heading into theirs.
void UpdateMotionSensors();
const MotionRecord& GetMotionRecord();
// The record's fields, each as the frame's sensor update stores it.
void SetGyroDataRotationRate(float x, float y, float z);
void SetDeviceMotionRotationRate(float x, float y, float z);
void SetGravity(float x, float y, float z);
void SetUserAcceleration(float x, float y, float z);
void SetAttitude(float x, float y, float z, float w);

// Once per frame: every controller's axes and buttons into the table the
// shell's host input hands to the input manager (controller i is joystick
// i + 1): axes 0-3 the sticks (y pointing down), buttons 4-7 the d-pad, 8-11
// shoulders and triggers, 12-15 Y, B, A, X, 0 the pause button.
constexpr int kMaxPolledControllers = 8;
constexpr int kPolledControllerAxes = 4;
constexpr int kPolledControllerButtons = 16;
void PollGameControllers();
int GetPolledControllerCount();
float GetPolledControllerAxis(int joystick, int axis);
bool GetPolledControllerButton(int joystick, int button);
// Pause flags of the first four controllers: one press holds button 0 for
// exactly one poll.
void ToggleControllerPause(int index);

// Location and heading: status 0 stopped, 2 running, 3 failed.
void StartLocationService(float desiredAccuracy, float distanceFilter);
void StopLocationService();
int GetLocationServiceStatus();
const HostLocation& GetLastLocation();
void StartHeadingService();
void StopHeadingService();
int GetHeadingServiceStatus();
const HostHeading& GetLastHeading();

// Back to the start state (tests and player shut-down).
void ResetSensors();
