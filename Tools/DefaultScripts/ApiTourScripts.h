#pragma once

struct ScriptImage;

// Registers "ApiTourScripts.dll": game scripts that walk the script API the
// way game code uses it (a hierarchy, required and disallowed components,
// messages up and down, timed calls, a coroutine chain, resources and a
// scriptable object) and print what they see, one sequence per prefix
// ("ApiTour: ", "ApiTourTick: ", "ApiTourCoroutine: "). The driver
// `ApiTour` asks the player to quit once all sequences are done. Registers
// once; later calls return the same image.
ScriptImage* RegisterApiTourScriptsAssembly();
constexpr const char* kApiTourScriptsAssembly = "ApiTourScripts.dll";
constexpr const char* kApiTourClassName = "ApiTour";
constexpr const char* kApiTourSettingsClassName = "TourSettings";
