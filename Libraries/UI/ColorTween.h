#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Core/Events.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Maths/MathTypes.h"

struct ScriptImage;

// TevloEngine.UI.CoroutineTween: ColorTween describes one colour
// interpolation and hands each step's colour to its callbacks; the tween
// runner runs one tween at a time as a coroutine of a host component and
// replaces the running one when another starts.
namespace TevloEngine::UI::CoroutineTween
{
// A TevloEvent with one Color argument.
struct ColorTweenCallback : Events::TevloEvent
{
};

// A TevloAction with one Color argument: what a colour step is handed to.
struct ColorAction : ScriptMulticastDelegate
{
};

// A value a tween runner can move: TweenValue, ignoreTimeScale, duration
// and ValidTarget.
struct ITweenValue : ScriptObject
{
};

struct ColorTween
{
    enum ColorTweenMode : int32_t
    {
        All = 0,
        RGB = 1,
        Alpha = 2,
    };

    ColorTweenCallback* m_Target;
    Color m_StartColor;
    Color m_TargetColor;
    ColorTweenMode m_TweenMode;
    float m_Duration;
    bool m_IgnoreTimeScale;

    Color get_startColor() { return m_StartColor; }
    void set_startColor(Color v) { m_StartColor = v; }
    Color get_targetColor() { return m_TargetColor; }
    void set_targetColor(Color v) { m_TargetColor = v; }
    ColorTweenMode get_tweenMode() { return m_TweenMode; }
    void set_tweenMode(ColorTweenMode v) { m_TweenMode = v; }
    float get_duration() { return m_Duration; }
    void set_duration(float v) { m_Duration = v; }
    bool get_ignoreTimeScale() { return m_IgnoreTimeScale; }
    void set_ignoreTimeScale(bool v) { m_IgnoreTimeScale = v; }
    float GetDuration() { return m_Duration; }
    bool GetIgnoreTimescale() { return m_IgnoreTimeScale; }
    bool ValidTarget() { return m_Target != nullptr; }
    void AddOnChangedCallback(ColorAction* callback);
    void TweenValue(float floatPercentage);
};

// The coroutine of one tween: each resumption moves it by one frame's time.
struct ColorTweenIterator : ScriptObject
{
    ColorTween tweenInfo;
    float elapsedTime;
    float percentage;
    int32_t state; // 0 fresh, 1 running, -1 finished
    ScriptObject* current;

    bool MoveNext();
    ScriptObject* get_Current() { return current; }
    void Reset();
    void Dispose() { state = -1; }
};

// TweenRunner<ColorTween>.
struct TweenRunner : ScriptObject
{
    MonoBehaviour* m_CoroutineContainer;
    ScriptObject* m_Tween; // IEnumerator

    void Init(MonoBehaviour* coroutineContainer) { m_CoroutineContainer = coroutineContainer; }
    void StartTween(ColorTween info);
    static ScriptObject* Start(ColorTween tweenInfo);
};

ScriptClass* ColorTweenRunnerClass();
TweenRunner* NewColorTweenRunner();
// TevloAction`1[Color].
ScriptClass* ColorActionClass();
// A listener of a colour callback list over a script method taking one Color.
ColorAction* NewColorAction(ScriptObject* target, const ScriptMethod* method);

void RegisterTweenClasses(ScriptImage* image);
} // namespace TevloEngine::UI::CoroutineTween

// Fields typed as the colour runner are of TweenRunner<ColorTween>.
template<>
struct ScriptTypeOf<TevloEngine::UI::CoroutineTween::TweenRunner*>
{
    static constexpr uint8_t kCode = kScriptTypeGenericInst;
    static constexpr bool kByRef = false;
    static ScriptClass* Resolve() { return TevloEngine::UI::CoroutineTween::ColorTweenRunnerClass(); }
};

template<>
struct ScriptTypeOf<TevloEngine::UI::CoroutineTween::ColorAction*>
{
    static constexpr uint8_t kCode = kScriptTypeGenericInst;
    static constexpr bool kByRef = false;
    static ScriptClass* Resolve() { return TevloEngine::UI::CoroutineTween::ColorActionClass(); }
};
