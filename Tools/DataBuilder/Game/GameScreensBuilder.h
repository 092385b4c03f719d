#pragma once
#include <string>
#include <utility>
#include <vector>

// The scripts of the game's screens on the scenes the content writers lay
// out: the first scene's start-up, the base screen's controller, buttons
// and options, the intro's story, the end screens' buttons, the post-run
// report and the leaderboard reporter; and the dungeon list's entry prefab.
namespace GameData
{
class GameBuild;
void AddGameScreens(GameBuild& game);
// The fields each class is written with (references null).
std::vector<std::pair<std::string, std::vector<std::string>>> ScreensFieldLists();
} // namespace GameData
