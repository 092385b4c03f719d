#pragma once
#include <cstdint>
#include <string>
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace TevloEngine
{
struct SpriteRenderer;
struct Sprite;
}

// What the combat classes ask of the scene and of the shared presentation
// classes, in one place: resources, positions, sounds, bars, effects, tweens,
// the screen fade and the scene change.

// A copy of the resource prefab at `path`; null (and an error in the log)
// when the resource folder has no such game object.
TevloEngine::GameObject* InstantiateResource(const char* path);
TevloEngine::Vector3 MainCameraPosition();
TevloEngine::Vector3 PositionOf(TevloEngine::GameObject* object);
void SetPosition(TevloEngine::GameObject* object, TevloEngine::Vector3 position);
void SetScale(TevloEngine::GameObject* object, TevloEngine::Vector3 scale);
TevloEngine::Vector3 ScaleOf(TevloEngine::GameObject* object);
// Plays or stops the audio source of the scene object of that name.
void PlaySceneSound(const char* objectName);
void StopSceneSound(const char* objectName);

// The status bar on `bar` (its statusBarBehavior).
void BarDecrease(TevloEngine::GameObject* bar, int32_t current, int32_t maximum);
void BarIncrease(TevloEngine::GameObject* bar, float current, float maximum);
void BarSetAtPercent(TevloEngine::GameObject* bar, int32_t current, int32_t maximum);
// The bar object of a shield holder (its shieldBehavior.myBar).
TevloEngine::GameObject* ShieldBar(TevloEngine::GameObject* shield);

// A new "spriteEffect" that follows `follow`, mirrored for the enemy side,
// showing the named effect; returns the effect object.
TevloEngine::GameObject* MakeSpriteEffect(TevloEngine::GameObject* follow, bool mirrored, const char* effect);
// The effect's animator plays `state` (layer -1).
void PlayEffectState(TevloEngine::GameObject* effect, const char* state);
void ShowEffect(TevloEngine::GameObject* effect, const char* name);
void StopFollowing(TevloEngine::GameObject* effect);
// Flame and burst particles (particleBehavior).
void ParticlesOn(TevloEngine::GameObject* holder);
void ParticlesOff(TevloEngine::GameObject* holder);
void WinBurstAt(TevloEngine::GameObject* die);
void BloodPath(TevloEngine::GameObject* from, TevloEngine::GameObject* to);

// Tweens of the game's tween kit; a new tween of a kind replaces the
// running one of that kind on the object.
void MoveTo(TevloEngine::GameObject* object, float x, float y, float time, const char* ease);
void ScaleTo(TevloEngine::GameObject* object, TevloEngine::Vector3 scale, float time, const char* ease);
void FadeTo(TevloEngine::GameObject* object, float alpha, float time);
void ShakePosition(TevloEngine::GameObject* object, TevloEngine::Vector3 amount, float time);
void StopShake(TevloEngine::GameObject* object);

// Starts the screen fade of "fadeHolder" in direction `direction` with the
// buttons locked out; returns its fade time.
float StartSceneFade(int32_t direction);
void LoadScene(const char* name);
// The analytics progression event of a failed attempt.
void ReportProgressionFailed(const std::string& level, int32_t score);

// The effect's own picture (the animated child's sprite renderer), or null.
TevloEngine::SpriteRenderer* EffectPicture(TevloEngine::GameObject* effect);
// The effect follows `object` from now on.
void FollowWith(TevloEngine::GameObject* effect, TevloEngine::GameObject* object);
