#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <semaphore>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include "Libraries/Vaultkeep/Tests/Vx2TestSupport.h"
#include "Libraries/Vaultkeep/Vx2.h"

namespace
{
std::vector<std::string> MakeList(const char* prefix, int count)
{
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i)
        list.push_back(std::string(prefix) + std::to_string(i));
    return list;
}

// Saves A once, then B over and over, writing one byte to `report` after
// each finished save. Never returns.
[[noreturn]] void SaveForever(int report, const Vx2Settings& settings, const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    const char done = 1;
    bool first = true;
    for (;;)
    {
        if (Vx2::SaveList(first ? a : b, "playerInventory", &settings) != kVx2Ok)
            _exit(3);
        first = false;
        if (::write(report, &done, 1) != 1)
            _exit(4);
    }
}
}

// A save killed at any point leaves the old or the new list, never a mix,
// an empty file or a damaged one.
TEST(Vx2KillDuringSave, EveryReloadGivesExactlyOneOfTheLists)
{
    Vx2Folder folder;
    const std::vector<std::string> a = MakeList("alpha-", 3000);
    const std::vector<std::string> b = MakeList("bravo-item-", 2500);
    // A save whose name ends like a temporary name must survive.
    folder.Write("playerInventorytmp", {1, 2, 3});
    std::mt19937 random(42);
    int sawB = 0;
    for (int round = 0; round < 50; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_EQ(kVx2Ok, Vx2::Delete("playerInventory"));
        Vx2Settings settings;
        settings.optimizeMode = round % 2 ? Vx2Settings::LowMemory : Vx2Settings::Fast;
        int pipeFds[2];
        ASSERT_EQ(0, ::pipe(pipeFds));
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            ::close(pipeFds[0]);
            SaveForever(pipeFds[1], settings, a, b);
        }
        ::close(pipeFds[1]);
        // Wait for the first save and a random number of further ones; the
        // child is then somewhere inside its next save when it is killed.
        int wanted = 1 + int(random() % 4);
        int seen = 0;
        char byte;
        while (seen < wanted && ::read(pipeFds[0], &byte, 1) == 1)
            ++seen;
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(pipeFds[0]);
        ASSERT_EQ(wanted, seen) << "the child stopped saving by itself";
        ASSERT_TRUE(WIFSIGNALED(status));

        std::vector<std::string> back;
        ASSERT_EQ(kVx2Ok, Vx2::LoadList("playerInventory", back));
        ASSERT_TRUE(back == a || back == b) << back.size() << " strings";
        sawB += back == b;
        EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), folder.Read("playerInventorytmp"));
    }
    EXPECT_GT(sawB, 0);
}

namespace
{
using Vx2FileSystem::CommitStage;

const char kFile[] = "playerInventory";

// The temporaries of the save file in the folder.
std::vector<std::string> Temporaries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        const std::string prefix = std::string(".") + kFile + ".vx2tmp-";
        while (dirent* e = ::readdir(dir))
            if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0)
                names.push_back(e->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// In a child: the commit stage to stop at (once), the pipe that reports it
// and the pipe that lets the commit go on.
int g_StopStage = -1;
int g_ReportFd = -1;
int g_GoFd = -1;

void StopInChild(CommitStage stage)
{
    if (int(stage) != g_StopStage)
        return;
    g_StopStage = -1;
    const char reached = char(stage);
    if (::write(g_ReportFd, &reached, 1) != 1)
        _exit(4);
    char go = 0;
    if (::read(g_GoFd, &go, 1) != 1)
        _exit(5);
}

// A child process that saves `list` and stops at `stage` until it is told to
// go on or killed.
struct StoppedSave
{
    pid_t child = -1;
    int report = -1;
    int go = -1;

    StoppedSave(CommitStage stage, const Vx2Settings& settings, const std::vector<std::string>& list)
    {
        int reportPipe[2], goPipe[2];
        if (::pipe(reportPipe) != 0 || ::pipe(goPipe) != 0)
            return;
        child = ::fork();
        if (child == 0)
        {
            ::close(reportPipe[0]);
            ::close(goPipe[1]);
            g_StopStage = int(stage);
            g_ReportFd = reportPipe[1];
            g_GoFd = goPipe[0];
            Vx2FileSystem::SetCommitHookForTesting(StopInChild);
            _exit(Vx2::SaveList(list, kFile, &settings) == kVx2Ok ? 0 : 3);
        }
        ::close(reportPipe[1]);
        ::close(goPipe[0]);
        report = reportPipe[0];
        go = goPipe[1];
    }
    // True when the child stopped at its stage.
    bool Stopped(CommitStage stage)
    {
        char reached = -1;
        return child > 0 && ::read(report, &reached, 1) == 1 && reached == char(stage);
    }
    int Kill()
    {
        ::kill(child, SIGKILL);
        return Reap();
    }
    int Resume()
    {
        const char go1 = 1;
        if (::write(go, &go1, 1) != 1)
            return -1;
        return Reap();
    }
    int Reap()
    {
        int status = -1;
        ::waitpid(child, &status, 0);
        child = -1;
        ::close(report);
        ::close(go);
        return status;
    }
    ~StoppedSave()
    {
        if (child > 0)
            Kill();
    }
};

const CommitStage kStages[] = {CommitStage::TemporaryCreated, CommitStage::TemporaryWritten, CommitStage::TemporarySynced, CommitStage::Renamed};
const Vx2Settings::OptimizeMode kModes[] = {Vx2Settings::Fast, Vx2Settings::LowMemory};

std::vector<std::string> Load()
{
    std::vector<std::string> back;
    EXPECT_EQ(kVx2Ok, Vx2::LoadList(kFile, back));
    return back;
}
} // namespace

// A commit killed at each of its steps leaves exactly the old or the new
// list (the new one only once it was renamed into place); the temporary it
// leaves goes with the next commit of the file.
TEST(Vx2KillDuringSave, AKilledCommitLeavesOneVersionAndTheNextCommitTakesItsTemporary)
{
    Vx2Folder folder;
    const std::vector<std::string> a = MakeList("alpha-", 300);
    const std::vector<std::string> b = MakeList("bravo-item-", 250);
    const std::vector<std::string> c = MakeList("charlie-", 5);
    for (Vx2Settings::OptimizeMode mode : kModes)
        for (CommitStage stage : kStages)
        {
            SCOPED_TRACE(testing::Message() << "mode " << int(mode) << ", stage " << int(stage));
            Vx2Settings settings;
            settings.optimizeMode = mode;
            ASSERT_EQ(kVx2Ok, Vx2::Delete(kFile));
            ASSERT_EQ(kVx2Ok, Vx2::SaveList(a, kFile, &settings));
            {
                StoppedSave save(stage, settings, b);
                ASSERT_TRUE(save.Stopped(stage));
                const int status = save.Kill();
                ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            }
            EXPECT_EQ(stage == CommitStage::Renamed ? b : a, Load());
            EXPECT_EQ(stage == CommitStage::Renamed ? 0u : 1u, Temporaries(folder.path).size());

            ASSERT_EQ(kVx2Ok, Vx2::SaveList(c, kFile, &settings));
            EXPECT_EQ(c, Load());
            EXPECT_EQ(std::vector<std::string>{}, Temporaries(folder.path));
        }
}

// The temporaries of commits that are still running, in another process or
// on another thread of this one, are left alone; their commits then finish.
TEST(Vx2KillDuringSave, LiveCommitsKeepTheirTemporaries)
{
    Vx2Folder folder;
    const std::vector<std::string> a = MakeList("alpha-", 30);
    const std::vector<std::string> b = MakeList("bravo-", 20);
    for (Vx2Settings::OptimizeMode mode : kModes)
        for (CommitStage stage : {CommitStage::TemporaryCreated, CommitStage::TemporarySynced})
        {
            SCOPED_TRACE(testing::Message() << "mode " << int(mode) << ", stage " << int(stage));
            Vx2Settings settings;
            settings.optimizeMode = mode;
            StoppedSave save(stage, settings, b);
            ASSERT_TRUE(save.Stopped(stage));
            ASSERT_EQ(kVx2Ok, Vx2::SaveList(a, kFile, &settings));
            EXPECT_EQ(a, Load());
            EXPECT_EQ(1u, Temporaries(folder.path).size());
            const int status = save.Resume();
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_EQ(b, Load());
            EXPECT_EQ(std::vector<std::string>{}, Temporaries(folder.path));
        }
}

namespace
{
std::atomic<std::thread::id> g_StoppedThread;
std::binary_semaphore g_ThreadReached{0};
std::binary_semaphore g_ThreadGo{0};

void StopOnThread(CommitStage stage)
{
    if (stage == CommitStage::TemporarySynced && std::this_thread::get_id() == g_StoppedThread.load())
    {
        g_ThreadReached.release();
        g_ThreadGo.acquire();
    }
}
} // namespace

TEST(Vx2KillDuringSave, ACommitOnAnotherThreadKeepsItsTemporary)
{
    Vx2Folder folder;
    const std::vector<std::string> a = MakeList("alpha-", 30);
    const std::vector<std::string> b = MakeList("bravo-", 20);
    Vx2FileSystem::SetCommitHookForTesting(StopOnThread);
    Vx2Error threadResult = kVx2IOError;
    std::thread saver([&] {
        g_StoppedThread.store(std::this_thread::get_id());
        threadResult = Vx2::SaveList(b, kFile);
    });
    g_ThreadReached.acquire();
    EXPECT_EQ(kVx2Ok, Vx2::SaveList(a, kFile));
    EXPECT_EQ(1u, Temporaries(folder.path).size());
    g_ThreadGo.release();
    saver.join();
    Vx2FileSystem::SetCommitHookForTesting(nullptr);
    EXPECT_EQ(kVx2Ok, threadResult);
    EXPECT_EQ(b, Load());
    EXPECT_EQ(std::vector<std::string>{}, Temporaries(folder.path));
}

// Only names of the file's own temporaries whose process is gone and whose
// lock is free are removed.
TEST(Vx2KillDuringSave, OnlyTemporariesOfDeadProcessesGo)
{
    Vx2Folder folder;
    pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    if (dead == 0)
        _exit(0);
    ASSERT_EQ(dead, ::waitpid(dead, nullptr, 0));
    const std::string id = "-0123456789abcdef";
    const std::string stem = std::string(".") + kFile + ".vx2tmp-";
    const std::string stale = stem + std::to_string(dead) + id;
    const std::string lockedStale = stem + std::to_string(dead) + "-fedcba9876543210";
    const std::vector<std::string> kept = {
        stem + "leftover",                                 // an older name: its owner cannot be told
        stem + std::to_string(::getpid()) + id,            // this process: a commit on another thread
        stem + std::to_string(::getppid()) + id,           // a live process
        stem + std::to_string(dead) + "-0123456789abcdeg", // not a temporary name
        stem + std::to_string(dead) + id + ".vx2tmp-1" + id,
        std::string(".other.vx2tmp-") + std::to_string(dead) + id, // another file's
        lockedStale,
    };
    for (const std::string& name : kept)
        folder.Write(name, {7});
    folder.Write(stale, {7});
    // Someone still holds the lock of one of them.
    const int holder = ::open(folder.File(lockedStale).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(0, ::flock(holder, LOCK_EX | LOCK_NB));

    ASSERT_EQ(kVx2Ok, Vx2::SaveList(std::vector<std::string>{"x"}, kFile));
    EXPECT_FALSE(Vx2FileSystem::IsFile(folder.File(stale)));
    for (const std::string& name : kept)
        EXPECT_TRUE(Vx2FileSystem::IsFile(folder.File(name))) << name;
    ::close(holder);
    // With the lock released it goes with the next commit; the others stay.
    ASSERT_EQ(kVx2Ok, Vx2::SaveList(std::vector<std::string>{"y"}, kFile));
    for (const std::string& name : kept)
        EXPECT_EQ(name != lockedStale, Vx2FileSystem::IsFile(folder.File(name))) << name;
}
