#pragma once
#include "Runtime/Animation/Kinetra/ClipTime.h"

namespace kinetra
{
// The most loops a target-matching time may lie ahead of the current time;
// a target further ahead is carried this many loops, so a huge target time
// from a script cannot make one evaluation loop without end.
constexpr int kMaxTargetLoops = 64;

// A humanoid clip leaf: the pose (root and goals relative to the clip's
// motion, muscles with the loop-pose correction, mirrored as the clip and
// the leaf ask) and the leaf's motion delta, motion transform, previous
// feet and target. EvaluatePreviousRootAndFeet must have run for the leaf
// and `values` hold the clip sampled at the leaf's time (`count` curves).
void EvaluateHumanClip(const ClipMuscleConstant& constant, const ClipLeafInput& input, const float* values, uint32_t count,
    MotionOutput& output, HumanPose& pose, ClipMemory& memory);

// The root-motion node of a generic avatar: its motion transform and the
// delta since the previous time (identity when the clip has no motion curve).
void EvaluateRootNodeMotion(const ClipMuscleConstant& constant, const ClipLeafInput& input, xform& deltaX, xform& motionX,
    ClipMemory& memory);
// The same into a motion record, with the motion at the clip's start and
// stop as well (identity without a motion curve).
void EvaluateRootNodeMotion(const ClipMuscleConstant& constant, const ClipLeafInput& input, MotionOutput& output, ClipMemory& memory);

// inv(a) ⊗ b, and the rotation's part about the vertical axis (identity for
// a half turn about a horizontal axis, which has none).
xform InverseMul(const xform& a, const xform& b);
float4 YawRotation(const float4& q);
} // namespace kinetra
