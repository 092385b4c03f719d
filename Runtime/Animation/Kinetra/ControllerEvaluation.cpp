#include "Runtime/Animation/Kinetra/ControllerEvaluation.h"
#include <cstdint>

namespace kinetra
{
namespace
{
constexpr uintptr_t kCacheLine = 64;

// A hint only: the lines of the bytes are asked for, for writing, and
// nothing waits for them. The fetching helpers are inlined by force: a
// prefetch has no effect the compiler keeps a call for, so a call to a
// helper of its own would be dropped as doing nothing.
[[gnu::always_inline]] inline void FetchBytes(const void* begin, size_t size)
{
    if (begin == nullptr || size == 0)
        return;
    const uintptr_t first = reinterpret_cast<uintptr_t>(begin) & ~(kCacheLine - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(begin) + size;
    for (uintptr_t line = first; line < end; line += kCacheLine)
        __builtin_prefetch(reinterpret_cast<const void*>(line), 1, 3);
}

// The records whose addresses the evaluation itself holds.
[[gnu::always_inline]] inline void FetchHeaders(const ControllerEvaluation& evaluation)
{
    FetchBytes(evaluation.output, sizeof(ValueArray));
    FetchBytes(evaluation.defaults, sizeof(ValueArray));
    FetchBytes(evaluation.memory, sizeof(ControllerMemory));
}

[[gnu::always_inline]] inline void FetchValues(const ValueArray* values)
{
    if (values == nullptr)
        return;
    FetchBytes(values->m_BoolValues.Get(), values->m_BoolCount);
    FetchBytes(values->m_IntValues.Get(), size_t(values->m_IntCount) * sizeof(int32_t));
    FetchBytes(values->m_FloatValues.Get(), size_t(values->m_FloatCount) * sizeof(float));
    FetchBytes(values->m_PositionValues.Get(), size_t(values->m_PositionCount) * sizeof(float4));
    FetchBytes(values->m_QuaternionValues.Get(), size_t(values->m_QuaternionCount) * sizeof(float4));
    FetchBytes(values->m_ScaleValues.Get(), size_t(values->m_ScaleCount) * sizeof(float4));
}

// Half of the records block: the block is asked for in two parts spread
// over an update, so that the core has work to do while the lines come
// rather than standing at a full queue of requests.
[[gnu::always_inline]] inline void FetchRecordsHalf(const ControllerEvaluation& evaluation, size_t half)
{
    const size_t lines = (evaluation.recordsSize + kCacheLine - 1) / kCacheLine;
    const size_t first = half == 0 ? 0 : lines / 2, last = half == 0 ? lines / 2 : lines;
    if (evaluation.records != nullptr && last > first)
        FetchBytes(static_cast<const uint8_t*>(evaluation.records) + first * kCacheLine, (last - first) * kCacheLine);
}

// The arrays of the value records whose headers were fetched a step before.
[[gnu::always_inline]] inline void FetchValueArrays(const ControllerEvaluation& evaluation)
{
    FetchValues(evaluation.output);
    FetchValues(evaluation.defaults);
}

// The two steps of an update.
void AdvanceStateMachines(const ControllerEvaluation& evaluation)
{
    const AnimationSet& set = *evaluation.set;
    const ClipRecords clips{set.m_Clips, set.m_ClipCount};
    EvaluateStateMachines(*evaluation.constant, evaluation.deltaTime, evaluation.requests, *evaluation.memory, *evaluation.workspace, clips);
}

void LayLayers(const ControllerEvaluation& evaluation)
{
    EvaluateLayers(*evaluation.constant, *evaluation.set, *evaluation.defaults, *evaluation.memory, *evaluation.workspace,
        *evaluation.layers, *evaluation.output, evaluation.avatar);
}
} // namespace

void EvaluateController(const ControllerEvaluation& evaluation)
{
    AdvanceStateMachines(evaluation);
    LayLayers(evaluation);
}

void EvaluateControllers(const ControllerEvaluation* evaluations, size_t count)
{
    // The records block is asked for two updates ahead, which leaves the
    // memory the time of an update or two even when other cores keep it
    // busy, half before the state machines and half before the layers; the
    // headers whose arrays that step reads go one update earlier.
    constexpr size_t kAhead = 2;
    for (size_t i = 0; i < count && i <= kAhead; ++i)
        FetchHeaders(evaluations[i]);
    for (size_t i = 0; i < count && i < kAhead; ++i)
    {
        FetchValueArrays(evaluations[i]);
        FetchRecordsHalf(evaluations[i], 0);
        FetchRecordsHalf(evaluations[i], 1);
    }
    for (size_t i = 0; i < count; ++i)
    {
        const ControllerEvaluation* ahead = i + kAhead < count ? &evaluations[i + kAhead] : nullptr;
        if (i + kAhead + 1 < count)
            FetchHeaders(evaluations[i + kAhead + 1]);
        if (ahead != nullptr)
        {
            FetchValueArrays(*ahead);
            FetchRecordsHalf(*ahead, 0);
        }
        AdvanceStateMachines(evaluations[i]);
        if (ahead != nullptr)
            FetchRecordsHalf(*ahead, 1);
        LayLayers(evaluations[i]);
    }
}
} // namespace kinetra
