#include <gtest/gtest.h>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include "Libraries/Vaultkeep/Tests/Vx2TestSupport.h"
#include "Libraries/Vaultkeep/Vx2Group.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
using Strings = std::vector<std::string>;
using Vx2FileSystem::CommitStage;

const char* const kNames[] = {"playerHelm", "playerWeapon", "playerInventory"};

Strings Version(const char* label, const std::string& file, int count)
{
    Strings list;
    for (int i = 0; i < count; ++i)
        list.push_back(std::string(label) + "-" + file + "-" + std::to_string(i));
    return list;
}

// Every name in the folder that is not one of the saves themselves.
Strings Leftovers(const std::string& folder)
{
    Strings names;
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        while (dirent* e = ::readdir(dir))
            if (e->d_name[0] == '.' && std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

Vx2Error SaveGroup(const char* label, int count)
{
    Vx2Group group;
    for (const char* name : kNames)
        group.SaveList(Version(label, name, count), name);
    return group.Commit();
}

// Which version each of the three files holds: the label, "?" for neither.
std::vector<std::string> Versions(int oldCount, int newCount)
{
    std::vector<std::string> found;
    for (const char* name : kNames)
    {
        Strings back;
        EXPECT_EQ(kVx2Ok, Vx2::LoadList(name, back)) << name;
        found.push_back(back == Version("old", name, oldCount) ? "old" : back == Version("new", name, newCount) ? "new" : "?");
    }
    return found;
}

int g_KillAt = -1;
int g_Reached = 0;
void KillAtNthStage(CommitStage)
{
    if (++g_Reached == g_KillAt)
        ::kill(::getpid(), SIGKILL);
}
void CountStages(CommitStage) { ++g_Reached; }
} // namespace

TEST(Vx2Group, CommitsEveryFileAndMergesWithWhatEachHolds)
{
    Vx2Folder folder;
    ASSERT_EQ(kVx2Ok, Vx2::Save(7, "playerHelm?tag=kept"));
    ASSERT_EQ(kVx2Ok, SaveGroup("old", 3));
    ASSERT_EQ(kVx2Ok, SaveGroup("new", 40));
    EXPECT_EQ((std::vector<std::string>{"new", "new", "new"}), Versions(3, 40));
    int kept = 0;
    EXPECT_EQ(kVx2Ok, Vx2::Load("playerHelm?tag=kept", kept));
    EXPECT_EQ(7, kept);
    EXPECT_EQ(Strings{}, Leftovers(folder.path));
}

// A group that cannot be committed as one writes nothing at all.
TEST(Vx2Group, RefusedMembersFailTheWholeGroup)
{
    Vx2Folder folder;
    ASSERT_EQ(kVx2Ok, SaveGroup("old", 3));
    Vx2Settings prefs;
    prefs.saveLocation = Vx2Settings::PlayerPrefs;
    Vx2Settings append;
    append.fileMode = Vx2Settings::Append;
    struct Case
    {
        const char* what;
        std::string identifier;
        const Vx2Settings* settings;
    } cases[] = {
        {"preferences", "playerArmor", &prefs},
        {"append", "playerArmor", &append},
        {"twice", "playerHelm", nullptr},
        {"another folder", "elsewhere/playerArmor", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        Vx2Group group;
        for (const char* name : kNames)
            group.SaveList(Version("new", name, 5), name);
        EXPECT_EQ(kVx2InvalidArgument, group.SaveList(Strings{"x"}, c.identifier, c.settings));
        EXPECT_EQ(kVx2InvalidArgument, group.Commit());
        EXPECT_TRUE(log.Contains("Vaultkeep 2 Error:"));
        EXPECT_EQ((std::vector<std::string>{"old", "old", "old"}), Versions(3, 5));
        EXPECT_EQ(Strings{}, Leftovers(folder.path));
    }
}

// A child killed at every step of a group commit in turn: before the
// journal is in place every file keeps its old list, from then on the next
// opening of the folder completes the group; never a mix, and nothing of the
// dead commit is left once the folder is used again.
TEST(Vx2Group, AGroupKilledAtAnyStepIsOldOrNewAsAWhole)
{
    Vx2Folder folder;
    ASSERT_EQ(kVx2Ok, SaveGroup("old", 3));
    // The steps of one commit, counted in this process.
    g_Reached = 0;
    Vx2FileSystem::SetCommitHookForTesting(CountStages);
    ASSERT_EQ(kVx2Ok, SaveGroup("old", 3));
    Vx2FileSystem::SetCommitHookForTesting(nullptr);
    const int steps = g_Reached;
    // Per file: created, written, synced; the journal; per file: renamed; the end.
    ASSERT_EQ(3 * 3 + 1 + 3 + 1, steps);
    const int journalStep = 3 * 3 + 1;

    for (int killAt = 1; killAt <= steps; ++killAt)
    {
        SCOPED_TRACE(killAt);
        ASSERT_EQ(kVx2Ok, SaveGroup("old", 3));
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            g_Reached = 0;
            g_KillAt = killAt;
            Vx2FileSystem::SetCommitHookForTesting(KillAtNthStage);
            SaveGroup("new", 400);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        const std::string expected = killAt >= journalStep ? "new" : "old";
        EXPECT_EQ(std::vector<std::string>(3, expected), Versions(3, 400));
        // The loads completed the group; the next commit takes the dead
        // temporaries.
        ASSERT_EQ(kVx2Ok, SaveGroup("old", 3));
        EXPECT_EQ(Strings{}, Leftovers(folder.path));
    }
}

// A journal whose commit died is taken at face value only when it is whole
// and names nothing but its own files' temporaries.
TEST(Vx2Group, ADamagedJournalIsDiscardedAndTheOldFilesStay)
{
    Vx2Folder folder;
    ASSERT_EQ(kVx2Ok, SaveGroup("old", 3));
    pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    if (dead == 0)
        _exit(0);
    ASSERT_EQ(dead, ::waitpid(dead, nullptr, 0));
    const std::string journal = ".vx2group-" + std::to_string(dead) + "-0123456789abcdef";

    // A whole journal of a group that would replace playerHelm with a file
    // that is not one of its temporaries.
    std::vector<uint8_t> foreign = {'V', 'X', '2', 'G', 'R', 'O', 'U', 'P', 1, 0, 0, 0, 1, 0, 0, 0};
    for (const std::string& name : std::vector<std::string>{"playerWeapon", "playerHelm"})
    {
        foreign.push_back(uint8_t(name.size()));
        foreign.push_back(0);
        foreign.insert(foreign.end(), name.begin(), name.end());
    }
    uint64_t hash = 0xcbf29ce484222325ull;
    for (uint8_t b : foreign)
        hash = (hash ^ b) * 0x100000001b3ull;
    for (int i = 0; i < 8; ++i)
        foreign.push_back(uint8_t(hash >> (8 * i)));

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"torn", {'V', 'X', '2', 'G', 'R', 'O'}},
        {"bad checksum", std::vector<uint8_t>(40, 0x5a)},
        {"foreign file", foreign},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Written by hand: a save's own commit would already act on it.
        const int fd = ::open(folder.File(journal).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ssize_t(c.bytes.size()), ::write(fd, c.bytes.data(), c.bytes.size()));
        ::close(fd);
        LogCapture log;
        EXPECT_EQ((std::vector<std::string>{"old", "old", "old"}), Versions(3, 3));
        EXPECT_TRUE(log.Contains("is damaged and was discarded")) << c.what;
        EXPECT_EQ(Strings{}, Leftovers(folder.path));
        Strings weapon;
        EXPECT_EQ(kVx2Ok, Vx2::LoadList("playerWeapon", weapon));
        EXPECT_EQ(Version("old", "playerWeapon", 3), weapon);
    }
}
