/*
 * Checks how the animator manager keeps its lists, chooses the delta time for each update mode and
 * runs its passes. Each test makes walkers whose x position equals the seconds played, so a
 * position or a state time tells directly how much time reached an animator. Some tests go through
 * the player-loop hooks, which need an installed time manager; others hand the delta times to the
 * manager themselves. The last test runs equal animators as a crowd and one at a time, and
 * compares the results bit for bit.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Core/JobScheduler.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"
#include "Tools/DataBuilder/AnimatorControllerBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

using namespace kinetra;

namespace
{
// Walkers: each a root with an animator whose one state lasts 10 s.
class ManagerScene : public ::testing::Test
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
        // Ten units in ten seconds with a slope of 1 at both ends make a straight line, so 0.5 s
        // of walking puts x at 0.5.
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
        m_Controller = AddAnimatorController(m_Builder, "sharedassets0.assets", d);
        // The same walk on the animator's own object.
        move.path = "";
        // The second clip differs from the first only in its name and in the path it moves, so
        // times and positions read the same way for both controllers.
        walk.name = "rootWalk";
        walk.positions = {move};
        d.name = "rootWalker";
        d.clips = {AddAnimationClip(m_Builder, "sharedassets0.assets", walk)};
        m_RootController = AddAnimatorController(m_Builder, "sharedassets0.assets", d);
    }
    void TearDown() override
    {
        // The time manager is not in m_Objects, so it is destroyed separately, and only in tests
        // that installed one.
        if (m_Time != nullptr)
            Object::DestroyImmediate(m_Time);
        // IDs are stored in place of pointers, so an object that is already gone is skipped and
        // not touched.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::FindObjectByInstanceID(*it))
                DestroyObjectChecked(object, true);
        SetRendererScene(nullptr);
    }
    Animator* Walker(int updateMode, bool walksItsRoot = false)
    {
        GameObject& root = CreateGameObject("Walker", "Transform", nullptr);
        m_Objects.push_back(root.GetInstanceID());
        std::string error;
        auto* animator = static_cast<Animator*>(AddComponentFromName(root, "Animator", &error));
        EXPECT_NE(animator, nullptr) << error;
        // The mode is set before the controller, because getting a controller puts the animator
        // into a list and the mode decides which one.
        animator->SetUpdateMode(updateMode);
        animator->SetRuntimeAnimatorController(walksItsRoot ? m_RootController : m_Controller);
        return animator;
    }
    static float Seconds(Animator& animator)
    {
        AnimatorStateInfo info;
        // The state lasts 10 s, so a normalized time of 0.002 reads as 0.02 s. Without state info
        // the result is -1, which no expected time equals.
        return animator.GetAnimatorStateInfo(0, false, info) ? info.normalizedTime * 10.0f : -1.0f;
    }
    // A time manager right after its reset: 0.02 s frames and fixed steps.
    void InstallTimeManager()
    {
        m_Time = Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(m_Time, nullptr);
        // The hooks find their delta times through this slot. Tests that call Update or
        // UpdateAnimators pass the times in and need no manager.
        GetManagerTable().SetManager(kTimeManagerSlot, m_Time);
    }
    static void Hook(int entry)
    {
        PlayerLoopHookFunction hook = GetPlayerLoopHooks()->entries[entry];
        // An empty entry fails the test and leaves only this function, so the caller's later
        // checks still run.
        ASSERT_NE(hook, nullptr);
        hook();
    }

private:
    RendererScene m_Scene;
    DataFolderBuilder m_Builder;
    AnimatorController* m_Controller = nullptr;
    AnimatorController* m_RootController = nullptr;
    std::vector<int> m_Objects;
    Object* m_Time = nullptr;
};
} // namespace

TEST(AnimatorManager, TimeAdvancesWithAPositiveDeltaOrWhilePausedInRealTime)
{
    // Time advances when the delta is above 0, or when the scale counts as 0 and the unscaled
    // delta is above 0. Neither holds in the fourth row, a pause in which no real time passed, nor
    // in the last, where a negative delta counts as no time.
    const struct
    {
        float delta, scale;
        double unscaled;
        bool advancing;
    } cases[] = {
        {0.02f, 1.0f, 0.02, true},
        {0.0f, 0.0f, 0.02, true},   // paused: mode 2 animators keep going
        {0.0f, 5e-7f, 0.02, true},  // a scale within 1e-6 of 0 is a pause
        {0.0f, 0.0f, 0.0, false},
        {0.0f, 1.0f, 0.02, false},  // no delta while not paused
        {-0.01f, 1.0f, 0.02, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnimatorManager::IsTimeAdvancing(c.delta, c.scale, c.unscaled), c.advancing) << c.delta << " " << c.scale;
}

TEST_F(ManagerScene, UpdateModesChooseTheListAndTheHooksThatRunThem)
{
    Animator* normal = Walker(0);
    Animator* physics = Walker(1);
    AnimatorManager& manager = *GetAnimatorManager();
    // An index of -1 means not listed. An animator stands in one of the two lists at a time, so
    // one of its indices is -1 here.
    EXPECT_EQ(physics->ListIndex(), -1);
    ASSERT_GE(physics->PhysicsListIndex(), 0);
    EXPECT_EQ(manager.GetPhysicsAnimator(size_t(physics->PhysicsListIndex())), physics);
    EXPECT_EQ(normal->PhysicsListIndex(), -1);
    InstallTimeManager();
    // The frame's hooks move the normal list, the fixed step's the physics one.
    Hook(kHookAnimatorFirstPass);
    Hook(kHookAnimatorSecondPass);
    EXPECT_NEAR(Seconds(*normal), 0.02f, 1e-5f);
    ASSERT_NE(physics->GetControllerMemory(), nullptr) << "bound when it got its controller";
    EXPECT_EQ(Seconds(*physics), 0.0f) << "no pass has reached it";
    Hook(kHookAnimatorFixedFirstPass);
    Hook(kHookAnimatorFixedSecondPass);
    // The fixed hooks use the fixed step, and the line after this checks that they leave the
    // normal animator at 0.02 s.
    EXPECT_NEAR(Seconds(*physics), GetTimeManager().GetFixedDeltaTime(), 1e-5f);
    EXPECT_NEAR(Seconds(*normal), 0.02f, 1e-5f);
    // Loaded again in the other mode, it moves lists.
    physics->SetUpdateMode(0);
    physics->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(physics->PhysicsListIndex(), -1);
    EXPECT_GE(physics->ListIndex(), 0);
}

TEST_F(ManagerScene, WhilePausedOnlyUnscaledAnimatorsAdvance)
{
    Animator* scaled = Walker(0);
    Animator* unscaled = Walker(2);
    Animator* both[] = {scaled, unscaled};
    // Both bind and take one frame, then a frame of time scale 0.
    GetAnimatorManager()->UpdateAnimators(both, 2, 0.1f, true, true, 0.1f);
    // The scaled animator takes the delta of 0 and stays at 0.1 s. The one in mode 2 takes the
    // unscaled 0.1 s from the last argument and reaches 0.2 s.
    GetAnimatorManager()->UpdateAnimators(both, 2, 0.0f, true, true, 0.1f);
    EXPECT_NEAR(Seconds(*scaled), 0.1f, 1e-5f);
    EXPECT_NEAR(Seconds(*unscaled), 0.2f, 1e-5f);
}

TEST_F(ManagerScene, RemovingAnAnimatorMovesTheLastIntoItsPlace)
{
    AnimatorManager& manager = *GetAnimatorManager();
    // Later counts are relative to this one, so animators that were listed before do not disturb
    // the test.
    const size_t before = manager.GetAnimatorCount();
    Animator* a = Walker(0);
    Animator* b = Walker(0);
    Animator* c = Walker(0);
    ASSERT_EQ(manager.GetAnimatorCount(), before + 3);
    // Saved now, because the animator's own index becomes -1 when it leaves the list.
    const int aIndex = a->ListIndex();
    a->GetGameObject().SetActive(false);
    EXPECT_EQ(a->ListIndex(), -1);
    // The walker made last stood at the end, so it fills the gap and gets the new index, while the
    // middle one keeps its place. Index and list have to agree, or a later removal would take out
    // the wrong animator.
    EXPECT_EQ(c->ListIndex(), aIndex);
    EXPECT_EQ(manager.GetAnimator(size_t(aIndex)), c);
    EXPECT_EQ(manager.GetAnimator(size_t(b->ListIndex())), b);
    // An animator without a controller is never listed; giving it one lists it.
    c->SetRuntimeAnimatorController(nullptr);
    EXPECT_EQ(c->ListIndex(), -1);
    // One walker left by being switched off and one by losing its controller, so a single walker
    // remains.
    EXPECT_EQ(manager.GetAnimatorCount(), before + 1);
}

TEST_F(ManagerScene, AScriptThatMovesTheObjectItselfTakesTheRootFromTheAnimator)
{
    Animator* walker = Walker(0, true);
    Transform& root = *walker->GetGameObject().QueryComponentOfType<Transform>();
    GetAnimatorManager()->Update(0.5f);
    // No avatar, so no root source: the root's curve is written in pass A.
    EXPECT_NEAR(root.GetLocalPosition().x, 0.5f, 1e-4f);
    std::string error;
    // The class is found by the name it was registered under in the test environment, and the cast
    // relies on that registration.
    auto* probe = static_cast<AnimatorMoveProbe*>(AddComponentFromName(walker->GetGameObject(), "AnimatorMoveProbe", &error));
    ASSERT_NE(probe, nullptr) << error;
    GetAnimatorManager()->Update(0.5f);
    GetAnimatorManager()->Update(0.5f);
    // "OnAnimatorMove" once per pass A, and the curve leaves the root alone.
    EXPECT_EQ(probe->messages, 2);
    // The state has reached 1.5 s by now, so an x still at 0.5 shows that the curve was not
    // written.
    EXPECT_NEAR(root.GetLocalPosition().x, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(root.GetLocalPosition().z, 2.0f);
    // With the probe gone, nothing on the object handles the message any more, and the animator
    // has the root again.
    DestroyObjectChecked(probe, true);
    GetAnimatorManager()->Update(0.5f);
    // Four updates of 0.5 s make 2.0. The state ran on while the probe moved the object, so x
    // jumps straight from 0.5 to 2.0.
    EXPECT_NEAR(root.GetLocalPosition().x, 2.0f, 1e-4f);
}

// The state-machine pass takes a crowd in runs of animators per job, each
// run fetching the next animators' records ahead: every animator ends each
// frame with the bits it has when the pass takes it alone, on a scheduler
// without workers (one thread through all the runs) and with two (runs on
// three threads), through cross-fades begun at different points.
TEST_F(ManagerScene, ACrowdInRunsAnimatesAsItsAnimatorsDoOneByOne)
{
    AnimatorManager& manager = *GetAnimatorManager();
    // Bit for bit; an empty array may have no storage at all.
    auto sameBits = [](const auto* a, const auto* b, uint32_t count) { return count == 0 || std::memcmp(a, b, sizeof(*a) * count) == 0; };
    // The counts are compared first, so the byte comparison cannot run past the shorter array.
    auto sameValues = [&](const ValueArray& a, const ValueArray& b) {
        return a.m_PositionCount == b.m_PositionCount && a.m_FloatCount == b.m_FloatCount &&
               sameBits(a.m_PositionValues.Get(), b.m_PositionValues.Get(), a.m_PositionCount) &&
               sameBits(a.m_FloatValues.Get(), b.m_FloatValues.Get(), a.m_FloatCount);
    };
    for (int workers : {0, 2})
    {
        JobScheduler scheduler(workers, 8, 0);
        manager.SetJobScheduler(&scheduler);
        // Declared after the scheduler and so destroyed before it: the manager lets go of the
        // scheduler while it still exists, even when a failed ASSERT leaves the test early.
        struct Restore
        {
            ~Restore() { GetAnimatorManager()->SetJobScheduler(nullptr); }
        } restore;
        constexpr size_t kCount = 70;
        // Walkers in equal pairs: crowd[i] goes through the passes together with 69 others,
        // alone[i] by itself, and both must end up the same.
        std::vector<Animator*> crowd, alone;
        for (size_t i = 0; i < kCount; ++i)
        {
            crowd.push_back(Walker(0, true));
            alone.push_back(Walker(0, true));
        }
        for (int frame = 0; frame < 6; ++frame)
        {
            // The steps alternate between 0.1 and 0.15 s, which makes 0.75 s over the six frames.
            const float deltaTime = frame % 2 == 0 ? 0.1f : 0.15f;
            // Done after frame 0, when each walker has been evaluated once. The values vary with
            // the index: walker 5 gets 5/70 and 0.1, because 5 % 4 is 1. Both walkers of a pair
            // get the same values, so they differ only in how they are run. If all pairs were
            // alike, a walker that ended up with its neighbour's result would go unnoticed.
            if (frame == 1)
                for (size_t i = 0; i < kCount; ++i)
                    for (Animator* a : {crowd[i], alone[i]})
                        a->GotoState(0, NameToID("Walk"), float(i) / float(kCount), 0.1f * float(i % 4));
            manager.UpdateAnimators(crowd.data(), kCount, deltaTime, true, false, deltaTime);
            // One call for each walker gives the reference, with the same delta times and flags as
            // the crowd's call.
            for (Animator* a : alone)
                manager.UpdateAnimators(&a, 1, deltaTime, true, false, deltaTime);
            for (size_t i = 0; i < kCount; ++i)
            {
                SCOPED_TRACE(testing::Message() << workers << " workers, animator " << i << ", frame " << frame);
                ASSERT_NE(crowd[i]->GetOutputValues(), nullptr);
                ASSERT_NE(alone[i]->GetOutputValues(), nullptr);
                // The clip has a single position curve. Without this check, two empty outputs
                // would also count as equal.
                ASSERT_EQ(crowd[i]->GetOutputValues()->m_PositionCount, 1u);
                EXPECT_TRUE(sameValues(*crowd[i]->GetOutputValues(), *alone[i]->GetOutputValues()));
                // The output values are only half of the result; this compares what was written to
                // the transforms.
                const Vector3f p = crowd[i]->GetGameObject().QueryComponentOfType<Transform>()->GetLocalPosition();
                const Vector3f q = alone[i]->GetGameObject().QueryComponentOfType<Transform>()->GetLocalPosition();
                // Comparing bytes also catches a difference in the last bit or in the sign of a
                // zero, which a comparison with a tolerance would let pass.
                EXPECT_EQ(std::memcmp(&p, &q, sizeof(Vector3f)), 0);
                // Checked in each frame, so a fade that ends a frame early or late in the crowd
                // shows up even where the positions happen to match.
                EXPECT_EQ(crowd[i]->IsInTransition(0), alone[i]->IsInTransition(0));
            }
        }
        // The cross-fades made the animators differ.
        EXPECT_NE(crowd[1]->GetOutputValues()->m_PositionValues[0].x, crowd[2]->GetOutputValues()->m_PositionValues[0].x);
    }
}
