#pragma once
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Animation/AnimatorApi.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Core/ScriptCalls.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

struct ScriptInternalCallSlot;

// Script classes that hold a native record in `m_Ptr` (gradients, curves,
// rectangle offsets, animation events) and the key records that go with
// them. Each owns its record from construction to finalization.
namespace TevloEngine
{
struct Object;

struct GradientColorKey
{
    Color color;
    float time;
    void Construct(Color col, float inTime)
    {
        color = col;
        time = inTime;
    }
};

struct GradientAlphaKey
{
    float alpha;
    float time;
    void Construct(float inAlpha, float inTime)
    {
        alpha = inAlpha;
        time = inTime;
    }
};

// The wrappers' members in the order of their method rows; the bodies of
// their internal calls are expanded in NativeValueWrappers.cpp over the
// native records (ScriptApi/Core/ValueWrapperBindings.h).
#define TEVLO_GRADIENT_MEMBERS(X) \
    X(Gradient, NamedRow, Public, void, Construct, (), (), .ctor) \
    X(Gradient, Call, Private, void, Init, (), (), { NativeGradientInit(self); }) \
    X(Gradient, Call, Private, void, Cleanup, (), (), { NativeGradientCleanup(self); }) \
    X(Gradient, Row, FamilyVirtual, void, Finalize, (), ())

struct Gradient : ScriptObject
{
    void* m_Ptr;

    void Construct() { Init(); }
    TEVLO_GRADIENT_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    void Finalize();
};
TEVLO_GRADIENT_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// One key of an AnimationCurve, 16 bytes like the engine's float key.
struct Keyframe
{
    float m_Time;
    float m_Value;
    float m_InTangent;
    float m_OutTangent;

    void Construct(float time, float value)
    {
        m_Time = time;
        m_Value = value;
        m_InTangent = 0.0f;
        m_OutTangent = 0.0f;
    }
};

#define TEVLO_ANIMATION_CURVE_MEMBERS(X) \
    X(AnimationCurve, NamedRow, Public, void, ConstructWithKeys, (ScriptArrayOf<Keyframe>* keys), (keys), .ctor) \
    X(AnimationCurve, Record, , , , , , ParamArrayRecord(), 0) \
    X(AnimationCurve, NamedRow, Public, void, Construct, (), (), .ctor) \
    X(AnimationCurve, Call, Private, void, Init, (ScriptArrayOf<Keyframe>* keys), (keys), { NativeAnimationCurveInit(self, keys); }) \
    X(AnimationCurve, Call, Private, void, Cleanup, (), (), { NativeAnimationCurveCleanup(self); }) \
    X(AnimationCurve, Call, Public, float, Evaluate, (float time), (time), { return NativeAnimationCurveEvaluate(self, time); }) \
    X(AnimationCurve, Row, FamilyVirtual, void, Finalize, (), ())

struct AnimationCurve : ScriptObject
{
    void* m_Ptr;

    void ConstructWithKeys(ScriptArrayOf<Keyframe>* keys) { Init(keys); }
    void Construct() { Init(nullptr); }
    TEVLO_ANIMATION_CURVE_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
    void Finalize();
};
TEVLO_ANIMATION_CURVE_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

// RectOffset: ScriptApi/IMGUI/IMGUIScriptClasses.h.

// SendMessageOptions: TevloEngineObjects.h.

// Create makes the native record only the constructor asks for; the string
// parameter is the data under a second name.
#define TEVLO_ANIMATION_EVENT_MEMBERS(X) \
    X(AnimationEvent, NamedRow, Public, void, Construct, (), (), .ctor) \
    X(AnimationEvent, NativeCall, Private, void, Create, (), (), { NativeAnimationEventCreate(self); }) \
    X(AnimationEvent, Call, Private, void, Destroy, (), (), { NativeAnimationEventDestroy(self); }) \
    X(AnimationEvent, Row, FamilyVirtual, void, Finalize, (), ()) \
    X(AnimationEvent, Call, Public, ScriptString*, get_data, (), (), { return NativeAnimationEventGetData(self); }) \
    X(AnimationEvent, Record, , , , , , ObsoleteRecord("Use stringParameter instead")) \
    X(AnimationEvent, Call, Public, void, set_data, (ScriptString* value), (value), { NativeAnimationEventSetData(self, value); }) \
    X(AnimationEvent, Record, , , , , , ObsoleteRecord("Use stringParameter instead")) \
    X(AnimationEvent, Call, Public, ScriptString*, get_stringParameter, (), (), { return NativeAnimationEventGetData(self); }) \
    X(AnimationEvent, Call, Public, void, set_stringParameter, (ScriptString* value), (value), { NativeAnimationEventSetData(self, value); }) \
    X(AnimationEvent, Call, Public, float, get_floatParameter, (), (), { return NativeAnimationEventGetFloatParameter(self); }) \
    X(AnimationEvent, Call, Public, void, set_floatParameter, (float value), (value), { NativeAnimationEventSetFloatParameter(self, value); }) \
    X(AnimationEvent, Call, Public, int32_t, get_intParameter, (), (), { return NativeAnimationEventGetIntParameter(self); }) \
    X(AnimationEvent, Call, Public, void, set_intParameter, (int32_t value), (value), { NativeAnimationEventSetIntParameter(self, value); }) \
    X(AnimationEvent, Call, Public, Object*, get_objectReferenceParameter, (), (), { return static_cast<Object*>(NativeAnimationEventGetObjectReferenceParameter(self)); }) \
    X(AnimationEvent, Call, Public, void, set_objectReferenceParameter, (Object* value), (value), { NativeAnimationEventSetObjectReferenceParameter(self, value); }) \
    X(AnimationEvent, Call, Public, ScriptString*, get_functionName, (), (), { return NativeAnimationEventGetFunctionName(self); }) \
    X(AnimationEvent, Call, Public, void, set_functionName, (ScriptString* value), (value), { NativeAnimationEventSetFunctionName(self, value); }) \
    X(AnimationEvent, Call, Public, float, get_time, (), (), { return NativeAnimationEventGetTime(self); }) \
    X(AnimationEvent, Call, Public, AnimationState*, get_animationState, (), (), { return static_cast<AnimationState*>(NativeAnimationEventGetAnimationState(self)); }) \
    X(AnimationEvent, Call, Public, void, set_time, (float value), (value), { NativeAnimationEventSetTime(self, value); }) \
    X(AnimationEvent, Call, Public, SendMessageOptions, get_messageOptions, (), (), { return SendMessageOptions(NativeAnimationEventGetMessageOptions(self)); }) \
    X(AnimationEvent, Call, Public, void, set_messageOptions, (SendMessageOptions value), (value), { NativeAnimationEventSetMessageOptions(self, int32_t(value)); })

struct AnimationEvent : ScriptObject
{
    void* m_Ptr;
    // 1 when this object made the native record and must free it.
    int32_t m_OwnsData;

    void Construct();
    void Finalize();
    // get_animationState: the legacy state firing the event while it is
    // delivered, else null.
    TEVLO_ANIMATION_EVENT_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};
TEVLO_ANIMATION_EVENT_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)
// The internal calls of the wrappers and of LayerMask, derived from their
// member lists.
InternalCallGroup GetValueWrapperBindings();

ScriptInternalCallSlot* const* GetWrapperInternalCallSlots(size_t& count);
} // namespace TevloEngine
