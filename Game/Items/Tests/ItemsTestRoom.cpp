/*
 * Builds a headless inventory scene before each test and takes it down again afterwards. SetUp
 * clears the preferences, settles the save folder, then makes the scene objects and wires their
 * pointers to one another by hand. No inventory data exists until a test calls StartInventory,
 * which sets the load-or-reset flag and runs a frame so that the scripts can start. The remaining
 * helpers find slots by tag or kind and turn items and save files into plain strings and bytes for
 * comparison. TearDown has to undo the process-wide state: the items hooks, the Vaultkeep settings
 * and the preferences.
 */
#include "Game/Items/Tests/ItemsTestRoom.h"
#include <cstdlib>
#include "Game/Battle/UIscript.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Game/Items/ItemsHooks.h"
#include "Game/Items/inventory.h"
#include "Game/Items/sliderBehavior.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Game/Screens/PresentationBehaviours.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Libraries/Vaultkeep/Vx2.h"
#include "Platform/Host/Preferences.h"
#include "Runtime/Objects/TagManager.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"

namespace TE = TevloEngine;

const char* const kSaveFiles[6] = {"playerHelm", "playerWeapon", "playerSpellbook", "playerArmor", "playerInventory", "nodeSave"};

void ItemsTestRoom::SetUp()
{
    BattleTestScene::SetUp();
    // Clears what an earlier test left, before a script of this scene can read it.
    GetPreferenceStore().DeleteAll();
    const char* root = std::getenv("TEVLO_TEST_TMP");
    std::string base = root ? root : "/tmp";
    Vx2FileSystem::CreateFolder(base);
    // A folder named by the environment is used as it stands and is kept after the test: TearDown
    // checks the same variable before deleting.
    if (const char* given = std::getenv("TEVLO_ITEMS_SAVE_FOLDER"))
    {
        m_Folder = given;
    }
    else
    {
        std::string pattern = base + "/items-XXXXXX";
        // mkdtemp writes the unique name over the X's in place, so it needs a writable,
        // null-terminated buffer rather than the string's constant data.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        m_Folder = ::mkdtemp(buffer.data());
    }
    Vx2GlobalSettings::ResetToBuiltInDefaults();
    Vx2GlobalSettings::persistentDataPath = m_Folder;
    GetItemsHooks().loadedSceneName = [] { return "levelSelect"; };

    TE::GameObject* camera = Make("CameraAndLoop");
    AddEngine(camera, "Camera");
    SetTag(camera, "MainCamera");
    map = Add<mapScreenBehavior>(camera);
    // A stand-in that lends the level, as on levelSelect: it never starts.
    map->set_enabled(false);
    map->currentLevel = 3;
    // The combat display only lends its numbers here: it never starts.
    TE::GameObject* hud = Make("UI");
    hud->SetActive(false);
    ui = Add<UIscript>(hud);
    ui->theMapScript = map;
    map->theUIscript = ui;

    TE::GameObject* holder = Make("inventoryScreen");
    SetTag(holder, "inventory");
    bag = Add<inventory>(holder);
    Add<sliderBehavior>(holder);
    panel = Add<inventoryHolderBehavior>(holder);
    panel->description = Add<Glyx::Glyphwell>(Make("description", holder));
    panel->stat = Add<Glyx::Glyphwell>(Make("stat", holder));
    panel->trait = Add<Glyx::Glyphwell>(Make("trait", holder));
    bag->theUIscript = ui;
    ui->theInventoryScript = bag;
    // This order is the order of `equipment`: the drag test places entry 0, the helm, at x -0.6
    // and entry 3, the armor, at x 0.6.
    for (const char* kind : {"helm", "weapon", "spellbook", "armor"})
    {
        TE::GameObject* object = Make((std::string(kind) + "Slot").c_str());
        // Equipment and bag slots share this tag, which is why BagSlots also checks isInSlider.
        SetTag(object, "inventorySlot");
        inventorySlotBehavior* slot = Add<inventorySlotBehavior>(object);
        slot->whatSlotAmI = T(kind);
        Add<selectionFollowerBehavior>(object);
        equipment.push_back(slot);
    }
    TE::GameObject* slotPrefab = Prefab("inventorySlot");
    SetTag(slotPrefab, "inventorySlot");
    Add<inventorySlotBehavior>(slotPrefab);
    Add<selectionFollowerBehavior>(slotPrefab);
    Add<toolTipBehavior>(Prefab("itemToolTip"));
    Add<selectorBehavior>(Prefab("selector"));
}

void ItemsTestRoom::TearDown()
{
    // The base class goes first, so that whatever runs while it closes still finds the hooks and
    // the save folder in place.
    BattleTestScene::TearDown();
    GetItemsHooks() = ItemsHooks();
    if (std::getenv("TEVLO_ITEMS_SAVE_FOLDER") == nullptr)
        Vx2FileSystem::DeleteRecursively(m_Folder);
    Vx2GlobalSettings::ResetToBuiltInDefaults();
    Vx2GlobalSettings::persistentDataPath.clear();
    GetPreferenceStore().DeleteAll();
}

void ItemsTestRoom::StartInventory(bool dataExists)
{
    TE::PlayerPrefs::SetInt(T("dataExists"), dataExists ? 1 : 0);
    Frames(1);
}

std::vector<inventorySlotBehavior*> ItemsTestRoom::BagSlots()
{
    std::vector<inventorySlotBehavior*> slots;
    ScriptArrayOf<TE::GameObject*>* found = TE::GameObject::FindGameObjectsWithTag(T("inventorySlot"));
    // The result keeps the order of the tag search; a test that needs places sorts by
    // positionInSlider, as PlacesX does.
    for (uintptr_t i = 0; found != nullptr && i < ScriptArrayLength(found); ++i)
        if (auto* slot = found->Data()[i]->GetComponent<inventorySlotBehavior>(); slot != nullptr && slot->isInSlider)
            slots.push_back(slot);
    return slots;
}

inventorySlotBehavior* ItemsTestRoom::EquipmentSlot(const char* kind)
{
    // An unknown kind gives null, which callers must check before use.
    for (inventorySlotBehavior* slot : equipment)
        if (U(slot->whatSlotAmI) == kind)
            return slot;
    return nullptr;
}

std::vector<std::string> ItemsTestRoom::Record(const item* it)
{
    return {U(it->equipType), std::to_string(it->rarety), std::to_string(it->itemLevel), std::to_string(it->powerRoll),
        std::to_string(it->isStartEquip)};
}

std::vector<std::string> ItemsTestRoom::Load(const char* identifier)
{
    std::vector<std::string> list;
    // A failed load marks the test as failed but does not stop it; the caller still gets whatever
    // the list holds.
    EXPECT_EQ(kVx2Ok, Vx2::LoadList(identifier, list)) << identifier;
    return list;
}

std::vector<uint8_t> ItemsTestRoom::FileBytes(const char* identifier) const
{
    Vx2Bytes bytes;
    int error = 0;
    Vx2FileSystem::ReadWholeFile(m_Folder + "/" + identifier, bytes, error);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
