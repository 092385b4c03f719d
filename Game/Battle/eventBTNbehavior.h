#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

struct shopBehavior;

namespace Glyx
{
struct Glyphwell;
}
namespace TevloEngine
{
struct Sprite;
}
struct mapScreenBehavior;
struct eventBehavior;

// A button of the room screen (and of the shop), known by its object's name:
// "rollBTN", "reRollBTN", "acceptBTN", "buyBTN", "shopCloseBTN".
struct eventBTNbehavior : TevloEngine::MonoBehaviour
{
    mapScreenBehavior* theMapScript;
    eventBehavior* theEventScript;
    shopBehavior* theShopScript;
    float posX;
    float posY;
    Glyx::Glyphwell* myText;
    TevloEngine::Sprite* darkGreenBTN;
    TevloEngine::Sprite* lightGreenBTN;
    TevloEngine::Sprite* grayBTN;
    TevloEngine::Sprite* blueBTN;
    TevloEngine::Sprite* yellowBTN;

    void Construct();
    void Start();
    void Update() {}
    void OnMouseDown();
    void hide();
    void show(int32_t cost);
    void flashLight();
    void flashDark();
    void makeGreen() { flashLight(); }
    void makeGray();
    void makeBlue();
    void makeYellow();
};

// The second form of the roll button.
struct rollBTNbehavior : TevloEngine::MonoBehaviour
{
    mapScreenBehavior* theMapScript;
    eventBehavior* theEventScript;

    void Start();
    void OnMouseDown();
    void hide();
    void show();
};

struct acceptBTNbehavior : TevloEngine::MonoBehaviour
{
    void Start() {}
    void Update() {}
};
