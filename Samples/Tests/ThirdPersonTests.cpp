#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/CharacterController.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Player/InputManager.h"
#include "Samples/Tests/SampleTestScene.h"
#include "Samples/ThirdPerson.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace TE = TevloEngine;

namespace
{
float Yaw(TE::Transform* transform)
{
    const TE::Vector3 f = transform->get_forward();
    return std::atan2(f.x, f.z) * 57.29578f;
}

float ShortAngle(float a, float b)
{
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f)
        d -= 360.0f;
    if (d < -180.0f)
        d += 360.0f;
    return std::fabs(d);
}

// A character with its controller and camera script on a wide floor, the
// main camera separate, optionally with the four clips on an Animation.
class ThirdPersonScene : public SampleTestScene
{
protected:
    void TearDown() override
    {
        for (const char* key : {"up", "down", "left", "space", "left shift", "left alt"})
            Input().SetKeyState(StringToKeyCode(key), false);
        SampleTestScene::TearDown();
        for (AnimationClip* clip : m_Clips)
            DestroyObjectChecked(clip, true);
        m_Clips.clear();
    }
    void MakeCharacter(bool withClips, float yaw = 0.0f)
    {
        MakeBox("floor", TE::Vector3{0.0f, -0.5f, 0.0f}, TE::Vector3{400.0f, 1.0f, 400.0f});
        camera = MakeMainCamera(TE::Vector3{0.0f, 5.0f, -10.0f});
        character = Make("character");
        Place(character, TE::Vector3{0.0f, 1.1f, 0.0f});
        character->get_transform()->set_rotation(TE::Quaternion::Euler(0.0f, yaw, 0.0f));
        // The sample's character is 0.3 wide; on an object without a mesh
        // a new controller would be 0.5.
        ScriptingObjectToObject<::CharacterController>(reinterpret_cast<ScriptingObjectPtr>(AddEngine(character, "CharacterController"))).SetRadius(0.3f);
        // Awake reads the clips: the scripts wake when the object turns on.
        character->SetActive(false);
        if (withClips)
        {
            auto* component = AddEngine(character, "Animation");
            ::Animation& animation = ScriptingObjectToObject<::Animation>(component);
            std::vector<AnimationClip*> clips;
            for (const char* name : {"idle", "walk", "run", "jump"})
                clips.push_back(MakeClip(name));
            animation.SetClips(clips);
            m_Animation = &animation;
        }
        controller = Add<ThirdPersonController>(character);
        if (withClips)
        {
            controller->idleAnimation = ClipObject(0);
            controller->walkAnimation = ClipObject(1);
            controller->runAnimation = ClipObject(2);
            controller->jumpPoseAnimation = ClipObject(3);
        }
        follow = Add<ThirdPersonCamera>(character);
        character->SetActive(true);
    }
    AnimationClip* MakeClip(const char* name)
    {
        auto* clip = static_cast<AnimationClip*>(::Object::Produce(AnimationClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        AnimationClipDescription description;
        description.name = name;
        BuildLegacyAnimationClip(*clip, description, 2);
        clip->SetName(name);
        clip->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Clips.push_back(clip);
        return clip;
    }
    TE::AnimationClip* ClipObject(size_t index) { return static_cast<TE::AnimationClip*>(ObjectToScriptingObject(m_Clips[index])); }
    AnimationState* State(const char* name) { return m_Animation->GetState(name); }
    void Hold(const char* key, bool down) { Input().SetKeyState(StringToKeyCode(key), down); }
    TE::Transform* Cam() { return camera->get_transform(); }

    TE::GameObject* camera = nullptr;
    TE::GameObject* character = nullptr;
    ThirdPersonController* controller = nullptr;
    ThirdPersonCamera* follow = nullptr;
    ::Animation* m_Animation = nullptr;
    std::vector<AnimationClip*> m_Clips;
};
} // namespace

// The shortest way round, 0 to 180, whichever side of north the two lie.
TEST(ThirdPersonCameraAngles, AngleDistanceIsTheShortestAngle)
{
    struct Case
    {
        float a, b, expected;
    };
    const Case cases[] = {{350, 10, 20}, {10, 350, 20}, {0, 180, 180}, {90, 90, 0}, {-10, 10, 20}, {720, 0, 0}, {355, 175, 180},
        {1, 359, 2}, {200, 10, 170}};
    ThirdPersonCamera camera{};
    for (const Case& c : cases)
        EXPECT_NEAR(camera.AngleDistance(c.a, c.b), c.expected, 1e-3f) << c.a << " " << c.b;
}

// The jump's start speed from its height and the gravity; no height (or a
// negative one) gives no jump instead of a NaN speed.
TEST(ThirdPersonJump, StartSpeedFromHeight)
{
    ThirdPersonController controller{};
    controller.gravity = 20.0f;
    EXPECT_NEAR(controller.CalculateJumpVerticalSpeed(0.5f), 4.4721f, 1e-4f);
    EXPECT_EQ(controller.CalculateJumpVerticalSpeed(0.0f), 0.0f);
    EXPECT_EQ(controller.CalculateJumpVerticalSpeed(-1.0f), 0.0f);
    controller.gravity = -20.0f;
    EXPECT_EQ(controller.CalculateJumpVerticalSpeed(0.5f), 0.0f);
}

// Missing clips switch the animations off with one line each, in order;
// the character still moves.
TEST_F(ThirdPersonScene, MissingClipsTurnAnimationsOffAndTheCharacterStillMoves)
{
    LogCapture log;
    MakeCharacter(false);
    Frames(1);
    const std::vector<std::string> expected = {
        "The character you would like to control doesn't have animations. Moving her might look weird.",
        "No idle animation found. Turning off animations.", "No walk animation found. Turning off animations.",
        "No run animation found. Turning off animations.",
        "No jump animation found and the character has canJump enabled. Turning off animations."};
    const std::string text = log.AllText();
    size_t last = 0;
    for (const std::string& line : expected)
    {
        const size_t at = text.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << "\n" << text;
        last = at + line.size();
    }
    EXPECT_EQ(controller->_animation, nullptr);
    Frames(20);
    const float startZ = PositionOf(character).z;
    Hold("up", true);
    Frames(30);
    EXPECT_GT(PositionOf(character).z, startZ + 0.3f);
}

// On flat ground the character is on the floor every frame, standing and
// walking, as the sample's width and as a bare object's: its controller
// moves it level there (no vertical speed while grounded), which must still
// touch the floor.
TEST_F(ThirdPersonScene, StaysGroundedEveryFrameOnFlatGround)
{
    MakeCharacter(true);
    const ScriptMethod* isGrounded = ScriptClassFindMethod(controller->klass, "IsGrounded", 0, 0);
    ASSERT_NE(isGrounded, nullptr);
    auto grounded = [&] {
        ScriptObject* exception = nullptr;
        ScriptObject* result = ScriptRuntimeInvoke(isGrounded, controller, nullptr, &exception);
        EXPECT_EQ(exception, nullptr);
        return result != nullptr && *static_cast<bool*>(ScriptObjectUnbox(result));
    };
    for (float radius : {0.3f, 0.5f})
    {
        ScriptingObjectToObject<::CharacterController>(reinterpret_cast<ScriptingObjectPtr>(
            character->GetComponent<TE::CharacterController>())).SetRadius(radius);
        Place(character, TE::Vector3{0.0f, 1.1f, 0.0f});
        Frames(20);
        int airborne = 0;
        for (int frame = 0; frame < 210; ++frame)
        {
            // Standing, walking, standing, turning and walking back.
            Hold("up", frame >= 30 && frame < 120);
            Hold("down", frame >= 150);
            Frames(1);
            airborne += grounded() ? 0 : 1;
        }
        Hold("up", false);
        Hold("down", false);
        EXPECT_EQ(airborne, 0) << "radius " << radius;
        EXPECT_NEAR(PositionOf(character).y, 1.0f + 0.08f, 0.01f) << "radius " << radius;
    }
}

// Walking, then trotting after three seconds of movement at 4, running at
// 6 with Shift; the clips follow the state.
TEST_F(ThirdPersonScene, WalkTrotAndRunByTimeAndShift)
{
    MakeCharacter(true);
    Frames(20);
    ASSERT_TRUE(controller->IsGrounded());
    EXPECT_EQ(controller->_characterState, CharacterState::Walking);
    EXPECT_TRUE(State("idle")->IsEnabled());
    Hold("up", true);
    Frames(60);
    EXPECT_EQ(controller->_characterState, CharacterState::Walking);
    EXPECT_NEAR(controller->GetSpeed(), 2.0f, 0.05f);
    EXPECT_TRUE(State("walk")->IsEnabled());
    EXPECT_NEAR(State("walk")->GetSpeed(), 0.75f, 1e-5f);
    Frames(150);
    EXPECT_EQ(controller->_characterState, CharacterState::Trotting);
    EXPECT_NEAR(controller->GetSpeed(), 4.0f, 0.05f);
    EXPECT_NEAR(State("walk")->GetSpeed(), 1.0f, 1e-5f);
    Hold("left shift", true);
    Frames(60);
    EXPECT_EQ(controller->_characterState, CharacterState::Running);
    EXPECT_NEAR(controller->GetSpeed(), 6.0f, 0.05f);
    EXPECT_TRUE(State("run")->IsEnabled());
    EXPECT_TRUE(Finite(PositionOf(character)));
}

// A jump: "DidJump" through its own handler at the square root of 20, the
// pose forwards and clamped for ever, backwards after the apex, then the
// landing.
TEST_F(ThirdPersonScene, JumpGoesThroughItsMessagesAndPose)
{
    MakeCharacter(true);
    Frames(20);
    Hold("space", true);
    Frames(1);
    Hold("space", false);
    EXPECT_TRUE(controller->IsJumping());
    EXPECT_EQ(controller->_characterState, CharacterState::Jumping);
    EXPECT_FALSE(controller->HasJumpReachedApex());
    EXPECT_NEAR(controller->verticalSpeed, 4.4721f, 1e-3f);
    AnimationState* pose = State("jump");
    EXPECT_NEAR(pose->GetSpeed(), 1.15f, 1e-5f);
    EXPECT_EQ(pose->GetWrapMode(), 8);
    EXPECT_TRUE(pose->IsEnabled());
    bool apex = false, landed = false;
    for (int frame = 0; frame < 120 && !landed; ++frame)
    {
        Frames(1);
        if (controller->HasJumpReachedApex() && !apex)
        {
            apex = true;
            EXPECT_NEAR(pose->GetSpeed(), -1.0f, 1e-5f);
        }
        landed = apex && !controller->IsJumping();
    }
    EXPECT_TRUE(apex);
    EXPECT_TRUE(landed);
    EXPECT_TRUE(controller->IsGrounded());
}

// A press stays good for 0.15 s, so one just before landing jumps on the
// landing; two jumps are at least 0.05 s apart.
TEST_F(ThirdPersonScene, JumpWindowAndRepeat)
{
    MakeCharacter(false);
    Frames(20);
    struct Case
    {
        float pressedAgo;
        float lastJumpAgo;
        bool jumps;
    };
    const Case cases[] = {{0.1f, 10.0f, true}, {0.2f, 10.0f, false}, {0.0f, 0.03f, false}, {0.0f, 0.06f, true}};
    for (const Case& c : cases)
    {
        Script([&] {
            const float now = TE::Time::get_time();
            ASSERT_TRUE(controller->IsGrounded());
            controller->jumping = false;
            controller->verticalSpeed = 0.0f;
            controller->lastJumpButtonTime = now - c.pressedAgo;
            controller->lastJumpTime = now - c.lastJumpAgo;
            controller->ApplyJumping();
            EXPECT_EQ(controller->jumping, c.jumps) << c.pressedAgo << " " << c.lastJumpAgo;
            EXPECT_NEAR(controller->verticalSpeed, c.jumps ? 4.4721f : 0.0f, 1e-4f);
        });
    }
}

// "Fire2" snaps the camera behind the character; it ends once it is within
// 3 degrees and the button is up.
TEST_F(ThirdPersonScene, Fire2SnapsBehind)
{
    MakeCharacter(false);
    Frames(5);
    EXPECT_LT(ShortAngle(Yaw(Cam()), 0.0f), 3.0f); // the cut on waking
    character->get_transform()->set_rotation(TE::Quaternion::Euler(0.0f, 120.0f, 0.0f));
    controller->moveDirection = character->get_transform()->get_forward();
    Frames(5);
    EXPECT_GT(ShortAngle(Cam()->get_eulerAngles().y, 120.0f), 30.0f);
    Hold("left alt", true);
    Frames(60);
    Hold("left alt", false);
    Frames(2);
    EXPECT_LT(ShortAngle(Cam()->get_eulerAngles().y, 120.0f), 3.0f);
    EXPECT_FALSE(follow->snap);
    // Behind: the camera lies on the far side of the character's facing.
    const TE::Vector3 offset = TE::Vector3::op_Subtraction(PositionOf(camera), PositionOf(character));
    EXPECT_LT(TE::Vector3::Dot(offset, character->get_transform()->get_forward()), -5.0f);
}

// Near north the camera treats 5 and 355 as 10 apart: walking back does not
// swing it to the other side (the wrapped difference read 350).
TEST_F(ThirdPersonScene, BackWalkNearNorthDoesNotSwing)
{
    MakeCharacter(false, 355.0f);
    Frames(5);
    Cam()->set_rotation(TE::Quaternion::Euler(0.0f, 5.0f, 0.0f));
    Script([&] {
        controller->movingBack = true;
        controller->lockCameraTimer = 1.0f;
        follow->angleVelocity = 0.0f;
        for (int i = 0; i < 10; ++i)
            follow->Apply(nullptr, TE::Vector3{});
    });
    const float yaw = Cam()->get_eulerAngles().y;
    EXPECT_LT(ShortAngle(yaw, 0.0f), 5.0f + 1e-3f) << yaw;
}

// During a jump the camera keeps its height for rises of up to 5 units and
// follows any descent at once.
TEST_F(ThirdPersonScene, JumpHeightHysteresis)
{
    MakeCharacter(false);
    Frames(5);
    Script([&] {
        controller->jumping = true;
        follow->targetHeight = 10.0f;
        const float center = PositionOf(character).y + follow->centerOffset.y;
        struct Step
        {
            float rise;
            float expected;
        };
        // Offsets of the character's centre against the stored target.
        const Step steps[] = {{4.0f, 10.0f}, {-1.0f, 9.0f}, {6.0f, 15.0f}};
        for (const Step& step : steps)
        {
            follow->height = follow->targetHeight - center + step.rise;
            follow->Apply(nullptr, TE::Vector3{});
            EXPECT_NEAR(follow->targetHeight, step.expected, 1e-3f) << step.rise;
            follow->targetHeight = step.expected;
        }
    });
}

// The tilt keeps the centre at the clamp line; with no distance both ray
// points lie at one height, and the rotation stays finite and untilted.
TEST_F(ThirdPersonScene, SetUpRotationTiltsOnlyWhenItCanMeasure)
{
    MakeCharacter(false);
    Frames(2);
    struct Case
    {
        float distance;
        bool tilts;
    };
    for (const Case& c : {Case{0.0f, false}, Case{7.0f, true}})
    {
        Script([&] {
            follow->distance = c.distance;
            follow->height = 3.0f;
            Place(camera, TE::Vector3{0.0f, 4.0f, -c.distance});
            // The centre above the clamp line's point, so a measured tilt
            // turns the camera up.
            const TE::Vector3 center{0.0f, 6.0f, 0.0f};
            follow->SetUpRotation(center, center);
            const TE::Quaternion rotation = Cam()->get_rotation();
            EXPECT_TRUE(std::isfinite(rotation.x) && std::isfinite(rotation.y) && std::isfinite(rotation.z) && std::isfinite(rotation.w));
            const TE::Quaternion untilted = TE::Quaternion::LookRotationForward(TE::Vector3{0.0f, -3.0f, c.distance});
            const float off = TE::Quaternion::Angle(rotation, untilted);
            if (c.tilts)
                EXPECT_GT(off, 0.5f);
            else
                EXPECT_LT(off, 1e-3f);
        });
    }
}

// Without a camera the camera script says so and switches itself off.
TEST_F(ThirdPersonScene, NoCameraDisablesTheCameraScript)
{
    LogCapture log;
    character = Make("character");
    AddEngine(character, "CharacterController");
    auto* lone = Add<ThirdPersonCamera>(character);
    EXPECT_TRUE(log.Contains("Please assign a camera to the ThirdPersonCamera script."));
    EXPECT_TRUE(log.Contains("Please assign a target to the camera that has a ThirdPersonController script attached."));
    EXPECT_FALSE(lone->get_enabled());
}
