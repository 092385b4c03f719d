#pragma once
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace TevloEngine
{
struct SpriteRenderer;
struct Sprite;
struct ParticleSystem;
struct Animator;
}

// A battle figure: the player's mage or an enemy. Plays its animator states
// on request, dresses the player in the equipped items and runs a boss's
// death charge.
struct characterBehavior : TevloEngine::MonoBehaviour
{
    TevloEngine::GameObject* castPoint;
    TevloEngine::SpriteRenderer* hood;
    TevloEngine::SpriteRenderer* upperBody;
    TevloEngine::SpriteRenderer* lowerBody;
    TevloEngine::SpriteRenderer* staff;
    TevloEngine::Sprite* mageHood;
    TevloEngine::Sprite* defenderHood;
    TevloEngine::Sprite* chargerHood;
    TevloEngine::Sprite* medicHood;
    TevloEngine::Sprite* attackerHood;
    TevloEngine::Sprite* nullHood;
    TevloEngine::Sprite* mageUpper;
    TevloEngine::Sprite* defenderUpper;
    TevloEngine::Sprite* chargerUpper;
    TevloEngine::Sprite* medicUpper;
    TevloEngine::Sprite* attackerUpper;
    TevloEngine::Sprite* nullUpper;
    TevloEngine::Sprite* mageLower;
    TevloEngine::Sprite* defenderLower;
    TevloEngine::Sprite* chargerLower;
    TevloEngine::Sprite* medicLower;
    TevloEngine::Sprite* attackerLower;
    TevloEngine::Sprite* nullLower;
    TevloEngine::Sprite* mageStaff;
    TevloEngine::Sprite* casterStaff;
    TevloEngine::Sprite* brawlerStaff;
    TevloEngine::Sprite* deflectingStaff;
    TevloEngine::Sprite* rollerStaff;
    TevloEngine::GameObject* bossChargeDeathChargeHolder;
    TevloEngine::ParticleSystem* bossChargeDeathChargeUp1;
    TevloEngine::ParticleSystem* bossChargeDeathChargeUp2;
    TevloEngine::ParticleSystem* bossChargeDeathChargeUp3;
    TevloEngine::GameObject* mapCounterpart;
    TevloEngine::Animator* myAnimator;

    void Start();
    void playCast1();
    void playCast2();
    void playFinishCast1();
    void playCastDice();
    void playHurt();
    void lastBossKilled();
    void playIdle();
    void setVisuals(ScriptString* weaponName, ScriptString* hoodName, ScriptString* robeName);
    void beginBossDeathCharge();
    void killBossCharge();
};

// Receivers of the figure's animation events; they do nothing.
struct characterAnimationHelper : TevloEngine::MonoBehaviour
{
    TevloEngine::SpriteRenderer* leftHandRenderer;
    TevloEngine::SpriteRenderer* weaponRenderer;

    void Start() {}
    void Update() {}
    void placeWeaponBehindBody() {}
    void placeWeaponInFrontOfBody() {}
};

// The fireball or ice shard of a fire or ice cast: only a picture that flies.
struct projectileBehavior : TevloEngine::MonoBehaviour
{
    TevloEngine::Sprite* fball1;
    TevloEngine::Sprite* fball2;
    TevloEngine::Sprite* ice1;
    TevloEngine::Sprite* ice2;

    void fireProjectile(TevloEngine::GameObject* startPoint, bool isGood, ScriptString* whatSpell);
    void killMe();
};

// The holder of a shield bar.
struct shieldBehavior : TevloEngine::MonoBehaviour
{
    TevloEngine::GameObject* myBar;

    void Start() {}
    void Update() {}
};
