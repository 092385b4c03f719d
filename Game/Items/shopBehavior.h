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
struct eventBehavior;
struct mapScreenBehavior;
struct UIscript;

// The shop of a shop node: a health refill, a mana refill and one item for
// gems; a tap on an offer buys it.
struct shopBehavior : TevloEngine::MonoBehaviour
{
    TevloEngine::GameObject* item1;
    TevloEngine::GameObject* item2;
    TevloEngine::GameObject* item3;
    eventBehavior* theEventScript;
    UIscript* theUIscript;
    mapScreenBehavior* theMapScript;
    int32_t currentShopNumber;
    ScriptString* item1Name;
    ScriptString* item2Name;
    ScriptString* item3Name;
    int32_t item1Quantity;
    int32_t item2Quantity;
    int32_t item3Quantity;
    int32_t item1Rarity;
    int32_t item2Rarity;
    int32_t item3Rarity;
    TevloEngine::GameObject* selectedItem;
    int32_t selectedItemCost;
    int32_t selectedItemQuantity;
    ScriptString* theItemName;
    TevloEngine::GameObject* closeBTN;
    item* shopEquipItem;
    TevloEngine::GameObject* shopItemHolder;
    TevloEngine::GameObject* gambleObjectHolder;
    bool canBuyItem1;
    bool canBuyItem2;
    bool canBuyItem3;
    bool shopIsOpen;
    bool itemPurchased;
    TevloEngine::SpriteRenderer* crystal1;
    TevloEngine::SpriteRenderer* crystal2;
    TevloEngine::SpriteRenderer* crystal3;
    float itemTextSize;

    void Construct();
    void Start();
    void Update();
    void openShop();
    void closeShop();
    void rollShops();
    void itemBTNpressed(TevloEngine::GameObject* whoPressed);
    void buyBTNpressed();
    // A press on a buy button: the offer that shows the button is bought
    // (the last tapped offer when the button belongs to none).
    void buyBTNpressedOn(TevloEngine::GameObject* button);
    void showCanBuy();
    void checkIfHealthIsMaxed();
    void checkIfManaIsMaxed();
    void checkIfOutOfMoney();
    void hideBTNs();
    void showBTNs();
};

// One offer of the shop.
struct shopItemBehavior : TevloEngine::MonoBehaviour
{
    Glyx::Glyphwell* theText;
    Glyx::Glyphwell* quantityText;
    ScriptString* whatItemAmI;
    TevloEngine::SpriteRenderer* myRenderer;
    TevloEngine::Sprite* attack;
    TevloEngine::Sprite* heal;
    TevloEngine::Sprite* mana;
    shopBehavior* theShopScript;
    TevloEngine::GameObject* buyBTN;
    TevloEngine::Sprite* canBuySprite;
    TevloEngine::Sprite* cannotBuySprite;

    void OnMouseDown();
    void selected() {}
    void deselected() {}
    void Start() {}
    void Update() {}
};

struct itemShopBuyBTNBehavior : TevloEngine::MonoBehaviour
{
    void Start() {}
    void Update() {}
};

// The prices of one shop visit on dungeon level `level`.
int32_t ShopRefillPrice(int32_t level);
int32_t ShopItemPrice(int32_t level);
