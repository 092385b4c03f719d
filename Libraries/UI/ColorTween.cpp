/*
 * Runs colour interpolations as coroutines on a host component and registers the script classes
 * involved. TweenRunner::StartTween stops the tween it holds, wraps a copy of the new one in a
 * ColorTweenIterator and hands that to the host, which resumes MoveNext. MoveNext adds a frame's
 * time and calls ColorTween::TweenValue, which boxes the colour and invokes the callback event.
 * RegisterTweenClasses has to run before a runner is made, because the generic definition that
 * runner classes come from is set there.
 */
#include "Libraries/UI/ColorTween.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"

namespace TevloEngine::UI::CoroutineTween
{
namespace
{
ScriptClass* ColorClass() { return ScriptClassSlot<Color>::klass; }
// The open generic class that ColorTweenRunnerClass makes its instance from; null until
// RegisterTweenClasses has run.
ScriptClass* g_TweenRunnerDefinition = nullptr;

// Splits a braced parameter list into the pointer and count that ScriptClassAddMethod takes.
void AddMethod(ScriptClass* k, const char* name, uint32_t flags, std::initializer_list<ScriptType> parameters, const ScriptType& result,
    ScriptInvokeThunk thunk)
{
    ScriptClassAddMethod(k, name, flags, parameters.begin(), int(parameters.size()), result, thunk);
}

// Picks at compile time the entry through which script calls reach the native member F.
template<auto F>
constexpr ScriptInvokeThunk Thunk()
{
    return &ScriptMethodTraits<F>::Invoke;
}

// TweenRunner<T> for T = ColorTween; other records have no runner here.
void PopulateTweenRunner(ScriptClass* k)
{
    // An instance over another record gets no fields or methods, since the native StartTween and
    // Start take a ColorTween by value.
    if (k->genericArguments[0] != ScriptClassSlot<ColorTween>::klass)
        return;
    // The fields are added by hand with offset, size and alignment read from the native struct, so
    // the script view follows TweenRunner's layout when that changes.
    ScriptClassAddField(k, "m_CoroutineContainer", kScriptFieldFamily, ScriptMakeType<MonoBehaviour*>(),
        ScriptMemberOffset(&TweenRunner::m_CoroutineContainer), int32_t(sizeof(void*)), int32_t(alignof(void*)), nullptr);
    // Scripts see m_Tween as an IEnumerator, although the native field is a plain ScriptObject
    // pointer.
    ScriptType enumerator = ScriptGetCorlib().enumeratorInterface->byValType;
    ScriptClassAddField(k, "m_Tween", kScriptFieldFamily, enumerator, ScriptMemberOffset(&TweenRunner::m_Tween), int32_t(sizeof(void*)),
        int32_t(alignof(void*)), nullptr);
    const ScriptType none = ScriptMakeType<void>();
    AddMethod(k, "Init", kScriptMethodPublic, {ScriptMakeType<MonoBehaviour*>()}, none, Thunk<&TweenRunner::Init>());
    AddMethod(k, "StartTween", kScriptMethodPublic, {ScriptMakeType<ColorTween>()}, none, Thunk<&TweenRunner::StartTween>());
    AddMethod(k, "Start", kScriptMethodPrivate | kScriptMethodStatic, {ScriptMakeType<ColorTween>()}, enumerator, Thunk<&TweenRunner::Start>());
}
} // namespace

// The event is made with the first callback, so a tween without callbacks has no target and
// ValidTarget is false. Copies of the tween made afterwards share this one event through the
// pointer.
void ColorTween::AddOnChangedCallback(ColorAction* callback)
{
    if (m_Target == nullptr)
        m_Target = static_cast<ColorTweenCallback*>(Events::NewTevloEvent(ScriptClassSlot<ColorTweenCallback>::klass));
    m_Target->AddAction(callback);
}

// Interpolates all four channels, then puts back the start value of those the mode leaves alone.
// From (1, 0, 0, 1) to (0, 0, 1, 0) at 0.5, All gives (0.5, 0, 0.5, 0.5), Alpha gives (1, 0, 0,
// 0.5) and RGB gives (0.5, 0, 0.5, 1).
void ColorTween::TweenValue(float floatPercentage)
{
    if (!ValidTarget())
        return;
    Color c = Color::Lerp(m_StartColor, m_TargetColor, floatPercentage);
    if (m_TweenMode == Alpha)
    {
        c.r = m_StartColor.r;
        c.g = m_StartColor.g;
        c.b = m_StartColor.b;
    }
    else if (m_TweenMode == RGB)
        c.a = m_StartColor.a;
    // Invoke1 takes its argument as an object, so the colour is boxed anew for each step.
    m_Target->Invoke1(ScriptValueBox(ColorClass(), &c));
}

// One step per call, true while more are to come. With a duration of 0.5 and frames of 0.25, the
// first call reports 0.5, the second 1, and the third reports 1 again and returns false, so
// callbacks get the end colour twice.
bool ColorTweenIterator::MoveNext()
{
    if (state == -1)
        return false;
    if (state == 0)
    {
        // Without callbacks the tween finishes on its first step instead of using up its duration.
        if (!tweenInfo.ValidTarget())
        {
            state = -1;
            return false;
        }
        elapsedTime = 0.0f;
        state = 1;
    }
    // A duration of zero or less fails this test at once and goes straight to the end value, which
    // also keeps the division below from having a zero divisor.
    if (elapsedTime < tweenInfo.get_duration())
    {
        // Time is added before the value is computed, so the first step is already one frame in
        // and the start colour itself is not reported unless that frame's time is zero.
        elapsedTime += tweenInfo.get_ignoreTimeScale() ? Time::get_unscaledDeltaTime() : Time::get_deltaTime();
        percentage = Mathf::Clamp01(elapsedTime / tweenInfo.get_duration());
        tweenInfo.TweenValue(percentage);
        current = nullptr;
        return true;
    }
    // The last frame rarely lands exactly on the duration; this call makes the tween end on its
    // target colour.
    tweenInfo.TweenValue(1.0f);
    state = -1;
    return false;
}

void ColorTweenIterator::Reset() { ScriptRaiseCorlib("System", "NotSupportedException", "Specified method is not supported."); }

// Replaces the running tween. The old one is stopped before the host's activity is looked at, so
// an inactive host is not left with an older tween in m_Tween.
void TweenRunner::StartTween(ColorTween info)
{
    if (!Object::op_Implicit(m_CoroutineContainer))
    {
        Debug::LogWarning(ScriptStringNew("Coroutine container not configured... did you forget to call Init?"));
        return;
    }
    // A tween that ran to its end is not cleared from m_Tween, so the iterator stopped here may
    // already be finished.
    if (m_Tween != nullptr)
    {
        m_CoroutineContainer->StopCoroutineViaEnumerator_Auto(reinterpret_cast<IEnumeratorObject*>(m_Tween));
        m_Tween = nullptr;
    }
    // Coroutines do not run on an inactive object, so the tween jumps to its end value and the
    // callbacks still get the final colour.
    GameObject* host = m_CoroutineContainer->get_gameObject();
    if (host == nullptr || !host->get_activeInHierarchy())
    {
        info.TweenValue(1.0f);
        return;
    }
    // Stored before the coroutine starts, so a callback that runs during the start and begins
    // another tween finds this one to stop.
    m_Tween = Start(info);
    m_CoroutineContainer->StartCoroutine_Auto(reinterpret_cast<IEnumeratorObject*>(m_Tween));
}

// Only tweenInfo is filled in; MoveNext relies on a new iterator having state 0.
ScriptObject* TweenRunner::Start(ColorTween tweenInfo)
{
    auto* iterator = Support::NewObject<ColorTweenIterator>();
    iterator->tweenInfo = tweenInfo;
    return iterator;
}

// Null as long as ColorTween has no registered class.
ScriptClass* ColorTweenRunnerClass()
{
    ScriptClass* argument = ScriptClassSlot<ColorTween>::klass;
    return argument != nullptr ? ScriptClassMakeGenericInstance(g_TweenRunnerDefinition, &argument, 1) : nullptr;
}

// The new runner has no host yet: Init must be called before StartTween, which otherwise logs a
// warning and does nothing.
TweenRunner* NewColorTweenRunner() { return static_cast<TweenRunner*>(ScriptObjectNew(ScriptNullCheck(ColorTweenRunnerClass()))); }

ScriptClass* ColorActionClass()
{
    ScriptClass* color = ColorClass();
    return color != nullptr ? Events::GetTevloActionClass(&color, 1) : nullptr;
}

// The delegate is of the action class over Color, the type AddOnChangedCallback takes.
ColorAction* NewColorAction(ScriptObject* target, const ScriptMethod* method)
{
    return static_cast<ColorAction*>(ScriptDelegateNew(ColorActionClass(), target, method));
}

// The order matters: ITweenValue comes before the ColorTween that implements it, and the classes
// for Color and the corlib types must already exist, as they are used as type argument and bases.
void RegisterTweenClasses(ScriptImage* image)
{
    const char* ns = "TevloEngine.UI.CoroutineTween";
    constexpr uint32_t kInterface = kScriptClassPublic | kScriptClassInterface | kScriptClassAbstract;
    // ColorTween below registers methods under these same four names; a renamed one has to change
    // in both places.
    ScriptClass* tweenValue = ScriptClassBuilder<ITweenValue>(image, ns, "ITweenValue", nullptr, kInterface)
                                  .AbstractMethod<void, float>("TweenValue")
                                  .AbstractMethod<bool>("get_ignoreTimeScale")
                                  .AbstractMethod<float>("get_duration")
                                  .AbstractMethod<bool>("ValidTarget");
    ScriptRegisterEnum<ColorTween::ColorTweenMode>(image, ns, "ColorTween/ColorTweenMode",
        {{"All", ColorTween::All}, {"RGB", ColorTween::RGB}, {"Alpha", ColorTween::Alpha}});
    ScriptClass* color = ColorClass();
    ScriptClassBuilder<ColorTweenCallback>(image, ns, "ColorTween/ColorTweenCallback", Events::GetTevloEventClass(&color, 1));
    ScriptClassBuilder<ColorTween>(image, ns, "ColorTween", ScriptGetCorlib().valueTypeClass)
        .Interface(tweenValue)
        .Field("m_Target", &ColorTween::m_Target, kScriptFieldPrivate)
        .Field("m_StartColor", &ColorTween::m_StartColor, kScriptFieldPrivate)
        .Field("m_TargetColor", &ColorTween::m_TargetColor, kScriptFieldPrivate)
        .Field("m_TweenMode", &ColorTween::m_TweenMode, kScriptFieldPrivate)
        .Field("m_Duration", &ColorTween::m_Duration, kScriptFieldPrivate)
        .Field("m_IgnoreTimeScale", &ColorTween::m_IgnoreTimeScale, kScriptFieldPrivate)
        .Method<&ColorTween::get_startColor>("get_startColor")
        .Method<&ColorTween::set_startColor>("set_startColor")
        .Method<&ColorTween::get_targetColor>("get_targetColor")
        .Method<&ColorTween::set_targetColor>("set_targetColor")
        .Method<&ColorTween::get_tweenMode>("get_tweenMode")
        .Method<&ColorTween::set_tweenMode>("set_tweenMode")
        .Method<&ColorTween::get_duration>("get_duration")
        .Method<&ColorTween::set_duration>("set_duration")
        .Method<&ColorTween::get_ignoreTimeScale>("get_ignoreTimeScale")
        .Method<&ColorTween::set_ignoreTimeScale>("set_ignoreTimeScale")
        .Method<&ColorTween::GetDuration>("GetDuration")
        .Method<&ColorTween::GetIgnoreTimescale>("GetIgnoreTimescale")
        .Method<&ColorTween::ValidTarget>("ValidTarget")
        .Method<&ColorTween::AddOnChangedCallback>("AddOnChangedCallback")
        .Method<&ColorTween::TweenValue>("TweenValue");
    // Named as nested in the generic runner, yet registered as one ordinary class, since its
    // tweenInfo is always a ColorTween.
    ScriptClassBuilder<ColorTweenIterator>(image, ns, "TweenRunner`1/StartIterator", ScriptGetCorlib().objectClass,
        kScriptClassPublic | kScriptClassSealed)
        .Interface(ScriptGetCorlib().enumeratorInterface)
        .Interface(ScriptGetCorlib().disposableInterface)
        .Field("tweenInfo", &ColorTweenIterator::tweenInfo, kScriptFieldPrivate)
        .Field("elapsedTime", &ColorTweenIterator::elapsedTime, kScriptFieldPrivate)
        .Field("percentage", &ColorTweenIterator::percentage, kScriptFieldPrivate)
        .Field("state", &ColorTweenIterator::state, kScriptFieldPrivate)
        .Field("current", &ColorTweenIterator::current, kScriptFieldPrivate)
        .Method<&ColorTweenIterator::MoveNext>("MoveNext", kScriptMethodPublic | kScriptMethodVirtual)
        .Method<&ColorTweenIterator::get_Current>("get_Current", kScriptMethodPublic | kScriptMethodVirtual)
        .Method<&ColorTweenIterator::Reset>("Reset", kScriptMethodPublic | kScriptMethodVirtual)
        .Method<&ColorTweenIterator::Dispose>("Dispose", kScriptMethodPublic | kScriptMethodVirtual);
    // Created directly rather than with the builder because its members depend on the type
    // argument; PopulateTweenRunner adds them to an instance.
    g_TweenRunnerDefinition = ScriptClassCreate(image, ns, "TweenRunner`1", ScriptGetCorlib().objectClass, kScriptClassPublic,
        kScriptTypeClass, int32_t(sizeof(TweenRunner)), false, 0, int32_t(alignof(void*)));
    g_TweenRunnerDefinition->genericDefinition = true;
    g_TweenRunnerDefinition->genericPopulate = &PopulateTweenRunner;
}
} // namespace TevloEngine::UI::CoroutineTween
