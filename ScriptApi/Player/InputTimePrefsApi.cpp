// TevloEngine.Input, Touch, Time, PlayerPrefs and PlayerPrefsException over
// the engine's input, time and preference calls.
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include <bit>
#include <cstddef>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Mono/Bindings/PlayerPrefsBindings.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Player/InputBindings.h"

namespace TevloEngine
{
// The conversions below copy raw bytes, and the cursor position setter views a Vector2 as a
// Vector2f in place. Equal sizes alone would let reordered members compile and swap coordinates,
// so the offset of the last member is checked too.
static_assert(sizeof(Vector2) == sizeof(Vector2f) && offsetof(Vector2, y) == offsetof(Vector2f, y));
static_assert(sizeof(Vector3) == sizeof(Vector3f) && offsetof(Vector3, z) == offsetof(Vector3f, z));

namespace
{
Vector3 ScriptVector(const Vector3f& v) { return std::bit_cast<Vector3>(v); }
Vector2 ScriptVector(const Vector2f& v) { return std::bit_cast<Vector2>(v); }

// Members are copied one by one, as the two records use different names. The phase is cast by
// number, so the host must number phases as TouchPhase does: 3 becomes Ended.
Touch ScriptTouch(const HostTouch& record)
{
    Touch touch;
    touch.m_FingerId = record.fingerId;
    touch.m_Position = ScriptVector(record.position);
    touch.m_RawPosition = ScriptVector(record.rawPosition);
    touch.m_PositionDelta = ScriptVector(record.deltaPosition);
    touch.m_TimeDelta = record.deltaTime;
    touch.m_TapCount = record.tapCount;
    touch.m_Phase = TouchPhase(record.phase);
    return touch;
}

// Never returns, so a setter that calls it ends there. The image comes from the registered class,
// which means registration must come before the first failing write.
[[noreturn]] void RaiseCouldNotStore()
{
    ScriptClass* klass = ScriptClassSlot<PlayerPrefsException>::klass;
    ScriptRaise(ScriptExceptionNew(klass->image, "TevloEngine", "PlayerPrefsException", "Could not store preference value"));
}
} // namespace

// ---- Input

ScriptArrayOf<Touch>* Input::get_touches()
{
    // The count is read once and fixes both the array's length and the loop. With two touches, the
    // array gets GetTouch(0) and GetTouch(1); should the host have fewer by then, GetTouch raises
    // and no array is returned.
    int32_t count = get_touchCount();
    auto* touches = static_cast<ScriptArrayOf<Touch>*>(ScriptArrayNew(ScriptClassSlot<Touch>::klass, count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i)
        touches->Data()[i] = GetTouch(i);
    return touches;
}

// Expands the bodies written in the member list. They call ScriptVector and ScriptTouch by name,
// so these helpers must stay above this point.
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_INPUT_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetInputBindings, TEVLO_INPUT_MEMBERS)

// ---- PlayerPrefs

void PlayerPrefs::SetInt(ScriptString* key, int32_t value)
{
    // The store reports failure as false; scripts see it only as the exception, since the TrySet
    // calls are private.
    if (!TrySetInt(key, value))
        RaiseCouldNotStore();
}
void PlayerPrefs::SetFloat(ScriptString* key, float value)
{
    if (!TrySetFloat(key, value))
        RaiseCouldNotStore();
}
void PlayerPrefs::SetString(ScriptString* key, ScriptString* value)
{
    if (!TrySetSetString(key, value))
        RaiseCouldNotStore();
}
// The default passed on is a new empty script string, not null, matching the default value
// recorded in the member list.
ScriptString* PlayerPrefs::GetString(ScriptString* key) { return GetString(key, ScriptStringNew("")); }

TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_PLAYER_PREFS_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetPlayerPrefsBindings, TEVLO_PLAYER_PREFS_MEMBERS)

// ---- Registration

void RegisterInputTimePrefsClasses(ScriptImage* image)
{
    const char* const ns = "TevloEngine";
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    constexpr uint32_t kSealed = kScriptClassPublic | kScriptClassSealed;
    ScriptRegisterEnum<KeyCode>(image, ns, "KeyCode",
        {{"None", KeyCode::None}, {"Mouse0", KeyCode::Mouse0}, {"Mouse1", KeyCode::Mouse1}, {"Mouse2", KeyCode::Mouse2},
            {"Mouse3", KeyCode::Mouse3}, {"Mouse4", KeyCode::Mouse4}, {"Mouse5", KeyCode::Mouse5}, {"Mouse6", KeyCode::Mouse6}});
    // Scripts see these names and numbers, and ScriptTouch casts host phases to the same numbers,
    // so renumbering one side alone would mislabel touches.
    ScriptRegisterEnum<TouchPhase>(image, ns, "TouchPhase",
        {{"Began", TouchPhase::Began}, {"Moved", TouchPhase::Moved}, {"Stationary", TouchPhase::Stationary}, {"Ended", TouchPhase::Ended},
            {"Canceled", TouchPhase::Canceled}});
    ScriptRegisterEnum<IMECompositionMode>(image, ns, "IMECompositionMode",
        {{"Auto", IMECompositionMode::Auto}, {"On", IMECompositionMode::On}, {"Off", IMECompositionMode::Off}});
    // The fields are private, so scripts read a touch through the getters. The raw position and
    // the time delta are filled in but have no getter row.
    ScriptClassBuilder<Touch>(image, ns, "Touch", nullptr)
        .Field("m_FingerId", &Touch::m_FingerId, kScriptFieldPrivate)
        .Field("m_Position", &Touch::m_Position, kScriptFieldPrivate)
        .Field("m_RawPosition", &Touch::m_RawPosition, kScriptFieldPrivate)
        .Field("m_PositionDelta", &Touch::m_PositionDelta, kScriptFieldPrivate)
        .Field("m_TimeDelta", &Touch::m_TimeDelta, kScriptFieldPrivate)
        .Field("m_TapCount", &Touch::m_TapCount, kScriptFieldPrivate)
        .Field("m_Phase", &Touch::m_Phase, kScriptFieldPrivate)
        .Method<&Touch::get_fingerId>("get_fingerId")
        .Method<&Touch::get_position>("get_position")
        .Method<&Touch::get_deltaPosition>("get_deltaPosition")
        .Method<&Touch::get_tapCount>("get_tapCount")
        .Method<&Touch::get_phase>("get_phase");
    // The rows come from the same list as the declarations and the internal calls' bodies, so a
    // member added to the list is registered too. StaticRow members also need a body written by
    // hand.
    ScriptClassBuilder<Input>(image, ns, "Input", corlib.objectClass, kSealed)
        TEVLO_INPUT_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<Time>(image, ns, "Time", corlib.objectClass, kSealed)
        TEVLO_TIME_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    // RaiseCouldNotStore makes this exception by namespace and name, so a rename must be made in
    // both places. The parent is the core library's exception class, so a general catch in a
    // script receives it.
    ScriptClassBuilder<PlayerPrefsException>(image, ns, "PlayerPrefsException", corlib.exceptionClass, kSealed)
        .Method<&PlayerPrefsException::Construct>(".ctor");
    ScriptClassBuilder<PlayerPrefs>(image, ns, "PlayerPrefs", corlib.objectClass, kSealed)
        TEVLO_PLAYER_PREFS_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
}

ScriptInternalCallSlot* const* GetInputTimePrefsInternalCallSlots(size_t& count)
{
    const InternalCallGroup group = GetInputBindings();
    count = size_t(group.slotCount);
    return group.slots;
}
} // namespace TevloEngine
