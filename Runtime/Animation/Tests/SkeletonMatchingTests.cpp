#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include <zlib.h>
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/SkeletonMatching.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Tools/DataBuilder/HumanoidAvatarBuilder.h"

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
