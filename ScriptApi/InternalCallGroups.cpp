// The registry of the script API's internal-call groups that lie above the
// scripting bridge (the bridge's own groups are listed in
// Runtime/Mono/Bindings/RegisterAllInternalCalls.cpp): the player's start-up
// adds them before the script runtime starts.
#include "ScriptApi/Core/NetworkScriptClasses.h"
#include "ScriptApi/Player/PlayerBindings.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Player/TimeManager.h"
#include "ScriptApi/Animation/AnimationEventDispatch.h"
#include "ScriptApi/Animation/AnimatorApi.h"
#include "ScriptApi/Core/AssetBindings.h"
#include "ScriptApi/Audio/AudioApi.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Core/WWWApi.h"
#include "ScriptApi/Core/NativeValueWrappers.h"
#include "ScriptApi/IMGUI/IMGUIScriptClasses.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Particles/ParticleScriptClasses.h"
#include "ScriptApi/Terrain/TerrainScriptClasses.h"
#include "ScriptApi/Physics/Physics2DScriptClasses.h"
#include "ScriptApi/Physics/PhysicsScriptClasses.h"
#include "ScriptApi/Physics/NavigationScriptClasses.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Player/PlayerBindings.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"
#include "ScriptApi/Rendering/MaterialScriptClasses.h"
#include "ScriptApi/Rendering/MeshScriptClasses.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"
#include "ScriptApi/Rendering/SkinnedLineScriptClasses.h"
#include "ScriptApi/Rendering/TextureScriptClasses.h"
#include "ScriptApi/Services/PlatformServicesApi.h"
#include "ScriptApi/Services/SocialBindings.h"
#include "ScriptApi/Services/SocialLeaderboardScriptClasses.h"
#include "ScriptApi/Services/SocialScriptClasses.h"
#include "ScriptApi/Text/TextScriptClasses.h"
#include "ScriptApi/UI/UIScriptClasses.h"


// Timed calls and coroutines wait on the player's clock and frame count;
// without a time manager both read as zero.
static double DelayedCallTime()
{
    // Looked up on every call and not kept, so this works whether the time manager is created
    // before or after the source is installed.
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}
static int DelayedCallFrame()
{
    // The same null check as for the time, so without a manager the clock and the frame count
    // agree: both stand at zero.
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// Wires the parts of the player that the script side calls into: first the animation event
// dispatch and the clock for delayed calls, then the internal-call groups, and last the font
// callback. What is passed on is mostly function addresses, so little of the engine has to exist
// yet; the clock functions, for one, cope with a missing time manager.
void InstallPlayerInternalCalls()
{
    InstallAnimationEventDispatch();
    // Hands over both functions as a pair, time first and frame second. They are file-local but
    // have static lifetime, so the stored addresses stay valid for the whole run.
    SetDelayedCallTimeSource(DelayedCallTimeSource{&DelayedCallTime, &DelayedCallFrame});
    // A group is registered by the address of a function that returns its table, not by the table
    // itself. An InternalCallGroup is a pointer to name and function entries plus their count. A
    // new group needs its own line here, or scripts cannot reach its calls through this list.
    AddInternalCallGroup(&TevloEngine::GetObjectBindings);
    AddInternalCallGroup(&TevloEngine::GetMonoBehaviourBindings);
    AddInternalCallGroup(&TevloEngine::GetTransformBindings);
    AddInternalCallGroup(&TevloEngine::GetGameObjectBindings);
    AddInternalCallGroup(&TevloEngine::GetResourcesBindings);
    AddInternalCallGroup(&TevloEngine::GetInputBindings);
    AddInternalCallGroup(&TevloEngine::GetTimeBindings);
    AddInternalCallGroup(&TevloEngine::GetPlayerPrefsBindings);
    AddInternalCallGroup(&TevloEngine::GetRandomBindings);
    AddInternalCallGroup(&TevloEngine::GetMathBindings);
    AddInternalCallGroup(&TevloEngine::GetLevelBindings);
    AddInternalCallGroup(&TevloEngine::GetValueWrapperBindings);
    AddInternalCallGroup(&TevloEngine::GetAssetBindings);
    AddInternalCallGroup(&TevloEngine::GetWWWBindings);
    AddInternalCallGroup(&TevloEngine::GetNetworkBindings);
    AddInternalCallGroup(&TevloEngine::GetEventBindings);
    AddInternalCallGroup(&TevloEngine::GetPhysics2DBindings);
    AddInternalCallGroup(&TevloEngine::GetApplicationBindings);
    AddInternalCallGroup(&TevloEngine::GetPhysicsBindings);
    AddInternalCallGroup(&TevloEngine::GetNavigationBindings);
    AddInternalCallGroup(&TevloEngine::GetAudioBindings);
    AddInternalCallGroup(&TevloEngine::GetParticleBindings);
    AddInternalCallGroup(&TevloEngine::GetTerrainBindings);
    AddInternalCallGroup(&TevloEngine::GetUIBindings);
    AddInternalCallGroup(&TevloEngine::GetAnimatorBindings);
    AddInternalCallGroup(&TevloEngine::GetMaterialBindings);
    AddInternalCallGroup(&TevloEngine::GetTextureBindings);
    AddInternalCallGroup(&TevloEngine::GetMeshBindings);
    // This function sits in a nested namespace, so the full path is needed here.
    AddInternalCallGroup(&TevloEngine::SocialPlatforms::GameCenter::GetSocialBindings);
    // Declared outside the TevloEngine namespace, unlike its neighbours, hence no qualifier.
    AddInternalCallGroup(&GetSocialLeaderboardBindings);
    AddInternalCallGroup(&TevloEngine::GetSystemInfoBindings);
    AddInternalCallGroup(&TevloEngine::GetRendererBindings);
    AddInternalCallGroup(&TevloEngine::GetSkinnedLineBindings);
    AddInternalCallGroup(&TevloEngine::GetCameraBindings);
    AddInternalCallGroup(&TevloEngine::GetLightBindings);
    AddInternalCallGroup(&TevloEngine::GetTextBindings);
    AddInternalCallGroup(&TevloEngine::GetIMGUIBindings);
    // Not a call group: it installs a callback for font rebuilds, and so stands apart at the end
    // of the list.
    InstallFontRebuildCallback();
}
