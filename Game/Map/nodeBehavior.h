#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

struct mapScreenBehavior;
namespace TevloEngine
{
struct Sprite;
}

// The pictures of a node that code reads, in their serialized order: icons,
// the platform per state and per dungeon level (plain and boss), and the
// eight enemies plain, elite and boss.
#define NODE_SPRITES(X)                                                                                                                \
    X(treasureIcon) X(eventIcon) X(spellIcon) X(bossIcon) X(revealedSprite) X(capturedSprite)                                         \
    X(revealed1) X(revealed2) X(revealed3) X(revealed4) X(revealed5) X(revealed6) X(revealed7) X(revealed8)                            \
    X(revealed1Boss) X(revealed2Boss) X(revealed3Boss) X(revealed4Boss) X(revealed5Boss) X(revealed6Boss) X(revealed7Boss)              \
    X(revealed8Boss) X(hidden1) X(hidden2) X(hidden3) X(hidden4) X(hidden5) X(hidden6) X(hidden7) X(hidden8) X(hidden1Boss)             \
    X(hidden2Boss) X(hidden3Boss) X(hidden4Boss) X(hidden5Boss) X(hidden6Boss) X(hidden7Boss) X(hidden8Boss)                           \
    X(skeleton) X(skeletonElite) X(skeletonBoss) X(ghost) X(ghostElite) X(ghostBoss) X(goo) X(gooElite) X(gooBoss)                     \
    X(ogre) X(ogreElite) X(ogreBoss) X(armor) X(armorElite) X(armorBoss) X(demon) X(demonElite) X(demonBoss)                           \
    X(ghoul) X(ghoulElite) X(ghoulBoss) X(mummy) X(mummyElite) X(mummyBoss)

// A map node: its kind, place, hidden / revealed / captured state, enemy
// and pictures. The room screen reads its kind, enemy and difficulty.
struct nodeBehavior : TevloEngine::MonoBehaviour
{
    ScriptString* whatAmI;
    int32_t difficultyLevel;
    ScriptString* enemyType;
    bool isBoss;
    bool isElite;
    bool isCriticalPath;
    float nodeNumber;
    bool selected;
    bool playerHere;
    bool nextToPlayer;
    mapScreenBehavior* theMapScript;
    float posX;
    float posY;
    TevloEngine::GameObject* yellowPath;
    float distanceFromNode;
    bool revealed;
    bool captured;
    TevloEngine::GameObject* myIcon;
    TevloEngine::GameObject* iconShadow;
#define NODE_SPRITE_FIELD(name) TevloEngine::Sprite* name;
    NODE_SPRITES(NODE_SPRITE_FIELD)
#undef NODE_SPRITE_FIELD
    bool positionReset;
    bool rendering;
    // Runtime state only: the path segments and the nodes they lead to, and
    // whether the base position has been recorded, and whether the node
    // was rebuilt from the saved map (its enemy then outlives start-up).
    ScriptListOf<TevloEngine::GameObject*>* connectedNodes;
    ScriptListOf<TevloEngine::GameObject*>* connectedPaths;
    bool baseRecorded;
    bool restoredFromSave;

    void Construct();
    void Start();
    void Update() {}
    void setBasePosition();
    void randomFloat();
    void markAsBoss();
    void setStackingOrder();
    void wasCaptured();
    void callCaptureAfterDelay();
    void findInRangeOfPlayer();
    void setInRange(TevloEngine::GameObject* pointToThisNode, float distanceFromNode, bool inRangeOfPlayer);
    void wasRevealed();
    void finishReveal();
    void setSelected();
    void setNotSelected() { selected = false; }
    void stopRender();
    void startRender();
    void killMyIcon();
    void createPaths();
    void makeAllPathsConnected();
    void setPlayerHere() { playerHere = true; }
    void setPlayerNotHere() { playerHere = false; }
    void createGreenPath() {}
    void setOutOfRange() {}
    void killPath() {}
};
