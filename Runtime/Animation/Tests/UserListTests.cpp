/*
 * Checks how UserList keeps its indices right while entries come and go: swap-removal, two-way
 * links and unlinking during a message. Probes makes the owner objects and destroys them after
 * each test, by which time the lists and nodes local to the test body are gone.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/UserList.h"
#include "Runtime/Objects/MessageIdentifiers.h"

namespace
{
class Probes : public testing::Test
{
protected:
    MotionProbe* Make(const char* name)
    {
        auto* probe = static_cast<MotionProbe*>(Object::Produce(kMotionProbeClassID, 0, kMemBaseObject, kCreateObjectDefault));
        probe->SetName(name);
        probes.push_back(probe);
        return probe;
    }
    void TearDown() override
    {
        // The hook goes first, so that destroying the probes cannot call into a node of the
        // finished test.
        g_MotionProbeHook = nullptr;
        for (MotionProbe* probe : probes)
            Object::DestroyImmediate(probe);
    }
    std::vector<MotionProbe*> probes;
};

UserListNode* g_SelfRemoving = nullptr;
} // namespace

TEST_F(Probes, RemovingAnEntryMovesTheLastIntoItsPlace)
{
    UserList asset(Make("asset"));
    UserListNode a(Make("a")), b(Make("b")), c(Make("c"));
    a.SetTarget(asset);
    b.SetTarget(asset);
    c.SetTarget(asset);
    // The list is a, b, c; removing index 1 moves c from index 2 to 1.
    b.Clear();
    EXPECT_EQ(asset.GetSize(), 2u);
    EXPECT_EQ(c.GetIndex(), 1);
    EXPECT_EQ(asset.GetUserOwner(1), c.GetOwner());
    EXPECT_FALSE(b.IsConnected());
    b.Clear();

    // Linking a node elsewhere first leaves its old list.
    UserList other(Make("other"));
    // The list is now a, c; a leaves index 0, so c moves down from 1 to 0.
    a.SetTarget(other);
    EXPECT_EQ(asset.GetSize(), 1u);
    EXPECT_EQ(c.GetIndex(), 0);
    EXPECT_EQ(a.GetList(), &other);
}

TEST_F(Probes, ClearingAListRemovesItsBackEntriesElsewhere)
{
    UserList clip(Make("clip"));
    UserList first(Make("first"));
    UserList second(Make("second"));
    UserListNode node(Make("node"));
    first.AddUser(clip);
    second.AddUser(clip);
    first.AddUser(second);
    node.SetTarget(clip);
    ASSERT_EQ(clip.GetSize(), 3u);
    // Both first and second hold their clip entry at index 0 and their mutual entry at index 1.
    // Clearing the clip drops index 0 in each, so the mutual entries move to 0 and their back
    // indices must follow.
    clip.Clear();
    EXPECT_EQ(clip.GetSize(), 0u);
    EXPECT_FALSE(node.IsConnected());
    ASSERT_EQ(first.GetSize(), 1u);
    EXPECT_EQ(first.GetUserOwner(0), second.GetOwner());
    ASSERT_EQ(second.GetSize(), 1u);
    EXPECT_EQ(second.GetUserOwner(0), first.GetOwner());
    // The remaining pair still unlinks cleanly both ways.
    first.Clear();
    EXPECT_EQ(second.GetSize(), 0u);
}

TEST_F(Probes, MessagesReachEveryUserWhileUsersUnlinkThemselves)
{
    UserList asset(Make("asset"));
    UserListNode a(Make("a")), b(Make("b")), c(Make("c"));
    a.SetTarget(asset);
    b.SetTarget(asset);
    c.SetTarget(asset);
    g_SelfRemoving = &b;
    g_MotionProbeHook = [](MotionProbe& receiver) {
        if (&receiver == g_SelfRemoving->GetOwner())
            g_SelfRemoving->Clear();
    };
    MotionProbeLog().clear();
    asset.SendMessage(kOnDidModifyMotion);
    // When b unlinks itself, c moves into index 1, which has been visited already, so a is next
    // and c is not called again.
    EXPECT_EQ(MotionProbeLog(), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(asset.GetSize(), 2u);
}
