#pragma once
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/Vector3.h"
#include "Runtime/Objects/Behaviour.h"

#include <cstdint>

struct NavMeshCarveRecord;

// Something agents must not walk through: a moving cylinder the crowd
// steers around or, with m_Carve, a box the carving step cuts out of the
// navigation mesh once it has moved, turned or been scaled past its
// threshold.
class NavMeshObstacle : public Behaviour
{
public:
    TEVLO_CLASS(NavMeshObstacle, Behaviour)

    // Change bits.
    enum : uint32_t
    {
        kMoved = 1u << 0,
        kRotated = 1u << 1,
        kScaled = 1u << 2,
        kForceRefresh = 1u << 3,
    };
    static constexpr float kDefaultRadius = 0.5f;
    static constexpr float kDefaultHeight = 2.0f;
    static constexpr float kDefaultMoveThreshold = 0.0f;
    static constexpr float kMinimumSize = 1e-5f;

    NavMeshObstacle(MemoryLabel label, ObjectCreationMode mode);
    ~NavMeshObstacle() override;

    void AwakeFromLoad(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void ResetFromContext() override;
    int GetSupportedMessages() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    TEVLO_DECLARE_TRANSFERS();

    // Registers the transform and velocity handlers.
    static void InitializeClass();

    void SetRadius(float value);
    void SetHeight(float value);
    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }

    // Crowd membership (after a mesh load, and on carve switches).
    void AddToCrowd();
    void RemoveFromCrowd();
    // Takes or gives back the carve record as m_Carve asks, and asks for a
    // fresh carve.
    void RefreshCarveRegistration();
    void ForceRefresh() { m_ChangeFlags |= kForceRefresh; }

    // Used by the carving state.
    bool NeedsCarveUpdate() const;
    void TakeCarveSnapshot(NavMeshCarveRecord& record);

    void OnTransformChanged(int mask);
    void OnVelocityChanged(const Vector3f& velocity);

    int& ManagerIndex() { return m_ManagerIndex; }
    int GetManagerIndex() const { return m_ManagerIndex; }
    int& CarveHandle() { return m_CarveHandle; }
    int GetCarveHandle() const { return m_CarveHandle; }
    int GetCrowdHandle() const { return m_CrowdHandle; }
    bool InCrowd() const { return m_CrowdHandle != -1; }
    uint32_t GetChangeFlags() const { return m_ChangeFlags; }

    // The crowd's cylinder from the scaled transform.
    float GetScaledRadius() const;
    float GetScaledHeight() const;

    // Settings, as the file gives them.
    float m_MoveThreshold;
    bool m_Carve;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    void WriteCrowdRecord();

    int m_ManagerIndex = -1;
    int m_CrowdHandle = -1;
    float m_Radius;
    float m_Height;
    Vector3f m_Velocity = Vector3f(0, 0, 0);
    Vector3f m_CarvedPosition = Vector3f(0, 0, 0);
    Quaternionf m_CarvedRotation = Quaternionf(0, 0, 0, 1);
    Vector3f m_CarvedScale = Vector3f(0, 0, 0);
    float m_CarvedExtentLength = 0.0f;
    uint32_t m_ChangeFlags = kForceRefresh;
    int m_CarveHandle = -1;
};
