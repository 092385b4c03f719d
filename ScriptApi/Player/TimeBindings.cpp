// Internal calls of TevloEngine.Time over the time manager; the clocks'
// doubles are handed to scripts as floats. Without a time manager every
// value reads as zero.
#include "ScriptApi/Player/TimeBindings.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Player/TimeManager.h"

float Time_Get_Custom_PropTime()
{
    const TimeManager* time = GetTimeManagerPtr();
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

const InternalCallEntry kEntries[] = {
    BindInternalCall("TevloEngine.Time::get_time", &Time_Get_Custom_PropTime),
    BindInternalCall("TevloEngine.Time::get_deltaTime", &Time_Get_Custom_PropDeltaTime),
    BindInternalCall("TevloEngine.Time::get_unscaledTime", &Time_Get_Custom_PropUnscaledTime),
    BindInternalCall("TevloEngine.Time::get_unscaledDeltaTime", &Time_Get_Custom_PropUnscaledDeltaTime),
    BindInternalCall("TevloEngine.Time::get_fixedDeltaTime", &Time_Get_Custom_PropFixedDeltaTime),
    BindInternalCall("TevloEngine.Time::set_timeScale", &Time_Set_Custom_PropTimeScale),
    BindInternalCall("TevloEngine.Time::get_frameCount", &Time_Get_Custom_PropFrameCount),
    BindInternalCall("TevloEngine.Time::get_realtimeSinceStartup", &Time_Get_Custom_PropRealtimeSinceStartup),
};

InternalCallGroup GetTimeBindings()
{
    return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))};
}
