#pragma once

struct ScriptImage;

// Registers the script classes of the game's screens group into the game's
// assembly image.
void RegisterScreensScripts(ScriptImage* image);
