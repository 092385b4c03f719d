#include "Runtime/Serialize/Remapper.h"
#include <algorithm>
#include "Runtime/Core/LogAssert.h"

namespace
{
constexpr int kRemapperBlockSize = std::max(TreeNodePoolBlockSize<std::pair<const Remapper::FileIdentifier, int32_t>>(),
    TreeNodePoolBlockSize<std::pair<const int32_t, Remapper::FileIdentifier>>());
}

Remapper::Remapper()
    : m_Pool(false, "Remapper pool", kRemapperBlockSize, kPersistentPoolChunkSize, kMemSerialization)
    , m_FileToID(NodePoolAllocator<std::pair<const FileIdentifier, int32_t>>(&m_Pool))
    , m_IDToFile(NodePoolAllocator<std::pair<const int32_t, FileIdentifier>>(&m_Pool))
{
}

int32_t Remapper::FileIdentifierToInstanceID(int32_t fileIndex, int32_t localIdentifier)
{
    if (fileIndex == -1)
        return 0;
    if (fileIndex == m_PreallocatedFile && localIdentifier >= 0)
    {
        int64_t id = int64_t(m_PreallocatedStart) + 2 * int64_t(localIdentifier);
        if (id <= m_PreallocatedEnd)
            return int32_t(id);
    }
    FileIdentifier key(fileIndex, localIdentifier);
    auto found = m_FileToID.find(key);
    if (found != m_FileToID.end())
        return found->second;
    if (m_NextInstanceID > INT32_MAX - 2)
    {
        ErrorString("No instance IDs are left for objects of serialized files.");
        return 0;
    }
    m_NextInstanceID += 2;
    m_FileToID.emplace(key, m_NextInstanceID);
    m_IDToFile.emplace(m_NextInstanceID, key);
    return m_NextInstanceID;
}

bool Remapper::InstanceIDToFileIdentifier(int32_t instanceID, int32_t& fileIndex, int32_t& localIdentifier) const
{
    if (IsPreallocated(instanceID))
    {
        fileIndex = m_PreallocatedFile;
        localIdentifier = (instanceID - m_PreallocatedStart) / 2;
        return true;
    }
    auto found = m_IDToFile.find(instanceID);
    if (found == m_IDToFile.end())
    {
        fileIndex = -1;
        localIdentifier = 0;
        return false;
    }
    fileIndex = found->second.first;
    localIdentifier = found->second.second;
    return true;
}

void Remapper::Remove(int32_t instanceID)
{
    auto found = m_IDToFile.find(instanceID);
    if (found == m_IDToFile.end())
        return;
    m_FileToID.erase(found->second);
    m_IDToFile.erase(found);
}

bool Remapper::IsKnown(int32_t instanceID) const
{
    return IsPreallocated(instanceID) || m_IDToFile.count(instanceID) != 0;
}

bool Remapper::PreallocateRange(int32_t fileIndex, int32_t highestLocalIdentifier, int32_t& start)
{
    // In 64 bits: the range end is next + 2 + 2 x highest, which a large
    // local identifier read from a file would push past INT32_MAX.
    int64_t first = int64_t(m_NextInstanceID) + 2;
    int64_t last = first + 2 * int64_t(highestLocalIdentifier);
    if (fileIndex < 0 || highestLocalIdentifier < 0 || last > INT32_MAX)
        return false;
    start = int32_t(first);
    m_NextInstanceID = int32_t(last);
    m_PreallocatedStart = int32_t(first);
    m_PreallocatedEnd = int32_t(last);
    m_PreallocatedFile = fileIndex;
    return true;
}

void Remapper::ClearPreallocatedRange()
{
    m_PreallocatedStart = 0;
    m_PreallocatedEnd = 0;
    m_PreallocatedFile = -1;
}

bool Remapper::IsPreallocated(int32_t instanceID) const
{
    return m_PreallocatedFile != -1 && instanceID >= m_PreallocatedStart && instanceID <= m_PreallocatedEnd;
}

void Remapper::SetMinimumNextInstanceID(int32_t minimum)
{
    if (m_NextInstanceID < minimum)
        m_NextInstanceID = minimum;
}
