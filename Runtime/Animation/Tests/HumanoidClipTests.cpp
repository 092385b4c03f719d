/*
 * Takes a humanoid clip from its description to a posed skeleton and checks each stage. Walk
 * describes three keys; LoadedClip builds a clip from them, reads it back and owns the buffers
 * that sampling needs; its Evaluate turns a pair of normalized times into a pose and a motion. The
 * tests compare those results with the keys themselves, then put the pose on a humanoid and
 * retarget it onto two figures with foot IK. A LoadedClip that failed to load has a null constant,
 * so a test must check that before it calls Evaluate.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Kinetra/AvatarSteps.h"
#include "Runtime/Animation/Kinetra/ClipMotion.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/HumanIK.h"
#include "Runtime/Animation/Kinetra/HumanSkeleton.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Tools/TestMain/LogCapture.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/HumanoidAvatarBuilder.h"
#include "Tools/DataBuilder/HumanoidClipBuilder.h"
#include "Runtime/Animation/Tests/PoseErrors.h"

using namespace kinetra;

namespace
{
// Quaternion in x, y, z, w order for a turn of a radians about y. Taking sine and cosine of the
// half angle keeps it at unit length; RotY(0) is the identity (0, 0, 0, 1).
float4 RotY(float a) { return float4(0.0f, std::sin(a * 0.5f), 0.0f, std::cos(a * 0.5f)); }

// A walk of three keys: the root moves one unit along x and turns, the
// feet stay below it, the muscles change from key to key.
HumanoidClipDescription Walk()
{
    HumanoidClipDescription d;
    d.name = "walk";
    // The fixed seed gives the same muscles on repeated calls, so a failing value can be
    // reproduced.
    std::mt19937 random(122);
    std::uniform_real_distribution<float> muscle(-0.5f, 0.5f);
    for (int k = 0; k < 3; ++k)
    {
        HumanoidClipKey key;
        // Keys fall at 0, 0.5 and 1 second. The clip thus runs from 0 to 1 and a normalized time
        // equals its time in seconds, which the playback test relies on when it passes now to both
        // Evaluate and HumanoidClipPoseAt.
        key.time = 0.5f * float(k);
        key.pose.m_RootX.t = float4(0.5f * float(k), 1.0f, 0.0f, 0.0f);
        key.pose.m_RootX.q = RotY(0.3f * float(k));
        // Goals are relative to the root, not to the world: the root's height of 1 and the goal's
        // -0.9 put the foot at 0.1.
        key.pose.m_GoalArray[kLeftFootGoal].m_X.t = float4(0.1f, -0.9f, 0.05f * float(k), 0.0f);
        key.pose.m_GoalArray[kRightFootGoal].m_X.t = float4(-0.1f, -0.9f, -0.05f * float(k), 0.0f);
        for (float& value : key.pose.m_DoFArray)
            value = muscle(random);
        d.keys.push_back(key);
    }
    return d;
}

// A clip read back from the builder's file with a memory to sample it.
struct LoadedClip
{
    explicit LoadedClip(const HumanoidClipDescription& d)
    {
        // gtest's fatal assertions cannot be used in a constructor, so a failed load is recorded
        // here and leaves constant null for the test to stop on.
        EXPECT_NE(AddHumanoidAnimationClip(builder, "sharedassets4.assets", d), nullptr);
        // Capture starts after the build, so the count covers the messages of reading the clip
        // back.
        LogCapture log;
        clip = dynamic_cast<AnimationClip*>(ReadBuiltObject(builder, "sharedassets4.assets"));
        EXPECT_EQ(log.Count(), 0u) << log.AllText();
        if (clip == nullptr || clip->GetMuscleClip() == nullptr)
            return;
        constant = clip->GetMuscleClip();
        // One curve count sizes both buffers, which have to match the clip that Evaluate samples.
        count = uint32_t(GetClipCurveCount(*constant));
        memory = CreateClipMemory(*constant->m_Clip, count, heap);
        output = CreateClipOutput(count, heap);
    }
    ~LoadedClip()
    {
        // The buffers go back to the heap they came from. This body runs before the members are
        // destroyed, so heap is still alive; constant is borrowed from the clip and not freed
        // here.
        DestroyClipOutput(output, heap);
        DestroyClipMemory(memory, heap);
        if (clip != nullptr)
            DestroyObjectChecked(clip, true);
    }
    // The leaf's pose and motion between two normalized times.
    MotionOutput Evaluate(float previous, float now, HumanPose& pose)
    {
        // memory and output are reused by each call, while pose and motion land in the caller's
        // storage, so a test can keep an earlier result and evaluate again.
        ClipLeafInput input;
        input.previousTime = previous;
        input.time = now;
        MotionOutput motion;
        // The motion is filled in two steps: first for the previous time, then by
        // EvaluateHumanClip below, which gets the same motion and memory.
        EvaluatePreviousRootAndFeet(*constant, input, motion, *memory);
        float normalized = 0.0f, cycles = 0.0f;
        // SampleClip takes clip time, not normalized time. With a range of 0 to 1, a now of 0.25
        // samples at 0.25.
        const float time = ClipTimeFromNormalized(now, constant->m_StartTime, constant->m_StopTime, 0.0f, constant->m_LoopTime, false,
            normalized, cycles);
        SampleClip(*constant->m_Clip, *memory, time, *output);
        EvaluateHumanClip(*constant, input, output->m_Values.Get(), output->m_ValueCount, motion, pose, *memory);
        return motion;
    }

    DataFolderBuilder builder;
    memory::KinetraAllocator heap{kMemAnimation};
    AnimationClip* clip = nullptr;
    const ClipMuscleConstant* constant = nullptr;
    uint32_t count = 0;
    ClipMemory* memory = nullptr;
    ClipOutput* output = nullptr;
};
} // namespace

// The data builder's humanoid clip reads back as a humanoid clip whose
// slots find every root, goal and muscle curve, with its start data.
TEST(HumanoidClip, TheDataBuilderWritesAHumanoidClip)
{
    const HumanoidClipDescription d = Walk();
    LoadedClip loaded(d);
    ASSERT_NE(loaded.constant, nullptr);
    EXPECT_EQ(loaded.clip->GetAnimationType(), AnimationClip::kHumanoidClip);
    EXPECT_FALSE(ClipHasMotionCurves(*loaded.constant));
    // The slots before kRootSlotBase are for motion curves, which this clip lacks. From the root
    // on, a negative index would mean a slot without a curve.
    for (int slot = kRootSlotBase; slot < kMuscleCurveSlotCount; ++slot)
        EXPECT_GE(loaded.constant->m_IndexArray[slot], 0) << MuscleCurveSlotName(slot);
    EXPECT_EQ(loaded.constant->m_StartTime, 0.0f);
    EXPECT_EQ(loaded.constant->m_StopTime, 1.0f);
    EXPECT_LT(PoseDistance(loaded.constant->m_StartX.t, d.keys[0].pose.m_RootX.t), 1e-6f);
    EXPECT_LT(PoseDistance(loaded.constant->m_LeftFootStartX.t, d.keys[0].pose.m_GoalArray[kLeftFootGoal].m_X.t), 1e-6f);
    // The delta pose leads from the last key back to the first.
    const xform back = XformMul(d.keys[2].pose.m_RootX, loaded.constant->m_DeltaPose.m_RootX);
    EXPECT_LT(PoseDistance(back.t, d.keys[0].pose.m_RootX.t), 1e-5f);
    // Muscles use a plain difference in the same direction, first key minus last, so a swapped
    // sign shows up here.
    EXPECT_NEAR(loaded.constant->m_DeltaPose.m_DoFArray[7], d.keys[0].pose.m_DoFArray[7] - d.keys[2].pose.m_DoFArray[7], 1e-6f);

    // Slot names and their lookup agree.
    EXPECT_EQ(MuscleCurveSlotName(0), "MotionT.x");
    // A transform takes seven slots, three for T and four for Q: motion 0 to 6, root 7 to 13, then
    // four goals from 14 to 41. RightHandT.y is goal 3, component 1: 14 + 21 + 1 = 36. Muscles
    // start at 42, and from 94 on a finger has four slots, so ten fingers end at 133.
    EXPECT_EQ(MuscleCurveSlotName(13), "RootQ.w");
    EXPECT_EQ(MuscleCurveSlotName(14 + 7 * 3 + 1), "RightHandT.y");
    EXPECT_EQ(MuscleCurveSlotName(42), "Spine Front-Back");
    EXPECT_EQ(MuscleCurveSlotName(93), "Right Hand In-Out");
    EXPECT_EQ(MuscleCurveSlotName(94 + 4 * 1 + 1), "LeftHand.Index.Spread");
    EXPECT_EQ(MuscleCurveSlotName(133), "RightHand.Little.3 Stretched");
    EXPECT_EQ(MuscleCurveSlotName(134), "");
    EXPECT_EQ(FindMuscleCurveSlot("RootT.z"), 9);
    EXPECT_EQ(FindMuscleCurveSlot("no such curve"), -1);
}

// Played back, the clip gives the keyed muscles, a root that its motion
// carries to the keyed root, and a motion delta from the previous time;
// the pose then stands the humanoid up on that root.
TEST(HumanoidClip, ThePlayedClipPosesTheHumanoid)
{
    const HumanoidClipDescription d = Walk();
    LoadedClip loaded(d);
    ASSERT_NE(loaded.constant, nullptr);
    memory::ChainedAllocator allocator;
    AvatarConstant* avatar = BuildHumanoidAvatarConstant(allocator);
    const Human& human = *avatar->m_Human;
    SkeletonPose* local = CreateSkeletonPose(*human.m_Skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(*human.m_Skeleton, allocator);

    // 0.5 lies on a key, 0.25 and 0.8 between keys, so interpolation is checked too.
    for (const float now : {0.25f, 0.5f, 0.8f})
    {
        SCOPED_TRACE(now);
        HumanPose previousPose;
        // This ends at 0.1, where the next call begins, so the two motions can be chained through
        // the delta below.
        const MotionOutput previous = loaded.Evaluate(0.0f, 0.1f, previousPose);
        HumanPose pose;
        const MotionOutput motion = loaded.Evaluate(0.1f, now, pose);
        const HumanPose keyed = HumanoidClipPoseAt(d, now);
        for (int m = 0; m < kHumanMuscleCount; ++m)
            EXPECT_NEAR(pose.m_DoFArray[m], keyed.m_DoFArray[m], 1e-5f) << MuscleName(m);
        // The pose's root is relative to the motion, so the motion goes on the left to reach the
        // keyed root.
        const xform root = XformMul(motion.m_MotionX, pose.m_RootX);
        EXPECT_LT(PoseDistance(root.t, keyed.m_RootX.t), 1e-5f);
        EXPECT_LT(RotationError(root.q, keyed.m_RootX.q), 1e-6f);
        // The sampled goal is relative to the motion but the keyed goal to the root, so each side
        // is brought to world space with its own parent.
        const xform foot = XformMul(motion.m_MotionX, pose.m_GoalArray[kLeftFootGoal].m_X);
        EXPECT_LT(PoseDistance(foot.t, XformMul(keyed.m_RootX, keyed.m_GoalArray[kLeftFootGoal].m_X).t), 1e-5f);
        // The delta takes the previous motion to this one.
        const xform moved = XformMul(previous.m_MotionX, motion.m_DX);
        // m_DX stands on the right of the product: it is a step in the frame of the previous
        // motion, not in world axes.
        EXPECT_LT(PoseDistance(moved.t, motion.m_MotionX.t), 1e-5f);
        EXPECT_LT(RotationError(moved.q, motion.m_MotionX.q), 1e-6f);

        // The pose on the humanoid, in the frame of its motion.
        HumanPose scratch;
        HumanPoseToSkeleton(human, pose, nullptr, motion.m_MotionX, scratch, *local, *global);
        // The root of a humanoid pose is its centre of mass, not a bone, so that is what must land
        // on it.
        EXPECT_LT(PoseDistance(HumanCenterOfMass(human, *global), root.t), 1e-4f);
        HumanPose read;
        HumanSkeletonToMuscles(human, *local, read);
        // Muscles of bones this avatar lacks are folded into others when the pose is applied. The
        // expected values need the same folding before they can match what is read back.
        HumanPose folded = pose;
        FoldMissingBoneMuscles(human, folded);
        for (int bone = 1; bone < kHumanBoneCount; ++bone)
            for (int slot = 0; slot < 3; ++slot)
            {
                const int m = kHumanBoneMuscle[bone][slot];
                // A negative muscle marks an axis without one, and a negative bone index a bone
                // the avatar lacks; neither has anything to read back.
                if (m >= 0 && human.m_HumanBoneIndex[bone] >= 0)
                {
                    EXPECT_NEAR(read.m_DoFArray[m], folded.m_DoFArray[m], 1e-4f) << MuscleName(m);
                }
            }
    }
}

// A clip without keys is not built.
TEST(HumanoidClip, AClipNeedsKeys)
{
    DataFolderBuilder builder;
    HumanoidClipDescription d;
    d.name = "empty";
    EXPECT_EQ(AddHumanoidAnimationClip(builder, "sharedassets5.assets", d), nullptr);
}

// The walk retargeted onto two humanoids of different leg lengths with
// foot IK: on both the feet stand on the same goals (within 1e-3), and the
// avatar follows the clip's motion.
TEST(HumanoidClip, RetargetingKeepsBothFiguresOnTheFeetGoals)
{
    const HumanoidClipDescription d = Walk();
    LoadedClip loaded(d);
    ASSERT_NE(loaded.constant, nullptr);
    ControllerConstant controller;
    controller.m_LayerCount = 1;
    float4 feet[2][2];
    const float legScales[2] = {1.0f, 1.3f};
    for (int figure = 0; figure < 2; ++figure)
    {
        SCOPED_TRACE(legScales[figure]);
        memory::ChainedAllocator allocator;
        AvatarConstant* avatar = BuildHumanoidAvatarConstant(allocator, legScales[figure]);
        AvatarOutput output;
        AvatarWorkspace workspace;
        ASSERT_TRUE(CreateAvatarRecords(*avatar, allocator, output, workspace));
        HumanPose previousPose;
        const MotionOutput previous = loaded.Evaluate(0.0f, 0.1f, previousPose);
        AvatarMemory memory;
        // Starting from the motion at 0.1 and integrating the delta from 0.1 to 0.6 must arrive at
        // the clip's motion at 0.6.
        memory.m_AvatarX = previous.m_MotionX;
        output.m_MotionOutput = loaded.Evaluate(0.1f, 0.6f, output.m_HumanPose);
        IntegrateRootMotion(*avatar, output, memory);
        EXPECT_LT(PoseDistance(memory.m_AvatarX.t, output.m_MotionOutput.m_MotionX.t), 1e-5f);

        // Has to be set before retargeting, which then gives the foot goals the full weight
        // checked below.
        workspace.m_FootIK = true;
        RetargetHumanPose(*avatar, output, memory, workspace, &controller);
        EXPECT_EQ(output.m_HumanPoseBase.m_GoalArray[kLeftFootGoal].m_WeightT, 1.0f);
        EXPECT_TRUE(SolveHumanIK(*avatar, output, memory, workspace, &controller));
        // Solving uses up the goals: once it has run, the pose asks for no more IK.
        EXPECT_FALSE(HumanPoseHasIK(output.m_HumanPoseBase));
        FinishHumanIK(*avatar, output, memory, workspace);

        const Skeleton& skeleton = *avatar->m_AvatarSkeleton;
        SkeletonPose* global = CreateSkeletonPose(skeleton, allocator);
        ComputeGlobalPose(skeleton, *output.m_SkeletonPose, *global);
        EXPECT_LT(PoseDistance(global->m_X[0].t, memory.m_AvatarX.t), 1e-6f);
        // Two lookups lead to the bone: from human bone to human skeleton index, and from there to
        // the avatar skeleton's index.
        const int32_t left = avatar->m_HumanSkeletonIndexArray[avatar->m_Human->m_HumanBoneIndex[kLeftFoot]];
        const int32_t right = avatar->m_HumanSkeletonIndexArray[avatar->m_Human->m_HumanBoneIndex[kRightFoot]];
        EXPECT_LT(PoseDistance(global->m_X[left].t, memory.m_LeftFootX.t), 1e-3f);
        EXPECT_LT(PoseDistance(global->m_X[right].t, memory.m_RightFootX.t), 1e-3f);
        // Copied out by value, because the poses do not outlive this pass of the loop.
        feet[figure][0] = global->m_X[left].t;
        feet[figure][1] = global->m_X[right].t;
        DestroyAvatarRecords(allocator, output, workspace);
    }
    // Twice the tolerance used above: two feet that are each within 1e-3 of a common goal can be
    // 2e-3 apart.
    EXPECT_LT(PoseDistance(feet[0][0], feet[1][0]), 2e-3f);
    EXPECT_LT(PoseDistance(feet[0][1], feet[1][1]), 2e-3f);
}
