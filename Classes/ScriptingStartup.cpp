#include "Classes/ScriptingStartup.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/RegisterAllInternalCalls.h"
#include "Runtime/Mono/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingBridge.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/CoroutineAsyncOperations.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "ScriptApi/TevloEngineAssembly.h"
#include "Tools/DefaultScripts/DefaultScripts.h"

namespace
{
bool g_Initialized = false;

bool InitializeEngineWithScripting()
{
    if (g_Initialized)
        return true;
    g_Initialized = true;
    RegisterPlayerClasses();
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
    // Classes register their message handlers between these two steps.
    MessageDispatcher::StaticInitialize();
    Object::InitializeAllClasses();
    RegisterScriptingEngineClasses();
    InstallScriptingObjectHooks();
    MonoBehaviour::InitializeClass();
    GetMessageDispatcher().Initialize();
    InitializeManagerTable();
    // The script manager in "mainData" resolves its classes from these.
    return RegisterTevloEngineAssembly() != nullptr && RegisterDefaultScriptsAssembly() != nullptr;
}
} // namespace

void InstallScriptingStartup()
{
    SetInternalCallRegistrations(&RegisterAllInternalCalls, nullptr);
    InstallCoroutineAsyncOperationHooks();
    PlayerEngineHooks& hooks = GetPlayerEngineHooks();
    hooks.initializeEngineWithoutGraphics = &InitializeEngineWithScripting;
}
