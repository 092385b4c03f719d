#pragma once
#include <cstdint>
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinetra/ClipSampling.h"
#include "Runtime/Animation/Kinetra/HumanPose.h"

namespace kinetra
{
// Root motion carried from clips through blend trees and layers.
struct MotionOutput
{
    xform m_DX;
    xform m_MotionX;
    xform m_MotionStartX;
    xform m_MotionStopX;
    xform m_PrevRootX;
    xform m_PrevLeftFootX;
    xform m_PrevRightFootX;
    xform m_TargetX;
    float m_GravityWeight = 0.0f;
};

// What the layer evaluation hands over for one clip leaf.
struct ClipLeafInput
{
    float time = 0.0f;
    float previousTime = 0.0f;
    int32_t targetIndex = 0;
    float targetTime = 1.0f;
    uint8_t reverse = 0;
    uint8_t mirror = 0;
    float cycleOffset = 0.0f;
};

// A state's normalized time as clip seconds. A looping clip plays the
// fraction of (normalized time + cycle offset), which keeps the sign of the
// sum; any other clip plays the normalized time clamped to [0, 1]. Reverse
// plays 1 - t. `normalized` receives t and `cycles` the whole cycles of the
// sum. A time or offset that is not finite plays the start.
float ClipTimeFromNormalized(float normalizedTime, float startTime, float stopTime, float cycleOffset, bool loop, bool reverse,
    float& normalized, float& cycles);

// Transforms read straight from the clip's curves at a clip time: missing
// translation and rotation x, y, z read 0, a missing rotation w reads 1, the
// rotation is normalised and the scale is one.
void SampleMotionX(xform& out, const ClipMuscleConstant& constant, ClipMemory& memory, float time);
void SampleRootX(xform& out, const ClipMuscleConstant& constant, ClipMemory& memory, float time);
void SampleGoalX(xform& out, const ClipMuscleConstant& constant, ClipMemory& memory, float time, int goal);

// The body root and the feet at the leaf's previous time.
void EvaluatePreviousRootAndFeet(const ClipMuscleConstant& constant, const ClipLeafInput& input, MotionOutput& output,
    ClipMemory& memory);

// A human pose from sampled curve values in clip-curve numbering (`count`
// of them), or from each curve's value at the clip's start.
void HumanPoseFromClipValues(const ClipMuscleConstant& constant, const float* values, uint32_t count, HumanPose& pose);
void HumanPoseFromClipStartValues(const ClipMuscleConstant& constant, HumanPose& pose);

// Members take part by the flags: m_DX and m_GravityWeight with the motion
// flag, or with the human flag and the mask's root bit; the motion
// transforms with the motion flag; the previous root and feet with the
// human flag when the mask has both legs; m_TargetX with the human flag and
// the root bit.
void ResetMotionOutput(MotionOutput& output);
void CopyMotionOutput(MotionOutput& output, const MotionOutput& input, bool motion, bool human, const HumanPoseMask& mask);
// Weighted sum of the inputs; rotations are normalised afterwards and the
// gravity weight is divided by the weight sum when that is above 0.
void BlendMotionOutputs(const MotionOutput* const* inputs, const float* weights, uint32_t count, MotionOutput& output, bool motion,
    bool human, const HumanPoseMask& mask);
void LerpMotionOutput(MotionOutput& output, const MotionOutput& input, float weight, bool motion, bool human, const HumanPoseMask& mask);
void AddMotionOutput(MotionOutput& output, const MotionOutput& input, float weight, bool motion, bool human, const HumanPoseMask& mask);
} // namespace kinetra
