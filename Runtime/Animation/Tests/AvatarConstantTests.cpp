/*
 * Builds avatar constants, sends them through a byte stream and checks what comes back, what the
 * reader refuses and what validation refuses. Write turns a constant into bytes and Read builds a
 * new constant from bytes, so the stream tests write, often edit or cut the bytes, then read and
 * look at the accepted flag. Reading and validating are separate steps: ValidateAvatarConstant
 * runs on a constant already in memory and gives a reason when it refuses. Constants live in a
 * ChainedAllocator, which has to stay alive as long as they are used.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Transfer/TypeTree.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"
#include "Tools/DataBuilder/HumanoidAvatarBuilder.h"
#include "Tools/TestMain/LogCapture.h"

using namespace kinetra;

namespace
{
// Takes the constant by non-const reference, along with an allocator, because writing can fill in
// parts of it: the default constant is expected to have a human and a left hand after this call.
ByteVector Write(AvatarConstant& constant, memory::Allocator& allocator)
{
    ByteVector bytes;
    MemoryCacheWriter storage(bytes);
    BinaryWriteTransfer write;
    write.GetCachedWriter().InitWrite(storage);
    WriteAvatarConstant(constant, write, allocator);
    // The writer is cached, so it is completed before the bytes are handed back.
    write.GetCachedWriter().CompleteWriting();
    return bytes;
}

// Keeps the allocator next to the constant built in it. The pointer is good only while this struct
// lives, and writing the constant again uses the same allocator.
struct ReadResult
{
    memory::ChainedAllocator allocator;
    AvatarConstant* constant = nullptr;
    bool accepted = false;
};

// Sets result.constant even when the stream is refused, so a caller has to check accepted before
// relying on the contents.
void Read(const ByteVector& bytes, ReadResult& result)
{
    MemoryCacheReader storage(bytes);
    BinaryReadTransfer read;
    read.GetCachedReader().InitRead(storage, 0, bytes.size());
    result.constant = memory::Construct<AvatarConstant>(result.allocator, 16);
    result.accepted = ReadAvatarConstant(*result.constant, read, result.allocator);
    read.GetCachedReader().EndRead();
}

// Copies the bytes out instead of casting the pointer, so any offset works whatever its alignment.
// There is no bounds check: at + 4 must not exceed the size of the vector.
int32_t IntAt(const ByteVector& bytes, size_t at)
{
    int32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}
// Overwrites four bytes in place. The length of the stream does not change, so a count edited this
// way disagrees with the data that follows it.
void SetIntAt(ByteVector& bytes, size_t at, int32_t value) { std::memcpy(bytes.data() + at, &value, 4); }
} // namespace

TEST(AvatarConstant, HumanoidRoundTripsThroughItsStream)
{
    memory::ChainedAllocator blob;
    AvatarConstant* c = BuildHumanoidAvatarConstant(blob);
    const char* reason = nullptr;
    ASSERT_TRUE(ValidateAvatarConstant(*c, reason)) << reason;
    EXPECT_TRUE(IsHumanAvatar(c));
    const ByteVector bytes = Write(*c, blob);

    ReadResult back;
    Read(bytes, back);
    ASSERT_TRUE(back.accepted);
    ASSERT_TRUE(ValidateAvatarConstant(*back.constant, reason)) << reason;
    const AvatarConstant& r = *back.constant;
    EXPECT_EQ(r.m_AvatarSkeleton->m_Count, 18u);
    EXPECT_EQ(r.m_Human->m_Skeleton->m_Count, 18u);
    EXPECT_EQ(r.m_Human->m_HumanBoneIndex[kLeftFoot], 4);
    // A human bone without a skeleton node is stored as -1, and that marker has to survive the
    // stream as well as real indices do.
    EXPECT_EQ(r.m_Human->m_HumanBoneIndex[kJaw], -1);
    EXPECT_EQ(r.m_HumanSkeletonIndexArray[0], 0);
    EXPECT_EQ(r.m_HumanSkeletonIndexArray[17], 17);
    EXPECT_EQ(r.m_HumanSkeletonReverseIndexArray[0], 0);
    // Exact comparison is intended, since a float that is only stored and loaded must not change
    // at all.
    EXPECT_EQ(r.m_Human->m_SkeletonPose->m_X[4].t.y, -0.45f);
    EXPECT_EQ(r.m_Human->m_Skeleton->m_AxesArray[5].m_Type, 3u);
    EXPECT_EQ(r.m_Human->m_LeftHand->m_HandBoneIndex[14], -1);
    EXPECT_EQ(r.m_RootMotionBoneIndex, 1);
    // Writing the read constant again and comparing all bytes catches a field that changed on the
    // way but is not among the spot checks above.
    EXPECT_EQ(Write(*back.constant, back.allocator), bytes);
}

// A constant that was never read writes a complete default: empty
// skeletons, the default human and no root motion bone.
TEST(AvatarConstant, DefaultConstantWritesAndReadsBackItsDefaults)
{
    memory::ChainedAllocator blob;
    AvatarConstant* c = memory::Construct<AvatarConstant>(blob, 16);
    const ByteVector bytes = Write(*c, blob);
    ASSERT_FALSE(c->m_Human.IsNull());
    ASSERT_FALSE(c->m_Human->m_LeftHand.IsNull());

    ReadResult back;
    Read(bytes, back);
    ASSERT_TRUE(back.accepted);
    const char* reason = nullptr;
    EXPECT_TRUE(ValidateAvatarConstant(*back.constant, reason)) << reason;
    const AvatarConstant& r = *back.constant;
    EXPECT_FALSE(IsHumanAvatar(&r));
    EXPECT_EQ(r.m_RootMotionBoneIndex, -1);
    EXPECT_EQ(r.m_RootMotionBoneX.q.w, 1.0f);
    EXPECT_EQ(r.m_RootMotionBoneX.s.x, 1.0f);
    EXPECT_EQ(r.m_AvatarSkeleton->m_Count, 0u);
    EXPECT_EQ(r.m_Human->m_HumanBoneIndex[kHips], -1);
    // The expected mass is a share of a total: 24 / 82.5 is about 0.291. The quotient is rounded,
    // hence the tolerant comparison.
    EXPECT_FLOAT_EQ(r.m_Human->m_HumanBoneMass[kChest], 24.0f / 82.5f);
    EXPECT_EQ(r.m_Human->m_ColliderIndex[5], -1);
    EXPECT_EQ(r.m_Human->m_Scale, 1.0f);
    EXPECT_EQ(r.m_Human->m_ArmStretch, 0.05f);
    EXPECT_EQ(r.m_Human->m_RightHand->m_HandBoneIndex[0], -1);
    EXPECT_EQ(bytes.size() % 4, 0u);

    // A non-human avatar gets no node map on the consistency check.
    EXPECT_FALSE(BuildHumanSkeletonIndexArray(*back.constant, back.allocator));
    EXPECT_EQ(r.m_HumanSkeletonIndexCount, 0u);
}

// Every shorter stream is refused without reading past its end.
TEST(AvatarConstant, TruncatedStreamsAreRefused)
{
    memory::ChainedAllocator blob;
    const ByteVector bytes = Write(*BuildHumanoidAvatarConstant(blob), blob);
    LogCapture log;
    // Tries each length up to 400, then steps by 7. Seven is not a multiple of four, so the later
    // cuts (400, 407, 414, 421) still fall at every position within a four-byte value. The full
    // length is never tried, because that stream is valid.
    for (size_t length = 0; length < bytes.size(); length += (length < 400 ? 1 : 7))
    {
        // The cut is a copy of its own, so the bytes after it are really absent from the buffer
        // and not just hidden behind a smaller length.
        const ByteVector cut(bytes.begin(), bytes.begin() + ptrdiff_t(length));
        ReadResult back;
        Read(cut, back);
        EXPECT_FALSE(back.accepted) << "length " << length;
    }
}

TEST(AvatarConstant, MalformedStreamsAreRefusedOrKeptInStep)
{
    memory::ChainedAllocator blob;
    AvatarConstant* c = BuildHumanoidAvatarConstant(blob);
    const ByteVector good = Write(*c, blob);
    // The avatar skeleton leads: a node count, 18 nodes of two ints, then
    // the ID count.
    const size_t idCountAt = 4 + 18 * 8;
    LogCapture log;
    // Both offsets are confirmed before anything is damaged. If the layout changes, the test stops
    // here and does not corrupt some other field.
    ASSERT_EQ(IntAt(good, 0), 18);
    ASSERT_EQ(IntAt(good, idCountAt), 18);

    {
        ByteVector bad = good;
        SetIntAt(bad, idCountAt, 17);
        ReadResult back;
        Read(bad, back);
        EXPECT_FALSE(back.accepted) << "ID count other than node count";
    }
    // A negative count, one whose byte size overflows 32 bits (0x7FFFFFFF nodes of 8 bytes), and
    // one equal to the stream's byte length, which would need eight times the bytes there are.
    for (int32_t count : {-1, 0x7FFFFFFF, int32_t(good.size())})
    {
        ByteVector bad = good;
        SetIntAt(bad, 0, count);
        ReadResult back;
        Read(bad, back);
        EXPECT_FALSE(back.accepted) << "node count " << count;
    }

    // A human bone array stored with a surplus keeps its first 24 entries and
    // the fields after it are read in step.
    size_t at = 0;
    // Searches for the array by content, since its offset depends on everything stored before it.
    // A candidate takes 4 * 25 = 100 bytes, the count and 24 entries, and the bound keeps the last
    // entry inside the stream.
    for (size_t i = 0; i + 4 * 25 <= good.size(); i += 4)
    {
        // The count alone could turn up anywhere, so all the entries after it must match too.
        bool match = IntAt(good, i) == kHumanBoneCount;
        for (int b = 0; b < kHumanBoneCount && match; ++b)
            match = IntAt(good, i + 4 + 4 * size_t(b)) == c->m_Human->m_HumanBoneIndex[b];
        if (match)
        {
            at = i;
            break;
        }
    }
    // Zero can stand for not found because offset 0 holds the avatar skeleton's node count, 18.
    ASSERT_NE(at, 0u);
    ByteVector surplus = good;
    SetIntAt(surplus, at, kHumanBoneCount + 2);
    const int32_t extra[2] = {7, 8};
    // Inserts the two extra entries right behind the 24 real ones, at + 100, so the raised count
    // of 26 agrees with the data. The eight bytes keep later fields on four-byte positions.
    surplus.insert(surplus.begin() + ptrdiff_t(at + 4 + 4 * kHumanBoneCount), reinterpret_cast<const uint8_t*>(extra),
        reinterpret_cast<const uint8_t*>(extra) + 8);
    ReadResult back;
    Read(surplus, back);
    ASSERT_TRUE(back.accepted);
    EXPECT_EQ(back.constant->m_Human->m_HumanBoneIndex[kRightHand], c->m_Human->m_HumanBoneIndex[kRightHand]);
    EXPECT_FLOAT_EQ(back.constant->m_Human->m_HumanBoneMass[kHips], 12.0f / 82.5f);
    // This field comes after the whole human, so it is right only if the reader stepped over the
    // surplus 7 and 8.
    EXPECT_EQ(back.constant->m_RootMotionBoneIndex, 1);
}

// Contents the pose code would trip over are refused with a reason.
TEST(AvatarConstant, ValidationRefusesBrokenContents)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        // A std::function and not a plain function pointer, because some of the cases capture nan.
        std::function<void(AvatarConstant&)> breakIt;
    };
    // Each case breaks one thing in an otherwise valid constant. The skeletons have 18 nodes, so
    // valid indices run from 0 to 17 and the 18 used below is the first one out of range.
    const Case cases[] = {
        {"parent loop", [](AvatarConstant& c) { c.m_Human->m_Skeleton->m_Node[3].m_ParentId = 3; }},
        {"parent after child", [](AvatarConstant& c) { c.m_AvatarSkeleton->m_Node[2].m_ParentId = 5; }},
        {"second root", [](AvatarConstant& c) { c.m_AvatarSkeleton->m_Node[4].m_ParentId = -1; }},
        {"axes index", [](AvatarConstant& c) { c.m_Human->m_Skeleton->m_Node[1].m_AxesId = 99; }},
        {"muscle range without rest", [](AvatarConstant& c) { c.m_Human->m_Skeleton->m_AxesArray[2].m_Limit.m_Min.y = 0.2f; }},
        {"zero frame", [](AvatarConstant& c) { c.m_Human->m_Skeleton->m_AxesArray[0].m_PreQ = float4(0, 0, 0, 0); }},
        {"human bone index", [](AvatarConstant& c) { c.m_Human->m_HumanBoneIndex[kHead] = 18; }},
        {"human bone below -1", [](AvatarConstant& c) { c.m_Human->m_HumanBoneIndex[kHead] = -2; }},
        {"limb order", [](AvatarConstant& c) { std::swap(c.m_Human->m_HumanBoneIndex[kLeftFoot], c.m_Human->m_HumanBoneIndex[kLeftUpperLeg]); }},
        {"finger index", [](AvatarConstant& c) { c.m_Human->m_RightHand->m_HandBoneIndex[4] = 40; }},
        {"collider index", [](AvatarConstant& c) { c.m_Human->m_ColliderIndex[0] = 0; }},
        {"human map", [](AvatarConstant& c) { c.m_HumanSkeletonIndexArray[2] = 18; }},
        {"human map size", [](AvatarConstant& c) { c.m_HumanSkeletonIndexCount = 5; }},
        {"reverse map", [](AvatarConstant& c) { c.m_HumanSkeletonReverseIndexArray[2] = 18; }},
        {"root motion bone", [](AvatarConstant& c) { c.m_RootMotionBoneIndex = 18; }},
        {"pose size", [](AvatarConstant& c) { c.m_DefaultPose->m_Count = 3; }},
        {"pose value", [nan](AvatarConstant& c) { c.m_AvatarSkeletonPose->m_X[4].t.x = nan; }},
        {"pose rotation", [](AvatarConstant& c) { c.m_Human->m_SkeletonPose->m_X[1].q = float4(0, 0, 0, 0); }},
        {"name IDs", [](AvatarConstant& c) { c.m_SkeletonNameIDCount = 4; }},
        {"scale", [](AvatarConstant& c) { c.m_Human->m_Scale = 0.0f; }},
        {"tuning", [nan](AvatarConstant& c) { c.m_Human->m_LegTwist = nan; }},
        {"mass", [](AvatarConstant& c) { c.m_Human->m_HumanBoneMass[3] = -1.0f; }},
        {"handle parent", [](AvatarConstant& c) {
             // Static, because validation follows the pointer after this lambda has returned; a
             // local handle would be gone by then.
             static Handle handle;
             // Human bones are numbered 0 to 23, so 24 is one past the last.
             handle.m_ParentHumanIndex = 24;
             c.m_Human->m_Handles.Set(&handle);
             c.m_Human->m_HandlesCount = 1;
         }},
    };
    for (const Case& test : cases)
    {
        // A new constant for each case, so that one case's damage cannot cause the refusal
        // expected from the next.
        memory::ChainedAllocator blob;
        AvatarConstant* c = BuildHumanoidAvatarConstant(blob);
        test.breakIt(*c);
        // Cleared each time, so a non-null reason afterwards was set by this call.
        const char* reason = nullptr;
        EXPECT_FALSE(ValidateAvatarConstant(*c, reason)) << test.what;
        EXPECT_NE(reason, nullptr) << test.what;
    }
}

// The consistency check builds a missing human-to-avatar map; a human node
// whose ID the avatar skeleton lacks maps to -1.
TEST(AvatarConstant, ConsistencyCheckBuildsTheHumanNodeMap)
{
    memory::ChainedAllocator blob;
    AvatarConstant* c = BuildHumanoidAvatarConstant(blob);
    // The count and the pointer describe one array and are cleared together.
    c->m_HumanSkeletonIndexCount = 0;
    c->m_HumanSkeletonIndexArray.Set(nullptr);
    // Only the human skeleton's ID changes, so node 5 no longer finds its partner in the avatar
    // skeleton.
    c->m_Human->m_Skeleton->m_ID[5] = 4242u;
    ASSERT_TRUE(BuildHumanSkeletonIndexArray(*c, blob));
    // The unmatched node keeps its slot, so the map still has one entry per human node.
    ASSERT_EQ(c->m_HumanSkeletonIndexCount, 18u);
    EXPECT_EQ(c->m_HumanSkeletonIndexArray[0], 0);
    EXPECT_EQ(c->m_HumanSkeletonIndexArray[5], -1);
    EXPECT_EQ(c->m_HumanSkeletonIndexArray[17], 17);
    // A map of the right size is left as it is.
    EXPECT_FALSE(BuildHumanSkeletonIndexArray(*c, blob));
}

TEST(AvatarConstant, DescribesItsFieldsToATypeTree)
{
    TypeTree root;
    TypeTreeTransfer describe(0, root, nullptr, 0);
    // No constant is needed here: the null data pointer is enough because only names and types are
    // described. This outer field becomes the root itself, which makes the constant's fields the
    // root's direct children.
    describe.BeginField("m_Avatar", "AvatarConstant", nullptr, 0);
    DescribeAvatarConstant(describe);
    describe.EndField();
    std::string names;
    for (const TypeTree& child : root.m_Children)
        names += std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str() + " ";
    // Comparing one joined string pins the order of the fields as well as their names and types.
    EXPECT_EQ(names, "m_AvatarSkeleton:OffsetPtr m_AvatarSkeletonPose:OffsetPtr m_DefaultPose:OffsetPtr "
                     "m_SkeletonNameIDArray:vector m_Human:OffsetPtr m_HumanSkeletonIndexArray:vector "
                     "m_HumanSkeletonReverseIndexArray:vector m_RootMotionBoneIndex:int m_RootMotionBoneX:xform "
                     "m_RootMotionSkeleton:OffsetPtr m_RootMotionSkeletonPose:OffsetPtr m_RootMotionSkeletonIndexArray:vector ");
    // Child 4 is m_Human, an OffsetPtr; the type it points to is described as its first child.
    const TypeTree& human = std::next(root.m_Children.begin(), 4)->m_Children.front();
    EXPECT_EQ(human.m_Type, "Human");
    EXPECT_EQ(human.m_Children.back().m_Name, "m_HasRightHand");
    EXPECT_EQ(human.m_Children.back().m_Type, "bool");
}
