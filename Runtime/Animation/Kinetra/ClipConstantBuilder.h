#pragma once
#include <cstdint>
#include <span>
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinetra/Memory.h"

namespace kinetra
{
// The curves of a clip constant built by code (tools and tests), in
// clip-curve numbering: the streamed key stream and its curve count, the
// dense frames, the constant values, one binding and one value delta per
// curve.
struct ClipConstantContents
{
    std::span<const uint32_t> streamedData;
    uint32_t streamedCurveCount = 0;
    int32_t denseFrameCount = 0;
    uint32_t denseCurveCount = 0;
    float denseSampleRate = 0.0f;
    float denseBeginTime = 0.0f;
    std::span<const float> denseSamples;
    std::span<const float> constantValues;
    std::span<const ValueConstant> bindings;
    std::span<const ValueDelta> deltas;
};

// Gives the constant a clip, its binding record and every array, copied
// from the contents into the allocator. False when the allocator runs out
// or a count does not fit 32 bits; the constant keeps whatever was placed.
// The result still has to pass ValidateClipMuscleConstant before use.
bool FillClipMuscleConstant(ClipMuscleConstant& constant, const ClipConstantContents& contents, memory::Allocator& allocator);
} // namespace kinetra
