/*
 * Follows a die from its roll to the effect of its spell in a running battle room. beginRoll spins
 * it, the landing sets rollValue, and a later timed call reports by counting down
 * rollsLeftBeforeCalc; setSide then takes over a face's spell, and castMySpell changes the numbers
 * of the fight. The first tests cover the roll and the forced tutorial landings, the others set
 * the side by hand so that chance plays no part. Casts have delayed parts, so frames must pass
 * before the results are read.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include "Game/Battle/Tests/BattleTestRoom.h"
#include "Game/Battle/UIscript.h"
#include "Game/Battle/dieBehavior.h"
#include "Game/Battle/eventBehavior.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/Host/Preferences.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Mono/Bindings/ScriptRandomGenerator.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"

namespace TE = TevloEngine;

namespace
{
// Extends the shared battle room with a clean preference store, a battle already under way, and a
// helper that fills the faces of a die.
class Dice : public BattleTestRoom
{
protected:
    void SetUp() override
    {
        GetPreferenceStore().DeleteAll();
        BattleTestRoom::SetUp();
        Frames(1);
        // Set after the first frame, so that the room's start cannot replace it.
        battle->inBattle = true;
    }
    void TearDown() override
    {
        BattleTestRoom::TearDown();
        GetPreferenceStore().DeleteAll();
    }
    // Puts one spell and one level on all six faces, so the side that is chosen does not affect
    // the result.
    static void Faces(dieBehavior* die, const char* spell, int32_t level = 1)
    {
        for (ScriptString** face : {&die->spell1, &die->spell2, &die->spell3, &die->spell4, &die->spell5, &die->spell6})
            *face = T(spell);
        for (int32_t* l : {&die->spell1Level, &die->spell2Level, &die->spell3Level, &die->spell4Level, &die->spell5Level,
                 &die->spell6Level})
            *l = level;
    }
};
} // namespace

TEST_F(Dice, ARollSpinsLandsAndReportsOnTheTimedCalls)
{
    struct Case
    {
        int32_t count;
        // Frames counted from beginRoll at 60 per second: 8 steps need 7 / 20 = 0.35 s, or 21
        // frames, and the report comes 9 frames later.
        int landFrame, reportFrame;
    };
    // (n - 1) / 20 s to land, 0.15 s more to report; one step lands at once.
    const Case cases[] = {{8, 21, 30}, {1, 0, 9}, {23, 66, 75}};
    for (const Case& c : cases)
    {
        dieBehavior* die = dice[0];
        // One roll is outstanding, so the report of this die takes the counter to 0, which the
        // loop watches for.
        battle->rollsLeftBeforeCalc = 1;
        Script([&] { die->beginRoll(c.count); });
        EXPECT_TRUE(die->rolling);
        // Even a roll of one step still reads 0 here; its landing shows once frames run, within
        // the tolerance of two.
        EXPECT_EQ(die->rollValue, 0);
        int landed = -1, reported = -1;
        // Ends at the report, or at 90 frames, which leaves room beyond the slowest case at 75.
        // Frame 0 is examined before any time passes.
        for (int frame = 0; frame <= 90 && reported < 0; ++frame)
        {
            if (frame > 0)
                Frames(1);
            if (landed < 0 && die->rollValue != 0)
                landed = frame;
            if (reported < 0 && battle->rollsLeftBeforeCalc == 0)
                reported = frame;
        }
        EXPECT_NEAR(landed, c.landFrame, 2) << c.count << " steps";
        EXPECT_NEAR(reported, c.reportFrame, 2) << c.count << " steps";
        EXPECT_GE(die->rollValue, 1);
        EXPECT_LE(die->rollValue, 6);
        EXPECT_FALSE(die->rolling);
        // Gives the finished roll time to settle before the same die is rolled again.
        Frames(30);
    }
}

// At step 2 the first pair must land on 3 and the second on 5; at step 3 the first pair must land
// on 6.
TEST_F(Dice, TheTutorialForcesTheLandings)
{
    for (int32_t step : {2, 3})
    {
        TE::PlayerPrefs::SetInt(T("currentTutorialCallout"), step);
        for (uint32_t seed = 1; seed <= 20; ++seed)
        {
            // Twenty different seeds make it practically impossible for free rolls to match the
            // forced faces by chance.
            SeedScriptRandomGenerator(seed);
            Script([&] {
                for (dieBehavior* die : dice)
                    die->beginRoll(1);
            });
            Frames(1);
            EXPECT_EQ(dice[0]->rollValue, step == 2 ? 3 : 6);
            EXPECT_EQ(dice[1]->rollValue, step == 2 ? 3 : 6);
            if (step == 2)
            {
                EXPECT_EQ(dice[2]->rollValue, 5);
                EXPECT_EQ(dice[3]->rollValue, 5);
            }
        }
    }
}

TEST_F(Dice, EverySpellsEffectOnTheNumbers)
{
    // (spell, cast by the player, face level) -> what the cast does to the combat numbers, from the magnitudes
    // with D = 10 for both sides, S = 9 for the player and 8 for the enemy, the player's maximum 40.
    struct Case
    {
        const char* spell;
        bool player;
        int32_t level;
        // Picks the one number the spell is meant to change, so that one loop can serve all rows.
        std::function<float(UIscript*, eventBehavior*)> read;
        float before, after;
    };
    const Case cases[] = {
        {"fire", true, 1, [](UIscript* u, eventBehavior*) { return float(u->enemyHealthCurrent); }, 100, 100 - 6},
        {"fire", false, 3, [](UIscript* u, eventBehavior*) { return float(u->playerHealthCurrent); }, 40, 40 - 6},
        {"ice", true, 1, [](UIscript* u, eventBehavior*) { return float(u->enemyHealthCurrent); }, 100, 100 - 7},
        {"ice", false, 1, [](UIscript* u, eventBehavior*) { return float(u->playerHealthCurrent); }, 40, 40 - std::round(1 + 8 * 10 / 15.0f)},
        {"shield", true, 2, [](UIscript* u, eventBehavior*) { return float(u->playerDefense); }, 0, 4},
        {"shield", false, 1, [](UIscript* u, eventBehavior*) { return float(u->enemyDefense); }, 0, 3},
        {"reflect", true, 1, [](UIscript* u, eventBehavior*) { return u->playerReflectMult; }, 0, 0.9f},
        {"reflect", false, 1, [](UIscript* u, eventBehavior*) { return u->enemyReflectMult; }, 0, 0.45f},
        // The enemy heals by a share of the player's maximum, capped at its own.
        {"heal", true, 1, [](UIscript* u, eventBehavior*) { return float(u->playerHealthCurrent); }, 20, 26},
        {"heal", false, 1, [](UIscript* u, eventBehavior*) { return float(u->enemyHealthCurrent); }, 97, 100},
        {"rollUp", true, 1, [](UIscript*, eventBehavior* b) { return float(b->playerBonusRoll); }, 0, 1},
        {"rollUp", false, 1, [](UIscript*, eventBehavior* b) { return float(b->enemyBonusRoll); }, 0, 1},
        {"attackUp", true, 1, [](UIscript* u, eventBehavior*) { return float(u->playerBonusDamage); }, 0, 6},
        {"attackUp", false, 4, [](UIscript* u, eventBehavior*) { return float(u->enemyBonusDamage); }, 0, 6},
        {"crit", true, 1, [](UIscript* u, eventBehavior*) { return u->playerDamageMultiplier; }, 1, 1.6f},
        {"crit", false, 1, [](UIscript* u, eventBehavior*) { return u->enemyDamageMultiplier; }, 1, 1.6f},
        // The vampire hit, then the heal by the latest hurt.
        {"vamp", true, 1, [](UIscript* u, eventBehavior*) { return float(u->enemyHealthCurrent); }, 100, 100 - 6},
        {"none", true, 1, [](UIscript* u, eventBehavior*) { return float(u->enemyHealthCurrent); }, 100, 100},
    };
    // All rows use the same room, so each starts by resetting both fighters to the numbers the
    // expected values were worked out from.
    for (const Case& c : cases)
    {
        ui->playerHealthMax = 40;
        ui->playerHealthCurrent = 40;
        ui->enemyHealthMax = 100;
        ui->enemyHealthCurrent = 100;
        ui->imAlive = true;
        ui->playerDamage = 10;
        ui->enemyDamage = 10;
        ui->playerDefense = ui->enemyDefense = 0;
        ui->playerReflectMult = ui->enemyReflectMult = 0;
        ui->playerBonusDamage = ui->enemyBonusDamage = 0;
        ui->playerDamageMultiplier = ui->enemyDamageMultiplier = 1;
        battle->playerBonusRoll = battle->enemyBonusRoll = 0;
        // The player's 9 is made of roll 8 and the reroll count of 1. With just 8, its ice would
        // deal 6 instead of 7.
        battle->playerRoll = 8;
        battle->playerRerollCount = 1;
        battle->enemyRoll = 8;
        // A heal needs a wounded target. The player goes from 20 to 26, while the enemy at 97
        // would reach 103 and stops at 100.
        if (std::string(c.spell) == "heal")
        {
            ui->playerHealthCurrent = c.player ? 20 : 40;
            ui->enemyHealthCurrent = c.player ? 100 : 97;
        }
        // Dice 0 and 1 belong to the player, 2 and 3 to the enemy.
        dieBehavior* die = dice[c.player ? 0 : 2];
        Faces(die, c.spell, c.level);
        Script([&] {
            // The side has to be chosen before setSide, which copies that face's spell and level
            // into the current ones.
            die->currentSide = 4;
            die->setSide();
        });
        EXPECT_EQ(die->currentSpellLevel, c.level);
        EXPECT_EQ(c.read(ui, battle), c.before) << c.spell;
        Script([&] { die->castMySpell(); });
        // The cast sets the level back to 1, so the rows with levels 2 to 4 expect the same
        // numbers as level 1; a shield on level 2 still gives 2 + 0.2 x 10 = 4.
        EXPECT_EQ(die->currentSpellLevel, 1) << "every cast is at level 1";
        // Lets the delayed parts of a cast finish, such as the vampire's heal, which follows its
        // hit.
        Frames(66);
        EXPECT_NEAR(c.read(ui, battle), c.after, 1e-5f) << c.spell << (c.player ? " by the player" : " by the enemy");
        if (std::string(c.spell) == "vamp")
        {
            EXPECT_EQ(ui->playerHealthCurrent, 40) << "the heal is capped at the maximum";
        }
        if (std::string(c.spell) == "crit")
        {
            const bool critting = c.player ? battle->playerCritting : battle->enemyCritting;
            EXPECT_TRUE(critting);
            // The other die of the same side, which has to show the effect too.
            dieBehavior* other = dice[c.player ? 1 : 3];
            EXPECT_TRUE(TE::Object::op_Implicit(die->critEffect)) << "no blades on the casting die";
            EXPECT_TRUE(TE::Object::op_Implicit(other->critEffect)) << "no blades on the other die";
            // The casting die is cleared twice: the second call finds the effect already gone and
            // must leave the pointer null.
            Script([&] {
                die->killCritEffect();
                other->killCritEffect();
                die->killCritEffect();
            });
            EXPECT_EQ(die->critEffect, nullptr);
        }
        // Clears the way for the next row by letting what the cast started run out.
        Frames(60);
    }
}

TEST_F(Dice, AVampireHitReflectedBackHealsByTheReflection)
{
    ui->playerHealthCurrent = 20;
    ui->playerHealthMax = 40;
    ui->playerDamage = 10;
    ui->enemyHealthCurrent = ui->enemyHealthMax = 100;
    ui->enemyReflectMult = 0.5f;
    Faces(dice[0], "vamp");
    Script([&] {
        dice[0]->currentSide = 1;
        dice[0]->setSide();
        dice[0]->castMySpell();
    });
    // The hit of 6 is reflected with 3, which hurts the player and is the latest hurt.
    EXPECT_EQ(ui->enemyHealthCurrent, 94);
    // Read before any frame passes: the reflected 3 has already landed, but the heal has not come
    // yet.
    EXPECT_EQ(ui->playerHealthCurrent, 17);
    Frames(66);
    // 17 plus the reflected 3 gives 20. A heal by the 6 dealt to the enemy would end at 23.
    EXPECT_EQ(ui->playerHealthCurrent, 20);
}

TEST_F(Dice, TheBubbleShowsTheSpellAndAShakeHoldsTheDrift)
{
    Faces(dice[0], "attackUp");
    // Face 2 differs from the others, so the change of side below has something to show.
    dice[0]->spell2 = T("none");
    Script([&] {
        dice[0]->currentSide = 1;
        dice[0]->setSide();
    });
    // The bubble reads the face's spell as the face names it.
    EXPECT_EQ(Text(dice[0]->spellText), "attackUp");
    Script([&] {
        dice[0]->currentSide = 2;
        dice[0]->setSide();
    });
    EXPECT_EQ(Text(dice[0]->spellText), "");
    // A face number outside 1..6 (the spin's float draw may give 7) changes nothing.
    Script([&] {
        dice[0]->currentSide = 7;
        dice[0]->setSide();
    });
    // The spell from side 2 is still in place, since side 7 was ignored.
    EXPECT_EQ(U(dice[0]->currentSpell), "none");

    Script([&] { dice[0]->growDice(); });
    Frames(30);
    EXPECT_TRUE(dice[0]->floating);
    // Far more than the 360 frames that follow use up, so the shake lasts to the end of the test.
    ui->shakeTimer = 1000;
    const TE::Vector3 held = dice[0]->get_transform()->get_position();
    // Long enough for a drift already under way to come to its end; the position after it is the
    // one that must hold.
    Frames(240);
    const TE::Vector3 after = dice[0]->get_transform()->get_position();
    // The drift that ran when the shake came ends; no new one starts while it lasts.
    Frames(120);
    const TE::Vector3 later = dice[0]->get_transform()->get_position();
    EXPECT_FLOAT_EQ(later.x, after.x);
    EXPECT_FLOAT_EQ(later.y, after.y);
    (void)held;
}
