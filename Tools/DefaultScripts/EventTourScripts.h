#pragma once

struct ScriptImage;

// Registers "EventTourScripts.dll": `EventTour`, a script with a serialized
// event field "onFire" whose stored listeners point at an `EventTourTarget`,
// and which adds one runtime listener and invokes the event in Start; every
// listener prints one line "EventTour: ...". Registers once.
ScriptImage* RegisterEventTourScriptsAssembly();
constexpr const char* kEventTourScriptsAssembly = "EventTourScripts.dll";
constexpr const char* kEventTourClassName = "EventTour";
constexpr const char* kEventTourTargetClassName = "EventTourTarget";
