#include "Runtime/Animation/Kinetra/Memory.h"
#include <algorithm>
#include "Runtime/Core/MemoryManager.h"

namespace kinetra
{
namespace memory
{
namespace
{
constexpr size_t kBlockAlignment = 16;

bool IsPowerOfTwo(size_t value) { return value != 0 && (value & (value - 1)) == 0; }

uintptr_t AlignUp(uintptr_t value, size_t alignment) { return (value + alignment - 1) & ~uintptr_t(alignment - 1); }

// True when `size` bytes at `alignment` fit between position and end with
// the room test of the chained allocator (alignment - 1 bytes of padding are
// always counted). Written so that no sum can wrap.
bool HasRoom(const uint8_t* position, const uint8_t* end, size_t size, size_t alignment)
{
    const size_t left = size_t(end - position);
    return size <= left && alignment - 1 <= left - size;
}
} // namespace

ChainedAllocator::BlockHeader* ChainedAllocator::AppendBlock(size_t dataSize)
{
    // The data starts at the first multiple of 16 after the header, so the
    // block holds the header, up to 15 bytes of padding and the data.
    const size_t overhead = sizeof(BlockHeader) + kBlockAlignment - 1;
    if (dataSize > SIZE_MAX - overhead)
        return nullptr;
    void* memory = AllocateWithLabel(dataSize + overhead, int(kBlockAlignment), kMemAnimation, kAllocateOptionNone, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    auto* block = static_cast<BlockHeader*>(memory);
    block->next = nullptr;
    block->data = reinterpret_cast<uint8_t*>(AlignUp(reinterpret_cast<uintptr_t>(block + 1), kBlockAlignment));
    block->size = dataSize;
    if (m_Current != nullptr)
        m_Current->next = block;
    else
        m_First = block;
    m_Current = block;
    m_Position = block->data;
    return block;
}

void* ChainedAllocator::Allocate(size_t size, size_t alignment)
{
    if (!IsPowerOfTwo(alignment))
        return nullptr;
    // A block's data starts 16-aligned, so a fresh block needs padding only
    // for larger alignments.
    const size_t padding = alignment > kBlockAlignment ? alignment - 1 : 0;
    if (padding > SIZE_MAX - size)
        return nullptr;
    // The chain always starts with a block of the block size, even when the
    // first request alone is larger: it then gets a block of its own below.
    if (m_Current == nullptr && AppendBlock(m_BlockSize) == nullptr)
        return nullptr;
    if (!HasRoom(m_Position, m_Current->data + m_Current->size, size, alignment))
    {
        if (AppendBlock(std::max<size_t>(m_BlockSize, size + padding)) == nullptr)
            return nullptr;
    }
    uint8_t* result = reinterpret_cast<uint8_t*>(AlignUp(reinterpret_cast<uintptr_t>(m_Position), alignment));
    m_Position = result + size;
    return result;
}

ChainedAllocator::BlockHeader* ChainedAllocator::Reserve(size_t size)
{
    if (size == 0)
        return nullptr;
    return AppendBlock(m_Current == nullptr ? size : std::max<size_t>(m_BlockSize, size));
}

void ChainedAllocator::Release()
{
    BlockHeader* block = m_First;
    while (block != nullptr)
    {
        BlockHeader* next = block->next;
        FreeWithLabel(block, kMemAnimation);
        block = next;
    }
    m_First = nullptr;
    m_Current = nullptr;
    m_Position = nullptr;
}

size_t ChainedAllocator::GetBlockCount() const
{
    size_t count = 0;
    for (const BlockHeader* block = m_First; block != nullptr; block = block->next)
        ++count;
    return count;
}

void* InPlaceAllocator::Allocate(size_t size, size_t alignment)
{
    if (!IsPowerOfTwo(alignment))
        return nullptr;
    const uintptr_t start = AlignUp(reinterpret_cast<uintptr_t>(m_Position), alignment);
    const uintptr_t end = reinterpret_cast<uintptr_t>(m_Start) + m_Capacity;
    if (start < reinterpret_cast<uintptr_t>(m_Position) || start > end || size > end - start)
        return nullptr;
    m_Position = reinterpret_cast<uint8_t*>(start + size);
    return reinterpret_cast<void*>(start);
}

void* KinetraAllocator::Allocate(size_t size, size_t alignment)
{
    if (!IsPowerOfTwo(alignment) || alignment > size_t(INT32_MAX))
        return nullptr;
    return AllocateWithLabel(size, int(alignment), m_Label, kAllocateOptionNone, __FILE__, __LINE__);
}

void KinetraAllocator::Deallocate(void* pointer)
{
    FreeWithLabel(pointer, m_Label);
}

void BlockSizeCounter::Add(size_t size, size_t alignment)
{
    if (size == 0 || !IsPowerOfTwo(alignment))
        return;
    const size_t room = m_Position + size + alignment - 1;
    m_Needed = std::max(m_Needed, room);
    m_Position = size_t(AlignUp(m_Position, alignment)) + size;
}
} // namespace memory
} // namespace kinetra
