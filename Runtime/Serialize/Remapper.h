#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <sparsehash/dense_hash_map>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/MemoryPool.h"
#include "Runtime/Serialize/NodePoolAllocator.h"

// The identity of file objects: each (file index, local identifier) pair gets
// one positive even instance ID, handed out in increasing order, and keeps it
// for as long as the pair is known. One preallocated range can lend a whole
// file a block of IDs (start + 2 x local identifier) without recording them.
// Not locked: the persistent manager's main mutex guards it.
class Remapper
{
public:
    using FileIdentifier = std::pair<int32_t, int32_t>;

    Remapper();
    Remapper(const Remapper&) = delete;
    Remapper& operator=(const Remapper&) = delete;

    // File index -1 gives 0. Otherwise the pair's ID, created when new.
    int32_t FileIdentifierToInstanceID(int32_t fileIndex, int32_t localIdentifier);
    // The same for each of `count` local identifiers of one file, in their
    // order. Identifiers in ascending order (as a file lists its objects) are
    // met in one walk along the map instead of one search each.
    void FileIdentifiersToInstanceIDs(int32_t fileIndex, const int32_t* localIdentifiers, size_t count, int32_t* instanceIDs);
    // False with (-1, 0) for an ID that is neither recorded nor preallocated.
    bool InstanceIDToFileIdentifier(int32_t instanceID, int32_t& fileIndex, int32_t& localIdentifier) const;
    void Remove(int32_t instanceID);
    bool IsKnown(int32_t instanceID) const;
    const MemoryPool& GetNodePool() const { return m_Pool; }

    // Lends the file the IDs start + 2 x l for local identifiers l in
    // 0 .. highestLocalIdentifier and moves the next ID past them. False, with
    // nothing changed, when the range would leave the positive int32 IDs.
    bool PreallocateRange(int32_t fileIndex, int32_t highestLocalIdentifier, int32_t& start);
    void ClearPreallocatedRange();
    bool IsPreallocated(int32_t instanceID) const;
    bool HasPreallocatedRange() const { return m_PreallocatedFile != -1; }

    // The last ID handed out (0 before the first).
    int32_t GetNextInstanceID() const { return m_NextInstanceID; }
    void SetMinimumNextInstanceID(int32_t minimum);
    size_t GetRecordedCount() const { return m_IDToFile.size(); }

private:
    using FileToIDMap = std::map<FileIdentifier, int32_t, std::less<FileIdentifier>, NodePoolAllocator<std::pair<const FileIdentifier, int32_t>>>;
    struct FileIdentifierHash
    {
        size_t operator()(const FileIdentifier& key) const;
    };
    // The pairs of files (index 0 and up) beside the ordered map, one bucket
    // per pair: the references read from a file ask for pairs in no order,
    // and each search of the map would walk a path of nodes spread over the
    // pool.
    using FileIndex = google::dense_hash_map<FileIdentifier, int32_t, FileIdentifierHash, std::equal_to<FileIdentifier>,
        StlAllocatorWithLabel<std::pair<const FileIdentifier, int32_t>, kMemSerialization>>;
    // The pair's ID, recorded at `position` (the first entry not below the
    // pair) when it is new; `position` then names the new entry.
    int32_t FindOrRecord(const FileIdentifier& key, FileToIDMap::iterator& position);

    MemoryPool m_Pool;
    FileToIDMap m_FileToID;
    FileIndex m_FileIndex;
    std::map<int32_t, FileIdentifier, std::less<int32_t>, NodePoolAllocator<std::pair<const int32_t, FileIdentifier>>> m_IDToFile;
    int32_t m_NextInstanceID = 0;
    int32_t m_PreallocatedStart = 0;
    int32_t m_PreallocatedEnd = 0;
    int32_t m_PreallocatedFile = -1;
};
