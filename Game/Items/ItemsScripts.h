#pragma once

struct ScriptImage;

// Registers the script classes of the game's items group into the game's
// assembly image.
void RegisterItemsScripts(ScriptImage* image);
