/*
 * Builds a small scene of game objects and checks how an animator's curve bindings find their
 * targets in it, take its current values as defaults and write new values back. Bind turns one
 * clip into a controller constant, then a binding set, then the curve targets, each step built
 * from the one before. Tests that use it edit or read the targets' value array and call the Write
 * functions themselves, so no time passes in them. Two further tests leave Bind out, attach a real
 * Animator to the root and step it through the animator manager. Scene values that binding should
 * see must be set before the targets are created.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorTargets.h"
#include "Runtime/Animation/Kinetra/ClipSampling.h"
#include "Runtime/Animation/Kinetra/LayerEvaluation.h"
#include "Runtime/Animation/Kinetra/ControllerBuilder.h"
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

// Root / Body / Sprite, the sprite object with a sprite renderer, and two
// sprites to switch between.
class BindingScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the SpriteRenderer is added below, and reset in TearDown only after the
        // recorded objects are destroyed, so the renderer has its scene for its whole life.
        SetRendererScene(&m_Scene);
        root = &Make("Root", nullptr);
        body = &Make("Body", root);
        spriteObject = &Make("Sprite", body);
        std::string error;
        renderer = static_cast<SpriteRenderer*>(AddComponentFromName(*spriteObject, "SpriteRenderer", &error));
        ASSERT_NE(renderer, nullptr) << error;
        // The sprites go into m_Objects like the game objects, so TearDown destroys them by
        // instance ID too.
        for (Sprite*& sprite : sprites)
        {
            sprite = static_cast<Sprite*>(Object::Produce(Sprite::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            m_Objects.push_back(sprite->GetInstanceID());
        }
        renderer->SetSprite(sprites[0]);
    }
    void TearDown() override
    {
        // Targets are made from the binding set, so they go first. Tests that never call Bind
        // arrive here with both pointers still null.
        DestroyAnimatorCurveTargets(targets, heap);
        DestroyControllerBindingSet(set, heap);
        // Reverse creation order takes children before their parents. Looking each one up by
        // instance ID instead of keeping pointers lets the loop pass over objects a test has
        // already destroyed.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::FindObjectByInstanceID(*it))
                DestroyObjectChecked(object, true);
        SetRendererScene(nullptr);
    }

    // Creates an object with just a Transform and records its ID for TearDown. A null parent
    // leaves it at the top of the hierarchy.
    GameObject& Make(const char* name, GameObject* parent)
    {
        GameObject& go = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(go.GetInstanceID());
        if (parent != nullptr)
            go.QueryComponentOfType<Transform>()->SetParent(parent->QueryComponentOfType<Transform>());
        return go;
    }
    Transform& T(GameObject* go) { return *go->QueryComponentOfType<Transform>(); }

    // One clip over the scene: Body moves and holds its scale, the sprite
    // object fades, switches sprites and turns on and off, and one float
    // names a path that does not exist.
    void Bind(bool skipConstantChannels)
    {
        // Overwrites constant, set and targets without freeing earlier ones, so a test calls it
        // once.
        AnimationClipDescription d;
        d.name = "clip";
        ClipVector3Curve move;
        move.path = "Body";
        move.curve.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 0, 0)));
        move.curve.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(1, 0, 0)));
        // The same motion under an empty path addresses the animator's own transform, which gives
        // the targets a root channel beside Body's.
        ClipVector3Curve rootMove = move;
        rootMove.path = "";
        d.positions = {move, rootMove};
        ClipVector3Curve scale;
        scale.path = "Body";
        // A single key makes this a constant channel. Its value of 2 is what the scene's scale is
        // compared with when constant channels may be skipped.
        scale.curve.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(2, 2, 2)));
        d.scales = {scale};
        auto curve = [](const char* path, const char* attribute, int classID) {
            ClipFloatCurve c;
            c.path = path;
            c.attribute = attribute;
            c.classID = classID;
            c.curve.AddKey(Keyframe(0.0f, 1.0f));
            c.curve.AddKey(Keyframe(1.0f, 0.0f));
            return c;
        };
        // The last two curves are expected to stay unbound for different reasons: one path leads
        // to no object, the other leads to the animator's own game object.
        d.floats = {curve("Body/Sprite", "m_Color.a", 212), curve("Body/Sprite", "m_IsActive", 1), curve("Nowhere", "m_Color.a", 212),
            curve("", "m_IsActive", 1)};
        ClipReferenceCurve sprite;
        sprite.path = "Body/Sprite";
        sprite.attribute = "m_Sprite";
        sprite.classID = 212;
        // Reference curves carry instance IDs as their values, which is why the tests read and
        // write sprites through the int values.
        sprite.keys = {{0.0f, sprites[0]->GetInstanceID()}, {0.5f, sprites[1]->GetInstanceID()}};
        d.references = {sprite};
        AnimationClip* clip = AddAnimationClip(m_Builder, kFile, d);
        // A failed ASSERT returns from Bind only; the calling test goes on with whatever pointers
        // were set by then.
        ASSERT_NE(clip, nullptr);
        ControllerDescription controller;
        StateMachineDescription machine;
        machine.states = {MakeClipState(1, 1, 0, true)};
        controller.stateMachines = {machine};
        controller.layers = {LayerDescription()};
        // The constant lives in m_Blob and goes with the fixture, while the set and the targets
        // come from heap and have to be destroyed explicitly.
        constant = BuildControllerConstant(controller, m_Blob);
        set = BuildControllerBindingSet(constant, &clip, 1, heap);
        ASSERT_NE(set, nullptr);
        targets = CreateAnimatorCurveTargets(*set, T(root), *constant, skipConstantChannels, heap);
        ASSERT_NE(targets, nullptr);
    }

    // Finds a float binding by the hashes of its path and attribute and returns its index, or -1
    // if there is none. An empty path is matched as 0 and not hashed. The index serves for
    // floatTargets and m_FloatValues as well, since the three arrays share one order.
    int32_t FloatSlot(const char* path, const char* attribute)
    {
        for (uint32_t i = 0; i < set->floatBindingCount; ++i)
            if (set->floatBindings[i].path == (path[0] ? ClipBindingHash(path) : 0u) && set->floatBindings[i].attribute == ClipBindingHash(attribute))
                return int32_t(i);
        return -1;
    }

    // TEST_F bodies are subclasses of the fixture and can't reach its private members, so the
    // tests that build their own clips get the builder here.
    DataFolderBuilder& Builder() { return m_Builder; }

    // Allocates the binding set and the targets, and must be the allocator passed when they are
    // destroyed.
    memory::KinetraAllocator heap{kMemAnimation};
    GameObject* root = nullptr;
    GameObject* body = nullptr;
    GameObject* spriteObject = nullptr;
    SpriteRenderer* renderer = nullptr;
    Sprite* sprites[2] = {};
    ControllerConstant* constant = nullptr;
    ControllerBindingSet* set = nullptr;
    AnimatorCurveTargets* targets = nullptr;

private:
    RendererScene m_Scene;
    DataFolderBuilder m_Builder;
    memory::ChainedAllocator m_Blob;
    std::vector<int> m_Objects;
};
} // namespace

TEST_F(BindingScene, PropertiesBindToTheirTargetsAndReadTheSceneAsDefaults)
{
    // An alpha of 0.25 differs from the curve's first key of 1, so finding 0.25 among the defaults
    // shows it was read from the renderer and not from the clip.
    ColorRGBAf color = renderer->GetColor();
    color.a = 0.25f;
    renderer->SetColor(color);
    Bind(false);
    const int32_t alpha = FloatSlot("Body/Sprite", "m_Color.a");
    const int32_t active = FloatSlot("Body/Sprite", "m_IsActive");
    const int32_t nowhere = FloatSlot("Nowhere", "m_Color.a");
    const int32_t rootActive = FloatSlot("", "m_IsActive");
    // A missing binding gives -1, which must not be used as an index below.
    ASSERT_TRUE(alpha >= 0 && active >= 0 && nowhere >= 0 && rootActive >= 0);
    EXPECT_EQ(targets->floatTargets[alpha].targetKind, uint32_t(CurveTarget::kFloatField));
    EXPECT_EQ(targets->floatTargets[active].targetKind, uint32_t(CurveTarget::kGameObjectActive));
    EXPECT_EQ(targets->floatTargets[nowhere].targetKind, uint32_t(CurveTarget::kUnbound));
    // The animator's own game object is never switched by its clips.
    EXPECT_EQ(targets->floatTargets[rootActive].targetKind, uint32_t(CurveTarget::kUnbound));
    // The clip has one reference curve, so its target and its int value are both at index 0.
    EXPECT_EQ(targets->referenceTargets[0].targetKind, 23u);
    const ValueArray& defaults = *targets->valueBinding.values;
    EXPECT_FLOAT_EQ(defaults.m_FloatValues[alpha], 0.25f);
    EXPECT_FLOAT_EQ(defaults.m_FloatValues[active], 1.0f);
    EXPECT_EQ(defaults.m_IntValues[0], sprites[0]->GetInstanceID());
}

TEST_F(BindingScene, WritesReachTransformsFieldsSpritesAndActiveFlags)
{
    Bind(false);
    ValueArray& values = *targets->valueBinding.values;
    const int32_t alpha = FloatSlot("Body/Sprite", "m_Color.a");
    const int32_t active = FloatSlot("Body/Sprite", "m_IsActive");
    values.m_FloatValues[alpha] = 0.5f;
    values.m_IntValues[0] = sprites[1]->GetInstanceID();
    // Both position channels, Body's and the root's, receive (3, 4, 5). The root staying at 0
    // after WriteTransformValues therefore shows that its value was held back, not that it had
    // none.
    for (uint32_t i = 0; i < targets->transformTargetCount; ++i)
        if (targets->transformTargets[i].attribute == 1)
            values.m_PositionValues[targets->transformTargets[i].slot] = float4(3, 4, 5, 0);
    WriteTransformValues(*targets, values, T(root));
    NotifyTransformChanges(T(root), *targets);
    WriteFloatValues(*targets, values);
    WriteReferenceValues(*targets, values);
    EXPECT_FLOAT_EQ(renderer->GetColor().a, 0.5f);
    EXPECT_EQ(renderer->GetSprite().GetInstanceID(), sprites[1]->GetInstanceID());
    EXPECT_EQ(T(body).GetLocalPosition(), Vector3f(3, 4, 5));
    // The root's own channel waits for the root-motion step.
    EXPECT_EQ(T(root).GetLocalPosition(), Vector3f(0, 0, 0));
    ASSERT_TRUE(HasRootTransformTargets(*targets));
    // Applies the root's channel from the same, unchanged value array.
    WriteRootTransform(*targets, values, T(root));
    EXPECT_EQ(T(root).GetLocalPosition(), Vector3f(3, 4, 5));

    // The flag is on when the value's distance from zero is large enough, whatever its sign:
    // 0.0005 counts as off, while 0.002 and -0.002 both count as on. The object starts active, so
    // the first row already has to switch it.
    const struct
    {
        float value;
        bool active;
    } flags[] = {{0.0005f, false}, {0.002f, true}, {-0.002f, true}, {0.0f, false}};
    for (const auto& flag : flags)
    {
        values.m_FloatValues[active] = flag.value;
        WriteFloatValues(*targets, values);
        EXPECT_EQ(spriteObject->IsSelfActive(), flag.active) << flag.value;
    }

    // A field's change is told by value: 0 over -0 is none, NaN always one.
    const CurveTarget& alphaTarget = targets->floatTargets[alpha];
    ColorRGBAf color = renderer->GetColor();
    color.a = -0.0f;
    renderer->SetColor(color);
    // 0 and -0 differ in their bits but compare equal, and a NaN never equals itself even with the
    // same bits, so these calls tell a comparison by value from one by bits.
    EXPECT_FALSE(WriteCurveTargetFloat(alphaTarget, 0.0f));
    EXPECT_TRUE(WriteCurveTargetFloat(alphaTarget, std::nanf("")));
    EXPECT_TRUE(WriteCurveTargetFloat(alphaTarget, std::nanf("")));
    EXPECT_TRUE(WriteCurveTargetFloat(alphaTarget, 0.5f));
    // The previous call stored 0.5 over the NaN, so the same value again is no change.
    EXPECT_FALSE(WriteCurveTargetFloat(alphaTarget, 0.5f));
}

TEST_F(BindingScene, ConstantChannelsTheSceneHoldsAreSkipped)
{
    // Matches the clip's constant scale key in all three components, so writing that channel would
    // change nothing and only the animated transforms are bound.
    T(body).SetLocalScale(Vector3f(2, 2, 2));
    Bind(true);
    EXPECT_TRUE(targets->constantChannelsSkipped);
    EXPECT_EQ(targets->transformTargetCount, set->animatedTransformCount);
    // The pointer is reused below, so the old targets are freed first. The set and the constant
    // don't depend on the scene's scale and are kept.
    DestroyAnimatorCurveTargets(targets, heap);

    // One component off by 0.1 is enough to bring back the full list of transform bindings.
    T(body).SetLocalScale(Vector3f(2, 2.1f, 2));
    targets = CreateAnimatorCurveTargets(*set, T(root), *constant, true, heap);
    EXPECT_FALSE(targets->constantChannelsSkipped);
    EXPECT_EQ(targets->transformTargetCount, set->transformBindingCount);
}

// An animator whose bindings dropped every constant channel samples only the
// curves before them; one that still writes a constant channel samples the
// clip whole. Either way the animated channel plays.
TEST_F(BindingScene, AnAnimatorSamplesOnlyTheCurvesItsChannelsRead)
{
    AnimationClipDescription d;
    d.name = "slide";
    d.loopTime = true;
    ClipVector3Curve move;
    move.path = "Body";
    KeyframeTpl<Vector3f> from(0.0f, Vector3f(0, 0, 0)), to(1.0f, Vector3f(1, 0, 0));
    // Slopes equal to the rise over the length make the curve a straight line, so x equals the
    // time in seconds.
    from.outSlope = to.inSlope = Vector3f(1, 0, 0);
    move.curve.AddKey(from);
    move.curve.AddKey(to);
    d.positions = {move};
    ClipVector3Curve scale;
    scale.path = "Body";
    scale.curve.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(2, 2, 2)));
    d.scales = {scale};
    AnimationClip* clip = AddAnimationClip(Builder(), kFile, d);
    ASSERT_NE(clip, nullptr);
    AnimatorController* controller = AddSingleClipController(Builder(), kFile, "slider", clip, "Slide");
    ASSERT_NE(controller, nullptr);
    // Position and scale take three curves each. With a scene scale of 2 the constant three drop
    // out and 3 values are sampled; with 2.5 in y they stay, giving 3 + 3 = 6.
    const struct
    {
        const char* name;
        float scaleY;
        uint32_t constantCurves;
        uint32_t sampled;
    } cases[] = {
        {"the scene holds the constant scale", 2.0f, 0, 3},
        {"the scene's scale differs", 2.5f, 3, 6},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Body still has the position the previous case's animator wrote.
        T(body).SetLocalPosition(Vector3f(0, 0, 0));
        // Must come before the controller is assigned, because the workspace inspected right after
        // that already reflects whether the constant curves were dropped.
        T(body).SetLocalScale(Vector3f(2, c.scaleY, 2));
        std::string error;
        auto* animator = static_cast<Animator*>(AddComponentFromName(*root, "Animator", &error));
        ASSERT_NE(animator, nullptr) << error;
        animator->SetRuntimeAnimatorController(controller);
        const LayerWorkspace* layers = animator->GetLayerWorkspace();
        ASSERT_NE(layers, nullptr);
        ASSERT_EQ(layers->m_ClipCount, 1u);
        ASSERT_NE(layers->m_ClipMemories[0], nullptr);
        EXPECT_EQ(layers->m_ClipMemories[0]->m_ConstantClipValueCount, c.constantCurves);
        EXPECT_EQ(layers->m_ClipOutput->m_ValueCount, c.sampled);
        GetAnimatorManager()->Update(0.25f);
        EXPECT_NEAR(T(body).GetLocalPosition().x, 0.25f, 1e-4f);
        EXPECT_NEAR(T(body).GetLocalScale().x, 2.0f, 1e-5f);
        // Both cases use the same root, so the animator is removed before the next one is added.
        DestroyObjectChecked(animator, true);
    }
}

// An animator stores every channel it writes, however small the step, and
// marks it changed; only a hierarchy with a RectTransform channel, whose
// layout reacts to every change, goes through the change-checking setters,
// which keep a step below 1e-5.
TEST_F(BindingScene, ChannelsAreStoredEveryFrameUnlessARectTransformIsAmongThem)
{
    // Created without Make, so its ID is not in m_Objects and the test destroys it itself at the
    // end.
    GameObject& panel = CreateGameObjectWithComponentList("Panel", true, 0, "RectTransform", nullptr);
    T(&panel).SetParent(&T(root));
    const struct
    {
        const char* name;
        bool withPanel;
        float bodyX;
    } cases[] = {
        {"plain transforms", false, 4e-6f},
        {"a RectTransform among the channels", true, 0.0f},
    };
    // One update of 0.1 s moves Body by 4e-5 * 0.1 = 4e-6, which is under the 1e-5 limit. The
    // plain case stores that step; with the panel's channel present Body stays at 0, though its
    // own curve is the same.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Body creeps 4e-5 along x in a second.
        AnimationClipDescription d;
        d.name = c.withPanel ? "creep-panel" : "creep";
        d.loopTime = true;
        auto creep = [](const char* path) {
            ClipVector3Curve move;
            move.path = path;
            KeyframeTpl<Vector3f> from(0.0f, Vector3f(0, 0, 0)), to(1.0f, Vector3f(4e-5f, 0, 0));
            from.outSlope = to.inSlope = Vector3f(4e-5f, 0, 0);
            move.curve.AddKey(from);
            move.curve.AddKey(to);
            return move;
        };
        d.positions = {creep("Body")};
        if (c.withPanel)
            d.positions.push_back(creep("Panel"));
        AnimationClip* clip = AddAnimationClip(Builder(), kFile, d);
        ASSERT_NE(clip, nullptr);
        AnimatorController* controller = AddSingleClipController(Builder(), kFile, d.name.c_str(), clip, "Creep");
        ASSERT_NE(controller, nullptr);
        // Needed for the second case: the first leaves Body at 4e-6, and a step that is not stored
        // would keep that value instead of the expected 0.
        T(body).SetLocalPosition(Vector3f(0, 0, 0));
        std::string error;
        auto* animator = static_cast<Animator*>(AddComponentFromName(*root, "Animator", &error));
        ASSERT_NE(animator, nullptr) << error;
        animator->SetRuntimeAnimatorController(controller);
        GetAnimatorManager()->Update(0.1f);
        EXPECT_FLOAT_EQ(T(body).GetLocalPosition().x, c.bodyX);
        DestroyObjectChecked(animator, true);
    }
    DestroyObjectChecked(&panel, true);
}

TEST_F(BindingScene, DestroyedTargetsAreClearedBeforeTheNextWrite)
{
    Bind(false);
    // Destroyed while the targets still point at the object and its renderer.
    DestroyObjectChecked(spriteObject, true);
    // All float targets must be null here: the two on the sprite object were cleared by its
    // destruction, and the other two were never bound.
    for (uint32_t i = 0; i < targets->floatTargetCount; ++i)
        EXPECT_EQ(targets->floatTargets[i].targetObject, nullptr);
    EXPECT_EQ(targets->referenceTargets[0].targetKind, uint32_t(CurveTarget::kUnbound));
    // No expectation follows. The writes only have to pass over the cleared targets without
    // reaching the destroyed objects.
    WriteFloatValues(*targets, *targets->valueBinding.values);
    WriteReferenceValues(*targets, *targets->valueBinding.values);
}
