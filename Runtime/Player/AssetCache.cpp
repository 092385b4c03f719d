/*
 * Keeps downloaded files on disk in entry folders, one parent folder per named cache, and removes
 * old ones to stay within a size limit. CachingManager owns the current Cache; Cache::Init starts
 * a thread that measures the folders already there and lists them in m_Entries, ordered by time of
 * last use. m_Lock guards that list and m_BytesUsed, while the atomic m_Ready both reports that
 * the scan is over and tells it to stop. Small text files named __info carry times and file names
 * from one run to the next. Path functions report failure with an empty string, which callers must
 * test before joining anything to it.
 */
#include "Runtime/Player/AssetCache.h"

#include <sys/stat.h>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/SHA1.h"
#include "Runtime/Core/StringUtilities.h"

namespace
{
// The same name is used at two levels with different layouts: in an entry folder it is written by
// WriteInfoFile, in the cache's own folder by WriteCacheInfo.
const char* const kInfoFileName = "__info";
const char* const kLockFileName = "__lock";

// Null means the system time is used; a clock set here replaces it for every time the cache reads.
std::atomic<AssetCacheClock> g_Clock{nullptr};

Mutex g_LibraryFolderLock;
// Tells "never set" from "set to empty". Never set falls back to the user's caches folder, while
// an empty folder switches the cache paths off.
bool g_LibraryFolderSet = false;
std::string g_LibraryFolder;

CachingManager* g_CachingManager = nullptr;
Mutex g_CachingManagerLock;

// lstat-based so a symbolic link is never taken for the folder it names.
bool IsRealDirectory(const std::string& path)
{
    struct stat st;
    return lstat(ToAbsolutePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Also true for a link whose target is gone, so such an entry is still seen as something to
// delete.
bool PathExistsNoFollow(const std::string& path)
{
    struct stat st;
    return lstat(ToAbsolutePath(path).c_str(), &st) == 0;
}

// Like IsFileOrDirectoryInUse, but a link inside an entry is not walked into:
// it could lead out of the cache or round in a cycle.
bool IsEntryInUse(const std::string& path)
{
    struct stat st;
    if (lstat(ToAbsolutePath(path).c_str(), &st) != 0)
        return false;
    if (S_ISDIR(st.st_mode))
    {
        std::set<std::string> items;
        ListDirectory(path, items);
        for (const std::string& item : items)
            if (IsEntryInUse(item))
                return true;
        return false;
    }
    if (!S_ISREG(st.st_mode))
        return false;
    return IsFileOrDirectoryInUse(path);
}

// Adds up regular files at any depth. Links are not followed or counted, and an item that
// disappears between listing and lstat is skipped.
int64_t SumFolderSize(const std::string& path)
{
    std::set<std::string> items;
    ListDirectory(path, items);
    int64_t total = 0;
    for (const std::string& item : items)
    {
        struct stat st;
        if (lstat(ToAbsolutePath(item).c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            total += SumFolderSize(item);
        else if (S_ISREG(st.st_mode))
            total += GetFileLength(item);
    }
    return total;
}

// Reads the number after the last '@': "pack@12" gives 12 and "a@2@7" gives 7. Without an '@' the
// version is 0.
int32_t ParseEntryVersion(const std::string& folder)
{
    std::string name = GetFileNameFromPath(folder);
    size_t at = name.rfind('@');
    if (at == std::string::npos)
        return 0;
    return StringToInt(name.c_str() + at + 1);
}

// Times go to the info files as unsigned decimals; a clock before 1970 is
// written as 0 rather than wrapping round to a 20-digit number.
unsigned long long TimeForInfoFile(int64_t time)
{
    return time < 0 ? 0ull : (unsigned long long)time;
}

bool WriteTextFile(const std::string& path, const std::string& text)
{
    File file;
    if (!file.Open(path, kWritePermission, kFileFlagSilent))
        return false;
    // Empty text counts as written without calling Write. The file is closed even after a failed
    // write, and a failure while closing is a failure of the whole call.
    bool written = text.empty() || file.Write(text.data(), int(text.size()));
    bool closed = file.Close();
    return written && closed;
}

} // namespace

void SetAssetCacheClock(AssetCacheClock clock)
{
    g_Clock.store(clock);
}

int32_t GetAssetCacheTime()
{
    AssetCacheClock clock = g_Clock.load();
    int64_t now = clock != nullptr ? clock() : int64_t(time(nullptr));
    // Clamped instead of cast, so a clock past the 32-bit range stays at the limit rather than
    // turning negative and making entries look ancient.
    if (now > INT32_MAX)
        return INT32_MAX;
    if (now < INT32_MIN)
        return INT32_MIN;
    return int32_t(now);
}

void SetAssetCacheLibraryFolder(const std::string& folder)
{
    Mutex::AutoLock lock(g_LibraryFolderLock);
    g_LibraryFolder = folder;
    g_LibraryFolderSet = true;
}

std::string GetAssetCacheLibraryFolder()
{
    Mutex::AutoLock lock(g_LibraryFolderLock);
    if (!g_LibraryFolderSet)
    {
        std::string caches;
        GetUserCachesFolder(caches);
        return caches;
    }
    return g_LibraryFolder;
}

// Does nothing on this platform; it is called after an info file has been written.
void ExcludePathFromBackup(const std::string&)
{
}

std::string GetCachingRoot()
{
    std::string library = GetAssetCacheLibraryFolder();
    // Without a library folder the sub-folders would resolve against the
    // working data folder, and cleaning "Temp" would delete there.
    if (library.empty())
        return std::string();
    return JoinPath(library, "TevloCache");
}

// With create false the path is returned whether or not it exists. Empty means there is no library
// folder or the folder could not be made.
std::string GetCacheFolder(const std::string& subPath, bool create)
{
    std::string root = GetCachingRoot();
    if (root.empty())
        return std::string();
    std::string path = JoinPath(root, subPath);
    if (create && !CreateDirectoryRecursive(path))
        return std::string();
    return path;
}

// Accepts names that stay inside the entry folder: "a/b.bin" passes, "/b" and "a/../b" do not.
// Whole pieces are compared, so "a..b" is allowed. An embedded zero is refused because file calls
// would cut the name there.
bool IsSafeCacheEntryFileName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos)
        return false;
    for (const std::string& piece : SplitString(name, '/'))
        if (piece == "..")
            return false;
    return true;
}

// ---------------------------------------------------------------------------

Cache::Cache()
{
    m_ScanThread.SetName("TevloCacheScan");
}

Cache::~Cache()
{
    // The scan thread works on this object, so it must have ended before any member is torn down.
    StopScan();
    Mutex::AutoLock lock(m_Lock);
    m_Entries.clear();
    m_BytesUsed = 0;
}

// Setting m_Ready makes the loop in Scan stop at its next item, and the wait then returns once the
// thread has ended. Afterwards m_Ready is true even if the scan was cut short.
void Cache::StopScan()
{
    m_Ready.store(true, std::memory_order_release);
    m_ScanThread.WaitForExit(true);
}

// Unlike StopScan this leaves m_Ready alone, so the scan runs to its end.
void Cache::WaitForScan() { m_ScanThread.WaitForExit(false); }

void Cache::Init(const std::string& name)
{
    // The old scan must be over before m_Name changes, since the thread builds its folder path
    // from it.
    StopScan();
    m_Name = name;
    // Now plus the delay, added in 64 bits and capped. A value stored by an earlier run replaces
    // it if the cache's info file can be read.
    m_ExpirationTime = int32_t(std::min<int64_t>(INT32_MAX, int64_t(GetAssetCacheTime()) + m_ExpirationDelay));
    int32_t expiration = 0, oldest = 0;
    if (ReadCacheInfo(GetFolder(), expiration, oldest))
        m_ExpirationTime = expiration;

    // Must be false before the thread starts, or Scan would take it for a stop request at its
    // first item.
    m_Ready.store(false, std::memory_order_release);
    {
        Mutex::AutoLock lock(m_Lock);
        m_BytesUsed = 0;
        m_Entries.clear();
    }
    m_ScanThread.Run(&Cache::ScanThreadEntry, this);
}

void* Cache::ScanThreadEntry(void* self)
{
    static_cast<Cache*>(self)->Scan();
    return nullptr;
}

void Cache::Scan()
{
    std::string folder = GetFolder();
    std::set<std::string> items;
    if (!folder.empty())
        ListDirectory(folder, items);
    for (const std::string& item : items)
    {
        // Tested before each folder, because measuring a large one is the slow part.
        if (m_Ready.load(std::memory_order_acquire) || m_ScanThread.IsQuitSignaled())
            break;
        // Files and links in the cache folder, its own __info among them, are not entries. Passing
        // true for keepListed lets an entry added while the scan was running keep its newer size
        // and time.
        if (IsRealDirectory(item))
            AddEntry(item, uint64_t(GetFolderSize(item)), true);
    }
    // Held until m_Ready is set, so no other thread can change the list between the info file and
    // the ready mark. WriteCacheInfo takes the same lock again, which relies on Mutex being
    // recursive.
    Mutex::AutoLock lock(m_Lock);
    WriteCacheInfo(false);
    m_Ready.store(true, std::memory_order_release);
}

std::string Cache::GetEntryPath(const std::string& name, bool create) const
{
    std::string folder = GetCacheFolder(m_Name, false);
    if (folder.empty())
        return std::string();
    std::string path = JoinPath(folder, name);
    if (create && !CreateDirectoryRecursive(path))
        return std::string();
    return path;
}

// A missing path or a link counts as 0, so the size of a link's target is never charged to the
// cache.
int64_t Cache::GetFolderSize(const std::string& path)
{
    if (!IsRealDirectory(path))
        return 0;
    return SumFolderSize(path);
}

int Cache::WriteInfoFile(const std::string& folder, const std::vector<std::string>& names, int32_t time)
{
    // The -1 in the first line marks an entry's file; ParseInfoFile refuses a first line of 0 or
    // more, which is what the cache's own info file starts with. Time 1000 with files a.bin and
    // b.bin gives the lines -1, 1000, 2, a.bin, b.bin: 22 bytes, the value returned. 0 means the
    // write failed.
    std::string text = FormatString("%d\n%llu\n%llu\n", -1, TimeForInfoFile(time), (unsigned long long)names.size());
    for (const std::string& name : names)
    {
        text += name;
        text += '\n';
    }
    std::string path = JoinPath(folder, kInfoFileName);
    if (!WriteTextFile(path, text))
        return 0;
    ExcludePathFromBackup(path);
    return int(text.size());
}

int Cache::UpdateTimestamp(const std::string& folder, const std::vector<std::string>& names)
{
    return WriteInfoFile(folder, names, GetAssetCacheTime());
}

// Works in stages, so outTime may already be set when the result is false. A caller that passes
// null for outNames gets the time without the count or the names being checked.
bool Cache::ParseInfoFile(const std::string& text, int32_t* outTime, std::vector<std::string>* outNames)
{
    std::vector<std::string> lines = SplitString(text, '\n');
    if (lines.size() < 2 || StringToInt(lines[0].c_str()) >= 0)
        return false;
    if (outTime != nullptr)
        *outTime = StringToInt(lines[1].c_str());
    if (lines.size() < 3)
        return false;
    if (outNames == nullptr)
        return true;

    // The count is checked against the lines that are there before anything
    // is sized by it, and every name must stay inside the entry folder.
    int32_t count = StringToInt(lines[2].c_str());
    outNames->clear();
    if (count < 0 || lines.size() < 4)
        return false;
    // Three header lines come before the names. An empty last line may be counted here, but it
    // cannot pass as a name, since IsSafeCacheEntryFileName refuses empty ones.
    size_t available = lines.size() - 3;
    if (size_t(count) > available)
        return false;
    outNames->reserve(size_t(count));
    for (size_t i = 0; i < size_t(count); ++i)
    {
        const std::string& name = lines[3 + i];
        if (!IsSafeCacheEntryFileName(name))
        {
            // One bad name empties the whole list, so a caller never sees part of it.
            outNames->clear();
            return false;
        }
        outNames->push_back(name);
    }
    return true;
}

bool Cache::ReadInfoFile(const std::string& folder, int32_t* outTime, std::vector<std::string>* outNames)
{
    std::string text;
    if (!ReadWholeFile(text, JoinPath(folder, kInfoFileName)))
        return false;
    return ParseInfoFile(text, outTime, outNames);
}

// A single line holding just the expiration is accepted and leaves outOldest untouched. With more
// lines the second must be at least 1 and the third holds the oldest time. outExpiration is
// written on success only.
bool Cache::ParseCacheInfo(const std::string& text, int32_t& outExpiration, int32_t& outOldest)
{
    std::vector<std::string> lines = SplitString(text, '\n');
    if (lines.empty())
        return false;
    int32_t expiration = StringToInt(lines[0].c_str());
    if (lines.size() >= 2)
    {
        if (StringToInt(lines[1].c_str()) < 1 || lines.size() < 3)
            return false;
        outOldest = StringToInt(lines[2].c_str());
    }
    outExpiration = expiration;
    return true;
}

bool Cache::ReadCacheInfo(const std::string& folder, int32_t& outExpiration, int32_t& outOldest)
{
    if (folder.empty())
        return false;
    std::string text;
    if (!ReadWholeFile(text, JoinPath(folder, kInfoFileName)))
        return false;
    return ParseCacheInfo(text, outExpiration, outOldest);
}

// Does not create the folder: a cache that has never stored anything gets no info file. With
// refresh the expiration starts again from now; without it the present value is written.
bool Cache::WriteCacheInfo(bool refresh)
{
    std::string folder = GetFolder();
    if (folder.empty() || !DirectoryExists(folder))
        return false;
    Mutex::AutoLock lock(m_Lock);
    if (refresh)
        m_ExpirationTime = int32_t(std::min<int64_t>(INT32_MAX, int64_t(GetAssetCacheTime()) + m_ExpirationDelay));
    // The list is ordered by time, so its first key is the oldest; an empty list writes 0.
    int64_t oldest = m_Entries.empty() ? 0 : m_Entries.begin()->first;
    std::string text = FormatString("%llu\n%d\n%llu\n", TimeForInfoFile(m_ExpirationTime), 1, TimeForInfoFile(oldest));
    std::string path = JoinPath(folder, kInfoFileName);
    if (!WriteTextFile(path, text))
        return false;
    ExcludePathFromBackup(path);
    return true;
}

void Cache::AddEntry(const std::string& folder, uint64_t size, bool keepListed)
{
    int32_t time = 0;
    // An entry whose info cannot be read gets time 0. It is then never dropped for its age below,
    // but it sorts first and so is the first that FreeSpace tries.
    if (!ReadInfoFile(folder, &time, nullptr))
        time = 0;
    // With now at 10000 and a delay of 3600 the limit is 6400: an entry of time 6000 is deleted
    // from disk and not listed, one of 6400 is kept.
    if (time > 0 && int64_t(time) < int64_t(GetAssetCacheTime()) - m_ExpirationDelay)
    {
        DeleteFileOrDirectory(folder);
        return;
    }
    Entry entry;
    entry.path = folder;
    entry.size = size;
    entry.version = ParseEntryVersion(folder);
    entry.time = time;
    Mutex::AutoLock lock(m_Lock);
    // A folder is counted once: a new entry in an old one's place replaces it.
    for (auto it = m_Entries.begin(); it != m_Entries.end();)
    {
        if (it->second.path != folder)
        {
            ++it;
            continue;
        }
        if (keepListed)
            return;
        // The total is unsigned, so it is held at 0 instead of wrapping to a huge number.
        m_BytesUsed = it->second.size > m_BytesUsed ? 0 : m_BytesUsed - it->second.size;
        it = m_Entries.erase(it);
    }
    m_BytesUsed += size;
    m_Entries.emplace(time, entry);
}

void Cache::TouchEntry(const std::string& folder, int32_t time)
{
    Mutex::AutoLock lock(m_Lock);
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
    {
        if (it->second.path != folder)
            continue;
        // The time is the key, so the entry has to be taken out and put in again to keep the order
        // FreeSpace depends on. It is copied first because erase destroys the original. The info
        // file on disk is not changed here; UpdateTimestamp writes that.
        Entry entry = it->second;
        entry.time = time;
        m_Entries.erase(it);
        m_Entries.emplace(time, entry);
        return;
    }
}

// Deletes from the oldest entry on until the bytes fit and tells whether they do. With a limit of
// 100, 90 used and 30 wanted, 10 are free; dropping entries of 15 and 20 gives 25, then 45, and
// the loop stops.
bool Cache::FreeSpace(uint64_t bytes)
{
    Mutex::AutoLock lock(m_Lock);
    // 128-bit so that neither a huge budget nor a negative one overflows.
    __int128 freeSpace = __int128(m_MaximumSize) - __int128(m_BytesUsed);
    auto it = m_Entries.begin();
    while (freeSpace < __int128(bytes) && it != m_Entries.end())
    {
        const Entry& entry = it->second;
        bool drop = false;
        // A folder already gone from disk is just struck off the list. One that is in use or
        // cannot be deleted stays listed and is stepped over, so the result can be false with
        // entries left.
        if (!PathExistsNoFollow(entry.path))
            drop = true;
        else if (!IsEntryInUse(entry.path) && DeleteFileOrDirectory(entry.path))
            drop = true;
        if (!drop)
        {
            ++it;
            continue;
        }
        // The size is read before erase, since entry refers to the element about to be destroyed.
        m_BytesUsed = entry.size > m_BytesUsed ? 0 : m_BytesUsed - entry.size;
        freeSpace += entry.size;
        it = m_Entries.erase(it);
    }
    return freeSpace >= __int128(bytes);
}

bool Cache::RemoveEntry(const std::string& folder)
{
    Mutex::AutoLock lock(m_Lock);
    // A missing folder counts as removed, so a stale listing can still be cleared. If the folder
    // is in use or cannot be deleted, the list stays as it was.
    if (PathExistsNoFollow(folder) && (IsEntryInUse(folder) || !DeleteFileOrDirectory(folder)))
        return false;
    for (auto it = m_Entries.begin(); it != m_Entries.end();)
    {
        if (it->second.path != folder)
        {
            ++it;
            continue;
        }
        m_BytesUsed = it->second.size > m_BytesUsed ? 0 : m_BytesUsed - it->second.size;
        it = m_Entries.erase(it);
    }
    return true;
}

uint64_t Cache::GetBytesUsed()
{
    Mutex::AutoLock lock(m_Lock);
    return m_BytesUsed;
}

// Returns a copy in time order, so the caller can go through it without holding the lock while
// other threads change the list.
std::vector<Cache::Entry> Cache::GetEntries()
{
    Mutex::AutoLock lock(m_Lock);
    std::vector<Entry> entries;
    entries.reserve(m_Entries.size());
    for (const auto& pair : m_Entries)
        entries.push_back(pair.second);
    return entries;
}

// ---------------------------------------------------------------------------

CachingManager::CachingManager()
{
    // INT64_MAX is in effect no limit; FreeSpace subtracts in 128 bits, so it does not overflow
    // there.
    SetCurrentCache("Shared", INT64_MAX, false);
    CleanTempFolders();
}

CachingManager::~CachingManager()
{
    TEVLO_DELETE(m_CurrentCache, kMemFile);
}

void CachingManager::SetCurrentCache(const std::string& name, int64_t maximumSize, bool qualifyNames)
{
    // Deleting the old cache waits for its scan thread, and references to that cache are dead from
    // here on. The pointer is null until the new cache has been set up and its scan started.
    TEVLO_DELETE(m_CurrentCache, kMemFile);
    m_CurrentCache = nullptr;
    Cache* cache = TEVLO_NEW(Cache, kMemFile)();
    cache->SetMaximumSize(maximumSize);
    cache->SetQualifyNames(qualifyNames);
    cache->Init(name);
    m_CurrentCache = cache;
}

// The name depends on the last part of the URL and the version, not on the folders before it:
// "files/ui.bundle?x=1" with version 3 hashes "ui.bundle@3", and version 0 hashes "ui.bundle". The
// hash gives a folder name of hex digits whatever characters the URL had.
std::string CachingManager::URLToEntryName(const Cache& cache, const std::string& url, int version)
{
    std::string name = GetFileNameFromPath(url);
    size_t query = name.find('?');
    if (query != std::string::npos)
        name.resize(query);
    // The player settings' qualifying text is set by nothing on this
    // platform, so qualified names get an empty suffix.
    if (cache.GetQualifyNames())
        name += std::string();
    if (version != 0)
        name += FormatString("@%d", version);
    return ComputeSHA1HexString(name.data(), name.size());
}

// The GUID's four 32-bit parts make a name of 32 hex digits, so writers working at once get
// folders of their own. Empty if the folder could not be made.
std::string CachingManager::CreateTempFolder()
{
    GUID guid = GenerateGUID();
    std::string name = FormatString("%08x%08x%08x%08x", guid.data[0], guid.data[1], guid.data[2], guid.data[3]);
    return GetCacheFolder(JoinPath("Temp", name), true);
}

void CachingManager::CleanTempFolders()
{
    std::string temp = GetCacheFolder("Temp", false);
    if (temp.empty())
        return;
    std::set<std::string> items;
    ListDirectory(temp, items);
    for (const std::string& item : items)
    {
        // A writer in another process keeps its folder by holding the lock file.
        if (FileExists(JoinPath(item, kLockFileName)) && IsEntryInUse(item))
            continue;
        DeleteFileOrDirectory(item);
    }
}

CachingManager& GetCachingManager()
{
    // Held while the manager is made, so two threads asking for the first time cannot create two.
    Mutex::AutoLock lock(g_CachingManagerLock);
    if (g_CachingManager == nullptr)
        g_CachingManager = TEVLO_NEW(CachingManager, kMemFile)();
    return *g_CachingManager;
}
