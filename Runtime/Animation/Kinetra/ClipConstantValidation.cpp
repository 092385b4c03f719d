/*
 * Checks a clip constant field by field and stops at the first one that breaks a rule, leaving a
 * text that names the field and the offending number. ValidateClipMuscleConstant bounds the total
 * curve count first, then has the streamed and dense parts checked, and then holds the bindings,
 * value deltas and muscle-curve table against that same total. Within each check the order
 * matters: a count is compared with its pointer before the data is read, and sizes are bounded
 * before they are used to step through memory.
 */
#include "Runtime/Animation/Kinetra/ClipConstantValidation.h"
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace kinetra
{
namespace
{
// Always returns false, so a check can set its message and leave in one statement.
bool Fail(std::string& error, const std::string& text)
{
    error = text;
    return false;
}

bool ValidateDenseClip(const DenseClip& clip, std::string& error)
{
    if (clip.m_FrameCount < 0)
        return Fail(error, "m_DenseClip.m_FrameCount is negative (" + std::to_string(clip.m_FrameCount) + ")");
    if (clip.m_SampleArraySize != 0 && clip.m_SampleArray.IsNull())
        return Fail(error, "m_DenseClip.m_SampleArray has a count but no samples");
    // Without curves no samples are needed, so the frame count may be 0 and the rate and begin
    // time are not looked at.
    if (clip.m_CurveCount == 0)
        return true;
    if (clip.m_FrameCount < 1)
        return Fail(error, "m_DenseClip has curves but no frame");
    if (!std::isfinite(clip.m_SampleRate))
        return Fail(error, "m_DenseClip.m_SampleRate is not finite");
    if (!std::isfinite(clip.m_BeginTime))
        return Fail(error, "m_DenseClip.m_BeginTime is not finite");
    // The product is taken in 64 bits: 65536 frames of 65536 curves would wrap to 0 in 32 bits and
    // pass with no samples. The frame count is known to be positive here, so the cast keeps its
    // value. 30 frames of 4 curves need 120 samples; more than that is accepted.
    const uint64_t needed = uint64_t(clip.m_FrameCount) * clip.m_CurveCount;
    if (uint64_t(clip.m_SampleArraySize) < needed)
        return Fail(error, "m_DenseClip.m_SampleArray holds " + std::to_string(clip.m_SampleArraySize) + " samples, " +
            std::to_string(needed) + " needed");
    return true;
}
} // namespace

// A frame is a float time, a 32-bit key count and that many keys of 20 bytes, each starting with
// its curve index. An empty stream is valid only when the clip has no streamed curves.
bool ValidateStreamedClip(const StreamedClip& clip, std::string& error)
{
    if (clip.dataSize != 0 && clip.data.IsNull())
        return Fail(error, "m_StreamedClip.data has a count but no words");
    if (clip.dataSize == 0)
    {
        if (clip.curveCount != 0)
            return Fail(error, "m_StreamedClip has curves but no key stream");
        return true;
    }
    const auto* stream = reinterpret_cast<const uint8_t*>(clip.data.Get());
    const size_t end = size_t(clip.dataSize) * sizeof(uint32_t);
    size_t position = 0;
    // Starting at minus infinity lets the first frame have any time that is not NaN.
    float previous = -std::numeric_limits<float>::infinity();
    while (position < end)
    {
        const std::string at = "m_StreamedClip.data: the frame at byte " + std::to_string(position);
        if (end - position < 8)
            return Fail(error, at + " is cut short");
        float time;
        uint32_t keyCount;
        std::memcpy(&time, stream + position, sizeof(float));
        std::memcpy(&keyCount, stream + position + 4, sizeof(uint32_t));
        // NaN has to be caught before the order test, because every comparison with it is false
        // and it would pass as ascending. Equal times are allowed.
        if (std::isnan(time))
            return Fail(error, at + " has no valid time");
        if (time < previous)
            return Fail(error, at + " is earlier than the frame before it");
        // Dividing the space left avoids a product that could overflow, and the header test above
        // keeps the subtraction from going below zero. With 48 bytes left, (48 - 8) / 20 allows 2
        // keys, so a count of 3 fails.
        if (keyCount > (end - position - 8) / 20)
            return Fail(error, at + " has " + std::to_string(keyCount) + " keys, more than the stream holds");
        const uint8_t* key = stream + position + 8;
        for (uint32_t k = 0; k < keyCount; ++k, key += 20)
        {
            uint32_t curve;
            std::memcpy(&curve, key, sizeof(uint32_t));
            if (curve >= clip.curveCount)
                return Fail(error, at + " keys curve " + std::to_string(curve) + " of " + std::to_string(clip.curveCount));
        }
        previous = time;
        // Advances by at least the 8 header bytes, so the loop ends even on frames without keys,
        // and the key bound keeps it from stepping past the end.
        position += 8 + size_t(keyCount) * 20;
    }
    // The walk stops at the first frame later than the sample time: the
    // last frame must be later than any time a clip is sampled at.
    if (!(previous >= FLT_MAX))
        return Fail(error, "m_StreamedClip.data does not end in a frame past every sample time");
    return true;
}

bool ValidateClipMuscleConstant(const ClipMuscleConstant& constant, std::string& error)
{
    const Clip* clip = constant.m_Clip.Get();
    const uint64_t curves = GetClipCurveCount(constant);
    // The muscle-curve table stores curve numbers as int32_t, so a larger total could not be
    // addressed.
    if (curves > uint64_t(INT32_MAX))
        return Fail(error, "the clip has " + std::to_string(curves) + " curves, more than it can number");
    if (clip != nullptr)
    {
        if (!ValidateStreamedClip(clip->m_StreamedClip, error) || !ValidateDenseClip(clip->m_DenseClip, error))
            return false;
        if (clip->m_ConstantClip.dataSize != 0 && clip->m_ConstantClip.data.IsNull())
            return Fail(error, "m_ConstantClip.data has a count but no values");
        const ValueArrayConstant* binding = clip->m_Binding.Get();
        // A missing binding record counts as zero bindings, which is accepted only for a clip
        // without curves.
        const uint32_t bindings = binding != nullptr ? binding->m_Count : 0;
        if (bindings != curves)
            return Fail(error, "m_Binding has " + std::to_string(bindings) + " values for " + std::to_string(curves) + " curves");
        if (binding != nullptr)
        {
            std::string reason;
            if (!ValidateValueArrayConstant(*binding, reason))
                return Fail(error, "m_Binding: " + reason);
        }
    }
    if (constant.m_ValueArrayDeltaCount != curves)
        return Fail(error, "m_ValueArrayDelta has " + std::to_string(constant.m_ValueArrayDeltaCount) + " entries for " +
            std::to_string(curves) + " curves");
    if (constant.m_ValueArrayDeltaCount != 0 && constant.m_ValueArrayDelta.IsNull())
        return Fail(error, "m_ValueArrayDelta has a count but no entries");
    for (int slot = 0; slot < kMuscleCurveSlotCount; ++slot)
    {
        const int32_t curve = constant.m_IndexArray[slot];
        // -1 marks a slot without a curve; other negative values are errors. With 12 curves, -1
        // and 0 to 11 pass.
        if (curve != -1 && (curve < 0 || uint64_t(curve) >= curves))
            return Fail(error, "m_IndexArray[" + std::to_string(slot) + "] names curve " + std::to_string(curve) + " of " +
                std::to_string(curves));
    }
    const struct
    {
        float value;
        const char* name;
    } times[] = {{constant.m_StartTime, "m_StartTime"}, {constant.m_StopTime, "m_StopTime"}, {constant.m_CycleOffset, "m_CycleOffset"},
        {constant.m_OrientationOffsetY, "m_OrientationOffsetY"}, {constant.m_Level, "m_Level"}};
    for (const auto& time : times)
        if (!std::isfinite(time.value))
            return Fail(error, std::string(time.name) + " is not finite");
    return true;
}
} // namespace kinetra
