// Internal calls of TevloEngine.Time over the time manager; the clocks'
// doubles are handed to scripts as floats. Without a time manager every
// value reads as zero.
#include "Runtime/Mono/RegisterAllInternalCalls.h"
#include "Runtime/Player/TimeManager.h"
#include "ScriptApi/PlayerBindings.h"
#include "ScriptApi/ValueWrapperBindings.h"

// Binds the script time properties, and the setter of the time scale, to plain functions over the
// time manager, and registers this table together with the input, level and value wrapper groups.
// A getter looks the manager up again on each call and holds no state, so a script may ask before
// the manager exists. A call is found by its name string, which is paired by hand with a function
// in the table.
InternalCallGroup GetInputBindings();
InternalCallGroup GetLevelBindings();

namespace
{
float Time_Get_Custom_PropTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    // The narrowing costs precision as the clock grows: from 131072 seconds on, neighbouring
    // floats lie 1/64 second apart, so differences of two readings become coarse.
    return time != nullptr ? float(time->GetActiveClock().currentTime) : 0.0f;
}
float Time_Get_Custom_PropDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetActiveClock().deltaTime : 0.0f;
}
float Time_Get_Custom_PropUnscaledTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? float(time->GetUnscaledTime()) : 0.0f;
}
float Time_Get_Custom_PropUnscaledDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? float(time->GetUnscaledDeltaTime()) : 0.0f;
}
float Time_Get_Custom_PropFixedDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.0f;
}
void Time_Set_Custom_PropTimeScale(float value)
{
    // Without a manager the value is dropped, not kept for later.
    if (TimeManager* time = GetTimeManagerPtr())
        time->SetTimeScale(value);
}
int Time_Get_Custom_PropFrameCount()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}
float Time_Get_Custom_PropRealtimeSinceStartup()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? float(time->GetRealtimeSinceStartup()) : 0.0f;
}

// The cast erases the signature, so the compiler cannot check an entry against its script
// declaration: parameter and return types must be kept equal by hand.
template<class F>
constexpr InternalCallEntry Call(const char* name, F* function)
{
    return {name, reinterpret_cast<const void*>(function)};
}

const InternalCallEntry kEntries[] = {
    Call("TevloEngine.Time::get_time", &Time_Get_Custom_PropTime),
    Call("TevloEngine.Time::get_deltaTime", &Time_Get_Custom_PropDeltaTime),
    Call("TevloEngine.Time::get_unscaledTime", &Time_Get_Custom_PropUnscaledTime),
    Call("TevloEngine.Time::get_unscaledDeltaTime", &Time_Get_Custom_PropUnscaledDeltaTime),
    Call("TevloEngine.Time::get_fixedDeltaTime", &Time_Get_Custom_PropFixedDeltaTime),
    Call("TevloEngine.Time::set_timeScale", &Time_Set_Custom_PropTimeScale),
    Call("TevloEngine.Time::get_frameCount", &Time_Get_Custom_PropFrameCount),
    Call("TevloEngine.Time::get_realtimeSinceStartup", &Time_Get_Custom_PropRealtimeSinceStartup),
};

InternalCallGroup GetTimeBindings()
{
    // The count follows from the table's size, so a new entry needs no second edit.
    return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))};
}
} // namespace

void InstallPlayerInternalCalls()
{
    AddInternalCallGroup(&GetInputBindings);
    AddInternalCallGroup(&GetTimeBindings);
    AddInternalCallGroup(&GetLevelBindings);
    AddInternalCallGroup(&GetValueWrapperBindings);
}
