#include "Runtime/Objects/LoadedObjectAwakeQueue.h"
#include "Runtime/Core/Mutex.h"
#include "Runtime/Objects/BaseObject.h"
#include <algorithm>

namespace
{
ScriptExecutionOrderFunction g_ExecutionOrder = nullptr;

int ExecutionOrderOf(int instanceID)
{
    Object* object = Object::FindObjectByInstanceID(instanceID);
    if (object == nullptr || object->GetCachedClassID() != 114 || g_ExecutionOrder == nullptr)
        return 0;
    return g_ExecutionOrder(object);
}
}

void SetScriptExecutionOrderFunction(ScriptExecutionOrderFunction function) { g_ExecutionOrder = function; }

LoadedObjectAwakeQueue::LoadedObjectAwakeQueue(MemoryLabel label)
    : m_Buckets{EntryList(StlAllocatorWithRuntimeLabel<Entry>(label)), EntryList(StlAllocatorWithRuntimeLabel<Entry>(label)),
                EntryList(StlAllocatorWithRuntimeLabel<Entry>(label)), EntryList(StlAllocatorWithRuntimeLabel<Entry>(label)),
                EntryList(StlAllocatorWithRuntimeLabel<Entry>(label)), EntryList(StlAllocatorWithRuntimeLabel<Entry>(label)),
                EntryList(StlAllocatorWithRuntimeLabel<Entry>(label)), EntryList(StlAllocatorWithRuntimeLabel<Entry>(label))}
{
    static_assert(kBucketCount == 8, "one initialiser per bucket");
}

LoadedObjectAwakeQueue::~LoadedObjectAwakeQueue() = default;

int LoadedObjectAwakeQueue::GetBucketOfClass(int classID)
{
    switch (classID)
    {
        case 95: return 5;
        case 114: return 7;
        case 156: return 6;
        case 50:
        case 54: return 2;
        case 1: return 4;
        case 223: return 3;
        default: break;
    }
    if (IsDerivedFrom(classID, 2))
        return 4;
    if (IsDerivedFrom(classID, 9))
        return 0;
    return 1;
}

void LoadedObjectAwakeQueue::Reserve(int count)
{
    for (auto& bucket : m_Buckets)
        bucket.reserve(size_t(count));
}

void LoadedObjectAwakeQueue::Add(Object& object)
{
    int classID = object.GetCachedClassID();
    m_Buckets[GetBucketOfClass(classID)].push_back(Entry{&object, object.GetInstanceID(), classID});
}

void LoadedObjectAwakeQueue::AwakeAll(int awakeMode)
{
    for (int bucket = 0; bucket < kBucketCount; ++bucket)
        AwakeBucket(bucket, awakeMode);
}

void LoadedObjectAwakeQueue::AwakeAllInExecutionOrder(int awakeMode)
{
    for (int bucket = 0; bucket < kBucketCount; ++bucket)
    {
        EntryList& entries = m_Buckets[bucket];
        if (bucket == 7)
        {
            std::vector<std::pair<int, Entry>> ordered;
            ordered.reserve(entries.size());
            for (const Entry& e : entries)
                ordered.emplace_back(ExecutionOrderOf(e.instanceID), e);
            std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
                if (a.first != b.first)
                    return a.first < b.first;
                return a.second.instanceID > b.second.instanceID;
            });
            for (size_t i = 0; i < entries.size(); ++i)
                entries[i] = ordered[i].second;
        }
        // Awaking may destroy queued objects, so each is looked up again.
        for (size_t i = 0; i < entries.size(); ++i)
            if (Object* object = Object::FindObjectByInstanceID(entries[i].instanceID))
                object->AwakeFromLoad(awakeMode);
    }
}

void LoadedObjectAwakeQueue::AwakeBucket(int bucket, int awakeMode)
{
    EntryList& entries = m_Buckets[bucket];
    const auto byID = [](const Entry& a, const Entry& b) { return a.instanceID < b.instanceID; };
    // A file's objects are queued in ascending ID order, and a queue woken
    // again is already sorted: the merge sort would still copy every entry
    // log n times over.
    if (!std::is_sorted(entries.begin(), entries.end(), byID))
        std::stable_sort(entries.begin(), entries.end(), byID);
    // The objects lie apart on the heap: each is fetched a few entries
    // before its awake, so that the misses of a large batch overlap. A
    // destroyed entry's address is only prefetched, never read.
    constexpr size_t kAhead = 8;
    constexpr size_t kPrefetchBytes = 256;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (i + kAhead < entries.size())
        {
            // An awake reads the object's header and, for a transform, its
            // links at the far end: the first lines of the object.
            const char* ahead = reinterpret_cast<const char*>(entries[i + kAhead].object);
            for (size_t offset = 0; offset < kPrefetchBytes; offset += 64)
                __builtin_prefetch(ahead + offset);
        }
        if (Object* object = Object::FindObjectByInstanceID(entries[i].instanceID))
            object->AwakeFromLoad(awakeMode);
    }
}

void LoadedObjectAwakeQueue::ClearBucket(int bucket)
{
    EntryList(m_Buckets[bucket].get_allocator()).swap(m_Buckets[bucket]);
}

void LoadedObjectAwakeQueue::Clear()
{
    for (int bucket = 0; bucket < kBucketCount; ++bucket)
        ClearBucket(bucket);
}

void LoadedObjectAwakeQueue::RegisterInstanceIDs()
{
    Object::LockObjectCreation();
    // Registering reads each object's ID: fetched a few entries ahead (see AwakeBucket).
    constexpr size_t kAhead = 8;
    for (auto& bucket : m_Buckets)
        for (size_t i = 0; i < bucket.size(); ++i)
        {
            if (i + kAhead < bucket.size())
                __builtin_prefetch(bucket[i + kAhead].object);
            Object::RegisterInstanceIDNoLock(bucket[i].object);
        }
    Object::UnlockObjectCreation();
}

void LoadedObjectAwakeQueue::RemoveDestroyed()
{
    for (auto& bucket : m_Buckets)
        bucket.erase(std::remove_if(bucket.begin(), bucket.end(),
                         [](const Entry& e) { return Object::FindObjectByInstanceID(e.instanceID) != e.object; }),
            bucket.end());
}
