#pragma once
#include "ScriptApi/Core/TevloEngineObjects.h"

struct mapScreenBehavior;
struct eventBehavior;
namespace TevloEngine
{
struct Sprite;
}
namespace Glyx
{
struct Glyphwell;
}

// A path segment between two nodes; revealed, it turns green.
struct pathBehavior : TevloEngine::MonoBehaviour
{
    TevloEngine::Sprite* yellowSprite;
    TevloEngine::Sprite* greenSprite;
    TevloEngine::Sprite* greySprite;

    void Start() {}
    void Update() {}
    void isRevealed();
};

// The screen shown between two levels.
struct loadingScreenBehavior : TevloEngine::MonoBehaviour
{
    Glyx::Glyphwell* myText;

    void Start() {}
    void Update() {}
    void moveToPlace(int32_t level);
    void finishCloseScreen();
    void closeScreen();
};

// The move button: travel to the selected node.
struct moveBTNscript : TevloEngine::MonoBehaviour
{
    mapScreenBehavior* theMapScript;

    void Start();
    void Update() {}
    void OnMouseDown();
    void show();
    void hide();
};

// A marker that jumps onto a chosen object.
struct levelMarkerBehavior : TevloEngine::MonoBehaviour
{
    void Start() {}
    void Update() {}
    void selectThisLevel(TevloEngine::GameObject* theLevel);
};

// The tutorial's bubble and pointer: both pop in when made.
struct tutorialCalloutBehavior : TevloEngine::MonoBehaviour
{
    Glyx::Glyphwell* myText;

    void Start();
    void Update() {}
    void calloutSetup() {}
};
struct tutorialMarkerBehavior : TevloEngine::MonoBehaviour
{
    void Start();
    void Update() {}
};

// One of the map's buttons (spell book, items, menu, quit), by its object's
// name.
struct UIbtnBehavior : TevloEngine::MonoBehaviour
{
    mapScreenBehavior* theMapScript;
    eventBehavior* theEventScript;
    Glyx::Glyphwell* myText;
    bool canPress;
    float posX;
    float posY;

    void Construct();
    void Start();
    void Update() {}
    void OnMouseDown();
    void allowPress() { canPress = true; }
    void show();
    void hide();
    void loadLevelSelect();
};
