#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/SpinLock.h"

// The set of live block addresses of one allocator: a four-level radix tree
// over the 48 bits of a user-space address at 16-byte granularity. Only the
// exact pointer handed out is recorded, so a question about any other address
// (a foreign pointer, the middle of a block) answers false without touching the
// memory it points to. A registry whose caller serialises every operation
// counts the blocks of each leaf and releases leaves that empty; a lock-free
// one updates bitmap words atomically and keeps its leaves.
class BlockRegistry
{
public:
    static constexpr int kAddressBits = 48;
    static constexpr int kGranularityBits = 4;
    // One leaf covers 2^kLeafKeyShift bytes of address space, one bit per
    // 16-byte step.
    static constexpr int kLeafKeyShift = 13;
    static constexpr uintptr_t kLeafBitMask = (uintptr_t(1) << (kLeafKeyShift - kGranularityBits)) - 1;

    enum class Concurrency
    {
        kCallerSerialises,
        kLockFree,
    };

    explicit BlockRegistry(Concurrency concurrency)
        : m_Serialised(concurrency == Concurrency::kCallerSerialises)
    {
    }
    ~BlockRegistry();
    BlockRegistry(const BlockRegistry&) = delete;
    BlockRegistry& operator=(const BlockRegistry&) = delete;

    // False when the address cannot be recorded: beyond 48 bits, not 16-byte
    // aligned, or no memory for a node. `nodeBytes` grows by the bytes of the
    // nodes created.
    bool Insert(const void* ptr, size_t& nodeBytes);
    // `releasedBytes` grows by the size of a leaf released. True when the
    // address was recorded (Contains and Remove in one walk).
    bool Remove(const void* ptr, size_t& releasedBytes);
    bool Contains(const void* ptr) const
    {
        // The last leaf touched answers most questions without a walk.
        const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
        if ((address & ((uintptr_t(1) << kGranularityBits) - 1)) == 0 && UsesLeafCache())
        {
            const uintptr_t key = address >> kLeafKeyShift;
            if (m_CachedLeaf[0] != nullptr && m_CachedLeafKey[0] == key)
            {
                const size_t bit = (address >> kGranularityBits) & kLeafBitMask;
                // A leaf starts with its bitmap words.
                const auto* words = static_cast<const std::atomic<uint64_t>*>(m_CachedLeaf[0]);
                return (words[bit >> 6].load(std::memory_order_relaxed) >> (bit & 63)) & 1;
            }
        }
        return ContainsWalk(ptr);
    }

    static size_t GetNodeSize(int level);

private:
    bool ContainsWalk(const void* ptr) const;
    std::atomic<void*>* FindLeafSlot(const void* ptr) const;
    // The leaf cache is touched only while nothing else can touch it: the
    // caller serialises, or the process runs a single thread.
    bool UsesLeafCache() const { return m_Serialised || SpinLock::ProcessIsSingleThreaded(); }

    std::atomic<void*> m_Root{nullptr};
    bool m_Serialised;
    // One released leaf kept for reuse, so that a leaf emptied and filled again
    // every frame does not go back and forth to the C library. Only touched
    // when leaves are released, which the caller serialises.
    void* m_SpareLeaf = nullptr;
    // The leaf of the last address touched: neighbouring blocks share a leaf,
    // so most calls skip the inner levels (see UsesLeafCache).
    // Two entries, the most recent first: a run of blocks that straddles a
    // leaf boundary would otherwise evict one entry with every call.
    void* CachedLeafFor(uintptr_t address) const;
    void RememberLeaf(uintptr_t address, void* leaf);
    void ForgetLeaf(const void* leaf);
    uintptr_t m_CachedLeafKey[2] = {};
    void* m_CachedLeaf[2] = {};
};
