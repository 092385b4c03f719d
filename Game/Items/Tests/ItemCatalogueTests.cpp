/*
 * Checks the item, price, event and dialog rules against tables of numbers worked out beforehand,
 * without running frames or a screen. The item tests build an item per row through item::New and
 * read back its fields, and the price test calls plain functions of a level or chest number. The
 * last two tests need live behaviours: one draws events from a seeded picker, and the other hands
 * a picker's amounts to a dialog that reads them by result number.
 */
#include <gtest/gtest.h>
#include <set>
#include <string>
#include "Game/Battle/Tests/BattleTestScene.h"
#include "Game/Battle/dialogBehavior.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Game/Items/eventPickerBehavior.h"
#include "Game/Items/gambleBehavior.h"
#include "Game/Items/item.h"
#include "Game/Items/shopBehavior.h"
#include "Runtime/Mono/Bindings/ScriptRandomGenerator.h"

namespace
{
// One row of the catalogue: kind, rarity, level, roll and start go into item::New, and the
// remaining fields are what the item must hold afterwards.
struct Expected
{
    const char* kind;
    // A start of 1 selects the starting piece in place of the rolled variant: a helm with roll 1
    // is "Mage's Hood" with start 1 but "Defender's Hood" with start 0.
    int32_t rarity, level, roll, start;
    const char* name;
    const char* description;
    const char* stat;
    const char* statText;
    // The number is checked apart from statText because the wording differs by piece: the starting
    // helm reads "Defense: 0", the starting robe "Defense + 0".
    float statValue;
    const char* trait;
    const char* traitText;
    float traitStrength;
    int32_t mastery, sellValue;
};
} // namespace

// Every kind's starting piece and rolled variants, with the rounding of
// halves away from zero, the mastery clamp and the sell value.
TEST(ItemCatalogue, KindsVariantsAndDerivedValues)
{
    // The c in the notes below is (rarity + 2 * level) * 1.5, so rarity 3 at level 4 gives 11 *
    // 1.5 = 16.5. The rolled staffs fit 1.1 * c (18.15 -> 18), and the books, except the Fire Mage
    // of roll 9, fit c / 2 (8.25 -> 8). A change to either factor or to the rounding shows first
    // in the rows that land on a half.
    const Expected cases[] = {
        // The starting set, made at level 0 and rarity 1.
        {"helm", 1, 0, 1, 1, "Mage's Hood", "Mage's Hood: It covers your head...", "Defense", "Defense: 0", 0, "No trait", "", 0, 1, 1},
        {"armor", 1, 0, 1, 1, "Mage's Robe", "Mage's Robe: a fashionable robe", "Defense", "Defense + 0", 0, "No trait", "", 0, 1, 1},
        {"weapon", 1, 0, 1, 1, "Mage's Staff", "Mage's Staff it has a crystal and everything", "Damage", "Damage + 0", 0, "No trait", "",
            0, 1, 1},
        {"spellbook", 1, 0, 1, 1, "Mage's", "Mage's spellbook of the novice", "Damage", "Damage + 1", 1, "No trait",
            "No trait: nothing special", 1, 1, 1},
        // Rarity 3, level 4: c = 16.5.
        {"helm", 3, 4, 1, 0, "Defender's Hood", "Defender's Hood: A protective hood", "Defense", "Defense + 7", 7, "DefenderHood",
            "On Re-Roll: + 7 Def", 7, 3, 3},
        {"helm", 3, 4, 4, 0, "Attacker's Hood", "Attacker's Hood: a dangerous looking hood", "Defense", "Defense + 7", 7,
            "AttackerHood", "On Re-Roll: deal 7 Damage", 7, 3, 3},
        {"armor", 3, 4, 3, 0, "Medics's Robe", "Medics's Robe: a robe worn for medical purposes", "Defense", "Defense + 7", 7,
            "MedicRobe", "No Re-Roll bonus: gain 13 Health", 13, 3, 3},
        {"armor", 3, 4, 5, 0, "Null's Robe", "Null's Robe: a non-magical robe", "Defense", "Defense + 7", 7, "No trait", "", 7, 3, 3},
        {"weapon", 3, 4, 4, 0, "Roller's Staff", "Roller's Staff: a staff that can change fate", "Damage", "Damage + 18", 18, "Roller",
            "10% chance to gain 7 mana on a roll", 7, 3, 3},
        {"spellbook", 3, 4, 1, 0, "Prophet", "Prophet spellbook of the acolyte", "Damage", "Damage + 8", 8, "No trait",
            "No trait: nothing special", 4, 3, 3},
        // Halves: (1 + 2*2) * 1.5 = 7.5 gives staff 8.25 -> 8; c = 15 gives 16.5 -> 17.
        {"weapon", 4, 3, 2, 0, "Brawler's Staff", "Brawler's Staff: for physical types", "Damage", "Damage + 17", 17, "Brawler",
            "Bonus 6 Damage when not casting", 6, 3, 3},
        // Mastery clamped to 5 at rarity 6, level 10; the second Fire Mage's damage.
        {"spellbook", 6, 10, 20, 0, "Slar", "Slar spellbook of the master", "Damage", "Damage + 20", 20, "No trait",
            "No trait: nothing special", 10, 5, 6},
        {"spellbook", 5, 8, 9, 0, "Fire Mage", "Fire Mage spellbook of the master", "Damage", "Damage + 14", 14, "No trait",
            "No trait: nothing special", 8, 5, 5},
        {"spellbook", 5, 8, 5, 0, "Fire Mage", "Fire Mage spellbook of the master", "Damage", "Damage + 16", 16, "No trait",
            "No trait: nothing special", 8, 5, 5},
        // c = 3 gives book damage 1.5 -> 2; level 1 sells for 2.
        {"spellbook", 2, 0, 13, 0, "Weapon Master", "Weapon Master spellbook of the novice", "Damage", "Damage + 2", 2, "No trait",
            "No trait: nothing special", 0, 1, 1},
    };
    for (const Expected& e : cases)
    {
        // The checks below are the same lines for each row, so the trace is what tells which row
        // failed.
        SCOPED_TRACE(std::string(e.kind) + " roll " + std::to_string(e.roll) + " rarity " + std::to_string(e.rarity));
        item* it = item::New(T(e.kind), e.rarity, e.level, e.roll, e.start, false);
        EXPECT_EQ(e.name, U(it->name));
        EXPECT_EQ(e.description, U(it->description));
        EXPECT_EQ(e.stat, U(it->stat));
        EXPECT_EQ(e.statText, U(it->statDescrition));
        // Exact comparison of floats works here because the stats and trait strengths in the table
        // are whole numbers after rounding.
        EXPECT_EQ(e.statValue, it->statNumberics);
        EXPECT_EQ(e.trait, U(it->trait));
        EXPECT_EQ(e.traitText, U(it->traitDescription));
        EXPECT_EQ(e.traitStrength, it->traitStrength);
        EXPECT_EQ(e.mastery, it->masteryLevel);
        EXPECT_EQ(e.sellValue, it->sellValue);
        // The level and the roll are each stored in two fields, and both copies must match what
        // was passed in.
        EXPECT_EQ(e.level, it->itemLevel);
        EXPECT_EQ(e.level, it->foundOnThisLevel);
        EXPECT_EQ(e.roll, it->powerRoll);
        EXPECT_EQ(e.roll, it->randomNumberHolder);
    }
    // The halves of the mastery: rarity + 2 * level = 10 gives 2.5 -> 3.
    EXPECT_EQ(3, item::New(T("helm"), 2, 4, 1, 0, false)->masteryLevel);
    // With rarity held at 1, the sell values fit 1 + level / 2 with halves rounded up: level 1
    // gives 1.5 -> 2, level 2 gives 2 and level 3 gives 2.5 -> 3.
    for (int level : {1, 2, 3})
        EXPECT_EQ(level == 3 ? 3 : 2, item::New(T("helm"), 1, level, 1, 0, false)->sellValue) << level;
}

// The inventory's placeholder kinds and rolls outside the tables keep the
// common fields only.
TEST(ItemCatalogue, OtherKindsAndRollsHaveNoNameStatOrTrait)
{
    // The rows miss in different ways: unknown kinds, "Helm" because kinds match by exact case,
    // and rolls just outside a table, such as 0 for a weapon or 21 for a book, whose roll 20 still
    // has a name.
    const struct
    {
        const char* kind;
        int32_t roll;
    } cases[] = {{"hat", 1}, {"staff", 2}, {"robe", 3}, {"Helm", 1}, {"helm", 6}, {"weapon", 0}, {"spellbook", 21}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.roll));
        item* it = item::New(T(c.kind), 2, 3, c.roll, 0, true);
        EXPECT_EQ(nullptr, it->name);
        EXPECT_EQ(nullptr, it->stat);
        EXPECT_EQ(nullptr, it->trait);
        // Rarity 2 and level 3 still yield the derived values: mastery (2 + 2 * 3) / 4 = 2, and
        // sell value 1 + 1.5 = 2.5 -> 3.
        EXPECT_EQ(2, it->rarety);
        EXPECT_EQ(3, it->itemLevel);
        EXPECT_EQ(2, it->masteryLevel);
        EXPECT_EQ(3, it->sellValue);
        EXPECT_TRUE(it->showItem);
    }
}

// The shop's prices, the table's paid roll and its goal windows.
TEST(ItemPrices, ShopAndGambleTables)
{
    // The item price is 6 + 4 * level, so level 5 costs 26. Refill and re-roll share (level + 1) /
    // 2 in whole numbers: levels 3 and 4 both cost 2.
    const struct
    {
        int32_t level, refill, item, reroll;
    } levels[] = {{1, 1, 10, 1}, {2, 1, 14, 1}, {3, 2, 18, 2}, {4, 2, 22, 2}, {5, 3, 26, 3}, {8, 4, 38, 4}};
    for (const auto& l : levels)
    {
        EXPECT_EQ(l.refill, ShopRefillPrice(l.level)) << l.level;
        EXPECT_EQ(l.item, ShopItemPrice(l.level)) << l.level;
        EXPECT_EQ(l.reroll, GambleRerollCost(l.level)) << l.level;
    }
    // A width is the window's high end minus its low end, and both ends win, so the first chest's
    // 4 covers five totals and the sixth chest's 1 covers two.
    const int32_t widths[] = {4, 3, 3, 2, 2, 1};
    for (int32_t chest = 1; chest <= 6; ++chest)
        EXPECT_EQ(widths[chest - 1], GambleWindowWidth(chest)) << chest;
    // Past the sixth chest the function must still answer, with a width of 0.
    EXPECT_EQ(0, GambleWindowWidth(7));
}

class EventPickerTest : public BattleTestScene
{
};

// Eight picks take each number once; the ninth starts a new round instead
// of waiting for a number that cannot come.
TEST_F(EventPickerTest, NinePicksWithoutRepeatsInARound)
{
    const std::string first = "You open a Door. A ceiling mounted axe drops towards you, but:";
    for (int32_t seed : {1, 78, 4242})
    {
        SCOPED_TRACE(seed);
        // Seeding before the picks makes each sequence repeatable, so a failure under one seed can
        // be run again.
        SeedScriptRandomGenerator(uint32_t(seed));
        // Each seed gets a new picker and an empty set, so the count of visited numbers starts
        // from nothing.
        eventPickerBehavior* picker = Add<eventPickerBehavior>(Make("eventPicker"));
        std::set<int32_t> seen;
        for (int pick = 1; pick <= 9; ++pick)
        {
            picker->findRandomEvent();
            const int32_t n = picker->selectedEventNumber;
            // These are ASSERTs because the row worked out below means nothing for a number
            // outside 1 to 8.
            ASSERT_GE(n, 1);
            ASSERT_LE(n, 8);
            if (pick <= 8)
            {
                // insert reports false in second when the number is already in the set, which is
                // how a repeat within the round is caught.
                EXPECT_TRUE(seen.insert(n).second) << "number " << n << " twice";
                EXPECT_EQ(pick, picker->VisitedCount());
            }
            else
            {
                // The ninth pick drops the eight visited numbers and then counts itself, hence 1
                // and not 0 or 9.
                EXPECT_EQ(1, picker->VisitedCount());
            }
            // Events 5 to 8 repeat 1 to 4, start points within their ranges.
            const int32_t row = (n - 1) % 4 + 1;
            // The row folds the eight numbers onto four: 5 gives 4 % 4 + 1 = 1 and 8 gives 7 % 4 +
            // 1 = 4. As a full round visits every number, each row is checked twice per seed.
            if (row == 1)
            {
                EXPECT_EQ(first, U(picker->eventDescription));
            }
            if (row == 3)
            {
                EXPECT_EQ(8, picker->result3StartPoint);
            }
            if (row == 4)
            {
                EXPECT_TRUE(picker->result2StartPoint == 2 || picker->result2StartPoint == 3) << picker->result2StartPoint;
                EXPECT_EQ("gainHealth", U(picker->result2Reward));
                EXPECT_EQ(4.0f, picker->reward2NumbericsSecondary);
            }
            // The strict comparison keeps at least one value between the start of result 2 and
            // that of result 3, whichever start points were drawn.
            EXPECT_LT(picker->result2StartPoint, picker->result3StartPoint);
            EXPECT_LE(picker->result3StartPoint, 12);
        }
        // Eight different numbers, all within 1 to 8, mean that none was left out.
        EXPECT_EQ(8u, seen.size());
    }
}

// The dialog's secondary award is the one of the highlighted result, with
// the picker's amount for that result; a result outside 1..3 leaves both.
TEST_F(EventPickerTest, TheSecondaryAwardFollowsTheHighlightedResult)
{
    eventPickerBehavior* picker = Add<eventPickerBehavior>(Make("eventPicker"));
    // The amounts are set by hand and no event is picked, so the test does not depend on the
    // random generator. All three differ, so reading the wrong result's amount shows.
    picker->reward1NumbericsSecondary = 0.3f;
    picker->reward2NumbericsSecondary = 4.0f;
    picker->reward3NumbericsSecondary = 0.25f;
    dialogBehavior* dialog = Add<dialogBehavior>(Make("dialog"));
    dialog->eventPicker = picker;
    dialog->result1SecondaryAward = T("loseHealth");
    dialog->result2SecondaryAward = T("gainHealth");
    dialog->result3SecondaryAward = T("gainMaxMana");
    // The order of the rows matters, since they share one dialog. Results 0 and 4 come after 3 and
    // expect its "gainMaxMana" and 0.25 to be still there; placed after row 1, they would have to
    // expect "loseHealth" and 0.3.
    const struct
    {
        int32_t result;
        const char* award;
        float amount;
    } cases[] = {{1, "loseHealth", 0.3f}, {2, "gainHealth", 4.0f}, {3, "gainMaxMana", 0.25f}, {0, "gainMaxMana", 0.25f}, {4, "gainMaxMana", 0.25f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.result);
        dialog->currentResult = c.result;
        dialog->setRewardInformationSecondary();
        EXPECT_EQ(c.award, U(dialog->theAward));
        EXPECT_FLOAT_EQ(c.amount, dialog->spellNumberics);
    }
}
