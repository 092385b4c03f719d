/*
 * Exercises the on-disk asset cache against real files: parsing and writing of info files, the
 * background scan, eviction, temp folders and the choice of the current cache. The fixture gives
 * each of its tests a fresh scratch folder and a fixed clock, both installed as global settings
 * and withdrawn at the end. A typical test builds entry folders on disk first, starts a Cache with
 * Init, waits for its scan, and then compares the cache's records with what is left on disk.
 * Entries in use are imitated by holding a file lock while the cache is asked to delete.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <climits>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Core/Thread.h"
#include "Runtime/Player/AssetCache.h"

namespace
{
// Small enough that this time, and this time plus the expiration delay (2012960000), fit in
// int32_t, so the casts to entry times lose nothing.
const int64_t kNow = 2000000000;
int64_t FixedClock()
{
    return kNow;
}

// The ASSERT leaves only this helper when writing fails; the calling test is marked as failed but
// runs on.
void WriteText(const std::string& path, const std::string& text)
{
    ASSERT_TRUE(WriteWholeFile(text.data(), text.size(), path)) << path;
}

std::string ReadText(const std::string& path)
{
    std::string text;
    ReadWholeFile(text, path);
    return text;
}

// Holds an exclusive lock on a file as a writer in another process would.
class HeldLock
{
public:
    // flock ties the lock to the open file description, not to the process, so code under test
    // that opens the same file itself meets a conflict even within this process. O_CREAT makes the
    // file when it is missing, which the temp folder test relies on for its lock file.
    explicit HeldLock(const std::string& path)
    {
        m_Fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_Fd >= 0)
            flock(m_Fd, LOCK_EX);
    }
    ~HeldLock()
    {
        // Closing the only descriptor also releases the lock, so the scope of the object is
        // exactly the time the file counts as in use.
        if (m_Fd >= 0)
            close(m_Fd);
    }

private:
    int m_Fd = -1;
};

class AssetCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/tevlo-assetcache-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Scratch = pattern;
        m_Library = JoinPath(m_Scratch, "Library");
        ASSERT_TRUE(CreateDirectoryRecursive(m_Library));
        SetAssetCacheLibraryFolder(m_Library);
        SetAssetCacheClock(&FixedClock);
    }
    // Caches are locals of the test bodies and are gone by now, so no scan is still walking the
    // folders deleted here.
    void TearDown() override
    {
        SetAssetCacheClock(nullptr);
        SetAssetCacheLibraryFolder(std::string());
        DeleteFileOrDirectory(m_Scratch);
    }

    std::string SharedFolder() const { return JoinPath(JoinPath(m_Library, "TevloCache"), "Shared"); }

    // An entry folder with one data file of `bytes` bytes and an info file.
    std::string MakeEntry(const std::string& name, int64_t time, int bytes)
    {
        std::string folder = JoinPath(SharedFolder(), name);
        EXPECT_TRUE(CreateDirectoryRecursive(folder));
        WriteText(JoinPath(folder, "data"), std::string(size_t(bytes), 'x'));
        EXPECT_GT(Cache::WriteInfoFile(folder, {"data"}, int32_t(time)), 0);
        return folder;
    }

    // Needed before looking at results, since Init may return while the scan is still running. It
    // hangs if the cache never becomes ready.
    static void WaitForScan(Cache& cache)
    {
        // No time limit: a slow machine only makes the scan take longer.
        while (!cache.IsReady())
            Thread::Sleep(0.001);
        ASSERT_TRUE(cache.IsReady());
    }

    std::string m_Scratch;
    std::string m_Library;
};

struct InfoCase
{
    const char* text;
    bool askNames;
    bool expectOk;
    // Compared even when parsing fails: 0 means the text was rejected before its time was stored,
    // 100 means it was rejected afterwards.
    int32_t expectTime;
    // Compared only when parsing succeeds and names were asked for.
    std::vector<std::string> expectNames;
};

TEST(AssetCacheInfo, EntryInfoFilesParseOnlyWhenWellFormed)
{
    // The lines are a leading -1, the time, the name count and the names; blank lines are skipped.
    // A count of 0 is accepted only if no names are asked for. A count above the names present
    // fails, however large, while surplus names are ignored: count 3 with a, b, c, d gives a, b,
    // c. Names may go into subfolders, but absolute paths and paths that climb out with ".." are
    // rejected.
    const InfoCase cases[] = {
        {"-1\n100\n2\na\nb\n", true, true, 100, {"a", "b"}},
        {"-1\n100\n2\na\nb\n", false, true, 100, {}},
        {"1\n100\n0\n", false, false, 0, {}},
        {"-1\n100\n", false, false, 100, {}},
        {"-1\n100\n", true, false, 100, {}},
        {"-1\n100\n0\n", false, true, 100, {}},
        {"-1\n100\n0\n", true, false, 100, {}},
        {"\n-1\n\n100\n\n\n2\na\n\nb\n", true, true, 100, {"a", "b"}},
        {"-1\n100\n3\na\nb\n", true, false, 100, {}},
        {"-1\n100\n3\na\nb\nc\nd\n", true, true, 100, {"a", "b", "c"}},
        {"-1\n100\n2147483647\na\n", true, false, 100, {}},
        {"-1\n100\n99999999999999\na\n", true, false, 100, {}},
        {"-1\n100\n-5\na\n", true, false, 100, {}},
        {"-1\n100\n1\n../outside\n", true, false, 100, {}},
        {"-1\n100\n1\n/etc/passwd\n", true, false, 100, {}},
        {"-1\n100\n1\nsub/../../outside\n", true, false, 100, {}},
        {"-1\n100\n1\nsub/file\n", true, true, 100, {"sub/file"}},
        {"", false, false, 0, {}},
        {"-1", false, false, 0, {}},
        {"abc\n100\n0\n", false, false, 0, {}},
    };
    for (const InfoCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        int32_t time = 0;
        std::vector<std::string> names;
        // Passing null for the names is how a caller asks for the time alone.
        bool ok = Cache::ParseInfoFile(c.text, &time, c.askNames ? &names : nullptr);
        EXPECT_EQ(ok, c.expectOk);
        EXPECT_EQ(time, c.expectTime);
        if (ok && c.askNames)
        {
            EXPECT_EQ(names, c.expectNames);
        }
    }
}

TEST(AssetCacheInfo, CacheInfoFilesParseOnlyWhenWellFormed)
{
    // The lines are the expiration, a 1, and the oldest entry time. A lone expiration is also
    // accepted and leaves the oldest time untouched. With "100\n0\n50\n" the expiration stays at
    // -7 although 100 was readable, so a failed parse must not change either output.
    struct Case
    {
        const char* text;
        bool ok;
        int32_t expiration;
        int32_t oldest;
    } cases[] = {
        {"100\n", true, 100, -7},
        {"100\n1\n50\n", true, 100, 50},
        {"100\n\n1\n\n50", true, 100, 50},
        {"100\n0\n50\n", false, -7, -7},
        {"100\n1\n", false, -7, -7},
        {"", false, -7, -7},
        {"\n\n", false, -7, -7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Start value that appears in none of the texts, so an output that was never written can
        // be told from one that was.
        int32_t expiration = -7, oldest = -7;
        EXPECT_EQ(Cache::ParseCacheInfo(c.text, expiration, oldest), c.ok);
        EXPECT_EQ(expiration, c.expiration);
        EXPECT_EQ(oldest, c.oldest);
    }
}

TEST_F(AssetCacheTest, InfoFilesAreWrittenInTheirTextFormat)
{
    std::string folder = JoinPath(m_Scratch, "entry");
    ASSERT_TRUE(CreateDirectoryRecursive(folder));
    std::string expected = "-1\n1234\n2\na\nsub/b\n";
    // The return value is the number of bytes written, and 0 stands for failure.
    EXPECT_EQ(Cache::WriteInfoFile(folder, {"a", "sub/b"}, 1234), int(expected.size()));
    EXPECT_EQ(ReadText(JoinPath(folder, "__info")), expected);

    int32_t time = 0;
    std::vector<std::string> names;
    ASSERT_TRUE(Cache::ReadInfoFile(folder, &time, &names));
    EXPECT_EQ(time, 1234);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "sub/b"}));

    // An empty list is written as count 0, with the time taken from the installed clock. By the
    // parsing rules above, such a file can afterwards be read for its time but not for names.
    EXPECT_GT(Cache::UpdateTimestamp(folder, {}), 0);
    EXPECT_EQ(ReadText(JoinPath(folder, "__info")), "-1\n2000000000\n0\n");

    // A missing folder is not created on the way; both writing and reading report failure.
    EXPECT_EQ(Cache::WriteInfoFile(JoinPath(m_Scratch, "missing"), {"a"}, 1), 0);
    EXPECT_FALSE(Cache::ReadInfoFile(JoinPath(m_Scratch, "missing"), &time, nullptr));
}

TEST_F(AssetCacheTest, ScanKeepsEntriesUpToExactlyTheExpirationDelay)
{
    const int64_t delay = Cache::kDefaultExpirationDelay;
    // One entry is exactly as old as the delay and the next is one second older, which pins the
    // comparison: only an age greater than the delay expires.
    std::string kept = MakeEntry("kept", kNow - delay, 10);
    std::string expired = MakeEntry("expired", kNow - delay - 1, 20);
    std::string recent = MakeEntry("recent@12", kNow - 5, 30);
    // An unreadable info file still counts, as the first to go.
    std::string corrupt = JoinPath(SharedFolder(), "corrupt");
    ASSERT_TRUE(CreateDirectoryRecursive(corrupt));
    WriteText(JoinPath(corrupt, "__info"), "garbage\n\n\x01\xff");
    // Plain files beside the entry folders must not become records, which the count of three below
    // confirms.
    WriteText(JoinPath(SharedFolder(), "loose-file"), "not an entry");

    Cache cache;
    cache.SetMaximumSize(INT64_MAX);
    cache.Init("Shared");
    WaitForScan(cache);

    EXPECT_TRUE(DirectoryExists(kept));
    EXPECT_FALSE(DirectoryExists(expired));
    EXPECT_TRUE(DirectoryExists(recent));
    EXPECT_TRUE(DirectoryExists(corrupt));
    std::vector<Cache::Entry> entries = cache.GetEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].path, corrupt);
    // Time 0 sorts the entry before the others. It would also be far past the delay, yet it must
    // not be deleted as expired.
    EXPECT_EQ(entries[0].time, 0);
    EXPECT_EQ(entries[1].path, kept);
    EXPECT_EQ(entries[1].time, int32_t(kNow - delay));
    EXPECT_EQ(entries[2].path, recent);
    // The version comes from the number after "@" in the folder name.
    EXPECT_EQ(entries[2].version, 12);
    uint64_t corruptSize = uint64_t(Cache::GetFolderSize(corrupt));
    EXPECT_EQ(cache.GetBytesUsed(), corruptSize + uint64_t(Cache::GetFolderSize(kept)) + uint64_t(Cache::GetFolderSize(recent)));

    // The expiration is the clock plus the delay, and the final 0 is the oldest time, taken from
    // the corrupt entry.
    EXPECT_EQ(ReadText(JoinPath(SharedFolder(), "__info")), FormatString("%llu\n1\n0\n", (unsigned long long)(kNow + delay)));
}

TEST_F(AssetCacheTest, CacheInfoOfAnEmptyCacheAndStoredExpiration)
{
    ASSERT_TRUE(CreateDirectoryRecursive(SharedFolder()));
    {
        Cache cache;
        cache.Init("Shared");
        WaitForScan(cache);
        // 2000000000 plus a delay of 12960000 seconds gives 2012960000; without entries the oldest
        // time is 0.
        EXPECT_EQ(ReadText(JoinPath(SharedFolder(), "__info")), "2012960000\n1\n0\n");
    }
    // A stored expiration wins over a fresh one; the entry's time is the oldest.
    WriteText(JoinPath(SharedFolder(), "__info"), "1500000000\n1\n0\n");
    MakeEntry("one", kNow - 100, 4);
    Cache cache;
    cache.Init("Shared");
    WaitForScan(cache);
    EXPECT_EQ(cache.GetExpirationTime(), 1500000000);
    // The expiration is written back unchanged even though it lies before the clock, and the
    // oldest time is 2000000000 - 100.
    EXPECT_EQ(ReadText(JoinPath(SharedFolder(), "__info")), "1500000000\n1\n1999999900\n");
}

TEST_F(AssetCacheTest, FreeSpaceDeletesOldestEntriesNotInUse)
{
    std::string a = MakeEntry("a", kNow - 30, 40);
    std::string b = MakeEntry("b", kNow - 20, 40);
    std::string c = MakeEntry("c", kNow - 10, 40);
    std::string d = MakeEntry("d", kNow - 5, 40);
    Cache cache;
    cache.SetMaximumSize(1000000);
    cache.Init("Shared");
    WaitForScan(cache);
    uint64_t used = cache.GetBytesUsed();
    uint64_t each = used / 4;
    // The arithmetic below counts in whole entries, so the four must really be the same size.
    ASSERT_EQ(each * 4, used);

    // Room for two more entries' worth: the oldest goes, "b" is in use and stays.
    cache.SetMaximumSize(int64_t(used));
    {
        HeldLock lock(JoinPath(b, "data"));
        // The budget is four entries and the request two, so usage must fall from four to two. "a"
        // goes, "b" is passed over because its data file is locked, "c" goes, and "d" survives
        // because enough is free by then.
        EXPECT_TRUE(cache.FreeSpace(uint32_t(each * 2)));
    }
    EXPECT_FALSE(DirectoryExists(a));
    EXPECT_TRUE(DirectoryExists(b));
    EXPECT_FALSE(DirectoryExists(c));
    EXPECT_TRUE(DirectoryExists(d));
    EXPECT_EQ(cache.GetBytesUsed(), each * 2);

    // A record whose folder vanished is dropped without harm; an entry in use
    // is never deleted, so the request fails.
    ASSERT_TRUE(DeleteFileOrDirectory(d));
    {
        HeldLock lock(JoinPath(b, "data"));
        // Asking for the full budget requires usage 0. Dropping the record of "d" brings it from
        // two entries to one, and the locked "b" holds it there.
        EXPECT_FALSE(cache.FreeSpace(uint32_t(each * 4)));
    }
    EXPECT_TRUE(DirectoryExists(b));
    EXPECT_EQ(cache.GetBytesUsed(), each);
}

TEST_F(AssetCacheTest, UnlimitedBudgetFreesNothing)
{
    std::string a = MakeEntry("a", kNow - 30, 40);
    Cache cache;
    cache.SetMaximumSize(INT64_MAX);
    cache.Init("Shared");
    WaitForScan(cache);
    // The largest possible request still succeeds when the maximum is INT64_MAX.
    EXPECT_TRUE(cache.FreeSpace(UINT32_MAX));
    EXPECT_TRUE(DirectoryExists(a));
    // Computing INT64_MIN minus the request would overflow a signed 64-bit value; the expected
    // answer is a plain refusal.
    cache.SetMaximumSize(INT64_MIN);
    EXPECT_FALSE(cache.FreeSpace(1));
}

TEST_F(AssetCacheTest, TouchEntryMovesTheRecordInTimeOrder)
{
    std::string a = MakeEntry("a", kNow - 30, 1);
    std::string b = MakeEntry("b", kNow - 20, 1);
    Cache cache;
    cache.Init("Shared");
    WaitForScan(cache);
    // "a" goes from the oldest time to the newest, so its record must move behind "b"; changing
    // the time alone would break the order eviction depends on.
    cache.TouchEntry(a, int32_t(kNow));
    // Touching a path without a record must not create one.
    cache.TouchEntry(JoinPath(SharedFolder(), "unknown"), 5);
    std::vector<Cache::Entry> entries = cache.GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].path, b);
    EXPECT_EQ(entries[1].path, a);
    EXPECT_EQ(entries[1].time, int32_t(kNow));
}

TEST_F(AssetCacheTest, SymbolicLinksAreNeitherCountedNorFollowedWhenDeleting)
{
    std::string outside = JoinPath(m_Scratch, "outside");
    ASSERT_TRUE(CreateDirectoryRecursive(outside));
    WriteText(JoinPath(outside, "precious"), std::string(1000, 'p'));
    std::string entry = MakeEntry("linked", kNow - 10, 8);
    ASSERT_EQ(symlink(outside.c_str(), JoinPath(entry, "link").c_str()), 0);
    // A walk that followed this link would never end, because it leads back to the folder that
    // contains it.
    ASSERT_EQ(symlink(entry.c_str(), JoinPath(entry, "loop").c_str()), 0);
    // An entry folder that is itself a link to the outside folder.
    ASSERT_EQ(symlink(outside.c_str(), JoinPath(SharedFolder(), "alias").c_str()), 0);

    int32_t size = Cache::GetFolderSize(entry);
    // The linked file alone has 1000 bytes, so any size below that shows it was not counted.
    EXPECT_LT(size, 1000);
    EXPECT_EQ(Cache::GetFolderSize(JoinPath(SharedFolder(), "alias")), 0);

    Cache cache;
    cache.SetMaximumSize(0);
    cache.Init("Shared");
    WaitForScan(cache);
    // Only "linked" is an entry; "alias" is not recorded, so eviction never gets to it.
    ASSERT_EQ(cache.GetEntries().size(), 1u);
    // With a maximum of 0, even a request for nothing has to empty the cache.
    EXPECT_TRUE(cache.FreeSpace(0));
    EXPECT_FALSE(DirectoryExists(entry));
    EXPECT_TRUE(FileExists(JoinPath(outside, "precious")));
}

// Callers add, touch and free while the scan is still counting, and a cache
// dropped in the middle of its scan stops it and waits.
TEST_F(AssetCacheTest, CallersAndTheScanShareTheEntrySet)
{
    for (int i = 0; i < 60; ++i)
        MakeEntry(FormatString("scan%02d", i), kNow - 1000 + i, 16);
    {
        Cache dropped;
        // The destructor runs right after Init, most likely with the scan still under way.
        dropped.Init("Shared");
    }

    Cache cache;
    cache.SetMaximumSize(INT64_MAX);
    cache.Init("Shared");
    std::vector<std::string> added;
    for (int i = 0; i < 20; ++i)
        added.push_back(MakeEntry(FormatString("live%02d", i), kNow - 10, 16));
    std::thread caller([&] {
        for (const std::string& folder : added)
        {
            // The size 100 marks a caller's record: the scan would measure 16 data bytes plus a
            // short info file, which is less.
            cache.AddEntry(folder, 100);
            cache.TouchEntry(folder, int32_t(kNow));
            // Deletes nothing under the unlimited maximum, but makes eviction use the entry set
            // alongside the scan.
            cache.FreeSpace(1);
        }
    });
    caller.join();
    WaitForScan(cache);
    // The scan may also have met the new folders; each caller's entry is
    // there, and each folder is counted once.
    std::vector<Cache::Entry> entries = cache.GetEntries();
    int live = 0;
    for (const Cache::Entry& entry : entries)
        if (entry.size == 100)
            ++live;
    EXPECT_EQ(live, 20);
    // 60 scanned folders plus 20 added ones. A larger number would mean that a folder was recorded
    // by both the scan and the caller.
    EXPECT_EQ(entries.size(), 80u);
}

TEST_F(AssetCacheTest, URLEntryNamesIgnoreTheQueryAndAppendTheVersion)
{
    Cache cache;
    // The SHA-1 of the file name "a.bundle" (and of "a.bundle@7" below).
    std::string plain = CachingManager::URLToEntryName(cache, "http://host/path/a.bundle?x=1", 0);
    EXPECT_EQ(plain, "1bf000f1e37ebdc4da287fef4f8ee6eda0f0cc57");
    // Everything from the "?" on is left out of the hash, so differing queries share one entry.
    EXPECT_EQ(CachingManager::URLToEntryName(cache, "http://host/path/a.bundle?y=2&z", 0), plain);
    EXPECT_EQ(CachingManager::URLToEntryName(cache, "http://host/path/a.bundle", 0), plain);
    // Version 0 adds no suffix, while 7 is joined to the name before hashing and so gives an
    // unrelated name.
    EXPECT_EQ(CachingManager::URLToEntryName(cache, "http://host/path/a.bundle?q", 7), "aeeb056b2258518d940d57c81aeff549c9f806bf");
}

TEST_F(AssetCacheTest, TempFoldersAreRandomAndCleanedUnlessLocked)
{
    std::string first = CachingManager::CreateTempFolder();
    std::string second = CachingManager::CreateTempFolder();
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    std::string name = GetFileNameFromPath(first);
    ASSERT_EQ(name.size(), 32u);
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(GetPathDirectory(first), JoinPath(JoinPath(m_Library, "TevloCache"), "Temp"));

    std::string locked = CachingManager::CreateTempFolder();
    std::string stale = second;
    WriteText(JoinPath(first, "data"), "open");
    // A lock file that exists but is held by nobody does not protect its folder.
    WriteText(JoinPath(stale, "__lock"), "");
    {
        // Open data without a lock file do not keep a folder.
        HeldLock open(JoinPath(first, "data"));
        HeldLock lock(JoinPath(locked, "__lock"));
        CachingManager::CleanTempFolders();
    }
    EXPECT_FALSE(DirectoryExists(first));
    EXPECT_FALSE(DirectoryExists(stale));
    EXPECT_TRUE(DirectoryExists(locked));
}

TEST_F(AssetCacheTest, ManagerSelectsTheSharedCache)
{
    CachingManager manager;
    Cache& cache = manager.GetCurrentCache();
    WaitForScan(cache);
    EXPECT_EQ(cache.GetName(), "Shared");
    EXPECT_EQ(cache.GetMaximumSize(), INT64_MAX);
    EXPECT_FALSE(cache.GetQualifyNames());
    EXPECT_EQ(cache.GetEntryPath("x", false), JoinPath(SharedFolder(), "x"));
    // An empty name yields the cache folder itself.
    EXPECT_EQ(cache.GetEntryPath("", false), SharedFolder());
    // The second argument asks for the folder to be created as well.
    std::string created = cache.GetEntryPath("made", true);
    EXPECT_TRUE(DirectoryExists(created));

    manager.SetCurrentCache("Other", 50, true);
    // The current cache is fetched again here, since the earlier reference was obtained for
    // "Shared".
    EXPECT_EQ(manager.GetCurrentCache().GetName(), "Other");
    EXPECT_TRUE(manager.GetCurrentCache().GetQualifyNames());
    WaitForScan(manager.GetCurrentCache());
}

TEST_F(AssetCacheTest, AnEmptyLibraryFolderIsRefused)
{
    // Relative paths would otherwise land in the working folder.
    std::string base = JoinPath(m_Scratch, "data");
    // Acts as bait: cleaning a relative "Temp" folder would resolve to this base and delete it.
    ASSERT_TRUE(CreateDirectoryRecursive(JoinPath(base, "Temp/keep")));
    SetBaseDirectoryForRelativePaths(base);
    SetAssetCacheLibraryFolder(std::string());

    EXPECT_EQ(GetCachingRoot(), "");
    EXPECT_EQ(GetCacheFolder("", false), "");
    EXPECT_EQ(GetCacheFolder("Shared", true), "");
    EXPECT_EQ(CachingManager::CreateTempFolder(), "");
    CachingManager::CleanTempFolders();
    {
        CachingManager manager;
        // The scan must still report ready without a folder, otherwise callers that wait for it
        // would hang.
        WaitForScan(manager.GetCurrentCache());
        EXPECT_EQ(manager.GetCurrentCache().GetEntryPath("x", true), "");
        EXPECT_FALSE(manager.GetCurrentCache().WriteCacheInfo(true));
    }
    EXPECT_TRUE(DirectoryExists(JoinPath(base, "Temp/keep")));
    // Checked after the manager is destroyed, so a folder made at any point of its life would be
    // noticed.
    EXPECT_FALSE(DirectoryExists(JoinPath(base, "Shared")));
    ResetBaseDirectoryForRelativePaths();
}
} // namespace
