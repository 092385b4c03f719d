/*
 * Ties a game object to an agent in the navigation manager's crowd, passing settings and
 * destinations in and writing the simulated position and heading back to the transform. Being
 * registered with the manager and being in the crowd are separate states: an agent can be
 * registered without a place on a mesh, and joins when the mesh changes. UpdateState handles
 * stopping and replanning, and UpdateTransform does the write-back. Moves made by others come in
 * through OnTransformChanged, while a global flag mutes the messages that the write-back itself
 * sends.
 */
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Core/AABB.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Navigation/Core/Crowd.h"
#include "Runtime/Navigation/Core/NavMeshQuery.h"
#include "Runtime/Navigation/NavMeshLayers.h"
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
#include <limits>
#include <type_traits>

namespace
{
// Doubles as the "not known" mark: an infinite m_Heading is read from the transform again at the
// next heading update.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kPi = 3.14159265358979323846f;

// Set while an agent sends the change message of its own write-back, so no
// agent takes that move for a teleport.
bool g_IgnoreOwnTransformChange = false;

void HandleAgentTransformChanged(Object* receiver, int, MessageData& data)
{
    if (!g_IgnoreOwnTransformChange)
        static_cast<NavMeshAgent*>(receiver)->OnTransformChanged(int(data.data));
}

float FiniteOr(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

Transform* TransformOf(const NavMeshAgent& agent)
{
    GameObject* go = agent.GetGameObjectPtr();
    return go != nullptr ? go->QueryTransform() : nullptr;
}

Crowd* ManagerCrowd()
{
    NavMeshManager* manager = GetNavMeshManager();
    return manager != nullptr ? manager->GetCrowd() : nullptr;
}
} // namespace

NavMeshAgent::NavMeshAgent(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_Radius(kDefaultRadius)
    , m_Height(kDefaultHeight)
    , m_BaseOffset(kDefaultBaseOffset)
    , m_Speed(kDefaultSpeed)
    , m_AngularSpeed(kDefaultAngularSpeed)
    , m_Acceleration(kDefaultAcceleration)
    , m_StoppingDistance(kDefaultStoppingDistance)
    , m_ObstacleAvoidanceType(4)
    , m_WalkableMask(0xFFFFFFFFu)
    , m_AvoidancePriority(50)
    , m_AutoTraverseOffMeshLink(true)
    , m_AutoBraking(true)
    , m_AutoRepath(true)
    , m_SteeringDestination(kInfinity, kInfinity, kInfinity)
    , m_RequestedDestination(kInfinity, kInfinity, kInfinity)
    , m_Heading(kInfinity)
    // An agent read from a file is never reset: without these two bits it
    // would never move or turn its object.
    , m_StateFlags(kUpdatePosition | kUpdateRotation)
{
}

NavMeshAgent::~NavMeshAgent()
{
    // Destruction deactivates first; this covers an agent destroyed without.
    RemoveFromCrowd();
    // An agent may be registered without being in the crowd, so leaving the crowd does not cover
    // this; -1 means not registered.
    if (m_ManagerIndex != -1)
        if (NavMeshManager* manager = GetNavMeshManager())
            manager->UnregisterAgent(*this);
}

void NavMeshAgent::InitializeClass()
{
    // The callback is registered only while the dispatcher is not yet initialized; later calls do
    // nothing.
    if (MessageDispatcher* dispatcher = GetMessageDispatcherPtr())
        if (!dispatcher->IsInitialized())
            dispatcher->RegisterMessageCallback(kClassID, kOnTransformChanged, &HandleAgentTransformChanged, kMessageParameterInt);
}

template<class TransferFunction>
void NavMeshAgent::TransferFields(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    // The agent adds no object references of its own, so a remap ends with the base class.
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
        return;
    else
    {
        transfer.Transfer(m_Radius, "m_Radius");
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_Acceleration, "m_Acceleration");
        transfer.Transfer(m_AvoidancePriority, "avoidancePriority");
        transfer.Transfer(m_AngularSpeed, "m_AngularSpeed");
        transfer.Transfer(m_StoppingDistance, "m_StoppingDistance");
        transfer.Transfer(m_AutoTraverseOffMeshLink, "m_AutoTraverseOffMeshLink");
        transfer.Transfer(m_AutoBraking, "m_AutoBraking");
        transfer.Transfer(m_AutoRepath, "m_AutoRepath");
        // Realigns the stream after the run of three flags. The order of the calls is the order of
        // the stored fields, so moving one shifts what follows it.
        transfer.Align();
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_BaseOffset, "m_BaseOffset");
        transfer.Transfer(m_WalkableMask, "m_WalkableMask");
        transfer.Transfer(m_ObstacleAvoidanceType, "m_ObstacleAvoidanceType");
    }
}

TEVLO_IMPLEMENT_TRANSFERS(NavMeshAgent);

void NavMeshAgent::AwakeFromLoad(int awakeMode)
{
    Behaviour::AwakeFromLoad(awakeMode);
    // This also clamps the loaded values, even for an agent outside the crowd.
    UpdateCrowdParameters();
}

void NavMeshAgent::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // A non-finite value from a file would pass every clamp below.
    m_Radius = FiniteOr(m_Radius, kDefaultRadius);
    m_Height = FiniteOr(m_Height, kDefaultHeight);
    m_BaseOffset = FiniteOr(m_BaseOffset, kDefaultBaseOffset);
    m_Speed = FiniteOr(m_Speed, kDefaultSpeed);
    m_AngularSpeed = FiniteOr(m_AngularSpeed, kDefaultAngularSpeed);
    m_Acceleration = FiniteOr(m_Acceleration, kDefaultAcceleration);
    m_StoppingDistance = FiniteOr(m_StoppingDistance, kDefaultStoppingDistance);

    // BuildCrowdParameters computes 99 minus this value, so the range keeps the crowd's priority
    // between 0 and 99.
    m_AvoidancePriority = std::clamp(m_AvoidancePriority, int32_t(0), int32_t(99));
    m_Speed = std::clamp(m_Speed, 0.0f, kMaximumSpeed);
    m_StoppingDistance = std::max(m_StoppingDistance, 0.0f);
    m_Acceleration = std::max(m_Acceleration, 0.0f);
    m_AngularSpeed = std::max(m_AngularSpeed, 0.0f);
    // Height and radius get a positive floor, whereas the base offset is only made finite and may
    // be negative.
    m_Height = std::max(m_Height, kMinimumSize);
    m_Radius = std::max(m_Radius, kMinimumSize);
}

void NavMeshAgent::Reset()
{
    Behaviour::Reset();
    m_Radius = kDefaultRadius;
    m_Height = kDefaultHeight;
    m_BaseOffset = kDefaultBaseOffset;
    m_Speed = kDefaultSpeed;
    m_AngularSpeed = kDefaultAngularSpeed;
    m_Acceleration = kDefaultAcceleration;
    m_StoppingDistance = kDefaultStoppingDistance;
    m_ObstacleAvoidanceType = 4;
    m_WalkableMask = 0xFFFFFFFFu;
    m_AvoidancePriority = 50;
    m_AutoTraverseOffMeshLink = true;
    m_AutoBraking = true;
    m_AutoRepath = true;
    // Added with an OR, so the other state bits, such as a pending destination, survive a reset.
    // The crowd sees the new values only when UpdateCrowdParameters next runs.
    m_StateFlags |= kUpdatePosition | kUpdateRotation;
}

void NavMeshAgent::ResetFromContext()
{
    Behaviour::ResetFromContext();
    AABB bounds;
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && CalculateLocalAABB(*go, bounds))
    {
        const Vector3f c = bounds.m_Center;
        const Vector3f e = bounds.m_Extent;
        // Sizes are measured from the object's origin rather than from the centre of the box. A
        // centre at 0 with extents 0.5, 1 and 0.3 gives radius 0.5, height 2 and base offset 1.
        m_Radius = std::max(std::max(c.x + e.x, c.z + e.z), kMinimumSize);
        UpdateCrowdParameters();
        m_Height = std::max(2.0f * (c.y + e.y), kMinimumSize);
        UpdateCrowdParameters();
        // Comes last because it can also move the object, if the agent is in the crowd and drives
        // the position.
        SetBaseOffset(c.y + e.y);
    }
    else
    {
        m_Radius = kDefaultRadius;
        UpdateCrowdParameters();
        m_Height = kDefaultHeight;
        UpdateCrowdParameters();
        SetBaseOffset(0.0f);
    }
}

void NavMeshAgent::AddToManager()
{
    if (NavMeshManager* manager = GetNavMeshManager())
    {
        // Registration does not depend on a mesh, so the manager knows the agent even when
        // AddToCrowd below fails.
        if (m_ManagerIndex == -1)
            manager->RegisterAgent(*this);
        AddToCrowd();
    }
}

void NavMeshAgent::RemoveFromManager()
{
    RemoveFromCrowd();
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->UnregisterAgent(*this);
}

Vector3f NavMeshAgent::GetGroundPosition() const
{
    Transform* transform = TransformOf(*this);
    // The ground point lies m_BaseOffset below the origin in local space, so rotation and scale
    // affect it. An unrotated, unscaled object at y 5 with offset 1 stands at y 4. UpdateTransform
    // places the object by the same local point, and the two must agree.
    return transform != nullptr ? transform->TransformPoint(Vector3f(0.0f, -m_BaseOffset, 0.0f)) : Vector3f(0, 0, 0);
}

CrowdAgentParams NavMeshAgent::BuildCrowdParameters() const
{
    Vector3f scale(1, 1, 1);
    if (Transform* transform = TransformOf(*this))
        scale = transform->GetWorldScaleLossy();
    // The crowd's agents are upright cylinders, so the larger horizontal scale counts, and
    // mirroring is ignored. Scale (2, 3, -4) turns radius 0.5 and height 2 into 2 and 6.
    const float horizontal = std::max(std::fabs(scale.x), std::fabs(scale.z));
    const float vertical = std::fabs(scale.y);
    CrowdAgentParams params;
    // std::max returns its first argument when that is NaN, so this floor does not catch one; the
    // finite checks below do.
    params.radius = std::max(m_Radius * horizontal, kMinimumSize);
    params.height = std::max(m_Height * vertical, kMinimumSize);
    // A degenerate transform (NaN scale) still gives the crowd a usable size.
    if (!std::isfinite(params.radius))
        params.radius = kDefaultRadius;
    if (!std::isfinite(params.height))
        params.height = kDefaultHeight;
    params.maxAcceleration = m_Acceleration;
    params.maxSpeed = m_Speed;
    // The crowd's scale runs the other way: a setting of 0 becomes 99, and the default 50 becomes
    // 49.
    params.priority = 99 - m_AvoidancePriority;
    // Avoidance type 0 also drops the neighbour flag.
    params.updateFlags = uint8_t((m_ObstacleAvoidanceType != 0 ? CrowdAgent::kUseNeighbours : 0) |
        (m_AutoTraverseOffMeshLink ? CrowdAgent::kAutoTraverseOffMesh : 0) | (m_AutoBraking ? CrowdAgent::kAutoBraking : 0));
    params.avoidanceType = uint8_t(m_ObstacleAvoidanceType);
    params.walkableMask = m_WalkableMask;
    return params;
}

void NavMeshAgent::UpdateCrowdParameters()
{
    // Runs before the crowd check, so setters and loading get clamped values with or without a
    // crowd.
    CheckConsistency();
    if (!InCrowd())
        return;
    if (Crowd* crowd = ManagerCrowd())
        crowd->UpdateAgentParameters(m_CrowdHandle, BuildCrowdParameters());
}

void NavMeshAgent::SetBaseOffset(float value)
{
    m_BaseOffset = FiniteOr(value, kDefaultBaseOffset);
    Crowd* crowd = ManagerCrowd();
    Transform* transform = TransformOf(*this);
    // Without a crowd agent that drives the position, only the stored value changes.
    if (!InCrowd() || crowd == nullptr || transform == nullptr || (m_StateFlags & kUpdatePosition) == 0)
        return;
    const CrowdAgent* agent = crowd->GetAgent(m_CrowdHandle);
    // Moves the object at once so that its new ground point lies on the agent's simulated
    // position. With the agent at y 0, a change from 0.5 to 1 lifts an unscaled, upright object
    // from y 0.5 to 1.
    if (agent != nullptr)
        transform->MoveLocalPointTo(Vector3f(0.0f, -m_BaseOffset, 0.0f), Vector3f(agent->npos[0], agent->npos[1], agent->npos[2]));
}

void NavMeshAgent::AddToCrowd()
{
    NavMeshManager* manager = GetNavMeshManager();
    if (manager == nullptr || manager->GetNavMeshQuery() == nullptr || manager->GetCrowd() == nullptr)
    {
        WarningStringObject("Failed to create agent because there is no valid NavMesh", GetInstanceID());
        return;
    }
    // Joining twice would overwrite the handle and leave the first crowd agent with no owner.
    if (InCrowd())
        return;
    CheckConsistency();
    Crowd& crowd = *manager->GetCrowd();
    const CrowdAgentParams params = BuildCrowdParameters();
    const Vector3f start = GetGroundPosition();
    int handle = -1;
    if (!crowd.AddAgent(handle, start.GetPtr(), params))
    {
        WarningStringObject("Failed to create agent because it is not close enough to the NavMesh", GetInstanceID());
        return;
    }
    // The handle is stored only after success, since InCrowd depends on it.
    m_CrowdHandle = handle;
    const CrowdAgent* agent = crowd.GetAgent(handle);
    // The agent starts with its own polygon and position as the target, so it has somewhere valid
    // to be before any destination is set.
    m_TargetPolygon = agent->corridor.getFirstPoly();
    m_SteeringDestination = Vector3f(agent->npos[0], agent->npos[1], agent->npos[2]);
    m_RequestedDestination = m_SteeringDestination;
    // The heading is taken from the transform at the first update, not from an earlier stay in the
    // crowd.
    m_Heading = kInfinity;

    float costs[NavMeshLayers::kLayerCount];
    const NavMeshLayers* layers = GetNavMeshLayersIfExists();
    // Without layer settings every layer costs 1, so none is preferred.
    for (int i = 0; i < NavMeshLayers::kLayerCount; ++i)
        costs[i] = layers != nullptr ? layers->GetLayerCost(i) : 1.0f;
    crowd.SetAgentLayerCosts(handle, costs, NavMeshLayers::kLayerCount);
}

void NavMeshAgent::RemoveFromCrowd()
{
    if (!InCrowd())
        return;
    if (Crowd* crowd = ManagerCrowd())
        crowd->RemoveAgent(m_CrowdHandle);
    // Cleared even when the crowd is already gone, because a handle means nothing without its
    // crowd; the target polygon goes with it.
    m_CrowdHandle = -1;
    m_TargetPolygon = ~0u;
}

bool NavMeshAgent::SetDestination(const Vector3f& point)
{
    Crowd* crowd = ManagerCrowd();
    NavMeshManager* manager = GetNavMeshManager();
    // A non-null crowd came from the manager, so the manager can be used here without its own
    // check.
    if (!InCrowd() || crowd == nullptr || manager->GetNavMeshQuery() == nullptr)
    {
        ErrorStringObject("\"SetDestination\" can only be called on an active agent that has been placed on a NavMesh.", GetInstanceID());
        return false;
    }
    // A non-finite point names no place on the mesh and would poison the
    // requested destination that auto-repath reuses.
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
        return false;
    // Stored before the search, so a request that fails below is still the one that auto-repath or
    // a mesh change tries again.
    m_RequestedDestination = point;
    m_StateFlags |= kHasDestination;

    const dtQueryFilter* filter = crowd->GetAgentFilter(m_CrowdHandle);
    unsigned int polygon = 0;
    float nearest[3];
    // The search can succeed and still find nothing within the extents; polygon 0 tells that case
    // apart.
    if (filter == nullptr ||
        NavStatusFailed(manager->GetNavMeshQuery()->findNearestPoly(point.GetPtr(), crowd->GetQueryExtents(), *filter, &polygon, nearest)) ||
        polygon == 0)
        return false;

    bool placed;
    const CrowdAgent* agent = crowd->GetAgent(m_CrowdHandle);
    // If the target stays in the same polygon and the corridor is not stale, only the end point
    // moves. Any other case, including the ~0u mark set to force a replan, asks for a new path.
    if (m_TargetPolygon == ~0u || m_TargetPolygon != polygon || agent->corridor.isStale())
        placed = crowd->RequestMoveTarget(m_CrowdHandle, polygon, nearest);
    else
        placed = crowd->AdjustMoveTarget(m_CrowdHandle, polygon, nearest);
    if (!placed)
        return false;
    // Updated only after the crowd accepts, so a refusal leaves the previous target in place.
    m_TargetPolygon = polygon;
    m_SteeringDestination = Vector3f(nearest[0], nearest[1], nearest[2]);
    return true;
}

float NavMeshAgent::GetRemainingDistance()
{
    Crowd* crowd = ManagerCrowd();
    if (!InCrowd() || crowd == nullptr)
    {
        ErrorStringObject("\"GetRemainingDistance\" can only be called on an active agent that has been placed on a NavMesh.", GetInstanceID());
        return kInfinity;
    }
    return crowd->GetRemainingDistance(m_CrowdHandle);
}

bool NavMeshAgent::HasPath() const
{
    Crowd* crowd = ManagerCrowd();
    if (m_TargetPolygon == ~0u || crowd == nullptr)
        return false;
    const CrowdAgent* agent = crowd->GetAgent(m_CrowdHandle);
    if (agent == nullptr)
        return false;
    // An agent on or waiting for an off-mesh link counts as having a path without corners; a
    // walking one needs at least one.
    return agent->state == CrowdAgent::kStateOffMesh || agent->state == CrowdAgent::kStateWaitingForOffMesh ||
        (agent->state == CrowdAgent::kStateWalking && agent->cornerCount > 0);
}

void NavMeshAgent::UpdateState()
{
    Crowd* crowd = ManagerCrowd();
    if (!InCrowd() || crowd == nullptr)
        return;
    const float remaining = crowd->GetRemainingDistance(m_CrowdHandle);
    // The comparison is strict, so a stopping distance of 0 does not stop the agent here. HasPath
    // keeps an agent without a path from being stopped for a short distance.
    if (remaining < m_StoppingDistance && HasPath())
    {
        m_StateFlags |= kWithinStoppingDistance;
        crowd->StopAgent(m_CrowdHandle);
    }
    else
    {
        // The complement is computed as an int, hence the cast back to the width of the flags.
        m_StateFlags &= uint8_t(~kWithinStoppingDistance);
        // Stopping is decided anew at each update, so an agent whose target moves away sets off
        // again.
        crowd->ResumeAgent(m_CrowdHandle);
    }

    if (!m_AutoRepath || (m_StateFlags & kHasDestination) == 0)
        return;
    const CrowdAgent* agent = crowd->GetAgent(m_CrowdHandle);
    const NavPathCorridor& corridor = agent->corridor;
    // Replans when the corridor is broken, or when a partial path has gone stale and the agent is
    // within its own radius of the end. An agent on an off-mesh link is spared the second case, so
    // it can finish crossing.
    const bool replan = !corridor.isValid() ||
        (agent->state != CrowdAgent::kStateOffMesh && corridor.isPartial() && corridor.isStale() && remaining <= agent->radius);
    if (replan)
    {
        // Forces SetDestination to request a new path even if the target polygon is unchanged.
        m_TargetPolygon = ~0u;
        SetDestination(m_RequestedDestination);
    }
}

void NavMeshAgent::UpdateHeading(float deltaTime)
{
    // The caller must have checked that the agent is in a crowd, as the crowd and the agent are
    // used below without a test.
    Transform* transform = TransformOf(*this);
    if (!std::isfinite(m_Heading))
        m_Heading = transform != nullptr ? QuaternionToEulerAngles(transform->GetRotation()).y : 0.0f;
    const CrowdAgent* agent = ManagerCrowd()->GetAgent(m_CrowdHandle);
    const float vx = agent->vel[0];
    const float vz = agent->vel[2];
    const float speedSq = vx * vx + vz * vz;
    // Below about 0.03 units per second the direction is mostly noise, so the heading holds.
    // Written as a negation so that a NaN speed returns too.
    if (!(speedSq > 0.001f))
        return;
    // Heading 0 faces +z and a quarter turn faces +x, hence x before z.
    const float target = std::atan2(vx, vz);
    float delta = target - m_Heading;
    // Wraps the difference into 0 to two pi, and the next step brings it to the shorter way round.
    // From heading 3.0 to target -3.0 the raw -6.0 becomes about 0.28, a small turn onward instead
    // of nearly a full one back.
    delta -= std::floor(delta / kTwoPi) * kTwoPi;
    if (delta > kPi)
        delta -= kTwoPi;
    const float absDelta = std::fabs(delta);
    // The rate is the lower of the angular speed in radians and a term that shrinks with the
    // remaining angle, so turns ease out. At 120 degrees per second and speed 1, an angle of 0.5
    // turns at 1 radian per second, while 1.5 is capped at about 2.09.
    const float turn = deltaTime * std::min(m_AngularSpeed / 360.0f * kTwoPi, (std::sqrt(speedSq) + 1.0f) * absDelta);
    // Capped at the remaining angle, so a long frame cannot overshoot.
    m_Heading += (delta < 0.0f ? -1.0f : 1.0f) * std::min(turn, absDelta);
}

void NavMeshAgent::UpdateTransform(float deltaTime)
{
    Crowd* crowd = ManagerCrowd();
    Transform* transform = TransformOf(*this);
    if (!InCrowd() || crowd == nullptr || transform == nullptr)
        return;
    const CrowdAgent* agent = crowd->GetAgent(m_CrowdHandle);
    if (agent == nullptr)
        return;
    int mask = 0;
    if ((m_StateFlags & kUpdatePosition) != 0)
    {
        const Vector3f target(agent->npos[0], agent->npos[1], agent->npos[2]);
        // Position and rotation are both set silently, so that listeners get one message with the
        // combined mask after both are in place.
        transform->SetPositionWithoutNotification(transform->GetPositionToMoveLocalPointTo(Vector3f(0.0f, -m_BaseOffset, 0.0f), target));
        mask |= kPositionChanged;
    }
    if ((m_StateFlags & kUpdateRotation) != 0)
    {
        UpdateHeading(deltaTime);
        const float half = 0.5f * m_Heading;
        // A pure rotation about y, which replaces any pitch or roll the object had.
        transform->SetRotationWithoutNotification(Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half)));
        mask |= kRotationChanged;
    }
    if (mask != 0)
    {
        // The old value is put back rather than false, so a write-back nested inside another does
        // not end the outer one's muting early.
        const bool saved = g_IgnoreOwnTransformChange;
        g_IgnoreOwnTransformChange = true;
        transform->NotifyChanged(mask);
        g_IgnoreOwnTransformChange = saved;
    }
}

void NavMeshAgent::OnTransformChanged(int mask)
{
    Crowd* crowd = ManagerCrowd();
    if (!InCrowd() || crowd == nullptr)
        return;
    if ((mask & kPositionChanged) != 0)
    {
        const Vector3f ground = GetGroundPosition();
        // Someone else moved the object, so the crowd agent is taken to the new ground point.
        crowd->MoveAgent(m_CrowdHandle, ground.GetPtr());
    }
    // The stored heading is dropped, and the next update turns on from the rotation just set.
    if ((mask & kRotationChanged) != 0)
        m_Heading = kInfinity;
    // The crowd's radius and height are derived from the scale, so they must be computed again.
    if ((mask & kScaleChanged) != 0)
        UpdateCrowdParameters();
}

void NavMeshAgent::OnNavMeshChanged()
{
    // An agent that found no mesh earlier gets another chance to join here.
    if (!InCrowd())
    {
        AddToCrowd();
        return;
    }
    Crowd* crowd = ManagerCrowd();
    // The polygon belongs to the mesh before the change, so it must not match one of the new mesh
    // in SetDestination.
    m_TargetPolygon = ~0u;
    if (crowd == nullptr || !crowd->ReplaceAgentOnMesh(m_CrowdHandle))
    {
        // With no place on the new mesh the agent leaves the crowd but stays registered, so a
        // later mesh change can bring it back.
        RemoveFromCrowd();
        return;
    }
    // The path is searched again from the point originally asked for, not from the nearest point
    // found on the previous mesh.
    if (m_AutoRepath && (m_StateFlags & kHasDestination) != 0)
        SetDestination(m_RequestedDestination);
}
