#pragma once
#include <box2d/box2d.h>
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"

#include <cstdint>
#include <vector>

// Friction and bounciness given to the fixtures of a collider when they are
// created; existing fixtures keep what they were made with.
struct Material2DValues
{
    float friction = 0.4f;
    float bounciness = 0.0f;

    void Reset();
    void CheckConsistency();
};

// The values of the project-wide 2D physics settings. Reset (and so the
// constructor) and AwakeFromLoad set the library's tuning values, which are
// process-wide.
class Physics2DSettingsValues
{
public:
    Physics2DSettingsValues();
    // The defaults without touching the library's tuning values.
    struct Unapplied
    {
    };
    explicit Physics2DSettingsValues(Unapplied);

    void Reset();
    void CheckConsistency();
    // Pushes gravity into the world, then the tuning values.
    void AwakeFromLoad();
    void ApplyGravity();
    // Copies the tuning fields into the library's variables: degrees become
    // radians, the largest move and turn per step are also stored squared.
    void ApplySolverSettings() const;

    // True when layer1 (row) must ignore layer2 (column). Out-of-range layers
    // are an error and count as colliding; rows missing from a short matrix
    // collide with everything.
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    void SetLayerCollisionMask(int layer, uint32_t mask);

    b2Vec2 m_Gravity{0.0f, -9.81f};
    int m_VelocityIterations = 8;
    int m_PositionIterations = 3;
    float m_VelocityThreshold = 1.0f;
    float m_MaxLinearCorrection = 0.2f;
    float m_MaxAngularCorrection = 8.0f;
    float m_MaxTranslationSpeed = 100.0f;
    float m_MaxRotationSpeed = 360.0f;
    float m_MinPenetrationForPenalty = 0.01f;
    float m_BaumgarteScale = 0.2f;
    float m_BaumgarteTimeOfImpactScale = 0.75f;
    float m_TimeToSleep = 0.5f;
    float m_LinearSleepTolerance = 0.01f;
    float m_AngularSleepTolerance = 2.0f;
    bool m_RaycastsHitTriggers = true;
    bool m_RaycastsStartInColliders = true;
    bool m_ChangeStopsCallbacks = false;
    std::vector<uint32_t> m_LayerCollisionMatrix;

private:
    void SetDefaults();
};

class PhysicsMaterial2D;

// The global manager of 2D physics (manager-table slot 16). Its class
// initialiser brings the 2D world into being.
class Physics2DSettings : public GlobalGameManager, public Physics2DSettingsValues
{
public:
    TEVLO_CLASS(Physics2DSettings, GlobalGameManager)
    Physics2DSettings(MemoryLabel label, ObjectCreationMode mode);
    void AwakeFromLoad(int awakeMode) override;
    void CheckConsistency() override { Physics2DSettingsValues::CheckConsistency(); }
    void Reset() override { Physics2DSettingsValues::Reset(); }
    TEVLO_DECLARE_TRANSFERS();
    static void InitializeClass();
    static void CleanupClass();

    PPtr<PhysicsMaterial2D> m_DefaultMaterial;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
};

// The manager in the table, or null.
Physics2DSettings* GetPhysics2DSettingsPtr();
// The settings in use: the values installed by SetPhysics2DSettings, else
// the manager in the table, else built-in defaults.
Physics2DSettingsValues& GetPhysics2DSettings();
void SetPhysics2DSettings(Physics2DSettingsValues* settings);
// The default material of the manager, or null.
const Material2DValues* GetPhysics2DDefaultMaterial();
