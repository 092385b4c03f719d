/*
 * Runs the reference remap transfer over a structure with plain, single and listed references and
 * records which IDs and meta flags reach the functor. The functor's result replaces an ID only
 * when the transfer was created to store results. The last test covers the field rename table,
 * which is reached through free functions and so keeps its entries between calls.
 */
#include <gtest/gtest.h>
#include <map>
#include <vector>
#include "Runtime/Transfer/FieldNameConversion.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"

namespace
{
struct Ref
{
    int32_t id = 0;
    static const char* GetTypeString() { return "PPtr<Object>"; }
    template<class T> void Transfer(T& t) { t.TransferPPtrID(id); }
};

struct Holder
{
    int32_t plain = 3;
    Ref weak;
    Ref strong;
    std::vector<Ref> list;
    static const char* GetTypeString() { return "Holder"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(plain, "plain");
        transfer.Transfer(weak, "m_Weak");
        transfer.Transfer(strong, "m_Strong", kStrongPPtrMask);
        transfer.Transfer(list, "m_List", kHideInEditorMask);
    }
};

struct RecordingFunctor : GenerateIDFunctor
{
    std::vector<std::pair<int32_t, uint32_t>> seen;
    // Adding 1000 makes a replaced ID easy to tell from an original: 2 becomes 1002.
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        seen.emplace_back(instanceID, metaFlags);
        return instanceID + 1000;
    }
};

Holder MakeHolder()
{
    Holder h;
    h.weak.id = 2;
    h.strong.id = 4;
    // The IDs all differ, so the recorded order shows which field each visit came from.
    h.list = {Ref{6}, Ref{8}};
    return h;
}
}

TEST(ReferenceRemapTransfer, VisitsEveryReferenceWithItsMetaFlags)
{
    Holder holder = MakeHolder();
    RecordingFunctor functor;
    ReferenceRemapTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&functor);
    holder.Transfer(transfer);
    ASSERT_EQ(functor.seen.size(), 4u);
    EXPECT_EQ(functor.seen[0], std::make_pair(2, 0u));
    EXPECT_EQ(functor.seen[1], std::make_pair(4, uint32_t(kStrongPPtrMask)));
    // Flags given to the vector field reach each of its elements, although the elements are
    // visited without flags of their own.
    EXPECT_EQ(functor.seen[2], std::make_pair(6, uint32_t(kHideInEditorMask)));
    EXPECT_EQ(functor.seen[3], std::make_pair(8, uint32_t(kHideInEditorMask)));
    EXPECT_EQ(holder.weak.id, 1002);
    EXPECT_EQ(holder.list[1].id, 1008);
    EXPECT_EQ(holder.plain, 3);
    // Flags pushed for a field are popped after it, so none remain once the walk is done.
    EXPECT_EQ(transfer.GetMetaFlags(), 0u);
}

TEST(ReferenceRemapTransfer, WithoutStoreResultsNothingChanges)
{
    Holder holder = MakeHolder();
    RecordingFunctor functor;
    ReferenceRemapTransfer transfer(0, false);
    transfer.SetGenerateIDFunctor(&functor);
    holder.Transfer(transfer);
    // The functor still sees all four references, so a transfer that stores nothing can serve to
    // collect IDs.
    EXPECT_EQ(functor.seen.size(), 4u);
    EXPECT_EQ(holder.weak.id, 2);
    EXPECT_EQ(holder.strong.id, 4);
    EXPECT_EQ(holder.list[0].id, 6);
}

TEST(ReferenceRemapTransfer, NestedMetaFlagsAccumulateAndPopRestores)
{
    ReferenceRemapTransfer transfer(0, true);
    transfer.PushMetaFlag(0x1);
    transfer.PushMetaFlag(0x40);
    // A pushed flag is combined with those already active: 0x1 | 0x40 = 0x41.
    EXPECT_EQ(transfer.GetMetaFlags(), 0x41u);
    transfer.PopMetaFlag();
    EXPECT_EQ(transfer.GetMetaFlags(), 0x1u);
    transfer.PopMetaFlag();
    transfer.PopMetaFlag();  // unbalanced: the base entry stays
    EXPECT_EQ(transfer.GetMetaFlags(), 0u);
}

TEST(FieldNameConversion, RegisteringTheSameRenameTwiceKeepsOneEntry)
{
    RegisterFieldNameConversion("Transform", "m_Position", "m_LocalPosition");
    RegisterFieldNameConversion("Transform", "m_Position", "m_LocalPosition");
    // A string object has its own buffer, so the lookup below finds the name only if characters
    // are compared and not addresses.
    std::string oldName = "m_Pos";
    RegisterFieldNameConversion("Transform", "m_Pos", "m_LocalPosition");
    RegisterFieldNameConversion("Camera", "m_Position", "m_LocalPosition");
    const FieldNameConversionTable::OldNames* names = GetFieldNameConversions("Transform", "m_LocalPosition");
    ASSERT_NE(names, nullptr);
    // Three registrations for Transform leave two old names, m_Position and m_Pos; the Camera
    // entry is kept apart by its class name.
    EXPECT_EQ(names->size(), 2u);
    EXPECT_EQ(names->count(oldName.c_str()), 1u);  // compared by content
    EXPECT_EQ(GetFieldNameConversions("Camera", "m_LocalPosition")->size(), 1u);
    EXPECT_EQ(GetFieldNameConversions("Camera", "m_Other"), nullptr);
}
