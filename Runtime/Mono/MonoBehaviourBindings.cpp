// Internal calls of TevloEngine.MonoBehaviour: timed invokes and coroutines.
#include <string>
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/RegisterAllInternalCalls.h"
#include "Runtime/Mono/ScriptInvoke.h"
#include "Runtime/Mono/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"

namespace
{
// Carries managed calls into native script components. The MonoBehaviour entry points convert the
// managed self to its component, then pass the work to that component or to the invoke scheduler.
// A managed routine object holds its native ScriptCoroutine in a pointer field, which stopping by
// record reads and the finalizer clears. The table at the end pairs managed names with these
// functions for registration.
MonoBehaviour& Self(ScriptingObjectPtr self) { return ScriptingObjectToObject<MonoBehaviour>(self); }

// After the argument checks and the self cast: the object must be a live
// script component.
MonoBehaviour& CheckedForCoroutines(ScriptingObjectPtr self, bool starting)
{
    MonoBehaviour& behaviour = Self(self);
    // Classes derived from MonoBehaviour pass; an instance ID of 0 fails before the class is
    // looked at.
    if (behaviour.GetInstanceID() == 0 || !behaviour.IsDerivedFromClassID(MonoBehaviour::kClassID))
    {
        if (starting)
            RaiseArgumentException("Coroutines can only be started from a MonoBehaviour");
        // Relies on the raise above not returning; otherwise a failed start would also reach this
        // stop message.
        RaiseArgumentException("Coroutines can only be stopped on a MonoBehaviour");
    }
    return behaviour;
}

void MonoBehaviour_CUSTOM_Invoke(ScriptingObjectPtr self, ScriptingStringPtr methodName, float time)
{
    // The repeat rate of 0 marks a single call: a time of 2 is scheduled as (2, 0), just as
    // InvokeRepeating with a rate of 0 would be.
    ScheduleInvoke(&Self(self), methodName, time, 0.0f);
}

void MonoBehaviour_CUSTOM_InvokeRepeating(ScriptingObjectPtr self, ScriptingStringPtr methodName, float time, float repeatRate)
{
    ScheduleInvoke(&Self(self), methodName, time, repeatRate);
}

ScriptingObjectPtr MonoBehaviour_CUSTOM_StartCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    // Checked before self, so a null routine is reported first even when self is invalid too.
    ScriptingNullCheck(routine);
    return CheckedForCoroutines(self, true).StartCoroutineFromEnumerator(routine);
}

ScriptingObjectPtr MonoBehaviour_CUSTOM_StartCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value)
{
    ScriptingNullCheck(methodName);
    MonoBehaviour& behaviour = CheckedForCoroutines(self, true);
    // A copy of its own: the name outlives nothing the managed string owns.
    std::string name = ScriptingStringArgToCpp(methodName);
    return behaviour.StartCoroutineByNameManaged(name.c_str(), value);
}

void MonoBehaviour_CUSTOM_StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    MonoBehaviour& behaviour = Self(self);
    std::string name = ScriptingStringArgToCpp(methodName);
    behaviour.StopCoroutine(name.c_str());
}

void MonoBehaviour_CUSTOM_StopCoroutineViaEnumerator_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    ScriptingNullCheck(routine);
    CheckedForCoroutines(self, false).StopCoroutineViaEnumerator(routine);
}

void MonoBehaviour_CUSTOM_StopCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    ScriptingNullCheck(routine);
    // Two separate null cases: the routine object itself, and its record, which is null once
    // ReleaseCoroutine has run on the object.
    auto* record = static_cast<ScriptCoroutine*>(ScriptingNullCheck(GetScriptingPointerField(routine)));
    CheckedForCoroutines(self, false).StopCoroutineByRecord(record);
}

// The managed Coroutine's finalizer. The field is cleared as well: a record
// freed here must not be reachable through the object again.
void Coroutine_CUSTOM_ReleaseCoroutine(ScriptingObjectPtr self)
{
    ScriptCoroutine::CleanupCoroutineGC(static_cast<ScriptCoroutine*>(GetScriptingPointerField(self)));
    SetScriptingPointerField(self, nullptr);
}

// The cast drops the function's signature, so the compiler can't compare it with the managed
// declaration; change both together.
template<class F>
constexpr InternalCallEntry Call(const char* name, F* function)
{
    return {name, reinterpret_cast<const void*>(function)};
}

const InternalCallEntry kEntries[] = {
    Call("TevloEngine.Coroutine::ReleaseCoroutine", &Coroutine_CUSTOM_ReleaseCoroutine),
    Call("TevloEngine.MonoBehaviour::Invoke", &MonoBehaviour_CUSTOM_Invoke),
    Call("TevloEngine.MonoBehaviour::InvokeRepeating", &MonoBehaviour_CUSTOM_InvokeRepeating),
    Call("TevloEngine.MonoBehaviour::StartCoroutine_Auto", &MonoBehaviour_CUSTOM_StartCoroutine_Auto),
    Call("TevloEngine.MonoBehaviour::StartCoroutine", &MonoBehaviour_CUSTOM_StartCoroutine),
    Call("TevloEngine.MonoBehaviour::StopCoroutine", &MonoBehaviour_CUSTOM_StopCoroutine),
    Call("TevloEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto", &MonoBehaviour_CUSTOM_StopCoroutineViaEnumerator_Auto),
    Call("TevloEngine.MonoBehaviour::StopCoroutine_Auto", &MonoBehaviour_CUSTOM_StopCoroutine_Auto),
};
} // namespace

InternalCallGroup GetMonoBehaviourBindings()
{
    // The count follows the array, now 8, so a new entry needs no change here. The table is
    // static, so the returned pointer stays valid.
    return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))};
}
