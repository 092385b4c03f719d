// Bulk loading on the loading thread and the main thread's integration of
// what it read. Objects read here stay out of the instance-ID map until the
// main thread registers them and calls their AwakeFromLoad.
#include <algorithm>
#include <chrono>
#include <vector>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/Thread.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/LoadedObjectAwakeQueue.h"
#include "Runtime/Objects/LoadedObjectLinks.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"

namespace
{
double SteadyTimeSinceStartup()
{
    static const std::chrono::steady_clock::time_point s_Start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - s_Start).count();
}

std::atomic<PersistentManager::TimeFunction> g_TimeFunction{&SteadyTimeSinceStartup};

double Now()
{
    return g_TimeFunction.load(std::memory_order_relaxed)();
}
}

void PersistentManager::SetTimeFunction(TimeFunction function)
{
    g_TimeFunction.store(function != nullptr ? function : &SteadyTimeSinceStartup, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// The thread-loaded list

PersistentManager::ThreadLoadedEntry* PersistentManager::AddObjectBeingLoadedNoLock(int32_t instanceID)
{
    // One entry per ID: a list that names an ID twice reads it once. A file's
    // new IDs come in ascending order, so most go at the end without a search.
    auto position = m_ThreadLoadedMap.end();
    if (!m_ThreadLoadedMap.empty() && !(m_ThreadLoadedMap.rbegin()->first < instanceID))
    {
        position = m_ThreadLoadedMap.lower_bound(instanceID);
        if (position != m_ThreadLoadedMap.end() && position->first == instanceID)
            return nullptr;
    }
    ThreadLoadedEntry* entry = new (m_EntryPool.Allocate()) ThreadLoadedEntry();
    entry->instanceID = instanceID;
    m_ThreadLoaded.PushBack(*entry);
    m_ThreadLoadedMap.emplace_hint(position, instanceID, entry);
    ++m_ThreadLoadedCount;
    return entry;
}

PersistentManager::ThreadLoadedEntry* PersistentManager::AddObjectBeingLoaded(int32_t instanceID)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    return AddObjectBeingLoadedNoLock(instanceID);
}

void PersistentManager::RemoveEntryNoLock(ThreadLoadedEntry& entry)
{
    m_ThreadLoadedMap.erase(entry.instanceID);
    entry.RemoveFromList();
    entry.~ThreadLoadedEntry();
    m_EntryPool.Deallocate(&entry);
    --m_ThreadLoadedCount;
    if (m_ThreadLoaded.empty())
    {
        {
            std::lock_guard<std::mutex> drained(m_DrainedMutex);
            ++m_DrainedCount;
        }
        m_Drained.notify_all();
    }
}

Object* PersistentManager::FindObjectBeingLoaded(int32_t instanceID)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    auto found = m_ThreadLoadedMap.find(instanceID);
    return found != m_ThreadLoadedMap.end() ? found->second->object : nullptr;
}

bool PersistentManager::IsInstanceIDBeingLoaded(int32_t instanceID)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    return m_ThreadLoadedMap.count(instanceID) != 0 || m_OutOfOrderLoaded.count(instanceID) != 0;
}

bool PersistentManager::HasThreadLoadedObjects()
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    return !m_ThreadLoaded.empty();
}

void PersistentManager::FilterAlreadyLoading(int32_t* instanceIDs, int count)
{
    {
        Mutex::AutoLock lock(m_IntegrationMutex);
        for (int i = 0; i < count; ++i)
            if (m_ThreadLoadedMap.count(instanceIDs[i]) != 0)
                instanceIDs[i] = 0;
    }
    Object::LockObjectCreation();
    Object::FilterLoadedInstanceIDs(instanceIDs, count);
    Object::UnlockObjectCreation();
}

// ---------------------------------------------------------------------------
// Loading side

void PersistentManager::ReadThreadedIntoEntry(SerializedFile& file, int32_t localIdentifier, int32_t instanceID, bool persistent,
    ThreadLoadedEntry& entry)
{
    Object* object = nullptr;
    bool changedLayout = false;
    // Made before its fields are read, so that an object those fields read
    // and that refers back to this one gets it rather than none.
    if (file.IsAvailable(localIdentifier))
        object = Object::Produce(file.GetClassIDOfObject(localIdentifier), instanceID, kMemBaseObject, kCreateObjectFromNonMainThread);
    {
        Mutex::AutoLock lock(m_IntegrationMutex);
        entry.reading = object;
    }
    file.ReadObject(localIdentifier, instanceID, kCreateObjectFromNonMainThread, persistent, &changedLayout, object);
    if (object != nullptr)
        object->AwakeOnLoadingThread();
    // Published under the mutex that the main thread integrates under.
    Mutex::AutoLock lock(m_IntegrationMutex);
    entry.object = object;
    entry.changedLayout = changedLayout;
    entry.completed.store(true, std::memory_order_release);
}

Object* PersistentManager::ReadObjectThreaded(int32_t instanceID)
{
    Mutex::AutoLock lock(m_MainMutex);
    {
        Mutex::AutoLock integration(m_IntegrationMutex);
        auto found = m_ThreadLoadedMap.find(instanceID);
        if (found != m_ThreadLoadedMap.end())
            return found->second->object != nullptr ? found->second->object : found->second->reading;
    }
    // An ID that is already live must not get a second object.
    if (Object* live = Object::FindObjectByInstanceIDLocked(instanceID))
        return live;

    int32_t fileIndex = -1;
    int32_t localIdentifier = 0;
    if (!m_Remapper->InstanceIDToFileIdentifier(instanceID, fileIndex, localIdentifier))
        return nullptr;
    SerializedFile* file = OpenFileStream(fileIndex);
    if (file == nullptr)
        return nullptr;

    PushActiveFile(fileIndex);
    ThreadLoadedEntry* entry;
    {
        Mutex::AutoLock integration(m_IntegrationMutex);
        entry = AddObjectBeingLoadedNoLock(instanceID);
        m_OutOfOrderLoaded.insert(instanceID);
    }
    const bool persistent = !m_Remapper->IsPreallocated(instanceID);
    ReadThreadedIntoEntry(*file, localIdentifier, instanceID, persistent, *entry);
    PopActiveFile();
    Mutex::AutoLock integration(m_IntegrationMutex);
    return entry->object;
}

void PersistentManager::LoadObjectsThreaded(const int32_t* instanceIDs, int count, LoadProgress& progress)
{
    if (count <= 0 || instanceIDs == nullptr)
        return;
    Mutex::AutoLock lock(m_MainMutex);
    std::vector<int32_t, StlAllocatorWithLabel<int32_t, kMemSerialization>> ids(instanceIDs, instanceIDs + count);
    FilterAlreadyLoading(ids.data(), count);

    for (int32_t instanceID : ids)
    {
        if (instanceID == 0)
        {
            progress.Step();
            continue;
        }
        ThreadLoadedEntry* entry = nullptr;
        int32_t fileIndex = -1;
        int32_t localIdentifier = 0;
        SerializedFile* file = nullptr;
        {
            Mutex::AutoLock integration(m_IntegrationMutex);
            if (m_OutOfOrderLoaded.count(instanceID) != 0)
            {
                progress.Step();
                continue;
            }
        }
        if (m_Remapper->InstanceIDToFileIdentifier(instanceID, fileIndex, localIdentifier))
            file = OpenFileStream(fileIndex);
        if (file == nullptr)
        {
            progress.Step();
            continue;
        }
        PushActiveFile(fileIndex);
        entry = AddObjectBeingLoaded(instanceID);
        if (entry != nullptr)
            ReadThreadedIntoEntry(*file, localIdentifier, instanceID, true, *entry);
        progress.Step();
        PopActiveFile();
    }

    Mutex::AutoLock integration(m_IntegrationMutex);
    m_OutOfOrderLoaded.clear();
}

bool PersistentManager::LoadFileCompletelyThreaded(const std::string& path, const int32_t* localIdentifiers, int32_t* instanceIDsOut,
    int count, bool preallocateIDs, LoadProgress& progress)
{
    Mutex::AutoLock lock(m_MainMutex);
    const int fileIndex = InsertPathName(path, true);
    SerializedFile* file = OpenFileStream(fileIndex);
    if (file == nullptr)
        return true;

    std::vector<int32_t, StlAllocatorWithLabel<int32_t, kMemSerialization>> locals;
    if (count == -1 || localIdentifiers == nullptr)
    {
        std::vector<int32_t> all;
        file->GetAllFileIDs(all);
        locals.assign(all.begin(), all.end());
        progress.total += float(locals.size());
    }
    else if (count > 0)
        locals.assign(localIdentifiers, localIdentifiers + count);
    const size_t n = locals.size();
    std::vector<int32_t, StlAllocatorWithLabel<int32_t, kMemSerialization>> ids(n, 0);

    bool preallocated = false;
    if (preallocateIDs)
    {
        // The range covers every local identifier of the file, so references
        // between its objects resolve inside it.
        int32_t highest = 0;
        int32_t lowest = 0;
        for (const SerializedObjectInfo& info : file->GetObjects())
        {
            highest = std::max(highest, info.localIdentifier);
            lowest = std::min(lowest, info.localIdentifier);
        }
        int32_t start = 0;
        // A negative identifier would land below the range, on IDs handed out
        // before; one too large for the range would overflow it.
        if (lowest >= 0 && m_Remapper->PreallocateRange(fileIndex, highest, start))
        {
            preallocated = true;
            for (size_t i = 0; i < n; ++i)
                ids[i] = (locals[i] >= 0 && locals[i] <= highest) ? start + 2 * locals[i] : 0;
        }
        else
            ErrorString("The file '" + path + "' has local identifiers outside the range of preallocated instance IDs; it is loaded with regular instance IDs.");
    }
    if (!preallocated)
    {
        m_Remapper->FileIdentifiersToInstanceIDs(fileIndex, locals.data(), n, ids.data());
        FilterAlreadyLoading(ids.data(), int(n));
    }

    PushActiveFile(fileIndex);
    for (size_t i = 0; i < n; ++i)
    {
        const int32_t instanceID = ids[i];
        ThreadLoadedEntry* entry = nullptr;
        if (instanceID != 0)
        {
            Mutex::AutoLock integration(m_IntegrationMutex);
            if (m_OutOfOrderLoaded.count(instanceID) == 0)
                entry = AddObjectBeingLoadedNoLock(instanceID);
        }
        if (entry != nullptr)
            ReadThreadedIntoEntry(*file, locals[i], instanceID, !preallocated, *entry);
        progress.Step();
    }
    PopActiveFile();
    {
        Mutex::AutoLock integration(m_IntegrationMutex);
        m_OutOfOrderLoaded.clear();
    }
    if (preallocated)
        m_Remapper->ClearPreallocatedRange();
    if (instanceIDsOut != nullptr)
        std::copy(ids.begin(), ids.end(), instanceIDsOut);
    return false;
}

void PersistentManager::AllowIntegrationAndWait()
{
    {
        Mutex::AutoLock lock(m_IntegrationMutex);
        m_ThreadLoadedRepaired = false;
        m_AllowIntegration.store(true, std::memory_order_release);
    }
    for (;;)
    {
        uint64_t seen = 0;
        {
            std::lock_guard<std::mutex> drained(m_DrainedMutex);
            seen = m_DrainedCount;
        }
        {
            Mutex::AutoLock lock(m_IntegrationMutex);
            if (m_ThreadLoaded.empty())
                break;
        }
        // Woken when the main thread takes the last object; the time limit
        // only bounds a wait whose wake-up went astray.
        std::unique_lock<std::mutex> drained(m_DrainedMutex);
        m_Drained.wait_for(drained, std::chrono::milliseconds(100), [&] { return m_DrainedCount != seen; });
    }
    Mutex::AutoLock lock(m_IntegrationMutex);
    m_AllowIntegration.store(false, std::memory_order_release);
}

// ---------------------------------------------------------------------------
// Integration side

void PersistentManager::IntegrateEntryAndUnlock(Object* object)
{
    if (object != nullptr)
        Object::RegisterInstanceID(object);
    // Awake code may load further objects, which needs this mutex.
    m_IntegrationMutex.Unlock();
    if (object != nullptr)
        object->AwakeFromLoad(kDidLoadFromDisk);
}

void PersistentManager::RepairThreadLoadedLinksNoLock()
{
    if (m_ThreadLoadedRepaired)
        return;
    for (const ThreadLoadedEntry& entry : m_ThreadLoaded)
        if (!entry.completed.load(std::memory_order_acquire))
            return;
    m_ThreadLoadedRepaired = true;

    // The batch wakes one object at a time over several frames, so a game
    // object and its components would otherwise wake before anything saw
    // that their links disagree. Registered early, they are found by the
    // repair; registering again at integration changes nothing.
    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    std::vector<int32_t> entryIDs;
    for (ThreadLoadedEntry& entry : m_ThreadLoaded)
    {
        if (entry.object != nullptr)
        {
            queue.Add(*entry.object);
            entryIDs.push_back(entry.instanceID);
        }
    }
    queue.RegisterInstanceIDs();
    RepairLoadedObjectLinks(queue);

    // What the repair destroyed leaves the batch, by ID: a destroyed
    // object's memory may already hold one the repair made.
    for (int32_t id : entryIDs)
    {
        auto found = m_ThreadLoadedMap.find(id);
        if (found != m_ThreadLoadedMap.end() && Object::FindObjectByInstanceID(id) != found->second->object)
            RemoveEntryNoLock(*found->second);
    }
    // What it made (a missing transform) wakes before the rest of its game
    // object, as a transform does when it comes first in the file.
    std::sort(entryIDs.begin(), entryIDs.end());
    for (int bucket = 0; bucket < LoadedObjectAwakeQueue::kBucketCount; ++bucket)
        for (int i = 0; i < queue.GetBucketSize(bucket); ++i)
        {
            const LoadedObjectAwakeQueue::Entry& made = queue.GetEntry(bucket, i);
            if (!std::binary_search(entryIDs.begin(), entryIDs.end(), made.instanceID))
                made.object->AwakeFromLoad(kDidLoadFromDisk);
        }
}

void PersistentManager::IntegrateThreadedObjects(float timeLimitSeconds)
{
    if (!m_AllowIntegration.load(std::memory_order_acquire))
        return;
    if (!m_IntegrationMutex.TryLock())
        return;
    if (!m_ThreadLoaded.empty() && m_AllowIntegration.load(std::memory_order_acquire))
    {
        RepairThreadLoadedLinksNoLock();
        const double start = Now();
        do
        {
            ThreadLoadedEntry& entry = static_cast<ThreadLoadedEntry&>(*m_ThreadLoaded.FirstElement());
            if (!entry.completed.load(std::memory_order_acquire))
            {
                ErrorString("Stalling Integration because ThreadAwake for object is not completed");
                break;
            }
            Object* object = entry.object;
            RemoveEntryNoLock(entry);
            IntegrateEntryAndUnlock(object);
            // The flag is read again under the lock: the loading thread may
            // have closed integration and queued its next file's objects
            // while this thread was awaking the last one.
            if (!m_IntegrationMutex.TryLock())
                return;
            if (!m_AllowIntegration.load(std::memory_order_acquire))
                break;
        } while (!m_ThreadLoaded.empty() && Now() - start <= double(timeLimitSeconds));
    }
    m_IntegrationMutex.Unlock();
}

Object* PersistentManager::ActivateThreadLoadedObject(int32_t instanceID)
{
    m_IntegrationMutex.Lock();
    auto found = m_ThreadLoadedMap.find(instanceID);
    if (found == m_ThreadLoadedMap.end())
    {
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    ThreadLoadedEntry& entry = *found->second;
    if (!entry.completed.load(std::memory_order_acquire))
    {
        ErrorString("Internal thread activation error. Activating object that has not been fully thread loaded.");
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    Object* object = entry.object;
    RemoveEntryNoLock(entry);
    IntegrateEntryAndUnlock(object);
    return object;
}

void PersistentManager::MoveThreadedObjectsToAwakeQueue(LoadedObjectAwakeQueue& queue)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    queue.Reserve(m_ThreadLoadedCount);
    // Queuing reads each object's class; the objects lie scattered over the
    // heap, so the one a few entries on is fetched meanwhile. The entries
    // ahead stay in the list until their turn.
    constexpr int kAhead = 8;
    const ListElement* ahead = m_ThreadLoaded.FirstElement();
    for (int i = 0; i < kAhead && ahead != m_ThreadLoaded.Root(); ++i)
        ahead = ahead->GetNext();
    while (!m_ThreadLoaded.empty())
    {
        if (ahead != m_ThreadLoaded.Root())
        {
            __builtin_prefetch(static_cast<const ThreadLoadedEntry*>(ahead)->object);
            ahead = ahead->GetNext();
        }
        ThreadLoadedEntry& entry = static_cast<ThreadLoadedEntry&>(*m_ThreadLoaded.FirstElement());
        if (entry.object != nullptr)
            queue.Add(*entry.object);
        RemoveEntryNoLock(entry);
    }
}

void PersistentManager::IntegrateAllThreadedObjects()
{
    LoadedObjectAwakeQueue queue(kMemSerialization);
    MoveThreadedObjectsToAwakeQueue(queue);
    queue.RegisterInstanceIDs();
    RepairLoadedObjectLinks(queue);
    // Class group by class group, each in ascending instance-ID order.
    queue.AwakeAll(kDidLoadFromDisk);
    queue.Clear();
}
