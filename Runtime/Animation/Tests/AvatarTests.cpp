/*
 * Takes whole Avatar objects through writing, loading and refusal, where the constant is one field
 * among the name, the stored size and the name table. Write runs the avatar's own Transfer into a
 * byte vector; Read makes a new avatar, transfers the bytes into it and wakes it as if loaded from
 * disk. The tests edit the bytes between the two and judge the result by GetAvatarConstant, which
 * is null after a refused load. Avatars are created through Object::Produce and given back with
 * DestroyObjectChecked.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Objects/DestroyObject.h"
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
// Produce returns the base type; the cast holds because the class ID passed in is Avatar's own.
Avatar* NewAvatar()
{
    return static_cast<Avatar*>(Object::Produce(Avatar::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}

ByteVector Write(Avatar& avatar)
{
    ByteVector bytes;
    MemoryCacheWriter storage(bytes);
    BinaryWriteTransfer write;
    write.GetCachedWriter().InitWrite(storage);
    avatar.Transfer(write);
    write.GetCachedWriter().CompleteWriting();
    return bytes;
}

// Returns an avatar even if its data was refused, so the caller checks GetAvatarConstant and
// destroys the object in either case.
Avatar* Read(const ByteVector& bytes)
{
    Avatar* avatar = NewAvatar();
    MemoryCacheReader storage(bytes);
    BinaryReadTransfer read;
    read.GetCachedReader().InitRead(storage, 0, bytes.size());
    avatar->Transfer(read);
    read.GetCachedReader().EndRead();
    // Waking comes after the read has ended, when all fields have been transferred.
    avatar->AwakeFromLoad(kDidLoadFromDisk);
    return avatar;
}
} // namespace

TEST(AvatarAsset, HumanoidFromTheDataBuilderReadsBack)
{
    Avatar* built = NewAvatar();
    built->SetName("Figure");
    ASSERT_TRUE(BuildHumanoidAvatar(*built));
    EXPECT_TRUE(built->IsHuman());
    const ByteVector bytes = Write(*built);
    EXPECT_GT(built->GetAvatarSize(), 0u);

    Avatar* back = Read(bytes);
    ASSERT_NE(back->GetAvatarConstant(), nullptr);
    EXPECT_TRUE(back->IsHuman());
    EXPECT_STREQ(back->GetName(), "Figure");
    const AvatarConstant& c = *back->GetAvatarConstant();
    ASSERT_EQ(c.m_AvatarSkeleton->m_Count, uint32_t(kHumanoidNodeCount));
    // Names are looked up by node ID and give the path down the skeleton, not just the last part.
    EXPECT_EQ(back->LookupName(c.m_AvatarSkeleton->m_ID[4]), "Hips/LeftUpperLeg/LeftLowerLeg/LeftFoot");
    EXPECT_EQ(back->LookupName(c.m_Human->m_Skeleton->m_ID[1]), "Hips");
    // An ID that is not in the table gives an empty string.
    EXPECT_EQ(back->LookupName(12345u), "");
    EXPECT_EQ(Write(*back), bytes);
    DestroyObjectChecked(back, true);
    DestroyObjectChecked(built, true);
}

// The size written is the size stored, not what the constant took after a
// reserve too small for it.
TEST(AvatarAsset, WritesTheConstantSizeItRead)
{
    Avatar* built = NewAvatar();
    ASSERT_TRUE(BuildHumanoidAvatar(*built));
    ByteVector bytes = Write(*built);
    const uint32_t size = built->GetAvatarSize();
    ASSERT_GT(size, 0u);
    // The end of the stream stands for not found, which the assertion after the loop rules out.
    size_t at = bytes.size();
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], &size, 4) == 0)
        {
            at = i;
            break;
        }
    ASSERT_LT(at, bytes.size());
    // Far too small for the constant: 18 nodes of two ints alone take 144 bytes.
    const uint32_t small = 64;
    std::memcpy(&bytes[at], &small, 4);
    Avatar* back = Read(bytes);
    ASSERT_NE(back->GetAvatarConstant(), nullptr);
    const ByteVector again = Write(*back);
    // With equal lengths, the offset found in the first stream also points at the size in the
    // second.
    ASSERT_EQ(again.size(), bytes.size());
    uint32_t written = 0;
    std::memcpy(&written, &again[at], 4);
    EXPECT_EQ(written, small);
    DestroyObjectChecked(back, true);
    DestroyObjectChecked(built, true);
}

// Never read: a default constant is written, and it reads back as a
// non-human avatar the consistency check leaves alone.
TEST(AvatarAsset, AnAvatarNeverLoadedWritesADefaultConstant)
{
    Avatar* fresh = NewAvatar();
    EXPECT_EQ(fresh->GetAvatarConstant(), nullptr);
    EXPECT_FALSE(fresh->IsHuman());
    // Writing has to work while the avatar still has no constant.
    const ByteVector bytes = Write(*fresh);
    Avatar* back = Read(bytes);
    ASSERT_NE(back->GetAvatarConstant(), nullptr);
    EXPECT_FALSE(back->IsHuman());
    back->CheckConsistency();
    EXPECT_EQ(back->GetAvatarConstant()->m_HumanSkeletonIndexCount, 0u);
    EXPECT_EQ(back->GetAvatarConstant()->m_RootMotionBoneIndex, -1);
    DestroyObjectChecked(back, true);
    DestroyObjectChecked(fresh, true);
}

// A cut or corrupt asset is refused with an error; the avatar drives nothing.
TEST(AvatarAsset, CutOrInvalidAssetsAreRefused)
{
    Avatar* built = NewAvatar();
    built->SetName("Figure");
    ASSERT_TRUE(BuildHumanoidAvatar(*built));
    const ByteVector bytes = Write(*built);
    {
        LogCapture log;
        // The last cut removes only the end of m_TOS, the field after the constant. A constant
        // that arrived whole is therefore dropped too when the rest of the asset is incomplete.
        for (size_t length : {size_t(0), size_t(10), bytes.size() / 2, bytes.size() - 4})
        {
            Avatar* back = Read(ByteVector(bytes.begin(), bytes.begin() + ptrdiff_t(length)));
            EXPECT_EQ(back->GetAvatarConstant(), nullptr) << length;
            EXPECT_FALSE(back->IsHuman());
            DestroyObjectChecked(back, true);
        }
        EXPECT_TRUE(log.Contains("Avatar"));
    }
    {
        // A node whose parent comes after it (a loop in the chain).
        ByteVector bad = bytes;
        // The avatar skeleton's node count, the first after the name and size.
        size_t at = 0;
        const int32_t count = kHumanoidNodeCount;
        // Steps by four because the ints lie on four-byte positions. Offset 0 belongs to the name,
        // so it can mean not found.
        for (size_t i = 0; i + 4 <= bad.size(); i += 4)
            if (std::memcmp(bad.data() + i, &count, 4) == 0)
            {
                at = i;
                break;
            }
        ASSERT_NE(at, 0u);
        const int32_t loop = 7;
        // Skips the count and three nodes of 8 bytes, which is at + 28. Parent 7 comes after node
        // 3, and parents must come first.
        std::memcpy(bad.data() + at + 4 + 8 * 3, &loop, 4); // node 3's parent
        LogCapture log;
        Avatar* back = Read(bad);
        EXPECT_EQ(back->GetAvatarConstant(), nullptr);
        // Only a value changed, not the length, so the stream can still be read in full and it is
        // the check of the contents that refuses it.
        EXPECT_TRUE(log.Contains("invalid avatar constant"));
        DestroyObjectChecked(back, true);
    }
    DestroyObjectChecked(built, true);
}

TEST(AvatarAsset, TypeTreeNamesItsFields)
{
    Avatar* avatar = NewAvatar();
    TypeTree root;
    TypeTreeTransfer describe(0, root, nullptr, 0);
    describe.BeginField("Base", "Avatar", avatar, 0);
    avatar->Transfer(describe);
    describe.EndField();
    std::string names;
    for (const TypeTree& child : root.m_Children)
        names += std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str() + " ";
    // The joined string fixes the order too, which the byte searches above rely on: name, size,
    // constant, then name table.
    EXPECT_EQ(names, "m_Name:string m_AvatarSize:unsigned int m_Avatar:AvatarConstant m_TOS:map ");
    // Child 2 is m_Avatar, which carries its own version number.
    EXPECT_EQ(std::next(root.m_Children.begin(), 2)->m_Version, 3);
    DestroyObjectChecked(avatar, true);
}
