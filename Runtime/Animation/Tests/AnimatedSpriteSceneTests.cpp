/*
 * Plays a built sprite scene from idle to attack and back, checking movement, sprite and colour on
 * the way. The fixture loads the level and finds its one animator, its one sprite renderer and
 * that renderer's transform. The test advances the animator manager in fixed frames, so its steps
 * build on one another and depend on their order.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Tests/LoadedLevelFixture.h"
#include "Runtime/Core/FileUtilities.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Meshes/RendererScene.h"
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/Tests/TestFiles.h"
#include "Runtime/Textures/Sprite.h"
#include "Tools/DataBuilder/AnimatedSpriteSceneBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/TestMain/LogCapture.h"
#include "Runtime/Animation/Tests/AnimationTestConstants.h"

namespace
{

// The scene the data builder writes, read back through the persistent
// manager as the player reads a level: every object of the scene file,
// the assets they name loaded on demand.
class AnimatedSpriteScene : public LoadedLevelFixture
{
protected:
    void SetUp() override
    {
        LoadLevel("AnimatedSpriteScene", [](DataFolderBuilder& builder) { AddAnimatedSpriteScene(builder, "level0", "sharedassets0.assets"); });
        ASSERT_FALSE(HasFatalFailure());
        std::vector<Object*> animators;
        Object::FindObjectsOfType(Animator::kClassID, &animators, false);
        // Exactly one is required, because the first element is taken as the scene's animator; a
        // leftover from another scene would make that choice unreliable.
        ASSERT_EQ(animators.size(), 1u);
        animator = static_cast<Animator*>(animators[0]);
        std::vector<Object*> renderers;
        Object::FindObjectsOfType(SpriteRenderer::kClassID, &renderers, false);
        ASSERT_EQ(renderers.size(), 1u);
        renderer = static_cast<SpriteRenderer*>(renderers[0]);
        body = renderer->GetGameObject().QueryComponentOfType<Transform>();
    }
    // A missing sprite gives an empty string, which fails the name checks without reading through
    // a null pointer.
    std::string SpriteName() const
    {
        const Sprite* sprite = renderer->GetSprite();
        return sprite != nullptr ? sprite->GetName() : "";
    }
    uint32_t CurrentState()
    {
        AnimatorStateInfo info;
        // 0 stands for no state information, so a failed query does not match a state's name ID.
        return animator->GetAnimatorStateInfo(0, false, info) ? info.nameID : 0;
    }

    Animator* animator = nullptr;
    SpriteRenderer* renderer = nullptr;
    Transform* body = nullptr;
};
} // namespace

TEST_F(AnimatedSpriteScene, TheBuiltSceneWalksSwitchesSpritesAndAttacksOnTheBool)
{
    ASSERT_NE(animator->GetRuntimeAnimatorController(), nullptr);
    ASSERT_NE(body, nullptr);
    for (int frame = 0; frame < 3; ++frame)
        GetAnimatorManager()->Update(kFrame30);
    EXPECT_EQ(CurrentState(), kinetra::NameToID("Idle"));
    // The body moves one unit per second along x, so three frames give 3 * kFrame30.
    EXPECT_NEAR(body->GetLocalPosition().x, 3 * kFrame30, 1e-3f);
    EXPECT_EQ(SpriteName(), "frame0");
    // Eighteen frames have now run, about 0.6 s, and the second sprite must be showing.
    for (int frame = 0; frame < 15; ++frame)
        GetAnimatorManager()->Update(kFrame30);
    EXPECT_EQ(SpriteName(), "frame1");

    EXPECT_EQ(animator->SetBool(kinetra::NameToID("Attack"), true), kParameterDone);
    for (int frame = 0; frame < 9; ++frame)
        GetAnimatorManager()->Update(kFrame30);
    EXPECT_EQ(CurrentState(), kinetra::NameToID("Attack"));
    // Height and alpha show that the attack's curves reach both the transform and the renderer,
    // not just that the state changed.
    EXPECT_GT(body->GetLocalPosition().y, 0.5f);
    EXPECT_LT(renderer->GetColor().a, 0.75f);
    // Back to Idle on exit time once the bool is cleared.
    animator->SetBool(kinetra::NameToID("Attack"), false);
    // One second of frames leaves time for the attack to reach its exit and for the transition to
    // finish.
    for (int frame = 0; frame < 30; ++frame)
        GetAnimatorManager()->Update(kFrame30);
    EXPECT_EQ(CurrentState(), kinetra::NameToID("Idle"));
}
