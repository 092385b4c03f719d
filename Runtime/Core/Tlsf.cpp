/*
 * Serves allocations out of one caller-provided memory range, with the bookkeeping at its start
 * and the blocks behind it. Free blocks hang in lists sorted by size class, and two levels of
 * bitmaps lead to a fitting list without a search through blocks. Allocation takes a block off its
 * list, splits off the excess and marks the rest used; freeing merges a block with its free
 * neighbours before listing it again, so two free blocks never stay adjacent. Nothing here takes a
 * lock, so calls on one pool must not overlap.
 */
#include "Runtime/Core/Tlsf.h"
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
// Block sizes are multiples of the pointer size; 32 second-level lists per
// power of two; first-level classes up to 2^32 bytes (pools are far smaller:
// requests of a quarter pool and more never reach a pool).
constexpr int kAlignSizeLog2 = sizeof(void*) == 8 ? 3 : 2;
constexpr size_t kAlignSize = size_t(1) << kAlignSizeLog2;
constexpr int kSlIndexCountLog2 = 5;
constexpr int kSlIndexCount = 1 << kSlIndexCountLog2;
constexpr int kFlIndexMax = sizeof(void*) == 8 ? 32 : 30;
constexpr int kFlIndexShift = kSlIndexCountLog2 + kAlignSizeLog2;
// With 8-byte pointers this gives 25 classes; class 0 takes all sizes below 256 in steps of 8.
constexpr int kFlIndexCount = kFlIndexMax - kFlIndexShift + 1;
constexpr size_t kSmallBlockSize = size_t(1) << kFlIndexShift;

// Flags share the size word: sizes are multiples of the pointer size, so the two low bits are free
// for them.
constexpr size_t kBlockFreeBit = 1;
constexpr size_t kBlockPrevFreeBit = 2;

struct Block
{
    // Start of the previous block; stored in that block's last word and valid
    // only while the previous block is free.
    Block* prevPhys;
    // Bytes of user data, without this word, plus the two flag bits; read it through BlockSize.
    size_t size;
    // Links of a free block, in the space of its user data.
    Block* nextFree;
    Block* prevFree;
};

// The size word is the only overhead of a used block; user data starts right
// after it.
constexpr size_t kBlockHeaderOverhead = sizeof(size_t);
constexpr size_t kBlockStartOffset = offsetof(Block, size) + sizeof(size_t);
// A free block must have room for its two links and, in its last word, the next block's prevPhys:
// 24 bytes with 8-byte pointers.
constexpr size_t kBlockSizeMin = sizeof(Block) - sizeof(Block*);
constexpr size_t kBlockSizeMax = size_t(1) << kFlIndexMax;

struct Control
{
    // Ends every free list in place of a null pointer, so linking and unlinking can write to a
    // neighbour without testing it.
    Block blockNull;
    // Bit i is set while slBitmap[i] has any bit set, and bit j of slBitmap[i] while blocks[i][j]
    // holds a block. The search trusts these bits, so they must change together with the lists.
    uint32_t flBitmap;
    uint32_t slBitmap[kFlIndexCount];
    Block* blocks[kFlIndexCount][kSlIndexCount];
};
static_assert(kFlIndexCount <= 32 && kSlIndexCount <= 32, "bitmaps are 32-bit words");

// Both alignment helpers need a power of two for a.
constexpr size_t AlignUp(size_t x, size_t a) { return (x + (a - 1)) & ~(a - 1); }
constexpr size_t AlignDown(size_t x, size_t a) { return x - (x & (a - 1)); }
constexpr size_t kControlSize = AlignUp(sizeof(Control), kAlignSize);
// The first block's size word and the zero-size sentinel's size word.
constexpr size_t kPoolOverhead = 2 * kBlockHeaderOverhead;

// Index of the highest set bit, so 256 gives 8. Zero is handled apart because the builtin is
// undefined for it.
int Fls(size_t x) { return x == 0 ? -1 : int(sizeof(size_t) * 8 - 1) - __builtin_clzl(x); }
int Ffs(uint32_t x) { return x == 0 ? -1 : __builtin_ctz(x); }

size_t BlockSize(const Block* b) { return b->size & ~(kBlockFreeBit | kBlockPrevFreeBit); }
// Keeps the flags; a plain assignment to size clears them.
void SetBlockSize(Block* b, size_t size) { b->size = size | (b->size & (kBlockFreeBit | kBlockPrevFreeBit)); }
bool IsLast(const Block* b) { return BlockSize(b) == 0; }
bool IsFree(const Block* b) { return (b->size & kBlockFreeBit) != 0; }
void SetFree(Block* b) { b->size |= kBlockFreeBit; }
void SetUsed(Block* b) { b->size &= ~kBlockFreeBit; }
bool IsPrevFree(const Block* b) { return (b->size & kBlockPrevFreeBit) != 0; }
void SetPrevFree(Block* b) { b->size |= kBlockPrevFreeBit; }
void SetPrevUsed(Block* b) { b->size &= ~kBlockPrevFreeBit; }

Block* FromPtr(const void* ptr) { return reinterpret_cast<Block*>(const_cast<char*>(static_cast<const char*>(ptr)) - kBlockStartOffset); }
void* ToPtr(const Block* b) { return const_cast<char*>(reinterpret_cast<const char*>(b)) + kBlockStartOffset; }
Block* OffsetToBlock(const void* ptr, ptrdiff_t offset) { return reinterpret_cast<Block*>(const_cast<char*>(static_cast<const char*>(ptr)) + offset); }

// The next block begins one word before the end of this one's user data, since its prevPhys
// overlaps that last word. The size must be valid first, and the sentinel has no next block.
Block* NextBlock(const Block* b)
{
    return OffsetToBlock(ToPtr(b), ptrdiff_t(BlockSize(b)) - ptrdiff_t(kBlockHeaderOverhead));
}

Block* LinkNext(Block* b)
{
    Block* next = NextBlock(b);
    next->prevPhys = b;
    return next;
}

// The free state is stored twice, here and as the prev-free bit of the next block, which also
// needs its back link for merging. Both copies must agree.
void MarkAsFree(Block* b)
{
    Block* next = LinkNext(b);
    SetPrevFree(next);
    SetFree(b);
}

void MarkAsUsed(Block* b)
{
    // The back link is left stale: its word belongs to the user data again.
    SetPrevUsed(NextBlock(b));
    SetUsed(b);
}

// Its prevPhys lies inside the control area and must never be used; the cleared prev-free bit of
// the first block sees to that.
Block* FirstBlock(Control* control)
{
    return OffsetToBlock(reinterpret_cast<char*>(control) + kControlSize, -ptrdiff_t(kBlockHeaderOverhead));
}

// Size 24 lands in class 0, list 3. Size 1000 has its top bit at 9: the class is 9 - 7 = 2, and
// 1000 >> 4 = 62 without its top bit gives list 30, which covers 992 to 1007.
void MappingInsert(size_t size, int& fl, int& sl)
{
    if (size < kSmallBlockSize)
    {
        fl = 0;
        sl = int(size / (kSmallBlockSize / kSlIndexCount));
    }
    else
    {
        fl = Fls(size);
        sl = int(size >> (fl - kSlIndexCountLog2)) ^ (1 << kSlIndexCountLog2);
        fl -= kFlIndexShift - 1;
    }
}

// Rounds up to the next list boundary so that any block of the found list fits.
void MappingSearch(size_t size, int& fl, int& sl)
{
    // A request of 1000 becomes 1015 and maps to list 31, whose blocks have at least 1008 bytes;
    // list 30 could hold one of only 992.
    if (size >= kSmallBlockSize)
        size += (size_t(1) << (Fls(size) - kSlIndexCountLog2)) - 1;
    MappingInsert(size, fl, sl);
}

Block* SearchSuitableBlock(Control* control, int& fl, int& sl)
{
    // Rounding up a request near the maximum can carry it into a class past the last one.
    if (fl >= kFlIndexCount)
        return nullptr;
    // Lists of this class from sl upwards fit; failing that, any block of a higher class does. fl
    // and sl are updated to the list found, which the caller needs for the removal.
    uint32_t slMap = control->slBitmap[fl] & (~uint32_t(0) << sl);
    if (slMap == 0)
    {
        if (fl + 1 >= kFlIndexCount)
            return nullptr;
        const uint32_t flMap = control->flBitmap & (~uint32_t(0) << (fl + 1));
        if (flMap == 0)
            return nullptr;
        fl = Ffs(flMap);
        slMap = control->slBitmap[fl];
    }
    sl = Ffs(slMap);
    return control->blocks[fl][sl];
}

void RemoveFreeBlock(Control* control, Block* b, int fl, int sl)
{
    Block* prev = b->prevFree;
    Block* next = b->nextFree;
    next->prevFree = prev;
    prev->nextFree = next;
    // When the head leaves and the list runs empty, its bit goes, and with the last list of a
    // class the class bit too.
    if (control->blocks[fl][sl] == b)
    {
        control->blocks[fl][sl] = next;
        if (next == &control->blockNull)
        {
            control->slBitmap[fl] &= ~(uint32_t(1) << sl);
            if (control->slBitmap[fl] == 0)
                control->flBitmap &= ~(uint32_t(1) << fl);
        }
    }
}

void InsertFreeBlock(Control* control, Block* b, int fl, int sl)
{
    Block* current = control->blocks[fl][sl];
    b->nextFree = current;
    b->prevFree = &control->blockNull;
    current->prevFree = b;
    control->blocks[fl][sl] = b;
    control->flBitmap |= uint32_t(1) << fl;
    control->slBitmap[fl] |= uint32_t(1) << sl;
}

// The list is derived from the current size, so a block must be removed before its size changes.
void BlockRemove(Control* control, Block* b)
{
    int fl, sl;
    MappingInsert(BlockSize(b), fl, sl);
    RemoveFreeBlock(control, b, fl, sl);
}

void BlockInsert(Control* control, Block* b)
{
    int fl, sl;
    MappingInsert(BlockSize(b), fl, sl);
    InsertFreeBlock(control, b, fl, sl);
}

bool CanSplit(const Block* b, size_t size)
{
    // The remainder needs its own size word and the minimum block size.
    return BlockSize(b) >= sizeof(Block) + size;
}

// Cutting 200 bytes from a block of 1000 leaves 792, as 8 go to the new size word. The remainder
// is marked free but not yet listed.
Block* Split(Block* b, size_t size)
{
    Block* remaining = OffsetToBlock(ToPtr(b), ptrdiff_t(size) - ptrdiff_t(kBlockHeaderOverhead));
    const size_t remainSize = BlockSize(b) - (size + kBlockHeaderOverhead);
    remaining->size = remainSize;
    SetBlockSize(b, size);
    MarkAsFree(remaining);
    return remaining;
}

Block* Absorb(Block* prev, Block* b)
{
    // Adding a multiple of the pointer size leaves the flags of prev untouched, and the size word
    // of b becomes user data.
    prev->size += BlockSize(b) + kBlockHeaderOverhead;
    LinkNext(prev);
    return prev;
}

Block* MergePrev(Control* control, Block* b)
{
    if (IsPrevFree(b))
    {
        // prevPhys may be read only behind the prev-free test; otherwise it is the previous
        // owner's data.
        Block* prev = b->prevPhys;
        BlockRemove(control, prev);
        b = Absorb(prev, b);
    }
    return b;
}

Block* MergeNext(Control* control, Block* b)
{
    Block* next = NextBlock(b);
    // The sentinel is marked used, so merging stops at the end of the pool.
    if (IsFree(next))
    {
        BlockRemove(control, next);
        b = Absorb(b, next);
    }
    return b;
}

// Here b is still free, so the remainder records a free predecessor. It needs no merge, because
// the block after a free block is in use.
void TrimFree(Control* control, Block* b, size_t size)
{
    if (CanSplit(b, size))
    {
        Block* remaining = Split(b, size);
        LinkNext(b);
        SetPrevFree(remaining);
        BlockInsert(control, remaining);
    }
}

void TrimUsed(Control* control, Block* b, size_t size)
{
    if (CanSplit(b, size))
    {
        Block* remaining = Split(b, size);
        SetPrevUsed(remaining);
        // The block behind a used one may be free, so the remainder has to join it before being
        // listed.
        remaining = MergeNext(control, remaining);
        BlockInsert(control, remaining);
    }
}

Block* LocateFree(Control* control, size_t size)
{
    int fl = 0, sl = 0;
    MappingSearch(size, fl, sl);
    Block* b = SearchSuitableBlock(control, fl, sl);
    if (b == nullptr || b == &control->blockNull)
        return nullptr;
    RemoveFreeBlock(control, b, fl, sl);
    return b;
}

void* PrepareUsed(Control* control, Block* b, size_t size)
{
    // Trim first: MarkAsUsed must clear the prev-free bit of the block that follows after the
    // split.
    TrimFree(control, b, size);
    MarkAsUsed(b);
    return ToPtr(b);
}

// 0 for requests that no block can hold.
size_t AdjustRequestSize(size_t size)
{
    // Checked before aligning, which would wrap around for sizes near the top of size_t. Of the
    // rest, 1 becomes 24 and 25 becomes 32 with 8-byte pointers.
    if (size == 0 || size > kBlockSizeMax)
        return 0;
    const size_t aligned = AlignUp(size, kAlignSize);
    if (aligned >= kBlockSizeMax)
        return 0;
    return aligned < kBlockSizeMin ? kBlockSizeMin : aligned;
}

void PrintBlock(void* ptr, size_t size, int used, void*)
{
    printf("\t%p %s size: %x (%p)\n", ptr, used ? "used" : "free", unsigned(size), static_cast<void*>(FromPtr(ptr)));
}
}

size_t TlsfControlSize() { return kControlSize; }
size_t TlsfPoolOverhead() { return kPoolOverhead; }
size_t TlsfMinBlockSize() { return kBlockSizeMin; }
size_t TlsfMinPoolSize() { return kControlSize + kPoolOverhead + kBlockSizeMin; }
// A block of exactly the largest class size would fall outside the lists.
size_t TlsfMaxPoolSize() { return kControlSize + kPoolOverhead + kBlockSizeMax - kAlignSize; }

// The memory stays the caller's and must be aligned for pointers, as the control structure is laid
// directly over its start.
TlsfHandle TlsfCreateWithPool(void* memory, size_t bytes)
{
    if (memory == nullptr || bytes < TlsfMinPoolSize() || bytes > TlsfMaxPoolSize())
    {
        printf("tlsf_create: Pool size must be between %zu and %zu bytes.\n", TlsfMinPoolSize(), TlsfMaxPoolSize());
        return nullptr;
    }
    Control* control = static_cast<Control*>(memory);
    control->blockNull.prevPhys = nullptr;
    control->blockNull.size = 0;
    control->blockNull.nextFree = &control->blockNull;
    control->blockNull.prevFree = &control->blockNull;
    control->flBitmap = 0;
    for (int i = 0; i < kFlIndexCount; ++i)
    {
        control->slBitmap[i] = 0;
        for (int j = 0; j < kSlIndexCount; ++j)
            control->blocks[i][j] = &control->blockNull;
    }

    // Rounded down so that the flag bits of the size stay clear.
    const size_t poolBytes = AlignDown(bytes - kControlSize - kPoolOverhead, kAlignSize);
    Block* block = FirstBlock(control);
    block->size = poolBytes;
    SetFree(block);
    SetPrevUsed(block);
    BlockInsert(control, block);

    // A used block of size 0 closes the pool; it stops both merging and walking.
    Block* sentinel = LinkNext(block);
    sentinel->size = 0;
    SetUsed(sentinel);
    SetPrevFree(sentinel);
    return control;
}

void* TlsfMalloc(TlsfHandle tlsf, size_t size)
{
    Control* control = static_cast<Control*>(tlsf);
    const size_t adjust = AdjustRequestSize(size);
    if (adjust == 0)
        return nullptr;
    Block* b = LocateFree(control, adjust);
    return b ? PrepareUsed(control, b, adjust) : nullptr;
}

void TlsfFree(TlsfHandle tlsf, void* ptr)
{
    if (ptr == nullptr)
        return;
    Control* control = static_cast<Control*>(tlsf);
    Block* b = FromPtr(ptr);
    // Marking comes first, while b still has its own size, so the next block learns of the free
    // space before the merges move its start. Listing comes last, when the size is final.
    MarkAsFree(b);
    b = MergePrev(control, b);
    b = MergeNext(control, b);
    BlockInsert(control, b);
}

void* TlsfRealloc(TlsfHandle tlsf, void* ptr, size_t size)
{
    if (ptr == nullptr)
        return TlsfMalloc(tlsf, size);
    Control* control = static_cast<Control*>(tlsf);
    const size_t adjust = AdjustRequestSize(size);
    // A size of 0 or one too large returns null and leaves the old block allocated.
    if (adjust == 0)
        return nullptr;

    Block* b = FromPtr(ptr);
    Block* next = NextBlock(b);
    const size_t current = BlockSize(b);
    const size_t combined = current + BlockSize(next) + kBlockHeaderOverhead;
    // Moves only if the block must grow and the free space right behind it does not suffice; a
    // free block in front is not considered. If the new allocation fails, the old block stays
    // intact.
    if (adjust > current && (!IsFree(next) || adjust > combined))
    {
        void* moved = TlsfMalloc(tlsf, size);
        if (moved != nullptr)
        {
            memcpy(moved, ptr, current < size ? current : size);
            TlsfFree(tlsf, ptr);
        }
        return moved;
    }
    if (adjust > current)
    {
        // With 64 bytes here and 128 free behind, the merge gives 200. A request of 100 needs 104,
        // and the trim below returns a block of 88. MarkAsUsed clears the prev-free bit behind the
        // absorbed block.
        MergeNext(control, b);
        MarkAsUsed(b);
    }
    TrimUsed(control, b, adjust);
    return ptr;
}

// The usable size, which can exceed the request through rounding or a remainder too small to split
// off.
size_t TlsfBlockSize(const void* ptr)
{
    return ptr ? BlockSize(FromPtr(ptr)) : 0;
}

void TlsfWalkPool(TlsfHandle tlsf, TlsfWalker walker, void* user)
{
    if (walker == nullptr)
        walker = PrintBlock;
    Block* b = FirstBlock(static_cast<Control*>(tlsf));
    while (b != nullptr && !IsLast(b))
    {
        walker(ToPtr(b), BlockSize(b), !IsFree(b), user);
        // Reads the header after the walker has returned, so a walker must not allocate or free in
        // this pool.
        b = NextBlock(b);
    }
}

// Returns the number of broken rules, 0 for a consistent pool. The first pass compares bitmaps,
// lists and the neighbours of listed blocks; the second goes through all blocks by address and so
// covers the used ones too.
int TlsfCheck(TlsfHandle tlsf)
{
    Control* control = static_cast<Control*>(tlsf);
    int errors = 0;
    for (int i = 0; i < kFlIndexCount; ++i)
    {
        for (int j = 0; j < kSlIndexCount; ++j)
        {
            const bool flBit = (control->flBitmap >> i) & 1;
            const uint32_t slList = control->slBitmap[i];
            const bool slBit = (slList >> j) & 1;
            Block* b = control->blocks[i][j];
            errors += (!flBit && slList != 0);
            errors += (slBit != (b != &control->blockNull));
            for (; b != &control->blockNull; b = b->nextFree)
            {
                errors += !IsFree(b);
                errors += IsPrevFree(b);
                errors += IsFree(NextBlock(b));
                errors += !IsPrevFree(NextBlock(b));
                errors += BlockSize(b) < kBlockSizeMin;
                int fl, sl;
                MappingInsert(BlockSize(b), fl, sl);
                // A block whose size no longer matches its list would be unlinked from the wrong
                // one later.
                errors += (fl != i || sl != j);
            }
        }
    }
    // Physical order: every block's prev-free bit matches its neighbour.
    bool prevFree = false;
    for (Block* b = FirstBlock(control);; b = NextBlock(b))
    {
        // Tested before the end check so that the sentinel's bit is covered as well.
        errors += IsPrevFree(b) != prevFree;
        if (IsLast(b))
            break;
        errors += prevFree && IsFree(b);
        prevFree = IsFree(b);
    }
    return errors;
}
