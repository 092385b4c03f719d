#pragma once
#include <cstdint>

// The script runtime's class record (opaque here).
struct ScriptClass;
class Object;
class Component;

// What the object model asks of the script runtime: the pinned handle that
// keeps an object's managed wrapper alive, the wrapper's view of its native
// object, and the script-class questions of adding components. The scripting
// bridge installs them; without it no object has a wrapper and script classes
// carry no rules.
struct ScriptingObjectHooks
{
    // Wrapper link.
    uint32_t (*newPinnedHandle)(void* wrapper) = nullptr;
    void (*freeHandle)(uint32_t handle) = nullptr;
    void (*clearCachedPtr)(void* wrapper) = nullptr;
    void* (*getCachedPtr)(void* wrapper) = nullptr;
    int (*getInstanceID)(void* wrapper) = nullptr;

    // Script assets of script classes. `script` is an engine object (a MonoScript).
    Object* (*findMonoScriptForClass)(ScriptClass* klass) = nullptr;
    // The script class of a script asset found by class name (the script manager's map).
    ScriptClass* (*findScriptClassByName)(const char* name) = nullptr;
    // 0 when the script asset may be attached, else its validity code.
    int (*getScriptValidity)(Object* script) = nullptr;
    bool (*isEditorScript)(Object* script) = nullptr;
    const char* (*getScriptName)(Object* script) = nullptr;
    ScriptClass* (*getScriptClass)(Object* script) = nullptr;

    // Managed classes.
    bool (*classIsSubclassOf)(ScriptClass* klass, ScriptClass* parent) = nullptr;
    ScriptClass* (*classIDToScriptingClass)(int classID) = nullptr;
    const char* (*getClassName)(ScriptClass* klass) = nullptr;
    const char* (*getClassNamespace)(ScriptClass* klass) = nullptr;
    // The script class of a script component, null for any other component.
    ScriptClass* (*getComponentScriptClass)(Component* component) = nullptr;

    // Attribute questions (exceptions of the managed calls are swallowed by the hook).
    ScriptClass* (*getParentTypeDisallowingMultipleInclusion)(ScriptClass* klass) = nullptr;
    // Writes up to `capacity` required classes (null entries allowed), returns the count.
    int (*getRequiredComponents)(ScriptClass* klass, ScriptClass** output, int capacity) = nullptr;

    // Binding a new script component to its script.
    void (*setScript)(Component* component, Object* script) = nullptr;
    void (*createScriptableObjectInstance)(Component* component, ScriptClass* klass) = nullptr;
};

void SetScriptingObjectHooks(const ScriptingObjectHooks& hooks);
const ScriptingObjectHooks& GetScriptingObjectHooks();
