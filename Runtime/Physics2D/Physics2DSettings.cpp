/*
 * Keeps the tuning values of 2D physics and copies them into Box2D, whose solver reads its own
 * global variables rather than these fields. On load the fields are transferred, clamped and then
 * applied, in that order, to the globals and to the world's gravity. Other code reads the values
 * through one accessor, which prefers an explicitly set object, then the loaded manager, then
 * built-in defaults. The class hooks also tie the start and end of 2D physics to the settings
 * class.
 */
#include "Runtime/Physics2D/Physics2DSettings.h"

#include "Runtime/Core/LogAssert.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GlobalCallbacks.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DTransfer.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/FieldNameConversion.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

namespace
{
constexpr float kDegToRad = 0.017453292f;
constexpr int kLayerCount = 32;
Physics2DSettingsValues* g_Settings = nullptr;

// NaN goes to the low end so a corrupt value can never reach the solver.
float ClampTuning(float v, float hi)
{
    // Written as a negated comparison because NaN fails every comparison and so lands here too.
    // With hi = 1, an input of 0 gives 0.0001 and an input of 5 gives 1.
    if (!(v >= 0.0001f))
        return 0.0001f;
    return std::min(v, hi);
}

float ClampMaterial(float v)
{
    // Unlike the tuning clamp this lets 0 through, so a material may have no friction or bounce:
    // -1 and NaN become 0, and infinity becomes 100000.
    if (!(v >= 0.0f))
        return 0.0f;
    return std::min(v, 100000.0f);
}
}

void Material2DValues::Reset()
{
    friction = 0.4f;
    bounciness = 0.0f;
}

void Material2DValues::CheckConsistency()
{
    friction = ClampMaterial(friction);
    bounciness = ClampMaterial(bounciness);
}

Physics2DSettingsValues::Physics2DSettingsValues()
{
    Reset();
}

// Differs from the default constructor only in not calling ApplySolverSettings, so the b2_ globals
// keep their values.
Physics2DSettingsValues::Physics2DSettingsValues(Unapplied)
{
    SetDefaults();
    m_LayerCollisionMatrix.assign(kLayerCount, 0xFFFFFFFFu);
}

// Also overwrites the library's globals, and the default constructor does so through it. The
// world's gravity is not touched until ApplyGravity runs.
void Physics2DSettingsValues::Reset()
{
    // Has to come first, as the next call copies the fields to the library as they stand.
    SetDefaults();
    ApplySolverSettings();
    // One 32-bit mask for each layer; a set bit means the two layers collide, so at first every
    // pair does.
    m_LayerCollisionMatrix.assign(kLayerCount, 0xFFFFFFFFu);
}

void Physics2DSettingsValues::SetDefaults()
{
    m_Gravity = b2Vec2(0.0f, -9.81f);
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = 1.0f;
    m_MaxLinearCorrection = 0.2f;
    // Angles are held in degrees here and converted when applied: 8 reaches the library as about
    // 0.14 radians.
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
}

// Changes the fields only; ApplySolverSettings must run afterwards for the library to see the
// result. The length of the layer matrix is not checked here, so the methods that index it check
// it themselves.
void Physics2DSettingsValues::CheckConsistency()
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

void Physics2DSettingsValues::AwakeFromLoad()
{
    ApplyGravity();
    ApplySolverSettings();
}

void Physics2DSettingsValues::ApplyGravity()
{
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return;
    // Tested again because this method does not depend on CheckConsistency having run. The
    // fallback is used for the world only and the field stays as it was.
    const b2Vec2 gravity = IsFinite2D(m_Gravity) ? m_Gravity : b2Vec2(0.0f, -9.81f);
    world->SetGravity(gravity);
    if (gravity.x == 0.0f && gravity.y == 0.0f)
        return;
    // Box2D does not integrate sleeping bodies, so a resting one would ignore the new gravity
    // until something else woke it. Static and kinematic bodies, and those with a gravity scale of
    // 0, do not respond to gravity and are left alone.
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0.0f)
            body->SetAwake(true);
}

// The targets are globals, so the settings applied last hold for all 2D simulation. No clamping
// happens here.
void Physics2DSettingsValues::ApplySolverSettings() const
{
    b2_velocityThreshold = m_VelocityThreshold;
    b2_maxLinearCorrection = m_MaxLinearCorrection;
    b2_maxAngularCorrection = m_MaxAngularCorrection * kDegToRad;
    b2_maxTranslation = m_MaxTranslationSpeed;
    // The squares are separate globals and must change together with their plain values: a limit
    // of 100 needs 10000 here.
    b2_maxTranslationSquared = m_MaxTranslationSpeed * m_MaxTranslationSpeed;
    b2_maxRotation = m_MaxRotationSpeed * kDegToRad;
    // Squares the value just converted to radians, so it has to follow that line: 360 degrees
    // gives about 6.283, and its square about 39.48.
    b2_maxRotationSquared = b2_maxRotation * b2_maxRotation;
    b2_polygonRadius = m_MinPenetrationForPenalty;
    b2_baumgarte = m_BaumgarteScale;
    b2_toiBaumgarte = m_BaumgarteTimeOfImpactScale;
    b2_timeToSleep = m_TimeToSleep;
    b2_linearSleepTolerance = m_LinearSleepTolerance;
    b2_angularSleepTolerance = m_AngularSleepTolerance * kDegToRad;
}

bool Physics2DSettingsValues::GetIgnoreLayerCollision(int layer1, int layer2) const
{
    if (layer1 < 0 || layer1 >= kLayerCount || layer2 < 0 || layer2 >= kLayerCount)
    {
        ErrorString("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and " + std::to_string(kLayerCount - 1));
        return false;
    }
    // A matrix with too few rows counts as colliding for the missing ones, which agrees with the
    // all-ones rows SetLayerCollisionMask adds.
    if (static_cast<size_t>(layer1) >= m_LayerCollisionMatrix.size())
        return false;
    // Only the row of layer1 is consulted. If row 0 holds 0xFFFFFFFB, bit 2 is clear and the pair
    // (0, 2) is reported as ignored.
    return (m_LayerCollisionMatrix[static_cast<size_t>(layer1)] & (1u << layer2)) == 0;
}

// Replaces one row and does not mirror it into the others; a layer out of range is dropped without
// a message.
void Physics2DSettingsValues::SetLayerCollisionMask(int layer, uint32_t mask)
{
    if (layer < 0 || layer >= kLayerCount)
        return;
    if (m_LayerCollisionMatrix.size() < kLayerCount)
        m_LayerCollisionMatrix.resize(kLayerCount, 0xFFFFFFFFu);
    m_LayerCollisionMatrix[static_cast<size_t>(layer)] = mask;
}

Physics2DSettingsValues& GetPhysics2DSettings()
{
    // Only a fallback to read: building it must not reset the library's
    // tuning values that loaded settings have set.
    static Physics2DSettingsValues defaults{Physics2DSettingsValues::Unapplied{}};
    // An object given to SetPhysics2DSettings wins over the loaded manager until it is set back to
    // null.
    if (g_Settings != nullptr)
        return *g_Settings;
    if (Physics2DSettings* manager = GetPhysics2DSettingsPtr())
        return *manager;
    return defaults;
}

Physics2DSettings* GetPhysics2DSettingsPtr()
{
    // The cast gives null both for an empty slot and for a manager of another class, so callers
    // must test the result.
    return dynamic_cast<Physics2DSettings*>(GetManagerTable().GetManagerIfExists(kPhysics2DSettingsSlot));
}

// Asks the manager directly, so an object set through SetPhysics2DSettings does not change the
// default material. Without a manager the result is null.
const Material2DValues* GetPhysics2DDefaultMaterial()
{
    Physics2DSettings* manager = GetPhysics2DSettingsPtr();
    return manager != nullptr ? manager->m_DefaultMaterial.Get() : nullptr;
}

// ---- The manager

Physics2DSettings::Physics2DSettings(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

void Physics2DSettings::AwakeFromLoad(int awakeMode)
{
    GlobalGameManager::AwakeFromLoad(awakeMode);
    // A loaded file may hold anything: the clamps guard the solver.
    Physics2DSettingsValues::CheckConsistency();
    // Must follow the clamps, since it passes the fields on to Box2D. The qualifier is needed
    // because this class's own AwakeFromLoad(int) hides the version without arguments.
    Physics2DSettingsValues::AwakeFromLoad();
}

template<class TransferFunction>
void Physics2DSettings::TransferFields(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    // Remapping deals with object references alone, and the material is the only one among these
    // fields.
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
        transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    else
    {
        transfer.Transfer(m_Gravity, "m_Gravity", kVector2MetaFlag);
        transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
        transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
        transfer.Transfer(m_PositionIterations, "m_PositionIterations");
        transfer.Transfer(m_VelocityThreshold, "m_VelocityThreshold");
        transfer.Transfer(m_MaxLinearCorrection, "m_MaxLinearCorrection");
        transfer.Transfer(m_MaxAngularCorrection, "m_MaxAngularCorrection");
        transfer.Transfer(m_MaxTranslationSpeed, "m_MaxTranslationSpeed");
        transfer.Transfer(m_MaxRotationSpeed, "m_MaxRotationSpeed");
        transfer.Transfer(m_MinPenetrationForPenalty, "m_MinPenetrationForPenalty");
        transfer.Transfer(m_BaumgarteScale, "m_BaumgarteScale");
        transfer.Transfer(m_BaumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
        transfer.Transfer(m_TimeToSleep, "m_TimeToSleep");
        transfer.Transfer(m_LinearSleepTolerance, "m_LinearSleepTolerance");
        transfer.Transfer(m_AngularSleepTolerance, "m_AngularSleepTolerance");
        transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
        transfer.Transfer(m_RaycastsStartInColliders, "m_RaycastsStartInColliders");
        transfer.Transfer(m_ChangeStopsCallbacks, "m_ChangeStopsCallbacks");
        // The flags above need not end on an alignment boundary, so the position is aligned before
        // the matrix; reading and writing share this call and stay in step.
        transfer.Align();
        transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", 1);
    }
}

TEVLO_IMPLEMENT_TRANSFERS(Physics2DSettings);

void Physics2DSettings::InitializeClass()
{
    // Data that names the field m_DeleteStopsCallbacks can still fill m_ChangeStopsCallbacks, the
    // only name TransferFields uses.
    RegisterFieldNameConversion("Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks");
    GetGlobalCallbackList(kDidUnloadLevelObjectsCallbacks).Register(&RecreatePhysics2DWorldIfEmpty);
    InitializePhysics2D();
}

void Physics2DSettings::CleanupClass()
{
    // Taken off the list before physics is torn down, so that a later level unload cannot call the
    // rebuild. It must name the same function that InitializeClass registered.
    GetGlobalCallbackList(kDidUnloadLevelObjectsCallbacks).Unregister(&RecreatePhysics2DWorldIfEmpty);
    CleanupPhysics2D();
}

// ---- The material

PhysicsMaterial2D::PhysicsMaterial2D(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

template<class TransferFunction>
void PhysicsMaterial2D::TransferFields(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(friction, "friction", kSimpleEditorValueMask);
    transfer.Transfer(bounciness, "bounciness", kSimpleEditorValueMask);
}

TEVLO_IMPLEMENT_TRANSFERS(PhysicsMaterial2D);

// Stores the pointer without taking ownership, so the object must outlive its use here. Nothing is
// applied to Box2D by this call; only later look-ups see the change.
void SetPhysics2DSettings(Physics2DSettingsValues* settings)
{
    g_Settings = settings;
}
