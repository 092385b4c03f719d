/*
 * Owns the one Box2D world, its ground body and the manager that drives them, all kept in g_State.
 * InitializePhysics2D creates them and installs two player loop hooks. The fixed-step hook records
 * poses, refreshes springs, steps the world, copies body poses to the transforms and then reports
 * collisions. The other hook places interpolated bodies between or beyond the poses of the last
 * steps. CleanupPhysics2D undoes all this, and components are told to drop their pointers before
 * the world goes.
 */
#include "Runtime/Physics2D/Physics2DManager.h"

#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/Body2D.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/TimeManager.h"

#include <algorithm>
#include <cmath>

namespace
{
struct Physics2DState
{
    Physics2DManager* manager = nullptr;
    b2World* world = nullptr;
    b2Body* groundBody = nullptr;
};
Physics2DState g_State;

void FixedStepHook()
{
    // Does nothing when no manager exists, as after CleanupPhysics2D.
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->FixedUpdate();
}

void AfterStepsHook()
{
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->Interpolate();
}

void WritePose(Body2D& body, const Pose2D& pose)
{
    // Raised around the transform write, so code reached from it can tell this write from a move
    // made elsewhere.
    body.m_Writing = true;
    body.m_TransformPose = pose;
    body.m_SyncedPose = pose;
    if (body.m_Component != nullptr)
        body.m_Component->ApplyPoseToTransform(pose);
    body.m_Writing = false;
}

Quaternionf Slerp(const Quaternionf& a, const Quaternionf& bIn, float t)
{
    Quaternionf b = bIn;
    float d = Dot(a, b);
    // q and -q are the same rotation; flipping one makes the blend take the shorter arc.
    if (d < 0.0f)
    {
        b = -b;
        d = -d;
    }
    // For nearly equal rotations sin(theta) approaches 0 and the division below would lose
    // precision, so a normalized linear blend is used.
    if (d > 0.9995f)
        return Normalize(a + (b - a) * t);
    // From 0 to 90 degrees about z at t = 0.5, d is 0.7071, theta 0.7854 and both weights 0.5412,
    // which gives 45 degrees.
    const float theta = std::acos(std::min(d, 1.0f));
    const float s = std::sin(theta);
    return a * (std::sin((1.0f - t) * theta) / s) + b * (std::sin(t * theta) / s);
}
}

Physics2DManager::~Physics2DManager()
{
    for (auto& list : m_WriteBack)
        list.Clear();
    m_Interpolated.Clear();
}

void Physics2DManager::FixedUpdate()
{
    if (const TimeManager* time = GetTimeManagerPtr())
        FixedUpdateWith(time->GetFixedDeltaTime());
}

void Physics2DManager::Interpolate()
{
    if (m_Interpolated.empty())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    // Subtracted in double: the clocks run for hours and single precision
    // would lose the sub-step part.
    InterpolateWith(static_cast<float>(time->GetCurTime() - time->GetFixedTime()), time->GetFixedDeltaTime());
}

void Physics2DManager::FixedUpdateWith(float fixedDeltaTime)
{
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return;
    // Must precede the step: the pose recorded here is the start point from which InterpolateWith
    // blends.
    for (Body2DNode& node : m_Interpolated)
    {
        Body2D& body = *node.GetData();
        if (!body.IsBodyActive())
            continue;
        if (body.m_Interpolate == 0)
            body.m_PreviousPoseValid = false;
        else
            body.RecordPreviousPose();
    }
    const Physics2DSettingsValues& settings = GetPhysics2DSettings();
    // Springs are set from the bodies' effective mass as it is now.
    for (b2Joint* joint = world->GetJointList(); joint != nullptr; joint = joint->GetNext())
        if (Joint2D* owner = GetJoint2DOfJoint(joint))
            owner->UpdateSpring();
    // A zero, negative or non-finite time skips the step alone; write-back and collision reporting
    // still run.
    if (IsFinite2D(fixedDeltaTime) && fixedDeltaTime > 0.0f)
        world->Step(fixedDeltaTime, std::max(settings.m_VelocityIterations, 1), std::max(settings.m_PositionIterations, 1));
    SetTransformMessageEnabled(false);
    // When stale, the interpolated list is emptied and refilled during the write-back loop, which
    // gives it the same order by depth.
    const bool stale = m_InterpolationStale;
    if (stale)
        m_Interpolated.Clear();
    for (auto& list : m_WriteBack)
    {
        for (Body2DNode& node : list)
        {
            Body2D& rb = *node.GetData();
            if (!rb.IsBodyActive())
                continue;
            rb.EndMoveRotation();
            // Comes before the awake test, so a sleeping body is still listed and can be
            // interpolated once it wakes.
            if (stale && rb.m_Interpolate != 0)
                m_Interpolated.push_back(rb.m_InterpolationNode);
            b2Body* body = rb.GetBody();
            if (!body->IsAwake())
                continue;
            if (!IsFinite2D(body->GetPosition()) || !IsFinite2D(body->GetAngle()))
                rb.ResetInvalidPose();
            if (rb.m_Component != nullptr)
                rb.m_Component->ReadTransformPose();
            const b2Vec2 p = body->GetPosition();
            Pose2D pose;
            // The body knows x, y and one angle; the rest comes from the transform pose. A body at
            // (1, 2) with transform z 5 gives (1, 2, 5).
            pose.position = Vector3f(p.x, p.y, rb.m_TransformPose.position.z);
            pose.rotation = ReplaceZAngle(rb.m_TransformPose.rotation, body->GetAngle());
            WritePose(rb, pose);
            // Set here and not in WritePose, because InterpolateWith also calls WritePose and
            // would overwrite the end point it blends towards.
            rb.m_CurrentPose = pose;
        }
    }
    m_InterpolationStale = false;
    SetTransformMessageEnabled(true);

    // Collision reporting runs with immediate destruction forbidden; the earlier setting is
    // restored, not simply cleared, in case it was already on.
    const bool forbidden = GetImmediateDestroyForbidden();
    SetImmediateDestroyForbidden(true);
    GetCollisionListener2D().ReportCollisions();
    SetImmediateDestroyForbidden(forbidden);
}

void Physics2DManager::InterpolateWith(float elapsed, float fixedDeltaTime)
{
    if (m_Interpolated.empty())
        return;
    SetTransformMessageEnabled(false);
    m_Interpolating = true;
    // With 0.005 elapsed of a 0.02 step, t is 0.25. Without a positive step length t is 1, the
    // current pose.
    const float t = fixedDeltaTime > 0.0f ? std::clamp(elapsed / fixedDeltaTime, 0.0f, 1.0f) : 1.0f;
    for (Body2DNode& node : m_Interpolated)
    {
        Body2D& rb = *node.GetData();
        if (!rb.IsBodyActive() || rb.m_Interpolate == 0 || !rb.m_PreviousPoseValid || rb.IsSleeping())
            continue;
        Pose2D pose;
        if (rb.m_Interpolate == 1)
        {
            const Vector3f& a = rb.m_PreviousPose.position;
            const Vector3f& b = rb.m_CurrentPose.position;
            pose.position = Vector3f(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
            pose.rotation = Slerp(rb.m_PreviousPose.rotation, rb.m_CurrentPose.rotation, t);
        }
        else
        {
            const b2Vec2 v = rb.GetVelocity();
            pose.position = rb.m_CurrentPose.position;
            // Extrapolation uses the unclamped elapsed time: velocity 2 over 0.01 moves the pose
            // by 0.02.
            pose.position.x += elapsed * v.x;
            pose.position.y += elapsed * v.y;
            pose.rotation = rb.m_CurrentPose.rotation;
            const float w = rb.GetAngularVelocityDegrees();
            if (std::fabs(w) >= 1e-6f)
            {
                const float phi = w * 0.017453292f * elapsed;
                pose.rotation = Quaternionf(0.0f, 0.0f, std::sin(phi * 0.5f), std::cos(phi * 0.5f)) * pose.rotation;
            }
        }
        WritePose(rb, pose);
    }
    m_Interpolating = false;
    SetTransformMessageEnabled(true);
}

void Physics2DManager::UpdateRigidbodyDepth(Body2D& body)
{
    // Depths outside the range share the first or last list, which keeps the index inside the
    // array.
    const int depth = std::clamp(body.m_Depth, 0, kDepthLists - 1);
    m_WriteBack[depth].push_back(body.m_WriteBackNode);
    m_InterpolationStale = true;
}

void Physics2DManager::RemoveRigidbody(Body2D& body)
{
    body.m_WriteBackNode.RemoveFromList();
    body.m_InterpolationNode.RemoveFromList();
    m_InterpolationStale = true;
}

void CreatePhysics2DWorld(const b2Vec2& gravity)
{
    if (g_State.world != nullptr)
        return;
    g_State.world = CreateBox2DWorld(gravity, &GetCollisionListener2D(), &GetContactFilter2D(), &GetMassRule2D());
    // Joints without a connected Rigidbody2D attach to this static body.
    Body2DSetup ground;
    ground.type = b2_staticBody;
    g_State.groundBody = CreateBox2DBody(*g_State.world, ground);
}

void DestroyPhysics2DWorld()
{
    if (g_State.world == nullptr)
        return;
    // Components that still hold parts of the world let go of them first.
    for (b2Joint* joint = g_State.world->GetJointList(); joint != nullptr; joint = joint->GetNext())
        if (Joint2D* owner = GetJoint2DOfJoint(joint))
            owner->ForgetJoint();
    for (b2Body* body = g_State.world->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
            if (Collider2D* collider = reinterpret_cast<Collider2D*>(GetFixtureUserData(*f)))
                collider->ForgetFixtures();
        // The ground body belongs to no Body2D, so it is left out.
        if (body != g_State.groundBody)
            if (Body2D* owner = reinterpret_cast<Body2D*>(GetBodyUserData(*body)))
                owner->ForgetBody();
    }
    if (g_State.groundBody != nullptr)
        g_State.world->DestroyBody(g_State.groundBody);
    DestroyBox2DWorld(g_State.world);
    GetCollisionListener2D().Clear();
    g_State.world = nullptr;
    g_State.groundBody = nullptr;
}

void RecreatePhysics2DWorldIfEmpty()
{
    b2World* world = g_State.world;
    // The ground body counts as one, so a count of 1 means no others are left.
    if (world == nullptr || world->GetBodyCount() > 1 || world->GetJointCount() != 0)
        return;
    if (g_State.groundBody == nullptr || g_State.groundBody->GetFixtureList() != nullptr || g_State.groundBody->GetJointList() != nullptr)
        return;
    DestroyPhysics2DWorld();
    // Gravity comes from the current settings here, not from the starting value in
    // InitializePhysics2D.
    CreatePhysics2DWorld(GetPhysics2DSettings().m_Gravity);
}

void InitializePhysics2D()
{
    if (g_State.manager != nullptr)
        return;
    g_State.manager = TEVLO_NEW(Physics2DManager, kMemPhysics)();
    SetPhysics2DInterface(g_State.manager);
    CreatePhysics2DWorld(b2Vec2(0.0f, -9.81f));
    PlayerLoopHooks* hooks = GetPlayerLoopHooks();
    hooks->entries[kHookPhysics2DFixedStep] = &FixedStepHook;
    hooks->entries[kHookPhysics2DAfterSteps] = &AfterStepsHook;
}

void CleanupPhysics2D()
{
    PlayerLoopHooks* hooks = GetPlayerLoopHooks();
    // Cleared only if it is still this module's hook, so a replacement installed by others stays.
    if (hooks->entries[kHookPhysics2DFixedStep] == &FixedStepHook)
        hooks->entries[kHookPhysics2DFixedStep] = nullptr;
    if (hooks->entries[kHookPhysics2DAfterSteps] == &AfterStepsHook)
        hooks->entries[kHookPhysics2DAfterSteps] = nullptr;
    DestroyPhysics2DWorld();
    if (g_State.manager != nullptr)
    {
        // The interface is withdrawn before the manager is deleted, so it does not hand out a
        // dangling pointer.
        SetPhysics2DInterface(nullptr);
        TEVLO_DELETE(g_State.manager, kMemPhysics);
        g_State.manager = nullptr;
    }
}

Physics2DManager* GetPhysics2DManager() { return g_State.manager; }
b2World* GetPhysics2DWorld() { return g_State.world; }
b2Body* GetPhysics2DGroundBody() { return g_State.groundBody; }
