#pragma once

struct ScriptClass;
struct ScriptImage;
struct ScriptObject;

// The static class `Vx2` of "Vaultkeep.dll": the save and load operations
// by name, untyped and generic over the stored element (a dictionary over
// key and value), and the static class `Vx2Type` with GetOrCreate<T>.
void RegisterVx2ApiClass(ScriptImage* image);

// What Vx2Type.GetOrCreate<T>() gives for the component class `klass`: a new
// game object's component of that class (its own, or one added). Null, after
// the engine's message, when the object cannot take one; raises nothing for
// a component class.
ScriptObject* Vx2ScriptGetOrCreate(ScriptClass* klass);
