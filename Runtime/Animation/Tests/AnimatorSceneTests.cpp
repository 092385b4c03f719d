#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Core/JobScheduler.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Textures/Sprite.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"
#include "Tools/DataBuilder/AnimatorControllerBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Runtime/Animation/Tests/AnimationTestConstants.h"

using namespace kinetra;

namespace
{
const uint32_t kAttack = NameToID("Attack");
const uint32_t kIdleState = NameToID("Idle");
const uint32_t kAttackState = NameToID("AttackState");

std::vector<std::string>* g_Events = nullptr;
std::vector<int>* g_Figures = nullptr;
Sprite** g_Sprites = nullptr;

// What the game's scripts do with these events: "switchToSpriteN" shows
// sprite N on the animated object's own renderer, "killMe" destroys the
// object at the end of the frame.
bool RecordAnimatorEvent(AnimationEvent& event, Component& target)
{
    int figure = -1;
    for (size_t i = 0; i < g_Figures->size(); ++i)
        if ((*g_Figures)[i] == target.GetInstanceID())
            figure = int(i);
    const std::string name = event.functionName.c_str();
    g_Events->push_back(std::to_string(figure) + ":" + name);
    GameObject& gameObject = target.GetGameObject();
    if (name.rfind("switchToSprite", 0) == 0)
    {
        if (auto* renderer = gameObject.QueryComponentOfType<SpriteRenderer>())
            renderer->SetSprite(g_Sprites[name.back() == '2' ? 1 : 0]);
    }
    else if (name == "killMe")
        DestroyObjectDelayed(&gameObject, 0.0f);
    return true;
}

ClipFloatCurve Line(const char* path, const char* attribute, int classID, float from, float to, float length)
{
    ClipFloatCurve c;
    c.path = path;
    c.attribute = attribute;
    c.classID = classID;
    Keyframe a(0.0f, from), b(length, to);
    a.outSlope = b.inSlope = (to - from) / length;
    c.curve.AddKey(a);
    c.curve.AddKey(b);
    return c;
}

// Figures of Root / Body, the body with a sprite renderer; one more figure
// is nested under the first one's body so two animators drive one
// hierarchy. Idle loops a 1 s clip that walks the body and steps through
// two sprites with an event at its middle and one at its end; Attack plays
// a 0.5 s clip once, lifting the body and fading it, with an event at its
// middle, and goes back to Idle on exit time.
class Scene
{
public:
    explicit Scene(int workers) : m_Scheduler(workers > 0 ? std::make_unique<JobScheduler>(workers, 8, 0) : nullptr)
    {
        SetRendererScene(&m_RendererScene);
        GetAnimatorManager()->SetJobScheduler(m_Scheduler.get());
        g_Events = &events;
        g_Figures = &m_FigureIDs;
        g_Sprites = m_Sprites;
        ManagerTable& table = GetManagerTable();
        m_SavedDelayedCalls = table.GetManagerIfExists(kDelayedCallManagerSlot);
        m_DelayedCalls = static_cast<DelayedCallManager*>(Object::Produce(DelayedCallManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        table.SetManager(kDelayedCallManagerSlot, m_DelayedCalls);
        SetAnimationEventFunction(&RecordAnimatorEvent);
        for (Sprite*& sprite : m_Sprites)
        {
            sprite = static_cast<Sprite*>(Object::Produce(Sprite::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            m_Objects.push_back(sprite->GetInstanceID());
        }
        AnimationClipDescription idle;
        idle.name = "idle";
        idle.loopTime = true;
        ClipVector3Curve walk;
        walk.path = "Body";
        KeyframeTpl<Vector3f> from(0.0f, Vector3f(0, 0, 0)), to(1.0f, Vector3f(1, 0, 0));
        from.outSlope = to.inSlope = Vector3f(1, 0, 0);
        walk.curve.AddKey(from);
        walk.curve.AddKey(to);
        idle.positions = {walk};
        ClipReferenceCurve sprite;
        sprite.path = "Body";
        sprite.attribute = "m_Sprite";
        sprite.classID = 212;
        sprite.keys = {{0.0f, m_Sprites[0]->GetInstanceID()}, {0.5f, m_Sprites[1]->GetInstanceID()}};
        idle.references = {sprite};
        AnimationEvent middle, end;
        middle.time = 0.5f;
        middle.functionName = "tick";
        end.time = 1.0f;
        end.functionName = "loopEnd";
        idle.events = {middle, end};
        AnimationClipDescription attack;
        attack.name = "attack";
        ClipVector3Curve lift;
        lift.path = "Body";
        KeyframeTpl<Vector3f> down(0.0f, Vector3f(0, 0, 0)), up(0.5f, Vector3f(0, 2, 0));
        down.outSlope = up.inSlope = Vector3f(0, 4, 0);
        lift.curve.AddKey(down);
        lift.curve.AddKey(up);
        attack.positions = {lift};
        attack.floats = {Line("Body", "m_Color.a", 212, 1.0f, 0.0f, 0.5f)};
        AnimationEvent hit;
        hit.time = 0.25f;
        hit.functionName = "switchToSprite1";
        attack.events = {hit};
        AnimationClip* idleClip = AddAnimationClip(m_Builder, "sharedassets0.assets", idle);
        AnimationClip* attackClip = AddAnimationClip(m_Builder, "sharedassets0.assets", attack);

        AnimatorControllerDescription description;
        description.name = "figure";
        description.clips = {idleClip, attackClip};
        description.controller.parameters = {{kAttack, kBoolType}};
        StateMachineDescription machine;
        machine.states = {MakeClipState(kIdleState, 1, 0, true), MakeClipState(kAttackState, 2, 1, false)};
        TransitionDescription toAttack;
        toAttack.destination = 1;
        toAttack.duration = 0.1f;
        toAttack.conditions = {{kConditionIf, kAttack}};
        TransitionDescription back;
        back.destination = 0;
        back.conditions = {{kConditionExitTime, 0, 0, 1.0f}};
        machine.states[0].transitions = {toAttack};
        machine.states[1].transitions = {back};
        description.controller.stateMachines = {machine};
        description.controller.layers = {LayerDescription()};
        controller = AddAnimatorController(m_Builder, "sharedassets0.assets", description);

        for (int i = 0; i < 6; ++i)
            AddFigure(i == 5 ? bodies[0] : nullptr);
        MakeEffectPrefab();
    }
    ~Scene()
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::FindObjectByInstanceID(*it))
                DestroyObjectChecked(object, true);
        SetAnimationEventFunction(nullptr);
        GetManagerTable().SetManager(kDelayedCallManagerSlot, m_SavedDelayedCalls);
        Object::DestroyImmediate(m_DelayedCalls);
        GetAnimatorManager()->SetJobScheduler(nullptr);
        SetRendererScene(nullptr);
    }

    void AddFigure(Transform* parent)
    {
        GameObject& root = CreateGameObject("Figure", "Transform", nullptr);
        GameObject& body = CreateGameObject("Body", "Transform", nullptr);
        m_Objects.push_back(root.GetInstanceID());
        m_Objects.push_back(body.GetInstanceID());
        Transform& rootTransform = *root.QueryComponentOfType<Transform>();
        if (parent != nullptr)
            rootTransform.SetParent(parent);
        body.QueryComponentOfType<Transform>()->SetParent(&rootTransform);
        std::string error;
        renderers.push_back(static_cast<SpriteRenderer*>(AddComponentFromName(body, "SpriteRenderer", &error)));
        auto* animator = static_cast<Animator*>(AddComponentFromName(root, "Animator", &error));
        EXPECT_NE(animator, nullptr) << error;
        animator->SetRuntimeAnimatorController(controller);
        animators.push_back(animator);
        bodies.push_back(body.QueryComponentOfType<Transform>());
        m_FigureIDs.push_back(animator->GetInstanceID());
    }

    // A sprite effect: rises for 0.4 s while its events switch to the
    // second sprite at 0.11 s and back at 0.21 s, and kill it at 0.31 s.
    void MakeEffectPrefab()
    {
        AnimationClipDescription burst;
        burst.name = "burst";
        ClipVector3Curve rise;
        KeyframeTpl<Vector3f> low(0.0f, Vector3f(0, 0, 0)), high(0.4f, Vector3f(0, 4, 0));
        low.outSlope = high.inSlope = Vector3f(0, 10, 0);
        rise.curve.AddKey(low);
        rise.curve.AddKey(high);
        burst.positions = {rise};
        AnimationEvent second, first, kill;
        second.time = 0.11f;
        second.functionName = "switchToSprite2";
        first.time = 0.21f;
        first.functionName = "switchToSprite1";
        kill.time = 0.31f;
        kill.functionName = "killMe";
        burst.events = {second, first, kill};
        AnimatorControllerDescription description;
        description.name = "effect";
        description.clips = {AddAnimationClip(m_Builder, "sharedassets0.assets", burst)};
        StateMachineDescription machine;
        machine.states = {MakeClipState(NameToID("Burst"), 1, 0, false)};
        description.controller.stateMachines = {machine};
        description.controller.layers = {LayerDescription()};
        AnimatorController* effect = AddAnimatorController(m_Builder, "sharedassets0.assets", description);
        GameObject& prefab = CreateGameObject("Effect", "Transform", nullptr);
        m_Objects.push_back(prefab.GetInstanceID());
        std::string error;
        auto* renderer = static_cast<SpriteRenderer*>(AddComponentFromName(prefab, "SpriteRenderer", &error));
        renderer->SetSprite(m_Sprites[0]);
        auto* animator = static_cast<Animator*>(AddComponentFromName(prefab, "Animator", &error));
        animator->SetRuntimeAnimatorController(effect);
        prefab.SetActive(false);
        m_EffectPrefab = &prefab;
    }

    // A copy of the effect, switched on; played at once when asked.
    Animator* SpawnEffect(bool play)
    {
        auto* clone = static_cast<GameObject*>(InstantiateObject(*m_EffectPrefab));
        m_Objects.push_back(clone->GetInstanceID());
        effects.push_back(clone->GetInstanceID());
        clone->SetActive(true);
        auto* animator = clone->QueryComponentOfType<Animator>();
        if (play)
            animator->GotoState(-1, NameToID("Burst"), 0.0f);
        return animator;
    }

    // The delayed calls of the frame's end: destroyed effects go here.
    void EndFrame() { m_DelayedCalls->Update(kRunDynamicFrameRate); }

    int SpriteIndex(const SpriteRenderer& renderer) const
    {
        for (int i = 0; i < 2; ++i)
            if (renderer.GetSprite().GetInstanceID() == m_Sprites[i]->GetInstanceID())
                return i;
        return -1;
    }

    // Folds every body's position, sprite and alpha and the events so far.
    uint64_t Hash() const
    {
        uint64_t hash = 1469598103934665603ull;
        auto mix = [&](const void* data, size_t size) {
            for (size_t i = 0; i < size; ++i)
                hash = (hash ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211ull;
        };
        for (size_t i = 0; i < bodies.size(); ++i)
        {
            const Vector3f p = bodies[i]->GetLocalPosition();
            mix(&p, sizeof(p));
            const int sprite = SpriteIndex(*renderers[i]);
            mix(&sprite, sizeof(sprite));
            const float alpha = renderers[i]->GetColor().a;
            mix(&alpha, sizeof(alpha));
        }
        for (int id : effects)
        {
            auto* effect = dynamic_cast<GameObject*>(Object::FindObjectByInstanceID(id));
            const int alive = effect != nullptr;
            mix(&alive, sizeof(alive));
            if (effect == nullptr)
                continue;
            const Vector3f p = effect->QueryComponentOfType<Transform>()->GetLocalPosition();
            mix(&p, sizeof(p));
            const int sprite = SpriteIndex(*effect->QueryComponentOfType<SpriteRenderer>());
            mix(&sprite, sizeof(sprite));
        }
        for (const std::string& e : events)
            mix(e.data(), e.size());
        return hash;
    }

    std::vector<std::string> events;
    std::vector<Animator*> animators;
    std::vector<Transform*> bodies;
    std::vector<SpriteRenderer*> renderers;
    std::vector<int> effects;
    AnimatorController* controller = nullptr;

private:
    std::unique_ptr<JobScheduler> m_Scheduler;
    RendererScene m_RendererScene;
    DataFolderBuilder m_Builder;
    Sprite* m_Sprites[2] = {};
    std::vector<int> m_Objects;
    std::vector<int> m_FigureIDs;
    GameObject* m_EffectPrefab = nullptr;
    DelayedCallManager* m_DelayedCalls = nullptr;
    Object* m_SavedDelayedCalls = nullptr;
};

// One run of the scene's script: attacks, a figure switched off and on and
// played in the same frame, a play right after creation.
std::vector<uint64_t> PlayScene(int workers, Scene** keep = nullptr, std::vector<int>* firstEffectSprites = nullptr)
{
    auto scene = std::make_unique<Scene>(workers);
    // Asked in the frame it was made, before it ever bound: kept.
    scene->animators[4]->GotoState(-1, kAttackState, 0.0f);
    std::vector<uint64_t> hashes;
    for (int frame = 0; frame < 90; ++frame)
    {
        if (frame == 10)
        {
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(scene->animators[size_t(i)]->SetBool(kAttack, true), kParameterDone);
        }
        if (frame == 14)
            for (int i = 0; i < 3; ++i)
                scene->animators[size_t(i)]->SetBool(kAttack, false);
        if (frame == 20)
            scene->animators[3]->GetGameObject().SetActive(false);
        if (frame == 25)
        {
            scene->animators[3]->GetGameObject().SetActive(true);
            scene->animators[3]->GotoState(-1, kAttackState, 0.0f);
        }
        // Effects: one spawned and played in the same frame, one that
        // starts from its default state, a burst of them later.
        if (frame == 5)
            scene->SpawnEffect(true);
        if (frame == 6)
            scene->SpawnEffect(false);
        if (frame == 40)
            for (int i = 0; i < 8; ++i)
                scene->SpawnEffect(i % 2 == 0);
        GetAnimatorManager()->Update(kFrame30);
        scene->EndFrame();
        hashes.push_back(scene->Hash());
        if (firstEffectSprites != nullptr && !scene->effects.empty())
        {
            auto* effect = dynamic_cast<GameObject*>(Object::FindObjectByInstanceID(scene->effects[0]));
            firstEffectSprites->push_back(effect != nullptr ? scene->SpriteIndex(*effect->QueryComponentOfType<SpriteRenderer>()) : -1);
        }
    }
    if (keep != nullptr)
        *keep = scene.release();
    return hashes;
}
} // namespace

TEST(AnimatorScene, TheSameFramesWithAnyNumberOfWorkers)
{
    const std::vector<uint64_t> inline0 = PlayScene(0);
    EXPECT_EQ(PlayScene(2), inline0);
    EXPECT_EQ(PlayScene(8), inline0);
}

TEST(AnimatorScene, FiguresAnimateSwitchSpritesFireEventsAndReturnToIdle)
{
    Scene* raw = nullptr;
    std::vector<int> effectSprites;
    PlayScene(0, &raw, &effectSprites);
    std::unique_ptr<Scene> scene(raw);
    // The effect played in its first frame (frame 5, played 1/30 s per
    // frame): the first sprite until 0.11 s, the second until 0.21 s, the
    // first again, and gone at the end of the frame that passed 0.31 s.
    const std::vector<int> expected = {0, 0, 0, 1, 1, 1, 0, 0, 0, -1, -1};
    ASSERT_GE(effectSprites.size(), expected.size());
    EXPECT_EQ(std::vector<int>(effectSprites.begin(), effectSprites.begin() + long(expected.size())), expected);
    int killed = 0, switched = 0;
    for (const std::string& e : scene->events)
    {
        killed += e == "-1:killMe";
        switched += e == "-1:switchToSprite2";
    }
    // Every effect, played at once or from its default state, ran its
    // events once and is gone.
    EXPECT_EQ(killed, 10);
    EXPECT_EQ(switched, 10);
    for (int id : scene->effects)
        EXPECT_EQ(Object::FindObjectByInstanceID(id), nullptr);
    // 3 s of idle for the untouched figures: the body walked and the
    // events fired at each middle and each loop end, the wrap included.
    int ticks = 0, ends = 0, hits = 0, playedOnCreation = 0, replayed = 0;
    for (const std::string& e : scene->events)
    {
        ticks += e == "5:tick";
        ends += e == "5:loopEnd";
        hits += e == "0:switchToSprite1";
        playedOnCreation += e == "4:switchToSprite1";
        replayed += e == "3:switchToSprite1";
    }
    EXPECT_EQ(ticks, 3);
    // At 1 s and 2 s; the third end falls on the last frame's edge.
    EXPECT_GE(ends, 2);
    EXPECT_LE(ends, 3);
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(playedOnCreation, 1);
    EXPECT_EQ(replayed, 1);
    // Every figure is back in Idle after its attack.
    for (Animator* animator : scene->animators)
    {
        AnimatorStateInfo info;
        ASSERT_TRUE(animator->GetAnimatorStateInfo(0, false, info));
        EXPECT_EQ(info.nameID, kIdleState);
    }
    // The idle clip's sprites and the attack's fade reached the renderers.
    EXPECT_GE(scene->SpriteIndex(*scene->renderers[5]), 0);
    EXPECT_FLOAT_EQ(scene->renderers[1]->GetColor().a, 1.0f);
    const Vector3f walked = scene->bodies[5]->GetLocalPosition();
    EXPECT_GE(walked.x, 0.0f);
    EXPECT_LE(walked.x, 1.0f);
    EXPECT_EQ(walked.y, 0.0f);
}
