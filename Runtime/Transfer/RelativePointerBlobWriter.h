#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>
#include "Runtime/Transfer/ByteVector.h"
#include "Runtime/Transfer/TransferFlags.h"

// Where a pointer was written, so that its pointee block can be folded into
// an identical earlier one. All three are kNullFoldValue for a null pointer.
struct BlobFoldRecord
{
    static constexpr uint32_t kNullFoldValue = 0xfffff;
    uint32_t pointerPosition = kNullFoldValue;
    uint32_t targetOffset = kNullFoldValue;
    uint32_t blobSize = kNullFoldValue;
};

// Lays nested structures out in one contiguous blob in which each pointer is
// stored as the offset from its own position to its pointee, so the blob can
// be used in place after loading.
class RelativePointerBlobWriter
{
public:
    RelativePointerBlobWriter(ByteVector& blob, uint32_t flags, int32_t targetPlatform);

    uint32_t GetFlags() const { return m_Flags; }
    bool IsSwapping() const { return m_Swap; }
    bool Is64Bit() const { return m_64Bit; }
    // In-memory copies for the running platform keep a spare word after each
    // pointer.
    bool HasDebugPointerWord() const { return m_TargetPlatform == kRunningTargetPlatform; }
    // Bytes one offset pointer takes in the blob.
    size_t GetPointerSize() const { return (m_64Bit ? 8 : 4) + (HasDebugPointerWord() ? 4 : 0); }

    void SetFoldBlocks(bool fold) { m_Fold = fold; }
    bool NeedsNewBlock() const { return m_NewBlock; }

    void PushBlock(size_t size, const void* structure, size_t alignment);
    void PopBlock();
    size_t GetBlockDepth() const { return m_Blocks.size(); }

    // A plain value at the top block's cursor, byte-swapped when asked.
    template<class T>
    void TransferBasicData(const T& value)
    {
        static_assert(std::is_arithmetic_v<T>, "plain values only");
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        if (m_Swap)
            ReverseBytes(bytes, sizeof(T));
        WriteData(bytes, sizeof(T));
    }
    void WriteData(const void* data, size_t size);

    // The offset to where the pointee's block will start (or 0 for null);
    // the pointee is then written as its own block with the same alignment.
    void WriteRelativePointer(bool nonNull, BlobFoldRecord* record, size_t alignment);
    void StoreOffset(size_t position, uint32_t low, uint32_t high);
    // Folds the block written last for `record` into an identical earlier run
    // of bytes at a multiple of `step`.
    void DeduplicateBlock(const BlobFoldRecord& record, size_t step);
    void BeginField(const void* address, const char* name) {}

private:
    struct Block
    {
        size_t start;
        size_t written;
        const void* structure;
        size_t size;
    };
    static void ReverseBytes(uint8_t* bytes, size_t size);
    void WriteAt(size_t position, const void* data, size_t size);

    uint32_t m_Flags;
    ByteVector* m_Blob;
    int32_t m_TargetPlatform;
    bool m_NewBlock = true;
    bool m_Fold = false;
    bool m_64Bit;
    bool m_Swap;
    std::vector<Block, StlAllocatorWithLabel<Block, kMemTempAlloc>> m_Blocks;
};
