/*
 * Prepares the map screen for a level: it picks the level from stored preferences, then either
 * keeps a saved node list to resume from or builds a fresh chain of nodes from start to boss.
 * startSetup fixes the order: level first, then node count, then createCriticalPath, which also
 * adds the side nodes, and last the kinds of the finished set. Positions come from MapRules, fed
 * with this object's fields. nodeCounter and mapBoundsRight carry state from one build step to the
 * next. Separately, setPlayerSpells puts the equipped book's spells on the two player dice and on
 * the icons.
 */
#include "Game/Map/mapScreenBehavior.h"
#include <vector>
#include "Game/Battle/BattleObjects.h"
#include "Game/Battle/BattleText.h"
#include "Game/Battle/SpellBooks.h"
#include "Game/Battle/dieBehavior.h"
#include "Game/Battle/eventBehavior.h"
#include "Game/Items/inventory.h"
#include "Game/Map/MapPieces.h"
#include "Game/Map/MapRules.h"
#include "Game/Map/MapSave.h"
#include "Game/Map/nodeBehavior.h"
#include "Game/Screens/GameServices.h"
#include "Game/Screens/ProgressKeys.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"

using namespace TevloEngine;
using namespace GameText;

namespace
{
// Copies the fields at each call, so a placement uses the values that startSetup has just reset.
// mapBoundsRight is not among them: placement knows no right edge, and createSecondaryPath checks
// that limit itself.
MapRules::Settings SettingsOf(const mapScreenBehavior& map)
{
    MapRules::Settings s;
    s.mapBoundsLeft = map.mapBoundsLeft;
    s.mapBoundsTop = map.mapBoundsTop;
    s.mapBoundsBottom = map.mapBoundsBottom;
    s.minVertDistanceBetweenCritNodes = map.minVertDistanceBetweenCritNodes;
    s.maxVertDistanceBetweenCritNodes = map.maxVertDistanceBetweenCritNodes;
    s.minHorizDistanceBetweenCritNodes = map.minHorizDistanceBetweenCritNodes;
    s.maxHorizDistanceBetweenCritNodes = map.maxHorizDistanceBetweenCritNodes;
    s.maxDistForSecondaryNodes = map.maxDistForSecondaryNodes;
    s.minDistanceForSecondaryNodes = map.minDistanceForSecondaryNodes;
    s.maxMoveDist = map.maxMoveDist;
    return s;
}

MapRules::Point PointOf(GameObject* object)
{
    const Vector3 p = PositionOf(object);
    return MapRules::Point{p.x, p.y};
}

// Depth is dropped by PointOf and written back as 0 here, so every node placed through this pair
// lies in the plane z = 0.
void PlaceAt(GameObject* object, MapRules::Point p) { SetPosition(object, Vector3{p.x, p.y, 0.0f}); }

// Checks both the object and its component, so callers use the result without a check of their
// own.
nodeBehavior* NodeOf(GameObject* node) { return ScriptNullCheck(ScriptNullCheck(node)->GetComponent<nodeBehavior>()); }

// The build steps find nodes by this tag instead of keeping a list, so a node without the tag
// would get no side node, no kind and no clearance from others.
ScriptArrayOf<GameObject*>* TaggedNodes() { return GameObject::FindGameObjectsWithTag(S("node")); }

GameObject* NewNode() { return ScriptNullCheck(InstantiateResource("node")); }
} // namespace

// These are starting values only. startSetup sets the top and bottom bounds, the vertical
// distances and maxMoveDist again, and mapBoundsRight holds 5 only until a generated path puts it
// at the boss.
void mapScreenBehavior::Construct()
{
    MonoBehaviour::Construct();
    currentLevel = 1;
    difficultyLevel = 1;
    mapBoundsLeft = -5.0f;
    mapBoundsRight = 5.0f;
    mapBoundsTop = 0.7f;
    mapBoundsBottom = -0.59f;
    numberOfCriticalNodes = 10.0f;
    minVertDistanceBetweenCritNodes = 0.35f;
    maxVertDistanceBetweenCritNodes = 1.5f;
    minHorizDistanceBetweenCritNodes = 0.2f;
    maxHorizDistanceBetweenCritNodes = 0.4f;
    maxDistForSecondaryNodes = 10.0f;
    minDistanceForSecondaryNodes = 9.0f;
    maxMoveDist = 1.2f;
    characterOffset = 0.14f;
}

// Returns null when there is no main camera, so callers must test the result. The script is looked
// up on the camera's own object.
mapScreenBehavior* mapScreenBehavior::OfMainCamera()
{
    Camera* camera = Camera::get_main();
    if (!Object::op_Implicit(camera))
        return nullptr;
    return camera->get_gameObject()->GetComponent<mapScreenBehavior>();
}

void mapScreenBehavior::startSetup()
{
    using namespace ProgressKeys;
    // A missing key reads as 0, so with no stored preferences the first-level test below succeeds
    // and the tutorial starts at callout 0.
    auto get = [](const char* key) { return PlayerPrefs::GetInt(S(key), 0); };
    auto set = [](const char* key, int32_t value) { PlayerPrefs::SetInt(S(key), value); };
    GameObject* frontEndLoop = GameObject::Find(S("frontEndLoop"));
    if (Object::op_Implicit(frontEndLoop))
        Object::DestroyNow(frontEndLoop);
    mapBoundsTop = 0.7f;
    mapBoundsBottom = -0.59f;
    maxMoveDist = 1.2f;
    minVertDistanceBetweenCritNodes = 0.35f;
    maxVertDistanceBetweenCritNodes = 1.5f;
    Camera* camera = Camera::get_main();
    if (Object::op_Implicit(camera))
        camera->get_transform()->set_position(Vector3{0.0f, 0.0f, -10.0f});
    // The very first level ever played runs the tutorial.
    if (get(kFirstLevelPass) == 0)
        set(kCurrentTutorialCallout, 0);
    // The checkpoint request works once: its flag is cleared as soon as the level is taken, so the
    // next setup goes back to the stored current level.
    if (get(kLoadFromCheckpoint) == 1)
    {
        currentLevel = get(kCurrentCheckpoint);
        set(kLoadFromCheckpoint, 0);
        set(kContinuesRemaining, 0);
    }
    else
        currentLevel = get(kCurrentGameLevel);
    // Stored progress is only ever raised here, never lowered. Loading checkpoint 5 with a stored
    // level of 3 and last beaten level of 2 stores 5 and 4; loading checkpoint 2 instead leaves
    // both as they were.
    if (get(kCurrentGameLevel) < currentLevel)
        set(kCurrentGameLevel, currentLevel);
    if (get(kLastLevelBeaten) < currentLevel - 1)
        set(kLastLevelBeaten, currentLevel - 1);
    Print("the current level " + Int(currentLevel));
    GameServices::ProgressionEvent(GameServices::ProgressionStatus::Start, Int(currentLevel), "none", "none", get(kCurrentCurrency));
    if (Object::op_Implicit(loadingScreen))
        if (loadingScreenBehavior* screen = loadingScreen->GetComponent<loadingScreenBehavior>(); Object::op_Implicit(screen))
            screen->Invoke(S("finishCloseScreen"), 0.1f);
    for (GameObject* button : {inventoryBTN, menuBTN})
        if (Object::op_Implicit(button))
            if (UIbtnBehavior* script = button->GetComponent<UIbtnBehavior>(); Object::op_Implicit(script))
                script->show();
    // From here on, null means that a fresh map must be built, and the steps below branch on it.
    // It is cleared first so that a list from an earlier setup cannot pass for a resumed map.
    loadedNodeSave = nullptr;
    if (get(kResumeSet) == 1)
    {
        // A saved map that cannot be rebuilt gives way to a fresh map of the
        // level it was saved on, played with the saved stats.
        std::vector<std::string> saved;
        std::vector<MapSave::NodeRecord> records;
        std::string why;
        // Parsing serves here only as a test: the records are dropped and the raw entries are
        // kept. The list is created after both calls succeed, so it never holds part of a save
        // that failed to parse.
        if (MapSave::Fetch(saved, why) && MapSave::Parse(saved, records, why))
        {
            loadedNodeSave = NewStringList();
            for (const std::string& entry : saved)
                ListAdd(loadedNodeSave, S(entry));
        }
        else
        {
            // A resume level outside 1 to 8 is ignored, which leaves the level chosen above;
            // freshMapLevel then corrects that one if needed. It runs before the message so that
            // the message names the level really built.
            const int32_t level = get(kResumeLevel);
            if (level >= 1 && level <= 8)
                currentLevel = level;
            freshMapLevel();
            Print("mapScreenBehavior: the saved map cannot be resumed (" + why + "); a fresh map of level " + Int(currentLevel) +
                " is built");
            set(kCurrentTutorialCallout, ProgressKeys::kTutorialFinished);
            set(kFirstLevelPass, 1);
        }
    }
    if (loadedNodeSave == nullptr)
        freshMapLevel();
    // The count depends on the level, so this must come after every branch that can still change
    // currentLevel and before createCriticalPath loops up to it.
    numberOfCriticalNodes = float(MapRules::CriticalNodesOnLevel(currentLevel, int32_t(numberOfCriticalNodes)));
    if (loadedNodeSave == nullptr)
    {
        createCriticalPath();
        // The tutorial layout brings its own kinds, which setNodeTypes would overwrite. In the
        // other case it must run after createCriticalPath, so that the side nodes get kinds too.
        if (get(kCurrentTutorialCallout) != 0)
            setNodeTypes();
    }
    Invoke(S("finishSetup"), 0.1f);
    lockedForBattle = false;
    // Taken last, so it follows any level correction made on the way.
    difficultyLevel = currentLevel;
}

// Changes only currentLevel, not the stored preference: a level of 0 or 12 becomes 1, while 8
// stays. A second call is harmless, because the level is then already in range.
void mapScreenBehavior::freshMapLevel()
{
    // A fresh map is one of the dungeon's eight levels: a stored level
    // outside them (a damaged or hand-edited preference) would give rooms
    // without enemies.
    if (currentLevel >= 1 && currentLevel <= 8)
        return;
    Print("mapScreenBehavior: the stored level " + Int(currentLevel) + " is none of the dungeon's levels 1 to 8; level 1 is built");
    currentLevel = 1;
}

void mapScreenBehavior::createCriticalPath()
{
    if (PlayerPrefs::GetInt(S("currentTutorialCallout"), 0) == 0)
    {
        // The tutorial's fixed layout: the first attack and the first
        // treasure are where the callouts point.
        struct Fixed
        {
            const char* kind;
            float x, y;
        };
        // The position in this list has meaning: the loop takes entry 0 as the player's start, 1
        // as the callout's target, 2 as tutorialGambleNode and 4 as the boss. Reordering the
        // entries means changing those tests as well.
        const Fixed layout[5] = {{"start", mapBoundsLeft, 0.0f}, {"attack", -1.0f, -0.316f}, {"treasure", -0.3f, 0.459f},
            {"mana", 0.315f, -0.15f}, {"boss", 1.2f, 0.138f}};
        for (int i = 0; i < 5; ++i)
        {
            GameObject* node = NewNode();
            nodeBehavior* script = NodeOf(node);
            PlaceAt(node, MapRules::Point{layout[i].x, layout[i].y});
            script->whatAmI = S(layout[i].kind);
            script->isCriticalPath = true;
            lastNodeCritNode = node;
            if (i == 0)
            {
                startingNode = node;
                playerNodeLocation = node;
                playLockedOnNode = true;
            }
            else if (i == 1)
                tutorialObject = node;
            else if (i == 2)
                tutorialGambleNode = node;
            else if (i == 4)
                script->markAsBoss();
            script->setStackingOrder();
        }
        createTutorialCallout(tutorialObject, 1.0f);
    }
    else
    {
        // Counting restarts for each map and goes up before it is assigned, so the start node is
        // number 1.
        nodeCounter = 0.0f;
        for (int32_t i = 0; float(i) < numberOfCriticalNodes; ++i)
        {
            GameObject* node = NewNode();
            nodeBehavior* script = NodeOf(node);
            if (i == 0)
            {
                PlaceAt(node, MapRules::Point{mapBoundsLeft + 0.1f, 0.0f});
                lastNodeCritNode = node;
                startingNode = node;
                playerNodeLocation = node;
                script->whatAmI = S("start");
                playLockedOnNode = true;
            }
            else
            {
                PlaceAt(node, MapRules::Point{0.0f, -20.0f});
                // Each node is placed relative to the one before it, so the previous position must
                // be read before lastNodeCritNode moves on to the new node.
                const MapRules::Point previous = PointOf(lastNodeCritNode);
                setNodePosition(node, 1, previous.x, previous.y);
                lastNodeCritNode = node;
            }
            script->isCriticalPath = true;
            nodeCounter += 1.0f;
            script->nodeNumber = nodeCounter;
            // True on the last pass only: with 10 nodes that is i = 9. The boss kind is set here,
            // after placement, because the boss's position also fixes the right edge.
            if (float(i + 1) == numberOfCriticalNodes)
            {
                if (currentLevel == 1)
                {
                    MapRules::Point p = PointOf(node);
                    p.x -= 0.2f;
                    PlaceAt(node, p);
                }
                // Read after the level 1 shift, so the edge matches where the boss finally stands.
                // createSecondaryPath removes side nodes that land to the right of it.
                mapBoundsRight = PointOf(node).x;
                script->whatAmI = S("boss");
                script->markAsBoss();
            }
            script->difficultyLevel = MapRules::CriticalDifficulty(i);
            script->setStackingOrder();
        }
    }
    // Level 1 gets no side nodes. The call has to follow the loop, since it needs all the critical
    // nodes and the final right edge.
    if (currentLevel != 1)
        createSecondaryPath();
}

// The coordinates are those of the node to build from, not the target spot. A placeInSequence of 1
// continues the critical path and always leaves the node in place; any other value seeks a side
// spot and may destroy the node, so the caller must check before using it again.
void mapScreenBehavior::setNodePosition(GameObject* theNode, int32_t placeInSequence, float xPosition, float yPosition)
{
    const MapRules::Settings settings = SettingsOf(*this);
    const MapRules::RandomSource random = MapRules::ScriptRandom();
    if (placeInSequence == 1)
    {
        PlaceAt(theNode, MapRules::PlaceCriticalNode(MapRules::Point{xPosition, yPosition}, settings, random));
        return;
    }
    PlaceAt(theNode, MapRules::Point{-20.0f, -20.0f});
    // Nodes destroyed earlier in this frame are still listed: they keep
    // their spots until the frame ends.
    std::vector<MapRules::Point> others;
    ScriptArrayOf<GameObject*>* nodes = TaggedNodes();
    for (uintptr_t i = 0; i < ScriptArrayLength(nodes); ++i)
        if (GameObject* other = nodes->Data()[i]; other != theNode)
            others.push_back(PointOf(ScriptNullCheck(other)));
    MapRules::Point placed{};
    const bool found = MapRules::PlaceSecondaryNode(MapRules::Point{xPosition, yPosition}, others, settings, random, &placed);
    PlaceAt(theNode, placed);
    if (!found)
    {
        // No spot within reach: the node is given up rather than the level
        // never starting.
        Print(("mapScreenBehavior: no place for a node beside (" + Real(xPosition) + ", " + Real(yPosition) + ") after " +
            Int(MapRules::kMaxPlacementTries) + " tries; the node is removed"));
        Object::DestroyNow(theNode);
        // Gives the number back, and is also the only sign to createSecondaryPath that the node is
        // gone.
        nodeCounter -= 1.0f;
        return;
    }
    NodeOf(theNode)->setStackingOrder();
}

void mapScreenBehavior::createSecondaryPath()
{
    // Fetched once before the loop adds anything, so the walk covers the nodes of the critical
    // path and not the side nodes made along the way.
    ScriptArrayOf<GameObject*>* nodes = TaggedNodes();
    for (uintptr_t i = 0; i < ScriptArrayLength(nodes); ++i)
    {
        GameObject* critical = ScriptNullCheck(nodes->Data()[i]);
        nodeBehavior* criticalScript = NodeOf(critical);
        if (!criticalScript->isCriticalPath)
            continue;
        if (Random::Range(1, 10) != 1)
            continue;
        GameObject* node = NewNode();
        nodeCounter += 1.0f;
        NodeOf(node)->nodeNumber = nodeCounter;
        // Taken after the increase, so any difference later means the node was given up. With 10
        // nodes the counter goes to 11 and before is 11; a failed placement lowers it to 10, and
        // the loop moves on without touching the destroyed node.
        const float before = nodeCounter;
        const MapRules::Point from = PointOf(critical);
        setNodePosition(node, 0, from.x, from.y);
        if (nodeCounter != before)
            continue; // given up and already removed
        // A side node past the boss is removed and its number is free for the next one, which
        // keeps the numbering without gaps.
        if (PointOf(node).x > mapBoundsRight)
        {
            Object::DestroyNow(node);
            nodeCounter -= 1.0f;
        }
        else
            NodeOf(node)->difficultyLevel = criticalScript->difficultyLevel;
    }
}

// Deals the kinds out in a repeating cycle of eight, in the order the tag search returns the
// nodes. Start and boss keep their kind and use up no step, so the eight nodes between them on a
// ten-node path without side nodes take steps 0 to 7, once each.
void mapScreenBehavior::setNodeTypes()
{
    int32_t k = 0;
    ScriptArrayOf<GameObject*>* nodes = TaggedNodes();
    for (uintptr_t i = 0; i < ScriptArrayLength(nodes); ++i)
    {
        nodeBehavior* script = NodeOf(nodes->Data()[i]);
        const std::string kind = U(script->whatAmI);
        if (kind == "boss" || kind == "start")
            continue;
        script->whatAmI = S(MapRules::KindInCycle(k));
        k = (k + 1) % 8;
    }
}

// Needs an object tagged "inventory" with a spellbook, the event script with both dice, and the
// spell book data. Both dice get the same six spells, each at level 1, and whatever they carried
// before is overwritten.
void mapScreenBehavior::setPlayerSpells()
{
    GameObject* holder = ScriptNullCheck(GameObject::FindGameObjectWithTag(S("inventory")));
    item* book = ScriptNullCheck(ScriptNullCheck(holder->GetComponent<inventory>())->spellbook);
    eventBehavior* room = ScriptNullCheck(theEventScript);
    for (GameObject* dieObject : {room->playerDie1, room->playerDie2})
    {
        dieBehavior* die = ScriptNullCheck(ScriptNullCheck(dieObject)->GetComponent<dieBehavior>());
        // Pointers to the die's separate fields let the loop fill them by number. Faces count from
        // 1 for getSpell and from 0 in these arrays, so face 6 goes to spells[5].
        ScriptString** spells[6] = {&die->spell1, &die->spell2, &die->spell3, &die->spell4, &die->spell5, &die->spell6};
        int32_t* levels[6] = {&die->spell1Level, &die->spell2Level, &die->spell3Level, &die->spell4Level, &die->spell5Level,
            &die->spell6Level};
        for (int32_t k = 1; k <= 6; ++k)
        {
            *spells[k - 1] = ScriptNullCheck(theSpellBookData)->getSpell(book->name, book->masteryLevel, k, false);
            *levels[k - 1] = 1;
        }
    }
    // The spell book panel names the faces the dice now carry; its icons
    // would otherwise read "none" on every face of an equipped book.
    dieBehavior* first = ScriptNullCheck(ScriptNullCheck(room->playerDie1)->GetComponent<dieBehavior>());
    // Copies the values, so this must come after the loop that fills the dice. One die is enough,
    // as both now carry the same faces.
    ScriptString* const faces[6] = {first->spell1, first->spell2, first->spell3, first->spell4, first->spell5, first->spell6};
    const int32_t faceLevels[6] = {first->spell1Level, first->spell2Level, first->spell3Level, first->spell4Level, first->spell5Level,
        first->spell6Level};
    // Icons without the behavior, or with a slot outside 1 to 6, are skipped, which keeps the
    // lookup inside the six-entry arrays: slot 1 shows faces[0].
    ScriptArrayOf<GameObject*>* icons = GameObject::FindGameObjectsWithTag(S("spellIcons"));
    for (uintptr_t i = 0; i < ScriptArrayLength(icons); ++i)
        if (spellIconBehavior* icon = ScriptNullCheck(icons->Data()[i])->GetComponent<spellIconBehavior>();
            icon != nullptr && icon->slotNumber >= 1 && icon->slotNumber <= 6)
            icon->showFace(faces[icon->slotNumber - 1], faceLevels[icon->slotNumber - 1]);
}
