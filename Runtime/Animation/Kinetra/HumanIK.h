#pragma once
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/HumanPose.h"

namespace kinetra
{
// The local and global pose of the human skeleton for a human pose. The
// root and the goals are moved into the avatar's frame (translations times
// the human scale, then avatarRoot times them; the foot goals moved back by
// the foot's length so they describe the foot node) and left in `scratch`.
// The hips are placed so that the body's centre of mass and rotation equal
// the root, node 0 holds the root. With `second` its muscles are applied on
// top. Nothing is written when the human has no skeleton or no hips.
void HumanPoseToSkeleton(const Human& human, const HumanPose& pose, const HumanPose* second, const xform& avatarRoot,
                         HumanPose& scratch, SkeletonPose& local, SkeletonPose& global);

// Look-at, then the position goals, then the rotation goals of `pose` (in
// the frame of the global pose) solved in the local pose; the global pose
// is kept in step for the bones touched. Returns false when a position
// goal of full weight was out of the limb's reach (the limb then points
// at it fully stretched).
bool HumanIKPass(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global);
// True when the pose asks for the IK pass (any look-at or goal weight above 0).
bool HumanPoseHasIK(const HumanPose& pose);
// The per-frame IK weights back to 0 once the pass ran.
void ClearHumanPoseIK(HumanPose& pose);

// Moves roll along the four limbs as the human's twist factors say.
void HumanTwistPass(const Human& human, SkeletonPose& local, SkeletonPose& global);

// Lengthens the middle and end bones (their local translations) when the
// target is almost out of reach: from 1 - s of the limb's length up to
// 1 + s at ratio 1 + s. The globals of top, middle and end must be current.
void LimbStretch(int32_t top, int32_t middle, int32_t end, const float4& target, float stretch, SkeletonPose& local,
                 const SkeletonPose& global);

// Bends the middle joint and aims the top bone so that the end node reaches
// `goal`; `weight` blends toward that solution (clamped to 0..1). The
// chain's globals must be current; they are left current. True when the
// end node reached the goal within 1e-3 (false: out of reach).
bool TwoBoneIK(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float4& goal, float weight,
               SkeletonPose& local, SkeletonPose& global);

// Gives the goal's end bone the global rotation q and hands the end bone's
// roll about its bone axis to the middle bone (a pure roll of the middle
// bone about its own axis); the end bone's global rotation stays q.
void SetGoalEndRotation(const Human& human, const float4& q, int goal, SkeletonPose& local, SkeletonPose& global);
void TransferEndRoll(const Skeleton& skeleton, int32_t middle, int32_t end, SkeletonPose& local, SkeletonPose& global);

// The rotation about `pivot` that brings the current look point (origin
// minus Q applied to axis times the target distance) onto the target,
// weighted toward the identity by w.
float4 LookAtRotation(const float4& pivot, const float4& origin, const float4& q, const float4& axis, const float4& target,
                      float weight);

// Bone a keeps `factor` of its roll (muscle lane x); its child b keeps its
// global rotation and so takes the rest.
void DistributeTwist(const Skeleton& skeleton, int32_t a, int32_t b, float factor, SkeletonPose& local, SkeletonPose& global);
} // namespace kinetra
