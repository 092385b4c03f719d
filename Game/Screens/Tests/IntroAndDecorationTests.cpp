/*
 * Runs the opening cutscene and a few decoration scripts in a scene built by hand, and checks what
 * they leave on the objects. The fixture fills the cutscene script's references before a test
 * begins; the tests then move time on with Frames and read positions, text, flags and the scenes
 * asked for. Time adds up within a test, so adding or removing a Frames call shifts the moments
 * that later checks look at. The decoration test uses the same fixture, but works on objects of
 * its own.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "Game/Screens/Decorations.h"
#include "Game/Screens/Fading.h"
#include "Game/Screens/ProgressKeys.h"
#include "Game/Screens/StartUp.h"
#include "Game/Screens/Tests/ScreensTestScene.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "ScriptApi/Physics/Physics2DScriptClasses.h"
#include "ScriptApi/Animation/AnimatorApi.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"
#include "ScriptApi/Particles/ParticleScriptClasses.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"
#include "Tools/TestMain/LogCapture.h"

namespace TE = TevloEngine;

namespace
{
// "introCutScene": the story's root with the hero, the demon, the die of
// fate on a 2D body without gravity, the bars, the story line, the sky and
// the clouds.
class Intro : public ScreensTestScene
{
protected:
    void SetUp() override
    {
        ScreensTestScene::SetUp();
        TE::GameObject* root = Make("introRoot");
        // The script is added while its references are still empty. They are all filled further
        // down, before a test runs its first frame, so a new reference belongs in this method too.
        story = Add<introCutsceneBehavior2>(root);
        story->thePlayer = Make("hero", root);
        Place(story->thePlayer, -1.2f, -0.8f);
        story->playerHand = Make("hand", story->thePlayer);
        // The opening test derives the die's height from this one: -0.8 plus a tenth gives the
        // -0.7 it expects.
        Place(story->playerHand, -1.0f, -0.8f);
        story->playerAnimator = static_cast<TE::Animator*>(AddEngine(story->thePlayer, "Animator"));
        story->playerHead = static_cast<TE::SpriteRenderer*>(AddEngine(Make("head", story->thePlayer), "SpriteRenderer"));
        story->theEnemy = Make("demon", root);
        Place(story->theEnemy, 1.3f, 0.2f);
        story->demonHand = Make("demonHand", story->theEnemy);
        Place(story->demonHand, 1.1f, 0.2f);
        story->demonAnimator = static_cast<TE::Animator*>(AddEngine(story->theEnemy, "Animator"));
        story->dieOfFate = Make("dieOfFate", root);
        auto* body = static_cast<TE::Rigidbody2D*>(AddEngine(story->dieOfFate, "Rigidbody2D"));
        // The scale is set on the native body behind the script object. At 0 the world's gravity
        // adds no fall to the die, whose height is checked.
        ScriptingObjectToObject<::Rigidbody2D>(body).GetBody2D().SetGravityScale(0.0f);
        story->diceSparkles = static_cast<TE::ParticleSystem*>(AddEngine(Make("sparkles1", root), "ParticleSystem"));
        story->bossTeleportSparkles = static_cast<TE::ParticleSystem*>(AddEngine(Make("sparkles2", root), "ParticleSystem"));
        story->topBlackScreen = Make("letterboxTop");
        // The bars start at their open places. The opening test expects the top one at 0 after one
        // frame and back at 1.45 later, so these heights and those checks must change together.
        Place(story->topBlackScreen, 0.0f, 1.45f);
        story->bottomBlackScreen = Make("letterboxBottom");
        Place(story->bottomBlackScreen, 0.0f, -1.45f);
        story->storyTextHolder = Make("storyTextHolder");
        story->storyText = Make("storyText", story->storyTextHolder)->AddComponent<Glyx::Glyphwell>();
        story->theSky = static_cast<TE::SpriteRenderer*>(AddEngine(Make("sky", root), "SpriteRenderer"));
        story->blueCloudsHolder = Make("cloudHolder1", root);
        story->greyCloudsHolder = Make("cloudHolder2", root);
        for (const char* resource : {"enemyChargeUp", "screenFlash"})
            Prefab(resource);
    }
    std::string Line() { return U(story->storyText->get_text()); }
    static float Y(TE::GameObject* object) { return object->get_transform()->get_position().y; }

    introCutsceneBehavior2* story = nullptr;
};
} // namespace

// The opening: the bars cover the screen and draw back within 1.25 s, the
// die waits unseen in the hero's hand, and the story's lines come in turn.
TEST_F(Intro, TheOpeningAndTheStoryLines)
{
    Frames(1);
    EXPECT_EQ(Y(story->topBlackScreen), 0.0f);
    // The die is hidden by its scale, not by its place, so its position can still be checked on
    // the next line.
    EXPECT_EQ(story->dieOfFate->get_transform()->get_localScale().x, 0.0f);
    EXPECT_NEAR(Y(story->dieOfFate), -0.7f, 1e-5f) << "held a tenth above the hand";
    EXPECT_EQ(Line(), "");
    // The times noted here count from the start of the test at 60 frames a second: 1 + 80 = 81
    // frames, or 1.35 s.
    Frames(80); // 1.35 s
    EXPECT_NEAR(Y(story->topBlackScreen), 1.45f, 1e-4f);
    EXPECT_NEAR(Y(story->bottomBlackScreen), -1.45f, 1e-4f);
    EXPECT_EQ(Line(), "You are the Orbwright, a powerful wizard.");
    Frames(270); // 5.85 s
    EXPECT_EQ(Line(), "It is up to you to protect the Die of Fate.");
    Frames(240); // 9.85 s
    EXPECT_EQ(Line(), "It has the power to change fate itself.");
    Frames(300); // 14.85 s: the demon's blow knocks the die away, spinning
    EXPECT_EQ(Line(), "Oh no!");
    EXPECT_TRUE(story->spinning);
    EXPECT_FALSE(story->onPlayer);
    // For a turn about z alone, a quaternion's z is the sine of half the angle, so 0.1 stands for
    // about 11.5 degrees. The absolute value accepts either direction.
    EXPECT_GT(std::fabs(story->dieOfFate->get_transform()->get_rotation().z), 0.1f) << "the die turns";
    EXPECT_NEAR(story->thePlayer->get_transform()->get_localPosition().x, -0.46f, 1e-5f) << "the blow pushed the hero back";
    EXPECT_TRUE(Loads().empty());
}

// A tap skips the story: the fade starts 0.4 s later and the map loads 1 s
// later; a second tap schedules nothing more.
TEST_F(Intro, ATapSkipsToTheMapOnce)
{
    Frames(30);
    TapAt(TE::Vector3{0.0f, 0.0f, 0.0f});
    // The flag is already up after the first tap, so the second one arrives with the switch under
    // way.
    EXPECT_TRUE(story->transitionStarted);
    TapAt(TE::Vector3{0.0f, 0.0f, 0.0f});
    Frames(22);
    // This moment lies between the two steps: the fade has locked the buttons, but no scene has
    // been asked for yet.
    EXPECT_TRUE(fade->actionsLockedOut);
    EXPECT_TRUE(Loads().empty());
    Frames(40);
    EXPECT_EQ(Loads(), std::vector<std::string>{"map"});
    // Two more seconds give a second switch time to show up in the list, if one had been
    // scheduled.
    Frames(120);
    EXPECT_EQ(Loads(), std::vector<std::string>{"map"}) << "one switch for two taps";
}

// The decorations: the light dims from 4 to 0 over its time; the effect
// cycler wraps both ways; the orbit's angles stay within their limits.
TEST_F(Intro, DecorationsDimCycleAndClamp)
{
    FadeLight* light = Add<FadeLight>(Make("light"));
    light->mStartTime = 10.0f;
    light->mEndTime = 40.0f;
    // Each row is a time and its intensity. At 25, 15 of the 30 units have passed, so half of 4 is
    // left; 55 and 5 lie outside the span and hold the end values.
    const float times[][2] = {{10.0f, 4.0f}, {25.0f, 2.0f}, {40.0f, 0.0f}, {55.0f, 0.0f}, {5.0f, 4.0f}};
    for (const auto& t : times)
        EXPECT_NEAR(light->IntensityAt(t[0]), t[1], 1e-5f) << t[0];

    TE::GameObject* holder = Make("effects");
    for (const char* name : {"fire", "ice", "smoke"})
        Make(name, holder)->SetActive(false);
    // The effects are already children of the holder, and switched off, when the cycler is added;
    // after one frame it names the first of them.
    ParticleManager* cycler = Add<ParticleManager>(holder);
    cycler->pText = Make("label")->AddComponent<Glyx::Glyphwell>();
    Frames(1);
    EXPECT_EQ(U(cycler->pText->get_text()), "fire");
    // Three steps from "fire" pass the end of the list and return to "fire", so the single step
    // back below has to wrap from the first effect to the last.
    const char* forward[] = {"ice", "smoke", "fire"};
    for (const char* name : forward)
    {
        Script([&] { cycler->GoForward(); });
        EXPECT_EQ(U(cycler->pText->get_text()), name);
    }
    Script([&] { cycler->GoBackward(); });
    EXPECT_EQ(U(cycler->pText->get_text()), "smoke");
    int active = 0;
    for (int i = 0; i < 3; ++i)
        active += cycler->particles->Data()[i]->get_activeInHierarchy() ? 1 : 0;
    EXPECT_EQ(active, 1) << "one effect at a time";

    // Each row is angle, lower limit, upper limit and result. A full turn is taken off before the
    // limits apply: -400 + 360 = -40 and 400 - 360 = 40, both inside. 100 needs no turn and is cut
    // to 80.
    const float angles[][4] = {{-400.0f, -80.0f, 80.0f, -40.0f}, {400.0f, -80.0f, 80.0f, 40.0f}, {100.0f, -80.0f, 80.0f, 80.0f},
        {-90.0f, -80.0f, 80.0f, -80.0f}, {30.0f, -80.0f, 80.0f, 30.0f}};
    for (const auto& a : angles)
        EXPECT_EQ(SmoothCameraOrbit::ClampAngle(a[0], a[1], a[2]), a[3]) << a[0];

    // Without a target the orbit makes one in front of the camera, and keeps
    // it when enabled again.
    SmoothCameraOrbit* orbit = Add<SmoothCameraOrbit>(Make("orbitCamera"));
    Frames(1);
    ASSERT_NE(orbit->target, nullptr);
    EXPECT_EQ(U(orbit->target->get_gameObject()->get_name()), "Cam Target");
    EXPECT_NEAR(orbit->target->get_position().z, 5.0f, 1e-5f);
    TE::Transform* made = orbit->target;
    // Switching the script off and on would expose a second target: the pointer must still be the
    // one saved above.
    orbit->set_enabled(false);
    orbit->set_enabled(true);
    EXPECT_EQ(orbit->target, made);
    Frames(60);
    EXPECT_GE(orbit->desiredDistance, 0.6f);
    EXPECT_LE(orbit->desiredDistance, 20.0f);
    EXPECT_GT(orbit->idleTimer, 1.0f) << "left alone it counts toward turning by itself";
    // The orbit made this object itself, not the test through Make, so the test finds it by name
    // and destroys it.
    Script([] { TE::Object::DestroyNow(TE::GameObject::Find(T("Cam Target"))); });
}
