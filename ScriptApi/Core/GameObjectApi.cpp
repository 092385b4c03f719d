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
#define CO_SLOT(var, fn, name) ScriptInternalCallSlotT<decltype(::fn)> var{"TevloEngine.Component::" name}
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
#undef CO_SLOT

ScriptInternalCallSlot* const kSlots[] = {
    &s_CO_rigidbody, &s_CO_rigidbody2D, &s_CO_camera, &s_CO_light,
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

// GameObject's internal calls. The rigid body getters answer with the body's
// wrapper; anything else reads as none.
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_GAME_OBJECT_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetGameObjectBindings, TEVLO_GAME_OBJECT_MEMBERS)

ScriptInternalCallSlot* const* GetGameObjectApiInternalCallSlots(size_t& count)
{
    count = sizeof(kSlots) / sizeof(kSlots[0]);
    return kSlots;
}
} // namespace TevloEngine
