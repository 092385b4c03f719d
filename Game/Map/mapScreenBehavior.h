#pragma once
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

struct eventBehavior;
struct UIscript;
struct spellBookData;
struct shopBehavior;
struct gambleBehavior;
struct inventory;
struct nodeBehavior;
namespace TevloEngine
{
struct ParticleSystem;
}

// The map controller on the main camera. The combat classes read the level
// and the map's screen flags and reach the room screen through it; map
// generation and play complete the class.
// Where the tutorial's bubble stands above the camera's centre on the map
// and on the gambling table: in the strip between the tutorial map's nodes
// (its highest, the treasure, reaches 0.77) or the table's chests and the
// HUD's band or the table's title (1.08), so that the bubble covers none of
// what it talks of.
constexpr float kTutorialStripY = 0.935f;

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
    // The scene's figure, buttons, panels, read-outs and cloud layers.
    TevloEngine::GameObject* thePlayer;
    TevloEngine::GameObject* moveBTN;
    TevloEngine::GameObject* selectedNode;
    shopBehavior* theShopScript;
    gambleBehavior* theGambleScript;
    TevloEngine::GameObject* theGambleScreen;
    TevloEngine::GameObject* spellBook;
    TevloEngine::GameObject* spellBookBTN;
    TevloEngine::GameObject* menu;
    TevloEngine::GameObject* theInventory;
    inventory* inventoryScript;
    bool spellBookOpen;
    bool inventoryOpen;
    bool canOpenOrCloseSpells;
    TevloEngine::GameObject* playerDamageStats;
    TevloEngine::GameObject* playerDefenseStats;
    TevloEngine::GameObject* enemyDamageStats;
    TevloEngine::GameObject* enemyDefenseStats;
    TevloEngine::GameObject* loadingScreen;
    TevloEngine::GameObject* tutorialCallout;
    TevloEngine::GameObject* tutorialMarker;
    TevloEngine::GameObject* tutorialAttatchedItem;
    TevloEngine::ParticleSystem* overworldClouds1;
    TevloEngine::ParticleSystem* overworldClouds2;
    TevloEngine::ParticleSystem* overworldClouds3;
    TevloEngine::ParticleSystem* battleClouds1;
    TevloEngine::ParticleSystem* battleClouds2;
    TevloEngine::ParticleSystem* battleClouds3;
    // Runtime state only.
    nodeBehavior* nodeScrpit;
    bool Drag;
    TevloEngine::Vector3 Origin;
    TevloEngine::Vector3 Diference;
    // The node records loaded for a resumed map, kept until the rebuilt
    // nodes have their own state in place.
    ScriptListOf<ScriptString*>* loadedNodeSave;

    void Construct();

    // The spell-book panel may not open or close while an icon is dragged.
    void preventSpellsOpenClose() { canOpenOrCloseSpells = false; }
    void allowSpellsOpenClose() { canOpenOrCloseSpells = true; }

    // Level start and its end, a moment later.
    void Start();
    void finishSetup();

    // Play: taps, travel, arrival, capture, the boss, the next level and the
    // saved resume point.
    void Update();
    void nodeClicked(TevloEngine::GameObject* nodeThatWasClicked);
    void triggerNodeEvent();
    void nodeCaptured();
    void bossBeaten();
    void tearDownLevel();
    void clearNodeSelectionsAndPath();
    void setResumePoint();
    void createNodesFromFile();
    void movePlayerToResumePoint();
    void moveBTNclicked();
    void endMatch();
    void moveToNode(TevloEngine::GameObject*) {}
    void createNodePaths();

    // The tutorial's callouts.
    void createTutorialCallout(TevloEngine::GameObject* attachClickTo, float delay);
    void tutorialDelayDummy();
    void tutorialTaskComplete();
    void beginTutorial();

    // The camera and the panels over the map.
    void LateUpdate();
    void keepCameraInBounds();
    void setToEventClouds();
    void setToMapClouds();
    void openSpellBook();
    void closeSpellBook();
    void openMenu();
    void closeMenu();
    void openInventory();
    void closeInventory();
    void openShop();
    void closeShop();
    void openGamble();
    void closeGamble();
    void hideStats();
    void showStats();
    void showBTNS();
    void hideBTNS();

    // Building a fresh level's nodes: the critical path from start to boss
    // (or the tutorial's fixed layout), nodes beside it, then their kinds.
    // Starts a level: its keys, the camera, the level's path length and a
    // fresh map unless one is being resumed.
    void startSetup();
    // A fresh map's level, when the stored one is none of the eight: 1.
    void freshMapLevel();
    void createCriticalPath();
    void setNodePosition(TevloEngine::GameObject* theNode, int32_t placeInSequence, float xPosition, float yPosition);
    void createSecondaryPath();
    void setNodeTypes();
    // Both player dice carry the equipped spell book's six spells at level 1.
    void setPlayerSpells();

    // The main camera's map, null when there is none.
    static mapScreenBehavior* OfMainCamera();
};
