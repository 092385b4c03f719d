/*
 * Checks when an animator that may be culled evaluates its state and when it writes the pose to
 * the transforms. The fixture builds a small hierarchy with a walking clip, and the tests report
 * renderers as seen or unseen by calling them directly. Two readings are compared throughout: the
 * body's position, which changes only when a pose is written, and the state's time, which runs on
 * while culled. Renderers have to be added before culling is set up, except where a test is about
 * adding one later.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/TimeManager.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"
#include "Tools/DataBuilder/AnimatorControllerBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

using namespace kinetra;

namespace
{
constexpr float kTenthFrame = 0.1f;

// Root / Body / Hand: the body walks along x at one unit a second; the
// animator sits on the root in culling mode 1 and sprite renderers are
// added where a test wants them.
class CullingScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetRendererScene(&m_Scene);
        AnimationClipDescription walk;
        walk.name = "walk";
        walk.loopTime = true;
        ClipVector3Curve move;
        move.path = "Body";
        KeyframeTpl<Vector3f> from(0.0f, Vector3f(0, 0, 0)), to(10.0f, Vector3f(10, 0, 0));
        // The curve rises 10 units in 10 s, so a slope of 1 at both ends keeps it a straight line.
        // The body's x then equals the seconds played, and the normalized time is a tenth of that.
        from.outSlope = to.inSlope = Vector3f(1, 0, 0);
        move.curve.AddKey(from);
        move.curve.AddKey(to);
        walk.positions = {move};
        AnimatorControllerDescription d;
        d.name = "walker";
        d.clips = {AddAnimationClip(m_Builder, "sharedassets0.assets", walk)};
        StateMachineDescription machine;
        machine.states = {MakeClipState(NameToID("Walk"), 1, 0, true)};
        d.controller.stateMachines = {machine};
        d.controller.layers = {LayerDescription()};
        controller = AddAnimatorController(m_Builder, "sharedassets0.assets", d);
        root = &Make("Root", nullptr);
        body = &Make("Body", root);
        hand = &Make("Hand", body);
        std::string error;
        animator = static_cast<Animator*>(AddComponentFromName(*root, "Animator", &error));
        ASSERT_NE(animator, nullptr) << error;
        animator->SetRuntimeAnimatorController(controller);
    }
    void TearDown() override
    {
        if (m_Time != nullptr)
            Object::DestroyImmediate(m_Time);
        // Children were made after their parents, so going backwards destroys them first. The
        // lookup by ID skips objects that are already gone.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::FindObjectByInstanceID(*it))
                DestroyObjectChecked(object, true);
        // The scene is a member of the fixture, so it is detached before the fixture is freed.
        SetRendererScene(nullptr);
    }
    GameObject& Make(const char* name, GameObject* parent)
    {
        GameObject& go = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(go.GetInstanceID());
        if (parent != nullptr)
            go.QueryComponentOfType<Transform>()->SetParent(parent->QueryComponentOfType<Transform>());
        return go;
    }
    SpriteRenderer* AddRenderer(GameObject& go)
    {
        std::string error;
        auto* renderer = static_cast<SpriteRenderer*>(AddComponentFromName(go, "SpriteRenderer", &error));
        EXPECT_NE(renderer, nullptr) << error;
        return renderer;
    }
    void Cull()
    {
        // The mode comes first because InitializeCulling depends on it: in mode 0 it collects no
        // renderers.
        animator->SetCullingMode(1);
        animator->InitializeCulling();
    }
    float BodyX() const { return body->QueryComponentOfType<Transform>()->GetLocalPosition().x; }
    // Normalized over the 10 s state, so 0.5 s reads as 0.05. It can differ from BodyX, which
    // shows the last pose written and not the last one evaluated.
    float StateTime()
    {
        AnimatorStateInfo info;
        EXPECT_TRUE(animator->GetAnimatorStateInfo(0, false, info));
        return info.normalizedTime;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            GetAnimatorManager()->Update(kTenthFrame);
    }
    // A time manager whose frame delta is its reset value, 0.02 s.
    void InstallTimeManager()
    {
        m_Time = Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(m_Time, nullptr);
        // Becoming visible outside a pass takes its delta from the manager in this slot. Tests
        // that install none get no extra 0.02 s. TearDown destroys the manager.
        GetManagerTable().SetManager(kTimeManagerSlot, m_Time);
        ASSERT_NE(GetTimeManagerPtr(), nullptr);
    }

    AnimatorController* controller = nullptr;
    GameObject* root = nullptr;
    GameObject* body = nullptr;
    GameObject* hand = nullptr;
    Animator* animator = nullptr;

private:
    RendererScene m_Scene;
    DataFolderBuilder m_Builder;
    std::vector<int> m_Objects;
    Object* m_Time = nullptr;
};
} // namespace

TEST_F(CullingScene, NeverCulledInModeZeroAndNoListenerIsLeft)
{
    SpriteRenderer* renderer = AddRenderer(*body);
    animator->InitializeCulling();
    EXPECT_TRUE(animator->IsVisible());
    EXPECT_EQ(animator->GetCullingRendererCount(), 0u);
    // No listener was attached, so this has no way to reach the animator.
    renderer->RendererBecameInvisible();
    EXPECT_TRUE(animator->IsVisible());
    Frames(5);
    EXPECT_NEAR(BodyX(), 0.5f, 1e-4f);
}

TEST_F(CullingScene, WithoutRenderersTheStateAdvancesButNothingIsWritten)
{
    Cull();
    EXPECT_FALSE(animator->IsVisible());
    Frames(5);
    // Five frames of 0.1 s are 0.5 s of the 10 s state.
    EXPECT_NEAR(StateTime(), 0.05f, 1e-4f);
    // Compared exactly, since the position must not have been touched at all.
    EXPECT_EQ(BodyX(), 0.0f);
}

TEST_F(CullingScene, RenderersOfTheHierarchyDriveVisibility)
{
    SpriteRenderer* bodyRenderer = AddRenderer(*body);
    SpriteRenderer* handRenderer = AddRenderer(*hand);
    Cull();
    ASSERT_EQ(animator->GetCullingRendererCount(), 2u);
    // Culled until a renderer is seen: nothing written, time runs on.
    animator->SetVisible(false);
    Frames(3);
    EXPECT_EQ(BodyX(), 0.0f);
    handRenderer->RendererBecameVisible();
    EXPECT_TRUE(animator->IsVisible());
    Frames(1);
    // Three culled frames and one shown make 0.4 s, so the body jumps from 0 to 0.4: the time
    // spent culled is not lost.
    EXPECT_NEAR(BodyX(), 0.4f, 1e-4f);
    bodyRenderer->RendererBecameVisible();
    // One renderer out of sight is not enough while the other is seen.
    handRenderer->RendererBecameInvisible();
    EXPECT_TRUE(animator->IsVisible());
    bodyRenderer->RendererBecameInvisible();
    EXPECT_FALSE(animator->IsVisible());
    Frames(2);
    EXPECT_NEAR(BodyX(), 0.4f, 1e-4f);
    // The two culled frames bring the state to 0.6 s, while the body stays where 0.4 s left it.
    EXPECT_NEAR(StateTime(), 0.06f, 1e-4f);
    // A destroyed renderer leaves the list; the remaining one decides.
    handRenderer->RendererBecameVisible();
    // Only the hand's renderer is seen at this point, so removing it has to turn the animator
    // invisible without any further call.
    DestroyObjectChecked(handRenderer, true);
    EXPECT_EQ(animator->GetCullingRendererCount(), 1u);
    EXPECT_FALSE(animator->IsVisible());
}

TEST_F(CullingScene, AddingARendererToTheAnimatorsObjectSetsCullingUpAgain)
{
    Cull();
    EXPECT_EQ(animator->GetCullingRendererCount(), 0u);
    // Cull is not called again; adding the component has to be enough to bring the renderer in.
    AddRenderer(*root);
    EXPECT_EQ(animator->GetCullingRendererCount(), 1u);
}

TEST_F(CullingScene, AnAnimatorGoneBeforeItsRenderersLeavesThemNoListener)
{
    SpriteRenderer* renderer = AddRenderer(*body);
    Cull();
    ASSERT_EQ(animator->GetCullingRendererCount(), 1u);
    // The renderer outlives the animator here, so the animator has to take its listener off while
    // it is being destroyed.
    DestroyObjectChecked(animator, true);
    // Would call into the freed animator if its listener had stayed.
    renderer->RendererBecameVisible();
    renderer->RendererBecameInvisible();
}

TEST_F(CullingScene, BecomingVisibleWritesAFreshPoseAtOnceOutsideThePasses)
{
    SpriteRenderer* renderer = AddRenderer(*body);
    Cull();
    animator->SetVisible(false);
    Frames(3);
    EXPECT_EQ(BodyX(), 0.0f);
    InstallTimeManager();
    // Never written while culled, it is still at its first evaluation: it
    // is evaluated over the frame's 0.02 s and written.
    renderer->RendererBecameVisible();
    // The three culled frames count 0.3 s, and becoming visible adds 0.02 s.
    EXPECT_NEAR(BodyX(), 0.32f, 1e-4f);
    EXPECT_NEAR(StateTime(), 0.032f, 1e-4f);
    // Culled and shown again after a written frame: the last pose is
    // written, time does not run twice.
    Frames(1);
    renderer->RendererBecameInvisible();
    Frames(1);
    // The state has moved on to 0.52 s in the culled frame, but the body still shows the pose of
    // 0.42 s.
    EXPECT_NEAR(BodyX(), 0.42f, 1e-4f);
    renderer->RendererBecameVisible();
    EXPECT_NEAR(BodyX(), 0.52f, 1e-4f);
    EXPECT_NEAR(StateTime(), 0.052f, 1e-4f);
}

TEST_F(CullingScene, InsideAPassBecomingVisibleWaitsForTheNextPass)
{
    SpriteRenderer* renderer = AddRenderer(*body);
    Cull();
    animator->SetVisible(false);
    InstallTimeManager();
    // From a script or a render that forbids destroying objects at once.
    SetImmediateDestroyForbidden(true);
    renderer->RendererBecameVisible();
    // The setting is global, so it is lifted before the checks and does not reach the next test.
    SetImmediateDestroyForbidden(false);
    EXPECT_TRUE(animator->IsVisible());
    EXPECT_EQ(BodyX(), 0.0f);
    Frames(1);
    // Just the frame's own 0.1 s: had becoming visible evaluated as well, this would be 0.12.
    EXPECT_NEAR(BodyX(), 0.1f, 1e-4f);
}

TEST_F(CullingScene, ANewlyBoundAnimatorShownAtOnceIsEvaluatedFirst)
{
    SpriteRenderer* renderer = AddRenderer(*body);
    Cull();
    animator->SetVisible(false);
    InstallTimeManager();
    // No frame has run before this, so evaluation starts at time zero and nothing but the 0.02 s
    // shows.
    renderer->RendererBecameVisible();
    // Bound and evaluated over the time manager's 0.02 s.
    EXPECT_NEAR(BodyX(), 0.02f, 1e-4f);
}
