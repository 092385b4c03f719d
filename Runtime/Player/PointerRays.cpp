/*
 * Keeps the registered pointer ray provider in one atomic, so registering and reading it need no
 * lock.
 */
#include "Runtime/Player/PointerRays.h"
#include <atomic>

namespace
{
std::atomic<PointerRayProvider> g_Provider{nullptr};
}

void SetPointerRayProvider(PointerRayProvider provider) { g_Provider.store(provider, std::memory_order_release); }
PointerRayProvider GetPointerRayProvider() { return g_Provider.load(std::memory_order_acquire); }
