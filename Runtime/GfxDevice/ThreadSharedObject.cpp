/*
 * Drops one reference; the last one destroys the object and frees its memory.
 */
#include "Runtime/GfxDevice/ThreadSharedObject.h"

namespace Prismcode
{
void ThreadSharedObject::Release(MemoryLabel label)
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Finds the start of the most derived object, the address to free, and must run before the
    // destructor.
    void* storage = dynamic_cast<void*>(this);
    this->~ThreadSharedObject();
    FreeWithLabel(storage, label);
}
}
