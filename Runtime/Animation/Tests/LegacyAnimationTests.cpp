/*
 * Drives the legacy Animation component frame by frame and checks what reaches the scene.
 * LegacyScene builds a Root with a Body child, swaps in its own time manager and collects fired
 * events; a test makes clips, hands them to the component through Use, starts a state and moves
 * the clock with At. Most clips move Body along x in step with time, so its position tells which
 * states were sampled, at what time and with what weight. The clock, the event function and the
 * renderer scene are global, so TearDown has to put them back for the next test.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/AnimationStateNetworkProvider.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// The event callback is a plain function with no way to reach the fixture, so the running test's
// list is found through this pointer. It is null outside a test.
std::vector<std::string>* g_Fired = nullptr;

bool RecordLegacyEvent(AnimationEvent& event, Component&)
{
    if (g_Fired != nullptr)
        g_Fired->push_back(event.functionName.c_str());
    return true;
}

// The body's x follows the clip's time: x = t over [0, length].
ClipVector3Curve Walk(const char* path, float length, float scale = 1.0f)
{
    ClipVector3Curve c;
    c.path = path;
    KeyframeTpl<Vector3f> a(0.0f, Vector3f(0, 0, 0)), b(length, Vector3f(length * scale, 0, 0));
    // Slopes equal to the line's gradient make the cubic between the two keys a straight line, so
    // x is scale * t at any time in the clip. With scale 3 and length 10 the last key is at 30.
    a.outSlope = b.inSlope = Vector3f(scale, 0, 0);
    c.curve.AddKey(a);
    c.curve.AddKey(b);
    return c;
}

// A straight line between two values for one float attribute of one component class. length must
// not be zero, as the slope divides by it; -0.0005 to 0.0025 over 1 second gives a slope of 0.003.
ClipFloatCurve Line(const char* path, const char* attribute, int classID, float from, float to, float length)
{
    ClipFloatCurve c;
    c.path = path;
    c.attribute = attribute;
    c.classID = classID;
    Keyframe a(0.0f, from), b(length, to);
    a.outSlope = b.inSlope = (to - from) / length;
    c.curve.AddKey(a);
    c.curve.AddKey(b);
    return c;
}

AnimationEvent Event(float time, const char* name)
{
    AnimationEvent e;
    e.time = time;
    e.functionName = name;
    return e;
}

// Root / Body with a legacy Animation component on the root and a time
// manager the test moves by hand.
class LegacyScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetRendererScene(&m_Scene);
        m_Time = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // The current manager is remembered before it is replaced, so that TearDown can restore
        // it.
        m_SavedTime = GetManagerTable().GetManagerIfExists(kTimeManagerSlot);
        GetManagerTable().SetManager(kTimeManagerSlot, m_Time);
        m_Time->SetTime(0.0);
        g_Fired = &fired;
        SetAnimationEventFunction(&RecordLegacyEvent);
        root = &Make("Root", nullptr);
        body = &Make("Body", root);
        std::string error;
        animation = static_cast<Animation*>(AddComponentFromName(*root, "Animation", &error));
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, so the
        // globals are restored in that case too.
        ASSERT_NE(animation, nullptr) << error;
    }
    void TearDown() override
    {
        // Events are cut off first, so nothing that happens during the destruction below is
        // recorded.
        SetAnimationEventFunction(nullptr);
        g_Fired = nullptr;
        // Objects go in reverse order of creation, children before their parents. They are looked
        // up by ID because a test may already have destroyed one, as the Hand test does.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::FindObjectByInstanceID(*it))
                DestroyObjectChecked(object, true);
        // The saved manager goes back into the table before m_Time is destroyed, so the table
        // never points to a dead object.
        GetManagerTable().SetManager(kTimeManagerSlot, m_SavedTime);
        Object::DestroyImmediate(m_Time);
        SetRendererScene(nullptr);
    }
    GameObject& Make(const char* name, GameObject* parent)
    {
        GameObject& go = CreateGameObject(name, "Transform", nullptr);
        // The ID is stored rather than the pointer, so TearDown can tell whether the object still
        // exists.
        m_Objects.push_back(go.GetInstanceID());
        if (parent != nullptr)
            go.QueryComponentOfType<Transform>()->SetParent(parent->QueryComponentOfType<Transform>());
        return go;
    }
    AnimationClip* Clip(const AnimationClipDescription& d, int32_t wrap)
    {
        AnimationClip* clip = AddLegacyAnimationClip(m_Builder, "sharedassets0.assets", d, wrap);
        EXPECT_NE(clip, nullptr);
        return clip;
    }
    // A clip "name" that walks the body (x = t) for `length` seconds.
    AnimationClip* WalkClip(const char* name, float length, int32_t wrap, std::vector<AnimationEvent> events = {}, float scale = 1.0f)
    {
        // The path is relative to the object with the Animation component, so "Body" is the child
        // of Root.
        AnimationClipDescription d;
        d.name = name;
        d.positions = {Walk("Body", length, scale)};
        d.events = std::move(events);
        return Clip(d, wrap);
    }
    // Replaces the component's clips and makes the first one the default that PlayDefaultAnimation
    // starts. The list must not be empty, as front() is read.
    void Use(std::vector<AnimationClip*> clips)
    {
        animation->SetClips(clips);
        animation->SetClip(clips.front());
    }
    // Moves the clock to t and runs the frame's legacy update.
    void At(double t)
    {
        // The clock is set first because the update takes its time from it. Tests move it forward,
        // and the step between two calls is the frame's delta.
        m_Time->SetTime(t);
        GetAnimationManager()->Update();
    }
    float BodyX() const { return body->QueryComponentOfType<Transform>()->GetLocalPosition().x; }

    GameObject* root = nullptr;
    GameObject* body = nullptr;
    Animation* animation = nullptr;
    std::vector<std::string> fired;

private:
    RendererScene m_Scene;
    DataFolderBuilder m_Builder;
    // IDs in order of creation.
    std::vector<int> m_Objects;
    TimeManager* m_Time = nullptr;
    Object* m_SavedTime = nullptr;
};
} // namespace

TEST(AnimationStateWrap, WrapModesPlaceTheTimeInsideTheClip)
{
    struct Case
    {
        int32_t mode;
        float time;
        float expected;
    };
    // The range is 0 to 2. Loop repeats every 2, so 2.5 gives 0.5 and -0.5 gives 1.5, while
    // exactly 2 is already the start again. Ping-pong repeats every 4 and runs back in the second
    // half: 3 gives 4 - 3 = 1, and 4.5 is 0.5 into the next round. Mode 3 leaves the time as it
    // is, like the default.
    const Case cases[] = {
        {kWrapDefault, 2.5f, 2.5f},
        {kWrapDefault, -0.5f, -0.5f},
        {kWrapOnce, 2.5f, 2.0f},
        {kWrapOnce, -0.5f, 0.0f},
        {kWrapClampForever, 7.0f, 2.0f},
        {kWrapLoop, 2.5f, 0.5f},
        {kWrapLoop, 2.0f, 0.0f},
        {kWrapLoop, -0.5f, 1.5f},
        {kWrapPingPong, 2.5f, 1.5f},
        {kWrapPingPong, 3.0f, 1.0f},
        {kWrapPingPong, 4.5f, 0.5f},
        {kWrapPingPong, 1.0f, 1.0f},
        {3, 9.0f, 9.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AnimationState::WrapTime(c.time, 0.0f, 2.0f, c.mode), c.expected, 1e-5f) << "mode " << c.mode << " at " << c.time;
    // An empty range has no cycle to repeat: it stays at its start.
    EXPECT_EQ(AnimationState::WrapTime(3.0f, 1.0f, 1.0f, kWrapLoop), 1.0f);
    EXPECT_EQ(AnimationState::WrapTime(3.0f, 1.0f, 1.0f, kWrapPingPong), 1.0f);
}

TEST(AnimationStateWeights, LayersTakeWeightFirstAndSumsNormalise)
{
    AnimationState a, b, c;
    a.SetWeight(1.0f);
    b.SetWeight(1.0f);
    AnimationState* same[] = {&a, &b};
    float w[2];
    // Bit i of the mask lets state i take part; 3 admits both. Two weights of 1 on one layer share
    // it as 1 / (1 + 1) = 0.5.
    Animation::CalculateWeights(same, 2, 3u, w);
    EXPECT_NEAR(w[0], 0.5f, 1e-6f);
    EXPECT_NEAR(w[1], 0.5f, 1e-6f);

    AnimationState top, bottom;
    top.SetLayer(1);
    top.SetWeight(0.3f);
    bottom.SetWeight(1.0f);
    // The upper layer comes first in the list. It takes its 0.3, and the layer below gets the 0.7
    // that is left.
    AnimationState* layered[] = {&top, &bottom};
    Animation::CalculateWeights(layered, 2, 3u, w);
    EXPECT_NEAR(w[0], 0.3f, 1e-6f);
    EXPECT_NEAR(w[1], 0.7f, 1e-6f);

    // One state alone at half weight drives its targets fully; outside the
    // mask a state gets nothing.
    c.SetWeight(0.5f);
    // Mask 1 admits c alone, so its 0.5 is scaled up to 0.5 / 0.5 = 1. The state a has weight 1
    // but its bit is clear, so it gets exactly 0.
    AnimationState* half[] = {&c, &a};
    Animation::CalculateWeights(half, 2, 1u, w);
    EXPECT_NEAR(w[0], 1.0f, 1e-6f);
    EXPECT_EQ(w[1], 0.0f);
}

TEST_F(LegacyScene, PlayingTheDefaultClipWalksTheBodyAndAOnceStateEndsOnItsLastFrame)
{
    Use({WalkClip("walk", 2.0f, kWrapOnce)});
    ASSERT_TRUE(animation->PlayDefaultAnimation(Animation::kStopAll));
    AnimationState* state = animation->GetState("walk");
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(animation->IsInUpdateList());
    At(0.5);
    EXPECT_NEAR(BodyX(), 0.5f, 1e-4f);
    At(1.5);
    EXPECT_NEAR(BodyX(), 1.5f, 1e-4f);
    // Past the end: stopped in this update, its last frame sampled once more.
    At(2.1);
    EXPECT_NEAR(BodyX(), 2.0f, 1e-4f);
    EXPECT_FALSE(state->IsEnabled());
    // Stopping also rewinds the state and clears its weight, so the 2.0 seen on Body comes from
    // the sample taken in this same update.
    EXPECT_EQ(state->GetTime(), 0.0);
    EXPECT_EQ(state->GetWeight(), 0.0f);
    // With no state left to drive it, Body keeps the last value and does not return to its start.
    At(2.5);
    EXPECT_NEAR(BodyX(), 2.0f, 1e-4f);
}

TEST_F(LegacyScene, CrossFadeMovesTheWeightsOverTheFadeAndStopsTheOldState)
{
    AnimationClip* walk = WalkClip("walk", 10.0f, kWrapLoop);
    // Scale 3 makes run's x differ from walk's at the same time, so the blend of the two can be
    // read from Body.
    AnimationClip* run = WalkClip("run", 10.0f, kWrapLoop, {}, 3.0f);
    Use({walk, run});
    animation->CrossFade("walk", 0.0f, Animation::kStopSameLayer);
    At(1.0);
    EXPECT_NEAR(BodyX(), 1.0f, 1e-4f);
    AnimationState* from = animation->GetState("walk");
    AnimationState* to = animation->GetState("run");
    animation->CrossFade("run", 0.3f, Animation::kStopSameLayer);
    struct Row
    {
        double time;
        float fromWeight;
        float toWeight;
    };
    // run was enabled at 1.0 with time 0; walk keeps running.
    const Row rows[] = {{1.1, 2.0f / 3.0f, 1.0f / 3.0f}, {1.2, 1.0f / 3.0f, 2.0f / 3.0f}};
    for (const Row& row : rows)
    {
        At(row.time);
        EXPECT_NEAR(from->GetWeight(), row.fromWeight, 1e-4f) << row.time;
        EXPECT_NEAR(to->GetWeight(), row.toWeight, 1e-4f) << row.time;
        // walk began at clock 0, so its time is the clock itself; run began at 1.0 and covers
        // three units a second.
        const float walkX = float(row.time), runX = 3.0f * float(row.time - 1.0);
        EXPECT_NEAR(BodyX(), row.fromWeight * walkX + row.toWeight * runX, 1e-3f) << row.time;
    }
    // 0.31 into a fade of 0.3: walk is stopped and run alone sets x, at 3 * 0.31 = 0.93.
    At(1.31);
    EXPECT_FALSE(from->IsEnabled());
    EXPECT_EQ(to->GetWeight(), 1.0f);
    EXPECT_NEAR(BodyX(), 3.0f * 0.31f, 1e-3f);
    // A fade of 0.001 or less switches at once.
    animation->CrossFade("walk", 0.001f, Animation::kStopSameLayer);
    // Checked without another At, so the switch has to happen inside CrossFade itself.
    EXPECT_FALSE(to->IsEnabled());
    EXPECT_EQ(from->GetWeight(), 1.0f);
}

TEST_F(LegacyScene, QueuedStatesWaitForTheirLayerToReachItsEnd)
{
    AnimationClip* jump = WalkClip("jump", 1.0f, kWrapOnce);
    // Scale -1 makes land move Body to negative x, which shows which of the two clips is playing.
    AnimationClip* land = WalkClip("land", 1.0f, kWrapOnce, {}, -1.0f);
    AnimationClip* loop = WalkClip("loop", 1.0f, kWrapLoop);
    Use({jump, land, loop});
    animation->Play(*animation->GetState("jump"), Animation::kStopAll);
    animation->Play(*animation->GetState("land"), Animation::kQueueOnly);
    ASSERT_EQ(animation->GetQueueLength(), 1u);
    // Queueing does not touch the land state itself. It adds a clone under its own name that stays
    // disabled until its turn and remembers land as its parent.
    AnimationState* clone = animation->GetState("land - Queued Clone");
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetParentName(), "land");
    EXPECT_FALSE(clone->IsEnabled());
    At(0.5);
    EXPECT_EQ(animation->GetQueueLength(), 1u);
    EXPECT_NEAR(BodyX(), 0.5f, 1e-4f);
    // jump ends at 1.0, and this update both empties the queue and enables the clone.
    At(1.05);
    EXPECT_EQ(animation->GetQueueLength(), 0u);
    EXPECT_TRUE(clone->IsEnabled());
    // The clone counts from the update that started it, at 1.05, so half a second later x is -0.5.
    At(1.55);
    EXPECT_NEAR(BodyX(), -0.5f, 1e-4f);
    // Stopped at its end, the clone goes with the next update.
    At(2.2);
    At(2.3);
    EXPECT_EQ(animation->GetState("land - Queued Clone"), nullptr);

    // A looping state in the layer keeps a queued play waiting for good.
    animation->Play(*animation->GetState("loop"), Animation::kStopAll);
    animation->Play(*animation->GetState("jump"), Animation::kQueueOnly);
    // loop passes its end several times between 2.4 and 5.9, yet never counts as finished.
    for (double t = 2.4; t < 6.0; t += 0.5)
        At(t);
    EXPECT_EQ(animation->GetQueueLength(), 1u);
}

TEST_F(LegacyScene, LoopingEventsFireOncePerPassIncludingAtTheLoopEnd)
{
    // "start" and "end" sit on the two sides of the loop point: crossing it fires the end of the
    // old pass before the start of the new one.
    Use({WalkClip("loop", 1.0f, kWrapLoop, {Event(0.0f, "start"), Event(0.9f, "late"), Event(1.0f, "end")})});
    animation->CrossFade("loop", 0.0f, Animation::kStopAll);
    struct Row
    {
        double time;
        std::vector<std::string> fired;
    };
    // Each row covers the span since the previous row. From 0.9 to 1.2 the clock crosses 1.0, so
    // "end" and "start" fire, but "late" does not fire again because 0.9 was already used up by
    // the row before.
    const Row rows[] = {
        {0.5, {"start"}},
        {0.8, {}},
        {0.9, {"late"}}, // an event exactly at the target time fires
        {1.2, {"end", "start"}},
        {1.95, {"late"}},
        {2.0, {"end", "start"}},
        // Skipped cycles fire nothing: the rest of this one, then the start.
        {5.05, {"late", "end", "start"}},
    };
    for (const Row& row : rows)
    {
        // Cleared before each step, so a row lists what that one update fired.
        fired.clear();
        At(row.time);
        EXPECT_EQ(fired, row.fired) << "at " << row.time;
    }
}

TEST_F(LegacyScene, PingPongFiresATurningPointEventOncePerTurn)
{
    // A full swing takes 2 seconds, so the event at the clip's end is reached at 1.0 and 3.0. It
    // must not fire once on the way up and again on the way down.
    Use({WalkClip("swing", 1.0f, kWrapPingPong, {Event(1.0f, "top")})});
    animation->CrossFade("swing", 0.0f, Animation::kStopAll);
    At(0.9);
    EXPECT_TRUE(fired.empty());
    At(1.1);
    EXPECT_EQ(fired, std::vector<std::string>{"top"});
    // 1.1 is past the turn, so the wrapped time runs back: 2 - 1.1 = 0.9.
    EXPECT_NEAR(animation->GetState("swing")->GetWrappedTime(), 0.9f, 1e-5f);
    At(1.9);
    // This step passes the other turn, at 2.0, where the clip has no event.
    At(2.5); // back at the start and forward again
    EXPECT_EQ(fired, std::vector<std::string>{"top"});
    At(3.1);
    EXPECT_EQ(fired, (std::vector<std::string>{"top", "top"}));
}

TEST_F(LegacyScene, FloatCurvesDriveTheActiveFlagAndSingleKeyCurvesNothing)
{
    AnimationClipDescription d;
    d.name = "blink";
    // 0.0005 and -0.0005 count as off, 0.002 as on.
    ClipFloatCurve active = Line("Body", "m_IsActive", 1, -0.0005f, 0.0025f, 1.0f);
    ClipFloatCurve single;
    single.path = "Body";
    single.attribute = "m_LocalScale";
    single.classID = 4;
    single.curve.AddKey(Keyframe(0.0f, 5.0f));
    d.floats = {active};
    d.positions = {Walk("Nobody", 1.0f)};
    ClipVector3Curve oneKey;
    oneKey.path = "Body";
    oneKey.curve.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(7, 7, 7)));
    d.scales = {oneKey};
    Use({Clip(d, kWrapClampForever)});
    animation->CrossFade("blink", 0.0f, Animation::kStopAll);
    // The path that names no descendant and the one-key curve are listed
    // but never drive anything.
    At(0.0);
    At(0.1); // -0.0005 + 0.0003
    EXPECT_FALSE(body->IsSelfActive());
    At(0.3); // 0.0004
    EXPECT_FALSE(body->IsSelfActive());
    At(0.9); // 0.0022
    EXPECT_TRUE(body->IsSelfActive());
    // The one-key curve holds 7 but the scale stays at 1, so the key is not written.
    EXPECT_EQ(body->QueryComponentOfType<Transform>()->GetLocalScale().x, 1.0f);
    size_t bound = 0;
    for (const LegacyBoundCurve& curve : animation->GetBoundCurves())
        bound += curve.Code() != kLegacyUnbound ? 1 : 0;
    // Three curves are listed and two have a binding: the active flag and the one-key scale. The
    // scale is therefore bound yet never written, while "Nobody" has no target to bind to.
    EXPECT_EQ(animation->GetBoundCurves().size(), 3u);
    EXPECT_EQ(bound, 2u);
}

// Past 32 active states the weights of a curve come from the whole list at
// once: 40 states walking the body together still move it once, not once
// per 32 of them.
TEST_F(LegacyScene, MoreThanThirtyTwoStatesOnOneCurveShareOneNormalisation)
{
    struct Case
    {
        const char* what;
        float topWeight; // a layer-1 state walking three times as fast; 0: none
        float expectedPerSecond;
    };
    // With an upper layer at 0.5 and x = 3 after one second, the forty states below share the
    // other half at x = 1: 1.5 + 0.5 = 2.
    const Case cases[] = {
        {"forty equal states on one layer", 0.0f, 1.0f},
        {"a half-weight upper layer over forty states", 0.5f, 0.5f * 3.0f + 0.5f * 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<AnimationClip*> clips;
        // Names must differ because states are looked up by name; these run from walk100 to
        // walk139.
        for (int i = 0; i < 40; ++i)
            clips.push_back(WalkClip(("walk" + std::to_string(100 + i)).c_str(), 10.0f, kWrapLoop));
        if (c.topWeight > 0.0f)
            clips.push_back(WalkClip("top", 10.0f, kWrapLoop, {}, 3.0f));
        Use(clips);
        // The second case starts at 10, after the first has ended at 1, so the clock never runs
        // backwards.
        const double start = 10.0 * double(&c - cases);
        At(start);
        // Starts the component with one state; the loop below enables the rest by hand.
        animation->CrossFade("walk100", 0.0f, Animation::kStopAll);
        for (int i = 0; i < animation->GetStateCount(); ++i)
        {
            AnimationState* state = animation->GetStateAtIndex(i);
            state->SetEnabled(true);
            // All states restart at 0, so one second later each samples the same moment of its
            // clip and x equals the speed.
            state->SetTime(0.0f);
            const bool top = std::string(state->GetName().c_str()) == "top";
            if (top)
                state->SetLayer(1);
            state->SetWeight(top ? c.topWeight : 1.0f);
        }
        // Forty weights of 1/40 at x = 1 add up to 1. Normalising in separate groups of 32 and 8
        // would count the movement twice.
        At(start + 1.0);
        EXPECT_NEAR(BodyX(), c.expectedPerSecond, 1e-3f);
    }
}

TEST_F(LegacyScene, DestroyingADrivenTargetRebindsBeforeTheNextSample)
{
    GameObject& hand = Make("Hand", body);
    AnimationClipDescription d;
    d.name = "wave";
    d.positions = {Walk("Body", 10.0f), Walk("Body/Hand", 10.0f)};
    Use({Clip(d, kWrapLoop)});
    animation->CrossFade("wave", 0.0f, Animation::kStopAll);
    At(0.5);
    // Hand lies below Body, so listing Body covers both driven transforms.
    ASSERT_EQ(animation->GetAffectedTransforms().size(), 1u); // the topmost: Body
    // The clip has position curves alone, and the mask then holds just its lowest bit.
    EXPECT_EQ(animation->GetTransformChangeMask(), 1u);
    // The curve's target disappears while the state is playing, so the next update must not write
    // through the old binding. hand may not be used after this line.
    DestroyObjectChecked(&hand, true);
    At(0.7);
    EXPECT_NEAR(BodyX(), 0.7f, 1e-4f);
    size_t bound = 0;
    for (const LegacyBoundCurve& curve : animation->GetBoundCurves())
        bound += curve.Code() != kLegacyUnbound ? 1 : 0;
    // The Body curve is still bound, while the path to Hand no longer finds anything.
    EXPECT_EQ(bound, 1u);
}

TEST_F(LegacyScene, BindingParsesMaterialAttributes)
{
    std::string error;
    auto* renderer = static_cast<SpriteRenderer*>(AddComponentFromName(*body, "SpriteRenderer", &error));
    ASSERT_NE(renderer, nullptr) << error;
    Transform& transform = *body->QueryComponentOfType<Transform>();
    struct Case
    {
        const char* attribute;
        bool binds;
        uint32_t code;
        uint32_t component;
    };
    // Colour letters give components 0 to 3, and a scale-offset vector holds scale in 0 and 1 and
    // offset in 2 and 3, so offset.y is 3. A material index needs its closing bracket followed by
    // a dot, and an index too large for 32 bits is refused rather than wrapped.
    const Case cases[] = {
        {"_Glossiness", true, kLegacyMaterialFloat, 0},
        {"_Color.a", true, kLegacyMaterialColor, 3},
        {"_Color.r", true, kLegacyMaterialColor, 0},
        {"_Color.rgb", false, 0, 0},
        {"_MainTex_ST.offset.y", true, kLegacyMaterialScaleOffset, 3},
        {"_MainTex_ST.scale.x", true, kLegacyMaterialScaleOffset, 0},
        {"_Vec.xyz", true, kLegacyMaterialColor, 0},
        {"[1]._Color.a", true, kLegacyMaterialColor, 3},
        {"[1]_Color", false, 0, 0},
        {"[99999999999]._Color.a", false, 0, 0},
        {"_Color.q", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        LegacyBoundCurve bound;
        EXPECT_EQ(AnimationBinder::BindCurveToTarget(21, *renderer, transform, c.attribute, bound), c.binds) << c.attribute;
        if (c.binds)
        {
            EXPECT_EQ(bound.Code(), c.code) << c.attribute;
            // The top four bits of bindingType hold the component, so the shift by 28 brings it
            // down to 0 to 3.
            EXPECT_EQ(bound.bindingType >> 28, c.component) << c.attribute;
        }
    }
    // Index 1 on a renderer with one material slot writes nothing.
    LegacyBoundCurve second;
    // Binding does not look at the number of material slots, so index 1 is accepted here; the
    // write finds no such slot and returns false.
    ASSERT_TRUE(AnimationBinder::BindCurveToTarget(21, *renderer, transform, "[1]._Color.a", second));
    EXPECT_FALSE(AnimationBinder::SetFloatValue(second, 0.5f));
}

// A component's fields bind by their type-tree types: floats and flagged
// bytes are written, the two reference kinds are bound and never written,
// and a field the animator's own curves leave alone is still a field here.
TEST_F(LegacyScene, ComponentFieldsBindByTheirTypeTreeTypes)
{
    std::string error;
    auto* renderer = static_cast<SpriteRenderer*>(AddComponentFromName(*body, "SpriteRenderer", &error));
    ASSERT_NE(renderer, nullptr) << error;
    auto* animator = static_cast<Animator*>(AddComponentFromName(*body, "Animator", &error));
    ASSERT_NE(animator, nullptr) << error;
    // Turned off first, so that a true value later can only have come from the curve.
    animator->SetApplyRootMotion(false);
    AnimationClipDescription d;
    d.name = "fields";
    d.floats = {Line("Body", "m_Color.a", 212, 0.0f, 1.0f, 1.0f), Line("Body", "m_Sprite", 212, 0.0f, 1.0f, 1.0f),
        Line("Body", "m_ApplyRootMotion", 95, 0.0f, 1.0f, 1.0f), Line("Body", "m_Nothing", 212, 0.0f, 1.0f, 1.0f)};
    Use({Clip(d, kWrapClampForever)});
    animation->CrossFade("fields", 0.0f, Animation::kStopAll);
    At(0.0);
    // The four curves all stand at 0.5 here: alpha takes the value as it is, and the flag reads it
    // as on.
    At(0.5);
    EXPECT_NEAR(renderer->GetColor().a, 0.5f, 1e-5f);
    EXPECT_TRUE(animator->GetApplyRootMotion());
    // Still no sprite: the reference field is bound but the sample does not write to it.
    EXPECT_EQ(renderer->GetSprite().GetInstanceID(), 0);
    const struct
    {
        const char* attribute;
        uint32_t code;
    } expected[] = {{"m_Color.a", kLegacyFloat}, {"m_Sprite", kLegacySpritePPtr}, {"m_ApplyRootMotion", kLegacyBool}, {"m_Nothing", kLegacyUnbound}};
    Transform& transform = *body->QueryComponentOfType<Transform>();
    for (const auto& e : expected)
    {
        LegacyBoundCurve bound;
        // The flag belongs to the Animator and the other fields to the renderer, so the target and
        // its class ID have to change together.
        Object& target = e.attribute == std::string("m_ApplyRootMotion") ? static_cast<Object&>(*animator) : *renderer;
        const int classID = &target == animator ? 95 : 212;
        EXPECT_EQ(AnimationBinder::BindCurveToTarget(classID, target, transform, e.attribute, bound), e.code != kLegacyUnbound) << e.attribute;
        EXPECT_EQ(bound.Code(), e.code) << e.attribute;
    }
    size_t bound = 0;
    for (const LegacyBoundCurve& curve : animation->GetBoundCurves())
        bound += curve.Code() != kLegacyUnbound ? 1 : 0;
    // Three of the four curves are bound, the sprite among them; m_Nothing matches no field.
    EXPECT_EQ(bound, 3u);
}

TEST_F(LegacyScene, FailuresAreReportedWithTheirMessages)
{
    EXPECT_FALSE(animation->PlayDefaultAnimation(Animation::kStopAll)); // no clip: silent
    AnimationClip* walk = WalkClip("walk", 1.0f, kWrapOnce);
    AnimationClip* other = WalkClip("other", 1.0f, kWrapOnce);
    AnimationClip* notLegacy = WalkClip("generic", 1.0f, kWrapOnce);
    // Built as a legacy clip and then switched, so its type is the one reason for refusing it.
    notLegacy->SetAnimationType(AnimationClip::kGenericClip);
    {
        // Each block has its own capture, so a message from an earlier failure cannot satisfy a
        // later check.
        LogCapture log;
        animation->SetClips({walk, notLegacy});
        // A refused clip does not spoil the list: walk keeps its state.
        EXPECT_EQ(animation->GetStateCount(), 1);
        EXPECT_TRUE(log.Contains("The AnimationClip 'generic' used by the Animation component 'Root' must be marked as Legacy."));
        EXPECT_EQ(animation->GetState("generic"), nullptr);
    }
    {
        LogCapture log;
        // SetClip accepts a clip outside the list without complaint; the failure appears when the
        // default is to be played.
        animation->SetClip(other);
        EXPECT_FALSE(animation->PlayDefaultAnimation(Animation::kStopAll));
        EXPECT_TRUE(log.Contains("Default clip could not be found in attached animations list."));
    }
    {
        LogCapture log;
        animation->CrossFade("missing", 0.3f, Animation::kStopSameLayer);
        EXPECT_TRUE(log.Contains("The animation state missing could not be played because it couldn't be found!\nPlease attach an "
                                 "animation clip with the name 'missing' or call this function only for existing animations."));
    }
    {
        LogCapture log;
        // A state that the component does not own: queueing it returns null and adds nothing to
        // play.
        AnimationState stranger;
        EXPECT_EQ(animation->QueueCrossFade(stranger, 0.0f, 0, Animation::kStopSameLayer), nullptr);
        EXPECT_TRUE(log.Contains("could not be played because it is not attached to the animation component!"));
    }
}

TEST_F(LegacyScene, TheComponentRoundTripsItsFieldsAndReadsOldCullingTypesAsOne)
{
    AnimationClip* walk = WalkClip("walk", 1.0f, kWrapLoop);
    Use({walk});
    animation->SetWrapMode(kWrapPingPong);
    animation->SetPlayAutomatically(false);
    animation->SetAnimatePhysics(true);
    for (int32_t stored : {0, 1, 2, 3})
    {
        animation->SetCullingType(stored);
        // A new buffer for each stored value, so a copy reads nothing left over from the pass
        // before.
        ByteVector bytes;
        {
            MemoryCacheWriter storage(bytes);
            BinaryWriteTransfer write;
            write.GetCachedWriter().InitWrite(storage);
            animation->Transfer(write);
            // Finishes the cached write. The bytes and their size may be used only after this,
            // since the reader below takes bytes.size() as its end.
            write.GetCachedWriter().CompleteWriting();
        }
        auto* copy = static_cast<Animation*>(Object::Produce(Animation::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        MemoryCacheReader storage(bytes);
        BinaryReadTransfer read;
        read.GetCachedReader().InitRead(storage, 0, bytes.size());
        copy->Transfer(read);
        read.GetCachedReader().EndRead();
        // 0 and 1 are kept, while 2 and 3 both come back as 1.
        EXPECT_EQ(copy->GetCullingType(), stored >= 2 ? 1 : stored);
        EXPECT_EQ(copy->GetWrapMode(), kWrapPingPong);
        EXPECT_FALSE(copy->GetPlayAutomatically());
        EXPECT_TRUE(copy->GetAnimatePhysics());
        // The clip is stored as a reference, so the copy finds the same live object and not a
        // second clip.
        EXPECT_EQ(copy->GetClip(), walk);
        EXPECT_EQ(copy->GetStateCount(), 1);
        Object::DestroyImmediate(copy);
    }
    animation->SetCullingType(0);
}

TEST_F(LegacyScene, ACulledComponentWaitsOffScreenAndCatchesUpWhenSeen)
{
    std::string error;
    auto* renderer = static_cast<SpriteRenderer*>(AddComponentFromName(*body, "SpriteRenderer", &error));
    ASSERT_NE(renderer, nullptr) << error;
    Use({WalkClip("walk", 10.0f, kWrapLoop)});
    // With this type the component is updated while one of its renderers is visible. The renderer
    // on Body has not been seen yet, so playing does not put it in the update list.
    animation->SetCullingType(1);
    animation->CrossFade("walk", 0.0f, Animation::kStopAll);
    EXPECT_FALSE(animation->IsVisible());
    EXPECT_FALSE(animation->IsInUpdateList());
    At(1.0);
    EXPECT_EQ(BodyX(), 0.0f);
    // The renderer reports to the component at once, so x must be right without another At.
    renderer->RendererBecameVisible();
    EXPECT_TRUE(animation->IsInUpdateList());
    // Updated at once over the whole time it missed.
    EXPECT_NEAR(BodyX(), 1.0f, 1e-4f);
    renderer->RendererBecameInvisible();
    EXPECT_FALSE(animation->IsInUpdateList());
    // Out of the update list again: the clock moves to 2 but Body stays at 1.
    At(2.0);
    EXPECT_NEAR(BodyX(), 1.0f, 1e-4f);
}

TEST_F(LegacyScene, AClipTheBuilderWritesIsReadBackAndPlaysWithItsEvents)
{
    DataFolderBuilder builder;
    AnimationClipDescription d;
    d.name = "stored";
    d.positions = {Walk("Body", 2.0f)};
    d.events = {Event(1.0f, "middle")};
    ASSERT_NE(AddLegacyAnimationClip(builder, "sharedassets3.assets", d, kWrapLoop), nullptr);
    LogCapture log;
    // Read from the built file rather than taken from the builder's return value, so the test
    // plays what was really stored.
    auto* loaded = dynamic_cast<AnimationClip*>(ReadBuiltObject(builder, "sharedassets3.assets"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(log.Count(), 0u) << log.AllText();
    EXPECT_EQ(loaded->GetAnimationType(), AnimationClip::kLegacyClip);
    EXPECT_EQ(loaded->GetWrapMode(), kWrapLoop);
    Use({loaded});
    ASSERT_TRUE(animation->PlayDefaultAnimation(Animation::kStopAll));
    At(0.5);
    // The step from 0.5 to 1.5 passes the event at 1.0.
    At(1.5);
    EXPECT_NEAR(BodyX(), 1.5f, 1e-4f);
    At(2.5); // looped
    EXPECT_NEAR(BodyX(), 0.5f, 1e-4f);
    // At 2.5 the second pass has reached 0.5, so the event has not come round again and is still
    // listed once.
    EXPECT_EQ(fired, std::vector<std::string>{"middle"});
    // The test read this clip in itself and destroys it here, while its state is still playing.
    DestroyObjectChecked(loaded, true);
    // The state lives on without its clip and drives nothing.
    AnimationState* state = animation->GetState("stored");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetClip(), nullptr);
    // A clip still playing would stand at 1.0 by now; Body stays at the last value written.
    At(3.0);
    EXPECT_NEAR(BodyX(), 0.5f, 1e-4f);
}

// The network views read and write each state as a 12-byte record through
// the registered provider; a weight or time that is not finite is refused,
// and a view asking for more states than there are touches no more.
TEST_F(LegacyScene, TheNetworkProviderCopiesStatesThroughTwelveByteRecords)
{
    auto* provider = dynamic_cast<AnimationStateNetworkProvider*>(GetAnimationStateNetworkProviderInterface());
    ASSERT_NE(provider, nullptr);
    Use({WalkClip("walk", 10.0f, kWrapLoop), WalkClip("run", 10.0f, kWrapLoop)});
    ASSERT_EQ(provider->GetNetworkedAnimationStateCount(*animation), 2);
    animation->CrossFade("walk", 0.0f, Animation::kStopSameLayer);
    At(1.5);
    // Filled with a marker byte and one record longer than the two states need, so an untouched
    // byte can be told from a written one.
    std::vector<uint8_t> records(3 * IAnimationStateNetworkProvider::kRecordSize, 0xAB);
    provider->RetrieveNetworkedAnimationState(*animation, records.data(), 3);
    auto floatAt = [&](size_t offset) {
        float value = 0.0f;
        // Copied out byte by byte, as the vector's bytes are not float objects that could be read
        // through a cast pointer.
        std::memcpy(&value, records.data() + offset, sizeof(float));
        return value;
    };
    // Byte 0 of a record is the enabled flag, a float at 4 the weight and a float at 8 the time.
    // Bytes between the flag and the weight are not written.
    EXPECT_EQ(records[0], 1);
    EXPECT_EQ(records[1], 0xAB);
    EXPECT_EQ(floatAt(4), 1.0f);
    EXPECT_NEAR(floatAt(8), 1.5f, 1e-5f);
    EXPECT_EQ(records[12], 0);
    EXPECT_EQ(records[24], 0xAB) << "a third record was written";

    // The other side: run enabled at time 2 weight 0.5, walk off; then a
    // record with a NaN time and an infinite weight.
    const float half = 0.5f, two = 2.0f, nan = std::nanf(""), inf = INFINITY;
    // The zeros are a valid first record: walk off, with weight 0 and time 0.
    std::vector<uint8_t> incoming(2 * IAnimationStateNetworkProvider::kRecordSize, 0);
    incoming[12] = 1;
    // The second record starts at 12, so its weight is at 12 + 4 = 16 and its time at 12 + 8 = 20.
    std::memcpy(&incoming[16], &half, 4);
    std::memcpy(&incoming[20], &two, 4);
    // Five states are asked for but the buffer holds two records. The count is cut to the
    // component's two states before anything is read, so the read ends at byte 24.
    provider->AssignNetworkedAnimationState(*animation, incoming.data(), 5);
    AnimationState* walk = animation->GetState("walk");
    AnimationState* run = animation->GetState("run");
    EXPECT_FALSE(walk->IsEnabled());
    EXPECT_TRUE(run->IsEnabled());
    EXPECT_EQ(run->GetWeight(), 0.5f);
    EXPECT_NEAR(run->GetTime(), 2.0, 1e-6);
    incoming[12] = 1;
    std::memcpy(&incoming[16], &inf, 4);
    std::memcpy(&incoming[20], &nan, 4);
    provider->AssignNetworkedAnimationState(*animation, incoming.data(), 2);
    // run keeps the values of the previous record: an infinite weight and a NaN time are dropped,
    // not clamped or set to zero.
    EXPECT_EQ(run->GetWeight(), 0.5f);
    EXPECT_NEAR(run->GetTime(), 2.0, 1e-6);
}
