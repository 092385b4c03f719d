// Mark and sweep over the instance-ID map. Scene objects are never candidates:
// their components are roots and their game objects and transforms are left
// out, so only assets (and persistent prefab hierarchies) can be unloaded.
#include "Runtime/Objects/GarbageCollectSharedAssets.h"
#include "Runtime/Core/Hash.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ScriptingObjectHooks.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include <chrono>
#include <sparsehash/dense_hash_map>
#include <utility>
#include <vector>

namespace
{
constexpr int kMonoBehaviourClassID = 114;
constexpr int kAssetBundleClassID = 142;
// A packed word holds the class ID in its low 29 bits and three flags above it, so a marked
// persistent object of class 114 is 114 | 1<<29 | 1<<30. ClassID() must mask, since comparing raw
// bits with a class ID fails once a flag is set.
constexpr uint32_t kClassIDMask = (1u << 29) - 1;
constexpr uint32_t kMarkedBit = 1u << 29;
constexpr uint32_t kPersistentBit = 1u << 30;
// Set while the live objects are sorted out, for those with the DontSave hide flag.
constexpr uint32_t kDontSaveBit = 1u << 31;
// Caps the direct table at 64000 ints. One live object with a larger ID sends every ID to the hash
// map instead.
constexpr int kLargestDirectInstanceID = 63999;
// Bits of the collector's transfer flags that no transfer tests; they pass
// through unchanged so that a transfer may tell a collection apart.
constexpr uint32_t kCollectorTransferFlags = 0x2002000;

struct UnloadReferencesEntry
{
    int classID;
    UnloadReferencesFunction references;
};
constexpr int kMaxUnloadReferenceClasses = 16;
UnloadReferencesEntry g_UnloadReferences[kMaxUnloadReferenceClasses];
int g_UnloadReferenceCount = 0;

UnloadUnusedAssetsHooks g_Hooks;

template<class T>
using TempVector = std::vector<T, StlAllocatorWithLabel<T, kMemTempAlloc>>;

using IndexMap = google::dense_hash_map<int, int, IntegerHash, std::equal_to<int>, StlAllocatorWithLabel<std::pair<const int, int>, kMemTempAlloc>>;

// Leaf objects get marked but never go on the mark stack, so nothing they refer to is kept alive
// through them. Adding a class here that holds references to assets would let those assets be
// deleted while in use. Class 142 is both a root and a leaf: it stays itself but keeps nothing
// else.
bool IsLeafClass(int classID)
{
    switch (classID)
    {
        case 27: case 28: case 43: case 115: case 117: case 158: case 171: case 78:
        case 84: case 89: case 94: case 142: case 147: case 149: case 150:
            return true;
        default:
            return false;
    }
}

double ElapsedMilliseconds(std::chrono::steady_clock::time_point start)
{
    auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    return double(nanoseconds) * 1e-6;
}

// The methods must run in order: FindLiveObjects fills the array and pushes the roots,
// CreateObjectMapping indexes the rest by instance ID, MarkObjects drains the stack, and
// CollectUnmarked reads what is left. The mapping and the stack both store positions in m_Objects,
// so the array may not be reordered or shrunk once the mapping exists. Entries hold raw pointers,
// so no listed object may be destroyed before marking ends.
class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    // The instance ID is kept beside the pointer (in what was padding), so the
    // later walks over all entries read this array only, not the objects.
    struct Entry
    {
        Object* object;
        uint32_t bits;
        int32_t instanceID;
        int ClassID() const { return int(bits & kClassIDMask); }
        bool IsMarked() const { return (bits & kMarkedBit) != 0; }
        bool IsPersistent() const { return (bits & kPersistentBit) != 0; }
    };

    GenericSlowGarbageCollector()
        : m_Transfer(kCollectorTransferFlags, false)
    {
        m_Transfer.SetGenerateIDFunctor(this);
        // dense_hash_map needs its empty key before the first insertion. Both keys are reserved by
        // this and cannot be stored as instance IDs.
        m_Hashed.set_empty_key(-1);
        m_Hashed.set_deleted_key(-2);
    }

    // Called for the references a transfer visits. Returning the ID unchanged makes the remapping
    // an identity, so the walk marks objects without altering their references.
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
    {
        MarkInstanceID(instanceID);
        return instanceID;
    }

    void FindLiveObjects()
    {
        // Class, persistence and hide flags of every object, from one read of
        // each: the objects of a large scene lie scattered over the heap, and
        // nearly every read of one is a miss to memory.
        Object::LiveObjectList live;
        Object::CollectLiveObjects(live);
        m_Objects.reserve(live.size());
        for (const Object::LiveObject& object : live)
        {
            const uint32_t word = object.packedWord;
            uint32_t bits = (word >> Object::kClassIDShift) & kClassIDMask;
            if ((word & Object::kPersistentBit) != 0)
                bits |= kPersistentBit;
            if ((((word & Object::kHideFlagsMask) >> Object::kHideFlagsShift) & kDontSave) != 0)
                bits |= kDontSaveBit;
            m_Objects.push_back(Entry{object.object, bits, object.instanceID});
        }
        size_t i = 0;
        while (i < m_Objects.size())
        {
            Entry& entry = m_Objects[i];
            Object& object = *entry.object;
            int classID = entry.ClassID();
            // Scene game objects and transforms leave the array here, so a later reference to one
            // finds no index and marking stops there.
            if (!entry.IsPersistent() && (IsDerivedFrom(classID, GameObject::kClassID) || IsDerivedFrom(classID, Transform::kClassID)))
            {
                // Fills the gap with the last entry and leaves i alone, because the moved entry
                // has not been examined yet. With five entries and a removal at 2, entry 4 moves
                // to 2, the size becomes 4 and position 2 is tested again. Root indices already on
                // the stack are below i, so they stay valid.
                entry = m_Objects.back();
                m_Objects.pop_back();
                continue;
            }
            const bool root = IsRoot(object, entry);
            // IsRoot has to read the DontSave bit first; after that it has no further use.
            entry.bits &= ~kDontSaveBit;
            if (root)
                MarkEntry(i);
            ++i;
        }
    }

    void CreateObjectMapping()
    {
        int largest = 0;
        for (const Entry& entry : m_Objects)
            largest = std::max(largest, entry.instanceID);
        if (largest <= kLargestDirectInstanceID)
            m_Direct.assign(size_t(largest) + 1, -1);
        for (size_t i = 0; i < m_Objects.size(); ++i)
        {
            // Roots are already marked and stacked, so they need no mapping: a lookup that misses
            // them has the same effect as finding a marked entry.
            if (m_Objects[i].IsMarked())
                continue;
            int id = m_Objects[i].instanceID;
            // With a largest ID of 120 the table has 121 slots; ID 120 goes into it, while -40
            // goes to the hash map. FindIndex repeats this test and must stay in step with it.
            if (id > 0 && !m_Direct.empty())
                m_Direct[size_t(id)] = int(i);
            else
                m_Hashed[id] = int(i);
        }
    }

    void MarkObjects(bool includeManagedReferences)
    {
        ManagerTable& table = GetManagerTable();
        // Managers are marked through their IDs, so this has to follow CreateObjectMapping.
        for (int slot = 0; slot < kManagerCount; ++slot)
            if (Object* manager = table.GetManagerIfExists(slot))
                MarkInstanceID(manager->GetInstanceID());

        const bool managed = includeManagedReferences && g_Hooks.livenessBegin != nullptr;
        if (managed)
        {
            // The walk over statics comes before the loop so that objects it reports are on the
            // stack in time. Anything first reported during livenessEnd would be marked, but its
            // own references would no longer be followed.
            m_LivenessState = g_Hooks.livenessBegin(int(m_Objects.size() * 2), &FoundManagedObjects, this);
            if (g_Hooks.livenessFromStatics != nullptr)
                g_Hooks.livenessFromStatics(m_LivenessState);
        }
        // An explicit stack keeps long reference chains off the call stack. MarkEntry pushes an
        // object at most once, so cycles end. The index is popped before Traverse, which may push
        // and reallocate the stack.
        while (!m_MarkStack.empty())
        {
            int index = m_MarkStack.back();
            m_MarkStack.pop_back();
            Traverse(*m_Objects[size_t(index)].object, managed);
        }
        if (managed && g_Hooks.livenessEnd != nullptr)
            g_Hooks.livenessEnd(m_LivenessState);
        m_LivenessState = nullptr;
    }

    // Instance IDs of everything unmarked, and of the unmarked script components.
    void CollectUnmarked(TempVector<int>& all, TempVector<int>& scripts) const
    {
        for (const Entry& entry : m_Objects)
        {
            if (entry.IsMarked())
                continue;
            int id = entry.instanceID;
            // A script component's ID goes into both lists: one drives the notification, the other
            // the deletion.
            all.push_back(id);
            if (entry.ClassID() == kMonoBehaviourClassID)
                scripts.push_back(id);
        }
    }

private:
    static void FoundManagedObjects(void* const* managedObjects, int count, void* userData)
    {
        auto* self = static_cast<GenericSlowGarbageCollector*>(userData);
        const ScriptingObjectHooks& hooks = GetScriptingObjectHooks();
        if (hooks.getInstanceID == nullptr)
            return;
        for (int i = 0; i < count; ++i)
            if (managedObjects[i] != nullptr)
                self->MarkInstanceID(hooks.getInstanceID(managedObjects[i]));
    }

    // Persistent components are not roots by their class alone. A class 114 object without a game
    // object is not one either; it survives only if it is reached or has DontSave. The object
    // itself is read for class 114 only, which spares a memory access for the others.
    static bool IsRoot(Object& object, const Entry& entry)
    {
        int classID = entry.ClassID();
        if (!entry.IsPersistent() && IsDerivedFrom(classID, Component::kClassID))
        {
            if (classID != kMonoBehaviourClassID)
                return true;
            if (static_cast<Component&>(object).GetGameObjectPtr() != nullptr)
                return true;
        }
        if (classID == kAssetBundleClassID)
            return true;
        return (entry.bits & kDontSaveBit) != 0;
    }

    // Returns -1 for a null reference, an ID outside the table, a dropped scene object or a root.
    // Callers treat all of these as nothing to do.
    int FindIndex(int instanceID) const
    {
        if (instanceID == 0)
            return -1;
        if (instanceID > 0 && !m_Direct.empty())
            return size_t(instanceID) < m_Direct.size() ? m_Direct[size_t(instanceID)] : -1;
        auto it = m_Hashed.find(instanceID);
        return it == m_Hashed.end() ? -1 : it->second;
    }

    void MarkEntry(size_t index)
    {
        Entry& entry = m_Objects[index];
        if (entry.IsMarked())
            return;
        // The bit is set before the object is traversed, so a reference back to it stops at the
        // test above.
        entry.bits |= kMarkedBit;
        if (!IsLeafClass(entry.ClassID()))
            m_MarkStack.push_back(int(index));
    }

    void MarkInstanceID(int instanceID)
    {
        int index = FindIndex(instanceID);
        if (index >= 0)
            MarkEntry(size_t(index));
    }

    void Traverse(Object& object, bool managed)
    {
        int classID = object.GetCachedClassID();
        if (classID == GameObject::kClassID)
        {
            GameObject& go = static_cast<GameObject&>(object);
            for (const GameObject::ComponentPair& pair : go.GetComponentContainer())
                MarkInstanceID(pair.component.GetInstanceID());
            return;
        }
        if (IsDerivedFrom(classID, Transform::kClassID))
        {
            Transform& transform = static_cast<Transform&>(object);
            MarkInstanceID(transform.GetGameObjectInstanceID());
            for (const ImmediatePtr<Transform>& child : std::as_const(transform).GetChildrenInternal())
                MarkInstanceID(child.GetInstanceID());
            // Following the parent as well as the children means that reaching any piece of a
            // persistent hierarchy keeps all of it: a marked child leads up to the root, which
            // leads down to the siblings.
            MarkInstanceID(std::as_const(transform).GetParentRef().GetInstanceID());
            return;
        }
        // With this hook set, a script component's fields do not go through the transfer. Unless
        // managed references are included, an asset held only by such a field is not reached from
        // here.
        if (classID == kMonoBehaviourClassID && g_Hooks.getScriptInstanceID != nullptr)
        {
            Component& component = static_cast<Component&>(object);
            MarkInstanceID(component.GetGameObjectInstanceID());
            MarkInstanceID(g_Hooks.getScriptInstanceID(component));
            if (managed && g_Hooks.livenessFromRoot != nullptr)
                g_Hooks.livenessFromRoot(component, m_LivenessState);
            return;
        }
        // Tested after the cases above, so a function registered for game objects or transforms is
        // never used, nor one for class 114 while the script hook is set.
        if (UnloadReferencesFunction references = GetUnloadReferences(classID))
        {
            references(object, &MarkFromList, this);
            return;
        }
        // Every other class: each object reference field goes through the functor.
        object.Transfer(m_Transfer);
    }

    static void MarkFromList(void* collector, int instanceID)
    {
        static_cast<GenericSlowGarbageCollector*>(collector)->MarkInstanceID(instanceID);
    }

    TempVector<Entry> m_Objects;
    // Empty means that every ID is in m_Hashed; otherwise only IDs of zero or below are there.
    TempVector<int> m_Direct;
    IndexMap m_Hashed;
    TempVector<int> m_MarkStack;
    ReferenceRemapTransfer m_Transfer;
    void* m_LivenessState = nullptr;
};
}

void SetUnloadUnusedAssetsHooks(const UnloadUnusedAssetsHooks& hooks) { g_Hooks = hooks; }

void RegisterUnloadReferences(int classID, UnloadReferencesFunction references)
{
    for (int i = 0; i < g_UnloadReferenceCount; ++i)
    {
        if (g_UnloadReferences[i].classID == classID)
        {
            // Replacing with null keeps the slot occupied, but lookups then return null and the
            // class goes back to its transfer.
            g_UnloadReferences[i].references = references;
            return;
        }
    }
    // Sixteen distinct classes fit. A further one is reported and ignored, so it is still followed
    // through its transfer.
    if (g_UnloadReferenceCount == kMaxUnloadReferenceClasses)
    {
        ErrorString("Too many classes with their own unloading references");
        return;
    }
    g_UnloadReferences[g_UnloadReferenceCount++] = UnloadReferencesEntry{classID, references};
}

UnloadReferencesFunction GetUnloadReferences(int classID)
{
    for (int i = 0; i < g_UnloadReferenceCount; ++i)
        if (g_UnloadReferences[i].classID == classID)
            return g_UnloadReferences[i].references;
    return nullptr;
}
const UnloadUnusedAssetsHooks& GetUnloadUnusedAssetsHooks() { return g_Hooks; }

void UnloadUnusedAssetsImmediate(bool includeManagedReferences)
{
    auto totalStart = std::chrono::steady_clock::now();
    const size_t liveBefore = Object::GetLoadedObjectCount();
    double findTime = 0.0;
    double mappingTime = 0.0;
    double markTime = 0.0;
    double deleteTime = 0.0;
    {
        // The scope frees the collector's temporary arrays before the stream hook runs.
        GenericSlowGarbageCollector collector;

        auto start = std::chrono::steady_clock::now();
        collector.FindLiveObjects();
        findTime = ElapsedMilliseconds(start);

        start = std::chrono::steady_clock::now();
        collector.CreateObjectMapping();
        mappingTime = ElapsedMilliseconds(start);

        start = std::chrono::steady_clock::now();
        collector.MarkObjects(includeManagedReferences);
        markTime = ElapsedMilliseconds(start);

        // The entry list was taken before marking, so an object loaded since has no entry and can
        // be neither marked nor collected.
        if (Object::GetLoadedObjectCount() != liveBefore)
            ErrorString("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.");

        start = std::chrono::steady_clock::now();
        TempVector<int> unmarked;
        TempVector<int> scripts;
        collector.CollectUnmarked(unmarked, scripts);
        // Every notification runs before the first deletion. Each ID is looked up afresh, so a
        // script that is gone by its turn is skipped.
        if (g_Hooks.willUnloadScriptComponent != nullptr)
            for (int id : scripts)
                if (Object* script = Object::FindObjectByInstanceID(id))
                    g_Hooks.willUnloadScriptComponent(static_cast<Component&>(*script));
        DeleteObjectsByInstanceID(unmarked.data(), int(unmarked.size()));
        deleteTime = ElapsedMilliseconds(start);
    }

    if (g_Hooks.unloadUnusedStreams != nullptr)
        g_Hooks.unloadUnusedStreams();

    const size_t liveNow = Object::GetLoadedObjectCount();
    // Both counts become int before subtracting, so a net growth prints as a negative number
    // instead of wrapping. From 5000 objects down to 4200 prints 800.
    ConsolePrintf("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n", int(liveBefore) - int(liveNow), int(liveNow));
    ConsolePrintf("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f ms)\n\n",
        ElapsedMilliseconds(totalStart), findTime, mappingTime, markTime, deleteTime);
}
