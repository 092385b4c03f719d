#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Transfer/ByteVector.h"

class DataFolderBuilder;
class Object;

// The dice game's Data folder, written from code: the build settings with
// its six scenes, the tags and sorting layers, the script manager over the
// game's assembly, the "ARIAL SDF" font, the sounds, the stand-in sprites,
// the resources prefabs and the scenes.
namespace GameData
{
// The scenes in build order, with the data file each is written to.
struct SceneEntry
{
    const char* name;
    const char* file;
};
extern const SceneEntry kScenes[6];
// The user tags (an undefined tag is an error) and the sorting layers in
// drawing order, "Default" first.
extern const std::vector<std::string> kTags;
extern const std::vector<std::string> kSortingLayers;

// The main camera of every scene: orthographic, size 1.6, at z -10.
constexpr float kCameraSize = 1.6f;
constexpr float kCameraZ = -10.0f;
// Sprites are drawn at 200 pixels per unit (the headless screen's 640 rows
// over the camera's 3.2 units).
constexpr float kPixelsPerUnit = 200.0f;

// A script component's serialized fields, written in the order given: the
// names let a test hold them against the class's registered fields.
class FieldWriter
{
public:
    FieldWriter& Int(const char* name, int32_t value);
    FieldWriter& Float(const char* name, float value);
    FieldWriter& Bool(const char* name, bool value);
    FieldWriter& Byte(const char* name, uint8_t value);
    FieldWriter& String(const char* name, const std::string& value);
    FieldWriter& StringList(const char* name, const std::vector<std::string>& values);
    // A reference to an object of the same file as the component (null:
    // none); the written form names no other file.
    FieldWriter& Reference(const char* name, const DataFolderBuilder& builder, const Object* object);
    // The same, where a null builder (field names only) writes no reference.
    FieldWriter& Reference(const char* name, const DataFolderBuilder* builder, const Object* object);
    const std::vector<std::string>& Names() const { return m_Names; }
    const ByteVector& Bytes() const { return m_Bytes; }

private:
    std::vector<std::string> m_Names;
    ByteVector m_Bytes;
};

// The fields the game's data gives each class it writes, by class name, as
// the builder writes them (references null): for the field-order check.
std::vector<std::pair<std::string, std::vector<std::string>>> WrittenFieldLists();

// Puts the game's objects into the builder.
void AddGameDataObjects(DataFolderBuilder& builder);
// Writes the game's Data folder into `folder`; `targetIOSGraphics` caps the
// rendering API the player settings allow (-1: any, 2: OpenGL ES 2.0 only).
bool BuildGameDataFolder(const std::string& folder, int32_t targetIOSGraphics = -1);
// Writes the game's leaderboard orders into the bundle folder (the one that
// holds Data).
bool WriteLeaderboardOrders(const std::string& bundleFolder);
} // namespace GameData
