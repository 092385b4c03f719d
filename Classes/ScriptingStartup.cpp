#include "Classes/ScriptingStartup.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingBridge.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/CoroutineAsyncOperations.h"
#include "Runtime/Network/WWW.h"
#include "Game/GameAssembly.h"
#include "Libraries/Glyphwell/GlyphwellAssembly.h"
#include "Libraries/UI/UIAssembly.h"
#include "Libraries/Vaultkeep/Scripting/Vx2Script.h"
#include "Samples/SampleScripts.h"
#include "ScriptApi/Core/TevloEngineAssembly.h"
#include "Tools/DefaultScripts/ApiTourScripts.h"
#include "Tools/DefaultScripts/ClickTourScripts.h"
#include "Tools/DefaultScripts/ShowcaseScripts.h"
#include "Tools/DefaultScripts/UIShowcaseScripts.h"
#include "Tools/DefaultScripts/DefaultScripts.h"
#include "Tools/DefaultScripts/EventTourScripts.h"
#include "Tools/DefaultScripts/LevelTourScripts.h"
#include "Tools/DefaultScripts/LogTourScripts.h"
#include "Tools/DefaultScripts/SaveTourScripts.h"
#include "Tools/DefaultScripts/WebTourScripts.h"
#include "Tools/DefaultScripts/AnimatorTourScripts.h"
#include "Tools/DefaultScripts/SocialTourScripts.h"
#include "Tools/DefaultScripts/PhysicsTourScripts.h"
#include "Tools/DefaultScripts/TerrainTourScripts.h"
#include "Tools/DefaultScripts/NavigationTourScripts.h"
#include "Tools/DefaultScripts/NetworkTourScripts.h"

namespace
{
bool g_Initialized = false;

// The script component's class initialiser: it runs with every class's
// initialiser, after the class tables and the message dispatcher exist and
// before the dispatcher builds its tables and the global managers load.
void InitializeScripting()
{
    if (g_Initialized)
        return;
    g_Initialized = true;
    InstallScriptingObjectHooks();
    MonoBehaviour::InitializeClass();
    // The script manager in "mainData" resolves its classes from these.
    RegisterTevloEngineAssembly();
    RegisterVaultkeepAssembly();
    RegisterGlyphwellAssembly();
    RegisterUIAssembly();
    RegisterGameAssembly();
    RegisterSampleScriptsAssembly();
    RegisterDefaultScriptsAssembly();
    RegisterApiTourScriptsAssembly();
    RegisterLogTourScriptsAssembly();
    RegisterEventTourScriptsAssembly();
    RegisterPhysicsTourScriptsAssembly();
    RegisterTerrainTourScriptsAssembly();
    RegisterNavigationTourScriptsAssembly();
    RegisterNetworkTourScriptsAssembly();
    RegisterLevelTourScriptsAssembly();
    RegisterSocialTourScriptsAssembly();
    RegisterSaveTourScriptsAssembly();
    RegisterWebTourScriptsAssembly();
    RegisterAnimatorTourScriptsAssembly();
    RegisterClickTourScriptsAssembly();
    RegisterShowcaseScriptsAssembly();
    RegisterUIShowcaseScriptsAssembly();
}

// Runs with every class's clean-up at engine shutdown.
void CleanupScripting()
{
    if (!g_Initialized)
        return;
    g_Initialized = false;
    CleanupScriptingBridge();
}
} // namespace

void InstallScriptingStartup()
{
    SetInternalCallRegistrations(&RegisterAllInternalCalls, nullptr);
    InstallCoroutineAsyncOperationHooks();
    InstallWWWCoroutineHooks();
    // The bridge's classes, then the script component again with the
    // start-up's class callbacks (the later record replaces the earlier).
    RegisterScriptingEngineClasses();
    RegisterEngineClasses({EngineClass<MonoBehaviour>({.initialize = &InitializeScripting, .cleanup = &CleanupScripting})});
}
