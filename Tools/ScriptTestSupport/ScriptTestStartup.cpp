/*
 * Brings up engine classes, script bindings and assemblies in one fixed sequence, then makes a
 * script manager that knows the assemblies by file name. Registration failures end the sequence
 * early with a null result and a reason in the caller's string. Nothing done before a failure is
 * undone here.
 */
#include "Tools/ScriptTestSupport/ScriptTestStartup.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingBridge.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/PlayerClasses.h"
#include "ScriptApi/Player/PlayerBindings.h"
#include "ScriptApi/Core/TevloEngineAssembly.h"
#include "Tools/TestMain/LogCapture.h"

MonoManager* StartScriptBridgeForTests(const TestScriptAssembly* assemblies, int count, std::string& error)
{
    RegisterPlayerClasses();
    RegisterScriptingEngineClasses();
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
    // As engine start-up does: the dispatcher exists while the classes
    // register their handlers, and builds its tables afterwards.
    MessageDispatcher::StaticInitialize();
    Object::InitializeAllClasses();
    InstallScriptingBridge();
    SetInternalCallRegistrations(&RegisterAllInternalCalls, nullptr);
    InstallPlayerInternalCalls();
    GetMessageDispatcher().Initialize();
    InitializeScriptingRuntime();
    if (RegisterTevloEngineAssembly() == nullptr)
    {
        error = "TevloEngine.dll could not be registered";
        return nullptr;
    }
    // The engine assembly comes first, so the given assembly at index i ends up at i + 1 in the
    // manager's list.
    std::vector<std::string> names = {"TevloEngine.dll"};
    for (int i = 0; i < count; ++i)
    {
        RtString reason;
        if (ScriptRegisterAssembly(assemblies[i].fileName, assemblies[i].registerClasses, &reason) == nullptr)
        {
            // The file name goes in front of the reason, so a failure among several assemblies can
            // be told apart.
            error = std::string(assemblies[i].fileName) + ": " + reason.c_str();
            return nullptr;
        }
        names.push_back(assemblies[i].fileName);
    }

    // Most common classes belong to later subsystems: their absence is
    // reported into the capture and not on the console.
    LogCapture log;
    // The capture above lives until the function returns, so it covers both the creation and the
    // awakening of the manager.
    auto* manager = static_cast<MonoManager*>(Object::Produce(MonoManager::kClassID, 0, kMemScriptManager, kCreateObjectDefault));
    if (manager == nullptr)
    {
        error = "the script manager could not be made";
        return nullptr;
    }
    // The names are set before AwakeFromLoad, so they are already in place when the manager wakes.
    manager->GetAssemblyNames() = names;
    manager->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return manager;
}
