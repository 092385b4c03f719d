#pragma once
#include "Runtime/Objects/ClassTable.h"

class GameObject;
class Object;
class Component;
struct ScriptClass;

// One optional engine subsystem: the function that records its classes (it
// receives the argument given to RegisterAllModuleClasses) and the function
// that registers its script bindings (may be null).
struct EngineModule
{
    void (*registerClasses)(void* argument) = nullptr;
    void (*registerICalls)() = nullptr;
};

constexpr int kMaxEngineModules = 10;

// Appends the module and returns the new count; with the list full the module
// is refused with an error and the count stays.
int RegisterModule(const EngineModule& module);
int GetRegisteredModuleCount();
const EngineModule& GetRegisteredModule(int index);

// The seven built-in modules (StaticEngineModule, ClassTable.h) register in
// that order.

// Each static module is registered by a function of its own subsystem, which
// calls RegisterModule with its pair (the audio module also installs the
// engine's audio interface). Until that subsystem is built, its slot holds a
// default that records the module's classes as plain stand-ins, so files that
// name them still load; the subsystem installs its own function (from a static
// initialiser or a start-up callback) before the engine starts.
using ModuleRegistrationFunction = void (*)();
void SetStaticModuleRegistration(StaticEngineModule module, ModuleRegistrationFunction function);

void RegisterStaticModules();
void RegisterAllModuleClasses(void* argument);
void RegisterAllModuleICalls();

// The script API's internal calls, registered by the scripting bridge before
// the module bindings. Without a bridge there is nothing to register.
using ScriptBindingRegistration = void (*)();
void SetRegisterAllInternalCallsFunction(ScriptBindingRegistration function);
void RegisterAllScriptBindings();

// Always true: wherever the engine tells editing from playing it plays.
bool IsPlayMode();

// Native sides of the script calls that create game objects and add
// components. The scripting bridge wraps the results for scripts.
GameObject* CreateGameObjectWithTransform(const char* name);
Component* ScriptAddComponentByName(GameObject& gameObject, const char* className);
// `klass` is the managed class of the requested type (null: nothing happens).
Component* ScriptAddComponentWithType(GameObject& gameObject, ScriptClass* klass);

// What ScriptAddComponentWithType asks of the scripting bridge.
struct ScriptAddComponentHooks
{
    // Whether the class derives from the managed MonoBehaviour class.
    bool (*isMonoBehaviourClass)(ScriptClass* klass) = nullptr;
    // The script asset of the class, made when the script manager has none.
    Object* (*getOrCreateScriptForClass)(ScriptClass* klass) = nullptr;
};
void SetScriptAddComponentHooks(const ScriptAddComponentHooks& hooks);
