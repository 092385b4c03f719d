#pragma once
#include <cstdint>
#include "ScriptApi/Rendering/MaterialScriptClasses.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace Glyx
{
struct Glyphwell;
}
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

// Keeps a piece of the screen's furniture inside a view narrower than the
// 16:9 one the screens are laid out for (4:3 shows three quarters of its
// width), as the front end's logo keeps its distance to the edge at every
// shape. By `anchorRule`:
//   0 (spread): the local x is the 16:9 one times the share of the 16:9
//     width the view shows, so a row spread over the view stays spread and
//     in order;
//   1 (stretch): as spread, and the local x scale shrinks by the same share
//     (a band under such a row);
//   2 (edge): the local x keeps its distance to the nearer side of the view;
//   3 (inside): the object's world x keeps its `halfWidth` inside the view,
//     wherever the game puts it (a bubble over a figure near the edge).
// A view as wide as 16:9 or wider keeps the 16:9 places. The parent of a
// rule 0 to 2 object is centred on the view.
struct viewAnchorBehavior : TevloEngine::MonoBehaviour
{
    int32_t anchorRule;
    float designX;
    float designScaleX;
    float halfWidth;

    void LateUpdate();
    // The share of the 16:9 view's width `aspect` shows, at most 1.
    static float WidthShare(float aspect);
    // The local x (or x scale) of a rule 0 to 2 object at that share, for a
    // view half `viewHalfWidth` wide.
    static float PlacedX(int32_t rule, float designX, float share, float viewHalfWidth);
};

// An icon that stands for the number of a text, or the plate under a text:
// shown only while the text has something to say. With a `fitPadding` above
// 0 the sprite is a plate whose width follows the text's, that much wider
// (world units), so that the words read on it over any colour behind.
struct textIconBehavior : TevloEngine::MonoBehaviour
{
    Glyx::Glyphwell* forText;
    float fitPadding;

    void LateUpdate();
};
