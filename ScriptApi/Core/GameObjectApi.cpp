// Members of TevloEngine.GameObject and TevloEngine.Component beyond the
// binding frame: components by type and by list, activation, layer and tag,
// finding, and messages.
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Mono/Bindings/GameObjectBindings.h"
#include "Runtime/Mono/Bindings/ObjectBindings.h"
#include "ScriptApi/Core/CoreApiSlots.h"
#include "ScriptApi/Physics/Physics2DScriptClasses.h"
#include "ScriptApi/Physics/PhysicsScriptClasses.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace TevloEngine
{
namespace
{
#define GO_SLOT(var, fn, name) ScriptInternalCallSlotT<decltype(::fn)> var{"TevloEngine.GameObject::" name}
#define CO_SLOT(var, fn, name) ScriptInternalCallSlotT<decltype(::fn)> var{"TevloEngine.Component::" name}
GO_SLOT(s_GO_AddComponentWithType, GameObject_CUSTOM_Internal_AddComponentWithType, "Internal_AddComponentWithType(System.Type)");
GO_SLOT(s_GO_AddComponent, GameObject_CUSTOM_AddComponent, "AddComponent(System.String)");
GO_SLOT(s_GO_GetComponent, GameObject_CUSTOM_GetComponent, "GetComponent(System.Type)");
GO_SLOT(s_GO_GetComponentsInternal, GameObject_CUSTOM_GetComponentsInternal,
    "GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,System.Boolean)");
GO_SLOT(s_GO_GetComponentsForListInternal, GameObject_CUSTOM_GetComponentsForListInternal,
    "GetComponentsForListInternal(System.Type,System.Type,System.Boolean,System.Boolean,System.Boolean,System.Object)");
GO_SLOT(s_GO_rigidbody, GameObject_Get_Custom_PropRigidbody, "get_rigidbody()");
GO_SLOT(s_GO_rigidbody2D, GameObject_Get_Custom_PropRigidbody2D, "get_rigidbody2D()");
GO_SLOT(s_GO_light, GameObject_Get_Custom_PropLight, "get_light()");
GO_SLOT(s_GO_renderer, GameObject_Get_Custom_PropRenderer, "get_renderer()");
GO_SLOT(s_GO_audio, GameObject_Get_Custom_PropAudio, "get_audio()");
GO_SLOT(s_GO_guiText, GameObject_Get_Custom_PropGuiText, "get_guiText()");
GO_SLOT(s_GO_guiTexture, GameObject_Get_Custom_PropGuiTexture, "get_guiTexture()");
GO_SLOT(s_GO_get_layer, GameObject_Get_Custom_PropLayer, "get_layer()");
GO_SLOT(s_GO_set_layer, GameObject_Set_Custom_PropLayer, "set_layer(System.Int32)");
GO_SLOT(s_GO_set_isStatic, GameObject_Set_Custom_PropIsStatic, "set_isStatic(System.Boolean)");
GO_SLOT(s_GO_SetActive, GameObject_CUSTOM_SetActive, "SetActive(System.Boolean)");
GO_SLOT(s_GO_activeInHierarchy, GameObject_Get_Custom_PropActiveInHierarchy, "get_activeInHierarchy()");
GO_SLOT(s_GO_get_tag, GameObject_Get_Custom_PropTag, "get_tag()");
GO_SLOT(s_GO_set_tag, GameObject_Set_Custom_PropTag, "set_tag(System.String)");
GO_SLOT(s_GO_FindGameObjectWithTag, GameObject_CUSTOM_FindGameObjectWithTag, "FindGameObjectWithTag(System.String)");
GO_SLOT(s_GO_FindGameObjectsWithTag, GameObject_CUSTOM_FindGameObjectsWithTag, "FindGameObjectsWithTag(System.String)");
GO_SLOT(s_GO_Find, GameObject_CUSTOM_Find, "Find(System.String)");
GO_SLOT(s_GO_SendMessage, GameObject_CUSTOM_SendMessage, "SendMessage(System.String,System.Object,TevloEngine.SendMessageOptions)");
GO_SLOT(s_GO_BroadcastMessage, GameObject_CUSTOM_BroadcastMessage,
    "BroadcastMessage(System.String,System.Object,TevloEngine.SendMessageOptions)");

CO_SLOT(s_CO_rigidbody, Component_Get_Custom_PropRigidbody, "get_rigidbody()");
CO_SLOT(s_CO_rigidbody2D, Component_Get_Custom_PropRigidbody2D, "get_rigidbody2D()");
CO_SLOT(s_CO_camera, Component_Get_Custom_PropCamera, "get_camera()");
CO_SLOT(s_CO_light, Component_Get_Custom_PropLight, "get_light()");
CO_SLOT(s_CO_renderer, Component_Get_Custom_PropRenderer, "get_renderer()");
CO_SLOT(s_CO_audio, Component_Get_Custom_PropAudio, "get_audio()");
CO_SLOT(s_CO_guiText, Component_Get_Custom_PropGuiText, "get_guiText()");
CO_SLOT(s_CO_guiTexture, Component_Get_Custom_PropGuiTexture, "get_guiTexture()");
CO_SLOT(s_CO_particleSystem, Component_Get_Custom_PropParticleSystem, "get_particleSystem()");
CO_SLOT(s_CO_GetComponent, Component_CUSTOM_GetComponent, "GetComponent(System.Type)");
CO_SLOT(s_CO_GetComponentsWithCorrectReturnType, Component_CUSTOM_GetComponentsWithCorrectReturnType,
    "GetComponentsWithCorrectReturnType(System.Type)");
CO_SLOT(s_CO_GetComponentsForListInternal, Component_CUSTOM_GetComponentsForListInternal,
    "GetComponentsForListInternal(System.Type,System.Type,System.Boolean,System.Boolean,System.Object)");
CO_SLOT(s_CO_get_tag, Component_Get_Custom_PropTag, "get_tag()");
CO_SLOT(s_CO_set_tag, Component_Set_Custom_PropTag, "set_tag(System.String)");
CO_SLOT(s_CO_SendMessage, Component_CUSTOM_SendMessage, "SendMessage(System.String,System.Object,TevloEngine.SendMessageOptions)");
#undef GO_SLOT
#undef CO_SLOT

ScriptInternalCallSlot* const kSlots[] = {
    &s_GO_AddComponentWithType, &s_GO_AddComponent, &s_GO_GetComponent, &s_GO_GetComponentsInternal,
    &s_GO_GetComponentsForListInternal, &s_GO_rigidbody, &s_GO_rigidbody2D, &s_GO_light, &s_GO_renderer, &s_GO_audio,
    &s_GO_guiText, &s_GO_guiTexture, &s_GO_get_layer, &s_GO_set_layer, &s_GO_set_isStatic, &s_GO_SetActive,
    &s_GO_activeInHierarchy, &s_GO_get_tag, &s_GO_set_tag, &s_GO_FindGameObjectWithTag, &s_GO_FindGameObjectsWithTag,
    &s_GO_Find, &s_GO_SendMessage, &s_GO_BroadcastMessage, &s_CO_rigidbody, &s_CO_rigidbody2D, &s_CO_camera, &s_CO_light,
    &s_CO_renderer, &s_CO_audio, &s_CO_guiText, &s_CO_guiTexture, &s_CO_particleSystem, &s_CO_GetComponent,
    &s_CO_GetComponentsWithCorrectReturnType, &s_CO_GetComponentsForListInternal, &s_CO_get_tag, &s_CO_set_tag,
    &s_CO_SendMessage,
};

Component* AsComponent(ScriptObject* o) { return static_cast<Component*>(o); }
} // namespace

ScriptTypeObject* TypeObjectOfClass(ScriptClass* klass) { return static_cast<ScriptTypeObject*>(ScriptClassGetTypeObject(klass)); }
ScriptObject* AsClassOrNull(ScriptObject* o, ScriptClass* klass) { return ScriptCastOrNull(o, klass); }

namespace
{
Rigidbody* AsBody(ScriptObject* o) { return static_cast<Rigidbody*>(ScriptCastOrNull(o, ScriptClassSlot<Rigidbody>::klass)); }
Rigidbody2D* AsBody2D(ScriptObject* o) { return static_cast<Rigidbody2D*>(ScriptCastOrNull(o, ScriptClassSlot<Rigidbody2D>::klass)); }
} // namespace
ScriptObject* AsClassChecked(ScriptObject* o, ScriptClass* klass) { return ScriptCastChecked(o, klass); }
ScriptClass* ClassOfTypeObject(ScriptTypeObject* type) { return ScriptTypeObjectGetClass(type); }
ScriptClass* ArrayClassOf(ScriptClass* elementClass) { return ScriptClassGetArrayClass(elementClass, 1); }
GameObject* ScriptNullCheckObject(GameObject* go) { return ScriptNullCheck(go); }

// ---- GameObject

void GameObject::ConstructWithComponents(ScriptString* name, ScriptArrayOf<ScriptTypeObject*>* components)
{
    Internal_CreateGameObject(this, name);
    ScriptNullCheck(components);
    for (uintptr_t i = 0; i < ScriptArrayLength(components); ++i)
        Internal_AddComponentWithType(components->Data()[i]);
}

Component* GameObject::Internal_AddComponentWithType(ScriptTypeObject* componentType)
{
    return AsComponent(s_GO_AddComponentWithType(this, componentType));
}
Component* GameObject::AddComponentByName(ScriptString* className) { return AsComponent(s_GO_AddComponent(this, className)); }
Component* GameObject::GetComponent(ScriptTypeObject* type) { return AsComponent(s_GO_GetComponent(this, type)); }
ScriptArray* GameObject::GetComponentsInternal(ScriptTypeObject* type, bool isGenericTypeArray, bool recursive, bool includeInactive,
    bool reverse)
{
    return s_GO_GetComponentsInternal(this, type, isGenericTypeArray, recursive, includeInactive, reverse);
}
void GameObject::GetComponentsForListInternal(ScriptTypeObject* searchType, ScriptTypeObject* listElementType, bool recursive,
    bool includeInactive, bool reverse, ScriptObject* resultList)
{
    s_GO_GetComponentsForListInternal(this, searchType, listElementType, recursive, includeInactive, reverse, resultList);
}
// The engine answers with the body's wrapper; anything else reads as none.
Rigidbody* GameObject::get_rigidbody() { return AsBody(s_GO_rigidbody(this)); }
Rigidbody2D* GameObject::get_rigidbody2D() { return AsBody2D(s_GO_rigidbody2D(this)); }
Component* GameObject::get_light() { return AsComponent(s_GO_light(this)); }
Component* GameObject::get_renderer() { return AsComponent(s_GO_renderer(this)); }
Component* GameObject::get_audio() { return AsComponent(s_GO_audio(this)); }
Component* GameObject::get_guiText() { return AsComponent(s_GO_guiText(this)); }
Component* GameObject::get_guiTexture() { return AsComponent(s_GO_guiTexture(this)); }
int32_t GameObject::get_layer() { return s_GO_get_layer(this); }
void GameObject::set_layer(int32_t value) { s_GO_set_layer(this, value); }
void GameObject::set_isStatic(bool value) { s_GO_set_isStatic(this, value); }
void GameObject::SetActive(bool value) { s_GO_SetActive(this, value); }
bool GameObject::get_activeInHierarchy() { return s_GO_activeInHierarchy(this); }
ScriptString* GameObject::get_tag() { return s_GO_get_tag(this); }
void GameObject::set_tag(ScriptString* value) { s_GO_set_tag(this, value); }
GameObject* GameObject::FindGameObjectWithTag(ScriptString* tag) { return static_cast<GameObject*>(s_GO_FindGameObjectWithTag(tag)); }
ScriptArrayOf<GameObject*>* GameObject::FindGameObjectsWithTag(ScriptString* tag)
{
    return static_cast<ScriptArrayOf<GameObject*>*>(s_GO_FindGameObjectsWithTag(tag));
}
GameObject* GameObject::Find(ScriptString* name) { return static_cast<GameObject*>(s_GO_Find(name)); }
void GameObject::SendMessage(ScriptString* methodName, ScriptObject* value, SendMessageOptions options)
{
    s_GO_SendMessage(this, methodName, value, int(options));
}
void GameObject::BroadcastMessage(ScriptString* methodName, ScriptObject* parameter, SendMessageOptions options)
{
    s_GO_BroadcastMessage(this, methodName, parameter, int(options));
}

// ---- Component

Rigidbody* Component::get_rigidbody() { return AsBody(s_CO_rigidbody(this)); }
Rigidbody2D* Component::get_rigidbody2D() { return AsBody2D(s_CO_rigidbody2D(this)); }
Component* Component::get_camera() { return AsComponent(s_CO_camera(this)); }
Component* Component::get_light() { return AsComponent(s_CO_light(this)); }
Component* Component::get_renderer() { return AsComponent(s_CO_renderer(this)); }
Component* Component::get_audio() { return AsComponent(s_CO_audio(this)); }
Component* Component::get_guiText() { return AsComponent(s_CO_guiText(this)); }
Component* Component::get_guiTexture() { return AsComponent(s_CO_guiTexture(this)); }
Component* Component::get_particleSystem() { return AsComponent(s_CO_particleSystem(this)); }
Component* Component::GetComponent(ScriptTypeObject* type) { return AsComponent(s_CO_GetComponent(this, type)); }
ScriptArray* Component::GetComponentsWithCorrectReturnType(ScriptTypeObject* type)
{
    return s_CO_GetComponentsWithCorrectReturnType(this, type);
}
void Component::GetComponentsForListInternal(ScriptTypeObject* searchType, ScriptTypeObject* listElementType, bool recursive,
    bool includeInactive, ScriptObject* resultList)
{
    s_CO_GetComponentsForListInternal(this, searchType, listElementType, recursive, includeInactive, resultList);
}
void Component::GetComponents(ScriptTypeObject* type, ScriptListOf<Component*>* results)
{
    GetComponentsForListInternal(type, TypeOf<Component>(), false, true, results);
}
ScriptString* Component::get_tag() { return s_CO_get_tag(this); }
void Component::set_tag(ScriptString* value) { s_CO_set_tag(this, value); }
void Component::SendMessage(ScriptString* methodName, ScriptObject* value, SendMessageOptions options)
{
    s_CO_SendMessage(this, methodName, value, int(options));
}

ScriptInternalCallSlot* const* GetGameObjectApiInternalCallSlots(size_t& count)
{
    count = sizeof(kSlots) / sizeof(kSlots[0]);
    return kSlots;
}
} // namespace TevloEngine
