#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include "Libraries/Vaultkeep/Tests/Vx2TestSupport.h"
#include "Libraries/Vaultkeep/Vx2.h"
#include "Libraries/Vaultkeep/Vx2Cache.h"
#include "Platform/Host/Preferences.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
using Bytes = std::vector<uint8_t>;

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        while (dirent* e = ::readdir(dir))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

Bytes Raw(const std::string& identifier)
{
    Vx2Bytes bytes;
    EXPECT_EQ(kVx2Ok, Vx2::LoadRaw(identifier, bytes));
    return Bytes(bytes.begin(), bytes.end());
}
}

TEST(Vx2Streams, FastAndLowMemorySavesGiveIdenticalFiles)
{
    Vx2Folder folder;
    std::vector<std::string> big(3000, "a string longer than a few bytes");
    for (const char* mode : {"fast", "low"})
    {
        Vx2Settings s;
        s.optimizeMode = std::string(mode) == "low" ? Vx2Settings::LowMemory : Vx2Settings::Fast;
        std::string id = std::string(mode);
        ASSERT_EQ(kVx2Ok, Vx2::Save(int32_t(7), id + "?tag=first", &s));
        ASSERT_EQ(kVx2Ok, Vx2::SaveList(big, id + "?tag=big", &s));
        ASSERT_EQ(kVx2Ok, Vx2::Save(int32_t(8), id + "?tag=first", &s));
        ASSERT_EQ(kVx2Ok, Vx2::Rename(id + "?tag=big", id + "?tag=renamed", &s));
        std::vector<std::string> back;
        ASSERT_EQ(kVx2Ok, Vx2::LoadList(id + "?tag=renamed", back, &s));
        EXPECT_EQ(big, back);
    }
    EXPECT_EQ(folder.Read("fast"), folder.Read("low"));
    // No temporary file stays behind.
    EXPECT_EQ((std::vector<std::string>{"fast", "low"}), Entries(folder.path));
}

TEST(Vx2Streams, RawSavesAndAppends)
{
    Vx2Folder folder;
    ASSERT_EQ(kVx2Ok, Vx2::SaveRaw("abc", "raw"));
    ASSERT_EQ(kVx2Ok, Vx2::SaveRaw(nullptr, 0, "raw"));
    EXPECT_TRUE(Vx2FileSystem::IsFile(folder.File("raw")));
    EXPECT_TRUE(folder.Read("raw").empty());

    ASSERT_EQ(kVx2Ok, Vx2::AppendRaw("xy", "sub/appended"));
    ASSERT_EQ(kVx2Ok, Vx2::AppendRaw("z", "sub/appended"));
    ASSERT_EQ(kVx2Ok, Vx2::AppendRaw(nullptr, 0, "sub/appended"));
    EXPECT_EQ((Bytes{'x', 'y', 'z'}), folder.Read("sub/appended"));

    Vx2Settings low;
    low.optimizeMode = Vx2Settings::LowMemory;
    ASSERT_EQ(kVx2Ok, Vx2::AppendRaw("!", "sub/appended", &low));
    EXPECT_EQ((Bytes{'x', 'y', 'z', '!'}), Raw("sub/appended"));

    // Preferences: 2 bytes, then 1 appended, and trailing zero bytes kept.
    ASSERT_EQ(kVx2Ok, Vx2::SaveRaw("ab", "pref?savelocation=PlayerPrefs"));
    ASSERT_EQ(kVx2Ok, Vx2::AppendRaw("c", "pref?savelocation=PlayerPrefs"));
    EXPECT_EQ((Bytes{'a', 'b', 'c'}), Raw("pref?savelocation=PlayerPrefs"));
    const uint8_t zeros[] = {7, 0, 0};
    ASSERT_EQ(kVx2Ok, Vx2::SaveRaw(zeros, 3, "pz?savelocation=PlayerPrefs"));
    EXPECT_EQ((Bytes{7, 0, 0}), Raw("pz?savelocation=PlayerPrefs"));
    GetPreferenceStore().DeleteAll();
}

TEST(Vx2Streams, PreferencesHoldTaggedEntries)
{
    Vx2Folder folder;
    Vx2Settings prefs(Vx2Settings::PlayerPrefs);
    ASSERT_EQ(kVx2Ok, Vx2::Save(int32_t(1), "k?tag=a", &prefs));
    ASSERT_EQ(kVx2Ok, Vx2::Save(int32_t(2), "k?tag=b", &prefs));
    int32_t a = 0;
    ASSERT_EQ(kVx2Ok, Vx2::Load("k?tag=a", a, &prefs));
    EXPECT_EQ(1, a);
    ASSERT_EQ(kVx2Ok, Vx2::Rename("k", "renamed", &prefs));
    EXPECT_FALSE(GetPreferenceStore().HasKey("k"));
    ASSERT_EQ(kVx2Ok, Vx2::Load("renamed?tag=b", a, &prefs));
    EXPECT_EQ(2, a);
    // Renaming to the same key keeps it; renaming a missing key stores an
    // empty text under the new one.
    ASSERT_EQ(kVx2Ok, Vx2::Rename("renamed", "renamed", &prefs));
    ASSERT_EQ(kVx2Ok, Vx2::Load("renamed?tag=b", a, &prefs));
    EXPECT_EQ(2, a);
    ASSERT_EQ(kVx2Ok, Vx2::Rename("never", "fresh", &prefs));
    EXPECT_FALSE(GetPreferenceStore().HasKey("never"));
    ASSERT_TRUE(GetPreferenceStore().HasKey("fresh"));
    EXPECT_EQ("", GetPreferenceStore().GetString("fresh", "x"));
    GetPreferenceStore().SetString("bad", "not base64!");
    EXPECT_EQ(kVx2InvalidArgument, Vx2::Load("bad?tag=a", a, &prefs));
    GetPreferenceStore().DeleteAll();
}

TEST(Vx2Streams, TemporaryFilesNeverTouchOtherSaves)
{
    Vx2Folder folder;
    folder.Write("atmp", {1, 2, 3});
    folder.Write(".a.vx2tmp-leftover", {9, 9});
    for (Vx2Settings::OptimizeMode mode : {Vx2Settings::Fast, Vx2Settings::LowMemory})
    {
        Vx2Settings s;
        s.optimizeMode = mode;
        ASSERT_EQ(kVx2Ok, Vx2::SaveList(std::vector<std::string>{"x"}, "a", &s));
        ASSERT_EQ(kVx2Ok, Vx2::SaveList(std::vector<std::string>{"y"}, "a", &s));
    }
    EXPECT_EQ((Bytes{1, 2, 3}), folder.Read("atmp"));
    EXPECT_EQ((Bytes{9, 9}), folder.Read(".a.vx2tmp-leftover"));
    std::vector<std::string> back;
    ASSERT_EQ(kVx2Ok, Vx2::LoadList("a", back));
    EXPECT_EQ(std::vector<std::string>{"y"}, back);
    EXPECT_EQ((std::vector<std::string>{".a.vx2tmp-leftover", "a", "atmp"}), Entries(folder.path));

    // A low-memory writer closed without saving changes nothing.
    Bytes before = folder.Read("a");
    {
        Vx2Settings s("a");
        s.optimizeMode = Vx2Settings::LowMemory;
        Vx2Writer writer(s);
        Vx2Tagged::WriteValue(writer, "", int32_t(1));
    }
    EXPECT_EQ(before, folder.Read("a"));
    EXPECT_EQ(3u, Entries(folder.path).size());
}

TEST(Vx2Streams, AFailedMergeKeepsTheStoredFile)
{
    Vx2Folder folder;
    Bytes damaged = {0x7E, 0x01, 'a', 0xF0, 0xFF, 0xFF, 0xFF, 0x7B};
    folder.Write("d", damaged);
    EXPECT_EQ(kVx2InvalidData, Vx2::Save(int32_t(1), "d?tag=b"));
    EXPECT_EQ(damaged, folder.Read("d"));
}

TEST(Vx2Streams, TheTagCacheNeverLeadsIntoAnOlderContent)
{
    Vx2Folder folder;
    ASSERT_EQ(kVx2Ok, Vx2::Save(int32_t(1), "cached?tag=a"));
    ASSERT_EQ(kVx2Ok, Vx2::Save(int32_t(2), "cached?tag=b"));
    ASSERT_EQ(kVx2Ok, Vx2::CacheFile("cached"));
    ASSERT_NE(nullptr, Vx2Cache::GetCachedFile(folder.File("cached")));
    int32_t v = 0;
    ASSERT_EQ(kVx2Ok, Vx2::Load("cached?tag=a", v));
    EXPECT_EQ(1, v);
    // A save drops the file's records.
    ASSERT_EQ(kVx2Ok, Vx2::Save(std::string("longer value"), "cached?tag=b"));
    EXPECT_EQ(nullptr, Vx2Cache::GetCachedFile(folder.File("cached")));
    ASSERT_EQ(kVx2Ok, Vx2::CacheFile("cached"));
    // A file changed behind the cache's back: the stale record is not trusted.
    Vx2Cache::GetOrCreateCachedFile(folder.File("cached")).AddTag("a", 0, 7, 17);
    ASSERT_EQ(kVx2Ok, Vx2::Load("cached?tag=a", v));
    EXPECT_EQ(1, v);
    Vx2CachedFile file;
    EXPECT_TRUE(file.GetTag("none").isNull);
    Vx2Cache::DeleteCachedFile(folder.File("cached"));
}

TEST(Vx2Streams, FolderDeletionRefusesTheRootAndFollowsNoLinks)
{
    Vx2Folder folder;
    std::string outside = folder.File("outside");
    ASSERT_TRUE(Vx2FileSystem::CreateFolder(outside));
    folder.Write("outside/keep", {1});
    ASSERT_TRUE(Vx2FileSystem::CreateFolder(folder.File("saves/deep")));
    folder.Write("saves/deep/f", {2});
    ASSERT_EQ(0, ::symlink(outside.c_str(), folder.File("saves/link").c_str()));
    ASSERT_EQ(0, ::symlink(outside.c_str(), folder.File("linkedfolder").c_str()));

    ASSERT_EQ(kVx2Ok, Vx2::Delete("saves/"));
    EXPECT_FALSE(Vx2FileSystem::IsFolder(folder.File("saves")));
    EXPECT_EQ((Bytes{1}), folder.Read("outside/keep"));
    // A folder identifier naming a link removes the link only.
    ASSERT_EQ(kVx2Ok, Vx2::Delete("linkedfolder/"));
    EXPECT_EQ((Bytes{1}), folder.Read("outside/keep"));
    struct stat st;
    EXPECT_NE(0, ::lstat(folder.File("linkedfolder").c_str(), &st));

    EXPECT_FALSE(Vx2FileSystem::DeleteRecursively("/"));
    EXPECT_FALSE(Vx2FileSystem::DeleteRecursively("//"));
    EXPECT_FALSE(Vx2FileSystem::DeleteRecursively(""));
    // With no persistent folder the default folder would be "/": refused.
    Vx2GlobalSettings::persistentDataPath = "/";
    EXPECT_NE(kVx2Ok, Vx2File::DeleteFile(Vx2Settings("/")));
    Vx2GlobalSettings::persistentDataPath = folder.path;
    EXPECT_TRUE(Vx2FileSystem::IsFolder("/"));

    ASSERT_EQ(kVx2Ok, Vx2::DeleteDefaultFolder());
    EXPECT_FALSE(Vx2FileSystem::IsFolder(folder.path));
    EXPECT_TRUE(Vx2FileSystem::IsFolder(Vx2FileSystem::FolderOf(folder.path)));
}

TEST(Vx2Streams, MovesNeverOverwrite)
{
    Vx2Folder folder;
    folder.Write("from", {1});
    folder.Write("to", {2});
    EXPECT_EQ(kVx2IOError, Vx2::Rename("from", "to"));
    EXPECT_EQ((Bytes{1}), folder.Read("from"));
    EXPECT_EQ((Bytes{2}), folder.Read("to"));
    ASSERT_EQ(kVx2Ok, Vx2::Rename("from", "new/place"));
    EXPECT_EQ((Bytes{1}), folder.Read("new/place"));
    EXPECT_FALSE(Vx2FileSystem::IsFile(folder.File("from")));
}

TEST(Vx2Streams, ExistenceAndListing)
{
    Vx2Folder folder;
    ASSERT_EQ(kVx2Ok, Vx2::SaveRaw("1", "dir/one.txt"));
    ASSERT_EQ(kVx2Ok, Vx2::SaveRaw("2", "dir/two.dat"));
    ASSERT_TRUE(Vx2FileSystem::CreateFolder(folder.File("dir/inner")));
    bool exists = false;
    ASSERT_EQ(kVx2Ok, Vx2::Exists("dir/", exists));
    EXPECT_TRUE(exists);
    ASSERT_EQ(kVx2Ok, Vx2::Exists("dir/none?tag=t", exists));
    EXPECT_FALSE(exists);
    ASSERT_EQ(kVx2Ok, Vx2::Exists("http://example.org/x", exists));
    EXPECT_FALSE(exists);
    std::vector<std::string> names;
    ASSERT_EQ(kVx2Ok, Vx2::GetFiles("dir/", names));
    EXPECT_EQ((std::vector<std::string>{"one.txt", "two.dat"}), names);
    ASSERT_EQ(kVx2Ok, Vx2::GetFiles("dir/", "*.dat", names));
    EXPECT_EQ((std::vector<std::string>{"two.dat"}), names);
    ASSERT_EQ(kVx2Ok, Vx2::GetFolders("dir/", names));
    EXPECT_EQ((std::vector<std::string>{"inner"}), names);
    LogCapture log;
    ASSERT_EQ(kVx2Ok, Vx2::GetFiles("dir/one.txt", names));
    EXPECT_TRUE(log.Contains("not a file or tag"));
    EXPECT_EQ(2u, names.size());

    Vx2Settings settings("dir/one.txt");
    Vx2Settings before = settings;
    ASSERT_EQ(kVx2Ok, Vx2::Exists("other?tag=x&encrypt=true", exists, &settings));
    EXPECT_EQ(before.filenameData.filePath, settings.filenameData.filePath);
    EXPECT_FALSE(settings.encrypt);

    Vx2Data data;
    ASSERT_EQ(kVx2Ok, Vx2::SaveRaw(nullptr, 0, "emptyfile"));
    ASSERT_EQ(kVx2Ok, Vx2::LoadAll("emptyfile", data));
    EXPECT_TRUE(data.loadedData.empty());
}

TEST(Vx2Streams, MemoryAndResourceLocations)
{
    Vx2Folder folder;
    Vx2Settings memory(Vx2Settings::Memory);
    {
        Vx2Writer writer(memory);
        Vx2Tagged::WriteValue(writer, "t", int32_t(3));
        ASSERT_EQ(kVx2Ok, writer.Save());
        Vx2Bytes stored;
        writer.Stream().ReadAllBytes(stored);
        EXPECT_EQ(17u, stored.size());
    }
    Vx2Settings resources(Vx2Settings::Resources);
    LogCapture log;
    int32_t v;
    EXPECT_EQ(kVx2NotFound, Vx2::Load("asset.bytes?tag=t", v, &resources));
    EXPECT_TRUE(log.Contains("does not exist"));
    Vx2ResourcesStream::SetLoader([](const std::string& path, Vx2Bytes& out) {
        if (path != "asset")
            return false;
        const uint8_t entry[] = {0x7E, 0x01, 't', 0x0A, 0, 0, 0, 0xFF, 0x56, 0x08, 0xA8, 0xE2, 4, 0, 0, 0, 0x7B};
        out.assign(entry, entry + sizeof(entry));
        return true;
    });
    ASSERT_EQ(kVx2Ok, Vx2::Load("asset.txt?tag=t", v, &resources));
    EXPECT_EQ(4, v);
    EXPECT_TRUE(log.Contains("extension '.bytes'"));
    log.Clear();
    // Saving to resources logs twice (the merge check and the store) and stores nothing.
    EXPECT_EQ(kVx2Ok, Vx2::Save(int32_t(1), "asset.bytes?tag=t", &resources));
    EXPECT_EQ(2u, log.Messages().size());
    bool exists = false;
    ASSERT_EQ(kVx2Ok, Vx2::Exists("asset.bytes?tag=t", exists, &resources));
    EXPECT_TRUE(exists);
    Vx2ResourcesStream::SetLoader(nullptr);
}
