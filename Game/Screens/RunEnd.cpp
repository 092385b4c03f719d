/*
 * Runs the screens at the end of a run by writing progress keys and then loading the next scene
 * after a fade. A press goes from gameOverBTNS to the gameOverBehavior it points at, which stores
 * the state the next scene starts from and schedules the load by method name. The progress keys
 * are what these classes share, so they must be written before the scene changes. The report
 * screen reads its node count from the same keys.
 */
#include "Game/Screens/RunEnd.h"
#include <string>
#include "Game/Battle/BattleObjects.h"
#include "Game/Battle/BattleText.h"
#include "Game/Screens/Leaderboard.h"
#include "Game/Screens/ProgressKeys.h"
#include "Game/Screens/ScreenCommon.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"

using namespace TevloEngine;
using namespace GameText;
namespace PK = ProgressKeys;

void gameOverBehavior::Start()
{
    PK::Write(PK::kResumeSet, 0);
    // On postGameScreen the continue button and its text are left alone, so both fields may be
    // null there; elsewhere they are needed once no continues remain.
    if (!ScreenCommon::SceneIs("postGameScreen") && PK::Read(PK::kContinuesRemaining) == 0)
    {
        ScriptNullCheck(ScriptNullCheck(continueBTN)->GetComponent<gameOverBTNS>())->makeGrey();
        ScriptNullCheck(continueText)->set_text(S("No continues remain. (You keep items and Gems when restarting)"));
    }
    ScreenCommon::ApplySoundOptions();
}

void gameOverBehavior::continueGame()
{
    // A run that ended on level 1 restarts in full. This test stands before the count check, so it
    // works even with 0 continues left.
    if (PK::Read(PK::kCurrentGameLevel) == 1)
    {
        newGame();
        return;
    }
    if (PK::Read(PK::kContinuesRemaining) < 1)
        return;
    // The count is set to 0, not lowered by one; newGame puts it back to 1.
    PK::Write(PK::kContinuesRemaining, 0);
    const int32_t checkpoint = PK::Read(PK::kCurrentCheckpoint);
    // Integer division gives 5 for each two full checkpoint levels: checkpoint 5 gives 5 / 2 = 2,
    // so 10, and checkpoint 1 gives 0.
    PK::Write(PK::kCurrentCurrency, PK::Read(PK::kCurrentCurrency) + 5 * (checkpoint / 2));
    PK::Write(PK::kLoadFromCheckpoint, 1);
    PK::Write(PK::kDungeonLevel, checkpoint);
    PK::Write(PK::kCurrentGameLevel, checkpoint);
    PK::Write(PK::kUsePreviousRunStats, 1);
    Invoke(S("switchToGame"), StartSceneFade(1));
}

void gameOverBehavior::newGame()
{
    PK::Write(PK::kCurrentTutorialCallout, PK::kTutorialFinished);
    PK::Write(PK::kFirstLevelPass, 1);
    PK::Write(PK::kRunTime, 0);
    PK::Write(PK::kUsePreviousRunStats, 0);
    PK::Write(PK::kDungeonLevel, 1);
    PK::Write(PK::kCurrentGameLevel, 1);
    PK::Write(PK::kContinuesRemaining, 1);
    // continueGame leaves this count alone, so it runs on across a continue.
    PK::Write(PK::kTotalNodesVisited, 0);
    Invoke(S("switchToGame"), StartSceneFade(1));
}

void gameOverBehavior::mainMenu()
{
    const float fadeTime = StartSceneFade(1);
    PK::Write(PK::kTotalNodesVisited, 0);
    Invoke(S("loadMenu"), fadeTime);
}

void gameOverBehavior::switchToGame() { LoadScene("map"); }
void gameOverBehavior::loadMenu() { LoadScene("levelSelect"); }

void gameOverBTNS::Start()
{
    const Vector3 at = PositionOf(get_gameObject());
    origX = at.x;
    origY = at.y;
}

void gameOverBTNS::OnMouseDown()
{
    if (!ScreenCommon::InputAllowed())
        return;
    // The flags are tested one by one without else, so a button should have just one set; two
    // would start two transitions.
    if (isContinueBTN)
        ScriptNullCheck(theGameOverScript)->continueGame();
    if (isNewGameBTN)
        ScriptNullCheck(theGameOverScript)->newGame();
    if (isMenuBTN)
        ScriptNullCheck(theGameOverScript)->mainMenu();
}

// Changes the picture alone: the button still takes presses, and continueGame is what refuses them
// when no continues are left.
void gameOverBTNS::makeGrey() { ScriptNullCheck(get_gameObject()->GetComponent<SpriteRenderer>())->set_sprite(greyBTN); }
void gameOverBTNS::show() { SetPosition(get_gameObject(), Vector3{origX, origY, 0.0f}); }
// Start must have saved origX and origY first. With origY 1 the button goes to y 4, and show
// brings it back to 1.
void gameOverBTNS::hide() { SetPosition(get_gameObject(), Vector3{origX, origY + 3.0f, 0.0f}); }

void postGameReportBehavior::Start()
{
    PK::Write(PK::kResumeSet, 0);
    ScriptNullCheck(timeText)->set_text(S("Total Nodes: " + Int(PK::Read(PK::kTotalNodesVisited))));
    ScreenCommon::ApplySoundOptions();
}

void RegisterRunEndClasses(ScriptImage* image)
{
    ScriptClass* monoBehaviour = ScriptClassSlot<MonoBehaviour>::klass;
    ScriptClassBuilder<gameOverBehavior>(image, "", "gameOverBehavior", monoBehaviour)
        .Field("continueBTN", &gameOverBehavior::continueBTN)
        .Field("continueText", &gameOverBehavior::continueText)
        .Method<&gameOverBehavior::Start>("Start", kScriptMethodPrivate)
        .Method<&gameOverBehavior::continueGame>("continueGame")
        .Method<&gameOverBehavior::newGame>("newGame")
        .Method<&gameOverBehavior::mainMenu>("mainMenu")
        .Method<&gameOverBehavior::switchToGame>("switchToGame")
        .Method<&gameOverBehavior::loadMenu>("loadMenu");
    ScriptClassBuilder<gameOverBTNS>(image, "", "gameOverBTNS", monoBehaviour)
        .Field("origX", &gameOverBTNS::origX)
        .Field("origY", &gameOverBTNS::origY)
        .Field("theGameOverScript", &gameOverBTNS::theGameOverScript)
        .Field("isContinueBTN", &gameOverBTNS::isContinueBTN)
        .Field("isNewGameBTN", &gameOverBTNS::isNewGameBTN)
        .Field("isMenuBTN", &gameOverBTNS::isMenuBTN)
        .Field("greyBTN", &gameOverBTNS::greyBTN)
        .Method<&gameOverBTNS::Start>("Start", kScriptMethodPrivate)
        .Method<&gameOverBTNS::OnMouseDown>("OnMouseDown", kScriptMethodPrivate)
        .Method<&gameOverBTNS::makeGrey>("makeGrey")
        .Method<&gameOverBTNS::show>("show")
        .Method<&gameOverBTNS::hide>("hide");
    ScriptClassBuilder<postGameReportBehavior>(image, "", "postGameReportBehavior", monoBehaviour)
        .Field("gcScript", &postGameReportBehavior::gcScript)
        .Field("timeText", &postGameReportBehavior::timeText)
        .Method<&postGameReportBehavior::Start>("Start", kScriptMethodPrivate);
}
