#pragma once

struct ScriptImage;

// Registers the script classes of the game's map group into the game's
// assembly image.
void RegisterMapScripts(ScriptImage* image);
