#pragma once
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Animation/AnimatorApi.h"
#include "ScriptApi/Maths/MathTypes.h"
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

struct Gradient : ScriptObject
{
    void* m_Ptr;

    void Construct() { Init(); }
    void Init();
    void Cleanup();
    void Finalize();
};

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

struct AnimationCurve : ScriptObject
{
    void* m_Ptr;

    void ConstructWithKeys(ScriptArrayOf<Keyframe>* keys) { Init(keys); }
    void Construct() { Init(nullptr); }
    void Init(ScriptArrayOf<Keyframe>* keys);
    void Cleanup();
    float Evaluate(float time);
    void Finalize();
};

// RectOffset: ScriptApi/IMGUI/IMGUIScriptClasses.h.

// SendMessageOptions: TevloEngineObjects.h.

struct AnimationEvent : ScriptObject
{
    void* m_Ptr;
    // 1 when this object made the native record and must free it.
    int32_t m_OwnsData;

    void Construct();
    void Destroy();
    void Finalize();
    ScriptString* get_data();
    void set_data(ScriptString* value);
    ScriptString* get_stringParameter();
    void set_stringParameter(ScriptString* value);
    // The legacy state firing the event while it is delivered, else null.
    AnimationState* get_animationState();
    float get_floatParameter();
    void set_floatParameter(float value);
    int32_t get_intParameter();
    void set_intParameter(int32_t value);
    Object* get_objectReferenceParameter();
    void set_objectReferenceParameter(Object* value);
    ScriptString* get_functionName();
    void set_functionName(ScriptString* value);
    float get_time();
    void set_time(float value);
    SendMessageOptions get_messageOptions();
    void set_messageOptions(SendMessageOptions value);
};

ScriptInternalCallSlot* const* GetWrapperInternalCallSlots(size_t& count);
} // namespace TevloEngine
