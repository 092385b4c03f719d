/*
 * Owns the kit scenes and drives the simulation from the player loop. A fixed step saves the poses
 * of interpolated bodies, simulates, writes actor poses back to transforms, and then turns the
 * kit's reports into messages; between steps the interpolation hook places those bodies for
 * display. The scene pointers are file globals shared with the other physics classes through
 * GetDynamicsScene, and they are null before InitializeClass succeeds and after CleanupClass.
 * Reports are first copied into records and dispatched afterwards, because message handlers may
 * destroy the objects involved.
 */
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/PhysicsManager.h"
#include <algorithm>
#include <cmath>
#include <type_traits>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GlobalCallbacks.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/CollisionMeshCooking.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/FieldNameConversion.h"
#include "Runtime/Transfer/MathSerializeTraits.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
KitScene* g_MainScene = nullptr;
// Created once and kept when RecreateSceneIfEmpty replaces the main scene.
KitScene* g_InactiveScene = nullptr;
bool g_KitAvailable = false;
// Read once in InitializeClass, so a test has to set it before that call.
bool g_ForceKitFailure = false;
bool g_ClassInitialized = false;

// The kit defaults of the settings the kit holds.
constexpr float kDefaultSkinWidth = 0.01f;

void FixedStepHook()
{
    if (PhysicsManager* m = GetPhysicsManagerPtr())
        m->FixedUpdate();
}
// Begin and end run back to back, so the cloth work is finished when the hook returns.
void ClothHook()
{
    Tevlo::SkinnedCloth::BeginClothSimulation();
    Tevlo::SkinnedCloth::EndClothSimulation();
}
void InterpolateHook()
{
    if (PhysicsManager* m = GetPhysicsManagerPtr())
        m->InterpolateRigidbodies();
}
void TimeStandsStillHook()
{
    if (PhysicsManager* m = GetPhysicsManagerPtr())
        m->SimulateZeroTime();
}
void PosesToTransformsHook()
{
    if (PhysicsManager* m = GetPhysicsManagerPtr())
        m->ResetInterpolatedPoses();
}

void CreateScenes()
{
    KitSceneDesc desc;
    if (g_InactiveScene == nullptr)
        g_InactiveScene = KitScene::Create(desc);
    g_MainScene = KitScene::Create(desc);
    // Contact-report groups: 0 no receiver, 1 enter/exit receivers, 2 stay.
    const uint32_t t[3] = {0u, 6u, 14u};
    // A pair reports whatever either side asks for, because the flags are joined with OR: groups 0
    // and 1 give 6, groups 1 and 2 give 14. Both orders of a pair are written, so the lookup does
    // not depend on which actor comes first.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            g_MainScene->SetActorGroupPairFlags(i, j, t[i] | t[j]);
    g_MainScene->SetGroupCollisionFlag(3, 3, false);
    // Kit materials 1 and 2 after the default 0; wheels use the
    // friction-free one.
    g_MainScene->CreateMaterial(KitMaterialDesc());
    // The indices follow from the order of creation, so these entries have to be made before a
    // PhysicMaterial adds its own.
    KitMaterialDesc frictionless;
    frictionless.flags = kKitMaterialDisableFriction;
    g_MainScene->CreateMaterial(frictionless);
}

// Turns a rotation by the angular velocity w over dt into a quaternion and applies it to the
// current rotation. For w = (0, 2, 0) and dt = 0.02 the half angle is 0.02 and s is about 0.01,
// giving roughly (0, 0.02, 0, 0.9998). The product has the new turn on the left because w is in
// world space.
Quaternionf ExtrapolatedRotation(const Quaternionf& current, const Vector3f& w, float dt)
{
    const float speed = Magnitude(w);
    // Guards the division by speed below; written this way round, the test also sends a NaN speed
    // to the early return.
    if (!(speed > 1e-5f))
        return current;
    const float half = dt * speed * 0.5f;
    const float s = std::sin(half) / speed;
    Quaternionf q(w.x * s, w.y * s, w.z * s, std::cos(half));
    const float len = Magnitude(q);
    if (len < 1e-5f)
        return current;
    q = q / len;
    return q * current;
}

GameObject* GameObjectOf(Component* c) { return c != nullptr ? c->GetGameObjectPtr() : nullptr; }

void SendToGameObject(GameObject* go, const MessageDescriptor& message, MessageData& data)
{
    if (go != nullptr)
        go->SendMessageToComponents(message, data);
}
} // namespace

PhysicsManager* GetPhysicsManagerPtr() { return static_cast<PhysicsManager*>(GetManagerTable().GetManagerPtr(kPhysicsManagerSlot)); }
PhysicsManager& GetPhysicsManager() { return *GetPhysicsManagerPtr(); }
KitScene* GetDynamicsScene() { return g_MainScene; }
KitScene* GetInactiveScene() { return g_InactiveScene; }
bool IsPhysicsKitAvailable() { return g_KitAvailable; }
void SetPhysicsKitFailureForTesting(bool fail) { g_ForceKitFailure = fail; }

// Bit 1 is tested first because group 2 covers group 1: its flags (14) contain those of group 1
// (6). A mask of 3 therefore gives 2, and a mask of 2 gives 1.
int ContactReportGroupFromMessageMask(int mask)
{
    if ((mask & 1) != 0)
        return 2;
    if ((mask & 2) != 0)
        return 1;
    return 0;
}

void PhysicsManager::InitializeClass()
{
    if (g_ClassInitialized)
        return;
    g_ClassInitialized = true;
    RegisterFieldNameConversion("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    InitializePhysicsRaycast();
    InitializePhysicsModule();
    // The failure path leaves before any scene or hook exists, but after the class counts as
    // initialized. CleanupClass therefore still undoes the two calls above, and code that checks
    // g_MainScene for null keeps working.
    if (g_ForceKitFailure)
    {
        ErrorString("Couldn't load physics");
        g_KitAvailable = false;
        return;
    }
    InitializePhysicsKit();
    g_KitAvailable = true;
    InstallMeshCollisionCooker();
    GetKitParameters().skinWidth = kDefaultSkinWidth;
    // The scenes exist before the hooks are installed, so the first hook call already finds them.
    CreateScenes();
    PlayerLoopHooks* hooks = GetPlayerLoopHooks();
    hooks->entries[kHookPhysicsTimeStandsStill] = &TimeStandsStillHook;
    hooks->entries[kHookPhysicsPosesToTransforms] = &PosesToTransformsHook;
    hooks->entries[kHookPhysicsFixedStep] = &FixedStepHook;
    hooks->entries[kHookPhysicsInterpolate] = &InterpolateHook;
    hooks->entries[kHookPhysicsCloth] = &ClothHook;
    GetGlobalCallbackList(kDidUnloadLevelObjectsCallbacks).Register(&PhysicsManager::RecreateSceneIfEmpty);
}

void PhysicsManager::CleanupClass()
{
    if (!g_ClassInitialized)
        return;
    g_ClassInitialized = false;
    CleanupPhysicsRaycast();
    CleanupPhysicsModule();
    GetGlobalCallbackList(kDidUnloadLevelObjectsCallbacks).Unregister(&PhysicsManager::RecreateSceneIfEmpty);
    PlayerLoopHooks* hooks = GetPlayerLoopHooks();
    for (int hook : {int(kHookPhysicsTimeStandsStill), int(kHookPhysicsPosesToTransforms), int(kHookPhysicsFixedStep), int(kHookPhysicsInterpolate), int(kHookPhysicsCloth)})
        hooks->entries[hook] = nullptr;
    // The cloth scenes go before the main scene, as they do in RecreateSceneIfEmpty.
    Tevlo::SkinnedCloth::ReleaseClothScenes();
    // Components that outlive the class clean-up still point into a scene
    // that holds their actors: such a scene is left to the process exit.
    for (KitScene* scene : {g_MainScene, g_InactiveScene})
        if (scene != nullptr && scene->GetActorCount() == 0)
            KitScene::Release(scene);
    // Cleared even when a scene was left alive, so that later calls through GetDynamicsScene see
    // null and skip their kit work.
    g_MainScene = nullptr;
    g_InactiveScene = nullptr;
    g_KitAvailable = false;
}

// Replaces the main scene with a fresh one after a level unload, provided nothing is left in it.
// Material indices belong to the old scene's table, so each loaded material gets a new entry, and
// the manager's own settings are applied again at the end.
void PhysicsManager::RecreateSceneIfEmpty()
{
    if (!g_KitAvailable || g_MainScene == nullptr)
        return;
    // One remaining actor, static shape or joint is enough to keep the scene, since its owner
    // still points into it.
    if (g_MainScene->GetActorCount() != 0 || g_MainScene->GetStaticShapeCount() != 0 || g_MainScene->GetJointCount() != 0)
        return;
    std::vector<Object*> materials;
    Object::FindObjectsOfType(PhysicMaterial::kClassID, &materials, true);
    KitScene::Release(g_MainScene);
    g_MainScene = nullptr;
    Tevlo::SkinnedCloth::ReleaseClothScenes();
    CreateScenes();
    for (Object* o : materials)
    {
        PhysicMaterial* material = static_cast<PhysicMaterial*>(o);
        const int index = g_MainScene->CreateMaterial(material->GetKitDescriptor());
        if (index < 0)
            ErrorString(std::string("Invalid physics material ") + material->GetName());
        // A refused material gets index 0 and so uses the default entry. The AwakeFromLoad that
        // follows tries once more to create an entry for it, as an index of 0 does not count as
        // its own.
        material->SetMaterialIndex(std::max(index, 0));
        material->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    // The new scene starts from a default descriptor; this puts back gravity, solver iterations,
    // layer collisions and the default material.
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
}

PhysicsManager::PhysicsManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
    // One row of bits per layer, all set: each layer collides with every layer.
    m_LayerCollisionMatrix.assign(kLayerCount, 0xFFFFFFFFu);
    if (g_KitAvailable)
        GetKitParameters().skinWidth = kDefaultSkinWidth;
}

PhysicsManager::~PhysicsManager()
{
    // The nodes are members of bodies that may outlive the manager, so they are unlinked while the
    // list heads still exist.
    m_Interpolated.Clear();
    for (auto& list : m_DepthLists)
        list.Clear();
}

void PhysicsManager::Reset()
{
    GlobalGameManager::Reset();
    m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
    m_LayerCollisionMatrix.assign(kLayerCount, 0xFFFFFFFFu);
    m_SolverIterationCount = 6;
    if (g_KitAvailable)
        GetKitParameters().skinWidth = kDefaultSkinWidth;
}

// Several settings live in the kit's global parameters and not in this object. They pass through
// locals because the kit stores them in another form: the bounce threshold is negated and the
// sleep velocities are squared. A sleep velocity of 0.15 in the file becomes 0.0225 in the kit,
// and writing takes the square root to get 0.15 back.
template<class TransferFunction>
void PhysicsManager::TransferFields(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    constexpr bool kReading = std::is_same_v<TransferFunction, BinaryReadTransfer>;
    KitParameters& kit = GetKitParameters();
    float bounce = -kit.bounceThreshold;
    float sleep = std::sqrt(std::max(0.0f, kit.sleepLinearVelocitySquared));
    float sleepAngular = std::sqrt(std::max(0.0f, kit.sleepAngularVelocitySquared));
    float maxAngular = kit.maxAngularVelocity;
    float skin = g_KitAvailable ? kit.skinWidth : 1.0f;
    transfer.Transfer(m_Gravity, "m_Gravity", 0x800 | kCompactValueMask);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", 0x800);
    transfer.Transfer(bounce, "m_BounceThreshold");
    transfer.Transfer(sleep, "m_SleepVelocity");
    transfer.Transfer(sleepAngular, "m_SleepAngularVelocity");
    transfer.Transfer(maxAngular, "m_MaxAngularVelocity");
    transfer.Transfer(skin, "m_MinPenetrationForPenalty");
    transfer.Transfer(m_SolverIterationCount, "m_SolverIterationCount");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", 1);
    if constexpr (kReading)
    {
        // The loaded count is clamped here because AwakeFromLoad passes it on to the scene as it
        // stands.
        m_SolverIterationCount = std::clamp(m_SolverIterationCount, 1, 100);
        // A short matrix collides on its missing rows; extra rows are dropped.
        m_LayerCollisionMatrix.resize(kLayerCount, 0xFFFFFFFFu);
        if (g_KitAvailable)
        {
            // Squaring can overflow even when the file value is finite: 1e30 squared is infinite
            // as a float, so the check is made on the product and the fallback is already a
            // squared value.
            auto finite = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
            kit.bounceThreshold = -finite(bounce, 2.0f);
            kit.sleepLinearVelocitySquared = finite(sleep * sleep, 0.0225f);
            kit.sleepAngularVelocitySquared = finite(sleepAngular * sleepAngular, 0.0196f);
            kit.maxAngularVelocity = finite(maxAngular, 7.0f);
            kit.skinWidth = finite(skin, kDefaultSkinWidth);
            if (g_MainScene != nullptr)
                g_MainScene->SetSolverIterations(m_SolverIterationCount);
        }
    }
}

TEVLO_IMPLEMENT_TRANSFERS(PhysicsManager);

void PhysicsManager::AwakeFromLoad(int awakeMode)
{
    GlobalGameManager::AwakeFromLoad(awakeMode);
    if (g_MainScene == nullptr)
        return;
    g_MainScene->SetGravity(m_Gravity);
    g_MainScene->SetSolverIterations(m_SolverIterationCount);
    ApplyLayerCollisionMatrix();
    // The default material writes the scene's single entry 0, so only the registered manager may
    // set it.
    if (GetPhysicsManagerPtr() == this)
        ApplyDefaultMaterial();
}

void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    m_Gravity = gravity;
    if (g_MainScene != nullptr)
        g_MainScene->SetGravity(gravity);
}

// Out-of-range counts are clamped, not refused: 0 becomes 1 and 250 becomes 100.
void PhysicsManager::SetSolverIterationCount(int count)
{
    m_SolverIterationCount = std::clamp(count, 1, 100);
    if (g_MainScene != nullptr)
        g_MainScene->SetSolverIterations(m_SolverIterationCount);
}

uint32_t PhysicsManager::GetLayerCollisionMask(int layer) const
{
    // The scene's own mask wins while there is a scene. The stored matrix answers otherwise, and a
    // layer outside it is taken to collide with everything.
    if (g_MainScene != nullptr)
        return g_MainScene->GetGroupCollisionMask(layer);
    return layer >= 0 && layer < kLayerCount && size_t(layer) < m_LayerCollisionMatrix.size() ? m_LayerCollisionMatrix[size_t(layer)] : 0xFFFFFFFFu;
}

void PhysicsManager::IgnoreLayerCollision(int layer0, int layer1, bool ignore)
{
    if (layer0 < 0 || layer0 >= kLayerCount || layer1 < 0 || layer1 >= kLayerCount)
    {
        ErrorString("Layer numbers must be between 0 and 31");
        return;
    }
    // Done before indexing, since the stored matrix may be shorter than the layer range; added
    // rows collide with everything.
    m_LayerCollisionMatrix.resize(kLayerCount, 0xFFFFFFFFu);
    if (ignore)
    {
        // Both halves of the matrix are kept equal. Ignoring layers 2 and 5 clears bit 5 in row 2
        // and bit 2 in row 5, so either row gives the same answer.
        m_LayerCollisionMatrix[size_t(layer0)] &= ~(1u << layer1);
        m_LayerCollisionMatrix[size_t(layer1)] &= ~(1u << layer0);
    }
    else
    {
        m_LayerCollisionMatrix[size_t(layer0)] |= 1u << layer1;
        m_LayerCollisionMatrix[size_t(layer1)] |= 1u << layer0;
    }
    if (g_MainScene != nullptr)
        g_MainScene->SetGroupCollisionFlag(layer0, layer1, !ignore);
}

// Pushes the whole matrix to the scene, one call per unordered pair of layers. Where the two
// halves of a loaded matrix disagree, the row of the lower layer decides.
void PhysicsManager::ApplyLayerCollisionMatrix()
{
    if (g_MainScene == nullptr)
        return;
    m_LayerCollisionMatrix.resize(kLayerCount, 0xFFFFFFFFu);
    // Only the bits on and above the diagonal are read.
    for (int i = 0; i < kLayerCount; ++i)
        for (int j = i; j < kLayerCount; ++j)
            g_MainScene->SetGroupCollisionFlag(i, j, (m_LayerCollisionMatrix[size_t(i)] & (1u << j)) != 0);
}

void PhysicsManager::SetDefaultMaterial(PPtr<PhysicMaterial> material)
{
    m_DefaultMaterial = material;
    ApplyDefaultMaterial();
}

void PhysicsManager::ApplyDefaultMaterial()
{
    // Resolved even without a scene, so the cached pointer follows the reference in either case.
    m_DefaultMaterialResolved = m_DefaultMaterial.Get();
    if (g_MainScene == nullptr)
        return;
    if (m_DefaultMaterialResolved != nullptr)
    {
        m_DefaultMaterialResolved->CopyToDefaultMaterial();
        return;
    }
    // With no default material assigned, entry 0 gets a friction of 0.6, which differs from the
    // 0.4 a new PhysicMaterial starts with.
    KitMaterialDesc d;
    d.dynamicFriction = 0.6f;
    d.staticFriction = 0.6f;
    g_MainScene->SetMaterial(0, d);
}

// Files a body under its nesting depth. WriteBackPoses walks the lists from 0 upwards, so a parent
// is placed before its children; in the other order, moving the parent would drag along a child
// that had already been placed. Depths of 63 and more share list 63, where that order is no longer
// given, and a negative depth goes to list 0.
void PhysicsManager::AddToDepthList(int depth, RigidbodyNode& node)
{
    // A node sits in one list at a time, so a change of depth moves it.
    node.RemoveFromList();
    if (depth > 62)
    {
        ErrorString("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
        depth = 63;
    }
    m_DepthLists[std::max(depth, 0)].push_back(node);
}

void PhysicsManager::AddToInterpolationList(RigidbodyNode& node)
{
    node.RemoveFromList();
    m_Interpolated.push_back(node);
}

// ---------------------------------------------------------------------------
// Stepping

void PhysicsManager::FixedUpdate()
{
    const TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the step is 0.02 seconds.
    FixedUpdateWith(time != nullptr ? time->GetFixedDeltaTime() : 0.02f);
}

void PhysicsManager::FixedUpdateWith(float fixedDeltaTime)
{
    if (g_MainScene == nullptr)
        return;
    // Runs before Simulate because it saves the pose each body is about to leave, the starting
    // point for blending until the next step.
    for (RigidbodyNode& node : m_Interpolated)
    {
        Rigidbody* body = node.GetData();
        RigidbodyInterpolation* state = body->GetInterpolationState();
        if (state == nullptr || body->GetActor() == nullptr)
            continue;
        // From here on the saved state counts as usable; InterpolateRigidbodiesWith skips bodies
        // whose reset flag is still set.
        state->reset = false;
        // Mode 1 blends from the previous pose and needs it saved. Mode 2 works from the current
        // pose and velocities alone.
        if (body->GetInterpolation() == 1)
        {
            state->position = body->GetPosition();
            state->rotation = body->GetRotation();
        }
    }
    g_MainScene->Simulate(fixedDeltaTime);
    Tevlo::InteractiveCloth::StepAll(fixedDeltaTime);
    // Transforms are written before the messages go out, so handlers see the positions of the step
    // that caused them.
    WriteBackPoses();
    CollectReports();
    ProcessReports();
}

// Steps the scene by zero seconds and delivers the reports that come of it. There is no write-back
// of poses, as no time passes for the bodies to move in.
void PhysicsManager::SimulateZeroTime()
{
    if (g_MainScene == nullptr)
        return;
    g_MainScene->Simulate(0.0f);
    CollectReports();
    ProcessReports();
}

void PhysicsManager::WriteBackPoses()
{
    // The poses written below come from the actors, so colliders are kept from reacting to them
    // and sending them back to the kit. Turned on again after the loops.
    SetColliderTransformMessages(false);
    for (auto& list : m_DepthLists)
    {
        for (RigidbodyNode& node : list)
        {
            Rigidbody* body = node.GetData();
            KitActor* actor = body->GetActor();
            // A sleeping actor has not moved, and a body driven by its transform takes its pose
            // the other way round.
            if (actor == nullptr || actor->IsSleeping() || body->IsTransformDriven())
                continue;
            Transform* transform = body->GetGameObjectPtr() != nullptr ? body->GetGameObject().QueryTransform() : nullptr;
            if (transform == nullptr)
                continue;
            const KitPose pose = actor->GetGlobalPose();
            transform->SetPositionAndRotation(pose.position, pose.rotation);
            GameObject& go = body->GetGameObject();
            // The object's message mask is checked first, which saves the velocity query for
            // objects without this bit.
            if ((go.GetSupportedMessages() & 0x20) != 0)
            {
                Vector3f velocity = actor->GetLinearVelocity();
                // The message carries the address of a local variable, so a receiver has to copy
                // the velocity during the call.
                MessageData data(kMessageParameterPhysicsInternal, reinterpret_cast<intptr_t>(&velocity));
                go.SendMessageToComponents(kOnDidVelocityChange, data);
            }
        }
    }
    SetColliderTransformMessages(true);
}

// Puts interpolated bodies back on their simulated poses, undoing the display poses set by
// InterpolateRigidbodies. The silent setter is used because the actor already has this pose.
void PhysicsManager::ResetInterpolatedPoses()
{
    for (RigidbodyNode& node : m_Interpolated)
    {
        Rigidbody* body = node.GetData();
        KitActor* actor = body->GetActor();
        if (actor == nullptr || actor->IsSleeping() || body->GetGameObjectPtr() == nullptr)
            continue;
        if (Transform* transform = body->GetGameObject().QueryTransform())
        {
            const KitPose pose = actor->GetGlobalPose();
            transform->SetPositionAndRotationWithoutNotification(pose.position, pose.rotation);
        }
    }
}

void PhysicsManager::InterpolateRigidbodies()
{
    const TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr || m_Interpolated.empty())
        return;
    // Subtracted in double: the clocks run for hours.
    const double elapsed = time->GetCurTime() - time->GetFixedTime();
    InterpolateRigidbodiesWith(float(elapsed), time->GetFixedDeltaTime());
}

// Places each interpolated body for display between two fixed steps, without touching its actor.
// Both kinds of transform messages are off meanwhile; otherwise the display pose would be taken
// for a real move and could reach the simulation.
void PhysicsManager::InterpolateRigidbodiesWith(float elapsed, float fixedDeltaTime)
{
    SetColliderTransformMessages(false);
    m_RigidbodyTransformMessages = false;
    // The share of the current step that has passed: 0.005 seconds into a step of 0.02 gives 0.25.
    // A step of zero or a result that is not finite gives 1, which shows the current pose
    // unblended.
    float alpha = fixedDeltaTime > 0.0f ? elapsed / fixedDeltaTime : 1.0f;
    alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f;
    for (RigidbodyNode& node : m_Interpolated)
    {
        Rigidbody* body = node.GetData();
        RigidbodyInterpolation* state = body->GetInterpolationState();
        KitActor* actor = body->GetActor();
        if (state == nullptr || state->reset || actor == nullptr || actor->IsSleeping() || body->GetGameObjectPtr() == nullptr)
            continue;
        Transform* transform = body->GetGameObject().QueryTransform();
        if (transform == nullptr)
            continue;
        const KitPose pose = actor->GetGlobalPose();
        if (body->GetInterpolation() == 2)
        {
            // Extrapolation runs ahead of the last step and uses the raw elapsed time, not alpha:
            // at a velocity of (10, 0, 0), 0.005 seconds add 0.05 to x.
            const Vector3f position = pose.position + actor->GetLinearVelocity() * elapsed;
            transform->SetPositionAndRotation(position, ExtrapolatedRotation(pose.rotation, actor->GetAngularVelocity(), elapsed));
        }
        else if (body->GetInterpolation() == 1)
        {
            // Interpolation trails the simulation by up to one step. With alpha at 0.25 the body
            // is shown a quarter of the way from the saved pose to the current one, which cannot
            // overshoot but appears late.
            const Vector3f position = pose.position * alpha + state->position * (1.0f - alpha);
            transform->SetPositionAndRotation(position, SlerpQuaternion(state->rotation, pose.rotation, alpha));
        }
    }
    m_RigidbodyTransformMessages = true;
    SetColliderTransformMessages(true);
}

// ---------------------------------------------------------------------------
// Queries

namespace
{
// Scales the ray direction to unit length, so that the query distance is measured in world units.
// A direction that is nearly zero, NaN or infinite is refused, and the queries then report no hit.
bool NormalizedRay(const Ray3& ray, Vector3f& direction)
{
    const float length = Magnitude(ray.direction);
    if (!(length > 1e-5f) || !std::isfinite(length))
        return false;
    direction = ray.direction / length;
    return true;
}

void FillHit(const KitRaycastHit& in, RaycastHit& out)
{
    out.m_Point = in.point;
    out.m_Normal = in.normal;
    out.m_FaceID = in.faceID;
    out.m_Distance = in.distance;
    out.m_UVx = in.u;
    out.m_UVy = in.v;
    // The cast relies on the user data of a shape being its Collider; both callers check it for
    // null first.
    out.m_Collider = static_cast<Collider*>(in.shape->GetUserData());
}
} // namespace

bool PhysicsManager::Raycast(const Ray3& ray, float distance, uint32_t layerMask, RaycastHit& hit)
{
    Vector3f direction;
    if (g_MainScene == nullptr || !NormalizedRay(ray, direction))
        return false;
    KitRaycastHit kitHit;
    // Only the closest shape is asked for. If it has no collider the answer is no hit, and what
    // lies behind it is not considered. The caller's hit is written only when the result is true.
    if (!g_MainScene->RaycastClosest(ray.origin, direction, distance, layerMask, kKitQueryAll, kitHit))
        return false;
    if (kitHit.shape->GetUserData() == nullptr)
        return false;
    FillHit(kitHit, hit);
    return true;
}

// The result is a reference to a member that the next call clears, so a caller that needs the hits
// for longer, or that casts again while looping over them, has to copy them.
const std::vector<RaycastHit>& PhysicsManager::RaycastAll(const Ray3& ray, float distance, uint32_t layerMask)
{
    m_RaycastAllHits.clear();
    Vector3f direction;
    if (g_MainScene == nullptr || !NormalizedRay(ray, direction))
        return m_RaycastAllHits;
    std::vector<KitRaycastHit> hits;
    g_MainScene->RaycastAll(ray.origin, direction, distance, layerMask, kKitQueryAll, hits);
    for (const KitRaycastHit& h : hits)
    {
        if (h.shape->GetUserData() == nullptr)
            continue;
        RaycastHit out;
        FillHit(h, out);
        m_RaycastAllHits.push_back(out);
    }
    return m_RaycastAllHits;
}

// ---------------------------------------------------------------------------
// Reports

void PhysicsManager::CollectReports()
{
    if (g_MainScene == nullptr)
        return;
    for (const KitTriggerReport& r : g_MainScene->GetTriggerReports())
    {
        TriggerRecord record;
        // Codes are 1 for enter, 2 for leave and 4 for the rest; ProcessReports sends the stay
        // message for anything but 1 and 2.
        record.status = r.status == kKitTriggerEnter ? 1 : r.status == kKitTriggerLeave ? 2 : 4;
        record.trigger = static_cast<Collider*>(r.triggerShape->GetUserData());
        record.other = static_cast<Collider*>(r.otherShape->GetUserData());
        // A shape made on the kit directly names no collider: its record would send to nobody and follow a null collider.
        if (record.trigger != nullptr && record.other != nullptr)
            m_Triggers.push_back(record);
    }
    for (const KitContactReport& r : g_MainScene->GetContactReports())
    {
        ContactRecord record;
        record.events = r.events;
        // Only a dynamic actor's user data is read as a Rigidbody; for a static one the field
        // stays null and the collider found below stands in as the receiver.
        record.rigidbody0 = r.actor0->IsDynamic() ? static_cast<Rigidbody*>(r.actor0->GetUserData()) : nullptr;
        record.rigidbody1 = r.actor1->IsDynamic() ? static_cast<Rigidbody*>(r.actor1->GetUserData()) : nullptr;
        // The first shape speaks for the whole actor. The exact pair of colliders is kept per
        // contact point further down.
        record.collider0 = r.actor0->GetShapeCount() > 0 ? static_cast<Collider*>(r.actor0->GetShape(0)->GetUserData()) : nullptr;
        record.collider1 = r.actor1->GetShapeCount() > 0 ? static_cast<Collider*>(r.actor1->GetShape(0)->GetUserData()) : nullptr;
        record.relativeVelocity = r.actor0->GetLinearVelocity() - r.actor1->GetLinearVelocity();
        for (const KitContactPoint& p : r.points)
        {
            ContactNode node;
            node.collider0 = p.shape0 != nullptr ? static_cast<Collider*>(p.shape0->GetUserData()) : nullptr;
            node.collider1 = p.shape1 != nullptr ? static_cast<Collider*>(p.shape1->GetUserData()) : nullptr;
            node.point = p.point;
            node.normal = p.normal;
            record.points.push_back(node);
        }
        m_Contacts.push_back(std::move(record));
    }
    for (const KitBrokenJointReport& r : g_MainScene->GetBrokenJointReports())
    {
        Tevlo::Joint* joint = static_cast<Tevlo::Joint*>(r.userData);
        BrokenJointRecord record;
        record.impulse = r.impulse;
        if (joint != nullptr)
        {
            // The pointer is cleared at once, before any handler runs, because the kit has already
            // let go of the joint and a later clean-up of the component must not release it again.
            joint->ClearKitJoint();
            record.jointInstanceID = joint->GetInstanceID();
        }
        m_BrokenJoints.push_back(record);
    }
    // Comes after all three loops, which read the lists inside the scene; clearing keeps the next
    // collection from delivering the same reports twice.
    g_MainScene->ClearReports();
}

void PhysicsManager::ProcessReports()
{
    // The previous state is saved and put back at the end, so a call made while destruction was
    // already forbidden does not lift the ban.
    const bool forbidden = GetImmediateDestroyForbidden();
    SetImmediateDestroyForbidden(true);
    // Records hold components by pointer: each is checked against the
    // instance-ID map before use, since a script may destroy what a later
    // record names.
    auto alive = [](Component* c) -> Component* {
        if (c == nullptr)
            return nullptr;
        return Object::FindObjectByInstanceID(c->GetInstanceID()) == c ? c : nullptr;
    };
    std::vector<TriggerRecord> triggers;
    // Works on a local list, so records added while handlers run go into the empty member and
    // cannot disturb this loop.
    triggers.swap(m_Triggers);
    // The IDs of all records are taken before the first message. Once handlers have run, a pointer
    // in a later record may be dead, and reading even its ID would be an error.
    std::vector<std::pair<int, int>> triggerIDs;
    for (const TriggerRecord& r : triggers)
        triggerIDs.emplace_back(r.trigger->GetInstanceID(), r.other->GetInstanceID());
    for (size_t i = 0; i < triggers.size(); ++i)
    {
        Collider* t = InstanceIDToObjectOfClass<Collider>(triggerIDs[i].first);
        Collider* o = InstanceIDToObjectOfClass<Collider>(triggerIDs[i].second);
        if (t == nullptr || o == nullptr)
            continue;
        const MessageDescriptor& message = triggers[i].status == 1 ? kOnTriggerEnter : triggers[i].status == 2 ? kOnTriggerExit : kOnTriggerStay;
        // The rigid body's object is the receiver where there is one, otherwise the collider's
        // own.
        Component* rt = t->GetRigidbody();
        Component* ro = o->GetRigidbody();
        if (rt == nullptr)
            rt = t;
        if (ro == nullptr)
            ro = o;
        const int tID = t->GetInstanceID(), oID = o->GetInstanceID(), rtID = rt->GetInstanceID(), roID = ro->GetInstanceID();
        // Looks up both objects afresh for each send, since the handlers of the send before may
        // have removed either of them.
        auto send = [&](int targetID, int paramID) {
            Component* target = InstanceIDToObjectOfClass<Component>(targetID);
            Collider* param = InstanceIDToObjectOfClass<Collider>(paramID);
            if (target == nullptr || param == nullptr)
                return;
            MessageData data(Collider::kClassID, reinterpret_cast<intptr_t>(param));
            SendToGameObject(GameObjectOf(target), message, data);
        };
        // The trigger's own object hears of the other collider first, then the other side's body
        // object hears of the trigger.
        send(tID, oID);
        send(roID, tID);
        {
            Component* roNow = InstanceIDToObjectOfClass<Component>(roID);
            Collider* oNow = InstanceIDToObjectOfClass<Collider>(oID);
            // If the other collider sits on a child of its body, its own object is told too, but
            // only when that collider is itself a trigger.
            if (roNow != nullptr && oNow != nullptr && GameObjectOf(roNow) != GameObjectOf(oNow) && oNow->GetIsTrigger())
                send(oID, tID);
        }
        {
            Component* rtNow = InstanceIDToObjectOfClass<Component>(rtID);
            Collider* tNow = InstanceIDToObjectOfClass<Collider>(tID);
            // The trigger's body gets a message of its own only if it lives on another object.
            // With both on one object, the first send has already reached it.
            if (rtNow != nullptr && tNow != nullptr && GameObjectOf(rtNow) != GameObjectOf(tNow))
                send(rtID, oID);
        }
    }

    std::vector<ContactRecord> contacts;
    contacts.swap(m_Contacts);
    for (ContactRecord& r : contacts)
    {
        const int ids[4] = {r.rigidbody0 ? r.rigidbody0->GetInstanceID() : 0, r.rigidbody1 ? r.rigidbody1->GetInstanceID() : 0,
            r.collider0 ? r.collider0->GetInstanceID() : 0, r.collider1 ? r.collider1->GetInstanceID() : 0};
        // One record can carry several events, so a contact that starts and touches in the same
        // step sends enter before stay.
        for (uint32_t bit : {uint32_t(kKitContactStart), uint32_t(kKitContactEnd), uint32_t(kKitContactTouch)})
        {
            if ((r.events & bit) == 0)
                continue;
            const MessageDescriptor& message = bit == kKitContactStart ? kOnCollisionEnter : bit == kKitContactEnd ? kOnCollisionExit : kOnCollisionStay;
            for (int side = 0; side < 2; ++side)
            {
                // Everything the record names is looked up again: an earlier
                // send may have destroyed it (deferred destruction keeps it
                // alive within this dispatch; immediate destruction is refused).
                r.rigidbody0 = InstanceIDToObjectOfClass<Rigidbody>(ids[0]);
                r.rigidbody1 = InstanceIDToObjectOfClass<Rigidbody>(ids[1]);
                r.collider0 = InstanceIDToObjectOfClass<Collider>(ids[2]);
                r.collider1 = InstanceIDToObjectOfClass<Collider>(ids[3]);
                // Both sides receive the same record; the flag tells the receiver which half is
                // its own, false for side 0 and true for side 1.
                r.flipped = side == 1;
                Component* target = side == 0 ? (r.rigidbody0 ? static_cast<Component*>(r.rigidbody0) : r.collider0)
                                               : (r.rigidbody1 ? static_cast<Component*>(r.rigidbody1) : r.collider1);
                if (alive(target) == nullptr)
                    continue;
                // The message points at the record in the local list, so the receiver has to take
                // what it needs before returning.
                MessageData data(kMessageParameterCollision, reinterpret_cast<intptr_t>(&r));
                SendToGameObject(GameObjectOf(target), message, data);
            }
        }
    }

    std::vector<BrokenJointRecord> broken;
    broken.swap(m_BrokenJoints);
    for (const BrokenJointRecord& r : broken)
    {
        Tevlo::Joint* joint = InstanceIDToObjectOfClass<Tevlo::Joint>(r.jointInstanceID);
        // An inactive object gets no message, but its broken joint is still destroyed below.
        if (joint != nullptr && joint->GetGameObjectPtr() != nullptr && joint->GetGameObject().IsActive())
        {
            float impulse = r.impulse;
            MessageData data(kMessageParameterFloat, 0);
            static_assert(sizeof(float) <= sizeof(intptr_t));
            // Copies the bits of the float into the integer field, without converting the value.
            // The field starts at 0, so any bytes beyond the float stay zero.
            std::memcpy(&data.data, &impulse, sizeof(float));
            joint->GetGameObject().SendMessageToComponents(kOnJointBreak, data);
        }
        // Looked up a second time because a break handler may have destroyed the joint itself.
        joint = InstanceIDToObjectOfClass<Tevlo::Joint>(r.jointInstanceID);
        if (joint != nullptr && joint->GetGameObjectPtr() != nullptr)
        {
            // Immediate destruction is allowed for this one call and forbidden again before the
            // next record's handlers run.
            SetImmediateDestroyForbidden(false);
            DestroyJointComponent(*joint);
            SetImmediateDestroyForbidden(true);
        }
    }
    SetImmediateDestroyForbidden(forbidden);
}
