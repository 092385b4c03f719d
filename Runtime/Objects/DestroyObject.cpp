/*
 * Destroys objects at once, after checks that refuse and log what is not permitted.
 * DestroyObjectChecked picks the route by class: a component is taken off its game object and
 * deleted alone, while a game object is deactivated, marked with everything below it, cut from its
 * parent, collected into one batch and deleted, in that order. Scripts can run during deactivation
 * and marking and may destroy the very objects being handled, so instance IDs are read beforehand
 * and looked up again afterwards. The being-destroyed mark on a game object keeps nested
 * destructions from taking the same object twice.
 */
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/ComponentRequirements.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectText.h"
#include "Runtime/Objects/PersistentObjectHooks.h"
#include "Runtime/Objects/ScriptingObjectHooks.h"
#include "Runtime/Objects/Transform.h"
#include <algorithm>
#include <utility>
#include <vector>

namespace
{
constexpr int kMonoBehaviourClassID = 114;
constexpr int kRectTransformClassID = 224;
constexpr int kAssetBundleClassID = 142;

const char* const kDestroyingMultipleTimes =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char* const kCannotDestroyGameObjectWhileActivating = "Cannot destroy GameObject while it is being activated or deactivated.";

// Both hooks stay null until SetDestroyObjectHooks is called, so each use tests for null first.
DestroyObjectHooks g_Hooks;

using ObjectBatch = std::vector<Object*, StlAllocatorWithLabel<Object*, kMemGarbageCollector>>;

void LogDestroyError(const std::string& text, int instanceID)
{
    LogMessage(text.c_str(), 0, "", __LINE__, kLogModeError, instanceID, 0);
}

// Compares the pointer without reading through it, so a dangling one may be passed. The ID must
// therefore have been read while the object was certain to exist.
bool IsAlive(const Object* object, int instanceID)
{
    return Object::FindObjectByInstanceID(instanceID) == object;
}

bool IsScriptComponentBeingDestroyed(Component& component)
{
    return component.GetCachedClassID() == kMonoBehaviourClassID && g_Hooks.isScriptComponentBeingDestroyed != nullptr &&
           g_Hooks.isScriptComponentBeingDestroyed(component);
}

// Null for a component that is not a script, and also when the scripting layer has installed no
// hook; callers then treat the component by its class ID alone.
ScriptClass* ScriptClassOf(Component& component)
{
    const ScriptingObjectHooks& hooks = GetScriptingObjectHooks();
    if (component.GetCachedClassID() != kMonoBehaviourClassID || hooks.getComponentScriptClass == nullptr)
        return nullptr;
    return hooks.getComponentScriptClass(&component);
}

GameObject* ParentGameObject(GameObject& go)
{
    Transform* transform = go.QueryTransform();
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    return parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
}

// Runs the refusals first and changes nothing until all have passed. `force` skips only
// CanRemoveComponent; the other refusals hold for forced calls too.
void DestroyComponentChecked(Component& component, bool force)
{
    if (IsScriptComponentBeingDestroyed(component))
    {
        LogDestroyError(kDestroyingMultipleTimes, 0);
        return;
    }
    GameObject* go = component.GetGameObjectPtr();
    // A component without a game object has no list to leave and no owner whose state matters, so
    // the checks below do not apply to it.
    if (go == nullptr)
    {
        component.WillDestroyComponent();
        Object::DestroyImmediate(&component);
        return;
    }
    const int componentID = component.GetInstanceID();
    if (GetImmediateDestroyForbidden())
    {
        LogDestroyError("Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or "
                        "OnValidate. You must use Destroy instead.",
            componentID);
        return;
    }
    // The owner's own destruction is under way and will delete this component with its batch;
    // deleting it here as well would leave that batch with a dead pointer.
    if (go->IsBeingDestroyed())
    {
        LogDestroyError(kDestroyingMultipleTimes, 0);
        return;
    }
    if (go->IsActivating())
    {
        LogDestroyError("Cannot destroy Component while GameObject is being activated or deactivated.", go->GetInstanceID());
        return;
    }
    if (!force)
    {
        std::string error;
        if (!CanRemoveComponent(component, &error))
        {
            LogDestroyError(error, componentID);
            return;
        }
    }
    // CanRemoveComponent refuses only the exact Transform class, so this derived class needs its
    // own test. It stands outside the `force` branch and so also stops forced calls.
    if (component.GetCachedClassID() == kRectTransformClassID)
    {
        LogDestroyError(FormatObjectText("Can't destroy RectTransform component of '%s'. If you want to destroy the game object, please call "
                                         "'Destroy' on the game object instead. Destroying the RectTransform component is not allowed.",
                            go->GetName()),
            componentID);
        return;
    }

    // Read now, because the deactivation below may run scripts that delete the game object, after
    // which `go` can only be compared, not used.
    const int goID = go->GetInstanceID();
    if (go->IsActive())
    {
        component.Deactivate(2);
        if (!IsAlive(&component, componentID))
            return;
    }
    // This call can also end in the component's deletion, hence the second lookup before the
    // component is touched again.
    component.WillDestroyComponent();
    if (!IsAlive(&component, componentID))
        return;

    // The game object may have gone while scripts ran.
    GameObject* owner = IsAlive(go, goID) ? component.GetGameObjectPtr() : nullptr;
    // The component leaves the owner's list before it is deleted, so that the list never holds a
    // pointer to freed memory. A missing index is logged, but the deletion still goes ahead.
    int index = owner != nullptr ? owner->GetComponentIndex(&component) : -1;
    if (index < 0)
        LogDestroyError("Component Removing internal failure", 0);
    else
        owner->RemoveComponentAtIndex(index);
    // A transform taken away by force must not stay in its parent's children
    // nor remain the parent of its children.
    if (component.IsDerivedFromClassID(Transform::kClassID))
        static_cast<Transform&>(component).DetachHierarchyLinks();
    Object::DestroyImmediate(&component);
}

// The game objects one destruction marked, sorted by address once marking is
// done. Scripts run while marking (OnDestroy) may start another destruction
// whose hierarchy contains objects this one marked; each destruction takes
// only what it marked itself.
using MarkedSet = std::vector<GameObject*, StlAllocatorWithLabel<GameObject*, kMemTempAlloc>>;

// `marked` must be sorted already, since the search is binary. Only the pointer value is compared;
// the game object is not read.
bool IsMarkedBy(const MarkedSet& marked, GameObject* go)
{
    return std::binary_search(marked.begin(), marked.end(), go);
}

// Marks the hierarchy below `go` and answers how many objects it holds.
size_t MarkHierarchy(GameObject& go, MarkedSet& marked)
{
    // Returning here leaves the whole subtree unmarked. CollectHierarchy later finds such a child
    // without a mark and turns it loose as a root.
    if (go.IsActivating())
    {
        LogDestroyError(kCannotDestroyGameObjectWhileActivating, go.GetInstanceID());
        return 0;
    }
    // Already marked by a destruction still in progress, which deletes it.
    if (go.IsBeingDestroyed())
        return 0;
    if (g_Hooks.willDestroyGameObject != nullptr)
        g_Hooks.willDestroyGameObject(go);
    // Set before the children are visited, so that a destruction started by their hooks sees this
    // object as taken and returns 0 for it.
    go.MarkBeingDestroyed();
    // The scripts run above cannot delete it (it is marked), so it is still there.
    marked.push_back(&go);
    // The object itself plus its components. A root with 3 components and one child with 2 gives 4
    // + 3 = 7, which becomes the capacity reserved for the batch.
    size_t count = size_t(go.GetComponentCount()) + 1;
    if (Transform* transform = go.QueryTransform())
    {
        // The child count is read again on each round because the hook run for a child may change
        // the list.
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            Transform* child = std::as_const(*transform).GetChildrenInternal()[size_t(i)].Get();
            GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
            if (childObject != nullptr)
                count += MarkHierarchy(*childObject, marked);
        }
    }
    return count;
}

// Does nothing for an object that is not persistent or when no hook is installed. It has to run
// before the deletion, while the instance ID still belongs to the object.
void MakeUnpersistent(Object& object)
{
    const PersistentObjectHooks& hooks = GetPersistentObjectHooks();
    if (object.IsPersistent() && hooks.makeObjectUnpersistent != nullptr)
        hooks.makeObjectUnpersistent(object.GetInstanceID(), 1);
}

// Collects children first, then the components, then the game object.
// Children that are not part of the destruction survive as roots.
void CollectHierarchy(GameObject& go, const MarkedSet& marked, ObjectBatch& batch)
{
    Transform* transform = go.QueryTransform();
    if (transform != nullptr)
    {
        // Survivors leave the child list while it is walked, so walk a copy.
        std::vector<Transform*, StlAllocatorWithLabel<Transform*, kMemTempAlloc>> children;
        children.reserve(size_t(transform->GetChildrenCount()));
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            if (Transform* child = std::as_const(*transform).GetChildrenInternal()[size_t(i)].Get())
                children.push_back(child);
        for (Transform* child : children)
        {
            GameObject* childObject = child->GetGameObjectPtr();
            if (childObject != nullptr && IsMarkedBy(marked, childObject) && !childObject->IsActivating())
            {
                CollectHierarchy(*childObject, marked, batch);
                continue;
            }
            // Children that reach this point include those still activating, those marked by
            // another destruction and those added after marking. Only the activating ones are
            // reported, but all of them are detached.
            if (childObject != nullptr && childObject->IsActivating())
                LogDestroyError(kCannotDestroyGameObjectWhileActivating, childObject->GetInstanceID());
            // The parent is about to be deleted: the child must not keep naming it.
            child->RemoveFromParent(1, true);
        }
    }
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (Component* component = go.GetComponentPtrAtIndex(i))
        {
            MakeUnpersistent(*component);
            batch.push_back(component);
        }
    }
    // The game object goes in after its components, so they are deleted while it still exists. For
    // a root A with child B the batch reads: B's components, B, A's components, A.
    MakeUnpersistent(go);
    batch.push_back(&go);
}
}

void SetDestroyObjectHooks(const DestroyObjectHooks& hooks)
{
    g_Hooks = hooks;
}

std::string GetComponentDisplayName(Component& component)
{
    if (ScriptClass* klass = ScriptClassOf(component))
    {
        const ScriptingObjectHooks& hooks = GetScriptingObjectHooks();
        const char* name = hooks.getClassName != nullptr ? hooks.getClassName(klass) : nullptr;
        return std::string(name != nullptr ? name : "") + " (Script)";
    }
    return component.GetClassName();
}

// `error` may be null when only the answer matters. It is cleared first, so text left in it
// afterwards belongs to this call.
bool CanRemoveComponent(Component& component, std::string* error)
{
    if (error != nullptr)
        error->clear();
    GameObject* go = component.GetGameObjectPtr();
    // A component that is not in its game object's list is refused without any text.
    if (go == nullptr || go->GetComponentIndex(&component) < 0)
        return false;
    const int removedClass = component.GetCachedClassID();
    if (removedClass == Transform::kClassID)
    {
        if (error != nullptr)
            *error = FormatObjectText("Can't destroy Transform component of '%s'. If you want to destroy the game object, please call 'Destroy' "
                                      "on the game object instead. Destroying the transform component is not allowed.",
                go->GetName());
        return false;
    }

    // The loop below gathers who needs the removed class and how many components of the same kind
    // exist, the removed one included.
    ScriptClass* removedScript = ScriptClassOf(component);
    std::string dependants;
    int sameKind = 0;
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        Component* other = go->GetComponentPtrAtIndex(i);
        if (other == nullptr)
            continue;
        const int otherClass = go->GetComponentClassIDAtIndex(i);
        const ComponentClassSet& required = GetRequiredComponentClasses(otherClass);
        // The required classes must be in ascending order for this binary search to find them.
        if (std::binary_search(required.begin(), required.end(), removedClass))
        {
            if (!dependants.empty())
                dependants += ", ";
            dependants += other->GetClassName();
        }
        // All scripts share one class ID, so they count as the same kind only when their script
        // class matches. A script with no known class counts none, not even itself.
        if (removedClass == kMonoBehaviourClassID)
        {
            if (removedScript != nullptr && ScriptClassOf(*other) == removedScript)
                ++sameKind;
        }
        else if (otherClass == removedClass)
        {
            ++sameKind;
        }
    }
    // A dependant blocks the removal only when this is the last component of its kind. With two of
    // the kind sameKind is 2 and one may go; with one it is 1 and the removal is refused.
    if (!dependants.empty() && sameKind < 2)
    {
        if (error != nullptr)
            *error = FormatObjectText("Can't remove %s because %s depends on it", GetComponentDisplayName(component).c_str(), dependants.c_str());
        return false;
    }
    return true;
}

void DestroyGameObjectHierarchy(GameObject& root)
{
    const int rootID = root.GetInstanceID();
    // Deactivation comes before any marking, so its scripts still find the hierarchy whole and
    // unmarked.
    root.Deactivate(3);
    // Scripts run by the deactivation may already have destroyed it.
    if (!IsAlive(&root, rootID) || root.IsBeingDestroyed())
        return;

    MarkedSet marked;
    size_t count = MarkHierarchy(root, marked);
    // A root that was accepted counts at least itself, so 0 means that marking refused it.
    if (count == 0)
        return;
    // CollectHierarchy searches this list by bisection and would miss marked objects if it were
    // unsorted.
    std::sort(marked.begin(), marked.end());
    if (Transform* transform = root.QueryTransform())
        transform->RemoveFromParent(1);

    // Handlers run above may have added components; the batch grows for them
    // rather than writing past the counted size.
    ObjectBatch batch;
    batch.reserve(count);
    CollectHierarchy(root, marked, batch);
    DeleteObjectList(batch.data(), int(batch.size()));
}

void DeleteObjectList(Object* const* objects, int count)
{
    // Held across both passes, which is why the lookups below use the variant for callers that
    // already hold the lock.
    Object::LockObjectCreation();
    // A will-be-destroyed listener of one entry may delete a later one. An
    // entry that owned its instance ID at the start and no longer does is
    // gone already; its pointer is not touched again.
    struct Owned
    {
        int instanceID;
        bool ownsID;
    };
    std::vector<Owned, StlAllocatorWithLabel<Owned, kMemGarbageCollector>> owned(size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
    {
        Object* object = objects[i];
        int id = object != nullptr ? object->GetInstanceID() : 0;
        // An entry with ID 0, or whose ID resolves to something else, is not owned; the second
        // pass then deletes it without a lookup.
        owned[size_t(i)] = Owned{id, id != 0 && Object::FindObjectByInstanceIDLocked(id) == object};
    }
    for (int i = 0; i < count; ++i)
    {
        Object* object = objects[i];
        if (object == nullptr)
            continue;
        const Owned& entry = owned[size_t(i)];
        if (entry.ownsID && Object::FindObjectByInstanceIDLocked(entry.instanceID) != object)
            continue;
        // The ID is released first, and the deletion that follows is the variant that does not
        // release it again.
        object->UnregisterInstanceID();
        Object::DeleteObjectWithoutUnregister(object);
    }
    Object::UnlockObjectCreation();
}

void DeleteObjectsByInstanceID(const int* instanceIDs, int count)
{
    ObjectBatch batch;
    batch.reserve(size_t(count > 0 ? count : 0));
    // An ID that resolves to nothing becomes a null entry, which DeleteObjectList passes over. An
    // ID given twice is deleted once: at its second entry the lookup no longer finds the object.
    for (int i = 0; i < count; ++i)
        batch.push_back(Object::FindObjectByInstanceID(instanceIDs[i]));
    DeleteObjectList(batch.data(), int(batch.size()));
}

// `force` reaches only the component route; game objects and other objects are treated the same
// with or without it. A null object is ignored silently.
void DestroyObjectChecked(Object* object, bool force)
{
    if (object == nullptr)
        return;
    if (object->IsDerivedFromClassID(Component::kClassID))
    {
        DestroyComponentChecked(*static_cast<Component*>(object), force);
        return;
    }
    if (object->IsDerivedFromClassID(GameObject::kClassID))
    {
        GameObject& go = *static_cast<GameObject*>(object);
        if (GetImmediateDestroyForbidden())
        {
            LogDestroyError("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or "
                            "OnValidate. You must use Destroy instead.",
                go.GetInstanceID());
            return;
        }
        if (go.IsBeingDestroyed())
        {
            LogDestroyError(kDestroyingMultipleTimes, 0);
            return;
        }
        // The parent's state matters because this destruction takes the object out of the parent's
        // child list. Only the direct parent is asked.
        GameObject* parent = ParentGameObject(go);
        if (go.IsActivating() || (parent != nullptr && parent->IsActivating()))
        {
            LogDestroyError(kCannotDestroyGameObjectWhileActivating, go.GetInstanceID());
            return;
        }
        DestroyGameObjectHierarchy(go);
        return;
    }
    if (object->IsDerivedFromClassID(kAssetBundleClassID))
    {
        LogDestroyError("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an asset bundle.",
            object->GetInstanceID());
        return;
    }
    Object::DestroyImmediate(object);
}
