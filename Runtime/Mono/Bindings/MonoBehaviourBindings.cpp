// Internal calls of TevloEngine.MonoBehaviour: timed invokes and coroutines.
#include "Runtime/Mono/Bindings/MonoBehaviourBindings.h"
#include <string>
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/ScriptInvoke.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"

// The plain cast, for the calls that do not need the coroutine checks below.
static MonoBehaviour& Self(ScriptingObjectPtr self) { return ScriptingObjectToObject<MonoBehaviour>(self); }

// After the argument checks and the self cast: the object must be a live
// script component.
static MonoBehaviour& CheckedForCoroutines(ScriptingObjectPtr self, bool starting)
{
    MonoBehaviour& behaviour = Self(self);
    // `starting` selects the message only; the test is the same for both uses. The code relies on
    // RaiseArgumentException not returning, as otherwise a start would run on into the stop
    // message.
    if (behaviour.GetInstanceID() == 0 || !behaviour.IsDerivedFromClassID(MonoBehaviour::kClassID))
    {
        if (starting)
            RaiseArgumentException("Coroutines can only be started from a MonoBehaviour");
        RaiseArgumentException("Coroutines can only be stopped on a MonoBehaviour");
    }
    return behaviour;
}

void MonoBehaviour_CUSTOM_Invoke(ScriptingObjectPtr self, ScriptingStringPtr methodName, float time)
{
    // A repeat rate of 0 is what marks a single invoke, so InvokeRepeating with a rate of 0 hands
    // ScheduleInvoke the same arguments as this call.
    ScheduleInvoke(&Self(self), methodName, time, 0.0f);
}

void MonoBehaviour_CUSTOM_InvokeRepeating(ScriptingObjectPtr self, ScriptingStringPtr methodName, float time, float repeatRate)
{
    ScheduleInvoke(&Self(self), methodName, time, repeatRate);
}

ScriptingObjectPtr MonoBehaviour_CUSTOM_StartCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    // The routine is checked before `self`, so with both unusable the script sees the error about
    // the routine.
    ScriptingNullCheck(routine);
    return CheckedForCoroutines(self, true).StartCoroutineFromEnumerator(routine);
}

ScriptingObjectPtr MonoBehaviour_CUSTOM_StartCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value)
{
    // Must precede the string conversion below, which reads the name.
    ScriptingNullCheck(methodName);
    MonoBehaviour& behaviour = CheckedForCoroutines(self, true);
    // A copy of its own: the name outlives nothing the managed string owns.
    std::string name = ScriptingStringArgToCpp(methodName);
    return behaviour.StartCoroutineByNameManaged(name.c_str(), value);
}

void MonoBehaviour_CUSTOM_StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    // Uses the plain cast, so the ArgumentException of CheckedForCoroutines is not raised by a
    // stop by name.
    MonoBehaviour& behaviour = Self(self);
    std::string name = ScriptingStringArgToCpp(methodName);
    behaviour.StopCoroutine(name.c_str());
}

void MonoBehaviour_CUSTOM_StopCoroutineViaEnumerator_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    // Here `routine` is the enumerator itself and the behaviour looks up the coroutine;
    // MonoBehaviour_CUSTOM_StopCoroutine_Auto takes the managed Coroutine object instead, which
    // carries its record.
    ScriptingNullCheck(routine);
    CheckedForCoroutines(self, false).StopCoroutineViaEnumerator(routine);
}

void MonoBehaviour_CUSTOM_StopCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    ScriptingNullCheck(routine);
    // Two null checks: the inner value is the native record kept in the managed object's pointer
    // field, and that field is null once Coroutine_CUSTOM_ReleaseCoroutine has run. Both checks
    // come before the one on `self`.
    auto* record = static_cast<ScriptCoroutine*>(ScriptingNullCheck(GetScriptingPointerField(routine)));
    CheckedForCoroutines(self, false).StopCoroutineByRecord(record);
}

// The managed Coroutine's finalizer. The field is cleared as well: a record
// freed here must not be reachable through the object again.
void Coroutine_CUSTOM_ReleaseCoroutine(ScriptingObjectPtr self)
{
    // The record is read from the field, so the cleanup has to come before the clearing. A second
    // call on the same object would pass null.
    ScriptCoroutine::CleanupCoroutineGC(static_cast<ScriptCoroutine*>(GetScriptingPointerField(self)));
    SetScriptingPointerField(self, nullptr);
}

// Each string names the managed class and method that the function serves, so renaming either side
// means changing its entry. Being const, the array is local to this file, and other binding files
// can use the same name for theirs.
const InternalCallEntry kEntries[] = {
    BindInternalCall("TevloEngine.Coroutine::ReleaseCoroutine", &Coroutine_CUSTOM_ReleaseCoroutine),
    BindInternalCall("TevloEngine.MonoBehaviour::Invoke", &MonoBehaviour_CUSTOM_Invoke),
    BindInternalCall("TevloEngine.MonoBehaviour::InvokeRepeating", &MonoBehaviour_CUSTOM_InvokeRepeating),
    BindInternalCall("TevloEngine.MonoBehaviour::StartCoroutine_Auto", &MonoBehaviour_CUSTOM_StartCoroutine_Auto),
    BindInternalCall("TevloEngine.MonoBehaviour::StartCoroutine", &MonoBehaviour_CUSTOM_StartCoroutine),
    BindInternalCall("TevloEngine.MonoBehaviour::StopCoroutine", &MonoBehaviour_CUSTOM_StopCoroutine),
    BindInternalCall("TevloEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto", &MonoBehaviour_CUSTOM_StopCoroutineViaEnumerator_Auto),
    BindInternalCall("TevloEngine.MonoBehaviour::StopCoroutine_Auto", &MonoBehaviour_CUSTOM_StopCoroutine_Auto),
};

InternalCallGroup GetMonoBehaviourBindings()
{
    // The count follows from the array's size, so a new entry needs no change here. The group
    // points into the static table rather than owning a copy.
    return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))};
}
