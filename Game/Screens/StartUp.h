#pragma once
#include <cstdint>
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace Glyx
{
struct Glyphwell;
}
namespace TevloEngine
{
struct Animator;
struct ParticleSystem;
struct Sprite;
struct SpriteRenderer;
} // namespace TevloEngine
struct ScriptImage;

// The game's first scene: frame rate, the ad service, the first-start
// values, the logo placed by the screen's shape, and the base screen 3 s
// later.
struct introBehavior : TevloEngine::MonoBehaviour
{
    TevloEngine::GameObject* vornLogo;

    void Start();
    void setUpUI();
    void beginFade();
    void beginGame();
    // The logo's x for a screen of this width over height.
    static float LogoX(float aspect);
};

// The story before the first run: a chain of timed steps; a tap skips to
// the map.
struct introCutsceneBehavior2 : TevloEngine::MonoBehaviour
{
    TevloEngine::GameObject* thePlayer;
    TevloEngine::GameObject* theEnemy;
    TevloEngine::Animator* playerAnimator;
    TevloEngine::Animator* demonAnimator;
    TevloEngine::GameObject* playerHand;
    TevloEngine::GameObject* demonHand;
    TevloEngine::GameObject* dieOfFate;
    bool onPlayer;
    bool onEnemy;
    bool spinning;
    TevloEngine::ParticleSystem* diceSparkles;
    TevloEngine::ParticleSystem* bossTeleportSparkles;
    TevloEngine::GameObject* topBlackScreen;
    TevloEngine::GameObject* bottomBlackScreen;
    float topBlackScreenYpos;
    float bottomBlackScreenYpos;
    Glyx::Glyphwell* storyText;
    TevloEngine::GameObject* storyTextHolder;
    TevloEngine::SpriteRenderer* theSky;
    TevloEngine::Sprite* blueSky;
    TevloEngine::Sprite* graySky;
    TevloEngine::ParticleSystem* clouds1;
    TevloEngine::ParticleSystem* clouds2;
    TevloEngine::ParticleSystem* clouds1Grey;
    TevloEngine::ParticleSystem* clouds2Grey;
    TevloEngine::GameObject* blueCloudsHolder;
    TevloEngine::GameObject* greyCloudsHolder;
    TevloEngine::Sprite* playerShocked;
    TevloEngine::Sprite* playerNormal;
    TevloEngine::SpriteRenderer* playerHead;
    bool transitionStarted;

    void Construct();
    void Start();
    void Update();
    void moveBlackScreens();
    void movePlayerIn();
    void checkPocketPullDie();
    void growDie();
    void dieOfFateStory();
    void slideInDemon();
    void shakeScreenFromDemonImpact();
    void startDemonGrab();
    void endDemonGrab();
    void demonPocketDice();
    void shrinkDie();
    void startDemonChannel();
    void createBossSpellEffect();
    void darkenWorld();
    void bossFloatThenFlyAway();
    void bossFlewOffScreen();
    void playerBeginTeleport();
    void finishPlayerTeleport();
    void flashScreenForPlayer();
    void textChanged();
    void hideText();
    void startFade();
    void switchToLevel1();
    void Say(const char* line);
};

void RegisterStartUpClasses(ScriptImage* image);
