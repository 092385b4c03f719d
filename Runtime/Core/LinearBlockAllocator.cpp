/*
 * Hands out memory by advancing a pointer through the last of a list of blocks, adding a block
 * when a request does not fit. The tail of the block before it then stays unused until Purge,
 * which takes back everything at once and so ends the life of all pointers handed out.
 */
#include "Runtime/Core/LinearBlockAllocator.h"
#include <cstdint>

namespace
{
// Block memory starts 16-byte aligned.
constexpr size_t kBlockAlignment = 16;

// The mask needs a power of two: an address ending in 0x05 with alignment 8 rounds up to 0x08, a
// gap of 3.
size_t GapFor(const char* position, size_t alignment)
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(position);
    return size_t(((at + alignment - 1) & ~uintptr_t(alignment - 1)) - at);
}
} // namespace

LinearBlockAllocator::LinearBlockAllocator(size_t defaultBlockSize, MemoryLabel label)
    : m_DefaultBlockSize(defaultBlockSize), m_Label(label)
{
}

void LinearBlockAllocator::AddBlock(size_t size)
{
    const size_t blockSize = size > m_DefaultBlockSize ? size : m_DefaultBlockSize;
    char* memory = static_cast<char*>(AllocateWithLabel(blockSize, int(kBlockAlignment), m_Label, kAllocateOptionNone,
                                                        __FILE__, __LINE__));
    m_Blocks.push_back(Block{memory, memory, blockSize, m_Label});
}

void* LinearBlockAllocator::Allocate(size_t size, size_t alignment)
{
    if (alignment == 0)
        alignment = 1;
    // With starts at multiples of 16, alignment 64 needs a gap of at most 48, so 100 bytes ask for
    // 148.
    if (m_Blocks.empty())
        AddBlock(alignment > kBlockAlignment ? size + alignment - kBlockAlignment : size);
    Block* block = &m_Blocks.back();
    size_t gap = GapFor(block->current, alignment);
    const size_t left = size_t(block->start + block->size - block->current);
    if (left < gap + size)
    {
        // A fresh block is aligned for anything up to 16 bytes; a wider
        // alignment gets room for its gap.
        AddBlock(alignment > kBlockAlignment ? size + alignment - kBlockAlignment : size);
        block = &m_Blocks.back();
        gap = GapFor(block->current, alignment);
    }
    char* result = block->current + gap;
    block->current = result + size;
    return result;
}

void LinearBlockAllocator::Purge(bool releaseAll)
{
    if (m_Blocks.empty())
        return;
    auto keep = m_Blocks.begin();
    if (!releaseAll)
    {
        // The first block stays for reuse, whatever its size.
        keep->current = keep->start;
        ++keep;
    }
    for (auto it = keep; it != m_Blocks.end(); ++it)
        FreeWithLabel(it->start, it->label);
    m_Blocks.erase(keep, m_Blocks.end());
}

size_t LinearBlockAllocator::GetCurrentBlockFree() const
{
    if (m_Blocks.empty())
        return 0;
    // An aligned request may fit less, since its gap counts too.
    const Block& block = m_Blocks.back();
    return size_t(block.start + block.size - block.current);
}
