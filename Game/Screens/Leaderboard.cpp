/*
 * Signs the player in and sends stored integers to the platform's leaderboards. The sign-in result
 * arrives in ProcessAuthentication, which sets isAuthenticated; Start, the one-second loop of
 * tryReportScore and Update test that flag before they send the score. Reports leave the program
 * only on the device player, and their outcome is just printed. The button does no social work
 * itself: it raises showLeaderboard, and the next Update acts on it.
 */
#include "Game/Screens/Leaderboard.h"
#include <string>
#include "Game/Battle/BattleText.h"
#include "Game/Screens/ProgressKeys.h"
#include "Game/Screens/ScreenCommon.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Services/SocialScriptClasses.h"

using namespace TevloEngine;
using namespace TevloEngine::SocialPlatforms;
using namespace GameText;
namespace PK = ProgressKeys;

namespace
{
bool OnDevicePlayer() { return Application::get_platform() == RuntimePlatform::IPhonePlayer; }

Impl::LocalUser* LocalUser() { return reinterpret_cast<Impl::LocalUser*>(ScriptNullCheck(Social::get_localUser())); }
// The downcast is not checked at run time. ReportKey and reportLeastNodesVisited both test
// OnDevicePlayer before they come here, and a new caller must do the same.
GameCenter::GameCenterPlatform* ActiveSocial() { return static_cast<GameCenter::GameCenterPlatform*>(ScriptNullCheck(Social::get_Active())); }

// Binds a script delegate to `target` and to the method F chosen at compile time, so the bool
// result of a social call comes back to a method of the object that asked.
template<auto F>
BoolCallback* BoolCompletion(ScriptObject* target)
{
    return static_cast<BoolCallback*>(ScriptDelegateNew(ScriptTypeOf<BoolCallback*>::Resolve(), target, ScriptMethodSlot<F>::method));
}

// Off the device this returns before the key is read. A key that was never written reads 0, and
// that 0 is still sent as the score.
void ReportKey(gameCenterScript* self, const char* key, ScriptString* board)
{
    if (!OnDevicePlayer())
        return;
    ActiveSocial()->ReportScore(int64_t(PK::Read(key)), board, BoolCompletion<&gameCenterScript::handleReportScore>(self));
}
} // namespace

// ---- gameCenterScript ----

void gameCenterScript::Construct()
{
    MonoBehaviour::Construct();
    slainLeaderBoard = S("rallyfeatEnemiesSlain");
    comboLeaderBoard = S("rallyfeatHighestCombo");
    runTimeLeaderboard = S("fastestRun");
    nodesVisitedLeaderboard = S("shortestRun");
    loginOnWake = true;
}

void gameCenterScript::Start()
{
    // This copy has to come before any report below, because reportLeastNodesVisited sends
    // kBestScore and not the running total.
    if (ScreenCommon::SceneIs("postGameScreen"))
        PK::Write(PK::kBestScore, PK::Read(PK::kTotalNodesVisited));
    // logIn only asks; the answer comes through ProcessAuthentication. If it has not come by the
    // next test, the report is left to that callback or to the loop.
    if (loginOnWake)
        logIn();
    if (isAuthenticated)
        reportLeastNodesVisited();
    tryReportScore();
}

// Queues itself again whether or not the player is signed in, so a late sign-in is picked up
// within about a second. Once signed in, the score goes out again on each pass, which also covers
// a report that failed.
void gameCenterScript::tryReportScore()
{
    if (isAuthenticated)
        reportLeastNodesVisited();
    // The call is made by name, so the string must match the name given in
    // RegisterLeaderboardClasses.
    Invoke(S("tryReportScore"), 1.0f);
}

void gameCenterScript::logIn() { LocalUser()->Authenticate(BoolCompletion<&gameCenterScript::ProcessAuthentication>(this)); }

// A failed sign-in clears the flag as well, which stops the loop from reporting until a later
// attempt succeeds.
void gameCenterScript::ProcessAuthentication(bool success)
{
    isAuthenticated = success;
    Impl::LocalUser* user = LocalUser();
    Print(std::string("SocialAPI: isAuthenticated=") + (success ? "True" : "False") + ", userName=" + U(user->get_userName()) +
        ", id=" + U(user->get_id()));
    if (isAuthenticated)
        reportLeastNodesVisited();
}

void gameCenterScript::reportLeastNodesVisited()
{
    // Leaving here skips the two prints too, so off the device the one-second loop adds nothing to
    // the log.
    if (!OnDevicePlayer())
        return;
    const int32_t score = PK::Read(PK::kBestScore);
    ActiveSocial()->ReportScore(int64_t(score), nodesVisitedLeaderboard, BoolCompletion<&gameCenterScript::handleReportScore>(this));
    Print("SCORE REPORTED AS " + Int(score));
    Print("CURRENT TOTAL NODES  " + Int(PK::Read(PK::kTotalNodesVisited)));
}

void gameCenterScript::handleReportScore(bool success)
{
    Print(std::string(success ? "True" : "False") + " in reporting scores");
}

void gameCenterScript::reportHighestCombo() { ReportKey(this, PK::kHighestCombo, comboLeaderBoard); }
void gameCenterScript::reportEnemiesSlain() { ReportKey(this, PK::kMonstersSlain, slainLeaderBoard); }
void gameCenterScript::reportFastestRun() { ReportKey(this, PK::kFastestRun, runTimeLeaderboard); }

void gameCenterScript::HandleLoadScores(ScriptArrayOf<IScore*>* scores)
{
    const uintptr_t count = ScriptArrayLength(scores);
    if (count == 0)
        Print("No scores loaded");
    else
        Print("Got " + Int(int32_t(count)) + " scores");
}

// The bool fields act as one-shot requests: another script sets one, and it is cleared here before
// the work is done, so one press opens one window and not one in each frame.
void gameCenterScript::Update()
{
    if (showSocialWindow)
    {
        showSocialWindow = false;
        Social::ShowAchievementsUI();
    }
    if (loadScores)
        loadScores = false;
    if (showLeaderboard)
    {
        showLeaderboard = false;
        // The sign-in is asked for first so that, if it completes at once, the post-game score is
        // sent before the board opens. A user who is still not authenticated after the board was
        // requested is asked once more.
        logIn();
        if (ScreenCommon::SceneIs("postGameScreen") && isAuthenticated)
            reportLeastNodesVisited();
        Social::ShowLeaderboardUI();
        if (!LocalUser()->get_authenticated())
            logIn();
    }
}

void leaderboardBTNbehavior::OnMouseDown()
{
    // Only the flag is set here; signing in and opening the board wait for the Update of gcScript,
    // which must be assigned.
    ScriptNullCheck(gcScript)->showLeaderboard = true;
    ScreenCommon::PopButton(get_gameObject());
}

void RegisterLeaderboardClasses(ScriptImage* image)
{
    // Serves as the base of both classes, so MonoBehaviour's slot has to be filled before this
    // function runs.
    ScriptClass* monoBehaviour = ScriptClassSlot<MonoBehaviour>::klass;
    using G = gameCenterScript;
    ScriptClassBuilder<G>(image, "", "gameCenterScript", monoBehaviour)
        .Field("isAuthenticated", &G::isAuthenticated)
        .Field("showSocialWindow", &G::showSocialWindow)
        .Field("loadScores", &G::loadScores)
        .Field("showLeaderboard", &G::showLeaderboard)
        .Field("slainLeaderBoard", &G::slainLeaderBoard)
        .Field("comboLeaderBoard", &G::comboLeaderBoard)
        .Field("runTimeLeaderboard", &G::runTimeLeaderboard)
        .Field("nodesVisitedLeaderboard", &G::nodesVisitedLeaderboard)
        .Field("loginOnWake", &G::loginOnWake)
        .Method<&G::Construct>(".ctor")
        .Method<&G::Start>("Start", kScriptMethodPrivate)
        .Method<&G::Update>("Update", kScriptMethodPrivate)
        .Method<&G::logIn>("logIn")
        .Method<&G::ProcessAuthentication>("ProcessAuthentication")
        .Method<&G::tryReportScore>("tryReportScore")
        .Method<&G::reportLeastNodesVisited>("reportLeastNodesVisited")
        .Method<&G::handleReportScore>("handleReportScore")
        .Method<&G::reportHighestCombo>("reportHighestCombo")
        .Method<&G::reportEnemiesSlain>("reportEnemiesSlain")
        .Method<&G::reportFastestRun>("reportFastestRun")
        .Method<&G::HandleLoadScores>("HandleLoadScores");
    ScriptClassBuilder<leaderboardBTNbehavior>(image, "", "leaderboardBTNbehavior", monoBehaviour)
        .Field("gcScript", &leaderboardBTNbehavior::gcScript)
        .Method<&leaderboardBTNbehavior::OnMouseDown>("OnMouseDown", kScriptMethodPrivate);
}
