/*
 * Runs one node of the dungeon map: its links to neighbours, its reveal, its capture and the slow
 * drift of its platform. createPaths links a node to the nodes within reach. Capturing a node
 * sends findInRangeOfPlayer over the map, which calls setInRange on the nodes within reach; that
 * shows the paths, and wasRevealed rolls an enemy before finishReveal sets the pictures. Nodes
 * write into one another's nextToPlayer, so the flag holds only until the next capture or
 * selection nearby. The drift keeps itself going by repeated Invoke calls as long as rendering is
 * true.
 */
#include <cmath>
#include <string>
#include "Game/Battle/BattleObjects.h"
#include "Game/Battle/BattleText.h"
#include "Game/Battle/enemyBuildList.h"
#include "Game/Battle/eventBehavior.h"
#include "Game/Map/MapPieces.h"
#include "Game/Map/mapScreenBehavior.h"
#include "Game/Map/nodeBehavior.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Libraries/Tween/Tween.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"

using namespace TevloEngine;
using namespace GameText;

namespace
{
bool g_NoBuilderTold = false;

// Gives null for an object that is missing or destroyed. stopRender, startRender and
// setStackingOrder rely on this after killMyIcon has removed the icon and its shadow.
SpriteRenderer* PictureOf(GameObject* object)
{
    if (!Object::op_Implicit(object))
        return nullptr;
    SpriteRenderer* renderer = object->GetComponent<SpriteRenderer>();
    return Object::op_Implicit(renderer) ? renderer : nullptr;
}

void ShowSprite(GameObject* object, Sprite* sprite)
{
    if (SpriteRenderer* renderer = PictureOf(object))
        renderer->set_sprite(sprite);
}

nodeBehavior* NodeScript(GameObject* node) { return ScriptNullCheck(ScriptNullCheck(node)->GetComponent<nodeBehavior>()); }

float Distance3(GameObject* a, GameObject* b)
{
    const Vector3 p = PositionOf(a), q = PositionOf(b);
    return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
}

float ReachOf(nodeBehavior* node)
{
    mapScreenBehavior* map = node->theMapScript != nullptr ? node->theMapScript : mapScreenBehavior::OfMainCamera();
    return map != nullptr ? map->maxMoveDist : 1.2f;
}

int32_t LevelOf(nodeBehavior* node)
{
    mapScreenBehavior* map = node->theMapScript != nullptr ? node->theMapScript : mapScreenBehavior::OfMainCamera();
    return map != nullptr ? map->currentLevel : 0;
}

ScriptListOf<GameObject*>* NewObjectList()
{
    return static_cast<ScriptListOf<GameObject*>*>(ScriptCollectionNew(ScriptGetGenericListClass(ScriptClassSlot<GameObject>::klass)));
}

void ObjectListAdd(ScriptListOf<GameObject*>* list, GameObject* item)
{
    void* args[] = {item};
    CallList(list, "Add", 1, args);
}
} // namespace

// The level's platform picture: hidden or revealed, plain or boss; none
// for a level outside 1 to 8.
static Sprite* LevelSprite(nodeBehavior* n, int32_t level, bool revealedLook, bool boss)
{
    if (level < 1 || level > 8)
        return nullptr;
    Sprite* const revealedPlain[8] = {n->revealed1, n->revealed2, n->revealed3, n->revealed4, n->revealed5, n->revealed6, n->revealed7,
        n->revealed8};
    Sprite* const revealedBoss[8] = {n->revealed1Boss, n->revealed2Boss, n->revealed3Boss, n->revealed4Boss, n->revealed5Boss,
        n->revealed6Boss, n->revealed7Boss, n->revealed8Boss};
    Sprite* const hiddenPlain[8] = {n->hidden1, n->hidden2, n->hidden3, n->hidden4, n->hidden5, n->hidden6, n->hidden7, n->hidden8};
    Sprite* const hiddenBoss[8] = {n->hidden1Boss, n->hidden2Boss, n->hidden3Boss, n->hidden4Boss, n->hidden5Boss, n->hidden6Boss,
        n->hidden7Boss, n->hidden8Boss};
    return (revealedLook ? (boss ? revealedBoss : revealedPlain) : (boss ? hiddenBoss : hiddenPlain))[level - 1];
}

// Outside levels 1 to 8 the platform keeps the picture it has; on level 9, for example, a revealed
// node stays with revealedSprite.
static void ShowLevelPlatform(nodeBehavior* n, bool revealedLook, bool boss)
{
    const int32_t level = LevelOf(n);
    if (level >= 1 && level <= 8)
        ShowSprite(n->get_gameObject(), LevelSprite(n, level, revealedLook, boss));
}

void nodeBehavior::Construct()
{
    MonoBehaviour::Construct();
    whatAmI = ScriptStringNew("none");
    difficultyLevel = 1;
    enemyType = ScriptStringNew("none");
    rendering = true;
}

void nodeBehavior::Start()
{
    positionReset = false;
    // A node rebuilt from the saved map keeps the enemy it was saved with:
    // a fresh roll on its reveal would put another monster, and another
    // fight, where the player left one.
    if (!restoredFromSave)
        enemyType = S("none");
    theMapScript = mapScreenBehavior::OfMainCamera();
    nextToPlayer = false;
    revealed = false;
    captured = false;
    // The drift centres on the place the node has 0.2 s from now. Moving the node after that does
    // not last unless posX and posY are set anew, since randomFloat pulls it back to them.
    Invoke(S("setBasePosition"), 0.2f);
    ShowLevelPlatform(this, false, false);
    if (isBoss)
        markAsBoss();
}

void nodeBehavior::setBasePosition()
{
    const Vector3 at = PositionOf(get_gameObject());
    posX = at.x;
    posY = at.y;
    baseRecorded = true;
    randomFloat();
}

// Moves the node to a random spot within 0.05 of its base on each axis and calls itself again. The
// spot is taken from posX and posY and not from the present place, so the node does not wander off
// over time.
void nodeBehavior::randomFloat()
{
    const int32_t a = Random::Range(50, 100);
    if (!rendering)
        return;
    const float x = posX + Random::Range(-0.05f, 0.05f);
    const float y = posY + Random::Range(-0.05f, 0.05f);
    TweenKit::TweenOptions options;
    options.time = float(a) / 10.0f;
    options.ease = TweenKit::EaseFromName("easeInOutSine");
    TweenKit::MoveTo(get_gameObject(), Vector3{x, y, 0.0f}, TweenKit::kMoveXY, options);
    // The next move starts after three quarters of this one: with a = 80 the move takes 8 s and
    // the next begins after 6 s, before this one has ended.
    Invoke(S("randomFloat"), float(a) / 10.0f * 0.75f);
}

// Fetches the map itself, so it also works before Start has run; Start then finds isBoss set and
// calls it again after drawing the plain platform.
void nodeBehavior::markAsBoss()
{
    theMapScript = mapScreenBehavior::OfMainCamera();
    ShowSprite(myIcon, bossIcon);
    ShowLevelPlatform(this, false, true);
    isBoss = true;
}

// Nodes lower on the screen are drawn in front. A node at y 1.24 gets 100 - 12 = 88 for the
// platform, 89 for the shadow and 90 for the icon.
void nodeBehavior::setStackingOrder()
{
    const float y = PositionOf(get_gameObject()).y;
    const int32_t order = 100 - int32_t(std::round(y * 10.0f));
    if (SpriteRenderer* platform = PictureOf(get_gameObject()))
        platform->set_sortingOrder(order);
    if (SpriteRenderer* shadow = PictureOf(iconShadow))
        shadow->set_sortingOrder(order + 1);
    if (SpriteRenderer* icon = PictureOf(myIcon))
        icon->set_sortingOrder(order + 2);
}

void nodeBehavior::wasCaptured()
{
    if (captured)
        return;
    // Set before findInRangeOfPlayer, which reaches this node too at distance 0: wasRevealed then
    // returns early and no enemy is rolled for a captured node.
    captured = true;
    ShowSprite(get_gameObject(), capturedSprite);
    killMyIcon();
    findInRangeOfPlayer();
    // The search above has just set this on the node itself, so it is taken back here.
    nextToPlayer = false;
    ShowLevelPlatform(this, true, false);
}

void nodeBehavior::callCaptureAfterDelay() { Invoke(S("wasCaptured"), 0.1f); }

void nodeBehavior::findInRangeOfPlayer()
{
    const float reach = ReachOf(this);
    ScriptArrayOf<GameObject*>* nodes = GameObject::FindGameObjectsWithTag(S("node"));
    for (uintptr_t i = 0; i < ScriptArrayLength(nodes); ++i)
    {
        GameObject* other = ScriptNullCheck(nodes->Data()[i]);
        nodeBehavior* script = NodeScript(other);
        script->nextToPlayer = false;
        const float d = Distance3(get_gameObject(), other);
        if (d <= reach)
        {
            script->distanceFromNode = d;
            script->setInRange(get_gameObject(), d, true);
        }
    }
}

// pointToThisNode is the node that was captured or selected. With inRangeOfPlayer false only the
// mark is taken away and nothing is revealed. The distance is not used here; findInRangeOfPlayer
// stores it itself.
void nodeBehavior::setInRange(GameObject* pointToThisNode, float, bool inRangeOfPlayer)
{
    if (!inRangeOfPlayer)
    {
        nextToPlayer = false;
        return;
    }
    nextToPlayer = true;
    // Entry i of connectedPaths leads to entry i of connectedNodes, so the path to the given node
    // is found by its index.
    if (connectedNodes != nullptr && connectedPaths != nullptr)
        for (int32_t i = 0; i < connectedNodes->_size && i < connectedPaths->_size; ++i)
            if (connectedNodes->Items()->Data()[i] == pointToThisNode)
                if (GameObject* path = connectedPaths->Items()->Data()[i]; Object::op_Implicit(path))
                    if (pathBehavior* segment = path->GetComponent<pathBehavior>(); Object::op_Implicit(segment))
                        segment->isRevealed();
    NodeScript(pointToThisNode)->makeAllPathsConnected();
    wasRevealed();
}

void nodeBehavior::wasRevealed()
{
    if (revealed || captured)
        return;
    mapScreenBehavior* map = ScriptNullCheck(theMapScript != nullptr ? theMapScript : mapScreenBehavior::OfMainCamera());
    enemyBuildList* builder = ScriptNullCheck(map->theEventScript)->enemySetupScript;
    if (Object::op_Implicit(builder))
    {
        builder->rollEnemyType(map->currentLevel, whatAmI);
        // The builder is shared by the nodes, so its result is copied right after the roll. Only a
        // node without an enemy takes the rolled type; a restored one keeps its own.
        if (Is(enemyType, "none"))
            enemyType = builder->enemyType;
        isBoss = builder->isBoss;
        isElite = builder->isElite;
    }
    else if (!g_NoBuilderTold)
    {
        // The node is still revealed, so the map stays playable.
        g_NoBuilderTold = true;
        Print("nodeBehavior: the room screen has no enemy builder; revealed nodes show no enemy");
    }
    finishReveal();
}

void nodeBehavior::finishReveal()
{
    revealed = true;
    ShowSprite(get_gameObject(), revealedSprite);
    const std::string kind = U(whatAmI);
    auto lower = [this](float by) {
        if (Object::op_Implicit(myIcon))
        {
            const Vector3 at = PositionOf(myIcon);
            SetPosition(myIcon, Vector3{at.x, at.y - by, at.z});
        }
    };
    if (kind == "treasure")
    {
        ShowSprite(myIcon, treasureIcon);
        lower(0.084f);
    }
    else if (kind == "empty" || kind == "start")
        killMyIcon();
    else if (kind == "event")
        ShowSprite(myIcon, eventIcon);
    else if (kind == "shop")
        ShowSprite(myIcon, spellIcon);
    else
    {
        struct Enemy
        {
            const char* name;
            Sprite* plain;
            Sprite* elite;
            Sprite* boss;
        };
        const Enemy enemies[8] = {{"Skeleton", skeleton, skeletonElite, skeletonBoss}, {"Goo", goo, gooElite, gooBoss},
            {"Ghost", ghost, ghostElite, ghostBoss}, {"Armor", armor, armorElite, armorBoss}, {"Demon", demon, demonElite, demonBoss},
            {"Ogre", ogre, ogreElite, ogreBoss}, {"Ghoul", ghoul, ghoulElite, ghoulBoss}, {"Mummy", mummy, mummyElite, mummyBoss}};
        // A boss picture goes before an elite one. A name that is not in the table leaves the icon
        // as it was.
        for (const Enemy& e : enemies)
            if (Is(enemyType, e.name))
                ShowSprite(myIcon, isBoss ? e.boss : isElite ? e.elite : e.plain);
        if (Object::op_Implicit(myIcon))
            myIcon->get_transform()->set_localScale(Vector3{-1.0f, 1.0f, 1.0f});
        // The icon is moved down from where it stands, so a second call would sink it by another
        // 0.153; positionReset allows the move once.
        if (!positionReset)
        {
            lower(0.084f + 0.069f);
            positionReset = true;
        }
    }
    ShowLevelPlatform(this, true, false);
    if (isBoss)
        ShowLevelPlatform(this, true, true);
}

void nodeBehavior::setSelected()
{
    selected = true;
    const float reach = ReachOf(this);
    ScriptArrayOf<GameObject*>* nodes = GameObject::FindGameObjectsWithTag(S("node"));
    for (uintptr_t i = 0; i < ScriptArrayLength(nodes); ++i)
    {
        GameObject* other = ScriptNullCheck(nodes->Data()[i]);
        if (other == get_gameObject())
            continue;
        nodeBehavior* script = NodeScript(other);
        // Neighbours in reach lose their mark and no longer count as next to the player; nodes
        // already selected are left alone.
        if (!script->selected && Distance3(get_gameObject(), other) <= reach)
            script->setInRange(get_gameObject(), 0.0f, false);
    }
}

void nodeBehavior::stopRender()
{
    for (GameObject* part : {get_gameObject(), iconShadow, myIcon})
        if (SpriteRenderer* renderer = PictureOf(part))
            renderer->set_enabled(false);
    rendering = false;
}

void nodeBehavior::startRender()
{
    for (GameObject* part : {get_gameObject(), iconShadow, myIcon})
        if (SpriteRenderer* renderer = PictureOf(part))
            renderer->set_enabled(true);
    rendering = true;
    randomFloat();
}

void nodeBehavior::killMyIcon()
{
    if (Object::op_Implicit(myIcon))
        Object::DestroyNow(myIcon);
    if (Object::op_Implicit(iconShadow))
        Object::DestroyNow(iconShadow);
}

// Makes a path object to each node within reach and records both. The lists are added to and not
// emptied, so a second call would lay the paths twice. The other nodes must already stand in their
// places.
void nodeBehavior::createPaths()
{
    theMapScript = mapScreenBehavior::OfMainCamera();
    const float reach = ReachOf(this);
    if (connectedNodes == nullptr)
        connectedNodes = NewObjectList();
    if (connectedPaths == nullptr)
        connectedPaths = NewObjectList();
    const Vector3 here = PositionOf(get_gameObject());
    ScriptArrayOf<GameObject*>* nodes = GameObject::FindGameObjectsWithTag(S("node"));
    for (uintptr_t i = 0; i < ScriptArrayLength(nodes); ++i)
    {
        GameObject* other = ScriptNullCheck(nodes->Data()[i]);
        if (other == get_gameObject() || Distance3(get_gameObject(), other) > reach)
            continue;
        GameObject* path = InstantiateResource("yellowPath");
        // Skipped before either list grows, which keeps the two lists in step.
        if (!Object::op_Implicit(path))
            continue;
        const Vector3 there = PositionOf(other);
        SetPosition(path, Vector3{here.x, here.y, 0.0f});
        // atan2 gives radians and 57.29578 turns them into degrees: a neighbour 1 right and 1 up
        // gives 0.785 * 57.29578, about 45.
        path->get_transform()->set_eulerAngles(Vector3{0.0f, 0.0f, std::atan2(there.y - here.y, there.x - here.x) * 57.29578f});
        yellowPath = path;
        ObjectListAdd(connectedNodes, other);
        ObjectListAdd(connectedPaths, path);
    }
}

// setInRange calls this once for each neighbour in range, so isRevealed on a path has to bear
// being called repeatedly.
void nodeBehavior::makeAllPathsConnected()
{
    if (connectedPaths == nullptr)
        return;
    for (int32_t i = 0; i < connectedPaths->_size; ++i)
        if (GameObject* path = connectedPaths->Items()->Data()[i]; Object::op_Implicit(path))
            if (pathBehavior* segment = path->GetComponent<pathBehavior>(); Object::op_Implicit(segment))
                segment->isRevealed();
}
