#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "Runtime/Core/Mutex.h"
#include "Runtime/Core/Thread.h"

// Data that was expensive to obtain (downloaded archives, generated texture
// outputs) kept on disk across runs, under the library folder's "TevloCache".
// Entries are folders of files with an "__info" file naming them; they are
// counted against a byte budget and forgotten after 150 days without use.

// Seconds since 1970. Tests replace the clock to age entries; null restores
// the system clock.
using AssetCacheClock = int64_t (*)();
void SetAssetCacheClock(AssetCacheClock clock);
int32_t GetAssetCacheTime();

// The platform's library folder. On this platform it defaults to the user's
// caches folder; an empty folder means unknown and disables the cache.
void SetAssetCacheLibraryFolder(const std::string& folder);
std::string GetAssetCacheLibraryFolder();

// Keeping the info files out of device backups has no counterpart here.
void ExcludePathFromBackup(const std::string& path);

// Empty when the library folder is unknown.
std::string GetCachingRoot();
// A path under the caching root; with create the folder and its parents are
// created and an empty path means that failed. Always empty without a root.
std::string GetCacheFolder(const std::string& subPath, bool create);

// An entry file name from an "__info" file must name something inside its
// entry folder: relative, no ".." piece, no empty name.
bool IsSafeCacheEntryFileName(const std::string& name);

class Cache
{
public:
    struct Entry
    {
        std::string path;
        uint64_t size = 0;
        int32_t version = 0;
        int32_t time = 0;
    };

    static const int32_t kDefaultExpirationDelay = 12960000; // 150 days

    Cache();
    // Stops the scan and waits for it.
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    void Init(const std::string& name);

    std::string GetEntryPath(const std::string& name, bool create) const;
    // Symbolic links inside the folder are not followed.
    static int64_t GetFolderSize(const std::string& path);

    // Bytes written, 0 on failure.
    static int WriteInfoFile(const std::string& folder, const std::vector<std::string>& names, int32_t time);
    static int UpdateTimestamp(const std::string& folder, const std::vector<std::string>& names);
    static bool ReadInfoFile(const std::string& folder, int32_t* outTime, std::vector<std::string>* outNames);
    // The whole text of an entry info file (also what the fuzzer feeds).
    static bool ParseInfoFile(const std::string& text, int32_t* outTime, std::vector<std::string>* outNames);

    bool WriteCacheInfo(bool refresh);
    static bool ReadCacheInfo(const std::string& folder, int32_t& outExpiration, int32_t& outOldest);
    static bool ParseCacheInfo(const std::string& text, int32_t& outExpiration, int32_t& outOldest);

    // Replaces the accounting of an entry already listed for `folder`.
    void AddEntry(const std::string& folder, uint64_t size) { AddEntry(folder, size, false); }
    void TouchEntry(const std::string& folder, int32_t time);
    bool FreeSpace(uint64_t bytes);
    // Deletes the entry folder and its accounting; false, with both left as
    // they are, when it is in use or cannot be deleted. An absent folder is
    // removed already.
    bool RemoveEntry(const std::string& folder);

    bool IsReady() const { return m_Ready.load(std::memory_order_acquire); }
    const std::string& GetName() const { return m_Name; }
    std::string GetFolder() const { return GetCacheFolder(m_Name, false); }
    int32_t GetExpirationTime() const { return m_ExpirationTime; }
    int32_t GetExpirationDelay() const { return m_ExpirationDelay; }
    uint64_t GetBytesUsed();
    int64_t GetMaximumSize() const { return m_MaximumSize; }
    void SetMaximumSize(int64_t size) { m_MaximumSize = size; }
    bool GetQualifyNames() const { return m_QualifyNames; }
    void SetQualifyNames(bool qualify) { m_QualifyNames = qualify; }
    // A copy, oldest first.
    std::vector<Entry> GetEntries();
    // Ends the background scan and joins its thread (the cache is ready
    // afterwards, with what the scan had counted).
    void StopScan();
    // Waits for the background scan to finish on its own (the cache is
    // ready afterwards, with everything counted).
    void WaitForScan();

private:
    static void* ScanThreadEntry(void* self);
    void Scan();
    // The scan only finds folders: one a caller has listed meanwhile keeps
    // the caller's accounting (`keepListed`).
    void AddEntry(const std::string& folder, uint64_t size, bool keepListed);

    bool m_QualifyNames = true;
    std::string m_Name;
    int32_t m_ExpirationTime = 2147483647;
    uint64_t m_BytesUsed = 0;
    int64_t m_MaximumSize = 0;
    int32_t m_ExpirationDelay = kDefaultExpirationDelay;
    Thread m_ScanThread;
    Mutex m_Lock;
    std::atomic<bool> m_Ready{false};
    // Ordered by last-use time; equal times keep insertion order.
    std::multimap<int32_t, Entry> m_Entries;
};

class CachingManager
{
public:
    CachingManager();
    ~CachingManager();
    CachingManager(const CachingManager&) = delete;
    CachingManager& operator=(const CachingManager&) = delete;

    Cache& GetCurrentCache() { return *m_CurrentCache; }
    void SetCurrentCache(const std::string& name, int64_t maximumSize, bool qualifyNames);

    static std::string URLToEntryName(const Cache& cache, const std::string& url, int version);
    // Empty when the caching root is unknown or the folder cannot be made.
    static std::string CreateTempFolder();
    // Deletes every temporary folder whose "__lock" file is not held.
    static void CleanTempFolders();

private:
    Cache* m_CurrentCache = nullptr;
};

CachingManager& GetCachingManager();
