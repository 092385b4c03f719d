// Motion sensors, controllers and location through the scripted sensor
// source and through the stand-in of a device without them.
#include <gtest/gtest.h>
#include <cmath>
#include "Classes/Sensors.h"
#include "Classes/TouchInput.h"

namespace
{
class SensorsTest : public ::testing::Test
{
protected:
    SensorsTest()
    {
        ResetSensors();
        SetHostSensors(&sensors);
        GetTouchInput().Initialize();
    }
    ~SensorsTest() override
    {
        ResetSensors();
        // The installed source is a member of this fixture, so it has to be uninstalled before the
        // member is destroyed.
        SetHostSensors(nullptr);
        SetSensorOrientationOverride(0);
        GetTouchInput().Initialize();
    }
    ScriptedHostSensors sensors;
};

TEST(SensorCompensation, VectorsAndHeadingsTurnWithTheOrientation)
{
    ResetSensors();
    struct Case
    {
        int orientation;
        float x, y;
        float heading;
    };
    // Orientations 1 and 5 change nothing, 2 negates both axes and adds 180 degrees, 3 maps (x, y)
    // to (-y, x) and adds 90, 4 maps it to (y, -x) and adds 270. The vector parts are exact in
    // binary, so they are compared for equality.
    const Case cases[] = {{1, 0.5f, 0.25f, 10}, {2, -0.5f, -0.25f, 190}, {3, -0.25f, 0.5f, 100}, {4, 0.25f, -0.5f, 280},
        {5, 0.5f, 0.25f, 10}};
    for (const Case& c : cases)
    {
        float x = 0.5f, y = 0.25f;
        CompensateForOrientation(c.orientation, x, y);
        EXPECT_EQ(x, c.x) << c.orientation;
        EXPECT_EQ(y, c.y) << c.orientation;
        EXPECT_FLOAT_EQ(CompensateHeading(c.orientation, 10), c.heading) << c.orientation;
    }
    // With compensation off, orientations 3 and 4 leave the input alone; otherwise x would be
    // -0.25 and the heading 280.
    SetSensorCompensationEnabled(false);
    float x = 0.5f, y = 0.25f;
    CompensateForOrientation(3, x, y);
    EXPECT_EQ(x, 0.5f);
    EXPECT_EQ(CompensateHeading(4, 10), 10);
    // This also has to switch compensation on again, since the cases below expect turned values.
    ResetSensors();
}

TEST_F(SensorsTest, AccelerometerStartsAtTheSettingsFrequencyAndIsReadOnTheMainThread)
{
    // A frequency of 0 leaves the accelerometer off; 60 gives an interval of 1/60 second.
    CoreMotionStart(0);
    EXPECT_FALSE(sensors.accelerometerRunning);
    CoreMotionStop();
    CoreMotionStart(60);
    EXPECT_TRUE(sensors.accelerometerRunning);
    EXPECT_DOUBLE_EQ(sensors.accelerometerInterval, 1.0 / 60);
    // The gyroscope stays off until it is enabled.
    EXPECT_FALSE(sensors.motionRunning);

    // Orientation 3 turns (0.5, 0.25) into (-0.25, 0.5); z is the axis of the turn and stays -1.
    SetSensorOrientationOverride(3);
    sensors.PushAcceleration(0.5f, 0.25f, -1, 1.0);
    UpdateMotionSensors();
    const Vector3f a = GetTouchInput().GetAcceleration();
    EXPECT_EQ(a.x, -0.25f);
    EXPECT_EQ(a.y, 0.5f);
    EXPECT_EQ(a.z, -1);
}

TEST_F(SensorsTest, MotionRecordIsZeroWithoutSensorsAndTurnedWithThem)
{
    // Nothing has been started yet, so the attitude is the identity quaternion, whose w is element
    // 3.
    UpdateMotionSensors();
    EXPECT_EQ(GetMotionRecord().attitude[3], 1);
    EXPECT_EQ(GetMotionRecord().gravity.z, 0);

    // The gyroscope is enabled and its interval set before the start, which then runs motion
    // updates at 0.02 rather than at the 1/60 passed for the accelerometer.
    SetGyroscopeEnabled(true);
    SetGyroUpdateInterval(0.02f);
    CoreMotionStart(60);
    EXPECT_TRUE(sensors.motionRunning);
    EXPECT_FLOAT_EQ(float(sensors.motionInterval), 0.02f);
    sensors.motion.hasGyroData = true;
    sensors.motion.rotationRate = {1, 2, 3};
    sensors.motion.hasDeviceMotion = true;
    sensors.motion.gravity = {0.5f, 0.25f, -1};
    SetSensorOrientationOverride(3);
    UpdateMotionSensors();
    const MotionRecord& record = GetMotionRecord();
    // The rate turns like any other vector: (1, 2, 3) becomes (-2, 1, 3).
    EXPECT_EQ(record.rotationRate.x, -2);
    EXPECT_EQ(record.rotationRate.y, 1);
    EXPECT_EQ(record.rotationRate.z, 3);
    EXPECT_EQ(record.gravity.x, -0.25f);
    // The identity attitude becomes the orientation's correction.
    EXPECT_FLOAT_EQ(record.attitude[2], 0.70710677f);
    // Both parts have the size of sin 45, a quarter turn about z. A quaternion and its negation
    // are the same rotation, but these checks also fix the sign.
    EXPECT_FLOAT_EQ(record.attitude[3], -0.70710677f);

    // Without device motion the attitude is the identity again.
    sensors.deviceMotionAvailable = false;
    // hasDeviceMotion is still set, so it is the availability that decides here. The rotation rate
    // does not depend on it and stays turned.
    UpdateMotionSensors();
    EXPECT_EQ(GetMotionRecord().attitude[3], 1);
    EXPECT_EQ(GetMotionRecord().rotationRate.x, -2);
}

TEST_F(SensorsTest, ControllersFillTheJoystickTableAndPauseHoldsForOnePoll)
{
    // The source's array counts from 0 and the polled getters from 1, so controllers[0] is read as
    // controller 1.
    sensors.controllerCount = 5;
    sensors.controllers[0].extended = true;
    sensors.controllers[0].leftY = 1;
    sensors.controllers[0].buttonA = true;
    sensors.controllers[0].leftTrigger = true;
    sensors.controllers[1].dpadLeft = true;
    sensors.controllers[1].leftTrigger = true;
    PollGameControllers();
    EXPECT_EQ(GetPolledControllerCount(), 5);
    // The vertical stick axis changes sign on the way: leftY 1 is read as -1.
    EXPECT_EQ(GetPolledControllerAxis(1, 1), -1);
    EXPECT_TRUE(GetPolledControllerButton(1, 14));
    EXPECT_TRUE(GetPolledControllerButton(1, 10));
    // The plain profile: the d-pad is the axes, and there are no triggers.
    EXPECT_EQ(GetPolledControllerAxis(2, 0), -1);
    EXPECT_TRUE(GetPolledControllerButton(2, 7));
    EXPECT_FALSE(GetPolledControllerButton(2, 10));
    EXPECT_EQ(GetTouchInput().GetControllerCount(), 5);
    EXPECT_EQ(GetTouchInput().GetControllerButtonCount(1), kPolledControllerButtons);

    // Controllers 2 and 5 both press pause, but only controller 2 reports it as button 0, though
    // the fifth is counted. The next poll, with no new press, clears it.
    sensors.controllers[1].pausePresses = 1;
    sensors.controllers[4].pausePresses = 1;
    PollGameControllers();
    EXPECT_TRUE(GetPolledControllerButton(2, 0));
    EXPECT_FALSE(GetPolledControllerButton(5, 0));
    PollGameControllers();
    EXPECT_FALSE(GetPolledControllerButton(2, 0));
    // Out of range reads nothing.
    EXPECT_EQ(GetPolledControllerAxis(0, 0), 0);
    // Controller numbers run from 1 to the count, so 0 and 6 both lie outside with five connected.
    EXPECT_FALSE(GetPolledControllerButton(6, 4));
}

TEST_F(SensorsTest, LocationAndHeadingReachTheirRecords)
{
    EXPECT_EQ(GetLocationServiceStatus(), 0);
    StartLocationService(1000, 500);
    StartHeadingService();
    EXPECT_EQ(GetLocationServiceStatus(), 2);
    sensors.hasLocation = true;
    sensors.location.latitude = 48.5f;
    sensors.hasHeading = true;
    sensors.heading.magneticHeading = 10;
    sensors.heading.trueHeading = 20;
    sensors.heading.raw = {1, 2, 3};
    // Frequency 0 starts no accelerometer, yet the update below still carries location and heading
    // over.
    CoreMotionStart(0);
    SetSensorOrientationOverride(4);
    UpdateMotionSensors();
    EXPECT_EQ(GetLastLocation().latitude, 48.5f);
    // Orientation 4 adds 270 degrees, so 10 and 20 become 280 and 290, and raw (1, 2) becomes (2,
    // -1).
    EXPECT_FLOAT_EQ(GetLastHeading().magneticHeading, 280);
    EXPECT_FLOAT_EQ(GetLastHeading().trueHeading, 290);
    EXPECT_EQ(GetLastHeading().raw.x, 2);
    EXPECT_EQ(GetLastHeading().raw.y, -1);
    StopLocationService();
    EXPECT_EQ(GetLocationServiceStatus(), 0);
}

TEST(SensorStandIn, ADeviceWithoutSensorsReportsNothingAvailable)
{
    ResetSensors();
    SetHostSensors(nullptr);
    HostSensors& sensors = GetHostSensors();
    EXPECT_FALSE(sensors.IsAccelerometerAvailable());
    EXPECT_FALSE(sensors.IsGyroAvailable());
    EXPECT_FALSE(sensors.IsDeviceMotionAvailable());
    EXPECT_EQ(sensors.GetControllerCount(), 0);
    CoreMotionStart(60);
    UpdateMotionSensors();
    PollGameControllers();
    EXPECT_EQ(GetPolledControllerCount(), 0);
    EXPECT_EQ(GetMotionRecord().attitude[3], 1);
    StartLocationService(1000, 500);
    // The same start call gives 2 on the scripted source; here, with no service to run, the status
    // is 3.
    EXPECT_EQ(GetLocationServiceStatus(), 3);
    StartHeadingService();
    EXPECT_EQ(GetHeadingServiceStatus(), 3);
    StopLocationService();
    StopHeadingService();
    ResetSensors();
}

#if !defined(__SANITIZE_THREAD__)
// SDL's own device threads are not part of what the sanitizer build checks.
TEST(SensorStandIn, SdlFindsNoControllerWhereNoneIsPlugged)
{
    // Used directly and not installed with SetHostSensors, so the global sensor state is not
    // touched.
    SdlHostSensors sensors;
    // Nothing is plugged into a test machine; the count is whatever SDL
    // lists, and reading past it fails.
    const int count = sensors.GetControllerCount();
    HostGamepad pad;
    EXPECT_FALSE(sensors.ReadController(count, pad));
    EXPECT_FALSE(sensors.IsAccelerometerAvailable());
}
#endif
} // namespace
