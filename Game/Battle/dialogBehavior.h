#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

struct eventPickerBehavior;
struct gambleBehavior;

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

// The mystery room's dialog: three chests, each tied to a range of two-dice
// sums, and the highlight of the range the roll fell in.
struct dialogBehavior : TevloEngine::MonoBehaviour
{
    TevloEngine::GameObject* die1;
    TevloEngine::GameObject* die2;
    Glyx::Glyphwell* storyText;
    Glyx::Glyphwell* result1;
    Glyx::Glyphwell* result2;
    Glyx::Glyphwell* result3;
    ScriptString* result1Award;
    ScriptString* result2Award;
    ScriptString* result3Award;
    ScriptString* theAward;
    float spellNumberics;
    ScriptString* result1SecondaryAward;
    ScriptString* result2SecondaryAward;
    ScriptString* result3SecondaryAward;
    int32_t result2StartPoint;
    int32_t result3StartPoint;
    int32_t currentResult;
    eventPickerBehavior* eventPicker;
    TevloEngine::GameObject* result1Object;
    TevloEngine::GameObject* result2Object;
    TevloEngine::GameObject* result3Object;
    Glyx::Glyphwell* result1ObejctText;
    Glyx::Glyphwell* result2ObejctText;
    Glyx::Glyphwell* result3ObejctText;
    TevloEngine::GameObject* evilTreasure;
    TevloEngine::GameObject* basicTreasure;
    TevloEngine::GameObject* bestTreasure;
    mapScreenBehavior* theMapScript;
    eventBehavior* theEventScript;

    void Construct();
    void Start() {}
    void Update() {}
    void setupNewEvent();
    ScriptString* pickBadReward();
    ScriptString* pickMiddleReward();
    ScriptString* pickGoodReward();
    void createItem2();
    void createItem3();
    void clearAllSelections();
    void result1Selected();
    void result2Selected();
    void result3Selected();
    void killChests();
    void setRewardInformation();
    void setRewardInformationSecondary();
};

// A die of the mystery room and of the gambling table.
struct dialogDieBehavior : TevloEngine::MonoBehaviour
{
    int32_t currentSide;
    int32_t rollValue;
    int32_t dieNumber;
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
    TevloEngine::Sprite* loss1;
    TevloEngine::Sprite* loss2;
    TevloEngine::Sprite* loss3;
    TevloEngine::Sprite* loss4;
    TevloEngine::Sprite* loss5;
    TevloEngine::Sprite* loss6;
    TevloEngine::Sprite* win1;
    TevloEngine::Sprite* win2;
    TevloEngine::Sprite* win3;
    TevloEngine::Sprite* win4;
    TevloEngine::Sprite* win5;
    TevloEngine::Sprite* win6;
    bool rolling;
    mapScreenBehavior* theMapScript;
    eventBehavior* theEventScript;
    gambleBehavior* theGambleScript;
    bool isGambleDie;

    void Construct();
    void Start();
    void Update() {}
    void finishSetup();
    void beginRoll(int32_t numberOfRolls);
    void roll();
    void finalRoll();
    void setSide();
    void setForNewEvent();
};
