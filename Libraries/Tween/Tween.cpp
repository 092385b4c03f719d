/*
 * Animates position, scale, rotation, alpha and shakes, with one slot per kind for each object.
 * The public calls fill a Slot and pass it to Start, which overwrites the object's slot of that
 * kind and makes sure a TweenRunner is attached. Each Update of the runner goes through StepTweens
 * to Advance, which waits out the delay, has StartValues read the starting state and lets Apply
 * write the eased value. The state sits in a map keyed by instance ID until the runner's OnDestroy
 * erases it.
 */
#include "Libraries/Tween/Tween.h"
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"

namespace TweenKit
{
using TevloEngine::Component;
using TevloEngine::GameObject;
using TevloEngine::Vector3;

// The component that steps an object's tweens; its state is kept natively
// by the object's instance ID, so no managed pointer lives outside the
// collected heap.
struct TweenRunner : TevloEngine::MonoBehaviour
{
    void Update();
    void OnDestroy();
};

namespace
{
// One tween of one kind. An active slot that is not started is still in its delay and has no valid
// from yet. For a shake, to holds the amplitude per axis instead of a destination.
struct Slot
{
    bool active = false;
    bool started = false;
    float delay = 0.0f;
    float elapsed = 0.0f;
    float duration = 0.0f;
    Ease ease = Ease::Default;
    std::string onComplete;
    uint32_t axes = kMoveAll;
    bool path = false;
    Vector3 from{};
    Vector3 to{};
    Vector3 points[3]{};
    float toAlpha = 0.0f;
};

struct ObjectTweens
{
    // Indexed by int(kind), so the kinds must be numbered from 0 up to kTweenKindCount - 1.
    Slot slots[kTweenKindCount];
    // The alpha each faded component had when the fade started.
    std::unordered_map<int32_t, float> fadeFrom;
    // Zero means not seeded yet; Start fills it before a shake can draw from it.
    uint32_t shakeSeed = 0;
};

std::unordered_map<int32_t, ObjectTweens>& Tweens()
{
    static std::unordered_map<int32_t, ObjectTweens> tweens;
    return tweens;
}

std::vector<FadeTarget>& FadeTargets()
{
    static std::vector<FadeTarget> targets;
    return targets;
}

float SpriteAlpha(Component* component)
{
    return static_cast<TevloEngine::SpriteRenderer*>(component)->get_color().a;
}

void SetSpriteAlpha(Component* component, float alpha)
{
    auto* renderer = static_cast<TevloEngine::SpriteRenderer*>(component);
    TevloEngine::Color color = renderer->get_color();
    color.a = alpha;
    renderer->set_color(color);
}

// Runs before each pass over the faded components. AddFadeTarget ignores a class it already has,
// and also a null one, so a pass made before the class slot is filled adds nothing and a later
// pass tries again.
void EnsureSpriteFadeTarget()
{
    AddFadeTarget({ScriptClassSlot<TevloEngine::SpriteRenderer>::klass, &SpriteAlpha, &SetSpriteAlpha});
}

Vector3 Lerp(Vector3 a, Vector3 b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// Catmull-Rom through the three points, the ends continued straight.
Vector3 PathPoint(const Vector3 (&p)[3], float t)
{
    // The outer control points mirror the inner neighbour: for (0,0), (1,2), (2,0) they are
    // (-1,-2) and (3,-2).
    const Vector3 before{2 * p[0].x - p[1].x, 2 * p[0].y - p[1].y, 2 * p[0].z - p[1].z};
    const Vector3 after{2 * p[2].x - p[1].x, 2 * p[2].y - p[1].y, 2 * p[2].z - p[1].z};
    const Vector3 controls[4] = {before, p[0], p[1], p[2]};
    const Vector3 controlsEnd[4] = {p[0], p[1], p[2], after};
    // Each segment takes half of the time. At t = 0.5 u is 1, which selects the second segment
    // with s = 0 and so gives the middle point. An overshooting ease takes s outside 0 to 1 and
    // the curve simply runs on.
    const float u = t * 2.0f;
    const int segment = u < 1.0f ? 0 : 1;
    const Vector3* c = segment == 0 ? controls : controlsEnd;
    const float s = u - float(segment);
    auto axis = [s](float a, float b, float cc, float d) {
        return 0.5f * ((2 * b) + (-a + cc) * s + (2 * a - 5 * b + 4 * cc - d) * s * s + (-a + 3 * b - 3 * cc + d) * s * s * s);
    };
    return {axis(c[0].x, c[1].x, c[2].x, c[3].x), axis(c[0].y, c[1].y, c[2].y, c[3].y), axis(c[0].z, c[1].z, c[2].z, c[3].z)};
}

float ShortestAngle(float from, float to)
{
    // fmod keeps the sign of the difference, so both corrections are needed to bring it into -180
    // to 180. From 350 to 10 the difference of -340 becomes 20.
    float delta = std::fmod(to - from, 360.0f);
    if (delta > 180.0f)
        delta -= 360.0f;
    if (delta < -180.0f)
        delta += 360.0f;
    return delta;
}

// The object's components that the fade changes, with their target record.
template<class F>
void ForEachFaded(GameObject* target, F&& visit)
{
    // Done here so that sprites fade even if nobody has registered a target.
    EnsureSpriteFadeTarget();
    auto* list = static_cast<ScriptListOf<Component*>*>(ScriptCollectionNew(ScriptTypeOf<ScriptListOf<Component*>*>::Resolve()));
    if (list == nullptr)
        return;
    target->GetComponentsInChildren<Component>(true, list);
    for (int32_t i = 0; i < list->_size; ++i)
    {
        Component* component = list->Items()->Data()[i];
        for (const FadeTarget& fade : FadeTargets())
            if (fade.klass != nullptr && component != nullptr && TevloEngine::AsClassOrNull(component, fade.klass) != nullptr)
            {
                visit(component, fade);
                // The first matching record wins, so a component that fits several records is
                // visited once and not faded twice.
                break;
            }
    }
}

// A xorshift step. A state of zero would stay zero for good, while a nonzero state never becomes
// zero.
uint32_t NextRandom(uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// -1 .. 1 from the shake's own generator: shakes never draw from the
// engine's random numbers, which the game seeds for its own draws.
float SignedUnit(uint32_t& state)
{
    // The low 24 bits fit a float exactly; dividing them by about half their range gives 0 to 2
    // before the shift.
    return float(NextRandom(state) & 0xffffff) / float(0x7fffff) - 1.0f;
}

// Runs once per tween, when its delay is over, so changes made to the object while it waited count
// as its start.
void StartValues(GameObject* target, TweenKind kind, ObjectTweens& tweens, Slot& slot)
{
    TevloEngine::Transform* transform = target->get_transform();
    switch (kind)
    {
        case TweenKind::Move:
            slot.from = transform->get_position();
            // A path ignores where the object is and puts it on the first point.
            if (slot.path)
                transform->set_position(slot.points[0]);
            break;
        case TweenKind::Scale:
            slot.from = transform->get_localScale();
            break;
        case TweenKind::Rotate:
            slot.from = transform->get_localEulerAngles();
            break;
        case TweenKind::Fade:
            // Alphas recorded by an earlier fade must not serve as starts for this one.
            tweens.fadeFrom.clear();
            ForEachFaded(target, [&](Component* component, const FadeTarget& fade) {
                tweens.fadeFrom[component->GetInstanceID()] = fade.getAlpha(component);
            });
            break;
        case TweenKind::Shake:
            slot.from = transform->get_position();
            break;
    }
    slot.started = true;
}

// The end is decided by progress, not by the eased value: at 1 the move and the scale write their
// target itself, so no rounding from the interpolation remains. Before that, eased may leave 0 to
// 1 and the value overshoots.
void Apply(GameObject* target, TweenKind kind, ObjectTweens& tweens, Slot& slot, float progress)
{
    TevloEngine::Transform* transform = target->get_transform();
    const float eased = EaseValue(slot.ease, progress);
    switch (kind)
    {
        case TweenKind::Move:
        {
            if (slot.path)
            {
                transform->set_position(progress >= 1.0f ? slot.points[2] : PathPoint(slot.points, eased));
                break;
            }
            // The position is read afresh so that axes outside the mask keep what other code wrote
            // meanwhile. With kMoveX, a move from (0,5,1) to (4,0,9) ends at (4,5,1).
            Vector3 position = transform->get_position();
            const Vector3 value = progress >= 1.0f ? slot.to : Lerp(slot.from, slot.to, eased);
            if (slot.axes & kMoveX)
                position.x = value.x;
            if (slot.axes & kMoveY)
                position.y = value.y;
            if (slot.axes & kMoveZ)
                position.z = value.z;
            transform->set_position(position);
            break;
        }
        case TweenKind::Scale:
            transform->set_localScale(progress >= 1.0f ? slot.to : Lerp(slot.from, slot.to, eased));
            break;
        case TweenKind::Rotate:
        {
            // The turn is measured from the fixed start, not from the current angles, which may be
            // read back wrapped. From 350 to 10 it ends by writing 370, the same orientation as
            // 10.
            const Vector3 delta{ShortestAngle(slot.from.x, slot.to.x), ShortestAngle(slot.from.y, slot.to.y), ShortestAngle(slot.from.z, slot.to.z)};
            const float t = progress >= 1.0f ? 1.0f : eased;
            transform->set_localEulerAngles({slot.from.x + delta.x * t, slot.from.y + delta.y * t, slot.from.z + delta.z * t});
            break;
        }
        case TweenKind::Fade:
            ForEachFaded(target, [&](Component* component, const FadeTarget& fade) {
                // A component that joined the hierarchy during the fade has no recorded alpha. Its
                // current one is stored as its start, so later steps interpolate from a fixed
                // value and not from their own result.
                auto found = tweens.fadeFrom.find(component->GetInstanceID());
                const float from = found != tweens.fadeFrom.end() ? found->second : fade.getAlpha(component);
                if (found == tweens.fadeFrom.end())
                    tweens.fadeFrom[component->GetInstanceID()] = from;
                const float t = progress >= 1.0f ? 1.0f : eased;
                fade.setAlpha(component, from + (slot.toAlpha - from) * t);
            });
            break;
        case TweenKind::Shake:
        {
            if (progress >= 1.0f)
            {
                transform->set_position(slot.from);
                break;
            }
            // The amplitude shrinks linearly to nothing: 0.2 at three quarters of the time leaves
            // 0.05. The slot's ease plays no part in a shake.
            const float left = 1.0f - progress;
            const Vector3 offset{SignedUnit(tweens.shakeSeed) * slot.to.x * left, SignedUnit(tweens.shakeSeed) * slot.to.y * left,
                SignedUnit(tweens.shakeSeed) * slot.to.z * left};
            transform->set_position({slot.from.x + offset.x, slot.from.y + offset.y, slot.from.z + offset.z});
            break;
        }
    }
}

// The target is tested through the engine's own conversion because a completion method called
// earlier in the same step may have destroyed it, which leaves the pointer non-null.
void Complete(GameObject* target, const std::string& method)
{
    if (method.empty() || !TevloEngine::Object::op_Implicit(target))
        return;
    target->SendMessage(ScriptStringNew(method.c_str()), nullptr, TevloEngine::SendMessageOptions::DontRequireReceiver);
}

// Advances one slot; true when it finished in this step.
bool Advance(GameObject* target, TweenKind kind, ObjectTweens& tweens, Slot& slot, float deltaTime)
{
    if (!slot.active)
        return false;
    if (!slot.started)
    {
        // With a delay of 0.5, a step of 0.25 leaves 0.25 to wait. A following step of 0.5 brings
        // the delay to -0.25, so the tween starts with 0.25 already elapsed.
        slot.delay -= deltaTime;
        if (slot.delay > 0.0f)
            return false;
        // The part of the step past the delay counts toward the tween.
        deltaTime = -slot.delay;
        slot.delay = 0.0f;
        StartValues(target, kind, tweens, slot);
    }
    slot.elapsed += deltaTime;
    // A duration of zero counts as finished, which also avoids the division.
    const float progress = slot.duration > 0.0f ? std::min(slot.elapsed / slot.duration, 1.0f) : 1.0f;
    Apply(target, kind, tweens, slot, progress);
    if (progress < 1.0f)
        return false;
    slot.active = false;
    return true;
}

// Replaces whatever ran in the slot of this kind; the replaced tween's completion method is not
// called. Tweens of other kinds go on.
void Start(GameObject* target, TweenKind kind, Slot slot, const TweenOptions& options)
{
    ScriptNullCheck(target);
    if (target->GetComponent<TweenRunner>() == nullptr)
        target->AddComponent<TweenRunner>();
    // Creates the state on the object's first tween. References into an unordered_map stay valid
    // when other entries are added.
    ObjectTweens& tweens = Tweens()[target->GetInstanceID()];
    Slot& current = tweens.slots[int(kind)];
    // A running shake gives the object back its start before the next one.
    if (kind == TweenKind::Shake && current.active && current.started)
        target->get_transform()->set_position(current.from);
    // Setting the lowest bit keeps the seed from being zero, whatever the ID is.
    if (tweens.shakeSeed == 0)
        tweens.shakeSeed = uint32_t(target->GetInstanceID()) * 2654435761u | 1u;
    slot.active = true;
    slot.started = false;
    slot.delay = std::max(options.delay, 0.0f);
    slot.elapsed = 0.0f;
    slot.duration = std::max(options.time, 0.0f);
    slot.ease = options.ease;
    slot.onComplete = options.onComplete;
    current = slot;
    // With nothing to wait for, the tween lands before the call returns and does not need an
    // Update.
    if (current.delay <= 0.0f && current.duration <= 0.0f)
    {
        // Copied out because the completion method may start another tween of this kind and
        // overwrite the slot.
        const std::string method = current.onComplete;
        if (Advance(target, kind, tweens, current, 0.0f))
            Complete(target, method);
    }
}
} // namespace

void TweenRunner::Update()
{
    StepTweens(get_gameObject(), TevloEngine::Time::get_deltaTime());
}

void TweenRunner::OnDestroy()
{
    // Without this the map would keep an entry for each destroyed object that was ever tweened.
    Tweens().erase(get_gameObject()->GetInstanceID());
}

void MoveTo(GameObject* target, Vector3 to, uint32_t axes, const TweenOptions& options)
{
    Slot slot;
    slot.to = to;
    slot.axes = axes;
    Start(target, TweenKind::Move, slot, options);
}

void MoveAlongPath(GameObject* target, const Vector3 (&points)[3], const TweenOptions& options)
{
    Slot slot;
    slot.path = true;
    for (int i = 0; i < 3; ++i)
        slot.points[i] = points[i];
    slot.to = points[2];
    Start(target, TweenKind::Move, slot, options);
}

void ScaleTo(GameObject* target, Vector3 to, const TweenOptions& options)
{
    Slot slot;
    slot.to = to;
    Start(target, TweenKind::Scale, slot, options);
}

void RotateTo(GameObject* target, Vector3 eulerTo, const TweenOptions& options)
{
    Slot slot;
    slot.to = eulerTo;
    Start(target, TweenKind::Rotate, slot, options);
}

void FadeTo(GameObject* target, float alpha, const TweenOptions& options)
{
    Slot slot;
    // An alpha above 1 or below 0 is taken as the nearest limit.
    slot.toAlpha = std::clamp(alpha, 0.0f, 1.0f);
    Start(target, TweenKind::Fade, slot, options);
}

void ShakePosition(GameObject* target, Vector3 amount, const TweenOptions& options)
{
    Slot slot;
    slot.to = amount;
    Start(target, TweenKind::Shake, slot, options);
}

// Other kinds than a shake stay where the last step left them, and no completion method is called.
// A shake still in its delay has not moved the object, so there is nothing to give back.
void StopTween(GameObject* target, TweenKind kind)
{
    if (target == nullptr)
        return;
    auto found = Tweens().find(target->GetInstanceID());
    if (found == Tweens().end())
        return;
    Slot& slot = found->second.slots[int(kind)];
    if (kind == TweenKind::Shake && slot.active && slot.started)
        target->get_transform()->set_position(slot.from);
    slot.active = false;
}

// Also true while the tween is waiting for its delay.
bool IsTweening(GameObject* target, TweenKind kind)
{
    if (target == nullptr)
        return false;
    auto found = Tweens().find(target->GetInstanceID());
    return found != Tweens().end() && found->second.slots[int(kind)].active;
}

void StepTweens(GameObject* target, float deltaTime)
{
    ScriptNullCheck(target);
    const int32_t id = target->GetInstanceID();
    std::vector<std::string> completions;
    for (int kind = 0; kind < kTweenKindCount; ++kind)
    {
        // Looked up again for each kind, so that an entry erased during the step ends it instead
        // of leaving a stale reference in use.
        auto found = Tweens().find(id);
        if (found == Tweens().end())
            return;
        Slot& slot = found->second.slots[kind];
        const std::string method = slot.onComplete;
        if (Advance(target, TweenKind(kind), found->second, slot, deltaTime))
            completions.push_back(method);
    }
    // Completion methods run after the step, so one that starts a new tween
    // of the same kind is not stepped in this frame.
    for (const std::string& method : completions)
        Complete(target, method);
}

// The first record for a class is kept and later ones are ignored. Order also counts between
// classes, as the fade uses the first record that fits a component.
void AddFadeTarget(const FadeTarget& target)
{
    if (target.klass == nullptr)
        return;
    for (const FadeTarget& existing : FadeTargets())
        if (existing.klass == target.klass)
            return;
    FadeTargets().push_back(target);
}

// Start attaches TweenRunner as a script component, so its class has to be registered before the
// first tween.
void RegisterTweenClasses(ScriptImage* image)
{
    ScriptClassBuilder<TweenRunner>(image, "TweenKit", "TweenRunner", ScriptClassSlot<TevloEngine::MonoBehaviour>::klass)
        .Method<&TweenRunner::Update>("Update", kScriptMethodPrivate)
        .Method<&TweenRunner::OnDestroy>("OnDestroy", kScriptMethodPrivate);
}
} // namespace TweenKit
