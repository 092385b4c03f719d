#pragma once
#include <cstdint>
#include "Runtime/Animation/Kinetra/AnimationSet.h"
#include "Runtime/Animation/Kinetra/AvatarSteps.h"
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
    // With an avatar that takes motion or a human pose from its clips.
    MotionOutput* m_MotionBlending = nullptr;
    HumanPose* m_HumanPoseBlending = nullptr;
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
    // The avatar side, present only for the avatar the workspace was made
    // for: per slot and for the layer a motion record (with root motion or a
    // human) and a human pose (human only), and two scratch poses of the
    // avatar skeleton for a generic root-motion node.
    bool m_Motion = false;
    bool m_Human = false;
    MotionOutput* m_SlotMotions = nullptr;
    const MotionOutput** m_SlotMotionInputs = nullptr;
    HumanPose* m_SlotPoses = nullptr;
    MotionOutput* m_LayerMotion = nullptr;
    HumanPose* m_LayerPose = nullptr;
    SkeletonPose* m_ScratchLocal = nullptr;
    SkeletonPose* m_ScratchGlobal = nullptr;
};

// What the layers need of the avatar and give back to it in one update.
// Without an avatar constant the layers evaluate values only.
struct LayerAvatarContext
{
    const AvatarConstant* avatar = nullptr;
    // Per avatar skeleton node: where its channels are in the values.
    const SkeletonNodeBinding* nodeBindings = nullptr;
    float deltaTime = 0.0f;
    int32_t targetIndex = 0;
    float targetTime = 1.0f;
    float pivotFactor = 1.0f;
    bool firstEvaluation = true;
    AvatarOutput* output = nullptr;
    AvatarMemory* memory = nullptr;
    AvatarWorkspace* workspace = nullptr;
};

// Null when memory runs out, with nothing left allocated. With an avatar
// that is human or has a root-motion node, the motion and pose records
// are made too. With `neededCurvesOnly` (the bindings dropped every constant
// transform channel) a clip samples only the curves its bindings read, up to
// its record's needed count.
LayerWorkspace* CreateLayerWorkspace(const ControllerConstant& constant, const AnimationSet& set, memory::Allocator& allocator,
    const AvatarConstant* avatar = nullptr, bool neededCurvesOnly = false);
void DestroyLayerWorkspace(LayerWorkspace* workspace, memory::Allocator& allocator);

// Samples the clips the state machines chose and lays the layers over the
// output in order; values no layer animated take the defaults, and
// parameters driven by curves take their values. Runs right after
// EvaluateStateMachines.
// With an avatar context whose avatar the workspace was made for, the
// layers' motion and human poses reach the avatar output too.
void EvaluateLayers(const ControllerConstant& constant, const AnimationSet& set, const ValueArray& defaults, ControllerMemory& memory,
    const ControllerWorkspace& controllerWorkspace, LayerWorkspace& workspace, ValueArray& output,
    const LayerAvatarContext* avatar = nullptr);

// The sampled curves of one clip into the values its maps name, setting
// the mask for those and taking the defaults for the rest. An object
// reference is taken only for a finite, non-negative curve value whose
// rounding indexes the clip's reference table.
void CopyClipValues(const ClipOutput& clipOutput, const AnimationSetClip& clip, const ValueArray& defaults, ValueArray& values,
    ValueArrayMask& mask);
} // namespace kinetra
