/*
 * Plays the layers of a controller into one value array and, when an avatar is given, into a root
 * motion and a human pose. EvaluateLayers takes the layers in order: EvaluateLayer samples the
 * clips of the current and next state into slots, blends the slots into one layer result, and that
 * result is laid over the output. All layers share the scratch records of one LayerWorkspace, so a
 * layer's result has to be consumed before the next layer runs. Masks carry which values were
 * animated, and whatever is still pending after the last layer is filled from the defaults. The
 * per-layer blending states outlive an update, so an interrupted transition can start from a saved
 * result.
 */
#include "Runtime/Animation/Kinetra/LayerEvaluation.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Animation/Kinetra/ClipMotion.h"
#include "Runtime/Animation/Kinetra/ClipTime.h"
#include "Runtime/Animation/Kinetra/ValueArrayBlend.h"

namespace kinetra
{
namespace
{
// Releases the storage without running a destructor. The const is cast away so that pointers to
// const records can be passed too.
template<class T>
void Free(memory::Allocator& allocator, T* pointer)
{
    if (pointer != nullptr)
        allocator.Deallocate(const_cast<std::remove_const_t<T>*>(pointer));
}

// Records whose defaults are not all zero (identity transforms).
template<class T>
T* ConstructArray(memory::Allocator& allocator, size_t count)
{
    T* records = memory::AllocateArray<T>(allocator, count, 16);
    // The null test sits in the loop condition, so a failed allocation constructs nothing and
    // comes back as null for the caller to check.
    for (size_t i = 0; records != nullptr && i < count; ++i)
        new (&records[i]) T();
    return records;
}

// w is ignored, so padding in the fourth component does not count towards the length.
float Length3(const float4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The avatar composed with a motion delta whose translation is scaled by h.
xform ComposeAvatar(const xform& avatar, const xform& delta, float h)
{
    xform moved;
    // The delta is in the avatar's own space, so it is scaled, then turned, then added. With the
    // avatar at x = 10, no rotation, scale 2, a delta of 1 and h = 1.5, the result is 10 + 2 * 1.5
    // = 13.
    moved.t = avatar.t + QuatRotate(avatar.q, avatar.s * (delta.t * h));
    moved.t.w = 0.0f;
    // Normalised because rounding in the product can leave a quaternion that is slightly off unit
    // length.
    moved.q = QuatNormalize(QuatMul(avatar.q, delta.q));
    moved.s = avatar.s * delta.s;
    return moved;
}

// Reads `count` curves from m on, or nothing when they are not all there.
bool ReadCurves(const ClipOutput& output, int16_t first, uint32_t count, float* values)
{
    // A negative index means that no curve is bound. The whole range is checked before anything is
    // written, so on false the caller's preset values survive: with 10 values, first = 8 and count
    // = 3 end at 11 and are refused.
    if (first < 0 || uint32_t(first) + count > output.m_ValueCount)
        return false;
    for (uint32_t c = 0; c < count; ++c)
        values[c] = output.m_Values[uint32_t(first) + c];
    return true;
}

// For each value the curve wins, then the default, and an index past both leaves the value as it
// was. w is the fourth component for channels of three curves (0 for positions, 1 for scales);
// rotations read four curves and overwrite it.
template<class T>
void CopyVectors(const ClipOutput& clipOutput, const int16_t* map, uint32_t count, uint32_t curves, float w, const OffsetPtr<T>& defaults,
    uint32_t defaultCount, const OffsetPtr<T>& values, const OffsetPtr<uint8_t>& mask, uint32_t maskCount)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        float read[4] = {0.0f, 0.0f, 0.0f, w};
        const bool animated = map != nullptr && ReadCurves(clipOutput, map[i], curves, read);
        if (animated)
            values[i] = T(read[0], read[1], read[2], read[3]);
        else if (i < defaultCount)
            values[i] = defaults[i];
        // Written as 0 as well as 1, so the mask describes this clip alone and needs no clearing
        // between clips.
        if (i < maskCount)
            mask[i] = animated ? 1 : 0;
    }
}

// Fetches the clip's first and last value for each entry that the mask marks as animated. The
// index is checked against the delta table here, whose length is separate from that of the sampled
// output.
void ReadStartStop(const ClipMuscleConstant& clip, const int16_t* map, uint32_t count, uint32_t curves, const OffsetPtr<uint8_t>& mask,
    uint32_t maskCount, const OffsetPtr<float4>& start, const OffsetPtr<float4>& stop)
{
    for (uint32_t i = 0; i < count && i < maskCount; ++i)
    {
        if (mask[i] == 0 || map == nullptr || map[i] < 0 || uint32_t(map[i]) + curves > clip.m_ValueArrayDeltaCount)
            continue;
        // The vectors are loaded before they are changed so that a channel of three curves keeps
        // its fourth component.
        float4 a = start[i], b = stop[i];
        for (uint32_t c = 0; c < curves; ++c)
        {
            a[int(c)] = clip.m_ValueArrayDelta[uint32_t(map[i]) + c].m_Start;
            b[int(c)] = clip.m_ValueArrayDelta[uint32_t(map[i]) + c].m_Stop;
        }
        start[i] = a;
        stop[i] = b;
    }
}

// The mask must be the one CopyClipValues wrote for this same clip, since it decides which entries
// are read. Integer values are not handled: they are table entries picked by a curve, not
// quantities to subtract or loop.
void ReadClipStartStopValues(const ClipMuscleConstant& clip, const AnimationSetClip& record, const ValueArrayMask& mask,
    ValueArray& start, ValueArray& stop)
{
    ReadStartStop(clip, record.m_PositionCurveMap, start.m_PositionCount, 3, mask.m_PositionValues, mask.m_PositionCount,
        start.m_PositionValues, stop.m_PositionValues);
    ReadStartStop(clip, record.m_RotationCurveMap, start.m_QuaternionCount, 4, mask.m_QuaternionValues, mask.m_QuaternionCount,
        start.m_QuaternionValues, stop.m_QuaternionValues);
    ReadStartStop(clip, record.m_ScaleCurveMap, start.m_ScaleCount, 3, mask.m_ScaleValues, mask.m_ScaleCount, start.m_ScaleValues,
        stop.m_ScaleValues);
    const int16_t* map = record.m_FloatCurveMap;
    for (uint32_t i = 0; i < start.m_FloatCount && i < mask.m_FloatCount; ++i)
        if (mask.m_FloatValues[i] != 0 && map != nullptr && map[i] >= 0 && uint32_t(map[i]) < clip.m_ValueArrayDeltaCount)
        {
            start.m_FloatValues[i] = clip.m_ValueArrayDelta[uint32_t(map[i])].m_Start;
            stop.m_FloatValues[i] = clip.m_ValueArrayDelta[uint32_t(map[i])].m_Stop;
        }
}

// What the steps of one layer's evaluation share. EvaluateLayers builds a new one for each layer;
// the workspace behind it is the same for all of them.
struct LayerContext
{
    const ControllerConstant& constant;
    const AnimationSet& set;
    const ValueArray& defaults;
    LayerWorkspace& workspace;
    // Set for layer 0 and null for the others. When set, it stands in for slot 0, so a base layer
    // with a single clip is sampled straight into the final output.
    ValueArray* output;
    uint32_t layerIndex;
    bool additive;
    // Dereferenced behind the motion or human flag; both are false when this is null.
    const LayerAvatarContext* avatar = nullptr;
    bool motion = false;
    // Implies motion: EvaluateLayers sets it only when motion is set too.
    bool human = false;
    HumanPoseMask bodyMask;
};

// The clip's human pose at its start, mirrored as the clip and its leaf
// mirror the pose: what an additive layer's pose is measured from. A start
// mirrored by the clip's own flag alone would leave a mirrored state of a
// still clip adding the difference between the pose and its mirror image.
void SubtractReferencePose(const ClipMuscleConstant& clip, bool mirror, HumanPose& pose)
{
    HumanPose reference;
    HumanPoseFromClipStartValues(clip, reference);
    // Two mirrors cancel out: a mirrored clip on a mirrored leaf gives true != true, so the
    // reference stays as it is. One mirror alone flips it.
    if (clip.m_Mirror != mirror)
        MirrorHumanPose(reference);
    SubtractHumanPose(pose, pose, reference);
    // The goals are put back to identity after the subtraction, so the difference pose carries no
    // goal transforms.
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = xform();
}

// The clip's motion and pose into the slot's records, after the clip was
// sampled into the target values.
void EvaluateClipAvatar(LayerContext& context, const ClipMuscleConstant& clip, const ClipLeafInput& leaf, ClipMemory& clipMemory,
    uint32_t slot, ValueArray& target)
{
    LayerWorkspace& workspace = context.workspace;
    const LayerAvatarContext& avatar = *context.avatar;
    MotionOutput& motion = workspace.m_SlotMotions[slot];
    if (context.human)
    {
        HumanPose& pose = workspace.m_SlotPoses[slot];
        // The human clip reads the raw curve output rather than the target values, so m_ClipOutput
        // must still hold this clip's sample.
        EvaluateHumanClip(clip, leaf, workspace.m_ClipOutput->m_Values.Get(), workspace.m_ClipOutput->m_ValueCount, motion, pose, clipMemory);
        if (context.additive)
        {
            SubtractReferencePose(clip, leaf.mirror != 0, pose);
            // The motion is dropped here for an additive layer, while the pose is kept as a
            // difference from the clip's start.
            ResetMotionOutput(motion);
        }
    }
    else if (context.additive)
        ResetMotionOutput(motion);
    else
    {
        EvaluateRootNodeMotion(clip, leaf, motion, clipMemory);
        const AvatarConstant& constant = *avatar.avatar;
        // The scratch poses exist only in a workspace made for a non-human avatar with motion and
        // a skeleton; without them the root motion is still evaluated but not written into the
        // values.
        if (avatar.nodeBindings != nullptr && workspace.m_ScratchLocal != nullptr && workspace.m_ScratchGlobal != nullptr &&
            !constant.m_AvatarSkeleton.IsNull() && !constant.m_DefaultPose.IsNull())
            WriteRootMotionToValues(*constant.m_AvatarSkeleton, *constant.m_DefaultPose, avatar.nodeBindings, constant.m_RootMotionBoneIndex,
                motion, *workspace.m_ClipStartValues, *workspace.m_ClipStopValues, target, *workspace.m_ScratchLocal,
                *workspace.m_ScratchGlobal);
    }
    // Gravity follows the clip's own curve when it has one; otherwise a clip
    // that keeps its height in the pose leaves the fall to gravity.
    const int32_t gravity = context.set.m_GravityWeightSlot;
    const bool animated = gravity >= 0 && uint32_t(gravity) < workspace.m_ClipMask->m_FloatCount &&
                          workspace.m_ClipMask->m_FloatValues[uint32_t(gravity)] != 0 && uint32_t(gravity) < target.m_FloatCount;
    // Set after the resets above, so an additive clip still reports a gravity weight. A curve
    // value of 0.3 gives 0.3 whatever the clip's flag says; without a curve the result is 1 or 0.
    motion.m_GravityWeight = animated ? target.m_FloatValues[uint32_t(gravity)] : (clip.m_LoopBlendPositionY ? 1.0f : 0.0f);
}

// Samples the playable clips of one state into consecutive slots. slot is passed by reference so
// that the next state goes on where the current one stopped, and a skipped clip uses up no slot,
// which keeps the slots free of gaps for the blend.
void EvaluateStateClips(LayerContext& context, const StateLeafBlock& block, uint32_t motionSet, uint32_t& slot, float stateWeight)
{
    LayerWorkspace& workspace = context.workspace;
    const LeafList& list = block.m_Lists[motionSet];
    for (uint32_t j = 0; j < list.m_Count && slot < workspace.m_SlotCount; ++j)
    {
        const int32_t clipIndex = list.m_ClipIndex[j];
        if (clipIndex < 0 || uint32_t(clipIndex) >= context.set.m_ClipCount)
            continue;
        const AnimationSetClip& record = context.set.m_Clips[clipIndex];
        const ClipMuscleConstant* clip = record.m_Clip;
        // Clips without data were given no memory by CreateLayerWorkspace, so the null test below
        // also covers them.
        ClipMemory* clipMemory = uint32_t(clipIndex) < workspace.m_ClipCount ? workspace.m_ClipMemories[clipIndex] : nullptr;
        if (clip == nullptr || clipMemory == nullptr || clip->m_Clip.IsNull())
            continue;
        // BlendSlotValues makes the same choice of slot 0 when it gathers its inputs; the two must
        // stay in step.
        ValueArray& target = context.output != nullptr && slot == 0 ? *context.output : *workspace.m_SlotValues[slot];
        // The clip's own offset and the leaf's add up: 0.25 and 0.5 start the clip three quarters
        // of the way through its cycle.
        const float cycleOffset = clip->m_CycleOffset + list.m_CycleOffset[j];
        const bool reverse = list.m_Reverse[j];
        float normalized = 0.0f, cycles = 0.0f;
        const float time =
            ClipTimeFromNormalized(block.m_Time, clip->m_StartTime, clip->m_StopTime, cycleOffset, clip->m_LoopTime, reverse, normalized, cycles);
        // The previous time is worked out with the same offset, loop and reverse settings, so the
        // pair recorded in PlayedClip can be compared directly.
        float previousNormalized = 0.0f, previousCycles = 0.0f;
        const float previousTime = ClipTimeFromNormalized(block.m_PreviousTime, clip->m_StartTime, clip->m_StopTime, cycleOffset,
            clip->m_LoopTime, reverse, previousNormalized, previousCycles);
        ClipLeafInput leaf;
        if (context.motion)
        {
            // The leaf is handed the state's times as they are, before conversion to clip time,
            // and only the leaf's part of the cycle offset, unlike the time computed above.
            leaf.time = block.m_Time;
            leaf.previousTime = block.m_PreviousTime;
            // Clamped to the range 0 to 5, so an index outside it becomes the nearest end instead
            // of being passed on.
            leaf.targetIndex = std::clamp(context.avatar->targetIndex, 0, 5);
            leaf.targetTime = context.avatar->targetTime;
            leaf.reverse = reverse ? 1 : 0;
            leaf.mirror = list.m_Mirror != nullptr && list.m_Mirror[j] ? 1 : 0;
            leaf.cycleOffset = list.m_CycleOffset[j];
            // Runs before SampleClip, which works on the same clip memory. It shares the slot's
            // motion record with EvaluateClipAvatar, which comes after the sampling.
            if (context.human)
                EvaluatePreviousRootAndFeet(*clip, leaf, workspace.m_SlotMotions[slot], *clipMemory);
        }
        SampleClip(*clip->m_Clip, *clipMemory, time, *workspace.m_ClipOutput);
        // Rewrites the clip mask in full, so the steps below that take this mask have to follow
        // it.
        CopyClipValues(*workspace.m_ClipOutput, record, context.defaults, target, *workspace.m_ClipMask);
        // The layer mask collects the clips: a value belongs to the layer as soon as one of its
        // clips animates it.
        OrValueArrayMask(*workspace.m_LayerMask, *workspace.m_ClipMask);
        const bool loopPose = clip->m_LoopTime && clip->m_LoopBlend;
        // An additive clip is measured from its start, and a looping pose needs both ends. Other
        // clips skip the read.
        if (context.additive || loopPose)
            ReadClipStartStopValues(*clip, record, *workspace.m_ClipMask, *workspace.m_ClipStartValues, *workspace.m_ClipStopValues);
        // Comes before the subtraction below, so that the root motion step still sees the values
        // as sampled and not as differences.
        if (context.motion)
            EvaluateClipAvatar(context, *clip, leaf, *clipMemory, slot, target);
        // Turns the sampled values into differences from the clip's first frame, for the entries
        // this clip animates.
        if (context.additive)
            ValueArraySubtract(*workspace.m_ClipStartValues, target, *workspace.m_ClipMask);
        // normalized is the position inside the cycle, so the loop correction varies over the
        // cycle with the clip.
        if (loopPose)
            ValueArrayAddWeightedDifference(*workspace.m_ClipStartValues, *workspace.m_ClipStopValues, target, normalized,
                *workspace.m_ClipMask);
        // A clip of weight 0.4 in a state faded to 0.25 counts 0.1. The layer's own weight is not
        // part of this; it is applied when the layer is laid over the output.
        workspace.m_SlotWeights[slot] = list.m_Weight[j] * stateWeight;
        // The capacity is slots times layers. It is 0 when that product did not fit in 32 bits,
        // and then clips play without being recorded.
        if (workspace.m_PlayedCount < workspace.m_PlayedCapacity)
        {
            PlayedClip& played = workspace.m_Played[workspace.m_PlayedCount++];
            played.m_ClipIndex = record.m_ClipIndex;
            played.m_LayerIndex = int32_t(context.layerIndex);
            played.m_Weight = workspace.m_SlotWeights[slot];
            played.m_PreviousTime = previousTime;
            played.m_Time = time;
            played.m_Reverse = reverse;
        }
        ++slot;
    }
}

// True for the direct path: layer 0 played one clip at full weight, and the
// output already holds its values.
bool BlendSlotValues(LayerContext& context, uint32_t count)
{
    LayerWorkspace& workspace = context.workspace;
    // No clip was sampled, so the layer mask is still as EvaluateLayer cleared it and the layer
    // claims no value.
    if (count == 0)
    {
        ValueArrayMaskedCopy(context.defaults, *workspace.m_LayerValues, *workspace.m_LayerMask);
        return false;
    }
    // The tolerance accepts a weight such as 0.9999999 that rounding left just short of 1.
    // EvaluateLayer repeats this test for the motion and pose.
    if (count == 1 && std::fabs(workspace.m_SlotWeights[0] - 1.0f) < 1e-6f)
    {
        // m_LayerValues is not filled on this path; a caller that gets true has to read the output
        // instead.
        if (context.output != nullptr)
            return true;
        ValueArrayMaskedCopy(*workspace.m_SlotValues[0], *workspace.m_LayerValues, *workspace.m_LayerMask);
        return false;
    }
    for (uint32_t s = 0; s < count; ++s)
        workspace.m_SlotInputs[s] = s == 0 && context.output != nullptr ? context.output : workspace.m_SlotValues[s];
    // An additive layer passes no defaults because its slots hold differences, not full values.
    ValueArrayBlend(context.additive ? nullptr : &context.defaults, *workspace.m_LayerValues, workspace.m_SlotInputs,
        workspace.m_SlotWeights, count, *workspace.m_LayerMask);
    return false;
}

// The fastest a foot of any slot moved in this update, by line and by
// turn: what decides which foot the body pivots about.
void MeasureFeetSpeeds(LayerContext& context, uint32_t slots)
{
    // The maxima are kept in the avatar workspace, not per layer, so they build up over all slots
    // and layers until EvaluateLayers zeroes them. x and y are the left foot's line and turn
    // speed, z and w the right foot's.
    LayerWorkspace& workspace = context.workspace;
    const float dt = context.avatar->deltaTime;
    float4& weights = context.avatar->workspace->m_FeetWeights;
    for (uint32_t s = 0; s < slots; ++s)
    {
        const MotionOutput& motion = workspace.m_SlotMotions[s];
        const xform& d = motion.m_DX;
        float speeds[4];
        const xform* previous[2] = {&motion.m_PrevLeftFootX, &motion.m_PrevRightFootX};
        for (int foot = 0; foot < 2; ++foot)
        {
            const xform& goal = workspace.m_SlotPoses[s].m_GoalArray[foot == 0 ? kLeftFootGoal : kRightFootGoal].m_X;
            // The goal is relative to the body, so it is carried through this update's motion
            // first. That puts it in the same space as the previous foot it is compared with.
            const float4 p = d.t + QuatRotate(d.q, d.s * goal.t);
            // The caller skips this function when deltaTime is 0, which keeps this division
            // defined.
            speeds[2 * foot] = Length3(p - previous[foot]->t) / dt;
            // The turn that leads from the previous foot rotation to the current one.
            const float4 u = QuatMul(QuatConj(previous[foot]->q), QuatMul(d.q, goal.q));
            const float w = u.w == 0.0f ? 1e-6f : u.w;
            // x / w is the tangent of half the angle for a turn about one axis. A quarter turn has
            // x = w = 0.7071, so 2 * atan(1) gives pi / 2.
            const float4 angles(2.0f * std::atan(u.x / w), 2.0f * std::atan(u.y / w), 2.0f * std::atan(u.z / w), 0.0f);
            speeds[2 * foot + 1] = Length3(angles) / dt;
        }
        weights = float4(std::max(weights.x, speeds[0]), std::max(weights.y, speeds[1]), std::max(weights.z, speeds[2]),
            std::max(weights.w, speeds[3]));
    }
}

// Returns the number of slots filled. When direct comes back true the layer's values are already
// in the output and m_LayerValues was not written; otherwise they are in m_LayerValues.
uint32_t EvaluateLayer(LayerContext& context, const StateMachineMemory& machine, const StateMachineOutput& machineOutput,
    uint32_t motionSet, bool& direct)
{
    LayerWorkspace& workspace = context.workspace;
    BlendingState& blending = workspace.m_BlendingStates[context.layerIndex];
    // Cleared first because each clip is ORed into it; bits from the previous layer would
    // otherwise claim values this layer does not animate.
    SetValueArrayMask(*workspace.m_LayerMask, 0);
    uint32_t slot = 0;
    const float b = machineOutput.m_BlendFactor;
    // A side without clips must not take a share of the weight. With b = 0.3 and nothing in the
    // next state, the current one plays at 1, not at 0.7.
    const bool currentPlays = machineOutput.m_Current.m_Lists[motionSet].m_Count != 0;
    const bool nextPlays = machineOutput.m_Next.m_Lists[motionSet].m_Count != 0;
    if (machine.m_InInterruptedTransition)
    {
        // Layer 0 blends slot 0 from the output, so the frozen values go
        // there: copied into the slot they would never be blended.
        ValueArray& target = context.output != nullptr ? *context.output : *workspace.m_SlotValues[0];
        ValueArrayCopy(*blending.m_DynamicValuesBlending, target);
        CopyValueArrayMask(*workspace.m_ClipMask, *blending.m_DynamicValuesBlendingMask);
        if (context.motion)
            CopyMotionOutput(workspace.m_SlotMotions[0], *blending.m_MotionBlending, true, context.human, context.bodyMask);
        if (context.human)
            CopyHumanPose(workspace.m_SlotPoses[0], *blending.m_HumanPoseBlending);
        // The frozen result takes the place of the current state, whose clips are not sampled in
        // an interrupted transition. With b = 0.3 it weighs 0.7 and the next state's clips share
        // 0.3.
        workspace.m_SlotWeights[0] = 1.0f - b;
        slot = 1;
    }
    else
        EvaluateStateClips(context, machineOutput.m_Current, motionSet, slot, nextPlays ? 1.0f - b : 1.0f);
    EvaluateStateClips(context, machineOutput.m_Next, motionSet, slot, currentPlays || machine.m_InInterruptedTransition ? b : 1.0f);
    direct = BlendSlotValues(context, slot);
    // The same condition as in BlendSlotValues, so values, motion and pose agree on whether the
    // layer is one clip at full weight.
    const bool single = slot == 1 && std::fabs(workspace.m_SlotWeights[0] - 1.0f) < 1e-6f;
    if (context.motion && slot != 0)
    {
        if (single)
            CopyMotionOutput(*workspace.m_LayerMotion, workspace.m_SlotMotions[0], true, context.human, context.bodyMask);
        else
        {
            // Motions are blended through an array of pointers, which is rebuilt here; the poses
            // below are passed as the slot array itself.
            for (uint32_t s = 0; s < slot; ++s)
                workspace.m_SlotMotionInputs[s] = &workspace.m_SlotMotions[s];
            BlendMotionOutputs(workspace.m_SlotMotionInputs, workspace.m_SlotWeights, slot, *workspace.m_LayerMotion, true, context.human,
                context.bodyMask);
        }
    }
    if (context.human && slot != 0)
    {
        if (single)
            CopyHumanPose(*workspace.m_LayerPose, workspace.m_SlotPoses[0]);
        else
            BlendHumanPoses(*workspace.m_LayerPose, workspace.m_SlotPoses, workspace.m_SlotWeights, slot);
    }
    // The pose saved while a transition runs, an interrupted one included,
    // is what a (further) interruption blends from: the pose last shown.
    if (machine.m_InTransition)
    {
        // On the direct path the result lies in the output. It has to be saved now, before later
        // layers are laid over it.
        ValueArrayCopy(direct ? *context.output : *workspace.m_LayerValues, *blending.m_DynamicValuesBlending);
        // Saved before EvaluateLayers narrows the layer mask by the controller's mask for this
        // layer.
        CopyValueArrayMask(*blending.m_DynamicValuesBlendingMask, *workspace.m_LayerMask);
        blending.m_BlendFactor = b;
        if (context.motion)
            *blending.m_MotionBlending = *workspace.m_LayerMotion;
        if (context.human)
            *blending.m_HumanPoseBlending = *workspace.m_LayerPose;
    }
    if (context.human && slot != 0 && context.avatar->deltaTime != 0.0f)
        MeasureFeetSpeeds(context, slot);
    return slot;
}
} // namespace

// Spreads one sampled clip over the value array through the record's curve maps, with defaults for
// what the clip does not animate. values and mask may differ in length; each is bounded by its own
// counts.
void CopyClipValues(const ClipOutput& clipOutput, const AnimationSetClip& clip, const ValueArray& defaults, ValueArray& values,
    ValueArrayMask& mask)
{
    CopyVectors(clipOutput, clip.m_PositionCurveMap, values.m_PositionCount, 3, 0.0f, defaults.m_PositionValues, defaults.m_PositionCount,
        values.m_PositionValues, mask.m_PositionValues, mask.m_PositionCount);
    CopyVectors(clipOutput, clip.m_RotationCurveMap, values.m_QuaternionCount, 4, 0.0f, defaults.m_QuaternionValues,
        defaults.m_QuaternionCount, values.m_QuaternionValues, mask.m_QuaternionValues, mask.m_QuaternionCount);
    CopyVectors(clipOutput, clip.m_ScaleCurveMap, values.m_ScaleCount, 3, 1.0f, defaults.m_ScaleValues, defaults.m_ScaleCount,
        values.m_ScaleValues, mask.m_ScaleValues, mask.m_ScaleCount);
    for (uint32_t i = 0; i < values.m_FloatCount; ++i)
    {
        float value = 0.0f;
        const bool animated = clip.m_FloatCurveMap != nullptr && ReadCurves(clipOutput, clip.m_FloatCurveMap[i], 1, &value);
        if (animated)
            values.m_FloatValues[i] = value;
        else if (i < defaults.m_FloatCount)
            values.m_FloatValues[i] = defaults.m_FloatValues[i];
        if (i < mask.m_FloatCount)
            mask.m_FloatValues[i] = animated ? 1 : 0;
    }
    for (uint32_t i = 0; i < values.m_IntCount; ++i)
    {
        float value = 0.0f;
        // Not const, unlike for floats: a curve can be present and still name no entry, and the
        // value then counts as not animated in the mask too.
        bool animated = clip.m_ReferenceCurveMap != nullptr && ReadCurves(clipOutput, clip.m_ReferenceCurveMap[i], 1, &value);
        // The curve value, cut to a whole number, is an entry of the
        // reference table; anything that names no entry (negative, past the
        // end, not finite) leaves the default in place rather than reading
        // outside the table.
        if (animated)
        {
            // Truncation goes towards zero, so 2.7 picks entry 2 and -0.4 still picks entry 0,
            // while -1 is refused below.
            const float whole = std::trunc(value);
            animated = std::isfinite(value) && whole >= 0.0f && whole < float(clip.m_ReferenceCount) && clip.m_ReferenceTable != nullptr;
            if (animated)
                values.m_IntValues[i] = clip.m_ReferenceTable[uint32_t(whole)];
        }
        if (!animated && i < defaults.m_IntCount)
            values.m_IntValues[i] = defaults.m_IntValues[i];
        if (i < mask.m_IntCount)
            mask.m_IntValues[i] = animated ? 1 : 0;
    }
}

// Builds everything EvaluateLayers works in, sized for this controller, set and avatar, so a
// workspace cannot be reused with a larger set. Returns null when an allocation fails.
LayerWorkspace* CreateLayerWorkspace(const ControllerConstant& constant, const AnimationSet& set, memory::Allocator& allocator,
    const AvatarConstant* avatar, bool neededCurvesOnly)
{
    LayerWorkspace* workspace = memory::Construct<LayerWorkspace>(allocator);
    // A set without a value layout gets a bare workspace. EvaluateLayers recognises it by the
    // missing pending mask and does nothing with it.
    if (workspace == nullptr || set.m_ValueConstant == nullptr)
        return workspace;
    const ValueArrayConstant& values = *set.m_ValueConstant;
    // Failures are gathered here instead of returning at once, so there is one place at the end
    // that tears down a half-built workspace.
    bool ok = true;
    auto array = [&](ValueArray*& target) {
        target = CreateValueArray(values, allocator);
        ok = ok && target != nullptr;
    };
    auto mask = [&](ValueArrayMask*& target) {
        target = CreateValueArrayMask(values, allocator);
        ok = ok && target != nullptr;
    };
    workspace->m_LayerCount = constant.m_LayerCount;
    if (constant.m_LayerCount != 0)
    {
        workspace->m_BlendingStates = memory::AllocateArray<BlendingState>(allocator, constant.m_LayerCount);
        ok = workspace->m_BlendingStates != nullptr;
        // This loop can stop part-way while DestroyLayerWorkspace walks all the entries, so
        // pointers not yet filled must read as null.
        for (uint32_t i = 0; ok && i < constant.m_LayerCount; ++i)
        {
            array(workspace->m_BlendingStates[i].m_DynamicValuesBlending);
            mask(workspace->m_BlendingStates[i].m_DynamicValuesBlendingMask);
        }
    }
    // At least one slot, because an interrupted transition uses slot 0 even when the set asks for
    // none.
    const uint32_t slots = std::max(set.m_ClipSlotCount, 1u);
    workspace->m_SlotCount = slots;
    workspace->m_SlotValues = memory::AllocateArray<ValueArray*>(allocator, slots);
    workspace->m_SlotWeights = memory::AllocateArray<float>(allocator, slots);
    workspace->m_SlotInputs = memory::AllocateArray<const ValueArray*>(allocator, slots);
    ok = ok && workspace->m_SlotValues != nullptr && workspace->m_SlotWeights != nullptr && workspace->m_SlotInputs != nullptr;
    for (uint32_t s = 0; ok && s < slots; ++s)
        array(workspace->m_SlotValues[s]);
    if (ok)
    {
        array(workspace->m_LayerValues);
        array(workspace->m_ClipStartValues);
        array(workspace->m_ClipStopValues);
        mask(workspace->m_ClipMask);
        mask(workspace->m_LayerMask);
        mask(workspace->m_PendingMask);
    }
    // Multiplied in 64 bits: 70000 slots and 70000 layers make 4.9 billion, more than a uint32_t
    // holds. In that case no record array is made and creation still succeeds.
    const uint64_t played = uint64_t(slots) * std::max(constant.m_LayerCount, 1u);
    if (ok && played <= UINT32_MAX)
    {
        workspace->m_Played = memory::AllocateArray<PlayedClip>(allocator, size_t(played));
        workspace->m_PlayedCapacity = workspace->m_Played != nullptr ? uint32_t(played) : 0;
        ok = workspace->m_Played != nullptr;
    }
    workspace->m_ClipCount = set.m_ClipCount;
    // Starts at 1 so that the output is not created empty when no clip has data.
    uint64_t largestCurveCount = 1;
    if (ok && set.m_ClipCount != 0)
    {
        workspace->m_ClipMemories = memory::AllocateArray<ClipMemory*>(allocator, set.m_ClipCount);
        ok = workspace->m_ClipMemories != nullptr;
        for (uint32_t c = 0; ok && c < set.m_ClipCount; ++c)
        {
            const ClipMuscleConstant* clip = set.m_Clips[c].m_Clip;
            if (clip == nullptr || clip->m_Clip.IsNull())
                continue;
            // The curves past the needed count are constant channels the
            // scene already holds: nothing reads them.
            const uint64_t all = GetClipCurveCount(*clip);
            const uint64_t curves = neededCurvesOnly ? std::min<uint64_t>(all, set.m_Clips[c].m_NeededCurveCount) : all;
            // One output serves all clips in turn, so it takes the largest count: clips of 40 and
            // 80 curves share an output of 80.
            largestCurveCount = std::max(largestCurveCount, curves);
            workspace->m_ClipMemories[c] = CreateClipMemory(*clip->m_Clip, uint32_t(curves), allocator);
            ok = workspace->m_ClipMemories[c] != nullptr;
        }
    }
    if (ok)
    {
        workspace->m_ClipOutput = CreateClipOutput(uint32_t(std::min<uint64_t>(largestCurveCount, UINT32_MAX)), allocator);
        ok = workspace->m_ClipOutput != nullptr;
    }
    const bool human = IsHumanAvatar(avatar);
    // A human avatar has motion by itself; another needs a root-motion bone. Without either,
    // m_Motion is not set here and EvaluateLayers ignores the avatar it is given.
    const bool motion = avatar != nullptr && (human || avatar->m_RootMotionBoneIndex >= 0);
    if (ok && motion)
    {
        workspace->m_Motion = true;
        workspace->m_Human = human;
        // Constructed rather than just allocated, because a zeroed transform is not the identity.
        workspace->m_SlotMotions = ConstructArray<MotionOutput>(allocator, slots);
        workspace->m_SlotMotionInputs = memory::AllocateArray<const MotionOutput*>(allocator, slots);
        workspace->m_LayerMotion = ConstructArray<MotionOutput>(allocator, 1);
        ok = workspace->m_SlotMotions != nullptr && workspace->m_SlotMotionInputs != nullptr && workspace->m_LayerMotion != nullptr;
        for (uint32_t i = 0; ok && i < workspace->m_LayerCount; ++i)
            ok = (workspace->m_BlendingStates[i].m_MotionBlending = ConstructArray<MotionOutput>(allocator, 1)) != nullptr;
        if (ok && human)
        {
            workspace->m_SlotPoses = ConstructArray<HumanPose>(allocator, slots);
            workspace->m_LayerPose = ConstructArray<HumanPose>(allocator, 1);
            ok = workspace->m_SlotPoses != nullptr && workspace->m_LayerPose != nullptr;
            for (uint32_t i = 0; ok && i < workspace->m_LayerCount; ++i)
                ok = (workspace->m_BlendingStates[i].m_HumanPoseBlending = ConstructArray<HumanPose>(allocator, 1)) != nullptr;
        }
        else if (ok && !avatar->m_AvatarSkeleton.IsNull())
        {
            // Used by WriteRootMotionToValues on the non-human path; the human path does not need
            // them.
            workspace->m_ScratchLocal = CreateSkeletonPose(*avatar->m_AvatarSkeleton, allocator);
            workspace->m_ScratchGlobal = CreateSkeletonPose(*avatar->m_AvatarSkeleton, allocator);
            ok = workspace->m_ScratchLocal != nullptr && workspace->m_ScratchGlobal != nullptr;
        }
    }
    if (!ok)
    {
        DestroyLayerWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

// Also cleans up after a creation that failed half-way, so each array is tested before its entries
// are walked. The allocator must be the one the workspace was created with.
void DestroyLayerWorkspace(LayerWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    if (workspace->m_BlendingStates != nullptr)
    {
        // What the entries own goes first; once the array is released its pointers can no longer
        // be read.
        for (uint32_t i = 0; i < workspace->m_LayerCount; ++i)
        {
            DestroyValueArray(workspace->m_BlendingStates[i].m_DynamicValuesBlending, allocator);
            DestroyValueArrayMask(workspace->m_BlendingStates[i].m_DynamicValuesBlendingMask, allocator);
            Free(allocator, workspace->m_BlendingStates[i].m_MotionBlending);
            Free(allocator, workspace->m_BlendingStates[i].m_HumanPoseBlending);
        }
        allocator.Deallocate(workspace->m_BlendingStates);
    }
    if (workspace->m_SlotValues != nullptr)
        for (uint32_t s = 0; s < workspace->m_SlotCount; ++s)
            DestroyValueArray(workspace->m_SlotValues[s], allocator);
    Free(allocator, workspace->m_SlotValues);
    Free(allocator, workspace->m_SlotWeights);
    Free(allocator, workspace->m_SlotInputs);
    DestroyValueArray(workspace->m_LayerValues, allocator);
    DestroyValueArray(workspace->m_ClipStartValues, allocator);
    DestroyValueArray(workspace->m_ClipStopValues, allocator);
    DestroyValueArrayMask(workspace->m_ClipMask, allocator);
    DestroyValueArrayMask(workspace->m_LayerMask, allocator);
    DestroyValueArrayMask(workspace->m_PendingMask, allocator);
    Free(allocator, workspace->m_Played);
    // The entries are null for clips without data, so DestroyClipMemory is called with null for
    // those.
    if (workspace->m_ClipMemories != nullptr)
        for (uint32_t c = 0; c < workspace->m_ClipCount; ++c)
            DestroyClipMemory(workspace->m_ClipMemories[c], allocator);
    Free(allocator, workspace->m_ClipMemories);
    DestroyClipOutput(workspace->m_ClipOutput, allocator);
    Free(allocator, workspace->m_SlotMotions);
    Free(allocator, workspace->m_SlotMotionInputs);
    Free(allocator, workspace->m_SlotPoses);
    Free(allocator, workspace->m_LayerMotion);
    Free(allocator, workspace->m_LayerPose);
    DestroySkeletonPose(workspace->m_ScratchLocal, allocator);
    DestroySkeletonPose(workspace->m_ScratchGlobal, allocator);
    memory::Destroy(allocator, workspace);
}

namespace
{
// May layer i move the root: its skeleton mask names the root-motion node
// (the binding root without one) at a weight above 0.
bool LayerMovesRoot(const LayerConstant& layer, const AvatarConstant& avatar)
{
    const SkeletonMask* mask = layer.m_SkeletonMask.Get();
    // A layer without a mask, or with an empty one, does not move the root.
    if (mask == nullptr || mask->m_Count == 0)
        return false;
    uint32_t id = 0;
    const int32_t node = avatar.m_RootMotionBoneIndex;
    if (node >= 0 && !avatar.m_AvatarSkeleton.IsNull() && uint32_t(node) < avatar.m_AvatarSkeleton->m_Count)
        id = avatar.m_AvatarSkeleton->m_ID[uint32_t(node)];
    // One matching entry with a positive weight is enough; a match at weight 0 does not end the
    // search.
    for (uint32_t e = 0; e < mask->m_Count; ++e)
        if (mask->m_Data[e].m_PathHash == id && mask->m_Data[e].m_Weight > 0.0f)
            return true;
    return false;
}

// One layer's motion and pose laid over the avatar output.
void BlendLayerAvatar(const LayerContext& context, const LayerConstant& layer, uint32_t slots, float weight)
{
    const LayerWorkspace& workspace = context.workspace;
    AvatarOutput& output = *context.avatar->output;
    const uint32_t i = context.layerIndex;
    if (context.motion)
    {
        // Layer 0 replaces the motion, as there is nothing below it to blend with; later layers
        // are mixed in by their weight.
        if (i == 0 && slots == 0)
            ResetMotionOutput(output.m_MotionOutput);
        else if (i == 0)
            output.m_MotionOutput = *workspace.m_LayerMotion;
        else if (weight > 0.0f)
        {
            // Naming the root in the mask is not enough: an avatar without a root-motion bone
            // gives false here for each layer above the first.
            const bool moves = context.avatar->avatar->m_RootMotionBoneIndex >= 0 && LayerMovesRoot(layer, *context.avatar->avatar);
            if (context.additive)
                AddMotionOutput(output.m_MotionOutput, *workspace.m_LayerMotion, weight, moves, context.human, layer.m_BodyMask);
            else
                LerpMotionOutput(output.m_MotionOutput, *workspace.m_LayerMotion, weight, moves, context.human, layer.m_BodyMask);
        }
    }
    if (!context.human)
        return;
    // Both poses are cleared when the base layer played nothing, so the pose of an earlier update
    // does not show through.
    if (i == 0 && slots == 0)
    {
        ClearHumanPose(output.m_HumanPose);
        ClearHumanPose(output.m_HumanPoseBase);
    }
    else if (i == 0)
    {
        MaskedCopyHumanPose(output.m_HumanPose, *workspace.m_LayerPose, layer.m_BodyMask);
        MaskedCopyHumanPose(output.m_HumanPoseBase, *workspace.m_LayerPose, layer.m_BodyMask);
    }
    else if (weight > 0.0f)
    {
        auto blend = [&](HumanPose& destination) {
            if (context.additive)
                AddHumanPoseLayer(destination, *workspace.m_LayerPose, weight, layer.m_BodyMask);
            else
                LayerBlendHumanPose(destination, *workspace.m_LayerPose, weight, layer.m_BodyMask);
        };
        blend(output.m_HumanPoseBase);
        if (layer.m_BodyMask.Test(kHumanPoseMaskRootBit))
            blend(output.m_HumanPose);
    }
}

// The body pivots about the foot that moves least: the motion takes the
// drift of the pivot since the last update, and the avatar's next place is
// worked out.
void UpdatePivotAndRoot(const LayerAvatarContext& avatar)
{
    AvatarMemory& memory = *avatar.memory;
    AvatarWorkspace& workspace = *avatar.workspace;
    MotionOutput& motion = avatar.output->m_MotionOutput;
    // The first evaluation has no stored pivot to compare with. The stored pivot and weight are
    // read here before they are replaced below.
    if (!avatar.firstEvaluation)
    {
        const float4 left = motion.m_PrevLeftFootX.t, right = motion.m_PrevRightFootX.t;
        // The same point between the feet as last time, now seen from this update's motion.
        // Without drift it equals the stored pivot.
        const float4 previous = left + (right - left) * memory.m_PivotWeight;
        float4 drift = memory.m_Pivot - previous;
        // Only the horizontal drift is corrected; height is left to the motion itself.
        drift.y = 0.0f;
        drift.w = 0.0f;
        // Scales the correction: a drift of 0.02 with a factor of 0.5 moves the motion by 0.01,
        // and a factor of 0 turns it off.
        drift = drift * avatar.pivotFactor;
        motion.m_DX.t = motion.m_DX.t + QuatRotate(motion.m_DX.q, motion.m_DX.s * drift);
        motion.m_DX.t.w = 0.0f;
    }
    const float l = workspace.m_FeetWeights.x, r = workspace.m_FeetWeights.z;
    // 0 is the left foot and 1 the right. A still left foot and a right one at speed 1 give 0.25 /
    // 1.5 = 0.17, close to the left. The constants prevent a division by zero and give 0.5 when
    // both feet are still.
    memory.m_PivotWeight = std::clamp((l + 0.25f) / (l + r + 0.5f), 0.0f, 1.0f);
    const HumanPose& pose = avatar.output->m_HumanPoseBase;
    const float4 leftGoal = pose.m_GoalArray[kLeftFootGoal].m_X.t, rightGoal = pose.m_GoalArray[kRightFootGoal].m_X.t;
    memory.m_Pivot = leftGoal + (rightGoal - leftGoal) * memory.m_PivotWeight;
    memory.m_Pivot.w = 0.0f;
    const float h = avatar.avatar->m_Human.IsNull() ? 1.0f : avatar.avatar->m_Human->m_Scale;
    // The avatar's stored place is only read here; the new one goes to the workspace for the
    // caller to use.
    workspace.m_RootX = ComposeAvatar(memory.m_AvatarX, motion.m_DX, h);
}
} // namespace

void EvaluateLayers(const ControllerConstant& constant, const AnimationSet& set, const ValueArray& defaults, ControllerMemory& memory,
    const ControllerWorkspace& controllerWorkspace, LayerWorkspace& workspace, ValueArray& output, const LayerAvatarContext* avatar)
{
    // Reset before the early return, so a reader finds no clips left over from an earlier update.
    workspace.m_PlayedCount = 0;
    if (workspace.m_PendingMask == nullptr)
        return;
    // The avatar side runs only for the avatar the workspace was made for.
    if (avatar != nullptr && (avatar->avatar == nullptr || avatar->output == nullptr || avatar->memory == nullptr ||
                                 avatar->workspace == nullptr || !workspace.m_Motion))
        avatar = nullptr;
    const bool motion = avatar != nullptr;
    const bool human = motion && workspace.m_Human;
    // Each value starts as pending, meaning that no layer has supplied it yet.
    SetValueArrayMask(*workspace.m_PendingMask, 1);
    if (motion)
        ResetMotionOutput(avatar->output->m_MotionOutput);
    if (human)
    {
        // Has to start at zero, because MeasureFeetSpeeds only ever raises these speeds.
        avatar->workspace->m_FeetWeights = float4();
        avatar->workspace->m_FootIK = false;
    }
    // Without state machines the output values are left as they are, defaults included.
    if (memory.m_StateMachineCount != 0)
    {
        for (uint32_t i = 0; i < constant.m_LayerCount && i < workspace.m_LayerCount; ++i)
        {
            const LayerConstant& layer = *constant.m_LayerArray[i];
            const uint32_t machineIndex = layer.m_StateMachineIndex;
            // A skipped layer changes nothing: the values it would have supplied stay pending or
            // keep what lower layers gave them.
            if (machineIndex >= memory.m_StateMachineCount || machineIndex >= controllerWorkspace.m_StateMachineCount)
                continue;
            const StateMachineMemory& machine = *memory.m_StateMachineMemory[machineIndex];
            const StateMachineOutput& machineOutput = *controllerWorkspace.m_StateMachineOutput[machineIndex];
            const uint32_t motionSet = layer.m_StateMachineMotionSetIndex;
            if (motionSet >= machineOutput.m_MotionSetCount)
                continue;
            // Layer 0 is the base pose and always plays in full.
            const float weight = i == 0 ? 1.0f : memory.m_LayerWeights[i] * machine.m_MotionSetAutoWeightArray[motionSet];
            LayerContext context{
                constant, set, defaults, workspace, i == 0 ? &output : nullptr, i, layer.IsAdditive(), avatar, motion, human, layer.m_BodyMask};
            bool direct = false;
            const uint32_t slots = EvaluateLayer(context, machine, machineOutput, motionSet, direct);
            if (human)
                avatar->workspace->m_FootIK =
                    avatar->workspace->m_FootIK || machineOutput.m_Current.m_FootIK || machineOutput.m_Next.m_FootIK;
            // A missing mask places no restriction on the layer. This comes after EvaluateLayer
            // because the mask is built there.
            if (set.m_LayerMasks != nullptr && i < set.m_LayerCount && set.m_LayerMasks[i] != nullptr)
                AndValueArrayMask(*workspace.m_LayerMask, *set.m_LayerMasks[i]);
            if (direct)
            {
                // Can replace the pending mask outright because the direct path belongs to layer
                // 0, before any other layer has cleared a bit. A layer mask of 1, 0, 1 leaves 0,
                // 1, 0 pending.
                CopyValueArrayMask(*workspace.m_PendingMask, *workspace.m_LayerMask);
                InvertValueArrayMask(*workspace.m_PendingMask);
            }
            else
                ValueArrayLayerBlend(defaults, *workspace.m_LayerValues, *workspace.m_LayerMask, weight, layer.IsAdditive(), output,
                    *workspace.m_PendingMask);
            if (motion)
                BlendLayerAvatar(context, layer, slots, weight);
        }
        // Also overwrites what sampling straight into the output left in entries the layer mask
        // then excluded.
        ValueArrayMaskedCopy(defaults, output, *workspace.m_PendingMask);
        // Runs after the defaults are in place, so parameters bound to values are gathered from
        // the finished output.
        if (set.m_ParameterBindings != nullptr && set.m_ParameterCount != 0 && constant.m_Values.Get() != nullptr &&
            memory.m_Values.Get() != nullptr)
            ValueArrayGather(*set.m_ValueConstant, output, *constant.m_Values, *memory.m_Values, set.m_ParameterBindings);
    }
    // Needs the final blended motion and the foot speeds of all layers, so it follows the loop.
    if (human)
        UpdatePivotAndRoot(*avatar);
}
} // namespace kinetra
