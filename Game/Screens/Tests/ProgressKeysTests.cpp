#include <gtest/gtest.h>
#include "Game/Screens/ProgressKeys.h"
#include "Platform/Host/Preferences.h"

namespace
{
struct ProgressKeysTest : testing::Test
{
    void SetUp() override { GetPreferenceStore().DeleteAll(); }
    void TearDown() override { GetPreferenceStore().DeleteAll(); }
};
} // namespace

// A fresh installation gets the twelve first-start values and bestScore
// 10000; the keys nothing writes stay absent and read 0.
TEST_F(ProgressKeysTest, FirstStartWritesTheTwelveKeys)
{
    ProgressKeys::ApplyStartValues();
    struct Expected
    {
        const char* key;
        int value;
    };
    const Expected expected[] = {
        {"lastLevelBeaten", 0}, {"continuesRemaining", 0}, {"currentTutorialCallout", 0}, {"tutorialEnabled", 1},
        {"currentCheckpoint", 1}, {"currentCurrency", 5}, {"usePreviousRunStats", 0}, {"runTime", 0},
        {"musicMuted", 0}, {"sfxMuted", 0}, {"firstLevelPass", 0}, {"resumeSet", 0}, {"bestScore", 10000},
    };
    for (const Expected& e : expected)
    {
        EXPECT_TRUE(GetPreferenceStore().HasKey(e.key)) << e.key;
        EXPECT_EQ(ProgressKeys::Read(e.key), e.value) << e.key;
    }
    const char* absent[] = {"dataExists", "dungeonLevel", "currentGameLevel", "loadFromCheckpoint", "totalNodesVisited",
        "checkPointDamage", "resumeLevel", "highestCombo", "monstersSlain", "fastestRun"};
    for (const char* key : absent)
    {
        EXPECT_FALSE(GetPreferenceStore().HasKey(key)) << key;
        EXPECT_EQ(ProgressKeys::Read(key), 0) << key;
    }
}

// The device player's platform (8, the build's) keeps "dataExists": once a
// map was set up, a second start keeps the progress; before that, it gets
// the first-start values again.
TEST_F(ProgressKeysTest, ASecondStartKeepsTheProgressOnceDataExists)
{
    struct Case
    {
        int dataExists;
        int currencyAfter;
    };
    const Case cases[] = {{1, 42}, {0, 5}, {2, 42}};
    for (const Case& c : cases)
    {
        GetPreferenceStore().DeleteAll();
        ProgressKeys::ApplyStartValues();
        ProgressKeys::Write("currentCurrency", 42);
        ProgressKeys::Write("dataExists", c.dataExists);
        ProgressKeys::ApplyStartValues();
        EXPECT_EQ(ProgressKeys::Read("currentCurrency"), c.currencyAfter) << c.dataExists;
        EXPECT_EQ(ProgressKeys::Read("dataExists"), c.dataExists);
    }
}

// bestScore counts nodes, fewest best: only 0 becomes the 10000 sentinel.
TEST_F(ProgressKeysTest, BestScoreBecomesTenThousandOnlyFromZero)
{
    const int cases[][2] = {{0, 10000}, {25, 25}, {12000, 12000}, {10000, 10000}, {-3, -3}};
    for (const auto& c : cases)
    {
        GetPreferenceStore().DeleteAll();
        ProgressKeys::Write("dataExists", 1);
        ProgressKeys::Write("bestScore", c[0]);
        ProgressKeys::ApplyStartValues();
        EXPECT_EQ(ProgressKeys::Read("bestScore"), c[1]) << c[0];
    }
}

// Truth values are tested with == 1.
TEST_F(ProgressKeysTest, OnlyOneIsTrue)
{
    const int cases[][2] = {{1, 1}, {0, 0}, {2, 0}, {-1, 0}};
    for (const auto& c : cases)
    {
        ProgressKeys::Write("musicMuted", c[0]);
        EXPECT_EQ(ProgressKeys::IsSet("musicMuted"), c[1] == 1) << c[0];
    }
}
