// Internal calls of TevloEngine.Object (cloning and destruction), ScriptableObject
// (creation), Component (tags and component shortcuts) and Behaviour.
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
// destroyed objects reach the checks, which ignore them.
void Object_CUSTOM_Destroy(ScriptingObjectPtr obj, float t)
{
    DestroyObjectFromScript(obj != nullptr ? GetInstanceIDFromScriptingObject(obj) : 0, t);
}

void Object_CUSTOM_DestroyImmediate(ScriptingObjectPtr obj, bool allowDestroyingAssets)
{
    DestroyObjectImmediateFromScript(ScriptingObjectToObjectOrNull<Object>(obj), allowDestroyingAssets);
}

ScriptingArrayPtr Object_CUSTOM_FindObjectsOfType(ScriptingObjectPtr type)
{
    return FindObjectsOfTypeFromScript(type, 1);
}

// ---- TevloEngine.ScriptableObject

void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(ScriptingObjectPtr self)
{
    CreateScriptableObjectForConstructor(self);
}

ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstance(ScriptingStringPtr className)
{
    return CreateScriptableObjectByName(ScriptingStringArgToCpp(className).c_str());
}

ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstanceFromType(ScriptingObjectPtr type)
{
    return CreateScriptableObjectFromType(ScriptingNullCheck(type));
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

void Component_CUSTOM_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value, int options)
{
    SendScriptMessage(ComponentGameObject(self), methodName, value, options);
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
    Call("TevloEngine.ScriptableObject::Internal_CreateScriptableObject", &ScriptableObject_CUSTOM_Internal_CreateScriptableObject),
    Call("TevloEngine.ScriptableObject::CreateInstance", &ScriptableObject_CUSTOM_CreateInstance),
    Call("TevloEngine.ScriptableObject::CreateInstanceFromType", &ScriptableObject_CUSTOM_CreateInstanceFromType),
};
} // namespace

InternalCallGroup GetObjectBindings()
{
    return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))};
}
