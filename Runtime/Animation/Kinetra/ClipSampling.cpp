/*
 * Turns a clip's three curve stores into values at a time, for the whole clip or for one curve.
 * Both ways follow the clip-curve numbering and step past one store's curves to reach the next.
 * Only the streamed part keeps state: ClipMemory holds the newest key of each streamed curve and
 * the place in the stream, and a seek must bring them to the time before a key is evaluated. Dense
 * and constant sampling read the clip alone. Curves without stored data read as 0.
 */
#include "Runtime/Animation/Kinetra/ClipSampling.h"
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace kinetra
{
namespace
{
constexpr size_t kFrameHeaderBytes = 8;
constexpr size_t kKeyBytes = 20;

inline float EvaluateKey(const StreamedClipKey& key, float time)
{
    const float d = time - key.time;
    return ((key.coefficients[0] * d + key.coefficients[1]) * d + key.coefficients[2]) * d + key.coefficients[3];
}

// Frames of the dense clip that its sample array really holds: the frame
// count and the array size are stored apart, and a file may disagree.
int32_t UsableFrameCount(const DenseClip& clip)
{
    if (clip.m_FrameCount <= 0 || clip.m_CurveCount == 0 || clip.m_SampleArray.IsNull())
        return 0;
    // With 22 samples and 4 curves only 5 whole frames exist, even if m_FrameCount says 10.
    const uint64_t frames = uint64_t(clip.m_SampleArraySize) / clip.m_CurveCount;
    return int32_t(std::min<uint64_t>(uint64_t(clip.m_FrameCount), frames));
}

// Clip and cache carry their own counts; the smaller one keeps reads inside the key array.
uint32_t StreamedCurveCount(const StreamedClip& clip, const StreamedClipCache& cache)
{
    return std::min(clip.curveCount, cache.m_KeyCount);
}
} // namespace

// Lower than every sanitised time, so the first seek neither returns early nor rewinds.
StreamedClipCache::StreamedClipCache() : m_Time(-std::numeric_limits<float>::infinity())
{
}

ClipMemory* CreateClipMemory(const Clip& clip, uint32_t totalCurveCount, memory::Allocator& allocator)
{
    ClipMemory* result = memory::Construct<ClipMemory>(allocator);
    if (result == nullptr)
        return nullptr;
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    if (streamed > 0)
    {
        StreamedClipKey* keys = memory::AllocateArray<StreamedClipKey>(allocator, streamed);
        if (keys == nullptr)
        {
            // The caller gets a record with its key array or null, never a half-built one.
            memory::Destroy(allocator, result);
            return nullptr;
        }
        result->m_StreamedClipCache.m_Keys.Set(keys);
        result->m_StreamedClipCache.m_KeyCount = streamed;
    }
    // Summed in 64 bits so the counts cannot wrap. A total of 10 with 3 streamed and 5 dense
    // curves leaves 2 constants; a total below the sum leaves 0.
    const uint64_t fixed = uint64_t(streamed) + clip.m_DenseClip.m_CurveCount;
    result->m_ConstantClipValueCount = totalCurveCount > fixed ? uint32_t(totalCurveCount - fixed) : 0;
    return result;
}

void DestroyClipMemory(ClipMemory* clipMemory, memory::Allocator& allocator)
{
    if (clipMemory == nullptr)
        return;
    // The pointer to the keys lives in the record, so they must be freed before it.
    if (StreamedClipKey* keys = clipMemory->m_StreamedClipCache.m_Keys.Get())
        allocator.Deallocate(keys);
    memory::Destroy(allocator, clipMemory);
}

ClipOutput* CreateClipOutput(uint32_t totalCurveCount, memory::Allocator& allocator)
{
    ClipOutput* output = memory::Construct<ClipOutput>(allocator);
    // A clip without curves gets a valid record with no array, which SampleClip treats as no room.
    if (output == nullptr || totalCurveCount == 0)
        return output;
    float* values = memory::AllocateArray<float>(allocator, totalCurveCount);
    if (values == nullptr)
    {
        memory::Destroy(allocator, output);
        return nullptr;
    }
    output->m_Values.Set(values);
    output->m_ValueCount = totalCurveCount;
    return output;
}

void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    if (float* values = output->m_Values.Get())
        allocator.Deallocate(values);
    memory::Destroy(allocator, output);
}

// NaN would compare false with every frame time and infinity overflow the
// key evaluation: neither is a time to sample at.
float SanitizeSampleTime(float time)
{
    if (std::isnan(time))
        return 0.0f;
    return std::clamp(time, -FLT_MAX, FLT_MAX);
}

// A forward seek resumes at the stored position, so steady play reads each frame once, while any
// step back replays the stream from its start. The cache is shared by all streamed curves of the
// clip, so a seek for one moves them all.
void SeekStreamedClip(const StreamedClip& clip, StreamedClipCache& cache, float time)
{
    time = SanitizeSampleTime(time);
    if (time == cache.m_Time)
        return;
    StreamedClipKey* keys = cache.m_Keys.Get();
    if (time < cache.m_Time)
    {
        // Curves that have no key before the new time must not keep one
        // from the later time.
        if (keys != nullptr)
            std::fill(keys, keys + cache.m_KeyCount, StreamedClipKey());
        cache.m_Position = 0;
    }
    const auto* stream = reinterpret_cast<const uint8_t*>(clip.data.Get());
    const size_t end = stream != nullptr ? size_t(clip.dataSize) * sizeof(uint32_t) : 0;
    // Kept at or below end, because end - position is unsigned and would wrap.
    size_t position = size_t(std::min<uint64_t>(cache.m_Position, end));
    while (end - position >= kFrameHeaderBytes)
    {
        float frameTime;
        std::memcpy(&frameTime, stream + position, sizeof(float));
        // Written as a negation so that a NaN frame time also ends the walk. A frame exactly at
        // the time is consumed.
        if (!(frameTime <= time))
            break;
        uint32_t keyCount;
        std::memcpy(&keyCount, stream + position + 4, sizeof(uint32_t));
        // Dividing the bytes left avoids an overflow in the product: with 48 bytes left, 40 follow
        // the header and at most 2 keys fit.
        if (keyCount > (end - position - kFrameHeaderBytes) / kKeyBytes)
        {
            // A frame that runs past the stream: nothing after it is read.
            position = end;
            break;
        }
        const uint8_t* key = stream + position + kFrameHeaderBytes;
        for (uint32_t k = 0; k < keyCount; ++k, key += kKeyBytes)
        {
            uint32_t curve;
            std::memcpy(&curve, key, sizeof(uint32_t));
            // A curve number past the cache is a corrupt key, not a curve.
            if (curve >= cache.m_KeyCount)
                continue;
            // Frames come in ascending time, so overwriting leaves the newest key at or before the
            // time.
            keys[curve].time = frameTime;
            std::memcpy(keys[curve].coefficients, key + 4, 4 * sizeof(float));
        }
        position += kFrameHeaderBytes + size_t(keyCount) * kKeyBytes;
    }
    cache.m_Position = position;
    cache.m_Time = time;
}

void SampleStreamedClip(const StreamedClip& clip, StreamedClipCache& cache, float time, float* output)
{
    SeekStreamedClip(clip, cache, time);
    // The sanitised time the keys were sought for, not the raw argument.
    const float t = cache.m_Time;
    const StreamedClipKey* keys = cache.m_Keys.Get();
    const uint32_t count = StreamedCurveCount(clip, cache);
    for (uint32_t i = 0; i < count; ++i)
        output[i] = EvaluateKey(keys[i], t);
    // Curves the cache has no key for still get a value, so the block holds nothing stale.
    std::fill(output + count, output + clip.curveCount, 0.0f);
}

float SampleStreamedCurve(const StreamedClip& clip, StreamedClipCache& cache, uint32_t index, float time)
{
    SeekStreamedClip(clip, cache, time);
    if (index >= StreamedCurveCount(clip, cache))
        return 0.0f;
    return EvaluateKey(cache.m_Keys.Get()[index], cache.m_Time);
}

void DenseFrameIndices(const DenseClip& clip, float time, int32_t& first, int32_t& second, float& fraction)
{
    const int32_t frames = UsableFrameCount(clip);
    float f = (time - clip.m_BeginTime) * clip.m_SampleRate;
    if (std::isnan(f))
        f = 0.0f;
    // Must precede the cast below: converting a float outside the int range is undefined. NaN is
    // replaced first because clamp would pass it through.
    f = std::clamp(f, -1.0f, float(std::max(frames, 0)));
    const float whole = std::trunc(f);
    fraction = f - whole;
    const int32_t i = int32_t(whole);
    const int32_t last = std::max(frames - 1, 0);
    // At begin time 0 and rate 30, time 0.55 gives f = 16.5: frames 16 and 17, fraction 0.5. With
    // only 10 frames f is limited to 10, and both indices become 9, which holds the last frame.
    first = std::clamp(i, 0, last);
    second = std::clamp(i + 1, 0, last);
}

void SampleDenseClip(const DenseClip& clip, float time, float* output)
{
    const uint32_t curves = clip.m_CurveCount;
    if (UsableFrameCount(clip) == 0)
    {
        std::fill(output, output + curves, 0.0f);
        return;
    }
    int32_t first, second;
    float u;
    DenseFrameIndices(clip, time, first, second, u);
    const float* samples = clip.m_SampleArray.Get();
    const float* s0 = samples + size_t(first) * curves;
    const float* s1 = samples + size_t(second) * curves;
    for (uint32_t c = 0; c < curves; ++c)
        output[c] = s0[c] + u * (s1[c] - s0[c]);
}

float SampleDenseCurve(const DenseClip& clip, uint32_t index, float time)
{
    if (index >= clip.m_CurveCount || UsableFrameCount(clip) == 0)
        return 0.0f;
    int32_t first, second;
    float u;
    DenseFrameIndices(clip, time, first, second, u);
    const float* samples = clip.m_SampleArray.Get();
    const float s0 = samples[size_t(first) * clip.m_CurveCount + index];
    const float s1 = samples[size_t(second) * clip.m_CurveCount + index];
    return s0 + u * (s1 - s0);
}

void SampleConstantClip(const ConstantClip& clip, uint32_t count, float* output)
{
    // The caller's count and the stored size may differ: 5 wanted and 3 stored copies 3 and zeroes
    // 2.
    const uint32_t stored = clip.data.IsNull() ? 0 : std::min(count, clip.dataSize);
    if (stored > 0)
        std::memcpy(output, clip.data.Get(), size_t(stored) * sizeof(float));
    std::fill(output + stored, output + count, 0.0f);
}

float ConstantClipValue(const ConstantClip& clip, uint32_t index)
{
    return index < clip.dataSize && !clip.data.IsNull() ? clip.data.Get()[index] : 0.0f;
}

void SampleClip(const Clip& clip, ClipMemory& memory, float time, ClipOutput& output)
{
    float* values = output.m_Values.Get();
    // An output smaller than the clip (a clip not built for this set)
    // stops the sampling rather than write past it.
    uint32_t room = values != nullptr ? output.m_ValueCount : 0;
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    // The block is written whole or not at all. If it does not fit, the later blocks are dropped
    // too, as they would land on the wrong curve numbers.
    if (streamed > 0 && room >= streamed)
    {
        SampleStreamedClip(clip.m_StreamedClip, memory.m_StreamedClipCache, time, values);
        values += streamed;
        room -= streamed;
    }
    else if (streamed > 0)
        return;
    const uint32_t dense = clip.m_DenseClip.m_CurveCount;
    if (dense > 0 && room >= dense)
    {
        SampleDenseClip(clip.m_DenseClip, time, values);
        values += dense;
        room -= dense;
    }
    else if (dense > 0)
        return;
    // Unlike the blocks above, constants are cut to the room that is left.
    if (memory.m_ConstantClipValueCount > 0)
        SampleConstantClip(clip.m_ConstantClip, std::min(memory.m_ConstantClipValueCount, room), values);
}

float SampleClipCurve(const Clip& clip, ClipMemory& memory, float time, uint32_t index)
{
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    if (index < streamed)
        return SampleStreamedCurve(clip.m_StreamedClip, memory.m_StreamedClipCache, index, time);
    // With 3 streamed and 5 dense curves, curve 9 becomes 6 here and 1 after the dense step, the
    // second constant.
    index -= streamed;
    if (index < clip.m_DenseClip.m_CurveCount)
        return SampleDenseCurve(clip.m_DenseClip, index, time);
    index -= clip.m_DenseClip.m_CurveCount;
    return index < memory.m_ConstantClipValueCount ? ConstantClipValue(clip.m_ConstantClip, index) : 0.0f;
}
} // namespace kinetra
