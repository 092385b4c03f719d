#pragma once
#include <map>
#include <string>
#include <vector>
#include "Runtime/Serialize/PersistentManager.h"

// The persistent manager of the player: files are known by path name. Paths
// that differ only in the case of ASCII letters name one file; the form seen
// first is the one kept.
class PathNamePersistentManager : public PersistentManager
{
public:
    explicit PathNamePersistentManager(int cacheBlockCount);

    int InsertPathName(const std::string& path, bool create) override;
    int InsertPathNameImpl(const std::string& path, bool create);
    std::string PathIDToPathName(int fileIndex) override;

private:
    std::map<std::string, int, std::less<std::string>, StlAllocatorWithLabel<std::pair<const std::string, int>, kMemSerialization>> m_PathToIndex;
    std::vector<std::string, StlAllocatorWithLabel<std::string, kMemSerialization>> m_Paths;
};
