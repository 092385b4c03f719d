/*
 * Keeps the table of engine modules, has them register their classes and script calls, and gives
 * scripts their entry points for creating game objects and adding components. The table fills
 * itself with the static modules the first time a registration pass finds it empty, so
 * replacements for static modules must be installed before that. Both passes then walk the table
 * in order of registration. The functions that add components return null on failure and log the
 * reason.
 */
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Objects/ScriptingObjectHooks.h"
#include <cstdio>
#include <string>

namespace
{
constexpr int kMonoBehaviourClassID = ClassTableIDOfName("MonoBehaviour");

EngineModule g_Modules[kMaxEngineModules];
int g_ModuleCount = 0;
ScriptBindingRegistration g_RegisterAllInternalCalls = nullptr;
ScriptAddComponentHooks g_AddComponentHooks;

// Until a module lands, its classes (its rows of the class table) are
// recorded as stand-ins.
template<StaticEngineModule Module>
void DefaultModule()
{
    RegisterModule(EngineModule{[](void*) { RecordModuleClasses(Module); }, nullptr});
}

// Indexed by the StaticEngineModule value, so the order here must follow that enum;
// SetStaticModuleRegistration overwrites entries by the same index.
ModuleRegistrationFunction g_StaticModules[kStaticEngineModuleCount] = {
    &DefaultModule<kNavigationModule>, &DefaultModule<kAnimationModule>, &DefaultModule<kPhysicsModule>, &DefaultModule<kTerrainModule>,
    &DefaultModule<kPhysics2DModule>, &DefaultModule<kAudioModule>, &DefaultModule<kUIModule>,
};

void RegisterStaticModulesOnFirstNeed()
{
    // An empty table is the only sign that nothing was registered. Once one module is in, the
    // static ones are added only by a direct call to RegisterStaticModules.
    if (g_ModuleCount == 0)
        RegisterStaticModules();
}

void LogAddComponentFailure(const std::string& error, int gameObjectInstanceID)
{
    LogMessage(error.c_str(), 0, "", __LINE__, kLogModeLog, gameObjectInstanceID, 0);
}
}

// Returns the number of modules after the call, so a stored module sits at the result minus one:
// the first gives 1 and has index 0. A full table logs an error and returns its unchanged count.
int RegisterModule(const EngineModule& module)
{
    if (g_ModuleCount >= kMaxEngineModules)
    {
        char text[96];
        std::snprintf(text, sizeof(text), "Cannot register more than %d engine modules.", kMaxEngineModules);
        ErrorString(text);
        return g_ModuleCount;
    }
    g_Modules[g_ModuleCount] = module;
    return ++g_ModuleCount;
}

int GetRegisteredModuleCount() { return g_ModuleCount; }
// The index is not checked; it must be at least 0 and below GetRegisteredModuleCount.
const EngineModule& GetRegisteredModule(int index) { return g_Modules[index]; }

void SetStaticModuleRegistration(StaticEngineModule module, ModuleRegistrationFunction function)
{
    // Refusing null keeps every entry of the table callable, which RegisterStaticModules relies
    // on.
    if (module >= 0 && module < kStaticEngineModuleCount && function != nullptr)
        g_StaticModules[module] = function;
}

void RegisterStaticModules()
{
    for (ModuleRegistrationFunction function : g_StaticModules)
        function();
}

void RegisterAllModuleClasses(void* argument)
{
    RegisterStaticModulesOnFirstNeed();
    // A module's function may register further modules.
    for (int i = 0; i < g_ModuleCount; ++i)
        if (g_Modules[i].registerClasses != nullptr)
            g_Modules[i].registerClasses(argument);
}

void RegisterAllModuleICalls()
{
    RegisterStaticModulesOnFirstNeed();
    for (int i = 0; i < g_ModuleCount; ++i)
        if (g_Modules[i].registerICalls != nullptr)
            g_Modules[i].registerICalls();
}

void SetRegisterAllInternalCallsFunction(ScriptBindingRegistration function) { g_RegisterAllInternalCalls = function; }

void RegisterAllScriptBindings()
{
    // The general internal calls, when a function for them is set, are registered before those of
    // the modules.
    if (g_RegisterAllInternalCalls != nullptr)
        g_RegisterAllInternalCalls();
    RegisterAllModuleICalls();
}

bool IsPlayMode()
{
    static const bool s_PlayMode = true;
    return s_PlayMode;
}

GameObject* CreateGameObjectWithTransform(const char* name)
{
    return &CreateGameObject(name != nullptr ? name : "New Game Object", "Transform", nullptr);
}

Component* ScriptAddComponentByName(GameObject& gameObject, const char* className)
{
    // Read before the component is added, since the game object may no longer exist when the
    // failure is logged.
    const int gameObjectID = gameObject.GetInstanceID();
    std::string error;
    Component* component = AddComponentFromName(gameObject, className, &error);
    // The game object may be gone (a script that destroyed it while it woke).
    if (component == nullptr)
        LogAddComponentFailure(error, Object::FindObjectByInstanceID(gameObjectID) != nullptr ? gameObjectID : 0);
    return component;
}

void SetScriptAddComponentHooks(const ScriptAddComponentHooks& hooks) { g_AddComponentHooks = hooks; }

// Script classes are added as the script component class together with `klass`; other classes are
// matched by name to an engine class ID. A null class returns null without a log entry.
Component* ScriptAddComponentWithType(GameObject& gameObject, ScriptClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    const int gameObjectID = gameObject.GetInstanceID();
    std::string error;
    Component* component = nullptr;
    if (g_AddComponentHooks.isMonoBehaviourClass != nullptr && g_AddComponentHooks.isMonoBehaviourClass(klass))
    {
        // The result is not used: the call is made so that the class has its script before the
        // component is added.
        if (g_AddComponentHooks.getOrCreateScriptForClass != nullptr)
            g_AddComponentHooks.getOrCreateScriptForClass(klass);
        component = AddComponentOfClassOrScript(gameObject, kMonoBehaviourClassID, klass, &error);
    }
    else
    {
        const ScriptingObjectHooks& hooks = GetScriptingObjectHooks();
        const char* name = hooks.getClassName != nullptr ? hooks.getClassName(klass) : nullptr;
        // A class without a name gets ID -1 and still goes through the call below, so a null
        // result is logged in the same place as for the other route.
        int classID = name != nullptr ? Object::StringToClassID(name) : -1;
        component = AddComponentOfClassOrScript(gameObject, classID, nullptr, &error);
    }
    if (component == nullptr)
    {
        // Adding may have destroyed the game object (a script that destroys
        // it while it wakes), so it is named only when it still exists.
        Object* still = InstanceIDToObject(gameObjectID);
        LogAddComponentFailure(error, still != nullptr ? gameObjectID : 0);
    }
    return component;
}
