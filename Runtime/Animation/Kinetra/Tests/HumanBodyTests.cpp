/*
 * Checks the constant tables and the naming functions of the human body model against each other
 * and against spelled-out names. The tables map bones, phalanges and goals to muscle or bone
 * numbers, and the naming functions turn such a number into text, so a wrong table entry shows up
 * as a wrong name. Body, hand and combined numbering are covered, with indices outside their
 * ranges. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>
#include <set>
#include <string>
#include "Runtime/Animation/Kinetra/HumanBody.h"
#include "Runtime/Animation/Kinetra/HumanPose.h"

using namespace kinetra;

// Every body muscle is driven by exactly one slot of one bone, and the
// muscle count agrees with the pose record.
TEST(HumanBodyModel, EveryMuscleHasExactlyOneBoneSlot)
{
    // These two hold at compile time, so a count that drifts from the pose record stops the build
    // before a test can run.
    static_assert(kHumanBodyMuscleCount == kHumanMuscleCount);
    static_assert(kHandBodyMuscleCount == kHandMuscleCount);
    int owners[kHumanBodyMuscleCount] = {};
    for (int bone = 0; bone < kHumanBoneCount; ++bone)
        for (int slot = 0; slot < 3; ++slot)
        {
            // A slot holds a muscle number, or -1 when it drives none; such slots are passed over.
            const int muscle = kHumanBoneMuscle[bone][slot];
            if (muscle == -1)
                continue;
            // ASSERT leaves the test at once, which keeps a bad table entry from indexing outside
            // owners at the increment below.
            ASSERT_GE(muscle, 0);
            ASSERT_LT(muscle, kHumanBodyMuscleCount);
            ++owners[muscle];
        }
    for (int muscle = 0; muscle < kHumanBodyMuscleCount; ++muscle)
        EXPECT_EQ(owners[muscle], 1) << MuscleName(muscle);

    // Spot checks against the named muscles: the bone's name leads its muscles'.
    EXPECT_STREQ(MuscleName(kHumanBoneMuscle[kLeftLowerArm][0]), "Left Forearm Stretch");
    EXPECT_STREQ(MuscleName(kHumanBoneMuscle[kRightToes][0]), "Right Toes Up-Down");
    EXPECT_STREQ(MuscleName(kHumanBoneMuscle[kJaw][1]), "Jaw Left-Right");
    EXPECT_STREQ(MuscleName(kHumanBoneMuscle[kChest][2]), "Chest Twist Left-Right");
    EXPECT_EQ(kHumanBoneMuscle[kHips][0], -1);
}

TEST(HumanBodyModel, DefaultMassesSumToTheirDivisor)
{
    float sum = 0.0f;
    for (float mass : kHumanBoneDefaultMass)
        sum += mass;
    // The divisor is a constant of its own, so changing one bone's mass means changing it too. The
    // tolerance absorbs the rounding of the additions.
    EXPECT_NEAR(sum, kHumanBoneDefaultMassSum, 1e-4f);
}

TEST(HumanBodyModel, PhalanxSlotsAndGoalLimbs)
{
    EXPECT_STREQ(FingerMuscleName(kPhalanxMuscle[kProximal][0]), "1 Stretched");
    EXPECT_STREQ(FingerMuscleName(kPhalanxMuscle[kProximal][1]), "Spread");
    EXPECT_STREQ(FingerMuscleName(kPhalanxMuscle[kIntermediate][0]), "2 Stretched");
    EXPECT_STREQ(FingerMuscleName(kPhalanxMuscle[kDistal][0]), "3 Stretched");
    EXPECT_EQ(kPhalanxMuscle[kDistal][1], -1);

    struct Row { int goal; const char* end; const char* top; const char* middle; };
    const Row rows[] = {
        {kLeftFootGoal, "LeftFoot", "LeftUpperLeg", "LeftLowerLeg"},
        {kRightFootGoal, "RightFoot", "RightUpperLeg", "RightLowerLeg"},
        {kLeftHandGoal, "LeftHand", "LeftUpperArm", "LeftLowerArm"},
        {kRightHandGoal, "RightHand", "RightUpperArm", "RightLowerArm"},
    };
    for (const Row& row : rows)
    {
        EXPECT_STREQ(BoneName(kHumanGoalLimb[row.goal].m_EndBone), row.end);
        EXPECT_STREQ(BoneName(kHumanGoalLimb[row.goal].m_TopBone), row.top);
        EXPECT_STREQ(BoneName(kHumanGoalLimb[row.goal].m_MiddleBone), row.middle);
    }
}

TEST(HumanBodyModel, HandNamesComposeSideFingerAndPart)
{
    // Hand muscles run four to a finger, so 5 = 1 * 4 + 1 is Index, Spread. Hand bones run three
    // to a finger, so 14 = 4 * 3 + 2 is Little, Distal.
    EXPECT_EQ(HandMuscleName(false, 5), "Left Index Spread");
    EXPECT_EQ(HandBoneName(true, 14), "Right Little Distal");
    EXPECT_EQ(HandBoneName(false, HandBoneIndex(kThumb, kProximal)), "Left Thumb Proximal");
    EXPECT_EQ(HandMuscleName(false, HandMuscleIndex(kIndex, kFingerStretched2)), "Left Index 2 Stretched");
    // Out of range: the bare prefix.
    EXPECT_EQ(HandBoneName(false, 15), "Left ");
    EXPECT_EQ(HandBoneName(true, -1), "Right ");
    EXPECT_EQ(HandMuscleName(true, 20), "Right ");
    // 24 is one past Jaw, the last body bone. The result must be an empty string and not null,
    // which EXPECT_STREQ tells apart.
    EXPECT_STREQ(BoneName(24), "");
    EXPECT_STREQ(MuscleName(-1), "");
    EXPECT_STREQ(FingerName(5), "");
}

TEST(HumanBodyModel, FullNamingGives54BonesAnd92MusclesInOrder)
{
    std::set<std::string> bones, muscles;
    for (int i = 0; i < kHumanFullBoneCount; ++i)
        bones.insert(HumanFullBoneName(i));
    for (int i = 0; i < kHumanFullMuscleCount; ++i)
        muscles.insert(HumanFullMuscleName(i));
    // A set drops duplicates, so a size equal to the number of indices proves the names distinct.
    EXPECT_EQ(bones.size(), 54u);
    EXPECT_EQ(muscles.size(), 92u);
    EXPECT_EQ(bones.count(""), 0u);
    EXPECT_EQ(muscles.count(""), 0u);

    // The indices sit at the edges of the blocks: body bones end at 23, left hand bones at 38,
    // right hand bones at 53; body muscles end at 51, left hand muscles at 71, right hand muscles
    // at 91. Muscle 58 is 52 + 6, the third muscle of the second finger.
    EXPECT_EQ(HumanFullBoneName(0), "Hips");
    EXPECT_EQ(HumanFullBoneName(23), "Jaw");
    EXPECT_EQ(HumanFullBoneName(24), "Left Thumb Proximal");
    EXPECT_EQ(HumanFullBoneName(38), "Left Little Distal");
    EXPECT_EQ(HumanFullBoneName(39), "Right Thumb Proximal");
    EXPECT_EQ(HumanFullBoneName(53), "Right Little Distal");
    EXPECT_EQ(HumanFullMuscleName(51), "Right Hand In-Out");
    EXPECT_EQ(HumanFullMuscleName(52), "Left Thumb 1 Stretched");
    EXPECT_EQ(HumanFullMuscleName(58), "Left Index 2 Stretched");
    EXPECT_EQ(HumanFullMuscleName(72), "Right Thumb 1 Stretched");
    EXPECT_EQ(HumanFullMuscleName(91), "Right Little 3 Stretched");
    EXPECT_EQ(HumanFullBoneName(54), "");
    EXPECT_EQ(HumanFullMuscleName(92), "");
}
