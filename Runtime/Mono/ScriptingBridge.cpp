/*
 * Connects the engine's object layer to the script runtime by filling tables of function pointers,
 * so that the object layer can ask about managed wrappers, script assets and script classes. The
 * small functions in the unnamed namespace are the answers: they cast the untyped arguments, test
 * for null or a wrong type, and pass the question on. InstallScriptingBridge puts the tables in
 * place and then sets up MonoBehaviour. Registering the engine classes is a separate call that
 * InstallScriptingBridge does not make.
 */
#include "Runtime/Mono/ScriptingBridge.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Objects/ScriptingObjectHooks.h"

namespace
{
// The class ID is tested before the cast, so any engine object may be passed. The script questions
// below rely on the null it gives for other objects and answer false, an empty name or no class.
MonoScript* AsScript(Object* script)
{
    return script != nullptr && script->IsDerivedFromClassID(MonoScript::kClassID) ? static_cast<MonoScript*>(script) : nullptr;
}

// The hooks carry managed wrappers as void*. The casts here are valid only for pointers that were
// ScriptingObjectPtr to begin with.
uint32_t NewPinnedHandle(void* wrapper) { return ScriptingGCHandleNew(static_cast<ScriptingObjectPtr>(wrapper)); }
void FreeHandle(uint32_t handle) { ScriptingGCHandleFree(handle); }
// Storing null cuts the wrapper's link to its native object; GetCachedPtr reads the same link.
void ClearCachedPtr(void* wrapper) { SetCachedPtrOnScriptingObject(static_cast<ScriptingObjectPtr>(wrapper), nullptr); }
void* GetCachedPtr(void* wrapper) { return GetCachedPtrFromScriptingObject(static_cast<ScriptingObjectPtr>(wrapper)); }
int GetInstanceID(void* wrapper) { return GetInstanceIDFromScriptingObject(static_cast<ScriptingObjectPtr>(wrapper)); }

Object* FindScriptForClass(ScriptClass* klass) { return FindMonoScriptForClass(klass); }

// Adding a script component by type: the class must be a MonoBehaviour, and
// a class that no script asset names yet gets one, kept by the manager.
bool IsMonoBehaviourClass(ScriptClass* klass)
{
    ScriptingClassPtr monoBehaviour = GetCommonScriptingClasses().monoBehaviour;
    return klass != nullptr && monoBehaviour != nullptr && ScriptingClassIsSubclassOf(klass, monoBehaviour);
}
// An existing script is looked for first, so asking again for a class that has one does not make a
// second. Without a manager nothing is made, as nobody would keep the new script; the answer is
// then null.
Object* GetOrCreateScriptForClass(ScriptClass* klass)
{
    if (MonoScript* found = FindMonoScriptForClass(klass))
        return found;
    ScriptingManager* manager = GetScriptingManagerPtr();
    MonoScript* made = manager != nullptr ? MonoScript::CreateForClass(klass) : nullptr;
    if (made != nullptr)
        manager->AddScript(*made);
    return made;
}
// Goes through the script asset, so a class that no script asset names is not found and gives
// null.
ScriptClass* FindScriptClassByName(const char* name)
{
    MonoScript* script = FindMonoScriptByClassName(name);
    return script != nullptr ? script->GetClass() : nullptr;
}
bool IsEditorScript(Object* script)
{
    MonoScript* s = AsScript(script);
    return s != nullptr && s->IsEditorScript();
}
const char* GetScriptName(Object* script)
{
    MonoScript* s = AsScript(script);
    return s != nullptr ? s->GetScriptClassName().c_str() : "";
}
ScriptClass* GetScriptClass(Object* script)
{
    MonoScript* s = AsScript(script);
    return s != nullptr ? s->GetClass() : nullptr;
}

bool ClassIsSubclassOf(ScriptClass* klass, ScriptClass* parent) { return ScriptingClassIsSubclassOf(klass, parent); }
const char* GetClassName(ScriptClass* klass) { return ScriptingClassGetName(klass); }
const char* GetClassNamespace(ScriptClass* klass) { return ScriptingClassGetNamespace(klass); }

// Answers how many classes were written to `output`, never more than `capacity`; further ones are
// dropped without notice. Types {A, null, B} with room for 8 give A, B and the answer 2. The
// `klass` inside the loop is the required type and hides the parameter.
int GetRequiredComponents(ScriptClass* klass, ScriptClass** output, int capacity)
{
    ScriptingArrayPtr types = GetRequiredComponentsOfScriptClass(klass);
    int count = 0;
    // The single-record answer keeps its empty slots as nulls: skip them.
    for (int i = 0; i < ScriptingArrayGetLength(types) && count < capacity; ++i)
        if (ScriptClass* klass = ScriptingSystemTypeGetClass(ScriptingArrayGetPointerElement(types, i)))
            output[count++] = klass;
    return count;
}
// The rule itself lives in a managed helper method. The class goes in as its System.Type, and the
// type that comes back is turned into a class again. Without the helper or a class the answer is
// null.
ScriptClass* GetParentTypeDisallowingMultipleInclusion(ScriptClass* klass)
{
    ScriptingMethodPtr method = GetCommonScriptingClasses().getParentTypeDisallowingMultipleInclusion;
    if (method == nullptr || klass == nullptr)
        return nullptr;
    ScriptingInvocation invocation(method);
    invocation.Arguments().AddObject(ScriptingClassToSystemType(klass));
    // The component rules ask while adding components: a throwing attribute
    // helper only means "no such parent".
    invocation.logException = false;
    return ScriptingSystemTypeGetClass(invocation.InvokeIgnoringException());
}
} // namespace

// Must run before objects of these classes are needed. A further engine class of the script layer
// has to be added to this list.
void RegisterScriptingEngineClasses()
{
    // A script manager can only be made once its class is recorded here, so
    // the backend's look-ups reach every manager there is.
    InstallScriptManagerLookups();
    RegisterEngineClasses({
        EngineClass<TextAsset>(),
        EngineClass<MonoScript>(),
        EngineClass<MonoManager>(),
        EngineClass<MonoBehaviour>(),
    });
}

// Works on a copy of the installed table and writes it back whole, so hooks that are not assigned
// here survive. A layer that wants its own answer to one of the questions below must install it
// after this call.
void InstallScriptingObjectHooks()
{
    // Keeps what other layers installed for the questions this layer does
    // not answer yet (script components come with their own layer).
    ScriptingObjectHooks hooks = GetScriptingObjectHooks();
    hooks.newPinnedHandle = &NewPinnedHandle;
    hooks.freeHandle = &FreeHandle;
    hooks.clearCachedPtr = &ClearCachedPtr;
    hooks.getCachedPtr = &GetCachedPtr;
    hooks.getInstanceID = &GetInstanceID;
    hooks.findMonoScriptForClass = &FindScriptForClass;
    hooks.findScriptClassByName = &FindScriptClassByName;
    hooks.isEditorScript = &IsEditorScript;
    hooks.getScriptName = &GetScriptName;
    hooks.getScriptClass = &GetScriptClass;
    hooks.classIsSubclassOf = &ClassIsSubclassOf;
    hooks.classIDToScriptingClass = &ClassIDToScriptingClass;
    hooks.getClassName = &GetClassName;
    hooks.getClassNamespace = &GetClassNamespace;
    hooks.getRequiredComponents = &GetRequiredComponents;
    hooks.getParentTypeDisallowingMultipleInclusion = &GetParentTypeDisallowingMultipleInclusion;
    SetScriptingObjectHooks(hooks);
    // This table starts from its defaults and not from the installed one, so values set earlier
    // are not carried over.
    ScriptAddComponentHooks addHooks;
    addHooks.isMonoBehaviourClass = &IsMonoBehaviourClass;
    addHooks.getOrCreateScriptForClass = &GetOrCreateScriptForClass;
    SetScriptAddComponentHooks(addHooks);
}

// The hooks go in first, so they are already in place while MonoBehaviour sets itself up.
void InstallScriptingBridge()
{
    InstallScriptingObjectHooks();
    MonoBehaviour::InitializeClass();
}

// Undoes only the MonoBehaviour set-up. The hook tables stay installed and keep pointing at the
// functions above.
void CleanupScriptingBridge()
{
    MonoBehaviour::CleanupClass();
}
