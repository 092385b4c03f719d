/*
 * Checks the scripts that feed a CharacterMotor its move direction and jump flag, the vector
 * helpers beside them, and MouseLook. Plain tests call the helpers directly. Scene tests stand a
 * character on a floor, set keys or mouse motion in the shared InputManager, run frames of 1/60 s
 * and read the motor or the transform. One test invokes Update through the script runtime instead,
 * to get hold of the exception it raises.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Player/InputManager.h"
#include "Samples/CharacterMotor.h"
#include "Samples/InputControllers.h"
#include "Samples/SampleScripts.h"
#include "Samples/Tests/SampleTestScene.h"

namespace TE = TevloEngine;

namespace
{
class InputControllers : public SampleTestScene
{
protected:
    // The input manager outlives the test, and the base class releases only mouse buttons, so keys
    // held here would leak into the next test. They go up before the base TearDown, which runs one
    // more loop.
    void TearDown() override
    {
        for (const char* key : {"right", "up", "space"})
            Input().SetKeyState(StringToKeyCode(key), false);
        SampleTestScene::TearDown();
    }
    // The floor is 1 high and centred at -0.5, so its top lies at y = 0. Sets `character`, which
    // the tests use afterwards.
    CharacterMotor* MakeCharacter(const char* name)
    {
        MakeBox("floor", TE::Vector3{0.0f, -0.5f, 0.0f}, TE::Vector3{200.0f, 1.0f, 200.0f});
        character = Make(name);
        Place(character, TE::Vector3{0.0f, 1.2f, 0.0f});
        AddEngine(character, "CharacterController");
        return Add<CharacterMotor>(character);
    }
    // Degrees from +z towards +x: facing +z gives 0, facing +x gives 90. The result jumps at 180,
    // so differences between frames hold only away from there.
    static float Yaw(TE::GameObject* object)
    {
        const TE::Vector3 f = object->get_transform()->get_forward();
        return std::atan2(f.x, f.z) * 57.29578f;
    }
    TE::GameObject* character = nullptr;
};

float Length(TE::Vector3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
} // namespace

// Full diagonal gives length 1, half deflection 0.25; the direction stays.
TEST(InputShaping, QuadraticAndAtMostOne)
{
    struct Case
    {
        TE::Vector3 in;
        float length;
    };
    // The length is capped at 1 and then squared: (0.3, 0.4, 0) has length 0.5 and gives 0.25,
    // while (0, 0, -2) is capped and gives 1.
    const Case cases[] = {{{1, 0, 1}, 1.0f}, {{0.5f, 0, 0}, 0.25f}, {{0, 0, 0}, 0.0f}, {{0, 0, -2}, 1.0f}, {{0.3f, 0.4f, 0}, 0.25f}};
    for (const Case& c : cases)
    {
        const TE::Vector3 out = ShapeInputDirection(c.in);
        EXPECT_NEAR(Length(out), c.length, 1e-5f) << c.in.x << "," << c.in.y << "," << c.in.z;
        // Zero input has no direction, and the cosine below would divide by 0.
        if (c.length > 0.0f)
        {
            EXPECT_NEAR(TE::Vector3::Dot(out, c.in) / (Length(out) * Length(c.in)), 1.0f, 1e-5f);
        }
        EXPECT_TRUE(Finite(out));
    }
}

// A turn of at most the given angle; directions that agree stay as they are.
TEST(PlatformTurn, ConstantSlerpTurnsByAtMostTheAngle)
{
    PlatformInputController controller{};
    const TE::Vector3 forward{0, 0, 1}, right{1, 0, 0};
    EXPECT_NEAR(TE::Vector3::Angle(forward, controller.ConstantSlerp(forward, right, 6.0f)), 6.0f, 1e-3f);
    // The directions are 90 degrees apart, so a step of 200 must stop at the target and not swing
    // past it.
    const TE::Vector3 all = controller.ConstantSlerp(forward, right, 200.0f);
    EXPECT_NEAR(all.x, 1.0f, 1e-5f);
    // The angle between equal directions is 0, so a step-to-angle ratio would be 0 / 0 here; the
    // input has to come back unchanged.
    const TE::Vector3 same = controller.ConstantSlerp(forward, forward, 0.0f);
    EXPECT_TRUE(Finite(same));
    EXPECT_EQ(same.z, 1.0f);
    // Dropping the part along the normal (0, 1, 0) leaves (1, 0, 3).
    const TE::Vector3 projected = controller.ProjectOntoPlane(TE::Vector3{1, 2, 3}, TE::Vector3{0, 1, 0});
    EXPECT_NEAR(projected.y, 0.0f, 1e-6f);
    EXPECT_NEAR(projected.x, 1.0f, 1e-6f);
}

// The first-person feeder writes the axes in the character's own frame and
// the held jump button.
TEST_F(InputControllers, FirstPersonFeedsTheMotorInItsOwnFrame)
{
    CharacterMotor* motor = MakeCharacter("fps");
    // Turned by 90 degrees, the character's own forward is world +x, so the "up" key must show in
    // x and leave z at 0.
    character->get_transform()->set_rotation(TE::Quaternion::Euler(0.0f, 90.0f, 0.0f));
    Add<FPSInputController>(character);
    Input().SetKeyState(StringToKeyCode("up"), true);
    Input().SetKeyState(StringToKeyCode("space"), true);
    // The axes are smoothed, so a full second lets them settle at their end value.
    Frames(60);
    EXPECT_NEAR(motor->inputMoveDirection.x, 1.0f, 1e-3f);
    EXPECT_NEAR(motor->inputMoveDirection.z, 0.0f, 1e-3f);
    EXPECT_TRUE(motor->inputJump);
}

// The platform feeder maps "up" on screen to the camera's up on the ground,
// and turns the character by at most 360 degrees a second about its up axis.
TEST_F(InputControllers, PlatformTurnsTowardsTheInputAtItsRate)
{
    TE::GameObject* camera = MakeMainCamera(TE::Vector3{0.0f, 20.0f, 0.0f});
    // Looking straight down, the camera has its up along world +z, so "up" on screen must lead to
    // yaw 0, a quarter turn from the start.
    camera->get_transform()->set_rotation(TE::Quaternion::Euler(90.0f, 0.0f, 0.0f));
    CharacterMotor* motor = MakeCharacter("platform");
    character->get_transform()->set_rotation(TE::Quaternion::Euler(0.0f, 90.0f, 0.0f));
    Add<PlatformInputController>(character);
    Frames(2);
    EXPECT_EQ(Length(motor->inputMoveDirection), 0.0f);
    EXPECT_NEAR(Yaw(character), 90.0f, 1e-3f);
    Input().SetKeyState(StringToKeyCode("up"), true);
    float last = Yaw(character);
    for (int frame = 0; frame < 60; ++frame)
    {
        Frames(1);
        const float yaw = Yaw(character);
        // 360 degrees a second over 60 frames is 6 a frame. The 90 degree turn therefore needs at
        // least 15 of the 60 frames.
        EXPECT_LE(std::fabs(yaw - last), 6.0f + 1e-3f) << frame;
        last = yaw;
        const TE::Vector3 up = character->get_transform()->get_up();
        EXPECT_NEAR(up.y, 1.0f, 1e-4f);
    }
    EXPECT_NEAR(Yaw(character), 0.0f, 0.5f);
    EXPECT_NEAR(motor->inputMoveDirection.z, 1.0f, 1e-3f);
}

// Without a main camera the update raises the null-reference error before
// it writes the motor.
TEST_F(InputControllers, PlatformWithoutAMainCameraRaisesFirst)
{
    CharacterMotor* motor = MakeCharacter("platform");
    auto* controller = Add<PlatformInputController>(character);
    Frames(1);
    // A marker value: finding it unchanged afterwards proves the error came before the write.
    motor->inputMoveDirection = TE::Vector3{0.25f, 0.0f, 0.0f};
    const ScriptMethod* update = ScriptClassFindMethod(controller->klass, "Update", 0, 0);
    ASSERT_NE(update, nullptr);
    ScriptObject* exception = nullptr;
    // Invoked this way, the exception comes back through the last argument, where its class can be
    // checked.
    ScriptRuntimeInvoke(update, controller, nullptr, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(std::string(exception->klass->fullName.c_str()), "System.NullReferenceException");
    EXPECT_EQ(motor->inputMoveDirection.x, 0.25f);
}

// The pitch stops at its limit however far the mouse goes; the yaw does not.
TEST_F(InputControllers, MouseLookClampsThePitchOnly)
{
    TE::GameObject* head = Make("head");
    auto* look = Add<MouseLook>(head);
    for (int frame = 0; frame < 30; ++frame)
    {
        Input().SetMouseDelta(Vector2f(10.0f, 10.0f));
        Frames(1);
    }
    EXPECT_EQ(look->rotationY, 60.0f);
    const TE::Vector3 euler = head->get_transform()->get_localEulerAngles();
    // The pitch is turned upwards, and -60 degrees reads back as 300.
    EXPECT_NEAR(euler.x, 300.0f, 1e-3f);
    // Each frame adds 15 degrees of yaw, 450 in all, compared as 90 after wrapping both sides.
    EXPECT_NEAR(std::fmod(euler.y, 360.0f), std::fmod(30.0f * 15.0f, 360.0f), 1e-2f);
}
