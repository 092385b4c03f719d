#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/ExternalAllocations.h"
#include "Runtime/Core/DynamicHeapAllocator.h"
#include "Runtime/Core/IphoneNewLabelAllocator.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Core/MemoryManagerImpl.h"
#include "Runtime/Core/StackAllocator.h"
#include "Runtime/Core/TLSAllocator.h"
#include "Runtime/Core/TevloDefaultAllocator.h"
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <pthread.h>

// ---------------------------------------------------------------------------
// The static region: the manager and the allocators it creates for itself are
// placed here, one after the other, so that none of them costs heap memory and
// they exist before the first allocation of static initialisation.

namespace
{
constexpr size_t kRegionAlign = 64;

constexpr size_t RegionSlot(size_t size)
{
    return (size + kRegionAlign - 1) & ~(kRegionAlign - 1);
}

constexpr size_t kStaticRegionSize = RegionSlot(sizeof(MemoryManager)) + RegionSlot(sizeof(DynamicHeapAllocator)) +
    RegionSlot(sizeof(TLSAllocator)) + 4 * RegionSlot(sizeof(TevloDefaultAllocator)) +
    RegionSlot(sizeof(IphoneNewLabelAllocator));

static_assert(alignof(MemoryManager) <= kRegionAlign && alignof(DynamicHeapAllocator) <= kRegionAlign &&
    alignof(TLSAllocator) <= kRegionAlign && alignof(TevloDefaultAllocator) <= kRegionAlign &&
    alignof(IphoneNewLabelAllocator) <= kRegionAlign);

alignas(kRegionAlign) unsigned char g_StaticRegion[kStaticRegionSize];
// Written only while the manager is built and by InitializeAllocators, both
// before any other thread allocates.
size_t g_StaticRegionUsed = 0;

void* StaticRegionAllocate(size_t size)
{
    const size_t slot = RegionSlot(size);
    // Running out is a programming error in the region's sizing, not a
    // run-time condition.
    if (slot > kStaticRegionSize - g_StaticRegionUsed)
        __builtin_trap();
    void* ptr = g_StaticRegion + g_StaticRegionUsed;
    g_StaticRegionUsed += slot;
    return ptr;
}

template<class T, class... Args>
T* StaticNew(Args&&... args)
{
    return new (StaticRegionAllocate(sizeof(T))) T(static_cast<Args&&>(args)...);
}

// Set while the thread builds an out-of-memory report: the report's own
// allocations (and the logging it calls) must not report again.
constinit thread_local bool t_ReportingOutOfMemory = false;

// Set while the calling thread is counted in the manager's thread gate.
constinit thread_local bool t_HoldsThreadGate = false;

void AppendText(char* text, size_t capacity, const char* format, ...) __attribute__((format(printf, 3, 4)));
void AppendText(char* text, size_t capacity, const char* format, ...)
{
    const size_t length = strnlen(text, capacity);
    if (length + 1 >= capacity)
        return;
    va_list args;
    va_start(args, format);
    vsnprintf(text + length, capacity - length, format, args);
    va_end(args);
}
}

namespace
{
// The manager once it is built, for the labelled fast paths: they skip the
// guard of the first use, and a request before it takes the full path.
constinit std::atomic<MemoryManager*> g_BuiltManager{nullptr};
}

MemoryManager& GetMemoryManager()
{
    static MemoryManager* const manager = [] {
        MemoryManager* built = StaticNew<MemoryManager>();
        g_BuiltManager.store(built, std::memory_order_release);
        return built;
    }();
    return *manager;
}

// ---------------------------------------------------------------------------

MemoryManager::MemoryManager()
{
    for (auto& entry : m_Allocators)
        entry.store(nullptr, std::memory_order_relaxed);
    m_FallbackAllocator = StaticNew<DynamicHeapAllocator>(kFallbackPoolSize, size_t(0), true, "ALLOC_FALLBACK");
    for (auto& entry : m_AllocatorMap)
        entry.store(m_FallbackAllocator, std::memory_order_relaxed);
}

int MemoryManager::RoundLargeAlignment(int align)
{
    if ((align & (align - 1)) != 0)
        align = int(std::bit_ceil(unsigned(align)));
    return ((align - 1) | 15) + 1;
}

BaseAllocator* MemoryManager::GetRegisteredAllocator(int index) const
{
    if (index < 0 || index >= GetAllocatorCount())
        return nullptr;
    return m_Allocators[index].load(std::memory_order_relaxed);
}

StackAllocator* MemoryManager::GetThreadTempStack() const
{
    TLSAllocator* temp = GetTempAllocator();
    return temp ? temp->GetCurrentAllocator() : nullptr;
}

void MemoryManager::RegisterAllocator(BaseAllocator* allocator)
{
    const int index = m_NumAllocators.load(std::memory_order_relaxed);
    if (index >= kMaxAllocators)
        __builtin_trap();
    m_Allocators[index].store(allocator, std::memory_order_relaxed);
    m_NumAllocators.store(index + 1, std::memory_order_release);
}

void MemoryManager::BindLabel(MemoryLabel label, BaseAllocator* allocator)
{
    m_AllocatorMap[label].store(allocator, std::memory_order_relaxed);
}

namespace
{
// The bodies of Allocate and Deallocate, inlined into the free functions and
// the global new and delete that every allocation of the engine goes through.
inline __attribute__((always_inline)) void* AllocateThrough(MemoryManager& manager, size_t size, int align,
    MemoryLabel label, int options, const char* file, int line)
{
    align = MemoryManager::RoundAlignment(align);
    void* ptr = nullptr;
    if (!manager.IsActive())
    {
        ptr = manager.GetFallbackAllocator()->Allocate(size, align);
    }
    else
    {
        if (label == kMemTempAlloc)
        {
            if (TLSAllocator* temp = manager.GetTempAllocator())
            {
                ptr = temp->Allocate(size, align);
                if (ptr != nullptr)
                    return ptr;
            }
            label = kMemDefault;
        }
        if (BaseAllocator* allocator = manager.GetAllocator(label))
            ptr = allocator->Allocate(size, align);
    }
    if (__builtin_expect(ptr == nullptr, 0) && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
        manager.ReportOutOfMemory(size, align, label, line, file);
    return ptr;
}

inline __attribute__((always_inline)) void DeallocateThrough(MemoryManager& manager, void* ptr, MemoryLabel label)
{
    if (ptr == nullptr)
        return;
    if (!manager.IsActive())
    {
        manager.DeallocateFromOwner(ptr);
        return;
    }
    if (label == kMemTempAlloc)
    {
        TLSAllocator* temp = manager.GetTempAllocator();
        if (temp != nullptr && temp->Owns(ptr))
        {
            temp->Deallocate(ptr);
            return;
        }
        label = kMemDefault;
    }
    BaseAllocator* allocator = manager.GetAllocator(label);
    if (allocator == nullptr || !allocator->TryDeallocate(ptr))
        manager.DeallocateFromOwner(ptr);
}

// The manager, built on the first call; after that without the guard.
inline __attribute__((always_inline)) MemoryManager& BuiltMemoryManager()
{
    MemoryManager* manager = g_BuiltManager.load(std::memory_order_acquire);
    return __builtin_expect(manager != nullptr, 1) ? *manager : GetMemoryManager();
}

// Labelled requests that a thread cache serves, with nothing else done on the
// way: the dispatch and the cache inlined, and every other request (and every
// miss) through the full paths above, which a tail call reaches with no frame
// of ours in between.

__attribute__((noinline)) void* AllocateFullPath(size_t size, int align, MemoryLabel label, int options, const char* file, int line)
{
    return AllocateThrough(BuiltMemoryManager(), size, align, label, options, file, line);
}

__attribute__((noinline)) void DeallocateFullPath(void* ptr, MemoryLabel label)
{
    DeallocateThrough(BuiltMemoryManager(), ptr, label);
}

inline __attribute__((always_inline)) void* AllocateLabelled(size_t size, int align, MemoryLabel label, int options,
    const char* file, int line)
{
    const MemoryManager* manager = g_BuiltManager.load(std::memory_order_acquire);
    if (label == kMemTempAlloc)
    {
        // The calling thread's temporary stack first; what it cannot serve
        // goes on as a request of the default label, as the full path does.
        if (manager != nullptr && manager->IsActive())
            if (TLSAllocator* temp = manager->GetTempAllocator())
            {
                if (void* ptr = temp->Allocate(size, MemoryManager::RoundAlignment(align)))
                    return ptr;
                label = kMemDefault;
            }
        return AllocateFullPath(size, align, label, options, file, line);
    }
    if (manager != nullptr && align <= 16 && manager->IsActive())
        if (BaseAllocator* allocator = manager->GetAllocator(label))
            if (void* ptr = TevloDefaultAllocator::TakeFromThreadCache(allocator, size))
                return ptr;
    return AllocateFullPath(size, align, label, options, file, line);
}

inline __attribute__((always_inline)) void DeallocateLabelled(void* ptr, MemoryLabel label)
{
    MemoryManager* manager = g_BuiltManager.load(std::memory_order_acquire);
    if (label == kMemTempAlloc)
    {
        // A block of the calling thread's temporary stack goes back to it;
        // any other is released as one of the default label.
        if (manager != nullptr && ptr != nullptr && manager->IsActive())
            if (TLSAllocator* temp = manager->GetTempAllocator())
            {
                if (temp->Owns(ptr))
                {
                    temp->Deallocate(ptr);
                    return;
                }
                label = kMemDefault;
            }
        DeallocateFullPath(ptr, label);
        return;
    }
    if (manager != nullptr && ptr != nullptr && manager->IsActive())
        if (BaseAllocator* allocator = manager->GetAllocator(label))
        {
            const TevloDefaultAllocator::ReleaseAnswer answer = TevloDefaultAllocator::ReleaseInline(allocator, ptr);
            if (answer == TevloDefaultAllocator::ReleaseAnswer::kNotOwned ||
                (answer == TevloDefaultAllocator::ReleaseAnswer::kAsk && !allocator->TryDeallocate(ptr)))
                manager->DeallocateFromOwner(ptr);
            return;
        }
    DeallocateFullPath(ptr, label);
}
}

void* MemoryManager::Allocate(size_t size, int align, MemoryLabel label, int options, const char* file, int line)
{
    return AllocateThrough(*this, size, align, label, options, file, line);
}

void MemoryManager::Deallocate(void* ptr, MemoryLabel label)
{
    DeallocateThrough(*this, ptr, label);
}

BaseAllocator* MemoryManager::FindAllocatorContainingPtr(const void* ptr) const
{
    const int count = GetAllocatorCount();
    for (int i = 0; i < count; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i].load(std::memory_order_relaxed);
        if (allocator->IsUsable() && allocator->Owns(ptr))
            return allocator;
    }
    if (m_FallbackAllocator->Owns(ptr))
        return m_FallbackAllocator;
    // A thread that outlived the shutdown still owns its stack until its clean-up.
    TLSAllocator* temp = m_TempFront.load(std::memory_order_acquire);
    if (temp != nullptr && temp->Owns(ptr))
        return temp;
    return nullptr;
}

void MemoryManager::DeallocateFromOwner(void* ptr)
{
    if (BaseAllocator* owner = FindAllocatorContainingPtr(ptr))
        owner->Deallocate(ptr);
    else if (IsActive())
        free(ptr);
    // Inactive: the block belongs to an allocator destroyed at shutdown and is
    // never touched again.
}

void* MemoryManager::Reallocate(void* ptr, size_t size, int align, MemoryLabel label, int options, const char* file, int line)
{
    if (ptr == nullptr)
        return Allocate(size, align, label, options, file, line);
    align = RoundAlignment(align);

    BaseAllocator* allocator = nullptr;
    if (!IsActive())
    {
        allocator = m_FallbackAllocator;
    }
    else
    {
        if (label == kMemTempAlloc)
        {
            if (TLSAllocator* temp = GetTempAllocator())
            {
                if (void* result = temp->Reallocate(ptr, size, align))
                    return result;
            }
            label = kMemDefault;
        }
        allocator = GetAllocator(label);
    }

    if (allocator != nullptr && allocator->Owns(ptr))
    {
        void* result = allocator->Reallocate(ptr, size, align);
        if (result == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
            ReportOutOfMemory(size, align, label, line, file);
        return result;
    }

    // The block belongs to another allocator: move it. Only the owner knows
    // how many bytes the block holds; a block without an owner cannot be moved.
    BaseAllocator* owner = FindAllocatorContainingPtr(ptr);
    if (owner == nullptr)
        return nullptr;
    void* result = Allocate(size, align, label, options, file, line);
    if (result == nullptr)
        return nullptr;
    const size_t oldSize = owner->GetBlockSize(ptr);
    memcpy(result, ptr, oldSize < size ? oldSize : size);
    owner->Deallocate(ptr);
    return result;
}

void MemoryManager::InitializeAllocators()
{
    TLSAllocator* temp = StaticNew<TLSAllocator>("ALLOC_TEMP_THREAD");

    BaseAllocator* defaultAllocator = StaticNew<TevloDefaultAllocator>("ALLOC_DEFAULT");
    RegisterAllocator(defaultAllocator);
    for (int label = 0; label < kMemLabelCount; ++label)
        BindLabel(MemoryLabel(label), defaultAllocator);
    BindLabel(kMemTempAlloc, temp);
    BindLabel(kMemStaticString, m_FallbackAllocator);

    BaseAllocator* newDelete = StaticNew<IphoneNewLabelAllocator>();
    RegisterAllocator(newDelete);
    BindLabel(kMemNewDelete, newDelete);
    m_NewDeleteAllocator.store(newDelete, std::memory_order_release);

    BaseAllocator* gameObject = StaticNew<TevloDefaultAllocator>("ALLOC_GAMEOBJECT");
    BaseAllocator* gfx = StaticNew<TevloDefaultAllocator>("ALLOC_GFX");
    BaseAllocator* profiler = StaticNew<TevloDefaultAllocator>("ALLOC_PROFILER");
    RegisterAllocator(gameObject);
    RegisterAllocator(gfx);
    RegisterAllocator(profiler);
    BindLabel(kMemBaseObject, gameObject);
    for (MemoryLabel label : {kMemDynamicGeometry, kMemVertexData, kMemImmediateGeometry, kMemGeometry, kMemBatchedGeometry, kMemTexture})
        BindLabel(label, gfx);
    for (MemoryLabel label : {kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString})
        BindLabel(label, profiler);

    m_TempAllocator.store(temp, std::memory_order_release);
    m_TempFront.store(temp, std::memory_order_release);
    m_IsInitialized.store(true, std::memory_order_release);
    m_IsActive.store(true, std::memory_order_release);
}

bool MemoryManager::EnterThreadGate()
{
    uint32_t gate = m_ThreadGate.load(std::memory_order_acquire);
    while ((gate & kThreadGateClosed) == 0)
    {
        if (m_ThreadGate.compare_exchange_weak(gate, gate + 1, std::memory_order_acq_rel))
            return true;
    }
    return false;
}

void MemoryManager::LeaveThreadGate()
{
    // The gate lives in the static region, which is never released, so the
    // wake-up after the count dropped touches nothing that can be gone.
    m_ThreadGate.fetch_sub(1, std::memory_order_acq_rel);
    m_ThreadGate.notify_all();
}

void MemoryManager::WaitForThreadsHoldingMemoryAtMost(int count) const
{
    for (;;)
    {
        const uint32_t gate = m_ThreadGate.load(std::memory_order_acquire);
        if (int(gate & kThreadGateCountMask) <= count)
            return;
        m_ThreadGate.wait(gate, std::memory_order_acquire);
    }
}

void MemoryManager::ThreadInitialize(size_t tempSize)
{
    size_t defaultSize = kThreadTempStackSize;
    const bool mainThread = CurrentThreadIsMainThread();
    if (mainThread && !AreAllocatorsInitialized())
    {
        InitializeAllocators();
        defaultSize = kMainThreadTempStackSize;
    }
    // Another thread is counted before it looks at the allocators, so the main
    // thread's clean-up either sees it and keeps them, or has already closed
    // the gate and the thread gets no stack (the fall-back heap serves it).
    bool entered = false;
    if (!mainThread && !t_HoldsThreadGate)
    {
        if (!EnterThreadGate())
            return;
        entered = true;
    }
    TLSAllocator* temp = GetTempAllocator();
    // After the main thread's clean-up there is no temp front to bind to, and a
    // thread that already has a stack keeps it.
    void* memory = nullptr;
    if (temp != nullptr && temp->GetCurrentAllocator() == nullptr)
        memory = Allocate(sizeof(StackAllocator), TevloAlignOf(alignof(StackAllocator)), kMemManager,
            kAllocateOptionNone, __FILE__, __LINE__);
    if (memory == nullptr)
    {
        if (entered)
            LeaveThreadGate();
        return;
    }
    temp->ThreadInitialize(new (memory) StackAllocator(tempSize != 0 ? tempSize : defaultSize, "ALLOC_TEMP_THREAD"));
    if (entered)
        t_HoldsThreadGate = true;
}

void MemoryManager::ThreadCleanup()
{
    const bool mainThread = CurrentThreadIsMainThread();
    if (!mainThread)
    {
        // Counted for the length of the clean-up: the allocators it reaches
        // must not be destroyed by a main thread shutting down meanwhile.
        if (!t_HoldsThreadGate)
        {
            if (!EnterThreadGate())
                return; // no stack was ever bound after the gate closed
            t_HoldsThreadGate = true;
        }
    }

    const int count = GetAllocatorCount();
    for (int i = 0; i < count; ++i)
        m_Allocators[i].load(std::memory_order_relaxed)->ThreadCleanup();

    if (!mainThread)
    {
        if (ThreadCleanupPause pause = m_CleanupPause.load(std::memory_order_acquire))
            pause();
        if (TLSAllocator* temp = m_TempFront.load(std::memory_order_acquire))
            temp->ThreadCleanup();
        // Releasing the stack object refilled a cache: return it as well.
        for (int i = 0; i < count; ++i)
            m_Allocators[i].load(std::memory_order_relaxed)->ThreadCleanup();
        t_HoldsThreadGate = false;
        LeaveThreadGate();
        return;
    }

    if (TLSAllocator* temp = GetTempAllocator())
        temp->ThreadCleanup();
    for (int i = 0; i < count; ++i)
        m_Allocators[i].load(std::memory_order_relaxed)->ThreadCleanup();
    m_TempAllocator.store(nullptr, std::memory_order_release);
    m_IsActive.store(false, std::memory_order_release);
    for (auto& entry : m_AllocatorMap)
        entry.store(m_FallbackAllocator, std::memory_order_relaxed);
    m_NewDeleteAllocator.store(nullptr, std::memory_order_release);
    // From here on no other thread can start holding memory.
    const uint32_t gate = m_ThreadGate.fetch_or(kThreadGateClosed, std::memory_order_acq_rel);
    if ((gate & kThreadGateCountMask) != 0)
        return; // a thread still uses them: the allocators live on, unused

    for (int i = count - 1; i >= 0; --i)
    {
        BaseAllocator* allocator = m_Allocators[i].load(std::memory_order_relaxed);
        m_Allocators[i].store(nullptr, std::memory_order_relaxed);
        allocator->~BaseAllocator();
    }
    m_NumAllocators.store(0, std::memory_order_release);
}

void MemoryManager::FrameMaintenance(bool cleanup)
{
    if (TLSAllocator* temp = GetTempAllocator())
        temp->FrameMaintenance(cleanup);
    const int count = GetAllocatorCount();
    for (int i = 0; i < count; ++i)
        m_Allocators[i].load(std::memory_order_relaxed)->FrameMaintenance(cleanup);
}

void MemoryManager::AppendMemoryOverview(char* text, size_t capacity) const
{
    if (text == nullptr || capacity == 0)
        return;
    AppendText(text, capacity, "Memory overview\n\n");
    const int count = GetAllocatorCount();
    for (int i = 0; i < count; ++i)
    {
        const BaseAllocator* allocator = m_Allocators[i].load(std::memory_order_relaxed);
        AppendText(text, capacity, "\n[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", allocator->GetName(),
            allocator->GetUsedBytes(), allocator->GetPeakUsedBytes(), allocator->GetReservedBytes());
    }
}

void MemoryManager::ReportOutOfMemory(size_t size, int align, MemoryLabel label, int line, const char* file)
{
    if (t_ReportingOutOfMemory)
        return;
    t_ReportingOutOfMemory = true;

    constexpr size_t kReportCapacity = 30 * 1024;
    // When even the report's own buffer cannot be had, a short text on the
    // stack still holds the three lines and the overview of five allocators.
    char local[1024];
    char* text = static_cast<char*>(Allocate(kReportCapacity, 16, kMemTempAlloc, kAllocateOptionReturnNullIfOutOfMemory, "", 0));
    const size_t capacity = text ? kReportCapacity : sizeof(local);
    if (text == nullptr)
        text = local;
    snprintf(text, capacity,
        "Could not allocate memory: System out of memory!\n"
        "Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n"
        "Allocation happend at: Line:%d in %s\n",
        size, align, GetMemoryLabelName(label), line, file ? file : "");
    AppendMemoryOverview(text, capacity);

    ConsolePrintf("%s", text);
    LogMessage(text, 0, "", 920, kLogModeReportBug | kLogModeFatal | kLogModeError, 0, 0);

    if (text != local)
        Deallocate(text, kMemTempAlloc);
    t_ReportingOutOfMemory = false;
}

// ---------------------------------------------------------------------------
// Free functions.

void* AllocateWithLabel(size_t size, int align, MemoryLabel label, int options, const char* file, int line)
{
    return AllocateLabelled(size, align, label, options, file, line);
}

void* NewWithLabel(size_t size, MemoryLabel label, bool, int align, const char* file, int line)
{
    return AllocateLabelled(size, align, label, kAllocateOptionNone, file, line);
}

void DeleteWithLabel(void* ptr, MemoryLabel label)
{
    DeallocateLabelled(ptr, label);
}

void FreeWithLabel(void* ptr, MemoryLabel label)
{
    DeallocateLabelled(ptr, label);
}

void* ReallocateWithLabel(void* ptr, size_t size, int align, MemoryLabel label, int options, const char* file, int line)
{
    return GetMemoryManager().Reallocate(ptr, size, align, label, options, file, line);
}

void* AllocateZeroedWithLabel(size_t count, size_t size, int align, MemoryLabel label, int options, const char* file, int line)
{
    // A product that does not fit in size_t is a request no allocator can serve.
    size_t total = 0;
    if (__builtin_mul_overflow(count, size, &total))
        total = SIZE_MAX;
    void* ptr = GetMemoryManager().Allocate(total, align, label, options, file, line);
    if (ptr != nullptr)
        memset(ptr, 0, total);
    return ptr;
}

void ThreadInitializeMemory()
{
    GetMemoryManager().ThreadInitialize(0);
}

void ThreadCleanupMemory()
{
    GetMemoryManager().ThreadCleanup();
}

void FrameMaintenanceMemory(bool cleanup)
{
    GetMemoryManager().FrameMaintenance(cleanup);
}

bool ResizeThreadTempStack(size_t size)
{
    StackAllocator* stack = GetMemoryManager().GetThreadTempStack();
    return stack != nullptr && stack->Resize(size);
}

// ---------------------------------------------------------------------------
// Registry of memory that outside components allocate for the engine.

namespace
{
struct ExternalAllocationInfo
{
    size_t size;
    const void* relatedAddress;
    const char* file;
    int line;
};

using ExternalAllocationMap = std::map<const void*, ExternalAllocationInfo, std::less<const void*>,
    StlAllocatorWithLabel<std::pair<const void* const, ExternalAllocationInfo>, kMemMemoryProfiler>>;

// Constant-initialised, so it exists before any static initialiser runs and
// is never destroyed.
pthread_mutex_t g_ExternalAllocationsMutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
ExternalAllocationMap* g_ExternalAllocations = nullptr;
}

void RegisterExternalAllocation(void* ptr, size_t size, void* related, const char* file, int line)
{
    if (file == nullptr)
        file = "";
    char message[1024];
    message[0] = '\0';
    pthread_mutex_lock(&g_ExternalAllocationsMutex);
    if (g_ExternalAllocations == nullptr)
        g_ExternalAllocations = TEVLO_NEW(ExternalAllocationMap, kMemMemoryProfiler)();
    ExternalAllocationInfo info{size, related ? related : ptr, file, line};
    auto inserted = g_ExternalAllocations->emplace(ptr, info);
    if (!inserted.second)
    {
        const ExternalAllocationInfo& first = inserted.first->second;
        snprintf(message, sizeof(message), "allocation 0x%p already registered @ %s:l%d size %zu; now calling from %s:l%d size %zu?",
            ptr, first.file, first.line, first.size, file, line, size);
    }
    pthread_mutex_unlock(&g_ExternalAllocationsMutex);
    if (message[0] != '\0')
        LogMessage(message, 0, "", 1151, kLogModeError, 0, 0);
}

bool FindExternalAllocation(const void* ptr, size_t* size)
{
    pthread_mutex_lock(&g_ExternalAllocationsMutex);
    bool found = false;
    if (g_ExternalAllocations != nullptr)
    {
        auto it = g_ExternalAllocations->find(ptr);
        found = it != g_ExternalAllocations->end();
        if (found && size != nullptr)
            *size = it->second.size;
    }
    pthread_mutex_unlock(&g_ExternalAllocationsMutex);
    return found;
}

void UnregisterExternalAllocation(void* ptr)
{
    if (ptr == nullptr)
        return;
    pthread_mutex_lock(&g_ExternalAllocationsMutex);
    if (g_ExternalAllocations != nullptr)
        g_ExternalAllocations->erase(ptr);
    pthread_mutex_unlock(&g_ExternalAllocationsMutex);
}

// ---------------------------------------------------------------------------
// Global operator new and delete: label NewDelete, alignment 16 or more. They
// never throw; after the out-of-memory report they answer null.

#if TEVLO_REPLACES_GLOBAL_NEW

namespace
{
int NewAlignment(std::align_val_t align)
{
    const size_t value = size_t(align);
    return value > 16 ? int(value) : 16;
}

// Global new and delete of blocks that the calling thread's cache serves, as
// the labelled fast paths above; everything else through the full paths.
IphoneNewLabelAllocator* ActiveNewDeleteAllocator()
{
    const MemoryManager* manager = g_BuiltManager.load(std::memory_order_acquire);
    if (manager == nullptr || !manager->IsActive())
        return nullptr;
    return static_cast<IphoneNewLabelAllocator*>(manager->GetBoundNewDeleteAllocator());
}

__attribute__((noinline)) void* NewFullPath(size_t size)
{
    return AllocateThrough(BuiltMemoryManager(), size, 16, kMemNewDelete, kAllocateOptionNone, "Overloaded New", 0);
}

__attribute__((noinline)) void* NewArrayFullPath(size_t size)
{
    return AllocateThrough(BuiltMemoryManager(), size, 16, kMemNewDelete, kAllocateOptionNone, "Overloaded New[]", 0);
}

inline __attribute__((always_inline)) void* NewCached(size_t size)
{
    IphoneNewLabelAllocator* allocator = ActiveNewDeleteAllocator();
    return allocator != nullptr ? allocator->AllocateCached(size) : nullptr;
}

__attribute__((noinline)) void DeleteFullPath(void* ptr)
{
    DeallocateThrough(BuiltMemoryManager(), ptr, kMemNewDelete);
}

inline __attribute__((always_inline)) void DeleteThrough(void* ptr)
{
    if (ptr != nullptr)
        if (IphoneNewLabelAllocator* allocator = ActiveNewDeleteAllocator())
        {
            if (!allocator->TryDeallocateInline(ptr))
                g_BuiltManager.load(std::memory_order_relaxed)->DeallocateFromOwner(ptr);
            return;
        }
    DeleteFullPath(ptr);
}
}

void* operator new(size_t size)
{
    if (size == 0)
        size = 4;
    if (void* ptr = NewCached(size))
        return ptr;
    return NewFullPath(size);
}

void* operator new[](size_t size)
{
    if (size == 0)
        size = 4;
    if (void* ptr = NewCached(size))
        return ptr;
    return NewArrayFullPath(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return AllocateThrough(GetMemoryManager(), size, 16, kMemNewDelete, kAllocateOptionNone, "Overloaded New", 0);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return AllocateThrough(GetMemoryManager(), size, 16, kMemNewDelete, kAllocateOptionNone, "Overloaded New[]", 0);
}

void* operator new(size_t size, std::align_val_t align)
{
    return AllocateThrough(GetMemoryManager(), size != 0 ? size : 4, NewAlignment(align), kMemNewDelete, kAllocateOptionNone, "Overloaded New", 0);
}

void* operator new[](size_t size, std::align_val_t align)
{
    return AllocateThrough(GetMemoryManager(), size != 0 ? size : 4, NewAlignment(align), kMemNewDelete, kAllocateOptionNone, "Overloaded New[]", 0);
}

void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return AllocateThrough(GetMemoryManager(), size, NewAlignment(align), kMemNewDelete, kAllocateOptionNone, "Overloaded New", 0);
}

void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return AllocateThrough(GetMemoryManager(), size, NewAlignment(align), kMemNewDelete, kAllocateOptionNone, "Overloaded New[]", 0);
}

void operator delete(void* ptr) noexcept { DeleteThrough(ptr); }
void operator delete[](void* ptr) noexcept { DeleteThrough(ptr); }
void operator delete(void* ptr, size_t) noexcept { DeleteThrough(ptr); }
void operator delete[](void* ptr, size_t) noexcept { DeleteThrough(ptr); }
void operator delete(void* ptr, const std::nothrow_t&) noexcept { DeallocateThrough(GetMemoryManager(), ptr, kMemNewDelete); }
void operator delete[](void* ptr, const std::nothrow_t&) noexcept { DeallocateThrough(GetMemoryManager(), ptr, kMemNewDelete); }
void operator delete(void* ptr, std::align_val_t) noexcept { DeallocateThrough(GetMemoryManager(), ptr, kMemNewDelete); }
void operator delete[](void* ptr, std::align_val_t) noexcept { DeallocateThrough(GetMemoryManager(), ptr, kMemNewDelete); }
void operator delete(void* ptr, size_t, std::align_val_t) noexcept { DeallocateThrough(GetMemoryManager(), ptr, kMemNewDelete); }
void operator delete[](void* ptr, size_t, std::align_val_t) noexcept { DeallocateThrough(GetMemoryManager(), ptr, kMemNewDelete); }
void operator delete(void* ptr, std::align_val_t, const std::nothrow_t&) noexcept { DeallocateThrough(GetMemoryManager(), ptr, kMemNewDelete); }
void operator delete[](void* ptr, std::align_val_t, const std::nothrow_t&) noexcept { DeallocateThrough(GetMemoryManager(), ptr, kMemNewDelete); }

#endif
