#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Core/MemoryPool.h"
#include "Runtime/Core/StartupCallbacks.h"
#include "Runtime/Objects/ComponentSetSerial.h"
#include "Runtime/Objects/PersistentObjectHooks.h"
#include "Runtime/Objects/ScriptingObjectHooks.h"
#include <atomic>
#include <vector>

struct Object::EventEntry
{
    void* userData;
    EventEntry* next;
    ObjectEventCallback callback;
};

namespace
{
MemoryPool* g_EventPool = nullptr;
PersistentObjectHooks g_PersistentHooks;
ScriptingObjectHooks g_ScriptingHooks;
std::atomic<bool> g_ImmediateDestroyForbidden{false};

void StaticInitializeEventPool()
{
    g_EventPool = TEVLO_NEW(MemoryPool, kMemManager)(false, "EventManager", int(sizeof(void*) * 3), 4096, kMemPoolAlloc);
}

void StaticDestroyEventPool()
{
    TEVLO_DELETE(g_EventPool, kMemManager);
    g_EventPool = nullptr;
}

int s_EventPoolRegistered = RegisterStartupAndShutdownCallbacks(0, StaticInitializeEventPool, StaticDestroyEventPool, 0);

// Listener entries are three words; the pool's block size must fit them on any pointer width.
static_assert(sizeof(void*) * 3 >= sizeof(void*) + sizeof(void*) + sizeof(ObjectEventCallback));
}

void SetPersistentObjectHooks(const PersistentObjectHooks& hooks) { g_PersistentHooks = hooks; }
const PersistentObjectHooks& GetPersistentObjectHooks() { return g_PersistentHooks; }
void SetScriptingObjectHooks(const ScriptingObjectHooks& hooks) { g_ScriptingHooks = hooks; }
const ScriptingObjectHooks& GetScriptingObjectHooks() { return g_ScriptingHooks; }

void SetImmediateDestroyForbidden(bool forbidden) { g_ImmediateDestroyForbidden.store(forbidden, std::memory_order_relaxed); }
bool GetImmediateDestroyForbidden() { return g_ImmediateDestroyForbidden.load(std::memory_order_relaxed); }

Object::Object(MemoryLabel label)
    : m_InstanceID(0)
    , m_EventIndex(nullptr)
    , m_GCHandle(0)
    , m_ManagedWrapper(nullptr)
{
    // The class-ID bits are written when the instance ID is assigned; until
    // then they read 0, not whatever the storage held before construction.
    m_Bits = uint32_t(label) & kMemLabelMask;
}

Object::~Object()
{
    SetManagedWrapper(nullptr);
}

bool Object::ReleaseMainThreadResources() { return false; }
void Object::AwakeFromLoad(int) {}
void Object::AwakeOnLoadingThread() {}
void Object::CheckConsistency() {}
void Object::Reset() {}
void Object::ResetFromContext() {}
const char* Object::GetName() const { return ""; }
void Object::SetName(const char*) {}
bool Object::IsCollectorLeaf() const { return false; }
int Object::GetMemoryUsage() const { return 0; }
int Object::GetClassID() const { return kClassID; }
bool Object::HasInstanceSpecificLayout() const { return false; }
#define TEVLO_OBJECT_TRANSFER_(Kind, ...) \
    void Object::Transfer(Kind&) {}
TEVLO_TRANSFER_KINDS(TEVLO_OBJECT_TRANSFER_)
#undef TEVLO_OBJECT_TRANSFER_

void Object::SetHideFlags(int flags)
{
    m_Bits = (m_Bits & ~kHideFlagsMask) | ((uint32_t(flags) & 0xFu) << kHideFlagsShift);
}

void Object::SetIsPersistent(bool persistent)
{
    m_Bits = persistent ? (m_Bits | kPersistentBit) : (m_Bits & ~kPersistentBit);
}

void Object::SetTemporaryMark(bool mark)
{
    m_Bits = mark ? (m_Bits | kTemporaryMarkBit) : (m_Bits & ~kTemporaryMarkBit);
}

const char* Object::GetClassName() const
{
    return ClassIDToString(GetCachedClassID());
}

void Object::SetInstanceID(int instanceID)
{
    m_InstanceID = instanceID;
    CacheClassID();
}

void Object::CacheClassID()
{
    m_Bits = (m_Bits & ((1u << kClassIDShift) - 1u)) | (uint32_t(GetClassID()) << kClassIDShift);
}

void Object::AddEvent(ObjectEventCallback callback, void* userData)
{
    EventEntry* entry = static_cast<EventEntry*>(g_EventPool->Allocate());
    entry->userData = userData;
    entry->callback = callback;
    entry->next = m_EventIndex;
    m_EventIndex = entry;
}

void Object::RemoveEvent(ObjectEventCallback callback, void* userData)
{
    EventEntry** link = &m_EventIndex;
    while (*link != nullptr)
    {
        EventEntry* entry = *link;
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next;
            g_EventPool->Deallocate(entry);
            return;
        }
        link = &entry->next;
    }
}

bool Object::HasEvent(ObjectEventCallback callback, void* userData) const
{
    for (const EventEntry* entry = m_EventIndex; entry != nullptr; entry = entry->next)
        if (entry->callback == callback && entry->userData == userData)
            return true;
    return false;
}

void Object::InvokeEvent(int eventCode)
{
    // A callback may remove any entry, its own or one still to be called, so
    // the walk goes over a copy and skips listeners removed meanwhile.
    struct Listener
    {
        ObjectEventCallback callback;
        void* userData;
    };
    constexpr size_t kLocal = 8;
    Listener local[kLocal];
    std::vector<Listener, StlAllocatorWithLabel<Listener, kMemTempAlloc>> heap;
    size_t count = 0;
    for (const EventEntry* entry = m_EventIndex; entry != nullptr; entry = entry->next)
        ++count;
    Listener* listeners = local;
    if (count > kLocal)
    {
        heap.resize(count);
        listeners = heap.data();
    }
    size_t n = 0;
    for (const EventEntry* entry = m_EventIndex; entry != nullptr; entry = entry->next)
        listeners[n++] = Listener{entry->callback, entry->userData};
    for (size_t i = 0; i < n; ++i)
        if (i == 0 || HasEvent(listeners[i].callback, listeners[i].userData))
            listeners[i].callback(listeners[i].userData, this, eventCode);
}

void Object::InvokeAndClearEvents()
{
    InvokeEvent(kWillDestroyEvent);
    EventEntry* entry = m_EventIndex;
    m_EventIndex = nullptr;
    while (entry != nullptr)
    {
        EventEntry* next = entry->next;
        g_EventPool->Deallocate(entry);
        entry = next;
    }
}

void Object::SetManagedWrapper(void* wrapper)
{
    if (wrapper != nullptr)
    {
        m_GCHandle = g_ScriptingHooks.newPinnedHandle != nullptr ? g_ScriptingHooks.newPinnedHandle(wrapper) : 0;
        m_ManagedWrapper = wrapper;
        return;
    }
    if (m_ManagedWrapper == nullptr)
        return;
    // A wrapper taken away may come back of another class.
    ComponentSetSerial::CountChange();
    if (g_ScriptingHooks.clearCachedPtr != nullptr)
        g_ScriptingHooks.clearCachedPtr(m_ManagedWrapper);
    if (g_ScriptingHooks.freeHandle != nullptr)
        g_ScriptingHooks.freeHandle(m_GCHandle);
    m_GCHandle = 0;
    m_ManagedWrapper = nullptr;
}


void Object::DestroyImmediate(Object* object)
{
    if (object == nullptr)
        return;
    if (object->IsPersistent() && g_PersistentHooks.makeObjectUnpersistent != nullptr)
        g_PersistentHooks.makeObjectUnpersistent(object->GetInstanceID(), 1);
    LockObjectCreation();
    DeleteObjectNoLock(object);
    UnlockObjectCreation();
}

void Object::DeleteObjectNoLock(Object* object)
{
    if (object == nullptr)
        return;
    object->UnregisterInstanceID();
    DeleteObjectWithoutUnregister(object);
}

void Object::DeleteObjectWithoutUnregister(Object* object)
{
    if (object == nullptr)
        return;
    s_DeletedObjectSerial.fetch_add(1, std::memory_order_relaxed);
    MemoryLabel label = object->GetMemoryLabel();
    object->~Object();
    FreeWithLabel(object, label);
}

namespace
{
Object* WrapperTarget(void* wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    const ScriptingObjectHooks& hooks = g_ScriptingHooks;
    if (hooks.getCachedPtr != nullptr)
        if (void* cached = hooks.getCachedPtr(wrapper))
            return static_cast<Object*>(cached);
    return nullptr;
}

bool IsWrapperAlive(void* wrapper)
{
    if (wrapper == nullptr)
        return false;
    if (WrapperTarget(wrapper) != nullptr)
        return true;
    if (g_ScriptingHooks.getInstanceID == nullptr)
        return false;
    Object* object = InstanceIDToObject(g_ScriptingHooks.getInstanceID(wrapper));
    // A script component whose wrapper lost its native pointer is gone.
    return object != nullptr && object->GetCachedClassID() != 114;
}
}

bool CompareBaseObjects(void* lhs, void* rhs)
{
    bool lhsAlive = IsWrapperAlive(lhs);
    if (rhs == nullptr)
        return !lhsAlive;
    bool rhsAlive = IsWrapperAlive(rhs);
    if (!lhsAlive || !rhsAlive)
        return !lhsAlive && !rhsAlive;
    return g_ScriptingHooks.getInstanceID(lhs) == g_ScriptingHooks.getInstanceID(rhs);
}

Object* LoadPersistentObject(int instanceID)
{
    if (instanceID <= 0 || g_PersistentHooks.readObject == nullptr)
        return nullptr;
    return g_PersistentHooks.readObject(instanceID);
}

namespace
{
Object* FindOrLoadObjectOnMainThread(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (Object* object = Object::FindObjectByInstanceID(instanceID))
        return object;
    return LoadPersistentObject(instanceID);
}
}

Object* InstanceIDToObject(int instanceID)
{
    // A reference followed on the loading thread (while a file is read)
    // resolves to what is live or being read there: registering and waking
    // a thread-loaded object is the main thread's integration, and one
    // integrated early would join the live objects before its scene does.
    if (HasMainThread() && !CurrentThreadIsMainThread())
        return FindOrLoadObjectFromAnyThread(instanceID);
    return FindOrLoadObjectOnMainThread(instanceID);
}

Object* FindOrLoadObjectFromAnyThread(int instanceID)
{
    if (CurrentThreadIsMainThread())
        return FindOrLoadObjectOnMainThread(instanceID);
    if (instanceID == 0)
        return nullptr;
    if (Object* object = Object::FindObjectByInstanceIDLocked(instanceID))
        return object;
    if (instanceID <= 0 || g_PersistentHooks.readObjectThreaded == nullptr)
        return nullptr;
    return g_PersistentHooks.readObjectThreaded(instanceID);
}
