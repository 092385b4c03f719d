#pragma once
#include <cstdint>

// The motion sensors, game controllers and location of the device, as the
// shell polls them once per frame on the main thread. A desktop has none of
// the motion sensors nor a location: the default answers "not available";
// game controllers come from SDL2 where it finds them; tests script every
// value through ScriptedHostSensors.

struct HostVector3
{
    float x = 0;
    float y = 0;
    float z = 0;
};

struct HostMotion
{
    bool hasGyroData = false;
    HostVector3 rotationRate;
    bool hasDeviceMotion = false;
    // Attitude as a quaternion (x, y, z, w).
    float attitude[4] = {0, 0, 0, 1};
    HostVector3 deviceRotationRate;
    HostVector3 userAcceleration;
    HostVector3 gravity;
};

// One accelerometer sample, in g, with the sensor's timestamp in seconds.
struct HostAcceleration
{
    HostVector3 value;
    double timestamp = 0;
};

struct HostGamepad
{
    // An extended profile has two sticks and triggers; the plain one only
    // the d-pad, four face buttons and two shoulders.
    bool extended = false;
    // Sticks, -1..1, y pointing up as the device reports it.
    float leftX = 0;
    float leftY = 0;
    float rightX = 0;
    float rightY = 0;
    bool dpadUp = false;
    bool dpadRight = false;
    bool dpadDown = false;
    bool dpadLeft = false;
    bool buttonA = false;
    bool buttonB = false;
    bool buttonX = false;
    bool buttonY = false;
    bool leftShoulder = false;
    bool rightShoulder = false;
    bool leftTrigger = false;
    bool rightTrigger = false;
    // How many times the pause button went down since the last poll.
    int32_t pausePresses = 0;
};

struct HostLocation
{
    double timestamp = 0;
    float latitude = 0;
    float longitude = 0;
    float altitude = 0;
    float horizontalAccuracy = 0;
    float verticalAccuracy = 0;
};

struct HostHeading
{
    float magneticHeading = 0;
    float trueHeading = 0;
    HostVector3 raw;
    double timestamp = 0;
};

class HostSensors
{
public:
    virtual ~HostSensors() = default;

    virtual bool IsAccelerometerAvailable() const = 0;
    virtual bool IsGyroAvailable() const = 0;
    virtual bool IsDeviceMotionAvailable() const = 0;
    // Starts or stops delivering samples; the interval in seconds.
    virtual void StartAccelerometer(double interval) = 0;
    virtual void StartMotion(double interval) = 0;
    virtual void StopAll() = 0;
    // The oldest accelerometer sample not read yet; false when none waits.
    virtual bool TakeAcceleration(HostAcceleration& sample) = 0;
    virtual void ReadMotion(HostMotion& motion) = 0;

    // The controllers connected now, in the order the system lists them.
    virtual int GetControllerCount() = 0;
    virtual bool ReadController(int index, HostGamepad& gamepad) = 0;

    // 0 stopped, 2 running, 3 failed. A start without the service fails.
    virtual void StartLocation(float desiredAccuracy, float distanceFilter) = 0;
    virtual void StopLocation() = 0;
    virtual int GetLocationStatus() const = 0;
    virtual bool ReadLocation(HostLocation& location) = 0;
    virtual void StartHeading() = 0;
    virtual void StopHeading() = 0;
    virtual int GetHeadingStatus() const = 0;
    virtual bool ReadHeading(HostHeading& heading) = 0;
};

// A device without motion sensors, location or controllers.
class UnavailableHostSensors : public HostSensors
{
public:
    bool IsAccelerometerAvailable() const override { return false; }
    bool IsGyroAvailable() const override { return false; }
    bool IsDeviceMotionAvailable() const override { return false; }
    void StartAccelerometer(double) override {}
    void StartMotion(double) override {}
    void StopAll() override {}
    bool TakeAcceleration(HostAcceleration&) override { return false; }
    void ReadMotion(HostMotion& motion) override { motion = HostMotion(); }
    int GetControllerCount() override { return 0; }
    bool ReadController(int, HostGamepad&) override { return false; }
    void StartLocation(float, float) override { m_LocationStatus = 3; }
    void StopLocation() override { m_LocationStatus = 0; }
    int GetLocationStatus() const override { return m_LocationStatus; }
    bool ReadLocation(HostLocation&) override { return false; }
    void StartHeading() override { m_HeadingStatus = 3; }
    void StopHeading() override { m_HeadingStatus = 0; }
    int GetHeadingStatus() const override { return m_HeadingStatus; }
    bool ReadHeading(HostHeading&) override { return false; }

private:
    int m_LocationStatus = 0;
    int m_HeadingStatus = 0;
};

// Game controllers through SDL2's controller API; everything else as on a
// device without it. Needs no window: it opens SDL's controller subsystem
// itself, and finds nothing when SDL cannot start it.
class SdlHostSensors final : public UnavailableHostSensors
{
public:
    SdlHostSensors();
    ~SdlHostSensors() override;
    int GetControllerCount() override;
    bool ReadController(int index, HostGamepad& gamepad) override;

private:
    void Refresh();

    bool m_Initialized = false;
    static constexpr int kMaxControllers = 16;
    void* m_Controllers[kMaxControllers] = {};
    int32_t m_InstanceIDs[kMaxControllers] = {};
    bool m_StartWasDown[kMaxControllers] = {};
    int m_Count = 0;
};

// Every value set by the test; the accelerometer samples queue up as a
// device's would between two polls.
class ScriptedHostSensors final : public HostSensors
{
public:
    bool accelerometerAvailable = true;
    bool gyroAvailable = true;
    bool deviceMotionAvailable = true;
    double accelerometerInterval = 0;
    double motionInterval = 0;
    bool accelerometerRunning = false;
    bool motionRunning = false;
    HostMotion motion;
    static constexpr int kMaxScriptedControllers = 8;
    int controllerCount = 0;
    HostGamepad controllers[kMaxScriptedControllers];
    bool locationAvailable = true;
    HostLocation location;
    bool hasLocation = false;
    HostHeading heading;
    bool hasHeading = false;

    void PushAcceleration(float x, float y, float z, double timestamp);

    bool IsAccelerometerAvailable() const override { return accelerometerAvailable; }
    bool IsGyroAvailable() const override { return gyroAvailable; }
    bool IsDeviceMotionAvailable() const override { return deviceMotionAvailable; }
    void StartAccelerometer(double interval) override;
    void StartMotion(double interval) override;
    void StopAll() override;
    bool TakeAcceleration(HostAcceleration& sample) override;
    void ReadMotion(HostMotion& out) override;
    int GetControllerCount() override { return controllerCount; }
    bool ReadController(int index, HostGamepad& gamepad) override;
    void StartLocation(float, float) override { m_LocationStatus = locationAvailable ? 2 : 3; }
    void StopLocation() override { m_LocationStatus = 0; }
    int GetLocationStatus() const override { return m_LocationStatus; }
    bool ReadLocation(HostLocation& out) override;
    void StartHeading() override { m_HeadingStatus = locationAvailable ? 2 : 3; }
    void StopHeading() override { m_HeadingStatus = 0; }
    int GetHeadingStatus() const override { return m_HeadingStatus; }
    bool ReadHeading(HostHeading& out) override;

private:
    static constexpr int kMaxSamples = 64;
    HostAcceleration m_Samples[kMaxSamples];
    int m_SampleCount = 0;
    int m_LocationStatus = 0;
    int m_HeadingStatus = 0;
};
