#pragma once
#include <cstdint>
#include <string>
#include "Runtime/Core/MemoryManager.h"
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

// The native side of Gradient's, AnimationCurve's, AnimationEvent's and
// LayerMask's internal calls (their declarations are the script classes'
// member lists, ScriptApi/Core/NativeValueWrappers.h and
// ScriptApi/Maths/MathTypes.h).
void NativeGradientInit(ScriptingObjectPtr self);
void NativeGradientCleanup(ScriptingObjectPtr self);
void NativeAnimationCurveInit(ScriptingObjectPtr self, ScriptingArrayPtr keys);
void NativeAnimationCurveCleanup(ScriptingObjectPtr self);
float NativeAnimationCurveEvaluate(ScriptingObjectPtr self, float time);
void NativeAnimationEventCreate(ScriptingObjectPtr self);
void NativeAnimationEventDestroy(ScriptingObjectPtr self);
ScriptingStringPtr NativeAnimationEventGetData(ScriptingObjectPtr self);
void NativeAnimationEventSetData(ScriptingObjectPtr self, ScriptingStringPtr value);
ScriptingStringPtr NativeAnimationEventGetFunctionName(ScriptingObjectPtr self);
void NativeAnimationEventSetFunctionName(ScriptingObjectPtr self, ScriptingStringPtr value);
float NativeAnimationEventGetFloatParameter(ScriptingObjectPtr self);
void NativeAnimationEventSetFloatParameter(ScriptingObjectPtr self, float value);
int NativeAnimationEventGetIntParameter(ScriptingObjectPtr self);
void NativeAnimationEventSetIntParameter(ScriptingObjectPtr self, int value);
float NativeAnimationEventGetTime(ScriptingObjectPtr self);
void NativeAnimationEventSetTime(ScriptingObjectPtr self, float value);
int NativeAnimationEventGetMessageOptions(ScriptingObjectPtr self);
void NativeAnimationEventSetMessageOptions(ScriptingObjectPtr self, int value);
ScriptingObjectPtr NativeAnimationEventGetObjectReferenceParameter(ScriptingObjectPtr self);
void NativeAnimationEventSetObjectReferenceParameter(ScriptingObjectPtr self, ScriptingObjectPtr value);
// The legacy state firing the event, null outside its delivery.
ScriptingObjectPtr NativeAnimationEventGetAnimationState(ScriptingObjectPtr self);
ScriptingStringPtr NativeLayerMaskLayerToName(int layer);
int NativeLayerMaskNameToLayer(ScriptingStringPtr layerName);
