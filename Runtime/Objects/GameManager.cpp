/*
 * Keeps a fixed table with one slot per engine singleton and fills it from a data file, from
 * objects already alive, or by making managers with default values. InitializeManagerTable
 * resolves the class ID of each slot and has to run before the loaders. Global managers come in
 * through PreloadGlobalManagers and LoadOrCreateGlobalManagers, and InstallLoadedManagers rebuilds
 * the whole table from what is alive. The table holds bare pointers, so destruction has to clear
 * slots.
 */
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/LoadedObjectAwakeQueue.h"
#include "Runtime/Objects/PersistentObjectHooks.h"
#include <algorithm>
#include <map>

namespace
{
// The class IDs are all 0 until InitializeManagerTable runs, and 0 is not the -1 by which the
// loaders recognise an unregistered class.
ManagerTable g_ManagerTable;
GameManagerFileHooks g_FileHooks;

// Indexed by ManagerSlot, so the order must match that enum: the first 17 entries are global
// managers, the last 5 level managers.
const char* const kSlotClassNames[kManagerCount] = {
    "PlayerSettings",
    "InputManager",
    "TagManager",
    "AudioManager",
    "ScriptMapper",
    "MonoManager",
    "GraphicsSettings",
    "TimeManager",
    "DelayedCallManager",
    "PhysicsManager",
    "BuildSettings",
    "QualitySettings",
    "ResourceManager",
    "NetworkManager",
    "MasterServerInterface",
    "NavMeshLayers",
    "Physics2DSettings",
    "SceneSettings",
    "RenderSettings",
    "HaloManager",
    "LightmapSettings",
    "NavMeshSettings",
};

// Preloaded before anything else can run: what start-up without graphics needs.
const int kPreloadSlots[] = {kPlayerSettingsSlot, kInputManagerSlot, kBuildSettingsSlot, kGraphicsSettingsSlot, kQualitySettingsSlot};

// Gives the new manager its default values before it wakes. Null comes back when the class cannot
// be produced; after LoadOrCreateGlobalManagers such a slot is reported as missing by
// CollectGlobalManagers.
Object* CreateManagerFromCode(int classID)
{
    Object* manager = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (manager == nullptr)
        return nullptr;
    manager->Reset();
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    manager->SetName(Object::ClassIDToString(classID));
    return manager;
}

void CollectLiveManagers(std::vector<Object*>& output)
{
    Object::FindObjectsOfType(GameManager::kClassID, &output, false);
}
}

// ---------------------------------------------------------------------------
// Manager classes

GameManager::GameManager(MemoryLabel label, ObjectCreationMode)
    : Object(label)
{
}

GameManager::~GameManager()
{
    // The search goes on after a match: CollectGlobalManagers matches by derivation, so one object
    // can sit in two slots.
    for (Object*& slot : g_ManagerTable.managers)
        if (slot == this)
            slot = nullptr;
}

GlobalGameManager::GlobalGameManager(MemoryLabel label, ObjectCreationMode mode)
    : GameManager(label, mode)
{
}

LevelGameManager::LevelGameManager(MemoryLabel label, ObjectCreationMode mode)
    : GameManager(label, mode)
{
}

StandInGlobalGameManager::StandInGlobalGameManager(MemoryLabel label, ObjectCreationMode mode, int classID)
    : GlobalGameManager(label, mode)
    , m_StandInClassID(classID)
{
}

StandInLevelGameManager::StandInLevelGameManager(MemoryLabel label, ObjectCreationMode mode, int classID)
    : LevelGameManager(label, mode)
    , m_StandInClassID(classID)
{
}

// ---------------------------------------------------------------------------
// Table

ManagerTable& GetManagerTable()
{
    return g_ManagerTable;
}

const char* GetManagerSlotClassName(int slot)
{
    return slot >= 0 && slot < kManagerCount ? kSlotClassNames[slot] : "";
}

void ManagerTable::CollectLevelManagerIDs(std::vector<int>& output) const
{
    for (Object* manager : managers)
        if (manager != nullptr && manager->IsDerivedFromClassID(LevelGameManager::kClassID))
            output.push_back(manager->GetInstanceID());
}

void InitializeManagerTable()
{
    for (int slot = 0; slot < kManagerCount; ++slot)
        g_ManagerTable.classIDs[slot] = -1;
    for (int slot = 0; slot < kManagerCount; ++slot)
        g_ManagerTable.classIDs[slot] = Object::StringToClassID(kSlotClassNames[slot]);
}

void DestroyLevelManagers()
{
    std::vector<int, StlAllocatorWithLabel<int, kMemDynamicArray>> ids;
    std::vector<int> collected;
    g_ManagerTable.CollectLevelManagerIDs(collected);
    ids.assign(collected.begin(), collected.end());
    // The IDs are gathered beforehand because each destructor empties slots of the table. Each is
    // turned into an object only when its turn comes.
    for (int id : ids)
        DestroyObjectChecked(Object::FindObjectByInstanceID(id), false);
}

void ReleaseManagersForShutdown()
{
    const PersistentObjectHooks& hooks = GetPersistentObjectHooks();
    for (int slot = kManagerCount - 1; slot >= 1; --slot)
    {
        Object* manager = g_ManagerTable.managers[slot];
        if (manager == nullptr)
            continue;
        if (manager->IsPersistent() && hooks.makeObjectUnpersistent != nullptr)
            hooks.makeObjectUnpersistent(manager->GetInstanceID(), 0);
        Object::LockObjectCreation();
        Object::DeleteObjectNoLock(manager);
        Object::UnlockObjectCreation();
        g_ManagerTable.SetManager(slot, nullptr);
    }
}

// ---------------------------------------------------------------------------
// Loading

void SetGameManagerFileHooks(const GameManagerFileHooks& hooks)
{
    g_FileHooks = hooks;
}

void CollectManagerObjectIDsInFile(const char* path, ManagerFileList& output)
{
    output.clear();
    if (g_FileHooks.collectManagerObjectIDsInFile != nullptr)
        g_FileHooks.collectManagerObjectIDsInFile(path, output);
    // FindManagerObjectInFile does a binary search, which needs this order. The sort is stable, so
    // duplicates of a class keep the hook's order and the first one wins: (30, 5), (11, 2), (30,
    // 7) becomes (11, 2), (30, 5), (30, 7), and a lookup of class 30 gives instance 5.
    std::stable_sort(output.begin(), output.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

Object* FindManagerObjectInFile(const ManagerFileList& list, int classID)
{
    auto it = std::lower_bound(list.begin(), list.end(), classID, [](const auto& entry, int id) { return entry.first < id; });
    if (it == list.end() || it->first != classID)
        return nullptr;
    return InstanceIDToObject(it->second);
}

void PreloadGlobalManagers(std::string& error, const char* path)
{
    error.clear();
    ManagerFileList list;
    CollectManagerObjectIDsInFile(path, list);
    for (int i = 0; i < int(sizeof(kPreloadSlots) / sizeof(kPreloadSlots[0])); ++i)
    {
        int slot = kPreloadSlots[i];
        int classID = g_ManagerTable.classIDs[slot];
        Object* manager = classID >= 0 ? FindManagerObjectInFile(list, classID) : nullptr;
        g_ManagerTable.SetManager(slot, manager);
        // An unregistered class, a class missing from the file and an object of the wrong class
        // all end the preload here. Without build settings the text names #10 and i=2, and the
        // slots for graphics and quality settings are not visited.
        if (manager == nullptr || !manager->IsDerivedFromClassID(classID))
        {
            char text[128];
            std::snprintf(text, sizeof(text), "Could..... not preload global game manager #%i   i=%i", slot, i);
            error = text;
            return;
        }
    }
}

void LoadOrCreateGlobalManagers(std::string& error, const char* path)
{
    error.clear();
    ManagerFileList list;
    CollectManagerObjectIDsInFile(path, list);
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        int classID = g_ManagerTable.classIDs[slot];
        if (classID == -1)
        {
            g_ManagerTable.SetManager(slot, nullptr);
            continue;
        }
        Object* manager = FindManagerObjectInFile(list, classID);
        if (manager == nullptr)
        {
            manager = CreateManagerFromCode(classID);
            ConsolePrintf("Loading manager failed, creating from code %d\n", classID);
        }
        g_ManagerTable.SetManager(slot, manager);
    }

    std::string collectError;
    // Rebuilds the table just filled from the live objects, which brings out duplicates that the
    // loop above cannot see, since it takes one object per class.
    CollectGlobalManagers(collectError);
    if (!collectError.empty())
    {
        error = "PlayerLoadGlobalManagers: " + collectError + "\n";
        return;
    }
    if (g_FileHooks.ensureMinimumInstanceID != nullptr)
        g_FileHooks.ensureMinimumInstanceID();
    else
        Object::ResetRunTimeInstanceIDCounter();
}

// Appends to the error text without clearing it, so the caller passes an empty string. A slot is
// filled only when exactly one live object is of its class or derives from it. Two live
// TimeManager objects leave slot 7 empty and add an error; a missing or doubled level manager
// leaves its slot empty with no error.
void CollectGlobalManagers(std::string& error)
{
    std::vector<Object*> live;
    CollectLiveManagers(live);
    for (int slot = 0; slot < kManagerCount; ++slot)
    {
        g_ManagerTable.SetManager(slot, nullptr);
        int classID = g_ManagerTable.classIDs[slot];
        if (classID == -1)
            continue;
        Object* found = nullptr;
        int count = 0;
        for (Object* object : live)
        {
            if (object->IsDerivedFromClassID(classID))
            {
                found = object;
                ++count;
            }
        }
        if (count == 1)
            g_ManagerTable.SetManager(slot, found);
        else if (slot < kGlobalManagerCount && count == 0)
            error += std::string(" Missing ") + kSlotClassNames[slot];
        else if (slot < kGlobalManagerCount && count > 1)
            error += std::string(" Too many instances of ") + kSlotClassNames[slot];
    }
}

void InstallLoadedManagers(LoadedObjectAwakeQueue& queue)
{
    // Waking comes before the live managers are gathered, so the list reflects managers that an
    // awake creates or destroys.
    queue.AwakeBucket(0, kDidLoadFromDisk);
    queue.ClearBucket(0);

    std::vector<Object*> live;
    CollectLiveManagers(live);
    std::map<int, std::vector<Object*>> byClass;
    // Grouped by exact class, unlike CollectGlobalManagers, where an object of a derived class
    // counts as well.
    for (Object* object : live)
        byClass[object->GetCachedClassID()].push_back(object);
    // Addresses differ from run to run; instance IDs make the choice repeatable.
    for (auto& entry : byClass)
        std::sort(entry.second.begin(), entry.second.end(),
            [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });

    for (int slot = 0; slot < kManagerCount; ++slot)
    {
        g_ManagerTable.SetManager(slot, nullptr);
        int classID = g_ManagerTable.classIDs[slot];
        if (classID == -1)
            continue;
        auto it = byClass.find(classID);
        if (it != byClass.end() && !it->second.empty())
        {
            if (it->second.size() > 1)
            {
                std::string text = std::string("Multiple managers are loaded of type: ") + kSlotClassNames[slot];
                LogMessage(text.c_str(), 0, "", __LINE__, kLogModeError, 0, 0);
            }
            // With duplicates the lowest instance ID wins: of 12 and 40, 12 takes the slot. The
            // others stay alive outside the table.
            g_ManagerTable.SetManager(slot, it->second.front());
            continue;
        }
        // Applies to level slots too, so a scene loaded without render settings gets them at
        // default values.
        g_ManagerTable.SetManager(slot, CreateManagerFromCode(classID));
    }
}
