#include <gtest/gtest.h>
#include <string>
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ResourceManager.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Textures/Sprite.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/Game/GameContent.h"

// The data builder writes the map's prefabs under the paths the scripts
// load, every picture of the node found, and links the map controller to
// the scene's figure, buttons, panels, read-outs and clouds.
TEST(MapData, ThePrefabsAndTheMapControllersLinksAreWritten)
{
    DataFolderBuilder builder;
    GameData::GameBuild game(builder);
    GameData::BuildGameData(game);
    for (const std::string& problem : game.Problems())
        ADD_FAILURE() << problem;
    ASSERT_NE(game.resources, nullptr);
    for (const char* path : {"node", "yellowpath", "tutorialcallout", "tutorialmarker"})
    {
        auto range = game.resources->GetPathRange(path);
        EXPECT_NE(range.first, range.second) << path;
    }
    const auto& written = game.WrittenFields();
    for (const char* name : {"nodeBehavior", "pathBehavior", "tutorialCalloutBehavior", "tutorialMarkerBehavior", "loadingScreenBehavior",
             "UIbtnBehavior", "moveBTNscript", "mapCharacterBehavior", "mapScreenBehavior"})
        EXPECT_EQ(written.count(name), 1u) << name;
    EXPECT_EQ(written.at("nodeBehavior").size(), 19u + 62u + 2u);
    for (const char* link : {"thePlayer", "moveBTN", "spellBook", "spellBookBTN", "inventoryBTN", "menuBTN", "menu", "theInventory",
             "theGambleScreen", "loadingScreen", "playerDamageStats", "playerDefenseStats", "enemyDamageStats", "enemyDefenseStats",
             "overworldClouds1", "overworldClouds2", "overworldClouds3", "battleClouds1", "battleClouds2", "battleClouds3"})
        EXPECT_NE(game.Named("level2", std::string("map/") + link), nullptr) << link;
    for (const char* button : {"spellsBTN", "itemsBTN", "menuBTN", "quitBTN", "moveBTN"})
    {
        auto* go = dynamic_cast<GameObject*>(game.Named("level2", button));
        ASSERT_NE(go, nullptr) << button;
        EXPECT_NE(go->QueryComponentOfType<MonoBehaviour>(), nullptr) << button << " answers the mouse";
    }
    // The bag's and the gambling table's buttons are the base screen's
    // kind, on the map as on the base screen (tevlo_tutorial_check presses
    // them in the running player).
    for (const char* button : {"equipBTN", "sellBTN", "chanceBTN", "acceptBTN"})
    {
        auto* go = dynamic_cast<GameObject*>(game.Named("level2", button));
        ASSERT_NE(go, nullptr) << button;
        bool found = false;
        for (int i = 0; i < go->GetComponentCount(); ++i)
            if (auto* script = dynamic_cast<MonoBehaviour*>(&go->GetComponentAtIndex(i)))
                found = found || script->GetScriptClassName() == "baseBTNbehavior";
        EXPECT_TRUE(found) << button << " has no baseBTNbehavior";
    }
}

// A node not yet revealed shows a lock over its dark platform, not a
// monster: what it holds is rolled when it is revealed, and a monster on a
// node that cannot be entered read as one waiting there.
TEST(MapData, AHiddenNodeShowsALockAndNoMonster)
{
    DataFolderBuilder builder;
    GameData::GameBuild game(builder);
    GameData::BuildGameData(game);
    ASSERT_NE(game.resources, nullptr);
    auto range = game.resources->GetPathRange("node");
    ASSERT_NE(range.first, range.second);
    auto* node = dynamic_cast<GameObject*>(&*range.first->second);
    ASSERT_NE(node, nullptr);
    Transform* t = node->QueryComponentOfType<Transform>();
    SpriteRenderer* icon = nullptr;
    for (int i = 0; t != nullptr && i < t->GetChildrenCount(); ++i)
        if (GameObject* child = t->GetChild(i).GetGameObjectPtr(); child != nullptr && std::string(child->GetName()) == "myIcon")
            icon = child->QueryComponentOfType<SpriteRenderer>();
    ASSERT_NE(icon, nullptr);
    ASSERT_FALSE(icon->GetSprite().IsNull());
    EXPECT_EQ(std::string(icon->GetSprite()->GetName()), "hiddenNodeIcon");
}
