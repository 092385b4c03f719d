#include "Runtime/Physics2D/Box2DAdapter.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
// Records which body types the library asks the filter about.
class RecordingFilter : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override
    {
        asked.emplace_back(a->GetBody()->GetType(), b->GetBody()->GetType());
        return true;
    }
    bool Asked(b2BodyType x, b2BodyType y) const
    {
        for (const auto& pair : asked)
            if ((pair.first == x && pair.second == y) || (pair.first == y && pair.second == x))
                return true;
        return false;
    }
    std::vector<std::pair<b2BodyType, b2BodyType>> asked;
};

class CountingListener : public b2ContactListener
{
public:
    void BeginContact(b2Contact*) override { ++begun; }
    void EndContact(b2Contact*) override { ++ended; }
    int begun = 0;
    int ended = 0;
};

b2Body* AddBox(b2World& world, b2BodyType type, float x, bool sensor)
{
    Body2DSetup setup;
    setup.type = type;
    setup.position = b2Vec2(x, 0.0f);
    setup.gravityScale = 0.0f;
    b2Body* body = CreateBox2DBody(world, setup);
    Fixture2DSetup fixture;
    fixture.isSensor = sensor;
    CreateBoxFixture(*body, b2Vec2(1.0f, 1.0f), b2Vec2(0.0f, 0.0f), 0.0f, fixture);
    return body;
}

// Two bodies may touch unless both are static: kinematic pairs reach the
// contact filter, which decides, and an overlap the filter lets through
// begins a contact like any other.
TEST(BodyPairRule, EveryPairButTwoStaticBodiesReachesTheFilter)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    RecordingFilter filter;
    CountingListener listener;
    world.SetContactFilter(&filter);
    world.SetContactListener(&listener);
    AddBox(world, b2_staticBody, 0.0f, false);
    AddBox(world, b2_staticBody, 0.5f, false);
    AddBox(world, b2_kinematicBody, 0.25f, true);
    AddBox(world, b2_kinematicBody, 0.75f, false);
    world.Step(0.02f, 8, 3);
    world.Step(0.02f, 8, 3);
    EXPECT_TRUE(filter.Asked(b2_kinematicBody, b2_staticBody));
    EXPECT_TRUE(filter.Asked(b2_kinematicBody, b2_kinematicBody));
    EXPECT_FALSE(filter.Asked(b2_staticBody, b2_staticBody));
    // The sensor box overlaps the other three; the solid kinematic box the
    // two static ones (the filter here lets solid pairs touch too).
    EXPECT_EQ(listener.begun, 5);
    EXPECT_EQ(listener.ended, 0);
}

// Solid contacts between bodies without mass, which a filter may allow,
// step without the sub-stepping's assumption of a dynamic body.
TEST(BodyPairRule, SolidKinematicContactsStepSafely)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    RecordingFilter filter;
    world.SetContactFilter(&filter);
    b2Body* mover = AddBox(world, b2_kinematicBody, -3.0f, false);
    mover->SetBullet(true);
    mover->SetLinearVelocity(b2Vec2(100.0f, 0.0f));
    AddBox(world, b2_kinematicBody, 0.0f, false);
    AddBox(world, b2_staticBody, 3.0f, false);
    for (int i = 0; i < 10; ++i)
        world.Step(0.02f, 8, 3);
    // Nothing stops a kinematic body: it moved 2 units a step throughout.
    EXPECT_NEAR(mover->GetPosition().x, 17.0f, 1e-3f);
}
}
