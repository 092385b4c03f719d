#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "Game/Screens/Fading.h"
#include "Game/Screens/Leaderboard.h"
#include "Game/Screens/ProgressKeys.h"
#include "Game/Screens/RunEnd.h"
#include "Game/Screens/StartUp.h"
#include "Game/Screens/Tests/ScreensTestScene.h"
#include "Game/Items/ItemsHooks.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/Host/GameCenterBackend.h"
#include "Platform/Host/LeaderboardService.h"
#include "Runtime/Player/PlayerLoop.h"
#include "ScriptApi/Services/GcLeaderboardPeer.h"
#include "ScriptApi/Services/SocialScriptClasses.h"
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

// The post-game screen's reporter stores the finished run's node count as
// the score at its start, whether smaller or larger than the one before,
// above 10000 as well; no other screen touches it.
TEST_F(RunEnd, ThePostGameReporterStoresTheFinishedRunsCount)
{
    static const char* loaded;
    GetItemsHooks().loadedSceneName = [] { return loaded; };
    const struct
    {
        const char* scene;
        int stored;
        int nodes;
        int after;
    } cases[] = {
        {"postGameScreen", 10000, 37, 37},
        {"postGameScreen", 25, 37, 37},
        {"postGameScreen", 37, 25, 25},
        {"postGameScreen", 10000, 12000, 12000},
        {"postGameScreen", 25, 0, 0},
        {"levelSelect", 25, 37, 25},
        {"gameOver", 25, 37, 25},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.scene) + " " + std::to_string(c.stored) + " then " + std::to_string(c.nodes));
        loaded = c.scene;
        PK::Write(PK::kBestScore, c.stored);
        PK::Write(PK::kTotalNodesVisited, c.nodes);
        gameCenterScript* reporter = Add<gameCenterScript>(ScreensTestScene::Make("reporter"));
        reporter->loginOnWake = false;
        Script([&] { reporter->Start(); });
        EXPECT_EQ(PK::Read(PK::kBestScore), c.after);
        TE::Object::DestroyNow(reporter->get_gameObject());
        Frames(1);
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

namespace
{
// The machine's leaderboard service as the game reaches it: every report
// that arrives, kept in order; a sign-in always succeeds.
class RecordedLeaderboards final : public UnavailableLeaderboardService
{
public:
    explicit RecordedLeaderboards(std::vector<std::pair<std::string, int64_t>>& reports) : m_Reports(reports) {}
    bool IsAvailable() const override { return true; }
    bool IsAuthenticated() const override { return m_Authenticated; }
    void Authenticate(Done done) override
    {
        m_Authenticated = true;
        done(true);
    }
    std::string GetUserName() const override { return "Ada"; }
    std::string GetUserID() const override { return "local"; }
    void ReportScore(const std::string& category, int64_t value, Done done) override
    {
        m_Reports.push_back({category, value});
        done(true);
    }

private:
    std::vector<std::pair<std::string, int64_t>>& m_Reports;
    bool m_Authenticated = false;
};

size_t CountOf(const std::vector<std::string>& lines, const std::string& text)
{
    size_t count = 0;
    for (const std::string& line : lines)
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}
} // namespace

// Signed in on the device, the reporter sends the score to "shortestRun"
// once a second for as long as it lives (10000 before any run has
// finished), each report followed by its two lines; off the device it signs
// in and sends nothing.
TEST_F(RunEnd, ASignedInPlayerReportsTheScoreOnceASecond)
{
    GetItemsHooks().loadedSceneName = [] { return "levelSelect"; };
    for (bool device : {true, false})
    {
        SCOPED_TRACE(device ? "the device" : "another platform");
        std::vector<std::pair<std::string, int64_t>> reports;
        GameCenterBackend::Get().SetService(std::make_unique<RecordedLeaderboards>(reports));
        // The shell's wiring: the answers reach the scripts at each frame's end.
        InstallLeaderboardResultDelivery();
        GetPlayerLoopSteps().processLeaderboardCallbacks = [] { GameCenterBackend::Get().ProcessQueuedCallbacks(); };
        TE::SocialPlatforms::GameCenter::GameCenterPlatform::m_LocalUser = nullptr;
        SetApplicationPlatformOverride(int(device ? TE::RuntimePlatform::IPhonePlayer : TE::RuntimePlatform::OSXPlayer));
        PK::Write(PK::kBestScore, 10000);
        PK::Write(PK::kTotalNodesVisited, 4);
        LogCapture log;
        gameCenterScript* reporter = Add<gameCenterScript>(ScreensTestScene::Make("reporter"));
        Frames(2);
        EXPECT_TRUE(reporter->isAuthenticated);
        std::vector<size_t> counts;
        for (int second = 0; second < 4; ++second)
        {
            Frames(60);
            counts.push_back(reports.size());
        }
        if (device)
        {
            for (size_t i = 1; i < counts.size(); ++i)
                EXPECT_EQ(counts[i], counts[i - 1] + 1) << "second " << i;
            PK::Write(PK::kBestScore, 37);
            Frames(60);
            ASSERT_FALSE(reports.empty());
            EXPECT_EQ(reports.back(), (std::pair<std::string, int64_t>{"shortestRun", 37}));
            for (size_t i = 0; i + 1 < reports.size(); ++i)
                EXPECT_EQ(reports[i], (std::pair<std::string, int64_t>{"shortestRun", 10000})) << "report " << i;
            EXPECT_EQ(CountOf(log.Messages(), "SCORE REPORTED AS "), reports.size());
            EXPECT_EQ(CountOf(log.Messages(), "CURRENT TOTAL NODES  4"), reports.size());
            // Each answer comes back at the end of a frame.
            EXPECT_GE(CountOf(log.Messages(), "True in reporting scores") + 1, reports.size());
        }
        else
        {
            EXPECT_TRUE(reports.empty());
            EXPECT_FALSE(log.Contains("SCORE REPORTED"));
        }
        TE::Object::DestroyNow(reporter->get_gameObject());
        Frames(1);
        SetApplicationPlatformOverride(-1);
        GetPlayerLoopSteps().processLeaderboardCallbacks = nullptr;
        GameCenterBackend::Get().SetResultSink(nullptr);
        GameCenterBackend::Get().SetService(nullptr);
        TE::SocialPlatforms::GameCenter::GameCenterPlatform::m_LocalUser = nullptr;
    }
}
