#pragma once
#include "Game/Items/item.h"
#include "Game/Items/toolTipBehavior.h"
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace Glyx
{
struct Glyphwell;
}
namespace TevloEngine
{
struct SpriteRenderer;
}
struct spellBookData;
struct UIscript;
struct inventoryHolderBehavior;

// The player's equipment and bag on the object tagged "inventory": the four
// equipped items, the carried items, their save files, the inventory screen
// and the two actions on a selected item.
struct inventory : TevloEngine::MonoBehaviour
{
    itemList* playerInventory;
    item* helm;
    item* weapon;
    item* spellbook;
    item* armor;
    ScriptListOf<ScriptString*>* possibleDrops;
    ScriptListOf<ScriptString*>* myList;
    int32_t maxNumberOfDrops;
    float slotStartLeft;
    float scrollInputY;
    float scrollInputHeight;
    float distanceBetweenSlots;
    float scrollDistThreshold;
    int32_t numberOfSlots;
    float maxLeftScroll;
    float maxRightScroll;
    bool scrolling;
    bool mouseDown;
    float initialDragX;
    float initialClickX;
    float scrollXposition;
    TevloEngine::GameObject* scrollAnchorActor;
    float scorllAnchorOrigX;
    bool inventoryActive;
    TevloEngine::GameObject* equipBTN;
    TevloEngine::GameObject* sellBTN;
    TevloEngine::GameObject* selectedItem;
    TevloEngine::GameObject* lastSelectedItem;
    bool anItemIsOpen;
    spellBookData* theSpellbookData;
    UIscript* theUIscript;

    void Construct();
    void Start();
    void Update();
    void resetInventory();
    void loadInventory();
    void saveInventory();
    void addItemToInventory(item* theItem);
    item* createRandomItem(int32_t howRare, int32_t itemLevel);
    void inventoryOpened();
    void inventoryClosed();
    void itemSelected(TevloEngine::GameObject* theItem);
    void equipBTNclicked();
    void sellBTNclicked();
    void hideActionButtons();
    void showActionButtons();
};

// One slot of the inventory screen: a bag slot ("none") or the equipment
// slot of one kind.
struct inventorySlotBehavior : TevloEngine::MonoBehaviour
{
    ScriptString* whatSlotAmI;
    int32_t slotNumber;
    int32_t positionInSlider;
    TevloEngine::GameObject* myItem;
    inventory* inventoryScript;
    float homePosX;
    float homePosY;
    bool canDrag;
    bool isInSlider;
    item* itemInformation;
    inventoryHolderBehavior* inventoryHolderScript;
    Glyx::Glyphwell* myText;
    TevloEngine::SpriteRenderer* myHolderRenderer;
    TevloEngine::SpriteRenderer* myItemRenderer;

    void Construct();
    void setMyItem();
    void setMyVisuals();
    void selected();
    void placeInSlideBar();
    void killMe();
    void createMyItem() {}
    void Start() {}
    void Update() {}
};

// The inventory screen's information panel.
struct inventoryHolderBehavior : TevloEngine::MonoBehaviour
{
    Glyx::Glyphwell* description;
    Glyx::Glyphwell* stat;
    Glyx::Glyphwell* trait;
};

// An item picture that can be dragged onto slots.
struct itemIconBehavior : TevloEngine::MonoBehaviour
{
    bool dragging;
    bool waitForFinish;
    float homeX;
    float homeY;
    bool selected;
    bool draggable;
    inventorySlotBehavior* myHolder;
    Glyx::Glyphwell* myText;
    item* itemInformation;
    bool isEquipped;
    int32_t slotNumber;
    inventoryHolderBehavior* inventoryHolderScript;
    bool canBeClicked;

    void Construct();
    void Start() {}
    void Update();
    void finishSetup();
    void disableSelect();
    void deSelect() { selected = false; }
    void killMe();
    void OnMouseDown();
    void OnMouseUp();
    void select();
    void setMyHolder(inventorySlotBehavior* whoIsIt);
    void slideHome();
    void finishedTweening();
};

// An item with a quantity.
struct ItemSlot : ScriptObject
{
    item* tem;
    int32_t quantity;
};

// The inventory of the object tagged "inventory", or null.
inventory* FindInventory();
