/*
 * Runs whole frames of PlayerLoop against recorders and checks which steps run, how often and in
 * what order. The fixture fills the hooks, the loop steps and the delayed call manager with
 * functions that append a short string to one shared event list, and drives time by hand through a
 * test clock. A test first calls Settle to reach a steady fixed clock and an empty list, then
 * advances the clock, runs a frame and reads the list. The flags passed to PlayerLoop select batch
 * mode and rendering, in that order. Small device and callback subclasses cover a lost device,
 * recursion and plugin events.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "Platform/Host/FilePreferenceStore.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Player/Tests/PlayerTestFixture.h"
#include "Runtime/Player/TimeManager.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// The list is a function-local static because hooks and steps are plain functions without a
// context argument. It outlives a single test, so SetUp has to clear it.
std::vector<std::string>& Events()
{
    static std::vector<std::string> s_Events;
    return s_Events;
}

class RecordingDelayedCalls : public DelayedCallManager
{
public:
    RecordingDelayedCalls(MemoryLabel label, ObjectCreationMode mode) : DelayedCallManager(label, mode) {}
    // Records the mask before passing the call on, so that events caused by the delayed calls
    // themselves would follow their "calls:" entry.
    void Update(int mask) override
    {
        Events().push_back("calls:" + std::to_string(mask));
        DelayedCallManager::Update(mask);
    }
};

// A hook receives no index, so each slot needs its own function. The number is baked in as a
// template argument and comes out in the event, for example "hook:8" for entry 8.
template<int N>
void RecordHook()
{
    Events().push_back("hook:" + std::to_string(N));
}

// The fold expression makes one assignment for each N in the sequence, which fills the table from
// 0 to kPlayerLoopHookCount - 1.
template<int... N>
void InstallHooks(std::integer_sequence<int, N...>)
{
    ((GetPlayerLoopHooks()->entries[N] = &RecordHook<N>), ...);
}

// The lambda captures nothing, so that it can become a plain function pointer. The name must
// therefore be a literal.
#define RECORD_STEP(name) [] { Events().push_back(name); }

// Creates T directly and not by class ID, which lets the fixture put its recording subclass in the
// place of the delayed call manager.
template<class T>
T* ProduceLoose()
{
    return static_cast<T*>(ProduceObjectOfClass<T>(kMemBaseObject, kCreateObjectDefault));
}

// Counterpart of ProduceLoose: runs the destructor and then frees the memory under the same label
// it was allocated with.
template<class T>
void DestroyLoose(T* object)
{
    object->~T();
    FreeWithLabel(object, kMemBaseObject);
}

class PlayerLoopTest : public testing::Test
{
protected:
    // The loop state and the time manager are reset before the hooks go in, so each test starts
    // from the first frame after a reset whatever ran before it.
    void SetUp() override
    {
        EnsurePlayerTestClasses();
        Events().clear();
        ResetPlayerLoopState();
        time = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(time, nullptr);
        time->ResetTime();
        GetManagerTable().SetManager(kTimeManagerSlot, time);
        calls = ProduceLoose<RecordingDelayedCalls>();
        GetManagerTable().SetManager(kDelayedCallManagerSlot, calls);
        InstallHooks(std::make_integer_sequence<int, kPlayerLoopHookCount>());
        PlayerLoopSteps& steps = GetPlayerLoopSteps();
        steps.audioFixedUpdate = RECORD_STEP("audioFixed");
        steps.notifyInvisibleRenderers = RECORD_STEP("notifyInvisible");
        steps.updateSkinnedMeshes = RECORD_STEP("skinning");
        steps.audioUpdateVideoTextures = RECORD_STEP("videoTextures");
        steps.renderCameras = RECORD_STEP("renderCameras");
        steps.sendMouseEvents = [](int mouseUsed, int skip) {
            Events().push_back("mouse:" + std::to_string(mouseUsed) + "," + std::to_string(skip));
        };
        SetGfxDevice(TEVLO_NEW(NullGfxDevice, kMemGfxDevice)());
    }

    // Hooks and steps go back to their defaults first, then the time and build settings slots are
    // emptied before their objects are destroyed, so that neither slot is left naming a dead
    // object.
    void TearDown() override
    {
        *GetPlayerLoopHooks() = PlayerLoopHooks();
        GetPlayerLoopSteps() = PlayerLoopSteps();
        GetManagerTable().SetManager(kTimeManagerSlot, nullptr);
        GetManagerTable().SetManager(kBuildSettingsSlot, nullptr);
        DestroyLoose(calls);
        Object::DestroyImmediate(time);
        // Only the mouse event test creates build settings, so this is null for the others.
        if (build != nullptr)
            Object::DestroyImmediate(build);
        ReleasePreloadManager();
        DestroyGfxDevice();
        ResetPlayerLoopState();
    }

    // Frames after a reset run on nominal steps; these bring the fixed clock
    // level with the frame clock.
    void Settle()
    {
        // Three frames of 0.02 seconds each, the length of one fixed step, leave no remainder for
        // the test that follows. What they recorded is thrown away.
        for (int i = 0; i < 3; ++i)
        {
            clock.Advance(0.02);
            PlayerLoop(true, true, nullptr);
        }
        Events().clear();
    }

    int Count(const std::string& event) const
    {
        int n = 0;
        // The comparison counts as 0 or 1, so this adds one for each equal entry.
        for (const std::string& e : Events())
            n += e == event;
        return n;
    }

    // The recorded events from the first of `from` up to (not including) the
    // first later `to`.
    std::vector<std::string> Between(const std::string& from, const std::string& to) const
    {
        // With events x, a, a, b, y, a call with from a and to b gives a, a. If the end event does
        // not follow, the result runs to the end of the list, and if the start never occurs it is
        // empty.
        std::vector<std::string> out;
        bool inside = false;
        for (const std::string& e : Events())
        {
            if (!inside && e == from)
                inside = true;
            else if (inside && e == to)
                break;
            if (inside)
                out.push_back(e);
        }
        return out;
    }

    // Declared before the other members, the clock is constructed first and stays in place until
    // the fixture is destroyed, so SetUp and TearDown also run on test time.
    ScopedTestClock clock;
    TimeManager* time = nullptr;
    RecordingDelayedCalls* calls = nullptr;
    BuildSettings* build = nullptr;
};

TEST_F(PlayerLoopTest, FixedStepsFollowTheTimeManagerInTheirOrder)
{
    Settle();
    // At 0.02 seconds a step, 0.06 seconds makes exactly three steps due.
    clock.Advance(0.06);
    ASSERT_TRUE(PlayerLoop(true, true, nullptr));
    // The count can be read after the frame because batch mode presents nothing. A present would
    // have zeroed it.
    EXPECT_EQ(GetPlayerFrameTimings()->fixedStepCount, 3);

    const std::vector<std::string> step = {"audioFixed", "hook:3", "hook:13", "hook:4", "hook:10", "hook:0", "calls:1"};
    // The calls pass with mask 4 and hook 8 come once before the steps. Each step then repeats the
    // whole sequence, so hooks of different steps are never interleaved.
    std::vector<std::string> expected = {"calls:4", "hook:8"};
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), step.begin(), step.end());
    expected.push_back("hook:5");
    // Between leaves out its end event, so the trailing "hook:5" is cut from the expected list as
    // well.
    EXPECT_EQ(Between("calls:4", "hook:5"), std::vector<std::string>(expected.begin(), expected.end() - 1));
    EXPECT_EQ(Count("hook:8"), 1);
    EXPECT_EQ(Count("hook:5"), 1);
    EXPECT_EQ(Count("hook:9"), 1);
    // Hooks 12 and 6 stay silent in a frame that has steps to run.
    EXPECT_EQ(Count("hook:12"), 0);
    EXPECT_EQ(Count("hook:6"), 0);
}

TEST_F(PlayerLoopTest, FrameOrderOfHooksAndDelayedCallPasses)
{
    Settle();
    clock.Advance(0.05);
    PlayerLoop(false, true, nullptr);
    // The present zeroes the timings, the step count with them.
    EXPECT_EQ(GetPlayerFrameTimings()->fixedStepCount, 0);
    // The number of steps is taken from the events, where each step leaves one "calls:1". For 0.05
    // seconds the test accepts any count from one up and builds the expected list to match.
    const int steps = Count("calls:1");
    ASSERT_GE(steps, 1);

    // Everything but the fixed step's own hooks, in frame order.
    std::vector<std::string> frame;
    // Hook 13 is kept, because it runs in each fixed step and once more later in the frame. Its
    // place among the other events is part of what is checked.
    for (const std::string& e : Events())
        if (e != "audioFixed" && e != "hook:3" && e != "hook:4" && e != "hook:10" && e != "hook:0")
            frame.push_back(e);
    std::vector<std::string> expected = {"hook:20", "notifyInvisible", "hook:17", "calls:4", "hook:8"};
    for (int i = 0; i < steps; ++i)
    {
        expected.push_back("hook:13");
        expected.push_back("calls:1");
    }
    // The calls pass with mask 2 occurs twice, on either side of hooks 2, 13 and 1. The pass with
    // mask 32 closes the frame after rendering.
    for (const char* e : {"hook:5", "hook:9", "hook:11", "calls:2", "hook:2", "hook:13", "hook:1", "calls:2", "hook:7", "skinning",
             "videoTextures", "hook:18", "hook:19", "hook:14", "hook:15", "renderCameras", "hook:16", "calls:32"})
        expected.push_back(e);
    EXPECT_EQ(frame, expected);
    EXPECT_EQ(static_cast<NullGfxDevice&>(GetGfxDevice()).GetPresentedFrameCount(), 1);
}

TEST_F(PlayerLoopTest, FramesWithNoDueStepStillInterpolate)
{
    Settle();
    // The clock has not moved since Settle, so no step is due, yet hooks 5 and 9 still have to run
    // once.
    PlayerLoop(true, true, nullptr);
    EXPECT_EQ(GetPlayerFrameTimings()->fixedStepCount, 0);
    EXPECT_EQ(Count("hook:8"), 0);
    EXPECT_EQ(Count("calls:1"), 0);
    EXPECT_EQ(Count("hook:5"), 1);
    EXPECT_EQ(Count("hook:9"), 1);
}

TEST_F(PlayerLoopTest, TimeScaleZeroRunsNoFixedStep)
{
    Settle();
    time->SetTimeScale(0.0f);
    for (int i = 0; i < 3; ++i)
    {
        // At normal scale 0.1 seconds would make five steps due. Scaled by zero, game time stands
        // still and none is.
        clock.Advance(0.1);
        PlayerLoop(true, true, nullptr);
        EXPECT_EQ(GetPlayerFrameTimings()->fixedStepCount, 0);
    }
    // Hook 6 runs once in each of the three frames, in contrast to the frame with fixed steps,
    // where it does not run.
    EXPECT_EQ(Count("hook:6"), 3);
    EXPECT_EQ(Count("hook:4"), 0);
    EXPECT_EQ(Count("calls:1"), 0);
}

TEST_F(PlayerLoopTest, WithoutRenderingNoRenderWork)
{
    Settle();
    clock.Advance(0.02);
    // Rendering is switched off by the second flag while batch mode is off too, so the missing
    // events are due to that flag alone.
    PlayerLoop(false, false, nullptr);
    for (const char* absent : {"notifyInvisible", "hook:7", "skinning", "videoTextures", "renderCameras", "hook:16", "calls:32"})
        EXPECT_EQ(Count(absent), 0) << absent;
    for (const char* present : {"calls:4", "calls:1", "calls:2", "hook:11", "hook:18", "hook:15"})
        EXPECT_GE(Count(present), 1) << present;
    EXPECT_EQ(static_cast<NullGfxDevice&>(GetGfxDevice()).GetPresentedFrameCount(), 0);
}

TEST_F(PlayerLoopTest, BatchModeRunsEndOfFrameCallsWithoutRendering)
{
    Settle();
    // Batch mode drops the cameras and the present but must keep the pass with mask 32, or calls
    // waiting for the end of a frame would never be made.
    PlayerLoop(true, true, nullptr);
    EXPECT_EQ(Count("calls:32"), 1);
    EXPECT_EQ(Count("renderCameras"), 0);
    EXPECT_EQ(static_cast<NullGfxDevice&>(GetGfxDevice()).GetPresentedFrameCount(), 0);
}

class ReenteringCallback : public PlayerFrameCallback
{
public:
    int runs = 0;
    bool innerResult = false;
    void Run() override
    {
        // The first run re-enters the loop and passes no callback, so the nested call cannot run
        // this one again.
        if (runs++ == 0)
            innerResult = PlayerLoop(true, true, nullptr);
        Events().push_back("callback");
    }
};

TEST_F(PlayerLoopTest, RecursiveCallIsRefusedOnce)
{
    Settle();
    ReenteringCallback callback;
    LogCapture log;
    EXPECT_TRUE(PlayerLoop(true, true, &callback));
    // A refused call still returns true: the result tells whether the frame was skipped for the
    // device, not whether it was nested.
    EXPECT_TRUE(callback.innerResult);
    // Both runs come from the outer frame, which calls the callback twice. The second one does not
    // re-enter, hence a single message.
    EXPECT_EQ(callback.runs, 2);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0], "PlayerLoop called recursively!");
    // The inner call did nothing: one time update, one pass of each mask.
    EXPECT_EQ(Count("calls:4"), 1);
    EXPECT_EQ(Count("calls:32"), 1);
    // The flag was cleared: the next frame runs.
    Events().clear();
    EXPECT_TRUE(PlayerLoop(true, true, nullptr));
    EXPECT_EQ(Count("calls:4"), 1);
}

TEST_F(PlayerLoopTest, MouseEventsOnlyWhenTheBuildUsesThem)
{
    Settle();
    PlayerLoop(true, true, nullptr);
    EXPECT_EQ(Count("mouse:0,1"), 0) << "no build settings";

    build = static_cast<BuildSettings*>(Object::Produce(BuildSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(build, nullptr);
    GetManagerTable().SetManager(kBuildSettingsSlot, build);
    build->usesOnMouseEvents = false;
    PlayerLoop(true, true, nullptr);
    EXPECT_EQ(Count("mouse:0,1"), 0);
    build->usesOnMouseEvents = true;
    PlayerLoop(true, true, nullptr);
    EXPECT_EQ(Count("mouse:0,1"), 1);
    // The mouse events come after the fixed steps and before navigation.
    EXPECT_EQ(Between("mouse:0,1", "hook:11").size(), 1u);
}

// A preference changed during a frame is on disk when the frame ends.
TEST_F(PlayerLoopTest, PreferencesChangedInAFrameAreWrittenAtItsEnd)
{
    const char* root = std::getenv("TEVLO_TEST_TMP");
    std::string folder = std::string(root != nullptr ? root : "/tmp");
    ::mkdir(folder.c_str(), 0755);
    const std::string path = folder + "/frame-end-" + std::to_string(::getpid()) + ".prefs";
    ::unlink(path.c_str());
    FilePreferenceStore store(path);
    PreferenceStore* previous = SetPreferenceStore(&store);
    // The store is already in place while settling, so these frames too must leave an unchanged
    // store unwritten.
    Settle();
    PlayerLoop(true, true, nullptr);
    EXPECT_FALSE(std::ifstream(path).good()) << "nothing changed, nothing written";
    store.SetInt("resumeSet", 1);
    PlayerLoop(true, true, nullptr);
    // The store is a local object, so the former one must be back before it goes out of scope and
    // before TearDown.
    SetPreferenceStore(previous);
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reading the file directly, and not through the store, proves that the value reached the disk
    // in the expected text form.
    EXPECT_EQ(text, "TevloPreferences 1\ni resumeSet 1\n");
    ::unlink(path.c_str());
}

// Starts out invalid. Until restore is set, HandleInvalidState fails and the state stays lost.
// After that it makes the device valid, as a successful reset would.
class LostDevice : public NullGfxDevice
{
public:
    bool restore = false;
    bool valid = false;
    bool IsValidState() override { return valid; }
    bool HandleInvalidState() override
    {
        valid = restore;
        return restore;
    }
};

TEST_F(PlayerLoopTest, LostDeviceSkipsTheFrame)
{
    Settle();
    LostDevice* device = TEVLO_NEW(LostDevice, kMemGfxDevice)();
    SetGfxDevice(device);
    LogCapture log;
    EXPECT_FALSE(PlayerLoop(false, true, nullptr));
    // The device is checked before any recorded work, so a skipped frame leaves no trace in the
    // list, not even the first delayed call pass.
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(log.Contains("Skipped frame because GfxDevice is in invalid state (device lost)"));

    // A device that can be restored runs the whole frame.
    device->restore = true;
    log.Clear();
    EXPECT_TRUE(PlayerLoop(false, true, nullptr));
    EXPECT_EQ(Count("calls:4"), 1);
    EXPECT_EQ(Count("hook:7"), 1);
    EXPECT_EQ(Count("renderCameras"), 1);
    EXPECT_FALSE(log.Contains("Skipped"));
}

// Counts how often external rendering is opened, then lets the null device do its part.
class BracketCountingDevice : public NullGfxDevice
{
public:
    int begun = 0;
    void BeginExternalRendering() override
    {
        ++begun;
        NullGfxDevice::BeginExternalRendering();
    }
};
TEST_F(PlayerLoopTest, PluginRenderEventWithoutPluginsTouchesNoDeviceState)
{
    BracketCountingDevice* device = TEVLO_NEW(BracketCountingDevice, kMemGfxDevice)();
    SetGfxDevice(device);
    // With no plugin to receive the event, the call must return before it opens the bracket on the
    // device.
    SendPluginRenderEvent(5);
    EXPECT_EQ(device->begun, 0);
}
}
