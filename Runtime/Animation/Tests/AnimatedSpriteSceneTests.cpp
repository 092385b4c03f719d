#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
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

namespace
{
constexpr float kFrame = 1.0f / 30.0f;

// The scene the data builder writes, read back through the persistent
// manager as the player reads a level: every object of the scene file,
// the assets they name loaded on demand.
class AnimatedSpriteScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetRendererScene(&m_RendererScene);
        m_Folder = TestTempFolder() + "/AnimatedSpriteScene";
        DeleteFileOrDirectory(m_Folder);
        CreateDirectoryRecursive(m_Folder);
        {
            DataFolderBuilder builder;
            AddAnimatedSpriteScene(builder, "level0", "sharedassets0.assets");
            ASSERT_TRUE(builder.WriteFolder(m_Folder));
        }
        Object::FindAllDerivedObjectIDs(0, &m_Existing, false);
        SetBaseDirectoryForRelativePaths(m_Folder);
        m_Manager = CreatePersistentManager();
        SerializedFile* scene = m_Manager->GetSerializedFile("level0");
        ASSERT_NE(scene, nullptr);
        std::vector<int32_t> locals;
        for (const SerializedObjectInfo& info : scene->GetObjects())
            locals.push_back(info.localIdentifier);
        LogCapture log;
        std::vector<int32_t> ids;
        for (int32_t local : locals)
        {
            ids.push_back(m_Manager->GetInstanceIDFromPathAndFileID("level0", local));
            ASSERT_NE(m_Manager->ReadObject(ids.back()), nullptr);
        }
        // Scene objects leave their file once loaded and then activate.
        for (int32_t id : ids)
            m_Manager->MakeObjectUnpersistent(id, 1);
        for (int32_t id : ids)
            if (auto* go = dynamic_cast<GameObject*>(Object::FindObjectByInstanceID(id)))
                if (go->QueryComponentOfType<Transform>()->GetParent() == nullptr)
                    go->ActivateHierarchy(0);
        EXPECT_EQ(log.Count(), 0u) << log.AllText();
        std::vector<Object*> animators;
        Object::FindObjectsOfType(Animator::kClassID, &animators, false);
        ASSERT_EQ(animators.size(), 1u);
        animator = static_cast<Animator*>(animators[0]);
        std::vector<Object*> renderers;
        Object::FindObjectsOfType(SpriteRenderer::kClassID, &renderers, false);
        ASSERT_EQ(renderers.size(), 1u);
        renderer = static_cast<SpriteRenderer*>(renderers[0]);
        body = renderer->GetGameObject().QueryComponentOfType<Transform>();
    }
    void TearDown() override
    {
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(0, &ids, false);
        for (auto it = ids.rbegin(); it != ids.rend(); ++it)
            if (std::find(m_Existing.begin(), m_Existing.end(), *it) == m_Existing.end())
                Object::DestroyImmediate(Object::FindObjectByInstanceID(*it));
        if (m_Manager != nullptr)
            DestroyPersistentManager();
        ResetBaseDirectoryForRelativePaths();
        SetRendererScene(nullptr);
    }

    std::string SpriteName() const
    {
        const Sprite* sprite = renderer->GetSprite();
        return sprite != nullptr ? sprite->GetName() : "";
    }
    uint32_t CurrentState()
    {
        AnimatorStateInfo info;
        return animator->GetAnimatorStateInfo(0, false, info) ? info.nameID : 0;
    }

    Animator* animator = nullptr;
    SpriteRenderer* renderer = nullptr;
    Transform* body = nullptr;

private:
    RendererScene m_RendererScene;
    std::string m_Folder;
    std::vector<int> m_Existing;
    PersistentManager* m_Manager = nullptr;
};
} // namespace

TEST_F(AnimatedSpriteScene, TheBuiltSceneWalksSwitchesSpritesAndAttacksOnTheBool)
{
    ASSERT_NE(animator->GetRuntimeAnimatorController(), nullptr);
    ASSERT_NE(body, nullptr);
    for (int frame = 0; frame < 3; ++frame)
        GetAnimatorManager()->Update(kFrame);
    EXPECT_EQ(CurrentState(), kinetra::NameToID("Idle"));
    EXPECT_NEAR(body->GetLocalPosition().x, 3 * kFrame, 1e-3f);
    EXPECT_EQ(SpriteName(), "frame0");
    for (int frame = 0; frame < 15; ++frame)
        GetAnimatorManager()->Update(kFrame);
    EXPECT_EQ(SpriteName(), "frame1");

    EXPECT_EQ(animator->SetBool(kinetra::NameToID("Attack"), true), kParameterDone);
    for (int frame = 0; frame < 9; ++frame)
        GetAnimatorManager()->Update(kFrame);
    EXPECT_EQ(CurrentState(), kinetra::NameToID("Attack"));
    EXPECT_GT(body->GetLocalPosition().y, 0.5f);
    EXPECT_LT(renderer->GetColor().a, 0.75f);
    // Back to Idle on exit time once the bool is cleared.
    animator->SetBool(kinetra::NameToID("Attack"), false);
    for (int frame = 0; frame < 30; ++frame)
        GetAnimatorManager()->Update(kFrame);
    EXPECT_EQ(CurrentState(), kinetra::NameToID("Idle"));
}
