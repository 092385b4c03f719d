#pragma once
#include <cstdint>
#include "ScriptApi/Rendering/MaterialScriptClasses.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

struct ScriptImage;

// A flash over the screen (or, as the black screen, a black panel opening
// from a line) that fades and removes itself.
struct screenFlashScript : TevloEngine::MonoBehaviour
{
    bool isBlackScreen;

    void Start();
    void fadeThenKill();
    void killMe();
};

// A trail of particles flying along an arc from one character to another.
struct bloodParticleBehavior : TevloEngine::MonoBehaviour
{
    void createPathAndMove(TevloEngine::GameObject* from, TevloEngine::GameObject* to);
    void stopEmitting();
    void killSelf();
};

// Switches a particle system on and off and puts its renderer on a sorting layer.
struct particleBehavior : TevloEngine::MonoBehaviour
{
    ScriptString* theSortingLayerName;
    int32_t theSortingOrder;

    void Construct();
    void Start();
    void turnOn();
    void turnOff();
    void activateMe();
    void setLayer(ScriptString* layerName, int32_t order);
    void playThenDie();
    void killMe();
    void ApplyLayer();
};

// The one selection marker of a list: selecting an entry moves the marker
// from the selected entry of the same tag to this one.
struct selectionFollowerBehavior : TevloEngine::MonoBehaviour
{
    TevloEngine::GameObject* selectedIcon;
    bool selected;

    void Update();
    void select();
    void deSelect();
};

// Marks the marker object made from the resource "selector".
struct selectorBehavior : TevloEngine::MonoBehaviour
{
    void killMe();
};

// A background whose texture scrolls horizontally and wraps.
struct Parallax : TevloEngine::MonoBehaviour
{
    float ScrollSpeed;
    float MinimumSpeed;
    ScriptString* SortingLayerName;
    int32_t SortingOrder;
    float timeModifier;
    TevloEngine::Material* mat;
    float offset;

    void Construct();
    void Awake();
    void Update();
    void SetModifier(float modifier) { timeModifier = modifier; }
    // One scroll step: offset = (offset + MinimumSpeed × deltaTime) mod 1,
    // the remainder keeping the sign of the sum.
    void Scroll(float deltaTime);
};

struct characterBehavior;

// The final boss's death, driven by its "defeated" clip: the charge starts
// with its sound, then the explosion ends it (the boss leaves the die of
// fate behind).
struct bossDeathBehavior : TevloEngine::MonoBehaviour
{
    characterBehavior* theBossScript;

    void startCharge();
    void explode();
};

// A component without behaviour.
struct NewBehaviourScript : TevloEngine::MonoBehaviour
{
    void Start() {}
    void Update() {}
};

void RegisterPresentationClasses(ScriptImage* image);
