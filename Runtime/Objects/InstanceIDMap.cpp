// The global map from instance ID to object, the object mutex and run-time ID
// allocation.
//
// The main thread looks objects up without the mutex, so the map must never
// change under it. The main thread changes the map under the mutex itself; a
// change made from any other thread (an object created or destroyed off the
// main thread) also takes the mutex and then waits, through a two-flag
// handshake, until the main thread is outside its unlocked lookup. While such
// a change is announced, main-thread lookups take the mutex instead.
//
// The handshake is asymmetric where the kernel allows it: the main thread's
// side is a plain store, and the rare writer pays for a process-wide memory
// barrier instead. Without that barrier both sides use sequentially
// consistent operations.
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Core/Mutex.h"
#include "Runtime/Core/StartupCallbacks.h"
#include "Runtime/Objects/PersistentObjectHooks.h"
#include <sparsehash/dense_hash_map>
#include <algorithm>
#include <atomic>
#include <new>
#include <thread>
#include <linux/membarrier.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
// The bucket array under label STL, as any container's; a large one is laid
// on 2 MB pages where the kernel offers them. A lookup touches one bucket at
// random, and with 4 KB pages over a table of a million objects nearly every
// lookup also misses the address translation cache.
template<class T>
class BucketAllocator : public StlAllocatorWithLabel<T, kMemSTL>
{
public:
    template<class U> struct rebind { using other = BucketAllocator<U>; };
    BucketAllocator() noexcept = default;
    template<class U> BucketAllocator(const BucketAllocator<U>&) noexcept {}

    static constexpr size_t kLargePage = size_t(2) << 20;

    T* allocate(size_t n)
    {
        const size_t bytes = n * sizeof(T);
        if (bytes < 2 * kLargePage)
            return StlAllocatorWithLabel<T, kMemSTL>::allocate(n);
        void* ptr = AllocateWithLabel(bytes, int(kLargePage), kMemSTL, kAllocateOptionNone, "STL", 0);
        if (ptr != nullptr)
            madvise(ptr, bytes & ~(kLargePage - 1), MADV_HUGEPAGE); // a hint: failure changes nothing
        return static_cast<T*>(ptr);
    }
    template<class U> bool operator==(const BucketAllocator<U>&) const noexcept { return true; }
    template<class U> bool operator!=(const BucketAllocator<U>&) const noexcept { return false; }
};

// Instance IDs are handed out in runs two apart (run-time IDs downward from
// -10, persistent ones upward), so half the ID is already spread evenly over
// the buckets: neighbouring IDs land in neighbouring buckets, a lookup almost
// never probes twice and its branches stay predictable, which keeps several
// lookups' cache misses in flight at once. A scrambling hash gave collisions
// at the table's load and a mispredicted probe loop with each one.
struct InstanceIDHash
{
    size_t operator()(int id) const { return size_t(uint32_t(id) >> 1); }
};

using IDToObjectMap = google::dense_hash_map<int, Object*, InstanceIDHash, std::equal_to<int>,
    BucketAllocator<std::pair<const int, Object*>>>;

constexpr int kEmptyInstanceID = -1;
constexpr int kDeletedInstanceID = -2;
constexpr size_t kInitialBuckets = 0x20000;

IDToObjectMap* g_IDToObject = nullptr;
int g_LowestRunTimeInstanceID = -10;

std::atomic<bool> g_OffMainThreadChange{false};
std::atomic<bool> g_MainThreadReading{false};

bool RegisterProcessBarrier()
{
    long commands = syscall(SYS_membarrier, MEMBARRIER_CMD_QUERY, 0);
    if (commands < 0 || (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0)
        return false;
    return syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0) == 0;
}

// Decided once, before any object exists.
const bool g_AsymmetricHandshake = RegisterProcessBarrier();

// Makes the writer's announcement visible to the main thread before the
// writer looks at the main thread's reading flag.
void ProcessWideBarrier()
{
    if (g_AsymmetricHandshake)
        syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0);
}

alignas(Mutex) unsigned char g_ObjectMutexStorage[sizeof(Mutex)];

Mutex& ObjectMutex()
{
    // Built on first use and never destroyed: objects may be released by
    // static destructors after the map itself is gone.
    static Mutex* mutex = new (g_ObjectMutexStorage) Mutex();
    return *mutex;
}

// Constructed with the static initialisers of this file.
[[maybe_unused]] Mutex& s_ObjectMutexEarly = ObjectMutex();

void CreateInstanceIDMap()
{
    g_IDToObject = TEVLO_NEW(IDToObjectMap, kMemBaseObject)(kInitialBuckets);
    g_IDToObject->set_empty_key(kEmptyInstanceID);
    g_IDToObject->set_deleted_key(kDeletedInstanceID);
}

void DestroyInstanceIDMap()
{
    Mutex::AutoLock lock(ObjectMutex());
    TEVLO_DELETE(g_IDToObject, kMemBaseObject);
    g_IDToObject = nullptr;
}

// Registered with the class tables (order 0 runs before the other modules).
int s_MapRegistered = RegisterStartupAndShutdownCallbacks(0, CreateInstanceIDMap, DestroyInstanceIDMap, -1);

// Wraps one change of the map; the caller holds the object mutex.
class MapChangeScope
{
public:
    MapChangeScope()
        : m_OffMain(!CurrentThreadIsMainThread())
    {
        if (!m_OffMain)
            return;
        g_OffMainThreadChange.store(true, std::memory_order_seq_cst);
        ProcessWideBarrier();
        while (g_MainThreadReading.load(std::memory_order_seq_cst))
            std::this_thread::yield();
    }
    ~MapChangeScope()
    {
        if (m_OffMain)
            g_OffMainThreadChange.store(false, std::memory_order_seq_cst);
    }
    MapChangeScope(const MapChangeScope&) = delete;
    MapChangeScope& operator=(const MapChangeScope&) = delete;

private:
    bool m_OffMain;
};

Object* LookupNoLock(int instanceID)
{
    if (g_IDToObject == nullptr || instanceID == kEmptyInstanceID || instanceID == kDeletedInstanceID)
        return nullptr;
    IDToObjectMap::const_iterator it = g_IDToObject->find(instanceID);
    return it == g_IDToObject->end() ? nullptr : it->second;
}

void InsertNoLock(Object* object)
{
    if (g_IDToObject == nullptr)
        return;
    int id = object->GetInstanceID();
    if (id == 0 || id == kEmptyInstanceID || id == kDeletedInstanceID)
        return;
    MapChangeScope change;
    g_IDToObject->insert(std::make_pair(id, object));
}
}

void Object::LockObjectCreation() { ObjectMutex().Lock(); }
void Object::UnlockObjectCreation() { ObjectMutex().Unlock(); }

void Object::AssignRunTimeInstanceIDNoLock(Object* object)
{
    g_LowestRunTimeInstanceID -= 2;
    object->SetInstanceID(g_LowestRunTimeInstanceID);
    InsertNoLock(object);
}

void Object::AssignRunTimeInstanceID(Object* object)
{
    Mutex::AutoLock lock(ObjectMutex());
    AssignRunTimeInstanceIDNoLock(object);
}

void Object::RegisterInstanceIDNoLock(Object* object)
{
    InsertNoLock(object);
}

void Object::RegisterInstanceID(Object* object)
{
    Mutex::AutoLock lock(ObjectMutex());
    InsertNoLock(object);
}

void Object::CacheClassIDAndRegister(Object* object)
{
    object->CacheClassID();
    RegisterInstanceID(object);
}

void Object::UnregisterInstanceID()
{
    if (m_EventIndex != nullptr)
        InvokeAndClearEvents();
    if (g_IDToObject != nullptr && m_InstanceID != 0)
    {
        Mutex::AutoLock lock(ObjectMutex());
        IDToObjectMap::iterator it = g_IDToObject->find(m_InstanceID);
        // Another object may own the ID when this one was never registered.
        if (it != g_IDToObject->end() && it->second == this)
        {
            MapChangeScope change;
            g_IDToObject->erase(it);
        }
    }
    m_InstanceID = 0;
}

Object* Object::FindObjectByInstanceID(int instanceID)
{
    if (!CurrentThreadIsMainThread())
        return FindObjectByInstanceIDLocked(instanceID);
    if (g_AsymmetricHandshake)
    {
        g_MainThreadReading.store(true, std::memory_order_relaxed);
        std::atomic_signal_fence(std::memory_order_seq_cst);
    }
    else
    {
        g_MainThreadReading.store(true, std::memory_order_seq_cst);
    }
    if (!g_OffMainThreadChange.load(std::memory_order_seq_cst))
    {
        Object* object = LookupNoLock(instanceID);
        g_MainThreadReading.store(false, std::memory_order_release);
        return object;
    }
    g_MainThreadReading.store(false, std::memory_order_release);
    return FindObjectByInstanceIDLocked(instanceID);
}

Object* Object::FindObjectByInstanceIDLocked(int instanceID)
{
    Mutex::AutoLock lock(ObjectMutex());
    return LookupNoLock(instanceID);
}

bool Object::IsInstanceIDAvailable(int instanceID)
{
    if (FindObjectByInstanceID(instanceID) != nullptr)
        return true;
    const PersistentObjectHooks& hooks = GetPersistentObjectHooks();
    return hooks.isObjectAvailable != nullptr && instanceID > 0 && hooks.isObjectAvailable(instanceID);
}

void Object::FilterLoadedInstanceIDs(int* instanceIDs, int count)
{
    for (int i = 0; i < count; ++i)
        if (FindObjectByInstanceID(instanceIDs[i]) != nullptr)
            instanceIDs[i] = 0;
}

void Object::ResetRunTimeInstanceIDCounter()
{
    Mutex::AutoLock lock(ObjectMutex());
    if (g_LowestRunTimeInstanceID >= -9999)
        g_LowestRunTimeInstanceID = -10000;
}

size_t Object::GetLoadedObjectCount()
{
    Mutex::AutoLock lock(ObjectMutex());
    return g_IDToObject == nullptr ? 0 : g_IDToObject->size();
}

namespace
{
template<class Visit>
int VisitDerivedObjects(int classID, Visit visit)
{
    Mutex::AutoLock lock(ObjectMutex());
    if (g_IDToObject == nullptr)
        return 0;
    // The class test reads every object, and the map hands them out in hash
    // order, scattered over the heap: with a large scene nearly every read is
    // a miss to memory. The objects are taken from the map first and each is
    // fetched a few entries ahead of its test, so the misses overlap.
    std::vector<Object*, StlAllocatorWithLabel<Object*, kMemTempAlloc>> objects;
    objects.reserve(g_IDToObject->size());
    for (const auto& entry : *g_IDToObject)
        if (entry.second != nullptr)
            objects.push_back(entry.second);
    constexpr size_t kLookAhead = 16;
    int found = 0;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        if (i + kLookAhead < objects.size())
            __builtin_prefetch(objects[i + kLookAhead]);
        Object* object = objects[i];
        if (IsDerivedFrom(object->GetCachedClassID(), classID))
        {
            visit(object);
            ++found;
        }
    }
    return found;
}
}

void Object::CollectLiveObjects(LiveObjectList& output)
{
    Mutex::AutoLock lock(ObjectMutex());
    if (g_IDToObject == nullptr)
        return;
    const size_t start = output.size();
    output.reserve(start + g_IDToObject->size());
    for (const auto& entry : *g_IDToObject)
        if (entry.second != nullptr)
            output.push_back(LiveObject{entry.second, 0, entry.first});
    // Each object is read once, fetched a few entries ahead (see above).
    constexpr size_t kLookAhead = 16;
    for (size_t i = start; i < output.size(); ++i)
    {
        if (i + kLookAhead < output.size())
            __builtin_prefetch(output[i + kLookAhead].object);
        output[i].packedWord = output[i].object->GetPackedWord();
    }
}

int Object::FindAllDerivedObjectIDs(int classID, std::vector<int>* output, bool sort)
{
    size_t start = output != nullptr ? output->size() : 0;
    int found = VisitDerivedObjects(classID, [&](Object* o) {
        if (output != nullptr)
            output->push_back(o->GetInstanceID());
    });
    if (sort && output != nullptr && found > 0)
        std::sort(output->begin() + ptrdiff_t(start), output->end());
    return found;
}

int Object::FindObjectsOfType(int classID, std::vector<Object*>* output, bool sort)
{
    size_t start = output != nullptr ? output->size() : 0;
    int found = VisitDerivedObjects(classID, [&](Object* o) {
        if (output != nullptr)
            output->push_back(o);
    });
    if (sort && output != nullptr && found > 0)
        std::sort(output->begin() + ptrdiff_t(start), output->end(), std::less<Object*>());
    return found;
}
