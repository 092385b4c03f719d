#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include "Runtime/Animation/Kinetra/HumanIK.h"
#include "Runtime/Animation/Kinetra/HumanSkeleton.h"
#include "Tools/DataBuilder/HumanoidAvatarBuilder.h"
#include "Runtime/Animation/Tests/PoseErrors.h"

using namespace kinetra;

namespace
{
float Length(const float4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float4 Sub(const float4& a, const float4& b) { return float4(a.x - b.x, a.y - b.y, a.z - b.z, 0.0f); }
float Angle(const float4& a, const float4& b)
{
    const float c = (a.x * b.x + a.y * b.y + a.z * b.z) / (Length(a) * Length(b));
    return std::acos(c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c));
}
bool Finite(const SkeletonPose& pose)
{
    for (uint32_t i = 0; i < pose.m_Count; ++i)
        for (const float4* v : {&pose.m_X[i].t, &pose.m_X[i].q, &pose.m_X[i].s})
            if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z) || !std::isfinite(v->w))
                return false;
    return true;
}

// A left arm with identity joint frames whose muscle values are angles in
// radians: root, hips, upper arm, lower arm and hand, straight along x.
struct Arm
{
    static constexpr int32_t kTop = 2, kMiddle = 3, kEnd = 4;
    memory::ChainedAllocator allocator;
    Human* human = memory::Construct<Human>(allocator, 16);
    Skeleton* skeleton = CreateSkeleton(5, 3, allocator);
    SkeletonPose* reference = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* local = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(*skeleton, allocator);

    Arm()
    {
        const float4 offsets[] = {{0, 0, 0, 0}, {0, 1, 0, 0}, {0.2f, 0.4f, 0, 0}, {0.3f, 0, 0, 0}, {0.25f, 0, 0, 0}};
        for (int32_t n = 0; n < 5; ++n)
        {
            skeleton->m_Node[n].m_ParentId = n - 1;
            skeleton->m_Node[n].m_AxesId = n >= 2 ? n - 2 : -1;
            reference->m_X[n].t = offsets[n];
        }
        for (uint32_t a = 0; a < 3; ++a)
        {
            skeleton->m_AxesArray[a].m_Limit.m_Min = float4(-1, -1, -1, 0);
            skeleton->m_AxesArray[a].m_Limit.m_Max = float4(1, 1, 1, 0);
        }
        human->m_Skeleton.Set(skeleton);
        human->m_SkeletonPose.Set(reference);
        human->m_HumanBoneIndex[kHips] = 1;
        human->m_HumanBoneIndex[kLeftUpperArm] = kTop;
        human->m_HumanBoneIndex[kLeftLowerArm] = kMiddle;
        human->m_HumanBoneIndex[kLeftHand] = kEnd;
        CopySkeletonPose(*reference, *local);
        Globals();
    }
    void Globals() { ComputeGlobalPose(*skeleton, *local, *global); }
    void SetMuscles(int32_t node, const float4& m)
    {
        SetNodeMuscles(*skeleton, *local, m, node);
        Globals();
    }
    float4 Muscles(int32_t node) const { return GetNodeMuscles(*skeleton, *local, node); }
    float4 Position(int32_t node) const { return global->m_X[node].t; }
};

// The data builder's humanoid with its own poses.
struct Figure
{
    memory::ChainedAllocator allocator;
    AvatarConstant* avatar = BuildHumanoidAvatarConstant(allocator);
    Human& human = *avatar->m_Human;
    const Skeleton& skeleton = *human.m_Skeleton;
    SkeletonPose* local = CreateSkeletonPose(skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(skeleton, allocator);
    HumanPose scratch;

    int32_t Node(int bone) const { return human.m_HumanBoneIndex[bone]; }
    float4 Position(int bone) const { return global->m_X[Node(bone)].t; }
    void Pose(const HumanPose& pose, const xform& avatarRoot = xform())
    {
        HumanPoseToSkeleton(human, pose, nullptr, avatarRoot, scratch, *local, *global);
    }
};

HumanPose RandomPose(std::mt19937& random, float range)
{
    std::uniform_real_distribution<float> muscle(-range, range);
    HumanPose pose;
    for (float& value : pose.m_DoFArray)
        value = muscle(random);
    pose.m_RootX.t = float4(muscle(random), 1.0f + muscle(random), muscle(random), 0.0f);
    pose.m_RootX.q = QuatNormalize(float4(muscle(random), muscle(random), muscle(random), 2.0f));
    return pose;
}
} // namespace

// The limb lengthens smoothly from 1 - s of its length to at most 1 + s.
TEST(HumanIK, LimbStretchFollowsTheReachRatio)
{
    struct Case
    {
        float ratio, stretch, factor;
    };
    const Case cases[] = {
        {1.025f, 0.05f, 1.028125f}, {1.05f, 0.05f, 1.05f}, {3.0f, 0.05f, 1.05f}, {0.95f, 0.05f, 1.0f},
        {0.5f, 0.05f, 1.0f},        {1.5f, 0.0f, 1.0f},    {1.0f, 0.1f, 1.025f},
    };
    for (const Case& c : cases)
    {
        Arm arm;
        const float4 top = arm.Position(Arm::kTop);
        const float4 target = top + float4(0.55f * c.ratio, 0.0f, 0.0f, 0.0f);
        LimbStretch(Arm::kTop, Arm::kMiddle, Arm::kEnd, target, c.stretch, *arm.local, *arm.global);
        EXPECT_NEAR(arm.local->m_X[Arm::kMiddle].t.x, 0.3f * c.factor, 1e-6f) << c.ratio;
        EXPECT_NEAR(arm.local->m_X[Arm::kEnd].t.x, 0.25f * c.factor, 1e-6f) << c.ratio;
        EXPECT_EQ(arm.local->m_X[Arm::kTop].t.x, 0.2f);
    }
}

// A reachable goal is met within 1e-3 from a straight or a bent limb; an
// unreachable one is reported and leaves the limb stretched toward it.
TEST(HumanIK, TwoBoneIKReachesGoalsOrStretchesTowardThem)
{
    struct Case
    {
        const char* what;
        float4 offset;     // goal from the top node
        float startBend;   // lower-arm bend muscle before solving
        bool reachable;
    };
    const Case cases[] = {
        {"straight, down and out", float4(0.28f, -0.28f, 0.0f, 0.0f), 0.0f, true},
        {"straight, forward", float4(0.1f, 0.2f, 0.3f, 0.0f), 0.0f, true},
        {"bent, close", float4(0.05f, 0.1f, -0.1f, 0.0f), 0.8f, true},
        {"bent, almost straight", float4(0.0f, -0.54f, 0.0f, 0.0f), -0.6f, true},
        {"straight, exactly the limb's length", float4(0.55f, 0.0f, 0.0f, 0.0f), 0.0f, true},
        {"too far", float4(2.0f, 1.0f, 0.5f, 0.0f), 0.4f, false},
        {"too far, straight", float4(-1.0f, 0.0f, 0.0f, 0.0f), 0.0f, false},
        {"closer than the bones allow", float4(0.01f, 0.0f, 0.0f, 0.0f), 0.5f, false},
        {"at the top node", float4(0.0f, 0.0f, 0.0f, 0.0f), 0.5f, false},
    };
    for (const Case& c : cases)
    {
        Arm arm;
        arm.SetMuscles(Arm::kMiddle, float4(0.0f, 0.0f, c.startBend, 0.0f));
        const float4 top = arm.Position(Arm::kTop);
        const float4 goal = top + c.offset;
        const bool met = TwoBoneIK(*arm.skeleton, Arm::kTop, Arm::kMiddle, Arm::kEnd, goal, 1.0f, *arm.local, *arm.global);
        EXPECT_EQ(met, c.reachable) << c.what;
        ASSERT_TRUE(Finite(*arm.local)) << c.what;
        ASSERT_TRUE(Finite(*arm.global)) << c.what;
        // The global pose is kept in step with the local one.
        SkeletonPose* check = CreateSkeletonPose(*arm.skeleton, arm.allocator);
        ComputeGlobalPose(*arm.skeleton, *arm.local, *check);
        EXPECT_LT(PoseDistance(check->m_X[Arm::kEnd].t, arm.Position(Arm::kEnd)), 1e-5f) << c.what;
        if (c.reachable)
            EXPECT_LT(PoseDistance(arm.Position(Arm::kEnd), goal), 1e-3f) << c.what;
        else if (Length(c.offset) > 0.55f)
        {
            // Fully stretched along the line to the goal.
            EXPECT_NEAR(PoseDistance(arm.Position(Arm::kEnd), top), 0.55f, 1e-3f) << c.what;
            EXPECT_LT(Angle(Sub(arm.Position(Arm::kEnd), top), c.offset), 1e-3f) << c.what;
        }
    }
}

// The weight blends the bend (middle joint, quaternion blend) and the aim
// (top bone, with 1 - (1 - w)^4 of its correction).
TEST(HumanIK, TwoBoneIKWeightBlendsTheSolution)
{
    const float4 offset(0.2f, -0.3f, 0.1f, 0.0f);
    Arm full;
    full.SetMuscles(Arm::kMiddle, float4(0.1f, 0.0f, 0.3f, 0.0f));
    const float4 qMid0 = full.local->m_X[Arm::kMiddle].q;
    const float4 qTop0 = full.local->m_X[Arm::kTop].q;
    TwoBoneIK(*full.skeleton, Arm::kTop, Arm::kMiddle, Arm::kEnd, full.Position(Arm::kTop) + offset, 1.0f, *full.local, *full.global);
    const float4 qMidFull = full.local->m_X[Arm::kMiddle].q;

    Arm half;
    half.SetMuscles(Arm::kMiddle, float4(0.1f, 0.0f, 0.3f, 0.0f));
    TwoBoneIK(*half.skeleton, Arm::kTop, Arm::kMiddle, Arm::kEnd, half.Position(Arm::kTop) + offset, 0.5f, *half.local, *half.global);
    const float4 expected = QuatNormalize((qMid0 + qMidFull) * 0.5f);
    EXPECT_LT(RotationError(half.local->m_X[Arm::kMiddle].q, expected), 1e-6f);
    EXPECT_GT(RotationError(half.local->m_X[Arm::kTop].q, qTop0), 1e-6f);

    Arm none;
    none.SetMuscles(Arm::kMiddle, float4(0.1f, 0.0f, 0.3f, 0.0f));
    TwoBoneIK(*none.skeleton, Arm::kTop, Arm::kMiddle, Arm::kEnd, none.Position(Arm::kTop) + offset, 0.0f, *none.local, *none.global);
    EXPECT_LT(RotationError(none.local->m_X[Arm::kMiddle].q, qMid0), 1e-6f);
    EXPECT_LT(RotationError(none.local->m_X[Arm::kTop].q, qTop0), 1e-6f);
}

// A keeps f of its roll, B (same roll axis) takes the rest and keeps its
// global rotation.
TEST(HumanIK, DistributeTwistMovesRollToTheChild)
{
    struct Case
    {
        float rollA, rollB, factor, wantA, wantB;
    };
    const Case cases[] = {
        {0.6f, 0.4f, 0.5f, 0.3f, 0.7f},
        {0.6f, 0.4f, 1.0f, 0.6f, 0.4f},
        {0.6f, 0.4f, 0.0f, 0.0f, 1.0f},
        {-0.5f, 0.1f, 0.25f, -0.125f, -0.275f},
    };
    for (const Case& c : cases)
    {
        Arm arm;
        arm.SetMuscles(Arm::kMiddle, float4(c.rollA, 0.0f, 0.0f, 0.0f));
        arm.SetMuscles(Arm::kEnd, float4(c.rollB, 0.0f, 0.0f, 0.0f));
        const float4 handBefore = arm.global->m_X[Arm::kEnd].q;
        DistributeTwist(*arm.skeleton, Arm::kMiddle, Arm::kEnd, c.factor, *arm.local, *arm.global);
        EXPECT_NEAR(arm.Muscles(Arm::kMiddle).x, c.wantA, 1e-5f) << c.factor;
        EXPECT_NEAR(arm.Muscles(Arm::kEnd).x, c.wantB, 1e-5f) << c.factor;
        EXPECT_LT(RotationError(arm.global->m_X[Arm::kEnd].q, handBefore), 1e-6f) << c.factor;
    }
}

// With identity joint frames a rotation goal's roll goes to the lower arm;
// the twist pass then hands (1 - forearm twist) of it back to the hand.
TEST(HumanIK, RotationGoalRollGoesToTheLowerArmAndTwistHandsItBack)
{
    Arm arm;
    arm.SetMuscles(Arm::kTop, float4(0.0f, 0.2f, 0.3f, 0.0f));
    arm.SetMuscles(Arm::kMiddle, float4(0.0f, 0.0f, 0.5f, 0.0f));
    HumanPose pose;
    HumanGoal& goal = pose.m_GoalArray[kLeftHandGoal];
    goal.m_X.q = QuatMul(arm.global->m_X[Arm::kEnd].q, AxisAngle(1, 0, 0, 0.6f));
    goal.m_WeightR = 1.0f;
    ASSERT_TRUE(HumanPoseHasIK(pose));
    const float4 handPosition = arm.Position(Arm::kEnd);
    EXPECT_TRUE(HumanIKPass(*arm.human, pose, *arm.local, *arm.global));
    EXPECT_LT(RotationError(arm.global->m_X[Arm::kEnd].q, goal.m_X.q), 1e-6f);
    EXPECT_NEAR(arm.Muscles(Arm::kMiddle).x, 0.6f, 1e-4f);
    EXPECT_NEAR(arm.Muscles(Arm::kMiddle).z, 0.5f, 1e-4f);
    EXPECT_NEAR(arm.Muscles(Arm::kEnd).x, 0.0f, 1e-4f);
    // A pure roll of the lower arm about its bone: the hand stays where it was.
    EXPECT_LT(PoseDistance(arm.Position(Arm::kEnd), handPosition), 1e-5f);

    arm.human->m_ForeArmTwist = 0.25f;
    HumanTwistPass(*arm.human, *arm.local, *arm.global);
    EXPECT_NEAR(arm.Muscles(Arm::kMiddle).x, 0.15f, 1e-4f);
    EXPECT_NEAR(arm.Muscles(Arm::kEnd).x, 0.45f, 1e-4f);
    EXPECT_LT(RotationError(arm.global->m_X[Arm::kEnd].q, goal.m_X.q), 1e-6f);

    ClearHumanPoseIK(pose);
    EXPECT_FALSE(HumanPoseHasIK(pose));
}

// The flow from a human pose places the body so that its centre of mass
// and body rotation are the root's, node 0 holds the root, and the muscles
// read back from the skeleton are the pose's (within 1e-4).
TEST(HumanIK, HumanPoseToSkeletonPlacesTheBodyOnTheRoot)
{
    struct Case
    {
        xform avatarRoot;
        float scale;
    };
    xform moved;
    moved.t = float4(1.0f, -0.5f, 2.0f, 0.0f);
    moved.q = AxisAngle(0.0f, 1.0f, 0.0f, 1.2f);
    const Case cases[] = {{xform(), 1.0f}, {moved, 1.0f}, {moved, 1.3f}};
    std::mt19937 random(174);
    for (const Case& c : cases)
        for (int round = 0; round < 5; ++round)
        {
            Figure figure;
            figure.human.m_Scale = c.scale;
            const HumanPose pose = RandomPose(random, 0.8f);
            figure.Pose(pose, c.avatarRoot);
            xform root = pose.m_RootX;
            root.t = root.t * c.scale;
            root = XformMul(c.avatarRoot, root);
            ASSERT_TRUE(Finite(*figure.global));
            EXPECT_LT(PoseDistance(figure.global->m_X[0].t, root.t), 1e-5f);
            EXPECT_LT(RotationError(figure.global->m_X[0].q, root.q), 1e-6f);
            EXPECT_LT(PoseDistance(HumanCenterOfMass(figure.human, *figure.global), root.t), 1e-4f);
            EXPECT_LT(RotationError(HumanBodyRotation(figure.human, *figure.global), root.q), 1e-5f);
            EXPECT_LT(PoseDistance(figure.scratch.m_RootX.t, root.t), 1e-5f);

            // The figure has no shoulders: their muscles went to the upper arms.
            HumanPose folded = pose;
            FoldMissingBoneMuscles(figure.human, folded);
            HumanPose read;
            HumanSkeletonToMuscles(figure.human, *figure.local, read);
            for (int bone = 1; bone < kHumanBoneCount; ++bone)
                for (int slot = 0; slot < 3; ++slot)
                {
                    const int m = kHumanBoneMuscle[bone][slot];
                    if (m >= 0 && figure.Node(bone) >= 0)
                    {
                        EXPECT_NEAR(read.m_DoFArray[m], folded.m_DoFArray[m], 1e-4f) << MuscleName(m);
                    }
                }
        }
}

// A second pose's muscles are laid over the placed body: the muscles read
// back are the second pose's, node 0 still holds the first pose's root.
TEST(HumanIK, HumanPoseToSkeletonLaysASecondPosesMuscles)
{
    std::mt19937 random(17);
    const HumanPose first = RandomPose(random, 0.6f);
    const HumanPose second = RandomPose(random, 0.6f);
    Figure figure;
    HumanPoseToSkeleton(figure.human, first, &second, xform(), figure.scratch, *figure.local, *figure.global);
    HumanPose folded = second;
    FoldMissingBoneMuscles(figure.human, folded);
    HumanPose read;
    HumanSkeletonToMuscles(figure.human, *figure.local, read);
    for (int bone = 1; bone < kHumanBoneCount; ++bone)
        for (int slot = 0; slot < 3; ++slot)
        {
            const int m = kHumanBoneMuscle[bone][slot];
            if (m >= 0 && figure.Node(bone) >= 0)
            {
                EXPECT_NEAR(read.m_DoFArray[m], folded.m_DoFArray[m], 1e-4f) << MuscleName(m);
            }
        }
    EXPECT_LT(PoseDistance(figure.global->m_X[0].t, first.m_RootX.t), 1e-6f);
    EXPECT_LT(RotationError(figure.global->m_X[0].q, first.m_RootX.q), 1e-6f);
}

// Goals move with the root into the avatar's frame; a foot goal is moved
// back along its rotation by the foot's length (times the avatar's scale).
TEST(HumanIK, GoalsAreExpressedForTheFootAndHandNodes)
{
    Figure figure;
    figure.human.m_Scale = 1.5f;
    xform avatarRoot;
    avatarRoot.t = float4(1.0f, 0.0f, 0.0f, 0.0f);
    avatarRoot.s = float4(2.0f, 2.0f, 2.0f, 1.0f);
    HumanPose pose;
    const float4 quarterY = AxisAngle(0.0f, 1.0f, 0.0f, 1.5707964f);
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        pose.m_GoalArray[g].m_X.t = float4(0.1f, 0.0f, 0.2f, 0.0f);
        pose.m_GoalArray[g].m_X.q = quarterY;
        pose.m_GoalArray[g].m_WeightT = 0.5f;
    }
    figure.Pose(pose, avatarRoot);
    const float footLength = figure.skeleton.m_AxesArray[figure.skeleton.m_Node[figure.Node(kLeftFoot)].m_AxesId].m_Length;
    ASSERT_GT(footLength, 0.0f);
    // (1, 0, 0) + 2 * 1.5 * (0.1, 0, 0.2); the foot's x axis turned to -z.
    const float4 hand(1.3f, 0.0f, 0.6f, 0.0f);
    const float4 foot = hand + float4(0.0f, 0.0f, 2.0f * footLength, 0.0f);
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        const float4 want = g == kLeftFootGoal || g == kRightFootGoal ? foot : hand;
        EXPECT_LT(PoseDistance(figure.scratch.m_GoalArray[g].m_X.t, want), 1e-5f) << g;
        EXPECT_LT(RotationError(figure.scratch.m_GoalArray[g].m_X.q, quarterY), 1e-6f) << g;
        EXPECT_EQ(figure.scratch.m_GoalArray[g].m_WeightT, 0.5f) << g;
    }
}

// The four limbs of the data builder's humanoid reach goals taken from
// another pose; a goal out of reach is reported and stretches the limb.
TEST(HumanIK, HumanIKPassReachesTheFourLimbGoals)
{
    std::mt19937 random(1174);
    for (int round = 0; round < 8; ++round)
    {
        const HumanPose start = RandomPose(random, 0.5f);
        // Another pose of the limbs on the same trunk: the limbs' tops stay
        // where they are, so every goal is within reach.
        HumanPose other = RandomPose(random, 0.5f);
        other.m_RootX = start.m_RootX;
        for (int m = 0; m < 19; ++m)
            other.m_DoFArray[m] = start.m_DoFArray[m];
        Figure target;
        target.Pose(other);
        Figure figure;
        figure.Pose(start);
        HumanPose pose = start;
        for (int g = 0; g < kHumanGoalCount; ++g)
        {
            pose.m_GoalArray[g].m_X.t = target.Position(kHumanGoalLimb[g].m_EndBone);
            pose.m_GoalArray[g].m_WeightT = 1.0f;
        }
        EXPECT_TRUE(HumanIKPass(figure.human, pose, *figure.local, *figure.global)) << round;
        ASSERT_TRUE(Finite(*figure.global));
        ComputeGlobalPose(figure.skeleton, *figure.local, *figure.global);
        for (int g = 0; g < kHumanGoalCount; ++g)
            EXPECT_LT(PoseDistance(figure.Position(kHumanGoalLimb[g].m_EndBone), pose.m_GoalArray[g].m_X.t), 1e-3f) << round << " " << g;
    }

    Figure figure;
    HumanPose pose;
    pose.m_RootX.t = float4(0.0f, 1.0f, 0.0f, 0.0f);
    figure.Pose(pose);
    const float4 shoulder = figure.Position(kRightUpperArm);
    const float armLength = PoseDistance(figure.Position(kRightLowerArm), shoulder) +
                            PoseDistance(figure.Position(kRightHand), figure.Position(kRightLowerArm));
    pose.m_GoalArray[kRightHandGoal].m_X.t = float4(-5.0f, 3.0f, 1.0f, 0.0f);
    pose.m_GoalArray[kRightHandGoal].m_WeightT = 1.0f;
    EXPECT_FALSE(HumanIKPass(figure.human, pose, *figure.local, *figure.global));
    ASSERT_TRUE(Finite(*figure.global));
    ComputeGlobalPose(figure.skeleton, *figure.local, *figure.global);
    const float4 reach = Sub(figure.Position(kRightHand), shoulder);
    EXPECT_NEAR(Length(reach), armLength * (1.0f + figure.human.m_ArmStretch), 1e-3f);
    EXPECT_LT(Angle(reach, Sub(pose.m_GoalArray[kRightHandGoal].m_X.t, shoulder)), 1e-3f);
}

// A rotation goal on the humanoid's own (non-identity) joint frames: the
// hand takes the goal rotation, the lower arm changes by a roll only.
TEST(HumanIK, RotationGoalOnTheHumanoidRollsTheLowerArm)
{
    Figure figure;
    std::mt19937 random(11);
    const HumanPose start = RandomPose(random, 0.4f);
    figure.Pose(start);
    const int32_t hand = figure.Node(kLeftHand), lower = figure.Node(kLeftLowerArm);
    HumanPose pose = start;
    HumanGoal& goal = pose.m_GoalArray[kLeftHandGoal];
    goal.m_X.q = QuatNormalize(QuatMul(AxisAngle(0.0f, 0.0f, 1.0f, 0.5f), BoneToAxesRotation(figure.human, hand, figure.global->m_X[hand].q)));
    goal.m_WeightR = 1.0f;
    const float4 lowerBefore = figure.global->m_X[lower].q;
    EXPECT_TRUE(HumanIKPass(figure.human, pose, *figure.local, *figure.global));
    EXPECT_LT(RotationError(BoneToAxesRotation(figure.human, hand, figure.global->m_X[hand].q), goal.m_X.q), 1e-5f);
    // Whatever the lower arm turned by is a rotation about its own bone axis.
    const float4 turn = QuatMul(figure.global->m_X[lower].q, QuatConj(lowerBefore));
    const float4 axis = QuatRotate(QuatMul(figure.global->m_X[lower].q, figure.skeleton.m_AxesArray[figure.skeleton.m_Node[lower].m_AxesId].m_PostQ),
                                   float4(1.0f, 0.0f, 0.0f, 0.0f));
    const float4 turnVector(turn.x, turn.y, turn.z, 0.0f);
    if (Length(turnVector) > 1e-4f)
    {
        EXPECT_LT(Length(Sub(turnVector, axis * (turnVector.x * axis.x + turnVector.y * axis.y + turnVector.z * axis.z))), 1e-4f);
    }
    // The pose stays in step with its locals.
    SkeletonPose* check = CreateSkeletonPose(figure.skeleton, figure.allocator);
    ComputeGlobalPose(figure.skeleton, *figure.local, *check);
    EXPECT_LT(RotationError(check->m_X[hand].q, figure.global->m_X[hand].q), 1e-6f);
}

// Head look-at: with full head weight the head looks at the target; with a
// clamp the look direction turns no further than the clamp angle allows.
TEST(HumanIK, LookAtTurnsTheHeadWithinTheClamp)
{
    auto lookDirection = [](Figure& f) {
        const int32_t head = f.Node(kHead);
        return -QuatRotate(BoneToAxesRotation(f.human, head, f.global->m_X[head].q), float4(0.0f, 1.0f, 0.0f, 0.0f));
    };
    struct Case
    {
        const char* what;
        float turn;     // angle of the target from the look direction
        float clamp;    // look-at weight x
        float maxAngle; // largest turn of the look direction allowed
        bool aimed;     // the head ends looking at the target
    };
    const Case cases[] = {
        {"no clamp", 1.2f, 0.0f, 3.2f, true},
        {"inside the clamp", 0.7f, 0.5f, 1.5707964f, true},
        {"beyond the clamp", 2.3f, 0.5f, 1.5707964f, false},
        {"full clamp", 1.0f, 1.0f, 1e-3f, false},
    };
    for (const Case& c : cases)
    {
        Figure figure;
        HumanPose pose;
        pose.m_RootX.t = float4(0.0f, 1.0f, 0.0f, 0.0f);
        figure.Pose(pose);
        const float4 head = figure.Position(kHead);
        const float4 look = lookDirection(figure);
        // The target turned about an axis across the look direction.
        float4 side(-look.y, look.x, 0.0f, 0.0f);
        side = side * (1.0f / Length(side));
        const float4 toTarget = QuatRotate(AxisAngle(side.x, side.y, side.z, c.turn), look) * 2.0f;
        pose.m_LookAtPosition = head + toTarget;
        pose.m_LookAtWeight = float4(c.clamp, 0.0f, 1.0f, 0.0f);
        EXPECT_TRUE(HumanIKPass(figure.human, pose, *figure.local, *figure.global));
        ASSERT_TRUE(Finite(*figure.global)) << c.what;
        const float4 after = lookDirection(figure);
        EXPECT_LE(Angle(after, look), c.maxAngle + 1e-4f) << c.what;
        const float4 toTargetNow = Sub(pose.m_LookAtPosition, figure.Position(kHead));
        if (c.aimed)
            EXPECT_LT(Angle(after, toTargetNow), 1e-3f) << c.what;
        else
            EXPECT_GT(Angle(after, toTargetNow), 0.1f) << c.what;
    }

    // The body turn alone brings the look closer to the target.
    Figure figure;
    HumanPose pose;
    pose.m_RootX.t = float4(0.0f, 1.0f, 0.0f, 0.0f);
    figure.Pose(pose);
    const float4 look = lookDirection(figure);
    pose.m_LookAtPosition = figure.Position(kHead) + QuatRotate(AxisAngle(0.0f, 1.0f, 0.0f, 0.8f), look) * 3.0f;
    pose.m_LookAtWeight = float4(0.0f, 1.0f, 0.0f, 0.0f);
    const float before = Angle(look, Sub(pose.m_LookAtPosition, figure.Position(kHead)));
    HumanIKPass(figure.human, pose, *figure.local, *figure.global);
    EXPECT_LT(Angle(lookDirection(figure), Sub(pose.m_LookAtPosition, figure.Position(kHead))), before - 0.1f);
}

// No weights: the pass is not needed and changes nothing when run.
TEST(HumanIK, ZeroWeightsLeaveThePose)
{
    Figure figure;
    std::mt19937 random(5);
    HumanPose pose = RandomPose(random, 0.5f);
    pose.m_LookAtPosition = float4(3.0f, 2.0f, 1.0f, 0.0f);
    pose.m_GoalArray[kLeftHandGoal].m_X.t = float4(1.0f, 1.0f, 1.0f, 0.0f);
    figure.Pose(pose);
    EXPECT_FALSE(HumanPoseHasIK(pose));
    SkeletonPose* before = CreateSkeletonPose(figure.skeleton, figure.allocator);
    CopySkeletonPose(*figure.local, *before);
    EXPECT_TRUE(HumanIKPass(figure.human, pose, *figure.local, *figure.global));
    for (uint32_t n = 0; n < figure.skeleton.m_Count; ++n)
    {
        EXPECT_EQ(figure.local->m_X[n].q, before->m_X[n].q) << n;
        EXPECT_EQ(figure.local->m_X[n].t, before->m_X[n].t) << n;
    }
}
