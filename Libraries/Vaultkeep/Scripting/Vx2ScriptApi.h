#pragma once

struct ScriptImage;

// The static class `Vx2` of "Vaultkeep.dll": the untyped save and load
// operations by name.
void RegisterVx2ApiClass(ScriptImage* image);
