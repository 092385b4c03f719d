/*
 * Runs a room from the moment the player enters a node until it closes, either as a dice battle or
 * as a dialog with chests. eventTriggered picks the kind, and inBattle then steers the shared
 * roll, re-roll and accept buttons. Each landed die calls rollCompleted, which counts down to the
 * result. Accepting a battle roll schedules spells, the dice hit and the winner check by method
 * name, and these repeat round by round until victorDetermined is set. Rewards then lead to
 * closeEvent. Trait effects pass through two queues and can end a fight outside that schedule.
 */
#include "Game/Battle/eventBehavior.h"
#include "Game/Battle/BattleCallouts.h"
#include "Game/Battle/BattleObjects.h"
#include "Game/Battle/BattleText.h"
#include "Game/Battle/UIscript.h"
#include "Game/Battle/awardBehavior.h"
#include "Game/Battle/characterBehavior.h"
#include "Game/Battle/dialogBehavior.h"
#include "Game/Battle/dieBehavior.h"
#include "Game/Battle/enemyBuildList.h"
#include "Game/Battle/eventBTNbehavior.h"
#include "Game/Items/inventory.h"
#include "Game/Map/MapPieces.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Game/Map/nodeBehavior.h"
#include "Game/Screens/PresentationBehaviours.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Animation/AnimatorApi.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Particles/ParticleScriptClasses.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"

using namespace TevloEngine;
using namespace GameText;

namespace
{
// For objects that must exist and must carry the script: both are null-checked. Where a missing
// script is acceptable, as in HideMapButton, the code tests for it instead of using this helper.
template<class T>
T* ScriptOf(GameObject* object)
{
    return ScriptNullCheck(ScriptNullCheck(object)->GetComponent<T>());
}
dieBehavior* DieOf(GameObject* die) { return ScriptOf<dieBehavior>(die); }
eventBTNbehavior* ButtonOf(GameObject* button) { return ScriptOf<eventBTNbehavior>(button); }
int32_t RollOf(GameObject* die) { return DieOf(die)->rollValue; }
bool ShowsSpell(GameObject* die) { return !Is(DieOf(die)->currentSpell, "none"); }

int32_t TutorialStep() { return PlayerPrefs::GetInt(S("currentTutorialCallout"), 0); }

// The strength of the trait on an equipped item, rounded to a whole number.
int32_t Strength(item* slot) { return Mathf::RoundToInt(ScriptNullCheck(slot)->traitStrength); }

void SetAnimatorsOfTag(const char* tag, bool enabled)
{
    // beginBattleSetup stops the tagged background animators and closeEvent starts them again.
    // Tagged objects without an Animator are skipped.
    ScriptArrayOf<GameObject*>* tagged = GameObject::FindGameObjectsWithTag(S(tag));
    for (uintptr_t i = 0; i < ScriptArrayLength(tagged); ++i)
        if (Animator* animator = tagged->Data()[i]->GetComponent<Animator>(); Object::op_Implicit(animator))
            animator->set_enabled(enabled);
}

// The map's own buttons hide while a room is open; an object without the
// button behaviour has nothing to hide.
void HideMapButton(GameObject* button)
{
    if (!Object::op_Implicit(button))
        return;
    if (UIbtnBehavior* behavior = button->GetComponent<UIbtnBehavior>(); Object::op_Implicit(behavior))
        behavior->hide();
}
} // namespace

void eventBehavior::Construct()
{
    MonoBehaviour::Construct();
    rerollCost = 2;
    delayTime = 0.5f;
    delayIncrement = 0.5f;
    canDropChest = true;
    gTraitCallouts = NewStringList();
    bTraitCallouts = NewStringList();
}

void eventBehavior::Start()
{
    gTraitCallouts = NewStringList();
    bTraitCallouts = NewStringList();
    rerollCost = 2;
    setNodeText();
}

void eventBehavior::setNodeText()
{
    ScriptNullCheck(nodeText)->set_text(S("Nodes: " + Int(PlayerPrefs::GetInt(S("totalNodesVisited"), 0))));
}

void eventBehavior::Update()
{
    // The Space key ends a fight at once.
    if (inBattle && Object::op_Implicit(theEnemy) && Input::GetKeyDownInt(32))
    {
        HurtSourceScope key(HurtSource::DeveloperKey);
        ScriptNullCheck(ScriptNullCheck(theMapScript)->theUIscript)->enemyHurt(9999, false, false);
    }
}

// Each re-roll is worth one point on top of the dice: dice summing to 8 with no bonus and two
// re-rolls give 10. The enemy has its trait roll in place of the re-roll count.
int32_t eventBehavior::PlayerTotal() const { return playerRoll + playerBonusRoll + playerRerollCount; }
int32_t eventBehavior::EnemyTotal() const { return enemyRoll + enemyBonusRoll + ScriptNullCheck(uiBehavior)->enemyTraitRoll; }

void eventBehavior::eventTriggered(GameObject* nodeTriggered)
{
    // Rearms the chest drop for this room; giveRewards uses it up.
    canDropChest = true;
    inBattle = false;
    victorDetermined = false;
    eventActive = true;
    const Vector3 camera = MainCameraPosition();
    SetPosition(get_gameObject(), Vector3{camera.x, camera.y, 0.0f});
    nodeBehavior* node = ScriptOf<nodeBehavior>(nodeTriggered);
    ScriptNullCheck(myText)->set_text(node->whatAmI);
    ButtonOf(rollBTN)->show(0);
    // Has to be set before the setup calls below, since beginBattleSetup reads the enemy from this
    // node. giveRewards and closeEvent come back to it later.
    nodeEventIsAt = nodeTriggered;
    mapScreenBehavior* map = ScriptNullCheck(theMapScript);
    HideMapButton(map->menuBTN);
    HideMapButton(map->inventoryBTN);
    rerollCost = 2;
    // The counter goes up after the setup, so the two uses differ by one: with
    // numberOfNodesVisited at 0, the node gets difficulty 1 while the enemy is scaled for 0 rooms
    // played.
    node->difficultyLevel = numberOfNodesVisited + 1;
    for (GameObject* die : {enemyDie1, enemyDie2, playerDie1, playerDie2})
        DieOf(die)->setForNewEvent();
    if (Is(node->whatAmI, "event"))
        beginDialogSetup();
    else
        beginBattleSetup();
    ++numberOfNodesVisited;
    PlayerPrefs::SetInt(S("totalNodesVisited"), PlayerPrefs::GetInt(S("totalNodesVisited"), 0) + 1);
}

void eventBehavior::beginDialogSetup()
{
    SetPosition(dialog, Vector3{PositionOf(get_gameObject()).x, 0.0f, 0.0f});
    ScriptNullCheck(rollScores)->set_text(S(""));
    inBattle = false;
    // A dialog room does not go through resetRound, so the re-roll count is cleared here.
    playerRerollCount = 0;
    ScriptNullCheck(dialogScript)->setupNewEvent();
}

void eventBehavior::beginBattleSetup()
{
    SetAnimatorsOfTag("animatingBG", false);
    battleHasFinished = false;
    // An enemy left from an earlier battle is destroyed before theEnemy is pointed at the new
    // figure.
    if (Object::op_Implicit(theEnemy))
        Object::DestroyNow(theEnemy);
    nodeBehavior* node = ScriptOf<nodeBehavior>(nodeEventIsAt);
    enemyBuildList* builder = ScriptNullCheck(enemySetupScript);
    // The builder may still hold values from another node, so the type and flags saved on this
    // node are copied back before its faces and numbers are looked up.
    builder->enemyType = node->enemyType;
    builder->isBoss = node->isBoss;
    builder->isElite = node->isElite;

    mapScreenBehavior* map = ScriptNullCheck(theMapScript);
    const bool bossNode = Is(node->whatAmI, "boss");
    Sprite* const plain[] = {battleScreen1, battleScreen2, battleScreen3, battleScreen4, battleScreen5, battleScreen6, battleScreen7,
        battleScreen8};
    Sprite* const boss[] = {battleScreen1Boss, battleScreen2Boss, battleScreen3Boss, battleScreen4Boss, battleScreen5Boss,
        battleScreen6Boss, battleScreen7Boss, battleScreen8Boss};
    // Levels count from 1 and the arrays from 0, so level 3 takes index 2: battleScreen3, or
    // battleScreen3Boss at a boss node. A level outside 1 to 8 keeps the present backdrop.
    if (map->currentLevel >= 1 && map->currentLevel <= 8)
        ScriptNullCheck(battleScreenRenderer)->set_sprite((bossNode ? boss : plain)[map->currentLevel - 1]);

    UIscript* ui = ScriptNullCheck(uiBehavior);
    // These trait values belong to a whole battle. Of them, resetBattleVariables clears just
    // playerTraitDefense between rounds, so a new battle has to clear the rest itself.
    ui->enemyTraitDamage = 0;
    ui->enemyTraitRoll = 0;
    ui->playerTraitDamage = 0;
    ui->playerTraitRoll = 0;
    ui->enemyTraitDefense = 0;
    ui->playerTraitDefense = 0;
    // Lowering both flags lets the new battle's first trait of either side start at once, even if
    // a callout from before never reported its end.
    goodTraitCalloutUp = false;
    badTraitCalloutUp = false;
    isFinalBoss = false;

    // The resource name is the type plus "Boss" for a boss, so a Demon boss loads "DemonBoss".
    // That one name also marks the final boss, which changes how its death and its reward are
    // handled.
    const std::string figure = U(builder->enemyType) + (builder->isBoss ? "Boss" : "");
    theEnemy = ScriptNullCheck(InstantiateResource(figure.c_str()));
    if (figure == "DemonBoss")
        isFinalBoss = true;
    const Vector3 camera = MainCameraPosition();
    // The negative x scale mirrors the figure.
    SetScale(theEnemy, Vector3{-3.0f, 3.0f, 0.0f});
    SetPosition(theEnemy, Vector3{camera.x + 1.5f, -0.14f, 0.0f});
    theEnemy->get_transform()->set_parent(get_transform());

    ScriptNullCheck(map->theUIscript)->imAlive = true;
    // Both enemy dice get the same six faces. The calls also load the type's base health, damage
    // and defense into the builder, so they must come before ScaleEnemyForBattle.
    builder->setUpEnemySpells(enemyDie1);
    builder->setUpEnemySpells(enemyDie2);
    SetPosition(dialog, Vector3{-7.0f, 0.0f, 0.0f});

    // Scaling goes by the map's difficultyLevel, whereas the backdrop above goes by currentLevel.
    ScaleEnemyForBattle(builder, ui, map->difficultyLevel, numberOfNodesVisited, bossNode);
    if (bossNode)
    {
        PlaySceneSound("bossLoop");
        StopSceneSound("battleLoop");
    }
    // Health was just set to its maximum, so one of one draws the bar full.
    BarSetAtPercent(ui->enemyHealthBar, 1, 1);
    BarSetAtPercent(ui->manaBar, ui->manaCurrent, ui->manaMax);
    ScriptNullCheck(rollScores)->set_text(S("?? VS ??"));
    inBattle = true;
    resetRound();
    BarSetAtPercent(ui->manaBar, ui->manaCurrent, ui->manaMax);
    if (TutorialStep() == 1)
        map->createTutorialCallout(rollBTN, 1.0f);
    checkBTNcolors();
}

void eventBehavior::rollBTNclicked()
{
    if (inBattle)
    {
        if (TutorialStep() == 1)
            ScriptNullCheck(theMapScript)->tutorialTaskComplete();
        // Until accept is pressed, no schedule is pending that would close the round; somebodyDied
        // reads this flag to know whether it must do so itself.
        rollAccepted = false;
        // One count for each die about to roll. rollCompleted takes one off per landed die and
        // acts on the result at zero, so this number must match the dice started below.
        rollsLeftBeforeCalc = 4;
        ButtonOf(rollBTN)->hide();
        DieOf(playerDie1)->beginRoll(8);
        DieOf(playerDie2)->beginRoll(13);
        DieOf(enemyDie1)->beginRoll(18);
        DieOf(enemyDie2)->beginRoll(23);
        rerollCost = 2;
        ScriptNullCheck(rollScores)->set_text(S("?? VS ??"));
        // With no leader on record, the first result of this round drops a banner whoever leads.
        winnerState = 0;
        checkRollerTrait();
        // Lets checkForWinner act again; it runs its body once and then ignores further calls
        // until this is cleared.
        battleHasFinished = false;
    }
    else
    {
        rerollCost = 2;
        Print("dialog die rolled");
        // A dialog room rolls just its own two dice.
        rollsLeftBeforeCalc = 2;
        ButtonOf(rollBTN)->hide();
        dialogBehavior* room = ScriptNullCheck(dialogScript);
        ScriptOf<dialogDieBehavior>(room->die1)->beginRoll(8);
        ScriptOf<dialogDieBehavior>(room->die2)->beginRoll(13);
    }
    PlaySceneSound("rollClicked");
    checkBTNcolors();
}

void eventBehavior::rollCompleted()
{
    --rollsLeftBeforeCalc;
    if (inBattle)
    {
        // Both sums are taken afresh for every landed die, so the score text follows the roll
        // while the last dice are still moving.
        playerRoll = RollOf(playerDie1) + RollOf(playerDie2);
        enemyRoll = RollOf(enemyDie1) + RollOf(enemyDie2);
        if (rollsLeftBeforeCalc == 0)
        {
            // The button shows the price of the next re-roll: 2 after the first roll, 4 after one
            // re-roll, and so on.
            ButtonOf(reRollBTN)->show(rerollCost);
            ButtonOf(acceptBTN)->show(0);
            endRollEffects();
            const int32_t step = TutorialStep();
            if (step == 2)
                ScriptNullCheck(theMapScript)->createTutorialCallout(reRollBTN, 1.0f);
            else if (step == 3)
                ScriptNullCheck(theMapScript)->createTutorialCallout(acceptBTN, 1.0f);
            // Brawler needs both player dice to be without a spell. Caster is offered once per
            // player die showing a spell, and Deflecter once per enemy die showing one, so two
            // such dice offer the trait twice.
            if (!ShowsSpell(playerDie1) && !ShowsSpell(playerDie2))
                checkPlayerTraits(S("Brawler"));
            for (GameObject* die : {playerDie1, playerDie2})
                if (ShowsSpell(die))
                    checkPlayerTraits(S("Caster"));
            for (GameObject* die : {enemyDie1, enemyDie2})
                if (ShowsSpell(die))
                    checkPlayerTraits(S("Deflecter"));
        }
        handleRollValueText();
        return;
    }
    dialogBehavior* room = ScriptNullCheck(dialogScript);
    dialogRoll = ScriptOf<dialogDieBehavior>(room->die1)->rollValue + ScriptOf<dialogDieBehavior>(room->die2)->rollValue;
    if (rollsLeftBeforeCalc != 0)
        return;
    ButtonOf(reRollBTN)->show(rerollCost);
    ButtonOf(acceptBTN)->show(0);
    // A sum equal to a start point belongs to the higher chest.
    room->clearAllSelections();
    // With start points 5 and 9, a sum of 4 picks the first result, 5 to 8 the second, and 9 or
    // more the third.
    if (dialogRoll < room->result2StartPoint)
        room->result1Selected();
    else if (dialogRoll < room->result3StartPoint)
        room->result2Selected();
    else
        room->result3Selected();
}

void eventBehavior::handleRollValueText()
{
    const int32_t playerBonus = playerBonusRoll + playerRerollCount;
    const int32_t enemyBonus = enemyBonusRoll + ScriptNullCheck(uiBehavior)->enemyTraitRoll;
    std::string line = playerRoll < 1 ? "??" : Int(playerRoll);
    if (playerBonus > 0)
        line += " + " + Int(playerBonus);
    line += " VS ";
    line += enemyRoll < 1 ? "??" : Int(enemyRoll);
    if (enemyBonus > 0)
        line += " + " + Int(enemyBonus);
    ScriptNullCheck(rollScores)->set_text(S(line));
}

void eventBehavior::endRollEffects()
{
    // The comparison uses full totals with bonuses, so a side with the lower dice can still lead.
    const int32_t player = PlayerTotal(), enemy = EnemyTotal();
    GameObject* const mine[] = {playerDie1, playerDie2};
    GameObject* const theirs[] = {enemyDie1, enemyDie2};
    auto banner = [&](bool good) {
        winnerBanner = ScriptNullCheck(InstantiateResource("winnerBanner"));
        winnerBanner->get_transform()->set_parent(ScriptNullCheck(ScriptNullCheck(theMapScript)->eventScreen)->get_transform());
        ScriptOf<winnerCalloutBehavior>(winnerBanner)->fallIn(good, false);
    };
    if (player != enemy)
    {
        const bool playerAhead = player > enemy;
        // A banner falls only when the lead is first taken or changes hands.
        const int32_t leader = playerAhead ? 1 : 2;
        // A player's re-roll leaves winnerState alone, so keeping the lead brings no second
        // banner, while losing it drops one for the other side.
        if (winnerState != leader)
        {
            winnerState = leader;
            banner(playerAhead);
        }
        for (int i = 0; i < 2; ++i)
        {
            dieBehavior* ours = DieOf(mine[i]);
            ours->isGray = !playerAhead;
            ours->setSide();
            if (playerAhead)
                ours->setForWin();
            else
                ours->setForLoss();
        }
        for (int i = 0; i < 2; ++i)
        {
            dieBehavior* other = DieOf(theirs[i]);
            other->isGray = playerAhead;
            if (playerAhead)
            {
                other->setForLoss();
                other->setSide();
            }
            else
            {
                other->setSide();
                other->setForWin();
            }
        }
        return;
    }
    // On a tie all four dice turn gray and are handled as losers. winnerState keeps its value, so
    // a side that regains the lead it held before the tie gets no new banner.
    for (GameObject* die : {playerDie1, playerDie2, enemyDie1, enemyDie2})
    {
        DieOf(die)->isGray = true;
        DieOf(die)->setSide();
    }
    for (GameObject* die : {playerDie1, playerDie2, enemyDie1, enemyDie2})
        DieOf(die)->setForLoss();
}

void eventBehavior::reRollBTNclicked()
{
    UIscript* ui = ScriptNullCheck(uiBehavior);
    const int32_t step = TutorialStep();
    // Mana equal to the cost is enough. Tutorial step 3 is waiting for accept, so a re-roll is
    // refused there.
    if (ui->manaCurrent < rerollCost || step == 3)
        return;
    PlaySceneSound("rollClicked");
    if (step == 2)
        ScriptNullCheck(theMapScript)->tutorialTaskComplete();
    rollAccepted = false;
    // The old price is paid before it doubles. Starting from 2, three re-rolls cost 2, 4 and 8, or
    // 14 mana together.
    ui->spendMana(rerollCost);
    ++playerRerollCount;
    rerollCost *= 2;
    // Just two dice roll again, since the enemy's stay as they lie. This must be set before the
    // boss traits below, because Skeleton and Demon roll the enemy dice too and raise the count to
    // 4.
    rollsLeftBeforeCalc = 2;
    ButtonOf(reRollBTN)->hide();
    ButtonOf(acceptBTN)->hide();
    if (inBattle)
    {
        DieOf(playerDie1)->beginRoll(8);
        DieOf(playerDie2)->beginRoll(13);
        // Shows the extra point for the re-roll at once; the dice sum in the line is refreshed as
        // the dice land.
        handleRollValueText();
        enemyBuildList* builder = ScriptNullCheck(enemySetupScript);
        // These four bosses answer a re-roll with their ability. At most one name can match, and
        // the trait is queued on the enemy's side.
        if (builder->isBoss)
            for (const char* boss : {"Skeleton", "Demon", "Ghost", "Armor"})
                if (Is(builder->enemyType, boss))
                    showTraitCallout(S(boss), false);
        // The Hood traits pay out on each re-roll, in contrast to the Robe traits, which reward
        // accepting without one. checkPlayerTraits drops those that are not equipped.
        for (const char* hood : {"ChargerHood", "DefenderHood", "AttackerHood", "MedicHood"})
            checkPlayerTraits(S(hood));
        checkRollerTrait();
    }
    else
    {
        PlaySceneSound("rollClicked");
        dialogBehavior* room = ScriptNullCheck(dialogScript);
        room->clearAllSelections();
        ScriptOf<dialogDieBehavior>(room->die1)->beginRoll(15);
        ScriptOf<dialogDieBehavior>(room->die2)->beginRoll(20);
    }
    checkBTNcolors();
}

void eventBehavior::acceptBTNclicked()
{
    // The tutorial wants a re-roll first.
    if (TutorialStep() == 2)
        return;
    PlaySceneSound("rollClicked");
    if (inBattle)
    {
        // Set before any trait or schedule below: from here on the scheduled checkForWinner closes
        // the round, so a kill leaves that work to it.
        rollAccepted = true;
        rollsLeftBeforeCalc = 4;
        ButtonOf(acceptBTN)->hide();
        ButtonOf(reRollBTN)->hide();
        // The Robe traits go before the schedule is built, so a kill by AttackerRobe is already
        // known to handleBattlePostRoll, which then leaves out the spells.
        if (playerRerollCount == 0)
            for (const char* robe : {"ChargerRobe", "DefenderRobe", "AttackerRobe", "MedicRobe"})
                checkPlayerTraits(S(robe));
        enemyBuildList* builder = ScriptNullCheck(enemySetupScript);
        // Mummy reacts when the player is on record as the leader, and its raise of enemyDamage
        // outlasts the round.
        if (winnerState == 1 && builder->isBoss && Is(builder->enemyType, "Mummy"))
            showTraitCallout(S("Mummy"), false);
        handleBattlePostRoll();
        if (TutorialStep() == 3)
            ScriptNullCheck(theMapScript)->tutorialTaskComplete();
        return;
    }
    dialogBehavior* room = ScriptNullCheck(dialogScript);
    // The third chest is the default, so result 3 needs to set just the award. The award is stored
    // on the room before open() is called on the chest.
    GameObject* chest = room->bestTreasure;
    if (room->currentResult == 1)
    {
        room->theAward = room->result1Award;
        chest = room->evilTreasure;
    }
    else if (room->currentResult == 2)
    {
        room->theAward = room->result2Award;
        chest = room->basicTreasure;
    }
    else if (room->currentResult == 3)
        room->theAward = room->result3Award;
    ScriptOf<awardBehavior>(chest)->open();
    room->killChests();
    ButtonOf(acceptBTN)->hide();
    ButtonOf(reRollBTN)->hide();
    // The two seconds leave the opened chest on screen before the room closes.
    Invoke(S("closeEvent"), 2.0f);
}

void eventBehavior::handleBattlePostRoll()
{
    Print("checking post battle roll");
    // Spells are spaced one second apart. Say enemyDie1 shows heal, playerDie1 fire and the others
    // nothing: heal is cast at 0 and fire at 1, delayTime ends at 2 and gains 0.1, so the dice
    // attack comes at 2.1, the damage at 2.6 and the winner check at 3.1. Without spells those
    // three come at 0, 0.5 and 1.
    delayTime = 0.0f;
    delayIncrement = 1.0f;
    bool scheduled = false;
    // A fight already decided by a trait schedules no spells, but the three closing steps still
    // run; the first two check the flag themselves.
    if (!victorDetermined)
    {
        struct Step
        {
            GameObject* die;
            const char* cast;
        };
        // Heals and shields go first, the enemy's before the player's; the
        // rest follow with the player's first. No die casts twice.
        const Step support[] = {{enemyDie1, "castEnemySpell1"}, {enemyDie2, "castEnemySpell2"}, {playerDie1, "castPlayerSpell1"},
            {playerDie2, "castPlayerSpell2"}};
        const Step others[] = {{playerDie1, "castPlayerSpell1"}, {playerDie2, "castPlayerSpell2"}, {enemyDie1, "castEnemySpell1"},
            {enemyDie2, "castEnemySpell2"}};
        for (const Step& step : support)
            if (checkIfSpellIsSupport(DieOf(step.die)->currentSpell))
            {
                Invoke(S(step.cast), delayTime);
                delayTime += delayIncrement;
                scheduled = true;
            }
        for (const Step& step : others)
            if (ShowsSpell(step.die) && !checkIfSpellIsSupport(DieOf(step.die)->currentSpell))
            {
                Invoke(S(step.cast), delayTime);
                delayTime += delayIncrement;
                scheduled = true;
            }
    }
    if (scheduled)
        delayTime += 0.1f;
    Invoke(S("handleDiceAttack"), delayTime);
    Invoke(S("finishDiceAttack"), delayTime + 0.5f);
    Invoke(S("checkForWinner"), delayTime + 1.0f);
}

void eventBehavior::handleDiceAttack()
{
    // The bubbles go away even when a spell has already decided the fight, so this stands before
    // the early return.
    for (GameObject* die : {playerDie1, playerDie2, enemyDie1, enemyDie2})
        DieOf(die)->hideSpellBubble();
    if (victorDetermined)
        return;
    const int32_t player = PlayerTotal(), enemy = EnemyTotal();
    // A tie deals no damage; finishDiceAttack compares the same totals and does nothing for equal
    // ones either.
    if (player == enemy)
        return;
    const bool playerAhead = player > enemy;
    ScriptOf<characterBehavior>(playerAhead ? thePlayer : theEnemy)->playCastDice();
    GameObject* const mine[] = {playerDie1, playerDie2};
    GameObject* const theirs[] = {enemyDie1, enemyDie2};
    GameObject* const* winners = playerAhead ? mine : theirs;
    GameObject* const* losers = playerAhead ? theirs : mine;
    for (int i = 0; i < 2; ++i)
        DieOf(winners[i])->attackTarget(playerAhead ? theEnemy : thePlayer);
    // The losing dice are removed after 0.4 seconds, just before finishDiceAttack applies the
    // damage at 0.5.
    for (int i = 0; i < 2; ++i)
        DieOf(losers[i])->Invoke(S("finishDestroy"), 0.4f);
    enemyBuildList* builder = ScriptNullCheck(enemySetupScript);
    // The Ghoul ability merely raises increaseEnemyTraitRoll. finishDiceAttack, half a second
    // later, turns that into a point.
    if (playerAhead && builder->isBoss && Is(builder->enemyType, "Ghoul"))
        showTraitCallout(S("Ghoul"), false);
}

void eventBehavior::finishDiceAttack()
{
    if (victorDetermined)
        return;
    UIscript* ui = ScriptNullCheck(uiBehavior);
    const int32_t player = PlayerTotal(), enemy = EnemyTotal();
    if (player > enemy)
    {
        HurtSourceScope dice(HurtSource::DiceHit);
        // The multiplier applies to the whole damage sum and the product is rounded: 1.5 times 10
        // gives a hit of 15.
        ui->enemyHurt(Mathf::RoundToInt(ui->playerDamageMultiplier * float(ui->PlayerDamageSum())), true, playerCritting);
    }
    else if (enemy > player)
    {
        {
            HurtSourceScope dice(HurtSource::DiceHit);
            ui->playerHurt(Mathf::RoundToInt(ui->enemyDamageMultiplier * float(ui->EnemyDamageSum())), true, enemyCritting);
        }
        enemyBuildList* builder = ScriptNullCheck(enemySetupScript);
        if (builder->isBoss && Is(builder->enemyType, "Goo"))
            showTraitCallout(S("Slime"), false);
        // An enemy win uses up the points it has gathered. resetBattleVariables leaves
        // enemyTraitRoll alone, so until then they carry over from round to round.
        ui->enemyTraitRoll = 0;
    }
    // The point is added after the totals were compared, so it first counts in the next round. Two
    // Ghoul triggers in a row make the enemy roll 2 higher, until it wins a round.
    if (increaseEnemyTraitRoll)
    {
        increaseEnemyTraitRoll = false;
        ui->enemyTraitRoll += 1;
    }
}

void eventBehavior::checkForWinner()
{
    Print("checking for winner");
    // The final boss's death scene takes over from here; dofCollected schedules the rewards in
    // place of this method.
    if (playingFinalBossDeath)
        return;
    Print("not watching final boss death");
    if (battleHasFinished)
        return;
    // Both the schedule and somebodyDied can call this for the same round, so the flag is set
    // before any further work.
    battleHasFinished = true;
    Print("battle has finished");
    resetRound();
    if (victorDetermined)
    {
        // One reward is due, so the first rewardOpened call ends the room.
        rewardsLeftToReveice = 1;
        Invoke(S("giveRewards"), 0.5f);
        return;
    }
    // Nobody has died, so the roll button returns and the next round can start.
    ButtonOf(rollBTN)->show(0);
}

void eventBehavior::resetRound()
{
    // The last accept of the previous battle must not outlive it: a kill
    // before the next battle's first roll (the developer's Space) would
    // otherwise wait for a schedule that never comes to close the round.
    rollAccepted = false;
    rollsLeftBeforeCalc = 4;
    for (GameObject* die : {enemyDie1, enemyDie2, playerDie1, playerDie2})
        DieOf(die)->growDice();
    UIscript* ui = ScriptNullCheck(uiBehavior);
    // Shields last for one round at most; both are removed along with the round's bonuses.
    ui->killEnemyShield();
    ui->killPlayerShield();
    resetBattleVariables();
}

void eventBehavior::resetBattleVariables()
{
    playerRerollCount = 0;
    playerRoll = 0;
    enemyRoll = 0;
    playerBonusRoll = 0;
    enemyBonusRoll = 0;
    UIscript* ui = ScriptNullCheck(uiBehavior);
    // Bonus damage, multipliers, reflection and defense start afresh. enemyDamage is not reset
    // here, so raises by Mummy, Slime and Ogre last until ScaleEnemyForBattle writes a new value
    // for the next enemy.
    ui->playerBonusDamage = 0;
    ui->enemyBonusDamage = 0;
    ui->playerDamageMultiplier = 1.0f;
    ui->enemyDamageMultiplier = 1.0f;
    ui->enemyReflectMult = 0.0f;
    ui->playerReflectMult = 0.0f;
    ui->playerDefense = 0;
    ui->playerTraitDefense = 0.0f;
    ui->enemyDefense = 0;
}

void eventBehavior::checkBTNcolors()
{
    eventBTNbehavior* button = ButtonOf(reRollBTN);
    // This mirrors the test in reRollBTNclicked: at a cost of 4, mana of 4 still pays, while 3
    // turns the button gray.
    if (rerollCost > ScriptNullCheck(uiBehavior)->manaCurrent)
        button->makeGray();
    else
    {
        button->makeBlue();
        button->makeYellow();
    }
}

// Spells and traits.

namespace
{
void Cast(eventBehavior* battle, GameObject* dieObject, GameObject* caster)
{
    // Casts are scheduled seconds ahead and are not cancelled, so one that comes due after the
    // fight was decided has to stop here.
    if (battle->victorDetermined)
        return;
    dieBehavior* die = DieOf(dieObject);
    characterBehavior* figure = ScriptOf<characterBehavior>(caster);
    if (battle->checkIfSpellIsCast1(die->currentSpell))
        figure->playCast1();
    else
        figure->playCast2();
    ScriptNullCheck(die->spellText)->set_color(Color32{255, 0, 0, 255});
    die->castMySpell();
}
} // namespace

// handleBattlePostRoll starts these four by name through Invoke, which passes no arguments. That
// is why each die has its own method, and why a rename must also change the strings there.
void eventBehavior::castPlayerSpell1() { Cast(this, playerDie1, thePlayer); }
void eventBehavior::castPlayerSpell2() { Cast(this, playerDie2, thePlayer); }
void eventBehavior::castEnemySpell1() { Cast(this, enemyDie1, theEnemy); }
void eventBehavior::castEnemySpell2() { Cast(this, enemyDie2, theEnemy); }

bool eventBehavior::checkIfSpellIsSupport(ScriptString* theSpell) { return Is(theSpell, "heal") || Is(theSpell, "shield"); }
bool eventBehavior::checkIfSpellIsCast1(ScriptString* theSpell) { return Is(theSpell, "fire") || Is(theSpell, "ice"); }

void eventBehavior::finishSpellCast(ScriptString* theSpell, bool castByPlayer)
{
    // Just fire and ice use the first cast animation, so they alone have a closing part to play.
    if (!checkIfSpellIsCast1(theSpell))
        return;
    ScriptOf<characterBehavior>(castByPlayer ? thePlayer : theEnemy)->playFinishCast1();
}

void eventBehavior::checkRollerTrait()
{
    // Draws of 0 to 9 pass, about one in ten. The chance is taken on the first roll and on each
    // re-roll in battle.
    if (Random::Range(0, 100) <= 9)
        checkPlayerTraits(S("Roller"));
}

void eventBehavior::checkPlayerTraits(ScriptString* traitName)
{
    // Player traits count just while equipped. Boss abilities skip this test and go straight to
    // showTraitCallout with isGood false.
    if (ListContains(ScriptNullCheck(uiBehavior)->equippedPlayerTraits, U(traitName).c_str()))
        showTraitCallout(traitName, true);
}

void eventBehavior::showTraitCallout(ScriptString* theTrait, bool isGood)
{
    // Player and enemy traits wait in separate queues, so neither side holds up the other. An
    // effect is applied when its entry reaches the front, which can be later than the moment it
    // was offered.
    ListAdd(isGood ? gTraitCallouts : bTraitCallouts, theTrait);
    showNextTraitCallout(isGood);
}

void eventBehavior::showNextTraitCallout(bool isGood)
{
    ScriptListOf<ScriptString*>* queue = isGood ? gTraitCallouts : bTraitCallouts;
    bool& up = isGood ? goodTraitCalloutUp : badTraitCalloutUp;
    if (up || ListCount(queue) == 0)
        return;
    ScriptString* trait = ListAt(queue, 0);
    // The entry leaves the queue and the side counts as busy before the
    // effect runs: an effect that offers another trait of the same side
    // (a hurt that answers with a boss ability) queues it behind this one
    // instead of applying this one again.
    ListRemoveAt(queue, 0);
    up = true;
    UIscript* ui = ScriptNullCheck(uiBehavior);
    const std::string t = U(trait);
    // The argument is a pointer to an inventory field, so one helper reads the strength of the
    // helm, armor or weapon. An empty slot fails the null check in Strength.
    auto equipped = [&](item* inventory::*slot) { return Strength(ScriptNullCheck(inventoryScript)->*slot); };
    auto attack = [&](int32_t amount) {
        // The enemy may have died while this trait waited in the queue; a second kill must not
        // start the ending again.
        if (ui->enemyHealthCurrent < 1)
            return;
        ui->enemyHurt(amount, false, false);
        if (ui->enemyHealthCurrent > 0)
            return;
        victorDetermined = true;
        // resetRound clears rollAccepted, so for an ordinary enemy somebodyDied hides the buttons
        // and closes the round itself. The further checkForWinner below can schedule giveRewards
        // again, and canDropChest lets just one of those calls drop a chest.
        resetRound();
        somebodyDied(S("enemy"));
        battleHasFinished = false;
        checkForWinner();
    };
    auto enemyRerolls = [&] {
        // The enemy dice join the player's two that a re-roll has just started, hence the count of
        // four. Clearing winnerState makes the fresh result drop a banner again.
        DieOf(enemyDie1)->beginRoll(18);
        DieOf(enemyDie2)->beginRoll(23);
        winnerState = 0;
        rollsLeftBeforeCalc = 4;
    };
    // Enemy damage before this effect, the base for the percentages, which round up. At 7, Demon
    // adds 2 (from 1.4) and Slime adds 4 (from 3.5). Demon and Ghost feed the round's bonus, while
    // Mummy, Slime and Ogre raise enemyDamage itself and so compound: Slime takes 10 to 15 and
    // then to 23. Armor costs the boss health instead, 3 points at a maximum of 60.
    const float e = float(ui->enemyDamage);
    if (t == "ChargerHood")
        ui->playerBonusDamage += equipped(&inventory::helm);
    else if (t == "DefenderHood")
        ui->playerDefense += equipped(&inventory::helm);
    else if (t == "AttackerHood")
        attack(equipped(&inventory::helm));
    else if (t == "MedicHood")
        ui->playerHealed(float(equipped(&inventory::helm)));
    else if (t == "ChargerRobe")
        ui->playerBonusDamage += equipped(&inventory::armor);
    else if (t == "DefenderRobe")
        ui->playerDefense += equipped(&inventory::armor);
    else if (t == "AttackerRobe")
        attack(equipped(&inventory::armor));
    else if (t == "MedicRobe")
        ui->playerHealed(float(equipped(&inventory::armor)));
    else if (t == "Caster" || t == "Brawler")
        ui->playerBonusDamage += equipped(&inventory::weapon);
    else if (t == "Deflecter")
        ui->playerTraitDefense += float(equipped(&inventory::weapon));
    else if (t == "Roller")
        ui->increaseMana(equipped(&inventory::weapon));
    else if (t == "Skeleton")
        enemyRerolls();
    else if (t == "Demon")
    {
        enemyRerolls();
        ui->enemyBonusDamage += Mathf::CeilToInt(0.2f * e);
    }
    else if (t == "Ghost")
        ui->enemyBonusDamage += Mathf::CeilToInt(0.15f * e);
    else if (t == "Armor")
        ui->enemyHurt(Mathf::CeilToInt(0.04f * float(ui->enemyHealthMax)), false, false);
    else if (t == "Mummy")
        ui->enemyDamage += Mathf::CeilToInt(0.15f * e);
    else if (t == "Ghoul")
        increaseEnemyTraitRoll = true;
    else if (t == "Slime")
        ui->enemyDamage += Mathf::CeilToInt(0.5f * e);
    else if (t == "Ogre")
        ui->enemyDamage += Mathf::CeilToInt(0.1f * e);

    // The effect has been applied by now, so the banner is display alone. Player traits show one
    // just in battle, enemy traits in either case.
    if (!isGood || inBattle)
    {
        GameObject* banner = ScriptNullCheck(InstantiateResource("traitCallout"));
        traitCalloutBehavior* callout = ScriptOf<traitCalloutBehavior>(banner);
        callout->traitTitle = trait;
        callout->showCallout(isGood);
    }
}

void eventBehavior::traitCalloutFinished(bool isGood)
{
    (isGood ? goodTraitCalloutUp : badTraitCalloutUp) = false;
    // The side's flag must already be down here, since showNextTraitCallout returns at once while
    // it is up. This call keeps the queue moving one callout at a time.
    showNextTraitCallout(isGood);
}

// The end of a room.

void eventBehavior::somebodyDied(ScriptString* whoDied)
{
    // Set first, so that casts and dice hits still scheduled find the fight decided and stop.
    victorDetermined = true;
    if (Is(whoDied, "player"))
        return;
    if (isFinalBoss)
    {
        for (GameObject* button : {rollBTN, reRollBTN, acceptBTN})
            ButtonOf(button)->hide();
        for (GameObject* die : {playerDie1, playerDie2, enemyDie1, enemyDie2})
            DieOf(die)->hideSelf();
        ScriptNullCheck(rollScores)->set_text(S(""));
        ScriptOf<characterBehavior>(theEnemy)->lastBossKilled();
        // Holds back checkForWinner, including a call still pending from an accepted roll, while
        // the boss's death plays.
        playingFinalBossDeath = true;
        return;
    }
    FadeTo(theEnemy, 0.0f, 0.25f);
    // After an accepted roll a checkForWinner is still due from handleBattlePostRoll, and that
    // call closes the round.
    if (rollAccepted)
        return;
    // A trait killed the enemy before the roll was accepted: no schedule
    // will close this round.
    for (GameObject* button : {rollBTN, reRollBTN, acceptBTN})
        ButtonOf(button)->hide();
    resetRound();
    checkForWinner();
}

void eventBehavior::giveRewards()
{
    // More than one path can schedule this for the same room. The first call takes the flag and
    // later ones do nothing until eventTriggered sets it again.
    if (!canDropChest)
        return;
    canDropChest = false;
    for (GameObject* die : {playerDie1, playerDie2, enemyDie1, enemyDie2})
        DieOf(die)->hideSelf();
    ScriptNullCheck(rollScores)->set_text(S(""));
    nodeBehavior* node = ScriptOf<nodeBehavior>(nodeEventIsAt);
    GameObject* chest = ScriptNullCheck(InstantiateResource("award"));
    ScriptOf<awardBehavior>(chest)->setReward(node->whatAmI, node->difficultyLevel, ScriptNullCheck(theMapScript)->difficultyLevel, true);
}

void eventBehavior::rewardOpened(bool)
{
    // The test uses the count from before the subtraction, so a value of 1 means the last reward
    // has just been opened.
    const int32_t left = rewardsLeftToReveice;
    rewardsLeftToReveice = left - 1;
    if (left != 1)
    {
        giveRewards();
        return;
    }
    // An ordinary room returns to the map. After the final boss the run ends instead: its time is
    // stored and the post-game screen is loaded.
    if (!isFinalBoss)
    {
        closeEvent();
        return;
    }
    PlayerPrefs::SetInt(S("runTime"), ScriptNullCheck(uiBehavior)->runTime);
    const float fadeTime = StartSceneFade(2);
    // The run is over: nothing to resume.
    PlayerPrefs::SetInt(S("resumeSet"), 0);
    // Waiting for the time StartSceneFade returned keeps the scene change behind the fade.
    Invoke(S("loadPostGame"), fadeTime);
}

void eventBehavior::loadPostGame() { LoadScene("postGameScreen"); }

void eventBehavior::dofCollected()
{
    const Vector3 camera = MainCameraPosition();
    GameObject* flash = ScriptNullCheck(InstantiateResource("screenFlash"));
    SetPosition(flash, Vector3{camera.x, camera.y, PositionOf(flash).z});
    ScriptNullCheck(battleScreenRenderer)->set_sprite(blueSky);
    for (ParticleSystem* clouds : {blueClouds1, blueClouds2, blueClouds3})
        ScriptNullCheck(clouds)->set_enableEmission(true);
    if (Object::op_Implicit(battleClouds))
        Object::DestroyNow(battleClouds);
    // The rewards are scheduled directly, because checkForWinner returns early while
    // playingFinalBossDeath is set.
    rewardsLeftToReveice = 1;
    Invoke(S("giveRewards"), 0.5f);
}

void eventBehavior::closeEvent()
{
    SetAnimatorsOfTag("animatingBG", true);
    resetBattleVariables();
    // finishDiceAttack returns before using this flag once the fight is decided. Left standing, it
    // would give the next battle's enemy a point it had not earned.
    increaseEnemyTraitRoll = false;
    if (Object::op_Implicit(theEnemy))
        Object::DestroyNow(theEnemy);
    ScriptArrayOf<GameObject*>* icons = GameObject::FindGameObjectsWithTag(S("items"));
    for (uintptr_t i = 0; i < ScriptArrayLength(icons); ++i)
        Object::DestroyNow(icons->Data()[i]);
    eventActive = false;
    // The room screen is parked at a y of 5 rather than destroyed; eventTriggered moves it back to
    // the camera.
    SetPosition(get_gameObject(), Vector3{MainCameraPosition().x, 5.0f, 0.0f});
    mapScreenBehavior* map = ScriptNullCheck(theMapScript);
    // A boss node goes to bossBeaten. Any other node is captured and bursts 0.3 seconds later.
    if (!Is(ScriptOf<nodeBehavior>(nodeEventIsAt)->whatAmI, "boss"))
    {
        map->nodeCaptured();
        Invoke(S("blowUpNode"), 0.3f);
    }
    else
        map->bossBeaten();
    for (GameObject* die : {playerDie1, playerDie2, enemyDie1, enemyDie2})
        DieOf(die)->killCritEffect();
    setNodeText();
}

void eventBehavior::blowUpNode()
{
    const Vector3 node = PositionOf(ScriptNullCheck(theMapScript)->playerNodeLocation);
    GameObject* burst = ScriptNullCheck(InstantiateResource("diceWinExplosion"));
    SetPosition(burst, Vector3{node.x, node.y, PositionOf(burst).z});
    // The burst is told to remove itself after two seconds. A prefab without that script is
    // accepted, while a missing ParticleSystem fails the check below.
    if (MonoBehaviour* particles = burst->GetComponent<particleBehavior>(); Object::op_Implicit(particles))
        particles->Invoke(S("killMe"), 2.0f);
    ParticleSystem* system = ScriptOf<ParticleSystem>(burst);
    system->set_enableEmission(true);
    system->Play();
}
