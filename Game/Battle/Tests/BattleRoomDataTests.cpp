#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/GameAssembly.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ResourceManager.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Textures/Sprite.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/GameBattleRoomBuilder.h"
#include "Tools/DataBuilder/GameContent.h"
#include "Tools/DataBuilder/ResourceFolderBuilder.h"

// The data builder writes each of the room's classes with every serialized
// field in the order the class registers it.
TEST(BattleRoomData, FieldsWrittenInTheRegisteredOrder)
{
    ScriptImage* image = RegisterGameAssembly();
    ASSERT_NE(image, nullptr);
    for (const auto& written : GameData::BattleRoomWrittenFieldLists())
    {
        ScriptClass* klass = ScriptClassFromName(image, "", written.first.c_str());
        ASSERT_NE(klass, nullptr) << written.first;
        std::vector<std::string> registered;
        for (const ScriptField* field : klass->fields)
            if ((field->flags & (kScriptFieldStatic | kScriptFieldNotSerialized)) == 0)
                registered.push_back(field->name.c_str());
        EXPECT_EQ(written.second, registered) << written.first;
    }
}

// The map scene gets the room screen with its controller, its three buttons
// (each a script, a picture and a 2D box for the mouse, waiting above the
// view on their own, since the screen moves to the camera when it opens),
// the figure, dice and dialog; the resources get the room's prefabs under their paths; the room's
// pictures come from the game's catalogue, and the folder writes.
TEST(BattleRoomData, TheRoomScreenItsButtonsAndItsPrefabsAreWritten)
{
    DataFolderBuilder builder;
    GameData::GameBuild game(builder);
    GameData::BuildGameData(game);
    for (const std::string& problem : game.Problems())
        ADD_FAILURE() << problem;
    ResourceManager* resources = game.resources;
    ASSERT_NE(resources, nullptr);

    auto* screen = dynamic_cast<GameObject*>(game.Named(GameData::kBattleRoomScene, GameData::kEventScreenName));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(std::string(GameData::kEventScreenName), screen->GetName());
    EXPECT_NE(game.Named(GameData::kBattleRoomScene, "eventBehavior"), nullptr) << "the room's controller";
    // Each shows the room's own plate.
    const struct
    {
        const char* name;
        const char* plate;
    } buttons[] = {{"rollBTN", "rollBTN"}, {"reRollBTN", "reRollBTN"}, {"acceptBTN", "roomAcceptBTN"}};
    for (const auto& [name, plate] : buttons)
    {
        auto* button = dynamic_cast<GameObject*>(game.Named(GameData::kBattleRoomScene, std::string("room/") + name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(std::string(name), button->GetName());
        auto* renderer = button->QueryComponentOfType<SpriteRenderer>();
        ASSERT_NE(renderer, nullptr) << name;
        Sprite* shown = renderer->GetSprite();
        ASSERT_NE(shown, nullptr) << name;
        EXPECT_EQ(std::string(plate), shown->GetName()) << name;
        EXPECT_NE(button->QueryComponentOfType<BoxCollider2D>(), nullptr) << name;
        EXPECT_NE(button->QueryComponentOfType<MonoBehaviour>(), nullptr) << name;
        EXPECT_FLOAT_EQ(button->QueryComponentOfType<Transform>()->GetPosition().y, 4.0f) << name << " waits out of view";
    }
    for (const char* name : {"thePlayer", "playerDie1", "playerDie2", "enemyDie1", "enemyDie2", "inventory", "UIscript", "mapScreenBehavior"})
        EXPECT_NE(game.Named(GameData::kBattleRoomScene, name), nullptr) << name;
    std::string file;
    int32_t local = 0;
    ASSERT_TRUE(builder.GetLocation(screen->GetInstanceID(), file, local));
    EXPECT_EQ(file, GameData::kBattleRoomScene);

    for (const char* path : {"winnerBanner", "traitCallout", "award", "treasureContents", "chestShadow"})
    {
        auto range = resources->GetPathRange(path);
        EXPECT_NE(range.first, range.second) << path;
    }
    // No texture of the room's own: every picture is in the game's atlases.
    for (const std::string& name : builder.GetFileNames())
        EXPECT_EQ(nullptr, FindObjectNamed<Object>("battleRoomAtlas")) << name;
    const std::string folder = testing::TempDir() + "battleRoomData";
    EXPECT_TRUE(builder.WriteFolder(folder));
}
