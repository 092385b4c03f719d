#pragma once
#include <set>
#include <string>
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TreeDatabase.h"

class GameObject;

// What a change of terrain data touches; sent to the users with
// "OnTerrainChanged".
enum TerrainChangedFlags : int
{
    kTerrainNoChange = 0,
    kTerrainHeightmap = 1,
    kTerrainTreeInstances = 2,
    kTerrainDelayedHeightmapUpdate = 4,
    kTerrainFlushEverythingImmediately = 8,
    kTerrainRemoveDirtyDetailsImmediately = 16,
    kTerrainWillBeDestroyed = 256,
};

// The asset a terrain is made of: heightmap, splat, detail and tree
// databases, shared by every terrain and terrain collider that names it. It
// keeps the game objects that use it and tells them of changes.
class TerrainData : public NamedObject
{
public:
    TEVLO_CLASS(TerrainData, NamedObject)
    TerrainData(MemoryLabel label, ObjectCreationMode mode);
    ~TerrainData() override;
    TerrainData(const TerrainData&) = delete;
    TerrainData& operator=(const TerrainData&) = delete;

    void AwakeFromLoad(int awakeMode) override;
    void AwakeOnLoadingThread() override;
    void CheckConsistency() override;
    TEVLO_DECLARE_TRANSFERS();

    // The user set holds instance IDs (0 for no game object).
    void AddUser(GameObject* gameObject);
    int RemoveUser(GameObject* gameObject);
    bool HasUser(GameObject* gameObject) const;
    // Sends "OnTerrainChanged" with `flags` to every live user, in ascending
    // instance-ID order; users that are gone are skipped and kept.
    void NotifyUsers(int flags);
    const std::set<int>& GetUsers() const { return m_Users; }

    // The flat 17 × 17 terrain with no layers, details or trees.
    void MakeEmpty();
    // Why the last read was refused; empty when it was accepted. Reported
    // once, after load.
    const std::string& GetLoadError() const { return m_LoadError; }

    SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
    TreeDatabase& GetTreeDatabase() { return m_TreeDatabase; }
    DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }
    Heightmap& GetHeightmap() { return m_Heightmap; }
    const Heightmap& GetHeightmap() const { return m_Heightmap; }

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    void FinishRead(bool truncated);
    // Main thread: lets go of the source pixels the loading thread held.
    void ReleaseHeldSources();

    SplatDatabase m_SplatDatabase;
    TreeDatabase m_TreeDatabase;
    DetailDatabase m_DetailDatabase;
    Heightmap m_Heightmap;
    std::set<int> m_Users;
    std::string m_LoadError;
    bool m_LoadErrorReported = true;
    // The textures whose pixels the loading thread's base map held.
    HeldTextureIDs m_HeldSources;
};
