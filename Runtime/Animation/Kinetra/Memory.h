#pragma once
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include "Runtime/Core/MemoryLabels.h"

namespace kinetra
{
// A pointer kept as the byte distance from its own address to its target, so
// that a record tree stays valid when its memory moves as a whole. The
// distance is 64 bits wide: the per-animator records it links are separate
// heap allocations, which can lie further apart than 32 bits reach. Copying
// one record alone would make its offsets point into foreign memory, so the
// pointer cannot be copied; records are built in place.
template<class T>
class OffsetPtr
{
public:
    OffsetPtr() = default;
    OffsetPtr(const OffsetPtr&) = delete;
    OffsetPtr& operator=(const OffsetPtr&) = delete;

    // Computes the target; writes nothing, so threads may resolve pointers
    // of a shared constant at the same time.
    T* Get() const
    {
        if (m_Offset == 0)
            return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(this) + uintptr_t(m_Offset));
    }
    void Set(T* target)
    {
        m_Offset = target == nullptr ? 0 : int64_t(reinterpret_cast<uintptr_t>(target) - reinterpret_cast<uintptr_t>(this));
        assert(Get() == target);
    }
    bool IsNull() const { return m_Offset == 0; }
    int64_t GetOffset() const { return m_Offset; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](size_t index) const { return Get()[index]; }

private:
    int64_t m_Offset = 0;
};
static_assert(sizeof(OffsetPtr<int>) == sizeof(int64_t), "an offset pointer is one 64-bit offset");

namespace memory
{
// The allocation interface of the animation runtime. Allocators live inside
// their owners by value and are never deleted through this interface.
class Allocator
{
public:
    // `alignment` is a power of two; null when no memory is available.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    // Releases one allocation of this allocator; never called with null.
    virtual void Deallocate(void* pointer) = 0;

protected:
    Allocator() = default;
    Allocator(const Allocator&) = default;
    Allocator& operator=(const Allocator&) = default;
    ~Allocator() = default;
};

// Hands out memory from a chain of blocks and frees only all of it at once:
// the home of an asset's immutable constant.
class ChainedAllocator final : public Allocator
{
public:
    static constexpr uint32_t kDefaultBlockSize = 4096;

    // One block: the header lies before the data, which starts at the next
    // multiple of 16 after it.
    struct BlockHeader
    {
        BlockHeader* next;
        uint8_t* data;
        size_t size;
    };

    explicit ChainedAllocator(uint32_t blockSize = kDefaultBlockSize) : m_BlockSize(blockSize) {}
    ~ChainedAllocator() { Release(); }
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    void* Allocate(size_t size, size_t alignment) override;
    // Memory comes back only through Release.
    void Deallocate(void*) override {}

    // Adds a block that holds `size` bytes and makes it current: on an empty
    // chain exactly that size, else at least the block size. Size 0 does
    // nothing. Returns the block, or null when it cannot be allocated.
    BlockHeader* Reserve(size_t size);
    // Frees every block; the allocator can be used again afterwards.
    void Release();

    uint32_t GetBlockSize() const { return m_BlockSize; }
    void SetBlockSize(uint32_t size) { m_BlockSize = size; }
    const BlockHeader* GetFirstBlock() const { return m_First; }
    const BlockHeader* GetCurrentBlock() const { return m_Current; }
    const uint8_t* GetCurrentPosition() const { return m_Position; }
    size_t GetBlockCount() const;

private:
    // Allocates and links a block after the current one and makes it current;
    // null (and nothing changed) when the size overflows or memory is out.
    BlockHeader* AppendBlock(size_t dataSize);

    BlockHeader* m_First = nullptr;
    BlockHeader* m_Current = nullptr;
    uint8_t* m_Position = nullptr;
    uint32_t m_BlockSize;
};

// Bump allocation inside one buffer that the caller owns.
class InPlaceAllocator final : public Allocator
{
public:
    InPlaceAllocator(void* buffer, size_t capacity)
        : m_Position(static_cast<uint8_t*>(buffer)), m_Start(static_cast<uint8_t*>(buffer)), m_Capacity(capacity) {}

    // Null when the request does not fit; the allocator is then unchanged.
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void*) override {}

    size_t GetUsed() const { return size_t(m_Position - m_Start); }

private:
    uint8_t* m_Position;
    uint8_t* m_Start;
    size_t m_Capacity;
};

// Allocates and frees each record through the engine's memory manager under
// one label.
class KinetraAllocator final : public Allocator
{
public:
    explicit KinetraAllocator(MemoryLabel label) : m_Label(label) {}

    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;

    MemoryLabel GetLabel() const { return m_Label; }

private:
    MemoryLabel m_Label;
};

// Counts the bytes a chained allocator needs for a run of allocations made
// in this order into one block: each request is given the room its test asks
// for (size plus alignment minus one), so a block reserved to the count
// holds them all.
class BlockSizeCounter
{
public:
    void Add(size_t size, size_t alignment);
    size_t GetSize() const { return m_Needed; }

private:
    size_t m_Position = 0;
    size_t m_Needed = 0;
};

// Hands out real memory from a scratch chain and counts what a single
// block needs for the same requests in the same order: a dry run of a
// record tree's creation tells the size of the block to build it in.
class SizingAllocator final : public Allocator
{
public:
    void* Allocate(size_t size, size_t alignment) override
    {
        m_Counter.Add(size, alignment);
        return m_Scratch.Allocate(size, alignment);
    }
    void Deallocate(void*) override {}
    size_t GetSize() const { return m_Counter.GetSize(); }

private:
    ChainedAllocator m_Scratch;
    BlockSizeCounter m_Counter;
};

// `count` elements of T, zero-filled; null for a count of 0, an overflowing
// size or no memory.
template<class T>
T* AllocateArray(Allocator& allocator, size_t count, size_t alignment = alignof(T))
{
    static_assert(std::is_trivially_copyable_v<T>, "plain elements only");
    if (count == 0 || count > SIZE_MAX / sizeof(T))
        return nullptr;
    void* memory = allocator.Allocate(count * sizeof(T), alignment < alignof(T) ? alignof(T) : alignment);
    if (memory != nullptr)
        std::memset(memory, 0, count * sizeof(T));
    return static_cast<T*>(memory);
}

// One default-constructed record; null when there is no memory.
template<class T>
T* Construct(Allocator& allocator, size_t alignment = alignof(T))
{
    void* memory = allocator.Allocate(sizeof(T), alignment < alignof(T) ? alignof(T) : alignment);
    return memory != nullptr ? new (memory) T() : nullptr;
}

template<class T>
void Destroy(Allocator& allocator, T* record)
{
    static_assert(std::is_trivially_destructible_v<T>, "runtime records hold no resources");
    if (record != nullptr)
        allocator.Deallocate(record);
}
} // namespace memory
} // namespace kinetra
