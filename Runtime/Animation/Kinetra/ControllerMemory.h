#pragma once
#include <cstdint>
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/StateMachine.h"

namespace kinetra
{
// What one animator keeps of its controller between frames: where each
// state machine stands, the layer weights and the parameter values.
struct ControllerMemory
{
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineMemory>> m_StateMachineMemory;
    uint32_t m_LayerCount = 0;
    OffsetPtr<float> m_LayerWeights;
    OffsetPtr<ValueArray> m_Values;
};

// The scratch of one update of the controller's state machines.
struct ControllerWorkspace
{
    uint32_t m_StateMachineCount = 0;
    StateMachineWorkspace** m_StateMachineWorkspace = nullptr;
    StateMachineOutput** m_StateMachineOutput = nullptr;
    uint32_t m_MotionSetWeightCount = 0;
    float* m_MotionSetWeights = nullptr;
    // One byte per bool slot of the parameter values: the triggers whose
    // transitions completed in this update.
    uint32_t m_TriggerFlagCount = 0;
    uint8_t* m_TriggerFlags = nullptr;
};

// Null when memory runs out, with nothing left allocated. The constant must
// have passed validation.
ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, memory::Allocator& allocator);
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator);
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, uint32_t clipSlotCount, memory::Allocator& allocator);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator);

// Twice the largest leaf count of any tree a layer can play, at least 2:
// a transition blends two states, each with its active leaves.
uint32_t ComputeClipSlotCount(const ControllerConstant& constant);

// Advances every state machine by the delta time. `gotoRequests` holds one
// request per layer (may be null when there are no layers).
void EvaluateStateMachines(const ControllerConstant& constant, float deltaTime, GotoStateRequest* gotoRequests,
    ControllerMemory& memory, ControllerWorkspace& workspace, const ClipRecords& clips);
} // namespace kinetra
