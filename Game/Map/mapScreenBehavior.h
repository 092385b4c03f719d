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

    // The spell-book panel may not open or close while an icon is dragged.
    void preventSpellsOpenClose() { spellsOpenCloseLocked = true; }
    void allowSpellsOpenClose() { spellsOpenCloseLocked = false; }

    // The room screen hands its node back and leads the tutorial through
    // these; the map's play and the tutorial complete them.
    void nodeCaptured() {}
    void bossBeaten() {}
    void createTutorialCallout(TevloEngine::GameObject*, float) {}
    void tutorialTaskComplete() {}

    // The main camera's map, null when there is none.
    static mapScreenBehavior* OfMainCamera();
};
