/*
 * Converts between managed wrappers and the engine objects or native records behind them. Wrapper
 * to object goes through the cached pointer, then the instance ID; object to wrapper reuses the
 * wrapper the object already holds, or makes one and links the two under the object-creation lock.
 * Tracked references tie a record to its managed object through a GC handle, with handle 0 meaning
 * none. Further functions map class IDs to managed classes and back, fill managed lists, and count
 * thread attachments in a small table behind a mutex.
 */
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include <algorithm>
#include <thread>
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Core/Mutex.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/PersistentObjectHooks.h"
#include "Runtime/Transfer/TransferFlags.h"

namespace
{
constexpr int kMonoBehaviourClassID = 114;

// Wrappers of pointer-bound records: the header, then the record's address.
struct ScriptPointerWrapper : ScriptObject
{
    // Reached by an unchecked cast, so a managed class used with the pointer-field functions must
    // declare its pointer as its first field.
    void* m_Ptr;
};
} // namespace

Object* ScriptingWrapperToObjectSlow(ScriptingObjectPtr wrapper, int classID)
{
    if (wrapper == nullptr)
        return nullptr;
    // ID 0 marks a wrapper that is bound to nothing; it is refused before its cached pointer is
    // looked at.
    int instanceID = GetInstanceIDFromScriptingObject(wrapper);
    if (instanceID == 0)
        return nullptr;
    Object* object = static_cast<Object*>(GetCachedPtrFromScriptingObject(wrapper));
    if (object == nullptr)
        object = InstanceIDToObject(instanceID);
    // A stand-in has its class's identity but not its code: a call that
    // takes it as that class finds none.
    if (object == nullptr || !object->IsDerivedFromClassID(classID) || IsStandInClass(classID))
        return nullptr;
    return object;
}

Object& ScriptingWrapperToObjectChecked(ScriptingObjectPtr wrapper, int classID)
{
    Object* object = ScriptingWrapperToObject(wrapper, classID);
    // The dereference below relies on RaiseNullException not returning.
    if (object == nullptr)
        RaiseNullException(wrapper);
    return *object;
}

ScriptingObjectPtr ConnectScriptingWrapper(ScriptingObjectPtr wrapper, Object& object)
{
    if (wrapper == nullptr)
        return nullptr;
    // Nothing in here raises: the lock must never be left held by an
    // exception unwinding into script code.
    Object::LockObjectCreation();
    // Asked again under the lock, since ObjectToScriptingObject tests for a wrapper without it and
    // another thread may have linked one in between.
    ScriptingObjectPtr result = static_cast<ScriptingObjectPtr>(object.GetManagedWrapper());
    if (result == nullptr)
    {
        // The wrapper gets its pointer and ID before the object points to it, so the object never
        // refers to a wrapper with empty link fields.
        SetCachedPtrOnScriptingObject(wrapper, &object);
        SetInstanceIDOnScriptingObject(wrapper, object.GetInstanceID());
        object.SetManagedWrapper(wrapper);
        result = wrapper;
    }
    Object::UnlockObjectCreation();
    return result;
}

ScriptingObjectPtr CreateScriptingObjectForClassID(int classID)
{
    // Both exits sit on the root class, so the loop never asks for the root's own super class. A
    // walk that arrives at the root stops before the lookup; a call that starts there does one
    // lookup and stops at the second test.
    for (int id = classID;; id = Object::GetSuperClassID(id))
    {
        if (id == Object::kClassID && id != classID)
            break;
        if (ScriptingClassPtr klass = ClassIDToScriptingClass(id))
            return ScriptingObjectNew(klass);
        if (id == Object::kClassID)
            break;
    }
    return nullptr;
}

ScriptingObjectPtr ObjectToScriptingObject(Object* object)
{
    if (object == nullptr)
        return nullptr;
    // Quick exit without the lock; ConnectScriptingWrapper settles the case where two threads both
    // get past it.
    if (void* existing = object->GetManagedWrapper())
        return static_cast<ScriptingObjectPtr>(existing);
    // A script component's managed instance is made by the component itself.
    if (object->GetCachedClassID() == kMonoBehaviourClassID)
        return nullptr;
    ScriptingObjectPtr wrapper = CreateScriptingObjectForClassID(object->GetCachedClassID());
    if (wrapper == nullptr)
        return nullptr;
    return ConnectScriptingWrapper(wrapper, *object);
}

ScriptingObjectPtr InstanceIDToScriptingObject(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return ObjectToScriptingObject(InstanceIDToObject(instanceID));
}

ScriptingObjectPtr TransferInstanceIDToScriptingObject(int instanceID, int transferFlags)
{
    if (instanceID == 0)
        return nullptr;
    if (!(transferFlags & kLoadingOnNonMainThread))
        return InstanceIDToScriptingObject(instanceID);
    Object* object = Object::FindObjectByInstanceIDLocked(instanceID);
    if (object == nullptr)
    {
        auto readThreaded = GetPersistentObjectHooks().readObjectThreaded;
        // Only positive IDs go to the threaded reader. A negative ID that is not in memory, say
        // -12, leaves the object null and so gives a null wrapper.
        if (instanceID > 0 && readThreaded != nullptr)
            object = readThreaded(instanceID);
    }
    return ObjectToScriptingObject(object);
}

ScriptingObjectPtr TrackedReferenceToScriptingObject(TrackedReferenceBase* record, ScriptingClassPtr klass)
{
    if (record == nullptr)
        return nullptr;
    if (record->m_ScriptingObjectHandle != 0)
    {
        // A live target is returned as it is; klass matters only when a new object has to be made.
        if (ScriptingObjectPtr target = ScriptingGCHandleGetTarget(record->m_ScriptingObjectHandle))
            return target;
        // The managed object is gone but its handle still takes up a slot. The field is zeroed at
        // once because the allocation below can fail, and the record would then keep a freed
        // handle.
        ScriptingGCHandleFree(record->m_ScriptingObjectHandle);
        record->m_ScriptingObjectHandle = 0;
    }
    ScriptingObjectPtr object = ScriptingObjectNew(klass);
    if (object == nullptr)
        return nullptr;
    SetScriptingPointerField(object, record);
    record->m_ScriptingObjectHandle = ScriptingGCHandleNew(object);
    return object;
}

void ReleaseTrackedReference(TrackedReferenceBase* record)
{
    if (record == nullptr || record->m_ScriptingObjectHandle == 0)
        return;
    // Script code may still hold the managed object after the record goes. With its pointer
    // cleared, GetScriptingPointerFieldChecked raises instead of returning a stale address.
    if (ScriptingObjectPtr target = ScriptingGCHandleGetTarget(record->m_ScriptingObjectHandle))
        SetScriptingPointerField(target, nullptr);
    ScriptingGCHandleFree(record->m_ScriptingObjectHandle);
    record->m_ScriptingObjectHandle = 0;
}

void* GetScriptingPointerField(ScriptingObjectPtr wrapper)
{
    return wrapper != nullptr ? static_cast<ScriptPointerWrapper*>(wrapper)->m_Ptr : nullptr;
}

void SetScriptingPointerField(ScriptingObjectPtr wrapper, void* record)
{
    if (wrapper != nullptr)
        static_cast<ScriptPointerWrapper*>(wrapper)->m_Ptr = record;
}

void* GetScriptingPointerFieldChecked(ScriptingObjectPtr wrapper, const char* message)
{
    void* record = GetScriptingPointerField(wrapper);
    // A null wrapper also reads as a null pointer, so one test covers both. The text is passed as
    // an argument to "%s", so percent signs in it are not taken as format codes.
    if (record == nullptr)
        RaiseNullExceptionFormatted("%s", message ? message : "");
    return record;
}

// ---- Class IDs

ScriptingClassPtr ClassIDToScriptingClass(int classID)
{
    // Gives null both when no lookup is installed and when the lookup does not know the ID.
    const ScriptManagerLookups& lookups = GetScriptManagerLookups();
    ScriptingClassPtr klass = nullptr;
    return lookups.classIDToScriptingClass && lookups.classIDToScriptingClass(classID, &klass) ? klass : nullptr;
}

int GetClassIDForScriptingClass(ScriptingClassPtr klass)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    if (common.engineObject == nullptr)
        return -1;
    for (ScriptingClassPtr k = klass; k != nullptr; k = ScriptingClassGetParent(k))
    {
        // Ends the walk at the first class outside the engine's root class, so names of unrelated
        // classes are not looked up.
        if (!ScriptingClassIsSubclassOf(k, common.engineObject))
            return -1;
        const char* name = ScriptingClassGetName(k);
        // The name lookup is made to ask for MonoBehaviour here, and the managed test below counts
        // scriptable objects as scripts too, so the two sides can agree.
        if (std::string(ScriptingClassGetNamespace(k)) == "TevloEngine" && std::string(name) == "ScriptableObject")
            name = "MonoBehaviour";
        int classID = Object::StringToClassID(name);
        if (classID < 0 || Object::GetClassRecord(classID) == nullptr)
            continue;
        // Guards against a script that shares its name with an engine class. A game script called
        // Transform finds the engine's Transform by name, but one side is a script and the other
        // is not, so the walk moves on to the parent.
        bool engineIsScript = IsDerivedFrom(classID, kMonoBehaviourClassID);
        bool managedIsScript = (common.monoBehaviour && ScriptingClassIsSubclassOf(k, common.monoBehaviour)) ||
            (common.scriptableObject && ScriptingClassIsSubclassOf(k, common.scriptableObject));
        if (engineIsScript == managedIsScript)
            return classID;
    }
    return -1;
}

// ---- Lists

void CheckScriptingResultsList(ScriptingObjectPtr list)
{
    if (list == nullptr)
        RaiseArgumentException("The results list cannot be null");
}

void FillScriptingList(ScriptingObjectPtr listObject, int count, ScriptingListElementCopy copyElement, void* userData)
{
    CheckScriptingResultsList(listObject);
    ScriptList* list = static_cast<ScriptList*>(listObject);
    if (count < 0)
        count = 0;
    ScriptingArrayPtr items = list->_items;
    // An array that is long enough is kept: 3 items go into 4 existing slots, while 6 items need a
    // new array of exactly 6. Old items are not copied over, as the first count slots are all
    // written below.
    if (items == nullptr || ScriptingArrayGetLength(items) < count)
    {
        // The element class comes from the declared type of the field, not from the current array,
        // which may be null.
        ScriptingClassPtr elementClass = nullptr;
        if (ScriptingFieldPtr field = ScriptingClassGetFieldFromName(ScriptingObjectGetClass(list), "_items"))
            if (ScriptingClassPtr arrayClass = ScriptingTypeGetClass(ScriptingFieldGetType(field)))
                elementClass = arrayClass->elementClass;
        ScriptingArrayPtr fresh = elementClass ? ScriptingArrayNew(elementClass, 0, count) : nullptr;
        // Raised before the list is touched: it keeps its old contents.
        if (fresh == nullptr)
            RaiseArgumentException("The results list cannot hold %d elements", count);
        list->_items = fresh;
        items = fresh;
    }
    int elementSize = ScriptingClassGetArrayElementSize(items->klass->elementClass);
    for (int i = 0; i < count; ++i)
        copyElement(ScriptingArrayGetElementAddress(items, i, elementSize), i, userData);
    // Size and version change after the copying, so the new count is not visible while copyElement
    // runs. The version step lets a running enumeration notice the change, as List`1's own edits
    // do.
    list->_size = count;
    list->_version += 1;
}

// ---- Thread attachment

namespace
{
// One slot of the table. A count of 0 marks it free, and the other two members mean nothing then.
struct AttachedThread
{
    std::thread::id thread;
    ScriptingThreadPtr handle = nullptr;
    int32_t count = 0;
};
constexpr int kAttachedThreadCount = 4;
AttachedThread g_AttachedThreads[kAttachedThreadCount];
// Guards the whole table and is held across the runtime's attach and detach calls, so a slot and
// the runtime's state change together.
Mutex g_AttachedThreadsMutex;
} // namespace

ScriptingThreadPtr AttachScriptingThread()
{
    std::thread::id self = std::this_thread::get_id();
    g_AttachedThreadsMutex.Lock();
    ScriptingThreadPtr result = nullptr;
    // The thread's own entry wins over an earlier free one, so one thread
    // never holds two entries whose counts would detach it too early.
    AttachedThread* chosen = nullptr;
    for (AttachedThread& entry : g_AttachedThreads)
        if (entry.count > 0 && entry.thread == self)
            chosen = &entry;
    if (chosen != nullptr)
    {
        // Nested attaches share one handle: two attaches give a count of 2, the first detach
        // leaves 1, and the second detaches the thread from the runtime.
        ++chosen->count;
        result = chosen->handle;
    }
    else
    {
        for (AttachedThread& entry : g_AttachedThreads)
        {
            if (entry.count != 0)
                continue;
            entry.thread = self;
            entry.handle = ScriptingThreadAttach();
            entry.count = 1;
            result = entry.handle;
            break;
        }
    }
    // With all four slots taken by other threads no slot was chosen, and the result is still null.
    g_AttachedThreadsMutex.Unlock();
    return result;
}

// Must run on the thread that attached, as the slot is found by the calling thread's ID. Returns
// false when that thread has no slot.
bool DetachScriptingThread()
{
    std::thread::id self = std::this_thread::get_id();
    g_AttachedThreadsMutex.Lock();
    bool found = false;
    for (AttachedThread& entry : g_AttachedThreads)
    {
        if (entry.count == 0 || entry.thread != self)
            continue;
        found = true;
        if (--entry.count == 0)
        {
            ScriptingThreadDetach(entry.handle);
            entry = AttachedThread();
        }
        break;
    }
    g_AttachedThreadsMutex.Unlock();
    return found;
}

int GetScriptingMethodParameterCount(ScriptingMethodPtr method) { return ScriptingMethodGetParameterCount(method); }
ScriptingTypePtr GetScriptingMethodParameterType(ScriptingMethodPtr method, int index)
{
    return ScriptingMethodGetParameterType(method, index);
}
// The domain is ignored here and in the function below: the answer depends on the first argument
// alone.
ScriptingClassPtr GetScriptingObjectClassInDomain(ScriptingObjectPtr object, ScriptingDomainPtr)
{
    return ScriptingObjectGetClass(object);
}
ScriptingClassPtr GetScriptingClassFromSystemType(ScriptingObjectPtr systemType, ScriptingDomainPtr)
{
    return ScriptingSystemTypeGetClass(systemType);
}
