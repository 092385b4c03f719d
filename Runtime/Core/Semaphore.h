#pragma once
#include <semaphore.h>

// Counting semaphore, initial count 0. A signal given before the wait is
// kept, so the waiter never misses it. Failures of the platform calls are
// logged ("Failed to %s a semaphore (errno:%d)\n") and otherwise ignored.
class Semaphore
{
public:
    Semaphore();
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Blocks until a signal is available and consumes it. Interruptions by
    // signal handlers (the garbage collector stops threads that way) resume
    // the wait instead of returning early.
    void WaitForSignal();
    void Signal();

private:
    sem_t m_Semaphore;
};
