/*
 * Picks an enemy type for a map node and turns it into base numbers, six die faces and the scaled
 * figures the combat display fights with. rollEnemyType draws the type by level; setUpEnemySpells
 * looks that type up and loads its numbers and faces into this object and a die;
 * ScaleEnemyForBattle then applies the growth rates. The order matters, because scaling reads the
 * base numbers that setUpEnemySpells writes.
 */
#include "Game/Battle/enemyBuildList.h"
#include "Game/Battle/BattleText.h"
#include "Game/Battle/CombatRules.h"
#include "Game/Battle/UIscript.h"
#include "Game/Battle/dieBehavior.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Maths/MathTypes.h"

using namespace TevloEngine;
using namespace GameText;

void enemyBuildList::Construct()
{
    MonoBehaviour::Construct();
    ScriptString* none = S("none");
    side1 = side2 = side3 = side4 = side5 = side6 = none;
    enemyType = none;
    percentHealthGainPerLevel = 0.5f;
    percentHealthGainPerNode = 0.1f;
    percentDamageGainPerLevel = 0.3f;
    percentDamageGainPerNode = 0.1f;
    percentDefenseGainPerLevel = 0.2f;
    percentDefenseGainPerNode = 0.05f;
    baseHealth = 5.0f;
    baseDamage = 2.0f;
    baseDefense = 0.0f;
}

void enemyBuildList::rollEnemyType(int32_t currentLevel, ScriptString* nodeName)
{
    isBoss = Is(nodeName, "boss");
    theCurrentLevel = currentLevel;
    // These rates replace the ones from Construct, even when the level check below returns early
    // and leaves enemyType as it was.
    percentHealthGainPerLevel = 3.5f;
    percentHealthGainPerNode = 0.2f;
    percentDamageGainPerLevel = 1.0f;
    percentDamageGainPerNode = 0.2f;
    percentDefenseGainPerLevel = 0.5f;
    percentDefenseGainPerNode = 0.02f;
    if (currentLevel < 1 || currentLevel > 8)
        return;
    const int32_t draw = Random::Range(1, 3);
    enemyType = S(CombatRules::EnemyTypeOnLevel(currentLevel, draw, false));
    // The boss lookup reuses the same draw, and its result replaces the plain type chosen just
    // above.
    if (isBoss)
        enemyType = S(CombatRules::EnemyTypeOnLevel(currentLevel, draw, true));
}

void enemyBuildList::setUpEnemySpells(GameObject* whichDieIsSet)
{
    const CombatRules::EnemyType* type = CombatRules::FindEnemyType(U(enemyType));
    // An unknown type name leaves the base numbers, the sides and the die untouched.
    if (type == nullptr)
        return;
    baseHealth = type->health;
    baseDamage = type->damage;
    baseDefense = type->defense;
    if (isBoss)
    {
        // A negative boss number means the type has none of its own and the plain one stays. Zero
        // counts as a real value: a bossDefense of 0 overrides a plain defense of 2.
        if (type->bossHealth >= 0.0f)
            baseHealth = type->bossHealth;
        if (type->bossDamage >= 0.0f)
            baseDamage = type->bossDamage;
        if (type->bossDefense >= 0.0f)
            baseDefense = type->bossDefense;
    }
    // A boss uses the third face set. Otherwise the second set applies just on the type's
    // secondTierLevel: with that at 4, level 4 gives tier 2 and levels 3 and 5 give tier 1.
    const int32_t tier = isBoss ? 3 : (theCurrentLevel == type->secondTierLevel ? 2 : 1);
    const auto& faces = type->faces[tier - 1];
    ScriptString** sides[] = {&side1, &side2, &side3, &side4, &side5, &side6};
    for (int i = 0; i < 6; ++i)
        *sides[i] = S(faces[i]);
    dieBehavior* die = ScriptNullCheck(ScriptNullCheck(whichDieIsSet)->GetComponent<dieBehavior>());
    die->spell1 = side1;
    die->spell2 = side2;
    die->spell3 = side3;
    die->spell4 = side4;
    die->spell5 = side5;
    die->spell6 = side6;
}

void ScaleEnemyForBattle(enemyBuildList* builder, UIscript* ui, int32_t level, int32_t roomsPlayed, bool bossNode)
{
    ScriptNullCheck(builder);
    const CombatRules::Growth growth{builder->percentHealthGainPerLevel, builder->percentHealthGainPerNode,
        builder->percentDamageGainPerLevel, builder->percentDamageGainPerNode, builder->percentDefenseGainPerLevel,
        builder->percentDefenseGainPerNode};
    const CombatRules::ScaledEnemy scaled =
        CombatRules::ScaleEnemy(builder->baseHealth, builder->baseDamage, builder->baseDefense, growth, level, roomsPlayed, bossNode);
    ScriptNullCheck(ui);
    // Maximum and current health get the same value, so the fight starts at full health.
    ui->enemyHealthMax = scaled.health;
    ui->enemyHealthCurrent = scaled.health;
    ui->enemyDamage = scaled.damage;
    ui->enemyBaseDefense = float(scaled.defense);
}
