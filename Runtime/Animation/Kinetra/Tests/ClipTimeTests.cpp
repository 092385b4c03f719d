/*
 * Checks how playback time becomes clip seconds, how transforms and human poses are put together
 * from curve values, and how motion outputs are blended, copied, interpolated and added. The curve
 * test maps slots of the clip's index array to curves step by step, and each step builds on the
 * earlier mappings. The blending test reuses one output throughout, resetting it where the next
 * operation must start from a neutral value.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Runtime/Animation/Kinetra/ClipTime.h"
#include "Runtime/Animation/Kinetra/Tests/ClipTestSupport.h"

using namespace kinetra;
using namespace kinetra_test;

namespace
{
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

void ExpectNear(const float4& a, const float4& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}

// Normalises q, so callers may pass a rotation of another length; only the x translation is set,
// and the scale is the same on each axis.
xform Make(float tx, float4 q, float sx = 1.0f)
{
    xform x;
    x.t = float4(tx, 0, 0, 0);
    x.q = QuatNormalize(q);
    x.s = float4(sx, sx, sx, sx);
    return x;
}
} // namespace

TEST(ClipTime, NormalizedTimeToClipSeconds)
{
    struct Case
    {
        float normalized;
        float offset;
        bool loop;
        bool reverse;
        float expectedNormalized;
        float expectedCycles;
    };
    // With looping, 2.25 + 0.5 = 2.75 splits into 2 cycles and 0.75, which reverse turns into
    // 0.25. A negative time keeps its sign: -0.25 stays -0.25 and lands at 1.5 seconds, before the
    // clip's start. Without looping the time is clamped, yet the offset still counts towards the
    // cycles: 1.7 + 0.5 gives 2. Non-finite input gives 0 even in reverse.
    const Case cases[] = {
        {1.7f, 0.0f, false, false, 1.0f, 1.0f},
        {-0.2f, 0.0f, false, false, 0.0f, -0.0f},
        {1.7f, 0.5f, false, false, 1.0f, 2.0f}, // no loop: the offset does not move the clip
        {2.25f, 0.5f, true, false, 0.75f, 2.0f},
        {2.25f, 0.5f, true, true, 0.25f, 2.0f},
        {-0.25f, 0.0f, true, false, -0.25f, -0.0f},
        {kNaN, 0.0f, true, false, 0.0f, 0.0f},
        {kInf, 0.0f, true, true, 0.0f, 0.0f},
        {0.5f, -kInf, true, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.normalized << " offset " << c.offset << (c.loop ? " loop" : "") << (c.reverse ? " reverse" : ""));
        // No case expects -9, so an output that is left unwritten fails.
        float normalized = -9.0f;
        float cycles = -9.0f;
        const float seconds = ClipTimeFromNormalized(c.normalized, 2.0f, 4.0f, c.offset, c.loop, c.reverse, normalized, cycles);
        EXPECT_NEAR(normalized, c.expectedNormalized, 1e-6f);
        // The clip runs from 2 to 4 seconds, so normalized 0.75 is 2 + 2 * 0.75 = 3.5.
        EXPECT_NEAR(seconds, 2.0f + 2.0f * c.expectedNormalized, 1e-5f);
        if (std::isfinite(c.offset) && std::isfinite(c.normalized))
        {
            // -0.0f equals 0.0f here, so the sign of a zero cycle count is not checked.
            EXPECT_EQ(cycles, c.expectedCycles);
        }
    }
}

TEST(ClipTime, TransformsFromCurves)
{
    // Curves: MotionT.y = 2 (constant), MotionQ.w = 0 and MotionQ.y = 0: a
    // zero quaternion, which must not become NaN.
    TestClipCurves curves;
    curves.constants = {2.0f, 0.0f, 0.0f};
    TestClip clip(curves);
    // No slot names a curve yet, so the motion must come out as the identity although the clip has
    // three curves.
    EXPECT_FALSE(ClipHasMotionCurves(clip.Constant()));
    xform motion;
    SampleMotionX(motion, clip.Constant(), clip.Memory(), 0.5f);
    ExpectNear(motion.t, float4());
    ExpectNear(motion.q, QuatIdentity());
    // A transform takes seven slots, three for translation and four for rotation, so + 1 is T.y, +
    // 4 is Q.y and + 6 is Q.w. The values assigned are curve numbers.
    clip.Constant().m_IndexArray[kMotionSlotBase + 1] = 0;
    clip.Constant().m_IndexArray[kMotionSlotBase + 4] = 1;
    clip.Constant().m_IndexArray[kMotionSlotBase + 6] = 2;
    EXPECT_TRUE(ClipHasMotionCurves(clip.Constant()));
    SampleMotionX(motion, clip.Constant(), clip.Memory(), 0.5f);
    ExpectNear(motion.t, float4(0, 2, 0, 0));
    ExpectNear(motion.q, QuatIdentity());
    ExpectNear(motion.s, float4(1.0f));

    // A goal rotation from its curve, normalised.
    clip.Constant().m_IndexArray[kGoalSlotBase + 7 * kRightFootGoal + 5] = 0;
    xform goal;
    SampleGoalX(goal, clip.Constant(), clip.Memory(), 0.5f, kRightFootGoal);
    // Slot + 5 is Q.z, which reads 2 from curve 0. The unmapped w counts as 1, so (0, 0, 2, 1) is
    // normalised to about (0, 0, 0.894, 0.447).
    ExpectNear(goal.q, QuatNormalize(float4(0, 0, 2, 1)));

    HumanPose pose;
    // These values are handed over directly, so the slots index this row of three and not the
    // clip's own constants.
    const float values[] = {0.25f, 0.0f, 1.0f};
    clip.Constant().m_IndexArray[kMuscleSlotBase + 3] = 0;
    clip.Constant().m_IndexArray[kRightHandSlotBase + 19] = 2;
    clip.Constant().m_IndexArray[kRootSlotBase + 2] = 7; // beyond the row: reads as missing
    HumanPoseFromClipValues(clip.Constant(), values, 3, pose);
    EXPECT_EQ(pose.m_DoFArray[3], 0.25f);
    EXPECT_EQ(pose.m_RightHandPose.m_DoFArray[19], 1.0f);
    EXPECT_EQ(pose.m_RootX.t.z, 0.0f);
}

TEST(ClipTime, MotionOutputBlending)
{
    const HumanPoseMask full;
    MotionOutput a;
    a.m_DX = Make(1.0f, float4(0, 0.6f, 0, 0.8f));
    a.m_MotionX = Make(2.0f, float4(0, 0, 0, 1));
    a.m_GravityWeight = 1.0f;
    MotionOutput b;
    b.m_DX = Make(3.0f, float4(0, -0.6f, 0, -0.8f)); // the same rotation as a's, other hemisphere
    b.m_MotionX = Make(4.0f, float4(0, 0, 0, 1));
    b.m_GravityWeight = 0.0f;
    const MotionOutput* inputs[] = {&a, &b};

    MotionOutput out;
    const float halves[] = {0.5f, 0.5f};
    BlendMotionOutputs(inputs, halves, 2, out, true, false, full);
    EXPECT_FLOAT_EQ(out.m_DX.t.x, 2.0f);
    // The two quaternions have opposite signs, so a plain half-and-half sum would cancel to zero;
    // the blend has to bring them into one hemisphere first.
    ExpectNear(out.m_DX.q, a.m_DX.q);
    EXPECT_FLOAT_EQ(out.m_GravityWeight, 0.5f);
    // Excluded members keep the reset values; every rotation is a rotation.
    ExpectNear(out.m_PrevRootX.q, QuatIdentity());

    // Weights summing to 0 leave the gravity weight as the raw sum.
    const float opposite[] = {1.0f, -1.0f};
    BlendMotionOutputs(inputs, opposite, 2, out, true, false, full);
    // The sum is 1 * 1 + 0 * -1 = 1, with no division by the total weight of 0.
    EXPECT_FLOAT_EQ(out.m_GravityWeight, 1.0f);
    const float zero[] = {0.0f, 0.0f};
    BlendMotionOutputs(inputs, zero, 2, out, true, false, full);
    ExpectNear(out.m_DX.q, QuatIdentity());

    // Human flag without motion: the delta follows the root bit only.
    HumanPoseMask noRoot;
    // Bit 0 of word0 is the root bit; the rest of the mask stays set.
    noRoot.word0 &= ~1u;
    ResetMotionOutput(out);
    CopyMotionOutput(out, a, false, true, noRoot);
    EXPECT_EQ(out.m_DX.t.x, 0.0f);
    CopyMotionOutput(out, a, false, true, full);
    EXPECT_EQ(out.m_DX.t.x, 1.0f);
    // a holds 2 here, but without the motion flag m_MotionX is not copied.
    EXPECT_EQ(out.m_MotionX.t.x, 0.0f);

    // Lerp and add.
    ResetMotionOutput(out);
    LerpMotionOutput(out, b, 0.25f, true, false, full);
    // A quarter of the way from the reset 0 to b's 3.
    EXPECT_FLOAT_EQ(out.m_DX.t.x, 0.75f);
    EXPECT_FLOAT_EQ(out.m_GravityWeight, 0.0f);
    ResetMotionOutput(out);
    AddMotionOutput(out, a, 0.0f, true, false, full);
    ExpectNear(out.m_DX.q, QuatIdentity());
    EXPECT_EQ(out.m_DX.t.x, 0.0f);
    // The add at weight 0 left the output neutral, so this one must give exactly a's rotation and
    // gravity weight.
    AddMotionOutput(out, a, 1.0f, true, false, full);
    ExpectNear(out.m_DX.q, a.m_DX.q);
    EXPECT_FLOAT_EQ(out.m_GravityWeight, 1.0f);
}
