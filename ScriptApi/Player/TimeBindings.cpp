// Internal calls of TevloEngine.Time over the time manager; the clocks'
// doubles are handed to scripts as floats. Without a time manager every
// value reads as zero.
#include "ScriptApi/Rendering/CameraBindings.h"
#include "ScriptApi/Rendering/LightBindings.h"
#include "ScriptApi/IMGUI/IMGUIBindings.h"
#include "ScriptApi/Text/TextBindings.h"
#include "ScriptApi/Rendering/RendererBindings.h"
#include "ScriptApi/Rendering/SkinnedLineBindings.h"
#include "ScriptApi/Player/TimeBindings.h"
#include "ScriptApi/Animation/AnimationEventDispatch.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Player/TimeManager.h"
#include "ScriptApi/Rendering/MaterialBindings.h"
#include "ScriptApi/Animation/AnimatorScriptBindings.h"
#include "ScriptApi/Audio/AudioBindings.h"
#include "ScriptApi/Particles/ParticleBindings.h"
#include "ScriptApi/Physics/Physics2DBindings.h"
#include "ScriptApi/Physics/PhysicsBindings.h"
#include "ScriptApi/Player/PlayerBindings.h"
#include "ScriptApi/Player/ScreenShotBindings.h"
#include "ScriptApi/Rendering/MeshBindings.h"
#include "ScriptApi/Rendering/TextureBindings.h"
#include "ScriptApi/Player/ApplicationBindings.h"
#include "ScriptApi/Services/SocialBindings.h"
#include "ScriptApi/Core/ValueWrapperBindings.h"

InternalCallGroup GetInputBindings();
InternalCallGroup GetLevelBindings();
InternalCallGroup GetAssetBindings();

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

static InternalCallGroup GetTimeBindings()
{
    return {kEntries, int(sizeof(kEntries) / sizeof(kEntries[0]))};
}

// Timed calls and coroutines wait on the player's clock and frame count;
// without a time manager both read as zero.
static double DelayedCallTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}
static int DelayedCallFrame()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

void InstallPlayerInternalCalls()
{
    InstallAnimationEventDispatch();
    SetDelayedCallTimeSource(DelayedCallTimeSource{&DelayedCallTime, &DelayedCallFrame});
    AddInternalCallGroup(&GetInputBindings);
    AddInternalCallGroup(&GetTimeBindings);
    AddInternalCallGroup(&GetLevelBindings);
    AddInternalCallGroup(&GetValueWrapperBindings);
    AddInternalCallGroup(&GetAssetBindings);
    AddInternalCallGroup(&GetScreenShotBindings);
    AddInternalCallGroup(&GetPhysics2DBindings);
    AddInternalCallGroup(&GetApplicationBindings);
    AddInternalCallGroup(&GetPhysicsBindings);
    AddInternalCallGroup(&GetAudioBindings);
    AddInternalCallGroup(&GetParticleBindings);
    AddInternalCallGroup(&GetAnimatorBindings);
    AddInternalCallGroup(&GetMaterialBindings);
    AddInternalCallGroup(&GetTextureBindings);
    AddInternalCallGroup(&GetMeshBindings);
    AddInternalCallGroup(&GetSocialBindings);
    AddInternalCallGroup(&GetRendererBindings);
    AddInternalCallGroup(&GetSkinnedLineBindings);
    AddInternalCallGroup(&GetCameraBindings);
    AddInternalCallGroup(&GetLightBindings);
    AddInternalCallGroup(&GetTextBindings);
    AddInternalCallGroup(&GetIMGUIBindings);
    InstallFontRebuildCallback();
}
