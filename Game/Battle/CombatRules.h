#pragma once
#include <array>
#include <cstdint>
#include <string_view>

// The battle's arithmetic and tables as plain functions, shared by the
// script classes (which own the state) and checked on their own by tables.
// Every product is single precision and every rounding takes halves away
// from zero, as the script maths does.
namespace CombatRules
{
// The defence sum rounded to a whole number (2.5 gives 3, -2.5 gives -3).
int32_t RoundedDefence(float defenceSum);
// What a hurt of `amount` leaves after a rounded defence, before the
// minimum of one point is applied (may be 0 or less).
int32_t DealtBeforeMinimum(int32_t amount, int32_t defence);

// The enemy's scaled numbers for dungeon level `level` after `roomsPlayed`
// rooms of that level, from the type's base values and the builder's growth
// percentages.
struct Growth
{
    float healthPerLevel, healthPerNode;
    float damagePerLevel, damagePerNode;
    float defensePerLevel, defensePerNode;
};
struct ScaledEnemy
{
    int32_t health, damage, defense;
};
ScaledEnemy ScaleEnemy(float baseHealth, float baseDamage, float baseDefense, const Growth& growth, int32_t level,
    int32_t roomsPlayed, bool boss);

// The eight enemy types and their tables.
struct EnemyType
{
    const char* name;
    float health, damage, defense;
    // The boss changes; a negative value keeps the base value.
    float bossHealth, bossDamage, bossDefense;
    int32_t secondTierLevel;
    std::array<const char*, 6> faces[3];
};
const EnemyType* FindEnemyType(std::string_view name);
// The type on dungeon level 1..8 for a draw of 1 or 2, or the level's boss;
// null outside 1..8.
const char* EnemyTypeOnLevel(int32_t level, int32_t draw, bool boss);

// The magnitude of a spell cast at level 1 by the player or the enemy: D is
// the caster's damage sum, S the caster's roll total, `playerMaxHealth` the
// player's maximum health, r the lightning draw. False for an identifier
// that is no spell (and for "none").
bool SpellMagnitude(std::string_view spell, bool castByPlayer, int32_t damageSum, int32_t rollTotal, int32_t playerMaxHealth,
    float lightningDraw, float* magnitude);

// The six faces of a spell book at mastery 1..5; false for an unknown book
// or a mastery outside 1..5.
bool BookFaces(std::string_view book, int32_t mastery, std::array<const char*, 6>* faces);
} // namespace CombatRules
