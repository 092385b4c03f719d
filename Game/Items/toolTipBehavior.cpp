/*
 * Fills and runs the card of one item, its three buttons and the pulsing tap hint. openThisItem
 * puts the item's texts and pictures on the card and tells the sell and equip buttons whether they
 * may act; a tap on a button comes back to the card through toolTipBTNbehavior::OnMouseDown.
 * Equipping and selling hand over to the inventory and then leave the same way as closing, through
 * closeToolTip, which destroys the card. While a spell callout is open, spellTooltipOpen blocks
 * these ways out until a press takes the callout away.
 */
#include "Game/Items/toolTipBehavior.h"
#include <string>
#include "Game/Battle/BattleObjects.h"
#include "Game/Battle/BattleText.h"
#include "Game/Battle/SpellBooks.h"
#include "Game/Items/ItemsHooks.h"
#include "Game/Items/gambleBehavior.h"
#include "Game/Items/inventory.h"
#include "Game/Items/shopBehavior.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"

using namespace TevloEngine;
using namespace GameText;

namespace
{
const Color32 kGreen{0, 255, 0, 255};
const Color32 kWhite{255, 255, 255, 255};

void Write(Glyx::Glyphwell* text, ScriptString* value)
{
    if (text != nullptr)
        text->set_text(value);
}
void Tint(Glyx::Glyphwell* text, Color32 color)
{
    if (text != nullptr)
        text->set_color(color);
}
Sprite* LoadSprite(const std::string& path)
{
    return static_cast<Sprite*>(AsClassOrNull(Resources::Load(S(path), TypeOf<Sprite>()), ScriptClassSlot<Sprite>::klass));
}
toolTipBTNbehavior* ButtonOf(GameObject* object)
{
    return Object::op_Implicit(object) ? object->GetComponent<toolTipBTNbehavior>() : nullptr;
}
void ShowPicture(GameObject* button, Sprite* picture)
{
    if (auto* renderer = Object::op_Implicit(button) ? button->GetComponent<SpriteRenderer>() : nullptr)
        renderer->set_sprite(picture);
}
} // namespace

void toolTipBehavior::Start()
{
    SetScale(get_gameObject(), Vector3{0.0f, 0.0f, 0.0f});
    ScaleTo(get_gameObject(), Vector3{1.3f, 1.3f, 1.0f}, 0.25f, nullptr);
}

void toolTipBehavior::openThisItem(item* itemInformation, bool isEquipped)
{
    item* shown = ScriptNullCheck(itemInformation);
    isSpellbook = false;
    theMapScript = mapScreenBehavior::OfMainCamera();
    theInventoryScript = FindInventory();
    const Vector3 camera = MainCameraPosition();
    SetPosition(get_gameObject(), Vector3{camera.x, camera.y, 0.0f});

    // Items of the shop and the table are only shown: they are not the
    // player's to equip or sell until bought or claimed.
    const bool mayAct = !isEquipped && !shown->showItem;
    // The price is written even when the button is greyed out; mayAct only decides the picture and
    // whether a tap sells.
    if (toolTipBTNbehavior* sell = ButtonOf(sellBTN))
        sell->setupSellBTN(shown->sellValue, mayAct);
    if (toolTipBTNbehavior* equip = ButtonOf(equipBTN))
        equip->setupEquipBTN(mayAct);

    currentItem = shown;
    Write(itemDescription, shown->description);
    Write(statDescription, shown->statDescrition);
    Tint(statDescription, kGreen);

    Glyx::Glyphwell* spells[] = {spell1Text, spell2Text, spell3Text, spell4Text, spell5Text, spell6Text};
    SpriteRenderer* card = get_gameObject()->GetComponent<SpriteRenderer>();
    if (!Is(shown->equipType, "spellbook"))
    {
        if (card != nullptr)
            card->set_sprite(itemBG);
        for (Glyx::Glyphwell* line : spells)
            Write(line, S(""));
        Write(traitDescription, shown->traitDescription);
        const bool hasTrait = shown->traitDescription != nullptr && !U(shown->traitDescription).empty();
        Tint(traitDescription, hasTrait ? kGreen : kWhite);
    }
    else
    {
        isSpellbook = true;
        if (card != nullptr)
            card->set_sprite(spellBookBG);
        Write(traitDescription, S(""));
        spellBookData* book = theInventoryScript != nullptr ? theInventoryScript->theSpellbookData : nullptr;
        // Faces count from 1 and the text array from 0, so face 6 goes to spells[5]. Without spell
        // book data the loop does not run.
        for (int32_t side = 1; side <= 6 && book != nullptr; ++side)
        {
            ScriptString* spell = book->getSpell(shown->name, shown->masteryLevel, side, false);
            Write(spells[side - 1], fetchSpellText(spells[side - 1], spell));
        }
    }
    // A rarity for which RarityBackground gives null leaves the holder's picture as it is.
    if (itemHolderBGRenderer != nullptr)
        if (const char* background = RarityBackground(shown->rarety))
            itemHolderBGRenderer->set_sprite(LoadSprite(background));
    if (itemHolderRenderer != nullptr)
    {
        // A book's picture is found by its name, so the name has to match the sprite's resource
        // name; other items go through ItemPicture.
        if (isSpellbook)
            itemHolderRenderer->set_sprite(LoadSprite("Sprites/spellbooks/" + U(shown->name)));
        else if (const char* picture = ItemPicture(U(shown->name).c_str()))
            itemHolderRenderer->set_sprite(LoadSprite(picture));
    }
}

bool AnItemCardIsOpen()
{
    ScriptArrayOf<Object*>* cards = Object::FindObjectsOfType(TypeOf<toolTipBehavior>());
    for (uintptr_t i = 0; i < ScriptArrayLength(cards); ++i)
        if (auto* card = static_cast<toolTipBehavior*>(cards->Data()[i]);
            Object::op_Implicit(card) && card->get_gameObject()->get_activeInHierarchy())
            return true;
    return false;
}

// Brings back the buttons of the place the card was opened from: the gambling table's, the shop's
// or the map's. Only one of the three applies, and the table is tested before the shop. Does
// nothing while a spell callout is open.
void toolTipBehavior::closeToolTip()
{
    if (spellTooltipOpen)
        return;
    gambleItemHolderBehavior* holder =
        Object::op_Implicit(gambleObject) ? gambleObject->GetComponent<gambleItemHolderBehavior>() : nullptr;
    if (isOnGamble)
    {
        // The holder goes with the shown item, so gambleTable stands in when it is gone. The
        // op_Implicit test that follows is for a table that was itself destroyed, which a plain
        // null test would not show.
        gambleBehavior* table = holder != nullptr && holder->theGambleScript != nullptr ? holder->theGambleScript : gambleTable;
        if (table != nullptr && Object::op_Implicit(table))
            table->growButtons();
        if (holder != nullptr)
            holder->selected = false;
    }
    else if (isOnShop)
    {
        if (holder != nullptr && holder->theShopScript != nullptr)
            holder->theShopScript->showBTNs();
        if (holder != nullptr)
            holder->selected = false;
    }
    else if (theMapScript != nullptr && GetItemsHooks().showMapButtons != nullptr)
    {
        GetItemsHooks().showMapButtons(theMapScript);
    }
    if (theInventoryScript != nullptr)
        theInventoryScript->anItemIsOpen = false;
    // Comes last, since the fields read above belong to the object destroyed here.
    Object::DestroyNow(get_gameObject());
}

void toolTipBehavior::equipItem()
{
    if (spellTooltipOpen)
        return;
    if (theInventoryScript != nullptr)
        theInventoryScript->equipBTNclicked();
    closeToolTip();
}

void toolTipBehavior::sellItem()
{
    if (spellTooltipOpen)
        return;
    if (theInventoryScript != nullptr)
        theInventoryScript->sellBTNclicked();
    closeToolTip();
}

void toolTipBehavior::spellTooltipBTNpressed(ScriptString* whichSpell)
{
    if (spellTooltipOpen)
        return;
    spellTooltipOpen = true;
    theSpellTooltip = InstantiateResource("spellCallout");
    if (auto* callout = Object::op_Implicit(theSpellTooltip) ? theSpellTooltip->GetComponent<spellToolTipBehavior>() : nullptr)
        callout->openCallOut(whichSpell);
    // The tap that opened the callout may still be held, and Update closes on a held button. The
    // 0.25 s wait keeps that same tap from closing the callout at once.
    canCloseSpellTip = false;
    Invoke(S("allowTipClose"), 0.25f);
}

void toolTipBehavior::Update()
{
    if (spellTooltipOpen && canCloseSpellTip && Input::GetMouseButton(0))
    {
        spellTooltipOpen = false;
        if (Object::op_Implicit(theSpellTooltip))
            Object::DestroyNow(theSpellTooltip);
        theSpellTooltip = nullptr;
    }
}

// Turns a spell's name into the one shown to the player and tints theText: white for None, green
// for a spell. The test is made on the shown name, so a change in SpellShownName can change the
// colour too.
ScriptString* toolTipBehavior::fetchSpellText(Glyx::Glyphwell* theText, ScriptString* someText)
{
    ScriptString* shown = someText != nullptr ? S(SpellShownName(U(someText))) : someText;
    Tint(theText, Is(shown, "None") || Is(shown, "none") ? kWhite : kGreen);
    return shown;
}

void toolTipBTNbehavior::setupSellBTN(int32_t sellvalue, bool canISell)
{
    // The greyed picture alone blocks nothing; OnMouseDown goes by this flag.
    canSell = canISell;
    Write(myText, S("Sell[" + Int(sellvalue) + "]"));
    ShowPicture(get_gameObject(), canISell ? notGreyedOut : greyedOut);
}

void toolTipBTNbehavior::setupEquipBTN(bool canIequip)
{
    canEquip = canIequip;
    ShowPicture(get_gameObject(), canIequip ? notGreyedOut : greyedOut);
}

void toolTipBTNbehavior::OnMouseDown()
{
    toolTipBehavior* card = theToolTipScript;
    if (card == nullptr)
        return;
    if (isCloseBTN)
    {
        // The close waits for the map's tutorial callout. The base screen's
        // map controller only lends the gambling table its level and gems
        // and never starts, so its flag stays down: a card opened there
        // would never close.
        mapScreenBehavior* map = mapScreenBehavior::OfMainCamera();
        const bool onMap = ItemsSceneIs("map");
        if (onMap && (map == nullptr || !map->tutorialCalloutReady))
            return;
        // At callout 8 the close also finishes the tutorial task and asks for a new callout on the
        // table's accept button. This has to run before closeToolTip, which destroys the card that
        // leads to that button.
        if (onMap && PlayerPrefs::GetInt(S("currentTutorialCallout"), 0) == 8)
        {
            if (GetItemsHooks().tutorialTaskComplete != nullptr)
                GetItemsHooks().tutorialTaskComplete(map);
            gambleItemHolderBehavior* holder =
                Object::op_Implicit(card->gambleObject) ? card->gambleObject->GetComponent<gambleItemHolderBehavior>() : nullptr;
            GameObject* accept = holder != nullptr && holder->theGambleScript != nullptr ? holder->theGambleScript->acceptBTN : nullptr;
            if (GetItemsHooks().createTutorialCallout != nullptr)
                GetItemsHooks().createTutorialCallout(map, accept, 1.0f);
        }
        card->closeToolTip();
    }
    else if (isEquipBTN && canEquip)
    {
        card->equipItem();
    }
    else if (isSellBTN && canSell)
    {
        card->sellItem();
    }
}

void tapItemCalloutBehavior::Start()
{
    SetScale(get_gameObject(), Vector3{0.0f, 0.0f, 0.0f});
    pulse();
}

void tapItemCalloutBehavior::pulse()
{
    // The steps lie 0.3 s apart while a scaling takes 0.4 s, so each new one starts before the
    // last has ended. Invoke gets the methods as text, so a renamed method needs its entry here
    // changed too.
    const struct
    {
        const char* step;
        float at;
    } steps[] = {{"grow", 0.4f}, {"shrink", 0.7f}, {"grow", 1.0f}, {"shrink", 1.3f}, {"grow", 1.6f}, {"shrinkThenKill", 1.9f}};
    for (const auto& s : steps)
        Invoke(S(s.step), s.at);
}

void tapItemCalloutBehavior::grow() { ScaleTo(get_gameObject(), Vector3{1.0f, 1.0f, 1.0f}, 0.4f, nullptr); }
void tapItemCalloutBehavior::shrink() { ScaleTo(get_gameObject(), Vector3{0.5f, 0.5f, 1.0f}, 0.4f, nullptr); }
void tapItemCalloutBehavior::shrinkThenKill()
{
    ScaleTo(get_gameObject(), Vector3{0.0f, 0.0f, 1.0f}, 0.4f, nullptr);
    // The hint goes at 1.9 + 0.25 = 2.15 s, before its last scaling of 0.4 s would end at 2.3 s.
    Invoke(S("kill"), 0.25f);
}
void tapItemCalloutBehavior::kill() { Object::DestroyNow(get_gameObject()); }
void tapItemCalloutBehavior::Update()
{
    if (Input::GetMouseButtonDown(0))
        Object::DestroyNow(get_gameObject());
}
