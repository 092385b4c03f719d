#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include "Platform/PhysicsKit/PhysicsKit.h"

namespace
{
struct ProjectionCase
{
    const char* name;
    int mode;
    float distance;
    Vector3f stretch;     // where the body is put, relative to its anchor
    float twistDegrees;   // and how far it is turned about the joint axis
    bool positionBack;    // within the distance after one step
    bool rotationBack;    // within the angle after one step
};

struct JointError
{
    float distance;
    float angleDegrees;
};

// A body fixed to a point in the world by a joint with every motion locked,
// put off the joint and stepped once without gravity.
JointError ErrorAfterOneStep(const ProjectionCase& c, bool bodyIsSecond)
{
    KitSceneDesc sceneDesc;
    sceneDesc.gravity = Vector3f();
    KitScene* scene = KitScene::Create(sceneDesc);
    KitPose pose;
    pose.position = Vector3f(0, 5, 0);
    KitActor* body = scene->CreateDynamicActor(pose, KitBodyDesc(), nullptr);
    KitShapeDesc shape;
    shape.halfExtents = Vector3f(0.2f, 0.2f, 0.2f);
    body->CreateShape(shape);
    body->UpdateMassFromShapes(1.0f);

    KitJointDesc d;
    d.kind = kKitJointSixDof;
    const int own = bodyIsSecond ? 1 : 0;
    d.actors[own] = body;
    d.localAnchor[own] = Vector3f();
    d.localAnchor[1 - own] = Vector3f(0, 5, 0);
    for (int& m : d.motions)
        m = kKitMotionLocked;
    d.projectionMode = c.mode;
    d.projectionDistance = c.distance;
    d.projectionAngle = 5.0f * 3.14159265f / 180.0f;
    KitJoint* joint = scene->CreateJoint(d);
    EXPECT_NE(joint, nullptr);

    KitPose off;
    off.position = Vector3f(0, 5, 0) + c.stretch;
    const float half = c.twistDegrees * 3.14159265f / 360.0f;
    // The joint axis is z (the descriptor's default local axis).
    off.rotation = Quaternionf(0, 0, std::sin(half), std::cos(half));
    body->SetGlobalPose(off);
    scene->Simulate(0.02f);

    const KitPose now = body->GetGlobalPose();
    const Vector3f delta = now.position - Vector3f(0, 5, 0);
    JointError e;
    e.distance = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
    e.angleDegrees = 2.0f * std::acos(std::min(1.0f, std::fabs(now.rotation.w))) * 180.0f / 3.14159265f;
    KitScene::Release(scene);
    return e;
}
} // namespace

TEST(PhysicsKitJointProjection, StretchedJointsComeBackOnlyPastTheirDistanceAndAngle)
{
    const ProjectionCase cases[] = {
        {"no projection leaves the stretch to the solver", 0, 0.1f, Vector3f(1, 0, 0), 0.0f, false, true},
        {"position projection pulls the body back", 2, 0.1f, Vector3f(1, 0, 0), 0.0f, true, true},
        {"a stretch below the distance is left alone", 2, 2.0f, Vector3f(1, 0, 0), 0.0f, false, true},
        {"position projection leaves the rotation", 2, 0.1f, Vector3f(), 60.0f, true, false},
        {"position and rotation projection turns the body back", 1, 0.1f, Vector3f(0, 1, 0), 60.0f, true, true},
    };
    for (const bool second : {false, true})
        for (const ProjectionCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (second ? " (body second)" : " (body first)"));
            const JointError e = ErrorAfterOneStep(c, second);
            if (c.positionBack)
                EXPECT_LE(e.distance, 0.1f + 1e-3f);
            else
                EXPECT_GT(e.distance, 0.5f);
            if (c.rotationBack)
                EXPECT_LE(e.angleDegrees, 5.0f + 0.1f);
            else
                EXPECT_GT(e.angleDegrees, 30.0f);
        }
}
