#include <gtest/gtest.h>
#include "Platform/PhysicsKit/PhysicsKit.h"

namespace
{
// A small box shot at a thin plate fast enough to cross it within one step.
struct TunnelCase
{
    const char* name;
    bool continuous;
    bool againstDynamic;
    bool plateMoves;
    bool stopsAbove;
};

float FinalHeight(const TunnelCase& c)
{
    KitSceneDesc sceneDesc;
    sceneDesc.gravity = Vector3f();
    KitScene* scene = KitScene::Create(sceneDesc);
    KitShapeDesc plate;
    plate.halfExtents = Vector3f(5, 0.05f, 5);
    if (c.plateMoves)
    {
        KitBodyDesc body;
        body.flags = kKitBodyKinematic;
        KitActor* a = scene->CreateDynamicActor(KitPose(), body, nullptr);
        a->CreateShape(plate);
    }
    else
    {
        scene->CreateStaticActor(plate);
    }
    KitPose start;
    start.position = Vector3f(0, 2, 0);
    KitActor* bullet = scene->CreateDynamicActor(start, KitBodyDesc(), nullptr);
    KitShapeDesc small;
    small.halfExtents = Vector3f(0.1f, 0.1f, 0.1f);
    small.flags = c.againstDynamic ? uint32_t(kKitShapeDynamicCCD) : 0u;
    bullet->CreateShape(small);
    bullet->UpdateMassFromShapes(1.0f);
    bullet->SetContinuousCollision(c.continuous);
    bullet->SetLinearVelocity(Vector3f(0, -200, 0));
    for (int i = 0; i < 3; ++i)
        scene->Simulate(0.02f);
    const float y = bullet->GetGlobalPose().position.y;
    KitScene::Release(scene);
    return y;
}
} // namespace

TEST(PhysicsKitContinuousCollision, FastBodiesStopAtThinPlatesOnlyWhenSwept)
{
    const TunnelCase cases[] = {
        {"discrete through a static plate", false, false, false, false},
        {"continuous against a static plate", true, false, false, true},
        {"continuous with the dynamic flag against a static plate", true, true, false, true},
        {"continuous without the dynamic flag through a moving plate", true, false, true, false},
        {"continuous with the dynamic flag against a moving plate", true, true, true, true},
    };
    for (const TunnelCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const float y = FinalHeight(c);
        if (c.stopsAbove)
        {
            EXPECT_GT(y, 0.0f);
            EXPECT_LT(y, 0.5f);
        }
        else
        {
            EXPECT_LT(y, -2.0f);
        }
    }
}

TEST(PhysicsKitContinuousCollision, SwitchingOffRestoresDiscreteMotion)
{
    // A body switched on and off again must tunnel as one never switched on.
    KitSceneDesc sceneDesc;
    sceneDesc.gravity = Vector3f();
    KitScene* scene = KitScene::Create(sceneDesc);
    KitShapeDesc plate;
    plate.halfExtents = Vector3f(5, 0.05f, 5);
    scene->CreateStaticActor(plate);
    KitPose start;
    start.position = Vector3f(0, 2, 0);
    KitActor* bullet = scene->CreateDynamicActor(start, KitBodyDesc(), nullptr);
    KitShapeDesc small;
    small.halfExtents = Vector3f(0.1f, 0.1f, 0.1f);
    bullet->CreateShape(small);
    bullet->SetContinuousCollision(true);
    bullet->SetContinuousCollision(false);
    bullet->SetLinearVelocity(Vector3f(0, -200, 0));
    scene->Simulate(0.02f);
    EXPECT_LT(bullet->GetGlobalPose().position.y, -1.0f);
    KitScene::Release(scene);
}
