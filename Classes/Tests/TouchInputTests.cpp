// The touch table and the accelerometer queue, fed as the shell feeds them.
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>
#include "Classes/TouchInput.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Feeds pointer events and accelerometer samples into TouchInput and reads them back a frame at a
// time. Event builds one point, tracks which fingers are down and passes both to ProcessTouches;
// Frame closes the frame and collects what GetTouch reports, so events sent between two Frame
// calls belong together. The view is 320 x 480 points on a screen of 640 x 960 pixels, hence a
// factor of two in the expected numbers. The queue tests use a TouchInput of their own.
class TouchTable : public ::testing::Test
{
protected:
    TouchTable()
    {
        input.Initialize();
        input.SetMainViewSize(320, 480);
        input.SetScreenSize(640, 960);
    }

    // One pointer event; `held` lists every pointer still down afterwards
    // besides this one.
    void Event(int64_t finger, int phase, float x = 10, float y = 10, int tapCount = 1, double time = 0)
    {
        TouchEventPoint point;
        point.key = TouchKey{0, finger};
        point.phase = phase;
        point.location = Vector2f(x, y);
        point.previousLocation = last[finger % 8];
        // A new finger has no earlier place, so it starts without movement. This also keeps a
        // began event from picking up what another finger left in the same slot, since 1 and 9
        // share one through finger % 8.
        if (phase == kTouchBegan)
            point.previousLocation = point.location;
        last[finger % 8] = point.location;
        point.tapCount = tapCount;
        point.timestamp = time;
        bool present = false;
        for (const TouchKey& k : down)
            present = present || k.finger == finger;
        if (!present)
            down.push_back(point.key);
        input.ProcessTouches(&point, 1, down.data(), int(down.size()));
        // The finger leaves the list after the event is processed, so its end still names it as
        // known and the next event no longer does.
        if (phase == kTouchEnded || phase == kTouchCanceled)
        {
            for (size_t i = 0; i < down.size(); ++i)
            {
                if (down[i].finger == finger)
                    down.erase(down.begin() + ptrdiff_t(i));
            }
        }
    }

    std::vector<HostTouch> Frame()
    {
        input.UpdateTouchInputFrame();
        std::vector<HostTouch> touches;
        HostTouch touch;
        for (int i = 0; input.GetTouch(i, touch); ++i)
            touches.push_back(touch);
        EXPECT_EQ(int(touches.size()), input.GetTouchCount());
        return touches;
    }

    TouchInput input;
    std::vector<TouchKey> down;
    Vector2f last[8];
};

TEST_F(TouchTable, ATapBetweenTwoFramesIsSeenBegunThenEndedThenGone)
{
    Event(0, kTouchBegan);
    Event(0, kTouchEnded);
    // Both events came before this frame, yet the end is held back for the next one; otherwise a
    // quick tap would never show a began phase.
    std::vector<HostTouch> f1 = Frame();
    ASSERT_EQ(f1.size(), 1u);
    EXPECT_EQ(f1[0].phase, kTouchBegan);
    std::vector<HostTouch> f2 = Frame();
    ASSERT_EQ(f2.size(), 1u);
    EXPECT_EQ(f2[0].phase, kTouchEnded);
    EXPECT_TRUE(Frame().empty());
}

TEST_F(TouchTable, PhasesOfOneFrameMergeIntoOne)
{
    struct Case
    {
        const char* name;
        std::vector<int> phasesInSecondFrame;
        int reported;
    } cases[] = {
        {"moved then stationary", {kTouchMoved, kTouchStationary}, kTouchMoved},
        {"stationary then moved", {kTouchStationary, kTouchMoved}, kTouchMoved},
        {"nothing", {}, kTouchStationary},
        {"moved then ended", {kTouchMoved, kTouchEnded}, kTouchEnded},
    };
    for (const Case& c : cases)
    {
        input.Initialize();
        down.clear();
        Event(0, kTouchBegan, 10, 10, 3, 1.0);
        // This frame uses up the began phase, which would otherwise take part in the merge.
        Frame();
        float y = 10;
        double t = 1.0;
        // Each event also moves the finger by 5 points and 0.25 s, whatever its phase. An end wins
        // over a movement, and a movement over standing still in either order.
        for (int phase : c.phasesInSecondFrame)
            Event(0, phase, 10, y += 5, 3, t += 0.25);
        std::vector<HostTouch> f = Frame();
        ASSERT_EQ(f.size(), 1u) << c.name;
        EXPECT_EQ(f[0].phase, c.reported) << c.name;
        if (c.phasesInSecondFrame.empty())
        {
            // Kept from the last event: tap count; cleared: the movement.
            EXPECT_EQ(f[0].tapCount, 3);
            EXPECT_EQ(f[0].deltaPosition.x, 0.0f);
            EXPECT_EQ(f[0].deltaPosition.y, 0.0f);
        }
    }
}

TEST_F(TouchTable, MovementAndTimeAccumulateOverTheFrame)
{
    Event(0, kTouchBegan, 100, 100, 1, 2.0);
    Frame();
    Event(0, kTouchMoved, 110, 100, 1, 2.25);
    // Over both events x goes from 100 to 130, 30 points or 60 pixels, and y from 100 to 90, which
    // is 20 pixels upwards. The times add up to 2.5 - 2.0 = 0.5. The raw position stays in view
    // points, so x is 130 there.
    Event(0, kTouchMoved, 130, 90, 1, 2.5);
    std::vector<HostTouch> f = Frame();
    ASSERT_EQ(f.size(), 1u);
    // Points to pixels is twice; y flips.
    EXPECT_FLOAT_EQ(f[0].deltaPosition.x, 60.0f);
    EXPECT_FLOAT_EQ(f[0].deltaPosition.y, 20.0f);
    EXPECT_FLOAT_EQ(f[0].deltaTime, 0.5f);
    EXPECT_FLOAT_EQ(f[0].rawPosition.x, 130.0f);

    // The slot keeps the last timestamp in single precision: a day into the
    // run (steps of 1/128 s there) 86400.01 is kept as 86400.0078125, so an
    // event 0.0171875 s after it adds 0.019375.
    Event(1, kTouchBegan, 10, 10, 1, 86400.01);
    Frame();
    Event(1, kTouchMoved, 20, 10, 1, 86400.0271875);
    f = Frame();
    ASSERT_EQ(f.size(), 2u);
    // The tolerance is narrow enough to tell 0.019375 from the exact difference of 0.0171875.
    EXPECT_NEAR(f[1].deltaTime, 0.019375, 1e-6);
}

TEST_F(TouchTable, FingerIdsAreSlotsReusedLowestFirstOnlyAfterTheEndWasReported)
{
    Event(0, kTouchBegan);
    Event(1, kTouchBegan);
    Frame();
    Event(0, kTouchEnded);
    Event(2, kTouchBegan);
    std::vector<HostTouch> f = Frame();
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].fingerId, 0);
    EXPECT_EQ(f[0].phase, kTouchEnded);
    EXPECT_EQ(f[1].fingerId, 1);
    EXPECT_EQ(f[2].fingerId, 2) << "the slot of an end in the same frame is not free yet";
    // Slot 0 reported its end in the frame before, so finger 3 gets it and the identifier 0 now
    // means another finger.
    Event(3, kTouchBegan);
    f = Frame();
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].fingerId, 0) << "a later frame reuses the lowest free slot";
    EXPECT_EQ(f[1].fingerId, 1);
    EXPECT_EQ(f[2].fingerId, 2);
}

TEST_F(TouchTable, FingerZeroOfAnyDeviceIsARealFinger)
{
    TouchEventPoint a, b;
    a.key = TouchKey{0, 0};
    b.key = TouchKey{5, 0};
    a.phase = b.phase = kTouchBegan;
    // Both calls list both keys as held; a key left out would count as a finger the system forgot.
    const TouchKey all[] = {a.key, b.key};
    input.ProcessTouches(&a, 1, all, 2);
    input.ProcessTouches(&b, 1, all, 2);
    EXPECT_EQ(Frame().size(), 2u);
}

TEST_F(TouchTable, The129thTouchIsDropped)
{
    for (int i = 0; i < kMaxTouches + 1; ++i)
        Event(i, kTouchBegan);
    std::vector<HostTouch> f = Frame();
    EXPECT_EQ(f.size(), size_t(kMaxTouches));
    EXPECT_EQ(input.GetActiveTouchCount(), kMaxTouches);
}

TEST_F(TouchTable, ViewPointsBecomeScreenPixelsFromTheBottomLeft)
{
    // x is scaled by 640 / 320 = 2, and y is first measured from the bottom: (320, 240) gives x =
    // 640 and y = (480 - 240) * 2 = 480.
    struct Case
    {
        Vector2f point;
        Vector2f screen;
    } cases[] = {{{0, 0}, {0, 960}}, {{160, 480}, {320, 0}}, {{320, 240}, {640, 480}}};
    for (const Case& c : cases)
    {
        const Vector2f s = input.ConvertToScreenPosition(c.point);
        EXPECT_FLOAT_EQ(s.x, c.screen.x);
        EXPECT_FLOAT_EQ(s.y, c.screen.y);
    }
    input.SetMainViewSize(0, 0);
    const Vector2f s = input.ConvertToScreenPosition(Vector2f(5, 5));
    EXPECT_EQ(s.x, 0.0f) << "a view without a size gives the origin, not infinity";
    EXPECT_EQ(s.y, 0.0f);
}

TEST_F(TouchTable, IgnoredViewsNeverReport)
{
    input.SetViewTouchPolicy(7, 0);
    TouchEventPoint p;
    p.key = TouchKey{0, 0};
    p.view = 7;
    p.phase = kTouchBegan;
    input.ProcessTouches(&p, 1, &p.key, 1);
    EXPECT_TRUE(Frame().empty());
    input.RemoveViewTouchPolicy(7);
    input.ProcessTouches(&p, 1, &p.key, 1);
    EXPECT_EQ(Frame().size(), 1u);
}

TEST_F(TouchTable, AHeldTouchTheSystemForgotIsCancelledAndLoggedOnce)
{
    LogCapture log;
    Event(0, kTouchBegan);
    Frame();
    // Sent without the Event helper, which would still list finger 0 as down.
    TouchEventPoint other;
    other.key = TouchKey{0, 9};
    other.phase = kTouchBegan;
    // The system lists only the new finger: finger 0 went without its end.
    input.ProcessTouches(&other, 1, &other.key, 1);
    // Finger 0 is already cancelled by now, so the second call must not log it again.
    input.ProcessTouches(&other, 1, &other.key, 1);
    int stale = 0;
    for (const std::string& m : log.Messages())
        stale += m == "Stale touch detected!";
    EXPECT_EQ(stale, 1);
    std::vector<HostTouch> f = Frame();
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].phase, kTouchCanceled);
}

TEST(AccelerationQueue, HoldsTheSamplesOfTheCurrentFrameWithTheirIntervals)
{
    TouchInput input;
    input.Initialize();
    input.PushAccelerationSample(0.1f, 0.2f, -1.0f, 5.0);
    input.PushAccelerationSample(0.3f, 0.2f, -1.0f, 5.25);
    AccelerationSample samples[4];
    ASSERT_EQ(input.SnapshotAccelerationSamples(samples, 4), 2);
    EXPECT_EQ(samples[0].deltaTime, 0.0f) << "the first sample after start";
    EXPECT_FLOAT_EQ(samples[1].deltaTime, 0.25f);
    EXPECT_FLOAT_EQ(input.GetAcceleration().x, 0.3f);
    input.UpdateTouchInputFrame();
    // The queue is empty after the frame update, but 5.5 is still measured from the 5.25 of the
    // last sample, which gives 0.25.
    input.PushAccelerationSample(0.5f, 0.0f, -1.0f, 5.5);
    ASSERT_EQ(input.SnapshotAccelerationSamples(samples, 4), 1) << "a new frame starts a new queue";
    EXPECT_FLOAT_EQ(samples[0].deltaTime, 0.25f) << "clearing keeps the last timestamp";
    input.ClearAccelerationQueue();
    EXPECT_EQ(input.GetAcceleration().x, 0.0f);
}

TEST(AccelerationQueue, ASensorThreadPushesWhileTheMainThreadReadsSnapshots)
{
    TouchInput input;
    input.Initialize();
    std::atomic<bool> stop{false};
    std::thread sensor([&] {
        double t = 1.0;
        for (int i = 0; i < 20000 && !stop.load(); ++i)
            input.PushAccelerationSample(float(i), 1.0f, 2.0f, t += 0.01);
    });
    AccelerationSample samples[64];
    for (int frame = 0; frame < 200; ++frame)
    {
        // y is 1.0 in every pushed sample, so another value in the snapshot would show a sample
        // read while it was being written.
        const int n = input.SnapshotAccelerationSamples(samples, 64);
        for (int i = 1; i < n; ++i)
            EXPECT_EQ(samples[i].y, 1.0f);
        input.UpdateTouchInputFrame();
    }
    // The thread uses input and stop by reference, so it is joined before either goes out of
    // scope. The flag ends it early when the 200 frames finish first.
    stop.store(true);
    sensor.join();
}
} // namespace
