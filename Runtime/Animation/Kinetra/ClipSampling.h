#pragma once
#include <cstdint>
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinetra/Memory.h"

namespace kinetra
{
// The newest key of one streamed curve: its frame time and coefficients.
struct StreamedClipKey
{
    float time = 0.0f;
    float coefficients[4] = {};
};
static_assert(sizeof(StreamedClipKey) == 5 * sizeof(float), "a cached key is five packed floats");

// Where the walk through one clip's key stream stopped, per animator.
struct StreamedClipCache
{
    OffsetPtr<StreamedClipKey> m_Keys;
    uint32_t m_KeyCount = 0;
    float m_Time;
    // Byte offset into the key stream.
    uint64_t m_Position = 0;

    StreamedClipCache();
};

struct ClipMemory
{
    StreamedClipCache m_StreamedClipCache;
    uint32_t m_ConstantClipValueCount = 0;
};

// The sampled values of every curve of a clip, in clip-curve numbering.
struct ClipOutput
{
    OffsetPtr<float> m_Values;
    uint32_t m_ValueCount = 0;
};

// The clip's constant must have passed ValidateClipMuscleConstant (or be
// built by code that guarantees the same). Null when memory runs out.
ClipMemory* CreateClipMemory(const Clip& clip, uint32_t totalCurveCount, memory::Allocator& allocator);
void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator);
ClipOutput* CreateClipOutput(uint32_t totalCurveCount, memory::Allocator& allocator);
void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator);

// A time as sampling uses it: NaN reads as 0 and the infinities as the
// largest finite times, so no seek stores a time that later comparisons
// cannot order and no frame index is computed from a non-finite value.
float SanitizeSampleTime(float time);

// Writes the streamed, then the dense, then the constant values; never more
// than the output holds.
void SampleClip(const Clip& clip, ClipMemory& memory, float time, ClipOutput& output);
// One curve by clip-curve number; 0 for a number beyond the clip's curves.
float SampleClipCurve(const Clip& clip, ClipMemory& memory, float time, uint32_t index);

// Brings the cache to the time: forward from where it stopped, or from the
// start of the stream (with every cached key cleared) when the time is
// earlier. The walk ends at the stream's end whatever the frames say.
void SeekStreamedClip(const StreamedClip& clip, StreamedClipCache& cache, float time);
void SampleStreamedClip(const StreamedClip& clip, StreamedClipCache& cache, float time, float* output);
float SampleStreamedCurve(const StreamedClip& clip, StreamedClipCache& cache, uint32_t index, float time);

// The frame pair and fraction of a time: f = (time - begin) · rate, limited
// to [-1, frame count] (NaN is frame 0) before it becomes an integer.
void DenseFrameIndices(const DenseClip& clip, float time, int32_t& first, int32_t& second, float& fraction);
void SampleDenseClip(const DenseClip& clip, float time, float* output);
float SampleDenseCurve(const DenseClip& clip, uint32_t index, float time);

void SampleConstantClip(const ConstantClip& clip, uint32_t count, float* output);
float ConstantClipValue(const ConstantClip& clip, uint32_t index);
} // namespace kinetra
