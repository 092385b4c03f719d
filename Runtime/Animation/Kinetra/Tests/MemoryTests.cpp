/*
 * Exercises the pieces that Kinetra records are stored with: OffsetPtr, which keeps a distance
 * instead of an address, and the allocators that hand out the memory. The OffsetPtr tests link
 * nodes across separate heap allocations and then move a linked pair with a plain memcpy. The
 * ChainedAllocator tests mostly make a few requests and check how many blocks exist and how the
 * current one looks. The last test holds InPlaceAllocator to the exact bounds of a fixed buffer.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/Animation/Kinetra/Memory.h"

using namespace kinetra;
using namespace kinetra::memory;

namespace
{
struct Node
{
    int32_t value = 0;
    OffsetPtr<Node> next;
};

size_t DataBytes(const ChainedAllocator::BlockHeader* block) { return block != nullptr ? block->size : 0; }
} // namespace

TEST(OffsetPtr, NullIsOffsetZeroAndTargetsResolveFromTheirOwnAddress)
{
    Node a;
    EXPECT_EQ(a.next.Get(), nullptr);
    EXPECT_EQ(a.next.GetOffset(), 0);
    Node b;
    a.next.Set(&b);
    EXPECT_EQ(a.next.Get(), &b);
    a.next.Set(nullptr);
    EXPECT_TRUE(a.next.IsNull());
}

// Records of one animator come from separate heap allocations; their
// offsets must reach each other wherever the heap put them.
TEST(OffsetPtr, LinksSeparateHeapRecordsBothWays)
{
    KinetraAllocator heap(kMemAnimation);
    std::vector<Node*> nodes;
    for (int i = 0; i < 64; ++i)
    {
        Node* node = Construct<Node>(heap);
        ASSERT_NE(node, nullptr);
        node->value = i;
        nodes.push_back(node);
    }
    // Mirrors the list: node 0 links to 63 and 63 to 0, so each pair needs one offset up in memory
    // and one down.
    for (size_t i = 0; i < nodes.size(); ++i)
        nodes[i]->next.Set(nodes[nodes.size() - 1 - i]);
    for (size_t i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(nodes[i]->next->value, int32_t(nodes.size() - 1 - i));
    for (Node* node : nodes)
        Destroy(heap, node);
}

TEST(OffsetPtr, ATreeMovedAsAWholeStaysValid)
{
    alignas(16) uint8_t first[2 * sizeof(Node)];
    alignas(16) uint8_t second[2 * sizeof(Node)];
    Node* root = new (first) Node();
    Node* child = new (first + sizeof(Node)) Node();
    child->value = 7;
    root->next.Set(child);
    // Copies both nodes together, so the distance from root to child stays the same and the copied
    // link lands on the copied child, not on the one in first.
    std::memcpy(second, first, sizeof(first));
    const Node* moved = reinterpret_cast<const Node*>(second);
    EXPECT_EQ(moved->next.Get(), reinterpret_cast<const Node*>(second + sizeof(Node)));
    EXPECT_EQ(moved->next->value, 7);
}

TEST(ChainedAllocator, GrowsAndReservesByTheRoomRule)
{
    struct Case
    {
        const char* name;
        // Must return void, as a failing ASSERT returns from the function it stands in. That
        // leaves only the lambda, and the block checks in the loop still run.
        void (*run)(ChainedAllocator&);
        size_t blocks;
        size_t currentBlockBytes;
    };
    const Case cases[] = {
        {"a first request above the block size follows a first block of the block size",
            [](ChainedAllocator& a) {
                // No block exists yet, so one of 4096 bytes is made first; the 5000 do not fit it
                // and get a second block of their own size.
                ASSERT_NE(a.Allocate(5000, 4), nullptr);
                EXPECT_EQ(DataBytes(a.GetFirstBlock()), 4096u);
            },
            2, 5000},
        {"100 bytes left and 100 asked at alignment 4 starts a new block",
            [](ChainedAllocator& a) {
                // Padding is counted at its worst, alignment - 1. The second request needs 100 + 3
                // = 103 and misses the 100 left, though the position is already aligned; the next
                // row's 97 + 3 = 100 just fits.
                a.Reserve(200);
                ASSERT_NE(a.Allocate(100, 4), nullptr);
                ASSERT_NE(a.Allocate(100, 4), nullptr);
            },
            2, 4096},
        {"97 bytes and their padding fit the 100 left",
            [](ChainedAllocator& a) {
                a.Reserve(200);
                ASSERT_NE(a.Allocate(100, 4), nullptr);
                ASSERT_NE(a.Allocate(97, 4), nullptr);
            },
            1, 200},
        {"a reserve on an empty allocator has exactly the size asked",
            [](ChainedAllocator& a) { ASSERT_NE(a.Reserve(100), nullptr); }, 1, 100},
        {"a reserve on a used allocator always appends",
            [](ChainedAllocator& a) {
                // The first block still has over 4000 bytes free, yet Reserve adds another, and
                // the 16 asked are raised to the block size of 4096.
                ASSERT_NE(a.Allocate(8, 4), nullptr);
                ASSERT_NE(a.Reserve(16), nullptr);
            },
            2, 4096},
        {"a reserve of 0 does nothing", [](ChainedAllocator& a) { EXPECT_EQ(a.Reserve(0), nullptr); }, 0, 0},
        {"release then allocate starts a fresh chain",
            [](ChainedAllocator& a) {
                ASSERT_NE(a.Allocate(5000, 4), nullptr);
                a.Release();
                ASSERT_NE(a.Allocate(8, 4), nullptr);
            },
            1, 4096},
        {"an overflowing size is refused and changes nothing",
            [](ChainedAllocator& a) {
                ASSERT_NE(a.Allocate(8, 4), nullptr);
                EXPECT_EQ(a.Allocate(SIZE_MAX - 8, 4), nullptr);
                EXPECT_EQ(a.Allocate(16, 3), nullptr);
            },
            1, 4096},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ChainedAllocator allocator(4096);
        c.run(allocator);
        EXPECT_EQ(allocator.GetBlockCount(), c.blocks);
        EXPECT_EQ(DataBytes(allocator.GetCurrentBlock()), c.currentBlockBytes);
    }
}

// The block header lies wholly before the data, whatever the pointer size:
// the whole data area can be written without touching the header (the
// address sanitizer build also checks that the block holds it).
TEST(ChainedAllocator, HeaderNeverOverlapsTheData)
{
    ChainedAllocator allocator(256);
    // Each later size is too big for what the block before it has left, so three requests give
    // three blocks.
    for (size_t size : {size_t(1), size_t(256), size_t(1000)})
    {
        void* first = allocator.Allocate(size, 16);
        ASSERT_NE(first, nullptr);
        const ChainedAllocator::BlockHeader* block = allocator.GetCurrentBlock();
        ASSERT_NE(block, nullptr);
        EXPECT_GE(block->data, reinterpret_cast<const uint8_t*>(block) + sizeof(ChainedAllocator::BlockHeader));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block->data) % 16, 0u);
        // Read before the fill, so a header overlapped by the data would show up as a changed size
        // or a non-null next.
        const size_t bytes = block->size;
        std::memset(block->data, 0xAB, bytes);
        EXPECT_EQ(block->size, bytes);
        EXPECT_EQ(block->next, nullptr);
    }
    EXPECT_EQ(allocator.GetBlockCount(), 3u);
    allocator.Release();
    EXPECT_EQ(allocator.GetBlockCount(), 0u);
}

TEST(ChainedAllocator, HonoursAlignments)
{
    ChainedAllocator allocator(4096);
    ASSERT_NE(allocator.Allocate(3, 1), nullptr);
    for (size_t alignment : {size_t(4), size_t(8), size_t(16), size_t(64)})
    {
        void* p = allocator.Allocate(5, alignment);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u) << alignment;
    }
    // A new block for a large alignment still has room after rounding up.
    ChainedAllocator small(0);
    // With a block size of 0 this request alone decides how big the block is. Data aligned to 16
    // may have to skip up to 48 bytes to reach a multiple of 64, and the 32 bytes must still fit
    // behind that.
    void* p = small.Allocate(32, 64);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    EXPECT_LE(static_cast<uint8_t*>(p) + 32, small.GetCurrentBlock()->data + small.GetCurrentBlock()->size);
}

// A block reserved to the counted size holds the same run of allocations.
TEST(ChainedAllocator, ACountedReserveHoldsTheRunInOneBlock)
{
    const struct
    {
        size_t size;
        size_t alignment;
    } run[] = {{1688, 16}, {80, 8}, {12, 4}, {0, 4}, {400, 4}, {24, 8}, {64, 4}};
    BlockSizeCounter counter;
    for (const auto& r : run)
        counter.Add(r.size, r.alignment);
    ChainedAllocator allocator(16);
    ASSERT_NE(allocator.Reserve(counter.GetSize()), nullptr);
    for (const auto& r : run)
    {
        // The empty entry goes through the counter only. A reserve that came out too small would
        // force a second block, which the count below would catch.
        if (r.size > 0)
        {
            ASSERT_NE(allocator.Allocate(r.size, r.alignment), nullptr);
        }
    }
    EXPECT_EQ(allocator.GetBlockCount(), 1u);
}

TEST(InPlaceAllocator, RefusesWhatDoesNotFitAndKeepsItsPosition)
{
    alignas(16) uint8_t buffer[64];
    InPlaceAllocator allocator(buffer, sizeof(buffer));
    EXPECT_EQ(allocator.Allocate(40, 4), buffer);
    // 40 + 32 = 72 passes the 64 bytes, so nothing is taken, and the next 24 start at 40 and end
    // exactly at 64.
    EXPECT_EQ(allocator.Allocate(32, 4), nullptr);
    EXPECT_EQ(allocator.GetUsed(), 40u);
    EXPECT_EQ(allocator.Allocate(24, 4), buffer + 40);
    // A plain sum would wrap here, 64 + SIZE_MAX giving 63, and look as if it fitted.
    EXPECT_EQ(allocator.Allocate(SIZE_MAX, 4), nullptr);
    EXPECT_EQ(allocator.GetUsed(), 64u);
}
