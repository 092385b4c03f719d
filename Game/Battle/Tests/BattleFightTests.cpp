#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "Game/Battle/Tests/BattleTestRoom.h"
#include "Game/Battle/UIscript.h"
#include "Game/Battle/characterBehavior.h"
#include "Game/Battle/dieBehavior.h"
#include "Game/Battle/enemyBuildList.h"
#include "Game/Battle/eventBehavior.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Game/Screens/Fading.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/Host/Preferences.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Mono/Bindings/ScriptRandomGenerator.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Physics/Physics2DScriptClasses.h"
#include "Tools/TestMain/LogCapture.h"

namespace TE = TevloEngine;

namespace
{
// The test plays the room's controller: it rolls, casts and attacks as the
// controller's schedule does, and the combat classes do the rest through
// timed calls, the animator, the tweens and the 2D bodies of the frames.
class BattleFight : public BattleTestRoom
{
protected:
    void SetUp() override
    {
        GetPreferenceStore().DeleteAll();
        BattleTestRoom::SetUp();
        Frames(1);
    }
    void TearDown() override
    {
        BattleTestRoom::TearDown();
        GetPreferenceStore().DeleteAll();
    }

    void SetFaces(dieBehavior* die, const char* spell)
    {
        for (ScriptString** face : {&die->spell1, &die->spell2, &die->spell3, &die->spell4, &die->spell5, &die->spell6})
            *face = T(spell);
    }

    // A Skeleton of level 1 in the first room.
    void OpenBattle()
    {
        builder->enemyType = T("Skeleton");
        builder->isBoss = false;
        builder->theCurrentLevel = 1;
        Script([&] {
            for (dieBehavior* die : dice)
                die->setForNewEvent();
            builder->setUpEnemySpells(battle->enemyDie1);
            builder->setUpEnemySpells(battle->enemyDie2);
            ScaleEnemyForBattle(builder, ui, 1, 0, false);
        });
        ui->imAlive = true;
        battle->inBattle = true;
        battle->victorDetermined = false;
        map->lockedForBattle = true;
        map->playLockedOnNode = true;
        Script([&] {
            for (dieBehavior* die : dice)
                die->growDice();
        });
        Frames(20);
    }

    // A roll of the four dice; returns the frames at which the reports came in.
    std::vector<int> Roll()
    {
        battle->rollsLeftBeforeCalc = 4;
        const int counts[] = {8, 13, 18, 23};
        Script([&] {
            for (int i = 0; i < 4; ++i)
                dice[i]->beginRoll(counts[i]);
        });
        std::vector<int> reports;
        int left = 4;
        for (int frame = 1; frame <= 90 && left > 0; ++frame)
        {
            Frames(1);
            if (battle->rollsLeftBeforeCalc < left)
            {
                left = battle->rollsLeftBeforeCalc;
                reports.push_back(frame);
            }
        }
        return reports;
    }

    // One cast step of the controller: the caster's charge, then the die.
    void Cast(dieBehavior* die, characterBehavior* caster)
    {
        Script([&] {
            if (U(die->currentSpell) == "fire" || U(die->currentSpell) == "ice")
                caster->playCast1();
            else
                caster->playCast2();
            die->castMySpell();
        });
    }

    // The dice attack and its damage half a second later.
    void Attack(bool playerLeads)
    {
        Script([&] {
            for (dieBehavior* die : dice)
                die->hideSpellBubble();
            (playerLeads ? player : enemy)->playCastDice();
            for (int i = 0; i < 2; ++i)
            {
                dieBehavior* attacker = dice[playerLeads ? i : i + 2];
                dieBehavior* loser = dice[playerLeads ? i + 2 : i];
                attacker->attackTarget(playerLeads ? battle->theEnemy : battle->thePlayer);
                loser->Invoke(T("finishDestroy"), 0.4f);
            }
        });
        Frames(1);
        attackerState = StateOf((playerLeads ? player : enemy)->get_gameObject());
        Frames(29);
        Script([&] {
            if (playerLeads)
                ui->enemyHurt(TE::Mathf::RoundToInt(ui->playerDamageMultiplier * float(ui->PlayerDamageSum())), true,
                    battle->playerCritting);
            else
                ui->playerHurt(TE::Mathf::RoundToInt(ui->enemyDamageMultiplier * float(ui->EnemyDamageSum())), true,
                    battle->enemyCritting);
        });
    }

    // The states a figure passed through while `frames` frames ran, without repeats.
    std::vector<std::string> Watch(int frames, characterBehavior* figure, const std::function<void(int)>& each = nullptr)
    {
        std::vector<std::string> seen;
        for (int i = 0; i < frames; ++i)
        {
            Frames(1);
            const std::string state = StateOf(figure->get_gameObject());
            if (seen.empty() || seen.back() != state)
                seen.push_back(state);
            if (each)
                each(i);
        }
        return seen;
    }

    std::string attackerState;

    TE::GameObject* Projectile() { return TE::GameObject::Find(T("projectile(Clone)")); }

    static bool InOrder(const std::vector<std::string>& messages, const std::vector<std::string>& fragments, std::string& missing)
    {
        size_t at = 0;
        for (const std::string& fragment : fragments)
        {
            while (at < messages.size() && messages[at].find(fragment) == std::string::npos)
                ++at;
            if (at == messages.size())
            {
                missing = fragment;
                return false;
            }
            ++at;
        }
        return true;
    }
};
} // namespace

TEST_F(BattleFight, AScriptedFightToAVictory)
{
    LogCapture log;
    // At tutorial step 3 the player's dice land on 6; the seed keeps the enemy below 12.
    TE::PlayerPrefs::SetInt(T("currentTutorialCallout"), 3);
    SeedScriptRandomGenerator(7);
    OpenBattle();
    EXPECT_EQ(ui->enemyHealthCurrent, 5);
    EXPECT_EQ(ui->enemyDamage, 3);
    SetFaces(dice[0], "fire");

    // The four reports come in at 0.5, 0.75, 1.0 and 1.25 s: player dice first.
    const std::vector<int> reports = Roll();
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_NEAR(reports[0] / 60.0, 0.5, 0.05);
    EXPECT_NEAR(reports[1] / 60.0, 0.75, 0.05);
    EXPECT_NEAR(reports[2] / 60.0, 1.0, 0.05);
    EXPECT_NEAR(reports[3] / 60.0, 1.25, 0.05);
    EXPECT_EQ(battle->playerRoll, 12);
    EXPECT_EQ(battle->enemyRoll, dice[2]->rollValue + dice[3]->rollValue);
    ASSERT_LT(battle->enemyRoll, 12) << "pick another seed";
    EXPECT_EQ(U(dice[0]->currentSpell), "fire");
    EXPECT_EQ(Text(dice[0]->spellText), "fire");
    // A face without a spell shows an empty bubble.
    EXPECT_EQ(Text(dice[1]->spellText), U(dice[1]->currentSpell) == "none" ? "" : U(dice[1]->currentSpell));

    // The fire: charge, at 0.5 s the shot flies right, at 0.9 s the hit: 1 + 0.5 x 5 = 3.5, rounded to 4.
    Cast(dice[0], player);
    bool flew = false;
    float shotX = -1e9f;
    const std::vector<std::string> casting = Watch(60, player, [&](int) {
        if (TE::GameObject* shot = Projectile(); TE::Object::op_Implicit(shot))
        {
            flew = true;
            EXPECT_FLOAT_EQ(shot->get_rigidbody2D()->get_velocity().x, 7.0f);
            EXPECT_GE(shot->get_transform()->get_position().x, shotX);
            shotX = shot->get_transform()->get_position().x;
        }
    });
    EXPECT_TRUE(flew) << "no projectile";
    EXPECT_FALSE(TE::Object::op_Implicit(Projectile())) << "the projectile outlived its 0.4 s";
    EXPECT_EQ(casting, (std::vector<std::string>{"playerSpell1Charge", "playerSpell1Shoot", "playerIdle"}));
    EXPECT_EQ(ui->enemyHealthCurrent, 1);
    EXPECT_EQ(StateOf(battle->theEnemy) == "playerHurt" || StateOf(battle->theEnemy) == "playerIdle", true);

    // The dice attack: the player leads and the 5 points of damage kill the Skeleton.
    Attack(true);
    EXPECT_EQ(attackerState, "castDice");
    EXPECT_EQ(ui->enemyHealthCurrent, 0);
    EXPECT_FALSE(ui->imAlive);
    EXPECT_TRUE(battle->victorDetermined);
    Frames(1);
    EXPECT_EQ(StateOf(battle->theEnemy), "playerHurt");
    EXPECT_EQ(ui->playerHealthCurrent, 30);

    // After the death the dice stop: a pending roll lands nowhere.
    Script([&] { dice[0]->beginRoll(3); });
    Frames(20);
    EXPECT_EQ(dice[0]->rollValue, 0);

    std::string missing;
    EXPECT_TRUE(InOrder(log.Messages(), {"good damage done 3.5"}, missing)) << missing << "\n" << log.AllText();
}

TEST_F(BattleFight, AScriptedFightToADefeat)
{
    LogCapture log;
    // At tutorial step 2 the player's dice land on 3 and the enemy's on 5: the enemy leads 10 to 6.
    TE::PlayerPrefs::SetInt(T("currentTutorialCallout"), 2);
    TE::PlayerPrefs::SetInt(T("resumeSet"), 1);
    TE::GameObject::Find(T("fadeHolder"))->GetComponent<Fading>()->fadeSpeed = 0.5f;
    map->currentLevel = 2;
    ui->currentLevel = 2;
    ui->currentCurrency = 9;
    OpenBattle();
    ui->enemyDamage = 20;
    SetFaces(dice[2], "ice");

    const std::vector<int> reports = Roll();
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(battle->playerRoll, 6);
    EXPECT_EQ(battle->enemyRoll, 10);

    // The enemy's ice: 1 + (10 / 12) x (0.8 x 20) = 14.33, rounded to 14; its shard flies left, mirrored.
    Cast(dice[2], enemy);
    bool flew = false;
    const std::vector<std::string> casting = Watch(60, enemy, [&](int) {
        if (TE::GameObject* shot = Projectile(); TE::Object::op_Implicit(shot))
        {
            flew = true;
            EXPECT_FLOAT_EQ(shot->get_rigidbody2D()->get_velocity().x, -7.0f);
            EXPECT_FLOAT_EQ(shot->get_transform()->get_localScale().x, -3.0f);
        }
    });
    EXPECT_TRUE(flew);
    EXPECT_EQ(casting, (std::vector<std::string>{"playerSpell1Charge", "playerSpell1Shoot", "playerIdle"}));
    EXPECT_EQ(ui->playerHealthCurrent, 16);

    // The enemy's dice finish the player: the run is saved and the game over follows the fade.
    Attack(false);
    EXPECT_EQ(ui->playerHealthCurrent, 0);
    EXPECT_TRUE(battle->victorDetermined);
    EXPECT_EQ(TE::PlayerPrefs::GetInt(T("currentCurrency"), 0), 9);
    EXPECT_EQ(TE::PlayerPrefs::GetInt(T("currentCheckpoint"), 5), 5) << "only a death on level 1 resets the checkpoint";
    Frames(1);
    EXPECT_EQ(StateOf(battle->thePlayer), "playerHurt");
    EXPECT_EQ(attackerState, "castDice");
    Frames(40);
    EXPECT_EQ(TE::PlayerPrefs::GetInt(T("resumeSet"), 1), 0);

    std::string missing;
    EXPECT_TRUE(InOrder(log.Messages(), {"analytics: progression fail 2 none none 9"}, missing)) << missing << "\n" << log.AllText();
}
