// One frame of N animators that share a controller of one layer with two
// looping states, each playing a clip of a moving position and a fading
// float, with exit-time transitions of a quarter cycle back and forth: the
// state machines and the layer evaluation of every animator, as a run of
// updates through EvaluateControllers, the step the animator manager's
// state-machine jobs take. Items are animator updates, so the figure is the
// cost per animator; 10,000 is measured against 1,000 to show that the cost
// per animator stays flat.
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>
#include "BenchmarkPair.h"
#include "Runtime/Animation/Kinetra/ClipConstantBuilder.h"
#include "Runtime/Animation/Kinetra/ControllerBuilder.h"
#include "Runtime/Animation/Kinetra/ControllerEvaluation.h"
#include "Runtime/Core/PlayerRuntime.h"

namespace
{
using namespace kinetra;

constexpr float kFrame = 1.0f / 60.0f;
const int16_t kPositionMap[] = {0};
const int16_t kFloatMap[] = {3};

struct Shared
{
    memory::ChainedAllocator blob;
    memory::KinetraAllocator heap{kMemAnimation};
    ControllerConstant* constant = nullptr;
    ClipMuscleConstant* clips[2] = {};
    AnimationSetClip records[2];
    AnimationSet set;
    ValueArrayConstant* values = nullptr;
    ValueArray* defaults = nullptr;

    Shared()
    {
        InitializePlayerRuntime();
        ControllerDescription d;
        StateMachineDescription machine;
        machine.states = {MakeClipState(1, 1, 0, true), MakeClipState(2, 2, 1, true)};
        for (uint32_t s = 0; s < 2; ++s)
        {
            TransitionDescription t;
            t.destination = 1 - s;
            t.duration = 0.25f;
            t.conditions = {{kConditionExitTime, 0, 0, 0.75f}};
            machine.states[s].transitions = {t};
        }
        d.stateMachines = {machine};
        d.layers = {LayerDescription()};
        constant = BuildControllerConstant(d, blob);
        for (int c = 0; c < 2; ++c)
        {
            // Three dense position curves and a dense float over 1 s at 30 fps.
            std::vector<float> samples;
            for (int f = 0; f <= 30; ++f)
                for (int k = 0; k < 4; ++k)
                    samples.push_back(float(f * (k + 1 + c)) / 30.0f);
            std::vector<ValueConstant> bindings(4);
            std::vector<ValueDelta> deltas(4);
            clips[c] = memory::Construct<ClipMuscleConstant>(blob, 16);
            clips[c]->m_LoopTime = true;
            ClipConstantContents contents;
            contents.denseFrameCount = 31;
            contents.denseCurveCount = 4;
            contents.denseSampleRate = 30.0f;
            contents.denseSamples = samples;
            contents.bindings = bindings;
            contents.deltas = deltas;
            FillClipMuscleConstant(*clips[c], contents, blob);
            records[c].m_Clip = clips[c];
            records[c].m_ClipIndex = c;
            records[c].m_PositionCurveMap = kPositionMap;
            records[c].m_FloatCurveMap = kFloatMap;
        }
        values = CreateValueArrayConstant(kFloatType, 2, heap);
        values->m_ValueArray[0] = ValueConstant{1, 0, kPositionType, 0};
        values->m_ValueArray[1] = ValueConstant{2, 0, kFloatType, 0};
        set.m_ClipSlotCount = ComputeClipSlotCount(*constant);
        set.m_LayerCount = 1;
        set.m_ClipCount = 2;
        set.m_Clips = records;
        set.m_ValueConstant = values;
        defaults = CreateValueArray(*values, heap);
    }
};

Shared& GetShared()
{
    static Shared shared;
    return shared;
}

// The records one animator's update reads and writes, laid out as the
// engine's animator keeps them: its defaults, workspaces, goto requests and
// controller memory together in a block of their own, so one update
// touches a few neighbouring lines, and the output values apart, with the
// bindings that write them to the scene.
void CreateRecords(memory::Allocator& block, ControllerEvaluation& evaluation)
{
    Shared& shared = GetShared();
    ValueArray* defaults = CreateValueArray(*shared.values, block);
    ValueArrayCopy(*shared.defaults, *defaults);
    evaluation.defaults = defaults;
    evaluation.workspace = CreateControllerWorkspace(*shared.constant, shared.set.m_ClipSlotCount, block);
    evaluation.layers = CreateLayerWorkspace(*shared.constant, shared.set, block);
    evaluation.requests = memory::AllocateArray<GotoStateRequest>(block, shared.constant->m_LayerCount);
    evaluation.memory = CreateControllerMemory(*shared.constant, block);
}

// The bytes of one animator's block, so that it holds exactly its records:
// the engine's animator sizes its block the same way, rather than taking a
// page-sized block per animator of which half stays unused.
size_t RecordsSize()
{
    memory::SizingAllocator sizing;
    ControllerEvaluation evaluation;
    CreateRecords(sizing, evaluation);
    return sizing.GetSize();
}

struct Crowd
{
    std::vector<std::unique_ptr<memory::ChainedAllocator>> blocks;
    memory::KinetraAllocator heap{kMemAnimation};
    std::vector<ControllerEvaluation> evaluations;

    explicit Crowd(int count)
    {
        Shared& shared = GetShared();
        const size_t size = RecordsSize();
        for (int i = 0; i < count; ++i)
        {
            blocks.push_back(std::make_unique<memory::ChainedAllocator>());
            memory::ChainedAllocator& block = *blocks.back();
            ControllerEvaluation e;
            if (block.Reserve(size) != nullptr)
            {
                e.records = block.GetFirstBlock()->data;
                e.recordsSize = size;
            }
            CreateRecords(block, e);
            e.output = CreateValueArray(*shared.values, heap);
            e.constant = shared.constant;
            e.set = &shared.set;
            e.deltaTime = kFrame;
            // Spread the animators over the cycle so transitions happen every frame.
            e.memory->m_StateMachineMemory[0]->m_CurrentStatePreviousTime = float(i % 97) / 97.0f;
            evaluations.push_back(e);
        }
    }
    ~Crowd()
    {
        for (ControllerEvaluation& e : evaluations)
            DestroyValueArray(e.output, heap);
    }
    void Frame() { EvaluateControllers(evaluations.data(), evaluations.size()); }
};

// Both runs update 10,000 animators per iteration, so their times compare
// directly: ten frames of 1,000, one frame of 10,000.
void RunFrames(benchmark::State& state, int count, int frames)
{
    Crowd crowd(count);
    for (auto _ : state)
    {
        for (int f = 0; f < frames; ++f)
            crowd.Frame();
        benchmark::DoNotOptimize(crowd.evaluations.back().output->m_FloatValues[0]);
    }
    state.SetItemsProcessed(state.iterations() * count * frames);
    state.counters["recordBytes"] = double(RecordsSize());
}

void BM_Animators1000(benchmark::State& state) { RunFrames(state, 1000, 10); }
BENCHMARK(BM_Animators1000);

void BM_Animators10000(benchmark::State& state)
{
    NameBaseline(state, "BM_Animators1000", 1.25);
    RunFrames(state, 10000, 1);
}
BENCHMARK(BM_Animators10000);
} // namespace
BENCHMARK_MAIN();
