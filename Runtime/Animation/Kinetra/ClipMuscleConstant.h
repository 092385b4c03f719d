#pragma once
#include <cstdint>
#include <string>
#include "Runtime/Animation/Kinetra/HumanPose.h"
#include "Runtime/Animation/Kinetra/Maths.h"
#include "Runtime/Animation/Kinetra/Memory.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"

namespace kinetra
{
// Curves with irregular keys: a stream of frames in ascending time, each
// its time (float), a key count n (uint32) and n keys of five words: the
// streamed-curve number, then the cubic coefficients c0..c3, so that the
// value d seconds after the key is ((c0·d + c1)·d + c2)·d + c3.
struct StreamedClip
{
    uint32_t dataSize = 0;
    OffsetPtr<uint32_t> data;
    uint32_t curveCount = 0;
};

// Curves baked at a fixed rate: frame f of curve c at f * m_CurveCount + c.
struct DenseClip
{
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    float m_SampleRate = 0.0f;
    float m_BeginTime = 0.0f;
    uint32_t m_SampleArraySize = 0;
    OffsetPtr<float> m_SampleArray;
};

// Curves that never change: one value each.
struct ConstantClip
{
    uint32_t dataSize = 0;
    OffsetPtr<float> data;
};

// A clip's curves are numbered streamed first, then dense, then constant.
struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
    OffsetPtr<ValueArrayConstant> m_Binding;
};

// One curve's values at the clip's start and stop times.
struct ValueDelta
{
    float m_Start = 0.0f;
    float m_Stop = 0.0f;
};
static_assert(sizeof(ValueDelta) == 2 * sizeof(float), "a value delta is two packed floats");

// Which clip curve animates each humanoid and root-motion channel.
constexpr int kMuscleCurveSlotCount = 134;
constexpr int kMotionSlotBase = 0;
constexpr int kRootSlotBase = 7;
constexpr int kGoalSlotBase = 14;
constexpr int kMuscleSlotBase = 42;
constexpr int kLeftHandSlotBase = 94;
constexpr int kRightHandSlotBase = 114;

// The immutable form of an animator clip, laid out in its clip's chained
// allocator; the member initialisers are the defaults of a new constant.
struct ClipMuscleConstant
{
    ClipMuscleConstant();

    HumanPose m_DeltaPose;
    xform m_StartX;
    xform m_LeftFootStartX;
    xform m_RightFootStartX;
    xform m_MotionStartX;
    xform m_MotionStopX;
    float4 m_AverageSpeed;
    OffsetPtr<Clip> m_Clip;
    float m_StartTime = 0.0f;
    float m_StopTime = 1.0f;
    float m_OrientationOffsetY = 0.0f;
    float m_Level = 0.0f;
    float m_CycleOffset = 0.0f;
    float m_AverageAngularSpeed = 0.0f;
    int32_t m_IndexArray[kMuscleCurveSlotCount];
    uint32_t m_ValueArrayDeltaCount = 0;
    OffsetPtr<ValueDelta> m_ValueArrayDelta;
    bool m_Mirror = false;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;
};

// The curve name under which a clip knows the curve of a muscle-curve
// slot ("MotionT.x", "RootQ.w", "LeftHandT.y", "Spine Front-Back",
// "RightHand.Thumb.Spread"); "" for a slot out of range.
std::string MuscleCurveSlotName(int slot);
// The slot of a curve name, -1 for none.
int FindMuscleCurveSlot(const std::string& name);

// True when any of the seven motion slots has a curve.
bool ClipHasMotionCurves(const ClipMuscleConstant& constant);
// Streamed plus dense plus constant curves, in 64 bits so that counts read
// from a file cannot wrap; 0 without a clip.
uint64_t GetClipCurveCount(const Clip& clip);
uint64_t GetClipCurveCount(const ClipMuscleConstant& constant);

// The bytes a chained allocator needs to hold the constant and everything
// it points to, allocated in the order the reader allocates them.
size_t GetClipMuscleConstantBlobSize(const ClipMuscleConstant& constant);
} // namespace kinetra
