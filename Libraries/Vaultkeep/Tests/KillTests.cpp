#include <gtest/gtest.h>
#include <csignal>
#include <random>
#include <sys/wait.h>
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
