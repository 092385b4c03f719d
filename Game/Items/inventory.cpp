/*
 * Keeps the player's bag and four equipped pieces, stores them as lists of strings, and drives the
 * slots and icons that show them. The bag is an ordered list, and a bag slot's number is its index
 * in that list, so equipping and selling must change the list and the slots together. Opening the
 * inventory builds the slots, gives them their owner and then lets them fetch their items. Saving
 * runs the other way for equipment: it copies the equipment slots' items back into the inventory's
 * fields, then commits four equipment files and the bag as one group. Loading checks each record
 * before an item is made from it.
 */
#include "Game/Items/inventory.h"
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>
#include "Game/Battle/BattleObjects.h"
#include "Game/Battle/BattleText.h"
#include "Game/Battle/SpellBooks.h"
#include "Game/Battle/UIscript.h"
#include "Game/Items/ItemsHooks.h"
#include "Game/Items/sliderBehavior.h"
#include "Game/Items/toolTipBehavior.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Game/Screens/PresentationBehaviours.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Libraries/Vaultkeep/Vx2Group.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"

using namespace TevloEngine;
using namespace GameText;

namespace
{
// The save files of the equipment, each with its slot kind, and the bag's.
struct EquipmentFile
{
    const char* identifier;
    const char* kind;
    // A pointer to member lets reset, load, save and slot lookup all loop over one table instead
    // of naming the four fields each time.
    item* inventory::*field;
};
const EquipmentFile kEquipmentFiles[] = {{"playerHelm", "helm", &inventory::helm}, {"playerWeapon", "weapon", &inventory::weapon},
    {"playerSpellbook", "spellbook", &inventory::spellbook}, {"playerArmor", "armor", &inventory::armor}};
const char kBagFile[] = "playerInventory";

void SetText(Glyx::Glyphwell* text, ScriptString* value)
{
    if (text != nullptr)
        text->set_text(value);
}

// Gathers the live slots in the scene, bag and equipment alike, by tag. The result follows the
// search order and not the bag order, so callers go by slotNumber or whatSlotAmI, never by
// position in this vector.
std::vector<inventorySlotBehavior*> Slots()
{
    std::vector<inventorySlotBehavior*> slots;
    ScriptArrayOf<GameObject*>* found = GameObject::FindGameObjectsWithTag(S("inventorySlot"));
    for (uintptr_t i = 0; found != nullptr && i < ScriptArrayLength(found); ++i)
        if (GameObject* object = found->Data()[i]; Object::op_Implicit(object))
            if (auto* slot = object->GetComponent<inventorySlotBehavior>())
                slots.push_back(slot);
    return slots;
}

// The order of these five strings is the save format: ItemFromRecord reads them back by position
// and loadInventory steps through the bag in fives. A weapon of rarity 3, level 10 and roll 4 that
// is no starting piece becomes "weapon", "3", "10", "4", "0". Other fields, such as the name, are
// not stored.
std::vector<std::string> Record(const item* it)
{
    return {U(it->equipType), Int(it->rarety), Int(it->itemLevel), Int(it->powerRoll), Int(it->isStartEquip)};
}

// Whole decimal numbers only: no blanks, no sign but '-', within int32.
bool ParseInt(const std::string& text, int32_t& out)
{
    // Eleven characters is the length of "-2147483648", the longest int32, so anything that passes
    // here also fits the long long below without overflow.
    if (text.empty() || text.size() > 11)
        return false;
    size_t at = text[0] == '-' ? 1 : 0;
    // A lone "-" has no digits and would otherwise be read as 0.
    if (at == text.size())
        return false;
    for (size_t i = at; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    // Eleven digits such as 99999999999 pass the length test but not this one. The output is
    // written only on success, so a refused text leaves the caller's value alone.
    if (value < INT32_MIN || value > INT32_MAX)
        return false;
    out = int32_t(value);
    return true;
}

bool IsKind(const std::string& kind)
{
    return kind == "helm" || kind == "weapon" || kind == "spellbook" || kind == "armor";
}

// The item of five saved strings, or null when they cannot be one the game
// makes: a kind of the four, rarity 1..6, a level of the eight and the base
// screen's 0, a roll of the kind's table and a flag.
item* ItemFromRecord(const std::vector<std::string>& list, size_t first)
{
    int32_t rarity = 0, level = 0, roll = 0, start = 0;
    // The subtraction is unsigned, so first must not exceed the list's size; loadInventory
    // guarantees this. The size test stands first because the later tests index up to first + 4.
    if (list.size() - first < 5 || !IsKind(list[first]) || !ParseInt(list[first + 1], rarity) || !ParseInt(list[first + 2], level) ||
        !ParseInt(list[first + 3], roll) || !ParseInt(list[first + 4], start))
        return nullptr;
    // These limits must match the rolls createRandomItem makes, or a freshly found item would be
    // dropped at the next load.
    const int32_t maxRoll = list[first] == "spellbook" ? 20 : 5;
    if (rarity < 1 || rarity > 6 || level < 0 || level > 100 || roll < 1 || roll > maxRoll || (start != 0 && start != 1))
        return nullptr;
    return item::New(S(list[first]), rarity, level, roll, start, false);
}

// Rarity 1, level 0, roll 1 and the start flag: a record of these values passes ItemFromRecord, so
// a saved starting piece can be loaded again.
item* StartingItem(const char* kind) { return item::New(S(kind), 1, 0, 1, 1, false); }

bool InScene(const char* name) { return ItemsSceneIs(name); }

Sprite* LoadSprite(const char* path)
{
    if (path == nullptr)
        return nullptr;
    return static_cast<Sprite*>(AsClassOrNull(Resources::Load(S(path), TypeOf<Sprite>()), ScriptClassSlot<Sprite>::klass));
}

// The bag slot a selection names, or null (with the reason in the log) when
// the action cannot take it: an equipment slot, a number outside the bag or
// a slot whose item is not the bag's item at its number.
inventorySlotBehavior* SelectedBagSlot(inventory* self, const char* action)
{
    // With no live selection the action ends without a log line; only the refusals below are
    // reported.
    if (!Object::op_Implicit(self->selectedItem))
        return nullptr;
    inventorySlotBehavior* slot = self->selectedItem->GetComponent<inventorySlotBehavior>();
    const int32_t count = ItemLists::Count(self->playerInventory);
    std::string reason;
    // The order of the tests matters: the slot must exist before its fields are read, and its
    // number must be in range before it indexes the bag. The last test compares pointers, so an
    // equal-looking item at that index does not count as the same one.
    if (slot == nullptr)
        reason = "the selection is no slot";
    else if (!Is(slot->whatSlotAmI, "none"))
        reason = "the selected slot is not in the bag";
    else if (slot->slotNumber < 0 || slot->slotNumber >= count)
        reason = "slot " + Int(slot->slotNumber) + " lies outside the bag of " + Int(count);
    else if (ItemLists::At(self->playerInventory, slot->slotNumber) != slot->itemInformation)
        reason = "slot " + Int(slot->slotNumber) + " no longer shows the bag's item";
    if (reason.empty())
        return slot;
    Print(std::string(action) + " refused: " + reason);
    return nullptr;
}

void SelectFollower(GameObject* object, bool on)
{
    if (auto* follower = object->GetComponent<selectionFollowerBehavior>())
        on ? follower->select() : follower->deSelect();
}
} // namespace

inventory* FindInventory()
{
    GameObject* holder = GameObject::FindGameObjectWithTag(S("inventory"));
    return Object::op_Implicit(holder) ? holder->GetComponent<inventory>() : nullptr;
}

// Gives the object usable values before Start runs. Start then replaces the bag and all four
// pieces, through either a load or a reset.
void inventory::Construct()
{
    MonoBehaviour::Construct();
    playerInventory = ItemLists::New();
    helm = StartingItem("hat");
    weapon = StartingItem("staff");
    spellbook = StartingItem("spellbook");
    armor = StartingItem("robe");
    possibleDrops = NewStringList();
    myList = NewStringList();
    maxNumberOfDrops = 7;
    slotStartLeft = -1.463f;
    scrollInputY = -0.582f;
    scrollInputHeight = 0.5f;
    distanceBetweenSlots = 0.574f;
    scrollDistThreshold = 0.05f;
    numberOfSlots = 12;
}

// Any value of dataExists other than 1, including a missing key, leads to a reset, which also
// writes the save files.
void inventory::Start()
{
    const int32_t exists = PlayerPrefs::GetInt(S("dataExists"), 0);
    Print(Int(exists) + " data exists");
    if (exists == 1)
        loadInventory();
    else
        resetInventory();
    // These repeat Construct's numbers, so a different value put into the fields between Construct
    // and Start does not last.
    slotStartLeft = -1.463f;
    scrollInputY = -0.582f;
    scrollInputHeight = 0.5f;
    inventoryActive = false;
    distanceBetweenSlots = 0.574f;
}

void inventory::Update()
{
    if (!inventoryActive)
        return;
    if (auto* slider = get_gameObject()->GetComponent<sliderBehavior>())
        slider->handleScrolling();
}

void inventory::resetInventory()
{
    Print("inventory reset");
    playerInventory = ItemLists::New();
    for (const EquipmentFile& file : kEquipmentFiles)
        this->*file.field = StartingItem(file.kind);
    // Cleared first so that a second reset does not list the seven drops twice.
    ListClear(possibleDrops);
    for (const char* drop : {"Staff", "Rod", "Helm", "Hood", "Robe", "ChestP", "Die"})
        ListAdd(possibleDrops, S(drop));
    saveInventory();
}

void inventory::loadInventory()
{
    // A record that cannot be one of the game's items never reaches the
    // equipment: the slot keeps its starting piece, which the next save
    // writes back, instead of a half-built item or a thrown load.
    for (const EquipmentFile& file : kEquipmentFiles)
    {
        std::vector<std::string> list;
        const Vx2Error error = Vx2::LoadList(file.identifier, list);
        item* loaded = nullptr;
        // The kind must also match the file: a sound weapon record inside the helm's file is
        // refused, because it would put a weapon in the helm field.
        if (error == kVx2Ok && list.size() == 5 && list[0] == file.kind)
            loaded = ItemFromRecord(list, 0);
        if (loaded == nullptr)
        {
            Print(std::string("the saved ") + file.identifier + " is missing or damaged: the starting " + file.kind + " is used");
            loaded = StartingItem(file.kind);
        }
        this->*file.field = loaded;
    }
    std::vector<std::string> list;
    const Vx2Error error = Vx2::LoadList(kBagFile, list);
    if (error != kVx2Ok)
    {
        std::string message = "the saved ";
        message.append(kBagFile).append(" is missing or damaged: the bag is empty");
        Print(message);
    }
    // myList keeps the raw strings, including those of records that are skipped below.
    ListClear(myList);
    for (const std::string& entry : list)
        ListAdd(myList, S(entry));
    playerInventory = ItemLists::New();
    // Records sit at fixed steps of five, so a damaged one costs only itself and the next is still
    // read from its proper start. With 12 strings, records start at 0 and 5 and the last 2 are
    // reported as left over.
    for (size_t i = 0; i + 5 <= list.size(); i += 5)
    {
        if (item* loaded = ItemFromRecord(list, i))
            ItemLists::Add(playerInventory, loaded);
        else
            Print("bag record " + Int(int32_t(i / 5)) + " is damaged and was skipped");
    }
    if (list.size() % 5 != 0)
        Print("the bag's last " + Int(int32_t(list.size() % 5)) + " strings make no item and were skipped");
}

// Equipment slots are the source for the equipment fields here. equipBTNclicked changes only the
// slot's item and relies on this copy to bring the new piece into the field and the file.
void inventory::saveInventory()
{
    for (inventorySlotBehavior* slot : Slots())
    {
        if (slot->itemInformation == nullptr)
            continue;
        // Both the slot and its item must be of the file's kind. Bag slots, marked "none",
        // therefore never reach a field, even when they hold an item of that kind.
        for (const EquipmentFile& file : kEquipmentFiles)
            if (Is(slot->whatSlotAmI, file.kind) && Is(slot->itemInformation->equipType, file.kind))
                this->*file.field = slot->itemInformation;
    }
    // The five files change together: an equip moves one item between the
    // bag and a slot, and a crash between two separate saves would lose it
    // or keep it twice.
    Vx2Group group;
    for (const EquipmentFile& file : kEquipmentFiles)
        group.SaveList(Record(ScriptNullCheck(this->*file.field)), file.identifier);
    // The bag is written from the list and not from the slots, in list order: three items give
    // fifteen strings.
    std::vector<std::string> bag;
    for (int32_t i = 0; i < ItemLists::Count(playerInventory); ++i)
        for (std::string& s : Record(ScriptNullCheck(ItemLists::At(playerInventory, i))))
            bag.push_back(std::move(s));
    group.SaveList(bag, kBagFile);
    // A failed commit is only logged. The items in memory keep their changes, and the next save
    // offers them again.
    if (const Vx2Error error = group.Commit())
        Print("the inventory could not be saved (error " + Int(int32_t(error)) + ")");
}

// Changes the list and the files but touches no slot, so slots already on screen do not learn of
// the new item here.
void inventory::addItemToInventory(item* theItem)
{
    ItemLists::Add(playerInventory, ScriptNullCheck(theItem));
    saveInventory();
}

// Makes an item without adding it to the bag; the caller hands it to addItemToInventory if the
// player is to keep it.
item* inventory::createRandomItem(int32_t howRare, int32_t itemLevel)
{
    static const char* const kKinds[] = {"weapon", "armor", "spellbook", "helm"};
    // The upper bound is exclusive, so the draw is 1 to 4 and the index 0 to 3.
    const char* kind = kKinds[Random::Range(1, 5) - 1];
    // The first letter is enough because "spellbook" is the only one of the four kinds that starts
    // with 's'; a new kind with that letter would need a full comparison.
    const bool book = kind[0] == 's';
    const int32_t roll = book ? Random::Range(1, 21) : Random::Range(1, 6);
    // Level 0 asks for the map's current level. The UI script's map is tried first, then the one
    // of the main camera.
    if (itemLevel == 0)
    {
        mapScreenBehavior* map = theUIscript != nullptr ? theUIscript->theMapScript : nullptr;
        if (map == nullptr)
            map = mapScreenBehavior::OfMainCamera();
        itemLevel = ScriptNullCheck(map)->currentLevel;
    }
    item* made = item::New(S(kind), howRare, itemLevel, roll, 0, false);
    Print("the item level " + Int(made->itemLevel));
    return made;
}

void inventory::inventoryOpened()
{
    inventoryActive = true;
    hideActionButtons();
    if (auto* slider = get_gameObject()->GetComponent<sliderBehavior>())
    {
        // This is the tag Slots() searches for, so the slots created next can be found by the loop
        // at the end. The slots must exist before that loop runs.
        slider->setActorTag(S("inventorySlot"));
        slider->createObjects();
    }
    if (auto* panel = get_gameObject()->GetComponent<inventoryHolderBehavior>())
    {
        SetText(panel->description, S(""));
        SetText(panel->trait, S(""));
        SetText(panel->stat, S(""));
    }
    for (inventorySlotBehavior* slot : Slots())
    {
        // The owner has to be set before setMyItem, which reads the bag and the equipment through
        // it.
        slot->inventoryScript = this;
        slot->setMyItem();
    }
}

// Only slots marked isInSlider are destroyed; the others stay for the next opening. Destroying bag
// slots before the save loses nothing, since the bag is saved from its list.
void inventory::inventoryClosed()
{
    inventoryActive = false;
    for (inventorySlotBehavior* slot : Slots())
    {
        SelectFollower(slot->get_gameObject(), false);
        if (slot->isInSlider)
            Object::DestroyNow(slot->get_gameObject());
    }
    saveInventory();
}

void inventory::itemSelected(GameObject* theItem)
{
    // While this flag is set, inventorySlotBehavior::selected ignores further taps.
    anItemIsOpen = true;
    lastSelectedItem = selectedItem;
    selectedItem = theItem;
    mapScreenBehavior* map = theUIscript != nullptr ? theUIscript->theMapScript : nullptr;
    if (map != nullptr && GetItemsHooks().hideMapButtons != nullptr)
        GetItemsHooks().hideMapButtons(map);
}

// Swaps the selected bag item with the piece in the equipment slot of its kind. Nothing is changed
// until both sides are known, so a refusal leaves the bag and slots as they were.
void inventory::equipBTNclicked()
{
    inventorySlotBehavior* chosen = SelectedBagSlot(this, "equip");
    if (chosen == nullptr)
        return;
    item* picked = chosen->itemInformation;
    // The partner is the equipment slot of the item's kind, wherever it
    // comes in the search: a bag slot of the same kind found first would
    // take the exchange and lose one item while keeping another twice.
    inventorySlotBehavior* partner = nullptr;
    for (inventorySlotBehavior* slot : Slots())
    {
        // A slot without an item is passed over, so an empty equipment slot cannot become the
        // partner: there would be no old piece to put into the bag.
        if (slot->itemInformation == nullptr || !Is(slot->itemInformation->equipType, U(picked->equipType).c_str()))
            continue;
        Print("item match found " + U(picked->equipType));
        if (partner == nullptr && slot != chosen && Is(slot->whatSlotAmI, U(picked->equipType).c_str()))
            partner = slot;
    }
    if (partner == nullptr)
    {
        Print("equip refused: no equipment slot takes " + U(picked->equipType));
        return;
    }
    const int32_t index = chosen->slotNumber;
    item* old = partner->itemInformation;
    // The old piece goes in at the same index, so the bag keeps its length and no other slot needs
    // a new number. Equipping B from A, B, C while X is worn gives A, C and then A, X, C.
    ItemLists::RemoveAt(playerInventory, index);
    ItemLists::Insert(playerInventory, index, old);
    partner->itemInformation = picked;
    chosen->itemInformation = old;
    partner->setMyVisuals();
    chosen->setMyVisuals();
    SelectFollower(partner->get_gameObject(), true);
    // The selection moves along with the item to the equipment slot, so pressing equip or sell
    // again is refused by SelectedBagSlot instead of acting on the piece that came back.
    itemSelected(partner->get_gameObject());
    saveInventory();
    if (!InScene("levelSelect") && theUIscript != nullptr)
        theUIscript->setEquipmentStats();
}

// Removes the selected bag item for good. Clearing the selection before the save means a second
// press finds nothing to sell.
void inventory::sellBTNclicked()
{
    inventorySlotBehavior* sold = SelectedBagSlot(this, "sell");
    if (sold == nullptr)
        return;
    // Gems are paid only in the map scene with a UI script present; elsewhere the item leaves the
    // bag without payment.
    const bool pays = InScene("map") && theUIscript != nullptr;
    if (pays)
        theUIscript->currentCurrency += sold->itemInformation->sellValue;
    // Read before killMe destroys the slot. When number 2 of 0 to 4 is sold, slots 3 and 4 become
    // 2 and 3; without that shift SelectedBagSlot would refuse them as no longer matching the bag.
    const int32_t number = sold->slotNumber;
    ItemLists::RemoveAt(playerInventory, number);
    sold->killMe();
    // The later slots keep their places in the row: only their bag
    // numbers follow the shorter bag.
    for (inventorySlotBehavior* slot : Slots())
        if (slot != sold && slot->slotNumber > number)
            --slot->slotNumber;
    if (auto* panel = get_gameObject()->GetComponent<inventoryHolderBehavior>())
    {
        SetText(panel->description, S(""));
        SetText(panel->trait, S(""));
        SetText(panel->stat, S(""));
    }
    hideActionButtons();
    // The sale is written at once, bag first: the gems of a sale must never
    // outlive it while the sold item stays in the saved bag.
    selectedItem = nullptr;
    saveInventory();
    if (pays)
        theUIscript->saveCurrencyAmount();
}

// The buttons are hidden by scaling them to nothing, not by deactivating them, and
// showActionButtons undoes it with the full scale.
void inventory::hideActionButtons()
{
    for (GameObject* button : {equipBTN, sellBTN})
        if (Object::op_Implicit(button))
            SetScale(button, Vector3{0.0f, 0.0f, 1.0f});
}

void inventory::showActionButtons()
{
    for (GameObject* button : {equipBTN, sellBTN})
        if (Object::op_Implicit(button))
            SetScale(button, Vector3{1.0f, 1.0f, 1.0f});
}

// Slots.

void inventorySlotBehavior::Construct()
{
    MonoBehaviour::Construct();
    // "none" marks a bag slot; an equipment slot carries one of the four kinds from
    // kEquipmentFiles instead.
    whatSlotAmI = S("none");
}

void inventorySlotBehavior::setMyItem()
{
    inventory* owner = ScriptNullCheck(inventoryScript);
    if (Is(whatSlotAmI, "none"))
    {
        // The item is fetched by positionInSlider, while equipping and selling use slotNumber. The
        // two must agree when the slot is filled, or SelectedBagSlot refuses the slot.
        itemInformation = ItemLists::At(owner->playerInventory, positionInSlider);
    }
    else
    {
        for (const EquipmentFile& file : kEquipmentFiles)
            if (Is(whatSlotAmI, file.kind))
            {
                item* equipped = owner->*file.field;
                // A missing piece, or one named "none", leaves the item the slot already had.
                if (equipped != nullptr && !Is(equipped->name, "none"))
                    itemInformation = equipped;
            }
    }
    if (itemInformation == nullptr)
        return;
    setMyVisuals();
    itemInformation->showItem = false;
}

// Redraws the slot from its current item. Without an item only the text is cleared, and the
// sprites stay as they are.
void inventorySlotBehavior::setMyVisuals()
{
    SetText(myText, S(""));
    if (itemInformation == nullptr)
        return;
    // A rarity without a background path keeps the holder's present sprite.
    if (myHolderRenderer != nullptr)
        if (const char* background = RarityBackground(itemInformation->rarety))
            myHolderRenderer->set_sprite(LoadSprite(background));
    if (myItemRenderer != nullptr)
    {
        // Spellbook pictures are found by name, so a book called "Fire" would load
        // "Sprites/spellbooks/Fire". Other kinds go through ItemPicture, and a name it does not
        // know leaves the old picture in place.
        const std::string picture =
            Is(itemInformation->equipType, "spellbook") ? "Sprites/spellbooks/" + U(itemInformation->name) : std::string();
        const char* named = ItemPicture(U(itemInformation->name).c_str());
        if (!picture.empty())
            myItemRenderer->set_sprite(LoadSprite(picture.c_str()));
        else if (named != nullptr)
            myItemRenderer->set_sprite(LoadSprite(named));
    }
}

void inventorySlotBehavior::selected()
{
    inventory* owner = inventoryScript;
    // Taps are dropped while an item is open, while a card is showing, or when the slot has no
    // owner or item yet.
    if (owner == nullptr || owner->anItemIsOpen || itemInformation == nullptr || AnItemCardIsOpen())
        return;
    GameObject* holder = GameObject::FindGameObjectWithTag(S("inventory"));
    if (auto* panel = Object::op_Implicit(holder) ? holder->GetComponent<inventoryHolderBehavior>() : nullptr)
    {
        SetText(panel->description, itemInformation->description);
        // A spellbook's trait text is built from the spell data at the item's mastery level;
        // without that data it falls back to the item's own trait text like the other kinds.
        if (Is(itemInformation->equipType, "spellbook") && owner->theSpellbookData != nullptr)
            SetText(panel->trait, owner->theSpellbookData->getSpell(itemInformation->name, itemInformation->masteryLevel, 1, true));
        else
            SetText(panel->trait, itemInformation->traitDescription);
        SetText(panel->stat, itemInformation->statDescrition);
    }
    if (Object::op_Implicit(owner->sellBTN) && GetItemsHooks().setBaseButtonText != nullptr)
        GetItemsHooks().setBaseButtonText(owner->sellBTN, S("Sell(" + Int(itemInformation->sellValue) + ")"));
    // Runs before the card is made, so the open flag is already set and another slot's tap cannot
    // start a second card.
    owner->itemSelected(get_gameObject());
    GameObject* card = InstantiateResource("itemToolTip");
    // The second argument is true for a piece in an equipment slot and false for one in the bag.
    if (auto* tip = Object::op_Implicit(card) ? card->GetComponent<toolTipBehavior>() : nullptr)
        tip->openThisItem(itemInformation, !Is(whatSlotAmI, "none"));
}

// Takes the present position as home, so the slot must already be placed. isInSlider also marks it
// for removal in inventoryClosed.
void inventorySlotBehavior::placeInSlideBar()
{
    const Vector3 here = PositionOf(get_gameObject());
    homePosX = here.x;
    homePosY = here.y;
    canDrag = true;
    isInSlider = true;
}

void inventorySlotBehavior::killMe()
{
    SelectFollower(get_gameObject(), false);
    Object::DestroyNow(get_gameObject());
}

// Icons.

void itemIconBehavior::Construct()
{
    MonoBehaviour::Construct();
    draggable = true;
    canBeClicked = true;
}

void itemIconBehavior::finishSetup()
{
    if (itemInformation != nullptr)
        SetText(myText, itemInformation->name);
}

void itemIconBehavior::disableSelect()
{
    canBeClicked = false;
    draggable = false;
}

void itemIconBehavior::killMe() { Object::DestroyNow(get_gameObject()); }

void itemIconBehavior::OnMouseDown()
{
    // waitForFinish stays set until finishedTweening, so an icon still sliding home cannot be
    // grabbed again. The tap selects it all the same.
    if (draggable && !waitForFinish)
    {
        dragging = true;
        waitForFinish = true;
    }
    select();
}

void itemIconBehavior::select()
{
    if (!canBeClicked)
        return;
    // All icons are deselected first, this one included, and only then is this one marked, which
    // keeps a single icon selected.
    ScriptArrayOf<GameObject*>* icons = GameObject::FindGameObjectsWithTag(S("items"));
    for (uintptr_t i = 0; icons != nullptr && i < ScriptArrayLength(icons); ++i)
        if (auto* icon = Object::op_Implicit(icons->Data()[i]) ? icons->Data()[i]->GetComponent<itemIconBehavior>() : nullptr)
            icon->selected = false;
    selected = true;
    GameObject* holder = GameObject::FindGameObjectWithTag(S("inventory"));
    auto* panel = Object::op_Implicit(holder) ? holder->GetComponent<inventoryHolderBehavior>() : nullptr;
    if (panel != nullptr && itemInformation != nullptr)
    {
        SetText(panel->description, itemInformation->description);
        SetText(panel->trait, itemInformation->traitDescription);
        SetText(panel->stat, itemInformation->statDescrition);
    }
}

void itemIconBehavior::Update()
{
    if (!dragging)
        return;
    Vector3 world = ScriptNullCheck(Camera::get_main())->ScreenToWorldPoint(Input::get_mousePosition());
    // The converted point carries the camera's depth; zero puts the icon back on the plane of the
    // slots.
    world.z = 0.0f;
    SetPosition(get_gameObject(), world);
}

// Looks for a slot near the drop point that takes this kind, trades places with any icon there,
// and slides home. If no slot takes it, home is still the old place and the icon returns there.
void itemIconBehavior::OnMouseUp()
{
    if (!draggable || !dragging || itemInformation == nullptr)
        return;
    // Read once, so every slot is measured from the drop point even after a new holder has started
    // a slide.
    const Vector3 here = PositionOf(get_gameObject());
    for (inventorySlotBehavior* slot : Slots())
    {
        const bool fits = Is(slot->whatSlotAmI, "none") || Is(slot->whatSlotAmI, U(itemInformation->equipType).c_str());
        if (!fits || slot->get_gameObject() == get_gameObject() || slot == myHolder)
            continue;
        const Vector3 there = PositionOf(slot->get_gameObject());
        const float dx = there.x - here.x, dy = there.y - here.y;
        // Compares squares to avoid a root; the limit is 0.0625. An offset of 0.2 and 0.1 gives
        // 0.05 and is near enough, while 0.2 and 0.2 gives 0.08 and is not.
        if (dx * dx + dy * dy >= 0.25f * 0.25f)
            continue;
        itemIconBehavior* resident = Object::op_Implicit(slot->myItem) ? slot->myItem->GetComponent<itemIconBehavior>() : nullptr;
        const bool holderIsEquipment = myHolder != nullptr && !Is(myHolder->whatSlotAmI, "none");
        // The resident would move to this icon's old slot. If that is an equipment slot of another
        // kind the trade is refused: a helm taken from the helm slot cannot change places with a
        // robe in the bag.
        if (resident != nullptr && resident->itemInformation != nullptr && holderIsEquipment &&
            !Is(resident->itemInformation->equipType, U(itemInformation->equipType).c_str()))
            continue;
        // The old holder is cleared before the resident moves in, since clearing it afterwards
        // would wipe the link the resident just made. This icon claims the slot last, replacing
        // the resident there.
        inventorySlotBehavior* previous = myHolder;
        if (previous != nullptr)
            previous->myItem = nullptr;
        if (resident != nullptr && previous != nullptr)
            resident->setMyHolder(previous);
        setMyHolder(slot);
    }
    slideHome();
}

// Links icon and slot in both directions and starts the slide there. It does not clear the former
// holder's myItem; OnMouseUp does that beforehand.
void itemIconBehavior::setMyHolder(inventorySlotBehavior* whoIsIt)
{
    myHolder = ScriptNullCheck(whoIsIt);
    const Vector3 there = PositionOf(whoIsIt->get_gameObject());
    homeX = there.x;
    homeY = there.y;
    whoIsIt->myItem = get_gameObject();
    slotNumber = whoIsIt->slotNumber;
    isEquipped = !Is(whoIsIt->whatSlotAmI, "none");
    slideHome();
}

void itemIconBehavior::slideHome()
{
    // Cleared first, because Update would otherwise keep pulling the icon to the pointer during
    // the slide.
    dragging = false;
    waitForFinish = true;
    MoveTo(get_gameObject(), homeX, homeY, 0.25f, nullptr);
    // The method is called by its name as a string, so renaming finishedTweening must be done here
    // too. The delay equals the length of the slide.
    Invoke(S("finishedTweening"), 0.25f);
}

void itemIconBehavior::finishedTweening()
{
    waitForFinish = false;
    // Sets the exact home position, so the icon does not rest slightly off if the slide has not
    // quite ended.
    SetPosition(get_gameObject(), Vector3{homeX, homeY, 0.0f});
}
