// Each case is a whole process: the runtime starts, engine threads are held
// at a chosen point with semaphores, the runtime shuts down, and the process
// ends. A case passes when it returns 0 and the sanitizers (when built in)
// have nothing to report; any interleaving left open must be safe too.
#include <cstdio>
#include <cstring>
#include <new>
#include "Runtime/Core/JobScheduler.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/MemoryManagerImpl.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Core/Semaphore.h"
#include "Runtime/Core/Thread.h"

namespace
{
// Never destroyed: a thread may still be inside a wait or a signal on them
// while the process runs its exit handlers.
Semaphore& g_Reached = *new Semaphore();
Semaphore& g_Release = *new Semaphore();
Thread& g_Thread = *new Thread();
// A scheduler left running at exit stays reachable from here.
JobScheduler* g_Scheduler = nullptr;

int Fail(const char* what)
{
    fprintf(stderr, "shutdown order: %s\n", what);
    return 1;
}

// Work of the kinds a thread does on the way: labelled blocks, temporary
// memory and plain new, some kept over the shutdown and released after it.
struct Blocks
{
    void* kept = nullptr;
    int* keptNew = nullptr;
};

void AllocateSome(Blocks& blocks)
{
    void* temp = TEVLO_MALLOC(kMemTempAlloc, 256);
    memset(temp, 1, 256);
    blocks.kept = TEVLO_MALLOC(kMemTexture, 512);
    memset(blocks.kept, 2, 512);
    blocks.keptNew = new int(7);
    TEVLO_FREE(kMemTempAlloc, temp);
}

void ReleaseSome(Blocks& blocks)
{
    void* temp = TEVLO_MALLOC(kMemTempAlloc, 128);
    memset(temp, 3, 128);
    TEVLO_FREE(kMemTempAlloc, temp);
    void* late = TEVLO_MALLOC(kMemDefault, 64);
    memset(late, 4, 64);
    TEVLO_FREE(kMemDefault, late);
    TEVLO_FREE(kMemTexture, blocks.kept);
    delete blocks.keptNew;
}

void PauseInCleanup()
{
    g_Reached.Signal();
    g_Release.WaitForSignal();
}

void* AllocateAndReturn(void*)
{
    Blocks blocks;
    AllocateSome(blocks);
    ReleaseSome(blocks);
    return nullptr;
}

void* DetachAndReturn(void*)
{
    g_Thread.WaitForExit(false);
    Blocks blocks;
    AllocateSome(blocks);
    ReleaseSome(blocks);
    return nullptr;
}

// Holds the body across the shutdown, then keeps working with memory that
// was allocated before it.
void* WorkAcrossShutdown(void* detach)
{
    if (detach != nullptr)
        g_Thread.WaitForExit(false);
    Blocks blocks;
    AllocateSome(blocks);
    g_Reached.Signal();
    g_Release.WaitForSignal();
    ReleaseSome(blocks);
    return nullptr;
}

void* RunJob(void* data)
{
    Blocks blocks;
    AllocateSome(blocks);
    ReleaseSome(blocks);
    return data;
}

bool AllocatorsKept()
{
    const MemoryManager& manager = GetMemoryManager();
    return !manager.IsActive() && manager.GetAllocatorCount() > 0;
}

// The thread is inside its clean-up, its stack not yet released, while the
// runtime shuts down; the process waits for it and joins it.
int CleanupDuringShutdown()
{
    GetMemoryManager().SetThreadCleanupPauseForTesting(&PauseInCleanup);
    g_Thread.Run(&AllocateAndReturn, nullptr);
    g_Reached.WaitForSignal();
    ShutdownPlayerRuntime();
    if (!AllocatorsKept())
        return Fail("the allocators were torn down under a thread still cleaning up");
    g_Release.Signal();
    g_Thread.WaitForExit(false);
    if (GetMemoryManager().GetThreadsHoldingMemory() != 0)
        return Fail("a joined thread is still counted");
    return 0;
}

// As above, but the thread is detached and the process exits while it may
// still be releasing its stack.
int ExitDuringCleanup()
{
    GetMemoryManager().SetThreadCleanupPauseForTesting(&PauseInCleanup);
    g_Thread.SetName("ShutdownJoiner");
    g_Thread.Run(&DetachAndReturn, nullptr);
    g_Reached.WaitForSignal();
    ShutdownPlayerRuntime();
    if (!AllocatorsKept())
        return Fail("the allocators were torn down under a thread still cleaning up");
    g_Release.Signal();
    return 0;
}

// The body is still running at the shutdown; it then frees what it took
// before, takes more, and cleans up after the runtime is gone.
int BodyAcrossShutdown(bool detach)
{
    g_Thread.SetName("ShutdownJoiner");
    g_Thread.Run(&WorkAcrossShutdown, detach ? &g_Thread : nullptr);
    g_Reached.WaitForSignal();
    ShutdownPlayerRuntime();
    if (!AllocatorsKept())
        return Fail("the allocators were torn down under a running thread");
    g_Release.Signal();
    if (detach)
        return 0;
    g_Thread.WaitForExit(false);
    return GetMemoryManager().GetThreadsHoldingMemory() == 0 ? 0 : Fail("a joined thread is still counted");
}

// No thread holds memory at the shutdown: the allocators are destroyed, and
// a thread started afterwards is served by the fall-back heap alone.
int StartAfterShutdown()
{
    g_Thread.Run(&AllocateAndReturn, nullptr);
    g_Thread.WaitForExit(false);
    ShutdownPlayerRuntime();
    if (GetMemoryManager().GetAllocatorCount() != 0)
        return Fail("the allocators outlived a shutdown that no thread watched");
    g_Thread.Run(&AllocateAndReturn, nullptr);
    g_Thread.WaitForExit(false);
    return GetMemoryManager().GetThreadsHoldingMemory() == 0 ? 0 : Fail("a late thread is still counted");
}

// Workers of a scheduler that is destroyed only after the shutdown, or never.
int WorkersAcrossShutdown(bool destroy)
{
    JobScheduler* scheduler = g_Scheduler = new JobScheduler(2, 4, -1);
    int tokens[4] = {};
    const int group = scheduler->BeginGroup(4);
    for (int& token : tokens)
        scheduler->SubmitJob(group, &RunJob, &token, nullptr);
    scheduler->WaitForGroup(group);
    ShutdownPlayerRuntime();
    if (!AllocatorsKept())
        return Fail("the allocators were torn down under idle workers");
    if (destroy)
    {
        g_Scheduler = nullptr;
        delete scheduler;
    }
    return 0;
}

struct Case
{
    const char* name;
    int (*run)();
};

const Case kCases[] = {
    {"cleanup-during-shutdown", &CleanupDuringShutdown},
    {"exit-during-cleanup", &ExitDuringCleanup},
    {"body-across-shutdown", [] { return BodyAcrossShutdown(false); }},
    {"detached-body-across-shutdown", [] { return BodyAcrossShutdown(true); }},
    {"start-after-shutdown", &StartAfterShutdown},
    {"workers-stopped-after-shutdown", [] { return WorkersAcrossShutdown(true); }},
    {"workers-left-at-exit", [] { return WorkersAcrossShutdown(false); }},
};
}

int main(int argc, char** argv)
{
    if (argc != 2)
        return Fail("usage: tevlo_shutdown_order_tests <case>");
    for (const Case& c : kCases)
    {
        if (strcmp(c.name, argv[1]) != 0)
            continue;
        InitializePlayerRuntime();
        return c.run();
    }
    return Fail("unknown case");
}
