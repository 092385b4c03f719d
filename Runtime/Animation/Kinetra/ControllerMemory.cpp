/*
 * Allocates, fills and frees the per-animator memory and the per-update scratch of a controller,
 * and runs its state machines once per update. Both creators gather failures in one flag and hand
 * the half-built object to the matching destroy function, which checks the arrays for null.
 * EvaluateStateMachines then joins the two: parameter values, layer weights and machine states
 * come from the memory, while motion set weights and trigger flags live in the workspace. The
 * triggers flagged by the machines are cleared from the values only at the end.
 */
#include "Runtime/Animation/Kinetra/ControllerMemory.h"
#include <algorithm>
#include <cstring>

namespace kinetra
{
ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, memory::Allocator& allocator)
{
    ControllerMemory* memory = memory::Construct<ControllerMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    bool ok = true;
    memory->m_StateMachineCount = constant.m_StateMachineCount;
    if (constant.m_StateMachineCount != 0)
    {
        auto* slots = static_cast<OffsetPtr<StateMachineMemory>*>(
            allocator.Allocate(sizeof(OffsetPtr<StateMachineMemory>) * constant.m_StateMachineCount, alignof(OffsetPtr<StateMachineMemory>)));
        ok = slots != nullptr;
        if (ok)
        {
            // Every slot is constructed empty before the array is attached, so when a machine
            // fails, the destroy loop over the full count meets null slots rather than raw memory.
            // With 3 machines and a failure at index 1, slots 1 and 2 hold null.
            for (uint32_t i = 0; i < constant.m_StateMachineCount; ++i)
                new (&slots[i]) OffsetPtr<StateMachineMemory>();
            memory->m_StateMachineMemory.Set(slots);
            for (uint32_t i = 0; ok && i < constant.m_StateMachineCount; ++i)
            {
                StateMachineMemory* machine = CreateStateMachineMemory(*constant.m_StateMachineArray[i], allocator);
                slots[i].Set(machine);
                ok = machine != nullptr;
            }
        }
    }
    memory->m_LayerCount = constant.m_LayerCount;
    if (ok && constant.m_LayerCount != 0)
    {
        float* weights = memory::AllocateArray<float>(allocator, constant.m_LayerCount);
        ok = weights != nullptr;
        if (ok)
        {
            // The weights start at the layers' defaults and are this animator's own copy; the
            // constant is only read.
            for (uint32_t i = 0; i < constant.m_LayerCount; ++i)
                weights[i] = constant.m_LayerArray[i]->m_DefaultWeight;
            memory->m_LayerWeights.Set(weights);
        }
    }
    if (ok)
    {
        ValueArray* values = CreateValueArray(*constant.m_Values, allocator);
        ok = values != nullptr;
        if (ok)
        {
            // One record of the constant gives the slot layout, the other the starting values, so
            // a new animator begins with its parameters at their defaults.
            ValueArrayCopy(*constant.m_DefaultValues, *values);
            memory->m_Values.Set(values);
        }
    }
    if (!ok)
    {
        DestroyControllerMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // A null array means creation stopped before the slots were attached, whatever the count says.
    if (OffsetPtr<StateMachineMemory>* slots = memory->m_StateMachineMemory.Get())
    {
        for (uint32_t i = 0; i < memory->m_StateMachineCount; ++i)
            DestroyStateMachineMemory(slots[i].Get(), allocator);
        allocator.Deallocate(slots);
    }
    if (float* weights = memory->m_LayerWeights.Get())
        allocator.Deallocate(weights);
    DestroyValueArray(memory->m_Values.Get(), allocator);
    memory::Destroy(allocator, memory);
}

ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, uint32_t clipSlotCount, memory::Allocator& allocator)
{
    ControllerWorkspace* workspace = memory::Construct<ControllerWorkspace>(allocator);
    if (workspace == nullptr)
        return nullptr;
    const uint32_t machines = constant.m_StateMachineCount;
    // Set before the arrays are allocated, so the destroy function tests each pointer array by
    // itself before indexing: one of the two can exist without the other.
    workspace->m_StateMachineCount = machines;
    bool ok = true;
    if (machines != 0)
    {
        workspace->m_StateMachineWorkspace = memory::AllocateArray<StateMachineWorkspace*>(allocator, machines);
        workspace->m_StateMachineOutput = memory::AllocateArray<StateMachineOutput*>(allocator, machines);
        ok = workspace->m_StateMachineWorkspace != nullptr && workspace->m_StateMachineOutput != nullptr;
    }
    // One weight array serves all machines in turn, so it is sized for the machine with the most
    // motion sets: counts of 1, 3 and 2 give 3 floats.
    uint32_t largestSetCount = 0;
    for (uint32_t i = 0; ok && i < machines; ++i)
    {
        const StateMachineConstant& machine = *constant.m_StateMachineArray[i];
        largestSetCount = std::max(largestSetCount, machine.m_MotionSetCount);
        workspace->m_StateMachineWorkspace[i] = CreateStateMachineWorkspace(machine, clipSlotCount, allocator);
        workspace->m_StateMachineOutput[i] = CreateStateMachineOutput(machine, clipSlotCount, allocator);
        ok = workspace->m_StateMachineWorkspace[i] != nullptr && workspace->m_StateMachineOutput[i] != nullptr;
    }
    if (ok && largestSetCount != 0)
    {
        workspace->m_MotionSetWeights = memory::AllocateArray<float>(allocator, largestSetCount);
        workspace->m_MotionSetWeightCount = largestSetCount;
        ok = workspace->m_MotionSetWeights != nullptr;
    }
    // The flags are indexed like the bool values, so their count comes from the same description
    // the memory's value array is built from.
    const uint32_t boolCount = CountValueSlots(*constant.m_Values).counts[kBoolSlot];
    if (ok && boolCount != 0)
    {
        workspace->m_TriggerFlags = memory::AllocateArray<uint8_t>(allocator, boolCount, 1);
        workspace->m_TriggerFlagCount = boolCount;
        ok = workspace->m_TriggerFlags != nullptr;
    }
    if (!ok)
    {
        DestroyControllerWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (uint32_t i = 0; i < workspace->m_StateMachineCount; ++i)
    {
        if (workspace->m_StateMachineWorkspace != nullptr)
            DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspace[i], allocator);
        if (workspace->m_StateMachineOutput != nullptr)
            DestroyStateMachineOutput(workspace->m_StateMachineOutput[i], allocator);
    }
    for (void* array : {static_cast<void*>(workspace->m_StateMachineWorkspace), static_cast<void*>(workspace->m_StateMachineOutput),
             static_cast<void*>(workspace->m_MotionSetWeights), static_cast<void*>(workspace->m_TriggerFlags)})
        if (array != nullptr)
            allocator.Deallocate(array);
    memory::Destroy(allocator, workspace);
}

uint32_t ComputeClipSlotCount(const ControllerConstant& constant)
{
    uint32_t largest = 0;
    for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
    {
        // The walk goes from layers to machines to states, so a machine no layer points at does
        // not count, and a layer with an index out of range adds nothing.
        const uint32_t index = constant.m_LayerArray[l]->m_StateMachineIndex;
        if (index >= constant.m_StateMachineCount)
            continue;
        const StateMachineConstant& machine = *constant.m_StateMachineArray[index];
        for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
        {
            const StateConstant& state = *machine.m_StateConstantArray[s];
            for (uint32_t t = 0; t < state.m_BlendTreeCount; ++t)
                largest = std::max(largest, BlendTreeMaxActiveLeaves(*state.m_BlendTreeConstantArray[t]));
        }
    }
    // Doubled in 64 bits, because a leaf count above 2147483647 would wrap in 32. Five leaves give
    // 10 slots, no trees at all give 2, and a product past the 32-bit range is cut to UINT32_MAX.
    const uint64_t slots = std::max<uint64_t>(2, uint64_t(largest) * 2);
    return uint32_t(std::min<uint64_t>(slots, UINT32_MAX));
}

void EvaluateStateMachines(const ControllerConstant& constant, float deltaTime, GotoStateRequest* gotoRequests,
    ControllerMemory& memory, ControllerWorkspace& workspace, const ClipRecords& clips)
{
    ValueArray* values = memory.m_Values.Get();
    // Cleared once per update, not per machine: the flags of all machines gather here until the
    // final loop.
    if (workspace.m_TriggerFlags != nullptr)
        std::memset(workspace.m_TriggerFlags, 0, workspace.m_TriggerFlagCount);
    const float* layerWeights = memory.m_LayerWeights.Get();
    for (uint32_t i = 0; i < constant.m_StateMachineCount && i < memory.m_StateMachineCount; ++i)
    {
        // The array is shared, so the weights of the previous machine must go; a set no layer
        // drives stays at 0.
        std::fill(workspace.m_MotionSetWeights, workspace.m_MotionSetWeights + workspace.m_MotionSetWeightCount, 0.0f);
        GotoStateRequest* request = nullptr;
        for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
        {
            const LayerConstant& layer = *constant.m_LayerArray[l];
            // The second test also keeps the writes below inside the weight array. With no weights
            // allocated it skips every layer and the request stays null.
            if (layer.m_StateMachineIndex != i || layer.m_StateMachineMotionSetIndex >= workspace.m_MotionSetWeightCount)
                continue;
            // Set 0 counts fully whatever its layer's own weight, and that layer's goto request,
            // found by layer index and not machine index, steers the machine. If several layers
            // name set 0, the last one's request is used. Other sets count only when their layer
            // affects timing: a set 0 layer, a timing layer at 0.5 and a layer without timing give
            // 1, 0.5 and 0.
            if (layer.m_StateMachineMotionSetIndex == 0)
            {
                workspace.m_MotionSetWeights[0] = 1.0f;
                request = gotoRequests != nullptr ? &gotoRequests[l] : nullptr;
            }
            else
                workspace.m_MotionSetWeights[layer.m_StateMachineMotionSetIndex] =
                    layer.m_SyncedLayerAffectsTiming ? layerWeights[l] : 0.0f;
        }
        StateMachineInput input;
        input.m_DeltaTime = deltaTime;
        input.m_Values = values;
        input.m_MotionSetWeights = workspace.m_MotionSetWeights;
        input.m_GotoRequest = request;
        StateMachineWorkspace& machineWorkspace = *workspace.m_StateMachineWorkspace[i];
        // The parameter descriptions stay in the constant and the flags in the controller's
        // workspace; the machine's workspace gets only pointers, set afresh before each
        // evaluation.
        machineWorkspace.m_Parameters = constant.m_Values.Get();
        machineWorkspace.m_TriggerFlags = workspace.m_TriggerFlags;
        machineWorkspace.m_TriggerFlagCount = workspace.m_TriggerFlagCount;
        EvaluateStateMachine(*constant.m_StateMachineArray[i], input, *workspace.m_StateMachineOutput[i],
            *memory.m_StateMachineMemory[i], machineWorkspace, clips);
    }
    // Triggers are reset after the last machine, so that a raised trigger stays visible to the
    // machines that follow the one that used it. The loop ends at the shorter of the flag and bool
    // arrays.
    for (uint32_t b = 0; b < workspace.m_TriggerFlagCount && values != nullptr && b < values->m_BoolCount; ++b)
        if (workspace.m_TriggerFlags[b] != 0)
            values->m_BoolValues[b] = 0;
}
} // namespace kinetra
