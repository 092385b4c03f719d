/*
 * Runs a shop with three offers: health, mana and one rolled item. Opening it places it at the
 * camera, sets prices from the map's current level and prepares the item; while it is open, each
 * update redraws buttons and labels from the player's health, mana and gems. A tap on an offer or
 * its buy button ends in buyBTNpressed, which takes the gems, delivers the goods and redraws.
 */
#include "Game/Items/shopBehavior.h"
#include <cmath>
#include <string>
#include "Game/Battle/BattleObjects.h"
#include "Game/Battle/BattleText.h"
#include "Game/Battle/UIscript.h"
#include "Game/Battle/eventBTNbehavior.h"
#include "Game/Battle/eventBehavior.h"
#include "Game/Items/gambleBehavior.h"
#include "Game/Items/inventory.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"

using namespace TevloEngine;
using namespace GameText;

namespace
{
// Gives null for a missing object or one without the component. The helpers below accept that
// null, so an offer left unset is skipped.
shopItemBehavior* Offer(GameObject* object)
{
    return Object::op_Implicit(object) ? object->GetComponent<shopItemBehavior>() : nullptr;
}
void ShowButton(shopItemBehavior* offer, bool canBuy)
{
    if (offer == nullptr || !Object::op_Implicit(offer->buyBTN))
        return;
    if (auto* renderer = offer->buyBTN->GetComponent<SpriteRenderer>())
        renderer->set_sprite(canBuy ? offer->canBuySprite : offer->cannotBuySprite);
}
// A null text keeps the current words and changes only the size.
void PriceText(shopItemBehavior* offer, ScriptString* text, float size)
{
    if (offer == nullptr || offer->quantityText == nullptr)
        return;
    if (text != nullptr)
        offer->quantityText->set_text(text);
    offer->quantityText->set_fontSize(size);
}
void ShowCrystal(SpriteRenderer* crystal, bool shown)
{
    if (crystal != nullptr)
        crystal->set_enabled(shown);
}
UIscript& Display(shopBehavior* shop) { return *ScriptNullCheck(shop->theUIscript); }
} // namespace

// At level 5 a refill costs ceil(2.5) = 3 gems and the item 4 * 5 + 6 = 26.
int32_t ShopRefillPrice(int32_t level) { return int32_t(std::ceil(float(level) * 0.5f)); }
int32_t ShopItemPrice(int32_t level) { return 4 * level + 6; }

void shopBehavior::Construct()
{
    MonoBehaviour::Construct();
    item1Name = S("health");
    item2Name = S("mana");
    item3Name = S("item");
    item1Quantity = 10;
    item2Quantity = 10;
    item3Quantity = 1;
    canBuyItem1 = canBuyItem2 = canBuyItem3 = true;
    itemTextSize = 1.0f;
}

// Keeps the first offer's font size as the base for all three labels. Smaller labels are computed
// from this base and not from the current size, so repeated updates do not shrink them further.
void shopBehavior::Start()
{
    if (shopItemBehavior* first = Offer(item1); first != nullptr && first->quantityText != nullptr)
        itemTextSize = first->quantityText->get_fontSize();
}

void shopBehavior::Update()
{
    if (!shopIsOpen)
        return;
    // showCanBuy must run first, since it turns all three buttons on again; run last, it would
    // undo the refusals of the checks.
    showCanBuy();
    checkIfHealthIsMaxed();
    checkIfManaIsMaxed();
    checkIfOutOfMoney();
}

void shopBehavior::openShop()
{
    const Vector3 camera = MainCameraPosition();
    const Vector3 here = PositionOf(get_gameObject());
    SetPosition(get_gameObject(), Vector3{camera.x, camera.y, here.z});
    // rollShops also sets shopIsOpen, without which the Update call at the end would return at
    // once.
    rollShops();
    selectedItem = nullptr;
    currentShopNumber = 1;
    for (GameObject* object : {item1, item2, item3})
    {
        shopItemBehavior* offer = Offer(object);
        if (offer == nullptr || offer->myRenderer == nullptr)
            continue;
        if (Is(offer->whatItemAmI, "mana"))
            offer->myRenderer->set_sprite(offer->mana);
        else if (Is(offer->whatItemAmI, "health"))
            offer->myRenderer->set_sprite(offer->heal);
    }
    Update();
}

void shopBehavior::closeShop()
{
    // Stops the redrawing in Update; the object itself is only moved to a height of 5, not
    // deactivated.
    shopIsOpen = false;
    const Vector3 camera = MainCameraPosition();
    const Vector3 here = PositionOf(get_gameObject());
    SetPosition(get_gameObject(), Vector3{camera.x, 5.0f, here.z});
}

void shopBehavior::rollShops()
{
    // The purchase flags start afresh on each opening, so an item bought earlier does not block
    // the new one.
    canBuyItem1 = canBuyItem2 = canBuyItem3 = true;
    shopIsOpen = true;
    itemPurchased = false;
    const int32_t level = ScriptNullCheck(theMapScript)->currentLevel;
    item1Name = S("health");
    item1Quantity = 10;
    // The Rarity fields of the offers hold prices in gems.
    item1Rarity = ShopRefillPrice(level);
    item2Name = S("mana");
    item2Quantity = 10;
    item2Rarity = ShopRefillPrice(level);
    item3Name = S("item");
    item3Quantity = 1;
    item3Rarity = ShopItemPrice(level);
    const int32_t rarity = Random::Range(3, 5);
    inventory* bag = Display(this).theInventoryScript != nullptr ? Display(this).theInventoryScript : FindInventory();
    shopEquipItem = ScriptNullCheck(bag)->createRandomItem(rarity, 0);
    // This same object goes into the bag on purchase, so the item shown is the item bought.
    shopEquipItem->showItem = true;
    if (auto* holder = Object::op_Implicit(shopItemHolder) ? shopItemHolder->GetComponent<gambleItemHolderBehavior>() : nullptr)
    {
        holder->finishSetup(shopEquipItem);
        holder->finishReveal();
    }
    const struct
    {
        GameObject* object;
        ScriptString* name;
        int32_t price;
    } offers[] = {{item1, item1Name, item1Rarity}, {item2, item2Name, item2Rarity}, {item3, item3Name, item3Rarity}};
    for (const auto& o : offers)
        if (shopItemBehavior* offer = Offer(o.object))
        {
            if (offer->theText != nullptr)
                offer->theText->set_text(o.name);
            // quantityText receives the price, not the number left in stock.
            if (offer->quantityText != nullptr)
                offer->quantityText->set_text(S(Int(o.price)));
        }
}

void shopBehavior::showCanBuy()
{
    for (GameObject* object : {item1, item2, item3})
        ShowButton(Offer(object), true);
}

// Below the maximum only the label size and crystal are restored, as showCanBuy has already turned
// the button on. At full health the offer is refused both on screen and through canBuyItem1, which
// buyBTNpressed reads.
void shopBehavior::checkIfHealthIsMaxed()
{
    UIscript& ui = Display(this);
    if (ui.playerHealthCurrent < ui.playerHealthMax)
    {
        PriceText(Offer(item1), nullptr, itemTextSize);
        ShowCrystal(crystal1, true);
        return;
    }
    ShowButton(Offer(item1), false);
    canBuyItem1 = false;
    // With a base size of 10 the word is drawn at 6.
    PriceText(Offer(item1), S("FULL"), itemTextSize * 0.6f);
    ShowCrystal(crystal1, false);
}

void shopBehavior::checkIfManaIsMaxed()
{
    UIscript& ui = Display(this);
    if (ui.manaCurrent < ui.manaMax)
    {
        PriceText(Offer(item2), nullptr, itemTextSize);
        ShowCrystal(crystal2, true);
        return;
    }
    ShowButton(Offer(item2), false);
    canBuyItem2 = false;
    PriceText(Offer(item2), S("FULL"), itemTextSize * 0.6f);
    ShowCrystal(crystal2, false);
}

// Turns buttons off but leaves the canBuy flags alone, because buyBTNpressed compares the gems
// itself. Having exactly the price is enough.
void shopBehavior::checkIfOutOfMoney()
{
    const int32_t gems = Display(this).currentCurrency;
    if (gems < item1Rarity)
        ShowButton(Offer(item1), false);
    if (gems < item2Rarity)
        ShowButton(Offer(item2), false);
    if (gems < item3Rarity || itemPurchased)
        ShowButton(Offer(item3), false);
    if (itemPurchased)
    {
        PriceText(Offer(item3), S("OWNED"), itemTextSize * 0.6f);
        ShowCrystal(crystal3, false);
    }
    else
    {
        PriceText(Offer(item3), nullptr, itemTextSize);
        ShowCrystal(crystal3, true);
    }
}

// Copies the offer's price, quantity and name into the selected fields, then buys at once, with no
// separate confirmation. An object matching no offer leaves those fields as they were, and
// buyBTNpressed refuses it.
void shopBehavior::itemBTNpressed(GameObject* whoPressed)
{
    selectedItem = whoPressed;
    if (whoPressed == item1)
    {
        selectedItemCost = item1Rarity;
        selectedItemQuantity = item1Quantity;
        theItemName = item1Name;
    }
    else if (whoPressed == item2)
    {
        selectedItemCost = item2Rarity;
        selectedItemQuantity = item2Quantity;
        theItemName = item2Name;
    }
    else if (whoPressed == item3)
    {
        selectedItemCost = item3Rarity;
        selectedItemQuantity = item3Quantity;
        theItemName = item3Name;
    }
    buyBTNpressed();
}

void shopBehavior::buyBTNpressed()
{
    UIscript& ui = Display(this);
    bool allowed = false;
    if (selectedItem == item1)
        allowed = canBuyItem1;
    else if (selectedItem == item2)
        allowed = canBuyItem2;
    else if (selectedItem == item3)
        allowed = canBuyItem3;
    auto* holder = Object::op_Implicit(gambleObjectHolder) ? gambleObjectHolder->GetComponent<gambleItemHolderBehavior>() : nullptr;
    if (holder != nullptr && holder->selected)
        allowed = false;
    // The gems are compared again here because the button's look does not stop a tap from getting
    // this far.
    if (allowed && selectedItem != nullptr && ui.currentCurrency >= selectedItemCost && selectedItemQuantity > 0)
    {
        ui.currentCurrency -= selectedItemCost;
        ui.saveCurrencyAmount();
        --selectedItemQuantity;
        // The count was lowered in a copy, so it must go back to its offer. The last branch can
        // only be the third offer, since no other object passes as allowed.
        if (selectedItem == item1)
            item1Quantity = selectedItemQuantity;
        else if (selectedItem == item2)
            item2Quantity = selectedItemQuantity;
        else
            item3Quantity = selectedItemQuantity;
        // The offer's name picks the effect. A refill passes on 33 percent of the maximum,
        // rounded: 33 for a maximum of 100.
        if (Is(theItemName, "mana"))
        {
            ui.increaseMana(int32_t(std::round(float(ui.manaMax) * 0.33f)));
        }
        else if (Is(theItemName, "health"))
        {
            ui.playerHealedNoCallout(std::round(float(ui.playerHealthMax) * 0.33f));
        }
        else if (Is(theItemName, "item"))
        {
            inventory* bag = ui.theInventoryScript != nullptr ? ui.theInventoryScript : FindInventory();
            ScriptNullCheck(bag)->addItemToInventory(shopEquipItem);
            // The flag refuses another purchase, while itemPurchased drives the OWNED label.
            canBuyItem3 = false;
            itemPurchased = true;
        }
    }
    // Redraws in the order Update uses, so the result of a purchase shows without waiting for the
    // next update.
    showCanBuy();
    checkIfHealthIsMaxed();
    checkIfManaIsMaxed();
    checkIfOutOfMoney();
}

// Each offer shows its own buy button: the button buys that offer, never
// the one tapped before it (nor nothing, when none was tapped since the
// shop opened).
void shopBehavior::buyBTNpressedOn(GameObject* button)
{
    // The button is matched by identity to its offer, whose object then goes through
    // itemBTNpressed to load the right price. An unknown or missing button falls back to the
    // current selection.
    if (Object::op_Implicit(button))
        for (GameObject* object : {item1, item2, item3})
            if (shopItemBehavior* offer = Offer(object); offer != nullptr && offer->buyBTN == button)
            {
                itemBTNpressed(object);
                return;
            }
    buyBTNpressed();
}

// The close button is a room button, which hides and shows itself. Its show
// takes the re-roll cost, which a message without an argument cannot carry:
// the button would stay hidden and the shop could not be left.
void shopBehavior::hideBTNs()
{
    if (Object::op_Implicit(closeBTN))
        if (auto* button = closeBTN->GetComponent<eventBTNbehavior>())
            button->hide();
}

void shopBehavior::showBTNs()
{
    if (Object::op_Implicit(closeBTN))
        if (auto* button = closeBTN->GetComponent<eventBTNbehavior>())
            button->show(0);
}

void shopItemBehavior::OnMouseDown()
{
    Print("shop item pressed");
    // The shop recognises the offer by comparing this object with item1 to item3, so the component
    // must sit on those same objects.
    if (theShopScript != nullptr)
        theShopScript->itemBTNpressed(get_gameObject());
}
