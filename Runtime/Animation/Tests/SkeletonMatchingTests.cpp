#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include <zlib.h>
#include "Runtime/Animation/AnimationInterface.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/SkeletonMatching.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Tools/DataBuilder/HumanoidAvatarBuilder.h"
#include "Tools/TestMain/LogCapture.h"

using namespace kinetra;

namespace
{
uint32_t Crc(const std::string& text)
{
    return uint32_t(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
}

// Scene objects destroyed with the fixture.
class MatchingScene : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::FindObjectByInstanceID(*it))
                DestroyObjectChecked(object, true);
    }
    Transform& Make(const std::string& name, Transform* parent)
    {
        GameObject& go = CreateGameObject(name.c_str(), "Transform", nullptr);
        m_Objects.push_back(go.GetInstanceID());
        Transform& t = *go.QueryComponentOfType<Transform>();
        if (parent != nullptr)
            t.SetParent(parent);
        return t;
    }
    // The humanoid's transforms below `root`, each node's children made in
    // skeleton order or reversed.
    void Figure(Transform& root, bool reversed)
    {
        std::vector<Transform*> nodes(kHumanoidNodeCount, nullptr);
        nodes[0] = &root;
        // Parents come before their children in the node order, so every
        // parent exists when its children are made.
        for (int parent = 0; parent < kHumanoidNodeCount; ++parent)
        {
            std::vector<int> children;
            for (int n = 1; n < kHumanoidNodeCount; ++n)
            {
                const std::string path = HumanoidNodePath(n);
                const std::string parentPath = HumanoidNodePath(parent);
                const size_t slash = path.rfind('/');
                if ((slash == std::string::npos ? std::string() : path.substr(0, slash)) == parentPath)
                    children.push_back(n);
            }
            if (reversed)
                std::reverse(children.begin(), children.end());
            for (int child : children)
            {
                const std::string path = HumanoidNodePath(child);
                const size_t slash = path.rfind('/');
                nodes[size_t(child)] = &Make(slash == std::string::npos ? path : path.substr(slash + 1), nodes[size_t(parent)]);
            }
        }
    }
    std::vector<int32_t> m_Objects;
    memory::ChainedAllocator allocator;
    AvatarConstant* avatar = BuildHumanoidAvatarConstant(allocator);
};
} // namespace

TEST(PathHash, ExtendsTheParentsPath)
{
    EXPECT_EQ(AppendPathHash(AppendPathHash(0, "A"), "B"), Crc("A/B"));
    EXPECT_EQ(AppendPathHash(0, "Hips"), Crc("Hips"));
    EXPECT_EQ(Crc(""), 0u);
}

// Every node below the skeleton's root matches, whatever the order of the
// children (the sibling search wraps round).
TEST_F(MatchingScene, TheFigureMatchesInEitherChildOrder)
{
    for (const bool reversed : {false, true})
    {
        Transform& character = Make("Character", nullptr);
        Figure(character, reversed);
        EXPECT_EQ(CountMatchingNodes(character, *avatar->m_AvatarSkeleton, 0, 0), kHumanoidNodeCount - 1) << reversed;
        uint32_t hash = 0;
        EXPECT_EQ(FindChildByPathHash(character, 0, Crc("Hips"), hash, 5), &character.GetChild(0));
        EXPECT_EQ(hash, Crc("Hips"));
        EXPECT_EQ(FindChildByPathHash(character, 0, Crc("Nothing"), hash, 0), nullptr);
    }
}

// The root search finds the transform holding the figure, the first one in
// depth-first order on a tie; without a hierarchy it counts child names.
TEST_F(MatchingScene, TheAvatarRootIsWhereTheSkeletonMatchesBest)
{
    Transform& scene = Make("Scene", nullptr);
    Transform& holder = Make("Holder", &scene);
    Transform& first = Make("First", &holder);
    Figure(first, false);
    Transform& second = Make("Second", &scene);
    Figure(second, true);
    Make("Hips", &scene); // a lone name that matches one node only
    const Skeleton& skeleton = *avatar->m_AvatarSkeleton;
    EXPECT_EQ(FindAvatarRoot(skeleton, nullptr, scene, true), &first);
    EXPECT_EQ(FindAvatarRoot(skeleton, nullptr, second, true), &second);
    Transform& empty = Make("Empty", nullptr);
    EXPECT_EQ(FindAvatarRoot(skeleton, nullptr, empty, true), nullptr);

    std::vector<uint32_t> names(skeleton.m_Count, 0xFFFFFFFFu);
    names[1] = Crc("Hips");
    names[2] = Crc("Hips");
    EXPECT_EQ(CountMatchingChildNames(first, skeleton, names.data()), 2);
    EXPECT_EQ(CountMatchingChildNames(holder, skeleton, names.data()), 0);
    EXPECT_EQ(FindAvatarRoot(skeleton, names.data(), scene, false), &scene);
}

// An animator with the humanoid avatar binds from the transform holding
// the figure; without an avatar from its own.
TEST_F(MatchingScene, AnAnimatorBindsUnderItsAvatarsRoot)
{
    Transform& scene = Make("Player", nullptr);
    Transform& model = Make("Model", &scene);
    Figure(model, false);
    std::string error;
    auto* animator = static_cast<Animator*>(AddComponentFromName(*scene.GetGameObjectPtr(), "Animator", &error));
    ASSERT_NE(animator, nullptr) << error;
    EXPECT_EQ(animator->GetBindingRoot(), &scene);
    Avatar* figure = static_cast<Avatar*>(Object::Produce(Avatar::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Objects.push_back(figure->GetInstanceID());
    ASSERT_TRUE(BuildHumanoidAvatar(*figure));
    animator->SetAvatar(figure);
    EXPECT_EQ(animator->GetAvatar(), figure);
    EXPECT_EQ(animator->GetBindingRoot(), &model);
}

// Skinned meshes reach the avatar's skeleton through the animation module:
// bone paths to skeleton nodes, and skin matrices from the default pose
// placed at the animator.
TEST_F(MatchingScene, TheAnimationInterfaceMapsBonesAndSkinsThem)
{
    IAnimation* animation = GetAnimationInterface();
    ASSERT_NE(animation, nullptr);
    Transform& player = Make("Player", nullptr);
    player.SetPosition(Vector3f(1, 2, 3));
    std::string error;
    auto* animator = static_cast<Animator*>(AddComponentFromName(*player.GetGameObjectPtr(), "Animator", &error));
    ASSERT_NE(animator, nullptr) << error;
    Avatar* figure = static_cast<Avatar*>(Object::Produce(Avatar::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Objects.push_back(figure->GetInstanceID());
    figure->SetName("Figure");
    ASSERT_TRUE(BuildHumanoidAvatar(*figure));
    const uint32_t hashes[3] = {Crc("Hips"), Crc("Hips/LeftUpperLeg/LeftLowerLeg"), Crc("Hips/Elsewhere")};
    int16_t indices[3] = {7, 7, 7};
    {
        LogCapture log;
        // No avatar, then a transform hierarchy: refused without a message.
        EXPECT_FALSE(animation->PathHashesToIndices(*animator, hashes, 2, indices));
        animator->SetAvatar(figure);
        EXPECT_FALSE(animation->PathHashesToIndices(*animator, hashes, 2, indices));
        EXPECT_EQ(log.Count(), 0u);
    }
    animator->SetHasTransformHierarchy(false);
    EXPECT_TRUE(animation->PathHashesToIndices(*animator, hashes, 0, indices));
    ASSERT_TRUE(animation->PathHashesToIndices(*animator, hashes, 2, indices));
    EXPECT_EQ(indices[0], 1);
    EXPECT_EQ(indices[1], 3);
    const uint32_t unknownFirst[2] = {Crc("Hips/Elsewhere"), Crc("Hips")};
    indices[1] = 7;
    {
        LogCapture log;
        EXPECT_FALSE(animation->PathHashesToIndices(*animator, unknownFirst, 2, indices));
        EXPECT_EQ(log.Count(), 1u);
        EXPECT_TRUE(log.Contains("The input bones do not match the skeleton of the Avatar(Figure)."));
    }
    EXPECT_EQ(indices[0], -1);
    EXPECT_EQ(indices[1], 7);

    // The default pose at the animator: the hips one unit above it.
    const uint16_t bones[2] = {0, 1};
    Matrix4x4f matrices[2];
    ASSERT_TRUE(animation->CalculateSkinMatrices(*animator, bones, 2, matrices));
    EXPECT_NEAR(matrices[0].Get(0, 3), 1.0f, 1e-6f);
    EXPECT_NEAR(matrices[1].Get(1, 3), 3.0f, 1e-6f);
    EXPECT_NEAR(matrices[1].Get(2, 3), 3.0f, 1e-6f);
    const uint16_t outside[1] = {uint16_t(kHumanoidNodeCount)};
    EXPECT_FALSE(animation->CalculateSkinMatrices(*animator, outside, 1, matrices));
    EXPECT_EQ(animation->GetEvaluatedSkeletonPose(*animator), nullptr);

    // The skinning job: base × (bone × bind pose) per bone.
    SkeletonPose* pose = CreateSkeletonPose(*avatar->m_AvatarSkeleton, allocator);
    pose->m_X[1].t = float4(0.5f, 0, 0, 0);
    Matrix4x4f bind;
    bind.SetTranslate(Vector3f(0, -1, 0));
    Matrix4x4f output[1];
    SkinMatricesJob job;
    job.pose = pose;
    job.boneIndices = &bones[1];
    job.baseMatrix.SetTranslate(Vector3f(0, 0, 2));
    job.boneCount = 1;
    job.bindPoses = &bind;
    job.output = output;
    animation->GetSkinMatricesJob()(&job);
    EXPECT_NEAR(output[0].Get(0, 3), 0.5f, 1e-6f);
    EXPECT_NEAR(output[0].Get(1, 3), -1.0f, 1e-6f);
    EXPECT_NEAR(output[0].Get(2, 3), 2.0f, 1e-6f);
}
