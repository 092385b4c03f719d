#pragma once
#include <string>
#include <utility>
#include <vector>

// The map's prefabs (the node, the path segment, the tutorial's bubble and
// pointer) and the behaviours of the map scene's figure, buttons and
// loading screen.
namespace GameData
{
class GameBuild;
void AddGameMap(GameBuild& game);
// The fields each of these classes is written with.
std::vector<std::pair<std::string, std::vector<std::string>>> MapFieldLists();
} // namespace GameData
