#pragma once
#include <atomic>
#include <cstdint>

// A process-wide count of the changes to which components objects have and
// whether they count: a component added, removed or destroyed, a game object
// destroyed, a behaviour enabled or disabled (or taken into or out of its
// manager), an object activated or deactivated, a transform re-parented, a
// script instance set on a behaviour. Lookups of "which components of this
// object are of this class" stay valid while it is unchanged; values of the
// components are never covered by it. Read on the main thread; counted from
// any thread (a loading thread adds components too), so no count is lost.
namespace ComponentSetSerial
{
inline std::atomic<uint32_t> g_Serial{1};

inline uint32_t Get() { return g_Serial.load(std::memory_order_relaxed); }
inline void CountChange() { g_Serial.fetch_add(1, std::memory_order_relaxed); }
} // namespace ComponentSetSerial
