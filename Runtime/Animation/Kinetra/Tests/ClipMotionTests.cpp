#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Animation/Kinetra/ClipMotion.h"
#include "Runtime/Animation/Kinetra/Tests/ClipTestSupport.h"

using namespace kinetra;
using namespace kinetra_test;

namespace
{
float4 RotY(float a) { return float4(0.0f, std::sin(a * 0.5f), 0.0f, std::cos(a * 0.5f)); }
float4 RotX(float a) { return float4(std::sin(a * 0.5f), 0.0f, 0.0f, std::cos(a * 0.5f)); }

void ExpectNear(const float4& a, const float4& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
void ExpectRotation(const float4& a, const float4& b, float tolerance = 1e-5f)
{
    EXPECT_LT(1.0f - std::fabs(Dot4(a, b)), tolerance) << a.x << " " << a.y << " " << a.z << " " << a.w;
}
void ExpectXform(const xform& a, const xform& b, float tolerance = 1e-5f)
{
    ExpectNear(a.t, b.t, tolerance);
    ExpectRotation(a.q, b.q, tolerance);
}

xform X(float x, float y, float z, float4 q = QuatIdentity())
{
    xform r;
    r.t = float4(x, y, z, 0.0f);
    r.q = QuatNormalize(q);
    return r;
}

// Three frames at 0, 0.5 and 1 seconds of 21 curves: motion (0-6, MotionT.x
// = 2 t), body root (7-13) and the two feet (14-27, fixed below the root).
const xform kRoot[3] = {X(0, 1, 0), X(1, 0.9f, 0.5f, QuatMul(RotY(0.4f), RotX(0.2f))), X(2, 1, 1, RotY(0.8f))};
const xform kLeftFoot = X(0.1f, -0.95f, 0.0f);
const xform kRightFoot = X(-0.1f, -0.8f, 0.0f);
constexpr uint32_t kCurves = 28;

void PutXform(std::vector<float>& frame, int first, const xform& x)
{
    const float v[7] = {x.t.x, x.t.y, x.t.z, x.q.x, x.q.y, x.q.z, x.q.w};
    for (int k = 0; k < 7; ++k)
        frame[size_t(first + k)] = v[k];
}

TestClipCurves HumanCurves()
{
    TestClipCurves curves;
    curves.denseFrames = 3;
    curves.denseCurves = kCurves;
    curves.sampleRate = 2.0f;
    for (int f = 0; f < 3; ++f)
    {
        std::vector<float> frame(kCurves, 0.0f);
        PutXform(frame, 0, X(float(f), 0, 0));
        PutXform(frame, 7, kRoot[f]);
        PutXform(frame, 14, kLeftFoot);
        PutXform(frame, 21, kRightFoot);
        curves.denseSamples.insert(curves.denseSamples.end(), frame.begin(), frame.end());
    }
    return curves;
}

// withMotion binds the motion slots; every clip binds the root and feet.
void Bind(ClipMuscleConstant& c, bool withMotion)
{
    for (int k = 0; k < 7; ++k)
    {
        if (withMotion)
            c.m_IndexArray[kMotionSlotBase + k] = k;
        c.m_IndexArray[kRootSlotBase + k] = 7 + k;
        c.m_IndexArray[kGoalSlotBase + 7 * kLeftFootGoal + k] = 14 + k;
        c.m_IndexArray[kGoalSlotBase + 7 * kRightFootGoal + k] = 21 + k;
    }
    c.m_StartTime = 0.0f;
    c.m_StopTime = 1.0f;
    c.m_StartX = kRoot[0];
    c.m_LeftFootStartX = kLeftFoot;
    c.m_RightFootStartX = kRightFoot;
    c.m_MotionStartX = X(0, 0, 0);
    c.m_MotionStopX = X(2, 0, 0);
}

struct Result
{
    MotionOutput output;
    HumanPose pose;
};

Result Evaluate(TestClip& clip, const ClipLeafInput& input)
{
    Result r;
    ClipMuscleConstant& c = clip.Constant();
    EvaluatePreviousRootAndFeet(c, input, r.output, clip.Memory());
    float normalized = 0.0f, cycles = 0.0f;
    const float time = ClipTimeFromNormalized(input.time, c.m_StartTime, c.m_StopTime, c.m_CycleOffset + input.cycleOffset, c.m_LoopTime,
        input.reverse != 0, normalized, cycles);
    const std::vector<float> values = clip.Sample(time);
    EvaluateHumanClip(c, input, values.data(), uint32_t(values.size()), r.output, r.pose, clip.Memory());
    return r;
}

ClipLeafInput Leaf(float previous, float now)
{
    ClipLeafInput input;
    input.previousTime = previous;
    input.time = now;
    return input;
}
} // namespace

// The delta across the loop point and the half-cycle rule, for the root
// node of a generic avatar and a humanoid clip with motion curves alike.
TEST(ClipMotion, DeltaFollowsTheLoopPoint)
{
    struct Case
    {
        float previous, now;
        bool loop;
        float deltaX; // motion along x: 2 per cycle
    };
    const Case cases[] = {
        {0.9f, 1.1f, true, 0.4f},   // prev → stop, then start → now
        {1.1f, 0.9f, true, -0.4f},  // the reverse composition
        {0.35f, 0.95f, true, -0.8f}, // more than half a cycle: backwards through the loop point
        {0.35f, 0.95f, false, 1.2f}, // no loop: always prev → now
        {0.2f, 0.4f, true, 0.4f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.previous << " → " << c.now << (c.loop ? " loop" : ""));
        TestClip clip(HumanCurves());
        Bind(clip.Constant(), true);
        clip.Constant().m_LoopTime = c.loop;
        xform delta, motion;
        EvaluateRootNodeMotion(clip.Constant(), Leaf(c.previous, c.now), delta, motion, clip.Memory());
        ExpectXform(delta, X(c.deltaX, 0, 0));
        const Result human = Evaluate(clip, Leaf(c.previous, c.now));
        ExpectXform(human.output.m_DX, X(c.deltaX, 0, 0));
        ExpectXform(human.output.m_MotionX, motion);
    }
    // Without a curve on the first motion slot the root node does not move.
    TestClip clip(HumanCurves());
    Bind(clip.Constant(), true);
    clip.Constant().m_IndexArray[kMotionSlotBase] = -1;
    xform delta = X(5, 5, 5), motion = X(5, 5, 5);
    EvaluateRootNodeMotion(clip.Constant(), Leaf(0.2f, 0.4f), delta, motion, clip.Memory());
    ExpectXform(delta, xform());
    ExpectXform(motion, xform());
}

// A clip without motion curves moves with its body root under the
// root-motion settings; what the motion leaves out stays in the pose.
TEST(ClipMotion, DerivedMotionFollowsTheRootMotionSettings)
{
    const float4 yaw = RotY(0.4f);
    struct Case
    {
        const char* what;
        void (*set)(ClipMuscleConstant&);
        xform motion;
    };
    // The body root at 0.5: (1, 0.9, 0.5), yaw 0.4 and tilt 0.2; the start
    // (0.25, 1, 0.125) with yaw 0.1; the left foot 0.95 below the root, turned with it.
    const Case cases[] = {
        {"every flag clear", [](ClipMuscleConstant& c) { c.m_KeepOriginalPositionY = false; }, X(1, 0.9f, 0.5f, yaw)},
        {"defaults: height from the start", [](ClipMuscleConstant&) {}, X(1, -0.1f, 0.5f, yaw)},
        {"loop-blend height kept", [](ClipMuscleConstant& c) { c.m_LoopBlendPositionY = true; }, X(1, 0, 0.5f, yaw)},
        {"loop-blend height", [](ClipMuscleConstant& c) { c.m_LoopBlendPositionY = true; c.m_KeepOriginalPositionY = false; },
            X(1, 1, 0.5f, yaw)},
        {"loop-blend xz kept", [](ClipMuscleConstant& c) { c.m_LoopBlendPositionXZ = true; c.m_KeepOriginalPositionXZ = true; },
            X(0, -0.1f, 0, yaw)},
        {"loop-blend xz", [](ClipMuscleConstant& c) { c.m_LoopBlendPositionXZ = true; }, X(0.25f, -0.1f, 0.125f, yaw)},
        {"xz from the start", [](ClipMuscleConstant& c) { c.m_KeepOriginalPositionXZ = true; }, X(0.75f, -0.1f, 0.375f, yaw)},
        {"loop-blend orientation kept", [](ClipMuscleConstant& c) { c.m_LoopBlendOrientation = true; c.m_KeepOriginalOrientation = true; },
            X(1, -0.1f, 0.5f)},
        {"loop-blend orientation", [](ClipMuscleConstant& c) { c.m_LoopBlendOrientation = true; }, X(1, -0.1f, 0.5f, RotY(0.1f))},
        {"orientation from the start", [](ClipMuscleConstant& c) { c.m_KeepOriginalOrientation = true; }, X(1, -0.1f, 0.5f, RotY(0.3f))},
        {"level and orientation offset",
            [](ClipMuscleConstant& c) {
                c.m_Level = 0.2f;
                c.m_OrientationOffsetY = 30.0f;
            },
            X(1, 0.1f, 0.5f, QuatMul(yaw, RotY(0.5235988f)))},
        {"height from the feet alone",
            [](ClipMuscleConstant& c) {
                c.m_KeepOriginalPositionY = false;
                c.m_HeightFromFeet = true;
            },
            X(1, 0.9f - 0.95f * std::cos(0.2f), 0.5f, yaw)}, // the tilted foot is the lowest
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestClip clip(HumanCurves());
        Bind(clip.Constant(), false);
        clip.Constant().m_StartX = X(0.25f, 1.0f, 0.125f, RotY(0.1f));
        c.set(clip.Constant());
        const Result r = Evaluate(clip, Leaf(0.0f, 0.5f));
        ExpectXform(r.output.m_MotionX, c.motion, 2e-5f);
        // Motion times pose root is the clip's root; the goals ride along.
        ExpectXform(XformMul(r.output.m_MotionX, r.pose.m_RootX), kRoot[1], 2e-5f);
        ExpectXform(XformMul(r.output.m_MotionX, r.pose.m_GoalArray[kLeftFootGoal].m_X), XformMul(kRoot[1], kLeftFoot), 2e-5f);
    }

    // Every flag clear: the pose root keeps no translation and only the tilt.
    TestClip clip(HumanCurves());
    Bind(clip.Constant(), false);
    clip.Constant().m_KeepOriginalPositionY = false;
    const Result r = Evaluate(clip, Leaf(0.0f, 0.5f));
    ExpectXform(r.pose.m_RootX, X(0, 0, 0, RotX(0.2f)));

    // With motion curves the level and orientation offset change nothing.
    TestClip moving(HumanCurves());
    Bind(moving.Constant(), true);
    const Result plain = Evaluate(moving, Leaf(0.0f, 0.5f));
    moving.Constant().m_Level = 0.3f;
    moving.Constant().m_OrientationOffsetY = 45.0f;
    const Result offset = Evaluate(moving, Leaf(0.0f, 0.5f));
    ExpectXform(offset.output.m_MotionX, plain.output.m_MotionX);
    ExpectXform(offset.pose.m_RootX, plain.pose.m_RootX);
}

// Target matching: a target time of exactly 1 uses the stop data; with the
// loop pose a target a cycle ahead is carried one loop forward.
TEST(ClipMotion, TargetsUseTheStopDataAndCarryLoops)
{
    {
        TestClip clip(HumanCurves());
        Bind(clip.Constant(), true);
        clip.Constant().m_DeltaPose.m_RootX = X(-2, 0, -1);
        ClipLeafInput input = Leaf(0.0f, 0.5f);
        input.targetIndex = 1;
        input.targetTime = 1.0f;
        const Result stop = Evaluate(clip, input);
        const xform SR = XformMul(kRoot[0], X(2, 0, 1));
        ExpectXform(stop.output.m_TargetX, InverseMul(X(1, 0, 0), SR));
        input.targetTime = 0.5f;
        const Result half = Evaluate(clip, input);
        ExpectXform(half.output.m_TargetX, InverseMul(X(1, 0, 0), kRoot[1]));
        input.targetIndex = 2;
        const Result foot = Evaluate(clip, input);
        ExpectXform(foot.output.m_TargetX, InverseMul(X(1, 0, 0), XformMul(kRoot[1], kLeftFoot)));
    }
    struct Case
    {
        bool loopPose;
        float targetX;
    };
    // Time 0.6 and target 0.8 with a cycle offset of 0.25: now at 0.85, the
    // target at 0.05 of the next cycle.
    for (const Case& c : {Case{true, 0.4f}, Case{false, -1.6f}})
    {
        TestClip clip(HumanCurves());
        Bind(clip.Constant(), true);
        clip.Constant().m_LoopTime = true;
        clip.Constant().m_LoopBlend = c.loopPose;
        clip.Constant().m_DeltaPose.m_DoFArray[3] = 0.5f;
        ClipLeafInput input = Leaf(0.5f, 0.6f);
        input.cycleOffset = 0.25f;
        input.targetIndex = 0;
        input.targetTime = 0.8f;
        const Result r = Evaluate(clip, input);
        ExpectNear(r.output.m_TargetX.t, float4(c.targetX, 0, 0, 0), 1e-4f);
        // The loop pose adds the normalized time's share of the delta pose's muscles.
        EXPECT_NEAR(r.pose.m_DoFArray[3], c.loopPose ? 0.85f * 0.5f : 0.0f, 1e-5f);
    }
}

// Mirroring by the clip or the leaf; both together cancel.
TEST(ClipMotion, MirrorFlagsCombineByExclusiveOr)
{
    auto run = [](bool clipMirror, bool leafMirror, int32_t targetIndex = 2) {
        TestClip clip(HumanCurves());
        Bind(clip.Constant(), false);
        clip.Constant().m_Mirror = clipMirror;
        ClipLeafInput input = Leaf(0.0f, 0.5f);
        input.mirror = leafMirror ? 1 : 0;
        input.targetIndex = targetIndex;
        input.targetTime = 0.5f;
        return Evaluate(clip, input);
    };
    const Result plain = run(false, false);
    const Result plainRight = run(false, false, 3);
    const Result both = run(true, true);
    ExpectXform(both.pose.m_RootX, plain.pose.m_RootX);
    ExpectXform(both.output.m_DX, plain.output.m_DX);
    ExpectXform(both.output.m_TargetX, plain.output.m_TargetX);
    ExpectXform(both.output.m_PrevLeftFootX, plain.output.m_PrevLeftFootX);

    for (const Result& mirrored : {run(true, false), run(false, true)})
    {
        EXPECT_NEAR(mirrored.pose.m_RootX.t.x, -plain.pose.m_RootX.t.x, 1e-6f);
        EXPECT_NEAR(mirrored.output.m_DX.t.x, -plain.output.m_DX.t.x, 1e-6f);
        EXPECT_NEAR(mirrored.output.m_DX.q.y, -plain.output.m_DX.q.y, 1e-6f);
        // The feet change sides; the target is the other foot's, mirrored.
        EXPECT_NEAR(mirrored.output.m_PrevLeftFootX.t.x, -plain.output.m_PrevRightFootX.t.x, 1e-6f);
        xform other = plainRight.output.m_TargetX;
        other.t.x = -other.t.x;
        other.q = QuatMul(float4(other.q.x, -other.q.y, -other.q.z, other.q.w), float4(0, 1, 0, 0));
        ExpectXform(mirrored.output.m_TargetX, other);
        ExpectXform(mirrored.output.m_MotionX, plain.output.m_MotionX);
    }
}
