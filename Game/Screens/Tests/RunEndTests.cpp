#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Screens/Fading.h"
#include "Game/Screens/Leaderboard.h"
#include "Game/Screens/ProgressKeys.h"
#include "Game/Screens/RunEnd.h"
#include "Game/Screens/StartUp.h"
#include "Game/Screens/Tests/ScreensTestScene.h"
#include "Game/Items/ItemsHooks.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Tools/TestMain/LogCapture.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Textures/Sprite.h"
#include "ScriptApi/Physics/Physics2DScriptClasses.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Player/ApplicationBindings.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"

namespace TE = TevloEngine;
namespace PK = ProgressKeys;

namespace
{
// "gameOver" (or "postGameScreen"): the controller, its three buttons with
// colliders for the mouse messages, the notice line and the report line.
class RunEnd : public ScreensTestScene
{
protected:
    void Make(bool postGame)
    {
        GetItemsHooks().loadedSceneName = postGame ? +[] { return "postGameScreen"; } : +[] { return "gameOver"; };
        controller = Add<gameOverBehavior>(ScreensTestScene::Make("gameOverLogic"));
        controller->continueText = ScreensTestScene::Make("continueText")->AddComponent<Glyx::Glyphwell>();
        grey = MakeSprite(96, 32);
        const char* names[3] = {"continueBTN", "retryBTN", "quitBTN"};
        for (int role = 0; role < 3; ++role)
        {
            TE::GameObject* button = ScreensTestScene::Make(names[role]);
            Place(button, -1.2f + float(role) * 1.2f, -0.7f);
            static_cast<TE::SpriteRenderer*>(AddEngine(button, "SpriteRenderer"))->set_sprite(MakeSprite(96, 32));
            AddBox(button, 0.48f, 0.16f);
            gameOverBTNS* script = Add<gameOverBTNS>(button);
            script->theGameOverScript = controller;
            script->isContinueBTN = role == 0;
            script->isNewGameBTN = role == 1;
            script->isMenuBTN = role == 2;
            script->greyBTN = grey;
            buttons[role] = button;
        }
        controller->continueBTN = buttons[0];
        if (postGame)
        {
            report = Add<postGameReportBehavior>(controller->get_gameObject());
            report->timeText = ScreensTestScene::Make("timeText")->AddComponent<Glyx::Glyphwell>();
        }
        Frames(80); // the scene has faded in
    }
    bool ShowsGrey() const
    {
        ::Sprite* shown = ScriptingObjectToObject<::GameObject>(buttons[0]).QueryComponentOfType<::SpriteRenderer>()->GetSprite();
        return shown == &ScriptingObjectToObject<::Sprite>(grey);
    }

    gameOverBehavior* controller = nullptr;
    postGameReportBehavior* report = nullptr;
    TE::GameObject* buttons[3] = {};
    TE::Sprite* grey = nullptr;
};
} // namespace

// The continue button through taps: on level 1 it is a new game; with a
// continue left it pays 5 gems per two checkpoint levels and starts the map
// on the checkpoint; without one it is grey, explained, and does nothing.
TEST_F(RunEnd, ContinueThroughTaps)
{
    struct Case
    {
        int level, checkpoint, continues, gems;
        bool grey;
        int gemsAfter, levelAfter, continuesAfter;
        std::vector<std::string> loads;
    };
    const Case cases[] = {
        {1, 1, 1, 7, false, 7, 1, 1, {"map"}},
        {5, 5, 1, 7, false, 17, 5, 0, {"map"}},
        {3, 3, 1, 0, false, 5, 3, 0, {"map"}},
        {8, 8, 1, 2, false, 22, 8, 0, {"map"}},
        {5, 5, 0, 7, true, 7, 5, 0, {}},
    };
    for (const Case& c : cases)
    {
        TearDown();
        SetUp();
        PK::Write(PK::kCurrentGameLevel, c.level);
        PK::Write(PK::kCurrentCheckpoint, c.checkpoint);
        PK::Write(PK::kContinuesRemaining, c.continues);
        PK::Write(PK::kCurrentCurrency, c.gems);
        PK::Write(PK::kResumeSet, 1);
        Make(false);
        EXPECT_EQ(PK::Read(PK::kResumeSet), 0);
        EXPECT_EQ(ShowsGrey(), c.grey) << c.level;
        EXPECT_EQ(U(controller->continueText->get_text()).empty(), !c.grey);
        Tap(buttons[0]);
        EXPECT_EQ(PK::Read(PK::kCurrentCurrency), c.gemsAfter) << c.level;
        EXPECT_EQ(PK::Read(PK::kCurrentGameLevel), c.levelAfter) << c.level;
        EXPECT_EQ(PK::Read(PK::kContinuesRemaining), c.continuesAfter) << c.level;
        Frames(50);
        EXPECT_EQ(Loads(), c.loads) << c.level;
        if (!c.loads.empty() && c.level > 1)
        {
            EXPECT_EQ(PK::Read(PK::kLoadFromCheckpoint), 1);
            EXPECT_EQ(PK::Read(PK::kDungeonLevel), c.checkpoint);
            EXPECT_EQ(PK::Read(PK::kUsePreviousRunStats), 1);
        }
    }
}

// New game and main menu, and a press while the fade runs.
TEST_F(RunEnd, NewGameAndMainMenuAndALockedFade)
{
    Make(false);
    PK::Write(PK::kTotalNodesVisited, 30);
    PK::Write(PK::kCurrentTutorialCallout, 3);
    Tap(buttons[1]);
    const std::pair<const char*, int> written[] = {{"currentTutorialCallout", 100}, {"firstLevelPass", 1}, {"runTime", 0},
        {"usePreviousRunStats", 0}, {"dungeonLevel", 1}, {"currentGameLevel", 1}, {"continuesRemaining", 1}, {"totalNodesVisited", 0}};
    for (const auto& [key, value] : written)
        EXPECT_EQ(PK::Read(key), value) << key;
    EXPECT_TRUE(fade->actionsLockedOut);
    // The fade now locks every button.
    PK::Write(PK::kTotalNodesVisited, 30);
    Tap(buttons[2]);
    EXPECT_EQ(PK::Read(PK::kTotalNodesVisited), 30);
    Frames(50);
    EXPECT_EQ(Loads(), std::vector<std::string>{"map"});

    fade->actionsLockedOut = false;
    m_Log->Clear();
    Tap(buttons[2]);
    EXPECT_EQ(PK::Read(PK::kTotalNodesVisited), 0);
    Frames(50);
    EXPECT_EQ(Loads(), std::vector<std::string>{"levelSelect"});
}

// The post-run report: its line, no grey continue, the run cannot resume.
TEST_F(RunEnd, ThePostRunReportShowsTheNodeCount)
{
    PK::Write(PK::kTotalNodesVisited, 37);
    PK::Write(PK::kContinuesRemaining, 0);
    PK::Write(PK::kResumeSet, 1);
    Make(true);
    EXPECT_EQ(U(report->timeText->get_text()), "Total Nodes: 37");
    EXPECT_FALSE(ShowsGrey());
    EXPECT_EQ(PK::Read(PK::kResumeSet), 0);
}

// The best score keeps the fewest nodes of a finished run; the 10000 of a
// fresh start, and a 0 never set, stand for no score; a run without a count
// changes nothing.
TEST(BestScore, KeepsTheFewestNodes)
{
    const int cases[][3] = {
        // stored, nodes visited, after
        {10000, 37, 37},
        {25, 37, 25},
        {37, 25, 25},
        {0, 41, 41},
        {25, 0, 25},
        {10000, 0, 10000},
        {12000, 11000, 11000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BestScoreAfterRun(c[0], c[1]), c[2]) << c[0] << " then " << c[1];
}

// A score goes to the leaderboard only when it differs from the last one the
// service accepted in this process, and not twice while one is on its way.
TEST(ScoreReports, OnlyAChangedScoreIsReportedAgain)
{
    struct Step
    {
        enum Kind
        {
            Ask,
            Send,
            Accept,
            Refuse
        } kind;
        int64_t score;
        bool shouldReport; // for Ask
    };
    const Step steps[] = {
        {Step::Ask, 10000, true},
        {Step::Send, 10000, false},
        {Step::Ask, 10000, false}, // on its way
        {Step::Accept, 0, false},
        {Step::Ask, 10000, false}, // accepted: the once-a-second loop stays quiet
        {Step::Ask, 37, true},     // a new best
        {Step::Send, 37, false},
        {Step::Refuse, 0, false},
        {Step::Ask, 37, true}, // refused: tried again
        {Step::Send, 37, false},
        {Step::Accept, 0, false},
        {Step::Ask, 37, false},
        {Step::Ask, 10000, true}, // differs from the last accepted
    };
    ScoreReports reports;
    int index = 0;
    for (const Step& s : steps)
    {
        switch (s.kind)
        {
        case Step::Ask:
            EXPECT_EQ(reports.ShouldReport(s.score), s.shouldReport) << "step " << index;
            break;
        case Step::Send:
            reports.Sent(s.score);
            break;
        case Step::Accept:
            reports.Answered(true);
            break;
        case Step::Refuse:
            reports.Answered(false);
            break;
        }
        ++index;
    }
    reports.Forget();
    EXPECT_TRUE(reports.ShouldReport(37)) << "a new process";
}

// The post-game screen's reporter stores the fewest nodes as the best
// score at its start, whatever order the runs came in.
TEST_F(RunEnd, ThePostGameReporterKeepsTheSmallerScore)
{
    GetItemsHooks().loadedSceneName = [] { return "postGameScreen"; };
    const int runs[][2] = {{25, 37}, {37, 25}};
    for (const auto& run : runs)
    {
        PK::Write(PK::kBestScore, 10000);
        for (int nodes : run)
        {
            PK::Write(PK::kTotalNodesVisited, nodes);
            gameCenterScript* reporter = Add<gameCenterScript>(ScreensTestScene::Make("reporter"));
            reporter->loginOnWake = false;
            Script([&] { reporter->Start(); });
        }
        EXPECT_EQ(PK::Read(PK::kBestScore), 25) << run[0] << " then " << run[1];
    }
}

// The first scene: a second start keeps the progress once a map was set up;
// the logo sits by the screen's shape.
TEST_F(RunEnd, ASecondStartKeepsTheProgressAndTheLogoFollowsTheScreen)
{
    GetItemsHooks().loadedSceneName = [] { return "frontEnd"; };
    TE::GameObject* holder = fade->get_gameObject();
    introBehavior* intro = Add<introBehavior>(holder);
    intro->vornLogo = ScreensTestScene::Make("logo");
    Place(intro->vornLogo, 0.0f, 0.2f);
    Frames(1);
    EXPECT_EQ(PK::Read(PK::kCurrentCurrency), 5);
    EXPECT_EQ(PK::Read(PK::kBestScore), 10000);
    EXPECT_NEAR(intro->vornLogo->get_transform()->get_position().x, 2.45f, 1e-5f) << "1136 x 640 is 16:9";
    Frames(120);
    EXPECT_TRUE(fade->actionsLockedOut) << "fading from 2 s";
    EXPECT_TRUE(Loads().empty());
    Frames(60);
    EXPECT_EQ(Loads(), std::vector<std::string>{"levelSelect"});

    // A run was set up and played: the next start keeps it.
    PK::Write(PK::kDataExists, 1);
    PK::Write(PK::kCurrentCurrency, 42);
    PK::Write(PK::kCurrentCheckpoint, 4);
    PK::Write(PK::kCurrentTutorialCallout, 100);
    Script([&] { intro->Start(); });
    EXPECT_EQ(PK::Read(PK::kCurrentCurrency), 42);
    EXPECT_EQ(PK::Read(PK::kCurrentCheckpoint), 4);
    EXPECT_EQ(PK::Read(PK::kCurrentTutorialCallout), 100);

    const float aspects[][2] = {{1.7778f, 2.45f}, {1.7f, 2.45f}, {1.6f, 1.98f}, {1.5f, 1.98f}, {1.499f, 1.75f}, {1.3333f, 1.75f}};
    for (const auto& a : aspects)
        EXPECT_EQ(introBehavior::LogoX(a[0]), a[1]) << a[0];
}

// The base screen's leaderboard button works signed out: a press pops it,
// and the next frame takes the request (signing in and asking for the view;
// the sign-in's answer comes from the shell's back end, which the player run
// of the scenes shows).
TEST_F(RunEnd, TheLeaderboardButtonSignsInAndAsksForTheView)
{
    GetItemsHooks().loadedSceneName = [] { return "levelSelect"; };
    gameCenterScript* reporter = Add<gameCenterScript>(ScreensTestScene::Make("reporter"));
    reporter->loginOnWake = false;
    TE::GameObject* button = ScreensTestScene::Make("leaderBoardBTN");
    Place(button, 1.8f, 1.3f);
    AddBox(button, 0.48f, 0.16f);
    Add<leaderboardBTNbehavior>(button)->gcScript = reporter;
    Frames(2);
    Tap(button);
    EXPECT_FALSE(reporter->showLeaderboard) << "the request was taken";
    EXPECT_LT(button->get_transform()->get_localScale().x, 1.0f) << "the press pops";
    Frames(30);
    EXPECT_FLOAT_EQ(button->get_transform()->get_localScale().x, 1.0f);
}

// On the device the reporter sends the best score, but never the 10000 that
// stands for no finished run.
TEST_F(RunEnd, NoScoreGoesOutBeforeARunHasFinished)
{
    GetItemsHooks().loadedSceneName = [] { return "levelSelect"; };
    SetApplicationPlatformOverride(int(TE::RuntimePlatform::IPhonePlayer));
    GetScoreReports().Forget();
    gameCenterScript* reporter = Add<gameCenterScript>(ScreensTestScene::Make("reporter"));
    reporter->loginOnWake = false;
    reporter->isAuthenticated = true;
    LogCapture log;
    PK::Write(PK::kBestScore, 10000);
    Script([&] { reporter->reportLeastNodesVisited(); });
    EXPECT_FALSE(log.Contains("SCORE REPORTED")) << "no run has finished";
    PK::Write(PK::kBestScore, 37);
    Script([&] { reporter->reportLeastNodesVisited(); });
    EXPECT_TRUE(log.Contains("SCORE REPORTED AS 37")) << "the best score goes out";
    SetApplicationPlatformOverride(-1);
    GetScoreReports().Forget();
}
