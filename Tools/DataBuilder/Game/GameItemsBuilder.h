#pragma once

// The resources prefabs of the game's item screens: the inventory's bag
// slot, the item card with its buttons and spell lines, the item holder of
// the gambling table and the shop, and the tap hint.
namespace GameData
{
class GameBuild;
void AddGameItems(GameBuild& game);
} // namespace GameData
