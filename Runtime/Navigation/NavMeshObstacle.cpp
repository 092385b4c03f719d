/*
 * Represents a scene obstacle either as a cylinder in the crowd or as a box for the carving step,
 * depending on m_Carve. AddToManager lists the obstacle and picks the form, and
 * RefreshCarveRegistration switches it when the setting has changed. Transform messages reach
 * OnTransformChanged, which updates a crowd member at once and collects change bits for carving.
 * NeedsCarveUpdate weighs those bits against the last snapshot, and TakeCarveSnapshot renews the
 * snapshot and clears them. An index or handle of -1 means the obstacle is not a member there.
 */
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Core/AABB.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Navigation/Core/Crowd.h"
#include "Runtime/Navigation/NavMeshCarving.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
void HandleObstacleTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<NavMeshObstacle*>(receiver)->OnTransformChanged(int(data.data));
}

void HandleObstacleVelocityChanged(Object* receiver, int, MessageData& data)
{
    // The message carries a pointer to the velocity, not its value, so a null payload is dropped
    // before the dereference.
    if (const auto* velocity = reinterpret_cast<const Vector3f*>(data.data))
        static_cast<NavMeshObstacle*>(receiver)->OnVelocityChanged(*velocity);
}

Transform* ObstacleTransform(const Component& component)
{
    GameObject* go = component.GetGameObjectPtr();
    return go != nullptr ? go->QueryTransform() : nullptr;
}

Crowd* ObstacleCrowd()
{
    NavMeshManager* manager = GetNavMeshManager();
    return manager != nullptr ? manager->GetCrowd() : nullptr;
}

// A size as the crowd and carving can use it: finite and at least the
// minimum; a non-finite one takes its default.
float SanitizeSize(float value, float fallback)
{
    // std::max alone would not do: it would hand a NaN value back and let infinity pass. Thus -3
    // becomes 1e-5, while NaN becomes the fallback.
    return std::isfinite(value) ? std::max(value, NavMeshObstacle::kMinimumSize) : fallback;
}
} // namespace

NavMeshObstacle::NavMeshObstacle(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_MoveThreshold(kDefaultMoveThreshold), m_Carve(false), m_Radius(kDefaultRadius), m_Height(kDefaultHeight)
{
}

NavMeshObstacle::~NavMeshObstacle()
{
    if (m_ManagerIndex != -1 || m_CarveHandle != -1 || m_CrowdHandle != -1)
        RemoveFromManager();
}

void NavMeshObstacle::InitializeClass()
{
    if (MessageDispatcher* dispatcher = GetMessageDispatcherPtr())
        if (!dispatcher->IsInitialized())
        {
            dispatcher->RegisterMessageCallback(kClassID, kOnTransformChanged, &HandleObstacleTransformChanged, kMessageParameterInt);
            dispatcher->RegisterMessageCallback(kClassID, kOnDidVelocityChange, &HandleObstacleVelocityChanged, kMessageParameterPhysicsInternal);
        }
}

template<class TransferFunction>
void NavMeshObstacle::TransferFields(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
        return;
    else
    {
        transfer.Transfer(m_Radius, "m_Radius");
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_MoveThreshold, "m_MoveThreshold");
        transfer.Transfer(m_Carve, "m_Carve");
    }
}

TEVLO_IMPLEMENT_TRANSFERS(NavMeshObstacle);

void NavMeshObstacle::AwakeFromLoad(int awakeMode)
{
    // Loaded fields bypass the setters, so they are clamped here before the base class or the
    // crowd can use them.
    CheckConsistency();
    Behaviour::AwakeFromLoad(awakeMode);
    // A load may have flipped m_Carve on a listed obstacle. The switch comes first, so the crowd
    // record is then written only if the obstacle is a crowd member afterwards.
    if (m_ManagerIndex != -1)
        RefreshCarveRegistration();
    WriteCrowdRecord();
}

void NavMeshObstacle::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // NaN would fail every "moved by more than" test for ever.
    m_Radius = SanitizeSize(m_Radius, kDefaultRadius);
    m_Height = SanitizeSize(m_Height, kDefaultHeight);
    // NeedsCarveUpdate squares the threshold, which would turn -2 into a working distance of 2, so
    // negatives become 0.
    m_MoveThreshold = std::isfinite(m_MoveThreshold) ? std::max(m_MoveThreshold, 0.0f) : kDefaultMoveThreshold;
}

void NavMeshObstacle::Reset()
{
    Behaviour::Reset();
    m_MoveThreshold = kDefaultMoveThreshold;
    m_Radius = kDefaultRadius;
    m_Height = kDefaultHeight;
    m_Carve = false;
}

void NavMeshObstacle::ResetFromContext()
{
    Behaviour::ResetFromContext();
    AABB bounds;
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && CalculateLocalAABB(*go, bounds))
    {
        const Vector3f& c = bounds.m_Center;
        const Vector3f& e = bounds.m_Extent;
        // The setters raise a flat or negative measure to kMinimumSize and pass the size on if the
        // obstacle is in the crowd.
        SetRadius(std::max(c.x + e.x, c.z + e.z));
        SetHeight(2.0f * (c.y + e.y));
    }
    else
    {
        SetRadius(kDefaultRadius);
        SetHeight(kDefaultHeight);
    }
}

int NavMeshObstacle::GetSupportedMessages()
{
    return 32;
}

float NavMeshObstacle::GetScaledRadius() const
{
    Transform* transform = ObstacleTransform(*this);
    const Vector3f s = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1, 1, 1);
    // A cylinder has one radius, so the wider horizontal axis wins, and the absolute value admits
    // mirrored scales: radius 0.5 with scale (2, 1, -3) gives 1.5. If the product is not finite,
    // the unscaled radius is returned.
    const float r = m_Radius * std::max(std::fabs(s.x), std::fabs(s.z));
    return std::isfinite(r) ? r : m_Radius;
}

float NavMeshObstacle::GetScaledHeight() const
{
    Transform* transform = ObstacleTransform(*this);
    const Vector3f s = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1, 1, 1);
    const float h = m_Height * std::fabs(s.y);
    return std::isfinite(h) ? h : m_Height;
}

void NavMeshObstacle::WriteCrowdRecord()
{
    Crowd* crowd = ObstacleCrowd();
    Transform* transform = ObstacleTransform(*this);
    if (!InCrowd() || crowd == nullptr || transform == nullptr)
        return;
    const Vector3f p = transform->GetPosition();
    crowd->SetObstaclePosition(m_CrowdHandle, p.GetPtr());
    crowd->SetObstacleSize(m_CrowdHandle, GetScaledRadius(), GetScaledHeight());
}

void NavMeshObstacle::SetRadius(float value)
{
    m_Radius = SanitizeSize(value, kDefaultRadius);
    if (Crowd* crowd = ObstacleCrowd(); crowd != nullptr && InCrowd())
        crowd->SetObstacleSize(m_CrowdHandle, GetScaledRadius(), GetScaledHeight());
}

void NavMeshObstacle::SetHeight(float value)
{
    m_Height = SanitizeSize(value, kDefaultHeight);
    if (Crowd* crowd = ObstacleCrowd(); crowd != nullptr && InCrowd())
        crowd->SetObstacleSize(m_CrowdHandle, GetScaledRadius(), GetScaledHeight());
}

void NavMeshObstacle::AddToManager()
{
    NavMeshManager* manager = GetNavMeshManager();
    if (manager == nullptr)
        return;
    // The registry does not look for duplicates, so a second registration would leave a stale
    // entry behind on removal.
    if (m_ManagerIndex == -1)
        manager->RegisterObstacle(*this);
    if (!m_Carve)
        AddToCrowd();
    RefreshCarveRegistration();
}

void NavMeshObstacle::RemoveFromManager()
{
    RemoveFromCrowd();
    NavMeshManager* manager = GetNavMeshManager();
    if (manager == nullptr)
    {
        m_ManagerIndex = -1;
        m_CarveHandle = -1;
        return;
    }
    manager->UnregisterObstacle(*this);
    if (m_CarveHandle != -1)
    {
        if (NavMeshCarving* carving = manager->GetCarving())
            carving->RemoveObstacle(m_CarveHandle);
        m_CarveHandle = -1;
    }
}

void NavMeshObstacle::AddToCrowd()
{
    NavMeshManager* manager = GetNavMeshManager();
    // Without a loaded mesh the obstacle stays out, so this has to be called again after a load.
    if (InCrowd() || manager == nullptr || manager->GetNavMeshQuery() == nullptr || manager->GetCrowd() == nullptr)
        return;
    int handle = -1;
    if (!manager->GetCrowd()->AddObstacle(handle))
        return;
    // The handle is stored only after a successful add, and before WriteCrowdRecord, which returns
    // early while InCrowd() is false.
    m_CrowdHandle = handle;
    WriteCrowdRecord();
}

void NavMeshObstacle::RemoveFromCrowd()
{
    if (!InCrowd())
        return;
    if (Crowd* crowd = ObstacleCrowd())
        crowd->RemoveObstacle(m_CrowdHandle);
    m_CrowdHandle = -1;
}

void NavMeshObstacle::RefreshCarveRegistration()
{
    NavMeshManager* manager = GetNavMeshManager();
    NavMeshCarving* carving = manager != nullptr ? manager->GetCarving() : nullptr;
    if (carving == nullptr)
        return;
    // The two forms are exclusive: taking the carve record ends crowd membership, and giving it
    // back asks for membership again.
    if (m_Carve && m_CarveHandle == -1)
    {
        carving->AddObstacle(*this, m_CarveHandle);
        RemoveFromCrowd();
    }
    else if (!m_Carve && m_CarveHandle != -1)
    {
        carving->RemoveObstacle(m_CarveHandle);
        AddToCrowd();
    }
    // Set even when nothing switched, so the next NeedsCarveUpdate returns true whatever the
    // distance moved.
    m_ChangeFlags |= kForceRefresh;
}

void NavMeshObstacle::OnTransformChanged(int mask)
{
    // Bits are collected before the membership test below, because a carving obstacle is not in
    // the crowd and still needs them. They pile up until a snapshot clears them.
    if ((mask & kPositionChanged) != 0)
        m_ChangeFlags |= kMoved;
    if ((mask & kRotationChanged) != 0)
        m_ChangeFlags |= kRotated;
    if ((mask & kScaleChanged) != 0)
        m_ChangeFlags |= kScaled;
    Crowd* crowd = ObstacleCrowd();
    Transform* transform = ObstacleTransform(*this);
    if (!InCrowd() || crowd == nullptr || transform == nullptr)
        return;
    if ((mask & kPositionChanged) != 0)
    {
        const Vector3f p = transform->GetPosition();
        crowd->SetObstaclePosition(m_CrowdHandle, p.GetPtr());
    }
    if ((mask & kScaleChanged) != 0)
        crowd->SetObstacleSize(m_CrowdHandle, GetScaledRadius(), GetScaledHeight());
}

void NavMeshObstacle::OnVelocityChanged(const Vector3f& velocity)
{
    m_Velocity = velocity;
    if (Crowd* crowd = ObstacleCrowd(); crowd != nullptr && InCrowd())
        crowd->SetObstacleVelocity(m_CrowdHandle, velocity.GetPtr());
}

bool NavMeshObstacle::NeedsCarveUpdate() const
{
    if ((m_ChangeFlags & (kMoved | kRotated | kScaled | kForceRefresh)) == 0)
        return false;
    // The initial flags include this one and only a completed snapshot clears it, so the default
    // snapshot fields are not compared before they hold a real pose.
    if ((m_ChangeFlags & kForceRefresh) != 0)
        return true;
    Transform* transform = ObstacleTransform(*this);
    if (transform == nullptr)
        return false;
    // Distances are compared squared and strictly: with a threshold of 0 any measurable move
    // counts, while a message without real movement does not.
    const float t2 = m_MoveThreshold * m_MoveThreshold;
    if ((m_ChangeFlags & kMoved) != 0 && SqrMagnitude(m_CarvedPosition - transform->GetPosition()) > t2)
        return true;
    if ((m_ChangeFlags & kRotated) != 0)
    {
        // q and -q are the same rotation, hence the absolute value; rounding can lift the product
        // above 1, where acos returns NaN.
        const float cosine = std::min(std::fabs(Dot(m_CarvedRotation, transform->GetRotation())), 1.0f);
        const float angle = 2.0f * std::acos(cosine);
        // Estimates how far the box's corners swing: angle times extent length times scale length,
        // all squared. With extents (1, 2, 2), scale (1, 1, 1) and 0.1 radians this is 0.01 * 9 *
        // 3 = 0.27, which passes a threshold of 0.5 (0.25) but not one of 0.6 (0.36).
        if (angle * angle * m_CarvedExtentLength * SqrMagnitude(m_CarvedScale) > t2)
            return true;
    }
    if ((m_ChangeFlags & kScaled) != 0 && m_CarvedExtentLength * SqrMagnitude(m_CarvedScale - transform->GetWorldScaleLossy()) > t2)
        return true;
    return false;
}

void NavMeshObstacle::TakeCarveSnapshot(NavMeshCarveRecord& record)
{
    Transform* transform = ObstacleTransform(*this);
    // Returning here keeps the change bits, so the update stays pending.
    if (transform == nullptr)
        return;
    record.matrix = transform->GetLocalToWorldMatrix();
    AABB bounds;
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && CalculateLocalAABB(*go, bounds))
        record.extents = bounds.m_Extent;
    else
        record.extents = Vector3f(m_Radius, m_Height, m_Radius);
    // These values are the baseline for the next NeedsCarveUpdate. The bits are cleared only here,
    // so small moves add up against this pose rather than against the previous frame's.
    m_CarvedPosition = transform->GetPosition();
    m_CarvedRotation = transform->GetRotation();
    m_CarvedScale = transform->GetWorldScaleLossy();
    m_CarvedExtentLength = SqrMagnitude(record.extents);
    m_ChangeFlags = 0;
}
