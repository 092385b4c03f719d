#pragma once
#include <map>
#include <string>
#include <vector>

class AnimatorController;
class DataFolderBuilder;

// The dice game's animator controllers: the battle figures, the title
// figures, the intro's hero and demon, the spell effects and the scrolling
// decorations. Every state plays a clip of its own name.
namespace GameData
{
struct ClipEventSpec
{
    float time;
    const char* method;
};
struct ControllerStateSpec
{
    const char* name;
    float length;
    bool loop;
    // Back to the first state when the clip has played once; otherwise the
    // state holds its last pose.
    bool exitToFirst;
    std::vector<ClipEventSpec> events;
};
struct ControllerSpec
{
    const char* name;
    std::vector<ControllerStateSpec> states;
    std::vector<const char*> boolParameters;
};

// The six controllers, the first state of each being its default.
// "DemonBoss" plays battleCharacter with the boss death's two calls on its
// "defeated" clip, so it has a controller of its own.
const std::vector<ControllerSpec>& GameControllerSpecs();

// Builds every controller with its clips into `file`, by name (null where
// one did not validate, with the error logged).
std::map<std::string, AnimatorController*> AddGameControllers(DataFolderBuilder& builder, const std::string& file);
} // namespace GameData
