#include <gtest/gtest.h>
#include <stdlib.h>
#include <set>
#include <string>
#include <vector>
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Network/FileStreamDiskCache.h"
#include "Runtime/Network/Tests/WebArchiveFixtures.h"
#include "Runtime/Player/AssetCache.h"

using namespace webarchive_fixtures;

namespace
{
const char* const kURL = "http://127.0.0.1/archives/cached.pack";

// An asset cache of its own in a scratch folder.
class WebArchiveCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tevlo-webcache-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Scratch = pattern;
        m_Library = JoinPath(m_Scratch, "Library");
        ASSERT_TRUE(CreateDirectoryRecursive(m_Library));
        SetAssetCacheLibraryFolder(m_Library);
        UseCache(INT64_MAX);
    }
    void TearDown() override
    {
        // The cache the process keeps, with its scan joined.
        GetCachingManager().SetCurrentCache("Shared", INT64_MAX, false);
        GetCachingManager().GetCurrentCache().StopScan();
        SetAssetCacheLibraryFolder(std::string());
        DeleteFileOrDirectory(m_Scratch);
    }
    static void UseCache(int64_t maximum)
    {
        GetCachingManager().SetCurrentCache("Shared", maximum, false);
        ::Cache& cache = GetCachingManager().GetCurrentCache();
        cache.WaitForScan();
        ASSERT_TRUE(cache.IsReady());
    }
    static std::string EntryPath(int version = 0)
    {
        ::Cache& cache = GetCachingManager().GetCurrentCache();
        return cache.GetEntryPath(CachingManager::URLToEntryName(cache, kURL, version), false);
    }
    // Every file under the library folder, relative to it.
    std::set<std::string> FilesUnder(const std::string& folder) const
    {
        std::set<std::string> out, items;
        ListDirectory(folder, items);
        for (const std::string& item : items)
        {
            if (DirectoryExists(item))
                for (const std::string& inner : FilesUnder(item))
                    out.insert(GetFileNameFromPath(item) + "/" + inner);
            else
                out.insert(GetFileNameFromPath(item));
        }
        return out;
    }
    std::set<std::string> TemporaryFolders() const { return FilesUnder(JoinPath(m_Library, "TevloCache/Temp")); }

    // The archive's data through a disk-cache reader in deliveries of `split`.
    static std::string CacheArchive(bool compressed, const std::string& data, size_t split, int version = 0, bool finish = true)
    {
        std::string error;
        if (compressed)
        {
            CompressedFileStreamDiskCache reader(kURL, version);
            const std::string section = CompressLzma(data);
            for (size_t at = 0; at < section.size() && !reader.HasError(); at += split)
                reader.ProcessData(reinterpret_cast<const uint8_t*>(section.data()) + at, std::max<size_t>(13, std::min(split, section.size() - at)));
            // The web stream aborts a reader that failed on its data.
            if (finish && !reader.HasError())
                reader.Finish();
            else
                reader.Abort();
            error = reader.GetError();
        }
        else
        {
            UncompressedFileStreamDiskCache reader(kURL, version);
            reader.SetExpectedSize(data.size());
            for (size_t at = 0; at < data.size() && !reader.HasError(); at += split)
                reader.ProcessData(reinterpret_cast<const uint8_t*>(data.data()) + at, std::min(split, data.size() - at));
            if (finish && !reader.HasError())
                reader.Finish();
            else
                reader.Abort();
            error = reader.GetError();
        }
        return error;
    }

    std::string m_Scratch;
    std::string m_Library;
};

std::string ReadText(const std::string& path)
{
    std::string text;
    ReadWholeFile(text, path);
    return text;
}
} // namespace

TEST_F(WebArchiveCache, FilesLandInTheEntryOfTheURLAndVersion)
{
    const std::vector<ArchiveFile> files = {{"level0", std::string(300000, 'a')}, {"dir/level1", "one"}, {"empty", ""}, {"level2", std::string(70000, 'c')}};
    const std::string data = BuildData(files);
    for (bool compressed : {false, true})
        for (size_t split : {size_t(4096), size_t(131071)})
        {
            SCOPED_TRACE(std::string(compressed ? "compressed" : "stored") + " in " + std::to_string(split));
            UseCache(INT64_MAX);
            // The entry an earlier round left is replaced, its bytes with it.
            const uint64_t replaced = DirectoryExists(EntryPath()) ? uint64_t(Cache::GetFolderSize(EntryPath())) : 0;
            const uint64_t before = GetCachingManager().GetCurrentCache().GetBytesUsed() - replaced;
            ASSERT_EQ(CacheArchive(compressed, data, split), "");
            const std::string entry = EntryPath();
            for (const ArchiveFile& file : files)
                EXPECT_EQ(ReadText(JoinPath(entry, file.name)), file.bytes) << file.name;
            std::vector<std::string> names;
            int32_t time = 0;
            ASSERT_TRUE(Cache::ReadInfoFile(entry, &time, &names));
            EXPECT_EQ(names, (std::vector<std::string>{"level0", "dir/level1", "empty", "level2"}));
            EXPECT_FALSE(FileExists(JoinPath(entry, "__lock")));
            // The info file counts towards the entry's size.
            EXPECT_EQ(GetCachingManager().GetCurrentCache().GetBytesUsed() - before, uint64_t(Cache::GetFolderSize(entry)));
            EXPECT_TRUE(TemporaryFolders().empty());
        }
}

TEST_F(WebArchiveCache, ANewEntryReplacesTheOldAndAFailureRemovesIt)
{
    const std::string first = BuildData({{"data", "first copy"}});
    const std::string second = BuildData({{"data", "second copy"}, {"more", "x"}});
    ASSERT_EQ(CacheArchive(false, first, 4096), "");
    EXPECT_EQ(ReadText(JoinPath(EntryPath(), "data")), "first copy");
    ASSERT_EQ(CacheArchive(true, second, 4096), "");
    EXPECT_EQ(ReadText(JoinPath(EntryPath(), "data")), "second copy");
    // Another version is another entry, which no failure below touches.
    ASSERT_EQ(CacheArchive(false, first, 4096, 3), "");
    EXPECT_NE(EntryPath(3), EntryPath());
    // An abandoned download and a damaged one (the stream aborts the reader
    // on its error) each take the older copy of their URL and version with
    // them, with its accounting, and leave no temporary folder.
    const std::string lying = BuildData({{"data", "third copy"}, {"__info", "x"}});
    const struct
    {
        const char* what;
        bool compressed;
        std::string data;
        bool finish;
        std::string error;
    } failures[] = {
        {"abandoned, stored", false, second, false, ""},
        {"abandoned, compressed", true, second, false, ""},
        {"damaged, stored", false, lying, true, kWebCacheWriteError},
        {"damaged, compressed", true, lying, true, kWebCacheWriteError},
    };
    for (const auto& f : failures)
    {
        SCOPED_TRACE(f.what);
        ASSERT_EQ(CacheArchive(false, first, 4096), "");
        ASSERT_TRUE(DirectoryExists(EntryPath()));
        const uint64_t before = GetCachingManager().GetCurrentCache().GetBytesUsed();
        const uint64_t entrySize = uint64_t(Cache::GetFolderSize(EntryPath()));
        EXPECT_EQ(CacheArchive(f.compressed, f.data, 4096, 0, f.finish), f.error);
        EXPECT_FALSE(DirectoryExists(EntryPath()));
        EXPECT_EQ(GetCachingManager().GetCurrentCache().GetBytesUsed(), before - entrySize);
        EXPECT_TRUE(TemporaryFolders().empty());
    }
    EXPECT_EQ(ReadText(JoinPath(EntryPath(3), "data")), "first copy");
    // An older copy in use cannot go: the abort says so and leaves it.
    ASSERT_EQ(CacheArchive(false, first, 4096), "");
    FileLock reading;
    ASSERT_TRUE(reading.Acquire(JoinPath(EntryPath(), "data")));
    EXPECT_EQ(CacheArchive(false, second, 4096, 0, false), kWebCacheRemoveError);
    EXPECT_EQ(ReadText(JoinPath(EntryPath(), "data")), "first copy");
    EXPECT_TRUE(TemporaryFolders().empty());
}

TEST_F(WebArchiveCache, NamesStayInsideTheirFolder)
{
    struct Case
    {
        const char* what;
        std::vector<ArchiveFile> files;
        std::string error;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {"parent of the root", {{"../x", "1"}}, "", {"x"}},
        {"up past the root", {{"a/../../x", "2"}}, "", {"x"}},
        {"absolute", {{"/abs", "3"}}, "", {"abs"}},
        {"the info file", {{"__info", "4"}}, kWebCacheWriteError, {}},
        {"the lock file", {{"__lock", "5"}}, kWebCacheWriteError, {}},
        {"inside a folder named like the lock", {{"__lock/y", "5"}}, kWebCacheWriteError, {}},
        {"empty", {{"", "6"}}, kWebCacheWriteError, {}},
        {"only dots", {{"./..", "6"}}, kWebCacheWriteError, {}},
        {"doubled separator", {{"a//b", "7"}}, "", {"a/b"}},
        {"a duplicate", {{"same", "8"}, {"same", "9"}}, kWebCacheWriteError, {}},
        {"a duplicate after normalising", {{"d/e", "8"}, {"d/./e", "9"}}, kWebCacheWriteError, {}},
        {"an empty duplicate", {{"z", "8"}, {"z", ""}}, kWebCacheWriteError, {}},
    };
    for (const Case& c : cases)
        for (bool compressed : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (compressed ? ", compressed" : ", stored"));
            DeleteFileOrDirectory(EntryPath());
            EXPECT_EQ(CacheArchive(compressed, BuildData(c.files), 4096), c.error);
            std::set<std::string> expected;
            if (c.error.empty())
            {
                expected.insert("__info");
                for (const std::string& name : c.written)
                    expected.insert(name);
            }
            EXPECT_EQ(FilesUnder(EntryPath()), expected);
            // Nothing anywhere else in the library folder but the entry and
            // the cache's own info.
            for (const std::string& path : FilesUnder(m_Library))
                EXPECT_EQ(path.rfind("TevloCache/Shared/", 0), 0u) << path;
        }
}

TEST_F(WebArchiveCache, AnArchiveLargerThanTheCacheEvictsNothing)
{
    const std::string data = BuildData({{"big", std::string(50000, 'b')}});
    UseCache(100000);
    ASSERT_EQ(CacheArchive(false, BuildData({{"small", std::string(40000, 's')}}), 4096, 9), "");
    const std::string kept = EntryPath(9);
    // Room only by evicting: that is allowed.
    ASSERT_EQ(CacheArchive(false, BuildData({{"other", std::string(70000, 'o')}}), 4096, 8), "");
    EXPECT_FALSE(DirectoryExists(kept));
    const std::string other = EntryPath(8);
    // More than the whole cache: refused before any eviction.
    UseCache(40000);
    EXPECT_EQ(CacheArchive(false, data, 4096, 7), kWebCacheSpaceError);
    EXPECT_EQ(CacheArchive(true, data, 4096, 7), kWebCacheSpaceError);
    EXPECT_TRUE(DirectoryExists(other));
    EXPECT_TRUE(TemporaryFolders().empty());
}

TEST_F(WebArchiveCache, TheTemporaryFolderIsHeldWhileWritingAndGoesAfter)
{
    const std::string data = BuildData({{"a", std::string(10000, 'a')}, {"b", std::string(10000, 'b')}});
    std::string folder;
    {
        UncompressedFileStreamDiskCache reader(kURL, 0);
        reader.SetExpectedSize(data.size());
        folder = reader.GetTemporaryFolder();
        ASSERT_FALSE(folder.empty());
        EXPECT_TRUE(IsFileOrDirectoryInUse(folder));
        // A chunk that ends inside a file: the next continues it.
        reader.ProcessData(reinterpret_cast<const uint8_t*>(data.data()), 5000);
        reader.ProcessData(reinterpret_cast<const uint8_t*>(data.data()) + 5000, data.size() - 5000);
        EXPECT_EQ(ReadText(JoinPath(folder, "a")), std::string(10000, 'a'));
        EXPECT_EQ(ReadText(JoinPath(folder, "b")), std::string(10000, 'b'));
        // The cache's clean-up leaves a held folder alone.
        CachingManager::CleanTempFolders();
        EXPECT_TRUE(DirectoryExists(folder));
    }
    EXPECT_FALSE(DirectoryExists(folder)) << "left behind by a reader that never finished";
    // The directory must come with the first data.
    UncompressedFileStreamDiskCache late(kURL, 0);
    late.SetExpectedSize(data.size());
    late.ProcessData(reinterpret_cast<const uint8_t*>(data.data()), 6);
    EXPECT_EQ(late.GetError(), kWebArchiveDirectoryError);
}

TEST_F(WebArchiveCache, TheEntryIsNamedByTheURLsLastPathPieceAndVersion)
{
    // The asset cache keys entries by the URL's file name and version only:
    // two servers' archives of the same name share an entry, and the newer
    // download replaces the older one's files.
    ::Cache& cache = GetCachingManager().GetCurrentCache();
    EXPECT_EQ(CachingManager::URLToEntryName(cache, kURL, 2), CachingManager::URLToEntryName(cache, "http://127.0.0.2/other/cached.pack?x=1", 2));
    EXPECT_NE(CachingManager::URLToEntryName(cache, kURL, 2), CachingManager::URLToEntryName(cache, kURL, 3));
    EXPECT_NE(CachingManager::URLToEntryName(cache, kURL, 2), CachingManager::URLToEntryName(cache, "http://127.0.0.1/archives/other.pack", 2));
}
