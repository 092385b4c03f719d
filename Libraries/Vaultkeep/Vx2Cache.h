#pragma once
#include <map>
#include <string>
#include "Libraries/Vaultkeep/Vx2Keys.h"

// Tag positions of one file, filled on request so that loads jump to a tag.
class Vx2CachedFile
{
public:
    void AddTag(const Vx2Tag& record) { tagCache[record.tag] = record; }
    void AddTag(const std::string& tag, int64_t position, int64_t settingsPosition, int64_t nextTagPosition);
    bool RemoveTag(const std::string& tag) { return tagCache.erase(tag) != 0; }
    // A null record for a tag that is not cached.
    Vx2Tag GetTag(const std::string& tag) const;
    // False when the old tag is not cached.
    bool RenameTag(const std::string& oldTag, const std::string& newTag);
    std::string ToString() const;

    std::map<std::string, Vx2Tag> tagCache;
};

// Process-wide cache of tag positions per absolute file path. Any change to a
// file drops its entry, so a record never points into an older content.
struct Vx2Cache
{
    static Vx2CachedFile* GetCachedFile(const std::string& absolutePath);
    static Vx2CachedFile& AddNewCachedFile(const std::string& absolutePath);
    static Vx2CachedFile& GetOrCreateCachedFile(const std::string& absolutePath);
    static bool DeleteCachedFile(const std::string& absolutePath);
    static std::string ToString();
};
