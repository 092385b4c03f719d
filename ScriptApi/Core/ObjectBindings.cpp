// The internal calls of TevloEngine.Object, Component, Behaviour,
// ScriptableObject and TextAsset over the engine's objects, expanded from the
// classes' member lists.
#include <cstring>
#include <string>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/Bindings/GameObjectBindings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptComponentQueries.h"
#include "Runtime/Mono/ScriptInvoke.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectQueries.h"
#include "Runtime/Objects/Transform.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Physics/Physics2DScriptClasses.h"
#include "ScriptApi/Physics/PhysicsScriptClasses.h"

namespace TevloEngine
{
namespace
{
::Object& SelfObject(ScriptingObjectPtr self) { return ScriptingObjectToObject<::Object>(self); }
::Behaviour& SelfBehaviour(ScriptingObjectPtr self) { return ScriptingObjectToObject<::Behaviour>(self); }

// These five casts are unchecked: null stays null, but an object of another class would come back
// as a wrongly typed pointer, so the caller must already know the class.
Object* AsObject(ScriptObject* o) { return static_cast<Object*>(o); }
Component* AsComponent(ScriptObject* o) { return static_cast<Component*>(o); }
Transform* AsTransform(ScriptObject* o) { return static_cast<Transform*>(o); }
GameObject* AsGameObject(ScriptObject* o) { return static_cast<GameObject*>(o); }
ScriptableObject* AsScriptableObject(ScriptObject* o) { return static_cast<ScriptableObject*>(o); }
// Unlike the casts above, the two body casts compare against the registered script class, so an
// object that is not such a body gives null.
Rigidbody* AsBody(ScriptObject* o) { return static_cast<Rigidbody*>(ScriptCastOrNull(o, ScriptClassSlot<Rigidbody>::klass)); }
Rigidbody2D* AsBody2D(ScriptObject* o) { return static_cast<Rigidbody2D*>(ScriptCastOrNull(o, ScriptClassSlot<Rigidbody2D>::klass)); }

// Destroy and DestroyObject share this one body: the instance ID comes from
// the wrapper without a cast.
void DestroyFromScript(ScriptingObjectPtr obj, float t)
{
    // A null wrapper has no ID to read, so it goes on as instance ID 0; the call is still made,
    // with t unchanged.
    DestroyObjectFromScript(obj != nullptr ? GetInstanceIDFromScriptingObject(obj) : 0, t);
}

// The game object a component's calls work on.
::GameObject& ComponentGameObject(ScriptingObjectPtr self)
{
    ::GameObject* go = ScriptingObjectToObject<::Component>(self).GetGameObjectPtr();
    // The result is a reference, so a missing game object has to be raised here; the raise must
    // not return, or the line after it would dereference null.
    if (go == nullptr)
        RaiseTevloException("The component is not attached to any game object!");
    return *go;
}

// The wrapped component of class `ClassID` on the component's game object
// (derived classes too unless `Exact`), or null.
template<int ClassID, bool Exact>
ScriptingObjectPtr ComponentShortcut(ScriptingObjectPtr self)
{
    // A detached component raises in ComponentGameObject before the query runs, so scripts can
    // tell that case from a null result.
    return QueryComponentForScripts(ComponentGameObject(self), ClassID, Exact);
}

// Scripts get a fresh managed array holding a copy, so writing to its elements leaves the asset's
// own data unchanged.
ScriptingArrayPtr TextAssetBytes(const ::TextAsset& asset)
{
    const std::string& data = asset.GetScript();
    // The element size of 1 makes the array length the byte count, not the character count: a
    // string of 5 bytes gives 5 elements, embedded zeros included.
    ScriptingArrayPtr array = ScriptingArrayNew(ScriptGetCorlib().byteClass, 1, int(data.size()));
    if (array == nullptr)
        RaiseTevloException("TextAsset.bytes: no array of %d bytes could be made", int(data.size()));
    // An empty asset returns an array of length zero, which has no element 0 whose address could
    // be taken.
    if (!data.empty())
        std::memcpy(ScriptingArrayGetElementAddress(array, 0, 1), data.data(), data.size());
    return array;
}
} // namespace

// The call bodies expand here, so the helpers they name must be declared above. The group comes
// last because it takes the addresses of the entries and slots these lines define; a list left out
// of it would still compile, but its calls would be absent from the group's tables.
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_OBJECT_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_COMPONENT_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_BEHAVIOUR_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_SCRIPTABLE_OBJECT_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_TEXT_ASSET_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetObjectBindings, TEVLO_OBJECT_MEMBERS, TEVLO_COMPONENT_MEMBERS, TEVLO_BEHAVIOUR_MEMBERS,
    TEVLO_SCRIPTABLE_OBJECT_MEMBERS, TEVLO_TEXT_ASSET_MEMBERS)
} // namespace TevloEngine
