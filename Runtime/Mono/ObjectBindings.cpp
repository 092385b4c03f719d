// Internal calls of TevloEngine.Object (destruction), Component (tags and
// component shortcuts) and Behaviour.
#include "Runtime/Mono/GameObjectBindings.h"
#include "Runtime/Mono/RegisterAllInternalCalls.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"

namespace
{
// ---- TevloEngine.Object

// Asset checks always apply: `allowDestroyingAssets` changes nothing.
void Object_CUSTOM_DestroyImmediate(ScriptingObjectPtr obj, bool)
{
    if (Object* object = ScriptingObjectToObjectOrNull<Object>(obj))
        DestroyObjectChecked(object, false);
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
    Call("TevloEngine.Object::DestroyImmediate", &Object_CUSTOM_DestroyImmediate),
};
} // namespace

InternalCallGroup GetObjectBindings()
{
    return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))};
}
