/*
 * Checks the combat arithmetic as plain function calls, with no battle scene: damage through
 * defence, enemy growth, the enemy type for a level, spell magnitudes and the faces of the spell
 * books. Rows with known results pin the rules down, and damage and growth are also swept over a
 * wide grid against a second calculation, ExpectedDealt and ExpectedScaling. That second
 * calculation has to round at the same points as the rules, because most differences would show up
 * as a single point. The tests share constant tables and no changing state, so they can run in any
 * order.
 */
#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <string>
#include <vector>
#include "Game/Battle/CombatRules.h"
#include "Tools/GameExpectations/GameExpectations.h"

using namespace CombatRules;

namespace
{
using GameExpectations::RoundHalfAway;
// The hurt as the combat rules write it.
int32_t ExpectedDealt(int32_t amount, int32_t defence) { return GameExpectations::DealtBeforeMinimum(amount, defence); }
} // namespace

// Each row goes through both steps, first the rounding of the defence sum and then the formula.
// The row with 0.5 shows why the order matters: the sum becomes 1, and an amount of 1 against 1
// floors to 0.
TEST(CombatRules, HurtThroughDefenceMatchesTheWorkedExamples)
{
    struct Case
    {
        int32_t amount;
        float defenceSum;
        // The result before a hit is raised to its minimum of one point, so 0 is a proper value
        // here, as for 1 against 30.
        int32_t dealtBeforeMinimum;
    };
    const Case cases[] = {
        {10, 0.0f, 10},
        {10, 5.0f, 7},
        {10, 10.0f, 6},
        {1, 30.0f, 0},
        // A negative defence raises the damage: 24.999998 floors to 24.
        {10, -10.0f, 24},
        // 2.5 and -2.5 round away from zero before the formula.
        {10, 2.5f, ExpectedDealt(10, 3)},
        {10, -2.5f, ExpectedDealt(10, -3)},
        {1, 0.5f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DealtBeforeMinimum(c.amount, RoundedDefence(c.defenceSum)), c.dealtBeforeMinimum)
            << c.amount << " against " << c.defenceSum;
    // The rounding on its own: halves move away from zero on both sides, and anything below a
    // half, such as 0.49, gives no defence.
    EXPECT_EQ(RoundedDefence(2.5f), 3);
    EXPECT_EQ(RoundedDefence(-2.5f), -3);
    EXPECT_EQ(RoundedDefence(0.49f), 0);
}

// The defence goes in as a whole number, so RoundedDefence plays no part. The range starts at -12
// to cover the branch where a negative defence raises the damage.
TEST(CombatRules, HurtOverAGridOfAmountsAndDefences)
{
    // The amounts run 1, 8, 15 up to 295, each against 73 defences. ASSERT ends the test at the
    // first mismatch, so one wrong formula does not print thousands of failures.
    for (int32_t amount = 1; amount <= 300; amount += 7)
        for (int32_t defence = -12; defence <= 60; ++defence)
            ASSERT_EQ(DealtBeforeMinimum(amount, defence), ExpectedDealt(amount, defence)) << amount << " against " << defence;
}

namespace
{
// The worked examples depend on these numbers: 3.5 is the health per level, 0.2 the health per
// room and 0.02 the defence per room. Changing one means working out the literal results again.
const Growth kRolled{3.5f, 0.2f, 1.0f, 0.2f, 0.5f, 0.02f};

// Rounds three times for each value: the base, then the growth by rooms, then the growth by level.
// Each step starts from the rounded result of the one before. For Goo with base health 4, level 3
// and 9 rooms, 4 x 2.8 = 11.2 becomes 11, and 11 x 11.5 becomes 127; rounding just once at the end
// would give 129.
ScaledEnemy ExpectedScaling(float h0, float d0, float e0, const Growth& g, int32_t L, int32_t n, bool boss)
{
    // The integer division adds an extra step at every third level: level 1 gives 0, level 2 gives
    // 1, level 3 gives 3, level 6 gives 7 and level 8 gives 9. At level 1 the level growth is
    // therefore a factor of one.
    const int32_t k = L + L / 3 - 1;
    ScaledEnemy e;
    e.health = RoundHalfAway(h0);
    e.health = RoundHalfAway(float(e.health) * (g.healthPerNode * float(n) + 1.0f));
    // The boss factor comes after the last rounding, so boss health is a multiple of three: 127 x
    // 3 = 381. Tripling 126.5 first would round to 380.
    e.health = RoundHalfAway(float(e.health) * (g.healthPerLevel * float(k) + 1.0f)) * (boss ? 3 : 1);
    e.damage = RoundHalfAway(d0);
    e.damage = RoundHalfAway(float(e.damage) * (g.damagePerNode * float(n) + 1.0f));
    e.damage = RoundHalfAway(float(e.damage) * (g.damagePerLevel * float(k) + 1.0f));
    e.defense = RoundHalfAway(e0);
    e.defense = RoundHalfAway(float(e.defense) * (g.defensePerNode * float(n) + 1.0f));
    // Defence grows with the plain level less one, not with k. A Demon on level 8 with 2 left
    // after the room step gets 2 x 4.5 = 9; with k it would get 11.
    e.defense = RoundHalfAway(float(e.defense) * (g.defensePerLevel * float(L - 1) + 1.0f));
    return e;
}
} // namespace

TEST(CombatRules, EnemyScalingMatchesTheWorkedExamples)
{
    struct Case
    {
        const char* type;
        bool boss;
        int32_t level, rooms;
        int32_t health, damage, defense;
    };
    const Case cases[] = {
        {"Skeleton", false, 1, 0, 5, 3, 0},
        {"Ghost", false, 1, 3, 5, 5, 0},
        // 11 x 11.5 = 126.5 rounds to 127, tripled for the boss; damage is not tripled.
        {"Goo", true, 3, 9, 381, 24, 0},
        {"Demon", true, 8, 10, 2049, 240, 9},
        // Defence grows by 2 % of the base per room: 10.5 rounds up to 11.
        {"Armor", false, 6, 12, ExpectedScaling(6, 5, 2, kRolled, 6, 12, false).health, 0, 7},
        {"Armor", false, 6, 13, ExpectedScaling(6, 5, 2, kRolled, 6, 13, false).health, 0, 11},
    };
    for (const Case& c : cases)
    {
        const EnemyType* type = FindEnemyType(c.type);
        // Ends the test before the base values are read through a null pointer.
        ASSERT_NE(type, nullptr);
        // A negative boss value means the type has none of its own and the ordinary value applies.
        // A Goo boss does have its own damage of 2: 2 x 2.8 rounds to 6, and 6 x 4 gives the 24 in
        // the table.
        const float h = c.boss && type->bossHealth >= 0 ? type->bossHealth : type->health;
        const float d = c.boss && type->bossDamage >= 0 ? type->bossDamage : type->damage;
        const float e = c.boss && type->bossDefense >= 0 ? type->bossDefense : type->defense;
        const ScaledEnemy scaled = ScaleEnemy(h, d, e, kRolled, c.level, c.rooms, c.boss);
        EXPECT_EQ(scaled.health, c.health) << c.type << " level " << c.level << " room " << c.rooms;
        // A damage of 0 in a row means it is not compared. The two Armor rows use this, since they
        // are there for the defence: 12 rooms give 2.48, rounded to 2 and then 7, while 13 rooms
        // give 2.52, rounded to 3 and then 11.
        if (c.damage != 0)
        {
            EXPECT_EQ(scaled.damage, c.damage) << c.type;
        }
        EXPECT_EQ(scaled.defense, c.defense) << c.type << " room " << c.rooms;
    }
}

// Compares 5376 combinations with ExpectedScaling. The ordinary base values go in even when boss
// is true, so here the flag accounts for the tripled health and nothing else.
TEST(CombatRules, EnemyScalingOverEveryTypeLevelAndRoom)
{
    const char* const types[] = {"Skeleton", "Ghost", "Goo", "Ogre", "Mummy", "Ghoul", "Armor", "Demon"};
    // Differs from kRolled in all six values, so a rate fixed inside ScaleEnemy instead of taken
    // from its argument would fail for one of the two sets.
    const Growth construction{0.5f, 0.1f, 0.3f, 0.1f, 0.2f, 0.05f};
    for (const Growth& growth : {kRolled, construction})
        for (const char* name : types)
            for (bool boss : {false, true})
                for (int32_t level = 1; level <= 8; ++level)
                    for (int32_t rooms = 0; rooms <= 20; ++rooms)
                    {
                        const EnemyType* type = FindEnemyType(name);
                        ASSERT_NE(type, nullptr) << name;
                        const ScaledEnemy got = ScaleEnemy(type->health, type->damage, type->defense, growth, level, rooms, boss);
                        const ScaledEnemy want =
                            ExpectedScaling(type->health, type->damage, type->defense, growth, level, rooms, boss);
                        ASSERT_EQ(got.health, want.health) << name << " " << level << " " << rooms;
                        ASSERT_EQ(got.damage, want.damage) << name << " " << level << " " << rooms;
                        ASSERT_EQ(got.defense, want.defense) << name << " " << level << " " << rooms;
                    }
}

TEST(CombatRules, EnemyTypesByLevelAndTheirTables)
{
    // One row per level, starting at level 1. The columns are the type for a second argument of 1,
    // the type for 2, and the boss.
    const char* const table[8][3] = {{"Skeleton", "Ghost", "Skeleton"}, {"Ghost", "Goo", "Ghost"}, {"Goo", "Ogre", "Goo"},
        {"Mummy", "Ogre", "Ogre"}, {"Mummy", "Ghoul", "Mummy"}, {"Armor", "Ghoul", "Ghoul"}, {"Armor", "Demon", "Armor"},
        {"Ghoul", "Demon", "Demon"}};
    for (int32_t level = 1; level <= 8; ++level)
    {
        EXPECT_STREQ(EnemyTypeOnLevel(level, 1, false), table[level - 1][0]);
        EXPECT_STREQ(EnemyTypeOnLevel(level, 2, false), table[level - 1][1]);
        EXPECT_STREQ(EnemyTypeOnLevel(level, 1, true), table[level - 1][2]);
        // For a boss the second argument makes no difference, so both calls expect the third
        // column.
        EXPECT_STREQ(EnemyTypeOnLevel(level, 2, true), table[level - 1][2]);
    }
    // Levels outside 1 to 8 and unknown names give a null pointer, which callers have to check
    // before use.
    EXPECT_EQ(EnemyTypeOnLevel(0, 1, false), nullptr);
    EXPECT_EQ(EnemyTypeOnLevel(9, 1, true), nullptr);
    EXPECT_EQ(FindEnemyType("Slime"), nullptr);

    struct Base
    {
        const char* name;
        float health, damage, defense;
        // These are the values a boss ends up with after the fallback to the ordinary ones, not
        // the stored fields, which may be negative.
        float bossHealth, bossDamage, bossDefense;
        int32_t secondTier;
    };
    const Base bases[] = {{"Skeleton", 5, 3, 0, 5, 3, 0, 2}, {"Ghost", 3, 3, 0, 3, 3, 0, 2}, {"Goo", 4, 3, 0, 4, 2, 0, 3},
        {"Ogre", 5, 3, 0, 5, 3, 0, 4}, {"Mummy", 7, 4, 0, 7, 4, 0, 4}, {"Ghoul", 5, 7, 2, 5, 6, 1, 4},
        {"Armor", 6, 5, 2, 8, 6, 2, 6}, {"Demon", 5, 8, 2, 7, 8, 2, 5}};
    for (const Base& b : bases)
    {
        const EnemyType* t = FindEnemyType(b.name);
        ASSERT_NE(t, nullptr);
        // Exact comparison of floats works here because the base values are small whole numbers,
        // which a float holds exactly.
        EXPECT_EQ(t->health, b.health) << b.name;
        EXPECT_EQ(t->damage, b.damage) << b.name;
        EXPECT_EQ(t->defense, b.defense) << b.name;
        EXPECT_EQ(t->bossHealth >= 0 ? t->bossHealth : t->health, b.bossHealth) << b.name;
        EXPECT_EQ(t->bossDamage >= 0 ? t->bossDamage : t->damage, b.bossDamage) << b.name;
        EXPECT_EQ(t->bossDefense >= 0 ? t->bossDefense : t->defense, b.bossDefense) << b.name;
        EXPECT_EQ(t->secondTierLevel, b.secondTier) << b.name;
    }
}

TEST(CombatRules, SpellMagnitudesAtLevelOne)
{
    // (spell, by the player, D, S, player's max health, lightning draw) -> magnitude from the table.
    struct Case
    {
        const char* spell;
        bool player;
        int32_t D, S, maxHealth;
        float r;
        float expected;
    };
    const Case cases[] = {
        {"fire", true, 10, 0, 30, 0, 1.0f + 10 * (0.1f + 0.4f)},
        {"fire", false, 7, 0, 30, 0, 1.0f + 7 * (0.1f + 0.4f)},
        // Ice with S 12 and D 10 is 1 + 12 x 10 / 15 = 9.
        {"ice", true, 10, 12, 30, 0, 9.0f},
        {"ice", false, 6, 7, 30, 0, 1.0f + (7.0f / 12.0f) * (0.8f * 6)},
        {"lightning", true, 10, 0, 30, 0.1f, 1.0f + 0.1f * (1.2f * 10)},
        {"lightning", true, 10, 0, 30, 1.0f, 1.0f + 1.0f * (1.2f * 10)},
        {"vamp", true, 20, 0, 30, 0, 2.0f + 0.35f * 20},
        {"reflect", true, 99, 0, 30, 0, 0.15f + 0.75f},
        {"reflect", false, 99, 0, 30, 0, 0.15f + 0.3f},
        {"shield", true, 10, 0, 30, 0, 2.0f + 0.2f * 10},
        {"shield", false, 10, 0, 30, 0, 2.0f + 0.1f * 10},
        // The heal is a share of the player's maximum, also for the enemy.
        {"heal", true, 5, 0, 40, 0, 0.15f * 40},
        {"heal", false, 5, 0, 40, 0, 0.15f * 40},
        {"rollUp", true, 50, 50, 30, 0, 1.0f},
        {"attackUp", true, 10, 0, 30, 0, 2.0f + 0.4f * 10},
        {"crit", false, 10, 0, 30, 0, 0.6f},
    };
    for (const Case& c : cases)
    {
        // No row expects a negative magnitude, so a call that returns true without writing its
        // result still fails the comparison.
        float magnitude = -1.0f;
        ASSERT_TRUE(SpellMagnitude(c.spell, c.player, c.D, c.S, c.maxHealth, c.r, &magnitude)) << c.spell;
        // The expected values are float sums whose order of operations may differ from the rule's,
        // so the last digits are allowed to vary.
        EXPECT_NEAR(magnitude, c.expected, 1e-5f) << c.spell << (c.player ? " by the player" : " by the enemy");
    }
    float untouched = 3.0f;
    // A refused spell returns false and leaves the output as it was. Names are matched by case, so
    // "Fire" is as unknown as "none".
    EXPECT_FALSE(SpellMagnitude("none", true, 10, 10, 30, 0.5f, &untouched));
    EXPECT_FALSE(SpellMagnitude("Fire", true, 10, 10, 30, 0.5f, &untouched));
    EXPECT_EQ(untouched, 3.0f);
}

namespace
{
// The book table as written: the faces at mastery 1 and the face each higher mastery fills.
struct BookRow
{
    const char* name;
    std::array<const char*, 6> first;
    // Pairs of a face number, counted from 1, and the spell it receives. Position in the list
    // decides the mastery: the first pair belongs to mastery 2, the fourth to mastery 5.
    std::vector<std::pair<int, const char*>> added;
};
const std::vector<BookRow>& BookTable()
{
    // Built once on the first call and then handed out by reference. The rows point at string
    // literals, which live as long as the program.
    static const std::vector<BookRow> rows = {
        {"Mage's", {"none", "none", "none", "none", "none", "crit"}, {}},
        {"Prophet", {"none", "none", "reflect", "none", "none", "ice"}, {{1, "heal"}, {4, "rollUp"}, {5, "fire"}, {2, "reflect"}}},
        {"Ancient", {"shield", "none", "none", "none", "none", "crit"}, {{2, "shield"}, {3, "heal"}, {4, "rollUp"}, {5, "crit"}}},
        {"Broshido", {"none", "none", "none", "none", "heal", "crit"}, {{4, "rollUp"}, {1, "shield"}, {3, "vamp"}, {2, "fire"}}},
        {"Vamp Mage", {"reflect", "none", "none", "none", "vamp", "none"}, {{3, "rollUp"}, {4, "vamp"}, {6, "crit"}, {2, "vamp"}}},
        {"Fire Mage", {"none", "shield", "none", "none", "fire", "none"}, {{3, "rollUp"}, {4, "fire"}, {1, "fire"}, {6, "crit"}}},
        {"Lightning Mage", {"none", "none", "none", "lightning", "attackUp", "none"},
            {{2, "rollUp"}, {3, "lightning"}, {6, "crit"}, {1, "lightning"}}},
        {"Ice Mage", {"none", "none", "none", "none", "rollUp", "ice"}, {{3, "rollUp"}, {4, "ice"}, {1, "shield"}, {2, "ice"}}},
        {"Red Mage", {"none", "heal", "none", "fire", "none", "none"}, {{5, "attackUp"}, {6, "crit"}, {3, "lightning"}, {1, "shield"}}},
        {"White Mage", {"none", "heal", "none", "none", "rollUp", "none"}, {{1, "shield"}, {3, "shield"}, {6, "heal"}, {4, "vamp"}}},
        {"Black Mage", {"none", "none", "lightning", "fire", "none", "none"}, {{1, "reflect"}, {6, "ice"}, {5, "vamp"}, {2, "fire"}}},
        {"Warrior", {"shield", "none", "none", "none", "attackUp", "none"}, {{4, "rollUp"}, {6, "crit"}, {2, "shield"}, {3, "rollUp"}}},
        {"Fencer", {"reflect", "none", "none", "none", "none", "crit"}, {{4, "rollUp"}, {5, "crit"}, {2, "reflect"}, {3, "rollUp"}}},
        {"Tank", {"shield", "shield", "none", "none", "none", "none"}, {{4, "rollUp"}, {6, "attackUp"}, {3, "heal"}, {5, "rollUp"}}},
        {"Spell Blade", {"fire", "none", "none", "none", "crit", "none"}, {{2, "lightning"}, {3, "ice"}, {6, "crit"}, {4, "vamp"}}},
        {"Weapon Master", {"none", "none", "none", "rollUp", "crit", "none"},
            {{6, "rollUp"}, {1, "shield"}, {2, "reflect"}, {3, "attackUp"}}},
        {"Fire Knight", {"shield", "none", "none", "none", "fire", "none"}, {{4, "rollUp"}, {6, "crit"}, {2, "reflect"}, {3, "fire"}}},
        {"Ice Knight", {"shield", "none", "none", "none", "ice", "none"}, {{4, "rollUp"}, {6, "crit"}, {2, "reflect"}, {3, "ice"}}},
        {"Lightning Knight", {"shield", "none", "none", "none", "lightning", "none"},
            {{4, "rollUp"}, {6, "crit"}, {2, "reflect"}, {3, "lightning"}}},
        {"Paladin", {"shield", "none", "none", "none", "heal", "none"}, {{4, "rollUp"}, {2, "shield"}, {6, "heal"}, {3, "rollUp"}}},
        {"Dark Knight", {"reflect", "none", "none", "vamp", "none", "none"}, {{5, "rollUp"}, {2, "shield"}, {6, "vamp"}, {3, "reflect"}}},
        {"Lich", {"none", "none", "none", "vamp", "lightning", "none"}, {{1, "shield"}, {6, "ice"}, {2, "heal"}, {3, "vamp"}}},
        {"Slar", {"none", "none", "none", "vamp", "none", "crit"}, {{3, "attackUp"}, {5, "ice"}, {2, "attackUp"}, {1, "heal"}}},
        {"Demon", {"none", "none", "none", "vamp", "fire", "none"}, {{1, "reflect"}, {6, "crit"}, {3, "rollUp"}, {2, "fire"}}},
    };
    return rows;
}
} // namespace

// Rebuilds each book step by step and compares all six faces after every step, so a spell that
// arrives one mastery early or late is caught.
TEST(CombatRules, EveryBookAtMasteryOneToFive)
{
    for (const BookRow& row : BookTable())
    {
        // A copy that keeps its changes through the mastery loop, because higher masteries add to
        // the earlier ones and do not replace them.
        std::array<const char*, 6> expected = row.first;
        for (int32_t mastery = 1; mastery <= 5; ++mastery)
        {
            // Mastery 1 adds nothing, and the size check covers Mage's, whose list is empty and
            // whose faces stay the same at all five masteries.
            if (mastery >= 2 && size_t(mastery - 2) < row.added.size())
                expected[row.added[mastery - 2].first - 1] = row.added[mastery - 2].second;
            // Starts as null pointers on each pass, so a face that BookFaces does not fill fails
            // against its expected text and cannot inherit the previous mastery's answer.
            std::array<const char*, 6> faces{};
            ASSERT_TRUE(BookFaces(row.name, mastery, &faces)) << row.name;
            for (int face = 0; face < 6; ++face)
                EXPECT_STREQ(faces[face], expected[face]) << row.name << " mastery " << mastery << " face " << face + 1;
        }
        std::array<const char*, 6> faces{};
        // Masteries run from 1 to 5; the values just outside on both sides are refused.
        EXPECT_FALSE(BookFaces(row.name, 0, &faces)) << row.name;
        EXPECT_FALSE(BookFaces(row.name, 6, &faces)) << row.name;
    }
    std::array<const char*, 6> faces{};
    // An unknown title is refused, and so is a known one in the wrong case.
    EXPECT_FALSE(BookFaces("Necronomicon", 1, &faces));
    EXPECT_FALSE(BookFaces("prophet", 1, &faces));
    ASSERT_TRUE(BookFaces("Prophet", 4, &faces));
    // Written out in full to check the accumulation above as well: Prophet starts with reflect on
    // face 3 and ice on face 6, then gains heal on 1, rollUp on 4 and fire on 5. The std::string
    // elements make the comparison one of text, not of pointers.
    const std::array<std::string, 6> prophet4 = {"heal", "none", "reflect", "rollUp", "fire", "ice"};
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(faces[face], prophet4[face]);
}
