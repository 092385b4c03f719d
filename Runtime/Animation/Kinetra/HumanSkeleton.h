#pragma once
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/HumanPose.h"

namespace kinetra
{
// A bone's muscle vector from a pose (x slot 2, y slot 1, z slot 0; an
// empty slot gives 0) and back into the pose's slots.
float4 HumanBoneMuscles(const float* dof, int bone);
void SetHumanBoneMuscles(float* dof, int bone, const float4& muscles);

// The local rotations of every present bone 1..23 from the pose's muscles,
// then the fingers of each hand the human has. The hips are not set.
void HumanMusclesToSkeleton(const Human& human, const HumanPose& pose, SkeletonPose& local);
void HandMusclesToSkeleton(const Hand& hand, const Skeleton& skeleton, const HandPose& pose, SkeletonPose& local);
// The inverse: the muscles of every present bone 1..23 (and fingers) read
// from the local rotations; muscles of missing bones are left untouched.
void HumanSkeletonToMuscles(const Human& human, const SkeletonPose& local, HumanPose& pose);
void HandSkeletonToMuscles(const Hand& hand, const Skeleton& skeleton, const SkeletonPose& local, HandPose& pose);

// Moves the muscles of a missing neck, chest or shoulder to their neighbours.
void FoldMissingBoneMuscles(const Human& human, HumanPose& pose);

float4 HumanBoneCenter(const Human& human, const SkeletonPose& global, int bone);
// The mass-weighted mean of the present bones' centres (origin for none).
float4 HumanCenterOfMass(const Human& human, const SkeletonPose& global);
// The body frame (across hips and shoulders, up the trunk) relative to the
// human root. Degenerate frames give a normalised, finite rotation.
float4 HumanBodyRotation(const Human& human, const SkeletonPose& global);

float4 BoneToAxesRotation(const Human& human, int node, const float4& q);
float4 AxesToBoneRotation(const Human& human, int node, const float4& q);
} // namespace kinetra
