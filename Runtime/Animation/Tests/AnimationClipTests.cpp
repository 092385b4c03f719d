/*
 * Tests a clip on its own, without a scene: its defaults, writing and reading, time range, events,
 * and the notices it gives to users and legacy states. Small helpers produce clips, keys and
 * events, and callbacks record what a clip reports in global lists that the tests clear before
 * use. Several tests write a clip to bytes and read it back to see what loading repairs or drops.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Transfer/TypeTree.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Times of the events fired so far, in order; filled by RecordClipEvent and cleared for each case.
std::vector<float> g_Fired;

bool RecordClipEvent(AnimationEvent& event, Component&)
{
    g_Fired.push_back(event.time);
    return true;
}

// The caller owns the clip and must end it with Object::DestroyImmediate, as the tests here do.
AnimationClip* NewClip()
{
    return static_cast<AnimationClip*>(Object::Produce(AnimationClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}

AnimationEvent Event(float time)
{
    AnimationEvent event;
    event.time = time;
    event.functionName = "switchToSprite1";
    return event;
}

Keyframe Key(float time, float value)
{
    Keyframe key(time, value);
    key.inSlope = key.outSlope = 0.0f;
    return key;
}
} // namespace

TEST(AnimationClip, AFreshClipHasItsDefaults)
{
    AnimationClip* clip = NewClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetSampleRate(), 60.0f);
    EXPECT_EQ(clip->GetAnimationType(), AnimationClip::kLegacyClip);
    EXPECT_TRUE(clip->GetUseHighQualityCurve());
    EXPECT_FALSE(clip->IsAnimatorMotion());
    EXPECT_EQ(clip->GetMuscleClip(), nullptr);
    // The range is checked after the load step; a clip without curves or events then gets 0 to 1.
    clip->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(clip->GetRange(), std::make_pair(0.0f, 1.0f));
    Object::DestroyImmediate(clip);
}

// Writing a clip that has no constant gives it the default one it writes;
// the clip's size of 0 keeps it hidden from players.
TEST(AnimationClip, WritingAClipWithoutConstantKeepsTheDefaultItWrote)
{
    AnimationClip* clip = NewClip();
    ASSERT_EQ(clip->GetMuscleClipAllocator().GetBlockCount(), 0u);
    const ByteVector first = WriteClipBytes(*clip);
    EXPECT_GE(clip->GetMuscleClipAllocator().GetBlockCount(), 1u);
    EXPECT_EQ(clip->GetMuscleClip(), nullptr);
    EXPECT_EQ(clip->GetMuscleClipSize(), 0u);
    const size_t blocks = clip->GetMuscleClipAllocator().GetBlockCount();
    // Equal bytes and an unchanged block count show that the second write reuses the constant
    // instead of allocating another.
    EXPECT_EQ(WriteClipBytes(*clip), first);
    EXPECT_EQ(clip->GetMuscleClipAllocator().GetBlockCount(), blocks) << "the second write made another constant";
    Object::DestroyImmediate(clip);
}

TEST(AnimationClip, RangeCoversCurvesReferenceFramesAndEvents)
{
    struct Case
    {
        const char* name;
        void (*fill)(AnimationClip&);
        std::pair<float, float> expected;
    };
    // A reference key holds its value for one more frame, so a last key at 1 with 30 frames per
    // second ends the range at 1 + 1/30. An event can extend the range as well: the float curve
    // ends at 2, the event at 5 moves the end to 5.
    const Case cases[] = {
        {"reference keys at 0 and 1 hold one frame at 30 per second",
            [](AnimationClip& c) {
                c.SetSampleRate(30.0f);
                PPtrCurve curve;
                curve.curve.resize(2);
                curve.curve[1].time = 1.0f;
                c.GetPPtrCurves().push_back(curve);
            },
            {0.0f, 1.0f + 1.0f / 30.0f}},
        {"a float curve from -1 to 2 and an event at 5",
            [](AnimationClip& c) {
                FloatCurve curve;
                curve.curve.AddKey(Key(-1.0f, 0.0f));
                curve.curve.AddKey(Key(2.0f, 1.0f));
                c.GetFloatCurves().push_back(curve);
                c.GetEvents().push_back(Event(5.0f));
            },
            {-1.0f, 5.0f}},
        {"a sample rate of 0 is read as 60 for the reference frame",
            [](AnimationClip& c) {
                c.SetSampleRate(0.0f);
                PPtrCurve curve;
                curve.curve.resize(1);
                c.GetPPtrCurves().push_back(curve);
            },
            {0.0f, 1.0f / 60.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationClip* clip = NewClip();
        c.fill(*clip);
        clip->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_FLOAT_EQ(clip->GetRange().first, c.expected.first);
        EXPECT_FLOAT_EQ(clip->GetRange().second, c.expected.second);
        // Dividing by the stored sample rate of 0 would give an infinite end.
        EXPECT_TRUE(std::isfinite(clip->GetRange().second));
        Object::DestroyImmediate(clip);
    }
}

TEST(AnimationClip, FiresTheEventsOfAnInterval)
{
    struct Case
    {
        std::vector<float> events;
        float from;
        float to;
        std::vector<float> fired;
    };
    // The start is exclusive and the end inclusive, except that an interval from 0 also takes an
    // event at 0. So 0 to 0.5 fires 0 and 0.5, 0.2 to 0.7 fires 0.5 and 0.7, and 0.5 to 0.5 fires
    // nothing.
    const Case cases[] = {
        {{0.0f, 0.5f, 0.7f}, 0.0f, 0.5f, {0.0f, 0.5f}},
        {{0.0f, 0.5f, 0.7f}, 0.5f, 0.5f, {}},
        {{0.0f, 0.5f, 0.7f}, 0.2f, 0.7f, {0.5f, 0.7f}},
        // Wrapped: after from, then up to and including to (an event at the
        // wrap's end would otherwise never fire).
        {{0.05f, 0.1f, 0.95f}, 0.9f, 0.1f, {0.95f, 0.05f, 0.1f}},
        // At 0 the next forward interval fires it: not twice.
        {{0.0f, 0.95f}, 0.9f, 0.0f, {0.95f}},
        {{}, 0.0f, 1.0f, {}},
    };
    Transform* target = static_cast<Transform*>(Object::Produce(Transform::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SetAnimationEventFunction(&RecordClipEvent);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        AnimationClip* clip = NewClip();
        for (float time : c.events)
            clip->GetEvents().push_back(Event(time));
        g_Fired.clear();
        // The returned count and the recorded times are both compared; the times also prove the
        // order, which matters when the interval wraps.
        EXPECT_EQ(clip->FireAnimationEvents(c.from, c.to, *target), int(c.fired.size()));
        EXPECT_EQ(g_Fired, c.fired);
        Object::DestroyImmediate(clip);
    }
    // The event function is shared by all clips, so it is taken out again before the next test.
    SetAnimationEventFunction(nullptr);
    Object::DestroyImmediate(target);
}

TEST(AnimationClip, AnUnknownTypeEndsALegacyClipWithoutConstant)
{
    AnimationClip* source = NewClip();
    source->SetAnimationType(5);
    // Two bindings are stored so that the empty list after reading shows they were dropped, not
    // that there were none.
    source->GetBindingConstant().genericBindings.resize(2);
    kinetra::ClipMuscleConstant* constant = source->BeginMuscleClip();
    ASSERT_NE(constant, nullptr);
    // The constant must be complete before the clip is written; otherwise its absence after
    // reading would prove nothing.
    ASSERT_TRUE(source->EndMuscleClip());
    const ByteVector bytes = WriteClipBytes(*source);
    AnimationClip* clip = ReadClipBytes(bytes);
    EXPECT_EQ(clip->GetAnimationType(), AnimationClip::kLegacyClip);
    EXPECT_EQ(clip->GetMuscleClip(), nullptr);
    EXPECT_EQ(clip->GetMuscleClipSize(), 0u);
    EXPECT_TRUE(clip->GetBindingConstant().genericBindings.empty());
    Object::DestroyImmediate(clip);
    Object::DestroyImmediate(source);
}

// Events stored out of time order are sorted on load (firing walks them in
// order); events without a finite time are dropped.
TEST(AnimationClip, LoadedEventsAreInTimeOrder)
{
    AnimationClip* source = NewClip();
    // The NAN event goes, and the rest load as 0.25, 0.25, 0.5, 1.
    for (float time : {0.5f, 0.25f, NAN, 0.25f, 1.0f})
        source->GetEvents().push_back(Event(time));
    // Naming the two events at 0.25 makes their order visible: events with equal times must keep
    // the order they were stored in.
    source->GetEvents()[1].functionName = "first";
    source->GetEvents()[3].functionName = "second";
    LogCapture log;
    AnimationClip* clip = ReadClipBytes(WriteClipBytes(*source));
    ASSERT_EQ(clip->GetEvents().size(), 4u);
    EXPECT_EQ(clip->GetEvents()[0].functionName, "first");
    EXPECT_EQ(clip->GetEvents()[1].functionName, "second");
    EXPECT_EQ(clip->GetEvents()[3].time, 1.0f);
    // The loaded list holds no spare capacity after the drop.
    EXPECT_EQ(clip->GetEvents().capacity(), clip->GetEvents().size());
    EXPECT_EQ(log.Count(), 2u);
    Object::DestroyImmediate(clip);
    Object::DestroyImmediate(source);
}

TEST(AnimationClip, UsersHearWhenTheClipLoadsAndGoes)
{
    AnimationClip* clip = NewClip();
    MotionProbe* user = static_cast<MotionProbe*>(Object::Produce(kMotionProbeClassID, 0, kMemBaseObject, kCreateObjectDefault));
    user->SetName("animator");
    UserList users(user);
    clip->AddObjectUser(users);
    // Cleared after the setup, so the log holds only what the load and the destruction add.
    MotionProbeLog().clear();
    clip->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(MotionProbeLog(), std::vector<std::string>{"animator"});
    Object::DestroyImmediate(clip);
    // The first entry came from loading, the second from destroying the clip, which also empties
    // the user list.
    EXPECT_EQ(MotionProbeLog().size(), 2u);
    EXPECT_EQ(users.GetSize(), 0u);
    Object::DestroyImmediate(user);
}

namespace
{
// The clips passed to RecordChange, in order of the calls.
std::vector<AnimationClip*> g_ChangedCalls;
void RecordChange(AnimationClip* clip, AnimationStateList&) { g_ChangedCalls.push_back(clip); }
} // namespace

// Legacy states link themselves into their clip; the clip tells the legacy
// side when it loads and when it goes, and leaves no state linked to it.
TEST(AnimationClip, LegacyStatesAreToldAndUnlinked)
{
    AnimationClip* clip = NewClip();
    // The nodes hold no state, since only their links are tested. They live on the stack and
    // outlast the clip, so they can be asked afterwards whether they are still in a list.
    ListNode<AnimationState> first(nullptr), second(nullptr);
    clip->GetLegacyStates().push_back(first);
    clip->GetLegacyStates().push_back(second);
    // The legacy playback's own callback goes back afterwards: states of
    // later tests rely on it to drop clips that go.
    const AnimationClipChangedCallback saved = SetAnimationClipChangedCallback(&RecordChange);
    EXPECT_NE(saved, nullptr);
    g_ChangedCalls.clear();
    clip->AwakeFromLoad(kDidLoadFromDisk);
    Object::DestroyImmediate(clip);
    // The setter returns the callback it replaces, so one call restores the saved one and confirms
    // that the recorder was still installed.
    EXPECT_EQ(SetAnimationClipChangedCallback(saved), &RecordChange);
    // Loading passes the clip itself and destruction passes null, so a callback must be ready for
    // a null clip.
    EXPECT_EQ(g_ChangedCalls, (std::vector<AnimationClip*>{clip, nullptr}));
    EXPECT_FALSE(first.IsInList());
    EXPECT_FALSE(second.IsInList());
}

TEST(AnimationClip, DescribesItsFieldsInStoredOrder)
{
    AnimationClip* clip = NewClip();
    TypeTree tree;
    GenerateObjectTypeTree(*clip, tree, 0);
    EXPECT_EQ(tree.m_Type, "AnimationClip");
    EXPECT_EQ(tree.m_Version, 4);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_Name.c_str());
    const std::vector<std::string> expected = {"m_Name", "m_AnimationType", "m_Compressed", "m_UseHighQualityCurve", "m_RotationCurves",
        "m_CompressedRotationCurves", "m_PositionCurves", "m_ScaleCurves", "m_FloatCurves", "m_PPtrCurves", "m_SampleRate", "m_WrapMode",
        "m_Bounds", "m_MuscleClipSize", "m_MuscleClip", "m_ClipBindingConstant", "m_Events"};
    // Whole lists are compared, so a missing, extra or moved field fails as well as a renamed one.
    EXPECT_EQ(names, expected);
    Object::DestroyImmediate(clip);
}
