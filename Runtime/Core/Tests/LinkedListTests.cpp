/*
 * Checks an intrusive, circular, doubly linked list whose nodes sit inside the objects they list.
 * The root is itself an element that closes the ring, so an empty list is a root linked to itself,
 * and an unlisted node has null links. A node can be in one list at a time, which is why pushing
 * it elsewhere moves it. Most tests change a list and then compare it through Values, which walks
 * it in both directions. The walker tests cover changes made to the list during a walk.
 */
#include "Runtime/Core/LinkedList.h"
#include <gtest/gtest.h>
#include <vector>

namespace
{
// The node is built with a pointer to the item around it, which is how a walk over nodes gets back
// to the values. That pointer stays tied to this address.
struct Item
{
    explicit Item(int v) : value(v), node(this) {}
    int value;
    ListNode<Item> node;
};

using ItemList = List<ListNode<Item>>;

std::vector<int> Values(const ItemList& list)
{
    std::vector<int> out;
    for (auto& n : list)
        out.push_back(n->value);
    // The backward links must mirror the forward ones.
    std::vector<int> back;
    // The walk ends at the root, not at null, because the list is a ring. Inserting at the front
    // turns the backward walk into forward order, so the two vectors can be compared directly.
    for (const ListElement* e = list.LastElement(); e != list.Root(); e = e->GetPrev())
        back.insert(back.begin(), static_cast<const ListNode<Item>*>(e)->GetData()->value);
    EXPECT_EQ(out, back);
    return out;
}
} // namespace

TEST(LinkedList, PushOntoEmptyListLinksNodeAndRootToEachOther)
{
    ItemList list;
    Item a(1);
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(a.node.IsInList());
    list.PushBack(a.node);
    // With one node, both links of the root lead to the node and both links of the node lead to
    // the root.
    EXPECT_EQ(list.Root()->GetNext(), &a.node);
    EXPECT_EQ(list.Root()->GetPrev(), &a.node);
    EXPECT_EQ(a.node.GetNext(), list.Root());
    EXPECT_EQ(a.node.GetPrev(), list.Root());
    EXPECT_TRUE(a.node.IsInList());
}

TEST(LinkedList, PushBackMovesNodesWithinAndAcrossLists)
{
    ItemList listA, listB;
    Item a(1), b(2), c(3);
    listA.PushBack(a.node);
    listA.PushBack(b.node);
    listA.PushBack(c.node);
    EXPECT_EQ(Values(listA), (std::vector<int>{1, 2, 3}));

    listA.PushBack(*listA.Root()); // own root: nothing
    EXPECT_EQ(Values(listA), (std::vector<int>{1, 2, 3}));

    listA.PushBack(c.node); // last node: unchanged
    EXPECT_EQ(Values(listA), (std::vector<int>{1, 2, 3}));

    listA.PushBack(a.node); // moves to back, one copy
    listA.PushBack(a.node);
    EXPECT_EQ(Values(listA), (std::vector<int>{2, 3, 1}));

    listB.PushBack(b.node); // across lists
    EXPECT_EQ(Values(listA), (std::vector<int>{3, 1}));
    EXPECT_EQ(Values(listB), (std::vector<int>{2}));
}

TEST(LinkedList, SpliceBackMovesWholeListsInOrder)
{
    ItemList a, b;
    Item one(1), two(2), three(3), four(4);
    b.SpliceBack(a); // both empty
    EXPECT_TRUE(a.empty());
    EXPECT_TRUE(b.empty());

    a.PushBack(one.node);
    a.PushBack(two.node);
    b.SpliceBack(a); // into an empty list
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(Values(b), (std::vector<int>{1, 2}));

    a.PushBack(three.node);
    a.PushBack(four.node);
    b.SpliceBack(a); // onto the back of a full one
    EXPECT_EQ(Values(b), (std::vector<int>{1, 2, 3, 4}));
    b.SpliceBack(a); // from an empty one
    b.SpliceBack(b); // onto itself
    EXPECT_EQ(Values(b), (std::vector<int>{1, 2, 3, 4}));

    // The moved nodes belong to their new list: removing and pushing work.
    three.node.RemoveFromList();
    a.PushBack(one.node);
    EXPECT_EQ(Values(b), (std::vector<int>{2, 4}));
    EXPECT_EQ(Values(a), (std::vector<int>{1}));
}

TEST(LinkedList, RemoveAndClear)
{
    ItemList list;
    Item a(1), b(2);
    Item loose(9);
    loose.node.RemoveFromList(); // not in a list: nothing
    EXPECT_FALSE(loose.node.IsInList());

    list.PushBack(a.node);
    a.node.RemoveFromList();
    EXPECT_TRUE(list.empty());
    // An emptied list must be a closed ring again; links still leading to the removed node would
    // break the next push.
    EXPECT_EQ(list.Root()->GetNext(), list.Root());
    EXPECT_EQ(list.Root()->GetPrev(), list.Root());
    EXPECT_EQ(a.node.GetNext(), nullptr);

    list.PushBack(a.node);
    list.PushBack(b.node);
    list.Clear();
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(a.node.IsInList());
    EXPECT_FALSE(b.node.IsInList());
    // Clear resets the links of the nodes as well as the root, so the nodes can be pushed again.
    EXPECT_EQ(a.node.GetNext(), nullptr);
}

TEST(LinkedList, DestroyedNodeLeavesItsList)
{
    ItemList list;
    Item a(1);
    {
        // This item dies while still linked. Its node has to unlink itself, or the list would keep
        // a pointer into a dead stack object.
        Item b(2);
        list.PushBack(a.node);
        list.PushBack(b.node);
    }
    EXPECT_EQ(Values(list), (std::vector<int>{1}));
}

TEST(LinkedList, WalkerToleratesRemovalAndAdditionDuringWalk)
{
    ItemList list;
    Item a(1), b(2), c(3), d(4);
    list.PushBack(a.node);
    list.PushBack(b.node);
    list.PushBack(c.node);

    std::vector<int> visited;
    {
        // The walker keeps the nodes still to be visited apart from the list. That is why c,
        // removed before its turn, is never handed out, and why d, pushed onto the list itself, is
        // not visited in this walk.
        ListWalker<ListNode<Item>> walker(list);
        while (ListNode<Item>* n = walker.Next())
        {
            visited.push_back((*n)->value);
            if ((*n)->value == 1)
            {
                c.node.RemoveFromList();
                list.PushBack(d.node);
            }
        }
    }
    EXPECT_EQ(visited, (std::vector<int>{1, 2}));
    // Visited nodes return to the list as they are handed out, so d (added while
    // node 1 was handled) sits between them.
    EXPECT_EQ(Values(list), (std::vector<int>{1, 4, 2}));
    EXPECT_FALSE(c.node.IsInList());
}

TEST(LinkedList, WalkerCutShortLeavesUnvisitedNodesUnlisted)
{
    ItemList list;
    Item a(1), b(2), c(3);
    list.PushBack(a.node);
    list.PushBack(b.node);
    list.PushBack(c.node);
    {
        // The inner scope destroys the walker after one step. Node 1 is back in the list by then,
        // while 2 and 3 are unlinked, so a caller who wants to keep the whole list must walk to
        // the end.
        ListWalker<ListNode<Item>> walker(list);
        walker.Next();
    }
    EXPECT_EQ(Values(list), (std::vector<int>{1}));
    EXPECT_FALSE(b.node.IsInList());
    EXPECT_FALSE(c.node.IsInList());
    EXPECT_EQ(b.node.GetPrev(), nullptr);
}

TEST(LinkedList, WalkerOverEmptyList)
{
    ItemList list;
    ListWalker<ListNode<Item>> walker(list);
    EXPECT_EQ(walker.Next(), nullptr);
}
