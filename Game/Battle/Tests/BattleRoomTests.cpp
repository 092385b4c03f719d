#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <regex>
#include <string>
#include <vector>
#include "Game/Battle/BattleCallouts.h"
#include "Game/Battle/BattleObjects.h"
#include "Game/Battle/BattleText.h"
#include "Game/Battle/Tests/BattleTestRoom.h"
#include "Game/Battle/UIscript.h"
#include "Game/Battle/awardBehavior.h"
#include "Game/Battle/characterBehavior.h"
#include "Game/Battle/dialogBehavior.h"
#include "Game/Battle/dieBehavior.h"
#include "Game/Battle/enemyBuildList.h"
#include "Game/Battle/eventBTNbehavior.h"
#include "Game/Battle/eventBehavior.h"
#include "Game/Items/inventory.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Game/Map/nodeBehavior.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/Host/Preferences.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Mono/Bindings/ScriptRandomGenerator.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "ScriptApi/Animation/AnimatorApi.h"
#include "Runtime/Player/InputManager.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Physics/Physics2DScriptClasses.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"
#include "ScriptApi/Player/SendMouseEvents.h"
#include "ScriptApi/Rendering/TextureScriptClasses.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Tools/GameExpectations/GameExpectations.h"
#include "Tools/TestMain/LogCapture.h"

namespace TE = TevloEngine;

namespace
{
constexpr float kScreenWidth = 1136.0f, kScreenHeight = 640.0f;
constexpr float kPixelsPerUnit = kScreenHeight / 3.2f;
const std::regex kScoreLine(R"(^(\d+|\?\?)( \+ \d+)? VS (\d+|\?\?)( \+ \d+)?$)");

template<class T>
std::vector<T*> Alive()
{
    std::vector<T*> found;
    ScriptArrayOf<TE::Object*>* all = TE::Object::FindObjectsOfType(TE::TypeOf<T>());
    for (uintptr_t i = 0; i < ScriptArrayLength(all); ++i)
    {
        auto* behaviour = static_cast<T*>(all->Data()[i]);
        if (behaviour->get_gameObject()->get_activeInHierarchy())
            found.push_back(behaviour);
    }
    return found;
}

// The room screen as the map scene holds it, over the combat room: its
// texts, its three buttons with 2D box colliders under the orthographic main
// camera, the backdrop, the mystery room's dialog and dice, the node being
// played, the equipment, and the prefabs the room copies.
class BattleRoom : public BattleTestRoom
{
protected:
    void SetUp() override
    {
        GetPreferenceStore().DeleteAll();
        BattleTestRoom::SetUp();
        SeedScriptRandomGenerator(11);
        TE::GameObject* cameraObject = map->get_gameObject();
        cameraObject->get_transform()->set_position(TE::Vector3{0.0f, 0.0f, -10.0f});
        ::Camera& camera = *ScriptingObjectToObject<::GameObject>(cameraObject).QueryComponentOfType<::Camera>();
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(1.6f);
        GetRenderManager().SetWindowRect(Rectf(0, 0, kScreenWidth, kScreenHeight));

        // The buttons answer the mouse through their boxes.
        for (TE::GameObject* button : {battle->rollBTN, battle->reRollBTN, battle->acceptBTN})
            AddBox(button, 0.5f, 0.25f);
        TE::GameObject* screen = map->eventScreen;
        for (dieBehavior* die : dice)
            die->get_gameObject()->get_transform()->set_parent(screen->get_transform());

        // The enemy figure the room made for the combat tests goes: the
        // room copies its own from the resources by type.
        TE::Object::DestroyImmediateNow(battle->theEnemy);
        battle->theEnemy = nullptr;
        for (const char* type : {"Skeleton", "SkeletonBoss", "DemonBoss"})
            FigurePrefab(type);

        // The mystery room's dialog.
        TE::GameObject* panel = battle->dialog;
        dialog = Add<dialogBehavior>(panel);
        battle->dialogScript = dialog;
        dialog->theMapScript = map;
        dialog->theEventScript = battle;
        dialog->storyText = TextOn(panel, "storyText");
        dialog->result1 = TextOn(panel, "result1");
        dialog->result2 = TextOn(panel, "result2");
        dialog->result3 = TextOn(panel, "result3");
        const float anchors[] = {-0.8f, 0.0f, 0.8f};
        TE::GameObject** objects[] = {&dialog->result1Object, &dialog->result2Object, &dialog->result3Object};
        Glyx::Glyphwell** labels[] = {&dialog->result1ObejctText, &dialog->result2ObejctText, &dialog->result3ObejctText};
        for (int i = 0; i < 3; ++i)
        {
            *objects[i] = Make("anchor", panel);
            Place(*objects[i], anchors[i], 0.3f);
            *labels[i] = TextOn(*objects[i], "label");
        }
        for (int i = 0; i < 2; ++i)
        {
            TE::GameObject* die = Make(i == 0 ? "dialogDie1" : "dialogDie2", panel);
            AddEngine(die, "SpriteRenderer");
            Add<dialogDieBehavior>(die);
            (i == 0 ? dialog->die1 : dialog->die2) = die;
        }

        // The equipment whose traits the battle reads.
        TE::GameObject* bag = Make("inventory");
        equipment = Add<inventory>(bag);
        // Only its equipped items count here: its own start would put the
        // starting equipment (and its save files) in their place.
        equipment->set_enabled(false);
        equipment->helm = Item(2.0f);
        equipment->armor = Item(3.0f);
        equipment->weapon = Item(1.0f);
        equipment->spellbook = Item(0.0f);
        battle->inventoryScript = equipment;
        ui->theInventoryScript = equipment;

        Frames(1);
        // The room is closed until the map hands it a node.
        Place(screen, 0.0f, 5.0f);
    }

    void TearDown() override
    {
        for (uint32_t handle : m_Items)
            ScriptGCHandleFree(handle);
        m_Items.clear();
        BattleTestRoom::TearDown();
        GetPreferenceStore().DeleteAll();
    }

    Glyx::Glyphwell* TextOn(TE::GameObject* parent, const char* name)
    {
        return Make(name, parent)->AddComponent<Glyx::Glyphwell>();
    }


    void FigurePrefab(const char* type)
    {
        TE::GameObject* figure = Prefab(type);
        Make("Body", figure);
        auto* animator = static_cast<TE::Animator*>(AddEngine(figure, "Animator"));
        ScriptingObjectToObject<::Animator>(animator).SetRuntimeAnimatorController(FigureController());
        characterBehavior* behaviour = Add<characterBehavior>(figure);
        behaviour->myAnimator = animator;
        behaviour->castPoint = Make("castPoint", figure);
    }

    item* Item(float strength)
    {
        auto* made = static_cast<item*>(ScriptObjectNew(ScriptClassSlot<item>::klass));
        made->name = T("test item");
        made->stat = T("none");
        made->trait = T("none");
        made->traitStrength = strength;
        made->masteryLevel = 1;
        m_Items.push_back(ScriptGCHandleNew(made, true));
        return made;
    }

    void Equip(std::initializer_list<const char*> traits)
    {
        for (const char* trait : traits)
            GameText::ListAdd(ui->equippedPlayerTraits, T(trait));
    }

    // A node of the map: its kind, its enemy and whether it is a boss.
    void SetNode(const char* kind, const char* enemy, bool boss)
    {
        node->whatAmI = T(kind);
        node->enemyType = T(enemy);
        node->isBoss = boss;
    }

    void Enter()
    {
        Script([&] { battle->eventTriggered(node->get_gameObject()); });
        Frames(2);
    }

    // The screen point of a world position through the main camera.
    Vector2f ScreenPoint(TE::Vector3 world)
    {
        ::Camera& camera = *ScriptingObjectToObject<::GameObject>(map->get_gameObject()).QueryComponentOfType<::Camera>();
        const Vector3f point = camera.WorldToScreenPoint(Vector3f(world.x, world.y, world.z));
        const Rectf rect = camera.GetCameraRect(true);
        EXPECT_NEAR(rect.width, kScreenWidth, 0.5f);
        EXPECT_NEAR(point.x, kScreenWidth / 2 + world.x * kPixelsPerUnit, 0.5f);
        return Vector2f(point.x, point.y);
    }

    // A tap on a scene object: the button goes down over it for a frame and
    // comes up over it the next, the engine's mouse step sending the
    // messages to whatever collider the camera's ray meets.
    void Tap(TE::GameObject* target)
    {
        TapAt(target->get_transform()->get_position());
    }
    void TapAt(TE::Vector3 world)
    {
        TapScreenAt(ScreenPoint(world));
    }

    // In view and grown to its full size, as a player sees it before a tap.
    static bool Shown(TE::GameObject* button)
    {
        return button->get_transform()->get_position().y < 3.0f && button->get_transform()->get_localScale().x >= 1.0f;
    }
    std::string Score() { return U(battle->rollScores->get_text()); }

    // Runs frames until `done` holds, checking the score line on the way;
    // false when `budget` frames pass first.
    bool RunUntil(const std::function<bool()>& done, int budget)
    {
        for (int frame = 0; frame < budget; ++frame)
        {
            if (done())
                return true;
            Frames(1);
            const std::string line = Score();
            if (battle->inBattle && !line.empty())
            {
                EXPECT_TRUE(std::regex_match(line, kScoreLine)) << line;
            }
        }
        return done();
    }

    // One round by taps: roll, wait for the choice, accept, and wait for the
    // round to close (the roll button back, or the battle over).
    void PlayRound()
    {
        ASSERT_TRUE(RunUntil([&] { return Shown(battle->rollBTN); }, 30));
        Tap(battle->rollBTN);
        ASSERT_TRUE(RunUntil([&] { return Shown(battle->acceptBTN) || battle->victorDetermined; }, 120));
        if (battle->victorDetermined)
            return;
        Tap(battle->acceptBTN);
        ASSERT_TRUE(battle->rollAccepted);
        ASSERT_TRUE(RunUntil([&] { return Shown(battle->rollBTN) || battle->victorDetermined; }, 600));
    }

    // The Space key down for a frame, then up the next.
    void PressSpace()
    {
        GetInputManager().SetKeyState(StringToKeyCode("space"), true);
        Frames(1);
        GetInputManager().SetKeyState(StringToKeyCode("space"), false);
        Frames(1);
    }

    // Rolls by a tap and waits for the four dice to land.
    void RollByTap()
    {
        ASSERT_TRUE(RunUntil([&] { return Shown(battle->rollBTN); }, 30));
        Tap(battle->rollBTN);
        ASSERT_TRUE(RunUntil([&] { return Shown(battle->acceptBTN); }, 120));
    }

    std::vector<std::string> Contents(awardBehavior* chest)
    {
        std::vector<std::string> entries;
        for (int32_t i = 0; i < GameText::ListCount(chest->chestContents); ++i)
            entries.push_back(U(GameText::ListAt(chest->chestContents, i)));
        return entries;
    }

    dialogBehavior* dialog = nullptr;
    inventory* equipment = nullptr;
    std::vector<uint32_t> m_Items;
};

// The player's stats a chest's entries change.
using Stats = GameExpectations::RewardStats;
Stats StatsOf(UIscript* ui)
{
    return {ui->playerHealthMax, ui->playerHealthCurrent, ui->manaMax, ui->manaCurrent, ui->playerDamage,
        TE::PlayerPrefs::GetInt(GameText::S("currentCurrency"), 0)};
}

void ExpectStats(const Stats& actual, const Stats& expected)
{
    EXPECT_EQ(actual.healthMax, expected.healthMax);
    EXPECT_EQ(actual.health, expected.health);
    EXPECT_EQ(actual.manaMax, expected.manaMax);
    EXPECT_EQ(actual.mana, expected.mana);
    EXPECT_EQ(actual.damage, expected.damage);
    EXPECT_EQ(actual.currency, expected.currency);
}
} // namespace

// A battle node won by taps: the room opens at the camera with its enemy,
// the rounds run through the buttons' colliders, the killing blow brings the
// chest 1.0 s later, its entries reach the stats, and the room closes with
// the node's explosion 0.3 s after.
TEST_F(BattleRoom, AScriptedVictoryThroughTaps)
{
    SetNode("attack", "Skeleton", false);
    Enter();
    EXPECT_TRUE(battle->eventActive);
    EXPECT_TRUE(battle->inBattle);
    EXPECT_NEAR(map->eventScreen->get_transform()->get_position().y, 0.0f, 1e-5f);
    EXPECT_EQ(U(battle->myText->get_text()), "attack");
    EXPECT_EQ(Score(), "?? VS ??");
    EXPECT_EQ(U(battle->nodeText->get_text()), "Nodes: 0") << "the counter shows the count of the room's start";
    EXPECT_EQ(node->difficultyLevel, 1);
    EXPECT_EQ(battle->numberOfNodesVisited, 1);
    EXPECT_EQ(TE::PlayerPrefs::GetInt(T("totalNodesVisited"), 0), 1);
    ASSERT_TRUE(TE::Object::op_Implicit(battle->theEnemy));
    EXPECT_EQ(U(battle->theEnemy->get_name()), "Skeleton(Clone)");
    const TE::Vector3 enemyAt = battle->theEnemy->get_transform()->get_position();
    EXPECT_NEAR(enemyAt.x, 1.5f, 1e-5f);
    EXPECT_NEAR(enemyAt.y, -0.14f, 1e-5f);
    EXPECT_FLOAT_EQ(battle->theEnemy->get_transform()->get_localScale().x, -3.0f);
    EXPECT_GT(ui->enemyHealthMax, 0);
    EXPECT_EQ(ui->enemyHealthCurrent, ui->enemyHealthMax);

    // The player cannot lose and one won exchange kills.
    ui->playerHealthMax = ui->playerHealthCurrent = 5000;
    ui->playerDamage = 1000;
    double killedAt = -1;
    for (int round = 0; round < 40 && !battle->victorDetermined; ++round)
    {
        PlayRound();
        if (battle->victorDetermined)
            killedAt = Now();
    }
    ASSERT_TRUE(battle->victorDetermined);
    EXPECT_LE(ui->enemyHealthCurrent, 0);

    awardBehavior* chest = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        std::vector<awardBehavior*> chests = Alive<awardBehavior>();
        chest = chests.empty() ? nullptr : chests.front();
        return chest != nullptr;
    }, 120));
    EXPECT_NEAR(Now() - killedAt, 1.0, 1.5 / 60.0) << "the round closes 0.5 s after the blow, the chest 0.5 s later";
    const std::vector<std::string> entries = Contents(chest);
    ASSERT_GE(entries.size(), 4u);
    ASSERT_LE(entries.size(), 6u) << "a battle chest holds two or three entries";
    EXPECT_EQ(entries.size() % 2, 0u);
    const Stats before = StatsOf(ui);
    EXPECT_TRUE(Score().empty());

    ASSERT_TRUE(RunUntil([&] { return !battle->eventActive; }, 600));
    ExpectStats(StatsOf(ui), GameExpectations::AfterRewards(before, entries));
    EXPECT_NEAR(map->eventScreen->get_transform()->get_position().y, 5.0f, 1e-5f);
    EXPECT_FALSE(TE::Object::op_Implicit(battle->theEnemy));
    EXPECT_EQ(U(battle->nodeText->get_text()), "Nodes: 1");
    const double closedAt = Now();
    ASSERT_TRUE(RunUntil([&] { return TE::GameObject::Find(T("diceWinExplosion(Clone)")) != nullptr; }, 60));
    EXPECT_NEAR(Now() - closedAt, 0.3, 1.5 / 60.0);
    const TE::Vector3 burst = TE::GameObject::Find(T("diceWinExplosion(Clone)"))->get_transform()->get_position();
    // At the node, which drifts up to 0.05 about its place.
    EXPECT_NEAR(burst.x, -2.0f, 0.051f);
    EXPECT_NEAR(burst.y, 0.5f, 0.051f);
    Frames(200);
    EXPECT_TRUE(Alive<awardBehavior>().empty()) << "the chest is gone a second after its report";
}

// A battle lost by taps: the death stops the rounds; the close schedules the
// chest all the same (the game-over scene change ends the scene first).
TEST_F(BattleRoom, AScriptedDeathThroughTaps)
{
    SetNode("attack", "Skeleton", false);
    Enter();
    ui->enemyHealthMax = ui->enemyHealthCurrent = 100000;
    ui->playerHealthCurrent = 1;
    int rounds = 0;
    for (; rounds < 40 && !battle->victorDetermined; ++rounds)
        PlayRound();
    ASSERT_TRUE(battle->victorDetermined);
    EXPECT_EQ(ui->playerHealthCurrent, 0);
    EXPECT_GT(ui->enemyHealthCurrent, 0);
    EXPECT_FALSE(Shown(battle->rollBTN));
    // No more attacks, casts or damage once somebody died.
    const int32_t enemyHealth = ui->enemyHealthCurrent;
    ASSERT_TRUE(RunUntil([&] { return !Alive<awardBehavior>().empty(); }, 120));
    EXPECT_EQ(ui->enemyHealthCurrent, enemyHealth);
    EXPECT_FALSE(Shown(battle->rollBTN));
}

// Re-rolls cost 2, 4, 8 mana within a round, each adding one to the player's
// total on the score line, and the next roll costs 2 again; a re-roll the
// mana cannot pay does nothing.
TEST_F(BattleRoom, ReRollCostsDoubleWithinARoundAndStartAgainAtTwo)
{
    SetNode("attack", "Skeleton", false);
    Enter();
    ui->playerHealthMax = ui->playerHealthCurrent = 5000;
    ui->enemyHealthMax = ui->enemyHealthCurrent = 100000;
    ASSERT_EQ(ui->manaCurrent, 20);
    ASSERT_TRUE(RunUntil([&] { return Shown(battle->rollBTN); }, 30));
    Tap(battle->rollBTN);
    ASSERT_TRUE(RunUntil([&] { return Shown(battle->acceptBTN); }, 120));
    EXPECT_EQ(U(battle->reRollBTN->GetComponent<eventBTNbehavior>()->myText->get_text()), "ReRoll(2)");
    struct Step
    {
        int32_t manaAfter;
        const char* label;
        int32_t bonus;
    };
    for (const Step& step : {Step{18, "ReRoll(4)", 1}, Step{14, "ReRoll(8)", 2}, Step{6, "ReRoll(16)", 3}})
    {
        Tap(battle->reRollBTN);
        EXPECT_EQ(ui->manaCurrent, step.manaAfter);
        EXPECT_FALSE(Shown(battle->acceptBTN));
        ASSERT_TRUE(RunUntil([&] { return Shown(battle->acceptBTN); }, 120));
        EXPECT_EQ(U(battle->reRollBTN->GetComponent<eventBTNbehavior>()->myText->get_text()), step.label);
        EXPECT_EQ(battle->playerRerollCount, step.bonus);
        const std::string line = Score();
        EXPECT_NE(line.find(" + " + std::to_string(step.bonus) + " VS "), std::string::npos) << line;
    }
    // 6 mana cannot pay 16: nothing happens and nothing hides.
    Tap(battle->reRollBTN);
    EXPECT_EQ(ui->manaCurrent, 6);
    EXPECT_EQ(battle->playerRerollCount, 3);
    EXPECT_TRUE(Shown(battle->acceptBTN));

    Tap(battle->acceptBTN);
    ASSERT_TRUE(RunUntil([&] { return Shown(battle->rollBTN); }, 600));
    EXPECT_EQ(battle->playerRerollCount, 0) << "the bonus lasts one round";
    const int32_t manaNow = ui->manaCurrent;
    Tap(battle->rollBTN);
    EXPECT_EQ(battle->rerollCost, 2);
    ASSERT_TRUE(RunUntil([&] { return Shown(battle->acceptBTN); }, 120));
    EXPECT_EQ(U(battle->reRollBTN->GetComponent<eventBTNbehavior>()->myText->get_text()), "ReRoll(2)");
    if (manaNow >= 2)
    {
        Tap(battle->reRollBTN);
        EXPECT_EQ(ui->manaCurrent, manaNow - 2);
    }
}

// Two traits offered by one re-roll: the first banner and its effect come at
// once, the second 1.75 s later, each over the player's figure.
TEST_F(BattleRoom, TraitBannersOfOneSideFollowEachOther175SecondsApart)
{
    Equip({"ChargerHood", "DefenderHood"});
    SetNode("attack", "Skeleton", false);
    Enter();
    ui->playerHealthMax = ui->playerHealthCurrent = 5000;
    ui->enemyHealthMax = ui->enemyHealthCurrent = 100000;
    ASSERT_TRUE(RunUntil([&] { return Shown(battle->rollBTN); }, 30));
    Tap(battle->rollBTN);
    ASSERT_TRUE(RunUntil([&] { return Shown(battle->acceptBTN); }, 120));
    ASSERT_EQ(ui->playerBonusDamage, 0);
    Tap(battle->reRollBTN);
    // The press came between two frames, two frames before now.
    const double offeredAt = Now() - 2.0 / 60.0;
    EXPECT_EQ(ui->playerBonusDamage, 2) << "the helm's strength, as the first banner shows";
    EXPECT_EQ(ui->playerDefense, 0);
    std::vector<traitCalloutBehavior*> banners = Alive<traitCalloutBehavior>();
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(U(banners[0]->myText->get_text()), "Dmg Up!");
    const TE::Vector3 over = banners[0]->get_transform()->get_position();
    const TE::Vector3 figure = battle->thePlayer->get_transform()->get_position();
    EXPECT_NEAR(over.x, figure.x, 1e-5f);
    EXPECT_NEAR(over.y, figure.y + 0.6f, 1e-5f);

    ASSERT_TRUE(RunUntil([&] { return ui->playerDefense == 2; }, 200));
    EXPECT_NEAR(Now() - offeredAt, 1.75, 1.5 / 60.0);
    banners = Alive<traitCalloutBehavior>();
    ASSERT_EQ(banners.size(), 1u) << "the first banner has gone";
    EXPECT_EQ(U(banners[0]->myText->get_text()), "Def Up!");
    EXPECT_TRUE(battle->goodTraitCalloutUp);
    Frames(110);
    EXPECT_TRUE(Alive<traitCalloutBehavior>().empty());
    EXPECT_FALSE(battle->goodTraitCalloutUp);
}

// The mystery room: three chests on their anchors, two dice, the range of
// the sum highlighted, and the accept opens that one chest only; all three
// are gone and the room closed 2 s later.
TEST_F(BattleRoom, TheMysteryRoomGivesExactlyOneChest)
{
    SetNode("event", "none", false);
    Enter();
    EXPECT_FALSE(battle->inBattle);
    EXPECT_TRUE(Score().empty());
    EXPECT_EQ(U(dialog->storyText->get_text()), "Mystery room! Roll to continue...");
    ASSERT_GE(dialog->result2StartPoint, 4);
    ASSERT_LE(dialog->result2StartPoint, 7);
    EXPECT_EQ(dialog->result3StartPoint, 9);
    EXPECT_EQ(U(dialog->result1->get_text()), "1 - " + std::to_string(dialog->result2StartPoint - 1));
    EXPECT_EQ(U(dialog->result2->get_text()), std::to_string(dialog->result2StartPoint) + " - 8");
    EXPECT_EQ(U(dialog->result3->get_text()), "9 - 12");
    ASSERT_EQ(Alive<awardBehavior>().size(), 3u);
    TE::GameObject* chests[] = {dialog->evilTreasure, dialog->basicTreasure, dialog->bestTreasure};
    TE::GameObject* anchors[] = {dialog->result1Object, dialog->result2Object, dialog->result3Object};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(chests[i]->get_transform()->get_position().x, anchors[i]->get_transform()->get_position().x, 1e-5f);
        EXPECT_NEAR(chests[i]->get_transform()->get_position().y, anchors[i]->get_transform()->get_position().y + 0.2f, 1e-5f);
        EXPECT_FALSE(chests[i]->GetComponent<awardBehavior>()->amIBattleChest);
    }

    ASSERT_TRUE(RunUntil([&] { return Shown(battle->rollBTN); }, 30));
    Tap(battle->rollBTN);
    ASSERT_TRUE(RunUntil([&] { return Shown(battle->acceptBTN); }, 120));
    const int32_t sum = battle->dialogRoll;
    ASSERT_GE(sum, 2);
    ASSERT_LE(sum, 12);
    const int32_t expected = sum < dialog->result2StartPoint ? 1 : sum < dialog->result3StartPoint ? 2 : 3;
    EXPECT_EQ(dialog->currentResult, expected);
    awardBehavior* chosen = chests[expected - 1]->GetComponent<awardBehavior>();
    const std::vector<std::string> entries = Contents(chosen);
    const Stats before = StatsOf(ui);

    Tap(battle->acceptBTN);
    int opened = 0;
    for (TE::GameObject* chest : chests)
        opened += chest->GetComponent<awardBehavior>()->opened ? 1 : 0;
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(chosen->opened);
    ASSERT_TRUE(RunUntil([&] { return !battle->eventActive; }, 200));
    Frames(2);
    EXPECT_TRUE(Alive<awardBehavior>().empty());
    ExpectStats(StatsOf(ui), GameExpectations::AfterRewards(before, entries));
}

// The tutorial's callout gate holds the room's buttons only at the steps
// that lead through them (1 to 3); at any other step a missing callout must
// not lock the roll.
TEST_F(BattleRoom, TheCalloutGateHoldsTheRollOnlyAtTheTutorialsButtonSteps)
{
    SetNode("attack", "Skeleton", false);
    ui->playerHealthMax = ui->playerHealthCurrent = 5000;
    struct Case
    {
        int32_t step;
        bool held;
    };
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, true}, Case{3, true}, Case{4, false}, Case{8, false}, Case{100, false}})
    {
        // No callout on screen at the tap, whatever the last round showed.
        map->tutorialCalloutReady = false;
        TE::PlayerPrefs::SetInt(T("currentTutorialCallout"), c.step);
        Enter();
        ui->enemyHealthMax = ui->enemyHealthCurrent = 100000;
        ASSERT_TRUE(RunUntil([&] { return Shown(battle->rollBTN); }, 30)) << c.step;
        Tap(battle->rollBTN);
        EXPECT_EQ(Shown(battle->rollBTN), c.held) << "step " << c.step;
        Frames(90);
    }
}

namespace
{
std::vector<std::string> EntriesOf(awardBehavior* chest)
{
    std::vector<std::string> entries;
    for (int32_t i = 0; i < GameText::ListCount(chest->chestContents); ++i)
        entries.push_back(U(GameText::ListAt(chest->chestContents, i)));
    return entries;
}
} // namespace

// What a chest holds follows its kind and the dungeon level: the event
// kinds by their table, a battle chest its kind's entry, the battle mana and
// one chance in four of a bonus entry.
TEST_F(BattleRoom, ChestsFillFromTheirKindAndLevel)
{
    using V = std::vector<std::string>;
    struct EventCase
    {
        const char* kind;
        V entries;
        int32_t look;
    };
    const EventCase events[] = {
        {"damageLoss", {"damageLoss", "6"}, 7},
        {"manaLoss", {"manaLoss", "6"}, 7},
        {"healthLoss", {"healthLoss", "6"}, 7},
        {"mana", {"mana", "1"}, 1},
        {"health", {"health", "8"}, 1},
        {"damage", {"damage", "3"}, 1},
        {"bestCurrency", {"currency", "4", "mana", "2"}, 5},
        {"bestHealth", {"health", "10", "mana", "5"}, 5},
        {"bestDamage", {"damage", "5", "mana", "5"}, 5},
        {"gold", {}, 1},
    };
    for (const EventCase& c : events)
    {
        awardBehavior* chest = nullptr;
        Script([&] {
            chest = InstantiateResource("award")->GetComponent<awardBehavior>();
            chest->setReward(T(c.kind), 1, 2, false);
        });
        ASSERT_NE(chest, nullptr);
        EXPECT_EQ(EntriesOf(chest), c.entries) << c.kind;
        EXPECT_EQ(chest->chestNumber, c.look) << c.kind;
        EXPECT_FALSE(chest->killAfterOpened) << c.kind;
    }

    // Battle chests over many draws: the boss chest at level 3 opens with
    // its four fixed entries; every chest then has its battle mana of 1 to 3
    // and at most one bonus entry.
    int bonuses = 0;
    for (int draw = 0; draw < 200; ++draw)
    {
        const bool boss = draw % 2 == 0;
        awardBehavior* chest = nullptr;
        Script([&] {
            chest = InstantiateResource("award")->GetComponent<awardBehavior>();
            chest->setReward(T(boss ? "boss" : "attack"), 1, 3, true);
        });
        ASSERT_NE(chest, nullptr);
        const V entries = EntriesOf(chest);
        const size_t fixed = boss ? 8 : 2;
        ASSERT_TRUE(entries.size() == fixed + 2 || entries.size() == fixed + 4) << entries.size();
        if (boss)
        {
            EXPECT_EQ(V(entries.begin(), entries.begin() + 8), (V{"currency", "11", "health", "21", "heal", "30", "battleMana", "30"}));
            EXPECT_EQ(chest->chestNumber, 6);
        }
        else
        {
            const V first(entries.begin(), entries.begin() + 2);
            EXPECT_TRUE(first == (V{"mana", "1"}) || first == (V{"health", "11"}) || first == (V{"damage", "4"})) << first[0] << first[1];
            EXPECT_EQ(chest->chestNumber, entries.size() == fixed + 4 ? 3 : 1);
        }
        EXPECT_EQ(entries[fixed], "battleMana");
        const int mana = std::stoi(entries[fixed + 1]);
        EXPECT_GE(mana, 1);
        EXPECT_LE(mana, 3);
        bonuses += entries.size() == fixed + 4 ? 1 : 0;
        TE::Object::DestroyImmediateNow(chest->get_gameObject());
        for (const char* left : {"chestShadow(Clone)"})
            while (TE::GameObject* shadow = TE::GameObject::Find(T(left)))
                TE::Object::DestroyImmediateNow(shadow);
    }
    EXPECT_GT(bonuses, 20);
    EXPECT_LT(bonuses, 80);
}

// A loss never takes damage below 1 nor health to 0, and shows in red; the
// pops come one each 0.5 s.
TEST_F(BattleRoom, LossesStopAtOneAndShowInRed)
{
    ui->playerDamage = 4;
    ui->playerHealthCurrent = 3;
    awardBehavior* damage = nullptr;
    awardBehavior* health = nullptr;
    Script([&] {
        damage = InstantiateResource("award")->GetComponent<awardBehavior>();
        damage->setReward(T("damageLoss"), 1, 2, false);
        health = InstantiateResource("award")->GetComponent<awardBehavior>();
        health->setReward(T("healthLoss"), 1, 2, false);
    });
    Frames(1);
    Script([&] { damage->open(); });
    EXPECT_EQ(ui->playerDamage, 1);
    std::vector<treasureContentsBehavior*> texts = Alive<treasureContentsBehavior>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(U(texts[0]->myText->get_text()), "- 6");
    EXPECT_EQ(U(texts[0]->theColor), "red");
    Script([&] { health->open(); });
    EXPECT_EQ(ui->playerHealthCurrent, 1);
    Frames(125);
    EXPECT_TRUE(Alive<treasureContentsBehavior>().empty()) << "the texts are gone by 2 s";
    EXPECT_TRUE(TE::Object::op_Implicit(damage->get_gameObject())) << "an event chest stays until its room removes it";
}

// A chest's gems show on the HUD in the frame they are paid: a pop runs
// after the frame's updates, and the HUD said the old count until the next.
TEST_F(BattleRoom, AChestsGemsShowOnTheHudAtOnce)
{
    awardBehavior* chest = nullptr;
    Script([&] {
        chest = InstantiateResource("award")->GetComponent<awardBehavior>();
        chest->setReward(T("bestCurrency"), 1, 1, false);
    });
    Frames(1);
    const int32_t before = ui->currentCurrency;
    Script([&] { chest->open(); });
    EXPECT_EQ(ui->currentCurrency, before + 4);
    EXPECT_EQ(U(ui->currencyText->get_text()), std::to_string(before + 4));
}

// A reward line's words stand on the side of its icon that faces the middle
// of the view: to the icon's right from a chest left of the middle, to its
// left from one right of it, where words to the right ran off the screen.
TEST_F(BattleRoom, ARewardLinesWordsFaceTheMiddleOfTheView)
{
    const TE::Vector3 middle = MainCameraPosition();
    for (const float side : {-1.0f, 1.0f})
    {
        treasureContentsBehavior* line = nullptr;
        Script([&] {
            line = InstantiateResource("treasureContents")->GetComponent<treasureContentsBehavior>();
            line->myText->get_transform()->set_localPosition(TE::Vector3{0.07f, 0.0f, 0.0f});
            line->myText->set_anchor(Glyx::kAnchorLeft);
            line->setUpTreasure(T("mana"), 3, middle.x + side * 1.2f, middle.y + 0.3f);
        });
        const TE::Vector3 words = line->myText->get_transform()->get_localPosition();
        EXPECT_FLOAT_EQ(words.x, side < 0 ? 0.07f : -0.07f) << side;
        EXPECT_EQ(line->myText->get_anchor(), side < 0 ? int(Glyx::kAnchorLeft) : int(Glyx::kAnchorRight)) << side;
        TE::Object::DestroyImmediateNow(line->get_gameObject());
    }
}

// A tap after a battle chest has landed, before it opened, pops two entries
// at once and hurries the rest.
TEST_F(BattleRoom, ATapOnALandedChestPopsTwoAtOnce)
{
    awardBehavior* chest = nullptr;
    Script([&] {
        chest = InstantiateResource("award")->GetComponent<awardBehavior>();
        chest->setReward(T("boss"), 1, 1, true);
    });
    const int32_t entries = GameText::ListCount(chest->chestContents);
    ASSERT_GE(entries, 10);
    ASSERT_TRUE(RunUntil([&] { return chest->landed; }, 40));
    EXPECT_FALSE(chest->opened);
    TapAt(TE::Vector3{0.0f, -1.4f, 0.0f});
    EXPECT_TRUE(chest->opened);
    EXPECT_FLOAT_EQ(chest->delayBetweenRewards, 0.05f);
    EXPECT_EQ(GameText::ListCount(chest->chestContents), entries - 4) << "two entries at the tap";
    ASSERT_TRUE(RunUntil([&] { return GameText::ListCount(chest->chestContents) == 0; }, 20));
}

// A boss chest's reward lines, two at the tap and the rest hurried after
// them, stand in one column a line apart for as long as they float: thrown
// and falling, a tap's two lines started on each other and later ones fell
// onto the lines before them.
TEST_F(BattleRoom, RewardLinesStandALineApartWhileTheyFloat)
{
    awardBehavior* chest = nullptr;
    Script([&] {
        chest = InstantiateResource("award")->GetComponent<awardBehavior>();
        chest->setReward(T("boss"), 1, 1, true);
    });
    ASSERT_TRUE(RunUntil([&] { return chest->landed; }, 40));
    TapAt(TE::Vector3{0.0f, -1.4f, 0.0f});
    size_t most = 0;
    for (int frame = 0; frame < 150; ++frame)
    {
        const std::vector<treasureContentsBehavior*> lines = Alive<treasureContentsBehavior>();
        most = std::max(most, lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            for (size_t j = i + 1; j < lines.size(); ++j)
            {
                const TE::Vector3 a = lines[i]->get_transform()->get_position(), b = lines[j]->get_transform()->get_position();
                EXPECT_NEAR(a.x, b.x, 1e-4f) << "frame " << frame;
                EXPECT_GE(std::fabs(a.y - b.y), 0.199f) << "frame " << frame << ": \"" << U(lines[i]->myText->get_text()) << "\" and \""
                                                        << U(lines[j]->myText->get_text()) << "\"";
            }
        if (HasFailure())
            return;
        Frames(1);
    }
    EXPECT_GE(most, 4u) << "the hurried lines floated together";
}

// An Attacker trait that kills the enemy while the roll is still open ends
// the battle at once: the buttons go, no dice attack comes, and the chest
// falls 0.5 s after the death.
TEST_F(BattleRoom, AnAttackerTraitThatKillsBeforeTheAcceptEndsTheBattle)
{
    Equip({"AttackerHood"});
    SetNode("attack", "Skeleton", false);
    Enter();
    ui->enemyHealthCurrent = 2;
    ui->enemyBaseDefense = 0.0f;
    ASSERT_TRUE(RunUntil([&] { return Shown(battle->rollBTN); }, 30));
    Tap(battle->rollBTN);
    ASSERT_TRUE(RunUntil([&] { return Shown(battle->acceptBTN); }, 120));
    Tap(battle->reRollBTN);
    ASSERT_TRUE(battle->victorDetermined);
    const double diedAt = Now() - 2.0 / 60.0;
    EXPECT_EQ(ui->enemyHealthCurrent, 0);
    for (TE::GameObject* button : {battle->rollBTN, battle->reRollBTN, battle->acceptBTN})
        EXPECT_GT(button->get_transform()->get_position().y, 3.0f);
    ASSERT_TRUE(RunUntil([&] { return !Alive<awardBehavior>().empty(); }, 60));
    EXPECT_NEAR(Now() - diedAt, 0.5, 1.5 / 60.0);
    EXPECT_NE(StateOf(battle->thePlayer), "castDice");
    EXPECT_EQ(Alive<awardBehavior>().size(), 1u);
}

// A battle whose last round was accepted, then the next battle's enemy
// killed by the Space key before its first roll: the round still closes at
// once and the chest follows, as after a trait's kill.
TEST_F(BattleRoom, AKillBeforeTheNextBattlesFirstRollEndsIt)
{
    SetNode("attack", "Skeleton", false);
    Enter();
    ui->playerHealthMax = ui->playerHealthCurrent = 5000;
    ui->playerDamage = 1000;
    for (int round = 0; round < 40 && !battle->victorDetermined; ++round)
        PlayRound();
    ASSERT_TRUE(battle->victorDetermined);
    ASSERT_TRUE(RunUntil([&] { return !battle->eventActive; }, 600));
    Frames(120);

    SetNode("attack", "Skeleton", false);
    Enter();
    ASSERT_TRUE(RunUntil([&] { return Shown(battle->rollBTN); }, 30));
    EXPECT_FALSE(battle->rollAccepted) << "no roll of this battle was accepted yet";
    PressSpace();
    ASSERT_TRUE(battle->victorDetermined);
    EXPECT_EQ(ui->enemyHealthCurrent, 0);
    for (TE::GameObject* button : {battle->rollBTN, battle->reRollBTN, battle->acceptBTN})
        EXPECT_GT(button->get_transform()->get_position().y, 3.0f);
    ASSERT_TRUE(RunUntil([&] { return !Alive<awardBehavior>().empty(); }, 60)) << "the round never closed";
    ASSERT_TRUE(RunUntil([&] { return !battle->eventActive; }, 600));
}

// A boss node on level 3 shows that level's boss backdrop; any other node
// the level's own.
TEST_F(BattleRoom, TheBackdropFollowsTheLevelAndTheBoss)
{
    std::vector<TE::Sprite*> sprites;
    for (int i = 0; i < 16; ++i)
    {
        auto* texture = static_cast<TE::Texture2D*>(ScriptObjectNew(ScriptClassSlot<TE::Texture2D>::klass));
        texture->Construct(4, 4);
        m_Handles.push_back(ScriptGCHandleNew(texture, true));
        sprites.push_back(TE::Sprite::Create(texture, TE::Rect{0, 0, 4, 4}, TE::Vector2{0.5f, 0.5f}, 100.0f));
        m_Handles.push_back(ScriptGCHandleNew(sprites.back(), true));
    }
    TE::Sprite** slots[] = {&battle->battleScreen1, &battle->battleScreen2, &battle->battleScreen3, &battle->battleScreen4,
        &battle->battleScreen5, &battle->battleScreen6, &battle->battleScreen7, &battle->battleScreen8, &battle->battleScreen1Boss,
        &battle->battleScreen2Boss, &battle->battleScreen3Boss, &battle->battleScreen4Boss, &battle->battleScreen5Boss,
        &battle->battleScreen6Boss, &battle->battleScreen7Boss, &battle->battleScreen8Boss};
    for (int i = 0; i < 16; ++i)
        *slots[i] = sprites[size_t(i)];
    auto shown = [&] {
        return ScriptingObjectToObject<::SpriteRenderer>(battle->battleScreenRenderer).GetSprite().GetInstanceID();
    };
    auto id = [&](TE::Sprite* sprite) { return ScriptingObjectToObject<::Object>(sprite).GetInstanceID(); };
    map->currentLevel = 3;
    SetNode("boss", "Skeleton", true);
    Enter();
    EXPECT_EQ(shown(), id(battle->battleScreen3Boss));
    EXPECT_EQ(U(battle->theEnemy->get_name()), "SkeletonBoss(Clone)");
    SetNode("attack", "Skeleton", false);
    Enter();
    EXPECT_EQ(shown(), id(battle->battleScreen3));
}

// Each die's bubble names the landed face's spell as the faces name it,
// "attackUp" and "rollUp" as they are; a face without a spell shows none.
TEST_F(BattleRoom, TheSpellBubbleNamesTheFacesSpellAsWritten)
{
    SetNode("attack", "Skeleton", false);
    Enter();
    ui->enemyHealthMax = ui->enemyHealthCurrent = 100000;
    const char* spells[] = {"attackUp", "rollUp", "lightning", "none"};
    for (int i = 0; i < 4; ++i)
    {
        dieBehavior* die = dice[i];
        for (ScriptString** face : {&die->spell1, &die->spell2, &die->spell3, &die->spell4, &die->spell5, &die->spell6})
            *face = T(spells[i]);
    }
    RollByTap();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Text(dice[i]->spellText), spells[i]);
    EXPECT_EQ(Text(dice[3]->spellText), "");
}

// The dice of the round's leader fly with their bubbles as the attack found
// them: the attack hides the four bubbles, the flight itself changes none.
TEST_F(BattleRoom, ADiesFlightLeavesItsBubbleAsItWas)
{
    SetNode("attack", "Skeleton", false);
    Enter();
    RollByTap();
    const TE::Vector3 before = dice[0]->spellTextHolder->get_transform()->get_localScale();
    ASSERT_FLOAT_EQ(before.x, 1.0f) << "the bubble shows at rest";
    Script([&] { dice[0]->attackTarget(battle->theEnemy); });
    const TE::Vector3 after = dice[0]->spellTextHolder->get_transform()->get_localScale();
    EXPECT_FLOAT_EQ(after.x, before.x);
    EXPECT_FLOAT_EQ(after.y, before.y);
}

namespace
{
struct DisplayCall
{
    const dieBehavior* die;
    std::string call;
    bool gray;
};
struct DisplayCalls
{
    DisplayCalls() { SetDieDisplayWatcher(&Record, this); }
    ~DisplayCalls() { SetDieDisplayWatcher(nullptr, nullptr); }
    static void Record(const dieBehavior& die, const char* call, void* context)
    {
        static_cast<DisplayCalls*>(context)->calls.push_back({&die, call, die.isGray});
    }
    std::vector<DisplayCall> calls;
};
} // namespace

// The leader display, each time the lead changes hands (as a roll-up spell
// makes it change): a new banner falls on the new leader's side while the
// last one still stands, and each side's dice take their look in their own
// order: the player's dice behind (gray, their face, then no flame), the
// enemy's dice behind (gray, no flame, then their face), the leader's dice
// not gray, their face, then the flame.
TEST_F(BattleRoom, EachChangeOfLeadBringsItsOwnBannerAndTheDiceTheirLook)
{
    SetNode("attack", "Skeleton", false);
    Enter();
    ui->enemyHealthMax = ui->enemyHealthCurrent = 100000;
    RollByTap();
    DisplayCalls watched;
    std::vector<DisplayCall>& calls = watched.calls;
    struct Lead
    {
        const char* name;
        bool playerAhead;
        std::vector<std::string> playerCalls;
        std::vector<std::string> enemyCalls;
        bool gray[4];
    };
    const Lead leads[] = {
        {"the enemy ahead", false, {"setSide", "setForLoss"}, {"setSide", "setForWin"}, {true, true, false, false}},
        {"the player ahead", true, {"setSide", "setForWin"}, {"setForLoss", "setSide"}, {false, false, true, true}},
        {"the enemy ahead again", false, {"setSide", "setForLoss"}, {"setSide", "setForWin"}, {true, true, false, false}},
    };
    std::vector<TE::GameObject*> banners;
    for (const Lead& lead : leads)
    {
        SCOPED_TRACE(lead.name);
        calls.clear();
        battle->playerBonusRoll = lead.playerAhead ? 100 : 0;
        battle->enemyBonusRoll = lead.playerAhead ? 0 : 100;
        Script([&] {
            battle->handleRollValueText();
            battle->endRollEffects();
        });
        EXPECT_EQ(battle->winnerState, lead.playerAhead ? 1 : 2);
        // An object goes at the end of the frame its destruction is asked in.
        Frames(2);
        ASSERT_TRUE(TE::Object::op_Implicit(battle->winnerBanner));
        for (TE::GameObject* earlier : banners)
        {
            EXPECT_NE(battle->winnerBanner, earlier) << "a new banner falls";
            EXPECT_TRUE(TE::Object::op_Implicit(earlier)) << "the earlier banner stands until it goes by itself";
        }
        banners.push_back(battle->winnerBanner);
        for (int i = 0; i < 4; ++i)
        {
            std::vector<std::string> seen;
            for (const DisplayCall& c : calls)
                if (c.die == dice[i])
                {
                    seen.push_back(c.call);
                    if (c.call == "setSide")
                    {
                        EXPECT_EQ(c.gray, lead.gray[i]) << "die " << i;
                    }
                }
            EXPECT_EQ(seen, i < 2 ? lead.playerCalls : lead.enemyCalls) << "die " << i;
        }
    }
    // The same side staying ahead brings no banner.
    Script([&] { battle->endRollEffects(); });
    EXPECT_EQ(battle->winnerBanner, banners.back());
    // A tie: the four gray, their faces, then no flame on any.
    calls.clear();
    battle->playerBonusRoll = battle->enemyBonusRoll = 0;
    battle->playerRoll = 7;
    battle->enemyRoll = 7 - ui->enemyTraitRoll;
    Script([&] { battle->endRollEffects(); });
    std::vector<std::string> order;
    for (const DisplayCall& c : calls)
        order.push_back(c.call);
    EXPECT_EQ(order, (std::vector<std::string>{"setSide", "setSide", "setSide", "setSide", "setForLoss", "setForLoss", "setForLoss",
                         "setForLoss"}));
    EXPECT_EQ(battle->winnerBanner, banners.back()) << "a tie keeps the banner";
}
