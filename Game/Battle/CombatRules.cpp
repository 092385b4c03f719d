/*
 * Computes battle numbers and looks up enemy types, level line-ups and spell book faces. The
 * functions keep no state: results depend on the arguments and on constant tables, and random
 * draws come in from the caller. A level and a draw give a type name through EnemyTypeOnLevel,
 * FindEnemyType turns that name into base values, and ScaleEnemy grows such values. Spell names
 * are the plain texts shared by the face tables and SpellMagnitude, so a renamed spell must change
 * in both.
 */
#include "Game/Battle/CombatRules.h"
#include <cmath>
#include "ScriptApi/Maths/MathTypes.h"

namespace CombatRules
{
namespace
{
int32_t Round(float value) { return TevloEngine::Mathf::RoundToInt(value); }
} // namespace

// The whole number made here has the form DealtBeforeMinimum expects for its defence.
int32_t RoundedDefence(float defenceSum) { return Round(defenceSum); }

int32_t DealtBeforeMinimum(int32_t amount, int32_t defence)
{
    const float a = float(amount);
    const float d = float(defence);
    // Defence takes away a share that grows toward 1, so each further point adds less. With
    // defence 5 the share is 0.3 / 1.3, about 0.23, and a hurt of 10 leaves 7.69, floored to 7.
    // Defence 0 takes nothing, and a defence of -5 gives a share of about -0.43, which raises 10
    // to 14.
    const float share = 0.06f * d / (0.06f * d + 1.0f);
    return TevloEngine::Mathf::FloorToInt(a - a * share);
}

ScaledEnemy ScaleEnemy(float baseHealth, float baseDamage, float baseDefense, const Growth& growth, int32_t level,
    int32_t roomsPlayed, bool boss)
{
    // Each third level counts as one more growth step. The division is between integers, so it has
    // already dropped the fraction: level 1 gives 0, level 2 gives 1, level 3 gives 3 and level 8
    // gives 9.
    const int32_t k = level + TevloEngine::Mathf::FloorToInt(float(level / 3)) - 1;
    const float n = float(roomsPlayed);
    ScaledEnemy e;
    e.health = Round(baseHealth);
    // Rounding after each stage is part of the result, so the stages can't be merged. With base
    // health 5, both growth values 0.25, two rooms and level 2, this gives 7.5, rounded to 8, and
    // the next stage gives 10. Without the rounding between them it would be 9.375, rounded to 9.
    e.health = Round(float(e.health) * (growth.healthPerNode * n + 1.0f));
    e.health = Round(float(e.health) * (growth.healthPerLevel * float(k) + 1.0f));
    // Tripling follows the last rounding, so a health of 10 becomes exactly 30. Damage and defence
    // get no boss factor here.
    if (boss)
        e.health *= 3;
    e.damage = Round(baseDamage);
    e.damage = Round(float(e.damage) * (growth.damagePerNode * n + 1.0f));
    e.damage = Round(float(e.damage) * (growth.damagePerLevel * float(k) + 1.0f));
    e.defense = Round(baseDefense);
    e.defense = Round(float(e.defense) * (growth.defensePerNode * n + 1.0f));
    // Defence grows by level - 1 and not by k, so it lacks the extra step at each third level:
    // level 6 counts 5 here and 7 for health and damage.
    e.defense = Round(float(e.defense) * (growth.defensePerLevel * float(level - 1) + 1.0f));
    return e;
}

namespace
{
// Rows follow the field order of EnemyType, so a field moved there would shift the values here.
// Ghoul, for example, has base values 5, 7 and 2; as a boss its health stays 5 because of the -1,
// while damage becomes 6 and defence 1. The names must match those in kLevelTypes, or a drawn type
// can't be found.
const EnemyType kEnemyTypes[] = {
    {"Skeleton", 5, 3, 0, -1, -1, -1, 2,
        {{{"crit", "none", "fire", "none", "none", "none"}},
            {{"crit", "none", "fire", "attackUp", "none", "none"}},
            {{"crit", "none", "fire", "attackUp", "none", "crit"}}}},
    {"Ghost", 3, 3, 0, -1, -1, -1, 2,
        {{{"none", "none", "none", "ice", "none", "none"}},
            {{"none", "none", "rollUp", "ice", "none", "none"}},
            {{"none", "ice", "rollUp", "ice", "heal", "none"}}}},
    {"Goo", 4, 3, 0, -1, 2, -1, 3,
        {{{"rollUp", "heal", "none", "none", "none", "none"}},
            {{"rollUp", "heal", "none", "none", "attackUp", "none"}},
            {{"rollUp", "heal", "rollUp", "none", "attackUp", "none"}}}},
    {"Ogre", 5, 3, 0, -1, -1, -1, 4,
        {{{"none", "none", "none", "lightning", "attackUp", "none"}},
            {{"none", "crit", "none", "lightning", "attackUp", "none"}},
            {{"crit", "none", "none", "rollUp", "crit", "attackUp"}}}},
    {"Mummy", 7, 4, 0, -1, -1, -1, 4,
        {{{"none", "none", "none", "heal", "lightning", "none"}},
            {{"none", "heal", "none", "heal", "lightning", "none"}},
            {{"none", "heal", "lightning", "heal", "lightning", "none"}}}},
    {"Ghoul", 5, 7, 2, -1, 6, 1, 4,
        {{{"none", "none", "none", "vamp", "attackUp", "none"}},
            {{"rollUp", "none", "vamp", "vamp", "attackUp", "none"}},
            {{"rollUp", "crit", "vamp", "vamp", "attackUp", "none"}}}},
    {"Armor", 6, 5, 2, 8, 6, -1, 6,
        {{{"shield", "none", "none", "none", "heal", "none"}},
            {{"shield", "none", "none", "crit", "heal", "none"}},
            {{"shield", "none", "reflect", "crit", "heal", "rollUp"}}}},
    {"Demon", 5, 8, 2, 7, -1, -1, 5,
        {{{"none", "heal", "none", "rollUp", "fire", "none"}},
            {{"heal", "fire", "none", "rollUp", "fire", "none"}},
            {{"heal", "fire", "crit", "rollUp", "fire", "shield"}}}},
};

// Draw 1, draw 2 and the boss of each dungeon level.
const char* const kLevelTypes[8][3] = {
    {"Skeleton", "Ghost", "Skeleton"},
    {"Ghost", "Goo", "Ghost"},
    {"Goo", "Ogre", "Goo"},
    {"Mummy", "Ogre", "Ogre"},
    {"Mummy", "Ghoul", "Mummy"},
    {"Armor", "Ghoul", "Ghoul"},
    {"Armor", "Demon", "Armor"},
    {"Ghoul", "Demon", "Demon"},
};

// One spell book: its starting faces and the additions made in order as mastery rises from 2 to 5.
struct Book
{
    const char* name;
    // The faces at mastery 1, with index 0 holding face 1.
    std::array<const char*, 6> first;
    // Each higher mastery fills one face (1..6) with a spell.
    struct Added
    {
        // Counted from 1, unlike the index into the face array. A 0 appears just with a null
        // spell, and BookFaces skips such entries before it subtracts 1.
        int32_t face;
        const char* spell;
    } added[4];
};

// A book may share its name with an enemy type, as "Demon" does; the two tables are searched
// separately, so the entries never mix.
const Book kBooks[] = {
    {"Mage's", {{"none", "none", "none", "none", "none", "crit"}}, {{0, nullptr}, {0, nullptr}, {0, nullptr}, {0, nullptr}}},
    {"Prophet", {{"none", "none", "reflect", "none", "none", "ice"}}, {{1, "heal"}, {4, "rollUp"}, {5, "fire"}, {2, "reflect"}}},
    {"Ancient", {{"shield", "none", "none", "none", "none", "crit"}}, {{2, "shield"}, {3, "heal"}, {4, "rollUp"}, {5, "crit"}}},
    {"Broshido", {{"none", "none", "none", "none", "heal", "crit"}}, {{4, "rollUp"}, {1, "shield"}, {3, "vamp"}, {2, "fire"}}},
    {"Vamp Mage", {{"reflect", "none", "none", "none", "vamp", "none"}}, {{3, "rollUp"}, {4, "vamp"}, {6, "crit"}, {2, "vamp"}}},
    {"Fire Mage", {{"none", "shield", "none", "none", "fire", "none"}}, {{3, "rollUp"}, {4, "fire"}, {1, "fire"}, {6, "crit"}}},
    {"Lightning Mage", {{"none", "none", "none", "lightning", "attackUp", "none"}},
        {{2, "rollUp"}, {3, "lightning"}, {6, "crit"}, {1, "lightning"}}},
    {"Ice Mage", {{"none", "none", "none", "none", "rollUp", "ice"}}, {{3, "rollUp"}, {4, "ice"}, {1, "shield"}, {2, "ice"}}},
    {"Red Mage", {{"none", "heal", "none", "fire", "none", "none"}}, {{5, "attackUp"}, {6, "crit"}, {3, "lightning"}, {1, "shield"}}},
    {"White Mage", {{"none", "heal", "none", "none", "rollUp", "none"}}, {{1, "shield"}, {3, "shield"}, {6, "heal"}, {4, "vamp"}}},
    {"Black Mage", {{"none", "none", "lightning", "fire", "none", "none"}}, {{1, "reflect"}, {6, "ice"}, {5, "vamp"}, {2, "fire"}}},
    {"Warrior", {{"shield", "none", "none", "none", "attackUp", "none"}}, {{4, "rollUp"}, {6, "crit"}, {2, "shield"}, {3, "rollUp"}}},
    {"Fencer", {{"reflect", "none", "none", "none", "none", "crit"}}, {{4, "rollUp"}, {5, "crit"}, {2, "reflect"}, {3, "rollUp"}}},
    {"Tank", {{"shield", "shield", "none", "none", "none", "none"}}, {{4, "rollUp"}, {6, "attackUp"}, {3, "heal"}, {5, "rollUp"}}},
    {"Spell Blade", {{"fire", "none", "none", "none", "crit", "none"}}, {{2, "lightning"}, {3, "ice"}, {6, "crit"}, {4, "vamp"}}},
    {"Weapon Master", {{"none", "none", "none", "rollUp", "crit", "none"}},
        {{6, "rollUp"}, {1, "shield"}, {2, "reflect"}, {3, "attackUp"}}},
    {"Fire Knight", {{"shield", "none", "none", "none", "fire", "none"}}, {{4, "rollUp"}, {6, "crit"}, {2, "reflect"}, {3, "fire"}}},
    {"Ice Knight", {{"shield", "none", "none", "none", "ice", "none"}}, {{4, "rollUp"}, {6, "crit"}, {2, "reflect"}, {3, "ice"}}},
    {"Lightning Knight", {{"shield", "none", "none", "none", "lightning", "none"}},
        {{4, "rollUp"}, {6, "crit"}, {2, "reflect"}, {3, "lightning"}}},
    {"Paladin", {{"shield", "none", "none", "none", "heal", "none"}}, {{4, "rollUp"}, {2, "shield"}, {6, "heal"}, {3, "rollUp"}}},
    {"Dark Knight", {{"reflect", "none", "none", "vamp", "none", "none"}}, {{5, "rollUp"}, {2, "shield"}, {6, "vamp"}, {3, "reflect"}}},
    {"Lich", {{"none", "none", "none", "vamp", "lightning", "none"}}, {{1, "shield"}, {6, "ice"}, {2, "heal"}, {3, "vamp"}}},
    {"Slar", {{"none", "none", "none", "vamp", "none", "crit"}}, {{3, "attackUp"}, {5, "ice"}, {2, "attackUp"}, {1, "heal"}}},
    {"Demon", {{"none", "none", "none", "vamp", "fire", "none"}}, {{1, "reflect"}, {6, "crit"}, {3, "rollUp"}, {2, "fire"}}},
};
} // namespace

// Finds a type by exact name. The result points into the constant table, so it stays valid for the
// whole run and must not be freed; an unknown name gives null.
const EnemyType* FindEnemyType(std::string_view name)
{
    for (const EnemyType& type : kEnemyTypes)
        if (name == type.name)
            return &type;
    return nullptr;
}

const char* EnemyTypeOnLevel(int32_t level, int32_t draw, bool boss)
{
    // Keeps level - 1 within the eight rows of the table.
    if (level < 1 || level > 8)
        return nullptr;
    if (boss)
        return kLevelTypes[level - 1][2];
    // A draw other than 2 counts as draw 1. On level 2, draw 1 gives Ghost and draw 2 gives Goo.
    return kLevelTypes[level - 1][draw == 2 ? 1 : 0];
}

// Picks the formula by exact spell name and writes the result through the pointer. When it returns
// false, the caller's value is left untouched.
bool SpellMagnitude(std::string_view spell, bool castByPlayer, int32_t damageSum, int32_t rollTotal, int32_t playerMaxHealth,
    float lightningDraw, float* magnitude)
{
    // The spell level is fixed at 1 in the formulas. With a damage sum of 10, fire gives 1 + 10 *
    // 0.5 = 6, and ice with a roll total of 6 gives 1 + 0.5 * 8 = 5. Lightning with a draw of 0.5
    // gives 1 + 0.5 * 12 = 7.
    const float L = 1.0f;
    // Reflect, heal, rollUp and crit ignore this sum. Reflect and shield depend on the caster: 0.9
    // against 0.45 for reflect and, with a sum of 10, 4 against 3 for shield. Heal uses the
    // player's maximum health even when the enemy casts.
    const float D = float(damageSum);
    if (spell == "fire")
        *magnitude = L + D * (0.1f * L + 0.4f);
    else if (spell == "ice")
        *magnitude = L + (float(rollTotal) / 12.0f) * (0.8f * D);
    else if (spell == "lightning")
        *magnitude = L + lightningDraw * ((0.2f * L + 1.0f) * D);
    else if (spell == "vamp")
        *magnitude = 2.0f * L + (0.05f * L + 0.3f) * D;
    else if (spell == "reflect")
        *magnitude = castByPlayer ? 0.15f * L + 0.75f : 0.15f * L + 0.3f;
    else if (spell == "shield")
        *magnitude = castByPlayer ? 2.0f * L + 0.2f * D : 2.0f * L + 0.1f * D;
    else if (spell == "heal")
        *magnitude = (0.05f * L + 0.1f) * float(playerMaxHealth);
    else if (spell == "rollUp")
        *magnitude = L;
    else if (spell == "attackUp")
        *magnitude = 2.0f * L + 0.4f * D;
    else if (spell == "crit")
        *magnitude = 0.1f * L + 0.5f;
    else
        return false;
    return true;
}

bool BookFaces(std::string_view book, int32_t mastery, std::array<const char*, 6>* faces)
{
    // The upper limit also protects the array access below, since mastery 5 reads the four
    // additions 0 to 3. A refused call leaves the caller's faces as they were.
    if (mastery < 1 || mastery > 5)
        return false;
    for (const Book& entry : kBooks)
    {
        if (book != entry.name)
            continue;
        *faces = entry.first;
        // Additions build up, so mastery 3 applies the first two. Tank starts with shield on faces
        // 1 and 2, then gains rollUp on face 4 and attackUp on face 6, while faces 3 and 5 stay
        // "none".
        for (int32_t step = 0; step < mastery - 1; ++step)
            if (entry.added[step].spell != nullptr)
                (*faces)[entry.added[step].face - 1] = entry.added[step].spell;
        return true;
    }
    return false;
}
} // namespace CombatRules
