#pragma once
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"

class dtNavMesh;

// The per-scene manager naming the scene's navigation mesh; when it awakes
// the mesh goes into the crowd simulation.
class NavMeshSettings : public LevelGameManager
{
public:
    TEVLO_CLASS(NavMeshSettings, LevelGameManager)
    NavMeshSettings(MemoryLabel label, ObjectCreationMode mode);
    ~NavMeshSettings() override;
    void AwakeFromLoad(int awakeMode) override;
    TEVLO_DECLARE_TRANSFERS();

    // The class's life bounds the navigation manager's.
    static void InitializeClass();
    static void CleanupClass();

    void SetNavMesh(NavMesh* navMesh) { m_NavMesh = navMesh; }
    NavMesh* GetNavMeshAsset() const { return m_NavMesh.Get(); }
    // The asset's run-time mesh, or null.
    dtNavMesh* GetNavMesh() const;

    // Forwarders to the mesh's off-mesh connections; without a mesh they do
    // nothing and report failure.
    bool SetOffMeshConnectionUserId(unsigned int ref, unsigned int id);
    bool SetOffMeshConnectionActive(unsigned int ref, bool active);
    bool SetOffMeshConnectionCostOverride(unsigned int ref, float cost);

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);

    PPtr<NavMesh> m_NavMesh;
};

// The loaded scene's settings, or null.
NavMeshSettings* GetNavMeshSettingsIfExists();
