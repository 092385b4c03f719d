#pragma once
#include <string>

class DataFolderBuilder;
class GameObject;
class MonoManager;

// The logging tour: the assembly "LogTourScripts.dll" in the script manager,
// the script asset of `LogTour` and its component on "Main".
void AddLogTourData(DataFolderBuilder& builder, GameObject& main, MonoManager& manager);

// The social tour: "SocialTourScripts.dll" and a `SocialTour` on "Main".
void AddSocialTourData(DataFolderBuilder& builder, GameObject& main, MonoManager& manager);
// The save tour: "Main" gets an auto-save component that keeps its position
// in a save file, and a script that prints the position and moves it on.
void AddSaveTourData(DataFolderBuilder& builder, GameObject& main, MonoManager& manager);
// The web tour: "WebTourScripts.dll" and a `WebTour` on "Main" whose
// `baseUrl` field holds `baseUrl`.
void AddWebTourData(DataFolderBuilder& builder, GameObject& main, MonoManager& manager, const std::string& baseUrl);

// The animator tour: "AnimatorTourScripts.dll" and a "Dial" whose animator
// plays a clip holding its `AnimatedDial` script's fields at m_Amount 2.5,
// m_Lit on and m_Count 42 (stored as 0.25, off and 7); the int field is not
// animatable, so the last curve binds to nothing.
void AddAnimatorTourData(DataFolderBuilder& builder, MonoManager& manager);

// The event tour: "EventTourScripts.dll", an `EventTourTarget` and an
// `EventTour` on "Main", whose event field holds stored listeners (target,
// method name, argument mode and cached argument) in one record each.
void AddEventTourData(DataFolderBuilder& builder, GameObject& main, MonoManager& manager);

// The level tour: "LevelTourScripts.dll" and a `LevelTour` on the scene's
// "Keeper" (with a child "Cargo"), a "Dropped" object beside it, and the
// second scene "Second" in "level0" with its object "Arrived". The build
// settings list both scenes (kLevelTourSceneNames).
void AddLevelTourData(DataFolderBuilder& builder, MonoManager& manager);
extern const char* const kLevelTourSceneNames[2];

// The scene switch: `SceneSwitch` (in "LevelTourScripts.dll") on a "Scene
// Switch" object of the first scene, and the scenes "SceneA" ("level0") and
// "SceneB" ("level1"), each with a main camera that holds the script and an
// object "Prop". With `byIndex` every scene also holds "Load By Index". The
// build settings list the three scenes (kSceneSwitchSceneNames).
void AddSceneSwitchData(DataFolderBuilder& builder, MonoManager& manager, bool byIndex);
extern const char* const kSceneSwitchSceneNames[3];
