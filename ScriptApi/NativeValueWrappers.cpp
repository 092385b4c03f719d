/*
 * Forwards the script-side Gradient, AnimationCurve and AnimationEvent wrappers to native
 * functions. A static slot, keyed by a managed method signature, stands behind each forwarded
 * call, and ScriptGetInternalCall turns it into a function pointer that receives the wrapper as
 * its first argument. The Init methods and AnimationEvent::Construct start the native side, and
 * the Finalize methods release it again. No property value is kept in C++ here, so a getter or
 * setter is one trip through its slot. GetWrapperInternalCallSlots hands the slots out as one
 * table.
 */
#include "ScriptApi/NativeValueWrappers.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/TevloEngineObjects.h"

namespace TevloEngine
{
namespace
{
// The text names the managed type, method and parameter types. The compiler can't compare it with
// the function pointer type used at the call, so both must be changed together: System.Single goes
// with float, System.Int32 with int32_t.
ScriptInternalCallSlot s_Gradient_Init{"TevloEngine.Gradient::Init()"};
ScriptInternalCallSlot s_Gradient_Cleanup{"TevloEngine.Gradient::Cleanup()"};
ScriptInternalCallSlot s_AnimationCurve_Init{"TevloEngine.AnimationCurve::Init(TevloEngine.Keyframe[])"};
ScriptInternalCallSlot s_AnimationCurve_Cleanup{"TevloEngine.AnimationCurve::Cleanup()"};
ScriptInternalCallSlot s_AnimationCurve_Evaluate{"TevloEngine.AnimationCurve::Evaluate(System.Single)"};
ScriptInternalCallSlot s_AnimationEvent_Create{"TevloEngine.AnimationEvent::Create()"};
ScriptInternalCallSlot s_AnimationEvent_Destroy{"TevloEngine.AnimationEvent::Destroy()"};
ScriptInternalCallSlot s_AnimationEvent_get_data{"TevloEngine.AnimationEvent::get_data()"};
ScriptInternalCallSlot s_AnimationEvent_set_data{"TevloEngine.AnimationEvent::set_data(System.String)"};
ScriptInternalCallSlot s_AnimationEvent_get_stringParameter{"TevloEngine.AnimationEvent::get_stringParameter()"};
ScriptInternalCallSlot s_AnimationEvent_set_stringParameter{"TevloEngine.AnimationEvent::set_stringParameter(System.String)"};
ScriptInternalCallSlot s_AnimationEvent_get_floatParameter{"TevloEngine.AnimationEvent::get_floatParameter()"};
ScriptInternalCallSlot s_AnimationEvent_set_floatParameter{"TevloEngine.AnimationEvent::set_floatParameter(System.Single)"};
ScriptInternalCallSlot s_AnimationEvent_get_intParameter{"TevloEngine.AnimationEvent::get_intParameter()"};
ScriptInternalCallSlot s_AnimationEvent_set_intParameter{"TevloEngine.AnimationEvent::set_intParameter(System.Int32)"};
ScriptInternalCallSlot s_AnimationEvent_get_objectReferenceParameter{"TevloEngine.AnimationEvent::get_objectReferenceParameter()"};
ScriptInternalCallSlot s_AnimationEvent_set_objectReferenceParameter{
    "TevloEngine.AnimationEvent::set_objectReferenceParameter(TevloEngine.Object)"};
ScriptInternalCallSlot s_AnimationEvent_get_functionName{"TevloEngine.AnimationEvent::get_functionName()"};
ScriptInternalCallSlot s_AnimationEvent_set_functionName{"TevloEngine.AnimationEvent::set_functionName(System.String)"};
ScriptInternalCallSlot s_AnimationEvent_get_time{"TevloEngine.AnimationEvent::get_time()"};
ScriptInternalCallSlot s_AnimationEvent_set_time{"TevloEngine.AnimationEvent::set_time(System.Single)"};
ScriptInternalCallSlot s_AnimationEvent_get_messageOptions{"TevloEngine.AnimationEvent::get_messageOptions()"};
ScriptInternalCallSlot s_AnimationEvent_set_messageOptions{
    "TevloEngine.AnimationEvent::set_messageOptions(TevloEngine.SendMessageOptions)"};

// A slot declared above reaches callers of GetWrapperInternalCallSlots only through its entry
// here, so a new slot needs two edits. The table holds 23 entries: 2 for Gradient, 3 for
// AnimationCurve and 18 for AnimationEvent.
ScriptInternalCallSlot* const kSlots[] = {
    &s_Gradient_Init,
    &s_Gradient_Cleanup,
    &s_AnimationCurve_Init,
    &s_AnimationCurve_Cleanup,
    &s_AnimationCurve_Evaluate,
    &s_AnimationEvent_Create,
    &s_AnimationEvent_Destroy,
    &s_AnimationEvent_get_data,
    &s_AnimationEvent_set_data,
    &s_AnimationEvent_get_stringParameter,
    &s_AnimationEvent_set_stringParameter,
    &s_AnimationEvent_get_floatParameter,
    &s_AnimationEvent_set_floatParameter,
    &s_AnimationEvent_get_intParameter,
    &s_AnimationEvent_set_intParameter,
    &s_AnimationEvent_get_objectReferenceParameter,
    &s_AnimationEvent_set_objectReferenceParameter,
    &s_AnimationEvent_get_functionName,
    &s_AnimationEvent_set_functionName,
    &s_AnimationEvent_get_time,
    &s_AnimationEvent_set_time,
    &s_AnimationEvent_get_messageOptions,
    &s_AnimationEvent_set_messageOptions,
};

// Self is deduced from the wrapper, and the pointer converts to ScriptObject* as the call is made,
// so the native side sees the same signature for every wrapper type.
template<class Self>
void CallVoid(ScriptInternalCallSlot& slot, Self* self)
{
    ScriptGetInternalCall<void (*)(ScriptObject*)>(slot)(self);
}
// R appears only in the return type and can't be deduced, so callers spell it out. It also becomes
// the return type of the native function pointer and must match what that function really returns.
template<class R>
R CallGet(ScriptInternalCallSlot& slot, ScriptObject* self)
{
    return ScriptGetInternalCall<R (*)(ScriptObject*)>(slot)(self);
}
// V is deduced from the argument and becomes the native function's second parameter type. A caller
// whose C++ type differs from the native one must convert the value or name V itself, as the
// object and enum setters below do.
template<class V>
void CallSet(ScriptInternalCallSlot& slot, ScriptObject* self, V value)
{
    ScriptGetInternalCall<void (*)(ScriptObject*, V)>(slot)(self, value);
}

} // namespace

void Gradient::Init() { CallVoid(s_Gradient_Init, this); }
void Gradient::Cleanup() { CallVoid(s_Gradient_Cleanup, this); }
// System.Object's finalizer, which would run after the release, does
// nothing; what the release raises reaches the runtime's finalizer handler.
void Gradient::Finalize() { Cleanup(); }

void AnimationCurve::Init(ScriptArrayOf<Keyframe>* keys)
{
    // The typed key array is passed as a plain ScriptArray*. It is not checked here, so a null
    // array goes on to the native function as null.
    ScriptGetInternalCall<void (*)(ScriptObject*, ScriptArray*)>(s_AnimationCurve_Init)(this, keys);
}
void AnimationCurve::Cleanup() { CallVoid(s_AnimationCurve_Cleanup, this); }
float AnimationCurve::Evaluate(float time)
{
    // Written out in full because the call has both an argument and a result, a shape that neither
    // CallGet nor CallSet covers.
    return ScriptGetInternalCall<float (*)(ScriptObject*, float)>(s_AnimationCurve_Evaluate)(this, time);
}
void AnimationCurve::Finalize() { Cleanup(); }

void AnimationEvent::Construct()
{
    // Set before the native call, so the flag already stands if Create raises, and a Finalize that
    // runs later would still call Destroy.
    m_OwnsData = 1;
    CallVoid(s_AnimationEvent_Create, this);
}
void AnimationEvent::Destroy() { CallVoid(s_AnimationEvent_Destroy, this); }
void AnimationEvent::Finalize()
{
    // An event on which Construct did not run keeps a zero flag, if its memory started zeroed, and
    // is then finalized without a native release.
    if (m_OwnsData != 0)
        Destroy();
}
ScriptString* AnimationEvent::get_data() { return CallGet<ScriptString*>(s_AnimationEvent_get_data, this); }
void AnimationEvent::set_data(ScriptString* value) { CallSet(s_AnimationEvent_set_data, this, value); }
ScriptString* AnimationEvent::get_stringParameter() { return CallGet<ScriptString*>(s_AnimationEvent_get_stringParameter, this); }
void AnimationEvent::set_stringParameter(ScriptString* value) { CallSet(s_AnimationEvent_set_stringParameter, this, value); }
float AnimationEvent::get_floatParameter() { return CallGet<float>(s_AnimationEvent_get_floatParameter, this); }
void AnimationEvent::set_floatParameter(float value) { CallSet(s_AnimationEvent_set_floatParameter, this, value); }
int32_t AnimationEvent::get_intParameter() { return CallGet<int32_t>(s_AnimationEvent_get_intParameter, this); }
void AnimationEvent::set_intParameter(int32_t value) { CallSet(s_AnimationEvent_set_intParameter, this, value); }
Object* AnimationEvent::get_objectReferenceParameter()
{
    // The native side returns a plain ScriptObject*. The static_cast does no run-time type check,
    // and null stays null.
    return static_cast<Object*>(CallGet<ScriptObject*>(s_AnimationEvent_get_objectReferenceParameter, this));
}
void AnimationEvent::set_objectReferenceParameter(Object* value)
{
    // V is named so that the pointer is passed as ScriptObject*. Deduction would give Object* and
    // so a different function pointer type.
    CallSet<ScriptObject*>(s_AnimationEvent_set_objectReferenceParameter, this, value);
}
ScriptString* AnimationEvent::get_functionName() { return CallGet<ScriptString*>(s_AnimationEvent_get_functionName, this); }
void AnimationEvent::set_functionName(ScriptString* value) { CallSet(s_AnimationEvent_set_functionName, this, value); }
float AnimationEvent::get_time() { return CallGet<float>(s_AnimationEvent_get_time, this); }
void AnimationEvent::set_time(float value) { CallSet(s_AnimationEvent_set_time, this, value); }
SendMessageOptions AnimationEvent::get_messageOptions()
{
    // The enum crosses the boundary as a 32-bit integer. The conversion back does no range check,
    // so an unnamed value passes through unchanged.
    return SendMessageOptions(CallGet<int32_t>(s_AnimationEvent_get_messageOptions, this));
}
void AnimationEvent::set_messageOptions(SendMessageOptions value)
{
    // The cast makes V deduce to int32_t, which mirrors the getter.
    CallSet(s_AnimationEvent_set_messageOptions, this, int32_t(value));
}

// The table has static storage, so the returned pointer stays valid after the call and must not be
// freed. The table itself is const, but the slots it points to can be changed.
ScriptInternalCallSlot* const* GetWrapperInternalCallSlots(size_t& count)
{
    // The division works because kSlots is still an array here. On the returned pointer it would
    // give a wrong count, which is why the count travels separately.
    count = sizeof(kSlots) / sizeof(kSlots[0]);
    return kSlots;
}
} // namespace TevloEngine
