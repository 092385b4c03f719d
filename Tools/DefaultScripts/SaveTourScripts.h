#pragma once

struct ScriptImage;

// Registers "SaveTourScripts.dll": the game script `SaveTour`, which prints
// where its object stands when it starts ("SaveTour: crate at <x>") and then
// moves it one unit along x; the object's auto-save component keeps the
// position from run to run.
// Registers once; later calls return the same image.
ScriptImage* RegisterSaveTourScriptsAssembly();
constexpr const char* kSaveTourScriptsAssembly = "SaveTourScripts.dll";
constexpr const char* kSaveTourClassName = "SaveTour";
