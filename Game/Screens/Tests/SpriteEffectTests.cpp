#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <string>
#include "Game/Screens/SpriteEffects.h"
#include "Game/Tests/GameTestSupport.h"
#include "Libraries/Tween/Tween.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

using namespace TevloEngine;

namespace
{
// The effect as the prefab holds it: the root with the effect script, the
// animated child with its animator, sprite renderer and event receiver.
struct EffectFixture
{
    GameObject* root;
    GameObject* child;
    spriteEffectBehavior* effect;
    std::map<std::string, Sprite*> frames; // by field name

    EffectFixture()
    {
        root = GameTests::NewGameObject("spriteEffect");
        child = GameTests::NewGameObject("animated");
        child->get_transform()->set_parent(root->get_transform());
        child->AddComponent<Animator>();
        child->AddComponent<SpriteRenderer>();
        effect = GameTests::AddScript<spriteEffectBehavior>(root);
        effect->myAnimator = child->GetComponent<Animator>();
        // Every frame field gets a sprite of its own.
        ScriptClass* klass = ScriptClassSlot<spriteEffectBehavior>::klass;
        for (size_t i = 0; i < klass->fields.size(); ++i)
        {
            const ScriptField* field = klass->fields[i];
            const std::string name = field->name.c_str();
            ScriptClass* type = field->type.klass != nullptr ? field->type.klass : (field->type.resolve ? field->type.resolve() : nullptr);
            if (type != ScriptClassSlot<Sprite>::klass || name.rfind("sprite", 0) == 0)
                continue;
            auto* sprite = static_cast<Sprite*>(ScriptObjectNew(ScriptClassSlot<Sprite>::klass));
            frames[name] = sprite;
            *reinterpret_cast<Sprite**>(reinterpret_cast<char*>(effect) + field->offset) = sprite;
        }
    }
    ~EffectFixture() { Object::DestroyImmediateNow(root); }
    Sprite* Shown(int i) const
    {
        Sprite* const shown[6] = {effect->sprite1, effect->sprite2, effect->sprite3, effect->sprite4, effect->sprite5, effect->sprite6};
        return shown[i - 1];
    }
};
} // namespace

// The prefab carries the 94 frame sprites of the effect table.
TEST(SpriteEffect, HasNinetyFourFrameFields)
{
    EffectFixture fixture;
    EXPECT_EQ(fixture.frames.size(), 94u);
}

// Every row of the effect table copies its own frames into the shown
// frames; a four-frame effect leaves the last lightning frames in 5 and 6.
TEST(SpriteEffect, EveryEffectShowsItsFrames)
{
    for (const SpriteEffectRow& row : kSpriteEffectRows)
    {
        EffectFixture fixture;
        fixture.effect->setMySprites(ScriptStringNew("lightning"));
        fixture.effect->setMySprites(ScriptStringNew(row.name));
        for (int i = 1; i <= row.frameCount; ++i)
            EXPECT_EQ(fixture.Shown(i), fixture.frames.at(std::string(row.frameSet) + std::to_string(i))) << row.name << " frame " << i;
        if (row.frameCount == 4)
        {
            EXPECT_EQ(fixture.Shown(5), fixture.frames.at("lightningSpell5")) << row.name;
            EXPECT_EQ(fixture.Shown(6), fixture.frames.at("lightningSpell6")) << row.name;
        }
    }
    // "frontEndImpact" and "normalImpact" show the same frames.
    EffectFixture a;
    a.effect->setMySprites(ScriptStringNew("frontEndImpact"));
    EXPECT_EQ(a.Shown(1), a.frames.at("normalImpact1"));
}

// A name outside the table changes nothing.
TEST(SpriteEffect, AnUnknownNameChangesNothing)
{
    EffectFixture fixture;
    fixture.effect->setMySprites(ScriptStringNew("iceCharge"));
    fixture.effect->setMySprites(ScriptStringNew("noSuchEffect"));
    EXPECT_EQ(fixture.Shown(1), fixture.frames.at("iceCharge1"));
}

// setAsBad mirrors the effect; twice restores the first facing. followThis
// jumps to the object's x and y at z 0 and the effect stays on it.
TEST(SpriteEffect, MirrorsAndFollows)
{
    EffectFixture fixture;
    Transform* t = fixture.root->get_transform();
    t->set_localScale({2, 3, 5});
    fixture.effect->setAsBad();
    EXPECT_EQ(fixture.effect->flipMultiplier, -1.0f);
    EXPECT_EQ(t->get_localScale().x, -2.0f);
    EXPECT_EQ(t->get_localScale().y, 3.0f);
    EXPECT_EQ(t->get_localScale().z, 1.0f);
    fixture.effect->setAsBad();
    EXPECT_EQ(t->get_localScale().x, 2.0f);

    GameObject* die = GameTests::NewGameObject("die");
    die->get_transform()->set_position({1.5f, -0.5f, 4.0f});
    fixture.effect->followThis(die);
    EXPECT_TRUE(fixture.effect->followPoint);
    EXPECT_EQ(t->get_position().x, 1.5f);
    EXPECT_EQ(t->get_position().y, -0.5f);
    EXPECT_EQ(t->get_position().z, 0.0f);
    die->get_transform()->set_position({-1.0f, 0.25f, 4.0f});
    fixture.effect->Update();
    EXPECT_EQ(t->get_position().x, -1.0f);
    EXPECT_EQ(t->get_position().y, 0.25f);
    // The followed object gone: the effect stays where it was.
    Object::DestroyImmediateNow(die);
    fixture.effect->Update();
    EXPECT_FALSE(fixture.effect->followPoint);
    EXPECT_EQ(t->get_position().x, -1.0f);
}

// The shown fraction, with a maximum of 0 or less (or no number) giving 0.
TEST(StatusBar, FractionOfTheMaximum)
{
    const float cases[][3] = {
        {5, 10, 0.5f}, {0, 10, 0}, {10, 10, 1}, {15, 10, 1.5f}, {5, 0, 0}, {5, -4, 0}, {0, 0, 0}, {-2, 4, -0.5f},
        {1, NAN, 0}, {NAN, 4, 0}, {1, INFINITY, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatusBarFraction(c[0], c[1]), c[2]) << c[0] << " of " << c[1];
}

namespace
{
struct BarFixture
{
    GameObject* root = GameTests::NewGameObject("healthBar");
    GameObject* main = GameTests::NewGameObject("mainBar");
    GameObject* change = GameTests::NewGameObject("changeBar");
    statusBarBehavior* bar = GameTests::AddScript<statusBarBehavior>(root);
    BarFixture()
    {
        bar->mainBar = main;
        bar->changeBar = change;
    }
    ~BarFixture()
    {
        Object::DestroyImmediateNow(root);
        Object::DestroyImmediateNow(main);
        Object::DestroyImmediateNow(change);
    }
    float Main() const { return main->get_transform()->get_localScale().x; }
    float Change() const { return change->get_transform()->get_localScale().x; }
    void Step(float seconds)
    {
        TweenKit::StepTweens(main, seconds);
        TweenKit::StepTweens(change, seconds);
    }
};
} // namespace

// setAtPercent sets both bars at once; a decrease drops the main bar at once
// and lets the change bar shrink over tweenTime; an increase grows both, the
// change bar taking twice as long; a maximum of 0 empties the bars.
TEST(StatusBar, BarsFollowTheAmount)
{
    BarFixture f;
    EXPECT_EQ(f.bar->barPercentage, 100.0f);
    EXPECT_EQ(f.bar->tweenTime, 1.0f);
    f.bar->setAtPercent(0, 10);
    EXPECT_EQ(f.Main(), 0.0f);
    EXPECT_EQ(f.Change(), 0.0f);
    f.bar->setAtPercent(10, 10);
    EXPECT_EQ(f.Main(), 1.0f);

    f.bar->decreaseBarPercentage(5, 10);
    EXPECT_EQ(f.Main(), 0.5f);
    EXPECT_EQ(f.Change(), 1.0f);
    f.Step(0.5f);
    EXPECT_EQ(f.Main(), 0.5f);
    EXPECT_GT(f.Change(), 0.5f);
    EXPECT_LT(f.Change(), 1.0f);
    f.Step(0.5f);
    EXPECT_EQ(f.Change(), 0.5f);

    f.bar->increaseBarPercentage(10.0f, 10.0f);
    EXPECT_EQ(f.Main(), 0.5f) << "no jump";
    f.Step(1.0f);
    EXPECT_EQ(f.Main(), 1.0f);
    EXPECT_LT(f.Change(), 1.0f);
    f.Step(1.0f);
    EXPECT_EQ(f.Change(), 1.0f);

    f.bar->decreaseBarPercentage(3, 0);
    EXPECT_EQ(f.bar->barPercentage, 0.0f);
    EXPECT_EQ(f.Main(), 0.0f);
    f.Step(1.0f);
    EXPECT_EQ(f.Change(), 0.0f);
}
