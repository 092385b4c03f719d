#pragma once

struct ScriptImage;

// Registers "ClickTourScripts.dll": the script `ClickTourTarget`, which
// prints "ClickTour: <message> <object>" for each mouse message its game
// object receives (OnMouseEnter, OnMouseDown, OnMouseUp, OnMouseUpAsButton,
// OnMouseExit), so a run shows which pointer events reached it and in which
// order.
// Registers once; later calls return the same image.
ScriptImage* RegisterClickTourScriptsAssembly();
constexpr const char* kClickTourScriptsAssembly = "ClickTourScripts.dll";
constexpr const char* kClickTourTargetClassName = "ClickTourTarget";
