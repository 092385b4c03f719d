#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/TevloEngineObjects.h"

namespace Glyx
{
struct Glyphwell;
}
struct UIscript;
struct enemyBuildList;
struct mapScreenBehavior;

// The room screen's battle controller. The combat classes use these fields
// and calls: the round's totals, the four dice, the two figures and the
// death and report hand-offs; the room's own flow completes the class.
struct eventBehavior : TevloEngine::MonoBehaviour
{
    mapScreenBehavior* theMapScript;
    enemyBuildList* enemySetupScript;
    UIscript* uiBehavior;
    bool inBattle;
    TevloEngine::GameObject* playerDie1;
    TevloEngine::GameObject* playerDie2;
    TevloEngine::GameObject* enemyDie1;
    TevloEngine::GameObject* enemyDie2;
    int32_t rollsLeftBeforeCalc;
    int32_t playerRoll;
    int32_t enemyRoll;
    int32_t playerBonusRoll;
    int32_t enemyBonusRoll;
    int32_t playerRerollCount;
    bool victorDetermined;
    TevloEngine::GameObject* thePlayer;
    TevloEngine::GameObject* theEnemy;
    bool playerCritting;
    bool enemyCritting;
    bool isFinalBoss;
    bool playingFinalBossDeath;
    int32_t rewardsLeftToReveice;
    ScriptListOf<ScriptString*>* gTraitCallouts;
    ScriptListOf<ScriptString*>* bTraitCallouts;
    Glyx::Glyphwell* spellDescriptionText;

    void Construct();

    void Update();
    void rollCompleted();
    void handleRollValueText();
    void endRollEffects();
    void finishSpellCast(ScriptString* theSpell, bool castByPlayer);
    void somebodyDied(ScriptString* whoDied);
    void showTraitCallout(ScriptString* theTrait, bool isGood);
    void dofCollected();
};
