// Internal calls of TevloEngine.Component, GameObject, MonoBehaviour, Object
// and TextAsset.
#include "Runtime/Mono/Bindings/EngineObjectBindings.h"
#include <cstdio>
#include <cstring>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectQueries.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"

// ---- TevloEngine.Component

static GameObject& ComponentGameObjectChecked(ScriptingObjectPtr self)
{
    Component& component = ScriptingObjectToObject<Component>(self);
    GameObject* go = component.GetGameObjectPtr();
    if (go == nullptr)
        RaiseTevloException("The component is not attached to any game object!");
    return *go;
}

ScriptingObjectPtr Component_CUSTOM_InternalGetTransform(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(ComponentGameObjectChecked(self).QueryTransform());
}

ScriptingObjectPtr Component_CUSTOM_InternalGetGameObject(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(ScriptingObjectToObject<Component>(self).GetGameObjectPtr());
}

// ---- TevloEngine.GameObject

void GameObject_CUSTOM_Internal_CreateGameObject(ScriptingObjectPtr mono, ScriptingStringPtr name)
{
    std::string text = name != nullptr ? ScriptingStringArgToCpp(name) : std::string("New Game Object");
    GameObject& go = CreateGameObject(text.c_str(), "Transform", nullptr);
    ConnectScriptingWrapper(mono, go);
}

ScriptingObjectPtr GameObject_Get_Custom_PropTransform(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(ScriptingObjectToObject<GameObject>(self).QueryTransform());
}

// ---- TevloEngine.MonoBehaviour

// The managed instance of a script component is bound by the component.
void MonoBehaviour_CUSTOM_ctor(ScriptingObjectPtr) {}

// ---- TevloEngine.Object

ScriptingStringPtr Object_Get_Custom_PropName(ScriptingObjectPtr self)
{
    return ScriptingStringNew(ScriptingObjectToObject<Object>(self).GetName());
}

void Object_Set_Custom_PropName(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    Object& object = ScriptingObjectToObject<Object>(self);
    object.SetName(ScriptingStringArgToCpp(value).c_str());
}

void Object_Set_Custom_PropHideFlags(ScriptingObjectPtr self, int value)
{
    ScriptingObjectToObject<Object>(self).SetHideFlags(value);
}

ScriptingStringPtr Object_CUSTOM_ToString(ScriptingObjectPtr self)
{
    // "null" without a live object; script components name their script class.
    std::string text = ObjectToString(ScriptingObjectToObjectOrNull<Object>(self));
    return ScriptingStringNewWithLength(text.data(), int(text.size()));
}

bool Object_CUSTOM_CompareBaseObjectsInternal(ScriptingObjectPtr lhs, ScriptingObjectPtr rhs)
{
    return CompareBaseObjects(lhs, rhs);
}

// ---- TevloEngine.TextAsset

ScriptingStringPtr TextAsset_Get_Custom_PropText(ScriptingObjectPtr self)
{
    // The text ends at the first zero byte.
    return ScriptingStringNew(ScriptingObjectToObject<TextAsset>(self).GetScript().c_str());
}

ScriptingArrayPtr TextAsset_Get_Custom_PropBytes(ScriptingObjectPtr self)
{
    const std::string& data = ScriptingObjectToObject<TextAsset>(self).GetScript();
    ScriptingArrayPtr array = ScriptingArrayNew(ScriptGetCorlib().byteClass, 1, int(data.size()));
    if (array == nullptr)
        RaiseTevloException("TextAsset.bytes: no array of %d bytes could be made", int(data.size()));
    if (!data.empty())
        std::memcpy(ScriptingArrayGetElementAddress(array, 0, 1), data.data(), data.size());
    return array;
}

const InternalCallEntry kEntries[] = {
    BindInternalCall("TevloEngine.Component::InternalGetTransform", &Component_CUSTOM_InternalGetTransform),
    BindInternalCall("TevloEngine.Component::InternalGetGameObject", &Component_CUSTOM_InternalGetGameObject),
    BindInternalCall("TevloEngine.GameObject::Internal_CreateGameObject", &GameObject_CUSTOM_Internal_CreateGameObject),
    BindInternalCall("TevloEngine.GameObject::get_transform", &GameObject_Get_Custom_PropTransform),
    BindInternalCall("TevloEngine.MonoBehaviour::.ctor", &MonoBehaviour_CUSTOM_ctor),
    BindInternalCall("TevloEngine.Object::get_name", &Object_Get_Custom_PropName),
    BindInternalCall("TevloEngine.Object::set_name", &Object_Set_Custom_PropName),
    BindInternalCall("TevloEngine.Object::set_hideFlags", &Object_Set_Custom_PropHideFlags),
    BindInternalCall("TevloEngine.Object::ToString", &Object_CUSTOM_ToString),
    BindInternalCall("TevloEngine.Object::CompareBaseObjectsInternal", &Object_CUSTOM_CompareBaseObjectsInternal),
    BindInternalCall("TevloEngine.TextAsset::get_text", &TextAsset_Get_Custom_PropText),
    BindInternalCall("TevloEngine.TextAsset::get_bytes", &TextAsset_Get_Custom_PropBytes),
};

InternalCallGroup GetEngineObjectBindings()
{
    return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))};
}
