/*
 * Turns a leaf's normalized time into clip seconds, reads transforms and human poses from the
 * clip's curves, and combines motion records. A transform is seven consecutive slots looked up
 * through m_IndexArray, and a slot without a curve keeps its default. Copy, blend, lerp and add
 * share one rule: Groups turns the flags and the mask into member groups, and ForEachAllowedXform
 * visits the members of those groups. Sampling by time moves the streamed cache in ClipMemory,
 * while poses built from value arrays need no memory.
 */
#include "Runtime/Animation/Kinetra/ClipTime.h"
#include <algorithm>
#include <cmath>

namespace kinetra
{
namespace
{
using XformMember = xform MotionOutput::*;

// Member pointers let the four operations share these groups. No member is in two of them, so none
// is lerped or added twice.
constexpr XformMember kDeltaMembers[] = {&MotionOutput::m_DX};
constexpr XformMember kMotionMembers[] = {&MotionOutput::m_MotionX, &MotionOutput::m_MotionStartX, &MotionOutput::m_MotionStopX};
constexpr XformMember kPreviousMembers[] = {&MotionOutput::m_PrevRootX, &MotionOutput::m_PrevLeftFootX, &MotionOutput::m_PrevRightFootX};
constexpr XformMember kTargetMembers[] = {&MotionOutput::m_TargetX};

// The members an operation may touch under its flags; the gravity weight
// goes with the delta.
struct MemberGroups
{
    bool delta;
    bool motion;
    bool previous;
    bool target;
};

// A human call without the motion flag, with a mask that has the root bit but not both legs,
// allows the delta and the target only.
MemberGroups Groups(bool motion, bool human, const HumanPoseMask& mask)
{
    const bool root = mask.Test(kHumanPoseMaskRootBit);
    return {motion || (human && root), motion, human && HumanPoseMaskHasLegs(mask), human && root};
}

template<class Visit>
void ForEachAllowedXform(const MemberGroups& groups, Visit visit)
{
    if (groups.delta)
        for (XformMember member : kDeltaMembers)
            visit(member);
    if (groups.motion)
        for (XformMember member : kMotionMembers)
            visit(member);
    if (groups.previous)
        for (XformMember member : kPreviousMembers)
            visit(member);
    if (groups.target)
        for (XformMember member : kTargetMembers)
            visit(member);
}

// Seven consecutive muscle-curve slots as a transform.
xform SampleSlots(const ClipMuscleConstant& constant, ClipMemory& memory, float time, int firstSlot)
{
    // Starts as the identity: w stays 1 when the clip or the curve is missing, so there is still a
    // rotation to normalise.
    float values[7] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    const Clip* clip = constant.m_Clip.Get();
    for (int k = 0; k < 7 && clip != nullptr; ++k)
    {
        const int32_t curve = constant.m_IndexArray[firstSlot + k];
        if (curve >= 0)
            values[k] = SampleClipCurve(*clip, memory, time, uint32_t(curve));
    }
    xform result;
    result.t = float4(values[0], values[1], values[2], 0.0f);
    result.q = QuatNormalize(float4(values[3], values[4], values[5], values[6]));
    return result;
}

// The same from a row of values in clip-curve numbering.
template<class Lookup>
xform SlotsFromValues(const ClipMuscleConstant& constant, int firstSlot, Lookup lookup)
{
    float values[7] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    // lookup must leave the value alone when the slot has no curve, or the defaults above are
    // lost.
    for (int k = 0; k < 7; ++k)
        lookup(constant.m_IndexArray[firstSlot + k], values[k]);
    xform result;
    result.t = float4(values[0], values[1], values[2], 0.0f);
    result.q = QuatNormalize(float4(values[3], values[4], values[5], values[6]));
    return result;
}

// Takes the source of the values as a callback, so that sampled values and start values share one
// slot layout.
template<class Lookup>
void HumanPoseFromLookup(const ClipMuscleConstant& constant, HumanPose& pose, Lookup lookup)
{
    pose.m_RootX = SlotsFromValues(constant, kRootSlotBase, lookup);
    for (int goal = 0; goal < kHumanGoalCount; ++goal)
    {
        const xform x = SlotsFromValues(constant, kGoalSlotBase + 7 * goal, lookup);
        // Only t and q are assigned; anything else in the goal keeps the caller's value.
        pose.m_GoalArray[goal].m_X.t = x.t;
        pose.m_GoalArray[goal].m_X.q = x.q;
    }
    for (int i = 0; i < kHumanMuscleCount; ++i)
    {
        // Cleared first because lookup writes nothing for a missing curve, and the pose's old
        // value would remain.
        pose.m_DoFArray[i] = 0.0f;
        lookup(constant.m_IndexArray[kMuscleSlotBase + i], pose.m_DoFArray[i]);
    }
    for (int i = 0; i < kHandMuscleCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = 0.0f;
        lookup(constant.m_IndexArray[kLeftHandSlotBase + i], pose.m_LeftHandPose.m_DoFArray[i]);
        pose.m_RightHandPose.m_DoFArray[i] = 0.0f;
        lookup(constant.m_IndexArray[kRightHandSlotBase + i], pose.m_RightHandPose.m_DoFArray[i]);
    }
}
} // namespace

// Looping with time 2.25 and offset 0.5 gives sum 2.75, cycles 2 and t = 0.75; a clip from 1 s to
// 3 s then plays 2.5 s, or 1.5 s in reverse. Without looping, time 1.4 plays t = 1 and the offset
// changes only the cycles.
float ClipTimeFromNormalized(float normalizedTime, float startTime, float stopTime, float cycleOffset, bool loop, bool reverse,
    float& normalized, float& cycles)
{
    const float sum = normalizedTime + cycleOffset;
    // A non-finite time has no fraction: it would turn every sampled value
    // into NaN from here on.
    if (!std::isfinite(normalizedTime) || !std::isfinite(sum))
    {
        // Two finite inputs can still overflow in the sum, which is why it is tested as well. The
        // start is returned even in reverse.
        normalized = 0.0f;
        cycles = 0.0f;
        return startTime;
    }
    cycles = std::trunc(sum);
    const float fraction = sum - cycles;
    float t = std::clamp(normalizedTime, 0.0f, 1.0f);
    if (loop)
        t = fraction;
    if (reverse)
        t = 1.0f - t;
    normalized = t;
    return startTime + (stopTime - startTime) * t;
}

void SampleMotionX(xform& out, const ClipMuscleConstant& constant, ClipMemory& memory, float time)
{
    out = SampleSlots(constant, memory, time, kMotionSlotBase);
}

void SampleRootX(xform& out, const ClipMuscleConstant& constant, ClipMemory& memory, float time)
{
    out = SampleSlots(constant, memory, time, kRootSlotBase);
}

void SampleGoalX(xform& out, const ClipMuscleConstant& constant, ClipMemory& memory, float time, int goal)
{
    // An out-of-range goal becomes the first or the last one, so the slots read stay within 14 to
    // 41.
    out = SampleSlots(constant, memory, time, kGoalSlotBase + 7 * std::clamp(goal, 0, kHumanGoalCount - 1));
}

void EvaluatePreviousRootAndFeet(const ClipMuscleConstant& constant, const ClipLeafInput& input, MotionOutput& output,
    ClipMemory& memory)
{
    float normalized = 0.0f;
    float cycles = 0.0f;
    const float time = ClipTimeFromNormalized(input.previousTime, constant.m_StartTime, constant.m_StopTime,
        constant.m_CycleOffset + input.cycleOffset, constant.m_LoopTime, input.reverse != 0, normalized, cycles);
    // Leaves the streamed cache at the previous time. Sampling a later time afterwards only walks
    // forward; sampling the later time first would make this call rewind the stream.
    SampleRootX(output.m_PrevRootX, constant, memory, time);
    SampleGoalX(output.m_PrevLeftFootX, constant, memory, time, kLeftFootGoal);
    SampleGoalX(output.m_PrevRightFootX, constant, memory, time, kRightFootGoal);
}

void HumanPoseFromClipValues(const ClipMuscleConstant& constant, const float* values, uint32_t count, HumanPose& pose)
{
    // A curve number of -1, or one past the row, writes nothing and the slot keeps its default.
    HumanPoseFromLookup(constant, pose, [values, count](int32_t curve, float& value) {
        if (curve >= 0 && uint32_t(curve) < count)
            value = values[curve];
    });
}

void HumanPoseFromClipStartValues(const ClipMuscleConstant& constant, HumanPose& pose)
{
    const ValueDelta* deltas = constant.m_ValueArrayDelta.Get();
    // Without start values the count is 0, and the pose gets identity transforms and zero muscles.
    const uint32_t count = deltas != nullptr ? constant.m_ValueArrayDeltaCount : 0;
    HumanPoseFromLookup(constant, pose, [deltas, count](int32_t curve, float& value) {
        if (curve >= 0 && uint32_t(curve) < count)
            value = deltas[curve].m_Start;
    });
}

void ResetMotionOutput(MotionOutput& output)
{
    output = MotionOutput();
}

void CopyMotionOutput(MotionOutput& output, const MotionOutput& input, bool motion, bool human, const HumanPoseMask& mask)
{
    const MemberGroups groups = Groups(motion, human, mask);
    ForEachAllowedXform(groups, [&](XformMember member) { output.*member = input.*member; });
    if (groups.delta)
        output.m_GravityWeight = input.m_GravityWeight;
}

// Clears output before it reads the inputs, so output must not be one of them. The first count
// entries of inputs must be non-null, as each is dereferenced whatever its weight.
void BlendMotionOutputs(const MotionOutput* const* inputs, const float* weights, uint32_t count, MotionOutput& output, bool motion,
    bool human, const HumanPoseMask& mask)
{
    xform zero;
    // A zero quaternion lets the sum hold the inputs alone; starting from identity would pull the
    // result towards no rotation.
    zero.q = float4();
    for (XformMember group : {&MotionOutput::m_DX, &MotionOutput::m_MotionX, &MotionOutput::m_MotionStartX, &MotionOutput::m_MotionStopX,
             &MotionOutput::m_PrevRootX, &MotionOutput::m_PrevLeftFootX, &MotionOutput::m_PrevRightFootX, &MotionOutput::m_TargetX})
        output.*group = zero;
    output.m_GravityWeight = 0.0f;

    const MemberGroups groups = Groups(motion, human, mask);
    float sum = 0.0f;
    for (uint32_t k = 0; k < count; ++k)
    {
        const float w = weights[k];
        const MotionOutput& in = *inputs[k];
        ForEachAllowedXform(groups, [&](XformMember member) {
            xform& out = output.*member;
            const xform& x = in.*member;
            // Translations stay a plain weighted sum: weights 0.25 and 0.25 on x = 4 give 2.
            out.t = out.t + x.t * w;
            // q and -q are the same rotation, so an input pointing away from the sum is
            // subtracted; adding it would make the two cancel.
            out.q = Dot4(out.q, x.q) < 0.0f ? out.q - x.q * w : out.q + x.q * w;
        });
        if (groups.delta)
            output.m_GravityWeight += w * in.m_GravityWeight;
        sum += w;
    }
    // Every member leaves with a rotation, the masked-out ones and an
    // all-zero sum as identity: layer 0 hands the whole record on, and
    // (0, 0, 0, 0) rotates every vector to zero.
    for (XformMember member : {&MotionOutput::m_DX, &MotionOutput::m_MotionX, &MotionOutput::m_MotionStartX, &MotionOutput::m_MotionStopX,
             &MotionOutput::m_PrevRootX, &MotionOutput::m_PrevLeftFootX, &MotionOutput::m_PrevRightFootX, &MotionOutput::m_TargetX})
        (output.*member).q = QuatNormalize((output.*member).q);
    // Weights 0.25 and 0.25 on gravity weights 1 and 0 add up to 0.25, and 0.25 / 0.5 gives 0.5.
    // The test keeps a zero sum from dividing.
    if (sum > 0.0f)
        output.m_GravityWeight /= sum;
}

void LerpMotionOutput(MotionOutput& output, const MotionOutput& input, float weight, bool motion, bool human, const HumanPoseMask& mask)
{
    // At full weight the members are copied exactly, and a weight above 1 cannot overshoot the
    // input.
    if (weight >= 1.0f)
    {
        CopyMotionOutput(output, input, motion, human, mask);
        return;
    }
    const MemberGroups groups = Groups(motion, human, mask);
    ForEachAllowedXform(groups, [&](XformMember member) { output.*member = BlendXform(output.*member, input.*member, weight); });
    // From 1 towards 0 at weight 0.25 this gives 1 + 0.25 · (0 - 1) = 0.75.
    if (groups.delta)
        output.m_GravityWeight += weight * (input.m_GravityWeight - output.m_GravityWeight);
}

void AddMotionOutput(MotionOutput& output, const MotionOutput& input, float weight, bool motion, bool human, const HumanPoseMask& mask)
{
    const MemberGroups groups = Groups(motion, human, mask);
    // The weighted input is the right-hand factor. Transform products do not commute, so the order
    // of the operands, and of successive adds, changes the result.
    ForEachAllowedXform(groups, [&](XformMember member) { output.*member = XformMul(output.*member, WeightXform(input.*member, weight)); });
    if (groups.delta)
        output.m_GravityWeight += weight * input.m_GravityWeight;
}
} // namespace kinetra
