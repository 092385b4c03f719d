/*
 * Checks that an animator's recorded controller memory can be played back, in reverse and by
 * seeking. The fixture's body walks one unit per second, so its x equals the state's time in
 * seconds and shows which frame was restored. Recorder mode 2 records and mode 1 plays back;
 * SetFrameLimit() has to create a frame store before recording keeps anything. The last test
 * builds its own scene, in which one transition interrupts another.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"
#include "Tools/DataBuilder/AnimatorControllerBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/TestMain/LogCapture.h"

using namespace kinetra;

namespace
{
// Each Update() here advances by this step, so ten live frames bring the state to 1.0 s.
constexpr float kRecorderFrame = 0.1f;
const uint32_t kGo = NameToID("Go");

// A root with an animator whose one state walks for 10 s, and a bool.
class RecorderScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetRendererScene(&m_Scene);
        AnimationClipDescription walk;
        walk.name = "walk";
        walk.loopTime = true;
        ClipVector3Curve move;
        move.path = "Body";
        KeyframeTpl<Vector3f> from(0.0f, Vector3f(0, 0, 0)), to(10.0f, Vector3f(10, 0, 0));
        // Slopes of 1 at both ends make the curve a straight line, so x equals the time at each
        // point and not just at the keys.
        from.outSlope = to.inSlope = Vector3f(1, 0, 0);
        move.curve.AddKey(from);
        move.curve.AddKey(to);
        walk.positions = {move};
        AnimatorControllerDescription d;
        d.name = "walker";
        d.clips = {AddAnimationClip(m_Builder, "sharedassets0.assets", walk)};
        d.controller.parameters = {{kGo, kBoolType}};
        StateMachineDescription machine;
        machine.states = {MakeClipState(NameToID("Walk"), 1, 0, true)};
        d.controller.stateMachines = {machine};
        d.controller.layers = {LayerDescription()};
        AnimatorController* controller = AddAnimatorController(m_Builder, "sharedassets0.assets", d);
        GameObject& root = CreateGameObject("Root", "Transform", nullptr);
        GameObject& body = CreateGameObject("Body", "Transform", nullptr);
        m_Objects = {root.GetInstanceID(), body.GetInstanceID()};
        body.QueryComponentOfType<Transform>()->SetParent(root.QueryComponentOfType<Transform>());
        m_Body = body.QueryComponentOfType<Transform>();
        std::string error;
        animator = static_cast<Animator*>(AddComponentFromName(root, "Animator", &error));
        ASSERT_NE(animator, nullptr) << error;
        animator->SetRuntimeAnimatorController(controller);
    }
    void TearDown() override
    {
        // Body goes before Root, and an ID whose object is already gone is skipped.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::FindObjectByInstanceID(*it))
                DestroyObjectChecked(object, true);
        SetRendererScene(nullptr);
    }
    // The clip lasts 10 s, so a normalized time of 0.07 is 0.7 s.
    float StateTime()
    {
        AnimatorStateInfo info;
        EXPECT_TRUE(animator->GetAnimatorStateInfo(0, false, info));
        return info.normalizedTime * 10.0f;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            GetAnimatorManager()->Update(kRecorderFrame);
    }
    float BodyX() const { return m_Body->GetLocalPosition().x; }

    Animator* animator = nullptr;

private:
    RendererScene m_Scene;
    DataFolderBuilder m_Builder;
    std::vector<int> m_Objects;
    Transform* m_Body = nullptr;
};
} // namespace

TEST_F(RecorderScene, ARingKeepsTheNewestFramesAndPlaysTheOneATimeSelects)
{
    // One frame runs first so that the animator has the controller memory that is dereferenced
    // below.
    Frames(1);
    AvatarPlayback& recorder = animator->GetRecorder();
    // -1 means there is no store at all, in contrast to 0, a list without a limit, and a positive
    // number, a ring of that size.
    EXPECT_EQ(recorder.GetFrameLimit(), -1);
    const ControllerMemory& memory = *animator->GetControllerMemory();
    const ControllerConstant& constant = *animator->GetRuntimeAnimatorController()->GetControllerConstant();
    recorder.SetFrameLimit(3);
    // Five frames a quarter second apart; the first is at 0 whatever its delta.
    for (int i = 0; i < 5; ++i)
        recorder.RecordFrame(0.25f, memory, constant);
    // The stamps are 0, 0.25, 0.5, 0.75 and 1. A ring of three has overwritten the first two, and
    // the cursor stands on the newest.
    EXPECT_FLOAT_EQ(recorder.GetFrame(recorder.GetStartIndex()).time, 0.5f);
    EXPECT_FLOAT_EQ(recorder.GetFrame(recorder.GetStopIndex()).time, 1.0f);
    EXPECT_FLOAT_EQ(recorder.CursorTime(), 1.0f);
    const struct
    {
        float time, picked;
    } cases[] = {{0.0f, 0.5f}, {0.6f, 0.5f}, {0.75f, 0.75f}, {0.99f, 0.75f}, {5.0f, 1.0f}};
    // PlayFrame() takes the latest frame at or before the time: 0.99 gives 0.75, not the nearer
    // 1.0. Times outside the ring are clamped to its ends, so 0 gives 0.5 and 5 gives 1.0. The
    // cursor moves to the frame picked.
    for (const auto& c : cases)
    {
        const AvatarPlayback::Frame* frame = recorder.PlayFrame(c.time);
        ASSERT_NE(frame, nullptr);
        EXPECT_FLOAT_EQ(frame->time, c.picked) << c.time;
        EXPECT_FLOAT_EQ(recorder.CursorTime(), c.picked);
    }
    recorder.Clear();
    // With no frames there is nothing to clamp to, so the result is null and the cursor time falls
    // back to -1.
    EXPECT_EQ(recorder.PlayFrame(1.0f), nullptr);
    EXPECT_FLOAT_EQ(recorder.CursorTime(), -1.0f);
    // A list without a limit keeps them all.
    recorder.SetFrameLimit(0);
    for (int i = 0; i < 5; ++i)
        recorder.RecordFrame(0.25f, memory, constant);
    EXPECT_EQ(recorder.GetFrameCount(), 5u);
    // The stamps start from 0 again after Clear(), although the earlier recording had reached 1.0.
    EXPECT_FLOAT_EQ(recorder.GetFrame(0).time, 0.0f);
    EXPECT_FLOAT_EQ(recorder.GetFrame(4).time, 1.0f);
}

TEST_F(RecorderScene, RecordingWithoutAStoreWarnsAndKeepsNothing)
{
    // SetFrameLimit() has not been called, so there is no store. The mode is set all the same, and
    // each of the two frames then logs its own warning.
    animator->SetRecorderMode(2);
    LogCapture log;
    Frames(2);
    EXPECT_EQ(log.Count(), 2u);
    EXPECT_TRUE(log.Contains("Could not record Animator. Frame allocation has failed."));
    EXPECT_EQ(animator->GetRecorder().GetFrameCount(), 0u);
}

TEST_F(RecorderScene, RecordedFramesPlayBackwardsAndSeekingLeavesTheRemainder)
{
    animator->GetRecorder().SetFrameLimit(0);
    animator->SetRecorderMode(2);
    Frames(10);
    EXPECT_NEAR(StateTime(), 1.0f, 1e-4f);
    EXPECT_EQ(animator->GetRecorder().GetFrameCount(), 10u);
    // Recording alone does not lock the parameters; the same call is refused once the speed turns
    // negative.
    EXPECT_EQ(animator->SetBool(kGo, true), kParameterDone);
    // A negative speed runs back through the recording: parameters are not
    // the script's to set meanwhile.
    animator->SetSpeed(-1.0f);
    EXPECT_EQ(animator->SetBool(kGo, false), kParameterPlayingBack);
    // Frames are stamped from 0 at the first one, which holds the state
    // after 0.1 s: three steps back from the last (0.9) restore the frame of
    // 0.6, the state at 0.7 s, and write its pose.
    Frames(3);
    // Restoring a frame leaves the controller memory as one compacted block, hence a size other
    // than 0.
    EXPECT_NE(animator->GetMemoryBlockSize(), 0u);
    EXPECT_NEAR(animator->GetRecorder().CursorTime(), 0.6f, 1e-4f);
    EXPECT_NEAR(StateTime(), 0.7f, 1e-4f);
    EXPECT_NEAR(BodyX(), 0.7f, 1e-4f);
    // Seeking between two frames restores the earlier one and leaves the
    // difference for the next evaluation.
    animator->SetRecorderMode(1);
    // 0.25 lies between the frames stamped 0.2 and 0.3. The first is restored, with its state at
    // 0.3 s, and 0.05 stays pending.
    animator->SeekPlayback(0.25f);
    EXPECT_FLOAT_EQ(animator->GetPlaybackTime(), 0.25f);
    EXPECT_NEAR(animator->GetPendingPlaybackDelta(), 0.05f, 1e-5f);
    EXPECT_NEAR(StateTime(), 0.3f, 1e-4f);
    Frames(1);
    // The frame advances by the pending 0.05 and not by its own 0.1, and it goes forward although
    // the speed is still -1: 0.3 + 0.05 = 0.35.
    EXPECT_NEAR(StateTime(), 0.35f, 1e-4f);
    EXPECT_FLOAT_EQ(animator->GetPendingPlaybackDelta(), 0.0f);
    // Nothing to seek to: no remainder, no time.
    animator->GetRecorder().Clear();
    animator->SeekPlayback(0.5f);
    EXPECT_FLOAT_EQ(animator->GetPlaybackTime(), 0.0f);
    EXPECT_FLOAT_EQ(animator->GetPendingPlaybackDelta(), 0.0f);
    // A compacted memory goes with the bindings as one block.
    animator->ClearBindings();
    EXPECT_EQ(animator->GetMemoryBlockSize(), 0u);
    animator->SetRecorderMode(0);
    animator->SetSpeed(1.0f);
    // The bindings are back although no update has run since ClearBindings().
    EXPECT_TRUE(animator->IsBound());
}

// A frame recorded while an interrupted transition blends plays on from the
// pose that transition blended from then, not from whatever pose the layer
// froze later: restored and advanced one frame, it shows what the live
// animator showed one frame after it.
TEST(AnimatorRecorder, AFrameInAnInterruptedBlendPlaysOnAsItDidLive)
{
    RendererScene scene;
    SetRendererScene(&scene);
    DataFolderBuilder builder;
    const uint32_t kFire = NameToID("Fire");
    // Each clip moves the body from its start to one unit further in a second: walk covers 0 to 1,
    // run 2 to 3 and stop -5 to -4. The ranges lie apart, so a wrong blend source shows clearly in
    // x.
    auto walk = [&](const char* name, float from) {
        AnimationClipDescription clip;
        clip.name = name;
        clip.loopTime = true;
        ClipVector3Curve move;
        move.path = "Body";
        KeyframeTpl<Vector3f> a(0.0f, Vector3f(from, 0, 0)), b(1.0f, Vector3f(from + 1, 0, 0));
        a.outSlope = b.inSlope = Vector3f(1, 0, 0);
        move.curve.AddKey(a);
        move.curve.AddKey(b);
        clip.positions = {move};
        return AddAnimationClip(builder, "sharedassets0.assets", clip);
    };
    AnimatorControllerDescription d;
    d.name = "interrupted";
    d.clips = {walk("walk", 0.0f), walk("run", 2.0f), walk("stop", -5.0f)};
    d.controller.parameters = {{kGo, kBoolType}, {kFire, kBoolType}};
    StateMachineDescription machine;
    machine.states = {MakeClipState(NameToID("Walk"), 1, 0, true), MakeClipState(NameToID("Run"), 2, 1, true),
        MakeClipState(NameToID("Stop"), 3, 2, true)};
    auto on = [](uint32_t parameter, uint32_t destination) {
        TransitionDescription t;
        t.conditions = {{kConditionIf, parameter}};
        t.destination = destination;
        // At 0.1 s a frame the blend takes five frames, which leaves room to interrupt it. Being
        // non-atomic is what lets another transition cut in.
        t.duration = 0.5f;
        t.atomic = false;
        return t;
    };
    // Fire outranks the running Go transition: setting it interrupts.
    machine.states[0].transitions = {on(kFire, 2), on(kGo, 1)};
    d.controller.stateMachines = {machine};
    d.controller.layers = {LayerDescription()};
    AnimatorController* controller = AddAnimatorController(builder, "sharedassets0.assets", d);
    ASSERT_NE(controller, nullptr);
    GameObject& root = CreateGameObject("Root", "Transform", nullptr);
    GameObject& body = CreateGameObject("Body", "Transform", nullptr);
    Transform& bodyTransform = *body.QueryComponentOfType<Transform>();
    bodyTransform.SetParent(root.QueryComponentOfType<Transform>());
    std::string error;
    auto* animator = static_cast<Animator*>(AddComponentFromName(root, "Animator", &error));
    ASSERT_NE(animator, nullptr) << error;
    animator->SetRuntimeAnimatorController(controller);
    animator->GetRecorder().SetFrameLimit(0);
    animator->SetRecorderMode(2);
    auto frame = [] { GetAnimatorManager()->Update(kRecorderFrame); };
    frame();
    animator->SetBool(kGo, true);
    frame();
    frame();
    // Go has blended for only two of its five frames, so Fire starts from a mixed pose and not
    // from a state's own.
    animator->SetBool(kFire, true);
    frame();
    frame();
    ASSERT_TRUE(animator->IsInTransition(0));
    // The last recorded frame lies inside the interrupted blend.
    const float recorded = animator->GetRecorder().CursorTime();
    // Recording stops before the reference frame is taken, so the newest recorded frame stays the
    // one inside the blend, stamped 0.4 as the fifth frame.
    animator->SetRecorderMode(0);
    frame();
    const float next = bodyTransform.GetLocalPosition().x;
    // Eight more frames carry the live animator past the end of the Fire blend. Its current memory
    // can then no longer supply the old blend, and the pose has to come from the recording.
    for (int i = 0; i < 8; ++i)
        frame();
    animator->SetRecorderMode(1);
    // The target lies one frame past the last stamp: the frame at 0.4 is restored and 0.1 stays
    // pending, so the update below repeats exactly the step that produced next.
    animator->SeekPlayback(recorded + kRecorderFrame);
    EXPECT_NEAR(animator->GetRecorder().CursorTime(), recorded, 1e-6f);
    frame();
    EXPECT_NEAR(bodyTransform.GetLocalPosition().x, next, 1e-4f);
    // The body goes with its parent.
    DestroyObjectChecked(&root, true);
    // scene is a local, so the global pointer is cleared before it goes out of scope.
    SetRendererScene(nullptr);
}
