#pragma once
#include <cstdint>

struct ScriptingClass;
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
    Object* (*findMonoScriptForClass)(ScriptingClass* klass) = nullptr;
    // The script class of a script asset found by class name (the script manager's map).
    ScriptingClass* (*findScriptClassByName)(const char* name) = nullptr;
    // 0 when the script asset may be attached, else its validity code.
    int (*getScriptValidity)(Object* script) = nullptr;
    bool (*isEditorScript)(Object* script) = nullptr;
    const char* (*getScriptName)(Object* script) = nullptr;
    ScriptingClass* (*getScriptClass)(Object* script) = nullptr;

    // Managed classes.
    bool (*classIsSubclassOf)(ScriptingClass* klass, ScriptingClass* parent) = nullptr;
    ScriptingClass* (*classIDToScriptingClass)(int classID) = nullptr;
    const char* (*getClassName)(ScriptingClass* klass) = nullptr;
    const char* (*getClassNamespace)(ScriptingClass* klass) = nullptr;
    // The script class of a script component, null for any other component.
    ScriptingClass* (*getComponentScriptClass)(Component* component) = nullptr;

    // Attribute questions (exceptions of the managed calls are swallowed by the hook).
    ScriptingClass* (*getParentTypeDisallowingMultipleInclusion)(ScriptingClass* klass) = nullptr;
    // Writes up to `capacity` required classes (null entries allowed), returns the count.
    int (*getRequiredComponents)(ScriptingClass* klass, ScriptingClass** output, int capacity) = nullptr;

    // Binding a new script component to its script.
    void (*setScript)(Component* component, Object* script) = nullptr;
    void (*createScriptableObjectInstance)(Component* component, ScriptingClass* klass) = nullptr;
};

void SetScriptingObjectHooks(const ScriptingObjectHooks& hooks);
const ScriptingObjectHooks& GetScriptingObjectHooks();
