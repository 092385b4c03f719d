#pragma once
#include <cstdint>
#include <string>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/Backend/ScriptingTypes.h"

// The record behind a script's AnimationEvent (m_Ptr). The first seven
// fields are the ones animation clips store under these names; the state is
// set only while the animation system delivers the event.
struct AnimationEventRecord
{
    using String = std::basic_string<char, std::char_traits<char>, StlAllocatorWithLabel<char, kMemAnimation>>;

    float time = 0.0f;
    String functionName;
    String data;
    int32_t objectReferenceParameter = 0; // instance ID
    float floatParameter = 0.0f;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;
    void* animationState = nullptr;
};

// Gradient, AnimationCurve, AnimationEvent and LayerMask internal calls.
InternalCallGroup GetValueWrapperBindings();

// ---- Internal calls (registered in ValueWrapperBindings.cpp)
void Gradient_CUSTOM_Init(ScriptingObjectPtr self);
void Gradient_CUSTOM_Cleanup(ScriptingObjectPtr self);
void AnimationCurve_CUSTOM_Init(ScriptingObjectPtr self, ScriptingArrayPtr keys);
void AnimationCurve_CUSTOM_Cleanup(ScriptingObjectPtr self);
float AnimationCurve_CUSTOM_Evaluate(ScriptingObjectPtr self, float time);
void AnimationEvent_CUSTOM_Create(ScriptingObjectPtr self);
void AnimationEvent_CUSTOM_Destroy(ScriptingObjectPtr self);
ScriptingStringPtr AnimationEvent_Get_Custom_PropData(ScriptingObjectPtr self);
void AnimationEvent_Set_Custom_PropData(ScriptingObjectPtr self, ScriptingStringPtr value);
ScriptingStringPtr AnimationEvent_Get_Custom_PropFunctionName(ScriptingObjectPtr self);
void AnimationEvent_Set_Custom_PropFunctionName(ScriptingObjectPtr self, ScriptingStringPtr value);
float AnimationEvent_Get_Custom_PropFloatParameter(ScriptingObjectPtr self);
void AnimationEvent_Set_Custom_PropFloatParameter(ScriptingObjectPtr self, float value);
int AnimationEvent_Get_Custom_PropIntParameter(ScriptingObjectPtr self);
void AnimationEvent_Set_Custom_PropIntParameter(ScriptingObjectPtr self, int value);
float AnimationEvent_Get_Custom_PropTime(ScriptingObjectPtr self);
void AnimationEvent_Set_Custom_PropTime(ScriptingObjectPtr self, float value);
int AnimationEvent_Get_Custom_PropMessageOptions(ScriptingObjectPtr self);
void AnimationEvent_Set_Custom_PropMessageOptions(ScriptingObjectPtr self, int value);
ScriptingObjectPtr AnimationEvent_Get_Custom_PropObjectReferenceParameter(ScriptingObjectPtr self);
void AnimationEvent_Set_Custom_PropObjectReferenceParameter(ScriptingObjectPtr self, ScriptingObjectPtr value);
// The legacy state firing the event, null outside its delivery.
ScriptingObjectPtr AnimationEvent_Get_Custom_PropAnimationState(ScriptingObjectPtr self);
ScriptingStringPtr LayerMask_CUSTOM_LayerToName(int layer);
int LayerMask_CUSTOM_NameToLayer(ScriptingStringPtr layerName);
