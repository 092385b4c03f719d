/*
 * Feeds the scene's navigation mesh asset to the NavMeshManager and takes it out again. The class
 * callbacks create and destroy that manager, AwakeFromLoad loads the asset's mesh or unloads when
 * there is none, and the destructor unloads only its own mesh. The off-mesh connection calls go
 * straight to the asset's run-time mesh, which OffMeshLink reaches through
 * GetNavMeshSettingsIfExists.
 */
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/Core/NavMesh.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

NavMeshSettings::NavMeshSettings(MemoryLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode)
{
}

NavMeshSettings::~NavMeshSettings()
{
    // Only the settings whose mesh is simulated take it out: the settings a
    // scene load replaces may be destroyed after the new scene's awoke.
    if (NavMeshManager* manager = GetNavMeshManager())
        if (NavMesh* asset = m_NavMesh.Get())
            manager->UnloadIfCurrent(asset->GetNavMesh());
}

void NavMeshSettings::InitializeClass()
{
    CreateNavMeshManager();
}

void NavMeshSettings::CleanupClass()
{
    DestroyNavMeshManager();
}

void NavMeshSettings::AwakeFromLoad(int awakeMode)
{
    LevelGameManager::AwakeFromLoad(awakeMode);
    NavMeshManager* manager = GetNavMeshManager();
    if (manager == nullptr)
        return;
    if (NavMesh* asset = m_NavMesh.Get())
    {
        // Create comes before the two getters, whose results are what the manager is given to
        // simulate.
        asset->Create();
        manager->LoadNavMesh(asset->GetNavMesh(), asset->GetHeightMeshQuery());
    }
    else
    {
        // A scene without an asset must still unload, or the crowd would go on simulating the mesh
        // loaded before.
        manager->UnloadNavMesh();
        manager->LoadNavMesh(nullptr, nullptr);
    }
}

template<class TransferFunction>
void NavMeshSettings::TransferFields(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    transfer.Transfer(m_NavMesh, "m_NavMesh");
}

TEVLO_IMPLEMENT_TRANSFERS(NavMeshSettings);

dtNavMesh* NavMeshSettings::GetNavMesh() const
{
    NavMesh* asset = m_NavMesh.Get();
    return asset != nullptr ? asset->GetNavMesh() : nullptr;
}

bool NavMeshSettings::SetOffMeshConnectionUserId(unsigned int ref, unsigned int id)
{
    dtNavMesh* mesh = GetNavMesh();
    // True needs both a mesh and a success status, so a reference the mesh rejects is reported
    // just like a missing mesh.
    return mesh != nullptr && NavStatusSucceeded(mesh->setOffMeshConnectionUserId(ref, id));
}

bool NavMeshSettings::SetOffMeshConnectionActive(unsigned int ref, bool active)
{
    dtNavMesh* mesh = GetNavMesh();
    return mesh != nullptr && NavStatusSucceeded(mesh->setOffMeshConnectionActive(ref, active ? 1 : 0));
}

bool NavMeshSettings::SetOffMeshConnectionCostOverride(unsigned int ref, float cost)
{
    dtNavMesh* mesh = GetNavMesh();
    return mesh != nullptr && NavStatusSucceeded(mesh->setOffMeshConnectionCostOverride(ref, cost));
}

NavMeshSettings* GetNavMeshSettingsIfExists()
{
    Object* manager = GetManagerTable().GetManagerIfExists(kNavMeshSettingsSlot);
    // The class is checked before the cast, since the slot yields a plain Object; a manager of
    // another class counts as none.
    return manager != nullptr && manager->IsDerivedFromClassID(NavMeshSettings::kClassID) ? static_cast<NavMeshSettings*>(manager) : nullptr;
}
