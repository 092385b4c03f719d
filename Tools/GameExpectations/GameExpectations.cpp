/*
 * Computes expected damage and reward results without keeping anything between calls. Damage
 * rounds the defence first, floors what is left of the hurt and applies the minimum last. Rewards
 * act in list order on a copy of the stats, so a raised maximum gives a later heal more room.
 */
#include "Tools/GameExpectations/GameExpectations.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace GameExpectations
{
int32_t RoundHalfAway(float value) { return int32_t(std::round(value)); }

int32_t DealtBeforeMinimum(int32_t amount, int32_t defence)
{
    const float a = float(amount), d = float(defence);
    // Amount 10 against defence 10: the share is 0.6 / 1.6 = 0.375, which leaves 6.25, floored to
    // 6.
    const float share = 0.06f * d / (0.06f * d + 1.0f);
    return int32_t(std::floor(a - a * share));
}

int32_t Dealt(int32_t amount, float defenceSum) { return std::max(1, DealtBeforeMinimum(amount, RoundHalfAway(defenceSum))); }

RewardStats AfterRewards(RewardStats s, const std::vector<std::string>& entries)
{
    // A last entry without a partner is ignored, as is an unknown kind.
    for (size_t i = 0; i + 1 < entries.size(); i += 2)
    {
        const std::string& kind = entries[i];
        const int32_t amount = int32_t(std::atoi(entries[i + 1].c_str()));
        if (kind == "currency")
            s.currency += amount;
        else if (kind == "mana")
        {
            s.manaMax += amount;
            s.mana += amount;
        }
        else if (kind == "health")
        {
            s.healthMax += amount;
            s.health += amount;
        }
        else if (kind == "heal")
            s.health = std::min(s.healthMax, s.health + amount);
        else if (kind == "damage")
            s.damage += amount;
        else if (kind == "battleMana")
            s.mana = std::min(s.manaMax, s.mana + amount);
        else if (kind == "damageLoss")
            s.damage = std::max(1, s.damage - amount);
        else if (kind == "manaLoss")
            s.mana = std::max(0, s.mana - amount);
        else if (kind == "healthLoss")
            s.health = std::max(1, s.health - amount);
    }
    return s;
}
} // namespace GameExpectations
