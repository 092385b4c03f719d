/*
 * Runs a dice table where the player works through six chests, winning a chest's item when the
 * total of two dice falls inside a goal window. Opening the table resets its flags and schedules
 * the chests, the first card, the dice and the buttons as timed steps. A press starts the dice,
 * each die reports its result back, and the second report decides the round. After a win the
 * player either claims the item, which closes the table, or goes on to the next chest. The flags
 * for an open table, a permitted roll, moving dice and a won round decide what a press or a late
 * step may do.
 */
#include "Game/Items/gambleBehavior.h"
#include <cmath>
#include <string>
#include "Game/Battle/BattleObjects.h"
#include "Game/Battle/BattleText.h"
#include "Game/Battle/UIscript.h"
#include "Game/Items/ItemsHooks.h"
#include "Game/Items/inventory.h"
#include "Game/Items/shopBehavior.h"
#include "Game/Battle/dialogBehavior.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Libraries/Tween/Tween.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Audio/AudioApi.h"
#include "Game/Screens/PresentationBehaviours.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"

using namespace TevloEngine;
using namespace GameText;

namespace
{
void Write(Glyx::Glyphwell* text, const std::string& value)
{
    if (text != nullptr)
        text->set_text(S(value));
}
// A missing preference reads as 0, so a new player counts as being in the tutorial; step 10 still
// belongs to it.
bool InTutorial() { return PlayerPrefs::GetInt(S("currentTutorialCallout"), 0) <= 10; }
// The map's tutorial asks for one re-roll at its step 6 and holds both of
// the table's buttons back until it comes: a player without the gems for
// it would be kept at the table for good, so that roll is free for them.
bool TutorialRollIsFree(int32_t gems, int32_t cost)
{
    return gems < cost && PlayerPrefs::GetInt(S("currentTutorialCallout"), 0) == 6 && ItemsSceneIs("map");
}
Sprite* LoadSprite(const std::string& path)
{
    return static_cast<Sprite*>(AsClassOrNull(Resources::Load(S(path), TypeOf<Sprite>()), ScriptClassSlot<Sprite>::klass));
}
// Gives null both for an object that fails the engine's own test and for one without the
// component, so callers check the result once.
template<class T>
T* On(GameObject* object)
{
    return Object::op_Implicit(object) ? object->GetComponent<T>() : nullptr;
}
// Hiding scales the object to nothing and leaves it active, so timed calls made on a hidden marker
// can still run and bring it back.
void Hide(GameObject* object)
{
    if (Object::op_Implicit(object))
        SetScale(object, Vector3{0.0f, 0.0f, 1.0f});
}
void Pop(GameObject* object, Vector3 scale, float time, const char* ease)
{
    if (Object::op_Implicit(object))
        ScaleTo(object, scale, time, ease);
}
void MuteSceneSound(GameObject* object, bool muted)
{
    if (auto* source = On<AudioSource>(object))
        source->set_mute(muted);
}
mapScreenBehavior* Map(gambleBehavior* table) { return ScriptNullCheck(table->theMapScript); }
// The finished step is reported before the next callout is asked for, and a hook that isn't set is
// skipped.
void TutorialCallout(mapScreenBehavior* map, GameObject* attachTo, float delay)
{
    if (GetItemsHooks().tutorialTaskComplete != nullptr)
        GetItemsHooks().tutorialTaskComplete(map);
    if (GetItemsHooks().createTutorialCallout != nullptr)
        GetItemsHooks().createTutorialCallout(map, attachTo, delay);
}
} // namespace

// Half the level, rounded up: level 1 costs 1, level 3 costs 2 (from 1.5) and level 4 costs 2.
int32_t GambleRerollCost(int32_t level) { return int32_t(std::ceil(float(level) * 0.5f)); }

// The width is added to the low end of the goal and both ends win, so chest 1 with width 4 accepts
// five totals and chest 6 with width 1 accepts two. Numbers outside 1 to 6 give 0, a single total.
int32_t GambleWindowWidth(int32_t chest)
{
    static const int32_t kWidths[] = {4, 3, 3, 2, 2, 1};
    return chest >= 1 && chest <= 6 ? kWidths[chest - 1] : 0;
}

void gambleBehavior::Construct()
{
    MonoBehaviour::Construct();
    rerollCost = 1;
}

// Counts as no gems when the map or its combat display isn't linked, so the label and price checks
// work without them.
int32_t gambleBehavior::Gems() const
{
    const UIscript* ui = theMapScript != nullptr ? theMapScript->theUIscript : nullptr;
    return ui != nullptr ? ui->currentCurrency : 0;
}

void gambleBehavior::Start()
{
    const bool effectsMuted = PlayerPrefs::GetInt(S("sfxMuted"), 0) == 1;
    const bool musicMuted = PlayerPrefs::GetInt(S("musicMuted"), 0) == 1;
    for (const char* tag : {"sfxObject", "audioObject"})
    {
        ScriptArrayOf<GameObject*>* found = GameObject::FindGameObjectsWithTag(S(tag));
        // The first letter tells the two tags apart: sfxObject follows the effects setting,
        // audioObject the music setting.
        for (uintptr_t i = 0; found != nullptr && i < ScriptArrayLength(found); ++i)
            MuteSceneSound(found->Data()[i], tag[0] == 's' ? effectsMuted : musicMuted);
    }
}

void gambleBehavior::Update()
{
    // A win starts this count, and rollBTNpressed ignores Continue until it reaches 0, so a quick
    // second press on the same button can't skip the result.
    if (continueHeldFrames > 0)
        --continueHeldFrames;
    if (theMapScript != nullptr && theMapScript->theUIscript != nullptr)
        Write(reRollText, Int(Gems()));
}

void gambleBehavior::setUpGamble(int32_t)
{
    rerollCost = GambleRerollCost(Map(this)->currentLevel);
    currentOrderNumber = 1;
    // The flags are cleared before any timed step is scheduled, because those steps and the
    // buttons act on them.
    readyToRoll = roundWon = finishedAllRound = reRolling = false;
    tableOpen = true;
    diceRolling = false;
    continueHeldFrames = 0;
    // These stay hidden until growDice and growButtons bring them in, after the chests have
    // landed.
    for (GameObject* object : {acceptBTN, chanceBTN, die1, die2})
        Hide(object);
    Write(currentRollText, "");
    Write(goalRollText, "");
    Write(reRollText, Int(Gems()));
    GameObject* const markers[] = {marker1, marker2, marker3, marker4, marker5, marker6};
    for (GameObject* marker : markers)
        Hide(marker);
    Hide(playerMarker);
    if (Object::op_Implicit(playerMarker) && Object::op_Implicit(marker1))
    {
        const Vector3 first = PositionOf(marker1);
        SetPosition(playerMarker, Vector3{first.x, first.y, 0.0f});
    }
    // Chests start falling at 0.25, 0.35 and so on up to 0.75 seconds, and each fall lasts 1
    // second, so the last lands at 1.75, when setUpNextItem is due. Each chest also gets its item
    // as its fall starts, so all six have been set up before the first card needs one.
    for (int i = 0; i < 6; ++i)
        if (auto* marker = On<gambleMarkerBehavior>(markers[i]))
            marker->fallInAfter(0.25f + 0.1f * float(i));
    if (auto* player = On<playerGambleMarkerBehavior>(playerMarker))
        player->growAfter(1.5f);
    Invoke(S("setUpNextItem"), 1.75f);
    // readyToRoll is still false, so this call writes the gem count and leaves the button labels
    // alone.
    setButtonsAndCheckReRollValue();
    Invoke(S("growDice"), 2.75f);
    Invoke(S("growButtons"), 3.0f);
    PlaySceneSound("gambleLoop");
    StopSceneSound(ItemsSceneIs("map") ? "battleLoop" : "frontEndLoop");
}

void gambleBehavior::setUpNextItem()
{
    // A timed step of a table that was closed before it came is dropped.
    if (!tableOpen)
        return;
    gambleItem = InstantiateResource("gambleItemHolder");
    gambleItemHolderBehavior* holder = On<gambleItemHolderBehavior>(gambleItem);
    if (holder != nullptr)
        holder->theGambleScript = this;
    item* hidden = nullptr;
    // The chest is matched by its orderNumber, not by its place in this list. If none matches or
    // it has no item, the card is neither filled nor moved in, but a goal is still set.
    for (GameObject* object : {marker1, marker2, marker3, marker4, marker5, marker6})
        if (auto* marker = On<gambleMarkerBehavior>(object); marker != nullptr && marker->orderNumber == currentOrderNumber)
            hidden = marker->myItem;
    const int32_t width = GambleWindowWidth(currentOrderNumber);
    if (hidden != nullptr && holder != nullptr)
    {
        hidden->showItem = true;
        holder->finishSetup(hidden);
        holder->slideIn();
    }
    // The low end is drawn from 2 to 11, as the upper bound is excluded, and drawn again while the
    // window passes 12. For chest 1, a low of 9 would reach 13 and is rejected, while 8 gives 8 to
    // 12.
    do
    {
        goalRollLow = Random::Range(2, 12);
        goalRollHigh = goalRollLow + width;
    } while (goalRollHigh > 12);
    // Replaces the drawn goal with a wide one during the tutorial: with two six-sided dice, 5 to
    // 10 covers 27 of the 36 combinations.
    if (InTutorial())
    {
        goalRollLow = 5;
        goalRollHigh = 10;
    }
    Write(goalRollText, "Goal: " + Int(goalRollLow) + " - " + Int(goalRollHigh));
    Write(chanceBTNtext, "Roll");
    Write(acceptBTNtext, "Quit");
    playerRoll = 2;
    Write(currentRollText, "Current: ??");
    // Makes the first roll on each chest free; rollBTNpressed charges once this flag is set.
    reRolling = false;
    readyToRoll = true;
}

void gambleBehavior::growDice()
{
    if (!tableOpen)
        return;
    for (GameObject* die : {die1, die2})
    {
        if (!Object::op_Implicit(die))
            continue;
        // A die with the dialog behaviour is prepared directly; any other kind goes through the
        // hook. beginGameRoll makes the same choice.
        if (auto* face = die->GetComponent<dialogDieBehavior>())
        {
            face->finishSetup();
            face->rolling = false;
        }
        else if (GetItemsHooks().gambleDieFinishSetup != nullptr)
            GetItemsHooks().gambleDieFinishSetup(die);
        ScaleTo(die, Vector3{1.0f, 1.0f, 1.0f}, 0.25f, "easeOutBack");
    }
}

void gambleBehavior::growButtons()
{
    if (!tableOpen)
        return;
    // After the last chest is won there is no next chest to go on to, so the accept button comes
    // back alone.
    if (!(currentOrderNumber == 6 && roundWon))
        Pop(chanceBTN, Vector3{1.0f, 1.0f, 1.0f}, 0.25f, "easeOutBack");
    Pop(acceptBTN, Vector3{1.0f, 1.0f, 1.0f}, 0.25f, "easeOutBack");
}

// Takes no time, so the buttons are gone as soon as an item card opens over the table.
void gambleBehavior::hideButtons()
{
    Pop(chanceBTN, Vector3{0.0f, 0.0f, 1.0f}, 0.0f, "easeOutBack");
    Pop(acceptBTN, Vector3{0.0f, 0.0f, 1.0f}, 0.0f, "easeOutBack");
}

void gambleBehavior::setButtonsAndCheckReRollValue()
{
    Write(reRollText, ": " + Int(Gems()));
    // With 5 gems and a cost of 2 the label reads "Roll[2]"; with too few gems the old labels stay
    // and diceRollComplete picks the wording.
    if (readyToRoll && Gems() >= rerollCost)
    {
        Write(chanceBTNtext, "Roll[" + Int(rerollCost) + "]");
        Write(acceptBTNtext, "Quit");
    }
}

void gambleBehavior::rollBTNpressed()
{
    if (!tableOpen)
        return;
    // The first press on a chest rolls without charge and sets reRolling, so later presses take
    // the paying branch below.
    if (readyToRoll && !reRolling)
    {
        PlaySceneSound("rollClicked");
        beginGameRoll();
        reRolling = true;
    }
    else if (readyToRoll && reRolling)
    {
        // Worked out before the roll starts, because beginGameRoll can report the tutorial step as
        // done and this test depends on that step.
        const bool free = TutorialRollIsFree(Gems(), rerollCost);
        if (Gems() < rerollCost && !free)
            return;
        PlaySceneSound("rollClicked");
        if (!free)
        {
            UIscript* ui = ScriptNullCheck(Map(this)->theUIscript);
            ui->currentCurrency -= rerollCost;
            // The new count goes into the preferences at once, so the display's number and the
            // stored one agree.
            PlayerPrefs::SetInt(S("currentCurrency"), ui->currentCurrency);
        }
        // Must come before beginGameRoll, which clears readyToRoll: the labels are rewritten only
        // while it is set.
        setButtonsAndCheckReRollValue();
        beginGameRoll();
    }
    else if (!readyToRoll && roundWon && continueHeldFrames == 0)
    {
        PlaySceneSound("rollClicked");
        if (finishedAllRound)
        {
            collectItem();
            closeGambleScreen();
        }
        else
        {
            moveToNextDiff();
        }
    }
}

void gambleBehavior::beginGameRoll()
{
    if (!readyToRoll)
        return;
    // The flags and totals are set before the dice start, so that a die's report finds the roll
    // open and the sum at 0.
    readyToRoll = false;
    diceRolling = true;
    playerRoll = 0;
    totalRolls = 0;
    const struct
    {
        GameObject* die;
        int32_t rolls;
    } dice[] = {{die1, 10}, {die2, 20}};
    for (const auto& d : dice)
    {
        auto* face = Object::op_Implicit(d.die) ? d.die->GetComponent<dialogDieBehavior>() : nullptr;
        if (face != nullptr)
            face->beginRoll(d.rolls);
        else if (GetItemsHooks().gambleDieBeginRoll != nullptr)
            GetItemsHooks().gambleDieBeginRoll(d.die, d.rolls);
    }
    // This roll completes tutorial steps 4, 5 and 6. The next callout points at the roll button
    // after 4 or 5, and at the item card after 6.
    const int32_t step = PlayerPrefs::GetInt(S("currentTutorialCallout"), 0);
    if (step == 4 || step == 5)
        TutorialCallout(Map(this), chanceBTN, 2.0f);
    else if (step == 6)
        TutorialCallout(Map(this), gambleItem, 2.0f);
}

void gambleBehavior::rollComplete(int32_t theRoll)
{
    // A die that lands after the table closed, or outside a roll, counts
    // for nothing: its gems were never asked and its holder may be gone.
    if (!tableOpen || !diceRolling)
        return;
    playerRoll += theRoll;
    totalRolls += 1;
    Write(currentRollText, "Current: " + Int(playerRoll));
    // The round is decided when both dice have reported: 3 and then 5 shows 3, then 8, and 8 is
    // compared with the goal. diceRolling is cleared first, so a further report is ignored.
    if (totalRolls >= 2)
    {
        diceRolling = false;
        diceRollComplete();
    }
}

void gambleBehavior::diceRollComplete()
{
    // Both ends of the goal win: for 5 to 10, a 5 or a 10 is a win and an 11 is a miss. After a
    // miss reRolling stays set, so the next roll on this chest has a price.
    if (playerRoll < goalRollLow || playerRoll > goalRollHigh)
    {
        readyToRoll = true;
        if (TutorialRollIsFree(Gems(), rerollCost))
            Write(chanceBTNtext, "Roll");
        else
            Write(chanceBTNtext, Gems() < rerollCost ? std::string("MORE GEMS!") : "Roll[" + Int(rerollCost) + "]");
        Write(acceptBTNtext, "Quit");
        return;
    }
    GameObject* banner = InstantiateResource("winnerBanner");
    if (Object::op_Implicit(banner) && GetItemsHooks().winnerFallInGamble != nullptr)
        GetItemsHooks().winnerFallInGamble(banner);
    Write(chanceBTNtext, "Continue");
    Write(acceptBTNtext, "Claim");
    // This pair of values turns the next press of the roll button into Continue and the accept
    // button into a claim.
    readyToRoll = false;
    roundWon = true;
    continueHeldFrames = kContinueHoldFrames;
    if (auto* holder = On<gambleItemHolderBehavior>(gambleItem))
        holder->beginReveal();
    for (GameObject* object : {marker1, marker2, marker3, marker4, marker5, marker6})
        if (auto* marker = On<gambleMarkerBehavior>(object); marker != nullptr && marker->orderNumber == currentOrderNumber)
            marker->chestOpened();
    // moveToNextDiff sets this flag on reaching the sixth chest, so here it means the last chest
    // has been won; the roll button shrinks away and claiming is what remains.
    if (finishedAllRound)
    {
        Write(chanceBTNtext, "Keep");
        Pop(chanceBTN, Vector3{0.0f, 0.0f, 1.0f}, 0.25f, nullptr);
    }
}

// Goes on to the next chest without putting the item just won in the bag: continuing gives it up.
void gambleBehavior::moveToNextDiff()
{
    currentOrderNumber += 1;
    roundWon = false;
    Write(chanceBTNtext, "Roll");
    Write(acceptBTNtext, "Quit");
    GameObject* const markers[] = {marker1, marker2, marker3, marker4, marker5, marker6};
    GameObject* next = currentOrderNumber >= 1 && currentOrderNumber <= 6 ? markers[currentOrderNumber - 1] : nullptr;
    if (Object::op_Implicit(next) && Object::op_Implicit(playerMarker))
    {
        const Vector3 there = PositionOf(next);
        MoveTo(playerMarker, there.x, there.y, 0.5f, nullptr);
    }
    // Set as the last round begins, not when it is won; it takes effect in diceRollComplete after
    // a winning roll.
    if (currentOrderNumber == 6)
        finishedAllRound = true;
    if (auto* holder = On<gambleItemHolderBehavior>(gambleItem))
        holder->slideOut();
    // The new card is made after 0.5 seconds, while the old one bursts 0.75 seconds after
    // slideOut. By then gambleItem points at the new card, so the old one has to destroy itself.
    Invoke(S("setUpNextItem"), 0.5f);
}

void gambleBehavior::acceptBTNpressed()
{
    // Quitting while the dice roll would close the table under them.
    if (!tableOpen || diceRolling)
        return;
    // The item must be collected before the table closes, because closing destroys the card that
    // leads to it. Without a win this button just quits.
    if (roundWon)
    {
        collectItem();
        PlaySceneSound("collectObject");
    }
    closeGambleScreen();
    PlaySceneSound("rollClicked");
}

void gambleBehavior::collectItem()
{
    auto* holder = On<gambleItemHolderBehavior>(gambleItem);
    // Falls back to a search when no inventory was linked; if the card, its item or the bag is
    // missing, nothing is added.
    inventory* bag = theInventoryScript != nullptr ? theInventoryScript : FindInventory();
    if (holder != nullptr && holder->myItem != nullptr && bag != nullptr)
        bag->addItemToInventory(holder->myItem);
}

void gambleBehavior::closeGambleScreen()
{
    if (Object::op_Implicit(gambleItem))
        Object::DestroyNow(gambleItem);
    gambleItem = nullptr;
    // Timed steps already scheduled can't act after this: setUpNextItem, growDice and growButtons
    // each check the flag first.
    tableOpen = false;
    // A shake still running would keep the table on the screen it leaves,
    // and the player's marker, on its way to the next chest's place on the
    // screen, would stop there, over the screen the table leaves for.
    StopShake(get_gameObject());
    if (Object::op_Implicit(playerMarker))
        TweenKit::StopTween(playerMarker, TweenKit::TweenKind::Move);
    diceRolling = false;
    readyToRoll = false;
    StopSceneSound("gambleLoop");
    if (ItemsSceneIs("levelSelect"))
    {
        // Played, not unmuted: the player's own music setting stands.
        PlaySceneSound("frontEndLoop");
        if (theBaseScript != nullptr && GetItemsHooks().closeBaseWindows != nullptr)
            GetItemsHooks().closeBaseWindows(theBaseScript);
    }
    else
    {
        PlaySceneSound("battleLoop");
        if (theMapScript != nullptr && GetItemsHooks().closeGamble != nullptr)
            GetItemsHooks().closeGamble(theMapScript);
    }
}

// Chests.

void gambleMarkerBehavior::setMarker()
{
    if (inventoryScript != nullptr)
        myItem = inventoryScript->createRandomItem(orderNumber, 0);
    // In the tutorial the first chest's random item is replaced by a fixed one: a spellbook of
    // rarity 1, level 0 and roll 5.
    if (InTutorial() && orderNumber == 1)
        myItem = item::New(S("spellbook"), 1, 0, 5, 0, false);
    if (myItem != nullptr && Object::op_Implicit(itemTypeObject))
        if (auto* picture = itemTypeObject->GetComponent<SpriteRenderer>())
        {
            Sprite* hidden = Is(myItem->equipType, "armor")       ? hiddenRobe
                : Is(myItem->equipType, "helm")                   ? hiddenHood
                : Is(myItem->equipType, "weapon")                 ? hiddenWeapon
                : Is(myItem->equipType, "spellbook")              ? hiddenSpellbook
                                                                  : nullptr;
            // An unknown type leaves the picture as it was.
            if (hidden != nullptr)
                picture->set_sprite(hidden);
        }
    Sprite* const closed[] = {chest1Closed, chest2Closed, chest3Closed, chest4Closed, chest5Closed, chest6Closed};
    if (orderNumber >= 1 && orderNumber <= 6)
        if (auto* own = get_gameObject()->GetComponent<SpriteRenderer>())
            own->set_sprite(closed[orderNumber - 1]);
}

void gambleMarkerBehavior::fallIn()
{
    // The item and the pictures are chosen here, at the start of the fall, so the chest is already
    // right when it shows.
    setMarker();
    SetScale(get_gameObject(), Vector3{4.0f, 4.0f, 1.0f});
    ScaleTo(get_gameObject(), Vector3{1.0f, 1.0f, 1.0f}, 1.0f, "easeOutBounce");
}

void gambleMarkerBehavior::chestOpened()
{
    Sprite* const open[] = {chest1Open, chest2Open, chest3Open, chest4Open, chest5Open, chest6Open};
    if (orderNumber >= 1 && orderNumber <= 6)
        if (auto* own = get_gameObject()->GetComponent<SpriteRenderer>())
            own->set_sprite(open[orderNumber - 1]);
    pulse();
}

void gambleMarkerBehavior::pulse()
{
    // Jumps to a narrow, tall shape, half as wide and twice as high, which finishPulse then eases
    // back to normal over half a second.
    SetScale(get_gameObject(), Vector3{0.5f, 2.0f, 1.0f});
    finishPulse();
}

void gambleMarkerBehavior::finishPulse() { ScaleTo(get_gameObject(), Vector3{1.0f, 1.0f, 1.0f}, 0.5f, nullptr); }
void gambleMarkerBehavior::returnToNormalSize() { ScaleTo(get_gameObject(), Vector3{1.0f, 1.0f, 1.0f}, 1.0f, nullptr); }
void gambleMarkerBehavior::fallInAfter(float amount) { Invoke(S("fallIn"), amount); }

void playerGambleMarkerBehavior::grow()
{
    SetScale(get_gameObject(), Vector3{0.0f, 0.0f, 1.0f});
    ScaleTo(get_gameObject(), Vector3{2.0f, 2.0f, 1.0f}, 0.5f, nullptr);
}
void playerGambleMarkerBehavior::growAfter(float amount) { Invoke(S("grow"), amount); }

// The item card.

void gambleItemHolderBehavior::Construct()
{
    MonoBehaviour::Construct();
    normalY = 0.473f;
    chestNumber = 1;
}

void gambleItemHolderBehavior::Start()
{
    // A shop card stays where it was placed; a table card waits to the right of the camera until
    // slideIn moves it.
    if (!isShopItem)
    {
        const Vector3 camera = MainCameraPosition();
        SetPosition(get_gameObject(), Vector3{camera.x + 3.0f, normalY, 1.0f});
    }
    selected = false;
}

void gambleItemHolderBehavior::finishSetup(item* theItem)
{
    revealed = false;
    // The card points at the chest's own item, so this same object is the one collectItem later
    // hands to the bag.
    myItem = ScriptNullCheck(theItem);
    if (myHolderRenderer != nullptr)
        myHolderRenderer->set_sprite(LoadSprite("Sprites/hiddenItemBG"));
    const char* hidden = Is(theItem->equipType, "weapon") ? "Sprites/weaponHidden"
        : Is(theItem->equipType, "armor")                ? "Sprites/armorHidden"
        : Is(theItem->equipType, "helm")                 ? "Sprites/helmHidden"
        : Is(theItem->equipType, "spellbook")            ? "Sprites/bookHidden"
                                                         : nullptr;
    if (hidden != nullptr && myItemRenderer != nullptr)
        myItemRenderer->set_sprite(LoadSprite(hidden));
}

void gambleItemHolderBehavior::slideIn()
{
    const Vector3 camera = MainCameraPosition();
    // Starts 4.5 units right of the camera and slides to its centre in a quarter of a second.
    SetPosition(get_gameObject(), Vector3{camera.x + 4.5f, normalY, 0.0f});
    SetScale(get_gameObject(), Vector3{2.0f, 2.0f, 1.0f});
    MoveTo(get_gameObject(), camera.x, normalY, 0.25f, "easeInCubic");
}

void gambleItemHolderBehavior::beginReveal()
{
    // Narrows the card to no width, like one being turned over. finishReveal runs when it is
    // edge-on, so the pictures change unseen before it widens again.
    ScaleTo(get_gameObject(), Vector3{0.0f, 2.0f, 1.0f}, 0.25f, nullptr);
    Invoke(S("finishReveal"), 0.25f);
}

void gambleItemHolderBehavior::finishReveal()
{
    // From here on Update accepts taps on the card; before the reveal they are ignored.
    revealed = true;
    createInspectCallout();
    if (!isShopItem)
        ScaleTo(get_gameObject(), Vector3{2.0f, 2.0f, 1.0f}, 0.25f, nullptr);
    if (myItem == nullptr)
        return;
    if (myText != nullptr)
        myText->set_text(myItem->name);
    if (myHolderRenderer != nullptr)
        if (const char* background = RarityBackground(myItem->rarety))
            myHolderRenderer->set_sprite(LoadSprite(background));
    if (myItemRenderer == nullptr)
        return;
    // Spellbook pictures are found by the item's name, the other kinds through ItemPicture. A name
    // without a picture keeps the hidden one.
    if (Is(myItem->equipType, "spellbook"))
        myItemRenderer->set_sprite(LoadSprite("Sprites/spellbooks/" + U(myItem->name)));
    else if (const char* picture = ItemPicture(U(myItem->name).c_str()))
        myItemRenderer->set_sprite(LoadSprite(picture));
}

void gambleItemHolderBehavior::createInspectCallout()
{
    GameObject* hint = InstantiateResource("tapItemCallout");
    tapHint = hint;
    if (Object::op_Implicit(hint))
    {
        const Vector3 here = PositionOf(get_gameObject());
        SetPosition(hint, Vector3{here.x, here.y, 0.0f});
    }
}

bool gambleItemHolderBehavior::TapLandsOn(float x, float y) const
{
    if (myHolderRenderer == nullptr)
        return false;
    const Vector3 here = PositionOf(const_cast<gambleItemHolderBehavior*>(this)->get_gameObject());
    const float dx = x - here.x, dy = y - here.y;
    const float halfWidth = myHolderRenderer->get_bounds().m_Extents.x;
    return std::sqrt(dx * dx + dy * dy) < halfWidth;
}

void gambleItemHolderBehavior::Update()
{
    const bool tapped = Input::GetMouseButtonDown(0);
    Camera* camera = Camera::get_main();
    // The order matters: the camera is tested before it is used to turn the pointer's place into a
    // world position, and that work is skipped on frames without a tap.
    const bool hit = revealed && !selected && tapped && Object::op_Implicit(camera) &&
                     TapLandsOn(camera->ScreenToWorldPoint(Input::get_mousePosition()).x, camera->ScreenToWorldPoint(Input::get_mousePosition()).y);
    // A second card over the one open would be one no button closes.
    if (hit && !AnItemCardIsOpen())
        wasSelected();
}

// The tap hint is an object of its own, so it would stay on the screen if the card didn't remove
// it here.
void gambleItemHolderBehavior::OnDestroy()
{
    if (Object::op_Implicit(tapHint))
        Object::Destroy(tapHint, 0.0f);
    tapHint = nullptr;
}

void gambleItemHolderBehavior::wasSelected()
{
    mapScreenBehavior* map = mapScreenBehavior::OfMainCamera();
    // The tutorial asks for the card at its step 7 alone and moves on by
    // it; at the table's other steps the card waits, as its buttons do (a
    // second look after the close would skip "keep this one" and leave the
    // table with no button that answers). Its last step, the equip, lets the
    // card open without moving on.
    // The tutorial runs on the map alone: the base screen's table, whose
    // stand-in map controller never readies a callout, opens the card as
    // its "TAP" tag asks.
    const int32_t step = PlayerPrefs::GetInt(S("currentTutorialCallout"), 0);
    const bool tutorial = InTutorial() && step < 10 && ItemsSceneIs("map");
    if (tutorial && (map == nullptr || !map->tutorialCalloutReady || step != 7))
        return;
    // Set before the card is made, so further taps on this holder are ignored while the card is
    // up.
    selected = true;
    GameObject* card = InstantiateResource("itemToolTip");
    toolTipBehavior* tip = On<toolTipBehavior>(card);
    if (tip == nullptr)
        return;
    tip->openThisItem(myItem, false);
    tip->gambleObject = get_gameObject();
    if (isShopItem)
    {
        tip->isOnShop = true;
        if (theShopScript != nullptr)
            theShopScript->hideBTNs();
    }
    else
    {
        tip->isOnGamble = true;
        tip->gambleTable = theGambleScript;
        // Puts the table's buttons out of reach while the card covers it; growButtons can bring
        // them back.
        if (theGambleScript != nullptr)
            theGambleScript->hideButtons();
    }
    // Completes the tutorial's step 7 and attaches the next callout to the card's close button.
    if (tutorial && map != nullptr)
        TutorialCallout(map, tip->closeBTN, 2.0f);
}

void gambleItemHolderBehavior::explode()
{
    GameObject* burst = InstantiateResource("chestExplosion");
    if (Object::op_Implicit(burst))
    {
        const Vector3 here = PositionOf(get_gameObject());
        SetPosition(burst, Vector3{here.x, here.y, 0.0f});
        if (auto* particles = burst->GetComponent<particleBehavior>())
            particles->Invoke(S("killMe"), 2.0f);
    }
    // A holder that bursts after its table closed shakes nothing: the shake
    // would hold the closed table where it shook and move it back over the
    // next table opened.
    if (theGambleScript != nullptr && theGambleScript->tableOpen)
        ShakePosition(theGambleScript->get_gameObject(), Vector3{0.2f, 0.2f, 0.2f}, 0.4f);
    PlaySceneSound("fireHit");
    // Comes last because the destruction is immediate: nothing of this holder may be used after
    // it.
    Object::DestroyNow(get_gameObject());
}

// The wait leaves the old card up for a moment while the player's marker moves to the next chest.
void gambleItemHolderBehavior::slideOut() { Invoke(S("explode"), 0.75f); }
void gambleItemHolderBehavior::killSelf() { Object::DestroyNow(get_gameObject()); }
