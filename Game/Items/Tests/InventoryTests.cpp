#include <gtest/gtest.h>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sys/wait.h>
#include <unistd.h>
#include "Game/Battle/UIscript.h"
#include "Game/Items/ItemsHooks.h"
#include "Game/Items/Tests/ItemsTestRoom.h"
#include "Game/Items/Vx2UserType_item.h"
#include "Game/Items/inventory.h"
#include "Game/Items/sliderBehavior.h"
#include "Libraries/Vaultkeep/Vx2.h"
#include "Platform/Host/Preferences.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "Tools/TestMain/LogCapture.h"

namespace TE = TevloEngine;

namespace
{
using Strings = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

// A list of strings under the empty tag, as the save format lays it out:
// the entry header, the list's key and element type, the count, each
// string with its length, the terminator.
Bytes ListFileBytes(const Strings& list)
{
    Bytes body = {0x53, 0xFF, 0xEE, 0xF1, 0xE9, 0xFD, 0x00};
    const uint32_t count = uint32_t(list.size());
    for (int i = 0; i < 4; ++i)
        body.push_back(uint8_t(count >> (8 * i)));
    for (const std::string& s : list)
    {
        body.push_back(uint8_t(s.size()));
        body.insert(body.end(), s.begin(), s.end());
    }
    body.push_back(0x7B);
    Bytes file = {0x7E, 0x00};
    const uint32_t length = uint32_t(body.size());
    for (int i = 0; i < 4; ++i)
        file.push_back(uint8_t(length >> (8 * i)));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

const char* const kEquipmentFiles[] = {"playerHelm", "playerWeapon", "playerSpellbook", "playerArmor"};
const char* const kKinds[] = {"helm", "weapon", "spellbook", "armor"};

Strings Join(std::initializer_list<Strings> records)
{
    Strings all;
    for (const Strings& r : records)
        all.insert(all.end(), r.begin(), r.end());
    return all;
}
} // namespace

class InventoryTest : public ItemsTestRoom
{
protected:
    // Every item the saves hold, equipment and bag, sorted: what an action
    // may move but never lose or copy.
    std::vector<Strings> AllSavedItems()
    {
        std::vector<Strings> items;
        for (const char* file : kEquipmentFiles)
            items.push_back(Load(file));
        Strings bagList = Load("playerInventory");
        for (size_t i = 0; i + 5 <= bagList.size(); i += 5)
            items.emplace_back(bagList.begin() + long(i), bagList.begin() + long(i) + 5);
        std::sort(items.begin(), items.end());
        return items;
    }
    void SaveBag(const Strings& list) { ASSERT_EQ(kVx2Ok, Vx2::SaveList(list, "playerInventory")); }
    void SaveStartingEquipment()
    {
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ(kVx2Ok, Vx2::SaveList(Strings{kKinds[k], "1", "0", "1", "1"}, kEquipmentFiles[k]));
    }
    void Select(inventorySlotBehavior* slot) { bag->selectedItem = slot->get_gameObject(); }
};

// A first start equips the starting set and writes all five files at once:
// the equipment files byte for byte, the bag as an empty list.
TEST_F(InventoryTest, AFirstStartWritesTheStartingSet)
{
    LogCapture log;
    StartInventory(false);
    EXPECT_TRUE(log.Contains("0 data exists"));
    EXPECT_TRUE(log.Contains("inventory reset"));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(ListFileBytes({kKinds[k], "1", "0", "1", "1"}), FileBytes(kEquipmentFiles[k])) << kKinds[k];
    EXPECT_EQ(ListFileBytes({}), FileBytes("playerInventory"));
    EXPECT_EQ("Mage's Hood", U(bag->helm->name));
    EXPECT_EQ("Mage's", U(bag->spellbook->name));
    EXPECT_EQ(7, ScriptNullCheck(bag->possibleDrops)->_size);
}

// Saved and loaded through the six files: the bag in order with every value
// rebuilt by the catalogue, the equipment byte for byte, the map's file
// untouched.
TEST_F(InventoryTest, RoundTripThroughTheSixFiles)
{
    const Strings nodes = {"start", "0", "0.25", "-0.4", "1", "0", "1", "0"};
    ASSERT_EQ(kVx2Ok, Vx2::SaveList(nodes, "nodeSave"));
    const Bytes nodeBytes = FileBytes("nodeSave");
    StartInventory(false);
    const Strings robe = {"armor", "3", "2", "4", "0"}, book = {"spellbook", "5", "8", "9", "0"}, hood = {"helm", "6", "7", "2", "0"};
    for (const Strings* r : {&robe, &book, &hood})
        bag->addItemToInventory(item::New(T((*r)[0].c_str()), std::stoi((*r)[1]), std::stoi((*r)[2]), std::stoi((*r)[3]), 0, true));
    EXPECT_EQ(ListFileBytes(Join({robe, book, hood})), FileBytes("playerInventory"));

    bag->playerInventory = ItemLists::New();
    bag->helm = nullptr;
    bag->loadInventory();
    ASSERT_EQ(3, ItemLists::Count(bag->playerInventory));
    const char* names[] = {"Attacker's Robe", "Fire Mage", "Charger's Hood"};
    const Strings* records[] = {&robe, &book, &hood};
    for (int32_t i = 0; i < 3; ++i)
    {
        item* it = ItemLists::At(bag->playerInventory, i);
        EXPECT_EQ(names[i], U(it->name));
        EXPECT_EQ(*records[i], Record(it));
        EXPECT_FALSE(it->showItem);
    }
    EXPECT_EQ(14.0f, ItemLists::At(bag->playerInventory, 1)->statNumberics);
    EXPECT_EQ("Mage's Hood", U(ScriptNullCheck(bag->helm)->name));

    bag->saveInventory();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(ListFileBytes({kKinds[k], "1", "0", "1", "1"}), FileBytes(kEquipmentFiles[k])) << kKinds[k];
    EXPECT_EQ(ListFileBytes(Join({robe, book, hood})), FileBytes("playerInventory"));
    EXPECT_EQ(nodeBytes, FileBytes("nodeSave"));
}

// A saved record that cannot be one of the game's items: the equipment slot
// keeps its starting piece, a bag record is skipped; both with a log line,
// and nothing is thrown or saved by the load.
TEST_F(InventoryTest, DamagedRecordsFallBackOrAreSkipped)
{
    const struct
    {
        const char* what;
        Strings helm;
    } cases[] = {
        {"another kind", {"weapon", "2", "1", "2", "0"}},
        {"rarity 7", {"helm", "7", "1", "2", "0"}},
        {"rarity 0", {"helm", "0", "1", "2", "0"}},
        {"roll 6", {"helm", "2", "1", "6", "0"}},
        {"not a number", {"helm", "2x", "1", "2", "0"}},
        {"blank", {"helm", " 2", "1", "2", "0"}},
        {"too big", {"helm", "99999999999", "1", "2", "0"}},
        {"four strings", {"helm", "2", "1", "2"}},
        {"six strings", {"helm", "2", "1", "2", "0", "0"}},
        {"start flag 2", {"helm", "2", "1", "2", "2"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SaveStartingEquipment();
        ASSERT_EQ(kVx2Ok, Vx2::SaveList(c.helm, "playerHelm"));
        const Bytes before = FileBytes("playerHelm");
        SaveBag(Join({{"armor", "3", "2", "4", "0"}, {"spellbook", "2", "1", "21", "0"}, {"weapon", "1", "1", "1", "0"}, {"helm", "1"}}));
        LogCapture log;
        bag->loadInventory();
        EXPECT_EQ("Mage's Hood", U(ScriptNullCheck(bag->helm)->name));
        EXPECT_TRUE(log.Contains("the saved playerHelm is missing or damaged"));
        EXPECT_TRUE(log.Contains("bag record 1 is damaged and was skipped"));
        EXPECT_TRUE(log.Contains("the bag's last 2 strings make no item"));
        ASSERT_EQ(2, ItemLists::Count(bag->playerInventory));
        EXPECT_EQ("Attacker's Robe", U(ItemLists::At(bag->playerInventory, 0)->name));
        EXPECT_EQ("Caster's Staff", U(ItemLists::At(bag->playerInventory, 1)->name));
        EXPECT_EQ(before, FileBytes("playerHelm"));
    }
    // Missing files: the starting set and an empty bag.
    for (const char* file : kSaveFiles)
        Vx2::Delete(file);
    LogCapture log;
    bag->loadInventory();
    EXPECT_EQ("Mage's Robe", U(ScriptNullCheck(bag->armor)->name));
    EXPECT_EQ(0, ItemLists::Count(bag->playerInventory));
    EXPECT_TRUE(log.Contains("the saved playerInventory is missing or damaged"));
}

// Equipping a bag robe puts the old robe at the same bag index; the partner
// is the robe's equipment slot even when a bag robe comes first in the
// search; slots outside the bag are refused. No item is lost or doubled.
TEST_F(InventoryTest, EquipExchangesWithTheSlotOfTheItemsKind)
{
    SaveStartingEquipment();
    SaveBag(Join({{"armor", "3", "2", "1", "0"}, {"helm", "2", "1", "3", "0"}, {"weapon", "4", "1", "2", "0"}, {"armor", "5", "2", "2", "0"},
        {"spellbook", "2", "1", "4", "0"}}));
    StartInventory(true);
    const std::vector<Strings> before = AllSavedItems();
    Script([&] { bag->inventoryOpened(); });
    // The robe's equipment slot becomes active again, after the bag slots:
    // the first robe in the search is now the bag's.
    TE::GameObject* armorSlot = EquipmentSlot("armor")->get_gameObject();
    armorSlot->SetActive(false);
    armorSlot->SetActive(true);
    std::vector<inventorySlotBehavior*> slots = BagSlots();
    ASSERT_EQ(5u, slots.size());

    Select(slots[3]);
    bag->anItemIsOpen = true;
    LogCapture log;
    Script([&] { bag->equipBTNclicked(); });
    EXPECT_TRUE(log.Contains("item match found armor"));
    EXPECT_EQ("Charger's Robe", U(ScriptNullCheck(bag->armor)->name));
    EXPECT_EQ(5, ItemLists::Count(bag->playerInventory));
    EXPECT_EQ("Mage's Robe", U(ItemLists::At(bag->playerInventory, 3)->name));
    EXPECT_EQ("Defender's Robe", U(ItemLists::At(bag->playerInventory, 0)->name));
    EXPECT_EQ((Strings{"armor", "5", "2", "2", "0"}), Load("playerArmor"));
    EXPECT_EQ(before, AllSavedItems());

    // Refused: an equipment slot, and a number outside the bag.
    Select(EquipmentSlot("helm"));
    bag->equipBTNclicked();
    slots[4]->slotNumber = 9;
    Select(slots[4]);
    bag->equipBTNclicked();
    EXPECT_TRUE(log.Contains("equip refused: the selected slot is not in the bag"));
    EXPECT_TRUE(log.Contains("equip refused: slot 9 lies outside the bag of 5"));
    EXPECT_EQ("Mage's Hood", U(bag->helm->name));
    EXPECT_EQ(before, AllSavedItems());
}

// Selling index 2 of 5 leaves 4 and renumbers the later slots, which keep
// their places in the open bag's row (the sold one leaves its place empty);
// on the map the gems are paid and, like the bag, saved at once; elsewhere
// nothing is paid; an equipment slot is never sold.
TEST_F(InventoryTest, SellRemovesOneItemAndSavesAtOnce)
{
    StartInventory(true);
    for (const char* scene : {"levelSelect", "map"})
    {
        SCOPED_TRACE(scene);
        const bool onMap = std::string(scene) == "map";
        GetItemsHooks().loadedSceneName = onMap ? +[] { return "map"; } : +[] { return "levelSelect"; };
        SaveStartingEquipment();
        SaveBag(Join({{"armor", "3", "2", "1", "0"}, {"helm", "2", "1", "3", "0"}, {"weapon", "4", "5", "2", "0"}, {"armor", "5", "2", "2", "0"},
            {"spellbook", "2", "1", "4", "0"}}));
        bag->loadInventory();
        ui->currentCurrency = 10;
        TE::PlayerPrefs::SetInt(T("currentCurrency"), 10);
        bag->inventoryOpened();
        std::vector<inventorySlotBehavior*> slots = BagSlots();
        ASSERT_EQ(5u, slots.size());

        LogCapture log;
        Select(EquipmentSlot("weapon"));
        bag->sellBTNclicked();
        EXPECT_TRUE(log.Contains("sell refused: the selected slot is not in the bag"));

        std::vector<float> xs, homes;
        for (inventorySlotBehavior* slot : slots)
        {
            xs.push_back(slot->get_transform()->get_position().x);
            homes.push_back(slot->homePosX);
        }
        sliderBehavior* strip = bag->get_gameObject()->GetComponent<sliderBehavior>();
        ASSERT_NE(strip, nullptr);
        const int32_t places = strip->numberOfSlots;
        Select(slots[2]);
        bag->sellBTNclicked();
        ASSERT_EQ(4, ItemLists::Count(bag->playerInventory));
        EXPECT_EQ(1, slots[1]->slotNumber);
        EXPECT_EQ(2, slots[3]->slotNumber);
        EXPECT_EQ(3, slots[4]->slotNumber);
        // Only the numbers change: every slot left keeps its place in the
        // row, its spot and its home, and the strip its count of places.
        for (int i : {0, 1, 3, 4})
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(i, slots[size_t(i)]->positionInSlider);
            EXPECT_FLOAT_EQ(xs[size_t(i)], slots[size_t(i)]->get_transform()->get_position().x);
            EXPECT_FLOAT_EQ(homes[size_t(i)], slots[size_t(i)]->homePosX);
        }
        EXPECT_EQ(places, strip->numberOfSlots);
        const int32_t paid = onMap ? 4 : 0; // level 5 sells for ceil(2.5) + 1
        EXPECT_EQ(10 + paid, ui->currentCurrency);
        EXPECT_EQ(10 + paid, TE::PlayerPrefs::GetInt(T("currentCurrency"), 0));
        EXPECT_EQ(Join({{"armor", "3", "2", "1", "0"}, {"helm", "2", "1", "3", "0"}, {"armor", "5", "2", "2", "0"}, {"spellbook", "2", "1", "4", "0"}}),
            Load("playerInventory"));
        bag->inventoryClosed();
        Frames(1);
        EXPECT_TRUE(BagSlots().empty());
    }
}

// The equip of a child process, killed with SIGKILL at one of the group
// commit's steps, chosen by seed: afterwards the six files hold the whole
// old inventory or the whole new one, byte for byte.
TEST_F(InventoryTest, AnEquipKilledAtAnyStepLeavesTheOldOrTheNewInventory)
{
    const Strings oldBag = Join({{"armor", "3", "2", "1", "0"}, {"helm", "2", "1", "3", "0"}, {"weapon", "4", "1", "2", "0"}});
    auto prepare = [&]() {
        SaveStartingEquipment();
        SaveBag(oldBag);
        ASSERT_EQ(kVx2Ok, Vx2::SaveList(Strings{"start", "0", "0.25", "-0.4", "1", "0", "1", "0"}, "nodeSave"));
    };
    auto snapshot = [&]() {
        std::vector<Bytes> files;
        for (const char* file : kSaveFiles)
            files.push_back(FileBytes(file));
        return files;
    };
    // The two inventories, from an equip in this process.
    prepare();
    const std::vector<Bytes> oldFiles = snapshot();
    StartInventory(true);
    bag->inventoryOpened();
    Select(BagSlots()[0]);
    bag->equipBTNclicked();
    const std::vector<Bytes> newFiles = snapshot();
    ASSERT_NE(oldFiles, newFiles);
    ASSERT_EQ(ListFileBytes({"armor", "3", "2", "1", "0"}), newFiles[3]);

    // Five files of one group: three steps each, the journal, five renames, the end.
    const int steps = 5 * 3 + 1 + 5 + 1;
    std::mt19937 random(78);
    int sawOld = 0, sawNew = 0;
    for (int kill = 0; kill < 100; ++kill)
    {
        const int killAt = 1 + int(random() % steps);
        SCOPED_TRACE(testing::Message() << "kill " << kill << " at step " << killAt);
        prepare();
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
            // The child runs its one case whichever shard of the cases the
            // parent runs: under the shard's settings it would run none.
            ::unsetenv("GTEST_TOTAL_SHARDS");
            ::unsetenv("GTEST_SHARD_INDEX");
            ::setenv("TEVLO_ITEMS_SAVE_FOLDER", m_Folder.c_str(), 1);
            ::setenv("TEVLO_ITEMS_KILL_AT", std::to_string(killAt).c_str(), 1);
            ::execl("/proc/self/exe", "items-equip-child", "--gtest_also_run_disabled_tests",
                "--gtest_filter=InventoryTest.DISABLED_EquipInAChildProcess", "--gtest_brief=1", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        // Opening the folder completes a group whose journal is in place.
        Strings any;
        Vx2::LoadList("playerHelm", any);
        const std::vector<Bytes> files = snapshot();
        const bool isOld = files == oldFiles, isNew = files == newFiles;
        EXPECT_TRUE(isOld || isNew);
        sawOld += isOld;
        sawNew += isNew;
    }
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

namespace
{
int g_KillAt = 0;
int g_Step = 0;
void KillAtStep(Vx2FileSystem::CommitStage)
{
    if (++g_Step == g_KillAt)
        ::kill(::getpid(), SIGKILL);
}
} // namespace

// The child of the test above: the same equip over the parent's folder,
// stopping itself at the given step of its commit.
TEST_F(InventoryTest, DISABLED_EquipInAChildProcess)
{
    const char* killAt = std::getenv("TEVLO_ITEMS_KILL_AT");
    ASSERT_NE(killAt, nullptr);
    StartInventory(true);
    bag->inventoryOpened();
    Select(BagSlots()[0]);
    g_KillAt = std::atoi(killAt);
    Vx2FileSystem::SetCommitHookForTesting(KillAtStep);
    bag->equipBTNclicked();
    Vx2FileSystem::SetCommitHookForTesting(nullptr);
}

namespace
{
void AppendText(Bytes& out, const std::string& text)
{
    out.push_back(uint8_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}
template<class T>
void AppendNumber(Bytes& out, T value)
{
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    out.insert(out.end(), raw, raw + sizeof(T));
}
} // namespace

// An item saved through the save library is stored field by field in the
// record's order; loaded back it keeps its type, rarity, level and roll, is
// never starting equipment, and everything else is what the item's
// constructor makes of those four (a changed sale value or name is not
// brought back).
TEST_F(InventoryTest, AnItemSavedAndLoadedKeepsTypeRarityLevelAndRoll)
{
    item* saved = item::New(T("weapon"), 3, 5, 7, 1, true);
    saved->sellValue = 99;
    saved->randomNumberHolder = 42;
    saved->name = T("Renamed Staff");
    ASSERT_EQ(kVx2Ok, Vx2::Save(saved, "savedItem"));

    Bytes fields;
    for (ScriptString* text : {saved->equipType, saved->name, saved->description})
        AppendText(fields, U(text));
    AppendNumber(fields, saved->rarety);
    AppendText(fields, U(saved->trait));
    AppendText(fields, U(saved->traitDescription));
    AppendNumber(fields, saved->traitStrength);
    AppendText(fields, U(saved->stat));
    AppendText(fields, U(saved->statDescrition));
    AppendNumber(fields, saved->statNumberics);
    for (int32_t number : {saved->itemLevel, saved->powerRoll, saved->randomNumberHolder, saved->masteryLevel, saved->sellValue, saved->isStartEquip})
        AppendNumber(fields, number);
    fields.push_back(0x7B);
    const Bytes file = FileBytes("savedItem");
    ASSERT_GE(file.size(), fields.size());
    EXPECT_EQ(fields, Bytes(file.end() - long(fields.size()), file.end()));

    item* loaded = nullptr;
    ASSERT_EQ(kVx2Ok, Vx2::Load("savedItem", loaded));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Record(loaded), (Strings{"weapon", "3", "5", "7", "0"}));
    const item* made = item::New(T("weapon"), 3, 5, 7, 0, false);
    EXPECT_EQ(U(loaded->name), U(made->name));
    EXPECT_EQ(U(loaded->trait), U(made->trait));
    EXPECT_EQ(loaded->sellValue, made->sellValue);
    EXPECT_EQ(loaded->randomNumberHolder, 7);
    EXPECT_EQ(loaded->masteryLevel, made->masteryLevel);
    EXPECT_FALSE(loaded->showItem);

    // Cut short inside a file that is whole otherwise, the record fails the
    // load and makes no item.
    Bytes cut(file.begin(), file.end() - 11);
    cut.push_back(0x7B);
    const uint32_t length = uint32_t(cut.size() - 6);
    for (int i = 0; i < 4; ++i)
        cut[size_t(2 + i)] = uint8_t(length >> (8 * i));
    ASSERT_TRUE(Vx2FileSystem::ReplaceFileContents(m_Folder + "/savedItem", cut.data(), cut.size()));
    item* none = nullptr;
    EXPECT_NE(kVx2Ok, Vx2::Load("savedItem", none));
    EXPECT_EQ(none, nullptr);
}
