#pragma once
#include <cstdint>
#include "Runtime/Animation/Kinetra/BlendTree.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/Memory.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"

namespace kinetra
{
// A script's request to go to a state, one per layer. A state ID of 0 with
// the machine's goto flag set is the pending start of a transition's
// destination instead.
struct GotoStateRequest
{
    uint32_t m_StateID = 0;
    float m_NormalizedTime = 0.0f;
    float m_TransitionDuration = 0.0f;
    float m_TransitionTime = 0.0f;
    float m_StartOvershoot = 0.0f;
};

// Where one state machine of one animator stands between frames. The
// "previous time" fields hold the time the last evaluation reached.
struct StateMachineMemory
{
    uint32_t m_MotionSetCount = 0;
    OffsetPtr<float> m_MotionSetAutoWeightArray;
    uint32_t m_CurrentStateIndex = 0;
    uint32_t m_NextStateIndex = 0;
    uint32_t m_TransitionId = 0;
    float m_CurrentStatePreviousTime = 0.0f;
    float m_NextStatePreviousTime = 0.0f;
    float m_CurrentStateDuration = 0.0f;
    float m_NextStateDuration = 0.0f;
    float m_ExitStateDuration = 0.0f;
    float m_TransitionTime = 0.0f;
    float m_TransitionDuration = 0.0f;
    float m_TransitionOffset = 0.0f;
    bool m_InInterruptedTransition = false;
    bool m_InTransition = false;
    bool m_ActiveGotoState = false;
};

// The weighted clips of one motion set of one state, in parallel arrays
// sized to the animation set's clip slots.
struct LeafList
{
    uint32_t m_Count = 0;
    uint32_t m_Capacity = 0;
    int32_t* m_ClipIndex = nullptr;
    float* m_Weight = nullptr;
    bool* m_Reverse = nullptr;
    bool* m_Mirror = nullptr;
    float* m_CycleOffset = nullptr;
};

struct StateLeafBlock
{
    LeafList* m_Lists = nullptr;
    float m_Time = 0.0f;
    float m_PreviousTime = 0.0f;
    bool m_FootIK = false;
};

struct StateMachineOutput
{
    float m_BlendFactor = 0.0f;
    StateLeafBlock m_Current;
    StateLeafBlock m_Next;
    uint32_t m_MotionSetCount = 0;
};

// Scratch of one state machine: the blend-tree records of each motion set,
// and the parameter layout and trigger flags of this update.
struct StateMachineWorkspace
{
    uint32_t m_MotionSetCount = 0;
    BlendTreeInput* m_TreeInputs = nullptr;
    BlendTreeOutput** m_TreeOutputs = nullptr;
    BlendTreeWorkspace** m_TreeWorkspaces = nullptr;
    const ValueArrayConstant* m_Parameters = nullptr;
    uint8_t* m_TriggerFlags = nullptr;
    uint32_t m_TriggerFlagCount = 0;
};

struct StateMachineInput
{
    float m_DeltaTime = 0.0f;
    ValueArray* m_Values = nullptr;
    const float* m_MotionSetWeights = nullptr;
    GotoStateRequest* m_GotoRequest = nullptr;
};

// The clip records a controller's leaves index.
struct ClipRecords
{
    const AnimationSetClip* m_Clips = nullptr;
    uint32_t m_Count = 0;
};

// Creation returns null when memory runs out, leaving nothing allocated;
// destroying null does nothing.
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator);
StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& constant, uint32_t clipSlotCount, memory::Allocator& allocator);
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator);
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, uint32_t clipSlotCount,
    memory::Allocator& allocator);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator);

// One state machine, one frame. The constant must have passed validation.
void EvaluateStateMachine(const StateMachineConstant& constant, const StateMachineInput& input, StateMachineOutput& output,
    StateMachineMemory& memory, StateMachineWorkspace& workspace, const ClipRecords& clips);

struct ConditionContext
{
    const ValueArray* m_Values = nullptr;
    float m_StateDuration = 0.0f;
    float m_Time = 0.0f;
    float m_PreviousTime = 0.0f;
};

// Whether every condition of the transition holds, and by how much the
// state overshot its exit time. A condition on a parameter reads only the
// value of that parameter's own type; anything else fails.
bool EvaluateTransitionConditions(const TransitionConstant& transition, const ConditionContext& context,
    const ValueArrayConstant* parameters, float& exitOvershoot);
} // namespace kinetra
