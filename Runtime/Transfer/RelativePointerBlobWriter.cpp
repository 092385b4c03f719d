/*
 * Builds one contiguous blob out of nested blocks, with a stack that keeps a write cursor for each
 * open structure; writes go to the innermost one. WriteRelativePointer works out where the pointee
 * will start from the blob's current end, so the pointee's PushBlock must come next, with the same
 * alignment, before anything else grows the blob. DeduplicateBlock may run once the pointee is
 * complete, and can cut it off again.
 */
#include "Runtime/Transfer/RelativePointerBlobWriter.h"
#include <algorithm>

namespace
{
size_t AlignUp(size_t value, size_t alignment)
{
    if (alignment <= 1)
        return value;
    // Dividing and multiplying also works for alignments that are not powers of two: 13 aligned to
    // 8 gives 20 / 8 * 8 = 16.
    return (value + alignment - 1) / alignment * alignment;
}

bool IsTarget64Bit(int32_t platform)
{
    return platform == 19 || platform == 22 || platform == 23 || platform == 25;
}
}

RelativePointerBlobWriter::RelativePointerBlobWriter(ByteVector& blob, uint32_t flags, int32_t targetPlatform)
    : m_Flags(flags), m_Blob(&blob), m_TargetPlatform(targetPlatform), m_64Bit(IsTarget64Bit(targetPlatform)),
      m_Swap((flags & kSwapEndianess) != 0)
{
}

void RelativePointerBlobWriter::ReverseBytes(uint8_t* bytes, size_t size)
{
    std::reverse(bytes, bytes + size);
}

void RelativePointerBlobWriter::PushBlock(size_t size, const void* structure, size_t alignment)
{
    size_t start = AlignUp(m_Blob->size(), alignment);
    m_Blocks.push_back(Block{start, 0, structure, size});
    m_Blob->reserve(start + size);
    // New bytes are zero, alignment padding and unwritten members included, so equal structures
    // also compare equal byte for byte when folding.
    m_Blob->resize(start + size, 0);
    m_NewBlock = false;
}

void RelativePointerBlobWriter::PopBlock()
{
    if (!m_Blocks.empty())
        m_Blocks.pop_back();
}

void RelativePointerBlobWriter::WriteAt(size_t position, const void* data, size_t size)
{
    // A structure that writes more than its block announced grows the blob
    // rather than writing past its end.
    if (position + size > m_Blob->size())
        m_Blob->resize(position + size, 0);
    std::memcpy(m_Blob->data() + position, data, size);
}

void RelativePointerBlobWriter::WriteData(const void* data, size_t size)
{
    if (m_Blocks.empty() || size == 0)
        return;
    Block& top = m_Blocks.back();
    WriteAt(top.start + top.written, data, size);
    top.written += size;
}

void RelativePointerBlobWriter::StoreOffset(size_t position, uint32_t low, uint32_t high)
{
    uint8_t bytes[8];
    size_t size = m_64Bit ? 8 : 4;
    // Targets with 4-byte pointers store the low word alone; the high word is dropped.
    if (m_64Bit)
    {
        uint64_t value = (uint64_t(high) << 32) | low;
        std::memcpy(bytes, &value, 8);
    }
    else
        std::memcpy(bytes, &low, 4);
    if (m_Swap)
        ReverseBytes(bytes, size);
    WriteAt(position, bytes, size);
}

void RelativePointerBlobWriter::WriteRelativePointer(bool nonNull, BlobFoldRecord* record, size_t alignment)
{
    if (m_Blocks.empty())
        return;
    m_NewBlock = nonNull;
    size_t target = AlignUp(m_Blob->size(), alignment);
    Block& top = m_Blocks.back();
    size_t position = top.start + top.written;
    // A pointer at 8 in a blob of 20 bytes, with alignment 8, gets target 24 and stores 16.
    StoreOffset(position, nonNull ? uint32_t(target - position) : 0u, 0u);
    if (HasDebugPointerWord())
    {
        const uint32_t zero = 0;
        WriteAt(position + (m_64Bit ? 8 : 4), &zero, 4);
    }
    if (record != nullptr)
    {
        if (nonNull)
        {
            record->pointerPosition = uint32_t(position);
            record->targetOffset = uint32_t(target);
            record->blobSize = uint32_t(m_Blob->size());
        }
        else
            *record = BlobFoldRecord();
    }
    top.written += GetPointerSize();
}

void RelativePointerBlobWriter::DeduplicateBlock(const BlobFoldRecord& record, size_t step)
{
    if (!m_Fold || record.targetOffset == 0 || record.targetOffset == BlobFoldRecord::kNullFoldValue)
        return;
    const size_t target = record.targetOffset;
    if (target > m_Blob->size() || record.blobSize > target)
        return;
    // The run reaches to the end of the blob, so blocks written below the pointee are compared and
    // dropped together with it.
    const size_t length = m_Blob->size() - target;
    if (step == 0)
        step = 1;
    const uint8_t* data = m_Blob->data();
    // Only runs that end before the new copy count: folding into a run that
    // overlaps it would leave the pointer aimed at bytes being dropped.
    for (size_t candidate = 0; candidate + length <= target; candidate += step)
    {
        if (std::memcmp(data + candidate, data + target, length) != 0)
            continue;
        // A pointer at 40 whose pointee matches a run at 16 now stores -24.
        int64_t offset = int64_t(candidate) - int64_t(record.pointerPosition);
        // Sign-extended into the high word: an earlier copy lies before the pointer.
        StoreOffset(record.pointerPosition, uint32_t(uint64_t(offset)), uint32_t(uint64_t(offset) >> 32));
        // This size was recorded before the pointee was aligned, so its padding goes too.
        m_Blob->resize(record.blobSize);
        return;
    }
}
