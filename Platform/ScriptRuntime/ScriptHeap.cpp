// The collected heap over bdwgc: start-up, allocation, collector handles,
// finalizers and thread registration.
#define GC_THREADS
#define GC_NO_THREAD_REDIRECTS
#include <gc/gc.h>
#include <gc/javaxfc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include "Platform/ScriptRuntime/ScriptAsyncCalls.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/ScriptRuntimeInternal.h"
#include "Platform/ScriptRuntime/ScriptShutdown.h"

namespace
{
void* DefaultAllocate(size_t size)
{
    void* p = nullptr;
    return posix_memalign(&p, 16, size ? size : 1) == 0 ? p : nullptr;
}
void DefaultFree(void* p) { free(p); }
void* DefaultAllocateZeroed(size_t count, size_t size)
{
    void* p = DefaultAllocate(count * size);
    if (p)
        memset(p, 0, count * size);
    return p;
}
void* DefaultReallocate(void* p, size_t size) { return realloc(p, size); }

ScriptMemoryCallbacks g_Memory = {DefaultAllocate, DefaultFree, DefaultAllocateZeroed, DefaultReallocate};

std::atomic<bool> g_Initialized{false};
ScriptHeapSettings g_HeapSettings;
std::atomic<int> g_CollectStress{0};
std::atomic<unsigned> g_AllocationCount{0};
void (*g_UnhandledExceptionHandler)(ScriptObject*) = nullptr;

thread_local ScriptThread* t_Thread = nullptr;

// The collector's roots among the loaded objects' writable segments: the
// program's own, where the engine keeps its statics, and the collector's.
// Managed pointers never live in another library's statics, and scanning
// them (tens of megabytes once the codecs and the GL driver are loaded) made
// every collection cost milliseconds whatever the size of the heap.
int IsStaticRootSegment(const char* objectName, void*, size_t)
{
    if (objectName == nullptr || objectName[0] == '\0')
        return 1;
    const char* base = std::strrchr(objectName, '/');
    base = base != nullptr ? base + 1 : objectName;
    return std::strncmp(base, "libgc.", 6) == 0 ? 1 : 0;
}
} // namespace

struct ScriptThread
{
    bool main;
};

// ---- Memory callbacks

void ScriptRuntimeSetMemoryCallbacks(const ScriptMemoryCallbacks& callbacks) { g_Memory = callbacks; }
void* ScriptRuntimeAllocate(size_t size)
{
    void* p = g_Memory.allocate(size);
    if (p == nullptr)
        abort(); // runtime metadata cannot be left half-built
    return p;
}
void ScriptRuntimeFree(void* ptr)
{
    if (ptr)
        g_Memory.free(ptr);
}

// ---- Start-up

void ScriptRuntimeInitialize()
{
    if (g_Initialized.load())
        return;
    if (const char* megabytes = getenv("TEVLO_SCRIPT_HEAP_MB"))
    {
        const long value = atol(megabytes);
        if (value >= 0 && value <= (long(1) << 20))
            g_HeapSettings.initialHeapBytes = size_t(value) << 20;
    }
    if (const char* markers = getenv("TEVLO_SCRIPT_GC_MARKERS"))
    {
        const long value = atol(markers);
        if (value >= 1 && value <= 64)
            g_HeapSettings.markerThreads = unsigned(value);
    }
    if (g_HeapSettings.markerThreads < 1)
        g_HeapSettings.markerThreads = 1;
    if (const char* stress = getenv("TEVLO_SCRIPT_GC_STRESS"))
        g_CollectStress.store(atoi(stress));
    // Collecting on purpose every few allocations: every collection walks the
    // whole heap's blocks, so a heap reserved up front would only make each
    // one slower.
    if (g_CollectStress.load() > 0)
        g_HeapSettings.initialHeapBytes = 0;
    GC_set_markers_count(g_HeapSettings.markerThreads);
    GC_register_has_static_roots_callback(&IsStaticRootSegment);
    GC_INIT();
    const size_t heap = GC_get_heap_size();
    if (g_HeapSettings.initialHeapBytes > heap)
        GC_expand_hp(g_HeapSettings.initialHeapBytes - heap);
    if (g_HeapSettings.initialHeapBytes > 0)
        GC_set_min_bytes_allocd(g_HeapSettings.initialHeapBytes / 4);
    GC_allow_register_threads();
    // Finalizers wait for ScriptRunPendingFinalizers on the main thread.
    GC_set_finalize_on_demand(1);
    t_Thread = ScriptRuntimeNew<ScriptThread>();
    t_Thread->main = true;
    g_Initialized.store(true);
    ScriptRegisterCoreLibrary();
    ScriptPreallocateExceptions();
}

bool ScriptRuntimeIsInitialized() { return g_Initialized.load(); }
void ScriptRuntimeSetHeapSettings(const ScriptHeapSettings& settings)
{
    if (!g_Initialized.load())
        g_HeapSettings = settings;
}
ScriptHeapSettings ScriptRuntimeGetHeapSettings() { return g_HeapSettings; }
size_t ScriptRuntimeGetCollectionCount() { return g_Initialized.load() ? size_t(GC_get_gc_no()) : 0; }
void ScriptRuntimeSetCollectStress(int n) { g_CollectStress.store(n > 0 ? n : 0); }
void ScriptRuntimeSetUnhandledExceptionHandler(void (*handler)(ScriptObject*)) { g_UnhandledExceptionHandler = handler; }

void ScriptReportUnhandledException(ScriptObject* exception)
{
    if (exception && g_UnhandledExceptionHandler)
        g_UnhandledExceptionHandler(exception);
}

// ---- Allocation

void* ScriptAllocateManaged(size_t size, bool references)
{
    // The collector scans only the stacks of attached threads: an object made
    // on any other thread could be freed while that thread still uses it.
    if (t_Thread == nullptr)
        return nullptr;
    int stress = g_CollectStress.load(std::memory_order_relaxed);
    if (stress > 0 && g_AllocationCount.fetch_add(1, std::memory_order_relaxed) % unsigned(stress) == 0)
        GC_gcollect();
    void* p = references ? GC_MALLOC(size) : GC_MALLOC_ATOMIC(size);
    if (p && !references)
        memset(p, 0, size);
    return p;
}

namespace
{
void RunFinalizer(void* obj, void*)
{
    auto* o = static_cast<ScriptObject*>(obj);
    ScriptObject* exception = nullptr;
    ScriptRuntimeInvoke(o->klass->finalizer, o, nullptr, &exception);
    if (exception && g_UnhandledExceptionHandler)
        g_UnhandledExceptionHandler(exception);
}
} // namespace

ScriptObject* ScriptObjectNew(ScriptClass* klass)
{
    if (klass == nullptr || ScriptClassIsInterface(klass) || klass->elementClass ||
        klass == ScriptGetCorlib().stringClass || klass->instanceSize < int32_t(kObjectHeaderSize))
        return nullptr;
    if (!klass->finished.load(std::memory_order_acquire))
        ScriptClassEnsureFinished(klass);
    auto* o = static_cast<ScriptObject*>(ScriptAllocateManaged(size_t(klass->instanceSize), klass->hasReferences));
    if (o == nullptr)
        return nullptr;
    o->klass = klass;
    if (klass->finalizer)
        GC_register_finalizer_no_order(o, RunFinalizer, nullptr, nullptr, nullptr);
    return o;
}

ScriptObject* ScriptValueBox(ScriptClass* valueClass, const void* value)
{
    if (valueClass == nullptr || !valueClass->valueType)
        return nullptr;
    ScriptObject* o = ScriptObjectNew(valueClass);
    if (o && value)
        memcpy(ScriptObjectUnbox(o), value, size_t(valueClass->valueSize));
    return o;
}

ScriptArray* ScriptArrayNew(ScriptClass* elementClass, intptr_t length)
{
    ScriptClass* arrayClass = ScriptClassGetArrayClass(elementClass, 1);
    if (arrayClass == nullptr || length < 0)
        return nullptr;
    uint64_t elementSize = uint64_t(arrayClass->elementSize);
    uint64_t bytes = uint64_t(kArrayDataOffset) + uint64_t(length) * elementSize;
    if (elementSize != 0 && uint64_t(length) > (uint64_t(INT32_MAX) - kArrayDataOffset) / elementSize)
        return nullptr;
    auto* a = static_cast<ScriptArray*>(ScriptAllocateManaged(size_t(bytes), arrayClass->hasReferences));
    if (a == nullptr)
        return nullptr;
    a->klass = arrayClass;
    a->length = uintptr_t(length);
    return a;
}

void ScriptArraySetReference(ScriptArray* array, uintptr_t index, ScriptObject* value)
{
    if (array == nullptr || index >= array->length)
        return;
    reinterpret_cast<ScriptObject**>(ScriptArrayData(array))[index] = value;
}

// ---- Collector handles
// Slots live in chunks of uncollectable (scanned) memory, so a slot keeps its
// object alive; chunks never move, so reading a target takes no lock.

namespace
{
constexpr uint32_t kHandleChunkSize = 4096;
constexpr uint32_t kMaxHandleChunks = 1024;
std::atomic<std::atomic<uintptr_t>*> g_HandleChunks[kMaxHandleChunks];
std::mutex g_HandleMutex;
uint32_t g_HandleNext = 0;
RtVector<uint32_t>* g_HandleFree = nullptr;
RtVector<uint8_t>* g_HandleUsed = nullptr;

std::atomic<uintptr_t>* HandleSlot(uint32_t handle)
{
    if (handle == 0)
        return nullptr;
    uint32_t index = handle - 1;
    if (index / kHandleChunkSize >= kMaxHandleChunks)
        return nullptr;
    std::atomic<uintptr_t>* chunk = g_HandleChunks[index / kHandleChunkSize].load(std::memory_order_acquire);
    return chunk ? &chunk[index % kHandleChunkSize] : nullptr;
}
} // namespace

uint32_t ScriptGCHandleNew(ScriptObject* object, bool pinned)
{
    (void)pinned; // the collector does not move objects
    std::lock_guard<std::mutex> lock(g_HandleMutex);
    if (g_HandleFree == nullptr)
    {
        g_HandleFree = ScriptRuntimeNew<RtVector<uint32_t>>();
        g_HandleUsed = ScriptRuntimeNew<RtVector<uint8_t>>();
    }
    uint32_t index;
    if (!g_HandleFree->empty())
    {
        index = g_HandleFree->back();
        g_HandleFree->pop_back();
    }
    else
    {
        if (g_HandleNext >= kHandleChunkSize * kMaxHandleChunks)
            return 0;
        index = g_HandleNext++;
        uint32_t c = index / kHandleChunkSize;
        if (g_HandleChunks[c].load(std::memory_order_relaxed) == nullptr)
        {
            void* mem = GC_MALLOC_UNCOLLECTABLE(kHandleChunkSize * sizeof(std::atomic<uintptr_t>));
            if (mem == nullptr)
            {
                --g_HandleNext;
                return 0;
            }
            memset(mem, 0, kHandleChunkSize * sizeof(std::atomic<uintptr_t>));
            g_HandleChunks[c].store(static_cast<std::atomic<uintptr_t>*>(mem), std::memory_order_release);
        }
        g_HandleUsed->resize(g_HandleNext, 0);
    }
    (*g_HandleUsed)[index] = 1;
    HandleSlot(index + 1)->store(reinterpret_cast<uintptr_t>(object), std::memory_order_release);
    return index + 1;
}

ScriptObject* ScriptGCHandleGetTarget(uint32_t handle)
{
    std::atomic<uintptr_t>* slot = HandleSlot(handle);
    return slot ? reinterpret_cast<ScriptObject*>(slot->load(std::memory_order_acquire)) : nullptr;
}

void ScriptGCHandleFree(uint32_t handle)
{
    std::lock_guard<std::mutex> lock(g_HandleMutex);
    std::atomic<uintptr_t>* slot = HandleSlot(handle);
    // A handle freed twice, or never made, is ignored rather than put on the
    // free list twice.
    if (slot == nullptr || g_HandleUsed == nullptr || handle - 1 >= g_HandleUsed->size() || !(*g_HandleUsed)[handle - 1])
        return;
    (*g_HandleUsed)[handle - 1] = 0;
    slot->store(0, std::memory_order_release);
    g_HandleFree->push_back(handle - 1);
}

void ScriptGCCollect() { GC_gcollect(); }

int ScriptRunPendingFinalizers()
{
    if (t_Thread == nullptr || !t_Thread->main)
        return 0;
    return GC_invoke_finalizers();
}

void ScriptRunAllFinalizersAtExit()
{
    if (t_Thread == nullptr || !t_Thread->main)
        return;
    // No asynchronous call outlives the runtime.
    ScriptAsyncCallsJoinAll();
    GC_gcollect();
    GC_invoke_finalizers();
    // Every object still registered, until none is left (a finalizer may
    // register more); the collector runs them on this thread.
    GC_finalize_all();
}

// ---- Threads

ScriptThread* ScriptThreadAttach()
{
    if (t_Thread)
        return t_Thread;
    GC_stack_base sb;
    if (GC_get_stack_base(&sb) != GC_SUCCESS)
        return nullptr;
    int r = GC_register_my_thread(&sb);
    if (r != GC_SUCCESS && r != GC_DUPLICATE)
        return nullptr;
    t_Thread = ScriptRuntimeNew<ScriptThread>();
    t_Thread->main = false;
    return t_Thread;
}

ScriptThread* ScriptThreadCurrent() { return t_Thread; }

void ScriptThreadDetach(ScriptThread* thread)
{
    if (thread == nullptr || thread != t_Thread || thread->main)
        return;
    GC_unregister_my_thread();
    ScriptRuntimeDelete(t_Thread);
    t_Thread = nullptr;
}
