/*
 * Plays the combat numbers of both fighters through a running battle room: hurts and reflections,
 * deaths, heals and payments, the texts on the display, the checkpoint of a continued run and the
 * developer keys. A test sets fields on the room's ui, map and battle objects, calls one method
 * inside Script, and then reads the fields, callouts, log or preferences. Effects that take time
 * are given frames to run first. Stored preferences outlive a room, so they are cleared on both
 * sides of each test.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include "Game/Battle/Tests/BattleTestRoom.h"
#include "Game/Battle/BattleCallouts.h"
#include "Game/Battle/UIscript.h"
#include "Game/Battle/enemyBuildList.h"
#include "Game/Battle/eventBehavior.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Game/Screens/Fading.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/Host/Preferences.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Player/InputManager.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Physics/Physics2DScriptClasses.h"
#include "Tools/GameExpectations/GameExpectations.h"
#include "Tools/TestMain/LogCapture.h"

namespace TE = TevloEngine;

namespace
{
// The hurt as the combat rules write it.
using GameExpectations::Dealt;

// Adds to the shared battle room a cleared preference store, a living enemy with 100 health, and
// helpers that hold and release keys.
class CombatStats : public BattleTestRoom
{
protected:
    void SetUp() override
    {
        // Has to come before the room is built, since a value left by an earlier test could
        // otherwise be read while the room starts.
        GetPreferenceStore().DeleteAll();
        BattleTestRoom::SetUp();
        // Start: the run's first values.
        Frames(1);
        // Set after the first frame, so nothing the start writes can replace it.
        ui->enemyHealthMax = ui->enemyHealthCurrent = 100;
        ui->imAlive = true;
    }
    void TearDown() override
    {
        // The room goes first, so preferences written while it closes are deleted as well.
        BattleTestRoom::TearDown();
        GetPreferenceStore().DeleteAll();
    }
    static void Press(const char* key)
    {
        // The key stays down until Release is called; the scripts see it when the next frame runs.
        GetInputManager().SetKeyState(StringToKeyCode(key), true);
    }
    static void Release(const char* key) { GetInputManager().SetKeyState(StringToKeyCode(key), false); }
};
} // namespace

TEST_F(CombatStats, StartTakesTheRunsFirstValues)
{
    EXPECT_EQ(ui->playerHealthCurrent, 30);
    EXPECT_EQ(ui->playerHealthMax, 30);
    EXPECT_EQ(ui->manaCurrent, 20);
    EXPECT_EQ(ui->manaMax, 20);
    EXPECT_EQ(ui->playerDamage, 5);
    EXPECT_EQ(ui->theMapScript, map);
}

// Each row is one hit on either side. The expected numbers are computed again from Dealt: the
// victim's loss, then the part thrown back at the attacker. With 10 against a defence of 10, 6 are
// dealt, and a reflection of 0.75 turns them into 4.5, rounded to 5.
TEST_F(CombatStats, HurtAndReflectionOnBothSides)
{
    struct Case
    {
        bool enemyIsHurt;
        int32_t amount;
        // The victim's defence from its three parts, and its reflection.
        int32_t shield;
        // For the enemy the second part is its base defence, for the player the defence from
        // items. The parts are summed before rounding, so 2 and 0.5 count as 3.
        float other, trait;
        float reflect;
        // The attacker's defence (the reflected hit goes through it).
        int32_t attackerShield;
        // Without canReflect nothing comes back, however high the reflection; the row with 0.9
        // covers this.
        bool canReflect, isCrit;
    };
    const Case cases[] = {
        {true, 10, 0, 0, 0, 0, 0, true, false},
        {true, 10, 5, 0, 0, 0, 0, true, false},
        {true, 10, 0, 10, 0, 0.75f, 0, true, false},
        {false, 10, 4, 6, 0, 0.75f, 3, true, true},
        {false, 1, 0, 30, 0, 0, 0, true, false},
        {true, 10, 0, -10, 0, 0, 0, true, false},
        {false, 12, 0, 2, 0.5f, 0.9f, 0, false, false},
        {true, 6, 0, 0, 0, 0.75f, 0, true, false},
        {false, 40, 2, 0, 0.5f, 0.45f, 2, true, true},
    };
    for (const Case& c : cases)
    {
        // All rows share one room, so health, life and every part of the defence are set again
        // before each hit.
        ui->playerHealthCurrent = ui->playerHealthMax = 200;
        ui->enemyHealthCurrent = ui->enemyHealthMax = 200;
        ui->imAlive = true;
        ui->playerDefense = ui->enemyDefense = 0;
        ui->playerItemDefense = ui->playerTraitDefense = ui->enemyBaseDefense = ui->enemyTraitDefense = 0;
        ui->playerReflectMult = ui->enemyReflectMult = 0;
        float victimSum = float(c.shield) + c.other + c.trait;
        if (c.enemyIsHurt)
        {
            ui->enemyDefense = c.shield;
            ui->enemyBaseDefense = c.other;
            ui->enemyTraitDefense = c.trait;
            ui->enemyReflectMult = c.reflect;
            ui->playerDefense = c.attackerShield;
        }
        else
        {
            ui->playerDefense = c.shield;
            ui->playerItemDefense = c.other;
            ui->playerTraitDefense = c.trait;
            ui->playerReflectMult = c.reflect;
            ui->enemyDefense = c.attackerShield;
        }
        // Long enough for the numbers of the previous row to vanish. The check after it makes sure
        // that the callouts read later belong to this hit alone.
        Frames(130);
        ASSERT_TRUE(Callouts().empty());

        Script([&] {
            if (c.enemyIsHurt)
                ui->enemyHurt(c.amount, c.canReflect, c.isCrit);
            else
                ui->playerHurt(c.amount, c.canReflect, c.isCrit);
        });
        const int32_t dealt = Dealt(c.amount, victimSum);
        // The reflection is a share of the damage dealt after defence, not of the amount that came
        // in.
        const int32_t reflected = int32_t(std::round(float(dealt) * c.reflect));
        // A reflection that rounds to less than one is dropped. Any other goes through the
        // attacker's shield and gets the minimum of one point like an ordinary hit.
        const int32_t back = c.canReflect && reflected >= 1 ? Dealt(reflected, float(c.attackerShield)) : 0;
        const int32_t victim = c.enemyIsHurt ? ui->enemyHealthCurrent : ui->playerHealthCurrent;
        const int32_t attacker = c.enemyIsHurt ? ui->playerHealthCurrent : ui->enemyHealthCurrent;
        EXPECT_EQ(victim, 200 - dealt) << c.amount << " against " << victimSum;
        EXPECT_EQ(attacker, 200 - back) << c.amount << " reflected " << reflected;
        // The callout shows the points really lost, with the minimum applied, and a crit adds its
        // word in front. The reflected number follows as a second callout without that word.
        std::vector<std::string> shown = {(c.isCrit ? "Crit! " : "") + std::to_string(dealt)};
        if (back > 0)
            shown.push_back(std::to_string(back));
        EXPECT_EQ(Callouts(), shown);
        // The last hurt on either side, before its minimum of one.
        const float before = back > 0 ? float(back) : float(dealt);
        // The row of 1 against 30 is the special case: the victim loses one point, but
        // lastDamageDone keeps the 0 from before the minimum. After a reflection the field holds
        // the reflected hit, because that one landed last.
        if (back == 0 && c.amount == 1 && victimSum >= 0.5f)
            EXPECT_EQ(ui->lastDamageDone, 0.0f);
        else
            EXPECT_EQ(ui->lastDamageDone, before);
        EXPECT_FLOAT_EQ(BarFraction(c.enemyIsHurt ? ui->enemyHealthBar : ui->playerHealthBar), float(victim) / 200.0f);
        // The animation state is read one frame after the hit. Both fighters use the same state
        // name.
        Frames(1);
        EXPECT_EQ(StateOf(c.enemyIsHurt ? battle->theEnemy : battle->thePlayer), "playerHurt");
    }
}

TEST_F(CombatStats, DeathsAndTheGuardsOfTheHurt)
{
    // A killing hit reflects nothing and ends the enemy's life once.
    ui->enemyHealthCurrent = 5;
    // A hit of 9 would send back 7 at this reflection, so the player's untouched 30 shows that the
    // killing hit skipped it.
    ui->enemyReflectMult = 0.75f;
    Script([&] { ui->enemyHurt(9, true, false); });
    // Health stops at 0 and does not go to -4.
    EXPECT_EQ(ui->enemyHealthCurrent, 0);
    EXPECT_FALSE(ui->imAlive);
    EXPECT_TRUE(battle->victorDetermined);
    EXPECT_EQ(ui->playerHealthCurrent, 30);
    EXPECT_EQ(Callouts(), std::vector<std::string>{"9"});
    // After its death the enemy takes nothing: no number, no change.
    Script([&] { ui->enemyHurt(50, true, true); });
    EXPECT_EQ(Callouts(), std::vector<std::string>{"9"});
    EXPECT_EQ(ui->enemyHealthCurrent, 0);
    // Less than one point is no hurt at all.
    Script([&] { ui->playerHurt(0, true, false); });
    EXPECT_EQ(ui->playerHealthCurrent, 30);
    EXPECT_EQ(Callouts().size(), 1u);

    // An Ogre boss that survives a hurt grows at once, under its banner.
    ui->imAlive = true;
    // The enemy was dead after the steps above, so it needs life and health again for the next
    // hurt to count.
    ui->enemyHealthCurrent = 100;
    ui->enemyDamage = 11;
    builder->enemyType = T("Ogre");
    builder->isBoss = true;
    Script([&] { ui->enemyHurt(3, false, false); });
    // The growth is rounded up: a tenth of 11 is 1.1, which adds 2 and gives 13.
    EXPECT_EQ(ui->enemyDamage, 11 + 2) << "ceil(0.1 x 11)";
    EXPECT_EQ(battle->bTraitCallouts->_size, 0);
    EXPECT_TRUE(battle->badTraitCalloutUp);
    ScriptArrayOf<TE::Object*>* banners = TE::Object::FindObjectsOfType(TE::TypeOf<traitCalloutBehavior>());
    // Ends the test unless there is exactly one banner, since the next line reads the first
    // element.
    ASSERT_EQ(ScriptArrayLength(banners), 1u);
    EXPECT_EQ(U(static_cast<traitCalloutBehavior*>(banners->Data()[0])->traitTitle), "Ogre");
}

TEST_F(CombatStats, APlayerDeathFadesToTheGameOverWithTheRunSaved)
{
    LogCapture log;
    map->currentLevel = 1;
    ui->currentLevel = 1;
    ui->runTime = 77;
    ui->currentCurrency = 12;
    Fading* fade = TE::GameObject::Find(T("fadeHolder"))->GetComponent<Fading>();
    // Sets the pace of the fade: at this speed it is still running after 20 frames and over after
    // 40, which the two checks further down rely on.
    fade->fadeSpeed = 0.5f;
    ui->playerHealthCurrent = 4;
    Script([&] { ui->playerHurt(10, true, false); });
    EXPECT_EQ(ui->playerHealthCurrent, 0);
    EXPECT_TRUE(battle->victorDetermined);
    EXPECT_TRUE(fade->actionsLockedOut);
    EXPECT_EQ(fade->fadeDir, 1);
    // These values are read before any frame has passed, so the run is saved at the moment of
    // death and not at the end of the fade. The default of 0 makes a missing entry fail.
    EXPECT_EQ(TE::PlayerPrefs::GetInt(T("currentCheckpoint"), 0), 1);
    EXPECT_EQ(TE::PlayerPrefs::GetInt(T("runTime"), 0), 77);
    EXPECT_EQ(TE::PlayerPrefs::GetInt(T("currentCurrency"), 0), 12);
    // A marker that the game over resets, which tells the test when it has arrived.
    TE::PlayerPrefs::SetInt(T("resumeSet"), 1);
    Frames(20);
    EXPECT_EQ(TE::PlayerPrefs::GetInt(T("resumeSet"), 1), 1) << "the game over came before the fade ended";
    Frames(20);
    // The default is 1, so the 0 must really have been written; a deleted entry would fail.
    EXPECT_EQ(TE::PlayerPrefs::GetInt(T("resumeSet"), 1), 0);
    EXPECT_TRUE(log.Contains("progression fail 1 none none 12")) << log.AllText();
}

// A death on the second level of a run that began on the first in the same
// scene: the display still holds the level it started with, the failed
// attempt is the map's level.
TEST_F(CombatStats, TheGameOverReportsTheLevelTheMapIsOn)
{
    LogCapture log;
    // The two levels differ on purpose: the log line has to carry the map's 2, not the display's
    // 1.
    map->currentLevel = 2;
    ui->currentLevel = 1;
    ui->currentCurrency = 3;
    TE::GameObject::Find(T("fadeHolder"))->GetComponent<Fading>()->fadeSpeed = 0.5f;
    ui->playerHealthCurrent = 1;
    Script([&] { ui->playerHurt(10, true, false); });
    Frames(40);
    EXPECT_TRUE(log.Contains("progression fail 2 none none 3")) << log.AllText();
    // The store was cleared at the start, so reading back the default 5 means that no checkpoint
    // was written.
    EXPECT_EQ(TE::PlayerPrefs::GetInt(T("currentCheckpoint"), 5), 5) << "only a death on the map's level 1 resets the checkpoint";
}

// One chain of steps in which later numbers build on earlier ones; moving or removing a step
// changes the expected values after it.
TEST_F(CombatStats, HealsPaymentsAndGainsKeepTheirBounds)
{
    ui->playerHealthCurrent = 25;
    Script([&] { ui->playerHealed(10.0f); });
    // The heal stops at the maximum of 30, but the callout still names the full 10.
    EXPECT_EQ(ui->playerHealthCurrent, 30);
    EXPECT_EQ(Callouts(), std::vector<std::string>{"+ 10"});
    ui->enemyHealthCurrent = 90;
    Script([&] { ui->enemyHealed(4.5f); });
    // 90 and 4.5 end at 95, so the half point is rounded up.
    EXPECT_EQ(ui->enemyHealthCurrent, 95);
    // Paying more than there is takes the mana to 0 and does not refuse the payment.
    Script([&] { ui->spendMana(25); });
    EXPECT_EQ(ui->manaCurrent, 0);
    Script([&] { ui->increaseMana(50); });
    EXPECT_EQ(ui->manaCurrent, 20);
    Script([&] { ui->increaseMaxMana(3); });
    EXPECT_EQ(ui->manaMax, 23);
    // Raising a maximum lifts the current value too, so full mana stays full at 23; health does
    // the same below.
    EXPECT_EQ(ui->manaCurrent, 23);
    Script([&] { ui->increasePlayerMaxHealth(5); });
    EXPECT_EQ(ui->playerHealthMax, 35);
    EXPECT_EQ(ui->playerHealthCurrent, 35);
    Script([&] { ui->decreasePlayerDamage(9); });
    // 5 less 9 stops at 1, the lowest damage the player can have here.
    EXPECT_EQ(ui->playerDamage, 1);
    Script([&] { ui->playerHealedNoCallout(100.0f); });
    EXPECT_EQ(ui->playerHealthCurrent, 35);
    // The bonus is read at level 3 and adds ten to each value left by the steps above: 35 to 45,
    // 23 to 33, and 1 to 11.
    ui->currentLevel = 3;
    Script([&] { ui->giveHeadStartBonus(); });
    EXPECT_EQ(ui->playerHealthMax, 45);
    EXPECT_EQ(ui->manaMax, 33);
    EXPECT_EQ(ui->playerDamage, 11);
}

TEST_F(CombatStats, TheHeadsUpTexts)
{
    struct Case
    {
        // The enemy's numbers appear in just one row, where the map is locked for battle on the
        // node, the battle runs, and neither shop nor gamble is open. The other rows each break
        // that combination.
        bool lockedForBattle, onNode, inBattle, shopOpen, gambleOpen;
        int32_t bonus, trait;
        int32_t shield;
        float traitDefense;
        const char* enemyHealth;
        const char* mana;
        const char* damage;
        TE::Color32 damageColour;
        const char* defense;
        TE::Color32 defenseColour;
    };
    const TE::Color32 white{255, 255, 255, 255}, green{0, 255, 0, 255}, red{255, 0, 0, 255};
    const Case cases[] = {
        {false, false, false, false, false, 0, 0, 0, 0, "??? / ???", "20 / 20", "5", white, "0", white},
        {true, true, true, false, false, 2, 0, 2, 0.5f, "100 / 100", "20 / 20", "7", green, "2.5", green},
        // A bonus and a trait that cancel keep the text white; the table
        // after a battle shows no enemy, nor its bar.
        {true, true, true, false, true, 2, -2, -3, 0, "??? / ???", "", "5", white, "-3", red},
        {true, true, true, true, false, 0, -4, 0, 0, "??? / ???", "20 / 20", "1", red, "0", white},
        {true, false, true, false, false, 0, 0, 0, 0, "??? / ???", "20 / 20", "5", white, "0", white},
    };
    for (const Case& c : cases)
    {
        map->lockedForBattle = c.lockedForBattle;
        map->playLockedOnNode = c.onNode;
        battle->inBattle = c.inBattle;
        battle->eventActive = c.inBattle;
        map->shopOpen = c.shopOpen;
        map->gambleOpen = c.gambleOpen;
        // Bonus and trait are added to the base damage of 5, and the colour follows the sum of the
        // two: 2 gives a green 7, -4 a red 1, and 2 with -2 a white 5.
        ui->playerBonusDamage = c.bonus;
        ui->playerTraitDamage = c.trait;
        ui->playerDefense = c.shield;
        ui->playerTraitDefense = c.traitDefense;
        // The texts are refreshed by the running frame, so one must pass before they are read.
        Frames(1);
        EXPECT_EQ(Text(ui->enemyHealthText), c.enemyHealth);
        // The enemy's bar stands only beside an enemy's numbers.
        const bool enemyShown = std::string(c.enemyHealth) != "??? / ???";
        EXPECT_FLOAT_EQ(ui->enemyHealthBar->get_transform()->get_localScale().x, enemyShown ? 1.0f : 0.0f) << c.enemyHealth;
        EXPECT_EQ(Text(ui->manaText), c.mana);
        EXPECT_EQ(Text(ui->playerDamageText), c.damage);
        EXPECT_EQ(Text(ui->playerDefenseText), c.defense);
        const TE::Color32 damage = ui->playerDamageText->get_color();
        const TE::Color32 defense = ui->playerDefenseText->get_color();
        // Green and blue are enough to tell the three colours apart: white has both, green has the
        // first, and red has neither.
        EXPECT_EQ(damage.g, c.damageColour.g) << c.damage;
        EXPECT_EQ(damage.b, c.damageColour.b) << c.damage;
        EXPECT_EQ(defense.g, c.defenseColour.g) << c.defense;
        EXPECT_EQ(defense.b, c.defenseColour.b) << c.defense;
        EXPECT_EQ(Text(ui->playerHealthText), "30 / 30");
        EXPECT_EQ(Text(ui->nodeDifficultyText), "Stage: 1");
    }
}

TEST_F(CombatStats, ContinuingARunTakesTheCheckpointOrTheFirstValues)
{
    struct Case
    {
        int32_t damage, health, mana;
        int32_t wantDamage, wantHealth, wantMana;
        bool logged;
    };
    // Each stored value is judged on its own and has to be above zero. In the last row the health
    // of 50 is kept, while -3 and 0 fall back to a damage of 5 and a mana of 20.
    const Case cases[] = {{9, 44, 31, 9, 44, 31, false}, {0, 0, 0, 5, 30, 20, true}, {-3, 50, 0, 5, 50, 20, true}};
    for (const Case& c : cases)
    {
        // A new capture for each row, so a message from the row before cannot count.
        LogCapture log;
        // Set again for each row because finishSetup uses the flag up, as the check for 0 further
        // down shows.
        TE::PlayerPrefs::SetInt(T("usePreviousRunStats"), 1);
        TE::PlayerPrefs::SetInt(T("checkPointDamage"), c.damage);
        TE::PlayerPrefs::SetInt(T("checkPointMaxHealth"), c.health);
        TE::PlayerPrefs::SetInt(T("checkPointMaxMana"), c.mana);
        Script([&] { ui->finishSetup(); });
        EXPECT_EQ(ui->playerDamage, c.wantDamage);
        EXPECT_EQ(ui->playerHealthMax, c.wantHealth);
        // A continued run starts with full health and mana, at whichever maximum was chosen.
        EXPECT_EQ(ui->playerHealthCurrent, c.wantHealth);
        EXPECT_EQ(ui->manaMax, c.wantMana);
        EXPECT_EQ(ui->manaCurrent, c.wantMana);
        EXPECT_EQ(TE::PlayerPrefs::GetInt(T("usePreviousRunStats"), 1), 0);
        EXPECT_EQ(log.Contains("checkpoint value"), c.logged) << log.AllText();
    }
}

// The developer keys answer a keyboard as it is: "up" adds 5 gems at each
// press, "down" takes them all, and Space kills the enemy of a battle; out
// of a battle Space does nothing.
TEST_F(CombatStats, TheDeveloperKeysAnswerWheneverAKeyGoesDown)
{
    // The frame after the release lets the scripts see the key up, so that the next press counts
    // as a new one.
    auto press = [&](const char* key) {
        Press(key);
        Frames(1);
        Release(key);
        Frames(1);
    };
    ui->currentCurrency = 7;
    press("up");
    EXPECT_EQ(ui->currentCurrency, 12);
    press("up");
    EXPECT_EQ(ui->currentCurrency, 17);
    // The same key is tried on both sides of this flag, with the enemy's health left at 100 in
    // between, so the flag alone explains the different result.
    battle->inBattle = false;
    press("space");
    EXPECT_EQ(ui->enemyHealthCurrent, 100) << "no battle, no kill";
    battle->inBattle = true;
    press("space");
    EXPECT_EQ(ui->enemyHealthCurrent, 0);
    press("down");
    EXPECT_EQ(ui->currentCurrency, 0);
}

