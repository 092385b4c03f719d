#pragma once
#include "Game/Battle/Tests/BattleTestScene.h"

struct UIscript;
struct eventBehavior;
struct enemyBuildList;
struct mapScreenBehavior;
struct characterBehavior;
struct dieBehavior;
struct statusBarBehavior;
struct nodeBehavior;

// The battle room of the map scene, built by code as the scene holds it: the
// main camera with the map, the room screen with its controller and enemy
// builder, the combat display with its texts and bars, the two figures, the
// four dice, the fade, the room's texts, buttons, backdrop and node, and the
// resource prefabs the room and the combat classes copy.
class BattleTestRoom : public BattleTestScene
{
protected:
    void SetUp() override;

    // A player (or enemy) die with its bubble, shadow, flame and flash.
    dieBehavior* MakeDie(const char* name, bool isGood, float x, float y);
    characterBehavior* MakeFigure(const char* name, float x, float y);
    TevloEngine::GameObject* MakeBar(const char* name, TevloEngine::GameObject* parent = nullptr);
    static float BarFraction(TevloEngine::GameObject* bar);
    // The floating numbers alive now, by their text to show.
    std::vector<std::string> Callouts();
    static std::string Text(TevloEngine::Component* text);

    mapScreenBehavior* map = nullptr;
    eventBehavior* battle = nullptr;
    enemyBuildList* builder = nullptr;
    UIscript* ui = nullptr;
    characterBehavior* player = nullptr;
    characterBehavior* enemy = nullptr;
    dieBehavior* dice[4] = {};
    nodeBehavior* node = nullptr;
};
