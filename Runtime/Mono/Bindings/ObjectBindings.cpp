// Internal calls of TevloEngine.Object (cloning and destruction), ScriptableObject
// (creation), Component (tags and component shortcuts) and Behaviour.
#include "Runtime/Mono/Bindings/ObjectBindings.h"
#include <string>
#include <vector>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Mono/Bindings/GameObjectBindings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/ScriptComponentQueries.h"
#include "Runtime/Mono/ScriptInvoke.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

// ---- TevloEngine.Object

ScriptingObjectPtr Object_CUSTOM_Internal_CloneSingle(ScriptingObjectPtr data)
{
    // The source is cast to its native object, cloned, and the clone is returned as a managed
    // wrapper.
    return ObjectToScriptingObject(InstantiateObject(ScriptingObjectToObject<Object>(data)));
}

ScriptingObjectPtr Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle(ScriptingObjectPtr data, const Vector3f* pos,
    const Quaternionf* rot)
{
    Object& source = ScriptingObjectToObject<Object>(data);
    // Both pointers are dereferenced without a test, so the caller must pass addresses of real
    // values.
    return ObjectToScriptingObject(InstantiateAtPositionAndRotation(source, *pos, *rot));
}

// The instance ID is taken from the wrapper without a cast, so null and
// destroyed objects reach the checks, which ignore them.
void Object_CUSTOM_Destroy(ScriptingObjectPtr obj, float t)
{
    // ID 0 stands for a null reference. Passing an ID rather than an object pointer lets a wrapper
    // whose object is already gone through without a failing cast.
    DestroyObjectFromScript(obj != nullptr ? GetInstanceIDFromScriptingObject(obj) : 0, t);
}

void Object_CUSTOM_DestroyImmediate(ScriptingObjectPtr obj, bool allowDestroyingAssets)
{
    // Needs the object itself rather than its ID, hence the cast that gives null instead of
    // raising; DestroyObjectImmediateFromScript receives that null.
    DestroyObjectImmediateFromScript(ScriptingObjectToObjectOrNull<Object>(obj), allowDestroyingAssets);
}

ScriptingArrayPtr Object_CUSTOM_FindObjectsOfType(ScriptingObjectPtr type)
{
    return FindObjectsOfTypeFromScript(type, 1);
}

// ---- TevloEngine.ScriptableObject

void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(ScriptingObjectPtr self)
{
    // The managed object exists already, as its constructor is running, so the native side is
    // attached to `self` and nothing is returned. The two CreateInstance calls below return a new
    // object instead.
    CreateScriptableObjectForConstructor(self);
}

ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstance(ScriptingStringPtr className)
{
    // The temporary string lives until the end of the full expression, so the pointer from c_str()
    // stays valid for the whole call but must not be kept after it.
    return CreateScriptableObjectByName(ScriptingStringArgToCpp(className).c_str());
}

ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstanceFromType(ScriptingObjectPtr type)
{
    // A null type is refused here, before any creation begins.
    return CreateScriptableObjectFromType(ScriptingNullCheck(type));
}

// ---- TevloEngine.Component

static GameObject& ComponentGameObject(ScriptingObjectPtr self)
{
    // All Component calls below that act on the game object come through here, so each gets the
    // same error for a component without an owner. The dereference at the end relies on
    // RaiseTevloException not returning.
    GameObject* go = ScriptingObjectToObject<Component>(self).GetGameObjectPtr();
    if (go == nullptr)
        RaiseTevloException("The component is not attached to any game object!");
    return *go;
}

ScriptingStringPtr Component_Get_Custom_PropTag(ScriptingObjectPtr self)
{
    // A component has no tag of its own: reading gives the tag of its game object.
    return GetGameObjectTagForScripts(ComponentGameObject(self));
}
void Component_Set_Custom_PropTag(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    // Changes the game object's tag, so all components on the same object see the new value.
    SetGameObjectTagFromScripts(ComponentGameObject(self), value);
}

ScriptingObjectPtr Component_CUSTOM_GetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    // Takes a managed type object, unlike the shortcut properties further down, which search by a
    // class ID fixed at compile time.
    return GetComponentOfScriptingType(ComponentGameObject(self), type);
}

ScriptingArrayPtr Component_CUSTOM_GetComponentsWithCorrectReturnType(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    // The four flags are fixed, so a script chooses only the type.
    return GetComponentsInternal(ComponentGameObject(self), type, true, false, true, false);
}

void Component_CUSTOM_GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingObjectPtr searchType,
    ScriptingObjectPtr listElementType, bool recursive, bool includeInactive, ScriptingObjectPtr resultList)
{
    // The list is checked before `self` is resolved and before the search, so an unsuitable list
    // is reported first and nothing has been written to it.
    CheckScriptingResultsList(resultList);
    // The flag after `includeInactive` is not offered to scripts by this call and is passed as
    // false.
    GetComponentsForListInternal(ComponentGameObject(self), searchType, listElementType, recursive, includeInactive, false,
        resultList);
}

void Component_CUSTOM_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value, int options)
{
    // The message goes to the whole game object, not just to the component it was called on.
    SendScriptMessage(ComponentGameObject(self), methodName, value, options);
}

// Class ID and exactness are template arguments, so each shortcut is just one instantiation. The
// search covers the owning game object, and the result is null when it has no such component.
template<int ClassID, bool Exact>
static ScriptingObjectPtr ComponentShortcut(ScriptingObjectPtr self)
{
    return QueryComponentForScripts(ComponentGameObject(self), ClassID, Exact);
}

// With Exact false, a component of a class derived from 54 is accepted too.
ScriptingObjectPtr Component_Get_Custom_PropRigidbody(ScriptingObjectPtr self) { return ComponentShortcut<54, false>(self); }
// With Exact true, only class 50 itself matches; a component of a derived class is passed over and
// the property gives null.
ScriptingObjectPtr Component_Get_Custom_PropRigidbody2D(ScriptingObjectPtr self) { return ComponentShortcut<50, true>(self); }
ScriptingObjectPtr Component_Get_Custom_PropCamera(ScriptingObjectPtr self) { return ComponentShortcut<20, true>(self); }
ScriptingObjectPtr Component_Get_Custom_PropLight(ScriptingObjectPtr self) { return ComponentShortcut<108, true>(self); }
// Exact must stay false wherever objects carry derived classes rather than the class itself; with
// true, those components would no longer be found.
ScriptingObjectPtr Component_Get_Custom_PropRenderer(ScriptingObjectPtr self) { return ComponentShortcut<25, false>(self); }
ScriptingObjectPtr Component_Get_Custom_PropAudio(ScriptingObjectPtr self) { return ComponentShortcut<82, false>(self); }
ScriptingObjectPtr Component_Get_Custom_PropGuiText(ScriptingObjectPtr self) { return ComponentShortcut<132, false>(self); }
ScriptingObjectPtr Component_Get_Custom_PropGuiTexture(ScriptingObjectPtr self) { return ComponentShortcut<131, false>(self); }
ScriptingObjectPtr Component_Get_Custom_PropParticleSystem(ScriptingObjectPtr self) { return ComponentShortcut<198, false>(self); }

// ---- TevloEngine.Behaviour

static Behaviour& SelfBehaviour(ScriptingObjectPtr self) { return ScriptingObjectToObject<Behaviour>(self); }
// Reads the behaviour's own switch, whatever the state of its game object.
bool Behaviour_Get_Custom_PropEnabled(ScriptingObjectPtr self) { return SelfBehaviour(self).GetEnabled(); }
// Goes through SetEnabled rather than writing a flag, so whatever that method does on a change
// also happens for scripts.
void Behaviour_Set_Custom_PropEnabled(ScriptingObjectPtr self, bool value) { SelfBehaviour(self).SetEnabled(value); }
// The answer comes from IsAddedToManager, not from GetEnabled, so this can differ from the
// `enabled` property.
bool Behaviour_Get_Custom_PropIsActiveAndEnabled(ScriptingObjectPtr self) { return SelfBehaviour(self).IsAddedToManager(); }

// The strings tie each managed method to its native function, and the function's parameters must
// agree with the managed declaration. Object::Destroy and Object::DestroyObject share one
// function, so a change to it affects both.
const InternalCallEntry kEntries[] = {
    BindInternalCall("TevloEngine.Behaviour::get_enabled", &Behaviour_Get_Custom_PropEnabled),
    BindInternalCall("TevloEngine.Behaviour::set_enabled", &Behaviour_Set_Custom_PropEnabled),
    BindInternalCall("TevloEngine.Behaviour::get_isActiveAndEnabled", &Behaviour_Get_Custom_PropIsActiveAndEnabled),
    BindInternalCall("TevloEngine.Component::GetComponent", &Component_CUSTOM_GetComponent),
    BindInternalCall("TevloEngine.Component::GetComponentsWithCorrectReturnType", &Component_CUSTOM_GetComponentsWithCorrectReturnType),
    BindInternalCall("TevloEngine.Component::GetComponentsForListInternal", &Component_CUSTOM_GetComponentsForListInternal),
    BindInternalCall("TevloEngine.Component::SendMessage", &Component_CUSTOM_SendMessage),
    BindInternalCall("TevloEngine.Component::get_tag", &Component_Get_Custom_PropTag),
    BindInternalCall("TevloEngine.Component::set_tag", &Component_Set_Custom_PropTag),
    BindInternalCall("TevloEngine.Component::get_rigidbody", &Component_Get_Custom_PropRigidbody),
    BindInternalCall("TevloEngine.Component::get_rigidbody2D", &Component_Get_Custom_PropRigidbody2D),
    BindInternalCall("TevloEngine.Component::get_camera", &Component_Get_Custom_PropCamera),
    BindInternalCall("TevloEngine.Component::get_light", &Component_Get_Custom_PropLight),
    BindInternalCall("TevloEngine.Component::get_renderer", &Component_Get_Custom_PropRenderer),
    BindInternalCall("TevloEngine.Component::get_audio", &Component_Get_Custom_PropAudio),
    BindInternalCall("TevloEngine.Component::get_guiText", &Component_Get_Custom_PropGuiText),
    BindInternalCall("TevloEngine.Component::get_guiTexture", &Component_Get_Custom_PropGuiTexture),
    BindInternalCall("TevloEngine.Component::get_particleSystem", &Component_Get_Custom_PropParticleSystem),
    BindInternalCall("TevloEngine.Object::Internal_CloneSingle", &Object_CUSTOM_Internal_CloneSingle),
    BindInternalCall("TevloEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle", &Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle),
    BindInternalCall("TevloEngine.Object::Destroy", &Object_CUSTOM_Destroy),
    BindInternalCall("TevloEngine.Object::DestroyObject", &Object_CUSTOM_Destroy),
    BindInternalCall("TevloEngine.Object::DestroyImmediate", &Object_CUSTOM_DestroyImmediate),
    BindInternalCall("TevloEngine.Object::FindObjectsOfType", &Object_CUSTOM_FindObjectsOfType),
    BindInternalCall("TevloEngine.ScriptableObject::Internal_CreateScriptableObject", &ScriptableObject_CUSTOM_Internal_CreateScriptableObject),
    BindInternalCall("TevloEngine.ScriptableObject::CreateInstance", &ScriptableObject_CUSTOM_CreateInstance),
    BindInternalCall("TevloEngine.ScriptableObject::CreateInstanceFromType", &ScriptableObject_CUSTOM_CreateInstanceFromType),
};

InternalCallGroup GetObjectBindings()
{
    // The division yields the number of entries, so it keeps up with additions to the table. The
    // pointer stays valid for the life of the program because the array is static.
    return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))};
}
