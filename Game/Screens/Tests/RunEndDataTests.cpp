#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>
#include "Platform/Host/LocalLeaderboardService.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/Game/GameContent.h"
#include "Tools/DataBuilder/Game/GameDataBuilder.h"

using namespace GameData;

namespace
{
bool Carries(GameObject& go, const char* script)
{
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (auto* behaviour = dynamic_cast<MonoBehaviour*>(&go.GetComponentAtIndex(i));
            behaviour != nullptr && std::string(behaviour->GetScriptClassName()) == script)
            return true;
    return false;
}
} // namespace

// A run that ends in a death is reported as one that ends after the final
// boss: its screen carries the report and the line it writes, or the player
// leaves the game over screen with an empty middle and no summary.
TEST(RunEndData, BothRunEndScreensReportTheRun)
{
    DataFolderBuilder builder;
    GameBuild game(builder);
    BuildGameData(game);
    for (const char* file : {kGameOver, kPostGame})
    {
        EXPECT_NE(game.Named(file, "timeText"), nullptr) << file;
        auto* logic = dynamic_cast<GameObject*>(game.Named(file, "gameOverLogic"));
        ASSERT_NE(logic, nullptr) << file;
        EXPECT_TRUE(Carries(*logic, "gameOverBehavior")) << file;
        EXPECT_TRUE(Carries(*logic, "postGameReportBehavior")) << file;
    }
}

// The run boards count the fewest nodes and the shortest time as best: the
// bundle's order file says so to the machine's leaderboards, so a shorter
// run after a longer one takes first place, and a longer one after it does
// not.
TEST(RunEndData, TheBundleTellsTheLeaderboardsThatFewerIsBetterOnTheRunBoards)
{
    const char* root = std::getenv("TEVLO_TEST_TMP");
    const std::string bundle = std::string(root != nullptr ? root : "/tmp") + "/leaderboard-orders-" + std::to_string(::getpid());
    // The test folder itself may not exist yet when this test runs first.
    std::error_code error;
    std::filesystem::create_directories(bundle, error);
    ASSERT_TRUE(WriteLeaderboardOrders(bundle));
    LocalLeaderboardService service("");
    ASSERT_TRUE(LoadLeaderboardOrders(bundle, service));
    service.Authenticate([](bool) {});
    const struct
    {
        const char* board;
        int64_t reports[3];
        int64_t kept;
    } rows[] = {
        {"shortestRun", {37, 25, 31}, 25},
        {"fastestRun", {400, 380, 900}, 380},
        {"rallyfeatEnemiesSlain", {12, 40, 30}, 40},
        {"rallyfeatHighestCombo", {3, 9, 4}, 9},
    };
    for (const auto& row : rows)
    {
        for (int64_t value : row.reports)
            service.ReportScore(row.board, value, [](bool ok) { EXPECT_TRUE(ok); });
        service.LoadTopScore(row.board, [&](bool ok, std::vector<LeaderboardScore> scores) {
            ASSERT_TRUE(ok);
            ASSERT_EQ(scores.size(), 1u) << row.board;
            EXPECT_EQ(scores[0].value, row.kept) << row.board;
        });
    }
    std::filesystem::remove_all(bundle, error);
}
