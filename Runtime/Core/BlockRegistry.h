#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

// The set of live block addresses of one allocator: a four-level radix tree
// over the 48 bits of a user-space address at 16-byte granularity. Only the
// exact pointer handed out is recorded, so a question about any other address
// (a foreign pointer, the middle of a block) answers false without touching the
// memory it points to. Node links and bitmap words are updated atomically, so
// Insert, Contains and Remove may run concurrently, as long as empty leaves are
// released only by a caller that serialises every operation.
class BlockRegistry
{
public:
    static constexpr int kAddressBits = 48;
    static constexpr int kGranularityBits = 4;

    BlockRegistry() = default;
    ~BlockRegistry();
    BlockRegistry(const BlockRegistry&) = delete;
    BlockRegistry& operator=(const BlockRegistry&) = delete;

    // False when the address cannot be recorded: beyond 48 bits, not 16-byte
    // aligned, or no memory for a node. `nodeBytes` grows by the bytes of the
    // nodes created.
    bool Insert(const void* ptr, size_t& nodeBytes);
    // `releaseEmptyLeaf`: free the leaf once it holds no block (only with every
    // operation serialised by the caller); `nodeBytes` shrinks by its size.
    void Remove(const void* ptr, bool releaseEmptyLeaf, size_t& nodeBytes);
    bool Contains(const void* ptr) const;

    static size_t GetNodeSize(int level);

private:
    std::atomic<void*>* FindLeafSlot(const void* ptr) const;

    std::atomic<void*> m_Root{nullptr};
};
