/*
 * Gives the battle code plain functions over the script engine, so callers work with game objects
 * and C strings and not with components. Most functions fetch a behaviour or transform from the
 * object they are given, check it for null and forward one call. Objects made from resources start
 * in InstantiateResource, and the effect, burst and blood helpers then configure the copy. No
 * state is kept here: what changes lives in the scene objects and their scripts.
 */
#include "Game/Battle/BattleObjects.h"
#include <limits>
#include "Game/Battle/BattleText.h"
#include "Game/Battle/characterBehavior.h"
#include "Game/Screens/Fading.h"
#include "Game/Screens/GameServices.h"
#include "Game/Screens/PresentationBehaviours.h"
#include "Game/Screens/SpriteEffects.h"
#include "Libraries/Tween/Tween.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Animation/AnimatorApi.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Audio/AudioApi.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"

using namespace TevloEngine;
using namespace GameText;

namespace
{
// Checks the object and then the component found on it, so a missing behaviour stops here and not
// at some later use of a null pointer.
template<class T>
T* ScriptOf(GameObject* object) { return ScriptNullCheck(ScriptNullCheck(object)->GetComponent<T>()); }

// A scene without the named sound object stays silent, as the effects do.
AudioSource* SoundOf(const char* objectName)
{
    GameObject* holder = GameObject::Find(S(objectName));
    // A missing holder is tested before its component is asked for, because GetComponent needs an
    // object. Callers get null both for a missing object and for one without an audio source.
    if (!Object::op_Implicit(holder))
        return nullptr;
    return holder->GetComponent<AudioSource>();
}

TweenKit::TweenOptions Options(float time, const char* ease)
{
    TweenKit::TweenOptions options;
    options.time = time;
    // A null ease is accepted and passed on as an empty name; FadeTo and ShakePosition depend on
    // this, as they have no ease of their own.
    options.ease = TweenKit::EaseFromName(ease != nullptr ? ease : "");
    return options;
}
} // namespace

GameObject* InstantiateResource(const char* path)
{
    Object* prefab = Resources::Load(S(path), TypeOf<GameObject>());
    // The cast checks the class of the copy, so a resource of another kind comes back as null.
    // Callers here wrap the result in ScriptNullCheck before using it.
    return static_cast<GameObject*>(AsClassOrNull(Object::Instantiate(prefab), ScriptClassSlot<GameObject>::klass));
}

Vector3 MainCameraPosition() { return ScriptNullCheck(Camera::get_main())->get_transform()->get_position(); }
Vector3 PositionOf(GameObject* object) { return ScriptNullCheck(object)->get_transform()->get_position(); }
void SetPosition(GameObject* object, Vector3 position) { ScriptNullCheck(object)->get_transform()->set_position(position); }
void SetScale(GameObject* object, Vector3 scale) { ScriptNullCheck(object)->get_transform()->set_localScale(scale); }
Vector3 ScaleOf(GameObject* object) { return ScriptNullCheck(object)->get_transform()->get_localScale(); }

void PlaySceneSound(const char* objectName)
{
    if (AudioSource* source = SoundOf(objectName))
        source->Play();
}
void StopSceneSound(const char* objectName)
{
    if (AudioSource* source = SoundOf(objectName))
        source->Stop();
}

void BarDecrease(GameObject* bar, int32_t current, int32_t maximum) { ScriptOf<statusBarBehavior>(bar)->decreaseBarPercentage(current, maximum); }
void BarIncrease(GameObject* bar, float current, float maximum) { ScriptOf<statusBarBehavior>(bar)->increaseBarPercentage(current, maximum); }
void BarSetAtPercent(GameObject* bar, int32_t current, int32_t maximum) { ScriptOf<statusBarBehavior>(bar)->setAtPercent(current, maximum); }

GameObject* ShieldBar(GameObject* shield)
{
    return ScriptNullCheck(ScriptNullCheck(ScriptNullCheck(shield)->GetComponent<shieldBehavior>())->myBar);
}

GameObject* MakeSpriteEffect(GameObject* follow, bool mirrored, const char* effect)
{
    GameObject* made = ScriptNullCheck(InstantiateResource("spriteEffect"));
    // Following is optional: with a null object the effect stays where the prefab placed it.
    if (follow != nullptr)
        FollowWith(made, follow);
    if (mirrored)
        ScriptOf<spriteEffectBehavior>(made)->setAsBad();
    if (effect != nullptr)
        ShowEffect(made, effect);
    return made;
}

void FollowWith(GameObject* effect, GameObject* object)
{
    ScriptOf<spriteEffectBehavior>(effect)->followThis(object);
}

void ShowEffect(GameObject* effect, const char* name)
{
    ScriptOf<spriteEffectBehavior>(effect)->setMySprites(S(name));
}

void PlayEffectState(GameObject* effect, const char* state)
{
    // The checks cover the behaviour and its animator, so unlike EffectPicture this call needs
    // both to be present.
    ScriptNullCheck(ScriptOf<spriteEffectBehavior>(effect)->myAnimator)->PlayName(S(state), -1, -std::numeric_limits<float>::infinity());
}

void StopFollowing(GameObject* effect) { ScriptOf<spriteEffectBehavior>(effect)->followPoint = false; }

SpriteRenderer* EffectPicture(GameObject* effect)
{
    Animator* animator = ScriptOf<spriteEffectBehavior>(effect)->myAnimator;
    // Only a missing animator or renderer gives null; an effect without its spriteEffectBehavior
    // still fails the check above.
    if (!Object::op_Implicit(animator))
        return nullptr;
    // The renderer is looked up on the animator's own object, which may differ from the effect
    // object passed in.
    return animator->get_gameObject()->GetComponent<SpriteRenderer>();
}

void ParticlesOn(GameObject* holder) { ScriptOf<particleBehavior>(holder)->turnOn(); }
void ParticlesOff(GameObject* holder) { ScriptOf<particleBehavior>(holder)->turnOff(); }

void WinBurstAt(GameObject* die)
{
    const Vector3 here = PositionOf(die);
    GameObject* burst = ScriptNullCheck(InstantiateResource("diceWinExplosion"));
    // Takes x and y from the die but keeps the burst's own z, so the prefab decides its depth. A
    // die at (2, 3) and a prefab at z -4 give (2, 3, -4).
    SetPosition(burst, Vector3{here.x, here.y, PositionOf(burst).z});
    particleBehavior* particles = ScriptOf<particleBehavior>(burst);
    SpriteRenderer* picture = ScriptNullCheck(die->GetComponent<SpriteRenderer>());
    // The burst joins the sorting layer the die is drawn in, so the die must have a sprite
    // renderer.
    particles->setLayer(picture->get_sortingLayerName(), -5);
    // Schedules the burst's own clean-up after two seconds; the caller gets no handle and has
    // nothing to destroy.
    particles->Invoke(S("killMe"), 2.0f);
    particles->activateMe();
}

void BloodPath(GameObject* from, GameObject* to)
{
    GameObject* blood = ScriptNullCheck(InstantiateResource("bloodObject"));
    ScriptOf<bloodParticleBehavior>(blood)->createPathAndMove(from, to);
}

void MoveTo(GameObject* object, float x, float y, float time, const char* ease)
{
    // The z of 0 is a filler, since kMoveXY names x and y as the axes to move.
    TweenKit::MoveTo(ScriptNullCheck(object), Vector3{x, y, 0.0f}, TweenKit::kMoveXY, Options(time, ease));
}
void ScaleTo(GameObject* object, Vector3 scale, float time, const char* ease)
{
    TweenKit::ScaleTo(ScriptNullCheck(object), scale, Options(time, ease));
}
void FadeTo(GameObject* object, float alpha, float time) { TweenKit::FadeTo(ScriptNullCheck(object), alpha, Options(time, nullptr)); }
void ShakePosition(GameObject* object, Vector3 amount, float time)
{
    TweenKit::ShakePosition(ScriptNullCheck(object), amount, Options(time, nullptr));
}
void StopShake(GameObject* object) { TweenKit::StopTween(ScriptNullCheck(object), TweenKit::TweenKind::Shake); }

float StartSceneFade(int32_t direction)
{
    Fading* fade = ScriptOf<Fading>(GameObject::Find(S("fadeHolder")));
    // The lock is set here and not released here, so whoever starts a fade must expect the actions
    // to stay locked on return.
    fade->actionsLockedOut = true;
    fade->fadeDir = direction;
    // Returns at once, while the fade has just been set going; a caller that wants to change scene
    // afterwards has to wait by itself.
    return fade->fadeSpeed;
}

void LoadScene(const char* name) { Application::LoadLevel(S(name)); }

void ReportProgressionFailed(const std::string& level, int32_t score)
{
    // The level name fills the first progression step, and "none" takes the place of the two finer
    // steps.
    GameServices::ProgressionEvent(GameServices::ProgressionStatus::Fail, level, "none", "none", score);
}
