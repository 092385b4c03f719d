#include "Runtime/Objects/LoadedObjectLinks.h"
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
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

// The passes below visit every object of a large batch, which lies scattered
// over the heap: each object is fetched this many steps before its visit, so
// that the misses of several overlap instead of following one another. Only
// a prefetch, which never reads a byte (a destroyed object's address is safe).
constexpr size_t kAhead = 8;

void PrefetchObject(const void* object)
{
    __builtin_prefetch(object);
    __builtin_prefetch(static_cast<const char*>(object) + 64);
}

template<class T>
void PrefetchAhead(const std::vector<T*>& objects, size_t i)
{
    if (i + kAhead < objects.size())
        PrefetchObject(objects[i + kAhead]);
}

bool IsTransformKind(int classID)
{
    return classID == Transform::kClassID || classID == kRectTransformClassID;
}

struct LoadedSet
{
    std::vector<GameObject*> gameObjects;
    std::vector<Component*> components;
    // The components that are transforms, in the same order.
    std::vector<Transform*> transforms;
};

int CountQueued(const LoadedObjectAwakeQueue& queue)
{
    int count = 0;
    for (int bucket = 0; bucket < LoadedObjectAwakeQueue::kBucketCount; ++bucket)
        count += queue.GetBucketSize(bucket);
    return count;
}

void CollectLoaded(const LoadedObjectAwakeQueue& queue, LoadedSet& set)
{
    set.gameObjects.clear();
    set.components.clear();
    set.transforms.clear();
    const size_t queued = size_t(CountQueued(queue));
    set.gameObjects.reserve(queued);
    set.components.reserve(queued);
    for (int bucket = 0; bucket < LoadedObjectAwakeQueue::kBucketCount; ++bucket)
        for (int i = 0; i < queue.GetBucketSize(bucket); ++i)
        {
            if (i + int(kAhead) < queue.GetBucketSize(bucket))
                PrefetchObject(queue.GetEntry(bucket, i + int(kAhead)).object);
            const LoadedObjectAwakeQueue::Entry& entry = queue.GetEntry(bucket, i);
            Object* object = FindLive(entry.instanceID);
            if (object == nullptr || object != entry.object)
                continue;
            if (auto* go = dynamic_cast<GameObject*>(object))
                set.gameObjects.push_back(go);
            else if (auto* component = dynamic_cast<Component*>(object))
            {
                set.components.push_back(component);
                if (auto* transform = dynamic_cast<Transform*>(component))
                    set.transforms.push_back(transform);
            }
        }
}

// The instance IDs met so far in one list: a list holds a few entries, so a
// look along them beats a tree; a long list goes on in a tree.
class SeenIDs
{
public:
    void Clear()
    {
        m_Few.clear();
        m_Many.clear();
    }
    // False when the ID was already met.
    bool Insert(int id)
    {
        if (!m_Many.empty())
            return m_Many.insert(id).second;
        if (std::find(m_Few.begin(), m_Few.end(), id) != m_Few.end())
            return false;
        if (m_Few.size() < kFewIDs)
        {
            m_Few.push_back(id);
            return true;
        }
        m_Many.insert(m_Few.begin(), m_Few.end());
        m_Few.clear();
        return m_Many.insert(id).second;
    }

private:
    static constexpr size_t kFewIDs = 32;
    std::vector<int> m_Few;
    std::set<int> m_Many;
};

// The walk state of the transforms met by RepairParents (0 for one not met
// yet): open addressing over the transforms' addresses, grown as the walks
// reach transforms outside the loaded set.
class WalkStates
{
public:
    explicit WalkStates(size_t expected)
    {
        size_t capacity = 16;
        while (capacity < expected * 2)
            capacity *= 2;
        m_Slots.assign(capacity, Slot());
    }
    int Get(const Transform* transform) const
    {
        const Slot& slot = m_Slots[Find(m_Slots, transform)];
        return slot.transform == transform ? slot.state : 0;
    }
    void Set(const Transform* transform, int state)
    {
        Slot& slot = m_Slots[Find(m_Slots, transform)];
        if (slot.transform == transform)
        {
            slot.state = state;
            return;
        }
        slot = Slot{transform, state};
        if (++m_Count * 2 > m_Slots.size())
            Grow();
    }

private:
    struct Slot
    {
        const Transform* transform = nullptr;
        int state = 0;
    };
    static size_t Find(const std::vector<Slot>& slots, const Transform* transform)
    {
        const size_t mask = slots.size() - 1;
        size_t i = size_t((uint64_t(reinterpret_cast<uintptr_t>(transform)) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
        while (slots[i].transform != nullptr && slots[i].transform != transform)
            i = (i + 1) & mask;
        return i;
    }
    void Grow()
    {
        std::vector<Slot> grown(m_Slots.size() * 2);
        for (const Slot& slot : m_Slots)
            if (slot.transform != nullptr)
                grown[Find(grown, slot.transform)] = slot;
        m_Slots.swap(grown);
    }
    std::vector<Slot> m_Slots;
    size_t m_Count = 0;
};

// A game object keeps the live components that name it, each once; a listed
// component without a game object of its own is given this one.
void RepairComponentList(GameObject& go, SeenIDs& seen)
{
    const int goID = go.GetInstanceID();
    GameObject::ComponentList& list = go.GetComponentContainerInternal();
    seen.Clear();
    for (size_t i = 0; i < list.size();)
    {
        const int id = list[i].component.GetInstanceID();
        Component* component = FindLiveOfClass<Component>(id);
        if (component == nullptr || !seen.Insert(id))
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
    for (size_t i = 0; i < components.size(); ++i)
    {
        PrefetchAhead(components, i);
        if (!HasValidGameObject(*components[i]))
            doomed.push_back(components[i]);
    }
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
    WalkStates state(transforms.size()); // 1 on the current chain, 2 checked
    std::vector<Transform*> chain;
    for (size_t i = 0; i < transforms.size(); ++i)
    {
        PrefetchAhead(transforms, i);
        Transform* start = transforms[i];
        chain.clear();
        Transform* current = start;
        while (current != nullptr && state.Get(current) == 0)
        {
            state.Set(current, 1);
            chain.push_back(current);
            const int parentID = current->GetParentRef().GetInstanceID();
            Transform* parent = FindLiveOfClass<Transform>(parentID);
            if (parentID != 0 && parent == nullptr)
            {
                LogBrokenLink("A loaded transform names a parent that is not a loaded transform; its parent link was removed", current->GetInstanceID());
                current->GetParentRef() = nullptr;
                break;
            }
            if (parent != nullptr && state.Get(parent) == 1)
            {
                LogBrokenLink("A loaded transform is its own ancestor; its parent link was removed", current->GetInstanceID());
                current->GetParentRef() = nullptr;
                break;
            }
            current = parent;
        }
        for (Transform* visited : chain)
            state.Set(visited, 2);
    }
}

// Children lists keep only live children that name this transform as their
// parent, once each; a child missing from its parent's list is added, so
// destroying the parent takes it along.
void RepairChildLists(const std::vector<Transform*>& transforms)
{
    SeenIDs seen;
    for (size_t t = 0; t < transforms.size(); ++t)
    {
        PrefetchAhead(transforms, t);
        // As the component lists above; this pass destroys nothing.
        if (t + kAhead / 2 < transforms.size())
            __builtin_prefetch(std::as_const(*transforms[t + kAhead / 2]).GetChildrenInternal().data());
        Transform* parent = transforms[t];
        const int parentID = parent->GetInstanceID();
        Transform::TransformList& children = parent->GetChildrenInternal();
        seen.Clear();
        for (size_t i = 0; i < children.size();)
        {
            const int childID = children[i].GetInstanceID();
            Transform* child = FindLiveOfClass<Transform>(childID);
            if (child == nullptr || child == parent || child->GetParentRef().GetInstanceID() != parentID ||
                !seen.Insert(childID))
            {
                LogBrokenLink("A loaded transform lists a child that is not its own; the entry was removed", parentID);
                children.erase(children.begin() + ptrdiff_t(i));
                continue;
            }
            children[i] = child;
            ++i;
        }
    }
    for (size_t t = 0; t < transforms.size(); ++t)
    {
        PrefetchAhead(transforms, t);
        Transform* child = transforms[t];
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
    const int queued = CountQueued(queue);
    const unsigned deleted = Object::GetDeletedObjectSerial();
    LoadedSet loaded;
    CollectLoaded(queue, loaded);
    SeenIDs seen;
    for (size_t i = 0; i < loaded.gameObjects.size(); ++i)
    {
        PrefetchAhead(loaded.gameObjects, i);
        // The component list lies in a block of its own: fetched once its
        // game object has arrived. Nothing in this pass destroys a game object.
        if (i + kAhead / 2 < loaded.gameObjects.size())
            __builtin_prefetch(loaded.gameObjects[i + kAhead / 2]->GetComponentContainer().data());
        RepairComponentList(*loaded.gameObjects[i], seen);
    }
    DestroyUnownedComponents(loaded.components);
    for (size_t i = 0; i < loaded.gameObjects.size(); ++i)
    {
        PrefetchAhead(loaded.gameObjects, i);
        EnsureTransform(*loaded.gameObjects[i], queue);
    }
    // Destroyed objects leave the queue before anything reads their entries.
    // With nothing destroyed and nothing queued since, the queue still names
    // the objects collected above.
    const bool unchanged = deleted == Object::GetDeletedObjectSerial() && queued == CountQueued(queue);
    queue.RemoveDestroyed();
    if (!unchanged)
        CollectLoaded(queue, loaded);
    RepairParents(loaded.transforms);
    RepairChildLists(loaded.transforms);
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
