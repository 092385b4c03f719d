#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Objects/ClassTable.h"
#include "Runtime/Transfer/TransferKinds.h"

class Object;

// The class's identity, declared once in the class: its ID comes from the
// class table row of its name, whose base must be BaseName (both checked at
// compile time), and GetClassID answers it.
#define TEVLO_CLASS(Name, BaseName) \
    static constexpr int kClassID = ClassTableIDOfName(#Name); \
    static_assert(kClassID >= 0, "the class table has no row " #Name); \
    static_assert(ClassTableBaseID(kClassID) == BaseName::kClassID, "the class table gives " #Name " another base than " #BaseName); \
    int GetClassID() const override { return kClassID; }

// How an object is being created. The loading thread produces objects that the
// main thread registers later; callers already holding the object mutex say so.
enum ObjectCreationMode : int
{
    kCreateObjectDefault = 0,
    kCreateObjectFromNonMainThread = 1,
    kCreateObjectDefaultNoLock = 2,
};

// Why AwakeFromLoad runs.
enum AwakeFromLoadMode : int
{
    kDefaultAwakeFromLoad = 0,
    kDidLoadFromDisk = 3,
    kInstantiateOrCreateFromCodeAwakeFromLoad = 4,
    kActivateAwakeFromLoad = 8,
};

enum HideFlags : int
{
    kHideFlagsNone = 0,
    kHideInHierarchy = 1,
    kHideInInspector = 2,
    kDontSave = 4,
    kNotEditable = 8,
    kHideAndDontSave = 13,
};

// Event code sent to listeners just before the object leaves the instance-ID map.
enum { kWillDestroyEvent = 2 };

using ObjectEventCallback = void (*)(void* userData, Object* sender, int eventCode);
using ObjectFactoryFunction = Object* (*)(MemoryLabel label, ObjectCreationMode mode);
using ClassCallbackFunction = void (*)();

// One registered engine class.
struct ClassRecord
{
    const ClassRecord* base = nullptr;
    ObjectFactoryFunction factory = nullptr;
    int classID = 0;
    const char* name = "";
    int size = 0;
    bool isAbstract = false;
    // Produced as a stand-in: the class's own code is not in this process,
    // so its objects are plain components of its identity.
    bool isStandIn = false;
};

// The four per-class callbacks recorded before registration runs.
struct ClassCallbacks
{
    ClassCallbackFunction registerClass = nullptr;
    ClassCallbackFunction initialize = nullptr;
    ClassCallbackFunction postInitialize = nullptr;
    ClassCallbackFunction cleanup = nullptr;
};

// Records the callbacks of one class ID; a second record for the same ID is
// reported and replaces the first.
void ClassID(int classID, ClassCallbackFunction registerClass, ClassCallbackFunction initialize,
    ClassCallbackFunction postInitialize, ClassCallbackFunction cleanup);

// Number of class IDs once registration is done: IDs 0 .. kClassCount-1.
constexpr int kClassCount = 236;

// The derivation matrix and the stand-in set as bits, copied from the class
// tables once they are built (all zero before and after): every internal
// call asks both, so the answers are read in place.
namespace ClassTableBits
{
constexpr size_t kDerivationWords = (size_t(kClassCount) * size_t(kClassCount) + 31) / 32;
constexpr size_t kClassWords = (size_t(kClassCount) + 31) / 32;
extern uint32_t g_Derivation[kDerivationWords];
extern uint32_t g_StandIn[kClassWords];
} // namespace ClassTableBits

inline bool IsDerivedFrom(int classID, int baseClassID)
{
    if (unsigned(classID) >= unsigned(kClassCount) || unsigned(baseClassID) >= unsigned(kClassCount))
        return false;
    const size_t bit = size_t(classID) * size_t(kClassCount) + size_t(baseClassID);
    return (ClassTableBits::g_Derivation[bit >> 5] >> (bit & 31)) & 1u;
}
// Whether the class's objects are stand-ins (its own code not registered):
// no object of it may be taken as an object of its C++ class.
inline bool IsStandInClass(int classID)
{
    if (unsigned(classID) >= unsigned(kClassCount))
        return false;
    return (ClassTableBits::g_StandIn[size_t(classID) >> 5] >> (size_t(classID) & 31)) & 1u;
}

// Set while script callbacks run from places where components must not vanish.
void SetImmediateDestroyForbidden(bool forbidden);
bool GetImmediateDestroyForbidden();

// Root of every engine object.
class Object
{
public:
    static constexpr int kClassID = 0;
    static constexpr uint32_t kMemLabelMask = 0x1FFFu;
    static constexpr uint32_t kTemporaryMarkBit = 1u << 14;
    static constexpr int kHideFlagsShift = 15;
    static constexpr uint32_t kHideFlagsMask = 0xFu << kHideFlagsShift;
    static constexpr uint32_t kPersistentBit = 1u << 19;
    static constexpr int kClassIDShift = 20;

    explicit Object(MemoryLabel label);
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    virtual bool ReleaseMainThreadResources();
    virtual void AwakeFromLoad(int awakeMode);
    virtual void AwakeOnLoadingThread();
    virtual void CheckConsistency();
    virtual void Reset();
    virtual void ResetFromContext();
    virtual const char* GetName() const;
    virtual void SetName(const char* name);
    virtual bool IsCollectorLeaf() const;
    virtual void SetHideFlags(int flags);
    virtual int GetMemoryUsage() const;
    virtual int GetClassID() const;
    virtual bool HasInstanceSpecificLayout() const;
    // Field visits, one per transfer kind; each class calls its base first,
    // then its own fields.
#define TEVLO_OBJECT_TRANSFER_(Kind, ...) virtual void Transfer(Kind& transfer);
    TEVLO_TRANSFER_KINDS(TEVLO_OBJECT_TRANSFER_)
#undef TEVLO_OBJECT_TRANSFER_

    int GetInstanceID() const { return m_InstanceID; }
    MemoryLabel GetMemoryLabel() const { return MemoryLabel(m_Bits & kMemLabelMask); }
    // Valid once the instance ID was assigned; no virtual call.
    int GetCachedClassID() const { return int(m_Bits >> kClassIDShift); }
    const char* GetClassName() const;
    int GetHideFlags() const { return int((m_Bits & kHideFlagsMask) >> kHideFlagsShift); }
    bool IsPersistent() const { return (m_Bits & kPersistentBit) != 0; }
    void SetIsPersistent(bool persistent);
    bool GetTemporaryMark() const { return (m_Bits & kTemporaryMarkBit) != 0; }
    void SetTemporaryMark(bool mark);
    uint32_t GetPackedWord() const { return m_Bits; }
    bool IsDerivedFromClassID(int baseClassID) const { return IsDerivedFrom(GetCachedClassID(), baseClassID); }

    // Listeners, newest first.
    void AddEvent(ObjectEventCallback callback, void* userData);
    void RemoveEvent(ObjectEventCallback callback, void* userData);
    bool HasEvent(ObjectEventCallback callback, void* userData) const;
    void InvokeEvent(int eventCode);

    // Managed wrapper link (see ScriptingObjectHooks.h).
    void SetManagedWrapper(void* wrapper);
    void* GetManagedWrapper() const { return m_ManagedWrapper; }
    uint32_t GetGCHandle() const { return m_GCHandle; }

    // Destruction.
    static void DestroyImmediate(Object* object);
    static void DeleteObjectNoLock(Object* object);
    static void DeleteObjectWithoutUnregister(Object* object);
    void UnregisterInstanceID();
    // Grows by one with every object deleted. Code that runs handlers over an
    // object compares it before and after, and looks the object up again only
    // when something was deleted meanwhile.
    static unsigned GetDeletedObjectSerial() { return s_DeletedObjectSerial.load(std::memory_order_relaxed); }
    static inline std::atomic<unsigned> s_DeletedObjectSerial{0};

    // Instance IDs and the map (InstanceIDMap.cpp).
    static void LockObjectCreation();
    static void UnlockObjectCreation();
    static void AssignRunTimeInstanceID(Object* object);
    static void AssignRunTimeInstanceIDNoLock(Object* object);
    static void RegisterInstanceID(Object* object);
    static void RegisterInstanceIDNoLock(Object* object);
    static void CacheClassIDAndRegister(Object* object);
    static Object* FindObjectByInstanceID(int instanceID);
    static Object* FindObjectByInstanceIDLocked(int instanceID);
    static bool IsInstanceIDAvailable(int instanceID);
    static void FilterLoadedInstanceIDs(int* instanceIDs, int count);
    static void ResetRunTimeInstanceIDCounter();
    static size_t GetLoadedObjectCount();
    // Stores the ID and caches the class ID; registers nothing.
    void SetInstanceID(int instanceID);
    void CacheClassID();

    // Class registry (ClassRegistry.cpp).
    static void RegisterClass(int classID, int baseClassID, const char* name, int size, ObjectFactoryFunction factory, bool isAbstract);
    // Marks a registered class as produced by a stand-in factory.
    static void MarkStandInClass(int classID);
    // A class whose code lives above the object model is registered from its
    // class table row with the factory its layer recorded through
    // RegisterEngineClasses (RegisterAllClasses.h), the only way to supply one.
    static const ClassRecord* GetClassRecord(int classID);
    static const ClassCallbacks* GetClassCallbacks(int classID);
    static const char* ClassIDToString(int classID);
    static int StringToClassID(const char* name);
    static int StringToClassIDOfString(const std::string& name);
    static int GetSuperClassID(int classID);
    static bool IsClassAbstract(int classID);
    static void FindAllDerivedClasses(int baseClassID, std::vector<int>& output, bool onlyNonAbstract);
    static int FindAllDerivedObjectIDs(int classID, std::vector<int>* output, bool sort);
    static int FindObjectsOfType(int classID, std::vector<Object*>* output, bool sort);
    // Every live object in map order with its instance ID and its packed word
    // (GetPackedWord: class ID, persistence, hide flags), read in one pass, so
    // that a walk over all objects need not touch them again.
    struct LiveObject
    {
        Object* object;
        uint32_t packedWord;
        int32_t instanceID;
    };
    using LiveObjectList = std::vector<LiveObject, StlAllocatorWithLabel<LiveObject, kMemTempAlloc>>;
    static void CollectLiveObjects(LiveObjectList& output);
    static void RegisterClassesAndBuildTables();
    static bool AreClassTablesBuilt();
    static void InitializeAllClasses();
    static void PostInitializeAllClasses();
    static void CleanupAllClasses();
    static Object* Produce(int classID, int instanceID, MemoryLabel label, ObjectCreationMode mode);

private:
    struct EventEntry;
    // Tells the listeners that the object goes away and frees their entries.
    void InvokeAndClearEvents();

    int m_InstanceID;
    uint32_t m_Bits;
    EventEntry* m_EventIndex;
    uint32_t m_GCHandle;
    void* m_ManagedWrapper;
};

// Factory helper for a concrete class T with constructor T(MemoryLabel, ObjectCreationMode).
template<class T>
Object* ProduceObjectOfClass(MemoryLabel label, ObjectCreationMode mode)
{
    void* storage = AllocateWithLabel(sizeof(T), TevloAlignOf(alignof(T)), label, kAllocateOptionNone, __FILE__, __LINE__);
    return new (storage) T(label, mode);
}

// Equality of two managed wrappers as scripts see it.
bool CompareBaseObjects(void* lhsWrapper, void* rhsWrapper);

// Resolves an instance ID the way object references do on the main thread:
// the map, then a load through the persistent manager.
Object* InstanceIDToObject(int instanceID);
Object* LoadPersistentObject(int instanceID);
Object* FindOrLoadObjectFromAnyThread(int instanceID);

template<class T>
T* InstanceIDToObjectOfClass(int instanceID)
{
    Object* o = InstanceIDToObject(instanceID);
    return (o != nullptr && o->IsDerivedFromClassID(T::kClassID) && !IsStandInClass(T::kClassID)) ? static_cast<T*>(o) : nullptr;
}
