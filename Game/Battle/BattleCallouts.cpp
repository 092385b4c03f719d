/*
 * Shows two kinds of battle banner, one that pops up over a fighter with a trait's text and one
 * that slams down on the round's leading side or a gambling table. Each banner runs as a chain of
 * delayed calls in which a step starts a tween and invokes the next step by method name, until the
 * last destroys the banner's game object. Delays and tween lengths are separate numbers, so
 * changing one means checking the other. The trait banner also reports to the room at its end,
 * which needs the room found when it was shown.
 */
#include "Game/Battle/BattleCallouts.h"
#include <cstring>
#include "Game/Battle/BattleObjects.h"
#include "Game/Battle/BattleText.h"
#include "Game/Battle/UIscript.h"
#include "Game/Battle/eventBehavior.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Libraries/Tween/Tween.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Maths/MathTypes.h"

using namespace TevloEngine;
using namespace GameText;

namespace
{
struct BannerText
{
    const char* trait;
    const char* text;
};
const BannerText kBannerTexts[] = {
    {"ChargerHood", "Dmg Up!"},
    {"DefenderHood", "Def Up!"},
    {"AttackerHood", "Dmg Dealt!"},
    {"MedicHood", "Healed!"},
    {"ChargerRobe", "Dmg Up!"},
    {"DefenderRobe", "Def Up!"},
    {"AttackerRobe", "Dmg Dealt!"},
    {"MedicRobe", "Healed!"},
    {"Caster", "Dmg Up!"},
    {"Brawler", "Dmg Up!"},
    {"Deflecter", "Def Up!"},
    {"Roller", "Free Mana!"},
    {"Skeleton", "We both roll!"},
    {"Demon", "Very well..."},
    {"Ghost", "Rolls feed me..."},
    {"Armor", "Ugh, no more rolls!"},
    {"Mummy", "I am the KING! I NEVER LOSE!"},
    {"Ghoul", "I HUNGER!"},
    {"Slime", "I grow!"},
    {"Ogre", "I grow stronger!"},
};

// The room screen of the main camera's map; null in a scene without one,
// where a call that needs it reports instead.
eventBehavior* RoomOf(mapScreenBehavior* map)
{
    if (map == nullptr || !Object::op_Implicit(map->eventScreen))
        return nullptr;
    return map->eventScreen->GetComponent<eventBehavior>();
}

void Tween3(GameObject* banner, float x, float y)
{
    TweenKit::TweenOptions options;
    options.time = 0.25f;
    options.ease = TweenKit::EaseFromName("easeInCirc");
    TweenKit::RotateTo(banner, Vector3{0.0f, 0.0f, 0.0f}, options);
    TweenKit::ScaleTo(banner, Vector3{3.0f, 3.0f, 1.0f}, options);
    TweenKit::MoveTo(banner, Vector3{x, y, 0.0f}, TweenKit::kMoveXY, options);
}

// Lands tilted and ten times too large at a point near (x, y), then slams
// into place.
void Slam(GameObject* banner, float x, float y)
{
    // The offsets shift the starting point alone: with x = 2 and a = 0.05 the banner appears at
    // 2.05 and still lands at exactly 2.
    const float a = Random::RangeFloat(-0.1f, 0.1f);
    const float b = Random::RangeFloat(-0.1f, 0.1f);
    SetPosition(banner, Vector3{x + a, b + y, 0.0f});
    banner->get_transform()->set_eulerAngles(Vector3{0.0f, 0.0f, Random::RangeFloat(-45.0f, 45.0f)});
    SetScale(banner, Vector3{10.0f, 10.0f, 1.0f});
    Tween3(banner, x, y);
}
} // namespace

// Takes the first matching row, so a second row for the same trait would never be reached. The
// result points at a string literal, which the caller must not free.
const char* TraitBannerText(const ScriptString* trait)
{
    for (const BannerText& entry : kBannerTexts)
        if (Is(trait, entry.trait))
            return entry.text;
    return nullptr;
}

void traitCalloutBehavior::Start()
{
    theMapScript = mapScreenBehavior::OfMainCamera();
    theEventScript = RoomOf(theMapScript);
    SetScale(get_gameObject(), Vector3{0.0f, 0.0f, 1.0f});
}

// Looks up map and room itself, so it does not depend on Start having run. traitTitle must be set
// beforehand; a title without a table row leaves myText as it was. The banner grows for 0.5 s,
// slideUp follows at 1.5 s and killSelf at 1.75 s.
void traitCalloutBehavior::showCallout(bool iAmGood)
{
    SetScale(get_gameObject(), Vector3{0.0f, 0.0f, 1.0f});
    theMapScript = mapScreenBehavior::OfMainCamera();
    theEventScript = RoomOf(theMapScript);
    isGood = iAmGood;
    eventBehavior* room = ScriptNullCheck(theEventScript);
    const Vector3 figure = PositionOf(isGood ? room->thePlayer : room->theEnemy);
    SetPosition(get_gameObject(), Vector3{figure.x, figure.y + 0.6f, 0.0f});
    if (const char* text = TraitBannerText(traitTitle))
        ScriptNullCheck(myText)->set_text(S(text));
    ScaleTo(get_gameObject(), Vector3{1.0f, 1.0f, 1.0f}, 0.5f, nullptr);
    Invoke(S("slideUp"), 1.5f);
}

void traitCalloutBehavior::slideUp()
{
    ScaleTo(get_gameObject(), Vector3{0.0f, 0.0f, 1.0f}, 0.5f, nullptr);
    SetScale(get_gameObject(), Vector3{1.0f, 1.0f, 1.0f});
    Invoke(S("killSelf"), 0.25f);
}

void traitCalloutBehavior::killSelf()
{
    // The room is told first, while this component still exists, because the call reads
    // theEventScript and isGood from it.
    callNextCallout();
    Object::DestroyNow(get_gameObject());
}

void traitCalloutBehavior::callNextCallout() { ScriptNullCheck(theEventScript)->traitCalloutFinished(isGood); }

void winnerCalloutBehavior::Start()
{
    if (!Is(Application::get_loadedLevelName(), "levelSelect"))
    {
        theMapScript = mapScreenBehavior::OfMainCamera();
        theEventScript = RoomOf(theMapScript);
    }
    SetScale(get_gameObject(), Vector3{6.0f, 6.0f, 1.0f});
}

// Needs a room, unlike fallInGamble, and takes just x from the figure; the height is fixed. The
// shake comes at 0.25 s, the fade at 1 s and the end at 1.26 s.
void winnerCalloutBehavior::fallIn(bool isGood, bool)
{
    theMapScript = mapScreenBehavior::OfMainCamera();
    theEventScript = RoomOf(theMapScript);
    eventBehavior* room = ScriptNullCheck(theEventScript);
    const float x = PositionOf(isGood ? room->thePlayer : room->theEnemy).x;
    Slam(get_gameObject(), x, -0.68f);
    Invoke(S("shakeScreen"), 0.25f);
    Invoke(S("shrinkThenKill"), 1.0f);
}

void winnerCalloutBehavior::fallInGamble()
{
    theMapScript = mapScreenBehavior::OfMainCamera();
    theEventScript = RoomOf(theMapScript);
    Slam(get_gameObject(), MainCameraPosition().x, -0.445f);
    Invoke(S("shakeScreen"), 0.25f);
    Invoke(S("shrinkThenKill"), 1.5f);
}

void winnerCalloutBehavior::shakeScreen()
{
    PlaySceneSound("victoryImpact");
    // The base screen's gambling table has no map, and nothing to shake.
    if (Object::op_Implicit(theMapScript))
        ScriptNullCheck(theMapScript->theUIscript)->shakeScreen();
}

void winnerCalloutBehavior::shrinkThenKill()
{
    FadeTo(get_gameObject(), 0.0f, 0.25f);
    // The extra 0.01 s lets the 0.25 s fade run out before the object goes.
    Invoke(S("killMe"), 0.26f);
}

void winnerCalloutBehavior::killMe() { Object::DestroyNow(get_gameObject()); }
