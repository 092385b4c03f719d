/*
 * Runs a dungeon level on the map: it builds or restores the level, sends the figure from node to
 * node, opens what waits there and saves the outcome. A tap goes from Update to nodeClicked, which
 * starts the walk and schedules triggerNodeEvent; that opens the gambling table or the shop, or
 * hands the node to the event script, and nodeCaptured or bossBeaten ends the visit.
 * lockedForBattle is held from departure to that end and, with the flags for open panels, keeps
 * taps off the map. Progress goes to PlayerPrefs and the node list to MapSave.
 */
#include <cmath>
#include <string>
#include <vector>
#include "Game/Battle/BattleObjects.h"
#include "Game/Battle/BattleText.h"
#include "Game/Battle/UIscript.h"
#include "Game/Battle/eventBehavior.h"
#include "Game/Items/gambleBehavior.h"
#include "Game/Items/inventory.h"
#include "Game/Items/shopBehavior.h"
#include "Game/Map/MapPieces.h"
#include "Game/Map/MapSave.h"
#include "Game/Map/mapCharacterBehavior.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Game/Map/nodeBehavior.h"
#include "Game/Screens/GameServices.h"
#include "Game/Screens/ProgressKeys.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Libraries/Tween/Tween.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Audio/AudioApi.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Particles/ParticleScriptClasses.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"

using namespace TevloEngine;
using namespace GameText;

namespace
{
// A key that was never written reads as 0, so flags start as off and the tutorial starts at step
// 0.
int32_t Pref(const char* key) { return PlayerPrefs::GetInt(S(key), 0); }
void SetPref(const char* key, int32_t value) { PlayerPrefs::SetInt(S(key), value); }

// Searches by tag on each call, so nodes made since the last call are included. The result is a
// separate list, which lets tearDownLevel destroy nodes while it loops.
std::vector<GameObject*> AllNodes()
{
    std::vector<GameObject*> nodes;
    ScriptArrayOf<GameObject*>* tagged = GameObject::FindGameObjectsWithTag(S("node"));
    for (uintptr_t i = 0; i < ScriptArrayLength(tagged); ++i)
        nodes.push_back(tagged->Data()[i]);
    return nodes;
}

// For places that cannot go on without the node and its script; both are checked, with no
// fallback.
nodeBehavior* NodeScript(GameObject* node) { return ScriptNullCheck(ScriptNullCheck(node)->GetComponent<nodeBehavior>()); }

TweenKit::TweenOptions Timed(float time, const char* ease)
{
    TweenKit::TweenOptions options;
    options.time = time;
    if (ease != nullptr)
        options.ease = TweenKit::EaseFromName(ease);
    return options;
}

// Null when there is no main camera, so callers test the result before they move it.
Transform* CameraTransform()
{
    Camera* camera = Camera::get_main();
    return Object::op_Implicit(camera) ? camera->get_transform() : nullptr;
}

// A missing button or script is skipped, so callers need no tests of their own. Repeated calls do
// no harm, because show and hide set fixed heights rather than shifting the button.
void ShowButton(GameObject* button, bool shown)
{
    if (!Object::op_Implicit(button))
        return;
    UIbtnBehavior* script = button->GetComponent<UIbtnBehavior>();
    if (!Object::op_Implicit(script))
        return;
    if (shown)
        script->show();
    else
        script->hide();
}

// Switches only the drawing; the particle system itself is not stopped or restarted here.
void SetRenderer(ParticleSystem* clouds, bool on)
{
    if (!Object::op_Implicit(clouds))
        return;
    if (Renderer* renderer = clouds->get_gameObject()->GetComponent<Renderer>(); Object::op_Implicit(renderer))
        renderer->set_enabled(on);
}

void SetLocalScale(GameObject* object, Vector3 scale)
{
    if (Object::op_Implicit(object))
        object->get_transform()->set_localScale(scale);
}

// All four slots must be filled. A bag with weapon, helm and armor but no spellbook counts as not
// equipped, as does a scene without a bag.
bool HasEquipment()
{
    GameObject* holder = GameObject::FindGameObjectWithTag(S("inventory"));
    if (!Object::op_Implicit(holder))
        return false;
    inventory* bag = holder->GetComponent<inventory>();
    return Object::op_Implicit(bag) && bag->weapon != nullptr && bag->helm != nullptr && bag->spellbook != nullptr && bag->armor != nullptr;
}

// The node records as the resume point stores them; a node whose base
// position is not recorded yet stands where it was placed.
std::vector<std::string> NodeRecords(GameObject* playerNode)
{
    std::vector<std::string> records;
    for (GameObject* node : AllNodes())
    {
        nodeBehavior* script = NodeScript(node);
        const Vector3 at = PositionOf(node);
        MapSave::NodeRecord record;
        record.x = script->baseRecorded ? script->posX : at.x;
        record.y = script->baseRecorded ? script->posY : at.y;
        record.revealed = script->revealed;
        record.kind = U(script->whatAmI);
        record.enemyType = U(script->enemyType);
        record.isBoss = script->isBoss;
        // createNodesFromFile finds the player's node again by this mark, since a pointer means
        // nothing in a later session. With a null playerNode no record carries it.
        record.playerHere = node == playerNode;
        record.captured = script->captured;
        MapSave::AppendRecord(record, records);
    }
    return records;
}

// The keys a copy of the player's stats goes to: the checkpoint's or the
// resume point's.
struct StatKeys
{
    const char* damage;
    const char* maxHealth;
    const char* maxMana;
    const char* health;
    const char* mana;
};

// Callers fill StatKeys by position: damage, maximum health, maximum mana, health, mana. All five
// are plain strings, so two keys swapped in a call would still compile and would store each value
// under the other's name.
void SaveStats(UIscript* ui, const StatKeys& keys)
{
    SetPref(keys.damage, ui->playerDamage);
    SetPref(keys.maxHealth, ui->playerHealthMax);
    SetPref(keys.maxMana, ui->manaMax);
    SetPref(keys.health, ui->playerHealthCurrent);
    SetPref(keys.mana, ui->manaCurrent);
}
} // namespace

void mapScreenBehavior::Start()
{
    using namespace ProgressKeys;
    for (const auto& [tag, key] : {std::pair{"sfxObject", kSfxMuted}, std::pair{"audioObject", kMusicMuted}})
    {
        ScriptArrayOf<GameObject*>* objects = GameObject::FindGameObjectsWithTag(S(tag));
        // The setting is applied both ways, so a source that starts out muted is switched on again
        // when the stored value is not 1.
        const bool muted = Pref(key) == 1;
        for (uintptr_t i = 0; i < ScriptArrayLength(objects); ++i)
            if (AudioSource* source = ScriptNullCheck(objects->Data()[i])->GetComponent<AudioSource>(); Object::op_Implicit(source))
                source->set_mute(muted);
    }
    currentLevel = 1;
    // At step 0 taps on nodes are held back until createTutorialCallout has put up the first
    // bubble and set tutorialCalloutReady.
    if (Pref(kCurrentTutorialCallout) != 0)
        tutorialCalloutReady = true;
    else
    {
        tutorialCalloutReady = false;
        GameServices::DesignEvent("tutorialStarted", 0.0f);
    }
    startSetup();
}

// Ends a level's set-up in one of three ways: a resumed map with its saved nodes, a fresh map, or
// a fresh map with the resumed stats when loadedNodeSave is null. The resume point is written last
// in each case.
void mapScreenBehavior::finishSetup()
{
    using namespace ProgressKeys;
    // The dice and the stats follow the equipment; a scene without an
    // inventory leaves both as they are rather than stopping the level.
    const bool equipped = HasEquipment();
    if (equipped)
        setPlayerSpells();
    else
        Print("mapScreenBehavior: the scene holds no equipped inventory; the dice and stats keep their values");
    UIscript* ui = ScriptNullCheck(theUIscript);
    eventBehavior* room = ScriptNullCheck(theEventScript);
    const bool resuming = Pref(kResumeSet) == 1;
    if (resuming)
    {
        ui->playerDamage = Pref(kResumeDamage);
        ui->playerHealthMax = Pref(kResumeMaxHealth);
        ui->manaMax = Pref(kResumeMaxMana);
        ui->playerHealthCurrent = Pref(kResumeHealthCurrent);
        ui->manaCurrent = Pref(kResumeManaCurrent);
        const int32_t level = Pref(kResumeLevel);
        // The dungeon has levels 1 to 8. A stored 0 or 9 is ignored and currentLevel keeps the
        // value it had.
        if (level >= 1 && level <= 8)
            currentLevel = level;
        room->numberOfNodesVisited = Pref(kResumeNodesVisited);
        difficultyLevel = currentLevel;
        // A resumed run counts as past the tutorial, so no step can hold back its nodes or
        // buttons.
        SetPref(kCurrentTutorialCallout, kTutorialFinished);
        SetPref(kFirstLevelPass, 1);
        tutorialCalloutReady = true;
    }
    if (resuming && loadedNodeSave != nullptr)
    {
        createNodesFromFile();
        if (Object::op_Implicit(playerNodeLocation) && Object::op_Implicit(thePlayer))
        {
            const Vector3 at = PositionOf(playerNodeLocation);
            // The figure stands characterOffset above its node; Update, nodeClicked and
            // moveBTNclicked use the same offset, so it does not jump between them.
            SetPosition(thePlayer, Vector3{at.x, at.y + characterOffset, 0.0f});
            if (Transform* camera = CameraTransform())
                camera->set_position(Vector3{at.x, 0.0f, -10.0f});
        }
        ui->resetPlayerBars();
    }
    else
    {
        // A fresh map, or one built because the saved map could not be read.
        playerNodeLocation = startingNode;
        // The capture comes before the click because nodeClicked turns away a node that is neither
        // revealed nor captured, and at step 0 lets a captured one pass. The click leads through
        // triggerNodeEvent to nodeCaptured, which shows the buttons and saves.
        NodeScript(startingNode)->wasCaptured();
        nodeClicked(startingNode);
        const Vector3 start = PositionOf(startingNode);
        if (Object::op_Implicit(thePlayer))
            SetPosition(thePlayer, Vector3{start.x, start.y + characterOffset, 0.0f});
        // When only the map was lost, the visit count read from the resume point above stays.
        if (!resuming)
            room->numberOfNodesVisited = 0;
        if (Transform* camera = CameraTransform())
            camera->set_position(Vector3{start.x, 0.0f, -10.0f});
        if (resuming)
            ui->resetPlayerBars();
    }
    // Comes after the saved stats are back in the UIscript, so the equipment is applied to those
    // and not to values about to be replaced.
    if (equipped)
        ui->setEquipmentStats();
    // Both branches place the camera by a node's x alone, which may lie too near the map's edge.
    keepCameraInBounds();
    SetPref(kDataExists, 1);
    // Needs the nodes in place, since it either writes back the loaded list or reads the nodes
    // themselves.
    setResumePoint();
}

void mapScreenBehavior::Update()
{
    using namespace ProgressKeys;
    if (Input::GetMouseButtonDown(0) && !lockedForBattle && !spellBookOpen && !inventoryOpen && !gambleOpen && !shopOpen)
    {
        Camera* camera = Camera::get_main();
        if (Object::op_Implicit(camera))
        {
            const Vector3 world = camera->ScreenToWorldPoint(Input::get_mousePosition());
            for (GameObject* node : AllNodes())
            {
                const Vector3 at = PositionOf(node);
                // A tap counts within 0.2 units of the node's centre, depth ignored. For a node at
                // (1.0, 0.5), a tap at (1.1, 0.6) is about 0.14 away and hits; one at (1.15, 0.65)
                // is about 0.21 away and misses.
                if (std::hypot(at.x - world.x, at.y - world.y) < 0.2f)
                {
                    // Step 10 waits for the item page, so the map does not react until that is
                    // opened.
                    if (tutorialCalloutReady && Pref(kCurrentTutorialCallout) != 10)
                        nodeClicked(node);
                    // The first node in reach takes the tap even if the tutorial holds it back;
                    // nodes after it are not tried.
                    break;
                }
            }
        }
    }
    // Keeps the figure on its node if the node moves. nodeClicked clears the flag for the walk, as
    // this line would otherwise pull the figure straight to its goal, and triggerNodeEvent sets it
    // again.
    if (playLockedOnNode && Object::op_Implicit(playerNodeLocation) && Object::op_Implicit(thePlayer))
    {
        const Vector3 at = PositionOf(playerNodeLocation);
        SetPosition(thePlayer, Vector3{at.x, at.y + characterOffset, 0.0f});
    }
}

void mapScreenBehavior::nodeClicked(GameObject* nodeThatWasClicked)
{
    using namespace ProgressKeys;
    // Repeated from Update because finishSetup and movePlayerToResumePoint call this method
    // directly.
    if (lockedForBattle || spellBookOpen || inventoryOpen || gambleOpen || shopOpen)
        return;
    // Asked of the node the figure still stands on, so it has to come before playerNodeLocation
    // changes below.
    if (Object::op_Implicit(playerNodeLocation))
        NodeScript(playerNodeLocation)->findInRangeOfPlayer();
    nodeBehavior* target = NodeScript(nodeThatWasClicked);
    const int32_t step = Pref(kCurrentTutorialCallout);
    // Step 4 points at the treasure platform and its table carries the next
    // five steps: another platform would end the step with no table to
    // open, and the tutorial, holding every node back, would never go on.
    if (step == 4 && Object::op_Implicit(tutorialGambleNode) && nodeThatWasClicked != tutorialGambleNode)
        return;
    // Step 0 points at the attack platform, and only from there is the
    // treasure platform of step 4 in reach: on a level with a second path
    // a platform of that path would take the battle, and step 4 would then
    // wait for a platform that is never revealed. Captured platforms (the
    // start) stay free.
    if (step == 0 && Object::op_Implicit(tutorialObject) && nodeThatWasClicked != tutorialObject && !target->captured)
        return;
    // Steps 0 and 4 are the two that a tap on a node completes. A captured node that is not
    // revealed can still be walked to, but does not move the tutorial on.
    if (target->revealed && (step == 0 || step == 4))
        tutorialTaskComplete();
    if (!target->revealed && !target->captured)
        return;
    playerNodeLocation = nodeThatWasClicked;
    playLockedOnNode = false;
    // Half a second per unit of distance, and never under 0.5: a distance of 3 takes 1.5 seconds,
    // while 0.6 would give 0.3 and is raised to 0.5.
    const float t = std::max(0.5f, target->distanceFromNode * 0.5f);
    GameObject* figure = ScriptNullCheck(thePlayer);
    const Vector3 from = PositionOf(figure);
    const Vector3 to = PositionOf(nodeThatWasClicked);
    // The bend of the walk: r1 is drawn first.
    const float r1 = Random::Range(0.75f, 1.25f);
    const float r2 = Random::Range(-0.5f, 0.5f);
    // r1 scales the midpoint's x itself, not an offset from it, so the bend grows with the
    // distance from x = 0. From (1, 0) to (3, 1) with r1 = 1.25 and r2 = 0.2 the middle point is
    // (2.5, 0.2). Its height starts from the node being left, not from halfway up.
    const Vector3 path[3] = {Vector3{from.x, from.y, 0.0f}, Vector3{r1 * (from.x + to.x) * 0.5f, r2 + from.y, 0.0f},
        Vector3{to.x, to.y + characterOffset, 0.0f}};
    TweenKit::MoveAlongPath(figure, path, Timed(t, "easeInOutCubic"));
    // Set at departure rather than on arrival, so that a second tap during the walk cannot change
    // playerNodeLocation before triggerNodeEvent reads it.
    lockedForBattle = true;
    if (mapCharacterBehavior* walker = figure->GetComponent<mapCharacterBehavior>(); Object::op_Implicit(walker))
        walker->startTeleport(t);
    // The rig glides with the same time and easing as the figure, so both arrive together.
    if (GameObject* rig = GameObject::Find(S("CameraAndLoop")); Object::op_Implicit(rig))
        TweenKit::MoveTo(rig, Vector3{to.x, 0.0f, 0.0f}, TweenKit::kMoveX, Timed(t, "easeInOutCubic"));
    keepCameraInBounds();
    PlaySceneSound("teleportSound");
    // The extra tenth lets the walk finish first: a walk of 1.5 seconds opens its node after 1.65.
    Invoke(S("triggerNodeEvent"), t * 1.1f);
}

void mapScreenBehavior::triggerNodeEvent()
{
    using namespace ProgressKeys;
    nodeBehavior* node = NodeScript(playerNodeLocation);
    // Nothing waits on a captured node or on the start, so the visit ends at once and the lock is
    // released. The walk that set-up makes to the start also ends here.
    if (node->captured || Is(node->whatAmI, "start"))
    {
        nodeCaptured();
        playLockedOnNode = true;
        return;
    }
    setToEventClouds();
    if (GameObject* rig = GameObject::Find(S("CameraAndLoop")); Object::op_Implicit(rig))
    {
        const float x = PositionOf(ScriptNullCheck(thePlayer)).x;
        // Puts the rig on the figure's x whether or not its glide has ended. The line after next
        // sets the same x directly and keeps the rig's depth.
        TweenKit::MoveTo(rig, Vector3{x, 0.0f, 0.0f}, TweenKit::kMoveX, Timed(0.0f, nullptr));
        const Vector3 at = PositionOf(rig);
        SetPosition(rig, Vector3{x, 0.0f, at.z});
    }
    keepCameraInBounds();
    const std::string kind = U(node->whatAmI);
    // Kinds other than these two go to the event script, which gets the node itself and not just
    // its kind.
    if (kind == "treasure")
        openGamble();
    else if (kind == "shop")
        openShop();
    else
        ScriptNullCheck(theEventScript)->eventTriggered(playerNodeLocation);
    InstantiateResource("screenFlash");
    // The node's kind serves as the event's name and the stored currency as its value.
    GameServices::DesignEvent(kind, float(Pref(kCurrentCurrency)));
    playLockedOnNode = true;
}

// The common end of a visit: closeShop, closeGamble and the walk to a captured node all come
// through here. It releases the lock, captures the node, brings back the buttons and saves.
void mapScreenBehavior::nodeCaptured()
{
    using namespace ProgressKeys;
    lockedForBattle = false;
    nodeBehavior* node = NodeScript(playerNodeLocation);
    // The flag is read before wasCaptured runs, so returning to a node already captured does not
    // bring up the callout for the treasure node.
    if (!node->captured && Pref(kCurrentTutorialCallout) == 4)
        createTutorialCallout(tutorialGambleNode, 1.0f);
    node->wasCaptured();
    // The shop and the gambling table hide the spell book's button with the
    // other two; back on the map all three come back.
    ShowButton(spellBookBTN, true);
    ShowButton(inventoryBTN, true);
    ShowButton(menuBTN, true);
    // Saved after the capture, so that the stored record is made from the node's state after the
    // visit.
    setResumePoint();
    setToMapClouds();
}

void mapScreenBehavior::bossBeaten()
{
    using namespace ProgressKeys;
    lockedForBattle = false;
    NodeScript(playerNodeLocation)->wasCaptured();
    // Sent before currentLevel is raised, so it names the level just finished and not the next
    // one.
    GameServices::ProgressionEvent(GameServices::ProgressionStatus::Complete, Int(currentLevel), "none", "none", Pref(kCurrentCurrency));
    currentLevel += 1;
    SetPref(kDungeonLevel, currentLevel);
    SetPref(kCurrentGameLevel, currentLevel);
    // The checkpoint has its own keys, so the resume point's later saves do not overwrite it.
    // After level 3 it holds these stats together with level 4.
    SaveStats(ScriptNullCheck(theUIscript),
        {kCheckPointDamage, kCheckPointMaxHealth, kCheckPointMaxMana, kCheckPointCurrentHealth, kCheckPointCurrentMana});
    SetPref(kCurrentCheckpoint, currentLevel);
    ShowButton(inventoryBTN, false);
    ShowButton(menuBTN, false);
    // Level 8 is the last: beating it makes currentLevel 9, and the player goes back to the level
    // select instead of to another map.
    if (currentLevel == 9)
        LoadScene("levelSelect");
    else
        tearDownLevel();
}

void mapScreenBehavior::tearDownLevel()
{
    using namespace ProgressKeys;
    clearNodeSelectionsAndPath();
    // bossBeaten has already raised currentLevel, so the screen names the level to come.
    if (Object::op_Implicit(loadingScreen))
        if (loadingScreenBehavior* screen = loadingScreen->GetComponent<loadingScreenBehavior>(); Object::op_Implicit(screen))
            screen->moveToPlace(currentLevel);
    for (GameObject* node : AllNodes())
        Object::DestroyNow(node);
    StopSceneSound("bossLoop");
    PlaySceneSound("battleLoop");
    SetPref(kFirstLevelPass, 1);
    // Makes the coming set-up build a fresh map instead of restoring the one just destroyed.
    // setResumePoint sets the flag again once the new level stands.
    SetPref(kResumeSet, 0);
    // The old nodes are destroyed above, before startSetup gets to make new ones, so a search by
    // tag does not mix two levels.
    Invoke(S("startSetup"), 2.0f);
    setToMapClouds();
}

// Only the selection flags are cleared; nothing here touches the paths.
void mapScreenBehavior::clearNodeSelectionsAndPath()
{
    for (GameObject* node : AllNodes())
    {
        nodeScrpit = NodeScript(node);
        nodeScrpit->selected = false;
    }
}

void mapScreenBehavior::setResumePoint()
{
    using namespace ProgressKeys;
    // A resumed map writes back the list it was built from until its nodes
    // hold their own state again (their captured flags and base positions
    // come a moment after set-up).
    std::vector<std::string> records;
    if (loadedNodeSave != nullptr)
    {
        for (int32_t i = 0; i < ListCount(loadedNodeSave); ++i)
            records.push_back(U(ListAt(loadedNodeSave, i)));
        // The loaded list is used for one save only. From the next call on, the records are read
        // from the live nodes.
        loadedNodeSave = nullptr;
    }
    else
        records = NodeRecords(playerNodeLocation);
    // A failed store does not end the save: the stats, level and visit count below are still
    // written.
    if (!MapSave::Store(records))
        Print("mapScreenBehavior: the map could not be saved; the resume point keeps the last saved map");
    SaveStats(ScriptNullCheck(theUIscript), {kResumeDamage, kResumeMaxHealth, kResumeMaxMana, kResumeHealthCurrent, kResumeManaCurrent});
    SetPref(kResumeLevel, currentLevel);
    SetPref(kResumeNodesVisited, ScriptNullCheck(theEventScript)->numberOfNodesVisited);
    // Written last, after the values that finishSetup reads when it finds this flag set.
    SetPref(kResumeSet, 1);
}

// Builds one node for each saved record and finds the player's node by its mark. Work that depends
// on the finished nodes is put off: captures by 0.1 seconds, the player's own click by 0.2.
void mapScreenBehavior::createNodesFromFile()
{
    ScriptListOf<ScriptString*>* list = ScriptNullCheck(loadedNodeSave);
    std::vector<std::string> strings;
    for (int32_t i = 0; i < ListCount(list); ++i)
        strings.push_back(U(ListAt(list, i)));
    std::vector<MapSave::NodeRecord> records;
    std::string why;
    if (!MapSave::Parse(strings, records, why))
        return; // checked before the level's set-up; cannot happen
    for (const MapSave::NodeRecord& record : records)
    {
        GameObject* node = ScriptNullCheck(InstantiateResource("node"));
        nodeBehavior* script = NodeScript(node);
        script->theMapScript = this;
        SetPosition(node, Vector3{record.x, record.y, 0.0f});
        script->whatAmI = S(record.kind);
        script->enemyType = S(record.enemyType);
        script->restoredFromSave = true;
        if (record.isBoss)
            script->markAsBoss();
        // The flag is only ever cleared here; for a revealed record the node keeps the value it
        // was created with.
        if (!record.revealed)
            script->revealed = false;
        if (record.playerHere)
            playerNodeLocation = node;
        // Runs before the click at 0.2 seconds, so a captured player's node is already captured
        // when nodeClicked and triggerNodeEvent look at it.
        if (record.captured)
            script->Invoke(S("wasCaptured"), 0.1f);
        script->setStackingOrder();
        // Scheduled once per record. The first call that starts a walk sets lockedForBattle, and
        // those after it return at nodeClicked's first test.
        Invoke(S("movePlayerToResumePoint"), 0.2f);
    }
}

// Clicks the node the figure already stands on. The short trip ends in triggerNodeEvent, which for
// a captured node restores the buttons and clouds through nodeCaptured.
void mapScreenBehavior::movePlayerToResumePoint() { nodeClicked(playerNodeLocation); }

// The button's way to travel, for a selected node next to the player. Unlike nodeClicked it moves
// in a straight line, has no shortest time and opens the node without the extra tenth: a distance
// of 3 gives 1.5 seconds for both.
void mapScreenBehavior::moveBTNclicked()
{
    if (!Object::op_Implicit(selectedNode))
        return;
    nodeBehavior* target = NodeScript(selectedNode);
    if (!target->nextToPlayer)
        return;
    playerNodeLocation = selectedNode;
    const float t = target->distanceFromNode * 0.5f;
    const Vector3 at = PositionOf(selectedNode);
    GameObject* figure = ScriptNullCheck(thePlayer);
    TweenKit::MoveTo(figure, Vector3{at.x, at.y + characterOffset, 0.0f}, TweenKit::kMoveAll, Timed(t, nullptr));
    if (mapCharacterBehavior* walker = figure->GetComponent<mapCharacterBehavior>(); Object::op_Implicit(walker))
        walker->startTeleport(t);
    lockedForBattle = true;
    if (Transform* camera = CameraTransform())
    {
        const Vector3 c = camera->get_position();
        // The camera jumps to the figure's x and keeps its own depth; the bounds are applied right
        // after.
        camera->set_position(Vector3{PositionOf(figure).x, 0.0f, c.z});
    }
    keepCameraInBounds();
    Invoke(S("triggerNodeEvent"), t);
    if (Object::op_Implicit(moveBTN))
        if (moveBTNscript* button = moveBTN->GetComponent<moveBTNscript>(); Object::op_Implicit(button))
            button->hide();
}

void mapScreenBehavior::endMatch()
{
    PlayerPrefs::SetInt(S(ProgressKeys::kCurrentCurrency), ScriptNullCheck(theUIscript)->currentCurrency);
}

// Works on the nodes found by tag at this moment, so the level's nodes must exist before it is
// called.
void mapScreenBehavior::createNodePaths()
{
    for (GameObject* node : AllNodes())
        NodeScript(node)->createPaths();
}

// --- Tutorial ---

namespace
{
struct CalloutStep
{
    const char* text;
    // 0: (+0.3, strip); 1: not moved; 3: (x, strip). The bubbles on the
    // map, the gambling table and the item card stand in the strip above
    // the nodes and the chests (kTutorialStripY): at the half-unit and at
    // -0.507 they lay over the treasure node, the chests 2 to 5 and the
    // table's dice, and at the centre over the map's middle nodes and the
    // card's spell lines.
    int place;
};
// The index is the tutorial step stored in PlayerPrefs. createTutorialCallout checks for 0 to 10,
// so a longer table needs that check changed as well.
const CalloutStep kSteps[11] = {
    {"You must defeat the Demon's minions! Tap a platform to move.", 0},
    {"Roll Dice to battle! Tap the ROLL button.", 1},
    {"Oh no, you lost! Tap Re-Reroll to try again. Re-rolling costs mana.", 1},
    {"Alright, you won! Tap GO to finish the round. Remember: you can't win every roll!", 1},
    {"Winning fights improves your stats, but we want items too! Let's get some loot.", 3},
    {"Here you can win powerful items. Try your luck!", 3},
    {"Close! You can Re-roll using <color=red>GEMS</color>. Use <color=red>GEMS</color> for mini-games and shops.", 3},
    {"Nice! Winning reveals the item. Tap it to see more info.", 3},
    {"This is a spellbook. Spells add powerful abilities to your dice. Close it for now.", 3},
    {"Now, you can choose to keep the item or try for a stronger one. Let's keep this one.", 3},
    {"You should equip the spellbook. Open the item page, select the book and press equip.", 3},
};
} // namespace

// Works in two passes. A delay other than 0 only remembers the target and schedules
// tutorialDelayDummy, which calls back with null and 0; the null leaves the remembered target in
// place. The step is read in the second pass, so the text fits the step at the time the bubble
// appears.
void mapScreenBehavior::createTutorialCallout(GameObject* attachClickTo, float delay)
{
    if (Object::op_Implicit(attachClickTo))
        tutorialAttatchedItem = attachClickTo;
    if (delay != 0.0f)
    {
        Invoke(S("tutorialDelayDummy"), delay);
        return;
    }
    // Lets node taps and buttons through again; tutorialTaskComplete had closed them off until
    // this callout.
    tutorialCalloutReady = true;
    const int32_t step = Pref(ProgressKeys::kCurrentTutorialCallout);
    // With no target the position is the origin, which puts the marker at (0, -0.2).
    const Vector3 item = Object::op_Implicit(tutorialAttatchedItem) ? PositionOf(tutorialAttatchedItem) : Vector3{};
    const Vector3 camera = MainCameraPosition();
    tutorialMarker = InstantiateResource("tutorialMarker");
    if (Object::op_Implicit(tutorialMarker))
        SetPosition(tutorialMarker, Vector3{item.x, item.y - 0.2f, 0.0f});
    tutorialCallout = InstantiateResource("tutorialCallout");
    if (!Object::op_Implicit(tutorialCallout))
        return;
    // The place for entries marked 1, and for a step outside the table, which also keeps the text
    // the bubble was created with.
    SetPosition(tutorialCallout, Vector3{camera.x, camera.y + 0.5f, 0.0f});
    if (step < 0 || step > 10)
        return;
    const CalloutStep& s = kSteps[step];
    if (tutorialCalloutBehavior* bubble = tutorialCallout->GetComponent<tutorialCalloutBehavior>();
        Object::op_Implicit(bubble) && bubble->myText != nullptr)
        bubble->myText->set_text(S(s.text));
    switch (s.place)
    {
    case 0:
        SetPosition(tutorialCallout, Vector3{camera.x + 0.3f, camera.y + kTutorialStripY, 0.0f});
        break;
    case 3:
        SetPosition(tutorialCallout, Vector3{camera.x, camera.y + kTutorialStripY, 0.0f});
        break;
    default:
        break;
    }
}

void mapScreenBehavior::tutorialDelayDummy() { createTutorialCallout(nullptr, 0.0f); }

// Closes the current step, for example 4 to 5, and takes its bubble and marker away.
// tutorialCalloutReady stays false until the next callout, unless the caller sets it, as
// openInventory does.
void mapScreenBehavior::tutorialTaskComplete()
{
    if (Object::op_Implicit(tutorialMarker))
        Object::DestroyNow(tutorialMarker);
    if (Object::op_Implicit(tutorialCallout))
        Object::DestroyNow(tutorialCallout);
    SetPref(ProgressKeys::kCurrentTutorialCallout, Pref(ProgressKeys::kCurrentTutorialCallout) + 1);
    tutorialCalloutReady = false;
}

void mapScreenBehavior::beginTutorial() { createTutorialCallout(tutorialObject, 1.0f); }

// --- Camera and panels ---

void mapScreenBehavior::LateUpdate()
{
    Camera* camera = Camera::get_main();
    if (Object::op_Implicit(camera) && Input::GetMouseButton(0) && !lockedForBattle && !spellBookOpen && !inventoryOpen && !gambleOpen)
    {
        Transform* t = camera->get_transform();
        const Vector3 world = camera->ScreenToWorldPoint(Input::get_mousePosition());
        const Vector3 at = t->get_position();
        // Moves the camera so that the grabbed point stays under the pointer. With the camera at x
        // = 0 and the grab at 1, a pointer now at 0.6 gives a difference of 0.6 and a camera x of
        // 0.4, which brings point 1 back under it. In the first frame Origin equals the pointer,
        // so nothing jumps.
        Diference = Vector3{world.x - at.x, world.y - at.y, world.z - at.z};
        if (!Drag)
        {
            Drag = true;
            Origin = world;
        }
        t->set_position(Vector3{Origin.x - Diference.x, Origin.y - Diference.y, Origin.z - Diference.z});
    }
    else
        Drag = false;
    // Runs on every frame, dragged or not. It also puts the height back to 0, so a drag has a
    // lasting effect on x alone.
    keepCameraInBounds();
}

void mapScreenBehavior::keepCameraInBounds()
{
    Transform* t = CameraTransform();
    if (t == nullptr)
        return;
    Vector3 at = t->get_position();
    at.y = 0.0f;
    // The first level has a fixed view, so dragging does not move it.
    if (currentLevel < 2)
        at.x = -0.27f;
    else
    {
        // Keeps the view 1.5 units inside each edge: bounds of -2 and 6 allow x from -0.5 to 4.5.
        // The left edge is tested last and wins on a narrow map: with -2 and 0.5, an x of 3 first
        // becomes -1 and then -0.5.
        if (at.x > mapBoundsRight - 1.5f && mapBoundsLeft < mapBoundsRight - 1.5f)
            at.x = mapBoundsRight - 1.5f;
        if (at.x < mapBoundsLeft + 1.5f)
            at.x = mapBoundsLeft + 1.5f;
    }
    t->set_position(at);
}

// The nodes stop being drawn during an event but stay in place, so searches by tag still find
// them. setToMapClouds reverses each switch made here.
void mapScreenBehavior::setToEventClouds()
{
    SetRenderer(battleClouds1, true);
    SetRenderer(battleClouds2, true);
    SetRenderer(battleClouds3, true);
    SetRenderer(overworldClouds1, false);
    SetRenderer(overworldClouds2, false);
    for (GameObject* node : AllNodes())
        NodeScript(node)->stopRender();
}

void mapScreenBehavior::setToMapClouds()
{
    SetRenderer(battleClouds1, false);
    SetRenderer(battleClouds2, false);
    SetRenderer(battleClouds3, false);
    SetRenderer(overworldClouds1, true);
    SetRenderer(overworldClouds2, true);
    for (GameObject* node : AllNodes())
        NodeScript(node)->startRender();
}

// Raises the panel to height 0 and sets the flag that stops node taps and dragging. closeSpellBook
// lowers it to -3.21.
void mapScreenBehavior::openSpellBook()
{
    spellBookOpen = true;
    // The panel names the faces of the book equipped now, though the bag
    // that equipped it is still open.
    if (HasEquipment())
        setPlayerSpells();
    // The panel keeps its depth, in front of the screen it opens on, so
    // that its icons take the taps over what lies behind them.
    if (Object::op_Implicit(spellBook))
        SetPosition(spellBook, Vector3{PositionOf(spellBook).x, 0.0f, PositionOf(spellBook).z});
    ShowButton(inventoryBTN, false);
    hideStats();
}

void mapScreenBehavior::closeSpellBook()
{
    spellBookOpen = false;
    if (Object::op_Implicit(spellBook))
        SetPosition(spellBook, Vector3{PositionOf(spellBook).x, -3.21f, PositionOf(spellBook).z});
    // A room keeps the bag shut until it ends: its button opened the bag
    // over the battle.
    if (!lockedForBattle)
        ShowButton(inventoryBTN, true);
    showStats();
}

void mapScreenBehavior::openMenu()
{
    spellBookOpen = true;
    // The menu takes the spell book's x, or keeps its own if there is no book. UIbtnBehavior
    // treats a menu above -1 as shown, so 0 here and -3.21 in closeMenu must stay on either side
    // of that.
    if (Object::op_Implicit(menu))
        SetPosition(menu, Vector3{Object::op_Implicit(spellBook) ? PositionOf(spellBook).x : PositionOf(menu).x, 0.0f, 0.0f});
    ShowButton(inventoryBTN, false);
    hideStats();
}

void mapScreenBehavior::closeMenu()
{
    spellBookOpen = false;
    if (Object::op_Implicit(menu))
        SetPosition(menu, Vector3{Object::op_Implicit(spellBook) ? PositionOf(spellBook).x : PositionOf(menu).x, -3.21f, 0.0f});
    // Needs no test for a battle as closeSpellBook does, because the menu button does not open the
    // menu while lockedForBattle is set.
    ShowButton(inventoryBTN, true);
    showStats();
}

void mapScreenBehavior::openInventory()
{
    using namespace ProgressKeys;
    inventoryOpen = true;
    theInventory = ScriptNullCheck(GameObject::FindGameObjectWithTag(S("inventory")));
    const Vector3 here = PositionOf(get_gameObject());
    SetPosition(theInventory, Vector3{here.x, here.y, 0.0f});
    ShowButton(menuBTN, false);
    // Kept for closeInventory, which relies on this method having run first.
    inventoryScript = ScriptNullCheck(theInventory->GetComponent<inventory>());
    inventoryScript->inventoryOpened();
    hideStats();
    if (Pref(kCurrentTutorialCallout) <= 10)
    {
        // Takes the bubble away and raises the step by one, and the next two lines then override
        // its results: the step becomes kTutorialFinished and the taps are let through again. In
        // another order the finished mark would be changed or the map left waiting for a callout.
        tutorialTaskComplete();
        SetPref(kCurrentTutorialCallout, kTutorialFinished);
        tutorialCalloutReady = true;
        GameServices::DesignEvent("tutorialFinished", 0.0f);
    }
}

void mapScreenBehavior::closeInventory()
{
    Print("inventory closed");
    inventoryOpen = false;
    inventory* bag = ScriptNullCheck(inventoryScript);
    // The bag is saved before it is told that it closed and before the stats and dice are worked
    // out from it.
    bag->saveInventory();
    bag->inventoryClosed();
    // Parks the bag out of view at height 10 instead of destroying it, so openInventory and
    // HasEquipment still find it by its tag.
    if (Object::op_Implicit(theInventory))
        SetPosition(theInventory, Vector3{0.0f, 10.0f, 0.0f});
    ShowButton(menuBTN, true);
    showStats();
    ScriptArrayOf<GameObject*>* items = GameObject::FindGameObjectsWithTag(S("items"));
    for (uintptr_t i = 0; i < ScriptArrayLength(items); ++i)
        Object::DestroyNow(items->Data()[i]);
    ScriptArrayOf<GameObject*>* huds = GameObject::FindGameObjectsWithTag(S("UI"));
    for (uintptr_t i = 0; i < ScriptArrayLength(huds); ++i)
        if (UIscript* ui = ScriptNullCheck(huds->Data()[i])->GetComponent<UIscript>(); Object::op_Implicit(ui))
            ui->setEquipmentStats();
    // The equipment may have changed while the bag was open, so the dice are set again along with
    // the stats above.
    setPlayerSpells();
}

void mapScreenBehavior::openShop()
{
    shopOpen = true;
    ShowButton(spellBookBTN, false);
    ShowButton(inventoryBTN, false);
    ShowButton(menuBTN, false);
    ScriptNullCheck(theShopScript)->openShop();
    hideStats();
}

void mapScreenBehavior::closeShop()
{
    shopOpen = false;
    ShowButton(inventoryBTN, true);
    ShowButton(menuBTN, true);
    ScriptNullCheck(theShopScript)->closeShop();
    // Leaving the shop counts as capturing its node, with or without a purchase, and this also
    // releases the lock set when the walk began.
    nodeCaptured();
    showStats();
}

void mapScreenBehavior::openGamble()
{
    gambleOpen = true;
    ShowButton(spellBookBTN, false);
    ShowButton(inventoryBTN, false);
    ShowButton(menuBTN, false);
    const Vector3 camera = MainCameraPosition();
    if (Object::op_Implicit(theGambleScreen))
        SetPosition(theGambleScreen, Vector3{camera.x, camera.y, 0.0f});
    gambleBehavior* table = ScriptNullCheck(theGambleScript);
    table->setUpGamble(currentLevel);
    hideStats();
    // Step 5 belongs to the table: its callout points at chanceBTN and comes 4 seconds after the
    // table opens.
    if (Pref(ProgressKeys::kCurrentTutorialCallout) == 5)
        createTutorialCallout(table->chanceBTN, 4.0f);
}

void mapScreenBehavior::closeGamble()
{
    gambleOpen = false;
    ShowButton(inventoryBTN, true);
    ShowButton(menuBTN, true);
    const Vector3 camera = MainCameraPosition();
    if (Object::op_Implicit(theGambleScreen))
        SetPosition(theGambleScreen, Vector3{camera.x, 5.0f, 0.0f});
    nodeCaptured();
    showStats();
    if (Pref(ProgressKeys::kCurrentTutorialCallout) == 9)
    {
        // Raises step 9 to 10 first, so when the delayed callout reads the step it shows the text
        // about equipping the book. Until then tutorialCalloutReady is false and the items button
        // does not open the bag.
        tutorialTaskComplete();
        createTutorialCallout(inventoryBTN, 1.0f);
    }
}

// Scales the readouts to nothing instead of switching them off; one that is missing is skipped.
// showStats sets the scale back to 1.
void mapScreenBehavior::hideStats()
{
    for (GameObject* readout : {playerDamageStats, playerDefenseStats, enemyDamageStats, enemyDefenseStats})
        SetLocalScale(readout, Vector3{0.0f, 0.0f, 1.0f});
}

void mapScreenBehavior::showStats()
{
    for (GameObject* readout : {playerDamageStats, playerDefenseStats, enemyDamageStats, enemyDefenseStats})
        SetLocalScale(readout, Vector3{1.0f, 1.0f, 1.0f});
}

void mapScreenBehavior::showBTNS() { ShowButton(inventoryBTN, true); }

// The menu button hidden here is not raised by showBTNS; it comes back with nodeCaptured or when
// the bag, shop or table closes.
void mapScreenBehavior::hideBTNS()
{
    ShowButton(inventoryBTN, false);
    ShowButton(menuBTN, false);
}
