#include "ScriptApi/Core/NativeValueWrappers.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Core/ValueWrapperBindings.h"

namespace TevloEngine
{
namespace
{
ScriptInternalCallSlotT<decltype(Gradient_CUSTOM_Init)> s_Gradient_Init{"TevloEngine.Gradient::Init()"};
ScriptInternalCallSlotT<decltype(Gradient_CUSTOM_Cleanup)> s_Gradient_Cleanup{"TevloEngine.Gradient::Cleanup()"};
ScriptInternalCallSlotT<decltype(AnimationCurve_CUSTOM_Init)> s_AnimationCurve_Init{"TevloEngine.AnimationCurve::Init(TevloEngine.Keyframe[])"};
ScriptInternalCallSlotT<decltype(AnimationCurve_CUSTOM_Cleanup)> s_AnimationCurve_Cleanup{"TevloEngine.AnimationCurve::Cleanup()"};
ScriptInternalCallSlotT<decltype(AnimationCurve_CUSTOM_Evaluate)> s_AnimationCurve_Evaluate{"TevloEngine.AnimationCurve::Evaluate(System.Single)"};
ScriptInternalCallSlotT<decltype(AnimationEvent_CUSTOM_Create)> s_AnimationEvent_Create{"TevloEngine.AnimationEvent::Create()"};
ScriptInternalCallSlotT<decltype(AnimationEvent_CUSTOM_Destroy)> s_AnimationEvent_Destroy{"TevloEngine.AnimationEvent::Destroy()"};
ScriptInternalCallSlotT<decltype(AnimationEvent_Get_Custom_PropData)> s_AnimationEvent_get_data{"TevloEngine.AnimationEvent::get_data()"};
ScriptInternalCallSlotT<decltype(AnimationEvent_Set_Custom_PropData)> s_AnimationEvent_set_data{"TevloEngine.AnimationEvent::set_data(System.String)"};
ScriptInternalCallSlotT<decltype(AnimationEvent_Get_Custom_PropData)> s_AnimationEvent_get_stringParameter{"TevloEngine.AnimationEvent::get_stringParameter()"};
ScriptInternalCallSlotT<decltype(AnimationEvent_Set_Custom_PropData)> s_AnimationEvent_set_stringParameter{"TevloEngine.AnimationEvent::set_stringParameter(System.String)"};
ScriptInternalCallSlotT<decltype(AnimationEvent_Get_Custom_PropFloatParameter)> s_AnimationEvent_get_floatParameter{"TevloEngine.AnimationEvent::get_floatParameter()"};
ScriptInternalCallSlotT<decltype(AnimationEvent_Set_Custom_PropFloatParameter)> s_AnimationEvent_set_floatParameter{"TevloEngine.AnimationEvent::set_floatParameter(System.Single)"};
ScriptInternalCallSlotT<decltype(AnimationEvent_Get_Custom_PropIntParameter)> s_AnimationEvent_get_intParameter{"TevloEngine.AnimationEvent::get_intParameter()"};
ScriptInternalCallSlotT<decltype(AnimationEvent_Set_Custom_PropIntParameter)> s_AnimationEvent_set_intParameter{"TevloEngine.AnimationEvent::set_intParameter(System.Int32)"};
ScriptInternalCallSlotT<decltype(AnimationEvent_Get_Custom_PropObjectReferenceParameter)> s_AnimationEvent_get_objectReferenceParameter{"TevloEngine.AnimationEvent::get_objectReferenceParameter()"};
ScriptInternalCallSlotT<decltype(AnimationEvent_Set_Custom_PropObjectReferenceParameter)> s_AnimationEvent_set_objectReferenceParameter{
    "TevloEngine.AnimationEvent::set_objectReferenceParameter(TevloEngine.Object)"};
ScriptInternalCallSlotT<decltype(AnimationEvent_Get_Custom_PropFunctionName)> s_AnimationEvent_get_functionName{"TevloEngine.AnimationEvent::get_functionName()"};
ScriptInternalCallSlotT<decltype(AnimationEvent_Set_Custom_PropFunctionName)> s_AnimationEvent_set_functionName{"TevloEngine.AnimationEvent::set_functionName(System.String)"};
ScriptInternalCallSlotT<decltype(AnimationEvent_Get_Custom_PropTime)> s_AnimationEvent_get_time{"TevloEngine.AnimationEvent::get_time()"};
ScriptInternalCallSlotT<decltype(AnimationEvent_Get_Custom_PropAnimationState)> s_AnimationEvent_get_animationState{
    "TevloEngine.AnimationEvent::get_animationState()"};
ScriptInternalCallSlotT<decltype(AnimationEvent_Set_Custom_PropTime)> s_AnimationEvent_set_time{"TevloEngine.AnimationEvent::set_time(System.Single)"};
ScriptInternalCallSlotT<decltype(AnimationEvent_Get_Custom_PropMessageOptions)> s_AnimationEvent_get_messageOptions{"TevloEngine.AnimationEvent::get_messageOptions()"};
ScriptInternalCallSlotT<decltype(AnimationEvent_Set_Custom_PropMessageOptions)> s_AnimationEvent_set_messageOptions{
    "TevloEngine.AnimationEvent::set_messageOptions(TevloEngine.SendMessageOptions)"};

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
    &s_AnimationEvent_get_animationState,
    &s_AnimationEvent_set_time,
    &s_AnimationEvent_get_messageOptions,
    &s_AnimationEvent_set_messageOptions,
};

} // namespace

void Gradient::Init() { s_Gradient_Init(this); }
void Gradient::Cleanup() { s_Gradient_Cleanup(this); }
// System.Object's finalizer, which would run after the release, does
// nothing; what the release raises reaches the runtime's finalizer handler.
void Gradient::Finalize() { Cleanup(); }

void AnimationCurve::Init(ScriptArrayOf<Keyframe>* keys)
{
    s_AnimationCurve_Init(this, keys);
}
void AnimationCurve::Cleanup() { s_AnimationCurve_Cleanup(this); }
float AnimationCurve::Evaluate(float time)
{
    return s_AnimationCurve_Evaluate(this, time);
}
void AnimationCurve::Finalize() { Cleanup(); }

void AnimationEvent::Construct()
{
    m_OwnsData = 1;
    s_AnimationEvent_Create(this);
}
void AnimationEvent::Destroy() { s_AnimationEvent_Destroy(this); }
void AnimationEvent::Finalize()
{
    if (m_OwnsData != 0)
        Destroy();
}
ScriptString* AnimationEvent::get_data() { return s_AnimationEvent_get_data(this); }
void AnimationEvent::set_data(ScriptString* value) { s_AnimationEvent_set_data(this, value); }
ScriptString* AnimationEvent::get_stringParameter() { return s_AnimationEvent_get_stringParameter(this); }
void AnimationEvent::set_stringParameter(ScriptString* value) { s_AnimationEvent_set_stringParameter(this, value); }
float AnimationEvent::get_floatParameter() { return s_AnimationEvent_get_floatParameter(this); }
void AnimationEvent::set_floatParameter(float value) { s_AnimationEvent_set_floatParameter(this, value); }
int32_t AnimationEvent::get_intParameter() { return s_AnimationEvent_get_intParameter(this); }
void AnimationEvent::set_intParameter(int32_t value) { s_AnimationEvent_set_intParameter(this, value); }
Object* AnimationEvent::get_objectReferenceParameter()
{
    return static_cast<Object*>(s_AnimationEvent_get_objectReferenceParameter(this));
}
void AnimationEvent::set_objectReferenceParameter(Object* value)
{
    s_AnimationEvent_set_objectReferenceParameter(this, value);
}
ScriptString* AnimationEvent::get_functionName() { return s_AnimationEvent_get_functionName(this); }
void AnimationEvent::set_functionName(ScriptString* value) { s_AnimationEvent_set_functionName(this, value); }
float AnimationEvent::get_time() { return s_AnimationEvent_get_time(this); }
AnimationState* AnimationEvent::get_animationState() { return static_cast<AnimationState*>(s_AnimationEvent_get_animationState(this)); }
void AnimationEvent::set_time(float value) { s_AnimationEvent_set_time(this, value); }
SendMessageOptions AnimationEvent::get_messageOptions()
{
    return SendMessageOptions(s_AnimationEvent_get_messageOptions(this));
}
void AnimationEvent::set_messageOptions(SendMessageOptions value)
{
    s_AnimationEvent_set_messageOptions(this, int32_t(value));
}

ScriptInternalCallSlot* const* GetWrapperInternalCallSlots(size_t& count)
{
    count = sizeof(kSlots) / sizeof(kSlots[0]);
    return kSlots;
}
} // namespace TevloEngine
