#pragma once
#include <cstdint>

// Scale classification of a transform, shared by the math, the transform
// hierarchy and the device: bits 0-1 the scale class (no, uniform,
// non-uniform scale), which is also the device's normal rescaling mode;
// bit 2 a negative scale on an odd number of axes (a mirroring transform).
enum TransformType : int32_t
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
    kNormalizationModeMask = 3,
    kOddNegativeScaleTransform = 4,
};
