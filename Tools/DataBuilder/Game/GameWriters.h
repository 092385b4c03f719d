#pragma once
#include <string>
#include <utility>
#include <vector>

// The parts of the game's data that BuildGameData puts together.
namespace GameData
{
class GameBuild;

// The six scenes with their cameras, fades, sounds and screens.
void AddGameScenes(GameBuild& game);
// The resources prefabs.
void AddGamePrefabs(GameBuild& game);
// The fields each writer gives the classes it writes (references null).
std::vector<std::pair<std::string, std::vector<std::string>>> SceneFieldLists();
std::vector<std::pair<std::string, std::vector<std::string>>> PrefabFieldLists();
} // namespace GameData
