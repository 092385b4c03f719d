#include "Game/Battle/eventBehavior.h"
#include "Game/Battle/BattleText.h"
#include "Game/Battle/UIscript.h"
#include "Game/Battle/characterBehavior.h"
#include "Game/Battle/dieBehavior.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/InputTimePrefsApi.h"

using namespace TevloEngine;
using namespace GameText;

namespace
{
int32_t RollOf(GameObject* die) { return ScriptNullCheck(ScriptNullCheck(die)->GetComponent<dieBehavior>())->rollValue; }
} // namespace

void eventBehavior::Construct()
{
    MonoBehaviour::Construct();
    gTraitCallouts = NewStringList();
    bTraitCallouts = NewStringList();
}

void eventBehavior::Update()
{
    // The developer's Space key ends a fight at once.
    if (GameDeveloperKeysEnabled() && inBattle && Object::op_Implicit(theEnemy) && Input::GetKeyDownInt(32))
        ScriptNullCheck(uiBehavior)->enemyHurt(9999, false, false);
}

void eventBehavior::rollCompleted()
{
    --rollsLeftBeforeCalc;
    if (inBattle)
    {
        playerRoll = RollOf(playerDie1) + RollOf(playerDie2);
        enemyRoll = RollOf(enemyDie1) + RollOf(enemyDie2);
    }
}

void eventBehavior::handleRollValueText() {}
void eventBehavior::endRollEffects() {}

void eventBehavior::finishSpellCast(ScriptString* theSpell, bool castByPlayer)
{
    if (!Is(theSpell, "fire") && !Is(theSpell, "ice"))
        return;
    GameObject* caster = castByPlayer ? thePlayer : theEnemy;
    ScriptNullCheck(ScriptNullCheck(caster)->GetComponent<characterBehavior>())->playFinishCast1();
}

void eventBehavior::somebodyDied(ScriptString*) { victorDetermined = true; }

void eventBehavior::showTraitCallout(ScriptString* theTrait, bool isGood) { ListAdd(isGood ? gTraitCallouts : bTraitCallouts, theTrait); }

void eventBehavior::dofCollected() { rewardsLeftToReveice = 1; }
