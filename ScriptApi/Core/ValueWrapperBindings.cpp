// The native side of the internal calls behind the script library's
// native-record wrappers and layer masks (declared in the script classes'
// member lists): Gradient, AnimationCurve, the animation-event record and the
// tag manager's layer names.
#include <algorithm>
#include <cmath>
#include <string>
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Core/AnimationCurve.h"
#include "Runtime/Core/Gradient.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/TagManager.h"
#include "ScriptApi/Core/ValueWrapperBindings.h"

// Creates, reads and frees the native records that script wrapper objects own through their
// pointer field. An init or create call stores a fresh record there, the accessors reach it
// through a checked getter, and cleanup clears the field before freeing. Each record must be freed
// under the memory label it was allocated with. The layer functions hold no record and simply
// translate between layer numbers and names. A null script string counts as empty text wherever
// one is taken.
static std::string Utf8(ScriptingStringPtr s) { return s != nullptr ? std::string(ScriptStringToUtf8(s).c_str()) : std::string(); }

// ---- Gradient

void NativeGradientInit(ScriptingObjectPtr self)
{
    // Meant to run once per object, since the field's earlier value is not read. From here the
    // script object owns the gradient until Cleanup.
    SetScriptingPointerField(self, TEVLO_NEW(Gradient, kMemScriptingNativeRuntime)());
}

// The pointer is cleared with the free, so a script that calls Cleanup
// itself before the finalizer does cannot free the gradient twice.
void NativeGradientCleanup(ScriptingObjectPtr self)
{
    // Uses the unchecked getter because an empty field is normal here: a repeated Cleanup finds
    // null and returns.
    Gradient* gradient = static_cast<Gradient*>(GetScriptingPointerField(self));
    if (gradient == nullptr)
        return;
    SetScriptingPointerField(self, nullptr);
    // The label has to be the one NativeGradientInit allocated with.
    TEVLO_DELETE(gradient, kMemScriptingNativeRuntime);
}

// ---- AnimationCurve

void NativeAnimationCurveInit(ScriptingObjectPtr self, ScriptingArrayPtr keys)
{
    AnimationCurve* curve = TEVLO_NEW(AnimationCurve, kMemAnimation)();
    // Stored before the keys are looked at, so a null array still leaves the object with a curve,
    // one without keys.
    SetScriptingPointerField(self, curve);
    if (keys == nullptr)
        return;
    const uintptr_t count = ScriptArrayLength(keys);
    // The array's elements are read in place as native keyframes, which requires the script struct
    // and Keyframe to have the same layout.
    const Keyframe* begin = reinterpret_cast<const Keyframe*>(ScriptArrayData(keys));
    AnimationCurve::KeyframeContainer& stored = curve->GetKeys();
    // Copies the keys, so later changes to the script array do not reach the curve.
    stored.assign(begin, begin + count);
    // A NaN time has no place in the time order (and would break the sort's
    // ordering contract); such keys are dropped.
    stored.erase(std::remove_if(stored.begin(), stored.end(), [](const Keyframe& k) { return std::isnan(k.time); }),
        stored.end());
    curve->InvalidateCache();
    // Scripts may pass keys in any order: times 2, NaN, 0, 1 are stored as 0, 1, 2. std::sort is
    // not stable, so keys with equal times may end up in either order.
    if (!stored.empty())
        std::sort(stored.begin(), stored.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    // Repeated because the sort has moved keys since the previous call.
    curve->InvalidateCache();
}

void NativeAnimationCurveCleanup(ScriptingObjectPtr self)
{
    AnimationCurve* curve = static_cast<AnimationCurve*>(GetScriptingPointerField(self));
    if (curve == nullptr)
        return;
    // Same order as for gradients: the field is emptied first, so a second call has nothing to
    // free.
    SetScriptingPointerField(self, nullptr);
    TEVLO_DELETE(curve, kMemAnimation);
}

float NativeAnimationCurveEvaluate(ScriptingObjectPtr self, float time)
{
    // Unlike Cleanup, evaluation needs a curve, hence the checked getter.
    return static_cast<AnimationCurve*>(GetScriptingPointerFieldChecked(self, "GetRef"))->Evaluate(time);
}

// ---- AnimationEvent

static AnimationEventRecord& EventOf(ScriptingObjectPtr self)
{
    // The accessors below all pass through here. The reference points into the record itself and
    // is valid only until NativeAnimationEventDestroy frees it.
    return *static_cast<AnimationEventRecord*>(GetScriptingPointerFieldChecked(self, "Animation Event is out of scope"));
}

void NativeAnimationEventCreate(ScriptingObjectPtr self)
{
    // The record starts with its member defaults: zero numbers, empty strings, no state.
    SetScriptingPointerField(self, TEVLO_NEW(AnimationEventRecord, kMemAnimation)());
}

void NativeAnimationEventDestroy(ScriptingObjectPtr self)
{
    AnimationEventRecord* record = static_cast<AnimationEventRecord*>(GetScriptingPointerField(self));
    if (record == nullptr)
        return;
    SetScriptingPointerField(self, nullptr);
    TEVLO_DELETE(record, kMemAnimation);
}

ScriptingStringPtr NativeAnimationEventGetData(ScriptingObjectPtr self)
{
    const AnimationEventRecord& e = EventOf(self);
    // The length comes from the record, not from a search for a terminator.
    return ScriptStringNewWithLength(e.data.data(), e.data.size());
}
void NativeAnimationEventSetData(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    AnimationEventRecord& e = EventOf(self);
    std::string text = Utf8(value);
    // The record's string uses the animation allocator and is thus a different type from
    // std::string, so the characters are copied across by pointer and length.
    e.data.assign(text.data(), text.size());
}
ScriptingStringPtr NativeAnimationEventGetFunctionName(ScriptingObjectPtr self)
{
    const AnimationEventRecord& e = EventOf(self);
    return ScriptStringNewWithLength(e.functionName.data(), e.functionName.size());
}
void NativeAnimationEventSetFunctionName(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    AnimationEventRecord& e = EventOf(self);
    std::string text = Utf8(value);
    // Copied for the same reason as in the data setter; a null name is stored as an empty one.
    e.functionName.assign(text.data(), text.size());
}
float NativeAnimationEventGetFloatParameter(ScriptingObjectPtr self) { return EventOf(self).floatParameter; }
void NativeAnimationEventSetFloatParameter(ScriptingObjectPtr self, float value) { EventOf(self).floatParameter = value; }
int NativeAnimationEventGetIntParameter(ScriptingObjectPtr self) { return EventOf(self).intParameter; }
void NativeAnimationEventSetIntParameter(ScriptingObjectPtr self, int value) { EventOf(self).intParameter = value; }
float NativeAnimationEventGetTime(ScriptingObjectPtr self) { return EventOf(self).time; }
void NativeAnimationEventSetTime(ScriptingObjectPtr self, float value) { EventOf(self).time = value; }
int NativeAnimationEventGetMessageOptions(ScriptingObjectPtr self) { return EventOf(self).messageOptions; }
void NativeAnimationEventSetMessageOptions(ScriptingObjectPtr self, int value) { EventOf(self).messageOptions = value; }

ScriptingObjectPtr NativeAnimationEventGetObjectReferenceParameter(ScriptingObjectPtr self)
{
    PPtr<Object> reference;
    // The record holds an instance ID rather than a pointer, so the object is looked up on each
    // read.
    reference.SetInstanceID(EventOf(self).objectReferenceParameter);
    return ObjectToScriptingObject(reference);
}
ScriptingObjectPtr NativeAnimationEventGetAnimationState(ScriptingObjectPtr self)
{
    // The void pointer carries no type, so whoever fills the field must store an AnimationState
    // pointer. Null is passed to the script as null.
    auto* state = static_cast<AnimationState*>(EventOf(self).animationState);
    return state != nullptr ? TrackedReferenceToScriptingObject(state, GetCommonScriptingClasses().animationState) : nullptr;
}

void NativeAnimationEventSetObjectReferenceParameter(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    AnimationEventRecord& e = EventOf(self);
    Object* object = ScriptingObjectToObjectOrNull<Object>(value);
    // An ID of 0 stands for no object, which is how a script clears the reference.
    e.objectReferenceParameter = object != nullptr ? object->GetInstanceID() : 0;
}

// ---- LayerMask

ScriptingStringPtr NativeLayerMaskLayerToName(int layer)
{
    std::string name = LayerToString(layer);
    return ScriptStringNewWithLength(name.data(), name.size());
}

// A null name is looked up as the empty string.
int NativeLayerMaskNameToLayer(ScriptingStringPtr layerName) { return StringToLayer(Utf8(layerName)); }
