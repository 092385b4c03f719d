#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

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
struct UIscript;

// One battle die: rolls, shows its face's spell, drifts at rest, flies into
// the other figure when its side wins and casts its face's spell.
struct dieBehavior : TevloEngine::MonoBehaviour
{
    bool isGood;
    ScriptString* dieType;
    int32_t currentSide;
    int32_t rollValue;
    TevloEngine::Sprite* side1;
    TevloEngine::Sprite* side2;
    TevloEngine::Sprite* side3;
    TevloEngine::Sprite* side4;
    TevloEngine::Sprite* side5;
    TevloEngine::Sprite* side6;
    TevloEngine::Sprite* normal1;
    TevloEngine::Sprite* normal2;
    TevloEngine::Sprite* normal3;
    TevloEngine::Sprite* normal4;
    TevloEngine::Sprite* normal5;
    TevloEngine::Sprite* normal6;
    TevloEngine::Sprite* grey1;
    TevloEngine::Sprite* grey2;
    TevloEngine::Sprite* grey3;
    TevloEngine::Sprite* grey4;
    TevloEngine::Sprite* grey5;
    TevloEngine::Sprite* grey6;
    ScriptString* spell1;
    ScriptString* spell2;
    ScriptString* spell3;
    ScriptString* spell4;
    ScriptString* spell5;
    ScriptString* spell6;
    int32_t spell1Level;
    int32_t spell2Level;
    int32_t spell3Level;
    int32_t spell4Level;
    int32_t spell5Level;
    int32_t spell6Level;
    ScriptString* currentSpell;
    int32_t currentSpellLevel;
    bool floating;
    bool rolling;
    bool rotating;
    bool isGray;
    bool isCritting;
    mapScreenBehavior* theMapScript;
    eventBehavior* theEventScript;
    UIscript* uiBehavior;
    TevloEngine::GameObject* spellTextHolder;
    Glyx::Glyphwell* spellText;
    float spellNumericsDone;
    float posX;
    float posY;
    float origX;
    float baseSize;
    float maxYFloat;
    TevloEngine::GameObject* myShadow;
    TevloEngine::GameObject* critEffect;
    TevloEngine::GameObject* diceFlame;
    TevloEngine::GameObject* whiteFlash;
    float flashFadeValue;

    void Construct();
    void Start();
    void Update();
    void beginRoll(int32_t numberOfRolls);
    void roll();
    void finalRoll();
    void rollingComplete();
    void setSide();
    void hideSpellBubble();
    void setForNewEvent();
    void finishSetup();
    void growDice();
    void allowFloat();
    void floatLogic();
    void attackTarget(TevloEngine::GameObject* theTarget);
    void createImpact();
    void hideSelf();
    void setForWin();
    void setForLoss();
    void finishDestroy();
    void wasDestroyed();
    void killCritEffect();
    void castMySpell();
    void finishSpellAnim();
    void dealSpellNumerics();
    void setSpells() {}
};

// The leader display's calls on a die ("setSide", "setForWin",
// "setForLoss"), told to a watcher outside the game in the order they come
// (a test that plays a round checks the order). Main thread only.
using DieDisplayWatcher = void (*)(const dieBehavior& die, const char* call, void* context);
void SetDieDisplayWatcher(DieDisplayWatcher watcher, void* context);
