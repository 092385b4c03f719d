#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>
#include "Runtime/Animation/Kinetra/ClipConstantBuilder.h"
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinetra/ClipSampling.h"
#include "Runtime/Animation/Kinetra/Memory.h"

namespace kinetra_test
{
// One key of a key stream: its curve and the cubic's coefficients.
struct StreamKey
{
    uint32_t curve;
    float c0, c1, c2, c3;
};

// Appends one frame (time, key count, keys) to a key stream.
void AppendFrame(std::vector<uint32_t>& words, float time, std::initializer_list<StreamKey> keys);
// Appends the frame that ends every stream.
void AppendSentinel(std::vector<uint32_t>& words);

// The curves of a test clip; bindings and deltas are made one per curve
// unless given.
struct TestClipCurves
{
    std::vector<uint32_t> streamed;
    uint32_t streamedCurves = 0;
    int32_t denseFrames = 0;
    uint32_t denseCurves = 0;
    float sampleRate = 0.0f;
    float beginTime = 0.0f;
    std::vector<float> denseSamples;
    std::vector<float> constants;
};

// A clip constant in a chained allocator of its own, with a clip memory
// and output from a kinetra allocator, the way an animator holds them.
class TestClip
{
public:
    explicit TestClip(const TestClipCurves& curves);
    ~TestClip();
    TestClip(const TestClip&) = delete;
    TestClip& operator=(const TestClip&) = delete;

    kinetra::ClipMuscleConstant& Constant() { return *m_Constant; }
    const kinetra::Clip& GetClip() { return *m_Constant->m_Clip.Get(); }
    kinetra::ClipMemory& Memory() { return *m_Memory; }
    // All values at a time.
    std::vector<float> Sample(float time);

    kinetra::memory::ChainedAllocator blob;
    kinetra::memory::KinetraAllocator heap;

private:
    kinetra::ClipMuscleConstant* m_Constant = nullptr;
    kinetra::ClipMemory* m_Memory = nullptr;
    kinetra::ClipOutput* m_Output = nullptr;
};
} // namespace kinetra_test
