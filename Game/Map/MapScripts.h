#pragma once

struct ScriptImage;

// Registers the script classes of the game's map group into the game's
// assembly image.
void RegisterMapScripts(ScriptImage* image);

// The items' screens reach the map's buttons and tutorial through their
// seams; registration installs them.
void InstallMapItemsSeams();
