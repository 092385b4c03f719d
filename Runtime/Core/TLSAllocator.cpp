/*
 * Serves temporary allocations from the stack allocator bound to the calling thread through one
 * thread-local pointer, so finding the right stack takes no lock. ThreadInitialize has to run on a
 * thread before it can allocate here, and ThreadCleanup ends the binding on that same thread. A
 * shared table of atomic slots lists the bound stacks beside that pointer. The byte counters add
 * up the stacks in the table, while ownership and block-size questions look at the calling
 * thread's stack alone.
 */
#include "Runtime/Core/TLSAllocator.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/StackAllocator.h"

namespace
{
// Constant-initialised and trivially destructible: usable from the first
// allocation of static initialisation to the last static destructor.
// Initial-exec: the engine is linked into executables, never loaded late, and
// the general model would cost a call on every temporary allocation.
constinit thread_local StackAllocator* t_StackAllocator __attribute__((tls_model("initial-exec"))) = nullptr;
std::atomic<int> g_TLSAllocatorInstances{0};
}

TLSAllocator::TLSAllocator(const char* name)
    : BaseAllocator(name)
{
    // fetch_add returns the count before this instance: 0 for the first, 1 when another is alive.
    // A second instance is only reported; it is still built and shares the same thread-local
    // pointer.
    if (g_TLSAllocatorInstances.fetch_add(1, std::memory_order_relaxed) != 0)
        LogMessage("Only one instance of the TLS allocator is allowed because of TLS implementation", 0, "", 18, kLogModeError, 0, 0);
    for (auto& entry : m_ThreadTempAllocators)
        entry.store(nullptr, std::memory_order_relaxed);
}

TLSAllocator::~TLSAllocator()
{
    g_TLSAllocatorInstances.fetch_sub(1, std::memory_order_relaxed);
}

StackAllocator* TLSAllocator::GetCurrentAllocator() const
{
    return t_StackAllocator;
}

void TLSAllocator::ThreadInitialize(BaseAllocator* allocator)
{
    // The cast is unchecked, so the caller must pass a StackAllocator.
    StackAllocator* stack = static_cast<StackAllocator*>(allocator);
    t_StackAllocator = stack;
    for (auto& entry : m_ThreadTempAllocators)
    {
        // A failed exchange overwrites `expected` with the slot's value, so it has to start as
        // null again for the next slot.
        StackAllocator* expected = nullptr;
        // The exchange claims a slot only while it is null, so two threads starting together
        // cannot take the same one. With slots 0 and 1 in use, the third attempt stores the stack
        // in slot 2. If no slot is free the stack stays bound and usable, but the sums leave it
        // out.
        if (entry.compare_exchange_strong(expected, stack, std::memory_order_acq_rel))
            return;
    }
}

void TLSAllocator::ThreadCleanup()
{
    StackAllocator* stack = t_StackAllocator;
    if (stack == nullptr)
        return;
    // Unbound before it is destroyed, so this thread no longer reaches the stack through the
    // pointer while it is torn down.
    t_StackAllocator = nullptr;
    for (auto& entry : m_ThreadTempAllocators)
    {
        StackAllocator* expected = stack;
        if (entry.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel))
            break;
    }
    TEVLO_DELETE(stack, kMemManager);
}

bool TLSAllocator::IsUsable() const
{
    return t_StackAllocator != nullptr;
}

void* TLSAllocator::Allocate(size_t size, int align)
{
    StackAllocator* stack = t_StackAllocator;
    return stack ? stack->Allocate(size, align) : nullptr;
}

void* TLSAllocator::Reallocate(void* ptr, size_t size, int align)
{
    StackAllocator* stack = t_StackAllocator;
    // A block from another thread's stack is answered with null and left as it was.
    if (stack == nullptr || !stack->Owns(ptr))
        return nullptr;
    return stack->Reallocate(ptr, size, align);
}

void TLSAllocator::Deallocate(void* ptr)
{
    if (StackAllocator* stack = t_StackAllocator)
        stack->Deallocate(ptr);
}

bool TLSAllocator::Owns(const void* ptr) const
{
    StackAllocator* stack = t_StackAllocator;
    return stack != nullptr && stack->Owns(ptr);
}

size_t TLSAllocator::GetBlockSize(const void* ptr) const
{
    StackAllocator* stack = t_StackAllocator;
    return stack ? stack->GetBlockSize(ptr) : 0;
}

// The sums read other threads' counters, which are relaxed atomics.
size_t TLSAllocator::GetUsedBytes() const
{
    size_t total = 0;
    for (const auto& entry : m_ThreadTempAllocators)
    {
        // Acquire pairs with the release half of the exchange in ThreadInitialize, so the stack's
        // construction is visible before its counter is read.
        if (StackAllocator* stack = entry.load(std::memory_order_acquire))
            total += stack->GetUsedBytes();
    }
    return total;
}

size_t TLSAllocator::GetUsedBytesWithOverhead() const
{
    size_t total = 0;
    for (const auto& entry : m_ThreadTempAllocators)
    {
        if (StackAllocator* stack = entry.load(std::memory_order_acquire))
            total += stack->GetUsedBytesWithOverhead();
    }
    return total;
}

size_t TLSAllocator::GetReservedBytes() const
{
    size_t total = 0;
    for (const auto& entry : m_ThreadTempAllocators)
    {
        if (StackAllocator* stack = entry.load(std::memory_order_acquire))
            total += stack->GetReservedBytes();
    }
    return total;
}
