#pragma once
#include <cstdint>
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace Glyx
{
struct Glyphwell;
}
namespace TevloEngine
{
struct Sprite;
}
struct gameCenterScript;
struct ScriptImage;

// The end of a run: "gameOver" after a death, "postGameScreen" after the
// final boss. Continue (once per run, from the last checkpoint), a new game
// from level 1, or the base screen.
struct gameOverBehavior : TevloEngine::MonoBehaviour
{
    TevloEngine::GameObject* continueBTN;
    Glyx::Glyphwell* continueText;

    void Start();
    void continueGame();
    void newGame();
    void mainMenu();
    void switchToGame();
    void loadMenu();
};

struct gameOverBTNS : TevloEngine::MonoBehaviour
{
    float origX;
    float origY;
    gameOverBehavior* theGameOverScript;
    bool isContinueBTN;
    bool isNewGameBTN;
    bool isMenuBTN;
    TevloEngine::Sprite* greyBTN;

    void Start();
    void OnMouseDown();
    void makeGrey();
    void show();
    void hide();
};

// The post-run report: the run's node count.
struct postGameReportBehavior : TevloEngine::MonoBehaviour
{
    gameCenterScript* gcScript;
    Glyx::Glyphwell* timeText;

    void Start();
};

void RegisterRunEndClasses(ScriptImage* image);
