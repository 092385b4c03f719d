#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObject.h"
#include "Samples/CameraScripts.h"
#include "Samples/TapControl.h"
#include "ScriptApi/Physics/PhysicsScriptClasses.h"
#include "Samples/Tests/SampleTestScene.h"
#include "ScriptApi/Text/TextScriptClasses.h"

namespace TE = TevloEngine;
using State = tapcontrol::ControlState;

namespace
{
// A character on a wide floor, the camera 20 above looking down from under
// its pivot, a jump button in the lower-left corner.
class TapControlScene : public SampleTestScene
{
protected:
    void SetUp() override
    {
        SampleTestScene::SetUp();
        SetHostInput(&m_Touches);
        MakeBox("floor", TE::Vector3{0.0f, -0.5f, 0.0f}, TE::Vector3{200.0f, 1.0f, 200.0f});
        TE::GameObject* character = Make("character");
        Place(character, TE::Vector3{0.0f, 1.2f, 0.0f});
        AddEngine(character, "CharacterController");
        pivot = Make("pivot");
        camera = MakeMainCamera(TE::Vector3{0.0f, 20.0f, 0.0f});
        camera->get_transform()->set_parent(pivot->get_transform());
        camera->get_transform()->set_rotation(TE::Quaternion::Euler(90.0f, 0.0f, 0.0f));
        zoom = Add<ZoomCamera>(camera);
        zoom->origin = character->get_transform();
        TE::GameObject* button = Make("jump");
        button->get_transform()->set_localScale(TE::Vector3{});
        auto* image = static_cast<TE::GUITexture*>(AddEngine(button, "GUITexture"));
        image->set_pixelInset(TE::Rect{0.0f, 0.0f, 50.0f, 50.0f});
        control = Add<tapcontrol>(character);
        control->cameraObject = camera;
        control->cameraPivot = pivot->get_transform();
        control->jumpButton = image;
        control->speed = 5.0f;
        // Gravity acts on every step as well as through the velocity: a
        // jump needs more than its 9.81 to leave the ground.
        control->jumpSpeed = 16.0f;
        control->rotateEnabled = true;
        control->zoomEnabled = true;
        control->zoomEpsilon = 5.0f;
        control->zoomRate = 0.01f;
        Frames(10);
    }
    void TearDown() override
    {
        SetHostInput(nullptr);
        SampleTestScene::TearDown();
    }
    void Touch(std::vector<HostTouch> touches, int frames = 1)
    {
        m_Touches.touches = std::move(touches);
        Frames(frames);
    }
    Vector2f ScreenOf(TE::Vector3 world)
    {
        ::Camera& native = *ScriptingObjectToObject<::GameObject>(camera).QueryComponentOfType<::Camera>();
        const Vector3f p = native.WorldToScreenPoint(Vector3f(world.x, world.y, world.z));
        return Vector2f(p.x, p.y);
    }
    TE::Vector3 CharacterAt() { return PositionOf(control->get_gameObject()); }

    ScriptedTouches m_Touches;
    TE::GameObject* pivot = nullptr;
    TE::GameObject* camera = nullptr;
    ZoomCamera* zoom = nullptr;
    tapcontrol* control = nullptr;
};
} // namespace

// The twist between finger vectors, however close the fingers; none for a
// vector too short to normalise; clamped cosines.
TEST(TapTwist, DegreesBetweenFingerVectors)
{
    struct Case
    {
        TE::Vector2 from, to;
        float degrees;
    };
    const float c = std::cos(30.0f * 0.0174533f), s = std::sin(30.0f * 0.0174533f);
    const Case cases[] = {
        {{100, 0}, {100 * c, 100 * s}, 30.0f},
        {{0, 0}, {100, 0}, 0.0f},
        {{0.5f, 0}, {100, 0}, 0.0f},
        {{0.5f, 0}, {0, 100}, 90.0f},
        {{100, 0}, {-100, 0}, 180.0f},
        {{1e-3f, 1e-3f}, {-1e-3f, 1e-3f}, 90.0f},
        {{1e-6f, 0}, {0, 100}, 0.0f},
        {{3, 4}, {3, 4}, 0.0f},
    };
    for (const Case& k : cases)
    {
        const float d = TwistDegrees(k.from, k.to);
        EXPECT_TRUE(std::isfinite(d));
        EXPECT_NEAR(d, k.degrees, 0.01f) << k.from.x << "," << k.from.y << " to " << k.to.x << "," << k.to.y;
    }
}

// One row per row of the state table.
TEST_F(TapControlScene, StateTransitions)
{
    struct Row
    {
        const char* name;
        std::vector<std::vector<HostTouch>> frames;
        State expected;
    };
    const Row rows[] = {
        {"no touches", {{Finger(0, 300, 300, kTouchBegan)}, {}}, State::WaitingForFirstTouch},
        {"a live touch", {{Finger(0, 300, 300, kTouchBegan)}}, State::WaitingForSecondTouch},
        {"held past the delay",
            {{Finger(0, 300, 300, kTouchBegan)}, {Finger(0, 300, 300, kTouchStationary)}, {Finger(0, 300, 300, kTouchStationary)}}, State::WaitingForSecondTouch},
        {"lifted at once", {{Finger(0, 300, 300, kTouchBegan)}, {Finger(0, 300, 300, kTouchEnded)}}, State::MovingCharacter},
        {"a second finger", {{Finger(0, 300, 300, kTouchBegan)}, {Finger(0, 300, 300, kTouchStationary), Finger(1, 400, 300, kTouchBegan)}},
            State::WaitingForMovement},
        {"a twist",
            {{Finger(0, 300, 300, kTouchBegan)}, {Finger(0, 300, 300, kTouchStationary), Finger(1, 400, 300, kTouchBegan)},
                {Finger(0, 300, 300, kTouchStationary), Finger(1, 390, 340, kTouchMoved, 1, -10, 40)}},
            State::RotatingCamera},
        {"a pinch",
            {{Finger(0, 300, 300, kTouchBegan)}, {Finger(0, 300, 300, kTouchStationary), Finger(1, 400, 300, kTouchBegan)},
                {Finger(0, 300, 300, kTouchStationary), Finger(1, 450, 300, kTouchMoved, 1, 50, 0)}},
            State::ZoomingCamera},
        {"the first finger gone",
            {{Finger(0, 300, 300, kTouchBegan)}, {Finger(0, 300, 300, kTouchStationary), Finger(1, 400, 300, kTouchBegan)},
                {Finger(1, 400, 300, kTouchStationary)}},
            State::WaitingForNoFingers},
    };
    for (const Row& row : rows)
    {
        Touch({});
        for (const auto& frame : row.frames)
            Touch(frame);
        EXPECT_EQ(control->state, row.expected) << row.name;
    }
    // Held past the delay (0.25 s) with one finger: walking.
    Touch({});
    Touch({Finger(0, 300, 300, kTouchBegan)});
    Touch({Finger(0, 300, 300, kTouchStationary)}, 20);
    EXPECT_EQ(control->state, State::MovingCharacter);
}

// A quick tap walks the character to the tapped ground and it stops within
// a unit of it; a tap on the jump button jumps and sets no target.
TEST_F(TapControlScene, QuickTapWalksAndTheButtonJumps)
{
    const Vector2f target = ScreenOf(TE::Vector3{10.0f, 0.0f, 0.0f});
    Touch({Finger(0, target.x, target.y, kTouchBegan)});
    Touch({Finger(0, target.x, target.y, kTouchEnded)});
    Touch({}, 240);
    const TE::Vector3 at = CharacterAt();
    EXPECT_LT(std::fabs(at.x - 10.0f), 1.0f);
    EXPECT_LT(std::fabs(at.z), 0.5f);
    EXPECT_FALSE(control->moving);

    const TE::Vector3 before = control->targetLocation;
    const float startY = CharacterAt().y;
    Touch({Finger(1, 20.0f, 20.0f, kTouchBegan)});
    Touch({Finger(1, 20.0f, 20.0f, kTouchEnded)});
    float highest = startY;
    for (int i = 0; i < 30; ++i)
    {
        Touch({});
        highest = std::max(highest, CharacterAt().y);
    }
    EXPECT_GT(highest - startY, 0.5f);
    EXPECT_EQ(control->targetLocation.x, before.x);
    EXPECT_EQ(control->targetLocation.z, before.z);
}

// A 30 degree twist turns the pivot 30 degrees once it settles; spreading
// the fingers zooms by the pinch x rate x frame time.
TEST_F(TapControlScene, TwistTurnsThePivotAndPinchZooms)
{
    const float c = std::cos(30.0f * 0.0174533f), s = std::sin(30.0f * 0.0174533f);
    Touch({Finger(0, 300, 300, kTouchBegan)});
    Touch({Finger(0, 300, 300, kTouchStationary), Finger(1, 400, 300, kTouchBegan)});
    // Counter-clockwise by 30 degrees in one move.
    Touch({Finger(0, 300, 300, kTouchStationary), Finger(1, 300 + 100 * c, 300 + 100 * s, kTouchMoved, 1, 100 * c - 100, 100 * s)});
    ASSERT_EQ(control->state, State::RotatingCamera);
    Touch({Finger(0, 300, 300, kTouchStationary), Finger(1, 300 + 100 * c, 300 + 100 * s, kTouchStationary)});
    Touch({}, 180);
    const float yaw = pivot->get_transform()->get_eulerAngles().y;
    EXPECT_NEAR(std::fmod(control->rotationTarget, 360.0f), yaw, 1.0f);
    EXPECT_NEAR(std::fabs(std::remainder(yaw, 360.0f)), 30.0f, 1.0f);

    Touch({Finger(0, 300, 300, kTouchBegan)});
    Touch({Finger(0, 300, 300, kTouchStationary), Finger(1, 400, 300, kTouchBegan)});
    Touch({Finger(0, 300, 300, kTouchStationary), Finger(1, 410, 300, kTouchMoved, 1, 10, 0)});
    ASSERT_EQ(control->state, State::ZoomingCamera);
    const float zoomBefore = zoom->zoom;
    Touch({Finger(0, 300, 300, kTouchStationary), Finger(1, 510, 300, kTouchMoved, 1, 100, 0)});
    EXPECT_NEAR(zoom->zoom - zoomBefore, 100.0f * 0.01f / 60.0f, 1e-5f);
}

// Coincident fingers measure no twist; exactly opposite pairs, many times
// over, keep the target finite and in [0, 360).
TEST_F(TapControlScene, TwistStaysFiniteAndInRange)
{
    control->state = State::RotatingCamera;
    auto touch = [](int id, float x, float y, float dx, float dy) {
        TE::Touch t{};
        t.m_FingerId = id;
        t.m_Position = TE::Vector2{x, y};
        t.m_PositionDelta = TE::Vector2{dx, dy};
        t.m_Phase = TE::TouchPhase::Moved;
        return t;
    };
    control->rotationTarget = 10.0f;
    control->CameraControl(touch(0, 100, 100, 0, 0), touch(1, 100.4f, 100, 0.4f, 0));
    EXPECT_EQ(control->rotationTarget, 10.0f);
    for (int i = 0; i < 1000; ++i)
    {
        const float x = 0.1f + 0.37f * float(i);
        control->CameraControl(touch(0, x, 7.3f, -200.0f, 0.3f), touch(1, x + 100.0f, 7.3f, 200.0f, -0.3f));
        ASSERT_TRUE(std::isfinite(control->rotationTarget)) << i;
        ASSERT_GE(control->rotationTarget, 0.0f) << i;
        ASSERT_LT(control->rotationTarget, 360.0f) << i;
    }
}

// A twist that takes the target a hair below 0 ends at 0, inside [0, 360)
// (the sum plus 360 rounds to 360 itself); two fingers that keep their
// direction start no rotation even with a negative epsilon, and the pinch
// zooms instead.
TEST_F(TapControlScene, TwistNeedsATurnAndWrapsIntoRange)
{
    const float c = std::cos(30.0f * 0.0174533f), s = std::sin(30.0f * 0.0174533f);
    const std::vector<std::vector<HostTouch>> twist = {{Finger(0, 300, 300, kTouchBegan)},
        {Finger(0, 300, 300, kTouchStationary), Finger(1, 400, 300, kTouchBegan)},
        {Finger(0, 300, 300, kTouchStationary), Finger(1, 300 + 100 * c, 300 + 100 * s, kTouchMoved, 1, 100 * c - 100, 100 * s)}};
    auto play = [&](const std::vector<std::vector<HostTouch>>& frames) {
        Touch({});
        for (const auto& frame : frames)
            Touch(frame);
    };
    // The turn the control measures from the last frame's touches, as it
    // measures it: current and last finger vectors, and the sign of their
    // cross product.
    play(twist);
    ASSERT_EQ(control->state, State::RotatingCamera);
    float degrees = 0.0f, direction = 0.0f;
    Script([&] {
        TE::Touch t0 = TE::Input::GetTouch(0), t1 = TE::Input::GetTouch(1);
        const TE::Vector2 p0 = t0.get_position(), p1 = t1.get_position(), d0 = t0.get_deltaPosition(), d1 = t1.get_deltaPosition();
        const TE::Vector2 current{p1.x - p0.x, p1.y - p0.y};
        const TE::Vector2 last{(p1.x - d1.x) - (p0.x - d0.x), (p1.y - d1.y) - (p0.y - d0.y)};
        degrees = TwistDegrees(current, last);
        direction = current.x * last.y - current.y * last.x;
    });
    ASSERT_NEAR(degrees, 30.0f, 0.01f);
    ASSERT_LT(direction, 0.0f);
    control->rotationTarget = std::nextafter(degrees, 0.0f);
    play(twist);
    EXPECT_GE(control->rotationTarget, 0.0f);
    EXPECT_LT(control->rotationTarget, 360.0f);

    control->rotateEpsilon = -1.0f;
    play({{Finger(0, 300, 300, kTouchBegan)}, {Finger(0, 300, 300, kTouchStationary), Finger(1, 400, 300, kTouchBegan)},
        {Finger(0, 300, 300, kTouchStationary), Finger(1, 450, 300, kTouchMoved, 1, 50, 0)}});
    EXPECT_EQ(control->state, State::ZoomingCamera);
}
