#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/StartupCallbacks.h"
#include <atomic>

namespace
{
std::atomic<bool> g_RuntimeShutDown{false};
}

void InitializePlayerRuntime()
{
    SetCurrentThreadAsMainThread();
    ThreadInitializeMemory();
    ExecuteStartupCallbacks();
}

void ShutdownPlayerRuntime()
{
    if (g_RuntimeShutDown.exchange(true))
        return;
    ExecuteShutdownCallbacks();
    ResetBaseDirectoryForRelativePaths();
    FrameMaintenanceMemory(true);
    ThreadCleanupMemory();
}
