#include <gtest/gtest.h>
#include <cmath>
#include "Game/Screens/Fading.h"
#include "Game/Tests/GameTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

using namespace TevloEngine;

namespace
{
Fading* NewFade()
{
    GameObject* holder = GameTests::NewGameObject("fadeHolder");
    return GameTests::AddScript<Fading>(holder);
}
} // namespace

// A new fade starts covered and fading in at 0.8 per second.
TEST(Fading, StartsCoveredAndFadingIn)
{
    Fading* fade = NewFade();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->fadeSpeed, 0.8f);
    EXPECT_EQ(fade->drawDepth, -1000);
    EXPECT_EQ(fade->alpha, 1.0f);
    EXPECT_EQ(fade->fadeDir, -1);
    EXPECT_FALSE(fade->actionsLockedOut);
    Object::DestroyImmediateNow(fade->get_gameObject());
}

// The opacity over time, stepped at 60 frames a second: direction 1 covers
// the screen after 1.25 s, direction 2 after 0.625 s, -1 clears it; a caller
// waiting the returned 0.8 s sees 0.64 (direction 1) or 1 (direction 2).
TEST(Fading, AlphaOverTimeAtSixtyFramesASecond)
{
    struct Case
    {
        int direction;
        float startAlpha;
        int frames;
        float expected;
    };
    const Case cases[] = {
        {-1, 1.0f, 75, 0.0f},
        {-1, 1.0f, 30, 0.6f},
        {1, 0.0f, 75, 1.0f},
        {1, 0.0f, 48, 0.64f},
        {2, 0.0f, 30, 0.8f},
        {2, 0.0f, 38, 1.0f},
        {2, 0.0f, 48, 1.0f},
        {1, 0.5f, 600, 1.0f},
        {-1, 0.0f, 10, 0.0f},
    };
    for (const Case& c : cases)
    {
        Fading* fade = NewFade();
        fade->alpha = c.startAlpha;
        EXPECT_EQ(fade->beginFade(c.direction, false), 0.8f);
        for (int i = 0; i < c.frames; ++i)
            fade->StepAlpha(1.0f / 60.0f);
        EXPECT_NEAR(fade->alpha, c.expected, 1e-4f) << c.direction << " after " << c.frames;
        EXPECT_GE(fade->alpha, 0.0f);
        EXPECT_LE(fade->alpha, 1.0f);
        Object::DestroyImmediateNow(fade->get_gameObject());
    }
}

// Only a fade started from a button locks the buttons out, and nothing
// unlocks them; a loaded scene other than "frontEnd" turns to fading in.
TEST(Fading, ButtonsLockOutAndALoadedSceneFadesIn)
{
    Fading* fade = NewFade();
    fade->beginFade(1, false);
    EXPECT_FALSE(fade->actionsLockedOut);
    EXPECT_EQ(fade->fadeDir, 1);
    fade->beginFade(2, true);
    EXPECT_TRUE(fade->actionsLockedOut);
    fade->beginFade(-1, false);
    EXPECT_TRUE(fade->actionsLockedOut);
    fade->beginFade(1, false);
    fade->OnLevelWasLoaded(3); // no scene named "frontEnd" is loaded here
    EXPECT_EQ(fade->fadeDir, -1);
    Object::DestroyImmediateNow(fade->get_gameObject());
}
