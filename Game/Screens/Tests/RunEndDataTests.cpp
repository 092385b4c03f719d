#include <gtest/gtest.h>
#include <string>
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/Game/GameContent.h"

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
