// The internal calls of TevloEngine.MonoBehaviour (timed invokes and
// coroutines) and of Coroutine's finalizer, expanded from the classes' member
// lists.
#include <string>
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptInvoke.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace TevloEngine
{
namespace
{
::MonoBehaviour& SelfMonoBehaviour(ScriptingObjectPtr self) { return ScriptingObjectToObject<::MonoBehaviour>(self); }

Coroutine* AsCoroutine(ScriptObject* o) { return static_cast<Coroutine*>(o); }

// After the argument checks and the self cast: the object must be a live
// script component.
::MonoBehaviour& CheckedForCoroutines(ScriptingObjectPtr self, bool starting)
{
    ::MonoBehaviour& behaviour = SelfMonoBehaviour(self);
    if (behaviour.GetInstanceID() == 0 || !behaviour.IsDerivedFromClassID(::MonoBehaviour::kClassID))
    {
        if (starting)
            RaiseArgumentException("Coroutines can only be started from a MonoBehaviour");
        RaiseArgumentException("Coroutines can only be stopped on a MonoBehaviour");
    }
    return behaviour;
}
} // namespace

// StartCoroutine by name copies the name first: nothing the managed string
// owns is kept.
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_MONO_BEHAVIOUR_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_COROUTINE_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetMonoBehaviourBindings, TEVLO_MONO_BEHAVIOUR_MEMBERS, TEVLO_COROUTINE_MEMBERS)
} // namespace TevloEngine
