#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include "Tools/DataBuilder/Game/GameDataBuilder.h"

class DataFolderBuilder;
class Object;

// The map scene's room screen and the prefabs only the room copies, written
// from code: "eventScreen" with its controller, texts, the roll, re-roll
// and accept buttons (each with its 2D box collider for the mouse), the
// backdrop, the player's battle figure, the four battle dice, the enemy's
// builder and the mystery room's dialog with its event picker and two dice;
// and the resources "winnerBanner", "traitCallout", "award",
// "treasureContents" and "chestShadow". The pictures are the game's
// catalogue sprites; the controller is tied to the map scene's map
// controller, HUD and bag by their names.
namespace GameData
{
class GameBuild;

// The scene file the room goes into and the room screen's object name.
constexpr const char* kBattleRoomScene = "level2";
constexpr const char* kEventScreenName = "eventScreen";

// What the rest of the map scene points at: the room screen and its controller.
struct BattleRoomObjects
{
    Object* screen = nullptr;
    Object* controller = nullptr;
};
// Names the room screen "eventScreen", its controller "eventBehavior" and
// the figure and dice by their object names in the room's file.
BattleRoomObjects AddBattleRoomData(GameBuild& game);

// The room controller's serialized fields, every one in its registered
// order: the references named in `refs` (by field name, objects of the
// component's own file), the rest null, and the values its construction
// gives. For any scene that holds a room controller.
FieldWriter EventBehaviorFields(const DataFolderBuilder& builder, const std::map<std::string, const Object*>& refs);

// A dialog die's fields: its six faces (sprites of the die's file), its
// number, and for a die of the gambling table the table it reports to.
FieldWriter DialogDieFields(const DataFolderBuilder* builder, const Object* const (&faces)[6], int32_t dieNumber, const Object* gambleScript);
// A room or shop button's fields: its label, its five looks (dark green,
// light green, grey, blue, yellow) and, for a shop's button, the shop.
FieldWriter EventButtonFields(const DataFolderBuilder* builder, const Object* label, const Object* const (&sprites)[5],
    const Object* shop = nullptr);

// The fields written for each class, by class name, in the written order
// (the serialized order the classes register).
std::vector<std::pair<std::string, std::vector<std::string>>> BattleRoomWrittenFieldLists();
} // namespace GameData
