#pragma once
#include <cstdint>
#include "Runtime/Animation/AnimationClipRecords.h"
#include "Runtime/Animation/Kinetra/AnimationSet.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/Memory.h"

class AnimationClip;

// A transform channel the controller's clips animate: the transform's path
// hash and 1 position, 2 rotation or 3 scale.
struct TransformBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
};

// Everything a controller's clips animate, merged once per controller and
// shared by its animators: float and object-reference properties (one
// value slot each, in slot order), transform channels (the animated ones
// first, then those every clip holds at the same values, whose values are
// kept), and the animation set that maps each clip's curves to the slots.
struct ControllerBindingSet
{
    uint32_t floatBindingCount = 0;
    GenericBinding* floatBindings = nullptr;
    uint32_t referenceBindingCount = 0;
    GenericBinding* referenceBindings = nullptr;
    uint32_t animatedTransformCount = 0;
    uint32_t transformBindingCount = 0;
    TransformBinding* transformBindings = nullptr;
    uint32_t constantValueCount = 0;
    float* constantValues = nullptr;
    kinetra::AnimationSet* animationSet = nullptr;
};

// Null for a null constant or when memory runs out. A clip that cannot be
// played safely (its bindings do not cover exactly its curves, or a curve
// number does not fit the maps) is logged and left without constant, so it
// plays nothing.
ControllerBindingSet* BuildControllerBindingSet(const kinetra::ControllerConstant* constant, AnimationClip* const* clips,
    uint32_t clipCount, kinetra::memory::Allocator& allocator);
void DestroyControllerBindingSet(ControllerBindingSet* set, kinetra::memory::Allocator& allocator);

// Curves one binding covers: 3 for a position or scale, 4 for a rotation,
// 1 for everything else.
uint32_t GetBindingCurveCount(const GenericBinding& binding);
