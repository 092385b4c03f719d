// GameObject's internal calls, its construction with components, and the
// members of TevloEngine.Component that gather components into a list.
#include <string>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Bindings/GameObjectBindings.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "ScriptApi/Physics/Physics2DScriptClasses.h"
#include "ScriptApi/Physics/PhysicsScriptClasses.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace TevloEngine
{
namespace
{
// An unchecked cast: the caller must already know that the object is a Component. Null stays null.
Component* AsComponent(ScriptObject* o) { return static_cast<Component*>(o); }
} // namespace

ScriptTypeObject* TypeObjectOfClass(ScriptClass* klass) { return static_cast<ScriptTypeObject*>(ScriptClassGetTypeObject(klass)); }
// An object of another class gives null here, where AsClassChecked treats the mismatch as an
// error.
ScriptObject* AsClassOrNull(ScriptObject* o, ScriptClass* klass) { return ScriptCastOrNull(o, klass); }

namespace
{
// The static_cast relies on the run-time class check inside it, so a wrapper of another class
// comes out as null, never as a mistyped pointer.
Rigidbody* AsBody(ScriptObject* o) { return static_cast<Rigidbody*>(ScriptCastOrNull(o, ScriptClassSlot<Rigidbody>::klass)); }
Rigidbody2D* AsBody2D(ScriptObject* o) { return static_cast<Rigidbody2D*>(ScriptCastOrNull(o, ScriptClassSlot<Rigidbody2D>::klass)); }
} // namespace
ScriptObject* AsClassChecked(ScriptObject* o, ScriptClass* klass) { return ScriptCastChecked(o, klass); }
ScriptClass* ClassOfTypeObject(ScriptTypeObject* type) { return ScriptTypeObjectGetClass(type); }
// Rank 1 asks for the one-dimensional array class, so a Component class gives Component[].
ScriptClass* ArrayClassOf(ScriptClass* elementClass) { return ScriptClassGetArrayClass(elementClass, 1); }
GameObject* ScriptNullCheckObject(GameObject* go) { return ScriptNullCheck(go); }

// ---- GameObject

void GameObject::ConstructWithComponents(ScriptString* name, ScriptArrayOf<ScriptTypeObject*>* components)
{
    // This has to come first, since the components below are added to the object it creates.
    Internal_CreateGameObject(this, name);
    // The check follows the creation, so a null array is reported when the game object already
    // exists.
    ScriptNullCheck(components);
    // Components are added in array order: for {A, B}, A is already attached when B is added. An
    // empty array adds nothing here.
    for (uintptr_t i = 0; i < ScriptArrayLength(components); ++i)
        Internal_AddComponentWithType(components->Data()[i]);
}

// ---- Component

void Component::GetComponents(ScriptTypeObject* type, ScriptListOf<Component*>* results)
{
    // `type` is what is searched for, while TypeOf<Component>() matches the element type of
    // `results`. The caller's list receives the matches and nothing is returned.
    GetComponentsForListInternal(type, TypeOf<Component>(), false, true, results);
}

// GameObject's internal calls. The rigid body getters answer with the body's
// wrapper; anything else reads as none.
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_GAME_OBJECT_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetGameObjectBindings, TEVLO_GAME_OBJECT_MEMBERS)
} // namespace TevloEngine
