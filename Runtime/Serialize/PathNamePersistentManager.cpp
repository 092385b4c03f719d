/*
 * Maps path names to file indices and back. A lowercased key finds the index, while the list keeps
 * each path as first given. A new path adds one entry to the map, the list and the base class's
 * per-file slots together, so one index fits all three.
 */
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Core/StringUtilities.h"

namespace
{
std::string ToLowerASCIIPath(const std::string& path)
{
    std::string lowered(path);
    for (char& c : lowered)
        c = ToLowerASCII(c);
    return lowered;
}
}

PathNamePersistentManager::PathNamePersistentManager(int cacheBlockCount)
    : PersistentManager(cacheBlockCount)
{
}

int PathNamePersistentManager::InsertPathName(const std::string& path, bool create)
{
    Lock();
    int index = InsertPathNameImpl(path, create);
    Unlock();
    return index;
}

int PathNamePersistentManager::InsertPathNameImpl(const std::string& path, bool create)
{
    std::string key = ToLowerASCIIPath(path);
    auto found = m_PathToIndex.find(key);
    if (found != m_PathToIndex.end())
        return found->second;
    if (!create)
        return -1;
    // Indices count up from 0 and are not reused: the third distinct path gets 2.
    int index = int(m_Paths.size());
    m_PathToIndex.emplace(std::move(key), index);
    m_Paths.push_back(path);
    AppendFileSlot();
    return index;
}

std::string PathNamePersistentManager::PathIDToPathName(int fileIndex)
{
    Lock();
    std::string path = (fileIndex >= 0 && size_t(fileIndex) < m_Paths.size()) ? m_Paths[size_t(fileIndex)] : std::string();
    Unlock();
    return path;
}
