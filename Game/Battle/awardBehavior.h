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
struct SpriteRenderer;
}
struct mapScreenBehavior;
struct eventBehavior;
struct UIscript;

// A reward chest: a battle chest drops, opens and pays out by itself; an
// event chest stands in the mystery room until the room opens it.
struct awardBehavior : TevloEngine::MonoBehaviour
{
    Glyx::Glyphwell* myText;
    mapScreenBehavior* theMapScript;
    eventBehavior* theEventScript;
    ScriptString* whatAmI;
    bool opened;
    UIscript* uiBehavior;
    int32_t currentRewardLevel;
    int32_t currentDungeonLevel;
    bool amIBattleChest;
    TevloEngine::SpriteRenderer* myRenderer;
    int32_t chestNumber;
    TevloEngine::Sprite* chest1Closed;
    TevloEngine::Sprite* chest2Closed;
    TevloEngine::Sprite* chest3Closed;
    TevloEngine::Sprite* chest4Closed;
    TevloEngine::Sprite* chest5Closed;
    TevloEngine::Sprite* chest6Closed;
    TevloEngine::Sprite* chest7Closed;
    TevloEngine::Sprite* chest1Opened;
    TevloEngine::Sprite* chest2Opened;
    TevloEngine::Sprite* chest3Opened;
    TevloEngine::Sprite* chest4Opened;
    TevloEngine::Sprite* chest5Opened;
    TevloEngine::Sprite* chest6Opened;
    TevloEngine::Sprite* chest7Opened;
    TevloEngine::GameObject* myShadow;
    bool killAfterOpened;
    float finalX;
    float finalY;
    bool landed;
    ScriptListOf<ScriptString*>* chestContents;
    float delayBetweenRewards;
    // The entries popped so far, which stack their words one below the
    // other (not a saved field).
    int32_t rewardsShown = 0;

    void Construct();
    void Start();
    void Update();
    void setReward(ScriptString* whatIsIt, int32_t rewardLevel, int32_t dungeonLevel, bool isBattleChest);
    void open();
    void popReward();
    void moveToThisPosition(float X, float Y);
    void shakeScreen();
    void killMe();
    void finishKill();
    void createBlackScreen();
    void killAfterDelay(float time);
    void OnMouseDown() {}
};

// The floating text with its icon that jumps out of a chest at each pop.
struct treasureContentsBehavior : TevloEngine::MonoBehaviour
{
    Glyx::Glyphwell* myText;
    TevloEngine::SpriteRenderer* myRenderer;
    TevloEngine::Sprite* damageIcon;
    TevloEngine::Sprite* healthIcon;
    TevloEngine::Sprite* manaIcon;
    TevloEngine::Sprite* currencyIcon;
    uint8_t fadeValue;
    bool canFade;
    float gravityValue;
    float maxDownwardSpeed;
    float upwardSpeed;
    bool isFalling;
    ScriptString* writeThis;
    ScriptString* theColor;
    float maxScale;

    void Construct();
    void Start() {}
    void Update();
    void setUpTreasure(ScriptString* treasureType, int32_t value, float startingX, float startingY);
    void fadeSelf() { canFade = true; }
    void killSelf();
    void shrinkSelf();
};
