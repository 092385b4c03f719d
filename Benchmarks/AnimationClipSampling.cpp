// One frame of 100 animator clips with 50 curves each (40 streamed, 5
// dense, 5 constant), played forward at 60 frames a second and looping
// every 2 seconds: the clip runtime's sampling against the same curves
// evaluated one by one as keyframe curves with their segment caches. Items
// are curves, so the figure is the cost per curve.
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>
#include "BenchmarkPair.h"
#include "Runtime/Animation/Kinetra/ClipConstantBuilder.h"
#include "Runtime/Animation/Kinetra/ClipConstantValidation.h"
#include "Runtime/Animation/Kinetra/ClipSampling.h"
#include "Runtime/Core/AnimationCurve.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"

namespace
{
// The two benchmarks share one lazily built ClipSet, which encodes its keyframe curves into clip
// constants and also keeps them as curves for the baseline. Both start at time 0 and advance it by
// the same wrapped step, so their timings cover the same sequence of sample times. The set is
// first requested inside a benchmark body, which main reaches after it has initialised the player
// runtime.
constexpr int kClips = 100;
constexpr int kStreamed = 40;
constexpr int kDense = 5;
constexpr int kConstant = 5;
constexpr int kCurves = kStreamed + kDense + kConstant;
constexpr float kLength = 2.0f;
constexpr float kFrame = 1.0f / 60.0f;

// Keys every 1/15 s with slopes, different for every curve.
AnimationCurve MakeCurve(int clip, int curve)
{
    AnimationCurve result;
    for (int k = 0; k <= 30; ++k)
    {
        // Key 30 falls at 30 * 2 / 30 = 2 s, the loop length, so a wrapped time in [0, 2) lies
        // between two keys and is never extrapolated.
        const float t = float(k) * kLength / 30.0f;
        Keyframe key(t, std::sin(t * float(1 + curve % 7) + float(clip)));
        key.inSlope = key.outSlope = std::cos(t * float(1 + curve % 5));
        result.AddKey(key);
    }
    return result;
}

// The constants live in blob, while memories and outputs come from heap and have to be handed back
// to it. Index i of constants, memories and outputs belongs to clip i; curves is flat, with curve
// k of clip c at c * kCurves + k.
struct ClipSet
{
    kinetra::memory::ChainedAllocator blob;
    kinetra::memory::KinetraAllocator heap{kMemAnimation};
    std::vector<kinetra::ClipMuscleConstant*> constants;
    std::vector<kinetra::ClipMemory*> memories;
    std::vector<kinetra::ClipOutput*> outputs;
    std::vector<AnimationCurve> curves;

    ClipSet()
    {
        curves.reserve(kClips * kCurves);
        for (int c = 0; c < kClips; ++c)
        {
            std::vector<const AnimationCurve*> streamed;
            for (int k = 0; k < kCurves; ++k)
                curves.push_back(MakeCurve(c, k));
            // Pointers are taken once this clip's curves have been pushed and are last used in
            // EncodeKeyStream below, before the next clip appends to the vector.
            for (int k = 0; k < kStreamed; ++k)
                streamed.push_back(&curves[size_t(c * kCurves + k)]);
            const std::vector<uint32_t> stream = EncodeKeyStream(streamed);
            std::vector<float> samples;
            // Samples are laid out frame by frame: frame f, curve k sits at f * 5 + (k - 40).
            // Frames 0 to 60 at 30 per second reach 2 s inclusive, giving 61 * 5 = 305 values,
            // which must agree with denseFrameCount and denseCurveCount below.
            for (int f = 0; f <= 60; ++f)
                for (int k = kStreamed; k < kStreamed + kDense; ++k)
                    samples.push_back(curves[size_t(c * kCurves + k)].Evaluate(float(f) / 30.0f));
            std::vector<float> constantValues(kConstant, 1.0f);
            std::vector<kinetra::ValueConstant> bindings(kCurves);
            for (int k = 0; k < kCurves; ++k)
            {
                bindings[size_t(k)].m_Type = kinetra::kFloatType;
                bindings[size_t(k)].m_Index = uint32_t(k);
            }
            std::vector<kinetra::ValueDelta> deltas(kCurves);
            kinetra::ClipConstantContents contents;
            contents.streamedData = stream;
            contents.streamedCurveCount = kStreamed;
            contents.denseFrameCount = 61;
            contents.denseCurveCount = kDense;
            contents.denseSampleRate = 30.0f;
            contents.denseSamples = samples;
            contents.constantValues = constantValues;
            contents.bindings = bindings;
            contents.deltas = deltas;
            auto* constant = kinetra::memory::Construct<kinetra::ClipMuscleConstant>(blob, 16);
            kinetra::FillClipMuscleConstant(*constant, contents, blob);
            std::string error;
            // A malformed constant ends the program here, before any sampling is timed.
            if (!kinetra::ValidateClipMuscleConstant(*constant, error))
                std::abort();
            constants.push_back(constant);
            memories.push_back(kinetra::CreateClipMemory(*constant->m_Clip.Get(), kCurves, heap));
            outputs.push_back(kinetra::CreateClipOutput(kCurves, heap));
        }
    }
    ~ClipSet()
    {
        // This runs before the members are destroyed, so heap is still alive. The constants are
        // left alone because they belong to blob.
        for (size_t i = 0; i < constants.size(); ++i)
        {
            kinetra::DestroyClipOutput(outputs[i], heap);
            kinetra::DestroyClipMemory(memories[i], heap);
        }
    }
};

ClipSet& GetClips()
{
    static ClipSet set;
    return set;
}

void BM_SampleClips(benchmark::State& state)
{
    // Fetching the set before the loop keeps its construction out of the timing.
    ClipSet& set = GetClips();
    float time = 0.0f;
    for (auto _ : state)
    {
        for (int c = 0; c < kClips; ++c)
        {
            kinetra::SampleClip(*set.constants[size_t(c)]->m_Clip.Get(), *set.memories[size_t(c)], time, *set.outputs[size_t(c)]);
            // Handing one output value to DoNotOptimize keeps the sampling from being discarded as
            // unused.
            benchmark::DoNotOptimize(set.outputs[size_t(c)]->m_Values.Get()[0]);
        }
        // The wrap keeps time below 2 s, so a pass over the clip takes about 120 iterations.
        time = std::fmod(time + kFrame, kLength);
    }
    state.SetItemsProcessed(state.iterations() * kClips * kCurves);
    NameBaseline(state, "BM_EvaluateKeyframeCurves", 1.0);
}
BENCHMARK(BM_SampleClips);

void BM_EvaluateKeyframeCurves(benchmark::State& state)
{
    ClipSet& set = GetClips();
    std::vector<float> out(kCurves);
    float time = 0.0f;
    for (auto _ : state)
    {
        for (int c = 0; c < kClips; ++c)
        {
            // The 50 curves of a clip are contiguous, so one base pointer serves the inner loop.
            const AnimationCurve* curves = &set.curves[size_t(c * kCurves)];
            for (int k = 0; k < kCurves; ++k)
                out[size_t(k)] = curves[k].Evaluate(time);
            benchmark::DoNotOptimize(out[0]);
        }
        time = std::fmod(time + kFrame, kLength);
    }
    state.SetItemsProcessed(state.iterations() * kClips * kCurves);
}
BENCHMARK(BM_EvaluateKeyframeCurves);
} // namespace

int main(int argc, char** argv)
{
    InitializePlayerRuntime();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
