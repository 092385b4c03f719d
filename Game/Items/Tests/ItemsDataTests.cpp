#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/GameContent.h"

// The data builder writes the item screens' prefabs with every serialized
// field of their classes, in the registered order, and nothing it writes
// for them is a problem of the build.
TEST(ItemsData, ThePrefabsOfTheItemScreensAreWrittenWhole)
{
    DataFolderBuilder builder;
    GameData::GameBuild game(builder);
    GameData::BuildGameData(game);
    // The rest of the game's content has problems of its own to report.
    for (const std::string& problem : game.Problems())
    {
        EXPECT_EQ(std::string::npos, problem.find("fields written")) << problem;
        EXPECT_EQ(std::string::npos, problem.find("sprite")) << problem;
        EXPECT_EQ(std::string::npos, problem.find("script class")) << problem;
        EXPECT_EQ(std::string::npos, problem.find("different fields")) << problem;
    }
    const auto& written = game.WrittenFields();
    for (const char* name : {"inventorySlotBehavior", "selectionFollowerBehavior", "toolTipBehavior", "toolTipBTNbehavior",
             "spellToolTipBTNbehavior", "gambleItemHolderBehavior", "tapItemCalloutBehavior"})
        EXPECT_TRUE(written.count(name) == 1) << name;
    EXPECT_EQ(28u, written.at("toolTipBehavior").size());
    EXPECT_EQ("whatSlotAmI", written.at("inventorySlotBehavior").front());
}
