#pragma once
#include <cstdint>
#include <string>
#include "Libraries/Tween/Ease.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

struct ScriptImage;
struct ScriptClass;

// Tweens of a game object's position, scale, rotation and opacity, told by
// target value, duration, delay, ease and an optional completion method.
//
// Each object has one tween of each kind at a time: a new tween of a kind
// replaces the running one of that kind (from where the object is now),
// while tweens of other kinds go on. A tween takes its start value when its
// delay has passed. A tween without time or delay lands at once, in the
// call. The completion method is sent by name to the tweened object, to
// every script on it that has it, after the tween's last step.
//
// The tweens are stepped by a `TweenKit.TweenRunner` component that the
// first tween adds to the object, once a frame by the frame time.
namespace TweenKit
{
enum class TweenKind : int32_t
{
    Move = 0, // moves of x, y, both, all axes, or along a path
    Scale,
    Rotate,
    Fade,
    Shake,
};
constexpr int kTweenKindCount = 5;

struct TweenOptions
{
    float time = 1.0f;
    float delay = 0.0f;
    Ease ease = Ease::Default;
    std::string onComplete; // empty: no completion call
};

// Which axes a move changes; the others keep whatever the object has.
enum MoveAxes : uint32_t
{
    kMoveX = 1,
    kMoveY = 2,
    kMoveZ = 4,
    kMoveXY = kMoveX | kMoveY,
    kMoveAll = kMoveX | kMoveY | kMoveZ,
};

// World position: the axes named move to `to`.
void MoveTo(TevloEngine::GameObject* target, TevloEngine::Vector3 to, uint32_t axes, const TweenOptions& options);
// World position through three points, on a smooth curve that passes
// through the middle one; the object jumps to the first when it starts.
void MoveAlongPath(TevloEngine::GameObject* target, const TevloEngine::Vector3 (&points)[3], const TweenOptions& options);
// Local scale.
void ScaleTo(TevloEngine::GameObject* target, TevloEngine::Vector3 to, const TweenOptions& options);
// Local Euler angles, each axis by the shorter way round.
void RotateTo(TevloEngine::GameObject* target, TevloEngine::Vector3 eulerTo, const TweenOptions& options);
// The alpha of every sprite and text in the object's hierarchy (inactive
// ones too), each from its own alpha.
void FadeTo(TevloEngine::GameObject* target, float alpha, const TweenOptions& options);
// Shakes the world position by up to `amount` per axis, less and less, and
// puts the object back where the shake started when it ends (or when a new
// shake replaces it).
void ShakePosition(TevloEngine::GameObject* target, TevloEngine::Vector3 amount, const TweenOptions& options);

// Ends the kind's tween on the object where it stands, without its
// completion method; a shake first gives the object back its start.
void StopTween(TevloEngine::GameObject* target, TweenKind kind);

// Whether a tween of the kind runs (or waits for its delay) on the object.
bool IsTweening(TevloEngine::GameObject* target, TweenKind kind);
// One step of the object's tweens by `deltaTime` seconds: the runner's
// Update, and the tests' clock.
void StepTweens(TevloEngine::GameObject* target, float deltaTime);

// A component class whose alpha the fade changes, with its alpha access (0 to 1).
struct FadeTarget
{
    ScriptClass* klass;
    float (*getAlpha)(TevloEngine::Component* component);
    void (*setAlpha)(TevloEngine::Component* component, float alpha);
};
// Sprite renderers are faded from the start; a text library adds its text
// component. A class added twice is kept once.
void AddFadeTarget(const FadeTarget& target);

// Registers `TweenKit.TweenRunner` into the image of the assembly that uses
// the kit.
void RegisterTweenClasses(ScriptImage* image);
} // namespace TweenKit
