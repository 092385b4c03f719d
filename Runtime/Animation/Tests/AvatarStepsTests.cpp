#include <gtest/gtest.h>
#include <cmath>
#include <utility>
#include <vector>
#include "Runtime/Animation/Kinetra/AvatarSteps.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/HumanIK.h"
#include "Runtime/Animation/Kinetra/HumanSkeleton.h"
#include "Tools/DataBuilder/HumanoidAvatarBuilder.h"
#include "Runtime/Animation/Tests/PoseErrors.h"

using namespace kinetra;

namespace
{
void ExpectNear(const float4& a, const float4& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
} // namespace

// The avatar moves by the motion delta (scaled for a human), only when it
// is human or has a root-motion node.
TEST(AvatarSteps, IntegrateRootMotionMovesTheAvatar)
{
    struct Case
    {
        const char* what;
        bool human;
        int32_t rootMotionNode;
        float4 expected;
    };
    // The avatar at (1, 0, 0) turned a quarter about y, scale 2; delta (1, 0, 0).
    const Case cases[] = {
        {"generic without root-motion node", false, -1, float4(1, 0, 0, 0)},
        {"generic with a root-motion node", false, 1, float4(1, 0, -2, 0)},
        {"human, scale 1.5", true, -1, float4(1, 0, -3, 0)},
    };
    for (const Case& c : cases)
    {
        memory::ChainedAllocator allocator;
        AvatarConstant* avatar = BuildHumanoidAvatarConstant(allocator);
        avatar->m_Human->m_Scale = 1.5f;
        if (!c.human)
            avatar->m_Human.Set(nullptr);
        avatar->m_RootMotionBoneIndex = c.rootMotionNode;
        AvatarOutput output;
        output.m_MotionOutput.m_DX.t = float4(1, 0, 0, 0);
        output.m_MotionOutput.m_DX.q = AxisAngle(0, 1, 0, 0.5f);
        AvatarMemory memory;
        memory.m_AvatarX.t = float4(1, 0, 0, 0);
        memory.m_AvatarX.q = AxisAngle(0, 1, 0, 1.5707964f);
        memory.m_AvatarX.s = float4(2, 2, 2, 1);
        IntegrateRootMotion(*avatar, output, memory);
        ExpectNear(memory.m_AvatarX.t, c.expected);
        const float turned = c.expected == float4(1, 0, 0, 0) ? 1.5707964f : 2.0707964f;
        EXPECT_LT(1.0f - std::fabs(Dot4(memory.m_AvatarX.q, AxisAngle(0, 1, 0, turned))), 1e-6f) << c.what;
    }
}

// Foot IK fixes both feet goals at full weight, spaced by the human's feet
// spacing across the goal's frame, never vertically.
TEST(AvatarSteps, FootGoalsTakeTheFeetSpacing)
{
    struct Case
    {
        const char* what;
        float spacing;
        float4 rotation;
        float4 left, right;
    };
    const float4 identity = QuatIdentity();
    const Case cases[] = {
        {"no spacing", 0.0f, identity, float4(0, 0, 0, 0), float4(0, 0, 0, 0)},
        {"spacing 0.1 at scale 2", 0.1f, identity, float4(0, 0, -0.2f, 0), float4(0, 0, 0.2f, 0)},
        {"goal turned about x: the offset is vertical and dropped", 0.1f, AxisAngle(1, 0, 0, 1.5707964f), float4(0, 0, 0, 0),
            float4(0, 0, 0, 0)},
        {"goal turned about y", 0.1f, AxisAngle(0, 1, 0, 1.5707964f), float4(-0.2f, 0, 0, 0), float4(0.2f, 0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        memory::ChainedAllocator allocator;
        AvatarConstant* avatar = BuildHumanoidAvatarConstant(allocator);
        avatar->m_Human->m_Scale = 2.0f;
        avatar->m_Human->m_FeetSpacing = c.spacing;
        AvatarOutput output;
        for (int g : {kLeftFootGoal, kRightFootGoal})
        {
            output.m_HumanPoseBase.m_GoalArray[g].m_X.t = float4(0, 0, 0, 0);
            output.m_HumanPoseBase.m_GoalArray[g].m_X.q = c.rotation;
        }
        AvatarMemory memory;
        ComputeFootGoal(1, *avatar, memory, output);
        ComputeFootGoal(0, *avatar, memory, output);
        for (int g : {kLeftFootGoal, kRightFootGoal})
        {
            const HumanGoal& goal = output.m_HumanPoseBase.m_GoalArray[g];
            EXPECT_EQ(goal.m_WeightT, 1.0f);
            EXPECT_EQ(goal.m_WeightR, 1.0f);
            ExpectNear(goal.m_X.t, g == kLeftFootGoal ? c.left : c.right);
            EXPECT_EQ(goal.m_X.q, c.rotation);
        }
    }
}

// Without any weight IK is skipped, yet the feet are kept and the weights
// cleared; a single layer retargets without the second pose.
TEST(AvatarSteps, StepsWithoutWeightsOrSecondLayer)
{
    memory::ChainedAllocator allocator;
    AvatarConstant* avatar = BuildHumanoidAvatarConstant(allocator);
    AvatarOutput output;
    AvatarWorkspace workspace;
    ASSERT_TRUE(CreateAvatarRecords(*avatar, allocator, output, workspace));
    ControllerConstant controller;
    controller.m_LayerCount = 1;
    AvatarMemory memory;
    output.m_HumanPose.m_RootX.t = float4(0, 1, 0, 0);
    output.m_HumanPose.m_GoalArray[kLeftFootGoal].m_X.t = float4(0.1f, 0.05f, 0.2f, 0);
    output.m_HumanPose.m_GoalArray[kRightFootGoal].m_X.t = float4(-0.1f, 0.05f, -0.2f, 0);
    // A second pose that would bend the spine if it were used.
    output.m_HumanPoseBase.m_DoFArray[0] = 0.8f;
    RetargetHumanPose(*avatar, output, memory, workspace, &controller);
    HumanPose read;
    HumanSkeletonToMuscles(*avatar->m_Human, *workspace.m_HumanPoses[0], read);
    EXPECT_NEAR(read.m_DoFArray[0], 0.0f, 1e-5f);

    SkeletonPose* before = CreateSkeletonPose(*avatar->m_Human->m_Skeleton, allocator);
    CopySkeletonPose(*workspace.m_HumanPoses[0], *before);
    output.m_HumanPoseBase.m_GoalArray[kLeftHandGoal].m_WeightT = 0.0f;
    EXPECT_TRUE(SolveHumanIK(*avatar, output, memory, workspace, &controller));
    for (uint32_t n = 1; n < before->m_Count; ++n)
        EXPECT_EQ(workspace.m_HumanPoses[0]->m_X[n].q, before->m_X[n].q) << n;
    ExpectNear(memory.m_LeftFootX.t, output.m_HumanPoseBase.m_GoalArray[kLeftFootGoal].m_X.t);
    ExpectNear(memory.m_RightFootX.t, output.m_HumanPoseBase.m_GoalArray[kRightFootGoal].m_X.t);
    EXPECT_FALSE(HumanPoseHasIK(output.m_HumanPoseBase));

    // With two layers the second pose's muscles are laid on top.
    controller.m_LayerCount = 2;
    output.m_HumanPoseBase.m_DoFArray[0] = 0.8f;
    RetargetHumanPose(*avatar, output, memory, workspace, &controller);
    HumanSkeletonToMuscles(*avatar->m_Human, *workspace.m_HumanPoses[0], read);
    EXPECT_NEAR(read.m_DoFArray[0], 0.8f, 1e-4f);
    DestroyAvatarRecords(allocator, output, workspace);
}

// Bound values fill the pose, unbound nodes take the default pose and
// masked nodes are left alone; the pose writes back into the same entries.
TEST(AvatarSteps, ValuesAndSkeletonPosesExchangeBoundEntries)
{
    memory::ChainedAllocator allocator;
    AvatarConstant* avatar = BuildHumanoidAvatarConstant(allocator);
    const Skeleton& skeleton = *avatar->m_AvatarSkeleton;
    const SkeletonPose& defaults = *avatar->m_DefaultPose;
    float4 positions[1] = {float4(5, 6, 7, 0)};
    float4 rotations[1] = {QuatNormalize(float4(0, 1, 0, 1))};
    ValueArray values;
    values.m_PositionCount = 1;
    values.m_PositionValues.Set(positions);
    values.m_QuaternionCount = 1;
    values.m_QuaternionValues.Set(rotations);
    std::vector<SkeletonNodeBinding> bindings(skeleton.m_Count);
    bindings[2].m_Position = 0;
    bindings[3].m_Rotation = 0;
    bindings[4].m_Position = 0;
    bindings[5].m_Scale = 3; // beyond the scale values: reads the default
    std::vector<int32_t> mask(skeleton.m_Count, -1);
    mask[4] = 4;
    SkeletonPose* pose = CreateSkeletonPose(skeleton, allocator);
    for (uint32_t n = 0; n < pose->m_Count; ++n)
        pose->m_X[n].t = float4(9, 9, 9, 0);
    ValuesToSkeletonPose(skeleton, defaults, values, bindings.data(), *pose, mask.data(), 1);
    ExpectNear(pose->m_X[0].t, float4(9, 9, 9, 0)); // before the first node
    ExpectNear(pose->m_X[1].t, defaults.m_X[1].t);
    ExpectNear(pose->m_X[2].t, positions[0]);
    EXPECT_EQ(pose->m_X[3].q, rotations[0]);
    ExpectNear(pose->m_X[3].t, defaults.m_X[3].t);
    ExpectNear(pose->m_X[4].t, float4(9, 9, 9, 0)); // masked
    EXPECT_EQ(pose->m_X[5].s, defaults.m_X[5].s);

    pose->m_X[2].t = float4(1, 2, 3, 0);
    pose->m_X[3].q = QuatNormalize(float4(1, 0, 0, 1));
    bindings[4].m_Position = -1;
    SkeletonPoseToValues(skeleton, *pose, bindings.data(), values);
    ExpectNear(positions[0], float4(1, 2, 3, 0));
    EXPECT_EQ(rotations[0], pose->m_X[3].q);
}

// A generic avatar's root motion lands on its root-motion node: for each of
// the start, stop and sampled values the chain rebuilt from the written
// values puts the node where the motion says, unbound entries keep the
// default pose and nodes off the chain are not written.
TEST(AvatarSteps, RootMotionIsWrittenAsTheNodesGlobalTransform)
{
    memory::ChainedAllocator allocator;
    // 0 root, 1 body under it, 2 the root-motion node under the body, 3 a
    // sibling of the body.
    Skeleton* skeleton = CreateSkeleton(4, 0, allocator);
    skeleton->m_Node[1].m_ParentId = 0;
    skeleton->m_Node[2].m_ParentId = 1;
    skeleton->m_Node[3].m_ParentId = 0;
    SkeletonPose* defaults = CreateSkeletonPose(*skeleton, allocator);
    defaults->m_X[0].t = float4(0, 1, 0, 0);
    defaults->m_X[1].t = float4(2, 0, 0, 0);
    defaults->m_X[1].q = AxisAngle(0, 1, 0, 1.5707963f);
    defaults->m_X[1].s = float4(2, 2, 2, 1);
    defaults->m_X[2].t = float4(0, 0, 1, 0);
    SkeletonPose* local = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(*skeleton, allocator);

    // Node 2 has its position and rotation bound, node 1 only its rotation
    // (scale and position from the default pose), node 3 its position.
    std::vector<SkeletonNodeBinding> bindings(skeleton->m_Count);
    bindings[1].m_Rotation = 0;
    bindings[2].m_Position = 0;
    bindings[2].m_Rotation = 1;
    bindings[3].m_Position = 1;
    struct Values
    {
        float4 positions[2] = {float4(0, 0, 0, 0), float4(7, 7, 7, 0)};
        float4 rotations[2] = {AxisAngle(1, 0, 0, 0.3f), QuatIdentity()};
        ValueArray array;
        Values()
        {
            array.m_PositionCount = 2;
            array.m_PositionValues.Set(positions);
            array.m_QuaternionCount = 2;
            array.m_QuaternionValues.Set(rotations);
        }
    };
    Values start, stop, sampled;
    MotionOutput motion;
    motion.m_MotionStartX.t = float4(1, 0, 0, 0);
    motion.m_MotionStopX.t = float4(0, 0, 5, 0);
    motion.m_MotionStopX.q = AxisAngle(0, 1, 0, 0.5f);
    motion.m_MotionX.t = float4(-1, 2, 3, 0);
    motion.m_MotionX.q = AxisAngle(0, 0, 1, -0.8f);
    WriteRootMotionToValues(*skeleton, *defaults, bindings.data(), 2, motion, start.array, stop.array, sampled.array, *local, *global);

    const std::pair<const Values*, const xform*> cases[] = {
        {&start, &motion.m_MotionStartX}, {&stop, &motion.m_MotionStopX}, {&sampled, &motion.m_MotionX}};
    for (const auto& [values, expected] : cases)
    {
        xform body = defaults->m_X[1];
        body.q = values->rotations[0];
        xform node = defaults->m_X[2];
        node.t = values->positions[0];
        node.q = values->rotations[1];
        const xform result = GlobalFromLocal(GlobalFromLocal(defaults->m_X[0], body), node);
        ExpectNear(result.t, expected->t, 1e-4f);
        ExpectNear(result.q, expected->q, 1e-4f);
        EXPECT_NEAR(std::fabs(result.q.w), std::fabs(expected->q.w), 1e-4f);
        // The body's rotation is the value it was read from; the sibling's
        // position is untouched.
        ExpectNear(values->rotations[0], AxisAngle(1, 0, 0, 0.3f), 1e-5f);
        ExpectNear(values->positions[1], float4(7, 7, 7, 0));
    }

    // A node outside the skeleton writes nothing.
    Values untouched;
    WriteRootMotionToValues(*skeleton, *defaults, bindings.data(), 4, motion, untouched.array, untouched.array, untouched.array, *local, *global);
    ExpectNear(untouched.positions[0], float4(0, 0, 0, 0));
    DestroySkeletonPose(global, allocator);
    DestroySkeletonPose(local, allocator);
    DestroySkeletonPose(defaults, allocator);
    DestroySkeleton(skeleton, allocator);
}
