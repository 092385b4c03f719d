/*
 * Gives the map its prefabs, written into kPrefabFile, and puts scripts on objects that already
 * stand in the map scene's file, level2. Objects are made first and their pointers then go into a
 * FieldWriter, which AddScript takes together with the class name. The scene half finds its
 * objects by registered name, so these names have to exist before AddGameMap runs; it registers
 * what it found again under "map/" names. The field functions also accept null, which lets
 * MapFieldLists read the names of the same fields without building anything.
 */
#include "Tools/DataBuilder/Game/GameMapBuilder.h"
#include <string>
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Textures/Sprite.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/Game/GameContent.h"

namespace GameData
{
namespace
{
const std::string kFile = kPrefabFile;
constexpr const char* kMapFile = "level2";

// The orders passed to these two stack the map: paths at 50, node platforms at 100, shadows at
// 101, icons at 102, and in the "ui" layer the tutorial's bubble at 80 with its pointer at 81.
SpriteLook OnMap(int16_t order) { return Layer("map", order); }
SpriteLook OnTop(int16_t order) { return Layer("ui", order); }

// The node's pictures in field order with their catalogue names.
std::vector<std::pair<std::string, std::string>> NodeSprites()
{
    // Each pair is the field name, then the picture name. The list has 6 single pictures, 32
    // platforms and 24 enemy icons, 62 in all; NodeFields writes them in this order, so an
    // insertion shifts the fields after it.
    std::vector<std::pair<std::string, std::string>> sprites = {{"treasureIcon", "treasureIcon"}, {"eventIcon", "eventIcon"},
        {"spellIcon", "spellIcon"}, {"bossIcon", "bossIcon"}, {"revealedSprite", "nodeRevealed"}, {"capturedSprite", "nodeCaptured"}};
    for (const char* state : {"revealed", "hidden"})
    {
        // The state's first letter picks the picture's stem: "revealed" at level 3 gives the field
        // revealed3 with the picture nodeRevealed3, and "hidden" gives hidden3 with nodeHidden3.
        const std::string picture = std::string("node") + (state[0] == 'r' ? "Revealed" : "Hidden");
        for (int level = 1; level <= 8; ++level)
            sprites.push_back({state + std::to_string(level), picture + std::to_string(level)});
        // The boss platforms follow as a run of their own; merging the two loops would interleave
        // them with the plain ones and change the field order.
        for (int level = 1; level <= 8; ++level)
            sprites.push_back({state + std::to_string(level) + "Boss", picture + std::to_string(level) + "Boss"});
    }
    // Field stem, then picture stem: "ghost" with the rank "Elite" gives the field ghostElite and
    // the picture iconGhostElite, and the empty rank gives ghost and iconGhost.
    const char* enemies[8][2] = {{"skeleton", "Skeleton"}, {"ghost", "Ghost"}, {"goo", "Goo"}, {"ogre", "Ogre"}, {"armor", "Armor"},
        {"demon", "Demon"}, {"ghoul", "Ghoul"}, {"mummy", "Mummy"}};
    for (const auto& enemy : enemies)
        for (const char* rank : {"", "Elite", "Boss"})
            sprites.push_back({std::string(enemy[0]) + rank, std::string("icon") + enemy[1] + rank});
    return sprites;
}

// With a null game the builder and the pictures are null, yet the same names are written in the
// same order. The values describe a fresh node: unrevealed, level 1, with no enemy and no link to
// the map script.
FieldWriter NodeFields(GameBuild* game, const Object* icon, const Object* shadow)
{
    const DataFolderBuilder* builder = game != nullptr ? &game->builder : nullptr;
    FieldWriter w;
    w.String("whatAmI", "none").Int("difficultyLevel", 1).String("enemyType", "none").Bool("isBoss", false).Bool("isElite", false)
        .Bool("isCriticalPath", false).Float("nodeNumber", 0).Bool("selected", false).Bool("playerHere", false)
        .Bool("nextToPlayer", false).Reference("theMapScript", builder, nullptr).Float("posX", 0).Float("posY", 0)
        .Reference("yellowPath", builder, nullptr).Float("distanceFromNode", 0).Bool("revealed", false).Bool("captured", false)
        .Reference("myIcon", builder, icon).Reference("iconShadow", builder, shadow);
    for (const auto& [field, picture] : NodeSprites())
        w.Reference(field.c_str(), builder, game != nullptr ? game->SpriteIn(kFile, picture) : nullptr);
    w.Bool("positionReset", false).Bool("rendering", true);
    return w;
}

FieldWriter PathFields(GameBuild* game)
{
    const DataFolderBuilder* builder = game != nullptr ? &game->builder : nullptr;
    FieldWriter w;
    w.Reference("yellowSprite", builder, game != nullptr ? game->SpriteIn(kFile, "pathYellow") : nullptr)
        .Reference("greenSprite", builder, game != nullptr ? game->SpriteIn(kFile, "pathGreen") : nullptr)
        .Reference("greySprite", builder, game != nullptr ? game->SpriteIn(kFile, "pathGrey") : nullptr);
    return w;
}

// Shared by the tutorial bubble and the loading screen, so a field added for one would also be
// written for the other.
FieldWriter TextOnly(const DataFolderBuilder* builder, const Object* text)
{
    FieldWriter w;
    w.Reference("myText", builder, text);
    return w;
}

FieldWriter MapButtonFields(const DataFolderBuilder* builder, const Object* label)
{
    FieldWriter w;
    w.Reference("theMapScript", builder, nullptr)
        .Reference("theEventScript", builder, nullptr)
        .Reference("myText", builder, label)
        .Bool("canPress", true)
        .Float("posX", 0.0f)
        .Float("posY", -0.992f);
    return w;
}

FieldWriter MoveButtonFields(const DataFolderBuilder* builder)
{
    FieldWriter w;
    w.Reference("theMapScript", builder, nullptr);
    return w;
}

GlyphwellTextSettings Words(const char* text, float size)
{
    GlyphwellTextSettings settings = Centred(text, size);
    return settings;
}

// The platform with its icon and shadow over it; no collider, as a tap
// hits the nearest node within reach of the finger.
void AddNode(GameBuild& game)
{
    // The starting picture agrees with the level 1 and the unrevealed state that NodeFields
    // writes.
    SpriteRenderer* platform = game.AddSpritePrefab("node", "nodeHidden1", Placement(), OnMap(100));
    if (platform == nullptr)
        return;
    GameObject& go = platform->GetGameObject();
    go.SetTag(TagNumber("node"));
    SpriteRenderer* shadow = game.AddSprite(kFile, "iconShadow", "shadow", At(RootOf(platform), 0, 0.1f), OnMap(101));
    SpriteRenderer* icon = game.AddSprite(kFile, "myIcon", "hiddenNodeIcon", At(RootOf(platform), 0, 0.2f), OnMap(102));
    // The script holds the game objects of icon and shadow, not their renderers. A child that
    // could not be made is written as a null reference, and the node still gets its script.
    game.AddScript(kFile, go, "nodeBehavior",
        NodeFields(&game, icon != nullptr ? &icon->GetGameObject() : nullptr, shadow != nullptr ? &shadow->GetGameObject() : nullptr));
}

void AddPrefabs(GameBuild& game)
{
    AddNode(game);
    if (SpriteRenderer* path = game.AddSpritePrefab("yellowPath", "pathYellow", Placement(), OnMap(50)))
        game.AddScript(kFile, path->GetGameObject(), "pathBehavior", PathFields(&game));
    if (SpriteRenderer* bubble = game.AddSpritePrefab("tutorialCallout", "tutorialBubble", At(nullptr, 0, 0), OnTop(80)))
    {
        // Dark on the pale bubble, wrapped inside its 3.2 units: the longest
        // step's words take two lines.
        GlyphwellTextSettings words = Words("", 0.075f);
        // The line length below takes effect through wrapping; 3.0 of the bubble's 3.2 units
        // leaves 0.2 as margin.
        words.wordWrapping = true;
        words.lineLength = 3.0f;
        words.color[0] = words.color[1] = words.color[2] = 30;
        MonoBehaviour* text = game.AddText(kFile, "myText", At(RootOf(bubble), 0, 0), words);
        game.AddScript(kFile, bubble->GetGameObject(), "tutorialCalloutBehavior", TextOnly(&game.builder, text));
    }
    if (SpriteRenderer* pointer = game.AddSpritePrefab("tutorialMarker", "tutorialMarker", Placement(), OnTop(81)))
        game.AddScript(kFile, pointer->GetGameObject(), "tutorialMarkerBehavior", FieldWriter());
}

// Gives null when the name stands for something other than a game object, such as a text
// component, as well as when the lookup finds nothing. Callers then skip that object.
GameObject* NamedObject(GameBuild& game, const char* name) { return dynamic_cast<GameObject*>(game.Named(kMapFile, name)); }

// The map scene's behaviours on the objects the scene writer made, and the
// names under which the map controller's writer finds them.
void AddMapSceneScripts(GameBuild& game)
{
    const std::string file = kMapFile;
    struct Button
    {
        const char* name;
        const char* label;
    };
    for (const Button& b : {Button{"spellsBTN", "Spells"}, Button{"itemsBTN", "Items"}, Button{"menuBTN", "Menu"}, Button{"quitBTN", "Quit"}})
    {
        GameObject* button = NamedObject(game, b.name);
        if (button == nullptr)
            continue;
        MonoBehaviour* label = game.AddText(file, "label", At(button->QueryComponentOfType<Transform>(), 0, 0), Words(b.label, 0.09f));
        game.AddScript(file, *button, "UIbtnBehavior", MapButtonFields(&game.builder, label));
    }
    if (GameObject* move = NamedObject(game, "moveBTN"))
        game.AddScript(file, *move, "moveBTNscript", MoveButtonFields(&game.builder));
    if (GameObject* loading = NamedObject(game, "loadingScreen"))
    {
        MonoBehaviour* text = game.AddText(file, "loadingText", At(loading->QueryComponentOfType<Transform>(), 0, 0), Words("", 0.02f));
        game.AddScript(file, *loading, "loadingScreenBehavior", TextOnly(&game.builder, text));
        // Named here by hand because the loading screen is not in the table of links below.
        game.Name(file, "map/loadingScreen", loading);
    }
    // First the name used after "map/", then the name the scene registered. They differ in places:
    // battleClouds1 is mapClouds4, and spellBookBTN is spellsBTN.
    const char* links[][2] = {{"thePlayer", "mapCharacter"}, {"moveBTN", "moveBTN"}, {"spellBook", "spellBookPanel"},
        {"spellBookBTN", "spellsBTN"}, {"inventoryBTN", "itemsBTN"}, {"menuBTN", "menuBTN"}, {"menu", "menuPanel"},
        {"theInventory", "inventoryWindow"}, {"theGambleScreen", "gambleWindow"}, {"playerDamageStats", "damageReadout"},
        {"playerDefenseStats", "defenseReadout"}, {"enemyDamageStats", "healthReadout"}, {"enemyDefenseStats", "manaReadout"},
        {"overworldClouds1", "mapClouds1"}, {"overworldClouds2", "mapClouds2"}, {"overworldClouds3", "mapClouds3"},
        {"battleClouds1", "mapClouds4"}, {"battleClouds2", "mapClouds5"}, {"battleClouds3", "mapClouds6"},
        {"theShopScript", "shopBehavior"}, {"theGambleScript", "gambleBehavior"}, {"inventoryScript", "inventory"}};
    for (const auto& link : links)
    {
        Object* object = game.Named(file, link[1]);
        // The read-outs are named by their text components; the scripts
        // the controller holds directly stay components.
        const bool script = std::string(link[0]).ends_with("Script");
        // For playerDamageStats the lookup gives the text component damageReadout, and its game
        // object is taken instead. theShopScript ends in "Script", so its component is kept. A
        // game object fails the cast and passes unchanged.
        if (auto* text = dynamic_cast<MonoBehaviour*>(object); text != nullptr && !script)
            object = text->GetGameObjectPtr();
        // A name that was not found leaves no "map/" entry rather than a null one.
        if (object != nullptr)
            game.Name(file, std::string("map/") + link[0], object);
    }
}
} // namespace

// Call this once the scene's objects and the shop, gamble and inventory scripts are registered;
// one that is missing is skipped without an error.
void AddGameMap(GameBuild& game)
{
    AddPrefabs(game);
    AddMapSceneScripts(game);
}

// Runs the same field functions as the build, so the lists follow a change to them. A new script
// class above needs its own line here.
std::vector<std::pair<std::string, std::vector<std::string>>> MapFieldLists()
{
    return {
        {"nodeBehavior", NodeFields(nullptr, nullptr, nullptr).Names()},
        {"pathBehavior", PathFields(nullptr).Names()},
        {"tutorialCalloutBehavior", TextOnly(nullptr, nullptr).Names()},
        {"tutorialMarkerBehavior", FieldWriter().Names()},
        {"loadingScreenBehavior", TextOnly(nullptr, nullptr).Names()},
        {"UIbtnBehavior", MapButtonFields(nullptr, nullptr).Names()},
        {"moveBTNscript", MoveButtonFields(nullptr).Names()},
    };
}
} // namespace GameData
