/*
 * Holds the state of one room screen in a single script object and declares the steps that work on
 * it. Most methods take no argument and return nothing, so a step finds its input in the fields:
 * the rolls, the flags and the pointers to other scripts. A change to one field can therefore
 * reach steps far from the one that sets it. Several types are only named here because the fields
 * merely point to them; a source file that uses their members needs their own headers.
 */
#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace Glyx
{
struct Glyphwell;
}
namespace TevloEngine
{
struct Sprite;
struct SpriteRenderer;
struct ParticleSystem;
}
struct UIscript;
struct enemyBuildList;
struct mapScreenBehavior;
struct dialogBehavior;
struct inventory;

// The room screen's controller: a dice battle round after round, or the
// mystery room's roll, and the end of either with its chest and the hand-back
// to the map.
struct eventBehavior : TevloEngine::MonoBehaviour
{
    // The pointer fields are raw and the struct declares no destructor, so destroying it frees
    // none of the objects. No field has an initializer either: a new one gets no start value from
    // this header.
    Glyx::Glyphwell* myText;
    Glyx::Glyphwell* rollScores;
    TevloEngine::GameObject* rollBTN;
    TevloEngine::GameObject* reRollBTN;
    TevloEngine::GameObject* acceptBTN;
    bool eventActive;
    mapScreenBehavior* theMapScript;
    enemyBuildList* enemySetupScript;
    UIscript* uiBehavior;
    dialogBehavior* dialogScript;
    bool inBattle;
    TevloEngine::GameObject* nodeEventIsAt;
    TevloEngine::GameObject* playerDie1;
    TevloEngine::GameObject* playerDie2;
    TevloEngine::GameObject* enemyDie1;
    TevloEngine::GameObject* enemyDie2;
    int32_t rollsLeftBeforeCalc;
    // Each side keeps its roll, bonus and trait parts apart, so one part can change without
    // disturbing the others; PlayerTotal and EnemyTotal bring them together.
    int32_t playerRoll;
    int32_t enemyRoll;
    int32_t playerBonusRoll;
    int32_t enemyBonusRoll;
    int32_t playerTraitRoll;
    int32_t enemyTraitRoll;
    int32_t playerRerollCount;
    int32_t rerollCost;
    bool victorDetermined;
    int32_t rewardsLeftToReveice;
    TevloEngine::GameObject* dialog;
    int32_t dialogRoll;
    float delayTime;
    float delayIncrement;
    int32_t numberOfNodesVisited;
    TevloEngine::GameObject* thePlayer;
    TevloEngine::GameObject* theEnemy;
    ScriptListOf<ScriptString*>* gTraitCallouts;
    ScriptListOf<ScriptString*>* bTraitCallouts;
    bool goodTraitCalloutUp;
    bool badTraitCalloutUp;
    TevloEngine::GameObject* winnerBanner;
    int32_t winnerState;
    bool playerCritting;
    bool enemyCritting;
    inventory* inventoryScript;
    bool rollAccepted;
    // Eight plain sprites and eight Boss ones are separate fields numbered from 1, not an array:
    // code that picks one has to name it, and a ninth needs its own field.
    TevloEngine::Sprite* battleScreen1;
    TevloEngine::Sprite* battleScreen2;
    TevloEngine::Sprite* battleScreen3;
    TevloEngine::Sprite* battleScreen4;
    TevloEngine::Sprite* battleScreen5;
    TevloEngine::Sprite* battleScreen6;
    TevloEngine::Sprite* battleScreen7;
    TevloEngine::Sprite* battleScreen8;
    TevloEngine::Sprite* battleScreen1Boss;
    TevloEngine::Sprite* battleScreen2Boss;
    TevloEngine::Sprite* battleScreen3Boss;
    TevloEngine::Sprite* battleScreen4Boss;
    TevloEngine::Sprite* battleScreen5Boss;
    TevloEngine::Sprite* battleScreen6Boss;
    TevloEngine::Sprite* battleScreen7Boss;
    TevloEngine::Sprite* battleScreen8Boss;
    TevloEngine::SpriteRenderer* battleScreenRenderer;
    bool isFinalBoss;
    bool playingFinalBossDeath;
    TevloEngine::Sprite* blueSky;
    TevloEngine::GameObject* battleClouds;
    TevloEngine::ParticleSystem* blueClouds1;
    TevloEngine::ParticleSystem* blueClouds2;
    TevloEngine::ParticleSystem* blueClouds3;
    bool battleHasFinished;
    bool canDropChest;
    bool increaseEnemyTraitRoll;
    Glyx::Glyphwell* nodeText;
    // The spell book's icons write their spell's description here.
    Glyx::Glyphwell* spellDescriptionText;

    // An ordinary method, not a C++ constructor: the language does not run it on creation, so
    // whatever makes the object has to call it.
    void Construct();
    void Start();
    void Update();
    void setNodeText();

    // The room and the round.
    void eventTriggered(TevloEngine::GameObject* nodeTriggered);
    void beginDialogSetup();
    void beginBattleSetup();
    void rollBTNclicked();
    void reRollBTNclicked();
    void acceptBTNclicked();
    void rollCompleted();
    void handleRollValueText();
    void endRollEffects();
    void checkBTNcolors();
    void handleBattlePostRoll();
    void handleDiceAttack();
    void finishDiceAttack();
    void checkForWinner();
    void resetRound();
    void resetBattleVariables();

    // Spells and traits.
    void castPlayerSpell1();
    void castPlayerSpell2();
    void castEnemySpell1();
    void castEnemySpell2();
    // Spells are passed as ScriptString pointers. Comparing two pointers with == compares
    // addresses, so equal text held in two objects would not match.
    bool checkIfSpellIsSupport(ScriptString* theSpell);
    bool checkIfSpellIsCast1(ScriptString* theSpell);
    void finishSpellCast(ScriptString* theSpell, bool castByPlayer);
    void checkRollerTrait();
    void checkPlayerTraits(ScriptString* traitName);
    void showTraitCallout(ScriptString* theTrait, bool isGood);
    void showNextTraitCallout(bool isGood);
    void traitCalloutFinished(bool isGood);

    // The end of a room.
    void somebodyDied(ScriptString* whoDied);
    void giveRewards();
    void rewardOpened(bool openSpellChoice);
    void dofCollected();
    void closeEvent();
    void blowUpNode();
    void loadPostGame();

    // The round's totals, with every bonus counted in.
    int32_t PlayerTotal() const;
    int32_t EnemyTotal() const;
};
