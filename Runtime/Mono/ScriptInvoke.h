#pragma once
#include "Runtime/Mono/Backend/ScriptingTypes.h"

class MonoBehaviour;
class GameObject;
class Object;

// Timed invokes: a method called by name after a delay, once or repeatedly,
// through the delayed-call manager (fixed-step and frame passes). They end
// only with their component. A repeat rate other than 0 must exceed 0.00001;
// anything else raises TevloException into the calling script.
void ScheduleInvoke(MonoBehaviour* behaviour, ScriptingStringPtr methodName, float delay, float repeatRate);
void ScheduleInvokeByName(MonoBehaviour* behaviour, const char* methodName, float delay, float repeatRate);
void TimedInvokeCallback(Object* object, void* methodName);

// A method by name through the class and its parents, with the search
// flags of the script runtime (1 instance, 2 static, 4 no parameters, 8 this
// class only); null for a null class or no match.
ScriptingMethodPtr FindMethodInClassHierarchy(ScriptingClassPtr klass, const char* name, int flags);
// The same after finding the class by name; null for an unknown class. The
// second takes the first method of that name, with no filter.
ScriptingMethodPtr FindMethodByClassName(const char* assemblyName, const char* nameSpace, const char* className,
    const char* methodName, int flags);
ScriptingMethodPtr FindMethodInClassByName(const char* assemblyName, const char* nameSpace, const char* className,
    const char* methodName);

// Calls the named method on every script component of an active game
// object, in component order, each with `value` converted to its parameter.
// Answers whether any was called; stops when a call destroys the object.
bool SendMessageToScriptComponents(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value);
// The same for the game object and then, recursively, the children it had
// when the broadcast reached it.
bool BroadcastMessageToScriptComponents(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value);
// The forms the script API calls, with a managed method name. `options` is
// accepted and not used: a message nobody receives is no error.
bool SendScriptMessage(GameObject& gameObject, ScriptingStringPtr methodName, ScriptingObjectPtr value, int options);
bool BroadcastScriptMessage(GameObject& gameObject, ScriptingStringPtr methodName, ScriptingObjectPtr value, int options);

// `Object.Destroy(obj, t)`: behaviours (and those of a game object and its
// direct children) are disabled at once when `t` is not positive; the
// destruction itself always waits for a delayed-call pass.
// Refused with an error outside play mode.
void DestroyObjectFromScript(int instanceID, float delay);
// `Object.DestroyImmediate`: the checks that keep assets alive always apply.
void DestroyObjectImmediateFromScript(Object* object, bool allowDestroyingAssets);
// `Object.FindObjectsOfType(type)` (mode 1): live objects of the class in
// ascending instance-ID order, as a managed array; null with an error for a
// type that names no engine object class.
ScriptingArrayPtr FindObjectsOfTypeFromScript(ScriptingObjectPtr systemType, int mode);
// A managed array of `klass` holding the given references.
ScriptingArrayPtr CreateScriptingObjectArray(ScriptingObjectPtr const* objects, int count, ScriptingClassPtr klass);

// Scriptable objects made from scripts: run-time script components without a
// game object, reset and awoken. By type and by class name they answer the
// managed instance (null, with an error for a bad name); the constructor form
// gives a managed object made with `new` its component, with a warning.
ScriptingObjectPtr CreateScriptableObjectFromType(ScriptingObjectPtr systemType);
ScriptingObjectPtr CreateScriptableObjectByName(const char* className);
void CreateScriptableObjectForConstructor(ScriptingObjectPtr managedObject);
