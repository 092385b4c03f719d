/*
 * Checks ValidateClipMuscleConstant from both sides: a well-formed clip must pass, and the same
 * clip with one field spoiled must be refused. GoodCurves supplies the curves from which TestClip
 * builds a constant, and each table row holds a callback that damages that constant or its clip.
 * The stream is damaged by word position, so those rows depend on the exact frames GoodCurves
 * appends. A refusal counts only if the error text also contains the row's expected name.
 */
#include <gtest/gtest.h>
#include <cfloat>
#include <cstring>
#include <functional>
#include <limits>
#include "Runtime/Animation/Kinetra/ClipConstantValidation.h"
#include "Runtime/Animation/Kinetra/Tests/ClipTestSupport.h"

using namespace kinetra;
using namespace kinetra_test;

namespace
{
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Two streamed curves, one dense and one constant, every part well formed.
TestClipCurves GoodCurves()
{
    TestClipCurves curves;
    // In words, a frame is its time, its key count, then five words per key: the curve index and
    // four floats. This frame fills words 0 to 11, the next one starts at word 12 and the sentinel
    // at word 19. Adding or removing a key moves the positions used in the table below.
    AppendFrame(curves.streamed, -FLT_MAX, {{0, 0, 0, 0, 1}, {1, 0, 0, 0, 2}});
    AppendFrame(curves.streamed, 0.5f, {{1, 0, 0, 1, 2}});
    AppendSentinel(curves.streamed);
    // Two streamed, one dense and one constant curve make four, so 4 is the first curve index out
    // of range.
    curves.streamedCurves = 2;
    curves.denseFrames = 3;
    curves.denseCurves = 1;
    curves.sampleRate = 30.0f;
    // Three frames of one dense curve need exactly these three samples, so a frame count of 4
    // already asks for too many.
    curves.denseSamples = {1, 2, 3};
    curves.constants = {4};
    return curves;
}

void SetWord(const Clip& clip, size_t index, uint32_t value) { clip.m_StreamedClip.data.Get()[index] = value; }
void SetFloatWord(const Clip& clip, size_t index, float value)
{
    // Copies the bit pattern, since a plain assignment would convert the number and store 1.0f as
    // the integer 1.
    std::memcpy(&clip.m_StreamedClip.data.Get()[index], &value, sizeof(value));
}
} // namespace

TEST(ClipValidation, AWellFormedConstantPasses)
{
    TestClip clip(GoodCurves());
    std::string error;
    EXPECT_TRUE(ValidateClipMuscleConstant(clip.Constant(), error)) << error;
    ClipMuscleConstant empty;
    EXPECT_TRUE(ValidateClipMuscleConstant(empty, error)) << error;
}

// One bad field each; every one is refused with the field named.
TEST(ClipValidation, RefusesEachMalformedField)
{
    struct Case
    {
        const char* field;
        std::function<void(ClipMuscleConstant&, Clip&)> spoil;
    };
    // The last row sets a streamed count that wraps to 1 if the other two curves are added in 32
    // bits, so a wrapped total would look small.
    const Case cases[] = {
        {"m_StreamedClip.data", [](ClipMuscleConstant&, Clip& c) { SetWord(c, 1, 1000); }},                 // key count past the stream
        {"m_StreamedClip.data", [](ClipMuscleConstant&, Clip& c) { SetWord(c, 2, 2); }},                    // curve 2 of 2
        {"m_StreamedClip.data", [](ClipMuscleConstant&, Clip& c) { SetFloatWord(c, 0, 1.0f); }},          // frames out of time order
        {"m_StreamedClip.data", [](ClipMuscleConstant&, Clip& c) { SetFloatWord(c, 12, kNaN); }},          // a NaN frame time
        {"m_StreamedClip.data", [](ClipMuscleConstant&, Clip& c) { SetFloatWord(c, 19, 100.0f); }},        // no frame past every time
        {"m_StreamedClip.data", [](ClipMuscleConstant&, Clip& c) { c.m_StreamedClip.dataSize -= 1; }},     // cut short
        {"m_StreamedClip", [](ClipMuscleConstant&, Clip& c) { c.m_StreamedClip.dataSize = 0; }},            // curves but no stream
        {"m_DenseClip.m_FrameCount", [](ClipMuscleConstant&, Clip& c) { c.m_DenseClip.m_FrameCount = -1; }},
        {"m_DenseClip", [](ClipMuscleConstant&, Clip& c) { c.m_DenseClip.m_FrameCount = 0; }},
        {"m_DenseClip.m_SampleArray", [](ClipMuscleConstant&, Clip& c) { c.m_DenseClip.m_FrameCount = 4; }},
        {"m_DenseClip.m_SampleArray", [](ClipMuscleConstant&, Clip& c) { c.m_DenseClip.m_FrameCount = 0x7FFFFFFF; }},
        {"m_DenseClip.m_SampleRate", [](ClipMuscleConstant&, Clip& c) { c.m_DenseClip.m_SampleRate = kInf; }},
        {"m_DenseClip.m_BeginTime", [](ClipMuscleConstant&, Clip& c) { c.m_DenseClip.m_BeginTime = kNaN; }},
        {"m_ConstantClip.data", [](ClipMuscleConstant&, Clip& c) { c.m_ConstantClip.data.Set(nullptr); }},
        {"m_Binding", [](ClipMuscleConstant&, Clip& c) { c.m_Binding->m_Count = 3; }},
        {"m_Binding", [](ClipMuscleConstant&, Clip& c) { c.m_Binding->m_ValueArray[0].m_Index = 4; }},
        {"m_ValueArrayDelta", [](ClipMuscleConstant& k, Clip&) { k.m_ValueArrayDeltaCount = 5; }},
        {"m_IndexArray[7]", [](ClipMuscleConstant& k, Clip&) { k.m_IndexArray[7] = 4; }},
        {"m_IndexArray[133]", [](ClipMuscleConstant& k, Clip&) { k.m_IndexArray[133] = -2; }},
        {"m_StartTime", [](ClipMuscleConstant& k, Clip&) { k.m_StartTime = kNaN; }},
        {"m_StopTime", [](ClipMuscleConstant& k, Clip&) { k.m_StopTime = kInf; }},
        {"m_CycleOffset", [](ClipMuscleConstant& k, Clip&) { k.m_CycleOffset = -kInf; }},
        {"the clip has", [](ClipMuscleConstant&, Clip& c) { c.m_StreamedClip.curveCount = 0xFFFFFFFFu; }},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        SCOPED_TRACE(i);
        // Each row spoils a fresh clip, so damage from an earlier row cannot cause the refusal.
        TestClip clip(GoodCurves());
        Clip& data = *clip.Constant().m_Clip.Get();
        cases[i].spoil(clip.Constant(), data);
        std::string error;
        EXPECT_FALSE(ValidateClipMuscleConstant(clip.Constant(), error));
        EXPECT_NE(error.find(cases[i].field), std::string::npos) << error;
    }
}
