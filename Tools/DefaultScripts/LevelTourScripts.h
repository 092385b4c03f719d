#pragma once

struct ScriptImage;

// Registers "LevelTourScripts.dll": `LevelTour`, a script on the tour's
// "Keeper" that keeps its game object across loads with DontDestroyOnLoad in
// Start, loads the scene "Second" by name, and when the load is in reports
// what survived ("LevelTour: ..."). `SceneSwitch`, a script on each scene of
// the scene switch, reports in Awake, Start and its first Update what it sees
// ("SceneSwitch: <scene> <phase> camera <own|other|null> objects <n>": the
// main camera, and how many of "Main Camera" and "Prop" are there), then
// loads the next scene of the route SceneA, SceneB, SceneA by name, or by
// build index when the scene holds "Load By Index". Registers once.
ScriptImage* RegisterLevelTourScriptsAssembly();
constexpr const char* kLevelTourScriptsAssembly = "LevelTourScripts.dll";
constexpr const char* kLevelTourClassName = "LevelTour";
constexpr const char* kSceneSwitchClassName = "SceneSwitch";
