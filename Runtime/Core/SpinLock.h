#pragma once
#include <atomic>
#include <sched.h>
#include <sys/single_threaded.h>

// A lock for critical sections of a few dozen instructions that never block
// inside: taking it free costs one exchange and releasing it one store, where
// a platform mutex costs two read-modify-writes and a call. A waiter spins
// briefly and then yields its processor, so a holder that lost its processor
// gets it back. Not recursive.
class SpinLock
{
public:
    SpinLock() = default;
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

    void lock()
    {
        while (m_Locked.exchange(true, std::memory_order_acquire))
        {
            for (int spins = 0; m_Locked.load(std::memory_order_relaxed); ++spins)
            {
                if (spins < 64)
                    Pause();
                else
                    sched_yield();
            }
        }
    }
    bool try_lock() { return !m_Locked.load(std::memory_order_relaxed) && !m_Locked.exchange(true, std::memory_order_acquire); }
    void unlock() { m_Locked.store(false, std::memory_order_release); }

    // While the process runs a single thread nothing can contend, and the C
    // library says so with a plain flag that it clears, for good, before the
    // second thread starts: the guard then skips the exchange. The decision is
    // taken once per hold, so a lock taken is always released.
    static bool ProcessIsSingleThreaded() { return __libc_single_threaded != 0; }

    class Guard
    {
    public:
        explicit Guard(SpinLock& lock)
            : m_Lock(ProcessIsSingleThreaded() ? nullptr : &lock)
        {
            if (m_Lock != nullptr)
                m_Lock->lock();
        }
        ~Guard()
        {
            if (m_Lock != nullptr)
                m_Lock->unlock();
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        SpinLock* m_Lock;
    };

private:
    static void Pause()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    std::atomic<bool> m_Locked{false};
};
