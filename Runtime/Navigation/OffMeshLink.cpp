/*
 * Ties a link component to off-mesh connections of the scene's mesh. A non-zero m_DtPolyRef names
 * a baked connection, which is configured in place; m_Connection holds a run-time one the link
 * adds itself. Links that may have to be rebuilt sit in the manager's registry. UpdatePositions
 * checks m_Dirty and, for following links, EndsMoved, then lets UpdateConnection clear and
 * re-create the connection. The mesh is looked up through the settings on each use, so without one
 * the link stays unconnected.
 */
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Navigation/Core/NavMesh.h"
#include "Runtime/Navigation/Core/NavMeshTileExtras.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

#include <cmath>
#include <type_traits>

namespace
{
dtNavMesh* SceneMesh()
{
    NavMeshSettings* settings = GetNavMeshSettingsIfExists();
    return settings != nullptr ? settings->GetNavMesh() : nullptr;
}
} // namespace

OffMeshLink::OffMeshLink(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
}

OffMeshLink::~OffMeshLink()
{
    ClearConnection(true);
}

template<class TransferFunction>
void OffMeshLink::TransferFields(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
        transfer.SetVersion(2);
    // Only the two transform references need remapping; the other fields are plain values.
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_End, "m_End");
    }
    else
    {
        transfer.Transfer(m_NavMeshLayer, "m_NavMeshLayer");
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_End, "m_End");
        transfer.Transfer(m_DtPolyRef, "m_DtPolyRef", 1);
        transfer.Transfer(m_CostOverride, "m_CostOverride");
        transfer.Align();
        transfer.Transfer(m_BiDirectional, "m_BiDirectional");
        transfer.Transfer(m_Activated, "m_Activated");
        transfer.Transfer(m_AutoUpdatePositions, "m_AutoUpdatePositions");
    }
}

TEVLO_IMPLEMENT_TRANSFERS(OffMeshLink);

void OffMeshLink::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // A NaN cost would poison every path search across the link.
    if (!std::isfinite(m_CostOverride))
        m_CostOverride = -1.0f;
}

void OffMeshLink::Register()
{
    if (m_ManagerIndex != -1)
        return;
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->RegisterOffMeshLink(*this);
}

void OffMeshLink::AwakeFromLoad(int awakeMode)
{
    CheckConsistency();
    Behaviour::AwakeFromLoad(awakeMode);
    // Run-time and following links are only queued here; UpdatePositions makes the connection
    // later.
    if (m_DtPolyRef == 0 || m_AutoUpdatePositions)
    {
        m_Dirty = true;
        Register();
        return;
    }
    // A baked link stays where it was baked.
    ClearConnection(true);
    NavMeshSettings* settings = GetNavMeshSettingsIfExists();
    // The instance ID ties the baked connection to this link. With no mesh, or a reference it
    // rejects, the cost and active state are left alone too.
    if (settings == nullptr || !settings->SetOffMeshConnectionUserId(m_DtPolyRef, unsigned(GetInstanceID())))
        return;
    // Negative costs collapse to -1: -5 is sent as -1, while 0 and 3 pass unchanged.
    settings->SetOffMeshConnectionCostOverride(m_DtPolyRef, m_CostOverride < 0.0f ? -1.0f : m_CostOverride);
    settings->SetOffMeshConnectionActive(m_DtPolyRef, m_Activated);
}

void OffMeshLink::AddToManager()
{
    if (m_DtPolyRef != 0)
    {
        if (NavMeshSettings* settings = GetNavMeshSettingsIfExists())
            settings->SetOffMeshConnectionActive(m_DtPolyRef, m_Activated);
        // Disabling took a following link out of the registry; without this
        // it would never follow its ends again once re-enabled. Its next
        // update replaces the baked connection.
        if (m_AutoUpdatePositions)
        {
            m_Dirty = true;
            Register();
        }
        return;
    }
    UpdateConnection();
}

void OffMeshLink::RemoveFromManager()
{
    if (m_DtPolyRef != 0)
        if (NavMeshSettings* settings = GetNavMeshSettingsIfExists())
            settings->SetOffMeshConnectionActive(m_DtPolyRef, m_Activated);
    ClearConnection(true);
}

void OffMeshLink::ClearConnection(bool unregister)
{
    if (unregister && m_ManagerIndex != -1)
    {
        if (NavMeshManager* manager = GetNavMeshManager())
            manager->UnregisterOffMeshLink(*this);
        // Cleared here as well, for when there is no manager left to unregister from.
        m_ManagerIndex = -1;
    }
    if (m_Connection != 0)
    {
        if (dtNavMesh* mesh = SceneMesh())
            mesh->removeOffMeshConnection(m_Connection);
        m_Connection = 0;
    }
}

void OffMeshLink::UpdateConnection()
{
    GameObject* go = GetGameObjectPtr();
    // Leaves m_Dirty as it is, so a pending rebuild is still due once the object is active.
    if (go == nullptr || !go->IsActive())
        return;
    // The run-time connection stands in for the baked one, so the two are not active together.
    if (m_DtPolyRef != 0)
        if (NavMeshSettings* settings = GetNavMeshSettingsIfExists())
            settings->SetOffMeshConnectionActive(m_DtPolyRef, false);
    // Keeps the registry entry; removing it would move the last member into this link's place.
    ClearConnection(false);
    CreateConnection();
    // Cleared even if no connection was made. A following link with both ends set is tried again,
    // because EndsMoved returns true while m_Connection is 0; others wait until something marks
    // them dirty.
    m_Dirty = false;
}

void OffMeshLink::CreateConnection()
{
    // Registered before the checks, so a link that cannot connect yet can still get later updates.
    Register();
    if (m_Connection != 0)
        return;
    Transform* start = m_Start.Get();
    Transform* end = m_End.Get();
    if (!m_Activated || start == nullptr || end == nullptr || m_NavMeshLayer == kNotWalkableLayer)
        return;
    dtNavMesh* mesh = SceneMesh();
    if (mesh == nullptr)
        return;
    const Vector3f a = start->GetPosition();
    const Vector3f b = end->GetPosition();
    m_Connection = mesh->addOffMeshConnection(a.GetPtr(), b.GetPtr(), GetInstanceID(), m_BiDirectional, int(m_NavMeshLayer & 0xFF));
    if (m_Connection != 0)
        mesh->setOffMeshConnectionCostOverride(m_Connection, m_CostOverride);
}

bool OffMeshLink::EndsMoved() const
{
    Transform* start = m_Start.Get();
    Transform* end = m_End.Get();
    // Without both ends there is nothing to rebuild from, so an existing connection stays.
    if (start == nullptr || end == nullptr)
        return false;
    if (m_Connection == 0)
        return true;
    dtNavMesh* mesh = SceneMesh();
    if (mesh == nullptr)
        return false;
    const NavRunTimeConnection* connection = mesh->getRunTimeConnection(m_Connection);
    if (connection == nullptr)
        return true;
    const float r = connection->radius;
    const Vector3f a = start->GetPosition();
    const Vector3f b = end->GetPosition();
    const Vector3f ca(connection->startPos[0], connection->startPos[1], connection->startPos[2]);
    const Vector3f cb(connection->endPos[0], connection->endPos[1], connection->endPos[2]);
    // A non-finite radius or position would fail both tests for ever;
    // re-create instead.
    if (!std::isfinite(r))
        return true;
    // An end counts as moved at the connection radius or beyond: with radius 0.5, a shift of 0.4
    // (0.16 against 0.25) is ignored and one of 0.6 (0.36) triggers a rebuild.
    return SqrMagnitude(a - ca) >= r * r || SqrMagnitude(b - cb) >= r * r;
}

void OffMeshLink::UpdatePositions()
{
    if (!m_Dirty)
    {
        if (!m_AutoUpdatePositions)
            return;
        m_Dirty = EndsMoved();
        if (!m_Dirty)
            return;
    }
    UpdateConnection();
}

void OffMeshLink::SetStart(Transform* start)
{
    m_Start = start;
    // The new end takes effect at the next UpdatePositions, not at once.
    m_Dirty = true;
}

void OffMeshLink::SetEnd(Transform* end)
{
    m_End = end;
    m_Dirty = true;
}
