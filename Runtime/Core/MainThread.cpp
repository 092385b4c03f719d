#include "Runtime/Core/MainThread.h"
#include <atomic>

namespace
{
// A thread is named by the address of its own copy of this byte: reading it
// costs one register addition, where asking the C library for the thread's
// handle is a call. Like a thread handle, an address is unique among live
// threads and may be reused by a thread started after one that ended.
constinit thread_local char t_ThreadMarker = 0;
std::atomic<const char*> g_MainThreadMarker{nullptr};
}

void SetCurrentThreadAsMainThread()
{
    g_MainThreadMarker.store(&t_ThreadMarker, std::memory_order_release);
}

bool CurrentThreadIsMainThread()
{
    return g_MainThreadMarker.load(std::memory_order_acquire) == &t_ThreadMarker;
}

bool HasMainThread()
{
    return g_MainThreadMarker.load(std::memory_order_acquire) != nullptr;
}
