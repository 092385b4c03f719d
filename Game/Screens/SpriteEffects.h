#pragma once
#include <cstdint>
#include "ScriptApi/Animation/AnimatorApi.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

struct ScriptImage;

// The frame sets of the sprite effect, four frames each, in their serialized
// order; the lightning cast has six and comes last.
#define GAME_SPRITE_EFFECT_FRAME_SETS(X) \
    X(fireCharge) X(fireExplosion) X(attackUpCharge) X(attackUpSpell) X(reflectCharge) X(reflectSpell) X(shieldCharge) \
    X(shieldSpell) X(healCharge) X(healSpell) X(iceCharge) X(iceExplosion) X(vampCharge) X(vampExplosion) \
    X(lightningCharge) X(rollUpCharge) X(rollUpSpell) X(critCharge) X(critGrow) X(critSpi) X(normalImpact) X(critImpact)

#define GAME_FOUR_FRAMES(set) TevloEngine::Sprite* set##1; TevloEngine::Sprite* set##2; TevloEngine::Sprite* set##3; TevloEngine::Sprite* set##4;

// A short sprite animation chosen by effect name (impacts, charges, casts,
// explosions, the critical-hit blades): the user makes it from the resource
// "spriteEffect", may tell it to follow an object and to face the enemy
// side, and names the effect; the animated child's clip events switch the
// frames and end the effect.
struct spriteEffectBehavior : TevloEngine::MonoBehaviour
{
    TevloEngine::Animator* myAnimator;
    TevloEngine::SpriteRenderer* mySpriteRenderer;
    bool followPoint;
    TevloEngine::GameObject* followThisObject;
    float flipMultiplier;
    TevloEngine::Sprite* sprite1;
    TevloEngine::Sprite* sprite2;
    TevloEngine::Sprite* sprite3;
    TevloEngine::Sprite* sprite4;
    TevloEngine::Sprite* sprite5;
    TevloEngine::Sprite* sprite6;
    GAME_SPRITE_EFFECT_FRAME_SETS(GAME_FOUR_FRAMES)
    TevloEngine::Sprite* lightningSpell1;
    TevloEngine::Sprite* lightningSpell2;
    TevloEngine::Sprite* lightningSpell3;
    TevloEngine::Sprite* lightningSpell4;
    TevloEngine::Sprite* lightningSpell5;
    TevloEngine::Sprite* lightningSpell6;

    void Construct();
    void setMySprites(ScriptString* whatIsTheAnimation);
    void followThis(TevloEngine::GameObject* followMe);
    void setAsBad();
    void switchToSprite1() { ShowFrame(1); }
    void switchToSprite2() { ShowFrame(2); }
    void switchToSprite3() { ShowFrame(3); }
    void switchToSprite4() { ShowFrame(4); }
    void switchToSprite5() { ShowFrame(5); }
    void switchToSprite6() { ShowFrame(6); }
    void killMe();
    void Start();
    void Update();

    void FetchRenderer();
    void ShowFrame(int frame);
};

#undef GAME_FOUR_FRAMES

// The animated child of a sprite effect: the receiver of its clip events.
struct spriteAnimatorBehavior : TevloEngine::MonoBehaviour
{
    spriteEffectBehavior* mySpriteScript;

    void switchToSprite1();
    void switchToSprite2();
    void switchToSprite3();
    void switchToSprite4();
    void switchToSprite5();
    void switchToSprite6();
    void killMe();
    void Start() {}
    void Update() {}
};

// A bar of two stacked bars scaled along x: the main bar shows the amount at
// once, the change bar trails behind it.
struct statusBarBehavior : TevloEngine::MonoBehaviour
{
    TevloEngine::GameObject* mainBar;
    TevloEngine::GameObject* changeBar;
    float barPercentage;
    float tweenTime;

    void Construct();
    void setAtPercent(int32_t currentAmount, int32_t maxAmount);
    void decreaseBarPercentage(int32_t currentAmount, int32_t maxAmount);
    void increaseBarPercentage(float currentAmount, float maxAmount);
    void Start() {}
    void Update() {}
};

// The shown fraction: current / max, and 0 for a maximum of 0 or less (or a
// quotient that is no number), so a bar never gets a NaN or infinite scale.
float StatusBarFraction(float currentAmount, float maxAmount);

// The rows of the effect table, for tests and for the content that must
// carry every frame set.
struct SpriteEffectRow
{
    const char* name;
    const char* frameSet; // the fields frameSet1 ... frameSetN, e.g. "fireCharge"
    int frameCount;
    const char* state;
    const char* sortingLayer; // empty: unchanged
    const char* sound; // empty: silent
};
extern const SpriteEffectRow kSpriteEffectRows[24];

void RegisterSpriteEffectClasses(ScriptImage* image);
