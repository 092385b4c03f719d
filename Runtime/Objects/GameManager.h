#pragma once
#include <string>
#include <utility>
#include <vector>
#include "Runtime/Objects/BaseObject.h"

class LoadedObjectAwakeQueue;

// Base of the engine's singletons. A manager's destructor empties every table
// slot that points at it, so a destroyed manager is never reachable.
class GameManager : public Object
{
public:
    TEVLO_CLASS(GameManager, Object)
    GameManager(MemoryLabel label, ObjectCreationMode mode);
    ~GameManager() override;

    virtual void OnPlayerQuit() {}
    virtual void OnFrameUpdate() {}
};

// Project-wide managers, stored in the main data file. A manager's name is its
// class name.
class GlobalGameManager : public GameManager
{
public:
    TEVLO_CLASS(GlobalGameManager, GameManager)
    GlobalGameManager(MemoryLabel label, ObjectCreationMode mode);
    const char* GetName() const override { return GetClassName(); }
    void SetName(const char*) override {}
};

// Per-scene managers, stored in every scene file.
class LevelGameManager : public GameManager
{
public:
    TEVLO_CLASS(LevelGameManager, GameManager)
    LevelGameManager(MemoryLabel label, ObjectCreationMode mode);
    const char* GetName() const override { return GetClassName(); }
    void SetName(const char*) override {}
};

enum ManagerSlot : int
{
    kPlayerSettingsSlot = 0,
    kInputManagerSlot = 1,
    kTagManagerSlot = 2,
    kAudioManagerSlot = 3,
    kScriptMapperSlot = 4,
    kMonoManagerSlot = 5,
    kGraphicsSettingsSlot = 6,
    kTimeManagerSlot = 7,
    kDelayedCallManagerSlot = 8,
    kPhysicsManagerSlot = 9,
    kBuildSettingsSlot = 10,
    kQualitySettingsSlot = 11,
    kResourceManagerSlot = 12,
    kNetworkManagerSlot = 13,
    kMasterServerInterfaceSlot = 14,
    kNavMeshLayersSlot = 15,
    kPhysics2DSettingsSlot = 16,
    kSceneSettingsSlot = 17,
    kRenderSettingsSlot = 18,
    kHaloManagerSlot = 19,
    kLightmapSettingsSlot = 20,
    kNavMeshSettingsSlot = 21,
    kGlobalManagerCount = 17,
    kManagerCount = 22,
};

// The live instance of each manager kind, and the class ID of each slot (-1
// for a class that is not registered in this build).
struct ManagerTable
{
    Object* managers[kManagerCount] = {};
    int classIDs[kManagerCount] = {};

    Object& GetManager(int slot) const { return *managers[slot]; }
    Object* GetManagerIfExists(int slot) const { return managers[slot]; }
    Object* GetManagerPtr(int slot) const { return managers[slot]; }
    bool HasManager(int slot) const { return managers[slot] != nullptr; }
    void SetManager(int slot, Object* manager) { managers[slot] = manager; }
    Object** GetManagerArray() { return managers; }
    // Instance IDs of the level managers in the table, in slot order.
    void CollectLevelManagerIDs(std::vector<int>& output) const;
};

ManagerTable& GetManagerTable();
const char* GetManagerSlotClassName(int slot);

void InitializeManagerTable();
void DestroyLevelManagers();
// Engine shutdown: deletes the managers from slot 21 down to slot 1; the
// player settings in slot 0 go with the last objects.
void ReleaseManagersForShutdown();

// (class ID, instance ID) of the global managers stored in one file, sorted by class ID.
using ManagerFileList = std::vector<std::pair<int, int>>;
void CollectManagerObjectIDsInFile(const char* path, ManagerFileList& output);
Object* FindManagerObjectInFile(const ManagerFileList& list, int classID);

void PreloadGlobalManagers(std::string& error, const char* path);
void LoadOrCreateGlobalManagers(std::string& error, const char* path);
void CollectGlobalManagers(std::string& error);
void InstallLoadedManagers(LoadedObjectAwakeQueue& queue);

// What the manager loaders ask of the persistent manager; without it no file
// holds any manager and the instance-ID bands stay as they are.
struct GameManagerFileHooks
{
    // Appends (class ID, instance ID) of every global manager stored in the file.
    void (*collectManagerObjectIDsInFile)(const char* path, ManagerFileList& output) = nullptr;
    void (*ensureMinimumInstanceID)() = nullptr;
};
void SetGameManagerFileHooks(const GameManagerFileHooks& hooks);

// A manager class whose own code is not in this build: it has the class's
// identity and nothing else, so the table can be completed from code.
class StandInGlobalGameManager : public GlobalGameManager
{
public:
    StandInGlobalGameManager(MemoryLabel label, ObjectCreationMode mode, int classID);
    int GetClassID() const override { return m_StandInClassID; }

private:
    int m_StandInClassID;
};

class StandInLevelGameManager : public LevelGameManager
{
public:
    StandInLevelGameManager(MemoryLabel label, ObjectCreationMode mode, int classID);
    int GetClassID() const override { return m_StandInClassID; }

private:
    int m_StandInClassID;
};

template<int ID>
Object* ProduceStandInGlobalManager(MemoryLabel label, ObjectCreationMode mode)
{
    void* storage = AllocateWithLabel(sizeof(StandInGlobalGameManager), TevloAlignOf(alignof(StandInGlobalGameManager)), label, kAllocateOptionNone, __FILE__, __LINE__);
    return new (storage) StandInGlobalGameManager(label, mode, ID);
}

template<int ID>
Object* ProduceStandInLevelManager(MemoryLabel label, ObjectCreationMode mode)
{
    void* storage = AllocateWithLabel(sizeof(StandInLevelGameManager), TevloAlignOf(alignof(StandInLevelGameManager)), label, kAllocateOptionNone, __FILE__, __LINE__);
    return new (storage) StandInLevelGameManager(label, mode, ID);
}
