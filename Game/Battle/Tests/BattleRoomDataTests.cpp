#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/GameAssembly.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ResourceManager.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Textures/Sprite.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/Game/GameBattleRoomBuilder.h"
#include "Tools/DataBuilder/Game/GameContent.h"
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
        EXPECT_FLOAT_EQ(button->QueryComponentOfType<Transform>()->GetLocalPosition().y, 4.0f) << name << " waits out of view";
    }
    // The room opens at the camera, wherever the map has scrolled to: the
    // buttons come along, or they slide off the screen's left edge and
    // the battle cannot be played on.
    Transform* room = screen->QueryComponentOfType<Transform>();
    const float scrolled = 6.0f;
    std::vector<float> before;
    for (const auto& [name, plate] : buttons)
        before.push_back(dynamic_cast<GameObject*>(game.Named(GameData::kBattleRoomScene, std::string("room/") + name))
                             ->QueryComponentOfType<Transform>()
                             ->GetPosition()
                             .x);
    room->SetPosition(Vector3f(scrolled, 0, 0));
    for (size_t i = 0; i < std::size(buttons); ++i)
    {
        auto* button = dynamic_cast<GameObject*>(game.Named(GameData::kBattleRoomScene, std::string("room/") + buttons[i].name));
        const Vector3f at = button->QueryComponentOfType<Transform>()->GetPosition();
        EXPECT_FLOAT_EQ(at.x, before[i] + scrolled) << buttons[i].name << " stays with the room";
        EXPECT_GT(at.y, 1.6f) << buttons[i].name << " still out of view where the room opens";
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

namespace
{
void CollectSprites(GameObject& go, std::vector<SpriteRenderer*>& out)
{
    if (auto* renderer = go.QueryComponentOfType<SpriteRenderer>())
        out.push_back(renderer);
    Transform* t = go.QueryComponentOfType<Transform>();
    for (int i = 0; t != nullptr && i < t->GetChildrenCount(); ++i)
        if (GameObject* child = t->GetChild(i).GetGameObjectPtr())
            CollectSprites(*child, out);
}

GameObject* ChildNamed(GameObject& parent, const char* name)
{
    Transform* t = parent.QueryComponentOfType<Transform>();
    for (int i = 0; t != nullptr && i < t->GetChildrenCount(); ++i)
        if (GameObject* child = t->GetChild(i).GetGameObjectPtr(); child != nullptr && std::string(child->GetName()) == name)
            return child;
    return nullptr;
}
} // namespace

// The figures fight in front of the room's backdrop: every picture of the
// player's figure and of each of the sixteen enemies the room copies sits
// on the backdrop's sorting layer, above its order, or the room shows an
// empty backdrop where the enemy stands.
TEST(BattleRoomData, TheFiguresAreDrawnInFrontOfTheBackdrop)
{
    DataFolderBuilder builder;
    GameData::GameBuild game(builder);
    GameData::BuildGameData(game);
    auto* screen = dynamic_cast<GameObject*>(game.Named(GameData::kBattleRoomScene, GameData::kEventScreenName));
    ASSERT_NE(screen, nullptr);
    GameObject* backdropObject = ChildNamed(*screen, "battleScreen");
    ASSERT_NE(backdropObject, nullptr);
    const SpriteRenderer* backdrop = backdropObject->QueryComponentOfType<SpriteRenderer>();
    ASSERT_NE(backdrop, nullptr);
    std::vector<std::pair<std::string, GameObject*>> figures = {
        {"thePlayer", dynamic_cast<GameObject*>(game.Named(GameData::kBattleRoomScene, "thePlayer"))}};
    for (const char* type : {"Skeleton", "Ghost", "Goo", "Ogre", "Mummy", "Ghoul", "Armor", "Demon"})
        for (const char* suffix : {"", "Boss"})
        {
            const std::string path = std::string(type) + suffix;
            auto range = game.resources->GetPathRange(path);
            ASSERT_NE(range.first, range.second) << path;
            figures.push_back({path, dynamic_cast<GameObject*>(&*range.first->second)});
        }
    for (const auto& [name, figure] : figures)
    {
        ASSERT_NE(figure, nullptr) << name;
        std::vector<SpriteRenderer*> sprites;
        CollectSprites(*figure, sprites);
        EXPECT_FALSE(sprites.empty()) << name;
        for (const SpriteRenderer* sprite : sprites)
        {
            EXPECT_EQ(sprite->GetSortingLayerUniqueID(), backdrop->GetSortingLayerUniqueID()) << name;
            EXPECT_GT(sprite->GetSortingOrder(), backdrop->GetSortingOrder()) << name;
        }
    }
}

// Every sprite of the HUD sorts apart from the band it lies on: one at the
// band's own layer and order is drawn before or after it as the renderers
// happen to load, and the bars' dark frames were there on a first start
// and gone under the band once the scene loaded again.
TEST(BattleRoomData, NoSpriteOfTheHUDTiesWithItsBand)
{
    DataFolderBuilder builder;
    GameData::GameBuild game(builder);
    GameData::BuildGameData(game);
    auto* hud = dynamic_cast<GameObject*>(game.Named(GameData::kMap, "hud"));
    ASSERT_NE(hud, nullptr);
    GameObject* bandObject = ChildNamed(*hud, "hudPanel");
    ASSERT_NE(bandObject, nullptr);
    const SpriteRenderer* band = bandObject->QueryComponentOfType<SpriteRenderer>();
    ASSERT_NE(band, nullptr);
    std::vector<SpriteRenderer*> sprites;
    CollectSprites(*hud, sprites);
    EXPECT_GT(sprites.size(), 10u);
    for (const SpriteRenderer* sprite : sprites)
        if (sprite != band && sprite->GetSortingLayerUniqueID() == band->GetSortingLayerUniqueID())
        {
            EXPECT_NE(sprite->GetSortingOrder(), band->GetSortingOrder()) << sprite->GetGameObject().GetName();
        }
}

// The bursts the room and the map leave (a won die, a captured node, a
// chest) and the dice's flames throw sparks, not squares across the room:
// at 200 pixels to the unit each starts at most a tenth of a unit wide,
// from within a fifth of a unit of its spot.
TEST(BattleRoomData, TheBurstsThrowSmallSparks)
{
    DataFolderBuilder builder;
    GameData::GameBuild game(builder);
    GameData::BuildGameData(game);
    std::vector<std::pair<std::string, GameObject*>> systems;
    for (const char* path : {"diceWinExplosion", "chestExplosion", "frontEndShootExplosion", "bossDeathExplosion", "enemyChargeUp", "bloodObject"})
    {
        auto range = game.resources->GetPathRange(path);
        ASSERT_NE(range.first, range.second) << path;
        systems.push_back({path, dynamic_cast<GameObject*>(&*range.first->second)});
    }
    auto* screen = dynamic_cast<GameObject*>(game.Named(GameData::kBattleRoomScene, GameData::kEventScreenName));
    ASSERT_NE(screen, nullptr);
    Transform* room = screen->QueryComponentOfType<Transform>();
    for (int i = 0; i < room->GetChildrenCount(); ++i)
        if (GameObject* child = room->GetChild(i).GetGameObjectPtr(); child != nullptr && std::string(child->GetName()) == "diceFlame")
            systems.push_back({"diceFlame", child});
    EXPECT_EQ(systems.size(), 10u) << "the six bursts and the four dice's flames";
    for (const auto& [name, go] : systems)
    {
        ASSERT_NE(go, nullptr) << name;
        ParticleSystem* system = go->QueryComponentOfType<ParticleSystem>();
        ASSERT_NE(system, nullptr) << name;
        EXPECT_LE(system->initialModule.startSize.scalar, 0.1f) << name;
        EXPECT_LE(system->shapeModule.radius, 0.2f) << name;
    }
}

// A die's burst after each roll stays below the room's score line ("x VS
// y"): its sparks, thrown from within their radius at their speed for their
// lifetime, end before the line's words begin. They once flew 1.3 units,
// across the line 0.7 above the dice.
TEST(BattleRoomData, TheDiceBurstsStayBelowTheScoreLine)
{
    DataFolderBuilder builder;
    GameData::GameBuild game(builder);
    GameData::BuildGameData(game);
    auto* screen = dynamic_cast<GameObject*>(game.Named(GameData::kBattleRoomScene, GameData::kEventScreenName));
    ASSERT_NE(screen, nullptr);
    GameObject* scores = ChildNamed(*screen, "rollScores");
    ASSERT_NE(scores, nullptr);
    // The line's words are 0.12 high about its centre.
    const float lineBottom = scores->QueryComponentOfType<Transform>()->GetLocalPosition().y - 0.06f;
    auto range = game.resources->GetPathRange("diceWinExplosion");
    ASSERT_NE(range.first, range.second);
    auto* burstObject = dynamic_cast<GameObject*>(&*range.first->second);
    ASSERT_NE(burstObject, nullptr);
    std::vector<std::pair<std::string, ParticleSystem*>> bursts = {{"diceWinExplosion", burstObject->QueryComponentOfType<ParticleSystem>()}};
    Transform* room = screen->QueryComponentOfType<Transform>();
    for (int i = 0; i < room->GetChildrenCount(); ++i)
        if (GameObject* child = room->GetChild(i).GetGameObjectPtr(); child != nullptr && std::string(child->GetName()) == "diceFlame")
            bursts.push_back({"diceFlame", child->QueryComponentOfType<ParticleSystem>()});
    ASSERT_EQ(bursts.size(), 5u);
    for (const char* name : {"playerDie1", "playerDie2", "enemyDie1", "enemyDie2"})
    {
        auto* die = dynamic_cast<GameObject*>(game.Named(GameData::kBattleRoomScene, name));
        ASSERT_NE(die, nullptr) << name;
        const float dieY = die->QueryComponentOfType<Transform>()->GetLocalPosition().y;
        for (const auto& [what, system] : bursts)
        {
            ASSERT_NE(system, nullptr) << what;
            const float reach = system->shapeModule.radius + system->initialModule.startSpeed.scalar * system->initialModule.startLifetime.scalar +
                                system->initialModule.startSize.scalar / 2;
            EXPECT_LT(dieY + reach, lineBottom) << name << ": " << what << " reaches " << reach;
        }
    }
}

// The winner banner lands at three times its picture's size beside the
// leader: it must leave the leader's figure and dice in view, so at most a
// fifth of the 16:9 view (5.7 units) wide and a tenth of it high.
TEST(BattleRoomData, TheWinnerBannerLandsSmallerThanTheRoom)
{
    DataFolderBuilder builder;
    GameData::GameBuild game(builder);
    GameData::BuildGameData(game);
    auto range = game.resources->GetPathRange("winnerBanner");
    ASSERT_NE(range.first, range.second);
    auto* go = dynamic_cast<GameObject*>(&*range.first->second);
    ASSERT_NE(go, nullptr);
    const SpriteRenderer* renderer = go->QueryComponentOfType<SpriteRenderer>();
    ASSERT_NE(renderer, nullptr);
    const Sprite* picture = renderer->GetSprite().operator->();
    ASSERT_NE(picture, nullptr);
    const float width = picture->GetRect().width / picture->GetPixelsToUnits(), height = picture->GetRect().height / picture->GetPixelsToUnits();
    EXPECT_LE(3.0f * width, 5.7f / 5.0f);
    EXPECT_LE(3.0f * height, 3.2f / 10.0f);
}

// A polygon collider added to a game object that shows one of the game's
// sprites takes the sprite's outline, not the default pentagon: the atlas
// the data builder packs keeps the pixels the outline is traced from. The
// game object is inactive, so no physics world is needed for the fit.
TEST(BattleRoomData, APolygonColliderAddedToAGameSpriteTakesItsOutline)
{
    DataFolderBuilder builder;
    GameData::GameBuild game(builder);
    GameData::BuildGameData(game);
    Sprite* sprite = game.FindSprite("hiddenNodeIcon");
    ASSERT_NE(sprite, nullptr);
    Polygon2D outline;
    ASSERT_TRUE(outline.GenerateFromSprite(*sprite, Vector2f(0, 0), 0.25f, 200, true));
    ASSERT_FALSE(outline.m_Paths.empty());

    GameObject& go = CreateGameObjectWithComponentList("Game Sprite", false, 0, "Transform", "SpriteRenderer", nullptr);
    go.QueryComponentOfType<SpriteRenderer>()->SetSprite(PPtr<Sprite>(sprite));
    std::string error;
    auto* polygon = dynamic_cast<PolygonCollider2D*>(AddComponentFromName(go, "PolygonCollider2D", &error));
    ASSERT_NE(polygon, nullptr) << error;
    const auto& paths = polygon->m_Poly.m_Paths;
    ASSERT_EQ(paths.size(), outline.m_Paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
    {
        ASSERT_EQ(paths[i].size(), outline.m_Paths[i].size()) << "path " << i;
        for (size_t k = 0; k < paths[i].size(); ++k)
        {
            EXPECT_EQ(paths[i][k].x, outline.m_Paths[i][k].x) << "path " << i << " point " << k;
            EXPECT_EQ(paths[i][k].y, outline.m_Paths[i][k].y) << "path " << i << " point " << k;
        }
    }
    DestroyObjectChecked(&go, true);
}
