// Internal calls behind the script library's native-record wrappers and
// layer masks: Gradient, AnimationCurve, the animation-event record and the
// tag manager's layer names.
#include <algorithm>
#include <cmath>
#include <string>
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Core/AnimationCurve.h"
#include "Runtime/Core/Gradient.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/TagManager.h"
#include "ScriptApi/Core/ValueWrapperBindings.h"

static std::string Utf8(ScriptingStringPtr s) { return s != nullptr ? std::string(ScriptStringToUtf8(s).c_str()) : std::string(); }

// ---- Gradient

void Gradient_CUSTOM_Init(ScriptingObjectPtr self)
{
    SetScriptingPointerField(self, TEVLO_NEW(Gradient, kMemScriptingNativeRuntime)());
}

// The pointer is cleared with the free, so a script that calls Cleanup
// itself before the finalizer does cannot free the gradient twice.
void Gradient_CUSTOM_Cleanup(ScriptingObjectPtr self)
{
    Gradient* gradient = static_cast<Gradient*>(GetScriptingPointerField(self));
    if (gradient == nullptr)
        return;
    SetScriptingPointerField(self, nullptr);
    TEVLO_DELETE(gradient, kMemScriptingNativeRuntime);
}

// ---- AnimationCurve

void AnimationCurve_CUSTOM_Init(ScriptingObjectPtr self, ScriptingArrayPtr keys)
{
    AnimationCurve* curve = TEVLO_NEW(AnimationCurve, kMemAnimation)();
    SetScriptingPointerField(self, curve);
    if (keys == nullptr)
        return;
    const uintptr_t count = ScriptArrayLength(keys);
    const Keyframe* begin = reinterpret_cast<const Keyframe*>(ScriptArrayData(keys));
    AnimationCurve::KeyframeContainer& stored = curve->GetKeys();
    stored.assign(begin, begin + count);
    // A NaN time has no place in the time order (and would break the sort's
    // ordering contract); such keys are dropped.
    stored.erase(std::remove_if(stored.begin(), stored.end(), [](const Keyframe& k) { return std::isnan(k.time); }),
        stored.end());
    curve->InvalidateCache();
    if (!stored.empty())
        std::sort(stored.begin(), stored.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    curve->InvalidateCache();
}

void AnimationCurve_CUSTOM_Cleanup(ScriptingObjectPtr self)
{
    AnimationCurve* curve = static_cast<AnimationCurve*>(GetScriptingPointerField(self));
    if (curve == nullptr)
        return;
    SetScriptingPointerField(self, nullptr);
    TEVLO_DELETE(curve, kMemAnimation);
}

float AnimationCurve_CUSTOM_Evaluate(ScriptingObjectPtr self, float time)
{
    return static_cast<AnimationCurve*>(GetScriptingPointerFieldChecked(self, "GetRef"))->Evaluate(time);
}

// ---- AnimationEvent

static AnimationEventRecord& EventOf(ScriptingObjectPtr self)
{
    return *static_cast<AnimationEventRecord*>(GetScriptingPointerFieldChecked(self, "Animation Event is out of scope"));
}

void AnimationEvent_CUSTOM_Create(ScriptingObjectPtr self)
{
    SetScriptingPointerField(self, TEVLO_NEW(AnimationEventRecord, kMemAnimation)());
}

void AnimationEvent_CUSTOM_Destroy(ScriptingObjectPtr self)
{
    AnimationEventRecord* record = static_cast<AnimationEventRecord*>(GetScriptingPointerField(self));
    if (record == nullptr)
        return;
    SetScriptingPointerField(self, nullptr);
    TEVLO_DELETE(record, kMemAnimation);
}

ScriptingStringPtr AnimationEvent_Get_Custom_PropData(ScriptingObjectPtr self)
{
    const AnimationEventRecord& e = EventOf(self);
    return ScriptStringNewWithLength(e.data.data(), e.data.size());
}
void AnimationEvent_Set_Custom_PropData(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    AnimationEventRecord& e = EventOf(self);
    std::string text = Utf8(value);
    e.data.assign(text.data(), text.size());
}
ScriptingStringPtr AnimationEvent_Get_Custom_PropFunctionName(ScriptingObjectPtr self)
{
    const AnimationEventRecord& e = EventOf(self);
    return ScriptStringNewWithLength(e.functionName.data(), e.functionName.size());
}
void AnimationEvent_Set_Custom_PropFunctionName(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    AnimationEventRecord& e = EventOf(self);
    std::string text = Utf8(value);
    e.functionName.assign(text.data(), text.size());
}
float AnimationEvent_Get_Custom_PropFloatParameter(ScriptingObjectPtr self) { return EventOf(self).floatParameter; }
void AnimationEvent_Set_Custom_PropFloatParameter(ScriptingObjectPtr self, float value) { EventOf(self).floatParameter = value; }
int AnimationEvent_Get_Custom_PropIntParameter(ScriptingObjectPtr self) { return EventOf(self).intParameter; }
void AnimationEvent_Set_Custom_PropIntParameter(ScriptingObjectPtr self, int value) { EventOf(self).intParameter = value; }
float AnimationEvent_Get_Custom_PropTime(ScriptingObjectPtr self) { return EventOf(self).time; }
void AnimationEvent_Set_Custom_PropTime(ScriptingObjectPtr self, float value) { EventOf(self).time = value; }
int AnimationEvent_Get_Custom_PropMessageOptions(ScriptingObjectPtr self) { return EventOf(self).messageOptions; }
void AnimationEvent_Set_Custom_PropMessageOptions(ScriptingObjectPtr self, int value) { EventOf(self).messageOptions = value; }

ScriptingObjectPtr AnimationEvent_Get_Custom_PropObjectReferenceParameter(ScriptingObjectPtr self)
{
    PPtr<Object> reference;
    reference.SetInstanceID(EventOf(self).objectReferenceParameter);
    return ObjectToScriptingObject(reference);
}
ScriptingObjectPtr AnimationEvent_Get_Custom_PropAnimationState(ScriptingObjectPtr self)
{
    auto* state = static_cast<AnimationState*>(EventOf(self).animationState);
    return state != nullptr ? TrackedReferenceToScriptingObject(state, GetCommonScriptingClasses().animationState) : nullptr;
}

void AnimationEvent_Set_Custom_PropObjectReferenceParameter(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    AnimationEventRecord& e = EventOf(self);
    Object* object = ScriptingObjectToObjectOrNull<Object>(value);
    e.objectReferenceParameter = object != nullptr ? object->GetInstanceID() : 0;
}

// ---- LayerMask

ScriptingStringPtr LayerMask_CUSTOM_LayerToName(int layer)
{
    std::string name = LayerToString(layer);
    return ScriptStringNewWithLength(name.data(), name.size());
}

int LayerMask_CUSTOM_NameToLayer(ScriptingStringPtr layerName) { return StringToLayer(Utf8(layerName)); }

namespace
{
const InternalCallEntry kEntries[] = {
    BindInternalCall("TevloEngine.Gradient::Init", &Gradient_CUSTOM_Init),
    BindInternalCall("TevloEngine.Gradient::Cleanup", &Gradient_CUSTOM_Cleanup),
    BindInternalCall("TevloEngine.AnimationCurve::Init", &AnimationCurve_CUSTOM_Init),
    BindInternalCall("TevloEngine.AnimationCurve::Cleanup", &AnimationCurve_CUSTOM_Cleanup),
    BindInternalCall("TevloEngine.AnimationCurve::Evaluate", &AnimationCurve_CUSTOM_Evaluate),
    BindInternalCall("TevloEngine.AnimationEvent::Create", &AnimationEvent_CUSTOM_Create),
    BindInternalCall("TevloEngine.AnimationEvent::Destroy", &AnimationEvent_CUSTOM_Destroy),
    BindInternalCall("TevloEngine.AnimationEvent::get_data", &AnimationEvent_Get_Custom_PropData),
    BindInternalCall("TevloEngine.AnimationEvent::set_data", &AnimationEvent_Set_Custom_PropData),
    BindInternalCall("TevloEngine.AnimationEvent::get_stringParameter", &AnimationEvent_Get_Custom_PropData),
    BindInternalCall("TevloEngine.AnimationEvent::set_stringParameter", &AnimationEvent_Set_Custom_PropData),
    BindInternalCall("TevloEngine.AnimationEvent::get_floatParameter", &AnimationEvent_Get_Custom_PropFloatParameter),
    BindInternalCall("TevloEngine.AnimationEvent::set_floatParameter", &AnimationEvent_Set_Custom_PropFloatParameter),
    BindInternalCall("TevloEngine.AnimationEvent::get_intParameter", &AnimationEvent_Get_Custom_PropIntParameter),
    BindInternalCall("TevloEngine.AnimationEvent::set_intParameter", &AnimationEvent_Set_Custom_PropIntParameter),
    BindInternalCall("TevloEngine.AnimationEvent::get_objectReferenceParameter", &AnimationEvent_Get_Custom_PropObjectReferenceParameter),
    BindInternalCall("TevloEngine.AnimationEvent::set_objectReferenceParameter", &AnimationEvent_Set_Custom_PropObjectReferenceParameter),
    BindInternalCall("TevloEngine.AnimationEvent::get_functionName", &AnimationEvent_Get_Custom_PropFunctionName),
    BindInternalCall("TevloEngine.AnimationEvent::set_functionName", &AnimationEvent_Set_Custom_PropFunctionName),
    BindInternalCall("TevloEngine.AnimationEvent::get_time", &AnimationEvent_Get_Custom_PropTime),
    BindInternalCall("TevloEngine.AnimationEvent::get_animationState", &AnimationEvent_Get_Custom_PropAnimationState),
    BindInternalCall("TevloEngine.AnimationEvent::set_time", &AnimationEvent_Set_Custom_PropTime),
    BindInternalCall("TevloEngine.AnimationEvent::get_messageOptions", &AnimationEvent_Get_Custom_PropMessageOptions),
    BindInternalCall("TevloEngine.AnimationEvent::set_messageOptions", &AnimationEvent_Set_Custom_PropMessageOptions),
    BindInternalCall("TevloEngine.LayerMask::LayerToName", &LayerMask_CUSTOM_LayerToName),
    BindInternalCall("TevloEngine.LayerMask::NameToLayer", &LayerMask_CUSTOM_NameToLayer),
};
} // namespace

InternalCallGroup GetValueWrapperBindings()
{
    return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))};
}
