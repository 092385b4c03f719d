/*
 * Runs the file helpers against real files in a fresh directory for each test. The fixture
 * captures log messages, so a test can check both the result of a call and what was reported. Log
 * callback, console intercept, base directory and retry hook are process-wide, so whatever
 * installs them must also take them off again. Some tests build directory chains too long to name
 * by a full path, or links that loop, to make the recursive helpers fail or end in a known way.
 */
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/PathUtilities.h"
#include <gtest/gtest.h>
#include <atomic>
#include <climits>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// Guards the captured messages: CaptureLog appends under it and Logged copies under it. SetUp
// clears the list without it, which works because the callback is not yet installed there.
std::mutex g_LogMutex;
std::vector<std::string> g_Logged;

// Only the message text is kept; the other two arguments are dropped.
void CaptureLog(const std::string& condition, const std::string&, int)
{
    std::lock_guard<std::mutex> lock(g_LogMutex);
    g_Logged.push_back(condition);
}
int SilenceConsole(int, const char*, va_list) { return 0; }

class FileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const char* base = getenv("TEVLO_TEST_TMP");
        // A variable that is set but empty counts as unset.
        std::string root = base != nullptr && base[0] != '\0' ? base : "/tmp";
        // The result is ignored because the root usually exists already. A root that cannot be
        // used shows up when the test directory is created.
        mkdir(root.c_str(), 0755);
        // Process id and test name keep concurrent runs and different tests apart.
        m_Dir = root + "/files-" + std::to_string(getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name();
        // A crashed run may have left a directory under the same name, since process ids are
        // reused.
        DeleteFileOrDirectory(m_Dir);
        ASSERT_TRUE(CreateDirectory(m_Dir));
        g_Logged.clear();
        SetLogCallback(CaptureLog, true);
        SetConsolePrintIntercept(SilenceConsole);
    }
    void TearDown() override
    {
        SetLogCallback(nullptr, false);
        SetConsolePrintIntercept(nullptr);
        // The base directory may still point at the test directory, so it is reset before that
        // directory goes and before the next test uses relative names.
        ResetBaseDirectoryForRelativePaths();
        DeleteFileOrDirectory(m_Dir);
    }
    std::string P(const char* name) const { return m_Dir + "/" + name; }
    // A failed assertion in a helper returns only from the helper: the test is marked as failed
    // but runs on.
    void Write(const char* name, const std::string& text) { ASSERT_TRUE(WriteWholeFile(text.data(), text.size(), P(name))); }
    // Returns a copy, so messages logged afterwards do not change a result a test already holds.
    std::vector<std::string> Logged()
    {
        std::lock_guard<std::mutex> lock(g_LogMutex);
        return g_Logged;
    }

    std::string m_Dir;
};
} // namespace

TEST_F(FileTest, AbsolutePathsResolveAgainstBaseDirectory)
{
    // Without a base directory a name comes back unchanged. With one, the empty name means the
    // base itself and absolute names are left alone.
    EXPECT_EQ(ToAbsolutePath(""), "");
    EXPECT_EQ(ToAbsolutePath("a"), "a");
    SetBaseDirectoryForRelativePaths("/data");
    EXPECT_EQ(ToAbsolutePath(""), "/data");
    EXPECT_EQ(ToAbsolutePath("/a"), "/a");
    EXPECT_EQ(ToAbsolutePath("a"), "/data/a");
    ResetBaseDirectoryForRelativePaths();
    EXPECT_EQ(ToAbsolutePath("a"), "a");

    // Relative names reach the file system through the base directory.
    SetBaseDirectoryForRelativePaths(m_Dir);
    ASSERT_TRUE(WriteWholeFile("xy", 2, "rel.bin"));
    EXPECT_TRUE(FileExists(P("rel.bin")));
    EXPECT_TRUE(FileExists("rel.bin"));
    EXPECT_EQ(GetFileLength("rel.bin"), 2);
}

TEST_F(FileTest, OpenFailureLogsOnceUnlessSilent)
{
    File file;
    // The silent flag covers the retries too: a failed open with both flags leaves no message.
    EXPECT_FALSE(file.Open(P("missing"), kReadPermission, kFileFlagSilent | kFileFlagRetry));
    EXPECT_TRUE(Logged().empty());
    EXPECT_FALSE(file.Open(P("missing"), kReadPermission, kFileFlagNone));
    ASSERT_EQ(Logged().size(), 1u);
    EXPECT_EQ(Logged()[0], "Failed to open file at path: " + P("missing"));
}

namespace
{
// The pause hook receives just the attempt number, so the path to create and the record of
// attempts are passed through globals.
std::string g_LatePath;
std::vector<int> g_RetryAttempts;
// Stands in for the pause between open attempts. Attempts count from 0, so the file appears during
// the second pause.
void WriteLateFileOnSecondRetry(int attempt)
{
    g_RetryAttempts.push_back(attempt);
    if (attempt == 1)
        WriteWholeFile("z", 1, g_LatePath);
}
}

TEST_F(FileTest, RetryFindsFileThatAppearsDuringRetries)
{
    g_LatePath = P("late");
    g_RetryAttempts.clear();
    SetFileOpenRetryPauseForTesting(&WriteLateFileOnSecondRetry);
    File file;
    const bool opened = file.Open(g_LatePath, kReadPermission, kFileFlagSilent | kFileFlagRetry);
    file.Close();
    // Without the file the attempts run out after four pauses.
    const bool missing = file.Open(P("never"), kReadPermission, kFileFlagSilent | kFileFlagRetry);
    // The hook is removed before the results are checked, so later opens in the process do not run
    // it.
    SetFileOpenRetryPauseForTesting(nullptr);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(missing);
    // The first open pauses at 0 and 1 and then succeeds; the second goes through 0 to 3. During
    // the second the hook writes the late file again, not the one being looked for.
    EXPECT_EQ(g_RetryAttempts, (std::vector<int>{0, 1, 0, 1, 2, 3}));
}

TEST_F(FileTest, ReadWriteAndPositions)
{
    File file;
    ASSERT_TRUE(file.Open(P("f"), kWritePermission));
    EXPECT_TRUE(file.Write("hello world", 11));
    EXPECT_EQ(file.GetPosition(), 11);
    EXPECT_TRUE(file.WriteAt(0, "J", 1));
    // WriteAt moves the position to the end of what it wrote, here 1, and does not return to the
    // previous 11.
    EXPECT_EQ(file.GetPosition(), 1);
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    // Closing clears the path as well, so the object can be opened again on another file, as
    // happens next.
    EXPECT_EQ(file.GetPath(), "");

    ASSERT_TRUE(file.Open(P("f"), kReadPermission));
    char buf[32] = {};
    EXPECT_EQ(file.ReadAt(6, buf, 5), 5);
    EXPECT_EQ(std::string(buf, 5), "world");
    EXPECT_EQ(file.GetPosition(), 11);
    EXPECT_EQ(file.ReadAt(0, buf, 32), 11); // short read at end of file
    EXPECT_EQ(std::string(buf, 11), "Jello world");
    EXPECT_EQ(file.Read(buf, 4), 0);
    EXPECT_EQ(file.GetPosition(), 11);
    EXPECT_EQ(file.ReadAt(-5, buf, 1), 0); // failed seek: position unknown
    EXPECT_EQ(file.GetPosition(), -1);
    // A read at an absolute offset does not depend on the lost position, so the file is usable
    // again after the failed seek.
    EXPECT_EQ(file.ReadAt(1, buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "ello");
    EXPECT_EQ(file.Write("x", 1), false); // read-only stream
    file.Close();

    std::string text(100, 'a');
    Write("hundred", text);
    ASSERT_TRUE(file.Open(P("hundred"), kAppendPermission));
    // Opening for append reports the end of the existing data as the position, not 0.
    EXPECT_EQ(file.GetPosition(), 100);
    file.Close();
}

TEST_F(FileTest, ClosedFileReportsReadsAndWrites)
{
    File file;
    char buf[4];
    EXPECT_EQ(file.Read(buf, 4), 0);
    EXPECT_EQ(file.ReadAt(0, buf, 4), 0);
    EXPECT_FALSE(file.Write("a", 1));
    EXPECT_FALSE(file.WriteAt(0, "a", 1));
    auto logged = Logged();
    // Each of the four calls on the closed file reports once.
    ASSERT_EQ(logged.size(), 4u);
    EXPECT_EQ(logged[0], "Reading failed because the file was not opened");
    EXPECT_EQ(logged[1], "Reading failed because the file was not opened");
    EXPECT_EQ(logged[2], "Writing failed because the file was not opened");
    // Closing a file that was never opened counts as success.
    EXPECT_TRUE(file.Close());
}

TEST_F(FileTest, WholeFileOperations)
{
    // The explicit length keeps the zero byte inside the data; the plain literal would stop at
    // three characters.
    Write("w", std::string("abc\0def", 7));
    std::string text;
    ASSERT_TRUE(ReadWholeFile(text, P("w")));
    EXPECT_EQ(text, std::string("abc\0def", 7));
    EXPECT_EQ(GetFileLength(P("w")), 7);
    // A missing file has length 0, just like an empty one, so the length alone cannot show whether
    // a file exists.
    EXPECT_EQ(GetFileLength(P("nope")), 0);
    text = "keep";
    EXPECT_FALSE(ReadWholeFile(text, P("nope")));
    Write("empty", "");
    // An empty file is a successful read that leaves the string empty, while a missing one is a
    // failure.
    ASSERT_TRUE(ReadWholeFile(text, P("empty")));
    EXPECT_TRUE(text.empty());

    char buf[8];
    EXPECT_TRUE(ReadFileIntoBuffer(P("w"), buf, 7));
    EXPECT_EQ(buf[4], 'd');
    // Asking for 8 bytes of a 7-byte file fails: a short read is not accepted as a partial
    // success.
    EXPECT_FALSE(ReadFileIntoBuffer(P("w"), buf, 8));
    EXPECT_FALSE(ReadFileIntoBuffer(P("nope"), buf, 1));

    EXPECT_FALSE(WriteWholeFile("a", 1, P("no/such/dir/f")));
    // This counts the whole test, so the failed reads and the length of the missing file may not
    // add messages to that of the failed write.
    EXPECT_EQ(Logged().size(), 1u);
}

// A directory opens as a stream and reports an end offset near the largest
// file offset: the whole-file readers must refuse it, not size a buffer to it.
TEST_F(FileTest, WholeFileReadersRefuseDirectories)
{
    ASSERT_TRUE(CreateDirectory(P("dir")));
    std::string text = "keep";
    EXPECT_FALSE(ReadWholeFile(text, P("dir")));
    EXPECT_EQ(GetFileLength(P("dir")), 0);
    char buf[4];
    EXPECT_FALSE(ReadFileIntoBuffer(P("dir"), buf, sizeof(buf)));
}

TEST_F(FileTest, ListDirectorySkipsIgnoredNames)
{
    for (const char* name : {".git", "CVS", "notes~", "cache.TMP", "tmp", "a.tmpx", "b"})
        Write(name, "x");
    std::set<std::string> listed;
    ASSERT_TRUE(ListDirectory(m_Dir, listed));
    // Results are full paths, not bare names. The suffix test needs the dot and the end of the
    // name, so "tmp" and "a.tmpx" stay.
    EXPECT_EQ(listed, (std::set<std::string>{P("a.tmpx"), P("b"), P("tmp")}));
    EXPECT_FALSE(ListDirectory(P("missing"), listed));

    struct { const char* name; bool ignored; } cases[] = {
        {"", true}, {".hidden", true}, {"cvs", true}, {"Cvs", true}, {"cvsx", false}, {"x~", true},
        {"a.Tmp", true}, {".tmp", true}, {"tmp", false}, {"a.tm", false},
    };
    for (auto& c : cases)
        EXPECT_EQ(IsIgnoredFileName(c.name, strlen(c.name)), c.ignored) << c.name;
}

TEST_F(FileTest, CreateMoveAndExistence)
{
    Write("file", "x");
    // A directory that already exists counts as created, but a regular file of that name is a
    // failure.
    EXPECT_FALSE(CreateDirectory(P("file")));
    EXPECT_TRUE(FileExists(P("file")));
    EXPECT_FALSE(DirectoryExists(P("file")));
    EXPECT_TRUE(CreateDirectory(P("dir")));
    EXPECT_TRUE(CreateDirectory(P("dir")));
    EXPECT_TRUE(DirectoryExists(P("dir")));
    EXPECT_FALSE(FileExists(P("dir")));
    EXPECT_TRUE(MoveFileOrDirectory(P("file"), P("dir/moved")));
    EXPECT_TRUE(FileExists(P("dir/moved")));
    EXPECT_FALSE(FileExists(P("file")));
    EXPECT_FALSE(MoveFileOrDirectory(P("file"), P("again")));
}

namespace
{
// A chain of directories below `root` whose deepest full path is longer than
// any path the system accepts: the chain is built, and taken down again,
// through descriptors, but a walk by full names cannot reach its end. The
// failure this gives does not depend on permissions, so it holds for the
// superuser too. Returns the chain's depth, 0 on failure.
constexpr size_t kChainNameLength = 200;

int MakeUnreachableChain(const std::string& root)
{
    const std::string name(kChainNameLength, 'n');
    // One level takes 201 characters with its slash. For a PATH_MAX of 4096 this gives 20 + 2 = 22
    // levels, or 4422 characters, which is over the limit even without the root.
    const int depth = int(PATH_MAX / (kChainNameLength + 1)) + 2;
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; fd >= 0 && level < depth; ++level)
    {
        if (mkdirat(fd, name.c_str(), 0755) != 0)
        {
            close(fd);
            return 0;
        }
        // Each call sees one short name relative to its parent, so the path limit never applies.
        // The parent is closed once the child is open, which keeps a single descriptor in use.
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        fd = next;
    }
    if (fd < 0)
        return 0;
    const int file = openat(fd, "leaf", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    close(fd);
    if (file < 0)
        return 0;
    close(file);
    return depth;
}

// Removing a directory needs a descriptor of its parent, so the way down keeps one open per level
// and the way up uses them in reverse.
bool RemoveUnreachableChain(const std::string& root, int depth)
{
    const std::string name(kChainNameLength, 'n');
    std::vector<int> fds;
    fds.push_back(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (int level = 0; level < depth && fds.back() >= 0; ++level)
        fds.push_back(openat(fds.back(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The leaf goes first, because a directory can be removed only when it is empty.
    bool removed = fds.back() >= 0 && unlinkat(fds.back(), "leaf", 0) == 0;
    for (int level = depth; level > 0; --level)
    {
        if (fds[size_t(level)] >= 0)
            close(fds[size_t(level)]);
        removed = removed && unlinkat(fds[size_t(level) - 1], name.c_str(), AT_REMOVEDIR) == 0;
    }
    if (fds[0] >= 0)
        close(fds[0]);
    return removed;
}
}

TEST_F(FileTest, DeleteStopsAtFirstFailure)
{
    ASSERT_TRUE(CreateDirectoryRecursive(P("d/deep")));
    // Whether this file survives the failed delete is not checked, since the order in which a
    // directory lists its entries is not fixed.
    Write("d/a", "x");
    const int depth = MakeUnreachableChain(P("d/deep"));
    ASSERT_GT(depth, 0);
    EXPECT_FALSE(DeleteFileOrDirectory(P("d")));
    // Nothing above the failure is removed: the walk stopped there.
    EXPECT_TRUE(DirectoryExists(P("d/deep")));
    EXPECT_TRUE(DirectoryExists(P("d")));
    // Once the chain is gone, full names reach everything again and the ordinary delete works.
    ASSERT_TRUE(RemoveUnreachableChain(P("d/deep"), depth));
    EXPECT_TRUE(DeleteFileOrDirectory(P("d")));
    EXPECT_FALSE(DirectoryExists(P("d")));
    // Deleting something that is not there is reported as a failure.
    EXPECT_FALSE(DeleteFileOrDirectory(P("d")));
}

TEST_F(FileTest, DeleteOfAPathThroughARegularFileFails)
{
    Write("plain", "x");
    EXPECT_FALSE(DeleteFileOrDirectory(P("plain/inner")));
    EXPECT_TRUE(FileExists(P("plain")));
}

TEST_F(FileTest, DeleteDoesNotFollowSymbolicLinks)
{
    ASSERT_TRUE(CreateDirectory(P("target")));
    Write("target/keep", "x");
    ASSERT_TRUE(CreateDirectory(P("d")));
    ASSERT_EQ(symlink(P("target").c_str(), P("d/link").c_str()), 0);
    EXPECT_TRUE(DeleteFileOrDirectory(P("d")));
    // The link itself is removed with its directory, while the file behind it stays.
    EXPECT_TRUE(FileExists(P("target/keep")));
}

TEST_F(FileTest, InUseFollowsExclusiveLocks)
{
    ASSERT_TRUE(CreateDirectory(P("d")));
    Write("d/f", "x");
    EXPECT_FALSE(IsFileOrDirectoryInUse(P("d/f")));
    EXPECT_FALSE(IsFileOrDirectoryInUse(P("d")));
    EXPECT_FALSE(IsFileOrDirectoryInUse(P("missing")));
    int fd = open(P("d/f").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // These locks belong to the open file description, not to the process, so another open of the
    // same file in this process still meets the lock.
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    EXPECT_TRUE(IsFileOrDirectoryInUse(P("d/f")));
    // A directory is in use as soon as a file inside it is.
    EXPECT_TRUE(IsFileOrDirectoryInUse(P("d")));
    // Closing the only descriptor releases the lock.
    close(fd);
    EXPECT_FALSE(IsFileOrDirectoryInUse(P("d")));
}

// Links back up the tree would make the walk revisit the same directories
// without end (two links to "." double the work at every level).
TEST_F(FileTest, InUseVisitsEachDirectoryOnce)
{
    ASSERT_TRUE(CreateDirectory(P("d")));
    Write("d/f", "x");
    ASSERT_EQ(symlink(".", P("d/self1").c_str()), 0);
    ASSERT_EQ(symlink(".", P("d/self2").c_str()), 0);
    // This link leads to the parent of d, which contains d again, so the loop is longer than one
    // directory.
    ASSERT_EQ(symlink(m_Dir.c_str(), P("d/up").c_str()), 0);
    EXPECT_FALSE(IsFileOrDirectoryInUse(P("d")));
    int fd = open(P("d/f").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    // Skipping directories already seen must not hide the locked file.
    EXPECT_TRUE(IsFileOrDirectoryInUse(P("d")));
    close(fd);
}

TEST_F(FileTest, FileLeftOpenIsClosedOnDestruction)
{
    {
        // The inner scope ends without a Close call, so the destructor has to do it before the
        // file is read back.
        File file;
        ASSERT_TRUE(file.Open(P("open"), kWritePermission));
        ASSERT_TRUE(file.Write("data", 4));
    }
    // The buffered bytes reached the file when the stream was closed.
    std::string text;
    ASSERT_TRUE(ReadWholeFile(text, P("open")));
    EXPECT_EQ(text, "data");
    EXPECT_TRUE(Logged().empty());
}

namespace
{
// Removes a directory tree through descriptors, whatever its path length.
void RemoveTreeAt(int parent, const char* name)
{
    // The open fails for regular files because a directory is required, and for symbolic links
    // because they are not followed. Both are then unlinked as plain entries, so a link's target
    // is never entered.
    int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd < 0)
    {
        unlinkat(parent, name, 0);
        return;
    }
    // The stream takes over the descriptor, so closedir closes both.
    DIR* dir = fdopendir(fd);
    // Names are collected before anything is removed, because changing a directory while reading
    // it may skip or repeat entries.
    std::vector<std::string> entries;
    while (dirent* e = readdir(dir))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
            entries.push_back(e->d_name);
    for (const std::string& e : entries)
        RemoveTreeAt(dirfd(dir), e.c_str());
    closedir(dir);
    unlinkat(parent, name, AT_REMOVEDIR);
}
} // namespace

TEST_F(FileTest, DeleteReportsAnEntryItCannotReach)
{
    // A chain of directories whose full path is longer than the system allows:
    // the walk fails inside it, answers false and leaves the chain in place.
    ASSERT_TRUE(CreateDirectory(P("d")));
    int fd = open(P("d").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    // Thirty levels of 201 characters make 6030, beyond the usual Linux limit of 4096.
    const std::string longName(200, 'n');
    for (int i = 0; i < 30; ++i)
    {
        ASSERT_EQ(mkdirat(fd, longName.c_str(), 0755), 0);
        int child = openat(fd, longName.c_str(), O_RDONLY | O_DIRECTORY);
        // The parent is closed before the child is checked, so a failed assertion does not leak
        // it.
        close(fd);
        ASSERT_GE(child, 0);
        fd = child;
    }
    close(fd);
    EXPECT_FALSE(DeleteFileOrDirectory(P("d")));
    EXPECT_TRUE(DirectoryExists(P("d") + "/" + longName));

    // The fixture's own cleanup uses the delete that just failed, so the chain has to be removed
    // here through descriptors.
    int root = open(m_Dir.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(root, 0);
    RemoveTreeAt(root, "d");
    close(root);
    EXPECT_FALSE(DirectoryExists(P("d")));
}
