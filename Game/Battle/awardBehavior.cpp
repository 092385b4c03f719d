/*
 * Fills a chest with rewards, pops them one at a time and applies each to the player's values as
 * its floating line appears. setReward stores the rewards in chestContents as alternating kind and
 * amount strings, and open and popReward then take pairs off the front until the list is empty. A
 * battle chest runs on timers from its drop to its removal, and a tap can speed it up; an event
 * chest waits for outside calls to open and to remove it. Start must have run before the first
 * pop, since it finds the uiBehavior that receives the rewards. Each popped line is a separate
 * treasureContentsBehavior object that fades and destroys itself.
 */
#include "Game/Battle/awardBehavior.h"
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include "Game/Battle/BattleObjects.h"
#include "Game/Battle/BattleText.h"
#include "Game/Battle/UIscript.h"
#include "Game/Battle/characterCalloutBehavior.h"
#include "Game/Battle/eventBehavior.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Physics/Physics2DScriptClasses.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"

using namespace TevloEngine;
using namespace GameText;

namespace
{
// The height of a reward line's words and a little air; the first line's
// height over the chest, and how far a line rises while it is read: its
// icon stays below the room's title over a chest on the floor.
constexpr float kRewardLineSpacing = 0.2f;
constexpr float kRewardLineFirst = 0.1f;
constexpr float kRewardLineRise = 0.1f;

// This table and kOpened must keep the same order, because chestNumber - 1 indexes both: number 6
// reads index 5 here while shut and index 5 there once open.
Sprite* awardBehavior::*const kClosed[] = {&awardBehavior::chest1Closed, &awardBehavior::chest2Closed, &awardBehavior::chest3Closed,
    &awardBehavior::chest4Closed, &awardBehavior::chest5Closed, &awardBehavior::chest6Closed, &awardBehavior::chest7Closed};
Sprite* awardBehavior::*const kOpened[] = {&awardBehavior::chest1Opened, &awardBehavior::chest2Opened, &awardBehavior::chest3Opened,
    &awardBehavior::chest4Opened, &awardBehavior::chest5Opened, &awardBehavior::chest6Opened, &awardBehavior::chest7Opened};

// A chestNumber outside 1 to 7 leaves the current picture in place instead of reading past the
// table.
void ShowChest(awardBehavior* chest, Sprite* awardBehavior::*const (&looks)[7])
{
    if (chest->chestNumber >= 1 && chest->chestNumber <= 7)
        ScriptNullCheck(chest->myRenderer)->set_sprite(chest->*looks[chest->chestNumber - 1]);
}

// Writes one reward as two neighbouring strings, so the list length stays even. popReward relies
// on this pairing when it reads items 0 and 1 and removes both.
void Add(awardBehavior* chest, const char* kind, int32_t amount)
{
    ListAdd(chest->chestContents, S(kind));
    ListAdd(chest->chestContents, S(Int(amount)));
}

// An amount the chest wrote itself; anything that is not a whole decimal
// number counts as nothing rather than as a stray value.
int32_t ParseAmount(ScriptString* text)
{
    const std::string digits = U(text);
    // strtol sets errno on overflow but does not clear it on success, so an old value would make a
    // good number look bad. The range test is still needed where long is wider than 32 bits.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(digits.c_str(), &end, 10);
    if (digits.empty() || end == nullptr || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX)
        return 0;
    return int32_t(value);
}

// Builds the contents of a battle chest. A boss chest ignores draw and gets four fixed entries: at
// level 4 these are 14 currency, 28 health, 40 heal and 40 battleMana. Other kinds get one entry
// chosen by draw, so draw 2 at level 4 gives 14 health. A small battleMana entry follows in both
// cases, so there are at least two entries, enough for the two pops of a tap.
void FillBattleChest(awardBehavior* chest, const std::string& kind, int32_t level, int32_t draw)
{
    if (kind == "boss")
    {
        Add(chest, "currency", Mathf::RoundToInt(float(level) * 3.5f));
        Add(chest, "health", 7 * level);
        Add(chest, "heal", 10 * level);
        Add(chest, "battleMana", 10 * level);
    }
    else if (draw == 1)
        Add(chest, "mana", 1);
    else if (draw == 2)
        Add(chest, "health", 3 * level + 2);
    else
        Add(chest, "damage", level + 1);
    Add(chest, "battleMana", Random::Range(1, 4));
    // Only a roll of 1 goes on to a bonus entry. It also changes the look to 3, so the player can
    // tell a bonus chest while it is still shut; a boss chest keeps look 6.
    if (Random::Range(1, 5) != 1)
        return;
    if (chest->chestNumber != 6)
        chest->chestNumber = 3;
    switch (Random::Range(1, 6))
    {
    case 1: Add(chest, "battleMana", level); break;
    case 2: Add(chest, "damage", level); break;
    case 3: Add(chest, "mana", 1); break;
    case 4: Add(chest, "health", level); break;
    default: Add(chest, "currency", 2); break;
    }
}

// Looks the kind up in a table whose amounts are worked out afresh from level. At level 3,
// healthLoss holds 8, and bestDamage holds 7 damage followed by 7 mana. Loss amounts are kept
// positive and Apply subtracts them. A kind without a row leaves the list empty and the look at 1,
// and popReward then returns at once.
void FillEventChest(awardBehavior* chest, const std::string& kind, int32_t level)
{
    struct Entry
    {
        const char* kind;
        const char* first;
        int32_t firstAmount;
        const char* second;
        int32_t secondAmount;
        int32_t look;
    };
    const Entry table[] = {
        {"damageLoss", "damageLoss", 2 + 2 * level, nullptr, 0, 7},
        {"manaLoss", "manaLoss", 2 + 2 * level, nullptr, 0, 7},
        {"healthLoss", "healthLoss", 2 + 2 * level, nullptr, 0, 7},
        {"mana", "mana", 1, nullptr, 0, 1},
        {"health", "health", 3 * level + 2, nullptr, 0, 1},
        {"damage", "damage", level + 1, nullptr, 0, 1},
        {"bestCurrency", "currency", 4, "mana", 2, 5},
        {"bestHealth", "health", 4 * level + 2, "mana", 2 * level + 1, 5},
        {"bestDamage", "damage", 2 * level + 1, "mana", 2 * level + 1, 5},
    };
    chest->chestNumber = 1;
    for (const Entry& entry : table)
        if (kind == entry.kind)
        {
            Add(chest, entry.first, entry.firstAmount);
            if (entry.second != nullptr)
                Add(chest, entry.second, entry.secondAmount);
            chest->chestNumber = entry.look;
        }
}

// Carries out one entry on the player's values; a kind not listed here changes nothing. The kinds
// must match those written by the two fill functions and the rows in setUpTreasure, or a reward is
// shown without effect or applied without its words.
void Apply(UIscript* ui, const std::string& kind, int32_t amount)
{
    if (kind == "currency")
    {
        // The stored preference is the master value: it is read, raised and written, and the UI's
        // copy is then refreshed from it.
        ScriptString* key = S("currentCurrency");
        PlayerPrefs::SetInt(key, PlayerPrefs::GetInt(key, 0) + amount);
        ui->currentCurrency = PlayerPrefs::GetInt(key, 0);
        // A pop runs after the frame's updates: the HUD says the new gems
        // now, not only from the next frame on.
        if (Object::op_Implicit(ui->currencyText))
            ui->currencyText->set_text(S(Int(ui->currentCurrency)));
    }
    else if (kind == "mana")
        ui->increaseMaxMana(amount);
    else if (kind == "health")
        ui->increasePlayerMaxHealth(amount);
    else if (kind == "heal")
        ui->playerHealedNoCallout(float(amount));
    else if (kind == "damage")
        ui->playerDamage += amount;
    else if (kind == "battleMana")
        ui->increaseMana(amount);
    else if (kind == "damageLoss")
        ui->playerDamage = ui->playerDamage - amount < 1 ? 1 : ui->playerDamage - amount;
    else if (kind == "manaLoss")
        ui->spendMana(amount);
    else if (kind == "healthLoss")
    {
        // Health stops at 1, so a loss from a chest cannot kill: 5 health less 8 leaves 1. The
        // damageLoss branch has the same floor. The bar is redrawn here because the field is
        // written directly.
        ui->playerHealthCurrent = ui->playerHealthCurrent - amount < 1 ? 1 : ui->playerHealthCurrent - amount;
        BarDecrease(ui->playerHealthBar, ui->playerHealthCurrent, ui->playerHealthMax);
    }
}

// The room screen of the main camera's map; null in a scene without one,
// where a call that needs it reports instead.
eventBehavior* RoomOf(mapScreenBehavior* map)
{
    if (map == nullptr || !Object::op_Implicit(map->eventScreen))
        return nullptr;
    return map->eventScreen->GetComponent<eventBehavior>();
}
} // namespace

void awardBehavior::Construct()
{
    MonoBehaviour::Construct();
    amIBattleChest = true;
    chestNumber = 1;
    killAfterOpened = true;
    // The list has to exist before setReward, which clears and refills it but does not create it.
    chestContents = NewStringList();
    delayBetweenRewards = 0.5f;
    rewardsShown = 0;
}

void awardBehavior::Start()
{
    theMapScript = mapScreenBehavior::OfMainCamera();
    theEventScript = RoomOf(theMapScript);
    uiBehavior = theEventScript != nullptr ? theEventScript->uiBehavior : nullptr;
    SetScale(get_gameObject(), Vector3{3.0f, 3.0f, 1.0f});
    delayBetweenRewards = 0.5f;
}

// Taps count only for a battle chest that has landed. Once the chest is open, a tap just shortens
// the delay used by later pops; one already scheduled keeps its old time.
void awardBehavior::Update()
{
    if (!Input::GetMouseButtonDown(0) || !amIBattleChest || !landed)
        return;
    // A tap brings out two entries at once and hurries the rest.
    delayBetweenRewards = 0.05f;
    if (!opened)
    {
        // open pops the first entry itself and the next call pops the second. Both may schedule a
        // further popReward, so two chains can run side by side, and the one that finds the list
        // empty stops at the length check.
        open();
        popReward();
    }
}

// Prepares the chest for one reward and replaces earlier contents. For a battle chest it also
// starts the sequence: the drop takes 0.5 seconds, the impact comes at 0.55 and the opening at
// 1.0. An event chest starts no timer here.
void awardBehavior::setReward(ScriptString* whatIsIt, int32_t rewardLevel, int32_t dungeonLevel, bool isBattleChest)
{
    const std::string kind = U(whatIsIt);
    if (isBattleChest)
    {
        amIBattleChest = true;
        // Looked up here as well as in Start, because the parent screen below is needed at once.
        theMapScript = mapScreenBehavior::OfMainCamera();
        const Vector3 camera = MainCameraPosition();
        // This creates myShadow, so it has to come before the shadow is given its parent.
        moveToThisPosition(camera.x, camera.y);
        Transform* screen = ScriptNullCheck(ScriptNullCheck(theMapScript)->eventScreen)->get_transform();
        get_transform()->set_parent(screen);
        if (Object::op_Implicit(myShadow))
            myShadow->get_transform()->set_parent(screen);
    }
    else
        amIBattleChest = false;
    killAfterOpened = isBattleChest;
    whatAmI = whatIsIt;
    opened = false;
    currentRewardLevel = rewardLevel;
    currentDungeonLevel = dungeonLevel;
    ListClear(chestContents);
    if (isBattleChest)
    {
        const int32_t draw = Random::Range(1, 4);
        Invoke(S("open"), 1.0f);
        chestNumber = kind == "boss" ? 6 : 1;
        FillBattleChest(this, kind, dungeonLevel, draw);
    }
    else
        FillEventChest(this, kind, dungeonLevel);
    // The fill functions may change chestNumber, so the closed picture is chosen only after them.
    ShowChest(this, kClosed);
}

void awardBehavior::open()
{
    if (!opened)
    {
        // Set before popReward, which calls open again: that inner call must find the chest open
        // and only do the jump, otherwise the two would call each other without end. The timed
        // open from setReward likewise only makes the chest jump if a tap came first.
        opened = true;
        ShowChest(this, kOpened);
        popReward();
    }
    // The chest jumps at every pop.
    SetScale(get_gameObject(), Vector3{0.5f, 2.0f, 0.0f});
    ScaleTo(get_gameObject(), Vector3{3.0f, 3.0f, 1.0f}, 0.25f, nullptr);
}

void awardBehavior::popReward()
{
    // Fewer than two items means no whole pair is left. A popReward still pending after a tap ends
    // here, without scheduling a second killMe.
    if (ListCount(chestContents) < 2)
        return;
    PlaySceneSound("collectObject");
    open();
    const std::string kind = U(ListAt(chestContents, 0));
    const int32_t amount = ParseAmount(ListAt(chestContents, 1));
    const Vector3 here = PositionOf(get_gameObject());
    GameObject* text = ScriptNullCheck(InstantiateResource("treasureContents"));
    ScriptNullCheck(text->GetComponent<treasureContentsBehavior>())->setUpTreasure(S(kind), amount, here.x, here.y);
    // Entries that come while the last is still read (half a second apart,
    // or a twentieth once a tap hurries them, two at the tap) each stand a
    // line lower than the one before, the first just over the chest, and
    // all rise a little alike until they fade, so that their words stay one below the
    // other for as long as they are read: thrown and falling, they met.
    if (treasureContentsBehavior* line = text->GetComponent<treasureContentsBehavior>(); Object::op_Implicit(line))
    {
        line->isFalling = false;
        if (Rigidbody2D* body = text->GetComponent<Rigidbody2D>(); Object::op_Implicit(body))
            body->set_velocity(Vector2{0.0f, 0.0f});
        // A battle chest's lines stand by its resting place, not where the
        // shaking room has it this frame.
        const float x = amIBattleChest && landed ? finalX : here.x;
        // rewardsShown sets the line's height: the first stands 0.1 above the chest, the second
        // 0.1 below it and the third 0.3 below it. It counts up after each pop and is not lowered
        // as lines fade.
        const float y = (amIBattleChest && landed ? finalY : here.y) + kRewardLineFirst - kRewardLineSpacing * float(rewardsShown);
        SetPosition(text, Vector3{x, y, 0.0f});
        MoveTo(text, x, y + kRewardLineRise, 1.0f, "linear");
    }
    ++rewardsShown;
    Apply(ScriptNullCheck(uiBehavior), kind, amount);
    // The second removal also uses index 0, because the amount moves to the front once the kind is
    // gone.
    ListRemoveAt(chestContents, 0);
    ListRemoveAt(chestContents, 0);
    if (ListCount(chestContents) > 0)
    {
        Invoke(S("popReward"), delayBetweenRewards);
        return;
    }
    if (!killAfterOpened)
        return;
    // The flash comes a quarter of a second before killMe reports to the room. An event chest has
    // already returned above and stays until killAfterDelay or another caller removes it.
    Invoke(S("killMe"), 1.5f);
    if (amIBattleChest && !ScriptNullCheck(theEventScript)->playingFinalBossDeath)
        Invoke(S("createBlackScreen"), 1.25f);
}

// Starts the chest 2 units above its resting place and lets it fall in 0.5 seconds while the
// shadow shrinks from 8 to 6 with the same easing, so both finish together.
void awardBehavior::moveToThisPosition(float X, float Y)
{
    finalX = X;
    finalY = Y;
    myShadow = ScriptNullCheck(InstantiateResource("chestShadow"));
    SetPosition(myShadow, Vector3{X, Y - 0.344f, 0.0f});
    SetScale(myShadow, Vector3{8.0f, 8.0f, 1.0f});
    ScaleTo(myShadow, Vector3{6.0f, 6.0f, 1.0f}, 0.5f, "easeInCirc");
    SetPosition(get_gameObject(), Vector3{X, Y + 2.0f, 0.0f});
    MoveTo(get_gameObject(), X, Y, 0.5f, "easeInCirc");
    Invoke(S("shakeScreen"), 0.55f);
}

// Runs 0.05 seconds after the fall should end and sets the exact resting position. From here on
// landed lets taps through and ties the reward lines to finalX and finalY.
void awardBehavior::shakeScreen()
{
    landed = true;
    PlaySceneSound("victoryImpact");
    SetPosition(get_gameObject(), Vector3{finalX, finalY, 0.0f});
    ScriptNullCheck(ScriptNullCheck(theMapScript)->theUIscript)->shakeScreen();
}

// A battle chest tells the room it is done, then disappears a second later unless the final boss
// death is playing. An event chest is destroyed within this call.
void awardBehavior::killMe()
{
    eventBehavior* room = ScriptNullCheck(theEventScript);
    if (killAfterOpened)
        room->rewardOpened(false);
    if (!room->playingFinalBossDeath)
        Invoke(S("finishKill"), 1.0f);
    if (!amIBattleChest)
        finishKill();
}

void awardBehavior::finishKill()
{
    if (Object::op_Implicit(myShadow))
        Object::DestroyNow(myShadow);
    Object::DestroyNow(get_gameObject());
}

void awardBehavior::createBlackScreen() { InstantiateResource("blackScreenFlash"); }
void awardBehavior::killAfterDelay(float time) { Invoke(S("killMe"), time); }

void treasureContentsBehavior::Construct()
{
    MonoBehaviour::Construct();
    fadeValue = 255;
    gravityValue = -1.0f;
    maxDownwardSpeed = -0.5f;
    upwardSpeed = 5.0f;
    theColor = S("green");
    maxScale = 3.0f;
}

// Sets picture, words and motion for one entry. With amount 2, mana reads "+ 2 MAX" while
// battleMana reads "+ 2", since only the first raises the maximum. popReward calls this first and
// then overrides the position, velocity and isFalling.
void treasureContentsBehavior::setUpTreasure(ScriptString* treasureType, int32_t value, float startingX, float startingY)
{
    struct Look
    {
        const char* type;
        Sprite* treasureContentsBehavior::*icon;
        const char* prefix;
        const char* suffix;
        bool loss;
    };
    const Look looks[] = {
        {"damage", &treasureContentsBehavior::damageIcon, "+ ", "", false},
        {"battleMana", &treasureContentsBehavior::manaIcon, "+ ", "", false},
        {"mana", &treasureContentsBehavior::manaIcon, "+ ", " MAX", false},
        {"health", &treasureContentsBehavior::healthIcon, "+ ", " MAX", false},
        {"heal", &treasureContentsBehavior::healthIcon, "+ ", "", false},
        {"currency", &treasureContentsBehavior::currencyIcon, "+ ", "", false},
        {"damageLoss", &treasureContentsBehavior::damageIcon, "- ", "", true},
        {"manaLoss", &treasureContentsBehavior::manaIcon, "- ", "", true},
        {"healthLoss", &treasureContentsBehavior::healthIcon, "- ", "", true},
    };
    for (const Look& look : looks)
        if (Is(treasureType, look.type))
        {
            ScriptNullCheck(myRenderer)->set_sprite(this->*look.icon);
            ScriptNullCheck(myText)->set_text(S(look.prefix + Int(value) + look.suffix));
            if (look.loss)
                theColor = S("red");
        }
    // A start of exactly 0, 0 means that no place was given, and the centre of the camera is used.
    const Vector3 start = startingX == 0.0f && startingY == 0.0f ? MainCameraPosition() : Vector3{startingX, startingY, 0.0f};
    SetPosition(get_gameObject(), Vector3{start.x, start.y, 0.0f});
    // The words stand on the side of the icon that faces the middle of the
    // view: thrown from a chest at the room's right, words to the icon's
    // right would run off the screen.
    if (Object::op_Implicit(myText) && start.x > MainCameraPosition().x)
    {
        Transform* words = myText->get_transform();
        const Vector3 at = words->get_localPosition();
        // Taking the absolute value first puts the words on the left whichever side they were on
        // before.
        words->set_localPosition(Vector3{-std::fabs(at.x), at.y, at.z});
        myText->set_anchor(Glyx::kAnchorRight);
    }
    SetScale(get_gameObject(), Vector3{0.0f, 0.0f, 1.0f});
    ScaleTo(get_gameObject(), Vector3{maxScale, maxScale, 1.0f}, 0.5f, nullptr);
    const float vx = Random::RangeFloat(-1.5f, 1.5f);
    const float vy = Random::RangeFloat(upwardSpeed - 0.5f, upwardSpeed + 0.5f);
    ScriptNullCheck(get_rigidbody2D())->set_velocity(Vector2{vx, vy});
    isFalling = true;
    Invoke(S("killSelf"), 2.0f);
    // Fading starts at 0.75 seconds and destroys the object after 17 updates, so killSelf at 2
    // seconds matters only when frames are very slow.
    Invoke(S("fadeSelf"), 0.75f);
}

void treasureContentsBehavior::Update()
{
    Color32 color{};
    // False means the object has just been destroyed, so nothing of it may be touched afterwards.
    if (!StepFloatingText(*this, isFalling, maxDownwardSpeed, gravityValue, canFade, fadeValue, theColor, color))
        return;
    // A window open over the room (the spell book, the menu) covers the
    // line: neither its words nor its icon show over the window's.
    mapScreenBehavior* map = mapScreenBehavior::OfMainCamera();
    const bool covered = map != nullptr && map->spellBookOpen;
    if (covered)
        color.a = 0;
    ScriptNullCheck(myText)->set_color(color);
    if (Object::op_Implicit(myRenderer))
    {
        Color icon = myRenderer->get_color();
        // Unlike the words, the icon does not fade: it is fully visible or hidden, and returns
        // when the window closes.
        icon.a = covered ? 0.0f : 1.0f;
        myRenderer->set_color(icon);
    }
}

void treasureContentsBehavior::killSelf() { Object::DestroyNow(get_gameObject()); }

void treasureContentsBehavior::shrinkSelf() { ScaleTo(get_gameObject(), Vector3{1.0f, 1.0f, 1.0f}, 1.0f, nullptr); }
