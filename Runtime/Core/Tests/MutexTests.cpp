/*
 * Checks that the mutex is recursive for its holder and exclusive between threads. The first test
 * probes from other threads, because the holder's own TryLock succeeds and its IsLocked reports
 * false. Each probe is joined before its plain bool results are read.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include "Runtime/Core/Mutex.h"

TEST(Mutex, HolderMayLockAgainAndNeedsEveryUnlock)
{
    Mutex mutex;
    mutex.Lock();
    EXPECT_TRUE(mutex.TryLock());
    {
        Mutex::AutoLock lock(mutex);
        EXPECT_FALSE(mutex.IsLocked());
    }
    mutex.Unlock();

    // Still held once: another thread sees it locked and cannot take it.
    bool otherSawLocked = false;
    // Starts as true, so the check fails if the probe never writes it.
    bool otherAcquired = true;
    std::thread other([&] {
        otherSawLocked = mutex.IsLocked();
        otherAcquired = mutex.TryLock();
    });
    other.join();
    EXPECT_TRUE(otherSawLocked);
    EXPECT_FALSE(otherAcquired);

    mutex.Unlock();
    std::thread after([&] {
        otherSawLocked = mutex.IsLocked();
        otherAcquired = mutex.TryLock();
        if (otherAcquired)
            mutex.Unlock();
    });
    after.join();
    EXPECT_FALSE(otherSawLocked);
    EXPECT_TRUE(otherAcquired);
}

TEST(Mutex, AutoLockExcludesOtherThreads)
{
    Mutex mutex;
    int counter = 0; // guarded by mutex only; a lapse shows as a lost update
    auto work = [&] {
        for (int i = 0; i < 20000; ++i)
        {
            Mutex::AutoLock lock(mutex);
            Mutex::AutoLock again(mutex);
            ++counter;
        }
    };
    std::thread a(work), b(work);
    // The calling thread competes too: 3 * 20000 = 60000.
    work();
    a.join();
    b.join();
    EXPECT_EQ(counter, 60000);
}
