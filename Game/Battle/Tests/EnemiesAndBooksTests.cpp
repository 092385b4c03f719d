/*
 * Checks two sets of battle data against fixed tables: the enemies that enemyBuildList rolls and
 * equips, with their scaled numbers, and the die faces that spellBookData looks up. Each test
 * builds its objects with the BattleTestScene helpers, makes its calls through Script and compares
 * plain strings and numbers. Both tests reuse one object for all their rows, so what one call
 * leaves behind feeds the next, and several expectations depend on that.
 */
#include <gtest/gtest.h>
#include <set>
#include <string>
#include "Game/Battle/SpellBooks.h"
#include "Game/Battle/Tests/BattleTestScene.h"
#include "Game/Battle/UIscript.h"
#include "Game/Battle/dieBehavior.h"
#include "Game/Battle/enemyBuildList.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Mono/Bindings/ScriptRandomGenerator.h"

namespace TE = TevloEngine;

namespace
{
class EnemiesAndBooks : public BattleTestScene
{
};

// Row level - 1 holds the level's two ordinary enemies and then its boss, so level 3 reads row 2:
// Goo or Ogre for an attack, Goo as the boss. The first two are compared as a set, so their order
// doesn't matter.
const char* const kLevelTypes[8][3] = {{"Skeleton", "Ghost", "Skeleton"}, {"Ghost", "Goo", "Ghost"}, {"Goo", "Ogre", "Goo"},
    {"Mummy", "Ogre", "Ogre"}, {"Mummy", "Ghoul", "Mummy"}, {"Armor", "Ghoul", "Ghoul"}, {"Armor", "Demon", "Armor"},
    {"Ghoul", "Demon", "Demon"}};

// Joins the six faces in die order. The comma is left out only while the string is still empty,
// which is enough because the expected rows spell a blank face as none.
std::string Faces(dieBehavior* die)
{
    std::string faces;
    for (ScriptString* face : {die->spell1, die->spell2, die->spell3, die->spell4, die->spell5, die->spell6})
        faces += (faces.empty() ? "" : ",") + U(face);
    return faces;
}
} // namespace

TEST_F(EnemiesAndBooks, GenerationOverAThousandSeedsPerLevel)
{
    TE::GameObject* holder = Make("enemySetup");
    enemyBuildList* builder = Add<enemyBuildList>(holder);
    dieBehavior* die = Add<dieBehavior>(Make("enemyDie1"));
    UIscript* ui = Add<UIscript>(Make("UI"));
    // The construction growth applies until the first roll.
    EXPECT_FLOAT_EQ(builder->percentHealthGainPerLevel, 0.5f);
    EXPECT_FLOAT_EQ(builder->percentDefenseGainPerNode, 0.05f);
    EXPECT_EQ(U(builder->enemyType), "none");

    for (int32_t level = 1; level <= 8; ++level)
        for (bool boss : {false, true})
        {
            // Gathers the types over all seeds. The exact comparison below fails on a foreign type
            // and also on one of the level's types that never turns up.
            std::set<std::string> seen;
            for (uint32_t seed = 1; seed <= 1000; ++seed)
            {
                SeedScriptRandomGenerator(seed);
                Script([&] { builder->rollEnemyType(level, T(boss ? "boss" : "attack")); });
                const std::string type = U(builder->enemyType);
                seen.insert(type);
                // ASSERT leaves the test at the first bad seed, so a broken roll doesn't print
                // thousands of failures.
                ASSERT_EQ(builder->isBoss, boss);
                ASSERT_EQ(builder->theCurrentLevel, level);
                // The same seed always gives the same enemy.
                SeedScriptRandomGenerator(seed);
                // The builder still holds the first roll's result here, so this would also expose
                // a roll that leans on the type already stored.
                Script([&] { builder->rollEnemyType(level, T(boss ? "boss" : "attack")); });
                ASSERT_EQ(U(builder->enemyType), type) << "seed " << seed;
            }
            if (boss)
                EXPECT_EQ(seen, std::set<std::string>{kLevelTypes[level - 1][2]}) << "level " << level;
            else
                EXPECT_EQ(seen, (std::set<std::string>{kLevelTypes[level - 1][0], kLevelTypes[level - 1][1]})) << "level " << level;
        }
    // The last roll was a level 8 boss. Two rates checked before any roll have moved since: health
    // per level from 0.5 to 3.5, defence per node from 0.05 to 0.02.
    EXPECT_FLOAT_EQ(builder->percentHealthGainPerLevel, 3.5f);
    EXPECT_FLOAT_EQ(builder->percentHealthGainPerNode, 0.2f);
    EXPECT_FLOAT_EQ(builder->percentDamageGainPerLevel, 1.0f);
    EXPECT_FLOAT_EQ(builder->percentDamageGainPerNode, 0.2f);
    EXPECT_FLOAT_EQ(builder->percentDefenseGainPerLevel, 0.5f);
    EXPECT_FLOAT_EQ(builder->percentDefenseGainPerNode, 0.02f);

    // A level outside 1..8 keeps the type.
    Script([&] { builder->rollEnemyType(9, T("attack")); });
    // Demon is what the loop's final roll, the level 8 boss, left behind.
    EXPECT_EQ(U(builder->enemyType), "Demon");

    // Faces and scaled numbers by type, level and boss.
    struct Case
    {
        const char* type;
        int32_t level;
        bool boss;
        int32_t rooms;
        const char* faces;
        int32_t health, damage, defense;
    };
    // The Ogre and Armor pairs show that faces depend on the level as well as the type: Ogre has
    // crit on its second face at level 4 but not at 3, Armor has it on the fourth at 6 but not at
    // 7.
    const Case cases[] = {
        {"Skeleton", 1, false, 0, "crit,none,fire,none,none,none", 5, 3, 0},
        {"Ghost", 1, false, 3, "none,none,none,ice,none,none", 5, 5, 0},
        {"Goo", 3, true, 9, "rollUp,heal,rollUp,none,attackUp,none", 381, 24, 0},
        {"Ogre", 4, false, 0, "none,crit,none,lightning,attackUp,none", 75, 15, 0},
        {"Ogre", 3, false, 0, "none,none,none,lightning,attackUp,none", 58, 12, 0},
        {"Ghoul", 5, false, 0, "none,none,none,vamp,attackUp,none", 93, 42, 6},
        {"Demon", 8, true, 10, "heal,fire,crit,rollUp,fire,shield", 2049, 240, 9},
        {"Armor", 6, false, 13, "shield,none,none,crit,heal,none", 0, 0, 11},
        {"Armor", 7, false, 0, "shield,none,none,none,heal,none", 0, 0, 8},
    };
    for (const Case& c : cases)
    {
        // Set by hand in place of a roll, so no seed is involved and a row can pair a type with
        // the level it wants.
        builder->enemyType = T(c.type);
        builder->isBoss = c.boss;
        builder->theCurrentLevel = c.level;
        Script([&] { builder->setUpEnemySpells(die->get_gameObject()); });
        EXPECT_EQ(Faces(die), c.faces) << c.type << " level " << c.level;
        Script([&] { ScaleEnemyForBattle(builder, ui, c.level, c.rooms, c.boss); });
        // A health of 0 marks a row that checks only faces and defence, as both Armor rows do.
        if (c.health != 0)
        {
            EXPECT_EQ(ui->enemyHealthMax, c.health) << c.type;
            EXPECT_EQ(ui->enemyHealthCurrent, c.health) << c.type;
            EXPECT_EQ(ui->enemyDamage, c.damage) << c.type;
        }
        EXPECT_EQ(ui->enemyBaseDefense, float(c.defense)) << c.type;
    }
    // A type outside the eight changes nothing.
    builder->enemyType = T("Slime");
    Script([&] { builder->setUpEnemySpells(die->get_gameObject()); });
    // These are the faces of the last row above, Armor at level 7, so that row has to stay last.
    EXPECT_EQ(Faces(die), "shield,none,none,none,heal,none") << "the last faces stay";
}

TEST_F(EnemiesAndBooks, BookLookupsKeepTheLastKnownBook)
{
    spellBookData* books = Add<spellBookData>(Make("spellBookData"));
    struct Case
    {
        const char* book;
        int32_t mastery, side;
        bool description;
        const char* result;
    };
    // The rows can't be shuffled. After Mage's at mastery 3, Prophet at mastery 6 has no faces of
    // its own and face 6 still gives the crit of Mage's; the listing at mastery 0 shows all six
    // kept faces. Face 7 then returns crit because the Necronomicon row did.
    const Case cases[] = {
        {"Prophet", 4, 5, false, "fire"},
        {"Prophet", 4, 1, true, "1: heal 2: none 3: reflect 4: rollUp 5: fire 6: ice"},
        {"Mage's", 5, 6, false, "crit"},
        {"Mage's", 3, 2, false, "none"},
        // A mastery of 0 or 6, or an unknown book, reads the previous book's faces.
        {"Prophet", 6, 6, false, "crit"},
        {"Prophet", 0, 1, true, "1: none 2: none 3: none 4: none 5: none 6: crit"},
        {"Necronomicon", 1, 6, false, "crit"},
        // A face outside 1..6 keeps the last result.
        {"Vamp Mage", 5, 7, false, "crit"},
        {"Vamp Mage", 5, 2, false, "vamp"},
    };
    for (const Case& c : cases)
    {
        std::string got;
        Script([&] { got = U(books->getSpell(T(c.book), c.mastery, c.side, c.description)); });
        EXPECT_EQ(got, c.result) << c.book << " " << c.mastery << " face " << c.side;
    }
}
