/*
 * Counts the processors in the caller's affinity mask, and falls back to those online, then to 1,
 * when a query gives nothing usable.
 */
#include "Runtime/Core/ProcessorCount.h"
#include <algorithm>
#include <sched.h>
#include <unistd.h>

int GetProcessorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
    {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? int(std::min<long>(online, 1 << 20)) : 1;
}
