/*
 * Plays short sprite effects chosen by name from a table, and drives two-layer status bars.
 * setMySprites copies the named effect's frames into the slots sprite1 to sprite6 and starts an
 * animator state; the clip's events reach spriteAnimatorBehavior, which forwards them to the
 * effect, which shows the slot asked for. Because the clips speak of slot numbers and not of
 * pictures, many effects can share one clip. The slots must therefore be filled before the state
 * plays. The status bars are separate: they turn an amount into an x scale and differ in how fast
 * each layer gets there.
 */
#include "Game/Screens/SpriteEffects.h"
#include <cmath>
#include <cstring>
#include <string>
#include "Libraries/Tween/Tween.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Audio/AudioApi.h"

using namespace TevloEngine;

// One row per effect name. The effect name, frame set and state may all differ: attackUpCast shows
// the frames attackUpSpell1 to attackUpSpell4 with the state attackUpCast on the layer
// eventDialog. A frame set named here must exist in kFrameSets, and the frame count must not
// exceed the frames that set really has.
const SpriteEffectRow kSpriteEffectRows[24] = {
    {"frontEndImpact", "normalImpact", 4, "attackUpCharge", "", ""},
    {"normalImpact", "normalImpact", 4, "attackUpCharge", "", "diceHit23"},
    {"critImpact", "critImpact", 4, "attackUpCharge", "", "critHit2"},
    {"fireCharge", "fireCharge", 4, "attackUpCharge", "", "fireCharge"},
    {"fireExplosion", "fireExplosion", 4, "attackUpExplosion", "", "fireHit"},
    {"iceCharge", "iceCharge", 4, "attackUpCharge", "", "iceCharge"},
    {"iceExplosion", "iceExplosion", 4, "attackUpExplosion", "", "iceHit"},
    {"attackUpCharge", "attackUpCharge", 4, "attackUpCharge", "", "attackUpCharge"},
    {"attackUpCast", "attackUpSpell", 4, "attackUpCast", "eventDialog", ""},
    {"reflectCharge", "reflectCharge", 4, "attackUpCharge", "", "reflectCharge"},
    {"reflectCast", "reflectSpell", 4, "attackUpCast", "eventDialog", ""},
    {"shieldCharge", "shieldCharge", 4, "attackUpCharge", "", "shieldCharge"},
    {"shieldCast", "shieldSpell", 4, "attackUpCast", "eventDialog", ""},
    {"healCharge", "healCharge", 4, "attackUpCharge", "", "healCharge"},
    {"healCast", "healSpell", 4, "attackUpCast", "", ""},
    {"vampCharge", "vampCharge", 4, "attackUpCharge", "", "vampCharge"},
    {"vampExplosion", "vampExplosion", 4, "attackUpExplosion", "", ""},
    {"lightningCharge", "lightningCharge", 4, "attackUpCharge", "", "lightningCharge"},
    {"lightning", "lightningSpell", 6, "lightning", "", "lightningHit"},
    {"rollUpCharge", "rollUpCharge", 4, "attackUpCharge", "", "rollUpCharge"},
    {"rollUpCast", "rollUpSpell", 4, "attackUpCast", "eventDialog", ""},
    {"critCharge", "critCharge", 4, "attackUpCharge", "", "critCharge"},
    {"createBlades", "critGrow", 4, "createBlades", "eventDice", ""},
    {"bladeSpin", "critSpi", 4, "attackUpCharge", "", ""},
};

namespace
{
using SpriteField = Sprite* spriteEffectBehavior::*;

// Ties a frame set's name to pointers to the members that hold its sprites, so that a table row
// can pick fields by text.
struct FrameSet
{
    const char* name;
    SpriteField frames[6];
};

// Builds one row from a set's name: fireCharge becomes the text "fireCharge" and the members
// fireCharge1 to fireCharge4. The last two entries are null member pointers and must not be
// followed, so such a set needs a frame count of 4 or less.
#define GAME_FRAME_SET_ROW(set) {#set, {&spriteEffectBehavior::set##1, &spriteEffectBehavior::set##2, &spriteEffectBehavior::set##3, &spriteEffectBehavior::set##4, nullptr, nullptr}},
const FrameSet kFrameSets[] = {
    GAME_SPRITE_EFFECT_FRAME_SETS(GAME_FRAME_SET_ROW)
    {"lightningSpell", {&spriteEffectBehavior::lightningSpell1, &spriteEffectBehavior::lightningSpell2, &spriteEffectBehavior::lightningSpell3,
        &spriteEffectBehavior::lightningSpell4, &spriteEffectBehavior::lightningSpell5, &spriteEffectBehavior::lightningSpell6}},
};
#undef GAME_FRAME_SET_ROW

// The slots in clip order; index 0 is sprite1, so frame n is at index n - 1.
const SpriteField kShownFrames[6] = {&spriteEffectBehavior::sprite1, &spriteEffectBehavior::sprite2, &spriteEffectBehavior::sprite3,
    &spriteEffectBehavior::sprite4, &spriteEffectBehavior::sprite5, &spriteEffectBehavior::sprite6};

// Returns null for an unknown name, which makes setMySprites keep the old slots. The match is
// exact, including case.
const FrameSet* FindFrameSet(const char* name)
{
    for (const FrameSet& set : kFrameSets)
        if (std::strcmp(set.name, name) == 0)
            return &set;
    return nullptr;
}

// Null text becomes an empty string, which matches no effect name, so setMySprites(null) picks no
// row.
std::string Utf8(ScriptString* text)
{
    return text != nullptr ? std::string(ScriptStringToUtf8(text).c_str()) : std::string();
}

// Drops the z of the given position, so an effect stays at z 0 whatever depth the followed object
// has.
void MoveToXY(Transform* transform, Vector3 position)
{
    transform->set_position({position.x, position.y, 0.0f});
}
} // namespace

void spriteEffectBehavior::Construct()
{
    MonoBehaviour::Construct();
    // The neutral sign; setAsBad turns it to -1.
    flipMultiplier = 1.0f;
}

// The renderer sits on the animator's object and not on the effect's own, so the lookup goes
// through myAnimator, which must be set.
void spriteEffectBehavior::FetchRenderer()
{
    mySpriteRenderer = ScriptNullCheck(ScriptNullCheck(myAnimator)->get_gameObject())->GetComponent<SpriteRenderer>();
}

void spriteEffectBehavior::setMySprites(ScriptString* whatIsTheAnimation)
{
    // The lookup is made here as well as in Start, so an effect can be named right after it is
    // made, before its Start has run.
    FetchRenderer();
    const std::string name = Utf8(whatIsTheAnimation);
    const SpriteEffectRow* row = nullptr;
    // The search does not stop at a match, so a name entered twice would take the later row; the
    // names are unique now.
    for (const SpriteEffectRow& candidate : kSpriteEffectRows)
        if (name == candidate.name)
            row = &candidate;
    // For an unknown name the layer, slots and animation stay as they were, with no error.
    if (row == nullptr)
        return;
    if (row->sortingLayer[0] != '\0')
        ScriptNullCheck(mySpriteRenderer)->set_sortingLayerName(ScriptStringNew(row->sortingLayer));
    const FrameSet* set = FindFrameSet(row->frameSet);
    // A four-frame effect fills sprite1 to sprite4 and leaves slots 5 and 6 with their old
    // content; only lightning fills six. A clip must therefore not ask for more frames than its
    // row has.
    for (int i = 0; set != nullptr && i < row->frameCount; ++i)
        this->*kShownFrames[i] = this->*set->frames[i];
    // Played after the copy, so that the clip's events find the new frames in the slots.
    ScriptNullCheck(myAnimator)->PlayNameOnly(ScriptStringNew(row->state));
    if (row->sound[0] != '\0')
    {
        // A scene without the named sound object shows the effect silently.
        GameObject* sound = GameObject::Find(ScriptStringNew(row->sound));
        if (Object::op_Implicit(sound))
            if (auto* source = sound->GetComponent<AudioSource>())
                source->Play();
    }
}

void spriteEffectBehavior::followThis(GameObject* followMe)
{
    followThisObject = followMe;
    followPoint = true;
    // Moves at once and does not wait for Update, so the effect is not seen at its old place
    // first.
    MoveToXY(get_transform(), ScriptNullCheck(followMe)->get_transform()->get_position());
}

void spriteEffectBehavior::setAsBad()
{
    flipMultiplier = -1.0f;
    Transform* transform = get_transform();
    const Vector3 scale = transform->get_localScale();
    // Mirrors by changing the sign of x: a scale of (2, 2, 2) becomes (-2, 2, 1). A second call
    // would turn the picture back while flipMultiplier stays -1, so call it once per effect.
    transform->set_localScale({-1.0f * scale.x, scale.y, 1.0f});
}

void spriteEffectBehavior::ShowFrame(int frame)
{
    FetchRenderer();
    // The frame number must be 1 to 6, as the switchToSprite methods pass it; there is no range
    // check. Frame 1 reads index 0.
    ScriptNullCheck(mySpriteRenderer)->set_sprite(this->*kShownFrames[frame - 1]);
}

void spriteEffectBehavior::killMe()
{
    Object::DestroyNow(get_gameObject());
}

void spriteEffectBehavior::Start()
{
    FetchRenderer();
}

void spriteEffectBehavior::Update()
{
    if (!followPoint)
        return;
    // The followed object may be gone (a die destroyed mid-effect): the
    // effect then stays where it was last.
    if (!Object::op_Implicit(followThisObject))
    {
        // Following is switched off for good, so later updates return at the first test until
        // followThis is called again.
        followPoint = false;
        return;
    }
    MoveToXY(get_transform(), followThisObject->get_transform()->get_position());
}

// A clip event is received on the animated child, while the slots belong to the effect. Each
// generated method passes its number on and needs mySpriteScript to be set.
#define GAME_FORWARD_FRAME(n) \
    void spriteAnimatorBehavior::switchToSprite##n() { ScriptNullCheck(mySpriteScript)->switchToSprite##n(); }
GAME_FORWARD_FRAME(1)
GAME_FORWARD_FRAME(2)
GAME_FORWARD_FRAME(3)
GAME_FORWARD_FRAME(4)
GAME_FORWARD_FRAME(5)
GAME_FORWARD_FRAME(6)
#undef GAME_FORWARD_FRAME

void spriteAnimatorBehavior::killMe()
{
    // Destroys the effect's whole object, not just the child that received the event; the child
    // goes with its parent.
    Object::DestroyNow(ScriptNullCheck(mySpriteScript)->get_gameObject());
}

float StatusBarFraction(float currentAmount, float maxAmount)
{
    // Written as a negated comparison so that a NaN maximum also gives 0. The result is not
    // clamped: 30 of 120 gives 0.25, but 150 of 100 gives 1.5 and a negative amount gives a
    // negative scale.
    if (!(maxAmount > 0.0f))
        return 0.0f;
    const float fraction = currentAmount / maxAmount;
    return std::isfinite(fraction) ? fraction : 0.0f;
}

void statusBarBehavior::Construct()
{
    MonoBehaviour::Construct();
    // This 100 stands until the first update; from then on the field holds a fraction such as
    // 0.25.
    barPercentage = 100.0f;
    tweenTime = 1.0f;
}

namespace
{
// Sets the duration alone and leaves the other tween options at their defaults.
TweenKit::TweenOptions Over(float time)
{
    TweenKit::TweenOptions options;
    options.time = time;
    return options;
}
} // namespace

void statusBarBehavior::setAtPercent(int32_t currentAmount, int32_t maxAmount)
{
    barPercentage = StatusBarFraction(float(currentAmount), float(maxAmount));
    const Vector3 scale{barPercentage, 1.0f, 1.0f};
    // The direct write puts the scale in place before a tween step runs. The zero-length tweens
    // below have the same target, so the two ways cannot disagree.
    ScriptNullCheck(mainBar)->get_transform()->set_localScale(scale);
    ScriptNullCheck(changeBar)->get_transform()->set_localScale(scale);
    TweenKit::ScaleTo(mainBar, scale, Over(0.0f));
    TweenKit::ScaleTo(changeBar, scale, Over(0.0f));
}

// The lost part stays visible for a while: going from 100 to 40 of 100 puts the main bar at 0.4 at
// once, while the change bar shrinks from 1 to 0.4 over tweenTime.
void statusBarBehavior::decreaseBarPercentage(int32_t currentAmount, int32_t maxAmount)
{
    barPercentage = StatusBarFraction(float(currentAmount), float(maxAmount));
    const Vector3 scale{barPercentage, 1.0f, 1.0f};
    ScriptNullCheck(mainBar)->get_transform()->set_localScale(scale);
    TweenKit::ScaleTo(ScriptNullCheck(changeBar), scale, Over(tweenTime));
    TweenKit::ScaleTo(mainBar, scale, Over(0.0f));
}

// Neither bar jumps on a gain. With a tweenTime of 1 the main bar grows in 1 second and the change
// bar in 2. Unlike the other two methods it takes floats, so fractional amounts are kept.
void statusBarBehavior::increaseBarPercentage(float currentAmount, float maxAmount)
{
    barPercentage = StatusBarFraction(currentAmount, maxAmount);
    const Vector3 scale{barPercentage, 1.0f, 1.0f};
    TweenKit::ScaleTo(ScriptNullCheck(changeBar), scale, Over(2.0f * tweenTime));
    TweenKit::ScaleTo(ScriptNullCheck(mainBar), scale, Over(tweenTime));
}

void RegisterSpriteEffectClasses(ScriptImage* image)
{
    ScriptClass* monoBehaviour = ScriptClassSlot<MonoBehaviour>::klass;
    // The builder is kept in a variable because the fields are added over several statements, some
    // of them made by a macro.
    auto effect = ScriptClassBuilder<spriteEffectBehavior>(image, "", "spriteEffectBehavior", monoBehaviour);
    effect.Field("myAnimator", &spriteEffectBehavior::myAnimator)
        .Field("mySpriteRenderer", &spriteEffectBehavior::mySpriteRenderer)
        .Field("followPoint", &spriteEffectBehavior::followPoint)
        .Field("followThisObject", &spriteEffectBehavior::followThisObject)
        .Field("flipMultiplier", &spriteEffectBehavior::flipMultiplier)
        .Field("sprite1", &spriteEffectBehavior::sprite1)
        .Field("sprite2", &spriteEffectBehavior::sprite2)
        .Field("sprite3", &spriteEffectBehavior::sprite3)
        .Field("sprite4", &spriteEffectBehavior::sprite4)
        .Field("sprite5", &spriteEffectBehavior::sprite5)
        .Field("sprite6", &spriteEffectBehavior::sprite6);
#define GAME_REGISTER_FRAME_SET(set) \
    effect.Field(#set "1", &spriteEffectBehavior::set##1).Field(#set "2", &spriteEffectBehavior::set##2) \
        .Field(#set "3", &spriteEffectBehavior::set##3).Field(#set "4", &spriteEffectBehavior::set##4);
    // Adds four fields for each of the 22 sets, 88 in all, with names such as "fireCharge1". The
    // same list declares the members, so a set added there is registered too; the six lightning
    // frames are outside it and are added by hand.
    GAME_SPRITE_EFFECT_FRAME_SETS(GAME_REGISTER_FRAME_SET)
#undef GAME_REGISTER_FRAME_SET
    effect.Field("lightningSpell1", &spriteEffectBehavior::lightningSpell1)
        .Field("lightningSpell2", &spriteEffectBehavior::lightningSpell2)
        .Field("lightningSpell3", &spriteEffectBehavior::lightningSpell3)
        .Field("lightningSpell4", &spriteEffectBehavior::lightningSpell4)
        .Field("lightningSpell5", &spriteEffectBehavior::lightningSpell5)
        .Field("lightningSpell6", &spriteEffectBehavior::lightningSpell6)
        .Method<&spriteEffectBehavior::Construct>(".ctor")
        .Method<&spriteEffectBehavior::setMySprites>("setMySprites")
        .Method<&spriteEffectBehavior::followThis>("followThis")
        .Method<&spriteEffectBehavior::setAsBad>("setAsBad")
        .Method<&spriteEffectBehavior::switchToSprite1>("switchToSprite1")
        .Method<&spriteEffectBehavior::switchToSprite2>("switchToSprite2")
        .Method<&spriteEffectBehavior::switchToSprite3>("switchToSprite3")
        .Method<&spriteEffectBehavior::switchToSprite4>("switchToSprite4")
        .Method<&spriteEffectBehavior::switchToSprite5>("switchToSprite5")
        .Method<&spriteEffectBehavior::switchToSprite6>("switchToSprite6")
        .Method<&spriteEffectBehavior::killMe>("killMe")
        .Method<&spriteEffectBehavior::Start>("Start", kScriptMethodPrivate)
        .Method<&spriteEffectBehavior::Update>("Update", kScriptMethodPrivate);

    ScriptClassBuilder<spriteAnimatorBehavior>(image, "", "spriteAnimatorBehavior", monoBehaviour)
        .Field("mySpriteScript", &spriteAnimatorBehavior::mySpriteScript)
        .Method<&spriteAnimatorBehavior::switchToSprite1>("switchToSprite1")
        .Method<&spriteAnimatorBehavior::switchToSprite2>("switchToSprite2")
        .Method<&spriteAnimatorBehavior::switchToSprite3>("switchToSprite3")
        .Method<&spriteAnimatorBehavior::switchToSprite4>("switchToSprite4")
        .Method<&spriteAnimatorBehavior::switchToSprite5>("switchToSprite5")
        .Method<&spriteAnimatorBehavior::switchToSprite6>("switchToSprite6")
        .Method<&spriteAnimatorBehavior::killMe>("killMe")
        .Method<&spriteAnimatorBehavior::Start>("Start", kScriptMethodPrivate)
        .Method<&spriteAnimatorBehavior::Update>("Update", kScriptMethodPrivate);

    ScriptClassBuilder<statusBarBehavior>(image, "", "statusBarBehavior", monoBehaviour)
        .Field("mainBar", &statusBarBehavior::mainBar)
        .Field("changeBar", &statusBarBehavior::changeBar)
        .Field("barPercentage", &statusBarBehavior::barPercentage)
        .Field("tweenTime", &statusBarBehavior::tweenTime)
        .Method<&statusBarBehavior::Construct>(".ctor")
        .Method<&statusBarBehavior::setAtPercent>("setAtPercent")
        .Method<&statusBarBehavior::decreaseBarPercentage>("decreaseBarPercentage")
        .Method<&statusBarBehavior::increaseBarPercentage>("increaseBarPercentage")
        .Method<&statusBarBehavior::Start>("Start", kScriptMethodPrivate)
        .Method<&statusBarBehavior::Update>("Update", kScriptMethodPrivate);
}
