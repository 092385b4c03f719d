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

// Where the view's furniture stands in a view narrower than 16:9: a row
// spread in proportion, a piece at its distance to the nearer edge; at
// 16:9 and wider everything keeps its place.
TEST(ViewAnchor, PlacesFollowTheViewsWidth)
{
    const float wide = 1.6f * 16.0f / 9.0f, fourThree = 1.6f * 4.0f / 3.0f;
    EXPECT_FLOAT_EQ(1.0f, viewAnchorBehavior::WidthShare(16.0f / 9.0f));
    EXPECT_FLOAT_EQ(1.0f, viewAnchorBehavior::WidthShare(2.2f));
    EXPECT_FLOAT_EQ(0.75f, viewAnchorBehavior::WidthShare(4.0f / 3.0f));
    EXPECT_FLOAT_EQ(1.0f, viewAnchorBehavior::WidthShare(0.0f)) << "no view yet";
    struct Case
    {
        const char* what;
        int32_t rule;
        float x, share, half, want;
    };
    const Case cases[] = {
        {"a column spread at 4:3", 0, -1.8f, 0.75f, fourThree, -1.35f},
        {"a band's scale at 4:3", 1, 1.5f, 0.75f, fourThree, 1.125f},
        {"the node count kept 0.44 inside the left edge", 2, -2.4f, 0.75f, fourThree, -2.4f + (wide - fourThree)},
        {"a piece kept inside the right edge", 2, 1.75f, 0.75f, fourThree, 1.75f - (wide - fourThree)},
        {"a centred piece stays", 2, 0.0f, 0.75f, fourThree, 0.0f},
        {"16:9 keeps the edge places", 2, -2.4f, 1.0f, wide, -2.4f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(c.want, viewAnchorBehavior::PlacedX(c.rule, c.x, c.share, c.half), 1e-5f);
    }
    // What the edge rule keeps: the distance to the edge.
    EXPECT_NEAR(wide - 2.4f, viewAnchorBehavior::PlacedX(2, -2.4f, 0.75f, fourThree) + fourThree, 1e-5f);
}
