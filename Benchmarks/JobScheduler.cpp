// Job scheduler costs, each beside its baseline in the same run:
// - per-job overhead: empty jobs through a group against calling them directly;
// - 1000 jobs of about 50 microseconds on all cores against running them one
//   after the other on this thread; the "speedup" counter is the ratio;
// - the processor time of the whole process (every worker's included) that a
//   frame's small group of short jobs costs, a millisecond after the last,
//   against running the same jobs on this thread: what waking and idle
//   workers burn beside the jobs themselves.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <thread>
#include <vector>
#include "Runtime/Core/JobScheduler.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "BenchmarkPair.h"

namespace
{
using Clock = std::chrono::steady_clock;

// The engine's own scheduler: one worker per processor but one, beside the
// thread that submits.
JobScheduler& Scheduler()
{
    return *GetJobScheduler();
}

void* EmptyJob(void* data)
{
    return data;
}

uint64_t Spin(uint64_t rounds)
{
    uint64_t state = rounds;
    for (uint64_t i = 0; i < rounds; ++i)
        state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state;
}

// Loop rounds that take about 50 microseconds on this machine; the fastest of
// a few timings, so a stall during calibration does not shrink the jobs.
uint64_t RoundsFor50Microseconds()
{
    static const uint64_t rounds = [] {
        constexpr uint64_t probe = 1 << 20;
        double best = 1e30;
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            const Clock::time_point start = Clock::now();
            benchmark::DoNotOptimize(Spin(probe));
            best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
        }
        return std::max<uint64_t>(1, uint64_t(double(probe) * 50e-6 / best));
    }();
    return rounds;
}

struct WorkItem
{
    uint64_t rounds;
    uint64_t result;
};

void* WorkJob(void* data)
{
    WorkItem* item = static_cast<WorkItem*>(data);
    item->result = Spin(item->rounds);
    return nullptr;
}

constexpr int kJobCount = 1000;

void RunScheduled(JobScheduler& scheduler, std::vector<WorkItem>& items, JobScheduler::JobFunction function)
{
    const int group = scheduler.BeginGroup(int(items.size()));
    for (WorkItem& item : items)
        scheduler.SubmitJob(group, function, &item, nullptr);
    scheduler.WaitForGroup(group);
}
}

static void BM_EmptyJobsDirect(benchmark::State& state)
{
    std::vector<WorkItem> items(kJobCount);
    for (auto _ : state)
    {
        for (WorkItem& item : items)
            benchmark::DoNotOptimize(EmptyJob(&item));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kJobCount);
}
BENCHMARK(BM_EmptyJobsDirect)->UseRealTime();

static void BM_EmptyJobsScheduled(benchmark::State& state)
{
    // The goal is the time per job (engine/item), not the ratio to a direct call.
    NameBaseline(state, "BM_EmptyJobsDirect");
    JobScheduler& scheduler = Scheduler();
    std::vector<WorkItem> items(kJobCount);
    for (auto _ : state)
        RunScheduled(scheduler, items, &EmptyJob);
    state.SetItemsProcessed(state.iterations() * kJobCount);
    state.counters["workers"] = scheduler.GetWorkerCount();
}
BENCHMARK(BM_EmptyJobsScheduled)->UseRealTime();

static void BM_ThousandJobsSerial(benchmark::State& state)
{
    std::vector<WorkItem> items(kJobCount, WorkItem{ RoundsFor50Microseconds(), 0 });
    for (auto _ : state)
    {
        for (WorkItem& item : items)
            WorkJob(&item);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kJobCount);
}
BENCHMARK(BM_ThousandJobsSerial)->UseRealTime()->Unit(benchmark::kMillisecond);

// Each iteration times the serial run and the scheduled run of the same work
// back to back, so both see the same machine state; the reported time is the
// scheduled run's.
static void BM_ThousandJobsScheduled(benchmark::State& state)
{
    JobScheduler& scheduler = Scheduler();
    std::vector<WorkItem> items(kJobCount, WorkItem{ RoundsFor50Microseconds(), 0 });
    double serialSeconds = 0.0;
    double scheduledSeconds = 0.0;
    for (auto _ : state)
    {
        const Clock::time_point serialStart = Clock::now();
        for (WorkItem& item : items)
            WorkJob(&item);
        benchmark::ClobberMemory();
        const Clock::time_point scheduledStart = Clock::now();
        RunScheduled(scheduler, items, &WorkJob);
        const Clock::time_point end = Clock::now();
        serialSeconds += std::chrono::duration<double>(scheduledStart - serialStart).count();
        const double scheduled = std::chrono::duration<double>(end - scheduledStart).count();
        scheduledSeconds += scheduled;
        state.SetIterationTime(scheduled);
    }
    state.SetItemsProcessed(state.iterations() * kJobCount);
    const double threads = double(scheduler.GetWorkerCount() + 1);
    const double speedup = scheduledSeconds > 0.0 ? serialSeconds / scheduledSeconds : 0.0;
    state.counters["speedup"] = speedup;
    state.counters["threads"] = threads;
    state.counters["per_thread"] = speedup / threads;
    // A speed-up of 0.9 per thread is a scheduled time of 1 / (0.9 * threads) of the serial one.
    NameBaseline(state, "BM_ThousandJobsSerial", 1.0 / (0.9 * threads));
}
BENCHMARK(BM_ThousandJobsScheduled)->UseManualTime()->Unit(benchmark::kMillisecond);

namespace
{
constexpr int kSmallGroupJobs = 8;
constexpr auto kFrameGap = std::chrono::milliseconds(1);

double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Jobs of about 2 microseconds, like one animator's or particle system's step.
std::vector<WorkItem> SmallGroupItems()
{
    return std::vector<WorkItem>(kSmallGroupJobs, WorkItem{ std::max<uint64_t>(1, RoundsFor50Microseconds() / 25), 0 });
}

// Each iteration is one frame's group and the pause until the next frame; its
// time is the processor time the process spent over both, so workers that
// spin or wake in vain after the group are counted.
template<class RunGroup>
void TimeFrames(benchmark::State& state, RunGroup runGroup)
{
    for (auto _ : state)
    {
        const double start = ProcessSeconds();
        runGroup();
        std::this_thread::sleep_for(kFrameGap);
        state.SetIterationTime(ProcessSeconds() - start);
    }
    state.SetItemsProcessed(state.iterations() * kSmallGroupJobs);
}
}

static void BM_SmallGroupInlineProcessTime(benchmark::State& state)
{
    std::vector<WorkItem> items = SmallGroupItems();
    TimeFrames(state, [&items] {
        for (WorkItem& item : items)
            WorkJob(&item);
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_SmallGroupInlineProcessTime)->UseManualTime()->Unit(benchmark::kMicrosecond);

static void BM_SmallGroupScheduledProcessTime(benchmark::State& state)
{
    NameBaseline(state, "BM_SmallGroupInlineProcessTime");
    JobScheduler& scheduler = Scheduler();
    std::vector<WorkItem> items = SmallGroupItems();
    const int64_t wakes = scheduler.GetWakeCount();
    TimeFrames(state, [&] { RunScheduled(scheduler, items, &WorkJob); });
    state.counters["wakes_per_group"] = double(scheduler.GetWakeCount() - wakes) / double(std::max<int64_t>(state.iterations(), 1));
    state.counters["workers"] = scheduler.GetWorkerCount();
}
BENCHMARK(BM_SmallGroupScheduledProcessTime)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    InitializePlayerRuntime();
    CreateJobScheduler();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroyJobScheduler();
    ShutdownPlayerRuntime();
    return 0;
}
