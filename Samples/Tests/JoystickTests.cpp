#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Player/HostInput.h"
#include "Samples/Joystick.h"
#include "Samples/Tests/SampleTestScene.h"
#include "ScriptApi/Text/TextScriptClasses.h"
#include "Tools/TestMain/LogCapture.h"

namespace TE = TevloEngine;

namespace
{
class JoystickScene : public SampleTestScene
{
protected:
    void SetUp() override
    {
        SampleTestScene::SetUp();
        SetHostInput(&m_Touches);
    }
    void TearDown() override
    {
        SetHostInput(nullptr);
        SampleTestScene::TearDown();
    }
    // A thumb stick whose image rests at the given inset.
    Joystick* MakeStick(const char* name, TE::Rect inset)
    {
        TE::GameObject* object = Make(name);
        // Zero scale: the image covers its pixel inset only.
        object->get_transform()->set_localScale(TE::Vector3{0.0f, 0.0f, 0.0f});
        auto* image = static_cast<TE::GUITexture*>(AddEngine(object, "GUITexture"));
        image->set_pixelInset(inset);
        return Add<Joystick>(object);
    }
    void Touch(std::vector<HostTouch> touches, int frames = 1)
    {
        m_Touches.touches = std::move(touches);
        Frames(frames);
    }
    ScriptedTouches m_Touches;
};
} // namespace

// One axis through the dead zone.
TEST(JoystickDeadZone, ValuesThroughTheDeadZone)
{
    struct Case
    {
        float value, deadZone;
        bool normalize;
        float expected;
    };
    const Case cases[] = {
        {0.6f, 0.2f, true, 0.5f},
        {-0.6f, 0.2f, true, -0.5f},
        {0.1f, 0.2f, true, 0.0f},
        {0.2f, 0.2f, true, 0.0f},
        {0.6f, 0.2f, false, 0.6f},
        {1.0f, 1.0f, true, 0.0f},
        {1.0f, 1.5f, true, 0.0f},
        {-1.0f, 1.0f, true, 0.0f},
        {0.3f, 0.0f, true, 0.3f},
    };
    for (const Case& c : cases)
    {
        const float out = ApplyDeadZone(c.value, c.deadZone, c.normalize);
        EXPECT_NEAR(out, c.expected, 1e-6f) << c.value << " in " << c.deadZone << (c.normalize ? " normalized" : "");
        EXPECT_TRUE(std::isfinite(out));
    }
}

// The stick follows the finger by at most half its size; lifting resets it.
TEST_F(JoystickScene, ThumbStickFollowsTheFingerWithinHalfItsSize)
{
    Joystick* stick = MakeStick("left", TE::Rect{100.0f, 100.0f, 64.0f, 64.0f});
    Frames(1);
    Touch({Finger(0, 132.0f, 132.0f, kTouchBegan)});
    EXPECT_TRUE(stick->IsFingerDown());
    EXPECT_NEAR(stick->position.x, 0.0f, 1e-6f);
    Touch({Finger(0, 164.0f, 132.0f, kTouchMoved)});
    EXPECT_NEAR(stick->position.x, 1.0f, 1e-6f);
    EXPECT_NEAR(stick->position.y, 0.0f, 1e-6f);
    Touch({Finger(0, 400.0f, 40.0f, kTouchMoved)});
    EXPECT_NEAR(stick->position.x, 1.0f, 1e-6f);
    EXPECT_NEAR(stick->position.y, -1.0f, 1e-6f);
    Touch({Finger(0, 400.0f, 40.0f, kTouchEnded)});
    EXPECT_FALSE(stick->IsFingerDown());
    EXPECT_EQ(stick->position.x, 0.0f);
    const TE::Rect rest = stick->gui->get_pixelInset();
    EXPECT_EQ(rest.m_XMin, 100.0f);
    EXPECT_EQ(rest.m_YMin, 100.0f);
}

// Two taps inside the window make 2; one after it starts again at 1.
TEST_F(JoystickScene, TapSeries)
{
    Joystick* stick = MakeStick("right", TE::Rect{300.0f, 100.0f, 64.0f, 64.0f});
    Frames(1);
    Touch({Finger(0, 332.0f, 132.0f, kTouchBegan)});
    Touch({Finger(0, 332.0f, 132.0f, kTouchEnded)});
    Touch({}, 3);
    Touch({Finger(1, 332.0f, 132.0f, kTouchBegan)});
    EXPECT_EQ(stick->tapCount, 2);
    Touch({Finger(1, 332.0f, 132.0f, kTouchEnded)});
    Touch({}, 30);
    EXPECT_EQ(stick->tapCount, 0);
    Touch({Finger(2, 332.0f, 132.0f, kTouchBegan)});
    EXPECT_EQ(stick->tapCount, 1);
}

// Lifting every finger resets both sticks in that frame; a finger one stick
// takes is let go by the other.
TEST_F(JoystickScene, FingersAreSharedOutOnce)
{
    Joystick* left = MakeStick("left", TE::Rect{100.0f, 100.0f, 64.0f, 64.0f});
    Joystick* right = MakeStick("right", TE::Rect{300.0f, 100.0f, 64.0f, 64.0f});
    Frames(1);
    Touch({Finger(0, 132.0f, 132.0f, kTouchBegan), Finger(1, 332.0f, 132.0f, kTouchBegan)});
    Touch({Finger(0, 150.0f, 132.0f, kTouchMoved), Finger(1, 350.0f, 132.0f, kTouchMoved)});
    EXPECT_TRUE(left->IsFingerDown());
    EXPECT_TRUE(right->IsFingerDown());
    Touch({});
    EXPECT_FALSE(left->IsFingerDown());
    EXPECT_FALSE(right->IsFingerDown());
    EXPECT_EQ(left->position.x, 0.0f);
    EXPECT_EQ(right->position.x, 0.0f);

    // Finger 0 on the left stick slides onto the right one: the right takes
    // it and the left lets it go.
    Touch({Finger(0, 132.0f, 132.0f, kTouchBegan)});
    EXPECT_TRUE(left->IsFingerDown());
    Touch({Finger(0, 332.0f, 132.0f, kTouchMoved)});
    EXPECT_TRUE(right->IsFingerDown());
    EXPECT_FALSE(left->IsFingerDown());
}

// A zero-size image and an empty touch zone give 0 on their axes, finite.
TEST_F(JoystickScene, DegenerateSizesGiveZero)
{
    Joystick* flat = MakeStick("flat", TE::Rect{100.0f, 100.0f, 0.0f, 0.0f});
    Joystick* pad = MakeStick("pad", TE::Rect{0.0f, 0.0f, 0.0f, 0.0f});
    pad->touchPad = true;
    pad->touchZone = TE::Rect{200.0f, 0.0f, 0.0f, 300.0f};
    Frames(1);
    Touch({Finger(0, 100.0f, 100.0f, kTouchBegan), Finger(1, 200.0f, 10.0f, kTouchBegan)});
    Touch({Finger(0, 140.0f, 120.0f, kTouchMoved), Finger(1, 260.0f, 80.0f, kTouchMoved)}, 3);
    for (Joystick* j : {flat, pad})
    {
        EXPECT_TRUE(std::isfinite(j->position.x));
        EXPECT_TRUE(std::isfinite(j->position.y));
        EXPECT_EQ(j->position.x, 0.0f);
    }
    EXPECT_EQ(flat->position.y, 0.0f);
}

// A joystick that goes away leaves the shared list and one that comes later
// joins it: a latch raises nothing on the gone one, and lets go of the
// finger on the new one.
TEST_F(JoystickScene, TheSharedListFollowsJoysticksThatComeAndGo)
{
    LogCapture log;
    Joystick* gone = MakeStick("gone", TE::Rect{100.0f, 100.0f, 64.0f, 64.0f});
    Joystick* kept = MakeStick("kept", TE::Rect{300.0f, 100.0f, 64.0f, 64.0f});
    Frames(1);
    Touch({Finger(0, 132.0f, 132.0f, kTouchBegan)});
    EXPECT_TRUE(gone->IsFingerDown());
    TE::Object::DestroyImmediateNow(gone->get_gameObject());
    Joystick* added = MakeStick("added", TE::Rect{500.0f, 100.0f, 64.0f, 64.0f});
    // The finger the gone joystick held moves onto a live one.
    Touch({Finger(0, 332.0f, 132.0f, kTouchMoved)});
    EXPECT_TRUE(kept->IsFingerDown());
    Touch({Finger(0, 532.0f, 132.0f, kTouchMoved)});
    EXPECT_TRUE(added->IsFingerDown());
    EXPECT_FALSE(kept->IsFingerDown());
    Touch({Finger(0, 332.0f, 132.0f, kTouchMoved)});
    EXPECT_TRUE(kept->IsFingerDown());
    EXPECT_FALSE(added->IsFingerDown());
    EXPECT_FALSE(log.Contains("Exception")) << log.AllText();
}
