#pragma once
#include <cstdint>
#include "Runtime/Animation/Kinetra/AnimationSet.h"
#include "Runtime/Animation/Kinetra/ClipSampling.h"
#include "Runtime/Animation/Kinetra/ControllerMemory.h"

namespace kinetra
{
// A layer's values at the moment its running transition was interrupted:
// the pose the next transition blends from.
struct BlendingState
{
    ValueArray* m_DynamicValuesBlending = nullptr;
    ValueArrayMask* m_DynamicValuesBlendingMask = nullptr;
    float m_BlendFactor = 0.0f;
};

// One clip sampled in this update, for the events it passes.
struct PlayedClip
{
    int32_t m_ClipIndex = -1;
    int32_t m_LayerIndex = -1;
    float m_Weight = 0.0f;
    float m_PreviousTime = 0.0f;
    float m_Time = 0.0f;
    bool m_Reverse = false;
};

// Everything one animator needs to turn leaf lists into values, sized for
// its controller's animation set so that an update allocates nothing.
struct LayerWorkspace
{
    uint32_t m_LayerCount = 0;
    BlendingState* m_BlendingStates = nullptr;
    uint32_t m_SlotCount = 0;
    ValueArray** m_SlotValues = nullptr;
    float* m_SlotWeights = nullptr;
    const ValueArray** m_SlotInputs = nullptr;
    ValueArray* m_LayerValues = nullptr;
    ValueArray* m_ClipStartValues = nullptr;
    ValueArray* m_ClipStopValues = nullptr;
    ValueArrayMask* m_ClipMask = nullptr;
    ValueArrayMask* m_LayerMask = nullptr;
    ValueArrayMask* m_PendingMask = nullptr;
    uint32_t m_PlayedCapacity = 0;
    uint32_t m_PlayedCount = 0;
    PlayedClip* m_Played = nullptr;
    uint32_t m_ClipCount = 0;
    ClipMemory** m_ClipMemories = nullptr;
    ClipOutput* m_ClipOutput = nullptr;
};

// Null when memory runs out, with nothing left allocated.
LayerWorkspace* CreateLayerWorkspace(const ControllerConstant& constant, const AnimationSet& set, memory::Allocator& allocator);
void DestroyLayerWorkspace(LayerWorkspace* workspace, memory::Allocator& allocator);

// Samples the clips the state machines chose and lays the layers over the
// output in order; values no layer animated take the defaults, and
// parameters driven by curves take their values. Runs right after
// EvaluateStateMachines.
void EvaluateLayers(const ControllerConstant& constant, const AnimationSet& set, const ValueArray& defaults, ControllerMemory& memory,
    const ControllerWorkspace& controllerWorkspace, LayerWorkspace& workspace, ValueArray& output);

// The sampled curves of one clip into the values its maps name, setting
// the mask for those and taking the defaults for the rest. An object
// reference is taken only for a finite, non-negative curve value whose
// rounding indexes the clip's reference table.
void CopyClipValues(const ClipOutput& clipOutput, const AnimationSetClip& clip, const ValueArray& defaults, ValueArray& values,
    ValueArrayMask& mask);
} // namespace kinetra
