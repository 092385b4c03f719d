#include "Runtime/Physics2D/Physics2DSettings.h"

#include "Runtime/Core/LogAssert.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/Physics2DManager.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
constexpr float kDegToRad = 0.017453292f;
constexpr int kLayerCount = 32;
Physics2DTuning g_Tuning;
Physics2DSettings* g_Settings = nullptr;
bool g_LimitsWarned = false;

// NaN goes to the low end so a corrupt value can never reach the solver.
float ClampTuning(float v, float hi)
{
    if (!(v >= 0.0001f))
        return 0.0001f;
    return std::min(v, hi);
}

float ClampMaterial(float v)
{
    if (!(v >= 0.0f))
        return 0.0f;
    return std::min(v, 100000.0f);
}
}

void PhysicsMaterial2D::Reset()
{
    friction = 0.4f;
    bounciness = 0.0f;
}

void PhysicsMaterial2D::CheckConsistency()
{
    friction = ClampMaterial(friction);
    bounciness = ClampMaterial(bounciness);
}

Physics2DSettings::Physics2DSettings()
{
    Reset();
}

void Physics2DSettings::Reset()
{
    m_Gravity = b2Vec2(0.0f, -9.81f);
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = 1.0f;
    m_MaxLinearCorrection = 0.2f;
    m_MaxAngularCorrection = 8.0f;
    m_MaxTranslationSpeed = 100.0f;
    m_MaxRotationSpeed = 360.0f;
    m_MinPenetrationForPenalty = 0.01f;
    m_BaumgarteScale = 0.2f;
    m_BaumgarteTimeOfImpactScale = 0.75f;
    m_TimeToSleep = 0.5f;
    m_LinearSleepTolerance = 0.01f;
    m_AngularSleepTolerance = 2.0f;
    m_RaycastsHitTriggers = true;
    m_RaycastsStartInColliders = true;
    m_ChangeStopsCallbacks = false;
    ApplySolverSettings();
    m_LayerCollisionMatrix.assign(kLayerCount, 0xFFFFFFFFu);
}

void Physics2DSettings::CheckConsistency()
{
    m_VelocityIterations = std::max(m_VelocityIterations, 1);
    m_PositionIterations = std::max(m_PositionIterations, 1);
    m_VelocityThreshold = ClampTuning(m_VelocityThreshold, 1000000.0f);
    m_MaxLinearCorrection = ClampTuning(m_MaxLinearCorrection, 1000000.0f);
    m_MaxAngularCorrection = ClampTuning(m_MaxAngularCorrection, 1000000.0f);
    m_MaxTranslationSpeed = ClampTuning(m_MaxTranslationSpeed, 1000000.0f);
    m_MaxRotationSpeed = ClampTuning(m_MaxRotationSpeed, 1000000.0f);
    m_MinPenetrationForPenalty = ClampTuning(m_MinPenetrationForPenalty, 1.0f);
    m_BaumgarteScale = ClampTuning(m_BaumgarteScale, 1000000.0f);
    m_BaumgarteTimeOfImpactScale = ClampTuning(m_BaumgarteTimeOfImpactScale, 1000000.0f);
    m_TimeToSleep = ClampTuning(m_TimeToSleep, 1000000.0f);
    m_LinearSleepTolerance = ClampTuning(m_LinearSleepTolerance, 1000000.0f);
    m_AngularSleepTolerance = ClampTuning(m_AngularSleepTolerance, 1000000.0f);
    if (!IsFinite2D(m_Gravity))
        m_Gravity = b2Vec2(0.0f, -9.81f);
}

void Physics2DSettings::AwakeFromLoad()
{
    ApplyGravity();
    ApplySolverSettings();
}

void Physics2DSettings::ApplyGravity()
{
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return;
    const b2Vec2 gravity = IsFinite2D(m_Gravity) ? m_Gravity : b2Vec2(0.0f, -9.81f);
    world->SetGravity(gravity);
    if (gravity.x == 0.0f && gravity.y == 0.0f)
        return;
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0.0f)
            body->SetAwake(true);
}

void Physics2DSettings::ApplySolverSettings()
{
    g_Tuning.velocityThreshold = m_VelocityThreshold;
    g_Tuning.maxLinearCorrection = m_MaxLinearCorrection;
    g_Tuning.maxAngularCorrection = m_MaxAngularCorrection * kDegToRad;
    g_Tuning.maxTranslation = m_MaxTranslationSpeed;
    g_Tuning.maxTranslationSquared = m_MaxTranslationSpeed * m_MaxTranslationSpeed;
    g_Tuning.maxRotation = m_MaxRotationSpeed * kDegToRad;
    g_Tuning.maxRotationSquared = g_Tuning.maxRotation * g_Tuning.maxRotation;
    g_Tuning.polygonRadius = m_MinPenetrationForPenalty;
    g_Tuning.baumgarte = m_BaumgarteScale;
    g_Tuning.toiBaumgarte = m_BaumgarteTimeOfImpactScale;
    g_Tuning.timeToSleep = m_TimeToSleep;
    g_Tuning.linearSleepTolerance = m_LinearSleepTolerance;
    g_Tuning.angularSleepTolerance = m_AngularSleepTolerance * kDegToRad;
    // The library's per-step movement limits are fixed when it is built;
    // bodies faster than them are clamped whatever the settings say.
    if (!g_LimitsWarned && (g_Tuning.maxTranslation != GetCompiledMaxTranslation2D() || g_Tuning.maxRotation != GetCompiledMaxRotation2D()))
    {
        g_LimitsWarned = true;
        WarningString("2D physics: the maximum translation and rotation per step are fixed by the physics library (" +
                      std::to_string(GetCompiledMaxTranslation2D()) + " units, " + std::to_string(GetCompiledMaxRotation2D()) +
                      " radians); the settings' values are kept but not applied");
    }
}

bool Physics2DSettings::GetIgnoreLayerCollision(int layer1, int layer2) const
{
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount)
    {
        ErrorString("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and " + std::to_string(kLayerCount - 1));
        return false;
    }
    if (static_cast<size_t>(layer1) >= m_LayerCollisionMatrix.size())
        return false;
    return (m_LayerCollisionMatrix[static_cast<size_t>(layer1)] & (1u << layer2)) == 0;
}

void Physics2DSettings::SetLayerCollisionMask(int layer, uint32_t mask)
{
    if (layer < 0 || layer >= kLayerCount)
        return;
    if (m_LayerCollisionMatrix.size() < kLayerCount)
        m_LayerCollisionMatrix.resize(kLayerCount, 0xFFFFFFFFu);
    m_LayerCollisionMatrix[static_cast<size_t>(layer)] = mask;
}

const Physics2DTuning& GetPhysics2DTuning()
{
    return g_Tuning;
}

Physics2DSettings& GetPhysics2DSettings()
{
    static Physics2DSettings defaults;
    return g_Settings != nullptr ? *g_Settings : defaults;
}

void SetPhysics2DSettings(Physics2DSettings* settings)
{
    g_Settings = settings;
}
