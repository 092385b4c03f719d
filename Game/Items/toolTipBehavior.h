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
struct gambleBehavior;
struct inventory;

// The card of one item with its texts, pictures and the close, equip and
// sell buttons; a spell book's card lists the spells of its six faces.
struct toolTipBehavior : TevloEngine::MonoBehaviour
{
    TevloEngine::Sprite* spellBookBG;
    TevloEngine::Sprite* itemBG;
    TevloEngine::Sprite* damageStatSprite;
    TevloEngine::Sprite* defenseStatSprite;
    TevloEngine::GameObject* statIconHolder;
    Glyx::Glyphwell* itemDescription;
    Glyx::Glyphwell* statDescription;
    Glyx::Glyphwell* traitDescription;
    Glyx::Glyphwell* spell1Text;
    Glyx::Glyphwell* spell2Text;
    Glyx::Glyphwell* spell3Text;
    Glyx::Glyphwell* spell4Text;
    Glyx::Glyphwell* spell5Text;
    Glyx::Glyphwell* spell6Text;
    TevloEngine::GameObject* closeBTN;
    TevloEngine::GameObject* equipBTN;
    TevloEngine::GameObject* sellBTN;
    TevloEngine::SpriteRenderer* itemHolderBGRenderer;
    TevloEngine::SpriteRenderer* itemHolderRenderer;
    item* currentItem;
    mapScreenBehavior* theMapScript;
    inventory* theInventoryScript;
    bool isOnGamble;
    bool isOnShop;
    TevloEngine::GameObject* gambleObject;
    // The table whose buttons a gamble card hid: they grow back when the
    // card closes, even when the item it shows went meanwhile (a won item
    // left behind bursts 0.75 s after Continue).
    gambleBehavior* gambleTable;
    bool spellTooltipOpen;
    TevloEngine::GameObject* theSpellTooltip;
    bool canCloseSpellTip;
    bool isSpellbook;

    void Start();
    void Update();
    void openThisItem(item* itemInformation, bool isEquipped);
    void closeToolTip();
    void equipItem();
    void sellItem();
    void spellTooltipBTNpressed(ScriptString* whichSpell);
    void allowTipClose() { canCloseSpellTip = true; }
    ScriptString* fetchSpellText(Glyx::Glyphwell* theText, ScriptString* someText);
};

// One of the card's three buttons.
// Whether an item card is up. A card lies over the bag's slots and the
// table's and shop's item holders, which find their taps themselves: a tap
// on the card must not open a second card over the first, whose lines and
// buttons would then take the taps meant for the second.
bool AnItemCardIsOpen();

struct toolTipBTNbehavior : TevloEngine::MonoBehaviour
{
    bool isCloseBTN;
    bool isEquipBTN;
    bool isSellBTN;
    TevloEngine::Sprite* canPressSprite;
    TevloEngine::Sprite* greyedOutSprite;
    toolTipBehavior* theToolTipScript;
    bool canEquip;
    bool canSell;
    TevloEngine::Sprite* greyedOut;
    TevloEngine::Sprite* notGreyedOut;
    Glyx::Glyphwell* myText;

    void setupSellBTN(int32_t sellvalue, bool canISell);
    void setupEquipBTN(bool canIequip);
    void OnMouseDown();
    void Start() {}
    void Update() {}
};

// The pulsing hint that invites a tap on an item.
struct tapItemCalloutBehavior : TevloEngine::MonoBehaviour
{
    void Start();
    void Update();
    void pulse();
    void grow();
    void shrink();
    void shrinkThenKill();
    void kill();
};
