#pragma once
#include <cstdint>
#include "ScriptApi/Core/TevloEngineObjects.h"

struct mapScreenBehavior;

// The calls of the items group into screens that are built later (the map's
// buttons and tutorial, the base screen, the winner banner, the dialog dice,
// the base screen's buttons). Each does nothing until the screen that owns
// it installs its own; the map and the base screen set theirs when they
// register their classes.
struct ItemsHooks
{
    void (*hideMapButtons)(mapScreenBehavior* map) = nullptr;
    void (*showMapButtons)(mapScreenBehavior* map) = nullptr;
    void (*closeGamble)(mapScreenBehavior* map) = nullptr;
    void (*tutorialTaskComplete)(mapScreenBehavior* map) = nullptr;
    void (*createTutorialCallout)(mapScreenBehavior* map, TevloEngine::GameObject* attachClickTo, float delay) = nullptr;
    // The base screen closes its open window (the gambling table).
    void (*closeBaseWindows)(TevloEngine::MonoBehaviour* base) = nullptr;
    // The winner banner made from "winnerBanner" falls in over the table.
    void (*winnerFallInGamble)(TevloEngine::GameObject* banner) = nullptr;
    // A die of the gambling table without a dialog die's script: faces
    // reset to face 1 and not rolling; a roll of `rolls` spins that reports
    // back through gambleBehavior::rollComplete. A dialog die is called
    // directly.
    void (*gambleDieFinishSetup)(TevloEngine::GameObject* die) = nullptr;
    void (*gambleDieBeginRoll)(TevloEngine::GameObject* die, int32_t rolls) = nullptr;
    // The label of a base-screen button (its baseBTNbehavior's text).
    void (*setBaseButtonText)(TevloEngine::GameObject* button, ScriptString* text) = nullptr;
    // The loaded scene's name when set (tests without a data folder);
    // otherwise the application's.
    const char* (*loadedSceneName)() = nullptr;
};

// Whether the loaded scene has this name.
bool ItemsSceneIs(const char* name);

ItemsHooks& GetItemsHooks();
