#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Samples/ControlSchemes.h"
#include "Samples/Joystick.h"
#include "Samples/Tests/SampleTestScene.h"
#include "ScriptApi/Physics/PhysicsScriptClasses.h"
#include "ScriptApi/Player/PlayerBindings.h"

namespace TE = TevloEngine;

namespace
{
Vector3f g_Acceleration;
Vector3f ScriptedAcceleration() { return g_Acceleration; }

class ControlSchemes : public SampleTestScene
{
protected:
    void SetUp() override
    {
        SampleTestScene::SetUp();
        g_Acceleration = Vector3f(0, 0, 0);
        SetInputAccelerationSource(&ScriptedAcceleration);
    }
    void TearDown() override
    {
        SetInputAccelerationSource(nullptr);
        SampleTestScene::TearDown();
    }
    // A joystick whose value the test sets: its own update is off.
    Joystick* HeldStick(const char* name)
    {
        TE::GameObject* object = Make(name);
        object->get_transform()->set_localScale(TE::Vector3{});
        AddEngine(object, "GUITexture");
        auto* stick = Add<Joystick>(object);
        stick->set_enabled(false);
        return stick;
    }
    TE::GameObject* MakeCharacter(TE::Vector3 at)
    {
        MakeBox("floor", TE::Vector3{0.0f, -0.5f, 0.0f}, TE::Vector3{200.0f, 1.0f, 200.0f});
        TE::GameObject* character = Make("character");
        Place(character, at);
        AddEngine(character, "CharacterController");
        return character;
    }
    ::Rigidbody& BodyOf(TE::GameObject* object) { return *ScriptingObjectToObject<::GameObject>(object).QueryComponentOfType<::Rigidbody>(); }
};
} // namespace

// The tilt's turn, with the limits that leave no range giving 0.
TEST(FirstPersonTilt, TurnsFromTheDeviceTilt)
{
    struct Case
    {
        TE::Vector3 a;
        float positiveY, negativeY, xMinimum;
        float x, y;
    };
    const Case cases[] = {
        {{-0.8f, 0.0f, -0.5f}, 0.6f, 0.4f, 0.1f, 0.0f, 0.5f},
        {{-0.2f, 0.0f, -0.5f}, 0.6f, 0.4f, 0.1f, 0.0f, -0.5f},
        {{-0.5f, 0.0f, -0.5f}, 0.6f, 0.4f, 0.1f, 0.0f, 0.0f},
        {{-0.8f, 0.0f, 0.5f}, 0.6f, 0.4f, 0.1f, 0.0f, 0.0f},
        {{0.0f, 0.55f, 0.0f}, 0.6f, 0.4f, 0.1f, -0.5f, 0.0f},
        {{0.0f, 0.05f, 0.0f}, 0.6f, 0.4f, 0.1f, 0.0f, 0.0f},
        {{-1.0f, 0.0f, -0.5f}, 1.0f, 0.4f, 0.1f, 0.0f, 0.0f},
        {{-0.0f, 0.0f, -0.5f}, 0.6f, 0.0f, 0.1f, 0.0f, 0.0f},
        {{0.0f, 1.0f, 0.0f}, 0.6f, 0.4f, 1.0f, 0.0f, 0.0f},
        {{0.0f, -1.0f, 0.0f}, 0.6f, 0.4f, 1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        const TE::Vector2 turn = TiltTurn(c.a, c.positiveY, c.negativeY, c.xMinimum);
        EXPECT_NEAR(turn.x, c.x, 1e-5f) << c.a.x << "," << c.a.y << "," << c.a.z;
        EXPECT_NEAR(turn.y, c.y, 1e-5f) << c.a.x << "," << c.a.y << "," << c.a.z;
        EXPECT_TRUE(std::isfinite(turn.x) && std::isfinite(turn.y));
    }
}

// The stick moves the character relative to the camera at `speed`, and the
// character turns to face its way.
TEST_F(ControlSchemes, CameraRelativeMovesAtItsSpeedAndFacesItsWay)
{
    TE::GameObject* character = MakeCharacter(TE::Vector3{0.0f, 1.2f, 0.0f});
    auto* control = Add<CameraRelativeControl>(character);
    control->moveJoystick = HeldStick("move");
    control->rotateJoystick = HeldStick("rotate");
    control->cameraPivot = Make("pivot")->get_transform();
    control->cameraTransform = Make("camera")->get_transform();
    Frames(10);
    control->moveJoystick->position = TE::Vector2{1.0f, 0.0f};
    Frames(30);
    const TE::Vector3 v = character->GetComponent<TE::CharacterController>()->get_velocity();
    EXPECT_NEAR(v.x, 5.0f, 0.05f);
    EXPECT_NEAR(v.z, 0.0f, 1e-3f);
    EXPECT_NEAR(character->get_transform()->get_forward().x, 1.0f, 1e-3f);
}

// The side view runs along x only.
TEST_F(ControlSchemes, SidescrollNeverMovesAlongDepth)
{
    TE::GameObject* character = MakeCharacter(TE::Vector3{0.0f, 1.2f, 2.0f});
    auto* control = Add<SidescrollControl>(character);
    control->moveTouchPad = HeldStick("move");
    control->jumpTouchPad = HeldStick("jump");
    Frames(5);
    const float z = PositionOf(character).z;
    for (float x : {1.0f, -0.5f, 0.25f})
    {
        control->moveTouchPad->position = TE::Vector2{x, 0.7f};
        Frames(20);
        EXPECT_EQ(PositionOf(character).z, z) << x;
    }
    EXPECT_NE(PositionOf(character).x, 0.0f);
}

// The ball: no speed, no force; its model turns by distance / circ x 360;
// a ball of no width turns by nothing.
TEST_F(ControlSchemes, RollABallPushesAndSpins)
{
    TE::GameObject* ball = Make("ball");
    AddEngine(ball, "SphereCollider");
    AddEngine(ball, "Rigidbody");
    BodyOf(ball).SetUseGravity(false);
    auto* roll = Add<RollABall>(ball);
    g_Acceleration = Vector3f(0.5f, 0.0f, -0.5f);
    Frames(10);
    EXPECT_NEAR(roll->circ, 6.2831855f * 0.5f, 1e-4f);
    EXPECT_TRUE(Finite(PositionOf(ball)));
    EXPECT_EQ(PositionOf(ball).x, 0.0f);
    EXPECT_EQ(PositionOf(ball).z, 0.0f);

    // The model turns about z by -distance / circ x 360 for a roll along +x.
    roll->speed = 0.0f;
    ball->get_transform()->set_rotation(TE::Quaternion::get_identity());
    roll->previousPosition = PositionOf(ball);
    Place(ball, TE::Vector3{1.0f, 0.0f, 0.0f});
    Frames(1);
    const float turned = TE::Quaternion::Angle(ball->get_transform()->get_rotation(), TE::Quaternion::get_identity());
    EXPECT_NEAR(turned, 360.0f / (6.2831855f * 0.5f), 0.05f);

    roll->speed = 10.0f;
    Frames(10);
    EXPECT_GT(PositionOf(ball).z, 0.0f); // tilt.z = acceleration x
    EXPECT_NEAR(PositionOf(ball).x, 1.0f, 1e-4f); // tilt.x is -acceleration y: no push along x
}

// A ball of no width (circ 0) rolls without spinning, and stays finite.
// The physics scene keeps a collider a hair wide, so the test sets the
// circumference the way a collider of no width gives it.
TEST_F(ControlSchemes, RollABallWithoutWidthSpinsNothing)
{
    TE::GameObject* ball = MakeBox("flat ball", TE::Vector3{}, TE::Vector3{0.0f, 0.0f, 0.0f}, 1.0f);
    BodyOf(ball).SetUseGravity(false);
    auto* roll = Add<RollABall>(ball);
    Frames(1);
    EXPECT_LT(roll->circ, 1e-3f);
    roll->circ = 0.0f;
    roll->previousPosition = PositionOf(ball);
    Place(ball, TE::Vector3{1.0f, 0.0f, 2.0f});
    Frames(2);
    const TE::Quaternion q = ball->get_transform()->get_rotation();
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
    EXPECT_NEAR(TE::Quaternion::Angle(q, TE::Quaternion::get_identity()), 0.0f, 1e-3f);
}
