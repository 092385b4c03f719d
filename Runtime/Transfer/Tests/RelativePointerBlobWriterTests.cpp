/*
 * Builds small blobs block by block and checks the bytes of the relative pointers in them. A
 * pointer stores the distance from its own position to its target, so a reader adds the two to
 * find the data. Each pointer is written before its block is pushed, and folding runs only after
 * that block is popped; the BlobFoldRecord carries the pointer position and target between these
 * steps.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Transfer/RelativePointerBlobWriter.h"

namespace
{
// Copies the bytes because a pointer can sit at any multiple of four, such as the 8-byte one at
// offset 4, where a direct 64-bit load could be misaligned.
int32_t ReadInt32(const ByteVector& blob, size_t at)
{
    int32_t value;
    std::memcpy(&value, blob.data() + at, 4);
    return value;
}
int64_t ReadInt64(const ByteVector& blob, size_t at)
{
    int64_t value;
    std::memcpy(&value, blob.data() + at, 8);
    return value;
}

// A root holding one pointer to a block of `values`, as the structure
// transfers write it.
void WritePointerTo(RelativePointerBlobWriter& writer, const std::vector<uint32_t>& values, BlobFoldRecord& record)
{
    // The target is the current end of the blob, where the block pushed next will begin, so
    // nothing else may be pushed in between.
    writer.WriteRelativePointer(!values.empty(), &record, 4);
    if (values.empty())
        return;
    writer.PushBlock(values.size() * 4, values.data(), 4);
    for (uint32_t v : values)
        writer.TransferBasicData(v);
    writer.PopBlock();
    writer.DeduplicateBlock(record, 4);
}
}

TEST(RelativePointerBlobWriter, PointerLayoutsByPlatform)
{
    struct Case
    {
        int32_t platform;
        uint32_t flags;
        size_t pointerSize;
    };
    const Case cases[] = {{9, 0, 4}, {-2, 0, 8}, {25, 0, 8}, {19, kSwapEndianess, 8}};
    for (const Case& c : cases)
    {
        ByteVector blob;
        RelativePointerBlobWriter writer(blob, c.flags, c.platform);
        EXPECT_EQ(writer.GetPointerSize(), c.pointerSize) << c.platform;
        writer.PushBlock(writer.GetPointerSize() + 4, nullptr, 4);
        uint32_t marker = 0xAABBCCDDu;
        writer.TransferBasicData(marker);
        BlobFoldRecord record;
        writer.WriteRelativePointer(true, &record, 4);
        EXPECT_EQ(record.pointerPosition, 4u);
        // The root block reserves the marker and the pointer, so its end, and with it the target,
        // is 4 plus the pointer size. Measured from the pointer at 4, the stored distance equals
        // the pointer size.
        EXPECT_EQ(record.targetOffset, 4u + c.pointerSize);
        writer.PopBlock();
        ASSERT_EQ(blob.size(), 4 + c.pointerSize);
        if (c.platform == 9)
        {
            EXPECT_EQ(ReadInt32(blob, 4), int32_t(c.pointerSize));
        }
        if (c.platform == -2)
        {
            EXPECT_EQ(ReadInt32(blob, 4), 8);
            EXPECT_EQ(ReadInt32(blob, 8), 0);
        }
        if (c.platform == 25)
        {
            EXPECT_EQ(ReadInt64(blob, 4), 8);
        }
        if (c.platform == 19)
        {
            const uint8_t expected[8] = {0, 0, 0, 0, 0, 0, 0, 8};
            EXPECT_EQ(0, std::memcmp(blob.data() + 4, expected, 8));
            EXPECT_EQ(blob[0], 0xAA);
        }
    }
}

TEST(RelativePointerBlobWriter, SwappedOffsetOfSixteen)
{
    ByteVector blob;
    RelativePointerBlobWriter writer(blob, kSwapEndianess, 9);
    writer.PushBlock(16, nullptr, 4);
    BlobFoldRecord record;
    writer.WriteRelativePointer(true, &record, 4);
    const uint8_t expected[4] = {0, 0, 0, 0x10};
    EXPECT_EQ(0, std::memcmp(blob.data(), expected, 4));
}

TEST(RelativePointerBlobWriter, NullPointersStoreZeroAndAreNeverFolded)
{
    ByteVector blob;
    RelativePointerBlobWriter writer(blob, 0, 9);
    writer.SetFoldBlocks(true);
    writer.PushBlock(8, nullptr, 4);
    BlobFoldRecord record;
    WritePointerTo(writer, {}, record);
    EXPECT_EQ(record.targetOffset, BlobFoldRecord::kNullFoldValue);
    EXPECT_FALSE(writer.NeedsNewBlock());
    // Called directly because WritePointerTo returns early for an empty list; a record that holds
    // the null value must leave the blob unchanged.
    writer.DeduplicateBlock(record, 4);
    EXPECT_EQ(ReadInt32(blob, 0), 0);
    EXPECT_EQ(blob.size(), 8u);
    EXPECT_EQ(blob.capacity(), 8u);
}

TEST(RelativePointerBlobWriter, IdenticalPointeesFoldIntoOneCopy)
{
    for (bool fold : {false, true})
    {
        ByteVector blob;
        RelativePointerBlobWriter writer(blob, 0, 9);
        writer.SetFoldBlocks(fold);
        writer.PushBlock(8, nullptr, 4);
        BlobFoldRecord first;
        BlobFoldRecord second;
        WritePointerTo(writer, {7, 8, 9}, first);
        WritePointerTo(writer, {7, 8, 9}, second);
        writer.PopBlock();
        // The root takes 8 bytes and each pointee 12. Unfolded, the copies lie at 8 and 20 and end
        // at 32; folding drops the second one and ends at 20.
        ASSERT_EQ(blob.size(), fold ? 20u : 32u);
        int32_t a = ReadInt32(blob, 0);
        int32_t b = ReadInt32(blob, 4);
        EXPECT_EQ(0 + a, 8);
        // The second pointer sits at 4, so it stores 4 when it shares the first copy and 16
        // otherwise.
        EXPECT_EQ(4 + b, fold ? 8 : 20);
        EXPECT_EQ(ReadInt32(blob, size_t(4 + b) + 8), 9);
    }
}

TEST(RelativePointerBlobWriter, FoldingBackwardsGivesANegativeOffsetIn64Bit)
{
    // The pointee copy already sits before the pointer: the folded offset is
    // negative and must stay negative in the 8-byte form.
    ByteVector blob;
    RelativePointerBlobWriter writer(blob, 0, 25);
    writer.SetFoldBlocks(true);
    writer.PushBlock(8, nullptr, 4);
    uint32_t a = 5, b = 6;
    writer.TransferBasicData(a);
    writer.TransferBasicData(b);
    writer.PopBlock();
    writer.PushBlock(8, nullptr, 4);
    BlobFoldRecord record;
    writer.WriteRelativePointer(true, &record, 4);
    writer.PushBlock(8, nullptr, 4);
    writer.TransferBasicData(a);
    writer.TransferBasicData(b);
    writer.PopBlock();
    writer.DeduplicateBlock(record, 4);
    writer.PopBlock();
    // The first block fills bytes 0 to 7 and the pointer 8 to 15. The pointee at 16 matches the
    // first block and is removed, so the pointer goes from 8 back to 0.
    ASSERT_EQ(blob.size(), 16u);
    EXPECT_EQ(ReadInt64(blob, 8), -8);
}
