#pragma once
#include <cstdint>
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"

namespace kinetra
{
// One clip of a controller as its animators play it: the constant, its
// place in the controller's clip list, and which clip curve feeds each value
// slot (per value type, -1 for none). Built once per controller.
struct AnimationSetClip
{
    const ClipMuscleConstant* m_Clip = nullptr;
    int32_t m_ClipIndex = -1;
    // Curves to sample; those after it are channels every clip holds at the
    // values the hierarchy already has.
    uint32_t m_NeededCurveCount = 0;
    const int16_t* m_PositionCurveMap = nullptr;
    const int16_t* m_RotationCurveMap = nullptr;
    const int16_t* m_ScaleCurveMap = nullptr;
    const int16_t* m_FloatCurveMap = nullptr;
    const int16_t* m_ReferenceCurveMap = nullptr;
    // The objects (instance IDs) that the clip's object-reference curves
    // select by number.
    const int32_t* m_ReferenceTable = nullptr;
    uint32_t m_ReferenceCount = 0;
};

// What all animators of one controller share: the clips, the value layout
// of everything the clips animate, the per-layer masks and the parameters
// that curves drive.
struct AnimationSet
{
    uint32_t m_ClipSlotCount = 2;
    uint32_t m_LayerCount = 0;
    uint32_t m_ClipCount = 0;
    AnimationSetClip* m_Clips = nullptr;
    uint32_t m_ParameterCount = 0;
    // Per controller parameter: the value entry whose curve drives it, or -1.
    int32_t* m_ParameterBindings = nullptr;
    ValueArrayConstant* m_ValueConstant = nullptr;
    ValueArrayMask** m_LayerMasks = nullptr;
    int32_t m_GravityWeightSlot = -1;
};
} // namespace kinetra
