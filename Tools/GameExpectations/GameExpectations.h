#pragma once
// The dice game's rules as the tests and the playthrough check expect them:
// the unit tests of the battle and the check that watches a whole run hold
// the game's numbers against these. They are written here from the rules,
// not taken from the game's code, so that a change of the game's numbers
// shows; nothing here may call the code it checks.
#include <cstdint>
#include <string>
#include <vector>

namespace GameExpectations
{
// Rounding as the script maths does it: halves away from zero.
int32_t RoundHalfAway(float value);

// What a hurt of `amount` leaves against a whole defence `d`:
// floor(a - a * (0.06 d / (0.06 d + 1))) in single precision, before the
// minimum of one point (0 or less for a weak hurt or a strong defence).
int32_t DealtBeforeMinimum(int32_t amount, int32_t defence);

// What a hurt of `amount` deals against a defence sum: the sum rounded,
// the share taken off, and never less than one point.
int32_t Dealt(int32_t amount, float defenceSum);

// The player's stats a reward chest's entries change; `currency` is the
// gems the preferences store.
struct RewardStats
{
    int32_t healthMax = 0, health = 0, manaMax = 0, mana = 0, damage = 0, currency = 0;
};

// The stats after a chest's entries (kind and amount, in pairs), as the
// reward table gives them: "currency", "mana" and "health" raise their
// stat (and the maximum), "heal" and "battleMana" fill up to the maximum,
// "damage" adds, and the losses take away down to 1 damage, 0 mana and 1
// health.
RewardStats AfterRewards(RewardStats stats, const std::vector<std::string>& entries);
} // namespace GameExpectations
