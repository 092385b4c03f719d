/*
 * Carries out what scripts ask of engine objects: timed calls, messages by method name,
 * destroying, finding by type, and creating script objects that have no game object. A timed call
 * is stored as an instance ID with a private copy of the method name, and comes back through
 * TimedInvokeCallback. Much of this runs script code halfway through, and that code may destroy
 * the very objects being worked on. Lists are therefore collected as instance IDs before scripts
 * run, and objects are looked up again afterwards instead of trusting an old pointer.
 */
#include "Runtime/Mono/ScriptInvoke.h"
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptMessageCache.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

namespace
{
// Pairs with the malloc in ScheduleInvokeByName. It goes to the delayed-call manager along with
// the name, so the manager can release the copy without knowing how it was made.
void FreeMethodName(void* name)
{
    std::free(name);
}

using TempIDs = std::vector<int, StlAllocatorWithLabel<int, kMemTempAlloc>>;

// Takes direct children only, and their IDs instead of pointers, because the callers run scripts
// between collecting and using them. Without a transform ids stays as it is.
void CollectChildGameObjectIDs(GameObject& go, TempIDs& ids)
{
    if (Transform* transform = go.QueryTransform())
    {
        ids.reserve(size_t(transform->GetChildrenCount()));
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            ids.push_back(transform->GetChild(i).GetGameObjectInstanceID());
    }
}

void DisableBehaviours(GameObject& go)
{
    // OnDisable may change the component list: collect first.
    TempIDs ids;
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (Component* c = go.GetComponentPtrAtIndex(i))
            if (c->IsDerivedFromClassID(Behaviour::kClassID))
                ids.push_back(c->GetInstanceID());
    // An earlier OnDisable in this loop may have destroyed a later behaviour; its ID then finds
    // nothing and it is skipped.
    for (int id : ids)
        if (Behaviour* behaviour = InstanceIDToObjectOfClass<Behaviour>(id))
            behaviour->SetEnabled(false);
}

// Mode 2 lets everything through. The other modes drop objects with a kDontSave flag, and mode 1
// also drops persistent objects and those that are not active. Mode 0, for example, keeps an
// inactive game object, while mode 1 does not.
bool IncludedByFind(Object& object, int mode)
{
    if ((object.GetHideFlags() & kDontSave) != 0 && mode != 2)
        return false;
    if (mode != 1)
        return true;
    if (object.IsPersistent())
        return false;
    if (object.IsDerivedFromClassID(GameObject::kClassID))
        return static_cast<GameObject&>(object).IsActive();
    if (object.IsDerivedFromClassID(Component::kClassID))
    {
        GameObject* go = static_cast<Component&>(object).GetGameObjectPtr();
        // A component without a game object has no active state to ask for. In mode 1 it counts
        // only if it is a scriptable object; a script component detached from its game object is
        // left out.
        if (go == nullptr && object.GetCachedClassID() == MonoBehaviour::kClassID)
            return static_cast<MonoBehaviour&>(object).GetScriptType() == kScriptStatusScriptableObject;
        return go != nullptr && go->IsActive();
    }
    return true;
}
} // namespace

ScriptingMethodPtr FindMethodInClassHierarchy(ScriptingClassPtr klass, const char* name, int flags)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    return ScriptingClassFindMethod(klass, name, -1, flags);
}

ScriptingMethodPtr FindMethodByClassName(const char* assemblyName, const char* nameSpace, const char* className,
    const char* methodName, int flags)
{
    return FindMethodInClassHierarchy(FindScriptingClass(assemblyName, nameSpace, className), methodName, flags);
}

// The same lookup as FindMethodByClassName, with the flags fixed at 0.
ScriptingMethodPtr FindMethodInClassByName(const char* assemblyName, const char* nameSpace, const char* className,
    const char* methodName)
{
    ScriptingClassPtr klass = FindScriptingClass(assemblyName, nameSpace, className);
    if (klass == nullptr || methodName == nullptr)
        return nullptr;
    return ScriptingClassFindMethod(klass, methodName, -1, 0);
}

// Queues a call of methodName on the behaviour. The manager gets the instance ID, not the pointer,
// so the behaviour may be destroyed before the call is due. A null behaviour is queued with ID 0,
// and a null name as the empty string.
void ScheduleInvokeByName(MonoBehaviour* behaviour, const char* methodName, float delay, float repeatRate)
{
    const float kMinimumRate = 0.00001f;
    // Written as a negated test so that NaN is refused too, since both comparisons are false for
    // it. 0 passes and 0.00002 passes; a negative rate or 0.00001 itself raises.
    if (!(repeatRate == 0.0f || repeatRate > kMinimumRate))
        RaiseTevloException("Invoke repeat rate has to be larger than 0.00001F)");
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    if (manager == nullptr)
        return;
    const size_t length = methodName != nullptr ? std::strlen(methodName) : 0;
    // The caller's string may be gone when the call comes due, so the entry needs a copy of its
    // own. The extra byte holds the terminating zero, which is written even for an empty name.
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr)
        return;
    if (length != 0)
        std::memcpy(copy, methodName, length);
    copy[length] = 0;
    // A zero delay is already due, but still waits for the next pass.
    manager->Schedule(&TimedInvokeCallback, behaviour != nullptr ? behaviour->GetInstanceID() : 0, delay, copy, repeatRate,
        &FreeMethodName, kRunFixedFrameRate | kRunDynamicFrameRate);
}

// name is destroyed on return; passing its c_str() works because ScheduleInvokeByName copies the
// characters.
void ScheduleInvoke(MonoBehaviour* behaviour, ScriptingStringPtr methodName, float delay, float repeatRate)
{
    std::string name = ScriptingStringFieldToCpp(methodName);
    ScheduleInvokeByName(behaviour, name.c_str(), delay, repeatRate);
}

// Runs when a timed call is due. The object may be null, and the class ID has to be exactly
// MonoBehaviour's for the cast to hold. The name still belongs to the queued entry and is released
// through FreeMethodName, so it must not be freed here.
void TimedInvokeCallback(Object* object, void* methodName)
{
    if (object == nullptr || object->GetCachedClassID() != MonoBehaviour::kClassID)
        return;
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
    if (!behaviour->IsInstanceAlive())
        return;
    behaviour->CallMethodByName(static_cast<const char*>(methodName));
}

// Calls the method on each live script component that has it, and answers whether at least one
// did. The activity test is made once, at the start: a handler that deactivates the object does
// not stop the remaining calls.
bool SendMessageToScriptComponents(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value)
{
    if (!gameObject.IsActive() || methodName == nullptr)
        return false;
    // Read now because the object can't be asked for its ID once a handler has destroyed it.
    const int goID = gameObject.GetInstanceID();
    bool received = false;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != MonoBehaviour::kClassID)
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
        if (behaviour == nullptr || !behaviour->IsInstanceAlive())
            continue;
        ScriptingMethodPtr method = behaviour->FindMethod(methodName);
        if (method == nullptr)
            continue;
        CallMethod(*behaviour, method, value);
        received = true;
        // The handler may have destroyed the game object. Only the address is compared, so nothing
        // is read from it before it is known to exist; going on with the loop would use freed
        // memory. A call was made by then, so the answer is true.
        if (Object::FindObjectByInstanceID(goID) != &gameObject)
            return true;
    }
    return received;
}

// Sends to the object itself, then to each child's subtree, depth first. An inactive object
// receives nothing, yet its children are still visited.
bool BroadcastMessageToScriptComponents(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value)
{
    const int goID = gameObject.GetInstanceID();
    bool received = SendMessageToScriptComponents(gameObject, methodName, value);
    if (Object::FindObjectByInstanceID(goID) != &gameObject)
        return received;
    // Collected after the object's own handlers have run, so children they added are included. A
    // child destroyed by a sibling's handler is no longer found by its ID and is skipped.
    TempIDs children;
    CollectChildGameObjectIDs(gameObject, children);
    for (int id : children)
        if (GameObject* child = InstanceIDToObjectOfClass<GameObject>(id))
            received |= BroadcastMessageToScriptComponents(*child, methodName, value);
    return received;
}

bool SendScriptMessage(GameObject& gameObject, ScriptingStringPtr methodName, ScriptingObjectPtr value, int)
{
    const std::string name = ScriptingStringArgToCpp(methodName);
    return SendMessageToScriptComponents(gameObject, name.c_str(), value);
}

bool BroadcastScriptMessage(GameObject& gameObject, ScriptingStringPtr methodName, ScriptingObjectPtr value, int)
{
    const std::string name = ScriptingStringArgToCpp(methodName);
    return BroadcastMessageToScriptComponents(gameObject, name.c_str(), value);
}

// Destroying takes two steps: with no delay, behaviours are disabled at once, and the object
// itself goes later through DestroyObjectDelayed. With a positive delay nothing is disabled here,
// so scripts keep running in the meantime.
void DestroyObjectFromScript(int instanceID, float delay)
{
    if (!IsPlayMode())
    {
        ErrorString("Destroy may not be called from edit mode! Use DestroyImmediate instead.\n"
                    "Also think twice if you really want to destroy something in edit mode. Since this will destroy "
                    "objects permanently.");
        return;
    }
    Object* object = Object::FindObjectByInstanceID(instanceID);
    if (object == nullptr)
        return;
    if (delay <= 0.0f)
    {
        if (object->IsDerivedFromClassID(Behaviour::kClassID))
            static_cast<Behaviour*>(object)->SetEnabled(false);
        else if (object->IsDerivedFromClassID(GameObject::kClassID))
        {
            GameObject& go = static_cast<GameObject&>(*object);
            // The child IDs are taken before the first behaviour is disabled, because an OnDisable
            // may destroy go and its transform could then no longer be asked.
            TempIDs children;
            CollectChildGameObjectIDs(go, children);
            DisableBehaviours(go);
            for (int id : children)
                if (GameObject* child = InstanceIDToObjectOfClass<GameObject>(id))
                    DisableBehaviours(*child);
        }
        // Disabling ran scripts; they may have destroyed it already.
        if (Object::FindObjectByInstanceID(instanceID) != object)
            return;
    }
    // Even a zero delay waits for the next delayed-call pass.
    DestroyObjectDelayed(object, delay);
}

void DestroyObjectImmediateFromScript(Object* object, bool)
{
    if (object != nullptr)
        DestroyObjectChecked(object, false);
}

// Narrows in three stages: by engine class ID, by IncludedByFind for the mode, and by managed
// class. An invalid type logs an error and gives null, while a valid type without matches goes on
// to an array of length 0.
ScriptingArrayPtr FindObjectsOfTypeFromScript(ScriptingObjectPtr systemType, int mode)
{
    ScriptingClassPtr klass = systemType != nullptr ? ScriptingSystemTypeGetClass(systemType) : nullptr;
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    const int classID = GetClassIDForScriptingClass(klass);
    if (classID < 0)
    {
        ErrorString(std::string("FindAllObjectsOfType: The type has to be derived from TevloEngine.Object. Type is ") +
                    ScriptingClassGetName(klass) + ".");
        return nullptr;
    }
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(classID, &ids, true);
    // Each wrapper is kept alive by its engine object's handle.
    std::vector<ScriptingObjectPtr, StlAllocatorWithLabel<ScriptingObjectPtr, kMemTempAlloc>> found;
    found.reserve(ids.size());
    for (int id : ids)
    {
        Object* object = Object::FindObjectByInstanceID(id);
        if (object == nullptr || !IncludedByFind(*object, mode))
            continue;
        ScriptingObjectPtr wrapper = ObjectToScriptingObject(object);
        // The class ID alone is too coarse for scripts, as different script classes share the one
        // of MonoBehaviour. The wrapper's own class decides.
        if (wrapper != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass))
            found.push_back(wrapper);
    }
    return CreateScriptingObjectArray(found.data(), int(found.size()), klass);
}

// Returns null if the array can't be made; the test in the loop condition keeps the elements from
// being written to it.
ScriptingArrayPtr CreateScriptingObjectArray(ScriptingObjectPtr const* objects, int count, ScriptingClassPtr klass)
{
    ScriptingArrayPtr array = ScriptingArrayNew(klass, int(sizeof(ScriptingObjectPtr)), count);
    for (int i = 0; i < count && array != nullptr; ++i)
        ScriptingArraySetPointerElement(array, i, objects[i]);
    return array;
}

// ---- Script objects made from scripts

namespace
{
// A script component without a game object, with a run-time instance ID.
MonoBehaviour* NewScriptableObjectComponent()
{
    return static_cast<MonoBehaviour*>(Object::Produce(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}
} // namespace

// The class comes straight from the type, with no script asset looked up, which is where this
// differs from CreateScriptableObjectByName.
ScriptingObjectPtr CreateScriptableObjectFromType(ScriptingObjectPtr systemType)
{
    ScriptingClassPtr klass = systemType != nullptr ? ScriptingSystemTypeGetClass(systemType) : nullptr;
    if (klass == nullptr)
        return nullptr;
    MonoBehaviour* behaviour = NewScriptableObjectComponent();
    if (behaviour == nullptr)
        return nullptr;
    // A null last argument means that no managed object exists yet, whereas the constructor path
    // passes its own. This has to come before ResetAndAwake, so that the component has its
    // instance when it awakes.
    CreateScriptableObjectInstance(*behaviour, klass, nullptr);
    behaviour->ResetAndAwake();
    return behaviour->GetInstance();
}

// The checks run from missing script to missing class to wrong kind, each with its own message,
// and nothing is produced until all three have passed. A null name is looked up as the empty
// string.
ScriptingObjectPtr CreateScriptableObjectByName(const char* className)
{
    const char* name = className != nullptr ? className : "";
    MonoScript* script = FindMonoScriptByClassName(name);
    if (script == nullptr)
    {
        ErrorString(FormatString("Instance of %s couldn't be created because there is no script with that name.", name));
        return nullptr;
    }
    // A script without a class has no kind either: the compile error is the
    // reason to give.
    if (script->GetClass() == nullptr)
    {
        ErrorString(FormatString("Instance of %s couldn't be created. All script needs to successfully compile first!", name));
        return nullptr;
    }
    if (script->GetScriptType() != kScriptStatusScriptableObject)
    {
        ErrorString(FormatString("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.", name));
        return nullptr;
    }
    MonoBehaviour* behaviour = NewScriptableObjectComponent();
    if (behaviour == nullptr)
        return nullptr;
    // The script asset supplies the class here, so it is set before ResetAndAwake, and the
    // instance is read only afterwards.
    behaviour->SetScript(script->GetInstanceID());
    behaviour->ResetAndAwake();
    return behaviour->GetInstance();
}

// Handles a script that uses new on a scriptable object: it logs a warning, then makes the missing
// component so that the object still works.
void CreateScriptableObjectForConstructor(ScriptingObjectPtr managedObject)
{
    // Made by one of the calls above: the component exists already.
    if (managedObject == nullptr || GetInstanceIDFromScriptingObject(managedObject) != 0)
        return;
    ScriptingClassPtr klass = ScriptingObjectGetClass(managedObject);
    const char* nameSpace = ScriptingClassGetNamespace(klass);
    const char* name = ScriptingClassGetName(klass);
    const bool hasNamespace = nameSpace != nullptr && nameSpace[0] != 0;
    // For class Data in namespace Game the text starts with "Game.Data must be instantiated" and
    // ends with "instead of new Data."; without a namespace the dot is dropped as well.
    WarningString(std::string(hasNamespace ? nameSpace : "") + (hasNamespace ? "." : "") + name +
                  " must be instantiated using the ScriptableObject.CreateInstance method instead of new " + name + ".");
    MonoBehaviour* behaviour = NewScriptableObjectComponent();
    if (behaviour == nullptr)
        return;
    // Passes the object under construction, so the component is tied to that one and no second
    // managed object is asked for.
    CreateScriptableObjectInstance(*behaviour, klass, managedObject);
    behaviour->ResetAndAwake();
}
