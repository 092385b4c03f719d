#pragma once
#include "Runtime/Core/Vector3.h"
#include "Runtime/Objects/Behaviour.h"

#include <cstdint>

struct CrowdAgentParams;

// Moves its game object over the navigation mesh: while enabled it owns one
// agent of the crowd, accepts destinations, stops within its stopping
// distance and writes the simulated position and heading back into the
// transform every frame.
class NavMeshAgent : public Behaviour
{
public:
    TEVLO_CLASS(NavMeshAgent, Behaviour)

    // State flag bits.
    enum : uint8_t
    {
        kUpdatePosition = 1 << 0,
        kUpdateRotation = 1 << 1,
        kWithinStoppingDistance = 1 << 2,
        kHasDestination = 1 << 5,
    };

    // Defaults, also taken by settings a file leaves non-finite.
    static constexpr float kDefaultRadius = 0.5f;
    static constexpr float kDefaultHeight = 2.0f;
    static constexpr float kDefaultBaseOffset = 0.0f;
    static constexpr float kDefaultSpeed = 3.5f;
    static constexpr float kDefaultAngularSpeed = 120.0f;
    static constexpr float kDefaultAcceleration = 8.0f;
    static constexpr float kDefaultStoppingDistance = 0.0f;
    static constexpr float kMinimumSize = 1e-5f;
    static constexpr float kMaximumSpeed = 1e15f;

    NavMeshAgent(MemoryLabel label, ObjectCreationMode mode);
    ~NavMeshAgent() override;

    void AwakeFromLoad(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void ResetFromContext() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    TEVLO_DECLARE_TRANSFERS();

    // Registers the transform-change handler.
    static void InitializeClass();

    // True when a move request was placed.
    bool SetDestination(const Vector3f& point);
    // The distance left along the path; +inf off the mesh or on a link.
    float GetRemainingDistance();
    void SetBaseOffset(float value);

    // Used by the manager's frame step and after mesh changes.
    void UpdateCrowdParameters();
    void AddToCrowd();
    void RemoveFromCrowd();
    void OnNavMeshChanged();
    void UpdateState();
    void UpdateTransform(float deltaTime);
    void OnTransformChanged(int mask);

    int& ManagerIndex() { return m_ManagerIndex; }
    int GetManagerIndex() const { return m_ManagerIndex; }
    int GetCrowdHandle() const { return m_CrowdHandle; }
    bool InCrowd() const { return m_CrowdHandle != -1; }
    unsigned int GetTargetPolygon() const { return m_TargetPolygon; }
    uint8_t GetStateFlags() const { return m_StateFlags; }
    float GetHeading() const { return m_Heading; }
    const Vector3f& GetSteeringDestination() const { return m_SteeringDestination; }
    const Vector3f& GetRequestedDestination() const { return m_RequestedDestination; }

    // Settings, as the file gives them (tests and the data builder set them).
    float m_Radius;
    float m_Height;
    float m_BaseOffset;
    float m_Speed;
    float m_AngularSpeed;
    float m_Acceleration;
    float m_StoppingDistance;
    int32_t m_ObstacleAvoidanceType;
    uint32_t m_WalkableMask;
    int32_t m_AvoidancePriority;
    bool m_AutoTraverseOffMeshLink;
    bool m_AutoBraking;
    bool m_AutoRepath;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);

    CrowdAgentParams BuildCrowdParameters() const;
    // The world point that stands on the mesh: the transform's local point
    // (0, -base offset, 0).
    Vector3f GetGroundPosition() const;
    bool HasPath() const;
    void UpdateHeading(float deltaTime);

    Vector3f m_SteeringDestination;
    Vector3f m_RequestedDestination;
    float m_Heading;
    int m_CrowdHandle = -1;
    int m_ManagerIndex = -1;
    unsigned int m_TargetPolygon = ~0u;
    uint8_t m_StateFlags = 0;
};
