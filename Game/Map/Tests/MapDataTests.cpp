#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>
#include "Game/Map/MapRules.h"
#include "Runtime/Mono/Bindings/ScriptRandomGenerator.h"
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

// The map scene's controller holds the map's fields and no others: each
// field the data builder writes for it is one the map's state is made of.
TEST(MapData, TheMapControllerIsWrittenWithTheMapsOwnFields)
{
    const std::set<std::string> fields = {"mapBoundsLeft", "mapBoundsRight", "mapBoundsTop", "mapBoundsBottom", "numberOfCriticalNodes",
        "minVertDistanceBetweenCritNodes", "maxVertDistanceBetweenCritNodes", "minHorizDistanceBetweenCritNodes",
        "maxHorizDistanceBetweenCritNodes", "maxDistForSecondaryNodes", "minDistanceForSecondaryNodes", "maxMoveDist", "lastNodeCritNode",
        "startingNode", "playerNodeLocation", "thePlayer", "nodeCounter", "characterOffset", "difficultyLevel", "currentLevel",
        "lockedForBattle", "playLockedOnNode", "Drag", "Origin", "Diference", "moveBTN", "selectedNode", "eventScreen", "theEventScript",
        "theUIscript", "theShopScript", "theGambleScript", "theSpellBookData", "theGambleScreen", "spellBook", "spellBookBTN", "menu",
        "menuBTN", "inventoryBTN", "theInventory", "inventoryScript", "spellBookOpen", "inventoryOpen", "gambleOpen", "shopOpen",
        "canOpenOrCloseSpells", "playerDamageStats", "playerDefenseStats", "enemyDamageStats", "enemyDefenseStats", "loadingScreen",
        "tutorialCallout", "tutorialMarker", "tutorialObject", "tutorialGambleNode", "tutorialAttatchedItem", "tutorialCalloutReady",
        "overworldClouds1", "overworldClouds2", "overworldClouds3", "battleClouds1", "battleClouds2", "battleClouds3", "nodeScrpit"};
    DataFolderBuilder builder;
    GameData::GameBuild game(builder);
    GameData::BuildGameData(game);
    const auto& written = game.WrittenFields();
    ASSERT_EQ(written.count("mapScreenBehavior"), 1u);
    for (const std::string& field : written.at("mapScreenBehavior"))
        EXPECT_EQ(fields.count(field), 1u) << field << " is no field of the map";
    EXPECT_EQ(std::count(written.at("mapScreenBehavior").begin(), written.at("mapScreenBehavior").end(), "canOpenOrCloseSpells"), 1)
        << "the spell icons' lock is the map's one flag";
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

// No node's coin (its kind, its enemy, its lock) lies over another's on any
// level's map, as the nodes drift about their bases (up to 0.05 each way):
// the coins' size from the built pictures against a thousand maps a level
// as the game draws them. The first level's boss stands 0.2 left of its
// step, and its coin of 0.12 lay over the coin of the battle two nodes
// before; nodes beside the path, 0.3 from every other, did the same.
TEST(MapData, NoTwoNodesCoinsMeetAsTheyDrift)
{
    DataFolderBuilder builder;
    GameData::GameBuild game(builder);
    GameData::BuildGameData(game);
    std::vector<std::string> coins = {"treasureIcon", "eventIcon", "spellIcon", "bossIcon", "hiddenNodeIcon"};
    for (const char* type : {"Skeleton", "Ghost", "Goo", "Ogre", "Armor", "Demon", "Ghoul", "Mummy"})
        for (const char* rank : {"", "Elite", "Boss"})
            coins.push_back(std::string("icon") + type + rank);
    float widest = 0, tallest = 0;
    for (const std::string& name : coins)
    {
        Sprite* picture = game.SpriteIn(GameData::kPrefabFile, name);
        ASSERT_NE(picture, nullptr) << name;
        widest = std::max(widest, picture->GetRect().width / picture->GetPixelsToUnits());
        tallest = std::max(tallest, picture->GetRect().height / picture->GetPixelsToUnits());
    }
    constexpr float kDrift = 0.05f;
    MapRules::Settings scene;
    scene.mapBoundsLeft = -1.6f;
    for (int32_t level = 1; level <= 8; ++level)
        for (uint32_t seed = 1; seed <= 1000; ++seed)
        {
            SeedScriptRandomGenerator(seed);
            const MapRules::Level map = MapRules::GenerateLevel(level, MapRules::CriticalNodesOnLevel(level, 0), scene, MapRules::ScriptRandom());
            for (size_t i = 0; i < map.nodes.size(); ++i)
                for (size_t j = i + 1; j < map.nodes.size(); ++j)
                {
                    const MapRules::Node& a = map.nodes[i];
                    const MapRules::Node& b = map.nodes[j];
                    if (a.destroyed || b.destroyed)
                        continue;
                    const bool meet = std::fabs(a.position.x - b.position.x) < widest + 2 * kDrift &&
                                      std::fabs(a.position.y - b.position.y) < tallest + 2 * kDrift;
                    ASSERT_FALSE(meet) << "level " << level << " seed " << seed << ": the coins of node " << a.number << (a.boss ? " (boss)" : "")
                                       << " at (" << a.position.x << ", " << a.position.y << ") and node " << b.number << (b.boss ? " (boss)" : "")
                                       << " at (" << b.position.x << ", " << b.position.y << ")";
                }
        }
}
