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
    bool Insert(const void* ptr, size_t& nodeBytes)
    {
        if (std::atomic<uint64_t>* word = AloneLeafWord(ptr))
        {
            word->store(word->load(std::memory_order_relaxed) | BitOf(ptr), std::memory_order_release);
            return true;
        }
        return InsertWalk(ptr, nodeBytes);
    }
    // Insert into a lock-free registry when the address falls in a leaf that
    // exists already, so that no node is needed and it cannot fail; false,
    // with nothing done, otherwise.
    bool InsertIntoExistingLeaf(const void* ptr)
    {
        if (std::atomic<uint64_t>* word = AloneLeafWord(ptr))
        {
            word->store(word->load(std::memory_order_relaxed) | BitOf(ptr), std::memory_order_release);
            return true;
        }
        return InsertIntoExistingLeafWalk(ptr);
    }
    // `releasedBytes` grows by the size of a leaf released. True when the
    // address was recorded (Contains and Remove in one walk).
    bool Remove(const void* ptr, size_t& releasedBytes)
    {
        if (std::atomic<uint64_t>* word = AloneLeafWord(ptr))
        {
            const uint64_t before = word->load(std::memory_order_relaxed);
            if ((before & BitOf(ptr)) == 0)
                return false;
            word->store(before & ~BitOf(ptr), std::memory_order_release);
            return true;
        }
        return RemoveWalk(ptr, releasedBytes);
    }
    bool Contains(const void* ptr) const
    {
        bool contains = false;
        return ContainsFromLeafCache(ptr, contains) ? contains : ContainsWalk(ptr);
    }
    // The last leaf touched answers most questions without a walk: true, with
    // the answer in `contains`, when it covers the address.
    bool ContainsFromLeafCache(const void* ptr, bool& contains) const
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
        if ((address & ((uintptr_t(1) << kGranularityBits) - 1)) != 0 || !UsesLeafCache())
            return false;
        const void* leaf = RememberedLeaf(address);
        if (leaf == nullptr)
            return false;
        const size_t bit = (address >> kGranularityBits) & kLeafBitMask;
        // A leaf starts with its bitmap words.
        const auto* words = static_cast<const std::atomic<uint64_t>*>(leaf);
        contains = (words[bit >> 6].load(std::memory_order_relaxed) >> (bit & 63)) & 1;
        return true;
    }

    static size_t GetNodeSize(int level);

    // For the tests of the out-of-memory paths: the calling thread's next
    // `count` nodes are refused as an exhausted C library would refuse them,
    // so a registry can be made unable to grow without starving the blocks.
    static void FailNextNodesOnThisThread(int count) { t_InjectedNodeFailures = count; }
    // True, and one failure fewer left, when the calling thread's next node must fail.
    static bool TakeInjectedNodeFailure()
    {
        if (__builtin_expect(t_InjectedNodeFailures <= 0, 1))
            return false;
        --t_InjectedNodeFailures;
        return true;
    }

    // Contains for a registry whose caller serialises its updates, asked
    // without holding the caller's lock: a leaf released or reused during the
    // question makes it unsure, and the caller asks again under its lock. A
    // pointer whose block the asking thread holds is always answered.
    enum class Answer
    {
        kNo,
        kYes,
        kUnsure,
    };
    Answer ContainsUnlocked(const void* ptr) const;

private:
    bool ContainsWalk(const void* ptr) const;
    bool InsertWalk(const void* ptr, size_t& nodeBytes);
    bool InsertIntoExistingLeafWalk(const void* ptr);
    // Records an address in the leaf that covers it.
    void MarkInLeaf(void* leaf, uintptr_t address);
    bool RemoveWalk(const void* ptr, size_t& releasedBytes);
    static uint64_t BitOf(const void* ptr)
    {
        return uint64_t(1) << ((reinterpret_cast<uintptr_t>(ptr) >> kGranularityBits) & 63);
    }
    // The bitmap word of the address in the last leaf touched, for a lock-free
    // registry while the process runs one thread (no other writer, so plain
    // updates), when that leaf covers the address; else null.
    std::atomic<uint64_t>* AloneLeafWord(const void* ptr) const
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
        if (m_Serialised || !SpinLock::ProcessIsSingleThreaded() || (address & ((uintptr_t(1) << kGranularityBits) - 1)) != 0)
            return nullptr;
        void* leaf = RememberedLeaf(address);
        if (leaf == nullptr)
            return nullptr;
        const size_t bit = (address >> kGranularityBits) & kLeafBitMask;
        return static_cast<std::atomic<uint64_t>*>(leaf) + (bit >> 6);
    }
    // Whichever of the two remembered leaves covers the address, or null; the
    // caller has checked that the leaf cache may be read. Both entries count:
    // a run of blocks across a leaf boundary alternates between them, and a
    // release answered from the cache does not reorder it.
    void* RememberedLeaf(uintptr_t address) const
    {
        const uintptr_t key = address >> kLeafKeyShift;
        if (m_CachedLeafKey[0] == key && m_CachedLeaf[0] != nullptr)
            return m_CachedLeaf[0];
        if (m_CachedLeafKey[1] == key && m_CachedLeaf[1] != nullptr)
            return m_CachedLeaf[1];
        return nullptr;
    }
    std::atomic<void*>* FindLeafSlot(const void* ptr) const;
    // The leaf cache is touched only while nothing else can touch it: the
    // caller serialises, or the process runs a single thread.
    bool UsesLeafCache() const { return m_Serialised || SpinLock::ProcessIsSingleThreaded(); }

    static inline constinit thread_local int t_InjectedNodeFailures = 0;

    std::atomic<void*> m_Root{nullptr};
    bool m_Serialised;
    // Released leaves, kept for reuse (a leaf emptied and filled again every
    // frame does not go back and forth to the C library) and for readers
    // without the lock, until the registry goes. Only touched when leaves
    // are released, which the caller serialises.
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
