#pragma once
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/ClipTime.h"
#include "Runtime/Animation/Kinetra/HumanPose.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"

namespace kinetra
{
struct ControllerConstant;

// What an animator's avatar keeps from frame to frame: where the avatar
// stands and where its feet were placed.
struct AvatarMemory
{
    xform m_AvatarX;
    xform m_LeftFootX;
    xform m_RightFootX;
    // The point between the feet the body turns about, and how far along
    // from the left foot to the right it lies.
    float4 m_Pivot;
    float m_PivotWeight = 0.5f;
};

// The avatar's results of one evaluation: the skeleton pose written back,
// the frame's motion and the two human poses (the layers' pose and the
// pose moved into the avatar's frame that IK works on).
struct AvatarOutput
{
    SkeletonPose* m_SkeletonPose = nullptr;
    MotionOutput m_MotionOutput;
    HumanPose m_HumanPose;
    HumanPose m_HumanPoseBase;
};

// Scratch of the human steps: three poses of the human skeleton and the
// foot-IK request of the frame's states.
struct AvatarWorkspace
{
    SkeletonPose* m_HumanPoses[3] = {};
    bool m_FootIK = false;
    // The largest feet speeds of the update's clips: left linear, left
    // angular, right linear, right angular.
    float4 m_FeetWeights;
    // Where the avatar stands after this update's motion.
    xform m_RootX;
};

// The records for an avatar constant from the allocator; false (nothing
// kept) when memory runs out. Destroying records never created does nothing.
bool CreateAvatarRecords(const AvatarConstant& avatar, memory::Allocator& allocator, AvatarOutput& output, AvatarWorkspace& workspace);
void DestroyAvatarRecords(memory::Allocator& allocator, AvatarOutput& output, AvatarWorkspace& workspace);

// The avatar moves by the frame's motion delta (its translation times the
// human scale for a human avatar); nothing for an avatar that is neither
// human nor has a root-motion node.
void IntegrateRootMotion(const AvatarConstant& avatar, const AvatarOutput& output, AvatarMemory& memory);
// The layers' human pose onto the human skeleton in the avatar's frame; the
// second layer's pose adds its muscles when the controller has two or more
// layers. With foot IK both feet goals are fixed.
void RetargetHumanPose(const AvatarConstant& avatar, AvatarOutput& output, const AvatarMemory& memory, AvatarWorkspace& workspace,
    const ControllerConstant* controller);
// Foot 1 the left, 0 the right: full weights and the feet spacing applied.
void ComputeFootGoal(int foot, const AvatarConstant& avatar, const AvatarMemory& memory, AvatarOutput& output);
// IK on the moved pose when it asks for it; the feet goals are kept in the
// memory and the per-frame IK weights cleared. False when a full-weight
// position goal was out of reach.
bool SolveHumanIK(const AvatarConstant& avatar, AvatarOutput& output, AvatarMemory& memory, AvatarWorkspace& workspace,
    const ControllerConstant* controller);
// The twist pass, then the human skeleton's local pose onto the avatar
// skeleton's nodes in the output skeleton pose.
void FinishHumanIK(const AvatarConstant& avatar, AvatarOutput& output, const AvatarMemory& memory, AvatarWorkspace& workspace);

// Where a skeleton node's values live in a value array (-1: not bound).
struct SkeletonNodeBinding
{
    int32_t m_Position = -1;
    int32_t m_Rotation = -1;
    int32_t m_Scale = -1;
};
// Nodes from `first` on whose mask entry is -1 (every node without a mask)
// take their bound values, the default pose where unbound.
void ValuesToSkeletonPose(const Skeleton& skeleton, const SkeletonPose& defaultPose, const ValueArray& values,
    const SkeletonNodeBinding* bindings, SkeletonPose& pose, const int32_t* mask, uint32_t first);
void SkeletonPoseToValues(const Skeleton& skeleton, const SkeletonPose& pose, const SkeletonNodeBinding* bindings, ValueArray& values);
// A generic avatar's root motion into its values: the motion's start, stop
// and sampled transforms become the global transform of the root-motion
// node `node` in the start, stop and sampled values. The chain from the
// node up to the skeleton root is rebuilt from the bound values (the
// default pose where unbound) and written back into its bound entries.
// `local` and `global` are scratch poses of the skeleton. Nothing happens
// for a node outside the skeleton or scratch poses too small for it.
void WriteRootMotionToValues(const Skeleton& skeleton, const SkeletonPose& defaultPose, const SkeletonNodeBinding* bindings, int32_t node,
    const MotionOutput& motion, ValueArray& startValues, ValueArray& stopValues, ValueArray& values, SkeletonPose& local, SkeletonPose& global);
} // namespace kinetra
