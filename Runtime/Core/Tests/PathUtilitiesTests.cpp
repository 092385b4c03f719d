/*
 * Checks path helpers in two groups: string functions driven by tables of input and expected
 * output, and functions that touch the file system, which run in a scratch directory made for each
 * test. The fixture creates that directory, and its teardown resets the user folders and deletes
 * the tree. Some tests also change the current directory, the base directory or environment
 * variables, and put those back themselves.
 */
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/FileUtilities.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

TEST(PathUtilities, JoinAndExtensions)
{
    // One slash separates the parts whichever side brings it, and an empty part adds none: "a/"
    // with "/b" gives "a/b", but "a" with "" stays "a".
    struct { const char* dir; const char* name; const char* joined; } joins[] = {
        {"a/", "/b", "a/b"}, {"a", "b", "a/b"}, {"a", "", "a"}, {"", "b", "b"}, {"a/", "b", "a/b"}, {"a", "/b", "a/b"},
    };
    for (auto& c : joins)
        EXPECT_EQ(JoinPath(c.dir, c.name), c.joined) << c.dir << " + " << c.name;

    EXPECT_EQ(AppendPathExtension("a/b", "png"), "a/b.png");
    EXPECT_EQ(AppendPathExtension("a/b", ""), "a/b");

    // Only a dot after the last slash counts, and of those the last one: "dir.x/file" has no
    // extension, and "archive.tar.gz" loses just "gz". A leading dot counts too, so "dir/.hidden"
    // shrinks to "dir/".
    struct { const char* path; const char* ext; const char* removed; } exts[] = {
        {"dir.x/file", "", "dir.x/file"}, {"archive.tar.gz", "gz", "archive.tar"}, {"a/b.c", "c", "a/b"},
        {"name.", "", "name"}, {"dir/.hidden", "hidden", "dir/"}, {"noext", "", "noext"},
    };
    for (auto& c : exts)
    {
        EXPECT_EQ(GetPathExtension(c.path), c.ext) << c.path;
        EXPECT_EQ(RemovePathExtension(c.path), c.removed) << c.path;
    }
}

TEST(PathUtilities, FileNameAndDirectory)
{
    EXPECT_EQ(GetFileNameFromPath("a/b/c.txt"), "c.txt");
    EXPECT_EQ(GetFileNameFromPath("c.txt"), "c.txt");
    EXPECT_EQ(GetFileNameFromPath("a/"), "");
    EXPECT_EQ(GetPathDirectory("a/b/c"), "a/b");
    // A parent that is the root comes back empty, just like the parent of a name without a slash.
    EXPECT_EQ(GetPathDirectory("/a"), "");
    EXPECT_EQ(GetPathDirectory("a"), "");
    std::string s = "a\\b\\c";
    ConvertBackslashesToSlashes(s);
    EXPECT_EQ(s, "a/b/c");
}

TEST(PathUtilities, StripPathRoot)
{
    // A share goes together with its server: "//?/UNC/server/share/dir" loses the prefix, "server"
    // and "share", leaving "/dir". Backslashes come out as slashes.
    struct { const char* in; const char* out; } cases[] = {
        {"//?/C:/dir/file", "/dir/file"}, {"//?/UNC/server/share/dir", "/dir"}, {"//./device/x", "/x"},
        {"//server/share/dir", "/dir"}, {"C:/dir", "/dir"}, {"C:\\dir\\f", "/dir/f"}, {"/plain/path", "/plain/path"},
        {"rel/path", "rel/path"}, {"//server", "server"}, {"", ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(StripPathRoot(c.in), c.out) << c.in;
}

TEST(PathUtilities, CollapsePathDots)
{
    // With the flag set, the leading slash is dropped and surplus ".." steps vanish: in
    // "a/b/../../../c" the first two remove b and a, the third has nothing left, and "c" remains.
    // Without it they are kept, so "/a/../../b" gives "/../b".
    struct { const char* in; bool relative; const char* out; } cases[] = {
        {"/a/./b/../c/", true, "a/c/"}, {"../x", true, "x"}, {"/a/../../b", false, "/../b"}, {"../x", false, "../x"},
        {"/a/./b/../c/", false, "/a/c/"}, {"a//b", false, "a/b"}, {"", true, ""}, {"/..", true, ""},
        {"./", false, ""}, {"C:\\a\\..\\b", true, "b"}, {"a/b/../../../c", true, "c"},
    };
    for (auto& c : cases)
        EXPECT_EQ(CollapsePathDots(c.in, c.relative), c.out) << c.in << " relative=" << c.relative;
}

namespace
{
// The directory name joins the process id and the test name, so parallel runs and different tests
// do not share a tree.
class PathFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const char* base = getenv("TEVLO_TEST_TMP");
        std::string root = base != nullptr && base[0] != '\0' ? base : "/tmp";
        // The result is ignored because the root may already exist; a root that cannot be used
        // shows at the assertion below.
        mkdir(root.c_str(), 0755);
        m_Dir = root + "/paths-" + std::to_string(getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name();
        DeleteFileOrDirectory(m_Dir);
        ASSERT_TRUE(CreateDirectory(m_Dir));
    }
    void TearDown() override
    {
        OverrideUserFolders("", "");
        DeleteFileOrDirectory(m_Dir);
    }
    std::string m_Dir;
};
} // namespace

TEST_F(PathFileTest, CreateDirectoryRecursive)
{
    EXPECT_TRUE(CreateDirectoryRecursive(m_Dir + "/p/q/r"));
    EXPECT_TRUE(DirectoryExists(m_Dir + "/p/q/r"));
    EXPECT_TRUE(CreateDirectoryRecursive(m_Dir + "/p/q/r"));

    ASSERT_TRUE(CreateDirectory(m_Dir + "/s"));
    // A plain file blocks the path both as a parent and as the last component.
    ASSERT_TRUE(WriteWholeFile("x", 1, m_Dir + "/s/q"));
    EXPECT_FALSE(CreateDirectoryRecursive(m_Dir + "/s/q/r"));
    EXPECT_FALSE(CreateDirectoryRecursive(m_Dir + "/s/q"));
    EXPECT_FALSE(CreateDirectoryRecursive(""));

    // Folders at the root: their parent is "/", which always exists.
    EXPECT_TRUE(CreateDirectoryRecursive("/"));
    EXPECT_TRUE(CreateDirectoryRecursive("/tmp"));
}

// Relative names start from the current directory (or the base directory
// when one is set); a name without a slash has that directory as its parent.
TEST_F(PathFileTest, CreateDirectoryRecursiveAcceptsEveryFormOfName)
{
    // Returns to the previous directory even when an assertion leaves the test early, and does so
    // before TearDown deletes the folder the process is standing in.
    struct InFolder
    {
        char previous[4096] = {};
        bool entered = false;
        explicit InFolder(const std::string& folder)
        {
            entered = getcwd(previous, sizeof previous) != nullptr && chdir(folder.c_str()) == 0;
        }
        ~InFolder()
        {
            if (entered && chdir(previous) != 0)
                ADD_FAILURE() << "could not return to " << previous;
        }
    } inFolder(m_Dir);
    ASSERT_TRUE(inFolder.entered);
    const struct
    {
        std::string name;
        std::string created; // relative to the test folder
    } cases[] = {
        {"Data", "Data"},
        {"rel/Data", "rel/Data"},
        {"./Dot", "Dot"},
        {"./dot/deep/er", "dot/deep/er"},
        {"Slash/", "Slash"},
        {"slash/deep//", "slash/deep"},
        {"a//b", "a/b"},
        {"../" + GetFileNameFromPath(m_Dir) + "/up", "up"},
        {m_Dir + "/abs/x", "abs/x"},
        {m_Dir + "/abs/y/", "abs/y"},
        {"Data", "Data"},
    };
    // The repeated "Data" row checks that an existing directory counts as success.
    for (const auto& c : cases)
    {
        EXPECT_TRUE(CreateDirectoryRecursive(c.name)) << c.name;
        struct stat st;
        EXPECT_TRUE(stat((m_Dir + "/" + c.created).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) << c.name;
    }
    ASSERT_TRUE(WriteWholeFile("x", 1, m_Dir + "/plain"));
    EXPECT_FALSE(CreateDirectoryRecursive("plain"));
    EXPECT_FALSE(CreateDirectoryRecursive("plain/sub"));

    // With a base directory, relative names go under it, not the current one.
    ASSERT_TRUE(CreateDirectory(m_Dir + "/base"));
    SetBaseDirectoryForRelativePaths(m_Dir + "/base");
    // The result is stored so that the base directory is reset before anything is checked.
    const bool under = CreateDirectoryRecursive("Data") && CreateDirectoryRecursive("rel/Data/");
    ResetBaseDirectoryForRelativePaths();
    EXPECT_TRUE(under);
    EXPECT_TRUE(DirectoryExists(m_Dir + "/base/Data"));
    EXPECT_TRUE(DirectoryExists(m_Dir + "/base/rel/Data"));
}

TEST_F(PathFileTest, UserFoldersAreCreatedOnDemand)
{
    OverrideUserFolders(m_Dir + "/docs/deep", m_Dir + "/caches");
    std::string docs;
    EXPECT_TRUE(GetUserDocumentsFolder(docs));
    EXPECT_EQ(docs, m_Dir + "/docs/deep");
    // Asking for the folder only reports its path; GetPersistentDataPath is the call that creates
    // it, parents included.
    EXPECT_FALSE(DirectoryExists(docs));
    EXPECT_EQ(GetPersistentDataPath(), m_Dir + "/docs/deep");
    EXPECT_TRUE(DirectoryExists(docs));
    EXPECT_EQ(GetTemporaryCachePath(), m_Dir + "/caches");
    EXPECT_TRUE(DirectoryExists(m_Dir + "/caches"));

    // A folder that cannot be created gives the empty path.
    ASSERT_TRUE(WriteWholeFile("x", 1, m_Dir + "/file"));
    OverrideUserFolders(m_Dir + "/file/docs", m_Dir + "/file/caches");
    EXPECT_EQ(GetPersistentDataPath(), "");
    EXPECT_EQ(GetTemporaryCachePath(), "");
}

TEST_F(PathFileTest, UserFoldersFollowXdgLocations)
{
    const char* oldData = getenv("XDG_DATA_HOME");
    const char* oldCache = getenv("XDG_CACHE_HOME");
    // Copied because the setenv calls below may invalidate what getenv returned. The old pointers
    // are later tested only for null, which tells an unset variable from an empty one.
    std::string savedData = oldData ? oldData : "", savedCache = oldCache ? oldCache : "";

    setenv("XDG_DATA_HOME", (m_Dir + "/share").c_str(), 1);
    // XDG paths must be absolute, so this value is passed over in favour of the default under the
    // home directory.
    setenv("XDG_CACHE_HOME", "relative/ignored", 1);
    std::string docs, caches;
    EXPECT_TRUE(GetUserDocumentsFolder(docs));
    EXPECT_EQ(docs, m_Dir + "/share/tevlo");
    EXPECT_TRUE(GetUserCachesFolder(caches));
    if (const char* home = getenv("HOME"))
    {
        EXPECT_EQ(caches, JoinPath(home, ".cache/tevlo"));
    }

    if (oldData) setenv("XDG_DATA_HOME", savedData.c_str(), 1); else unsetenv("XDG_DATA_HOME");
    if (oldCache) setenv("XDG_CACHE_HOME", savedCache.c_str(), 1); else unsetenv("XDG_CACHE_HOME");
}
