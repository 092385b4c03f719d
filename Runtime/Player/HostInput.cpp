/*
 * Keeps the process-wide clock and input source behind atomic pointers and turns clock ticks into
 * seconds or nanoseconds. Built-in defaults stand in when null is installed. Both conversions read
 * the timebase lazily, and SetHostClock clears their ready flags so that the next call reads it
 * again.
 */
#include "Runtime/Player/HostInput.h"
#include <atomic>
#include <ctime>
#include <mutex>

namespace
{
class SystemClock : public HostClock
{
public:
    uint64_t GetTicks() const override
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return uint64_t(now.tv_sec) * 1000000000ull + uint64_t(now.tv_nsec);
    }
    void GetTimebase(uint32_t& numerator, uint32_t& denominator) const override
    {
        numerator = 1;
        denominator = 1;
    }
};

const SystemClock g_SystemClock;
const HostInput g_NoInput;
std::atomic<const HostClock*> g_Clock{&g_SystemClock};
std::atomic<const HostInput*> g_Input{&g_NoInput};

// Start of GetTimeSinceStartup: recorded by its first call.
std::mutex g_StartMutex;
std::atomic<bool> g_Started{false};
uint64_t g_StartTicks = 0;
double g_SecondsPerTick = 0;

// Timebase of MachTicksToNanoseconds, read on its first call.
std::atomic<bool> g_TimebaseReady{false};
std::atomic<uint64_t> g_TimebaseNumerator{1};
std::atomic<uint64_t> g_TimebaseDenominator{1};

void ReadTimebase(const HostClock& clock, uint64_t& numerator, uint64_t& denominator)
{
    uint32_t n = 1, d = 1;
    clock.GetTimebase(n, d);
    numerator = n;
    // A zero denominator would divide by zero on every conversion.
    denominator = d != 0 ? d : 1;
}
}

void SetHostClock(const HostClock* clock)
{
    std::lock_guard<std::mutex> lock(g_StartMutex);
    // Only the pointer is kept, so an installed clock has to outlive its use.
    g_Clock.store(clock != nullptr ? clock : &g_SystemClock);
    g_Started.store(false);
    g_TimebaseReady.store(false);
}

const HostClock& GetHostClock()
{
    return *g_Clock.load(std::memory_order_acquire);
}

void SetHostInput(const HostInput* input)
{
    g_Input.store(input != nullptr ? input : &g_NoInput);
}

const HostInput& GetHostInput()
{
    return *g_Input.load(std::memory_order_acquire);
}

double GetTimeSinceStartup()
{
    const HostClock& clock = GetHostClock();
    if (!g_Started.load(std::memory_order_acquire))
    {
        std::lock_guard<std::mutex> lock(g_StartMutex);
        // Tested again under the lock, because another thread may have recorded the start while
        // this one waited. The release store comes last, so a thread that sees the flag also sees
        // both values.
        if (!g_Started.load(std::memory_order_relaxed))
        {
            uint64_t numerator, denominator;
            ReadTimebase(clock, numerator, denominator);
            g_StartTicks = clock.GetTicks();
            // A timebase of 125/3 gives about 41.67e-9 seconds per tick, so 24,000,000 ticks read
            // as one second.
            g_SecondsPerTick = double(numerator) * 1e-9 / double(denominator);
            g_Started.store(true, std::memory_order_release);
        }
    }
    // A signed difference: a clock that steps back reads negative, not huge.
    return double(int64_t(clock.GetTicks() - g_StartTicks)) * g_SecondsPerTick;
}

uint64_t MachTicksToNanoseconds(uint64_t ticks)
{
    if (!g_TimebaseReady.load(std::memory_order_acquire))
    {
        uint64_t numerator, denominator;
        ReadTimebase(GetHostClock(), numerator, denominator);
        g_TimebaseNumerator.store(numerator, std::memory_order_relaxed);
        g_TimebaseDenominator.store(denominator, std::memory_order_relaxed);
        g_TimebaseReady.store(true, std::memory_order_release);
    }
    // Multiplied before dividing to keep the fraction: 4 ticks at 125/3 give 500 / 3 = 166, while
    // dividing first would give 1 * 125 = 125.
    return ticks * g_TimebaseNumerator.load(std::memory_order_relaxed) / g_TimebaseDenominator.load(std::memory_order_relaxed);
}
