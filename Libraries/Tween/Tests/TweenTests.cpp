#include <gtest/gtest.h>
#include "Libraries/Tween/Tests/TweenTestSupport.h"
#include "Libraries/Tween/Tween.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"

using namespace TevloEngine;
using TweenKit::Ease;
using TweenKit::TweenKind;
using TweenKit::TweenOptions;

namespace
{
TweenOptions Linear(float time, const char* onComplete = "")
{
    TweenOptions options;
    options.time = time;
    options.ease = Ease::Linear;
    options.onComplete = onComplete;
    return options;
}

struct TweenTest : testing::Test
{
    void SetUp() override { TweenTests::Completions().clear(); }
    void TearDown() override
    {
        for (GameObject* go : made)
            Object::DestroyImmediateNow(go);
    }
    GameObject* Make(const char* name, Vector3 position = {0, 0, 0})
    {
        GameObject* go = TweenTests::NewObject(name);
        go->get_transform()->set_position(position);
        made.push_back(go);
        return go;
    }
    std::vector<GameObject*> made;
};

void ExpectVector(Vector3 actual, Vector3 expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}
} // namespace

// A move of one axis leaves the others alone, follows its ease, lands
// exactly and then calls its completion method once.
TEST_F(TweenTest, MoveAlongOneAxisFollowsItsEaseAndCompletesOnce)
{
    struct Case
    {
        uint32_t axes;
        Ease ease;
        Vector3 atHalf;
        Vector3 atEnd;
    };
    const Case cases[] = {
        {TweenKit::kMoveX, Ease::Linear, {2, 5, 1}, {4, 5, 1}},
        {TweenKit::kMoveY, Ease::InCubic, {0, 5 - 0.125f * 5, 1}, {0, 0, 1}},
        {TweenKit::kMoveXY, Ease::InOutSine, {2, 2.5f, 1}, {4, 0, 1}},
    };
    for (const Case& c : cases)
    {
        GameObject* go = Make("mover", {0, 5, 1});
        TweenTests::AddProbe(go);
        TweenTests::Completions().clear();
        TweenOptions options;
        options.time = 2.0f;
        options.ease = c.ease;
        options.onComplete = "landed";
        TweenKit::MoveTo(go, {4, 0, 9}, c.axes, options);
        TweenKit::StepTweens(go, 1.0f);
        ExpectVector(go->get_transform()->get_position(), c.atHalf, "half way");
        EXPECT_TRUE(TweenKit::IsTweening(go, TweenKind::Move));
        TweenKit::StepTweens(go, 1.5f);
        ExpectVector(go->get_transform()->get_position(), c.atEnd, "landed");
        EXPECT_FALSE(TweenKit::IsTweening(go, TweenKind::Move));
        TweenKit::StepTweens(go, 1.0f);
        EXPECT_EQ(TweenTests::Completions(), std::vector<std::string>{"landed"});
    }
}

// A new tween of a kind replaces the running one from where the object is;
// a tween of another kind goes on.
TEST_F(TweenTest, ANewTweenOfAKindReplacesTheRunningOne)
{
    GameObject* go = Make("drifter");
    TweenKit::MoveTo(go, {10, 0, 0}, TweenKit::kMoveX, Linear(1.0f, "landed"));
    TweenKit::ScaleTo(go, {3, 3, 1}, Linear(1.0f));
    TweenKit::StepTweens(go, 0.5f);
    ExpectVector(go->get_transform()->get_position(), {5, 0, 0}, "first move half way");
    TweenKit::MoveTo(go, {-5, 0, 0}, TweenKit::kMoveX, Linear(1.0f));
    TweenKit::StepTweens(go, 0.5f);
    ExpectVector(go->get_transform()->get_position(), {0, 0, 0}, "the second move from 5 half way to -5");
    ExpectVector(go->get_transform()->get_localScale(), {3, 3, 1}, "the scale went on");
    TweenKit::StepTweens(go, 0.5f);
    ExpectVector(go->get_transform()->get_position(), {-5, 0, 0}, "the second move landed");
    EXPECT_TRUE(TweenTests::Completions().empty()) << "the replaced move never completes";
}

// Without time and delay a tween lands in the call itself; with a delay it
// starts from where the object is when the delay is over.
TEST_F(TweenTest, ZeroTimeLandsAtOnceAndADelayTakesTheStartLate)
{
    GameObject* go = Make("bar");
    TweenTests::AddProbe(go);
    TweenKit::ScaleTo(go, {0.5f, 1, 1}, Linear(0.0f, "landed"));
    ExpectVector(go->get_transform()->get_localScale(), {0.5f, 1, 1}, "at once");
    EXPECT_EQ(TweenTests::Completions(), std::vector<std::string>{"landed"});

    TweenOptions delayed = Linear(1.0f);
    delayed.delay = 0.5f;
    TweenKit::MoveTo(go, {4, 0, 0}, TweenKit::kMoveX, delayed);
    TweenKit::StepTweens(go, 0.25f);
    ExpectVector(go->get_transform()->get_position(), {0, 0, 0}, "waiting");
    go->get_transform()->set_position({2, 0, 0});
    TweenKit::StepTweens(go, 0.5f); // 0.25 s past the delay
    ExpectVector(go->get_transform()->get_position(), {2.5f, 0, 0}, "a quarter from 2 to 4");
}

// The path passes through its middle point and ends on its last one; the
// rotation takes the shorter way round.
TEST_F(TweenTest, PathThroughThreePointsAndRotationTheShortWay)
{
    GameObject* go = Make("figure", {9, 9, 0});
    const Vector3 points[3] = {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}};
    TweenKit::MoveAlongPath(go, points, Linear(2.0f));
    TweenKit::StepTweens(go, 0.0f);
    ExpectVector(go->get_transform()->get_position(), points[0], "starts on the first point");
    TweenKit::StepTweens(go, 1.0f);
    ExpectVector(go->get_transform()->get_position(), points[1], "the middle point half way");
    TweenKit::StepTweens(go, 1.0f);
    ExpectVector(go->get_transform()->get_position(), points[2], "ends on the last point");

    go->get_transform()->set_localEulerAngles({0, 0, 350});
    TweenKit::RotateTo(go, {0, 0, 10}, Linear(1.0f));
    TweenKit::StepTweens(go, 0.5f);
    const float z = go->get_transform()->get_localEulerAngles().z;
    EXPECT_TRUE(z < 0.01f || z > 359.99f) << z;
    TweenKit::StepTweens(go, 0.5f);
    EXPECT_NEAR(go->get_transform()->get_localEulerAngles().z, 10.0f, 1e-3f);
}

// The fade changes every sprite of the hierarchy, each from its own alpha,
// inactive children too, and leaves the colours alone.
TEST_F(TweenTest, FadeOverEverySpriteInTheHierarchy)
{
    GameObject* root = Make("banner");
    GameObject* child = Make("label");
    GameObject* hidden = Make("shadow");
    child->get_transform()->set_parent(root->get_transform());
    hidden->get_transform()->set_parent(child->get_transform());
    auto* a = root->AddComponent<SpriteRenderer>();
    auto* b = child->AddComponent<SpriteRenderer>();
    auto* c = hidden->AddComponent<SpriteRenderer>();
    ASSERT_NE(a, nullptr);
    a->set_color({1, 0, 0, 1});
    b->set_color({0, 1, 0, 0.5f});
    c->set_color({0, 0, 1, 1});
    hidden->SetActive(false);
    TweenTests::AddProbe(root);
    TweenKit::FadeTo(root, 0.0f, Linear(1.0f, "faded"));
    TweenKit::StepTweens(root, 0.5f);
    EXPECT_NEAR(a->get_color().a, 0.5f, 1e-5f);
    EXPECT_NEAR(b->get_color().a, 0.25f, 1e-5f);
    EXPECT_NEAR(c->get_color().a, 0.5f, 1e-5f);
    EXPECT_EQ(a->get_color().r, 1.0f);
    EXPECT_EQ(b->get_color().g, 1.0f);
    TweenKit::StepTweens(root, 0.5f);
    EXPECT_EQ(a->get_color().a, 0.0f);
    EXPECT_EQ(b->get_color().a, 0.0f);
    EXPECT_EQ(c->get_color().a, 0.0f);
    EXPECT_EQ(TweenTests::Completions(), std::vector<std::string>{"faded"});
}

// A shake moves the object while it runs and puts it back exactly where it
// started; a shake replaced by another also gives back the start first.
TEST_F(TweenTest, ShakeEndsWhereItStarted)
{
    GameObject* go = Make("eventScreen", {1, 2, 3});
    TweenKit::ShakePosition(go, {0.2f, 0.2f, 0.2f}, Linear(0.4f));
    bool moved = false;
    for (int i = 0; i < 5; ++i)
    {
        TweenKit::StepTweens(go, 0.05f);
        const Vector3 p = go->get_transform()->get_position();
        moved = moved || p.x != 1.0f || p.y != 2.0f;
        EXPECT_LE(std::abs(p.x - 1.0f), 0.2f + 1e-5f);
        EXPECT_LE(std::abs(p.y - 2.0f), 0.2f + 1e-5f);
    }
    EXPECT_TRUE(moved);
    TweenKit::ShakePosition(go, {0.2f, 0.2f, 0.2f}, Linear(0.4f));
    TweenKit::StepTweens(go, 0.2f);
    TweenKit::StepTweens(go, 0.3f);
    const Vector3 end = go->get_transform()->get_position();
    EXPECT_EQ(end.x, 1.0f);
    EXPECT_EQ(end.y, 2.0f);
    EXPECT_EQ(end.z, 3.0f);
}

// A stopped shake gives back its start at once, and a window placed after
// the stop stays where it was placed: the shake no longer writes.
TEST_F(TweenTest, AStoppedShakeLeavesTheObjectWhereItIsPlaced)
{
    GameObject* go = Make("gambleScreen", {0, 0, 0});
    TweenKit::ShakePosition(go, {0.2f, 0.2f, 0.2f}, Linear(0.4f));
    TweenKit::StepTweens(go, 0.1f);
    TweenKit::StopTween(go, TweenKind::Shake);
    EXPECT_FALSE(TweenKit::IsTweening(go, TweenKind::Shake));
    const Vector3 back = go->get_transform()->get_position();
    EXPECT_EQ(back.x, 0.0f);
    EXPECT_EQ(back.y, 0.0f);
    go->get_transform()->set_position({0, -5, 0});
    for (int i = 0; i < 10; ++i)
        TweenKit::StepTweens(go, 0.05f);
    EXPECT_EQ(go->get_transform()->get_position().y, -5.0f);
    // Stopping what does not run changes nothing.
    TweenKit::StopTween(go, TweenKind::Move);
    EXPECT_EQ(go->get_transform()->get_position().y, -5.0f);
}
