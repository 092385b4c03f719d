#include <gtest/gtest.h>
#include <cmath>
#include "Game/Screens/PresentationBehaviours.h"
#include "Game/Tests/GameTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

using namespace TevloEngine;

// The texture offset wraps into (-1, 1), keeping the sign of the sum, so a
// negative speed scrolls the other way.
TEST(Parallax, OffsetWrapsWithTheSignOfTheSum)
{
    struct Case
    {
        float speed;
        float start;
        float seconds;
        float expected;
    };
    const Case cases[] = {
        {0.5f, 0.0f, 1.0f, 0.5f},
        {0.5f, 0.75f, 1.0f, 0.25f},
        {2.0f, 0.0f, 1.0f, 0.0f},
        {-0.5f, 0.25f, 1.0f, -0.25f},
        {-0.5f, -0.75f, 1.0f, -0.25f},
        {0.0f, 0.4f, 5.0f, 0.4f},
    };
    GameObject* go = GameTests::NewGameObject("background");
    auto* parallax = GameTests::AddScript<Parallax>(go);
    ASSERT_NE(parallax, nullptr);
    EXPECT_EQ(parallax->ScrollSpeed, 1.0f);
    EXPECT_EQ(std::string(ScriptStringToUtf8(parallax->SortingLayerName).c_str()), "Default");
    for (const Case& c : cases)
    {
        parallax->MinimumSpeed = c.speed;
        parallax->offset = c.start;
        parallax->Scroll(c.seconds);
        EXPECT_NEAR(parallax->offset, c.expected, 1e-6f) << c.speed << " from " << c.start;
        EXPECT_GT(parallax->offset, -1.0f);
        EXPECT_LT(parallax->offset, 1.0f);
    }
    Object::DestroyImmediateNow(go);
}

// The particle utility's sorting defaults.
TEST(ParticleBehavior, DefaultsToTheDiceLayerBehind)
{
    GameObject* go = GameTests::NewGameObject("flame");
    auto* particles = GameTests::AddScript<particleBehavior>(go);
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(std::string(ScriptStringToUtf8(particles->theSortingLayerName).c_str()), "eventDice");
    EXPECT_EQ(particles->theSortingOrder, -1);
    Object::DestroyImmediateNow(go);
}
