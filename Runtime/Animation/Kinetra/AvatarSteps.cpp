/*
 * Carries an avatar through the pose work of one update: the motion delta moves its transform, the
 * human pose is laid on the human skeleton, IK corrects it and the result goes onto the avatar
 * skeleton. The human steps hand their work on through three scratch poses: RetargetHumanPose
 * fills pose 0, SolveHumanIK corrects it with globals in pose 1, and FinishHumanIK leaves pose 0
 * alone and works in poses 1 and 2. They depend on that order, and on the avatar transform that
 * IntegrateRootMotion writes into the memory. The remaining functions move transforms between
 * skeleton poses and value arrays through per-node bindings.
 */
#include "Runtime/Animation/Kinetra/AvatarSteps.h"
#include <utility>
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/HumanIK.h"

namespace kinetra
{
namespace
{
const Skeleton* HumanSkeletonOf(const AvatarConstant& avatar)
{
    // Either link may be null; the human steps take nullptr to mean that the avatar is not human.
    return avatar.m_Human.IsNull() || avatar.m_Human->m_Skeleton.IsNull() ? nullptr : avatar.m_Human->m_Skeleton.Get();
}

bool HasRootMotionNode(const AvatarConstant& avatar) { return avatar.m_RootMotionBoneIndex >= 0; }

// The workspace poses are indexed by the human skeleton's nodes: poses made
// smaller (or not at all) would be read past their end.
bool PosesReady(const Skeleton& skeleton, const AvatarWorkspace& workspace)
{
    // All three poses are checked even for callers that touch only two, so one passed test covers
    // every index used in the human steps.
    for (const SkeletonPose* pose : workspace.m_HumanPoses)
        if (pose == nullptr || pose->m_Count < skeleton.m_Count)
            return false;
    return true;
}

template<class T>
bool Bound(int32_t index, uint32_t count, const OffsetPtr<T>& values)
{
    // A negative index, one past the count and an absent array all count as unbound, so readers
    // fall back to the default and writers drop the value.
    return index >= 0 && uint32_t(index) < count && !values.IsNull();
}

xform BoundTransform(const SkeletonPose& defaultPose, const ValueArray& values, const SkeletonNodeBinding& b, uint32_t n)
{
    // Each part is replaced on its own: a node with only a rotation bound keeps the default
    // position and scale. The caller must have checked n against the default pose.
    xform x = defaultPose.m_X[n];
    if (Bound(b.m_Position, values.m_PositionCount, values.m_PositionValues))
        x.t = values.m_PositionValues[uint32_t(b.m_Position)];
    if (Bound(b.m_Rotation, values.m_QuaternionCount, values.m_QuaternionValues))
        x.q = values.m_QuaternionValues[uint32_t(b.m_Rotation)];
    if (Bound(b.m_Scale, values.m_ScaleCount, values.m_ScaleValues))
        x.s = values.m_ScaleValues[uint32_t(b.m_Scale)];
    return x;
}

void WriteBoundTransform(const xform& x, const SkeletonNodeBinding& b, ValueArray& values)
{
    if (Bound(b.m_Position, values.m_PositionCount, values.m_PositionValues))
        values.m_PositionValues[uint32_t(b.m_Position)] = x.t;
    if (Bound(b.m_Rotation, values.m_QuaternionCount, values.m_QuaternionValues))
        values.m_QuaternionValues[uint32_t(b.m_Rotation)] = x.q;
    if (Bound(b.m_Scale, values.m_ScaleCount, values.m_ScaleValues))
        values.m_ScaleValues[uint32_t(b.m_Scale)] = x.s;
}

// The node's chain: the node, its parent, ... up to the skeleton root.
template<class Function>
void ForChain(const Skeleton& skeleton, int32_t node, Function&& function)
{
    // A parent after its child (an unchecked skeleton) ends the chain
    // rather than loop.
    for (int32_t n = node; n >= 0;)
    {
        // The node itself comes first and the top of the chain last; WriteRootMotionToValues finds
        // the top by keeping the last index it was given.
        function(uint32_t(n));
        const int32_t parent = skeleton.m_Node[uint32_t(n)].m_ParentId;
        // The index falls on each turn, so the walk ends: with parents 5 to 2 to 0 the function
        // sees 5, 2 and 0, then -1 stops it.
        n = parent < n ? parent : -1;
    }
}
} // namespace

bool CreateAvatarRecords(const AvatarConstant& avatar, memory::Allocator& allocator, AvatarOutput& output, AvatarWorkspace& workspace)
{
    bool ok = true;
    // The pose pointers are overwritten without being released, so the records passed in must be
    // empty. An avatar without a skeleton gets no output pose and this still counts as success.
    if (!avatar.m_AvatarSkeleton.IsNull())
        ok = (output.m_SkeletonPose = CreateSkeletonPose(*avatar.m_AvatarSkeleton, allocator)) != nullptr;
    if (const Skeleton* human = HumanSkeletonOf(avatar))
        for (SkeletonPose*& pose : workspace.m_HumanPoses)
            ok = ok && (pose = CreateSkeletonPose(*human, allocator)) != nullptr;
    // The first failure stops further creation, and whatever was made before it is released here.
    if (!ok)
        DestroyAvatarRecords(allocator, output, workspace);
    return ok;
}

void DestroyAvatarRecords(memory::Allocator& allocator, AvatarOutput& output, AvatarWorkspace& workspace)
{
    DestroySkeletonPose(output.m_SkeletonPose, allocator);
    // Clearing the pointer lets the records be destroyed again or created anew without touching
    // the released pose.
    output.m_SkeletonPose = nullptr;
    for (SkeletonPose*& pose : workspace.m_HumanPoses)
    {
        DestroySkeletonPose(pose, allocator);
        pose = nullptr;
    }
}

void IntegrateRootMotion(const AvatarConstant& avatar, const AvatarOutput& output, AvatarMemory& memory)
{
    const Skeleton* human = HumanSkeletonOf(avatar);
    // A human skeleton with no nodes counts as not human; such an avatar moves only if it has a
    // root-motion node, and then without the human scale.
    const bool isHuman = human != nullptr && human->m_Count > 0;
    if (!isHuman && !HasRootMotionNode(avatar))
        return;
    xform delta = output.m_MotionOutput.m_DX;
    if (isHuman)
    {
        const float scale = avatar.m_Human->m_Scale;
        delta.t = float4(delta.t.x * scale, delta.t.y * scale, delta.t.z * scale, 0.0f);
    }
    const xform a = memory.m_AvatarX;
    xform moved;
    // The delta is in the avatar's own frame, so it is scaled and then turned before it is added.
    // With a scale of 2 and a quarter turn about y, a delta of 1 along z moves the avatar 2 along
    // x.
    moved.t = a.t + QuatRotate(a.q, a.s * delta.t);
    moved.t.w = 0.0f;
    // The product feeds the next update's product, so without normalizing the rounding errors
    // would build up and the rotation would drift from unit length.
    moved.q = QuatNormalize(QuatMul(a.q, delta.q));
    moved.s = a.s * delta.s;
    memory.m_AvatarX = moved;
}

void RetargetHumanPose(const AvatarConstant& avatar, AvatarOutput& output, const AvatarMemory& memory, AvatarWorkspace& workspace,
    const ControllerConstant* controller)
{
    const Skeleton* human = HumanSkeletonOf(avatar);
    if (controller == nullptr || human == nullptr || human->m_Count == 0 || !PosesReady(*human, workspace))
        return;
    const xform avatarRoot = memory.m_AvatarX;
    HumanPose extra;
    const bool useExtra = controller->m_LayerCount >= 2;
    // The base pose is both the second layer's input and the destination of the call below, so it
    // is copied out before it can be overwritten.
    if (useExtra)
        extra = output.m_HumanPoseBase;
    HumanPoseToSkeleton(*avatar.m_Human, output.m_HumanPose, useExtra ? &extra : nullptr, avatarRoot, output.m_HumanPoseBase,
        *workspace.m_HumanPoses[0], *workspace.m_HumanPoses[1]);
    // The goals are adjusted in the base pose, so this has to follow the retarget. ComputeFootGoal
    // adds its offset to the goal, and a second call for the same foot would shift it twice.
    if (workspace.m_FootIK)
    {
        ComputeFootGoal(1, avatar, memory, output);
        ComputeFootGoal(0, avatar, memory, output);
    }
}

void ComputeFootGoal(int foot, const AvatarConstant& avatar, const AvatarMemory& memory, AvatarOutput& output)
{
    if (avatar.m_Human.IsNull())
        return;
    HumanGoal& goal = output.m_HumanPoseBase.m_GoalArray[foot == 1 ? kLeftFootGoal : kRightFootGoal];
    goal.m_WeightT = 1.0f;
    goal.m_WeightR = 1.0f;
    const float d = avatar.m_Human->m_Scale * avatar.m_Human->m_FeetSpacing;
    // The feet are spread along the goal's own z axis: with a scale of 1 and a spacing of 0.1 the
    // left goal moves by -0.1 and the right by 0.1.
    float4 offset = QuatRotate(goal.m_X.q, float4(0.0f, 0.0f, foot == 1 ? -d : d, 0.0f));
    // Height is dropped after the turn, so a tilted foot is not raised or lowered by the spacing;
    // its sideways shift just gets shorter.
    offset.y = 0.0f;
    offset = offset * memory.m_AvatarX.s;
    offset.w = 0.0f;
    goal.m_X.t = goal.m_X.t + offset;
}

bool SolveHumanIK(const AvatarConstant& avatar, AvatarOutput& output, AvatarMemory& memory, AvatarWorkspace& workspace,
    const ControllerConstant* controller)
{
    const Skeleton* human = HumanSkeletonOf(avatar);
    // Nothing to solve reads as reached, and the feet in the memory keep their earlier places.
    if (controller == nullptr || human == nullptr || human->m_Count == 0 || !PosesReady(*human, workspace))
        return true;
    HumanPose& pose = output.m_HumanPoseBase;
    SkeletonPose& local = *workspace.m_HumanPoses[0];
    SkeletonPose& global = *workspace.m_HumanPoses[1];
    // The root is set even when no IK follows, because FinishHumanIK starts from this pose.
    local.m_X[0] = pose.m_RootX;
    bool reached = true;
    if (HumanPoseHasIK(pose))
    {
        ComputeGlobalPose(*human, local, global);
        reached = HumanIKPass(*avatar.m_Human, pose, local, global);
    }
    // The goals are kept before the clear, so the memory does not depend on what the clear leaves
    // of them.
    memory.m_LeftFootX = pose.m_GoalArray[kLeftFootGoal].m_X;
    memory.m_RightFootX = pose.m_GoalArray[kRightFootGoal].m_X;
    ClearHumanPoseIK(pose);
    return reached;
}

void FinishHumanIK(const AvatarConstant& avatar, AvatarOutput& output, const AvatarMemory& memory, AvatarWorkspace& workspace)
{
    const Skeleton* human = HumanSkeletonOf(avatar);
    // The human root's chain below needs node 1 and the node that carries it.
    if (human == nullptr || human->m_Count < 2 || !PosesReady(*human, workspace) || output.m_SkeletonPose == nullptr ||
        avatar.m_AvatarSkeleton.IsNull() || avatar.m_AvatarSkeletonPose.IsNull() || avatar.m_HumanSkeletonIndexCount == 0)
        return;
    const Skeleton& skeleton = *avatar.m_AvatarSkeleton;
    SkeletonPose& o = *output.m_SkeletonPose;
    SkeletonPose& w = *workspace.m_HumanPoses[1];
    // Twist and root changes are made on a copy, so pose 0 stays as IK left it.
    CopySkeletonPose(*workspace.m_HumanPoses[0], w);
    // The twist pass keeps globals in step: it starts from current ones.
    ComputeGlobalPose(*human, w, *workspace.m_HumanPoses[2]);
    HumanTwistPass(*avatar.m_Human, w, *workspace.m_HumanPoses[2]);

    // Avatar nodes that no human node maps to keep this stored pose. The root is written after the
    // copy, which would otherwise overwrite it.
    CopySkeletonPose(*avatar.m_AvatarSkeletonPose, o);
    o.m_X[0] = memory.m_AvatarX;
    const int32_t d = avatar.m_HumanSkeletonIndexArray[0];
    if (d < 0 || uint32_t(d) >= o.m_Count)
        return;
    // The human root takes the avatar node that carries it, in the frame of
    // the avatar's root: the chains are turned to globals and back in place.
    ComputeGlobalNode(skeleton, o, o, d, 0);
    // Node 1 becomes global while node 0 still holds the human's own root, so its place survives
    // the change of root below.
    ComputeGlobalNode(*human, w, w, 1, 1);
    // Node d is read twice with different meanings: here it is global and serves as the frame for
    // node 1's new local transform, while after the chains are turned back it is local, which is
    // what the final copy needs.
    w.m_X[0] = o.m_X[uint32_t(d)];
    ComputeLocalChain(skeleton, o, o, d, 0);
    ComputeLocalChain(*human, w, w, 1, 1);
    w.m_X[0] = o.m_X[uint32_t(d)];
    CopySkeletonPoseByIndex(w, o, avatar.m_HumanSkeletonIndexCount, avatar.m_HumanSkeletonIndexArray.Get());
}

void ValuesToSkeletonPose(const Skeleton& skeleton, const SkeletonPose& defaultPose, const ValueArray& values,
    const SkeletonNodeBinding* bindings, SkeletonPose& pose, const int32_t* mask, uint32_t first)
{
    for (uint32_t n = first; n < skeleton.m_Count && n < pose.m_Count && n < defaultPose.m_Count; ++n)
    {
        // A masked-out node keeps what the pose already holds; it is not reset to the default.
        if (mask != nullptr && mask[n] != -1)
            continue;
        pose.m_X[n] = BoundTransform(defaultPose, values, bindings[n], n);
    }
}

void SkeletonPoseToValues(const Skeleton& skeleton, const SkeletonPose& pose, const SkeletonNodeBinding* bindings, ValueArray& values)
{
    for (uint32_t n = 0; n < skeleton.m_Count && n < pose.m_Count; ++n)
        WriteBoundTransform(pose.m_X[n], bindings[n], values);
}

void WriteRootMotionToValues(const Skeleton& skeleton, const SkeletonPose& defaultPose, const SkeletonNodeBinding* bindings, int32_t node,
    const MotionOutput& motion, ValueArray& startValues, ValueArray& stopValues, ValueArray& values, SkeletonPose& local, SkeletonPose& global)
{
    if (node < 0 || uint32_t(node) >= skeleton.m_Count || uint32_t(node) >= defaultPose.m_Count || uint32_t(node) >= local.m_Count ||
        uint32_t(node) >= global.m_Count)
        return;
    // The chain runs to lower indices only, so it lies inside every pose;
    // one that does not reach a root (an unchecked skeleton) is left alone.
    int32_t top = node;
    ForChain(skeleton, node, [&](uint32_t n) { top = int32_t(n); });
    if (skeleton.m_Node[uint32_t(top)].m_ParentId >= 0)
        return;
    // The three passes share the scratch poses, and each one rebuilds the chain from its own
    // values before reading it.
    const std::pair<const xform*, ValueArray*> passes[] = {
        {&motion.m_MotionStartX, &startValues}, {&motion.m_MotionStopX, &stopValues}, {&motion.m_MotionX, &values}};
    for (const auto& pass : passes)
    {
        const xform* motionX = pass.first;
        ValueArray* target = pass.second;
        ForChain(skeleton, node, [&](uint32_t n) { local.m_X[n] = BoundTransform(defaultPose, *target, bindings[n], n); });
        ComputeGlobalNode(skeleton, local, global, node, top);
        // Only the node's global is replaced, so its local transform takes up the difference from
        // its parent. With an unturned, unscaled parent at x 3 and motion at x 5, the local x
        // becomes 2.
        global.m_X[uint32_t(node)] = *motionX;
        ComputeLocalChain(skeleton, global, local, node, top);
        ForChain(skeleton, node, [&](uint32_t n) { WriteBoundTransform(local.m_X[n], bindings[n], *target); });
    }
}
} // namespace kinetra
