/*
 * Keeps the tag records of all files in one map keyed by the path text, reached through Vx2Cache's
 * static functions. Paths are compared as plain strings, so two spellings of one path get separate
 * entries. The map takes no lock, so callers on several threads must order their own calls.
 */
#include "Libraries/Vaultkeep/Vx2Cache.h"

namespace
{
std::map<std::string, Vx2CachedFile>& FileCaches()
{
    // Built on the first call, so other static initialisers can use the cache whatever order they
    // run in.
    static std::map<std::string, Vx2CachedFile> caches;
    return caches;
}
}

void Vx2CachedFile::AddTag(const std::string& tag, int64_t position, int64_t settingsPosition, int64_t nextTagPosition)
{
    Vx2Tag record;
    record.tag = tag;
    record.position = position;
    record.settingsPosition = settingsPosition;
    record.nextTagPosition = nextTagPosition;
    record.isNull = false;
    AddTag(record);
}

Vx2Tag Vx2CachedFile::GetTag(const std::string& tag) const
{
    auto it = tagCache.find(tag);
    return it == tagCache.end() ? Vx2Tag() : it->second;
}

bool Vx2CachedFile::RenameTag(const std::string& oldTag, const std::string& newTag)
{
    auto it = tagCache.find(oldTag);
    if (it == tagCache.end())
        return false;
    // Copied first because the erase destroys the record. A record already held under newTag is
    // overwritten.
    Vx2Tag record = it->second;
    tagCache.erase(it);
    tagCache[newTag] = record;
    return true;
}

std::string Vx2CachedFile::ToString() const
{
    std::string text;
    for (const auto& [tag, r] : tagCache)
        text += "{tag:" + r.tag + ", position:" + std::to_string(r.position) + ", settingsPosition:" + std::to_string(r.settingsPosition) +
            ", nextTagPosition:" + std::to_string(r.nextTagPosition) + "}\n";
    return text;
}

Vx2CachedFile* Vx2Cache::GetCachedFile(const std::string& absolutePath)
{
    auto it = FileCaches().find(absolutePath);
    // Adding other paths does not move map entries; the pointer lasts until this path is deleted.
    return it == FileCaches().end() ? nullptr : &it->second;
}

Vx2CachedFile& Vx2Cache::AddNewCachedFile(const std::string& absolutePath)
{
    Vx2CachedFile& entry = FileCaches()[absolutePath];
    entry = Vx2CachedFile();
    return entry;
}

Vx2CachedFile& Vx2Cache::GetOrCreateCachedFile(const std::string& absolutePath)
{
    return FileCaches()[absolutePath];
}

bool Vx2Cache::DeleteCachedFile(const std::string& absolutePath)
{
    return FileCaches().erase(absolutePath) != 0;
}

std::string Vx2Cache::ToString()
{
    std::string text;
    for (const auto& [path, entry] : FileCaches())
        text += "{" + path + ":\n" + entry.ToString() + "\n}\n";
    return text;
}
