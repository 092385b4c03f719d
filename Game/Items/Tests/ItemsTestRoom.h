#pragma once
#include <string>
#include <vector>
#include "Game/Battle/Tests/BattleTestScene.h"

struct inventory;
struct inventorySlotBehavior;
struct inventoryHolderBehavior;
struct mapScreenBehavior;
struct UIscript;
struct item;

// A headless inventory screen: the map's camera and combat display, the
// object tagged "inventory" with its strip and panel, the four equipment
// slots of the scene and the prefabs the screen makes, over a fresh save
// folder and empty preferences.
class ItemsTestRoom : public BattleTestScene
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the inventory's start (load or reset) through one frame.
    void StartInventory(bool dataExists);
    // The bag slots the open screen shows, in bag order.
    std::vector<inventorySlotBehavior*> BagSlots();
    inventorySlotBehavior* EquipmentSlot(const char* kind);
    // The five strings of an item as the save files hold them.
    static std::vector<std::string> Record(const item* it);
    std::vector<std::string> Load(const char* identifier);
    std::vector<uint8_t> FileBytes(const char* identifier) const;

    std::string m_Folder;
    mapScreenBehavior* map = nullptr;
    UIscript* ui = nullptr;
    inventory* bag = nullptr;
    inventoryHolderBehavior* panel = nullptr;
    std::vector<inventorySlotBehavior*> equipment;
};

// The six save files of the game, in one list.
extern const char* const kSaveFiles[6];
