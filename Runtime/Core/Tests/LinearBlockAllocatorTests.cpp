#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include "Runtime/Core/LinearBlockAllocator.h"

namespace
{
bool AlignedTo(const void* p, size_t alignment)
{
    return reinterpret_cast<uintptr_t>(p) % alignment == 0;
}
} // namespace

TEST(LinearBlockAllocator, PiecesAreCarvedInOrderAndAlignedToTheirType)
{
    LinearBlockAllocator allocator(1024, kMemNetwork);
    EXPECT_EQ(allocator.GetBlockCount(), 0u) << "no memory before the first piece";
    // An odd byte first, so every later piece needs a gap.
    char* byte = allocator.Allocate<char>(1);
    const struct
    {
        const char* what;
        size_t size;
        size_t alignment;
    } rows[] = {
        {"pointer", sizeof(void*), alignof(void*)},
        {"double", sizeof(double), alignof(double)},
        {"int", sizeof(int), alignof(int)},
        {"16-byte", 16, 16},
        {"short", sizeof(short), alignof(short)},
        {"pointer again", sizeof(void*), alignof(void*)},
    };
    char* previousEnd = byte + 1;
    for (const auto& row : rows)
    {
        char* piece = static_cast<char*>(allocator.Allocate(row.size, row.alignment));
        EXPECT_TRUE(AlignedTo(piece, row.alignment)) << row.what;
        EXPECT_GE(piece, previousEnd) << row.what << ": overlaps the piece before";
        EXPECT_LT(size_t(piece - previousEnd), row.alignment) << row.what << ": more gap than the alignment needs";
        std::memset(piece, 0xAB, row.size);
        previousEnd = piece + row.size;
    }
    EXPECT_EQ(allocator.GetBlockCount(), 1u);
    // The typed form passes the type's own alignment.
    void** pointers = allocator.Allocate<void*>(3);
    EXPECT_TRUE(AlignedTo(pointers, alignof(void*)));
}

TEST(LinearBlockAllocator, BlocksGrowForWhatDoesNotFit)
{
    // A request larger than the default gets a block of exactly its size.
    LinearBlockAllocator big(1024, kMemNetwork);
    big.Allocate(4000, 4);
    EXPECT_EQ(big.GetCurrentBlockSize(), 4000u);
    EXPECT_EQ(big.GetCurrentBlockFree(), 0u);

    // What does not fit the rest of the block starts a new one at its start,
    // even when the old block's position was left unaligned.
    LinearBlockAllocator allocator(64, kMemNetwork);
    allocator.Allocate(61, 1);
    void* next = allocator.Allocate(8, alignof(double));
    EXPECT_EQ(allocator.GetBlockCount(), 2u);
    EXPECT_TRUE(AlignedTo(next, 16)) << "not at the start of the new block";
    EXPECT_EQ(allocator.GetCurrentBlockFree(), 56u);

    // Exactly the rest of a block still fits in it.
    LinearBlockAllocator exact(64, kMemNetwork);
    exact.Allocate(32, 16);
    exact.Allocate(32, 16);
    EXPECT_EQ(exact.GetBlockCount(), 1u);
    EXPECT_EQ(exact.GetCurrentBlockFree(), 0u);
}

TEST(LinearBlockAllocator, PurgeKeepsTheFirstBlockOrReleasesAll)
{
    LinearBlockAllocator empty(1024, kMemNetwork);
    empty.Purge(false);
    EXPECT_EQ(empty.GetBlockCount(), 0u) << "a purge of nothing does nothing";

    LinearBlockAllocator allocator(128, kMemNetwork);
    char* first = static_cast<char*>(allocator.Allocate(100, 4));
    allocator.Allocate(100, 4);
    allocator.Allocate(300, 4);
    EXPECT_EQ(allocator.GetBlockCount(), 3u);
    allocator.Purge(false);
    ASSERT_EQ(allocator.GetBlockCount(), 1u);
    EXPECT_EQ(allocator.GetCurrentBlockFree(), 128u) << "the first block's whole size is free again";
    EXPECT_EQ(allocator.Allocate(128, 4), first) << "its memory is reused from the start";
    allocator.Purge(true);
    EXPECT_EQ(allocator.GetBlockCount(), 0u);
}
