/*
 * Checks the command line queries by handing a small argument array to SetupCommandLine and then
 * asking for switches and values. The setup replaces one shared state, so a query answers for the
 * latest array. The array is not copied for GetCommandLineArguments, which gives back the very
 * pointer passed in.
 */
#include "Runtime/Core/CommandLine.h"
#include <gtest/gtest.h>

namespace
{
class CommandLineTest : public testing::Test
{
protected:
    // The test arrays are locals of the test bodies, so the shared state is emptied before another
    // test can read through a dead pointer.
    void TearDown() override { SetupCommandLine(0, static_cast<const char**>(nullptr)); }
};
} // namespace

TEST_F(CommandLineTest, NothingIsFoundBeforeSetup)
{
    SetupCommandLine(0, static_cast<const char**>(nullptr));
    EXPECT_FALSE(HasCommandLineArgument("batchmode"));
    EXPECT_TRUE(GetValuesForArgument("level").empty());
    EXPECT_TRUE(IsInteractiveSession());
}

TEST_F(CommandLineTest, BatchModeSwitchMatchesOnlyTheDashedName)
{
    // The whole argument is compared, ignoring case but with exactly one dash: "-batchmode=1" and
    // "-batch" both miss.
    struct { const char* argument; bool batch; } cases[] = {
        {"-BatchMode", true}, {"-batchmode", true}, {"-BATCHMODE", true}, {"-bAtChMoDe", true},
        {"batchmode", false}, {"-batchmode=1", false}, {"--batchmode", false}, {"-batch", false},
    };
    for (auto& c : cases)
    {
        const char* argv[] = {"app", c.argument};
        SetupCommandLine(2, argv);
        EXPECT_EQ(IsBatchmode(), c.batch) << c.argument;
        EXPECT_EQ(IsInteractiveSession(), !c.batch) << c.argument;
        EXPECT_FALSE(IsAutomated());
    }
    const char* automated[] = {"app", "-Automated"};
    SetupCommandLine(2, automated);
    EXPECT_TRUE(IsAutomated());
    EXPECT_FALSE(IsInteractiveSession());
}

TEST_F(CommandLineTest, ValuesFollowTheirSwitch)
{
    // Values run up to the next dashed argument, so level collects 3 and 4 and stops at -x.
    const char* argv[] = {"app", "-level", "3", "4", "-x", "5"};
    SetupCommandLine(6, argv);
    EXPECT_EQ(GetCommandLineArgumentCount(), 6);
    EXPECT_EQ(GetCommandLineArguments(), argv);
    EXPECT_EQ(GetValuesForArgument("level"), (std::vector<std::string>{"3", "4"}));
    EXPECT_EQ(GetValuesForArgument("LEVEL"), (std::vector<std::string>{"3", "4"}));
    EXPECT_EQ(GetFirstValueForArgument("level"), "3");
    EXPECT_EQ(GetValuesForArgument("x"), (std::vector<std::string>{"5"}));
    EXPECT_TRUE(GetValuesForArgument("y").empty());
    EXPECT_EQ(GetFirstValueForArgument("y"), "");
    EXPECT_TRUE(GetValuesForArgument("app").empty()); // argument 0 has no dash
}

TEST(CopyBuffer, ReplacesText)
{
    // The buffer outlives the test, so it is emptied again at the end.
    EXPECT_EQ(GetCopyBuffer(), "");
    SetCopyBuffer("copied");
    EXPECT_EQ(GetCopyBuffer(), "copied");
    SetCopyBuffer("");
}
