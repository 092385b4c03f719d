#include "Runtime/Animation/Kinetra/LayerEvaluation.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Animation/Kinetra/ClipTime.h"
#include "Runtime/Animation/Kinetra/ValueArrayBlend.h"

namespace kinetra
{
namespace
{
template<class T>
void Free(memory::Allocator& allocator, T* pointer)
{
    if (pointer != nullptr)
        allocator.Deallocate(const_cast<std::remove_const_t<T>*>(pointer));
}

// Reads `count` curves from m on, or nothing when they are not all there.
bool ReadCurves(const ClipOutput& output, int16_t first, uint32_t count, float* values)
{
    if (first < 0 || uint32_t(first) + count > output.m_ValueCount)
        return false;
    for (uint32_t c = 0; c < count; ++c)
        values[c] = output.m_Values[uint32_t(first) + c];
    return true;
}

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
        if (i < maskCount)
            mask[i] = animated ? 1 : 0;
    }
}

void ReadStartStop(const ClipMuscleConstant& clip, const int16_t* map, uint32_t count, uint32_t curves, const OffsetPtr<uint8_t>& mask,
    uint32_t maskCount, const OffsetPtr<float4>& start, const OffsetPtr<float4>& stop)
{
    for (uint32_t i = 0; i < count && i < maskCount; ++i)
    {
        if (mask[i] == 0 || map == nullptr || map[i] < 0 || uint32_t(map[i]) + curves > clip.m_ValueArrayDeltaCount)
            continue;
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

struct LayerContext
{
    const ControllerConstant& constant;
    const AnimationSet& set;
    const ValueArray& defaults;
    LayerWorkspace& workspace;
    ValueArray* output;
    uint32_t layerIndex;
    bool additive;
};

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
        ClipMemory* clipMemory = uint32_t(clipIndex) < workspace.m_ClipCount ? workspace.m_ClipMemories[clipIndex] : nullptr;
        if (clip == nullptr || clipMemory == nullptr || clip->m_Clip.IsNull())
            continue;
        ValueArray& target = context.output != nullptr && slot == 0 ? *context.output : *workspace.m_SlotValues[slot];
        const float cycleOffset = clip->m_CycleOffset + list.m_CycleOffset[j];
        const bool reverse = list.m_Reverse[j];
        float normalized = 0.0f, cycles = 0.0f;
        const float time =
            ClipTimeFromNormalized(block.m_Time, clip->m_StartTime, clip->m_StopTime, cycleOffset, clip->m_LoopTime, reverse, normalized, cycles);
        float previousNormalized = 0.0f, previousCycles = 0.0f;
        const float previousTime = ClipTimeFromNormalized(block.m_PreviousTime, clip->m_StartTime, clip->m_StopTime, cycleOffset,
            clip->m_LoopTime, reverse, previousNormalized, previousCycles);
        SampleClip(*clip->m_Clip, *clipMemory, time, *workspace.m_ClipOutput);
        CopyClipValues(*workspace.m_ClipOutput, record, context.defaults, target, *workspace.m_ClipMask);
        OrValueArrayMask(*workspace.m_LayerMask, *workspace.m_ClipMask);
        const bool loopPose = clip->m_LoopTime && clip->m_LoopBlend;
        if (context.additive || loopPose)
            ReadClipStartStopValues(*clip, record, *workspace.m_ClipMask, *workspace.m_ClipStartValues, *workspace.m_ClipStopValues);
        if (context.additive)
            ValueArraySubtract(*workspace.m_ClipStartValues, target, *workspace.m_ClipMask);
        if (loopPose)
            ValueArrayAddWeightedDifference(*workspace.m_ClipStartValues, *workspace.m_ClipStopValues, target, normalized,
                *workspace.m_ClipMask);
        workspace.m_SlotWeights[slot] = list.m_Weight[j] * stateWeight;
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
    if (count == 0)
    {
        ValueArrayMaskedCopy(context.defaults, *workspace.m_LayerValues, *workspace.m_LayerMask);
        return false;
    }
    if (count == 1 && std::fabs(workspace.m_SlotWeights[0] - 1.0f) < 1e-6f)
    {
        if (context.output != nullptr)
            return true;
        ValueArrayMaskedCopy(*workspace.m_SlotValues[0], *workspace.m_LayerValues, *workspace.m_LayerMask);
        return false;
    }
    for (uint32_t s = 0; s < count; ++s)
        workspace.m_SlotInputs[s] = s == 0 && context.output != nullptr ? context.output : workspace.m_SlotValues[s];
    ValueArrayBlend(context.additive ? nullptr : &context.defaults, *workspace.m_LayerValues, workspace.m_SlotInputs,
        workspace.m_SlotWeights, count, *workspace.m_LayerMask);
    return false;
}

uint32_t EvaluateLayer(LayerContext& context, const StateMachineMemory& machine, const StateMachineOutput& machineOutput,
    uint32_t motionSet, bool& direct)
{
    LayerWorkspace& workspace = context.workspace;
    BlendingState& blending = workspace.m_BlendingStates[context.layerIndex];
    SetValueArrayMask(*workspace.m_LayerMask, 0);
    uint32_t slot = 0;
    const float b = machineOutput.m_BlendFactor;
    const bool currentPlays = machineOutput.m_Current.m_Lists[motionSet].m_Count != 0;
    const bool nextPlays = machineOutput.m_Next.m_Lists[motionSet].m_Count != 0;
    if (machine.m_InInterruptedTransition)
    {
        ValueArray& target = context.output != nullptr ? *context.output : *workspace.m_SlotValues[0];
        ValueArrayCopy(*blending.m_DynamicValuesBlending, target);
        CopyValueArrayMask(*workspace.m_ClipMask, *blending.m_DynamicValuesBlendingMask);
        OrValueArrayMask(*workspace.m_LayerMask, *workspace.m_ClipMask);
        workspace.m_SlotWeights[0] = 1.0f - b;
        slot = 1;
    }
    else
        EvaluateStateClips(context, machineOutput.m_Current, motionSet, slot, nextPlays ? 1.0f - b : 1.0f);
    EvaluateStateClips(context, machineOutput.m_Next, motionSet, slot, currentPlays || machine.m_InInterruptedTransition ? b : 1.0f);
    direct = BlendSlotValues(context, slot);
    // The pose saved while a transition runs is what an interruption blends
    // from; during the interrupted blend it stays as it was frozen, so the
    // frozen pose is not blended into itself frame after frame.
    if (machine.m_InTransition && !machine.m_InInterruptedTransition)
    {
        ValueArrayCopy(direct ? *context.output : *workspace.m_LayerValues, *blending.m_DynamicValuesBlending);
        CopyValueArrayMask(*blending.m_DynamicValuesBlendingMask, *workspace.m_LayerMask);
        blending.m_BlendFactor = b;
    }
    return slot;
}
} // namespace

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
        bool animated = clip.m_ReferenceCurveMap != nullptr && ReadCurves(clipOutput, clip.m_ReferenceCurveMap[i], 1, &value);
        // The curve value is a number into the reference table: anything
        // that is not one of its entries leaves the default in place.
        if (animated)
        {
            const float rounded = std::nearbyint(value);
            animated = std::isfinite(value) && rounded >= 0.0f && rounded < float(clip.m_ReferenceCount) && clip.m_ReferenceTable != nullptr;
            if (animated)
                values.m_IntValues[i] = clip.m_ReferenceTable[uint32_t(rounded)];
        }
        if (!animated && i < defaults.m_IntCount)
            values.m_IntValues[i] = defaults.m_IntValues[i];
        if (i < mask.m_IntCount)
            mask.m_IntValues[i] = animated ? 1 : 0;
    }
}

LayerWorkspace* CreateLayerWorkspace(const ControllerConstant& constant, const AnimationSet& set, memory::Allocator& allocator)
{
    LayerWorkspace* workspace = memory::Construct<LayerWorkspace>(allocator);
    if (workspace == nullptr || set.m_ValueConstant == nullptr)
        return workspace;
    const ValueArrayConstant& values = *set.m_ValueConstant;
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
        for (uint32_t i = 0; ok && i < constant.m_LayerCount; ++i)
        {
            array(workspace->m_BlendingStates[i].m_DynamicValuesBlending);
            mask(workspace->m_BlendingStates[i].m_DynamicValuesBlendingMask);
        }
    }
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
    const uint64_t played = uint64_t(slots) * std::max(constant.m_LayerCount, 1u);
    if (ok && played <= UINT32_MAX)
    {
        workspace->m_Played = memory::AllocateArray<PlayedClip>(allocator, size_t(played));
        workspace->m_PlayedCapacity = workspace->m_Played != nullptr ? uint32_t(played) : 0;
        ok = workspace->m_Played != nullptr;
    }
    workspace->m_ClipCount = set.m_ClipCount;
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
            const uint64_t curves = GetClipCurveCount(*clip);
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
    if (!ok)
    {
        DestroyLayerWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyLayerWorkspace(LayerWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    if (workspace->m_BlendingStates != nullptr)
    {
        for (uint32_t i = 0; i < workspace->m_LayerCount; ++i)
        {
            DestroyValueArray(workspace->m_BlendingStates[i].m_DynamicValuesBlending, allocator);
            DestroyValueArrayMask(workspace->m_BlendingStates[i].m_DynamicValuesBlendingMask, allocator);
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
    if (workspace->m_ClipMemories != nullptr)
        for (uint32_t c = 0; c < workspace->m_ClipCount; ++c)
            DestroyClipMemory(workspace->m_ClipMemories[c], allocator);
    Free(allocator, workspace->m_ClipMemories);
    DestroyClipOutput(workspace->m_ClipOutput, allocator);
    memory::Destroy(allocator, workspace);
}

void EvaluateLayers(const ControllerConstant& constant, const AnimationSet& set, const ValueArray& defaults, ControllerMemory& memory,
    const ControllerWorkspace& controllerWorkspace, LayerWorkspace& workspace, ValueArray& output)
{
    workspace.m_PlayedCount = 0;
    if (workspace.m_PendingMask == nullptr)
        return;
    SetValueArrayMask(*workspace.m_PendingMask, 1);
    if (memory.m_StateMachineCount != 0)
    {
        for (uint32_t i = 0; i < constant.m_LayerCount && i < workspace.m_LayerCount; ++i)
        {
            const LayerConstant& layer = *constant.m_LayerArray[i];
            const uint32_t machineIndex = layer.m_StateMachineIndex;
            if (machineIndex >= memory.m_StateMachineCount || machineIndex >= controllerWorkspace.m_StateMachineCount)
                continue;
            const StateMachineMemory& machine = *memory.m_StateMachineMemory[machineIndex];
            const StateMachineOutput& machineOutput = *controllerWorkspace.m_StateMachineOutput[machineIndex];
            const uint32_t motionSet = layer.m_StateMachineMotionSetIndex;
            if (motionSet >= machineOutput.m_MotionSetCount)
                continue;
            // Layer 0 is the base pose and always plays in full.
            const float weight = i == 0 ? 1.0f : memory.m_LayerWeights[i] * machine.m_MotionSetAutoWeightArray[motionSet];
            LayerContext context{constant, set, defaults, workspace, i == 0 ? &output : nullptr, i, layer.IsAdditive()};
            bool direct = false;
            EvaluateLayer(context, machine, machineOutput, motionSet, direct);
            if (set.m_LayerMasks != nullptr && i < set.m_LayerCount && set.m_LayerMasks[i] != nullptr)
                AndValueArrayMask(*workspace.m_LayerMask, *set.m_LayerMasks[i]);
            if (direct)
            {
                CopyValueArrayMask(*workspace.m_PendingMask, *workspace.m_LayerMask);
                InvertValueArrayMask(*workspace.m_PendingMask);
            }
            else
                ValueArrayLayerBlend(defaults, *workspace.m_LayerValues, *workspace.m_LayerMask, weight, layer.IsAdditive(), output,
                    *workspace.m_PendingMask);
        }
    }
    ValueArrayMaskedCopy(defaults, output, *workspace.m_PendingMask);
    if (set.m_ParameterBindings != nullptr && set.m_ParameterCount != 0 && constant.m_Values.Get() != nullptr &&
        memory.m_Values.Get() != nullptr)
        ValueArrayGather(*set.m_ValueConstant, output, *constant.m_Values, *memory.m_Values, set.m_ParameterBindings);
}
} // namespace kinetra
