/*
 * Exercises the operations on whole human poses: subtract and add, mirror, weighted blend, and the
 * masked copy and layer functions. The tests start from the same deterministic pose, run an
 * operation and compare either the whole pose through ExpectSame or single muscles whose values
 * can be worked out by hand. Comparisons with a tolerance cover results that went through
 * quaternion or weighted arithmetic; exact ones cover values that are copied, negated or cleared.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Animation/Kinetra/HumanPose.h"

using namespace kinetra;

namespace
{
// The goals pass the axis (1, 0.5, 0.25), which is longer than one. Normalising makes the result a
// unit quaternion again, though its turn then differs somewhat from angle.
float4 Rotation(float x, float y, float z, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return QuatNormalize(float4(x * s, y * s, z * s, std::cos(angle * 0.5f)));
}

// Body muscles are nonzero and alternate in sign, 0.05 for muscle 4 and -0.06 for muscle 5, so a
// cleared, swapped or negated value can be told from the original. The hands differ in sign and
// scale for the same reason.
HumanPose SomePose()
{
    HumanPose pose;
    for (int m = 0; m < kHumanMuscleCount; ++m)
        pose.m_DoFArray[m] = 0.01f * float(m + 1) * (m % 2 ? -1.0f : 1.0f);
    for (int m = 0; m < kHandMuscleCount; ++m)
    {
        pose.m_LeftHandPose.m_DoFArray[m] = 0.02f * float(m);
        pose.m_RightHandPose.m_DoFArray[m] = -0.03f * float(m);
    }
    pose.m_RootX.t = float4(0.5f, 1.0f, -0.25f, 0.0f);
    pose.m_RootX.q = Rotation(0.0f, 1.0f, 0.0f, 0.7f);
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        pose.m_GoalArray[g].m_X.t = float4(0.1f * float(g + 1), 0.2f, 0.3f * float(g), 0.0f);
        pose.m_GoalArray[g].m_X.q = Rotation(1.0f, 0.5f, 0.25f, 0.3f * float(g + 1));
        pose.m_GoalArray[g].m_WeightT = 0.5f;
    }
    pose.m_LookAtWeight = float4(0.1f, 0.2f, 0.3f, 0.4f);
    return pose;
}

// The fourth lane of translation and scale is not compared.
void ExpectSame(const xform& a, const xform& b, float tolerance, const char* what)
{
    for (int lane = 0; lane < 3; ++lane)
    {
        EXPECT_NEAR((&a.t.x)[lane], (&b.t.x)[lane], tolerance) << what;
        EXPECT_NEAR((&a.s.x)[lane], (&b.s.x)[lane], tolerance) << what;
    }
    // q and -q are the same rotation, hence the absolute value. The dot product falls off with the
    // square of the angle, so a tolerance of 1e-5 admits a difference of about 0.009 radians.
    EXPECT_NEAR(std::fabs(Dot4(a.q, b.q)), 1.0f, tolerance) << what;
}

// Goal weights and the look-at fields are left out, so tests that care about them check them
// separately.
void ExpectSame(const HumanPose& a, const HumanPose& b, float tolerance)
{
    ExpectSame(a.m_RootX, b.m_RootX, tolerance, "root");
    for (int g = 0; g < kHumanGoalCount; ++g)
        ExpectSame(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X, tolerance, "goal");
    for (int m = 0; m < kHumanMuscleCount; ++m)
        EXPECT_NEAR(a.m_DoFArray[m], b.m_DoFArray[m], tolerance) << m;
    for (int m = 0; m < kHandMuscleCount; ++m)
    {
        EXPECT_NEAR(a.m_LeftHandPose.m_DoFArray[m], b.m_LeftHandPose.m_DoFArray[m], tolerance);
        EXPECT_NEAR(a.m_RightHandPose.m_DoFArray[m], b.m_RightHandPose.m_DoFArray[m], tolerance);
    }
}
} // namespace

TEST(HumanPoseOps, SubtractThenAddGivesThePoseBack)
{
    const HumanPose pose = SomePose();
    HumanPose delta;
    SubtractHumanPose(delta, pose, pose);
    ExpectSame(delta.m_RootX, xform(), 1e-5f, "self difference");
    // Exact, because a finite float minus itself is zero; the root above needs a tolerance as its
    // rotation comes from a quaternion product.
    EXPECT_EQ(delta.m_DoFArray[7], 0.0f);
    HumanPose back;
    AddHumanPose(back, delta, pose);
    ExpectSame(back, pose, 1e-5f);
    // Neither touches the look-at or the goal weights.
    EXPECT_EQ(back.m_LookAtWeight.x, 0.0f);
    EXPECT_EQ(back.m_GoalArray[1].m_WeightT, 0.0f);
}

TEST(HumanPoseOps, MirrorTwiceRestoresAndSwapsSides)
{
    const HumanPose pose = SomePose();
    // Mirroring works in place, so the untouched pose is kept to compare with.
    HumanPose mirrored = pose;
    MirrorHumanPose(mirrored);
    // Paired muscles trade values with their sign kept: 18 takes 0.27 from 26, eight further on,
    // and 43 takes 0.35 from 34, nine before it.
    EXPECT_EQ(mirrored.m_DoFArray[18], pose.m_DoFArray[26]);
    EXPECT_EQ(mirrored.m_DoFArray[43], pose.m_DoFArray[34]);
    EXPECT_EQ(mirrored.m_DoFArray[0], pose.m_DoFArray[0]);
    // A central muscle that moves sideways has no partner and changes sign instead, here from
    // -0.02 to 0.02.
    EXPECT_EQ(mirrored.m_DoFArray[1], -pose.m_DoFArray[1]);
    EXPECT_EQ(mirrored.m_DoFArray[12], pose.m_DoFArray[12]);   // eye down-up kept, in place
    EXPECT_EQ(mirrored.m_DoFArray[13], -pose.m_DoFArray[13]);  // eye in-out negated, in place
    EXPECT_EQ(mirrored.m_LeftHandPose.m_DoFArray[3], pose.m_RightHandPose.m_DoFArray[3]);
    EXPECT_EQ(mirrored.m_RootX.t.x, -pose.m_RootX.t.x);
    // Goals 0 and 1, the two feet, swap as well as reflect: goal 0 ends at x = -0.2, from 0.2 on
    // goal 1.
    EXPECT_EQ(mirrored.m_GoalArray[0].m_X.t.x, -pose.m_GoalArray[1].m_X.t.x);
    EXPECT_EQ(mirrored.m_GoalArray[0].m_WeightT, pose.m_GoalArray[0].m_WeightT);
    MirrorHumanPose(mirrored);
    ExpectSame(mirrored, pose, 1e-5f);
}

TEST(HumanPoseOps, BlendFillsMissingWeightWithIdentity)
{
    const HumanPose pose = SomePose();
    const float weight = 0.5f;
    HumanPose out;
    BlendHumanPoses(out, &pose, &weight, 1);
    // The weights add up to 0.5, and the missing half counts as an identity pose: height 1.0
    // becomes 0.5 and muscle 4 goes from 0.05 to 0.025.
    EXPECT_FLOAT_EQ(out.m_RootX.t.y, 0.5f);
    EXPECT_FLOAT_EQ(out.m_DoFArray[4], pose.m_DoFArray[4] * 0.5f);
    const float4 halfway = QuatNormalize(pose.m_RootX.q * 0.5f + float4(0.0f, 0.0f, 0.0f, 0.5f));
    EXPECT_NEAR(Dot4(out.m_RootX.q, halfway), 1.0f, 1e-6f);

    // Two poses in opposite hemispheres of the same rotation still blend it.
    HumanPose flipped = pose;
    // Summed as they stand, 0.5 * q and 0.5 * -q would cancel to zero, so the blend has to bring
    // both into one hemisphere first.
    flipped.m_RootX.q = -flipped.m_RootX.q;
    const HumanPose both[2] = {pose, flipped};
    const float halves[2] = {0.5f, 0.5f};
    BlendHumanPoses(out, both, halves, 2);
    EXPECT_NEAR(std::fabs(Dot4(out.m_RootX.q, pose.m_RootX.q)), 1.0f, 1e-6f);

    // No poses at all: identity rotations, nothing else.
    BlendHumanPoses(out, nullptr, nullptr, 0);
    // The previous blend left values in out, so these checks also show that it is overwritten.
    // With a count of 0 the null arrays must not be read.
    EXPECT_EQ(out.m_GoalArray[2].m_X.q, QuatIdentity());
    EXPECT_EQ(out.m_DoFArray[4], 0.0f);
}

TEST(HumanPoseOps, MasksSelectWhatLayersAndCopiesTouch)
{
    const HumanPose pose = SomePose();
    // Starts filled, so that zeros afterwards prove the unmasked parts are reset and not merely
    // left alone.
    HumanPose out = SomePose();
    HumanPoseMask empty;
    empty.word0 = empty.word1 = 0;
    MaskedCopyHumanPose(out, pose, empty);
    ExpectSame(out.m_RootX, xform(), 0.0f, "empty mask root");
    EXPECT_EQ(out.m_DoFArray[10], 0.0f);

    HumanPoseMask one = empty;
    // Muscle m has bit m + 1. Bits from 32 up live in word1, so bit 57 is its bit 25.
    one.word0 = 1u << 5;            // muscle 4
    one.word1 = 1u << (57 - 32);    // left fingers
    MaskedCopyHumanPose(out, pose, one);
    EXPECT_EQ(out.m_DoFArray[4], pose.m_DoFArray[4]);
    EXPECT_EQ(out.m_DoFArray[5], 0.0f);
    EXPECT_EQ(out.m_LeftHandPose.m_DoFArray[9], pose.m_LeftHandPose.m_DoFArray[9]);
    EXPECT_EQ(out.m_RightHandPose.m_DoFArray[9], 0.0f);

    HumanPose layered = SomePose();
    const HumanPose before = layered;
    HumanPose other;
    LayerBlendHumanPose(layered, other, 0.0f, HumanPoseMask());
    ExpectSame(layered, before, 1e-6f);
    LayerBlendHumanPose(layered, other, 0.25f, one);
    // The other pose has muscle 4 at zero, so 0.05 becomes 0.0375. Outside the mask a layer keeps
    // what was there, unlike the masked copy, which clears it.
    EXPECT_FLOAT_EQ(layered.m_DoFArray[4], 0.75f * before.m_DoFArray[4]);
    EXPECT_EQ(layered.m_DoFArray[6], before.m_DoFArray[6]);
    AddHumanPoseLayer(layered, pose, 1.0f, one);
    // Adding at full weight gives 0.0375 + 0.05 = 0.0875.
    EXPECT_FLOAT_EQ(layered.m_DoFArray[4], 0.75f * before.m_DoFArray[4] + pose.m_DoFArray[4]);

    HumanPoseMask legs;
    EXPECT_TRUE(HumanPoseMaskHasLegs(legs));
    // These are the bits of muscles 18, 25, 26 and 33. Clearing one of them is enough to lose the
    // legs; bit 34 is bit 2 of word1.
    for (int bit : {19, 26, 27, 34})
    {
        HumanPoseMask missing;
        (bit < 32 ? missing.word0 : missing.word1) &= ~(1u << (bit % 32));
        EXPECT_FALSE(HumanPoseMaskHasLegs(missing)) << bit;
    }
    // A quarter turn about y: the sine and cosine of 45 degrees are both 0.707107.
    EXPECT_EQ(HumanGoalAxis(3), float4(0.0f, 0.707107f, 0.0f, 0.707107f));
}
