#pragma once
#include <atomic>
#include <cstdint>
#include "Runtime/Core/Semaphore.h"

// Lock that stays in user space while uncontended: the counter says how many
// threads hold or want the lock, and only contenders touch the semaphore.
// Not recursive; the owner is not tracked.
class Benaphore
{
public:
    Benaphore() = default;
    Benaphore(const Benaphore&) = delete;
    Benaphore& operator=(const Benaphore&) = delete;

    void Lock()
    {
        if (m_Counter.fetch_add(1, std::memory_order_seq_cst) + 1 == 1)
            return;
        m_Semaphore.WaitForSignal();
    }

    void Unlock()
    {
        if (m_Counter.fetch_sub(1, std::memory_order_seq_cst) - 1 != 0)
            m_Semaphore.Signal();
    }

private:
    std::atomic<int32_t> m_Counter{0};
    Semaphore m_Semaphore;
};
