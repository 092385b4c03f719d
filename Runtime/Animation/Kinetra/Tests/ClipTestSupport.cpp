/*
 * Turns plain curve lists into a clip that can be sampled. The Append functions write key streams
 * as 32-bit words, and the TestClip constructor packs these with the dense and constant curves
 * into one clip constant, then creates memory and output sized for it. Sample reuses that memory,
 * so each call starts from the state the last one left.
 */
#include "Runtime/Animation/Kinetra/Tests/ClipTestSupport.h"
#include <cstring>
#include <limits>

using namespace kinetra;

namespace kinetra_test
{
namespace
{
// Copies the bit pattern instead of converting the value: 1.0f becomes 0x3F800000, not 1.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}
} // namespace

// A frame takes 2 + 5 * keys words, so a frame without keys is just its time and a count of 0.
void AppendFrame(std::vector<uint32_t>& words, float time, std::initializer_list<StreamKey> keys)
{
    words.push_back(Bits(time));
    words.push_back(uint32_t(keys.size()));
    for (const StreamKey& key : keys)
    {
        words.push_back(key.curve);
        for (float c : {key.c0, key.c1, key.c2, key.c3})
            words.push_back(Bits(c));
    }
}

void AppendSentinel(std::vector<uint32_t>& words)
{
    // No finite sample time reaches infinity, so this frame stays ahead of them all.
    AppendFrame(words, std::numeric_limits<float>::infinity(), {});
}

TestClip::TestClip(const TestClipCurves& curves) : heap(kMemAnimation)
{
    m_Constant = memory::Construct<ClipMuscleConstant>(blob, 16);
    // One binding and one delta per curve, numbered across the streamed, dense and constant curves
    // in that order.
    const size_t total = curves.streamedCurves + curves.denseCurves + curves.constants.size();
    std::vector<ValueConstant> bindings(total);
    for (size_t i = 0; i < total; ++i)
    {
        bindings[i].m_ID = uint32_t(1000 + i);
        bindings[i].m_Type = kFloatType;
        bindings[i].m_Index = uint32_t(i);
    }
    std::vector<ValueDelta> deltas(total);
    ClipConstantContents contents;
    contents.streamedData = curves.streamed;
    contents.streamedCurveCount = curves.streamedCurves;
    contents.denseFrameCount = curves.denseFrames;
    contents.denseCurveCount = curves.denseCurves;
    contents.denseSampleRate = curves.sampleRate;
    contents.denseBeginTime = curves.beginTime;
    contents.denseSamples = curves.denseSamples;
    contents.constantValues = curves.constants;
    contents.bindings = bindings;
    contents.deltas = deltas;
    FillClipMuscleConstant(*m_Constant, contents, blob);
    m_Memory = CreateClipMemory(GetClip(), uint32_t(total), heap);
    m_Output = CreateClipOutput(uint32_t(total), heap);
}

TestClip::~TestClip()
{
    // Output and memory go back to heap while it still exists, since members are destroyed after
    // this body. m_Constant was constructed in blob and is not released here.
    DestroyClipOutput(m_Output, heap);
    DestroyClipMemory(m_Memory, heap);
}

std::vector<float> TestClip::Sample(float time)
{
    SampleClip(GetClip(), *m_Memory, time, *m_Output);
    // Returns a copy, so a result stays comparable after a later call overwrites m_Output.
    return std::vector<float>(m_Output->m_Values.Get(), m_Output->m_Values.Get() + m_Output->m_ValueCount);
}
} // namespace kinetra_test
