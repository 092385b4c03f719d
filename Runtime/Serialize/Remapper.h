#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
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
    // False with (-1, 0) for an ID that is neither recorded nor preallocated.
    bool InstanceIDToFileIdentifier(int32_t instanceID, int32_t& fileIndex, int32_t& localIdentifier) const;
    void Remove(int32_t instanceID);
    bool IsKnown(int32_t instanceID) const;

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
    MemoryPool m_Pool;
    std::map<FileIdentifier, int32_t, std::less<FileIdentifier>, NodePoolAllocator<std::pair<const FileIdentifier, int32_t>>> m_FileToID;
    std::map<int32_t, FileIdentifier, std::less<int32_t>, NodePoolAllocator<std::pair<const int32_t, FileIdentifier>>> m_IDToFile;
    int32_t m_NextInstanceID = 0;
    int32_t m_PreallocatedStart = 0;
    int32_t m_PreallocatedEnd = 0;
    int32_t m_PreallocatedFile = -1;
};
