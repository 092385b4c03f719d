/*
 * Answers lookups over live game objects: by tag, by component or script class through the
 * children or up the parents, and as display text. Tag searches walk the shared list of active
 * tagged objects, so an inactive object is not found by them. Hierarchy searches recurse through
 * transforms and append to the caller's vector without clearing it. Script classes are known only
 * through the hook table, and a missing hook leads to an empty or null answer instead of a call.
 * The broadcast works on a snapshot of instance IDs, because its receivers may change the set of
 * objects.
 */
#include "Runtime/Objects/GameObjectQueries.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectText.h"
#include "Runtime/Objects/ScriptingObjectHooks.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform.h"
#include <algorithm>
#include <utility>

namespace
{
constexpr int kMainCameraTag = 5;
constexpr int kCameraClassID = 20;
constexpr int kMonoBehaviourClassID = 114;

// The visitor returns true to go on and false to stop. The walk runs directly over the live list,
// not a copy, so visitors should only read or collect.
template<class Visit>
void ForEachActiveTagged(Visit visit)
{
    GameObjectList* list = GameObject::GetActiveTaggedList();
    if (list == nullptr)
        return;
    for (auto it = list->begin(); it != list->end(); ++it)
        if (it->GetData() != nullptr && !visit(*it->GetData()))
            return;
}

// Visits direct children only; callers recurse for deeper levels. The child count is read again on
// each step, and empty child links or children without a game object are skipped.
template<class Visit>
void ForEachChildObject(GameObject& go, Visit visit)
{
    Transform* transform = go.QueryTransform();
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = std::as_const(*transform).GetChildrenInternal()[size_t(i)].Get();
        GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (childObject != nullptr)
            visit(*childObject);
    }
}

// Namespace "Game" and class "Hero" give "Game.Hero"; without a namespace the result is "Hero". An
// empty result means no script class is bound, which ObjectToString takes as its cue to use the
// engine class name.
std::string ScriptClassFullName(Component& component)
{
    const ScriptingObjectHooks& hooks = GetScriptingObjectHooks();
    ScriptClass* klass = hooks.getComponentScriptClass != nullptr ? hooks.getComponentScriptClass(&component) : nullptr;
    if (klass == nullptr)
        return std::string();
    const char* ns = hooks.getClassNamespace != nullptr ? hooks.getClassNamespace(klass) : nullptr;
    const char* name = hooks.getClassName != nullptr ? hooks.getClassName(klass) : nullptr;
    std::string full = ns != nullptr && *ns != '\0' ? std::string(ns) + "." : std::string();
    return full + (name != nullptr ? name : "");
}
}

void SendMessageToAllActiveGameObjects(const MessageDescriptor& message, MessageData& data)
{
    std::vector<Object*> all;
    Object::FindObjectsOfType(GameObject::kClassID, &all, false);
    // IDs are kept instead of pointers because a handler may destroy objects that are still
    // waiting their turn; a stale ID can be looked up again, a stale pointer cannot.
    std::vector<int> ids;
    ids.reserve(all.size());
    for (Object* object : all)
        if (static_cast<GameObject*>(object)->IsActive())
            ids.push_back(object->GetInstanceID());
    // Sorting fixes the delivery order and puts equal IDs side by side, which std::unique needs:
    // 7, -4, 7 becomes -4, 7.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (int id : ids)
    {
        Object* object = Object::FindObjectByInstanceID(id);
        if (object == nullptr || !object->IsDerivedFromClassID(GameObject::kClassID))
            continue;
        GameObject& go = *static_cast<GameObject*>(object);
        // Asked a second time because an earlier receiver may have deactivated this object since
        // the snapshot.
        if (go.IsActive())
            go.SendMessageToComponents(message, data);
    }
}

// With several matches, the one earliest in the active list wins; null means no active object has
// the tag.
GameObject* FindGameObjectWithTag(int tag)
{
    GameObject* found = nullptr;
    ForEachActiveTagged([&](GameObject& go) {
        if (go.GetTag() != tag)
            return true;
        found = &go;
        return false;
    });
    return found;
}

void FindGameObjectsWithTag(int tag, std::vector<GameObject*>& output)
{
    ForEachActiveTagged([&](GameObject& go) {
        if (go.GetTag() == tag)
            output.push_back(&go);
        return true;
    });
}

// A tagged object without a camera, or with a disabled one, does not end the search; the next
// tagged object is tried. The Behaviour test comes before the cast that GetEnabled needs.
Behaviour* FindMainCamera()
{
    std::vector<GameObject*> tagged;
    FindGameObjectsWithTag(kMainCameraTag, tagged);
    for (GameObject* go : tagged)
    {
        Component* camera = go->QueryComponentExactType(kCameraClassID);
        if (camera != nullptr && camera->IsDerivedFromClassID(Behaviour::kClassID) && static_cast<Behaviour*>(camera)->GetEnabled())
            return static_cast<Behaviour*>(camera);
    }
    return nullptr;
}

Component* QueryComponentByClassOrScript(GameObject& go, int classID, Object* script)
{
    if (classID != kMonoBehaviourClassID)
        return go.QueryComponent(classID);
    // From here on only script components count. A null script, or one without a class, gives null
    // even if the object has script components.
    const ScriptingObjectHooks& hooks = GetScriptingObjectHooks();
    if (script == nullptr || hooks.getScriptClass == nullptr || hooks.getComponentScriptClass == nullptr)
        return nullptr;
    ScriptClass* wanted = hooks.getScriptClass(script);
    if (wanted == nullptr)
        return nullptr;
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (go.GetComponentClassIDAtIndex(i) != kMonoBehaviourClassID)
            continue;
        Component* component = go.GetComponentPtrAtIndex(i);
        // Only script components bound to a managed instance have a class here.
        ScriptClass* klass = component != nullptr ? hooks.getComponentScriptClass(component) : nullptr;
        if (klass == nullptr)
            continue;
        // If the wanted class is "Enemy" and a component runs "Boss", derived from it, that
        // component matches. Without the subclass hook only the identical class does.
        if (klass == wanted || (hooks.classIsSubclassOf != nullptr && hooks.classIsSubclassOf(klass, wanted)))
            return component;
    }
    return nullptr;
}

void GetComponentsInChildrenImplementation(GameObject& go, bool includeInactive, int classID, std::vector<Component*>& output)
{
    // An inactive object only holds back its own components; the walk still goes down to its
    // children, where each is tested by itself. Results come parent first, then child by child.
    if (includeInactive || go.IsActive())
    {
        for (int i = 0; i < go.GetComponentCount(); ++i)
            if (IsDerivedFrom(go.GetComponentClassIDAtIndex(i), classID))
                if (Component* c = go.GetComponentPtrAtIndex(i))
                    output.push_back(c);
    }
    ForEachChildObject(go, [&](GameObject& child) { GetComponentsInChildrenImplementation(child, includeInactive, classID, output); });
}

// Takes inactive objects too, and compares class IDs for equality, so derived classes are left
// out.
void GetComponentsOfExactClassInHierarchy(GameObject& go, int classID, std::vector<Component*>& output)
{
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (go.GetComponentClassIDAtIndex(i) == classID)
            if (Component* c = go.GetComponentPtrAtIndex(i))
                output.push_back(c);
    ForEachChildObject(go, [&](GameObject& child) { GetComponentsOfExactClassInHierarchy(child, classID, output); });
}

// The search starts on the object itself, so its own component wins over a parent's. It ends at
// the first object without a transform, parent transform or owning game object.
Component* GetComponentInParentsExactType(GameObject& go, int classID)
{
    for (GameObject* current = &go; current != nullptr;)
    {
        if (Component* c = current->QueryComponentExactType(classID))
            return c;
        Transform* transform = current->QueryTransform();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        current = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return nullptr;
}

std::string ObjectToString(Object* object)
{
    if (object == nullptr)
        return "null";
    std::string type;
    if (object->GetCachedClassID() == kMonoBehaviourClassID)
        type = ScriptClassFullName(*static_cast<Component*>(object));
    // Reached for engine classes and for scripts with no known class. An object "Player" running
    // Game.Hero prints as "Player (Game.Hero)".
    if (type.empty())
        type = std::string("TevloEngine.") + object->GetClassName();
    return FormatObjectText("%s (%s)", object->GetName(), type.c_str());
}

int ScriptingStringToTag(const std::string& name, std::string* error)
{
    int tag = StringToTag(name);
    // The error text is written on failure only, so a caller's string keeps its old content when
    // the tag exists.
    if (tag == -1 && error != nullptr)
        *error = FormatObjectText("Tag: %s is not defined!", name.c_str());
    return tag;
}

Object* DynamicCastToMonoBehaviour(Object* object)
{
    return object != nullptr && object->IsDerivedFromClassID(kMonoBehaviourClassID) ? object : nullptr;
}
