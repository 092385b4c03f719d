/*
 * Records block addresses as single bits in the leaves of a radix tree, which inserts grow on
 * demand and lookups only read. Each operation first tries a two-entry leaf cache when no other
 * thread can touch it, then walks from the root. With a serialising caller, a leaf that loses its
 * last block is unlinked, retagged and put on a spare list, from which a later insert takes it;
 * otherwise leaves stay linked and words change atomically. Inner nodes stay until the destructor,
 * so a slot found by a walk remains valid for the registry's lifetime.
 */
#include "Runtime/Core/BlockRegistry.h"
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include "Runtime/Core/SpinLock.h"

namespace
{
// Address bits 47..36, 35..24 and 23..13 pick the inner nodes; bits 12..4 pick
// one bit of a leaf's bitmap (8 KB of address space per leaf).
constexpr int kLevel1Bits = 12;
constexpr int kLevel2Bits = 12;
constexpr int kLevel3Bits = 11;
constexpr int kLeafBits = 9;
static_assert(kLevel1Bits + kLevel2Bits + kLevel3Bits + kLeafBits + BlockRegistry::kGranularityBits == BlockRegistry::kAddressBits);

// The shifts come to 4, 13, 24 and 36, and a leaf has 512 bits in 8 words. Address 0x7010 has leaf
// key 3 (0x7010 >> 13) and bit 257 (0x701 & 511), which is bit 1 of word 4.
constexpr int kLeafShift = BlockRegistry::kGranularityBits;
constexpr int kLevel3Shift = kLeafShift + kLeafBits;
constexpr int kLevel2Shift = kLevel3Shift + kLevel3Bits;
constexpr int kLevel1Shift = kLevel2Shift + kLevel2Bits;
constexpr int kLeafWords = (1 << kLeafBits) / 64;

template<int Bits>
struct InnerNode
{
    std::atomic<void*> children[1 << Bits];
};

struct Leaf
{
    std::atomic<uint64_t> bits[kLeafWords];
    // Kept up to date only in a registry whose caller serialises; the lock-free paths leave it at
    // zero.
    std::atomic<int> liveBlocks;
    // The leaf's current use: a generation that grows with every use, and
    // the address range it covers (address >> kLevel3Shift), or kNoRange
    // while it is spare. Readers without the caller's lock check it around
    // their read (ContainsUnlocked).
    std::atomic<uint64_t> tag;
    Leaf* nextSpare;
};

constexpr int kTagRangeBits = 36;
constexpr uint64_t kTagRangeMask = (uint64_t(1) << kTagRangeBits) - 1;
constexpr uint64_t kNoRange = kTagRangeMask;
// Range keys need 48 - 4 - 9 = 35 bits, one fewer than the field holds, so no real range can equal
// the all-ones kNoRange. The upper 28 bits of the tag hold the generation.
static_assert(BlockRegistry::kAddressBits - kLeafShift - kLeafBits < kTagRangeBits);

// A new use of the leaf for `range`; published before the leaf is (again).
void Retag(Leaf* leaf, uint64_t range)
{
    // The shift drops the old range and keeps the generation. Raising it even when the range stays
    // the same lets a reader notice that the leaf was emptied and reused in between.
    const uint64_t generation = (leaf->tag.load(std::memory_order_relaxed) >> kTagRangeBits) + 1;
    leaf->tag.store((generation << kTagRangeBits) | range, std::memory_order_release);
}

using Level1 = InnerNode<kLevel1Bits>;
using Level2 = InnerNode<kLevel2Bits>;
using Level3 = InnerNode<kLevel3Bits>;

size_t Index(uintptr_t address, int shift, int bits)
{
    return (address >> shift) & ((uintptr_t(1) << bits) - 1);
}

template<class Node>
Node* NewNode()
{
    if (BlockRegistry::TakeInjectedNodeFailure())
        return nullptr;
    // Zeroed memory gives null children, clear bits and a zero tag. Nodes come from the C library,
    // so they must be released with free after their destructor, as DeleteNode does.
    void* memory = calloc(1, sizeof(Node));
    return memory ? new (memory) Node() : nullptr;
}

// The child in `slot`, created when missing; null only when no memory is left.
template<class Child>
Child* GetOrCreate(std::atomic<void*>& slot, size_t& nodeBytes)
{
    void* child = slot.load(std::memory_order_acquire);
    if (child != nullptr)
        return static_cast<Child*>(child);
    Child* created = NewNode<Child>();
    if (created == nullptr)
        return nullptr;
    void* expected = nullptr;
    // Two threads may both find the slot empty. The exchange lets one node in; the loser destroys
    // its own, which nobody else has seen, and continues with the winner's, which the failed
    // exchange left in `expected`. Only the winner adds to nodeBytes, so a node is counted once.
    if (slot.compare_exchange_strong(expected, created, std::memory_order_acq_rel, std::memory_order_acquire))
    {
        nodeBytes += sizeof(Child);
        return created;
    }
    created->~Child();
    free(created);
    return static_cast<Child*>(expected);
}

// Serialised by the caller: plain updates, no read-modify-write.
void SetSerialised(Leaf* leaf, uintptr_t address)
{
    const size_t bit = Index(address, kLeafShift, kLeafBits);
    const uint64_t mask = uint64_t(1) << (bit & 63);
    std::atomic<uint64_t>& word = leaf->bits[bit >> 6];
    const uint64_t before = word.load(std::memory_order_relaxed);
    // Inserting an address that is already recorded must not raise liveBlocks, or the count would
    // not reach zero when the leaf empties.
    if ((before & mask) == 0)
    {
        word.store(before | mask, std::memory_order_release);
        leaf->liveBlocks.store(leaf->liveBlocks.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
}

// A lock-free registry while the process has one thread: no other writer, so
// no read-modify-write.
void SetAlone(Leaf* leaf, uintptr_t address)
{
    const size_t bit = Index(address, kLeafShift, kLeafBits);
    std::atomic<uint64_t>& word = leaf->bits[bit >> 6];
    word.store(word.load(std::memory_order_relaxed) | (uint64_t(1) << (bit & 63)), std::memory_order_release);
}

template<class Node>
void DeleteNode(void* node)
{
    if (node == nullptr)
        return;
    static_cast<Node*>(node)->~Node();
    free(node);
}
}

// The header works out the leaf key and the bitmap word without knowing Leaf: it shifts by its own
// constant and treats a leaf pointer as an array of words. These two checks keep that shortcut in
// step with the layout here.
static_assert(kLevel3Shift == BlockRegistry::kLeafKeyShift);
static_assert(offsetof(Leaf, bits) == 0);

void* BlockRegistry::CachedLeafFor(uintptr_t address) const
{
    if (!UsesLeafCache())
        return nullptr;
    const uintptr_t key = address >> kLevel3Shift;
    if (m_CachedLeaf[0] != nullptr && m_CachedLeafKey[0] == key)
        return m_CachedLeaf[0];
    if (m_CachedLeaf[1] != nullptr && m_CachedLeafKey[1] == key)
        return m_CachedLeaf[1];
    return nullptr;
}

void BlockRegistry::RememberLeaf(uintptr_t address, void* leaf)
{
    const uintptr_t key = address >> kLevel3Shift;
    // When the leaf is the second entry, the shift below amounts to a swap: with A, B cached,
    // remembering B gives B, A. A third leaf C would give C, A and drop B.
    if (m_CachedLeaf[0] == leaf && m_CachedLeafKey[0] == key)
        return;
    m_CachedLeafKey[1] = m_CachedLeafKey[0];
    m_CachedLeaf[1] = m_CachedLeaf[0];
    m_CachedLeafKey[0] = key;
    m_CachedLeaf[0] = leaf;
}

// Must run before an unlinked leaf is reused, since a stale entry would send the old address range
// to a leaf that now covers another. Clearing the pointer is enough, because lookups ignore an
// entry whose leaf is null.
void BlockRegistry::ForgetLeaf(const void* leaf)
{
    for (int i = 0; i < 2; ++i)
        if (m_CachedLeaf[i] == leaf)
            m_CachedLeaf[i] = nullptr;
}

size_t BlockRegistry::GetNodeSize(int level)
{
    switch (level)
    {
        case 1: return sizeof(Level1);
        case 2: return sizeof(Level2);
        case 3: return sizeof(Level3);
        // Any level other than 1 to 3 gives the leaf size.
        default: return sizeof(Leaf);
    }
}

// No other thread may still be using the registry. Spare leaves are no longer linked in the tree,
// so the two passes free disjoint sets of nodes, and children go before the parent that holds
// their pointers.
BlockRegistry::~BlockRegistry()
{
    for (Leaf* spare = static_cast<Leaf*>(m_SpareLeaf); spare != nullptr;)
    {
        Leaf* next = spare->nextSpare;
        DeleteNode<Leaf>(spare);
        spare = next;
    }
    Level1* root = static_cast<Level1*>(m_Root.load(std::memory_order_acquire));
    if (root == nullptr)
        return;
    for (auto& a : root->children)
    {
        Level2* level2 = static_cast<Level2*>(a.load(std::memory_order_relaxed));
        if (level2 == nullptr)
            continue;
        for (auto& b : level2->children)
        {
            Level3* level3 = static_cast<Level3*>(b.load(std::memory_order_relaxed));
            if (level3 == nullptr)
                continue;
            for (auto& c : level3->children)
                DeleteNode<Leaf>(c.load(std::memory_order_relaxed));
            DeleteNode<Level3>(level3);
        }
        DeleteNode<Level2>(level2);
    }
    DeleteNode<Level1>(root);
}

bool BlockRegistry::InsertWalk(const void* ptr, size_t& nodeBytes)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    // Rejected before anything is created: higher bits would be lost by the index masks, and an
    // unaligned address would share the bit of its 16-byte step.
    if ((address >> kAddressBits) != 0 || (address & ((1u << kGranularityBits) - 1)) != 0)
        return false;

    if (void* cached = CachedLeafFor(address))
    {
        if (m_Serialised)
            SetSerialised(static_cast<Leaf*>(cached), address);
        else
            SetAlone(static_cast<Leaf*>(cached), address);
        return true;
    }

    // When a deeper node cannot be created, those made above it stay linked for later inserts and
    // remain counted in nodeBytes, so the caller has to account for the growth even when the
    // result is false.
    Level1* root = GetOrCreate<Level1>(m_Root, nodeBytes);
    if (root == nullptr)
        return false;
    Level2* level2 = GetOrCreate<Level2>(root->children[Index(address, kLevel1Shift, kLevel1Bits)], nodeBytes);
    if (level2 == nullptr)
        return false;
    Level3* level3 = GetOrCreate<Level3>(level2->children[Index(address, kLevel2Shift, kLevel2Bits)], nodeBytes);
    if (level3 == nullptr)
        return false;
    std::atomic<void*>& leafSlot = level3->children[Index(address, kLevel3Shift, kLevel3Bits)];
    Leaf* leaf = static_cast<Leaf*>(leafSlot.load(std::memory_order_acquire));
    if (leaf == nullptr && m_Serialised && m_SpareLeaf != nullptr)
    {
        // Leaves are released only with every operation serialised, so the
        // slot cannot be filled behind our back here.
        leaf = static_cast<Leaf*>(m_SpareLeaf);
        m_SpareLeaf = leaf->nextSpare;
        leaf->nextSpare = nullptr;
        // The tag has to be in place before the store below publishes the leaf, so that a reader
        // without the lock that finds it through this slot does not see the tag of an earlier use.
        Retag(leaf, address >> kLevel3Shift);
        leafSlot.store(leaf, std::memory_order_release);
        // Nothing is allocated here, but releasing the leaf reported its size in releasedBytes, so
        // reuse adds it back to keep the caller's total balanced.
        nodeBytes += sizeof(Leaf);
    }
    if (leaf == nullptr)
    {
        Leaf* created = NewNode<Leaf>();
        if (created == nullptr)
            return false;
        Retag(created, address >> kLevel3Shift);
        void* expected = nullptr;
        if (leafSlot.compare_exchange_strong(expected, created, std::memory_order_acq_rel, std::memory_order_acquire))
        {
            nodeBytes += sizeof(Leaf);
            leaf = created;
        }
        else
        {
            DeleteNode<Leaf>(created);
            leaf = static_cast<Leaf*>(expected);
        }
    }

    MarkInLeaf(leaf, address);
    return true;
}

void BlockRegistry::MarkInLeaf(void* leafNode, uintptr_t address)
{
    Leaf* leaf = static_cast<Leaf*>(leafNode);
    if (UsesLeafCache())
    {
        RememberLeaf(address, leaf);
        if (m_Serialised)
            SetSerialised(leaf, address);
        else
            SetAlone(leaf, address);
        return;
    }
    const size_t bit = Index(address, kLeafShift, kLeafBits);
    // Other threads may be changing bits of neighbouring blocks in the same word; a separate load
    // and store could overwrite their updates.
    leaf->bits[bit >> 6].fetch_or(uint64_t(1) << (bit & 63), std::memory_order_acq_rel);
}

bool BlockRegistry::InsertIntoExistingLeafWalk(const void* ptr)
{
    // A serialised registry gets false even when the leaf exists, and its caller has to use
    // Insert.
    if (m_Serialised)
        return false;
    std::atomic<void*>* slot = FindLeafSlot(ptr);
    if (slot == nullptr)
        return false;
    Leaf* leaf = static_cast<Leaf*>(slot->load(std::memory_order_acquire));
    if (leaf == nullptr)
        return false;
    // As InsertWalk sets the bit of a leaf it finds (never serialised here).
    MarkInLeaf(leaf, reinterpret_cast<uintptr_t>(ptr));
    return true;
}

// Creates nothing, so null means the address is unrecordable or an inner node is absent. A slot
// that is returned may still hold a null leaf.
std::atomic<void*>* BlockRegistry::FindLeafSlot(const void* ptr) const
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    if ((address >> kAddressBits) != 0 || (address & ((1u << kGranularityBits) - 1)) != 0)
        return nullptr;
    Level1* root = static_cast<Level1*>(m_Root.load(std::memory_order_acquire));
    if (root == nullptr)
        return nullptr;
    Level2* level2 = static_cast<Level2*>(root->children[Index(address, kLevel1Shift, kLevel1Bits)].load(std::memory_order_acquire));
    if (level2 == nullptr)
        return nullptr;
    Level3* level3 = static_cast<Level3*>(level2->children[Index(address, kLevel2Shift, kLevel2Bits)].load(std::memory_order_acquire));
    if (level3 == nullptr)
        return nullptr;
    return &level3->children[Index(address, kLevel3Shift, kLevel3Bits)];
}

bool BlockRegistry::RemoveWalk(const void* ptr, size_t& releasedBytes)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    // The leaf key and bit index both discard the low four bits, so without this test 0x7018 would
    // be taken for the block at 0x7010. FindLeafSlot makes the same check for the walk.
    void* cached = (address & ((1u << kGranularityBits) - 1)) == 0 ? CachedLeafFor(address) : nullptr;
    if (cached != nullptr)
    {
        Leaf* leaf = static_cast<Leaf*>(cached);
        const size_t bit = Index(address, kLeafShift, kLeafBits);
        const uint64_t mask = uint64_t(1) << (bit & 63);
        std::atomic<uint64_t>& word = leaf->bits[bit >> 6];
        const uint64_t before = word.load(std::memory_order_relaxed);
        if ((before & mask) == 0)
            return false;
        if (!m_Serialised)
        {
            // Lock-free leaves are never released and count nothing.
            word.store(before & ~mask, std::memory_order_release);
            return true;
        }
        // Worked out before anything is changed. If this is the last block, its bit must still be
        // set when the walk below repeats the test, or the walk would report the address as not
        // recorded and leave the empty leaf linked.
        const int remaining = leaf->liveBlocks.load(std::memory_order_relaxed) - 1;
        if (remaining != 0)
        {
            word.store(before & ~mask, std::memory_order_release);
            leaf->liveBlocks.store(remaining, std::memory_order_relaxed);
            return true;
        }
        // The leaf empties: the full walk below unlinks it.
    }
    std::atomic<void*>* slot = FindLeafSlot(ptr);
    if (slot == nullptr)
        return false;
    Leaf* leaf = static_cast<Leaf*>(slot->load(std::memory_order_acquire));
    if (leaf == nullptr)
        return false;
    const size_t bit = Index(reinterpret_cast<uintptr_t>(ptr), kLeafShift, kLeafBits);
    const uint64_t mask = uint64_t(1) << (bit & 63);
    std::atomic<uint64_t>& word = leaf->bits[bit >> 6];
    if (!m_Serialised)
    {
        if (!SpinLock::ProcessIsSingleThreaded())
            return (word.fetch_and(~mask, std::memory_order_acq_rel) & mask) != 0;
        // The blocks released next are likely the neighbours of this one.
        RememberLeaf(address, leaf);
        const uint64_t before = word.load(std::memory_order_relaxed);
        word.store(before & ~mask, std::memory_order_release);
        return (before & mask) != 0;
    }
    const uint64_t before = word.load(std::memory_order_relaxed);
    if ((before & mask) == 0)
        return false;
    word.store(before & ~mask, std::memory_order_release);
    const int remaining = leaf->liveBlocks.load(std::memory_order_relaxed) - 1;
    leaf->liveBlocks.store(remaining, std::memory_order_relaxed);
    if (remaining == 0)
    {
        // Unlinking comes first, so new walks no longer find the leaf; then the cache drops it,
        // and the tag stops matching any address for readers that already hold the pointer.
        slot->store(nullptr, std::memory_order_release);
        ForgetLeaf(leaf);
        // An empty leaf has every bit clear and can serve as a new one. It is
        // kept until the registry goes, since a reader without the lock may
        // still be looking at it.
        Retag(leaf, kNoRange);
        leaf->nextSpare = static_cast<Leaf*>(m_SpareLeaf);
        m_SpareLeaf = leaf;
        releasedBytes += sizeof(Leaf);
    }
    return true;
}

BlockRegistry::Answer BlockRegistry::ContainsUnlocked(const void* ptr) const
{
    std::atomic<void*>* slot = FindLeafSlot(ptr);
    if (slot == nullptr)
        return Answer::kNo;
    const Leaf* leaf = static_cast<const Leaf*>(slot->load(std::memory_order_acquire));
    if (leaf == nullptr)
        return Answer::kNo;
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    const uint64_t before = leaf->tag.load(std::memory_order_acquire);
    // The leaf was released or given to another range after its slot was read, so its bits say
    // nothing about this address.
    if ((before & kTagRangeMask) != (address >> kLevel3Shift))
        return Answer::kUnsure;
    const size_t bit = Index(address, kLeafShift, kLeafBits);
    const uint64_t word = leaf->bits[bit >> 6].load(std::memory_order_acquire);
    // A bit that a later use of the leaf set shows the later tag here.
    if (leaf->tag.load(std::memory_order_acquire) != before)
        return Answer::kUnsure;
    return ((word >> (bit & 63)) & 1) ? Answer::kYes : Answer::kNo;
}

bool BlockRegistry::ContainsWalk(const void* ptr) const
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    void* cached = (address & ((1u << kGranularityBits) - 1)) == 0 ? CachedLeafFor(address) : nullptr;
    if (cached != nullptr)
    {
        const size_t bit = Index(address, kLeafShift, kLeafBits);
        // A relaxed load is enough, because the cache is consulted only when the caller serialises
        // or the process has one thread. The walk below may run beside lock-free writers and uses
        // acquire loads.
        return (static_cast<const Leaf*>(cached)->bits[bit >> 6].load(std::memory_order_relaxed) >> (bit & 63)) & 1;
    }
    std::atomic<void*>* slot = FindLeafSlot(ptr);
    if (slot == nullptr)
        return false;
    Leaf* leaf = static_cast<Leaf*>(slot->load(std::memory_order_acquire));
    if (leaf == nullptr)
        return false;
    const size_t bit = Index(reinterpret_cast<uintptr_t>(ptr), kLeafShift, kLeafBits);
    return (leaf->bits[bit >> 6].load(std::memory_order_acquire) >> (bit & 63)) & 1;
}
