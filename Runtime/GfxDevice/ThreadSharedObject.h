#pragma once
#include <atomic>
#include <cstdint>
#include "Runtime/Core/MemoryManager.h"

namespace Prismcode
{
// Reference-counted base shared with the render thread: the count starts at 1
// and the release that brings it to 0 destroys the object.
class ThreadSharedObject
{
public:
    ThreadSharedObject() = default;
    virtual ~ThreadSharedObject() = default;
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_acq_rel); }
    // The label the object was allocated under.
    void Release(MemoryLabel label = kMemShader);
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

private:
    std::atomic<int32_t> m_RefCount{1};
};
}
