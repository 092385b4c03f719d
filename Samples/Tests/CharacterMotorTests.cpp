/*
 * Drives a character controller script on a flat floor and checks its numbers against hand-worked
 * ones. Some tests set the motor's state by hand and call a single step through Script, so one
 * formula is checked alone. Others set only the inputs and let Frames run the scene, then read the
 * position and the motor's velocity. The fixture's settled start is what both kinds build on, and
 * tests that loop over cases must put back the state that the previous case changed.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/TimeManager.h"
#include "Samples/CharacterMotor.h"
#include "Samples/Tests/SampleTestScene.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"

namespace TE = TevloEngine;

namespace
{
// A character standing on a wide floor, settled.
class CharacterMotorScene : public SampleTestScene
{
protected:
    // The floor box is 1 high and centred at y = -0.5, so its top lies at y = 0. The character
    // starts at 1.2 and gets 30 frames to come to rest, since the jump and walking tests measure
    // from a standing pose.
    void SetUp() override
    {
        SampleTestScene::SetUp();
        floor = MakeBox("floor", TE::Vector3{0.0f, -0.5f, 0.0f}, TE::Vector3{200.0f, 1.0f, 200.0f});
        character = Make("character");
        Place(character, TE::Vector3{0.0f, 1.2f, 0.0f});
        AddEngine(character, "CharacterController");
        motor = Add<CharacterMotor>(character);
        Frames(30);
    }
    static float Speed(TE::Vector3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

    TE::GameObject* floor = nullptr;
    TE::GameObject* character = nullptr;
    CharacterMotor* motor = nullptr;
};
} // namespace

// The ellipse of speeds: forward 10, sideways 5, backward 2; a zero speed on
// an axis gives 0 along it.
TEST_F(CharacterMotorScene, MaxSpeedInDirectionIsAnEllipse)
{
    struct Case
    {
        float forward, sideways, backward;
        TE::Vector3 direction;
        float expected;
    };
    // Makes the diagonal directions unit length, as h² + h² = 1.
    const float h = std::sqrt(0.5f);
    // Diagonal forward: 1 / sqrt(0.5/25 + 0.5/100) = 1 / sqrt(0.025) = 6.3246. Diagonal backward
    // swaps 10 for 2: 1 / sqrt(0.02 + 0.125) = 2.6261. With a sideways limit of 0, straight
    // forward still gives 10, but the slightest sideways part gives 0. A zero or purely vertical
    // direction has no horizontal part and gives 0 too.
    const Case cases[] = {
        {10, 5, 2, {0, 0, 0}, 0.0f},
        {10, 5, 2, {0, 0, 1}, 10.0f},
        {10, 5, 2, {1, 0, 0}, 5.0f},
        {10, 5, 2, {0, 0, -1}, 2.0f},
        {10, 5, 2, {h, 0, h}, 6.3246f},
        {10, 5, 2, {h, 0, -h}, 2.6261f},
        {10, 0, 2, {0, 0, 1}, 10.0f},
        {10, 0, 2, {0.1f, 0, 0.995f}, 0.0f},
        {0, 0, 0, {0, 0, 1}, 0.0f},
        {0, 0, 0, {1, 0, 0}, 0.0f},
        {10, 5, 2, {0, 1, 0}, 0.0f},
    };
    for (const Case& c : cases)
    {
        motor->movement->maxForwardSpeed = c.forward;
        motor->movement->maxSidewaysSpeed = c.sideways;
        motor->movement->maxBackwardsSpeed = c.backward;
        // No case expects a negative speed, so -1 left in place shows that the call did not
        // deliver a result.
        float speed = -1.0f;
        Script([&] { speed = motor->MaxSpeedInDirection(c.direction); });
        EXPECT_NEAR(speed, c.expected, 1e-4f) << c.forward << "/" << c.sideways << "/" << c.backward << " along " << c.direction.x
                                              << "," << c.direction.y << "," << c.direction.z;
    }
}

// The default jump: sqrt(20) up, the boost held for 4.1 / sqrt(20) s. No
// height or no gravity gives no jump and no endless boost.
TEST_F(CharacterMotorScene, JumpSpeedAndBoost)
{
    // The speed is sqrt(2 x height x gravity), here sqrt(2 x 1 x 10) = 4.4721.
    EXPECT_NEAR(motor->CalculateJumpVerticalSpeed(motor->jumping->baseHeight), 4.4721f, 1e-4f);
    EXPECT_NEAR(motor->jumping->extraHeight / motor->CalculateJumpVerticalSpeed(1.0f), 0.9168f, 1e-4f);
    EXPECT_EQ(motor->CalculateJumpVerticalSpeed(0.0f), 0.0f);
    EXPECT_EQ(motor->CalculateJumpVerticalSpeed(-1.0f), 0.0f);
    // With gravity reversed the product under the root is -20. The exact comparison with 0 also
    // rejects a NaN, which equals nothing.
    motor->movement->gravity = -10.0f;
    EXPECT_EQ(motor->CalculateJumpVerticalSpeed(1.0f), 0.0f);
    motor->movement->gravity = 10.0f;

    // In the air, holding the button after a jump of no height: gravity acts.
    motor->jumping->baseHeight = 0.0f;
    // Sets up a jump that began just now with the button still down, the state in which the boost
    // would hold gravity off. Its take-off speed is 0, so a duration of 4.1 / 0 would never run
    // out.
    motor->grounded = false;
    motor->inputJump = true;
    motor->jumping->jumping = true;
    motor->jumping->holdingJumpButton = true;
    motor->jumping->lastStartTime = TE::Time::get_time();
    motor->movement->velocity = TE::Vector3{0.0f, 0.0f, 0.0f};
    TE::Vector3 velocity{};
    Script([&] { velocity = motor->ApplyGravityAndJumping(TE::Vector3{}); });
    // One step of plain gravity from rest: at 1/60 s that is about -0.167.
    EXPECT_NEAR(velocity.y, -10.0f * TE::Time::get_deltaTime(), 1e-5f);
}

// A press less than 0.2 s before standing on ground jumps; an older one not.
TEST_F(CharacterMotorScene, JumpButtonBuffer)
{
    for (float age : {0.15f, 0.25f})
    {
        // The first round ends in the air with a jump under way, so the second must be put back on
        // the ground before it can test the older press.
        motor->grounded = true;
        motor->jumping->jumping = false;
        motor->groundNormal = TE::Vector3{0.0f, 1.0f, 0.0f};
        motor->inputJump = true;
        motor->jumping->lastButtonDownTime = TE::Time::get_time() - age;
        TE::Vector3 velocity{};
        Script([&] { velocity = motor->ApplyGravityAndJumping(TE::Vector3{}); });
        if (age < 0.2f)
        {
            EXPECT_NEAR(velocity.y, 4.4721f, 1e-4f);
            EXPECT_TRUE(motor->IsJumping());
            EXPECT_FALSE(motor->grounded);
        }
        else
        {
            EXPECT_LT(velocity.y, 0.0f);
            EXPECT_FALSE(motor->IsJumping());
            EXPECT_TRUE(motor->grounded);
        }
    }
}

// Without control the ground brakes from 10 to rest in 1/3 s (30 units/s²);
// the air keeps the horizontal velocity.
TEST_F(CharacterMotorScene, WithoutControlTheGroundBrakesAndTheAirKeeps)
{
    const float dt = TE::Time::get_deltaTime();
    ASSERT_NEAR(dt, 1.0f / 60.0f, 1e-6f);
    motor->canControl = false;
    motor->inputMoveDirection = TE::Vector3{0.0f, 0.0f, 1.0f};
    motor->groundNormal = TE::Vector3{0.0f, 1.0f, 0.0f};
    motor->grounded = true;
    TE::Vector3 velocity{10.0f, 0.0f, 0.0f};
    // Each step takes off 30 / 60 = 0.5: 9.5 after the first, 0 after the twentieth. The max keeps
    // rounding from expecting a speed below rest.
    for (int step = 1; step <= 20; ++step)
    {
        Script([&] { velocity = motor->ApplyInputVelocityChange(velocity); });
        EXPECT_NEAR(velocity.x, std::max(0.0f, 10.0f - 30.0f * dt * float(step)), 1e-3f) << step;
        EXPECT_NEAR(velocity.z, 0.0f, 1e-5f);
    }
    // The test asked for z = 1, so a 0 here shows that the motor itself clears the input while
    // control is off.
    EXPECT_EQ(motor->inputMoveDirection.z, 0.0f);
    motor->grounded = false;
    velocity = TE::Vector3{10.0f, 3.0f, 0.0f};
    Script([&] { velocity = motor->ApplyInputVelocityChange(velocity); });
    EXPECT_EQ(velocity.x, 10.0f);
    EXPECT_EQ(velocity.z, 0.0f);
}

// Only the most upward contact of a downward move sets the ground normal.
TEST_F(CharacterMotorScene, ContactsThatSetTheGroundNormal)
{
    struct Case
    {
        TE::Vector3 normal, move;
        bool sets;
    };
    // The first three cases each fail on one point: a normal facing down, a move going up, a wall
    // whose normal has no upward part. The last is a slope with a unit normal (0.8² + 0.6² = 1)
    // met while moving down.
    const Case cases[] = {
        {{0, -1, 0}, {0, -1, 0}, false},
        {{0, 1, 0}, {0, 1, 0}, false},
        {{0, 0, 1}, {0, -1, 0}, false},
        {{0, 0.8f, 0.6f}, {0, -1, 0}, true},
    };
    for (const Case& c : cases)
    {
        // Clearing both fields makes each case independent: a rejected contact must leave the
        // normal at 0 and the platform null.
        motor->groundNormal = TE::Vector3{};
        motor->movingPlatform->hitPlatform = nullptr;
        auto* hit = static_cast<TE::ControllerColliderHit*>(ScriptObjectNew(ScriptClassSlot<TE::ControllerColliderHit>::klass));
        hit->m_Normal = c.normal;
        hit->m_MoveDirection = c.move;
        hit->m_Point = TE::Vector3{1.0f, 0.0f, 0.0f};
        hit->m_Collider = floor->GetComponent<TE::Collider>();
        Script([&] { motor->OnControllerColliderHit(hit); });
        EXPECT_EQ(motor->groundNormal.y, c.sets ? c.normal.y : 0.0f) << c.normal.x << "," << c.normal.y << "," << c.normal.z;
        EXPECT_EQ(motor->movingPlatform->hitPlatform != nullptr, c.sets);
    }
}

// Walking forward on flat ground settles at the forward speed and never
// goes beyond it.
TEST_F(CharacterMotorScene, WalkingSettlesAtTheForwardSpeed)
{
    motor->inputMoveDirection = TE::Vector3{0.0f, 0.0f, 1.0f};
    float fastest = 0.0f;
    // The peak is taken every frame, since a brief overshoot that settles back to 10 would not
    // show in the final velocity.
    for (int frame = 0; frame < 120; ++frame)
    {
        Frames(1);
        const TE::Vector3 v = motor->movement->velocity;
        fastest = std::max(fastest, std::sqrt(v.x * v.x + v.z * v.z));
    }
    const TE::Vector3 v = motor->movement->velocity;
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.z * v.z), 10.0f, 1e-3f);
    EXPECT_LE(fastest, 10.0f + 1e-3f);
    EXPECT_TRUE(motor->IsGrounded());
    EXPECT_GT(PositionOf(character).z, 10.0f);
}

// A jump held throughout climbs the base and the extra height.
TEST_F(CharacterMotorScene, HeldJumpClimbsBaseAndExtraHeight)
{
    const float start = PositionOf(character).y;
    motor->inputJump = true;
    float highest = start;
    // The rise is 4.1 at constant speed during the boost plus 1 while gravity uses up the take-off
    // speed, 5.1 in all. The highest point is kept because the character is falling or back on the
    // floor by the end; the tolerance allows for the step size.
    for (int frame = 0; frame < 180; ++frame)
    {
        Frames(1);
        highest = std::max(highest, PositionOf(character).y);
    }
    EXPECT_NEAR(highest - start, 5.1f, 0.15f);
}

// A paused clock with the step in Update moves nothing and leaves every
// value finite.
TEST_F(CharacterMotorScene, PausedClockLeavesTheCharacterAlone)
{
    motor->useFixedUpdate = false;
    motor->inputMoveDirection = TE::Vector3{0.0f, 0.0f, 1.0f};
    // Gets the character moving first, so that the velocity kept through the pause is not simply
    // zero.
    Frames(5);
    const TE::Vector3 position = PositionOf(character);
    const TE::Vector3 velocity = motor->movement->velocity;
    // At scale 0 Update still runs but the frame's delta is 0, and a velocity worked out as
    // distance / delta would turn into NaN or infinity.
    GetTimeManager().SetTimeScale(0.0f);
    Frames(10);
    GetTimeManager().SetTimeScale(1.0f);
    EXPECT_TRUE(Finite(PositionOf(character)));
    EXPECT_TRUE(Finite(motor->movement->velocity));
    EXPECT_EQ(PositionOf(character).z, position.z);
    EXPECT_EQ(PositionOf(character).y, position.y);
    EXPECT_EQ(motor->movement->velocity.z, velocity.z);
}
