/*
 * Advances an animation state machine by one step and fills weighted clip lists for the current
 * state and, during a transition, the next one. EvaluateStateMachine evaluates the current state
 * first, because exit-time conditions test the span it just covered; then a requested jump or a
 * matching transition may start, and the next state is evaluated and blended in.
 * StateMachineMemory carries what must survive between steps, while the workspace lends scratch
 * space to the blend trees. A started transition passes its start time to the next state's
 * evaluation through the GotoStateRequest, marked by state id 0.
 */
#include "Runtime/Animation/Kinetra/StateMachine.h"
#include <algorithm>
#include <cmath>

namespace kinetra
{
namespace
{
// Accepting null lets the destroy functions below also clean up objects whose creation stopped
// halfway.
template<class T>
void Free(memory::Allocator& allocator, T* pointer)
{
    if (pointer != nullptr)
        allocator.Deallocate(pointer);
}

// The list is reset first, so after a failure each pointer is either null or owned and
// DestroyLeafList can release what was obtained. A capacity of 0 succeeds without arrays;
// CollectStateLeaves compares count with capacity before it writes.
bool CreateLeafList(LeafList& list, uint32_t capacity, memory::Allocator& allocator)
{
    list = LeafList();
    if (capacity == 0)
        return true;
    list.m_ClipIndex = memory::AllocateArray<int32_t>(allocator, capacity);
    list.m_Weight = memory::AllocateArray<float>(allocator, capacity);
    list.m_Reverse = memory::AllocateArray<bool>(allocator, capacity);
    list.m_Mirror = memory::AllocateArray<bool>(allocator, capacity);
    list.m_CycleOffset = memory::AllocateArray<float>(allocator, capacity);
    list.m_Capacity = capacity;
    return list.m_ClipIndex != nullptr && list.m_Weight != nullptr && list.m_Reverse != nullptr && list.m_Mirror != nullptr &&
        list.m_CycleOffset != nullptr;
}

void DestroyLeafList(LeafList& list, memory::Allocator& allocator)
{
    Free(allocator, list.m_ClipIndex);
    Free(allocator, list.m_Weight);
    Free(allocator, list.m_Reverse);
    Free(allocator, list.m_Mirror);
    Free(allocator, list.m_CycleOffset);
    list = LeafList();
}

bool CreateBlock(StateLeafBlock& block, uint32_t motionSets, uint32_t capacity, memory::Allocator& allocator)
{
    block.m_Lists = memory::AllocateArray<LeafList>(allocator, motionSets);
    if (block.m_Lists == nullptr)
        return false;
    bool ok = true;
    // The call stands before `&& ok` so that every list is reset and set up even after one has
    // failed; DestroyBlock will visit them all.
    for (uint32_t k = 0; k < motionSets; ++k)
        ok = CreateLeafList(block.m_Lists[k], capacity, allocator) && ok;
    return ok;
}

// `motionSets` must be the count the block was created with. Clearing the pointer makes a second
// call do nothing.
void DestroyBlock(StateLeafBlock& block, uint32_t motionSets, memory::Allocator& allocator)
{
    if (block.m_Lists == nullptr)
        return;
    for (uint32_t k = 0; k < motionSets; ++k)
        DestroyLeafList(block.m_Lists[k], allocator);
    allocator.Deallocate(block.m_Lists);
    block.m_Lists = nullptr;
}

// The largest node count of a tree that states of the machine play in the
// motion set: the size of that motion set's workspace.
uint32_t LargestTree(const StateMachineConstant& constant, uint32_t motionSet)
{
    uint32_t largest = 0;
    for (uint32_t s = 0; s < constant.m_StateConstantCount; ++s)
        if (const BlendTreeConstant* tree = constant.m_StateConstantArray[s]->GetBlendTree(motionSet))
        {
            largest = std::max(largest, tree->m_NodeCount);
            // The child count of a node is included as well as the node count, so a tree of 5
            // nodes in which one lists 8 children yields 8.
            for (uint32_t n = 0; n < tree->m_NodeCount; ++n)
                largest = std::max(largest, tree->m_NodeArray[n]->m_ChildCount);
        }
    return largest;
}

float NormalizedDelta(float deltaTime, float duration)
{
    // A duration that is not finite (speed 0 gives infinity, 0/0 gives NaN)
    // holds the state still instead of poisoning its time.
    if (!std::isfinite(duration))
        return 0.0f;
    // A duration of 0 is treated as one second, so time still advances: a step of 0.02 gives 0.02,
    // while a duration of 2 gives 0.01.
    return deltaTime / (duration == 0.0f ? 1.0f : duration);
}

// Appends the state's leaves to the block's lists and returns its duration blended over the motion
// sets, before the state's speed is applied. The lists are not emptied here, so the caller must
// have reset their counts, and the block needs a list for each motion set visited.
float CollectStateLeaves(const StateConstant& state, StateLeafBlock& block, StateMachineWorkspace& workspace,
    const StateMachineInput& input, float weight, const ClipRecords& clips)
{
    const uint32_t count = std::min(state.m_BlendTreeConstantIndexCount, workspace.m_MotionSetCount);
    float sum = 0.0f;
    for (uint32_t k = 0; k < count; ++k)
    {
        const BlendTreeConstant* tree = state.GetBlendTree(k);
        if (tree == nullptr)
            continue;
        BlendTreeInput& treeInput = workspace.m_TreeInputs[k];
        treeInput.m_Constant = workspace.m_Parameters;
        treeInput.m_Values = input.m_Values;
        BlendTreeOutput& treeOutput = *workspace.m_TreeOutputs[k];
        const LeafInfoConstant& info = state.m_LeafInfoArray[k];
        const uint32_t written = EvaluateBlendTree(*tree, treeInput, treeOutput, *workspace.m_TreeWorkspaces[k], clips.m_Clips,
            clips.m_Count, info.m_IndexOffset);
        LeafList& list = block.m_Lists[k];
        uint32_t position = 0;
        for (uint32_t i = 0; i < written; ++i)
        {
            const BlendTreeLeafOutput& leaf = treeOutput.m_Leaves[i];
            // The search goes on from the last match instead of restarting, so the leaves must
            // arrive in the order of the ID array. It also gives repeated IDs separate slots: with
            // IDs {7, 9, 7}, two leaves of ID 7 land in slots 0 and 2.
            while (position < info.m_Count && info.m_IDArray[position] != leaf.m_ID)
                ++position;
            if (position >= info.m_Count || list.m_Count >= list.m_Capacity)
                break;
            const uint32_t n = list.m_Count++;
            // The clip index is the motion set's offset plus the position in its ID array, so it
            // identifies the slot and not the order in which leaves were written.
            list.m_ClipIndex[n] = int32_t(info.m_IndexOffset + position);
            list.m_Weight[n] = leaf.m_Weight * weight;
            // Two reversals cancel: a reversed leaf in a state with negative speed plays forwards.
            // Mirroring on the next line combines in the same way.
            list.m_Reverse[n] = leaf.m_Reverse != (state.m_Speed < 0.0f);
            list.m_Mirror[n] = state.m_Mirror != leaf.m_Mirror;
            list.m_CycleOffset[n] = leaf.m_CycleOffset + state.m_CycleOffset;
            ++position;
        }
        // Later motion sets override earlier ones by their weight, and those without a tree for
        // this state do not take part. With durations 1 and 3 and weights 1 and 0.25, the sum is
        // 0.75 * 1 * 1 + 1 * 3 * 0.25 = 1.5.
        float factor = 1.0f;
        for (uint32_t m = k + 1; m < count; ++m)
            if (state.GetBlendTree(m) != nullptr)
                factor *= 1.0f - input.m_MotionSetWeights[m];
        sum += factor * treeOutput.m_Duration * input.m_MotionSetWeights[k];
    }
    return sum;
}

// Fills the block for one state and moves its normalised time forward, where 1 is one pass through
// the state. `isCurrent` selects which pair of memory fields holds the time and duration. Returns
// the duration in seconds after speed.
float EvaluateState(const StateConstant& state, const StateMachineInput& input, StateMachineMemory& memory, StateLeafBlock& block,
    StateMachineWorkspace& workspace, bool isCurrent, const ClipRecords& clips)
{
    for (uint32_t k = 0; k < workspace.m_MotionSetCount; ++k)
        block.m_Lists[k].m_Count = 0;
    block.m_FootIK = state.m_IKOnFeet;
    // Only the size of the speed changes the duration, so time runs forwards even in a reversed
    // state; the direction is carried by the leaves' reverse flags. A length of 2 at speed -0.5
    // lasts 4 seconds.
    const float duration = CollectStateLeaves(state, block, workspace, input, 1.0f, clips) / std::fabs(state.m_Speed);
    const float delta = NormalizedDelta(input.m_DeltaTime, duration);
    float time, previousTime;
    GotoStateRequest* request = input.m_GotoRequest;
    // State id 0 marks a start prepared by StartTransition, as opposed to a jump that still has to
    // be looked up. It is used once: clearing the flag makes later steps continue from the stored
    // time.
    if (memory.m_ActiveGotoState && request != nullptr && request->m_StateID == 0)
    {
        // A held state (speed 0, an infinite duration) starts where it was
        // asked to: the overshoot is no time of its own. Only 0/0 is kept
        // from poisoning the time.
        const float start = request->m_StartOvershoot / (duration == 0.0f || std::isnan(duration) ? 1.0f : duration);
        time = request->m_NormalizedTime + start;
        // The previous time is set back by a whole step, so the span between the two times keeps
        // the length of a normal step although the state has only just begun.
        previousTime = time - delta;
        memory.m_ActiveGotoState = false;
        request->m_StartOvershoot = 0.0f;
    }
    else
    {
        previousTime = isCurrent ? memory.m_CurrentStatePreviousTime : memory.m_NextStatePreviousTime;
        time = previousTime + delta;
    }
    block.m_Time = time;
    block.m_PreviousTime = previousTime;
    if (isCurrent)
    {
        memory.m_CurrentStatePreviousTime = time;
        memory.m_CurrentStateDuration = duration;
    }
    else
    {
        memory.m_NextStatePreviousTime = time;
        memory.m_NextStateDuration = duration;
    }
    return duration;
}

void ClearLists(StateLeafBlock& block, uint32_t count)
{
    for (uint32_t k = 0; k < count; ++k)
        block.m_Lists[k].m_Count = 0;
}

void StartTransition(StateMachineMemory& memory, const TransitionConstant& transition, uint32_t id, float overshoot,
    GotoStateRequest* request)
{
    // Must come before the flag is set on the next line, as it records whether this transition
    // cuts off one already running.
    memory.m_InInterruptedTransition = memory.m_InTransition;
    memory.m_InTransition = true;
    memory.m_NextStateIndex = transition.m_DestinationState;
    memory.m_TransitionId = id;
    memory.m_TransitionDuration = transition.m_TransitionDuration;
    memory.m_TransitionOffset = transition.m_TransitionOffset;
    memory.m_TransitionTime = 0.0f;
    memory.m_ActiveGotoState = true;
    if (request != nullptr)
    {
        request->m_StateID = 0;
        request->m_NormalizedTime = transition.m_TransitionOffset;
        // The overshoot is a fraction of the current state's cycle and is turned into seconds
        // here, because the next state may have another length. An overshoot of 0.1 in a 2 second
        // state is 0.2 seconds, which EvaluateState turns into 0.05 of a 4 second state.
        request->m_StartOvershoot = overshoot * memory.m_CurrentStateDuration;
    }
}

// Tests `count` candidates in index order; true when one started.
bool SearchTransitions(const OffsetPtr<OffsetPtr<TransitionConstant>>& candidates, uint32_t count, uint32_t idBase,
    const ConditionContext& context, const ValueArrayConstant* parameters, StateMachineMemory& memory, GotoStateRequest* request,
    float& overshoot)
{
    // The first match wins, so a lower index means a higher priority.
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransitionConstant& transition = *candidates[i];
        // The overshoot goes into a local first, since a candidate can set it and still be
        // rejected by a later condition or by the test for a transition to itself.
        float candidateOvershoot = 0.0f;
        if (!EvaluateTransitionConditions(transition, context, parameters, candidateOvershoot))
            continue;
        if (!transition.m_CanTransitionToSelf && transition.m_DestinationState == memory.m_CurrentStateIndex)
            continue;
        overshoot = candidateOvershoot;
        // The base added to the index makes one id that tells any-state transitions from the
        // state's own, and from which the transition is found again in later steps.
        StartTransition(memory, transition, idBase + i, overshoot, request);
        return true;
    }
    return false;
}
} // namespace

// The memory starts in the default state. A failed weight array takes the record with it, so the
// caller gets either a complete object or null.
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& allocator)
{
    StateMachineMemory* memory = memory::Construct<StateMachineMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    memory->m_MotionSetCount = constant.m_MotionSetCount;
    memory->m_CurrentStateIndex = constant.m_DefaultState;
    if (constant.m_MotionSetCount != 0)
    {
        // Zeroed: a machine without states never writes these weights.
        float* weights = memory::AllocateArray<float>(allocator, constant.m_MotionSetCount);
        if (weights == nullptr)
        {
            memory::Destroy(allocator, memory);
            return nullptr;
        }
        memory->m_MotionSetAutoWeightArray.Set(weights);
    }
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    Free(allocator, memory->m_MotionSetAutoWeightArray.Get());
    memory::Destroy(allocator, memory);
}

StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& constant, uint32_t clipSlotCount, memory::Allocator& allocator)
{
    StateMachineOutput* output = memory::Construct<StateMachineOutput>(allocator);
    if (output == nullptr)
        return nullptr;
    // The count is stored before the blocks are made because DestroyStateMachineOutput, which also
    // handles the failure below, reads it to know how many lists to release.
    output->m_MotionSetCount = constant.m_MotionSetCount;
    if (constant.m_MotionSetCount != 0 &&
        (!CreateBlock(output->m_Current, constant.m_MotionSetCount, clipSlotCount, allocator) ||
            !CreateBlock(output->m_Next, constant.m_MotionSetCount, clipSlotCount, allocator)))
    {
        DestroyStateMachineOutput(output, allocator);
        return nullptr;
    }
    return output;
}

void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    DestroyBlock(output->m_Current, output->m_MotionSetCount, allocator);
    DestroyBlock(output->m_Next, output->m_MotionSetCount, allocator);
    memory::Destroy(allocator, output);
}

// Prepares a tree input, an output and a workspace for each motion set, which the states then
// share in turn. The parameter table and the trigger flags that evaluation uses are not set up
// here.
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, uint32_t clipSlotCount,
    memory::Allocator& allocator)
{
    StateMachineWorkspace* workspace = memory::Construct<StateMachineWorkspace>(allocator);
    if (workspace == nullptr)
        return nullptr;
    const uint32_t sets = constant.m_MotionSetCount;
    workspace->m_MotionSetCount = sets;
    if (sets == 0)
        return workspace;
    workspace->m_TreeInputs = memory::AllocateArray<BlendTreeInput>(allocator, sets);
    workspace->m_TreeOutputs = memory::AllocateArray<BlendTreeOutput*>(allocator, sets);
    workspace->m_TreeWorkspaces = memory::AllocateArray<BlendTreeWorkspace*>(allocator, sets);
    bool ok = workspace->m_TreeInputs != nullptr && workspace->m_TreeOutputs != nullptr && workspace->m_TreeWorkspaces != nullptr;
    // The loop stops at the first failure, and the count set above lets the destroy function go
    // over the motion sets again.
    for (uint32_t k = 0; ok && k < sets; ++k)
    {
        // Sizes are raised to at least 1, so a motion set without clips or trees still asks for a
        // non-empty object.
        workspace->m_TreeOutputs[k] = CreateBlendTreeOutput(std::max(clipSlotCount, 1u), allocator);
        workspace->m_TreeWorkspaces[k] = CreateBlendTreeWorkspace(std::max(LargestTree(constant, k), 1u), allocator);
        ok = workspace->m_TreeOutputs[k] != nullptr && workspace->m_TreeWorkspaces[k] != nullptr;
    }
    if (!ok)
    {
        DestroyStateMachineWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    // The per-set objects are released before the pointer arrays that lead to them, and those
    // arrays are tested because creation may have failed on any of them.
    for (uint32_t k = 0; k < workspace->m_MotionSetCount; ++k)
    {
        if (workspace->m_TreeOutputs != nullptr)
            DestroyBlendTreeOutput(workspace->m_TreeOutputs[k], allocator);
        if (workspace->m_TreeWorkspaces != nullptr)
            DestroyBlendTreeWorkspace(workspace->m_TreeWorkspaces[k], allocator);
    }
    Free(allocator, workspace->m_TreeInputs);
    Free(allocator, workspace->m_TreeOutputs);
    Free(allocator, workspace->m_TreeWorkspaces);
    memory::Destroy(allocator, workspace);
}

// All conditions must hold together, and a transition without conditions does not fire.
// `exitOvershoot` tells how far the step went past an exit time, in cycles of the state; it is
// meaningful only when the result is true.
bool EvaluateTransitionConditions(const TransitionConstant& transition, const ConditionContext& context,
    const ValueArrayConstant* parameters, float& exitOvershoot)
{
    exitOvershoot = 0.0f;
    if (transition.m_ConditionConstantCount == 0)
        return false;
    const ValueArray* values = context.m_Values;
    for (uint32_t c = 0; c < transition.m_ConditionConstantCount; ++c)
    {
        const ConditionConstant& condition = *transition.m_ConditionConstantArray[c];
        const uint32_t mode = condition.m_ConditionMode;
        bool holds = false;
        if (mode == kConditionExitTime)
        {
            const float e = condition.m_ExitTime;
            const float previous = context.m_PreviousTime;
            const float now = context.m_Time;
            // An exit time above 1 is compared with the running time and so is passed once, not in
            // every loop. With 2.5, a step from 2.4 to 2.6 holds with an overshoot of 0.1. The
            // span excludes its start and includes its end, so two adjoining steps do not both
            // count the same instant.
            if (e > 1.0f)
            {
                holds = previous < e && e <= now;
                if (holds)
                    exitOvershoot = now - e;
            }
            else
            {
                // Up to 1, the exit time is tested within the loop, so it can be met again in each
                // one.
                const float a = std::fmod(previous, 1.0f);
                const float b = std::fmod(now, 1.0f);
                float aWrapped = a, bWrapped = b;
                // The step crossed the end of a loop, so the span is viewed from both sides of the
                // seam. From 0.9 to 1.1 the fractions are 0.9 and 0.1, giving the spans -0.1 to
                // 0.1 and 0.9 to 1.1. An exit time of 0.05 falls in the first with overshoot 0.05,
                // and one of 0.95 in the second with overshoot 0.15.
                if (a > b)
                {
                    aWrapped = a - 1.0f;
                    bWrapped = b + 1.0f;
                }
                if (aWrapped < e && e <= b)
                {
                    holds = true;
                    exitOvershoot = b - e;
                }
                else if (a < e && e <= bWrapped)
                {
                    holds = true;
                    exitOvershoot = bWrapped - e;
                }
            }
        }
        else if (mode >= kConditionIf && mode <= kConditionNotEqual && values != nullptr)
        {
            // A parameter that is not in the table, like a missing value array, leaves the
            // condition unmet rather than ignored, and so blocks the transition.
            const int32_t index = FindValueIndex(parameters, condition.m_EventID);
            if (index >= 0)
            {
                const ValueConstant& parameter = parameters->m_ValueArray[uint32_t(index)];
                const uint32_t slot = parameter.m_Index;
                // A parameter's index counts within its own type's array:
                // read as another type it names some other parameter's value
                // or a place past that array's end, so a condition of the
                // wrong type never holds.
                const bool isBool = parameter.m_Type == kBoolType || parameter.m_Type == kTriggerType;
                const bool isInt = parameter.m_Type == kIntType;
                const bool isFloat = parameter.m_Type == kFloatType;
                switch (mode)
                {
                // Triggers are read from the bool array like ordinary bools. Reading one here does
                // not reset it.
                case kConditionIf:
                case kConditionIfNot:
                    if (isBool && slot < values->m_BoolCount)
                        holds = (values->m_BoolValues[slot] != 0) == (mode == kConditionIf);
                    break;
                case kConditionGreater:
                case kConditionLess:
                {
                    float value = 0.0f;
                    bool found = false;
                    if (isInt && slot < values->m_IntCount)
                    {
                        // Ints are compared as floats because the threshold is shared with float
                        // parameters. Both comparisons below are strict, so a value equal to the
                        // threshold satisfies neither.
                        value = float(values->m_IntValues[slot]);
                        found = true;
                    }
                    else if (isFloat && slot < values->m_FloatCount)
                    {
                        value = values->m_FloatValues[slot];
                        found = true;
                    }
                    if (found)
                        holds = mode == kConditionGreater ? value > condition.m_EventThreshold : value < condition.m_EventThreshold;
                    break;
                }
                default:
                    // Equality is offered for ints alone; on a float parameter neither the equal
                    // nor the not-equal condition holds.
                    if (isInt && slot < values->m_IntCount)
                    {
                        const bool equal = float(values->m_IntValues[slot]) == condition.m_EventThreshold;
                        holds = mode == kConditionEquals ? equal : !equal;
                    }
                    break;
                }
            }
        }
        if (!holds)
            return false;
    }
    return true;
}

// Runs one step in a fixed order: the current state, a requested jump, the search for transitions,
// the blend progress, the next state, and finally the hand-over when the blend is complete. On
// return without a transition the blend factor is 0 and only the current lists count.
void EvaluateStateMachine(const StateMachineConstant& constant, const StateMachineInput& input, StateMachineOutput& output,
    StateMachineMemory& memory, StateMachineWorkspace& workspace, const ClipRecords& clips)
{
    const uint32_t sets = std::min(workspace.m_MotionSetCount, output.m_MotionSetCount);
    float* autoWeights = memory.m_MotionSetAutoWeightArray.Get();
    output.m_BlendFactor = 0.0f;
    ClearLists(output.m_Current, sets);
    ClearLists(output.m_Next, sets);
    // With no valid current state the lists stay empty and the weights are zeroed, so nothing
    // remains from an earlier step.
    if (constant.m_StateConstantCount == 0 || memory.m_CurrentStateIndex >= constant.m_StateConstantCount)
    {
        for (uint32_t k = 0; k < memory.m_MotionSetCount; ++k)
            autoWeights[k] = 0.0f;
        return;
    }
    const StateConstant* current = constant.m_StateConstantArray[memory.m_CurrentStateIndex].Get();
    EvaluateState(*current, input, memory, output.m_Current, workspace, true, clips);

    // A motion set counts fully when the current state plays clips in it and not at all otherwise.
    // A running transition may replace these values further down.
    for (uint32_t k = 0; k < sets && k < memory.m_MotionSetCount; ++k)
        autoWeights[k] = output.m_Current.m_Lists[k].m_Count != 0 ? 1.0f : 0.0f;

    GotoStateRequest* request = input.m_GotoRequest;
    bool gotoStarted = false;
    // A non-zero id is a jump asked for from outside. An id that matches no state leaves the flag
    // set, so the request is still pending afterwards.
    if (memory.m_ActiveGotoState && request != nullptr && request->m_StateID != 0)
    {
        const int32_t found = FindStateIndex(constant, request->m_StateID);
        if (found >= 0)
        {
            memory.m_ActiveGotoState = false;
            memory.m_InInterruptedTransition = memory.m_InTransition;
            memory.m_InTransition = true;
            memory.m_NextStateIndex = uint32_t(found);
            // This id stands for a jump rather than a transition of the machine. While it is
            // stored the search below is skipped, so conditions cannot interrupt a jump; another
            // request still can.
            memory.m_TransitionId = kGotoTransitionID;
            memory.m_TransitionDuration = request->m_TransitionDuration;
            memory.m_TransitionOffset = request->m_NormalizedTime;
            memory.m_TransitionTime = request->m_TransitionTime;
            memory.m_NextStatePreviousTime = request->m_NormalizedTime + request->m_TransitionTime;
            gotoStarted = true;
        }
    }

    const TransitionConstant* running = memory.m_InTransition ? GetTransitionConstant(constant, *current, memory.m_TransitionId) : nullptr;
    bool started = false;
    float overshoot = 0.0f;
    if (!gotoStarted && memory.m_TransitionId != kGotoTransitionID)
    {
        ConditionContext context;
        context.m_Values = input.m_Values;
        context.m_StateDuration = memory.m_CurrentStateDuration;
        context.m_Time = output.m_Current.m_Time;
        context.m_PreviousTime = output.m_Current.m_PreviousTime;
        uint32_t anyCount = constant.m_AnyStateTransitionConstantCount;
        uint32_t ownCount = current->m_TransitionConstantCount;
        // A running transition can be interrupted only by one of higher priority, and an atomic
        // one by none. While the state's own transition 3 runs, all any-state transitions and own
        // transitions 0 to 2 are tried; while any-state transition 2 runs, only any-state 0 and 1
        // are.
        if (memory.m_InTransition)
        {
            if (running != nullptr && running->m_Atomic)
                anyCount = ownCount = 0;
            else if (memory.m_TransitionId >= kAnyStateTransitionBase)
            {
                anyCount = std::min(anyCount, memory.m_TransitionId - kAnyStateTransitionBase);
                ownCount = 0;
            }
            else
                ownCount = std::min(ownCount, memory.m_TransitionId);
        }
        // Any-state transitions come before the state's own, and the second search runs only when
        // the first started nothing.
        started = SearchTransitions(constant.m_AnyStateTransitionConstantArray, anyCount, kAnyStateTransitionBase, context,
                      workspace.m_Parameters, memory, request, overshoot) ||
            SearchTransitions(current->m_TransitionConstantArray, ownCount, 0, context, workspace.m_Parameters, memory, request,
                overshoot);
        // The transition looked up earlier may just have been interrupted. The triggers used up at
        // the end must be those of the new one.
        if (started)
            running = GetTransitionConstant(constant, *current, memory.m_TransitionId);
    }

    if (!memory.m_InTransition || memory.m_NextStateIndex >= constant.m_StateConstantCount)
        return;
    // Progress is counted in cycles of the current state and then divided by the transition's
    // duration in the same unit. A new transition advances by its overshoot alone: 0.1 with a
    // duration of 0.25 starts at 0.4. A running one with a step of 0.1 seconds in a 2 second state
    // gains 0.05 / 0.25 = 0.2.
    float progress = started ? 0.0f : NormalizedDelta(input.m_DeltaTime, memory.m_CurrentStateDuration);
    if (memory.m_TransitionDuration == 0.0f)
        progress = 1.0f;
    else
        progress = (progress + (started ? overshoot : 0.0f)) / memory.m_TransitionDuration;
    // A result that is infinite or NaN finishes the transition at once; added to the stored time,
    // it would never go away.
    if (!std::isfinite(progress))
        progress = 1.0f;
    memory.m_TransitionTime += progress;
    output.m_BlendFactor = std::min(std::max(memory.m_TransitionTime, 0.0f), 1.0f);

    const StateConstant* next = constant.m_StateConstantArray[memory.m_NextStateIndex].Get();
    // Evaluated after the start was recorded, so a transition begun in this step already shows its
    // next state, at the offset and overshoot left in the request.
    EvaluateState(*next, input, memory, output.m_Next, workspace, false, clips);
    for (uint32_t k = 0; k < sets && k < memory.m_MotionSetCount; ++k)
    {
        // Where only one of the two states has clips in a motion set, the weight fades out or in
        // with the blend. With clips on both sides it keeps the 1 set above, and with none the 0.
        const bool hasCurrent = output.m_Current.m_Lists[k].m_Count != 0;
        const bool hasNext = output.m_Next.m_Lists[k].m_Count != 0;
        if (hasCurrent && !hasNext)
            autoWeights[k] = 1.0f - output.m_BlendFactor;
        else if (!hasCurrent && hasNext)
            autoWeights[k] = output.m_BlendFactor;
    }

    if (memory.m_TransitionTime >= 1.0f)
    {
        // Triggers are used up when the transition finishes, not when it starts. They are only
        // flagged here, in the slot of the parameter's own index; the values themselves are not
        // changed.
        if (running != nullptr && workspace.m_Parameters != nullptr)
            for (uint32_t c = 0; c < running->m_ConditionConstantCount; ++c)
            {
                const ConditionConstant& condition = *running->m_ConditionConstantArray[c];
                if (condition.m_ConditionMode != kConditionIf)
                    continue;
                const int32_t index = FindValueIndex(workspace.m_Parameters, condition.m_EventID);
                if (index < 0)
                    continue;
                const ValueConstant& parameter = workspace.m_Parameters->m_ValueArray[uint32_t(index)];
                if (parameter.m_Type == kTriggerType && parameter.m_Index < workspace.m_TriggerFlagCount)
                    workspace.m_TriggerFlags[parameter.m_Index] = 1;
            }
        // The next state becomes the current one together with its time and duration, so the
        // following step carries on without a jump. Resetting the id also lifts the block that a
        // requested jump placed on the search.
        memory.m_InTransition = false;
        memory.m_TransitionTime = 0.0f;
        memory.m_TransitionId = 0;
        memory.m_TransitionDuration = 0.0f;
        memory.m_TransitionOffset = 0.0f;
        memory.m_InInterruptedTransition = false;
        memory.m_CurrentStateIndex = memory.m_NextStateIndex;
        memory.m_CurrentStatePreviousTime = memory.m_NextStatePreviousTime;
        memory.m_CurrentStateDuration = memory.m_NextStateDuration;
        // The output lists are not exchanged, so for this step the finished state is still in the
        // next block, and a factor of 1 gives it the full weight.
        output.m_BlendFactor = 1.0f;
    }
}
} // namespace kinetra
