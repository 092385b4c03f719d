/*
 * Checks that each listed member's stored index stays equal to its slot while members are added,
 * removed out of order, removed twice, or removed without having been listed.
 */
#include "Runtime/Navigation/NavMeshRegistry.h"
#include <gtest/gtest.h>
#include "Runtime/Core/MemoryManagerImpl.h"

namespace
{
struct Member
{
    int index = -1;
    int& ManagerIndex() { return index; }
};
} // namespace

TEST(NavMeshRegistry, RemovalMovesTheLastMemberIntoTheGap)
{
    Member a, b, c;
    NavMeshRegistry<Member> registry;
    registry.Add(a);
    registry.Add(b);
    registry.Add(c);
    EXPECT_EQ(c.index, 2);
    // The list is counted as a dynamic array.
    EXPECT_EQ(GetMemoryManager().FindAllocatorContainingPtr(&*registry.begin()),
              GetMemoryManager().GetAllocator(kMemDynamicArray));

    // With a, b and c in slots 0, 1 and 2, c drops into slot 0 and b keeps slot 1, so removal does
    // not keep order.
    registry.Remove(a);
    EXPECT_EQ(a.index, -1);
    ASSERT_EQ(registry.size(), 2);
    EXPECT_EQ(&registry[0], &c);
    EXPECT_EQ(c.index, 0);
    EXPECT_EQ(&registry[1], &b);
    EXPECT_EQ(b.index, 1);

    // A member not listed, or removed twice, changes nothing.
    registry.Remove(a);
    Member stranger;
    // Slot 1 belongs to b, so a valid index alone must not be enough to remove a member.
    stranger.index = 1;
    registry.Remove(stranger);
    EXPECT_EQ(registry.size(), 2);
    EXPECT_EQ(b.index, 1);

    registry.Remove(b);
    registry.Remove(c);
    EXPECT_EQ(registry.size(), 0);
    EXPECT_EQ(c.index, -1);
}
