/*
 * Checks the description transfer and the tree it builds. Two small structs are run through
 * TypeTreeTransfer, and the nodes are then looked up by dotted path and compared on size, offset,
 * number, flags and parent links. Describe opens the root and lets the struct's Transfer template
 * add the children, while the test for unnumbered nodes drives BeginField and EndField by hand.
 * The last two tests cover equality and copying of whole trees.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// Two plain members of 4 and 1 bytes give a fixed described size of 5. Align runs last, so it
// marks flag, the child closed just before it.
struct Inner
{
    int32_t a = 0;
    uint8_t flag = 0;
    static const char* GetTypeString() { return "Inner"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(flag, "flag");
        transfer.Align();
    }
};

// Mixes a plain value, a nested struct, a vector and a string, so that fixed and variable sizes
// meet under one root.
struct Sample
{
    float speed = 0;
    Inner inner;
    std::vector<int32_t> values;
    std::string name;
    static const char* GetTypeString() { return "Sample"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(speed, "m_Speed");
        // The 0x10 is passed for the struct's own node alone; the first test then looks for it on
        // a member.
        transfer.Transfer(inner, "m_Inner", 0x10);
        transfer.Transfer(values, "m_Values");
        transfer.Transfer(name, "m_Name");
    }
};

// Runs one description over the sample and returns the tree. The address and size passed in form
// the range that turns field addresses into offsets. The nodes also keep raw pointers into the
// sample.
TypeTree Describe(Sample& sample, uint32_t flags = 0)
{
    TypeTree root;
    TypeTreeTransfer transfer(flags, root, &sample, sizeof(sample));
    transfer.TransferRoot(sample, "Sample");
    return root;
}
}

TEST(TypeTreeTransfer, DescribesFieldsWithSizesOffsetsAndIndices)
{
    Sample sample;
    TypeTree root = Describe(sample);
    EXPECT_EQ(root.m_Name, "Base");
    EXPECT_EQ(root.m_Type, "Sample");
    ASSERT_EQ(root.m_Children.size(), 4u);

    const TypeTree* speed = FindTypeTreeNodeByPath(root, "m_Speed");
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->m_Type, "float");
    EXPECT_EQ(speed->m_ByteSize, 4);
    EXPECT_EQ(speed->m_ByteOffset, int32_t(offsetof(Sample, speed)));
    // The root took number 0, so the first field gets 1.
    EXPECT_EQ(speed->m_Index, 1);

    const TypeTree* inner = FindTypeTreeNodeByPath(root, "m_Inner");
    ASSERT_NE(inner, nullptr);
    // The sum of 4 for a and 1 for flag; padding of the C++ struct does not count.
    EXPECT_EQ(inner->m_ByteSize, 5);
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Inner.flag")->m_ByteOffset, int32_t(offsetof(Sample, inner) + offsetof(Inner, flag)));
    // Meta flags flow down to members.
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Inner.a")->m_MetaFlag & 0x10u, 0x10u);
    // A variable-size member makes the root variable-size.
    EXPECT_EQ(root.m_ByteSize, -1);
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Inner.nothing"), nullptr);
    // Six characters against the seven of m_Inner: a component must match a whole name, not a
    // prefix.
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Inne"), nullptr);
}

TEST(TypeTreeTransfer, ArrayNodeHasSizeAndDataChildren)
{
    Sample sample;
    TypeTree root = Describe(sample);
    const TypeTree* array = FindTypeTreeNodeByPath(root, "m_Values.Array");
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->m_IsArray, 1);
    // A size of -1 means variable, and it replaces the children's sum, here 4 + 4.
    EXPECT_EQ(array->m_ByteSize, -1);
    ASSERT_EQ(array->m_Children.size(), 2u);
    EXPECT_EQ(array->m_Children.front().m_Name, "size");
    EXPECT_EQ(array->m_Children.front().m_Type, "int");
    EXPECT_EQ(array->m_Children.front().m_ByteSize, 4);
    EXPECT_EQ(array->m_Children.back().m_Name, "data");
    EXPECT_EQ(array->m_Children.back().m_Type, "int");
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Values")->m_ByteSize, -1);
    // The element is a stand-in outside the object: no offset.
    EXPECT_EQ(array->m_Children.back().m_ByteOffset, -1);
}

TEST(TypeTreeTransfer, AlignMarksFieldAndEveryAncestor)
{
    Sample sample;
    TypeTree root = Describe(sample);
    const TypeTree* flag = FindTypeTreeNodeByPath(root, "m_Inner.flag");
    const TypeTree* inner = FindTypeTreeNodeByPath(root, "m_Inner");
    EXPECT_NE(flag->m_MetaFlag & kAlignBytesFlag, 0u);
    EXPECT_NE(inner->m_MetaFlag & kAnyChildUsesAlignBytesFlag, 0u);
    EXPECT_NE(root.m_MetaFlag & kAnyChildUsesAlignBytesFlag, 0u);
    // A child never inherits "some child aligns" from its parent.
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Inner.a")->m_MetaFlag & kAnyChildUsesAlignBytesFlag, 0u);
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Speed")->m_MetaFlag & kAnyChildUsesAlignBytesFlag, 0u);
    // The string's character array aligns.
    EXPECT_NE(FindTypeTreeNodeByPath(root, "m_Name.Array")->m_MetaFlag & kAlignBytesFlag, 0u);
}

TEST(TypeTreeTransfer, UnnumberedNodesAndTypelessData)
{
    TypeTree root;
    int32_t value = 0;
    // The described object is a single int, so the range for offsets is the 4 bytes of value.
    TypeTreeTransfer transfer(kIgnoreDebugPropertiesForIndex, root, &value, sizeof(value));
    transfer.BeginField("Base", "Thing", &value, 0);
    // An unnumbered node needs both halves: this meta flag and the transfer flag given to the
    // constructor.
    transfer.BeginField("m_Debug", "int", &value, kDontNumberInTree);
    // BeginField leaves the size at 0, and a plain value's size has to be set while its node is
    // still open.
    transfer.GetActiveNode()->m_ByteSize = 4;
    transfer.EndField();
    int32_t outside = 0;
    // A separate variable lies outside the described range, so the node gets no offset.
    transfer.BeginField("m_Outside", "int", &outside, 0);
    transfer.GetActiveNode()->m_ByteSize = 4;
    transfer.EndField();
    transfer.TransferTypelessSize("m_Blob");
    transfer.TransferTypelessData();
    transfer.EndField();

    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Debug")->m_Index, -1);
    // The unnumbered m_Debug used up no number: the root has 0 and this field 1.
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Outside")->m_Index, 1);
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Outside")->m_ByteOffset, -1);
    const TypeTree* blob = FindTypeTreeNodeByPath(root, "m_Blob");
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->m_Type, "TypelessData");
    EXPECT_EQ(blob->m_ByteSize, -1);
    // The blob is closed before the alignment is applied, so the flag lands on the blob and not on
    // its data child.
    EXPECT_NE(blob->m_MetaFlag & kAlignBytesFlag, 0u);
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Blob.data")->m_Type, "UInt8");
}

TEST(TypeTree, EqualityIgnoresIndexAndOffsetButNotAlignment)
{
    Sample a;
    Sample b;
    TypeTree treeA = Describe(a);
    TypeTree treeB = Describe(b, kIgnoreDebugPropertiesForIndex);
    // Number, offset and a meta bit other than the align bit are changed; equality must overlook
    // all three.
    treeB.m_Children.front().m_Index = 99;
    treeB.m_Children.front().m_ByteOffset = 77;
    treeB.m_Children.front().m_MetaFlag |= 0x1;
    EXPECT_TRUE(treeA == treeB);

    TypeTree treeC = treeA;
    treeC.m_Children.front().m_MetaFlag |= kAlignBytesFlag;
    EXPECT_FALSE(treeA == treeC);
    TypeTree treeD = treeA;
    treeD.m_Children.back().m_Version = 2;
    EXPECT_FALSE(treeA == treeD);
}

TEST(TypeTree, CopiesAreDeepAndPointAtTheirNewParents)
{
    Sample sample;
    TypeTree original = Describe(sample);
    TypeTree copy = original;
    EXPECT_TRUE(copy == original);
    for (const TypeTree& child : copy.m_Children)
        EXPECT_EQ(child.m_Father, &copy);
    const TypeTree* copiedArray = FindTypeTreeNodeByPath(copy, "m_Values.Array");
    // Deeper levels must point into the copy as well, not just the direct children.
    EXPECT_EQ(copiedArray->m_Father, FindTypeTreeNodeByPath(copy, "m_Values"));

    // Assigning a smaller tree over a bigger one drops the surplus children.
    TypeTree small;
    small.m_Name = "Base";
    // One unnamed child, against the four that the copy holds before the assignment.
    small.m_Children.emplace_back();
    copy = small;
    EXPECT_EQ(copy.m_Children.size(), 1u);
    EXPECT_EQ(copy.m_Children.front().m_Father, &copy);
    copy.Reset();
    EXPECT_TRUE(copy.m_Children.empty());
    EXPECT_EQ(copy.m_ByteSize, -1);
    EXPECT_EQ(copy.m_Version, 1);
}
