// Reads fuzzed bytes as the stream of a clip constant. Whatever the reader
// accepts is validated; whatever passes validation is sampled at times the
// input chooses, as an animator would play it, so validation must cover
// everything sampling relies on. An even first byte takes the rest as the
// whole stream; an odd one as (offset, byte) patches over the stream of a
// well-formed constant, so that nearly valid key streams, counts and
// indices are reached quickly.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>
#include "Runtime/Animation/Kinetra/ClipConstantBuilder.h"
#include "Runtime/Animation/Kinetra/ClipConstantTransfer.h"
#include "Runtime/Animation/Kinetra/ClipConstantValidation.h"
#include "Runtime/Animation/Kinetra/ClipSampling.h"
#include "Runtime/Animation/Kinetra/ClipTime.h"
#include "Fuzz/FuzzInput.h"
#include "Fuzz/FuzzRuntime.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"

namespace
{

ByteVector g_Seed;

uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Two streamed curves keyed at three times, a dense curve of two frames
// and two constant curves.
void BuildSeed()
{
    using namespace kinetra;
    std::vector<uint32_t> words;
    for (float time : {-1.0f, 0.0f, 0.5f, std::numeric_limits<float>::infinity()})
    {
        const bool last = time > 1.0f;
        words.push_back(Bits(time));
        words.push_back(last ? 0u : 2u);
        for (uint32_t curve = 0; curve < (last ? 0u : 2u); ++curve)
        {
            words.push_back(curve);
            for (float c : {0.5f, -1.0f, 2.0f, time})
                words.push_back(Bits(c));
        }
    }
    const float samples[] = {1.0f, 2.0f};
    const float constants[] = {3.0f, 4.0f};
    ValueConstant bindings[5];
    ValueDelta deltas[5];
    for (uint32_t i = 0; i < 5; ++i)
    {
        bindings[i].m_ID = 100 + i;
        bindings[i].m_Type = kFloatType;
        bindings[i].m_Index = i;
    }
    memory::ChainedAllocator blob;
    ClipMuscleConstant* constant = memory::Construct<ClipMuscleConstant>(blob, 16);
    constant->m_IndexArray[0] = 0;
    constant->m_IndexArray[6] = 4;
    constant->m_IndexArray[50] = 2;
    constant->m_LoopTime = true;
    ClipConstantContents contents;
    contents.streamedData = words;
    contents.streamedCurveCount = 2;
    contents.denseFrameCount = 2;
    contents.denseCurveCount = 1;
    contents.denseSampleRate = 10.0f;
    contents.denseSamples = samples;
    contents.constantValues = constants;
    contents.bindings = bindings;
    contents.deltas = deltas;
    FillClipMuscleConstant(*constant, contents, blob);
    MemoryCacheWriter storage(g_Seed);
    BinaryWriteTransfer write;
    write.GetCachedWriter().InitWrite(storage);
    WriteClipMuscleConstant(*constant, write, blob);
    write.GetCachedWriter().CompleteWriting();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartRuntimeForFuzzing();
    BuildSeed();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kinetra;
    if (size == 0)
        return 0;
    ByteVector bytes = FuzzBytesOverSeed(data, size, g_Seed);
    MemoryCacheReader storage(bytes);
    BinaryReadTransfer read;
    read.GetCachedReader().InitRead(storage, 0, bytes.size());
    memory::ChainedAllocator blob;
    ClipMuscleConstant* constant = memory::Construct<ClipMuscleConstant>(blob, 16);
    const bool accepted = ReadClipMuscleConstant(*constant, read, blob);
    read.GetCachedReader().EndRead();
    std::string error;
    if (!accepted || !ValidateClipMuscleConstant(*constant, error) || constant->m_Clip.IsNull())
        return 0;

    const Clip& clip = *constant->m_Clip.Get();
    const uint32_t curves = uint32_t(GetClipCurveCount(*constant));
    memory::KinetraAllocator heap(kMemAnimation);
    ClipMemory* clipMemory = CreateClipMemory(clip, curves, heap);
    ClipOutput* output = CreateClipOutput(curves, heap);
    if (clipMemory != nullptr && output != nullptr)
    {
        for (size_t k = 0; k < 6; ++k)
        {
            const float normalized = FuzzFloatAt(data, size, k * 7919);
            float t = 0.0f;
            float cycles = 0.0f;
            const float time = ClipTimeFromNormalized(normalized, constant->m_StartTime, constant->m_StopTime, constant->m_CycleOffset,
                constant->m_LoopTime, (k & 1) != 0, t, cycles);
            SampleClip(clip, *clipMemory, time, *output);
            SampleClip(clip, *clipMemory, normalized, *output);
            for (uint32_t c = 0; c < curves && c < 8; ++c)
                SampleClipCurve(clip, *clipMemory, time, c);
            xform x;
            SampleMotionX(x, *constant, *clipMemory, time);
            SampleRootX(x, *constant, *clipMemory, time);
            HumanPose pose;
            HumanPoseFromClipValues(*constant, output->m_Values.Get(), output->m_ValueCount, pose);
            HumanPoseFromClipStartValues(*constant, pose);
        }
    }
    DestroyClipOutput(output, heap);
    DestroyClipMemory(clipMemory, heap);
    return 0;
}
