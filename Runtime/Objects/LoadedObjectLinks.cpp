#include "Runtime/Objects/LoadedObjectLinks.h"
#include <set>
#include <string>
#include <unordered_map>
#include <vector>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/LoadedObjectAwakeQueue.h"
#include "Runtime/Objects/Transform.h"

namespace
{
constexpr int kRectTransformClassID = 224;
constexpr int kMonoBehaviourClassID = 114;

void LogBrokenLink(const std::string& message, int instanceID)
{
    LogMessage(message.c_str(), 0, __FILE__, __LINE__, kLogModeError, instanceID, 0);
}

// Only what is already in memory: a broken link must not start a read from
// disk in the middle of the repair.
Object* FindLive(int instanceID)
{
    return instanceID != 0 ? Object::FindObjectByInstanceID(instanceID) : nullptr;
}

// By the object's own type: a class table entry alone (a stand-in, a test
// class) does not make an object a component whose links can be read.
template<class T>
T* FindLiveOfClass(int instanceID)
{
    return dynamic_cast<T*>(FindLive(instanceID));
}

bool IsTransformKind(int classID)
{
    return classID == Transform::kClassID || classID == kRectTransformClassID;
}

struct LoadedSet
{
    std::vector<GameObject*> gameObjects;
    std::vector<Component*> components;
};

LoadedSet CollectLoaded(const LoadedObjectAwakeQueue& queue)
{
    LoadedSet set;
    for (int bucket = 0; bucket < LoadedObjectAwakeQueue::kBucketCount; ++bucket)
        for (int i = 0; i < queue.GetBucketSize(bucket); ++i)
        {
            const LoadedObjectAwakeQueue::Entry& entry = queue.GetEntry(bucket, i);
            Object* object = FindLive(entry.instanceID);
            if (object == nullptr || object != entry.object)
                continue;
            if (auto* go = dynamic_cast<GameObject*>(object))
                set.gameObjects.push_back(go);
            else if (auto* component = dynamic_cast<Component*>(object))
                set.components.push_back(component);
        }
    return set;
}

// A game object keeps the live components that name it, each once; a listed
// component without a game object of its own is given this one.
void RepairComponentList(GameObject& go)
{
    const int goID = go.GetInstanceID();
    GameObject::ComponentList& list = go.GetComponentContainerInternal();
    std::set<int> seen;
    for (size_t i = 0; i < list.size();)
    {
        const int id = list[i].component.GetInstanceID();
        Component* component = FindLiveOfClass<Component>(id);
        if (component == nullptr || !seen.insert(id).second)
        {
            LogBrokenLink(std::string("Failed to load component (") + Object::ClassIDToString(list[i].classID) + ")! Removing it!", goID);
            list.erase(list.begin() + ptrdiff_t(i));
            continue;
        }
        GameObject* owner = FindLiveOfClass<GameObject>(component->GetGameObjectRef().GetInstanceID());
        if (owner == nullptr)
        {
            component->SetGameObjectInternal(&go);
            LogBrokenLink(std::string("Component (") + component->GetClassName() + ") has a broken GameObject reference. Fixing!", goID);
        }
        else if (owner != &go)
        {
            LogBrokenLink(std::string("Failed to load component (") + component->GetClassName() + ")! Removing it!", goID);
            component->SetHideFlags(kHideAndDontSave);
            list.erase(list.begin() + ptrdiff_t(i));
            continue;
        }
        list[i].component = component;
        ++i;
    }
    go.SyncComponentClassIDs();
}

// A game object without any transform gets a new one, queued to wake with
// the others; duplicates and order are then settled as after any load.
void EnsureTransform(GameObject& go, LoadedObjectAwakeQueue& queue)
{
    bool found = false;
    for (const GameObject::ComponentPair& pair : go.GetComponentContainer())
        found = found || IsTransformKind(pair.classID);
    if (!found)
    {
        LogBrokenLink("Transform component could not be found on game object. Adding one!", go.GetInstanceID());
        Object* made = Object::Produce(Transform::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        Transform* transform = dynamic_cast<Transform*>(made);
        if (transform == nullptr)
        {
            Object::DestroyImmediate(made);
            return;
        }
        transform->SetGameObjectInternal(&go);
        GameObject::ComponentList& list = go.GetComponentContainerInternal();
        list.insert(list.begin(), GameObject::ComponentPair{Transform::kClassID, ImmediatePtr<Component>(transform)});
        queue.Add(*transform);
        return;
    }
    go.AddComponentAfterLoad(false, false);
}

// Takes a transform about to be destroyed out of the hierarchy: its parent
// forgets it and its children become roots.
void CutFromHierarchy(Transform& transform)
{
    if (Transform* parent = FindLiveOfClass<Transform>(transform.GetParentRef().GetInstanceID()))
    {
        Transform::TransformList& siblings = parent->GetChildrenInternal();
        for (size_t i = 0; i < siblings.size();)
        {
            if (siblings[i].GetInstanceID() == transform.GetInstanceID())
                siblings.erase(siblings.begin() + ptrdiff_t(i));
            else
                ++i;
        }
    }
    transform.GetParentRef() = nullptr;
    for (const ImmediatePtr<Transform>& entry : transform.GetChildrenInternal())
        if (Transform* child = FindLiveOfClass<Transform>(entry.GetInstanceID()))
            if (child->GetParentRef().GetInstanceID() == transform.GetInstanceID())
                child->GetParentRef() = nullptr;
    Transform::TransformList().swap(transform.GetChildrenInternal());
}

// A component whose game object is missing or does not list it cannot wake:
// it would act on a game object that does not know it. A script component
// with no game object at all is a script asset.
bool HasValidGameObject(Component& component)
{
    const int goID = component.GetGameObjectRef().GetInstanceID();
    if (goID == 0 && component.GetCachedClassID() == kMonoBehaviourClassID)
        return true;
    GameObject* go = FindLiveOfClass<GameObject>(goID);
    if (go == nullptr)
        return false;
    for (const GameObject::ComponentPair& pair : go->GetComponentContainer())
        if (pair.component.GetInstanceID() == component.GetInstanceID())
            return true;
    return false;
}

void DestroyUnownedComponents(const std::vector<Component*>& components)
{
    std::vector<Component*> doomed;
    for (Component* component : components)
        if (!HasValidGameObject(*component))
            doomed.push_back(component);
    for (Component* component : doomed)
    {
        LogBrokenLink(std::string("A loaded component (") + component->GetClassName() +
                          ") names a game object that does not list it; the component was destroyed",
            component->GetInstanceID());
        if (auto* transform = dynamic_cast<Transform*>(component))
            CutFromHierarchy(*transform);
        component->SetGameObjectInternal(nullptr);
        Object::DestroyImmediate(component);
    }
}

// A parent chain that comes back to where it started loses the link that
// closes the loop; a parent that is not a live transform is no parent.
void RepairParents(const std::vector<Transform*>& transforms)
{
    std::unordered_map<const Transform*, int> state; // 1 on the current chain, 2 checked
    std::vector<Transform*> chain;
    for (Transform* start : transforms)
    {
        chain.clear();
        Transform* current = start;
        while (current != nullptr && state[current] == 0)
        {
            state[current] = 1;
            chain.push_back(current);
            const int parentID = current->GetParentRef().GetInstanceID();
            Transform* parent = FindLiveOfClass<Transform>(parentID);
            if (parentID != 0 && parent == nullptr)
            {
                LogBrokenLink("A loaded transform names a parent that is not a loaded transform; its parent link was removed", current->GetInstanceID());
                current->GetParentRef() = nullptr;
                break;
            }
            if (parent != nullptr && state[parent] == 1)
            {
                LogBrokenLink("A loaded transform is its own ancestor; its parent link was removed", current->GetInstanceID());
                current->GetParentRef() = nullptr;
                break;
            }
            current = parent;
        }
        for (Transform* visited : chain)
            state[visited] = 2;
    }
}

// Children lists keep only live children that name this transform as their
// parent, once each; a child missing from its parent's list is added, so
// destroying the parent takes it along.
void RepairChildLists(const std::vector<Transform*>& transforms)
{
    for (Transform* parent : transforms)
    {
        const int parentID = parent->GetInstanceID();
        Transform::TransformList& children = parent->GetChildrenInternal();
        std::set<int> seen;
        for (size_t i = 0; i < children.size();)
        {
            const int childID = children[i].GetInstanceID();
            Transform* child = FindLiveOfClass<Transform>(childID);
            if (child == nullptr || child == parent || child->GetParentRef().GetInstanceID() != parentID || !seen.insert(childID).second)
            {
                LogBrokenLink("A loaded transform lists a child that is not its own; the entry was removed", parentID);
                children.erase(children.begin() + ptrdiff_t(i));
                continue;
            }
            children[i] = child;
            ++i;
        }
    }
    for (Transform* child : transforms)
    {
        Transform* parent = FindLiveOfClass<Transform>(child->GetParentRef().GetInstanceID());
        if (parent == nullptr)
            continue;
        bool listed = false;
        for (const ImmediatePtr<Transform>& entry : parent->GetChildrenInternal())
            listed = listed || entry.GetInstanceID() == child->GetInstanceID();
        if (!listed)
            parent->GetChildrenInternal().push_back(ImmediatePtr<Transform>(child));
    }
}
}

void RepairLoadedObjectLinks(LoadedObjectAwakeQueue& queue)
{
    LoadedSet loaded = CollectLoaded(queue);
    for (GameObject* go : loaded.gameObjects)
        RepairComponentList(*go);
    DestroyUnownedComponents(loaded.components);
    for (GameObject* go : loaded.gameObjects)
        EnsureTransform(*go, queue);
    // Destroyed objects leave the queue before anything reads their entries.
    queue.RemoveDestroyed();
    loaded = CollectLoaded(queue);
    std::vector<Transform*> transforms;
    for (Component* component : loaded.components)
        if (auto* transform = dynamic_cast<Transform*>(component))
            transforms.push_back(transform);
    RepairParents(transforms);
    RepairChildLists(transforms);
}

void AppendLinkedInstanceIDs(Object& object, std::vector<int>& out)
{
    auto append = [&out](int id) {
        if (id != 0)
            out.push_back(id);
    };
    if (auto* go = dynamic_cast<GameObject*>(&object))
    {
        for (const GameObject::ComponentPair& pair : go->GetComponentContainer())
            append(pair.component.GetInstanceID());
        return;
    }
    auto* component = dynamic_cast<Component*>(&object);
    if (component == nullptr)
        return;
    append(component->GetGameObjectRef().GetInstanceID());
    if (auto* transform = dynamic_cast<Transform*>(component))
    {
        append(transform->GetParentRef().GetInstanceID());
        for (const ImmediatePtr<Transform>& child : transform->GetChildrenInternal())
            append(child.GetInstanceID());
    }
}
