/*
 * Walks the fields of a clip constant once, in stream order, through a visitor, so that writing,
 * reading and describing the type share a single description. VisitConstant is the root and hands
 * the nested poses and the clip to the other Visit functions; the three entry points differ only
 * in the transfer and allocator they give the visitor. The order of the visitor calls is the
 * stream layout, so moving, adding or dropping one changes the format for all three. The blob size
 * function is separate and repeats the allocation order by hand, so it has to be kept in step with
 * the walk.
 */
#include "Runtime/Animation/Kinetra/ClipConstantTransfer.h"
#include "Runtime/Animation/Kinetra/ConstantTransfer.h"
#include <algorithm>
#include <type_traits>
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace kinetra
{
namespace
{
using detail::ConstantTransfer;

// The caller passes the field name because a human pose holds two of these, left and right, with
// the same layout.
template<class V>
void VisitHandPose(V& v, HandPose& hand, const char* name)
{
    v.Record(hand, name, "HandPose", [&v](HandPose& h) {
        v.Xform(h.m_GrabX, "m_GrabX");
        v.FixedArray(h.m_DoFArray, "m_DoFArray", "float", [&v](float& value) { v.Value(value, "data"); });
        v.Value(h.m_Override, "m_Override");
        v.Value(h.m_CloseOpen, "m_CloseOpen");
        v.Value(h.m_InOut, "m_InOut");
        v.Value(h.m_Grab, "m_Grab");
    });
}

template<class V>
void VisitHumanPose(V& v, HumanPose& pose, const char* name)
{
    v.Record(pose, name, "HumanPose", [&v](HumanPose& p) {
        v.Xform(p.m_RootX, "m_RootX");
        v.Float4(p.m_LookAtPosition, "m_LookAtPosition");
        v.Float4(p.m_LookAtWeight, "m_LookAtWeight");
        v.FixedArray(p.m_GoalArray, "m_GoalArray", "HumanGoal", [&v](HumanGoal& goal) {
            v.Xform(goal.m_X, "m_X");
            v.Value(goal.m_WeightT, "m_WeightT");
            v.Value(goal.m_WeightR, "m_WeightR");
        });
        VisitHandPose(v, p.m_LeftHandPose, "m_LeftHandPose");
        VisitHandPose(v, p.m_RightHandPose, "m_RightHandPose");
        v.FixedArray(p.m_DoFArray, "m_DoFArray", "float", [&v](float& value) { v.Value(value, "data"); });
    });
}

// The arrays are placed in the order they are visited: streamed words, dense samples, constant
// values, then the binding record and its values. GetClipMuscleConstantBlobSize counts in this
// same order.
template<class V>
void VisitClip(V& v, Clip& clip)
{
    v.Record(clip.m_StreamedClip, "m_StreamedClip", "StreamedClip", [&v](StreamedClip& s) {
        v.OffsetArray(s.dataSize, s.data, "data", "unsigned int");
        v.Value(s.curveCount, "curveCount");
    });
    v.Record(clip.m_DenseClip, "m_DenseClip", "DenseClip", [&v](DenseClip& d) {
        v.Value(d.m_FrameCount, "m_FrameCount");
        v.Value(d.m_CurveCount, "m_CurveCount");
        v.Value(d.m_SampleRate, "m_SampleRate");
        v.Value(d.m_BeginTime, "m_BeginTime");
        v.OffsetArray(d.m_SampleArraySize, d.m_SampleArray, "m_SampleArray", "float");
    });
    v.Record(clip.m_ConstantClip, "m_ConstantClip", "ConstantClip", [&v](ConstantClip& c) {
        v.OffsetArray(c.dataSize, c.data, "data", "float");
    });
    v.Pointee(clip.m_Binding, "m_Binding", "ValueArrayConstant", [&v](ValueArrayConstant& binding) {
        v.OffsetArray(binding.m_Count, binding.m_ValueArray, "m_ValueArray", "ValueConstant");
    });
}

template<class V>
void VisitConstant(V& v, ClipMuscleConstant& c)
{
    VisitHumanPose(v, c.m_DeltaPose, "m_DeltaPose");
    v.Xform(c.m_StartX, "m_StartX");
    v.Xform(c.m_LeftFootStartX, "m_LeftFootStartX");
    v.Xform(c.m_RightFootStartX, "m_RightFootStartX");
    v.Xform(c.m_MotionStartX, "m_MotionStartX");
    v.Xform(c.m_MotionStopX, "m_MotionStopX");
    v.Float4(c.m_AverageSpeed, "m_AverageSpeed");
    // The whole clip, with its arrays, sits in the stream here, ahead of the times that follow it.
    v.Pointee(c.m_Clip, "m_Clip", "Clip", [&v](Clip& clip) { VisitClip(v, clip); });
    v.Value(c.m_StartTime, "m_StartTime");
    v.Value(c.m_StopTime, "m_StopTime");
    v.Value(c.m_OrientationOffsetY, "m_OrientationOffsetY");
    v.Value(c.m_Level, "m_Level");
    v.Value(c.m_CycleOffset, "m_CycleOffset");
    v.Value(c.m_AverageAngularSpeed, "m_AverageAngularSpeed");
    v.FixedArray(c.m_IndexArray, "m_IndexArray", "int", [&v](int32_t& value) { v.Value(value, "data"); });
    // Visited after the clip, so this is the last array placed, and the last one the blob size
    // counts.
    v.OffsetArray(c.m_ValueArrayDeltaCount, c.m_ValueArrayDelta, "m_ValueArrayDelta", "ValueDelta");
    v.Value(c.m_Mirror, "m_Mirror");
    v.Value(c.m_LoopTime, "m_LoopTime");
    v.Value(c.m_LoopBlend, "m_LoopBlend");
    v.Value(c.m_LoopBlendOrientation, "m_LoopBlendOrientation");
    v.Value(c.m_LoopBlendPositionY, "m_LoopBlendPositionY");
    v.Value(c.m_LoopBlendPositionXZ, "m_LoopBlendPositionXZ");
    v.Value(c.m_KeepOriginalOrientation, "m_KeepOriginalOrientation");
    v.Value(c.m_KeepOriginalPositionY, "m_KeepOriginalPositionY");
    v.Value(c.m_KeepOriginalPositionXZ, "m_KeepOriginalPositionXZ");
    v.Value(c.m_HeightFromFeet, "m_HeightFromFeet");
    // One alignment closes the whole run of flags; a flag placed after it would start outside that
    // run.
    v.Align();
}
} // namespace

void WriteClipMuscleConstant(ClipMuscleConstant& constant, BinaryWriteTransfer& transfer, memory::Allocator& allocator)
{
    // Writing needs an allocator, and a constant it may change, because a missing clip or binding
    // record is created on the way.
    ConstantTransfer<BinaryWriteTransfer> visitor(transfer, &allocator);
    VisitConstant(visitor, constant);
}

bool ReadClipMuscleConstant(ClipMuscleConstant& constant, BinaryReadTransfer& transfer, memory::Allocator& allocator)
{
    ConstantTransfer<BinaryReadTransfer> visitor(transfer, &allocator);
    VisitConstant(visitor, constant);
    // Two separate failures are joined here: one noted by the visitor, and the reader having run
    // past its data. Both are known only after the full walk, so on false the constant may already
    // be partly filled.
    return visitor.IsValid() && !transfer.GetCachedReader().IsOutOfBounds();
}

void DescribeClipMuscleConstant(TypeTreeTransfer& transfer)
{
    // A default constant gives the visitor fields to walk; only their names and types matter, and
    // no allocator is passed.
    ClipMuscleConstant sample;
    ConstantTransfer<TypeTreeTransfer> visitor(transfer, nullptr);
    VisitConstant(visitor, sample);
}

size_t GetClipMuscleConstantBlobSize(const ClipMuscleConstant& constant)
{
    // The order in which the clip and the reader allocate.
    memory::BlockSizeCounter counter;
    counter.Add(sizeof(ClipMuscleConstant), 16);
    // Counted even when the constant has no clip, because writing creates one.
    counter.Add(sizeof(Clip), alignof(Clip));
    if (const Clip* clip = constant.m_Clip.Get())
    {
        // The order matters as well as the sizes, since the padding before a block depends on
        // where the previous one ended. Ten streamed words add 40 bytes here, at an alignment of
        // 4.
        counter.Add(size_t(clip->m_StreamedClip.dataSize) * sizeof(uint32_t), 4);
        counter.Add(size_t(clip->m_DenseClip.m_SampleArraySize) * sizeof(float), 4);
        counter.Add(size_t(clip->m_ConstantClip.dataSize) * sizeof(float), 4);
        // The binding record is counted whether or not it exists, here and in the branch without a
        // clip; only its values depend on its being there.
        counter.Add(sizeof(ValueArrayConstant), alignof(ValueArrayConstant));
        if (const ValueArrayConstant* binding = clip->m_Binding.Get())
            counter.Add(size_t(binding->m_Count) * sizeof(ValueConstant), 4);
    }
    else
        counter.Add(sizeof(ValueArrayConstant), alignof(ValueArrayConstant));
    counter.Add(size_t(constant.m_ValueArrayDeltaCount) * sizeof(ValueDelta), 4);
    return counter.GetSize();
}
} // namespace kinetra
