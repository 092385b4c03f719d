// Internal calls of TevloEngine.Object (cloning and destruction), Component (tags and
// component shortcuts) and Behaviour.
#include <string>
#include <vector>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Mono/GameObjectBindings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingBackendApi.h"
#include "Runtime/Mono/RegisterAllInternalCalls.h"
#include "Runtime/Mono/ScriptComponentQueries.h"
#include "Runtime/Mono/ScriptInvoke.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

namespace
{
void DisableBehaviours(GameObject& go)
{
    // Disabling runs OnDisable, which may change the component list: the
    // components are collected by instance ID first.
    std::vector<int> ids;
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (Component* component = go.GetComponentPtrAtIndex(i))
            if (component->IsDerivedFromClassID(Behaviour::kClassID))
                ids.push_back(component->GetInstanceID());
    for (int id : ids)
        if (Behaviour* behaviour = InstanceIDToObjectOfClass<Behaviour>(id))
            behaviour->SetEnabled(false);
}

void DisableBehavioursOfGameObjectAndChildren(GameObject& go)
{
    std::vector<int> children;
    if (Transform* transform = go.QueryTransform())
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                children.push_back(child->GetInstanceID());
    DisableBehaviours(go);
    for (int id : children)
        if (GameObject* child = InstanceIDToObjectOfClass<GameObject>(id))
            DisableBehaviours(*child);
}

// ---- TevloEngine.Object

ScriptingObjectPtr Object_CUSTOM_Internal_CloneSingle(ScriptingObjectPtr data)
{
    return ObjectToScriptingObject(InstantiateObject(ScriptingObjectToObject<Object>(data)));
}

ScriptingObjectPtr Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle(ScriptingObjectPtr data, const Vector3f* pos,
    const Quaternionf* rot)
{
    Object& source = ScriptingObjectToObject<Object>(data);
    return ObjectToScriptingObject(InstantiateAtPositionAndRotation(source, *pos, *rot));
}

// The instance ID is taken from the wrapper without a cast, so null and
// destroyed objects reach the checks below, which ignore them.
void DestroyFromScript(int instanceID, float delay)
{
    if (!IsPlayMode())
    {
        ErrorString("Destroy may not be called from edit mode! Use DestroyImmediate instead.\n"
                    "Also think twice if you really want to destroy something in edit mode. Since this will destroy "
                    "objects permanently.");
        return;
    }
    Object* object = InstanceIDToObject(instanceID);
    if (object == nullptr)
        return;
    // Destroyed at the next delayed-call pass at the earliest: until then a
    // behaviour, or the behaviours of a game object and its direct children,
    // stop running at once.
    if (delay <= 0.0f)
    {
        if (object->IsDerivedFromClassID(Behaviour::kClassID))
            static_cast<Behaviour*>(object)->SetEnabled(false);
        else if (object->IsDerivedFromClassID(GameObject::kClassID))
            DisableBehavioursOfGameObjectAndChildren(*static_cast<GameObject*>(object));
    }
    DestroyObjectDelayed(object, delay);
}

void Object_CUSTOM_Destroy(ScriptingObjectPtr obj, float t)
{
    DestroyFromScript(obj != nullptr ? GetInstanceIDFromScriptingObject(obj) : 0, t);
}

// Asset checks always apply: `allowDestroyingAssets` changes nothing.
void Object_CUSTOM_DestroyImmediate(ScriptingObjectPtr obj, bool)
{
    if (Object* object = ScriptingObjectToObjectOrNull<Object>(obj))
        DestroyObjectChecked(object, false);
}

bool IncludeInFoundObjects(Object& object)
{
    if ((object.GetHideFlags() & kDontSave) != 0 || object.IsPersistent())
        return false;
    if (object.IsDerivedFromClassID(GameObject::kClassID))
        return static_cast<GameObject&>(object).IsActive();
    if (object.IsDerivedFromClassID(Component::kClassID))
    {
        GameObject* go = static_cast<Component&>(object).GetGameObjectPtr();
        // A script component without a game object is a scriptable object.
        if (go == nullptr)
            return object.GetCachedClassID() == MonoBehaviour::kClassID;
        return go->IsActive();
    }
    return true;
}

ScriptingArrayPtr Object_CUSTOM_FindObjectsOfType(ScriptingObjectPtr type)
{
    ScriptingClassPtr klass = type != nullptr ? ScriptingSystemTypeGetClass(type) : nullptr;
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    int classID = GetClassIDForScriptingClass(klass);
    if (classID < 0)
    {
        ErrorString(std::string("FindAllObjectsOfType: The type has to be derived from TevloEngine.Object. Type is ") +
            ScriptingClassGetName(klass) + ".");
        return nullptr;
    }
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(classID, &ids, true);
    // Wrappers are made while collecting; the vector of managed references
    // lives on the native heap, so each is also held by its object's handle.
    std::vector<ScriptingObjectPtr> found;
    found.reserve(ids.size());
    for (int id : ids)
    {
        Object* object = InstanceIDToObject(id);
        if (object == nullptr || !IncludeInFoundObjects(*object))
            continue;
        ScriptingObjectPtr wrapper = ObjectToScriptingObject(object);
        if (wrapper == nullptr)
            continue;
        ScriptingClassPtr wrapperClass = ScriptingObjectGetClass(wrapper);
        if (wrapperClass != klass && !ScriptingClassIsSubclassOf(wrapperClass, klass))
            continue;
        found.push_back(wrapper);
    }
    ScriptingArrayPtr array = ScriptingArrayNew(klass, int(sizeof(ScriptingObjectPtr)), int(found.size()));
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < found.size(); ++i)
        ScriptingArraySetPointerElement(array, int(i), found[i]);
    return array;
}

// ---- TevloEngine.Component

GameObject& ComponentGameObject(ScriptingObjectPtr self)
{
    GameObject* go = ScriptingObjectToObject<Component>(self).GetGameObjectPtr();
    if (go == nullptr)
        RaiseTevloException("The component is not attached to any game object!");
    return *go;
}

ScriptingStringPtr Component_Get_Custom_PropTag(ScriptingObjectPtr self)
{
    return GetGameObjectTagForScripts(ComponentGameObject(self));
}
void Component_Set_Custom_PropTag(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    SetGameObjectTagFromScripts(ComponentGameObject(self), value);
}

ScriptingObjectPtr Component_CUSTOM_GetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    return GetComponentOfScriptingType(ComponentGameObject(self), type);
}

ScriptingArrayPtr Component_CUSTOM_GetComponentsWithCorrectReturnType(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    return GetComponentsInternal(ComponentGameObject(self), type, true, false, true, false);
}

void Component_CUSTOM_GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingObjectPtr searchType,
    ScriptingObjectPtr listElementType, bool recursive, bool includeInactive, ScriptingObjectPtr resultList)
{
    CheckScriptingResultsList(resultList);
    GetComponentsForListInternal(ComponentGameObject(self), searchType, listElementType, recursive, includeInactive, false,
        resultList);
}

void Component_CUSTOM_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value, int)
{
    GameObject& go = ComponentGameObject(self);
    std::string name = ScriptingStringArgToCpp(methodName);
    SendMessageToScriptComponents(go, name.c_str(), value);
}

template<int ClassID, bool Exact>
ScriptingObjectPtr ComponentShortcut(ScriptingObjectPtr self)
{
    return QueryComponentForScripts(ComponentGameObject(self), ClassID, Exact);
}

// ---- TevloEngine.Behaviour

Behaviour& SelfBehaviour(ScriptingObjectPtr self) { return ScriptingObjectToObject<Behaviour>(self); }
bool Behaviour_Get_Custom_PropEnabled(ScriptingObjectPtr self) { return SelfBehaviour(self).GetEnabled(); }
void Behaviour_Set_Custom_PropEnabled(ScriptingObjectPtr self, bool value) { SelfBehaviour(self).SetEnabled(value); }
bool Behaviour_Get_Custom_PropIsActiveAndEnabled(ScriptingObjectPtr self) { return SelfBehaviour(self).IsAddedToManager(); }

template<class F>
constexpr InternalCallEntry Call(const char* name, F* function)
{
    return {name, reinterpret_cast<const void*>(function)};
}

const InternalCallEntry kEntries[] = {
    Call("TevloEngine.Behaviour::get_enabled", &Behaviour_Get_Custom_PropEnabled),
    Call("TevloEngine.Behaviour::set_enabled", &Behaviour_Set_Custom_PropEnabled),
    Call("TevloEngine.Behaviour::get_isActiveAndEnabled", &Behaviour_Get_Custom_PropIsActiveAndEnabled),
    Call("TevloEngine.Component::GetComponent", &Component_CUSTOM_GetComponent),
    Call("TevloEngine.Component::GetComponentsWithCorrectReturnType", &Component_CUSTOM_GetComponentsWithCorrectReturnType),
    Call("TevloEngine.Component::GetComponentsForListInternal", &Component_CUSTOM_GetComponentsForListInternal),
    Call("TevloEngine.Component::SendMessage", &Component_CUSTOM_SendMessage),
    Call("TevloEngine.Component::get_tag", &Component_Get_Custom_PropTag),
    Call("TevloEngine.Component::set_tag", &Component_Set_Custom_PropTag),
    Call("TevloEngine.Component::get_rigidbody", &ComponentShortcut<54, false>),
    Call("TevloEngine.Component::get_rigidbody2D", &ComponentShortcut<50, true>),
    Call("TevloEngine.Component::get_camera", &ComponentShortcut<20, true>),
    Call("TevloEngine.Component::get_light", &ComponentShortcut<108, true>),
    Call("TevloEngine.Component::get_renderer", &ComponentShortcut<25, false>),
    Call("TevloEngine.Component::get_audio", &ComponentShortcut<82, false>),
    Call("TevloEngine.Component::get_guiText", &ComponentShortcut<132, false>),
    Call("TevloEngine.Component::get_guiTexture", &ComponentShortcut<131, false>),
    Call("TevloEngine.Component::get_particleSystem", &ComponentShortcut<198, false>),
    Call("TevloEngine.Object::Internal_CloneSingle", &Object_CUSTOM_Internal_CloneSingle),
    Call("TevloEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle", &Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle),
    Call("TevloEngine.Object::Destroy", &Object_CUSTOM_Destroy),
    Call("TevloEngine.Object::DestroyObject", &Object_CUSTOM_Destroy),
    Call("TevloEngine.Object::DestroyImmediate", &Object_CUSTOM_DestroyImmediate),
    Call("TevloEngine.Object::FindObjectsOfType", &Object_CUSTOM_FindObjectsOfType),
};
} // namespace

InternalCallGroup GetObjectBindings()
{
    return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))};
}
