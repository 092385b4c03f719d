#pragma once
#include "Runtime/Mono/Backend/ScriptingTypes.h"
#include "Runtime/Objects/BaseObject.h"

// Conversions between managed wrappers and engine objects for internal calls.
// Main thread unless noted.

// The engine object behind a wrapper when it is of class `classID` or derived
// from it. The cached pointer is taken first, but its class is checked too, so
// a wrapper of the wrong class never yields a mistyped pointer. Without a
// cached pointer the instance ID is looked up (and a file object loaded).
Object* ScriptingWrapperToObjectSlow(ScriptingObjectPtr wrapper, int classID);
inline Object* ScriptingWrapperToObject(ScriptingObjectPtr wrapper, int classID)
{
    // Every internal call comes through here: the cached pointer is read in
    // place, and only a wrapper without one (or of the wrong class) goes on.
    if (wrapper != nullptr)
    {
        const ScriptReferenceData& data = static_cast<ScriptEngineObject*>(wrapper)->m_TevloRuntimeReferenceData;
        Object* cached = static_cast<Object*>(data.cachedPtr);
        if (data.instanceID != 0 && cached != nullptr && cached->IsDerivedFromClassID(classID) && !IsStandInClass(classID))
            return cached;
    }
    return ScriptingWrapperToObjectSlow(wrapper, classID);
}
// The same, raising System.NullReferenceException with an empty message for a
// null, unbound, destroyed or wrong-class wrapper.
Object& ScriptingWrapperToObjectChecked(ScriptingObjectPtr wrapper, int classID);

// The self cast of internal calls: the cached pointer in place, and the
// raising path only for a wrapper that has none.
template<class T>
inline T& ScriptingObjectToObject(ScriptingObjectPtr wrapper)
{
    if (Object* object = ScriptingWrapperToObject(wrapper, T::kClassID))
        return static_cast<T&>(*object);
    return static_cast<T&>(ScriptingWrapperToObjectChecked(wrapper, T::kClassID));
}
// The optional cast: null for anything the self cast refuses.
template<class T>
inline T* ScriptingObjectToObjectOrNull(ScriptingObjectPtr wrapper)
{
    return static_cast<T*>(ScriptingWrapperToObject(wrapper, T::kClassID));
}

// Links a new wrapper and an engine object both ways under the object-creation
// lock. When the object got a wrapper meanwhile, that one is returned and the
// new one is dropped.
ScriptingObjectPtr ConnectScriptingWrapper(ScriptingObjectPtr wrapper, Object& object);
// A new, unconstructed wrapper of the managed class of an engine class ID,
// walking to its base classes until one has a managed class; the root class
// is tried only when it is the class asked for. Null when none has one.
ScriptingObjectPtr CreateScriptingObjectForClassID(int classID);
// The wrapper of an engine object, made on first use; null for null and for a
// script component without a managed instance (the component makes its own).
ScriptingObjectPtr ObjectToScriptingObject(Object* object);
// Null for 0; else the object with that ID (loaded on demand) as a wrapper.
ScriptingObjectPtr InstanceIDToScriptingObject(int instanceID);
// The wrapper for an object reference read by a transfer. With the transfer
// flag kLoadingOnNonMainThread (0x800000) the ID is looked up under the
// object-creation lock and a missing object is read through the persistent
// manager's loading-thread path; that thread must be attached. Null for 0 and
// for an object that cannot be found or loaded. The field class is not used.
ScriptingObjectPtr TransferInstanceIDToScriptingObject(int instanceID, int transferFlags);
inline ScriptingObjectPtr TransferInstanceIDToScriptingObject(int instanceID, ScriptingClassPtr, int transferFlags)
{
    return TransferInstanceIDToScriptingObject(instanceID, transferFlags);
}

// A native record that hands out one managed object while both live.
struct TrackedReferenceBase
{
    ScriptingGCHandle m_ScriptingObjectHandle = 0;
};
ScriptingObjectPtr TrackedReferenceToScriptingObject(TrackedReferenceBase* record, ScriptingClassPtr klass);
// Frees the record's handle; owners call it when the record goes away.
void ReleaseTrackedReference(TrackedReferenceBase* record);

// Pointer-field wrappers: the native record in the wrapper's first field
// `m_Ptr`. The checked form raises System.NullReferenceException with the
// given text ("GetRef" by default) for a null wrapper or a zero pointer.
void* GetScriptingPointerField(ScriptingObjectPtr wrapper);
void SetScriptingPointerField(ScriptingObjectPtr wrapper, void* record);
void* GetScriptingPointerFieldChecked(ScriptingObjectPtr wrapper, const char* message = "GetRef");

// Engine class IDs and managed classes (the script manager's tables).
ScriptingClassPtr ClassIDToScriptingClass(int classID);
// Walks from the class to its parents; -1 for a class outside TevloEngine.Object.
int GetClassIDForScriptingClass(ScriptingClassPtr klass);

// Fills a managed List`1 in place with `count` native items: a null list
// raises System.ArgumentException "The results list cannot be null"; a short
// items array is replaced before anything is written, so the list is never
// seen half-filled; `_size` becomes `count` and `_version` rises by one.
// `copyElement` writes item `index` to the element address.
using ScriptingListElementCopy = void (*)(void* elementAddress, int index, void* userData);
void CheckScriptingResultsList(ScriptingObjectPtr list);
void FillScriptingList(ScriptingObjectPtr list, int count, ScriptingListElementCopy copyElement, void* userData);

// Threads other than the main thread bracket their managed calls with these.
// Four entries; a fifth distinct thread gets null. Any thread.
ScriptingThreadPtr AttachScriptingThread();
bool DetachScriptingThread();

int GetScriptingMethodParameterCount(ScriptingMethodPtr method);
ScriptingTypePtr GetScriptingMethodParameterType(ScriptingMethodPtr method, int index);
ScriptingClassPtr GetScriptingObjectClassInDomain(ScriptingObjectPtr object, ScriptingDomainPtr domain);
ScriptingClassPtr GetScriptingClassFromSystemType(ScriptingObjectPtr systemType, ScriptingDomainPtr domain);
