#pragma once
#include <cstddef>
#include <vector>
#include "Runtime/Core/MemoryLabels.h"
#include "Runtime/Core/StlAllocatorWithRuntimeLabel.h"

class Object;

// Objects waiting for their AwakeFromLoad, in eight buckets by class so that
// managers wake before assets, assets before components and script components
// last.
class LoadedObjectAwakeQueue
{
public:
    static constexpr int kBucketCount = 8;
    struct Entry
    {
        Object* object;
        int instanceID;
        int classID;
    };

    explicit LoadedObjectAwakeQueue(MemoryLabel label);
    ~LoadedObjectAwakeQueue();

    void Reserve(int count);
    void Add(Object& object);
    // Bucket by bucket, each in ascending instance-ID order (loaded files).
    void AwakeAll(int awakeMode);
    // Bucket by bucket in insertion order, except that script components
    // wake in script execution order, higher instance ID first for equal
    // order (activation and clones).
    void AwakeAllInExecutionOrder(int awakeMode);
    void AwakeBucket(int bucket, int awakeMode);
    void ClearBucket(int bucket);
    void Clear();
    // Registers every queued object in the instance-ID map under the object mutex.
    void RegisterInstanceIDs();
    // Drops the entries whose object is no longer the one registered under
    // their instance ID (destroyed since it was queued). Only for queues whose
    // objects were registered.
    void RemoveDestroyed();

    int GetBucketSize(int bucket) const { return int(m_Buckets[bucket].size()); }
    const Entry& GetEntry(int bucket, int index) const { return m_Buckets[bucket][size_t(index)]; }
    static int GetBucketOfClass(int classID);

private:
    using EntryList = std::vector<Entry, StlAllocatorWithRuntimeLabel<Entry>>;
    EntryList m_Buckets[kBucketCount];
};

// The script execution order of a queued script component (0 when none is
// known). The scripting bridge installs it.
using ScriptExecutionOrderFunction = int (*)(Object* scriptComponent);
void SetScriptExecutionOrderFunction(ScriptExecutionOrderFunction function);
