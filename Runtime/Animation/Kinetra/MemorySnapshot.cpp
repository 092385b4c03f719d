/*
 * Copies a controller's run-time memory into one block by running the same creation routine twice:
 * first against an allocator that measures, then against one that places the objects inside the
 * block. CopyContents then carries the values over into the newly laid-out clone and leaves the
 * clone's own pointers alone. The layout comes from the constant, so measuring and placing must be
 * given the same one.
 */
#include "Runtime/Animation/Kinetra/MemorySnapshot.h"
#include <algorithm>
#include <cstring>

namespace kinetra
{
namespace
{
// A field added to the state-machine memory must be copied below too.
static_assert(sizeof(StateMachineMemory) == 64, "copy every field of the state-machine memory");

// Values are copied field by field rather than as whole records, because the records hold offset
// pointers that must go on naming the target's own arrays.
void CopyContents(const ControllerMemory& source, ControllerMemory& target)
{
    // Where the two counts differ, the surplus machines of the target keep the values they were
    // created with.
    for (uint32_t i = 0; i < source.m_StateMachineCount && i < target.m_StateMachineCount; ++i)
    {
        const StateMachineMemory* from = source.m_StateMachineMemory[i].Get();
        StateMachineMemory* to = target.m_StateMachineMemory[i].Get();
        if (from == nullptr || to == nullptr)
            continue;
        // The copy keeps its own weight array, with the source's values.
        float* weights = to->m_MotionSetAutoWeightArray.Get();
        if (weights != nullptr && from->m_MotionSetAutoWeightArray.Get() != nullptr)
            std::memcpy(weights, from->m_MotionSetAutoWeightArray.Get(), sizeof(float) * std::min(to->m_MotionSetCount, from->m_MotionSetCount));
        to->m_CurrentStateIndex = from->m_CurrentStateIndex;
        to->m_NextStateIndex = from->m_NextStateIndex;
        to->m_TransitionId = from->m_TransitionId;
        to->m_CurrentStatePreviousTime = from->m_CurrentStatePreviousTime;
        to->m_NextStatePreviousTime = from->m_NextStatePreviousTime;
        to->m_CurrentStateDuration = from->m_CurrentStateDuration;
        to->m_NextStateDuration = from->m_NextStateDuration;
        to->m_ExitStateDuration = from->m_ExitStateDuration;
        to->m_TransitionTime = from->m_TransitionTime;
        to->m_TransitionDuration = from->m_TransitionDuration;
        to->m_TransitionOffset = from->m_TransitionOffset;
        to->m_InInterruptedTransition = from->m_InInterruptedTransition;
        to->m_InTransition = from->m_InTransition;
        to->m_ActiveGotoState = from->m_ActiveGotoState;
    }
    if (target.m_LayerWeights.Get() != nullptr && source.m_LayerWeights.Get() != nullptr)
        std::memcpy(target.m_LayerWeights.Get(), source.m_LayerWeights.Get(), sizeof(float) * std::min(source.m_LayerCount, target.m_LayerCount));
    if (target.m_Values.Get() != nullptr && source.m_Values.Get() != nullptr)
        ValueArrayCopy(*source.m_Values, *target.m_Values);
}
} // namespace

size_t GetControllerMemorySnapshotSize(const ControllerConstant& constant)
{
    // Running the real creation code keeps the size in step with whatever it allocates. A total of
    // 100 bytes is rounded to (100 + 15) & ~15 = 112.
    memory::SizingAllocator sizing;
    CreateControllerMemory(constant, sizing);
    // The block's size is a multiple of 16.
    return (sizing.GetSize() + 15) & ~size_t(15);
}

ControllerMemory* CloneControllerMemoryInPlace(const ControllerMemory& source, const ControllerConstant& constant, void* block, size_t capacity)
{
    if (block == nullptr)
        return nullptr;
    memory::InPlaceAllocator inPlace(block, capacity);
    // The record comes first, at the start of the block.
    ControllerMemory* clone = CreateControllerMemory(constant, inPlace);
    if (clone == nullptr)
        return nullptr;
    CopyContents(source, *clone);
    return clone;
}

ControllerMemory* CloneControllerMemory(const ControllerMemory& source, const ControllerConstant& constant, memory::Allocator& allocator,
    size_t& size)
{
    size = GetControllerMemorySnapshotSize(constant);
    void* block = allocator.Allocate(size, 16);
    if (block == nullptr)
        return nullptr;
    ControllerMemory* clone = CloneControllerMemoryInPlace(source, constant, block, size);
    // The block was allocated here, so it is released here when no clone could be built in it. On
    // success the caller owns it and can free it through the returned pointer, since the record
    // sits at its start.
    if (clone == nullptr)
        allocator.Deallocate(block);
    return clone;
}
} // namespace kinetra
