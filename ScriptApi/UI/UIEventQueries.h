#pragma once
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"

struct ScriptClass;

// Queries of the UI event dispatcher over the object model, answered from the
// native objects in one pass: what GetComponents of Component followed by a
// test of each wrapper would give, without filling a list of every component
// or crossing into an internal call per component. Main thread.
namespace TevloEngine
{
// Appends to `results` (a list of references with room for more, or any list
// the runtime can grow) the components of the game object `go` whose class
// derives from or implements `handlerClass`, in component order, skipping
// behaviours that are not enabled and active. Nothing for a null, destroyed
// or inactive (in the hierarchy) game object. Returns the number appended.
int AppendEventHandlers(ScriptObject* go, ScriptClass* handlerClass, ScriptList* results);

// Whether AppendEventHandlers would append anything.
bool HasEventHandler(ScriptObject* go, ScriptClass* handlerClass);
// The same for the game object of the transform `transform`; false for a
// null or destroyed transform.
bool TransformHasEventHandler(ScriptObject* transform, ScriptClass* handlerClass);

// Appends the transform of `go`, then its parent, and so on to the top of the
// hierarchy. Nothing for a null or destroyed game object.
void AppendTransformChain(ScriptObject* go, ScriptList* results);

// Whether `klass` derives from or implements `base`, remembered per pair
// (class records live as long as the runtime).
bool IsClassOrImplements(const ScriptClass* klass, const ScriptClass* base);
} // namespace TevloEngine
