/*
 * Checks the metadata that the game's script classes register against a table of expected names.
 * After the image's layouts have passed their own check, the test walks the table row by row: it
 * looks the class up by name, compares the start of its field list in order, then searches its
 * method list for the listed names in whatever order they stand. The image is looked up here, not
 * registered, so it has to be registered before the test runs. Nothing is created or changed; the
 * rows depend on each other only in that a fatal failure in one ends the walk.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Game/GameAssembly.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
// A null result is how a class name with no match shows up, so callers test the pointer before
// using it.
const ScriptClass* Find(const char* name) { return ScriptClassFromName(ScriptImageFind(kGameAssembly), "", name); }

// The class must not be null, as it is dereferenced unchecked. Field flags are not looked at:
// static and unserialized fields count too, and one registered among the first fields shifts those
// behind it.
std::vector<std::string> FieldNames(const ScriptClass* klass)
{
    // Holds std::string rather than character pointers, so that comparing two lists compares their
    // text and not addresses.
    std::vector<std::string> names;
    for (const ScriptField* field : klass->fields)
        names.push_back(field->name.c_str());
    return names;
}
} // namespace

// The serialized order of the combat classes' fields, and every method the
// engine or another class calls by name (timed calls, messages, clip events).
TEST(BattleRegistration, FieldsInTheirOrderAndMethodsByName)
{
    RtString error;
    // Fatal on purpose: with layouts that fail their check, the comparisons below would say
    // little. The message in error is printed only on failure.
    ASSERT_TRUE(ScriptImageCheckLayouts(ScriptImageFind(kGameAssembly), &error)) << error.c_str();

    struct Class
    {
        const char* name;
        // A prefix of the registered fields, not the full list. It may be empty, which leaves the
        // order unchecked for that class.
        std::vector<std::string> firstFields;
        // Plain pointers are enough here because the names are compared with strcmp. Order does
        // not matter, and an empty list asks for no method.
        std::vector<const char*> methods;
    };
    // Names must match letter for letter, case included. A field registered after the listed ones
    // needs no change here, but one put among them does: in dieOfFateBehavior, a new field between
    // theMapScript and posX moves posX from index 1 to 2 and fails the row.
    const Class classes[] = {
        {"UIscript", {"playerHealthCurrent", "playerHealthMax", "playerDamage", "playerItemDamage", "playerItemDefense"},
            {"Start", "Update", "loadGameOver", "killPlayerShield", "killEnemyShield", "playerHurt", "enemyHurt", "playerHealed",
                "enemyHealed", "spendMana", "increaseMana", "setEquipmentStats", "shakeScreen", "resetPlayerBars"}},
        {"dieBehavior", {"isGood", "dieType", "currentSide", "rollValue", "side1"},
            {"Start", "Update", "roll", "finalRoll", "rollingComplete", "allowFloat", "floatLogic", "createImpact", "hideSelf",
                "growDice", "finishDestroy", "dealSpellNumerics", "finishSpellAnim", "beginRoll", "castMySpell", "setForWin",
                "setForLoss", "setForNewEvent", "attackTarget", "killCritEffect", "hideSpellBubble", "setSide", "setSpells"}},
        {"enemyBuildList", {"side1", "side2", "side3", "side4", "side5", "side6", "enemyType", "theEventScript", "theMapScript"},
            {"rollEnemyType", "setUpEnemySpells"}},
        {"spellBookData", {"side1Spell", "side2Spell", "side3Spell", "side4Spell", "side5Spell", "side6Spell", "theSpell"},
            {"getSpell"}},
        {"spellIconBehavior", {"draggable", "slotNumber", "homeX", "homeY", "dragging", "waitForFinish"},
            {"Start", "Update", "OnMouseDown", "OnMouseUp", "finishedTweening", "setSpell", "select", "deSelect", "slideHome"}},
        {"dieOfFateBehavior", {"theMapScript", "posX", "posY", "spinning"}, {"Start", "Update", "grow", "moveToPlayer", "killMe"}},
        {"characterBehavior", {"castPoint", "hood", "upperBody", "lowerBody", "staff", "mageHood"},
            {"Start", "playCast1", "playCast2", "playFinishCast1", "playCastDice", "playHurt", "lastBossKilled", "playIdle",
                "setVisuals", "beginBossDeathCharge", "killBossCharge"}},
        {"characterAnimationHelper", {"leftHandRenderer", "weaponRenderer"}, {"placeWeaponBehindBody", "placeWeaponInFrontOfBody"}},
        {"projectileBehavior", {"fball1", "fball2", "ice1", "ice2"}, {"fireProjectile", "killMe"}},
        {"shieldBehavior", {"myBar"}, {}},
        {"characterCalloutBehavior", {"theText", "fontSize", "fadeValue", "canFade", "gravityValue", "maxDownwardSpeed"},
            {"Update", "setUpCallout", "setCrit", "fadeSelf", "killSelf"}},
        {"spellToolTipBTNbehavior", {"toolTipScript", "spellText", "mySpell", "setup", "canClick"}, {"Update", "OnMouseDown"}},
        {"spellToolTipBehavior", {"fireSprite", "iceSpricte", "lightningSprite"}, {"openCallOut", "closeCallOut"}},
        {"eventBehavior", {"myText", "rollScores", "rollBTN", "reRollBTN", "acceptBTN", "eventActive", "theMapScript", "enemySetupScript",
                              "uiBehavior", "dialogScript", "inBattle", "nodeEventIsAt", "playerDie1", "playerDie2", "enemyDie1", "enemyDie2",
                              "rollsLeftBeforeCalc", "playerRoll", "enemyRoll", "playerBonusRoll", "enemyBonusRoll", "playerTraitRoll",
                              "enemyTraitRoll", "playerRerollCount", "rerollCost", "victorDetermined", "rewardsLeftToReveice", "dialog",
                              "dialogRoll", "delayTime", "delayIncrement", "numberOfNodesVisited", "thePlayer", "theEnemy", "gTraitCallouts",
                              "bTraitCallouts", "goodTraitCalloutUp", "badTraitCalloutUp", "winnerBanner", "winnerState", "playerCritting",
                              "enemyCritting", "inventoryScript", "rollAccepted", "battleScreen1"},
            {"Start", "Update", "castEnemySpell1", "castEnemySpell2", "castPlayerSpell1", "castPlayerSpell2", "handleDiceAttack",
                "finishDiceAttack", "checkForWinner", "closeEvent", "giveRewards", "blowUpNode", "loadPostGame", "rollCompleted",
                "eventTriggered", "rollBTNclicked", "reRollBTNclicked", "acceptBTNclicked", "rewardOpened", "dofCollected",
                "somebodyDied", "traitCalloutFinished", "finishSpellCast", "handleRollValueText", "endRollEffects"}},
        {"eventBTNbehavior", {"theMapScript", "theEventScript", "theShopScript", "posX", "posY", "myText", "darkGreenBTN", "lightGreenBTN",
                                 "grayBTN", "blueBTN", "yellowBTN"},
            {"Start", "OnMouseDown", "flashLight", "flashDark", "hide", "show"}},
        {"rollBTNbehavior", {"theMapScript", "theEventScript"}, {"Start", "OnMouseDown"}},
        {"acceptBTNbehavior", {}, {"Start", "Update"}},
        {"traitCalloutBehavior", {"myText", "isGood", "theEventScript", "theMapScript", "traitTitle"}, {"slideUp", "killSelf", "showCallout"}},
        {"winnerCalloutBehavior", {"theMapScript", "theEventScript"}, {"shakeScreen", "shrinkThenKill", "killMe", "fallIn", "fallInGamble"}},
        {"awardBehavior", {"myText", "theMapScript", "theEventScript", "whatAmI", "opened", "uiBehavior", "currentRewardLevel",
                              "currentDungeonLevel", "amIBattleChest", "myRenderer", "chestNumber", "chest1Closed"},
            {"Start", "Update", "open", "popReward", "shakeScreen", "killMe", "finishKill", "createBlackScreen", "setReward"}},
        {"treasureContentsBehavior", {"myText", "myRenderer", "damageIcon", "healthIcon", "manaIcon", "currencyIcon", "fadeValue", "canFade"},
            {"Update", "fadeSelf", "killSelf", "setUpTreasure"}},
        {"dialogBehavior", {"die1", "die2", "storyText", "result1", "result2", "result3", "result1Award", "result2Award", "result3Award",
                               "theAward", "spellNumberics"},
            {"setupNewEvent", "clearAllSelections", "result1Selected", "result2Selected", "result3Selected", "killChests"}},
        {"dialogDieBehavior", {"currentSide", "rollValue", "dieNumber", "side1"}, {"Start", "roll", "finalRoll", "beginRoll", "setForNewEvent"}},
    };
    // The ASSERT checks leave the whole test, so rows after a missing class or a too short field
    // list go unchecked. The EXPECT checks record their failure and let the loop go on.
    for (const Class& c : classes)
    {
        const ScriptClass* klass = Find(c.name);
        // Has to come before FieldNames, which would dereference the null pointer.
        ASSERT_NE(klass, nullptr) << c.name;
        const std::vector<std::string> fields = FieldNames(klass);
        // Guards the iterator arithmetic of the next check: with five names listed for dieBehavior
        // and only four fields registered, begin() + 5 would run past the end.
        ASSERT_GE(fields.size(), c.firstFields.size()) << c.name;
        // Copies just as many leading names as the row lists. For shieldBehavior that is one, so
        // only "myBar" at index 0 is compared; for acceptBTNbehavior it is none, and two empty
        // lists are equal. The cast gives the iterator a signed offset.
        EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.begin() + long(c.firstFields.size())), c.firstFields) << c.name;
        for (const char* method : c.methods)
        {
            // Starts again at false for every listed method, or one hit would hide later misses.
            bool found = false;
            // Once found is true it stays true, and strcmp is skipped for the remaining methods.
            // Overloads sharing a name count as one hit, and registered methods the row does not
            // list are ignored.
            for (const ScriptMethod* m : klass->methods)
                found = found || std::strcmp(m->name.c_str(), method) == 0;
            // Not fatal, so one run reports all of a class's missing methods, in the form
            // "UIscript.Start".
            EXPECT_TRUE(found) << c.name << "." << method;
        }
    }
}
