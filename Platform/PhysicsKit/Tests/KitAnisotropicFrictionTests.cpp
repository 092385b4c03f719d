/*
 * Slides a box over a floor in a small physics scene and checks how much speed friction leaves it.
 * One of the two surfaces carries a grooved material, and the first test runs a table of cases
 * through a helper that builds a fresh scene for each, so no state passes between cases. The
 * second test changes the material while the box already rests on it.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "Platform/PhysicsKit/PhysicsKit.h"

namespace
{
KitMaterialDesc Grooved()
{
    // Slippery along the grooves (x of the shape), rough across them.
    KitMaterialDesc m;
    // The plain pair acts across the direction, the V pair along it: 0.6 against 0.05.
    m.dynamicFriction = 0.6f;
    m.staticFriction = 0.6f;
    m.dynamicFrictionV = 0.05f;
    m.staticFrictionV = 0.05f;
    m.anisotropyDirection = Vector3f(1, 0, 0);
    m.flags = kKitMaterialAnisotropic;
    return m;
}

struct SlideCase
{
    const char* name;
    bool groovedFloor;  // else the sliding box carries the grooved material
    float floorYawDegrees;
    Vector3f push;
    bool keepsSpeed;
};

// The speed left after half a second of sliding from 5 m/s.
float SpeedAfterSliding(const SlideCase& c)
{
    KitScene* scene = KitScene::Create(KitSceneDesc());
    const int grooved = scene->CreateMaterial(Grooved());
    KitShapeDesc floor;
    floor.halfExtents = Vector3f(50, 0.5f, 50);
    floor.localPose.position = Vector3f(0, -0.5f, 0);
    // Half the yaw, in radians, as a quaternion needs: 90 degrees gives 0.785, so (0, 0.707, 0,
    // 0.707), which turns the grooves from x to z.
    const float half = c.floorYawDegrees * 3.14159265f / 360.0f;
    floor.localPose.rotation = Quaternionf(0, std::sin(half), 0, std::cos(half));
    floor.material = c.groovedFloor ? grooved : 0;
    scene->CreateStaticActor(floor);
    KitPose at;
    at.position = Vector3f(0, 0.5f, 0);
    KitActor* box = scene->CreateDynamicActor(at, KitBodyDesc(), nullptr);
    KitShapeDesc shape;
    shape.material = c.groovedFloor ? 0 : grooved;
    box->CreateShape(shape);
    box->UpdateMassFromShapes(1.0f);
    // Lets contact form before the push; the 25 steps after it make up the half second.
    for (int i = 0; i < 5; ++i)
        scene->Simulate(0.02f);
    box->SetLinearVelocity(c.push);
    for (int i = 0; i < 25; ++i)
        scene->Simulate(0.02f);
    const Vector3f v = box->GetLinearVelocity();
    KitScene::Release(scene);
    return std::sqrt(v.x * v.x + v.z * v.z);
}
} // namespace

TEST(PhysicsKitAnisotropicFriction, SlidingAlongTheDirectionSlowsLessThanAcross)
{
    const SlideCase cases[] = {
        {"along the floor's grooves", true, 0.0f, Vector3f(5, 0, 0), true},
        {"across the floor's grooves", true, 0.0f, Vector3f(0, 0, 5), false},
        {"grooves turned with the floor, now across", true, 90.0f, Vector3f(5, 0, 0), false},
        {"grooves turned with the floor, now along", true, 90.0f, Vector3f(0, 0, 5), true},
        {"the box's own grooves, along", false, 0.0f, Vector3f(5, 0, 0), true},
        {"the box's own grooves, across", false, 0.0f, Vector3f(0, 0, 5), false},
    };
    for (const SlideCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const float speed = SpeedAfterSliding(c);
        // Losing under 0.5 m/s in 0.5 s means braking below 1 m/s² on average; losing over 1.5
        // means above 3 m/s². Speeds between the bounds fail either way.
        if (c.keepsSpeed)
            EXPECT_GT(speed, 4.5f);
        else
            EXPECT_LT(speed, 3.5f);
    }
}

TEST(PhysicsKitAnisotropicFriction, TurningAnisotropyOffRestoresEvenFriction)
{
    KitScene* scene = KitScene::Create(KitSceneDesc());
    const int grooved = scene->CreateMaterial(Grooved());
    KitShapeDesc floor;
    floor.halfExtents = Vector3f(50, 0.5f, 50);
    floor.localPose.position = Vector3f(0, -0.5f, 0);
    floor.material = grooved;
    scene->CreateStaticActor(floor);
    KitPose at;
    at.position = Vector3f(0, 0.5f, 0);
    KitActor* box = scene->CreateDynamicActor(at, KitBodyDesc(), nullptr);
    box->CreateShape(KitShapeDesc());
    box->UpdateMassFromShapes(1.0f);
    // Settle on the grooved floor first, so the scale is in place when the
    // material loses its anisotropy.
    for (int i = 0; i < 5; ++i)
        scene->Simulate(0.02f);
    // Only the flag changes: the V values stay at 0.05, so a push along x slows this much only if
    // they are ignored.
    KitMaterialDesc even = Grooved();
    even.flags = 0;
    ASSERT_TRUE(scene->SetMaterial(grooved, even));
    box->SetLinearVelocity(Vector3f(5, 0, 0));
    for (int i = 0; i < 25; ++i)
        scene->Simulate(0.02f);
    EXPECT_LT(box->GetLinearVelocity().x, 3.5f);
    KitScene::Release(scene);
}
