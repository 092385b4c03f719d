#pragma once
#include "ScriptApi/TevloEngineObjects.h"

struct eventBehavior;
struct UIscript;
struct spellBookData;

// The map controller on the main camera. The combat classes read the level
// and the map's screen flags and reach the room screen through it; map
// generation and play complete the class.
struct mapScreenBehavior : TevloEngine::MonoBehaviour
{
    int32_t currentLevel;
    int32_t difficultyLevel;
    TevloEngine::GameObject* eventScreen;
    eventBehavior* theEventScript;
    UIscript* theUIscript;
    spellBookData* theSpellBookData;
    bool lockedForBattle;
    bool playLockedOnNode;
    bool gambleOpen;
    bool shopOpen;
    bool tutorialCalloutReady;
    bool spellsOpenCloseLocked;
    TevloEngine::GameObject* playerNodeLocation;
    TevloEngine::GameObject* menuBTN;
    TevloEngine::GameObject* inventoryBTN;
    // The layout settings: the band every node keeps to and the steps of the
    // critical path come from the scene; the band and vertical steps are set
    // again at every level start.
    float mapBoundsLeft;
    float mapBoundsRight;
    float mapBoundsTop;
    float mapBoundsBottom;
    float numberOfCriticalNodes;
    float minVertDistanceBetweenCritNodes;
    float maxVertDistanceBetweenCritNodes;
    float minHorizDistanceBetweenCritNodes;
    float maxHorizDistanceBetweenCritNodes;
    float maxDistForSecondaryNodes;
    float minDistanceForSecondaryNodes;
    float maxMoveDist;
    float characterOffset;
    float nodeCounter;
    TevloEngine::GameObject* lastNodeCritNode;
    TevloEngine::GameObject* startingNode;
    TevloEngine::GameObject* tutorialObject;
    TevloEngine::GameObject* tutorialGambleNode;

    void Construct();

    // The spell-book panel may not open or close while an icon is dragged.
    void preventSpellsOpenClose() { spellsOpenCloseLocked = true; }
    void allowSpellsOpenClose() { spellsOpenCloseLocked = false; }

    // The room screen hands its node back and leads the tutorial through
    // these; the map's play and the tutorial complete them.
    void nodeCaptured() {}
    void bossBeaten() {}
    void createTutorialCallout(TevloEngine::GameObject*, float) {}
    void tutorialTaskComplete() {}

    // Building a fresh level's nodes: the critical path from start to boss
    // (or the tutorial's fixed layout), nodes beside it, then their kinds.
    // Starts a level: its keys, the camera, the level's path length and a
    // fresh map unless one is being resumed.
    void startSetup();
    void createCriticalPath();
    void setNodePosition(TevloEngine::GameObject* theNode, int32_t placeInSequence, float xPosition, float yPosition);
    void createSecondaryPath();
    void setNodeTypes();
    // Both player dice carry the equipped spell book's six spells at level 1.
    void setPlayerSpells();

    // The main camera's map, null when there is none.
    static mapScreenBehavior* OfMainCamera();
};
