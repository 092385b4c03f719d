#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>
#include "Runtime/Core/LinkedList.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/MemoryPool.h"
#include "Runtime/Core/Mutex.h"
#include "Runtime/Serialize/NodePoolAllocator.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Transfer/SerializedReferenceResolver.h"

class Object;
class SerializedFile;
class LoadedObjectAwakeQueue;

// The awake mode of an object read on the main thread.
constexpr int kDidLoadFromDiskOnMainThreadAwakeMode = 1;

// How far a bulk load has come: each object is one step; the output (when
// given) receives done x weight / total, or 1 when the total is 0.
struct LoadProgress
{
    float* output = nullptr;
    // An output another thread reads while the load runs (an operation's
    // progress polled by scripts).
    std::atomic<float>* sharedOutput = nullptr;
    float weight = 1.0f;
    float total = 0.0f;
    float done = 0.0f;
    void Step();
};

// Owner of every serialized file of the running system and of the identity
// of every object that lives in one: file paths get file indices, (file
// index, local identifier) pairs get instance IDs, files open when one of
// their objects is first needed, and references met while a file is read
// are resolved against the file on top of the active-file stack.
//
// Locking: the main mutex guards streams, tables and the remapper, and the
// loading thread holds it for a whole bulk load. The integration mutex guards
// the thread-loaded list and is only ever taken after the main mutex. The
// memory-stream set has its own mutex, taken last.
class PersistentManager : public SerializedReferenceResolver
{
public:
    explicit PersistentManager(int cacheBlockCount);
    ~PersistentManager() override;
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // The pools behind the list of objects the loading thread produced.
    const MemoryPool& GetThreadLoadedEntryPool() const { return m_EntryPool; }
    const MemoryPool& GetThreadLoadedMapPool() const { return m_EntryMapPool; }

    // Path table of the concrete manager (callers hold the main mutex).
    // With create, an unknown path gets the next file index; without, -1.
    virtual int InsertPathName(const std::string& path, bool create) = 0;
    // The path as first given; empty for an unknown index.
    virtual std::string PathIDToPathName(int fileIndex) = 0;

    // Identity and references.
    int32_t GetInstanceIDFromPathAndFileID(const std::string& path, int32_t localIdentifier);
    int32_t FileIDToInstanceIDInActiveFile(int32_t fileID, int32_t pathID);
    int32_t FileIDToInstanceID(int fileIndex, int32_t fileID, int32_t pathID);
    void InstanceIDToFileIDInActiveFile(int32_t instanceID, int32_t& fileID, int32_t& pathID);
    int32_t AddExternalReference(int targetFileIndex);
    void PushActiveFile(int fileIndex);
    void PopActiveFile();
    // Raises the next instance ID of file objects to 10000, so objects loaded
    // after the global managers get IDs above it, and moves the run-time
    // counter below -10000.
    void EnsureMinimumInstanceID();

    // SerializedReferenceResolver: the persistent manager resolves every
    // reference read from or written to a serialized file.
    int32_t FileIDToInstanceID(int32_t fileID, int32_t pathID) override { return FileIDToInstanceIDInActiveFile(fileID, pathID); }
    void InstanceIDToFileID(int32_t instanceID, int32_t& fileID, int32_t& pathID) override
    {
        InstanceIDToFileIDInActiveFile(instanceID, fileID, pathID);
    }

    // Files.
    SerializedFile* OpenFileStream(int fileIndex);
    // Takes no lock: callers hold the main mutex through Lock.
    SerializedFile* GetSerializedFile(const std::string& path);
    bool IsStreamOpen(const std::string& path);
    // An empty real path removes the path's entry.
    void SetPathRemap(const std::string& path, const std::string& realPath);
    std::string RemapToAbsolutePath(const std::string& path);
    bool LoadMemoryBlockStream(const std::string& path, uint8_t** blocks, uint32_t baseOffset, size_t length);
    bool IsFileLoaded(const std::string& path);
    void UnloadStream(const std::string& path);
    void UnloadUnusedStreams();

    // Objects.
    Object* ReadObject(int32_t instanceID);
    // Reads without waking; `read` tells whether the object was read here
    // (false for one already live or integrated from the loading thread).
    Object* ReadObjectNoAwake(int32_t instanceID, bool& read);
    bool ReloadFromDisk(Object* object);
    void MakeObjectUnpersistent(int32_t instanceID, int mode);
    bool IsObjectAvailable(int32_t instanceID);

    void Lock() { m_MainMutex.Lock(); }
    void Unlock() { m_MainMutex.Unlock(); }

    // Loading side, on a thread other than the main thread.
    Object* ReadObjectThreaded(int32_t instanceID);
    void LoadObjectsThreaded(const int32_t* instanceIDs, int count, LoadProgress& progress);
    // True when the file could not be opened. `localIdentifiers` null with
    // count -1 loads every object; `instanceIDsOut` receives the IDs used.
    bool LoadFileCompletelyThreaded(const std::string& path, const int32_t* localIdentifiers, int32_t* instanceIDsOut,
        int count, bool preallocateIDs, LoadProgress& progress);
    void AllowIntegrationAndWait();

    // Queries of the thread-loaded list (any thread).
    Object* FindObjectBeingLoaded(int32_t instanceID);
    bool IsInstanceIDBeingLoaded(int32_t instanceID);
    bool HasThreadLoadedObjects();
    void FilterAlreadyLoading(int32_t* instanceIDs, int count);

    // Integration side, on the main thread.
    void IntegrateThreadedObjects(float timeLimitSeconds);
    Object* ActivateThreadLoadedObject(int32_t instanceID);
    void MoveThreadedObjectsToAwakeQueue(LoadedObjectAwakeQueue& queue);
    // Repairs the links of the whole batch allowed to integrate, once every
    // entry of it is read, before the first of them wakes. Under the
    // integration mutex.
    void RepairThreadLoadedLinksNoLock();
    void IntegrateAllThreadedObjects();

    // The clock that bounds per-frame integration: seconds since start-up.
    // The host shell installs its own; the default is a monotonic clock.
    using TimeFunction = double (*)();
    static void SetTimeFunction(TimeFunction function);

protected:
    // Called by the concrete manager when a new path gets its file index.
    void AppendFileSlot();

private:
    struct FileTable
    {
        // Sorted (key, value) pairs.
        std::vector<std::pair<int32_t, int32_t>, StlAllocatorWithLabel<std::pair<int32_t, int32_t>, kMemSerialization>> pairs;
        bool Find(int32_t key, int32_t& value) const;
        void Set(int32_t key, int32_t value);
    };
    struct ThreadLoadedEntry : public ListElement
    {
        int32_t instanceID = 0;
        Object* object = nullptr;
        // The object while its fields are read, for a reference back to it
        // from an object it reads in turn (a cycle of references); only the
        // loading thread looks at it.
        Object* reading = nullptr;
        bool changedLayout = false;
        std::atomic<bool> completed{false};
    };
    struct CaseInsensitiveLess
    {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    void RegisterExternals(int fileIndex, SerializedFile& file);
    void DestroyStream(int fileIndex);
    bool IsMemoryStreamPath(const std::string& path);
    void ReadThreadedIntoEntry(SerializedFile& file, int32_t localIdentifier, int32_t instanceID, bool persistent,
        ThreadLoadedEntry& entry);
    ThreadLoadedEntry* AddObjectBeingLoadedNoLock(int32_t instanceID);
    ThreadLoadedEntry* AddObjectBeingLoaded(int32_t instanceID);
    void RemoveEntryNoLock(ThreadLoadedEntry& entry);
    void IntegrateEntryAndUnlock(Object* object);

    std::vector<SerializedFile*, StlAllocatorWithLabel<SerializedFile*, kMemSerialization>> m_Streams;
    std::vector<FileTable, StlAllocatorWithLabel<FileTable, kMemSerialization>> m_WriteTables;
    std::vector<FileTable, StlAllocatorWithLabel<FileTable, kMemSerialization>> m_ReadTables;
    Remapper* m_Remapper;
    std::map<std::string, std::string, CaseInsensitiveLess,
        StlAllocatorWithLabel<std::pair<const std::string, std::string>, kMemSerialization>> m_PathRemap;
    int m_CacheBlockCount;
    std::vector<int, StlAllocatorWithLabel<int, kMemSerialization>> m_ActiveFiles;
    std::set<std::string, std::less<std::string>, StlAllocatorWithLabel<std::string, kMemSerialization>> m_MemoryStreamPaths;

    Mutex m_MainMutex;
    Mutex m_IntegrationMutex;
    Mutex m_MemoryStreamMutex;

    // Thread-loaded objects, under the integration mutex.
    std::atomic<bool> m_AllowIntegration{false};
    MemoryPool m_EntryPool;
    MemoryPool m_EntryMapPool;
    List<ThreadLoadedEntry> m_ThreadLoaded;
    std::map<int32_t, ThreadLoadedEntry*, std::less<int32_t>, NodePoolAllocator<std::pair<const int32_t, ThreadLoadedEntry*>>> m_ThreadLoadedMap;
    int m_ThreadLoadedCount = 0;
    // Whether the batch now allowed to integrate had its links repaired.
    bool m_ThreadLoadedRepaired = false;
    // Counts the times the main thread took the last thread-loaded object,
    // so that the loading thread wakes as soon as its batch is in.
    std::mutex m_DrainedMutex;
    std::condition_variable m_Drained;
    uint64_t m_DrainedCount = 0;
    // The objects read for the outermost ReadObject on the main thread, not
    // yet woken; null when no such read is going on.
    std::vector<Object*>* m_ReadingGroup = nullptr;
    std::set<int32_t, std::less<int32_t>, StlAllocatorWithLabel<int32_t, kMemSerialization>> m_OutOfOrderLoaded;
};

PersistentManager* GetPersistentManager();
// Makes the one persistent manager (a PathNamePersistentManager) and installs
// it as the object model's loader and the serialized reference resolver.
PersistentManager* CreatePersistentManager(int cacheBlockCount = 2);
void DestroyPersistentManager();
