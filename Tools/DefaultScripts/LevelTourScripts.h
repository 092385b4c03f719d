#pragma once

struct ScriptImage;

// Registers "LevelTourScripts.dll": `LevelTour`, a script on the tour's
// "Keeper" that keeps its game object across loads with DontDestroyOnLoad in
// Start, loads the scene "Second" by name, and when the load is in reports
// what survived ("LevelTour: ..."). Registers once.
ScriptImage* RegisterLevelTourScriptsAssembly();
constexpr const char* kLevelTourScriptsAssembly = "LevelTourScripts.dll";
constexpr const char* kLevelTourClassName = "LevelTour";
