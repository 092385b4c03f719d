/*
 * Drives a time manager with a clock moved by hand and checks its frame, fixed-step, smoothing and
 * real-time values, then the range checks on loaded settings and the tick conversion. Frame
 * advances the clock and calls Update; the fixed steps follow by calling StepFixedTime until it
 * returns false. While that call returns true the manager reports the fixed delta, and after the
 * false it reports the frame's again. After a reset the first update leaves the time alone and the
 * second adds one nominal step of 0.02, so many tests settle first.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include "Runtime/Player/HostInput.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Player/Tests/PlayerTestFixture.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Transfer/CachedWriter.h"
#include "Runtime/Transfer/TypeTree.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
class TimeManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsurePlayerTestClasses();
        time = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(time, nullptr);
        // Real time is counted from this call, so each test starts at zero.
        time->ResetTime();
    }
    void TearDown() override { Object::DestroyImmediate(time); }

    // One frame that took `seconds` of real time.
    void Frame(double seconds)
    {
        // The clock has to move before Update, which measures the time that has passed by then.
        clock.Advance(seconds);
        time->Update();
    }
    int RunFixedSteps(std::vector<float>* deltas = nullptr)
    {
        int steps = 0;
        // The false that ends the loop also switches back to the frame's delta, so the deltas must
        // be collected inside it.
        while (time->StepFixedTime())
        {
            ++steps;
            if (deltas != nullptr)
                deltas->push_back(time->GetDeltaTime());
        }
        return steps;
    }
    // Past the two nominal frames after a reset, fixed clock caught up.
    void Settle()
    {
        // The first frame leaves the time at 0 and the second brings it to 0.02. From then on a
        // frame's delta follows the clock.
        Frame(0.05);
        RunFixedSteps();
        Frame(0.05);
        RunFixedSteps();
    }

    // As a member the clock exists before SetUp makes the manager and is still there when TearDown
    // destroys it.
    ScopedTestClock clock;
    TimeManager* time = nullptr;
};

ByteVector TimeManagerBytes(float fixedStep, float maximum, float scale)
{
    // Lays out fixed step, maximum and scale in the order in which the manager serializes them.
    // The raw copy carries any bit pattern, so a test can pass in NaN.
    ByteVector bytes(12);
    std::memcpy(bytes.data(), &fixedStep, 4);
    std::memcpy(bytes.data() + 4, &maximum, 4);
    std::memcpy(bytes.data() + 8, &scale, 4);
    return bytes;
}
}

TEST_F(TimeManagerTest, FramesAfterResetStartNominalThenFollowTheClock)
{
    EXPECT_EQ(time->GetCurTime(), 0.0);
    EXPECT_EQ(time->GetDeltaTime(), 0.02f);
    EXPECT_EQ(time->GetInvDeltaTime(), 50.0f);
    EXPECT_EQ(time->GetFrameCount(), 0);

    Frame(0.05);
    EXPECT_EQ(time->GetFrameCount(), 1);
    EXPECT_EQ(time->GetRenderFrameCount(), 1);
    // The first update after the reset counts as a frame but leaves the time at 0.
    EXPECT_EQ(time->GetCurTime(), 0.0);

    Frame(0.05);
    EXPECT_EQ(time->GetFrameCount(), 2);
    // 0.05 s went by on the clock, yet the time moves by the nominal 0.02.
    EXPECT_NEAR(time->GetCurTime(), 0.02, 1e-9);
    EXPECT_NEAR(time->GetDeltaTime(), 0.02f, 1e-7);

    Frame(0.05);
    // The first frame that follows the clock: 0.02 + 0.05 = 0.07.
    EXPECT_NEAR(time->GetCurTime(), 0.07, 1e-9);
    EXPECT_NEAR(time->GetDeltaTime(), 0.05f, 1e-7);
    EXPECT_NEAR(time->GetInvDeltaTime(), 20.0f, 1e-4);
    // The first smoothing step takes the delta as it is.
    EXPECT_NEAR(time->GetSmoothDeltaTime(), 0.05f, 1e-7);
    // The nominal frames leave the unscaled clock alone.
    EXPECT_NEAR(time->GetUnscaledTime(), 0.15, 1e-9);
    // The third frame carries the real time of the two nominal ones as well: 3 x 0.05 = 0.15.
    EXPECT_NEAR(time->GetUnscaledDeltaTime(), 0.15, 1e-9);
    Frame(0.05);
    EXPECT_NEAR(time->GetUnscaledDeltaTime(), 0.05, 1e-9);
}

TEST_F(TimeManagerTest, LongFrameIsCappedAndTheExcessDropped)
{
    Settle();
    double before = time->GetCurTime();
    Frame(2.0);
    EXPECT_EQ(time->GetDeltaTime(), 0.333333343f);
    EXPECT_NEAR(time->GetCurTime() - before, 0.333333343, 1e-8);
    // The next frame measures from the re-anchored clock, not the lost 1.67 s.
    Frame(0.05);
    EXPECT_NEAR(time->GetDeltaTime(), 0.05f, 1e-6);
}

TEST_F(TimeManagerTest, FramesCloserThanTheFloorAdvanceByIt)
{
    Settle();
    double before = time->GetCurTime();
    Frame(0.0);
    // The clock stood still, but the frame still advances by the smallest step, 0.00001.
    EXPECT_NEAR(time->GetCurTime() - before, 0.00001, 1e-10);
    // 1 / 0.00001 would be 100000; for a delta this small the inverse is 1 instead.
    EXPECT_EQ(time->GetInvDeltaTime(), 1.0f);

    ASSERT_NO_FATAL_FAILURE(time->SetTimeScale(2));
    before = time->GetCurTime();
    Frame(0.000001);
    // The floor applies before the scale: 0.000001 is raised to 0.00001 and then doubled.
    EXPECT_NEAR(time->GetCurTime() - before, 0.00002, 1e-10);
}

TEST_F(TimeManagerTest, TimeScaleZeroStandsStill)
{
    Frame(0.05);
    EXPECT_TRUE(time->StepFixedTime());  // the step right after a reset always runs
    EXPECT_FALSE(time->StepFixedTime());
    time->SetTimeScale(0);
    // The first of these frames is the nominal one and the other two follow the clock; a scale of
    // zero must stop both kinds. The inverse is 1, where a plain division would divide by zero.
    for (int i = 0; i < 3; ++i)
    {
        Frame(0.05);
        EXPECT_EQ(time->GetCurTime(), 0.0);
        EXPECT_EQ(time->GetDeltaTime(), 0.0f);
        EXPECT_EQ(time->GetInvDeltaTime(), 1.0f);
        EXPECT_FALSE(time->StepFixedTime());
    }
    EXPECT_EQ(time->GetFrameCount(), 4);
}

TEST_F(TimeManagerTest, FirstFixedStepAfterResetRunsAtTimeZero)
{
    // No frame has run yet. The first step is granted without moving the fixed time; a second
    // would reach 0.02, beyond the frame time of 0, and is refused.
    EXPECT_TRUE(time->StepFixedTime());
    EXPECT_TRUE(time->IsUsingFixedTimeStep());
    EXPECT_EQ(time->GetFixedTime(), 0.0);
    EXPECT_EQ(time->GetDeltaTime(), 0.02f);
    EXPECT_FALSE(time->StepFixedTime());
    EXPECT_FALSE(time->IsUsingFixedTimeStep());
    EXPECT_EQ(time->GetDeltaTime(), 0.02f);  // the frame clock again
}

TEST_F(TimeManagerTest, FixedStepsFillTheFrame)
{
    Settle();
    double frameStart = time->GetCurTime();
    ASSERT_NEAR(time->GetFixedTime(), frameStart, 0.02);

    std::vector<float> deltas;
    Frame(0.05);
    // Fixed time goes from 0.02 to 0.04 and 0.06. The next step would reach 0.08, past the frame's
    // 0.07, so two steps run and the remaining 0.01 waits for a later frame.
    EXPECT_EQ(RunFixedSteps(&deltas), 2);
    for (float delta : deltas)
        EXPECT_EQ(delta, 0.02f);
    // After the loop the frame's own time and delta are reported again, untouched by the steps.
    EXPECT_NEAR(time->GetCurTime() - frameStart, 0.05, 1e-9);
    EXPECT_NEAR(time->GetDeltaTime(), 0.05f, 1e-7);
    EXPECT_LE(time->GetFixedTime(), time->GetCurTime());
}

TEST_F(TimeManagerTest, DoubleTimeScaleRunsFiveFixedSteps)
{
    Frame(0.05);
    RunFixedSteps();
    time->SetTimeScale(2);
    Frame(0.05);  // nominal: 2 × 0.02
    EXPECT_NEAR(time->GetCurTime(), 0.04, 1e-7);
    RunFixedSteps();
    // The count below depends on this: if the fixed time lagged behind, the next frame would run
    // an additional step.
    ASSERT_NEAR(time->GetFixedTime(), time->GetCurTime(), 1e-6);

    Frame(0.05);
    EXPECT_NEAR(time->GetDeltaTime(), 0.1f, 1e-6);
    // 0.05 s at double scale is 0.1 s, which holds five steps of 0.02. The last one lands right on
    // the frame's time of 0.14.
    EXPECT_EQ(RunFixedSteps(), 5);
}

TEST_F(TimeManagerTest, TimeScaleOutsideTheRangeIsRefused)
{
    struct Case
    {
        float scale;
        bool accepted;
    };
    // Both ends of the range, 0 and 100, are accepted.
    const Case cases[] = {
        {100.0f, true}, {0.0f, true}, {0.5f, true}, {100.5f, false}, {-1.0f, false},
        {std::numeric_limits<float>::quiet_NaN(), false}, {std::numeric_limits<float>::infinity(), false},
    };
    for (const Case& c : cases)
    {
        // Starting each case from 1 shows that a refused value leaves the old scale in place and
        // is not moved to the nearest limit.
        time->SetTimeScale(1.0f);
        LogCapture log;
        time->SetTimeScale(c.scale);
        if (c.accepted)
        {
            EXPECT_EQ(time->GetTimeScale(), c.scale);
            EXPECT_EQ(log.Count(), 0u);
        }
        else
        {
            EXPECT_EQ(time->GetTimeScale(), 1.0f) << c.scale;
            EXPECT_TRUE(log.Contains("Time.timeScale is out of range. Needs to be between 0 and 100.")) << c.scale;
        }
    }
}

TEST_F(TimeManagerTest, LevelLoadAndPauseRestartTheNominalSteps)
{
    Settle();
    Frame(0.05);
    double loadTime = time->GetCurTime();
    time->DidFinishLoadingLevel();
    EXPECT_NEAR(time->GetTimeSinceLevelLoad(), 0.0, 1e-12);
    Frame(1.0);  // the frame after a load changes no clock
    EXPECT_EQ(time->GetCurTime(), loadTime);
    Frame(1.0);  // then one nominal step
    EXPECT_NEAR(time->GetTimeSinceLevelLoad(), 0.02, 1e-7);

    time->DidChangePause();
    double before = time->GetCurTime();
    Frame(5.0);
    // A change of pause goes straight to the nominal step, so the 5 s count as 0.02. After a level
    // load one frame without movement comes before it.
    EXPECT_NEAR(time->GetCurTime() - before, 0.02, 1e-7);
    // The smoothing starts afresh as well, so no delta from before the pause lingers in it.
    EXPECT_EQ(time->GetFrameClock().smoothingWeight, 0.0f);
}

TEST_F(TimeManagerTest, RealtimeSinceStartupCountsFromTheReset)
{
    clock.Advance(1.5);
    // No Update ran in between, so this value comes from the host clock and not from the last
    // frame.
    EXPECT_NEAR(time->GetRealtimeSinceStartup(), 1.5, 1e-9);
    time->ResetTime();
    EXPECT_NEAR(time->GetRealtimeSinceStartup(), 0.0, 1e-9);
}

TEST_F(TimeManagerTest, ConsistencyKeepsTheStepsInRange)
{
    struct Case
    {
        float fixedStep, maximum;
        float expectedFixed, expectedMaximum;
    };
    // The fixed step is kept within 0.0001 to 10, and NaN becomes the lower limit. The maximum
    // must not be smaller than the corrected step: a step of 20 becomes 10 and lifts a maximum of
    // 0.333 to 10 too.
    const Case cases[] = {
        {0.0f, 0.333333343f, 0.0001f, 0.333333343f},
        {20.0f, 0.333333343f, 10.0f, 10.0f},
        {0.02f, 0.01f, 0.02f, 0.02f},
        {std::numeric_limits<float>::quiet_NaN(), 0.1f, 0.0001f, 0.1f},
        {0.02f, std::numeric_limits<float>::quiet_NaN(), 0.02f, 0.02f},
    };
    for (const Case& c : cases)
    {
        ReadObjectFromBuffer(*time, TimeManagerBytes(c.fixedStep, c.maximum, 1), 0);
        time->CheckConsistency();
        EXPECT_EQ(time->GetFixedDeltaTime(), c.expectedFixed) << c.fixedStep;
        EXPECT_EQ(time->GetMaximumDeltaTime(), c.expectedMaximum) << c.fixedStep;
    }
}

TEST_F(TimeManagerTest, FixedStepThatDoesNotAdvanceEndsTheLoop)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float step, scale;
    };
    // With these values the fixed time would never get past the frame time, and stepping until it
    // does would go on forever. They are read without CheckConsistency, so the loop meets them
    // uncorrected.
    for (const Case& c : {Case{0.0f, 1}, Case{-0.02f, 1}, Case{nan, 1}, Case{0.02f, nan}})
    {
        float step = c.step;
        // Gives each case its one free step after a reset again.
        time->ResetTime();
        ReadObjectFromBuffer(*time, TimeManagerBytes(c.step, 0.333333343f, c.scale), 0);
        Frame(0.05);
        Frame(0.05);
        int steps = 0;
        // The limit keeps a loop that does not end from hanging the test; it would show as a count
        // of 100.
        while (time->StepFixedTime() && steps < 100)
            ++steps;
        EXPECT_EQ(steps, 1) << step;  // only the step right after the reset
    }
}

TEST_F(TimeManagerTest, LoadedValuesAreBroughtIntoRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float fixedStep, maximum, scale;
        float expectedFixed, expectedMaximum, expectedScale;
    };
    // Loading brings a bad scale into range where SetTimeScale would refuse it: 1e30 becomes 100,
    // -4 becomes 0 and NaN becomes 1. The maximum delta has no upper limit, so 1e30 stays.
    const Case cases[] = {
        {0.02f, 0.333333343f, 1.0f, 0.02f, 0.333333343f, 1.0f},
        {0.025f, 0.5f, 100.0f, 0.025f, 0.5f, 100.0f},
        {1e-30f, 1e30f, 1e30f, 0.0001f, 1e30f, 100.0f},
        {nan, nan, nan, 0.0001f, 0.0001f, 1.0f},
        {0.02f, 0.3f, -4.0f, 0.02f, 0.3f, 0.0f},
    };
    for (const Case& c : cases)
    {
        ReadObjectFromBuffer(*time, TimeManagerBytes(c.fixedStep, c.maximum, c.scale), 0);
        time->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(time->GetFixedDeltaTime(), c.expectedFixed) << c.fixedStep;
        EXPECT_EQ(time->GetMaximumDeltaTime(), c.expectedMaximum) << c.maximum;
        EXPECT_EQ(time->GetTimeScale(), c.expectedScale) << c.scale;
    }
}

TEST_F(TimeManagerTest, SerializedFormIsThreeFloats)
{
    ByteVector written;
    WriteObjectToBuffer(*time, written, 0);
    ASSERT_EQ(written.size(), 12u);
    // Comparing the bytes pins down the order of the fields along with the default values.
    EXPECT_EQ(written, TimeManagerBytes(0.02f, 0.333333343f, 1.0f));

    ReadObjectFromBuffer(*time, TimeManagerBytes(0.025f, 0.5f, 3.0f), 0);
    time->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(time->GetFixedDeltaTime(), 0.025f);
    EXPECT_EQ(time->GetMaximumDeltaTime(), 0.5f);
    EXPECT_EQ(time->GetTimeScale(), 3.0f);

    TypeTree tree;
    GenerateObjectTypeTree(*time, tree, 0);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "TimeManager");
    EXPECT_EQ(tree.m_Version, 1);
    // Names and order are part of the stored format, spaces included.
    const char* names[] = {"Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale"};
    ASSERT_EQ(tree.m_Children.size(), 3u);
    int i = 0;
    for (const TypeTree& child : tree.m_Children)
    {
        EXPECT_EQ(child.m_Name, names[i++]);
        EXPECT_EQ(child.m_Type, "float");
        EXPECT_EQ(child.m_ByteSize, 4);
        EXPECT_EQ(child.m_MetaFlag, 0x800u);
    }
}

TEST_F(TimeManagerTest, TruncatedDataReadsAsZerosWithoutCrashing)
{
    // No data at all, a first float cut short, two whole floats, and a last float cut short.
    for (size_t size : {0u, 3u, 8u, 11u})
    {
        ByteVector bytes = TimeManagerBytes(0.03f, 0.4f, 2.0f);
        bytes.resize(size);
        LogCapture log;
        ReadObjectFromBuffer(*time, bytes, 0);
        time->CheckConsistency();
        // Only the range is checked: whatever the cut data gave, the fixed step must be usable
        // after CheckConsistency.
        EXPECT_GE(time->GetFixedDeltaTime(), 0.0001f);
        EXPECT_LE(time->GetFixedDeltaTime(), 10.0f);
    }
}

TEST(TimeBase, InverseDeltaAndTickConversion)
{
    // Zero, negative and tiny deltas give 1, so callers never get an infinite, negative or huge
    // inverse.
    EXPECT_EQ(CalcInvDeltaTime(0.0f), 1.0f);
    EXPECT_EQ(CalcInvDeltaTime(0.00001f), 1.0f);
    EXPECT_EQ(CalcInvDeltaTime(-1.0f), 1.0f);
    EXPECT_EQ(CalcInvDeltaTime(0.02f), 50.0f);

    ScopedTestClock clock;
    clock.numerator = 125;
    clock.denominator = 3;
    SetHostClock(&clock);  // re-read the timebase
    EXPECT_EQ(MachTicksToNanoseconds(0), 0u);
    EXPECT_EQ(MachTicksToNanoseconds(3), 125u);
    // 4 x 125 / 3 is 166.67, and the fraction is dropped.
    EXPECT_EQ(MachTicksToNanoseconds(4), 166u);
    // Cached: a later change of the clock's numbers is not seen until it is set again.
    clock.numerator = 1;
    EXPECT_EQ(MachTicksToNanoseconds(3), 125u);
    // A zero denominator would divide by zero.
    clock.denominator = 0;
    SetHostClock(&clock);
    // With a zero denominator the ticks come back unchanged.
    EXPECT_EQ(MachTicksToNanoseconds(7), 7u);
}

TEST(TimeBase, TimeSinceStartupFollowsTheHostTimebase)
{
    ScopedTestClock clock;
    clock.numerator = 125;
    clock.denominator = 3;
    SetHostClock(&clock);
    // Read before any ticks are added, so the second measured below comes from them alone.
    EXPECT_EQ(GetTimeSinceStartup(), 0.0);
    clock.ticks += 24000000;  // × 125 / 3 ns = 1 s
    EXPECT_NEAR(GetTimeSinceStartup(), 1.0, 1e-12);
}
