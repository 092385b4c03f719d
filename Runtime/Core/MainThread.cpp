#include "Runtime/Core/MainThread.h"
#include <atomic>
#include <pthread.h>

namespace
{
std::atomic<pthread_t> g_MainThread{};
std::atomic<bool> g_HasMainThread{false};
}

void SetCurrentThreadAsMainThread()
{
    g_MainThread.store(pthread_self(), std::memory_order_release);
    g_HasMainThread.store(true, std::memory_order_release);
}

bool CurrentThreadIsMainThread()
{
    return g_HasMainThread.load(std::memory_order_acquire) &&
        pthread_equal(g_MainThread.load(std::memory_order_acquire), pthread_self());
}

bool HasMainThread()
{
    return g_HasMainThread.load(std::memory_order_acquire);
}
