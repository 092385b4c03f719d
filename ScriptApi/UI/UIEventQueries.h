#pragma once
#include <cstdint>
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
// Appends every component (enabled or not, on an active object or not) of
// the game object of the transform `transform` whose class derives from or
// implements `klass`, in component order: GetComponents of Component
// filtered by class. Nothing for a null or destroyed transform.
void AppendComponentsOfClass(ScriptObject* transform, ScriptClass* klass, ScriptList* results);

// AppendComponentsOfClass less the behaviours that are not enabled or not
// active in the hierarchy: GetComponents followed by stripping the disabled
// behaviours. Returns the number appended.
int AppendEnabledComponentsOfClass(ScriptObject* transform, ScriptClass* klass, ScriptList* results);

// The object model's count of changes to which components objects have and
// whether they count: lookups above are answered from a cache while it stays
// the same (and no object is deleted). For tests.
uint32_t ComponentLookupSerial();

// ExecuteHierarchy's search in one pass: from the transform of `go` up,
// the first game object with a handler of `handlerClass` (as
// HasEventHandler). Its handlers, as AppendEventHandlers would append them,
// are copied into `handlers` as far as `capacity` allows, and `count` is
// their number (which may be more). Null, with `count` 0, when no object of
// the chain has one (or `go` is null or destroyed).
ScriptObject* FindFirstHandlersInHierarchy(ScriptObject* go, ScriptClass* handlerClass, ScriptObject** handlers, int capacity, int& count);

// The raycasters' filter: the screen bounds (x min, y min, x max, y max) of
// the rectangle of the rect transform `rect` under no camera, outside which
// RectTransformUtility.RectangleContainsScreenPoint without a camera is
// false. False when there are none (no UI rect transform, corners that are
// not finite): every point must then take the full test.
bool ScreenBoundsWithoutCamera(ScriptObject* rect, float bounds[4]);
// Transform::GetChangeSerial: bounds worked out while it stays the same
// still hold.
uint32_t TransformChangeSerial();

// Whether `klass` derives from or implements `base`, remembered per pair
// (class records live as long as the runtime).
bool IsClassOrImplementsLookup(const ScriptClass* klass, const ScriptClass* base);
inline bool IsClassOrImplements(const ScriptClass* klass, const ScriptClass* base)
{
    // The exact class is answered here, without a call.
    return klass != nullptr && (klass == base || IsClassOrImplementsLookup(klass, base));
}

// The wrappers AppendEnabledComponentsOfClass would append, in the same
// order, written to `out` (room for `capacity`) without touching a list:
// returns how many there are, more than `capacity` when they did not all
// fit (then `out` holds the first `capacity`). The layout walks keep such a
// copy on the stack while the components run.
int CopyEnabledComponentsOfClass(ScriptObject* transform, ScriptClass* klass, ScriptObject** out, int capacity);

// The first component (enabled or not) of the game object of the transform
// `transform` whose class derives from or implements the script class
// `klass`: what GetComponent of that type gives. Null for none, or for a
// null or destroyed transform.
ScriptObject* FirstComponentOfClass(ScriptObject* transform, ScriptClass* klass);

// Whether the game object of the component `component` has a component
// (enabled or not) whose class derives from or implements `klass`: whether
// AppendComponentsOfClass would append anything for its transform. False
// for a null or destroyed component.
bool HasComponentOfClass(ScriptObject* component, ScriptClass* klass);

// Object::GetDeletedObjectSerial: a value read from an object while it stays
// the same (and TransformChangeSerial too, for a transform's) still holds.
uint32_t DeletedObjectSerial();
} // namespace TevloEngine
