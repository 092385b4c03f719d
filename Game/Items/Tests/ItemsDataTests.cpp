#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/GameObject.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/GameBattleRoomBuilder.h"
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

// The map's bag and gambling table are played through their base buttons:
// each of the four carries the base-button behaviour, as the base screen's
// do, or a tap on the table's roll button on the map does nothing.
TEST(ItemsData, TheMapsWindowButtonsTakeTaps)
{
    DataFolderBuilder builder;
    GameData::GameBuild game(builder);
    GameData::BuildGameData(game);
    for (const std::string& problem : game.Problems())
        EXPECT_EQ(std::string::npos, problem.find("window button")) << problem;
    for (const char* name : {"equipBTN", "sellBTN", "chanceBTN", "acceptBTN"})
    {
        auto* button = dynamic_cast<GameObject*>(game.Named(GameData::kBattleRoomScene, name));
        ASSERT_NE(button, nullptr) << name;
        int scripts = 0;
        for (int i = 0; i < button->GetComponentCount(); ++i)
            if (auto* behaviour = dynamic_cast<MonoBehaviour*>(&button->GetComponentAtIndex(i)))
            {
                const MonoScript* script = behaviour->GetScript();
                scripts += script != nullptr && script->GetScriptClassName() == "baseBTNbehavior" ? 1 : 0;
            }
        EXPECT_EQ(scripts, 1) << name;
    }
}
