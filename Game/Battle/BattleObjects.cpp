#include "Game/Battle/BattleObjects.h"
#include <cstring>
#include <limits>
#include "Game/Battle/BattleText.h"
#include "Game/Battle/characterBehavior.h"
#include "Game/GameAssembly.h"
#include "Libraries/Tween/Tween.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/AnimatorApi.h"
#include "ScriptApi/ApplicationApi.h"
#include "ScriptApi/AudioApi.h"
#include "ScriptApi/CameraScriptClasses.h"
#include "ScriptApi/RendererScriptClasses.h"

using namespace TevloEngine;
using namespace GameText;

namespace
{
// The presentation classes (bars, effects, particles, the fade) belong to
// the game's screens group; the combat code reaches them by class and
// member name, as the scene's data names them.
ScriptClass* GameClass(const char* name)
{
    ScriptClass* klass = ScriptClassFromName(ScriptImageFind(kGameAssembly), "", name);
    if (klass == nullptr)
        ScriptRaiseCorlib("System", "TypeLoadException", (std::string("Could not load type '") + name + "'.").c_str());
    return klass;
}

ScriptObject* ComponentOf(GameObject* object, const char* className)
{
    ScriptClass* klass = GameClass(className);
    ScriptObject* component = AsClassOrNull(ScriptNullCheck(object)->GetComponent(TypeObjectOfClass(klass)), klass);
    return ScriptNullCheck(component);
}

void Call(ScriptObject* target, const char* method, int count, void** args)
{
    const ScriptMethod* m = ScriptClassFindMethod(target->klass, method, count, kScriptFindInstance);
    if (m == nullptr)
        ScriptRaiseCorlib("System", "MissingMethodException", (std::string("Method not found: ") + method).c_str());
    ScriptObject* exception = nullptr;
    ScriptRuntimeInvoke(m, target, args, &exception);
    if (exception != nullptr)
        ScriptRaise(exception);
}

template<class T>
T* FieldOf(ScriptObject* target, const char* name)
{
    for (ScriptClass* k = target->klass; k != nullptr; k = k->parent)
        for (ScriptField* field : k->fields)
            if (std::strcmp(field->name.c_str(), name) == 0)
                return reinterpret_cast<T*>(reinterpret_cast<char*>(target) + field->offset);
    ScriptRaiseCorlib("System", "MissingFieldException", (std::string("Field not found: ") + name).c_str());
}

AudioSource* SoundOf(const char* objectName)
{
    GameObject* holder = ScriptNullCheck(GameObject::Find(S(objectName)));
    return static_cast<AudioSource*>(ScriptNullCheck(holder->get_audio()));
}

TweenKit::TweenOptions Options(float time, const char* ease)
{
    TweenKit::TweenOptions options;
    options.time = time;
    options.ease = TweenKit::EaseFromName(ease != nullptr ? ease : "");
    return options;
}
} // namespace

GameObject* InstantiateResource(const char* path)
{
    Object* prefab = Resources::Load(S(path), TypeOf<GameObject>());
    return static_cast<GameObject*>(AsClassOrNull(Object::Instantiate(prefab), ScriptClassSlot<GameObject>::klass));
}

Vector3 MainCameraPosition() { return ScriptNullCheck(Camera::get_main())->get_transform()->get_position(); }
Vector3 PositionOf(GameObject* object) { return ScriptNullCheck(object)->get_transform()->get_position(); }
void SetPosition(GameObject* object, Vector3 position) { ScriptNullCheck(object)->get_transform()->set_position(position); }
void SetScale(GameObject* object, Vector3 scale) { ScriptNullCheck(object)->get_transform()->set_localScale(scale); }
Vector3 ScaleOf(GameObject* object) { return ScriptNullCheck(object)->get_transform()->get_localScale(); }

void PlaySceneSound(const char* objectName) { SoundOf(objectName)->Play(); }
void StopSceneSound(const char* objectName) { SoundOf(objectName)->Stop(); }

void BarDecrease(GameObject* bar, int32_t current, int32_t maximum)
{
    void* args[] = {&current, &maximum};
    Call(ComponentOf(bar, "statusBarBehavior"), "decreaseBarPercentage", 2, args);
}
void BarIncrease(GameObject* bar, float current, float maximum)
{
    void* args[] = {&current, &maximum};
    Call(ComponentOf(bar, "statusBarBehavior"), "increaseBarPercentage", 2, args);
}
void BarSetAtPercent(GameObject* bar, int32_t current, int32_t maximum)
{
    void* args[] = {&current, &maximum};
    Call(ComponentOf(bar, "statusBarBehavior"), "setAtPercent", 2, args);
}

GameObject* ShieldBar(GameObject* shield)
{
    return ScriptNullCheck(ScriptNullCheck(ScriptNullCheck(shield)->GetComponent<shieldBehavior>())->myBar);
}

GameObject* MakeSpriteEffect(GameObject* follow, bool mirrored, const char* effect)
{
    GameObject* made = ScriptNullCheck(InstantiateResource("spriteEffect"));
    if (follow != nullptr)
        FollowWith(made, follow);
    if (mirrored)
        Call(ComponentOf(made, "spriteEffectBehavior"), "setAsBad", 0, nullptr);
    if (effect != nullptr)
        ShowEffect(made, effect);
    return made;
}

void FollowWith(GameObject* effect, GameObject* object)
{
    void* args[] = {object};
    Call(ComponentOf(effect, "spriteEffectBehavior"), "followThis", 1, args);
}

void ShowEffect(GameObject* effect, const char* name)
{
    void* args[] = {S(name)};
    Call(ComponentOf(effect, "spriteEffectBehavior"), "setMySprites", 1, args);
}

void PlayEffectState(GameObject* effect, const char* state)
{
    Animator* animator = *FieldOf<Animator*>(ComponentOf(effect, "spriteEffectBehavior"), "myAnimator");
    ScriptNullCheck(animator)->PlayName(S(state), -1, -std::numeric_limits<float>::infinity());
}

void StopFollowing(GameObject* effect) { *FieldOf<bool>(ComponentOf(effect, "spriteEffectBehavior"), "followPoint") = false; }

SpriteRenderer* EffectPicture(GameObject* effect)
{
    Animator* animator = *FieldOf<Animator*>(ComponentOf(effect, "spriteEffectBehavior"), "myAnimator");
    if (!Object::op_Implicit(animator))
        return nullptr;
    return animator->get_gameObject()->GetComponent<SpriteRenderer>();
}

void ParticlesOn(GameObject* holder) { Call(ComponentOf(holder, "particleBehavior"), "turnOn", 0, nullptr); }
void ParticlesOff(GameObject* holder) { Call(ComponentOf(holder, "particleBehavior"), "turnOff", 0, nullptr); }

void WinBurstAt(GameObject* die)
{
    const Vector3 here = PositionOf(die);
    GameObject* burst = ScriptNullCheck(InstantiateResource("diceWinExplosion"));
    SetPosition(burst, Vector3{here.x, here.y, PositionOf(burst).z});
    ScriptObject* particles = ComponentOf(burst, "particleBehavior");
    SpriteRenderer* picture = ScriptNullCheck(die->GetComponent<SpriteRenderer>());
    int32_t order = -5;
    void* layer[] = {picture->get_sortingLayerName(), &order};
    Call(particles, "setLayer", 2, layer);
    static_cast<MonoBehaviour*>(particles)->Invoke(S("killMe"), 2.0f);
    Call(particles, "activateMe", 0, nullptr);
}

void BloodPath(GameObject* from, GameObject* to)
{
    GameObject* blood = ScriptNullCheck(InstantiateResource("bloodObject"));
    void* args[] = {from, to};
    Call(ComponentOf(blood, "bloodParticleBehavior"), "createPathAndMove", 2, args);
}

void MoveTo(GameObject* object, float x, float y, float time, const char* ease)
{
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

float StartSceneFade(int32_t direction)
{
    ScriptObject* fade = ComponentOf(GameObject::Find(S("fadeHolder")), "Fading");
    *FieldOf<bool>(fade, "actionsLockedOut") = true;
    *FieldOf<int32_t>(fade, "fadeDir") = direction;
    return *FieldOf<float>(fade, "fadeSpeed");
}

void LoadScene(const char* name) { Application::LoadLevel(S(name)); }

void ReportProgressionFailed(const std::string& level, int32_t score)
{
    Print("analytics progression fail " + level + " none none " + Int(score));
}
