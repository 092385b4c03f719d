/*
 * Wraps a POSIX semaphore so that one thread can block until another signals, with failed calls
 * passed to a shared reporter that logs the errno value.
 */
#include "Runtime/Core/Semaphore.h"
#include <cerrno>
#include <cstdio>
#include "Runtime/Core/LogAssert.h"

namespace
{
void ReportSemaphoreError(const char* verb, int error)
{
    char message[128];
    snprintf(message, sizeof(message), "Failed to %s a semaphore (errno:%d)\n", verb, error);
    ErrorString(message);
}
}

Semaphore::Semaphore()
{
    // The first 0 shares the semaphore between threads of this process only.
    if (sem_init(&m_Semaphore, 0, 0) != 0)
        ReportSemaphoreError("open", errno);
}

Semaphore::~Semaphore()
{
    if (sem_destroy(&m_Semaphore) != 0)
        ReportSemaphoreError("close", errno);
}

void Semaphore::WaitForSignal()
{
    while (sem_wait(&m_Semaphore) != 0)
    {
        // errno is copied at once, before another call can overwrite it.
        const int error = errno;
        if (error == EINTR)
            continue;
        ReportSemaphoreError("wait on", error);
        return;
    }
}

void Semaphore::Signal()
{
    if (sem_post(&m_Semaphore) != 0)
        ReportSemaphoreError("post to", errno);
}
