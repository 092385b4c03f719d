#pragma once
#include "Game/Items/item.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace Glyx
{
struct Glyphwell;
}
namespace TevloEngine
{
struct Sprite;
struct SpriteRenderer;
}
struct mapScreenBehavior;
struct inventory;
struct shopBehavior;

// The gambling table: six chests of rising rarity, a goal window of
// two-dice sums per chest, one free roll per chest and paid ones after it.
struct gambleBehavior : TevloEngine::MonoBehaviour
{
    TevloEngine::GameObject* die1;
    TevloEngine::GameObject* die2;
    TevloEngine::GameObject* acceptBTN;
    Glyx::Glyphwell* acceptBTNtext;
    TevloEngine::GameObject* chanceBTN;
    Glyx::Glyphwell* chanceBTNtext;
    int32_t currentOrderNumber;
    TevloEngine::MonoBehaviour* theBaseScript;
    mapScreenBehavior* theMapScript;
    Glyx::Glyphwell* currentRollText;
    Glyx::Glyphwell* goalRollText;
    Glyx::Glyphwell* reRollText;
    TevloEngine::GameObject* marker1;
    TevloEngine::GameObject* marker2;
    TevloEngine::GameObject* marker3;
    TevloEngine::GameObject* marker4;
    TevloEngine::GameObject* marker5;
    TevloEngine::GameObject* marker6;
    TevloEngine::GameObject* playerMarker;
    TevloEngine::GameObject* gambleItem;
    inventory* theInventoryScript;
    int32_t goalRollLow;
    int32_t goalRollHigh;
    bool readyToRoll;
    int32_t playerRoll;
    int32_t totalRolls;
    int32_t rerollCost;
    bool roundWon;
    bool finishedAllRound;
    bool reRolling;
    // Not saved: the table is open, and a roll's two dice are on their way.
    bool tableOpen;
    bool diceRolling;
    // Frames left in which Continue, just put where Roll was, takes no tap:
    // a quick second tap meant for Roll would throw the won item away.
    int32_t continueHeldFrames;
    static constexpr int32_t kContinueHoldFrames = 30;

    void Construct();
    void Start();
    void Update();
    void setUpGamble(int32_t gambleLevel);
    void rollBTNpressed();
    void acceptBTNpressed();
    void rollComplete(int32_t theRoll);
    void growButtons();
    void hideButtons();
    void setUpNextItem();
    void growDice();
    void setButtonsAndCheckReRollValue();
    void beginGameRoll();
    void diceRollComplete();
    void moveToNextDiff();
    void collectItem();
    void closeGambleScreen();
    void finishLastItem() { roundWon = true; }
    void leaveGamble() {}
    void addMoney(int32_t) {}
    int32_t Gems() const;
};

// One chest of the table; it hides a random item of its rarity.
struct gambleMarkerBehavior : TevloEngine::MonoBehaviour
{
    int32_t orderNumber;
    inventory* inventoryScript;
    item* myItem;
    TevloEngine::Sprite* chest1Closed;
    TevloEngine::Sprite* chest1Open;
    TevloEngine::Sprite* chest2Closed;
    TevloEngine::Sprite* chest2Open;
    TevloEngine::Sprite* chest3Closed;
    TevloEngine::Sprite* chest3Open;
    TevloEngine::Sprite* chest4Closed;
    TevloEngine::Sprite* chest4Open;
    TevloEngine::Sprite* chest5Closed;
    TevloEngine::Sprite* chest5Open;
    TevloEngine::Sprite* chest6Closed;
    TevloEngine::Sprite* chest6Open;
    TevloEngine::GameObject* itemTypeObject;
    TevloEngine::Sprite* hiddenWeapon;
    TevloEngine::Sprite* hiddenRobe;
    TevloEngine::Sprite* hiddenHood;
    TevloEngine::Sprite* hiddenSpellbook;

    void Start() { setMarker(); }
    void setMarker();
    void fallIn();
    void chestOpened();
    void pulse();
    void finishPulse();
    void returnToNormalSize();
    void fallInAfter(float amount);
    void captured() {}
    void movePlayerHere() {}
};

struct playerGambleMarkerBehavior : TevloEngine::MonoBehaviour
{
    void grow();
    void growAfter(float amount);
};

// The card of the current chest's item (the shop shows its item offer on
// one too).
struct gambleItemHolderBehavior : TevloEngine::MonoBehaviour
{
    bool revealed;
    Glyx::Glyphwell* myText;
    float normalY;
    int32_t chestNumber;
    item* myItem;
    TevloEngine::SpriteRenderer* myHolderRenderer;
    TevloEngine::SpriteRenderer* myItemRenderer;
    bool isShopItem;
    bool selected;
    shopBehavior* theShopScript;
    gambleBehavior* theGambleScript;
    // The "TAP" tag over the revealed card, which goes with the card: left
    // behind by a card that burst, was bought or was put away, it would ask
    // for a tap on nothing.
    TevloEngine::GameObject* tapHint;

    void Construct();
    void Start();
    void Update();
    void OnDestroy();
    // Whether a tap at world (x, y) lands on the card.
    bool TapLandsOn(float x, float y) const;
    void finishSetup(item* theItem);
    void slideIn();
    void beginReveal();
    void finishReveal();
    void createInspectCallout();
    void wasSelected();
    void explode();
    void slideOut();
    void killSelf();
    void setChestSprite(int32_t theChestNumber) { chestNumber = theChestNumber; }
};

// The table's numbers: the price of a paid roll on dungeon level `level`,
// and the width of chest 1..6's goal window (0 outside).
int32_t GambleRerollCost(int32_t level);
int32_t GambleWindowWidth(int32_t chest);
