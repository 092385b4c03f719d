/*
 * Translates between (file index, local identifier) pairs and instance IDs in both directions. A
 * pair is answered by arithmetic from the preallocated range, else from the hash index, else from
 * the ordered map, where a new pair is recorded under the next counter value. The forward map, the
 * reverse map and the hash index describe the same pairs, so recording and removing must update
 * them together. The range and the recorded IDs draw on one counter that is not lowered, which
 * keeps the two from overlapping.
 */
#include "Runtime/Serialize/Remapper.h"
#include <algorithm>
#include "Runtime/Core/Hash.h"
#include "Runtime/Core/LogAssert.h"

namespace
{
// Both maps take their nodes from one pool with one block size, so a block has to fit the larger
// node type.
constexpr int kRemapperBlockSize = std::max(TreeNodePoolBlockSize<std::pair<const Remapper::FileIdentifier, int32_t>>(),
    TreeNodePoolBlockSize<std::pair<const int32_t, Remapper::FileIdentifier>>());

// Pairs of negative file indices stay out of the index, so these two keys
// never name one there.
constexpr Remapper::FileIdentifier kEmptyKey(INT32_MIN, INT32_MIN);
constexpr Remapper::FileIdentifier kDeletedKey(INT32_MIN, INT32_MIN + 1);
}

size_t Remapper::FileIdentifierHash::operator()(const FileIdentifier& key) const
{
    const IntegerHash hash;
    // The multiplier tells the two halves apart: with a plain XOR, (3, 5) and (5, 3) would collide
    // and a pair of equal numbers would hash to 0.
    return hash(key.second) ^ (hash(key.first) * 0x9E3779B1u);
}

Remapper::Remapper()
    : m_Pool(false, "Remapper pool", kRemapperBlockSize, kPersistentPoolChunkSize, kMemPoolAlloc)
    , m_FileToID(NodePoolAllocator<std::pair<const FileIdentifier, int32_t>>(&m_Pool))
    , m_IDToFile(NodePoolAllocator<std::pair<const int32_t, FileIdentifier>>(&m_Pool))
{
    // dense_hash_map requires the empty key before its first use and a different deleted key
    // before erase, which Remove calls.
    m_FileIndex.set_empty_key(kEmptyKey);
    m_FileIndex.set_deleted_key(kDeletedKey);
}

int32_t Remapper::FileIdentifierToInstanceID(int32_t fileIndex, int32_t localIdentifier)
{
    if (fileIndex == -1)
        return 0;
    if (fileIndex == m_PreallocatedFile && localIdentifier >= 0)
    {
        // With start 102, local identifier 3 gives 108. An identifier past the range end falls
        // through and gets a recorded ID instead.
        int64_t id = int64_t(m_PreallocatedStart) + 2 * int64_t(localIdentifier);
        if (id <= m_PreallocatedEnd)
            return int32_t(id);
    }
    const FileIdentifier key(fileIndex, localIdentifier);
    if (fileIndex >= 0)
    {
        auto found = m_FileIndex.find(key);
        if (found != m_FileIndex.end())
            return found->second;
    }
    auto position = m_FileToID.lower_bound(key);
    return FindOrRecord(key, position);
}

int32_t Remapper::FindOrRecord(const FileIdentifier& key, FileToIDMap::iterator& position)
{
    if (position != m_FileToID.end() && position->first == key)
        return position->second;
    // Adding 2 to a counter above INT32_MAX - 2 would overflow, so the caller gets 0 and neither
    // the containers nor position change.
    if (m_NextInstanceID > INT32_MAX - 2)
    {
        ErrorString("No instance IDs are left for objects of serialized files.");
        return 0;
    }
    m_NextInstanceID += 2;
    position = m_FileToID.emplace_hint(position, key, m_NextInstanceID);
    if (key.first >= 0)
        m_FileIndex[key] = m_NextInstanceID;
    // No recorded ID is above the last one handed out, so the new one goes at
    // the end without a search.
    m_IDToFile.emplace_hint(m_IDToFile.end(), m_NextInstanceID, key);
    return m_NextInstanceID;
}

void Remapper::FileIdentifiersToInstanceIDs(int32_t fileIndex, const int32_t* localIdentifiers, size_t count, int32_t* instanceIDs)
{
    // How far the walk steps along the map before a search is cheaper.
    constexpr int kMaxSteps = 8;
    // After each pair: the first entry above it.
    auto position = m_FileToID.end();
    FileIdentifier previous;
    bool walking = false;
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t local = localIdentifiers[i];
        if (fileIndex == -1 || (fileIndex == m_PreallocatedFile && local >= 0))
        {
            // The range answers, or the map records the pair away from the walk.
            instanceIDs[i] = FileIdentifierToInstanceID(fileIndex, local);
            walking = false;
            continue;
        }
        const FileIdentifier key(fileIndex, local);
        // A repeated or lower identifier needs a new search, since position already stands past
        // it.
        if (walking && previous < key)
        {
            for (int steps = 0; steps < kMaxSteps && position != m_FileToID.end() && position->first < key; ++steps)
                ++position;
            if (position != m_FileToID.end() && position->first < key)
                position = m_FileToID.lower_bound(key);
        }
        else
            position = m_FileToID.lower_bound(key);
        instanceIDs[i] = FindOrRecord(key, position);
        // FindOrRecord can fail and leave position at another entry, so the walk steps on only
        // from the pair itself.
        if (position != m_FileToID.end() && position->first == key)
            ++position;
        previous = key;
        walking = true;
    }
}

bool Remapper::InstanceIDToFileIdentifier(int32_t instanceID, int32_t& fileIndex, int32_t& localIdentifier) const
{
    if (IsPreallocated(instanceID))
    {
        fileIndex = m_PreallocatedFile;
        // Reverses start + 2 x l: with start 102, ID 108 gives (108 - 102) / 2 = 3.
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
    // Both erasures below read the key through the reverse entry, so that entry has to go last.
    // The counter stays as it is, so the removed ID is not handed out again.
    if (found->second.first >= 0)
        m_FileIndex.erase(found->second);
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
    // With the counter at 100 and a highest identifier of 5, the range is 102 to 112 and the next
    // recorded ID is 114.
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
    // Without the -1 test, ID 0 would match the cleared range of 0 to 0.
    return m_PreallocatedFile != -1 && instanceID >= m_PreallocatedStart && instanceID <= m_PreallocatedEnd;
}

void Remapper::SetMinimumNextInstanceID(int32_t minimum)
{
    // Lowering the counter could hand out IDs already in use. A minimum of 100 makes the next
    // recorded ID 102.
    if (m_NextInstanceID < minimum)
        m_NextInstanceID = minimum;
}
