#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include "Tools/DataBuilder/GameDataBuilder.h"

class DataFolderBuilder;
class Material;
class MonoManager;
class Object;
class ResourceManager;

// The map scene's room screen and the prefabs only the room copies, written
// from code: "eventScreen" with its controller, texts, the roll, re-roll
// and accept buttons (each with its 2D box collider for the mouse), the
// backdrop and the mystery room's dialog with its two dice; and the
// resources "winnerBanner", "traitCallout", "award", "treasureContents" and
// "chestShadow". Pictures are flat stand-ins of the room's own atlas.
namespace GameData
{
// The scene file the room goes into and the room screen's object name.
constexpr const char* kBattleRoomScene = "level2";
constexpr const char* kEventScreenName = "eventScreen";

// What the rest of the map scene points at: the room screen and its controller.
struct BattleRoomObjects
{
    Object* screen = nullptr;
    Object* controller = nullptr;
};
BattleRoomObjects AddBattleRoomData(DataFolderBuilder& builder, MonoManager* manager, ResourceManager* resources, Material* spriteMaterial);

// The room controller's serialized fields, every one in its registered
// order: the references named in `refs` (by field name, objects of the
// component's own file), the rest null, and the values its construction
// gives. For any scene that holds a room controller.
FieldWriter EventBehaviorFields(const DataFolderBuilder& builder, const std::map<std::string, const Object*>& refs);

// The fields written for each class, by class name, in the written order
// (the serialized order the classes register).
std::vector<std::pair<std::string, std::vector<std::string>>> BattleRoomWrittenFieldLists();
} // namespace GameData
