#pragma once

struct ScriptImage;

// The static class `Vx2` of "Vaultkeep.dll": the save and load operations
// by name, untyped and generic over the stored element (a dictionary over
// key and value), and the static class `Vx2Type` with GetOrCreate<T>.
void RegisterVx2ApiClass(ScriptImage* image);
