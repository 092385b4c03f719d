#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/StartupCallbacks.h"
#include <atomic>
#include <cstdlib>

namespace
{
// Main thread only; atomic so that the exit handler, wherever exit is
// called from, reads a defined value.
std::atomic<bool> g_RuntimeInitialized{false};
std::atomic<bool> g_ExitHandlerRegistered{false};

void ShutdownPlayerRuntimeAtExit() { ShutdownPlayerRuntime(); }
}

void InitializePlayerRuntime()
{
    if (g_RuntimeInitialized.load())
        return;
    SetCurrentThreadAsMainThread();
    g_RuntimeInitialized.store(true);
    ThreadInitializeMemory();
    ExecuteStartupCallbacks();
    // One handler for the process, however many start/stop cycles it runs:
    // a process that ends without stopping the runtime still runs the
    // shutdown list.
    if (!g_ExitHandlerRegistered.exchange(true))
        std::atexit(&ShutdownPlayerRuntimeAtExit);
}

void ShutdownPlayerRuntime()
{
    if (!g_RuntimeInitialized.exchange(false))
        return;
    ExecuteShutdownCallbacks();
    ResetBaseDirectoryForRelativePaths();
    FrameMaintenanceMemory(true);
    ThreadCleanupMemory();
}

bool IsPlayerRuntimeInitialized() { return g_RuntimeInitialized.load(); }
