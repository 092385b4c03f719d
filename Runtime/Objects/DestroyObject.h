#pragma once
#include <string>

class Object;
class Component;
class GameObject;

// The one gate through which objects are destroyed immediately. Refusals are
// logged as errors and leave the object as it was. `force` skips the
// component-removal check (the transform refusal and dependencies).
void DestroyObjectChecked(Object* object, bool force);

// Whether a component may be taken off its game object; the refusal text goes
// into `error`.
bool CanRemoveComponent(Component& component, std::string* error);
// A script component's script class name followed by " (Script)", otherwise
// the class name.
std::string GetComponentDisplayName(Component& component);

// Destroys a game object and everything below it in one batch, children first.
void DestroyGameObjectHierarchy(GameObject& root);
// Deletes every non-null entry under the object mutex, in order.
void DeleteObjectList(Object* const* objects, int count);
// Entries that no longer resolve are skipped.
void DeleteObjectsByInstanceID(const int* instanceIDs, int count);

// What destruction asks of the layers above: the script component's own
// being-destroyed flag, and a hook run for each game object of a destroyed
// hierarchy before it is marked. Both may be null.
struct DestroyObjectHooks
{
    bool (*isScriptComponentBeingDestroyed)(Component& component) = nullptr;
    void (*willDestroyGameObject)(GameObject& gameObject) = nullptr;
};
void SetDestroyObjectHooks(const DestroyObjectHooks& hooks);
