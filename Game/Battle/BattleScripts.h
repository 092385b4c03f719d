#pragma once

struct ScriptImage;

// Registers the script classes of the game's battle group into the game's
// assembly image.
void RegisterBattleScripts(ScriptImage* image);
